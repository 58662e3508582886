// The aggregation caches brought up to date by one changed stored cell, so
// that a calculation state may keep them from one edit to the next.
#include "calc/agg_cache.h"

#include <algorithm>
#include <vector>

#include "calc/run_cells.h"

namespace tabloom::calc {

using core::CellRef;
using core::Value;

// Entries covering the changed cell are either patched with its new value or dropped, so that what
// stays no longer rests on the old one. A null `plain` means there is no plain value to write in,
// as when forget_formula_value calls this, and then the entries holding the cell are dropped.
void AggregationCaches::note_changed_cell(std::uint64_t sheet, std::uint32_t row, std::uint32_t col,
                                          const Value* plain) {
  const CellRef cell{row, col};
  std::erase_if(range_values_,
                [&](const RangeValue& kept) { return kept.area.sheet == sheet && kept.area.range.contains(cell); });
  if (auto it = column_cache_.find(ColumnKey{sheet, col}); it != column_cache_.end()) {
    ColumnEntry& entry = it->second;
    // The row test comes before the unsigned subtraction, which would wrap for a row above the
    // entry. With first_row 10 and 5 values, row 14 gives 4 and is inside, while row 15 gives 5
    // and is outside.
    const bool inside = entry.valid && row >= entry.first_row && row - entry.first_row < entry.values.size();
    if (inside && plain != nullptr) {
      entry.values[row - entry.first_row] = *plain;
      // The binary search needs formula_rows in ascending order; the row leaves the list because
      // it now holds a plain value.
      auto formula_row = std::lower_bound(entry.formula_rows.begin(), entry.formula_rows.end(), row);
      if (formula_row != entry.formula_rows.end() && *formula_row == row) entry.formula_rows.erase(formula_row);
    } else if (!entry.valid || inside) {
      // A column refused for a formula may be plain now; one that gains a
      // formula is refused from now on.
      column_cache_cells_ -= entry.values.size();
      column_cache_.erase(it);
    }
  }
  for (auto it = row_sets_.begin(); it != row_sets_.end();) {
    if (it->first.sheet != sheet || !it->first.range.contains(cell)) {
      ++it;
      continue;
    }
    RowSet& set = it->second;
    if (plain != nullptr && set.criterion) {
      // Tested as the set was built: an Empty cell by what Empty matches.
      const std::uint64_t before = row_set_charge(it->first, set);
      // Offsets count from the top of the range: for a range starting at row 5, row 9 is offset 4.
      // The charge is taken before and after, since an insertion can grow the list's capacity.
      set.set_selected(row - it->first.range.start.row, set.criterion->matches(*plain));
      row_set_bytes_ = row_set_bytes_ - std::min(row_set_bytes_, before) + row_set_charge(it->first, set);
      ++it;
      continue;
    }
    row_set_bytes_ -= std::min(row_set_bytes_, row_set_charge(it->first, set));
    it = row_sets_.erase(it);
  }
  for (auto it = criteria_cache_.begin(); it != criteria_cache_.end();) {
    if (it->first.sheet == sheet && it->first.range.contains(cell)) {
      criteria_cache_rows_ -= std::min<std::uint64_t>(criteria_cache_rows_, it->second.size());
      it = criteria_cache_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = running_totals_.begin(); it != running_totals_.end();) {
    const TotalKey& key = it->first;
    // The key has no last row, so a change in its columns at or below first_row drops the entry,
    // however far down it lies.
    if (key.sheet == sheet && row >= key.first_row && col >= key.first_col && col <= key.last_col) {
      it = running_totals_.erase(it);
    } else {
      ++it;
    }
  }
}

void AggregationCaches::forget_recomputed(const RunCells& cells) {
  if (!range_values_.empty()) {
    // Each range against each formula, while they are few.
    if (cells.size() > 4096) {
      range_values_.clear();
    } else {
      cells.for_each_key([&](const CellKey& key) {
        std::erase_if(range_values_, [&](const RangeValue& kept) {
          return kept.area.sheet == key.sheet && kept.area.range.contains(CellRef{key.row, key.col});
        });
      });
    }
  }
  if (column_cache_.empty()) return;
  // Row sets are built from column slices, so the columns dropped here are remembered and the sets
  // and criteria entries over them go too.
  std::unordered_set<ColumnKey, ColumnKeyHash> dropped;
  cells.for_each_key([&](const CellKey& key) {
    auto it = column_cache_.find(ColumnKey{key.sheet, key.col});
    if (it == column_cache_.end()) return;
    const ColumnEntry& entry = it->second;
    // A valid column that does not reach the formula's row stays; one marked not valid goes
    // whatever the row.
    if (entry.valid && (key.row < entry.first_row || key.row - entry.first_row >= entry.values.size())) return;
    column_cache_cells_ -= entry.values.size();
    // The key is copied before the erase that destroys it.
    dropped.insert(it->first);
    column_cache_.erase(it);
  });
  if (dropped.empty()) return;
  const auto over_dropped = [&](const CriteriaKey& key) {
    return dropped.count(ColumnKey{key.sheet, key.range.start.col}) != 0;
  };
  for (auto it = row_sets_.begin(); it != row_sets_.end();) {
    if (over_dropped(it->first)) {
      row_set_bytes_ -= std::min(row_set_bytes_, row_set_charge(it->first, it->second));
      it = row_sets_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = criteria_cache_.begin(); it != criteria_cache_.end();) {
    if (over_dropped(it->first)) {
      criteria_cache_rows_ -= std::min<std::uint64_t>(criteria_cache_rows_, it->second.size());
      it = criteria_cache_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace tabloom::calc
