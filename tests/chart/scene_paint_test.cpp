// Chart scenes through the view painter: placement and scale, wedge
// outlines (segments per sweep and their bounds, doughnut sectors), text
// anchors turned with their rotation, minimum stroke widths, and what a
// primitive without fill or stroke draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "chart/scene_paint.h"
#include "chart_test_util.h"
#include "model/chart.h"
#include "model/workbook.h"

namespace tabloom::chart {
namespace {

// One recorded painter call. The kind names the painter method that was used, and fields that do
// not apply to it keep their defaults, so a solid line has no dashes and a shape has no text.
struct Call {
  std::string kind;
  std::vector<view::PointF> points;
  float width = 0;
  view::Rgba color;
  std::vector<float> dashes;
  std::string text;
  float size = 0;
  float angle = 0;
  view::FontSpec font;
};

// Fills in what the calls have in common; the text and polyline recorders add their own fields
// afterwards.
Call make_call(std::string kind, std::vector<view::PointF> points, float width, view::Rgba color) {
  Call c;
  c.kind = std::move(kind);
  c.points = std::move(points);
  c.width = width;
  c.color = color;
  return c;
}

// Angles are in radians. Fill and stroke keep their defaults, so a test that paints the wedge sets
// the fill itself.
Wedge wedge(float cx, float cy, float outer, float inner, float start, float end) {
  Wedge w;
  w.cx = cx;
  w.cy = cy;
  w.outer = outer;
  w.inner = inner;
  w.start = start;
  w.end = end;
  return w;
}

// Rotation is in radians, and a positive one turns the text clockwise. Bold and italic stay at
// their defaults until a test sets them.
Text text_at(std::string t, float x, float y, float size, float rotation, HAlign h, VAlign v) {
  Text out;
  out.text = std::move(t);
  out.x = x;
  out.y = y;
  out.size = size;
  out.rotation = rotation;
  out.halign = h;
  out.valign = v;
  return out;
}

// Stands in for a real back-end and keeps the calls in painting order, so a test can check what
// lies over what by index. The two polygon entry points are recorded as different kinds, "convex"
// for fill_polygon and "polygon" for fill_simple_polygon, because the tests check which of them a
// shape goes through.
class CallPainter final : public view::Painter {
 public:
  void fill_rect(const view::RectF& r, view::Rgba c) override {
    // A rectangle is stored as two points, its top left and bottom right corners.
    calls.push_back(make_call("rect", {{r.left, r.top}, {r.right, r.bottom}}, 0, c));
  }
  void fill_polygon(std::span<const view::PointF> p, view::Rgba c) override {
    calls.push_back(make_call("convex", {p.begin(), p.end()}, 0, c));
  }
  void line(view::PointF a, view::PointF b, const view::Stroke& s) override { calls.push_back(make_call("line", {a, b}, s.width, s.color)); }
  void draw_text(const view::TextRun& run) override {
    Call c = make_call("text", {run.origin}, run.width, run.color);
    // Makes a string of its own, so that the record can be read after the painting call has
    // returned.
    c.text = std::string(run.text);
    c.size = run.font.size;
    c.angle = run.angle;
    c.font = run.font;
    calls.push_back(c);
  }
  // Images and clip changes leave no record, so the call counts in the tests cover rectangles,
  // polygons, lines and texts alone.
  void draw_image(const view::RectF&, const view::ImageView&) override {}
  void push_clip(const view::RectF&) override {}
  void pop_clip() override {}
  // Much larger than the scenes used here, so that nothing is left out for lying outside the clip.
  view::RectF clip() const override { return {0, 0, 10000, 10000}; }
  void fill_simple_polygon(std::span<const view::PointF> p, view::Rgba c) override {
    calls.push_back(make_call("polygon", {p.begin(), p.end()}, 0, c));
  }
  void stroke_polyline(std::span<const view::PointF> p, const view::Stroke& s, std::span<const float> d) override {
    Call c = make_call("polyline", {p.begin(), p.end()}, s.width, s.color);
    c.dashes.assign(d.begin(), d.end());
    calls.push_back(c);
  }
  std::vector<Call> calls;
};

class HalfEmMeasure final : public TextMeasure {
 public:
  // Gives each byte half the text size, which keeps the expected widths easy to work out: "ab" at
  // size 10 measures 10.
  float measure(std::string_view text, float size, bool) const override { return static_cast<float>(text.size()) * size / 2; }
};


// outer_points is one more than the number of segments, because an arc of n segments has n + 1
// points. The bounds are 2 and 400 segments: a sweep of 100 would need 2,000 and is held to 400,
// while zero and a sweep that is not a number get the minimum.
TEST(WedgeOutline, OneSegmentPerTwentiethOfARadianWithinBounds) {
  const struct {
    float sweep;
    std::size_t outer_points;
  } cases[] = {{std::numbers::pi_v<float> / 2, 33},   // ceil(1.5708 / 0.05) = 32 segments
               {2 * std::numbers::pi_v<float>, 127},  // a full circle: 126
               {-2 * std::numbers::pi_v<float>, 127}, // the sweep's size counts, not its direction
               {0.01f, 3},                            // never fewer than 2
               {0.0f, 3},
               {100.0f, 401},                         // never more than 400
               {std::numeric_limits<float>::quiet_NaN(), 3}};
  for (const auto& c : cases) {
    const Wedge w = wedge(0, 0, 10, 0, 0, c.sweep);
    const std::vector<Point> points = wedge_outline(w);
    ASSERT_EQ(points.size(), c.outer_points + 1) << c.sweep;  // plus the centre
    EXPECT_EQ(points.back(), (Point{0, 0}));
  }
  // Angle 0 points up, angles grow clockwise.
  const std::vector<Point> q = wedge_outline(wedge(5, 5, 10, 0, 0, std::numbers::pi_v<float> / 2));
  // The arc starts straight above the centre, at 5 - 10 = -5, since y grows downwards. After 32
  // segments, a quarter turn later, point 32 lies to the right of the centre at (15, 5).
  EXPECT_NEAR(q.front().x, 5, 1e-5);
  EXPECT_NEAR(q.front().y, -5, 1e-5);
  EXPECT_NEAR(q[32].x, 15, 1e-4);
  EXPECT_NEAR(q[32].y, 5, 1e-4);
}

// With an inner radius there is no centre point. The first half of the outline lies on the outer
// arc and the second half on the inner one, with the same number of points on both.
TEST(WedgeOutline, ADoughnutSectorReturnsAlongTheInnerArc) {
  const std::vector<Point> p = wedge_outline(wedge(0, 0, 10, 4, 0, 1));
  ASSERT_EQ(p.size() % 2, 0u);
  const std::size_t n = p.size() / 2;
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_NEAR(std::hypot(p[i].x, p[i].y), 10, 1e-4);
    EXPECT_NEAR(std::hypot(p[n + i].x, p[n + i].y), 4, 1e-4);
  }
  // Here x is 4 × sin 1, about 3.37. Running the inner arc backwards keeps the outline from
  // crossing itself; begun at angle 0, it would cut across the sector.
  EXPECT_NEAR(p[n].x, 4 * std::sin(1.0f), 1e-4);  // the inner arc starts at the end angle
}

TEST(PaintChartScene, PlacesScalesAndKeepsStrokesVisible) {
  ChartScene scene;
  Rect filled;
  // A stroke of width 0 is still a stroke, unlike none at all, which is what the bare rectangle
  // below has.
  filled.stroke = Stroke{Rgba{0, 0, 0, 255}, 0};
  filled.x = 10;
  filled.y = 20;
  filled.w = 100;
  filled.h = 50;
  filled.fill = Rgba{255, 0, 0, 128};
  scene.push_back(filled);
  Rect bare;  // neither fill nor stroke
  bare.w = 5;
  bare.h = 5;
  scene.push_back(bare);
  Polyline dashed;
  dashed.points = {{0, 0}, {10, 10}};
  dashed.color = Rgba{0, 0, 255, 255};
  dashed.width = 2;
  dashed.dashed = true;
  scene.push_back(dashed);
  CallPainter painter;
  // The placement is an offset and a factor: x becomes 100 + 10 × 0.5 = 105 and y 200 + 20 × 0.5 =
  // 210. The size halves to 50 × 25, so the far corner is (155, 235). The bare rectangle adds no
  // call.
  EXPECT_TRUE(paint_chart_scene(painter, scene, {100, 200, 0.5f}, HalfEmMeasure()));
  // The fill, the four sides of the stroke inside it, the dashed line.
  ASSERT_EQ(painter.calls.size(), 6u);
  EXPECT_EQ(painter.calls[0].kind, "rect");
  EXPECT_EQ(painter.calls[0].points[0], (view::PointF{105, 210}));
  EXPECT_EQ(painter.calls[0].points[1], (view::PointF{155, 235}));
  EXPECT_EQ(painter.calls[0].color.a, 128);  // flattening belongs to the back-end
  // A stroke of width 0 still shows as a hairline, along the top inside the edge.
  EXPECT_EQ(painter.calls[1].kind, "rect");
  EXPECT_EQ(painter.calls[1].points[0], (view::PointF{105, 210}));
  // The hairline is 0.1 thick, measured after scaling, so it runs from 210 to 210.1.
  EXPECT_FLOAT_EQ(painter.calls[1].points[1].y, 210.1f);
  // Index 5 follows the fill at 0 and the four sides at 1 to 4, so this also checks that the scene
  // is painted in its own order.
  EXPECT_EQ(painter.calls[5].kind, "polyline");
  EXPECT_EQ(painter.calls[5].dashes, (std::vector<float>{2.0f, 1.5f}));  // 4 and 3, halved
  EXPECT_FLOAT_EQ(painter.calls[5].width, 1.0f);
  // The return value tells whether there was anything to paint; an empty scene gives false.
  EXPECT_FALSE(paint_chart_scene(painter, ChartScene{}, {}, HalfEmMeasure()));
}

TEST(PaintChartScene, TextAnchorsTurnWithTheText) {
  CallPainter painter;
  ChartScene scene;
  // 8 characters at size 10 measure 40: centred, the run starts 20 left of its anchor.
  scene.push_back(text_at("centered", 100, 100, 10, 0, HAlign::Center, VAlign::Bottom));
  // Two characters at size 10 measure 10. Aligned right, the run has to end at the anchor, so its
  // origin lies 10 back along the direction of the text.
  scene.push_back(text_at("ab", 50, 50, 10, std::numbers::pi_v<float> / 2, HAlign::Right, VAlign::Top));
  paint_chart_scene(painter, scene, {0, 0, 1}, HalfEmMeasure());
  ASSERT_EQ(painter.calls.size(), 2u);
  // A 10-point text is 13⅓ units tall, as 10-point cell text is.
  const float units = 10 * 96.0f / 72.0f;
  // The font size is converted from points to units at 96 / 72, while the measured widths are not:
  // the recorded width below stays 40.
  EXPECT_FLOAT_EQ(painter.calls[0].size, units);
  EXPECT_FLOAT_EQ(painter.calls[0].points[0].x, 80);
  // With bottom alignment the baseline lies 0.21 of the text's height above the anchor: 100 -
  // 13.33 × 0.21 = 97.2.
  EXPECT_FLOAT_EQ(painter.calls[0].points[0].y, 100 - units * 0.21f);
  EXPECT_FLOAT_EQ(painter.calls[0].width, 40);
  // Turned a quarter clockwise: the end anchor's 10 points run downwards, the top offset to the left.
  EXPECT_NEAR(painter.calls[1].points[0].x, 50 - units * 0.78f, 1e-4);
  // Unturned, the origin would be 10 to the left of the anchor and 0.78 of the height, 10.4, below
  // it. A quarter turn clockwise makes left into up and down into left, which gives (39.6, 40).
  EXPECT_NEAR(painter.calls[1].points[0].y, 50 - 10, 1e-4);
  // The painter counts angles the other way round, so the scene's clockwise rotation arrives with
  // its sign changed.
  EXPECT_FLOAT_EQ(painter.calls[1].angle, -std::numbers::pi_v<float> / 2);
  // At twice the scale, twice as tall.
  CallPainter zoomed;
  paint_chart_scene(zoomed, scene, {0, 0, 2}, HalfEmMeasure());
  ASSERT_EQ(zoomed.calls.size(), 2u);
  EXPECT_FLOAT_EQ(zoomed.calls[0].size, 2 * units);
}

// A wedge of 4 radians spans more than half a turn and the notch polygon has a corner that points
// inwards. Neither is convex, so both have to go through the call for simple polygons and not
// through the convex one.
TEST(PaintChartScene, WedgesAndPolygonsFillAsSimplePolygons) {
  CallPainter painter;
  ChartScene scene;
  Wedge w = wedge(0, 0, 10, 0, 0, 4);
  w.fill = Rgba{1, 2, 3, 255};
  scene.push_back(w);
  Polygon notch;
  notch.points = {{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}};
  notch.stroke = Stroke{Rgba{}, 1};
  notch.fill = Rgba{9, 9, 9, 255};
  scene.push_back(notch);
  paint_chart_scene(painter, scene, {0, 0, 2}, HalfEmMeasure());
  ASSERT_EQ(painter.calls.size(), 3u);
  EXPECT_EQ(painter.calls[0].kind, "polygon");
  EXPECT_EQ(painter.calls[0].points.size(), 81u + 1);  // ceil(4 / 0.05) = 80 segments, 81 points and the centre
  EXPECT_EQ(painter.calls[1].kind, "polygon");
  // The fourth corner, (10, 10), doubled by the scale; the notch corner before it is kept as a
  // point of its own.
  EXPECT_EQ(painter.calls[1].points[3], (view::PointF{20, 20}));
  // The outline comes after the fill, so the fill cannot cover it.
  EXPECT_EQ(painter.calls[2].kind, "polyline");
  EXPECT_FLOAT_EQ(painter.calls[2].width, 2);
}

// The painted width is the width times the scale, but not below half the width, nor below 0.1. A
// width of 1.5 at scale 0.25 would be 0.375 and is held at 0.75; a width of 2 at 0.1 gives 1 and
// not 0.2. An infinite width is treated like 0 and ends up as the hairline.
TEST(PaintChartScene, StrokesThinOutWithTheScaleDownToHalfTheirWidth) {
  const struct {
    float width, scale, painted;
  } cases[] = {{1.5f, 2.0f, 3.0f}, {1.5f, 1.0f, 1.5f}, {1.5f, 0.5f, 0.75f}, {1.5f, 0.25f, 0.75f},
               {2.0f, 0.1f, 1.0f}, {0.0f, 1.0f, 0.1f}, {std::numeric_limits<float>::infinity(), 1.0f, 0.1f}};
  for (const auto& c : cases) {
    Polyline line;
    line.points = {{0, 0}, {10, 0}};
    line.width = c.width;
    line.dashed = true;
    CallPainter painter;
    paint_chart_scene(painter, ChartScene{line}, {0, 0, c.scale}, HalfEmMeasure());
    ASSERT_EQ(painter.calls.size(), 1u);
    EXPECT_FLOAT_EQ(painter.calls[0].width, c.painted) << c.width << " at " << c.scale;
    // Dashes and gaps follow the scale itself, not the stroke's floor.
    EXPECT_EQ(painter.calls[0].dashes, (std::vector<float>{4 * c.scale, 3 * c.scale})) << c.scale;
  }
  // Shapes with too few points are skipped without a call, so a series that has shrunk to one
  // point leaves nothing behind in the painter.
  Polyline dot;
  dot.points = {{1, 1}};
  Polygon sliver;
  sliver.points = {{0, 0}, {5, 5}};
  CallPainter painter;
  paint_chart_scene(painter, ChartScene{dot, sliver}, {0, 0, 1}, HalfEmMeasure());
  EXPECT_TRUE(painter.calls.empty());  // one point draws no line, two points no polygon
}

// A dashed stroke, as a series outline gives one, is painted as a closed
// dashed line around its rectangle or shape, dashes scaled with the scene.
TEST(PaintChartScene, DashedStrokesArePaintedAsClosedDashedLines) {
  // The bar covers (10, 20) to (40, 60), which at twice the scale becomes (20, 40) to (80, 120).
  Rect bar;
  bar.x = 10;
  bar.y = 20;
  bar.w = 30;
  bar.h = 40;
  bar.fill = Rgba{0, 0, 255, 255};
  bar.stroke = Stroke{Rgba{255, 0, 0, 255}, 2, true};
  Polygon area;
  area.points = {{0, 0}, {10, 0}, {10, 10}};
  area.fill = Rgba{0, 255, 0, 255};
  area.stroke = Stroke{Rgba{255, 0, 0, 255}, 2, true};
  CallPainter painter;
  ASSERT_TRUE(paint_chart_scene(painter, ChartScene{bar, area}, {0, 0, 2}, HalfEmMeasure()));
  // Points into painter.calls, so this painter must not be painted on again while the list is in
  // use: a further record could move the others.
  std::vector<const Call*> lines;
  for (const Call& c : painter.calls)
    if (c.kind == "polyline") lines.push_back(&c);
  ASSERT_EQ(lines.size(), 2u);
  // The dashed outline runs on the rectangle's edge itself and repeats its first corner as a fifth
  // point. Without the repetition the left side would stay open.
  EXPECT_EQ(lines[0]->points, (std::vector<view::PointF>{{20, 40}, {80, 40}, {80, 120}, {20, 120}, {20, 40}}));
  // Three corners and the first one again.
  EXPECT_EQ(lines[1]->points.size(), 4u);
  EXPECT_EQ(lines[1]->points.front(), lines[1]->points.back());
  for (const Call* line : lines) {
    // The basic pattern of 4 on and 3 off, times the scale of 2.
    EXPECT_EQ(line->dashes, (std::vector<float>{8.0f, 6.0f}));
    EXPECT_EQ(line->color, (view::Rgba{255, 0, 0, 255}));
  }
  // Solid, the same rectangle is stroked as before: no dashed line.
  bar.stroke->dashed = false;
  CallPainter solid;
  paint_chart_scene(solid, ChartScene{bar}, {0, 0, 2}, HalfEmMeasure());
  // Leaves open how a solid stroke is drawn, as filled sides or as a polyline, as long as no
  // dashes come with it.
  for (const Call& c : solid.calls) EXPECT_TRUE(c.kind != "polyline" || c.dashes.empty());
}

// At offset 100 and scale 2 the rectangle covers (120, 120) to (200, 160), its radius grows to 8
// and its stroke to 4. With a radius the fill goes out as a convex polygon and the stroke as one
// closed polyline, in place of the filled rectangles used for square corners.
TEST(PaintChartScene, ARoundedRectangleIsFilledAndStrokedInsideWithItsRadiusScaled) {
  Rect r;
  r.x = 10;
  r.y = 10;
  r.w = 40;
  r.h = 20;
  r.radius = 4;
  r.fill = Rgba{200, 0, 0, 255};
  r.stroke = Stroke{Rgba{0, 0, 200, 255}, 2};
  CallPainter painter;
  paint_chart_scene(painter, ChartScene{r}, {100, 100, 2}, HalfEmMeasure());
  ASSERT_EQ(painter.calls.size(), 2u);
  const Call& fill = painter.calls[0];
  const Call& edge = painter.calls[1];
  ASSERT_EQ(fill.kind, "convex");
  ASSERT_EQ(edge.kind, "polyline");
  EXPECT_FLOAT_EQ(edge.width, 4);
  // The fill reaches the rectangle (120, 120)-(200, 160) at the middle of
  // each side and is cut by a corner of radius 8 (4 × 2).
  const auto bounds = [](const std::vector<view::PointF>& pts) {
    // Starts inside out, with the low sides very high and the high sides very low, so that the
    // first point sets all four.
    view::RectF b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const view::PointF& p : pts)
      b = view::RectF{std::min(b.left, p.x), std::min(b.top, p.y), std::max(b.right, p.x), std::max(b.bottom, p.y)};
    return b;
  };
  const view::RectF fb = bounds(fill.points);
  EXPECT_NEAR(fb.left, 120, 1e-3);
  EXPECT_NEAR(fb.top, 120, 1e-3);
  EXPECT_NEAR(fb.right, 200, 1e-3);
  EXPECT_NEAR(fb.bottom, 160, 1e-3);
  // dx and dy say how far a point reaches into a corner square, and are 0 along the straight
  // sides. A square corner at (120, 120) would give 8 and 8, a distance of 11.3, and fail; points
  // on the arc come to 8.
  for (const view::PointF& p : fill.points) {
    // No point in the corner square beyond the arc.
    const float dx = std::max({120 + 8 - p.x, p.x - (200 - 8), 0.0f});
    const float dy = std::max({120 + 8 - p.y, p.y - (160 - 8), 0.0f});
    EXPECT_LE(std::hypot(dx, dy), 8 + 1e-3) << p.x << "," << p.y;
  }
  // The stroke's middle runs 2 inside the edge, so the 4-wide line ends at the edge.
  const view::RectF eb = bounds(edge.points);
  // Half the stroke's width is 2, so the line's middle runs from 122 to 198 across and from 122 to
  // 158 down.
  EXPECT_NEAR(eb.left, 122, 1e-3);
  EXPECT_NEAR(eb.top, 122, 1e-3);
  EXPECT_NEAR(eb.right, 198, 1e-3);
  EXPECT_NEAR(eb.bottom, 158, 1e-3);
  EXPECT_EQ(edge.points.front(), edge.points.back());  // closed
}

