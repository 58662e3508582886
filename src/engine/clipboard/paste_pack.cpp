// Packing a copy of several ranges into one block: the ranges laid side by
// side or stacked, on a copy of the workbook whose other sheets stay shared.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/clipboard/internal/paste_payload.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;

namespace {

// Removes the map's entries at positions inside the range.
template <class Map>
void erase_in(Map& map, const RangeRef& range) {
  // Relies on the map being ordered by row, then column: lower_bound jumps to the range's start
  // and the loop stops after its last row. Entries between those ends can still lie in other
  // columns, so each is tested; for B2:C3 the walk passes D2 and A3 and keeps them.
  for (auto it = map.lower_bound(range.start); it != map.end() && it->first.row <= range.end.row;) {
    if (range.contains(it->first)) {
      it = map.erase(it);
    } else {
      ++it;
    }
  }
}

// Clears the target block before the ranges are copied in, so nothing of the old content shows
// through where a source cell is empty. Merges that merely touch the block are removed too. Column
// entries are dropped for ranges side by side and row entries for stacked ones; the other axis
// keeps its entries, since the ranges share those lines.
void empty_block(model::Sheet& sheet, const RangeRef& block, bool side_by_side) {
  sheet.remove_range(block);
  erase_in(sheet.spill_values, block);
  erase_in(sheet.spill_ranges, block);
  erase_in(sheet.comments, block);
  std::erase_if(sheet.merges.edit(), [&](const RangeRef& m) { return m.intersects(block); });
  model::LineMap& lines = side_by_side ? sheet.cols : sheet.rows;
  const std::uint32_t first = side_by_side ? block.start.col : block.start.row;
  const std::uint32_t last = side_by_side ? block.end.col : block.end.row;
  lines.erase(lines.lower_bound(first), lines.upper_bound(last));
}

// The positions of the range holding a stored cell or a spilled value, row-major.
std::vector<CellRef> filled_positions(const model::Sheet& sheet, const RangeRef& range) {
  std::vector<CellRef> out;
  for (const model::CellEntry& e : sheet.cells.iter_range(range)) out.push_back(e.pos);
  const std::size_t stored = out.size();
  for (auto it = sheet.spill_values.lower_bound(range.start);
       it != sheet.spill_values.end() && it->first.row <= range.end.row; ++it) {
    // A spilled position that also has a stored cell is already in the list and must not appear
    // twice.
    if (range.contains(it->first) && !sheet.cells.get(it->first)) out.push_back(it->first);
  }
  if (out.size() != stored) {
    std::sort(out.begin(), out.end(), model::CellOrder{});
  }
  return out;
}

// Copies one range to the block, moved by (row_shift, col_shift).
void copy_range(const model::Sheet& src, model::Sheet& dst, const RangeRef& range, std::int64_t row_shift,
                std::int64_t col_shift, bool side_by_side, std::uint32_t running) {
  for (const CellRef pos : filled_positions(src, range)) {
    const std::optional<CellRef> to = pos.checked_offset(row_shift, col_shift);
    if (!to) continue;
    // The value is copied, not the formula, so a packed block holds results. The style comes along
    // where a cell is stored; a position with just a spilled value has none.
    model::Cell cell = model::Cell::from_value(src.value_at(pos.row, pos.col));
    if (std::optional<model::CellView> stored = src.cell(pos)) cell.style = stored->style();
    dst.set_cell(to->row, to->col, std::move(cell));
    if (auto pic = src.cell_pictures.find(pos); pic != src.cell_pictures.end()) {
      dst.cell_pictures[*to] = pic->second;
    }
  }
  // Comments are walked on their own because a commented cell may be empty and so be missing from
  // filled_positions.
  for (auto it = src.comments.lower_bound(range.start);
       it != src.comments.end() && it->first.row <= range.end.row; ++it) {
    if (!range.contains(it->first)) continue;
    if (std::optional<CellRef> to = it->first.checked_offset(row_shift, col_shift))
      dst.comments[*to] = it->second;
  }
  for (const RangeRef& merge : src.merges) {
    // A merge that reaches outside the range is left behind, as only a part of it would be copied.
    if (!range.contains_range(merge)) continue;
    const std::optional<CellRef> a = merge.start.checked_offset(row_shift, col_shift);
    const std::optional<CellRef> b = merge.end.checked_offset(row_shift, col_shift);
    if (a && b) dst.merges.push_back(RangeRef{*a, *b});
  }
  const model::LineMap& from = side_by_side ? src.cols : src.rows;
  model::LineMap& into = side_by_side ? dst.cols : dst.rows;
  const std::uint32_t first = side_by_side ? range.start.col : range.start.row;
  const std::uint32_t last = side_by_side ? range.end.col : range.end.row;
  for (auto it = from.lower_bound(first); it != from.end() && it->first <= last; ++it) {
    into[running + (it->first - first)] = it->second;
  }
}

}  // namespace

