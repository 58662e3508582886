// The Regression tool's fit, taken from the shared least-squares fit of the
// worksheet functions so that the tool and LINEST agree to the last digit.
#include "engine/analysis/regression_fit.h"

#include <cmath>
#include <limits>

#include "functions/least_squares.h"

namespace tabloom::engine {

// Lays the X columns out row by row for the shared fit, then derives the sums of squares and
// standard errors from its result.
std::optional<RegressionFit> fit_least_squares(std::span<const double> y, std::span<const std::vector<double>> x,
                                               bool constant_zero) {
  const std::size_t n = y.size();
  const std::size_t k = x.size();
  std::vector<double> rows(n * k);
  for (std::size_t j = 0; j < k; ++j) {
    if (x[j].size() != n) return std::nullopt;
    // With two columns, observation 3 of column 1 lands at index 3 * 2 + 1 = 7.
    for (std::size_t i = 0; i < n; ++i) rows[i * k + j] = x[j][i];
  }
  functions::LeastSquaresOptions options;
  options.constant = !constant_zero;
  const std::optional<functions::LeastSquaresFit> line = functions::fit_linear_least_squares(y, rows, k, options);
  // Fewer retained columns than given means one was dropped as dependent; no partial fit is
  // returned.
  if (!line || line->retained != k) return std::nullopt;

  RegressionFit fit;
  fit.coefficients.assign(k + 1, 0.0);
  fit.coefficients[0] = line->intercept;
  for (std::size_t j = 0; j < k; ++j) fit.coefficients[j + 1] = line->coefficients[j];
  fit.predicted.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    fit.predicted[i] = line->predict(std::span<const double>(rows).subspan(i * k, k));
  }
  fit.sse = line->ss_resid;
  for (std::size_t i = 0; i < n; ++i) {
    // The mean comes in two parts, subtracted one after the other so that the small part is not
    // rounded away.
    const double d = (fit.predicted[i] - line->mean_y_high) - line->mean_y_low;
    fit.ssr += d * d;
  }
  const auto dn = static_cast<double>(n);
  const auto dk = static_cast<double>(k);
  fit.k = dk;
  // Ten observations and two columns give 7 residual and 9 total degrees of freedom, or 8 and 10
  // through the origin.
  fit.df_residual = constant_zero ? dn - dk : dn - dk - 1;
  fit.df_total = constant_zero ? dn : dn - 1;
  const double mse = fit.sse / fit.df_residual;
  // The NaN stays in slot 0 when there is no intercept.
  fit.standard_errors.assign(k + 1, std::numeric_limits<double>::quiet_NaN());
  if (!constant_zero) fit.standard_errors[0] = std::sqrt(mse * line->intercept_factor);
  for (std::size_t j = 0; j < k; ++j) fit.standard_errors[j + 1] = std::sqrt(mse * line->inverse_diagonal[j]);
  return fit;
}

}  // namespace tabloom::engine