// Upright text uses two interface families, one of them for bold, while italic text takes the cell
// family for both weights. The bold and italic flags are passed on along with the family in either
// case.
TEST(PaintChartScene, TextsAreDrawnInTheInterfaceFamiliesOrTheCellFamilyWhenItalic) {
  const struct {
    bool bold, italic;
    const char* family;
    bool painted_bold, painted_italic;
  } cases[] = {{false, false, "ui", false, false},
               {true, false, "ui-bold", true, false},
               {false, true, "Calibri", false, true},
               {true, true, "Calibri", true, true}};
  for (const auto& c : cases) {
    Text t = text_at("label", 0, 0, 9, 0, HAlign::Left, VAlign::Top);
    t.bold = c.bold;
    t.italic = c.italic;
    CallPainter painter;
    paint_chart_scene(painter, ChartScene{t}, {0, 0, 1}, HalfEmMeasure());
    ASSERT_EQ(painter.calls.size(), 1u);
    EXPECT_EQ(painter.calls[0].font.family, c.family) << c.bold << c.italic;
    EXPECT_EQ(painter.calls[0].font.bold, c.painted_bold);
    EXPECT_EQ(painter.calls[0].font.italic, c.painted_italic);
    // A printed page names one family for all.
    CallPainter printed;
    // One name replaces the whole choice of families, so the weight now depends on the bold flag
    // alone, which therefore has to survive.
    paint_chart_scene(printed, ChartScene{t}, {0, 0, 1}, HalfEmMeasure(), SceneFonts::single("Helvetica"));
    ASSERT_EQ(printed.calls.size(), 1u);
    EXPECT_EQ(printed.calls[0].font.family, "Helvetica");
    EXPECT_EQ(printed.calls[0].font.bold, c.painted_bold);
  }
}

