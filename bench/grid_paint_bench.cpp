// The desktop grid's frame on a 3840 × 2160 viewport painted into the test
// raster: the sheet view as the program paints it (cell panes, headers,
// selection, scrollbars), over a generated sheet of 1,000,000 rows × 12
// columns with number formats, fills, borders, merges, wrapped and rotated
// text, three conditional formats and frozen panes. Cold: every cache new
// (line tables, layouts, conditional results); warm: the same frame again;
// jump: a frame at row 900,000 after one at the top; empty: an empty sheet,
// the floor. The resident memory that scrolling the whole sheet adds is a
// counter of the scroll benchmark.
#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <vector>

#include "counting_painter.h"
#include "grid_fixture.h"
#include "gui/sheet/offscreen_sheet_view.h"
#include "memory_stats.h"
#include "model/cond_format.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "view/raster_painter.h"
#include "view/text_measure.h"

namespace tabloom::bench {

model::Workbook grid_fixture(bool empty) {
  model::Workbook wb = model::Workbook::without_sheets();
  model::Sheet sheet("Data");
  if (!empty) {
    const model::BorderLine thin{model::BorderStyle::Thin, model::Color::rgb(160, 160, 160)};
    model::Style money;
    money.num_fmt = model::NumFmt("#,##0.00");
    money.borders.bottom = thin;
    model::Style band = money;
    band.fill = model::Fill::solid(model::Color::rgb(242, 242, 242));
    model::Style wrapped;
    wrapped.align.wrap = true;
    wrapped.align.v = model::VAlign::Top;
    model::Style turned;
    turned.align.rotation = 45;
    model::Style pct;
    pct.num_fmt = model::NumFmt("0.0%");
    pct.borders.left = model::BorderLine{model::BorderStyle::Dashed, model::Color::rgb(200, 80, 80)};
    const auto m = wb.styles.intern(money);
    const auto b = wb.styles.intern(band);
    const auto w = wb.styles.intern(wrapped);
    const auto t = wb.styles.intern(turned);
    const auto p = wb.styles.intern(pct);
    for (std::uint32_t r = 0; r < kGridFixtureRows; ++r) {
      sheet.set_cell(r, 0, model::Cell::from_value(core::Value::text(r % 2 ? "Widget" : "Gadget")));
      for (std::uint32_t c = 1; c <= 6; ++c) {
        model::Cell cell = model::Cell::from_value(core::Value::number((r % 1000) * 12.25 + c));
        cell.style = r % 2 ? b : m;
        sheet.set_cell(r, c, std::move(cell));
      }
      model::Cell note = model::Cell::from_value(core::Value::text("A note long enough to wrap in its cell"));
      note.style = w;
      sheet.set_cell(r, 7, std::move(note));
      model::Cell turned_cell = model::Cell::from_value(core::Value::text("Turned"));
      turned_cell.style = t;
      sheet.set_cell(r, 8, std::move(turned_cell));
      model::Cell share = model::Cell::from_value(core::Value::number((r % 100) / 100.0));
      share.style = p;
      sheet.set_cell(r, 9, std::move(share));
      sheet.set_cell(r, 10, model::Cell::from_value(core::Value::number(static_cast<double>(r % 37))));
      if (r % 50 == 0) sheet.set_cell(r, 11, model::Cell::from_value(core::Value::text("Merged note")));
    }
    for (std::uint32_t r = 0; r + 1 < kGridFixtureRows; r += 50) sheet.merges.push_back(core::RangeRef::make(r, 11, r + 1, 11));
    const core::RangeRef col_b = core::RangeRef::make(0, 1, kGridFixtureRows - 1, 1);
    const core::RangeRef col_k = core::RangeRef::make(0, 10, kGridFixtureRows - 1, 10);
    const core::RangeRef col_c = core::RangeRef::make(0, 2, kGridFixtureRows - 1, 2);
    model::CondFormat bar;
    bar.ranges = {col_b};
    bar.rule = model::cf::DataBar{};
    model::CondFormat scale;
    scale.ranges = {col_k};
    scale.rule = model::cf::ColorScale{{{model::CfValueKind::min(), model::Color::rgb(248, 105, 107)},
                                        {model::CfValueKind::max(), model::Color::rgb(99, 190, 123)}}};
    scale.priority = 2;
    model::CondFormat expr;
    expr.ranges = {col_c};
    model::Style red;
    red.font.color = model::Color::rgb(200, 0, 0);
    expr.rule = model::cf::Expression{"=$C1>6000", red};
    expr.priority = 3;
    sheet.cond_formats = {bar, scale, expr};
    sheet.freeze = std::make_pair(1u, 1u);
  }
  wb.push_sheet(std::move(sheet));
  return wb;
}

}  // namespace tabloom::bench

