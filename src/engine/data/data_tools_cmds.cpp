// The data tools that rewrite a block in place: removing rows that repeat
// an earlier row, and splitting the text of a column into several columns.
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "engine/data/internal/data_args.h"
#include "engine/data/internal/data_handlers.h"
#include "engine/data/internal/text_split.h"
#include "engine/data/sort.h"
#include "engine/document.h"
#include "engine/edit/internal/cell_input.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "model/display.h"
#include "model/sheet.h"
#include "model/style.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

using core::CellRef;
using core::RangeRef;
using core::json::JsonValue;
using core::json::Number;

// The key columns; an item that names no column of the sheet is refused,
// since dropping it would make rows look equal that are not.
CommandResult<std::vector<std::uint32_t>> duplicate_key_columns(const JsonValue& params,
                                                                const RangeRef& block) {
  constexpr std::string_view id = "data.removeDuplicates";
  std::vector<std::uint32_t> columns;
  const JsonValue* given = param_value(params, "columns");
  if (given == nullptr || !given->is_array()) {
    // With no `columns` array, each column of the block is part of the key. The end test sits
    // after the push, so the last column is included and the counter never steps past it.
    for (std::uint32_t c = block.start.col;; ++c) {
      columns.push_back(c);
      if (c == block.end.col) break;
    }
    return columns;
  }
  // With no columns each row would get the same empty key, and all data rows but the first would
  // be removed.
  if (given->items().empty()) return CommandError::invalid_params(id, "`columns` names no column");
  for (const JsonValue& item : given->items()) {
    // Offsets count from the block's first column, and the result is a sheet column: offset 1 in a
    // block starting at C (index 2) gives 3, column D.
    const std::optional<std::uint32_t> column = column_arg(&item, block.start.col);
    if (!column || *column > core::kLastCol) {
      return CommandError::invalid_params(id, "`columns` item " + core::json::to_string(item) +
                                                  " is not a column letter or an offset inside the sheet");
    }
    columns.push_back(*column);
  }
  return columns;
}

// The shown texts of the key cells in lower case, each with its length in
// front so that no two different lists give the same key.
std::string row_key(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                    const std::vector<std::uint32_t>& columns) {
  std::string key;
  for (const std::uint32_t col : columns) {
    // The number format takes part in the comparison: 0.501 and 0.502 both shown as 0.50 are
    // equal, while 1 shown as "1" and 1 shown as "1.00" are not.
    const std::string_view code = workbook.styles.get(sheet.style_at(row, col)).num_fmt.code();
    const std::string shown =
        core::to_lower_full(model::format_with_code(sheet.value_at(row, col), code, workbook).text);
    // The cells "ab" and "c" give `2:ab1:c`, and "a" and "bc" give `1:a2:bc`; plain joining would
    // make both "abc". The length is in bytes and is taken after lower-casing, to match the text
    // that follows.
    key += std::to_string(shown.size());
    key += ':';
    key += shown;
  }
  return key;
}

// Holds both ways of splitting. When `breaks` is present `text_to_columns` splits at fixed
// positions and ignores `delimited`, even if the list of breaks is empty.
struct SplitOptions {
  DelimitedSplit delimited;
  std::optional<std::vector<std::uint32_t>> breaks;
};

// Decodes a whole code point, so a delimiter of several bytes such as "é" counts as one character.
// Callers make sure the text is not empty.
char32_t first_char(std::string_view text) {
  std::size_t pos = 0;
  return core::decode_utf8(text, pos);
}

