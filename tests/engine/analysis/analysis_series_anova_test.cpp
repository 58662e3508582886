// Moving average, exponential smoothing, Fourier analysis and the three
// ANOVA tools on small fixtures.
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

// Runs the smoothing, Fourier and ANOVA tools on cells written by the fixture and compares the
// report with results that can be worked out by hand. Most checks compare displayed text, so a
// number and an error value such as #N/A can stand in one expected list; this helper collects the
// first rows of a report column for that purpose. An absent cell reads as empty text, so tests
// that need to know a cell is missing ask the report itself. The transform is also tested directly
// on an array, without any cells.
std::vector<std::string> column_texts(const AnalysisReport& r, std::uint32_t col, std::uint32_t rows) {
  std::vector<std::string> out;
  for (std::uint32_t i = 0; i < rows; ++i) out.push_back(AnalysisTest::cell_text(r, i, col));
  return out;
}

TEST_F(AnalysisTest, MovingAverage) {
  column("A1", {1, 2, 3, 4, 5, 6});
  auto r = moving_average_tool(engine, js(R"({"range": "A1:A6", "standardErrors": true})"));
  ASSERT_TRUE(r.ok());
  // The interval defaults to 3, so the first average, (1 + 2 + 3) / 3 = 2, appears on the third
  // row.
  EXPECT_EQ(column_texts(r.value(), 0, 6), (std::vector<std::string>{"#N/A", "#N/A", "2", "3", "4", "5"}));
  // Each error takes the root mean square of the last three gaps between value and average.
  // Averages start at index 2, so three gaps exist from index 4 on, and each gap here is 1.
  EXPECT_EQ(column_texts(r.value(), 1, 6), (std::vector<std::string>{"#N/A", "#N/A", "#N/A", "#N/A", "1", "1"}));
  // With an interval of 1 each average is the value itself, so the errors are 0 from the first row
  // and no #N/A appears.
  auto one = moving_average_tool(engine, js(R"({"range": "A1:A6", "interval": 1, "standardErrors": true})"));
  EXPECT_EQ(column_texts(one.value(), 1, 2), (std::vector<std::string>{"0", "0"}));
  // A number given as text is accepted, and the interval may equal the number of points: 21 / 6 =
  // 3.5.
  auto whole = moving_average_tool(engine, js(R"({"range": "A1:A6", "interval": "6"})"));
  EXPECT_EQ(cell_text(whole.value(), 5, 0), "3.5");
  const std::string kMessage = "The interval must be a whole number from 1 to the number of data points.";
  // With six points, 7 is the first whole number too large. A boolean or an array gets the same
  // message as a number out of range.
  for (std::string_view bad : {"7", "0", "2.5", "-1", "\"abc\"", "true", "[]"}) {
    EXPECT_EQ(moving_average_tool(engine, js(R"({"range": "A1:A6", "interval": )" + std::string(bad) + "}"))
                  .error()
                  .text(),
              kMessage)
        << bad;
  }
  EXPECT_TRUE(moving_average_tool(engine, js(R"({"range": "A1:A6", "interval": null})")).ok());
  EXPECT_EQ(moving_average_tool(engine, js(R"({"range": "A1:B2"})")).error().text(),
            "Input range must be a single row or column.");
}

TEST_F(AnalysisTest, ExponentialSmoothing) {
  put("A1", {{txt("Sales")}, {num(10)}, {num(20)}, {num(30)}, {num(40)}, {num(50)}});
  auto r = exponential_smoothing_tool(
      engine, js(R"({"range": "A1:A6", "labels": true, "damping": 0.5, "standardErrors": true})"));
  ASSERT_TRUE(r.ok());
  // Each row forecasts its own value from earlier ones: 0.5 * 20 + 0.5 * 10 = 15, then 0.5 * 30 +
  // 0.5 * 15 = 22.5. The final input, 50, therefore affects no forecast.
  EXPECT_EQ(column_texts(r.value(), 0, 5), (std::vector<std::string>{"#N/A", "10", "15", "22.5", "31.25"}));
  // Forecasts start at index 1, so index 2 has only two forecast errors behind it and index 3 has
  // three.
  EXPECT_EQ(cell_text(r.value(), 2, 1), "#N/A");
  EXPECT_TRUE(r.value().at(3, 1)->is_number());
  // Both ends of the damping range are valid. At 0 the forecast is just the previous value; at 1
  // the first value is carried down unchanged.
  auto zero = exponential_smoothing_tool(engine, js(R"({"range": "A2:A6", "damping": 0})"));
  EXPECT_EQ(column_texts(zero.value(), 0, 5), (std::vector<std::string>{"#N/A", "10", "20", "30", "40"}));
  auto one = exponential_smoothing_tool(engine, js(R"({"range": "A2:A6", "damping": 1})"));
  EXPECT_EQ(cell_text(one.value(), 4, 0), "10");
  for (std::string_view bad : {"1.5", "-0.1", "\"damp\""}) {
    EXPECT_EQ(exponential_smoothing_tool(engine, js(R"({"range": "A2:A6", "damping": )" + std::string(bad) + "}"))
                  .error()
                  .text(),
              "The damping factor must be between 0 and 1.")
        << bad;
  }
  // Blank text counts as no entry and falls back to a damping of 0.3, while other text is refused.
  auto fallback = exponential_smoothing_tool(engine, js(R"({"range": "A2:A6", "damping": " "})"));
  EXPECT_EQ(cell_text(fallback.value(), 2, 0), "17");  // 0.7 * 20 + 0.3 * 10
}

