// Gamma, beta and chi-squared distributions: densities, tails and quantiles.
// Densities with large shape parameters are the incomplete functions'
// prefactors divided by x, whose saddle-point forms keep full precision.
#include <algorithm>
#include <cmath>

#include "functions/internal/stat_distribution.h"
#include "functions/internal/stat_gamma.h"
#include "functions/internal/stat_special.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;

namespace {

struct BetaBounds {
  double a = 0.0;
  double b = 1.0;
};

// The optional bounds A and B at positions i and i + 1 (0 and 1 when not
// given); A >= B fails with #NUM!.
BetaBounds beta_bounds_args(StatArgReader& in, std::size_t i) {
  BetaBounds bounds;
  if (in.provided(i)) bounds.a = in.number(i);
  if (in.provided(i + 1)) bounds.b = in.number(i + 1);
  if (bounds.a >= bounds.b) in.fail(CellError::Num);
  return bounds;
}

// The x with P(shape, x) = p (lower) or Q(shape, x) = p (upper), times
// `scale`. Each is solved on the tail that is the smaller side: a
// probability above 1/2 is taken as its complement (exact then) on the other
// tail, whose few significant digits near 1 would otherwise decide the root.
double gamma_inverse(double p, double shape, double scale, bool upper) {
  if (p > 0.5) {
    p = 1.0 - p;
    upper = !upper;
  }
  const double start = std::max(shape, 0.001 / scale);
  if (upper) {
    const auto tail = [shape](double x) { return gamma_q(shape, x); };
    return scale * invert_cdf(tail, p, 0.0, start, kBracketLimit);
  }
  const auto cdf = [shape](double x) { return gamma_p(shape, x); };
  return scale * invert_cdf(cdf, p, 0.0, start, kBracketLimit);
}

// The u in [0, 1] with I_u(alpha, beta) = p, solved like gamma_inverse on
// the smaller side: from 1/2 up on the upper tail I_{1-u}(beta, alpha) with
// target 1 - p, which is exact there, and 1 - u exact too once u >= 1/2.
double beta_inverse(double p, double alpha, double beta) {
  if (p > 0.5) {
    const auto tail = [alpha, beta](double u) { return beta_regularized_pair(1.0 - u, u, beta, alpha); };
    return invert_cdf(tail, 1.0 - p, 0.0, 1.0, 1.0);
  }
  const auto cdf = [alpha, beta](double u) { return beta_regularized(u, alpha, beta); };
  return invert_cdf(cdf, p, 0.0, 1.0, 1.0);
}

double chisq_left_inverse(double p, double k) {
  if (p <= 0.0) return 0.0;
  return gamma_inverse(p, k / 2.0, 2.0, false);
}

double chisq_right_inverse(double p, double k) {
  if (p >= 1.0) return 0.0;
  return gamma_inverse(p, k / 2.0, 2.0, true);
}

}  // namespace

Value gamma_dist_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double x = in.number(0);
  const double alpha = in.number(1);
  const double beta = in.number(2);
  const bool cumulative = in.flag(3);
  if (in.failed()) return in.error_value();
  if (x < 0.0 || alpha <= 0.0 || beta <= 0.0) return stat_num_error();
  if (cumulative) return in.finish(gamma_p(alpha, x / beta));
  // At 0: 1 / beta for shape 1 (the exponential law), 0 above, unbounded below.
  if (x == 0.0) {
    if (alpha == 1.0) return in.finish(1.0 / beta);
    return alpha > 1.0 ? in.finish(0.0) : stat_num_error();
  }
  if (alpha >= 16.0) return in.finish(gamma_prefactor(alpha, x / beta) / x);
  return in.finish(
      std::exp((alpha - 1.0) * std::log(x) - x / beta - alpha * std::log(beta) - log_gamma(alpha)));
}

Value gamma_inv_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double p = in.number(0);
  const double alpha = in.number(1);
  const double beta = in.number(2);
  if (in.failed()) return in.error_value();
  if (!(p >= 0.0 && p < 1.0) || alpha <= 0.0 || beta <= 0.0) return stat_num_error();
  if (p == 0.0) return in.finish(0.0);
  return in.finish(gamma_inverse(p, alpha, beta, false));
}

