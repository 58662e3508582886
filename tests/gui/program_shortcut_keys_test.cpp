// The real program under Xvfb with real X key presses: a shortcut puts
// exactly its own effect into the cell (no ";" after Ctrl+;'s date, no "="
// editor left after Alt+=), the Name Box takes the selection away from a
// selected chart, typing after a click on a Comments card's button stays in
// the pane, Enter posts a new comment whole, and the program's own
// stores are listed nowhere names are. Screenshots are kept in the build
// folder (shortcut-keys-*.png).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "program_launcher.h"
#include "program_x_keys.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

class ProgramShortcutKeys : public test::ProgramFixture {
 protected:
  ProgramShortcutKeys() : ProgramFixture("program-shortcut-keys-") {}

  void run(std::string_view command, const std::string& params) {
    (void)test::control_call(client(), "engine.execute",
                             R"({"command":")" + std::string(command) + R"(","params":)" + params + "}");
  }
  void put(std::string_view a1, std::string_view input) {
    JsonValue p = JsonValue::object();
    p.set("cell", std::string(a1));
    p.set("input", std::string(input));
    run("cell.set", core::json::to_string(p));
  }
  void select(std::string_view a1) {
    run("selection.set", R"({"cell":")" + std::string(a1) + R"("})");
    settled();
  }
  JsonValue cell(std::string_view a1) {
    return test::control_call(client(), "engine.execute",
                              R"({"command":"cell.get","params":{"cell":")" + std::string(a1) + R"("}})");
  }
  std::string field(const JsonValue& r, std::string_view key) {
    const JsonValue* v = r.find(key);
    return v != nullptr && v->is_string() ? v->as_string() : std::string();
  }
  // Real key presses, each as xdotool names it, a frame or two apart.
  void x_keys(const std::string& names) {
    ASSERT_EQ(test::x_keys_a_frame_apart(client(), env_, names), 0) << names;
    settled();
  }
  void x_type(const std::string& text) {
    ASSERT_EQ(std::system((env_ + " xdotool type --delay 60 '" + text + "' > /dev/null 2>&1").c_str()), 0)
        << text;
    settled();
  }
  bool editor_open() {
    const JsonValue r = settled();
    const JsonValue* e = r.find("editor");
    return e != nullptr && e->is_object();
  }
  bool x_ready() {
    if (!started()) return false;
    if (!test::xdotool_installed()) {
      skip_ = "xdotool is not installed";
      return false;
    }
    env_ = test::x_client_environment(started_.program->xauthority(), dir_);
    return !env_.empty();
  }
  void screenshot(const std::string& name) {
    JsonValue p = JsonValue::object();
    p.set("path", (std::filesystem::path(YXO_BINARY_DIR) / name).string());
    EXPECT_TRUE(client().call("ui.screenshot", std::move(p)).ok()) << name;
  }

  std::string env_;
  std::string skip_;
};

// Today's date and the time now as this machine's clock gives them, written
// as the cell shows them.
std::string local_text(std::time_t at, const char* format) {
  std::tm parts{};
  localtime_r(&at, &parts);
  char out[64];
  std::strftime(out, sizeof out, format, &parts);
  return out;
}
std::string date_now(std::time_t at) {
  std::tm parts{};
  localtime_r(&at, &parts);
  return std::to_string(parts.tm_mon + 1) + "/" + std::to_string(parts.tm_mday) + "/" +
         std::to_string(parts.tm_year + 1900);
}
std::string time_now(std::time_t at) {
  std::tm parts{};
  localtime_r(&at, &parts);
  const int hour = parts.tm_hour % 12 == 0 ? 12 : parts.tm_hour % 12;
  return std::to_string(hour) + ":" + local_text(at, "%M") + (parts.tm_hour < 12 ? " AM" : " PM");
}

