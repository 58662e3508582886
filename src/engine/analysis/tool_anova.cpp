// The analysis-of-variance tools: single factor, and two factors with and
// without replication.
#include <cmath>

#include "engine/analysis/internal/analysis.h"

namespace tabloom::engine {

using core::Value;

namespace {

// Splits the spread of a block of numbers into sums of squares per source, divides each by its
// degrees of freedom and compares the results through F ratios. Each tool reads its parameters and
// cells, checks the shape, computes means and sums, and only then fills a report at computed row
// offsets. The two-factor tools share read_anova_rows and write_anova_row, while the single-factor
// tool reads named groups and writes its table itself. Bad input ends a tool with an error before
// a report exists.
constexpr std::string_view kTableHead[] = {"Source of Variation", "SS", "df", "MS", "F", "P-value", "F crit"};

// The mean square and degrees of freedom that the other sources are tested against: the
// denominator of F and its second df.
struct ErrorTerm {
  double ms = 0.0;
  double df = 0.0;
};

Value f_dist_rt(double f, double df1, double df2) {
  const double args[] = {f, df1, df2};
  return call_stat_function_on("F.DIST.RT", args);
}

Value f_inv_rt(double alpha, double df1, double df2) {
  const double args[] = {alpha, df1, df2};
  return call_stat_function_on("F.INV.RT", args);
}

// Writes one source of variation across columns 0 to 6. The F, P-value and F crit columns are
// filled only when an error term is given, so the error row itself passes std::nullopt and ends
// after MS.
void write_anova_row(AnalysisReport& report, std::uint32_t row, std::string_view name, double ss, double df,
                     std::optional<ErrorTerm> error, double alpha) {
  report.set_text(row, 0, name);
  report.set_number(row, 1, ss);
  report.set_number(row, 2, df);
  report.set_value(row, 3, ratio_or_div0(ss, df));
  if (!error) return;
  // With an error mean square of 0 this gives infinity or NaN instead of trapping. The isfinite
  // test below then keeps such an F out of the distribution call. F crit depends only on alpha and
  // the two df, so it can still be shown when F cannot.
  const double f = (ss / df) / error->ms;
  report.set_value(row, 4, number_or_div0(f));
  report.set_value(row, 5, std::isfinite(f) && error->df > 0 ? f_dist_rt(f, df, error->df) : div0_value());
  report.set_value(row, 6, df > 0 && error->df > 0 ? f_inv_rt(alpha, df, error->df) : div0_value());
}

// The four summary values land in columns 1 to 4, under the Count, Sum, Average and Variance
// headings the callers write.
void write_summary_row(AnalysisReport& report, std::uint32_t row, std::string_view name, std::span<const double> xs) {
  report.set_text(row, 0, name);
  const std::array<Value, 4> s = summary_values(xs);
  for (std::uint32_t i = 0; i < 4; ++i) report.set_value(row, 1 + i, s[i]);
}

// Reads the range row by row with label handling switched off, so row names and the heading row
// are still among the values. The callers must take them off before they ask for numbers.
CommandResult<std::vector<std::vector<Value>>> read_anova_rows(const Engine& engine, const Params& params) {
  YXO_CMD_ASSIGN_OR_RETURN(InputRange input, input_range_param(engine, params, kRangeKeys));
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<LabelledGroup> groups,
                           read_labelled_groups(engine, input, true, false, [](std::size_t) { return std::string(); }));
  std::vector<std::vector<Value>> rows;
  rows.reserve(groups.size());
  for (LabelledGroup& g : groups) rows.push_back(std::move(g.values));
  return rows;
}

// The center comes from the caller because it need not be the mean of xs: the Total rows pass the
// grand mean, and the within-cell sum passes the mean of its cell.
double sum_sq_about(std::span<const double> xs, double center) {
  double s = 0.0;
  for (double x : xs) s += (x - center) * (x - center);
  return s;
}

CommandResult<std::size_t> rows_per_sample(const Params& params, std::size_t data_rows) {
  std::optional<double> v = number_param(params, "rowsPerSample");
  if (!v) {
    return CommandError::invalid_params(kAnalysisCommand,
                                        "missing `rowsPerSample` (the number of rows in each sample)");
  }
  const auto rows = static_cast<double>(data_rows);
  // With 6 data rows, 2, 3 and 6 pass and 4 fails because fmod(6, 4) is 2. A value of 1 is refused
  // since it would leave no degrees of freedom within a cell. The negated comparison also refuses
  // NaN.
  if (!(*v >= 2) || std::trunc(*v) != *v || *v > rows || std::fmod(rows, *v) != 0) {
    return CommandError::failed(
        "Rows per sample must be a whole number of at least 2 that divides the number of data rows.");
  }
  return static_cast<std::size_t>(*v);
}

}  // namespace

