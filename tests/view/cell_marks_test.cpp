// Marks the cell painter draws in place of text or over a fill: checkboxes
// for TRUE and FALSE, icon-set glyphs by set and index, and a colour scale
// that replaces a gradient fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/sheet.h"
#include "model/workbook.h"
#include "view/recording_painter.h"
#include "view/sheet_paint.h"

namespace tabloom::view {
namespace {

// One sheet painted at zoom 1 into a recording, with conditional results from `cf`.
std::vector<PaintedShape> cm_paint(const model::Workbook& wb, CellVisualSource* cf = nullptr) {
  const model::Sheet& sheet = *wb.sheet(0);
  const SheetGeometry geometry = SheetGeometry::of_sheet(sheet);
  ViewportSpec spec;
  spec.cells_rect = {0, 0, 400, 300};
  spec.view_rect = spec.cells_rect;
  spec.zoom = 1.0f;
  const ViewportGeometry vp(geometry, spec);
  const FixedAdvanceMeasure measure(0.5f);
  LayoutCache cache;
  RecordingPainter rec;
  SheetPaintContext ctx{wb, sheet, vp, measure, cache, cf, DisplayOptions{}};
  paint_viewport(rec, ctx);
  return rec.shapes;
}

RectF cm_cell(const model::Sheet& sheet, std::uint32_t row, std::uint32_t column) {
  const SheetGeometry g = SheetGeometry::of_sheet(sheet);
  const float left = static_cast<float>(g.columns.offset(column)), top = static_cast<float>(g.rows.offset(row));
  return RectF{left, top, left + static_cast<float>(g.columns.size(column)), top + static_cast<float>(g.rows.size(row))};
}

bool cm_inside(const RectF& inner, const RectF& outer) {
  return inner.left >= outer.left - 0.01f && inner.right <= outer.right + 0.01f && inner.top >= outer.top - 0.01f &&
         inner.bottom <= outer.bottom + 0.01f;
}

TEST(CellMarks, CheckboxCellsShowTheirValueAsABox) {
  model::Workbook wb = model::Workbook::without_sheets();
  wb.push_sheet(model::Sheet("Boxes"));
  model::Sheet& sheet = *wb.sheet_mut(0);
  model::Style box;
  box.num_fmt = model::NumFmt("checkbox");
  const model::StyleId id = wb.styles.intern(box);
  const core::Value values[] = {core::Value::boolean(true), core::Value::boolean(false), core::Value(),
                                core::Value::number(5)};
  for (std::uint32_t r = 0; r < 4; ++r) {
    model::Cell cell = model::Cell::from_value(values[r]);
    cell.style = id;
    sheet.set_cell(r, 0, std::move(cell));
  }
  const std::vector<PaintedShape> shapes = cm_paint(wb);
  const Rgba green{16, 124, 65, 255}, grey{110, 110, 110, 255};
  const float side = std::clamp(1.0f * 11.0f * 1.2f, 8.0f, 24.0f);
  struct Want {
    bool box;
    Rgba fill;
    Rgba outline;
    bool tick;
  };
  const Want wants[] = {{true, green, green, true}, {true, kWhite, grey, false}, {true, kWhite, grey, false},
                        {false, {}, {}, false}};
  for (std::uint32_t r = 0; r < 4; ++r) {
    const RectF cell = cm_cell(sheet, r, 0);
    const PointF centre{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    const RectF square{centre.x - side / 2, centre.y - side / 2, centre.x + side / 2, centre.y + side / 2};
    bool filled = false, outlined = false;
    int ticks = 0;
    bool text = false;
    for (const PaintedShape& s : shapes) {
      if (s.kind == PaintedShape::Kind::Rect && s.rect == square) filled = filled || s.color == wants[r].fill;
      // The outline: four thin rectangles inside the square's edge.
      if (s.kind == PaintedShape::Kind::Rect && !(s.rect == square) && cm_inside(s.rect, square) &&
          std::min(s.rect.width(), s.rect.height()) <= 1.01f) {
        outlined = outlined || s.color == wants[r].outline;
      }
      if (s.kind == PaintedShape::Kind::Line && cm_inside(s.rect, square)) ticks += s.color == kWhite;
      text = text || (s.kind == PaintedShape::Kind::Text && cell.contains(s.points.front()));
    }
    EXPECT_EQ(filled, wants[r].box) << r;
    EXPECT_EQ(outlined, wants[r].box) << r;
    EXPECT_EQ(ticks, wants[r].tick ? 2 : 0) << r;  // the tick's two strokes
    EXPECT_EQ(text, !wants[r].box) << r << ": a number shows as text";
  }
}

// The glyph of an icon: its kind (the direction a triangle points, a plain
// circle, or a ring with a level bar), its colour, and the bar's height.
struct IconCase {
  const char* set;
  std::uint32_t index;
  const char* shape;  // "up", "down", "right", "circle", "ring"
  Rgba color;         // of the triangle or circle
  float bar;          // the ring's level bar height (box height 12 − 4 at full)
};

TEST(CellMarks, IconGlyphsFollowTheirSetAndIndex) {
  const Rgba red{209, 59, 47, 255}, amber{242, 184, 46, 255}, green{46, 158, 79, 255};
  const Rgba mid{127, 108, 63, 255};  // halfway from red to green, cut to integers
  const IconCase cases[] = {
      {"3Arrows", 0, "down", red, 0},       {"3Arrows", 1, "right", amber, 0},    {"3Arrows", 2, "up", green, 0},
      {"5Arrows", 0, "down", red, 0},       {"5Arrows", 1, "right", {168, 83, 55, 255}, 0},
      {"5Arrows", 2, "right", mid, 0},      {"5Arrows", 3, "right", {86, 133, 71, 255}, 0},
      {"5Arrows", 4, "up", green, 0},       {"3Symbols", 0, "circle", red, 0},    {"3Symbols", 2, "circle", green, 0},
      {"3TrafficLights1", 1, "circle", amber, 0},
      {"4Rating", 0, "ring", {}, 0},        {"4Rating", 3, "ring", {}, 8},        {"5Quarters", 0, "ring", {}, 0},
      {"5Quarters", 2, "ring", {}, 4},      {"5Quarters", 4, "ring", {}, 8},
  };
  const RectF box{10, 20, 22, 32};
  const PointF c{16, 26};
  for (const IconCase& k : cases) {
    RecordingPainter rec;
    paint_icon_glyph(rec, box, IconVisual{k.set, k.index});
    const std::string label = std::string(k.set) + " " + std::to_string(k.index);
    ASSERT_FALSE(rec.shapes.empty()) << label;
    const PaintedShape& first = rec.shapes.front();
    const std::string shape = k.shape;
    if (shape == "up" || shape == "down" || shape == "right") {
      ASSERT_EQ(rec.shapes.size(), 1u) << label;
      ASSERT_EQ(first.kind, PaintedShape::Kind::Polygon) << label;
      ASSERT_EQ(first.points.size(), 3u) << label;
      EXPECT_EQ(first.color, k.color) << label;
      // The tip: the point farthest from the centre along the direction.
      const PointF tip = first.points.front();
      const bool points_there = shape == "up"     ? tip.x == c.x && tip.y < c.y
                                : shape == "down" ? tip.x == c.x && tip.y > c.y
                                                  : tip.y == c.y && tip.x > c.x;
      EXPECT_TRUE(points_there) << label << " points " << shape;
    } else if (shape == "circle") {
      ASSERT_EQ(first.kind, PaintedShape::Kind::Polygon) << label;
      EXPECT_EQ(first.color, k.color) << label;
      EXPECT_NEAR(first.rect.width(), 2 * (6 - 0.5f), 0.3f) << label;
      EXPECT_TRUE(std::all_of(rec.shapes.begin(), rec.shapes.end(),
                              [&](const PaintedShape& s) { return s.color == k.color; }))
          << label << ": no other mark";
    } else {
      // A grey ring, and a blue bar that rises from the box's bottom with the index.
      EXPECT_EQ(first.color, (Rgba{160, 160, 160, 255})) << label;
      float bar = 0;
      for (const PaintedShape& s : rec.shapes)
        if (s.color == Rgba{43, 124, 211, 255}) bar = std::max(bar, s.rect.height());
      EXPECT_NEAR(bar, k.bar, 0.01) << label;
    }
  }
}

TEST(CellMarks, AColourScaleReplacesAGradientFill) {
  model::Workbook wb = model::Workbook::without_sheets();
  wb.push_sheet(model::Sheet("Scale"));
  model::Sheet& sheet = *wb.sheet_mut(0);
  const model::GradientStop stops[] = {{0, model::Color::rgb(255, 0, 0)}, {100000, model::Color::rgb(0, 0, 255)}};
  model::Style style;
  style.fill = model::Fill::with_gradient(*model::LinearGradient::linear(0, stops));
  const model::StyleId id = wb.styles.intern(style);
  for (std::uint32_t r = 0; r < 2; ++r) {
    model::Cell cell = model::Cell::from_value(core::Value::number(r));
    cell.style = id;
    sheet.set_cell(r, 0, std::move(cell));
  }
  const Rgba scale{99, 190, 123, 255};
  ConditionalCache cf([&](std::uint32_t row, std::uint32_t) -> std::optional<ConditionalVisual> {
    if (row != 1) return std::nullopt;
    ConditionalVisual v;
    v.scale_color = scale;
    return v;
  });
  cf.begin_frame(1);
  const std::vector<PaintedShape> shapes = cm_paint(wb, &cf);
  // A1 keeps its gradient: shapes in many colours over it; A2 one flat rectangle in the scale's colour.
  for (std::uint32_t r = 0; r < 2; ++r) {
    const RectF cell = cm_cell(sheet, r, 0);
    std::vector<Rgba> fills;
    for (const PaintedShape& s : shapes) {
      const bool fill = s.kind == PaintedShape::Kind::Rect || s.kind == PaintedShape::Kind::Polygon ||
                        s.kind == PaintedShape::Kind::Mesh;
      if (fill && cm_inside(s.rect, cell) && s.rect.width() > 1 && s.rect.height() > 1) fills.push_back(s.color);
    }
    if (r == 0) {
      EXPECT_GT(fills.size(), 2u) << "the gradient's bands";
      EXPECT_EQ(std::count(fills.begin(), fills.end(), scale), 0);
    } else {
      ASSERT_EQ(fills.size(), 1u);
      EXPECT_EQ(fills.front(), scale);
    }
  }
}

}  // namespace
}  // namespace tabloom::view
