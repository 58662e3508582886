// The view painter over the toolkit's draw lists, in a headless toolkit
// frame: shapes land at their places in their colours, clips become the
// commands' clip rectangles, turned text turns about its pen origin, and a
// sheet block painted through it puts its fills where the geometry says.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gui/shell/internal/imgui_painter.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "view/sheet_paint.h"

namespace tabloom::gui {
namespace {

using view::PointF;
using view::RectF;
using view::Rgba;

bool has_vertex(const DrawListCopy& copy, float x, float y, Rgba color) {
  return std::any_of(copy.vertices.begin(), copy.vertices.end(), [&](const DrawListCopy::Vertex& v) {
    return std::fabs(v.x - x) < 0.01f && std::fabs(v.y - y) < 0.01f && v.color == color;
  });
}

TEST(ImGuiPainter, ShapesAndClipsReachTheDrawList) {
  const Rgba red{200, 30, 30, 255};
  const auto copy = paint_into_headless_draw_list(400, 300, [&](view::Painter& p, const view::TextMeasure&) {
    p.fill_rect(RectF{10, 20, 50, 40}, red);
    {
      view::ClipScope clip(p, RectF{100, 100, 150, 130});
      EXPECT_EQ(p.clip(), (RectF{100, 100, 150, 130}));
      p.fill_rect(RectF{90, 90, 200, 200}, Rgba{0, 0, 255, 255});
    }
    p.pop_clip();  // an unbalanced pop is ignored
  });
  EXPECT_TRUE(has_vertex(copy, 10, 20, red));
  EXPECT_TRUE(has_vertex(copy, 50, 40, red));
  const bool clipped = std::any_of(copy.commands.begin(), copy.commands.end(), [](const DrawListCopy::Command& c) {
    return c.clip == RectF{100, 100, 150, 130} && c.elements > 0;
  });
  EXPECT_TRUE(clipped);
}

TEST(ImGuiPainter, TurnedTextTurnsAboutItsPenOrigin) {
  const Rgba ink{10, 10, 10, 255};
  auto glyph_box = [&](float angle) {
    const auto copy = paint_into_headless_draw_list(400, 300, [&](view::Painter& p, const view::TextMeasure& m) {
      view::FontSpec font;
      font.size = 20;
      p.draw_text(view::TextRun{"Upward", font, PointF{200, 200}, angle, m.advance("Upward", font), ink, std::nullopt, std::nullopt});
    });
    RectF box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const auto& v : copy.vertices) {
      if (!(v.color == ink)) continue;
      box = RectF{std::min(box.left, v.x), std::min(box.top, v.y), std::max(box.right, v.x), std::max(box.bottom, v.y)};
    }
    return box;
  };
  const RectF flat = glyph_box(0.0f);
  EXPECT_GT(flat.right - flat.left, 40.0f);  // runs to the right of the origin
  EXPECT_LT(flat.bottom, 206.0f);
  const RectF up = glyph_box(std::numbers::pi_v<float> / 2);
  EXPECT_LT(up.top, 160.0f);  // rises above the origin
  EXPECT_GT(up.bottom, 195.0f);
  EXPECT_LT(up.right - up.left, 30.0f);
  EXPECT_LT(up.right, 206.0f);  // the glyphs' tops lean to the left of the baseline
}

TEST(ImGuiPainter, ASheetBlockPaintsThroughTheDrawList) {
  model::Workbook wb = model::Workbook::without_sheets();
  wb.push_sheet(model::Sheet("S"));
  model::Sheet& sheet = *wb.sheet_mut(0);
  model::Style blue;
  blue.fill = model::Fill::solid(model::Color::rgb(68, 114, 196));
  model::Cell cell = model::Cell::from_value(core::Value::text("Header"));
  cell.style = wb.styles.intern(blue);
  sheet.set_cell(1, 1, std::move(cell));
  const view::SheetGeometry geometry = view::SheetGeometry::of_sheet(sheet);
  view::ViewportSpec spec;
  spec.cells_rect = {0, 0, 400, 300};
  spec.view_rect = spec.cells_rect;
  spec.zoom = 1.0f;
  const view::ViewportGeometry vp(geometry, spec);
  const auto copy = paint_into_headless_draw_list(400, 300, [&](view::Painter& p, const view::TextMeasure& m) {
    view::LayoutCache cache;
    view::paint_viewport(p, view::SheetPaintContext{wb, sheet, vp, m, cache, nullptr, view::DisplayOptions{}});
  });
  // B2's fill at 64..128 × 20..40, gridlines in their grey.
  EXPECT_TRUE(has_vertex(copy, 64, 20, Rgba{68, 114, 196, 255}));
  EXPECT_TRUE(has_vertex(copy, 128, 40, Rgba{68, 114, 196, 255}));
  const bool grid = std::any_of(copy.vertices.begin(), copy.vertices.end(),
                                [](const auto& v) { return v.color == Rgba{225, 225, 225, 255}; });
  EXPECT_TRUE(grid);
}

}  // namespace
}  // namespace tabloom::gui
