// The dependency graph's runs: formulas of one column recorded once under a
// shape of precedents relative to their rows, joined as they are added row
// by row, split when a member is replaced or removed, indexed by one span per
// distinct precedent, and their members found by arithmetic.
#include <algorithm>
#include <iterator>
#include <tuple>
#include <utility>

#include "calc/dep_graph.h"

namespace tabloom::calc {

using detail::kNoValue;
using detail::RectPayload;
using detail::RowPayload;
using detail::RunRange;
using detail::Span;

void DependencyGraph::merge_run_members(bool volatile_only, std::vector<CellKey>& sorted) const {
  std::vector<const Run*> order;
  for (const Run& run : runs_) {
    if (run.live && (run.is_volatile || !volatile_only)) order.push_back(&run);
  }
  if (order.empty()) return;
  std::sort(order.begin(), order.end(), [](const Run* a, const Run* b) {
    return std::tie(a->sheet, a->first_row, a->col) < std::tie(b->sheet, b->first_row, b->col);
  });
  // A sweep down the rows: the runs over the current row, by column (runs
  // of one column never overlap), give that row's keys in order.
  std::vector<CellKey> members;
  members.reserve(volatile_only ? volatile_run_members_ : run_members_);
  std::vector<const Run*> active;
  std::size_t next = 0;
  std::uint64_t sheet = 0;
  std::uint32_t row = 0;
  while (next < order.size() || !active.empty()) {
    if (active.empty()) {
      sheet = order[next]->sheet;
      row = order[next]->first_row;
    }
    for (; next < order.size() && order[next]->sheet == sheet && order[next]->first_row == row; ++next) {
      const Run* run = order[next];
      active.insert(std::upper_bound(active.begin(), active.end(), run,
                                     [](const Run* a, const Run* b) { return a->col < b->col; }),
                    run);
    }
    for (const Run* run : active) members.push_back(CellKey{sheet, row, run->col});
    std::erase_if(active, [row](const Run* run) { return run->last_row == row; });
    ++row;
  }
  const std::size_t plain = sorted.size();
  sorted.insert(sorted.end(), members.begin(), members.end());
  std::inplace_merge(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(plain), sorted.end());
}

std::uint32_t DependencyGraph::find_run(const CellKey& key) const {
  auto column = column_runs_.find({key.sheet, key.col});
  if (column == column_runs_.end()) return kNoValue;
  auto it = column->second.upper_bound(key.row);
  if (it == column->second.begin()) return kNoValue;
  const std::uint32_t run = std::prev(it)->second;
  return runs_[run].last_row >= key.row ? run : kNoValue;
}

std::uint32_t DependencyGraph::new_run(std::uint64_t sheet, std::uint32_t col, std::uint32_t first_row,
                                       std::uint32_t last_row, bool is_volatile, std::vector<RunRange> shape) {
  std::uint32_t run;
  if (!free_runs_.empty()) {
    run = free_runs_.back();
    free_runs_.pop_back();
  } else {
    if (runs_.size() >= kMaxRuns) return kNoValue;
    run = static_cast<std::uint32_t>(runs_.size());
    runs_.emplace_back();
  }
  Run& r = runs_[run];
  r.sheet = sheet;
  r.col = col;
  r.first_row = first_row;
  r.last_row = last_row;
  r.indexed_last = last_row;
  r.live = true;
  r.is_volatile = is_volatile;
  r.grown = false;
  r.shape = std::move(shape);
  column_runs_[{sheet, col}][first_row] = run;
  const std::size_t members = std::size_t{last_row} - first_row + 1;
  run_members_ += members;
  if (is_volatile) volatile_run_members_ += members;
  index_run(run, true);
  return run;
}

void DependencyGraph::drop_run(std::uint32_t run) {
  index_run(run, false);
  Run& r = runs_[run];
  if (auto column = column_runs_.find({r.sheet, r.col}); column != column_runs_.end()) {
    column->second.erase(r.first_row);
    if (column->second.empty()) column_runs_.erase(column);
  }
  const std::size_t members = std::size_t{r.last_row} - r.first_row + 1;
  run_members_ -= members;
  if (r.is_volatile) volatile_run_members_ -= members;
  r.live = false;
  r.shape = {};
  free_runs_.push_back(run);
  if (free_runs_.size() == runs_.size()) {
    runs_ = {};
    free_runs_ = {};
    grown_runs_ = {};
  }
}

void DependencyGraph::index_run(std::uint32_t run, bool add) {
  const Run& r = runs_[run];
  for (std::size_t i = 0; i < r.shape.size(); ++i) {
    const RunRange& p = r.shape[i];
    // A precedent named twice is indexed once.
    if (std::find(r.shape.begin(), r.shape.begin() + static_cast<std::ptrdiff_t>(i), p) !=
        r.shape.begin() + static_cast<std::ptrdiff_t>(i)) {
      continue;
    }
    const auto lo = static_cast<std::uint32_t>(std::clamp<std::int64_t>(p.start_at(r.first_row), 0, core::kLastRow));
    const auto hi = static_cast<std::uint32_t>(std::clamp<std::int64_t>(p.end_at(r.indexed_last), 0, core::kLastRow));
    const std::uint32_t payload = kRunBit | (run << kRunRangeBits) | static_cast<std::uint32_t>(i);
    if (p.col_end - p.col_start < kMaxBandColumns) {
      const std::uint32_t band = add ? band_for(BandEntry{p.sheet, p.col_start, p.col_end, lo, hi})
                                     : find_band(p.sheet, p.col_start, p.col_end);
      if (band == kNoValue) continue;
      const Span<RowPayload> span{lo, hi, RowPayload{payload}};
      if (add) {
        bands_[band].index.add(span);
      } else {
        bands_[band].index.remove(span);
      }
      touch_band(band);
    } else {
      const Span<RectPayload> span{lo, hi, RectPayload{p.col_start, p.col_end, payload}};
      if (add) {
        rect_spans_[p.sheet].add(span);
      } else if (auto it = rect_spans_.find(p.sheet); it != rect_spans_.end()) {
        it->second.remove(span);
      } else {
        continue;
      }
      touch_sheet(p.sheet);
    }
  }
}

void DependencyGraph::restore_members(const Run& run, std::uint32_t first, std::uint32_t last) {
  if (first > last) return;
  if (first < last && new_run(run.sheet, run.col, first, last, run.is_volatile, run.shape) != kNoValue) return;
  FormulaPrecedents precedents;
  precedents.is_volatile = run.is_volatile;
  for (std::uint32_t row = first;; ++row) {
    precedents.ranges.clear();
    for (const RunRange& p : run.shape) precedents.ranges.push_back(p.at(row));
    add_formula(CellKey{run.sheet, row, run.col}, precedents);
    if (row == last) break;
  }
}

void DependencyGraph::split_run(std::uint32_t run, std::uint32_t row) {
  Run old = runs_[run];
  drop_run(run);
  if (row > old.first_row) restore_members(old, old.first_row, row - 1);
  if (row < old.last_row) restore_members(old, row + 1, old.last_row);
}

void DependencyGraph::extend_run(std::uint32_t run) {
  Run& r = runs_[run];
  ++r.last_row;
  ++run_members_;
  if (r.is_volatile) ++volatile_run_members_;
  if (r.last_row <= r.indexed_last) return;
  // Re-indexed at each doubling only; flush trims the spans to the members.
  index_run(run, false);
  r.indexed_last = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::uint64_t{r.last_row} + (r.last_row - r.first_row), core::kLastRow));
  index_run(run, true);
  if (!r.grown) {
    r.grown = true;
    grown_runs_.push_back(run);
  }
}

