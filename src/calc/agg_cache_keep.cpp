// The aggregation caches brought up to date by one changed stored cell, so
// that a calculation state may keep them from one edit to the next.
#include "calc/agg_cache.h"

namespace tabloom::calc {

using core::CellRef;
using core::Value;

void AggregationCaches::note_changed_cell(std::uint64_t sheet, std::uint32_t row, std::uint32_t col,
                                          const Value* plain) {
  const CellRef cell{row, col};
  if (auto it = column_cache_.find(ColumnKey{sheet, col}); it != column_cache_.end()) {
    ColumnEntry& entry = it->second;
    const bool inside = entry.valid && row >= entry.first_row && row - entry.first_row < entry.values.size();
    if (inside && plain != nullptr) {
      entry.values[row - entry.first_row] = *plain;
    } else if (!entry.valid || inside) {
      // A column refused for a formula may be plain now; one that gains a
      // formula is refused from now on.
      column_cache_cells_ -= entry.values.size();
      column_cache_.erase(it);
    }
  }
  for (auto it = row_sets_.begin(); it != row_sets_.end();) {
    if (it->first.sheet == sheet && it->first.range.contains(cell)) {
      row_set_bytes_ -= std::min(row_set_bytes_, row_set_charge(it->first, it->second));
      it = row_sets_.erase(it);
    } else {
      ++it;
    }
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
    if (key.sheet == sheet && row >= key.first_row && col >= key.first_col && col <= key.last_col) {
      it = running_totals_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace tabloom::calc
