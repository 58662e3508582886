// The dialog bodies drawn in a headless toolkit frame: drawing runs no
// command (the journal, undo and the engine-command count stay as they were
// over 100 frames of every registered dialog), Format Cells sends only what
// changed, Enter in a multi-line field is a line break, the Rules Manager
// lists without its command, Paste Name qualifies a sheet-level name, the
// comments report lists the active sheet's comments.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app_harness.h"
#include "dialog_frames.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "gui/actions/internal/actions.h"
#include "gui/shortcuts/internal/shortcuts.h"
#include "gui/dialogs/command_search/internal/state.h"
#include "gui/dialogs/format_cells/internal/state.h"
#include "gui/dialogs/name_manager/internal/state.h"
#include "gui/dialogs/rows/internal/validation_fields.h"
#include "gui/dialogs/rules_manager/internal/state.h"
#include "gui/dialogs/select_data/internal/state.h"
#include "gui/dialogs/small/internal/state.h"
#include "gui/i18n/translate.h"
#include "gui/shell/internal/toolkit_input.h"
#include "gui/views/internal/view_registry.h"
#include "io/builtin_codecs.h"
#include "model/validation.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

void exec(Harness& h, std::string_view command, std::string_view json) {
  core::Result<JsonValue> r = engine::execute(h.app.engine, command, object_of(json));
  ASSERT_TRUE(r.ok()) << command << ": " << r.error();
}

// A workbook that gives every list something to show.
void fill_workbook(Harness& h) {
  exec(h, "range.setValues", R"({"range":"A1:A3","values":[["b"],["a"],["b"]]})");
  exec(h, "formulas.defineName", R"({"name":"Sales","refersTo":"=Sheet1!$A$1:$A$3"})");
  exec(h, "home.conditionalFormat",
       R"({"range":"A1:A10","rule":{"type":"cellIs","operator":"greater","value":"5","preset":"redText"}})");
  exec(h, "selection.set", R"({"range":"A4"})");
}

TEST(DialogBodies, DrawingAHundredFramesRunsNoCommand) {
  for (const ViewRow& row : view_registry()) {
    if (row.kind != ViewKind::Dialog) continue;
    SCOPED_TRACE(std::string(row.id));
    Harness h;
    fill_workbook(h);
    h.app.run_command(row.id, JsonValue::object());
    if (!h.app.dialog) continue;  // a dialog that needs more than the ribbon gives it
    const std::size_t journal = h.app.engine.journal.size();
    const std::size_t undo = h.app.engine.active_document()->undo.size();
    const std::uint64_t commands = h.app.clock.engine_commands_run;
    const std::uint64_t revision = h.app.engine.active_document()->revision;
    HeadlessToolkit toolkit(900, 700);
    for (int i = 0; i < 100 && h.app.dialog; ++i) {
      toolkit.frame({}, [&h] { (void)test::draw_dialog_body_in_place(h.app); });
    }
    EXPECT_TRUE(h.app.dialog.has_value());
    EXPECT_EQ(h.app.engine.journal.size(), journal);
    EXPECT_EQ(h.app.engine.active_document()->undo.size(), undo);
    EXPECT_EQ(h.app.clock.engine_commands_run, commands);
    EXPECT_EQ(h.app.engine.active_document()->revision, revision);
  }
}

