// The recalculation context: cell reads with the run's computed values and
// spills laid over the stored cells, spill rectangles, range reads with the
// per-run range cache, stored-cell walks, the clock, random numbers and the
// lambda step budget.
#include "calc/context.h"

#include <algorithm>

#include "functions/args.h"
#include "model/pivot_report.h"
#include "model/pivot_table.h"
#include "model/workbook.h"

namespace tabloom::calc {

using core::CellRef;
using core::RangeRef;
using core::Value;

// Takes over the formulas of the run and marks the sheets where a stored spill belongs to one of
// them. sheet_spills_may_change reports those sheets from the start, before a formula has been
// evaluated.
RecalcContext::RecalcContext(const model::Workbook& workbook, RunFormulas run_formulas, std::uint64_t& random_state,
                             double now)
    : workbook_(workbook), random_state_(random_state), now_(now) {
  run.cells = std::move(run_formulas);
  for (std::uint64_t s = 0; s < workbook_.sheet_count(); ++s) {
    for (const auto& entry : workbook_.sheet(s)->spill_ranges) {
      // One such anchor is enough to mark the sheet, so the scan of its spills stops there.
      if (run.cells.count(CellKey{s, entry.first.row, entry.first.col}) != 0) {
        stale_spill_sheets_.insert(s);
        break;
      }
    }
  }
}

// Without run formulas run.cells stays empty, and the reads below take their short way to the
// stored cells.
RecalcContext::RecalcContext(const model::Workbook& workbook, std::uint64_t& random_state, double now)
    : workbook_(workbook), random_state_(random_state), now_(now) {}

RecalcContext::~RecalcContext() = default;

const model::Sheet* RecalcContext::sheet(std::uint64_t index) const { return workbook_.sheet(index); }

std::optional<std::string> RecalcContext::file_name() const {
  if (!workbook_.file_path) return std::nullopt;
  return workbook_.file_path->string();
}

// The answer is worked out once per sheet and pivot and then kept for the life of the context,
// also when it is false because the sheet or the pivot does not exist.
bool RecalcContext::pivot_is_current(std::uint64_t sheet_index, std::size_t pivot) {
  const auto key = std::make_pair(sheet_index, pivot);
  if (auto it = pivot_current_.find(key); it != pivot_current_.end()) return it->second;
  bool current = false;
  if (const model::Sheet* s = sheet(sheet_index); s != nullptr && pivot < s->pivots.size()) {
    const model::PivotTable& table = s->pivots[pivot];
    current = table.report != nullptr &&
              table.report->is_current(workbook_, static_cast<std::size_t>(sheet_index), table);
  }
  pivot_current_.emplace(key, current);
  return current;
}

double RecalcContext::next_random() { return functions::next_random_from(random_state_); }

bool RecalcContext::take_lambda_step() {
  // Zero is tested before the decrement, so the budget cannot pass below it. A budget of 1 grants
  // one step and refuses the next.
  if (run.lambda_budget == 0) return false;
  --run.lambda_budget;
  return true;
}

Value RecalcContext::stored_value(std::uint64_t sheet_index, std::uint32_t row, std::uint32_t col) const {
  const model::Sheet* s = sheet(sheet_index);
  return s == nullptr ? Value() : s->value_near(row, col, stored_hint_);
}

// An installed evaluator decides the result, which may mean computing the formula first. Without
// one, the value already computed in this run is used, then the stored one.
Value RecalcContext::evaluate_run_cell(const CellKey& key) {
  if (cell_evaluation_ != nullptr) return cell_evaluation_->evaluate_cell(*this, key);
  if (const Value* computed = run.cells.computed_value(key)) return *computed;
  return stored_value(key.sheet, key.row, key.col);
}

bool RecalcContext::sheet_has_run_spill(std::uint64_t sheet_index) const {
  // The spills are ordered by sheet, then row, then column, so the first key not below the sheet's
  // top left cell tells. With spills on sheets 1 and 3 only, asking for sheet 2 lands on sheet 3
  // and gives false.
  auto it = run.spills.lower_bound(CellKey{sheet_index, 0, 0});
  return it != run.spills.end() && it->first.sheet == sheet_index;
}

bool RecalcContext::sheet_spills_may_change(std::uint64_t sheet_index) const {
  return sheet_has_run_spill(sheet_index) ||
         (!stale_spill_sheets_.empty() && stale_spill_sheets_.count(sheet_index) != 0);
}

std::optional<CellKey> RecalcContext::spill_anchor_at(std::uint64_t sheet_index, std::uint32_t row,
                                                      std::uint32_t col) const {
  const std::optional<CellRef> anchor = run.new_spills.anchor_at(sheet_index, row, col);
  if (!anchor) return std::nullopt;
  const CellKey key{sheet_index, anchor->row, anchor->col};
  // The rectangle index alone is not enough: an anchor counts only while run.spills holds an array
  // for it, which spill_element reads next.
  if (run.spills.count(key) == 0) return std::nullopt;
  return key;
}

Value RecalcContext::spill_element(const CellKey& anchor, std::uint32_t row, std::uint32_t col) const {
  auto it = run.spills.find(anchor);
  if (it == run.spills.end()) return Value();
  // The offsets are unsigned, so the cell must not lie above or left of the anchor. A position for
  // which the array has no element reads as Empty.
  const Value* v = it->second.array_value().get(row - anchor.row, col - anchor.col);
  return v == nullptr ? Value() : *v;
}

// The layers are tried from newest to oldest: the run's own formulas, the arrays spilled in this
// run, stored spills whose anchor the run recomputes, and last the stored cell. Changing the order
// would let an outdated stored value hide a new one.
Value RecalcContext::cell_value(std::uint64_t sheet_index, std::uint32_t row, std::uint32_t col) {
  const CellKey key{sheet_index, row, col};
  if (const RunCell* cell = run.cells.find(key)) {
    // A computed run cell reads as its value, as every per-cell evaluation
    // gives it; a circular read in iterative calculation is noted.
    if (run.cells.computed(*cell)) {
      if (run.iterative && !run.tainted.empty() && run.tainted.count(key) != 0) run.read_cyclic = true;
      return cell->value;
    }
    return evaluate_run_cell(key);
  }
  if (!run.spills.empty()) {
    if (std::optional<CellKey> anchor = spill_anchor_at(sheet_index, row, col)) {
      if (run.iterative && run.tainted.count(*anchor) != 0) run.read_cyclic = true;
      return spill_element(*anchor, row, col);
    }
  }
  const model::Sheet* s = sheet(sheet_index);
  if (s == nullptr) return Value();
  // Stored spills need checking only in an ordinary run with formulas on a sheet that has spills;
  // otherwise the stored value is the answer.
  if (run.iterative || run.cells.empty() || s->spill_ranges.empty()) return s->value_near(row, col, stored_hint_);
  for (const auto& [anchor_cell, rect] : s->spill_ranges) {
    // Spills reach down and right from their anchor and the map is ordered by row first, so no
    // later anchor can cover this row.
    if (anchor_cell.row > row) break;
    if ((anchor_cell.row == row && anchor_cell.col == col) || !rect.contains(row, col)) continue;
    const CellKey anchor{sheet_index, anchor_cell.row, anchor_cell.col};
    // An anchor outside the run is not recomputed, so its stored spill still holds and the search
    // goes on.
    if (!is_run_cell(anchor)) continue;
    // The new array of an anchor under evaluation is not ready, so the read takes whatever
    // evaluating the anchor gives instead of an element.
    if (run.cells.in_progress(anchor)) return evaluate_run_cell(anchor);
    (void)evaluate_run_cell(anchor);
    // The anchor was evaluated just above, so its new array is what counts, even where it is
    // smaller than the stored rectangle. If the old spill filled rows 2 to 6 and the new array has
    // 3 rows, row 5 asks for element row 3, finds none and reads Empty.
    return spill_element(anchor, row, col);
  }
  return s->value_near(row, col, stored_hint_);
}

Value RecalcContext::column_cell_value(std::uint64_t sheet_index, const RangeRef& column, std::uint32_t row) {
  const model::Sheet* s = sheet(sheet_index);
  // A stored spill may be recomputed by this run, which single-cell reads
  // bring up to date: such sheets keep those reads.
  if (s != nullptr && !run.iterative && !run.cells.empty() && s->spill_ranges.empty() && s->spill_values.empty()) {
    const WorkbookCellSource source = cell_source();
    // No answer from the cache is not an error: the read falls through to cell_value.
    if (std::optional<Value> v = aggregation_caches_.plain_column_cell(source, sheet_index, column, row)) {
      return std::move(*v);
    }
  }
  return cell_value(sheet_index, row, column.start.col);
}

bool spill_blocked_by(const model::Sheet& sheet, const RangeRef& rect, CellRef anchor) {
  for (auto [pos, cell] : sheet.cells.iter_range(rect)) {
    if (pos == anchor) continue;
    // A formula blocks the spill even when its value is Empty; a cell that is stored without
    // formula or value does not.
    if (cell.has_formula() || !cell.value().is_empty()) return true;
  }
  return false;
}

std::optional<RangeRef> RecalcContext::spill_range(std::uint64_t sheet_index, std::uint32_t row, std::uint32_t col) {
  const model::Sheet* s = sheet(sheet_index);
  if (s == nullptr) return std::nullopt;
  const CellKey key{sheet_index, row, col};
  // A cell outside the run keeps its stored rectangle. For a run cell the rectangle is derived
  // from the array it has just produced, and the stored one is not consulted.
  if (!is_run_cell(key)) {
    auto it = s->spill_ranges.find(CellRef{row, col});
    if (it == s->spill_ranges.end()) return std::nullopt;
    return it->second;
  }
  (void)evaluate_run_cell(key);
  auto it = run.spills.find(key);
  if (it == run.spills.end()) return std::nullopt;
  const core::Array& a = it->second.array_value();
  // Counting at least one row and column keeps the subtraction below from ending before the
  // anchor.
  const std::uint64_t r = std::max<std::uint64_t>(a.rows(), 1);
  const std::uint64_t c = std::max<std::uint64_t>(a.cols(), 1);
  // The sums are made in 64 bits so that a large array near the sheet's edge cannot wrap before
  // the limit check. An anchor in row 10 with 3 rows ends in row 12.
  const std::uint64_t last_row = std::uint64_t{row} + r - 1;
  const std::uint64_t last_col = std::uint64_t{col} + c - 1;
  if (last_row > core::kLastRow || last_col > core::kLastCol) return std::nullopt;
  const RangeRef rect =
      RangeRef::make(row, col, static_cast<std::uint32_t>(last_row), static_cast<std::uint32_t>(last_col));
  if (spill_blocked_by(*s, rect, CellRef{row, col})) return std::nullopt;
  // A merged area touching the rectangle refuses the spill, even if its cells are empty.
  for (const RangeRef& merge : s->merges) {
    if (merge.intersects(rect)) return std::nullopt;
  }
  return rect;
}

// Returns the values row by row, rows times columns of them, with Empty where nothing is found.
// The layers are laid in order: plain stored cells, stored spills in slots still empty, formula
// results, then the arrays spilled in this run. Later layers overwrite earlier ones, so the order
// matters.
std::vector<Value> RecalcContext::range_values(std::uint64_t sheet_index, const RangeRef& range) {
  const std::size_t rows = range.row_count();
  const std::size_t cols = range.col_count();
  if (cols == 1 && rows >= 2 && !run.cells.empty()) {
    const WorkbookCellSource source = cell_source();
    if (auto cached = aggregation_caches_.column_values(source, sheet_index, range)) return std::move(*cached);
  }
  std::vector<Value> out(rows * cols);
  const model::Sheet* s = sheet(sheet_index);
  if (s == nullptr) return out;
  auto at = [&](std::uint32_t r, std::uint32_t c) -> Value& {
    // For a range of 3 columns starting at row 4, column 2, the cell at row 5, column 4 has index
    // 1 * 3 + 2 = 5.
    return out[std::size_t{r - range.start.row} * cols + (c - range.start.col)];
  };
  std::vector<CellRef> formula_cells;
  for (auto [pos, cell] : s->cells.iter_range(range)) {
    if (cell.has_formula()) {
      // Formula cells are only noted here and read after the stored spills are laid, so that their
      // results replace whatever those left in the slot.
      formula_cells.push_back(pos);
    } else {
      at(pos.row, pos.col) = cell.value();
    }
  }
  if (!s->spill_values.empty() || !s->spill_ranges.empty()) {
    // Stored spills of anchors that this run recomputes are stale: their
    // anchors are brought up to date and their cells take the new arrays
    // below, as single-cell reads do.
    std::vector<RangeRef> stale;
    if (!run.cells.empty() && !run.iterative) {
      for (const auto& [anchor_cell, rect] : s->spill_ranges) {
        if (anchor_cell.row > range.end.row) break;
        const CellKey anchor{sheet_index, anchor_cell.row, anchor_cell.col};
        // An anchor under evaluation is neither evaluated again nor counted as stale, so its
        // stored spill values still fill the range.
        if (!rect.intersects(range) || !is_run_cell(anchor) || run.cells.in_progress(anchor)) continue;
        stale.push_back(rect);
        (void)evaluate_run_cell(anchor);
      }
    }
    // The map is ordered by row first, so the walk starts at the range's first cell and ends past
    // its last row. Columns outside the range still turn up in between and are skipped.
    for (auto it = s->spill_values.lower_bound(range.start); it != s->spill_values.end(); ++it) {
      const CellRef pos = it->first;
      if (pos.row > range.end.row) break;
      if (!range.contains(pos)) continue;
      if (std::any_of(stale.begin(), stale.end(), [&](const RangeRef& r) { return r.contains(pos); })) continue;
      Value& slot = at(pos.row, pos.col);
      // A plain stored value already in the slot wins over the spilled one.
      if (slot.is_empty()) slot = it->second;
    }
  }
  for (CellRef pos : formula_cells) at(pos.row, pos.col) = cell_value(sheet_index, pos.row, pos.col);
  if (!run.spills.empty()) {
    std::vector<CellRef> anchors;
    run.new_spills.query(sheet_index, range, anchors);
    if (run.iterative) {
      for (CellRef a : anchors) {
        // Using a spill from a cell in a circular chain counts as a circular read, as it does in
        // cell_value.
        if (run.tainted.count(CellKey{sheet_index, a.row, a.col}) != 0) run.read_cyclic = true;
      }
    }
    for (CellRef a : anchors) {
      auto it = run.spills.find(CellKey{sheet_index, a.row, a.col});
      if (it == run.spills.end()) continue;
      const core::Array& array = it->second.array_value();
      // The spill is cut to the part inside the range. An anchor in row 2 with 10 rows would end
      // in row 11, but a range ending in row 6 stops it there.
      const std::uint64_t last_row = std::min<std::uint64_t>(std::uint64_t{a.row} + array.rows() - 1, range.end.row);
      const std::uint64_t last_col = std::min<std::uint64_t>(std::uint64_t{a.col} + array.cols() - 1, range.end.col);
      for (std::uint64_t r = std::max(a.row, range.start.row); r <= last_row; ++r) {
        for (std::uint64_t c = std::max(a.col, range.start.col); c <= last_col; ++c) {
          // The anchor's own slot is left alone; it is a formula cell and was filled by cell_value
          // above.
          if (r == a.row && c == a.col) continue;
          at(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)) = *array.get(r - a.row, c - a.col);
        }
      }
    }
  }
  return out;
}

