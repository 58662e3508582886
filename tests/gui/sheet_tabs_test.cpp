// The sheet-tab strip without a window: its layout, where a dragged tab
// lands (hidden sheets counted, a drop past the end going to the end), the
// rename that follows its sheet, and the menu's rows and commands, driven
// through the application's own input path with the layout a frame would draw.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "gui/chrome/internal/bottom_strip.h"
#include "gui/chrome/sheet_tabs/internal/sheet_tabs.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/app/internal/accessibility_tree.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

// Ten points a character, so a tab's width is known: max(w + 32, 72).
const TabTextWidth kTextWidth = [](std::string_view text, bool) { return 10.0f * static_cast<float>(text.size()); };
const Rect kPanel{0, 900, 1400, kSheetTabPanelHeight};

void run(GuiApp& app, std::string_view id, std::string_view params) {
  core::Result<JsonValue> r = engine::execute(app.engine, id, test::object_of(params));
  ASSERT_TRUE(r.ok()) << id << ": " << r.error();
}

const model::Workbook& book(const GuiApp& app) { return *app.engine.active_document()->workbook; }

std::vector<std::string> sheet_names(const GuiApp& app) {
  std::vector<std::string> names;
  for (std::uint64_t i = 0; i < book(app).sheet_count(); ++i) names.push_back(book(app).sheet(i)->name);
  return names;
}

// What a frame would record for the strip as the workbook is now.
void lay_out(GuiApp& app) {
  const std::vector<SheetTab> tabs = sheet_tab_list(book(app));
  TabStripInput input;
  input.tabs = tabs;
  input.document_open = true;
  app.chrome.sheet_tabs.layout = layout_tab_strip(input, kPanel, kTextWidth);
}

// Sheet1, Hidden (hidden), Sheet3, Sheet4.
void four_sheets_one_hidden(GuiApp& app) {
  run(app, "home.insertSheet", R"({"name":"Hidden"})");
  run(app, "home.insertSheet", R"({"name":"Sheet3"})");
  run(app, "home.insertSheet", R"({"name":"Sheet4"})");
  run(app, "sheet.hide", R"({"sheet":1})");
  run(app, "sheet.activate", R"({"sheet":0})");
  ASSERT_EQ(sheet_names(app), (std::vector<std::string>{"Sheet1", "Hidden", "Sheet3", "Sheet4"}));
}

// The open tab menu laid out as the frame shows it.
TabMenuGeometry menu_geometry(const GuiApp& app) {
  return current_tab_menu_geometry(app.chrome.sheet_tabs, app.engine, app.display);
}

Rect tab_rect(const GuiApp& app, std::string_view name) {
  for (const TabSlot& s : app.chrome.sheet_tabs.layout->tabs) {
    if (s.tab.name == name) return s.rect;
  }
  ADD_FAILURE() << "no tab " << name;
  return Rect{};
}

void press(test::Harness& h, float x, float y, PointerButton b = PointerButton::Primary) {
  h.app.handle_input({InputEvent::button_event(x, y, b, true, {}), InputEvent::button_event(x, y, b, false, {})});
}

TEST(SheetTabs, ListsVisibleSheetsWithTheirWorkbookIndexAndLaysThemOutByTheirNames) {
  test::Harness h;
  four_sheets_one_hidden(h.app);
  run(h.app, "home.insertSheet", R"({"name":"A very long sheet name indeed","before":4})");
  run(h.app, "home.insertSheet", R"({"name":"B","before":5})");
  lay_out(h.app);
  const TabStripLayout& l = *h.app.chrome.sheet_tabs.layout;
  ASSERT_EQ(l.tabs.size(), 5u);
  EXPECT_EQ(l.tabs[0].tab.index, 0u);
  EXPECT_EQ(l.tabs[1].tab.index, 2u);  // the hidden sheet has no tab but is counted
  // A short name gets the least width; a long one its text and 32 points, untruncated.
  EXPECT_FLOAT_EQ(l.tabs[0].rect.w, 10.0f * 6 + 32);
  EXPECT_FLOAT_EQ(l.tabs[3].rect.w, 10.0f * 29 + 32);
  EXPECT_FLOAT_EQ(l.tabs[4].rect.w, 72.0f);
  EXPECT_FLOAT_EQ(l.tabs[1].rect.x, l.tabs[0].rect.x + l.tabs[0].rect.w);
  // Navigator buttons before the strip, the New-sheet button after it, then the scroll bar's slot.
  ASSERT_EQ(l.buttons.size(), 4u);
  EXPECT_EQ(l.buttons[0].first, TabButton::Previous);
  EXPECT_EQ(l.buttons[3].first, TabButton::NewSheet);
  EXPECT_FLOAT_EQ(l.strip.x, 8 + 3 * 24 + 8);
  ASSERT_TRUE(l.scrollbar_slot.has_value());
  EXPECT_GT(l.scrollbar_slot->x, l.buttons[3].second.x);
}