TEST(DialogBodies, FormatCellsSendsOnlyWhatChanged) {
  Harness h;
  // Two cells with their own fonts and fills; one keeps stacked text and an
  // indent and size beyond the tabs' sliders.
  exec(h, "home.formatCells",
       R"({"range":"A1","style":{"font":{"name":"Georgia","size":100},"align":{"rotation":255,"indent":20}}})");
  exec(h, "home.formatCells", R"({"range":"B1","style":{"font":{"name":"Courier New"},"fill":{"pattern":"Solid","fg":{"Rgb":255}}}})");
  exec(h, "selection.set", R"({"range":"A1:B1","active":"A1"})");
  h.app.run_command("formatCells", JsonValue::object());
  ASSERT_TRUE(h.app.dialog.has_value());
  HeadlessToolkit toolkit(900, 700);
  for (const char* tab : {"Number", "Alignment", "Font", "Border", "Fill", "Protection"}) {
    h.app.dialog->tab = tab;
    for (int i = 0; i < 3; ++i) toolkit.frame({}, [&h] { (void)test::draw_dialog_body_in_place(h.app); });
  }
  // Showing every tab changed nothing.
  FormatCellsDialog* fc = format_cells_of(*h.app.dialog);
  ASSERT_NE(fc, nullptr);
  const JsonValue shown = dialog_values(*h.app.dialog);
  const JsonValue* before = shown.find("styleAtOpen");
  const JsonValue* after = shown.find("style");
  ASSERT_TRUE(before != nullptr && after != nullptr);
  EXPECT_TRUE(json_difference(*before, *after).is_null()) << core::json::to_string(*after);
  // Bold is the one edit: only it is sent, so B1 keeps its font and fill.
  fc->style.font.bold = true;
  const JsonValue edited = dialog_values(*h.app.dialog);
  const JsonValue patch = json_difference(*edited.find("styleAtOpen"), *edited.find("style"));
  EXPECT_EQ(core::json::to_string(patch), R"({"font":{"bold":true}})");
  ASSERT_TRUE(confirm_format_cells(h.ctx()).ok());
  EXPECT_FALSE(h.app.dialog.has_value());
  const model::Workbook& wb = *h.app.engine.active_document()->workbook;
  const model::Sheet& sheet = *wb.active();
  const model::Style& a1 = wb.styles.get(sheet.style_at(0, 0));
  const model::Style& b1 = wb.styles.get(sheet.style_at(0, 1));
  EXPECT_TRUE(a1.font.bold && b1.font.bold);
  EXPECT_EQ(a1.font.name, "Georgia");
  EXPECT_EQ(a1.align.rotation, 255);
  EXPECT_EQ(a1.align.indent, 20);
  EXPECT_EQ(a1.font.size, 100.0f);
  EXPECT_EQ(b1.font.name, "Courier New");
  EXPECT_EQ(b1.fill.pattern, model::PatternType::Solid);
}

// A note's box takes Enter as a line break; a new comment's takes Ctrl+Enter
// for one, and Enter posts the comment as typed.
TEST(DialogBodies, EnterInAMultiLineFieldIsALineBreak) {
  for (const bool threaded : {false, true}) {
    SCOPED_TRACE(threaded ? "comment" : "note");
    Harness h;
    h.app.run_command("comment", object_of(threaded ? R"({"threaded":true})" : R"({"threaded":false})"));
    ASSERT_TRUE(h.app.dialog.has_value());
    HeadlessToolkit toolkit(900, 700);
    auto draw = [&h] { (void)test::draw_dialog_body_in_place(h.app); };
    auto key = [](Key k, Modifiers m) {
      return InputBatch{InputEvent::key_event(k, true, m), InputEvent::key_event(k, false, m)};
    };
    const float x = 60, y = 45;  // the box under its label
    toolkit.frame({}, draw);
    toolkit.frame({InputEvent::moved(x, y), InputEvent::button_event(x, y, PointerButton::Primary, true, Modifiers{})},
                  draw);
    toolkit.frame({InputEvent::button_event(x, y, PointerButton::Primary, false, Modifiers{})}, draw);
    toolkit.frame({InputEvent::text_event("one")}, draw);
    toolkit.frame(key(Key::Enter, Modifiers{.ctrl = threaded, .command = threaded}), draw);
    toolkit.frame({InputEvent::text_event("two")}, draw);
    toolkit.frame({}, draw);
    ASSERT_TRUE(h.app.dialog.has_value());  // the line break did not submit
    EXPECT_EQ(*h.app.dialog->values.find("text"), JsonValue("one\ntwo"));
    if (!threaded) continue;
    toolkit.frame(key(Key::Enter, Modifiers{}), draw);
    toolkit.frame({}, draw);
    EXPECT_FALSE(h.app.dialog.has_value()) << "Enter did not post the comment";
    const model::Sheet* sheet = h.app.engine.active_document()->workbook->active();
    ASSERT_EQ(sheet->comments.size(), 1u);
    EXPECT_EQ(sheet->comments.begin()->second.text, "one\ntwo");
  }
}

