// The Data Analysis command: its row, the tool look-up, the seed it reports,
// where the report is placed and what it refuses there, the size limit and
// stopping. The tool listing and the dialog request are in
// analysis_dialog.cases; a report on a new sheet, overwriting, a spill in
// the way, the percent cells' style and a failing tool are in
// analysis_reports.cases.
#include <gtest/gtest.h>

#include "analysis_test_util.h"
#include "engine/document.h"
#include "engine/progress.h"
#include "engine/registry.h"

namespace tabloom::engine {
namespace {

using test_util::AnalysisTest;
using test_util::num;
using test_util::txt;

TEST(AnalysisCommandRow, IsListedWithItsSynopsis) {
  const CommandDescriptor* row = find_command("data.analysisToolPak");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->label, "Data Analysis\u2026");
  // The menu path is compared as a whole, so both its entries and their order count.
  EXPECT_EQ(row->menu, (std::vector<std::string_view>{"Data", "Analysis"}));
  EXPECT_TRUE(row->recordable());
  EXPECT_TRUE(row->undoable());
  EXPECT_FALSE(row->param_specs.empty());
}

// Case, spaces and punctuation are ignored, and either the id or the label will do. The comparison
// still covers the whole text: "anovaTwoFactorWith" is a prefix of "anovaTwoFactorWithout" and
// must not be taken for it.
TEST(AnalysisToolLookup, MatchesIdsAndLabelsLoosely) {
  struct Case {
    std::string_view text;
    std::string_view id;
  };
  const Case cases[] = {
      {"Descriptive Statistics", "descriptive"},
      {"descriptive", "descriptive"},
      {"DESCRIPTIVE", "descriptive"},
      {"descriptive-statistics", "descriptive"},
      {"anovaTwoFactorWith", "anovaTwoFactorWith"},
      {"Anova: Two-Factor Without Replication", "anovaTwoFactorWithout"},
      {"ttestpaired", "tTestPaired"},
      {"TTEST PAIRED TWO SAMPLE FOR MEANS", "tTestPaired"},
      {"t-Test: Two-Sample Assuming Unequal Variances", "tTestUnequal"},
  };
  for (const Case& c : cases) {
    const AnalysisTool* tool = find_analysis_tool(c.text);
    ASSERT_NE(tool, nullptr) << c.text;
    EXPECT_EQ(tool->id, c.id) << c.text;
  }
  EXPECT_EQ(find_analysis_tool("median"), nullptr);
  EXPECT_EQ(normalize_choice(" Pois-son "), "poisson");
}

// Sampling three cells with period 1 gives a report of three rows in one column. The cases share
// one workbook, so each writes to cells that no earlier case has filled.
TEST_F(AnalysisTest, PlacementChoices) {
  column("A1", {1, 2, 3});
  struct Case {
    std::string_view params;
    std::string_view expect;  // the range and sheet of the result
  };
  // A request for a new sheet wins over a given output cell. Of a larger output range only the
  // first cell matters, so E5:H20 gives E5:E7 and J:J starts at J1. An unknown outputTo has no
  // effect when an output is given.
  const Case cases[] = {
      {R"("outputTo": "newSheet", "output": "E1")", R"("range":"A1:A3","rows":3,"sheet":"Sheet2")"},
      {R"("output": "E1")", R"("range":"E1:E3","rows":3,"sheet":"Sheet1")"},
      {R"("output": "E5:H20")", R"("range":"E5:E7","rows":3,"sheet":"Sheet1")"},
      {R"("outputTo": "Range", "outputRange": "G2")", R"("range":"G2:G4","rows":3,"sheet":"Sheet1")"},
      {R"("output": "J:J")", R"("range":"J1:J3","rows":3,"sheet":"Sheet1")"},
      {R"("output": "Z1", "outputTo": "elsewhere")", R"("range":"Z1:Z3","rows":3,"sheet":"Sheet1")"},
  };
  for (const Case& c : cases) {
    const std::string params =
        R"({"tool": "sampling", "range": "A1:A3", "period": 1, )" + std::string(c.params) + "}";
    const std::string out = analyze(params);
    EXPECT_NE(out.find(c.expect), std::string::npos) << params << " gave " << out;
    // The first case moves to a new sheet, so the first sheet is activated again before the next
    // case uses addresses without a sheet name.
    run("sheet.activate", R"({"sheet": 0})");
  }
}

TEST_F(AnalysisTest, PlacementRefusals) {
  column("A1", {1, 2, 3});
  put("D1", {{txt("old")}});
  struct Case {
    std::string_view params;
    std::string_view error;
  };
  // A report of three rows from A1048575 would need row 1048577, one past the last row. The new
  // sheet name clashes with Sheet1 although the case differs.
  const Case cases[] = {
      {R"("output": "D1")", "The output range D1:D3 already holds data; pass overwrite: true to replace it."},
      {R"("output": "XFD1", "period": 1)", ""},
      {R"("outputTo": "range")", "invalid parameters for `data.analysisToolPak`: missing `output` (the output range)"},
      {R"("output": "Nowhere!A1")", "invalid parameters for `data.analysisToolPak`: no sheet named `Nowhere`"},
      {R"("output": "A1:")", "invalid parameters for `data.analysisToolPak`: not a range: `A1:`"},
      {R"("output": "A1048575")", "The report doesn't fit on the sheet below and right of the output cell."},
      {R"("newSheet": "sheet1")", "That name is already taken. Try a different one."},
  };
  for (const Case& c : cases) {
    // A copy of the whole workbook is kept, so a refusal that had already written a cell or added
    // a sheet would show up in the comparison.
    const auto before = doc().workbook;
    const std::string out =
        analyze(R"({"tool": "sampling", "range": "A1:A3", "period": 1, )" + std::string(c.params) + "}");
    // An empty error text marks a case whose output and workbook are not compared.
    if (c.error.empty()) continue;
    EXPECT_EQ(out, "error: " + std::string(c.error)) << c.params;
    EXPECT_EQ(doc().workbook, before) << c.params;
  }
  // A two-column report does not fit at XFD1; a one-row report fits in the last row.
  put("B1", {{num(5)}, {num(6)}, {num(7)}});
  EXPECT_EQ(analyze(R"({"tool": "correlation", "range": "A1:B3", "output": "XFD1"})"),
            "error: The report doesn't fit on the sheet below and right of the output cell.");
  // With period 3 only the third of the three cells is taken. The report is a single cell, and its
  // range is given without a colon.
  EXPECT_NE(analyze(R"({"tool": "sampling", "range": "A1:A3", "period": 3, "output": "A1048576"})")
                .find("\"range\":\"A1048576\""),
            std::string::npos);
}

TEST_F(AnalysisTest, TooLargeReportIsRefusedBeforePlacement) {
  AnalysisReport report;
  // Indices start at zero and the size follows from the furthest cell, so this one number makes
  // the report 2000 by 2001, or 4,002,000 cells, just over the limit.
  report.set_number(1999, 2000, 1);
  CommandResult<core::json::JsonValue> r = place_analysis_report(engine, test_util::js("{}"), "sampling", report);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "invalid parameters for `data.analysisToolPak`: the report is too large");
  AnalysisReport fits;
  fits.set_number(1999, 1999, 1);  // exactly 4,000,000 cells
  EXPECT_TRUE(place_analysis_report(engine, test_util::js("{}"), "sampling", fits).ok());
}

