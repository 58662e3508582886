// The East Asian glyphs merged into the toolkit's fonts: every character
// of the language's translation table, the language's common set, and for
// Korean a smaller set in each of the workbook's families than in the
// interface font, so a workbook with several families keeps a small atlas.
#include <gtest/gtest.h>

#include <set>

#include "core/unicode.h"
#include "gui/i18n/internal/tables.h"
#include "gui/shell/internal/fonts.h"

namespace tabloom::gui {
namespace {

std::set<std::uint32_t> characters(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges) {
  std::set<std::uint32_t> out;
  for (const auto& [first, last] : ranges) {
    for (std::uint32_t c = first; c <= last; ++c) out.insert(c);
  }
  return out;
}

std::size_t hangul_syllables(const std::set<std::uint32_t>& set) {
  return static_cast<std::size_t>(std::distance(set.lower_bound(0xAC00), set.upper_bound(0xD7A3)));
}

TEST(EastAsianGlyphs, EveryTranslatedCharacterIsMergedForEitherUse) {
  for (const auto& [language, code] : {std::pair{i18n::Language::ja, "ja"}, std::pair{i18n::Language::zh, "zh"},
                                       std::pair{i18n::Language::ko, "ko"}}) {
    for (GlyphUse use : {GlyphUse::Interface, GlyphUse::Family}) {
      const std::set<std::uint32_t> merged = characters(east_asian_glyph_ranges(code, use));
      for (const i18n::CatalogueEntry& e : i18n::detail::table_for(language)) {
        for (std::size_t pos = 0; pos < e.text.size();) {
          const char32_t c = core::decode_utf8(e.text, pos);
          if (c < 0x20) continue;  // a line break
          EXPECT_TRUE(merged.contains(c)) << code << ": U+" << std::hex << static_cast<std::uint32_t>(c);
        }
      }
    }
  }
}

TEST(EastAsianGlyphs, KoreanFamiliesTakeTheCommonSyllablesOnly) {
  const std::set<std::uint32_t> whole = characters(east_asian_glyph_ranges("ko", GlyphUse::Interface));
  const std::set<std::uint32_t> family = characters(east_asian_glyph_ranges("ko", GlyphUse::Family));
  EXPECT_EQ(hangul_syllables(whole), 11172u);  // the whole block
  // The national set's 2,350 and the few the translations use beyond it.
  EXPECT_GE(hangul_syllables(family), 2350u);
  EXPECT_LT(hangul_syllables(family), 2400u);
  EXPECT_TRUE(family.contains(0xAC00));   // 가, the first common syllable
  EXPECT_FALSE(family.contains(0xD7A3));  // 힣, the last of the block
  EXPECT_FALSE(family.contains(0xB620));  // 똠, outside the national set
  EXPECT_TRUE(family.contains(0x3131));   // the compatibility jamo
  for (std::uint32_t c : family) EXPECT_TRUE(whole.contains(c)) << std::hex << c;
  // Japanese and Chinese families take their language's whole common set.
  for (const char* code : {"ja", "zh"}) {
    EXPECT_EQ(east_asian_glyph_ranges(code, GlyphUse::Interface), east_asian_glyph_ranges(code, GlyphUse::Family))
        << code;
  }
}

}  // namespace
}  // namespace tabloom::gui