TEST_F(AnalysisTest, FourierTransformsAndTheirChecks) {
  column("A1", {1, 1, 1, 1});
  auto forward = fourier_tool(engine, js(R"({"range": "A1:A4"})"));
  ASSERT_TRUE(forward.ok());
  // The forward transform isn't scaled, so four ones add up to 4 in the first term and cancel in
  // the rest.
  EXPECT_EQ(column_texts(forward.value(), 0, 4), (std::vector<std::string>{"4", "0", "0", "0"}));
  put("B1", {{txt("Spectrum")}, {num(4)}, {num(0)}, {num(0)}, {num(0)}});
  auto inverse = fourier_tool(engine, js(R"({"range": "B1:B5", "labels": true, "inverse": true})"));
  // The inverse divides by the count, 4 / 4 = 1, and the label is carried into the output's first
  // row.
  EXPECT_EQ(column_texts(inverse.value(), 0, 5), (std::vector<std::string>{"Spectrum", "1", "1", "1", "1"}));
  put("C1", {{txt("3+4i")}, {num(1)}});
  auto mixed = fourier_tool(engine, js(R"({"range": "C1:C2"})"));
  // For two values the transform is their sum and difference: (3+4i) + 1 and (3+4i) - 1.
  EXPECT_EQ(column_texts(mixed.value(), 0, 2), (std::vector<std::string>{"4+4i", "2+4i"}));
  auto single = fourier_tool(engine, js(R"({"range": "C1"})"));
  EXPECT_EQ(cell_text(single.value(), 0, 0), "3+4i");

  const std::string kCount = "Fourier Analysis needs 1, 2, 4, 8 \u2026 4096 input values (a power of two).";
  EXPECT_EQ(fourier_tool(engine, js(R"({"range": "A1:A3"})")).error().text(), kCount);
  // The label takes the only cell, which leaves no values at all.
  EXPECT_EQ(fourier_tool(engine, js(R"({"range": "B1", "labels": true})")).error().text(), kCount);
  // These cells are blank, yet the count is what gets reported, so it is checked before the
  // contents.
  EXPECT_EQ(fourier_tool(engine, js(R"({"range": "D1:D4097"})")).error().text(), kCount);
  // Eight is a valid count, so this call gets as far as the blank cells A5:A8. Text that isn't a
  // complex number has its own message, tested below.
  EXPECT_EQ(fourier_tool(engine, js(R"({"range": "A1:A8"})")).error().text(),
            "Input range contains non-numeric data.");
  put("E1", {{txt("x")}, {num(1)}});
  EXPECT_EQ(fourier_tool(engine, js(R"({"range": "E1:E2"})")).error().text(),
            "Input range must hold numbers or complex numbers such as 3+4i.");
}

TEST_F(AnalysisTest, FourierTakesUpTo4096Values) {
  std::vector<std::vector<core::Value>> rows(4096, std::vector<core::Value>{num(1)});
  put("H1", rows);
  auto r = fourier_tool(engine, js(R"({"range": "H1:H4096"})"));
  ASSERT_TRUE(r.ok()) << r.error().text();
  // Equal inputs put their whole sum in the first term, and every other term cancels.
  EXPECT_EQ(cell_text(r.value(), 0, 0), "4096");
  EXPECT_EQ(cell_text(r.value(), 4095, 0), "0");
}

