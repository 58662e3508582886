// The command router's guard, text-box editing, and the open, save, print
// and export flows around the engine's file commands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "command_fixture.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "engine/file/program_codecs.h"
#include "gui/app/internal/app.h"
#include "gui/editor/internal/formula_editor.h"
#include "gui/editor/internal/text_box_edit.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/sheet/internal/text_box_view.h"
#include "model/drawing.h"
#include "model/workbook.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

// Drives the application through a harness: commands run on the engine, input events are injected
// for a frame, and host hooks such as pick_save_path are replaced by lambdas. The text-box tests
// follow an edit from begin_text_box_edit to its commit, cancel or drop, with the draft kept in
// h.app.editing meanwhile. The later tests check where a command's outcome ends up: in a returned
// result, the message box or the notice. The helpers look up the active sheet anew on each call,
// so they follow a sheet switch.
class RouterTest : public test::CommandFixture {
 protected:
  const model::Sheet& sheet() const { return *h.app.engine.active_document()->workbook->active(); }
  // The text goes into the JSON as it is, so it must hold no quote or backslash. The id is taken
  // from the last shape of the active sheet, which relies on a new box being appended there.
  std::uint32_t add_text_box(std::string_view text) {
    run("insert.textBox", std::string(R"({"text":")") + std::string(text) + R"("})");
    return sheet().shapes.back().id;
  }
  std::size_t active_sheet() const { return h.app.engine.active_document()->workbook->active_sheet; }

};

// A commit returns no value when it is done and a message when it is refused. A refusal leaves the
// edit open, so the draft can still be stored once its own sheet is active again.
TEST_F(RouterTest, TextBoxEditStoresOnlyAChangedTextOnItsOwnSheet) {
  const std::uint32_t id = add_text_box("hello");
  ASSERT_TRUE(begin_text_box_edit(h.text_box_edit_parts(), id));
  EXPECT_TRUE(is_editing_text_box(h.app.editing, h.app.engine, id));
  EXPECT_EQ(h.app.sheet_view.selected_chart, std::optional<std::uint32_t>(id));
  const std::uint64_t before = h.app.clock.engine_commands_run;
  EXPECT_FALSE(commit_text_box_edit(h.app, h.app.engine, h.app.editing).has_value());
  EXPECT_EQ(h.app.clock.engine_commands_run, before);  // unchanged: no command
  EXPECT_FALSE(h.app.editing.text_box_edit.has_value());

  ASSERT_TRUE(begin_text_box_edit(h.text_box_edit_parts(), id));
  h.app.control.injected_input.push_back({InputEvent::text_event(" world")});
  h.frame();
  EXPECT_EQ(h.app.editing.text_box_edit->text, "hello world");
  // Another sheet becomes active: the edit cannot be stored there.
  run("home.insertSheet", "{}");
  run("sheet.activate", R"({"sheet":1})");
  EXPECT_FALSE(is_editing_text_box(h.app.editing, h.app.engine, id));
  EXPECT_EQ(commit_text_box_edit(h.app, h.app.engine, h.app.editing),
            std::optional<std::string>("The text box's worksheet is no longer active."));
  ASSERT_TRUE(h.app.editing.text_box_edit.has_value());
  run("sheet.activate", R"({"sheet":0})");
  EXPECT_FALSE(commit_text_box_edit(h.app, h.app.engine, h.app.editing).has_value());
  EXPECT_EQ(sheet().shapes.back().text, "hello world");
}

// The editor is the box scaled by the zoom, then drawn in by 4 on each side. For the C3 box at
// zoom 0.8 that is 160 * 0.8 - 8 = 120 wide and 60 * 0.8 - 8 = 40 high.
TEST_F(RouterTest, TheTextBoxEditorStandsFourPointsInsideTheBoxAndCutAtTheCells) {
  h.frame();
  const std::optional<grid::GridViewport> v = grid::current_viewport(sheet_view_parts_of(h.app));
  ASSERT_TRUE(v.has_value());
  // At 100 % the zoom is 0.8: the editor writes at 11.2 points; at 200 % at 22.4.
  EXPECT_FLOAT_EQ(text_box_editor_font_size(v->zoom), 11.2f);
  // Both sizes are 14 times the zoom: 14 * 0.8 = 11.2 and 14 * 1.6 = 22.4.
  EXPECT_FLOAT_EQ(text_box_editor_font_size(1.6f), 22.4f);
  struct Case {
    const char* what;
    model::Anchor anchor;
    std::optional<view::RectF> want;
  };
  model::Anchor c3;
  c3.cell = core::CellRef{2, 2};
  c3.width = 160;
  c3.height = 60;
  const float x = v->column_left(2), y = v->row_top(2), z = v->zoom;
  model::Anchor flat = c3;
  // At zoom 0.8 one unit is 0.8 high, less than the 8 that the two insets take, so no rectangle
  // comes back.
  flat.height = 0;  // one unit high before the inset: nothing is left
  model::Anchor above = c3;
  above.cell = core::CellRef{0, 0};
  // Half of the 60 units stand above row 0. The inset top would be 30 * 0.8 - 4 = 20 above the
  // row, so the cut gives cells_rect.top itself with no further inset; the bottom stays 24 - 4 =
  // 20 below the row's top.
  above.dy = -30;  // reaches above the cells: cut at their top
  const std::vector<Case> cases = {
      {"inside", c3, view::RectF{x + 4, y + 4, x + 160 * z - 4, y + 60 * z - 4}},
      {"no height", flat, std::nullopt},
      {"above the cells", above,
       view::RectF{v->column_left(0) + 4, v->cells_rect.top, v->column_left(0) + 160 * z - 4, v->row_top(0) + 30 * z - 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<view::RectF> got = text_box_editor_rect(*v, c.anchor);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!got) continue;
    EXPECT_NEAR(got->left, c.want->left, 1e-3);
    EXPECT_NEAR(got->top, c.want->top, 1e-3);
    EXPECT_NEAR(got->right, c.want->right, 1e-3);
    EXPECT_NEAR(got->bottom, c.want->bottom, 1e-3);
  }
  // On a right-to-left sheet the editor stands at the mirrored place.
  run("view.rightToLeft", R"({"on":true})");
  h.frame();
  const std::optional<grid::GridViewport> rtl = grid::current_viewport(sheet_view_parts_of(h.app));
  ASSERT_TRUE(rtl.has_value());
  const std::optional<view::RectF> mirrored = text_box_editor_rect(*rtl, c3);
  ASSERT_TRUE(mirrored.has_value());
  // column_left still gives the unmirrored place on such a sheet and mirror_x turns it over, so
  // the inset left edge becomes the right edge on the screen.
  EXPECT_NEAR(mirrored->right, rtl->mirror_x(rtl->column_left(2) + 4), 1e-3);
}

TEST_F(RouterTest, CtrlSWhileATextBoxIsEditedSavesWhatWasTypedAndTypesNothing) {
  // The tests here that write or read .xlsx files install the codecs before their first file
  // command.
  engine::install_program_codecs();
  test::ScratchDir dir("text-box-save");
  h.app.host.pick_save_path = [&](const std::string&) -> std::optional<std::string> { return dir.str("notes"); };
  const std::uint32_t id = add_text_box("hello");
  ASSERT_TRUE(begin_text_box_edit(h.text_box_edit_parts(), id));
  Modifiers ctrl;
  ctrl.ctrl = true;
  // One batch reaches one frame and its order counts: "!" must be in the draft before Ctrl+S
  // stores it, and the S key must not type a letter as well.
  h.app.control.injected_input.push_back({InputEvent::text_event("!"),
                                          InputEvent::key_event(Key::S, true, ctrl),
                                          InputEvent::key_event(Key::S, false, ctrl)});
  h.frame();
  EXPECT_FALSE(h.app.messages.message_box.has_value()) << h.app.messages.message_box->text;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "notes.xlsx"));
  // The edit was stored before the save, with no "s" in it.
  EXPECT_EQ(sheet().shapes.back().text, "hello!");
  EXPECT_FALSE(h.app.editing.text_box_edit.has_value());
}