ToolResult anova_single_factor_tool(const Engine& engine, const Params& params) {
  YXO_CMD_ASSIGN_OR_RETURN(double alpha, alpha_param(params));
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<LabelledGroup> groups, read_range_groups(engine, params, column_name_spaced));
  // numbers keeps the groups apart for their own means, in the same order as groups so that index
  // i finds the name, while pooled joins them for the grand mean and the total count.
  std::vector<std::vector<double>> numbers;
  std::vector<double> pooled;
  for (const LabelledGroup& g : groups) {
    YXO_CMD_ASSIGN_OR_RETURN(std::vector<double> xs, numbers_of(g.values, true));
    pooled.insert(pooled.end(), xs.begin(), xs.end());
    numbers.push_back(std::move(xs));
  }
  bool any_empty = false;
  for (const auto& xs : numbers) any_empty = any_empty || xs.empty();
  // Two groups keep dfb at 1 or more, and a number in each group gives each one a mean.
  if (numbers.size() < 2 || any_empty) {
    return CommandError::failed("Anova needs at least two groups, each with at least one number.");
  }
  const std::size_t k = numbers.size();
  // The mean is taken over the pooled numbers, not over the group means, so larger groups weigh
  // more. For {1, 2, 3} and {5, 7} it is 3.6, the group means are 2 and 6, ssb is 19.2 and ssw is
  // 4. With dfb = 1 and dfw = 3, F is 19.2 / (4 / 3) = 14.4.
  const double grand = mean_of(pooled);
  AnalysisReport report;
  report.set_text(0, 0, "Anova: Single Factor");
  report.set_text(2, 0, "SUMMARY");
  const std::string_view head[] = {"Groups", "Count", "Sum", "Average", "Variance"};
  write_text_row(report, 3, 0, head);
  double ssb = 0.0;
  double ssw = 0.0;
  for (std::size_t i = 0; i < k; ++i) {
    const std::vector<double>& xs = numbers[i];
    const double m = mean_of(xs);
    write_summary_row(report, static_cast<std::uint32_t>(4 + i), groups[i].name, xs);
    ssb += static_cast<double>(xs.size()) * (m - grand) * (m - grand);
    ssw += sum_sq_dev(xs);
  }
  const double dfb = static_cast<double>(k) - 1;
  // The unsigned subtraction cannot wrap, as each of the k groups holds at least one number. It is
  // 0 when each group has exactly one, and the within-group mean square then has no value.
  const double dfw = static_cast<double>(pooled.size() - k);
  // Summary rows fill 4 to k + 3, and two blank rows follow. With three groups the ANOVA title is
  // on row 9, its headings on 10, the sources on 11 and 12 and the total on 14.
  const auto base = static_cast<std::uint32_t>(k);
  report.set_text(base + 6, 0, "ANOVA");
  write_text_row(report, base + 7, 0, kTableHead);
  report.set_text(base + 8, 0, "Between Groups");
  report.set_number(base + 8, 1, ssb);
  report.set_number(base + 8, 2, dfb);
  report.set_number(base + 8, 3, ssb / dfb);
  const Value msw = ratio_or_div0(ssw, dfw);
  // NaN stands for "no F" when the within mean square is an error, so the isfinite test below
  // covers that case as well.
  const double f = msw.is_number() ? (ssb / dfb) / msw.number_value() : std::nan("");
  report.set_value(base + 8, 4, msw.is_number() ? number_or_div0(f) : div0_value());
  report.set_value(base + 8, 5, std::isfinite(f) && dfw > 0 ? f_dist_rt(f, dfb, dfw) : div0_value());
  report.set_value(base + 8, 6, dfw > 0 ? f_inv_rt(alpha, dfb, dfw) : div0_value());
  report.set_text(base + 9, 0, "Within Groups");
  report.set_number(base + 9, 1, ssw);
  report.set_number(base + 9, 2, dfw);
  report.set_value(base + 9, 3, msw);
  report.set_text(base + 11, 0, "Total");
  report.set_number(base + 11, 1, ssb + ssw);
  report.set_number(base + 11, 2, static_cast<double>(pooled.size()) - 1);
  return report;
}

