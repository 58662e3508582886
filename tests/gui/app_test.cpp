// The application object without a window: typing through injected input,
// the edit session, the name box, idle frames and the interface report.
#include "gui/app/internal/app.h"

#include <gtest/gtest.h>

#include <map>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "engine/file/program_codecs.h"
#include "gui/app/internal/control_methods.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

// Row and column count from zero, so (0, 0) is A1 and (8, 4) would be E9. The active document is
// used without a null check, so a workbook must be open when this is called; the text comes from
// that workbook's active sheet.
std::string input_at(const GuiApp& app, std::uint32_t row, std::uint32_t col) {
  const engine::Document* doc = app.engine.active_document();
  return doc->workbook->active()->input_text_at(row, col);
}

TEST(GuiApp, TypingThroughInjectedInputStoresTheCellAndMovesDown) {
  Harness h;
  EXPECT_TRUE(test::reply_ok(h.call("ui.text", object_of(R"({"text":"4"})"))));
  // This call runs a frame of its own, and that frame takes the batch holding "4" before it serves
  // the request that queues "2". One more frame is therefore needed before the draft reads "42".
  EXPECT_TRUE(test::reply_ok(h.call("ui.text", object_of(R"({"text":"2"})"))));
  // Each batch arrives in the frame after the one that served its request;
  // the edit stays open until Enter.
  h.frame();
  EXPECT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(h.app.editing.edit_mode, EditMode::Enter);
  EXPECT_EQ(h.app.editing.cell_editor->text, "42");
  // The reply only says that the key was queued. The edit closes in the next frame, when the batch
  // is taken as input.
  EXPECT_TRUE(test::reply_ok(h.call("ui.key", object_of(R"({"key":"Enter"})"))));
  h.frame();
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(h.app.editing.edit_mode, EditMode::Ready);
  EXPECT_EQ(input_at(h.app, 0, 0), "42");
  EXPECT_EQ(h.app.name_box_text(), "A2");
}

TEST(GuiApp, EditKeysChangeTheDraftAndEscapeDropsIt) {
  Harness h;
  // F2 edits the cell's content, so the arrow keys move the caret (after
  // typing over a cell they would store the entry and move instead).
  h.app.control.injected_input.push_back({InputEvent::key_event(function_key(2), true, {})});
  // The last character takes two bytes in UTF-8, so Backspace must remove a whole character and
  // not one byte. The draft goes "abé", "ab", then the caret steps back between a and b, and X
  // lands there to give "aXb".
  h.app.control.injected_input.push_back({InputEvent::text_event("ab\u00e9")});
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Backspace, true, {})});
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::ArrowLeft, true, {})});
  h.app.control.injected_input.push_back({InputEvent::text_event("X")});
  // One batch is taken per frame, so the five batches pushed above need five frames.
  h.frames(5);
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(h.app.editing.cell_editor->text, "aXb");
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Escape, true, {})});
  h.frame();
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(input_at(h.app, 0, 0), "");
}

