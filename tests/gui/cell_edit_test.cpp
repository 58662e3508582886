// The cell edit session and the formula editor's keys, driven through the
// program's own input events as the window and the control channel send them.
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "gui/app/internal/app.h"
#include "gui/chrome/internal/bottom_strip.h"
#include "gui/editor/internal/formula_editor.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

// Each helper queues one batch of input events and runs one frame, so a check after it sees the
// state that frame left. The tests drive the real input path; they don't call the editor directly
// unless a line shows it.
class CellEditTest : public test::CommandFixture {
 protected:
  // Sends the press alone, with no release, so a test can't rely on anything that happens on
  // key-up.
  void key(Key k, Modifiers m = {}) {
    h.app.control.injected_input.push_back({InputEvent::key_event(k, true, m)});
    h.frame();
  }
  // Hands over the whole string as one text event without key events. "=SUM(" therefore reaches
  // the editor in one piece, and completions or suggestions are computed for the final text, not
  // letter by letter.
  void type(const std::string& text) {
    h.app.control.injected_input.push_back({InputEvent::text_event(text)});
    h.frame();
  }
  // Reads from the active sheet, so it suits tests that stay on one sheet. The parse result is
  // dereferenced unchecked: a1 must be a valid cell address.
  std::string input_at(const char* a1) const {
    const core::CellRef c = *core::CellRef::parse_a1(a1);
    return h.app.engine.active_document()->workbook->active()->input_text_at(c.row, c.col);
  }
  // This is the selection's active cell, which shows where a committing key moved to. It isn't the
  // position of the edit session.
  std::string active() const { return h.app.engine.active_document()->selection.active.to_a1(); }

};

TEST_F(CellEditTest, MergedAreaIsEditedInItsTopLeftCell) {
  run("cell.set", R"({"cell":"B2","input":"top"})");
  run("selection.set", R"({"range":"B2:D4"})");
  run("home.mergeCells", "{}");
  // C3 is row 2, column 2 counted from zero and lies inside the merged B2:D4. The session must
  // open at row 1, column 1, or the text would be stored in a covered cell.
  run("selection.set", R"({"active":"C3","range":"C3"})");
  key(Key::F2);
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(h.app.editing.cell_editor->row, 1u);
  EXPECT_EQ(h.app.editing.cell_editor->col, 1u);
  EXPECT_EQ(h.app.editing.cell_editor->text, "top");
}

TEST_F(CellEditTest, APictureInTheCellOpensOnlyForTyping) {
  engine::Document& doc = *h.app.engine.active_document_mut();
  // The document's workbook is changed by copying it, editing the copy and installing the copy as
  // a whole.
  model::Workbook wb = doc.workbook->duplicate();
  wb.sheet_mut(0)->set_cell_picture(0, 0, model::CellPicture{nullptr, "image/png", ""});
  doc.install_view_change(std::move(wb));
  EXPECT_EQ(formula_bar_display_text(h.app.engine, h.app.ui_state), "Picture in cell");
  // F2 edits what the cell holds, and a picture offers no text for that. Typing starts a fresh
  // draft, so it does open the editor. F2 goes first, while no editor is open, so that its refusal
  // can be seen.
  key(Key::F2);
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());
  type("x");
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(h.app.editing.cell_editor->text, "x");
}

TEST_F(CellEditTest, APictureWithAltTextShowsItInTheBarInAnyLanguage) {
  engine::Document& doc = *h.app.engine.active_document_mut();
  model::Workbook wb = doc.workbook->duplicate();
  // Braces in the alternative text are the user's text, not placeholders.
  wb.sheet_mut(0)->set_cell_picture(0, 0, model::CellPicture{nullptr, "image/png", "Logo {alt}"});
  doc.install_view_change(std::move(wb));
  // The template is translated, the text filled in stays as the user wrote it.
  const std::pair<const char*, const char*> cases[] = {
      {"en", "Picture: Logo {alt}"}, {"de", "Bild: Logo {alt}"}, {"uk", "Picture: Logo {alt}"}, {"ja", "画像：Logo {alt}"}};
  // The language is switched in place with no frame run in between, so the bar text has to be
  // worked out afresh on each call. The "uk" case expects the English template. The filled-in
  // "{alt}" must not be expanded a second time.
  for (const auto& [language, shown] : cases) {
    h.app.ui_state.language = language;
    EXPECT_EQ(formula_bar_display_text(h.app.engine, h.app.ui_state), shown) << language;
  }
}

TEST_F(CellEditTest, FormulaShowsInTheInterfaceLanguageAndStoresTheSameCanonicalText) {
  // The raw string needs its own delimiter j: the formula's closing parenthesis followed by a
  // quote would otherwise end the literal early.
  run("cell.set", R"j({"cell":"A1","input":"=SUM(B1,B2)"})j");
  h.app.ui_state.language = "es";
  key(Key::F2);
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  // Both the function name and the argument separator are translated for the draft: SUM becomes
  // SUMA and the comma becomes a semicolon.
  EXPECT_EQ(h.app.editing.cell_editor->text, "=SUMA(B1;B2)");
  EXPECT_EQ(formula_bar_display_text(h.app.engine, h.app.ui_state), "=SUMA(B1;B2)");
  // Committing an untouched draft must translate it back exactly. Otherwise opening and closing a
  // cell in another language would alter its formula.
  key(Key::Enter);
  EXPECT_EQ(input_at("A1"), "=SUM(B1,B2)");
  // Typed in Spanish with a call left open.
  run("selection.set", R"({"range":"C1"})");
  type("=SUMA(1;2");
  key(Key::Enter);
  // Two things happen on commit: the missing parenthesis is added, and =SUMA(1;2) is turned into
  // the canonical =SUM(1,2).
  EXPECT_EQ(input_at("C1"), "=SUM(1,2)");
}

