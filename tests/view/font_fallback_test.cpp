// Characters a cell's font lacks are drawn, a letter with its marks kept in
// one face: the shaping that measures, draws the test raster and prints.
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "view/font_choice.h"
#include "view/text_measure.h"

namespace tabloom::view {
namespace {

// Letters with combining marks and Vietnamese letters: Carlito (Calibri's
// twin) has no combining marks, Caladea (Cambria's) no Vietnamese.
constexpr const char* kMarkedTexts[] = {
    "\xE1\xBA\xB8\xCC\x80k\xE1\xBB\x8D\xCC\x81 \xE1\xBB\x8C\xCC\x80y\xE1\xBB\x8D\xCC\x81",  // Ẹ̀kọ́ Ọ̀yọ́
    "Din\xC3\xA9 bizaad \xC4\x85\xCC\x81\xC4\x85\xCC\x81",                                  // Diné bizaad ą́ą́
    "x\xCC\x83 q\xCC\x87",                                                                  // x̃ q̇
    "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t",                                                     // Tiếng Việt
    "e\xCC\x81t\xC3\xA9",  // a letter and its mark that compose into one the font has
};
constexpr const char* kFamilies[] = {"Calibri", "Cambria", "Arial", "Courier New", "DejaVu Serif"};

TEST(FontFallback, EveryMarkAndLetterDrawsInOneFaceWithItsLetter) {
  const ShapingText& shaping = shared_shaping_text();
  if (!shaping.has_fonts() || installed_font_file("DejaVu Sans", false, false) == nullptr)
    GTEST_SKIP() << "DejaVu Sans is not installed";
  for (const char* family : kFamilies) {
    for (const bool bold : {false, true}) {
      for (const char* text : kMarkedTexts) {
        SCOPED_TRACE(std::string(family) + (bold ? " bold: " : ": ") + text);
        FontSpec font;
        font.family = family;
        font.size = 11;
        font.bold = bold;
        const ShapedText shaped = shaping.shape(text, font);
        EXPECT_TRUE(shaped.missing.empty());
        // Each character cluster's bytes, and the face each is drawn in.
        const std::vector<std::size_t> starts = core::grapheme_cluster_starts(text);
        std::vector<std::set<const FontFace*>> faces(starts.size());
        std::string read;
        for (const ShapedRun& run : shaped.runs) {
          for (const ShapedGlyph& g : run.glyphs) {
            EXPECT_NE(g.id, 0u) << "a missing glyph in " << run.face->family;
            if (g.text_end <= g.text_begin) continue;
            read.append(std::string_view(text).substr(g.text_begin, g.text_end - g.text_begin));
            for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
              if (g.text_begin < starts[k + 1] && g.text_end > starts[k]) faces[k].insert(run.face.get());
            }
          }
        }
        EXPECT_EQ(read, text);
        for (std::size_t k = 0; k + 1 < starts.size(); ++k) EXPECT_EQ(faces[k].size(), 1u) << "cluster " << k;
      }
    }
  }
}

// Where the font has the letter and the composed form, nothing falls back.
TEST(FontFallback, TextTheFontShowsStaysInIt) {
  const ShapingText& shaping = shared_shaping_text();
  const FontFileChoice* carlito = installed_font_file("Carlito", false, false);
  if (!shaping.has_fonts() || carlito == nullptr) GTEST_SKIP() << "Carlito is not installed";
  FontSpec font;
  font.family = "Calibri";
  font.size = 11;
  for (const char* text : {"Caf\xC3\xA9", "e\xCC\x81", "Ti\xE1\xBA\xBFng"}) {
    const ShapedText shaped = shaping.shape(text, font);
    ASSERT_EQ(shaped.runs.size(), 1u) << text;
    EXPECT_EQ(shaped.runs[0].face->path, carlito->path) << text;
  }
}

TEST(FontFallback, TheSystemMatchesAFaceForCharactersTogether) {
  if (installed_font_file("DejaVu Sans", false, false) == nullptr) GTEST_SKIP() << "DejaVu Sans is not installed";
  const std::u32string cluster = U"\u1EB8\u0300";
  const FontFileChoice* f = file_with_characters(cluster, "Calibri", false, false);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(face_has_glyph(*f, 0x1EB8));
  EXPECT_TRUE(face_has_glyph(*f, 0x0300));
  EXPECT_EQ(file_with_characters(U"\U0010FFFD", "Calibri", false, false), nullptr);
}

}  // namespace
}  // namespace tabloom::view
