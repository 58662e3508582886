// The Page Layout view's geometry: one growth step (the next 512 rows laid
// out) on a sheet of 1,000,000 rows of numbers, and the frames of the view
// painted through the sheet view after a jump to row 900,000, with the steps
// the view took as a counter.
#include <benchmark/benchmark.h>

#include <memory>

#include "counting_painter.h"
#include "engine/print/page_layout.h"
#include "gui/sheet/offscreen_sheet_view.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "view/text_measure.h"

namespace {

using namespace tabloom;

std::shared_ptr<const model::Workbook> million_rows() {
  model::Workbook wb = model::Workbook::without_sheets();
  model::Sheet sheet("Data");
  for (std::uint32_t r = 0; r < 1'000'000; ++r) {
    sheet.set_cell(r, 0, model::Cell::from_value(core::Value::number(r)));
    sheet.set_cell(r, 1, model::Cell::from_value(core::Value::number(r * 0.5)));
  }
  sheet.view = model::SheetViewMode::PageLayout;
  wb.sheets.push_back(model::make_sheet_block(std::move(sheet)));
  return std::make_shared<const model::Workbook>(std::move(wb));
}

void BM_PageLayoutGrowthStepMillionRows(benchmark::State& state) {
  const std::shared_ptr<const model::Workbook> wb = million_rows();
  std::uint32_t extent = 511;
  for (auto _ : state) {
    // A fresh cache each time: every step builds.
    engine::print::PageLayoutCache cache;
    benchmark::DoNotOptimize(cache.get(wb, 0, extent, 31));
    extent += 512;
  }
}
BENCHMARK(BM_PageLayoutGrowthStepMillionRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PageLayoutFramesAfterAJump(benchmark::State& state) {
  const std::shared_ptr<const model::Workbook> wb = million_rows();
  gui::grid::OffscreenSheetView view(wb->duplicate(), view::RectF{0, 0, 1920, 1080});
  bench::CountingPainter painter;
  const view::FixedAdvanceMeasure measure;
  view.paint(painter, measure, 0, 0);
  float y = 900'000 * 20.0f;
  for (auto _ : state) {
    view.paint(painter, measure, 0, y);
    y += 20;
  }
  benchmark::DoNotOptimize(painter.shapes);
}
BENCHMARK(BM_PageLayoutFramesAfterAJump)->Unit(benchmark::kMillisecond);

}  // namespace
