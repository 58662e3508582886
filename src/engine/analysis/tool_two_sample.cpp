// The tools that compare variables: the correlation and covariance
// matrices, the three t-tests, the z-test and the F-test.
#include <cmath>

#include "engine/analysis/internal/analysis.h"

namespace tabloom::engine {

using core::Value;

namespace {

// Bounds the matrix tools, whose work grows with the square of the number of variables.
constexpr std::size_t kMaxVariables = 256;

// One row or column of the input for the matrix tools. All variables read from one range have the
// same length, and equal positions belong to the same observation.
struct Variable {
  std::string label;
  std::vector<double> numbers;
};

// Reads the groups for the correlation and covariance matrices. The count is tested on the range's
// dimensions, so an oversized request is refused before its cells are read. Blanks are not
// skipped, because removing one from a single variable would break the pairing with the others.
CommandResult<std::vector<Variable>> read_variables(const Engine& engine, const Params& params) {
  static constexpr std::string_view kKeys[] = {"range", "input"};
  YXO_CMD_ASSIGN_OR_RETURN(InputRange input, input_range_param(engine, params, kKeys));
  const bool by_rows = grouped_by_rows(params);
  const bool labels = flag_param(params, "labels");
  const std::uint64_t count = by_rows ? input.range.row_count() : input.range.col_count();
  if (count > kMaxVariables) {
    return CommandError::invalid_params(kAnalysisCommand,
                                        "too many variables (" + std::to_string(kMaxVariables) + " at most)");
  }
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<LabelledGroup> groups,
                           read_labelled_groups(engine, input, by_rows, labels, column_name_spaced));
  std::vector<Variable> out;
  for (LabelledGroup& g : groups) {
    YXO_CMD_ASSIGN_OR_RETURN(std::vector<double> xs, numbers_of(g.values, false));
    out.push_back(Variable{std::move(g.name), std::move(xs)});
  }
  return out;
}

// Builds a lower triangle with the labels along the top row and the left column. `statistic` is
// called once for each pair with j <= i and told whether it is on the diagonal; cells above the
// diagonal are left unset. Three variables give six values.
template <class Statistic>
AnalysisReport matrix_report(const std::vector<Variable>& vars, Statistic&& statistic) {
  AnalysisReport report;
  for (std::size_t i = 0; i < vars.size(); ++i) {
    const auto at = static_cast<std::uint32_t>(i + 1);
    report.set_text(0, at, vars[i].label);
    report.set_text(at, 0, vars[i].label);
    for (std::size_t j = 0; j <= i; ++j) {
      report.set_value(at, static_cast<std::uint32_t>(j + 1), statistic(vars[i].numbers, vars[j].numbers, i == j));
    }
  }
  return report;
}

// Unlike the variables of a matrix, the two samples of a test may differ in length; the paired
// t-test checks for equality itself.
struct Sample {
  std::string label;
  std::vector<double> numbers;
};

// `range1` and then `range2` (one row or column each), then both converted
// to numbers, so that a bad second range is reported before a bad cell.
CommandResult<std::pair<Sample, Sample>> read_sample_pair(const Engine& engine, const Params& params,
                                                          bool skip_blanks) {
  YXO_CMD_ASSIGN_OR_RETURN(LabelledGroup g1, read_single_series(engine, params, "range1", "Variable 1"));
  YXO_CMD_ASSIGN_OR_RETURN(LabelledGroup g2, read_single_series(engine, params, "range2", "Variable 2"));
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<double> x1, numbers_of(g1.values, skip_blanks));
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<double> x2, numbers_of(g2.values, skip_blanks));
  return std::pair{Sample{std::move(g1.name), std::move(x1)}, Sample{std::move(g2.name), std::move(x2)}};
}

// Adds a minimum of two numbers per sample, counted after any blanks are dropped. The t-tests and
// the F-test depend on it, since they divide by n - 1. The z-test calls read_sample_pair directly
// because its variances are given.
CommandResult<std::pair<Sample, Sample>> read_two_samples(const Engine& engine, const Params& params,
                                                          bool skip_blanks) {
  YXO_CMD_ASSIGN_OR_RETURN(auto samples, read_sample_pair(engine, params, skip_blanks));
  if (samples.first.numbers.size() < 2 || samples.second.numbers.size() < 2) {
    return CommandError::failed("Each input range needs at least two numbers.");
  }
  return samples;
}

