// The real program under Xvfb, typed into as a person types: text typed
// while a chart is selected stays out of the hidden active cell, the New
// Comment box takes the keyboard as it opens, and a row typed with Tab ends
// with Enter back in its first column. Screenshots are kept in the build
// folder (typing-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "program_launcher.h"
#include "program_x_keys.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

class ProgramTyping : public test::ProgramFixture {
 protected:
  ProgramTyping() : ProgramFixture("program-typing-") {}

  void type(const std::string& text) {
    JsonValue p = JsonValue::object();
    p.set("text", text);
    (void)test::control_call(client(), "ui.text", core::json::to_string(p));
    settled();
  }
  void key(std::string_view name) {
    (void)test::control_call(client(), "ui.key", R"({"key":")" + std::string(name) + R"("})");
    settled();
  }
  void click_cell(std::string_view a1) {
    (void)test::control_call(client(), "ui.cell.click", R"({"cell":")" + std::string(a1) + R"("})");
    settled();
  }
  std::string cell(std::string_view a1) {
    const JsonValue r = test::control_call(client(), "cell.get", R"({"cell":")" + std::string(a1) + R"("})");
    const JsonValue* t = r.find("text");
    return t != nullptr && t->is_string() ? t->as_string() : std::string();
  }
  std::string active_cell() {
    settled();
    const JsonValue r = test::control_call(client(), "document.inspect");
    const JsonValue* a = r.find("activeCell");
    return a != nullptr && a->is_string() ? a->as_string() : core::json::to_string(r);
  }
  // The active cell once it is `want`, or what it is after two seconds.
  std::string active_becomes(std::string_view want) {
    std::string now = active_cell();
    for (int i = 0; i < 100 && now != want; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      now = active_cell();
    }
    return now;
  }
  void select(std::string_view a1) {
    test::control_call(client(), "engine.execute",
                       R"({"command":"selection.set","params":{"cell":")" + std::string(a1) + R"("}})");
    settled();
  }
  const JsonValue first_sheet() {
    const JsonValue r = test::control_call(client(), "document.inspect");
    return r.find("sheets")->items()[0];
  }
  void screenshot(const std::string& name) {
    JsonValue p = JsonValue::object();
    p.set("path", (std::filesystem::path(YXO_BINARY_DIR) / name).string());
    EXPECT_TRUE(client().call("ui.screenshot", std::move(p)).ok()) << name;
  }
};

bool holds(const std::vector<std::string>& texts, std::string_view want) {
  for (const std::string& t : texts) {
    if (t.find(want) != std::string::npos) return true;
  }
  return false;
}

TEST_F(ProgramTyping, TextTypedWhileAChartIsSelectedNeverReachesTheHiddenActiveCell) {
  if (!started()) return;
  for (const auto& [a1, input] : std::vector<std::pair<std::string, std::string>>{
           {"A1", "Month"}, {"B1", "Sales"}, {"A2", "Jan"}, {"B2", "10"}, {"A3", "Feb"}, {"B3", "40"}}) {
    test::control_call(client(), "engine.execute",
                       R"({"command":"cell.set","params":{"cell":")" + a1 + R"(","input":")" + input + R"("}})");
  }
  test::control_call(client(), "engine.execute",
                     R"({"command":"insert.chart","params":{"range":"A1:B3","type":"column","at":"E2","width":300,"height":220}})");
  click_cell("C5");
  ASSERT_EQ(active_cell(), "C5");
  // A press inside the chart, away from its title and plot edges, selects it.
  const std::optional<test::CellBox> e2 = test::cell_box(client(), "E2");
  ASSERT_TRUE(e2.has_value());
  const JsonValue view = *test::control_call(client(), "ui.inspect").find("sheetView")->find("viewport");
  const double zoom = view.find("zoom")->as_number().as_f64();
  (void)test::control_call(client(), "ui.click",
                           R"({"x":)" + std::to_string(e2->x + 40 * zoom) + R"(,"y":)" + std::to_string(e2->y + 200 * zoom) + "}");
  JsonValue report = settled();
  ASSERT_TRUE(report.find("selectedChart")->is_number()) << core::json::to_string(*report.find("selectedChart"));

  type("oops");
  key("Enter");
  report = settled();
  EXPECT_EQ(cell("C5"), "");
  EXPECT_TRUE(report.find("selectedChart")->is_number());
  EXPECT_FALSE(holds(drawn_texts(), "oops"));
  const JsonValue sheet = first_sheet();
  EXPECT_EQ(sheet.find("cells")->as_number().as_f64(), 6);
  EXPECT_EQ(sheet.find("charts")->items().size(), 1u);
  screenshot("typing-chart-selected.png");

  // Back on the grid, typing goes to the cell again.
  click_cell("C5");
  type("ok");
  key("Enter");
  EXPECT_EQ(cell("C5"), "ok");
}

