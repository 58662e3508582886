// The row, column and cell structure commands: home.insertRows,
// home.insertColumns, home.deleteRows, home.deleteColumns, home.insertCells,
// home.deleteCells and sheet.moveColumns. Each reads its arguments, checks
// the sheet's protection and the sheet's edges, then runs one edit body of
// engine/structure through the edit transaction.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/clipboard/internal/paste_payload.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/structure/internal/line_edits.h"
#include "engine/structure/internal/sheet_handlers.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;
using core::json::JsonValue;

namespace {

// Turns the row, column and cell commands into checked edits on one sheet. Arguments become line
// spans or a range, then protection and the sheet's edges are tested, and only then does
// `run_edit` start, so a refused command leaves the workbook as it was. Inserting or deleting
// cells by entire rows or columns is rewritten as parameters for the line commands and follows
// their path. After a successful edit, the clipboard copy taken from the active document is
// dropped. Lines are zero-based inside and one-based in row texts.
constexpr const char kProtectedSheet[] = "The cell or chart you're trying to change is on a protected sheet.";
constexpr const char kShiftOff[] =
    "To prevent possible loss of data, YXO Sheets cannot shift nonblank cells off of the worksheet.";

std::string_view line_key(bool columns) { return columns ? "cols" : "rows"; }

// The `rows`/`cols` text, else the `range` text.
std::optional<std::string> line_text(const JsonValue& params, bool columns) {
  if (std::optional<std::string> t = arg_str(params, line_key(columns))) return t;
  return arg_str(params, "range");
}

// Both ends are inclusive, so a span's length is last - first + 1.
std::pair<std::uint32_t, std::uint32_t> range_lines(const RangeRef& r, bool columns) {
  return columns ? std::pair{r.start.col, r.end.col} : std::pair{r.start.row, r.end.row};
}

// Gives the first line and the number of lines, from the text arguments or else from the active
// selection. The sheet's limit is not applied here; the callers test or trim the span.
CommandResult<LineSpan> parse_line_span(const Engine& engine, const JsonValue& params, bool columns) {
  RangeRef range;
  if (std::optional<std::string> text = line_text(params, columns)) {
    std::optional<RangeRef> parsed = parse_lines_text(*text, columns);
    if (!parsed) return CommandError::invalid_params(line_key(columns), "not a range: " + *text);
    range = *parsed;
  } else {
    YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
    range = doc->selection.primary_range();
  }
  const auto [first, last] = range_lines(range, columns);
  std::uint32_t count = arg_u32(params, "count").value_or(last - first + 1);
  // A `count` of 0 is raised to 1, so a span is never empty.
  return LineSpan{first, std::max<std::uint32_t>(count, 1)};
}

// Returns separate spans from the bottom up, whichever way the lines were given. Only the text
// form without `count` can name several pieces; the selection form takes all of its ranges.
CommandResult<std::vector<LineSpan>> parse_delete_spans(const Engine& engine, const JsonValue& params,
                                                        bool columns) {
  const std::uint32_t limit = axis_limit(columns);
  if (arg_u32(params, "count")) {
    YXO_CMD_ASSIGN_OR_RETURN(LineSpan span, parse_line_span(engine, params, columns));
    // The room left up to the sheet's end trims the span: starting two lines before the limit with
    // `count` 5 leaves 2. The comparison comes first because the unsigned subtraction would wrap
    // for a start beyond the limit.
    const std::uint32_t room = span.first < limit ? limit - span.first : 0;
    return std::vector<LineSpan>{{span.first, std::max<std::uint32_t>(std::min(span.second, room), 1)}};
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  if (std::optional<std::string> text = line_text(params, columns)) {
    std::size_t start = 0;
    while (true) {
      // The text is cut at its commas, so "1:2,5" gives the pieces "1:2" and "5". One unreadable
      // piece refuses the whole command, before anything is deleted.
      const std::size_t comma = text->find(',', start);
      const std::string piece =
          text->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      std::optional<RangeRef> parsed = parse_lines_text(piece, columns);
      if (!parsed) return CommandError::invalid_params(line_key(columns), "not a range: " + piece);
      pairs.push_back(range_lines(*parsed, columns));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  } else {
    YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
    for (const RangeRef& r : doc->selection.ranges) pairs.push_back(range_lines(r, columns));
    // A selection without listed ranges falls back to its primary range, so there is at least one
    // span to delete.
    if (pairs.empty()) pairs.push_back(range_lines(doc->selection.primary_range(), columns));
  }
  // The merge below compares each span only with the last one kept, which works only on spans
  // sorted by their first line.
  std::sort(pairs.begin(), pairs.end());
  std::vector<std::pair<std::uint32_t, std::uint32_t>> merged;
  for (const auto& p : pairs) {
    // Overlapping and touching spans become one, so no line is deleted twice. Sorted spans (0,1),
    // (2,2) and (4,6) give (0,2) and (4,6): 2 touches 1, but 4 is more than 2 + 1. The sum is 64
    // bits wide so that it cannot wrap.
    if (!merged.empty() && std::uint64_t{p.first} <= std::uint64_t{merged.back().second} + 1) {
      // The larger end is kept because a span may lie inside the one before it, as (2,3) does in
      // (0,9).
      merged.back().second = std::max(merged.back().second, p.second);
    } else {
      merged.push_back(p);
    }
  }
  std::vector<LineSpan> spans;
  // The last span comes first: (0,2) and (4,6) are returned as 4 with three lines, then 0 with
  // three lines. Deleting in this order leaves the indexes of the spans still to come unchanged.
  for (auto it = merged.rbegin(); it != merged.rend(); ++it)
    spans.emplace_back(it->first, it->second - it->first + 1);
  return spans;
}

// The sheet's protection allows the line edit, and a deletion takes no
// locked line or cell.
CommandStatus check_line_edit_protection(const Engine& engine, std::uint64_t sheet_index, bool columns,
                                         std::uint32_t at, std::uint32_t count, bool inserting) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  const model::Sheet* sheet = wb.sheet(sheet_index);
  // A missing sheet and an unprotected one both pass, since there is no protection to apply.
  if (sheet == nullptr || !sheet->protection) return CommandOk{};
  const model::SheetProtection& p = *sheet->protection;
  // Each of the four line edits has its own permission flag. An insertion needs nothing more,
  // while a deletion must also pass the lock test below.
  const bool allowed =
      inserting ? (columns ? p.insert_columns : p.insert_rows) : (columns ? p.delete_columns : p.delete_rows);
  if (!allowed) return CommandError::failed(kProtectedSheet);
  if (inserting) return CommandOk{};
  if (lines_locked(wb, *sheet, columns, at, count)) return CommandError::failed(kProtectedSheet);
  return CommandOk{};
}

// The engine's copy is dropped when it was taken from the active document:
// the cells it names have moved.
void forget_clipboard_of_active_document(Engine& engine) {
  // Called only after an edit has succeeded, so a refused command leaves the clipboard as it was.
  // Without an active document there is nothing to drop.
  if (const Document* doc = engine.active_document()) clear_clipboard_after_structure_change(engine, doc->id);
}

CommandResult<JsonValue> insert_lines_command(Engine& engine, const JsonValue& params, bool columns) {
  const std::string_view id = columns ? "home.insertColumns" : "home.insertRows";
  const std::uint32_t limit = axis_limit(columns);
  YXO_CMD_ASSIGN_OR_RETURN(const LineSpan span, parse_line_span(engine, params, columns));
  const std::uint32_t at = span.first;
  const std::uint32_t count = span.second;
  // The sum is 64 bits wide so that a huge `count` cannot wrap and pass. Inserting one line at the
  // last index is still allowed.
  if (std::uint64_t{at} + count > limit) {
    return CommandError::invalid_params(id, "the inserted lines would extend past the end of the worksheet");
  }
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  YXO_CMD_TRY(check_line_edit_protection(engine, sheet_index, columns, at, count, true));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  if (const model::Sheet* sheet = doc->workbook->sheet(sheet_index)) {
    if (std::optional<RangeRef> used = sheet->used_range()) {
      const std::uint32_t last = columns ? used->end.col : used->end.row;
      // Content that ends before `at` does not move and cannot be lost. Otherwise the last used
      // line must stay on the sheet: if it is limit - 3, two inserted lines bring it to limit - 1
      // and are allowed, while three are refused.
      if (last >= at && std::uint64_t{last} + count >= limit) return CommandError::failed(kShiftOff);
    }
  }
  YXO_CMD_TRY(run_edit(
      engine, [&](EditContext& ctx) { return insert_lines_edit(ctx, sheet_index, columns, at, count); }));
  forget_clipboard_of_active_document(engine);
  return ok_null();
}

CommandResult<JsonValue> delete_lines_command(Engine& engine, const JsonValue& params, bool columns) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::vector<LineSpan> spans, parse_delete_spans(engine, params, columns));
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  // All spans are checked before the edit starts, so one locked span refuses the whole deletion
  // instead of leaving it half done.
  for (const auto& [start, n] : spans) {
    YXO_CMD_TRY(check_line_edit_protection(engine, sheet_index, columns, start, n, false));
  }
  YXO_CMD_TRY(run_edit(
      engine, [&](EditContext& ctx) { return delete_lines_edit(ctx, sheet_index, columns, spans); }));
  forget_clipboard_of_active_document(engine);
  return ok_null();
}

