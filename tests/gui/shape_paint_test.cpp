// Shapes painted into a recording: the outline of each kind with its fill
// and line, widths that stay in screen points, corner radius and arrow head
// at a zoom, icons by name, and the shape's text (size, insets, wrapping,
// colours, alignment, outline, a link to a cell).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "command_fixture.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "gui/objects/internal/shape_paint.h"
#include "model/display.h"
#include "model/drawing.h"
#include "model/workbook.h"
#include "view/raster_painter.h"
#include "view/recording_painter.h"
#include "view/text_measure.h"

namespace tabloom::gui {
namespace {

using view::PaintedShape;

// Colours far apart, so that a recorded shape's colour tells its part: sp_shape fills in red and
// draws lines in blue.
constexpr view::Rgba kSpRed{255, 0, 0, 255};
constexpr view::Rgba kSpBlue{0, 0, 255, 255};
// The colour an outline or a line falls back to when the shape has no line colour of its own.
constexpr view::Rgba kSpGrey{96, 96, 96, 255};

// The text given here is the shape's own. For an icon it holds the icon's name, and for a linked
// shape it is what shows when the link cannot be used.
model::Shape sp_shape(model::ShapeKind kind, std::string text = {}) {
  model::Shape s;
  s.kind = kind;
  s.fill = model::Color::rgb(255, 0, 0);
  s.line = model::Color::rgb(0, 0, 255);
  s.text = std::move(text);
  return s;
}

// Paints one shape into a fresh recording and returns what was recorded, in painting order. The
// words to write come in through `text`, apart from shape.text, which most of these tests leave
// empty.
std::vector<PaintedShape> sp_paint(const model::Shape& shape, const view::RectF& r, float zoom,
                                   std::optional<std::string_view> text = std::nullopt) {
  view::RecordingPainter rec;
  // Fixed advances make text widths plain arithmetic, so the expected positions do not depend on
  // the fonts installed.
  const view::FixedAdvanceMeasure measure;
  objects::paint_shape(rec, measure, shape, r, zoom, model::Theme::default_theme(), {}, text);
  return rec.shapes;
}

// Copies, so that a recording made in the same expression may go.
std::vector<PaintedShape> sp_of(const std::vector<PaintedShape>& shapes, PaintedShape::Kind kind,
                                std::optional<view::Rgba> colour = std::nullopt) {
  // Keeps the painting order, which the outline test relies on when it takes the last text as the
  // topmost. Without a colour the kind alone decides.
  std::vector<PaintedShape> out;
  for (const PaintedShape& s : shapes)
    if (s.kind == kind && (!colour || s.color == *colour)) out.push_back(s);
  return out;
}

// Compares each axis by itself, so the tolerance is a square around the point and not a distance.
bool sp_near(view::PointF a, view::PointF b, float tolerance = 0.01f) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

TEST(ShapePaint, EachKindHasItsOutlineInItsFillAndLineColours) {
  const view::RectF r{100, 50, 220, 110};  // 120 × 60
  struct Case {
    model::ShapeKind kind;
    float zoom;
    std::size_t fill_points;  // of the one filled polygon; 0: a filled rectangle
    std::size_t outline_lines;
  };
  // A closed outline has one line for each point of its polygon, hence the equal counts.
  // Rectangles and text boxes expect no lines at all, because their outline is recorded as four
  // thin filled rectangles.
  const Case cases[] = {
      {model::ShapeKind::Rectangle, 1.0f, 0, 0},  {model::ShapeKind::TextBox, 2.0f, 0, 0},
      {model::ShapeKind::Ellipse, 1.0f, 64, 64},  {model::ShapeKind::Ellipse, 3.0f, 64, 64},
      {model::ShapeKind::Triangle, 2.0f, 3, 3},   {model::ShapeKind::RoundedRectangle, 1.0f, 28, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const std::vector<PaintedShape> shapes = sp_paint(sp_shape(c.kind), r, c.zoom);
    const std::vector<PaintedShape> blue_lines = sp_of(shapes, PaintedShape::Kind::Line, kSpBlue);
    if (c.fill_points == 0) {
      // The fill covers the box; a 1-point outline lies inside its edges, at every zoom.
      const auto fills = sp_of(shapes, PaintedShape::Kind::Rect, kSpRed);
      ASSERT_EQ(fills.size(), 1u);
      EXPECT_EQ(fills[0].rect, r);
      const auto sides = sp_of(shapes, PaintedShape::Kind::Rect, kSpBlue);
      ASSERT_EQ(sides.size(), 4u);
      for (const PaintedShape& s : sides) {
        // The shorter side of such a strip is its thickness, whichever edge it lies on. The text
        // box is painted at zoom 2 and must still give 1.
        EXPECT_FLOAT_EQ(std::min(s.rect.width(), s.rect.height()), 1.0f);
        EXPECT_TRUE(s.rect.left >= r.left && s.rect.right <= r.right && s.rect.top >= r.top && s.rect.bottom <= r.bottom);
      }
      // Rectangles record no polygon, so the checks below would fail for them.
      continue;
    }
    const auto polygons = sp_of(shapes, PaintedShape::Kind::Polygon, kSpRed);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].points.size(), c.fill_points);
    EXPECT_EQ(blue_lines.size(), c.outline_lines);
    // The ellipse at zoom 3 and the triangle at zoom 2 show that the width does not follow the
    // zoom.
    for (const PaintedShape& l : blue_lines) EXPECT_FLOAT_EQ(l.width, 1.0f);
    const std::vector<view::PointF>& p = polygons[0].points;
    if (c.kind == model::ShapeKind::Ellipse) {
      // Point k at angle k × 2π/64 from the right-hand end, downwards.
      EXPECT_TRUE(sp_near(p[0], {220, 80}));
      // The centre is (160, 80) and the half-axes are 60 and 30. A quarter turn, k = 16, lands at
      // the bottom because y grows downwards: 80 + 30 = 110. Point 8 lies at π/4, the 0.78539816
      // used below.
      EXPECT_TRUE(sp_near(p[16], {160, 110}));
      EXPECT_TRUE(sp_near(p[32], {100, 80}));
      EXPECT_TRUE(sp_near(p[8], {160 + 60 * std::cos(0.78539816f), 80 + 30 * std::sin(0.78539816f)}));
    } else if (c.kind == model::ShapeKind::Triangle) {
      // The apex is halfway along the top edge, (100 + 220) / 2 = 160, followed by the bottom
      // right and then the bottom left corner.
      EXPECT_TRUE(sp_near(p[0], {160, 50}));
      EXPECT_TRUE(sp_near(p[1], {220, 110}));
      EXPECT_TRUE(sp_near(p[2], {100, 110}));
    }
  }
}

TEST(ShapePaint, RoundedCornersGrowWithTheZoomWhileLinesAndArrowHeadsDoNot) {
  // The radius is 10 × zoom: where the top edge stops being straight.
  for (const float zoom : {0.8f, 1.0f, 2.0f, 3.0f}) {
    SCOPED_TRACE(zoom);
    // Large enough for the biggest radius: at zoom 3 two corners take 60 of the 100 points of
    // height and never meet.
    const view::RectF r{0, 0, 200, 100};
    const auto polygons = sp_of(sp_paint(sp_shape(model::ShapeKind::RoundedRectangle), r, zoom), PaintedShape::Kind::Polygon, kSpRed);
    ASSERT_EQ(polygons.size(), 1u);
    // Starting values that the first point on the top edge replaces. If no point lay there, 0 and
    // 1e9 would stay and fail the checks below.
    float straight_to = 0, straight_from = 1e9f;
    for (const view::PointF& q : polygons[0].points) {
      // Skips points that are not on the top edge. What remains runs from the end of one corner's
      // arc to the start of the other's: from 8 to 192 at zoom 0.8, from 30 to 170 at zoom 3.
      if (std::abs(q.y - r.top) > 0.001f) continue;
      straight_to = std::max(straight_to, q.x);
      straight_from = std::min(straight_from, q.x);
    }
    EXPECT_NEAR(straight_to, r.right - 10 * zoom, 0.01);
    EXPECT_NEAR(straight_from, r.left + 10 * zoom, 0.01);
    // The curved corners must not pull the outline inwards: its bounds are still those of the box.
    EXPECT_NEAR(polygons[0].rect.left, r.left, 0.01);
    EXPECT_NEAR(polygons[0].rect.right, r.right, 0.01);
    EXPECT_NEAR(polygons[0].rect.top, r.top, 0.01);
    EXPECT_NEAR(polygons[0].rect.bottom, r.bottom, 0.01);
  }
  struct Arrow {
    view::RectF r;
    float zoom;
  };
  // An almost level arrow, a steep one at zoom 3, and one whose box has no size, so that it has no
  // direction.
  for (const Arrow& a : {Arrow{{10, 10, 130, 10.8f}, 1.0f}, Arrow{{10, 10, 70, 90}, 3.0f}, Arrow{{40, 40, 40, 40}, 2.0f}}) {
    const std::vector<PaintedShape> shapes = sp_paint(sp_shape(model::ShapeKind::Arrow), a.r, a.zoom);
    // The shaft from the top-left to the bottom-right corner, 2 points wide, in the line colour; no fill.
    const auto shaft = sp_of(shapes, PaintedShape::Kind::Line);
    // Asked for without a colour, so a stray line of another colour would be counted too.
    ASSERT_EQ(shaft.size(), 1u);
    EXPECT_FLOAT_EQ(shaft[0].width, 2.0f);
    EXPECT_EQ(shaft[0].color, kSpBlue);
    EXPECT_TRUE(sp_near(shaft[0].points[0], {a.r.left, a.r.top}));
    EXPECT_TRUE(sp_near(shaft[0].points[1], {a.r.right, a.r.bottom}));
    EXPECT_TRUE(sp_of(shapes, PaintedShape::Kind::Rect, kSpRed).empty());
    const auto head = sp_of(shapes, PaintedShape::Kind::Polygon, kSpBlue);
    ASSERT_EQ(head.size(), 1u);
    ASSERT_EQ(head[0].points.size(), 3u);
    const view::PointF tip{a.r.right, a.r.bottom};
    EXPECT_TRUE(sp_near(head[0].points[0], tip));
    float dx = a.r.width(), dy = a.r.height();
    const float length = std::hypot(dx, dy);
    // With no length the direction stays (0, 0), and the three expected points all fall on the
    // tip. The head must still be recorded then, with coordinates that are numbers and not the
    // result of dividing by zero.
    if (length > 0) {
      dx /= length;
      dy /= length;
    }
    // 10 back from the tip and 5 to each side, whatever the zoom.
    EXPECT_TRUE(sp_near(head[0].points[1], {tip.x - 10 * dx - 5 * dy, tip.y - 10 * dy + 5 * dx}, 0.02f));
    // The steep arrow is 60 by 80 and so 100 long, with direction (0.6, 0.8). From its tip (70,
    // 90) the two back corners are (60, 85) and (68, 79). Scaled by the zoom of 3 they would lie
    // three times as far from the tip.
    EXPECT_TRUE(sp_near(head[0].points[2], {tip.x - 10 * dx + 5 * dy, tip.y - 10 * dy - 5 * dx}, 0.02f));
  }
}

TEST(ShapePaint, MissingColoursNoLineAndIcons) {
  const view::RectF r{0, 0, 80, 80};
  {
    // No fill and no line colour: only a 1-point grey outline.
    model::Shape s = sp_shape(model::ShapeKind::Rectangle);
    // An automatic colour resolves to nothing here. For the fill that means no filling, while for
    // the line it means the grey fallback and not a missing outline.
    s.fill = model::Color::automatic();
    s.line = model::Color::automatic();
    const std::vector<PaintedShape> shapes = sp_paint(s, r, 1.0f);
    // Counting all shapes first and then the grey ones shows that nothing was painted besides the
    // four sides.
    EXPECT_EQ(shapes.size(), 4u);
    EXPECT_EQ(sp_of(shapes, PaintedShape::Kind::Rect, kSpGrey).size(), 4u);
  }
  {
    // A line with no line is not drawn at all.
    model::Shape s = sp_shape(model::ShapeKind::Line);
    s.format.no_line = true;
    EXPECT_TRUE(sp_paint(s, r, 1.0f).empty());
    // A missing colour is not the same as no_line: the line is drawn again, in grey, and at zoom 2
    // it is still 2 points wide.
    s.format.no_line = false;
    s.line = model::Color::automatic();
    const auto lines = sp_of(sp_paint(s, r, 2.0f), PaintedShape::Kind::Line, kSpGrey);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FLOAT_EQ(lines[0].width, 2.0f);
  }
  struct IconCase {
    std::string name;
    bool filled;
    bool drawn;
  };
  // The name is found whatever its letter case, as "LINE CHART" shows. An unknown or an empty name
  // draws nothing, not even a filled box in its place.
  for (const IconCase& c : {IconCase{"filter", true, true}, IconCase{"LINE CHART", false, true},
                            IconCase{"no such icon", true, false}, IconCase{"", false, false}}) {
    SCOPED_TRACE(c.name);
    model::Shape s = sp_shape(model::ShapeKind::Icon, c.name);
    if (!c.filled) s.fill = model::Color::automatic();
    // The text is passed on purpose: an icon must ignore it, which the loop below checks on each
    // recorded shape.
    const std::vector<PaintedShape> shapes = sp_paint(s, r, 1.0f, std::string_view("never shown"));
    if (!c.drawn) {
      EXPECT_TRUE(shapes.empty());
      continue;
    }
    ASSERT_FALSE(shapes.empty());
    // In the fill colour (black without one), never the line's; inside the box; no text of the shape's.
    const view::Rgba ink = c.filled ? kSpRed : view::kBlack;
    // One shape in the ink colour is enough, since an icon may use other colours as well; the loop
    // below rules out the line's blue.
    EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [&](const PaintedShape& p) { return p.color == ink; }));
    for (const PaintedShape& p : shapes) {
      EXPECT_NE(p.color, kSpBlue);
      EXPECT_NE(p.text, "never shown");
      // Half a point of slack on each side lets an icon's strokes reach slightly over the edge of
      // the box.
      EXPECT_TRUE(p.rect.left >= r.left - 0.5f && p.rect.right <= r.right + 0.5f && p.rect.top >= r.top - 0.5f &&
                  p.rect.bottom <= r.bottom + 0.5f);
    }
  }
}