TEST(SheetTabs, TheTabBeingRenamedGrowsWithItsDraft) {
  std::vector<SheetTab> tabs{{"Sheet1", 0, 11, std::nullopt, true}, {"Two", 1, 12, std::nullopt, false}};
  TabStripInput input;
  input.tabs = tabs;
  input.document_open = true;
  const std::string draft = "A much longer name being typed";
  input.rename = std::make_pair(std::uint64_t{12}, std::string_view(draft));
  const std::optional<TabStripLayout> l = layout_tab_strip(input, kPanel, kTextWidth);
  ASSERT_TRUE(l.has_value());
  EXPECT_FLOAT_EQ(l->tabs[1].rect.w, 10.0f * static_cast<float>(draft.size()) + 8 + 32);
  EXPECT_FLOAT_EQ(l->tabs[0].rect.w, 92.0f);
}

TEST(SheetTabs, NeitherTabsNorScrollBarMeansNoPanelAndTabsOffStartTheSlotAtTheLeft) {
  TabStripInput input;
  input.document_open = true;
  input.show_tabs = false;
  input.show_horizontal_scroll = false;
  EXPECT_FALSE(layout_tab_strip(input, kPanel, kTextWidth).has_value());
  input.show_horizontal_scroll = true;
  const std::optional<TabStripLayout> l = layout_tab_strip(input, kPanel, kTextWidth);
  ASSERT_TRUE(l.has_value());
  EXPECT_TRUE(l->buttons.empty());
  EXPECT_TRUE(l->tabs.empty());
  ASSERT_TRUE(l->scrollbar_slot.has_value());
  EXPECT_FLOAT_EQ(l->scrollbar_slot->x, kPanel.x);
}

TEST(SheetTabs, DragTargetsCountVisibleTabsAndClampToTheEnds) {
  test::Harness h;
  four_sheets_one_hidden(h.app);  // visible: Sheet1 (0), Sheet3 (2), Sheet4 (3)
  lay_out(h.app);
  const TabStripLayout& l = *h.app.chrome.sheet_tabs.layout;
  struct Case {
    std::size_t slot;
    float widths;  // pointer offset from the tab's centre, in its widths
    std::optional<std::uint64_t> to;
  };
  for (const Case& c : std::vector<Case>{
           {0, 0.4f, std::nullopt},  // less than half a width: stays
           {0, 0.6f, 2},             // one tab right: onto Sheet3, past the hidden sheet
           {0, 1.5f, 3},             // rounded half away from zero: two tabs
           {0, 25.0f, 3},            // far past the end: the last place
           {2, -1.0f, 2},
           {2, -9.0f, 0},            // far past the start: the first place
           {0, -3.0f, std::nullopt},  // already first
           {2, 4.0f, std::nullopt},   // already last
       }) {
    const Rect& r = l.tabs[c.slot].rect;
    EXPECT_EQ(tab_drag_target(l, c.slot, r.x + r.w / 2 + c.widths * r.w), c.to) << c.slot << " " << c.widths;
  }
}

