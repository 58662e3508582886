// The per-sheet shifters of structural edits.
#include "engine/structure/internal/sheet_shift.h"

#include <algorithm>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/unicode.h"
#include "engine/structure/internal/ref_sites.h"
#include "model/features.h"
#include "model/sheet.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;

// Carries the line records, cell-keyed features, range lists and floating objects of a sheet along
// with a structural edit. Two entry points drive it, one for whole lines and one for any
// `RefEdit`. Both give `shift_cell_features` one callable that maps a cell and one that maintains
// table column lists, and both move the AutoFilter themselves. Whole-line edits rest on
// `shift_line_index`, while ranges go through the formula adjuster, so they follow the same rules
// as references. For whole lines the order matters: object corners are measured on the old line
// sizes, then the line records move, and the anchors are placed last.
std::optional<std::uint32_t> shift_line_index(std::uint32_t at, std::uint32_t count, bool inserting,
                                              std::uint32_t index) {
  if (index < at) return index;
  if (inserting) {
    const std::uint64_t moved = std::uint64_t{index} + count;
    if (moved > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(moved);
  }
  // With `at` 5 and `count` 3, indexes 5 to 7 are deleted and give none, while 8 becomes 5. Past
  // this test `index` is at least `count`, so the subtraction below cannot wrap.
  if (std::uint64_t{index} < std::uint64_t{at} + count) return std::nullopt;
  return index - count;
}

// Only the coordinate chosen by `columns` moves. The result is limited to 32 bits and not to the
// sheet's size, so an insertion can return a cell past the last line; `rekey_cell_map` and the
// sparkline pass test `is_valid` for that reason.
std::optional<CellRef> shift_cell_for_lines(bool columns, std::uint32_t at, std::uint32_t count,
                                            bool inserting, CellRef cell) {
  const std::optional<std::uint32_t> moved =
      shift_line_index(at, count, inserting, columns ? cell.col : cell.row);
  if (!moved) return std::nullopt;
  (columns ? cell.col : cell.row) = *moved;
  return cell;
}

std::optional<RangeRef> adjust_range_for_edit(const RangeRef& range, const formula::RefEdit& edit) {
  return formula::adjust_range(range, edit);
}

// The cell is adjusted as a range of one cell, so cells and ranges agree about what moves and what
// vanishes under an edit.
std::optional<CellRef> shift_cell_for_edit(const formula::RefEdit& edit, CellRef cell) {
  const std::optional<RangeRef> r = formula::adjust_range(RangeRef::from_cell(cell), edit);
  if (!r) return std::nullopt;
  return r->start;
}

// Must run while the sheet still has its line sizes from before the edit. With columns 64 wide, an
// anchor in column 1 with `dx` 10 and width 100 ends at 64 + 10 + 100 = 174, which is column 2
// with an offset of 46. A negative size counts as zero.
ObjectFarCorner object_far_corner(const model::Sheet& sheet, const model::Anchor& anchor) {
  const double x = sheet.col_offset(anchor.cell.col) + anchor.dx + std::max(anchor.width, 0.0f);
  const double y = sheet.row_offset(anchor.cell.row) + anchor.dy + std::max(anchor.height, 0.0f);
  ObjectFarCorner out;
  out.col = sheet.col_at_offset(x);
  out.row = sheet.row_at_offset(y);
  out.dx = static_cast<float>(x - sheet.col_offset(out.col));
  out.dy = static_cast<float>(y - sheet.row_offset(out.row));
  return out;
}

model::Anchor shift_anchor_for_lines(const model::Sheet& sheet, const model::Anchor& anchor,
                                     const ObjectFarCorner& far, bool columns, std::uint32_t at,
                                     std::uint32_t count, bool inserting) {
  // The anchor mode decides how much changes: an absolute anchor stays as it is, a move-only
  // anchor gets a new cell and keeps its size, and the others also have their size worked out
  // again from the far corner.
  if (anchor.mode == model::AnchorMode::Absolute) return anchor;
  model::Anchor out = anchor;
  std::uint32_t& line = columns ? out.cell.col : out.cell.row;
  // An object whose first line was deleted lands on `at`, the line that closed the gap. The clamp
  // below keeps an insertion from pushing the anchor past the last line of the sheet.
  line = shift_line_index(at, count, inserting, line).value_or(at);
  const std::uint32_t limit = columns ? core::kLastCol : core::kLastRow;
  line = std::min(line, limit);
  if (anchor.mode == model::AnchorMode::MoveOnly) return out;

  std::uint32_t far_col = far.col;
  std::uint32_t far_row = far.row;
  std::uint32_t& far_line = columns ? far_col : far_row;
  far_line = std::min(shift_line_index(at, count, inserting, far_line).value_or(line), limit);
  // The offsets now come from the shifted line records, so lines inserted between the two edges
  // make the object larger. An object from column 1 to column 2 with one column inserted at 2 then
  // reaches column 3 and grows by the width of the new column.
  const double width = sheet.col_offset(far_col) + far.dx - (sheet.col_offset(out.cell.col) + out.dx);
  const double height = sheet.row_offset(far_row) + far.dy - (sheet.row_offset(out.cell.row) + out.dy);
  // The difference is negative when both edges fall in one line and the far offset is the smaller
  // one, so it stops at zero.
  out.width = static_cast<float>(std::max(width, 0.0));
  out.height = static_cast<float>(std::max(height, 0.0));
  return out;
}

// `old_range` has to be the table's range before the edit, because positions in the column list
// are counted from its first column.
void update_table_columns(model::Table& table, const RangeRef& old_range, std::uint32_t at,
                          std::uint32_t count, bool inserting) {
  const std::uint32_t c1 = old_range.start.col;
  const std::uint32_t c2 = old_range.end.col;
  if (inserting) {
    // Only an insertion strictly inside the table adds columns. For a table on columns 2 to 5,
    // `at` 3, 4 or 5 adds them, `at` 2 moves the whole table, and `at` 6 leaves it alone.
    if (c1 >= at || c2 < at) return;
    // Numbering starts after the present column count and skips names in use, compared without
    // regard to ASCII case. Three columns and a `count` of 2 give Column4 and Column5, or Column5
    // and Column6 if "column4" exists. Each new column joins the list before the next name is
    // looked for, so the new names cannot clash with each other either.
    std::uint64_t n = table.columns.size() + 1;
    for (std::uint32_t k = 0; k < count; ++k) {
      std::string name;
      for (;; ++n) {
        name = "Column" + std::to_string(n);
        const bool taken =
            std::any_of(table.columns.begin(), table.columns.end(),
                        [&](const model::TableColumn& c) { return core::equals_ascii_ci(c.name, name); });
        if (!taken) break;
      }
      ++n;
      model::TableColumn column;
      column.name = std::move(name);
      // With the table starting at column 2 and `at` 4, the first new column goes to position 2
      // and the next to 3. The clamp keeps the iterator valid when the list is shorter than the
      // range is wide.
      const std::size_t pos = std::min<std::size_t>(std::uint64_t{at} - c1 + k, table.columns.size());
      table.columns.insert(table.columns.begin() + static_cast<std::ptrdiff_t>(pos), std::move(column));
    }
    return;
  }
  const std::uint64_t from = std::max(at, c1) - c1;
  // The deleted lines are cut to the table's own span: for columns 2 to 5, `at` 4 and `count` 3,
  // `from` is 2 and `to` is min(7, 6) - 2 = 4, so the last two entries go.
  const std::uint64_t to = std::min<std::uint64_t>(std::uint64_t{at} + count, std::uint64_t{c2} + 1) - c1;
  // This also covers deletions that miss the table. One past its end gives `from` >= `to`; one
  // that ends before `c1` makes the unsigned `to` wrap to a huge value, which is larger than the
  // list.
  if (from >= to || to > table.columns.size()) return;
  table.columns.erase(table.columns.begin() + static_cast<std::ptrdiff_t>(from),
                      table.columns.begin() + static_cast<std::ptrdiff_t>(to));
}

namespace {

void shift_line_map(model::LineMap& lines, bool columns, std::uint32_t at, std::uint32_t count,
                    bool inserting) {
  const std::uint32_t limit = columns ? core::kMaxCols : core::kMaxRows;
  // When the last record lies before `at`, nothing can move and the map is left untouched.
  if (lines.empty() || lines.rbegin()->first < at) return;
  model::LineMap::Map out;
  for (const auto& [index, info] : lines) {
    const std::optional<std::uint32_t> moved = shift_line_index(at, count, inserting, index);
    // Shifting keeps the order of the surviving indexes, so each goes at the end of the new map
    // and the hint holds. Records pushed past the sheet's limit are dropped, and inserted lines
    // get no record.
    if (moved && *moved < limit) out.emplace_hint(out.end(), *moved, info);
  }
  lines = model::LineMap(std::move(out));
}

// Ranges that vanish are dropped and the rest keep their order. `rebase_rule` depends on that
// order, since it takes the front range as the home of the rule's first cell.
void shift_ranges(std::vector<RangeRef>& ranges, const formula::RefEdit& edit) {
  std::vector<RangeRef> out;
  out.reserve(ranges.size());
  for (const RangeRef& r : ranges) {
    if (std::optional<RangeRef> moved = adjust_range_for_edit(r, edit)) out.push_back(*moved);
  }
  ranges = std::move(out);
}

// Where a cell of the sheet after a deletion of lines stood before it.
CellRef before_deletion(const formula::DeleteLines& del, CellRef cell) {
  // The inverse of the deletion shift: with `at` 5 and `count` 3, row 5 came from row 8 and row 4
  // stayed where it was.
  std::uint32_t& line = del.columns ? cell.col : cell.row;
  if (line >= del.at) line += del.count;
  return cell;
}

// Where a cell after deleted cells was before: cells beside the deleted block
// in the pulled direction came from one block further on.
CellRef before_deletion(const formula::DeleteCells& del, CellRef cell) {
  const RangeRef& r = del.range;
  if (del.shift_left) {
    // After B2:C3 is deleted with a shift to the left, the cell now at B2 came from D2, two
    // columns further on. Cells outside the rows of the block did not move.
    if (cell.row >= r.start.row && cell.row <= r.end.row && cell.col >= r.start.col) cell.col += r.col_count();
  } else {
    if (cell.col >= r.start.col && cell.col <= r.end.col && cell.row >= r.start.row) cell.row += r.row_count();
  }
  return cell;
}

// The cell that `cell` (after the edit) was before it, for the two deletions.
std::optional<CellRef> before_deletion(const formula::RefEdit& edit, CellRef cell) {
  if (const auto* lines = std::get_if<formula::DeleteLines>(&edit)) return before_deletion(*lines, cell);
  if (const auto* cells = std::get_if<formula::DeleteCells>(&edit)) return before_deletion(*cells, cell);
  return std::nullopt;
}

// Relative references of a rule are offsets from its first cell. When that
// cell is deleted, the formulas are first moved to the cell that becomes the
// first one, so its offsets stay what they were.
template <class T>
void rebase_rule(T& item, std::string_view sheet, const std::vector<RangeRef>& old_ranges,
                 const formula::RefEdit& edit) {
  // A rule left without ranges needs no rewrite, since `shift_range_lists` removes it afterwards.
  if (old_ranges.empty() || item.ranges.empty()) return;
  const std::optional<CellRef> before = before_deletion(edit, item.ranges.front().start);
  if (!before) return;
  const CellRef old_anchor = old_ranges.front().start;
  const CellRef from = *before;
  // If the old first cell survives the edit, the rule's offsets travel with it and nothing is
  // rewritten.
  if (from == old_anchor || shift_cell_for_edit(edit, old_anchor)) return;
  // Both cells are in coordinates from before the edit. For a rule on A1:A10 with rows 1 and 2
  // deleted, the new first cell was A3, so `dr` is 2. The differences are signed because the first
  // range may be gone and the next one may start further up or left.
  const std::int64_t dr = std::int64_t{from.row} - old_anchor.row;
  const std::int64_t dc = std::int64_t{from.col} - old_anchor.col;
  auto rewrite = [&](const formula::Expr& tree, const RefSite&) -> std::optional<formula::Expr> {
    return formula::offset_relative_refs(tree.clone_tree(), dr, dc);
  };
  rewrite_rule_formulas(item, sheet, rewrite);
}

template <class T>
void shift_range_lists(std::vector<T>& items, const formula::RefEdit& edit, std::string_view sheet) {
  for (T& item : items) {
    // The copy is taken before the shift because `rebase_rule` needs the first cell the rule had
    // before it.
    const std::vector<RangeRef> old_ranges = item.ranges;
    shift_ranges(item.ranges, edit);
    if constexpr (!std::is_same_v<T, model::EditRange>) rebase_rule(item, sheet, old_ranges, edit);
  }
  std::erase_if(items, [](const T& item) { return item.ranges.empty(); });
}

template <class T, class Shift>
void rekey_cell_map(model::SharedCellMap<T>& map, Shift&& shift) {
  // A map none of whose cells moves stays shared with the snapshots.
  const bool moves = std::any_of(map.begin(), map.end(), [&](const auto& entry) {
    const std::optional<CellRef> moved = shift(entry.first);
    return !moved || *moved != entry.first;
  });
  if (!moves) return;
  model::CellMap<T>& items = map.mut();
  // A second map is filled because moving entries in place could overwrite a neighbour: with a row
  // inserted at the top, A1 would land on A2 before A2 had moved on.
  model::CellMap<T> out;
  for (auto& [pos, item] : items) {
    std::optional<CellRef> moved = shift(pos);
    if (moved && moved->is_valid()) out.insert_or_assign(*moved, std::move(item));
  }
  items = std::move(out);
}

// Merges, rule and validation ranges, edit ranges, tables, the AutoFilter
// range, cell-keyed maps, sparkline cells, the print area and PivotTable
// reports under one edit; `table_columns` keeps each table's column list.
template <class TableColumns, class CellShift>
void shift_cell_features(model::Sheet& sheet, const formula::RefEdit& edit, TableColumns&& table_columns,
                         CellShift&& cell_shift) {
  shift_ranges(sheet.merges.edit(), edit);
  shift_range_lists(sheet.cond_formats, edit, sheet.name);
  shift_range_lists(sheet.edit_ranges, edit, sheet.name);
  shift_range_lists(sheet.validations, edit, sheet.name);

  std::vector<model::Table> tables;
  for (model::Table& table : sheet.tables) {
    const std::optional<RangeRef> moved = adjust_range_for_edit(table.range, edit);
    if (!moved) continue;
    // The callback receives a reference to `table.range` itself, so it must run before the next
    // line overwrites that range.
    table_columns(table, table.range);
    table.range = *moved;
    // A table whose column list ends up empty is dropped, like one whose range vanished.
    if (!table.columns.empty()) tables.push_back(std::move(table));
  }
  sheet.tables = std::move(tables);

  rekey_cell_map(sheet.cell_pictures, cell_shift);
  rekey_cell_map(sheet.comments, cell_shift);
  rekey_cell_map(sheet.hyperlinks, cell_shift);
  // A sparkline goes with its cell, as notes and links do.
  std::erase_if(sheet.sparklines, [&](model::Sparkline& s) {
    const std::optional<CellRef> moved = cell_shift(s.cell);
    if (!moved || !moved->is_valid()) return true;
    s.cell = *moved;
    return false;
  });
  // When the whole print area is deleted, the adjusted range is none and the sheet is left without
  // a print area.
  if (sheet.print.print_area) sheet.print.print_area = adjust_range_for_edit(*sheet.print.print_area, edit);
  // A report moves with the cells it was rendered into.
  for (model::PivotTable& p : sheet.pivots) {
    // The ranges are adjusted before the anchor, because the fallback below reads the shifted
    // start of `last_range`.
    if (p.last_range) p.last_range = adjust_range_for_edit(*p.last_range, edit);
    if (p.written_range) p.written_range = adjust_range_for_edit(*p.written_range, edit);
    if (std::optional<CellRef> moved = cell_shift(p.anchor)) {
      p.anchor = *moved;
    } else if (p.last_range) {
      // The anchor's own cell went with a deleted line: the report starts
      // where what is left of it now starts.
      p.anchor = p.last_range->start;
    }
  }
}

}  // namespace

void shift_sheet_for_lines(model::Sheet& sheet, bool columns, std::uint32_t at, std::uint32_t count,
                           bool inserting) {
  const formula::RefEdit edit = inserting ? formula::RefEdit(formula::InsertLines{at, count, columns})
                                          : formula::RefEdit(formula::DeleteLines{at, count, columns});
  // Corners are stored in the order charts, images, shapes, slicers, and the loops at the end must
  // visit the objects in that same order. They have to be taken before the line records shift on
  // the next statement.
  std::vector<ObjectFarCorner> corners;
  for (const model::Chart& c : sheet.charts) corners.push_back(object_far_corner(sheet, c.anchor));
  for (const model::Image& i : sheet.images) corners.push_back(object_far_corner(sheet, i.anchor));
  for (const model::Shape& s : sheet.shapes) corners.push_back(object_far_corner(sheet, s.anchor));
  for (const model::Slicer& s : sheet.slicers) corners.push_back(object_far_corner(sheet, s.anchor));

  shift_line_map(columns ? sheet.cols : sheet.rows, columns, at, count, inserting);
  auto cell_shift = [&](CellRef cell) { return shift_cell_for_lines(columns, at, count, inserting, cell); };
  auto table_columns = [&](model::Table& table, const RangeRef& old_range) {
    if (columns) update_table_columns(table, old_range, at, count, inserting);
  };
  // The old range is kept because filter criteria are keyed by their offset from its first column.
  const std::optional<RangeRef> old_filter =
      sheet.autofilter ? std::optional(sheet.autofilter->range) : std::nullopt;
  shift_cell_features(sheet, edit, table_columns, cell_shift);

  if (old_filter) {
    const std::optional<RangeRef> moved = adjust_range_for_edit(*old_filter, edit);
    if (!moved) {
      sheet.autofilter.reset();
    } else {
      sheet.autofilter->range = *moved;
      if (columns) {
        std::vector<model::FilterPair> kept;
        for (model::FilterPair& pair : sheet.autofilter->criteria) {
          // The key is turned into a sheet column, shifted, and made relative again. For a filter
          // on columns 2 to 5, key 2 is column 4; after column 3 is deleted it is column 3, and
          // the key becomes 1.
          const std::uint64_t absolute = std::uint64_t{old_filter->start.col} + pair.first;
          if (absolute > std::numeric_limits<std::uint32_t>::max()) continue;
          const std::optional<std::uint32_t> col =
              shift_line_index(at, count, inserting, static_cast<std::uint32_t>(absolute));
          // A criterion on a deleted column goes with it. The second test keeps the unsigned
          // subtraction below from wrapping.
          if (!col || *col < moved->start.col) continue;
          pair.first = *col - moved->start.col;
          kept.push_back(std::move(pair));
        }
        sheet.autofilter->criteria = std::move(kept);
      }
    }
  }

  // A single counter runs through all four lists, pairing each object with the corner measured for
  // it.
  std::size_t k = 0;
  auto move_anchor = [&](model::Anchor& a) {
    a = shift_anchor_for_lines(sheet, a, corners[k++], columns, at, count, inserting);
  };
  for (model::Chart& c : sheet.charts) move_anchor(c.anchor);
  for (model::Image& i : sheet.images) move_anchor(i.anchor);
  for (model::Shape& s : sheet.shapes) move_anchor(s.anchor);
  for (model::Slicer& s : sheet.slicers) move_anchor(s.anchor);
}

void shift_sheet_for_edit(model::Sheet& sheet, const formula::RefEdit& edit) {
  auto cell_shift = [&](CellRef cell) { return shift_cell_for_edit(edit, cell); };
  // Only a sideways shift can change which columns a table has, so for every other edit this stays
  // empty and the column lists are left as they are.
  std::optional<std::pair<RangeRef, bool>> cells_edit;  // (range, inserting) of a sideways shift
  if (const auto* ins = std::get_if<formula::InsertCells>(&edit); ins && ins->shift_right) {
    cells_edit = std::pair{ins->range, true};
  } else if (const auto* del = std::get_if<formula::DeleteCells>(&edit); del && del->shift_left) {
    cells_edit = std::pair{del->range, false};
  }
  auto table_columns = [&](model::Table& table, const RangeRef& old_range) {
    if (!cells_edit) return;
    const RangeRef& r = cells_edit->first;
    // The column list changes only when the edited block covers every row of the table. The edit
    // then acts on the table like inserted or deleted columns.
    if (old_range.start.row < r.start.row || old_range.end.row > r.end.row) return;
    update_table_columns(table, old_range, r.start.col, r.col_count(), cells_edit->second);
  };
  shift_cell_features(sheet, edit, table_columns, cell_shift);
  if (sheet.autofilter) {
    const std::optional<RangeRef> moved = adjust_range_for_edit(sheet.autofilter->range, edit);
    if (moved) {
      sheet.autofilter->range = *moved;
    } else {
      // Resetting the filter drops its criteria together with the range.
      sheet.autofilter.reset();
    }
  }
}

}  // namespace tabloom::engine