TEST_F(RouterTest, TheWheelOverTheTextBoxEditorScrollsItsTextAndNotTheSheet) {
  const std::uint32_t id = add_text_box("hello");
  h.frame();
  ASSERT_TRUE(begin_text_box_edit(h.text_box_edit_parts(), id));
  const std::optional<grid::GridViewport> v = grid::current_viewport(sheet_view_parts_of(h.app));
  ASSERT_TRUE(v.has_value());
  const std::optional<view::RectF> r = text_box_editor_rect(*v, sheet().shapes.back().anchor);
  ASSERT_TRUE(r.has_value());
  // What the window records when it draws the editor: its place and a text taller than it.
  h.app.editing.text_box_edit->editor_rect = Rect{r->left, r->top, r->width(), r->height()};
  // The text is 200 taller than its window, so 200 is the furthest the editor may scroll; the
  // upper bound below checks that.
  h.app.editing.text_box_edit->content_height = r->height() + 200;
  const std::pair<double, double> scroll = h.app.active_sheet_scroll();
  const float cx = (r->left + r->right) / 2, cy = (r->top + r->bottom) / 2;
  EXPECT_TRUE(pointer_over_text_box_editor(sheet_view_parts_of(h.app), h.app.editing, cx, cy));
  EXPECT_FALSE(pointer_over_text_box_editor(sheet_view_parts_of(h.app), h.app.editing, r->left - 2,
                                            cy));  // on the box's rim
  // A turn of -1 moves towards the end: the editor's scroll rises above 0, and the same turn over
  // the cells raises the sheet's vertical offset, the second value of the pair.
  h.app.control.injected_input.push_back({InputEvent::wheel_event(cx, cy, 0, -1, Modifiers{})});
  h.frame();
  EXPECT_EQ(h.app.active_sheet_scroll(), scroll);
  EXPECT_GT(h.app.editing.text_box_edit->scroll, 0.0f);
  EXPECT_LE(h.app.editing.text_box_edit->scroll, 200.0f);
  // Off the editor the wheel scrolls the sheet again.
  h.app.control.injected_input.push_back(
      {InputEvent::wheel_event(r->right + 40, r->bottom + 40, 0, -1, Modifiers{})});
  h.frame();
  EXPECT_GT(h.app.active_sheet_scroll().second, scroll.second);
}

