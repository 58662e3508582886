// The one linear least-squares fit of the program: a Householder QR
// decomposition of the centred predictors, refined against the data.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace tabloom::functions {

struct LeastSquaresOptions {
  bool constant = true;
  // A predictor is collinear with the earlier ones when what is left of it
  // after removing them (and the constant) is at most this share of its
  // length; nullopt takes the default, which sits just above the rounding
  // of the data and of the reflections. 0 drops only a predictor with
  // nothing left.
  std::optional<double> collinear_share;
};

// The fit of y = b + m_1 x_1 + ... + m_k x_k. The line is held about the
// means (mean_y + offset + the sum of m_j (x_j - mean_j)), which carries
// data with a large common offset without cancellation; all means are 0
// without a constant.
struct LeastSquaresFit {
  std::size_t n = 0;
  std::size_t k = 0;
  bool constant = true;
  std::vector<double> coefficients;  // m_1..m_k; 0 for a dropped predictor
  std::vector<bool> dropped;         // collinear predictors, left out of the fit
  std::size_t retained = 0;
  double intercept = 0.0;  // b (0 without a constant)
  // The centre of the line: each mean in two parts (high + low).
  std::vector<double> mean_high;
  std::vector<double> mean_low;
  double mean_y_high = 0.0;
  double mean_y_low = 0.0;
  double offset = 0.0;
  double ss_resid = 0.0;  // the sum of squared residuals
  double ss_total = 0.0;  // about the mean of y (about 0 without a constant)
  // The diagonal of (X'X)^-1 over the centred predictors (0 for a dropped
  // one), and 1/n + mean' (X'X)^-1 mean for the constant (0 without).
  std::vector<double> inverse_diagonal;
  double intercept_factor = 0.0;

  // The fitted value at a row of predictor values (pairing coefficients with
  // values in order and stopping at the shorter), rounded once.
  double predict(std::span<const double> row) const;
};

// ys holds n values and xs n rows of k predictor values, row-major. n = 0
// or a block of the wrong size gives nullopt.
std::optional<LeastSquaresFit> fit_linear_least_squares(std::span<const double> ys, std::span<const double> xs,
                                                        std::size_t k, const LeastSquaresOptions& options);

}  // namespace tabloom::functions
