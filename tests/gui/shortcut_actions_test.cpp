// The keyboard map's layout rules (physical keys, AltGr) and the actions
// that need the interface's own state: dates and times typed into an edit,
// page moves, zoom steps, the cell menu and the in-cell list.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "gui/shortcuts/internal/shortcuts.h"

namespace tabloom::gui {
namespace {

using test::Harness;
using test::object_of;

Modifiers ctrl_keys(bool shift = false) { return Modifiers{false, true, shift, false, true}; }
Modifiers ctrl_alt_keys() { return Modifiers{true, true, false, false, true}; }
Modifiers alt_keys(bool shift = false) { return Modifiers{true, false, shift, false, false}; }

void run_command_ok(Harness& h, std::string_view id, std::string_view params) {
  core::Result<core::json::JsonValue> r = engine::execute(h.app.engine, id, object_of(params));
  ASSERT_TRUE(r.ok()) << id << ": " << r.error();
}

TEST(ShortcutActions, PhysicalKeysDecideExceptForNavigation) {
  // A layout that gives ">" where a US layout has the period key.
  const std::optional<KeyAction> bigger = shortcut_action(Key::None, Key::Period, ctrl_keys(true), false);
  ASSERT_TRUE(bigger);
  EXPECT_EQ(bigger->id, "home.increaseFontSize");
  // A French layout's A key sits where the US layout has Q: Ctrl+Shift+L by place.
  EXPECT_EQ(shortcut_action(Key::Semicolon, Key::L, ctrl_keys(true), false)->id, "data.filter");
  // Arrows are taken as the layout gives them, whatever the place says.
  EXPECT_EQ(shortcut_action(Key::ArrowLeft, Key::Num8, alt_keys(true), false)->id, "data.ungroup");
  EXPECT_FALSE(shortcut_action(function_key(13), std::nullopt, ctrl_keys(), false));
  EXPECT_FALSE(shortcut_action(function_key(35), std::nullopt, Modifiers{}, false));
}

// Paste Special opens only with something to paste.
void copy_a_cell(Harness& h) { run_command_ok(h, "edit.copy", R"({"range":"A1"})"); }

TEST(ShortcutActions, AltGrTypingIsNotAShortcut) {
  Harness h;
  copy_a_cell(h);
  EXPECT_FALSE(perform_key_action(shortcut_parts_of(h.app), Key::V, ctrl_alt_keys(), std::nullopt, true));
  EXPECT_FALSE(h.app.dialog.has_value());
  EXPECT_TRUE(perform_key_action(shortcut_parts_of(h.app), Key::V, ctrl_alt_keys(), std::nullopt, false));
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "pasteSpecial");
}

TEST(ShortcutActions, FrameInputCarriesPlaceAndTypedText) {
  Harness h;
  // AltGr+Q on a German layout: Ctrl+Alt with the typed "@" in the same frame.
  InputEvent altgr = InputEvent::key_event(Key::Q, true, ctrl_alt_keys());
  h.app.control.injected_input.push_back({altgr, InputEvent::text_event("@")});
  h.frame();
  EXPECT_FALSE(h.app.dialog.has_value());
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(h.app.editing.cell_editor->text, "@");
  h.app.cancel_cell_edit();
  // Ctrl+Alt+V alone opens Paste Special (it is not Ctrl+V's paste).
  copy_a_cell(h);
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::V, true, ctrl_alt_keys())});
  h.frame();
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "pasteSpecial");
  h.app.dialog.reset();
  // A key whose place is the US layout's F, with Ctrl+Shift, opens Format Cells on its Font tab.
  InputEvent placed = InputEvent::key_event(Key::None, true, ctrl_keys(true));
  placed.physical = Key::F;
  h.app.control.injected_input.push_back({placed});
  h.frame();
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "formatCells");
}

