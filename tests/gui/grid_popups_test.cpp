// The grid's menus and the validation list, driven through the
// application's input without a window: a right-click opens the menu with
// exactly its entries, every entry clicked reaches its command or dialog,
// the copied-cells entry follows the clipboard, the list's items come from
// the rule and are gathered again only on a new revision, and the close rule.
#include "gui/grid/popups/internal/grid_popups.h"

#include <gtest/gtest.h>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "gui/actions/internal/actions.h"
#include "gui/app/internal/app.h"
#include "gui/grid/input/internal/pivot_press.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

// ASSERT_TRUE leaves only this helper, not the calling test: a failed command is recorded as a
// failure and the test then goes on with its next line. The macro also needs the function to
// return void.
void popup_run(Harness& h, std::string_view id, std::string_view params) {
  core::Result<JsonValue> r = engine::execute(h.app.engine, id, object_of(params));
  ASSERT_TRUE(r.ok()) << id << ": " << r.error();
}

// The viewport is fetched at each call and dereferenced without a check, so there must be one by
// then; the tests run a frame before they aim at a cell.
view::PointF popup_cell_centre(const Harness& h, std::string_view a1) {
  const core::CellRef c = core::CellRef::parse_a1(a1).value();
  const view::RectF r = grid::current_viewport(sheet_view_parts_of(h.app))->cell_rect(c.row, c.col);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Move, press and release go in as one batch, so the single frame below handles the whole click. A
// menu opened by the press must therefore outlive the release of the same click.
void popup_press(Harness& h, view::PointF at, PointerButton button) {
  h.app.control.injected_input.push_back({InputEvent::moved(at.x, at.y),
                                          InputEvent::button_event(at.x, at.y, button, true, {}),
                                          InputEvent::button_event(at.x, at.y, button, false, {})});
  h.frame();
}

// The entries are worked out from the app's state at each call, not read from what was painted.
// That is why a test can run a clipboard command and look at the labels of a menu already open
// without a frame between.
std::vector<std::string> popup_labels(const Harness& h) {
  std::vector<std::string> out;
  for (const grid::popups::MenuEntry& e : grid::popups::open_popup_entries(popup_scene_of(h.app)))
    out.push_back(e.label);
  return out;
}

// Clicks the row of the open popup with the label.
void popup_choose(Harness& h, std::string_view label) {
  // Layout and entries are both taken before the click, since choosing an entry closes the popup
  // they describe.
  const std::optional<grid::popups::PopupLayout> layout = grid::popups::popup_layout(popup_scene_of(h.app));
  ASSERT_TRUE(layout.has_value());
  const std::vector<grid::popups::MenuEntry> entries = grid::popups::open_popup_entries(popup_scene_of(h.app));
  for (const grid::popups::PopupRow& row : layout->rows) {
    // A row names its entry by index, which is checked against the list before it is read. The
    // first match is clicked, so a label that occurs more than once, such as the separator "-",
    // can't be told apart here.
    if (row.index < entries.size() && entries[row.index].label == label) {
      popup_press(h, {(row.rect.left + row.rect.right) / 2, (row.rect.top + row.rect.bottom) / 2}, PointerButton::Primary);
      return;
    }
  }
  // Reached when no laid-out row carries the label. The failure is not fatal, so the caller's next
  // expectations still run and may fail as well.
  ADD_FAILURE() << "no row " << label;
}

// Row and column count from zero: (3, 2) is C4. The text is the cell's input, not its formatted
// display.
std::string sheet_text_for_popup(const Harness& h, std::uint32_t row, std::uint32_t col) {
  return h.app.engine.active_document()->workbook->active()->input_text_at(row, col);
}

// Half a header's height above the first row of cells, which is the middle of the column headers.
// It gives only the y; callers take the x from the centre of a cell in the wanted column.
float popup_header_y(const Harness& h) {
  const grid::GridViewport v = *grid::current_viewport(sheet_view_parts_of(h.app));
  return v.cells_rect.top - v.column_header_height / 2;
}

// One harness runs through all the steps, so their order matters: the column menu opened on D
// stays open while the clipboard changes, and the press on B12 then closes it.
TEST(GridPopups, MenusHaveTheirEntriesAndFollowTheClipboard) {
  Harness h;
  h.frame();
  popup_press(h, popup_cell_centre(h, "C3"), PointerButton::Secondary);
  ASSERT_TRUE(h.app.grid->popups.open.has_value());
  std::vector<std::string> cell = popup_labels(h);
  // 21 entries less 5 separators leave 16 labelled ones, the same 16 that the table of the next
  // test clicks in the cell menu.
  EXPECT_EQ(cell.size(), 21u);
  EXPECT_EQ(std::count(cell.begin(), cell.end(), "-"), 5);
  EXPECT_EQ(cell.back(), "Link\u2026");
  EXPECT_EQ(h.app.engine.active_document()->selection.active.to_a1(), "C3");
  // Escape closes it.
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Escape, true, {})});
  h.frame();
  EXPECT_FALSE(h.app.grid->popups.open.has_value());

  // D1 lends its x and the header its y, so the press lands on the header of column D and selects
  // the whole column.
  popup_press(h, {popup_cell_centre(h, "D1").x, popup_header_y(h)}, PointerButton::Secondary);
  EXPECT_EQ(h.app.engine.active_document()->selection.to_a1_text(), "D:D");
  EXPECT_EQ(popup_labels(h).size(), 14u);
  EXPECT_EQ(popup_labels(h)[12], "Sort A to Z");
  // A copy of whole columns adds "Insert Copied Cells" after "Insert".
  popup_run(h, "edit.copy", R"({"range":"C:D"})");
  // Index 5 is the sixth entry. The menu has not been opened again since the copy; its entries
  // follow the clipboard while it is open.
  EXPECT_EQ(popup_labels(h)[5], "Insert Copied Cells");
  popup_run(h, "edit.copy", R"({"range":"B2:C3"})");
  // A block that is not whole columns gets the label with an ellipsis, so the two kinds of copy
  // are told apart by the exact text.
  EXPECT_EQ(popup_labels(h)[5], "Insert Copied Cells\u2026");
  popup_run(h, "edit.cut", R"({"range":"B2:C3"})");
  EXPECT_EQ(popup_labels(h).size(), 14u);  // a cut block in this workbook gives no entry
  // A press outside closes the menu (not in the frame that opened it) and does what it does there.
  popup_press(h, popup_cell_centre(h, "B12"), PointerButton::Primary);
  EXPECT_FALSE(h.app.grid->popups.open.has_value());
  EXPECT_EQ(h.app.engine.active_document()->selection.active.to_a1(), "B12");
  // The row menu.
  const grid::GridViewport v = *grid::current_viewport(sheet_view_parts_of(h.app));
  // The mirror of the column case: x is the middle of the row headers, left of the cells, and y
  // comes from a cell in row 5.
  popup_press(h, {v.cells_rect.left - v.row_header_width / 2, popup_cell_centre(h, "A5").y}, PointerButton::Secondary);
  EXPECT_EQ(h.app.engine.active_document()->selection.to_a1_text(), "5:5");
  EXPECT_EQ(popup_labels(h).size(), 13u);
}