TEST(SheetTabs, ClickActivatesDragMovesAndADropPastTheEndGoesThereWithoutAnError) {
  test::Harness h;
  four_sheets_one_hidden(h.app);
  lay_out(h.app);
  const Rect s3 = tab_rect(h.app, "Sheet3");
  press(h, s3.x + 10, s3.y + 10);
  EXPECT_EQ(book(h.app).active_sheet, 2u);
  // Sheet1 dragged one tab to the right lands after Sheet3, the hidden sheet in between counted.
  h.app.chrome.sheet_tabs.last_press_at = -1e9;
  const Rect s1 = tab_rect(h.app, "Sheet1");
  const float cy = s1.y + 10;
  h.app.handle_input({InputEvent::button_event(s1.x + 36, cy, PointerButton::Primary, true, {}),
                      InputEvent::moved(s1.x + 80, cy), InputEvent::moved(s1.x + 36 + 72, cy),
                      InputEvent::button_event(s1.x + 36 + 72, cy, PointerButton::Primary, false, {})});
  EXPECT_EQ(sheet_names(h.app), (std::vector<std::string>{"Hidden", "Sheet3", "Sheet1", "Sheet4"}));
  EXPECT_FALSE(h.app.messages.message_box.has_value());
  // Sheet3 dragged far past the last tab becomes the last sheet, with no error box.
  lay_out(h.app);
  const Rect again = tab_rect(h.app, "Sheet3");
  h.app.chrome.sheet_tabs.last_press_at = -1e9;
  h.app.handle_input({InputEvent::button_event(again.x + 10, cy, PointerButton::Primary, true, {}),
                      InputEvent::moved(again.x + 400, cy), InputEvent::moved(1300, cy),
                      InputEvent::button_event(1300, cy, PointerButton::Primary, false, {})});
  EXPECT_EQ(sheet_names(h.app), (std::vector<std::string>{"Hidden", "Sheet1", "Sheet4", "Sheet3"}));
  EXPECT_FALSE(h.app.messages.message_box.has_value());
}

TEST(SheetTabs, DoubleClickRenamesByTypingAndEscapeOrAnUnchangedNameSendsNothing) {
  test::Harness h;
  four_sheets_one_hidden(h.app);
  lay_out(h.app);
  const Rect s3 = tab_rect(h.app, "Sheet3");
  press(h, s3.x + 10, s3.y + 10);
  press(h, s3.x + 10, s3.y + 10);
  ASSERT_TRUE(h.app.chrome.sheet_tabs.rename.has_value());
  EXPECT_EQ(h.app.chrome.sheet_tabs.rename->buffer, "Sheet3");
  const std::uint64_t before = h.app.clock.engine_commands_run;
  // Escape: nothing sent.
  h.app.handle_input({InputEvent::key_event(Key::Backspace, true, {}), InputEvent::text_event("X"),
                      InputEvent::key_event(Key::Escape, true, {})});
  EXPECT_FALSE(h.app.chrome.sheet_tabs.rename.has_value());
  EXPECT_EQ(sheet_names(h.app)[2], "Sheet3");
  // Enter on the name as it was: nothing sent either.
  begin_tab_rename(sheet_tab_parts_of(h.app), 2);
  h.app.handle_input({InputEvent::key_event(Key::Enter, true, {})});
  EXPECT_EQ(h.app.clock.engine_commands_run, before);
  // Typed text replaces the name after Backspace; Enter stores it.
  begin_tab_rename(sheet_tab_parts_of(h.app), 2);
  InputBatch keys;
  for (int i = 0; i < 6; ++i) keys.push_back(InputEvent::key_event(Key::Backspace, true, {}));
  keys.push_back(InputEvent::text_event("Données"));
  keys.push_back(InputEvent::key_event(Key::ArrowLeft, true, {}));
  keys.push_back(InputEvent::key_event(Key::ArrowLeft, true, {}));
  keys.push_back(InputEvent::key_event(Key::Backspace, true, {}));  // the two bytes of "é", whole
  keys.push_back(InputEvent::key_event(Key::Enter, true, {}));
  h.app.handle_input(keys);
  EXPECT_EQ(sheet_names(h.app)[2], "Donnes");
  // A refused name is told in the message box; the sheet keeps its name.
  begin_tab_rename(sheet_tab_parts_of(h.app), 2);
  h.app.handle_input({InputEvent::text_event("]"), InputEvent::key_event(Key::Enter, true, {})});
  EXPECT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(sheet_names(h.app)[2], "Donnes");
}

TEST(SheetTabs, RenameFollowsItsSheetAndEndsWhenTheSheetIsDeletedOrHidden) {
  test::Harness h;
  four_sheets_one_hidden(h.app);
  begin_tab_rename(sheet_tab_parts_of(h.app), 3);  // Sheet4
  h.app.handle_input({InputEvent::text_event("b")});
  // A sheet inserted before it moves it to index 4: the rename goes with it.
  run(h.app, "home.insertSheet", R"({"name":"New","before":0})");
  h.frame();
  ASSERT_TRUE(h.app.chrome.sheet_tabs.rename.has_value());
  h.app.handle_input({InputEvent::key_event(Key::Enter, true, {})});
  EXPECT_EQ(sheet_names(h.app), (std::vector<std::string>{"New", "Sheet1", "Hidden", "Sheet3", "Sheet4b"}));
  // Hidden or deleted under the field, the rename ends and renames nothing.
  begin_tab_rename(sheet_tab_parts_of(h.app), 3);
  run(h.app, "sheet.hide", R"({"sheet":3})");
  h.frame();
  EXPECT_FALSE(h.app.chrome.sheet_tabs.rename.has_value());
  begin_tab_rename(sheet_tab_parts_of(h.app), 4);
  h.app.handle_input({InputEvent::text_event("x")});
  run(h.app, "home.deleteSheet", R"({"sheet":4})");
  h.frame();
  EXPECT_FALSE(h.app.chrome.sheet_tabs.rename.has_value());
  EXPECT_EQ(sheet_names(h.app), (std::vector<std::string>{"New", "Sheet1", "Hidden", "Sheet3"}));
}

