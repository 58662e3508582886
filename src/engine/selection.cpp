// The selection record and its geometry. Every coordinate is clamped to the
// sheet, so none of these operations fails.
#include "engine/selection.h"

#include <algorithm>

#include "model/sheet.h"

namespace tabloom::engine {

using core::CellRef;
using core::kLastCol;
using core::kLastRow;
using core::RangeRef;

namespace {

// The last area is kept at the expense of the middle because it is the primary one, which the
// saved view expects to hold the active cell. With 1,030 areas, indexes 0 to 1022 and 1029 remain.
std::vector<RangeRef> capped(const std::vector<RangeRef>& ranges) {
  if (ranges.size() <= kMaxSelectionRanges) return ranges;
  std::vector<RangeRef> out(ranges.begin(), ranges.begin() + (kMaxSelectionRanges - 1));
  out.push_back(ranges.back());
  return out;
}

std::int64_t clamp_line(std::int64_t x, std::int64_t max) { return std::clamp<std::int64_t>(x, 0, max); }

void replace_primary(std::vector<RangeRef>& ranges, const RangeRef& r) {
  if (ranges.empty()) {
    ranges.push_back(r);
  } else {
    ranges.back() = r;
  }
}

// ---- occupied cells (current region) and cells with data (Ctrl+arrow) ----

bool spilled_in_row(const model::Sheet& sheet, std::uint32_t row, std::uint32_t c0, std::uint32_t c1) {
  // Spills are ordered by row, then column, so the first entry at or after c0 decides: if it lies
  // in another row or beyond c1, the span holds none.
  auto it = sheet.spill_values.lower_bound(CellRef{row, c0});
  return it != sheet.spill_values.end() && it->first.row == row && it->first.col <= c1;
}

// Seeks through the row-ordered map instead of visiting every spill. For column 5, an entry at row
// 3, column 2 leads to a seek at (3, 5), and one at (3, 8) to (4, 5). The seek target always lies
// after the current entry, so the loop ends.
bool spilled_in_column(const model::Sheet& sheet, std::uint32_t col, std::uint32_t r0, std::uint32_t r1) {
  const auto& spills = sheet.spill_values;
  auto it = spills.lower_bound(CellRef{r0, col});
  while (it != spills.end() && it->first.row <= r1) {
    if (it->first.col == col) return true;
    // Skip to this column in the entry's row when left of it, else to the next row.
    const CellRef next = it->first.col < col ? CellRef{it->first.row, col} : CellRef{it->first.row + 1, col};
    if (next.row > r1) break;
    it = spills.lower_bound(next);
  }
  return false;
}

bool row_occupied(const model::Sheet& sheet, std::uint32_t row, std::uint32_t c0, std::uint32_t c1) {
  for (const model::CellEntry& e : sheet.cells.iter_row(row, c0, c1)) {
    if (e.cell.is_filled()) return true;
  }
  return spilled_in_row(sheet, row, c0, c1);
}

bool column_occupied(const model::Sheet& sheet, std::uint32_t col, std::uint32_t r0, std::uint32_t r1) {
  for (const model::CellEntry& e : sheet.cells.iter_range(RangeRef::make(r0, col, r1, col))) {
    if (e.cell.is_filled()) return true;
  }
  return spilled_in_column(sheet, col, r0, r1);
}

// The test for Ctrl+arrow: it asks for a non-empty value, whereas the current region goes by
// is_filled and the spill map.
bool has_data(const model::Sheet& sheet, CellRef cell) {
  const core::Value* v = sheet.value_ref(cell.row, cell.col);
  return v != nullptr && !v->is_empty();
}

// ---- Shift-extension on one axis ----

struct AxisExtension {
  const model::Sheet& sheet;
  RangeRef r;
  // The merged range at the anchor, or the anchor cell alone. Shrinking never cuts into it.
  RangeRef anchor_area;
  bool rows;  // the axis: rows, else columns

