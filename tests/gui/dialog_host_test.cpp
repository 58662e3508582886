// The dialog host's decisions at the end of a frame: keep open or close, an
// OK that runs or fails, a child opened by the body, a parent to go back to,
// Escape while a reference pick waits.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/host/internal/pick.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

// With host_fails, gives an OK its two possible ends: success with an empty object, or an error
// the host has to show. Neither touches the engine, so what the tests observe is the host's doing.
engine::CommandResult<JsonValue> host_ok(engine::Engine&, const JsonValue&) { return JsonValue::object(); }
engine::CommandResult<JsonValue> host_fails(engine::Engine&, const JsonValue&) {
  return engine::CommandError::failed("the value is out of range");
}

// Returned by value: each test keeps the list in a local declared before its override, so the list
// outlives it.
std::vector<engine::CommandDescriptor> host_commands() {
  // Stand-ins take whatever values the dialog gives them.
  return {{.id = "test.works", .label = "Works", .enabled = engine::enabled_always, .handler = host_ok,
           .flags = engine::CommandFlags::OpenParams},
          {.id = "test.fails", .label = "Fails", .enabled = engine::enabled_always, .handler = host_fails,
           .flags = engine::CommandFlags::OpenParams}};
}

// A dialog with no fields. The title is derived from the kind, so "d" is titled "d title", and the
// value v = 1 is a marker that shows whether the values survived a failed OK.
DialogState dialog_named(std::string kind, std::string submit) {
  DialogState d = DialogState::form(kind, kind + " title", submit, {}, object_of(R"({"v":1})"));
  return d;
}

// Runs one end-of-frame decision per row and checks what the slot, h.app.dialog, holds afterwards.
TEST(DialogHost, DecisionTable) {
  const std::vector<engine::CommandDescriptor> commands = host_commands();
  engine::ScopedCommandRegistryOverride scoped(commands);
  struct Case {
    const char* what;
    // What the body left in the outcome; false means cancelled or closed.
    bool keep_open;
    // The OK was pressed. A successful submit closes the dialog even though keep_open is true.
    bool submitted;
    const char* submit;   // "" none, "test.works", "test.fails"
    bool child;           // the body opened another dialog
    bool parent;          // the dialog has a parent
    const char* slot;     // the kind in the slot afterwards ("" empty)
    const char* slot_parent;  // the slot's parent kind ("" none)
  };
  // Three rules cover the rows. A failed submit beats everything and keeps the dialog with its
  // parent. A dialog that closes hands the slot to its parent, if it has one. A child opened by
  // the body stays in the slot, and its parent is the dialog that opened it if that one stays, or
  // else that dialog's parent. So with child c, dialog d and parent p, the slot ends as c over d
  // when d stays and c over p when d closes.
  const Case cases[] = {
      {"stays open", true, false, "", false, false, "d", ""},
      {"cancel, no parent", false, false, "", false, false, "", ""},
      {"cancel returns to the parent", false, false, "", false, true, "p", ""},
      {"ok runs and closes", true, true, "test.works", false, false, "", ""},
      {"ok runs and returns to the parent", true, true, "test.works", false, true, "p", ""},
      {"failing ok keeps it open", true, true, "test.fails", false, false, "d", ""},
      {"failing ok keeps it and its parent", true, true, "test.fails", false, true, "d", "p"},
      {"ok without command closes", true, true, "", false, false, "", ""},
      {"a child keeps it as parent", true, false, "", true, false, "c", "d"},
      {"a child replaces a closing one, inheriting its parent", false, false, "", true, true, "c", "p"},
      {"a child of a successful ok inherits the parent", true, true, "test.works", true, true, "c", "p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    DialogState d = dialog_named("d", c.submit);
    if (c.parent) d.set_parent(dialog_named("p", ""));
    // During a frame the dialog being drawn is held outside the slot, so a body opens a child by
    // filling the slot. This imitates that.
    if (c.child) h.app.dialog = dialog_named("c", "");
    DialogOutcome out;
    out.keep_open = c.keep_open;
    out.submitted = c.submitted;
    core::Result<JsonValue> r = finish_dialog_frame(h.ctx(), std::move(d), out);
    // Only a failing command makes the result an error; cancelling or an OK without a command is a
    // success.
    EXPECT_EQ(r.ok(), std::string_view(c.submit) != "test.fails");
    EXPECT_EQ(h.app.dialog ? h.app.dialog->kind : std::string(), c.slot);
    // An empty slot and a dialog without a parent both give "", which matches the table.
    const std::string parent = h.app.dialog && h.app.dialog->parent ? h.app.dialog->parent->kind : std::string();
    EXPECT_EQ(parent, c.slot_parent);
    if (std::string_view(c.submit) == "test.fails") {
      ASSERT_TRUE(h.app.messages.message_box.has_value());
      EXPECT_EQ(h.app.messages.message_box->title, "d title");
      // The marker value is still there, so the user can correct the input and try again.
      EXPECT_EQ(*h.app.dialog->values.find("v"), JsonValue(1));
    }
  }
}

TEST(DialogHost, TheParentComesBackWithItsValues) {
  Harness h;
  // The value "typed" stands for something the user entered before the child opened.
  DialogState parent = dialog_named("p", "");
  parent.values.set("typed", "kept");
  h.app.dialog = std::move(parent);
  // The parent's body opens a child and stays open.
  std::optional<DialogState> p = take_dialog(h.ctx());
  h.app.dialog = dialog_named("c", "");
  (void)finish_dialog_frame(h.ctx(), std::move(*p), DialogOutcome{});
  // A default outcome keeps the dialog open, so p is now held as the parent inside c.
  ASSERT_EQ(h.app.dialog->kind, "c");
  // The child is cancelled: the parent is back as it was.
  std::optional<DialogState> child = take_dialog(h.ctx());
  // The default is to stay open, so a cancel has to be stated.
  DialogOutcome cancel;
  cancel.keep_open = false;
  (void)finish_dialog_frame(h.ctx(), std::move(*child), cancel);
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "p");
  // The parent's state was stored whole and not opened anew, which would have lost the typed
  // value.
  EXPECT_EQ(*h.app.dialog->values.find("typed"), JsonValue("kept"));
}

