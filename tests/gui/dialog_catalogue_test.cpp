// The form catalogue end to end without a window: a kind opens with its
// prefill, its fields are what the user sees, confirming runs the submit
// command through the real parameter check with the converted parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app_harness.h"
#include "dialog_frames.h"
#include "engine/automation.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "gui/dialogs/catalogue/internal/catalogue.h"
#include "gui/dialogs/catalogue/internal/submit_params.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/picture/internal/state.h"
#include "gui/shell/internal/toolkit_input.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;
using test::reply_error;
using test::reply_ok;

// Shared between the recording handler and the tests: the handler writes here and a test reads it
// after confirming. An empty params means the command never ran, which an empty object could not
// tell apart from a call without parameters.
struct CatalogueReceived {
  std::optional<JsonValue> params;
  int calls = 0;
};
// The local static is one instance for the whole process, so a recording outlives its test until
// RecordingRegistry's constructor resets it.
CatalogueReceived& catalogue_received() {
  static CatalogueReceived r;
  return r;
}
// Keeps a copy of the parameters and reports success with an empty object. It leaves the engine
// alone, so a confirmed dialog changes nothing in the workbook.
engine::CommandResult<JsonValue> record_params(engine::Engine&, const JsonValue& params) {
  catalogue_received().params = params;
  ++catalogue_received().calls;
  return JsonValue::object();
}

// The real commands, with the one under test recording what it is given
// (after the executor's check of its typed parameters).
class RecordingRegistry {
 public:
  // Starts from a copy of the real command list and swaps only the handler of the matching id. The
  // parameter specs stay as they are, so execution still checks types before recording. An id that
  // matches nothing leaves every real handler in place.
  explicit RecordingRegistry(std::string_view recorded) : commands_(engine::all_command_specs()) {
    for (engine::CommandDescriptor& c : commands_) {
      if (c.id == recorded) c.handler = record_params;
    }
    // The override is made after the loop, so it is given the list with the handler already
    // swapped.
    scoped_.emplace(commands_);
    // Without this reset, parameters recorded by an earlier case could satisfy the next one even
    // if its command never ran.
    catalogue_received() = CatalogueReceived{};
  }

 private:
  // Declared before scoped_, so the override is destroyed first and the vector outlives it.
  std::vector<engine::CommandDescriptor> commands_;
  // Optional so that the override can be built in the constructor's body, once commands_ is ready.
  std::optional<engine::ScopedCommandRegistryOverride> scoped_;
};

// Runs a setup command through the executor. ASSERT_TRUE needs a function returning void and
// leaves only this helper, so after a failure the calling test goes on.
void run(Harness& h, std::string_view command, std::string_view json) {
  core::Result<JsonValue> r = engine::execute(h.app.engine, command, object_of(json));
  ASSERT_TRUE(r.ok()) << command << ": " << r.error();
}

TEST(FormCatalogue, EveryFieldIsAParameterOfItsCommand) {
  std::set<std::string_view> kinds;
  for (const FormRow& row : form_catalogue()) {
    // insert reports false in second for a kind already in the set, so a duplicate kind fails
    // here.
    EXPECT_TRUE(kinds.insert(row.kind).second) << row.kind;
    EXPECT_TRUE(object_of(row.params).is_object()) << row.kind;
    const engine::CommandDescriptor* command = engine::find_command(row.submit);
    EXPECT_NE(command, nullptr) << row.kind << " submits " << row.submit;
    // The missing command has been reported above; skipping the row avoids a null dereference and
    // still checks the remaining rows.
    if (command == nullptr) continue;
    for (const FieldRow& f : row.fields) {
      // A note only shows text, so it has no parameter to match.
      if (f.kind == FieldKind::Note) continue;
      // Keys the submit conversion turns into the command's own (or checks and drops).
      const std::set<std::string_view> converted = {"columnsText", "removePassword", "preset",     "tab",
                                                    "semicolon",   "comma",          "space",      "sourcesText",
                                                    "confirmPassword"};
      // cfQuick gets no exemption: a field of it named "preset" has to be a parameter the command
      // itself knows.
      if (converted.contains(f.key) && row.kind != "cfQuick") continue;
      EXPECT_NE(engine::find_param_spec(*command, f.key), nullptr) << row.kind << "." << f.key;
      if (f.kind == FieldKind::Choice) {
        EXPECT_FALSE(f.options.empty()) << row.kind << "." << f.key;
      }
    }
  }
}