// fit_chart_preview lays the chart out at its anchor's size and returns the factor and offset that
// centre it in the box, or nothing if the box or the anchor cannot be used. Anchor sides below one
// point count as one, which keeps the division by them possible; sides that are infinite or not a
// number are refused.
TEST(ChartPreview, BoxesAndAnchorsOfNoSizeDrawNothingAndNeverDivideByZero) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    view::RectF box;
    float width, height;  // the anchor's
    bool fits;
    float laid_w, laid_h, scale, x, y;  // when it fits
  };
  // The factor is the smaller of the two ratios. In the second case, 400 / 100 = 4 and 100 / 50 =
  // 2, so the chart is 200 wide and starts at 10 + (400 - 200) / 2 = 110. An anchor of no width is
  // laid out 1 × 50 at factor 2 and starts at (100 - 2) / 2 = 49.
  const Case cases[] = {
      {"a box twice the chart's size, wider than it", {0, 0, 400, 200}, 100, 50, true, 100, 50, 4, 0, 0},
      {"the taller side decides and the chart is centred across", {10, 20, 410, 120}, 100, 50, true, 100, 50, 2, 110, 20},
      {"a box of no width", {5, 5, 5, 300}, 100, 50, false, 0, 0, 0, 0, 0},
      {"a box of no height", {5, 5, 300, 5}, 100, 50, false, 0, 0, 0, 0, 0},
      {"a box turned inside out", {300, 300, 5, 5}, 100, 50, false, 0, 0, 0, 0, 0},
      {"a box of one hundredth of a point", {0, 0, 0.01f, 0.01f}, 100, 50, true, 100, 50, 0.0001f, -0.0, 0.0025f},
      {"an anchor of no width counts as one point wide", {0, 0, 100, 100}, 0, 50, true, 1, 50, 2, 49, 0},
      {"an anchor of no size is a one-point square", {0, 0, 100, 40}, 0, 0, true, 1, 1, 40, 30, 0},
      {"a negative anchor is a one-point square", {0, 0, 10, 10}, -20, -5, true, 1, 1, 10, 0, 0},
      {"a box without end", {0, 0, kInf, 100}, 100, 50, false, 0, 0, 0, 0, 0},
      {"a box that is not a number", {0, 0, nan, 100}, 100, 50, false, 0, 0, 0, 0, 0},
      {"an anchor that is not a number", {0, 0, 100, 100}, nan, 50, false, 0, 0, 0, 0, 0},
      {"an anchor without end", {0, 0, 100, 100}, 100, kInf, false, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<PreviewFit> fit = fit_chart_preview(c.box, c.width, c.height);
    // Stops the test on a mismatch, so that the values below are read from a fit that is known to
    // exist.
    ASSERT_EQ(fit.has_value(), c.fits);
    if (!fit) continue;
    EXPECT_FLOAT_EQ(fit->width, c.laid_w);
    EXPECT_FLOAT_EQ(fit->height, c.laid_h);
    // The tolerance is far below the smallest factor in the table, 0.0001, which a coarser one
    // could not tell from zero.
    EXPECT_NEAR(fit->at.factor, c.scale, 1e-6);
    EXPECT_NEAR(fit->at.x, c.x, 1e-4);
    EXPECT_NEAR(fit->at.y, c.y, 1e-4);
    EXPECT_TRUE(std::isfinite(fit->at.x) && std::isfinite(fit->at.y) && fit->at.factor > 0);
  }
}

