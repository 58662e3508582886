// The interface fonts through the frames: built for the language, put in
// use, then built again for the workbook's families; nothing is drawn until
// they are settled, and a change of the East Asian glyphs the language needs (Japanese,
// Chinese, Korean or none) builds them again.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "view/font_choice.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;

// What one frame asked of the shell's fonts and whether it drew.
struct FontFrame {
  std::optional<FontBuild> build;
  bool draws = false;
};

FontFrame font_frame(Harness& h) {
  h.frame();
  FontFrame f;
  f.build = h.app.window.fonts;
  f.draws = h.app.frame_draws();
  return f;
}

// An interface command sent over the control channel, served in one frame.
bool ui_command(Harness& h, std::string_view id, JsonValue params = JsonValue::object()) {
  JsonValue p = JsonValue::object();
  p.set("command", std::string(id));
  p.set("params", std::move(params));
  return test::reply_ok(h.call("command", std::move(p)));
}

JsonValue language(std::string_view code) {
  JsonValue p = JsonValue::object();
  p.set("language", std::string(code));
  return p;
}

TEST(InterfaceFontState, LanguageThenWorkbookFamiliesThenDrawing) {
  set_installed_font_families({});  // the scan has finished (with whatever a test of this process set)
  Harness h;
  FontFrame f = font_frame(h);
  ASSERT_TRUE(f.build.has_value());
  EXPECT_EQ(f.build->glyph_language, "");
  EXPECT_TRUE(f.build->families.empty());  // the interface fonts alone first
  EXPECT_FALSE(f.draws);
  EXPECT_TRUE(h.app.window.repaint);  // the next frame comes without input
  EXPECT_EQ(h.app.fonts.glyph_language, std::optional<std::string>(""));

  f = font_frame(h);  // the fonts are in use
  EXPECT_FALSE(f.build.has_value());
  EXPECT_TRUE(h.app.fonts.ready);

  f = font_frame(h);  // the workbook's families are added and settle for a frame
  ASSERT_TRUE(f.build.has_value());
  EXPECT_FALSE(f.build->families.empty());
  EXPECT_EQ(f.build->families, h.app.workbook_font_families());
  EXPECT_FALSE(f.draws);

  f = font_frame(h);
  EXPECT_FALSE(f.build.has_value());
  EXPECT_TRUE(f.draws);
  EXPECT_TRUE(font_frame(h).draws);
}

TEST(InterfaceFontState, ToAndFromJapaneseBuildsTheFontsAgain) {
  set_installed_font_families({});
  Harness h;
  h.frames(4);
  ASSERT_TRUE(h.app.frame_draws());

  // The language changes in the frame's control pump; the next frame
  // builds the Japanese interface fonts, then the workbook's families
  // again, with the Japanese glyphs.
  ASSERT_TRUE(ui_command(h, "app.language.japanese"));
  FontFrame f = font_frame(h);
  ASSERT_TRUE(f.build.has_value());
  EXPECT_EQ(f.build->glyph_language, "ja");
  EXPECT_TRUE(f.build->families.empty());
  EXPECT_FALSE(f.draws);
  EXPECT_FALSE(font_frame(h).build.has_value());
  f = font_frame(h);
  ASSERT_TRUE(f.build.has_value());
  EXPECT_EQ(f.build->glyph_language, "ja");
  EXPECT_EQ(f.build->families, h.app.workbook_font_families());
  h.frames(2);
  EXPECT_TRUE(h.app.frame_draws());

  // A workbook font met while Japanese is shown keeps the Japanese glyphs.
  JsonValue p = JsonValue::object();
  p.set("range", "A1");
  p.set("name", "Georgia");
  ASSERT_TRUE(h.app.run_engine_command("home.fontName", std::move(p)).ok());
  f = font_frame(h);
  ASSERT_TRUE(f.build.has_value());
  EXPECT_EQ(f.build->glyph_language, "ja");
  h.frames(2);

  // Another language that is not Japanese: built again without them.
  ASSERT_TRUE(ui_command(h, "app.language.set", language("de")));
  f = font_frame(h);
  ASSERT_TRUE(f.build.has_value());
  EXPECT_EQ(f.build->glyph_language, "");
  h.frames(4);
  ASSERT_TRUE(h.app.frame_draws());

  // Between two languages that are not Japanese the fonts stay.
  ASSERT_TRUE(ui_command(h, "app.language.set", language("es")));
  for (int i = 0; i < 3; ++i) {
    f = font_frame(h);
    EXPECT_FALSE(f.build.has_value());
    EXPECT_TRUE(f.draws);
  }
}

// Between two East Asian languages the fonts are built again: each carries
// only its own language's glyphs.
TEST(InterfaceFontState, ChineseKoreanAndJapaneseEachBuildTheirOwnGlyphs) {
  set_installed_font_families({});
  Harness h;
  h.frames(4);
  ASSERT_TRUE(h.app.frame_draws());
  for (std::string_view code : {"zh", "ko", "ja", "zh"}) {
    ASSERT_TRUE(ui_command(h, "app.language.set", language(code)));
    FontFrame f = font_frame(h);
    ASSERT_TRUE(f.build.has_value()) << code;
    EXPECT_EQ(f.build->glyph_language, code);
    EXPECT_FALSE(f.draws);
    h.frames(4);
    EXPECT_TRUE(h.app.frame_draws()) << code;
    EXPECT_EQ(h.app.fonts.glyph_language, std::optional<std::string>(code));
  }
  // Locale tags name no glyph language; only the interface codes do.
  EXPECT_EQ(east_asian_glyph_language("zh-CN"), "");
  EXPECT_EQ(east_asian_glyph_language("de"), "");
}

// An East Asian interface takes its glyphs from the file a cell's kana,
// ideographs or Hangul fall back to on screen and on paper; other
// languages take none.
TEST(InterfaceFontState, EastAsianGlyphsComeFromTheScriptsFallbackFile) {
  const struct {
    std::string_view code;
    char32_t sample;
  } cases[] = {{"ja", 0x3042}, {"zh", 0x4E2D}, {"ko", 0xD55C}};
  for (const auto& c : cases) {
    const view::FontFileChoice* printed = view::fallback_file_for(c.sample, false, false);
    const std::optional<FontFace> chosen = east_asian_font(c.code);
    ASSERT_EQ(chosen.has_value(), printed != nullptr) << c.code;
    if (printed == nullptr) continue;
    EXPECT_EQ(chosen->path, printed->path) << c.code;
    EXPECT_EQ(chosen->index, printed->index) << c.code;
  }
  EXPECT_FALSE(east_asian_font("de").has_value());
  EXPECT_FALSE(east_asian_font("en").has_value());
}

}  // namespace
}  // namespace tabloom::gui