TEST(GuiApp, CommitRules) {
  Harness h;
  const std::uint64_t before = h.app.clock.engine_commands_run;
  // An empty draft over an empty cell runs no command.
  h.app.begin_cell_edit(std::string(), false);
  // The first two arguments are the row and column steps taken after the commit: (0, 0) stays, (0,
  // 1) goes right, (1, 0) goes down. The result is true when the edit could be closed, which
  // includes the case where there was nothing to store.
  EXPECT_TRUE(h.app.commit_cell_edit(0, 0, false, false));
  EXPECT_EQ(h.app.clock.engine_commands_run, before);
  // Tab stores and moves right.
  h.app.begin_cell_edit(std::string("=1+1"), false);
  EXPECT_TRUE(h.app.commit_cell_edit(0, 1, false, false));
  EXPECT_EQ(input_at(h.app, 0, 0), "=1+1");
  EXPECT_EQ(h.app.name_box_text(), "B1");
  // A draft the engine refuses stays open in Edit mode with the message.
  h.app.begin_cell_edit(std::string("=SUM("), false);
  // The draft was opened on B1. A refused commit returns false and leaves the selection there,
  // although a step down was asked for.
  EXPECT_FALSE(h.app.commit_cell_edit(1, 0, false, false));
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(h.app.editing.cell_editor->text, "=SUM(");
  EXPECT_EQ(h.app.editing.edit_mode, EditMode::Edit);
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->title, "YXO Sheets");
  // rfind with position 0 looks for a match at the very start of the text, so npos means that the
  // message does not begin with the command id.
  EXPECT_EQ(h.app.messages.message_box->text.rfind("cell.set", 0), std::string::npos);
  // F2 on a filled cell edits its content.
  h.app.cancel_cell_edit();
  h.app.messages.message_box.reset();
  // The selection is still on B1 after the refusal, so one column left is A1, the cell that holds
  // "=1+1".
  ASSERT_TRUE(engine::execute(h.app.engine, "selection.move", object_of(R"({"dr":0,"dc":-1})")).ok());
  h.app.control.injected_input.push_back({InputEvent::key_event(function_key(2), true, {})});
  h.frame();
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(h.app.editing.cell_editor->text, "=1+1");
  // F2 gives Edit mode, where typing over a cell gives Enter mode. The mode decides what the arrow
  // keys do to the draft.
  EXPECT_EQ(h.app.editing.edit_mode, EditMode::Edit);
}

TEST(GuiApp, ClicksSelectCellsAndDragsSelectRanges) {
  Harness h;
  // The draft is left open on purpose: the click below has to store it, as nothing else here
  // commits it.
  h.app.begin_cell_edit(std::string("5"), false);
  ASSERT_TRUE(test::reply_ok(h.call("ui.cell.click", object_of(R"({"cell":"C3"})"))));
  h.frames(2);
  // The click stored the draft in A1, then selected C3.
  EXPECT_EQ(input_at(h.app, 0, 0), "5");
  EXPECT_EQ(h.app.name_box_text(), "C3");
  // A press on the corner box selects the whole sheet.
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(10, 40, PointerButton::Primary, true, {})});
  // The harness puts the grid area at x 0, y 30, so the press at (10, 40) lies 10 units in from
  // its top left corner, inside the corner box.
  h.frame();
  EXPECT_EQ(h.app.engine.active_document()->selection.primary_range(), core::RangeRef::whole_sheet());
  ASSERT_TRUE(test::reply_ok(h.call("ui.cell.drag", object_of(R"({"from":"A1","to":"B3"})"))));
  // The size shows only while the drag is under way, so the loop keeps the last text seen during
  // it. By the time the loop ends the box is back to the active cell.
  std::string during;
  // The drag is spread over several frames. Twelve must be enough for it to finish, which the
  // check that drag_selecting is false confirms.
  for (int i = 0; i < 12; ++i) {
    h.frame();
    if (h.app.sheet_view.drag_selecting) during = h.app.name_box_text();
  }
  EXPECT_EQ(during, "3R x 2C");
  EXPECT_FALSE(h.app.sheet_view.drag_selecting);
  const core::RangeRef primary = h.app.engine.active_document()->selection.primary_range();
  EXPECT_EQ(primary.to_a1(), "A1:B3");
  EXPECT_EQ(h.app.name_box_text(), "A1");
}

