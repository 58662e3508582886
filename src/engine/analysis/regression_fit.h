// The least-squares fit behind the Regression tool: the program's one linear
// fit of one column on up to sixteen others, with or without an intercept,
// and the statistics the tool reports from it.
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace tabloom::engine {

struct RegressionFit {
  std::vector<double> coefficients;     // the intercept (0 through the origin), then one slope per X column
  std::vector<double> standard_errors;  // the same order; the intercept's is NaN through the origin
  std::vector<double> predicted;        // the fitted value of each observation
  double sse = 0.0;                     // residual sum of squares
  double ssr = 0.0;                     // regression sum of squares (uncentred through the origin)
  double k = 0.0;                       // number of X columns
  double df_residual = 0.0;
  double df_total = 0.0;
};

// None when an X column is collinear with the others (after centring, with
// an intercept), or when there are no observations or columns.
std::optional<RegressionFit> fit_least_squares(std::span<const double> y,
                                               std::span<const std::vector<double>> x_columns, bool constant_zero);

}  // namespace tabloom::engine