TEST(DialogHost, EscapeWhilePickingEndsThePickThenTheDialog) {
  Harness h;
  DialogState d = dialog_named("d", "");
  // Starts the pick, which makes pick.field hold a value; that is what the first Escape acts on.
  ASSERT_TRUE(begin_reference_edit(h.app.engine, d, "range"));
  DialogOutcome first;
  first.escape = true;
  (void)finish_dialog_frame(h.ctx(), std::move(d), first);
  ASSERT_TRUE(h.app.dialog.has_value());
  // The first Escape only ended the pick; the dialog is still in the slot.
  EXPECT_FALSE(h.app.dialog->pick.field.has_value());
  // finish_dialog_frame put the state back in the slot, so it has to be taken out again before the
  // second frame can end.
  std::optional<DialogState> again = take_dialog(h.ctx());
  DialogOutcome second;
  second.escape = true;
  (void)finish_dialog_frame(h.ctx(), std::move(*again), second);
  EXPECT_FALSE(h.app.dialog.has_value());
}

TEST(DialogHost, APickKeepsItsSheetAndPutsTheSelectionBack) {
  Harness h;
  // Adds a second sheet whose name contains a space; the later steps need one that must be quoted.
  ASSERT_TRUE(engine::execute(h.app.engine, "home.insertSheet", object_of(R"({"name":"Data Two"})")).ok());
  // Goes back to the first sheet, so that the pick begins there and the new sheet counts as
  // another one.
  ASSERT_TRUE(engine::execute(h.app.engine, "sheet.activate", object_of(R"({"sheet":0})")).ok());
  // The selection in force when the pick begins is the one put back at the end.
  ASSERT_TRUE(engine::execute(h.app.engine, "selection.set", object_of(R"({"range":"A1:B3"})")).ok());
  DialogState d = dialog_named("d", "");
  ASSERT_TRUE(begin_reference_edit(h.app.engine, d, "range"));
  // The selection already there is not written.
  offer_grid_selection(h.app.engine, d);
  // Had the existing selection been offered, merely entering the field would have overwritten its
  // text with A1:B3.
  EXPECT_EQ(d.values.find("range"), nullptr);
  ASSERT_TRUE(engine::execute(h.app.engine, "selection.set", object_of(R"({"range":"C5"})")).ok());
  offer_grid_selection(h.app.engine, d);
  EXPECT_EQ(*d.values.find("range"), JsonValue("C5"));
  // Several ranges for a field that takes one: the text stays and the mark is set.
  ASSERT_TRUE(engine::execute(h.app.engine, "selection.set", object_of(R"({"range":"D2:E4,D7"})")).ok());
  offer_grid_selection(h.app.engine, d);
  EXPECT_EQ(*d.values.find("range"), JsonValue("C5"));
  EXPECT_TRUE(d.pick.noncontiguous);
  ASSERT_TRUE(engine::execute(h.app.engine, "selection.set", object_of(R"({"range":"D7"})")).ok());
  offer_grid_selection(h.app.engine, d);
  // A single range is accepted again and clears the mark in the same step.
  EXPECT_EQ(*d.values.find("range"), JsonValue("D7"));
  EXPECT_FALSE(d.pick.noncontiguous);
  // Going to another sheet alone writes nothing; a range picked there names
  // its sheet, so it applies there.
  ASSERT_TRUE(engine::execute(h.app.engine, "sheet.activate", object_of(R"({"sheet":1})")).ok());
  offer_grid_selection(h.app.engine, d);
  EXPECT_EQ(*d.values.find("range"), JsonValue("D7"));
  ASSERT_TRUE(engine::execute(h.app.engine, "selection.set", object_of(R"({"range":"B2:B9"})")).ok());
  offer_grid_selection(h.app.engine, d);
  // The sheet is named because the pick started on another one, and quoted because of the space.
  EXPECT_EQ(*d.values.find("range"), JsonValue("'Data Two'!B2:B9"));
  EXPECT_TRUE(d.pick.edited);  // the box puts its caret at the end
  // The cursor is the length of the new text: 16 characters here.
  EXPECT_EQ(d.pick.cursor, std::string_view("'Data Two'!B2:B9").size());
  // Closing puts back the first selection, on its sheet.
  DialogOutcome close;
  close.keep_open = false;
  (void)finish_dialog_frame(h.ctx(), std::move(d), close);
  const engine::Document* doc = h.app.engine.active_document();
  // Both parts are checked, since the same range on the second sheet would be the wrong place to
  // return to.
  EXPECT_EQ(doc->workbook->active_sheet, 0u);
  EXPECT_EQ(doc->selection.to_a1_text(), "A1:B3");
}