TEST_F(CellEditTest, AutoCompleteCommitsTheSuggestionOnlyWhileItExtendsTheText) {
  run("cell.set", R"({"cell":"A1","input":"Apple"})");
  run("selection.set", R"({"range":"A2"})");
  type("app");
  // The draft still reads "app"; the suggestion is kept beside it and holds the whole entry from
  // the cell above, capital letter included. Enter then stores the suggestion in place of the
  // typed letters.
  ASSERT_TRUE(h.app.editing.cell_editor && h.app.editing.cell_editor->suggestion);
  EXPECT_EQ(*h.app.editing.cell_editor->suggestion, "Apple");
  key(Key::Enter);
  EXPECT_EQ(input_at("A2"), "Apple");
  // Enter moved the selection down to A3. "apx" matches "Apple" for two letters and then departs
  // from it, so there is nothing left to complete and the typed text is stored.
  type("apx");
  key(Key::Enter);
  EXPECT_EQ(input_at("A3"), "apx");
  // Backspace with a suggestion shown drops only the suggestion.
  run("cell.set", R"({"cell":"C1","input":"Banana"})");
  run("selection.set", R"({"range":"C2"})");
  type("ba");
  ASSERT_TRUE(h.app.editing.cell_editor->suggestion.has_value());
  // The first Backspace is spent on the suggestion, so both typed letters stay. This gives the
  // user a way to refuse a suggestion without retyping.
  key(Key::Backspace);
  EXPECT_EQ(h.app.editing.cell_editor->text, "ba");
  EXPECT_FALSE(h.app.editing.cell_editor->suggestion.has_value());
}

TEST_F(CellEditTest, ValidationStopKeepsTheDraftAndWarningStoresWithAToast) {
  run("selection.set", R"({"range":"A1"})");
  // No errorStyle is given here, and the rule then refuses the entry outright. The second half of
  // the test passes "warning" to get the milder behaviour.
  run("data.validation",
      R"({"type":"whole","operator":"between","formula1":"1","formula2":"10","errorTitle":"Range","errorMessage":"1 to 10"})");
  type("50");
  key(Key::Enter);
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->title, "Range");
  EXPECT_EQ(h.app.messages.message_box->text, "1 to 10");
  // A refused entry keeps the session open so the user can correct it. It is left in Edit mode,
  // where arrows move the caret and don't commit.
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(h.app.editing.edit_mode, EditMode::Edit);
  EXPECT_EQ(input_at("A1"), "");
  // Both the message box and the refused draft are still there. They are cleared by hand so that
  // the second half starts with neither.
  h.app.messages.message_box.reset();
  h.app.cancel_cell_edit();
  run("selection.set", R"({"range":"B1"})");
  run("data.validation",
      R"({"type":"whole","operator":"between","formula1":"1","formula2":"10","errorStyle":"warning","errorMessage":"odd"})");
  type("50");
  key(Key::Enter);
  // With the warning style 50 is stored although it lies outside 1 to 10, and the rule's message
  // appears as a toast and not as a box that has to be answered.
  EXPECT_FALSE(h.app.messages.message_box.has_value());
  ASSERT_TRUE(h.app.messages.toast.has_value());
  EXPECT_EQ(h.app.messages.toast->first, "odd");
  EXPECT_EQ(input_at("B1"), "50");
}

TEST_F(CellEditTest, ArrowsAfterTypingStoreOrPointAtCells) {
  // After a letter no reference can follow: Right stores =A1 and moves right.
  type("=A1");
  // The formula ends up referring to its own cell, which doesn't matter here, as the stored input
  // text is compared and not a value.
  key(Key::ArrowRight);
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(input_at("A1"), "=A1");
  EXPECT_EQ(active(), "B1");
  // Right after "=" the arrow points at the cell on the right, Shift extends.
  type("=");
  key(Key::ArrowRight);
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  // The edited cell is now B1, so one step to the right is C1. The draft stays open in Point mode,
  // where further arrows move the reference.
  EXPECT_EQ(h.app.editing.cell_editor->text, "=C1");
  EXPECT_EQ(h.app.editing.edit_mode, EditMode::Point);
  key(Key::ArrowDown, Modifiers{.shift = true});
  EXPECT_EQ(h.app.editing.cell_editor->text, "=C1:C2");
  type("+");
  // Pointing after an operator starts again from the edited cell, not from the last reference:
  // left of B1 is A1, although the range just pointed ended at C2.
  key(Key::ArrowLeft);
  EXPECT_EQ(h.app.editing.cell_editor->text, "=C1:C2+A1");
  key(Key::Enter);
  EXPECT_EQ(input_at("B1"), "=C1:C2+A1");
  // A space after "(" still leaves room for a reference; a draft opened by "+" points too.
  type("=SUM( ");
  key(Key::ArrowRight);
  // The commit above moved the selection to B2, so the cell to the right is C2. The typed space is
  // kept in the text. The fallback string turns a missing editor into a failed comparison, with no
  // empty optional read.
  EXPECT_EQ(h.app.editing.cell_editor ? h.app.editing.cell_editor->text : "", "=SUM( C2");
  key(Key::Escape);
  type("+");
  key(Key::ArrowRight);
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());  // a lone sign is stored, not a formula
  type("+1*");
  // Storing the lone "+" moved the selection from B2 to C2, so left of the edited cell is B2.
  // "+1*" does count as a formula, as it ends in an operator and is more than a bare sign.
  key(Key::ArrowLeft);
  EXPECT_EQ(h.app.editing.cell_editor ? h.app.editing.cell_editor->text : "", "+1*B2");
}

