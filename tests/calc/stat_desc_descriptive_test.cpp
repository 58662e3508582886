// Descriptive statistics of an irregular sample (B1:B7 of the sheet the
// cases of cases/stat_desc_descriptive.txt use) against references computed
// here in long double with two passes: variances, deviations, means and the
// shape measures.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "calc/once.h"
#include "calc_test_util.h"
#include "case_workbooks.h"

namespace tabloom::calc {
namespace stat_desc_descriptive_test {
namespace {

using namespace testing;

// Checks statistics functions against references that the tests work out from kSample in long
// double, rounded to double for the comparison. mean_ld feeds ssd_ld, and both feed z_power_sum,
// so a mistake in the mean would show up in the variances and shape measures together.
// expect_cases evaluates the formulas on the shared workbook and chooses a relative or an exact
// comparison from the tolerance. kSample and B1:B7 of that workbook must hold the same numbers, so
// a change to one has to be made to the other.
struct Case {
  std::string formula;
  Value expected;
  double tolerance = 0.0;  // relative; 0 asks for the exact value
};

void expect_cases(const model::Workbook& wb, std::span<const Case> cases) {
  for (const Case& c : cases) {
    const Value got = evaluate_formula_text(wb, 0, 0, 25, c.formula);
    // An error or text result takes the exact branch, where it fails as unequal, so number_value()
    // is read from numbers only.
    if (c.tolerance > 0.0 && got.is_number() && c.expected.is_number()) {
      const double want = c.expected.number_value();
      // The bound scales with the reference: 21.93 at 1e-14 allows about 2.2e-13. A NaN result
      // fails too, since no comparison with NaN holds.
      EXPECT_LE(std::fabs(got.number_value() - want), c.tolerance * std::fabs(want))
          << c.formula << " gave " << show(got) << ", expected " << show(c.expected);
    } else {
      EXPECT_EQ(got, c.expected) << c.formula << " gave " << show(got) << ", expected " << show(c.expected);
    }
  }
}

// The irregular sample held in B1:B7 of the "stat_desc_descriptive" sheet.
const std::vector<double> kSample = {1.5, 2.25, -3.125, 10, 4.75, 0.3, 8.8};

long double mean_ld(const std::vector<double>& xs) {
  long double s = 0;
  for (double x : xs) s += x;
  return s / static_cast<long double>(xs.size());
}

// The first pass fixes the mean, about 3.4964 for kSample, and the second adds the squared
// distances from it, about 131.6.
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
  // Because p is an integer, a negative base is valid. An odd p keeps the sign, so values below
  // the mean subtract; p = 4 makes every term add.
  for (double x : xs) sum += std::pow((x - m) / s, static_cast<long double>(p));
  return sum;
}

TEST(StatDescDescriptiveTest, VarianceFamilyOfTheSample) {
  const long double ssd = ssd_ld(kSample);
  const double n = static_cast<double>(kSample.size());
  // The quotient is taken in long double and rounded once: 131.6 / 6 is about 21.93, and 131.6 / 7
  // below about 18.80.
  const double var_s = static_cast<double>(ssd / (n - 1));
  const double var_p = static_cast<double>(ssd / n);
  const Case cases[] = {
      {"=VAR.S(B1:B7)", num(var_s), 1e-14},
      {"=VAR.P(B1:B7)", num(var_p), 1e-14},
      {"=STDEV.S(B1:B7)", num(std::sqrt(var_s)), 1e-14},
      {"=STDEV.P(B1:B7)", num(std::sqrt(var_p)), 1e-14},
  };
  expect_cases(*case_workbook("stat_desc_descriptive"), cases);
}

TEST(StatDescDescriptiveTest, DeviationsAndMeansOfTheSample) {
  long double abs_dev = 0;
  const long double m = mean_ld(kSample);
  for (double x : kSample) abs_dev += std::fabs(x - m);
  long double logs = 0;
  long double reciprocals = 0;
  // These are B1, B2 and B4, the cells the last two formulas name; the negative B3 has no
  // logarithm. The results are about 3.232 and 2.477.
  for (double x : {1.5, 2.25, 10.0}) {
    logs += std::log(static_cast<long double>(x));
    reciprocals += 1 / static_cast<long double>(x);
  }
  const Case cases[] = {
      {"=DEVSQ(B1:B7)", num(static_cast<double>(ssd_ld(kSample))), 1e-14},
      {"=AVEDEV(B1:B7)", num(static_cast<double>(abs_dev / 7)), 1e-14},
      {"=GEOMEAN(B1:B2,B4)", num(static_cast<double>(std::exp(logs / 3))), 1e-15},
      {"=HARMEAN(B1:B2,B4)", num(static_cast<double>(3 / reciprocals)), 1e-15},
  };
  expect_cases(*case_workbook("stat_desc_descriptive"), cases);
}

TEST(StatDescDescriptiveTest, ShapeMeasuresOfTheSample) {
  const long double n = 7;
  // With n = 7 the factor is 56/120 and the correction 108/20 = 5.4. n is a long double because
  // integer division would turn 56/120 into 0.
  const long double kurt = n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * z_power_sum(kSample, 4, true) -
                           3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3));
  const long double skew = n / ((n - 1) * (n - 2)) * z_power_sum(kSample, 3, true);
  const long double skew_p = z_power_sum(kSample, 3, false) / n;
  // A symmetric set, 1, 2, 3, 4's excess kurtosis and the errors are cases in
  // cases/stat_desc_descriptive.txt.
  const Case cases[] = {
      {"=KURT(B1:B7)", num(static_cast<double>(kurt)), 1e-14},
      {"=SKEW(B1:B7)", num(static_cast<double>(skew)), 1e-14},
      {"=SKEW.P(B1:B7)", num(static_cast<double>(skew_p)), 1e-14},
  };
  expect_cases(*case_workbook("stat_desc_descriptive"), cases);
}

}  // namespace
}  // namespace stat_desc_descriptive_test
}  // namespace tabloom::calc