TEST(FourierTransform, RoundTripOfTheLargestInput) {
  std::vector<Complex> x(4096);
  // The frequency climbs with i, so the signal spreads over many terms instead of filling just a
  // few.
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = Complex{std::sin(0.01 * static_cast<double>(i * i)), 0.0};
  std::vector<Complex> y = x;
  fft_in_place(y, false);
  // Parseval: Σ|x|² = Σ|X|² / N.
  double ex = 0;
  double ey = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    ex += x[i].re * x[i].re;
    ey += y[i].re * y[i].re + y[i].im * y[i].im;
  }
  // The tolerance scales with the energy, which is a sum over 4096 terms and far above 1.
  EXPECT_NEAR(ex, ey / 4096, 1e-9 * ex);
  fft_in_place(y, true);
  // ASSERT stops at the first mismatch, so a broken transform doesn't print thousands of failures.
  for (std::size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(y[i].re, x[i].re, 1e-12);
  std::vector<Complex> three(3, Complex{1, 0});
  fft_in_place(three, false);
  // A real transform of three ones would give 0 here.
  EXPECT_EQ(three[1].re, 1.0);  // not a power of two: unchanged
}

TEST_F(AnalysisTest, AnovaSingleFactor) {
  put("A1", {{txt("Low"), txt("High")}, {num(1), num(4)}, {num(2), num(6)}, {num(3), blank()}});
  auto r = anova_single_factor_tool(engine, js(R"({"range": "A1:B4", "labels": true})"));
  ASSERT_TRUE(r.ok());
  const AnalysisReport& rep = r.value();
  EXPECT_EQ(cell_text(rep, 0, 0), "Anova: Single Factor");
  EXPECT_EQ(cell_text(rep, 4, 0), "Low");
  EXPECT_EQ(cell_text(rep, 5, 1), "2");  // the blank is not counted
  EXPECT_EQ(cell_text(rep, 8, 0), "ANOVA");
  EXPECT_EQ(cell_text(rep, 9, 6), "F crit");
  // means 2 and 5, grand 3.2: SSB = 3·1.44 + 2·3.24 = 10.8; SSW = 2 + 2 = 4
  EXPECT_NEAR(value_to_f64(*rep.at(10, 1)), 10.8, 1e-12);
  EXPECT_NEAR(value_to_f64(*rep.at(11, 1)), 4, 1e-12);
  // There is 2 - 1 = 1 degree of freedom between groups and 5 - 2 = 3 within, so F = 10.8 / (4 /
  // 3) = 8.1.
  EXPECT_NEAR(value_to_f64(*rep.at(10, 4)), 10.8 / (4.0 / 3), 1e-12);
  EXPECT_EQ(cell_text(rep, 13, 0), "Total");
  EXPECT_EQ(cell_text(rep, 13, 2), "4");

  // One number per group leaves 2 - 2 = 0 degrees of freedom within groups. The mean square, F,
  // its probability and the critical value all become errors, but the report is still produced.
  put("D1", {{num(1), num(2)}});
  auto tiny = anova_single_factor_tool(engine, js(R"({"range": "D1:E1"})"));
  ASSERT_TRUE(tiny.ok());
  for (std::uint32_t col : {4U, 5U, 6U}) EXPECT_EQ(cell_text(tiny.value(), 10, col), "#DIV/0!");
  EXPECT_EQ(cell_text(tiny.value(), 11, 3), "#DIV/0!");
  EXPECT_EQ(cell_text(tiny.value(), 4, 4), "#DIV/0!");
  EXPECT_EQ(cell_text(tiny.value(), 5, 0), "Column 2");
  const std::string kGroups = "Anova needs at least two groups, each with at least one number.";
  EXPECT_EQ(anova_single_factor_tool(engine, js(R"({"range": "A2:A4"})")).error().text(), kGroups);
  // Column C is blank. An empty group is refused, not dropped, even though A and B alone would do.
  EXPECT_EQ(anova_single_factor_tool(engine, js(R"({"range": "A2:C4"})")).error().text(), kGroups);
}