// Every option a form offers for a parameter with choices is one of its
// command's choices, and the form built from the row keeps every one.
TEST(FormCatalogue, EveryFormOptionIsAChoiceOfItsCommand) {
  // Counts the options compared, so that the test cannot pass by skipping every row.
  std::size_t checked = 0;
  for (const FormRow& row : form_catalogue()) {
    const engine::CommandDescriptor* command = engine::find_command(row.submit);
    if (command == nullptr) continue;
    // The built fields are expected to line up with row.fields index by index; built[i] below
    // relies on it.
    const std::vector<DialogField> built = fields_of(row.fields, row.submit);
    for (std::size_t i = 0; i < row.fields.size(); ++i) {
      const FieldRow& f = row.fields[i];
      const engine::ParamSpec* spec = f.key.empty() ? nullptr : engine::find_param_spec(*command, f.key);
      // Fields without options, without a matching parameter, or whose parameter lists no choices
      // have nothing to compare.
      if (f.options.empty() || spec == nullptr || spec->choices.empty()) continue;
      for (const OptionRow& o : f.options) {
        EXPECT_NE(std::find(spec->choices.begin(), spec->choices.end(), o.value), spec->choices.end())
            << row.kind << "." << f.key << " offers " << o.value << ", which " << row.submit
            << " does not take";
        ++checked;
      }
      // Compares the number of options only; the loop above has checked the values.
      EXPECT_EQ(built[i].options.size(), f.options.size()) << row.kind << "." << f.key;
    }
  }
  EXPECT_GT(checked, 10u);
}

// kind, opener, edits as the control channel sets them, command, params sent.
struct SubmitCase {
  // The dialog kind, which is also the command name that opens it.
  const char* kind;
  // JSON parameters given at opening; they add to or replace what the form would prefill.
  const char* opener;
  // A JSON object of field to value; each member becomes one ui.dialog.set call.
  const char* edits;
  const char* command;
  // The exact parameters expected at the handler. Key order does not matter, because both sides
  // are sorted before they are compared.
  const char* sent;
};

