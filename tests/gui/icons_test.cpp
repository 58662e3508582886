// The icon painter: placement of the design grid, stroke widths, the mirror
// of Undo and Redo, shared pictures, colour roles and the names of Icon shapes.
#include "gui/icons/internal/icons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tabloom::gui {
namespace {

// Every primitive as one comparable record.
struct IconShape {
  // Names the primitive that was called. Text records append the family, as in "text:cell-bold",
  // so a changed font family makes two records unequal.
  std::string kind;
  std::vector<IconPoint> points;
  IconColor colour;
  float size = 0;  // width, radius or text size
  std::string text;
  // Floats are compared exactly here. That suits pictures painted by the same arithmetic; derived
  // coordinates are checked with a tolerance instead.
  bool operator==(const IconShape&) const = default;
};

// Stores calls in painting order, so tests can rely on front() and back() as the first and last
// thing painted. Arguments left unnamed in the overrides are dropped, and pictures that differ
// only in those compare equal.
class RecordingPainter final : public IconPainter {
 public:
  std::vector<IconShape> shapes;
  void polyline(std::span<const IconPoint> p, IconColor c, float width, bool) override {
    shapes.push_back({"polyline", {p.begin(), p.end()}, c, width, {}});
  }
  void convex_fill(std::span<const IconPoint> p, IconColor c) override {
    shapes.push_back({"fill", {p.begin(), p.end()}, c, 0, {}});
  }
  // Both corners are kept as points, so the bounds check in EveryIconDrawsInsideItsSquare covers
  // the rectangle's whole extent.
  void rect_fill(IconPoint a, IconPoint b, IconColor c, float) override { shapes.push_back({"rect", {a, b}, c, 0, {}}); }
  void rect_outline(IconPoint a, IconPoint b, IconColor c, float, float width) override {
    shapes.push_back({"rect-outline", {a, b}, c, width, {}});
  }
  void circle_fill(IconPoint p, float r, IconColor c) override { shapes.push_back({"disc", {p}, c, r, {}}); }
  void circle_outline(IconPoint p, float r, IconColor c, float width) override {
    // Width and radius share the one size field: width 1.2 with radius 5 is stored as 1205, so a
    // change in either breaks equality.
    shapes.push_back({"ring", {p}, c, width * 1000 + r, {}});
  }
  void text(IconPoint p, std::string_view t, float size, IconColor c, std::string_view family) override {
    shapes.push_back({"text:" + std::string(family), {p}, c, size, std::string(t)});
  }
};

constexpr IconColor kInk{40, 40, 40, 255};

// Paints into a fresh recorder on each call. With the default 16-point rectangle the scale is 1,
// so recorded coordinates read directly as design grid units.
std::vector<IconShape> record_icon(Icon icon, IconRect rect = {0, 0, 16, 16}, IconColor colour = kInk) {
  RecordingPainter p;
  paint_icon(p, rect, icon, colour);
  return p.shapes;
}

TEST(Icons, GridPlacementAndStrokeWidths) {
  RecordingPainter p;
  // The shorter side sets the scale: 16 / 16 = 1. The spare width is split evenly, so left = 10 +
  // (24 - 16) / 2 = 14, while top stays at 20.
  const IconCanvas wide = icon_canvas(p, {10, 20, 24, 16}, kInk);
  EXPECT_FLOAT_EQ(wide.s, 1.0f);
  EXPECT_FLOAT_EQ(wide.left, 14.0f);  // the 16-point square centred in 24
  EXPECT_FLOAT_EQ(wide.top, 20.0f);
  // A NaN width must not spread into the scale, which then comes from the height alone: 32 / 16 =
  // 2.
  const IconCanvas nan_width = icon_canvas(p, {0, 0, NAN, 32}, kInk);
  EXPECT_FLOAT_EQ(nan_width.s, 2.0f);

  // At 64 points (s = 4) polylines are twice their nominal width, rectangle outlines stay 1 point.
  const std::vector<IconShape> chevron = record_icon(Icon::ChevronDown, {0, 0, 64, 64});
  ASSERT_EQ(chevron.size(), 1u);
  EXPECT_FLOAT_EQ(chevron[0].size, 2.4f);
  EXPECT_EQ(chevron[0].points[1], (IconPoint{32, 40}));  // (8, 10) scaled by 4
  const std::vector<IconShape> small = record_icon(Icon::ChevronDown, {0, 0, 8, 8});  // s = 0.5: never thinner
  EXPECT_FLOAT_EQ(small[0].size, 1.2f);
  for (const IconShape& s : record_icon(Icon::ConditionalFormatting, {0, 0, 64, 64})) {
    if (s.kind == "rect-outline") {
      EXPECT_FLOAT_EQ(s.size, 1.0f);
    }
  }
  const std::vector<IconShape> border = record_icon(Icon::BottomBorder, {0, 0, 64, 64});
  // back() relies on the thick edge being painted last, after the grid.
  EXPECT_FLOAT_EQ(border.back().size, 3.2f);  // 1.6 doubled
}

TEST(Icons, RedoMirrorsUndo) {
  const std::vector<IconShape> undo = record_icon(Icon::Undo, {0, 0, 32, 32});
  const std::vector<IconShape> redo = record_icon(Icon::Redo, {0, 0, 32, 32});
  ASSERT_EQ(undo.size(), redo.size());
  ASSERT_FALSE(undo.empty());
  EXPECT_FLOAT_EQ(undo[0].size, 1.2f);  // the curve is 1.2 points at any size
  for (std::size_t i = 0; i < undo.size(); ++i) {
    ASSERT_EQ(undo[i].points.size(), redo[i].points.size());
    for (std::size_t k = 0; k < undo[i].points.size(); ++k) {
      // In a 32-point square the mirror axis is x = 16, so an Undo point at x = 10 needs its Redo
      // partner at x = 22, with y unchanged. Points are paired by index, so both icons must emit
      // them in the same order.
      EXPECT_NEAR(undo[i].points[k].x, 32 - redo[i].points[k].x, 1e-4);
      EXPECT_NEAR(undo[i].points[k].y, redo[i].points[k].y, 1e-4);
    }
  }
  // Rules out a picture symmetric about the centre, which would pass the loop above with Undo and
  // Redo looking alike.
  EXPECT_NE(undo, redo);
}

TEST(Icons, SharedPicturesAreIdentical) {
  const std::pair<Icon, Icon> shared[] = {
      {Icon::ChartType, Icon::Chart},     {Icon::Sparklines, Icon::LineChart}, {Icon::Zoom, Icon::FindSelect},
      {Icon::Search, Icon::FindSelect},   {Icon::Sheet, Icon::NormalView},     {Icon::SheetGrid, Icon::NormalView},
      {Icon::PaperSize, Icon::HeaderFooter},
  };
  // Equality covers colours and painting order as well as shapes. The number printed on failure is
  // the first icon's enum value.
  for (const auto& [a, b] : shared) EXPECT_EQ(record_icon(a), record_icon(b)) << static_cast<int>(a);
}

TEST(Icons, EveryIconDrawsInsideItsSquare) {
  // Pins the number of icons, so adding or removing one means updating this value. The loop casts
  // indices straight to Icon.
  ASSERT_EQ(kIconCount, 136u);
  for (std::size_t i = 0; i < kIconCount; ++i) {
    // An off-origin, non-square rectangle exposes placement mistakes: the side is 32, left is 100
    // + (40 - 32) / 2 = 104, and the square spans 104..136 by 50..82.
    const std::vector<IconShape> shapes = record_icon(static_cast<Icon>(i), {100, 50, 40, 32});
    EXPECT_FALSE(shapes.empty()) << i;
    for (const IconShape& s : shapes) {
      // Discs, rings and texts record a single point, so for them this checks the position, not
      // the radius or the glyph extent.
      for (const IconPoint& p : s.points) {
        EXPECT_GE(p.x, 104 - 1e-3) << i;
        EXPECT_LE(p.x, 136 + 1e-3) << i;
        EXPECT_GE(p.y, 50 - 1e-3) << i;
        EXPECT_LE(p.y, 82 + 1e-3) << i;
      }
    }
  }
}

TEST(Icons, ColourRolesAndGlyphs) {
  // The expected values match 45 % of each channel, alpha included, rounded to nearest: 114.75
  // gives 115, 0.45 gives 0 and 200 gives 90.
  EXPECT_EQ(muted_icon_color(IconColor{255, 100, 1, 200}), (IconColor{115, 45, 0, 90}));
  // The border grid is muted; the thick bottom edge takes the main colour.
  const std::vector<IconShape> border = record_icon(Icon::BottomBorder);
  EXPECT_EQ(border.front().colour, muted_icon_color(kInk));
  EXPECT_EQ(border.back().colour, kInk);
  // Accents do not follow the caller's colour.
  const std::vector<IconShape> light = record_icon(Icon::Theme, {0, 0, 16, 16}, IconColor{0, 0, 0, 255});
  const std::vector<IconShape> dark = record_icon(Icon::Theme, {0, 0, 16, 16}, IconColor{250, 250, 250, 255});
  // Comparing the whole recordings shows that no shape of Theme takes the caller's colour, not
  // just the last one.
  EXPECT_EQ(light, dark);
  EXPECT_EQ(light.back().colour, (IconColor{136, 85, 200, 255}));
  // Glyphs: family, size and placement.
  const std::vector<IconShape> bold = record_icon(Icon::Bold, {0, 0, 32, 32});
  ASSERT_EQ(bold.size(), 1u);
  EXPECT_EQ(bold[0].kind, "text:cell-bold");
  EXPECT_EQ(bold[0].text, "B");
  EXPECT_FLOAT_EQ(bold[0].size, 24.0f);
  // The scale is 2 here, so this is (8, 8.5) on the design grid, half a unit below the centre.
  EXPECT_EQ(bold[0].points[0], (IconPoint{16, 17}));
  EXPECT_EQ(record_icon(Icon::FormulaBarFunction)[0].kind, "text:cell-italic");
  EXPECT_FLOAT_EQ(record_icon(Icon::InsertFunction)[0].size, 11.0f);
  // The dark-mode disc fills the right half: 13 points, none left of the centre.
  const std::vector<IconShape> half = record_icon(Icon::DarkMode);
  ASSERT_EQ(half.back().points.size(), 13u);
  // The tolerance admits end points that rounding puts a hair left of the centre line x = 8.
  for (const IconPoint& p : half.back().points) EXPECT_GE(p.x, 8 - 1e-4);
}

TEST(Icons, NamesOfIconShapes) {
  EXPECT_EQ(icon_by_name("line chart"), Icon::LineChart);
  EXPECT_EQ(icon_by_name("LINE CHART"), Icon::LineChart);
  EXPECT_EQ(icon_by_name("Line ChArT"), Icon::LineChart);
  EXPECT_EQ(icon_by_name("validation"), Icon::Validation);
  EXPECT_EQ(icon_by_name("filter"), Icon::Filter);
  // Case is ignored but the space counts, and an unknown or empty name yields no icon instead of a
  // fallback picture.
  EXPECT_FALSE(icon_by_name("linechart"));
  EXPECT_FALSE(icon_by_name(""));
  EXPECT_FALSE(icon_by_name("undo"));  // drawn by the interface, not nameable by a shape
}

}  // namespace
}  // namespace tabloom::gui
