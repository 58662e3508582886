// The Solver's report sheets and the helpers the three builders share.
#include "engine/solver/reports.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/general_number.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/solver/dispatch.h"
#include "model/workbook.h"

namespace tabloom::engine::solver {

using core::Value;
using core::json::JsonValue;

namespace {

// The word appears both in a report's title and in its sheet name, so changing one here changes
// the other.
std::string_view kind_word(SolverReportKind kind) {
  switch (kind) {
    case SolverReportKind::Answer: return "Answer";
    case SolverReportKind::Sensitivity: return "Sensitivity";
    case SolverReportKind::Limits: return "Limits";
  }
  return "Answer";
}

std::string compact_json(const JsonValue& v) {
  core::json::Writer w;
  w.value(v);
  return w.str();
}

// Stands in NaN for a missing entry, which report_number later shows as an error value instead of
// reading past the end.
double at_or_nan(const std::vector<double>& v, std::size_t i) { return i < v.size() ? v[i] : kNaN; }

// Keeps the order of model.variables; the values given to TrialContext::evaluate must come in this
// same order.
std::vector<TrialCell> variable_inputs(const SolverModel& model) {
  std::vector<TrialCell> cells;
  for (const core::CellRef& c : model.variables) cells.push_back({model.sheet, c.row, c.col});
  return cells;
}

// Gives exactly n values, one per input cell, even when x is shorter.
std::vector<Value> trial_values(const std::vector<double>& x, std::size_t n) {
  std::vector<Value> v;
  for (std::size_t i = 0; i < n; ++i) v.push_back(solver_trial_value(at_or_nan(x, i)));
  return v;
}

}  // namespace

// Tells three cases apart: no `reports` key gives an empty optional, a bad list gives an error,
// and a valid list gives its kinds in the order first named. For example [" Limits", "answer",
// "limits"] yields Limits, then Answer.
CommandResult<std::optional<std::vector<SolverReportKind>>> parse_solver_reports(std::string_view command,
                                                                                 const JsonValue& params) {
  const JsonValue* list = params.is_object() ? params.find("reports") : nullptr;
  if (list == nullptr) return std::optional<std::vector<SolverReportKind>>();
  if (!list->is_array()) {
    return CommandError::invalid_params(command, "`reports` must be an array of answer, sensitivity, and limits");
  }
  std::vector<SolverReportKind> kinds;
  for (const JsonValue& item : list->items()) {
    std::optional<SolverReportKind> kind;
    if (item.is_string()) {
      const std::string w = core::to_ascii_lower(core::trim_white_space(item.as_string()));
      if (w == "answer") kind = SolverReportKind::Answer;
      if (w == "sensitivity") kind = SolverReportKind::Sensitivity;
      if (w == "limits") kind = SolverReportKind::Limits;
    }
    // Reached both for an unknown word and for an item that is not a string; the item is quoted as
    // JSON in the message.
    if (!kind) {
      return CommandError::invalid_params(command,
                                          "unknown report " + compact_json(item) + " (answer, sensitivity, or limits)");
    }
    if (std::find(kinds.begin(), kinds.end(), *kind) == kinds.end()) kinds.push_back(*kind);
  }
  // An empty array arrives here too and gives a present but empty list, for which
  // write_solver_reports adds no sheets.
  return std::optional<std::vector<SolverReportKind>>(std::move(kinds));
}

// Returns no value when the report can be built. The order of the tests picks the message: an
// integer model solved with GRG Nonlinear is told about its integers, not its method.
// build_sensitivity_report relies on the last test, since its sign s covers only Max and Min.
std::optional<std::string> sensitivity_unavailable_reason(const SolverModel& model, const BoundAnalysis& bounds) {
  if (std::any_of(bounds.integer.begin(), bounds.integer.end(), [](bool b) { return b; })) {
    return std::string("The Sensitivity report does not apply to integer or binary models.");
  }
  if (model.method != SolverMethod::SimplexLp) {
    return std::string("The Sensitivity report currently requires the Simplex LP method.");
  }
  if (model.goal.kind == GoalKind::Value) {
    return std::string("The Sensitivity report needs an objective to maximise or minimise.");
  }
  return std::nullopt;
}

// ---- helpers ----

std::string absolute_ref(std::uint32_t row, std::uint32_t col) {
  // Rows count from 0 in the model and from 1 in the text, so row 4 is written as 5.
  return "$" + core::column_letters(col) + "$" + std::to_string(row + 1);
}

// Names a cell by the nearest non-blank text to its left and the nearest above it. Numbers and
// blanks are skipped, not treated as the end of the search. With "Profit" to the left and "Total"
// above, the label is "Profit Total"; with one of them it is that one, and with neither it is
// empty.
std::string cell_label(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  auto label_at = [&](std::uint32_t r, std::uint32_t c) -> std::optional<std::string> {
    const Value v = sheet.value_at(r, c);
    if (v.is_text() && !core::trim_white_space(v.text_value()).empty()) return std::string(v.text_value());
    return std::nullopt;
  };
  std::optional<std::string> row_label;
  // Testing before decrementing starts the scan at col − 1, includes column 0, and keeps the
  // unsigned counter from wrapping; a cell in column 0 has no row label.
  for (std::uint32_t c = col; c-- > 0;) {
    // The assignment inside the condition is intended: it stores the label and stops at the first
    // one found.
    if ((row_label = label_at(row, c))) break;
  }
  std::optional<std::string> col_label;
  for (std::uint32_t r = row; r-- > 0;) {
    if ((col_label = label_at(r, col))) break;
  }
  if (row_label && col_label) return *row_label + " " + *col_label;
  return row_label ? *row_label : col_label.value_or("");
}

// Keeps infinities and NaN out of number cells by writing an error value in their place.
Value report_number(double x) { return std::isfinite(x) ? Value::number(x) : Value::error(core::CellError::Value); }

// Used for allowable increases and decreases, where 1e30 stands for no limit. Non-finite input of
// either sign becomes +1e30, so this suits only quantities that are not negative, as cost_range
// and rhs_range return.
Value report_number_capped(double x) {
  if (!std::isfinite(x) || std::fabs(x) >= 1e30) return Value::number(1e30);
  return Value::number(x);
}

// Fills rows 0 and 1 and returns row 3, leaving row 2 blank. The builders place their next cells
// by fixed row numbers, so those must move if this header grows.
std::uint32_t report_header(std::vector<ReportCell>& cells, SolverReportKind kind, std::string_view sheet_name) {
  cells.push_back({Value::text("YXO Sheets " + std::string(kind_word(kind)) + " Report"), 0, 0, true});
  cells.push_back({Value::text("Worksheet: " + std::string(sheet_name)), 1, 0, false});
  return 3;
}

// Writes the headers at start_row and the data below, from column 1 on, leaving column 0 for
// section titles. Returns the row after one blank row: a table at row 7 with one data row fills 7
// and 8 and returns 10.
std::uint32_t report_table(std::vector<ReportCell>& cells, std::uint32_t start_row,
                           const std::vector<std::string_view>& headers, const std::vector<std::vector<Value>>& rows) {
  for (std::size_t j = 0; j < headers.size(); ++j) {
    cells.push_back({Value::text(std::string(headers[j])), start_row, static_cast<std::uint32_t>(1 + j), true});
  }
  for (std::size_t k = 0; k < rows.size(); ++k) {
    for (std::size_t j = 0; j < rows[k].size(); ++j) {
      cells.push_back({rows[k][j], static_cast<std::uint32_t>(start_row + 1 + k), static_cast<std::uint32_t>(1 + j), false});
    }
  }
  return start_row + static_cast<std::uint32_t>(rows.size()) + 2;
}

// ---- Answer report ----

std::vector<ReportCell> build_answer_report(const Document& document, const model::Sheet& sheet,
                                            const ReportInputs& in) {
  // Evaluates the workbook twice, once with the original variable values for the objective's
  // starting value and once with the final ones for everything else, then lays out three tables
  // from those readings.
  const SolverModel& m = in.model;
  const std::size_t n = m.variables.size();
  TrialContext ctx(document, variable_inputs(m));
  const std::vector<TrialCell> objective_read = {{m.sheet, m.objective.row, m.objective.col}};
  const double before = value_as_solver_number(ctx.evaluate(trial_values(in.original, n), objective_read)[0]);
  // The order of reads is a contract with take() below: the objective first, then for each
  // constraint its left cells followed by its right cells. A change here needs the same change
  // where the values are consumed.
  std::vector<TrialCell> reads = objective_read;
  for (const SolverConstraint& c : m.constraints) {
    for (const core::CellRef& cell : c.lhs) reads.push_back({m.sheet, cell.row, cell.col});
    if (c.rhs.kind == ConstraintRhs::Kind::Cells) {
      for (const core::CellRef& cell : c.rhs.cells) reads.push_back({m.sheet, cell.row, cell.col});
    }
  }
  const std::vector<Value> after = ctx.evaluate(trial_values(in.values, n), reads);
  std::size_t next = 0;
  // Hands out the readings one by one; once they run out it gives NaN.
  auto take = [&] { return next < after.size() ? value_as_solver_number(after[next++]) : kNaN; };

  std::vector<ReportCell> cells;
  report_header(cells, SolverReportKind::Answer, sheet.name);
  cells.push_back({Value::text("Result: " + in.message), 3, 0, false});
  cells.push_back({Value::text("Engine: " + std::string(solver_method_name(m.method))), 4, 0, false});
  std::string title = "Objective Cell (";
  switch (m.goal.kind) {
    case GoalKind::Max: title += "Max"; break;
    case GoalKind::Min: title += "Min"; break;
    case GoalKind::Value: title += "Value Of " + plain_decimal(m.goal.target); break;
  }
  title += ")";
  cells.push_back({Value::text(title), 6, 0, true});
  // Must be the first take(), since the objective leads the list of reads.
  const double objective_after = take();
  // With its single data row this table returns row 10, where the variable section starts; from
  // there on the rows depend on the table lengths.
  std::uint32_t row = report_table(cells, 7, {"Cell", "Name", "Original Value", "Final Value"},
                                   {{Value::text(absolute_ref(m.objective.row, m.objective.col)),
                                     Value::text(cell_label(sheet, m.objective.row, m.objective.col)),
                                     report_number(before), report_number(objective_after)}});
  cells.push_back({Value::text("Variable Cells"), row, 0, true});
  std::vector<std::vector<Value>> variable_rows;
  for (std::size_t i = 0; i < n; ++i) {
    const core::CellRef& c = m.variables[i];
    // The integer flag alone cannot tell binary from integer, so the constraints are searched for
    // a Bin relation on this cell. Binary is then tested first and wins over the flag.
    bool binary = false;
    for (const SolverConstraint& con : m.constraints) {
      if (con.relation == SolverRelation::Bin && std::find(con.lhs.begin(), con.lhs.end(), c) != con.lhs.end()) {
        binary = true;
      }
    }
    const bool integer = i < in.bounds.integer.size() && in.bounds.integer[i];
    variable_rows.push_back({Value::text(absolute_ref(c.row, c.col)), Value::text(cell_label(sheet, c.row, c.col)),
                             report_number(at_or_nan(in.original, i)), report_number(at_or_nan(in.values, i)),
                             Value::text(binary ? "Binary" : integer ? "Integer" : "Contin")});
  }
  row = report_table(cells, row + 1, {"Cell", "Name", "Original Value", "Final Value", "Integer"}, variable_rows);
  cells.push_back({Value::text("Constraints"), row, 0, true});
  std::vector<std::vector<Value>> constraint_rows;
  for (const SolverConstraint& con : m.constraints) {
    std::vector<double> lhs;
    // All readings of the constraint are taken before any row is written, in the order they were
    // requested, so that the next constraint starts at its own values.
    for (std::size_t k = 0; k < con.lhs.size(); ++k) lhs.push_back(take());
    std::vector<double> rhs;
    if (con.rhs.kind == ConstraintRhs::Kind::Number) rhs.push_back(con.rhs.number);
    if (con.rhs.kind == ConstraintRhs::Kind::Cells) {
      for (std::size_t k = 0; k < con.rhs.cells.size(); ++k) rhs.push_back(take());
    }
    // One verdict for the whole group, repeated on each of its rows: values 1, 2, 2 mark all three
    // cells as violated with slack 1.
    bool distinct = true;
    for (std::size_t a = 0; a < lhs.size(); ++a) {
      for (std::size_t b = a + 1; b < lhs.size(); ++b) distinct = distinct && lhs[a] != lhs[b];
    }
    for (std::size_t k = 0; k < con.lhs.size(); ++k) {
      const core::CellRef& c = con.lhs[k];
      const std::string ref = absolute_ref(c.row, c.col);
      std::vector<Value> r = {Value::text(ref), Value::text(cell_label(sheet, c.row, c.col)), report_number(lhs[k])};
      switch (con.relation) {
        case SolverRelation::Int:
        case SolverRelation::Bin:
          r.push_back(Value::text(ref + (con.relation == SolverRelation::Int ? "=Integer" : "=Binary")));
          r.push_back(Value::text("Binding"));
          r.push_back(Value::number(0));
          break;
        case SolverRelation::Dif:
          r.push_back(Value::text(ref + "=AllDifferent"));
          r.push_back(Value::text(distinct ? "Satisfied" : "Violated"));
          r.push_back(Value::number(distinct ? 0 : 1));
          break;
        case SolverRelation::Le:
        case SolverRelation::Eq:
        case SolverRelation::Ge: {
          // A right side with one value serves every left cell; otherwise cell k is paired with
          // value k. The reference text below follows the same pairing.
          const double value = k < rhs.size() ? rhs[k] : !rhs.empty() ? rhs.front() : kNaN;
          std::string rhs_text;
          if (con.rhs.kind == ConstraintRhs::Kind::Cells) {
            if (!con.rhs.cells.empty()) {
              const core::CellRef& rc = k < con.rhs.cells.size() ? con.rhs.cells[k] : con.rhs.cells.front();
              rhs_text = absolute_ref(rc.row, rc.col);
            }
          } else {
            rhs_text = core::format_general_number(value);
          }
          r.push_back(Value::text(ref + std::string(relation_name(con.relation)) + rhs_text));
          const double d = std::fabs(lhs[k] - value);
          // The tolerance grows with the right side: for 10 it is 1.1e-5. Under <= 10 a cell at
          // 10.000005 is then binding, one at 7 is not binding with slack 3, and one at 12 is
          // violated with a gap of 2.
          const double tol = 1e-6 * (1 + std::fabs(value));
          // Outside the tolerance on the wrong side (or off an equality) the
          // constraint is violated, and the report says so with the true gap.
          const bool violated = !(d <= tol) && (con.relation == SolverRelation::Eq ||
                                                (con.relation == SolverRelation::Le ? !(lhs[k] <= value)
                                                                                    : !(lhs[k] >= value)));
          // A NaN on either side also ends here, because the negated comparisons are true for NaN;
          // its gap is shown as an error value.
          if (violated) {
            r.push_back(Value::text("Violated"));
            r.push_back(report_number(d));
          } else if (con.relation == SolverRelation::Eq || d <= tol) {
            r.push_back(Value::text("Binding"));
            r.push_back(Value::number(0));
          } else {
            r.push_back(Value::text("Not Binding"));
            r.push_back(report_number(d));
          }
          break;
        }
      }
      constraint_rows.push_back(std::move(r));
    }
  }
  report_table(cells, row + 1, {"Cell", "Name", "Cell Value", "Formula", "Status", "Slack"}, constraint_rows);
  return cells;
}

// ---- Limits report ----

ReportBuild build_limits_report(const Document& document, const model::Sheet& sheet, const ReportInputs& in) {
  // For each variable, holds the others at their final values and solves for the smallest and
  // largest value the variable itself can take, then reads the model's objective at both ends. A
  // text result means the report does not apply, and write_solver_reports turns it into a failed
  // command.
  const BoundAnalysis& b = in.bounds;
  if (std::any_of(b.integer.begin(), b.integer.end(), [](bool v) { return v; })) {
    return std::string("The Limits report doesn't apply to models with integer, binary, or AllDifferent constraints.");
  }
  if (in.model.method == SolverMethod::Evolutionary) {
    return std::string("The Limits report is available for Simplex LP and GRG Nonlinear.");
  }
  const SolverModel& m = in.model;
  const std::size_t n = m.variables.size();
  // Shares the evaluations among the two runs per variable, with at least n + 3 for each run. A
  // maximum of 20000 with 2 variables gives 5000 per run; a maximum of 50 with 10 variables would
  // give 2, so the floor of 13 applies and the total may pass the maximum. The inner max avoids
  // dividing by zero when there are no variables.
  const std::uint64_t per_run = std::max<std::uint64_t>(in.max_evaluations / std::max<std::uint64_t>(2 * n, 1), n + 3);
  SolverEvaluator evaluator(document, m, b);
  evaluator.set_limit(0);
  // Reads the model's real objective, so the override left by a limit run is cleared first. The
  // limit is set one above the count so far, leaving room for this evaluation after a run that
  // spent its budget; at the largest count the addition is skipped because it would wrap to 0.
  auto objective_at = [&](const std::vector<double>& x) {
    evaluator.set_objective_override(std::nullopt);
    const std::uint64_t e = evaluator.evaluations();
    evaluator.set_limit(e == std::numeric_limits<std::uint64_t>::max() ? e : e + 1);
    std::optional<PointEvaluation> p = evaluator.evaluate_point(x);
    return p ? p->objective : kNaN;
  };
  const double objective = objective_at(in.values);
  std::vector<std::vector<Value>> rows;
  for (std::size_t j = 0; j < n; ++j) {
    std::vector<double> lo = b.lower;
    std::vector<double> hi = b.upper;
    for (std::size_t i = 0; i < n; ++i) {
      // Equal lower and upper bounds pin every variable except j.
      if (i != j) lo[i] = hi[i] = at_or_nan(in.values, i);
    }
    const core::CellRef& c = m.variables[j];
    std::vector<Value> row = {Value::text(absolute_ref(c.row, c.col)), Value::text(cell_label(sheet, c.row, c.col)),
                              report_number(at_or_nan(in.values, j))};
    // Minimum before maximum matches the column order: lower limit and its objective, then upper
    // limit and its objective.
    for (GoalKind goal : {GoalKind::Min, GoalKind::Max}) {
      // Makes variable j the quantity to optimise. It has to be set again for each goal, because
      // objective_at clears it after a solved run.
      evaluator.set_objective_override(j);
      // Restarting the count gives each run its full share, whatever the earlier ones used.
      evaluator.set_evaluations(0);
      evaluator.set_limit(per_run);
      const SolveResult r = solve_model(evaluator, m, SolveInputs{SolverGoal{goal, 0.0}, in.values, lo, hi, b.integer,
                                                                  b.all_different});
      if (r.outcome.kind == SolveOutcome::Kind::Solved && !r.not_linear) {
        row.push_back(report_number(at_or_nan(r.outcome.x, j)));
        row.push_back(report_number(objective_at(r.outcome.x)));
      } else if (r.outcome.kind == SolveOutcome::Kind::Unbounded && !r.not_linear) {
        // Each outcome adds exactly two values, here a word and a blank, so the upper limit stays
        // in its columns when the lower one has no number.
        row.push_back(Value::text("Unbounded"));
        row.push_back(Value());
      } else {
        // Covers the remaining outcomes, including a solved or unbounded one that was flagged as
        // not linear.
        row.push_back(Value::error(core::CellError::NA));
        row.push_back(Value());
      }
    }
    rows.push_back(std::move(row));
  }
  std::vector<ReportCell> cells;
  report_header(cells, SolverReportKind::Limits, sheet.name);
  report_table(cells, 3, {"Objective Cell", "Name", "Value"},
               {{Value::text(absolute_ref(m.objective.row, m.objective.col)),
                 Value::text(cell_label(sheet, m.objective.row, m.objective.col)), report_number(objective)}});
  // Row 6 is what the table above returns: 3 for its start, 1 data row and 2. A second row there
  // would need this number to change.
  report_table(cells, 6,
               {"Variable Cell", "Name", "Value", "Lower Limit", "Objective Result", "Upper Limit", "Objective Result"},
               rows);
  return cells;
}

// ---- Sensitivity report ----

namespace {

// Reads sensitivity figures from a final simplex tableau. The solve minimises s times the
// objective, with s = −1 for Max and 1 for Min, so multiplying by s again brings results back to
// the model's own sense. The tableau is held by reference and must outlive the reader.
struct TableauReader {
  const LpTableau& t;
  double s;

