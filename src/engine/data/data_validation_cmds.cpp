// data.validation: sets a validation rule on the selected ranges (taking
// them out of older rules first), clears the rules there, or asks the host
// for its Data Validation dialog.
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/internal/data_handlers.h"
#include "engine/data/internal/validation_rules.h"
#include "engine/data/validation_check.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "model/features.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

using core::json::JsonValue;

// Turns validation parameters into a rule stored on a sheet, and tests entries or existing cells
// against such rules. set_validation maps strings to enums with the helpers here, builds the rule,
// then changes the sheet inside run_edit; the other handlers read the active document and leave it
// unchanged. validate_entry and circle_invalid pass the test itself to shared checking functions
// and shape the outcome as JSON. Order in the sheet's rule list matters, because circle_invalid
// lets the earliest rule covering a cell decide.
model::ValidationKind validation_kind(std::string_view type) {
  using enum model::ValidationKind;
  if (type == "whole") return Whole;
  if (type == "decimal") return Decimal;
  if (type == "list") return List;
  if (type == "date") return Date;
  if (type == "time") return Time;
  if (type == "textLength") return TextLength;
  if (type == "custom") return Custom;
  return Any;
}

// Short and long spellings meet in one operator, so "less" and "lessThan" agree. Unmatched text,
// like "between" itself, gives Between.
model::CfOperator validation_operator(std::string_view op) {
  using enum model::CfOperator;
  if (op == "notBetween") return NotBetween;
  if (op == "equal") return Equal;
  if (op == "notEqual") return NotEqual;
  if (op == "greater" || op == "greaterThan") return Greater;
  if (op == "less" || op == "lessThan") return Less;
  if (op == "greaterOrEqual" || op == "greaterThanOrEqual") return GreaterOrEqual;
  if (op == "lessOrEqual" || op == "lessThanOrEqual") return LessOrEqual;
  return Between;
}

// Matching is case-sensitive; an empty or unknown style becomes Stop, which is how set_validation
// gets its default.
model::ErrorStyle error_style(std::string_view style) {
  if (style == "warning") return model::ErrorStyle::Warning;
  if (style == "information") return model::ErrorStyle::Information;
  return model::ErrorStyle::Stop;
}

// Stop leaves the switch for the shared final return. The names are capitalised, unlike the
// spellings error_style reads.
std::string_view error_style_name(model::ErrorStyle style) {
  switch (style) {
    case model::ErrorStyle::Warning:
      return "Warning";
    case model::ErrorStyle::Information:
      return "Information";
    case model::ErrorStyle::Stop:
      break;
  }
  return "Stop";
}

}  // namespace

CommandResult<JsonValue> validate_entry(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<core::CellRef> given,
                           resolve_cell_on_active_sheet(engine, params, "cell"));
  // Without a `cell` parameter the active cell is tested; a missing `input` is tested as empty
  // text.
  const core::CellRef at = given.value_or(doc->selection.active);
  const std::string entry = arg_str(params, "input").value_or("");
  const std::optional<ValidationFailure> failure =
      validate_input_at(*doc->workbook, doc->workbook->active_sheet, at.row, at.col, entry);
  JsonValue out = JsonValue::object();
  if (!failure) {
    out.set("ok", true);
    return out;
  }
  out.set("message", failure->message);
  out.set("ok", false);
  out.set("style", std::string(error_style_name(failure->rule.error_style)));
  out.set("title", failure->rule.error_title);
  return out;
}

