// Student's t and F distributions: tails, densities, quantiles and the
// t-based confidence interval.
#include <cmath>

#include "functions/internal/constants.h"
#include "functions/internal/stat_distribution.h"
#include "functions/internal/stat_gamma.h"
#include "functions/internal/stat_special.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;

namespace {

// Whether the F distribution's second shape is negligible beside the first,
// so that d2 / F follows a chi-squared law (computed with the gamma functions).
bool f_chi_squared_limit(double d1, double d2) { return d1 >= 1e8 && d2 / d1 <= 1e-8; }

// The gamma argument of that limit: T ln(1 + d2 / (d1 x)) with
// T = d1 / 2 + (d2 / 2 - 1) / 2 leaves an error of order (d2 / d1)^2, below
// 1e-15 here; the plainer d2 / (2 (x + d2 / d1)) is off by order d2 / d1.
double f_limit_argument(double x, double d1, double d2) {
  const double t = d1 / 2.0 + (d2 / 2.0 - 1.0) / 2.0;
  return t * std::log1p(d2 / (d1 * x));
}

struct FArgs {
  double x = 0.0;
  double d1 = 0.0;
  double d2 = 0.0;
};

// x (or probability), d1 and d2 truncated; either outside [1, 1e10] fails
// with #NUM! once all three are read.
FArgs f_dist_args(StatArgReader& in) {
  FArgs f;
  f.x = in.number(0);
  f.d1 = in.count(1);
  f.d2 = in.count(2);
  if (f.d1 < 1.0 || f.d2 < 1.0 || f.d1 > kMaxDf || f.d2 > kMaxDf) in.fail(CellError::Num);
  return f;
}

}  // namespace

// Both v / (v + t^2) and its complement are formed directly: the
// complement by subtraction would lose digits when t^2 is small beside v.
// Far out (v / t^2 below 1e-280, where t^2 may overflow) the tail is the
// leading term (sqrt(v) / t)^v / (v B(v/2, 1/2)) of its series, whose next
// term is smaller by a factor v / t^2.
double t_right_tail(double t, double v) {
  const double t2 = t * t;
  if (!(t2 < 1e280 * v)) return std::pow(std::sqrt(v) / t, v) * std::exp(-log_beta(v / 2.0, 0.5)) / v;
  return 0.5 * beta_regularized_pair(v / (v + t2), t2 / (v + t2), v / 2.0, 0.5);
}

double t_left_tail(double t, double v) { return t >= 0.0 ? 1.0 - t_right_tail(t, v) : t_right_tail(-t, v); }

double t_density(double t, double v) {
  const double h = v / 2.0;
  double log_ratio;  // ln Gamma(h + 1/2) - ln Gamma(h)
  if (h >= 16.0) {
    // Stirling's form with its error terms; a truncated series in 1/h would
    // still be 2e-14 off at h = 16.
    log_ratio =
        0.5 * std::log(h) + (h * std::log1p(0.5 / h) - 0.5) + stirling_error(h + 0.5) - stirling_error(h);
  } else {
    log_ratio = log_gamma(h + 0.5) - log_gamma(h);
  }
  return std::exp(log_ratio - 0.5 * (std::log(v) + std::log(kPi)) -
                  ((v + 1.0) / 2.0) * std::log1p(t * t / v));
}

namespace {

// P(|T| < t) = I_{t^2 / (v + t^2)}(1/2, v/2), with both arguments formed
// directly as in t_right_tail.
double t_central_mass(double t, double v) {
  const double t2 = t * t;
  return beta_regularized_pair(t2 / (v + t2), v / (v + t2), 0.5, v / 2.0);
}

}  // namespace

// Near the centre (a from 1/4 to 1/2) the root is found on the central mass
// 1 - 2a, exact there, whose small values keep their digits: the tail near
// 1/2 would fix only the absolute error of t, not its relative one.
double t_upper_inverse(double a, double v) {
  if (a >= 0.5) return 0.0;
  if (a >= 0.25) {
    const auto central = [v](double x) { return t_central_mass(x, v); };
    return invert_cdf(central, 1.0 - 2.0 * a, 0.0, 1.0, kBracketLimit);
  }
  const auto tail = [v](double x) { return t_right_tail(x, v); };
  return invert_cdf(tail, a, 0.0, 1.0, kBracketLimit);
}

double f_cdf(double x, double d1, double d2) {
  if (x <= 0.0) return 0.0;
  if (x == 1.0 && d1 == d2) return 0.5;
  if (f_chi_squared_limit(d1, d2)) return gamma_q(d2 / 2.0, f_limit_argument(x, d1, d2));
  const double scaled = d1 * x;
  if (std::isinf(scaled)) return 1.0;
  return beta_regularized_pair(scaled / (scaled + d2), d2 / (scaled + d2), d1 / 2.0, d2 / 2.0);
}

double f_right_tail(double x, double d1, double d2) {
  if (x <= 0.0) return 1.0;
  if (f_chi_squared_limit(d1, d2)) return gamma_p(d2 / 2.0, f_limit_argument(x, d1, d2));
  const double scaled = d1 * x;
  if (std::isinf(scaled)) return 0.0;
  return beta_regularized_pair(d2 / (d2 + scaled), scaled / (d2 + scaled), d2 / 2.0, d1 / 2.0);
}

