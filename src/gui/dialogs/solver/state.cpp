// The Solver Parameters and Solver Results dialogs.
#include "gui/dialogs/solver/internal/state.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/solver/model.h"
#include "engine/solver/saved_names.h"
#include "gui/i18n/composed_messages.h"
#include "gui/i18n/translate.h"
#include "gui/internal/refusal_text.h"
#include "gui/state/internal/user_messages.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/dialogs/host/internal/long_run.h"
#include "gui/dialogs/host/internal/pick.h"
#include "gui/internal/app_commands.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

constexpr std::string_view kSolverTitle = "Solver";
// The undo label of a solve (the command's label without its "…").
constexpr std::string_view kSolveUndoLabel = "Solver";

std::string solver_trimmed(std::string_view text) { return std::string(core::trim_white_space(text)); }

// Assigns the single message box, so a newer message replaces one that is still set.
void solver_tell(UserMessages& messages, std::string text) {
  messages.message_box = MessageBox{std::string(kSolverTitle), std::move(text)};
}

// The three commands over the worksheet's model share this path: a failure
// is shown under "Solver".
core::Result<JsonValue> run_solver_model_command(const DialogContext& ctx, std::string_view id, JsonValue params) {
  // Load Model and Reset come through here. Save Model runs its command itself, because one of its
  // failures becomes a confirmation instead of a message.
  core::Result<JsonValue> r = with_error_text(ctx.commands.run_action(id, std::move(params)));
  if (!r.ok()) solver_tell(ctx.messages, user_error_text(r.error()));
  return r;
}

}  // namespace

const std::vector<std::string>& solver_operators() {
  static const std::vector<std::string> ops = {"<=", "=", ">=", "int", "bin", "dif"};
  return ops;
}

// Tests for the three operators without a right side, so any other text, even one not in the list,
// counts as taking one.
bool solver_operator_takes_rhs(std::string_view op) { return op != "int" && op != "bin" && op != "dif"; }

namespace {

std::string_view method_description(engine::solver::SolverMethod method) {
  switch (method) {
    case engine::solver::SolverMethod::GrgNonlinear:
      return "GRG Nonlinear: a local optimum of a smooth model, from the current values.";
    case engine::solver::SolverMethod::SimplexLp:
      return "Simplex LP: for linear models; integer, binary, and AllDifferent constraints by branch and bound.";
    case engine::solver::SolverMethod::Evolutionary:
      return "Evolutionary: a genetic search for models that aren't smooth; every variable cell needs bounds.";
  }
  // Reached only for a value outside the cases above; the method then has an empty description.
  return {};
}

}  // namespace

// The engine's methods in its order; the first is the one a new model starts with.
const std::vector<SolverMethod>& solver_methods() {
  // Built once, on the first call. The entries hold views of the engine's row texts, so those
  // texts must live as long as this list.
  static const std::vector<SolverMethod> methods = [] {
    std::vector<SolverMethod> out;
    for (const engine::solver::SolverMethodRow& row : engine::solver::solver_method_rows()) {
      out.push_back({row.id, row.name, method_description(row.method)});
    }
    return out;
  }();
  return methods;
}

const SolverMethod& solver_method(std::string_view id) {
  for (const SolverMethod& m : solver_methods()) {
    if (m.id == id) return m;
  }
  // Relies on the engine listing at least one method; `front()` on an empty list would be
  // undefined.
  return solver_methods().front();
}

const std::vector<SolverOption>& solver_options() {
  // Each key must also be a name in `SolverOptionValues::visit` with a JSON value behind it:
  // `open_solver_options` dereferences `option(key)` without a null test. The defaults are texts
  // because they fill the same boxes the user types in.
  static const std::vector<SolverOption> options = {
      {"maxEvaluations", "Max Evaluations:", "20000", "All Methods"},
      {"integerOptimality", "Integer Optimality (%):", "0", "All Methods"},
      {"convergence", "Convergence:", "0.0001", "Evolutionary"},
      {"mutationRate", "Mutation Rate:", "0.075", "Evolutionary"},
      {"populationSize", "Population Size:", "100", "Evolutionary"},
      {"randomSeed", "Random Seed:", "0", "Evolutionary"},
      {"generationsWithoutImprovement", "Maximum Generations without Improvement:", "50", "Evolutionary"},
  };
  return options;
}

