// The real program under Xvfb: the Developer tab's Macro Security trusts a
// workbook's stored scripts only when the person ticks its box and presses
// OK, Record Macro asks a free name and records what the person does until
// the same control stops and saves it; screenshots over the control channel
// replace only regular files, refusing a FIFO and a link to one, with or
// without a write root.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "image_fixtures.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/file/program_codecs.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

namespace fs = std::filesystem;
using core::json::JsonValue;
using test::control_call;

// A workbook holding the stored script "Fill", saved at `path`.
void save_book_with_script(const fs::path& path) {
  engine::install_program_codecs();
  engine::Engine e;
  e.new_workbook();
  const core::Result<JsonValue> made = engine::execute(
      e, "automate.newScript",
      core::json::parse(R"({"name":"Fill","commands":[{"command":"cell.set","params":{"cell":"C3","input":"ran"}}]})")
          .value());
  ASSERT_TRUE(made.ok()) << made.error();
  JsonValue p = JsonValue::object();
  p.set("path", path.string());
  const core::Result<JsonValue> saved = engine::execute(e, "file.saveAs", std::move(p));
  ASSERT_TRUE(saved.ok()) << saved.error();
}

// The drawn control of the ribbon with this action, from `ui.inspect`.
JsonValue ribbon_control(const JsonValue& report, std::string_view action) {
  for (const JsonValue& c : report.find("ribbon")->find("controls")->items()) {
    if (c.find("action")->as_string() == action) return c;
  }
  return JsonValue();
}

std::string centre_of(const JsonValue& control) {
  const std::vector<JsonValue>& r = control.find("rect")->items();
  return R"({"x":)" + std::to_string(r[0].as_number().as_f64() + r[2].as_number().as_f64() / 2) + R"(,"y":)" +
         std::to_string(r[1].as_number().as_f64() + r[3].as_number().as_f64() / 2) + "}";
}

std::string cell_input(mcp::ControlClient& client, std::string_view cell) {
  const JsonValue r = control_call(client, "engine.execute",
                                   R"({"command":"cell.get","params":{"cell":")" + std::string(cell) + R"("}})");
  const JsonValue* input = r.find("input");
  return input != nullptr && input->is_string() ? input->as_string() : std::string();
}

// The refusal of a screenshot to `path`; empty when it was written.
std::string screenshot_refusal(mcp::ControlClient& client, const fs::path& path) {
  JsonValue p = JsonValue::object();
  p.set("path", path.string());
  const core::Result<JsonValue> r = client.call("ui.screenshot", p);
  return r.ok() ? std::string() : r.error();
}

bool is_png(const fs::path& path) { return test::read_all(path.string()).starts_with("\x89PNG\r\n\x1a\n"); }

// Clicks the OK of the open dialog as a person does (not over the control
// channel, which may not give trust).
void click_ok(mcp::ControlClient& client) {
  const JsonValue ok = control_call(client, "ui.button.rect", R"({"caption":"OK"})");
  control_call(client, "ui.click",
               R"({"x":)" + std::to_string(ok.find("x")->as_number().as_f64() + ok.find("width")->as_number().as_f64() / 2) +
                   R"(,"y":)" +
                   std::to_string(ok.find("y")->as_number().as_f64() + ok.find("height")->as_number().as_f64() / 2) +
                   "}");
  test::wait_input_handled(client);
  test::wait_frames(client, 3);
}

void click_control(mcp::ControlClient& client, std::string_view action) {
  const JsonValue report =
      test::inspect_until(client, [&](const JsonValue& r) { return !ribbon_control(r, action).is_null(); });
  control_call(client, "ui.click", centre_of(ribbon_control(report, action)));
  test::wait_input_handled(client);
  test::wait_frames(client, 3);
}

std::string dialog_name_in(const JsonValue& report) {
  const JsonValue* d = report.find("dialog");
  return d != nullptr && d->is_object() ? d->find("name")->as_string() : std::string();
}

// The open dialog's name ("" for none) once it is `expected`, or as it
// stands when it never becomes so within the wait.
std::string dialog_name(mcp::ControlClient& client, std::string_view expected) {
  return dialog_name_in(
      test::inspect_until(client, [&](const JsonValue& r) { return dialog_name_in(r) == expected; }));
}

