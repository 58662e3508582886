// The real program under Xvfb, as the control channel reports it: a
// dialog's OK and Cancel are found by their captions as read, the pane
// that shows is named (Comments too), Show Comments replaces an open
// Format Chart pane, an undo that takes a selected chart away leaves
// nothing selected, and the Comments report lists the sheet's comments
// while the title bar's Comments button opens the pane. Screenshots stay in the build folder (report-*.png).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

class ProgramControlReport : public test::ProgramFixture {
 protected:
  ProgramControlReport() : ProgramFixture("program-control-report-") {}

  JsonValue execute(const std::string& command, const std::string& params) {
    return test::control_call(client(), "engine.execute", R"({"command":")" + command + R"(","params":)" + params + "}");
  }
  void ribbon(const std::string& tab, const std::string& id) {
    (void)test::control_call(client(), "ui.ribbon", R"({"tab":")" + tab + R"("})");
    settled();
    (void)test::control_call(client(), "ui.ribbon", R"({"click":")" + id + R"("})");
    settled();
  }
  void click(double x, double y) {
    (void)test::control_call(client(), "ui.click", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}");
    settled();
  }
  void screenshot(const std::string& name) {
    JsonValue p = JsonValue::object();
    p.set("path", (std::filesystem::path(YXO_BINARY_DIR) / name).string());
    EXPECT_TRUE(client().call("ui.screenshot", std::move(p)).ok()) << name;
  }
  // A chart of A1:B3 at D2, selected by a click inside it.
  void selected_chart() {
    execute("range.setValues", R"({"range":"A1:B3","values":[["Region","Sales"],["North",10],["South",40]]})");
    execute("insert.chart", R"({"range":"A1:B3","type":"column","at":"D2","width":300,"height":200})");
    const test::CellBox d2 = test::cell_box(client(), "D2").value();
    click(d2.x + 100, d2.y + 120);
  }
  std::string pane() {
    const JsonValue report = settled();  // kept: `p` points into it
    const JsonValue* p = report.find("pane");
    return p != nullptr && p->is_string() ? p->as_string() : std::string();
  }
};