TEST(FormCatalogue, KindPrefillFieldsConfirmCommandAndParameters) {
  // The rows also pin down the submit conversion. In removeDuplicates, " a, c " becomes ["A","C"];
  // a blank column list in subtotal is left out. A series stop of "12.5" is sent as a number,
  // while "abc" is dropped. In consolidate, the source text is split at semicolons, but not at the
  // one inside 'Q;1', and empty pieces vanish. Unticking tab in textToColumns leaves only the
  // comma, which the prefill had on.
  const SubmitCase cases[] = {
      {"insertCells", "{}", "{}", "home.insertCells", R"({"shift":"down"})"},
      {"deleteCells", "{}", R"({"shift":"column"})", "home.deleteCells", R"({"shift":"column"})"},
      {"rowHeight", "{}", "{}", "home.rowHeight", R"({"points":15.0})"},
      {"renameSheet", "{}", R"({"name":"Q1"})", "sheet.rename", R"({"name":"Q1"})"},
      {"moveSheet", R"({"sheet":"Sheet1"})", R"({"to":1})", "sheet.move",
       R"({"to":1,"copy":false,"sheet":"Sheet1"})"},
      {"newCellStyle", "{}", "{}", "home.newCellStyle", R"({"name":"Style 1","fromCell":"B2"})"},
      {"unprotectWorkbook", "{}", R"({"password":"pw"})", "review.protectWorkbook", R"({"on":false,"password":"pw"})"},
      {"protectWorkbook", "{}", R"({"password":"pw","confirmPassword":"pw"})", "review.protectWorkbook",
       R"({"on":true,"password":"pw"})"},
      {"allowEditRanges", "{}", R"({"title":"  ","removePassword":true})", "review.allowEditRanges",
       R"({"action":"add","range":"B2","password":""})"},
      {"pasteSpecial", "{}", R"({"what":"values"})", "edit.pasteSpecial",
       R"({"what":"values","operation":"none"})"},
      {"series", "{}", R"({"stop":"12.5"})", "edit.fillSeries",
       R"({"direction":"columns","type":"linear","dateUnit":"day","step":1,"stop":12.5})"},
      {"series", "{}", R"({"stop":"abc"})", "edit.fillSeries",
       R"({"direction":"columns","type":"linear","dateUnit":"day","step":1})"},
      {"comment", R"({"threaded":false})", R"({"text":"line 1\nline 2"})", "review.newNote",
       R"({"text":"line 1\nline 2"})"},
      {"zoom", "{}", R"({"preset":"75"})", "view.zoom", R"({"percent":75.0})"},
      {"goToSpecial", "{}", "{}", "edit.goToSpecial", R"({"kind":"blanks"})"},
      {"textToColumns", "{}", R"({"tab":false})", "data.textToColumns",
       R"({"destination":"B2","delimiters":[","]})"},
      {"removeDuplicates", "{}", R"({"columnsText":" a, c "})", "data.removeDuplicates",
       R"({"header":true,"columns":["A","C"]})"},
      {"subtotal", "{}", R"({"columnsText":"  "})", "data.subtotal", R"({"groupBy":"A","function":"sum"})"},
      {"dataTable", R"({"rowInput":"C1","columnInput":5})", "{}", "data.dataTable",
       R"({"rowInput":"C1","columnInput":"","range":"B2"})"},
      {"defineName", "{}", R"({"name":"Sales"})", "formulas.defineName",
       R"({"refersTo":"=Sheet1!$B$2","name":"Sales"})"},
      {"defineName", R"({"oldName":"Tax","name":"Tax","scope":"Sheet1","refersTo":"=1"})", "{}",
       "formulas.defineName", R"({"scope":"Sheet1","refersTo":"=1","name":"Tax","oldName":"Tax","oldScope":"Sheet1"})"},
      {"cfQuick", R"({"type":"cellIs","operator":"greater"})", R"({"value":"5"})", "home.conditionalFormat",
       R"({"rule":{"preset":"lightRedFillDarkRedText","period":"today","type":"cellIs","operator":"greater","value":"5"}})"},
      {"headerFooter", "{}", "{}", "pageLayout.headerFooter", R"({"header":"&LBudget","footer":"&RPage &P"})"},
      // Print Titles: blank fields are left out (no titles), typed ones sent as typed.
      {"printTitles", "{}", R"({"rows":"$1:$2","cols":"  "})", "pageLayout.printTitles", R"({"rows":"$1:$2"})"},
      {"defaultWidth", "{}", "{}", "home.defaultWidth", R"({"chars":10.71})"},
      {"pageSetup", "{}", R"({"left":1.5,"pageOrder":"overThenDown"})", "pageLayout.pageSetup",
       R"({"left":1.5,"right":0.7,"top":0.75,"bottom":0.75,"header":0.3,"footer":0.3,"pageOrder":"overThenDown"})"},
      {"advancedFilter", "{}", R"({"criteria":"E1:E2"})", "data.advancedFilter",
       R"({"criteria":"E1:E2","unique":false})"},
      {"advancedFilter", R"({"range":"A1:C9"})", R"({"criteria":"E1:E2","copyTo":"G1","unique":true})",
       "data.advancedFilter", R"({"range":"A1:C9","criteria":"E1:E2","copyTo":"G1","unique":true})"},
      {"consolidate", "{}", R"({"sourcesText":" Sheet1!A1:B3 ; 'Q;1'!A1:B3;;","function":"max"})",
       "data.consolidate",
       R"({"sources":["Sheet1!A1:B3","'Q;1'!A1:B3"],"destination":"B2","function":"max","topRow":false,"leftColumn":false})"},
      {"forecastSheet", "{}", "{}", "data.forecastSheet",
       R"({"confidenceInterval":true,"confidence":"95","seasonality":"auto","fillMissing":"interpolate","aggregate":"average","chart":"line"})"},
  };
  // Each case gets a new Harness, so no workbook state or open dialog carries over to the next.
  for (const SubmitCase& c : cases) {
    // Some kinds appear more than once, such as series, so the edits are added to tell the cases
    // apart in a failure.
    SCOPED_TRACE(std::string(c.kind) + " " + c.edits);
    Harness h;
    // This selection is where the B2 in many expected parameters comes from, for example fromCell,
    // destination and refersTo.
    run(h, "selection.set", R"({"range":"B2"})");
    // Gives the headerFooter case something to prefill; it confirms these two texts unchanged.
    run(h, "pageLayout.headerFooter", R"({"header":"&LBudget","footer":"&RPage &P"})");
    // The defaultWidth case reads this width back as 10.71 chars.
    run(h, "home.defaultWidth", R"({"width":80})");
    // Has to follow the three setup commands. Two cases record pageLayout.headerFooter and
    // home.defaultWidth themselves, so an earlier override would record the setup instead of
    // applying it.
    const RecordingRegistry registry(c.command);
    JsonValue open = object_of(c.opener);
    if (open.find("name") != nullptr) {
      // The control channel's "name" is the dialog's: an opener with a name of its own is the interface's.
      h.app.run_command(c.kind, open);
    } else {
      // ui.dialog takes the kind under "name" and the opener's other members beside it.
      open.set("name", c.kind);
      ASSERT_TRUE(reply_ok(h.call("ui.dialog", open)));
    }
    ASSERT_TRUE(h.app.dialog.has_value());
    const JsonValue edits = object_of(c.edits);
    // Edits go through the control channel one field at a time, so a refused field or value stops
    // the test here and not at the confirm.
    for (const JsonValue::Member& m : edits.members()) {
      JsonValue set = JsonValue::object();
      set.set("field", m.first);
      set.set("value", m.second);
      ASSERT_TRUE(reply_ok(h.call("ui.dialog.set", set)));
    }
    const JsonValue reply = h.call("ui.dialog.confirm");
    ASSERT_TRUE(reply_ok(reply)) << reply_error(reply);
    // Tells a confirm that succeeded without reaching the command apart from one that sent the
    // wrong parameters.
    ASSERT_TRUE(catalogue_received().params.has_value());
    // A copy, because order_keys_deep sorts in place.
    JsonValue sent = *catalogue_received().params;
    JsonValue expected = object_of(c.sent);
    sent.order_keys_deep();
    expected.order_keys_deep();
    // Compared as text, so a failure prints both objects in full.
    EXPECT_EQ(core::json::to_string(sent), core::json::to_string(expected));
    EXPECT_FALSE(h.app.dialog.has_value());
  }
}