  // The row's own sign: its normalisation (row sign) and, for a >= row,
  // the surplus column's −1, without which a >= row's shadow price and
  // ranges would come out with the wrong sign.
  double row_factor(std::size_t i) const {
    const double column = i < t.row_column_signs.size() ? t.row_column_signs[i] : 1.0;
    return t.row_signs[i] * column;
  }

  // Sums the cost of each basic column times the entry in row i's own column, corrected by
  // row_factor. The result is in the minimised sense, and callers multiply it by s. Basic costs −3
  // and −5 with entries 0 and 0.5 and factor 1 give −2.5, which is a shadow price of 2.5 for Max.
  // Indices outside the tableau or a non-finite sum give no value.
  std::optional<double> row_dual(std::size_t i) const {
    if (i >= t.row_columns.size() || i >= t.row_signs.size()) return std::nullopt;
    const std::size_t c = t.row_columns[i];
    double sum = 0.0;
    for (std::size_t k = 0; k < t.rows.size(); ++k) {
      const std::size_t b = t.basis[k];
      if (b >= t.costs.size() || c >= t.rows[k].size()) return std::nullopt;
      sum += t.costs[b] * t.rows[k][c] * row_factor(i);
    }
    if (!std::isfinite(sum)) return std::nullopt;
    return sum;
  }