void RecalcContext::clear_range_cache() {
  range_cache_.clear();
  // The tally must be reset with the entries, or range_array would find the cache full while it is
  // empty.
  range_cache_cells_ = 0;
}

void RecalcContext::forget_formula_value(const CellKey& key) {
  // The null value makes the aggregation caches drop what covers the cell, since the new result is
  // not known here.
  aggregation_caches_.note_changed_cell(key.sheet, key.row, key.col, nullptr);
}

// Picks the range values worth carrying into another context, largest first, within limits on
// entries and total cells. adopt_range_values takes them in on the other side.
std::vector<AggregationCaches::RangeValue> RecalcContext::range_values_to_keep() const {
  std::vector<AggregationCaches::RangeValue> large;
  for (const auto& [key, value] : range_cache_) {
    if (key.range.cell_count() >= kKeptRangeMinCells) large.push_back({AggArea{key.sheet, key.range}, value});
  }
  std::sort(large.begin(), large.end(), [](const auto& a, const auto& b) {
    return a.area.range.cell_count() > b.area.range.cell_count();
  });
  std::vector<AggregationCaches::RangeValue> kept;
  std::uint64_t cells = 0;
  for (auto& entry : large) {
    const std::uint64_t n = entry.area.range.cell_count();
    // An entry too large for the space left is passed over, not the end of the search, because
    // smaller ones may still fit. Were the limit 100 cells, sizes 60, 50 and 40 would keep 60 and
    // 40.
    if (kept.size() == kKeptRangeMaxEntries || cells + n > kKeptRangeMaxCells) continue;
    cells += n;
    kept.push_back(std::move(entry));
  }
  return kept;
}

