// The edit bodies of row, column and cell insertion, deletion and column
// moves, and the checks their commands make before running them.
#include "engine/structure/internal/line_edits.h"

#include <algorithm>
#include <string>

#include "engine/internal/args.h"
#include "engine/structure/internal/ref_sites.h"
#include "engine/structure/internal/sheet_shift.h"
#include "model/chart.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;

namespace {

// Carries out structural edits on a sheet in a fixed order: the cell store is shifted, then the
// sheet's other features, then references throughout the workbook. Deletions also compare the
// table names before and after, so that references to a table that disappeared can be invalidated.
// Moving columns is composed of inserting room, carrying the block over and deleting the old
// columns. The functions at the end change nothing: they tell a command whether tables or locked
// cells stand in the way.
void shift_store_lines(model::Sheet& sheet, bool columns, std::uint32_t first, std::int64_t delta) {
  if (columns) {
    sheet.cells.shift_columns(first, delta);
  } else {
    sheet.cells.shift_rows(first, delta);
  }
}

// The line records given to inserted lines: the record before them without
// its hidden, collapsed and outline state.
void copy_neighbour_record(model::Sheet& sheet, bool columns, std::uint32_t at, std::uint32_t count) {
  // The first line has no line before it to copy from, and `at - 1` would wrap.
  if (at == 0) return;
  model::LineMap& lines = columns ? sheet.cols : sheet.rows;
  auto it = lines.find(at - 1);
  // A neighbour without a record has nothing special to pass on, so the new lines get no record
  // either.
  if (it == lines.end()) return;
  model::LineInfo info = it->second;
  info.hidden = false;
  info.collapsed = false;
  info.outline = 0;
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{at} + count, axis_limit(columns));
  for (std::uint64_t i = at; i < end; ++i) lines.insert_or_assign(static_cast<std::uint32_t>(i), info);
}

RangeRef whole_lines(bool columns, std::uint32_t first, std::uint32_t last) {
  return columns ? RangeRef::whole_columns(first, last) : RangeRef::whole_rows(first, last);
}

}  // namespace

EditResult insert_lines_edit(EditContext& ctx, std::uint64_t sheet_index, bool columns, std::uint32_t at,
                             std::uint32_t count, bool copy_neighbour) {
  // The edit turns the protection check off for its transaction, so protection has to be settled
  // beforehand, which `lines_locked` can do.
  ctx.skip_protection_check = true;
  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
  // A copy, because the reference walk asks the workbook for mutable sheets while it is still
  // comparing names with this one.
  const std::string name = sheet->name;
  shift_store_lines(*sheet, columns, at, count);
  shift_sheet_for_lines(*sheet, columns, at, count, true);
  // Follows the shifts, which have already moved the records of later lines out of the way; done
  // earlier, the copies would overwrite them.
  if (copy_neighbour) copy_neighbour_record(*sheet, columns, at, count);
  adjust_references_for_edit(ctx.workbook, name, formula::InsertLines{at, count, columns});
  ctx.structure_changed = true;
  return ok_null();
}

EditResult delete_lines_edit(EditContext& ctx, std::uint64_t sheet_index, bool columns,
                             const std::vector<LineSpan>& spans) {
  ctx.skip_protection_check = true;
  const std::uint32_t limit = axis_limit(columns);
  for (const auto& [start, n] : spans) {
    // Fetched again for each span, since adjusting references in the previous round may have given
    // the workbook another sheet object.
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
    const std::string name = sheet->name;
    if (start >= limit || n == 0) continue;
    // Noted before the deletion, because afterwards a table that vanished can no longer be found
    // on the sheet.
    const std::vector<std::string> tables = table_names(*sheet);
    // A span running past the end is cut at the last line, with the sum made in 64 bits.
    const std::uint32_t last =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{start} + n - 1, limit - 1));
    sheet->remove_range(whole_lines(columns, start, last));
    if (std::uint64_t{start} + n < limit) shift_store_lines(*sheet, columns, start + n, -std::int64_t{n});
    shift_sheet_for_lines(*sheet, columns, start, n, false);
    adjust_references_for_edit(ctx.workbook, name, formula::DeleteLines{start, n, columns});
    invalidate_table_references(ctx.workbook, vanished_tables(tables, *ctx.workbook.sheet(sheet_index)));
  }
  ctx.structure_changed = true;
  return ok_null();
}