TEST_F(ProgramControlReport, OkAndCancelAreFoundByTheirCaptions) {
  if (!started()) return;
  // Row Height with 30 points typed: Cancel runs nothing, OK runs Row Height with it.
  for (const char* caption : {"Cancel", "OK"}) {
    SCOPED_TRACE(caption);
    (void)test::control_call(client(), "ui.cell.click", R"({"cell":"B2"})");
    (void)test::control_call(client(), "ui.dialog", R"({"name":"rowHeight"})");
    ASSERT_TRUE(dialog_settled().find("dialog")->is_object());
    (void)test::control_call(client(), "ui.dialog.set", R"({"field":"points","value":30})");
    const JsonValue values = *settled().find("dialog")->find("values");
    EXPECT_EQ(core::json::to_string(values), R"({"points":30})");
    const core::Result<JsonValue> rect =
        client().call("ui.button.rect", core::json::parse(std::string(R"({"caption":")") + caption + R"("})").value());
    ASSERT_TRUE(rect.ok()) << rect.error();
    const double w = rect.value().find("width")->as_number().as_f64(), h = rect.value().find("height")->as_number().as_f64();
    EXPECT_GT(w, 20);
    EXPECT_GT(h, 10);
    // A click at the middle of what was found is a press on that button: the dialog closes.
    click(rect.value().find("x")->as_number().as_f64() + w / 2, rect.value().find("y")->as_number().as_f64() + h / 2);
    EXPECT_TRUE(settled().find("dialog")->is_null());
    // OK ran Row Height; Cancel ran nothing.
    const std::string journal = core::json::to_string(test::control_call(client(), "engine.journal"));
    EXPECT_EQ(journal.find(R"({"command":"home.rowHeight","params":{"points":30}})") != std::string::npos,
              std::string_view(caption) == "OK")
        << journal;
  }
}

TEST_F(ProgramControlReport, ThePaneThatShowsIsNamedAndShowCommentsReplacesFormatChart) {
  if (!started()) return;
  selected_chart();
  ASSERT_TRUE(settled().find("selectedChart")->is_number());
  // A double click on the chart opens its Format Chart pane.
  const test::CellBox d2 = test::cell_box(client(), "D2").value();
  (void)test::control_call(client(), "ui.click",
                           R"({"x":)" + std::to_string(d2.x + 100) + R"(,"y":)" + std::to_string(d2.y + 120) + R"(,"count":2})");
  EXPECT_EQ(pane(), "formatChart");
  ribbon("Review", "review.showComments");
  EXPECT_EQ(pane(), "comments");
  screenshot("report-show-comments.png");
  ribbon("Review", "review.showComments");
  EXPECT_EQ(pane(), "");
}

TEST_F(ProgramControlReport, TheCommentsReportShowsTheSheetsCommentsAndTheTitleButtonOpensThePane) {
  if (!started()) return;
  execute("review.newComment", R"({"cell":"B2","text":"Fresh this week","author":"Ana"})");
  execute("review.newComment", R"({"cell":"C4","text":"Check the total","author":"Bo"})");
  execute("review.showComments", R"({"on":false})");
  (void)test::control_call(client(), "ui.drawnTexts", R"({"record":true})");
  const JsonValue opened = test::control_call(client(), "ui.dialog", R"({"name":"comments"})");
  EXPECT_EQ(core::json::to_string(opened), R"({"dialog":"comments"})");
  const JsonValue report = settled();
  ASSERT_TRUE(report.find("dialog")->is_object()) << core::json::to_string(report);
  EXPECT_EQ(pane(), "");  // the report, not the pane
  test::wait_frames(client(), 3);
  std::string drawn;
  for (const std::string& t : test::drawn_text_list(test::control_call(client(), "ui.drawnTexts"))) drawn += t + "\n";
  // The window's title and the comments as JSON, two spaces a level.
  EXPECT_NE(drawn.find("Comments\n"), std::string::npos) << drawn;
  for (const char* line : {"    \"cell\": \"B2\",", "    \"author\": \"Ana\",", "    \"text\": \"Fresh this week\"",
                           "    \"cell\": \"C4\",", "    \"text\": \"Check the total\""}) {
    EXPECT_NE(drawn.find(line), std::string::npos) << line << "\n" << drawn;
  }
  EXPECT_LT(drawn.find("\"B2\""), drawn.find("\"C4\""));
  screenshot("report-comments-dialog.png");
  (void)test::control_call(client(), "ui.dialog.cancel");
  EXPECT_TRUE(settled().find("dialog")->is_null());
  // The title bar's Comments button still opens the Comments pane.
  const JsonValue now = settled();
  const JsonValue* button = nullptr;
  for (const JsonValue& c : now.find("ribbon")->find("controls")->items())
    if (c.find("action")->as_string() == "pane:comments") button = &c;
  ASSERT_NE(button, nullptr);
  const auto& r = button->find("rect")->items();
  click(r[0].as_number().as_f64() + r[2].as_number().as_f64() / 2, r[1].as_number().as_f64() + r[3].as_number().as_f64() / 2);
  EXPECT_EQ(pane(), "comments");
  EXPECT_TRUE(settled().find("dialog")->is_null());
  screenshot("report-comments-pane.png");
}

TEST_F(ProgramControlReport, AnUndoThatTakesTheSelectedChartAwayLeavesNothingSelected) {
  if (!started()) return;
  selected_chart();
  ASSERT_TRUE(settled().find("selectedChart")->is_number());
  (void)test::control_call(client(), "ui.key", R"({"key":"Z","ctrl":true})");
  const JsonValue report = settled();
  EXPECT_TRUE(report.find("selectedChart")->is_null());
  const JsonValue doc = test::control_call(client(), "document.inspect");
  EXPECT_TRUE(doc.find("sheets")->items()[0].find("charts")->items().empty());
  // The ribbon no longer offers the chart's contextual tab.
  EXPECT_EQ(core::json::to_string(*report.find("ribbon")).find("Chart Design"), std::string::npos);
  screenshot("report-chart-undone.png");
}

}  // namespace
}  // namespace tabloom::gui
