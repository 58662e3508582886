// The Solver Parameters and Solver Results dialogs.
#include "gui/dialogs/solver/internal/state.h"

#include <algorithm>

#include "core/unicode.h"
#include "engine/engine.h"
#include "engine/solver/model.h"
#include "engine/solver/saved_names.h"
#include "gui/app/internal/app.h"
#include "gui/app/internal/control_methods.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/dialogs/host/internal/long_run.h"
#include "gui/dialogs/host/internal/pick.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

constexpr std::string_view kSolverTitle = "Solver";
// The undo label of a solve (the command's label without its "…").
constexpr std::string_view kSolveUndoLabel = "Solver";

std::string solver_trimmed(std::string_view text) { return std::string(core::trim_white_space(text)); }

std::vector<JsonValue> solver_constraint_values(const DialogState& d) {
  const JsonValue* c = d.values.find("constraints");
  if (c == nullptr || !c->is_array()) return {};
  return c->items();
}

void set_solver_constraints(DialogState& d, const std::vector<JsonValue>& items) {
  JsonValue array = JsonValue::array();
  for (const JsonValue& v : items) array.push_back(v);
  d.values.set("constraints", std::move(array));
}

void solver_tell(GuiApp& app, std::string text) {
  app.messages.message_box = MessageBox{std::string(kSolverTitle), std::move(text)};
}

// The three commands over the worksheet's model share this path: a failure
// is shown under "Solver".
core::Result<JsonValue> run_solver_model_command(GuiApp& app, std::string_view id, JsonValue params) {
  core::Result<JsonValue> r = with_error_text(app.run_action(id, std::move(params)));
  if (!r.ok()) solver_tell(app, user_error_text(r.error()));
  return r;
}

}  // namespace

const std::vector<std::string>& solver_operators() {
  static const std::vector<std::string> ops = {"<=", "=", ">=", "int", "bin", "dif"};
  return ops;
}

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
  return {};
}

}  // namespace

// The engine's methods in its order; the first is the one a new model starts with.
const std::vector<SolverMethod>& solver_methods() {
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
  return solver_methods().front();
}

const std::vector<SolverOption>& solver_options() {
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
  static const std::vector<SolverReport> reports = {{"answerReport", "Answer", "answer"},
                                                     {"sensitivityReport", "Sensitivity", "sensitivity"},
                                                     {"limitsReport", "Limits", "limits"}};
  return reports;
}

core::Status open_solver_dialog(GuiApp& app, const ViewRow& row, const JsonValue& params) {
  const engine::Document* doc = app.engine.active_document();
  JsonValue values = JsonValue::object();
  values.set("objective", doc != nullptr ? doc->selection.active.to_a1() : std::string());
  values.set("goal", "max");
  values.set("value", "0");
  values.set("variables", "");
  values.set("constraints", JsonValue::array());
  values.set("nonNegative", true);
  values.set("method", std::string(solver_methods().front().id));
  if (doc != nullptr) {
    if (std::optional<JsonValue> saved = engine::solver::saved_solver_params(*doc->workbook, doc->workbook->active_sheet);
        saved && saved->is_object()) {
      for (const JsonValue::Member& m : saved->members()) values.set(m.first, m.second);
    }
  }
  values.set("newOp", "<=");
  DialogState d = DialogState::custom(row.id, row.title, values);
  // The reference fields, so that the collapsed bar of a pick shows its label.
  for (const auto& [key, label] : {std::pair{"objective", "Set Objective:"},
                                   {"variables", "By Changing Variable Cells:"},
                                   {"newLhs", "Cell Reference:"},
                                   {"newRhs", "Constraint:"},
                                   {"saveAt", "Save at:"},
                                   {"loadFrom", "Load from:"}})
    d.fields.push_back(make_field(FieldKind::Reference, key, label));
  if (params.is_object()) {
    if (const JsonValue* o = params.find("optionsView"); o != nullptr && o->is_bool() && o->as_bool())
      open_solver_options(d);
  }
  app.dialog = std::move(d);
  return core::ok_status();
}

std::vector<std::string> solver_constraint_texts(const DialogState& d) {
  std::vector<std::string> out;
  for (const JsonValue& v : solver_constraint_values(d)) out.push_back(v.is_string() ? v.as_string() : core::json::to_string(v));
  return out;
}

bool add_solver_constraint(DialogState& d) {
  const std::string lhs = solver_trimmed(tool_text(d, "newLhs"));
  if (lhs.empty()) return false;
  const std::string op = tool_text(d, "newOp");
  const std::string rhs = solver_operator_takes_rhs(op) ? " " + solver_trimmed(tool_text(d, "newRhs")) : std::string();
  std::vector<JsonValue> items = solver_constraint_values(d);
  items.emplace_back(lhs + " " + op + rhs);
  set_solver_constraints(d, items);
  d.values.set("newLhs", "");
  d.values.set("newRhs", "");
  return true;
}

