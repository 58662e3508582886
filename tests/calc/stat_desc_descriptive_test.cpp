// Descriptive statistics through formulas with the real registry: what each
// collector takes from ranges and typed arguments, the means, the variance
// and deviation families, the shape measures, TRIMMEAN and STANDARDIZE.
// Reference values are exact by construction or computed here in long
// double with two passes.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "calc/once.h"
#include "calc_test_util.h"

namespace tabloom::calc {
namespace stat_desc_descriptive_test {
namespace {

using namespace testing;

struct Case {
  std::string formula;
  Value expected;
  double tolerance = 0.0;  // relative; 0 asks for the exact value
};

void expect_cases(const model::Workbook& wb, std::span<const Case> cases) {
  for (const Case& c : cases) {
    const Value got = evaluate_formula_text(wb, 0, 0, 25, c.formula);
    if (c.tolerance > 0.0 && got.is_number() && c.expected.is_number()) {
      const double want = c.expected.number_value();
      EXPECT_LE(std::fabs(got.number_value() - want), c.tolerance * std::fabs(want))
          << c.formula << " gave " << show(got) << ", expected " << show(c.expected);
    } else {
      EXPECT_EQ(got, c.expected) << c.formula << " gave " << show(got) << ", expected " << show(c.expected);
    }
  }
}

// The irregular sample held in B1:B7.
const std::vector<double> kSample = {1.5, 2.25, -3.125, 10, 4.75, 0.3, 8.8};

long double mean_ld(const std::vector<double>& xs) {
  long double s = 0;
  for (double x : xs) s += x;
  return s / static_cast<long double>(xs.size());
}

long double ssd_ld(const std::vector<double>& xs) {
  const long double m = mean_ld(xs);
  long double s = 0;
  for (double x : xs) s += (x - m) * (x - m);
  return s;
}

// Sum of ((x - m) / s)^p with s the sample (or population) deviation.
long double z_power_sum(const std::vector<double>& xs, int p, bool sample) {
  const long double n = static_cast<long double>(xs.size());
  const long double m = mean_ld(xs);
  const long double s = std::sqrt(ssd_ld(xs) / (sample ? n - 1 : n));
  long double sum = 0;
  for (double x : xs) sum += std::pow((x - m) / s, static_cast<long double>(p));
  return sum;
}

// A1:A8 = 2, 4, 4, 4, 5, 5, 7, 9 (mean 5, population deviation 2);
// B1:B7 = kSample; C1:C3 = 2, TRUE, "x"; E1:E3 text only; F1:F4 = 4, 4, 4, 4;
// G1:G3 = 1, #N/A, 3; D1 = #DIV/0!.
model::Workbook sample_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const double a[] = {2, 4, 4, 4, 5, 5, 7, 9};
  for (int i = 0; i < 8; ++i) put(wb, 0, "A" + std::to_string(i + 1), num(a[i]));
  for (std::size_t i = 0; i < kSample.size(); ++i) put(wb, 0, "B" + std::to_string(i + 1), num(kSample[i]));
  put(wb, 0, "C1", num(2));
  put(wb, 0, "C2", boolean(true));
  put(wb, 0, "C3", txt("x"));
  put(wb, 0, "D1", err(CellError::Div0));
  put(wb, 0, "E1", txt("a"));
  put(wb, 0, "E2", txt("b"));
  put(wb, 0, "E3", txt("3"));
  for (int i = 1; i <= 4; ++i) put(wb, 0, "F" + std::to_string(i), num(4));
  put(wb, 0, "G1", num(1));
  put(wb, 0, "G2", err(CellError::NA));
  put(wb, 0, "G3", num(3));
  return wb;
}

TEST(StatDescDescriptiveTest, CollectionRules) {
  const Case cases[] = {
      {"=AVERAGE(A1:A8)", num(5)},
      {"=AVERAGE(\"3\",4)", num(3.5)},               // typed text converted
      {"=AVERAGE(\"abc\")", err(CellError::Value)},
      {"=AVERAGE(E1:E3)", err(CellError::Div0)},    // referenced text, even "3", skipped
      {"=AVERAGE(C1:C3)", num(2)},
      {"=AVERAGEA(C1:C3)", num(1)},                 // (2 + 1 + 0) / 3
      {"=AVERAGEA(E1:E3)", num(0)},
      {"=AVERAGEA(\"3\",TRUE)", num(2)},
      {"=AVERAGE(2,,4)", num(3)},                   // an omitted argument does not count
      {"=AVERAGE(TRUE,3)", num(2)},                 // typed logical 1
      {"=AVERAGE(C2,3)", num(3)},                   // referenced logical skipped
      {"=AVERAGE({1,\"2\",TRUE,4})", num(2.5)},     // array: numbers only
      {"=AVERAGEA({1,\"2\",TRUE,4})", num(1.5)},    // array: text 0, logical 1
      {"=AVERAGE(G1:G3)", err(CellError::NA)},      // an error in a range stops the call
      {"=AVERAGE(D1,G1:G3)", err(CellError::Div0)},  // the first error in argument order
      {"=AVERAGE(G1:G3,\"x\")", err(CellError::NA)},
      {"=AVERAGE(1E308,1E308)", err(CellError::Num)},  // the sum overflows
  };
  expect_cases(sample_book(), cases);
}

TEST(StatDescDescriptiveTest, VarianceFamily) {
  const long double ssd = ssd_ld(kSample);
  const double n = static_cast<double>(kSample.size());
  const double var_s = static_cast<double>(ssd / (n - 1));
  const double var_p = static_cast<double>(ssd / n);
  const Case cases[] = {
      {"=VAR.P(A1:A8)", num(4)},
      {"=VARP(A1:A8)", num(4)},
      {"=STDEV.P(A1:A8)", num(2)},
      {"=STDEVP(A1:A8)", num(2)},
      {"=VAR.S(A1:A8)", num(32.0 / 7.0)},
      {"=VAR(A1:A8)", num(32.0 / 7.0)},
      {"=STDEV.S(A1:A8)", num(std::sqrt(32.0 / 7.0))},
      {"=STDEV(A1:A8)", num(std::sqrt(32.0 / 7.0))},
      {"=VAR.S(B1:B7)", num(var_s), 1e-14},
      {"=VAR.P(B1:B7)", num(var_p), 1e-14},
      {"=STDEV.S(B1:B7)", num(std::sqrt(var_s)), 1e-14},
      {"=STDEV.P(B1:B7)", num(std::sqrt(var_p)), 1e-14},
      // Two passes keep a large common offset from destroying the result.
      {"=VAR.S(1E9+4,1E9+7,1E9+13,1E9+16)", num(30)},
      {"=VAR.S(5)", err(CellError::Div0)},
      {"=STDEV.S(5)", err(CellError::Div0)},
      {"=VAR.P(5)", num(0)},
      {"=STDEV.P(E1:E3)", err(CellError::Div0)},
      {"=STDEV.S(2,2,2)", num(0)},
      // The A forms over 2, TRUE, "x" = 2, 1, 0.
      {"=VARA(C1:C3)", num(1)},
      {"=VARPA(C1:C3)", num(2.0 / 3.0)},
      {"=STDEVA(C1:C3)", num(1)},
      {"=STDEVPA(C1:C3)", num(std::sqrt(2.0 / 3.0))},
      {"=VAR(C1:C3)", err(CellError::Div0)},  // only the 2 is a number
      {"=VAR.S(A1:A8,G1:G3)", err(CellError::NA)},
  };
  expect_cases(sample_book(), cases);
}

TEST(StatDescDescriptiveTest, DeviationsAndMeans) {
  long double abs_dev = 0;
  const long double m = mean_ld(kSample);
  for (double x : kSample) abs_dev += std::fabs(x - m);
  long double logs = 0;
  long double reciprocals = 0;
  for (double x : {1.5, 2.25, 10.0}) {
    logs += std::log(static_cast<long double>(x));
    reciprocals += 1 / static_cast<long double>(x);
  }
  const Case cases[] = {
      {"=DEVSQ(A1:A8)", num(32)},
      {"=DEVSQ(B1:B7)", num(static_cast<double>(ssd_ld(kSample))), 1e-14},
      {"=DEVSQ(E1:E3)", err(CellError::Num)},
      {"=AVEDEV(A1:A8)", num(1.5)},
      {"=AVEDEV(B1:B7)", num(static_cast<double>(abs_dev / 7)), 1e-14},
      {"=AVEDEV(E1:E3)", err(CellError::Num)},
      {"=GEOMEAN(4,4,4)", num(4)},  // exactly, not through log and exp
      {"=GEOMEAN(F1:F4)", num(4)},
      {"=GEOMEAN(B1:B2,B4)", num(static_cast<double>(std::exp(logs / 3))), 1e-15},
      {"=GEOMEAN(2,0)", err(CellError::Num)},
      {"=GEOMEAN(2,-1)", err(CellError::Num)},
      {"=GEOMEAN(E1:E3)", err(CellError::Num)},
      {"=HARMEAN(B1:B2,B4)", num(static_cast<double>(3 / reciprocals)), 1e-15},
      {"=HARMEAN(1,2,4)", num(12.0 / 7.0), 1e-15},
      {"=HARMEAN(E1:E3)", err(CellError::NA)},  // not #NUM! as GEOMEAN
      {"=HARMEAN(1,0)", err(CellError::Num)},
      {"=HARMEAN(G1:G3)", err(CellError::NA)},  // the range's own error
  };
  expect_cases(sample_book(), cases);
}

TEST(StatDescDescriptiveTest, ShapeMeasures) {
  const long double n = 7;
  const long double kurt = n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * z_power_sum(kSample, 4, true) -
                           3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3));
  const long double skew = n / ((n - 1) * (n - 2)) * z_power_sum(kSample, 3, true);
  const long double skew_p = z_power_sum(kSample, 3, false) / n;
  const Case cases[] = {
      {"=KURT(B1:B7)", num(static_cast<double>(kurt)), 1e-14},
      {"=SKEW(B1:B7)", num(static_cast<double>(skew)), 1e-14},
      {"=SKEW.P(B1:B7)", num(static_cast<double>(skew_p)), 1e-14},
      // A symmetric set has no skew; 1, 2, 3, 4 has excess kurtosis -1.2.
      {"=SKEW(1,2,3)", num(0)},
      {"=SKEW.P(1,2,3)", num(0)},
      {"=KURT(1,2,3,4)", num(-1.2), 1e-14},
      {"=KURT(1,2,3)", err(CellError::Div0)},
      {"=KURT(F1:F4)", err(CellError::Div0)},
      {"=SKEW(1,2)", err(CellError::Div0)},
      {"=SKEW(F1:F4)", err(CellError::Div0)},
      {"=SKEW.P(1)", err(CellError::Div0)},
      {"=SKEW.P(F1:F4)", err(CellError::Div0)},
      {"=SKEW.P(E1:E3)", err(CellError::Div0)},
      {"=KURT(G1:G3)", err(CellError::NA)},
  };
  expect_cases(sample_book(), cases);
}