// Deleting the box by a command does not end the edit by itself. drop_edit_of_missing_text_box
// does that: it returns false and changes nothing while the box stands, and returns true once it
// has ended the edit.
TEST_F(RouterTest, AnEditWhoseTextBoxIsDeletedEndsWithoutAMessage) {
  const std::uint32_t id = add_text_box("hello");
  ASSERT_TRUE(begin_text_box_edit(h.text_box_edit_parts(), id));
  EXPECT_FALSE(drop_edit_of_missing_text_box(h.app.editing, h.app.engine));  // the box is there
  EXPECT_TRUE(h.app.editing.text_box_edit.has_value());
  JsonValue p = JsonValue::object();
  p.set("kind", "shape");
  p.set("id", static_cast<std::uint64_t>(id));
  ASSERT_TRUE(h.app.run_engine_command("object.delete", std::move(p)).ok());
  EXPECT_TRUE(drop_edit_of_missing_text_box(h.app.editing, h.app.engine));
  EXPECT_FALSE(h.app.editing.text_box_edit.has_value());
  EXPECT_FALSE(h.app.messages.message_box.has_value());
}

// The two refusals differ: a shape that is not a text box is turned away silently, while a text
// box on a protected sheet also sets the message box.
TEST_F(RouterTest, TextBoxEditRefusesOtherShapesAndProtectedSheets) {
  run("insert.shape", R"({"kind":"rectangle"})");
  EXPECT_FALSE(begin_text_box_edit(h.text_box_edit_parts(), sheet().shapes.back().id));
  EXPECT_FALSE(h.app.messages.message_box.has_value());
  const std::uint32_t id = add_text_box("t");
  run("review.protectSheet", "{}");
  EXPECT_FALSE(begin_text_box_edit(h.text_box_edit_parts(), id));
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->title, "Text Box");
  EXPECT_EQ(h.app.messages.message_box->text,
            "The cell or chart you're trying to change is on a protected sheet.");
}

