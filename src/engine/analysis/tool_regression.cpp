// The Regression tool: an ordinary least-squares fit of one Y column on up
// to sixteen X columns, with its statistics, ANOVA table, coefficient table
// and the optional residual and normal-probability tables.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/analysis/internal/analysis.h"

namespace tabloom::engine {

using core::CellError;
using core::Value;

namespace {

// read_regression_input checks the width of the X range against this before any cell is read, and
// the same constant is printed in the refusal.
constexpr std::size_t kMaxXColumns = 16;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Picks between calling a worksheet function and returning the division error. Both call sites
// pass std::isfinite of the statistic, so a NaN or infinite F or t never becomes an argument of
// the distribution function.
Value function_or_div0(bool usable, std::string_view name, std::span<const double> args) {
  return usable ? call_stat_function_on(name, args) : div0_value();
}

// One vector per X column, so x[j][i] belongs to the same observation as y[i]. x_labels runs
// parallel to x, and every column must be as long as y for the fit and the residual table to line
// up.
struct RegressionInput {
  std::vector<double> y;
  std::vector<std::vector<double>> x;
  std::string y_label;
  std::vector<std::string> x_labels;
};

// Checks the shape of both ranges first and converts cells afterwards, so a shape error is
// reported before a bad cell. Equal row counts here, with the same `labels` flag used for both
// reads, are what keep y and each X column aligned.
CommandResult<RegressionInput> read_regression_input(const Engine& engine, const Params& params) {
  const bool labels = flag_param(params, "labels");
  static constexpr std::string_view kYKeys[] = {"inputY", "y"};
  static constexpr std::string_view kXKeys[] = {"inputX", "x"};
  YXO_CMD_ASSIGN_OR_RETURN(InputRange y_range, input_range_param(engine, params, kYKeys));
  YXO_CMD_ASSIGN_OR_RETURN(InputRange x_range, input_range_param(engine, params, kXKeys));
  if (y_range.range.col_count() != 1) return CommandError::failed("Input Y range must be a single column.");
  if (y_range.range.row_count() != x_range.range.row_count()) {
    return CommandError::failed("Input Y range and input X range must have the same number of rows.");
  }
  if (x_range.range.col_count() > kMaxXColumns) {
    return CommandError::failed("Input X range must have " + std::to_string(kMaxXColumns) + " columns or fewer.");
  }
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<LabelledGroup> ys,
                           read_labelled_groups(engine, y_range, false, labels, [](std::size_t) { return "Y"; }));
  // Grouping is by column whatever the parameters say, because each column is one X variable. The
  // fallback name counts from 1, so the first unnamed column becomes "X Variable 1".
  YXO_CMD_ASSIGN_OR_RETURN(
      std::vector<LabelledGroup> xs,
      read_labelled_groups(engine, x_range, false, labels,
                           [](std::size_t i) { return "X Variable " + std::to_string(i + 1); }));
  if (ys.empty()) return CommandError::invalid_params(kAnalysisCommand, "empty input Y range");
  RegressionInput in;
  // Passing false means blanks are not skipped. Dropping one from a single column would shift its
  // later values against the other columns and pair the wrong observations.
  YXO_CMD_ASSIGN_OR_RETURN(in.y, numbers_of(ys.front().values, false));
  in.y_label = ys.front().name;
  for (const LabelledGroup& g : xs) {
    YXO_CMD_ASSIGN_OR_RETURN(std::vector<double> col, numbers_of(g.values, false));
    in.x.push_back(std::move(col));
    in.x_labels.push_back(g.name);
  }
  return in;
}

// Fills rows 0 to 7 from the two sums of squares. With ssr 80, sse 20, df_residual 8 and df_total
// 9, R Square is 80 / 100 = 0.8, the adjusted value is 1 - 2.5 / 11.11 = 0.775, and the standard
// error is sqrt(2.5) = 1.58.
void write_statistics(AnalysisReport& report, const RegressionFit& fit, std::size_t n) {
  const double total = fit.ssr + fit.sse;
  // A total of zero means there is no variation to explain. The NaN carries through the square
  // root as well, so Multiple R and R Square both reach number_or_div0 as NaN.
  const double r2 = total > 0.0 ? fit.ssr / total : kNaN;
  report.set_text(0, 0, "SUMMARY OUTPUT");
  report.set_text(2, 0, "Regression Statistics");
  report.set_text(3, 0, "Multiple R");
  report.set_value(3, 1, number_or_div0(std::sqrt(r2)));
  report.set_text(4, 0, "R Square");
  report.set_value(4, 1, number_or_div0(r2));
  report.set_text(5, 0, "Adjusted R Square");
  report.set_value(5, 1, number_or_div0(1 - (fit.sse / fit.df_residual) / (total / fit.df_total)));
  report.set_text(6, 0, "Standard Error");
  report.set_value(6, 1, number_or_div0(std::sqrt(fit.sse / fit.df_residual)));
  report.set_text(7, 0, "Observations");
  report.set_number(7, 1, static_cast<double>(n));
}

// Fills rows 9 to 13. F is the mean square of the regression over that of the residuals: ssr 80 on
// 1 degree of freedom and sse 20 on 8 give 80 / 2.5 = 32. A perfect fit has sse 0 and so no finite
// F, which is why the F and significance cells go through the guarded helpers.
void write_anova(AnalysisReport& report, const RegressionFit& fit) {
  report.set_text(9, 0, "ANOVA");
  const std::string_view head[] = {"df", "SS", "MS", "F", "Significance F"};
  write_text_row(report, 10, 1, head);
  const double f = (fit.ssr / fit.k) / (fit.sse / fit.df_residual);
  report.set_text(11, 0, "Regression");
  report.set_number(11, 1, fit.k);
  report.set_number(11, 2, fit.ssr);
  report.set_number(11, 3, fit.ssr / fit.k);
  report.set_value(11, 4, number_or_div0(f));
  const double f_args[] = {f, fit.k, fit.df_residual};
  report.set_value(11, 5, function_or_div0(std::isfinite(f), "F.DIST.RT", f_args));
  report.set_text(12, 0, "Residual");
  report.set_number(12, 1, fit.df_residual);
  report.set_number(12, 2, fit.sse);
  report.set_number(12, 3, fit.sse / fit.df_residual);
  report.set_text(13, 0, "Total");
  report.set_number(13, 1, fit.df_total);
  report.set_number(13, 2, fit.ssr + fit.sse);
}

// Writes the heading at row 15 and one row per coefficient from row 16. The fit keeps the
// intercept at index 0 even when the constant is forced to zero, so coefficient i takes its label
// from x_labels[i - 1].
void write_coefficients(AnalysisReport& report, const RegressionFit& fit, const RegressionInput& in,
                        bool constant_zero, double confidence) {
  const std::string level = one_decimal(confidence) + "%";
  const std::string lower = "Lower " + level;
  const std::string upper = "Upper " + level;
  // The views in this array point into `lower` and `upper`, so those strings must stay alive until
  // the heading row is written. The 95% pair is always present; the second pair repeats it when
  // the chosen level is also 95.
  const std::string_view head[] = {"Coefficients", "Standard Error", "t Stat", "P-value", "Lower 95%",
                                   "Upper 95%",    lower,            upper};
  write_text_row(report, 15, 1, head);
  const double t95_args[] = {0.05, fit.df_residual};
  // T.INV.2T takes the probability left in both tails together, so a confidence of 99 becomes 1 -
  // 0.99 = 0.01.
  const double tc_args[] = {1 - confidence / 100, fit.df_residual};
  const double t95 = value_to_f64(call_stat_function_on("T.INV.2T", t95_args));
  const double tc = value_to_f64(call_stat_function_on("T.INV.2T", tc_args));
  for (std::size_t i = 0; i < fit.coefficients.size(); ++i) {
    const auto row = static_cast<std::uint32_t>(16 + i);
    report.set_text(row, 0, i == 0 ? std::string_view("Intercept") : std::string_view(in.x_labels[i - 1]));
    const double b = fit.coefficients[i];
    report.set_number(row, 1, b);
    // A forced zero intercept is not estimated, so it has no error, t or limits; columns 2 to 8
    // get #N/A and the division by its standard error is skipped.
    if (i == 0 && constant_zero) {
      for (std::uint32_t col = 2; col <= 8; ++col) report.set_value(row, col, Value::error(CellError::NA));
      continue;
    }
    const double s = fit.standard_errors[i];
    const double t = b / s;
    report.set_value(row, 2, number_or_div0(s));
    report.set_value(row, 3, number_or_div0(t));
    // The two-tailed function is given the size of t without its sign, so negative and positive
    // coefficients are treated alike.
    const double p_args[] = {std::fabs(t), fit.df_residual};
    report.set_value(row, 4, function_or_div0(std::isfinite(t), "T.DIST.2T", p_args));
    report.set_number(row, 5, b - t95 * s);
    report.set_number(row, 6, b + t95 * s);
    report.set_number(row, 7, b - tc * s);
    report.set_number(row, 8, b + tc * s);
  }
}

// Puts the title at `top`, the headings two rows below and observation i at top + 3 + i. The table
// is three columns wide, or four with standardized residuals, and regression_tool relies on that
// width to place the probability table.
void write_residuals(AnalysisReport& report, const RegressionFit& fit, const RegressionInput& in, std::uint32_t top,
                     bool standardized) {
  report.set_text(top, 0, "RESIDUAL OUTPUT");
  const std::string predicted = "Predicted " + in.y_label;
  const std::string_view head[] = {"Observation", predicted, "Residuals",
                                   standardized ? "Standard Residuals" : ""};
  write_text_row(report, top + 2, 0, head);
  // The divisor is n - 1, not df_residual, so these values are scaled differently from the
  // Standard Error in the summary. The caller has already refused samples too small for the fit,
  // which keeps n - 1 above zero.
  const double scale = std::sqrt(fit.sse / static_cast<double>(in.y.size() - 1));
  for (std::size_t i = 0; i < in.y.size(); ++i) {
    const auto row = static_cast<std::uint32_t>(top + 3 + i);
    const double residual = in.y[i] - fit.predicted[i];
    report.set_number(row, 0, static_cast<double>(i + 1));
    report.set_number(row, 1, fit.predicted[i]);
    report.set_number(row, 2, residual);
    if (standardized) report.set_value(row, 3, ratio_or_div0(residual, scale));
  }
}

// Sorts a copy of y, since the order of in.y must keep matching the predictions. Each value gets
// the midpoint of its share of 100 percent: four values sit at 12.5, 37.5, 62.5 and 87.5.
void write_probability(AnalysisReport& report, const RegressionInput& in, std::uint32_t top, std::uint32_t w) {
  report.set_text(top, w, "PROBABILITY OUTPUT");
  report.set_text(top + 2, w, "Percentile");
  report.set_text(top + 2, w + 1, in.y_label);
  std::vector<double> sorted = in.y;
  std::sort(sorted.begin(), sorted.end());
  const auto n = static_cast<double>(sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const auto row = static_cast<std::uint32_t>(top + 3 + i);
    report.set_number(row, w, (static_cast<double>(i) + 0.5) * 100 / n);
    report.set_number(row, w + 1, sorted[i]);
  }
}

}  // namespace

