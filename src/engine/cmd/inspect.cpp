// The inspection commands: read-only views of the engine and the active
// document for automation clients (workbook summary, range values, one
// cell, selection statistics, undo history, the command list).
#include "engine/cmd/internal/module_tables.h"
#include "engine/inspect.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/registry.h"
#include "model/display.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;
using core::json::JsonValue;

namespace {

// Caps each stack in document.inspect only; history.list passes the stack's own size as the limit
// and so returns all its labels.
inline constexpr std::size_t kInspectHistoryLabels = 20;
// The test in read_sheet_range is "greater than", so a range of exactly 1,000,000 cells is still
// read. The error text there spells the number out, so the two must change together.
inline constexpr std::uint64_t kMaxReadCells = 1'000'000;

// Labels from the top of a stack (its last entry) down, at most `limit`.
JsonValue stack_labels(const std::vector<UndoEntry>& stack, std::size_t limit) {
  // With 5 entries and a limit of 20, n is 5 and the loop reads stack[4] down to stack[0]. On an
  // empty stack n is 0, so the index expression, which would wrap below zero, is not evaluated.
  JsonValue out = JsonValue::array();
  const std::size_t n = std::min(limit, stack.size());
  for (std::size_t i = 0; i < n; ++i) out.push_back(stack[stack.size() - 1 - i].label);
  return out;
}

// Turns a failed lookup into an invalid_params error, so callers may dereference the result
// without a null test. The pointer is borrowed from the document's workbook; nothing here owns it.
CommandResult<const model::Sheet*> sheet_of(const Document& doc, std::uint64_t index) {
  const model::Sheet* sheet = doc.workbook->sheet(index);
  if (sheet == nullptr) return CommandError::invalid_params("sheet", "no such sheet");
  return sheet;
}

// The style in the workbook's JSON form, its keys in byte order at every depth.
JsonValue style_json(const model::Style& style) {
  // Goes through text: the style writes itself, the text is parsed back, and the keys are then
  // sorted. A parse failure gives null in the report instead of failing the whole command.
  core::json::Writer w;
  style.write_json(w);
  core::Result<JsonValue> parsed = core::json::parse(w.str());
  if (!parsed.ok()) return JsonValue();
  JsonValue out = std::move(parsed).value();
  out.order_keys_deep();
  return out;
}

// Whole columns keep the used rows and whole rows the used columns; on the
// other axis the range may reach from the sheet's edge to the used range's
// far edge. Nothing left: the range's top-left cell.
RangeRef cut_to_used(const RangeRef& range, const RangeRef& used) {
  // With B2:D10 used, columns A:F become A2:D10: the blank column A stays, because only the rows
  // start at the used range, while E and F fall away. A range that is both whole columns and whole
  // rows becomes B2:D10 itself. Column H has no overlap and gives H1, so the caller still gets a
  // valid range of one cell.
  RangeRef bound = RangeRef::make(0, 0, used.end.row, used.end.col);
  if (range.is_whole_columns()) bound.start.row = used.start.row;
  if (range.is_whole_rows()) bound.start.col = used.start.col;
  return range.intersection(bound).value_or(RangeRef::from_cell(range.start));
}

// Gathers the workbook-wide view that describe_defined_name and describe_sheet fill in. The arrays
// are built first and moved into the result, so they must not be used after their set_ordered
// call.
CommandResult<JsonValue> inspect_document(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  JsonValue names = JsonValue::array();
  for (const model::DefinedName& name : wb.names) names.push_back(describe_defined_name(name));
  JsonValue sheets = JsonValue::array();
  for (const model::SheetBlock& sheet : wb.sheets) sheets.push_back(describe_sheet(wb, *sheet));

  JsonValue out = JsonValue::object();
  // Keys are added in ascending byte order here and in the other reports, the same order that
  // order_keys_deep gives a style. A new key belongs at its sorted place, not at the end.
  out.set_ordered("activeCell", doc->selection.active.to_a1());
  out.set_ordered("activeSheet", wb.active_sheet);
  out.set_ordered("calcMode", model::calc_mode_name(wb.calc.mode));
  out.set_ordered("dirty", doc->is_dirty());
  out.set_ordered("mode", engine_mode_name(engine.mode));
  out.set_ordered("names", std::move(names));
  out.set_ordered("path", doc->path ? JsonValue(*doc->path) : JsonValue());
  out.set_ordered("redo", stack_labels(doc->redo, kInspectHistoryLabels));
  out.set_ordered("selection", doc->selection.to_a1_text());
  out.set_ordered("sheets", std::move(sheets));
  out.set_ordered("theme", wb.theme.name);
  out.set_ordered("title", doc->display_name());
  out.set_ordered("undo", stack_labels(doc->undo, kInspectHistoryLabels));
  return out;
}

// The formulas flag is tried first and wins over formatted. A cell without a formula falls
// through, so a request with both flags gives "=A1+1" for a formula cell and display text for a
// constant.
JsonValue read_cell(const model::Workbook& wb, const model::Sheet& sheet, std::uint32_t row,
                    std::uint32_t col, bool formulas, bool formatted) {
  if (formulas) {
    if (std::optional<model::CellView> cell = sheet.cell(row, col); cell && cell->has_formula()) {
      return JsonValue("=" + cell->formula()->text());
    }
  }
  if (!formatted) {
    // A null pointer means there is no value at this position, which is written as JSON null so
    // that the column positions in the row stay aligned.
    const core::Value* value = sheet.value_ref(row, col);
    return value != nullptr ? value_to_json(*value) : JsonValue();
  }
  return JsonValue(display_text_with_formulas(wb, sheet, row, col));
}

// Chooses the range in three steps: the given one, else the used range, else an empty result. It
// then cuts whole columns or rows, checks the size and only then builds the rows. The result
// repeats the range actually read, which can be smaller than the one asked for.
CommandResult<JsonValue> read_sheet_range(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  YXO_CMD_ASSIGN_OR_RETURN(const model::Sheet* sheet, sheet_of(*doc, sheet_index));
  const std::optional<RangeRef> used = sheet->used_range();
  RangeRef range;
  // This only tests that a range was given; resolve_range reads the parameter again and does the
  // actual work.
  if (arg_str(params, "range")) {
    YXO_CMD_ASSIGN_OR_RETURN(range, resolve_range(engine, params));
  } else if (used) {
    range = *used;
  } else {
    // No range was given and the sheet has no used cells. This is a success with a null range and
    // no rows, and it carries no "sheet" key, unlike the normal result.
    JsonValue out = JsonValue::object();
    out.set_ordered("range", JsonValue());
    out.set_ordered("values", JsonValue::array());
    return out;
  }
  // Must come before the size check, or a whole column would be counted with all the rows of the
  // sheet. A bounded range is not cut: A1:C5 gives five rows of three entries even where cells are
  // blank.
  if (used && (range.is_whole_columns() || range.is_whole_rows())) range = cut_to_used(range, *used);
  if (range.cell_count() > kMaxReadCells) {
    return CommandError::invalid_params("sheet.read", "range larger than 1,000,000 cells; read it in parts");
  }
  const bool formulas = arg_bool(params, "formulas").value_or(false);
  const bool formatted = arg_bool(params, "formatted").value_or(false);

  JsonValue rows = JsonValue::array();
  rows.items().reserve(range.row_count());
  // Both ends are inclusive, so row_count and col_count are also the exact numbers of entries
  // reserved.
  for (std::uint32_t r = range.start.row; r <= range.end.row; ++r) {
    JsonValue row = JsonValue::array();
    row.items().reserve(range.col_count());
    for (std::uint32_t c = range.start.col; c <= range.end.col; ++c) {
      row.items().push_back(read_cell(*doc->workbook, *sheet, r, c, formulas, formatted));
    }
    rows.items().push_back(std::move(row));
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("range", range.to_a1());
  out.set_ordered("sheet", sheet->name);
  out.set_ordered("values", std::move(rows));
  return out;
}

// Empty leaves the switch and shares the final return, which also covers a kind outside the listed
// ones.
std::string_view value_type_name(const core::Value& value) {
  switch (value.kind()) {
    case core::ValueKind::Number:
      return "number";
    case core::ValueKind::Text:
      return "text";
    case core::ValueKind::Bool:
      return "boolean";
    case core::ValueKind::Error:
      return "error";
    case core::ValueKind::Array:
      return "array";
    case core::ValueKind::Empty:
      break;
  }
  return "empty";
}

// The anchor of another dynamic array whose spill range covers the cell.
std::optional<CellRef> spilled_from(const model::Sheet& sheet, CellRef cell) {
  for (const auto& [anchor, extent] : sheet.spill_ranges) {
    // Stopping early is correct only while spill_ranges iterates by ascending anchor row and an
    // extent does not reach above its anchor. For C5, an anchor at A3 with extent A3:C6 is found
    // before any anchor in row 6 ends the search.
    if (anchor.row > cell.row) break;
    // The anchor itself lies inside its own extent, so it is skipped; get_cell_report shows that
    // extent under "spill" instead.
    if (anchor != cell && extent.contains(cell)) return anchor;
  }
  return std::nullopt;
}

// Reports one cell from several stores that are looked up separately. A cell with nothing stored
// still gets a full report, with nulls where a lookup finds nothing.
CommandResult<JsonValue> get_cell_report(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  YXO_CMD_ASSIGN_OR_RETURN(const model::Sheet* sheet, sheet_of(*doc, sheet_index));
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<CellRef> given,
                           resolve_cell(engine, params, "cell", sheet_index));
  // Without a "cell" parameter the active cell's address is used on the resolved sheet, even if
  // that is not the active sheet.
  const CellRef cell = given.value_or(doc->selection.active);
  const model::Workbook& wb = *doc->workbook;

  const std::optional<model::CellView> stored = sheet->cell(cell);
  const core::Value value = sheet->value_at(cell.row, cell.col);
  // These lookups match the exact address only. A comment or link on the top-left cell of a merge
  // is not reported for the merge's other cells; the "merge" key tells the client where to look.
  const auto comment = sheet->comments.find(cell);
  const auto link = sheet->hyperlinks.find(cell);
  const auto picture = sheet->cell_pictures.find(cell);
  const auto spill = sheet->spill_ranges.find(cell);
  const bool has_picture = picture != sheet->cell_pictures.end();

  JsonValue out = JsonValue::object();
  out.set_ordered("cell", cell.to_a1());
  out.set_ordered("comment",
                  comment != sheet->comments.end() ? comment->second.to_json_value() : JsonValue());
  out.set_ordered("formula",
                  stored && stored->has_formula() ? JsonValue("=" + stored->formula()->text()) : JsonValue());
  out.set_ordered("hyperlink", link != sheet->hyperlinks.end() ? link->second.to_json_value() : JsonValue());
  out.set_ordered("input", sheet->input_text_at(cell.row, cell.col));
  const std::optional<RangeRef> merge = sheet->merge_at(cell.row, cell.col);
  out.set_ordered("merge", merge ? JsonValue(merge->to_a1()) : JsonValue());
  out.set_ordered("picture", has_picture ? describe_cell_picture(picture->second) : JsonValue());
  out.set_ordered("spill",
                  spill != sheet->spill_ranges.end() ? JsonValue(spill->second.to_a1()) : JsonValue());
  const std::optional<CellRef> anchor = spilled_from(*sheet, cell);
  out.set_ordered("spilledFrom", anchor ? JsonValue(anchor->to_a1()) : JsonValue());
  out.set_ordered("style", style_json(wb.styles.get(sheet->style_at(cell.row, cell.col))));
  out.set_ordered("text", display_text_with_formulas(wb, *sheet, cell.row, cell.col));
  // A picture takes over the type name, but "value" below still carries whatever value the cell
  // holds.
  out.set_ordered("type", has_picture ? std::string_view("picture") : value_type_name(value));
  out.set_ordered("value", value_to_json(value));
  return out;
}

// Works on all ranges of the selection, not just the active cell, and always on the active sheet,
// since the command takes no parameters.
CommandResult<JsonValue> selection_statistics(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr) return CommandError::no_workbook();
  const model::SelectionStats stats = selection_stats(*sheet, doc->selection.ranges);
  JsonValue out = JsonValue::object();
  // The average is optional in the statistics, so its absence is written as null and not as zero.
  out.set_ordered("average", stats.average ? JsonValue(*stats.average) : JsonValue());
  out.set_ordered("count", stats.count);
  out.set_ordered("max", stats.max);
  out.set_ordered("min", stats.min);
  out.set_ordered("numeric", stats.numeric);
  out.set_ordered("sum", stats.sum);
  return out;
}