TEST(SheetTabs, ClickingAnotherTabStoresTheRenameAndActivatesThatTab) {
  test::Harness h;
  four_sheets_one_hidden(h.app);
  lay_out(h.app);
  begin_tab_rename(sheet_tab_parts_of(h.app), 0);
  h.app.handle_input({InputEvent::text_event("!")});
  const Rect s4 = tab_rect(h.app, "Sheet4");
  press(h, s4.x + 10, s4.y + 10);
  EXPECT_EQ(sheet_names(h.app)[0], "Sheet1!");
  EXPECT_EQ(book(h.app).active_sheet, 3u);
}

TEST(SheetTabs, MenuRowsSendTheirCommandsForTheRightClickedSheet) {
  struct Case {
    TabMenuEntry entry;
    TabMenuAction::Route route;
    std::string id;
    std::string params;
  };
  for (const Case& c : std::vector<Case>{
           {TabMenuEntry::InsertSheet, TabMenuAction::Route::Command, "home.insertSheet", R"({"before":2})"},
           {TabMenuEntry::Delete, TabMenuAction::Route::Command, "home.deleteSheet", R"({"sheet":2})"},
           {TabMenuEntry::Rename, TabMenuAction::Route::Rename, "", "{}"},
           {TabMenuEntry::MoveOrCopy, TabMenuAction::Route::Dialog, "moveSheet", R"({"sheet":2})"},
           {TabMenuEntry::Duplicate, TabMenuAction::Route::Command, "sheet.move", R"({"sheet":2,"to":3,"copy":true})"},
           {TabMenuEntry::Hide, TabMenuAction::Route::Command, "sheet.hide", R"({"sheet":2})"},
           {TabMenuEntry::Protect, TabMenuAction::Route::Dialog, "protectSheet", "{}"},
           {TabMenuEntry::Unprotect, TabMenuAction::Route::Dialog, "unprotectSheet", "{}"},
           {TabMenuEntry::Unhide, TabMenuAction::Route::Command, "sheet.unhide", "{}"},
           {TabMenuEntry::SelectAllSheets, TabMenuAction::Route::Close, "", "{}"},
       }) {
    const TabMenuAction a = tab_menu_action(c.entry, 2);
    EXPECT_EQ(a.route, c.route) << c.id;
    EXPECT_EQ(a.id, c.id);
    EXPECT_EQ(core::json::to_string(a.params), core::json::to_string(test::object_of(c.params))) << c.id;
  }
  // The protection row describes the active sheet.
  const std::vector<TabMenuRow> plain = tab_menu_rows(false, false);
  const std::vector<TabMenuRow> locked = tab_menu_rows(true, true);
  ASSERT_EQ(plain.size(), 10u);
  EXPECT_EQ(plain[8].label, "Protect Sheet\u2026");
  EXPECT_EQ(locked[8].label, "Unprotect Sheet\u2026");
  EXPECT_FALSE(plain[7].enabled);  // Unhide… with nothing hidden
  EXPECT_TRUE(locked[7].enabled);
  EXPECT_FALSE(locked[7].submenu) << "Unhide… opens a dialog, not a list beside the menu";
}