TEST(ProgramDeveloperTab, MacroSecurityTrustsOnlyWhatItsDialogIsToldAndRecordMacroRecordsAScript) {
  test::ScratchDir dir("developer-tab");
  const fs::path book = dir.path() / "scripted.xlsx";
  save_book_with_script(book);
  test::StartedProgram started = test::start_program(dir, {book.string()});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  (void)client.call("ui.message.dismiss", JsonValue::object());
  control_call(client, "ui.ribbon", R"({"tab":"Developer"})");
  const JsonValue report = test::inspect_until(
      client, [](const JsonValue& r) { return !ribbon_control(r, "developer.macroSecurity").is_null(); });
  for (std::string_view action : {"developer.recordMacro", "developer.macroSecurity", "developer.visualBasic"}) {
    EXPECT_TRUE(ribbon_control(report, action).find("enabled")->as_bool()) << action;
  }
  // No VBA project in the workbook: View Code has nothing to show, and
  // Visual Basic opens the Macros dialog, where the workbook's scripts are.
  EXPECT_FALSE(ribbon_control(report, "developer.viewCode").find("enabled")->as_bool());
  click_control(client, "developer.visualBasic");
  ASSERT_EQ(dialog_name(client, "macros"), "macros");
  control_call(client, "ui.key", R"({"key":"Escape"})");
  EXPECT_EQ(dialog_name(client, ""), "");
  const auto run_fill = [&client] {
    return client.call("engine.execute",
                       core::json::parse(R"({"command":"automate.runScript","params":{"name":"Fill"}})").value());
  };

  // Macro Security opens its dialog, the box unticked; Cancel trusts nothing.
  click_control(client, "developer.macroSecurity");
  ASSERT_EQ(dialog_name(client, "macroSecurity"), "macroSecurity");
  EXPECT_EQ(core::json::to_string(*control_call(client, "ui.inspect").find("dialog")->find("values")->find("trusted")),
            "false");
  control_call(client, "ui.key", R"({"key":"Escape"})");
  test::wait_input_handled(client);
  test::wait_frames(client, 3);
  EXPECT_EQ(dialog_name(client, ""), "");
  const core::Result<JsonValue> refused = run_fill();
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("This workbook contains scripts and is not trusted."), std::string::npos)
      << refused.error();
  EXPECT_EQ(cell_input(client, "C3"), "");
  // Ticked and confirmed by the person, the stored script runs.
  click_control(client, "developer.macroSecurity");
  ASSERT_EQ(dialog_name(client, "macroSecurity"), "macroSecurity");
  (void)test::kept_screenshot(client, "developer-macro-security.png");
  control_call(client, "ui.dialog.set", R"({"field":"trusted","value":true})");
  click_ok(client);
  EXPECT_EQ(dialog_name(client, ""), "");
  const core::Result<JsonValue> ran = run_fill();
  ASSERT_TRUE(ran.ok()) << ran.error();
  EXPECT_EQ(cell_input(client, "C3"), "ran");

  // Record Macro asks for the name, the first free "MacroN"; OK records.
  click_control(client, "developer.recordMacro");
  ASSERT_EQ(dialog_name(client, "recordMacro"), "recordMacro");
  EXPECT_EQ(control_call(client, "ui.inspect").find("dialog")->find("values")->find("name")->as_string(), "Macro1");
  click_ok(client);
  const JsonValue recording = test::inspect_until(client, [](const JsonValue& r) {
    const JsonValue c = ribbon_control(r, "developer.recordMacro");
    return c.is_object() && c.find("checked")->as_bool();
  });
  (void)recording;
  (void)test::kept_screenshot(client, "developer-recording.png");
  // What the person does is recorded: a value typed into E5.
  control_call(client, "ui.cell.click", R"({"cell":"E5"})");
  control_call(client, "ui.text", R"({"text":"42"})");
  control_call(client, "ui.key", R"({"key":"Enter"})");
  test::wait_input_handled(client);
  test::wait_frames(client, 3);
  // The same control, now "Stop and save recording", saves the script.
  click_control(client, "developer.recordMacro");
  const JsonValue after = control_call(client, "ui.inspect");
  EXPECT_FALSE(ribbon_control(after, "developer.recordMacro").find("checked")->as_bool());
  ASSERT_TRUE(after.find("toast")->is_string()) << "nothing says where the script went";
  EXPECT_EQ(after.find("toast")->as_string(), "The recording is saved with this workbook's scripts; Macros runs it.");
  const JsonValue got =
      control_call(client, "engine.execute", R"({"command":"automate.getScript","params":{"name":"Macro1"}})");
  const std::string steps = core::json::to_string(got);
  EXPECT_NE(steps.find("E5"), std::string::npos) << steps;
  EXPECT_NE(steps.find("42"), std::string::npos) << steps;
  // A second recording is offered the next free name.
  click_control(client, "developer.recordMacro");
  ASSERT_EQ(dialog_name(client, "recordMacro"), "recordMacro");
  EXPECT_EQ(control_call(client, "ui.inspect").find("dialog")->find("values")->find("name")->as_string(), "Macro2");
  control_call(client, "ui.key", R"({"key":"Escape"})");
  test::wait_input_handled(client);
  test::wait_frames(client, 3);
  const JsonValue stopped =
      control_call(client, "engine.execute", R"({"command":"automate.recordActions","params":{"stop":true}})");
  EXPECT_EQ(core::json::to_string(stopped), R"({"recording":false})") << "Escape started no recording";
  // A screenshot never replaces what is not a regular file.
  const fs::path pipe = dir.path() / "pipe.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(screenshot_refusal(client, pipe),
            pipe.string() + ": not a regular file; only a regular file can be replaced by a save");
  EXPECT_TRUE(fs::is_fifo(pipe));
}