TEST(DialogBodies, TheRulesManagerListsWithoutItsCommand) {
  Harness h;
  fill_workbook(h);
  exec(h, "home.conditionalFormat",
       R"({"range":"C1:C10","rule":{"type":"cellIs","operator":"less","value":"0","preset":"redText"}})");
  // The newest rule comes first.
  const std::vector<RuleLine> lines = rule_lines(h.app.engine);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "1. Cell value less than 0  applies to C1:C10");
  EXPECT_EQ(lines[1].text, "2. Cell value greater than 5  applies to A1:A10");
  // In German the sentence and its operator are German; the values and ranges stay.
  const std::vector<RuleLine> german = rule_lines(h.app.engine, i18n::Language::de);
  ASSERT_EQ(german.size(), 2u);
  EXPECT_EQ(german[0].text, "1. Zellwert kleiner als 0  gilt f\u00fcr C1:C10");
  EXPECT_EQ(german[0].text.find("Cell value"), std::string::npos);
  // A move runs the command, and the list shows the new order.
  const std::size_t journal = h.app.engine.journal.size();
  edit_rule(h.app, "moveDown", 0);
  EXPECT_EQ(h.app.engine.journal.size(), journal + 1);
  EXPECT_EQ(rule_lines(h.app.engine)[0].text, "1. Cell value greater than 5  applies to A1:A10");
}