TEST(SheetTabs, RightClickMenuDeletesThatSheetColoursItAndUnhidesAHiddenOne) {
  test::Harness h;
  h.app.display.window_size = {1400, 932};
  four_sheets_one_hidden(h.app);
  lay_out(h.app);
  auto choose = [&](TabMenuEntry entry) {
    const Rect s4 = tab_rect(h.app, "Sheet4");
    press(h, s4.x + 10, s4.y + 10, PointerButton::Secondary);
    EXPECT_TRUE(h.app.chrome.sheet_tabs.menu.has_value());
    for (const auto& [row, r] : menu_geometry(h.app).rows) {
      if (row.entry == entry) press(h, r.x + 20, r.y + 5);
    }
  };
  auto choose_item = [&](std::string_view label) {
    for (const auto& [item, r] : menu_geometry(h.app).items) {
      if (item.label == label) press(h, r.x + r.w / 2, r.y + r.h / 2);
    }
  };
  // Tab Color opens its submenu; Red colours the right-clicked sheet, No Color clears it.
  choose(TabMenuEntry::TabColor);
  ASSERT_TRUE(h.app.chrome.sheet_tabs.menu && h.app.chrome.sheet_tabs.menu->submenu);
  choose_item("Red");
  EXPECT_FALSE(h.app.chrome.sheet_tabs.menu.has_value());
  ASSERT_TRUE(book(h.app).sheet(3)->tab_color.has_value());
  EXPECT_EQ(sheet_tab_list(book(h.app)).back().tab_color, std::optional<std::uint32_t>(0xFF0000));
  choose(TabMenuEntry::TabColor);
  choose_item("No Color");
  EXPECT_FALSE(book(h.app).sheet(3)->tab_color.has_value());
  // Unhide… opens the Unhide dialog over the hidden sheet; its OK shows it again.
  choose(TabMenuEntry::Unhide);
  EXPECT_FALSE(h.app.chrome.sheet_tabs.menu.has_value());
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "unhideSheet");
  ASSERT_EQ(h.app.dialog->fields.size(), 2u);  // the list and the note naming the hidden sheets
  ASSERT_EQ(h.app.dialog->fields[0].options.size(), 1u);
  EXPECT_EQ(h.app.dialog->fields[0].options[0].value, "Hidden");
  const core::Result<JsonValue> shown = submit_dialog(dialog_context_of(h.app));
  ASSERT_TRUE(shown.ok()) << shown.error();
  EXPECT_FALSE(h.app.dialog.has_value());
  EXPECT_EQ(book(h.app).sheet(1)->visibility, model::Visibility::Visible);
  // Rename from the menu starts the field on that sheet.
  lay_out(h.app);
  choose(TabMenuEntry::Rename);
  ASSERT_TRUE(h.app.chrome.sheet_tabs.rename.has_value());
  EXPECT_EQ(h.app.chrome.sheet_tabs.rename->buffer, "Sheet4");
  h.app.handle_input({InputEvent::key_event(Key::Escape, true, {})});
  // Select All Sheets closes the menu and changes nothing; Delete deletes the right-clicked sheet, not the active one.
  choose(TabMenuEntry::SelectAllSheets);
  EXPECT_FALSE(h.app.chrome.sheet_tabs.menu.has_value());
  EXPECT_EQ(book(h.app).sheet_count(), 4u);
  choose(TabMenuEntry::Delete);
  EXPECT_EQ(sheet_names(h.app), (std::vector<std::string>{"Sheet1", "Hidden", "Sheet3"}));
  EXPECT_FALSE(h.app.messages.message_box.has_value());
}