ToolResult anova_two_factor_without_tool(const Engine& engine, const Params& params) {
  YXO_CMD_ASSIGN_OR_RETURN(double alpha, alpha_param(params));
  const bool labels = flag_param(params, "labels");
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<std::vector<Value>> rows, read_anova_rows(engine, params));
  std::vector<Value> label_row;
  if (labels && !rows.empty()) {
    // The heading row leaves before the loop, so the index there counts data rows and the default
    // names start at "Row 1".
    label_row = std::move(rows.front());
    rows.erase(rows.begin());
  }
  std::vector<std::string> row_names;
  std::vector<std::vector<double>> data;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::vector<Value>& cells = rows[i];
    if (labels && !cells.empty()) {
      row_names.push_back(cells.front().to_text());
      // The name has to go before numbers_of sees the cells, or a text label would be taken as
      // data.
      cells.erase(cells.begin());
    } else {
      row_names.push_back("Row " + std::to_string(i + 1));
    }
    YXO_CMD_ASSIGN_OR_RETURN(std::vector<double> xs, numbers_of(cells, false));
    data.push_back(std::move(xs));
  }
  const std::size_t r = data.size();
  const std::size_t c = data.empty() ? 0 : data.front().size();
  // At least two of each keeps (r - 1) * (c - 1) at 1 or more, so the error mean square below does
  // not divide by zero.
  if (r < 2 || c < 2) return CommandError::failed("Anova needs at least two rows and two columns of numbers.");
  // A transposed copy of data, so that each column is one contiguous list for mean_of and
  // write_summary_row. The fill loop takes the width from the first row and relies on the others
  // being as wide.
  std::vector<std::vector<double>> columns(c, std::vector<double>(r));
  std::vector<double> all;
  for (std::size_t i = 0; i < r; ++i) {
    for (std::size_t j = 0; j < c; ++j) {
      columns[j][i] = data[i][j];
      all.push_back(data[i][j]);
    }
  }
  const double g = mean_of(all);
  std::vector<double> row_mean(r);
  std::vector<double> col_mean(c);
  for (std::size_t i = 0; i < r; ++i) row_mean[i] = mean_of(data[i]);
  for (std::size_t j = 0; j < c; ++j) col_mean[j] = mean_of(columns[j]);
  double ss_rows = 0.0;
  double ss_cols = 0.0;
  double ss_error = 0.0;
  const auto dr = static_cast<double>(r);
  const auto dc = static_cast<double>(c);
  // A row mean stands for dc numbers, so its squared distance counts dc times. Columns are
  // weighted by dr in the same way.
  for (double m : row_mean) ss_rows += dc * (m - g) * (m - g);
  for (double m : col_mean) ss_cols += dr * (m - g) * (m - g);
  for (std::size_t i = 0; i < r; ++i) {
    for (std::size_t j = 0; j < c; ++j) {
      // What is left of a cell once its row and column effects are removed. For rows {1, 2} and
      // {3, 6}, g is 3, the row means are 1.5 and 4.5 and the column means 2 and 4. The first cell
      // gives 1 - 1.5 - 2 + 3 = 0.5, and ss_error is 1. With ss_rows = 9 and ss_cols = 4 that
      // makes the total of 14.
      const double e = data[i][j] - row_mean[i] - col_mean[j] + g;
      ss_error += e * e;
    }
  }
  const double df_error = (dr - 1) * (dc - 1);
  const ErrorTerm error{ss_error / df_error, df_error};
  AnalysisReport report;
  report.set_text(0, 0, "Anova: Two-Factor Without Replication");
  const std::string_view head[] = {"SUMMARY", "Count", "Sum", "Average", "Variance"};
  write_text_row(report, 2, 0, head);
  for (std::size_t i = 0; i < r; ++i) write_summary_row(report, static_cast<std::uint32_t>(3 + i), row_names[i], data[i]);
  for (std::size_t j = 0; j < c; ++j) {
    // Element 0 of the label row is the corner above the row names, so data column j takes its
    // name from j + 1. A heading that is not there becomes an empty name.
    const std::string name = labels ? (j + 1 < label_row.size() ? label_row[j + 1].to_text() : std::string())
                                    : "Column " + std::to_string(j + 1);
    // Row summaries end at row r + 2 and row r + 3 stays blank, so the columns start at r + 4.
    write_summary_row(report, static_cast<std::uint32_t>(r + 4 + j), name, columns[j]);
  }
  const auto base = static_cast<std::uint32_t>(r + c);
  report.set_text(base + 6, 0, "ANOVA");
  write_text_row(report, base + 7, 0, kTableHead);
  write_anova_row(report, base + 8, "Rows", ss_rows, dr - 1, error, alpha);
  write_anova_row(report, base + 9, "Columns", ss_cols, dc - 1, error, alpha);
  write_anova_row(report, base + 10, "Error", ss_error, df_error, std::nullopt, alpha);
  report.set_text(base + 12, 0, "Total");
  // The total is measured from the data about the grand mean, not added up from the three parts,
  // so it can differ from their sum by rounding.
  report.set_number(base + 12, 1, sum_sq_about(all, g));
  report.set_number(base + 12, 2, dr * dc - 1);
  return report;
}