// The hypothesized difference of the means: `hypothesizedDifference`, else
// `difference`, else 0; a value that is present but not a number is refused.
CommandResult<double> hypothesized_difference(const Params& params) {
  // The first name that yields a number wins. An unreadable value under the first name ends the
  // search with an error, even if the second name holds a good one.
  for (std::string_view key : {std::string_view("hypothesizedDifference"), std::string_view("difference")}) {
    YXO_CMD_ASSIGN_OR_RETURN(std::optional<double> x, optional_number_param(params, key));
    if (x) return *x;
  }
  return 0.0;
}

// Fills the rows that all the tests share, down to row 5, so callers continue at row 6. The
// variances are passed in rather than computed here because the z-test prints its known variances
// under a different caption.
void write_head(AnalysisReport& report, std::string_view title, const Sample& a, const Sample& b,
                std::string_view variance_caption, double v1, double v2) {
  write_test_header(report, title, a.label, b.label);
  write_pair_row(report, 3, "Mean", Value::number(mean_of(a.numbers)), Value::number(mean_of(b.numbers)));
  write_pair_row(report, 4, variance_caption, Value::number(v1), Value::number(v2));
  write_pair_row(report, 5, "Observations", Value::number(static_cast<double>(a.numbers.size())),
                 Value::number(static_cast<double>(b.numbers.size())));
}

// Lets a call site list plain numbers. The span points at the temporary list, which lives until
// the call ends, so it must not be kept beyond that.
Value stat_call(std::string_view name, std::initializer_list<double> args) {
  return call_stat_function_on(name, std::span<const double>(args.begin(), args.size()));
}

// Writes seven rows from r to r + 6, shared by the three t-tests. The critical values depend on
// alpha and df alone, so they are still requested when t is not finite, while both probabilities
// then become the division error.
void write_t_rows(AnalysisReport& report, std::uint32_t r, double h, double t, double df, double alpha) {
  const bool usable = std::isfinite(t);
  report.set_text(r, 0, "Hypothesized Mean Difference");
  report.set_number(r, 1, h);
  report.set_text(r + 1, 0, "df");
  report.set_value(r + 1, 1, number_or_div0(df));
  report.set_text(r + 2, 0, "t Stat");
  report.set_value(r + 2, 1, number_or_div0(t));
  report.set_text(r + 3, 0, "P(T<=t) one-tail");
  // The sign of t is dropped, so this is the tail beyond the observed size in whichever direction
  // it lies, and it stays at or below 0.5.
  report.set_value(r + 3, 1, usable ? stat_call("T.DIST.RT", {std::fabs(t), df}) : div0_value());
  report.set_text(r + 4, 0, "t Critical one-tail");
  // T.INV works from the left tail, hence 1 - alpha; T.INV.2T below splits alpha over both tails
  // itself and takes it unchanged.
  report.set_value(r + 4, 1, stat_call("T.INV", {1 - alpha, df}));
  report.set_text(r + 5, 0, "P(T<=t) two-tail");
  report.set_value(r + 5, 1, usable ? stat_call("T.DIST.2T", {std::fabs(t), df}) : div0_value());
  report.set_text(r + 6, 0, "t Critical two-tail");
  report.set_value(r + 6, 1, stat_call("T.INV.2T", {alpha, df}));
}

}  // namespace

ToolResult correlation_tool(const Engine& engine, const Params& params) {
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<Variable> vars, read_variables(engine, params));
  // The diagonal is set to 1 without calculation, so a variable with no variation still shows 1
  // against itself; its other cells are left to pearson_r.
  return matrix_report(vars, [](const std::vector<double>& x, const std::vector<double>& y, bool diagonal) {
    return diagonal ? Value::number(1.0) : pearson_r(x, y);
  });
}

ToolResult covariance_tool(const Engine& engine, const Params& params) {
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<Variable> vars, read_variables(engine, params));
  // Divides by n rather than n - 1, which gives the population covariance. The diagonal is
  // therefore the population variance: 1, 2, 3 has squared deviations adding up to 2, and so gives
  // 2 / 3 = 0.667.
  return matrix_report(vars, [](const std::vector<double>& x, const std::vector<double>& y, bool) {
    if (x.empty()) return div0_value();
    return Value::number(sum_products_dev(x, y) / static_cast<double>(x.size()));
  });
}