TEST(ShortcutActions, TimeAndDateStartAnEdit) {
  Harness h;
  EXPECT_TRUE(perform_key_action(shortcut_parts_of(h.app), Key::Semicolon, ctrl_keys(true)));
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  const std::string time = h.app.editing.cell_editor->text;
  EXPECT_NE(time.find(':'), std::string::npos) << time;
  EXPECT_TRUE(time.ends_with("AM") || time.ends_with("PM")) << time;
  EXPECT_EQ(h.app.editing.cell_editor->cursor, time.size());
  // Stored, the text is a time of day: a fraction of a day.
  ASSERT_TRUE(h.app.commit_cell_edit(0, 0, false, false));
  const core::Value v = h.app.engine.active_document()->workbook->active()->value_at(0, 0);
  ASSERT_TRUE(v.is_number()) << time;
  EXPECT_GE(v.as_number(), 0.0);
  EXPECT_LT(v.as_number(), 1.0);
}

TEST(ShortcutActions, ZoomStepsAreClamped) {
  Harness h;
  run_command_ok(h, "view.zoom", R"({"percent":400})");
  EXPECT_TRUE(perform_key_action(shortcut_parts_of(h.app), Key::Plus, ctrl_alt_keys()));
  EXPECT_EQ(h.app.engine.active_document()->workbook->active()->zoom, 400);
  run_command_ok(h, "view.zoom", R"({"percent":15})");
  EXPECT_TRUE(perform_key_action(shortcut_parts_of(h.app), Key::Minus, ctrl_alt_keys()));
  EXPECT_EQ(h.app.engine.active_document()->workbook->active()->zoom, 10);
  EXPECT_TRUE(perform_key_action(shortcut_parts_of(h.app), Key::Equals, ctrl_alt_keys()));
  EXPECT_EQ(h.app.engine.active_document()->workbook->active()->zoom, 20);
  EXPECT_FALSE(h.app.messages.message_box.has_value());
}

TEST(ShortcutActions, PageMovesByVisibleColumns) {
  Harness h;
  // 1,024 points of cells at 100 % (0.8 points per sheet unit): twenty default columns.
  h.app.sheet_view.grid_rect = Rect{44, 50, 1024, 600};
  EXPECT_TRUE(perform_key_action(shortcut_parts_of(h.app), Key::PageDown, alt_keys()));
  EXPECT_EQ(h.app.engine.active_document()->selection.active.to_a1(), "U1");
  EXPECT_TRUE(h.app.sheet_view.scroll_to_active);
  // Shift extends from the anchor.
  EXPECT_TRUE(perform_key_action(shortcut_parts_of(h.app), Key::PageUp, alt_keys(true)));
  EXPECT_TRUE(h.app.sheet_view.reveal_far_corner);
  // A grid narrower than one column still moves by one.
  run_command_ok(h, "selection.set", R"({"range":"C3"})");
  h.app.sheet_view.grid_rect = Rect{44, 50, 20, 600};
  EXPECT_TRUE(perform_key_action(shortcut_parts_of(h.app), Key::PageDown, alt_keys()));
  EXPECT_EQ(h.app.engine.active_document()->selection.active.to_a1(), "D3");
  EXPECT_TRUE(perform_key_action(shortcut_parts_of(h.app), Key::PageUp, alt_keys()));
  EXPECT_EQ(h.app.engine.active_document()->selection.active.to_a1(), "C3");
}

