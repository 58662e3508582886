// Dialogs with bodies of their own in a short window of the real program
// under Xvfb (200 % in 1280 by 800): Search Commands and the report views
// shorten their list or report, which scrolls inside itself, so that their
// windows do not scroll; at 100 % they keep their usual sizes. Screenshots
// go to dialog-gallery/ beside the test binary.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "gui/i18n/language.h"
#include "gui/i18n/translate.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using NodeBox = std::array<double, 4>;  // x, y, width, height

class ProgramShortBodies : public test::ProgramFixture {
 protected:
  ProgramShortBodies() : ProgramFixture("short-bodies-") {}
  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return test::control_call(client(), method, params);
  }
  JsonValue run(std::string_view command, std::string_view params) {
    return call("engine.execute", R"({"command":")" + std::string(command) + R"(","params":)" + std::string(params) + "}");
  }
  void command(std::string_view command, std::string_view params) {
    (void)call("command", R"({"command":")" + std::string(command) + R"(","params":)" + std::string(params) + "}");
    test::wait_frames(client(), 3);
  }
  // The open dialog `kind` once drawn and settled (`ui.inspect`).
  JsonValue open(std::string_view kind) {
    JsonValue p = JsonValue::object();
    p.set("name", std::string(kind));
    (void)call("ui.dialog", core::json::to_string(p));
    (void)test::inspect_until(client(), [&](const JsonValue& r) { return dialog_name(r) == kind; });
    return settled();
  }
  static std::string dialog_name(const JsonValue& report) {
    const JsonValue* d = report.find("dialog");
    return d != nullptr && d->is_object() ? d->find("name")->as_string() : std::string();
  }
  static NodeBox window_of(const JsonValue& report) {
    const JsonValue& w = *report.find("dialog")->find("window");
    return {w.find("x")->as_number().as_f64(), w.find("y")->as_number().as_f64(),
            w.find("width")->as_number().as_f64(), w.find("height")->as_number().as_f64()};
  }
  // The dialog's nodes as assistive tools read them, by role ("" any): name and box.
  static std::vector<std::pair<std::string, NodeBox>> nodes(const JsonValue& report, std::string_view role) {
    std::vector<std::pair<std::string, NodeBox>> out;
    const std::string parent = "dialog:" + dialog_name(report);
    for (const JsonValue& n : report.find("accessibility")->find("nodes")->items()) {
      if (n.find("parent")->as_string() != parent) continue;
      if (!role.empty() && n.find("role")->as_string() != role) continue;
      const auto& r = n.find("rect")->items();
      out.emplace_back(n.find("name")->as_string(), NodeBox{r[0].as_number().as_f64(), r[1].as_number().as_f64(),
                                                        r[2].as_number().as_f64(), r[3].as_number().as_f64()});
    }
    return out;
  }
  // The list's highlighted row, when it is drawn in sight.
  static std::optional<NodeBox> selected_row(const JsonValue& report) {
    const std::string parent = "dialog:" + dialog_name(report);
    for (const JsonValue& n : report.find("accessibility")->find("nodes")->items()) {
      if (n.find("parent")->as_string() != parent || n.find("role")->as_string() != "listItem") continue;
      for (const JsonValue& state : n.find("states")->items()) {
        if (state.as_string() != "selected") continue;
        const auto& r = n.find("rect")->items();
        return NodeBox{r[0].as_number().as_f64(), r[1].as_number().as_f64(), r[2].as_number().as_f64(),
                       r[3].as_number().as_f64()};
      }
    }
    return std::nullopt;
  }
  static bool inside(const NodeBox& b, const NodeBox& window) {
    return b[1] >= window[1] - 0.5 && b[1] + b[3] <= window[1] + window[3] + 0.5;
  }
};

