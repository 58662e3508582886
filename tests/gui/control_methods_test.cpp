// The control method table served by the frame: commands, the automation
// policy on every command and path, secrets kept out of the report,
// injected input, key names and screenshots.
#include "gui/app/internal/control_methods.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app_harness.h"
#include "engine/automation.h"
#include "engine/document.h"
#include "engine/file/program_codecs.h"
#include "gui/internal/events.h"
#include "io/base64.h"
#include "gui/state/internal/screenshots.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;
using test::reply_error;
using test::reply_ok;

TEST(ControlMethods, OnlyAFileNameWhoseExtensionIsXlsxIsAWorkbookToAutoSave) {
  // Only the last path component counts, in any letter case. A name that is nothing but ".xlsx"
  // has no extension, while ".hidden.xlsx" has one, and "plans.xlsx/notes" fails because the
  // ending belongs to a folder.
  const std::pair<const char*, bool> cases[] = {
      {"/home/u/Budget.xlsx", true},   {"/home/u/BUDGET.XLSX", true},   {"Budget.XlSx", true},
      {"/home/u/Budget.xlsm", false},  {"/home/u/.xlsx", false},        {".xlsx", false},
      {"/home/u/plans.xlsx/notes", false}, {"/home/u/a.b.xlsx", true},  {"/home/u/.hidden.xlsx", true},
      {"/home/u/Budgetxlsx", false},   {"", false},                     {"C:\\Users\\u\\Book.xlsx", true},
      {"/home/u/Book.xlsx.bak", false},
  };
  for (const auto& [path, yes] : cases) EXPECT_EQ(has_xlsx_extension(path), yes) << path;
}

TEST(ControlMethods, CommandsByIdAndUnknownMethods) {
  Harness h;
  // The command is named by `id` here; `command` is accepted too, and it is the member the refusal
  // below calls missing when neither is given.
  EXPECT_TRUE(reply_ok(
      h.call("engine.execute", object_of(R"({"id":"cell.set","params":{"cell":"B2","input":"5"}})"))));
  JsonValue got = h.call("cell.get", object_of(R"({"cell":"B2"})"));
  ASSERT_TRUE(reply_ok(got));
  EXPECT_EQ(got.find("result")->find("input")->as_string(), "5");
  EXPECT_EQ(reply_error(h.call("engine.execute", object_of(R"({"params":null})"))), "missing `command`");
  // Method names are matched by exact letter case: `ui.inspect` exists, its capitals do not.
  EXPECT_EQ(reply_error(h.call("UI.INSPECT")), "unknown method `UI.INSPECT`");
  // A registered command id is a method of its own.
  EXPECT_TRUE(reply_ok(h.call("cell.set", object_of(R"({"cell":"C3","input":"x"})"))));
  const JsonValue journal = h.call("engine.journal");
  ASSERT_TRUE(reply_ok(journal));
  // A lower bound, since the two `cell.set` calls must be in the journal but other entries may be
  // as well.
  EXPECT_GE(journal.find("result")->items().size(), 2u);
}

TEST(ControlMethods, CommandSearchIgnoresLetterCaseAndListsInterfaceRows) {
  Harness h;
  const JsonValue lower = h.call("engine.commands", object_of(R"({"search":"dark mode"})"));
  const JsonValue upper = h.call("engine.commands", object_of(R"({"search":"DARK MODE"})"));
  ASSERT_TRUE(reply_ok(lower));
  // The whole results are compared, so order and content must agree, not just the number of hits.
  EXPECT_EQ(*lower.find("result"), *upper.find("result"));
  bool found_ui_row = false;
  for (const JsonValue& e : lower.find("result")->items()) {
    // The flag turns true only when the row is listed and also carries a `ui` member; a row
    // without it leaves the test failing.
    if (e.find("id")->as_string() == "view.darkMode") found_ui_row = e.find("ui") != nullptr;
  }
  EXPECT_TRUE(found_ui_row);
}

