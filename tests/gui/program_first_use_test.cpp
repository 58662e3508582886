// The real program under Xvfb where a person trying it first would stop:
// the Sort dialog naming the columns by their headers, Data Validation
// opening with the cell's own rule, commands with nothing to act on
// saying so or shown disabled, the Comments pane's empty sentence read
// whole, the status bar's Average shown as a person reads a number, and
// the cell menu as wide as its longest German entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "gui/i18n/translate.h"
#include "image_fixtures.h"
#include "io/base64.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::control_call;

// One text as the program drew it.
struct Drawn {
  std::string screen, text, key;
  double overrun = 0;
};

class ProgramFirstUse : public ::testing::Test {
 protected:
  void SetUp() override {
    started_ = test::start_program(dir_);
    if (!started_.skip.empty()) GTEST_SKIP() << started_.skip;
    ASSERT_TRUE(started_.client) << started_.program->log();
    (void)test::inspect_when_drawn(client());
    call("ui.drawnTexts", R"({"record":true})");
  }
  void TearDown() override {
    if (!started_.client || HasFatalFailure()) return;
    call("app.quit");
    EXPECT_EQ(started_.program->wait_exit(10000), std::optional<int>(0)) << started_.program->log();
  }
  mcp::ControlClient& client() { return *started_.client; }
  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return control_call(client(), method, params);
  }
  JsonValue run(std::string_view command, std::string_view params) {
    return call("engine.execute", R"({"command":")" + std::string(command) + R"(","params":)" + std::string(params) + "}");
  }
  // The texts the frames draw once `act` has been drawn (what frames drew
  // before, and the frame that may have begun before it, are dropped).
  std::vector<Drawn> drawn_after(const std::function<void()>& act) {
    act();
    (void)call("ui.screenshot");
    (void)call("ui.drawnTexts");
    (void)call("ui.screenshot");
    (void)call("ui.screenshot");
    std::vector<Drawn> out;
    const JsonValue r = call("ui.drawnTexts");
    for (const JsonValue& t : r.find("texts")->items()) {
      const JsonValue* key = t.find("key");
      const JsonValue* overrun = t.find("overrun");
      out.push_back(Drawn{t.find("screen")->as_string(), t.find("text")->as_string(),
                          key != nullptr && key->is_string() ? key->as_string() : std::string(),
                          overrun != nullptr && overrun->is_number() ? overrun->as_number().as_f64() : 0.0});
    }
    return out;
  }
  std::string cell_text(std::string_view cell) {
    const JsonValue r = run("cell.get", R"({"cell":")" + std::string(cell) + R"("})");
    for (const char* key : {"display", "text", "value"}) {
      if (const JsonValue* v = r.find(key); v != nullptr && v->is_string()) return v->as_string();
    }
    return core::json::to_string(r);
  }
  JsonValue dialog_values() {
    const JsonValue report = call("ui.inspect");
    const JsonValue* dialog = report.find("dialog");
    return dialog != nullptr && dialog->is_object() ? *dialog->find("values") : JsonValue();
  }
  void keep_screenshot(const std::string& name) {
    const JsonValue r = call("ui.screenshot");
    if (const std::optional<std::string> png = io::decode_base64(r.find("base64")->as_string())) {
      std::ofstream(std::filesystem::path(YXO_BINARY_DIR) / name, std::ios::binary) << *png;
    }
  }

 private:
  test::ScratchDir dir_{std::string("program-first-use-") +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  test::StartedProgram started_;
};

bool has_text(const std::vector<Drawn>& texts, std::string_view screen, std::string_view text) {
  return std::any_of(texts.begin(), texts.end(), [&](const Drawn& d) { return d.screen == screen && d.text == text; });
}

