// PDF export and pagination: a 10,000 × 10 sheet exported whole (about 200
// pages; goal under 1 s), the pagination of a sheet using every row, and a
// Page Layout view frame over the cached geometry (goal under 1 ms).
#include <benchmark/benchmark.h>

#include "core/value.h"
#include "engine/print/export.h"
#include "engine/print/page_layout.h"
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

// One frame of the Page Layout view on a 1,048,576-row sheet with 10,000
// rows of their own height: the cached geometry, the visible pages and
// their numbers, and the edges and hit tests of the 60 × 15 visible cells.
void BM_PageLayoutGeometryFrame(benchmark::State& state) {
  auto wb = std::make_shared<model::Workbook>(pdf_bench_book(1000, 10));
  model::Sheet& sheet = *wb->sheet_mut(0);
  sheet.set_cell(core::kLastRow, 3, model::Cell::from_value(core::Value::number(2)));
  for (std::uint32_t r = 0; r < 10000; ++r) sheet.rows[r * 100].size = 15.0f + static_cast<float>(r % 7);
  const std::shared_ptr<const model::Workbook> snapshot = wb;
  engine::print::PageLayoutCache cache;
  cache.get(snapshot, 0, core::kLastRow, 30);  // the first frame builds
  double y0 = 500000.0;
  std::size_t sum = 0;
  for (auto _ : state) {
    const auto frame = cache.get(snapshot, 0, core::kLastRow, 30);
    const view::PageLayoutGeometry& g = frame->geometry();
    const auto [pr0, pr1, pc0, pc1] = g.visible_pages(0, y0, 1200, y0 + 900);
    for (std::size_t r = pr0; r <= pr1; ++r)
      for (std::size_t c = pc0; c <= pc1; ++c) sum += g.page_number(r, c).value_or(std::pair<std::size_t, std::size_t>{0, 0}).first;
    const std::uint32_t row0 = g.row_at(y0);
    for (std::uint32_t r = row0; r < row0 + 60; ++r) sum += static_cast<std::size_t>(g.row_top(r).first);
    for (std::uint32_t c = 0; c < 15; ++c) sum += static_cast<std::size_t>(g.column_left(c).first);
    for (int k = 0; k < 100; ++k) sum += g.on_cells(10.0 * k, y0 + 9.0 * k) ? 1 : 0;
    y0 += 1.0;
    benchmark::DoNotOptimize(sum);
  }
  state.counters["builds"] = static_cast<double>(cache.builds());
}
BENCHMARK(BM_PageLayoutGeometryFrame)->Unit(benchmark::kMicrosecond);

void BM_PageLayoutGeometryBuild(benchmark::State& state) {
  model::Workbook wb = pdf_bench_book(1000, 10);
  wb.sheet_mut(0)->set_cell(core::kLastRow, 3, model::Cell::from_value(core::Value::number(2)));
  for (auto _ : state) {
    auto frame = engine::print::PageLayoutFrame::build(wb, 0, core::kLastRow, 30);
    benchmark::DoNotOptimize(frame.get());
  }
}
BENCHMARK(BM_PageLayoutGeometryBuild)->Unit(benchmark::kMillisecond);

}  // namespace