TEST(ControlMethods, TheUsersTrustInScriptsIsNotTheChannelsToGive) {
  Harness h;
  ASSERT_TRUE(reply_ok(h.call(
      "engine.execute",
      object_of(R"({"id":"automate.newScript","params":{"name":"s","commands":[{"command":"cell.set","params":{"cell":"A1","input":"1"}}]}})"))));
  // Cleared by hand so that the refusals start from an untrusted workbook, whatever creating the
  // script left in the flag.
  h.app.engine.active_document_mut()->scripts_trusted = false;
  const std::string refusal =
      "Only the user can trust this workbook's scripts: an automation session cannot grant that trust.";
  // Trust could be given in three ways: by the command made for it, by `trusted` passed along with
  // a script run, and by `enabled` passed along with a macro run. Each must meet the same refusal.
  for (const char* request : {R"({"id":"automate.trustScripts","params":{}})",
                              R"({"id":"automate.runScript","params":{"name":"s","trusted":true}})",
                              R"({"id":"automate.runVba","params":{"enabled":true,"module":"Module1","procedure":"Go"}})"}) {
    const JsonValue refused = h.call("engine.execute", object_of(request));
    EXPECT_NE(reply_error(refused).find(refusal), std::string::npos) << request << ": " << reply_error(refused);
  }
  EXPECT_FALSE(h.app.engine.active_document()->scripts_trusted);
  // The script would have written "1" into A1; an empty cell shows that the refusal came before
  // any of its commands ran.
  const JsonValue a1 = h.call("cell.get", object_of(R"({"cell":"A1"})"));
  ASSERT_TRUE(reply_ok(a1));
  EXPECT_EQ(a1.find("result")->find("input")->as_string(), "");
  // Between requests the person at the window is no automation session.
  EXPECT_FALSE(h.app.engine.automation_session);
}

// Gives the control channel a policy that allows `cell.*` and `file.*` commands, reads below "in"
// and writes below "out". The policy is set on the channel alone, not on the engine.
class ConfinedControl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The codecs have to be installed before a test saves a workbook as xlsx.
    engine::install_program_codecs();
    std::filesystem::create_directories(dir_.path() / "in");
    std::filesystem::create_directories(dir_.path() / "out");
    engine::CommandAllowList allowed;
    allowed.add_entry("cell.*");
    allowed.add_entry("file.*");
    core::Result<engine::AutomationPolicy> policy =
        engine::AutomationPolicy::make(allowed, dir_.str("in"), dir_.str("out"));
    // The policy may fail to be made, and taking `value()` below is valid only after this check.
    ASSERT_TRUE(policy.ok()) << policy.error();
    h_.app.control.policy = std::make_shared<const engine::AutomationPolicy>(std::move(policy).value());
  }
  // Declared before the application so that it is destroyed after it: the folder object outlives
  // whatever still uses its paths.
  test::ScratchDir dir_{"confined"};
  Harness h_;
};

TEST_F(ConfinedControl, CommandsOutsideTheListAreRefusedButTheUserIsNot) {
  EXPECT_TRUE(reply_ok(h_.call("cell.set", object_of(R"({"cell":"A1","input":"1"})"))));
  // `selection.set` is registered but matches neither pattern, so it is refused through
  // `engine.execute`; `sheet.read` below is refused when called by its own id.
  const JsonValue refused =
      h_.call("engine.execute", object_of(R"({"command":"selection.set","params":{"range":"B2"}})"));
  EXPECT_NE(reply_error(refused).find("is not allowed"), std::string::npos) << reply_error(refused);
  EXPECT_NE(reply_error(h_.call("sheet.read", object_of("{}"))).find("is not allowed"), std::string::npos);
  // The policy is the control channel's: the person at the window is not confined.
  EXPECT_EQ(h_.app.engine.automation_policy, nullptr);
  // Injected keys go the way of the user's input. The refused `selection.set` left the cursor on
  // A1, so one ArrowDown reaches A2 although no selection command is on the list.
  h_.app.control.injected_input.push_back({InputEvent::key_event(Key::ArrowDown, true, {})});
  h_.frame();
  EXPECT_EQ(h_.app.name_box_text(), "A2");
}

