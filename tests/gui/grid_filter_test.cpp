// The AutoFilter drop-down through the application's input: the filter
// button opens it with the column's values, the search narrows what shows
// and the select-all box changes only what shows, Apply and Clear send
// their commands, Escape sends nothing, and the list is gathered once.
#include <gtest/gtest.h>

#include <functional>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "gui/app/internal/app.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

// Drives a column filter's drop-down with queued input events and engine commands, then checks
// three places: the popup state under the grid, the engine's journal of commands, and the rows of
// the active sheet. Input pushed to the harness takes effect only when a frame runs, so the input
// helpers push one batch and run one frame. Layout rows and menu entries are asked for anew from
// the popup scene, and a row finds its label through its index into the entries. Each test builds
// its own harness, and most open the drop-down before they act on it.
void filter_run(Harness& h, std::string_view id, std::string_view params) {
  core::Result<JsonValue> r = engine::execute(h.app.engine, id, object_of(params));
  // A fatal assertion returns from this helper only, so the calling test runs on after a failed
  // command; the id in the message tells which command it was.
  ASSERT_TRUE(r.ok()) << id << ": " << r.error();
}

// Moves the pointer to the point before pressing, and puts press and release in the same batch, so
// one frame handles the whole click.
void filter_click(Harness& h, view::PointF at) {
  h.app.control.injected_input.push_back(
      {InputEvent::moved(at.x, at.y), InputEvent::button_event(at.x, at.y, PointerButton::Primary, true, {}),
       InputEvent::button_event(at.x, at.y, PointerButton::Primary, false, {})});
  h.frame();
}

// The labels of the rows that show, and a click on the row with a label.
std::vector<std::string> filter_rows(const Harness& h) {
  std::vector<std::string> out;
  // Reads the entries and not their rectangles, so the result does not tell whether a row is
  // scrolled into view; filter_shown_list checks that.
  for (const grid::popups::MenuEntry& e : grid::popups::open_popup_entries(popup_scene_of(h.app)))
    out.push_back(e.label);
  return out;
}
// Clicks the middle of the first row with this label, so with a repeated label such as "-" the
// later rows are never reached. It does not check that the row lies inside the scrolling part: a
// value in a long list must be scrolled into view first.
void filter_choose(Harness& h, std::string_view label) {
  const std::optional<grid::popups::PopupLayout> layout = grid::popups::popup_layout(popup_scene_of(h.app));
  ASSERT_TRUE(layout.has_value());
  const std::vector<grid::popups::MenuEntry> entries = grid::popups::open_popup_entries(popup_scene_of(h.app));
  for (const grid::popups::PopupRow& row : layout->rows) {
    if (row.index < entries.size() && entries[row.index].label == label) {
      filter_click(h, {(row.rect.left + row.rect.right) / 2, (row.rect.top + row.rect.bottom) / 2});
      return;
    }
  }
  // Reached when no row matched: the test is marked as failed but goes on, and no click was sent.
  ADD_FAILURE() << "no row " << label;
}

void open_fruit_filter(Harness& h) {
  // Row indexes in the checks count from zero with the header as row 0: apple is row 1, Apple pie
  // 2, banana 3, the empty cell 4 and cherry 5. The null is what puts "Blanks" in the list.
  filter_run(h, "range.setValues",
             R"({"range":"A1:A6","values":[["Fruit"],["apple"],["Apple pie"],["banana"],[null],["cherry"]]})");
  filter_run(h, "data.filter", R"({"range":"A1:A6"})");
  h.frame();
  const grid::GridViewport v = *grid::current_viewport(sheet_view_parts_of(h.app));
  // Finds the button of A1 from the sheet and the viewport, so the click goes through the same hit
  // test as a user's press instead of opening the menu by a direct call.
  const std::optional<view::RectF> button =
      grid::popups::filter_button_rect(*h.app.engine.active_document()->workbook->active(), v, core::CellRef{0, 0});
  ASSERT_TRUE(button.has_value());
  filter_click(h, {(button->left + button->right) / 2, (button->top + button->bottom) / 2});
  ASSERT_TRUE(h.app.grid->popups.open.has_value());
  ASSERT_EQ(h.app.grid->popups.open->kind, grid::popups::PopupKind::FilterMenu);
}