TEST(DialogHost, APickRefusedForAnotherWorkbookStaysRefused) {
  const std::vector<engine::CommandDescriptor> commands = [] {
    std::vector<engine::CommandDescriptor> all = engine::all_command_specs();
    for (const engine::CommandDescriptor& c : host_commands()) all.push_back(c);
    return all;
  }();
  engine::ScopedCommandRegistryOverride scoped(commands);
  Harness h;
  DialogState d = dialog_named("d", "test.works");
  ASSERT_TRUE(begin_reference_edit(h.app.engine, d, "range"));
  // The pick began in the first workbook, so its reference no longer belongs to the active one.
  h.app.engine.new_workbook();  // another workbook becomes active
  DialogOutcome ok;
  ok.submitted = true;
  // test.works succeeds whenever it runs, so a failure here can only come from the host's own
  // check before the command.
  EXPECT_FALSE(finish_dialog_frame(h.ctx(), std::move(d), ok).ok());
  ASSERT_TRUE(h.app.dialog.has_value());
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_NE(h.app.messages.message_box->text.find("no longer active"), std::string::npos);
  // A second OK is refused too: the command never runs on that workbook's selection.
  h.app.messages.message_box.reset();
  std::optional<DialogState> again = take_dialog(h.ctx());
  EXPECT_FALSE(finish_dialog_frame(h.ctx(), std::move(*again), ok).ok());
  EXPECT_TRUE(h.app.dialog.has_value());
  // The first box was removed, so this one comes from the second refusal.
  EXPECT_TRUE(h.app.messages.message_box.has_value());
}

}  // namespace
}  // namespace tabloom::gui