void DependencyGraph::tighten_runs() {
  std::vector<std::uint32_t> grown = std::move(grown_runs_);
  grown_runs_ = {};
  for (std::uint32_t run : grown) {
    if (run >= runs_.size()) continue;
    Run& r = runs_[run];
    if (!r.grown) continue;
    r.grown = false;
    if (!r.live || r.indexed_last == r.last_row) continue;
    index_run(run, false);
    r.indexed_last = r.last_row;
    index_run(run, true);
  }
}

bool DependencyGraph::try_join_above(const CellKey& key, const FormulaPrecedents& precedents) {
  if (key.row == 0 || precedents.ranges.size() > kRunRangeMask + 1) return false;
  const CellKey above{key.sheet, key.row - 1, key.col};
  if (const std::uint32_t run = run_members_ == 0 ? kNoValue : find_run(above); run != kNoValue) {
    const Run& r = runs_[run];
    if (r.last_row != above.row || r.is_volatile != precedents.is_volatile ||
        !detail::run_shape_matches(r.shape, key.row, precedents.ranges)) {
      return false;
    }
    extend_run(run);
    return true;
  }
  const std::uint32_t id = find_id(above);
  if (id == kNoValue || ((flags_[id] & kVolatile) != 0) != precedents.is_volatile) return false;
  if (free_runs_.empty() && runs_.size() >= kMaxRuns) return false;
  load_ranges(id, scratch_ranges_);
  std::optional<std::vector<RunRange>> shape = detail::derive_run_shape(scratch_ranges_, above.row, precedents.ranges);
  if (!shape) return false;
  remove_formula(above);
  new_run(key.sheet, key.col, above.row, key.row, precedents.is_volatile, std::move(*shape));
  return true;
}