TEST(FormCatalogue, PrefillsReadTheWorkbook) {
  Harness h;
  // The two names differ in case from the "Style N" pattern. The suggestion still has to count
  // them as taken, which makes the next one "Style 3".
  run(h, "home.newCellStyle", R"({"name":"style 1"})");
  run(h, "home.newCellStyle", R"({"name":"STYLE 2"})");
  // The space in the new name forces quotes around the sheet in the defineName reference checked
  // below.
  run(h, "sheet.rename", R"({"name":"Q1 Data"})");
  run(h, "selection.set", R"({"range":"B2:D5"})");
  run(h, "review.newNote", R"({"text":"check this"})");
  run(h, "view.zoom", R"({"percent":85})");
  h.app.run_command("newCellStyle", JsonValue::object());
  EXPECT_EQ(*h.app.dialog->values.find("name"), JsonValue("Style 3"));
  h.app.run_command("defineName", JsonValue::object());
  EXPECT_EQ(*h.app.dialog->values.find("refersTo"), JsonValue("='Q1 Data'!$B$2:$D$5"));
  h.app.run_command("comment", object_of(R"({"threaded":false})"));
  // With threaded false, the comment command opens a dialog whose kind is "note", filled with the
  // text of the note already on the cell.
  EXPECT_EQ(h.app.dialog->kind, "note");
  EXPECT_EQ(*h.app.dialog->values.find("text"), JsonValue("check this"));
  h.app.run_command("zoom", JsonValue::object());
  EXPECT_EQ(*h.app.dialog->values.find("percent"), JsonValue(std::uint64_t{85}));
  // At 85 percent no preset is filled in; the value stands in percent alone.
  EXPECT_EQ(h.app.dialog->values.find("preset"), nullptr);
  h.app.run_command("mergeStyles", JsonValue::object());
  // With no styles to merge from, the dialog has no command to submit and consists of a single
  // note.
  EXPECT_FALSE(h.app.dialog->submit_command.has_value());
  ASSERT_EQ(h.app.dialog->fields.size(), 1u);
  EXPECT_EQ(h.app.dialog->fields[0].kind, FieldKind::Note);
  h.app.run_command("unhideSheet", object_of(R"({"sheets":["Hidden A",3,"Hidden B"]})"));
  // The 3 is not a string, so it is dropped from the list; the first remaining name is
  // preselected.
  EXPECT_EQ(h.app.dialog->fields[0].options.size(), 2u);
  EXPECT_EQ(*h.app.dialog->values.find("sheet"), JsonValue("Hidden A"));
  h.app.run_command("cfQuick", object_of(R"({"type":"cellIs","operator":"between"})"));
  EXPECT_EQ(h.app.dialog->fields.size(), 3u);  // value, and, format
  h.app.run_command("pageSetup", JsonValue::object());
  EXPECT_EQ(*h.app.dialog->values.find("left"), JsonValue(0.7));
  EXPECT_EQ(*h.app.dialog->values.find("pageOrder"), JsonValue("downThenOver"));
  // Print Titles shows the titles in force, blank where there are none.
  h.app.run_command("printTitles", JsonValue::object());
  // A blank title is present as an empty string, not missing, so find can be dereferenced.
  EXPECT_EQ(*h.app.dialog->values.find("rows"), JsonValue(""));
  run(h, "pageLayout.printTitles", R"({"rows":"2:3","cols":"B:AA"})");
  h.app.run_command("printTitles", JsonValue::object());
  // Titles set as "2:3" and "B:AA" come back in absolute form, with a dollar sign before each row
  // or column.
  EXPECT_EQ(*h.app.dialog->values.find("rows"), JsonValue("$2:$3"));
  EXPECT_EQ(*h.app.dialog->values.find("cols"), JsonValue("$B:$AA"));
  h.app.dialog.reset();
  run(h, "pageLayout.pageSetup", R"({"left":1.25,"pageOrder":"overThenDown"})");
  h.app.run_command("pageSetup", JsonValue::object());
  EXPECT_EQ(*h.app.dialog->values.find("left"), JsonValue(1.25));
  EXPECT_EQ(*h.app.dialog->values.find("pageOrder"), JsonValue("overThenDown"));
  // Opened without a workbook, the defaults stand in.
  while (!h.app.engine.documents().empty()) h.app.engine.close_document(0);
  h.app.run_command("rowHeight", JsonValue::object());
  // With no document to read, the row height falls back to 15.
  EXPECT_EQ(*h.app.dialog->values.find("points"), JsonValue(std::uint64_t{15}));
  h.app.run_command("newCellStyle", JsonValue::object());
  // The styles added earlier went with their workbook, so numbering starts at 1 again.
  EXPECT_EQ(*h.app.dialog->values.find("name"), JsonValue("Style 1"));
}

