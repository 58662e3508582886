// Normal and lognormal distributions and the other distribution functions
// with a closed form: exponential, Weibull, Fisher, the normal confidence
// interval, GAMMA and GAMMALN.
#include <cmath>

#include "functions/internal/stat_distribution.h"
#include "functions/internal/stat_gamma.h"
#include "functions/internal/stat_special.h"

namespace tabloom::functions {

using core::Value;

namespace {

// Each worksheet function here reads its arguments by position through a StatArgReader and passes
// one closed-form result to finish. Where the domain is limited, a failed read is answered first
// and a value out of range second; functions without a range test go straight to finish. open_unit
// guards the probabilities that reach norm_s_inv, shutting out 0 and 1, where the normal quantile
// is infinite.
bool open_unit(double p) { return p > 0.0 && p < 1.0; }

}  // namespace

Value norm_dist_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double x = in.number(0);
  const double mean = in.number(1);
  const double sd = in.number(2);
  const bool cumulative = in.flag(3);
  if (in.failed()) return in.error_value();
  if (sd <= 0.0) return stat_num_error();
  const double z = (x - mean) / sd;
  // The density in x is the standard density divided by sd, since dz/dx = 1 / sd: x = 12, mean =
  // 10, sd = 2 give z = 1 and 0.24197 / 2 = 0.12099.
  return in.finish(cumulative ? norm_s_cdf(z) : norm_s_pdf(z) / sd);
}

Value norm_s_dist_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double z = in.number(0);
  // Leaving the flag out selects the cumulative form.
  const bool cumulative = in.passed(1) ? in.flag(1) : true;
  return in.finish(cumulative ? norm_s_cdf(z) : norm_s_pdf(z));
}

Value norm_inv_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double p = in.number(0);
  const double mean = in.number(1);
  const double sd = in.number(2);
  if (in.failed()) return in.error_value();
  if (!open_unit(p) || sd <= 0.0) return stat_num_error();
  return in.finish(mean + sd * norm_s_inv(p));
}

Value norm_s_inv_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double p = in.number(0);
  if (in.failed()) return in.error_value();
  if (!open_unit(p)) return stat_num_error();
  return in.finish(norm_s_inv(p));
}

Value lognorm_dist_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double x = in.number(0);
  const double mean = in.number(1);
  const double sd = in.number(2);
  const bool cumulative = in.passed(3) ? in.flag(3) : true;
  if (in.failed()) return in.error_value();
  // mean and sd describe ln x, so mean may have any sign, while x must be positive for the
  // logarithm.
  if (x <= 0.0 || sd <= 0.0) return stat_num_error();
  const double z = (std::log(x) - mean) / sd;
  // The factor 1 / (x sd) is the derivative of z with respect to x.
  return in.finish(cumulative ? norm_s_cdf(z) : norm_s_pdf(z) / (x * sd));
}

Value lognorm_inv_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double p = in.number(0);
  const double mean = in.number(1);
  const double sd = in.number(2);
  if (in.failed()) return in.error_value();
  if (!open_unit(p) || sd <= 0.0) return stat_num_error();
  // The normal quantile of ln x is found first, then exponentiated; p = 0.5 gives exp(mean), the
  // median.
  return in.finish(std::exp(mean + sd * norm_s_inv(p)));
}

Value phi_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double x = in.number(0);
  return in.finish(norm_s_pdf(x));
}

Value gauss_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double z = in.number(0);
  // This equals the normal CDF minus 1/2; going through erf avoids that subtraction, which would
  // lose digits for z near 0.
  return in.finish(0.5 * special_erf(z / std::sqrt(2.0)));
}

Value confidence_norm_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double alpha = in.number(0);
  const double sd = in.number(1);
  const double size = in.count(2);
  if (in.failed()) return in.error_value();
  if (!open_unit(alpha) || sd <= 0.0 || size < 1.0) return stat_num_error();
  // Half the width of the interval: alpha = 0.05, sd = 2.5, size = 50 give 1.95996 * 2.5 / 7.0711
  // = 0.693.
  return in.finish(norm_s_inv(1.0 - alpha / 2.0) * sd / std::sqrt(size));
}

Value expon_dist_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double x = in.number(0);
  const double lambda = in.number(1);
  const bool cumulative = in.flag(2);
  if (in.failed()) return in.error_value();
  if (x < 0.0 || lambda <= 0.0) return stat_num_error();
  // expm1 keeps a small probability: for lambda * x = 1e-20, 1 - exp(-1e-20) would round to 0.
  return in.finish(cumulative ? -std::expm1(-lambda * x) : lambda * std::exp(-lambda * x));
}

Value weibull_dist_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double x = in.number(0);
  const double alpha = in.number(1);
  const double beta = in.number(2);
  const bool cumulative = in.flag(3);
  if (in.failed()) return in.error_value();
  if (x < 0.0 || alpha <= 0.0 || beta <= 0.0) return stat_num_error();
  // At 0 the density is 1 / beta for shape 1 (the exponential law) and 0
  // otherwise: for shape above 1 it vanishes there, and below 1, where it
  // grows without bound, 0 is the value the function has always given.
  if (x == 0.0) return in.finish(!cumulative && alpha == 1.0 ? 1.0 / beta : 0.0);
  // Both forms use t: x = 2, alpha = 2, beta = 4 give t = 0.25 and a cumulative value of 1 -
  // exp(-0.25) = 0.2212.
  const double t = std::pow(x / beta, alpha);
  if (cumulative) return in.finish(-std::expm1(-t));
  return in.finish((alpha / std::pow(beta, alpha)) * std::pow(x, alpha - 1.0) * std::exp(-t));
}

Value fisher_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double x = in.number(0);
  if (in.failed()) return in.error_value();
  // At either end the ratio below becomes 0 or a division by zero.
  if (x <= -1.0 || x >= 1.0) return stat_num_error();
  return in.finish(0.5 * std::log((1.0 + x) / (1.0 - x)));
}

Value fisherinv_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double y = in.number(0);
  return in.finish(std::tanh(y));
}

Value gamma_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double x = in.number(0);
  return in.finish(special_gamma(x));
}

Value gammaln_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double x = in.number(0);
  if (in.failed()) return in.error_value();
  // log_gamma works on |Gamma(x)| and would return a number for x = -0.5, so negative x is refused
  // here.
  if (x <= 0.0) return stat_num_error();
  return in.finish(log_gamma(x));
}

}  // namespace tabloom::functions