TEST(GuiApp, NameBoxGoesToReferencesAndNamesAndDefinesNewOnes) {
  Harness h;
  // No window lays out the bar here, so the test gives the box its place. The presses at (20, 10)
  // must fall inside it: x from 4 to 114, y from 4 to 26.
  h.app.formula_bar.name_box_area = Rect{4, 4, 110, 22};
  // Press, text and end key are three batches, hence three frames. Typing after the press replaces
  // what the box showed: with A1 on display, typing "B7" goes to B7.
  auto type_into_name_box = [&h](const std::string& text, Key end) {
    h.app.control.injected_input.push_back(
        {InputEvent::button_event(20, 10, PointerButton::Primary, true, {})});
    h.app.control.injected_input.push_back({InputEvent::text_event(text)});
    h.app.control.injected_input.push_back({InputEvent::key_event(end, true, {})});
    h.frames(3);
  };
  type_into_name_box("B7", Key::Enter);
  EXPECT_EQ(h.app.name_box_text(), "B7");
  // A selection of several cells lets the later check tell the named range from a single cell.
  ASSERT_TRUE(engine::execute(h.app.engine, "selection.set", object_of(R"({"range":"C2:D3"})")).ok());
  // The spaces around the text are dropped before the name is defined, so the box then shows
  // "Total".
  type_into_name_box("  Total ", Key::Enter);
  EXPECT_EQ(h.app.name_box_text(), "Total");  // a new name for the selection
  // Moves off C2:D3 first; otherwise the next step would pass even if the name were not followed.
  type_into_name_box("A1", Key::Enter);
  type_into_name_box("total", Key::Enter);  // an existing name, in any letter case
  EXPECT_EQ(h.app.engine.active_document()->selection.primary_range().to_a1(), "C2:D3");
  // Escape drops the draft; nothing runs.
  const std::uint64_t commands = h.app.clock.engine_commands_run;
  type_into_name_box("Z9", Key::Escape);
  EXPECT_FALSE(h.app.formula_bar.name_box_draft.has_value());
  EXPECT_EQ(h.app.clock.engine_commands_run, commands);
  // A name the engine refuses shows its message without the command id.
  type_into_name_box("1bad name", Key::Enter);
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->text.rfind("formulas.defineName", 0), std::string::npos);
}

TEST(GuiApp, NameBoxArrowListsTheNamesAndGoesToTheOneChosen) {
  Harness h;
  h.app.formula_bar.name_box_area = Rect{4, 4, 110, 22};
  const Rect arrow = h.app.name_box_arrow().value();
  // Press and release go in as separate batches, so each call runs two frames.
  auto press = [&h](float x, float y) {
    h.app.control.injected_input.push_back(
        {InputEvent::button_event(x, y, PointerButton::Primary, true, {})});
    h.app.control.injected_input.push_back(
        {InputEvent::button_event(x, y, PointerButton::Primary, false, {})});
    h.frames(2);
  };
  // No names: one row, which does nothing when pressed.
  press(arrow.x + 7, arrow.y + 8);
  ASSERT_TRUE(h.app.formula_bar.name_box_list_open);
  EXPECT_TRUE(h.app.name_box_names().empty());
  // The rectangle is asked for again after each change to the names, because its height follows
  // the number of rows. With no names it is still one row high.
  Rect list = h.app.name_box_list_rect().value();
  EXPECT_FLOAT_EQ(list.h, kNameBoxListRow);
  std::uint64_t commands = h.app.clock.engine_commands_run;
  press(list.x + 20, list.y + 5);
  EXPECT_FALSE(h.app.formula_bar.name_box_list_open);
  EXPECT_EQ(h.app.clock.engine_commands_run, commands);

  // Names in the workbook's order; a sheet-level hidden one is not listed.
  ASSERT_TRUE(engine::execute(h.app.engine, "formulas.defineName",
                              object_of(R"({"name":"Sales","refersTo":"=Sheet1!$B$2:$C$4"})"))
                  .ok());
  ASSERT_TRUE(engine::execute(h.app.engine, "formulas.defineName",
                              object_of(R"({"name":"Rate","refersTo":"=Sheet1!$E$9"})"))
                  .ok());
  engine::Document& doc = *h.app.engine.active_document_mut();
  // The name is added to a duplicate, which then replaces the document's workbook, so a snapshot
  // held elsewhere is not changed under its holder.
  model::Workbook wb = doc.workbook->duplicate();
  wb.names.push_back(model::DefinedName{"Hidden", 0, "=Sheet1!$D$1", {}, true});
  doc.install_view_change(std::move(wb));
  // Sales comes before Rate because it was defined first; sorting by letter would give the
  // reverse.
  EXPECT_EQ(h.app.name_box_names(), (std::vector<std::string>{"Sales", "Rate"}));

  // A press on the second row goes to Rate and asks the grid to show it.
  press(arrow.x + 7, arrow.y + 8);
  list = h.app.name_box_list_rect().value();
  EXPECT_FLOAT_EQ(list.h, 2 * kNameBoxListRow);
  // Cleared so that the check after the press shows that choosing a name sets it.
  h.app.sheet_view.scroll_to_active = false;
  // One and a half rows down is the middle of the second row, which is Rate.
  press(list.x + 20, list.y + kNameBoxListRow * 1.5f);
  EXPECT_FALSE(h.app.formula_bar.name_box_list_open);
  // CellRef takes row then column, both from zero, so {8, 4} is E9, the cell Rate refers to.
  EXPECT_EQ(h.app.engine.active_document()->selection.active, (core::CellRef{8, 4}));
  EXPECT_TRUE(h.app.sheet_view.scroll_to_active);

  // Escape closes the list; so does the arrow again; nothing runs.
  commands = h.app.clock.engine_commands_run;
  press(arrow.x + 7, arrow.y + 8);
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Escape, true, {})});
  h.frame();
  EXPECT_FALSE(h.app.formula_bar.name_box_list_open);
  press(arrow.x + 7, arrow.y + 8);
  // The first press opened the list again after Escape; this second one closes it.
  press(arrow.x + 7, arrow.y + 8);
  EXPECT_FALSE(h.app.formula_bar.name_box_list_open);
  EXPECT_EQ(h.app.clock.engine_commands_run, commands);
}

