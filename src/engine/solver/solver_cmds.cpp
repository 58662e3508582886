// The Solver commands: data.solver (solve a model and write the solution,
// the saved model and reports back in one change) and data.solverReport.
#include "calc/state.h"
#include "engine/solver/internal/solver_handlers.h"

#include <cmath>

#include "calc/eval_stack.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/progress.h"
#include "engine/solver/dispatch.h"
#include "engine/solver/reports.h"
#include "engine/solver/saved_names.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;
using namespace solver;

namespace {

constexpr std::string_view kStopped = "Solver was stopped; nothing was changed.";
constexpr std::string_view kNeedsOptimum = "A completed Simplex LP optimum is required.";

// JSON has no way to write NaN or infinity, so such a result goes out as null.
JsonValue number_or_null(double x) { return std::isfinite(x) ? JsonValue(x) : JsonValue(); }

// x[i] belongs to model.variables[i]. The loop ends with the shorter of the two lists, so a short
// x leaves the last variables out of the object instead of being read past its end.
JsonValue values_object(const SolverModel& model, const std::vector<double>& x) {
  JsonValue out = JsonValue::object();
  for (std::size_t i = 0; i < model.variables.size() && i < x.size(); ++i) {
    out.set_ordered(model.variables[i].to_a1(), number_or_null(x[i]));
  }
  return out;
}

// The order of model.variables fixes the order of the result, which the start, solution and
// original vectors rely on. An entry may be non-finite; solver_solve replaces such entries before
// it uses them as a start.
std::vector<double> current_values(const model::Sheet& sheet, const SolverModel& model) {
  std::vector<double> v;
  for (const core::CellRef& c : model.variables) v.push_back(value_as_solver_number(sheet.value_at(c.row, c.col)));
  return v;
}

// Parameters laid over the active sheet's saved model.
JsonValue merged_over(JsonValue base, const JsonValue& params) {
  // The merge is one level deep: a `constraints` list in params replaces the saved list as a
  // whole, while keys that params lacks keep their saved values. Params that aren't an object
  // leave the base unchanged.
  if (params.is_object()) {
    for (const JsonValue::Member& m : params.members()) base.set(m.first, m.second);
  }
  return base;
}

// Keeps what is needed once the evaluator is gone. objective stays empty when the solve was
// stopped, found no solution or proved not linear, so a number in it was evaluated at
// result.outcome.x.
struct SolveRun {
  SolveResult result;
  std::uint64_t evaluations = 0;
  std::optional<double> objective;
  bool stopped = false;
};

// The solve runs on a thread with the evaluation stack, so that each trial
// recalculates in place rather than starting a thread of its own. A host
// whose progress sink must hear from the command's own thread (where a
// desktop program keeps its window and its Stop button alive) keeps the
// solve there instead, and each trial evaluates on a large-stack thread as
// any recalculation does.
SolveRun run_solve(const Engine& engine, const Document& doc, const SolverModel& model, const BoundAnalysis& bounds,
                   const std::vector<double>& start) {
  SolverEvaluator evaluator(doc, model, bounds);
  ProgressTracker tracker(engine, "Solver", model.max_evaluations);
  // The tracker answers whether to go on and the evaluator asks whether to stop, hence the
  // negation. The lambda refers to the tracker on this stack frame, which outlives the solve.
  evaluator.set_stop_check([&](std::uint64_t evaluations) { return !tracker.update(evaluations); });
  SolveRun run;
  auto work = [&] {
    run.result = solve_model(evaluator, model,
                             SolveInputs{model.goal, start, bounds.lower, bounds.upper, bounds.integer, bounds.all_different});
    // Read before the final objective is evaluated below, so that extra evaluation isn't part of
    // the reported count.
    run.evaluations = evaluator.evaluations();
    run.stopped = evaluator.stopped();
    // A Solved outcome that is flagged not_linear doesn't count as a solution; solver_solve
    // applies the same test before it takes x.
    const bool has_solution = run.result.outcome.kind == SolveOutcome::Kind::Solved && !run.result.not_linear;
    if (has_solution && !run.stopped) run.objective = evaluate_final_objective(evaluator, run.result.outcome.x);
  };
  if (engine.progress && !engine.progress->reports_on_any_thread()) {
    work();
  } else {
    evaluator.context().set_evaluation_thread(calc::EvaluationThread::Caller);
    // work writes to run through a reference and run is read just below, so this call has to have
    // finished the work when it returns.
    calc::run_on_evaluation_stack(work);
  }
  // Moves the progress to its full amount even if the solve needed fewer evaluations. The answer
  // is ignored: a stop asked for at this point no longer changes run.stopped.
  tracker.update(model.max_evaluations);
  return run;
}

}  // namespace

