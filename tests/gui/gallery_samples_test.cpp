// The style galleries' samples: a table of each built-in table style and a
// cell of each cell style, built once per workbook and theme, and painted
// by the grid's cell painter so a tile shows the look the sheet will.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "app_harness.h"
#include "engine/engine.h"
#include "gui/ribbon/internal/gallery_samples.h"
#include "model/workbook.h"
#include "view/raster_painter.h"

namespace tabloom::gui {
namespace {

// A tile of `style` painted into a picture of its own, 2 pixels a point.
view::RasterImage gallery_tile_image(const GallerySamples& samples, std::string_view style, float w, float h) {
  view::RasterImage image;
  image.width = static_cast<int>(w * 2);
  image.height = static_cast<int>(h * 2);
  image.rgba.assign(static_cast<std::size_t>(image.width * image.height * 4), 0);
  view::RasterPainter painter(image, 2.0f);
  const view::FixedAdvanceMeasure measure;
  EXPECT_TRUE(paint_gallery_sample(painter, measure, samples, style, view::RectF{0, 0, w, h})) << style;
  return image;
}

view::Rgba rgba_of(const model::Color& c, const model::Theme& theme) {
  const std::optional<model::RgbTriple> rgb = c.resolve(theme);
  return rgb ? view::Rgba{rgb->r, rgb->g, rgb->b, 255} : view::kWhite;
}

TEST(GallerySamples, TableTilesShowTheirStylesLookAndAreBuiltOncePerWorkbook) {
  test::Harness h;
  const std::uint64_t before = gallery_sample_builds();
  const GallerySamples& samples = table_style_samples(h.app.engine);
  EXPECT_EQ(samples.blocks.size(), 60u);
  for (int i = 0; i < 5; ++i) (void)table_style_samples(h.app.engine);  // frames of an open gallery
  EXPECT_EQ(gallery_sample_builds(), before + 1);
  // Medium 2's header band is the theme's first accent, a blue.
  const view::Rgba header = gallery_tile_image(samples, "TableStyleMedium2", 54, 38).pixel(78, 1);
  EXPECT_GT(header.b, header.r + 40);
  // Each style is its own: the header and first data row differ between families.
  const view::Rgba light_header = gallery_tile_image(samples, "TableStyleLight1", 54, 38).pixel(78, 1);
  EXPECT_FALSE(light_header.r == header.r && light_header.g == header.g && light_header.b == header.b);
  // A dark style's body is dark, a light one's is not.
  const view::Rgba dark = gallery_tile_image(samples, "TableStyleDark1", 54, 38).pixel(54, 50);
  const view::Rgba light = gallery_tile_image(samples, "TableStyleLight1", 54, 38).pixel(54, 50);
  EXPECT_LT(dark.r + dark.g + dark.b, 3 * 140);
  EXPECT_GT(light.r + light.g + light.b, 3 * 180);
  // Another workbook has its own samples.
  h.app.engine.new_workbook();
  (void)table_style_samples(h.app.engine);
  EXPECT_EQ(gallery_sample_builds(), before + 2);
  view::RasterImage none;
  view::RasterPainter painter(none);
  EXPECT_FALSE(paint_gallery_sample(painter, view::FixedAdvanceMeasure(), samples, "NoSuchStyle", view::RectF{0, 0, 10, 10}));
}

TEST(GallerySamples, CellStyleTilesShowTheStylesFill) {
  test::Harness h;
  const GallerySamples& samples = cell_style_samples(h.app.engine);
  std::size_t names = 0;
  for (const auto& [section, list] : gallery_cell_styles()) names += list.size();
  EXPECT_EQ(samples.blocks.size(), names);
  const model::Workbook& wb = *samples.workbook;
  const model::Sheet& sheet = *wb.sheet(0);
  std::vector<view::Rgba> seen;
  for (const char* style : {"Bad", "Good", "Neutral", "Input"}) {
    SCOPED_TRACE(style);
    const core::RangeRef block = *samples.block(style);
    const model::Style& s = wb.styles.get(sheet.style_at(block.start.row, block.start.col));
    ASSERT_NE(s.fill.pattern, model::PatternType::None);
    const view::Rgba want = rgba_of(s.fill.fg, wb.theme);
    const view::RasterImage image = gallery_tile_image(samples, style, 110, 24);
    const view::Rgba got = image.pixel(198, 10);  // the cell's right end, clear of its text
    EXPECT_NEAR(got.r, want.r, 2);
    EXPECT_NEAR(got.g, want.g, 2);
    EXPECT_NEAR(got.b, want.b, 2);
    for (const view::Rgba& other : seen) EXPECT_FALSE(other.r == got.r && other.g == got.g && other.b == got.b);
    seen.push_back(got);
  }
}

// The texts a painting drew, each with its size and where its pen started.
class TextRecorder final : public view::Painter {
 public:
  struct Run {
    std::string text;
    float size, x, width;
  };
  std::vector<Run> runs;
  void fill_rect(const view::RectF&, view::Rgba) override {}
  void fill_polygon(std::span<const view::PointF>, view::Rgba) override {}
  void line(view::PointF, view::PointF, const view::Stroke&) override {}
  void draw_text(const view::TextRun& run) override {
    runs.push_back({std::string(run.text), run.font.size, run.origin.x, run.width});
  }
  void draw_image(const view::RectF&, const view::ImageView&) override {}
  void push_clip(const view::RectF&) override {}
  void pop_clip() override {}
  view::RectF clip() const override { return view::RectF{0, 0, 1e6f, 1e6f}; }
};

// With a face so wide that every name must shrink, a tile's one-word name is drawn
// at no less than 8 pixels at 100 % (16 at 200 %), its start and an
// ellipsis inside the tile; a table style's letters are left as the cell
// painter draws them (smaller than a name's floor in a tile of that size).
TEST(GallerySamples, ACellStylesNameShrinksNoSmallerThanTheFloorAndEndsInAnEllipsis) {
  test::Harness h;
  const GallerySamples& samples = cell_style_samples(h.app.engine);
  const view::FixedAdvanceMeasure wide(3.0f);
  for (const float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    for (const char* style : {"Normal", "Calculation", "Neutral", "Percent", "Accent1"}) {
      SCOPED_TRACE(style);
      TextRecorder painter;
      const view::RectF tile{10, 10, 10 + 82 * scale, 10 + 24 * scale};
      ASSERT_TRUE(paint_gallery_sample(painter, wide, samples, style, tile));
      ASSERT_FALSE(painter.runs.empty());
      for (const TextRecorder::Run& run : painter.runs) {
        EXPECT_GE(run.size, 8 * scale - 0.01f) << run.text;
        EXPECT_TRUE(run.text.ends_with("\u2026")) << run.text;
        EXPECT_LE(run.x + run.width, tile.right + 0.01f) << run.text;
        EXPECT_GE(run.x, tile.left) << run.text;
      }
    }
  }
  // With the test face's usual width the names of the offered styles fit
  // above the floor and are drawn whole.
  TextRecorder plain;
  ASSERT_TRUE(paint_gallery_sample(plain, view::FixedAdvanceMeasure(), samples, "Normal", view::RectF{0, 0, 82, 24}));
  ASSERT_EQ(plain.runs.size(), 1u);
  EXPECT_EQ(plain.runs[0].text, "Normal");
  const GallerySamples& tables = table_style_samples(h.app.engine);
  TextRecorder letters;
  ASSERT_TRUE(paint_gallery_sample(letters, wide, tables, "TableStyleMedium2", view::RectF{0, 0, 54, 38}));
  ASSERT_FALSE(letters.runs.empty());
  for (const TextRecorder::Run& run : letters.runs) {
    EXPECT_LT(run.size, 8.0f) << run.text << ": a table's letter is drawn at a name's floor";
    EXPECT_FALSE(run.text.ends_with("\u2026")) << run.text;
  }
}

}  // namespace
}  // namespace tabloom::gui
