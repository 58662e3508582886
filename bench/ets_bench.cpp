// Exponential-smoothing forecasts over 10,000 points: FORECAST.ETS with the
// season detected (a weekly pattern) and with no season, and the season
// detection alone; each call fits the model anew.
#include <benchmark/benchmark.h>

#include <cmath>

#include "calc/once.h"
#include "formula/parser.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace ets_bench {

namespace {

using namespace tabloom;
using core::Value;

constexpr std::uint32_t kPoints = 10'000;

// A: values with a trend, a 7-step pattern and a little noise; B: time stamps 1..10,000.
const model::Workbook& ets_workbook() {
  static const model::Workbook wb = [] {
    model::Workbook w;
    model::Sheet* s = w.sheet_mut(0);
    for (std::uint32_t r = 0; r < kPoints; ++r) {
      const double pattern = std::sin(2.0 * 3.141592653589793 * (r % 7) / 7.0) * 10.0;
      const double noise = static_cast<double>((r * 2654435761u) % 1000) / 500.0 - 1.0;
      s->set_cell(r, 0, model::Cell::from_value(Value::number(100.0 + 0.05 * r + pattern + noise)));
      s->set_cell(r, 1, model::Cell::from_value(Value::number(r + 1)));
    }
    return w;
  }();
  return wb;
}

void run_formula(benchmark::State& state, const char* text) {
  const model::Workbook& wb = ets_workbook();
  const formula::Expr expr = *formula::parse_formula(text);
  if (calc::evaluate_formula_once(wb, 0, 0, 5, expr).is_error()) state.SkipWithError("the formula gives an error");
  for (auto _ : state) benchmark::DoNotOptimize(calc::evaluate_formula_once(wb, 0, 0, 5, expr));
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_ForecastEtsDetectedSeason(benchmark::State& state) {
  run_formula(state, "=FORECAST.ETS(10010,A1:A10000,B1:B10000)");
}
BENCHMARK(BM_ForecastEtsDetectedSeason)->Unit(benchmark::kMillisecond);

void BM_ForecastEtsNoSeason(benchmark::State& state) {
  run_formula(state, "=FORECAST.ETS(10010,A1:A10000,B1:B10000,0)");
}
BENCHMARK(BM_ForecastEtsNoSeason)->Unit(benchmark::kMillisecond);

void BM_ForecastEtsSeasonality(benchmark::State& state) {
  run_formula(state, "=FORECAST.ETS.SEASONALITY(A1:A10000,B1:B10000)");
}
BENCHMARK(BM_ForecastEtsSeasonality)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace ets_bench