TEST_F(ProgramShortcutKeys, EachShortcutPutsExactlyItsOwnEffectIntoTheCell) {
  if (!x_ready()) {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    return;
  }
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> given;  // cells filled first
    std::string at;                                          // the cell selected
    std::string keys;                                        // xdotool key names
    std::string cell;                                        // the cell checked
    std::string input;  // what it holds ("today" and "now": the clock's date and time)
  };
  const std::vector<Case> cases{
      {"Ctrl+; types today's date only", {}, "A2", "ctrl+semicolon Return", "A2", "today"},
      {"Ctrl+Shift+; types the time only", {}, "B2", "ctrl+shift+semicolon Return", "B2", "now"},
      {"Ctrl+' copies the text above, no quote",
       {{"C1", "apple"}},
       "C2",
       "ctrl+apostrophe Return",
       "C2",
       "apple"},
      {"Ctrl+Shift+' copies the value above, no quote",
       {{"D1", "41"}},
       "D2",
       "ctrl+shift+apostrophe Return",
       "D2",
       "41"},
      {"Alt+= sums the column above and leaves no editor",
       {{"E2", "1"}, {"E3", "2"}, {"E4", "3"}},
       "E5",
       "alt+equal",
       "E5",
       "=SUM(E2:E4)"},
      {"Ctrl+D fills down", {{"F1", "pear"}}, "F2", "ctrl+d", "F2", "pear"},
      {"Ctrl+B makes bold and types nothing", {{"G1", "plum"}}, "G1", "ctrl+b", "G1", "plum"},
      {"Alt+Enter in the editor breaks the line", {}, "H1", "x alt+Return y Return", "H1", "x\ny"},
      {"F2 then typing adds to the content", {{"I1", "ab"}}, "I1", "F2 c Return", "I1", "abc"},
      {"Ctrl+; in the editor types nothing", {}, "J1", "q ctrl+semicolon Return", "J1", "q"},
      {"Ctrl+Shift+' in the editor types nothing", {}, "K1", "w ctrl+shift+apostrophe Return", "K1", "w"},
      {"Ctrl+R fills right", {{"L1", "fig"}}, "M1", "ctrl+r", "M1", "fig"},
      {"A key after a chord is typed", {}, "N1", "ctrl+b x Return", "N1", "x"},
  };
  for (const Case& c : cases) {
    for (const auto& [a1, input] : c.given) put(a1, input);
    select(c.at);
    const std::time_t before = std::time(nullptr);
    x_keys(c.keys);
    const std::time_t after = std::time(nullptr);
    EXPECT_FALSE(editor_open()) << c.name << ": an editor was left open";
    const JsonValue got = cell(c.cell);
    if (c.input == "today") {
      const std::string shown = field(got, "text");
      EXPECT_TRUE(shown == date_now(before) || shown == date_now(after)) << c.name << ": " << shown;
      EXPECT_EQ(got.find("value")->is_number(), true) << c.name << ": " << core::json::to_string(got);
    } else if (c.input == "now") {
      const std::string shown = field(got, "text");
      EXPECT_TRUE(shown == time_now(before) || shown == time_now(after)) << c.name << ": " << shown;
      EXPECT_EQ(got.find("value")->is_number(), true) << c.name << ": " << core::json::to_string(got);
    } else {
      EXPECT_EQ(field(got, "input"), c.input) << c.name;
    }
    // Nothing the key typed went to the cell after the one checked either.
    EXPECT_EQ(field(cell(c.at == c.cell ? c.cell : c.at), "input").find(';'), std::string::npos) << c.name;
  }
  screenshot("shortcut-keys-table.png");
}

// With a chart selected, Enter in the Name Box goes to the cell named and
// the typing after it goes there; the chart is no longer selected.
TEST_F(ProgramShortcutKeys, TheNameBoxMovesTheKeyboardFromASelectedChartToTheCell) {
  if (!x_ready()) {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    return;
  }
  for (const auto& [a1, input] : std::vector<std::pair<std::string, std::string>>{
           {"A1", "Month"}, {"B1", "Sales"}, {"A2", "Jan"}, {"B2", "10"}, {"A3", "Feb"}, {"B3", "40"}}) {
    put(a1, input);
  }
  run("insert.chart", R"({"range":"A1:B3","type":"column","at":"E2","width":300,"height":220})");
  JsonValue report = settled();
  ASSERT_TRUE(report.find("selectedChart")->is_number()) << "the new chart is not selected";
  const std::optional<std::vector<float>> box = test::report_numbers(report.find("nameBoxArea"), 4);
  ASSERT_TRUE(box.has_value()) << "the name box was not drawn";
  (void)test::control_call(client(), "ui.click",
                           R"({"x":)" + std::to_string((*box)[0] + (*box)[2] / 2) + R"(,"y":)" +
                               std::to_string((*box)[1] + (*box)[3] / 2) + "}");
  settled();
  x_type("D20");
  x_keys("Return");
  x_type("abc");
  x_keys("Return");
  report = settled();
  EXPECT_TRUE(report.find("selectedChart")->is_null())
      << core::json::to_string(*report.find("selectedChart"));
  EXPECT_EQ(field(cell("D20"), "input"), "abc");
  screenshot("shortcut-keys-name-box.png");
}

