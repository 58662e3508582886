// The colour palette's swatches and keyboard focus, and the print
// preview's and keytip mode's small computations.
#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "gui/widgets/internal/palette.h"
#include "gui/chrome/internal/preview_helpers.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

// Drives the palette's keyboard step with one simulated key at a time, passing the focus by hand,
// since the step takes it as an argument and returns the next one. The preview checks give the
// helpers parsed page settings, a workbook built through the engine and an altered copy of its
// sheet. The keytip checks index into one fixed batch of events, so their expected numbers are
// positions in that batch. A letter other than L, R, U, D or E leaves all five key flags false.
PaletteKeys key_press(char which) {
  PaletteKeys k;
  k.left = which == 'L';
  k.right = which == 'R';
  k.up = which == 'U';
  k.down = which == 'D';
  k.enter = which == 'E';
  return k;
}

TEST(ColourPalette, KeyboardFocusAndChoices) {
  const model::Theme theme = model::Theme::default_theme();
  // No focus: the first arrow only sets it.
  PaletteStep s = palette_keyboard_step(theme, std::nullopt, key_press('D'));
  EXPECT_EQ(s.focus, (PaletteFocus{0, 0}));
  s = palette_keyboard_step(theme, s.focus, key_press('D'));
  EXPECT_EQ(s.focus, (PaletteFocus{1, 0}));
  EXPECT_EQ(palette_keyboard_step(theme, std::nullopt, key_press('R')).focus, (PaletteFocus{0, 1}));
  // With no focus, Left enters at the far end of the top row, column 9, while Down and Right enter
  // at the near end.
  EXPECT_EQ(palette_keyboard_step(theme, std::nullopt, key_press('L')).focus, (PaletteFocus{0, 9}));
  // Wrapping columns, clamped rows.
  EXPECT_EQ(palette_keyboard_step(theme, PaletteFocus{3, 0}, key_press('L')).focus, (PaletteFocus{3, 9}));
  EXPECT_EQ(palette_keyboard_step(theme, PaletteFocus{3, 9}, key_press('R')).focus, (PaletteFocus{3, 0}));
  // Row 6 is the last one, so Down from it keeps both row and column instead of wrapping as Left
  // and Right do.
  EXPECT_EQ(palette_keyboard_step(theme, PaletteFocus{6, 2}, key_press('D')).focus, (PaletteFocus{6, 2}));
  EXPECT_EQ(palette_keyboard_step(theme, PaletteFocus{0, 2}, key_press('U')).focus, (PaletteFocus{0, 2}));
  // Enter chooses the focused swatch and drops the focus; without a focus nothing.
  const PaletteStep accent = palette_keyboard_step(theme, PaletteFocus{0, 4}, key_press('E'));
  EXPECT_EQ(accent.chosen, "#156082");
  EXPECT_FALSE(accent.focus.has_value());
  EXPECT_EQ(palette_keyboard_step(theme, PaletteFocus{6, 0}, key_press('E')).chosen, "#C00000");
  EXPECT_FALSE(palette_keyboard_step(theme, std::nullopt, key_press('E')).chosen.has_value());
  // Tints: lighter rows 1..3, darker rows 4 and 5, all upper-case hexadecimal.
  const std::string base = palette_color_text(theme, {0, 4});
  const std::string light = palette_color_text(theme, {1, 4});
  const std::string dark = palette_color_text(theme, {5, 4});
  EXPECT_NE(light, base);
  EXPECT_NE(dark, base);
  // Each text is "#RRGGBB": offset 1 reads red and offset 5 blue. For an accent of #156082, red is
  // 0x15 = 21 and must rise in the light tint, while blue is 0x82 = 130 and must fall in the dark
  // one.
  EXPECT_GT(std::stoi(light.substr(1, 2), nullptr, 16), std::stoi(base.substr(1, 2), nullptr, 16));
  EXPECT_LT(std::stoi(dark.substr(5, 2), nullptr, 16), std::stoi(base.substr(5, 2), nullptr, 16));
}