TEST_F(ProgramFirstUse, SortByNamesTheColumnsByTheirHeaders) {
  run("range.setValues", R"({"range":"B2:D5","values":[["Item","Qty","Price"],["Pear",3,1.5],["Apple",5,0.5],["Fig",1,2]]})");
  run("selection.set", R"({"range":"C4"})");
  // With "My list has headers" ticked, the box shows the first column's header.
  const std::vector<Drawn> opened = drawn_after([&] { call("ui.dialog", R"({"name":"sort"})"); });
  const JsonValue values = dialog_values();
  ASSERT_TRUE(values.is_object());
  EXPECT_TRUE(values.find("header")->as_bool());
  EXPECT_EQ(values.find("levels")->items()[0].find("column")->as_string(), "B")
      << "the first level starts on the list's first column";
  EXPECT_TRUE(has_text(opened, "Dialog: sort", "Item"));
  EXPECT_FALSE(has_text(opened, "Dialog: sort", "B"));
  // Another column shows its header; OK sorts the rows under the header by it.
  const std::vector<Drawn> qty = drawn_after([&] {
    call("ui.dialog.set", R"({"field":"levels","value":[{"column":"C","order":"asc"}]})");
  });
  EXPECT_TRUE(has_text(qty, "Dialog: sort", "Qty"));
  keep_screenshot("first-use-sort-headers.png");
  call("ui.dialog.confirm");
  EXPECT_EQ(call("ui.inspect").find("dialog")->is_object(), false);
  EXPECT_EQ(cell_text("B2"), "Item");
  EXPECT_EQ(cell_text("B3"), "Fig");
  EXPECT_EQ(cell_text("B4"), "Pear");
  EXPECT_EQ(cell_text("B5"), "Apple");
  // Without headers the box is the column's letters, as typed.
  run("selection.set", R"({"range":"C4"})");
  call("ui.dialog", R"({"name":"sort"})");
  const std::vector<Drawn> plain = drawn_after([&] { call("ui.dialog.set", R"({"field":"header","value":false})"); });
  EXPECT_FALSE(has_text(plain, "Dialog: sort", "Item"));
  call("ui.dialog.cancel");
}

TEST_F(ProgramFirstUse, DataValidationOpensWithTheCellsOwnRule) {
  run("data.validation", R"({"range":"E2:E10","type":"whole","operator":"between","formula1":"1","formula2":"10"})");
  run("selection.set", R"({"range":"E5"})");
  const std::vector<Drawn> ruled = drawn_after([&] { call("ui.dialog", R"({"name":"dataValidation"})"); });
  JsonValue values = dialog_values();
  ASSERT_TRUE(values.is_object());
  EXPECT_EQ(values.find("type")->as_string(), "whole");
  EXPECT_EQ(values.find("formula1")->as_string(), "1");
  EXPECT_EQ(values.find("formula2")->as_string(), "10");
  EXPECT_TRUE(has_text(ruled, "Dialog: dataValidation", "Whole number"));
  EXPECT_TRUE(has_text(ruled, "Dialog: dataValidation", "between"));
  call("ui.dialog.cancel");
  // A column without a rule opens on "Any value", with no list fields.
  run("selection.set", R"({"range":"G5"})");
  const std::vector<Drawn> none = drawn_after([&] { call("ui.dialog", R"({"name":"dataValidation"})"); });
  values = dialog_values();
  ASSERT_TRUE(values.is_object());
  EXPECT_EQ(values.find("type")->as_string(), "any");
  EXPECT_TRUE(has_text(none, "Dialog: dataValidation", "Any value"));
  EXPECT_FALSE(has_text(none, "Dialog: dataValidation", "List"));
  keep_screenshot("first-use-validation-any.png");
  // OK on "Any value" leaves the cell without a rule to type against.
  call("ui.dialog.confirm");
  const JsonValue typed = run("data.validate", R"({"cell":"G5","input":"anything"})");
  EXPECT_TRUE(typed.find("ok")->as_bool()) << core::json::to_string(typed);
}

