// The per-run aggregation caches and the workbook source they read.
#include "calc/agg_cache.h"
#include "calc/internal/util.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>

#include "calc/run_cells.h"
#include "functions/criteria.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::calc {

using core::CellRef;
using core::RangeRef;
using core::Value;

namespace {

using internal::saturating_add;

// The engine's fast hash over 64-bit words.
constexpr std::uint64_t hash_add(std::uint64_t h, std::uint64_t word) {
  // Rotates the running hash left by five bits, mixes the word in and multiplies. The rotation
  // makes the result depend on the order of the words, so a key type must feed its fields in one
  // fixed order.
  return (((h << 5) | (h >> 59)) ^ word) * 0x517CC1B727220A95ULL;
}


}  // namespace

// ---------------------------------------------------------------------------
// The workbook source

bool WorkbookCellSource::sheet_exists(std::uint64_t sheet) const { return workbook_.sheet(sheet) != nullptr; }

// A missing sheet answers false, the same as a sheet with nothing in the way, so a caller that
// needs to tell them apart must ask sheet_exists as well, as is_plain_range does.
bool WorkbookCellSource::range_meets_structures(std::uint64_t sheet, const RangeRef& range) const {
  const model::Sheet* s = workbook_.sheet(sheet);
  if (s == nullptr) return false;
  for (const RangeRef& merge : s->merges) {
    if (merge.intersects(range)) return true;
  }
  for (const model::Table& table : s->tables) {
    if (table.range.intersects(range)) return true;
  }
  for (const auto& [anchor, rect] : s->spill_ranges) {
    if (rect.intersects(range)) return true;
  }
  return false;
}

// Searches the ordered map instead of walking every cell. For rows 2 to 9 and columns 3 to 4 with
// entries at (2,7) and (6,3): the search from (2,3) lands on (2,7), past the last column, so row 3
// is tried; that lands on (6,3), so the row jumps to 6, and the next search finds the entry.
bool WorkbookCellSource::has_spilled_value_in(std::uint64_t sheet, const RangeRef& range) const {
  const model::Sheet* s = workbook_.sheet(sheet);
  if (s == nullptr) return false;
  const auto& spilled = s->spill_values;
  // Row-major map: jump from row to row with entries, each time to the
  // range's first column.
  std::uint32_t row = range.start.row;
  for (;;) {
    auto it = spilled.lower_bound(CellRef{row, range.start.col});
    if (it == spilled.end() || it->first.row > range.end.row) return false;
    if (it->first.row == row && it->first.col <= range.end.col) return true;
    if (it->first.row == row) {
      if (row == range.end.row) return false;
      ++row;
    } else {
      // The entry found in a later row may still lie left of the range, so it is not accepted
      // here; the next search starts at the range's first column of that row.
      row = it->first.row;
    }
  }
}

void WorkbookCellSource::visit_stored(std::uint64_t sheet, const RangeRef& range, Visitor visitor) const {
  const model::Sheet* s = workbook_.sheet(sheet);
  if (s == nullptr) return;
  for (auto [pos, cell] : s->cells.iter_range(range)) {
    if (!visitor(pos, cell.value(), cell.has_formula())) return;
  }
}

// The pointer refers either to `stored` itself or to the value inside the run's cell, so a caller
// must copy it before either changes. A formula the run does not list reads as its stored value.
const Value* WorkbookCellSource::settled_formula_value(std::uint64_t sheet, CellRef pos, const Value& stored) const {
  if (run_cells_ == nullptr || iterative_) return nullptr;
  const RunCell* cell = run_cells_->find(CellKey{sheet, pos.row, pos.col});
  if (cell == nullptr) return &stored;
  return run_cells_->computed(*cell) ? &cell->value : nullptr;
}

// ---------------------------------------------------------------------------
// Plain ranges and columns