TEST(StatDescDescriptiveTest, TrimmeanAndStandardize) {
  const Case cases[] = {
      {"=TRIMMEAN({1,2,3,4,10},0.4)", num(3)},   // one value dropped at each end
      {"=TRIMMEAN({1,2,3,4,10},0.39)", num(4)},  // floor(5 * 0.39 / 2) = 0: none dropped
      {"=TRIMMEAN({10,4,3,2,1},0)", num(4)},
      {"=TRIMMEAN(A1:A8,0.5)", num(4.5)},        // 4, 4, 5, 5 kept
      {"=TRIMMEAN(A1:A8,1)", err(CellError::Num)},
      {"=TRIMMEAN(A1:A8,-0.1)", err(CellError::Num)},
      {"=TRIMMEAN(E1:E3,0.1)", err(CellError::Num)},
      {"=TRIMMEAN(G1:G3,2)", err(CellError::NA)},  // collection before the percent check
      {"=TRIMMEAN(A1:A8,\"x\")", err(CellError::Value)},
      {"=TRIMMEAN(\"4\",0)", num(4)},             // one value: typed text converted
      {"=STANDARDIZE(7,5,2)", num(1)},
      {"=STANDARDIZE(1,0,0)", err(CellError::Num)},
      {"=STANDARDIZE(1,0,-1)", err(CellError::Num)},
      {"=STANDARDIZE(\"x\",#N/A,0)", err(CellError::Value)},
      {"=STANDARDIZE(1,#N/A,0)", err(CellError::NA)},
      {"=STANDARDIZE({1,3},1,2)", arr({{num(0), num(1)}})},  // lifted over the array
  };
  expect_cases(sample_book(), cases);
}

}  // namespace
}  // namespace stat_desc_descriptive_test
}  // namespace tabloom::calc
