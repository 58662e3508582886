// The Japanese, Chinese and Korean interfaces draw their ideographs and
// syllables at the interface font's em, as a desktop program draws a
// fallback font at its text's size: an ideograph advances one em and stands
// taller than a Latin capital, rather than shrinking to the fallback face's
// taller line box. A bold interface text in those
// scripts draws every glyph.
#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/unicode.h"
#include "gui/app/internal/app.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/imgui_painter.h"
#include "gui/shell/internal/toolkit_input.h"

namespace tabloom::gui {
namespace {

// The atlas built for the language once its pictures have come from the
// worker (into the room the build left for them, or by a build again);
// false when they never came.
bool build_for_language(const std::string& language) {
  FontBuild build;
  build.glyph_language = language;
  rebuild_toolkit_fonts(build);
  for (int tries = 0; tries < 400; ++tries) {
    if (const std::optional<FontBuild> again = font_build_for_wanted_glyphs()) {
      rebuild_toolkit_fonts(*again);
      return true;
    }
    if (atlas_took_pictures()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

struct LanguageCase {
  const char* language;
  const char* characters;  // of the language's own set
  const char* bold_text;   // a heading in the language
};

TEST(InterfaceEastAsian, IdeographsDrawAtTheInterfaceFontsEm) {
  const LanguageCase cases[] = {
      {"ja", "\xE6\x9D\xB1\xE4\xBA\xAC", "\xE3\x83\x9B\xE3\x83\xBC\xE3\x83\xA0"},  // 東京, ホーム
      {"zh", "\xE4\xB8\xAD\xE6\x96\x87", "\xE5\xBC\x80\xE5\xA7\x8B"},              // 中文, 开始
      {"ko", "\xED\x95\x9C\xEA\xB5\xAD", "\xED\x99\x88"},                          // 한국, 홈
  };
  HeadlessToolkit toolkit(600, 200, false);
  const std::optional<FontVerticalMetrics> ui =
      interface_font_path().empty() ? std::nullopt
                                    : font_vertical_metrics(*font_file_bytes(interface_font_path()), 0);
  ASSERT_TRUE(ui.has_value());
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(c.language);
    ASSERT_TRUE(build_for_language(c.language)) << "the East Asian pictures never arrived";
    ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    // The toolkit sizes the interface font by its line box.
    const float em = font->FontSize / (ui->ascent + ui->descent);
    const ImFontGlyph* capital = font->FindGlyphNoFallback(static_cast<ImWchar>('H'));
    ASSERT_NE(capital, nullptr);
    const float cap_height = capital->Y1 - capital->Y0;
    const std::string_view text = c.characters;
    for (std::size_t at = 0; at < text.size();) {
      const char32_t ch = core::decode_utf8(text, at);
      const ImFontGlyph* g = font->FindGlyphNoFallback(static_cast<ImWchar>(ch));
      ASSERT_NE(g, nullptr) << static_cast<unsigned>(ch);
      // An ideograph advances one em, a Hangul syllable nearly so (the
      // fallback's line box would give them a tenth less).
      EXPECT_NEAR(g->AdvanceX, em, em * 0.07f) << static_cast<unsigned>(ch);
      // Whole pixels: 9 for the capital, 10 to 12 for the ideographs.
      const float ratio = (g->Y1 - g->Y0) / cap_height;
      EXPECT_GT(ratio, 1.1f) << static_cast<unsigned>(ch);
      EXPECT_LT(ratio, 1.40f) << static_cast<unsigned>(ch);
    }
    // A bold heading in the language, drawn by a painter in the bold
    // interface family (a sheet's headings, a pane's title): every glyph.
    (void)take_missing_glyphs_drawn();
    int quads = 0;
    toolkit.frame(InputBatch{}, [&] {
      ImDrawList* list = ImGui::GetWindowDrawList();
      const int first = list->VtxBuffer.Size;
      ImGuiPainter painter(list, [](const view::FontSpec&, std::string_view) -> ImFont* { return nullptr; });
      view::FontSpec bold;
      bold.family = "ui-bold";
      bold.size = 13;
      painter.draw_text(view::TextRun{c.bold_text, bold, view::PointF{20, 60}, 0.0f, 0.0f,
                                      view::Rgba{0, 0, 0, 255}, std::nullopt, std::nullopt});
      quads = (list->VtxBuffer.Size - first) / 4;
    });
    EXPECT_EQ(take_missing_glyphs_drawn(), std::vector<char32_t>{});
    EXPECT_GE(quads, 1);
  }
}

}  // namespace
}  // namespace tabloom::gui