TEST(FormCatalogue, OpenLinkShowsTheEscapedAddressAndRefusesOtherSchemes) {
  Harness h;
  // Records link.open instead of running it, so confirming does not open anything.
  const RecordingRegistry registry("link.open");
  h.app.run_command("openLink", object_of(R"({"url":"https://example.com/\u202Efdp.exe"})"));
  ASSERT_TRUE(h.app.dialog.has_value());
  const std::string note = note_text(*h.app.dialog, h.app.dialog->fields[0]);
  // The note has to spell the character out as a visible escape, so the user sees the real order
  // of the address.
  EXPECT_NE(note.find("https://example.com/\\u{202E}fdp.exe"), std::string::npos) << note;
  // The address is read again at OK: one changed after opening is what is checked.
  h.app.dialog->values.set("url", "file:///etc/passwd");
  EXPECT_FALSE(reply_ok(h.call("ui.dialog.confirm")));
  // The refusal comes before the handler: nothing was recorded, and the dialog stays open.
  EXPECT_EQ(catalogue_received().calls, 0);
  EXPECT_TRUE(h.app.dialog.has_value());
  // The note is built from the current values, so it follows the changed address.
  EXPECT_NE(note_text(*h.app.dialog, h.app.dialog->fields[0]).find("file:///etc/passwd"), std::string::npos);
  h.app.dialog->values.set("url", "mailto:a@example.com");
  EXPECT_TRUE(reply_ok(h.call("ui.dialog.confirm")));
  // The count is still one after two confirms, since only the accepted scheme reached the command.
  EXPECT_EQ(catalogue_received().calls, 1);
}

TEST(FormCatalogue, AFailedOkKeepsTheDialogAndItsValues) {
  Harness h;
  h.app.run_command("renameSheet", JsonValue::object());
  // Written straight into the values, without ui.dialog.set. A sheet name may not contain a slash
  // or a question mark, so the OK has to fail.
  h.app.dialog->values.set("name", "bad/name?");
  const JsonValue reply = h.call("ui.dialog.confirm");
  EXPECT_FALSE(reply_ok(reply));
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(*h.app.dialog->values.find("name"), JsonValue("bad/name?"));
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  // The error box carries the title of the dialog it came from.
  EXPECT_EQ(h.app.messages.message_box->title, "Rename Sheet");
}

TEST(FormCatalogue, PasswordsAreNeverReportedAndAreClearedOnClose) {
  Harness h;
  h.app.run_command("protectSheet", JsonValue::object());
  h.app.dialog->values.set("password", "s3cret");
  const JsonValue inspect = h.call("ui.inspect");
  // Searches the whole serialized reply, so the password is found wherever in the report it might
  // turn up.
  EXPECT_EQ(core::json::to_string(inspect).find("s3cret"), std::string::npos);
  // A child opened over it keeps it; the password goes when it closes.
  DialogState copy = *h.app.dialog;
  // Clears a copy, which leaves the open dialog's own values as they were.
  copy.clear_passwords();
  // The value is emptied and its key stays, so the field can still be looked up.
  EXPECT_EQ(*copy.values.find("password"), JsonValue(""));
  // One "Show password" switch serves every password field of the dialog,
  // and closing the dialog masks them again.
  DialogState two = DialogState::form("x", "X", "", {make_field(FieldKind::Password, "password", "A"),
                                                     make_field(FieldKind::Password, "newPassword", "B")},
                                      JsonValue::object());
  EXPECT_FALSE(two.show_password);
  two.toggle_password_shown();
  EXPECT_TRUE(two.show_password);
  // clear_passwords does two things: it empties the password values and turns the show switch off.
  two.clear_passwords();
  EXPECT_FALSE(two.show_password);
}

TEST(FormCatalogue, PrefilledPathsPassTheAutomationPolicy) {
  Harness h;
  core::Result<engine::AutomationPolicy> policy =
      engine::AutomationPolicy::make(std::nullopt, std::string("/tmp"), std::string("/tmp"));
  ASSERT_TRUE(policy.ok()) << policy.error();
  h.app.engine.automation_policy = std::make_shared<engine::AutomationPolicy>(std::move(policy).value());
  h.app.run_command("insertPicture", object_of(R"({"path":"/etc/shadow"})"));
  // The policy is applied while opening: a path outside it gives a message box and no dialog.
  EXPECT_FALSE(h.app.dialog.has_value());
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  h.app.engine.automation_policy.reset();
  h.app.run_command("insertPicture", object_of(R"({"path":"/etc/shadow"})"));
  // The same path opens once the policy is gone, which shows that the refusal came from the policy
  // and not from the path itself.
  EXPECT_TRUE(h.app.dialog.has_value());
}

}  // namespace
}  // namespace tabloom::gui

