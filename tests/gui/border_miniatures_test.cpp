// The Borders drop-down's miniatures and the preview of a preset, painted
// into a recorder: solid edges where the preset sets a line, dotted guides
// elsewhere, in the grid's own border styles.
#include <gtest/gtest.h>

#include <algorithm>

#include "gui/ribbon/internal/border_miniatures.h"
#include "model/theme.h"
#include "view/decorations.h"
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

// What the border preview box drew on each of its edges: solid pieces of
// line (a double edge is two, a dashed one many), their widest stroke and
// their colour, and the guide dots; with the fill and the frame's colour.
struct PreviewEdgeInk {
  int lines = 0, dots = 0;
  float widest = 0;
  view::Rgba colour{};
};
struct PreviewInk {
  // top, bottom, left, right, down diagonal, up diagonal, inner across, inner down
  std::array<PreviewEdgeInk, 8> edges{};
  int stray = 0;  // shapes on none of them
  bool white_box = false;
  std::optional<view::Rgba> frame;
};

// The box at (10, 20), 248 by 104: its inner box runs from (40, 40) to (228, 104).
constexpr view::RectF kPreviewAt{10, 20, 258, 124};

PreviewInk preview_ink(const BorderPreviewLines& lines, bool dark, const model::Theme& theme) {
  view::RecordingPainter rec;
  paint_border_preview_box(rec, kPreviewAt, lines, theme, dark);
  const view::RectF in = border_preview_inner_box(kPreviewAt);
  const float mx = (in.left + in.right) / 2, my = (in.top + in.bottom) / 2;
  const view::Rgba frame_colour = dark ? view::Rgba{80, 80, 80, 255} : view::Rgba{209, 209, 209, 255};
  PreviewInk ink;
  const auto near = [](float a, float b) { return std::abs(a - b) <= 2.0f; };
  // The straight edge a point or a piece lies on, else -1.
  const auto straight = [&](view::PointF a, view::PointF b) -> int {
    if (std::abs(a.y - b.y) < 0.01f) {
      if (near(a.y, in.top)) return 0;
      if (near(a.y, in.bottom)) return 1;
      if (near(a.y, my)) return 6;
    }
    if (std::abs(a.x - b.x) < 0.01f) {
      if (near(a.x, in.left)) return 2;
      if (near(a.x, in.right)) return 3;
      if (near(a.x, mx)) return 7;
    }
    return -1;
  };
  for (const PaintedShape& s : rec.shapes) {
    if (s.kind == PaintedShape::Kind::Polygon && s.color == view::kWhite && s.rect.width() > 200) {
      ink.white_box = near(s.rect.left, kPreviewAt.left) && near(s.rect.right, kPreviewAt.right) &&
                      near(s.rect.top, kPreviewAt.top) && near(s.rect.bottom, kPreviewAt.bottom);
      continue;
    }
    if (s.kind == PaintedShape::Kind::Line && s.color == frame_colour) {
      ink.frame = s.color;
      continue;
    }
    if (s.kind == PaintedShape::Kind::Polygon && s.color == view::Rgba{190, 190, 190, 255}) {
      // A dot counts for the straight edge whose line it lies on, away from
      // the places where edges cross (the corners, the middle of a cross).
      const view::PointF c{(s.rect.left + s.rect.right) / 2, (s.rect.top + s.rect.bottom) / 2};
      const auto crossing = [](float v, std::initializer_list<float> at) {
        return std::any_of(at.begin(), at.end(), [v](float x) { return std::abs(v - x) < 0.5f; });
      };
      const bool on_row = !crossing(c.x, {in.left, in.right, mx}) && c.x > in.left && c.x < in.right;
      const bool on_column = !crossing(c.y, {in.top, in.bottom, my}) && c.y > in.top && c.y < in.bottom;
      int at = -1;
      if (on_row) at = straight(c, c);
      if (at < 0 && on_column) at = straight(c, view::PointF{c.x, c.y + 1});
      if (at >= 0) {
        ++ink.edges[static_cast<std::size_t>(at)].dots;
      } else if (on_row || on_column) {
        ++ink.stray;
      }
      continue;
    }
    if (s.kind != PaintedShape::Kind::Line || s.points.size() != 2) {
      ++ink.stray;
      continue;
    }
    const view::PointF a = s.points[0], b = s.points[1];
    int at = straight(a, b);
    if (at < 0 && std::abs(a.x - b.x) > 0.01f && std::abs(a.y - b.y) > 0.01f) at = (b.y - a.y) * (b.x - a.x) > 0 ? 4 : 5;
    if (at < 0) {
      ++ink.stray;
      continue;
    }
    PreviewEdgeInk& e = ink.edges[static_cast<std::size_t>(at)];
    ++e.lines;
    e.widest = std::max(e.widest, s.width);
    e.colour = s.color;
  }
  return ink;
}

