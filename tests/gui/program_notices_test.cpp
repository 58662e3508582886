// The real program under Xvfb: what the window says when it cannot do what
// was asked. A refusal reads as a person's sentence, never the engine's
// wording for scripts; a passing notice ("Nothing to paste.") is a toast
// that blocks no click, a refusal to read is a message box. Screenshots
// stay in the build folder (notice-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../io/xlsx/xlsx_test_util.h"
#include "core/json.h"
#include "program_launcher.h"
#include "program_screenshot.h"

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


// The notice bar and the message box are sized in interface points: at 200 %
// the bar is twice as tall around its twice as tall text, and the message
// box's badge is twice as wide, as every other part of the window is.
TEST(ProgramNoticeLanguage, TheNoticeBarAndTheMessageBoxGrowWithTheInterface) {
  test::ScratchDir dir("program-notice-scale");
  const std::string path = dir.str("halb.csv");
  std::ofstream(path, std::ios::binary) << std::string("\xFF\xFE" "a\0,\0b\0\n\0" "1\0,\0" "2", 15);
  test::StartedProgram started = test::start_program(dir, {path});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  struct Seen {
    double text_h = 0;
    int band = 0;      // rows of the bar's fill through the text's middle, left of it
    int badge = 0;     // pixels of the message box's badge
  };
  const auto seen_at = [&](int percent) {
    Seen seen;
    (void)test::control_call(client, "command",
                             R"({"command":"view.interfaceScale","params":{"percent":)" + std::to_string(percent) + "}}");
    // A refusal in a message box over the notice.
    (void)test::control_call(client, "ui.ribbon", R"({"click":"draw.inkToShape"})");
    (void)test::wait_glyphs_arrived(client);
    (void)test::control_call(client, "ui.drawnTexts", R"({"record":true})");
    test::wait_frames(client, 3);
    const JsonValue drawn = test::control_call(client, "ui.drawnTexts");
    (void)test::control_call(client, "ui.drawnTexts", R"({"record":false})");
    std::optional<std::array<double, 4>> box;
    for (const JsonValue& t : drawn.find("texts")->items()) {
      const JsonValue* b = t.find("box");
      const std::string& text = t.find("text")->as_string();
      // The notice, whole or ending in an ellipsis.
      if (b == nullptr || !b->is_object() || text.find("UTF-16 text") == std::string::npos) continue;
      box = std::array<double, 4>{b->find("x")->as_number().as_f64(), b->find("y")->as_number().as_f64(),
                                  b->find("w")->as_number().as_f64(), b->find("h")->as_number().as_f64()};
    }
    const io::testing::DecodedImage shot =
        test::kept_screenshot(client, "notice-scale-" + std::to_string(percent) + ".png");
    EXPECT_TRUE(box.has_value()) << percent << " %: the notice is not drawn";
    if (!box || shot.width == 0) return seen;
    seen.text_h = (*box)[3];
    // Just left of the text, between the icon and it, the bar's own fill.
    const auto x = static_cast<std::uint32_t>((*box)[0] - 3);
    const auto mid = static_cast<std::uint32_t>((*box)[1] + (*box)[3] / 2);
    const auto fill = shot.pixel(x, mid);
    const auto same = [&](std::uint32_t y) {
      const auto p = shot.pixel(x, y);
      return std::abs(p[0] - fill[0]) + std::abs(p[1] - fill[1]) + std::abs(p[2] - fill[2]) <= 6;
    };
    std::uint32_t top = mid;
    while (top > 0 && same(top - 1)) --top;
    std::uint32_t bottom = mid;
    while (bottom + 1 < shot.height && same(bottom + 1)) ++bottom;
    seen.band = static_cast<int>(bottom - top + 1);
    for (std::uint32_t y = 0; y < shot.height; ++y)
      for (std::uint32_t px = 0; px < shot.width; ++px) {
        const auto p = shot.pixel(px, y);
        if (std::abs(p[0] - 242) <= 4 && std::abs(p[1] - 195) <= 4 && std::abs(p[2] - 46) <= 4) ++seen.badge;
      }
    (void)client.call("ui.message.dismiss", JsonValue::object());
    return seen;
  };
  const Seen at100 = seen_at(100);
  const Seen at200 = seen_at(200);
  for (const Seen* s : {&at100, &at200}) {
    EXPECT_GE(s->band, s->text_h + 4) << "the bar is not taller than its text (" << s->band << " rows for a text "
                                      << s->text_h << " high)";
  }
  EXPECT_GE(at200.band, 1.8 * at100.band) << at100.band << " rows at 100 %, " << at200.band << " at 200 %";
  EXPECT_GT(at100.badge, 0) << "no badge drawn";
  EXPECT_GE(at200.badge, 3.2 * at100.badge) << at100.badge << " badge pixels at 100 %, " << at200.badge << " at 200 %";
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
