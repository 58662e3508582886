// The external formula result protocol: which external calls a cell holds
// and what is stored for them, which calls still need a result, storing and
// clearing a provider's result, and asking the host for the missing ones.
// The engine never fetches anything itself; CALL and REGISTER.ID, which
// would run code outside the workbook, are refused throughout.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calc/dispatch.h"
#include "core/json.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/external/internal/external_calls.h"
#include "engine/formulas/internal/formulas_handlers.h"
#include "engine/inspect.h"
#include "engine/internal/args.h"
#include "formula/parser.h"
#include "formula/printer.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Answers the external data commands by pairing a call's text with the sheet name and A1 address
// it applies to, and looking up the workbook's stored result under those three. Status, pending
// and refresh read the active document's workbook; setting and clearing first choose a call, then
// its binding, and change the workbook inside run_edit. Call texts are printed from the parsed
// formula on both the storing and the looking-up side, so the same call is found however it was
// typed. Refresh collects what is missing into a single host request.
constexpr std::string_view kExternalDataId = "formulas.externalData";
// Used for faults in the value, provider and refreshedAt. Faults in finding the call or the cell
// are reported under the id above, even while a result is being set.
constexpr std::string_view kSetId = "formulas.externalData.setResult";
constexpr std::string_view kRefusedCall =
    "`CALL` and `REGISTER.ID` would run code outside the workbook and are not supported";

// The sheet is an index into the workbook. The calls are sorted, without duplicates, and still
// include refused ones, so each user of the list has to test for those.
struct CallSite {
  std::uint64_t sheet = 0;
  core::CellRef cell;
  std::vector<std::string> calls;
};

// Where a result applies: a sheet name and A1 address, or unbound.
struct Binding {
  // Both fields are set or both are empty; binding_of never fills just one.
  std::optional<std::string> sheet;
  std::optional<std::string> cell;
};

// Turns the sheet index into the sheet's name, which is what results are stored under. An index
// with no sheet gives an unbound Binding, not an error.
Binding binding_of(const model::Workbook& wb, std::uint64_t sheet, const core::CellRef& cell) {
  const model::Sheet* s = wb.sheet(sheet);
  if (s == nullptr) return {};
  return Binding{s->name, cell.to_a1()};
}

// Writes a missing text as JSON null, so the key is still present in the reply.
JsonValue text_or_null(const std::optional<std::string>& text) {
  return text ? JsonValue(*text) : JsonValue();
}

// Finds the formula cell a command is about and lists its external calls. A formula without such
// calls is no error here: the list is empty, which external_status reports as it is and
// choose_external_call rejects.
CommandResult<CallSite> external_call_site(const Engine& engine, const JsonValue& params) {
  // The sheet comes first because the cell parameter is resolved against it.
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<core::CellRef> given,
                           resolve_cell(engine, params, "cell", sheet_index));
  // Without a `cell` parameter the active cell's address is used, on the sheet resolved above.
  const core::CellRef cell = given.value_or(doc->selection.active);
  const model::Sheet* sheet = doc->workbook->sheet(sheet_index);
  const std::optional<model::CellView> stored = sheet != nullptr ? sheet->cell(cell) : std::nullopt;
  // Covers a missing sheet, an address with nothing stored and a plain value with one message.
  if (!stored || !stored->has_formula())
    return CommandError::invalid_params(kExternalDataId, "the cell has no formula");
  const model::ExprRef tree = stored->formula()->expr_view();
  if (!tree) return CommandError::invalid_params(kExternalDataId, "the cell formula cannot be parsed");
  return CallSite{sheet_index, cell, external_calls_of(*tree)};
}

// Describes one call as refused, pending or ready. Provider, refresh time and value appear in the
// ready form alone, so a reader should look at `status` first.
JsonValue status_entry(const model::Workbook& wb, const std::string& call, const Binding& binding) {
  JsonValue out = JsonValue::object();
  out.set_ordered("call", call);
  // Tested before the lookup, so a refused call is shown as refused whatever the workbook has
  // stored for it.
  if (is_refused_external_call(call)) {
    out.set_ordered("cell", text_or_null(binding.cell));
    out.set_ordered("sheet", text_or_null(binding.sheet));
    out.set_ordered("status", "refused");
    return out;
  }
  const std::optional<model::ExternalFormulaResult> found =
      wb.external_result(call, binding.sheet, binding.cell);
  if (!found) {
    out.set_ordered("cell", text_or_null(binding.cell));
    out.set_ordered("sheet", text_or_null(binding.sheet));
    out.set_ordered("status", "pending");
    return out;
  }
  // The stored record's own cell and sheet win. If it was stored unbound, the asking cell's
  // address fills the gap.
  out.set_ordered("cell", text_or_null(found->cell ? found->cell : binding.cell));
  out.set_ordered("provider", found->provider);
  out.set_ordered("refreshedAt", found->refreshed_at);
  out.set_ordered("sheet", text_or_null(found->sheet ? found->sheet : binding.sheet));
  out.set_ordered("status", "ready");
  out.set_ordered("value", value_to_json(found->value));
  return out;
}