// Fixed advances: each character 0.5 em; ascent 0.8, line height 1.2 of the size.
TEST(ShapePaint, TextSizeColourInsetsAndAlignmentFollowTheKindAndFormat) {
  // The centre is (200, 150), from which the expected places of centred text are reckoned.
  const view::RectF r{100, 100, 300, 200};  // 200 × 100
  struct Case {
    const char* what;
    model::ShapeKind kind;
    // An empty size, alignment or anchor leaves the choice to the shape's kind: 14 points for the
    // kinds tried here, top left in a text box, and centred in the others.
    std::optional<float> size;
    std::optional<model::ShapeTextAlign> align;
    std::optional<model::ShapeTextAnchor> anchor;
    float zoom;
    // The size is multiplied by the zoom, so 14 at 0.8 gives 11.2. Both ends are limited: 5000 at
    // zoom 0.5 gives 1000 and not 2500, and 0 at zoom 2 gives 2.
    float want_size;
    view::Rgba want_colour;
    // The 4-point inset does not grow with the zoom: the "none" case starts at 104 at zoom 2 as
    // well. Aligned right at size 20, the line starts at 300 - 4 - 20 = 276.
    float want_x;         // of the line "ab"
    // A middle anchor centres the line's height, not its baseline. At size 14 the line is 16.8
    // high, so its top is at 150 - 8.4 = 141.6 and its baseline 11.2 lower, at 152.8. At the
    // bottom with size 20 it is 200 - 4 - 24 + 16 = 188.
    float want_baseline;  // of the first line
  };
  // "ab" at size s is s wide; a text box writes from 4 points in at the top, others centre.
  const Case cases[] = {
      {"text box", model::ShapeKind::TextBox, std::nullopt, std::nullopt, std::nullopt, 1.0f, 14, view::kBlack, 104, 104 + 0.8f * 14},
      {"rectangle", model::ShapeKind::Rectangle, std::nullopt, std::nullopt, std::nullopt, 1.0f, 14, view::kWhite, 200 - 7, 150 - 8.4f + 0.8f * 14},
      {"zoomed", model::ShapeKind::Ellipse, std::nullopt, std::nullopt, std::nullopt, 0.8f, 11.2f, view::kWhite, 200 - 5.6f, 150 - 6.72f + 0.8f * 11.2f},
      {"huge", model::ShapeKind::TextBox, 5000.0f, std::nullopt, std::nullopt, 0.5f, 1000, view::kBlack, 104, 104 + 800},
      {"none", model::ShapeKind::TextBox, 0.0f, std::nullopt, std::nullopt, 2.0f, 2, view::kBlack, 104, 104 + 1.6f},
      {"right bottom", model::ShapeKind::Rectangle, 20.0f, model::ShapeTextAlign::Right, model::ShapeTextAnchor::Bottom, 1.0f, 20, view::kWhite, 300 - 4 - 20, 200 - 4 - 24 + 16},
      {"centre in a box", model::ShapeKind::TextBox, 10.0f, model::ShapeTextAlign::Center, model::ShapeTextAnchor::Middle, 1.0f, 10, view::kBlack, 195, 150 - 6 + 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    model::Shape s = sp_shape(c.kind);
    s.format.font_size = c.size;
    s.format.align = c.align;
    s.format.anchor = c.anchor;
    const std::vector<PaintedShape> shapes = sp_paint(s, r, c.zoom, std::string_view("ab"));
    const auto texts = sp_of(shapes, PaintedShape::Kind::Text);
    // One line of text without an outline is recorded as a single text, not one for each
    // character.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "ab");
    EXPECT_FLOAT_EQ(texts[0].font.size, c.want_size);
    EXPECT_EQ(texts[0].font.family, "Calibri");
    EXPECT_EQ(texts[0].color, c.want_colour);
    EXPECT_NEAR(texts[0].points.front().x, c.want_x, 0.01);
    EXPECT_NEAR(texts[0].points.front().y, c.want_baseline, 0.01);
    // Clipped to the box.
    EXPECT_TRUE(texts[0].clip.left >= r.left && texts[0].clip.right <= r.right && texts[0].clip.bottom <= r.bottom);
  }
  {
    // A text colour of the format wins; the font, bold and italic are the format's.
    model::Shape s = sp_shape(model::ShapeKind::Rectangle);
    // Without this colour a rectangle's text would be white, as the table above has it.
    s.format.text_color = model::Color::rgb(0, 128, 0);
    s.format.font = "Cambria";
    s.format.bold = true;
    const auto texts = sp_of(sp_paint(s, r, 1.0f, std::string_view("ab")), PaintedShape::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].color, (view::Rgba{0, 128, 0, 255}));
    EXPECT_EQ(texts[0].font.family, "Cambria");
    EXPECT_TRUE(texts[0].font.bold);
  }
  // Without text nothing is written.
  EXPECT_TRUE(sp_of(sp_paint(sp_shape(model::ShapeKind::TextBox), r, 1.0f, std::string_view()), PaintedShape::Kind::Text).empty());
}

