// The interface palette's two value sets: the accents, what stays the same
// in both (the sheet is white with black text and the green selection in
// the dark interface too), the two translucent roles, and the RGB triple
// conversion.
#include <gtest/gtest.h>

#include "gui/widgets/internal/interface_palette.h"

namespace tabloom::gui {
namespace {

TEST(ChromePalette, AccentsAndDarkFlagOfTheTwoSets) {
  EXPECT_EQ(Palette::light().accent, (Rgba{0x10, 0x7C, 0x41, 255}));
  EXPECT_FALSE(Palette::light().is_dark);
  EXPECT_EQ(Palette::dark().accent, (Rgba{0x5C, 0xC5, 0x87, 255}));
  EXPECT_TRUE(Palette::dark().is_dark);
  EXPECT_EQ(&Palette::of(true), &Palette::dark());
  // The light accent is the selection's green.
  EXPECT_EQ(Palette::light().accent, Palette::light().sheet.selection_border);
}

TEST(ChromePalette, TheSheetLooksTheSameInBothInterfaces) {
  const Palette& d = Palette::dark();
  const Palette& l = Palette::light();
  EXPECT_EQ(d.sheet.background, l.sheet.background);
  EXPECT_EQ(d.sheet.background, (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(d.sheet.gridline, l.sheet.gridline);
  EXPECT_EQ(d.sheet.selection_border, l.sheet.selection_border);
  EXPECT_EQ(d.sheet.text, l.sheet.text);
  // The chrome itself differs: dark surfaces under light text.
  EXPECT_NE(d.tab_strip_bg, l.tab_strip_bg);
  EXPECT_LT(d.status_bar_bg.r, 64);
  EXPECT_GT(d.text.r, 200);
}

TEST(ChromePalette, OnlySelectionFillAndShadowAreTranslucent) {
  EXPECT_EQ(Palette::dark().sheet.selection_fill.a, 36);
  EXPECT_EQ(Palette::light().sheet.selection_fill.a, 28);
  EXPECT_EQ(Palette::dark().shadow, (Rgba{0, 0, 0, 90}));
  EXPECT_EQ(Palette::light().shadow, (Rgba{0, 0, 0, 40}));
  EXPECT_EQ(Palette::light().notices.danger, (Rgba{0xC4, 0x2B, 0x1C, 255}));
}

TEST(ChromePalette, RgbTripleLowestByteIsRedAndTheHighestIsIgnored) {
  EXPECT_EQ(color_from_rgb_triple(0xFF332211), (Rgba{17, 34, 51, 255}));
  EXPECT_EQ(color_from_rgb_triple(0x00332211), (Rgba{17, 34, 51, 255}));
  EXPECT_EQ(color_from_rgb_hex(0x112233), (Rgba{0x11, 0x22, 0x33, 255}));
}

}  // namespace
}  // namespace tabloom::gui