void RecalcContext::adopt_range_values(std::vector<AggregationCaches::RangeValue> values) {
  for (auto& entry : values) {
    const std::uint64_t cells = entry.area.range.cell_count();
    // Unlike range_array, this does not clear a full cache to make room: the first entry that does
    // not fit ends the adoption.
    if (range_cache_cells_ + cells > kRangeCacheMaxCells) break;
    range_cache_cells_ += cells;
    range_cache_[SheetRange{entry.area.range, entry.area.sheet}] = std::move(entry.value);
  }
}

// Only `range` is read; the array has the shape of `written`, and its remaining positions stand
// for Empty. This spares storing the blank rest of a reference much larger than its filled part.
std::optional<Value> RecalcContext::range_array(std::uint64_t sheet_index, const RangeRef& range,
                                                const RangeRef& written) {
  // Within one context a written range always holds the same part.
  const SheetRange key{written, sheet_index};
  // In iterative calculation a value can change between passes, so the cache is neither read here
  // nor filled below.
  if (!run.iterative) {
    if (auto it = range_cache_.find(key); it != range_cache_.end()) return it->second;
  }
  std::optional<core::Array> array =
      core::Array::create_lazy(written.row_count(), written.col_count(), range.row_count(), range.col_count(),
                               range_values(sheet_index, range), Value());
  if (!array) return std::nullopt;
  Value value = Value::from_array(std::move(*array));
  const std::uint64_t cells = range.cell_count();
  const bool line = range.col_count() == 1 || range.row_count() == 1;
  // Single rows and columns have a size limit of their own, apart from that for blocks.
  bool cacheable =
      !run.iterative && !run.deferred && cells <= (line ? kRangeCacheMaxLineCells : kRangeCacheMaxEntryCells);
  if (cacheable) {
    // A range holding a cell still under evaluation was read before that cell had its result, so
    // keeping the value would hand an unfinished state to later reads.
    for (const CellKey& k : run.cells.in_progress_keys()) {
      if (k.sheet == sheet_index && range.contains(k.row, k.col)) cacheable = false;
    }
  }
  if (cacheable) {
    // There is no eviction of single entries: when the new one would pass the limit, the whole
    // cache is emptied first.
    if (range_cache_cells_ + cells > kRangeCacheMaxCells) clear_range_cache();
    range_cache_cells_ += cells;
    range_cache_[key] = value;
  }
  return value;
}

