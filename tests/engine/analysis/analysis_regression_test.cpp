// The Regression tool on exact integer fixtures: perfect fits, constant
// columns, the smallest accepted sizes, and the layout of its tables.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis_test_util.h"

namespace tabloom::engine {
namespace {

using test_util::AnalysisTest;
using test_util::js;
using test_util::num;
using test_util::txt;

// Checks the regression report cell by cell on data small enough to work out by hand. A test
// writes its observations with table, sets rows_ and last_col_ to describe the ranges, and then
// calls fit, which builds the parameters from those two fields and runs the tool. Tests of labels
// or of the parameter checks themselves call the tool directly. Report positions are zero-based,
// and the coefficient rows start at row 16.
class RegressionTest : public AnalysisTest {
 protected:
  // Y in column A, the X columns from B on, one row per observation.
  void table(const std::vector<std::vector<double>>& rows) {
    std::vector<std::vector<core::Value>> values;
    for (const auto& r : rows) {
      std::vector<core::Value> line;
      for (double x : r) line.push_back(num(x));
      values.push_back(std::move(line));
    }
    put("A1", values);
  }
  // With rows_ = 4 and last_col_ = "B" this asks for A1:A4 and B1:B4. The extra text is pasted in
  // before the closing brace, so it must start with a comma.
  ToolResult fit(std::string_view extra) {
    return regression_tool(engine, js(R"({"inputY": "A1:A)" + std::to_string(rows_) + R"(", "inputX": "B1:)" +
                                      last_col_ + std::to_string(rows_) + "\"" + std::string(extra) + "}"));
  }
  // Set this before calling fit, as 0 gives no usable range. It isn't tied to what table wrote, so
  // a test can fit just the first rows.
  std::uint32_t rows_ = 0;
  std::string last_col_ = "B";
};

TEST_F(RegressionTest, PerfectFitShowsDivisionErrorsAndCollapsedBounds) {
  table({{3, 1}, {5, 2}, {7, 3}, {9, 4}});  // y = 1 + 2x
  rows_ = 4;
  auto r = fit(R"(, "confidence": 0.9)");
  ASSERT_TRUE(r.ok()) << r.error().text();
  const AnalysisReport& rep = r.value();
  EXPECT_EQ(cell_text(rep, 0, 0), "SUMMARY OUTPUT");
  EXPECT_EQ(cell_text(rep, 6, 1), "0");     // Standard Error
  EXPECT_EQ(cell_text(rep, 5, 1), "1");     // Adjusted R Square
  // The residual sum of squares is 0, so F and its significance would divide by zero; the t
  // statistics below fail the same way.
  EXPECT_EQ(cell_text(rep, 11, 4), "#DIV/0!");
  EXPECT_EQ(cell_text(rep, 11, 5), "#DIV/0!");
  EXPECT_EQ(cell_text(rep, 15, 7), "Lower 90.0%");
  EXPECT_EQ(cell_text(rep, 15, 8), "Upper 90.0%");
  EXPECT_EQ(cell_text(rep, 16, 0), "Intercept");
  EXPECT_EQ(cell_text(rep, 17, 0), "X Variable 1");
  EXPECT_DOUBLE_EQ(value_to_f64(*rep.at(16, 1)), 1);
  EXPECT_DOUBLE_EQ(value_to_f64(*rep.at(17, 1)), 2);
  for (std::uint32_t row : {16U, 17U}) {
    EXPECT_EQ(cell_text(rep, row, 3), "#DIV/0!");
    EXPECT_EQ(cell_text(rep, row, 4), "#DIV/0!");
    // A standard error of 0 makes the margin 0, so all four confidence bounds equal the
    // coefficient itself.
    for (std::uint32_t col = 5; col <= 8; ++col) EXPECT_EQ(*rep.at(row, col), *rep.at(row, 1));
  }
}

TEST_F(RegressionTest, ConstantColumns) {
  table({{4, 1}, {4, 2}, {4, 3}});
  rows_ = 3;
  auto constant_y = fit("");
  ASSERT_TRUE(constant_y.ok());
  // With every y equal to 4 the total sum of squares is 0, which leaves R Square and the ratios
  // around it without a denominator.
  for (std::uint32_t row : {3U, 4U, 5U}) EXPECT_EQ(cell_text(constant_y.value(), row, 1), "#DIV/0!");
  table({{1, 2}, {2, 2}, {3, 2}});
  // The x column is twice the intercept's column of ones, so the two can't be told apart.
  EXPECT_EQ(fit("").error().text(), "The X variables are collinear; the regression can't be computed.");
  // Without the intercept the same constant column is a usable predictor: b = Σxy / Σx² = (2 + 4 +
  // 6) / 12 = 1.
  auto origin = fit(R"(, "constantZero": true)");
  ASSERT_TRUE(origin.ok());
  const AnalysisReport& rep = origin.value();
  EXPECT_EQ(cell_text(rep, 16, 0), "Intercept");
  EXPECT_EQ(cell_text(rep, 16, 1), "0");
  for (std::uint32_t col = 2; col <= 8; ++col) EXPECT_EQ(cell_text(rep, 16, col), "#N/A");
  EXPECT_EQ(cell_text(rep, 13, 1), "3");   // Total df is n through the origin
  EXPECT_EQ(cell_text(rep, 13, 2), "14");  // the uncentred sum of squares 1 + 4 + 9
  EXPECT_DOUBLE_EQ(value_to_f64(*rep.at(17, 1)), 1.0);  // 2b = y
}

TEST_F(RegressionTest, DependentColumnsAreCollinear) {
  // x3 = x1 + 0.1 x2: dependent to rounding, with and without an intercept.
  table({{1.5, 1, 3, 1.3}, {2.25, 2, 7, 2.7}, {0.5, 5, 2, 5.2}, {4, 3, 11, 4.1}, {3.75, 8, 5, 8.5}, {1, 4, 1, 4.1}});
  rows_ = 6;
  last_col_ = "D";
  // Tenths aren't exact in binary, so x3 may differ from the sum by a rounding error. The check
  // therefore needs a tolerance; a test for exactly zero could let these columns through.
  EXPECT_EQ(fit("").error().text(), "The X variables are collinear; the regression can't be computed.");
  EXPECT_EQ(fit(R"(, "constantZero": true)").error().text(),
            "The X variables are collinear; the regression can't be computed.");
  table({{1.5, 1, 3, 1.3}, {2.25, 2, 7, 2.7}, {0.5, 5, 2, 5.2}, {4, 3, 11, 4.1}, {3.75, 8, 5, 8.5}, {1, 4, 1, 4.2}});
  EXPECT_TRUE(fit("").ok());  // one x3 moved by 0.1 leaves the columns independent
}

TEST_F(RegressionTest, ObservationCountsAtTheEdge) {
  table({{1, 1, 0}, {2, 0, 1}, {4, 1, 1}, {3, 2, 1}});
  last_col_ = "C";
  rows_ = 4;  // n = k + 2: one residual degree of freedom
  auto ok = fit("");
  ASSERT_TRUE(ok.ok()) << ok.error().text();
  EXPECT_EQ(cell_text(ok.value(), 12, 1), "1");
  // The fit now skips the fourth row and has 3 - 2 - 1 = 0 residual degrees of freedom. Dropping
  // the intercept gives one back, which is why the last call succeeds.
  rows_ = 3;  // n = k + 1
  EXPECT_EQ(fit("").error().text(), "Too few observations for this many X variables.");
  EXPECT_TRUE(fit(R"(, "constantZero": true)").ok());  // n = k + 1 through the origin
}

TEST_F(RegressionTest, InputChecksInOrder) {
  table({{1, 1}, {2, 3}, {3, 2}, {5, 4}});
  struct Case {
    std::string_view params;
    std::string_view error;
  };
  // Each error shows which check wins. B1:R4 is 17 columns wide and mostly blank, yet the width is
  // reported, so it is tested before the contents. In the next case the blank row 5 counts as
  // non-numeric.
  const Case cases[] = {
      {R"({"inputY": "A1:B4", "inputX": "B1:B4"})", "Input Y range must be a single column."},
      {R"({"inputY": "A1:A3", "inputX": "B1:B4"})", "Input Y range and input X range must have the same number of rows."},
      {R"({"inputY": "A1:A4", "inputX": "B1:R4"})", "Input X range must have 16 columns or fewer."},
      {R"({"inputY": "A1:A5", "inputX": "B1:B5"})", "Input range contains non-numeric data."},
      {R"({"inputY": "A1:A4", "inputX": "B1:B4", "confidence": 100})",
       "invalid parameters for `data.analysisToolPak`: the confidence level must be between 0 and 100"},
      {R"({"inputX": "B1:B4"})", "invalid parameters for `data.analysisToolPak`: missing `inputY` (the input range)"},
  };
  for (const Case& c : cases) EXPECT_EQ(regression_tool(engine, js(c.params)).error().text(), c.error) << c.params;
  // The short keys `y` and `x` work in place of `inputY` and `inputX`.
  EXPECT_TRUE(regression_tool(engine, js(R"({"y": "A1:A4", "x": "B1:B4", "confidence": 1})")).ok());
}

TEST_F(RegressionTest, SixteenXColumnsAreAccepted) {
  std::vector<std::vector<double>> rows;
  // The fixed seed gives the same table on every run, and unsigned overflow simply wraps.
  std::uint64_t state = 12345;
  auto next = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift drops the low bits, which repeat after short periods in a generator of this kind.
    return static_cast<double>((state >> 33) % 1000);
  };
  for (int i = 0; i < 20; ++i) {
    std::vector<double> r;
    // One Y and 16 X values fill columns A to Q. Twenty rows leave 20 - 16 - 1 = 3 residual
    // degrees of freedom.
    for (int j = 0; j < 17; ++j) r.push_back(next());
    rows.push_back(r);
  }
  table(rows);
  rows_ = 20;
  last_col_ = "Q";
  auto r = fit("");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(cell_text(r.value(), 32, 0), "X Variable 16");
}

