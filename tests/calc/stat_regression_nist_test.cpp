// LINEST over the NIST linear regression reference datasets, each row of the
// table against the certified coefficients, standard errors, residual
// standard deviation and R^2 read from the fixture files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calc/once.h"
#include "calc_test_util.h"
#include "core/json.h"

namespace tabloom::calc {
namespace stat_regression_nist_test {
namespace {

using namespace testing;

const std::string kDir = std::string(YXO_NIST_DIR) + "/linear/";

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Dataset {
  std::vector<double> ys;
  std::vector<std::vector<double>> xs;  // one row of predictors per observation
};

Dataset read_csv(const std::string& path) {
  Dataset d;
  std::istringstream in(read_text(path));
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::vector<double> row;
    std::istringstream fields(line);
    std::string field;
    while (std::getline(fields, field, ',')) row.push_back(std::stod(field));
    d.ys.push_back(row.front());
    d.xs.emplace_back(row.begin() + 1, row.end());
  }
  return d;
}

double number_at(const core::json::JsonValue& v, std::string_view key) {
  const core::json::JsonValue* m = v.find(key);
  return m != nullptr && m->is_number() ? m->as_number().as_f64() : std::nan("");
}

// Significant digits of got against want; where want is 0, against the
// given scale. 16 stands for no difference.
double digits(double got, double want, double scale) {
  const double err = std::fabs(got - want) / (want != 0.0 ? std::fabs(want) : scale);
  if (!std::isfinite(got)) return 0.0;
  return err == 0.0 ? 16.0 : std::min(16.0, -std::log10(err));
}

std::string column_letter(std::size_t c) { return std::string(1, static_cast<char>('A' + c)); }

struct Row {
  const char* name;
  double min_digits;  // every coefficient, standard error, residual SD and R^2
};

class NistLinear : public ::testing::TestWithParam<Row> {};

TEST_P(NistLinear, LinestReachesTheCertifiedValues) {
  const Row row = GetParam();
  const Dataset d = read_csv(kDir + row.name + ".csv");
  core::Result<core::json::JsonValue> cert_r = core::json::parse(read_text(kDir + row.name + ".json"));
  ASSERT_TRUE(cert_r.ok()) << row.name;
  const core::json::JsonValue& cert = cert_r.value();
  const bool intercept = cert.find("intercept")->as_bool();
  const std::size_t n = d.ys.size();
  const std::size_t k = d.xs.front().size();
  ASSERT_EQ(static_cast<double>(n), number_at(cert, "observations"));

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
  const auto at = [&](std::size_t r, std::size_t c) {
    const Value& v = a.values()[r * a.cols() + c];
    return v.is_number() ? v.number_value() : std::nan("");
  };

  double y_rms = 0.0;
  for (double y : d.ys) y_rms += y * y;
  y_rms = std::sqrt(y_rms / static_cast<double>(n));
  double worst = 16.0;
  for (const core::json::JsonValue& c : cert.find("certified")->items()) {
    const std::string name = c.find("name")->as_string();
    const std::size_t j = static_cast<std::size_t>(std::stoul(name.substr(1)));
    // LINEST lists m_k .. m_1, then the intercept.
    const std::size_t col = j == 0 ? k : k - j;
    const double estimate = number_at(c, "estimate");
    const double e = digits(at(0, col), estimate, 1.0);
    const double s = digits(at(1, col), number_at(c, "sd"), std::fabs(estimate));
    EXPECT_GE(e, row.min_digits) << row.name << " " << name << " estimate " << at(0, col) << " vs " << estimate;
    EXPECT_GE(s, row.min_digits) << row.name << " " << name << " sd " << at(1, col);
    worst = std::min({worst, e, s});
  }
  if (!intercept) {
    EXPECT_EQ(at(0, k), 0.0);
  }
  const double sd = digits(at(2, 1), number_at(cert, "residual_standard_deviation"), y_rms);
  const double r2 = digits(at(2, 0), number_at(cert, "r_squared"), 1.0);
  EXPECT_GE(sd, row.min_digits) << row.name << " residual sd " << at(2, 1);
  EXPECT_GE(r2, row.min_digits) << row.name << " r2 " << at(2, 0);
  worst = std::min({worst, sd, r2});
  std::printf("%-9s worst digits %.1f\n", row.name, worst);
}

INSTANTIATE_TEST_SUITE_P(Datasets, NistLinear,
                         ::testing::Values(Row{"Norris", 12}, Row{"NoInt1", 12}, Row{"Longley", 12}, Row{"Wampler1", 12},
                                Row{"Wampler2", 12}, Row{"Wampler3", 7}, Row{"Filip", 7}),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace stat_regression_nist_test
}  // namespace tabloom::calc
