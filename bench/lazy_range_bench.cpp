// Large ranges read as values: whole columns and whole sheets under
// operators, aggregations and criteria, evaluated once against a workbook of
// 1,000 stored cells (or none), and a formula cell whose whole-column result
// cannot spill, recalculated. Such ranges keep their written shape without
// being built cell by cell, so each figure should stay in milliseconds;
// peak_MiB is the process's peak resident memory during the case.
#include <benchmark/benchmark.h>

#include <string>

#include "calc/once.h"
#include "calc/state.h"
#include "memory_stats.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace lazy_range_bench {

namespace {

using namespace tabloom;
using core::Value;

// A1:A1000 hold 1..1000; nothing else is stored.
const model::Workbook& thousand_cells() {
  static const model::Workbook wb = [] {
    model::Workbook w;
    model::Sheet* s = w.sheet_mut(0);
    for (std::uint32_t r = 0; r < 1000; ++r) s->set_cell(r, 0, model::Cell::from_value(Value::number(r + 1)));
    return w;
  }();
  return wb;
}

// 5 in A1 and 7 in P1048576: the used range of sixteen full columns passes
// the cells a range may be read as, while only two are stored.
const model::Workbook& corner_cells() {
  static const model::Workbook wb = [] {
    model::Workbook w;
    model::Sheet* s = w.sheet_mut(0);
    s->set_cell(0, 0, model::Cell::from_value(Value::number(5)));
    s->set_cell(1048575, 15, model::Cell::from_value(Value::number(7)));
    return w;
  }();
  return wb;
}

const model::Workbook& empty_workbook() {
  static const model::Workbook wb;
  return wb;
}

// One-off evaluation of `text` at Z1 of the workbook `book` gives.
void BM_LazyOnce(benchmark::State& state, const model::Workbook& (*book)(), const char* text) {
  const model::Workbook& wb = book();
  bench_memory::reset_peak_resident();
  for (auto _ : state) {
    Value v = calc::evaluate_formula_text(wb, 0, 0, 25, text);
    benchmark::DoNotOptimize(v);
  }
  state.counters["peak_MiB"] = bench_memory::peak_resident_mib();
}
BENCHMARK_CAPTURE(BM_LazyOnce, SumOfWholeColumnProduct, thousand_cells, "=SUM(A:A*2)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LazyOnce, RowsOfWholeSheetProduct, empty_workbook, "=ROWS(A1:XFD1048576*1)")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LazyOnce, RowsOfWideRangeProduct, empty_workbook, "=ROWS(A1:XFD976*1)")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LazyOnce, SumproductOfBlankTest, thousand_cells, "=SUMPRODUCT(--(A1:XFD977=0))")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LazyOnce, SumifsWholeColumns, empty_workbook, "=SUMIFS(C:C,A:A,\"x*\")")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LazyOnce, SumproductOfCornersTest, corner_cells, "=SUMPRODUCT((A:P>0)*1)")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LazyOnce, MedianOfCornersProduct, corner_cells, "=MEDIAN(A:P*1)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LazyOnce, DsumOverCorners, corner_cells, "=DSUM(A:P,1,A1:A1)")->Unit(benchmark::kMillisecond);

// B4 holds =S:Y (seven whole columns): the result cannot spill below row 4.
void BM_LazyWholeColumnsInCell(benchmark::State& state) {
  model::Workbook wb;
  wb.sheet_mut(0)->set_cell(3, 1, model::Cell::with_formula(model::SavedFormula::from_text("=S:Y")));
  calc::CalcState calc_state;
  bench_memory::reset_peak_resident();
  for (auto _ : state) calc_state.recalc_all(wb);
  state.counters["peak_MiB"] = bench_memory::peak_resident_mib();
}
BENCHMARK(BM_LazyWholeColumnsInCell)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace lazy_range_bench