// Gives the id, a space and the arguments as JSON, so one string comparison covers a whole
// command. The journal must hold an entry, since back() on an empty container is undefined.
std::string filter_last_sent(const Harness& h) {
  const engine::JournalEntry& e = h.app.engine.journal.back();
  return e.id + " " + core::json::to_string(e.args);
}

TEST(GridFilterMenu, SearchNarrowsAndApplySendsTheChosenValues) {
  Harness h;
  open_fruit_filter(h);
  std::vector<std::string> rows = filter_rows(h);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "(Select All)"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "banana"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Blanks"), rows.end());
  // Kept to show that searching and choosing work on the list already gathered, without reading
  // the column again.
  const std::uint64_t gathered = h.app.grid->popups.open->items_revision;
  // Typing "ap": only the entries holding it show; the box then speaks of the search.
  h.app.control.injected_input.push_back({InputEvent::text_event("a"), InputEvent::text_event("p")});
  h.frame();
  // The match ignores case: "ap" keeps "Apple pie" and drops "banana".
  rows = filter_rows(h);
  EXPECT_EQ(std::find(rows.begin(), rows.end(), "banana"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Apple pie"), rows.end());
  // Turns off apple and Apple pie only. banana, cherry and the blanks are out of sight at this
  // moment and keep their ticks, which the command sent by Apply shows further down.
  filter_choose(h, "(Select All Search Results)");  // every matching one off
  EXPECT_EQ(h.app.grid->popups.open->items_revision, gathered);
  EXPECT_EQ(h.app.grid->popups.open->gathers, 1u);  // typing, choosing and frames read nothing
  // Backspace twice: all show again; banana is still on.
  h.app.control.injected_input.push_back(
      {InputEvent::key_event(Key::Backspace, true, {}), InputEvent::key_event(Key::Backspace, true, {})});
  h.frame();
  h.frames(3);
  EXPECT_EQ(h.app.grid->popups.open->gathers, 1u);
  // Counted just before Apply, so the growth checked next proves that Apply itself sent something
  // and the last entry is not an older command.
  const std::size_t journal = h.app.engine.journal.size();
  filter_choose(h, "Apply");
  ASSERT_GT(h.app.engine.journal.size(), journal);
  // blanks is true because the empty cell did not match the search and so was never turned off.
  EXPECT_EQ(filter_last_sent(h), R"(data.filterBy {"blanks":true,"column":"A","dates":[],"values":["banana","cherry"]})");
  EXPECT_FALSE(h.app.grid->popups.open.has_value());
  const model::Sheet& sheet = *h.app.engine.active_document()->workbook->active();
  // Row 1 is apple, left out of the filter; row 3 is banana, still chosen.
  EXPECT_TRUE(sheet.row_hidden(1));
  EXPECT_FALSE(sheet.row_hidden(3));
}

// The open drop-down reads its column once, and once more after each change
// of the workbook; frames in between read nothing.
TEST(GridFilterMenu, TheListIsGatheredOnOpeningAndOnANewRevisionOnly) {
  Harness h;
  open_fruit_filter(h);
  h.frames(5);
  EXPECT_EQ(h.app.grid->popups.open->gathers, 1u);
  // A7 lies just below the filtered A1:A6, and its value is still expected in the open list after
  // the second gathering.
  filter_run(h, "cell.set", R"({"cell":"A7","input":"damson"})");
  h.frames(5);
  ASSERT_TRUE(h.app.grid->popups.open.has_value());
  EXPECT_EQ(h.app.grid->popups.open->gathers, 2u);
  const std::vector<std::string> rows = filter_rows(h);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "damson"), rows.end());
}