TEST(PrintPreview, ScaleMarginsSheetAndMerges) {
  struct Case {
    std::string_view page;
    float factor;
  };
  // Scale is a percentage held between 0.1 and 4: 75 gives 0.75, 5 is raised to 0.1 and 500 cut to
  // 4. Zero, negative, absent or text values fall back to 1.
  for (const Case& c : {Case{R"({"scale":0})", 1}, Case{R"({"scale":-20})", 1}, Case{R"({})", 1},
                        Case{R"({"scale":"50"})", 1}, Case{R"({"scale":500})", 4}, Case{R"({"scale":5})", 0.1f},
                        Case{R"({"scale":75})", 0.75f}}) {
    EXPECT_FLOAT_EQ(preview_scale(core::json::parse(c.page).value()), c.factor) << c.page;
  }
  engine::Engine e;
  e.new_workbook();
  ASSERT_TRUE(engine::execute(e, "home.insertSheet", core::json::parse(R"({"name":"Report"})").value()).ok());
  const model::Workbook& wb = *e.active_document()->workbook;
  const model::Sheet* found = preview_sheet(wb, core::json::parse(R"({"sheet":"REPORT"})").value());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name, "Report");
  EXPECT_EQ(preview_sheet(wb, core::json::parse(R"({"sheet":"Nope"})").value()), nullptr);
  // A number is not taken as a sheet index, and neither it nor an unknown name falls back to
  // another sheet.
  EXPECT_EQ(preview_sheet(wb, core::json::parse(R"({"sheet":3})").value()), nullptr);

  model::Sheet sheet = *found;
  sheet.print.margins[0] = 5;
  sheet.print.margins[1] = -1;
  sheet.print.margins[2] = std::numeric_limits<float>::quiet_NaN();
  // Margins are in inches, at 72 points each, then scaled: 5 is cut to 3, so 3 * 72 * 0.5 = 108. A
  // negative margin becomes 0, and NaN becomes 0.75 inch, or 54 at scale 1.
  EXPECT_FLOAT_EQ(preview_margin(sheet, MarginSide::Left, 0.5f), 3 * 72 * 0.5f);
  EXPECT_FLOAT_EQ(preview_margin(sheet, MarginSide::Right, 0.5f), 0);
  EXPECT_FLOAT_EQ(preview_margin(sheet, MarginSide::Top, 1), 0.75f * 72);
  EXPECT_FLOAT_EQ(preview_column_width(sheet, 0, 2), sheet.col_width(0) * 2);

  const core::RangeRef merged = core::RangeRef::parse_a1("B2:C3").value();
  const auto cell = [](std::string_view a1) { return core::CellRef::parse_a1(a1).value(); };
  EXPECT_TRUE(is_merge_anchor(merged, cell("B2")));
  EXPECT_FALSE(is_covered_by_merge(merged, cell("B2")));
  EXPECT_TRUE(is_covered_by_merge(merged, cell("C3")));
  EXPECT_TRUE(is_covered_by_merge(merged, cell("B3")));
  EXPECT_FALSE(is_covered_by_merge(merged, cell("D2")));
  EXPECT_FALSE(is_merge_anchor(merged, cell("D2")));
}

TEST(PrintPreview, ExportOptionButtonsAreLabelledByTheirTitleAlone) {
  const WidgetInfo info = page_button_widget_info("Create PDF/XPS Document");
  EXPECT_EQ(info, (WidgetInfo{"button", "Create PDF/XPS Document", true}));
  EXPECT_EQ(page_button_widget_info("").label, "");
}

TEST(KeytipInput, TextPairsWithTheKeyThatTypedIt) {
  const Modifiers none;
  // Pairing goes by position, not by letter: the text at 4 finds a release at 3, so it looks
  // forward, past the Shift release at 5, and takes the R press at 6.
  const InputBatch events = {
      InputEvent::key_event(Key::H, true, none),         InputEvent::key_event(Key::ShiftLeft, true, none),
      InputEvent::text_event("h"),                       InputEvent::key_event(Key::A, false, none),
      InputEvent::text_event("a"),                       InputEvent::key_event(Key::ShiftRight, false, none),
      InputEvent::key_event(Key::R, true, none),
  };
  EXPECT_FALSE(is_not_modifier_event(events[1]));
  EXPECT_TRUE(is_not_modifier_event(events[0]));
  EXPECT_TRUE(is_not_modifier_event(events[2]));
  // A Shift between the press and its text does not keep them apart.
  EXPECT_EQ(key_press_for_text(events, 2), 0u);
  // Before "a" stands a release: the press after it (past the Shift) types it.
  EXPECT_EQ(key_press_for_text(events, 4), 6u);
  EXPECT_FALSE(key_press_for_text(InputBatch{InputEvent::text_event("x")}, 0));
}

}  // namespace
}  // namespace tabloom::gui