Value beta_dist_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double x = in.number(0);
  const double alpha = in.number(1);
  const double beta = in.number(2);
  const bool cumulative = in.flag(3);
  const BetaBounds bounds = beta_bounds_args(in, 4);
  if (in.failed()) return in.error_value();
  if (alpha <= 0.0 || beta <= 0.0 || x < bounds.a || x > bounds.b) return stat_num_error();
  const double width = bounds.b - bounds.a;
  const double z = (x - bounds.a) / width;
  if (cumulative) return in.finish(beta_regularized(z, alpha, beta));
  // At an end the density is 0 when the shape of that end is above 1 and an
  // error otherwise, shape 1 included, as saved workbooks hold it.
  if (z == 0.0 || z == 1.0) {
    const double shape = z == 0.0 ? alpha : beta;
    return shape > 1.0 ? in.finish(0.0) : stat_num_error();
  }
  if (alpha >= 16.0 && beta >= 16.0) {
    const double y = (bounds.b - x) / width;
    return in.finish(beta_prefactor(z, y, alpha, beta) / (z * y) / width);
  }
  return in.finish(
      std::exp((alpha - 1.0) * std::log(z) + (beta - 1.0) * std::log(1.0 - z) - log_beta(alpha, beta)) /
      width);
}

Value betadist_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double x = in.number(0);
  const double alpha = in.number(1);
  const double beta = in.number(2);
  const BetaBounds bounds = beta_bounds_args(in, 3);
  if (in.failed()) return in.error_value();
  if (alpha <= 0.0 || beta <= 0.0 || x < bounds.a || x > bounds.b) return stat_num_error();
  return in.finish(beta_regularized((x - bounds.a) / (bounds.b - bounds.a), alpha, beta));
}

Value beta_inv_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double p = in.number(0);
  const double alpha = in.number(1);
  const double beta = in.number(2);
  const BetaBounds bounds = beta_bounds_args(in, 3);
  if (in.failed()) return in.error_value();
  if (alpha <= 0.0 || beta <= 0.0 || !(p >= 0.0 && p <= 1.0)) return stat_num_error();
  if (p == 0.0) return in.finish(bounds.a);
  if (p == 1.0) return in.finish(bounds.b);
  const double u = beta_inverse(p, alpha, beta);
  return in.finish(bounds.a + u * (bounds.b - bounds.a));
}

Value chisq_dist_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double x = in.number(0);
  const double k = in.df(1);
  const bool cumulative = in.flag(2);
  if (in.failed()) return in.error_value();
  if (x < 0.0 || k > kMaxDf) return stat_num_error();
  if (cumulative) return in.finish(gamma_p(k / 2.0, x / 2.0));
  if (x == 0.0) {
    if (k == 2.0) return in.finish(0.5);
    return k > 2.0 ? in.finish(0.0) : stat_num_error();
  }
  if (k / 2.0 >= 16.0) return in.finish(gamma_prefactor(k / 2.0, x / 2.0) / x);
  return in.finish(
      std::exp((k / 2.0 - 1.0) * std::log(x) - x / 2.0 - (k / 2.0) * std::log(2.0) - log_gamma(k / 2.0)));
}

Value chisq_dist_rt_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double x = in.number(0);
  const double k = in.df(1);
  if (in.failed()) return in.error_value();
  if (x < 0.0 || k > kMaxDf) return stat_num_error();
  return in.finish(gamma_q(k / 2.0, x / 2.0));
}

Value chisq_inv_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double p = in.number(0);
  const double k = in.df(1);
  if (in.failed()) return in.error_value();
  if (!(p >= 0.0 && p < 1.0) || k > kMaxDf) return stat_num_error();
  return in.finish(chisq_left_inverse(p, k));
}

Value chisq_inv_rt_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double p = in.number(0);
  const double k = in.df(1);
  if (in.failed()) return in.error_value();
  if (!(p > 0.0 && p <= 1.0) || k > kMaxDf) return stat_num_error();
  return in.finish(chisq_right_inverse(p, k));
}

}  // namespace tabloom::functions