// Each branch writes its own rows and sets t and df, then write_t_rows finishes the report from
// `next`. Any id other than tTestPaired and tTestEqual takes the unequal-variances path.
ToolResult t_test_tool(const Engine& engine, const Params& params, std::string_view tool_id) {
  YXO_CMD_ASSIGN_OR_RETURN(double alpha, alpha_param(params));
  YXO_CMD_ASSIGN_OR_RETURN(double h, hypothesized_difference(params));
  const bool paired = tool_id == "tTestPaired";
  // The paired test keeps blanks in view, since dropping one would match each later value with the
  // wrong partner. The other two tests have no pairing and skip them.
  YXO_CMD_ASSIGN_OR_RETURN(auto samples, read_two_samples(engine, params, !paired));
  const Sample& a = samples.first;
  const Sample& b = samples.second;
  const auto n1 = static_cast<double>(a.numbers.size());
  const auto n2 = static_cast<double>(b.numbers.size());
  const double m1 = mean_of(a.numbers);
  const double m2 = mean_of(b.numbers);
  const double v1 = sample_variance(a.numbers);
  const double v2 = sample_variance(b.numbers);
  AnalysisReport report;
  // The first row after the shared head. The paired and equal-variance branches each put one extra
  // row at 6 and move this to 7.
  std::uint32_t next = 6;
  double t = 0.0;
  double df = 0.0;
  if (paired) {
    if (a.numbers.size() != b.numbers.size()) {
      return CommandError::failed("Input ranges must have the same number of values.");
    }
    write_head(report, "t-Test: Paired Two Sample for Means", a, b, "Variance", v1, v2);
    write_pair_row(report, 6, "Pearson Correlation", pearson_r(a.numbers, b.numbers), Value());
    std::vector<double> d(a.numbers.size());
    // The paired test reduces to one sample of differences. Differences of 1, 2, 3 have mean 2 and
    // variance 1, so with h = 0, t is 2 / (1 / sqrt(3)) = 3.46 on 2 degrees of freedom.
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = a.numbers[i] - b.numbers[i];
    t = (mean_of(d) - h) / (std::sqrt(sample_variance(d)) / std::sqrt(n1));
    df = n1 - 1;
    next = 7;
  } else if (tool_id == "tTestEqual") {
    write_head(report, "t-Test: Two-Sample Assuming Equal Variances", a, b, "Variance", v1, v2);
    // Weights each variance by its degrees of freedom. Variance 4 from 3 values and variance 1
    // from 5 values give (2 * 4 + 4 * 1) / 6 = 2, and df is 6.
    const double pooled = ((n1 - 1) * v1 + (n2 - 1) * v2) / (n1 + n2 - 2);
    write_pair_row(report, 6, "Pooled Variance", Value::number(pooled), Value());
    t = (m1 - m2 - h) / std::sqrt(pooled * (1 / n1 + 1 / n2));
    df = n1 + n2 - 2;
    next = 7;
  } else {
    write_head(report, "t-Test: Two-Sample Assuming Unequal Variances", a, b, "Variance", v1, v2);
    const double qa = v1 / n1;
    const double qb = v2 / n2;
    // The Welch approximation, rounded to a whole number before it is printed or used. With qa and
    // qb both 1 from samples of 4 and 9, it is 4 / (1/3 + 1/8) = 8.73, rounded to 9. Two constant
    // samples make this 0 / 0, so df is NaN.
    df = std::round((qa + qb) * (qa + qb) / (qa * qa / (n1 - 1) + qb * qb / (n2 - 1)));
    t = (m1 - m2 - h) / std::sqrt(qa + qb);
  }
  write_t_rows(report, next, h, t, df, alpha);
  return report;
}