TEST(GuiApp, FormulaBarButtonsCancelEnterInsertFunctionAndExpand) {
  Harness h;
  h.app.formula_bar.name_box_area = Rect{4, 4, 110, 22};
  h.app.formula_bar.area = Rect{200, 4, 1000, 22};
  std::map<FormulaBarButton, Rect> at;
  for (const auto& [button, rect] : h.app.formula_bar_buttons()) at[button] = rect;
  // Must hold before press is used: at[b] on a missing button would quietly add a default Rect,
  // and the press would land somewhere else.
  ASSERT_EQ(at.size(), 4u);
  // The buttons act on the press itself, so no release is sent and one frame is enough.
  auto press = [&h, &at](FormulaBarButton b) {
    const Rect& r = at[b];
    h.app.control.injected_input.push_back(
        {InputEvent::button_event(r.x + r.w / 2, r.y + r.h / 2, PointerButton::Primary, true, {})});
    h.frame();
  };
  // Without an edit Cancel and Enter do nothing.
  const std::uint64_t commands = h.app.clock.engine_commands_run;
  press(FormulaBarButton::Cancel);
  press(FormulaBarButton::Enter);
  EXPECT_EQ(h.app.clock.engine_commands_run, commands);
  // Cancel drops the draft; Enter stores it and stays on the cell.
  h.app.begin_cell_edit(std::string("5"), false);
  press(FormulaBarButton::Cancel);
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(input_at(h.app, 0, 0), "");
  h.app.begin_cell_edit(std::string("6"), false);
  press(FormulaBarButton::Enter);
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(input_at(h.app, 0, 0), "6");
  // The Enter button leaves the selection on A1, while the Enter key would have moved it to A2.
  EXPECT_EQ(h.app.name_box_text(), "A1");
  press(FormulaBarButton::InsertFunction);
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "insertFunction");
  h.app.dialog.reset();
  press(FormulaBarButton::Expand);
  EXPECT_TRUE(h.app.ui_state.formula_bar_expanded);
  press(FormulaBarButton::Expand);
  EXPECT_FALSE(h.app.ui_state.formula_bar_expanded);
}