struct ChosenCall {
  std::string call;
  std::optional<CallSite> site;  // present when the call came from the cell
};

// Settles which call a result belongs to. An explicit `call` parameter wins; otherwise the cell
// must hold exactly one external call. Both paths turn away refused calls, so neither setting nor
// clearing can reach them.
CommandResult<ChosenCall> choose_external_call(const Engine& engine, const JsonValue& params) {
  if (const std::optional<std::string> given = arg_str(params, "call")) {
    // Accepts the text as typed into a cell: outer white space and any leading equals signs are
    // dropped before parsing.
    std::string_view text = core::trim_white_space(*given);
    while (!text.empty() && text.front() == '=') text.remove_prefix(1);
    formula::ParseResult<formula::Expr> parsed = formula::parse_formula(text);
    if (!parsed.ok()) return CommandError::invalid_params(kExternalDataId, parsed.error().to_string());
    // The root of the parsed text must itself be the function call. A sum such as `F(1)+1` is
    // rejected even when F is external.
    const auto* f = parsed.value().get_if<formula::FunctionNode>();
    if (f == nullptr || !calc::is_external_function(f->name)) {
      return CommandError::invalid_params(kExternalDataId,
                                          "`call` must be one supported external function call");
    }
    // Printed again instead of keeping the given text, because external_calls_of prints cell
    // formulas the same way and the two texts have to match as keys.
    std::string call = formula::print_formula(parsed.value());
    if (is_refused_external_call(call))
      return CommandError::invalid_params(kExternalDataId, std::string(kRefusedCall));
    return ChosenCall{std::move(call), std::nullopt};
  }
  YXO_CMD_ASSIGN_OR_RETURN(CallSite site, external_call_site(engine, params));
  // Refused calls count too, so a cell with one of them and one ordinary call still needs `call`.
  if (site.calls.size() > 1) {
    return CommandError::invalid_params(kExternalDataId,
                                        "the cell has multiple external calls; specify `call`");
  }
  if (site.calls.empty())
    return CommandError::invalid_params(kExternalDataId, "the cell has no external function call");
  if (is_refused_external_call(site.calls.front())) {
    return CommandError::invalid_params(kExternalDataId, std::string(kRefusedCall));
  }
  // Copied, not moved, so that the site handed on keeps its full list.
  std::string call = site.calls.front();
  return ChosenCall{std::move(call), std::move(site)};
}

// Picks the place a result applies to, in this order: the `cell` parameter, the cell the call was
// taken from, then no place at all.
CommandResult<Binding> external_result_binding(const Engine& engine, const JsonValue& params,
                                               const ChosenCall& chosen) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  // The cell is resolved but its formula is not looked at, so with an explicit `call` a result can
  // be bound to a cell that does not hold that call.
  if (params.find("cell") != nullptr) {
    YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet, resolve_sheet(engine, params));
    YXO_CMD_ASSIGN_OR_RETURN(const std::optional<core::CellRef> cell,
                             resolve_cell(engine, params, "cell", sheet));
    if (!cell) return CommandError::invalid_params(kExternalDataId, "missing cell");
    return binding_of(*doc->workbook, sheet, *cell);
  }
  if (chosen.site) return binding_of(*doc->workbook, chosen.site->sheet, chosen.site->cell);
  // Reached when `call` was given without `cell`. A `sheet` parameter alone does not bind the
  // result.
  return Binding{};
}

JsonValue request_entry(const ExternalCallItem& item, const Binding& binding) {
  JsonValue out = JsonValue::object();
  out.set_ordered("call", item.call);
  out.set_ordered("cell", text_or_null(binding.cell));
  out.set_ordered("sheet", text_or_null(binding.sheet));
  return out;
}

}  // namespace