TEST(GridFilterMenu, EverythingChosenClearsAndEscapeSendsNothing) {
  Harness h;
  open_fruit_filter(h);
  filter_choose(h, "Apply");
  // With every value still ticked, Apply sends a clear for the column in place of a list naming
  // all the values.
  EXPECT_EQ(filter_last_sent(h), R"(data.filterBy {"clear":true,"column":"A"})");
  const grid::GridViewport v = *grid::current_viewport(sheet_view_parts_of(h.app));
  const view::RectF a1 = v.cell_rect(0, 0);
  grid::popups::open_filter_menu(popup_parts_of(h.app), core::CellRef{0, 0}, view::PointF{a1.right, a1.bottom});
  // Counted after the menu is open, so the comparison below measures the Escape alone.
  const std::size_t journal = h.app.engine.journal.size();
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Escape, true, {})});
  h.frame();
  EXPECT_FALSE(h.app.grid->popups.open.has_value());
  EXPECT_EQ(h.app.engine.journal.size(), journal);
  grid::popups::open_filter_menu(popup_parts_of(h.app), core::CellRef{0, 0}, view::PointF{a1.right, a1.bottom});
  filter_choose(h, "Sort Z to A");
  // Under a sheet filter the sort names only the column and sets filter to true; a table column
  // without a sheet filter sends a data.sort with its range instead.
  EXPECT_EQ(filter_last_sent(h), R"(data.sortDescending {"column":"A","filter":true})");
}

// On a protected sheet the drop-down's sort, its Apply and the cell menu's
// filter by value are refused: each refusal shows in the message box and
// the rows stay as they were.
TEST(GridFilterMenu, RefusedSortsAndFiltersAreShown) {
  // One refused action: the name labels a failure in the trace, and act performs the gesture on a
  // harness whose drop-down is already open.
  struct Refused {
    const char* name;
    std::function<void(Harness&)> act;
  };
  const std::vector<Refused> cases = {
      {"Sort A to Z", [](Harness& h) { filter_choose(h, "Sort A to Z"); }},
      {"Apply",
       [](Harness& h) {
         // Turns banana off first. With everything ticked Apply would send a clear, and this case
         // is about a filter by values.
         filter_choose(h, "banana");
         filter_choose(h, "Apply");
       }},
      {"Filter by Selected Cell's Value",
       [](Harness& h) {
         // The drop-down is still open from the setup, so Escape closes it before the secondary
         // press on A3 opens the cell menu.
         h.app.control.injected_input.push_back({InputEvent::key_event(Key::Escape, true, {})});
         h.frame();
         const view::RectF a3 = grid::current_viewport(sheet_view_parts_of(h.app))->cell_rect(2, 0);
         const view::PointF at{(a3.left + a3.right) / 2, (a3.top + a3.bottom) / 2};
         h.app.control.injected_input.push_back(
             {InputEvent::moved(at.x, at.y),
              InputEvent::button_event(at.x, at.y, PointerButton::Secondary, true, {}),
              InputEvent::button_event(at.x, at.y, PointerButton::Secondary, false, {})});
         h.frame();
         filter_choose(h, "Filter by Selected Cell's Value");
       }},
  };
  for (const Refused& k : cases) {
    SCOPED_TRACE(k.name);
    // A new harness for each case, since a case leaves the sheet protected and a message box
    // showing.
    Harness h;
    open_fruit_filter(h);
    // Protection comes after the values and the filter are set and the drop-down is open, so only
    // the action under test meets a protected sheet.
    filter_run(h, "review.protectSheet", "{}");
    h.frame();
    // Taken after the setup and the protection, so an equal count at the end means the refused
    // action added no undo step.
    const std::size_t undo = h.app.engine.active_document()->undo.size();
    k.act(h);
    ASSERT_TRUE(h.app.messages.message_box.has_value());
    EXPECT_NE(h.app.messages.message_box->text.find("protect"), std::string::npos)
        << h.app.messages.message_box->text;
    const model::Sheet& sheet = *h.app.engine.active_document()->workbook->active();
    // Rows 1 to 5 are all the data rows under the header; a filter that got through would hide at
    // least one of them.
    for (std::uint32_t row = 1; row <= 5; ++row) EXPECT_FALSE(sheet.row_hidden(row)) << row;
    EXPECT_EQ(sheet.input_text_at(1, 0), "apple");  // unsorted
    EXPECT_EQ(h.app.engine.active_document()->undo.size(), undo);
  }
}

