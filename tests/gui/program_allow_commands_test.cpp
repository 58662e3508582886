// The real program started with --allow-commands: a control request for a
// command off the list is refused and changes nothing, one on the list runs,
// and a click the channel makes on a ribbon button whose command is off the
// list tells the person at the window why, in the interface language.
// Skipped where Xvfb or OpenGL is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "gui/i18n/language.h"
#include "gui/i18n/translate.h"
#include "mcp/control_client.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

core::Result<JsonValue> allowed_ask(mcp::ControlClient& client, std::string_view method, std::string_view params) {
  return client.call(method, core::json::parse(params).value());
}

std::size_t allowed_journal_count(mcp::ControlClient& client, std::string_view command) {
  std::size_t n = 0;
  const core::Result<JsonValue> journal = allowed_ask(client, "engine.journal", "{}");
  if (!journal.ok()) return n;
  for (const JsonValue& entry : journal.value().items()) {
    const JsonValue* id = entry.find("command");
    n += id != nullptr && id->is_string() && id->as_string() == command;
  }
  return n;
}

TEST(ProgramAllowCommands, ARefusedRequestChangesNothingAndTheWindowSaysWhyInGerman) {
  test::ScratchDir dir("program-allow-commands");
  test::StartedProgram started = test::start_program(dir, {"--allow-commands", "app.*, cell.set, document.inspect"});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  ASSERT_TRUE(allowed_ask(client, "command", R"({"command":"app.language.set","params":{"language":"de"}})").ok());
  (void)test::wait_glyphs_arrived(client);

  // Off the list: refused by name, and the sheet keeps its one sheet.
  const core::Result<JsonValue> refused = allowed_ask(client, "command", R"({"command":"home.insertSheet","params":{}})");
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("`home.insertSheet` is not allowed"), std::string::npos) << refused.error();
  const core::Result<JsonValue> doc = allowed_ask(client, "document.inspect", "{}");
  ASSERT_TRUE(doc.ok()) << doc.error();
  EXPECT_EQ(doc.value().find("sheets")->items().size(), 1u) << core::json::to_string(doc.value());
  // On the list: runs.
  const core::Result<JsonValue> set = allowed_ask(client, "command", R"({"command":"cell.set","params":{"cell":"A1","input":"kept"}})");
  ASSERT_TRUE(set.ok()) << set.error();

  // A click on Bold made through the channel: refused, and the message box
  // says so in German with the command's name.
  ASSERT_TRUE(allowed_ask(client, "ui.drawnTexts", R"({"record":true})").ok());
  ASSERT_TRUE(allowed_ask(client, "ui.ribbon", R"({"click":"home.bold"})").ok());
  test::wait_frames(client, 3);
  const core::Result<JsonValue> drawn = allowed_ask(client, "ui.drawnTexts", "{}");
  (void)allowed_ask(client, "ui.drawnTexts", R"({"record":false})");
  ASSERT_TRUE(drawn.ok()) << drawn.error();
  const std::string said = i18n::translate_with_args(
      i18n::Language::de, "Notice|Command {command} is not allowed: it is not on this session's --allow-commands list.",
      {{"command", "home.bold"}});
  ASSERT_EQ(said.rfind("Der Befehl home.bold ist nicht erlaubt", 0), 0u) << said;
  std::vector<std::string> box;
  for (const JsonValue& t : drawn.value().find("texts")->items()) {
    if (t.find("screen")->as_string() != "Message box") continue;
    box.push_back(t.find("text")->as_string());
    EXPECT_EQ(t.find("overrun"), nullptr) << t.find("text")->as_string();
  }
  std::string listed;
  for (const std::string& t : box) listed += "[" + t + "] ";
  EXPECT_NE(std::find(box.begin(), box.end(), said), box.end()) << "the message box shows " << listed;
  (void)test::kept_screenshot(client, "gui-allow-commands-refusal-de.png");
  EXPECT_EQ(allowed_journal_count(client, "home.bold"), 0u);
  EXPECT_EQ(allowed_journal_count(client, "cell.set"), 1u);
  (void)allowed_ask(client, "app.quit", "{}");
}

}  // namespace
}  // namespace tabloom::gui