std::optional<RangeRef> RecalcContext::used_range(std::uint64_t sheet_index) {
  // The stored optional may itself be empty, for a missing or unused sheet, and that answer is
  // reused as well.
  if (auto it = used_ranges_.find(sheet_index); it != used_ranges_.end()) return it->second;
  const model::Sheet* s = sheet(sheet_index);
  std::optional<RangeRef> used = s == nullptr ? std::nullopt : s->used_range();
  used_ranges_.emplace(sheet_index, used);
  return used;
}

bool RecalcContext::visit_stored_cells(std::uint64_t sheet_index, const RangeRef& range,
                                       formula::FunctionRef<bool(const Value&)> visitor) {
  return visit_stored_cells_at(sheet_index, range, [&](CellRef, const Value& v) { return visitor(v); });
}

// Returns false before the visitor has been called once when a walk over the stored cells would
// not show the range's real content; the caller must then read it another way. A visitor that
// stops early still gives true.
bool RecalcContext::visit_stored_cells_at(std::uint64_t sheet_index, const RangeRef& range,
                                          formula::FunctionRef<bool(CellRef, const Value&)> visitor) {
  const model::Sheet* s = sheet(sheet_index);
  if (s == nullptr) return false;
  if (!run.cells.empty()) {
    for (auto [pos, cell] : s->cells.iter_range(range)) {
      // The formulas are evaluated ahead of the visit because doing so can create spills, and the
      // check below must see them.
      if (cell.has_formula()) (void)cell_value(sheet_index, pos.row, pos.col);
    }
  }
  if (sheet_spills_may_change(sheet_index)) return false;
  if (!s->spill_values.empty()) {
    for (auto it = s->spill_values.lower_bound(range.start); it != s->spill_values.end(); ++it) {
      if (it->first.row > range.end.row) break;
      // Spilled values lie outside the cell store, so the walk below would miss them.
      if (range.contains(it->first)) return false;
    }
  }
  for (auto [pos, cell] : s->cells.iter_range(range)) {
    const bool go_on =
        cell.has_formula() ? visitor(pos, cell_value(sheet_index, pos.row, pos.col)) : visitor(pos, cell.value());
    if (!go_on) break;
  }
  return true;
}

