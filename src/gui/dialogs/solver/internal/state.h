// The Solver dialogs without the toolkit: the parameters' pieces (operators,
// methods, options), the constraint list, the Options view, the model kept
// on the worksheet, Solve, and the Results dialog's choices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::gui {

class GuiApp;
struct DialogFrame;
struct DialogState;
struct ViewRow;

core::Status open_solver_dialog(GuiApp& app, const ViewRow& row, const core::json::JsonValue& params);
// OK from the control channel: Solve (the Options view: its OK).
core::Result<core::json::JsonValue> confirm_solver_dialog(GuiApp& app);
core::Status open_solver_results_dialog(GuiApp& app, const ViewRow& row, const core::json::JsonValue& params);
core::Result<core::json::JsonValue> confirm_solver_results_dialog(GuiApp& app);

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

// The constraints as the list shows them: a text as it is, any other value
// (a loaded model's {lhs, op, rhs}) as its compact JSON.
std::vector<std::string> solver_constraint_texts(const DialogState& dialog);
// "Add": the trimmed left side, a space, the operator, and for the first
// three operators a space and the trimmed right side. The constraints held
// keep their JSON form; the editor's two texts are emptied. False (nothing
// changes) for a blank left side.
bool add_solver_constraint(DialogState& dialog);
// "Delete": the selected constraint; the others keep their JSON form. False
// when nothing is selected.
bool delete_solver_constraint(DialogState& dialog);

// The Options view: entered with each option's value (or its default) kept
// for Cancel; OK keeps the edits, Cancel puts the kept values back.
void open_solver_options(DialogState& dialog);
void return_to_solver_parameters(DialogState& dialog);
void leave_solver_options_view(DialogState& dialog);
bool is_solver_options_view(const DialogState& dialog);

// The model that Save Model writes: the model keys present, nothing else.
core::json::JsonValue solver_model_params(const DialogState& dialog);
void clear_solver_option_params(DialogState& dialog);
// The three buttons over the worksheet's model. Each tells its outcome in
// the message box titled "Solver".
core::Result<core::json::JsonValue> solver_save_model(GuiApp& app, DialogState& dialog);
// A load whose answer holds no model is a failure, and nothing is replaced.
core::Result<core::json::JsonValue> solver_load_model(GuiApp& app, DialogState& dialog);
core::Result<core::json::JsonValue> solver_reset(GuiApp& app, DialogState& dialog);

// Solve: a blank objective does nothing (an error that is not shown);
// otherwise `data.solver` with the model, and on success the Results
// dialog opens in the slot with the answer and the undo step the solve
// made.
core::Result<core::json::JsonValue> solver_solve(GuiApp& app, DialogState& dialog);

// The Results dialog's OK: Restore Original Values undoes the solve only
// while its step is still the top of the undo history (otherwise it says
// so and undoes nothing); then the chosen reports, in table order.
core::Result<core::json::JsonValue> solver_results_ok(GuiApp& app, DialogState& dialog);
// The reports' keys, labels and the names sent.
struct SolverReport {
  std::string_view key;
  std::string_view label;
  std::string_view name;
};
const std::vector<SolverReport>& solver_reports();

}  // namespace tabloom::gui