TEST(SheetTabs, TabColorIsTheColourPaletteOfTheWorkbooksThemeWithItsTints) {
  test::Harness h;
  h.app.display.window_size = {1400, 932};
  four_sheets_one_hidden(h.app);
  lay_out(h.app);
  auto open_palette = [&] {
    const Rect s4 = tab_rect(h.app, "Sheet4");
    press(h, s4.x + 10, s4.y + 10, PointerButton::Secondary);
    if (!h.app.chrome.sheet_tabs.menu) {
      ADD_FAILURE() << "no menu";
      return TabMenuGeometry{};
    }
    for (const auto& [row, r] : menu_geometry(h.app).rows) {
      if (row.entry == TabMenuEntry::TabColor) press(h, r.x + 20, r.y + 5);
    }
    return menu_geometry(h.app);
  };
  const TabMenuGeometry g = open_palette();
  ASSERT_TRUE(g.submenu.has_value());
  // "No Color", six tint rows of the ten theme columns, the ten standard colours; all inside the submenu.
  ASSERT_EQ(g.items.size(), 71u);
  EXPECT_EQ(g.items.front().first.label, "No Color");
  EXPECT_GE(g.submenu->w, kTabMenuMinWidth);
  for (const auto& [item, r] : g.items) {
    EXPECT_TRUE(g.submenu->contains(r.x, r.y) && g.submenu->contains(r.x + r.w - 1, r.y + r.h - 1)) << item.label;
  }
  ASSERT_EQ(g.headings.size(), 2u);
  EXPECT_EQ(g.headings[0].first, "Theme Colors");
  EXPECT_EQ(g.headings[1].first, "Standard Colors");
  h.app.handle_input({InputEvent::key_event(Key::Escape, true, {})});
  EXPECT_FALSE(h.app.chrome.sheet_tabs.menu.has_value());
  // Swatches by their place: (row, column) -> the tab colour a click gives the right-clicked sheet.
  struct Case {
    std::uint8_t row, column;
    std::uint32_t rgb;
  };
  const Case cases[] = {
      {0, 4, 0x156082},  // the theme's first accent as it is
      {1, 1, 0xCCCCCC},  // the dark text colour (black) 80% lighter
      {2, 1, 0x999999},  // 60% lighter
      {3, 1, 0x666666},  // 40% lighter
      {6, 1, 0xFF0000},  // the standard red
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.row} << "," << int{c.column});
    const TabMenuGeometry open = open_palette();
    bool pressed = false;
    for (const auto& [item, r] : open.items) {
      if (item.cell == PaletteFocus{c.row, c.column}) {
        press(h, r.x + r.w / 2, r.y + r.h / 2);
        pressed = true;
      }
    }
    ASSERT_TRUE(pressed);
    EXPECT_FALSE(h.app.chrome.sheet_tabs.menu.has_value());
    EXPECT_EQ(sheet_tab_list(book(h.app)).back().tab_color, std::optional<std::uint32_t>(c.rgb));
    EXPECT_FALSE(h.app.messages.message_box.has_value());
  }
  // A press between two swatches keeps the palette open and sends nothing; "No Color" clears the colour.
  const TabMenuGeometry open = open_palette();
  const Rect first = open.items[1].second;
  press(h, first.x + first.w + 2, first.y + first.h / 2);
  EXPECT_TRUE(h.app.chrome.sheet_tabs.menu && h.app.chrome.sheet_tabs.menu->submenu);
  EXPECT_EQ(sheet_tab_list(book(h.app)).back().tab_color, std::optional<std::uint32_t>(0xFF0000));
  press(h, open.items.front().second.x + 20, open.items.front().second.y + 5);
  EXPECT_FALSE(sheet_tab_list(book(h.app)).back().tab_color.has_value());
}

// The Tab Color palette from the keyboard: the first arrow shows the held
// swatch, the arrows walk the rows and wrap across the columns, Enter
// colours the right-clicked tab; keys in the open menu reach nothing else.
TEST(SheetTabs, TheArrowKeysWalkTheTabColorPaletteAndEnterChooses) {
  test::Harness h;
  h.app.display.window_size = {1400, 932};
  four_sheets_one_hidden(h.app);
  lay_out(h.app);
  const std::string active_before = book(h.app).active()->name;
  const Rect s4 = tab_rect(h.app, "Sheet4");
  press(h, s4.x + 10, s4.y + 10, PointerButton::Secondary);
  ASSERT_TRUE(h.app.chrome.sheet_tabs.menu.has_value());
  for (const auto& [row, r] : menu_geometry(h.app).rows) {
    if (row.entry == TabMenuEntry::TabColor) press(h, r.x + 20, r.y + 5);
  }
  ASSERT_TRUE(h.app.chrome.sheet_tabs.menu && h.app.chrome.sheet_tabs.menu->submenu);
  auto held = [&]() -> std::optional<PaletteFocus> {
    return h.app.chrome.sheet_tabs.menu ? h.app.chrome.sheet_tabs.menu->palette_focus : std::nullopt;
  };
  EXPECT_EQ(held(), std::nullopt);
  const engine::Selection selection_before = h.app.engine.active_document()->selection;
  struct Step {
    Key key;
    PaletteFocus then;
  };
  const Step steps[] = {
      {Key::ArrowDown, {0, 0}},   // the first press shows where the keys are
      {Key::ArrowDown, {1, 0}},  {Key::ArrowDown, {2, 0}}, {Key::ArrowLeft, {2, 9}},  // wraps to the last column
      {Key::ArrowRight, {2, 0}}, {Key::ArrowRight, {2, 1}}, {Key::ArrowUp, {1, 1}},
  };
  for (const Step& s : steps) {
    h.app.handle_input({InputEvent::key_event(s.key, true, {}), InputEvent::key_event(s.key, false, {})});
    EXPECT_EQ(held(), std::optional<PaletteFocus>(s.then));
  }
  // The arrows moved neither the cells' selection nor the active sheet.
  EXPECT_EQ(h.app.engine.active_document()->selection.active, selection_before.active);
  EXPECT_EQ(book(h.app).active()->name, active_before);
  h.app.handle_input({InputEvent::key_event(Key::Enter, true, {}), InputEvent::key_event(Key::Enter, false, {})});
  EXPECT_FALSE(h.app.chrome.sheet_tabs.menu.has_value());
  // Row 1, column 1: the dark text colour (black) 80% lighter, on the right-clicked tab.
  EXPECT_EQ(sheet_tab_list(book(h.app)).back().tab_color, std::optional<std::uint32_t>(0xCCCCCC));
  EXPECT_EQ(book(h.app).active()->name, active_before);
}

