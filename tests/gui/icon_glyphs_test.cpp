// The letters and signs the icons draw (the sum sign of AutoSum and Math &
// Trig, the "A" of the font colour ...) have glyphs in the interface family
// each names, so no icon shows the missing-glyph mark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/app/internal/app.h"
#include "gui/icons/internal/icons.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/toolkit_input.h"

namespace tabloom::gui {
namespace {

class IconTextRecorder final : public IconPainter {
 public:
  std::vector<std::pair<std::string, std::string>> texts;  // (family, text)
  void polyline(std::span<const IconPoint>, IconColor, float, bool) override {}
  void convex_fill(std::span<const IconPoint>, IconColor) override {}
  void rect_fill(IconPoint, IconPoint, IconColor, float) override {}
  void rect_outline(IconPoint, IconPoint, IconColor, float, float) override {}
  void circle_fill(IconPoint, float, IconColor) override {}
  void circle_outline(IconPoint, float, IconColor, float) override {}
  void text(IconPoint, std::string_view t, float, IconColor, std::string_view family) override {
    texts.emplace_back(std::string(family), std::string(t));
  }
};

TEST(IconGlyphs, EveryIconTextHasItsGlyphsInItsFamily) {
  HeadlessToolkit toolkit(800, 600, false);
  rebuild_toolkit_fonts(FontBuild{});
  IconTextRecorder recorder;
  for (std::size_t i = 0; i < kIconCount; ++i) {
    paint_icon(recorder, IconRect{0, 0, 16, 16}, static_cast<Icon>(i), IconColor{});
  }
  ASSERT_FALSE(recorder.texts.empty());
  // As a frame that draws them would, the icons' texts ask for their
  // characters and the atlas is built again with them.
  for (const auto& [family, text] : recorder.texts) note_wanted_glyphs(text);
  if (atlas_lacks_asked_glyphs()) rebuild_toolkit_fonts(FontBuild{});
  bool sum_sign = false;
  for (const auto& [family, text] : recorder.texts) {
    EXPECT_TRUE(family_draws_text(family, text)) << family << ": " << text;
    if (text == "\u03A3") sum_sign = true;
  }
  EXPECT_TRUE(sum_sign) << "the sum icon draws its sign";
}

}  // namespace
}  // namespace tabloom::gui