TEST_F(ConfinedControl, OpenSaveAndScreenshotPathsAreChecked) {
  // Lies below neither root. The existence check further down also relies on no such file being
  // there before the test.
  const std::string outside = (std::filesystem::temp_directory_path() / "yxo-gui-outside.xlsx").string();
  EXPECT_FALSE(reply_ok(h_.call("app.open", object_of(R"({"path":")" + outside + R"("})"))));
  EXPECT_FALSE(reply_ok(h_.call("app.save", object_of(R"({"path":")" + outside + R"("})"))));
  EXPECT_FALSE(std::filesystem::exists(outside));
  // The path is inside the read root, which gives no right to write. The empty pending list shows
  // that the refusal comes before a capture is queued.
  const JsonValue shot =
      h_.call("ui.screenshot", object_of(R"({"path":")" + dir_.str("in/shot.png") + R"("})"));
  EXPECT_FALSE(reply_ok(shot));
  EXPECT_TRUE(h_.app.screenshots.pending.empty());
  // Inside the write root the save goes through.
  const JsonValue saved = h_.call("app.save", object_of(R"({"path":")" + dir_.str("out/a.xlsx") + R"("})"));
  EXPECT_TRUE(reply_ok(saved)) << reply_error(saved);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "out" / "a.xlsx"));
}

TEST(ControlMethods, InspectionNeverReportsPasswords) {
  Harness h;
  ASSERT_TRUE(reply_ok(h.call("ui.dialog", object_of(R"({"name":"protectSheet","password":"hunter2"})"))));
  const JsonValue set =
      h.call("ui.dialog.set", object_of(R"({"field":"confirmPassword","value":"hunter2"})"));
  ASSERT_TRUE(reply_ok(set));
  // Puts a password one object, one list and one more object deep, under a key with a capital P.
  // The report must search nested values and ignore letter case, yet drop just that member: the
  // `hint` beside it has to survive.
  h.app.dialog->values.set("nested", object_of(R"({"list":[{"Password":"hunter2","hint":"cat"}]})"));
  const JsonValue report = h.call("ui.inspect");
  const std::string text = core::json::to_string(report);
  EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
  // The reply to setting the field is checked too, since it could echo the value just given.
  EXPECT_EQ(core::json::to_string(set).find("hunter2"), std::string::npos);
  EXPECT_NE(text.find("\"cat\""), std::string::npos);  // other values are reported
  EXPECT_EQ(report.find("result")->find("dialog")->find("name")->as_string(), "protectSheet");
}

TEST(ControlMethods, InspectReportsEditorAndMode) {
  Harness h;
  JsonValue report = h.call("ui.inspect");
  EXPECT_TRUE(report.find("result")->find("editor")->is_null());
  EXPECT_TRUE(report.find("result")->find("message")->is_null());
  ASSERT_TRUE(reply_ok(h.call("ui.edit.begin", object_of(R"({"text":"ab"})"))));
  // The text replaces the editor's content rather than being added to it, so the report says "xyz"
  // and not "abxyz".
  ASSERT_TRUE(reply_ok(h.call("ui.edit.text", object_of(R"({"text":"xyz"})"))));
  report = h.call("ui.inspect");
  const JsonValue* editor = report.find("result")->find("editor");
  ASSERT_TRUE(editor->is_object());
  EXPECT_EQ(editor->find("cell")->as_string(), "A1");
  EXPECT_EQ(editor->find("text")->as_string(), "xyz");
  EXPECT_EQ(report.find("result")->find("mode")->as_string(), "Enter");
  EXPECT_TRUE(reply_ok(h.call("ui.edit.commit", object_of(R"({"move":"sideways"})"))));
  EXPECT_EQ(h.app.name_box_text(), "A2");  // an unknown move text moves down
  EXPECT_EQ(reply_error(h.call("ui.edit.text")), "not editing");
  // "point": a reference may be inserted at the caret, also in an edit of
  // the cell's own content once the caret stands after a separator.
  ASSERT_TRUE(reply_ok(h.call("cell.set", object_of(R"j({"cell":"A2","input":"=SUM(1,2)"})j"))));
  // The key is only queued by this call and reaches the editor in a later frame, which is why
  // frames are run before the editor is asked.
  ASSERT_TRUE(reply_ok(h.call("ui.key", object_of(R"({"key":"F2"})"))));
  h.frames(2);
  auto point = [&h] { return h.call("ui.inspect").find("result")->find("editor")->find("point")->as_bool(); };
  EXPECT_FALSE(point());  // after ")"
  // F2 leaves the caret at the end of `=SUM(1,2)`, position 9. Two steps left bring it to position
  // 7, between the comma and the 2, where a reference may start.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(reply_ok(h.call("ui.key", object_of(R"({"key":"ArrowLeft"})"))));
  h.frames(2);
  EXPECT_TRUE(point());  // after ","
  // The edit has to end before the scroll is looked at, so that the rest of the test sees a plain
  // sheet.
  ASSERT_TRUE(reply_ok(h.call("ui.edit.cancel")));
  // The active sheet's scroll offset.
  h.app.active_sheet_scroll_mut() = {128.0f, 60.0f};
  report = h.call("ui.inspect");
  const JsonValue* scroll = report.find("result")->find("scroll");
  ASSERT_TRUE(scroll != nullptr && scroll->is_array());
  // The offset is listed as x, then y. Both numbers are exact as floats, so they can be compared
  // for equality.
  EXPECT_EQ(scroll->items()[0].as_number().as_f64(), 128.0);
  EXPECT_EQ(scroll->items()[1].as_number().as_f64(), 60.0);
}