struct EntryCase {
  bool column_menu;
  std::string label;
  std::string reaches;  // a command id (the journal's last entry) or "dialog:<kind>"
};

TEST(GridPopups, EveryEntryReachesItsCommandOrDialog) {
  const std::vector<EntryCase> cases = {
      {false, "Cut", "edit.cut"},
      {false, "Copy", "edit.copy"},
      {false, "Paste", "edit.paste"},
      {false, "Paste Special\u2026", "dialog:pasteSpecial"},
      {false, "Insert\u2026", "dialog:insertCells"},
      {false, "Delete\u2026", "dialog:deleteCells"},
      {false, "Clear Contents", "edit.clearContents"},
      {false, "Filter by Selected Cell's Value", "data.filterBy"},
      {false, "Sort A to Z", "data.sortAscending"},
      {false, "Sort Z to A", "data.sortDescending"},
      {false, "New Comment", "dialog:comment"},
      {false, "New Note", "dialog:note"},
      {false, "Format Cells\u2026", "dialog:formatCells"},
      {false, "Pick From Drop-down List\u2026", "dialog:pickList"},
      {false, "Define Name\u2026", "dialog:defineName"},
      {false, "Link\u2026", "dialog:insertLink"},
      {true, "Cut", "edit.cut"},
      {true, "Copy", "edit.copy"},
      {true, "Paste", "edit.paste"},
      {true, "Insert", "home.insertColumns"},
      {true, "Delete", "home.deleteColumns"},
      {true, "Clear Contents", "edit.clearContents"},
      {true, "Column Width\u2026", "dialog:columnWidth"},
      {true, "AutoFit Column Width", "home.autofitColumnWidth"},
      {true, "Hide", "home.hideColumns"},
      {true, "Unhide", "home.unhideColumns"},
      {true, "Sort A to Z", "data.sortAscending"},
      {true, "Group", "data.group"},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE((c.column_menu ? "column menu: " : "cell menu: ") + c.label);
    // A new application for each case, so that a deleted column, a hidden one or an open dialog
    // can't carry over into the next.
    Harness h;
    popup_run(h, "range.setValues", R"({"range":"B2:B4","values":[[3],[1],[2]]})");
    popup_run(h, "edit.copy", R"({"range":"B2"})");
    // Unhide is offered only with a hidden column beside the one pressed.
    if (c.reaches == "home.unhideColumns") popup_run(h, "home.hideColumns", R"({"cols":"C:C"})");
    h.frame();
    if (c.column_menu) {
      popup_press(h, {popup_cell_centre(h, "B1").x, popup_header_y(h)}, PointerButton::Secondary);
    } else {
      popup_press(h, popup_cell_centre(h, "B3"), PointerButton::Secondary);
    }
    // Counted after the setup and the opening of the menu, so any growth comes from the click on
    // the entry.
    const std::size_t journal = h.app.engine.journal.size();
    popup_choose(h, c.label);
    EXPECT_FALSE(h.app.grid->popups.open.has_value());
    // A search with rfind limited to position 0 is a test for the prefix.
    if (c.reaches.rfind("dialog:", 0) == 0) {
      ASSERT_TRUE(h.app.dialog.has_value());
      EXPECT_EQ("dialog:" + h.app.dialog->kind, c.reaches);
    } else {
      // The setup itself runs edit.copy, so the id of the last entry alone would not prove that
      // the Copy cases did anything; the journal must have grown too. Only the last id is
      // compared, as one choice may run several commands.
      ASSERT_GT(h.app.engine.journal.size(), journal);
      EXPECT_EQ(h.app.engine.journal.back().id, c.reaches);
    }
  }
}