double f_density(double x, double d1, double d2) {
  if (x == 0.0) {
    if (d1 < 2.0) return HUGE_VAL;
    return d1 == 2.0 ? 1.0 : 0.0;
  }
  if (d1 >= 32.0 && d2 >= 32.0) {
    const double scaled = d1 * x;
    if (std::isinf(scaled)) return 0.0;
    return beta_prefactor(scaled / (scaled + d2), d2 / (scaled + d2), d1 / 2.0, d2 / 2.0) / x;
  }
  return std::exp((d1 / 2.0) * std::log(d1 / d2) + (d1 / 2.0 - 1.0) * std::log(x) -
                  ((d1 + d2) / 2.0) * std::log(1.0 + d1 * x / d2) - log_beta(d1 / 2.0, d2 / 2.0));
}

Value t_dist_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double x = in.number(0);
  const double v = in.count(1);
  const bool cumulative = in.flag(2);
  if (in.failed()) return in.error_value();
  if (v == 0.0) return Value::error(cumulative ? CellError::Num : CellError::Div0);
  if (v < 1.0) return stat_num_error();
  return in.finish(cumulative ? t_left_tail(x, v) : t_density(x, v));
}

Value t_dist_2t_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double x = in.number(0);
  const double v = in.df(1);
  if (in.failed()) return in.error_value();
  if (x < 0.0) return stat_num_error();
  return in.finish(2.0 * t_right_tail(x, v));
}

// The upper tail is taken directly for x >= 0 rather than as one minus the
// lower tail, which would lose the digits of a small tail.
Value t_dist_rt_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double x = in.number(0);
  const double v = in.df(1);
  if (in.failed()) return in.error_value();
  return in.finish(x >= 0.0 ? t_right_tail(x, v) : 1.0 - t_right_tail(-x, v));
}

Value tdist_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double x = in.number(0);
  const double v = in.df(1);
  const double tails = in.count(2);
  if (in.failed()) return in.error_value();
  if (x < 0.0 || (tails != 1.0 && tails != 2.0)) return stat_num_error();
  return in.finish(tails * t_right_tail(x, v));
}

Value t_inv_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double p = in.number(0);
  const double v = in.df(1);
  if (in.failed()) return in.error_value();
  if (p == 0.0) return Value::error(CellError::Div0);
  if (!(p > 0.0 && p < 1.0)) return stat_num_error();
  return in.finish(p < 0.5 ? -t_upper_inverse(p, v) : t_upper_inverse(1.0 - p, v));
}

Value t_inv_2t_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double p = in.number(0);
  const double v = in.df(1);
  if (in.failed()) return in.error_value();
  if (!(p > 0.0 && p <= 1.0)) return stat_num_error();
  return in.finish(t_upper_inverse(p / 2.0, v));
}

Value confidence_t_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double alpha = in.number(0);
  const double sd = in.number(1);
  const double size = in.count(2);
  if (in.failed()) return in.error_value();
  if (!(alpha > 0.0 && alpha < 1.0) || sd <= 0.0 || size < 1.0) return stat_num_error();
  if (size == 1.0) return Value::error(CellError::Div0);
  return in.finish(t_upper_inverse(alpha / 2.0, size - 1.0) * sd / std::sqrt(size));
}

Value f_dist_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const FArgs f = f_dist_args(in);
  const bool cumulative = in.flag(3);
  if (in.failed()) return in.error_value();
  if (f.x < 0.0) return stat_num_error();
  return in.finish(cumulative ? f_cdf(f.x, f.d1, f.d2) : f_density(f.x, f.d1, f.d2));
}

Value f_dist_rt_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const FArgs f = f_dist_args(in);
  if (in.failed()) return in.error_value();
  if (f.x < 0.0) return stat_num_error();
  return in.finish(f_right_tail(f.x, f.d1, f.d2));
}

Value f_inv_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const FArgs f = f_dist_args(in);
  if (in.failed()) return in.error_value();
  const double p = f.x;
  if (!(p >= 0.0 && p < 1.0)) return stat_num_error();
  if (p == 0.0) return in.finish(0.0);
  const double d1 = f.d1;
  const double d2 = f.d2;
  if (p < 0.5) {
    const auto cdf = [d1, d2](double x) { return f_cdf(x, d1, d2); };
    return in.finish(invert_cdf(cdf, p, 0.0, 1.0, kBracketLimit));
  }
  const auto tail = [d1, d2](double x) { return f_right_tail(x, d1, d2); };
  return in.finish(invert_cdf(tail, 1.0 - p, 0.0, 1.0, kBracketLimit));
}

Value f_inv_rt_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const FArgs f = f_dist_args(in);
  if (in.failed()) return in.error_value();
  const double p = f.x;
  if (!(p > 0.0 && p <= 1.0)) return stat_num_error();
  if (p == 1.0) return in.finish(0.0);
  const double d1 = f.d1;
  const double d2 = f.d2;
  if (p > 0.5) {
    const auto cdf = [d1, d2](double x) { return f_cdf(x, d1, d2); };
    return in.finish(invert_cdf(cdf, 1.0 - p, 0.0, 1.0, kBracketLimit));
  }
  const auto tail = [d1, d2](double x) { return f_right_tail(x, d1, d2); };
  return in.finish(invert_cdf(tail, p, 0.0, 1.0, kBracketLimit));
}

}  // namespace tabloom::functions