// Whatever can be refused from the parameters, the bounds or the sheet is refused before the
// search, and a stopped search returns before the edit. A failure up to there needs no roll-back.
CommandResult<JsonValue> solver_solve(Engine& engine, const JsonValue& given) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const std::uint64_t active = active_sheet_index(*doc->workbook);
  JsonValue params = given;
  // The saved model is the base and the given parameters win, so {saved: true, keep: false} solves
  // the stored model without writing the solution to the cells.
  if (arg_bool(given, "saved").value_or(false)) {
    std::optional<JsonValue> saved = saved_solver_params(*doc->workbook, active);
    if (!saved) return CommandError::failed("This sheet has no saved Solver model.");
    params = merged_over(std::move(*saved), given);
  }
  // Three keys are accepted for the objective, and one that holds only white space counts as
  // missing.
  bool has_objective = false;
  for (std::string_view key : {"objective", "setObjective", "set"}) {
    if (std::optional<std::string> s = arg_str(params, key); s && !core::trim_white_space(*s).empty()) has_objective = true;
  }
  // Without an objective nothing is solved: the host is asked to open the dialog, and the reply
  // carries the sheet's saved model, or null, to fill it with.
  if (!has_objective) {
    engine.push_host_request(HostRequest::open_dialog("solver", JsonValue::object()));
    JsonValue out = JsonValue::object();
    std::optional<JsonValue> saved = saved_solver_params(*doc->workbook, active);
    out.set_ordered("model", saved ? std::move(*saved) : JsonValue());
    return out;
  }
  YXO_CMD_ASSIGN_OR_RETURN(SolverModel model, build_solver_model(engine, params));
  // The two switches are independent: keep governs the variable cells, saveModel the hidden names.
  // With keep off and saveModel on, the model is stored while the cells stay as they were.
  const bool keep = arg_bool(params, "keep").value_or(true);
  const bool save_model = arg_bool(params, "saveModel").value_or(true);
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<std::vector<SolverReportKind>> reports,
                           parse_solver_reports("data.solver", params));
  const BoundAnalysis bounds = analyse_bounds(model);
  const bool wants_sensitivity =
      reports && std::find(reports->begin(), reports->end(), SolverReportKind::Sensitivity) != reports->end();
  // Tested ahead of the search, so a model that can't have a sensitivity report fails at once. A
  // solve that merely misses the optimum is treated more mildly below: the report is skipped and
  // the command succeeds.
  if (wants_sensitivity) {
    if (std::optional<std::string> reason = sensitivity_unavailable_reason(model, bounds)) {
      return CommandError::failed(*reason);
    }
  }
  const model::Sheet* sheet = doc->workbook->sheet(model.sheet);
  if (sheet == nullptr) return CommandError::failed("no such sheet");
  std::vector<double> start = current_values(*sheet, model);
  // The search needs finite starting numbers. The reply's `original` map is built from the same
  // vector, so it shows 0 for such a cell too.
  for (double& v : start) {
    if (!std::isfinite(v)) v = 0.0;
  }
  // One open side is enough to refuse: a variable with only A1 >= 0 has a finite lower bound but
  // an infinite upper one.
  if (model.method == SolverMethod::Evolutionary && model.options.require_bounds) {
    for (std::size_t i = 0; i < start.size(); ++i) {
      if (!std::isfinite(bounds.lower[i]) || !std::isfinite(bounds.upper[i])) {
        return CommandError::failed(
            "The Evolutionary method needs a lower and an upper bound on every variable cell (constraints such as "
            "\"A1:A3 <= 10\"), or requireBounds: false.");
      }
    }
  }
  const SolveRun run = run_solve(engine, *doc, model, bounds, start);
  if (run.stopped) return CommandError::failed(std::string(kStopped));
  const OutcomeStatus status = outcome_status(run.result, model.method);
  std::optional<std::vector<double>> solution;
  if (run.result.outcome.kind == SolveOutcome::Kind::Solved && !run.result.not_linear) {
    solution = run.result.outcome.x;
  }
  // True whenever a solution is written back, even if its values equal the ones already in the
  // cells.
  const bool changed = keep && solution.has_value();
  // The outcome is looked at first, so the model's own obstacle is given as the reason only when
  // an optimum was reached.
  std::optional<std::string> sensitivity_reason;
  if (status.status != "optimal") {
    sensitivity_reason = std::string(kNeedsOptimum);
  } else {
    sensitivity_reason = sensitivity_unavailable_reason(model, bounds);
  }

  // The document as it was, to put back when a later step fails: the
  // command then changes nothing at all.
  const WorkbookRef workbook_before = doc->workbook;
  const bool has_reports = reports && !reports->empty() && solution;
  std::optional<calc::CalcState> calc_before;
  // The copy is made only if reports will follow an edit of this command, the one case in which
  // the roll-back below has something to restore.
  if (has_reports && (changed || save_model)) calc_before = *doc->calc;
  if (changed || save_model) {
    YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
      if (changed) {
        YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, model.sheet));
        for (std::size_t i = 0; i < model.variables.size(); ++i) {
          const core::CellRef& c = model.variables[i];
          // The new cell has a value and no formula, so a formula in a variable cell is replaced;
          // the style is carried over from the old cell.
          target->set_cell(c.row, c.col, model::Cell{solver_trial_value((*solution)[i]), nullptr, target->style_at(c.row, c.col)});
        }
        for (const core::CellRef& c : model.variables) ctx.note_changed_cell(model.sheet, c.row, c.col);
      }
      // This doesn't depend on a solution: an infeasible model is saved as well, in the same edit
      // as any cell values.
      if (save_model) save_solver_model_names(ctx.workbook, model);
      return JsonValue();
    }));
  }
  // The pointer was taken before the edit, so it is fetched again and the reply describes the
  // workbook as the edit left it.
  YXO_CMD_ASSIGN_OR_RETURN(doc, engine.active_document_or_err());
  JsonValue out = JsonValue::object();
  out.set_ordered("changed", changed);
  out.set_ordered("evaluations", run.evaluations);
  out.set_ordered("message", std::string(status.message));
  out.set_ordered("model", solver_model_params(*doc->workbook, model));
  out.set_ordered("objective", solution && run.objective ? number_or_null(*run.objective) : JsonValue());
  out.set_ordered("original", values_object(model, start));
  out.set_ordered("sensitivityAvailable", !sensitivity_reason.has_value());
  out.set_ordered("sensitivityUnavailableReason", sensitivity_reason ? JsonValue(*sensitivity_reason) : JsonValue());
  out.set_ordered("status", std::string(status.status));
  out.set_ordered("values", solution ? values_object(model, *solution) : JsonValue::object());
  if (reports) {
    std::vector<SolverReportKind> kinds = *reports;
    JsonValue skipped = JsonValue::array();
    // erase returns how many entries it removed, so a skipped entry appears only if the report was
    // asked for.
    if (status.status != "optimal" && std::erase(kinds, SolverReportKind::Sensitivity) > 0) {
      JsonValue entry = JsonValue::object();
      entry.set_ordered("reason", std::string(kNeedsOptimum));
      entry.set_ordered("report", "sensitivity");
      skipped.push_back(std::move(entry));
    }
    if (!solution) {
      // On an infeasible model, ["answer"] gives an empty `reports` list, whereas ["sensitivity"]
      // alone leaves kinds empty and gives just `skippedReports`.
      if (!kinds.empty()) out.set_ordered("reports", JsonValue::array());
    } else {
      ReportInputs inputs{start, *solution, std::string(status.message), model, bounds, model.max_evaluations};
      CommandResult<std::vector<std::string>> names = write_solver_reports(engine, kinds, inputs);
      if (!names.ok()) {
        // Roll the write-back back as well: a failed command leaves the
        // document, its undo history and its journal as they were.
        if (Document* d = engine.active_document_mut(); d != nullptr && calc_before) {
          // Both parts go back together, as the edit may have changed the cells and their
          // calculated results.
          d->workbook = workbook_before;
          *d->calc = std::move(*calc_before);
        }
        return std::move(names).take_error();
      }
      JsonValue list = JsonValue::array();
      for (const std::string& n : names.value()) list.push_back(n);
      out.set_ordered("reports", std::move(list));
    }
    if (!skipped.items().empty()) out.set_ordered("skippedReports", std::move(skipped));
  }
  return out;
}