// Just the range's own rows or columns are shifted. Inserting B2:C3 to the right moves what stands
// from column B on in rows 2 and 3 by two columns, so B2 goes to D2. Unlike the whole-line edits,
// this doesn't turn off the protection check.
EditResult insert_cells_edit(EditContext& ctx, std::uint64_t sheet_index, const RangeRef& range,
                             bool horizontal) {
  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
  const std::string name = sheet->name;
  if (horizontal) {
    sheet->cells.shift_columns_in_rows(range.start.row, range.end.row, range.start.col, range.col_count());
  } else {
    sheet->cells.shift_rows_in_columns(range.start.col, range.end.col, range.start.row, range.row_count());
  }
  const formula::RefEdit edit = formula::InsertCells{range, horizontal};
  shift_sheet_for_edit(*sheet, edit);
  adjust_references_for_edit(ctx.workbook, name, edit);
  ctx.structure_changed = true;
  return ok_null();
}

EditResult delete_cells_edit(EditContext& ctx, std::uint64_t sheet_index, const RangeRef& range,
                             bool horizontal) {
  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
  const std::string name = sheet->name;
  const std::vector<std::string> tables = table_names(*sheet);
  // The range has to be emptied first, since the cells behind it are about to take its place.
  sheet->remove_range(range);
  if (horizontal) {
    // A range that touches the last column has no cells behind it, and `end.col + 1` would lie off
    // the sheet. Otherwise, deleting B2:C3 to the left brings D2 to B2.
    if (range.end.col < core::kLastCol) {
      sheet->cells.shift_columns_in_rows(range.start.row, range.end.row, range.end.col + 1,
                                         -std::int64_t{range.col_count()});
    }
  } else if (range.end.row < core::kLastRow) {
    sheet->cells.shift_rows_in_columns(range.start.col, range.end.col, range.end.row + 1,
                                       -std::int64_t{range.row_count()});
  }
  const formula::RefEdit edit = formula::DeleteCells{range, horizontal};
  shift_sheet_for_edit(*sheet, edit);
  adjust_references_for_edit(ctx.workbook, name, edit);
  invalidate_table_references(ctx.workbook, vanished_tables(tables, *ctx.workbook.sheet(sheet_index)));
  ctx.structure_changed = true;
  return ok_null();
}

// `before` must not fall inside the moved block, or the insertion would split it. Example: columns
// 1 and 2 moved before 5. Room opens at 5 and 6, the block is carried there, the old columns 1 and
// 2 are deleted, and the block ends at 3 and 4.
EditResult move_columns_edit(EditContext& ctx, std::uint64_t sheet_index, std::uint32_t at,
                             std::uint32_t count, std::uint32_t before, std::uint32_t active_row) {
  // `j` is where the block stands once room has been made: unchanged when it lies left of
  // `before`, otherwise `count` further right. Columns 5 and 6 moved before 1 are found at 7 and
  // 8.
  const std::uint32_t j = at < before ? at : at + count;
  const std::uint32_t final_col = at < before ? before - count : before;
  // No neighbour record is copied, because the moved columns bring their own records along.
  YXO_CMD_TRY(insert_lines_edit(ctx, sheet_index, true, before, count, false));

  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
  const std::string name = sheet->name;
  const RangeRef block = RangeRef::whole_columns(j, j + count - 1);
  const auto to_col = [&](std::uint32_t c) { return before + (c - j); };

  std::vector<std::pair<CellRef, model::CellPicture>> pictures;
  // Pictures in cells are kept apart from the cell store, so they are gathered separately and put
  // back under their new columns below.
  for (const auto& [pos, picture] : sheet->cell_pictures) {
    if (block.contains(pos)) pictures.emplace_back(pos, picture);
  }
  std::vector<std::pair<CellRef, model::Cell>> cells = sheet->remove_range(block);
  std::vector<std::pair<std::uint32_t, model::LineInfo>> records;
  // Stored by offset within the block, so that `before + k` gives the new column. A column without
  // a record is left without one.
  for (std::uint32_t k = 0; k < count; ++k) {
    if (auto it = sheet->cols.find(j + k); it != sheet->cols.end()) records.emplace_back(k, it->second);
  }
  const formula::RefEdit move = formula::MoveRange{block, CellRef{0, before}};
  shift_sheet_for_edit(*sheet, move);
  auto move_anchor = [&](model::Anchor& a) {
    // An absolute anchor doesn't depend on a cell, so it stays. For the others only the column
    // changes.
    if (a.mode != model::AnchorMode::Absolute && block.contains(a.cell)) a.cell.col = to_col(a.cell.col);
  };
  for (model::Chart& c : sheet->charts) move_anchor(c.anchor);
  for (model::Image& i : sheet->images) move_anchor(i.anchor);
  for (model::Shape& s : sheet->shapes) move_anchor(s.anchor);
  for (model::Slicer& s : sheet->slicers) move_anchor(s.anchor);
  for (auto& [pos, cell] : cells) {
    const CellRef dest{pos.row, to_col(pos.col)};
    sheet->cells.insert(dest, std::move(cell));
    // Both ends are noted: the old position has lost its content and the new one has gained it.
    ctx.note_changed_cell(sheet_index, pos.row, pos.col);
    ctx.note_changed_cell(sheet_index, dest.row, dest.col);
  }
  for (auto& [pos, picture] : pictures)
    sheet->cell_pictures.insert_or_assign(CellRef{pos.row, to_col(pos.col)}, std::move(picture));
  for (auto& [k, info] : records) sheet->cols.insert_or_assign(before + k, std::move(info));
  // References must follow the block before its old columns are deleted; in the other order they
  // would be treated as pointing at deleted cells.
  adjust_references_for_edit(ctx.workbook, name, move);

  YXO_CMD_TRY(delete_lines_edit(ctx, sheet_index, true, {LineSpan{j, count}}));

  const RangeRef landed = RangeRef::whole_columns(final_col, final_col + count - 1);
  ctx.selection = Selection::from_range(landed);
  ctx.selection.active = CellRef{active_row, final_col};
  ctx.structure_changed = true;
  core::json::JsonValue out = core::json::JsonValue::object();
  out.set_ordered("cols", landed.to_a1());
  return out;
}