TEST(BorderPreviewBox, EachEdgeShowsItsStyleAndColourAndUnsetSidesShowGuides) {
  using B = model::BorderStyle;
  const model::Theme theme = model::Theme::default_theme();
  const model::Color red = model::Color::rgb(200, 0, 0);
  const model::Color accent = model::Color::theme(4, 0);
  const model::RgbTriple accent_rgb = accent.resolve(theme).value();
  const view::Rgba accent_ink{accent_rgb.r, accent_rgb.g, accent_rgb.b, 255};
  const view::Rgba black = view::kBlack;
  // Expected per edge: solid pieces (-1: at least five, a dashed line) and, for a set edge, width and colour.
  struct Want {
    int lines = 0;
    float width = 0;
    view::Rgba colour{};
  };
  struct Case {
    const char* name;
    BorderPreviewLines lines;
    bool dark;
    std::array<Want, 8> want;  // top, bottom, left, right, down, up, inner across, inner down
  };
  const auto with = [](auto edit) {
    BorderPreviewLines l;
    edit(l);
    return l;
  };
  const Case cases[] = {
      {"nothing set", {}, false, {}},
      {"thin top, automatic", with([](auto& l) { l.top.line = {B::Thin, {}}; }), false, {{{1, 1, black}}}},
      {"automatic stays black in the dark", with([](auto& l) { l.top.line = {B::Thin, {}}; }), true, {{{1, 1, black}}}},
      {"double bottom", with([](auto& l) { l.bottom.line = {B::Double, {}}; }), false, {{{}, {2, 1, black}}}},
      {"thick red left", with([&](auto& l) { l.left.line = {B::Thick, red}; }), false,
       {{{}, {}, {1, 3, view::Rgba{200, 0, 0, 255}}}}},
      {"dashed right in a theme colour", with([&](auto& l) { l.right.line = {B::Dashed, accent}; }), false,
       {{{}, {}, {}, {-1, 1, accent_ink}}}},
      {"both diagonals", with([](auto& l) {
         l.diag_down.line = {B::Thin, {}};
         l.diag_up.line = {B::Medium, {}};
       }),
       false, {{{}, {}, {}, {}, {1, 1, black}, {1, 2, black}}}},
      {"a mixed top", with([](auto& l) { l.top.mixed = true; }), false, {{{-1, 1, view::Rgba{160, 160, 160, 255}}}}},
      {"a range of rows and columns", with([](auto& l) {
         l.inside_horizontal = BorderPreviewLine{{B::Thin, {}}, false};
         l.inside_vertical = BorderPreviewLine{};
         l.diag_down.line = {B::Thin, {}};
       }),
       false, {{{}, {}, {}, {}, {4, 1, black}, {}, {1, 1, black}, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PreviewInk ink = preview_ink(c.lines, c.dark, theme);
    EXPECT_TRUE(ink.white_box);
    ASSERT_TRUE(ink.frame.has_value());
    EXPECT_EQ(ink.stray, 0);
    for (std::size_t i = 0; i < 8; ++i) {
      SCOPED_TRACE(i);
      const Want& w = c.want[i];
      const PreviewEdgeInk& e = ink.edges[i];
      if (w.lines == -1) {
        EXPECT_GE(e.lines, 5);
      } else {
        EXPECT_EQ(e.lines, w.lines);
      }
      if (w.lines != 0) {
        EXPECT_FLOAT_EQ(e.widest, w.width);
        EXPECT_EQ(e.colour, w.colour);
        EXPECT_EQ(e.dots, 0);
        continue;
      }
      // An unset straight edge is a dotted guide, 4 points apart; a diagonal
      // or an inner line the range lacks shows nothing.
      const bool inner_present = (i == 6 && c.lines.inside_horizontal) || (i == 7 && c.lines.inside_vertical);
      if (i < 4 || inner_present) {
        // Dots every 4 points: 46 inside the 188-point rows, 14 down the
        // 64-point columns (the crossings not counted).
        const bool across = i == 0 || i == 1 || i == 6;
        EXPECT_EQ(e.dots, across ? 46 : 14) << "guide";
      } else {
        EXPECT_EQ(e.dots, 0);
      }
    }
  }
  // A thick edge is the sheet's own thick line, piece for piece.
  view::RecordingPainter preview, sheet;
  BorderPreviewLines thick;
  thick.top.line = {B::Thick, {}};
  paint_border_preview_box(preview, kPreviewAt, thick, theme, false);
  const view::RectF in = border_preview_inner_box(kPreviewAt);
  view::paint_border_line(sheet, {in.left, in.top}, {in.right, in.top}, B::Thick, view::kBlack);
  ASSERT_EQ(sheet.shapes.size(), 1u);
  EXPECT_NE(std::find(preview.shapes.begin(), preview.shapes.end(), sheet.shapes[0]), preview.shapes.end());
  // The frame takes each interface's colour; the box stays white in both.
  EXPECT_EQ(preview_ink({}, true, theme).frame, (view::Rgba{80, 80, 80, 255}));
  EXPECT_EQ(preview_ink({}, false, theme).frame, (view::Rgba{209, 209, 209, 255}));
}

TEST(BorderPreviewBox, ACellsBordersFillTheSixEdgesAndNoInnerLines) {
  model::Borders b;
  b.top = {model::BorderStyle::Thin, {}};
  b.diag_up = {model::BorderStyle::Double, {}};
  const BorderPreviewLines l = border_preview_lines(b);
  EXPECT_EQ(l.top.line, b.top);
  EXPECT_EQ(l.diag_up.line, b.diag_up);
  EXPECT_TRUE(l.bottom.line.is_none());
  EXPECT_FALSE(l.inside_horizontal.has_value());
  EXPECT_FALSE(l.inside_vertical.has_value());
  EXPECT_EQ(border_preview_inner_box(view::RectF{0, 0, 248, 104}), (view::RectF{30, 20, 218, 84}));
}

}  // namespace
}  // namespace tabloom::gui
