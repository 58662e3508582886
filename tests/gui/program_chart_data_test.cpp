// The real program under Xvfb: charts made from what a person selects. Two
// areas picked with Ctrl (months in A, sales in C, a note column between
// them) give one series with the months as categories from Insert Chart;
// a date column picked with a value column is the line's categories.
// Screenshots stay in the build folder
// (chart-data-*.png).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

class ProgramChartData : public test::ProgramFixture {
 protected:
  ProgramChartData() : ProgramFixture("program-chart-data-") {}

  JsonValue execute(const std::string& command, const std::string& params) {
    return test::control_call(client(), "engine.execute", R"({"command":")" + command + R"(","params":)" + params + "}");
  }
  JsonValue document() {
    const JsonValue r = execute("document.inspect", "{}");
    return r.find("result") != nullptr ? *r.find("result") : r;
  }
  std::vector<JsonValue> charts() {
    const JsonValue doc = document();
    const JsonValue* list = doc.find("sheets")->items()[0].find("charts");
    return list != nullptr && list->is_array() ? list->items() : std::vector<JsonValue>{};
  }
  int count(const std::vector<std::string>& texts, std::string_view want) {
    int n = 0;
    for (const std::string& t : texts) n += t == want ? 1 : 0;
    return n;
  }
  void screenshot(const std::string& name) {
    JsonValue p = JsonValue::object();
    p.set("path", (std::filesystem::path(YXO_BINARY_DIR) / name).string());
    EXPECT_TRUE(client().call("ui.screenshot", std::move(p)).ok()) << name;
  }
  // Months in A, a note in B, sales in C; A1:A4 dragged, then C1:C4 with Ctrl held.
  void months_note_sales_selected() {
    execute("range.setValues",
            R"({"range":"A1:C4","values":[["Month","Note","Sales"],["Jan","wet",10],["Feb","dry",40],["Mar","wet",25]]})");
    (void)test::control_call(client(), "ui.cell.drag", R"({"from":"A1","to":"A4"})");
    settled();
    (void)test::control_call(client(), "ui.cell.drag", R"({"from":"C1","to":"C4","ctrl":true})");
    settled();
  }
};

std::string text_of(const JsonValue& v, std::string_view key) {
  const JsonValue* m = v.find(key);
  return m != nullptr && m->is_string() ? m->as_string() : core::json::to_string(m != nullptr ? *m : JsonValue());
}

TEST_F(ProgramChartData, TwoAreasPickedWithCtrlChartTheSecondOverTheFirstsCategories) {
  if (!started()) return;
  struct Case {
    std::string how;
    std::vector<std::string> clicks;  // ribbon controls, in order
    bool dialog;                      // OK in the dialog they open
  };
  const std::vector<Case> cases{{"Insert > Clustered Column", {"insert.chart:column"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    execute("edit.selectAll", "{}");
    execute("edit.clearAll", "{}");
    for (const JsonValue& chart : charts()) execute("chart.delete", R"({"chart":)" + core::json::to_string(*chart.find("id")) + "}");
    months_note_sales_selected();
    const JsonValue doc = document();
    ASSERT_EQ(text_of(doc, "selection"), "A1:A4,C1:C4");
    (void)test::control_call(client(), "ui.ribbon", R"({"tab":"Insert"})");
    settled();
    for (const std::string& id : c.clicks) {
      (void)test::control_call(client(), "ui.ribbon", R"({"click":")" + id + R"("})");
      settled();
    }
    if (c.dialog) {
      ASSERT_TRUE(client().call("ui.dialog.confirm", JsonValue::object()).ok());
      settled();
    }
    const std::vector<JsonValue> made = charts();
    ASSERT_EQ(made.size(), 1u);
    // One series, named by C1: its name is the chart's title.
    EXPECT_EQ(made[0].find("series")->as_number().as_f64(), 1) << core::json::to_string(made[0]);
    EXPECT_EQ(text_of(made[0], "title"), "Sales");
    // Drawn (each text once per font and size): the months in the cells and
    // under the bars, the series' name in its cell, the title and the
    // legend, and the notes in their cells only, never as categories.
    (void)test::control_call(client(), "ui.cell.click", R"({"cell":"A8"})");
    const std::vector<std::string> texts = drawn_texts();
    for (const char* month : {"Jan", "Feb", "Mar"}) EXPECT_EQ(count(texts, month), 2) << month;
    EXPECT_GE(count(texts, "Sales"), 3);
    EXPECT_EQ(count(texts, "wet"), 1);
    EXPECT_EQ(count(texts, "dry"), 1);
    screenshot(c.dialog ? "chart-data-recommended.png" : "chart-data-two-areas.png");
  }
}

// Dates in A (a header, then date-formatted numbers) and revenue in F, the
// two columns picked with Ctrl: Insert > Line makes one series over the
// dates, which are drawn under the line as its categories.
TEST_F(ProgramChartData, ADateColumnPickedWithAValueColumnIsTheCategories) {
  if (!started()) return;
  execute("range.setValues", R"({"range":"A1:A1","values":[["Date"]]})");
  execute("range.setValues", R"({"range":"F1:F1","values":[["Revenue"]]})");
  const char* dates[] = {"2026-01-05", "2026-01-06", "2026-01-07", "2026-01-08"};
  for (int i = 0; i < 4; ++i) {
    const std::string row = std::to_string(i + 2);
    execute("cell.set", R"({"cell":"A)" + row + R"(","input":")" + dates[i] + R"("})");
    execute("cell.set", R"({"cell":"F)" + row + R"(","input":")" + std::to_string(100 + 30 * i) + R"("})");
  }
  execute("home.columnWidth", R"({"cols":"A:A","width":100})");
  (void)test::control_call(client(), "ui.cell.drag", R"({"from":"A1","to":"A5"})");
  settled();
  (void)test::control_call(client(), "ui.cell.drag", R"({"from":"F1","to":"F5","ctrl":true})");
  settled();
  ASSERT_EQ(text_of(document(), "selection"), "A1:A5,F1:F5");
  (void)test::control_call(client(), "ui.ribbon", R"({"tab":"Insert"})");
  settled();
  (void)test::control_call(client(), "ui.ribbon", R"({"click":"insert.chart:line"})");
  settled();
  const std::vector<JsonValue> made = charts();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].find("series")->as_number().as_f64(), 1) << core::json::to_string(made[0]);
  EXPECT_EQ(text_of(made[0], "title"), "Revenue");
  // Each date is drawn twice: in its cell and under the line.
  const JsonValue first = execute("cell.get", R"({"cell":"A2"})");
  const std::string shown = text_of(first.find("result") != nullptr ? *first.find("result") : first, "text");
  ASSERT_FALSE(shown.empty());
  (void)test::control_call(client(), "ui.cell.click", R"({"cell":"B8"})");
  const std::vector<std::string> texts = drawn_texts();
  EXPECT_EQ(count(texts, shown), 2) << shown;
  EXPECT_EQ(count(texts, "Date"), 1);  // the header's cell only: no series is named by it
  screenshot("chart-data-dates.png");
}