std::optional<PackedCopy> pack_ranges(const model::Workbook& workbook, std::uint64_t sheet,
                                      std::span<const RangeRef> ranges) {
  const model::Sheet* src = workbook.sheet(sheet);
  if (ranges.empty() || src == nullptr) return std::nullopt;
  const RangeRef& first = ranges.front();
  // Side by side means equal first and last rows, stacked means equal first and last columns. A
  // single range meets both tests and counts as side by side.
  const bool side_by_side = std::all_of(ranges.begin(), ranges.end(), [&](const RangeRef& r) {
    return r.start.row == first.start.row && r.end.row == first.end.row;
  });
  const bool stacked = !side_by_side && std::all_of(ranges.begin(), ranges.end(), [&](const RangeRef& r) {
    return r.start.col == first.start.col && r.end.col == first.end.col;
  });
  if (!side_by_side && !stacked) return std::nullopt;

  std::vector<RangeRef> sorted(ranges.begin(), ranges.end());
  // Ordered by position, so the order of selecting does not matter: D1:D3 picked before B1:B3
  // still packs as B, then D.
  std::stable_sort(sorted.begin(), sorted.end(), [&](const RangeRef& a, const RangeRef& b) {
    return side_by_side ? a.start.col < b.start.col : a.start.row < b.start.row;
  });
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    // Checking neighbours is enough: the ranges are sorted by start and share their extent on the
    // other axis, so if two overlap, some adjacent pair does as well.
    if (sorted[i - 1].intersects(sorted[i])) return std::nullopt;
  }

  const CellRef origin = sorted.front().start;
  std::uint64_t along = 0;
  // B1:B3 and D1:E3 give along 1 + 2 = 3 and across 3, so the block is B1:D3.
  for (const RangeRef& r : sorted) along += side_by_side ? r.col_count() : r.row_count();
  const std::uint64_t across = side_by_side ? first.row_count() : first.col_count();
  const std::uint64_t rows = side_by_side ? across : along;
  const std::uint64_t cols = side_by_side ? along : across;
  if (origin.row + rows - 1 > core::kLastRow || origin.col + cols - 1 > core::kLastCol) return std::nullopt;
  const RangeRef block =
      RangeRef::make(origin.row, origin.col, static_cast<std::uint32_t>(origin.row + rows - 1),
                     static_cast<std::uint32_t>(origin.col + cols - 1));

  // Reading goes to the original sheet and writing to the duplicate. The block can cover source
  // cells, as B1:D3 covers column D above, and emptying it in place would lose them before they
  // are copied.
  PackedCopy packed{workbook.duplicate(), block};
  model::Sheet& dst = *packed.workbook.sheet_mut(sheet);
  empty_block(dst, block, side_by_side);
  std::uint32_t running = side_by_side ? block.start.col : block.start.row;
  for (const RangeRef& r : sorted) {
    // Signed, since ranges move towards the origin: after B1:B3, running is 2 and D1:E3 starts at
    // column 3, giving a shift of -1.
    const std::int64_t shift = std::int64_t{running} - (side_by_side ? r.start.col : r.start.row);
    copy_range(*src, dst, r, side_by_side ? 0 : shift, side_by_side ? shift : 0, side_by_side, running);
    running += side_by_side ? r.col_count() : r.row_count();
  }
  return packed;
}

}  // namespace tabloom::engine
