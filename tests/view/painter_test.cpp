// The painter's shapes through the software raster: exact coverage and
// clipping, every border line style, hatches, gradients and pictures, a
// golden picture of them all, and the mirroring painter of right-to-left
// sheets.
#include <gtest/gtest.h>

#include "golden.h"
#include "model/theme.h"
#include "view/decorations.h"
#include "view/mirror_painter.h"
#include "view/recording_painter.h"
#include "view/raster_painter.h"

namespace tabloom::view {
namespace {

bool inked(const RasterImage& img, int x, int y) { return img.pixel(x, y).r < 128; }

TEST(RasterPainter, RectanglesCoverPixelsByAreaAndRespectTheClip) {
  RasterImage img(40, 20, kWhite);
  RasterPainter p(img);
  p.fill_rect(RectF{10.5f, 2, 20, 6}, kBlack);
  EXPECT_EQ(img.pixel(9, 3), kWhite);
  EXPECT_EQ(img.pixel(10, 3).r, 128);  // half covered
  EXPECT_EQ(img.pixel(11, 3), kBlack);
  EXPECT_EQ(img.pixel(20, 3), kWhite);
  {
    ClipScope clip(p, RectF{0, 10, 25, 20});
    p.fill_rect(RectF{0, 0, 40, 20}, Rgba{255, 0, 0, 255});
    EXPECT_EQ(p.clip(), (RectF{0, 10, 25, 20}));
  }
  EXPECT_EQ(img.pixel(5, 9), kWhite);
  EXPECT_EQ(img.pixel(5, 10), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(img.pixel(25, 15), kWhite);
  p.pop_clip();  // popping the last clip is ignored
  EXPECT_EQ(p.clip(), (RectF{0, 0, 40, 20}));
}

TEST(RasterPainter, ScaleMapsPointsToPixels) {
  RasterImage img(20, 20, kWhite);
  RasterPainter p(img, 2.0f);
  p.fill_rect(RectF{1, 1, 3, 2}, kBlack);
  EXPECT_EQ(img.pixel(2, 2), kBlack);
  EXPECT_EQ(img.pixel(5, 3), kBlack);
  EXPECT_EQ(img.pixel(6, 2), kWhite);
  EXPECT_EQ(img.pixel(2, 4), kWhite);
}

// A horizontal segment from x = 2 to 62 at y = 10 in each style: which rows
// carry ink and the run pattern along the line.
struct BorderCase {
  model::BorderStyle style;
  std::vector<int> inked_rows;  // rows with ink at a dash's start
  int period;                   // 0: solid
};

TEST(BorderLines, EveryStyleDrawsItsWidthAndDashes) {
  using S = model::BorderStyle;
  const std::vector<BorderCase> cases = {
      {S::Thin, {10}, 0},          {S::Medium, {9, 10}, 0},        {S::Thick, {9, 10, 11}, 0},
      {S::Double, {8, 11}, 0},     {S::Dashed, {10}, 6},           {S::MediumDashed, {9, 10}, 6},
      {S::DashDot, {10}, 6},       {S::MediumDashDot, {9, 10}, 6}, {S::DashDotDot, {10}, 6},
      {S::MediumDashDotDot, {9, 10}, 6}, {S::SlantDashDot, {9, 10}, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    RasterImage img(70, 20, kWhite);
    RasterPainter p(img);
    // Odd widths sit on the pixel centre, even ones (and the two lines of a
    // double border, 1.5 points off the edge) on the pixel edge.
    const bool on_edge = model::line_width(c.style) == 2.0f || c.style == S::Double;
    const float y = on_edge ? 10.0f : 10.5f;
    paint_border_line(p, PointF{2, y}, PointF{62, y}, c.style, kBlack);
    for (int row = 5; row < 15; ++row) {
      const bool expect = std::find(c.inked_rows.begin(), c.inked_rows.end(), row) != c.inked_rows.end();
      EXPECT_EQ(inked(img, 3, row), expect) << "row " << row;
    }
    const int row = c.inked_rows.front();
    if (c.period == 0) {
      for (int x = 2; x < 62; ++x) EXPECT_TRUE(inked(img, x, row)) << x;
    } else {
      // 4 on, 2 off, from x = 2.
      for (int x = 2; x < 60; ++x) EXPECT_EQ(inked(img, x, row), (x - 2) % c.period < 4) << x;
    }
    EXPECT_FALSE(inked(img, 63, row));
  }
}

TEST(Painter, DashPatternsTakeTurnsAndAnEmptyPatternIsSolid) {
  RasterImage img(60, 10, kWhite);
  RasterPainter p(img);
  const float dash_dot[] = {4, 2, 2, 2};  // on 4, off 2, on 2, off 2
  p.dashed_line(PointF{2, 2.5f}, PointF{42, 2.5f}, Stroke{1, kBlack}, dash_dot);
  for (int x = 2; x < 42; ++x) {
    const int k = (x - 2) % 10;
    EXPECT_EQ(inked(img, x, 2), k < 4 || (k >= 6 && k < 8)) << x;
  }
  p.dashed_line(PointF{2, 6.5f}, PointF{42, 6.5f}, Stroke{1, kBlack}, {});
  for (int x = 2; x < 42; ++x) EXPECT_TRUE(inked(img, x, 6)) << x;
}

TEST(BorderLines, DotsAndVerticalDoubles) {
  RasterImage img(30, 30, kWhite);
  RasterPainter p(img);
  paint_border_line(p, PointF{2, 5}, PointF{22, 5}, model::BorderStyle::Dotted, kBlack);
  // Dots of radius 0.5 every 2 points: ink around even x, clean between.
  EXPECT_LT(img.pixel(4, 4).r, 250);
  EXPECT_EQ(img.pixel(5, 7), kWhite);
  paint_border_line(p, PointF{10, 12}, PointF{10, 28}, model::BorderStyle::Double, kBlack);
  EXPECT_TRUE(inked(img, 8, 20));
  EXPECT_FALSE(inked(img, 9, 20));
  EXPECT_FALSE(inked(img, 10, 20));
  EXPECT_TRUE(inked(img, 11, 20));
  RasterImage none(10, 10, kWhite);
  RasterPainter q(none);
  paint_border_line(q, PointF{0, 5}, PointF{10, 5}, model::BorderStyle::None, kBlack);
  EXPECT_EQ(compare_images(none, RasterImage(10, 10, kWhite), 0).differing_pixels, 0u);
}

TEST(Fills, HatchesAndGradients) {
  RasterImage img(64, 64, kWhite);
  RasterPainter p(img);
  p.fill_pattern(RectF{0, 0, 16, 16}, pattern_bits(model::PatternType::Gray50), kBlack, kWhite);
  EXPECT_EQ(img.pixel(0, 0), kBlack);
  EXPECT_EQ(img.pixel(1, 0), kWhite);
  EXPECT_EQ(img.pixel(0, 1), kWhite);
  EXPECT_EQ(img.pixel(1, 1), kBlack);
  const GradientStopColor stops[] = {{0.0f, kBlack}, {1.0f, kWhite}};
  p.fill_linear_gradient(RectF{0, 20, 64, 40}, 0.0f, stops);
  EXPECT_LT(img.pixel(2, 30).r, 20);
  EXPECT_GT(img.pixel(61, 30).r, 235);
  EXPECT_EQ(img.pixel(30, 22), img.pixel(30, 38));  // bands run across
  p.fill_linear_gradient(RectF{0, 44, 64, 64}, 90.0f, stops);
  EXPECT_LT(img.pixel(30, 45).r, img.pixel(30, 62).r);
  EXPECT_EQ(gradient_color_at(stops, 0.5f), (Rgba{128, 128, 128, 255}));
  EXPECT_EQ(gradient_color_at({}, 0.5f), kBlack);
}

TEST(Fills, APatternWithoutPixelsShowsItsAverage) {
  // The plain form used by back-ends without hatches: a quarter of the
  // foreground over the background for a 25 % grey.
  struct Flat : Painter {
    Rgba last;
    void fill_rect(const RectF&, Rgba c) override { last = c; }
    void fill_polygon(std::span<const PointF>, Rgba) override {}
    void line(PointF, PointF, const Stroke&) override {}
    void draw_text(const TextRun&) override {}
    void draw_image(const RectF&, const ImageView&) override {}
    void push_clip(const RectF&) override {}
    void pop_clip() override {}
    RectF clip() const override { return {}; }
  } flat;
  flat.fill_pattern(RectF{0, 0, 8, 8}, pattern_bits(model::PatternType::Gray25), kBlack, kWhite);
  EXPECT_EQ(flat.last, (Rgba{191, 191, 191, 255}));
}

TEST(Fills, PathGradientEndsAtTheCentre) {
  model::GradientStop a{0, model::Color::rgb(255, 0, 0)};
  model::GradientStop b{100000, model::Color::rgb(0, 0, 255)};
  const model::GradientStop st[] = {a, b};
  const auto g = model::LinearGradient::path(st, 50000, 50000, 50000, 50000);
  ASSERT_TRUE(g);
  RasterImage img(41, 41, kWhite);
  RasterPainter p(img);
  paint_gradient_fill(p, RectF{0, 0, 41, 41}, *g, model::Theme::default_theme());
  EXPECT_EQ(img.pixel(0, 0), (Rgba{0, 0, 255, 255}));  // the last stop at the edge
  EXPECT_GT(img.pixel(20, 20).r, 200);                 // towards the first stop inwards
}

TEST(Golden, BorderStylesAndFills) {
  RasterImage img(220, 150, kWhite);
  RasterPainter p(img);
  for (int i = 1; i <= 13; ++i) {
    const float y = 6.0f + static_cast<float>(i) * 10.0f;
    paint_border_line(p, PointF{6, y}, PointF{100, y}, static_cast<model::BorderStyle>(i), Rgba{20, 40, 120, 255});
  }
  const auto patterns = {model::PatternType::Gray75, model::PatternType::DarkDown, model::PatternType::LightGrid,
                         model::PatternType::DarkTrellis};
  float x = 110;
  for (auto pat : patterns) {
    p.fill_pattern(RectF{x, 10, x + 24, 40}, pattern_bits(pat), Rgba{0, 112, 192, 255}, kWhite);
    x += 27;
  }
  const GradientStopColor stops[] = {{0.0f, Rgba{255, 255, 255, 255}}, {1.0f, Rgba{68, 114, 196, 255}}};
  p.fill_linear_gradient(RectF{110, 50, 214, 90}, 45.0f, stops);
  p.fill_circle(PointF{130, 115}, 12, Rgba{46, 158, 79, 255});
  const PointF tri[] = {{160, 128}, {185, 100}, {210, 128}};
  p.fill_polygon(tri, Rgba{209, 59, 47, 255});
  EXPECT_TRUE(testing::matches_golden("border_styles_and_fills", img));
}


TEST(MirrorPainter, MovesShapesAndTextToTheirMirroredPlaces) {
  RasterImage img(1000, 40, kWhite);
  RasterPainter raster(img);
  MirrorPainter p(raster, 1000.0f);
  p.fill_rect(RectF{100, 0, 150, 10}, kBlack);  // lands at 850..900
  EXPECT_EQ(img.pixel(860, 5), kBlack);
  EXPECT_EQ(img.pixel(120, 5), kWhite);
  {
    ClipScope clip(p, RectF{0, 0, 500, 40});  // the left half, mirrored to the right half
    EXPECT_EQ(raster.clip(), (RectF{500, 0, 1000, 40}));
    EXPECT_EQ(p.clip(), (RectF{0, 0, 500, 40}));
  }
  // A run spanning 100..140 reads left to right from 860.
  struct Runs : Painter {
    std::vector<TextRun> runs;
    void fill_rect(const RectF&, Rgba) override {}
    void fill_polygon(std::span<const PointF>, Rgba) override {}
    void line(PointF, PointF, const Stroke&) override {}
    void draw_text(const TextRun& r) override { runs.push_back(r); }
    void draw_image(const RectF&, const ImageView&) override {}
    void push_clip(const RectF&) override {}
    void pop_clip() override {}
    RectF clip() const override { return {}; }
  } runs;
  MirrorPainter m(runs, 1000.0f);
  m.draw_text(TextRun{"abcd", FontSpec{}, PointF{100, 20}, 0.0f, 40.0f, kBlack, std::nullopt, std::nullopt});
  ASSERT_EQ(runs.runs.size(), 1u);
  EXPECT_FLOAT_EQ(runs.runs[0].origin.x, 860.0f);
  EXPECT_FLOAT_EQ(runs.runs[0].width, 40.0f);
}

TEST(RecordingPainter, RecordsShapesWithTheirClipAndPassesThemOn) {
  RasterImage img(50, 50, kWhite);
  RasterPainter raster(img);
  RecordingPainter rec(&raster);
  {
    ClipScope clip(rec, RectF{10, 10, 40, 40});
    rec.fill_rect(RectF{0, 0, 50, 50}, kBlack);
    paint_border_line(rec, PointF{0, 20}, PointF{50, 20}, model::BorderStyle::Dashed, kBlack);
  }
  rec.pop_clip();  // below the first clip: ignored, also for the inner painter
  rec.draw_text(TextRun{"ab", FontSpec{}, PointF{5, 45}, 0.0f, 10.0f, kBlack, std::nullopt, std::nullopt});
  ASSERT_EQ(rec.count(PaintedShape::Kind::Rect), 1u);
  EXPECT_EQ(rec.shapes[0].clip, (RectF{10, 10, 40, 40}));
  EXPECT_EQ(rec.count(PaintedShape::Kind::Line), 9u);  // 4-point dashes every 6 points over 50
  ASSERT_EQ(rec.texts("ab").size(), 1u);
  EXPECT_EQ(rec.texts("ab")[0]->clip, (RectF{0, 0, 50, 50}));
  EXPECT_EQ(img.pixel(20, 30), kBlack);  // the raster got the fill, clipped
  EXPECT_EQ(img.pixel(5, 30), kWhite);
}

// Two frames of shapes, the second shorter and plainer than the first, so
// that a list recycled from the first has longer texts, more points and
// set fields in the places the second writes over.
void rp_paint_frame(Painter& p, bool first) {
  ClipScope clip(p, first ? RectF{0, 0, 90, 90} : RectF{5, 5, 60, 60});
  TextRun run{first ? "a text longer than any small-string buffer" : "b", FontSpec{"Courier New", 20.0f, true, true},
              PointF{4, 30}, first ? 0.5f : 0.0f, 40.0f, kBlack, std::nullopt, std::nullopt};
  if (first) {
    run.halign = model::HAlign::Right;
    run.valign = model::VAlign::Top;
  }
  p.draw_text_in(run, RectF{0, 0, 50, 50});
  const PointF many[] = {{0, 0}, {10, 0}, {12, 5}, {10, 10}, {0, 10}};
  p.fill_polygon(first ? std::span<const PointF>(many) : std::span<const PointF>(many, 3), Rgba{1, 2, 3, 255});
  const ImageView picture{};
  if (first) p.draw_image_part(RectF{0, 0, 8, 8}, picture, RectF{0.25f, 0.25f, 0.5f, 0.5f});
  p.line(PointF{0, 1}, PointF{9, 1}, Stroke{first ? 3.0f : 1.0f, Rgba{9, 9, 9, 255}});
  p.fill_rect(RectF{1, 1, 2, 2}, kWhite);
  if (first) p.fill_pattern(RectF{0, 0, 4, 4}, FillPattern{}, kBlack, kWhite);
  if (!first) p.draw_image(RectF{2, 2, 6, 6}, picture);
}

TEST(RecordingPainter, ARecycledListRecordsWhatAFreshOneDoes) {
  RecordingPainter earlier;
  rp_paint_frame(earlier, true);
  const std::size_t first_shapes = earlier.shapes.size();
  for (const bool first : {false, true}) {
    RecordingPainter fresh;
    rp_paint_frame(fresh, first);
    RecordingPainter recycled(nullptr, RecordingPainter(earlier).take());
    rp_paint_frame(recycled, first);
    const std::vector<PaintedShape> got = recycled.take();
    ASSERT_EQ(got.size(), fresh.shapes.size()) << first;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i] == fresh.shapes[i]) << first << " shape " << i;
  }
  // Recording again over its own taken list.
  std::vector<PaintedShape> list = earlier.take();
  ASSERT_EQ(list.size(), first_shapes);
  for (int frame = 0; frame < 3; ++frame) {
    RecordingPainter again(nullptr, std::move(list));
    rp_paint_frame(again, frame % 2 == 0);
    list = again.take();
    RecordingPainter fresh;
    rp_paint_frame(fresh, frame % 2 == 0);
    EXPECT_TRUE(list == fresh.shapes) << frame;
  }
}

TEST(RasterPainter, PicturesAreScaledIntoTheirRectangle) {
  // A 2×2 picture (red, green / blue, white) drawn into 20×20 points.
  const std::uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  RasterImage img(40, 40, Rgba{0, 0, 0, 255});
  RasterPainter p(img);
  p.draw_image(RectF{10, 10, 30, 30}, ImageView{px, 2, 2});
  EXPECT_EQ(img.pixel(12, 12), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(img.pixel(28, 12), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(img.pixel(12, 28), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(img.pixel(28, 28), kWhite);
  EXPECT_EQ(img.pixel(9, 9), (Rgba{0, 0, 0, 255}));
  p.draw_image(RectF{0, 0, 5, 5}, ImageView{nullptr, 2, 2});  // no pixels: nothing
  EXPECT_EQ(img.pixel(2, 2), (Rgba{0, 0, 0, 255}));
}

}  // namespace
}  // namespace tabloom::view