// The dates and revenue laid out a header row down (A3:A27 and F3:F27),
// picked with Ctrl, charted every way a person can: Insert > Line,
// Recommended Charts, Insert Chart's All Charts and the insert.chart
// command. Each makes one series, Revenue, over the dates: a date is drawn
// under the chart besides its cell, and no value axis counts in dates.
TEST_F(ProgramChartData, EveryWayOfChartingTakesTheDateColumnAsCategories) {
  if (!started()) return;
  execute("range.setValues", R"({"range":"A3:A3","values":[["Date"]]})");
  execute("range.setValues", R"({"range":"F3:F3","values":[["Revenue"]]})");
  for (int i = 0; i < 24; ++i) {
    const std::string row = std::to_string(i + 4);
    const std::string day = (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
    execute("cell.set", R"({"cell":"A)" + row + R"(","input":"2026-03-)" + day + R"("})");
    execute("cell.set", R"({"cell":"F)" + row + R"(","input":")" + std::to_string(1000 + 37 * i) + R"("})");
  }
  execute("home.columnWidth", R"({"cols":"A:A","width":100})");
  const JsonValue got = execute("cell.get", R"({"cell":"A4"})");
  const std::string first_date = text_of(got.find("result") != nullptr ? *got.find("result") : got, "text");
  ASSERT_FALSE(first_date.empty());
  struct Way {
    std::string how;
    std::string method, params;  // what the person's action sends
    bool dialog;                 // OK in the dialog it opens
  };
  const std::vector<Way> ways{
      {"Insert > Line", "ui.ribbon", R"({"click":"insert.chart:line"})", false},
      {"Recommended Charts", "ui.ribbon", R"({"click":"insert.recommendedCharts"})", false},
      {"Insert Chart", "ui.dialog", R"({"name":"recommendedCharts","tab":"All Charts"})", true},
      {"insert.chart", "command", R"({"command":"insert.chart","params":{"type":"line"}})", false},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.how);
    for (const JsonValue& chart : charts()) execute("chart.delete", R"({"chart":)" + core::json::to_string(*chart.find("id")) + "}");
    (void)test::control_call(client(), "ui.cell.drag", R"({"from":"A3","to":"A27"})");
    settled();
    (void)test::control_call(client(), "ui.cell.drag", R"({"from":"F3","to":"F27","ctrl":true})");
    settled();
    ASSERT_EQ(text_of(document(), "selection"), "A3:A27,F3:F27");
    (void)test::control_call(client(), "ui.ribbon", R"({"tab":"Insert"})");
    settled();
    (void)test::control_call(client(), w.method, w.params);
    settled();
    if (w.dialog) {
      ASSERT_EQ(text_of(*settled().find("dialog"), "name"), "recommendedCharts");
      ASSERT_TRUE(client().call("ui.dialog.confirm", JsonValue::object()).ok());
      settled();
    }
    const std::vector<JsonValue> made = charts();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].find("series")->as_number().as_f64(), 1) << core::json::to_string(made[0]);
    EXPECT_EQ(text_of(made[0], "title"), "Revenue");
    // The chart over the dates, so that the cells draw none of them.
    const JsonValue id = *made[0].find("id");
    execute("chart.move", R"({"chart":)" + core::json::to_string(id) + R"(,"at":"H2"})");
    (void)test::control_call(client(), "ui.cell.click", R"({"cell":"C30"})");
    const std::vector<std::string> texts = drawn_texts();
    EXPECT_GE(count(texts, first_date), 2) << first_date << " in its cell and on the category axis";
    EXPECT_EQ(count(texts, "Date"), 1) << "no series is named by the dates' header";
    for (const std::string& t : texts) EXPECT_EQ(t.find("1900"), std::string::npos) << t;
    screenshot("chart-data-dates-" + std::to_string(&w - ways.data()) + ".png");
  }
}

}  // namespace
}  // namespace tabloom::gui