// run_action and run_command go no further when the open edit cannot be stored. The first returns
// the error to its caller, the second puts it in the message box. The draft is kept, and
// cancelling it lets guarded commands through again.
TEST_F(RouterTest, GuardedCommandsFailWhileTheTextBoxCannotBeStored) {
  // sheet.next needs a second sheet to move to; with one sheet, an unmoved active index would
  // prove nothing about the guard.
  run("home.insertSheet", "{}");
  run("sheet.activate", R"({"sheet":0})");
  const std::uint32_t id = add_text_box("a");
  ASSERT_TRUE(begin_text_box_edit(h.text_box_edit_parts(), id));
  // The draft has to differ from the stored "a", because an unchanged one needs no engine command
  // to commit.
  h.app.editing.text_box_edit->text = "changed";
  // The shape goes away behind the editor's back.
  run("object.delete", std::string(R"({"id":)") + std::to_string(id) + "}");
  const std::size_t before = active_sheet();
  engine::CommandResult<JsonValue> r = h.app.run_action("sheet.next", JsonValue::object());
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(active_sheet(), before);
  ASSERT_TRUE(h.app.editing.text_box_edit.has_value());
  // A dialog does not open either; the message box says why.
  h.app.run_command("formatCells", JsonValue::object());
  EXPECT_FALSE(h.app.dialog.has_value());
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->title, "Text Box");
  cancel_text_box_edit(h.app.editing);
  EXPECT_TRUE(h.app.run_action("sheet.next", JsonValue::object()).ok());
}

TEST_F(RouterTest, EngineResultsUpdateCirclesAndTheSelectedChart) {
  // The values go in before the rule, so 50 is already in A1 when the limits 1 to 10 are set on
  // A1:A2. Circling then finds A1 alone, cell {0, 0}, as 5 in A2 is within the limits.
  run("cell.set", R"({"cell":"A1","input":"50"})");
  run("cell.set", R"({"cell":"A2","input":"5"})");
  run("selection.set", R"({"range":"A1:A2"})");
  run("data.validation", R"({"type":"whole","operator":"between","formula1":"1","formula2":"10"})");
  ASSERT_TRUE(h.app.run_action("data.circleInvalid", JsonValue::object()).ok());
  ASSERT_TRUE(h.app.sheet_view.validation_circles.has_value());
  EXPECT_EQ(h.app.sheet_view.validation_circles->sheet, h.app.active_sheet_key());
  EXPECT_EQ(h.app.sheet_view.validation_circles->cells, (std::vector<core::CellRef>{{0, 0}}));
  ASSERT_TRUE(h.app.run_action("data.clearValidationCircles", JsonValue::object()).ok());
  EXPECT_FALSE(h.app.sheet_view.validation_circles.has_value());
  engine::CommandResult<JsonValue> chart =
      h.app.run_action("insert.chart", object_of(R"({"range":"A1:A2","type":"column"})"));
  ASSERT_TRUE(chart.ok()) << chart.error().text();
  ASSERT_TRUE(h.app.sheet_view.selected_chart.has_value());
  EXPECT_EQ(*h.app.sheet_view.selected_chart,
            static_cast<std::uint32_t>(chart.value().find("chart")->as_number().as_f64()));
}

