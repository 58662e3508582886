// Least-squares regression over 1,000,000 observations of three predictors
// (LINEST with its statistics block, TREND at the known points) and a
// paired statistic over the same rows, through the registry.
#include <benchmark/benchmark.h>

#include "calc/once.h"
#include "formula/parser.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace stat_regression_bench {

namespace {

using namespace tabloom;
using core::Value;

constexpr std::uint32_t kRows = 1'000'000;

// A: y = 1 + 2 B - 3 C + 0.5 D plus a small deterministic wobble; B, C, D predictors.
const model::Workbook& regression_workbook() {
  static const model::Workbook wb = [] {
    model::Workbook w;
    model::Sheet* s = w.sheet_mut(0);
    for (std::uint32_t r = 0; r < kRows; ++r) {
      const double b = r % 1000 * 0.01;
      const double c = (r * 7u) % 997 * 0.02;
      const double d = (r * 13u) % 991 * 0.03;
      const double wobble = static_cast<double>((r * 2654435761u) % 1000) * 1e-4;
      s->set_cell(r, 0, model::Cell::from_value(Value::number(1 + 2 * b - 3 * c + 0.5 * d + wobble)));
      s->set_cell(r, 1, model::Cell::from_value(Value::number(b)));
      s->set_cell(r, 2, model::Cell::from_value(Value::number(c)));
      s->set_cell(r, 3, model::Cell::from_value(Value::number(d)));
    }
    return w;
  }();
  return wb;
}

void run_formula(benchmark::State& state, const char* text) {
  const model::Workbook& wb = regression_workbook();
  const formula::Expr expr = *formula::parse_formula(text);
  if (calc::evaluate_formula_once(wb, 0, 0, 10, expr).is_error()) state.SkipWithError("the formula gives an error");
  for (auto _ : state) benchmark::DoNotOptimize(calc::evaluate_formula_once(wb, 0, 0, 10, expr));
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_LinestThreePredictorsWithStats(benchmark::State& state) {
  run_formula(state, "=LINEST(A1:A1000000,B1:D1000000,TRUE,TRUE)");
}
BENCHMARK(BM_LinestThreePredictorsWithStats)->Unit(benchmark::kMillisecond);

void BM_CorrelMillionPairs(benchmark::State& state) { run_formula(state, "=CORREL(A1:A1000000,B1:B1000000)"); }
BENCHMARK(BM_CorrelMillionPairs)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace stat_regression_bench
