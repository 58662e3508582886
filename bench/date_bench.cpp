// Working-day functions over long spans: NETWORKDAYS across 100 years with
// 1,000 holidays and WORKDAY stepping the same span, one call per iteration
// through the registry, the holidays held in a worksheet range.
#include <benchmark/benchmark.h>

#include "calc/once.h"
#include "formula/parser.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace date_bench {

namespace {

using namespace tabloom;
using core::Value;

constexpr std::uint32_t kHolidays = 1000;

// Column A: 1,000 holidays spread over 1950-2049 (every 36.5 days).
const model::Workbook& holiday_workbook() {
  static const model::Workbook wb = [] {
    model::Workbook w;
    model::Sheet* s = w.sheet_mut(0);
    const double first = 18264;  // 1950-01-01
    for (std::uint32_t r = 0; r < kHolidays; ++r) {
      s->set_cell(r, 0, model::Cell::from_value(Value::number(first + 36.5 * r)));
    }
    return w;
  }();
  return wb;
}

void run_formula(benchmark::State& state, const char* text) {
  const model::Workbook& wb = holiday_workbook();
  const formula::Expr expr = *formula::parse_formula(text);
  if (calc::evaluate_formula_once(wb, 0, 0, 5, expr).is_error()) state.SkipWithError("the formula gives an error");
  for (auto _ : state) benchmark::DoNotOptimize(calc::evaluate_formula_once(wb, 0, 0, 5, expr));
  state.SetItemsProcessed(state.iterations());
}

void BM_NetworkdaysCenturyWithHolidays(benchmark::State& state) {
  run_formula(state, "=NETWORKDAYS(DATE(1950,1,1),DATE(2049,12,31),A1:A1000)");
}
BENCHMARK(BM_NetworkdaysCenturyWithHolidays)->Unit(benchmark::kMicrosecond);

void BM_NetworkdaysIntlCenturyWithHolidays(benchmark::State& state) {
  run_formula(state, "=NETWORKDAYS.INTL(DATE(1950,1,1),DATE(2049,12,31),\"0010011\",A1:A1000)");
}
BENCHMARK(BM_NetworkdaysIntlCenturyWithHolidays)->Unit(benchmark::kMicrosecond);

void BM_WorkdayCenturyWithHolidays(benchmark::State& state) {
  run_formula(state, "=WORKDAY(DATE(1950,1,1),26000,A1:A1000)");
}
BENCHMARK(BM_WorkdayCenturyWithHolidays)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace date_bench