TEST_F(ProgramFirstUse, CommandsWithNothingToActOnSaySoOrAreDisabled) {
  // Developer ▸ Add-ins is shown disabled, says why on hover, and a click does nothing.
  call("ui.ribbon", R"({"tab":"Developer"})");
  (void)call("ui.screenshot");
  const JsonValue report = call("ui.inspect");
  const JsonValue* add_ins = nullptr;
  for (const JsonValue& c : report.find("ribbon")->find("controls")->items()) {
    if (c.find("action")->as_string() == "developer.addIns") add_ins = &c;
  }
  ASSERT_NE(add_ins, nullptr) << "no Add-ins control on the Developer tab";
  EXPECT_FALSE(add_ins->find("enabled")->as_bool());
  const std::vector<JsonValue>& r = add_ins->find("rect")->items();
  const std::string centre = R"({"x":)" + std::to_string(r[0].as_number().as_f64() + r[2].as_number().as_f64() / 2) +
                             R"(,"y":)" + std::to_string(r[1].as_number().as_f64() + r[3].as_number().as_f64() / 2);
  call("ui.move", centre + "}");
  std::this_thread::sleep_for(std::chrono::milliseconds(900));
  const std::vector<Drawn> hovered = drawn_after([] {});
  EXPECT_TRUE(std::any_of(hovered.begin(), hovered.end(),
                          [](const Drawn& d) { return d.key == "This Developer command is not available yet."; }));
  const double commands = call("ui.inspect").find("perf")->find("engineCommands")->as_number().as_f64();
  call("ui.click", centre + "}");
  (void)call("ui.screenshot");
  const JsonValue after_click = call("ui.inspect");
  EXPECT_EQ(after_click.find("perf")->find("engineCommands")->as_number().as_f64(), commands);
  EXPECT_FALSE(after_click.find("dialog")->is_object());
  EXPECT_TRUE(after_click.find("toast")->is_null());

  // Next and Previous Comment on a workbook without comments: a notice says so.
  call("ui.ribbon", R"({"tab":"Review"})");
  for (const char* action : {"review.nextComment", "review.previousComment"}) {
    SCOPED_TRACE(action);
    call("ui.message.dismiss");
    const std::vector<Drawn> told =
        drawn_after([&] { call("ui.ribbon", std::string(R"({"click":")") + action + R"("})"); });
    const JsonValue shown = call("ui.inspect");
    ASSERT_TRUE(shown.find("toast")->is_string()) << core::json::to_string(shown.find("toast") ? *shown.find("toast") : JsonValue());
    EXPECT_NE(shown.find("toast")->as_string().find("no comments"), std::string::npos) << shown.find("toast")->as_string();
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const Drawn& d) { return d.screen == "Toast"; }));
    EXPECT_FALSE(shown.find("messageBox") != nullptr && shown.find("messageBox")->is_object());
  }

  // Trace Dependents on a cell no formula reads says so; on one that a formula reads, it draws.
  run("range.setValues", R"({"range":"A1:A2","values":[[4],[5]]})");
  run("cell.set", R"({"cell":"C1","input":"=A1*2"})");
  run("selection.set", R"({"range":"A2"})");
  call("ui.message.dismiss");
  call("ui.ribbon", R"({"tab":"Formulas"})");
  const std::vector<Drawn> lonely = drawn_after([&] { call("ui.ribbon", R"({"click":"formulas.traceDependents"})"); });
  EXPECT_TRUE(has_text(lonely, "Toast", "No formula refers to the active cell."));
  keep_screenshot("first-use-trace-none.png");
  call("ui.message.dismiss");
  run("selection.set", R"({"range":"A1"})");
  (void)drawn_after([&] { call("ui.ribbon", R"({"click":"formulas.traceDependents"})"); });
  EXPECT_TRUE(call("ui.inspect").find("toast")->is_null());
}