namespace {

// The cells of a values or original map, each replacing one variable's value.
CommandStatus read_cell_map(const JsonValue& params, std::string_view key, const SolverModel& model,
                            std::vector<double>& values) {
  constexpr std::string_view kReport = "data.solverReport";
  // The key must be present in params; solver_report looks for it before each call. values must
  // already hold one number per variable, since entries are replaced by position.
  const JsonValue* map = params.find(key);
  if (!map->is_object()) return CommandError::invalid_params(kReport, backticked(key) + " must map cells to numbers");
  for (const JsonValue::Member& m : map->members()) {
    std::string text = m.first;
    std::erase(text, '$');
    const std::optional<core::CellRef> cell = core::CellRef::parse_a1(text);
    if (!cell) return CommandError::invalid_params(kReport, "not a cell: `" + m.first + "`");
    auto it = std::find(model.variables.begin(), model.variables.end(), *cell);
    if (it == model.variables.end()) return CommandError::invalid_params(kReport, "`" + m.first + "` is not a variable cell");
    if (!m.second.is_number() || !std::isfinite(m.second.as_number().as_f64())) {
      return CommandError::invalid_params(kReport, "`" + std::string(key) + "." + m.first + "` must be a number");
    }
    // With variables B2, B3 and B4, the map {"B3": 7} sets values[1] to 7 and leaves the other two
    // as the caller filled them.
    values[static_cast<std::size_t>(it - model.variables.begin())] = m.second.as_number().as_f64();
  }
  return CommandOk{};
}

}  // namespace