std::optional<std::vector<Value>> read_plain_column_rows(const AggCellSource& source, std::uint64_t sheet,
                                                         std::uint32_t col, std::uint32_t first,
                                                         std::uint32_t end, bool* unsettled,
                                                         std::vector<std::uint32_t>* formula_rows) {
  // Tested first because `end - 1` below would wrap for an end of 0. It also means that an empty
  // span gives an empty list even on a missing sheet, which extend_column_cache relies on when
  // only one side of a column grows.
  if (first >= end) return std::vector<Value>();
  if (!source.sheet_exists(sheet)) return std::nullopt;
  const RangeRef rows = RangeRef::make(first, col, end - 1, col);
  if (source.has_spilled_value_in(sheet, rows)) return std::nullopt;
  std::vector<Value> values(end - first);
  bool pending = false;
  source.visit_stored(sheet, rows, [&](CellRef pos, const Value& value, bool formula) {
    if (!formula) {
      values[pos.row - first] = value;
      return true;
    }
    const Value* settled = source.settled_formula_value(sheet, pos, value);
    // An array result is refused in the same way as a pending formula: the visit stops, the partly
    // filled list is discarded and the column is reported as unsettled.
    if (settled == nullptr || settled->is_array()) {
      pending = true;
      return false;
    }
    values[pos.row - first] = *settled;
    // Rows are recorded in visiting order. column_has_formula_in later does a binary search over
    // them, so the store must yield the rows of a column in ascending order.
    if (formula_rows != nullptr) formula_rows->push_back(pos.row);
    return true;
  });
  if (pending) {
    // The flag is only ever set here, never cleared, so one flag can serve two successive reads. A
    // missing sheet or a spilled value leaves it alone, which keeps those refusals from being
    // retried as unsettled ones.
    if (unsettled != nullptr) *unsettled = true;
    return std::nullopt;
  }
  return values;
}

bool is_plain_range(const AggCellSource& source, std::uint64_t sheet, const RangeRef& range) {
  return source.sheet_exists(sheet) && !source.range_meets_structures(sheet, range) &&
         !source.has_spilled_value_in(sheet, range) && !source.sheet_has_run_spill(sheet);
}

// Four fixed bytes come first, then the operand. The kind byte settles how the rest is laid out,
// and text comes last, so no length or separator is needed for keys to stay distinct.
std::string AggregationCaches::criterion_key(const functions::Criterion& c) {
  std::string key;
  key.push_back(static_cast<char>(c.op()));
  key.push_back(static_cast<char>(c.operand_kind()));
  key.push_back(static_cast<char>(c.blank_only()));
  key.push_back(static_cast<char>(c.date_system()));
  switch (c.operand_kind()) {
    case functions::OperandKind::Number: {
      auto bits = std::bit_cast<std::uint64_t>(c.number_operand());
      // The exact bits go in, low byte first: 1.0 gives six zero bytes, then F0 and 3F. Since bits
      // are compared, 0.0 and -0.0 get separate keys, which costs an extra entry but never mixes
      // two criteria.
      for (int i = 0; i < 8; ++i) key.push_back(static_cast<char>(bits >> (8 * i)));
      break;
    }
    case functions::OperandKind::Bool:
      key.push_back(static_cast<char>(c.bool_operand()));
      break;
    case functions::OperandKind::Error:
      key.push_back(static_cast<char>(c.error_operand()));
      break;
    case functions::OperandKind::Text:
      key += c.text_operand();
      break;
    case functions::OperandKind::Blank:
      break;
  }
  return key;
}

// The last row is not part of the key: ranges that differ only in their last row share one ordered
// map, and that is what lets a longer range continue a shorter one.
std::size_t AggregationCaches::TotalKeyHash::operator()(const TotalKey& k) const {
  return static_cast<std::size_t>(
      hash_add(hash_add(hash_add(hash_add(0, k.sheet), k.first_row), k.first_col), k.last_col));
}

std::size_t AggregationCaches::ColumnKeyHash::operator()(const ColumnKey& k) const {
  return static_cast<std::size_t>(hash_add(hash_add(0, k.sheet), k.col));
}

std::size_t AggregationCaches::CriteriaKeyHash::operator()(const CriteriaKey& k) const {
  std::uint64_t h = hash_add(0, k.range.start.row);
  h = hash_add(h, k.range.start.col);
  h = hash_add(h, k.range.end.row);
  h = hash_add(h, k.range.end.col);
  h = hash_add(h, k.sheet);
  return static_cast<std::size_t>(hash_add(h, std::hash<std::string>()(k.criterion)));
}

