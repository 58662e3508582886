// The Regression tool over the NIST linear regression reference datasets:
// every coefficient, standard error, the standard error of the regression
// and R Square against the certified values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis_test_util.h"
#include "support/nist_linear.h"

namespace tabloom::engine {
namespace {

using test_util::AnalysisTest;
using test_util::js;
using test_util::num;

// Writes each dataset's observations to cells, runs the regression tool on those ranges, and reads
// the results back out of the report's cells. One parameterised test does this per dataset, each
// with its own required number of matching digits. The comparison is left to a shared helper,
// which gets the report's figures through two callbacks and two plain values.
struct NistRow {
  const char* name;
  double min_digits;
};

class RegressionNistTest : public AnalysisTest, public ::testing::WithParamInterface<NistRow> {};

TEST_P(RegressionNistTest, ReportReachesTheCertifiedValues) {
  const NistRow row = GetParam();
  const test_support::NistLinearDataset d =
      test_support::read_nist_linear(std::string(YXO_NIST_DIR) + "/linear", row.name);
  ASSERT_TRUE(d.error.empty()) << d.error;
  const std::size_t n = d.ys.size();
  const std::size_t k = d.predictors();
  std::vector<std::vector<core::Value>> cells;
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<core::Value> line{num(d.ys[i])};
    for (double x : d.xs[i]) line.push_back(num(x));
    cells.push_back(std::move(line));
  }
  put("A1", cells);
  const std::string last = std::to_string(n);
  // X starts in column B, so k predictors end at 'A' + k: k = 10 gives K. Only one letter is
  // built, so k must not pass 25.
  const std::string last_col(1, static_cast<char>('A' + k));
  const std::string params = R"({"inputY": "A1:A)" + last + R"(", "inputX": "B1:)" + last_col + last + "\"" +
                             (d.intercept ? "" : R"(, "constantZero": true)") + "}";
  const ToolResult r = regression_tool(engine, js(params));
  ASSERT_TRUE(r.ok()) << row.name << ": " << r.error().text();
  const AnalysisReport& rep = r.value();
  // A missing or non-numeric cell becomes NaN, so it can't pass for a real 0 in the intercept
  // check below.
  const auto at = [&](std::uint32_t rr, std::uint32_t c) {
    const core::Value* v = rep.at(rr, c);
    return v != nullptr && v->is_number() ? v->number_value() : std::nan("");
  };

  test_support::NistFitValues values;
  // Row 16 is the intercept and row 16 + j the j-th X variable; the intercept row is there even
  // without a constant.
  values.estimate = [&](std::size_t j) { return at(static_cast<std::uint32_t>(16 + j), 1); };
  values.sd = [&](std::size_t j) { return at(static_cast<std::uint32_t>(16 + j), 2); };
  values.residual_sd = at(6, 1);
  values.r_squared = at(4, 1);
  test_support::expect_certified_digits(d, row.name, row.min_digits, values);
  if (!d.intercept) {
    EXPECT_EQ(at(16, 1), 0.0);
    EXPECT_EQ(cell_text(rep, 16, 2), "#N/A");
  }
}

// The dataset name doubles as the test-name suffix, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Datasets, RegressionNistTest,
                         ::testing::Values(NistRow{"Norris", 12}, NistRow{"NoInt1", 12}, NistRow{"Longley", 12},
                                           NistRow{"Wampler1", 12}, NistRow{"Wampler2", 12}, NistRow{"Wampler3", 10},
                                           NistRow{"Filip", 7}),
                         [](const ::testing::TestParamInfo<NistRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tabloom::engine
