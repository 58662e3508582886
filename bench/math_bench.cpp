// The math family over 1,000,000 rows with the real registry: SUMIFS with
// three criteria, SUM and SUMPRODUCT of 1,000,000-cell ranges, evaluated
// with evaluate_formula_once against a workbook; items are cells read.
#include <benchmark/benchmark.h>

#include <string>

#include "calc/once.h"
#include "formula/parser.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace math_bench {

namespace {

using namespace tabloom;
using core::Value;

constexpr std::uint32_t kRows = 1'000'000;

// Column A: numbers; B: one of 50 region texts; C: numbers 0 to 99; D: one
// of 12 month serials of 2024.
const model::Workbook& big_workbook() {
  static const model::Workbook wb = [] {
    model::Workbook w;
    model::Sheet* s = w.sheet_mut(0);
    for (std::uint32_t r = 0; r < kRows; ++r) {
      s->set_cell(r, 0, model::Cell::from_value(Value::number((r % 1000) * 0.25)));
      s->set_cell(r, 1, model::Cell::from_value(Value::text("region-" + std::to_string(r % 50))));
      s->set_cell(r, 2, model::Cell::from_value(Value::number(r % 100)));
      s->set_cell(r, 3, model::Cell::from_value(Value::number(45292 + 31 * (r % 12))));
    }
    return w;
  }();
  return wb;
}

void run_formula(benchmark::State& state, const char* text, std::int64_t cells_per_call) {
  const model::Workbook& wb = big_workbook();
  const formula::Expr expr = *formula::parse_formula(text);
  for (auto _ : state) {
    Value v = calc::evaluate_formula_once(wb, 0, 0, 10, expr);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations() * cells_per_call);
}

void BM_SumifsThreeCriteria(benchmark::State& state) {
  run_formula(state, "=SUMIFS(A1:A1000000,B1:B1000000,\"region-7\",C1:C1000000,\">=50\",D1:D1000000,\"<6/1/2024\")",
              4 * kRows);
}
BENCHMARK(BM_SumifsThreeCriteria)->Unit(benchmark::kMillisecond);

void BM_CountifsWildcard(benchmark::State& state) {
  run_formula(state, "=COUNTIFS(B1:B1000000,\"region-1*\",C1:C1000000,\"<>3\")", 2 * kRows);
}
BENCHMARK(BM_CountifsWildcard)->Unit(benchmark::kMillisecond);

void BM_SumRange(benchmark::State& state) { run_formula(state, "=SUM(A1:A1000000)", kRows); }
BENCHMARK(BM_SumRange)->Unit(benchmark::kMillisecond);

void BM_SumProduct(benchmark::State& state) {
  run_formula(state, "=SUMPRODUCT(A1:A1000000,C1:C1000000)", 2 * kRows);
}
BENCHMARK(BM_SumProduct)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace math_bench