// Nothing is solved here: the values reported are the caller's or those in the cells now. Only the
// reports are written; the variable cells and the saved model aren't touched by this function.
CommandResult<JsonValue> solver_report(Engine& engine, const JsonValue& params) {
  constexpr std::string_view kReport = "data.solverReport";
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<std::vector<SolverReportKind>> kinds, parse_solver_reports(kReport, params));
  if (!kinds) return CommandError::invalid_params(kReport, "missing `reports` (answer, limits)");
  if (kinds->empty()) return CommandError::invalid_params(kReport, "`reports` is empty (answer, limits)");
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  JsonValue model_params;
  // A given model is used alone, without the saved one. If it is missing or null, the command's
  // parameters are laid over the saved model, or over an empty object if the sheet has none, and
  // build_solver_model judges the result.
  if (const JsonValue* given = params.find("model"); given != nullptr && !given->is_null()) {
    if (!given->is_object()) return CommandError::invalid_params(kReport, "`model` must be data.solver params");
    model_params = *given;
  } else {
    model_params = merged_over(saved_solver_params(*doc->workbook, active_sheet_index(*doc->workbook))
                                   .value_or(JsonValue::object()),
                               params);
  }
  YXO_CMD_ASSIGN_OR_RETURN(SolverModel model, build_solver_model(engine, model_params));
  const BoundAnalysis bounds = analyse_bounds(model);
  if (std::find(kinds->begin(), kinds->end(), SolverReportKind::Sensitivity) != kinds->end()) {
    if (std::optional<std::string> reason = sensitivity_unavailable_reason(model, bounds)) {
      return CommandError::failed(*reason);
    }
  }
  const model::Sheet* sheet = doc->workbook->sheet(model.sheet);
  if (sheet == nullptr) return CommandError::failed("no such sheet");
  const std::vector<double> current = current_values(*sheet, model);
  std::vector<double> values = current;
  if (params.find("values") != nullptr) YXO_CMD_TRY(read_cell_map(params, "values", model, values));
  // If no `original` is given, it equals the reported values, not the cells. If one is given, it
  // starts from the cells again, so variables missing from that map show their current cell value.
  std::vector<double> original = values;
  if (params.find("original") != nullptr) {
    original = current;
    YXO_CMD_TRY(read_cell_map(params, "original", model, original));
  }
  std::uint64_t max_evaluations = kDefaultMaxEvaluations;
  // The limit of 1e18 comes before the cast because converting a double beyond the integer's range
  // is undefined. A fraction is cut, 250.7 to 250, before the cap applies; numbers below 1 and NaN
  // leave the default.
  if (std::optional<double> v = arg_f64(model_params, "maxEvaluations"); v && *v >= 1) {
    max_evaluations = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::min(*v, 1e18)), kMaxEvaluationsCap);
  }
  std::string message = arg_str(params, "message").value_or("");
  message = core::utf8_prefix(message, 500);
  ReportInputs inputs{original, values, message, model, bounds, max_evaluations};
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<std::string> names, write_solver_reports(engine, *kinds, inputs));
  JsonValue list = JsonValue::array();
  for (const std::string& n : names) list.push_back(n);
  JsonValue out = JsonValue::object();
  out.set_ordered("sheets", std::move(list));
  return out;
}

}  // namespace tabloom::engine
