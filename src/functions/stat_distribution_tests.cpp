// Hypothesis tests: Student's t-test (paired, equal and unequal variances),
// the F-test of two variances, the chi-squared test of a table of counts and
// the one-sample z-test, each giving a p-value.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "functions/internal/held_cells.h"
#include "functions/internal/stat_collect.h"
#include "functions/internal/stat_distribution.h"
#include "functions/internal/stat_special.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;

namespace {

// Samples are collected from the arguments, reduced to means and variances, and turned into a
// statistic whose tail area is the p-value. The t-test splits this in two: a helper chosen by type
// returns a TStatistic, the signed t with its degrees of freedom, and t_test_impl converts it to a
// probability. The chi-squared test instead walks two arrays cell by cell. Each step that can fail
// is checked before its value is used, so the first error met is the one returned.
struct TStatistic {
  double t = 0.0;
  double df = 0.0;
};

// The t statistic of two independent samples (type 2 pooled, type 3 Welch).
ArgResult<TStatistic> two_sample_t(ArgList args, bool equal_variances) {
  // Both lists are collected before either variance is taken, so an error in the second list comes
  // ahead of a variance error in the first.
  const ArgResult<std::vector<double>> list1 = numbers_of_arg(args, 0);
  if (!list1.ok()) return list1.error();
  const ArgResult<std::vector<double>> list2 = numbers_of_arg(args, 1);
  if (!list2.ok()) return list2.error();
  const ArgResult<double> v1 = sample_variance(list1.value());
  if (!v1.ok()) return v1.error();
  const ArgResult<double> v2 = sample_variance(list2.value());
  if (!v2.ok()) return v2.error();
  const ArgResult<double> m1 = mean_of(list1.value());
  if (!m1.ok()) return m1.error();
  const ArgResult<double> m2 = mean_of(list2.value());
  if (!m2.ok()) return m2.error();
  const double n1 = static_cast<double>(list1.value().size());
  const double n2 = static_cast<double>(list2.value().size());
  const double d = m1.value() - m2.value();
  if (equal_variances) {
    // Each variance is weighted by its own degrees of freedom: n1 = 3, v1 = 1, n2 = 5, v2 = 4 give
    // (2 + 16) / 6 = 3.
    const double pooled = ((n1 - 1.0) * v1.value() + (n2 - 1.0) * v2.value()) / (n1 + n2 - 2.0);
    const double s = std::sqrt(pooled * (1.0 / n1 + 1.0 / n2));
    if (s == 0.0) return CellError::Div0;
    return TStatistic{d / s, n1 + n2 - 2.0};
  }
  const double a = v1.value() / n1;
  const double b = v2.value() / n2;
  const double s = std::sqrt(a + b);
  if (s == 0.0) return CellError::Div0;
  // The Welch-Satterthwaite degrees of freedom, left fractional: a = 1/3, b = 0.8, n1 = 3, n2 = 5
  // give about 5.96, against 6 for the pooled test.
  const double df = (a + b) * (a + b) / (a * a / (n1 - 1.0) + b * b / (n2 - 1.0));
  return TStatistic{d / s, df};
}

// Reduces the pairs to a one-sample test of their differences against 0: differences 1, 2, 3 have
// mean 2 and sd 1, so t = 2 * sqrt(3) = 3.464 with df = 2.
ArgResult<TStatistic> paired_t(ArgList args) {
  const ArgResult<NumberPairs> pairs = number_pairs_of_args(args, 0, 1);
  if (!pairs.ok()) return pairs.error();
  const NumberPairs& p = pairs.value();
  std::vector<double> differences(p.xs.size());
  for (std::size_t i = 0; i < p.xs.size(); ++i) differences[i] = p.xs[i] - p.ys[i];
  const ArgResult<double> variance = sample_variance(differences);
  if (!variance.ok()) return variance.error();
  const double sd = std::sqrt(variance.value());
  // Equal differences leave no spread to divide by, even when their mean is not 0.
  if (sd == 0.0) return CellError::Div0;
  const ArgResult<double> mean = mean_of(differences);
  if (!mean.ok()) return mean.error();
  const double n = static_cast<double>(differences.size());
  return TStatistic{mean.value() / (sd / std::sqrt(n)), n - 1.0};
}

}  // namespace

Value t_test_impl(ArgList args, EvalContext&) {
  StatArgReader in(args);
  const double tails = in.count(2);
  const double type = in.count(3);
  if (in.failed()) return in.error_value();
  if ((tails != 1.0 && tails != 2.0) || type < 1.0 || type > 3.0) return stat_num_error();
  // The range test above leaves type 3 as the remaining case, which runs with equal_variances
  // false.
  const ArgResult<TStatistic> stat = type == 1.0 ? paired_t(args) : two_sample_t(args, type == 2.0);
  if (!stat.ok()) return Value::error(stat.error());
  // The sign of t is dropped, so the one-tailed result does not depend on which mean is larger;
  // tails = 2 doubles it.
  return in.finish(tails * t_right_tail(std::fabs(stat.value().t), stat.value().df));
}