// Presses and drags on the harness's grid, at cells and headers as drawn.
class PointingTest : public CellEditTest {
 protected:
  // The cell must be on screen: the optional rectangle is dereferenced unchecked. A test that has
  // scrolled has to bring the cell back into view first.
  Rect box(const char* a1) const {
    const core::CellRef c = *core::CellRef::parse_a1(a1);
    return *h.app.cell_screen_rect(c.row, c.col);
  }
  // The move comes before the press in the same batch, so the pointer is already at the spot when
  // the button goes down. The button stays down until release() is called, which lets move_to()
  // act as a drag.
  void press(float x, float y, Modifiers m = {}) {
    h.app.control.injected_input.push_back(
        {InputEvent::moved(x, y), InputEvent::button_event(x, y, PointerButton::Primary, true, m)});
    h.frame();
  }
  void move_to(float x, float y) {
    h.app.control.injected_input.push_back({InputEvent::moved(x, y)});
    h.frame();
  }
  void release(float x, float y) {
    h.app.control.injected_input.push_back(
        {InputEvent::button_event(x, y, PointerButton::Primary, false, {})});
    h.frame();
  }
  // Takes two frames, one for the press and one for the release. The modifiers go with the press
  // alone.
  void click(float x, float y, Modifiers m = {}) {
    press(x, y, m);
    release(x, y);
  }
  // The column header above a cell, the row header left of it.
  void click_column_of(const char* a1, Modifiers m = {}) {
    const Rect b = box(a1);
    // Six points above the top edge of A1 lies inside the column header. This asks for the
    // position of A1 itself, so the sheet must not be scrolled away from its first cell.
    click(b.x + b.w / 2, box("A1").y - 6, m);
  }
  void click_row_of(const char* a1, Modifiers m = {}) {
    const Rect b = box(a1);
    // The same idea sideways: six points left of A1 is inside the row header, at the height of the
    // middle of the wanted row.
    click(box("A1").x - 6, b.y + b.h / 2, m);
  }
  // Returns a marker text when no session is open, so a comparison fails with a readable message
  // and doesn't read an empty optional.
  std::string text() const {
    return h.app.editing.cell_editor ? h.app.editing.cell_editor->text : "(no editor)";
  }
  // Reads a sheet by its number, which allows checking a sheet that isn't the one shown.
  std::string formula_on(std::uint64_t sheet, const char* a1) const {
    const core::CellRef c = *core::CellRef::parse_a1(a1);
    return h.app.engine.active_document()->workbook->sheet(sheet)->input_text_at(c.row, c.col);
  }
  std::pair<double, double> scroll() const { return h.app.active_sheet_scroll(); }
};