// A key pressed and released, with the text a key of its kind types.
void tab_key(test::Harness& h, Key key, Modifiers m = {}) {
  InputBatch batch{InputEvent::key_event(key, true, m)};
  if (key == Key::Space) batch.push_back(InputEvent::text_event(" "));
  batch.push_back(InputEvent::key_event(key, false, m));
  h.app.handle_input(batch);
}

TEST(SheetTabs, TheKeyboardWalksTheStripAndActivatesWhatItHoldsAsAClickWould) {
  test::Harness h;
  h.app.display.window_size = {1400, 932};
  four_sheets_one_hidden(h.app);  // Sheet1 active
  lay_out(h.app);
  auto focus_label = [&]() -> std::string {
    const std::optional<TabFocus>& f = h.app.chrome.sheet_tabs.focus;
    if (!f) return "none";
    if (f->button) return std::string(tab_button_node_id(*f->button));
    for (const SheetTab& t : sheet_tab_list(book(h.app))) {
      if (t.identity == f->identity) return t.name;
    }
    return "gone";
  };
  // F6 hands the keyboard to the strip at the active tab; the arrows, Tab, Home and End walk it.
  tab_key(h, Key::F6);
  EXPECT_EQ(focus_label(), "Sheet1");
  struct Step {
    Key key;
    Modifiers modifiers;
    const char* then;
  };
  const Modifiers shift{false, false, true, false, false};
  const Step walk[] = {
      {Key::ArrowRight, {}, "Sheet3"}, {Key::Tab, {}, "Sheet4"},     {Key::ArrowRight, {}, "tabs:new"},
      {Key::ArrowRight, {}, "tabs:new"}, {Key::Tab, shift, "Sheet4"}, {Key::Home, {}, "tabs:previous"},
      {Key::ArrowLeft, {}, "tabs:previous"}, {Key::End, {}, "tabs:new"},
  };
  for (const Step& s : walk) {
    tab_key(h, s.key, s.modifiers);
    EXPECT_EQ(focus_label(), s.then);
  }
  // Enter on New sheet inserts one; Space on a tab activates it; nothing of either reaches the cells.
  tab_key(h, Key::Enter);
  EXPECT_EQ(book(h.app).sheet_count(), 5u);
  lay_out(h.app);
  auto active_name = [&] { return book(h.app).active()->name; };
  tab_key(h, Key::Home);
  for (int i = 0; i < 8 && focus_label() != "Sheet3"; ++i) tab_key(h, Key::ArrowRight);
  ASSERT_EQ(focus_label(), "Sheet3");
  tab_key(h, Key::Space);
  EXPECT_EQ(active_name(), "Sheet3");
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());
  // The navigator's buttons by the keyboard: Previous sends its command, Ctrl+Enter on Next goes to the last tab.
  const std::vector<SheetTab> order = sheet_tab_list(book(h.app));
  std::string before_sheet3;
  for (std::size_t i = 1; i < order.size(); ++i)
    if (order[i].name == "Sheet3") before_sheet3 = order[i - 1].name;
  tab_key(h, Key::Home);
  tab_key(h, Key::Enter);
  EXPECT_EQ(active_name(), before_sheet3);
  tab_key(h, Key::ArrowRight);
  tab_key(h, Key::Enter, Modifiers{false, true, false, false, true});
  EXPECT_EQ(active_name(), order.back().name);
  // The "All sheets" button opens its list.
  tab_key(h, Key::ArrowRight);
  tab_key(h, Key::Enter);
  EXPECT_TRUE(h.app.chrome.sheet_tabs.sheet_list_open);
  h.app.chrome.sheet_tabs.sheet_list_open = false;
  // The item that holds the keyboard is what a reader hears focused, and nothing of the sheet is.
  platform::AccessibleFrame frame = build_accessible_frame(accessible_scene_of(h.app));
  std::vector<std::string> focused;
  for (const platform::AccessibleNode& n : frame.nodes)
    if (n.states.focused) focused.push_back(n.id);
  EXPECT_EQ(focused, std::vector<std::string>{"tabs:all"});
  // Escape gives the keyboard back to the sheet; so does a key the strip does not take, which goes on to the cells.
  tab_key(h, Key::Escape);
  EXPECT_EQ(focus_label(), "none");
  tab_key(h, Key::F6);
  h.app.handle_input({InputEvent::key_event(Key::A, true, {}), InputEvent::text_event("a"),
                      InputEvent::key_event(Key::A, false, {})});
  EXPECT_EQ(focus_label(), "none");
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(h.app.editing.cell_editor->text, "a");
  // While a cell is edited F6 stays the editor's.
  tab_key(h, Key::F6);
  EXPECT_EQ(focus_label(), "none");
}