TEST_F(RouterTest, FormulaBarShowsTheSpillAnchorsFormulaAndDatesAsTyped) {
  // The j delimiter is needed because the formula's closing bracket and the quote after it would
  // end a plain raw string early. SEQUENCE(3) fills A1:A3, so A3 shows the formula of A1, and A4,
  // one row further, shows nothing.
  run("cell.set", R"j({"cell":"A1","input":"=SEQUENCE(3)"})j");
  run("selection.set", R"({"range":"A3"})");
  EXPECT_EQ(formula_bar_display_text(h.app.engine, h.app.ui_state), "=SEQUENCE(3)");
  run("selection.set", R"({"range":"A4"})");
  EXPECT_EQ(formula_bar_display_text(h.app.engine, h.app.ui_state), "");
  run("cell.set", R"({"cell":"B1","input":"3/7/2024"})");
  run("selection.set", R"({"range":"B1"})");
  EXPECT_EQ(formula_bar_display_text(h.app.engine, h.app.ui_state), "3/7/2024");
}

// Both hooks share one string in place of the system clipboard. The direct copy call fills it but
// leaves session.copied_text empty; the edit.copy action records the text too. The copied row ends
// in CR LF, even for a single cell.
TEST_F(RouterTest, CopyFromTheRibbonLeavesNoCopiedTextButTheRouterRecordsIt) {
  std::string system_clipboard;
  h.app.host.set_clipboard_plain = [&system_clipboard](const std::string& t) { system_clipboard = t; };
  h.app.host.read_clipboard_plain = [&system_clipboard]() -> std::optional<std::string> { return system_clipboard; };
  run("cell.set", R"({"cell":"A1","input":"x"})");
  h.app.copy_to_system_clipboard(ClipboardTake::Copy);
  EXPECT_EQ(system_clipboard, "x\r\n");
  EXPECT_FALSE(h.app.session.copied_text.has_value());
  ASSERT_TRUE(h.app.run_action("edit.copy", JsonValue::object()).ok());
  EXPECT_EQ(h.app.session.copied_text, std::optional<std::string>("x\r\n"));
}

TEST_F(RouterTest, SaveAsAddsXlsxToAPathWithoutExtension) {
  engine::install_program_codecs();
  test::ScratchDir dir("save-as");
  std::string suggested;
  h.app.host.pick_save_path = [&](const std::string& name) -> std::optional<std::string> {
    suggested = name;
    return dir.str("report");
  };
  // Read before the save, so that the suggestion is compared with the name the document had when
  // the dialog was asked for.
  const std::string shown_name = h.app.engine.active_document()->display_name();
  h.app.run_command("saveAs", JsonValue::object());
  EXPECT_FALSE(h.app.messages.message_box.has_value());
  EXPECT_EQ(suggested, shown_name);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "report.xlsx"));
  // Without a dialog the bytes go to the host's download.
  h.app.host.pick_save_path = nullptr;
  std::string name, bytes;
  h.app.host.download_file = [&](const std::string& n, const std::string& b) {
    name = n;
    bytes = b;
  };
  h.app.run_command("saveAs", JsonValue::object());
  EXPECT_FALSE(name.empty());
  // An .xlsx file is a ZIP archive, which begins with the bytes PK.
  EXPECT_EQ(bytes.substr(0, 2), "PK");
}

