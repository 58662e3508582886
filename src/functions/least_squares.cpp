// Linear least squares by Householder QR of the centred predictors, with
// collinear predictors moved out of the decomposition in their order, and
// iterative refinement whose residuals are taken from the data in double
// double arithmetic.
#include "functions/least_squares.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "functions/wide_sum.h"

namespace tabloom::functions {

namespace {

// The deviation x - (high + low) as a wide sum (x - high is exact as one).
WideSum wide_deviation(double x, double high, double low) {
  WideSum d;
  d.add(x);
  d.add(-high);
  d.add(-low);
  return d;
}

// Sum in order divided by n, then the mean of the deviations from it.
void split_mean_of_column(std::span<const double> xs, std::size_t k, std::size_t j, double& high, double& low) {
  const std::size_t n = xs.size() / k;
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) sum += xs[i * k + j];
  high = sum / static_cast<double>(n);
  double rest = 0.0;
  for (std::size_t i = 0; i < n; ++i) rest += xs[i * k + j] - high;
  low = rest / static_cast<double>(n);
}

// The Householder factorisation of the centred predictors, columns held
// one after another. A retained column at rank position r keeps the
// entries of R above its diagonal in rows 0..r-1 and its reflection vector
// in rows r..n-1.
struct HouseholderQr {
  std::size_t n = 0;
  std::vector<double> a;              // k columns of n
  std::vector<std::size_t> retained;  // column of each rank position
  std::vector<double> diagonal;       // R's diagonal, by rank position
  std::vector<double> beta;           // 2 / v'v of each reflection

  const double* column(std::size_t j) const { return a.data() + j * n; }
  double* column(std::size_t j) { return a.data() + j * n; }
  double r_entry(std::size_t row, std::size_t pos) const {
    return row == pos ? diagonal[pos] : column(retained[pos])[row];
  }

  void reflect(std::size_t pos, double* v) const {
    const double* h = column(retained[pos]);
    double d = 0.0;
    for (std::size_t i = pos; i < n; ++i) d += h[i] * v[i];
    const double f = d * beta[pos];
    for (std::size_t i = pos; i < n; ++i) v[i] -= f * h[i];
  }

  // The least-squares solution of A c = b over the retained columns, by
  // rank position; b is overwritten.
  std::vector<double> solve(std::vector<double>& b) const {
    const std::size_t r = retained.size();
    for (std::size_t pos = 0; pos < r; ++pos) reflect(pos, b.data());
    std::vector<double> c(r, 0.0);
    for (std::size_t p = r; p-- > 0;) {
      double s = b[p];
      for (std::size_t q = p + 1; q < r; ++q) s -= r_entry(p, q) * c[q];
      c[p] = s / diagonal[p];
    }
    return c;
  }
};

double column_norm(const double* v, std::size_t from, std::size_t to) {
  double scale = 0.0;
  for (std::size_t i = from; i < to; ++i) scale = std::max(scale, std::fabs(v[i]));
  if (scale == 0.0 || !std::isfinite(scale)) return scale;
  double s = 0.0;
  for (std::size_t i = from; i < to; ++i) {
    const double t = v[i] / scale;
    s += t * t;
  }
  return scale * std::sqrt(s);
}

// Columns in order; one whose remainder is at most share times its length
// (taken before centring, the scale its rounding has) is left out.
HouseholderQr factorise(std::vector<double> a, std::size_t n, std::span<const double> lengths, double share,
                        std::vector<bool>& dropped) {
  HouseholderQr qr;
  qr.n = n;
  qr.a = std::move(a);
  const std::size_t k = lengths.size();
  for (std::size_t j = 0; j < k; ++j) {
    const std::size_t pos = qr.retained.size();
    double* col = qr.column(j);
    const double rest = pos < n ? column_norm(col, pos, n) : 0.0;
    if (!(rest > share * lengths[j]) || !std::isfinite(rest)) {
      dropped[j] = true;
      continue;
    }
    const double lead = col[pos];
    const double alpha = lead >= 0.0 ? -rest : rest;
    col[pos] -= alpha;
    qr.retained.push_back(j);
    qr.diagonal.push_back(alpha);
    qr.beta.push_back(1.0 / (rest * (rest + std::fabs(lead))));
    for (std::size_t l = j + 1; l < k; ++l) qr.reflect(pos, qr.column(l));
  }
  return qr;
}

// R^-1 (upper triangular, by rank position, row-major).
std::vector<double> inverse_of_r(const HouseholderQr& qr) {
  const std::size_t r = qr.retained.size();
  std::vector<double> inv(r * r, 0.0);
  for (std::size_t c = 0; c < r; ++c) {
    inv[c * r + c] = 1.0 / qr.diagonal[c];
    for (std::size_t p = c; p-- > 0;) {
      double s = 0.0;
      for (std::size_t q = p + 1; q <= c; ++q) s += qr.r_entry(p, q) * inv[q * r + c];
      inv[p * r + c] = -s / qr.diagonal[p];
    }
  }
  return inv;
}

// y minus the line at observation i, as a wide sum.
WideSum residual_at(const LeastSquaresFit& fit, std::span<const double> ys, std::span<const double> xs,
                    std::size_t i) {
  WideSum t = wide_deviation(ys[i], fit.mean_y_high, fit.mean_y_low);
  t.add(-fit.offset);
  for (std::size_t j = 0; j < fit.k; ++j) {
    if (fit.coefficients[j] == 0.0) continue;
    t.add_product(-fit.coefficients[j], wide_deviation(xs[i * fit.k + j], fit.mean_high[j], fit.mean_low[j]));
  }
  return t;
}

constexpr int kRefinements = 2;

}  // namespace