std::optional<std::pair<double, std::uint64_t>> RecalcContext::running_total(std::uint64_t sheet_index,
                                                                            const RangeRef& range) {
  const WorkbookCellSource source = cell_source();
  return aggregation_caches_.running_total(source, sheet_index, range);
}

std::optional<Value> RecalcContext::criteria_aggregate(AggregateKind kind, const SheetRange& criteria_range,
                                                       const functions::Criterion& criterion,
                                                       const std::optional<SheetRange>& value_range) {
  const WorkbookCellSource source = cell_source();
  std::optional<AggArea> values;
  if (value_range) values = AggArea{value_range->sheet, value_range->range};
  return aggregation_caches_.criteria_aggregate(source, kind, AggArea{criteria_range.sheet, criteria_range.range},
                                                criterion, values);
}

// The source refers to this context and to run.cells, so it must not outlive them; the callers
// here make one for each call.
WorkbookCellSource RecalcContext::cell_source() const {
  return WorkbookCellSource(
      workbook_, run.iterative, [this](std::uint64_t s) { return sheet_spills_may_change(s); }, &run.cells);
}

// Brings the formulas of an area up to date before the caches copy its column. False means that
// one of them is being evaluated or still has no result afterwards, and the area must not be
// cached.
bool RecalcContext::settle_formulas_in(const AggArea& area) {
  const model::Sheet* s = sheet(area.sheet);
  if (s == nullptr || run.cells.empty() || run.iterative) return true;
  const RangeRef& r = area.range;
  // The caches take one-column areas only, and a column already cached
  // holds settled values.
  if (r.col_count() != 1 || aggregation_caches_.cached_column_slice(area.sheet, r.start.col, r.start.row, r.end.row))
    return true;
  std::vector<CellKey> pending;
  for (auto [pos, cell] : s->cells.iter_range(r)) {
    if (!cell.has_formula()) continue;
    const CellKey key{area.sheet, pos.row, pos.col};
    const RunCell* run_cell = run.cells.find(key);
    // A formula outside the run keeps its stored value, and a computed one is settled already.
    if (run_cell == nullptr || run.cells.computed(*run_cell)) continue;
    if (run_cell->in_progress()) return false;
    pending.push_back(key);
  }
  // Evaluated as a read of the range evaluates them, in store order; the
  // cell store is not walked while formulas are evaluated.
  for (const CellKey& key : pending) {
    (void)cell_value(key.sheet, key.row, key.col);
    // Reading a cell does not guarantee a result, so each one is checked before the column is
    // taken as settled.
    if (!run.cells.is_computed(key)) return false;
  }
  return true;
}

bool RecalcContext::criteria_areas_cacheable(std::span<const AggArea> areas) {
  for (const AggArea& area : areas) {
    // Settling comes first for each area, since the check below loads the columns into the cache.
    if (!settle_formulas_in(area)) return false;
  }
  const WorkbookCellSource source = cell_source();
  return aggregation_caches_.criteria_areas_cacheable(source, areas);
}

// Formulas are not settled here; criteria_areas_cacheable does that beforehand. The caches check
// the areas again themselves and give no value when they cannot answer.
std::optional<Value> RecalcContext::criteria_aggregate_pairs(AggregateKind kind, std::span<const AggCriteriaPair> pairs,
                                                             const std::optional<AggArea>& target) {
  const WorkbookCellSource source = cell_source();
  return aggregation_caches_.criteria_aggregate_pairs(source, kind, pairs, target);
}

}  // namespace tabloom::calc
