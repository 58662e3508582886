// The Borders drop-down's miniatures and the preview of a preset, painted
// into a recorder: solid edges where the preset sets a line, dotted guides
// elsewhere, in the grid's own border styles.
#include <gtest/gtest.h>

#include <algorithm>

#include "gui/ribbon/internal/border_miniatures.h"
#include "view/recording_painter.h"

namespace tabloom::gui {
namespace {

using view::PaintedShape;

// The miniature's solid lines (by where they lie) and its dots.
struct MiniatureInk {
  int top = 0, bottom = 0, left = 0, right = 0, middle_h = 0, middle_v = 0;
  int dots = 0;
  float widest = 0;
};

MiniatureInk miniature_ink(std::string_view key) {
  view::RecordingPainter rec;
  paint_border_miniature(rec, 100, 50, key, false);  // box 106..126 across, 42..58 down, centre (116, 50)
  MiniatureInk ink;
  for (const PaintedShape& s : rec.shapes) {
    if (s.kind == PaintedShape::Kind::Line && s.points.size() == 2) {
      const view::PointF a = s.points[0], b = s.points[1];
      ink.widest = std::max(ink.widest, s.width);
      if (std::abs(a.y - b.y) < 0.01f) {
        const float y = a.y;
        if (y < 45) ++ink.top;
        else if (y > 55) ++ink.bottom;
        else if (std::abs(y - 50) < 0.01f) ++ink.middle_h;
      } else if (std::abs(a.x - b.x) < 0.01f) {
        if (a.x < 109) ++ink.left;
        else if (a.x > 123) ++ink.right;
        else if (std::abs(a.x - 116) < 0.01f) ++ink.middle_v;
      }
    } else if (s.kind == PaintedShape::Kind::Polygon) {
      ++ink.dots;
    }
  }
  return ink;
}

TEST(BorderMiniatures, EachPresetDrawsItsEdgesSolidAndTheRestAsGuides) {
  // key, solid top, bottom, left, right, inner across, inner down (lines; a double edge is two)
  const struct {
    std::string_view key;
    int top, bottom, left, right, middle_h, middle_v;
  } cases[] = {
      {"bottom", 0, 1, 0, 0, 0, 0},       {"top", 1, 0, 0, 0, 0, 0},           {"left", 0, 0, 1, 0, 0, 0},
      {"right", 0, 0, 0, 1, 0, 0},        {"none", 0, 0, 0, 0, 0, 0},          {"all", 1, 1, 1, 1, 1, 1},
      {"outside", 1, 1, 1, 1, 0, 0},      {"thickOutside", 1, 1, 1, 1, 0, 0},  {"doubleBottom", 0, 2, 0, 0, 0, 0},
      {"thickBottom", 0, 1, 0, 0, 0, 0},  {"topBottom", 1, 1, 0, 0, 0, 0},     {"topThickBottom", 1, 1, 0, 0, 0, 0},
      {"topDoubleBottom", 1, 2, 0, 0, 0, 0}, {"inside", 0, 0, 0, 0, 1, 1},    {"Bottom", 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const MiniatureInk ink = miniature_ink(c.key);
    EXPECT_EQ(ink.top, c.top) << c.key;
    EXPECT_EQ(ink.bottom, c.bottom) << c.key;
    EXPECT_EQ(ink.left, c.left) << c.key;
    EXPECT_EQ(ink.right, c.right) << c.key;
    EXPECT_EQ(ink.middle_h, c.middle_h) << c.key;
    EXPECT_EQ(ink.middle_v, c.middle_v) << c.key;
    // Every edge left unset is a dotted guide.
    const int unset = (c.top == 0) + (c.bottom == 0) + (c.left == 0) + (c.right == 0) + (c.middle_h == 0) + (c.middle_v == 0);
    if (unset == 0) {
      EXPECT_EQ(ink.dots, 0) << c.key;
    } else {
      EXPECT_GE(ink.dots, unset * 5) << c.key;
    }
  }
  EXPECT_GT(miniature_ink("thickOutside").widest, miniature_ink("outside").widest);
  EXPECT_EQ(border_preset_edges("thickBottom")[1], model::BorderStyle::Thick);
}

TEST(BorderMiniatures, APreviewFallsOnTheRangesEdgesAndItsInnerLines) {
  view::RecordingPainter rec;
  const float rows[] = {20, 40};
  const float columns[] = {150};
  paint_border_preset_preview(rec, view::RectF{100, 0, 200, 60}, rows, columns, "all");
  int across = 0, down = 0;
  for (const PaintedShape& s : rec.shapes) {
    if (s.kind != PaintedShape::Kind::Line || s.points.size() != 2) continue;
    if (std::abs(s.points[0].y - s.points[1].y) < 0.01f) ++across;
    if (std::abs(s.points[0].x - s.points[1].x) < 0.01f) ++down;
  }
  EXPECT_EQ(across, 4);  // top, bottom and the two inner rows
  EXPECT_EQ(down, 3);    // left, right and the inner column
  view::RecordingPainter outside;
  paint_border_preset_preview(outside, view::RectF{100, 0, 200, 60}, rows, columns, "outside");
  EXPECT_EQ(outside.shapes.size(), 4u);
}

}  // namespace
}  // namespace tabloom::gui