bool delete_solver_constraint(DialogState& d) {
  std::vector<JsonValue> items = solver_constraint_values(d);
  if (d.list_index >= items.size()) return false;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(d.list_index));
  set_solver_constraints(d, items);
  return true;
}

bool is_solver_options_view(const DialogState& d) { return d.kind == "solver" && tool_flag(d, "optionsView", false); }

void open_solver_options(DialogState& d) {
  JsonValue backup = JsonValue::object();
  for (const SolverOption& o : solver_options()) {
    const JsonValue* v = d.values.find(o.key);
    JsonValue value = v != nullptr ? *v : JsonValue(o.default_text);
    backup.set(std::string(o.key), value);
    d.values.set(std::string(o.key), std::move(value));
  }
  const JsonValue* bounds = d.values.find("requireBounds");
  JsonValue require = bounds != nullptr ? *bounds : JsonValue(true);
  backup.set("requireBounds", require);
  d.values.set("requireBounds", std::move(require));
  d.values.set("optionsBackup", std::move(backup));
  d.values.set("optionsView", true);
  d.title = "Solver Options";
}

void return_to_solver_parameters(DialogState& d) {
  d.values.set("optionsView", false);
  erase_tool_value(d, "optionsBackup");
  d.title = "Solver Parameters";
}

void leave_solver_options_view(DialogState& d) {
  if (const JsonValue* backup = d.values.find("optionsBackup"); backup != nullptr && backup->is_object()) {
    const JsonValue kept = *backup;
    for (const JsonValue::Member& m : kept.members()) d.values.set(m.first, m.second);
  }
  return_to_solver_parameters(d);
}

JsonValue solver_model_params(const DialogState& d) {
  JsonValue model = JsonValue::object();
  for (const char* key : {"objective", "goal", "value", "variables", "constraints", "nonNegative", "method",
                          "populationSize", "mutationRate", "randomSeed", "requireBounds", "convergence",
                          "generationsWithoutImprovement", "maxEvaluations", "integerOptimality"}) {
    if (const JsonValue* v = d.values.find(key)) model.set(key, *v);
  }
  return model;
}

void clear_solver_option_params(DialogState& d) {
  for (const char* key : {"populationSize", "mutationRate", "randomSeed", "requireBounds", "convergence",
                          "generationsWithoutImprovement", "maxEvaluations", "integerOptimality"})
    erase_tool_value(d, key);
}

core::Result<JsonValue> solver_save_model(GuiApp& app, DialogState& d) {
  if (!select_dialog_reference(app, d)) return core::make_error("The workbook or sheet of this dialog is gone.");
  const bool confirming = tool_flag(d, "saveOverwriteConfirm", false);
  JsonValue p = JsonValue::object();
  p.set("to", tool_text(d, "saveAt"));
  p.set("model", solver_model_params(d));
  p.set("overwrite", confirming);
  core::Result<JsonValue> r = with_error_text(app.run_action("data.solverSaveModel", std::move(p)));
  if (!r.ok()) {
    if (r.error().find("already holds data") != std::string::npos) d.values.set("saveOverwriteConfirm", true);
    else solver_tell(app, user_error_text(r.error()));
    return r;
  }
  erase_tool_value(d, "saveOverwriteConfirm");
  solver_tell(app, "Model saved beginning at " + tool_text(d, "saveAt") + ".");
  return r;
}

core::Result<JsonValue> solver_load_model(GuiApp& app, DialogState& d) {
  if (!select_dialog_reference(app, d)) return core::make_error("The workbook or sheet of this dialog is gone.");
  JsonValue p = JsonValue::object();
  p.set("from", tool_text(d, "loadFrom"));
  core::Result<JsonValue> r = run_solver_model_command(app, "data.solverLoadModel", std::move(p));
  if (!r.ok()) return r;
  const JsonValue* model = r.value().is_object() ? r.value().find("model") : nullptr;
  if (model == nullptr || !model->is_object()) {
    std::string text = "No Solver model was read from " + tool_text(d, "loadFrom") + ".";
    solver_tell(app, text);
    return core::make_error(std::move(text));
  }
  clear_solver_option_params(d);
  const JsonValue loaded = *model;
  for (const JsonValue::Member& m : loaded.members()) d.values.set(m.first, m.second);
  d.values.set("newOp", "<=");
  d.values.set("newLhs", "");
  d.values.set("newRhs", "");
  erase_tool_value(d, "saveOverwriteConfirm");
  solver_tell(app, "Saved model loaded into Solver Parameters.");
  return r;
}

