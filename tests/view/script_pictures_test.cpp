// One picture per family of scripts, drawn through the test raster with the
// shaping text's real glyphs (the faces and fallbacks the printed pages
// take): Latin letters with marks, Vietnamese, Thai, Devanagari, Arabic and
// Hebrew, and Chinese with Japanese kana. Each is compared with its golden
// picture, so that text drawn as boxes, as the missing glyph or with its
// marks beside their letters fails.
#include <gtest/gtest.h>

#include <string>

#include "golden.h"
#include "view/raster_painter.h"
#include "view/text_measure.h"

namespace tabloom::view {
namespace {

// The ink's share of the picture's pixels: a picture of text is neither
// blank nor one block.
double inked_share(const RasterImage& image) {
  std::size_t inked = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.pixel(x, y).r < 128) ++inked;
    }
  }
  return static_cast<double>(inked) / static_cast<double>(image.width * image.height);
}

TEST(ScriptPictures, EachScriptFamilyDrawsAsItsGoldenPicture) {
  const ShapingText& shaping = shared_shaping_text();
  if (!shaping.has_fonts()) GTEST_SKIP() << "no fonts are installed";
  const struct {
    const char* name;
    const char* family;
    std::string text;
    std::string second = {};  // drawn after it, a run of its own
  } cases[] = {
      // Ẹ̀kọ́ Ọ̀yọ́ Diné ą́: letters with marks their font lacks.
      {"script_latin_marks", "Cambria",
       "\xE1\xBA\xB8\xCC\x80k\xE1\xBB\x8D\xCC\x81 \xE1\xBB\x8C\xCC\x80y\xE1\xBB\x8D\xCC\x81 Din\xC3\xA9 "
       "\xC4\x85\xCC\x81"},
      // Tiếng Việt
      {"script_vietnamese", "Calibri", "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t"},
      // น้ำใจ ผู้ใหญ่
      {"script_thai", "Calibri",
       "\xE0\xB8\x99\xE0\xB9\x89\xE0\xB8\xB3\xE0\xB9\x83\xE0\xB8\x88 "
       "\xE0\xB8\x9C\xE0\xB8\xB9\xE0\xB9\x89\xE0\xB9\x83\xE0\xB8\xAB\xE0\xB8\x8D\xE0\xB9\x88"},
      // हिंदी क्षत्रिय
      {"script_devanagari", "Calibri",
       "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82\xE0\xA4\xA6\xE0\xA5\x80 "
       "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xA4\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA4\xBF\xE0\xA4\xAF"},
      // بالعالم, then שָׁלוֹם with its points
      {"script_arabic_hebrew", "Calibri", "\xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85",
       "\xD7\xA9\xD6\xB8\xD7\x81\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D"},
      // 東京都、かな
      {"script_cjk", "Calibri",
       "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD\xE3\x80\x81\xE3\x81\x8B\xE3\x81\xAA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RasterImage image(200, 32, kWhite);
    RasterPainter painter(image, 1.0f, &shaping);
    FontSpec font;
    font.family = c.family;
    font.size = 16;
    painter.draw_text(TextRun{c.text, font, PointF{6, 22}, 0.0f, shaping.advance(c.text, font), kBlack, std::nullopt,
                              std::nullopt});
    if (!c.second.empty()) {
      painter.draw_text(TextRun{c.second, font, PointF{116, 22}, 0.0f, shaping.advance(c.second, font), kBlack,
                                std::nullopt, std::nullopt});
    }
    const double share = inked_share(image);
    EXPECT_GT(share, 0.02);
    EXPECT_LT(share, 0.40);
    // Anti-aliased edges may move by a shade with the FreeType version; a
    // box, a missing glyph or a mark moved off its letter moves whole pixels.
    EXPECT_TRUE(testing::matches_golden(c.name, image, 48, 30));
  }
}

}  // namespace
}  // namespace tabloom::view
