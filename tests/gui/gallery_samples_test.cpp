// The style galleries' samples: a table of each built-in table style and a
// cell of each cell style, built once per workbook and theme, and painted
// by the grid's cell painter so a tile shows the look the sheet will.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tabloom::gui