core::Result<JsonValue> solver_reset(GuiApp& app, DialogState& d) {
  if (!select_dialog_reference(app, d)) return core::make_error("The workbook or sheet of this dialog is gone.");
  core::Result<JsonValue> r = run_solver_model_command(app, "data.solverReset", JsonValue::object());
  if (!r.ok()) return r;
  clear_solver_option_params(d);
  d.values.set("objective", "");
  d.values.set("variables", "");
  d.values.set("constraints", JsonValue::array());
  d.values.set("goal", "max");
  d.values.set("value", "0");
  d.values.set("method", std::string(solver_methods().front().id));
  erase_tool_value(d, "saveOverwriteConfirm");
  solver_tell(app, "Saved Solver model reset for this worksheet.");
  return r;
}

core::Result<JsonValue> solver_solve(GuiApp& app, DialogState& d) {
  if (solver_trimmed(tool_text(d, "objective")).empty()) return core::make_error("Set Objective: is empty.");
  if (!select_dialog_reference(app, d)) return core::make_error("The workbook or sheet of this dialog is gone.");
  // The solve runs on a worker; its answer opens Solver Results.
  core::Result<JsonValue> started = start_long_run(app, d, "data.solver", solver_model_params(d),
                        [](GuiApp& app, DialogState* dialog, const core::Result<JsonValue>& r) {
                          if (!r.ok()) {
                            app.messages.message_box = MessageBox{
                                dialog != nullptr ? dialog->title : std::string("Solver Parameters"),
                                user_error_text(r.error())};
                            return true;
                          }
                          JsonValue results = r.value().is_object() ? r.value() : JsonValue::object();
                          // Where the solve's own undo step stands, so Restore can tell it is still on top.
                          if (const engine::Document* doc = app.engine.active_document()) {
                            results.set("undoDocument", doc->id);
                            results.set("undoDepth", static_cast<std::uint64_t>(doc->undo.size()));
                          }
                          (void)open_view(app, "solverResults", results);
                          return false;
                        });
  if (!started.ok()) solver_tell(app, user_error_text(started.error()));
  return started;
}

core::Result<JsonValue> confirm_solver_dialog(GuiApp& app) {
  if (app.dialog && is_solver_options_view(*app.dialog)) {
    return_to_solver_parameters(*app.dialog);
    return JsonValue();
  }
  return confirm_tool_dialog(app, solver_solve);
}

core::Status open_solver_results_dialog(GuiApp& app, const ViewRow& row, const JsonValue& params) {
  app.dialog = DialogState::custom(row.id, row.title, params.is_object() ? params : JsonValue::object());
  return core::ok_status();
}

namespace {

// The solve's step is the top of the undo history of the same document.
bool solve_is_top_undo(const GuiApp& app, const DialogState& d) {
  const engine::Document* doc = app.engine.active_document();
  const JsonValue* id = d.values.find("undoDocument");
  const JsonValue* depth = d.values.find("undoDepth");
  if (doc == nullptr || id == nullptr || depth == nullptr || !id->is_number() || !depth->is_number()) return false;
  return id->as_number().as_f64() == static_cast<double>(doc->id) &&
         depth->as_number().as_f64() == static_cast<double>(doc->undo.size()) && !doc->undo.empty() &&
         doc->undo.back().label == kSolveUndoLabel;
}

}  // namespace

core::Result<JsonValue> solver_results_ok(GuiApp& app, DialogState& d) {
  core::Result<JsonValue> answer = JsonValue();
  if (tool_flag(d, "changed", false) && tool_flag(d, "restore", false)) {
    if (!solve_is_top_undo(app, d)) {
      std::string text =
          "The original values were not restored: the Solver's change is no longer the last step to undo.";
      app.messages.message_box = MessageBox{d.title, text};
      return core::make_error(std::move(text));
    }
    answer = run_tool_command(app, d, "edit.undo", JsonValue::object());
    if (!answer.ok()) return answer;
    // Undone once: a second OK after a failed report must not undo again.
    d.values.set("changed", false);
  }
  const JsonValue* values = d.values.find("values");
  JsonValue names = JsonValue::array();
  for (const SolverReport& r : solver_reports()) {
    if (tool_flag(d, r.key, false)) names.push_back(std::string(r.name));
  }
  if (values != nullptr && values->is_object() && !names.items().empty()) {
    JsonValue p = JsonValue::object();
    p.set("reports", std::move(names));
    for (const char* key : {"model", "values", "original", "message"}) {
      if (const JsonValue* v = d.values.find(key); v != nullptr && !v->is_null()) p.set(key, *v);
    }
    answer = run_tool_command(app, d, "data.solverReport", std::move(p));
  }
  return answer;
}

core::Result<JsonValue> confirm_solver_results_dialog(GuiApp& app) { return confirm_tool_dialog(app, solver_results_ok); }

}  // namespace tabloom::gui
