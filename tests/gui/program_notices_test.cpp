// The real program under Xvfb: what the window says when it cannot do what
// was asked. A refusal reads as a person's sentence, never the engine's
// wording for scripts; a passing notice ("Nothing to paste.") is a toast
// that blocks no click, a refusal to read is a message box. Screenshots
// stay in the build folder (notice-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../io/xlsx/xlsx_test_util.h"
#include "core/json.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

class ProgramNotices : public test::ProgramFixture {
 protected:
  ProgramNotices() : ProgramFixture("program-notices-") {}

  std::string active_cell() {
    const JsonValue r = test::control_call(client(), "document.inspect");
    const JsonValue* a = r.find("activeCell");
    return a != nullptr && a->is_string() ? a->as_string() : std::string();
  }
};

std::string text_or_empty(const JsonValue* v, std::string_view key = {}) {
  if (v != nullptr && !key.empty() && v->is_object()) v = v->find(key);
  return v != nullptr && v->is_string() ? v->as_string() : std::string();
}

TEST_F(ProgramNotices, ARefusalIsASentenceAndANoticeBlocksNoClick) {
  if (!started()) return;
  struct Case {
    std::string how;
    std::string method, params;  // the input that asks
    std::string sentence;
    bool toast;
  };
  const std::vector<Case> cases{
      {"Ctrl+V with nothing copied", "ui.key", R"({"key":"V","ctrl":true})", "Nothing to paste.", true},
      {"Paste Special with nothing copied", "ui.key", R"({"key":"V","ctrl":true,"alt":true})", "Nothing to paste.",
       true},
      {"Ctrl+Z on a new book", "ui.key", R"({"key":"Z","ctrl":true})", "There is nothing to undo.", true},
      {"Draw > Ink to Shape with no ink", "ui.ribbon", R"({"click":"draw.inkToShape"})",
       "There is no ink to convert. Draw on the sheet with a pen first, then choose Ink to Shape.", false},
      {"Automate > Visual Basic with no macros", "ui.ribbon", R"({"click":"automate.vbaSource"})",
       "This workbook has no macros to view.", false},
  };
  int row = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    (void)client().call("ui.message.dismiss", JsonValue::object());
    (void)test::control_call(client(), "ui.cell.click", R"({"cell":"B2"})");
    settled();
    (void)test::control_call(client(), c.method, c.params);
    const JsonValue report = settled();
    const std::string toast = text_or_empty(report.find("toast"));
    const std::string box = text_or_empty(report.find("message"), "text");
    EXPECT_EQ(c.toast ? toast : box, c.sentence);
    EXPECT_EQ(c.toast ? box : toast, "");
    const JsonValue* dialog = report.find("dialog");
    EXPECT_TRUE(dialog == nullptr || dialog->is_null()) << "a dialog opened: " << core::json::to_string(*dialog);
    const std::vector<std::string> texts = drawn_texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.sentence), texts.end()) << "not drawn";
    if (c.toast) {
      (void)test::control_call(client(), "ui.screenshot",
                               R"({"path":")" + (std::filesystem::path(YXO_BINARY_DIR) / "notice-toast.png").string() + "\"}");
      // The notice stays on screen while the next click selects a cell.
      const std::string cell = "D" + std::to_string(++row);
      (void)test::control_call(client(), "ui.cell.click", R"({"cell":")" + cell + R"("})");
      settled();
      EXPECT_EQ(active_cell(), cell);
    } else {
      (void)test::control_call(client(), "ui.screenshot",
                               R"({"path":")" + (std::filesystem::path(YXO_BINARY_DIR) / "notice-box.png").string() + "\"}");
    }
  }
}

// The program once drawn, with its interface switched to German.
void in_german(mcp::ControlClient& client) {
  (void)test::inspect_when_drawn(client);
  (void)test::control_call(client, "command", R"({"command":"app.language.set","params":{"language":"de"}})");
}

// The texts of three frames drawn after the input is handled.
std::vector<std::string> texts_drawn_now(mcp::ControlClient& client) {
  test::wait_input_handled(client);
  test::wait_frames(client, 3);
  (void)test::control_call(client, "ui.drawnTexts", R"({"record":true})");
  test::wait_frames(client, 3);
  std::vector<std::string> texts = test::drawn_text_list(test::control_call(client, "ui.drawnTexts"));
  (void)test::control_call(client, "ui.drawnTexts", R"({"record":false})");
  return texts;
}

// In a translated interface a file's warning is drawn on the notice bar in
// that language, and the accessibility tree says what was drawn.
TEST(ProgramNoticeLanguage, AReaderWarningIsDrawnAndReadInTheInterfaceLanguage) {
  test::ScratchDir dir("program-notice-language");
  // UTF-16 text with an odd number of bytes: the reader drops the last one.
  const std::string path = dir.str("halb.csv");
  std::ofstream(path, std::ios::binary) << std::string("\xFF\xFE" "a\0,\0b\0\n\0" "1\0,\0" "2", 15);
  test::StartedProgram started = test::start_program(dir, {path});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  in_german(client);
  (void)client.call("ui.message.dismiss", JsonValue::object());
  const std::vector<std::string> texts = texts_drawn_now(client);
  const std::string german =
      "Die Datei ist UTF-16-Text mit einer ungeraden Anzahl von Bytes; ihr letztes Byte, ein halbes Zeichen, wurde "
      "verworfen.";
  // The bar is one row: the text, or its start and an ellipsis where it is long.
  const auto shows = [&](const std::string& t) {
    return t == german || (t.size() > 12 && t.ends_with("\u2026") && german.starts_with(t.substr(0, t.size() - 3)));
  };
  std::string all;
  for (const std::string& t : texts) all += "[" + t + "]";
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), shows)) << "the notice is not drawn in German: " << all;
  EXPECT_EQ(all.find("odd number of bytes"), std::string::npos) << all;
  const JsonValue report = test::control_call(client, "ui.inspect");
  const JsonValue* access = report.find("accessibility");
  ASSERT_NE(access, nullptr);
  std::vector<std::string> said;
  for (const JsonValue& a : access->find("announcements")->items()) said.push_back(a.as_string());
  EXPECT_NE(std::find(said.begin(), said.end(), german), said.end()) << "not announced in German";
  (void)test::control_call(client, "ui.screenshot",
                           R"({"path":")" + (std::filesystem::path(YXO_BINARY_DIR) / "notice-translated.png").string() + "\"}");
  (void)test::control_call(client, "app.quit");
  (void)started.program->wait_exit(10000);
}