CommandStatus check_table_shift(const model::Sheet& sheet, const formula::RefEdit& edit) {
  const RangeRef* r = nullptr;
  bool horizontal = false;
  bool deleting = false;
  if (const auto* ins = std::get_if<formula::InsertCells>(&edit)) {
    r = &ins->range;
    horizontal = ins->shift_right;
  } else if (const auto* del = std::get_if<formula::DeleteCells>(&edit)) {
    r = &del->range;
    horizontal = del->shift_left;
    deleting = true;
  }
  if (r == nullptr) return CommandOk{};
  for (const model::Table& t : sheet.tables) {
    const RangeRef& tr = t.range;
    bool offends = false;
    if (horizontal) {
      // A sideways shift touches a table that reaches the range's first column or lies beyond it
      // and shares a row with the range.
      const bool affected =
          tr.end.col >= r->start.col && tr.start.row <= r->end.row && tr.end.row >= r->start.row;
      // The table may move only as a whole, so the range must cover all its rows. For a table in
      // B2:D10, inserting at A3:A5 to the right is refused, while A1:A12 passes.
      offends = affected && !(tr.start.row >= r->start.row && tr.end.row <= r->end.row);
    } else {
      const bool affected =
          tr.end.row >= r->start.row && tr.start.col <= r->end.col && tr.end.col >= r->start.col;
      const bool within = tr.start.col >= r->start.col && tr.end.col <= r->end.col;
      // Deleting a header row while rows of the table remain below would leave it without its
      // header. For a table in B2:D10, deleting B1:D2 upwards is refused; B1:D10 takes the whole
      // table and passes.
      const bool header_cut = deleting && t.header_row && r->start.row <= tr.start.row &&
                              tr.start.row <= r->end.row && r->end.row < tr.end.row;
      offends = affected && (!within || header_cut);
    }
    if (offends) {
      return CommandError::failed(
          "This operation isn't allowed: it would shift cells in a table on your worksheet.");
    }
  }
  return CommandOk{};
}

// Looks at stored cells only; an empty position without a cell of its own never makes this true.
bool range_has_locked_cell(const model::Workbook& workbook, const model::Sheet& sheet,
                           const RangeRef& range) {
  for (const model::CellEntry& e : sheet.cells.iter_range(range)) {
    if (workbook.styles.get(e.cell.style()).protection.locked) return true;
  }
  return false;
}

bool lines_locked(const model::Workbook& workbook, const model::Sheet& sheet, bool columns, std::uint32_t at,
                  std::uint32_t count) {
  const std::uint32_t limit = axis_limit(columns);
  // No lines, or lines starting past the sheet's end, count as not locked.
  if (at >= limit || count == 0) return false;
  const std::uint32_t last =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{at} + count - 1, limit - 1));
  const model::LineMap& lines = columns ? sheet.cols : sheet.rows;
  // Every line needs a record with an unlocked style: count the records.
  std::uint64_t with_record = 0;
  // The walk starts at the first record at or after `at` and counts up to `last`, so lines without
  // a record show up as a shortfall.
  for (auto it = lines.lower_bound(at); it != lines.end() && it->first <= last; ++it) {
    if (workbook.styles.get(it->second.style.value_or(0)).protection.locked) return true;
    ++with_record;
  }
  // For `at` 4 and `count` 3 the lines are 4 to 6, so three records are needed; with two, some
  // line has the default style and the answer is locked.
  if (with_record != std::uint64_t{last} - at + 1) return true;
  // Unlocked lines can still hold cells with a locked style of their own.
  return range_has_locked_cell(workbook, sheet, whole_lines(columns, at, last));
}

}  // namespace tabloom::engine