bool is_entire_rows(const std::string& shift) { return shift == "row" || shift == "entireRow"; }
bool is_entire_columns(const std::string& shift) { return shift == "column" || shift == "entireColumn"; }

// The whole rows or columns of the range, run as the line command.
CommandResult<JsonValue> entire_lines_of(Engine& engine, const JsonValue& params, const RangeRef& r,
                                         bool columns, bool inserting) {
  // The sheet is resolved from the original parameters and passed on as an index, so the line
  // command works on the same sheet.
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  JsonValue lines = JsonValue::object();
  if (columns) {
    lines.set_ordered("cols", RangeRef::whole_columns(r.start.col, r.end.col).to_a1());
  } else {
    // Row texts are one-based: rows 2 to 4 inside become "3:5". No `count` is passed on, so the
    // line command takes its length from this text.
    lines.set_ordered("rows", std::to_string(r.start.row + 1) + ":" + std::to_string(r.end.row + 1));
  }
  lines.set_ordered("sheet", sheet_index);
  return inserting ? insert_lines_command(engine, lines, columns)
                   : delete_lines_command(engine, lines, columns);
}

// Protection and table checks of a cell shift; `moved` is what the shift moves.
CommandStatus check_cell_shift(const Engine& engine, std::uint64_t sheet_index, const formula::RefEdit& edit,
                               const RangeRef& r, const RangeRef& moved) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  const model::Sheet* sheet = wb.sheet(sheet_index);
  if (sheet == nullptr) return CommandOk{};
  // The table check applies with or without protection. Under protection, a single locked cell in
  // the range or among the cells to be moved is enough to refuse the shift.
  YXO_CMD_TRY(check_table_shift(*sheet, edit));
  if (sheet->protection &&
      (range_has_locked_cell(wb, *sheet, r) || range_has_locked_cell(wb, *sheet, moved))) {
    return CommandError::failed(kProtectedSheet);
  }
  return CommandOk{};
}