  std::int64_t max() const { return rows ? kLastRow : kLastCol; }
  bool hidden(std::int64_t line) const {
    return rows ? sheet.row_hidden(static_cast<std::uint32_t>(line))
                : sheet.col_hidden(static_cast<std::uint32_t>(line));
  }
  // One line on in direction d, over hidden lines; a hidden line at the edge is accepted.
  std::int64_t step(std::int64_t x, int d) const {
    std::int64_t y = clamp_line(x + d, max());
    const int unit = d > 0 ? 1 : -1;
    // Clamping returns the same line at the edge of the sheet; without the break, a hidden last
    // line would loop forever.
    while (hidden(y)) {
      const std::int64_t next = clamp_line(y + unit, max());
      if (next == y) break;
      y = next;
    }
    return y;
  }
  RangeRef make(std::int64_t a, std::int64_t b) const {
    const auto lo = static_cast<std::uint32_t>(clamp_line(std::min(a, b), max()));
    const auto hi = static_cast<std::uint32_t>(clamp_line(std::max(a, b), max()));
    const RangeRef out = rows ? RangeRef::make(lo, r.start.col, hi, r.end.col)
                              : RangeRef::make(r.start.row, lo, r.end.row, hi);
    // Growing over merges can return more than was asked for, even the range the step started
    // from. The shrink loop in extend depends on noticing that.
    return expand_range_to_merges(sheet, out);
  }

  RangeRef extend(int d) const {
    const std::int64_t lo = rows ? r.start.row : r.start.col;
    const std::int64_t hi = rows ? r.end.row : r.end.col;
    const std::int64_t alo = rows ? anchor_area.start.row : anchor_area.start.col;
    const std::int64_t ahi = rows ? anchor_area.end.row : anchor_area.end.col;
    // The moving edge is the low one when the range starts before the anchor area, else the high
    // one. With the anchor on row 5 and rows 3 to 5 selected, a step down shrinks to rows 4 to 5,
    // and a step up grows to rows 2 to 5.
    const bool low_edge = lo < alo;
    const bool shrinks = (low_edge && d > 0) || (!low_edge && d < 0 && hi > ahi);
    if (shrinks) {
      std::int64_t e = low_edge ? lo : hi;
      // A merge across the moving edge can grow the candidate back to the old range, so the edge
      // goes on until something changes. With the anchor on row 2, rows 2 to 6 selected and a
      // merge on rows 5 to 6, stopping at 5 restores 2 to 6, and stopping at 4 gives 2 to 4.
      while (true) {
        e = step(e, d);
        e = low_edge ? std::min(e, alo) : std::max(e, ahi);
        const RangeRef candidate = low_edge ? make(e, hi) : make(lo, e);
        if (candidate != r) return candidate;
        // The edge has reached the anchor area without any change, so the step falls through and
        // grows the range on the other side.
        if (e == (low_edge ? alo : ahi)) break;
      }
    }
    return d > 0 ? make(lo, step(hi, d)) : make(step(lo, d), hi);
  }
};

}  // namespace

// ---- constructors and queries ----

Selection Selection::at_cell(std::uint32_t row, std::uint32_t col) {
  const CellRef c = CellRef{row, col}.clamp_to_sheet();
  return Selection{{RangeRef::from_cell(c)}, c, c};
}

Selection Selection::from_range(const RangeRef& range) {
  return Selection{{range}, range.start, range.start};
}

Selection Selection::from_ranges(CellRef active, std::vector<RangeRef> ranges) {
  active = active.clamp_to_sheet();
  // Falls back to the active cell so that the last area always contains it.
  if (ranges.empty() || !ranges.back().contains(active)) return at_cell(active.row, active.col);
  return Selection{capped(ranges), active, active};
}

RangeRef Selection::primary_range() const {
  // An empty list is allowed and stands for the active cell alone.
  return ranges.empty() ? RangeRef::from_cell(active) : ranges.back();
}

bool Selection::is_single_cell() const { return ranges.size() == 1 && ranges.front().is_single_cell(); }

bool Selection::contains(std::uint32_t row, std::uint32_t col) const {
  return std::any_of(ranges.begin(), ranges.end(), [&](const RangeRef& r) { return r.contains(row, col); });
}

RangeRef Selection::bounding_range() const {
  if (ranges.empty()) return RangeRef::from_cell(active);
  RangeRef out = ranges.front();
  for (const RangeRef& r : ranges) out = out.union_with(r);
  return out;
}

// Each axis is decided on its own: in B2:D5, an anchor at B2 gives D5 and an anchor at D2 gives
// B5.
CellRef Selection::far_corner() const {
  const RangeRef p = primary_range();
  return CellRef{anchor.row == p.start.row ? p.end.row : p.start.row,
                 anchor.col == p.start.col ? p.end.col : p.start.col};
}

std::string Selection::to_a1_text() const {
  std::string out;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (i > 0) out += ',';
    out += ranges[i].to_a1();
  }
  return out;
}