  bool is_basic(std::size_t col) const { return std::find(t.basis.begin(), t.basis.end(), col) != t.basis.end(); }

  // A free variable is split into two sign-constrained columns; when the
  // basic one of them reaches 0 the other takes over with the same duals,
  // so its sign limits nothing in the model as written.
  bool is_split_column(std::size_t col) const {
    // Columns past the map belong to no model variable, so they are never split.
    if (col >= t.column_map.size()) return false;
    const std::size_t var = t.column_map[col].first;
    return std::count_if(t.column_map.begin(), t.column_map.end(),
                         [var](const std::pair<std::size_t, double>& e) { return e.first == var; }) > 1;
  }

  // A variable resting on its upper bound takes the dual of that bound's row, since the bound is a
  // row of the tableau and the variable's own column may be basic. Otherwise a basic column means
  // 0, and a nonbasic one gives its reduced cost in the model's sense.
  double variable_reduced_cost(std::size_t j, const std::vector<double>& x, const std::vector<double>& upper) const {
    if (j < upper.size() && std::isfinite(upper[j]) && j < x.size() &&
        std::fabs(upper[j] - x[j]) <= 1e-6 * (1 + std::fabs(upper[j])) && j < t.upper_bound_rows.size() &&
        t.upper_bound_rows[j]) {
      if (std::optional<double> d = row_dual(*t.upper_bound_rows[j])) return s * *d;
    }
    double kept = 0.0;
    for (std::size_t q = 0; q < t.column_map.size(); ++q) {
      if (t.column_map[q].first != j) continue;
      if (is_basic(q)) return 0.0;
      const double rc = q < t.reduced_costs.size() ? t.reduced_costs[q] : 0.0;
      const double o = rc * t.column_map[q].second * s;
      // A split variable has more than one column; the value of largest magnitude is kept.
      if (std::fabs(o) > std::fabs(kept)) kept = o;
    }
    return kept;
  }