TEST_F(AnalysisTest, SeedIsReportedAndRepeatsTheNumbers) {
  const std::string first =
      analyze(R"({"tool": "randomNumberGeneration", "count": 4, "variables": 2, "output": "A1"})");
  const std::size_t at = first.find("\"seed\":");
  ASSERT_NE(at, std::string::npos) << first;
  // The search text is 7 characters long, so the digits start at at + 7 and run to the next comma
  // or brace. They stay text, so the seed goes back into the next command unchanged.
  const std::string seed = first.substr(at + 7, first.find_first_of(",}", at) - at - 7);
  const double a = number("B4");
  EXPECT_NE(analyze(R"({"tool": "randomNumberGeneration", "count": 4, "variables": 2, "output": "D1", "seed": )" +
                    seed + "}")
                .find("\"seed\":" + seed),
            std::string::npos);
  // The first report fills A1:B4 and the second starts at D1, so E4 is the same last draw as B4.
  // Equality is exact because the same seed must repeat every draw before it.
  EXPECT_EQ(number("E4"), a);
  // The patterned distribution reads no seed and reports none.
  const std::string patterned =
      analyze(R"({"tool": "randomNumberGeneration", "distribution": "Pat-terned", "to": 3, "output": "G1",
                  "seed": -1})");
  // The seed of -1 would be refused if it were read, so a report that succeeds shows that this
  // distribution leaves it alone.
  EXPECT_EQ(patterned.find("seed"), std::string::npos) << patterned;
  // A bad seed is reported before the tool's own parameters.
  EXPECT_EQ(analyze(R"({"tool": "randomNumberGeneration", "seed": 1.5})"),
            "error: The random seed must be a whole number from 0.");
  // "Random" with a capital R is the periodic method, which reads no seed.
  column("K1", {1, 2, 3});
  EXPECT_EQ(analyze(R"({"tool": "sampling", "range": "K1:K3", "method": "Random", "seed": -1})"),
            "error: invalid parameters for `data.analysisToolPak`: missing `period`");
}

TEST_F(AnalysisTest, StopRequestWritesNothing) {
  auto sink = std::make_shared<StopFlagSink>();
  engine.progress = sink;
  sink->request_stop();
  const auto before = doc().workbook;
  // The stop is already requested when the command starts. After the flag is cleared, the same
  // command writes its ten rows through the same sink, so the request alone caused the refusal.
  EXPECT_EQ(analyze(R"({"tool": "randomNumberGeneration", "count": 10, "seed": 1})"),
            "error: Data Analysis was stopped; nothing was written.");
  EXPECT_EQ(doc().workbook, before);
  sink->clear_stop();
  EXPECT_NE(analyze(R"({"tool": "randomNumberGeneration", "count": 10, "seed": 1})").find("\"rows\":10"),
            std::string::npos);
}

TEST_F(AnalysisTest, StopWhileReadingOrWritingWritesNothing) {
  column("A1", {1, 2, 3});
  for (std::string_view phase : {"Reading the input range", "Writing the report"}) {
    // The callback needs the sink it belongs to, which does not exist until make_shared returns.
    // It therefore captures this pointer by reference, and the pointer is set before any command
    // can report progress.
    StopFlagSink* raw = nullptr;
    auto sink = std::make_shared<StopFlagSink>([&](std::uint64_t, std::uint64_t, std::string_view text) {
      // Stopping on an exact phase text places the request in the middle of the run, once while
      // the input is read and once during writing. The workbook must be unchanged even in the
      // second case.
      if (text == phase) raw->request_stop();
    });
    raw = sink.get();
    engine.progress = sink;
    const auto before = doc().workbook;
    EXPECT_EQ(analyze(R"({"tool": "descriptive", "range": "A1:A3", "output": "D1"})"),
              "error: Data Analysis was stopped; nothing was written.")
        << phase;
    EXPECT_EQ(doc().workbook, before);
  }
}

}  // namespace
}  // namespace tabloom::engine