TEST(ControlMethods, ParametersOfAnotherTypeCountAsAbsent) {
  Harness h;
  // A text is no boolean, so `dark` is treated as not given: the call succeeds and the setting
  // keeps its value.
  const JsonValue r = h.call("ui.set", object_of(R"({"dark":"yes"})"));
  ASSERT_TRUE(reply_ok(r));
  EXPECT_FALSE(r.find("result")->find("dark")->as_bool());
  // The width of 100 is raised to the least allowed, 400, and the height left out comes back as
  // 300.
  ASSERT_TRUE(reply_ok(h.call("ui.resize", object_of(R"({"width":100})"))));
  ASSERT_TRUE(h.app.window.resize.has_value());
  EXPECT_EQ(h.app.window.resize->first, 400.0f);
  EXPECT_EQ(h.app.window.resize->second, 300.0f);
}

TEST(ControlMethods, KeyNames) {
  struct Case {
    const char* name;
    Key key;
  };
  // Letter case is not ignored throughout: "f2" and "ENTER" are known, "f5" and "Keyz" are not.
  // Function keys end at F35, and the typographic minus sign counts as the minus key. An unknown
  // name gives `Key::None`, never a near match.
  const Case cases[] = {
      {"F5", function_key(5)}, {"f5", Key::None},      {"f2", function_key(2)}, {"F35", function_key(35)},
      {"F36", Key::None},      {"ENTER", Key::Enter},  {"Return", Key::Enter},  {"return", Key::Enter},
      {"Esc", Key::Escape},    {"esc", Key::Escape},   {"a", Key::A},           {"KeyZ", Key::Z},
      {"Digit7", Key::Num7},   {"\u2212", Key::Minus}, {" ", Key::Space},       {"MetaLeft", Key::SuperLeft},
      {"", Key::None},         {"Keyz", Key::None},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_key_name(c.name), c.key) << c.name;
}