TEST_F(PointingTest, ReferencesPointedOnAnotherSheetNameIt) {
  // Each edit begins on the first sheet; the pointing happens on another,
  // whose data (C1:C5) the Ctrl jump follows; the first sheet's column C is empty.
  struct Case {
    std::uint64_t sheet;
    const char* prefix;
    const char* edited;
  };
  run("home.insertSheet", R"({"name":"Sheet2"})");
  run("home.insertSheet", R"({"name":"Q1 Data"})");
  // The two names cover both spellings: a plain name goes in as it is, while one with a space
  // needs single quotes around it.
  for (const Case& c : {Case{1, "Sheet2!", "B2"}, Case{2, "'Q1 Data'!", "B3"}}) {
    SCOPED_TRACE(c.prefix);
    const std::string p = c.prefix;
    run("range.setValues",
        R"({"sheet":)" + std::to_string(c.sheet) + R"(,"range":"C1:C5","values":[[1],[2],[3],[4],[5]]})");
    run("sheet.activate", R"({"sheet":0})");
    run("selection.set", std::string(R"({"cell":")") + c.edited + R"("})");
    type("=SUM(");
    // The sheet is switched through its tab while the draft is open. The session must survive this
    // and still remember the sheet it began on.
    activate_sheet(sheet_tab_parts_of(h.app), c.sheet);
    ASSERT_TRUE(h.app.editing.cell_editor.has_value());
    ASSERT_EQ(h.app.engine.active_document()->workbook->active_sheet, c.sheet);
    key(Key::ArrowUp);
    // Pointing starts from the edited cell's address, carried over to the shown sheet: editing B3
    // gives '3' - '0' - 1 = 2, so the reference is B2. For B2 it is B1.
    EXPECT_EQ(text(), "=SUM(" + p + "B" + std::to_string(c.edited[1] - '0' - 1));
    key(Key::ArrowRight, Modifiers{.shift = true});
    EXPECT_EQ(text(), "=SUM(" + p + "B" + std::to_string(c.edited[1] - '0' - 1) + ":C" +
                          std::to_string(c.edited[1] - '0' - 1));
    // Without Shift the range collapses to one cell, one step from its moving end. From C2 that is
    // C1; from C1 the step is held at the first row, so both cases meet at C1.
    key(Key::ArrowUp);
    EXPECT_EQ(text(), "=SUM(" + p + "C1");
    // The jump must read the data of the sheet on screen. Following the first sheet's empty column
    // C would not stop at row 5.
    key(Key::ArrowDown, Modifiers{.ctrl = true});
    EXPECT_EQ(text(), "=SUM(" + p + "C5");  // the shown sheet's block ends at C5
    // The mouse: a click replaces the pointed reference, a drag stretches it.
    const Rect b2 = box("B2"), c4 = box("C4");
    // Five points in from the corner keeps the pointer inside the cell and off its edges.
    press(b2.x + 5, b2.y + 5);
    move_to(c4.x + 5, c4.y + 5);
    release(c4.x + 5, c4.y + 5);
    EXPECT_EQ(text(), "=SUM(" + p + "B2:C4");
    // Headers, and the argument Ctrl adds after them.
    click_column_of("B2");
    click_column_of("D2", Modifiers{.ctrl = true});
    // Each added argument carries the sheet name again, since a prefix covers just the reference
    // it stands before.
    EXPECT_EQ(text(), "=SUM(" + p + "B:B," + p + "D:D");
    // The closing parenthesis ends the pointing, so the Enter that follows commits the formula as
    // written.
    type(")");
    key(Key::Enter);
    EXPECT_FALSE(h.app.editing.cell_editor.has_value());
    // Stored where the edit began, which shows again; the pointed sheet is untouched.
    EXPECT_EQ(formula_on(0, c.edited), "=SUM(" + p + "B:B," + p + "D:D)");
    EXPECT_EQ(formula_on(c.sheet, c.edited), "");
    EXPECT_EQ(h.app.engine.active_document()->workbook->active_sheet, 0u);
  }
}

TEST_F(PointingTest, PointingOnTheEditedSheetWritesNoSheetName) {
  run("home.insertSheet", R"({"name":"Other"})");
  run("sheet.activate", R"({"sheet":0})");
  run("selection.set", R"({"cell":"B2"})");
  type("=");
  key(Key::ArrowUp);
  // The prefix depends on whether the pointed sheet is the one where the edit began, not on how
  // many sheets the workbook has.
  EXPECT_EQ(text(), "=B1");
  const Rect d4 = box("D4");
  click(d4.x + 5, d4.y + 5);
  EXPECT_EQ(text(), "=D4");
}

TEST_F(PointingTest, ShiftArrowsStretchPointedWholeColumnsAndRows) {
  // F2 lies outside the columns A to C and the rows 3 to 7 pointed at below, so the formula never
  // covers its own cell.
  run("selection.set", R"({"cell":"F2"})");
  type("=");
  click_column_of("A1");
  EXPECT_EQ(text(), "=A:A");
  // A whole column stretches by whole columns: Shift moves the end from A to B while the first
  // column stays put.
  key(Key::ArrowRight, Modifiers{.shift = true});
  EXPECT_EQ(text(), "=A:B");
  key(Key::ArrowRight, Modifiers{.shift = true});
  EXPECT_EQ(text(), "=A:C");
  type("+");
  click_row_of("A3");
  EXPECT_EQ(text(), "=A:C+3:3");
  // Four steps take the end from row 3 to row 7. The step back up then shrinks the range to 3:6
  // and doesn't move its start. The earlier A:C is left alone, because the plus sign closed it.
  for (int i = 0; i < 4; ++i) key(Key::ArrowDown, Modifiers{.shift = true});
  EXPECT_EQ(text(), "=A:C+3:7");
  key(Key::ArrowUp, Modifiers{.shift = true});
  EXPECT_EQ(text(), "=A:C+3:6");
  // Without Shift the arrow leaves whole lines for one cell.
  key(Key::ArrowDown);
  // The moving end stood at row 6, so one step down is row 7. A whole row has no column of its own
  // to keep, and the reference lands in column A.
  EXPECT_EQ(text(), "=A:C+A7");
}

TEST_F(PointingTest, CtrlOnAHeaderAddsAnArgumentInTheInterfacesSeparator) {
  struct Case {
    const char* language;
    const char* cell;
    const char* typed;
    const char* expected;
  };
  for (const Case& c : {Case{"en", "F5", "=SUM(", "=SUM(B:B,D:D,2:2"}, Case{"de", "F6", "=SUMME(", "=SUMME(B:B;D:D;2:2"}}) {
    SCOPED_TRACE(c.language);
    // The language is set before the edit begins, so the typed function name and the separator
    // that Ctrl inserts belong together: a comma for SUM, a semicolon for SUMME.
    h.app.ui_state.language = c.language;
    run("selection.set", std::string(R"({"cell":")") + c.cell + R"("})");
    type(c.typed);
    click_column_of("B1");
    click_column_of("D1", Modifiers{.ctrl = true});
    click_row_of("A2", Modifiers{.ctrl = true});
    EXPECT_EQ(text(), c.expected);
    // Without Ctrl the next header replaces the last reference.
    click_row_of("A4");
    std::string replaced = c.expected;
    // The last three characters are the pointed "2:2". Exchanging them gives "=SUM(B:B,D:D,4:4": a
    // plain click replaces the newest reference and leaves the earlier arguments.
    replaced.replace(replaced.size() - 3, 3, "4:4");
    EXPECT_EQ(text(), replaced);
    // The unfinished draft is thrown away so the next language starts without an open editor.
    key(Key::Escape);
  }
}

TEST_F(PointingTest, APointingDragPastTheCellsClampsAndScrolls) {
  run("selection.set", R"({"cell":"A1"})");
  type("=");
  const Rect b2 = box("B2");
  press(b2.x + 5, b2.y + 5);
  // Far below the grid: the reference reaches the last row shown, not nothing.
  const Rect area{h.app.sheet_view.grid_area->x, h.app.sheet_view.grid_area->y, h.app.sheet_view.grid_area->w,
                  h.app.sheet_view.grid_area->h};
  // The button is still down from the press on B2, so this is a drag that leaves the grid area by
  // 200 points.
  move_to(b2.x + 5, area.y + area.h + 200);
  const std::string first = text();
  // The first four characters fix the anchor at B2; the rest is parsed after dropping the "=".
  // Parsed rows count from zero.
  ASSERT_EQ(first.substr(0, 4), "=B2:") << first;
  const std::uint32_t first_row = core::RangeRef::parse_a1(first.substr(1))->end.row;
  EXPECT_GT(first_row, 20u);
  const float top = scroll().second;
  // Held there, the sheet scrolls down and the reference follows it.
  h.frames(10);
  EXPECT_GT(scroll().second, top);
  // The pointer left the grid downwards but its x stayed within it, so there is no sideways
  // scroll.
  EXPECT_EQ(scroll().first, 0.0f);
  const std::uint32_t later_row = core::RangeRef::parse_a1(text().substr(1))->end.row;
  EXPECT_GT(later_row, first_row);
  release(b2.x + 5, area.y + area.h + 200);
  // The release must not move the end any further. The parsed row counts from zero and the text
  // from one: a later_row of 49 would read "=B2:B50".
  EXPECT_EQ(text(), "=B2:B" + std::to_string(later_row + 1));
  // A column header dragged past the right edge scrolls sideways only.
  type("+");
  // The drag above scrolled the sheet down. Going back to the top, and drawing one frame there,
  // puts A1 and C1 on screen again, which box() needs.
  h.app.active_sheet_scroll_mut() = {0.0f, 0.0f};
  h.frame();
  const Rect c1 = box("C1");
  const float header_y = box("A1").y - 6;
  const float y_before = scroll().second;
  press(c1.x + 5, header_y);
  move_to(area.x + area.w + 100, header_y);
  h.frames(10);
  EXPECT_GT(scroll().first, 0.0f);
  EXPECT_EQ(scroll().second, y_before);
  release(area.x + area.w + 100, header_y);
  const std::string t = text();
  const std::size_t plus = t.find('+');
  ASSERT_NE(plus, std::string::npos);
  const std::optional<core::RangeRef> cols = core::RangeRef::parse_a1(t.substr(plus + 1));
  ASSERT_TRUE(cols.has_value()) << t;
  // Column C is number 2 counted from zero, so the start held still while the end moved past
  // column 20.
  EXPECT_EQ(cols->start.col, 2u);
  EXPECT_GT(cols->end.col, 20u);
  // A whole-column reference such as C:Z parses as a range that reaches the sheet's last row. This
  // shows the drag produced columns and not a block of cells.
  EXPECT_EQ(cols->end.row, core::kLastRow);
}

TEST_F(CellEditTest, AChordsTextAndControlCharactersDoNotStartAnEdit) {
  run("selection.set", R"({"cell":"C3"})");
  struct Case {
    const char* what;
    // The key press and the text it yields travel in one batch, so the editor sees both in the
    // same frame and can tell that the text belongs to a chord.
    std::vector<InputEvent> batch;
    std::optional<std::string> edited;  // the editor's text, none for no editor
  };
  const Modifiers shift{.shift = true};
  const Modifiers ctrl{.ctrl = true};
  // AltGr arrives as Ctrl and Alt together. Dropping text whenever Ctrl is held would lock out
  // characters such as "@" on many keyboards, so this pair has to count as typing.
  const Modifiers alt_gr{.alt = true, .ctrl = true};
  // A test for bytes below 0x20 would not cover every control character here: DEL is 0x7F, and
  // U+0085 arrives as the two bytes C2 85.
  const std::vector<Case> cases = {
      {"Shift+Space and its space", {InputEvent::key_event(Key::Space, true, shift), InputEvent::text_event(" ")}, std::nullopt},
      {"Ctrl+Q and its letter", {InputEvent::key_event(Key::Q, true, ctrl), InputEvent::text_event("q")}, std::nullopt},
      {"a control character", {InputEvent::text_event("\x01")}, std::nullopt},
      {"a C1 control character", {InputEvent::text_event("\xC2\x85")}, std::nullopt},
      {"DEL", {InputEvent::text_event("\x7F")}, std::nullopt},
      {"AltGr typing", {InputEvent::key_event(Key::Q, true, alt_gr), InputEvent::text_event("@")}, "@"},
      {"plain typing", {InputEvent::text_event("x")}, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.app.control.injected_input.push_back(c.batch);
    h.frame();
    if (c.edited) {
      ASSERT_TRUE(h.app.editing.cell_editor.has_value());
      EXPECT_EQ(h.app.editing.cell_editor->text, *c.edited);
      // The draft is cancelled so the next case again starts with no editor; otherwise its text
      // would be added to this one.
      key(Key::Escape);
    } else {
      EXPECT_FALSE(h.app.editing.cell_editor.has_value());
    }
  }
  // Shift+Space did select the row.
  h.app.control.injected_input.push_back(
      {InputEvent::key_event(Key::Space, true, shift), InputEvent::text_event(" ")});
  h.frame();
  EXPECT_EQ(h.app.engine.active_document()->selection.to_a1_text(), "3:3");
}

TEST_F(CellEditTest, RightToLeftSheetTurnsTheColumnStep) {
  run("view.rightToLeft", "{}");
  run("selection.set", R"({"range":"B1"})");
  type("5");
  // On a right-to-left sheet the columns run leftwards, so the left arrow stores the entry and
  // moves to the higher column, from B1 to C1.
  key(Key::ArrowLeft);
  EXPECT_EQ(input_at("B1"), "5");
  EXPECT_EQ(active(), "C1");
}

TEST_F(CellEditTest, CompletionListTakesTabArrowsAndEscapeFirst) {
  type("=SUMI");
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  ASSERT_FALSE(h.app.editing.cell_editor->completions.empty());
  EXPECT_EQ(h.app.editing.cell_editor->completions.front(), "SUMIF");
  key(Key::ArrowDown);
  // While the list is open the arrows move its marked row. After typing they would otherwise store
  // the draft and leave the cell.
  EXPECT_EQ(h.app.editing.cell_editor->completion_index, 1u);
  key(Key::ArrowUp);
  key(Key::Tab);
  // Tab takes the marked name, here the first one again after the step down and up. It replaces
  // the typed part and adds the opening parenthesis.
  EXPECT_EQ(h.app.editing.cell_editor->text, "=SUMIF(");
  EXPECT_TRUE(h.app.editing.cell_editor->completions.empty());
  // Escape closes an open list first, then cancels.
  type("S");
  ASSERT_FALSE(h.app.editing.cell_editor->completions.empty());
  key(Key::Escape);
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_TRUE(h.app.editing.cell_editor->completions.empty());
  key(Key::Escape);
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());
  // Enter with the list open stores the text as typed.
  type("=SUMI");
  key(Key::Enter);
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());
  // Two outcomes pass: the incomplete formula is refused with a message, or something is stored in
  // A1.
  EXPECT_TRUE(h.app.messages.message_box.has_value() || !input_at("A1").empty());
}

TEST_F(CellEditTest, CompletionOffersTheWorkbooksNamesAndTakesThemWithoutACall) {
  run("formulas.defineName", R"({"name":"SalesTotal","refersTo":"=Sheet1!$B$2:$B$4"})");
  run("selection.set", R"({"range":"A1"})");
  type("=SUM(Sales");
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  // The whole list is compared, so no function name may appear beside the workbook's own name.
  EXPECT_EQ(h.app.editing.cell_editor->completions, std::vector<std::string>{"SalesTotal"});
  key(Key::Tab);
  EXPECT_EQ(h.app.editing.cell_editor->text, "=SUM(SalesTotal");  // a name of cells opens no call
  EXPECT_TRUE(h.app.editing.cell_editor->completions.empty());
  // Written out in full, the name is offered no more.
  type(")+salestotal");
  // The match ignores case: "salestotal" in small letters already counts as the full name, so
  // there is nothing left to complete.
  EXPECT_TRUE(h.app.editing.cell_editor->completions.empty());
}

TEST_F(CellEditTest, PressOnACompletionRowTakesThatName) {
  type("=SUMI");
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  ASSERT_GE(h.app.editing.cell_editor->completions.size(), 2u);
  // Copied before the press, because taking a completion empties the list.
  const std::string second = h.app.editing.cell_editor->completions[1];
  // The rows as the frame drew them, over the grid below the editor.
  h.app.editing.completion_rows = {Rect{44, 70, 220, 16}, Rect{44, 86, 220, 16}};
  // Selecting a cell through the grid would run an engine command. An unchanged counter shows that
  // the press was used up by the list.
  const std::uint64_t commands = h.app.clock.engine_commands_run;
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(100, 94, PointerButton::Primary, true, {})});
  h.frame();
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(h.app.editing.cell_editor->text, "=" + second + "(");
  EXPECT_TRUE(h.app.editing.cell_editor->completions.empty());
  EXPECT_EQ(h.app.clock.engine_commands_run, commands);  // the cell under the list was not selected
  // Rows left from an earlier frame take nothing once the list is gone.
  h.app.editing.completion_rows = {Rect{44, 70, 220, 16}, Rect{44, 86, 220, 16}};
  type("1)");
  // Called directly, so its answer can be checked and the press doesn't go on to the grid. The
  // same point that took a name before must now be declined, although the old rectangles are still
  // there.
  EXPECT_FALSE(press_on_completion(formula_edit_parts_of(h.app), 100, 94));
  EXPECT_EQ(h.app.editing.cell_editor->text, "=" + second + "(1)");
}