// The labels of the drop-down's scrolling rows that show inside its list part.
std::vector<std::string> filter_shown_list(const Harness& h) {
  std::vector<std::string> out;
  const std::optional<grid::popups::PopupLayout> layout = grid::popups::popup_layout(popup_scene_of(h.app));
  const std::vector<grid::popups::MenuEntry> entries = grid::popups::open_popup_entries(popup_scene_of(h.app));
  // Expects an open popup that has a scrolling part: layout and region are read without a check,
  // so callers assert them first.
  for (const grid::popups::PopupRow& row : layout->rows) {
    // A row counts only if it is wholly inside the list part. The half point of slack keeps float
    // rounding from dropping a row that sits exactly on an edge.
    if (row.scrolled && row.rect.top >= layout->region->top - 0.5f && row.rect.bottom <= layout->region->bottom + 0.5f)
      out.push_back(entries[row.index].label);
  }
  return out;
}

// A negative dy scrolls down: -48 raises the popup's scroll by 48. Each call runs its own frame,
// so repeated calls are separate notches.
void filter_wheel(Harness& h, view::PointF at, float dy) {
  h.app.control.injected_input.push_back(
      {InputEvent::moved(at.x, at.y), InputEvent::wheel_event(at.x, at.y, 0, dy, {})});
  h.frame();
}