TEST(ControlMethods, InjectedInputBatches) {
  Harness h;
  EXPECT_EQ(reply_error(h.call("ui.key", object_of(R"({"key":"f5"})"))), "unknown or missing `key`");
  ASSERT_TRUE(reply_ok(h.call("ui.key", object_of(R"({"key":"a","ctrl":true})"))));
  // Served in the frame, delivered in the next one: still queued here.
  ASSERT_EQ(h.app.control.injected_input.size(), 1u);
  const InputBatch& keys = h.app.control.injected_input.front();
  // Without `repeat`, the press and the release travel in one batch and so reach the same frame.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_TRUE(keys[0].pressed && !keys[1].pressed);
  // One `ctrl` in the request sets both flags, since shortcuts may look at either.
  EXPECT_TRUE(keys[0].modifiers.ctrl && keys[0].modifiers.command);
  h.app.control.injected_input.clear();
  // `send` only queues the request, so the one `begin_frame` below serves the click and the drag
  // together, and their batches can be counted before a later frame consumes them.
  h.send("ui.click", object_of(R"({"x":5,"y":6,"count":2})"));
  h.send("ui.drag", object_of(R"({"x":0,"y":0,"toX":10,"toY":20,"steps":0})"));
  h.app.begin_frame(h.now);
  // The click takes batches 0 and 1, the drag 2 to 5. Even with `steps` 0 the pointer gets to the
  // target, as batch 4 shows with 10 and 20.
  ASSERT_EQ(h.app.control.injected_input.size(), 2u + 4u);
  EXPECT_EQ(h.app.control.injected_input[1].size(), 4u);  // two press/release pairs in one frame
  EXPECT_EQ(h.app.control.injected_input[4][0].x, 10.0f);
  EXPECT_EQ(h.app.control.injected_input[4][0].y, 20.0f);
  const JsonValue centre = h.call("ui.cell.click", object_of(R"({"cell":"B3"})"));
  ASSERT_TRUE(reply_ok(centre));
  // Rows and columns count from zero here, so B3 is row 2, column 1.
  const Rect b3 = *h.app.cell_screen_rect(2, 1);
  EXPECT_EQ(centre.find("result")->find("x")->as_number().as_f64(), b3.x + b3.w / 2);
  EXPECT_EQ(reply_error(h.call("ui.cell.click", object_of(R"({"cell":"B"})"))), "`cell` is not a cell reference: B");
  // Without a grid area no cell has a place on the screen. The reference is a good one, so the
  // refusal must speak of the grid.
  h.app.sheet_view.grid_area.reset();
  EXPECT_EQ(reply_error(h.call("ui.cell.click", object_of(R"({"cell":"B3"})"))), "no grid yet");
}

// A reference that names no cell is named in the refusal; an absent one is
// said to be missing.
TEST(ControlMethods, CellMethodsNameTheReferenceTheyCannotRead) {
  Harness h;
  // XFE is one column past XFD, the last one. An empty text is present and therefore named, with
  // nothing after the colon, while the number 7 is of another type and counts as absent.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"cell":"ZZZZZZZ0"})", "`cell` is not a cell reference: ZZZZZZZ0"},
      {R"({"cell":"A0"})", "`cell` is not a cell reference: A0"},
      {R"({"cell":"XFE1"})", "`cell` is not a cell reference: XFE1"},
      {R"({"cell":""})", "`cell` is not a cell reference: "},
      {R"({"cell":7})", "missing `cell`"},
      {R"({})", "missing `cell`"},
  };
  for (const char* method : {"ui.cell.click", "ui.cell.rect"}) {
    for (const auto& [params, error] : cases) EXPECT_EQ(reply_error(h.call(method, object_of(params))), error) << method << params;
  }
  // A drag checks its two ends separately, and the message names the member at fault.
  EXPECT_EQ(reply_error(h.call("ui.cell.drag", object_of(R"({"from":"A1","to":"1A"})"))),
            "`to` is not a cell reference: 1A");
  EXPECT_EQ(reply_error(h.call("ui.cell.drag", object_of(R"({"to":"A1"})"))), "missing `from`");
  // A refused drag must not leave half of itself behind, such as a press without its release.
  EXPECT_TRUE(h.app.control.injected_input.empty());
}

// The ribbon's body never scrolls: a parameter other than a tab or a click
// is refused by its name and changes nothing; a tab is still chosen.
TEST(ControlMethods, TheRibbonMethodRefusesWhatItDoesNotTake) {
  Harness h;
  // The second case pairs a valid tab with an unknown parameter. The ribbon must stay on Home, so
  // parameter names are checked before the tab is applied.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"scroll":0})", "unknown parameter `scroll`; `ui.ribbon` takes click, tab"},
      {R"({"tab":"View","scroll":120})", "unknown parameter `scroll`; `ui.ribbon` takes click, tab"},
      {R"({"tabs":"View"})", "unknown parameter `tabs`; `ui.ribbon` takes click, tab"},
  };
  for (const auto& [params, error] : cases) {
    EXPECT_EQ(reply_error(h.call("ui.ribbon", object_of(params))), error) << params;
    EXPECT_EQ(h.app.ui_state.ribbon_tab, "Home") << params;
  }
  ASSERT_TRUE(reply_ok(h.call("ui.ribbon", object_of(R"({"tab":"View"})"))));
  EXPECT_EQ(h.app.ui_state.ribbon_tab, "View");
}

