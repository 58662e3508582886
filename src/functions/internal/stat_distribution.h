// Shared pieces of the distribution and test functions: the in-order argument
// reader, the numeric tail and point-probability functions the rows build on,
// and the row implementations that stat_distribution.cpp lists by name.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>

#include "core/value.h"
#include "functions/args.h"
#include "functions/registry.h"

namespace tabloom::functions {

// Reads a row's arguments in argument order. The first failure (an argument
// error or a check made while reading) sticks; later reads return 0.
class StatArgReader {
 public:
  explicit StatArgReader(ArgList args) : args_(args) {}

  double number(std::size_t i);
  // number(i) truncated toward zero.
  double count(std::size_t i);
  bool flag(std::size_t i);
  // Degrees of freedom: truncated, below 1 fails with #NUM!.
  double df(std::size_t i);
  // True when position i was passed at all (an omitted argument counts).
  bool passed(std::size_t i) const { return i < args_.size(); }
  // True when position i holds a given value (not missing, not omitted).
  bool provided(std::size_t i) const { return provided_arg(args_, i) != nullptr; }
  // Records `error` unless an earlier failure is already recorded.
  void fail(core::CellError error);

  bool failed() const { return error_.has_value(); }
  core::Value error_value() const { return core::Value::error(*error_); }
  // The recorded error, else x through number_result.
  core::Value finish(double x) const;

 private:
  ArgList args_;
  std::optional<core::CellError> error_;
};

core::Value stat_num_error();

// ---- numeric pieces (64-bit floats in and out, NaN for a domain error) ----

// The largest degrees of freedom the gamma-family and F rows take.
inline constexpr double kMaxDf = 1e10;
// The upper end of the bracket an inverse searches when its own guess fails:
// the largest double, so that every finite quantile is found.
inline constexpr double kBracketLimit = std::numeric_limits<double>::max();

// P(T > t) of Student's t with v degrees of freedom, for t >= 0.
double t_right_tail(double t, double v);
// P(T <= t).
double t_left_tail(double t, double v);
double t_density(double t, double v);
// The t >= 0 with t_right_tail(t, v) = a; 0 for a >= 0.5.
double t_upper_inverse(double a, double v);
// F distribution: lower tail, upper tail and density.
double f_cdf(double x, double d1, double d2);
double f_right_tail(double x, double d1, double d2);
double f_density(double x, double d1, double d2);

double binom_pmf(double k, double n, double p);
double binom_cdf(double k, double n, double p);
double poisson_pmf(double x, double mean);
double poisson_cdf(double x, double mean);

// ---- row implementations ----

// Normal, lognormal and closed forms.
core::Value norm_dist_impl(ArgList args, EvalContext& context);
core::Value norm_s_dist_impl(ArgList args, EvalContext& context);
core::Value norm_inv_impl(ArgList args, EvalContext& context);
core::Value norm_s_inv_impl(ArgList args, EvalContext& context);
core::Value lognorm_dist_impl(ArgList args, EvalContext& context);
core::Value lognorm_inv_impl(ArgList args, EvalContext& context);
core::Value phi_impl(ArgList args, EvalContext& context);
core::Value gauss_impl(ArgList args, EvalContext& context);
core::Value confidence_norm_impl(ArgList args, EvalContext& context);
core::Value expon_dist_impl(ArgList args, EvalContext& context);
core::Value weibull_dist_impl(ArgList args, EvalContext& context);
core::Value fisher_impl(ArgList args, EvalContext& context);
core::Value fisherinv_impl(ArgList args, EvalContext& context);
core::Value gamma_impl(ArgList args, EvalContext& context);
core::Value gammaln_impl(ArgList args, EvalContext& context);

// Gamma, beta and chi-squared.
core::Value gamma_dist_impl(ArgList args, EvalContext& context);
core::Value gamma_inv_impl(ArgList args, EvalContext& context);
core::Value beta_dist_impl(ArgList args, EvalContext& context);
core::Value betadist_impl(ArgList args, EvalContext& context);
core::Value beta_inv_impl(ArgList args, EvalContext& context);
core::Value chisq_dist_impl(ArgList args, EvalContext& context);
core::Value chisq_dist_rt_impl(ArgList args, EvalContext& context);
core::Value chisq_inv_impl(ArgList args, EvalContext& context);
core::Value chisq_inv_rt_impl(ArgList args, EvalContext& context);

// Student's t and F.
core::Value t_dist_impl(ArgList args, EvalContext& context);
core::Value t_dist_2t_impl(ArgList args, EvalContext& context);
core::Value t_dist_rt_impl(ArgList args, EvalContext& context);
core::Value tdist_impl(ArgList args, EvalContext& context);
core::Value t_inv_impl(ArgList args, EvalContext& context);
core::Value t_inv_2t_impl(ArgList args, EvalContext& context);
core::Value confidence_t_impl(ArgList args, EvalContext& context);
core::Value f_dist_impl(ArgList args, EvalContext& context);
core::Value f_dist_rt_impl(ArgList args, EvalContext& context);
core::Value f_inv_impl(ArgList args, EvalContext& context);
core::Value f_inv_rt_impl(ArgList args, EvalContext& context);

// Discrete distributions.
core::Value binom_dist_impl(ArgList args, EvalContext& context);
core::Value binom_dist_range_impl(ArgList args, EvalContext& context);
core::Value binom_inv_impl(ArgList args, EvalContext& context);
core::Value poisson_dist_impl(ArgList args, EvalContext& context);
core::Value hypgeom_dist_impl(ArgList args, EvalContext& context);
core::Value negbinom_dist_impl(ArgList args, EvalContext& context);

// Hypothesis tests.
core::Value t_test_impl(ArgList args, EvalContext& context);
core::Value f_test_impl(ArgList args, EvalContext& context);
core::Value chisq_test_impl(ArgList args, EvalContext& context);
core::Value z_test_impl(ArgList args, EvalContext& context);

}  // namespace tabloom::functions
