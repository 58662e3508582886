// The built-in samples: choosing one by its key, building it on a scratch
// engine through ordinary commands and the computed values of its cells.
// The clean document file.new opens with it is in sample_file_new.cases.
#include "engine/samples/internal/samples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine_test_util.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "model/chart.h"
#include "model/cond_format.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace samples_test {
namespace {

using namespace test_util;

// Collects the sample warnings of the test's thread.
class LogCapture {
 public:
  LogCapture() {
    // The sink captures this, so the object must stay where it was created while the sink is
    // installed. Messages arrive as views and are copied into strings that the test can read
    // later.
    previous_ = set_sample_log_sink([this](std::string_view m) { lines.emplace_back(m); });
  }
  // Puts back the sink that was there before. This happens before the members are destroyed, so no
  // message can reach a vector that is gone.
  ~LogCapture() { set_sample_log_sink(std::move(previous_)); }
  std::vector<std::string> lines;

 private:
  SampleLogSink previous_;
};

double number_at(const model::Sheet& sheet, std::string_view cell) {
  const core::CellRef pos = at(cell);
  const std::optional<double> n = sheet.value_at(pos.row, pos.col).as_number();
  // An expectation, because gtest's ASSERT macros cannot be used in a function that returns a
  // value. A cell without a number fails the test and yields 0, so the remaining checks still run.
  EXPECT_TRUE(n.has_value()) << cell;
  return n.value_or(0);
}

std::string text_at(const model::Sheet& sheet, std::string_view cell) {
  const core::CellRef pos = at(cell);
  return sheet.value_at(pos.row, pos.col).to_text();
}

// A scratch engine with one document whose first sheet carries the name.
Engine scratch_engine(std::string_view first_sheet) {
  Engine engine;
  model::Workbook workbook;
  // The name is set first, since the workbook is moved into the document on the next line.
  workbook.sheet_mut(0)->name = std::string(first_sheet);
  engine.add_document(Document::make_new(std::move(workbook), std::nullopt, "scratch"));
  return engine;
}

TEST(SampleChoice, TitlesAndKeysCompareExactly) {
  EXPECT_EQ(sample_title("budget"), "Household Budget");
  EXPECT_EQ(sample_title("sales"), "Quarterly Sales Dashboard");
  EXPECT_EQ(sample_title("grades"), "Gradebook");
  LogCapture log;
  // Keys in another case and the empty key are unknown: they get the general title and no
  // workbook. An unknown key is no failed step, so the log stays empty.
  for (const char* key : {"Sales", "SALES", "", "Budget"}) {
    EXPECT_EQ(sample_title(key), "Sample") << key;
    EXPECT_FALSE(build_sample_workbook(key).has_value()) << key;
  }
  EXPECT_TRUE(log.lines.empty());
}

TEST(SampleChoice, AFailedStepIsLoggedAndReportedFalse) {
  LogCapture log;
  Engine engine = scratch_engine("Sheet1");
  // The values are given as a plain string, which the command refuses. The next step still
  // succeeds on the same engine, so a failure does not block what follows.
  EXPECT_FALSE(run_sample_step_text(engine, "range.setValues", R"({"range":"A1","values":"x"})"));
  EXPECT_TRUE(run_sample_step_text(engine, "cell.set", R"({"cell":"A1","input":"1"})"));
  ASSERT_EQ(log.lines.size(), 1u);
  // rfind with position 0 looks only at the start, so this is a prefix test. The reason after the
  // prefix is left open.
  EXPECT_EQ(log.lines[0].rfind("sample: range.setValues failed: ", 0), 0u) << log.lines[0];
}

TEST(GradesSample, ComputesAveragesAndGradesInATable) {
  Engine engine = scratch_engine("Grades");
  // Built directly first, because the journal can only be counted on an engine the test holds. The
  // checks below use build_sample_workbook, which hands back just the finished workbook.
  ASSERT_TRUE(build_grades_sample(engine));
  EXPECT_EQ(engine.journal.size(), 22u);

  const std::optional<model::Workbook> built = build_sample_workbook("grades");
  ASSERT_TRUE(built.has_value());
  const model::Sheet& sheet = *built->sheet(0);
  EXPECT_EQ(sheet.name, "Grades");
  const std::vector<double> averages{91.5, 78.5, 89.75, 72.25, 97.25, 72.75, 87, 63.75};
  // One letter for each average, in the same order. Row 1 is the header, so index 0 stands for row
  // 2: F2 is 91.5 and G2 is A. The third average, 89.75, gets a B, so it is not rounded up to 90
  // first.
  const std::string grades = "ACBCACBD";
  for (std::size_t i = 0; i < averages.size(); ++i) {
    const std::string row = std::to_string(i + 2);
    EXPECT_DOUBLE_EQ(number_at(sheet, "F" + row), averages[i]) << row;
    EXPECT_EQ(text_at(sheet, "G" + row), std::string(1, grades[i])) << row;
  }
  const core::CellRef f4 = at("F4");
  EXPECT_EQ(built->styles.get(sheet.style_at(f4.row, f4.col)).num_fmt, model::NumFmt("0.0"));
  ASSERT_EQ(sheet.tables.size(), 1u);
  EXPECT_EQ(sheet.tables[0].name, "Grades");
  // The header and eight students make rows 1 to 9.
  EXPECT_EQ(sheet.tables[0].range, rng("A1:G9"));
  EXPECT_EQ(sheet.tables[0].style, "TableStyleLight9");
  EXPECT_EQ(sheet.cond_formats.size(), 2u);
  EXPECT_EQ(sheet.view_active, core::CellRef{});
  // Building a second time must give an equal workbook, so nothing in the steps may vary from run
  // to run.
  EXPECT_TRUE(*built == *build_sample_workbook("grades"));
}

TEST(BudgetSample, ComputesTotalsAndSharesThroughOrdinaryCommands) {
  LogCapture log;
  Engine engine = scratch_engine("Budget");
  const bool ok = build_budget_sample(engine);
  // Every step runs even when one fails; only the chart needs the chart command.
  const bool charts_built = find_command("insert.chart") != nullptr;
  EXPECT_EQ(ok, charts_built);
  // A failed step leaves no journal entry, which accounts for the difference of one.
  EXPECT_EQ(engine.journal.size(), charts_built ? 40u : 39u);
  if (!charts_built) {
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("sample: insert.chart failed: ", 0), 0u);
    EXPECT_FALSE(build_sample_workbook("budget").has_value());
  }
  // Read from the engine instead of a built workbook, so these checks hold even when the chart
  // step fails and build_sample_workbook returns nothing.
  const model::Sheet& sheet = *engine.active_document()->workbook->sheet(0);
  EXPECT_EQ(text_at(sheet, "B2"), "Monthly Budget \u2014 October 2026");
  EXPECT_NEAR(number_at(sheet, "C15"), 4265, 1e-9);
  EXPECT_NEAR(number_at(sheet, "D15"), 4382.2, 1e-9);
  // Column E is C minus D, here 4265 - 4382.2 = -117.2, and F is D divided by C. The tolerance is
  // needed because such decimals are not exact in binary.
  EXPECT_NEAR(number_at(sheet, "E15"), -117.2, 1e-9);
  EXPECT_NEAR(number_at(sheet, "F15"), 4382.2 / 4265, 1e-12);
  EXPECT_NEAR(number_at(sheet, "E6"), -64.35, 1e-9);
  EXPECT_NEAR(number_at(sheet, "F11"), 265.9 / 200, 1e-12);
  ASSERT_TRUE(sheet.freeze.has_value());
  // The extra parentheses keep the commas inside the pair from being read as macro argument
  // separators.
  EXPECT_EQ(*sheet.freeze, (std::pair<std::uint32_t, std::uint32_t>{4, 0}));
  EXPECT_EQ(sheet.cond_formats.size(), 2u);
}