// Passes each stack's full size as the limit, so nothing is cut. Labels run from the top of the
// stack, so the first one belongs to the entry pushed last.
CommandResult<JsonValue> list_undo_history(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  JsonValue out = JsonValue::object();
  out.set_ordered("redo", stack_labels(doc->redo, doc->redo.size()));
  out.set_ordered("undo", stack_labels(doc->undo, doc->undo.size()));
  return out;
}

// Needs no active document, unlike the other handlers here, which fits its enabled_always row in
// the table below.
CommandResult<JsonValue> list_commands_matching(Engine& engine, const JsonValue& params) {
  std::optional<std::string> search = arg_str(params, "search");
  // Lowered once before the loop, because command_matches_search lowers the id and label but
  // expects the search text to be lowered already. Without a search text every command is listed.
  if (search) search = core::to_ascii_lower(*search);
  JsonValue out = JsonValue::array();
  for (const CommandInfo& info : list_command_infos(engine)) {
    if (search && !command_matches_search(info.id, info.label, *search)) continue;
    out.push_back(info.to_json());
  }
  return out;
}

}  // namespace

// Binds each command id to its handler above. The handlers look parameters up by name, so a name
// in param_specs must stay equal to the string passed to arg_str or arg_bool.
std::vector<CommandDescriptor> inspect_commands() {
  return built_commands({
      {.id = "document.inspect",
       .label = "Inspect Workbook",
       .notes = "\xE2\x86\x92 sheets, selection, names, tables, charts, dirty, history",
       .handler = inspect_document},
      {.id = "sheet.read",
       .label = "Read Range",
       .notes = "\xE2\x86\x92 rows of values",
       .param_specs = {{.name = "range", .type = ParamType::Range, .description = "e.g. \"A1:D10\" (default: used range)"},
                       sheet_param(),
                       {.name = "formulas", .type = ParamType::Boolean, .handler_checks = true},
                       {.name = "formatted", .type = ParamType::Boolean, .handler_checks = true}},
       .handler = read_sheet_range},
      {.id = "cell.get",
       .label = "Get Cell",
       .notes = "\xE2\x86\x92 value, formula, display text, style, comment, link",
       .param_specs = {cell_param(),
                       sheet_param()},
       .handler = get_cell_report},
      {.id = "selection.stats",
       .label = "Selection Statistics",
       .notes = "\xE2\x86\x92 count, sum, average, min, max",
       .handler = selection_statistics},
      {.id = "history.list",
       .label = "Undo History",
       .notes = "\xE2\x86\x92 undo/redo labels",
       .handler = list_undo_history},
      {.id = "app.commands",
       .label = "List Commands",
       .notes = "\xE2\x86\x92 ids, labels, params",
       .param_specs = {{.name = "search", .type = ParamType::Text, .description = "text found in the id, label or menu path (any letter case)", .handler_checks = true}},
       .enabled = enabled_always,
       .handler = list_commands_matching},
  });
}

}  // namespace tabloom::engine