CommandResult<JsonValue> external_status(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const CallSite site, external_call_site(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  const Binding binding = binding_of(wb, site.sheet, site.cell);
  JsonValue calls = JsonValue::array();
  // Refused calls are listed as well, so the reply accounts for each distinct external call of the
  // cell.
  for (const std::string& call : site.calls) calls.push_back(status_entry(wb, call, binding));
  JsonValue out = JsonValue::object();
  out.set_ordered("calls", std::move(calls));
  out.set_ordered("cell", site.cell.to_a1());
  out.set_ordered("sheet", text_or_null(binding.sheet));
  return out;
}

CommandResult<JsonValue> external_pending(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  JsonValue out = JsonValue::array();
  // The scan works cell by cell, so the same call in A1 and B2 gives two entries, each checked
  // against its own binding.
  for (const ExternalCallItem& item : scan_external_calls(wb)) {
    if (is_refused_external_call(item.call)) continue;
    const Binding binding = binding_of(wb, item.sheet, item.cell);
    if (binding.sheet && wb.external_result(item.call, binding.sheet, binding.cell)) continue;
    JsonValue entry = JsonValue::object();
    entry.set_ordered("call", item.call);
    entry.set_ordered("cell", item.cell.to_a1());
    entry.set_ordered("sheet", text_or_null(binding.sheet));
    entry.set_ordered("status", "pending");
    out.push_back(std::move(entry));
  }
  return out;
}

// Stores a provider's result and answers with its status entry. The call, binding, value and text
// lengths are all checked before run_edit, so bad input starts no edit.
CommandResult<JsonValue> external_set_result(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const ChosenCall chosen, choose_external_call(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Binding binding, external_result_binding(engine, params, chosen));
  const JsonValue* given = params.find("value");
  // Just an absent `value` is an error. An explicit JSON null passes and is decoded as an empty
  // value.
  if (given == nullptr) return CommandError::invalid_params(kSetId, "missing `value`");
  YXO_CMD_ASSIGN_OR_RETURN(core::Value value, external_value_from_json(*given));
  const std::string provider = arg_str(params, "provider").value_or("");
  const std::string refreshed_at = arg_str(params, "refreshedAt").value_or("");
  // The limits count bytes, not characters: a provider of 256 bytes passes and one of 257 is
  // refused.
  if (provider.size() > 256 || refreshed_at.size() > 128) {
    return CommandError::invalid_params(kSetId, "provider or refreshedAt is too long");
  }
  JsonValue result;
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    model::ExternalFormulaResult record{chosen.call, binding.sheet, binding.cell,
                                        value,       provider,      refreshed_at};
    const core::Status stored = ctx.workbook.store_external_result(std::move(record));
    if (!stored.ok()) return CommandError::failed(stored.error());
    // The lambda stores into the workbook's external results and writes no cell, so it flags the
    // change itself.
    ctx.structure_changed = true;
    // Read from the edit's own workbook after storing, so the reply reflects the new record. It
    // leaves through the captured variable, as the lambda's return value is not used.
    result = status_entry(ctx.workbook, chosen.call, binding);
    return JsonValue();
  }));
  return result;
}

CommandResult<JsonValue> external_clear_result(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const ChosenCall chosen, choose_external_call(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Binding binding, external_result_binding(engine, params, chosen));
  bool cleared = false;
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    cleared = ctx.workbook.remove_external_result(chosen.call, binding.sheet, binding.cell);
    // Clearing a result that does not exist succeeds with `cleared` false and leaves the edit
    // unflagged.
    if (cleared) ctx.structure_changed = true;
    return JsonValue();
  }));
  JsonValue out = JsonValue::object();
  out.set_ordered("call", chosen.call);
  out.set_ordered("cell", text_or_null(binding.cell));
  out.set_ordered("cleared", cleared);
  out.set_ordered("sheet", text_or_null(binding.sheet));
  return out;
}

// Asks the host for results that are missing, for one cell or the whole workbook. Calls that
// already have a result are skipped, so fetching one anew takes a clear first.
CommandResult<JsonValue> external_refresh(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  std::vector<ExternalCallItem> items;
  // Just the presence of `cell` narrows the work. That path fails if the cell has no formula,
  // while the workbook scan passes over such cells.
  if (params.find("cell") != nullptr) {
    YXO_CMD_ASSIGN_OR_RETURN(CallSite site, external_call_site(engine, params));
    for (std::string& call : site.calls)
      items.push_back(ExternalCallItem{std::move(call), site.sheet, site.cell});
  } else {
    items = scan_external_calls(wb);
  }
  JsonValue requests = JsonValue::array();
  for (const ExternalCallItem& item : items) {
    // Code-running calls are never handed to a provider.
    if (is_refused_external_call(item.call)) continue;
    const Binding binding = binding_of(wb, item.sheet, item.cell);
    if (wb.external_result(item.call, binding.sheet, binding.cell)) continue;
    requests.push_back(request_entry(item, binding));
  }
  // Counted before the list is moved into the reply. It is the number of calls, not of host
  // requests: three missing calls give one request and `queued` 3.
  const std::uint64_t queued = requests.items().size();
  if (queued > 0) {
    // The host sees where the requests come from before it fetches anything.
    HostRequest request = HostRequest::external_data_request();
    JsonValue origin = JsonValue::object();
    origin.set_ordered("command", "formulas.externalData.refresh");
    origin.set_ordered("document", doc->display_name());
    request.params = JsonValue::object();
    request.params.set_ordered("origin", std::move(origin));
    // Copied here because the same list is moved into the reply below.
    request.params.set_ordered("requests", requests);
    engine.push_host_request(std::move(request));
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("queued", queued);
  out.set_ordered("requests", std::move(requests));
  out.set_ordered("status", queued > 0 ? "queued" : "up_to_date");
  return out;
}

}  // namespace tabloom::engine