namespace {

using namespace tabloom;
using bench::grid_fixture;

constexpr std::uint32_t kRows = bench::kGridFixtureRows;

// One sheet view over the fixture (kept for the process: building it is slow).
gui::grid::OffscreenSheetView& fixture_app(bool empty) {
  static std::unique_ptr<gui::grid::OffscreenSheetView> views[2];
  std::unique_ptr<gui::grid::OffscreenSheetView>& view = views[empty ? 1 : 0];
  if (!view) view = std::make_unique<gui::grid::OffscreenSheetView>(grid_fixture(empty), view::RectF{0, 0, 3840, 2160});
  return *view;
}

const view::TextMeasure& bench_measure() {
  static const std::unique_ptr<view::ShapingText> shaping = view::ShapingText::create();
  return *shaping;
}

using bench::CountingPainter;

// One frame: the scroll step, then the sheet view painted into the raster
// (or only counted without one).
std::size_t paint_frame(gui::grid::OffscreenSheetView& app, view::RasterImage* image, float scroll_y) {
  if (image != nullptr) {
    view::RasterPainter painter(*image, 1.0f, nullptr);
    app.paint(painter, bench_measure(), 0.0f, scroll_y);
  } else {
    CountingPainter painter;
    app.paint(painter, bench_measure(), 0.0f, scroll_y);
  }
  return app.last_stats().cells;
}
std::size_t paint_frame(gui::grid::OffscreenSheetView& app, view::RasterImage& image, float scroll_y) {
  return paint_frame(app, &image, scroll_y);
}

void BM_GridPaint4KCold(benchmark::State& state) {
  gui::grid::OffscreenSheetView& app = fixture_app(false);
  view::RasterImage image(3840, 2160, view::kWhite);
  std::size_t cells = 0;
  for (auto _ : state) {
    app.drop_caches();  // line tables, layouts, conditional results
    cells = paint_frame(app, image, 20.0f * 500000);
  }
  state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_GridPaint4KCold)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GridPaint4KWarm(benchmark::State& state) {
  gui::grid::OffscreenSheetView& app = fixture_app(false);
  view::RasterImage image(3840, 2160, view::kWhite);
  (void)paint_frame(app, image, 20.0f * 500000);
  std::size_t cells = 0;
  const std::uint64_t builds = app.line_table_builds();
  for (auto _ : state) cells = paint_frame(app, image, 20.0f * 500000);
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["overflow_cells"] = static_cast<double>(app.last_stats().overflow_cells);
  state.counters["table_builds"] = static_cast<double>(app.line_table_builds() - builds);
}
BENCHMARK(BM_GridPaint4KWarm)->Unit(benchmark::kMillisecond);

void BM_GridPaint4KJumpTo900000(benchmark::State& state) {
  gui::grid::OffscreenSheetView& app = fixture_app(false);
  view::RasterImage image(3840, 2160, view::kWhite);
  float at = 0;
  for (auto _ : state) {
    state.PauseTiming();
    (void)paint_frame(app, image, at);  // a frame somewhere else first
    at += 20.0f * 997;
    state.ResumeTiming();
    (void)paint_frame(app, image, 20.0f * 900000);
  }
}
BENCHMARK(BM_GridPaint4KJumpTo900000)->Unit(benchmark::kMillisecond);

void BM_GridPaint4KEmptySheet(benchmark::State& state) {
  gui::grid::OffscreenSheetView& app = fixture_app(true);
  view::RasterImage image(3840, 2160, view::kWhite);
  for (auto _ : state) (void)paint_frame(app, image, 0);
}
BENCHMARK(BM_GridPaint4KEmptySheet)->Unit(benchmark::kMillisecond);

// The grid's work alone (no pixels): warm, after a jump, on an empty sheet.
void BM_GridWork4KWarm(benchmark::State& state) {
  gui::grid::OffscreenSheetView& app = fixture_app(false);
  (void)paint_frame(app, nullptr, 20.0f * 500000);
  for (auto _ : state) (void)paint_frame(app, nullptr, 20.0f * 500000);
}
BENCHMARK(BM_GridWork4KWarm)->Unit(benchmark::kMillisecond);

// The same with the accessibility nodes built, as while a desktop reader or
// the control channel reads them.
void BM_GridWork4KWarmWithAccessibility(benchmark::State& state) {
  gui::grid::OffscreenSheetView& app = fixture_app(false);
  app.set_accessibility(true);
  (void)paint_frame(app, nullptr, 20.0f * 500000);
  for (auto _ : state) (void)paint_frame(app, nullptr, 20.0f * 500000);
  app.set_accessibility(false);
}
BENCHMARK(BM_GridWork4KWarmWithAccessibility)->Unit(benchmark::kMillisecond);

// Scrolling down a row a frame, without and with the accessibility nodes:
// what the nodes add to a frame that shows one new row.
void grid_scroll_by_rows(benchmark::State& state, bool accessibility) {
  gui::grid::OffscreenSheetView& app = fixture_app(false);
  app.set_accessibility(accessibility);
  float at = 20.0f * 400000;
  (void)paint_frame(app, nullptr, at);
  for (auto _ : state) {
    at += 20.0f;
    (void)paint_frame(app, nullptr, at);
  }
  app.set_accessibility(false);
}
void BM_GridWork4KScrollByRows(benchmark::State& state) { grid_scroll_by_rows(state, false); }
BENCHMARK(BM_GridWork4KScrollByRows)->Unit(benchmark::kMillisecond);
void BM_GridWork4KScrollByRowsWithAccessibility(benchmark::State& state) { grid_scroll_by_rows(state, true); }
BENCHMARK(BM_GridWork4KScrollByRowsWithAccessibility)->Unit(benchmark::kMillisecond);

void BM_GridWork4KJumpTo900000(benchmark::State& state) {
  gui::grid::OffscreenSheetView& app = fixture_app(false);
  float at = 0;
  for (auto _ : state) {
    state.PauseTiming();
    (void)paint_frame(app, nullptr, at);
    at += 20.0f * 997;
    state.ResumeTiming();
    (void)paint_frame(app, nullptr, 20.0f * 900000);
  }
}
BENCHMARK(BM_GridWork4KJumpTo900000)->Unit(benchmark::kMillisecond);

void BM_GridWork4KEmptySheet(benchmark::State& state) {
  gui::grid::OffscreenSheetView& app = fixture_app(true);
  for (auto _ : state) (void)paint_frame(app, nullptr, 0);
}
BENCHMARK(BM_GridWork4KEmptySheet)->Unit(benchmark::kMillisecond);

// Scrolling the whole sheet top to bottom in 400 frames: the resident
// memory added (caches bounded, nothing kept per row).
void BM_GridScrollWholeSheet(benchmark::State& state) {
  gui::grid::OffscreenSheetView& app = fixture_app(false);
  (void)paint_frame(app, nullptr, 0);
  const double before = bench_memory::status_mib("VmRSS:");
  for (auto _ : state) {
    for (int i = 0; i < 400; ++i) (void)paint_frame(app, nullptr, 20.0f * static_cast<float>(kRows) * i / 400.0f);
  }
  state.counters["rss_added_mib"] = bench_memory::status_mib("VmRSS:") - before;
}
BENCHMARK(BM_GridScrollWholeSheet)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
