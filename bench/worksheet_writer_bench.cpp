// Writing worksheet parts: a sheet of 1,000,000 numbers and one of 500,000
// formulas (with cached values), each timed through write_worksheet_part.
#include <benchmark/benchmark.h>

#include <string>

#include "io/xlsx/write/worksheet_writer.h"
#include "model/workbook.h"

namespace {

using namespace tabloom;

// Builds two workbooks in memory and times turning the first sheet of each into XML text. Each
// workbook is a static inside its benchmark, built before the timed loop and reused on later runs.
// The size of the last text is reported as a counter.
model::Workbook numbers_workbook() {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  for (std::uint32_t row = 0; row < 100'000; ++row) {
    for (std::uint32_t col = 0; col < 10; ++col) {
      // The added quarter gives each number a fraction, as in 34.25 for row 3, column 4.
      sheet.cells.insert(row, col, model::Cell::from_value(core::Value::number(row * 10.0 + col + 0.25)));
    }
  }
  return workbook;
}

model::Workbook formulas_workbook() {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  for (std::uint32_t row = 0; row < 100'000; ++row) {
    for (std::uint32_t col = 0; col < 5; ++col) {
      // Points five columns to the right, outside the filled block, so the texts differ from cell
      // to cell: A1 holds SUM(F1,1)*2.
      const std::string a1 = core::CellRef{row, col + 5}.to_a1();
      model::Cell cell = model::Cell::with_formula(model::SavedFormula::from_text("SUM(" + a1 + ",1)*2"));
      // Set by hand, since nothing here calculates.
      cell.value = core::Value::number(row + 1.5);
      sheet.cells.insert(row, col, std::move(cell));
    }
  }
  return workbook;
}

void write_sheet(benchmark::State& state, const model::Workbook& workbook) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A new package and name cache for each iteration keep one write from reusing what another
    // left.
    io::xlsx::PackageWriter package;
    io::xlsx::ArrayNameCache cache;
    auto text = io::xlsx::write_worksheet_part(workbook, 0, true, package, cache);
    // A failed write shows up as 0 bytes.
    bytes = text.ok() ? text->xml.size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_WriteWorksheet_MillionNumbers(benchmark::State& state) {
  static const model::Workbook workbook = numbers_workbook();
  write_sheet(state, workbook);
}
BENCHMARK(BM_WriteWorksheet_MillionNumbers)->Unit(benchmark::kMillisecond);

void BM_WriteWorksheet_HalfMillionFormulas(benchmark::State& state) {
  static const model::Workbook workbook = formulas_workbook();
  write_sheet(state, workbook);
}
BENCHMARK(BM_WriteWorksheet_HalfMillionFormulas)->Unit(benchmark::kMillisecond);

}  // namespace
