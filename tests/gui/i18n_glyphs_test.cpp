// Every character of every translation has a glyph in the fonts the
// program installs, so no interface language draws empty boxes: the
// interface font for Latin, Cyrillic and symbols, the fallback font for
// Chinese and Japanese, and a Korean gothic for Hangul.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <string>
#include <vector>

#include "gui/i18n/internal/tables.h"
#include "gui/i18n/language.h"

namespace tabloom::gui::i18n {
namespace {

constexpr const char* kFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    "/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
};

// The code points of a UTF-8 text; a malformed sequence gives U+FFFD.
std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > text.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? b : b & (0xFF >> (len + 1));
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

TEST(I18nGlyphs, EveryTranslatedCharacterHasAGlyph) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  std::vector<FT_Face> faces;
  for (const char* path : kFontPaths) {
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, path, 0, &face), 0) << "the program's fonts are missing: " << path;
    faces.push_back(face);
  }
  std::map<char32_t, std::string> missing;  // code point -> where it was seen first
  std::size_t checked = 0;
  for (Language language : kAllLanguages) {
    for (const CatalogueEntry& e : detail::table_for(language)) {
      for (char32_t cp : code_points(e.text)) {
        if (cp == U'\n') continue;
        ++checked;
        bool drawn = false;
        for (FT_Face face : faces) drawn = drawn || FT_Get_Char_Index(face, cp) != 0;
        if (!drawn && cp != 0xFFFD) missing.emplace(cp, std::string(code(language)) + ": " + std::string(e.key));
        EXPECT_NE(cp, char32_t{0xFFFD}) << code(language) << ": malformed UTF-8 in the translation of " << e.key;
      }
    }
  }
  for (const auto& [cp, where] : missing) {
    ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(cp) << " has no glyph (" << where << ")";
  }
  EXPECT_GT(checked, 50000u);
  for (FT_Face face : faces) FT_Done_Face(face);
  FT_Done_FreeType(library);
}

}  // namespace
}  // namespace tabloom::gui::i18n