namespace tabloom::gui {
namespace {

TEST(DialogHost, APressOnTheGridWhileAPickWaitsSelectsThere) {
  Harness h;
  // An actual form is used here, because a whole frame is drawn around the open dialog.
  h.app.run_command("dataTable", JsonValue::object());
  ASSERT_TRUE(h.app.dialog.has_value());
  ASSERT_TRUE(begin_reference_edit(h.app.engine, *h.app.dialog, "rowInput"));
  // The window lies at the right; the press is on the grid at the left.
  h.app.dialog->window_area = std::array<float, 4>{900, 300, 380, 200};
  // Asks the grid which cell lies under the point, so the test does not depend on column widths or
  // row heights.
  const std::optional<core::CellRef> target = h.app.cell_at(150, 120);
  ASSERT_TRUE(target.has_value());
  h.app.control.injected_input.push_back(
      {InputEvent::moved(150, 120),
       InputEvent::button_event(150, 120, PointerButton::Primary, true, Modifiers{}),
       InputEvent::button_event(150, 120, PointerButton::Primary, false, Modifiers{})});
  h.frame();
  // Called by hand after the frame: the press changes the selection, and this carries it into the
  // field.
  offer_grid_selection(h.app.engine, *h.app.dialog);
  EXPECT_EQ(*h.app.dialog->values.find("rowInput"), JsonValue(target->to_a1()));
  // A press inside the window is the window's, not the grid's.
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(950, 350, PointerButton::Primary, true, Modifiers{}),
       InputEvent::button_event(950, 350, PointerButton::Primary, false, Modifiers{})});
  // The window covers 900 to 1280 across and 300 to 500 down, so the press at 950, 350 falls
  // inside it.
  h.frame();
  offer_grid_selection(h.app.engine, *h.app.dialog);
  EXPECT_EQ(*h.app.dialog->values.find("rowInput"), JsonValue(target->to_a1()));
  // Without a waiting pick the grid takes no presses while a dialog is open.
  clear_pending_pick(*h.app.dialog);
  // Taken just before the press, to show that the grid left its selection alone.
  const std::string before = h.app.engine.active_document()->selection.to_a1_text();
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(300, 200, PointerButton::Primary, true, Modifiers{})});
  h.frame();
  EXPECT_EQ(h.app.engine.active_document()->selection.to_a1_text(), before);
}

}  // namespace
}  // namespace tabloom::gui