TEST(ShapePaint, TextWrapsAtTheWidthLessEightPointsAtEveryZoom) {
  // Size 10 × zoom: each character 5 × zoom wide. Words of four letters and a space.
  struct Case {
    float width;
    float zoom;
    // The space at which a line breaks belongs to neither line, so the expected lines have no
    // blank at their end.
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // 48 wide leaves 40: "aaaa bbbb" (45) does not fit, "aaaa" (20) does.
      {48, 1.0f, {"aaaa", "bbbb", "cccc"}},
      {52, 1.0f, {"aaaa", "bbbb", "cccc"}},
      {58, 1.0f, {"aaaa bbbb", "cccc"}},
      // 53 leaves 45: exactly "aaaa bbbb".
      {53, 1.0f, {"aaaa bbbb", "cccc"}},
      // At zoom 2 the same words are twice as wide; the allowance stays 8.
      {98, 2.0f, {"aaaa bbbb", "cccc"}},
      {97, 2.0f, {"aaaa", "bbbb", "cccc"}},
      // Narrower than the allowance: one word a line.
      {4, 1.0f, {"aaaa", "bbbb", "cccc"}},
  };
  // At zoom 2 a character is 10 wide and "aaaa bbbb" takes 90. With the allowance of 8 it needs a
  // box of 98, and at 97 it breaks. An allowance that grew with the zoom would ask for 106.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    model::Shape s = sp_shape(model::ShapeKind::TextBox);
    s.format.font_size = 10.0f;
    // The height of 400 is ample: three lines at zoom 2 take 72, so wrapping depends on the width
    // alone.
    const auto texts = sp_of(sp_paint(s, view::RectF{0, 0, c.width, 400}, c.zoom, std::string_view("aaaa bbbb cccc")),
                             PaintedShape::Kind::Text);
    std::vector<std::string> got;
    for (const PaintedShape& t : texts) got.push_back(t.text);
    EXPECT_EQ(got, c.lines);
    // Each line one line height below the last.
    for (std::size_t i = 1; i < texts.size(); ++i)
      EXPECT_NEAR(texts[i].points.front().y - texts[i - 1].points.front().y, 12 * c.zoom, 0.01);
  }
}

