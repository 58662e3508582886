// PDF export and pagination: a 10,000 × 10 sheet exported whole (about 200
// pages; goal under 1 s) and the pagination of a sheet using every row.
#include <benchmark/benchmark.h>

#include "core/value.h"
#include "engine/print/export.h"
#include "model/cell.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace {

using namespace tabloom;

model::Workbook pdf_bench_book(std::uint32_t rows, std::uint32_t cols) {
  model::Workbook wb;
  wb.sheets.clear();
  model::Sheet sheet = model::Sheet::new_named("Data");
  for (std::uint32_t r = 0; r < rows; ++r) {
    for (std::uint32_t c = 0; c < cols; ++c) {
      sheet.set_cell(r, c,
                     c == 0 ? model::Cell::from_value(core::Value::text("Item " + std::to_string(r)))
                            : model::Cell::from_value(core::Value::number(r * 0.25 + c)));
    }
  }
  wb.push_sheet(std::move(sheet));
  return wb;
}

void BM_PdfExport10000x10(benchmark::State& state) {
  const model::Workbook wb = pdf_bench_book(10000, 10);
  std::size_t pages = 0;
  for (auto _ : state) {
    engine::print::RenderedPdf pdf = engine::print::export_pdf(wb, {});
    pages = pdf.page_count;
    benchmark::DoNotOptimize(pdf.bytes.data());
  }
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_PdfExport10000x10)->Unit(benchmark::kMillisecond);

void BM_PaginateEveryRow(benchmark::State& state) {
  model::Workbook wb;
  wb.sheets.clear();
  model::Sheet sheet = model::Sheet::new_named("Tall");
  sheet.set_cell(0, 0, model::Cell::from_value(core::Value::number(1)));
  sheet.set_cell(core::kLastRow, 3, model::Cell::from_value(core::Value::number(2)));
  wb.push_sheet(std::move(sheet));
  for (auto _ : state) {
    auto pages = engine::print::build_print_pages(wb, {});
    benchmark::DoNotOptimize(pages.data());
  }
}
BENCHMARK(BM_PaginateEveryRow)->Unit(benchmark::kMillisecond);

}  // namespace