TEST(GuiApp, EscapeLeavesTheFileView) {
  Harness h;
  h.app.open_backstage("print");
  ASSERT_TRUE(h.app.file_host.backstage.has_value());
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Escape, true, {})});
  h.frame();
  EXPECT_FALSE(h.app.file_host.backstage.has_value());
  // Back on the sheet, typing edits the cell again.
  h.app.control.injected_input.push_back({InputEvent::text_event("7")});
  h.frame();
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(h.app.editing.cell_editor->text, "7");
}

TEST(GuiApp, AutoSaveSavesXlsxInPlaceAtMostEveryTwoSeconds) {
  engine::install_program_codecs();
  test::ScratchDir dir("autosave");
  Harness h;
  const std::string json_path = dir.str("book.json");
  // Saving gives the document a path, which auto-save could write to; the extension is then what
  // holds it back.
  ASSERT_TRUE(
      engine::execute(h.app.engine, "file.save", object_of(R"({"path":")" + json_path + R"("})")).ok());
  h.app.session.auto_save = true;
  ASSERT_TRUE(engine::execute(h.app.engine, "cell.set", object_of(R"({"cell":"A1","input":"1"})")).ok());
  h.frames(200);                                            // 4 s of frames
  EXPECT_TRUE(h.app.engine.active_document()->is_dirty());  // never a .json path
  const std::string xlsx = dir.str("book.xlsx");
  ASSERT_TRUE(engine::execute(h.app.engine, "file.save", object_of(R"({"path":")" + xlsx + R"("})")).ok());
  ASSERT_TRUE(engine::execute(h.app.engine, "cell.set", object_of(R"({"cell":"A1","input":"2"})")).ok());
  // Counted after the save and the edit made by the test, so the difference belongs to the frames
  // alone.
  const std::uint64_t before = h.app.clock.engine_commands_run;
  h.frames(200);
  EXPECT_FALSE(h.app.engine.active_document()->is_dirty());
  // At 20 ms a frame, 200 frames span two intervals of 2 s. The first save leaves the document
  // clean, so the second interval adds no command.
  EXPECT_EQ(h.app.clock.engine_commands_run, before + 1);  // saved once, then clean
  // Not while a cell is being edited.
  ASSERT_TRUE(engine::execute(h.app.engine, "cell.set", object_of(R"({"cell":"A1","input":"3"})")).ok());
  h.app.begin_cell_edit(std::string("4"), false);
  h.frames(200);
  EXPECT_TRUE(h.app.engine.active_document()->is_dirty());
  // Nor while a text box's text is being edited.
  h.app.cancel_cell_edit();
  // A default edit will do, since its presence alone holds the save back. The cell edit was
  // cancelled just before, so this is the one edit still open.
  h.app.editing.text_box_edit = TextBoxEdit{};
  h.frames(200);
  EXPECT_TRUE(h.app.engine.active_document()->is_dirty());
  h.app.editing.text_box_edit.reset();
  // With both edits gone the waiting change is saved: an open edit delays auto-save and does not
  // lose the change.
  h.frames(200);
  EXPECT_FALSE(h.app.engine.active_document()->is_dirty());
}

TEST(GuiApp, ClickingTheFormulaBarEditsTheCellThere) {
  Harness h;
  h.app.formula_bar.area = Rect{150, 4, 1000, 22};
  ASSERT_TRUE(engine::execute(h.app.engine, "cell.set", object_of(R"({"cell":"A1","input":"=1+1"})")).ok());
  // The press at x 300 is inside the bar and beyond the end of the short formula, so the caret
  // goes after the last character and "0" turns "=1+1" into "=1+10".
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(300, 10, PointerButton::Primary, true, {})});
  h.app.control.injected_input.push_back({InputEvent::text_event("0")});
  h.frames(2);
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_TRUE(h.app.editing.cell_editor->formula_bar);
  EXPECT_EQ(h.app.editing.cell_editor->text, "=1+10");
  EXPECT_EQ(h.app.editing.edit_mode, EditMode::Edit);
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Enter, true, {})});
  h.frame();
  EXPECT_EQ(input_at(h.app, 0, 0), "=1+10");
}