TEST_F(RouterTest, OpenKeepsRecentFilesAndShowsWhatTheReaderChanged) {
  engine::install_program_codecs();
  test::ScratchDir dir("open");
  const std::string path = dir.str("a.xlsx");
  run("file.save", std::string(R"({"path":")") + path + R"("})");
  // The path already stands in the middle of the list: opening it must move it to the front and
  // not list it twice.
  h.app.ui_state.recent = {"x", path, "y"};
  h.app.open_workbook_payload(path);
  EXPECT_FALSE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.ui_state.recent, (std::vector<std::string>{path, "x", "y"}));
  // 25 new names on top of the 3 entries make 28, and the list is cut to 20 with the newest first.
  // The names need not be files, as only the steps after an open run here.
  for (int i = 0; i < 25; ++i) h.app.after_workbook_opened(std::to_string(i), JsonValue::object());
  EXPECT_EQ(h.app.ui_state.recent.size(), 20u);
  EXPECT_EQ(h.app.ui_state.recent.front(), "24");
  h.app.open_workbook_payload(dir.str("missing.xlsx"));
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->title, "YXO Sheets");

  // A single warning is shown as it is; several are counted and the first is quoted. One about a
  // VBA project turns the notice into a warning with the "macros" action even when it is not the
  // first. An empty list clears the earlier notice.
  h.app.show_open_notes(object_of(R"({"warnings":["A chart was dropped."]})"));
  ASSERT_TRUE(h.app.messages.notice.has_value());
  EXPECT_EQ(h.app.messages.notice->text, "A chart was dropped.");
  EXPECT_FALSE(h.app.messages.notice->warning);
  h.app.show_open_notes(object_of(R"({"warnings":["one","two","three"]})"));
  EXPECT_EQ(h.app.messages.notice->text, "3 items in this file were handled differently. First: one");
  h.app.show_open_notes(object_of(R"({"warnings":["one","The VBA project is kept."]})"));
  EXPECT_TRUE(h.app.messages.notice->warning);
  ASSERT_TRUE(h.app.messages.notice->action.has_value());
  EXPECT_EQ(h.app.messages.notice->action->second, "macros");
  h.app.show_open_notes(object_of(R"({"warnings":[]})"));
  EXPECT_FALSE(h.app.messages.notice.has_value());
}

// The same refusal is reached in three ways: as the error of print_to_worker, as the error of the
// ui.printSubmit action, and as message box text through execute_and_report.
TEST_F(RouterTest, PrintingAndPdfExportSayWhatIsUnavailable) {
  const std::uint64_t before = h.app.clock.engine_commands_run;
  core::Result<JsonValue> printed = h.app.print_to_worker(JsonValue::object());
  ASSERT_FALSE(printed.ok());
  EXPECT_EQ(printed.error(), "Printing is unavailable here; export a PDF instead.");
  EXPECT_EQ(h.app.clock.engine_commands_run, before);  // nothing rendered
  engine::CommandResult<JsonValue> submitted = h.app.run_action("ui.printSubmit", JsonValue::object());
  ASSERT_FALSE(submitted.ok());
  EXPECT_EQ(submitted.error().text(), printed.error());
  h.app.execute_and_report("file.print", JsonValue::object());
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->text, "Printing is unavailable here; export a PDF instead.");
  h.app.messages.message_box.reset();
  std::string suggested;
  const std::string target =
      (std::filesystem::temp_directory_path() / ("yxo-router-export-" + std::to_string(::getpid()) + ".pdf"))
          .string();
  h.app.host.pick_save_path = [&](const std::string& name) -> std::optional<std::string> {
    suggested = name;
    return target;
  };
  // This leaves a cell draft open, so the export has to store it before it builds the PDF;
  // otherwise the 9 would be missing from the sheet.
  h.app.begin_cell_edit(std::string("9"), false);
  h.app.execute_and_report("file.exportPdf", JsonValue::object());
  EXPECT_EQ(suggested.substr(suggested.size() - 4), ".pdf");
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());  // the draft was stored first
  // The export is built: the chosen file holds a PDF of the sheet.
  std::ifstream written(target, std::ios::binary);
  // Filled with zero bytes, so a missing or shorter file gives a mismatch below.
  std::string head(5, '\0');
  written.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  std::filesystem::remove(target);
}

}  // namespace
}  // namespace tabloom::gui