TEST_F(CellEditTest, LineBreaksArrayEntryFillAndF4) {
  type("a");
  key(Key::Enter, Modifiers{.alt = true});
  type("b");
  // Alt+Enter puts a line break into the draft and doesn't commit it; the plain Enter that follows
  // stores both lines.
  EXPECT_EQ(h.app.editing.cell_editor->text, "a\nb");
  key(Key::Enter);
  EXPECT_EQ(input_at("A1"), "a\nb");
  run("selection.set", R"({"active":"B1","range":"B1:B3"})");
  type("7");
  // This chord stores the entry in every cell of the selection and leaves the active cell where it
  // was, unlike plain Enter. Both modifier flags are set, so it counts whichever of the two the
  // editor reads.
  key(Key::Enter, Modifiers{.ctrl = true, .command = true});
  EXPECT_EQ(input_at("B3"), "7");
  EXPECT_EQ(active(), "B1");
  run("selection.set", R"({"range":"C1"})");
  type("=D1");
  key(Key::F4);
  EXPECT_EQ(h.app.editing.cell_editor->text, "=$D$1");
  // The caret stays behind the reference as it grows: "=D1" had it at 3, and the two dollar signs
  // move it to 5.
  EXPECT_EQ(h.app.editing.cell_editor->cursor, 5u);
  key(Key::Enter, Modifiers{.ctrl = true, .shift = true, .command = true});
  const engine::Document* doc = h.app.engine.active_document();
  // Row 0, column 2 is C1. The formula must carry an array range, which a plain Enter wouldn't
  // give it.
  const std::optional<model::CellView> c = doc->workbook->active()->cell(0, 2);
  ASSERT_TRUE(c && c->has_formula());
  EXPECT_TRUE(c->formula()->array().has_value());
  EXPECT_EQ(formula_bar_display_text(h.app.engine, h.app.ui_state).front(), '{');
}

