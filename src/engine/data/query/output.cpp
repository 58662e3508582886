// The refresh of a saved local query: the result's block at the destination
// is tested against the sheet's edge, the source, tables, merged cells,
// PivotTable reports and occupied cells, then one edit clears exactly the
// block the previous refresh wrote, writes the new block as plain values
// (formatting kept) and stores the definition with its new output range.
#include <algorithm>
#include <optional>
#include <utility>

#include "core/saturating.h"
#include "core/addr.h"
#include "engine/data/query/internal/query.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "model/cell.h"
#include "model/pivot_table.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;
using core::Value;
using core::json::JsonValue;
using model::local_query::Definition;

namespace {

// What the edit writes, worked out before it starts.
struct QueryOutputPlan {
  // An index rather than a pointer: the write looks the sheet up again inside the edit through
  // sheet_mut_checked.
  std::uint64_t sheet = 0;
  RangeRef block;
  // The block recorded by the last refresh, and absent when the definition holds no output range.
  // The edit empties each of its cells before it writes.
  std::optional<RangeRef> previous;
  std::vector<std::vector<Value>> rows;  // the header row first
  // Encoded while planning, so that a definition too long to store is refused before a cell has
  // changed.
  model::DefinedName stored;
};

// The previous block counts as well as the new one, because the refresh empties it even where the
// new result no longer reaches. With A1:C10 written before and A1:C4 now, an obstacle at A8 would
// still be hit by the clearing.
bool meets_either(const RangeRef& obstacle, const RangeRef& block, const std::optional<RangeRef>& previous) {
  return obstacle.intersects(block) || (previous && obstacle.intersects(*previous));
}

// Applies whether or not the caller asked to replace: replace:true lifts the test for occupied
// cells, not this one.
bool blocked_by_feature(const model::Sheet& sheet, const RangeRef& block, const std::optional<RangeRef>& previous) {
  for (const model::Table& t : sheet.tables) {
    if (meets_either(RangeRef::make(t.range.start.row, t.range.start.col, t.range.end.row, t.range.end.col), block,
                     previous))
      return true;
  }
  for (const RangeRef& merge : sheet.merges) {
    if (meets_either(merge, block, previous)) return true;
  }
  for (const model::PivotTable& p : sheet.pivots) {
    // A report without a last range takes up no cells here and cannot block.
    if (p.last_range && meets_either(*p.last_range, block, previous)) return true;
  }
  return false;
}

// A cell outside the previous block that shows a value or holds a formula.
bool any_cell_occupied(const model::Sheet& sheet, const RangeRef& block, const std::optional<RangeRef>& previous) {
  for (std::uint32_t r = block.start.row; r <= block.end.row; ++r) {
    for (std::uint32_t c = block.start.col; c <= block.end.col; ++c) {
      // Cells of the previous block belong to this query and are about to be emptied. With A1:B5
      // before and A1:B8 now, rows 6 to 8 are the ones tested.
      if (previous && previous->contains(r, c)) continue;
      if (!sheet.value_at(r, c).is_empty()) return true;
      // A formula can show an empty value, so the value test alone would let it be overwritten.
      const std::optional<model::CellView> cell = sheet.cell(r, c);
      if (cell && cell->has_formula()) return true;
    }
  }
  return false;
}

// Makes all the checks of a refresh without touching the workbook, and returns what the edit
// needs. The definition and the result are taken by value because both are used up here: the
// definition gets its new output range and the rows are moved into the plan.
CommandResult<QueryOutputPlan> plan_query_output(const model::Workbook& wb, std::string_view name,
                                                 Definition definition, QueryTable result, bool replace) {
  const std::optional<std::size_t> sheet = wb.sheet_index_by_name(definition.destination_sheet);
  if (!sheet) return query_error("The destination sheet does not exist");
  const std::optional<CellRef> anchor = CellRef::parse_a1(definition.at);
  if (!anchor) return query_error("Choose a destination cell");
  // One row more than the data, for the headers.
  const std::uint64_t height = core::saturating_add(result.rows.size(), 1);
  const std::uint64_t width = result.headers.size();
  // Dividing the limit avoids multiplying height by width, which could overflow. With 4 columns
  // the height may be at most 250000, so 249999 data rows and the header row.
  if (width != 0 && height > kMaxQueryCells / width) return query_error("Query output exceeds 1000000 cells");
  // Rows and columns count from 0 and the end is inclusive: 3 data rows at A1 give a height of 4
  // and a last row of 3. The width is at least 1, since the run refuses an empty header list.
  const std::uint64_t last_row = anchor->row + height - 1;
  if (last_row >= core::kMaxRows) return query_error("Query output exceeds sheet rows");
  const std::uint64_t last_col = anchor->col + width - 1;
  if (last_col >= core::kMaxCols) return query_error("Query output exceeds sheet columns");
  // The narrowing casts must stay after the edge tests, which refuse an end beyond the sheet.
  const RangeRef block = RangeRef::make(anchor->row, anchor->col, static_cast<std::uint32_t>(last_row),
                                        static_cast<std::uint32_t>(last_col));
  const std::optional<RangeRef> source = RangeRef::parse_a1(definition.range);
  if (!source) return query_error("Invalid source");
  std::optional<RangeRef> previous;
  if (definition.output_range) {
    previous = RangeRef::parse_a1(*definition.output_range);
    if (!previous) return query_error("Invalid saved query output range");
    // A recorded block has to start at the anchor, as the blocks built above do; otherwise the
    // clearing would empty cells elsewhere. The cell limit bounds the work of that clearing.
    if (previous->cell_count() > kMaxQueryCells || previous->start != *anchor)
      return query_error("The saved query output range exceeds its limits");
  }
  // Sheets are compared by index, so two spellings that resolve to the same sheet count as one.
  // The previous block is included because clearing it would erase source cells.
  if (wb.sheet_index_by_name(definition.source_sheet) == sheet &&
      meets_either(*source, block, previous))
    return query_error("Query output must not overlap its source");
  const model::Sheet& dest = *wb.sheet(*sheet);
  if (blocked_by_feature(dest, block, previous))
    return query_error("Choose a destination outside tables, PivotTables and merged cells");
  if (!replace && any_cell_occupied(dest, block, previous))
    return query_error(
        "The output would overwrite existing cells; choose another destination or explicitly use replace:true");
  // Set after the tests above, which need the old range, and before encoding, so that the stored
  // definition names the block about to be written.
  definition.output_range = block.to_a1();
  YXO_CMD_ASSIGN_OR_RETURN(model::DefinedName stored, encode_saved_query(name, definition));

  QueryOutputPlan plan{*sheet, block, previous, {}, std::move(stored)};
  plan.rows.reserve(result.rows.size() + 1);
  std::vector<Value> header_row;
  header_row.reserve(result.headers.size());
  for (const std::string& h : result.headers) header_row.push_back(Value::text(h));
  plan.rows.push_back(std::move(header_row));
  for (std::vector<Value>& row : result.rows) plan.rows.push_back(std::move(row));
  return plan;
}

// Stores a plain value (no formula) with the style in force there.
void put_query_value(EditContext& ctx, model::Sheet& sheet, std::uint64_t sheet_index, std::uint32_t row,
                     std::uint32_t col, Value value) {
  sheet.set_cell_keep_style(row, col, model::Cell::from_value(std::move(value)));
  ctx.note_changed_cell(sheet_index, row, col);
}

// Clears, writes, then stores the definition. Clearing has to come first: the two blocks share at
// least the anchor cell, and a later clearing would erase new values.
EditResult write_query_output(EditContext& ctx, QueryOutputPlan& plan, std::string_view name) {
  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, plan.sheet));
  if (plan.previous) {
    // Empties the whole block, including anything typed into it since the last refresh.
    for (const CellRef cell : plan.previous->cells()) put_query_value(ctx, *sheet, plan.sheet, cell.row, cell.col, Value());
  }
  for (std::size_t r = 0; r < plan.rows.size(); ++r) {
    std::vector<Value>& row = plan.rows[r];
    for (std::size_t c = 0; c < row.size(); ++c) {
      put_query_value(ctx, *sheet, plan.sheet, plan.block.start.row + static_cast<std::uint32_t>(r),
                      plan.block.start.col + static_cast<std::uint32_t>(c), std::move(row[c]));
    }
  }
  // Stored in the same edit as the cells, so the recorded range and the block on the sheet change
  // together.
  replace_saved_query(ctx.workbook, std::move(plan.stored));
  ctx.full_recalc = true;
  JsonValue out = JsonValue::object();
  out.set_ordered("columns", static_cast<std::uint64_t>(plan.block.col_count()));
  out.set_ordered("name", std::string(name));
  out.set_ordered("range", plan.block.to_a1());
  // The header row is not counted: 4 planned rows are reported as 3.
  out.set_ordered("rows", static_cast<std::uint64_t>(plan.rows.size() - 1));
  return out;
}

}  // namespace

// Loading, running and planning all finish before the edit starts, so a failure in one of them
// leaves the workbook as it was.
CommandResult<JsonValue> refresh_saved_query(Engine& engine, std::string_view name, bool replace) {
  YXO_CMD_ASSIGN_OR_RETURN(Definition definition, load_saved_query(engine, name));
  YXO_CMD_ASSIGN_OR_RETURN(QueryTable result, run_local_query(engine, definition));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  YXO_CMD_ASSIGN_OR_RETURN(QueryOutputPlan plan,
                           plan_query_output(*doc->workbook, name, std::move(definition), std::move(result), replace));
  // The callback moves the rows and the stored name out of the plan, so a plan serves for one
  // write.
  return run_edit(engine, [&](EditContext& ctx) { return write_query_output(ctx, plan, name); });
}

}  // namespace tabloom::engine