TEST(ShapePaint, AnOutlineIsTheTextEightTimesAroundItUnderTheText) {
  struct Case {
    float width;
    float zoom;
    // Width 3 gives 3 × 96/72 = 4 and half of that, 2; at zoom 0.8 it is 1.6. Width 0 is raised to
    // 0.5, so an outline of no width still shows, and width 100 would give about 66.7 but stops at
    // 20.
    float offset;  // w × 96/72 × zoom × 0.5, held to 0.5..20
  };
  for (const Case& c : {Case{3.0f, 1.0f, 2.0f}, Case{3.0f, 0.8f, 1.6f}, Case{0.0f, 1.0f, 0.5f}, Case{100.0f, 1.0f, 20.0f}}) {
    SCOPED_TRACE(c.width);
    model::Shape s = sp_shape(model::ShapeKind::Rectangle);
    s.format.text_outline = std::pair{model::Color::rgb(0, 0, 0), c.width};
    const auto texts = sp_of(sp_paint(s, view::RectF{0, 0, 200, 100}, c.zoom, std::string_view("ab")), PaintedShape::Kind::Text);
    // Eight copies and the text itself.
    ASSERT_EQ(texts.size(), 9u);
    // The text is painted after its copies, so the last entry gives the place from which their
    // offsets are measured.
    const view::PointF at = texts.back().points.front();
    EXPECT_EQ(texts.back().color, view::kWhite);  // the text itself last, on top
    // The copies are compared by index, so their order counts too: row by row from the top, left
    // to right, leaving out the centre.
    const int offsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(texts[i].color, view::kBlack);
      EXPECT_TRUE(sp_near(texts[i].points.front(), {at.x + c.offset * offsets[i][0], at.y + c.offset * offsets[i][1]}));
    }
  }
  // An outline whose colour does not resolve is not drawn.
  model::Shape s = sp_shape(model::ShapeKind::Rectangle);
  s.format.text_outline = std::pair{model::Color::automatic(), 2.0f};
  // The single text left is the shape's own; with a fallback colour for the outline there would be
  // nine.
  EXPECT_EQ(sp_of(sp_paint(s, view::RectF{0, 0, 200, 100}, 1.0f, std::string_view("ab")), PaintedShape::Kind::Text).size(), 1u);
}

