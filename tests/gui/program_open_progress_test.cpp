// The real program under Xvfb started with a workbook file large enough to
// take seconds to read: the window draws first, with the open's progress
// and Cancel, and the workbook's cells only once it is read; Cancel leaves
// the empty book and a program that goes on answering, and quitting does
// not wait for the abandoned read.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/i18n/translate.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

// Rows of the generated file: enough to be read for well over a second
// under test, while the window has long drawn its first frame.
constexpr int kRows = 800000;

// "Item 1,1.25,3,Widget,0.5" and on: five columns of text and numbers.
std::string write_large_csv(const test::ScratchDir& dir, const std::string& name = "large.csv") {
  const std::string path = dir.str(name);
  std::ofstream out(path, std::ios::binary);
  std::string chunk;
  for (int i = 1; i <= kRows; ++i) {
    chunk += "Item " + std::to_string(i) + "," + std::to_string(i) + ".25," + std::to_string(i * 3) + ",Widget,0.5\n";
    if (chunk.size() > (1u << 20)) {
      out << chunk;
      chunk.clear();
    }
  }
  out << chunk;
  return path;
}

JsonValue opening_of(const JsonValue& report) {
  const JsonValue* o = report.find("opening");
  return o != nullptr ? *o : JsonValue();
}

// The report once the progress window has drawn its bar and Cancel; null
// when the open ended first or never showed within the wait.
JsonValue wait_progress_drawn(mcp::ControlClient& client) {
  for (int waited = 0; waited < test::kProgramWaitMs; waited += 20) {
    core::Result<JsonValue> r = client.call("ui.inspect", JsonValue::object());
    if (!r.ok()) return JsonValue();
    const JsonValue o = opening_of(r.value());
    if (o.is_object() && o.find("bar") != nullptr && o.find("cancel") != nullptr) return r.value();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return JsonValue();
}

// Frames run until no open is under way (up to `ms`); false when one still is.
bool wait_open_ended(mcp::ControlClient& client, int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    core::Result<JsonValue> r = client.call("ui.inspect", JsonValue::object());
    if (!r.ok()) return false;
    if (opening_of(r.value()).is_null()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The texts the grid drew over A1:A2 in its last frame.
std::vector<std::string> grid_texts(mcp::ControlClient& client) {
  std::vector<std::string> out;
  const JsonValue r = test::control_call(client, "ui.inspect", R"({"range":"A1:A2"})");
  const JsonValue* view = r.find("sheetView");
  const JsonValue* list = view != nullptr ? view->find("displayList") : nullptr;
  if (list == nullptr || !list->is_array()) return out;
  for (const JsonValue& s : list->items()) {
    if (const JsonValue* t = s.find("text"); t != nullptr && t->is_string()) out.push_back(t->as_string());
  }
  return out;
}

bool contains(const std::vector<std::string>& texts, std::string_view text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The texts drawn on one screen since the last ask.
std::vector<std::string> screen_texts(mcp::ControlClient& client, std::string_view screen) {
  std::vector<std::string> out;
  const JsonValue r = test::control_call(client, "ui.drawnTexts");
  const JsonValue* texts = r.find("texts");
  if (texts == nullptr || !texts->is_array()) return out;
  for (const JsonValue& t : texts->items()) {
    const JsonValue* s = t.find("screen");
    if (s != nullptr && s->as_string() == screen) out.push_back(t.find("text")->as_string());
  }
  return out;
}

std::string a1_value(mcp::ControlClient& client) {
  const JsonValue r = test::control_call(client, "cell.get", R"({"cell":"A1"})");
  const JsonValue* v = r.find("value");
  return v != nullptr && v->is_string() ? v->as_string() : std::string();
}

TEST(ProgramOpenProgress, ALargeFileShowsItsProgressFirstAndCancelKeepsTheEmptyBook) {
  test::ScratchDir dir("open-progress-cancel");
  const std::string file = write_large_csv(dir);
  test::StartedProgram started = test::start_program(dir, {file});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::control_call(client, "ui.drawnTexts", R"({"record":true})");

  const JsonValue shown = wait_progress_drawn(client);
  ASSERT_TRUE(shown.is_object()) << "no progress window while the file is read\n" << started.program->log();
  // The window was up and drawing while the file was read: the progress
  // with the file's name and Cancel, drawn since the texts were first
  // recorded (the window may have been placed before that, and several
  // requests can be answered in one frame: frames run until they show).
  std::vector<std::string> progress = screen_texts(client, "Opening");
  for (int waited = 0;
       waited < test::kProgramWaitMs && !(contains(progress, "large.csv") && contains(progress, "Cancel"));
       waited += 20) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (std::string& t : screen_texts(client, "Opening")) progress.push_back(std::move(t));
  }
  // Cancel, clicked where it was drawn.
  const JsonValue opening = opening_of(shown);
  EXPECT_EQ(opening.find("name")->as_string(), "large.csv");
  const std::vector<JsonValue>& rect = opening.find("cancel")->items();
  ASSERT_EQ(rect.size(), 4u);
  const double x = rect[0].as_number().as_f64() + rect[2].as_number().as_f64() / 2;
  const double y = rect[1].as_number().as_f64() + rect[3].as_number().as_f64() / 2;
  (void)test::control_call(client, "ui.click", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}");
  // The progress over the grid of the empty book, not yet the file's cells.
  ASSERT_TRUE(shown.find("grid") != nullptr && shown.find("grid")->is_array());
  EXPECT_TRUE(contains(progress, "large.csv")) << "the file's name over the bar";
  EXPECT_TRUE(contains(progress, "Cancel"));
  // The read is abandoned, not waited for: its cells and its log line never come.
  ASSERT_TRUE(wait_open_ended(client, test::kProgramWaitMs)) << "Cancel was pressed and the open went on";
  EXPECT_FALSE(contains(grid_texts(client), "Item 1"));
  EXPECT_EQ(a1_value(client), "");
  // The toast is drawn in the frames after Cancel: frames run until it shows.
  const std::string cancelled = "large.csv: the open was cancelled; the file was not opened.";
  std::vector<std::string> toast;
  for (int waited = 0; waited < test::kProgramWaitMs && !contains(toast, cancelled); waited += 20) {
    test::wait_frames(client, 1);
    for (std::string& t : screen_texts(client, "Toast")) toast.push_back(std::move(t));
  }
  EXPECT_TRUE(contains(toast, cancelled))
      << started.program->log();

  // The empty book stays, and the program goes on answering and editing.
  (void)test::control_call(client, "cell.set", R"({"cell":"A1","input":"kept"})");
  EXPECT_EQ(a1_value(client), "kept");
  const JsonValue doc = test::control_call(client, "document.inspect");
  ASSERT_TRUE(doc.find("title") != nullptr) << core::json::to_string(doc);
  EXPECT_EQ(doc.find("title")->as_string(), "Book1");
  EXPECT_EQ(started.program->log().find("large.csv read in"), std::string::npos)
      << "the cancelled read is never taken in";
  EXPECT_EQ(started.program->log().find("large.csv shown"), std::string::npos) << "nor shown";

  // Quitting does not wait for the read still under way.
  (void)client.call("app.quit", JsonValue::object());
  EXPECT_EQ(started.program->wait_exit(test::kProgramWaitMs), std::optional<int>(0)) << started.program->log();
}

// A drawn text's box height, its size in pixels and how far it was cut.
struct DrawnTitle {
  double h = 0, pixels = 0, overrun = 0;
};

// The drawn `text` on `screen` that tells its box, in the frames drawn from
// now until it shows (at most a few seconds).
std::optional<DrawnTitle> drawn_title(mcp::ControlClient& client, std::string_view screen, std::string_view text) {
  (void)test::control_call(client, "ui.drawnTexts");  // what earlier frames drew
  for (int waited = 0; waited < 5000; waited += 20) {
    test::wait_frames(client, 1);
    const JsonValue r = test::control_call(client, "ui.drawnTexts");
    for (const JsonValue& t : r.find("texts")->items()) {
      if (t.find("screen")->as_string() != screen || t.find("text")->as_string() != text) continue;
      const JsonValue* b = t.find("box");
      if (b == nullptr || !b->is_object()) continue;
      const JsonValue* over = t.find("overrun");
      return DrawnTitle{b->find("h")->as_number().as_f64(), t.find("pixels")->as_number().as_f64(),
                        over != nullptr ? over->as_number().as_f64() : 0.0};
    }
  }
  return std::nullopt;
}

// The open's progress window titles itself as the Open dialog does, in the
// dialogs' heading font, and shows its title whole, in English, German and
// Korean at 100 % and 200 %.
TEST(ProgramOpenProgress, TheProgressWindowTitleIsInTheDialogHeadingAndWhole) {
  test::ScratchDir dir("open-progress-title");
  const std::string file = write_large_csv(dir);
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::control_call(client, "ui.resize", R"({"width":1440,"height":900})");
  (void)test::control_call(client, "ui.drawnTexts", R"({"record":true})");
  int checked = 0;
  for (const i18n::Language language : {i18n::Language::en, i18n::Language::de, i18n::Language::ko}) {
    const std::string code(i18n::code(language));
    if (language == i18n::Language::ko && !east_asian_font(code)) continue;  // no face for its letters here
    (void)test::control_call(client, "command",
                             R"({"command":"app.language.set","params":{"language":")" + code + R"("}})");
    const std::string title(i18n::translate(language, "Open"));
    double bar_at_100 = 0;  // the bar's height at 100 %
    for (const int scale : {100, 200}) {
      SCOPED_TRACE(code + " at " + std::to_string(scale) + " %");
      (void)test::control_call(client, "command",
                               R"({"command":"view.interfaceScale","params":{"percent":)" + std::to_string(scale) + "}}");
      (void)test::control_call(client, "ui.dialog", R"({"name":"fileChooser","purpose":"open"})");
      (void)test::wait_glyphs_arrived(client);
      const std::optional<DrawnTitle> dialog = drawn_title(client, "Dialog: fileChooser", title);
      ASSERT_TRUE(dialog.has_value()) << "the Open dialog's title is not drawn where it can be measured";
      JsonValue typed = JsonValue::object();
      typed.set("text", file);
      (void)test::control_call(client, "ui.text", core::json::to_string(typed));
      (void)test::control_call(client, "ui.key", R"({"key":"Enter"})");
      const JsonValue shown = wait_progress_drawn(client);
      ASSERT_TRUE(shown.is_object()) << "no progress window while the file is read\n" << started.program->log();
      const std::optional<DrawnTitle> progress = drawn_title(client, "Opening", title);
      if (scale == 200 && language == i18n::Language::de)
        (void)test::save_screenshot(client, "open-progress", "open-progress-title-de-200.png");
      const JsonValue opening = opening_of(shown);
      // The bar grows with the interface as the texts around it do.
      const std::vector<JsonValue>& bar = opening.find("bar")->items();
      ASSERT_EQ(bar.size(), 4u);
      if (scale == 100) bar_at_100 = bar[3].as_number().as_f64();
      if (scale == 200) {
        EXPECT_NEAR(bar[3].as_number().as_f64(), 2 * bar_at_100, 1.0) << "the bar's height";
      }
      const std::vector<JsonValue>& rect = opening.find("cancel")->items();
      ASSERT_EQ(rect.size(), 4u);
      const double x = rect[0].as_number().as_f64() + rect[2].as_number().as_f64() / 2;
      const double y = rect[1].as_number().as_f64() + rect[3].as_number().as_f64() / 2;
      (void)test::control_call(client, "ui.click", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}");
      ASSERT_TRUE(wait_open_ended(client, test::kProgramWaitMs)) << "Cancel was pressed and the open went on";
      ASSERT_TRUE(progress.has_value()) << "the progress window's title is not drawn in the heading font";
      // The heading font at the dialog title's size, and nothing of it cut.
      EXPECT_NEAR(progress->pixels, dialog->pixels, 0.01);
      EXPECT_NEAR(progress->h, dialog->h, 1.0);
      EXPECT_EQ(progress->overrun, 0.0) << "the title is cut by " << progress->overrun << " px";
      ++checked;
    }
  }
  EXPECT_GE(checked, 4);
  (void)client.call("app.quit", JsonValue::object());
  EXPECT_EQ(started.program->wait_exit(test::kProgramWaitMs), std::optional<int>(0)) << started.program->log();
}

TEST(ProgramOpenProgress, ALargeFileOpenedOnTheWorkerDrawsItsCells) {
  test::ScratchDir dir("open-progress-cells");
  const std::string file = write_large_csv(dir);
  test::StartedProgram started = test::start_program(dir, {file});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;

  ASSERT_TRUE(wait_progress_drawn(client).is_object()) << started.program->log();
  EXPECT_FALSE(contains(grid_texts(client), "Item 1")) << "the cells come after the progress";
  ASSERT_TRUE(wait_open_ended(client, 120000)) << started.program->log();
  test::wait_frames(client, 2);
  EXPECT_EQ(a1_value(client), "Item 1");
  const std::vector<std::string> cells = grid_texts(client);
  EXPECT_TRUE(contains(cells, "Item 1"));
  EXPECT_TRUE(contains(cells, "Item 2"));
  // The opened book took the empty one's place.
  const JsonValue doc = test::control_call(client, "document.inspect");
  EXPECT_EQ(doc.find("title")->as_string(), "large.csv");
  const std::string log = started.program->log();
  EXPECT_LT(log.find("first frame painted"), log.find("large.csv read in")) << log;
  // The first frame that shows the book tells when on the program's clock,
  // as the first frame does (the start-up script reads both lines).
  const std::size_t shown_at = log.find("large.csv shown ");
  ASSERT_NE(shown_at, std::string::npos) << log;
  EXPECT_LT(log.find("large.csv read in"), shown_at) << log;
  const std::string shown_line = log.substr(shown_at, log.find('\n', shown_at) - shown_at);
  EXPECT_TRUE(std::regex_match(shown_line, std::regex(R"(large\.csv shown [0-9]+ ms after start)"))) << shown_line;

  (void)client.call("app.quit", JsonValue::object());
  EXPECT_EQ(started.program->wait_exit(test::kProgramWaitMs), std::optional<int>(0));
}

TEST(ProgramOpenProgress, ALargeFileThatCannotBeReadSaysWhyAndKeepsTheEmptyBook) {
  test::ScratchDir dir("open-progress-broken");
  // A package's signature, then bytes no reader takes, past the size read on the worker.
  const std::string file = dir.str("broken.xlsx");
  {
    std::ofstream out(file, std::ios::binary);
    std::string bytes = "PK\x03\x04";
    std::uint32_t seed = 12345;
    while (bytes.size() < (std::size_t{3} << 19)) {
      seed = seed * 1664525u + 1013904223u;
      bytes.push_back(static_cast<char>(seed >> 24));
    }
    out << bytes;
  }
  test::StartedProgram started = test::start_program(dir, {file});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  ASSERT_TRUE(wait_open_ended(client, 60000)) << started.program->log();
  // The message box comes with the open's end; frames run until it shows,
  // so that a slow machine's late frame is no failure.
  JsonValue report;
  const JsonValue* message = nullptr;
  for (int waited = 0; waited <= test::kProgramWaitMs; waited += 50) {
    test::wait_frames(client, 1);
    report = test::control_call(client, "ui.inspect");
    message = report.find("message");
    if (message != nullptr && message->is_object()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_NE(started.program->log().find("opening broken.xlsx on a worker"), std::string::npos)
      << started.program->log();
  ASSERT_TRUE(message != nullptr && message->is_object())
      << "the failure is told in the message box; the toast was "
      << (report.find("toast") != nullptr ? core::json::to_string(*report.find("toast")) : std::string("absent"))
      << "\n" << started.program->log();
  const std::string text = message->find("text")->as_string();
  EXPECT_NE(text.find("broken.xlsx"), std::string::npos) << text;
  EXPECT_EQ(text.find("file.open"), std::string::npos) << "no command id in what the person reads: " << text;
  EXPECT_EQ(test::control_call(client, "document.inspect").find("title")->as_string(), "Book1");
  (void)client.call("app.quit", JsonValue::object());
  EXPECT_EQ(started.program->wait_exit(test::kProgramWaitMs), std::optional<int>(0)) << started.program->log();
}


// Two large files at once: the second is refused with a message while the
// first is read (the window goes on drawing and answering), and Cancel
// stops the first read between its rows instead of reading on to its end.
TEST(ProgramOpenProgress, ASecondLargeFileIsRefusedAndCancelStopsTheRead) {
  test::ScratchDir dir("open-progress-second");
  const std::string first = write_large_csv(dir);
  const std::string second = write_large_csv(dir, "second.csv");
  test::StartedProgram started = test::start_program(dir, {first, second});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  JsonValue shown = wait_progress_drawn(client);
  ASSERT_TRUE(shown.is_object()) << "no progress window while the file is read\n" << started.program->log();
  EXPECT_EQ(opening_of(shown).find("name")->as_string(), "large.csv");
  const JsonValue report = test::inspect_until(client, [](const JsonValue& r) {
    const JsonValue* m = r.find("message");
    return m != nullptr && m->is_object();
  });
  ASSERT_TRUE(report.find("message")->is_object()) << started.program->log();
  EXPECT_EQ(report.find("message")->find("text")->as_string(),
            "large.csv is still being opened. Wait until it is open, or cancel it, and then open second.csv again.");
  EXPECT_EQ(opening_of(report).find("name")->as_string(), "large.csv") << "the first read goes on";
  (void)test::save_screenshot(client, "left-open", "open-second-large-file-refused.png");
  (void)test::control_call(client, "ui.message.dismiss");

  shown = wait_progress_drawn(client);
  ASSERT_TRUE(shown.is_object()) << started.program->log();
  const JsonValue opening = opening_of(shown);
  const std::vector<JsonValue>& rect = opening.find("cancel")->items();
  ASSERT_EQ(rect.size(), 4u);
  const double x = rect[0].as_number().as_f64() + rect[2].as_number().as_f64() / 2;
  const double y = rect[1].as_number().as_f64() + rect[3].as_number().as_f64() / 2;
  (void)test::control_call(client, "ui.click", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}");
  ASSERT_TRUE(wait_open_ended(client, 5000));
  // The worker says how its read ended (up to a minute on a loaded machine).
  std::string log = started.program->log();
  for (int waited = 0; waited < 60000 && log.find("large.csv: the read") == std::string::npos; waited += 50) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    log = started.program->log();
  }
  EXPECT_NE(log.find("large.csv: the read stopped at the cancel"), std::string::npos) << log;
  EXPECT_EQ(log.find("read went on to its end"), std::string::npos) << log;
  EXPECT_EQ(log.find("second.csv read in"), std::string::npos) << "the refused file is never read";
  EXPECT_EQ(a1_value(client), "");
  (void)client.call("app.quit", JsonValue::object());
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

}  // namespace
}  // namespace tabloom::gui
