// The table commands: insert.table and home.formatAsTable (one handler),
// the seven table options, table.style, table.rename, table.totalFunction
// and table.convertToRange. None of them changes a protected sheet.
#include <string>

#include "core/unicode.h"
#include "engine/cmd/internal/insert_handlers.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/selection.h"
#include "engine/structure/internal/line_edits.h"
#include "engine/tables/internal/table_edits.h"
#include "engine/tables/internal/table_names.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::RangeRef;
using core::json::JsonValue;

namespace {

// Carries out the table commands against the active document. Each handler first finds its target,
// then refuses protected sheets and bad arguments, and only then makes its change inside run_edit.
// Handlers for an existing table share one resolver that returns a position, and the edit uses it
// to look the table up again in the workbook it is given. Inserting has no table to resolve, so it
// works out a range and runs its own longer list of checks.
constexpr const char kTableProtected[] = "The cell or chart you're trying to change is on a protected sheet.";
constexpr const char kNameExists[] = "The name entered already exists. Enter a unique name.";
constexpr const char kBadName[] = "The name that you entered is not valid.";
// The limit itself is allowed: 10,000 rows by 5,000 columns passes, and one more row is refused.
constexpr std::uint64_t kMaxTableCells = 50'000'000;

// A position, not a pointer: `index` counts within the `tables` of sheet `sheet`, so it holds only
// while that list keeps its order.
struct TableAt {
  std::uint64_t sheet = 0;
  std::size_t index = 0;
};

// A given name is looked up in the whole workbook, and an unknown one is an error; it does not
// fall back to the selection. Without a name, the first table on the active sheet that contains
// the active cell is taken.
CommandResult<TableAt> resolve_table(const Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  if (std::optional<std::string> name = arg_str(params, "table")) {
    if (auto found = wb.table_by_name(*name)) return TableAt{found->first, found->second};
    return CommandError::invalid_params("table", "no table named `" + *name + "`");
  }
  if (const model::Sheet* sheet = wb.active()) {
    for (std::size_t i = 0; i < sheet->tables.size(); ++i) {
      if (sheet->tables[i].range.contains(doc->selection.active)) return TableAt{wb.active_sheet, i};
    }
  }
  return CommandError::invalid_params("table", "select a cell in a table");
}

// A sheet that does not exist passes this check, so callers have to deal with a missing sheet
// themselves.
CommandStatus check_sheet_unprotected(const Engine& engine, std::uint64_t sheet) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* s = doc->workbook->sheet(sheet);
  if (s != nullptr && s->is_protected()) return CommandError::failed(kTableProtected);
  return CommandOk{};
}

// Resolving comes first because a named table may lie on a sheet other than the active one, and it
// is that sheet's protection that counts.
CommandResult<TableAt> resolve_changeable_table(const Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const TableAt at, resolve_table(engine, params));
  YXO_CMD_TRY(check_sheet_unprotected(engine, at.sheet));
  return at;
}

// An explicit range wins, then a selection of several cells as it stands. A single selected cell
// is widened to the region around it, so one click inside a block of data is enough.
CommandResult<RangeRef> table_insert_range(const Engine& engine, const JsonValue& params) {
  if (arg_str(params, "range")) return resolve_range(engine, params);
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const RangeRef area = doc->selection.primary_range();
  if (!area.is_single_cell() || doc->workbook->active() == nullptr) return area;
  return current_region(*doc->workbook->active(), area.start.row, area.start.col);
}

// Guesses whether the data brings its own header. A single row never counts, as it would leave no
// data below, and one empty or non-text cell in the top row is enough to say no.
bool first_row_is_text(const model::Sheet& sheet, const RangeRef& r) {
  if (r.row_count() < 2) return false;
  for (std::uint32_t c = r.start.col; c <= r.end.col; ++c) {
    const std::optional<model::CellView> cell = sheet.cell(r.start.row, c);
    if (!cell || !cell->value().is_text()) return false;
  }
  return true;
}