std::vector<RangeRef> Selection::ranges_for_view() const {
  // The same condition as in from_ranges, so a stored view is not collapsed when it is loaded
  // again. The result is never empty.
  if (!ranges.empty() && ranges.back().contains(active)) return capped(ranges);
  return {RangeRef::from_cell(active)};
}

// ---- changes ----

void Selection::extend_to(std::uint32_t row, std::uint32_t col) {
  const CellRef to = CellRef{row, col}.clamp_to_sheet();
  // The primary area is rebuilt from the anchor, not from its old extent, so the pointer can cross
  // to the other side of the anchor. Anchor and active cell stay, and merges are left to
  // expand_to_merges.
  replace_primary(ranges, RangeRef::make(anchor.row, anchor.col, to.row, to.col));
}

void Selection::extend_by(const model::Sheet& sheet, int dr, int dc) {
  const std::optional<RangeRef> merged = sheet.merge_at(anchor.row, anchor.col);
  const RangeRef anchor_area = merged ? *merged : RangeRef::from_cell(anchor);
  RangeRef r = primary_range();
  // For a diagonal step, the columns go first and the rows then start from that result, including
  // any growth over merges.
  if (dc != 0) r = AxisExtension{sheet, r, anchor_area, false}.extend(dc);
  if (dr != 0) r = AxisExtension{sheet, r, anchor_area, true}.extend(dr);
  replace_primary(ranges, r);
}

void Selection::expand_to_merges(const model::Sheet& sheet) {
  for (RangeRef& r : ranges) r = expand_range_to_merges(sheet, r);
}

void Selection::step_within(bool forward, bool by_row) {
  const RangeRef p = primary_range();
  if (p.is_single_cell() && ranges.size() == 1) return;
  const std::int64_t s = forward ? 1 : -1;
  // Signed, because stepping back from row or column 0 gives -1 before the carry or wrap corrects
  // it.
  std::int64_t row = active.row;
  std::int64_t col = active.col;
  // The inner axis steps and carries into the outer one; the outer one wraps.
  auto wrap = [](std::int64_t& x, std::int64_t first, std::int64_t last) {
    if (x > last) x = first;
    if (x < first) x = last;
  };
  // In B2:C3, Tab from C2 runs past column C and carries to B3; from C3 the carry gives row 4,
  // which wraps to row 2 and so to B2.
  if (by_row) {
    col += s;
    if (col > p.end.col) {
      col = p.start.col;
      row += 1;
    } else if (col < p.start.col) {
      col = p.end.col;
      row -= 1;
    }
    wrap(row, p.start.row, p.end.row);
  } else {
    row += s;
    if (row > p.end.row) {
      row = p.start.row;
      col += 1;
    } else if (row < p.start.row) {
      row = p.end.row;
      col -= 1;
    }
    wrap(col, p.start.col, p.end.col);
  }
  active = CellRef{static_cast<std::uint32_t>(clamp_line(row, kLastRow)),
                   static_cast<std::uint32_t>(clamp_line(col, kLastCol))};
}

// ---- free functions ----