// A real failure's detail from the zip reader is drawn in the message box in
// the interface language with the file's path as it is, and nothing of the
// reader's English is left.
TEST(ProgramNoticeLanguage, ATruncatedWorkbookIsRefusedInTheInterfaceLanguage) {
  test::ScratchDir dir("program-error-detail-language");
  const std::string path = dir.str("Quartal 3.xlsx");
  namespace x = io::xlsx::testing;
  x::WorkbookParts book;
  book.sheets.emplace_back("Data", R"(<worksheet xmlns=")" + std::string(x::kMainNs) +
                                       R"("><sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData></worksheet>)");
  const std::string whole = x::workbook_package(book);
  std::ofstream(path, std::ios::binary) << whole.substr(0, whole.size() / 2);
  test::StartedProgram started = test::start_program(dir, {path});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  in_german(client);
  const std::vector<std::string> texts = texts_drawn_now(client);
  const JsonValue report = test::control_call(client, "ui.inspect");
  EXPECT_NE(text_or_empty(report.find("message"), "text").find("end of central directory not found"), std::string::npos)
      << "the box holds the engine's message as it came";
  std::string all;
  for (const std::string& t : texts) all += t + "\n";
  const std::string german = "„" + path +
                             "“ kann nicht geöffnet werden: Die Datei ist kein gültiges ZIP-Paket: Ende des zentralen "
                             "Verzeichnisses nicht gefunden";
  EXPECT_NE(std::find(texts.begin(), texts.end(), german), texts.end()) << "the box is not drawn in German: " << all;
  for (const char* english : {"central directory", "not found", "can't open", "zip package"}) {
    EXPECT_EQ(all.find(english), std::string::npos) << english << " is drawn: " << all;
  }
  (void)test::control_call(client, "ui.screenshot",
                           R"({"path":")" + (std::filesystem::path(YXO_BINARY_DIR) / "notice-error-detail-de.png").string() + "\"}");
  (void)test::control_call(client, "app.quit");
  (void)started.program->wait_exit(10000);
}

// A save the system refuses, through the program's own chooser: the message
// box gives the path as it is and the system's reason in German.
TEST(ProgramNoticeLanguage, ASaveTheSystemRefusesIsToldInTheInterfaceLanguage) {
  const test::ScratchDir dir("program-save-refused-language");
  const std::string bin = test::path_without_dialog_helpers(dir);
  test::LaunchedProgram program(dir, {}, {"env", "-u", "DBUS_SESSION_BUS_ADDRESS", "PATH=" + bin});
  std::optional<int> ended;
  std::unique_ptr<mcp::ControlClient> started = program.connect(ended);
  if (test::ended_without_graphics(ended, program.log())) GTEST_SKIP() << "no X server or OpenGL";
  ASSERT_NE(started, nullptr) << program.log();
  mcp::ControlClient& client = *started;
  in_german(client);
  // Ctrl+S on a new book opens the chooser; the typed path names a folder that is not there.
  const std::string path = (dir.path() / "Kein Ordner" / "Mappe.xlsx").string();
  (void)test::control_call(client, "ui.key", R"({"key":"S","ctrl":true})");
  const JsonValue chooser = test::inspect_until(client, [](const JsonValue& r) {
    const JsonValue* d = r.find("dialog");
    return d != nullptr && d->is_object() && d->find("name") != nullptr && d->find("name")->as_string() == "fileChooser";
  });
  ASSERT_TRUE(chooser.find("dialog") != nullptr && chooser.find("dialog")->is_object()) << "no chooser";
  (void)test::control_call(client, "ui.key", R"({"key":"A","ctrl":true})");
  JsonValue typed = JsonValue::object();
  typed.set("text", path);
  (void)test::control_call(client, "ui.text", core::json::to_string(typed));
  (void)test::control_call(client, "ui.key", R"({"key":"Enter"})");
  const JsonValue report = test::inspect_until(client, [](const JsonValue& r) { return !text_or_empty(r.find("message"), "text").empty(); });
  EXPECT_EQ(text_or_empty(report.find("message"), "text"), path + ": No such file or directory");
  const std::vector<std::string> texts = texts_drawn_now(client);
  std::string all;
  for (const std::string& t : texts) all += t + "\n";
  EXPECT_NE(std::find(texts.begin(), texts.end(), path + ": Datei oder Verzeichnis nicht gefunden"), texts.end())
      << "the box is not drawn in German: " << all;
  EXPECT_EQ(all.find("No such file"), std::string::npos) << all;
  EXPECT_FALSE(std::filesystem::exists(path));
  (void)test::control_call(client, "ui.screenshot",
                           R"({"path":")" + (std::filesystem::path(YXO_BINARY_DIR) / "notice-save-refused-de.png").string() + "\"}");
  (void)test::control_call(client, "app.quit");
}

}  // namespace
}  // namespace tabloom::gui