// Shapes painted into pixels: what a person sees of each kind at the
// places that tell it apart (inside, on its outline, just outside, a cut
// corner, the arrow's head, the text).
TEST(ShapePaint, EachKindShowsItsFillOutlineHeadAndTextInThePixels) {
  // Opaque white is both the background of the image and the colour of text in a rectangle, so a
  // white probe means one or the other depending on where it lies.
  constexpr view::Rgba kWhite{255, 255, 255, 255};
  constexpr view::Rgba kBlack{0, 0, 0, 255};
  const view::RectF r{40, 30, 160, 110};  // 120 × 80
  struct Probe {
    // In points, the units of the box; the loop below turns them into pixels.
    float x, y;
    view::Rgba colour;
  };
  struct Case {
    const char* what;
    model::Shape shape;
    float zoom;
    std::optional<std::string_view> text;
    std::vector<Probe> probes;
  };
  model::Shape no_fill = sp_shape(model::ShapeKind::Rectangle);
  // A default colour means no fill, so the probe in the middle must find the white background.
  no_fill.fill = model::Color{};
  model::Shape no_line = sp_shape(model::ShapeKind::Line);
  no_line.format.no_line = true;
  model::Shape grey_line = sp_shape(model::ShapeKind::Ellipse);
  // An ellipse's outline is centred on its edge, unlike a rectangle's, which lies inside. The
  // probe at x = 39.75 is therefore outside the box and must still be grey.
  grey_line.line = model::Color{};
  // The probes sit close to the limits. At 200 % the rounded corner's centre is (60, 50), and
  // (43.5, 33.5) is about 23.3 from it, beyond the radius of 20. For the arrow, (152.52, 108.62)
  // is 7 back from the tip and 3 to the side, where the head reaches 3.5, so it is blue; (152,
  // 101.8) is 11.2 back, past the head's end. A head grown by the zoom of 3 would cover it.
  const std::vector<Case> cases = {
      {"a rectangle: filled, its 1-point outline inside its edges",
       sp_shape(model::ShapeKind::Rectangle), 1, std::nullopt,
       {{100, 70, kSpRed}, {40.5f, 70, kSpBlue}, {159.5f, 70, kSpBlue}, {100, 30.5f, kSpBlue}, {100, 109.5f, kSpBlue},
        {39.5f, 70, kWhite}, {100, 110.5f, kWhite}, {42.5f, 70, kSpRed}}},
      {"a rounded rectangle at 200 %: its corners cut 20 points round",
       sp_shape(model::ShapeKind::RoundedRectangle), 2, std::nullopt,
       {{100, 70, kSpRed}, {41.5f, 31.5f, kWhite}, {43.5f, 33.5f, kWhite}, {100, 30.5f, kSpBlue}, {60.5f, 50.5f, kSpRed}}},
      {"an ellipse: round, its corners empty",
       sp_shape(model::ShapeKind::Ellipse), 1, std::nullopt,
       {{100, 70, kSpRed}, {42.5f, 32.5f, kWhite}, {157.5f, 107.5f, kWhite}, {50.5f, 70, kSpRed}, {100, 35.5f, kSpRed}}},
      {"an ellipse without a line colour: outlined in grey 96",
       grey_line, 1, std::nullopt, {{100, 70, kSpRed}, {39.75f, 70, kSpGrey}, {100, 29.75f, kSpGrey}}},
      {"a triangle: its apex at the top's centre, its base along the bottom",
       sp_shape(model::ShapeKind::Triangle), 1, std::nullopt,
       {{100, 90, kSpRed}, {45.5f, 40.5f, kWhite}, {155.5f, 40.5f, kWhite}, {100, 36.5f, kSpRed}, {50.5f, 107.5f, kSpRed}}},
      {"a line from the top-left to the bottom-right corner, nothing filled",
       sp_shape(model::ShapeKind::Line), 1, std::nullopt,
       {{100, 70, kSpBlue}, {70, 50, kSpBlue}, {100, 40, kWhite}, {60, 95, kWhite}}},
      {"a line with no line is not seen", no_line, 1, std::nullopt, {{100, 70, kWhite}, {70, 50, kWhite}}},
      {"an arrow: a head 10 points back and 5 to each side at the bottom-right",
       sp_shape(model::ShapeKind::Arrow), 3, std::nullopt,
       {{100, 70, kSpBlue}, {152.52f, 108.62f, kSpBlue}, {152.0f, 101.8f, kWhite}, {100, 40, kWhite}}},
      {"a rectangle without a fill: only its outline", no_fill, 1, std::nullopt,
       {{100, 70, kWhite}, {40.5f, 70, kSpBlue}, {100, 109.5f, kSpBlue}}},
      {"a text box's text: black from 4 points in at the top-left",
       sp_shape(model::ShapeKind::TextBox), 1, std::string_view("MMMM"),
       {{46, 38, kBlack}, {43, 38, kSpRed}, {150, 100, kSpRed}}},
      {"a rectangle's text: white in its middle",
       sp_shape(model::ShapeKind::Rectangle), 1, std::string_view("MMMM"),
       {{97, 70, kWhite}, {46, 38, kSpRed}, {100, 100, kSpRed}}},
  };
  // Smoothed edges mix colours, so each channel may be off by 60. That still keeps the probes'
  // colours apart: the closest two, black and grey 96, differ by 96.
  const auto near = [](view::Rgba a, view::Rgba b) {
    return std::abs(a.r - b.r) <= 60 && std::abs(a.g - b.g) <= 60 && std::abs(a.b - b.b) <= 60;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two pixels a point, so that a 1-point line covers whole pixels.
    view::RasterImage image(400, 280, kWhite);
    // The scale of 2 turns the image of 400 by 280 pixels into 200 by 140 points, which leaves a
    // margin round the box for the probes outside it.
    view::RasterPainter painter(image, 2.0f);
    const view::FixedAdvanceMeasure measure;
    objects::paint_shape(painter, measure, c.shape, r, c.zoom, model::Theme::default_theme(), {}, c.text);
    for (const Probe& at : c.probes) {
      // The cast drops the fraction: 40.5 becomes pixel 81, which covers 40.5 to 41 and so lies in
      // the left outline, while 39.5 becomes pixel 79, just outside the box.
      const view::Rgba got = image.pixel(static_cast<int>(at.x * 2), static_cast<int>(at.y * 2));
      EXPECT_TRUE(near(got, at.colour)) << "at " << at.x << ", " << at.y << ": " << int(got.r) << " " << int(got.g) << " "
                                        << int(got.b);
    }
  }
}