TEST(GuiApp, IdleFramesCostNoEngineCommand) {
  Harness h;
  h.app.begin_cell_edit(std::string("7"), false);
  ASSERT_TRUE(h.app.commit_cell_edit(1, 0, false, false));
  const std::uint64_t commands = h.app.clock.engine_commands_run;
  const std::size_t journal = h.app.engine.journal.size();
  // Held for the comparison below, which asks whether the document still has this same workbook,
  // not one with equal content.
  const engine::WorkbookRef snapshot = h.app.engine.active_document()->workbook;
  const std::size_t undo = h.app.engine.active_document()->undo.size();
  // Four seconds on the harness clock, so work that depends on time passing has its chance to run
  // too.
  h.frames(200);
  EXPECT_EQ(h.app.clock.engine_commands_run, commands);
  EXPECT_EQ(h.app.engine.journal.size(), journal);
  EXPECT_EQ(h.app.engine.active_document()->workbook, snapshot);  // not even copied
  EXPECT_EQ(h.app.engine.active_document()->undo.size(), undo);
}

TEST(GuiApp, ClosingTheLastWorkbookLeavesAFreshOne) {
  Harness h;
  h.app.engine.close_document(0);
  // Closing leaves no active document. The replacement is made by the next frame, so code that
  // runs in between must expect null.
  ASSERT_EQ(h.app.engine.active_document(), nullptr);
  h.frame();
  ASSERT_NE(h.app.engine.active_document(), nullptr);
  // Position 0 means that the name starts with "Book"; what follows is left open.
  EXPECT_EQ(h.app.engine.active_document()->display_name().rfind("Book", 0), 0u);
}

TEST(GuiApp, WindowTitleShowsEdited) {
  Harness h;
  // The title is worked out during a frame, so one must run before it is read, and again after the
  // edit.
  h.frame();
  const std::string clean = h.app.display.window_title;
  EXPECT_EQ(clean.find("Edited"), std::string::npos);
  h.app.begin_cell_edit(std::string("1"), false);
  ASSERT_TRUE(h.app.commit_cell_edit(0, 0, false, false));
  h.frame();
  EXPECT_EQ(h.app.display.window_title, clean + " \u2014 Edited");
}

TEST(GuiApp, NameBoxShowsDefinedNamesAndDragSize) {
  Harness h;
  ASSERT_TRUE(engine::execute(h.app.engine, "formulas.defineName",
                              object_of(R"({"name":"Prices","refersTo":"=Sheet1!$B$2:$C$4"})"))
                  .ok());
  ASSERT_TRUE(engine::execute(h.app.engine, "selection.set", object_of(R"({"range":"B2:C4"})")).ok());
  // The name shows because the selection is exactly the range it refers to. A1:B3 overlaps that
  // range without matching it, so the box falls back to the active cell.
  EXPECT_EQ(h.app.name_box_text(), "Prices");
  ASSERT_TRUE(engine::execute(h.app.engine, "selection.set", object_of(R"({"range":"A1:B3"})")).ok());
  EXPECT_EQ(h.app.name_box_text(), "A1");
  // Set by hand with no frame run: name_box_text reads the flag at once, and the size of A1:B3,
  // rows first, takes the place of the cell's address.
  h.app.sheet_view.drag_selecting = true;
  EXPECT_EQ(h.app.name_box_text(), "3R x 2C");
}

}  // namespace
}  // namespace tabloom::gui
