// A frame of the sheet painter follows the visible cells, not the sheet's
// size: the same viewport painted on a formatted sheet of 100 rows and on
// one of 1,000,000 rows scrolled to its middle. The painter only counts
// shapes, so the figures are the view module's own work per frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "model/sheet.h"
#include "counting_painter.h"
#include "model/workbook.h"
#include "view/sheet_paint.h"

namespace {

using namespace tabloom;

using bench::CountingPainter;

// Rows of a formatted table: a label, three money amounts and a percentage,
// banded fills and thin borders.
std::unique_ptr<model::Workbook> formatted_sheet(std::uint32_t rows) {
  auto wb = std::make_unique<model::Workbook>(model::Workbook::without_sheets());
  model::Sheet sheet("Data");
  const model::BorderLine thin{model::BorderStyle::Thin, model::Color::rgb(160, 160, 160)};
  model::Style money;
  money.num_fmt = model::NumFmt("#,##0.00");
  money.borders.bottom = thin;
  model::Style band = money;
  band.fill = model::Fill::solid(model::Color::rgb(242, 242, 242));
  model::Style pct;
  pct.num_fmt = model::NumFmt("0.0%");
  const auto m = wb->styles.intern(money);
  const auto b = wb->styles.intern(band);
  const auto p = wb->styles.intern(pct);
  for (std::uint32_t r = 0; r < rows; ++r) {
    model::Cell label = model::Cell::from_value(core::Value::text(r % 2 ? "Widget" : "Gadget"));
    sheet.set_cell(r, 0, std::move(label));
    for (std::uint32_t c = 1; c <= 3; ++c) {
      // The same texts at every height, so that both sheets show alike cells.
      model::Cell cell = model::Cell::from_value(core::Value::number((r % 1000) * 12.25 + c));
      cell.style = r % 2 ? b : m;
      sheet.set_cell(r, c, std::move(cell));
    }
    model::Cell share = model::Cell::from_value(core::Value::number((r % 100) / 100.0));
    share.style = p;
    sheet.set_cell(r, 4, std::move(share));
  }
  wb->push_sheet(std::move(sheet));
  return wb;
}

void paint_frames(benchmark::State& state, std::uint32_t rows, bool middle) {
  const auto wb = formatted_sheet(rows);
  const model::Sheet& sheet = *wb->sheet(0);
  const view::SheetGeometry geometry = view::SheetGeometry::of_sheet(sheet);
  view::ViewportSpec spec;
  spec.cells_rect = {40, 20, 1320, 800};
  spec.view_rect = {0, 0, 1320, 800};
  spec.zoom = 0.8f;
  spec.frozen_rows = 1;
  if (middle) spec.scroll_y = static_cast<float>(geometry.rows.offset(rows / 2));
  const view::ViewportGeometry vp(geometry, spec);
  const view::FixedAdvanceMeasure measure(0.55f);
  view::LayoutCache cache;
  CountingPainter painter;
  const view::SheetPaintContext ctx{*wb, sheet, vp, measure, cache, nullptr, view::DisplayOptions{}};
  for (auto _ : state) {
    view::paint_viewport(painter, ctx);
    benchmark::DoNotOptimize(painter.shapes);
  }
  state.counters["shapes/frame"] = static_cast<double>(painter.shapes) / static_cast<double>(state.iterations());
}

void BM_ViewPaintFrame100Rows(benchmark::State& state) { paint_frames(state, 100, false); }
BENCHMARK(BM_ViewPaintFrame100Rows)->Unit(benchmark::kMicrosecond);

void BM_ViewPaintFrameMillionRowsMiddle(benchmark::State& state) { paint_frames(state, 1000000, true); }
BENCHMARK(BM_ViewPaintFrameMillionRowsMiddle)->Unit(benchmark::kMicrosecond);

}  // namespace