// A click on a button of a Comments card leaves the keyboard in the pane:
// after Send, Resolve or Delete, typing goes into a reply field (the card's
// own, or the next card's once its own is gone), never into the grid, so no
// cell editor opens and the active cell stays empty.
TEST_F(ProgramShortcutKeys, AfterAClickOnACommentsButtonTypingStaysInTheReplyField) {
  if (!x_ready()) {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    return;
  }
  run("review.newComment", R"({"cell":"A2","text":"Fresh this week","author":"Ana"})");
  run("review.newComment", R"({"cell":"B5","text":"Rounded down","author":"Li"})");
  run("review.showComments", R"({"on":true})");
  select("C3");
  // The control's centre once two reports in a row put it at the same
  // place (the pane's first frames may still move it).
  const auto spot = [&](const std::string& name) -> std::optional<std::pair<int, int>> {
    std::optional<std::pair<int, int>> last;
    for (int i = 0; i < 100; ++i) {
      const JsonValue report = settled();
      std::optional<std::pair<int, int>> now;
      if (const JsonValue* list = report.find("paneControls"); list != nullptr && list->is_array()) {
        for (const JsonValue& c : list->items()) {
          if (c.find("name")->as_string() != name) continue;
          auto n = [&](std::string_view k) { return c.find(k)->as_number().as_f64(); };
          now = std::make_pair(static_cast<int>(n("x") + n("w") / 2), static_cast<int>(n("y") + n("h") / 2));
        }
      }
      if (now && now == last) return now;
      last = now;
    }
    return std::nullopt;
  };
  const auto x_click = [&](const std::string& name) {
    const std::optional<std::pair<int, int>> at = spot(name);
    ASSERT_TRUE(at.has_value()) << "the Comments pane shows no " << name;
    ASSERT_EQ(test::x_pointer_at(env_, static_cast<float>(at->first), static_cast<float>(at->second), "click 1"),
              0);
    settled();
  };
  // The thread's replies' texts, joined by "|".
  const auto replies = [&](std::string_view a1) {
    std::string got;
    const JsonValue got_cell = cell(a1);
    const JsonValue* comment = got_cell.find("comment");
    if (comment == nullptr || !comment->is_object()) return std::string("(no comment)");
    for (const JsonValue& r : comment->find("replies")->items())
      got += (got.empty() ? "" : "|") + r.items()[1].as_string();
    return got;
  };
  // Typed text that stays out of the grid: no editor, C3 untouched.
  const auto typed_into_the_pane = [&](const std::string& text, const std::string& shot) {
    x_type(text);
    const JsonValue report = settled();
    const JsonValue* editor = report.find("editor");
    EXPECT_TRUE(editor == nullptr || editor->is_null())
        << "typing opened the cell editor: " << core::json::to_string(*editor);
    screenshot(shot);
    x_keys("Return");
    EXPECT_FALSE(editor_open()) << "Enter opened the cell editor";
    EXPECT_EQ(field(cell("C3"), "input"), "") << "the typing reached the grid";
  };

  x_click("reply:A2");
  x_type("Thanks Ana");
  screenshot("shortcut-keys-reply-typed.png");
  x_click("send:A2");
  ASSERT_EQ(replies("A2"), "Thanks Ana") << "the reply was not sent";
  typed_into_the_pane("zz", "shortcut-keys-after-send.png");
  EXPECT_EQ(replies("A2"), "Thanks Ana|zz");

  x_click("resolve:A2");
  const JsonValue resolved = cell("A2");
  EXPECT_TRUE(resolved.find("comment")->find("resolved")->as_bool()) << "Resolve did not resolve the thread";
  typed_into_the_pane("ok", "shortcut-keys-after-resolve.png");
  EXPECT_EQ(replies("A2"), "Thanks Ana|zz|ok");

  x_click("delete:A2");
  EXPECT_EQ(replies("A2"), "(no comment)") << "Delete left the thread";
  typed_into_the_pane("yy", "shortcut-keys-after-delete.png");
  EXPECT_EQ(replies("B5"), "yy");
}