// A window larger than the renderer can draw is refused before the window
// is asked for it: beyond its limit, beyond 16384 whatever the renderer
// says.
TEST(ControlMethods, AWindowSizeBeyondTheRenderersLimitIsRefused) {
  Harness h;
  // Set by hand, as the harness has no window whose renderer could report a limit.
  h.app.display.largest_window_side = 8192.0f;
  struct Case {
    const char* params;
    const char* error;  // empty: accepted
    float width, height;
  };
  // Both sides may equal the limit, and half a pixel more is refused. Too small a side is raised
  // instead, -5 to 300. The number in a message is written out in full, so 1e12 appears with all
  // its zeros.
  const Case cases[] = {
      {R"({"width":8192,"height":8192})", "", 8192, 8192},
      {R"({"width":1200,"height":-5})", "", 1200, 300},
      {R"({"width":32767,"height":32767})", "`width` 32767 is larger than the 8192 the renderer can draw", 0, 0},
      {R"({"width":800,"height":1e12})", "`height` 1000000000000 is larger than the 8192 the renderer can draw", 0, 0},
      {R"({"width":8192.5,"height":600})", "`width` 8192.5 is larger than the 8192 the renderer can draw", 0, 0},
  };
  for (const Case& c : cases) {
    const JsonValue reply = h.call("ui.resize", object_of(c.params));
    // An accepted request has no error, which `reply_error` gives as an empty text, so one
    // comparison covers both kinds of case.
    EXPECT_EQ(reply_error(reply), c.error) << c.params;
    if (*c.error != 0) {
      // The accepted cases come first, so this also needs a new frame to drop the size that the
      // previous request left in `window.resize`.
      EXPECT_FALSE(h.app.window.resize.has_value()) << c.params;
      continue;
    }
    ASSERT_TRUE(h.app.window.resize.has_value()) << c.params;
    EXPECT_EQ(h.app.window.resize->first, c.width);
    EXPECT_EQ(h.app.window.resize->second, c.height);
  }
  // The renderer now claims far more than 20000, so the fixed bound of 16384 decides: the smaller
  // of the two limits holds.
  h.app.display.largest_window_side = 1e9f;
  EXPECT_EQ(reply_error(h.call("ui.resize", object_of(R"({"width":20000,"height":600})"))),
            "`width` 20000 is larger than the 16384 the renderer can draw");
}

// A path with a NUL in it names another file once the system reads it: every
// method refuses it, whatever the member's depth, before anything is opened.
TEST(ControlMethods, PathsWithAnEmbeddedNulAreRefused) {
  engine::install_program_codecs();
  test::ScratchDir dir{"nul-paths"};
  const std::string book = dir.str("ok.xlsx");
  Harness h;
  // The workbook has to exist: cut at the NUL, the paths below would name this real file, and an
  // open that missed the check would succeed.
  ASSERT_TRUE(reply_ok(h.call("app.save", object_of(R"({"path":")" + book + R"("})"))));
  const std::string titles_before = core::json::to_string(*h.call("ui.inspect").find("result")->find("documents"));
  // A raw string, so the six characters of the escape reach the JSON parser, which turns them into
  // the NUL. Written as a C++ escape, the NUL would already stand in the request's text.
  const std::string nul = R"(\u0000/../../etc/passwd)";
  // `engine.execute` carries the path one level deeper, inside `params`; the other methods have it
  // at the top.
  const std::pair<std::string, std::string> cases[] = {
      {"app.open", R"({"path":")" + book + nul + R"("})"},
      {"app.save", R"({"path":")" + book + nul + R"("})"},
      {"ui.screenshot", R"({"path":")" + dir.str("a.png") + nul + R"("})"},
      {"engine.execute", R"({"command":"file.open","params":{"path":")" + book + nul + R"("}})"},
      {"file.saveAs", R"({"path":")" + book + nul + R"("})"},
  };
  for (const auto& [method, params] : cases) {
    const JsonValue reply = h.call(method, object_of(params));
    EXPECT_EQ(reply_error(reply), "`path` holds a NUL character; no file has such a name") << method;
  }
  EXPECT_TRUE(h.app.screenshots.pending.empty());
  // The documents' list is compared as text with the one taken before, so a document opened,
  // closed or renamed by a refused call would show.
  EXPECT_EQ(core::json::to_string(*h.call("ui.inspect").find("result")->find("documents")), titles_before);
}