// At 100 and 200 %, every control of the Developer tab draws its icon in
// the square left of its caption: ink there, of the control's own colour
// or an accent, in all nineteen at 100 % and in those the window shows at
// 200 %.
TEST(ProgramDeveloperTab, EveryControlShowsItsIconAtEveryInterfaceSize) {
  test::ScratchDir dir("developer-icons");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  control_call(client, "ui.resize", R"({"width":1600,"height":900})");
  control_call(client, "ui.ribbon", R"({"tab":"Developer"})");
  for (const int percent : {100, 200}) {
    SCOPED_TRACE(percent);
    const double z = percent / 100.0;
    control_call(client, "engine.execute",
                 R"({"command":"view.interfaceScale","params":{"percent":)" + std::to_string(percent) + "}}");
    // At 200 % the tab is wider than the window: the controls it shows.
    const std::string_view last = percent == 100 ? "developer.export" : "developer.macroSecurity";
    const JsonValue report =
        test::inspect_until(client, [&](const JsonValue& r) { return !ribbon_control(r, last).is_null(); });
    const io::testing::DecodedImage shot =
        test::kept_screenshot(client, "developer-tab-" + std::to_string(percent) + ".png");
    ASSERT_GT(shot.width, 0u);
    std::size_t seen = 0;
    for (const JsonValue& c : report.find("ribbon")->find("controls")->items()) {
      const std::string action = c.find("action")->as_string();
      if (!action.starts_with("developer.") && action != "dialog:macros" && action != "insert.checkbox") continue;
      SCOPED_TRACE(action);
      ++seen;
      const std::vector<JsonValue>& r = c.find("rect")->items();
      const double x = r[0].as_number().as_f64(), y = r[1].as_number().as_f64(), h = r[3].as_number().as_f64();
      // The icon's square: 16 points wide, centred 12 points in, on the middle.
      int ink = 0;
      for (double py = y + h / 2 - 8 * z; py < y + h / 2 + 8 * z; ++py) {
        for (double px = x + 4 * z; px < x + 20 * z; ++px) {
          const auto p = shot.pixel(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py));
          ink += std::abs(p[0] - 243) + std::abs(p[1] - 243) + std::abs(p[2] - 243) > 90;
        }
      }
      EXPECT_GT(ink, 10 * z * z) << "no icon drawn";
    }
    if (percent == 100) {
      EXPECT_EQ(seen, 19u);
    } else {
      EXPECT_GE(seen, 5u);
    }
  }
}

TEST(ProgramDeveloperTab, ScreenshotsUnderAWriteRootReplaceOnlyRegularFiles) {
  test::ScratchDir dir("developer-screenshots");
  const fs::path shots = dir.path() / "shots";
  fs::create_directories(shots);
  const fs::path pipe = shots / "pipe.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::create_symlink(pipe, shots / "to_pipe.png");
  { std::ofstream(shots / "real.png") << "old"; }
  ASSERT_EQ(::chmod((shots / "real.png").c_str(), 0640), 0);
  fs::create_symlink(shots / "real.png", shots / "to_real.png");
  test::StartedProgram started = test::start_program(dir, {"--write-root", shots.string()});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  for (const char* name : {"pipe.png", "to_pipe.png"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(screenshot_refusal(client, shots / name),
              "automation path rejected: not a regular file: " + (shots / name).string());
  }
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(fs::read_symlink(shots / "to_pipe.png"), pipe);
  // A link to a regular file inside the root leads to it; the file keeps its mode.
  EXPECT_EQ(screenshot_refusal(client, shots / "to_real.png"), "");
  EXPECT_TRUE(fs::is_symlink(shots / "to_real.png"));
  EXPECT_TRUE(is_png(shots / "real.png"));
  EXPECT_EQ(fs::status(shots / "real.png").permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Outside the root nothing is written.
  EXPECT_NE(screenshot_refusal(client, dir.path() / "outside.png"), "");
  EXPECT_FALSE(fs::exists(dir.path() / "outside.png"));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(shots)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"pipe.png", "real.png", "to_pipe.png", "to_real.png"}));
}

}  // namespace
}  // namespace tabloom::gui