TEST_F(CellEditTest, CompositionShowsUntilCommittedAndAnEmptyOneEndsAnEditItBegan) {
  h.app.control.injected_input.push_back({InputEvent::preedit_event("ni")});
  h.frame();
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  // Text still being composed is held apart from the draft, so it can change with each step
  // without touching what has been typed.
  EXPECT_EQ(h.app.editing.cell_editor->composition, std::optional<std::string>("ni"));
  EXPECT_EQ(h.app.editing.cell_editor->text, "");
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Enter, true, {})});
  h.frame();  // Enter belongs to the input method while it composes
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  // The committed characters arrive as ordinary text. They enter the draft once and clear the
  // composition, or they would show twice.
  type("\u4f60");
  EXPECT_EQ(h.app.editing.cell_editor->text, "\u4f60");
  EXPECT_FALSE(h.app.editing.cell_editor->composition.has_value());
  key(Key::Enter);
  EXPECT_EQ(input_at("A1"), "\u4f60");
  h.app.control.injected_input.push_back({InputEvent::preedit_event("x")});
  h.app.control.injected_input.push_back({InputEvent::preedit_event("")});
  // Two batches and two frames: the first composition opens an edit, and its end closes that edit
  // again because no text was entered.
  h.frames(2);
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());
}

TEST(CompositionHighlight, TheMarkedCharactersAsBytesClampedToTheComposition) {
  using Range = std::optional<std::pair<std::size_t, std::size_t>>;
  struct Case {
    const char* name;
    std::string composition;
    Range chars;
    Range bytes;
  };
  const std::string kana = "\u304b\u3093\u3058";  // three characters of three bytes each
  // Ranges are half-open and counted in characters. With three bytes per character, 1 to 3 becomes
  // bytes 3 to 9, and 2 to 40 is cut to 2 to 3, which is bytes 6 to 9. A range that covers no
  // character gives no highlight at all.
  const std::vector<Case> cases = {
      {"no range marks it all", "abc", std::nullopt, Range({0, 3})},
      {"a clause", kana, Range({1, 3}), Range({3, 9})},
      {"an end past the text is clamped", kana, Range({2, 40}), Range({6, 9})},
      {"a start past the text marks nothing", kana, Range({5, 9}), std::nullopt},
      {"an empty range marks nothing", kana, Range({1, 1}), std::nullopt},
      {"an empty composition", "", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(composition_highlight_bytes(c.composition, c.chars), c.bytes) << c.name;
}

TEST_F(CellEditTest, TheInputMethodsMarkedClauseIsKeptWithItsComposition) {
  // Three bytes of draft stand before the composition. The highlight must still be counted from
  // the start of the composition: character 1 to 2 is bytes 3 to 6.
  type("=1+");
  InputEvent e = InputEvent::preedit_event("\u304b\u3093\u3058");
  e.ime_range = std::make_pair(std::size_t{1}, std::size_t{2});
  h.app.control.injected_input.push_back({e});
  h.frame();
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(h.app.editing.cell_editor->composition_highlight,
            (std::optional<std::pair<std::size_t, std::size_t>>({3, 6})));
  type("\u6f22");  // committed
  // The highlight has to go along with the composition, as its byte offsets mean nothing for the
  // committed text.
  EXPECT_FALSE(h.app.editing.cell_editor->composition_highlight.has_value());
  EXPECT_EQ(h.app.editing.cell_editor->text, "=1+\u6f22");
}

TEST_F(CellEditTest, ClicksMoveTheEditBetweenTheBarAndTheCell) {
  // The bar's place is set by hand so that a press at (300, 10) falls inside it.
  h.app.formula_bar.area = Rect{150, 4, 1000, 22};
  type("=12");
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(300, 10, PointerButton::Primary, true, {})});
  h.frame();
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_TRUE(h.app.editing.cell_editor->formula_bar);
  // Moving to the bar also changes the mode. In the cell, an arrow after typing would have stored
  // "=12".
  EXPECT_EQ(h.app.editing.edit_mode, EditMode::Edit);
  key(Key::ArrowLeft);  // moves the caret now, stores nothing
  type("0");
  EXPECT_EQ(h.app.editing.cell_editor->text, "=102");
  // The press goes to the edited cell itself. It brings the session back from the bar with the
  // draft intact and neither commits it nor starts a new one.
  const auto centre = h.app.cell_screen_center(0, 0);
  ASSERT_TRUE(centre.has_value());
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(centre->first, centre->second, PointerButton::Primary, true, {})});
  h.frame();
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_FALSE(h.app.editing.cell_editor->formula_bar);
  key(Key::Enter);
  EXPECT_EQ(input_at("A1"), "=102");
}