namespace tabloom::gui {
namespace {

TEST(DialogHost, ArrowKeysWhileCollapsedMoveTheSelectionAndTheFieldFollows) {
  // One key press: the step in rows and columns, with extend for Shift and jump for Ctrl.
  struct Move {
    int dr, dc;
    bool extend, jump;
  };
  struct Case {
    const char* what;
    const char* key;
    const char* start;   // the selection before ("" keeps A1)
    // The cell the move starts from, which matters when the selection has several ranges.
    const char* active;  // its active cell
    std::vector<Move> moves;
    const char* text;       // the field afterwards
    const char* selection;  // the grid's selection afterwards
  };
  // Traced for the first row: B2 extended down once is B2:B3, and again B2:B4. With A1:A3,C1
  // selected and C1 active, extending right changes only the last range, to C1:D1. The field
  // "range" then takes that range alone, while "variables" takes the whole list. Jumping down an
  // empty column ends at 1048576, the last row of the sheet.
  const Case cases[] = {
      {"Shift+Down twice extends by two rows", "range", "B2", "B2", {{1, 0, true, false}, {1, 0, true, false}},
       "B2:B4", "B2:B4"},
      {"Right moves the cell", "range", "B2", "B2", {{0, 1, false, false}}, "C2", "C2"},
      {"Up at the top stays", "range", "A1", "A1", {{-1, 0, false, false}}, "A1", "A1"},
      {"Ctrl+Down jumps to the last row of an empty column", "range", "C3", "C3", {{1, 0, false, true}}, "C1048576",
       "C1048576"},
      {"one-range field takes the last range", "range", "A1:A3,C1", "C1", {{0, 1, true, false}}, "C1:D1",
       "A1:A3,C1:D1"},
      {"the changing cells take every range", "variables", "A1:A3,C1", "C1", {{0, 1, true, false}}, "A1:A3,C1:D1",
       "A1:A3,C1:D1"},
      {"the output range also chooses the range option", "output", "E5", "E5", {{1, 0, false, false}}, "E6", "E6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    JsonValue sel = JsonValue::object();
    sel.set("range", c.start);
    sel.set("active", c.active);
    ASSERT_TRUE(engine::execute(h.app.engine, "selection.set", sel).ok());
    DialogState d = dialog_named("d", "");
    // Set to another option first, so that the switch to "range" in the output case can be seen.
    d.values.set("outputTo", "newSheet");
    // Not collapsed: the keys are not the grid's.
    EXPECT_FALSE(move_collapsed_reference(h.ctx(), d, 1, 0, false, false));
    ASSERT_TRUE(begin_reference_edit(h.app.engine, d, c.key));
    // A waiting pick alone is not enough; the arrow keys belong to the grid only while the dialog
    // is collapsed for that field.
    d.pick.collapsed = c.key;
    // The result tells whether the key was taken, not whether the cell moved: Up at A1 returns
    // true and stays at A1.
    for (const Move& m : c.moves) ASSERT_TRUE(move_collapsed_reference(h.ctx(), d, m.dr, m.dc, m.extend, m.jump));
    EXPECT_EQ(*d.values.find(c.key), JsonValue(c.text));
    EXPECT_EQ(h.app.engine.active_document()->selection.to_a1_text(), c.selection);
    EXPECT_TRUE(d.pick.edited);
    EXPECT_EQ(d.pick.cursor, std::string_view(c.text).size());
    // Moving in the output field also picks its option; the other fields leave the choice alone.
    EXPECT_EQ(*d.values.find("outputTo"), JsonValue(std::string_view(c.key) == "output" ? "range" : "newSheet"));
    // The grid following its own selection writes nothing more.
    offer_grid_selection(h.app.engine, d);
    EXPECT_EQ(*d.values.find(c.key), JsonValue(c.text));
  }
}

TEST(DialogHost, ArrowKeysOnAnotherSheetNameIt) {
  Harness h;
  ASSERT_TRUE(engine::execute(h.app.engine, "home.insertSheet", object_of(R"({"name":"My Data"})")).ok());
  ASSERT_TRUE(engine::execute(h.app.engine, "sheet.activate", object_of(R"({"sheet":0})")).ok());
  DialogState d = dialog_named("d", "");
  ASSERT_TRUE(begin_reference_edit(h.app.engine, d, "range"));
  d.pick.collapsed = "range";
  // From A1, one row down and one column right gives B2, without a sheet name since the pick began
  // on this sheet.
  ASSERT_TRUE(move_collapsed_reference(h.ctx(), d, 1, 1, false, false));
  EXPECT_EQ(*d.values.find("range"), JsonValue("B2"));
  ASSERT_TRUE(engine::execute(h.app.engine, "sheet.activate", object_of(R"({"sheet":1})")).ok());
  ASSERT_TRUE(move_collapsed_reference(h.ctx(), d, 0, 1, false, false));
  // The second sheet has its own selection, still at A1, so one step right is B1. The name has a
  // space and is quoted.
  EXPECT_EQ(*d.values.find("range"), JsonValue("'My Data'!B1"));
}

TEST(DialogHost, TheCollapsedBarsLabel) {
  DialogState form = DialogState::form("d", "t", "", {}, JsonValue::object());
  // A reference field in the form supplies its own label for the bar.
  form.fields.push_back(make_field(FieldKind::Reference, "range", "Table range:"));
  // Has the key "output" but is a text field, so its label must not be used; the fixed "Output
  // Range:" is expected instead.
  form.fields.push_back(make_field(FieldKind::Text, "output", "Not a range field"));
  // Covers the order of lookup: the form's reference field first, then the fixed labels, and for
  // an unknown key such as "somethingElse" the key itself.
  const std::pair<const char*, const char*> cases[] = {
      {"range", "Table range:"},        {"output", "Output Range:"},     {"set", "Set cell:"},
      {"changing", "By changing cell:"}, {"objective", "Set Objective:"}, {"variables", "By Changing Variable Cells:"},
      {"newLhs", "Cell Reference:"},    {"newRhs", "Constraint:"},       {"saveAt", "Save at:"},
      {"somethingElse", "somethingElse"},
  };
  for (const auto& [key, label] : cases) EXPECT_EQ(reference_field_label(form, key), label) << key;
}

}  // namespace
}  // namespace tabloom::gui