// A top-10 rule reads as a sentence of its rank and end, in the interface's
// language.
TEST(DialogBodies, TheRulesManagerSaysTopAndBottomRulesAsSentences) {
  const struct {
    const char* rule;
    const char* rank;
    const char* line;
  } cases[] = {
      {R"({"type":"top10","rank":10})", "10", "1. Top 10 items  applies to B1:B4"},
      {R"({"type":"top10","rank":10,"percent":true})", "10", "1. Top 10 %  applies to B1:B4"},
      {R"({"type":"top10","rank":5,"bottom":true})", "5", "1. Bottom 5 items  applies to B1:B4"},
      {R"({"type":"top10","rank":15,"bottom":true,"percent":true})", "15", "1. Bottom 15 %  applies to B1:B4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    Harness h;
    exec(h, "home.conditionalFormat", std::string(R"({"range":"B1:B4","rule":)") + c.rule + "}");
    const std::vector<RuleLine> lines = rule_lines(h.app.engine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, c.line);
    // Its words go through the translation; the rank stays a number.
    const std::string german = rule_lines(h.app.engine, i18n::Language::de)[0].text;
    EXPECT_NE(german, c.line);
    EXPECT_NE(german.find(std::string(" ") + c.rank), std::string::npos) << german;
  }
}

TEST(DialogBodies, NamesAreDefinedDeletedAndPastedQualified) {
  Harness h;
  exec(h, "home.insertSheet", R"({"name":"Rates"})");
  exec(h, "formulas.defineName", R"({"name":"Tax","refersTo":"=0.2","scope":"Rates"})");
  exec(h, "formulas.defineName", R"({"name":"Sales","refersTo":"=1"})");
  exec(h, "sheet.activate", R"({"sheet":0})");
  const JsonValue list = defined_name_list(h.app.engine);
  ASSERT_EQ(list.items().size(), 2u);
  const JsonValue* tax = nullptr;
  for (const JsonValue& e : list.items()) {
    if (e.find("name")->as_string() == "Tax") tax = &e;
  }
  ASSERT_NE(tax, nullptr);
  // Used on another sheet, a sheet-level name is qualified so it names the same thing.
  EXPECT_EQ(paste_name_text(h.app.engine, *tax), "Rates!Tax");
  insert_name_into_formula(h.ctx(), paste_name_text(h.app.engine, *tax));
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(h.app.editing.cell_editor->text, "=Rates!Tax");
  h.app.cancel_cell_edit();
  // Deleting from the Name Manager: the row is gone the next time the list is read.
  delete_defined_name(h.app, *tax);
  EXPECT_EQ(defined_name_list(h.app.engine).items().size(), 1u);
}

TEST(DialogBodies, CommandSearchReadsTheActionTable) {
  const std::vector<CommandMatch> bold = search_commands("BOLD");
  ASSERT_FALSE(bold.empty());
  bool found = false;
  for (const CommandMatch& m : bold) found = found || m.action->target == "home.bold";
  EXPECT_TRUE(found);
  EXPECT_LE(search_commands("").size(), 40u);
  Harness h;
  exec(h, "selection.set", R"({"range":"A1"})");
  for (const CommandMatch& m : bold) {
    if (m.action->target == "home.bold") run_command_match(h.app, m);
  }
  const model::Workbook& wb = *h.app.engine.active_document()->workbook;
  EXPECT_TRUE(wb.styles.get(wb.active()->style_at(0, 0)).font.bold);
}

TEST(DialogBodies, CommandSearchOffersOnlyWhatRunsAndWritesShortcutsForThisPlatform) {
  Harness h;
  auto targets = [&h](std::string_view query, bool with_engine) {
    std::vector<std::string> out;
    for (const CommandMatch& m : search_commands(query, with_engine ? &h.app.engine : nullptr))
      out.push_back(std::string(m.action->target));
    return out;
  };
  auto has = [](const std::vector<std::string>& v, std::string_view t) { return std::find(v.begin(), v.end(), t) != v.end(); };
  // Nothing to undo or redo: Undo and Redo are not offered, though their
  // labels match.
  EXPECT_TRUE(has(targets("undo", false), "edit.undo"));
  EXPECT_FALSE(has(targets("undo", true), "edit.undo"));
  EXPECT_FALSE(has(targets("redo", true), "edit.redo"));
  exec(h, "cell.set", R"({"cell":"A1","input":"x"})");
  EXPECT_TRUE(has(targets("undo", true), "edit.undo"));
  EXPECT_FALSE(has(targets("redo", true), "edit.redo"));
  exec(h, "edit.undo", "{}");
  EXPECT_TRUE(has(targets("redo", true), "edit.redo"));
  // The shortcut as this platform writes it, within the entry's 88 characters.
  for (const CommandMatch& m : search_commands("select all", &h.app.engine)) {
    if (m.action->target != "edit.selectAll") continue;
    EXPECT_EQ(m.shortcut, "Ctrl+A");
    EXPECT_TRUE(m.text.ends_with("    Ctrl+A")) << m.text;
  }
  for (const CommandMatch& m : search_commands("", nullptr)) {
    std::size_t chars = 0;
    for (const char c : m.text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    EXPECT_LE(chars, 88u) << m.text;
    EXPECT_TRUE(m.text.starts_with(action_label(*m.action).substr(0, 40))) << m.text;
  }
  // The chord shown is the action's own, as this platform writes it.
  struct Case {
    std::vector<Shortcut> shortcuts;
    const char* linux_text;
    const char* mac_text;
  };
  using M = ShortcutMods;
  const Case cases[] = {
      {{{Key::K, M::Cmd, Tri::Yes, Tri::No}, {Key::K, M::CtrlAlt, Tri::No, Tri::Yes}},
       "Ctrl+Shift+K",
       "Cmd+Alt+K"},
      {{{Key::F4, M::Ctrl}}, "Ctrl+F4", "Control+F4"},
      {{{Key::A, M::Cmd}}, "Ctrl+A", "Cmd+A"},
      {{{Key::F9, M::Plain}}, "F9", "F9"},
      {{{Key::K, M::Cmd, Tri::Any, Tri::Yes}}, "", "Cmd+K"},
      {{}, "", ""},
  };
  for (const Case& c : cases) {
    const UiAction a{.id = "test.x", .target = "test.x", .shortcuts = c.shortcuts};
    for (const bool mac : {false, true}) {
      const Shortcut* s = shown_shortcut(a, mac);
      EXPECT_EQ(s != nullptr ? shortcut_text(*s, mac) : std::string(), mac ? c.mac_text : c.linux_text)
          << c.linux_text;
    }
  }
}

}  // namespace
}  // namespace tabloom::gui