  // Returns how far row i's right side can rise and fall, in that order, before the current basis
  // stops being feasible. A basic value u moves by d per unit and must stay ≥ 0. With u = 4, d = 2
  // in one row and u = 3, d = −1 in another, the change must lie between −2 and 3, giving {3, 2}.
  std::optional<std::pair<double, double>> rhs_range(std::size_t i) const {
    if (i >= t.row_columns.size()) return std::nullopt;
    const std::size_t c = t.row_columns[i];
    const double sigma = row_factor(i);
    double lo = -kInf;
    double hi = kInf;
    for (std::size_t k = 0; k < t.rows.size(); ++k) {
      // The entry after the last column is the row's right side, the current value of its basic
      // variable.
      const double u = t.rows[k][t.column_count];
      const double d = sigma * t.rows[k][c];
      const std::size_t b = t.basis[k];
      const bool eligible = b < t.eligible.size() && t.eligible[b];
      if (is_split_column(b)) continue;
      if (eligible) {
        if (d > 1e-9) lo = std::max(lo, -u / d);
        if (d < -1e-9) hi = std::min(hi, -u / d);
      } else if (std::fabs(d) > 1e-9) {
        // A basic column that is not eligible may not move at all, so when the change would move
        // it both allowances are 0 and no other row matters.
        lo = hi = 0.0;
        break;
      }
    }
    return std::pair{std::max(hi, 0.0), std::max(-lo, 0.0)};
  }