// home.insertCells and home.deleteCells: entire rows or columns go to the
// line commands; a shift right/left or down/up moves the cells beside or
// below the range.
CommandResult<JsonValue> cell_shift_command(Engine& engine, const JsonValue& params, bool inserting) {
  const std::string shift = arg_str(params, "shift").value_or(inserting ? "down" : "up");
  YXO_CMD_ASSIGN_OR_RETURN(const RangeRef r, resolve_range(engine, params));
  // Entire rows and columns leave here, before any cell edit is built, because the line commands
  // make their own protection and edge checks.
  if (is_entire_rows(shift)) return entire_lines_of(engine, params, r, false, inserting);
  if (is_entire_columns(shift)) return entire_lines_of(engine, params, r, true, inserting);
  // Only "right" for an insertion and "left" for a deletion mean a sideways shift; any other text
  // reaching this point gives the vertical one.
  const bool horizontal = shift == (inserting ? "right" : "left");
  const formula::RefEdit edit = inserting ? formula::RefEdit(formula::InsertCells{r, horizontal})
                                          : formula::RefEdit(formula::DeleteCells{r, horizontal});
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  // The moving block runs from the range's first cell to the sheet's edge in the direction of the
  // shift. For C3:D4 shifted sideways, that is rows 2 and 3 from column 2 to the last column.
  const RangeRef moved = horizontal ? RangeRef::make(r.start.row, r.start.col, r.end.row, core::kLastCol)
                                    : RangeRef::make(r.start.row, r.start.col, core::kLastRow, r.end.col);
  YXO_CMD_TRY(check_cell_shift(engine, sheet_index, edit, r, moved));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->sheet(sheet_index);
  if (inserting && sheet != nullptr) {
    // Stored cells within the shift's width of the edge would be pushed off.
    const RangeRef edge =
        horizontal ? RangeRef::make(r.start.row, std::max(core::kMaxCols - r.col_count(), r.start.col),
                                    r.end.row, core::kLastCol)
                   : RangeRef::make(std::max(core::kMaxRows - r.row_count(), r.start.row), r.start.col,
                                    core::kLastRow, r.end.col);
    // One stored cell in the strip is enough to refuse. Two inserted columns make the strip the
    // last two columns of the affected rows. Its start never lies before the range's own, because
    // cells before the range do not move.
    if (sheet->cells.iter_range(edge).begin() != std::default_sentinel)
      return CommandError::failed(kShiftOff);
  }
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) {
    return inserting ? insert_cells_edit(ctx, sheet_index, r, horizontal)
                     : delete_cells_edit(ctx, sheet_index, r, horizontal);
  }));
  forget_clipboard_of_active_document(engine);
  return ok_null();
}

}  // namespace