namespace tabloom::gui {
namespace {

// Every chord the command search shows, pressed as written, runs the
// action it is shown beside (through the worksheet's map, or the ribbon's
// for a press nothing before it took).
TEST(DialogBodies, EveryChordTheCommandSearchShowsRunsItsAction) {
  std::size_t shown = 0;
  for (const UiAction& a : ui_actions()) {
    if (a.shortcuts.empty()) continue;
    std::string text;
    for (const CommandMatch& m : search_commands(a.id, nullptr)) {
      if (m.action == &a) text = m.shortcut;
    }
    if (text.empty()) continue;
    // The text read back as a press: modifiers, then the key's name.
    Modifiers mods;
    std::string_view rest = text;
    for (;;) {
      const std::size_t plus = rest.find('+', 1);
      if (plus == std::string_view::npos) break;
      const std::string_view name = rest.substr(0, plus);
      if (name == "Ctrl") {
        mods.ctrl = mods.command = true;
      } else if (name == "Alt") {
        mods.alt = true;
      } else if (name == "Shift") {
        mods.shift = true;
      } else {
        ADD_FAILURE() << "unknown modifier in " << text;
      }
      rest = rest.substr(plus + 1);
    }
    const Key key = parse_key_name(rest);
    ASSERT_NE(key, Key::None) << text;
    std::optional<KeyAction> ran = shortcut_action(key, mods, false);
    if (!ran && mods.command) ran = ribbon_shortcut_action(key, mods, false);
    ASSERT_TRUE(ran) << a.id << " shows " << text << ", which runs nothing";
    EXPECT_EQ(*ran, key_action_of(a)) << a.id << " shows " << text;
    ++shown;
  }
  EXPECT_GT(shown, 20u);
  // Strikethrough shows the chord that strikes through, and Ctrl+X cuts.
  for (const CommandMatch& m : search_commands("strikethrough", nullptr)) {
    if (m.action->id == "home.strikethrough") {
      EXPECT_EQ(m.shortcut, "Ctrl+5");
    }
  }
  const std::optional<KeyAction> cut =
      shortcut_action(Key::X, Modifiers{.ctrl = true, .command = true}, false);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->id, "edit.cut");
}

TEST(SelectData, SendsOnlyWhatChanged) {
  const char* base =
      R"({"chart":7,"range":"=Sheet1!A1:C5","range0":"=Sheet1!A1:C5","categories":"=Sheet1!A2:A5",)"
      R"("categories0":"=Sheet1!A2:A5","names":["North","","South"],"remove":[],"showHiddenData":false,"showHiddenData0":false})";
  struct Case {
    const char* edits;
    const char* sent;  // "" nothing
  };
  const Case cases[] = {
      {"{}", ""},
      {R"({"showHiddenData":true})", R"({"chart":7,"showHiddenData":true})"},
      {R"({"range":"=Sheet1!A1:D5"})", R"({"chart":7,"range":"Sheet1!A1:D5","categories":"Sheet1!A2:A5"})"},
      {R"({"remove":[2,0]})", R"({"chart":7,"removeSeries":[2,0]})"},
      // A changed range drops the removals.
      {R"({"remove":[1],"range":"=Sheet1!B1:C5"})", R"({"chart":7,"range":"Sheet1!B1:C5","categories":"Sheet1!A2:A5"})"},
      {R"({"categories":""})", R"({"chart":7,"categories":""})"},
  };
  // The state as the opener and the control channel fill it in, by key.
  const auto state_of = [](const JsonValue& values) {
    SelectDataDialog d;
    for (const JsonValue::Member& m : values.members()) EXPECT_TRUE(d.set(m.first, m.second).ok()) << m.first;
    return d;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edits);
    SelectDataDialog d = state_of(test::object_of(base));
    const JsonValue edits = test::object_of(c.edits);
    for (const JsonValue::Member& m : edits.members()) ASSERT_TRUE(d.set(m.first, m.second).ok()) << m.first;
    const std::optional<JsonValue> sent = select_data_changes(d);
    EXPECT_EQ(sent ? core::json::to_string(*sent) : std::string(), c.sent);
  }
  const SelectDataDialog d = state_of(test::object_of(base));
  EXPECT_EQ(series_caption(d, 0), "North");
  EXPECT_EQ(series_caption(d, 1), "Series2");
}

