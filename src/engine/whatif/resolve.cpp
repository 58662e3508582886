/*
 * Turns the texts of command parameters into sheet indexes, ranges and cells, and cell values into
 * plain JSON. Range texts share one path: the sheet prefix is split off and looked up, the rest is
 * parsed, and whole columns or rows are cut down. The range argument reader and the cell list both
 * go through it, while a single cell is parsed separately. Bad input comes back as a command error
 * that names the command.
 */
#include "engine/whatif/resolve.h"

#include <unordered_set>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

std::string ticked(std::string_view text) { return "`" + std::string(text) + "`"; }

}  // namespace

CommandResult<std::uint64_t> resolve_sheet_prefix(const model::Workbook& workbook,
                                                  const std::optional<std::string>& sheet_name, std::uint64_t active,
                                                  std::string_view command) {
  if (!sheet_name) return active;
  if (std::optional<std::size_t> index = workbook.sheet_index_by_name(*sheet_name)) return std::uint64_t{*index};
  // An unknown name is an error; it does not fall back to the active sheet.
  return CommandError::invalid_params(command, "no sheet named " + ticked(*sheet_name));
}

// Callers loop over the cells of a range, so a whole column must be bounded first. The area runs
// from A1 even when the used cells begin further in: with C3:E10 in use, B:D becomes B1:D10, while
// G:H lies outside and becomes G1.
core::RangeRef clip_whole_lines(const model::Workbook& workbook, std::uint64_t sheet, const core::RangeRef& range) {
  if (!range.is_whole_columns() && !range.is_whole_rows()) return range;
  const core::RangeRef corner = core::RangeRef::from_cell(range.start);
  const model::Sheet* s = workbook.sheet(sheet);
  if (s == nullptr) return corner;
  const std::optional<core::RangeRef> used = s->used_range();
  if (!used) return corner;
  const core::RangeRef area = core::RangeRef::make(0, 0, used->end.row, used->end.col);
  return range.intersection(area).value_or(corner);
}

CommandResult<SheetRange> resolve_range_text(const model::Workbook& workbook, std::string_view text,
                                             std::string_view command) {
  auto [sheet_name, local] = split_sheet_prefix(text);
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet,
                           resolve_sheet_prefix(workbook, sheet_name, active_sheet_index(workbook), command));
  const std::optional<core::RangeRef> range = core::RangeRef::parse_a1(core::trim_white_space(local));
  // The message quotes the full text with its sheet prefix, as the caller gave it.
  if (!range) return CommandError::invalid_params(command, "not a range: " + ticked(text));
  return SheetRange{sheet, clip_whole_lines(workbook, sheet, *range)};
}

CommandResult<SheetRange> resolve_range_argument(const Engine& engine, const JsonValue& params, std::string_view key,
                                                 std::string_view command) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const std::optional<std::string> text = arg_str(params, key);
  if (!text) return CommandError::invalid_params(command, "missing " + ticked(key));
  return resolve_range_text(*doc->workbook, *text, command);
}

CommandResult<SheetCell> resolve_cell_argument(const Engine& engine, const JsonValue& params, std::string_view key,
                                               std::string_view command) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const std::optional<std::string> text = arg_str(params, key);
  // An absent parameter and a text that is not a cell get different messages, so the caller can
  // tell them apart.
  if (!text) return CommandError::invalid_params(command, "missing " + ticked(key));
  auto [sheet_name, local] = split_sheet_prefix(*text);
  YXO_CMD_ASSIGN_OR_RETURN(
      const std::uint64_t sheet,
      resolve_sheet_prefix(*doc->workbook, sheet_name, active_sheet_index(*doc->workbook), command));
  const std::optional<core::CellRef> cell = core::CellRef::parse_a1(core::trim_white_space(local));
  if (!cell) return CommandError::invalid_params(command, ticked(key) + " is not a cell: " + ticked(*text));
  return SheetCell{sheet, *cell};
}

// Goes through the pieces between commas, expands each range row by row and keeps the first
// occurrence of a cell, so the list follows the order of the text. A text without any pieces gives
// an empty list on the active sheet.
CommandResult<CellList> parse_cell_list(const model::Workbook& workbook, std::string_view text,
                                        std::string_view command, std::size_t limit) {
  const std::string too_many = "too many cells (at most " + std::to_string(limit) + ")";
  CellList list{active_sheet_index(workbook), {}};
  bool first = true;
  std::unordered_set<std::uint64_t> seen;
  std::size_t start = 0;
  // Equality is allowed so that an empty text, or the end after a trailing comma, passes through
  // as an empty piece. The last piece moves `start` past the size, which ends the loop.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view piece = core::trim_white_space(text.substr(start, comma - start));
    start = comma + 1;
    if (piece.empty()) continue;
    YXO_CMD_ASSIGN_OR_RETURN(const SheetRange resolved, resolve_range_text(workbook, piece, command));
    // The first piece that is not empty sets the sheet. Later pieces without a prefix still mean
    // the active sheet, so "Sheet2!A1, B2" is refused while another sheet is active.
    if (first) {
      list.sheet = resolved.sheet;
      first = false;
    } else if (resolved.sheet != list.sheet) {
      return CommandError::invalid_params(command, "all cells must be on one sheet");
    }
    // Tested before the range is expanded, so an oversized one costs no loop and no memory.
    // Repeats count here, but not in the total checked after the loop.
    if (resolved.range.cell_count() > limit) return CommandError::invalid_params(command, too_many);
    for (std::uint32_t r = resolved.range.start.row; r <= resolved.range.end.row; ++r) {
      for (std::uint32_t c = resolved.range.start.col; c <= resolved.range.end.col; ++c) {
        // Row and column are packed into one number, the column in the low 16 bits, so keys are
        // distinct as long as column indexes stay below 65,536. B2 is row 1, column 1 and gives
        // 65,537.
        const std::uint64_t key = (std::uint64_t{r} << 16) | c;
        if (seen.insert(key).second) list.cells.push_back(core::CellRef{r, c});
      }
    }
    if (list.cells.size() > limit) return CommandError::invalid_params(command, too_many);
  }
  return list;
}

JsonValue value_to_plain_json(const core::Value& value) {
  switch (value.kind()) {
    case core::ValueKind::Empty: return JsonValue();
    case core::ValueKind::Number: return JsonValue(value.number_value());
    case core::ValueKind::Text: return JsonValue(std::string(value.text_value()));
    case core::ValueKind::Bool: return JsonValue(value.bool_value());
    case core::ValueKind::Error: return JsonValue(std::string(core::as_str(value.error_value())));
    case core::ValueKind::Array: {
      const core::Value first = value.to_scalar();
      // An element that is itself an array becomes null, which keeps the recursion to a single
      // level.
      return first.is_array() ? JsonValue() : value_to_plain_json(first);
    }
  }
  return JsonValue();
}

}  // namespace tabloom::engine
