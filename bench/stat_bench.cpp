// Order statistics over 1,000,000 values with the real registry: MEDIAN,
// PERCENTILE.INC, LARGE and MODE.SNGL of one column, evaluated with
// evaluate_formula_once against a workbook; items are cells read.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "calc/once.h"
#include "formula/parser.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace stat_bench {

namespace {

using namespace tabloom;
using core::Value;

constexpr std::uint32_t kRows = 1'000'000;

// Column A: numbers in a scrambled order with many repeats (a multiplicative
// walk over 0 .. 99,999, scaled).
const model::Workbook& big_workbook() {
  static const model::Workbook wb = [] {
    model::Workbook w;
    model::Sheet* s = w.sheet_mut(0);
    std::uint64_t x = 1;
    for (std::uint32_t r = 0; r < kRows; ++r) {
      x = (x * 48271) % 2147483647;
      s->set_cell(r, 0, model::Cell::from_value(Value::number(static_cast<double>(x % 100'000) * 0.125)));
    }
    return w;
  }();
  return wb;
}

void run_formula(benchmark::State& state, const char* text) {
  const model::Workbook& wb = big_workbook();
  const formula::Expr expr = *formula::parse_formula(text);
  for (auto _ : state) {
    Value v = calc::evaluate_formula_once(wb, 0, 0, 10, expr);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Median(benchmark::State& state) { run_formula(state, "=MEDIAN(A1:A1000000)"); }
BENCHMARK(BM_Median)->Unit(benchmark::kMillisecond);

void BM_PercentileInc(benchmark::State& state) { run_formula(state, "=PERCENTILE.INC(A1:A1000000,0.37)"); }
BENCHMARK(BM_PercentileInc)->Unit(benchmark::kMillisecond);

void BM_Large(benchmark::State& state) { run_formula(state, "=LARGE(A1:A1000000,1000)"); }
BENCHMARK(BM_Large)->Unit(benchmark::kMillisecond);

void BM_ModeSingle(benchmark::State& state) { run_formula(state, "=MODE.SNGL(A1:A1000000)"); }
BENCHMARK(BM_ModeSingle)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace stat_bench