Value f_test_impl(ArgList args, EvalContext&) {
  const ArgResult<std::vector<double>> list1 = numbers_of_arg(args, 0);
  if (!list1.ok()) return Value::error(list1.error());
  const ArgResult<std::vector<double>> list2 = numbers_of_arg(args, 1);
  if (!list2.ok()) return Value::error(list2.error());
  const ArgResult<double> v1 = sample_variance(list1.value());
  if (!v1.ok()) return Value::error(v1.error());
  const ArgResult<double> v2 = sample_variance(list2.value());
  if (!v2.ok()) return Value::error(v2.error());
  if (v1.value() == 0.0 || v2.value() == 0.0) return Value::error(CellError::Div0);
  const double n1 = static_cast<double>(list1.value().size());
  const double n2 = static_cast<double>(list2.value().size());
  const double p = f_cdf(v1.value() / v2.value(), n1 - 1.0, n2 - 1.0);
  // Doubling the smaller tail makes the test two-sided: p = 0.97 gives 2 * 0.03 = 0.06.
  return finish_function_result(number_result(std::min(2.0 * std::min(p, 1.0 - p), 1.0)));
}

Value chisq_test_impl(ArgList args, EvalContext&) {
  const ArgResult<const FunctionArg*> actual_arg = required_arg(args, 0);
  if (!actual_arg.ok()) return Value::error(actual_arg.error());
  const ArgResult<const FunctionArg*> expected_arg = required_arg(args, 1);
  if (!expected_arg.ok()) return Value::error(expected_arg.error());
  const ArrayArg actual = value_as_array(*actual_arg.value());
  const ArrayArg expected = value_as_array(*expected_arg.value());
  // Rows and columns must both agree; 2x3 against 3x2 is #N/A despite equal cell counts.
  if (actual->rows() != expected->rows() || actual->cols() != expected->cols())
    return Value::error(CellError::NA);
  double chi = 0.0;
  std::optional<Value> failed;
  // Positions neither array holds add their fills' term once for each.
  const auto add = [&](const Value& a, const Value& e, std::uint64_t count) {
    // When both cells hold errors, the one from the actual array is returned.
    if (a.is_error() || e.is_error()) {
      failed = a.is_error() ? a : e;
      return false;
    }
    // A pair lacking a number on either side adds nothing to chi, yet still counts towards df,
    // which comes from the array's shape.
    if (!a.is_number() || !e.is_number()) return true;
    if (e.number_value() == 0.0) {
      failed = Value::error(CellError::Div0);
      return false;
    }
    const double diff = a.number_value() - e.number_value();
    // One pair's term is (a - e)^2 / e: 12 observed against 10 expected adds 0.4, taken count
    // times.
    chi = add_repeated(chi, diff * diff / e.number_value(), count);
    return true;
  };
  walk_pairs(*actual, *expected, [&](const Value& a, const Value& e) { return add(a, e, 1); }, add);
  if (failed) return *failed;
  const double rows = static_cast<double>(actual->rows());
  const double cols = static_cast<double>(actual->cols());
  // A 2x3 table has 1 * 2 = 2 degrees of freedom and a single row of five has 4; a single cell has
  // 0 and is refused below.
  const double df = (rows > 1.0 && cols > 1.0) ? (rows - 1.0) * (cols - 1.0) : rows * cols - 1.0;
  if (df < 1.0) return Value::error(CellError::NA);
  // gamma_q gives the upper tail of the chi-squared law: df = 2, chi = 4 give exp(-2) = 0.1353.
  return finish_function_result(number_result(gamma_q(df / 2.0, chi / 2.0)));
}

Value z_test_impl(ArgList args, EvalContext&) {
  const ArgResult<std::vector<double>> list = numbers_of_arg(args, 0);
  if (!list.ok()) return Value::error(list.error());
  StatArgReader in(args);
  const double x = in.number(1);
  if (in.failed()) return in.error_value();
  if (list.value().empty()) return Value::error(CellError::NA);
  double sigma = 0.0;
  if (in.provided(2)) {
    sigma = in.number(2);
    if (in.failed()) return in.error_value();
    if (sigma <= 0.0) return stat_num_error();
  } else {
    const ArgResult<double> variance = sample_variance(list.value());
    if (!variance.ok()) return Value::error(variance.error());
    sigma = std::sqrt(variance.value());
    // A sigma estimated from constant data gives #DIV/0!, whereas a supplied sigma of 0 or less
    // takes the range error above.
    if (sigma <= 0.0) return Value::error(CellError::Div0);
  }
  const ArgResult<double> mean = mean_of(list.value());
  if (!mean.ok()) return Value::error(mean.error());
  const double n = static_cast<double>(list.value().size());
  // One-sided upper tail: mean 5.2, x = 5, sigma = 1, n = 100 give z = 2 and p = 0.0228.
  return in.finish(1.0 - norm_s_cdf((mean.value() - x) / (sigma / std::sqrt(n))));
}

}  // namespace tabloom::functions