RangeRef expand_range_to_merges(const model::Sheet& sheet, const RangeRef& range) {
  if (range.is_whole_rows() || range.is_whole_columns()) return range;
  RangeRef out = range;
  // Repeats until a full pass changes nothing, because growth can reach a merge that was already
  // passed over. With merges C2:C4 and A1:C1 in that order, A1:A2 first becomes A1:C2, and the
  // second pass makes it A1:C4.
  bool changed = true;
  while (changed) {
    changed = false;
    for (const RangeRef& m : sheet.merges) {
      if (!m.intersects(out)) continue;
      const RangeRef u = out.union_with(m);
      if (u != out) {
        out = u;
        changed = true;
      }
    }
  }
  return out;
}

RangeRef current_region(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  std::uint32_t top = std::min(row, kLastRow), bottom = top;
  std::uint32_t left = std::min(col, kLastCol), right = left;
  while (true) {
    const std::uint32_t t0 = top, b0 = bottom, l0 = left, r0 = right;
    // The probe reaches one column beyond each side, which is what makes diagonal neighbours
    // count: from B2, a filled C3 is found in row 3 although column C is not yet part of the
    // region.
    const std::uint32_t c_lo = left > 0 ? left - 1 : 0;
    const std::uint32_t c_hi = std::min(right + 1, kLastCol);
    while (top > 0 && row_occupied(sheet, top - 1, c_lo, c_hi)) --top;
    while (bottom < kLastRow && row_occupied(sheet, bottom + 1, c_lo, c_hi)) ++bottom;
    const std::uint32_t r_lo = top > 0 ? top - 1 : 0;
    const std::uint32_t r_hi = std::min(bottom + 1, kLastRow);
    while (left > 0 && column_occupied(sheet, left - 1, r_lo, r_hi)) --left;
    while (right < kLastCol && column_occupied(sheet, right + 1, r_lo, r_hi)) ++right;
    // Growth on one side widens the probes for the others, so the rounds go on until no side
    // moves. A cell with no occupied neighbours returns itself, even when empty.
    if (top == t0 && bottom == b0 && left == l0 && right == r0) break;
  }
  return RangeRef::make(top, left, bottom, right);
}

CellRef jump_target(const model::Sheet& sheet, CellRef cell, int row_step, int col_step) {
  // Without a direction the walks below would never leave the cell.
  if (row_step == 0 && col_step == 0) return cell;
  const std::optional<CellRef> next = cell.checked_offset(row_step, col_step);
  if (!next) return cell;
  // Inside a block of data the target is the block's last cell. From an empty cell, or from the
  // edge of a block, it is the next cell with data instead.
  if (has_data(sheet, cell) && has_data(sheet, *next)) {
    CellRef cur = *next;
    while (true) {
      const std::optional<CellRef> following = cur.checked_offset(row_step, col_step);
      if (!following || !has_data(sheet, *following)) return cur;
      cur = *following;
    }
  }
  const std::optional<RangeRef> used = sheet.used_range();
  CellRef cur = *next;
  while (!has_data(sheet, cur)) {
    // Once the walk is past the used range in its own direction, no data can follow, so it goes
    // straight to the sheet edge instead of testing every remaining cell. With data in A1:A3, a
    // jump down from A3 lands on the last row of column A. Starting before the used range does not
    // count as past it.
    const bool left_data =
        !used || (row_step > 0 && cur.row > used->end.row) || (col_step > 0 && cur.col > used->end.col) ||
        (row_step < 0 && cur.row < used->start.row) || (col_step < 0 && cur.col < used->start.col);
    if (left_data) {
      return CellRef{row_step > 0   ? kLastRow
                     : row_step < 0 ? 0
                                    : cur.row,
                     col_step > 0   ? kLastCol
                     : col_step < 0 ? 0
                                    : cur.col};
    }
    const std::optional<CellRef> following = cur.checked_offset(row_step, col_step);
    // Reached when the used range extends to the sheet edge but this row or column has no data on
    // the way; the edge cell is the target.
    if (!following) return cur;
    cur = *following;
  }
  return cur;
}

}  // namespace tabloom::engine
