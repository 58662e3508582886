// Paired-sample statistics (CORREL, PEARSON, RSQ, SLOPE, INTERCEPT, STEYX,
// FORECAST, the covariances) and least-squares regression (LINEST, LOGEST,
// TREND, GROWTH). The co-moments are two-pass sums after the means; the
// lines come from the one least-squares fit (least_squares.h), where a
// predictor collinear with earlier ones is dropped, never turned into NaN.
// Observations are held in one flat row-major block.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "functions/internal/constants.h"
#include "functions/internal/held_cells.h"
#include "functions/internal/stat_collect.h"
#include "functions/internal/stat_parts.h"
#include "functions/least_squares.h"

namespace tabloom::functions {

namespace {

using core::CellError;
using core::Value;

Value error_value(CellError e) { return Value::error(e); }

// ---- paired samples ----

// The co-moments about the means, each deviation taken from a mean carried
// in two parts (split_mean) as the variances take theirs, so that data with
// a large common offset keep sxy as exact as sxx and syy.
struct PairedMoments {
  double sxy = 0;
  double sxx = 0;
  double syy = 0;
  SplitMean mean_x;
  SplitMean mean_y;
};

ArgResult<PairedMoments> paired_moments(std::span<const double> xs, std::span<const double> ys) {
  if (xs.empty() || ys.empty()) return CellError::Div0;
  PairedMoments m;
  m.mean_x = split_mean(xs);
  m.mean_y = split_mean(ys);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const double dx = m.mean_x.deviation(xs[i]);
    const double dy = m.mean_y.deviation(ys[i]);
    m.sxy += dx * dy;
    m.sxx += dx * dx;
    m.syy += dy * dy;
  }
  return m;
}

// The least-squares line of ys on xs; #DIV/0! when the xs are all equal.
ArgResult<LeastSquaresFit> line_of(std::span<const double> ys, std::span<const double> xs) {
  LeastSquaresOptions options;
  options.collinear_share = 0.0;
  std::optional<LeastSquaresFit> fit = fit_linear_least_squares(ys, xs, 1, options);
  if (!fit || fit->dropped[0]) return CellError::Div0;
  return std::move(*fit);
}

// sxy / sqrt(sxx syy) where |r| is below sqrt(1/2); nearer to +-1 the
// residuals of the line say more than the co-moments: r^2 = 1 - SSE / syy,
// the same sum the variances take, so exactly linear data give +-1 exactly
// and no rounding takes |r| above 1.
ArgResult<double> pearson_r(std::span<const double> xs, std::span<const double> ys) {
  if (xs.size() < 2) return CellError::Div0;
  ArgResult<PairedMoments> m = paired_moments(xs, ys);
  if (!m.ok()) return m.error();
  const PairedMoments& mm = m.value();
  if (mm.sxx == 0.0 || mm.syy == 0.0) return CellError::Div0;
  const double product = mm.sxx * mm.syy;
  const double r = std::isfinite(product) && product >= std::numeric_limits<double>::min()
                       ? mm.sxy / std::sqrt(product)
                       : mm.sxy / (std::sqrt(mm.sxx) * std::sqrt(mm.syy));
  if (!(r * r >= 0.5)) return std::clamp(r, -1.0, 1.0);
  ArgResult<LeastSquaresFit> line = line_of(ys, xs);
  if (!line.ok()) return line.error();
  const double unexplained = line.value().ss_resid / line.value().ss_total;
  return std::copysign(std::sqrt(std::max(0.0, 1.0 - unexplained)), mm.sxy);
}

Value regression_value(ArgResult<double> r) {
  return r.ok() ? Value::number(r.value()) : error_value(r.error());
}

// The pairs of arguments 0 and 1 with the first list named x (CORREL's
// array1, SLOPE's known_ys); the functions pick which list plays which part.
ArgResult<NumberPairs> pairs01(ArgList args) { return number_pairs_of_args(args, 0, 1); }

Value correl_fn(ArgList args, EvalContext&) {
  ArgResult<NumberPairs> p = pairs01(args);
  if (!p.ok()) return error_value(p.error());
  return regression_value(pearson_r(p.value().xs, p.value().ys));
}

Value rsq_fn(ArgList args, EvalContext&) {
  ArgResult<NumberPairs> p = pairs01(args);
  if (!p.ok()) return error_value(p.error());
  ArgResult<double> r = pearson_r(p.value().xs, p.value().ys);
  if (!r.ok()) return error_value(r.error());
  return Value::number(r.value() * r.value());
}

// In SLOPE, INTERCEPT, STEYX and FORECAST the known_ys come first: the pair
// list's first list holds the ys. Each is read off the least-squares line.
ArgResult<LeastSquaresFit> known_line(ArgList args, std::size_t ys_arg, std::size_t min_pairs) {
  ArgResult<NumberPairs> p = number_pairs_of_args(args, ys_arg, ys_arg + 1);
  if (!p.ok()) return p.error();
  if (p.value().xs.size() < min_pairs) return CellError::Div0;
  return line_of(p.value().xs, p.value().ys);
}

Value slope_fn(ArgList args, EvalContext&) {
  ArgResult<LeastSquaresFit> line = known_line(args, 0, 1);
  return line.ok() ? Value::number(line.value().coefficients[0]) : error_value(line.error());
}

Value intercept_fn(ArgList args, EvalContext&) {
  ArgResult<LeastSquaresFit> line = known_line(args, 0, 1);
  return line.ok() ? Value::number(line.value().intercept) : error_value(line.error());
}

// The residuals are taken from the data rather than as syy - sxy^2 / sxx,
// which loses as many digits as the fit is close.
Value steyx_fn(ArgList args, EvalContext&) {
  ArgResult<LeastSquaresFit> line = known_line(args, 0, 3);
  if (!line.ok()) return error_value(line.error());
  return Value::number(std::sqrt(line.value().ss_resid / static_cast<double>(line.value().n - 2)));
}

Value forecast_fn(ArgList args, EvalContext&) {
  ArgResult<double> x = number_arg(args, 0);
  if (!x.ok()) return error_value(x.error());
  ArgResult<LeastSquaresFit> line = known_line(args, 1, 1);
  if (!line.ok()) return error_value(line.error());
  const double row[1] = {x.value()};
  return Value::number(line.value().predict(row));
}

Value covariance(ArgList args, bool sample) {
  ArgResult<NumberPairs> p = pairs01(args);
  if (!p.ok()) return error_value(p.error());
  const std::size_t n = p.value().xs.size();
  if (n == 0 || (sample && n < 2)) return error_value(CellError::Div0);
  ArgResult<PairedMoments> m = paired_moments(p.value().xs, p.value().ys);
  if (!m.ok()) return error_value(m.error());
  return Value::number(m.value().sxy / static_cast<double>(sample ? n - 1 : n));
}

Value covariance_p_fn(ArgList args, EvalContext&) { return covariance(args, false); }
Value covariance_s_fn(ArgList args, EvalContext&) { return covariance(args, true); }

// ---- least-squares regression ----

struct RegressionData {
  std::vector<double> ys;
  std::vector<double> xs;  // n rows of k predictor values, row-major
  std::size_t n = 0;
  std::size_t k = 1;
  std::size_t ys_rows = 0;
  std::size_t ys_cols = 0;
  bool ys_is_row = false;
};

ArgResult<RegressionData> regression_data(const Value& known_ys, const FunctionArg* known_xs) {
  RegressionData d;
  const ArrayArg ys = value_as_array(known_ys);
  d.ys_rows = ys->rows();
  d.ys_cols = ys->cols();
  d.n = d.ys_rows * d.ys_cols;
  d.ys_is_row = d.ys_rows == 1 && d.ys_cols > 1;
  ArgResult<std::vector<double>> ys_numbers = every_cell_number(*ys);
  if (!ys_numbers.ok()) return ys_numbers.error();
  d.ys = std::move(ys_numbers.value());
  if (known_xs == nullptr) {
    d.k = 1;
    d.xs.resize(d.n);
    for (std::size_t i = 0; i < d.n; ++i) d.xs[i] = static_cast<double>(i + 1);
    return d;
  }
  const ArrayArg xs_arg = value_as_array(*known_xs);
  const core::Array& xs = xs_arg.get();
  // One observation's predictors follow each other: row by row, or column
  // by column when the ys are a row.
  const bool same_shape = xs.rows() == d.ys_rows && xs.cols() == d.ys_cols;
  const bool by_rows = !same_shape && !d.ys_is_row && xs.rows() == d.n;
  const bool by_cols = !same_shape && d.ys_is_row && xs.cols() == d.n;
  if (!same_shape && !by_rows && !by_cols) return CellError::Ref;
  d.k = same_shape ? 1 : by_rows ? xs.cols() : xs.rows();
  ArgResult<std::vector<double>> xs_numbers = by_cols ? every_cell_number(xs.transpose()) : every_cell_number(xs);
  if (!xs_numbers.ok()) return xs_numbers.error();
  d.xs = std::move(xs_numbers.value());
  return d;
}

struct RegressionFit {
  LeastSquaresFit line;
  std::optional<double> intercept_se;
  std::vector<double> coefficient_se;
  double r_squared = kNaN;  // NaN stands for #NUM!
  double se_y = kNaN;
  double f_stat = kNaN;
  double df = 0;
  double ss_reg = 0;
  double ss_resid = 0;
};

// The least-squares fit and its statistics; a predictor collinear with
// earlier ones is dropped (coefficient and standard error 0).
ArgResult<RegressionFit> fit_least_squares(const RegressionData& d, bool constant) {
  LeastSquaresOptions options;
  options.constant = constant;
  std::optional<LeastSquaresFit> line = fit_linear_least_squares(d.ys, d.xs, d.k, options);
  if (!line) return CellError::Value;
  RegressionFit fit;
  fit.line = std::move(*line);
  const LeastSquaresFit& l = fit.line;
  const auto n = static_cast<double>(l.n);
  fit.df = n - static_cast<double>(l.retained + (constant ? 1 : 0));
  fit.ss_resid = l.ss_resid;
  fit.ss_reg = l.ss_total - l.ss_resid;
  if (l.ss_total != 0.0) fit.r_squared = fit.ss_reg / l.ss_total;
  const double s2 = fit.df > 0.0 ? fit.ss_resid / fit.df : kNaN;
  if (!std::isnan(s2)) fit.se_y = std::sqrt(s2);
  const auto v1 = static_cast<double>(l.retained);
  if (!std::isnan(s2) && s2 > 0.0 && v1 > 0.0) fit.f_stat = (fit.ss_reg / v1) / s2;
  fit.coefficient_se.assign(l.k, 0.0);
  for (std::size_t j = 0; j < l.k; ++j) {
    if (!l.dropped[j]) fit.coefficient_se[j] = std::sqrt(s2 * l.inverse_diagonal[j]);
  }
  if (constant) fit.intercept_se = std::sqrt(s2 * l.intercept_factor);
  return fit;
}

Value predict_from_fit(const RegressionFit& fit, std::span<const double> row, bool exponential) {
  const double y = fit.line.predict(row);
  return Value::number(exponential ? std::exp(y) : y);
}

const FunctionArg* optional_arg_value(ArgList args, std::size_t i) { return provided_arg(args, i); }

ArgResult<bool> optional_bool_arg(ArgList args, std::size_t i) {
  if (provided_arg(args, i) == nullptr) return true;
  return bool_arg(args, i);
}

// known_ys and known_xs shaped, and the ys logged for the exponential model.
ArgResult<RegressionData> model_data(ArgList args, bool exponential) {
  ArgResult<const FunctionArg*> ys = required_arg(args, 0);
  if (!ys.ok()) return ys.error();
  ArgResult<RegressionData> d = regression_data(ys.value()->value, optional_arg_value(args, 1));
  if (!d.ok()) return d.error();
  if (exponential) {
    for (double& y : d.value().ys) {
      if (y <= 0.0) return CellError::Num;
      y = std::log(y);
    }
  }
  return d;
}

Value linest_or_logest(ArgList args, bool exponential) {
  ArgResult<RegressionData> d = model_data(args, exponential);
  if (!d.ok()) return error_value(d.error());
  ArgResult<bool> constant = optional_bool_arg(args, 2);
  if (!constant.ok()) return error_value(constant.error());
  bool stats = false;
  if (provided_arg(args, 3) != nullptr) {
    ArgResult<bool> s = bool_arg(args, 3);
    if (!s.ok()) return error_value(s.error());
    stats = s.value();
  }
  ArgResult<RegressionFit> fit_r = fit_least_squares(d.value(), constant.value());
  if (!fit_r.ok()) return error_value(fit_r.error());
  const RegressionFit& fit = fit_r.value();
  const std::size_t k = d.value().k;
  const std::size_t cols = k + 1;
  const auto shown = [&](double x) { return Value::number(exponential ? std::exp(x) : x); };
  std::vector<Value> cells;
  cells.reserve((stats ? 5 : 1) * cols);
  for (std::size_t j = k; j-- > 0;) cells.push_back(shown(fit.line.coefficients[j]));
  cells.push_back(shown(fit.line.intercept));
  if (stats) {
    const Value na = error_value(CellError::NA);
    for (std::size_t j = k; j-- > 0;) cells.push_back(Value::number(fit.coefficient_se[j]));
    cells.push_back(fit.intercept_se ? Value::number(*fit.intercept_se) : na);
    const double pairs[3][2] = {{fit.r_squared, fit.se_y}, {fit.f_stat, fit.df}, {fit.ss_reg, fit.ss_resid}};
    for (const auto& row : pairs) {
      cells.push_back(Value::number(row[0]));
      cells.push_back(cols > 1 ? Value::number(row[1]) : na);
      for (std::size_t c = 2; c < cols; ++c) cells.push_back(na);
    }
  }
  return finish_function_result(array_result(stats ? 5 : 1, cols, std::move(cells)));
}

Value trend_or_growth(ArgList args, bool exponential) {
  ArgResult<RegressionData> d_r = model_data(args, exponential);
  if (!d_r.ok()) return error_value(d_r.error());
  const RegressionData& d = d_r.value();
  ArgResult<bool> constant = optional_bool_arg(args, 3);
  if (!constant.ok()) return error_value(constant.error());
  ArgResult<RegressionFit> fit_r = fit_least_squares(d, constant.value());
  if (!fit_r.ok()) return error_value(fit_r.error());
  const RegressionFit& fit = fit_r.value();
  const std::size_t k = d.k;
  const FunctionArg* new_xs_arg = optional_arg_value(args, 2);
  std::vector<Value> out;
  if (new_xs_arg == nullptr) {
    out.reserve(d.n);
    for (std::size_t i = 0; i < d.n; ++i) {
      out.push_back(predict_from_fit(fit, std::span<const double>(d.xs).subspan(i * k, k), exponential));
    }
    return finish_function_result(array_result(d.ys_rows, d.ys_cols, std::move(out)));
  }
  const ArrayArg new_arg = value_as_array(*new_xs_arg);
  const core::Array& nx = new_arg.get();
  if (k == 1) {
    ArgResult<std::vector<double>> xs = every_cell_number(nx);
    if (!xs.ok()) return error_value(xs.error());
    out.reserve(xs.value().size());
    for (double x : xs.value()) {
      const double row[1] = {x};
      out.push_back(predict_from_fit(fit, row, exponential));
    }
    return finish_function_result(array_result(nx.rows(), nx.cols(), std::move(out)));
  }
  const bool by_rows = !d.ys_is_row && nx.cols() == k;
  const bool by_cols = d.ys_is_row && nx.rows() == k;
  if (!by_rows && !by_cols) return error_value(CellError::Ref);
  const std::size_t count = by_rows ? nx.rows() : nx.cols();
  ArgResult<std::vector<double>> xs = by_cols ? every_cell_number(nx.transpose()) : every_cell_number(nx);
  if (!xs.ok()) return error_value(xs.error());
  out.reserve(count);
  for (std::size_t o = 0; o < count; ++o) {
    out.push_back(predict_from_fit(fit, std::span<const double>(xs.value()).subspan(o * k, k), exponential));
  }
  return by_rows ? finish_function_result(array_result(count, 1, std::move(out)))
                 : finish_function_result(array_result(1, count, std::move(out)));
}

Value linest_fn(ArgList args, EvalContext&) { return linest_or_logest(args, false); }
Value logest_fn(ArgList args, EvalContext&) { return linest_or_logest(args, true); }
Value trend_fn(ArgList args, EvalContext&) { return trend_or_growth(args, false); }
Value growth_fn(ArgList args, EvalContext&) { return trend_or_growth(args, true); }

constexpr NamedImpl kStatRegressionImpls[] = {
    {"CORREL", correl_fn},
    {"PEARSON", correl_fn},
    {"RSQ", rsq_fn},
    {"SLOPE", slope_fn},
    {"INTERCEPT", intercept_fn},
    {"STEYX", steyx_fn},
    {"FORECAST", forecast_fn},
    {"FORECAST.LINEAR", forecast_fn},
    {"TREND", trend_fn},
    {"GROWTH", growth_fn},
    {"LINEST", linest_fn},
    {"LOGEST", logest_fn},
    {"COVARIANCE.P", covariance_p_fn},
    {"COVARIANCE.S", covariance_s_fn},
    {"COVAR", covariance_p_fn},
};

}  // namespace

std::span<const NamedImpl> stat_regression_impls() { return kStatRegressionImpls; }

}  // namespace tabloom::functions