TEST(GridFilterMenu, AHundredValuesScrollBetweenTheFixedTopAndFoot) {
  Harness h;
  h.app.display.window_size = {1440, 900};
  JsonValue values = JsonValue::array();
  // Wraps one text as a row of one cell, because range.setValues takes an array of rows.
  auto row_of = [](std::string text) {
    JsonValue row = JsonValue::array();
    row.push_back(JsonValue(std::move(text)));
    return row;
  };
  values.push_back(row_of("Code"));
  for (int i = 0; i < 100; ++i) {
    const std::string n = std::to_string(i);
    // Pads to three digits, so 7 becomes v007 and 99 becomes v099. Text order then equals number
    // order, with v000 first and v099 last.
    values.push_back(row_of("v" + std::string(3 - n.size(), '0') + n));
  }
  JsonValue p = JsonValue::object();
  p.set("range", "A1:A101");
  p.set("values", std::move(values));
  ASSERT_TRUE(engine::execute(h.app.engine, "range.setValues", p).ok());
  filter_run(h, "data.filter", R"({"range":"A1:A101"})");
  h.frame();
  const grid::GridViewport v = *grid::current_viewport(sheet_view_parts_of(h.app));
  const view::RectF a1 = v.cell_rect(0, 0);
  grid::popups::open_filter_menu(popup_parts_of(h.app), core::CellRef{0, 0}, view::PointF{a1.right, a1.bottom});
  h.frame();
  std::optional<grid::popups::PopupLayout> layout = grid::popups::popup_layout(popup_scene_of(h.app));
  ASSERT_TRUE(layout.has_value());
  ASSERT_TRUE(layout->region.has_value());
  EXPECT_LE(layout->region->height(), grid::popups::kFilterListMaxHeight);
  // A positive limit means the hundred values do not fit the list part; without it the wheel
  // checks below would prove nothing.
  EXPECT_GT(layout->max_scroll, 0.0f);
  // The top and the foot stay whole inside the frame, outside the list part.
  const std::vector<grid::popups::MenuEntry> entries = grid::popups::open_popup_entries(popup_scene_of(h.app));
  std::vector<std::string> fixed;
  for (const grid::popups::PopupRow& row : layout->rows) {
    if (row.scrolled) continue;
    fixed.push_back(entries[row.index].label);
    EXPECT_GE(row.rect.top, layout->frame.top);
    EXPECT_LE(row.rect.bottom, layout->frame.bottom);
    // Each fixed row must end above the list part or start below it, so scrolled values cannot
    // cover it.
    EXPECT_TRUE(row.rect.bottom <= layout->region->top || row.rect.top >= layout->region->bottom) << entries[row.index].label;
  }
  EXPECT_EQ(fixed, (std::vector<std::string>{"Sort A to Z", "Sort Z to A", "-", "Filter", "", "(Select All)", "-",
                                             "Clear Filter", "Apply"}));
  std::vector<std::string> shown = filter_shown_list(h);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "v000");
  // A notch of the wheel over the list moves its rows, not the sheet.
  const std::pair<double, double> sheet_scroll = h.app.active_sheet_scroll();
  // Taken from the layout before any scrolling. The point stays good for all the notches because
  // scrolling moves the rows and not the list part.
  const view::PointF inside{(layout->region->left + layout->region->right) / 2, (layout->region->top + layout->region->bottom) / 2};
  filter_wheel(h, inside, -48.0f);
  EXPECT_EQ(h.app.active_sheet_scroll(), sheet_scroll);
  EXPECT_FLOAT_EQ(h.app.grid->popups.open->scroll, 48.0f);
  shown = filter_shown_list(h);
  EXPECT_NE(shown.front(), "v000");
  // Far down it stops at the last value; the foot has not moved.
  for (int i = 0; i < 60; ++i) filter_wheel(h, inside, -48.0f);
  // The scroll is held at its limit: 61 notches of 48 ask for 2928 in all, and it stops at
  // max_scroll.
  EXPECT_FLOAT_EQ(h.app.grid->popups.open->scroll, layout->max_scroll);
  EXPECT_EQ(filter_shown_list(h).back(), "v099");
  EXPECT_EQ(h.app.active_sheet_scroll(), sheet_scroll);
  // Back up, then the arrows walk down to v050, which scrolls into view.
  for (int i = 0; i < 60; ++i) filter_wheel(h, inside, 48.0f);
  EXPECT_FLOAT_EQ(h.app.grid->popups.open->scroll, 0.0f);
  std::vector<InputEvent> keys;
  // The count is tied to the rows above v050. Adding or removing one where the arrows stop makes
  // the same 56 presses end on another value.
  for (int i = 0; i < 56; ++i) keys.push_back(InputEvent::key_event(Key::ArrowDown, true, {}));
  h.app.control.injected_input.push_back(keys);
  h.frame();
  ASSERT_TRUE(h.app.grid->popups.open->highlighted.has_value());
  EXPECT_EQ(grid::popups::open_popup_entries(popup_scene_of(h.app))[*h.app.grid->popups.open->highlighted].label,
            "v050");
  shown = filter_shown_list(h);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "v050"), shown.end());
  // A press on a shown value and on Apply: the filter leaves out that value.
  h.app.grid->popups.open->highlighted.reset();
  // Values start ticked, so this press turns v050 off. The click can land because the arrows have
  // just scrolled the row into view.
  filter_choose(h, "v050");
  filter_choose(h, "Apply");
  const std::string sent = filter_last_sent(h);
  // rfind with position 0 tests only the start of the string. The 99 remaining values are sampled
  // by a neighbour and the last one instead of being written out.
  EXPECT_EQ(sent.rfind("data.filterBy", 0), 0u) << sent;
  EXPECT_EQ(sent.find("v050"), std::string::npos);
  EXPECT_NE(sent.find("v049"), std::string::npos);
  EXPECT_NE(sent.find("v099"), std::string::npos);
}