bool DependencyGraph::add_formula_in_run(const CellKey& key, const FormulaPrecedents& precedents) {
  if (find_id(key) != kNoValue || (run_members_ != 0 && find_run(key) != kNoValue)) remove_formula(key);
  if (try_join_above(key, precedents)) return true;
  add_formula(key, precedents);
  return false;
}

bool DependencyGraph::join_with_below(const CellKey& key) {
  if (key.row >= core::kLastRow) return false;
  const CellKey below{key.sheet, key.row + 1, key.col};
  const std::uint32_t lower_run = run_members_ == 0 ? kNoValue : find_run(below);
  if (lower_run == kNoValue) {
    // A plain formula below joins as if added after the one at `key`.
    const std::uint32_t id = find_id(below);
    if (id == kNoValue || !contains(key)) return false;
    FormulaPrecedents precedents;
    precedents.is_volatile = (flags_[id] & kVolatile) != 0;
    load_ranges(id, precedents.ranges);
    return add_formula_in_run(below, precedents);
  }
  if (runs_[lower_run].first_row != below.row) return false;
  // Copied: dropping runs may release the run table.
  Run lower = runs_[lower_run];
  std::uint32_t first_row = key.row;
  if (const std::uint32_t upper_run = find_run(key); upper_run != kNoValue) {
    const Run& upper = runs_[upper_run];
    if (upper.is_volatile != lower.is_volatile || upper.shape != lower.shape) return false;
    first_row = upper.first_row;
    drop_run(upper_run);
  } else {
    const std::uint32_t id = find_id(key);
    if (id == kNoValue || ((flags_[id] & kVolatile) != 0) != lower.is_volatile) return false;
    load_ranges(id, scratch_ranges_);
    if (!detail::run_shape_matches(lower.shape, key.row, scratch_ranges_)) return false;
    remove_formula(key);
  }
  drop_run(lower_run);
  new_run(lower.sheet, lower.col, first_row, lower.last_row, lower.is_volatile, std::move(lower.shape));
  return true;
}

bool DependencyGraph::extend_run_below(const CellKey& key, std::uint32_t& hint) {
  if (key.row == 0) return false;
  const auto ends_above = [&](std::uint32_t run) {
    const Run& r = runs_[run];
    return r.live && r.sheet == key.sheet && r.col == key.col && r.last_row + 1 == key.row;
  };
  if (hint >= runs_.size() || !ends_above(hint)) {
    hint = find_run(CellKey{key.sheet, key.row - 1, key.col});
    if (hint == kNoValue || !ends_above(hint)) return false;
  }
  for (const RunRange& p : runs_[hint].shape) {
    const std::int64_t start = p.start_at(key.row);
    const std::int64_t end = p.end_at(key.row);
    if (start < 0 || start > end || end > core::kLastRow) return false;
  }
  extend_run(hint);
  return true;
}

