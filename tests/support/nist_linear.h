// The NIST linear regression reference datasets as the tests read them: a
// dataset's observations and certified values, and the significant digits
// a result shares with a certified one.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.h"

namespace tabloom::test_support {

struct NistParameter {
  std::size_t index = 0;  // 0 for the intercept B0, j for the coefficient Bj of xj
  double estimate = 0.0;
  double sd = 0.0;
};

struct NistLinearDataset {
  std::string error;  // empty when the files were read
  std::vector<double> ys;
  std::vector<std::vector<double>> xs;  // one row of predictors per observation
  bool intercept = true;
  double observations = 0.0;
  std::vector<NistParameter> certified;
  double residual_sd = 0.0;
  double r_squared = 0.0;
  double y_rms = 0.0;  // the scale of a residual standard deviation certified as 0

  std::size_t predictors() const { return xs.empty() ? 0 : xs.front().size(); }
};

inline std::string nist_read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline double nist_number_at(const core::json::JsonValue& v, std::string_view key) {
  const core::json::JsonValue* m = v.find(key);
  return m != nullptr && m->is_number() ? m->as_number().as_f64() : std::nan("");
}

// NAME.csv (y, then x1..xk, under a header row) and NAME.json in folder.
inline NistLinearDataset read_nist_linear(const std::string& folder, const std::string& name) {
  NistLinearDataset d;
  std::istringstream in(nist_read_text(folder + "/" + name + ".csv"));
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
  core::Result<core::json::JsonValue> cert_r = core::json::parse(nist_read_text(folder + "/" + name + ".json"));
  if (d.ys.empty() || !cert_r.ok()) {
    d.error = "cannot read the dataset " + name;
    return d;
  }
  const core::json::JsonValue& cert = cert_r.value();
  d.intercept = cert.find("intercept")->as_bool();
  d.observations = nist_number_at(cert, "observations");
  for (const core::json::JsonValue& c : cert.find("certified")->items()) {
    const std::string id = c.find("name")->as_string();
    d.certified.push_back({static_cast<std::size_t>(std::stoul(id.substr(1))), nist_number_at(c, "estimate"),
                           nist_number_at(c, "sd")});
  }
  d.residual_sd = nist_number_at(cert, "residual_standard_deviation");
  d.r_squared = nist_number_at(cert, "r_squared");
  for (double y : d.ys) d.y_rms += y * y;
  d.y_rms = std::sqrt(d.y_rms / static_cast<double>(d.ys.size()));
  return d;
}

// Significant digits of got against want; where want is 0, against the
// given scale. 16 stands for no difference.
inline double significant_digits(double got, double want, double scale) {
  const double err = std::fabs(got - want) / (want != 0.0 ? std::fabs(want) : scale);
  if (!std::isfinite(got)) return 0.0;
  return err == 0.0 ? 16.0 : std::min(16.0, -std::log10(err));
}

// A fit's values as a test reads them: by certified index (0 for the
// intercept), the standard errors absent for a fit that gives none.
struct NistFitValues {
  std::function<double(std::size_t)> estimate;
  std::function<double(std::size_t)> sd;
  std::optional<double> residual_sd;
  double r_squared = 0.0;
};

// Expects every given value to share min_digits with the certified one, and
// prints and gives the fewest digits found.
inline double expect_certified_digits(const NistLinearDataset& d, const std::string& name, double min_digits,
                                      const NistFitValues& got) {
  double worst = 16.0;
  for (const NistParameter& c : d.certified) {
    const double est = got.estimate(c.index);
    const double e = significant_digits(est, c.estimate, 1.0);
    EXPECT_GE(e, min_digits) << name << " B" << c.index << " estimate " << est << " vs " << c.estimate;
    worst = std::min(worst, e);
    if (!got.sd) continue;
    const double sd = got.sd(c.index);
    const double s = significant_digits(sd, c.sd, std::fabs(c.estimate));
    EXPECT_GE(s, min_digits) << name << " B" << c.index << " sd " << sd << " vs " << c.sd;
    worst = std::min(worst, s);
  }
  if (got.residual_sd) {
    const double sd = significant_digits(*got.residual_sd, d.residual_sd, d.y_rms);
    EXPECT_GE(sd, min_digits) << name << " residual sd " << *got.residual_sd;
    worst = std::min(worst, sd);
  }
  const double r2 = significant_digits(got.r_squared, d.r_squared, 1.0);
  EXPECT_GE(r2, min_digits) << name << " R squared " << got.r_squared;
  worst = std::min(worst, r2);
  std::printf("%-9s worst digits %.1f\n", name.c_str(), worst);
  return worst;
}

}  // namespace tabloom::test_support