CommandResult<JsonValue> insert_rows_command(Engine& engine, const JsonValue& params) {
  return insert_lines_command(engine, params, false);
}
CommandResult<JsonValue> insert_columns_command(Engine& engine, const JsonValue& params) {
  return insert_lines_command(engine, params, true);
}
CommandResult<JsonValue> delete_rows_command(Engine& engine, const JsonValue& params) {
  return delete_lines_command(engine, params, false);
}
CommandResult<JsonValue> delete_columns_command(Engine& engine, const JsonValue& params) {
  return delete_lines_command(engine, params, true);
}

CommandResult<JsonValue> insert_cells_command(Engine& engine, const JsonValue& params) {
  return cell_shift_command(engine, params, true);
}

CommandResult<JsonValue> delete_cells_command(Engine& engine, const JsonValue& params) {
  return cell_shift_command(engine, params, false);
}

// Moves a block of columns so that it stands in front of column `before`, counted on the sheet as
// it is now. The checks treat the move as an insertion of `count` columns at `before` plus a
// deletion of the old ones, so both halves must be possible.
CommandResult<JsonValue> move_columns_command(Engine& engine, const JsonValue& params) {
  constexpr std::string_view id = "sheet.moveColumns";
  YXO_CMD_ASSIGN_OR_RETURN(const LineSpan span, parse_line_span(engine, params, true));
  const std::uint32_t at = span.first;
  const std::uint32_t count = span.second;
  const std::optional<std::uint32_t> before_arg = arg_u32(params, "before");
  if (!before_arg) return CommandError::invalid_params(id, "missing `before`");
  const std::uint32_t before = *before_arg;
  // This test comes before the later sums: once it has passed, `at + count` fits in 32 bits and
  // can be used without widening.
  if (std::uint64_t{at} + count > core::kMaxCols) {
    return CommandError::invalid_params(id, "source columns are outside the worksheet");
  }
  if (before > core::kLastCol || std::uint64_t{before} + count > core::kMaxCols) {
    return CommandError::invalid_params(id, "destination columns are outside the worksheet");
  }
  // A target inside the block itself changes nothing, so the command answers with the block's
  // present columns and runs no edit. For columns 2 to 4 this covers `before` 2, 3 and 4.
  if (at <= before && before < at + count) {
    JsonValue out = JsonValue::object();
    out.set_ordered("cols", RangeRef::whole_columns(at, at + count - 1).to_a1());
    return out;
  }
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  if (const model::Sheet* sheet = doc->workbook->sheet(sheet_index)) {
    // Opening the gap pushes used columns from `before` onwards to the right by `count`. The move
    // is refused if the last of them would leave the sheet; content that ends before the gap is
    // not affected.
    if (std::optional<RangeRef> used = sheet->used_range();
        used && used->end.col >= before && std::uint64_t{used->end.col} + count > core::kLastCol) {
      return CommandError::failed(
          "To prevent possible loss of data, columns cannot be shifted off of the worksheet.");
    }
  }
  // On a protected sheet the move needs both permissions, to insert at the target and to delete at
  // the source, and the source columns must not be locked.
  YXO_CMD_TRY(check_line_edit_protection(engine, sheet_index, true, before, count, true));
  YXO_CMD_TRY(check_line_edit_protection(engine, sheet_index, true, at, count, false));
  // Where the old block stands once the gap is open. Moving two columns from 5 to 1 pushes the old
  // ones to 7, while moving them from 1 to 5 leaves them at 1. The block must still fit on the
  // sheet at that place.
  const std::uint32_t j = at < before ? at : at + count;
  if (std::uint64_t{j} + count > core::kMaxCols) {
    return CommandError::invalid_params(id, "the move is too close to the worksheet boundary");
  }
  // The active row is read before the edit starts and handed to the edit body as a plain number.
  const std::uint32_t active_row = doc->selection.active.row;
  CommandResult<JsonValue> result = run_edit(engine, [&](EditContext& ctx) {
    return move_columns_edit(ctx, sheet_index, at, count, before, active_row);
  });
  // The result is kept, not just tested, because its value is the command's reply. The clipboard
  // is dropped only if the move succeeded.
  if (result.ok()) forget_clipboard_of_active_document(engine);
  return result;
}

}  // namespace tabloom::engine