TEST_F(ProgramTyping, TheNewCommentBoxTakesTheKeyboardWhenItOpens) {
  if (!started()) return;
  click_cell("B2");
  (void)test::control_call(client(), "ui.ribbon", R"({"tab":"Review"})");
  settled();
  (void)test::control_call(client(), "ui.ribbon", R"({"click":"dialog:comment:threaded"})");
  JsonValue report = settled();
  ASSERT_TRUE(report.find("dialog")->is_object()) << "no comment box opened";
  EXPECT_EQ(report.find("dialog")->find("name")->as_string(), "comment");

  type("Check this");
  report = settled();
  EXPECT_EQ(report.find("dialog")->find("values")->find("text")->as_string(), "Check this");
  EXPECT_EQ(cell("B2"), "");
  screenshot("typing-new-comment.png");
  ASSERT_TRUE(client().call("ui.dialog.confirm", JsonValue::object()).ok());
  settled();
  EXPECT_EQ(first_sheet().find("comments")->as_number().as_f64(), 1);
}

// Real X keys: a header row and a data row typed with Tab each end, on
// Enter, in the column where they started, one row down, whether the last
// cell was typed into or only stepped over.
TEST_F(ProgramTyping, EnterAfterARowTypedWithTabGoesBackToTheRowsFirstColumn) {
  if (!started()) return;
  if (!test::xdotool_installed()) GTEST_SKIP() << "xdotool is not installed";
  const std::string env = test::x_client_environment(started_.program->xauthority(), dir_);
  ASSERT_FALSE(env.empty());
  // Each word is its own xdotool run: `type` takes every argument after it as text.
  const auto x_input = [&env](const std::vector<std::string>& steps) {
    for (const std::string& step : steps) {
      const bool typed = step.rfind("type:", 0) == 0;
      const std::string run = env + " xdotool " + (typed ? "type --delay 40 '" + step.substr(5) + "'"
                                                          : "key --delay 40 " + step);
      ASSERT_EQ(std::system(run.c_str()), 0) << step;
    }
  };
  select("B3");
  x_input({"type:Item", "Tab", "type:Qty", "Tab", "type:Price", "Return"});
  EXPECT_EQ(active_becomes("B4"), "B4");
  EXPECT_EQ(cell("D3"), "Price");
  x_input({"type:pens", "Tab", "type:4", "Tab Tab", "Return"});
  EXPECT_EQ(active_becomes("B5"), "B5");
  for (const auto& [a1, text] : std::vector<std::pair<std::string, std::string>>{
           {"B3", "Item"}, {"C3", "Qty"}, {"D3", "Price"}, {"B4", "pens"}, {"C4", "4"}, {"D4", ""}, {"E4", ""}}) {
    EXPECT_EQ(cell(a1), text) << a1;
  }
  EXPECT_EQ(first_sheet().find("cells")->as_number().as_f64(), 5);
  const std::vector<std::string> texts = drawn_texts();
  for (const char* want : {"Item", "Qty", "Price", "pens"}) EXPECT_TRUE(holds(texts, want)) << want;
  // The name box shows where Enter went.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "B5"), texts.end());
  screenshot("typing-tab-enter.png");
}

// A run of Tabs counts only while nothing else moved the active cell: after
// a click, an arrow key or a Tab on another sheet, Enter goes straight down.
TEST_F(ProgramTyping, EnterGoesStraightDownOnceSomethingElseMovedTheActiveCell) {
  if (!started()) return;
  struct Case {
    std::string name;
    std::vector<std::string> steps;  // "text:...", "key:...", "click:A1"
    std::string after;
  };
  const std::vector<Case> cases{
      {"Shift+Tab stays in the row", {"text:x", "key:Tab", "text:y", "key:Tab", "key:Tab+shift", "key:Enter"}, "B11"},
      {"a click elsewhere", {"text:x", "key:Tab", "click:F12", "key:Enter"}, "F13"},
      {"an arrow key", {"text:x", "key:Tab", "key:ArrowRight", "key:Enter"}, "D11"},
      {"an arrow key that stores the typing", {"text:x", "key:Tab", "text:y", "key:ArrowRight", "key:Enter"}, "D11"},
      {"typed and Enter with no Tab", {"text:x", "key:Enter"}, "B11"},
      {"Shift+Enter goes up", {"text:x", "key:Tab", "key:Enter+shift"}, "C9"},
  };
  for (const Case& c : cases) {
    select("B10");
    for (const std::string& step : c.steps) {
      const std::size_t colon = step.find(':');
      const std::string kind = step.substr(0, colon), arg = step.substr(colon + 1);
      if (kind == "text") {
        type(arg);
      } else if (kind == "click") {
        click_cell(arg);
      } else {
        const std::size_t plus = arg.find('+');
        (void)test::control_call(client(), "ui.key",
                                 R"({"key":")" + arg.substr(0, plus) + "\"" +
                                     (plus == std::string::npos ? "" : ",\"" + arg.substr(plus + 1) + "\":true") + "}");
        settled();
      }
    }
    EXPECT_EQ(active_cell(), c.after) << c.name;
  }
}

}  // namespace
}  // namespace tabloom::gui