TEST(GridPopups, APivotValueCellsMenuShowsItsDetailsTenth) {
  for (const bool copied : {false, true}) {
    SCOPED_TRACE(copied ? "with copied cells" : "nothing copied");
    Harness h;
    popup_run(h, "range.setValues", R"({"range":"A1:B4","values":[["Fruit","Qty"],["apple",3],["pear",4],["apple",5]]})");
    popup_run(h, "insert.pivotTable", R"({"range":"A1:B4","destination":"Sheet1!D2","rows":["Fruit"],"values":["Qty"]})");
    if (copied) popup_run(h, "edit.copy", R"({"range":"A2"})");
    h.frame();
    const model::Sheet& sheet = *h.app.engine.active_document()->workbook->active();
    std::optional<core::CellRef> value_cell;
    // The cell is searched for in D1:F10, around the pivot's destination D2, so the test does not
    // depend on how the pivot lays out its rows. Both loops stop at the first value cell.
    for (std::uint32_t row = 0; row < 10 && !value_cell; ++row)
      for (std::uint32_t col = 3; col < 6 && !value_cell; ++col)
        if (grid::input::is_pivot_value_cell(sheet, core::CellRef{row, col})) value_cell = core::CellRef{row, col};
    ASSERT_TRUE(value_cell.has_value());
    // A plain cell has no such entry.
    popup_press(h, popup_cell_centre(h, "A3"), PointerButton::Secondary);
    std::vector<std::string> labels = popup_labels(h);
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "Show Details"), labels.end());
    // Closed directly rather than by a press elsewhere, so the selection is left alone and the
    // next right-click starts with no menu open.
    grid::popups::close_popup(popup_parts_of(h.app));
    popup_press(h, popup_cell_centre(h, value_cell->to_a1().c_str()), PointerButton::Secondary);
    labels = popup_labels(h);
    ASSERT_GT(labels.size(), 10u);
    // With nothing copied the order is Clear Contents at 7, a separator at 8, Show Details at 9.
    // The copied-cells entry moves Clear Contents to 8, and Show Details then stands before the
    // separator, now at 10, instead of after it. It is tenth either way.
    EXPECT_EQ(labels[9], "Show Details");
    EXPECT_EQ(labels[copied ? 8 : 7], "Clear Contents");
    EXPECT_EQ(labels[copied ? 10 : 8], "-");
    const std::size_t sheets = h.app.engine.active_document()->workbook->sheets.size();
    popup_choose(h, "Show Details");
    EXPECT_EQ(h.app.engine.journal.back().id, "pivot.showDetails");
    EXPECT_EQ(core::json::to_string(h.app.engine.journal.back().args), R"({"cell":")" + value_cell->to_a1() + R"("})");
    EXPECT_EQ(h.app.engine.active_document()->workbook->sheets.size(), sheets + 1);  // the records on a new sheet
  }
}