TEST_F(CellEditTest, ShiftSelectsTextThatTypingReplacesAndTheClipboardTakes) {
  std::string clipboard;
  // Both directions of the clipboard go through one local string, so the test can read what was
  // copied and choose what is pasted.
  h.app.host.set_clipboard_plain = [&clipboard](const std::string& t) { clipboard = t; };
  h.app.host.read_clipboard_plain = [&clipboard]() -> std::optional<std::string> { return clipboard; };
  run("cell.set", R"({"cell":"A1","input":"hello"})");
  key(Key::F2);
  key(Key::Home);
  key(Key::ArrowRight, Modifiers{.shift = true});
  key(Key::ArrowRight, Modifiers{.shift = true});
  EXPECT_EQ(selected_bytes(*h.app.editing.cell_editor),
            std::make_optional(std::make_pair<std::size_t, std::size_t>(0, 2)));
  // The two selected bytes "he" give way to the typed letter, so "hello" becomes "Xllo".
  type("X");
  EXPECT_EQ(h.app.editing.cell_editor->text, "Xllo");
  const Modifiers ctrl{.ctrl = true, .command = true};
  key(Key::A, ctrl);
  key(Key::C, ctrl);
  EXPECT_EQ(clipboard, "Xllo");
  // End drops the selection that Ctrl+A made. Without this the paste would replace the whole draft
  // and not add to its end.
  key(Key::End);
  EXPECT_FALSE(selected_bytes(*h.app.editing.cell_editor).has_value());
  clipboard = "ab\r\n";
  key(Key::V, ctrl);
  // The trailing line break of the clipboard text is dropped, so pasting a copied line doesn't add
  // an empty second line to the cell.
  EXPECT_EQ(h.app.editing.cell_editor->text, "Xlloab");
  key(Key::ArrowLeft, Modifiers{.shift = true});
  // Cutting hands the selected "b" to the clipboard and also removes it from the draft.
  key(Key::X, ctrl);
  EXPECT_EQ(clipboard, "b");
  EXPECT_EQ(h.app.editing.cell_editor->text, "Xlloa");
  key(Key::Home, Modifiers{.shift = true});
  key(Key::Backspace);
  EXPECT_EQ(h.app.editing.cell_editor->text, "");
  key(Key::Escape);
  // Nothing done to the draft reaches the workbook before a commit, so Escape leaves the cell as
  // it was.
  EXPECT_EQ(input_at("A1"), "hello");
}