// A column holds one unbroken span, so rows between the old span and the request are read too.
// With rows 10 to 19 cached and 30 to 39 wanted, the span becomes 10 to 39: 30 rows less the 10
// held leaves 20 missing, and only rows 20 to 39 are read.
bool AggregationCaches::extend_column_cache(const AggCellSource& source, std::uint64_t sheet,
                                            std::uint32_t col, std::uint32_t r1, std::uint32_t r2,
                                            bool retry_unsettled) {
  const ColumnKey key{sheet, col};
  std::uint64_t covered_first = 0;
  std::uint64_t covered_end = 0;  // empty when equal to covered_first
  if (auto it = column_cache_.find(key); it != column_cache_.end()) {
    if (!it->second.valid && !(retry_unsettled && it->second.unsettled)) return false;
    covered_first = it->second.first_row;
    covered_end = covered_first + it->second.values.size();
  }
  const bool covered = covered_end > covered_first;
  std::uint64_t want_first = r1;
  std::uint64_t want_end = std::uint64_t{r2} + 1;
  if (covered) {
    want_first = std::min(want_first, covered_first);
    want_end = std::max(want_end, covered_end);
  }
  const std::uint64_t missing = (want_end - want_first) - (covered_end - covered_first);
  if (missing > 0) {
    // Checked before anything is read or changed, so a request too large for the budget leaves the
    // entry as it was, and rows already cached keep being served.
    if (column_cache_cells_ + missing > kColumnCacheMaxValues) return false;
    std::optional<std::vector<Value>> before;
    std::optional<std::vector<Value>> after;
    bool unsettled = false;
    std::vector<std::uint32_t> rows_before;
    std::vector<std::uint32_t> rows_after;
    if (!covered) {
      before = read_plain_column_rows(source, sheet, col, static_cast<std::uint32_t>(want_first),
                                      static_cast<std::uint32_t>(want_end), &unsettled, &rows_before);
      after = std::vector<Value>();
    } else {
      before = read_plain_column_rows(source, sheet, col, static_cast<std::uint32_t>(want_first),
                                      static_cast<std::uint32_t>(covered_first), &unsettled, &rows_before);
      if (before) {
        after = read_plain_column_rows(source, sheet, col, static_cast<std::uint32_t>(covered_end),
                                       static_cast<std::uint32_t>(want_end), &unsettled, &rows_after);
      }
    }
    // The entry is looked up again: nothing is held across the reads.
    ColumnEntry& entry = column_cache_[key];
    if (!before || !after) {
      // A failed widening gives up the whole column, including rows that were cached before, so
      // their count goes back to the budget. The invalid entry stays as a marker that makes later
      // calls return early.
      column_cache_cells_ -= entry.values.size();
      entry = ColumnEntry{false, 0, {}, unsettled, {}};
      return false;
    }
    // Joined in row order, so that the index of a value stays its row less `first_row`. The values
    // move to new storage, so slices taken earlier must be fetched again.
    std::vector<Value> values = std::move(*before);
    values.reserve(want_end - want_first);
    for (Value& v : entry.values) values.push_back(std::move(v));
    for (Value& v : *after) values.push_back(std::move(v));
    rows_before.insert(rows_before.end(), entry.formula_rows.begin(), entry.formula_rows.end());
    rows_before.insert(rows_before.end(), rows_after.begin(), rows_after.end());
    entry = ColumnEntry{true, static_cast<std::uint32_t>(want_first), std::move(values), false, std::move(rows_before)};
    column_cache_cells_ += missing;
  }
  return cached_column_slice(sheet, col, r1, r2).has_value();
}

std::optional<std::span<const Value>> AggregationCaches::cached_column_slice(std::uint64_t sheet,
                                                                             std::uint32_t col,
                                                                             std::uint32_t r1,
                                                                             std::uint32_t r2) const {
  auto it = column_cache_.find(ColumnKey{sheet, col});
  if (it == column_cache_.end() || !it->second.valid) return std::nullopt;
  const ColumnEntry& entry = it->second;
  // The first two tests ensure that r2 is not below `first_row`, so the subtraction cannot wrap.
  // With a first row of 10 and 20 values, row 29 gives 19 and is held, while row 30 gives 20 and
  // is refused.
  if (r1 > r2 || r1 < entry.first_row || r2 - entry.first_row >= entry.values.size()) return std::nullopt;
  return std::span<const Value>(entry.values.data() + (r1 - entry.first_row), std::size_t{r2} - r1 + 1);
}

std::optional<bool> AggregationCaches::column_has_formula_in(std::uint64_t sheet, std::uint32_t col,
                                                             std::uint32_t r1, std::uint32_t r2) const {
  if (!cached_column_slice(sheet, col, r1, r2)) return std::nullopt;
  const std::vector<std::uint32_t>& rows = column_cache_.find(ColumnKey{sheet, col})->second.formula_rows;
  // Finds the first formula row at or after r1. With formulas in rows 4 and 9, rows 5 to 8 give 9,
  // which is past r2, so the answer is false.
  const auto it = std::lower_bound(rows.begin(), rows.end(), r1);
  return it != rows.end() && *it <= r2;
}