ToolResult regression_tool(const Engine& engine, const Params& params) {
  YXO_CMD_ASSIGN_OR_RETURN(RegressionInput in, read_regression_input(engine, params));
  const bool constant_zero = flag_param(params, "constantZero");
  const std::size_t n = in.y.size();
  const std::size_t k = in.x.size();
  // At least one residual degree of freedom must remain, because the later mean squares divide by
  // it. With two X columns, four observations are needed when an intercept is fitted and three
  // when it is not.
  if (constant_zero ? n <= k : n <= k + 1) {
    return CommandError::failed("Too few observations for this many X variables.");
  }
  std::optional<RegressionFit> fit = fit_least_squares(in.y, in.x, constant_zero);
  if (!fit) return CommandError::failed("The X variables are collinear; the regression can't be computed.");
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<double> confidence, confidence_param(params, "confidence"));
  AnalysisReport report;
  write_statistics(report, *fit, n);
  write_anova(report, *fit);
  write_coefficients(report, *fit, in, constant_zero, confidence.value_or(95.0));
  // The k + 1 coefficient rows end at row 16 + k, so starting at k + 20 leaves three empty rows
  // before the optional tables.
  const auto top = static_cast<std::uint32_t>(k + 20);
  const bool standardized = flag_param(params, "standardizedResiduals");
  // Asking for standardized residuals implies the residual table, even if `residuals` itself is
  // not set.
  const bool residuals = standardized || flag_param(params, "residuals");
  if (residuals) write_residuals(report, *fit, in, top, standardized);
  // The probability table sits beside the residual table with one column between them: column 5
  // after four columns, column 4 after three, or column 0 when there is no residual table.
  if (flag_param(params, "normalProbability")) write_probability(report, in, top, residuals ? (standardized ? 5 : 4) : 0);
  return report;
}

}  // namespace tabloom::engine