TEST_F(CellEditTest, PressAndDragInTheEditorPlaceTheCaretAndSelect) {
  h.app.formula_bar.area = Rect{150, 4, 1000, 22};
  run("cell.set", R"({"cell":"A1","input":"abcd"})");
  key(Key::F2);
  // As the bar drew it: 10 points a character from x = 200, one line.
  h.app.editing.bar_editor_layout =
      EditorLayout{Rect{150, 4, 1000, 22}, 16, {{200, 6}, {210, 6}, {220, 6}, {230, 6}, {240, 6}}};
  // Caret places lie at 200, 210 and so on to 240. The press at 212 is nearest to 210, index 1,
  // and the drag to 238 is nearest to 240, index 4, which selects "bcd". Press, move and release
  // all come in one batch.
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(212, 10, PointerButton::Primary, true, {}), InputEvent::moved(238, 12),
       InputEvent::button_event(238, 12, PointerButton::Primary, false, {})});
  h.frame();
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_TRUE(h.app.editing.cell_editor->formula_bar);
  EXPECT_EQ(selected_bytes(*h.app.editing.cell_editor),
            std::make_optional(std::make_pair<std::size_t, std::size_t>(1, 4)));
  // The drag must end with the release, or later pointer moves would go on changing the selection.
  EXPECT_FALSE(h.app.editing.editor_drag);
  type("Z");
  EXPECT_EQ(h.app.editing.cell_editor->text, "aZ");
  // Below or past the text the nearest caret place on the nearest line wins.
  const EditorLayout two_lines{Rect{}, 10, {{0, 0}, {8, 0}, {16, 0}, {0, 10}, {8, 10}}};
  // The line is chosen first and the place on it second. (100, 3) gives the end of the first line,
  // index 2; (7, 14) is on the second line and nearer to 8 than to 0, index 4; (1, 400) falls back
  // to the last line, index 3.
  EXPECT_EQ(caret_index_at(two_lines, 100, 3), 2u);
  EXPECT_EQ(caret_index_at(two_lines, 7, 14), 4u);
  EXPECT_EQ(caret_index_at(two_lines, 1, 400), 3u);
}

TEST(PointedReferences, SignsOpenFormulasAndSpacesAfterAnOperatorStillPoint) {
  struct Case {
    const char* text;
    std::size_t cursor;  // in characters
    bool points;
  };
  // A leading minus followed by a digit is taken as a negative number, so "-12+" doesn't point.
  // Followed by a letter, a dot or a parenthesis it opens a formula, as a leading plus does.
  const Case cases[] = {
      {"=SUM(", 5, true},
      {"=SUM( ", 6, true},        // the space after "(" is skipped
      {"=SUM(A1,  ", 10, true},
      {"=A1 ", 4, false},         // the last character before the spaces is a digit
      {"=", 1, true},
      {"= ", 2, true},
      {"=SUM( A1", 6, true},      // only the text before the cursor counts
      {"+A1+", 4, true},          // a leading plus opens a formula
      {"+1*", 3, true},
      {"+", 1, false},            // a lone sign is not one
      {"-", 1, false},
      {"-12+", 4, false},         // a negative number being typed
      {"-A1+", 4, true},
      {"-.5*", 4, true},
      {"-(", 2, true},
      {"SUM(", 4, false},
      {"a+", 2, false},
  };
  // The editor is built by hand with just a text and a cursor: the rule needs no session, sheet or
  // selection.
  for (const Case& c : cases) {
    CellEditor ed;
    ed.text = c.text;
    ed.cursor = c.cursor;
    EXPECT_EQ(can_insert_reference(ed), c.points) << '"' << c.text << "\" at " << c.cursor;
  }
  // A formula opened by a sign also gets argument hints.
  CellEditor ed;
  ed.text = "+SUM(1,";
  // The cursor counts characters and size() counts bytes. The two agree here because the text is
  // plain ASCII.
  ed.cursor = ed.text.size();
  EXPECT_EQ(argument_hint(ed), (std::optional<std::pair<std::string, std::size_t>>{{"SUM", 1}}));
}

TEST(ArgumentHint, TheInnermostOpenCallAndTheArgumentIndex) {
  struct Case {
    const char* text;
    std::uint8_t lang;
    std::optional<std::pair<std::string, std::size_t>> want;
  };
  using Hint = std::pair<std::string, std::size_t>;
  // The argument index counts from zero and follows the innermost call still open. In
  // "=IF(A1>0,MAX(B1)," the MAX call is closed again, so the hint returns to IF, whose two commas
  // make the index 2.
  const Case cases[] = {
      {"=SUM(1,2", 0, Hint{"SUM", 1}},
      {"=IF(A1>0,MAX(B1", 0, Hint{"MAX", 0}},
      {"=IF(A1>0,MAX(B1),", 0, Hint{"IF", 2}},
      {"=SI(A1;2", 1, Hint{"SI", 1}},
      {"=SUM(\"a,(b", 0, std::nullopt},       // inside a text literal
      {"=SUM(\"a,(b\",", 0, Hint{"SUM", 1}},  // its "," and "(" do not count
      {"=(1+2", 0, std::nullopt},            // a group, not a call
      {"=SUM({1,2", 0, std::nullopt},        // inside an array constant
      {"=SUM(Sales[[#Headers],[Q1]],", 0, Hint{"SUM", 1}},  // a structured reference's commas are its own
      {"=SUM(Sales[[#Headers],", 0, std::nullopt},         // inside its brackets
      {"=SUM(Sales[Q1],MAX(Sales[Q2]", 0, Hint{"MAX", 0}},
      {"SUM(1", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    CellEditor ed;
    ed.text = c.text;
    ed.cursor = ed.text.size();
    // The language number selects function names and separators: with 1, the Spanish SI and its
    // semicolon are understood.
    ed.formula_language = c.lang;
    EXPECT_EQ(argument_hint(ed), c.want) << c.text;
  }
}

TEST(EditorAlignment, ExplicitAlignmentOrTheTextsDirection) {
  model::Alignment a;
  // With no alignment set, the first strong direction in the text decides: Latin letters go left,
  // Hebrew letters go right.
  EXPECT_EQ(editor_text_align(a, false, "abc"), EditorAlign::Left);
  EXPECT_EQ(editor_text_align(a, false, "\u05e9\u05dc\u05d5\u05dd"), EditorAlign::Right);
  EXPECT_EQ(editor_text_align(a, true, "123"), EditorAlign::Right);
  a.h = model::HAlign::CenterAcross;
  EXPECT_EQ(editor_text_align(a, true, "abc"), EditorAlign::Center);
  // The explicit alignment is taken back first, since it would win over the reading order. A fixed
  // left-to-right order then beats the Hebrew letter's own direction.
  a.h = model::HAlign::General;
  a.reading_order = model::ReadingOrder::LeftToRight;
  EXPECT_EQ(editor_text_align(a, true, "\u05e9"), EditorAlign::Left);
}

}  // namespace
}  // namespace tabloom::gui
