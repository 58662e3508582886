// The Solver dialogs without the toolkit: the parameters' pieces (operators,
// methods, options), the constraint list, the Options view, the model kept
// on the worksheet, Solve, and the Results dialog's choices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "gui/views/internal/dialog_model.h"

namespace tabloom::gui {

struct DialogContext;
struct DialogFrame;
struct DialogState;
struct ViewRow;

core::Status open_solver_dialog(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue& params);
// OK from the control channel: Solve (the Options view: its OK).
core::Result<core::json::JsonValue> confirm_solver_dialog(const DialogContext& ctx);
core::Status open_solver_results_dialog(const DialogContext& ctx, const ViewRow& row,
                                        const core::json::JsonValue& params);
core::Result<core::json::JsonValue> confirm_solver_results_dialog(const DialogContext& ctx);

// The constraint operators in the order the box lists them; the last three
// take no right side.
const std::vector<std::string>& solver_operators();
bool solver_operator_takes_rhs(std::string_view op);

struct SolverMethod {
  std::string_view id;
  std::string_view label;
  std::string_view description;
};
const std::vector<SolverMethod>& solver_methods();
// The method a text names; GRG Nonlinear for any other text.
const SolverMethod& solver_method(std::string_view id);

struct SolverOption {
  std::string_view key;
  std::string_view label;
  std::string_view default_text;
  std::string_view section;  // "All Methods" or "Evolutionary"
};
const std::vector<SolverOption>& solver_options();

// The values of the Options view, under the keys of `solver_options()`: each
// the text typed, or the number a saved model holds; none until the view
// opens or a model that sets it is loaded.
struct SolverOptionValues {
  std::optional<core::json::JsonValue> max_evaluations;
  std::optional<core::json::JsonValue> integer_optimality;
  std::optional<core::json::JsonValue> convergence;
  std::optional<core::json::JsonValue> mutation_rate;
  std::optional<core::json::JsonValue> population_size;
  std::optional<core::json::JsonValue> random_seed;
  std::optional<core::json::JsonValue> generations_without_improvement;
  std::optional<bool> require_bounds;
  template <typename V>
  void visit(V&& v) {
    v("maxEvaluations", max_evaluations);
    v("integerOptimality", integer_optimality);
    v("convergence", convergence);
    v("mutationRate", mutation_rate);
    v("populationSize", population_size);
    v("randomSeed", random_seed);
    v("generationsWithoutImprovement", generations_without_improvement);
    v("requireBounds", require_bounds);
  }
  // The value of the option named `key` (not "requireBounds"); null for a key no option has.
  std::optional<core::json::JsonValue>* option(std::string_view key);
};
core::json::JsonValue to_json(const SolverOptionValues& options);
bool from_json(const core::json::JsonValue& json, SolverOptionValues& options);

// The Solver Parameters dialog's state, under the keys `data.solver` takes,
// beside the constraint editor's three boxes, the model rows' cells and the
// Options view's state.
struct SolverDialog final : DialogModelOf<SolverDialog> {
  std::string objective;
  std::string goal = "max";                   // "max", "min" or "value"
  core::json::JsonValue value = std::string("0");  // the text typed, or a saved model's number
  std::string variables;
  // Each constraint a text ("B1 <= 10"), or a loaded model's {lhs, op, rhs}
  // kept as it came for the engine to read.
  std::vector<core::json::JsonValue> constraints;
  bool non_negative = true;
  std::string method;
  SolverOptionValues options;
  std::string new_op = "<=";
  std::optional<std::string> new_lhs;
  std::optional<std::string> new_rhs;
  std::optional<std::string> save_at;
  std::optional<std::string> load_from;
  std::optional<bool> options_view;
  // The options as they were when the Options view opened, for its Cancel.
  std::optional<SolverOptionValues> options_backup;
  // Save Model found data where it writes: the next Save replaces it.
  std::optional<bool> save_overwrite_confirm;
  template <typename V>
  void visit(V&& v) {
    v("objective", objective);
    v("goal", goal);
    v("value", value);
    v("variables", variables);
    v("constraints", constraints);
    v("nonNegative", non_negative);
    v("method", method);
    options.visit(v);
    v("newOp", new_op);
    v("newLhs", new_lhs);
    v("newRhs", new_rhs);
    v("saveAt", save_at);
    v("loadFrom", load_from);
    v("optionsView", options_view);
    v("optionsBackup", options_backup);
    v("saveOverwriteConfirm", save_overwrite_confirm);
  }
};
// The Solver Parameters dialog's state when `dialog` is that dialog.
SolverDialog* solver_dialog_of(DialogState& dialog);
const SolverDialog* solver_dialog_of(const DialogState& dialog);

// The constraints as the list shows them: a text as it is, any other value
// (a loaded model's {lhs, op, rhs}) as its compact JSON.
std::vector<std::string> solver_constraint_texts(const SolverDialog& dialog);
// "Add": the trimmed left side, a space, the operator, and for the first
// three operators a space and the trimmed right side. The constraints held
// keep their JSON form; the editor's two texts are emptied. False (nothing
// changes) for a blank left side.
bool add_solver_constraint(SolverDialog& dialog);
// "Delete": the constraint at `index` (the selected one); the others keep
// their JSON form. False when no constraint is there.
bool delete_solver_constraint(SolverDialog& dialog, std::size_t index);

// The Options view: entered with each option's value (or its default) kept
// for Cancel; OK keeps the edits, Cancel puts the kept values back.
void open_solver_options(DialogState& dialog);
void return_to_solver_parameters(DialogState& dialog);
void leave_solver_options_view(DialogState& dialog);
bool is_solver_options_view(const DialogState& dialog);

// The model that Save Model writes: the model keys present, nothing else.
core::json::JsonValue solver_model_params(const SolverDialog& dialog);
// The three buttons over the worksheet's model. Each tells its outcome in
// the message box titled "Solver".
core::Result<core::json::JsonValue> solver_save_model(const DialogContext& ctx, DialogState& dialog);
// A load whose answer holds no model is a failure, and nothing is replaced.
core::Result<core::json::JsonValue> solver_load_model(const DialogContext& ctx, DialogState& dialog);
core::Result<core::json::JsonValue> solver_reset(const DialogContext& ctx, DialogState& dialog);

// Solve: a blank objective does nothing (an error that is not shown);
// otherwise `data.solver` with the model, and on success the Results
// dialog opens in the slot with the answer and the undo step the solve
// made.
core::Result<core::json::JsonValue> solver_solve(const DialogContext& ctx, DialogState& dialog);

// The Results dialog's OK: Restore Original Values undoes the solve only
// while its step is still the top of the undo history (otherwise it says
// so and undoes nothing); then the chosen reports, in table order.
core::Result<core::json::JsonValue> solver_results_ok(const DialogContext& ctx, DialogState& dialog);
// The reports' keys, labels and the names sent.
struct SolverReport {
  std::string_view key;
  std::string_view label;
  std::string_view name;
};
const std::vector<SolverReport>& solver_reports();

// The Solver Results dialog's state: the answer of `data.solver` under its
// keys, where the solve's undo step stood, and the user's choices.
struct SolverResultsDialog final : DialogModelOf<SolverResultsDialog> {
  bool changed = false;  // the solve wrote the variable cells
  std::uint64_t evaluations = 0;
  std::string message;
  core::json::JsonValue model;      // the model as params, for the reports
  core::json::JsonValue objective;  // a number, or null without a solution
  core::json::JsonValue original;   // {cell: value} before the solve
  bool sensitivity_available = false;
  core::json::JsonValue sensitivity_unavailable_reason;  // a text, or null
  std::string status;
  core::json::JsonValue values;  // {cell: value} of the solution
  std::optional<std::uint64_t> undo_document;
  std::optional<std::uint64_t> undo_depth;
  std::optional<bool> restore;  // Restore Original Values
  std::optional<bool> answer_report;
  std::optional<bool> sensitivity_report;
  std::optional<bool> limits_report;
  template <typename V>
  void visit(V&& v) {
    v("changed", changed);
    v("evaluations", evaluations);
    v("message", message);
    v("model", model);
    v("objective", objective);
    v("original", original);
    v("sensitivityAvailable", sensitivity_available);
    v("sensitivityUnavailableReason", sensitivity_unavailable_reason);
    v("status", status);
    v("values", values);
    v("undoDocument", undo_document);
    v("undoDepth", undo_depth);
    v("restore", restore);
    v("answerReport", answer_report);
    v("sensitivityReport", sensitivity_report);
    v("limitsReport", limits_report);
  }
  // The check box of the report under `key` (one of `solver_reports()`'s).
  std::optional<bool>* report(std::string_view key);
};
SolverResultsDialog* solver_results_dialog_of(DialogState& dialog);

}  // namespace tabloom::gui