TEST(SalesSample, BuildsTheDashboardThroughOrdinaryCommands) {
  LogCapture log;
  Engine engine = scratch_engine("Sales");
  ASSERT_TRUE(build_sales_sample(engine));
  EXPECT_TRUE(log.lines.empty());
  // One journal entry per command step; the direct chart step is not one.
  EXPECT_EQ(engine.journal.size(), 56u);

  const std::optional<model::Workbook> built = build_sample_workbook("sales");
  ASSERT_TRUE(built.has_value());
  const model::Sheet& sheet = *built->sheet(0);
  EXPECT_EQ(sheet.name, "Sales");
  const double totals[] = {217420, 164650, 234920, 271960, 130490, 362100};
  // Rounded to five decimals, hence the tolerance of 5e-6 below, half a unit in the last place.
  const double growth[] = {0.28361, 0.15249, 0.14792, 0.25188, 0.27035, 0.55835};
  for (int i = 0; i < 6; ++i) {
    const std::string row = std::to_string(i + 5);
    EXPECT_DOUBLE_EQ(number_at(sheet, "G" + row), totals[i]) << row;
    EXPECT_NEAR(number_at(sheet, "H" + row), growth[i], 5e-6) << row;
  }
  EXPECT_EQ(text_at(sheet, "B11"), "Total");
  EXPECT_DOUBLE_EQ(number_at(sheet, "C11"), 304820);
  EXPECT_DOUBLE_EQ(number_at(sheet, "G11"), 1381540);
  // Not a sum like the total in G11 but the mean of the six growth figures: 1.6646 / 6 is about
  // 0.27743.
  EXPECT_NEAR(number_at(sheet, "H11"), 0.27743, 5e-6);
  EXPECT_EQ(text_at(sheet, "C14"), "Online");
  // The grand total spread over six rows and four columns: 1381540 / 24 = 57564.1667. The next
  // check is the share of the largest row total, 362100, in the grand total.
  EXPECT_NEAR(number_at(sheet, "C15"), 57564.1667, 1e-4);
  EXPECT_NEAR(number_at(sheet, "C16"), 362100.0 / 1381540.0, 1e-12);
  EXPECT_NEAR(number_at(sheet, "C17"), 0.29982, 5e-6);

  ASSERT_EQ(sheet.tables.size(), 1u);
  // The table runs to row 11 and so includes the total row.
  EXPECT_EQ(sheet.tables[0].range, rng("B4:I11"));
  ASSERT_EQ(sheet.charts.size(), 2u);
  // Both charts stop at row 10; including row 11 would plot the grand total beside its parts. The
  // first chart also ends at column F, before the row totals, which the second one shows.
  EXPECT_EQ(sheet.charts[0].source, "Sales!B4:F10");
  ASSERT_EQ(sheet.charts[1].series.size(), 1u);
  EXPECT_EQ(sheet.charts[1].series[0].values, "Sales!$G$5:$G$10");
  EXPECT_EQ(sheet.charts[1].series[0].categories, "Sales!$B$5:$B$10");
  EXPECT_EQ(sheet.cond_formats.size(), 2u);
  EXPECT_EQ(sheet.view_active, core::CellRef{});
}

}  // namespace
}  // namespace samples_test
}  // namespace tabloom::engine
