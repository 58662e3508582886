// Hebrew and Arabic as the screen shows them: lines cut into pieces in
// visual order, Arabic runs shaped into joined forms over the installed
// Arabic font (the glyphs HarfBuzz gives for the logical text, not the
// isolated letters), and the text handed to the toolkit made of those
// glyphs' characters.
#include <gtest/gtest.h>
#include <hb.h>

#include <string>
#include <vector>

#include "core/unicode.h"
#include "gui/chrome/fonts/internal/font_candidates.h"
#include "gui/shell/internal/shaped_text.h"
#include "platform/files.h"

namespace tabloom::gui {
namespace {

struct ScriptFontBytes {
  std::shared_ptr<const std::string> bytes;
  unsigned face = 0;
};

std::optional<ScriptFontBytes> shaping_test_font(std::string_view family) {
  const std::optional<FontCandidate> file = script_fallback_file(family);
  if (!file) return std::nullopt;
  core::Result<std::string> bytes = platform::read_file(file->path);
  if (!bytes.ok()) return std::nullopt;
  return ScriptFontBytes{std::make_shared<const std::string>(std::move(bytes.value())), file->face};
}

// HarfBuzz's own glyphs for the logical text, right to left.
std::vector<std::uint32_t> harfbuzz_glyphs(const ScriptFontBytes& font, std::string_view text) {
  hb_blob_t* blob = hb_blob_create(font.bytes->data(), static_cast<unsigned>(font.bytes->size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, font.face);
  hb_font_t* hb = hb_font_create(face);
  hb_buffer_t* buf = hb_buffer_create();
  hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), 0, -1);
  hb_buffer_set_direction(buf, HB_DIRECTION_RTL);
  hb_buffer_guess_segment_properties(buf);
  hb_shape(hb, buf, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  std::vector<std::uint32_t> out;
  for (unsigned i = 0; i < n; ++i) out.push_back(info[i].codepoint);
  hb_buffer_destroy(buf);
  hb_font_destroy(hb);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return out;
}

std::vector<std::uint32_t> glyph_ids(const std::vector<ShapedGlyph>& glyphs) {
  std::vector<std::uint32_t> out;
  for (const ShapedGlyph& g : glyphs) out.push_back(g.glyph);
  return out;
}

// "سلام" (peace): seen, lam, alef, meem.
constexpr const char* kSalam = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";
// "שלום"
constexpr const char* kShalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";

TEST(ShapedText, ArabicIsShapedIntoItsJoinedFormsNotIsolatedLetters) {
  const std::optional<ScriptFontBytes> arabic = shaping_test_font("sys-arabic");
  if (!arabic) GTEST_SKIP() << "no Arabic font is installed";
  const std::vector<ShapedGlyph> joined = shape_run(*arabic->bytes, arabic->face, kSalam, true);
  EXPECT_EQ(glyph_ids(joined), harfbuzz_glyphs(*arabic, kSalam));
  // Each letter shaped alone gives its isolated form; the word in visual
  // order is those letters reversed, and the joined word differs from it.
  std::vector<std::uint32_t> isolated;
  const std::string word(kSalam);
  for (std::size_t pos = 0; pos < word.size();) {
    const std::size_t start = pos;
    core::decode_utf8(word, pos);
    const std::vector<ShapedGlyph> one = shape_run(*arabic->bytes, arabic->face, word.substr(start, pos - start), true);
    ASSERT_EQ(one.size(), 1u);
    isolated.insert(isolated.begin(), one[0].glyph);
  }
  ASSERT_EQ(isolated.size(), 4u);
  EXPECT_NE(glyph_ids(joined), isolated);
  // The first letter (drawn rightmost) takes its initial form.
  ASSERT_FALSE(joined.empty());
  EXPECT_EQ(joined.back().cluster, 0u);
  EXPECT_NE(joined.back().glyph, isolated.back());
  for (const ShapedGlyph& g : joined) EXPECT_NE(g.glyph, 0u) << "a letter the font lacks";
  // What is not a font gives nothing.
  EXPECT_TRUE(shape_run("not a font", 0, kSalam, true).empty());
}

TEST(ShapedText, LinesAreCutIntoPiecesInVisualOrder) {
  using S = ShapingScript;
  const struct {
    std::string line;
    std::vector<VisualPiece> pieces;
  } cases[] = {
      {"plain text", {{0, 10, false, std::nullopt}}},
      // A left-to-right line keeps its Latin in place and turns the Hebrew word.
      {std::string("abc ") + kShalom + " def",
       {{0, 4, false, std::nullopt}, {4, 12, true, S::Hebrew}, {12, 16, false, std::nullopt}}},
      // A line that starts in Hebrew runs right to left: the Latin word it
      // ends with stands at the left, the space between them in the middle.
      {std::string(kShalom) + " abc", {{9, 12, false, std::nullopt}, {8, 9, true, std::nullopt}, {0, 8, true, S::Hebrew}}},
      // Digits inside Arabic keep their own order.
      {std::string(kSalam) + " 12", {{9, 11, false, std::nullopt}, {8, 9, true, std::nullopt}, {0, 8, true, S::Arabic}}},
      // A left-to-right override draws the Hebrew letters as written; the
      // override and its end are left out.
      {std::string("\xE2\x80\xAD") + kShalom + "\xE2\x80\xAC", {{3, 11, false, S::Hebrew}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(visual_pieces(c.line), c.pieces) << c.line;
  }
  EXPECT_FALSE(needs_visual_order("plain text, \xC3\xA9t\xC3\xA9 and \xE2\x82\xAC 5"));
  EXPECT_TRUE(needs_visual_order(std::string("x ") + kShalom));
  EXPECT_TRUE(needs_visual_order("\xE2\x80\x8F"));  // a right-to-left mark alone
}

TEST(ShapedText, TheToolkitGetsTheShapedGlyphsCharactersInVisualOrder) {
  clear_shaping_fonts();
  // Without a font the letters keep their characters, in visual order.
  EXPECT_EQ(display_text(kShalom), "\xD7\x9D\xD7\x95\xD7\x9C\xD7\xA9");
  EXPECT_EQ(display_text(std::string("a ") + kShalom + "\n" + kShalom),
            "a \xD7\x9D\xD7\x95\xD7\x9C\xD7\xA9\n\xD7\x9D\xD7\x95\xD7\x9C\xD7\xA9");
  EXPECT_EQ(display_text("as written"), "as written");
  const std::optional<ScriptFontBytes> arabic = shaping_test_font("sys-arabic");
  if (!arabic) GTEST_SKIP() << "no Arabic font is installed";
  set_shaping_font(ShapingScript::Arabic, ShapingFont{arabic->bytes, arabic->face, 0xE100, 3000});
  // Each joined glyph becomes its private-use character; the digits stay.
  std::string expected = "12 ";
  for (std::uint32_t g : harfbuzz_glyphs(*arabic, kSalam)) core::append_utf8(expected, 0xE100 + g);
  EXPECT_EQ(display_text(std::string(kSalam) + " 12"), expected);
  EXPECT_EQ(shaped_glyph_character(ShapingScript::Arabic, 5), 0xE105u);
  EXPECT_EQ(shaped_glyph_character(ShapingScript::Arabic, 3000), 0u);
  EXPECT_EQ(shaped_glyph_character(ShapingScript::Hebrew, 5), 0u);
  clear_shaping_fonts();
}

}  // namespace
}  // namespace tabloom::gui