// Compares two means using variances supplied by the caller, so the samples only need one number
// each. Those variances are checked before the ranges are read, and a missing variance is
// therefore reported ahead of a bad range.
ToolResult z_test_tool(const Engine& engine, const Params& params) {
  YXO_CMD_ASSIGN_OR_RETURN(double alpha, alpha_param(params));
  YXO_CMD_ASSIGN_OR_RETURN(double h, hypothesized_difference(params));
  double known[2] = {0.0, 0.0};
  const std::string_view keys[] = {"variance1", "variance2"};
  for (int i = 0; i < 2; ++i) {
    std::optional<double> v = number_param(params, keys[i]);
    // Zero is refused along with negatives and NaN, which keeps the divisor of z above zero.
    if (!v || !(*v > 0.0)) {
      return CommandError::failed("Enter the known variance `" + std::string(keys[i]) + "` (a positive number).");
    }
    known[i] = *v;
  }
  YXO_CMD_ASSIGN_OR_RETURN(auto samples, read_sample_pair(engine, params, true));
  const Sample& a = samples.first;
  const Sample& b = samples.second;
  if (a.numbers.empty() || b.numbers.empty()) {
    return CommandError::failed("Each input range needs at least one number.");
  }
  const auto n1 = static_cast<double>(a.numbers.size());
  const auto n2 = static_cast<double>(b.numbers.size());
  // Means of 52 and 50 with known variances of 4 and 16 values each give 2 / sqrt(0.25 + 0.25) =
  // 2.83 when h is 0.
  const double z = (mean_of(a.numbers) - mean_of(b.numbers) - h) / std::sqrt(known[0] / n1 + known[1] / n2);
  const Value args[] = {Value::number(std::fabs(z)), Value::boolean(true)};
  // The error value serves as a marker: below, any cdf that is not a number turns both probability
  // cells into the division error, so this code itself is not shown.
  const Value cdf = std::isfinite(z) ? call_stat_function("NORM.S.DIST", args) : Value::error(core::CellError::Num);
  AnalysisReport report;
  write_head(report, "z-Test: Two Sample for Means", a, b, "Known Variance", known[0], known[1]);
  write_pair_row(report, 6, "Hypothesized Mean Difference", Value::number(h), Value());
  write_pair_row(report, 7, "z", number_or_div0(z), Value());
  // The upper tail beyond |z|, doubled for the two-tailed row. For z = 1.96 the cdf is about
  // 0.975, giving 0.025 and 0.05.
  const double p = cdf.is_number() ? 1 - cdf.number_value() : 0.0;
  write_pair_row(report, 8, "P(Z<=z) one-tail", cdf.is_number() ? Value::number(p) : div0_value(), Value());
  write_pair_row(report, 9, "z Critical one-tail", stat_call("NORM.S.INV", {1 - alpha}), Value());
  write_pair_row(report, 10, "P(Z<=z) two-tail", cdf.is_number() ? Value::number(2 * p) : div0_value(), Value());
  // Half of alpha goes to each side, so an alpha of 0.05 asks for the 0.975 quantile, about 1.96,
  // against about 1.645 for the one-tailed row.
  write_pair_row(report, 11, "z Critical two-tail", stat_call("NORM.S.INV", {1 - alpha / 2}), Value());
  return report;
}

// Tests the ratio of the first variance to the second in the order given, without putting the
// larger on top. The tail is chosen from the ratio instead, so swapping the ranges changes F and
// the critical value.
ToolResult f_test_tool(const Engine& engine, const Params& params) {
  YXO_CMD_ASSIGN_OR_RETURN(double alpha, alpha_param(params));
  YXO_CMD_ASSIGN_OR_RETURN(auto samples, read_two_samples(engine, params, true));
  const Sample& a = samples.first;
  const Sample& b = samples.second;
  const double v1 = sample_variance(a.numbers);
  const double v2 = sample_variance(b.numbers);
  const auto df1 = static_cast<double>(a.numbers.size() - 1);
  const auto df2 = static_cast<double>(b.numbers.size() - 1);
  const double f = v1 / v2;
  AnalysisReport report;
  write_head(report, "F-Test Two-Sample for Variances", a, b, "Variance", v1, v2);
  write_pair_row(report, 6, "df", Value::number(df1), Value::number(df2));
  write_pair_row(report, 7, "F", number_or_div0(f), Value());
  // Both start as the division error and keep it when the second variance is zero, since the ratio
  // is then infinite or NaN.
  Value p = div0_value();
  Value critical = div0_value();
  if (std::isfinite(f)) {
    // A ratio below 1 is judged in the left tail and any other in the right. Variances of 2 and 8
    // give 0.25, so the probability is the cumulative F.DIST and the critical value comes from
    // F.INV; the two must use the same tail to be comparable.
    const bool left = f < 1;
    // F.DIST needs a boolean to select the cumulative form, so its arguments are built as Values;
    // stat_call can pass numbers only.
    p = left ? call_stat_function("F.DIST", std::array{Value::number(f), Value::number(df1), Value::number(df2),
                                                       Value::boolean(true)})
             : stat_call("F.DIST.RT", {f, df1, df2});
    critical = stat_call(left ? "F.INV" : "F.INV.RT", {alpha, df1, df2});
  }
  write_pair_row(report, 8, "P(F<=f) one-tail", p, Value());
  write_pair_row(report, 9, "F Critical one-tail", critical, Value());
  return report;
}

}  // namespace tabloom::engine