// Looks at both spilled results and array formulas, since either can cover cells beyond its
// anchor. Arrays of one cell are let through.
bool overlaps_multi_cell_array(const model::Sheet& sheet, const RangeRef& r) {
  for (const auto& [anchor, covered] : sheet.spill_ranges) {
    if (!covered.is_single_cell() && covered.intersects(r)) return true;
  }
  bool hit = false;
  // The visitor has no way to stop early here, so the result is gathered in a flag and the scan
  // runs over every formula.
  sheet.cells.for_each_formula([&](const model::CellEntry& e) {
    const std::optional<RangeRef>& array = e.cell.formula()->array();
    if (array && !array->is_single_cell() && array->intersects(r)) hit = true;
  });
  return hit;
}

// Tables and defined names are checked together, since a bare name in a formula can refer to
// either. Defined names are compared whatever their scope.
bool name_taken(const model::Workbook& wb, std::string_view name) {
  if (wb.table_by_name(name)) return true;
  for (const model::DefinedName& n : wb.names) {
    if (core::equals_ascii_ci(n.name, name)) return true;
  }
  return false;
}

// A missing `on` is passed along as an empty optional, not as false, so the edit can tell "not
// given" from "off".
CommandResult<JsonValue> table_option(Engine& engine, const JsonValue& params, std::string_view option) {
  YXO_CMD_ASSIGN_OR_RETURN(const TableAt at, resolve_changeable_table(engine, params));
  const std::optional<bool> on = arg_bool(params, "on");
  return run_edit(engine,
                  [&](EditContext& ctx) { return table_option_edit(ctx, at.sheet, at.index, option, on); });
}

}  // namespace

CommandResult<JsonValue> insert_table_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const RangeRef range, table_insert_range(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  const model::Sheet* sheet = wb.sheet(sheet_index);
  if (sheet == nullptr) return CommandError::failed("no such sheet");
  YXO_CMD_TRY(check_sheet_unprotected(engine, sheet_index));
  for (const model::Table& t : sheet->tables) {
    if (t.range.intersects(range)) return CommandError::failed("A table can't overlap another table.");
  }
  if (overlaps_multi_cell_array(*sheet, range)) {
    return CommandError::failed("Multi-cell array formulas aren't allowed in tables.");
  }
  if (range.cell_count() > kMaxTableCells)
    return CommandError::invalid_params("insert.table", "range too large");
  // The caller's `header` overrides the guess, even when the top row holds numbers or blanks.
  const bool header = arg_bool(params, "header").value_or(first_row_is_text(*sheet, range));
  const std::string name = arg_str(params, "name").value_or(unused_table_name(wb));
  if (!is_valid_table_name(name)) return CommandError::failed(kBadName);
  if (name_taken(wb, name)) return CommandError::failed(kNameExists);
  // Without a header row the insert shifts cells, so tables level with or below the range in
  // shared columns block it. For B5:D9, a table at C12:E20 blocks, while one at F12:G20 or one
  // ending in row 3 does not.
  if (!header) {
    for (const model::Table& t : sheet->tables) {
      if (t.range.end.row >= range.start.row && t.range.start.col <= range.end.col &&
          t.range.end.col >= range.start.col) {
        return CommandError::failed(
            "This operation isn't allowed: it would shift cells in a table on your worksheet.");
      }
    }
  }
  // Getting an id can fail, and the error then ends the command before any edit has begun.
  core::Result<std::uint32_t> id = wb.next_object_id();
  if (!id.ok()) return CommandError::failed(id.error());
  NewTable spec{sheet_index, range, header, name, arg_str(params, "style").value_or("TableStyleMedium2"),
                id.value()};
  // Filled in by the edit with the range the table really took, which the reply reports instead of
  // the requested one. It is read only after run_edit has succeeded.
  RangeRef placed;
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(placed, insert_table_edit(ctx, spec));
    return ok_null();
  }));
  JsonValue out = JsonValue::object();
  out.set_ordered("range", placed.to_a1());
  out.set_ordered("table", name);
  return out;
}

