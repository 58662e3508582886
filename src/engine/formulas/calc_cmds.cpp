// Calculate Now, Calculate Sheet and the workbook's calculation options.
#include <optional>
#include <string>
#include <utility>

#include "calc/state.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/formulas/internal/formulas_handlers.h"
#include "engine/internal/args.h"
#include "model/calc_settings.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Recalculates the active document on request and edits its calculation settings. Calculate Now
// works on a duplicate workbook and swaps it in when the values are ready, whereas the options go
// through run_edit, which is told by a flag whether a full recalculation is due. Both answer with
// a small JSON object.
JsonValue settings_json(const model::CalcSettings& settings) {
  JsonValue out = JsonValue::object();
  out.set_ordered("iterative", settings.iterative);
  out.set_ordered("maxChange", settings.max_change);
  out.set_ordered("maxIterations", static_cast<std::uint64_t>(settings.max_iterations));
  out.set_ordered("mode", std::string(model::calc_mode_name(settings.mode)));
  return out;
}

// An absent or unknown mode gives nullopt, which the caller takes as "leave the mode as it is".
std::optional<model::CalcMode> mode_arg(const JsonValue& params) {
  const std::optional<std::string> mode = arg_str(params, "mode");
  if (mode == "automatic") return model::CalcMode::Automatic;
  if (mode == "automaticExceptTables") return model::CalcMode::AutomaticExceptTables;
  if (mode == "manual") return model::CalcMode::Manual;
  return std::nullopt;
}

}  // namespace

CommandResult<JsonValue> calculate_now(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  model::Workbook copy = doc->workbook->duplicate();
  store_active_cell(copy, doc->selection.active.row, doc->selection.active.col);
  // The document's graph already holds its formulas: only the values change.
  doc->calc->recalc_all_over_graph(copy);
  // The handle is replaced only after the recalculation, so whoever still holds the earlier one
  // keeps a workbook with the old values.
  doc->workbook = make_workbook_ref(std::move(copy));
  JsonValue out = JsonValue::object();
  out.set_ordered("cells", doc->calc->last_run_count);
  return out;
}

CommandResult<JsonValue> calculation_options(Engine& engine, const JsonValue& params) {
  const std::optional<model::CalcMode> mode = mode_arg(params);
  const bool asked_automatic = arg_str(params, "mode") == std::optional<std::string>("automatic");
  const std::optional<bool> iterative = arg_bool(params, "iterative");
  const std::optional<std::uint32_t> max_iterations = arg_u32(params, "maxIterations");
  const std::optional<double> max_change = arg_f64(params, "maxChange");
  // Filled inside the edit, because the edit's own return value is dropped; it is returned only if
  // the edit succeeds.
  JsonValue result;
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    model::CalcSettings& settings = ctx.workbook.calc;
    // This must be a copy, since `settings` is a reference that the next lines write through.
    const model::CalcSettings before = settings;
    if (mode) settings.mode = *mode;
    if (iterative) settings.iterative = *iterative;
    if (max_iterations) settings.set_max_iterations(*max_iterations);
    if (max_change) settings.set_max_change(*max_change);
    const bool iteration_changed = settings.iterative != before.iterative ||
                                   settings.max_iterations != before.max_iterations ||
                                   settings.max_change != before.max_change;
    // Asking for automatic recalculates even when that mode was already set. Changed iteration
    // settings recalculate only outside manual mode: turning `iterative` on in manual mode is
    // stored, but sets no flag.
    if (asked_automatic || (iteration_changed && settings.mode != model::CalcMode::Manual))
      ctx.full_recalc = true;
    result = settings_json(settings);
    return JsonValue();
  }));
  return result;
}

}  // namespace tabloom::engine