TEST_F(AnalysisTest, AnovaTwoFactorWithoutReplication) {
  put("A1", {{txt(""), txt("P"), txt("Q"), txt("R")},
             {txt("a"), num(1), num(2), num(3)},
             {num(7), num(2), num(4), num(9)}});
  auto r = anova_two_factor_without_tool(engine, js(R"({"range": "A1:D3", "labels": true})"));
  ASSERT_TRUE(r.ok()) << r.error().text();
  const AnalysisReport& rep = r.value();
  EXPECT_EQ(cell_text(rep, 3, 0), "a");
  EXPECT_EQ(cell_text(rep, 4, 0), "7");  // a number names its row by its text
  EXPECT_EQ(cell_text(rep, 6, 0), "P");
  EXPECT_EQ(cell_text(rep, 11, 0), "ANOVA");
  EXPECT_EQ(cell_text(rep, 13, 0), "Rows");
  EXPECT_EQ(cell_text(rep, 15, 0), "Error");
  // The Error row is the denominator of the F ratios and has none of its own.
  EXPECT_EQ(rep.at(15, 4), nullptr);
  EXPECT_EQ(cell_text(rep, 17, 0), "Total");
  EXPECT_EQ(cell_text(rep, 17, 2), "5");
  auto no_labels = anova_two_factor_without_tool(engine, js(R"({"range": "B2:D3"})"));
  EXPECT_EQ(cell_text(no_labels.value(), 3, 0), "Row 1");
  EXPECT_EQ(cell_text(no_labels.value(), 8, 0), "Column 3");
  EXPECT_EQ(anova_two_factor_without_tool(engine, js(R"({"range": "A1:D2", "labels": true})")).error().text(),
            "Anova needs at least two rows and two columns of numbers.");
  // Column E is blank. This layout needs every cell filled, whereas the single-factor tool skips
  // blanks.
  EXPECT_EQ(anova_two_factor_without_tool(engine, js(R"({"range": "B2:E3"})")).error().text(),
            "Input range contains non-numeric data.");
  put("G1", {{num(2), num(2)}, {num(2), num(2)}});
  auto flat = anova_two_factor_without_tool(engine, js(R"({"range": "G1:H2"})"));
  // Equal cells make the error mean square 0, so F and its probability fail. The critical value
  // needs only alpha and the degrees of freedom, so it stays a number.
  EXPECT_EQ(cell_text(flat.value(), 12, 4), "#DIV/0!");
  EXPECT_EQ(cell_text(flat.value(), 12, 5), "#DIV/0!");
  EXPECT_TRUE(flat.value().at(12, 6)->is_number());
}

TEST_F(AnalysisTest, AnovaTwoFactorWithReplication) {
  put("A1", {{txt(""), txt("P"), txt("Q")},
             {txt("S1"), num(1), num(2)},
             {txt("ignored"), num(2), num(4)},
             {txt("S2"), num(3), num(3)},
             {txt(""), num(5), num(1)}});
  auto r = anova_two_factor_with_tool(engine, js(R"({"range": "A1:C5", "rowsPerSample": 2})"));
  ASSERT_TRUE(r.ok()) << r.error().text();
  const AnalysisReport& rep = r.value();
  EXPECT_EQ(cell_text(rep, 2, 3), "Total");
  EXPECT_EQ(cell_text(rep, 3, 0), "S1");
  // Each sample's block takes six rows: S1 at 3, S2 at 9, and the Total block at 3 + 2 * 6 = 15.
  EXPECT_EQ(cell_text(rep, 9, 0), "S2");
  EXPECT_EQ(cell_text(rep, 15, 0), "Total");
  EXPECT_EQ(rep.at(16, 3), nullptr);
  EXPECT_EQ(cell_text(rep, 22, 0), "ANOVA");  // 6s + 10
  EXPECT_EQ(cell_text(rep, 26, 0), "Interaction");
  EXPECT_EQ(cell_text(rep, 29, 0), "Total");
  EXPECT_EQ(cell_text(rep, 29, 2), "7");
  // A sample takes its name from its first row only, so the text beside its second row must not
  // turn up in the report.
  for (std::size_t row = 0; row < 40; ++row) {
    for (std::size_t col = 0; col < 5; ++col) {
      EXPECT_NE(cell_text(rep, static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col)), "ignored");
    }
  }
  const std::string kRows =
      "Rows per sample must be a whole number of at least 2 that divides the number of data rows.";
  // There are four data rows: 3 and 5 don't divide them, 2.5 isn't whole, and 1 is below the
  // minimum.
  for (std::string_view bad : {"3", "2.5", "1", "5"}) {
    EXPECT_EQ(anova_two_factor_with_tool(engine, js(R"({"range": "A1:C5", "rowsPerSample": )" + std::string(bad) + "}"))
                  .error()
                  .text(),
              kRows);
  }
  // Four divides the four rows but makes a single sample, so a later check refuses it.
  EXPECT_EQ(anova_two_factor_with_tool(engine, js(R"({"range": "A1:C5", "rowsPerSample": 4})")).error().text(),
            "Anova needs at least two samples and two columns of numbers.");
  EXPECT_EQ(anova_two_factor_with_tool(engine, js(R"({"range": "A1:C5"})")).error().text(),
            "invalid parameters for `data.analysisToolPak`: missing `rowsPerSample` (the number of rows in each "
            "sample)");
  // Two rows per sample wouldn't divide the one data row either, so the range's size is checked
  // first.
  EXPECT_EQ(anova_two_factor_with_tool(engine, js(R"({"range": "A1:C2", "rowsPerSample": 2})")).error().text(),
            "The input range must hold a row of labels and at least two samples.");
}

}  // namespace
}  // namespace tabloom::engine