TEST(GridFilterMenu, ATableColumnsDropDownListsAndFiltersTheTableWithoutASheetFilter) {
  Harness h;
  filter_run(h, "range.setValues",
             R"({"range":"A3:B7","values":[["Fruit","Qty"],["apple",1],["pear",2],["apple",3],["fig",4]]})");
  filter_run(h, "insert.table", R"({"range":"A3:B7"})");
  filter_run(h, "selection.set", R"({"cell":"E20"})");  // the active cell outside the table
  h.frame();
  const model::Sheet* sheet = h.app.engine.active_document()->workbook->active();
  // The starting state that matters: the sheet has no filter of its own, yet A3 has a button
  // because it heads a table column.
  ASSERT_FALSE(sheet->autofilter.has_value());
  ASSERT_TRUE(sheet->has_filter_button(2, 0));
  const grid::GridViewport v = *grid::current_viewport(sheet_view_parts_of(h.app));
  const view::RectF a3 = v.cell_rect(2, 0);
  grid::popups::open_filter_menu(popup_parts_of(h.app), core::CellRef{2, 0}, view::PointF{a3.right, a3.bottom});
  h.frame();
  std::vector<std::string> rows = filter_rows(h);
  for (const char* value : {"apple", "pear", "fig"}) EXPECT_NE(std::find(rows.begin(), rows.end(), value), rows.end()) << value;
  const std::size_t undo_before = h.app.engine.active_document()->undo.size();
  filter_choose(h, "pear");
  filter_choose(h, "Apply");
  // The range comes from the table whose button was opened, as the active cell E20 is outside it.
  // apple stands in two rows but is sent once, and blanks is false as the column has no empty
  // cell.
  EXPECT_EQ(filter_last_sent(h), R"(data.filterBy {"blanks":false,"column":"A","dates":[],"range":"A3:B7","values":["apple","fig"]})");
  sheet = h.app.engine.active_document()->workbook->active();
  EXPECT_TRUE(sheet->row_hidden(4));  // pear's row
  EXPECT_FALSE(sheet->row_hidden(3));
  ASSERT_TRUE(sheet->autofilter.has_value());
  EXPECT_EQ(sheet->autofilter->range.to_a1(), "A3:B7");
  EXPECT_EQ(sheet->tables[0].filter.size(), 1u);
  // Filtering the table and giving the sheet its filter count as one undo step, so the single undo
  // below takes back both.
  EXPECT_EQ(h.app.engine.active_document()->undo.size(), undo_before + 1);
  // Undone, the sheet has no filter again: the Qty drop-down sorts the table's rows.
  filter_run(h, "edit.undo", "{}");
  ASSERT_FALSE(h.app.engine.active_document()->workbook->active()->autofilter.has_value());
  // The viewport from before the filter still serves here, because the header row lies above the
  // rows that were hidden and shown again.
  const view::RectF b3 = v.cell_rect(2, 1);
  grid::popups::open_filter_menu(popup_parts_of(h.app), core::CellRef{2, 1}, view::PointF{b3.right, b3.bottom});
  h.frame();
  filter_choose(h, "Sort Z to A");
  EXPECT_EQ(filter_last_sent(h), R"(data.sort {"header":true,"keys":[{"column":"B","order":"desc"}],"range":"A3:B7"})");
  sheet = h.app.engine.active_document()->workbook->active();
  EXPECT_EQ(sheet->input_text_at(2, 0), "Fruit");
  // By Qty downwards the rows become fig 4, apple 3, pear 2, apple 1. The header stays in row 2,
  // fig comes first and the apple with 1 ends in row 6.
  EXPECT_EQ(sheet->input_text_at(3, 0), "fig");
  EXPECT_EQ(sheet->input_text_at(6, 0), "apple");
}