TEST(GridPopups, NoteAndCommentAndFilterByValueArguments) {
  Harness h;
  popup_run(h, "cell.set", R"({"cell":"C2","input":"1234.5"})");
  popup_run(h, "home.numberFormat", R"({"range":"C2","code":"#,##0.00"})");
  h.frame();
  popup_press(h, popup_cell_centre(h, "C2"), PointerButton::Secondary);
  const std::size_t journal = h.app.engine.journal.size();
  popup_choose(h, "Filter by Selected Cell's Value");
  std::vector<std::string> sent;
  // Gathers everything the click ran, in order, since this entry runs two commands and the last
  // one alone would hide the first.
  for (std::size_t i = journal; i < h.app.engine.journal.size(); ++i) {
    sent.push_back(h.app.engine.journal[i].id + " " + core::json::to_string(h.app.engine.journal[i].args));
  }
  // The filter is first turned on, then given the value as the cell displays it: 1234.5 under
  // "#,##0.00" is sent as "1,234.50", not as the number typed.
  EXPECT_EQ(sent, (std::vector<std::string>{"data.filter {}", R"(data.filterBy {"column":"C","values":["1,234.50"]})"}));
  popup_press(h, popup_cell_centre(h, "C2"), PointerButton::Secondary);
  popup_choose(h, "New Note");
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "note");
}

TEST(GridPopups, ValidationListEntersTheChosenItem) {
  Harness h;
  popup_run(h, "data.validation", R"({"range":"C4","type":"list","formula1":"Red,Green,Blue","inputTitle":"Colour","inputMessage":"Pick one"})");
  popup_run(h, "selection.set", R"({"cell":"C4"})");
  h.frame();
  const grid::GridViewport v = *grid::current_viewport(sheet_view_parts_of(h.app));
  const model::Sheet& sheet = *h.app.engine.active_document()->workbook->active();
  // CellRef{3, 2} is C4, counted from zero.
  const std::optional<view::RectF> button = grid::popups::list_button_rect(sheet, v, core::CellRef{3, 2});
  ASSERT_TRUE(button.has_value());
  const view::RectF c4 = v.cell_rect(3, 2);
  // The button stands outside its cell, one point into D4, yet a press on it must open C4's list
  // and the choice must land in C4.
  EXPECT_FLOAT_EQ(button->left, c4.right + 1);
  EXPECT_FLOAT_EQ(button->bottom, c4.bottom);
  EXPECT_FLOAT_EQ(button->height(), 16.0f);  // a 16-point row: within 14..22
  const std::optional<grid::popups::InputMessage> message =
      grid::popups::input_message(sheet_view_parts_of(h.app), h.app.editing);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->title, "Colour");
  popup_press(h, {(button->left + button->right) / 2, (button->top + button->bottom) / 2}, PointerButton::Primary);
  ASSERT_TRUE(h.app.grid->popups.open.has_value());
  EXPECT_EQ(popup_labels(h), (std::vector<std::string>{"Red", "Green", "Blue"}));
  EXPECT_FALSE(grid::popups::input_message(sheet_view_parts_of(h.app), h.app.editing)
                   .has_value());  // hidden while its list is open
  // The items are gathered on opening: frames without a change gather nothing.
  const std::uint64_t gathered = h.app.grid->popups.open->items_revision;
  h.frames(3);
  EXPECT_EQ(h.app.grid->popups.open->items_revision, gathered);
  // The revision alone would not show a second gathering on the same revision; the counter does.
  EXPECT_EQ(h.app.grid->popups.open->gathers, 1u);
  // A change to the workbook gathers them once more, then frames gather nothing again.
  popup_run(h, "cell.set", R"({"cell":"A1","input":"elsewhere"})");
  h.frames(3);
  // Two, not four: three frames after one change gather once. The change was in A1, which the rule
  // does not mention, so any new revision counts.
  EXPECT_EQ(h.app.grid->popups.open->gathers, 2u);
  EXPECT_EQ(popup_labels(h), (std::vector<std::string>{"Red", "Green", "Blue"}));
  popup_choose(h, "Green");
  EXPECT_FALSE(h.app.grid->popups.open.has_value());
  EXPECT_EQ(sheet_text_for_popup(h, 3, 2), "Green");
  EXPECT_EQ(h.app.engine.journal.back().id, "cell.set");
  // Alt+Down opens the list from the keyboard; Down and Enter choose.
  h.app.control.injected_input.push_back(
      {InputEvent::key_event(Key::ArrowDown, true, Modifiers{true, false, false, false, false})});
  h.frame();
  ASSERT_TRUE(h.app.grid->popups.open.has_value());
  // All four keys arrive in one frame, so the list has to apply them one after another. Three
  // Downs end on the third item, Blue, which differs from the Green entered before, so the old
  // text can't satisfy the check.
  h.app.control.injected_input.push_back(
      {InputEvent::key_event(Key::ArrowDown, true, {}), InputEvent::key_event(Key::ArrowDown, true, {}),
       InputEvent::key_event(Key::ArrowDown, true, {}), InputEvent::key_event(Key::Enter, true, {})});
  h.frame();
  EXPECT_EQ(sheet_text_for_popup(h, 3, 2), "Blue");
}

}  // namespace
}  // namespace tabloom::gui