const std::vector<SolverReport>& solver_reports() {
  // Each key must be known to `SolverResultsDialog::report`, whose result `solver_results_ok`
  // dereferences unchecked. The order here is the order in which the reports are requested.
  static const std::vector<SolverReport> reports = {{"answerReport", "Answer", "answer"},
                                                     {"sensitivityReport", "Sensitivity", "sensitivity"},
                                                     {"limitsReport", "Limits", "limits"}};
  return reports;
}

std::optional<JsonValue>* SolverOptionValues::option(std::string_view key) {
  std::optional<JsonValue>* out = nullptr;
  // Walks all members through `visit` and compares names. The type test leaves out
  // `require_bounds`, which is an optional bool and could not be returned through this pointer
  // type.
  visit([&](std::string_view name, auto& member) {
    if constexpr (std::is_same_v<std::decay_t<decltype(member)>, std::optional<JsonValue>>) {
      if (name == key) out = &member;
    }
  });
  return out;
}

JsonValue to_json(const SolverOptionValues& options) {
  JsonValue out = JsonValue::object();
  // `visit` is not a const method, so the writer runs over a copy.
  SolverOptionValues copy = options;
  copy.visit(dialog_json::Writer{&out});
  return out;
}

bool from_json(const JsonValue& json, SolverOptionValues& options) {
  if (!json.is_object()) return false;
  // Reads into a fresh object and replaces `options` only at the end. A known key with a value of
  // the wrong kind returns false and leaves `options` as it was; an unknown key is skipped.
  // Options missing from the JSON end up unset instead of keeping their old value.
  SolverOptionValues read;
  for (const JsonValue::Member& m : json.members()) {
    dialog_json::Reader reader{m.first, &m.second};
    read.visit(reader);
    if (reader.found && !reader.accepted) return false;
  }
  options = std::move(read);
  return true;
}

SolverDialog* solver_dialog_of(DialogState& dialog) { return dialog.typed<SolverDialog>(); }
const SolverDialog* solver_dialog_of(const DialogState& dialog) { return dialog.typed<SolverDialog>(); }
SolverResultsDialog* solver_results_dialog_of(DialogState& dialog) { return dialog.typed<SolverResultsDialog>(); }

// The result points into this object, so a caller can read or set the check box through it; null
// for an unknown key.
std::optional<bool>* SolverResultsDialog::report(std::string_view key) {
  if (key == "answerReport") return &answer_report;
  if (key == "sensitivityReport") return &sensitivity_report;
  if (key == "limitsReport") return &limits_report;
  return nullptr;
}

core::Status open_solver_dialog(const DialogContext& ctx, const ViewRow& row, const JsonValue& params) {
  const engine::Document* doc = ctx.engine.active_document();
  SolverDialog solver;
  // The defaults are set first and the saved model is laid over them. With B7 active and a saved
  // objective of D4 the dialog shows D4; a key the saved model lacks keeps its default.
  solver.objective = doc != nullptr ? doc->selection.active.to_a1() : std::string();
  solver.method = std::string(solver_methods().front().id);
  if (doc != nullptr) {
    if (std::optional<JsonValue> saved = engine::solver::saved_solver_params(*doc->workbook, doc->workbook->active_sheet);
        saved && saved->is_object()) {
      // A saved model holds the dialog's keys alone, each of its kind.
      for (const JsonValue::Member& m : saved->members()) (void)solver.set(m.first, m.second);
    }
  }
  DialogState d = DialogState::custom(row.id, row.title, JsonValue::object());
  d.model = std::make_unique<SolverDialog>(std::move(solver));
  // The reference fields, so that the collapsed bar of a pick shows its label.
  for (const auto& [key, label] : {std::pair{"objective", "Set Objective:"},
                                   {"variables", "By Changing Variable Cells:"},
                                   {"newLhs", "Cell Reference:"},
                                   {"newRhs", "Constraint:"},
                                   {"saveAt", "Save at:"},
                                   {"loadFrom", "Load from:"}})
    d.fields.push_back(make_field(FieldKind::Reference, key, label));
  if (params.is_object()) {
    // Has to run after the model is attached to `d`, because `open_solver_options` finds its state
    // there. It also replaces the title taken from the row.
    if (const JsonValue* o = params.find("optionsView"); o != nullptr && o->is_bool() && o->as_bool())
      open_solver_options(d);
  }
  ctx.dialog = std::move(d);
  return core::ok_status();
}

std::vector<std::string> solver_constraint_texts(const SolverDialog& s) {
  std::vector<std::string> out;
  // Gives one text for each constraint in the same order, so a position in the shown list is the
  // index `delete_solver_constraint` expects.
  for (const JsonValue& v : s.constraints) out.push_back(v.is_string() ? v.as_string() : core::json::to_string(v));
  return out;
}