// This handler and the six after it differ only in the key they pass, which has to be one that
// table_option_edit knows.
CommandResult<JsonValue> table_total_row_command(Engine& engine, const JsonValue& params) {
  return table_option(engine, params, "totals");
}
CommandResult<JsonValue> table_banded_rows_command(Engine& engine, const JsonValue& params) {
  return table_option(engine, params, "bandedRows");
}
CommandResult<JsonValue> table_banded_columns_command(Engine& engine, const JsonValue& params) {
  return table_option(engine, params, "bandedCols");
}
CommandResult<JsonValue> table_header_row_command(Engine& engine, const JsonValue& params) {
  return table_option(engine, params, "header");
}
CommandResult<JsonValue> table_filter_button_command(Engine& engine, const JsonValue& params) {
  return table_option(engine, params, "filterButton");
}
CommandResult<JsonValue> table_first_column_command(Engine& engine, const JsonValue& params) {
  return table_option(engine, params, "firstCol");
}
CommandResult<JsonValue> table_last_column_command(Engine& engine, const JsonValue& params) {
  return table_option(engine, params, "lastCol");
}

// The name is stored as given. One of no known kind is drawn as Medium 2, because
// parse_table_style falls back to that.
CommandResult<JsonValue> table_style_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const TableAt at, resolve_changeable_table(engine, params));
  const std::string style = arg_str(params, "style").value_or("TableStyleMedium2");
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, at.sheet));
    sheet->tables.at(at.index).style = style;
    return ok_null();
  });
}

CommandResult<JsonValue> table_rename_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const TableAt at, resolve_changeable_table(engine, params));
  const std::optional<std::string> name = arg_str(params, "name");
  if (!name) return CommandError::invalid_params("table.rename", "missing `name`");
  if (!is_valid_table_name(*name)) return CommandError::failed(kBadName);
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  // Finding the table itself is no clash, so a change of case alone, such as "Sales" to "SALES",
  // goes through.
  if (auto other = doc->workbook->table_by_name(*name);
      other && (other->first != at.sheet || other->second != at.index)) {
    return CommandError::failed(kNameExists);
  }
  return run_edit(engine,
                  [&](EditContext& ctx) { return rename_table_edit(ctx, at.sheet, at.index, *name); });
}

CommandResult<JsonValue> table_total_function_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const TableAt at, resolve_changeable_table(engine, params));
  const std::optional<std::string> column = arg_str(params, "column");
  if (!column) return CommandError::invalid_params("table.totalFunction", "missing `column`");
  const std::string fn = arg_str(params, "function").value_or("sum");
  const std::pair<std::string_view, model::TotalsFn> names[] = {{"average", model::TotalsFn::Average},
                                                                {"count", model::TotalsFn::Count},
                                                                {"countNums", model::TotalsFn::CountNums},
                                                                {"max", model::TotalsFn::Max},
                                                                {"min", model::TotalsFn::Min},
                                                                {"stdDev", model::TotalsFn::StdDev},
                                                                {"var", model::TotalsFn::Var},
                                                                {"none", model::TotalsFn::None}};
  // Sum is the starting value and has no entry in the list. The comparison is exact, so "max"
  // selects Max, while "Max" stays at sum.
  model::TotalsFn totals = model::TotalsFn::Sum;
  for (const auto& [text, value] : names) {
    if (fn == text) totals = value;
  }
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, at.sheet));
    model::Table& t = sheet->tables.at(at.index);
    if (std::optional<std::size_t> j = t.column_index(*column)) t.columns[*j].totals = totals;
    // Has to follow the assignment above, so that the totals row is written with the column's new
    // function already in place.
    write_total_row(*sheet, at.index);
    ctx.structure_changed = true;
    return ok_null();
  });
}

// Shares the resolver with the other handlers, so a table on a protected sheet cannot be converted
// either.
CommandResult<JsonValue> table_convert_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const TableAt at, resolve_changeable_table(engine, params));
  return run_edit(engine, [&](EditContext& ctx) { return convert_table_edit(ctx, at.sheet, at.index); });
}

}  // namespace tabloom::engine