  // Returns how far variable j's objective coefficient can rise and fall before the current basis
  // stops being optimal. Each nonbasic reduced cost r moves by delta per unit and must stay ≥ 0: r
  // = 2 with delta = −0.5 allows a rise of 4, and r = 3 with delta = 1 allows a fall of 3.
  std::pair<double, double> cost_range(std::size_t j) const {
    // The change in a column's cost per unit of the model's coefficient: s times the column's
    // factor for columns of variable j, and 0 for the rest.
    auto w = [&](std::size_t col) {
      if (col < t.column_map.size() && t.column_map[col].first == j) return s * t.column_map[col].second;
      return 0.0;
    };
    double lo = -kInf;
    double hi = kInf;
    for (std::size_t q = 0; q < t.column_count; ++q) {
      if (q >= t.eligible.size() || !t.eligible[q] || is_basic(q)) continue;
      double delta = w(q);
      // The basic columns of j change cost as well, and that reaches column q through its tableau
      // entries.
      for (std::size_t k = 0; k < t.rows.size(); ++k) delta -= w(t.basis[k]) * t.rows[k][q];
      if (std::fabs(delta) <= 1e-9) continue;
      // A reduced cost that rounding left just below 0 counts as 0, so it cannot push a limit past
      // the current coefficient.
      const double r = std::max(t.reduced_costs[q], 0.0);
      if (delta > 0) lo = std::max(lo, -r / delta);
      if (delta < 0) hi = std::min(hi, -r / delta);
    }
    return {std::max(hi, 0.0), std::max(-lo, 0.0)};
  }
};

}  // namespace

// Solves the linear model again to get a tableau, checks that it ends at the values Solver
// returned, and only then reads prices and ranges from it. As in the Limits report, a text result
// says why there is no report.
ReportBuild build_sensitivity_report(const Document& document, const model::Sheet& sheet, const ReportInputs& in) {
  const SolverModel& m = in.model;
  const BoundAnalysis& b = in.bounds;
  if (std::optional<std::string> reason = sensitivity_unavailable_reason(m, b)) return *reason;
  const double s = m.goal.kind == GoalKind::Max ? -1.0 : 1.0;
  SolverEvaluator evaluator(document, m, b);
  evaluator.set_limit(in.max_evaluations);
  // The model is probed at the original values, not the final ones.
  std::variant<LinearModel, ProbeFailure> probe = check_model_linear(evaluator, in.original);
  if (!std::holds_alternative<LinearModel>(probe)) {
    return std::string("The Sensitivity report could not linearise the model at its saved start values.");
  }
  const LinearModel& linear = std::get<LinearModel>(probe);
  // Only the rows are used from this call, so the goal passed is a placeholder; the costs are
  // built below with the sign s that TableauReader expects.
  auto [costs_unused, rows] = linear_program(linear, evaluator.senses(), SolverGoal{GoalKind::Min, 0.0});
  std::vector<double> costs(linear.objective.size());
  for (std::size_t j = 0; j < costs.size(); ++j) costs[j] = s * linear.objective[j];
  std::uint64_t budget = simplex_work_budget(rows.size(), costs.size());
  SimplexResult solved = simplex_solve(costs, rows, b.lower, b.upper, budget);
  if (!solved.tableau) return std::string("The Sensitivity report could not reproduce the Simplex LP optimum.");
  if (!solved.outcome.complete) return std::string("The Sensitivity report requires an optimal Simplex LP solution.");
  const std::vector<double>& x = solved.outcome.x;
  // Another optimal vertex would have its own duals and ranges, which would not describe the
  // values being reported. The comparison is relative: around 100 a difference of about 1e-5 is
  // accepted.
  bool same = x.size() == in.values.size();
  for (std::size_t i = 0; same && i < x.size(); ++i) {
    same = std::fabs(x[i] - in.values[i]) <= 1e-7 * (1 + std::max(std::fabs(x[i]), std::fabs(in.values[i])));
  }
  if (!same) return std::string("The Sensitivity report requires the same optimal vertex returned by Solver.");

  TrialContext ctx(document, variable_inputs(m));
  std::vector<TrialCell> reads;
  // Each row adds its left cell and then, if it has one, its right cell; the constraint loop below
  // must take them in that order.
  for (const ConstraintRow& r : b.rows) {
    reads.push_back({m.sheet, r.cell.row, r.cell.col});
    if (r.rhs_cell) reads.push_back({m.sheet, r.rhs_cell->row, r.rhs_cell->col});
  }
  const std::vector<Value> read = ctx.evaluate(trial_values(x, m.variables.size()), reads);
  std::size_t next = 0;
  auto take = [&] { return next < read.size() ? value_as_solver_number(read[next++]) : kNaN; };

  const TableauReader t{*solved.tableau, s};
  std::vector<ReportCell> cells;
  report_header(cells, SolverReportKind::Sensitivity, sheet.name);
  cells.push_back({Value::text("Variable Cells"), 3, 0, true});
  std::vector<std::vector<Value>> variable_rows;
  for (std::size_t j = 0; j < m.variables.size(); ++j) {
    const core::CellRef& c = m.variables[j];
    // The pair is increase first, then decrease, the same as for rhs_range.
    const auto [inc, dec] = t.cost_range(j);
    variable_rows.push_back({Value::text(absolute_ref(c.row, c.col)), Value::text(cell_label(sheet, c.row, c.col)),
                             report_number(x[j]), report_number(t.variable_reduced_cost(j, x, b.upper)),
                             report_number(at_or_nan(linear.objective, j)), report_number_capped(inc),
                             report_number_capped(dec)});
  }
  std::uint32_t row = report_table(cells, 4,
                                   {"Cell", "Name", "Final Value", "Reduced Cost", "Objective Coefficient",
                                    "Allowable Increase", "Allowable Decrease"},
                                   variable_rows);
  cells.push_back({Value::text("Constraints"), row, 0, true});
  std::vector<std::vector<Value>> constraint_rows;
  // The index i addresses both b.rows and the tableau's rows, so the program built from the linear
  // model must keep the constraints in this order.
  for (std::size_t i = 0; i < b.rows.size(); ++i) {
    const ConstraintRow& r = b.rows[i];
    const double lhs = take();
    // Kept as a statement of its own after lhs, because each take() moves on to the next reading.
    // A constant right side was never requested and must not take one.
    const double rhs = r.rhs_cell ? take() : r.constant;
    const auto range = t.rhs_range(i).value_or(std::pair{0.0, 0.0});
    constraint_rows.push_back({Value::text(absolute_ref(r.cell.row, r.cell.col)),
                               Value::text(cell_label(sheet, r.cell.row, r.cell.col)), report_number(lhs),
                               report_number(s * t.row_dual(i).value_or(0.0)), report_number(rhs),
                               report_number_capped(range.first), report_number_capped(range.second)});
  }
  // Finite upper bounds that became tableau rows are listed after the constraints as rows of their
  // own, with a price and a range read by the bound's row number.
  for (std::size_t j = 0; j < m.variables.size(); ++j) {
    const std::optional<std::size_t> bound_row =
        j < solved.tableau->upper_bound_rows.size() ? solved.tableau->upper_bound_rows[j] : std::nullopt;
    if (!bound_row || !std::isfinite(b.upper[j])) continue;
    const core::CellRef& c = m.variables[j];
    const auto range = t.rhs_range(*bound_row).value_or(std::pair{0.0, 0.0});
    constraint_rows.push_back({Value::text(absolute_ref(c.row, c.col) + " upper bound"),
                               Value::text(cell_label(sheet, c.row, c.col) + " upper bound"), report_number(x[j]),
                               report_number(s * t.row_dual(*bound_row).value_or(0.0)), report_number(b.upper[j]),
                               report_number_capped(range.first), report_number_capped(range.second)});
  }
  report_table(cells, row + 1,
               {"Cell", "Name", "Cell Value", "Shadow Price", "Constraint RHS", "Allowable Increase",
                "Allowable Decrease"},
               constraint_rows);
  return cells;
}

// ---- writing ----

CommandResult<std::vector<std::string>> write_solver_reports(Engine& engine, const std::vector<SolverReportKind>& kinds,
                                                             const ReportInputs& inputs) {
  // Builds every report in memory first and then inserts all the sheets in one edit, so a report
  // that cannot be built leaves the workbook unchanged.
  if (kinds.empty()) return std::vector<std::string>{};
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  if (wb.protected_structure) return CommandError::failed("The workbook is protected and cannot be changed.");
  const model::Sheet* sheet = wb.sheet(inputs.model.sheet);
  if (sheet == nullptr) return CommandError::failed("no such sheet");
  struct Built {
    std::string name;
    std::vector<ReportCell> cells;
  };
  std::vector<Built> built;
  for (SolverReportKind kind : kinds) {
    ReportBuild result;
    switch (kind) {
      case SolverReportKind::Answer: result = build_answer_report(*doc, *sheet, inputs); break;
      case SolverReportKind::Sensitivity: result = build_sensitivity_report(*doc, *sheet, inputs); break;
      case SolverReportKind::Limits: result = build_limits_report(*doc, *sheet, inputs); break;
    }
    if (const std::string* message = std::get_if<std::string>(&result)) return CommandError::failed(*message);
    std::optional<std::string> name;
    // Takes the lowest free number. Names chosen earlier in this call are checked as well, since
    // those sheets are not in the workbook yet. If "Answer Report 1" exists, the next one is
    // "Answer Report 2".
    for (int k = 1; k <= 10000 && !name; ++k) {
      std::string candidate = std::string(kind_word(kind)) + " Report " + std::to_string(k);
      const bool taken = wb.sheet_index_by_name(candidate).has_value() ||
                         std::any_of(built.begin(), built.end(), [&](const Built& b) {
                           return core::equals_ascii_ci(b.name, candidate);
                         });
      if (!taken) name = std::move(candidate);
    }
    if (!name) return CommandError::failed("Too many report sheets.");
    built.push_back({std::move(*name), std::move(std::get<std::vector<ReportCell>>(result))});
  }
  // The model's sheet index before the insertion; the shifts below are all measured from it. The
  // inputs are not updated, so model.sheet still holds this old index afterwards.
  const std::uint64_t p = inputs.model.sheet;
  const std::uint64_t count = built.size();
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    model::Workbook& w = ctx.workbook;
    // Starts from style 0, the one plain report cells use, so bold cells differ from them only in
    // weight.
    model::Style bold_style = w.styles.get(0);
    bold_style.font.bold = true;
    const model::StyleId bold = w.styles.intern(bold_style);
    for (std::size_t i = 0; i < built.size(); ++i) {
      model::Sheet s = model::Sheet::new_named(built[i].name);
      for (const ReportCell& c : built[i].cells) {
        s.set_cell(c.row, c.col, model::Cell{c.value, nullptr, c.bold ? bold : model::StyleId{0}});
      }
      static constexpr float kWidths[] = {14, 110, 140, 120, 120, 120, 120, 120};
      for (std::uint32_t col = 0; col < 8; ++col) s.cols[col].size = kWidths[col];
      // Places the reports just before the model's sheet in the order requested: with p = 2 and
      // two reports they become sheets 2 and 3, and the model's sheet moves to 4.
      const std::uint64_t at = std::min<std::uint64_t>(p + i, w.sheet_count());
      w.sheets.insert(w.sheets.begin() + static_cast<std::ptrdiff_t>(at), model::make_sheet_block(std::move(s)));
    }
    for (model::DefinedName& name : w.names) {
      // Scopes are sheet indices, so names on the model's sheet and those after it must move by
      // the number of inserted sheets to stay with their sheet. This is done once, after all
      // insertions.
      if (name.scope && *name.scope >= p) *name.scope += count;
    }
    // The same shift keeps the sheet that was active active, rather than switching to a report.
    if (w.active_sheet >= p) w.active_sheet += count;
    ctx.structure_changed = true;
    ctx.full_recalc = true;
    return JsonValue();
  }));
  Document* d = engine.active_document_mut();
  // The selections are a list parallel to the sheets, so each new sheet gets an entry at the same
  // position; without it the later sheets would pick up their neighbours' selections.
  for (std::size_t i = 0; i < built.size(); ++i) {
    const std::size_t at = std::min<std::size_t>(p + i, d->sheet_selections.size());
    d->sheet_selections.insert(d->sheet_selections.begin() + static_cast<std::ptrdiff_t>(at), Selection::at_cell(0, 0));
  }
  std::vector<std::string> names;
  for (Built& b : built) names.push_back(std::move(b.name));
  return names;
}

}  // namespace tabloom::engine::solver
