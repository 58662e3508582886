// The real program under Xvfb: a Hebrew draft edited in its cell is a
// right-to-left paragraph. Its first letter stands at the right, the caret
// starts at the left end, and Right moves the caret back through the word
// as the screen shows it, so a letter typed after two presses lands between
// the second and the third letter. The screenshot stays in the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/json.h"
#include "mcp/control_client.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

std::string rtl_cell_input(mcp::ControlClient& client, std::string_view cell) {
  const JsonValue r = test::control_call(client, "command",
                                         R"({"command":"cell.get","params":{"cell":")" + std::string(cell) + R"("}})");
  const JsonValue* result = r.find("result") != nullptr ? r.find("result") : &r;
  const JsonValue* input = result->find("input");
  return input != nullptr && input->is_string() ? input->as_string() : core::json::to_string(r);
}

std::optional<std::string> rtl_editor_text(mcp::ControlClient& client) {
  const JsonValue r = test::control_call(client, "ui.inspect");
  const JsonValue* editor = r.find("editor");
  if (editor == nullptr || !editor->is_object()) return std::nullopt;
  return editor->find("text")->as_string();
}

TEST(ProgramRightToLeftEditor, TheArrowsMoveTheCaretAsAHebrewDraftIsShown) {
  test::ScratchDir dir("program-rtl-editor");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  const std::string shalom = "\u05E9\u05DC\u05D5\u05DD";  // שלום
  test::control_call(client, "command", R"({"command":"home.columnWidth","params":{"cols":"B:B","width":140}})");
  test::control_call(client, "command", R"({"command":"cell.set","params":{"cell":"B2","input":")" + shalom + R"("}})");
  test::control_call(client, "command", R"({"command":"selection.set","params":{"cell":"B2"}})");
  test::wait_frames(client);
  test::control_call(client, "ui.key", R"({"key":"F2"})");
  std::optional<std::string> text;
  for (int i = 0; i < 100 && !text; ++i) {
    text = rtl_editor_text(client);
    if (!text) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(text, shalom);
  test::wait_frames(client);  // the draft's caret places are drawn
  // The caret starts after the last letter, at the left end: nothing lies left of it.
  test::control_call(client, "ui.key", R"({"key":"ArrowLeft"})");
  test::wait_input_handled(client);
  for (int i = 0; i < 2; ++i) {
    test::control_call(client, "ui.key", R"({"key":"ArrowRight"})");
    test::wait_input_handled(client);
    test::wait_frames(client);
  }
  test::control_call(client, "ui.text", R"({"text":"X"})");
  test::wait_input_handled(client);
  EXPECT_EQ(rtl_editor_text(client), "\u05E9\u05DC" "X" "\u05D5\u05DD");
  test::wait_frames(client);
  (void)test::kept_screenshot(client, "gui-rtl-editor.png");
  test::control_call(client, "ui.key", R"({"key":"Enter"})");
  test::wait_input_handled(client);
  EXPECT_EQ(rtl_cell_input(client, "B2"), "\u05E9\u05DC" "X" "\u05D5\u05DD");

  test::control_call(client, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

}  // namespace
}  // namespace tabloom::gui