CommandResult<SplitOptions> read_split_options(const JsonValue& params) {
  SplitOptions options;
  const JsonValue* delimiters = param_value(params, "delimiters");
  if (delimiters == nullptr || !delimiters->is_array()) {
    // Tab stands in only when `delimiters` is missing or not an array. An empty array adds no
    // delimiter at all.
    options.delimited.delimiters.push_back(U'\t');
  } else {
    for (const JsonValue& item : delimiters->items()) {
      // Only the first character of an item counts, so "; " splits at the semicolon alone.
      if (item.is_string() && !item.as_string().empty())
        options.delimited.delimiters += first_char(item.as_string());
    }
  }
  // `other` is added to the set and replaces nothing: given as "|" without `delimiters`, it splits
  // at both tab and "|".
  if (std::optional<std::string> other = arg_str(params, "other"); other && !other->empty()) {
    options.delimited.delimiters += first_char(*other);
  }
  options.delimited.treat_consecutive = arg_bool(params, "treatConsecutive").value_or(false);
  if (std::optional<std::string> q = arg_str(params, "textQualifier"); q && !q->empty()) {
    options.delimited.qualifier = first_char(*q);
  }
  if (const JsonValue* widths = param_value(params, "fixedWidths"); widths != nullptr && widths->is_array()) {
    std::vector<std::uint32_t> breaks;
    for (const JsonValue& item : widths->items()) {
      if (!item.is_number() || item.as_number().kind != Number::Kind::U64) continue;
      // Capping before the cast keeps a huge position at the far end; a plain cast would wrap it
      // to a small one.
      const std::uint64_t b =
          std::min<std::uint64_t>(item.as_number().u, std::numeric_limits<std::uint32_t>::max());
      // Equal neighbours pass and only a step back is refused: 3, 3, 8 is accepted, 3, 8, 5 is
      // not.
      if (!breaks.empty() && b < breaks.back()) {
        return CommandError::invalid_params("data.textToColumns",
                                            "fixedWidths must be break positions in ascending order");
      }
      breaks.push_back(static_cast<std::uint32_t>(b));
    }
    options.breaks = std::move(breaks);
  }
  return options;
}

// The cell a part makes: typed numbers, dates and booleans are recognised,
// but a part is data, never a formula: text that would be one, or that
// cell entry refuses, is kept as the text it is.
CommandResult<std::optional<model::Cell>> part_cell(const std::string& part, std::uint64_t sheet, CellRef at,
                                                    EditContext& ctx) {
  if (part.empty()) return std::optional<model::Cell>();
  CommandResult<std::optional<model::Cell>> typed = enter_cell_input(part, sheet, at.row, at.col, ctx);
  // A failed entry or one that yields a formula falls through to the literal form, so "=A1+1" is
  // stored as those characters and an entry error is not reported.
  if (typed.ok() && (!typed.value() || !typed.value()->formula)) return typed;
  return std::optional(literal_cell_input(part, sheet, at.row, at.col, ctx));
}

}  // namespace

// Finds the first row for each key, moves those rows up to close the gaps and clears what is left
// of the block. Cells outside the block's columns do not move.
CommandResult<JsonValue> remove_duplicates(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr) return CommandError::no_workbook();
  YXO_CMD_ASSIGN_OR_RETURN(RangeRef range, resolve_data_range(engine, params));
  const std::optional<RangeRef> used = sheet->used_range();
  // Cutting the range to the used cells keeps a whole-column selection from being walked to the
  // end of the sheet. With no overlap the block shrinks to the range's first cell.
  const RangeRef block =
      (used ? range.intersection(*used) : std::nullopt).value_or(RangeRef::from_cell(range.start));
  const bool header = arg_bool(params, "header").value_or(detect_header(*doc->workbook, *sheet, block));
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<std::uint32_t> columns, duplicate_key_columns(params, block));
  const std::uint64_t sheet_index = doc->workbook->active_sheet;
  const std::uint32_t first = block.start.row + (header ? 1 : 0);
  std::uint64_t data_rows = 0;
  std::uint64_t removed = 0;
  // A block that is only a header row has no data. Skipping it also keeps the unsigned subtraction
  // below from wrapping, and both counts stay 0.
  if (first <= block.end.row) {
    data_rows = block.end.row - first + 1;
    YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
      YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, sheet_index));
      std::unordered_set<std::string> seen;
      std::vector<std::uint32_t> kept;
      for (std::uint32_t row = first;; ++row) {
        // `insert` reports true only for a key not seen before, so the earliest row of each group
        // is kept and the kept rows stay in sheet order.
        if (seen.insert(row_key(ctx.workbook, *target, row, columns)).second) kept.push_back(row);
        if (row == block.end.row) break;
      }
      removed = data_rows - kept.size();
      // With no repeats the edit ends before any cell is touched or noted as changed.
      if (removed == 0) return JsonValue();
      struct Copy {
        CellRef to;
        model::Cell cell;
        std::optional<model::CellPicture> picture;
      };
      // The kept cells are gathered in full before the area is cleared, because they lie inside it
      // and clearing would destroy them.
      std::vector<Copy> copies;
      for (std::uint32_t k = 0; k < kept.size(); ++k) {
        for (std::uint32_t col = block.start.col;; ++col) {
          const CellRef from{kept[k], col};
          // Kept rows are packed from `first` on: with `first` 1 and kept rows 1, 2 and 5, row 5
          // moves to row 3.
          const CellRef to{first + k, col};
          if (std::optional<model::CellView> view = target->cell(from)) {
            Copy copy{to, cell_moved_to(view->to_cell(), from, to), std::nullopt};
            if (auto pic = target->cell_pictures.find(from); pic != target->cell_pictures.end())
              copy.picture = pic->second;
            copies.push_back(std::move(copy));
          }
          if (col == block.end.col) break;
        }
      }
      const RangeRef area{CellRef{first, block.start.col}, block.end};
      // Clearing the whole area also empties the rows freed at the bottom, which no copy
      // overwrites.
      target->remove_range(area);
      // Pictures sit in a map of their own and need their own pass. The walk covers the area's
      // rows, and the `contains` test spares pictures in those rows that belong to columns outside
      // the block.
      for (auto it = target->cell_pictures.lower_bound(area.start);
           it != target->cell_pictures.end() && it->first.row <= area.end.row;) {
        it = area.contains(it->first) ? target->cell_pictures.erase(it) : std::next(it);
      }
      for (Copy& copy : copies) {
        target->set_cell(copy.to.row, copy.to.col, std::move(copy.cell));
        if (copy.picture) target->cell_pictures.insert_or_assign(copy.to, std::move(*copy.picture));
      }
      // Positions that are now blank are noted as well, since their content changed too.
      for (const CellRef pos : area.cells()) ctx.note_changed_cell(sheet_index, pos.row, pos.col);
      return JsonValue();
    }));
  }
  JsonValue result = JsonValue::object();
  // The header is not counted: ten data rows with three repeats give 7 remaining and 3 removed.
  result.set("remaining", data_rows - removed);
  result.set("removed", removed);
  return result;
}

