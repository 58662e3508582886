// The named font families' rules: the family a workbook font draws in, the
// substitutes of families without a file, the script fallback names and
// the size at which a merged fallback draws at its family's em.
#include "gui/chrome/fonts/internal/font_families.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gui/chrome/fonts/internal/font_registry.h"

namespace tabloom::gui {
namespace {

TEST(FontFamilies, AWorkbookFontDrawsInTheFamilyItsNameCallsFor) {
  const std::set<std::string> kept = loaded_font_families();
  set_loaded_font_families({});
  const struct {
    std::string_view name;
    bool bold, italic;
    std::string_view family;
  } cases[] = {
      {"Calibri", false, false, "cell"},
      {"Calibri", true, false, "cell-bold"},
      {"Calibri", false, true, "cell-italic"},
      {"Calibri", true, true, "cell-bold-italic"},
      {"Arial", true, false, "cell-bold"},
      {"Helvetica", false, true, "cell-italic"},
      {"Courier New", true, false, "mono"},  // no bold monospaced family: bold is dropped
      {"Consolas", false, false, "mono"},
      {"DejaVu Sans Mono", false, true, "mono"},
      {"Times New Roman", true, true, "serif"},
      {"Georgia", false, true, "serif"},
      {"Cambria", true, false, "serif"},
      {"EB Garamond", true, true, "serif"},
      {"Liberation Serif", false, false, "serif"},
      {"Sans Serif", false, false, "cell"},  // "serif", but a sans serif one
      {"Grotesk Sans Serif", true, false, "cell-bold"},
      {"COURIER", false, false, "mono"},  // names compared ignoring case
      {"", true, false, "cell-bold"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cell_font_family(c.name, c.bold, c.italic), c.family) << c.name << " " << c.bold << c.italic;
  }
  // A workbook family that is loaded draws in its own style, even one the
  // name rule would send elsewhere.
  set_loaded_font_families({"Arial", "Courier New"});
  EXPECT_EQ(cell_font_family("Arial", true, false), "fnt:Arial:bn");
  EXPECT_EQ(cell_font_family("Courier New", false, true), "fnt:Courier New:ni");
  EXPECT_EQ(cell_font_family("Calibri", true, false), "cell-bold");
  set_loaded_font_families(kept);
}

TEST(FontFamilies, SubstitutesAndScriptFallbackNames) {
  ASSERT_EQ(named_font_families().size(), 8u);
  EXPECT_EQ(named_font_families().front(), "ui");
  EXPECT_EQ(named_font_families().back(), "mono");
  const struct {
    std::string_view family, substitute;
  } subs[] = {{"ui", ""},        {"ui-bold", "ui"},           {"cell", ""},  {"cell-bold", "cell"},
              {"cell-italic", "cell"}, {"cell-bold-italic", "cell"}, {"serif", ""}, {"mono", ""}};
  for (const auto& s : subs) EXPECT_EQ(family_substitute(s.family), s.substitute) << s.family;
  for (std::string_view name : {"sys-cjk-han-ja", "sys-cjk-hangul", "sys-thai", "sys-hebrew", "sys-arabic"}) {
    EXPECT_TRUE(is_script_fallback_family(name)) << name;
  }
  for (std::string_view name : {"sys-symbols", "sys-symbols-2", "cell", "sys-thai@cell", "sys-cjk"}) {
    EXPECT_FALSE(is_script_fallback_family(name)) << name;
  }
  EXPECT_EQ(aligned_copy_name("sys-thai", "cell-bold"), "sys-thai@cell-bold");
}

TEST(FontFamilies, AMergedFallbackDrawsAtItsFamilysEm) {
  // DejaVu Sans's and Noto Sans Arabic's own measures, and a face like the first.
  const auto dejavu = vertical_metrics_from_units(1901, -483, 0, 2048);
  const auto arabic = vertical_metrics_from_units(1374, -738, 0, 1000);
  const auto carlito = vertical_metrics_from_units(1536, -512, 452, 2048);
  ASSERT_TRUE(dejavu && arabic && carlito);
  EXPECT_NEAR(dejavu->ascent, 0.928f, 0.001f);
  EXPECT_NEAR(dejavu->descent, 0.236f, 0.001f);
  EXPECT_NEAR(carlito->line_height, 2500.0f / 2048, 0.0001f);
  EXPECT_FALSE(vertical_metrics_from_units(800, -200, 0, 0));
  // The toolkit's 14 pixels are DejaVu's ascent and descent, 12.03 pixels
  // an em; the Arabic face's 2.112-em box must then be 25.4 pixels.
  const std::optional<float> px = aligned_fallback_pixels(dejavu, arabic, 14.0f);
  ASSERT_TRUE(px);
  EXPECT_NEAR(*px, 14.0f * 2.112f / (2384.0f / 2048), 0.01f);
  EXPECT_NEAR(*px / 2.112f, 14.0f / (2384.0f / 2048), 0.01f);  // one em in both
  // The line gap is no part of the toolkit's size; a like face keeps the size.
  EXPECT_NEAR(*aligned_fallback_pixels(carlito, dejavu, 14.0f), 14.0f * (2384.0f / 2048), 0.01f);
  EXPECT_FLOAT_EQ(*aligned_fallback_pixels(dejavu, dejavu, 14.0f), 14.0f);
  // Odd measures are held, missing or flat ones give nothing.
  EXPECT_FLOAT_EQ(*aligned_fallback_pixels(dejavu, vertical_metrics_from_units(20000, -20000, 0, 1000), 10.0f), 25.0f);
  EXPECT_FALSE(aligned_fallback_pixels(dejavu, std::nullopt, 14.0f));
  EXPECT_FALSE(aligned_fallback_pixels(vertical_metrics_from_units(0, 0, 0, 1000), dejavu, 14.0f));
}

}  // namespace
}  // namespace tabloom::gui