TEST(ShortcutActions, CtrlPageKeysStepThroughTheVisibleSheets) {
  Harness h;
  for (const char* name : {"Two", "Three", "Four"}) {
    run_command_ok(h, "home.insertSheet", std::string(R"({"name":")") + name + R"("})");
  }
  run_command_ok(h, "sheet.hide", R"({"sheet":"Three"})");
  run_command_ok(h, "sheet.activate", R"({"sheet":0})");
  auto active_name = [&h] { return h.app.engine.active_document()->workbook->active()->name; };
  const std::string first = active_name();
  // Down skips the hidden sheet and stops at the last; up comes back the same way.
  const struct {
    Key key;
    std::string expected;
  } steps[] = {{Key::PageDown, "Two"}, {Key::PageDown, "Four"}, {Key::PageDown, "Four"},
               {Key::PageUp, "Two"},   {Key::PageUp, first},    {Key::PageUp, first}};
  for (const auto& step : steps) {
    EXPECT_TRUE(perform_key_action(shortcut_parts_of(h.app), step.key, ctrl_keys()));
    EXPECT_EQ(active_name(), step.expected);
  }
  // With Shift the chord is not the sheet step (it groups sheets, not built).
  const std::optional<KeyAction> shifted = shortcut_action(Key::PageDown, std::nullopt, ctrl_keys(true), false);
  EXPECT_TRUE(!shifted || shifted->id != "sheet.next");
}

TEST(ShortcutActions, MenusAndListsOfTheActiveCell) {
  Harness h;
  run_command_ok(h, "selection.set", R"({"range":"B2"})");
  // Alt+Down on a cell without a list or filter button opens nothing but is claimed.
  EXPECT_TRUE(perform_key_action(shortcut_parts_of(h.app), Key::ArrowDown, alt_keys()));
  EXPECT_FALSE(h.app.sheet_view.open_cell_list || h.app.sheet_view.open_filter_menu);
  run_command_ok(h, "data.validation",
      R"({"range":"B2:B4","type":"list","formula1":"\"a,b\"","dropdown":true})");
  run_command_ok(h, "selection.set", R"({"range":"B3"})");
  EXPECT_TRUE(perform_key_action(shortcut_parts_of(h.app), Key::ArrowDown, alt_keys()));
  ASSERT_TRUE(h.app.sheet_view.open_cell_list.has_value());
  EXPECT_EQ(h.app.sheet_view.open_cell_list->to_a1(), "B3");
  // Shift+F10 opens the cell menu at the centre of the active cell.
  EXPECT_TRUE(perform_key_action(shortcut_parts_of(h.app), Key::F10, Modifiers{false, false, true, false, false}));
  ASSERT_TRUE(h.app.sheet_view.context_menu_at.has_value());
  const Rect cell = *h.app.cell_screen_rect(2, 1);
  EXPECT_FLOAT_EQ(h.app.sheet_view.context_menu_at->first, cell.x + cell.w / 2);
  EXPECT_FLOAT_EQ(h.app.sheet_view.context_menu_at->second, cell.y + cell.h / 2);
  // On a filter button's cell it opens that filter's menu; a list on the same cell comes first.
  h.app.sheet_view.open_cell_list.reset();
  run_command_ok(h, "cell.set", R"({"cell":"D1","input":"Fruit"})");
  run_command_ok(h, "cell.set", R"({"cell":"D2","input":"apple"})");
  run_command_ok(h, "data.filter", R"({"range":"D1:D2"})");
  run_command_ok(h, "selection.set", R"({"range":"D1"})");
  EXPECT_TRUE(perform_key_action(shortcut_parts_of(h.app), Key::ArrowDown, alt_keys()));
  ASSERT_TRUE(h.app.sheet_view.open_filter_menu.has_value());
  EXPECT_EQ(h.app.sheet_view.open_filter_menu->to_a1(), "D1");
  EXPECT_FALSE(h.app.sheet_view.open_cell_list.has_value());
  h.app.sheet_view.open_filter_menu.reset();
  run_command_ok(h, "data.validation", R"({"range":"D1","type":"list","formula1":"\"x,y\"","dropdown":true})");
  EXPECT_TRUE(perform_key_action(shortcut_parts_of(h.app), Key::ArrowDown, alt_keys()));
  ASSERT_TRUE(h.app.sheet_view.open_cell_list.has_value());
  EXPECT_EQ(h.app.sheet_view.open_cell_list->to_a1(), "D1");
  EXPECT_FALSE(h.app.sheet_view.open_filter_menu.has_value());
}

}  // namespace
}  // namespace tabloom::gui