// Search Commands at 200 % in 1280 by 800, in English and in German: the
// window holds its body (the list gives up height and scrolls), its rows are
// twice as tall as at 100 % so their text stands whole in them, and a typed
// search still lists its command in sight, which Enter runs.
TEST_F(ProgramShortBodies, SearchCommandsShortensItsListAndStillRunsTheCommandTyped) {
  if (!started()) return;
  (void)call("ui.resize", R"({"width":1280,"height":800})");
  JsonValue report = open("commandSearch");
  ASSERT_EQ(dialog_name(report), "commandSearch");
  const std::vector<std::pair<std::string, NodeBox>> rows_at_100 = nodes(report, "listItem");
  ASSERT_FALSE(rows_at_100.empty());
  (void)call("ui.dialog.cancel");
  command("view.interfaceScale", R"({"percent":200})");
  for (const char* code : {"en", "de"}) {
    SCOPED_TRACE(code);
    command("app.language.set", std::string(R"({"language":")") + code + "\"}");
    (void)test::wait_glyphs_arrived(client());
    run("selection.set", std::string(R"({"range":")") + (code == std::string_view("en") ? "B2" : "C3") + "\"}");
    report = open("commandSearch");
    ASSERT_EQ(dialog_name(report), "commandSearch");
    EXPECT_FALSE(report.find("dialog")->find("contentTooTall")->as_bool()) << "the window scrolls";
    const NodeBox window = window_of(report);
    EXPECT_LE(window[1] + window[3], 800.0);
    const std::vector<std::pair<std::string, NodeBox>> rows = nodes(report, "listItem");
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.front().second[3], 1.9 * rows_at_100.front().second[3]) << "a row keeps its height at 100 %";
    // The arrow keys move the highlight past the rows in sight: the list
    // scrolls inside itself to keep the highlighted row whole in sight.
    const std::size_t shown = rows.size();
    for (std::size_t i = 0; i < shown + 4; ++i) (void)call("ui.key", R"({"key":"ArrowDown"})");
    report = settled();
    const std::optional<NodeBox> highlighted = selected_row(report);
    ASSERT_TRUE(highlighted.has_value()) << "the highlighted row is out of sight";
    EXPECT_TRUE(inside(*highlighted, window_of(report)));
    EXPECT_FALSE(report.find("dialog")->find("contentTooTall")->as_bool()) << "the window scrolls";
    (void)call("ui.text", R"({"text":"bold"})");
    report = settled();
    const std::string bold(i18n::translate(i18n::language_or_english(code), "Bold"));
    const std::vector<std::pair<std::string, NodeBox>> found = nodes(report, "listItem");
    ASSERT_FALSE(found.empty()) << "nothing is listed for bold";
    EXPECT_EQ(found.front().first, bold);
    EXPECT_TRUE(inside(found.front().second, window_of(report))) << "the command found is out of sight";
    EXPECT_FALSE(report.find("dialog")->find("contentTooTall")->as_bool()) << "the window scrolls";
    (void)test::save_screenshot(client(), "dialog-gallery", std::string("commandSearch-bold-200-") + code + ".png");
    (void)call("ui.key", R"({"key":"Enter"})");
    report = settled();
    EXPECT_EQ(dialog_name(report), "");
    const std::string cell = code == std::string_view("en") ? "B2" : "C3";
    EXPECT_TRUE(run("cell.get", R"({"cell":")" + cell + R"("})").find("style")->find("font")->find("bold")->as_bool())
        << cell << " is not bold";
  }
}

// The report views (Accessibility, Error Checking, Evaluate Formula,
// Comments) over a sheet with comments and errors: at 100 % their report's box keeps its 360 points;
// at 200 % in 1280 by 800, in English and in German, the box gives up
// height and scrolls inside itself, so the window does not scroll and the
// box lies inside it.
TEST_F(ProgramShortBodies, TheReportViewsShortenTheirReportInAShortWindow) {
  if (!started()) return;
  for (int i = 1; i <= 12; ++i) {
    const std::string row = std::to_string(i);
    run("cell.set", R"({"cell":"A)" + row + R"(","input":"=1/0"})");
    run("review.newComment", R"({"cell":"B)" + row + R"(","text":"Check row )" + row + R"(","author":"Ann"})");
  }
  constexpr std::array<std::string_view, 4> kReports = {"accessibility", "errorChecking", "evaluateFormula", "comments"};
  // The report's box: the tallest thing the dialog names.
  const auto report_box = [](const JsonValue& report) {
    NodeBox tallest{};
    for (const auto& [name, box] : nodes(report, "")) {
      if (box[3] > tallest[3]) tallest = box;
    }
    return tallest;
  };
  for (const std::string_view kind : kReports) {
    SCOPED_TRACE(kind);
    const JsonValue report = open(kind);
    ASSERT_EQ(dialog_name(report), kind);
    EXPECT_NEAR(report_box(report)[3], 360.0, 0.5) << "the box's height changed at 100 %";
    (void)call("ui.dialog.cancel");
  }
  (void)call("ui.resize", R"({"width":1280,"height":800})");
  command("view.interfaceScale", R"({"percent":200})");
  for (const char* code : {"en", "de"}) {
    SCOPED_TRACE(code);
    command("app.language.set", std::string(R"({"language":")") + code + "\"}");
    (void)test::wait_glyphs_arrived(client());
    for (const std::string_view kind : kReports) {
      SCOPED_TRACE(kind);
      const JsonValue report = open(kind);
      ASSERT_EQ(dialog_name(report), kind);
      EXPECT_FALSE(report.find("dialog")->find("contentTooTall")->as_bool()) << "the window scrolls";
      const NodeBox window = window_of(report), box = report_box(report);
      EXPECT_LE(window[1] + window[3], 800.0);
      EXPECT_TRUE(inside(box, window)) << "the report runs out of the window";
      EXPECT_LT(box[3], 720.0) << "the report kept its height";
      EXPECT_GE(box[3], 240.0) << "the report is shorter than it need be";
      (void)test::save_screenshot(client(), "dialog-gallery", std::string(kind) + "-report-200-" + code + ".png");
      (void)call("ui.dialog.cancel");
    }
  }
}

}  // namespace
}  // namespace tabloom::gui
