// The real program under Xvfb leaves to the person at the window what only
// they may decide: a link asked for over the control channel opens the Open
// Hyperlink dialog (the browser starts only on its OK), a workbook's stored
// scripts are trusted only through the prompt that names the workbook, and a
// damaged settings file is told at start and kept aside when settings are saved.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/file/program_codecs.h"
#include "gui/i18n/translate.h"
#include "dialog_fit.h"
#include "program_launcher.h"
#include "program_screenshot.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace program_consent_test {
namespace {

namespace fs = std::filesystem;
using core::json::JsonValue;
using test::control_call;

std::string dialog_name(const JsonValue& report) {
  const JsonValue* d = report.find("dialog");
  return d != nullptr && d->is_object() ? d->find("name")->as_string() : std::string();
}

// Every text drawn over the next frames, one after another.
std::string drawn_now(mcp::ControlClient& client) {
  (void)control_call(client, "ui.drawnTexts", R"({"record":true})");
  test::wait_frames(client, 3);
  std::string all;
  for (const std::string& t : test::drawn_text_list(control_call(client, "ui.drawnTexts"))) all += t + "\n";
  (void)control_call(client, "ui.drawnTexts", R"({"record":false})");
  return all;
}

// A click in the middle of the drawn text, found on the screen named.
bool click_drawn(mcp::ControlClient& client, std::string_view screen, std::string_view text) {
  (void)control_call(client, "ui.drawnTexts", R"({"record":true})");
  test::wait_frames(client, 3);
  const JsonValue drawn = control_call(client, "ui.drawnTexts");
  (void)control_call(client, "ui.drawnTexts", R"({"record":false})");
  for (const JsonValue& t : drawn.find("texts")->items()) {
    // A label has its box; a button's caption, the line it stands on.
    const JsonValue* box = t.find("box") != nullptr ? t.find("box") : t.find("line");
    if (t.find("screen")->as_string() != screen || t.find("text")->as_string() != text || box == nullptr) continue;
    const double x = box->find("x")->as_number().as_f64() + box->find("w")->as_number().as_f64() / 2;
    const double y = box->find("y")->as_number().as_f64() + box->find("h")->as_number().as_f64() / 2;
    (void)control_call(client, "ui.click", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}");
    test::wait_input_handled(client);
    return true;
  }
  std::string seen;
  for (const JsonValue& t : drawn.find("texts")->items()) {
    if (t.find("screen")->as_string() == screen) seen += core::json::to_string(t) + "\n";
  }
  ADD_FAILURE() << "\"" << text << "\" is not drawn with its box on " << screen << "; drawn there:\n" << seen;
  return false;
}

// A press on the open dialog's button with this caption.
void click_button(mcp::ControlClient& client, const std::string& caption) {
  const core::Result<JsonValue> rect =
      client.call("ui.button.rect", core::json::parse(R"({"caption":")" + caption + R"("})").value());
  ASSERT_TRUE(rect.ok()) << rect.error();
  const double x = rect.value().find("x")->as_number().as_f64() + rect.value().find("width")->as_number().as_f64() / 2;
  const double y = rect.value().find("y")->as_number().as_f64() + rect.value().find("height")->as_number().as_f64() / 2;
  (void)control_call(client, "ui.click", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}");
  test::wait_input_handled(client);
}

void shoot(mcp::ControlClient& client, const std::string& name) {
  JsonValue p = JsonValue::object();
  p.set("path", (fs::path(YXO_BINARY_DIR) / name).string());
  EXPECT_TRUE(client.call("ui.screenshot", std::move(p)).ok()) << name;
}

// The open prompt in German: it holds `german`, and its screenshot is kept
// as `shot`; the interface is English again afterwards.
void expect_in_german(mcp::ControlClient& client, std::string_view german, const std::string& shot) {
  (void)control_call(client, "engine.execute", R"({"command":"app.language.set","params":{"language":"de"}})");
  (void)test::wait_glyphs_arrived(client);
  const std::string drawn = drawn_now(client);
  EXPECT_NE(drawn.find(german), std::string::npos) << drawn;
  shoot(client, shot);
  (void)control_call(client, "engine.execute", R"({"command":"app.language.set","params":{"language":"en"}})");
  (void)test::wait_glyphs_arrived(client);
}

// A link the channel asks for waits for the person: the Open Hyperlink
// dialog shows the address, Cancel opens nothing and OK hands it to the
// desktop's opener (here a stand-in that writes down what it was given).
TEST(ProgramConsent, ALinkFromTheControlChannelOpensOnlyOnThePersonsOk) {
  test::ScratchDir dir("consent-link");
  const fs::path bin = dir.path() / "opener";
  fs::create_directories(bin);
  const fs::path opened = dir.path() / "opened.txt";
  {
    std::ofstream script(bin / "xdg-open");
    script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  test::StartedProgram started =
      test::start_program(dir, {}, {"env", "PATH=" + bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin")});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);

  for (const std::string caption : {"Cancel", "OK"}) {
    SCOPED_TRACE(caption);
    const JsonValue reply = control_call(client, "link.open", R"({"url":"https://example.com/report"})");
    EXPECT_EQ(core::json::to_string(reply),
              R"({"opened":false,"reason":"The person at the window is asked whether to open the link."})");
    const JsonValue report = test::inspect_until(client, [](const JsonValue& r) { return dialog_name(r) == "openLink"; });
    ASSERT_EQ(dialog_name(report), "openLink");
    const std::string drawn = drawn_now(client);
    EXPECT_NE(drawn.find("This workbook asks to open the address below."), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("https://example.com/report"), std::string::npos) << drawn;
    if (caption == "Cancel") shoot(client, "consent-open-link.png");
    EXPECT_FALSE(fs::exists(opened)) << "the browser started before the person answered";
    click_button(client, caption);
    EXPECT_EQ(dialog_name(test::inspect_until(client, [](const JsonValue& r) { return dialog_name(r).empty(); })), "");
  }
  // Only OK started the opener, once, with the address.
  for (int waited = 0; waited < test::kProgramWaitMs && !fs::exists(opened); waited += 20)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(test::read_all(opened.string()), "https://example.com/report\n");
}

// A workbook holding the stored scripts "Fill" and "Clear", saved at `path`.
void save_book_with_scripts(const fs::path& path) {
  engine::install_program_codecs();
  engine::Engine e;
  e.new_workbook();
  for (const char* made : {R"({"name":"Fill","shortcut":"Ctrl+Shift+M",)"
                           R"("commands":[{"command":"cell.set","params":{"cell":"C3","input":"ran"}}]})",
                           R"({"name":"Clear","commands":[{"command":"cell.set","params":{"cell":"C4","input":""}}]})"}) {
    const core::Result<JsonValue> r = engine::execute(e, "automate.newScript", core::json::parse(made).value());
    ASSERT_TRUE(r.ok()) << r.error();
  }
  JsonValue p = JsonValue::object();
  p.set("path", path.string());
  const core::Result<JsonValue> saved = engine::execute(e, "file.saveAs", std::move(p));
  ASSERT_TRUE(saved.ok()) << saved.error();
}

std::string cell_input(mcp::ControlClient& client, std::string_view cell) {
  const JsonValue r = control_call(client, "cell.get", R"({"cell":")" + std::string(cell) + R"("})");
  const JsonValue* input = r.find("input");
  return input != nullptr && input->is_string() ? input->as_string() : std::string();
}

// The notice at open names what waits, its button asks once more (naming
// the workbook and its two scripts), Cancel leaves the scripts refused in
// the window's own words, the Command Palette's Trust Scripts reaches the
// same prompt, and only its Trust Scripts button lets the scripts run.
TEST(ProgramConsent, ScriptsAreTrustedOnlyThroughThePromptThatNamesTheWorkbook) {
  test::ScratchDir dir("consent-trust");
  const fs::path book = dir.path() / "scripted.xlsx";
  save_book_with_scripts(book);
  test::StartedProgram started = test::start_program(dir, {book.string()});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);

  const std::string notice = "This workbook holds scripts, which do not run until you trust them.";
  const std::string question =
      "Trust the scripts of scripted.xlsx? It holds 2 scripts, which can change its sheets for as long as it stays "
      "open. Trust them only if you know where the workbook came from.";
  std::string drawn = drawn_now(client);
  EXPECT_NE(drawn.find(notice), std::string::npos) << drawn;
  ASSERT_TRUE(click_drawn(client, "Notice bar", "Trust Scripts\u2026"));
  JsonValue report = test::inspect_until(client, [](const JsonValue& r) { return dialog_name(r) == "trustScripts"; });
  ASSERT_EQ(dialog_name(report), "trustScripts");
  drawn = drawn_now(client);
  EXPECT_NE(drawn.find(question), std::string::npos) << drawn;
  shoot(client, "consent-trust-scripts.png");
  // The click that opened the prompt trusted nothing, and neither does the channel's OK.
  const core::Result<JsonValue> by_channel = client.call("ui.dialog.confirm", JsonValue::object());
  ASSERT_FALSE(by_channel.ok());
  EXPECT_NE(by_channel.error().find("Only the user can trust this workbook's scripts"), std::string::npos)
      << by_channel.error();
  (void)control_call(client, "ui.message.dismiss");
  ASSERT_EQ(dialog_name(test::inspect_until(client, [](const JsonValue& r) { return r.find("message")->is_null(); })),
            "trustScripts");
  click_button(client, "Cancel");
  (void)test::inspect_until(client, [](const JsonValue& r) { return dialog_name(r).empty(); });

  // The script's shortcut is refused in words for the person.
  (void)control_call(client, "ui.key", R"({"key":"M","ctrl":true,"shift":true})");
  report = test::inspect_until(client, [](const JsonValue& r) { return r.find("message")->is_object(); });
  ASSERT_TRUE(report.find("message")->is_object());
  const std::string refused = report.find("message")->find("text")->as_string();
  EXPECT_EQ(refused,
            "This workbook's scripts do not run until you trust them. Choose Trust Scripts in the notice bar or in the "
            "Command Palette, and confirm.");
  EXPECT_EQ(cell_input(client, "C3"), "");
  (void)control_call(client, "ui.message.dismiss");

  // Automate › Scripting Tools › Trust Scripts, chosen in the Command Palette, asks the same.
  (void)control_call(client, "ui.dialog", R"({"name":"commandSearch"})");
  (void)test::inspect_until(client, [](const JsonValue& r) { return dialog_name(r) == "commandSearch"; });
  (void)control_call(client, "ui.text", R"({"text":"automate.trustScripts"})");
  test::wait_input_handled(client);
  test::wait_frames(client, 3);
  (void)control_call(client, "ui.key", R"({"key":"Enter"})");
  report = test::inspect_until(client, [](const JsonValue& r) { return dialog_name(r) == "trustScripts"; });
  ASSERT_EQ(dialog_name(report), "trustScripts");
  EXPECT_NE(drawn_now(client).find(question), std::string::npos);

  // In German the prompt and its buttons are German and whole.
  expect_in_german(client, "Den Skripten von scripted.xlsx vertrauen? Die Arbeitsmappe enth\u00e4lt 2 Skripte",
                   "consent-trust-scripts-de.png");

  click_button(client, "Trust Scripts");
  (void)test::inspect_until(client, [](const JsonValue& r) { return dialog_name(r).empty(); });
  EXPECT_EQ(drawn_now(client).find(notice), std::string::npos) << "the notice stayed after the scripts were trusted";
  (void)control_call(client, "engine.execute", R"({"command":"automate.runScript","params":{"name":"Fill"}})");
  EXPECT_EQ(cell_input(client, "C3"), "ran");
}

// A settings file that does not read is told at start, naming it; at exit it
// is kept byte for byte beside a new file holding the session's settings.
TEST(ProgramConsent, ADamagedSettingsFileIsToldAndKeptAsideWhenSettingsAreSaved) {
  test::ScratchDir dir("consent-prefs");
  const fs::path folder = dir.path() / "config" / "YXOSheets";
  fs::create_directories(folder);
  ::chmod(folder.c_str(), 0700);
  const fs::path prefs = folder / "prefs.json";
  const std::string damaged = R"({"userName": "Grace", "autocomplete": "yes"})";
  std::ofstream(prefs) << damaged;
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  const JsonValue report =
      test::inspect_until(client, [](const JsonValue& r) { return r.find("message")->is_object(); });
  ASSERT_TRUE(report.find("message")->is_object());
  EXPECT_EQ(report.find("message")->find("text")->as_string(),
            "The settings file " + prefs.string() +
                " is damaged. The settings that could be read from it are used; when YXO Sheets closes, the file is "
                "kept as " + prefs.string() + ".damaged and the settings are saved to a new file.");
  shoot(client, "consent-damaged-settings.png");
  (void)control_call(client, "ui.message.dismiss");
  (void)control_call(client, "app.quit");
  ASSERT_TRUE(started.program->wait_exit(test::kProgramWaitMs).has_value());
  EXPECT_EQ(test::read_all(prefs.string() + ".damaged"), damaged);
  const core::Result<JsonValue> fresh = core::json::parse(test::read_all(prefs.string()));
  ASSERT_TRUE(fresh.ok()) << test::read_all(prefs.string());
  EXPECT_EQ(fresh.value().find("userName")->as_string(), "Grace");
}


std::string fixture(const char* name) { return std::string(YXO_SOURCE_ROOT) + "/../shared/fixtures/outside/" + name; }

// A copy of the outside fixture `name` in `dir`, writable as a user's file is.
fs::path writable_copy(const test::ScratchDir& dir, const char* name) {
  const fs::path book = dir.path() / name;
  fs::copy_file(fixture(name), book);
  fs::permissions(book, fs::perms::owner_read | fs::perms::owner_write);
  return book;
}

bool autosave_on(const JsonValue& report) {
  for (const JsonValue& c : report.find("ribbon")->find("controls")->items())
    if (c.find("action")->as_string() == "autoSave") return c.find("checked")->as_bool();
  ADD_FAILURE() << "no AutoSave switch drawn";
  return false;
}

void click_autosave(mcp::ControlClient& client) {
  const JsonValue report = control_call(client, "ui.inspect");
  for (const JsonValue& c : report.find("ribbon")->find("controls")->items()) {
    if (c.find("action")->as_string() != "autoSave") continue;
    const std::vector<JsonValue>& r = c.find("rect")->items();
    const double x = r[0].as_number().as_f64() + r[2].as_number().as_f64() / 2;
    const double y = r[1].as_number().as_f64() + r[3].as_number().as_f64() / 2;
    (void)control_call(client, "ui.click", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}");
    test::wait_input_handled(client);
    return;
  }
  ADD_FAILURE() << "no AutoSave switch drawn";
}

// A typed cell in a workbook whose reading skipped a linked picture: AutoSave
// does not write over the file but goes off, saying why in the notice bar;
// Save asks, naming the loss, Cancel keeps the file and Save replaces it.
TEST(ProgramConsent, ASaveThatWouldLoseWhatTheReaderSkippedAsksAndAutoSavePauses) {
  test::ScratchDir dir("consent-save");
  const fs::path book = writable_copy(dir, "linkedpic.xlsx");
  const std::string original = test::read_all(book.string());
  test::StartedProgram started = test::start_program(dir, {book.string()});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  (void)client.call("ui.message.dismiss", JsonValue::object());

  click_autosave(client);
  ASSERT_TRUE(autosave_on(test::inspect_until(client, [](const JsonValue&) { return true; })));
  (void)control_call(client, "ui.cell.click", R"({"cell":"B2"})");
  (void)control_call(client, "ui.text", R"({"text":"5"})");
  (void)control_call(client, "ui.key", R"({"key":"Enter"})");
  const std::string paused = "AutoSave is paused: saving over linkedpic.xlsx would lose what YXO Sheets did not read";
  const JsonValue report = test::inspect_until(client, [](const JsonValue& r) { return !autosave_on(r); });
  EXPECT_FALSE(autosave_on(report)) << "the switch still shows AutoSave on";
  const std::string drawn = drawn_now(client);
  EXPECT_NE(drawn.find(paused), std::string::npos) << drawn;
  shoot(client, "consent-autosave-paused.png");
  EXPECT_TRUE(test::read_all(book.string()) == original) << "AutoSave replaced the file";

  for (const std::string caption : {"Cancel", "Save"}) {
    SCOPED_TRACE(caption);
    (void)control_call(client, "ui.key", R"({"key":"S","ctrl":true})");
    ASSERT_EQ(dialog_name(test::inspect_until(client, [](const JsonValue& r) { return dialog_name(r) == "saveOverSource"; })),
              "saveOverSource");
    const std::string asked = drawn_now(client);
    EXPECT_NE(asked.find("Saving over linkedpic.xlsx would lose what YXO Sheets did not read from it (a picture without embedded image data was skipped"),
              std::string::npos)
        << asked;
    if (caption == "Cancel") {
      shoot(client, "consent-save-over-source.png");
      expect_in_german(client, "Beim Speichern \u00fcber linkedpic.xlsx ginge verloren", "consent-save-over-source-de.png");
    }
    click_button(client, caption);
    EXPECT_EQ(dialog_name(test::inspect_until(client, [](const JsonValue& r) { return dialog_name(r).empty(); })), "");
    if (caption == "Cancel") {
      EXPECT_TRUE(test::read_all(book.string()) == original) << "the file was replaced";
    }
  }
  EXPECT_TRUE(test::read_all(book.string()) != original) << "Save did not replace the file";
  const JsonValue after = control_call(client, "ui.inspect");
  EXPECT_TRUE(after.find("message")->is_null()) << core::json::to_string(after.find("message") ? *after.find("message") : JsonValue());
}

// Closing a changed workbook whose reading skipped a picture: Save in the
// Save Changes prompt asks what the file would lose. Cancel there brings the
// prompt back with the workbook open and the file as it was; Save there
// saves and closes the workbook, as the prompt's Save promised.
TEST(ProgramConsent, SaveWhileClosingAsksWhatTheFileWouldLoseThenClosesOnceSaved) {
  test::ScratchDir dir("consent-close");
  const fs::path book = writable_copy(dir, "linkedpic.xlsx");
  const std::string original = test::read_all(book.string());
  test::StartedProgram started = test::start_program(dir, {book.string()});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  auto titles = [](const JsonValue& report) {
    std::vector<std::string> out;
    for (const JsonValue& d : report.find("documents")->items()) out.push_back(d.find("title")->as_string());
    return out;
  };
  (void)test::inspect_when_drawn(client);
  ASSERT_EQ(titles(test::inspect_until(client, [&](const JsonValue& r) { return !r.find("message")->is_null(); })),
            std::vector<std::string>{"linkedpic.xlsx"});
  (void)client.call("ui.message.dismiss", JsonValue::object());
  (void)control_call(client, "ui.cell.click", R"({"cell":"B2"})");
  (void)control_call(client, "ui.text", R"({"text":"5"})");
  (void)control_call(client, "ui.key", R"({"key":"Enter"})");
  test::wait_input_handled(client);
  for (const std::string caption : {"Cancel", "Save"}) {
    SCOPED_TRACE(caption);
    (void)control_call(client, "engine.execute", R"({"command":"file.close","params":{}})");
    ASSERT_EQ(dialog_name(test::inspect_until(client, [](const JsonValue& r) { return dialog_name(r) == "saveChanges"; })),
              "saveChanges");
    ASSERT_TRUE(test::press_dialog_control(client, "Save"));
    ASSERT_EQ(dialog_name(test::inspect_until(client, [](const JsonValue& r) { return dialog_name(r) == "saveOverSource"; })),
              "saveOverSource");
    click_button(client, caption);
    if (caption == "Cancel") {
      const JsonValue back = test::inspect_until(client, [](const JsonValue& r) { return dialog_name(r) == "saveChanges"; });
      EXPECT_EQ(dialog_name(back), "saveChanges") << "the close was not asked again";
      EXPECT_EQ(titles(back), std::vector<std::string>{"linkedpic.xlsx"});
      EXPECT_TRUE(test::read_all(book.string()) == original) << "the file was replaced";
      ASSERT_TRUE(test::press_dialog_control(client, "Cancel"));
      EXPECT_EQ(dialog_name(test::inspect_until(client, [](const JsonValue& r) { return dialog_name(r).empty(); })), "");
      continue;
    }
    const JsonValue closed = test::inspect_until(client, [&](const JsonValue& r) {
      return dialog_name(r).empty() && titles(r) != std::vector<std::string>{"linkedpic.xlsx"};
    });
    EXPECT_EQ(dialog_name(closed), "");
    for (const std::string& t : titles(closed)) EXPECT_NE(t, "linkedpic.xlsx") << "the saved workbook stayed open";
  }
  EXPECT_TRUE(test::read_all(book.string()) != original) << "Save did not replace the file";
}

// An AutoSave that fails (the file may not be written) turns the switch off
// and says why in the notice bar, rather than trying again in silence.
TEST(ProgramConsent, AFailedAutoSaveTurnsTheSwitchOffAndSaysWhy) {
  test::ScratchDir dir("consent-autosave-fails");
  const fs::path book = dir.path() / "plain.xlsx";
  {
    engine::install_program_codecs();
    engine::Engine e;
    e.new_workbook();
    JsonValue p = JsonValue::object();
    p.set("path", book.string());
    ASSERT_TRUE(engine::execute(e, "file.saveAs", std::move(p)).ok());
  }
  fs::permissions(book, fs::perms::owner_read);
  const std::string original = test::read_all(book.string());
  test::StartedProgram started = test::start_program(dir, {book.string()});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  click_autosave(client);
  ASSERT_TRUE(autosave_on(test::inspect_until(client, [](const JsonValue&) { return true; })));
  (void)control_call(client, "ui.cell.click", R"({"cell":"A1"})");
  (void)control_call(client, "ui.text", R"({"text":"7"})");
  (void)control_call(client, "ui.key", R"({"key":"Enter"})");
  EXPECT_FALSE(autosave_on(test::inspect_until(client, [](const JsonValue& r) { return !autosave_on(r); })));
  const std::string drawn = drawn_now(client);
  EXPECT_NE(drawn.find("AutoSave is off: the workbook could not be saved. "), std::string::npos) << drawn;
  EXPECT_TRUE(test::read_all(book.string()) == original) << "the read-only file was replaced";
}

// Save As a workbook without macros of a workbook holding a VBA project asks
// first: Cancel writes nothing, Save writes the file without them.
TEST(ProgramConsent, SavingMacrosIntoAWorkbookThatCannotHoldThemAsksFirst) {
  test::ScratchDir dir("consent-macros");
  const fs::path book = writable_copy(dir, "macro.xlsm");
  const std::string bin = test::path_without_dialog_helpers(dir);
  test::StartedProgram started = test::start_program(dir, {book.string()}, {"env", "-u", "DBUS_SESSION_BUS_ADDRESS", "PATH=" + bin});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  (void)client.call("ui.message.dismiss", JsonValue::object());
  const fs::path plain = dir.path() / "plain.xlsx";
  for (const std::string caption : {"Cancel", "Save"}) {
    SCOPED_TRACE(caption);
    (void)control_call(client, "ui.key", R"({"key":"F12"})");
    ASSERT_EQ(dialog_name(test::inspect_until(client, [](const JsonValue& r) { return dialog_name(r) == "fileChooser"; })),
              "fileChooser");
    // The folder typed in the name field is gone into, then the name saves.
    (void)control_call(client, "ui.key", R"({"key":"A","ctrl":true})");
    (void)control_call(client, "ui.text", R"({"text":")" + dir.path().string() + R"("})");
    (void)control_call(client, "ui.key", R"({"key":"Enter"})");
    test::wait_input_handled(client);
    test::wait_frames(client, 3);
    (void)control_call(client, "ui.text", R"({"text":"plain.xlsx"})");
    (void)control_call(client, "ui.key", R"({"key":"Enter"})");
    ASSERT_EQ(dialog_name(test::inspect_until(client, [](const JsonValue& r) { return dialog_name(r) == "saveWithoutMacros"; })),
              "saveWithoutMacros");
    const std::string asked = drawn_now(client);
    EXPECT_NE(asked.find("plain.xlsx cannot hold macros: this workbook's VBA project would not be saved in it."),
              std::string::npos)
        << asked;
    if (caption == "Cancel") {
      shoot(client, "consent-save-without-macros.png");
      expect_in_german(client, "plain.xlsx kann keine Makros enthalten", "consent-save-without-macros-de.png");
    }
    EXPECT_FALSE(fs::exists(plain));
    click_button(client, caption);
    EXPECT_EQ(dialog_name(test::inspect_until(client, [](const JsonValue& r) { return dialog_name(r).empty(); })), "");
    EXPECT_EQ(fs::exists(plain), caption == "Save");
  }
}

}  // namespace
}  // namespace program_consent_test
}  // namespace tabloom::gui
