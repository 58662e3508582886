// The real program under Xvfb: the Developer tab's Record Macro and Macro
// Security are shown disabled and say so, and clicks on them start no
// recording and trust nothing (a workbook with a stored script stays
// untrusted); screenshots over the control channel replace only regular
// files, refusing a FIFO and a link to one, with or without a write root.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/file/program_codecs.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

namespace fs = std::filesystem;
using core::json::JsonValue;
using test::control_call;

constexpr std::string_view kNotYet = "This Developer command is not available yet.";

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

double engine_commands(mcp::ControlClient& client) {
  return control_call(client, "ui.inspect").find("perf")->find("engineCommands")->as_number().as_f64();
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

TEST(ProgramDeveloperTab, RecordMacroAndMacroSecurityAreDisabledAndTrustNothing) {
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
  control_call(client, "ui.drawnTexts", R"({"record":true})");
  const JsonValue report = test::inspect_until(
      client, [](const JsonValue& r) { return !ribbon_control(r, "developer.macroSecurity").is_null(); });
  for (std::string_view action : {"developer.recordMacro", "developer.macroSecurity"}) {
    SCOPED_TRACE(action);
    const JsonValue control = ribbon_control(report, action);
    ASSERT_TRUE(control.is_object()) << "no such control on the Developer tab";
    EXPECT_FALSE(control.find("enabled")->as_bool());
    // The pointer resting on it brings the reason.
    control_call(client, "ui.move", centre_of(control));
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    test::wait_frames(client, 3);
    const std::vector<std::string> hovered = test::drawn_text_list(control_call(client, "ui.drawnTexts"));
    EXPECT_NE(std::find(hovered.begin(), hovered.end(), kNotYet), hovered.end());
    // Two clicks, each seen through: nothing runs, opens or is told.
    const double before = engine_commands(client);
    for (int click = 0; click < 2; ++click) {
      control_call(client, "ui.click", centre_of(control));
      test::wait_input_handled(client);
      test::wait_frames(client, 3);
    }
    const JsonValue after = control_call(client, "ui.inspect");
    EXPECT_EQ(after.find("perf")->find("engineCommands")->as_number().as_f64(), before);
    EXPECT_FALSE(after.find("dialog")->is_object());
    EXPECT_TRUE(after.find("toast")->is_null());
    const JsonValue* message = after.find("message");
    EXPECT_TRUE(message == nullptr || message->is_null()) << core::json::to_string(*message);
  }
  // Still untrusted: the stored script does not run without the user's review.
  const core::Result<JsonValue> ran = client.call(
      "engine.execute", core::json::parse(R"({"command":"automate.runScript","params":{"name":"Fill"}})").value());
  ASSERT_FALSE(ran.ok());
  EXPECT_NE(ran.error().find("This workbook contains scripts and is not trusted."), std::string::npos) << ran.error();
  EXPECT_EQ(cell_input(client, "C3"), "");
  // No recording was started by the clicks: stopping finds none.
  const JsonValue stopped =
      control_call(client, "engine.execute", R"({"command":"automate.recordActions","params":{"stop":true}})");
  EXPECT_EQ(core::json::to_string(stopped), R"({"recording":false})");
  // A screenshot never replaces what is not a regular file.
  const fs::path pipe = dir.path() / "pipe.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(screenshot_refusal(client, pipe),
            pipe.string() + ": not a regular file; only a regular file can be replaced by a save");
  EXPECT_TRUE(fs::is_fifo(pipe));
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