// A workbook that opens with warnings is open: the reply is a success that
// carries them.
TEST(ControlMethods, AnOpenWithWarningsSucceedsAndSaysThem) {
  engine::install_program_codecs();
  test::ScratchDir dir{"open-warnings"};
  Harness h;
  ASSERT_TRUE(reply_ok(h.call("cell.set", object_of(R"({"cell":"A1","input":"kept"})"))));
  const std::string csv = dir.str("ragged.csv");
  {
    // A text longer than a cell holds is cut, with a warning.
    std::ofstream out(csv, std::ios::binary);
    // Two fields, of which only the second, with 40000 characters, passes the limit of 32,767,
    // hence exactly one warning. The enclosing block closes the stream, so the file is complete on
    // disk before it is opened.
    out << "a," << std::string(40000, 'x') << "\n";
  }
  const JsonValue reply = h.call("app.open", object_of(R"({"path":")" + csv + R"("})"));
  ASSERT_TRUE(reply_ok(reply)) << reply_error(reply);
  const JsonValue* warnings = reply.find("result")->find("warnings");
  ASSERT_NE(warnings, nullptr);
  ASSERT_TRUE(warnings->is_array());
  ASSERT_EQ(warnings->items().size(), 1u);
  EXPECT_EQ(warnings->items()[0].as_string(), "texts longer than 32,767 characters were cut to fit in a cell");
  EXPECT_EQ(reply.find("result")->find("title")->as_string(), "ragged.csv");
  EXPECT_EQ(h.app.engine.active_document()->display_name(), "ragged.csv");
}

// A held key: the press, the keyboard's repeats and the release each reach
// a frame of their own, and the grid moves once per press.
TEST(ControlMethods, AHeldKeyRepeatsInFramesOfItsOwn) {
  Harness h;
  // Three repeats make five batches: the press at index 0, the repeats at 1 to 3 and the release
  // at 4. The modifier goes with each of them, the release included.
  ASSERT_TRUE(reply_ok(h.call("ui.key", object_of(R"({"key":"ArrowDown","repeat":3,"shift":true})"))));
  ASSERT_EQ(h.app.control.injected_input.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    const InputBatch& batch = h.app.control.injected_input[i];
    ASSERT_EQ(batch.size(), 1u) << i;
    EXPECT_EQ(batch[0].key, Key::ArrowDown);
    EXPECT_EQ(batch[0].pressed, i < 4) << i;
    EXPECT_EQ(batch[0].repeat, i >= 1 && i <= 3) << i;
    EXPECT_TRUE(batch[0].modifiers.shift);
  }
  // Empties the queue before the next call's frame can deliver these keys, so the selection stays
  // on A1 for the count further down.
  h.app.control.injected_input.clear();
  // A key that types: each press carries its text right after it.
  ASSERT_TRUE(reply_ok(h.call("ui.key", object_of(R"({"key":"A","text":"a","repeat":1})"))));
  // One press, one repeat and one release; the first two hold a key event followed by its text.
  ASSERT_EQ(h.app.control.injected_input.size(), 3u);
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_EQ(h.app.control.injected_input[i].size(), 2u) << i;
    EXPECT_EQ(h.app.control.injected_input[i][1].kind, InputEvent::Kind::Text);
    EXPECT_EQ(h.app.control.injected_input[i][1].text, "a");
  }
  EXPECT_EQ(h.app.control.injected_input[2].size(), 1u);  // the release types nothing
  h.app.control.injected_input.clear();
  ASSERT_TRUE(reply_ok(h.call("ui.key", object_of(R"({"key":"ArrowDown","repeat":4})"))));
  // Four repeats queue six batches, one for each frame, so eight frames are enough to empty the
  // queue.
  h.frames(8);
  EXPECT_EQ(h.app.name_box_text(), "A6");  // one press and four repeats
  // The count is capped where it would only flood the queue.
  h.app.control.injected_input.clear();
  ASSERT_TRUE(reply_ok(h.call("ui.key", object_of(R"({"key":"ArrowDown","repeat":100000})"))));
  // 102 is the press, 100 repeats and the release, so the count is capped at 100.
  EXPECT_EQ(h.app.control.injected_input.size(), 102u);
  // A count written with a fraction or an exponent is the whole number it
  // is; a fraction, like any other value, counts as left out.
  for (const auto& [repeat, batches] : std::vector<std::pair<std::string, std::size_t>>{
           {"3.0", 5u}, {"3e0", 5u}, {"1e9", 102u}, {"2.5", 1u}, {"-1.0", 1u}}) {
    // The queue is emptied for each case, because the batches of the one before would otherwise be
    // delivered or counted here. "2.5" and "-1.0" give the single batch of a key without `repeat`.
    h.app.control.injected_input.clear();
    ASSERT_TRUE(reply_ok(h.call("ui.key", object_of(R"({"key":"ArrowDown","repeat":)" + repeat + "}"))));
    EXPECT_EQ(h.app.control.injected_input.size(), batches) << repeat;
  }
}