TEST_F(RegressionTest, ResidualAndProbabilityTablesWithLabels) {
  put("A1", {{txt("Sales"), txt("Ads")}, {num(2), num(1)}, {num(3), num(2)}, {num(7), num(3)}, {num(8), num(4)}});
  // Asking for standardized residuals alone is enough to produce the residual table.
  auto r = regression_tool(engine, js(R"({"inputY": "A1:A5", "inputX": "B1:B5", "labels": true,
                                          "standardizedResiduals": true, "normalProbability": true})"));
  ASSERT_TRUE(r.ok());
  const AnalysisReport& rep = r.value();
  EXPECT_EQ(cell_text(rep, 17, 0), "Ads");
  EXPECT_EQ(cell_text(rep, 21, 0), "RESIDUAL OUTPUT");
  EXPECT_EQ(cell_text(rep, 23, 1), "Predicted Sales");
  EXPECT_EQ(cell_text(rep, 23, 3), "Standard Residuals");
  EXPECT_EQ(cell_text(rep, 21, 5), "PROBABILITY OUTPUT");
  EXPECT_EQ(cell_text(rep, 23, 6), "Sales");
  const char* percentiles[] = {"12.5", "37.5", "62.5", "87.5"};
  // The percentiles are the midpoints of n equal steps, 100 (i + 0.5) / n: with n = 4 the first is
  // 12.5.
  for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(cell_text(rep, 24 + i, 5), percentiles[i]);
  // y = -0.5 + 2.2x, residuals 0.3, -0.9, 0.9, -0.3
  EXPECT_NEAR(value_to_f64(*rep.at(24, 2)), 0.3, 1e-12);
  // The scale is the square root of SSE / (n - 1), here 1.8 / 3, and not of SSE over the 2
  // residual degrees of freedom.
  EXPECT_NEAR(value_to_f64(*rep.at(25, 3)), -0.9 / std::sqrt(1.8 / 3), 1e-12);

  auto only_probability =
      regression_tool(engine, js(R"({"inputY": "A2:A5", "inputX": "B2:B5", "normalProbability": true})"));
  EXPECT_EQ(cell_text(only_probability.value(), 21, 0), "PROBABILITY OUTPUT");
  auto residuals = regression_tool(
      engine, js(R"({"inputY": "A2:A5", "inputX": "B2:B5", "residuals": true, "normalProbability": true})"));
  // The probability table starts one blank column after the residual table: at column 5 with
  // standard residuals, at 4 without them, and at 0 when there is no residual table.
  EXPECT_EQ(cell_text(residuals.value(), 21, 4), "PROBABILITY OUTPUT");
  EXPECT_EQ(residuals.value().at(23, 3), nullptr);
}

}  // namespace
}  // namespace tabloom::engine