// Splits the texts of the range's first column and writes the parts to the right and down from the
// destination. The splitting and the checks against the sheet's edges are finished before
// `run_edit`, so a refusal there leaves no half-written rows.
CommandResult<JsonValue> text_to_columns(Engine& engine, const JsonValue& params) {
  constexpr std::string_view id = "data.textToColumns";
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  YXO_CMD_ASSIGN_OR_RETURN(RangeRef range, resolve_range(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(std::uint64_t sheet_index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<CellRef> given,
                           resolve_cell(engine, params, "destination", sheet_index));
  YXO_CMD_ASSIGN_OR_RETURN(SplitOptions options, read_split_options(params));
  const model::Sheet* sheet = doc->workbook->sheet(sheet_index);
  if (sheet == nullptr) return CommandError::invalid_params("sheet", "no such sheet");
  const CellRef dest = given.value_or(range.start);
  // Widening to 64 bits keeps the sum from wrapping. Three rows starting at index 10 end at 12,
  // hence the minus 1.
  if (std::uint64_t{dest.row} + range.row_count() - 1 > core::kLastRow) {
    return CommandError::invalid_params(id, "the parts would reach past the sheet's last row");
  }
  struct Part {
    CellRef at;
    std::string text;
  };
  // Parts are collected before anything is written, because by default they start on the source
  // column itself and a destination may overlap source rows not yet read.
  std::vector<Part> parts;
  for (std::uint32_t i = 0; i < range.row_count(); ++i) {
    const std::string text = sheet->value_at(range.start.row + i, range.start.col).to_text();
    std::vector<std::string> split =
        options.breaks ? split_fixed(text, *options.breaks) : split_delimited(text, options.delimited);
    // The check is made row by row, since rows can split into different numbers of parts. The
    // message adds 1 to give the row number as the sheet shows it.
    if (std::uint64_t{dest.col} + split.size() - 1 > core::kLastCol) {
      return CommandError::invalid_params(id, "the parts of row " + std::to_string(range.start.row + i + 1) +
                                                  " would reach past the sheet's last column");
    }
    for (std::uint32_t j = 0; j < split.size(); ++j) {
      parts.push_back(Part{CellRef{dest.row + i, dest.col + j}, std::move(split[j])});
    }
  }
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    for (const Part& part : parts) {
      YXO_CMD_ASSIGN_OR_RETURN(std::optional<model::Cell> cell,
                               part_cell(part.text, sheet_index, part.at, ctx));
      // Called for its failure alone: the sheet it returns is not kept, and an error ends the edit
      // before this part is stored.
      YXO_CMD_TRY(sheet_mut_checked(ctx.workbook, sheet_index));
      // Empty parts are passed on as well, with no cell, so their positions are handled like the
      // others.
      store_entered_cell(ctx, sheet_index, part.at, std::move(cell));
    }
    return JsonValue();
  });
}

}  // namespace tabloom::engine
