// formulas.autoSum: a SUM (or another function's) total beside the numbers
// of the selection, or for a single cell over the run of numbers above it
// or to its left.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/json.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/cell_input.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/formulas/internal/formulas_handlers.h"
#include "engine/internal/args.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;
using core::json::JsonValue;

namespace {

// Chooses where a total goes and which cells it sums from the shape of the area, then writes the
// formula through an edit. A single cell looks for a neighbouring run of numbers, a one-row area
// gets one total at its right end, and a taller area gets one total per column. All the tests read
// shown values from the workbook snapshot that auto_sum holds, so the inner edits do not disturb
// them. Blank means an empty value, so text counts as filled although it is not a number.
bool holds_number(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  return sheet.value_at(row, col).is_number();
}

bool is_blank_at(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  return sheet.value_at(row, col).is_empty();
}

std::string total_formula(std::string_view function, const RangeRef& summed) {
  return "=" + std::string(function) + "(" + summed.to_a1() + ")";
}

struct Total {
  CellRef target;
  std::string formula;
};

// Enters every total into the active sheet in one edit transaction.
CommandStatus enter_totals(Engine& engine, const std::vector<Total>& totals) {
  // All totals share one run_edit call, so a multi-column total is one edit and not one per
  // column. An error on one total leaves the loop at once.
  YXO_CMD_TRY(run_edit(engine, [&totals](EditContext& ctx) -> EditResult {
    const std::uint64_t sheet = active_sheet_index(ctx.workbook);
    for (const Total& total : totals) {
      YXO_CMD_ASSIGN_OR_RETURN(
          std::optional<model::Cell> cell,
          enter_cell_input(total.formula, sheet, total.target.row, total.target.col, ctx));
      YXO_CMD_TRY(sheet_mut_checked(ctx.workbook, sheet));
      store_entered_cell(ctx, sheet, total.target, std::move(cell));
    }
    return JsonValue();
  }));
  return CommandOk{};
}

// The run of numbers directly above the cell (one blank between numbers is
// bridged), else the run directly to its left; none when neither is there.
std::optional<RangeRef> run_next_to(const model::Sheet& sheet, CellRef cell) {
  const std::uint32_t r = cell.row;
  const std::uint32_t c = cell.col;
  // In the first row there is nothing above, and the test also keeps r - 1 from wrapping round.
  if (r > 0) {
    const bool above = holds_number(sheet, r - 1, c);
    const bool prefer_left = !above && c > 0 && holds_number(sheet, r, c - 1);
    if (above && !prefer_left) {
      std::uint32_t k = r - 1;
      while (k > 0) {
        // Here k is the topmost row taken so far. With numbers in A1, A2 and A4 and the total in
        // A5, k starts at row 4, steps onto blank A3 because A2 holds a number, then goes on to
        // A1, giving A1:A4. Two blanks in a row, or a text cell, end the run.
        if (holds_number(sheet, k - 1, c)) {
          --k;
        } else if (is_blank_at(sheet, k - 1, c) && k - 1 > 0 && holds_number(sheet, k - 2, c)) {
          --k;
        } else {
          break;
        }
      }
      return RangeRef::make(k, c, r - 1, c);
    }
  }
  // Reached only when the cell directly above holds no number. Unlike the upward run, this one
  // stops at the first blank.
  if (c > 0 && holds_number(sheet, r, c - 1)) {
    std::uint32_t j = c - 1;
    while (j > 0 && holds_number(sheet, r, j - 1)) --j;
    return RangeRef::make(r, j, r, c - 1);
  }
  return std::nullopt;
}

CommandResult<JsonValue> single_cell_total(Engine& engine, const model::Sheet& sheet, CellRef cell,
                                           std::string_view function, bool enter) {
  const std::optional<RangeRef> run = run_next_to(sheet, cell);
  // With no run to sum, the host opens the editor on an empty call such as =SUM() whatever `enter`
  // says, and the answer is null.
  if (!run) {
    engine.push_host_request(HostRequest::begin_edit("=" + std::string(function) + "()"));
    return JsonValue();
  }
  const std::string formula = total_formula(function, *run);
  // Without `enter` the formula is only offered in the editor; otherwise cell.set writes it. Both
  // ways return the formula text.
  if (!enter) {
    engine.push_host_request(HostRequest::begin_edit(formula));
  } else {
    JsonValue params = JsonValue::object();
    params.set_ordered("cell", cell.to_a1());
    params.set_ordered("input", formula);
    YXO_CMD_TRY(dispatch_command(engine, "cell.set", std::move(params)));
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("formula", formula);
  return out;
}

// The rightmost column of the row whose stored cell shows a value.
std::optional<std::uint32_t> last_shown_column(const model::Sheet& sheet, std::uint32_t row) {
  std::optional<std::uint32_t> last;
  for (const model::CellEntry& e : sheet.cells.iter_row(row, 0, core::kMaxCols - 1)) {
    // Stored cells that show nothing, such as ones that carry only a style, do not move the end of
    // the row.
    if (!sheet.value_at(row, e.pos.col).is_empty()) last = e.pos.col;
  }
  return last;
}

CommandResult<JsonValue> row_total(Engine& engine, const model::Sheet& sheet, const RangeRef& area,
                                   std::string_view function) {
  const std::uint32_t row = area.start.row;
  std::uint32_t last = area.end.col;
  // A whole-row selection ends at the sheet's last column, so it is first cut back to the last
  // shown value. A row with no shown value gets no total.
  if (area.is_whole_rows()) {
    const std::optional<std::uint32_t> shown = last_shown_column(sheet, row);
    if (!shown) return JsonValue();
    last = std::min(last, *shown);
  }
  std::uint64_t target = last;
  std::uint32_t summed_end = last;
  // If C1 is blank in the selection A1:C1, the total goes into C1 and sums A1:B1. If C1 is filled,
  // the total goes into D1 and sums A1:C1.
  if (!is_blank_at(sheet, row, last)) {
    target = std::uint64_t{last} + 1;
  } else {
    summed_end = last > area.start.col ? last - 1 : area.start.col;
  }
  // A filled cell in the last column puts the target at kMaxCols, one past the final valid index,
  // so the total is refused before an edit starts.
  if (target >= core::kMaxCols) {
    return CommandError::failed("There's no room to the right of the selection for the total.");
  }
  const CellRef cell{row, static_cast<std::uint32_t>(target)};
  const std::string formula = total_formula(function, RangeRef::make(row, area.start.col, row, summed_end));
  YXO_CMD_TRY(enter_totals(engine, {Total{cell, formula}}));
  JsonValue out = JsonValue::object();
  out.set_ordered("cell", cell.to_a1());
  out.set_ordered("formula", formula);
  return out;
}

CommandResult<JsonValue> column_totals(Engine& engine, const model::Sheet& sheet, const RangeRef& area,
                                       std::string_view function) {
  const std::optional<RangeRef> bounds = sheet.cells.bounds();
  if (!bounds) return JsonValue();
  const std::uint32_t first_col = area.start.col;
  // Columns to the right of the stored cells are dropped, so selecting whole rows does not write a
  // total into every column of the sheet.
  const std::uint32_t last_col = std::min(area.end.col, bounds->end.col);
  const std::uint32_t last_row = area.end.row;
  bool last_row_blank = true;
  // One filled cell is enough to move the whole line of totals, which keeps them in a single row.
  // For A1:B3 with row 3 blank, A3 sums A1:A2 and B3 sums B1:B2; if only A3 is filled, both totals
  // go to row 4 and sum rows 1 to 3.
  for (std::uint32_t c = first_col; c <= last_col && last_row_blank; ++c) {
    last_row_blank = is_blank_at(sheet, last_row, c);
  }
  std::uint64_t target_row = last_row;
  std::uint32_t summed_end = last_row;
  if (last_row_blank) {
    summed_end = last_row > 0 ? last_row - 1 : 0;
  } else {
    target_row = std::uint64_t{last_row} + 1;
  }
  if (target_row >= core::kMaxRows) {
    return CommandError::failed("There's no room below the selection for the totals.");
  }
  // The selection lies wholly to the right of the stored cells. This must come before the reserve
  // below, where the unsigned subtraction could wrap to a huge size.
  if (last_col < first_col) return JsonValue();
  std::vector<Total> totals;
  totals.reserve(last_col - first_col + 1);
  for (std::uint32_t c = first_col; c <= last_col; ++c) {
    totals.push_back(Total{CellRef{static_cast<std::uint32_t>(target_row), c},
                           total_formula(function, RangeRef::make(area.start.row, c, summed_end, c))});
  }
  YXO_CMD_TRY(enter_totals(engine, totals));
  return JsonValue();
}

}  // namespace

CommandResult<JsonValue> auto_sum(Engine& engine, const JsonValue& params) {
  const std::string function = core::to_ascii_upper(arg_str(params, "function").value_or("SUM"));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  // The handle keeps the snapshot alive while the inner commands replace it.
  const WorkbookRef workbook = doc->workbook;
  const model::Sheet* sheet = workbook->active();
  if (sheet == nullptr) return CommandError::no_workbook();
  RangeRef area = doc->selection.primary_range();
  // An explicit range takes the place of the selection; one that does not resolve ends the command
  // with its error.
  if (arg_str(params, "range")) {
    YXO_CMD_ASSIGN_OR_RETURN(area, resolve_range(engine, params));
  }
  if (area.is_single_cell()) {
    return single_cell_total(engine, *sheet, area.start, function, arg_bool(params, "enter").value_or(true));
  }
  if (area.start.row == area.end.row) return row_total(engine, *sheet, area, function);
  return column_totals(engine, *sheet, area, function);
}

}  // namespace tabloom::engine