bool add_solver_constraint(SolverDialog& s) {
  const std::string lhs = solver_trimmed(s.new_lhs.value_or(""));
  if (lhs.empty()) return false;
  // With " B1 ", "<=" and " 10 " the stored text is "B1 <= 10". With "int" the right box is
  // ignored and the text is "B1 int".
  const std::string rhs = solver_operator_takes_rhs(s.new_op) ? " " + solver_trimmed(s.new_rhs.value_or("")) : std::string();
  s.constraints.emplace_back(lhs + " " + s.new_op + rhs);
  // Only the two text boxes are emptied; the chosen operator stays for the next constraint.
  s.new_lhs = "";
  s.new_rhs = "";
  return true;
}

bool delete_solver_constraint(SolverDialog& s, std::size_t index) {
  // Erasing at or past the end would be undefined, so an index equal to the size is refused too.
  if (index >= s.constraints.size()) return false;
  s.constraints.erase(s.constraints.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

bool is_solver_options_view(const DialogState& d) {
  const SolverDialog* s = solver_dialog_of(d);
  // A view flag that was never set counts as the parameters view.
  return s != nullptr && s->options_view.value_or(false);
}

void open_solver_options(DialogState& d) {
  SolverDialog* s = solver_dialog_of(d);
  if (s == nullptr) return;
  for (const SolverOption& o : solver_options()) {
    std::optional<JsonValue>& value = *s->options.option(o.key);
    // Fills only what is unset, so a number from a loaded model stays a number and is not replaced
    // by the default text.
    if (!value) value = JsonValue(std::string(o.default_text));
  }
  if (!s->options.require_bounds) s->options.require_bounds = true;
  // Taken after the defaults are filled in, so Cancel returns to a complete set. If Max
  // Evaluations was unset, it becomes "20000" here; typing "500" and cancelling gives "20000"
  // again, not an unset option.
  s->options_backup = s->options;
  s->options_view = true;
  d.title = "Solver Options";
}

// Serves both ways out of the view. On its own it keeps the edits, which makes it the OK path;
// Cancel restores the old values before calling it.
void return_to_solver_parameters(DialogState& d) {
  if (SolverDialog* s = solver_dialog_of(d)) {
    s->options_view = false;
    s->options_backup.reset();
  }
  d.title = "Solver Parameters";
}

void leave_solver_options_view(DialogState& d) {
  // The values must be put back before the next call, which discards the backup.
  if (SolverDialog* s = solver_dialog_of(d); s != nullptr && s->options_backup) s->options = *s->options_backup;
  return_to_solver_parameters(d);
}

JsonValue solver_model_params(const SolverDialog& s) {
  const JsonValue all = s.values();
  JsonValue model = JsonValue::object();
  // The list picks out the model and leaves the constraint editor's boxes, the two model cells and
  // the view state behind. A new model key has to be added here as well, or it is neither saved
  // nor sent to the solve.
  for (const char* key : {"objective", "goal", "value", "variables", "constraints", "nonNegative", "method",
                          "populationSize", "mutationRate", "randomSeed", "requireBounds", "convergence",
                          "generationsWithoutImprovement", "maxEvaluations", "integerOptimality"}) {
    if (const JsonValue* v = all.find(key)) model.set(key, *v);
  }
  return model;
}

namespace {

constexpr std::string_view kDialogGone = "The workbook or sheet of this dialog is gone.";

}  // namespace

core::Result<JsonValue> solver_save_model(const DialogContext& ctx, DialogState& d) {
  SolverDialog* s = solver_dialog_of(d);
  if (s == nullptr) return core::make_error("the Solver Parameters dialog is not open");
  // Must succeed before the command runs; otherwise the method ends with the dialog's state
  // unchanged.
  if (!select_dialog_reference(ctx, d)) return core::make_error(std::string(kDialogGone));
  const std::string at = s->save_at.value_or("");
  JsonValue p = JsonValue::object();
  p.set("to", at);
  p.set("model", solver_model_params(*s));
  p.set("overwrite", s->save_overwrite_confirm.value_or(false));
  core::Result<JsonValue> r = with_error_text(ctx.commands.run_action("data.solverSaveModel", std::move(p)));
  if (!r.ok()) {
    // The refusal is recognised by its wording, so this text must stay in step with the command's
    // error. The first Save sends overwrite false and, if refused, sets the flag without a message
    // box; the next Save sends true.
    if (r.error().find("already holds data") != std::string::npos) s->save_overwrite_confirm = true;
    else
      solver_tell(ctx.messages, user_error_text(r.error()));
    return r;
  }
  // The consent covers one save. After a success, the next Save onto existing data is refused once
  // again.
  s->save_overwrite_confirm.reset();
  solver_tell(ctx.messages, i18n::fill_placeholders(i18n::kSolverModelSavedMessage, {{"cell", at}}));
  return r;
}

core::Result<JsonValue> solver_load_model(const DialogContext& ctx, DialogState& d) {
  SolverDialog* s = solver_dialog_of(d);
  if (s == nullptr) return core::make_error("the Solver Parameters dialog is not open");
  if (!select_dialog_reference(ctx, d)) return core::make_error(std::string(kDialogGone));
  JsonValue p = JsonValue::object();
  // An unset box is sent as an empty text and left to the command to judge.
  p.set("from", s->load_from.value_or(""));
  core::Result<JsonValue> r = run_solver_model_command(ctx, "data.solverLoadModel", std::move(p));
  if (!r.ok()) return r;
  const JsonValue* model = r.value().is_object() ? r.value().find("model") : nullptr;
  if (model == nullptr || !model->is_object()) {
    std::string text =
        i18n::fill_placeholders(i18n::kSolverNoModelReadMessage, {{"range", s->load_from.value_or("")}});
    solver_tell(ctx.messages, text);
    return core::make_error(std::move(text));
  }
  // The options are cleared so that old ones do not mix with the loaded model: a population size
  // typed earlier is gone if the model has none. The other fields keep their value when the model
  // lacks their key.
  s->options = SolverOptionValues{};
  for (const JsonValue::Member& m : model->members()) (void)s->set(m.first, m.second);
  // The constraint editor goes back to its starting state, and an overwrite confirmation given
  // before the load no longer counts.
  s->new_op = "<=";
  s->new_lhs = "";
  s->new_rhs = "";
  s->save_overwrite_confirm.reset();
  solver_tell(ctx.messages, "Saved model loaded into Solver Parameters.");
  return r;
}

core::Result<JsonValue> solver_reset(const DialogContext& ctx, DialogState& d) {
  SolverDialog* s = solver_dialog_of(d);
  if (s == nullptr) return core::make_error("the Solver Parameters dialog is not open");
  if (!select_dialog_reference(ctx, d)) return core::make_error(std::string(kDialogGone));
  // The command runs before any field is cleared, so a failed reset leaves the dialog as it was.
  core::Result<JsonValue> r = run_solver_model_command(ctx, "data.solverReset", JsonValue::object());
  if (!r.ok()) return r;
  s->options = SolverOptionValues{};
  s->objective.clear();
  s->variables.clear();
  s->constraints.clear();
  // The goal and value repeat the initial values in the `SolverDialog` declaration, and the method
  // is the one a new dialog starts with; keep them in step.
  s->goal = "max";
  s->value = JsonValue(std::string("0"));
  s->method = std::string(solver_methods().front().id);
  s->save_overwrite_confirm.reset();
  solver_tell(ctx.messages, "Saved Solver model reset for this worksheet.");
  return r;
}

core::Result<JsonValue> solver_solve(const DialogContext& ctx, DialogState& d) {
  const SolverDialog* s = solver_dialog_of(d);
  if (s == nullptr) return core::make_error("the Solver Parameters dialog is not open");
  // Checked before the dialog's sheet is selected, so a blank objective has no side effect.
  if (solver_trimmed(s->objective).empty()) return core::make_error("Set Objective: is empty.");
  if (!select_dialog_reference(ctx, d)) return core::make_error(std::string(kDialogGone));
  // The solve runs on a worker; its answer opens Solver Results.
  core::Result<JsonValue> started = ctx.commands.start_long_run(
      d, "data.solver", solver_model_params(*s),
      [](const DialogContext& ctx, DialogState* dialog, const core::Result<JsonValue>& r) {
        // Runs when the solve has ended, and `dialog` may be null by then; the message box then
        // takes a fixed title.
        if (!r.ok()) {
          ctx.messages.message_box = MessageBox{dialog != nullptr ? dialog->title : std::string("Solver Parameters"),
                                                user_error_text(r.error())};
          return true;
        }
        // An answer that is not an object becomes an empty one, so the undo keys below can still
        // be set.
        JsonValue results = r.value().is_object() ? r.value() : JsonValue::object();
        // Where the solve's own undo step stands, so Restore can tell it is still on top.
        if (const engine::Document* doc = ctx.engine.active_document()) {
          // If the history held 4 steps and the solve added one, the depth kept is 5.
          // `solve_is_top_undo` later compares the document id and this depth with the current
          // ones.
          results.set("undoDocument", doc->id);
          results.set("undoDepth", static_cast<std::uint64_t>(doc->undo.size()));
        }
        (void)open_view(ctx, "solverResults", results);
        return false;
      });
  // Covers only a solve that could not be started; a failure during the run is told by the
  // callback above.
  if (!started.ok()) solver_tell(ctx.messages, user_error_text(started.error()));
  return started;
}

core::Result<JsonValue> confirm_solver_dialog(const DialogContext& ctx) {
  // In the Options view OK only goes back to the parameters and keeps the edits; solving takes
  // another OK from there.
  if (ctx.dialog && is_solver_options_view(*ctx.dialog)) {
    return_to_solver_parameters(*ctx.dialog);
    return JsonValue();
  }
  return confirm_tool_dialog(ctx, solver_solve);
}

core::Status open_solver_results_dialog(const DialogContext& ctx, const ViewRow& row, const JsonValue& params) {
  SolverResultsDialog results;
  // Parameters that are not an object leave every field at its default, so the dialog still opens.
  if (params.is_object()) {
    // The answer's keys the dialog has no use for (none that the solve it
    // opens after gives) are left out.
    for (const JsonValue::Member& m : params.members()) (void)results.set(m.first, m.second);
  }
  ctx.dialog = DialogState::custom(row.id, row.title, JsonValue::object());
  ctx.dialog->model = std::make_unique<SolverResultsDialog>(std::move(results));
  return core::ok_status();
}

namespace {

// The solve's step is the top of the undo history of the same document.
bool solve_is_top_undo(const engine::Engine& engine, const SolverResultsDialog& r) {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr || !r.undo_document || !r.undo_depth) return false;
  // All parts are needed. With a kept depth of 5, one more edit makes the size 6 and the test
  // fails. Undoing the solve and making another edit gives 5 again, and then the label tells the
  // steps apart. The test for an empty history must come before `back()`.
  return *r.undo_document == doc->id && *r.undo_depth == doc->undo.size() && !doc->undo.empty() &&
         doc->undo.back().label == kSolveUndoLabel;
}

}  // namespace

core::Result<JsonValue> solver_results_ok(const DialogContext& ctx, DialogState& d) {
  SolverResultsDialog* results = solver_results_dialog_of(d);
  if (results == nullptr) return core::make_error("the Solver Results dialog is not open");
  // Stays null when there is nothing to undo and no report to make; otherwise the last command run
  // supplies the result.
  core::Result<JsonValue> answer = JsonValue();
  // Restoring comes before the reports, and a refused or failed undo ends the method without
  // making any. The reports use the values kept in this dialog, which the undo does not change.
  if (results->changed && results->restore.value_or(false)) {
    if (!solve_is_top_undo(ctx.engine, *results)) {
      std::string text =
          "The original values were not restored: the Solver's change is no longer the last step to undo.";
      ctx.messages.message_box = MessageBox{d.title, text};
      return core::make_error(std::move(text));
    }
    answer = run_tool_command(ctx, d, "edit.undo", JsonValue::object());
    if (!answer.ok()) return answer;
    // Undone once: a second OK after a failed report must not undo again.
    results->changed = false;
  }
  JsonValue names = JsonValue::array();
  for (const SolverReport& r : solver_reports()) {
    if (results->report(r.key)->value_or(false)) names.push_back(std::string(r.name));
  }
  // Without a solution object there is nothing to report on, so ticked boxes are then ignored.
  if (results->values.is_object() && !names.items().empty()) {
    JsonValue p = JsonValue::object();
    p.set("reports", std::move(names));
    // The model and the original values are sent only when the answer supplied them; a null is
    // left out of the parameters.
    if (!results->model.is_null()) p.set("model", results->model);
    p.set("values", results->values);
    if (!results->original.is_null()) p.set("original", results->original);
    p.set("message", results->message);
    answer = run_tool_command(ctx, d, "data.solverReport", std::move(p));
  }
  return answer;
}

core::Result<JsonValue> confirm_solver_results_dialog(const DialogContext& ctx) {
  return confirm_tool_dialog(ctx, solver_results_ok);
}

}  // namespace tabloom::gui