namespace tabloom::gui {
namespace {

TEST(FormCatalogue, APickedTextureFileNamesTheBrush) {
  test::Harness h;
  h.app.run_command("drawTextureImport", JsonValue::object());
  apply_picked_path(*h.app.dialog, "/home/u/pictures/oak.png");
  // The name is the file name without its folder and extension.
  EXPECT_EQ(*h.app.dialog->values.find("name"), JsonValue("oak"));
  EXPECT_EQ(*h.app.dialog->values.find("path"), JsonValue("/home/u/pictures/oak.png"));
  // Another file names the brush after itself; a name the user typed stays.
  apply_picked_path(*h.app.dialog, "/tmp/pine.jpg");
  // "oak" was derived from the previous file and not typed, so it may be replaced.
  EXPECT_EQ(*h.app.dialog->values.find("name"), JsonValue("pine"));
  h.app.dialog->values.set("name", "Grain");
  apply_picked_path(*h.app.dialog, "/tmp/oak.png");
  EXPECT_EQ(*h.app.dialog->values.find("name"), JsonValue("Grain"));
  // An emptied name counts as not typed, so the next pick fills it again.
  h.app.dialog->values.set("name", "");
  apply_picked_path(*h.app.dialog, "/tmp/");
  // A path ending in a slash has no file name to take, so the fallback "Brush" is used.
  EXPECT_EQ(*h.app.dialog->values.find("name"), JsonValue("Brush"));
  // Collapsed for a pick, any dialog is a narrow bar.
  h.app.dialog->pick.collapsed = "path";
  EXPECT_EQ(dialog_width(*h.app.dialog), 300.0f);
  h.app.dialog->pick.collapsed.reset();
  // Ending the collapse brings back the dialog's own width.
  EXPECT_EQ(dialog_width(*h.app.dialog), 380.0f);
}

}  // namespace
}  // namespace tabloom::gui
