// LINEST over the NIST linear regression reference datasets, each row of the
// table against the certified coefficients, standard errors, residual
// standard deviation and R^2 read from the fixture files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calc/once.h"
#include "calc_test_util.h"
#include "support/nist_linear.h"

namespace tabloom::calc {
namespace stat_regression_nist_test {
namespace {

using namespace testing;

// Each instance of the suite carries one dataset through the same path. The fixture is read, its
// ys go down column A and its predictors into the columns from B on, and a LINEST formula with
// statistics is evaluated over those cells. The resulting five-row array is then exposed through
// index-translating accessors to the shared digit check, which compares it with the dataset's
// certified values at the row's required precision.
const std::string kDir = std::string(YXO_NIST_DIR) + "/linear";

// Index 0 gives A and 25 gives Z; a larger index runs past the letters. Predictors use indices 1
// to k, so a dataset may have at most 25 of them.
std::string column_letter(std::size_t c) { return std::string(1, static_cast<char>('A' + c)); }

struct Row {
  const char* name;
  double min_digits;  // every coefficient, standard error, residual SD and R^2
};

class NistLinear : public ::testing::TestWithParam<Row> {};

TEST_P(NistLinear, LinestReachesTheCertifiedValues) {
  const Row row = GetParam();
  const test_support::NistLinearDataset d = test_support::read_nist_linear(kDir, row.name);
  ASSERT_TRUE(d.error.empty()) << d.error;
  const bool intercept = d.intercept;
  const std::size_t n = d.ys.size();
  const std::size_t k = d.predictors();
  // A partial read stops here instead of showing up later as a fit with poor digits.
  ASSERT_EQ(static_cast<double>(n), d.observations);

  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  for (std::size_t i = 0; i < n; ++i) {
    put(wb, 0, "A" + std::to_string(i + 1), num(d.ys[i]));
    for (std::size_t j = 0; j < k; ++j) put(wb, 0, column_letter(j + 1) + std::to_string(i + 1), num(d.xs[i][j]));
  }
  const std::string last = std::to_string(n);
  const std::string formula = "=LINEST(A1:A" + last + ",B1:" + column_letter(k) + last + "," +
                              (intercept ? "TRUE" : "FALSE") + ",TRUE)";
  const Value got = evaluate_formula_text(wb, 0, 0, 25, formula);
  ASSERT_TRUE(got.is_array()) << show(got);
  const core::Array& a = got.array_value();
  ASSERT_EQ(a.rows(), 5u);
  ASSERT_EQ(a.cols(), k + 1);
  // The array is stored row by row. An error or blank cell becomes NaN, so number_value is not
  // called on a non-number.
  const auto at = [&](std::size_t r, std::size_t c) {
    const Value& v = a.values()[r * a.cols() + c];
    return v.is_number() ? v.number_value() : std::nan("");
  };

  test_support::NistFitValues values;
  // LINEST lists m_k .. m_1, then the intercept.
  values.estimate = [&](std::size_t j) { return at(0, j == 0 ? k : k - j); };
  // With three predictors, j = 0 reads column 3 (the intercept), j = 1 column 2 and j = 3 column
  // 0. These lambdas refer to locals, so values must not outlive this test body.
  values.sd = [&](std::size_t j) { return at(1, j == 0 ? k : k - j); };
  values.residual_sd = at(2, 1);
  values.r_squared = at(2, 0);
  test_support::expect_certified_digits(d, row.name, row.min_digits, values);
  // A fit through the origin still has the intercept column, and it must hold exactly 0.
  if (!intercept) {
    EXPECT_EQ(at(0, k), 0.0);
  }
}

// The dataset name doubles as the test name suffix, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Datasets, NistLinear,
                         ::testing::Values(Row{"Norris", 12}, Row{"NoInt1", 12}, Row{"Longley", 12}, Row{"Wampler1", 12},
                                Row{"Wampler2", 12}, Row{"Wampler3", 7}, Row{"Filip", 7}),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace stat_regression_nist_test
}  // namespace tabloom::calc