// The fixture supplies an application with an open document, so that cells are filled through
// commands and get their formats as typed input does.
class ShapeTextLinkTest : public test::CommandFixture {};

TEST_F(ShapeTextLinkTest, ALinkToOneCellShowsItsFormattedValueAndAnythingElseTheShapesText) {
  // Runs while there is a single sheet, so the value lands on Sheet1 before a second sheet can
  // become the active one.
  run("cell.set", R"({"cell":"B4","input":"here"})");
  run("home.insertSheet", "{}");
  std::shared_ptr<const model::Workbook> wb = h.app.engine.active_document()->workbook;
  // With exactly two sheets, 1 - home below is the index of the other one, on whichever side of
  // Sheet1 it was inserted.
  ASSERT_EQ(wb->sheets.size(), 2u);
  const std::size_t home = wb->sheet_index_by_name("Sheet1").value_or(0);
  const std::string other = wb->sheets[1 - home]->name;
  // B4 holds different values on the two sheets, so the text shown tells which sheet a link was
  // read from.
  run("cell.set", R"({"cell":"B4","input":"25%","sheet":")" + other + R"("})");
  run("cell.set", R"({"cell":"B5","input":"7","sheet":")" + other + R"("})");
  // Fetched again after the two edits, because the pointer taken before them is not relied on to
  // show them. In the check below, row 3 and column 1 count from 0 and mean B4.
  wb = h.app.engine.active_document()->workbook;
  // Stored as 0.25 and shown through its format.
  ASSERT_EQ(model::display_text(*wb, *wb->sheets[1 - home], 3, 1), "25%");
  // A link counts when it names one cell: the "=" may be missing, and blanks around it, "$" signs
  // and small letters are accepted. A range, a whole column or row, a formula, a missing sheet or
  // another workbook gives the shape's own text. That includes SUM(B4), although it would yield
  // one value.
  struct Case {
    std::optional<std::string> link;
    std::string shown;
  };
  const Case cases[] = {
      {std::nullopt, "own"},
      {"=" + other + "!B4", "25%"},
      {other + "!B4", "25%"},
      {"  =" + other + "!$B$4 ", "25%"},
      {"=B4", "here"},  // no sheet: the active one
      {"b4", "here"},
      {"=" + other + "!B4:B5", "own"},
      {"=Missing!B4", "own"},
      {"=A:A", "own"},
      {"=3:3", "own"},
      {"=1+", "own"},
      {"=SUM(B4)", "own"},
      {"", "own"},
      {"=[Book2]" + other + "!B4", "own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link.value_or("(none)"));
    model::Shape s = sp_shape(model::ShapeKind::Rectangle, "own");
    s.text_link = c.link;
    // The index passed stands for the active sheet: "=B4" names no sheet and must give "here" from
    // Sheet1, not the 25% of the other one.
    EXPECT_EQ(objects::shape_display_text(*wb, home, s), c.shown);
  }
  // The sheet name in other letter case finds the sheet.
  model::Shape s = sp_shape(model::ShapeKind::Rectangle, "own");
  std::string lower = other;
  // The parameter is an unsigned char because std::tolower is undefined for negative values, which
  // a plain char can hold.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  // B5 was filled on the other sheet alone, so "7" can appear only if the lower-case name found
  // that sheet.
  s.text_link = lower + "!B5";
  EXPECT_EQ(objects::shape_display_text(*wb, home, s), "7");
}

}  // namespace
}  // namespace tabloom::gui