ScreenshotImage image_of(std::uint64_t serial, std::uint32_t w, std::uint32_t h) {
  // Four bytes for each pixel. The cast comes first so that the product is computed as `size_t`
  // and cannot wrap at 32 bits.
  ScreenshotImage image{serial, w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 200)};
  return image;
}

TEST(ControlMethods, ScreenshotsAreAnsweredByTheirOwnSerials) {
  Harness h;
  // Both requests wait for the same frame and get serials 1 and 2 in the order they were sent.
  std::future<JsonValue> first = h.send("ui.screenshot");
  std::future<JsonValue> second = h.send("ui.screenshot");
  h.frame();
  EXPECT_TRUE(h.app.window.screenshots.empty());  // not sooner than the third tick
  h.frame();
  h.now += 100;
  h.frame();
  ASSERT_EQ(h.app.window.screenshots, (std::vector<std::uint64_t>{1, 2}));
  // The images come back in the opposite order; each goes to its own request.
  std::vector<ScreenshotImage> images;
  // The two images differ in width and in height, so a reply that got the other request's image
  // would show the wrong number below.
  images.push_back(image_of(2, 3, 2));
  images.push_back(image_of(1, 4, 5));
  h.frame(std::move(images));
  const JsonValue a = first.get();
  const JsonValue b = second.get();
  ASSERT_TRUE(reply_ok(a));
  EXPECT_EQ(a.find("result")->find("width")->as_number().as_f64(), 4);
  EXPECT_EQ(b.find("result")->find("height")->as_number().as_f64(), 2);
  const std::optional<std::string> png = io::decode_base64(a.find("result")->find("base64")->as_string());
  ASSERT_TRUE(png.has_value());
  // The first eight bytes are the PNG signature, which shows that the decoded reply is a PNG and
  // not the raw pixels.
  EXPECT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST(ControlMethods, ScreenshotFailures) {
  Harness h;
  test::ScratchDir dir("shots");
  // A 4 by 4 image needs 64 bytes and gets 10. The size has to be checked before encoding, which
  // would otherwise read past the buffer.
  EXPECT_EQ(reply_error(screenshot_reply(h.app.control.policy, ScreenshotImage{1, 4, 4, std::vector<std::uint8_t>(10)},
                                         std::nullopt)),
            "bad image");
  // The folder is not created for the caller; a file that cannot be written becomes an error
  // reply.
  EXPECT_FALSE(reply_ok(screenshot_reply(h.app.control.policy, image_of(1, 2, 2), dir.str("missing/folder/shot.png"))));
  const JsonValue written = screenshot_reply(h.app.control.policy, image_of(1, 2, 2), dir.str("shot.png"));
  ASSERT_TRUE(reply_ok(written));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "shot.png"));
  std::future<JsonValue> late = h.send("ui.screenshot");
  h.frame();
  // Moves the clock past the timeout with no image delivered. The next frame has to answer the
  // request, or `late.get()` would wait forever.
  h.now += 8001;
  h.frame();
  EXPECT_EQ(
      reply_error(late.get()),
      "no frame was presented before the screenshot timeout; make the window visible, use `ui.focus`, then "
      "retry `ui.screenshot`");
}

}  // namespace
}  // namespace tabloom::gui