// Takes a chart through the whole path, from the workbook's cells to painter calls. The boxes
// without width or height must give false and leave the painter untouched, while a box of 1 × 1 is
// still drawn, at a factor of 1 / 300.
TEST(ChartPreview, AChartIsResolvedLaidOutAndPaintedInsideItsBoxOrNotAtAll) {
  model::Workbook wb;
  testing::put_numbers(wb, 0, 0, {10, 40, 25});
  model::Chart chart;
  chart.kind = model::ChartKind::ColumnClustered;
  // The anchor gives the size at which the chart is laid out; the box only decides how far that
  // result is scaled down.
  chart.anchor.width = 300;
  chart.anchor.height = 200;
  model::Series series;
  series.values = "Sheet1!$A$1:$A$3";
  chart.series.push_back(series);
  const testing::FixedMeasure measure;
  const struct {
    view::RectF box;
    bool drawn;
  } boxes[] = {{{20, 30, 170, 130}, true}, {{20, 30, 20, 130}, false}, {{20, 30, 170, 30}, false}, {{0, 0, 1, 1}, true}};
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.box.right - b.box.left);
    CallPainter painter;
    EXPECT_EQ(paint_chart_preview(painter, b.box, wb, 0, chart, measure), b.drawn);
    if (!b.drawn) {
      // The return value alone would not show a background that was painted before the box was
      // turned down.
      EXPECT_TRUE(painter.calls.empty());
      continue;
    }
    ASSERT_FALSE(painter.calls.empty());
    // Every point of the scene lands in the box: 300 × 200 fitted into 150 × 100 is a factor of one half.
    for (const Call& call : painter.calls) {
      // A text record holds the origin of the run and not the area it covers, so it cannot be
      // checked against the box like the corners of a shape.
      if (call.kind == "text") continue;
      for (const view::PointF& q : call.points) {
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
        // Half a unit of leeway on each side, measured after scaling.
        EXPECT_GE(q.x, b.box.left - 0.5f);
        EXPECT_LE(q.x, b.box.right + 0.5f);
        EXPECT_GE(q.y, b.box.top - 0.5f);
        EXPECT_LE(q.y, b.box.bottom + 0.5f);
      }
    }
  }
}

}  // namespace
}  // namespace tabloom::chart