ToolResult anova_two_factor_with_tool(const Engine& engine, const Params& params) {
  YXO_CMD_ASSIGN_OR_RETURN(double alpha, alpha_param(params));
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<std::vector<Value>> rows, read_anova_rows(engine, params));
  if (rows.size() < 3) {
    return CommandError::failed("The input range must hold a row of labels and at least two samples.");
  }
  std::vector<std::string> column_names;
  // Starts at 1 to pass over the corner cell above the sample names.
  for (std::size_t j = 1; j < rows.front().size(); ++j) column_names.push_back(rows.front()[j].to_text());
  // The heading row must be gone before rows_per_sample runs, because that check divides the
  // number of data rows.
  rows.erase(rows.begin());
  YXO_CMD_ASSIGN_OR_RETURN(std::size_t n, rows_per_sample(params, rows.size()));
  std::vector<std::string> sample_names;
  std::vector<std::vector<double>> data;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::vector<Value>& cells = rows[i];
    Value first;
    if (!cells.empty()) {
      first = cells.front();
      cells.erase(cells.begin());
    }
    // Only the first row of each sample gives a name. With n = 3, rows 0 and 3 are used, and
    // whatever stands in the first column of the other rows is dropped.
    if (i % n == 0) sample_names.push_back(first.to_text());
    YXO_CMD_ASSIGN_OR_RETURN(std::vector<double> xs, numbers_of(cells, false));
    data.push_back(std::move(xs));
  }
  const std::size_t s = sample_names.size();
  const std::size_t c = column_names.size();
  if (s < 2 || c < 2) return CommandError::failed("Anova needs at least two samples and two columns of numbers.");
  // cell[a][j]: the numbers of column j in the rows of sample a.
  std::vector<std::vector<std::vector<double>>> cell(s, std::vector<std::vector<double>>(c));
  std::vector<std::vector<double>> sample_all(s);
  std::vector<std::vector<double>> column_all(c);
  std::vector<double> all;
  for (std::size_t i = 0; i < data.size(); ++i) {
    for (std::size_t j = 0; j < c && j < data[i].size(); ++j) {
      // Integer division maps a row to its sample: with n = 2, rows 0 and 1 go to sample 0 and
      // rows 2 and 3 to sample 1. The same number is also filed by sample, by column and overall,
      // so each mean below has its own list.
      cell[i / n][j].push_back(data[i][j]);
      sample_all[i / n].push_back(data[i][j]);
      column_all[j].push_back(data[i][j]);
      all.push_back(data[i][j]);
    }
  }
  const double g = mean_of(all);
  const auto dn = static_cast<double>(n);
  const auto ds = static_cast<double>(s);
  const auto dc = static_cast<double>(c);
  double ss_sample = 0.0;
  double ss_cols = 0.0;
  double ss_inter = 0.0;
  double ss_within = 0.0;
  for (std::size_t a = 0; a < s; ++a) {
    const double m = mean_of(sample_all[a]);
    // A sample mean covers n rows of c columns, hence the weight dn * dc. A column mean covers n
    // rows in each of s samples.
    ss_sample += dn * dc * (m - g) * (m - g);
  }
  for (std::size_t j = 0; j < c; ++j) {
    const double m = mean_of(column_all[j]);
    ss_cols += dn * ds * (m - g) * (m - g);
  }
  for (std::size_t a = 0; a < s; ++a) {
    const double ma = mean_of(sample_all[a]);
    for (std::size_t j = 0; j < c; ++j) {
      const double m = mean_of(cell[a][j]);
      // The part of a cell mean that the sample and column effects do not explain. It is weighted
      // by dn because the mean stands for n numbers, whose own spread about it goes to ss_within.
      const double e = m - ma - mean_of(column_all[j]) + g;
      ss_inter += dn * e * e;
      ss_within += sum_sq_about(cell[a][j], m);
    }
  }
  // Positive, because rows_per_sample insists on n of at least 2.
  const double df_within = (dn - 1) * ds * dc;
  const ErrorTerm error{ss_within / df_within, df_within};
  AnalysisReport report;
  report.set_text(0, 0, "Anova: Two-Factor With Replication");
  report.set_text(2, 0, "SUMMARY");
  for (std::size_t j = 0; j < c; ++j) report.set_text(2, static_cast<std::uint32_t>(j + 1), column_names[j]);
  report.set_text(2, static_cast<std::uint32_t>(c + 1), "Total");
  static constexpr std::string_view kCaptions[] = {"Count", "Sum", "Average", "Variance"};
  // Fills five rows from top: the name, then one row per statistic with a column per data column.
  // A null total leaves the Total column empty, as the closing block over all samples does.
  auto write_block = [&](std::uint32_t top, std::string_view name, const std::vector<std::vector<double>>& per_column,
                         const std::vector<double>* total) {
    report.set_text(top, 0, name);
    for (std::uint32_t q = 0; q < 4; ++q) report.set_text(top + 1 + q, 0, kCaptions[q]);
    auto write_col = [&](std::uint32_t col, std::span<const double> xs) {
      const std::array<Value, 4> sv = summary_values(xs);
      for (std::uint32_t q = 0; q < 4; ++q) report.set_value(top + 1 + q, col, sv[q]);
    };
    for (std::size_t j = 0; j < c; ++j) write_col(static_cast<std::uint32_t>(j + 1), per_column[j]);
    if (total != nullptr) write_col(static_cast<std::uint32_t>(c + 1), *total);
  };
  std::uint32_t row = 3;
  for (std::size_t a = 0; a < s; ++a) {
    write_block(row, sample_names[a], cell[a], &sample_all[a]);
    // Five rows of block and one blank. With two samples the blocks start at rows 3 and 9, the
    // Total block at 15 and, after its step of 7, the ANOVA title at 22.
    row += 6;
  }
  write_block(row, "Total", column_all, nullptr);
  row += 7;
  report.set_text(row, 0, "ANOVA");
  write_text_row(report, row + 1, 0, kTableHead);
  write_anova_row(report, row + 2, "Sample", ss_sample, ds - 1, error, alpha);
  write_anova_row(report, row + 3, "Columns", ss_cols, dc - 1, error, alpha);
  write_anova_row(report, row + 4, "Interaction", ss_inter, (ds - 1) * (dc - 1), error, alpha);
  write_anova_row(report, row + 5, "Within", ss_within, df_within, std::nullopt, alpha);
  report.set_text(row + 7, 0, "Total");
  report.set_number(row + 7, 1, sum_sq_about(all, g));
  report.set_number(row + 7, 2, static_cast<double>(all.size()) - 1);
  return report;
}

}  // namespace tabloom::engine
