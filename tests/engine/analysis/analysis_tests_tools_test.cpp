// Correlation, covariance, the t-, z- and F-tests: layout, degenerate inputs
// and the checks of their parameters.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis_test_util.h"

namespace tabloom::engine {
namespace {

using test_util::AnalysisTest;
using test_util::blank;
using test_util::js;
using test_util::num;
using test_util::txt;

// Runs the correlation, covariance and two-sample test tools on small blocks of cells and checks
// where each figure lands in the report, what degenerate data gives, and which error wins when
// input is bad. Values are compared as displayed text where they are exact, and within a tolerance
// where rounding matters. The t-tests share a fixture that writes two samples of five before each
// test. The F-test's expected values come from the engine's own statistical functions, so report
// and function must agree exactly.
TEST_F(AnalysisTest, CorrelationAndCovarianceMatrices) {
  put("A1", {{num(1), num(2), num(5)}, {num(2), num(4), num(5)}, {num(3), num(7), num(5)}});
  auto corr = correlation_tool(engine, js(R"({"range": "A1:C3"})"));
  ASSERT_TRUE(corr.ok());
  const AnalysisReport& c = corr.value();
  EXPECT_EQ(c.at(0, 0), nullptr);
  EXPECT_EQ(cell_text(c, 0, 1), "Column 1");
  EXPECT_EQ(cell_text(c, 3, 0), "Column 3");
  EXPECT_EQ(cell_text(c, 3, 3), "1");        // a constant column still shows 1 on the diagonal
  EXPECT_EQ(cell_text(c, 3, 1), "#DIV/0!");  // and #DIV/0! against the others
  EXPECT_EQ(c.at(1, 2), nullptr);            // above the diagonal
  EXPECT_NEAR(value_to_f64(*c.at(2, 1)), 0.9933992677987828, 1e-14);
  auto cov = covariance_tool(engine, js(R"({"range": "A1:C3"})"));
  ASSERT_TRUE(cov.ok());
  // Covariance divides by n and not n - 1: the squared deviations of 1, 2, 3 add up to 2, giving 2
  // / 3.
  EXPECT_NEAR(value_to_f64(*cov.value().at(1, 1)), 2.0 / 3.0, 1e-15);
  EXPECT_NEAR(value_to_f64(*cov.value().at(2, 1)), 5.0 / 3.0, 1e-15);
  // A constant column has a covariance of 0 with the others; only correlation goes on to divide by
  // its zero deviation.
  EXPECT_EQ(cell_text(cov.value(), 3, 2), "0");

  put("E1", {{num(1), num(2)}, {blank(), num(3)}});
  EXPECT_EQ(correlation_tool(engine, js(R"({"range": "E1:F2"})")).error().text(),
            "Input range contains non-numeric data.");
}

TEST_F(AnalysisTest, VariableLimitAndRowGrouping) {
  // 257 values reach column IW, one past the limit; IV is the 256th column and is still accepted.
  std::vector<core::Value> wide(257, num(1));
  put("A1", {wide});
  EXPECT_EQ(covariance_tool(engine, js(R"({"range": "A1:IW1"})")).error().text(),
            "invalid parameters for `data.analysisToolPak`: too many variables (256 at most)");
  EXPECT_TRUE(covariance_tool(engine, js(R"({"range": "A1:IV1"})")).ok());
  put("A3", {{txt("a"), num(1), num(2)}, {txt(" "), num(3), num(5)}});
  auto rows = correlation_tool(engine, js(R"({"range": "A3:C4", "groupedBy": "rows", "labels": true})"));
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(cell_text(rows.value(), 0, 1), "a");
  // The second label is a single space, so the default name is used. It says "Column" even though
  // the variables are rows.
  EXPECT_EQ(cell_text(rows.value(), 0, 2), "Column 2");
  // Two observations always lie on a line, so the correlation is exactly 1 here.
  EXPECT_EQ(cell_text(rows.value(), 2, 1), "1");
}

class TTest : public AnalysisTest {
 protected:
  // This replaces the inherited set-up, so the base version has to be called explicitly, and
  // before any cells are written.
  void SetUp() override {
    AnalysisTest::SetUp();
    put("A1", {{num(1), num(2)}, {num(2), num(4)}, {num(3), num(5)}, {num(4), num(4)}, {num(5), num(9)}});
  }
  // The tool name picks one of the three t-tests over the same two ranges. The extra text goes
  // inside the JSON object and must start with a comma.
  ToolResult t(std::string_view tool, std::string_view extra = "") {
    return t_test_tool(engine, js(R"({"range1": "A1:A5", "range2": "B1:B5")" + std::string(extra) + "}"), tool);
  }
};

TEST_F(TTest, LayoutOfTheThreeTests) {
  auto paired = t("tTestPaired");
  ASSERT_TRUE(paired.ok());
  const AnalysisReport& p = paired.value();
  EXPECT_EQ(cell_text(p, 0, 0), "t-Test: Paired Two Sample for Means");
  EXPECT_EQ(cell_text(p, 2, 1), "Variable 1");
  EXPECT_EQ(cell_text(p, 6, 0), "Pearson Correlation");
  EXPECT_EQ(cell_text(p, 7, 0), "Hypothesized Mean Difference");
  // Pairs are reduced to their differences, so five pairs leave 5 - 1 = 4 degrees of freedom. The
  // equal-variance test below has 5 + 5 - 2 = 8.
  EXPECT_EQ(cell_text(p, 8, 1), "4");
  // differences -1 -2 -2 0 -4: mean -1.8, sd 1.4832..., t = -1.8 / (1.4832 / sqrt 5)
  EXPECT_NEAR(value_to_f64(*p.at(9, 1)), -1.8 / (std::sqrt(2.2) / std::sqrt(5.0)), 1e-12);
  EXPECT_EQ(cell_text(p, 13, 0), "t Critical two-tail");
  EXPECT_EQ(p.size(), (AnalysisReport::Pos{14, 3}));

  auto equal = t("tTestEqual");
  EXPECT_EQ(cell_text(equal.value(), 6, 0), "Pooled Variance");
  EXPECT_EQ(cell_text(equal.value(), 8, 1), "8");
  // This layout has neither a correlation nor a pooled variance row, so everything from row 6 on
  // sits one row higher than in the other two.
  auto welch = t("tTestUnequal");
  EXPECT_EQ(cell_text(welch.value(), 6, 0), "Hypothesized Mean Difference");
  EXPECT_EQ(welch.value().size(), (AnalysisReport::Pos{13, 3}));
  // a = 2.5/5, b = 6.7/5: (a + b)^2 / (a^2/4 + b^2/4) = 6.62..., reported as 7
  EXPECT_EQ(cell_text(welch.value(), 7, 1), "7");
}

TEST_F(TTest, HypothesizedDifferenceMustBeANumberWhenGiven) {
  EXPECT_EQ(t("tTestEqual", R"(, "hypothesizedDifference": "abc")").error().text(),
            "`hypothesizedDifference` must be a number.");
  // The short key `difference` works too, and the error names whichever key was given.
  EXPECT_EQ(t("tTestPaired", R"(, "difference": true)").error().text(), "`difference` must be a number.");
  // A null under the long key doesn't hide the short one, and the number may arrive as text.
  auto shifted = t("tTestEqual", R"(, "hypothesizedDifference": null, "difference": "-1")");
  ASSERT_TRUE(shifted.ok());
  EXPECT_EQ(cell_text(shifted.value(), 7, 1), "-1");
  auto blank_text = t("tTestEqual", R"(, "hypothesizedDifference": "  ")");
  EXPECT_EQ(cell_text(blank_text.value(), 7, 1), "0");
}

TEST_F(TTest, SampleChecks) {
  put("D1", {{num(1)}, {blank()}, {num(3)}, {num(4)}, {num(5)}});
  EXPECT_EQ(t_test_tool(engine, js(R"({"range1": "D1:D5", "range2": "B1:B5"})"), "tTestPaired").error().text(),
            "Input range contains non-numeric data.");
  // The unpaired test skips the blank and counts four observations. The paired test above refuses
  // it, since a missing value would break up a pair.
  auto skipped = t_test_tool(engine, js(R"({"range1": "D1:D5", "range2": "B1:B5"})"), "tTestEqual");
  EXPECT_EQ(cell_text(skipped.value(), 5, 1), "4");
  EXPECT_EQ(t_test_tool(engine, js(R"({"range1": "A1:A4", "range2": "B1:B5"})"), "tTestPaired").error().text(),
            "Input ranges must have the same number of values.");
  EXPECT_EQ(t_test_tool(engine, js(R"({"range1": "A1", "range2": "B1:B5"})"), "tTestEqual").error().text(),
            "Each input range needs at least two numbers.");
  EXPECT_EQ(t_test_tool(engine, js(R"({"range1": "A1:B2", "range2": "B1:B5"})"), "tTestEqual").error().text(),
            "Input range must be a single row or column.");
  // Both ranges are read before any cell is converted.
  put("H1", {{txt("x")}, {num(1)}});
  // H1 holds text, but the error is about the shape of the second range, which shows the order.
  // With a valid second range, the next call reports the text.
  EXPECT_EQ(t_test_tool(engine, js(R"({"range1": "H1:H2", "range2": "B1:C5"})"), "tTestEqual").error().text(),
            "Input range must be a single row or column.");
  EXPECT_EQ(t_test_tool(engine, js(R"({"range1": "H1:H2", "range2": "B1:B5"})"), "tTestEqual").error().text(),
            "Input range contains non-numeric data.");
  EXPECT_EQ(t("tTestEqual", R"(, "alpha": 1)").error().text(),
            "invalid parameters for `data.analysisToolPak`: alpha must be between 0 and 1");
  put("F1", {{num(3)}, {num(3)}, {num(3)}});
  // Both variances are 0 and the means are equal, so the t statistic would be 0 / 0 and its
  // probability fails with it.
  auto flat = t_test_tool(engine, js(R"({"range1": "F1:F3", "range2": "F1:F3"})"), "tTestEqual");
  ASSERT_TRUE(flat.ok());
  EXPECT_EQ(cell_text(flat.value(), 9, 1), "#DIV/0!");
  EXPECT_EQ(cell_text(flat.value(), 10, 1), "#DIV/0!");
  EXPECT_TRUE(flat.value().at(11, 1)->is_number());  // the critical value is still computed
}

TEST_F(AnalysisTest, ZTest) {
  put("A1", {{num(1), num(2)}, {num(2), num(4)}});
  // Comparing a range with itself gives z = 0, hence a one-tail probability of 0.5 and a two-tail
  // one of 1. The second variance is given as text and is accepted.
  auto z = z_test_tool(engine, js(R"({"range1": "A1:A2", "range2": "A1:A2", "variance1": 1, "variance2": "2"})"));
  ASSERT_TRUE(z.ok());
  EXPECT_EQ(cell_text(z.value(), 4, 0), "Known Variance");
  EXPECT_EQ(cell_text(z.value(), 7, 1), "0");
  EXPECT_EQ(cell_text(z.value(), 8, 1), "0.5");
  EXPECT_EQ(cell_text(z.value(), 10, 1), "1");
  EXPECT_NEAR(value_to_f64(*z.value().at(9, 1)), 1.6448536269514722, 1e-9);
  // Zero, a negative number and a missing value share one message. The first variance is checked
  // before the second.
  for (std::string_view bad : {R"("variance1": 0, "variance2": 1)", R"("variance1": -1, "variance2": 1)",
                               R"("variance2": 1)"}) {
    EXPECT_EQ(z_test_tool(engine, js(R"({"range1": "A1", "range2": "B1", )" + std::string(bad) + "}")).error().text(),
              "Enter the known variance `variance1` (a positive number).");
  }
  EXPECT_EQ(z_test_tool(engine, js(R"({"range1": "A1", "range2": "B1", "variance1": 1})")).error().text(),
            "Enter the known variance `variance2` (a positive number).");
  EXPECT_EQ(z_test_tool(engine, js(R"({"range1": "A1", "range2": "B1", "variance1": 1, "variance2": 1,
                                       "hypothesizedDifference": "x"})"))
                .error()
                .text(),
            "`hypothesizedDifference` must be a number.");
  // One value per range is enough because the variances are given; the t- and F-tests need two to
  // estimate them.
  EXPECT_TRUE(z_test_tool(engine, js(R"({"range1": "A1", "range2": "B1", "variance1": 1, "variance2": 1})")).ok());
  EXPECT_EQ(z_test_tool(engine, js(R"({"range1": "C1", "range2": "B1", "variance1": 1, "variance2": 1})"))
                .error()
                .text(),
            "Each input range needs at least one number.");
}

TEST_F(AnalysisTest, FTestTakesTheTailOfItsRatio) {
  put("A1", {{num(1), num(1), num(5)}, {num(3), num(5), num(5)}, {num(5), num(9), num(5)}});
  auto left = f_test_tool(engine, js(R"({"range1": "A1:A3", "range2": "B1:B3"})"));
  ASSERT_TRUE(left.ok());
  // The sample variances are 4 and 16, so the ratio is 4 / 16 = 0.25 with 2 degrees of freedom on
  // each side.
  EXPECT_EQ(cell_text(left.value(), 7, 1), "0.25");
  const core::Value cdf_args[] = {core::Value::number(0.25), core::Value::number(2), core::Value::number(2),
                                  core::Value::boolean(true)};
  // A ratio below 1 uses the left tail. With 2 and 2 degrees of freedom that is x / (1 + x) = 0.25
  // / 1.25 = 0.2.
  EXPECT_EQ(*left.value().at(8, 1), call_stat_function("F.DIST", cdf_args));
  const double inv[] = {0.05, 2, 2};
  EXPECT_EQ(*left.value().at(9, 1), call_stat_function_on("F.INV", inv));
  // A ratio of exactly 1 goes to the right tail, where the critical value is 19 instead of 1 / 19.
  auto one = f_test_tool(engine, js(R"({"range1": "A1:A3", "range2": "A1:A3"})"));
  EXPECT_EQ(*one.value().at(9, 1), call_stat_function_on("F.INV.RT", inv));
  // The second variance is 0, so there is no ratio and no tail to choose. The critical value fails
  // as well, unlike in the flat t-test.
  auto infinite = f_test_tool(engine, js(R"({"range1": "A1:A3", "range2": "C1:C3"})"));
  for (std::uint32_t row : {7U, 8U, 9U}) EXPECT_EQ(cell_text(infinite.value(), row, 1), "#DIV/0!");
  EXPECT_EQ(f_test_tool(engine, js(R"({"range1": "A1", "range2": "C1:C3"})")).error().text(),
            "Each input range needs at least two numbers.");
}

}  // namespace
}  // namespace tabloom::engine