TEST_F(ProgramFirstUse, TheCommentsPaneReadsItsEmptySentenceWhole) {
  const std::vector<Drawn> shown = drawn_after([&] { run("review.showComments", R"({"on":true})"); });
  const auto sentence = std::find_if(shown.begin(), shown.end(), [](const Drawn& d) {
    return d.key == "No comments on this sheet yet. Select a cell and choose New Comment.";
  });
  ASSERT_NE(sentence, shown.end());
  EXPECT_EQ(sentence->screen, "Pane: comments");
  EXPECT_LE(sentence->overrun, 1.0) << "the sentence runs past the pane's edge";
  keep_screenshot("first-use-comments-empty.png");
}

// The status bar's Average of cells formatted General: at most ten decimals
// after the point, the thousands grouped, no trailing point.
TEST_F(ProgramFirstUse, TheStatusBarShowsTheAverageAsAPersonReadsIt) {
  struct Case {
    const char* range;
    const char* values;
    const char* average;
  };
  for (const Case c : {Case{"A1:A3", "[[1],[2],[4]]", "Average: 2.3333333333"},
                       Case{"A1:A3", "[[1000],[2000],[4000]]", "Average: 2,333.3333333333"},
                       Case{"A1:A2", "[[1],[2]]", "Average: 1.5"}}) {
    SCOPED_TRACE(c.values);
    run("edit.clearAll", R"({"range":"A1:A3"})");
    run("range.setValues", std::string(R"({"range":")") + c.range + R"(","values":)" + c.values + "}");
    const std::vector<Drawn> bar =
        drawn_after([&] { run("selection.set", std::string(R"({"range":")") + c.range + R"("})"); });
    EXPECT_TRUE(has_text(bar, "Status bar", c.average));
  }
}

// The cell's menu in German at 200% interface size: wider than the fixed
// 240 points it had, every entry inside it and each row as high as its text.
TEST_F(ProgramFirstUse, TheCellMenuFitsItsLongestGermanEntry) {
  call("ui.resize", R"({"width":1440,"height":900})");
  call("command", R"({"command":"app.language.set","params":{"language":"de"}})");
  call("command", R"({"command":"view.interfaceScale","params":{"percent":200}})");
  (void)call("ui.screenshot");
  const std::optional<test::CellBox> b2 = test::cell_box(client(), "B2");
  ASSERT_TRUE(b2.has_value());
  const std::vector<Drawn> menu = drawn_after([&] {
    call("ui.click", R"({"x":)" + std::to_string(b2->x + 10) + R"(,"y":)" + std::to_string(b2->y + b2->h / 2) +
                         R"(,"button":"right"})");
  });
  keep_screenshot("first-use-cell-menu-de-200.png");
  const JsonValue report = call("ui.inspect");
  ASSERT_NE(report.find("popup"), nullptr) << core::json::to_string(report).substr(0, 400);
  const JsonValue* open = report.find("popup")->find("open");
  ASSERT_TRUE(open != nullptr && open->is_object()) << "no menu open";
  const JsonValue popup = *open;
  ASSERT_NE(popup.find("frame"), nullptr);
  EXPECT_GT(popup.find("frame")->find("w")->as_number().as_f64(), 240.0) << core::json::to_string(*popup.find("frame"));
  int entries = 0;
  for (const Drawn& d : menu) {
    if (d.screen != "Grid menu" || d.key.empty()) continue;
    ++entries;
    EXPECT_LE(d.overrun, 1.0) << d.text << " runs past the menu's edge";
  }
  EXPECT_GT(entries, 8);
  for (const JsonValue& row : popup.find("rows")->items()) {
    if (row.find("separator")->as_bool()) continue;
    EXPECT_GE(row.find("h")->as_number().as_f64(), 28.0) << row.find("label")->as_string();
  }
  call("ui.key", R"({"key":"Escape"})");
  call("command", R"({"command":"view.interfaceScale","params":{"percent":100}})");
}

}  // namespace
}  // namespace tabloom::gui