TEST(DataValidationDialog, KeepsTheRulesFlagsAndFields) {
  Harness h;
  exec(h, "selection.set", R"({"range":"C3"})");
  exec(h, "data.validation",
       R"({"type":"whole","operator":"between","formula1":"1","formula2":"9","showInput":false,"showError":false})");
  h.app.run_command("dataValidation", JsonValue::object());
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(*h.app.dialog->values.find("type"), JsonValue("whole"));
  EXPECT_EQ(*h.app.dialog->values.find("formula2"), JsonValue("9"));
  ASSERT_TRUE(test::reply_ok(h.call("ui.dialog.set", test::object_of(R"({"field":"formula2","value":"5"})"))));
  ASSERT_TRUE(test::reply_ok(h.call("ui.dialog.confirm")));
  const model::Sheet& sheet = *h.app.engine.active_document()->workbook->active();
  ASSERT_EQ(sheet.validations.size(), 1u);
  EXPECT_EQ(sheet.validations[0].f2, std::optional<std::string>("5"));
  EXPECT_FALSE(sheet.validations[0].show_input);
  EXPECT_FALSE(sheet.validations[0].show_error);
  // The form follows the type and operator.
  EXPECT_EQ(data_validation_form("any", "between").size(), 4u);
  const std::vector<DialogField> date = data_validation_form("date", "equal");
  EXPECT_EQ(date[2].label, "Date:");
  EXPECT_EQ(data_validation_form("textLength", "less")[2].label, "Maximum:");
}

}  // namespace
}  // namespace tabloom::gui

namespace tabloom::gui {
namespace {

TEST(SaveCopyDialog, AsksBeforeReplacingAndClosesOnlyOnceSaved) {
  io::install_builtin_codecs();
  Harness h;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("yxo-save-copy-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "copy.xlsx").string();
  { std::ofstream(path) << "old"; }
  h.app.run_command("saveCopy", test::object_of(R"({"format":"xlsx"})"));
  ASSERT_TRUE(h.app.dialog.has_value());
  SaveCopyDialog* copy = h.app.dialog->typed<SaveCopyDialog>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->format, "xlsx");
  copy->path = path;
  // The first OK asks; the file is untouched.
  EXPECT_FALSE(save_copy_ok(h.ctx(), *h.app.dialog));
  EXPECT_EQ(std::filesystem::file_size(path), 3u);
  // The second replaces it.
  EXPECT_TRUE(save_copy_ok(h.ctx(), *h.app.dialog));
  EXPECT_GT(std::filesystem::file_size(path), 3u);
  // A copy that cannot be written keeps the dialog open.
  copy->path = (dir / "missing" / "copy.xlsx").string();
  copy->ask_overwrite = false;
  EXPECT_FALSE(save_copy_ok(h.ctx(), *h.app.dialog));
  EXPECT_TRUE(h.app.messages.message_box.has_value());
  std::filesystem::remove_all(dir);
}

// The dialog "comments" is the report of the active sheet's comments as JSON
// indented two spaces a level, read afresh each frame; with none it is null.
TEST(CommentsReport, ListsTheActiveSheetsCommentsAsIndentedJson) {
  Harness h;
  const JsonValue opened = h.call("ui.dialog", object_of(R"({"name":"comments"})"));
  ASSERT_TRUE(h.app.dialog.has_value()) << core::json::to_string(opened);
  EXPECT_EQ(h.app.dialog->kind, "comments");
  EXPECT_EQ(h.app.dialog->title, "Comments");
  EXPECT_FALSE(h.app.engine.show_comments);  // the report, not the pane
  EXPECT_EQ(report_view_text(h.app.engine, *h.app.dialog), "null");
  exec(h, "review.newComment", R"({"cell":"B1","text":"Check \"this\"","author":"Ana"})");
  exec(h, "review.newComment", R"({"cell":"A3","text":"Second","author":"Bo"})");
  EXPECT_EQ(report_view_text(h.app.engine, *h.app.dialog),
            "[\n"
            "  {\n"
            "    \"author\": \"Ana\",\n"
            "    \"cell\": \"B1\",\n"
            "    \"text\": \"Check \\\"this\\\"\"\n"
            "  },\n"
            "  {\n"
            "    \"author\": \"Bo\",\n"
            "    \"cell\": \"A3\",\n"
            "    \"text\": \"Second\"\n"
            "  }\n"
            "]");
  // Another sheet with no comments reads null again.
  exec(h, "home.insertSheet", R"({"name":"Empty"})");
  exec(h, "sheet.activate", R"({"sheet":"Empty"})");
  EXPECT_EQ(report_view_text(h.app.engine, *h.app.dialog), "null");
  // The report draws without running a command.
  HeadlessToolkit toolkit(900, 700);
  const std::size_t journal = h.app.engine.journal.size();
  toolkit.frame({}, [&h] { (void)test::draw_dialog_body_in_place(h.app); });
  EXPECT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.engine.journal.size(), journal);
}

}  // namespace
}  // namespace tabloom::gui