std::optional<std::vector<Value>> AggregationCaches::column_values(const AggCellSource& source,
                                                                   std::uint64_t sheet,
                                                                   const RangeRef& range) {
  // Spills of the current run must be ruled out here, because filling the column cache tests only
  // the sheet's stored spilled values.
  if (range.col_count() != 1 || range.row_count() < 2 || source.sheet_has_run_spill(sheet))
    return std::nullopt;
  if (!extend_column_cache(source, sheet, range.start.col, range.start.row, range.end.row))
    return std::nullopt;
  auto slice = cached_column_slice(sheet, range.start.col, range.start.row, range.end.row);
  if (!slice) return std::nullopt;
  return std::vector<Value>(slice->begin(), slice->end());
}

std::optional<Value> AggregationCaches::plain_column_cell(const AggCellSource& source, std::uint64_t sheet,
                                                          const RangeRef& column, std::uint32_t row) {
  if (column.col_count() != 1 || row < column.start.row || row > column.end.row || source.iterative() ||
      source.sheet_has_run_spill(sheet)) {
    return std::nullopt;
  }
  const std::uint32_t col = column.start.col;
  if (auto slice = cached_column_slice(sheet, col, row, row)) return slice->front();
  // Requests are counted per column, not per range. For a range of 1000 rows, the first request is
  // declined, the second caches all 1000, and later ones are answered by the slice above without
  // touching the count.
  if (column_cell_requests_[ColumnKey{sheet, col}]++ == 0) return std::nullopt;
  if (!extend_column_cache(source, sheet, col, column.start.row, column.end.row)) return std::nullopt;
  if (auto slice = cached_column_slice(sheet, col, row, row)) return slice->front();
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Running totals

std::optional<std::pair<double, std::uint64_t>> AggregationCaches::running_total(const AggCellSource& source,
                                                                                 std::uint64_t sheet,
                                                                                 const RangeRef& range) {
  if (source.iterative() || source.sheet_has_run_spill(sheet)) return std::nullopt;
  const TotalKey key{sheet, range.start.row, range.start.col, range.end.col};
  const std::uint32_t h = range.end.row;
  double sum = 0.0;
  std::uint64_t count = 0;
  std::uint32_t from_row = range.start.row;
  if (auto found = running_totals_.find(key); found != running_totals_.end()) {
    auto& totals = found->second;
    // A recorded empty total is a hit as well, so a range known to be uncomputable is declined
    // without reading its cells again.
    if (auto hit = totals.find(h); hit != totals.end()) return hit->second;
    auto next = totals.lower_bound(h);
    if (next != totals.begin()) {
      auto prev = std::prev(next);
      // A longer range contains all the cells of the shorter one, including whatever blocked it,
      // so it is recorded as uncomputable without a read.
      if (!prev->second) {
        totals.emplace(h, std::nullopt);
        return std::nullopt;
      }
      // Continues after the last row already summed: with a total known up to row 9, a request up
      // to row 10 reads row 10 alone.
      std::tie(sum, count) = *prev->second;
      from_row = prev->first + 1;
    }
  }
  if (!source.sheet_exists(sheet)) return std::nullopt;
  const RangeRef rest = RangeRef::make(from_row, range.start.col, h, range.end.col);
  Total result;
  if (!source.has_spilled_value_in(sheet, rest)) {
    bool computable = true;
    // Any formula blocks the total, even one whose value is settled. Text, logical values and
    // blanks neither block it nor count.
    source.visit_stored(sheet, rest, [&](CellRef, const Value& value, bool formula) {
      if (formula || value.is_error()) {
        computable = false;
        return false;
      }
      if (value.is_number()) {
        sum += value.number_value();
        count = saturating_add(count, 1);
      }
      return true;
    });
    if (computable) result = std::make_pair(sum, count);
  }
  running_totals_[key][h] = result;
  return result;
}

// ---------------------------------------------------------------------------
// Criteria aggregation

std::optional<std::vector<std::uint32_t>> AggregationCaches::matching_offsets(
    const AggCellSource& source, const AggArea& criteria_range, const functions::Criterion& criterion) {
  CriteriaKey key{criteria_range.range, criteria_range.sheet, criterion_key(criterion)};
  // A hit is returned without looking at the column, so cached offsets must be dropped or updated
  // whenever a cell of the range changes. Offsets count from the first row of the range, not of
  // the sheet.
  if (auto hit = criteria_cache_.find(key); hit != criteria_cache_.end()) return hit->second;
  const RangeRef& r = criteria_range.range;
  if (!extend_column_cache(source, criteria_range.sheet, r.start.col, r.start.row, r.end.row))
    return std::nullopt;
  auto slice = cached_column_slice(criteria_range.sheet, r.start.col, r.start.row, r.end.row);
  if (!slice) return std::nullopt;
  std::vector<std::uint32_t> offsets;
  for (std::size_t i = 0; i < slice->size(); ++i) {
    if (criterion.matches((*slice)[i])) offsets.push_back(static_cast<std::uint32_t>(i));
  }
  // Nothing is evicted to make room; once either limit is reached, new results serve their own
  // call only.
  if (criteria_cache_.size() < kCriteriaCacheMaxEntries &&
      criteria_cache_rows_ + offsets.size() <= kCriteriaCacheMaxRows) {
    criteria_cache_rows_ += offsets.size();
    criteria_cache_.emplace(std::move(key), offsets);
  }
  return offsets;
}

std::optional<Value> AggregationCaches::criteria_aggregate(const AggCellSource& source, AggregateKind kind,
                                                           const AggArea& criteria_range,
                                                           const functions::Criterion& criterion,
                                                           const std::optional<AggArea>& value_range) {
  const RangeRef& crit = criteria_range.range;
  if (crit.col_count() != 1 || crit.row_count() < 1 || crit.row_count() > core::kMaxRows) return std::nullopt;
  if (source.iterative() || !is_plain_range(source, criteria_range.sheet, crit)) return std::nullopt;
  // Declines a Count that has a value range and any other kind that lacks one, so past the Count
  // return below `value_range` can be dereferenced.
  if ((kind == AggregateKind::Count) != !value_range.has_value()) return std::nullopt;
  if (value_range) {
    const RangeRef& values = value_range->range;
    if (values.row_count() != crit.row_count() || values.col_count() != 1) return std::nullopt;
    if (!is_plain_range(source, value_range->sheet, values)) return std::nullopt;
    if (value_range->sheet == criteria_range.sheet && values.intersects(crit)) return std::nullopt;
    if (!extend_column_cache(source, value_range->sheet, values.start.col, values.start.row,
                             values.end.row)) {
      return std::nullopt;
    }
  }
  std::optional<std::vector<std::uint32_t>> offsets = matching_offsets(source, criteria_range, criterion);
  if (!offsets) return std::nullopt;
  if (kind == AggregateKind::Count) return Value::number(static_cast<double>(offsets->size()));

  const RangeRef& values = value_range->range;
  // Taken only after matching_offsets, which may widen the same column and move its values, for
  // example with criteria in rows 1 to 10 and values in rows 11 to 20 of one column.
  auto slice = cached_column_slice(value_range->sheet, values.start.col, values.start.row, values.end.row);
  if (!slice) return std::nullopt;
  double sum = 0.0;
  std::uint64_t count = 0;
  double lowest = 0.0;
  double highest = 0.0;
  for (std::uint32_t offset : *offsets) {
    const Value& v = (*slice)[offset];
    // Only errors in matching rows matter, and the one in the topmost such row becomes the result
    // for every kind that reaches this loop.
    if (v.is_error()) return v;
    if (!v.is_number()) continue;
    const double x = v.number_value();
    // The first number replaces the initial 0.0, which would otherwise win as the minimum of 5 and
    // 7 or the maximum of -5 and -7.
    lowest = count == 0 ? x : std::min(lowest, x);
    highest = count == 0 ? x : std::max(highest, x);
    sum += x;
    ++count;
  }
  switch (kind) {
    case AggregateKind::Sum:
      return Value::number(sum);
    case AggregateKind::Average:
      if (count == 0) return Value::error(core::CellError::Div0);
      return Value::number(sum / static_cast<double>(count));
    case AggregateKind::Min:
      return Value::number(count == 0 ? 0.0 : lowest);
    case AggregateKind::Max:
      return Value::number(count == 0 ? 0.0 : highest);
    case AggregateKind::Count:
      break;
  }
  return std::nullopt;
}

}  // namespace tabloom::calc