TEST(GridFilterMenu, PopupsCloseWhenTheWindowLosesTheFocus) {
  Harness h;
  open_fruit_filter(h);
  h.app.display.focus_lost = true;
  h.frame();
  EXPECT_FALSE(h.app.grid->popups.open.has_value());
  filter_run(h, "data.validation", R"({"range":"C4","type":"list","formula1":"Red,Green"})");
  grid::popups::open_validation_list(popup_parts_of(h.app), core::CellRef{3, 2});
  h.frame();
  // The list survives a frame of its own, so the earlier loss of focus is not applied again to a
  // popup opened after it.
  ASSERT_TRUE(h.app.grid->popups.open.has_value());
  h.app.display.focus_lost = true;
  h.frame();
  EXPECT_FALSE(h.app.grid->popups.open.has_value());
  // The auto-fill button stays without its menu, and goes with an open one.
  filter_run(h, "selection.set", R"({"range":"D1:D3"})");
  for (const bool menu_open : {false, true}) {
    SCOPED_TRACE(menu_open);
    // Sets up the button's state without a fill drag. The target D1:D3 equals the current
    // selection, because the button goes away when another cell is selected.
    grid::popups::record_auto_fill(popup_parts_of(h.app), *core::RangeRef::parse_a1("D1"),
                                   *core::RangeRef::parse_a1("D1:D3"));
    ASSERT_TRUE(h.app.grid->popups.auto_fill.has_value());
    h.app.grid->popups.auto_fill->menu_open = menu_open;
    h.frame();
    // Checked before the focus is lost, so a button that is missing afterwards went because of
    // that and not because of an ordinary frame.
    ASSERT_TRUE(h.app.grid->popups.auto_fill.has_value());
    h.app.display.focus_lost = true;
    h.frame();
    EXPECT_EQ(h.app.grid->popups.auto_fill.has_value(), !menu_open);
  }
}

TEST(GridFilterMenu, TheWheelScrollsALongValidationList) {
  Harness h;
  std::string items;
  // Builds item1,item2 and so on to item30, with a comma before each item but the first. The
  // std::string in the middle makes both plus signs join strings; two bare literals cannot be
  // added.
  for (int i = 1; i <= 30; ++i) items += (i > 1 ? "," : "") + std::string("item") + std::to_string(i);
  JsonValue p = JsonValue::object();
  p.set("range", "C4");
  p.set("type", "list");
  p.set("formula1", items);
  ASSERT_TRUE(engine::execute(h.app.engine, "data.validation", p).ok());
  filter_run(h, "selection.set", R"({"cell":"C4"})");
  grid::popups::open_validation_list(popup_parts_of(h.app), core::CellRef{3, 2});
  h.frame();
  const std::optional<grid::popups::PopupLayout> layout = grid::popups::popup_layout(popup_scene_of(h.app));
  ASSERT_TRUE(layout.has_value() && layout->region.has_value());
  // The limit here is on the whole frame, while in the filter drop-down it is on the list part
  // alone.
  EXPECT_LE(layout->frame.height(), grid::popups::kListMaxHeight);
  const std::pair<double, double> sheet_scroll = h.app.active_sheet_scroll();
  const view::PointF inside{(layout->frame.left + layout->frame.right) / 2, (layout->frame.top + layout->frame.bottom) / 2};
  filter_wheel(h, inside, -48.0f);
  EXPECT_FLOAT_EQ(h.app.grid->popups.open->scroll, 48.0f);
  EXPECT_EQ(h.app.active_sheet_scroll(), sheet_scroll);
  for (int i = 0; i < 20; ++i) filter_wheel(h, inside, -48.0f);
  EXPECT_FLOAT_EQ(h.app.grid->popups.open->scroll, layout->max_scroll);
  // Asked for again because the row rectangles move with the scroll; the earlier layout still
  // describes the list at its top.
  const std::optional<grid::popups::PopupLayout> end = grid::popups::popup_layout(popup_scene_of(h.app));
  // Indexes count from zero, so 29 is item30, the last row.
  EXPECT_EQ(end->rows.back().index, 29u);
  EXPECT_LE(end->rows.back().rect.bottom, end->region->bottom + 0.5f);
  // Away from the list the wheel scrolls the sheet again.
  filter_wheel(h, {layout->frame.right + 200, layout->frame.top}, -48.0f);
  EXPECT_NE(h.app.active_sheet_scroll(), sheet_scroll);
}

}  // namespace
}  // namespace tabloom::gui