double LeastSquaresFit::predict(std::span<const double> row) const {
  WideSum y;
  y.add(mean_y_high);
  y.add(mean_y_low);
  y.add(offset);
  const std::size_t m = std::min(row.size(), k);
  for (std::size_t j = 0; j < m; ++j) {
    if (coefficients[j] != 0.0) y.add_product(coefficients[j], wide_deviation(row[j], mean_high[j], mean_low[j]));
  }
  return y.value();
}

std::optional<LeastSquaresFit> fit_linear_least_squares(std::span<const double> ys, std::span<const double> xs,
                                                        std::size_t k, const LeastSquaresOptions& options) {
  const std::size_t n = ys.size();
  if (n == 0 || k == 0 || xs.size() != n * k) return std::nullopt;
  LeastSquaresFit fit;
  fit.n = n;
  fit.k = k;
  fit.constant = options.constant;
  fit.mean_high.assign(k, 0.0);
  fit.mean_low.assign(k, 0.0);
  if (options.constant) {
    for (std::size_t j = 0; j < k; ++j) split_mean_of_column(xs, k, j, fit.mean_high[j], fit.mean_low[j]);
    split_mean_of_column(ys, 1, 0, fit.mean_y_high, fit.mean_y_low);
  }
  std::vector<double> centred(n * k);
  std::vector<double> lengths(k);
  for (std::size_t j = 0; j < k; ++j) {
    double* col = centred.data() + j * n;
    for (std::size_t i = 0; i < n; ++i) col[i] = xs[i * k + j];
    lengths[j] = column_norm(col, 0, n);
    for (std::size_t i = 0; i < n; ++i) col[i] = (col[i] - fit.mean_high[j]) - fit.mean_low[j];
  }
  const double share = options.collinear_share.value_or(
      64.0 * std::sqrt(static_cast<double>(n)) * std::numeric_limits<double>::epsilon());
  fit.dropped.assign(k, false);
  const HouseholderQr qr = factorise(std::move(centred), n, lengths, share, fit.dropped);
  const std::size_t r = qr.retained.size();
  fit.retained = r;
  fit.coefficients.assign(k, 0.0);

  // The first solve on the centred ys, then corrections from the residuals
  // of the data, which win back what the rounding of the centred values and
  // of the reflections lost.
  std::vector<double> residuals(n);
  for (int pass = 0; pass <= kRefinements && r > 0; ++pass) {
    double mean = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      residuals[i] = residual_at(fit, ys, xs, i).value();
      mean += residuals[i];
    }
    mean = options.constant ? mean / static_cast<double>(n) : 0.0;
    for (double& e : residuals) e -= mean;
    const std::vector<double> step = qr.solve(residuals);
    fit.offset += mean;
    for (std::size_t p = 0; p < r; ++p) fit.coefficients[qr.retained[p]] += step[p];
  }
  if (r == 0 && options.constant) {
    double mean = 0.0;
    for (std::size_t i = 0; i < n; ++i) mean += residual_at(fit, ys, xs, i).value();
    fit.offset = mean / static_cast<double>(n);
  }

  for (std::size_t i = 0; i < n; ++i) {
    const double e = residual_at(fit, ys, xs, i).value();
    fit.ss_resid += e * e;
    const double dy = options.constant ? (ys[i] - fit.mean_y_high) - fit.mean_y_low : ys[i];
    fit.ss_total += dy * dy;
  }
  if (options.constant) {
    WideSum b;
    b.add(fit.mean_y_high);
    b.add(fit.mean_y_low);
    b.add(fit.offset);
    for (std::size_t j = 0; j < k; ++j) {
      b.add_product(-fit.coefficients[j], fit.mean_high[j]);
      b.add_product(-fit.coefficients[j], fit.mean_low[j]);
    }
    fit.intercept = b.value();
  }

  // (X'X)^-1 = R^-1 R^-T: its diagonal from the rows of R^-1, and
  // mean' (X'X)^-1 mean as the squared length of R^-T mean.
  const std::vector<double> inv = inverse_of_r(qr);
  fit.inverse_diagonal.assign(k, 0.0);
  for (std::size_t p = 0; p < r; ++p) {
    double s = 0.0;
    for (std::size_t q = p; q < r; ++q) s += inv[p * r + q] * inv[p * r + q];
    fit.inverse_diagonal[qr.retained[p]] = s;
  }
  if (options.constant) {
    double quad = 0.0;
    for (std::size_t q = 0; q < r; ++q) {
      double w = 0.0;
      for (std::size_t p = 0; p <= q; ++p) {
        const std::size_t j = qr.retained[p];
        w += (fit.mean_high[j] + fit.mean_low[j]) * inv[p * r + q];
      }
      quad += w * w;
    }
    fit.intercept_factor = 1.0 / static_cast<double>(n) + quad;
  }
  return fit;
}

}  // namespace tabloom::functions
