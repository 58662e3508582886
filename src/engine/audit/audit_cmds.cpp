// Formula auditing commands (trace precedents, dependents and errors,
// remove arrows), Show Formulas and Error Checking.
#include <optional>

#include "calc/state.h"
#include "core/json.h"
#include "engine/audit/trace.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/formulas/internal/formulas_handlers.h"
#include "engine/internal/args.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Answers the auditing commands for the active document. The trace commands share one path:
// audit_subject turns the parameters into a document and a cell key, and the matching JSON builder
// follows the dependency graph from that key. Error checking looks at the whole workbook instead.
// Only show_formulas changes the workbook, and it does so inside run_edit.
struct Subject {
  const Document* doc;
  calc::CellKey key;
};

// The "cell" parameter may be left out; the active cell of the selection then takes its place. The
// key's sheet is the active one either way.
CommandResult<Subject> audit_subject(const Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<core::CellRef> given,
                           resolve_cell_on_active_sheet(engine, params, "cell"));
  const core::CellRef cell = given.value_or(doc->selection.active);
  return Subject{doc, calc::CellKey{active_sheet_index(*doc->workbook), cell.row, cell.col}};
}

}  // namespace

CommandResult<JsonValue> trace_precedents(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Subject s, audit_subject(engine, params));
  return trace_precedents_json(*s.doc->workbook, s.doc->calc->graph, s.key);
}

CommandResult<JsonValue> trace_dependents(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Subject s, audit_subject(engine, params));
  return trace_dependents_json(*s.doc->workbook, s.doc->calc->graph, s.key);
}

CommandResult<JsonValue> trace_error(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Subject s, audit_subject(engine, params));
  return trace_error_json(*s.doc->workbook, s.doc->calc->graph, s.key);
}

// The trace commands return their arrows and store none here, so there is nothing to clear.
CommandResult<JsonValue> remove_arrows(Engine&, const JsonValue&) { return ok_null(); }

CommandResult<JsonValue> show_formulas(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->active();
  // Without "on" the command toggles: a sheet now showing formulas gives false. The value is fixed
  // before the edit, so the reply reports what the edit stored.
  const bool on = arg_bool(params, "on").value_or(sheet == nullptr || !sheet->show_formulas);
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target,
                             sheet_mut_checked(ctx.workbook, active_sheet_index(ctx.workbook)));
    target->show_formulas = on;
    return JsonValue();
  }));
  JsonValue out = JsonValue::object();
  out.set_ordered("on", on);
  return out;
}

CommandResult<JsonValue> error_checking(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  // The circular cells come from the stored calc state; no search for cycles runs here.
  return error_checking_json(*doc->workbook, doc->calc->circular_cells);
}

}  // namespace tabloom::engine
