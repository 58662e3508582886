// The financial root finders over long series with the real registry: XIRR
// and IRR of 10,000 cash flows read from a sheet, and YIELD of a 30-year
// quarterly bond (200 bisection steps over 120 coupons); items are cash
// flows or coupons per evaluation.
#include <benchmark/benchmark.h>

#include <cmath>

#include "calc/once.h"
#include "formula/parser.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace financial_bench {

namespace {

using namespace tabloom;
using core::Value;

constexpr std::uint32_t kFlows = 10'000;

// Column A: an outlay of 1,000,000 then 9,999 receipts of 150 to 250;
// column B: their dates, one to three days apart from 2000-01-01 (36526).
const model::Workbook& flows_workbook() {
  static const model::Workbook wb = [] {
    model::Workbook w;
    model::Sheet* s = w.sheet_mut(0);
    double day = 36526;
    for (std::uint32_t r = 0; r < kFlows; ++r) {
      const double amount = r == 0 ? -1'000'000.0 : 150.0 + static_cast<double>(r % 101);
      s->set_cell(r, 0, model::Cell::from_value(Value::number(amount)));
      s->set_cell(r, 1, model::Cell::from_value(Value::number(day)));
      day += 1 + r % 3;
    }
    return w;
  }();
  return wb;
}

void run_formula(benchmark::State& state, const char* text, std::int64_t items_per_call) {
  const model::Workbook& wb = flows_workbook();
  const formula::Expr expr = *formula::parse_formula(text);
  const Value first = calc::evaluate_formula_once(wb, 0, 0, 5, expr);
  if (!first.is_number()) {
    state.SkipWithError("the formula gives no number");
    return;
  }
  for (auto _ : state) {
    Value v = calc::evaluate_formula_once(wb, 0, 0, 5, expr);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations() * items_per_call);
}

void BM_XirrTenThousandFlows(benchmark::State& state) { run_formula(state, "=XIRR(A1:A10000,B1:B10000)", kFlows); }
BENCHMARK(BM_XirrTenThousandFlows)->Unit(benchmark::kMillisecond);

// A guess far from the root: more Newton steps before it settles.
void BM_XirrTenThousandFlowsFarGuess(benchmark::State& state) {
  run_formula(state, "=XIRR(A1:A10000,B1:B10000,5)", kFlows);
}
BENCHMARK(BM_XirrTenThousandFlowsFarGuess)->Unit(benchmark::kMillisecond);

void BM_IrrTenThousandFlows(benchmark::State& state) { run_formula(state, "=IRR(A1:A10000)", kFlows); }
BENCHMARK(BM_IrrTenThousandFlows)->Unit(benchmark::kMillisecond);

void BM_YieldThirtyYearQuarterly(benchmark::State& state) {
  run_formula(state, "=YIELD(45000,55958,0.05,97,100,4,1)", 120);
}
BENCHMARK(BM_YieldThirtyYearQuarterly)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace financial_bench