TEST(SheetTabs, TheRenameFieldIsATextFieldNamedByTheSheetsCurrentName) {
  test::Harness h;
  h.app.display.window_size = {1400, 932};
  four_sheets_one_hidden(h.app);
  lay_out(h.app);
  const Rect s3 = tab_rect(h.app, "Sheet3");
  press(h, s3.x + 10, s3.y + 10);
  h.app.clock.frame_started_at += 100;
  press(h, s3.x + 10, s3.y + 10);
  ASSERT_TRUE(h.app.chrome.sheet_tabs.rename.has_value());
  h.app.handle_input({InputEvent::text_event(" draft")});
  const platform::AccessibleFrame frame = build_accessible_frame(accessible_scene_of(h.app));
  const platform::AccessibleNode* field = nullptr;
  bool tab_button = false;
  for (const platform::AccessibleNode& n : frame.nodes) {
    if (n.parent != "sheet-tabs") continue;
    if (n.role == platform::AccessRole::Text) field = &n;
    tab_button = tab_button || n.name == "Sheet Sheet3";
  }
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->name, "Rename sheet Sheet3");
  EXPECT_EQ(field->text, std::optional<std::string>("Sheet3 draft"));
  EXPECT_TRUE(field->states.focused);
  EXPECT_FALSE(tab_button);  // while renamed, the tab is its field
  EXPECT_TRUE(field->x > s3.x && field->x + field->w < s3.x + s3.w);
}

TEST(SheetTabs, NavigatorButtonsAndTheNewSheetButton) {
  test::Harness h;
  h.app.display.window_size = {1400, 932};
  four_sheets_one_hidden(h.app);
  lay_out(h.app);
  auto button = [&](TabButton b) {
    for (const auto& [which, r] : h.app.chrome.sheet_tabs.layout->buttons) {
      if (which == b) return r;
    }
    return Rect{};
  };
  const Rect next = button(TabButton::Next);
  press(h, next.x + 5, next.y + 5);
  EXPECT_EQ(book(h.app).active_sheet, 2u);  // the hidden sheet is passed over
  Modifiers ctrl;
  ctrl.command = true;
  h.app.handle_input({InputEvent::button_event(next.x + 5, next.y + 5, PointerButton::Primary, true, ctrl)});
  EXPECT_EQ(book(h.app).active_sheet, 3u);
  const Rect prev = button(TabButton::Previous);
  h.app.handle_input({InputEvent::button_event(prev.x + 5, prev.y + 5, PointerButton::Primary, true, ctrl)});
  EXPECT_EQ(book(h.app).active_sheet, 0u);
  // "All sheets" lists the visible sheets above the button; a row activates its sheet.
  const Rect all = button(TabButton::AllSheets);
  press(h, all.x + 5, all.y + 5);
  ASSERT_TRUE(h.app.chrome.sheet_tabs.sheet_list_open);
  const auto rows = sheet_list_geometry(all, sheet_tab_list(book(h.app)), {1400, 932});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].first.name, "Sheet3");
  EXPECT_LE(rows.back().second.y + rows.back().second.h, all.y);
  press(h, rows[1].second.x + 10, rows[1].second.y + 5);
  EXPECT_FALSE(h.app.chrome.sheet_tabs.sheet_list_open);
  EXPECT_EQ(book(h.app).active_sheet, 2u);
  const Rect add = button(TabButton::NewSheet);
  press(h, add.x + 5, add.y + 5);
  EXPECT_EQ(book(h.app).sheet_count(), 5u);
}

}  // namespace
}  // namespace tabloom::gui