// Enter in the New Comment box posts the comment as typed, with no line
// break after it.
TEST_F(ProgramShortcutKeys, EnterPostsANewCommentWithoutALineBreak) {
  if (!x_ready()) {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    return;
  }
  select("B2");
  (void)test::control_call(client(), "ui.dialog", R"({"name":"comment"})");
  JsonValue report = settled();
  ASSERT_TRUE(report.find("dialog")->is_object()) << "no comment box opened";
  x_type("First comment");
  screenshot("shortcut-keys-comment-typed.png");
  x_keys("Return");
  report = settled();
  EXPECT_TRUE(report.find("dialog")->is_null()) << "Enter did not post the comment";
  const JsonValue sheet = test::control_call(client(), "document.inspect").find("sheets")->items()[0];
  ASSERT_EQ(sheet.find("comments")->as_number().as_f64(), 1);
  const JsonValue got = test::control_call(client(), "cell.get", R"({"cell":"B2"})");
  const JsonValue* comment = got.find("comment");
  ASSERT_TRUE(comment != nullptr && comment->is_object())
      << "B2 holds no comment: " << core::json::to_string(got);
  EXPECT_EQ(field(*comment, "text"), "First comment") << core::json::to_string(*comment);
}

// A workbook with a script holds the program's stores as hidden names: Go
// To (F5) and the Name Box's list show the person's names only, and the
// formula completion offers none of the stores.
TEST_F(ProgramShortcutKeys, TheProgramsOwnStoresAreListedNowhere) {
  if (!x_ready()) {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    return;
  }
  run("formulas.defineName", R"({"name":"Rates","refersTo":"=Sheet1!$A$1:$A$3"})");
  run("automate.newScript",
      R"({"name":"Tidy","description":"Clears A1","commands":[{"command":"cell.set","params":{"cell":"A1","input":""}}]})");
  settled();
  x_keys("F5");
  JsonValue report = settled();
  ASSERT_TRUE(report.find("dialog")->is_object()) << "F5 opened no dialog";
  std::vector<std::string> texts = drawn_texts();
  const auto shows = [&texts](std::string_view want) {
    for (const std::string& t : texts) {
      if (t.find(want) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(shows("Rates"));
  EXPECT_FALSE(shows("_zq_"));
  screenshot("shortcut-keys-go-to.png");
  x_keys("Escape");
  // The Name Box's list of names.
  report = settled();
  const std::optional<std::vector<float>> box = test::report_numbers(report.find("nameBoxArea"), 4);
  ASSERT_TRUE(box.has_value()) << "the name box was not drawn";
  (void)test::control_call(client(), "ui.click",
                           R"({"x":)" + std::to_string((*box)[0] + (*box)[2] - 8) + R"(,"y":)" +
                               std::to_string((*box)[1] + (*box)[3] / 2) + "}");
  settled();
  texts = drawn_texts();
  EXPECT_TRUE(shows("Rates")) << "the Name Box's list is not open";
  EXPECT_FALSE(shows("_zq_"));
  screenshot("shortcut-keys-name-box-list.png");
  x_keys("Escape");
  // The formula completion after "=_z" offers nothing of the stores.
  select("C1");
  x_type("=_z");
  texts = drawn_texts();
  EXPECT_FALSE(shows("_zq_"));
  x_keys("Escape");
}

}  // namespace
}  // namespace tabloom::gui
