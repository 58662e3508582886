// The real program under Xvfb: the Macros dialog's list of scripts in
// Japanese and Chinese. A script's step count follows its name in the
// language's own brackets, not after a dash, which in a Japanese or Chinese
// face reads as a long vowel mark or as "one" right after the name ("テスト—"
// looks like "テストー"). Screenshots stay in the build folder
// (macros-list-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/json.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {
// A namespace of its own: the unity build puts this file beside others.
namespace macros_list_words {

using core::json::JsonValue;

// The texts the Macros dialog draws over the next frames.
std::vector<std::string> dialog_texts(mcp::ControlClient& client) {
  test::wait_input_handled(client);
  test::wait_frames(client, 3);
  (void)test::control_call(client, "ui.drawnTexts", R"({"record":true})");
  test::wait_frames(client, 3);
  const JsonValue drawn = test::control_call(client, "ui.drawnTexts");
  (void)test::control_call(client, "ui.drawnTexts", R"({"record":false})");
  std::vector<std::string> out;
  for (const JsonValue& t : drawn.find("texts")->items()) {
    if (t.find("screen")->as_string() == "Dialog: macros") out.push_back(t.find("text")->as_string());
  }
  return out;
}

std::string listed(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += "[" + t + "]";
  return out;
}

TEST(ProgramMacrosListWords, AScriptsStepCountFollowsItsNameInBracketsInJapaneseAndChinese) {
  test::ScratchDir dir("program-macros-list-words");
  std::filesystem::create_directories(dir.path() / "config/YXOSheets");
  std::ofstream(dir.str("config/YXOSheets/ui.json")) << R"({"language": "ja"})";
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  // Names ending in the katakana "ト", one step and two.
  (void)test::control_call(client, "command",
                           R"({"command":"automate.newScript","params":{"name":"\u30c6\u30b9\u30c8","commands":[)"
                           R"({"command":"cell.set","params":{"cell":"A1","input":"x"}}]}})");
  (void)test::control_call(client, "command",
                           R"({"command":"automate.newScript","params":{"name":"\u30de\u30a4 \u30b9\u30af\u30ea\u30d7\u30c8",)"
                           R"("commands":[{"command":"cell.set","params":{"cell":"A1","input":"x"}},)"
                           R"({"command":"cell.set","params":{"cell":"A2","input":"y"}}]}})");
  (void)test::control_call(client, "ui.dialog", R"({"name":"macros"})");
  struct Language {
    const char* code;
    std::string one, two;
  };
  const Language languages[] = {
      {"ja", "\uff081 \u30b9\u30c6\u30c3\u30d7\uff09", "\uff082 \u30b9\u30c6\u30c3\u30d7\uff09"},
      {"zh", "\uff081 \u4e2a\u6b65\u9aa4\uff09", "\uff082 \u4e2a\u6b65\u9aa4\uff09"},
  };
  for (const Language& language : languages) {
    SCOPED_TRACE(language.code);
    (void)test::control_call(client, "command",
                             std::string(R"({"command":"app.language.set","params":{"language":")") + language.code +
                                 "\"}}");
    // The language's glyphs come from a worker; the picture is taken once they are in.
    (void)test::wait_glyphs_arrived(client);
    const std::vector<std::string> texts = dialog_texts(client);
    for (const std::string& want : {language.one, language.two}) {
      EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want << " not in " << listed(texts);
    }
    for (const std::string& t : texts) EXPECT_FALSE(t.starts_with("\u2014")) << "a dash follows a name: " << t;
    (void)test::control_call(client, "ui.screenshot",
                             R"({"path":")" +
                                 (std::filesystem::path(YXO_BINARY_DIR) / (std::string("macros-list-") + language.code + ".png"))
                                     .string() +
                                 "\"}");
  }
  (void)test::control_call(client, "app.quit");
  (void)started.program->wait_exit(10000);
}

}  // namespace macros_list_words
}  // namespace
}  // namespace tabloom::gui
