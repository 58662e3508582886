// Pasting into a dialog's text box in the real program under Xvfb, with real
// keys: a cell copied with Ctrl+C, then Ctrl+V in the New Name dialog's
// focused Name box puts the cell's text there (not the toolkit's own empty
// clipboard), and nothing reaches the grid behind the dialog. Ctrl+C in the
// box puts its text on the system clipboard for the grid to paste.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/json.h"
#include "mcp/control_client.h"
#include "program_launcher.h"
#include "program_x_keys.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

std::string dp_text(const JsonValue* v) { return v != nullptr && v->is_string() ? v->as_string() : std::string(); }

std::string dp_dialog_value(const JsonValue& report, std::string_view key) {
  const JsonValue* d = report.find("dialog");
  const JsonValue* values = d != nullptr && d->is_object() ? d->find("values") : nullptr;
  return values != nullptr && values->is_object() ? dp_text(values->find(key)) : std::string();
}

std::string dp_cell(mcp::ControlClient& client, std::string_view cell) {
  const JsonValue r = test::control_call(client, "engine.execute",
                                         R"({"command":"cell.get","params":{"cell":")" + std::string(cell) + R"("}})");
  return dp_text(r.find("input"));
}

TEST(ProgramDialogPaste, CtrlVPastesTheCopiedCellIntoTheFocusedBoxAndNotIntoTheGrid) {
  test::ScratchDir dir("program-dialog-paste");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  if (!test::xdotool_installed()) GTEST_SKIP() << "xdotool is not installed";
  mcp::ControlClient& client = *started.client;
  const std::string env = test::x_client_environment(started.program->xauthority(), dir);
  ASSERT_FALSE(env.empty());
  auto x_keys = [&](const std::string& keys) { return test::x_keys_a_frame_apart(client, env, keys); };
  (void)test::inspect_when_drawn(client);
  test::control_call(client, "engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"Quarterly"}})");
  test::control_call(client, "engine.execute", R"({"command":"selection.set","params":{"range":"A1"}})");
  (void)test::inspect_until(client, [](const JsonValue&) { return true; });
  ASSERT_EQ(x_keys("ctrl+c"), 0);
  (void)test::inspect_until(client, [](const JsonValue&) { return true; });
  // The grid's selection moves on, so a paste into the grid would show in C3.
  test::control_call(client, "engine.execute", R"({"command":"selection.set","params":{"range":"C3"}})");
  test::control_call(client, "ui.dialog", R"({"name":"defineName"})");
  JsonValue report = test::inspect_until(client, [](const JsonValue& r) {
    const JsonValue* d = r.find("dialog");
    return d != nullptr && d->is_object() && dp_text(d->find("name")) == "defineName";
  });
  ASSERT_EQ(dp_text(report.find("dialog")->find("name")), "defineName");
  ASSERT_EQ(x_keys("ctrl+v"), 0);
  report = test::inspect_until(client, [](const JsonValue& r) { return dp_dialog_value(r, "name") == "Quarterly"; });
  EXPECT_EQ(dp_dialog_value(report, "name"), "Quarterly") << core::json::to_string(*report.find("dialog"));
  EXPECT_EQ(dp_cell(client, "C3"), "") << "the paste reached the grid";

  // Typed on, copied from the box, and pasted into the grid once the dialog is gone.
  ASSERT_EQ(x_keys("End underscore T o t a l ctrl+a ctrl+c"), 0);
  report = test::inspect_until(client,
                               [](const JsonValue& r) { return dp_dialog_value(r, "name") == "Quarterly_Total"; });
  ASSERT_EQ(dp_dialog_value(report, "name"), "Quarterly_Total");
  test::control_call(client, "ui.dialog.cancel");
  (void)test::inspect_until(client, [](const JsonValue& r) {
    return r.find("dialog") == nullptr || r.find("dialog")->is_null();
  });
  test::control_call(client, "engine.execute", R"({"command":"selection.set","params":{"range":"E5"}})");
  (void)test::inspect_until(client, [](const JsonValue&) { return true; });
  ASSERT_EQ(x_keys("ctrl+v"), 0);
  (void)test::inspect_until(client, [&](const JsonValue&) { return dp_cell(client, "E5") == "Quarterly_Total"; });
  EXPECT_EQ(dp_cell(client, "E5"), "Quarterly_Total");
  test::control_call(client, "app.quit");
}

}  // namespace
}  // namespace tabloom::gui
