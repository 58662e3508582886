// Fitting row heights after a file is opened, on 1,100,000 numbers (100,000
// rows by 11 columns), alone and with a wrapped text in every 100th row: the
// walk over only the rows that can grow against the general walk over every
// row. Items are cells.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/file/file_open.h"
#include "model/sheet.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace row_fit_bench {

namespace {

using namespace tabloom;

constexpr std::uint32_t kRows = 100'000;
constexpr std::uint32_t kCols = 11;

model::Workbook numbers_workbook(bool with_wrapped_text) {
  model::Workbook wb;
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < kRows; ++r) {
    for (std::uint32_t c = 0; c < kCols; ++c) {
      sheet.set_cell(r, c, model::Cell::from_value(core::Value::number(r * 11.0 + c + 0.5)));
    }
  }
  if (with_wrapped_text) {
    model::Style wrap;
    wrap.align.wrap = true;
    const model::StyleId id = wb.styles.intern(wrap);
    for (std::uint32_t r = 0; r < kRows; r += 100) {
      model::Cell cell = model::Cell::from_value(core::Value::text("a text long enough to wrap in its column"));
      cell.style = id;
      sheet.set_cell(r, kCols, cell);
    }
  }
  return wb;
}

void fit_rows(benchmark::State& st, bool with_wrapped_text, engine::RowFitWalk walk) {
  const model::Workbook built = numbers_workbook(with_wrapped_text);
  for (auto _ : st) {
    model::Workbook wb = built;  // shares the cell blocks
    engine::fit_rows_after_open(wb, walk);
    benchmark::DoNotOptimize(wb.sheet(0)->rows.size());
  }
  st.SetItemsProcessed(static_cast<std::int64_t>(std::uint64_t{kRows} * kCols * st.iterations()));
}

void BM_FitRowsAfterOpen1MNumbers(benchmark::State& st) {
  fit_rows(st, false, engine::RowFitWalk::rows_that_can_grow);
}
void BM_FitRowsAfterOpen1MNumbersEveryRow(benchmark::State& st) {
  fit_rows(st, false, engine::RowFitWalk::every_row);
}
void BM_FitRowsAfterOpen1MNumbersWrappedEvery100(benchmark::State& st) {
  fit_rows(st, true, engine::RowFitWalk::rows_that_can_grow);
}
void BM_FitRowsAfterOpen1MNumbersWrappedEvery100EveryRow(benchmark::State& st) {
  fit_rows(st, true, engine::RowFitWalk::every_row);
}

BENCHMARK(BM_FitRowsAfterOpen1MNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitRowsAfterOpen1MNumbersEveryRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitRowsAfterOpen1MNumbersWrappedEvery100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitRowsAfterOpen1MNumbersWrappedEvery100EveryRow)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace row_fit_bench
