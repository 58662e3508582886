// Standard-font mapping, widths (checked against the URW AFM files they are
// generated from) and the em-class estimate.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "pdf/fonts.h"

namespace tabloom::pdf {
namespace {

// The tests follow a font from its family name, through the choice of a StandardFont, to the width
// of a glyph and of a whole text. Glyph widths are in thousandths of the font size, and
// text_width_points adds them up and scales them. The em estimate is a separate, coarser measure
// that works from character classes and takes no font. The last test compares the ASCII part of
// the width tables with metric files on the machine and is skipped when they are absent.
TEST(StandardFonts, FamilyFromName) {
  const struct {
    const char* name;
    FontFamily family;
  } cases[] = {
      {"Lucida Console", FontFamily::Courier}, {"Source Code Pro", FontFamily::Courier},
      {"Consolas", FontFamily::Courier},       {"DejaVu Sans Mono", FontFamily::Courier},
      {"Book Antiqua", FontFamily::Times},     {"Times New Roman", FontFamily::Times},
      {"Cambria", FontFamily::Times},          {"Sans Serif", FontFamily::Helvetica},
      {"Liberation Sans Serif", FontFamily::Helvetica}, {"Arial", FontFamily::Helvetica},
      {"Calibri", FontFamily::Helvetica},      {"", FontFamily::Helvetica},
      {"GEORGIA", FontFamily::Times},
  };
  // Case does not matter, as GEORGIA shows. "Sans Serif" must not end up as Times through its
  // second word, and "DejaVu Sans Mono" must be Courier in spite of "Sans". A name that matches
  // nothing, or an empty one, gives Helvetica.
  for (const auto& c : cases) EXPECT_EQ(font_family_for_name(c.name), c.family) << c.name;
}

TEST(StandardFonts, IndexFromFamilyAndStyle) {
  EXPECT_EQ(pdf_font_for("Arial", false, false), StandardFont::Helvetica);
  EXPECT_EQ(pdf_font_for("Arial", true, true), StandardFont::HelveticaBoldOblique);
  EXPECT_EQ(pdf_font_for("Georgia", false, true), StandardFont::TimesItalic);
  EXPECT_EQ(pdf_font_for("Courier New", true, false), StandardFont::CourierBold);
  EXPECT_EQ(base_font_name(StandardFont::CourierBoldOblique), "Courier-BoldOblique");
}

// U+4E2D has no WinAnsi byte, so it gets a substitute width that depends on the font: 556 in
// Helvetica, 500 in Times-Bold, 600 in Courier. That agrees with the "?" printed in its place, and
// layout and output stay in step.
TEST(StandardFonts, GlyphWidths) {
  const struct {
    StandardFont font;
    char32_t cp;
    int width;
  } cases[] = {
      {StandardFont::Helvetica, ' ', 278},        {StandardFont::TimesBold, ' ', 250},
      {StandardFont::Helvetica, '\'', 191},       {StandardFont::HelveticaBold, '\'', 238},
      {StandardFont::TimesRoman, '\'', 180},      {StandardFont::TimesBold, '\'', 278},
      {StandardFont::TimesBold, '`', 333},        {StandardFont::Helvetica, '@', 1015},
      {StandardFont::HelveticaBold, '@', 975},    {StandardFont::TimesRoman, '@', 921},
      {StandardFont::TimesBold, '@', 930},        {StandardFont::TimesBold, 'W', 1000},
      {StandardFont::Helvetica, 'i', 222},        {StandardFont::HelveticaBold, 'i', 278},
      {StandardFont::Helvetica, 0xE9, 556},       {StandardFont::TimesBold, 0x4E2D, 500},
      {StandardFont::Helvetica, 0x4E2D, 556},     {StandardFont::HelveticaBold, 0x20AC, 556},
      {StandardFont::TimesItalic, 0x2122, 1000},  {StandardFont::CourierOblique, 0x4E2D, 600},
      {StandardFont::Helvetica, 0xC6, 944},       {StandardFont::Helvetica, 0x201C, 355},
  };
  // The cast makes a failure print the code point as a number.
  for (const auto& c : cases) EXPECT_EQ(glyph_width(c.font, c.cp), c.width) << static_cast<int>(c.cp);
}

// "Hello" adds up to 722 + 556 + 222 + 222 + 556 = 2278 thousandths, which is 22.78 points at size
// 10. Courier is 600 for each glyph: 3 * 0.6 * 12 = 21.6.
TEST(StandardFonts, TextWidths) {
  EXPECT_FLOAT_EQ(text_width_points(StandardFont::Helvetica, 10, "Hello"), 22.78f);
  EXPECT_FLOAT_EQ(text_width_points(StandardFont::CourierBold, 12, "abc"), 21.6f);
  EXPECT_EQ(text_width_points(StandardFont::TimesRoman, 12, ""), 0.0f);
  // The slanted faces have to measure the same as the upright ones, compared exactly and not
  // within a tolerance.
  EXPECT_EQ(text_width_points(StandardFont::TimesItalic, 9, "Ledger 2024"),
            text_width_points(StandardFont::TimesRoman, 9, "Ledger 2024"));
  EXPECT_EQ(text_width_points(StandardFont::HelveticaOblique, 9, "Ledger"),
            text_width_points(StandardFont::Helvetica, 9, "Ledger"));
}

// Zero-width and combining characters add nothing. é counts as a full em like a CJK character,
// although plain letters such as b are near half of one.
TEST(EmEstimate, ClassesAndPixels) {
  const struct {
    char32_t cp;
    float em;
  } cases[] = {{0x200B, 0}, {0x64B, 0}, {0xFDFD, 11}, {0xFD40, 1.6f}, {0xFDF0, 1.2f}, {0x665, 0.56f},
               {0x628, 0.48f}, {' ', 0.38f}, {'i', 0.28f}, {'W', 0.85f}, {'A', 0.65f}, {'7', 0.56f},
               {'b', 0.52f}, {0x4E2D, 1.0f}, {0xE9, 1.0f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(glyph_em_width(c.cp), c.em) << static_cast<int>(c.cp);
  // 0.65 + 0.52 = 1.17 em; times 11 points and 4/3 pixels per point that is 17.16 pixels. Bold
  // adds 7 percent.
  EXPECT_NEAR(estimate_text_width("Ab", 11, false), 17.16f, 1e-4f);
  EXPECT_NEAR(estimate_text_width("Ab", 11, true), 17.16f * 1.07f, 1e-4f);
}

// The generated tables hold the AFM widths by WinAnsi glyph name.
TEST(StandardFonts, TablesMatchTheAfmFiles) {
  const std::filesystem::path dir = "/usr/share/fonts/type1/urw-base35";
  if (!std::filesystem::exists(dir / "NimbusSans-Regular.afm")) {
    GTEST_SKIP() << "fonts-urw-base35 is not installed; the width tables are not compared with its AFM files";
  }
  // The glyph names stand in code point order from 32 to 126, and the loop below pairs them with
  // code points by position alone. A name missing or out of place would shift every comparison
  // after it.
  std::string names =
      "space exclam quotedbl numbersign dollar percent ampersand quotesingle parenleft parenright asterisk plus "
      "comma hyphen period slash zero one two three four five six seven eight nine colon semicolon less equal "
      "greater question at";
  for (char c = 'A'; c <= 'Z'; ++c) names += std::string(" ") + c;
  names += " bracketleft backslash bracketright asciicircum underscore grave";
  for (char c = 'a'; c <= 'z'; ++c) names += std::string(" ") + c;
  names += " braceleft bar braceright asciitilde";
  const struct {
    const char* afm;
    StandardFont font;
  } files[] = {{"NimbusSans-Regular.afm", StandardFont::Helvetica},
               {"NimbusSans-Bold.afm", StandardFont::HelveticaBold},
               {"NimbusRoman-Regular.afm", StandardFont::TimesRoman},
               {"NimbusRoman-Bold.afm", StandardFont::TimesBold}};
  for (const auto& f : files) {
    std::map<std::string, int> widths;
    // Only the regular sans file was looked for above. If one of the others is absent, its map
    // stays empty and the first ASSERT below stops the test.
    std::ifstream in(dir / f.afm);
    for (std::string line; std::getline(in, line);) {
      // Glyph lines have the form "C 32 ; WX 278 ; N space ; ...". Glyphs without a code carry -1
      // there and are read as well, since the lookup goes by name.
      if (line.rfind("C ", 0) != 0) continue;
      const std::size_t wx = line.find("WX "), n = line.find("; N ");
      if (wx == std::string::npos || n == std::string::npos) continue;
      // The name starts 4 characters after the "; N " match and ends at the next space, which the
      // stream extraction takes care of.
      std::istringstream name(line.substr(n + 4));
      std::string glyph;
      name >> glyph;
      widths[glyph] = std::stoi(line.substr(wx + 3));
    }
    std::istringstream glyphs(names);
    std::string glyph;
    for (char32_t cp = 32; glyphs >> glyph; ++cp) {
      // Checked first, because widths[glyph] would quietly insert a 0 for a missing name.
      ASSERT_TRUE(widths.count(glyph)) << f.afm << " " << glyph;
      EXPECT_EQ(glyph_width(f.font, cp), widths[glyph]) << f.afm << " " << glyph;
    }
  }
}

}  // namespace
}  // namespace tabloom::pdf