CommandResult<JsonValue> circle_invalid(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& workbook = *doc->workbook;
  const model::Sheet* sheet = workbook.active();
  if (sheet == nullptr) return CommandError::no_workbook();
  JsonValue invalid = JsonValue::array();
  const std::optional<core::RangeRef> used = sheet->used_range();
  const std::vector<model::Validation>& rules = sheet->validations;
  // A sheet with no used range skips the loop and yields an empty list.
  for (std::size_t i = 0; i < rules.size() && used; ++i) {
    // Ranges of one rule may overlap; the set keeps a shared cell from being listed twice.
    std::set<core::CellRef, model::CellOrder> visited;
    for (const core::RangeRef& range : rules[i].ranges) {
      const std::optional<core::RangeRef> area = range.intersection(*used);
      if (!area) continue;
      std::uint64_t seen = 0;
      for (const core::CellRef pos : area->cells()) {
        // The count includes cells skipped below and restarts for each range, so a huge range is
        // cut short while the next is still examined.
        if (++seen > kMaxCircledCellsPerRange) break;
        if (!visited.insert(pos).second) continue;
        // If rules 0 and 2 both cover B2, it is tested at i = 0 and skipped at i = 2, even when
        // rule 0 accepted it.
        if (std::any_of(rules.begin(), rules.begin() + static_cast<std::ptrdiff_t>(i),
                        [&](const model::Validation& earlier) { return earlier.covers(pos.row, pos.col); })) {
          continue;
        }
        if (sheet->cell_pictures.contains(pos)) continue;
        // A spilled value with no cell of its own was not entered there, so it is not tested.
        if (!sheet->cell(pos) && sheet->spill_values.contains(pos)) continue;
        const std::string text = sheet->input_text_at(pos.row, pos.col);
        if (check_validation(workbook, workbook.active_sheet, pos.row, pos.col, rules[i], text)) {
          invalid.push_back(pos.to_a1());
        }
      }
    }
  }
  JsonValue out = JsonValue::object();
  out.set("invalid", std::move(invalid));
  return out;
}

// circle_invalid stores nothing in the document, so there is nothing to undo here; the call still
// fails when no document is active.
CommandResult<JsonValue> clear_validation_circles(Engine& engine, const JsonValue&) {
  YXO_CMD_TRY(engine.active_document_or_err());
  JsonValue out = JsonValue::object();
  out.set("cleared", true);
  return out;
}

CommandResult<JsonValue> set_validation(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<core::RangeRef> ranges, resolve_selection(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(std::uint64_t sheet, resolve_sheet(engine, params));
  // Tested before the type, so `clear` needs no rule parameters and wins when a type is sent too.
  if (arg_bool(params, "clear").value_or(false)) {
    return run_edit(engine, [&](EditContext& ctx) -> EditResult {
      YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, sheet));
      remove_validation_ranges(target->validations, ranges);
      return JsonValue();
    });
  }
  const std::optional<std::string> type = arg_str(params, "type");
  if (!type) {
    engine.push_host_request(HostRequest::open_dialog("dataValidation", JsonValue::object()));
    return JsonValue();
  }
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  model::Validation rule;
  rule.ranges = ranges;
  rule.kind = validation_kind(*type);
  rule.op = validation_operator(arg_str(params, "operator").value_or("between"));
  // rule.kind must be set by now, since it is passed along with the first formula.
  rule.f1 = validation_formula1(arg_str(params, "formula1").value_or(""), rule.kind, *doc->workbook, sheet);
  if (std::optional<std::string> f2 = arg_str(params, "formula2")) {
    // Leading equals signs are dropped: "=B1" is stored as "B1", and "=" alone becomes empty.
    const std::size_t skip = f2->find_first_not_of('=');
    rule.f2 = skip == std::string::npos ? std::string() : f2->substr(skip);
  }
  rule.allow_blank = arg_bool(params, "ignoreBlank").value_or(true);
  rule.in_cell_dropdown = arg_bool(params, "dropdown").value_or(true);
  rule.input_title = arg_str(params, "inputTitle").value_or("");
  rule.input_message = arg_str(params, "inputMessage").value_or("");
  rule.error_title = arg_str(params, "errorTitle").value_or("");
  rule.error_message = arg_str(params, "errorMessage").value_or("");
  rule.error_style = error_style(arg_str(params, "errorStyle").value_or(""));
  rule.show_input = arg_bool(params, "showInput").value_or(true);
  rule.show_error = arg_bool(params, "showError").value_or(true);
  // The callback captures the rule and sheet id by reference, so it must run before this function
  // returns.
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, sheet));
    // Old rules give up these ranges before the new one is appended; in the reverse order the new
    // rule would lose its own ranges.
    remove_validation_ranges(target->validations, rule.ranges);
    target->validations.push_back(rule);
    return JsonValue();
  });
}

}  // namespace tabloom::engine