void DependencyGraph::append_payload(std::uint32_t payload, std::uint32_t lo, std::uint32_t hi,
                                     std::vector<CellKey>& out) const {
  if ((payload & kRunBit) == 0) {
    out.push_back(keys_[payload]);
    return;
  }
  const Run& run = runs_[(payload & ~kRunBit) >> kRunRangeBits];
  std::int64_t first = run.first_row;
  std::int64_t last = run.last_row;
  run.shape[payload & kRunRangeMask].members_meeting(lo, hi, first, last);
  for (std::int64_t row = first; row <= last; ++row) {
    out.push_back(CellKey{run.sheet, static_cast<std::uint32_t>(row), run.col});
  }
}

bool DependencyGraph::append_payload_once(std::uint32_t payload, std::uint32_t row, ClosureMarks& marks, bool claim,
                                          std::vector<CellKey>& out) const {
  if ((payload & kRunBit) == 0) {
    if (!claim || claim_id(payload, marks)) out.push_back(keys_[payload]);
    return true;
  }
  const std::uint32_t id = (payload & ~kRunBit) >> kRunRangeBits;
  const Run& run = runs_[id];
  std::int64_t first = run.first_row;
  std::int64_t last = run.last_row;
  run.shape[payload & kRunRangeMask].members_meeting(row, row, first, last);
  report_run_rows(id, first, last, marks, &out);
  const std::map<std::uint32_t, std::uint32_t>& done = marks.runs_[id];
  return done.size() == 1 && done.begin()->first <= run.first_row && done.begin()->second >= run.last_row;
}

std::size_t DependencyGraph::report_run_rows(std::uint32_t run_id, std::int64_t first, std::int64_t last,
                                             ClosureMarks& marks, std::vector<CellKey>* out) const {
  if (first > last) return 0;
  const Run& run = runs_[run_id];
  // The rows reported so far, as disjoint intervals that never touch.
  std::map<std::uint32_t, std::uint32_t>& done = marks.runs_[run_id];
  std::size_t reported = 0;
  auto emit = [&](std::int64_t a, std::int64_t b) {
    if (a > b) return;
    reported += static_cast<std::size_t>(b - a + 1);
    if (out == nullptr) return;
    for (std::int64_t r = a; r <= b; ++r) out->push_back(CellKey{run.sheet, static_cast<std::uint32_t>(r), run.col});
  };
  // The interval that absorbs first..last: one that touches it from the
  // left, grown in place, else a new one.
  auto it = done.upper_bound(static_cast<std::uint32_t>(first));
  std::map<std::uint32_t, std::uint32_t>::iterator host;
  std::int64_t cursor = first;
  if (it != done.begin() && std::int64_t{std::prev(it)->second} + 1 >= first) {
    host = std::prev(it);
    cursor = std::max<std::int64_t>(cursor, std::int64_t{host->second} + 1);
  } else {
    host = done.emplace_hint(it, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(first));
  }
  // Swallow the intervals that start inside or just after first..last.
  std::int64_t end = std::max<std::int64_t>(last, host->second);
  for (it = std::next(host); it != done.end() && std::int64_t{it->first} <= last + 1; it = done.erase(it)) {
    emit(cursor, std::min<std::int64_t>(last, std::int64_t{it->first} - 1));
    cursor = std::max<std::int64_t>(cursor, std::int64_t{it->second} + 1);
    end = std::max<std::int64_t>(end, it->second);
  }
  emit(cursor, last);
  host->second = static_cast<std::uint32_t>(end);
  return reported;
}

}  // namespace tabloom::calc
