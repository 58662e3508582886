// The dependency graph's runs: formulas of one column, or of one row,
// recorded once under a shape of precedents relative to their positions,
// joined as they are added one after the other, split when a member is
// replaced or removed, indexed by one span per distinct precedent, and their
// members found by arithmetic. A run across a row keeps its shape
// transposed, so one arithmetic serves both directions.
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

namespace {

// Positions along a run are columns when it goes across a row and rows when it goes down a column,
// so the bound depends on the direction.
std::uint32_t last_position(bool across) { return across ? core::kLastCol : core::kLastRow; }

// The cell one step before (above, or left of) `key`; `key` is not at 0.
CellKey step_back(bool across, const CellKey& key) {
  return across ? CellKey{key.sheet, key.row, key.col - 1} : CellKey{key.sheet, key.row - 1, key.col};
}

// Has no bound check of its own: `key` must lie before last_position, which join_with_after tests
// before each step.
CellKey step_on(bool across, const CellKey& key) {
  return across ? CellKey{key.sheet, key.row, key.col + 1} : CellKey{key.sheet, key.row + 1, key.col};
}

}  // namespace

// `sorted` must already be in ascending key order; the members of the live runs are merged in so
// that it stays so. With `volatile_only`, just the runs marked volatile contribute.
void DependencyGraph::merge_run_members(bool volatile_only, std::vector<CellKey>& sorted) const {
  std::vector<const Run*> order;
  std::vector<const Run*> across;
  for (const Run& run : runs_) {
    // Dropped runs keep their slot in `runs_` until it is reused, so `live` has to be tested here.
    if (run.live && (run.is_volatile || !volatile_only)) (run.across ? across : order).push_back(&run);
  }
  if (order.empty() && across.empty()) return;
  const std::size_t plain = sorted.size();
  sorted.reserve(plain + (volatile_only ? volatile_run_members_ : run_members_));
  std::sort(order.begin(), order.end(), [](const Run* a, const Run* b) {
    return std::tie(a->sheet, a->first, a->line) < std::tie(b->sheet, b->first, b->line);
  });
  // A sweep down the rows: the runs down columns over the current row, by
  // column (runs of one column never overlap), give that row's keys in order.
  std::vector<const Run*> active;
  std::size_t next = 0;
  std::uint64_t sheet = 0;
  std::uint32_t row = 0;
  while (next < order.size() || !active.empty()) {
    // With no run active, the sweep jumps to the start of the next one, over empty rows or to
    // another sheet. Runs on a later sheet wait until the active ones have run out, because the
    // loop below admits only the current sheet.
    if (active.empty()) {
      sheet = order[next]->sheet;
      row = order[next]->first;
    }
    for (; next < order.size() && order[next]->sheet == sheet && order[next]->first == row; ++next) {
      const Run* run = order[next];
      active.insert(std::upper_bound(active.begin(), active.end(), run,
                                     [](const Run* a, const Run* b) { return a->line < b->line; }),
                    run);
    }
    // With runs over rows 2..4 of column 1 and rows 3..5 of column 3, the rows give (2,1), then
    // (3,1) (3,3), then (4,1) (4,3), then (5,3): ascending by row and then column without a sort
    // of the members.
    for (const Run* run : active) sorted.push_back(CellKey{sheet, row, run->line});
    std::erase_if(active, [row](const Run* run) { return run->last == row; });
    ++row;
  }
  // Both halves are ascending, the keys present on entry and those of the sweep, so a merge is
  // enough. It also has to precede the part for runs across, which relies on one sorted list up to
  // `others`.
  std::inplace_merge(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(plain), sorted.end());
  if (across.empty()) return;
  // Runs across rows never overlap in one row: each gives its keys in order.
  std::sort(across.begin(), across.end(), [](const Run* a, const Run* b) {
    return std::tie(a->sheet, a->line, a->first) < std::tie(b->sheet, b->line, b->first);
  });
  const std::size_t others = sorted.size();
  for (const Run* run : across) {
    for (std::uint32_t col = run->first;; ++col) {
      sorted.push_back(CellKey{run->sheet, run->line, col});
      if (col == run->last) break;
    }
  }
  std::inplace_merge(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(others), sorted.end());
}

// Runs of one line are keyed by their first position and do not overlap, so only the one starting
// last at or before `pos` can hold it. With runs 2..7 and 10..12, position 8 leads to 2..7, whose
// end is before 8, hence kNoValue.
std::uint32_t DependencyGraph::find_run_in(bool across, const CellKey& key) const {
  const LineRuns& lines = line_runs(across);
  auto line = lines.find({key.sheet, across ? key.row : key.col});
  if (line == lines.end()) return kNoValue;
  const std::uint32_t pos = across ? key.col : key.row;
  auto it = line->second.upper_bound(pos);
  if (it == line->second.begin()) return kNoValue;
  const std::uint32_t run = std::prev(it)->second;
  return runs_[run].last >= pos ? run : kNoValue;
}

std::uint32_t DependencyGraph::find_run(const CellKey& key) const {
  // `run_members_` counts both directions and `across_members_` only the runs across, so a
  // difference means that runs down columns exist. Each lookup is skipped when its direction has
  // no members.
  if (run_members_ != across_members_) {
    if (const std::uint32_t run = find_run_in(false, key); run != kNoValue) return run;
  }
  return across_members_ == 0 ? kNoValue : find_run_in(true, key);
}

// Records first..last (inclusive) as one run and returns its slot, or kNoValue with nothing
// recorded when the table is full. The members must not be recorded elsewhere at this point, or
// they would be found twice. Growing `runs_` may move the runs, so references into it do not
// outlive this call.
std::uint32_t DependencyGraph::new_run(std::uint64_t sheet, bool across, std::uint32_t line, std::uint32_t first,
                                       std::uint32_t last, bool is_volatile, std::vector<RunRange> shape) {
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
  r.line = line;
  r.first = first;
  r.last = last;
  r.indexed_last = last;
  r.live = true;
  r.is_volatile = is_volatile;
  // A reused slot may still be listed in `grown_runs_` for the run that held it before; clearing
  // the flag makes tighten_runs pass over that entry.
  r.grown = false;
  r.across = across;
  r.shape = std::move(shape);
  line_runs(across)[{sheet, line}][first] = run;
  const std::size_t members = std::size_t{last} - first + 1;
  run_members_ += members;
  if (is_volatile) volatile_run_members_ += members;
  if (across) {
    ++across_runs_;
    across_members_ += members;
  }
  // Comes last because index_run computes the spans from the fields set above.
  index_run(run, true);
  return run;
}

void DependencyGraph::drop_run(std::uint32_t run) {
  // The spans to remove are computed again from the shape, `first` and `indexed_last`, so this has
  // to happen before the run is cleared.
  index_run(run, false);
  Run& r = runs_[run];
  LineRuns& lines = line_runs(r.across);
  if (auto line = lines.find({r.sheet, r.line}); line != lines.end()) {
    line->second.erase(r.first);
    if (line->second.empty()) lines.erase(line);
  }
  const std::size_t members = std::size_t{r.last} - r.first + 1;
  run_members_ -= members;
  if (r.is_volatile) volatile_run_members_ -= members;
  if (r.across) {
    --across_runs_;
    across_members_ -= members;
  }
  r.live = false;
  r.shape = {};
  free_runs_.push_back(run);
  // Once every slot is free the tables are released, which ends all references to runs and all
  // slot numbers. Callers that still need something from a dropped run copy it beforehand.
  if (free_runs_.size() == runs_.size()) {
    runs_ = {};
    free_runs_ = {};
    grown_runs_ = {};
  }
}

// Adds or removes the spans of a run's distinct precedents. A removal finds its spans by computing
// them again, so shape, `first` and `indexed_last` must be the same as when they were added. For
// members 5..8 that each read the position before their own, the span is 4..7.
void DependencyGraph::index_run(std::uint32_t run, bool add) {
  const Run& r = runs_[run];
  const std::uint32_t end = last_position(r.across);
  for (std::size_t i = 0; i < r.shape.size(); ++i) {
    const RunRange& p = r.shape[i];
    // A precedent named twice is indexed once.
    if (std::find(r.shape.begin(), r.shape.begin() + static_cast<std::ptrdiff_t>(i), p) !=
        r.shape.begin() + static_cast<std::ptrdiff_t>(i)) {
      continue;
    }
    // What the members read, in sheet coordinates: the positions the
    // precedent moves over, and its fixed extent the other way.
    auto row_lo = static_cast<std::uint32_t>(std::clamp<std::int64_t>(p.start_at(r.first), 0, end));
    // `indexed_last` may lie beyond the last member, where a moving precedent could leave the
    // sheet; the clamp keeps the span within it.
    auto row_hi = static_cast<std::uint32_t>(std::clamp<std::int64_t>(p.end_at(r.indexed_last), 0, end));
    std::uint32_t col_lo = p.col_start;
    std::uint32_t col_hi = p.col_end;
    // The shape of a run across is transposed, so its moving positions are really columns; the
    // swap gives sheet coordinates.
    if (r.across) {
      std::swap(row_lo, col_lo);
      std::swap(row_hi, col_hi);
    }
    // Run bit, slot and precedent number share one word, which append_payload takes apart again.
    // plan_join_before turns down formulas with more precedents than the low bits can number.
    const std::uint32_t payload = kRunBit | (run << kRunRangeBits) | static_cast<std::uint32_t>(i);
    // A narrow precedent goes into the band for exactly its columns, so its span needs only rows.
    // A wider one goes into the sheet's list of rectangles and carries its columns in the payload.
    // Removal looks a band up without creating one.
    if (col_hi - col_lo < kMaxBandColumns) {
      const std::uint32_t band = add ? band_for(BandEntry{p.sheet, col_lo, col_hi, row_lo, row_hi})
                                     : find_band(p.sheet, col_lo, col_hi);
      if (band == kNoValue) continue;
      const Span<RowPayload> span{row_lo, row_hi, RowPayload{payload}};
      if (add) {
        bands_[band].index.add(span);
      } else {
        bands_[band].index.remove(span);
      }
      touch_band(band);
    } else {
      const Span<RectPayload> span{row_lo, row_hi, RectPayload{col_lo, col_hi, payload}};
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

// Records first..last again after their run was dropped: as a run when there are at least two and
// a slot is to be had, otherwise as plain formulas with their precedents worked out per position.
// `run` must be a copy, as new_run can move the table.
void DependencyGraph::restore_members(const Run& run, std::uint32_t first, std::uint32_t last) {
  if (first > last) return;
  if (first < last &&
      new_run(run.sheet, run.across, run.line, first, last, run.is_volatile, run.shape) != kNoValue) {
    return;
  }
  FormulaPrecedents precedents;
  precedents.is_volatile = run.is_volatile;
  for (std::uint32_t pos = first;; ++pos) {
    precedents.ranges.clear();
    for (std::size_t i = 0; i < run.shape.size(); ++i) precedents.ranges.push_back(run.precedent(i, pos));
    add_formula(run.member(pos), precedents);
    left_alone_.push_back(run.member(pos));
    if (pos == last) break;
  }
}

// Takes the member at `pos` out and keeps the rest: 3..9 split at 5 leaves 3..4 and 6..9, while a
// split at 4 leaves 3 as a plain formula and 5..9. The member itself is no longer recorded
// afterwards; the caller records it anew if it is to stay.
void DependencyGraph::split_run(std::uint32_t run, std::uint32_t pos) {
  // Copied because drop_run empties the shape and may release the table.
  Run old = runs_[run];
  drop_run(run);
  // The test also keeps `pos - 1` from wrapping round when `pos` is 0.
  if (pos > old.first) restore_members(old, old.first, pos - 1);
  if (pos < old.last) restore_members(old, pos + 1, old.last);
}

// Takes in the position right after the last member. The caller has made sure that the shape holds
// there and that the cell has no other record.
void DependencyGraph::extend_run(std::uint32_t run) {
  Run& r = runs_[run];
  ++r.last;
  ++run_members_;
  if (r.is_volatile) ++volatile_run_members_;
  if (r.across) ++across_members_;
  // The spans already reach this far. They may cover positions without members meanwhile, but
  // queries start from the real first..last.
  if (r.last <= r.indexed_last) return;
  // Re-indexed at each doubling only; flush trims the spans to the members.
  index_run(run, false);
  // The old spans had to go first, as they are found through the old value. A run 10..11 that
  // grows to 12 is indexed to 14, so 13 and 14 cost nothing; at 15 it is indexed to 20.
  r.indexed_last = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::uint64_t{r.last} + (r.last - r.first), last_position(r.across)));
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
    // A slot listed twice, having been dropped, reused and grown again, is handled at its first
    // entry, which clears the flag.
    if (!r.grown) continue;
    r.grown = false;
    // A dropped run has no spans left, since drop_run removed them.
    if (!r.live || r.indexed_last == r.last) continue;
    index_run(run, false);
    r.indexed_last = r.last;
    index_run(run, true);
  }
}

// Works out how `key` can join the cell before it, without changing any record: lengthen the run
// ending there, take the cell out of a run across, or pair up with a plain formula. `ranges` must
// be in the frame of the wanted direction, transposed when `across`.
DependencyGraph::JoinPlan DependencyGraph::plan_join_before(bool across, const CellKey& key,
                                                            const std::vector<SheetRange>& ranges, bool is_volatile) {
  JoinPlan plan;
  const std::uint32_t pos = across ? key.col : key.row;
  if (pos == 0 || ranges.size() > kRunRangeMask + 1) return plan;
  const CellKey before = step_back(across, key);
  if (const std::uint32_t run = run_members_ == 0 ? kNoValue : find_run(before); run != kNoValue) {
    const Run& r = runs_[run];
    if (r.across == across) {
      // One flag and one shape serve all members, so both must agree with the formula. A run that
      // goes on past the cell before cannot be lengthened by `key`.
      if (r.last == pos - 1 && r.is_volatile == is_volatile && detail::run_shape_matches(r.shape, pos, ranges)) {
        plan.kind = JoinPlan::Extend;
        plan.run = run;
      }
      return plan;
    }
    // The cell above is a member of a run across its row: it leaves that
    // run for one down the column, which is preferred.
    if (across || r.is_volatile != is_volatile || !runs_fit(3)) return plan;
    // Three slots may be needed, for the two pieces the split leaves and for the new run. The
    // precedents come in sheet coordinates, which is already the frame of a run down.
    plan.at = r.position(before);
    scratch_other_.clear();
    for (std::size_t i = 0; i < r.shape.size(); ++i) scratch_other_.push_back(r.precedent(i, plan.at));
    if (auto shape = detail::derive_run_shape(scratch_other_, before.row, ranges)) {
      plan.kind = JoinPlan::Steal;
      plan.run = run;
      plan.shape = std::move(*shape);
    }
    return plan;
  }
  const std::uint32_t id = find_id(before);
  if (id == kNoValue || ((flags_[id] & kVolatile) != 0) != is_volatile || !runs_fit(1)) return plan;
  load_ranges(id, scratch_other_);
  if (across) {
    for (SheetRange& r : scratch_other_) r = detail::transposed(r);
  }
  if (auto shape = detail::derive_run_shape(scratch_other_, pos - 1, ranges)) {
    plan.kind = JoinPlan::Pair;
    plan.shape = std::move(*shape);
  }
  return plan;
}

// Carries out a plan from plan_join_before, which holds only while the runs it names are
// unchanged. For Steal and Pair the cell before first loses its old record, then both cells form a
// new run pos-1..pos, so neither is recorded twice.
void DependencyGraph::apply_join_before(bool across, const CellKey& key, bool is_volatile, JoinPlan plan) {
  const std::uint32_t pos = across ? key.col : key.row;
  const std::uint32_t line = across ? key.row : key.col;
  switch (plan.kind) {
    case JoinPlan::None: return;
    case JoinPlan::Extend: extend_run(plan.run); return;
    case JoinPlan::Steal: split_run(plan.run, plan.at); break;
    case JoinPlan::Pair: remove_formula(step_back(across, key)); break;
  }
  new_run(key.sheet, across, line, pos - 1, pos, is_volatile, std::move(plan.shape));
}

bool DependencyGraph::try_join_before(bool across, const CellKey& key, const FormulaPrecedents& precedents) {
  // The precedents in the frame of a run this way.
  const std::vector<SheetRange>* ranges = &precedents.ranges;
  // The turned precedents need a list of their own, because plan_join_before fills
  // `scratch_other_` while it reads them.
  if (across) {
    detail::transpose_ranges(precedents.ranges, scratch_turned_);
    ranges = &scratch_turned_;
  }
  JoinPlan plan = plan_join_before(across, key, *ranges, precedents.is_volatile);
  if (plan.kind == JoinPlan::None) return false;
  apply_join_before(across, key, precedents.is_volatile, std::move(plan));
  return true;
}

DependencyGraph::Joined DependencyGraph::add_formula_joining(const CellKey& key, const FormulaPrecedents& precedents,
                                                             bool across) {
  // An earlier record of the key, plain or in a run, goes first; otherwise the cell would keep its
  // old precedents beside the new ones.
  if (find_id(key) != kNoValue || (run_members_ != 0 && find_run(key) != kNoValue)) remove_formula(key);
  if (try_join_before(false, key, precedents)) return Joined::Above;
  if (across && try_join_before(true, key, precedents)) return Joined::Left;
  add_formula(key, precedents);
  return Joined::None;
}

bool DependencyGraph::join_with_below(const CellKey& key) { return join_with_after(false, key); }

bool DependencyGraph::join_with_right(const CellKey& key) { return join_with_after(true, key); }

// Serves formulas recorded out of order, when those after `key` were there first. With plain
// formulas of one shape at 3, 4 and 5 and `key` at 3, the first step pairs 3 with 4 and the second
// lengthens that run to 5. It stops at the first cell that does not join.
bool DependencyGraph::join_with_after(bool across, const CellKey& key) {
  if (!contains(key)) return false;
  bool joined = false;
  for (CellKey at = key; (across ? at.col : at.row) < last_position(across); at = step_on(across, at)) {
    const JoinStep step = join_step(across, at);
    if (step == JoinStep::None) break;
    joined = true;
    if (step == JoinStep::Done) break;
  }
  return joined;
}

DependencyGraph::JoinStep DependencyGraph::join_step(bool across, const CellKey& key) {
  const std::uint32_t pos = across ? key.col : key.row;
  const CellKey after = step_on(across, key);
  const std::uint32_t later_run = run_members_ == 0 ? kNoValue : find_run(after);
  if (later_run == kNoValue) {
    // A plain formula after `key` joins as if added after it.
    const std::uint32_t id = find_id(after);
    if (id == kNoValue) return JoinStep::None;
    FormulaPrecedents precedents;
    precedents.is_volatile = (flags_[id] & kVolatile) != 0;
    load_ranges(id, precedents.ranges);
    // The precedents were copied out above because this call removes the old record before it
    // tries to join. When nothing fits, it puts the formula back as a plain one.
    return add_formula_joining(after, precedents, across) == Joined::None ? JoinStep::None : JoinStep::Next;
  }
  if (runs_[later_run].across != across) {
    // A member of a run across its row would have joined the cell above,
    // had the two been recorded in order: a run down takes it.
    const Run& other = runs_[later_run];
    // A run down is never broken up in favour of one across.
    if (across) return JoinStep::None;
    const std::uint32_t at = other.position(after);
    std::vector<SheetRange> ranges;
    for (std::size_t i = 0; i < other.shape.size(); ++i) ranges.push_back(other.precedent(i, at));
    const bool is_volatile = other.is_volatile;
    // Planned before the split, so that the run across stays whole when nothing can be joined.
    JoinPlan plan = plan_join_before(false, after, ranges, is_volatile);
    if (plan.kind == JoinPlan::None) return JoinStep::None;
    split_run(later_run, at);
    apply_join_before(false, after, is_volatile, std::move(plan));
    return JoinStep::Next;
  }
  // A run that starts earlier already holds `key` as well, so there is nothing to join.
  if (runs_[later_run].first != pos + 1) return JoinStep::None;
  // Copied: dropping runs may release the run table.
  Run later = runs_[later_run];
  if (join_runs(across, key, later_run, later)) return JoinStep::Done;
  // Filled in order, the first member of the later run would have joined
  // `key` when it can, and the rest would have formed a run of their own.
  std::vector<SheetRange> first_ranges;
  // at() yields the precedents in the run's own frame, the one plan_join_before expects, so
  // nothing is transposed here.
  for (const RunRange& p : later.shape) first_ranges.push_back(p.at(pos + 1));
  JoinPlan plan = plan_join_before(across, after, first_ranges, later.is_volatile);
  if (plan.kind == JoinPlan::None) return JoinStep::None;
  split_run(later_run, pos + 1);
  apply_join_before(across, after, later.is_volatile, std::move(plan));
  return JoinStep::Done;
}

// Joins `key`, with the run it ends if there is one, to the whole later run, provided both have
// one shape and volatility. All tests come before the first removal, so false means that nothing
// was changed. `later` is the caller's copy, and its shape is moved out only on success.
bool DependencyGraph::join_runs(bool across, const CellKey& key, std::uint32_t later_run, Run& later) {
  const std::uint32_t pos = across ? key.col : key.row;
  std::uint32_t first = pos;
  if (const std::uint32_t upper_run = find_run(key); upper_run != kNoValue) {
    const Run& upper = runs_[upper_run];
    if (upper.is_volatile != later.is_volatile) return false;
    if (upper.across == across) {
      if (upper.shape != later.shape) return false;
      // Read before drop_run, which ends the use of `upper`.
      first = upper.first;
      drop_run(upper_run);
    } else {
      // A member of a run across its row leaves it for the run below.
      if (across || !runs_fit(3)) return false;
      const std::uint32_t at = upper.position(key);
      scratch_other_.clear();
      for (std::size_t i = 0; i < upper.shape.size(); ++i) scratch_other_.push_back(upper.precedent(i, at));
      if (!detail::run_shape_matches(later.shape, pos, scratch_other_)) return false;
      split_run(upper_run, at);
    }
  } else {
    const std::uint32_t id = find_id(key);
    if (id == kNoValue || ((flags_[id] & kVolatile) != 0) != later.is_volatile) return false;
    load_ranges(id, scratch_other_);
    if (across) {
      for (SheetRange& r : scratch_other_) r = detail::transposed(r);
    }
    if (!detail::run_shape_matches(later.shape, pos, scratch_other_)) return false;
    remove_formula(key);
  }
  drop_run(later_run);
  new_run(later.sheet, across, later.line, first, later.last, later.is_volatile, std::move(later.shape));
  return true;
}

// Lengthens the run that ends just before `key` without looking at the formula's precedents: the
// caller must know that they and its volatility match the run, and that `key` has no record yet.
// `hint` carries the run from one call to the next, which saves the lookup while a line is filled
// in order.
bool DependencyGraph::extend_run_after(bool across, const CellKey& key, std::uint32_t& hint) {
  const std::uint32_t pos = across ? key.col : key.row;
  const std::uint32_t line = across ? key.row : key.col;
  if (pos == 0) return false;
  // The slot in `hint` may have been dropped or reused since the last call, so every property is
  // compared, not just the end.
  const auto ends_before = [&](std::uint32_t run) {
    const Run& r = runs_[run];
    return r.live && r.across == across && r.sheet == key.sheet && r.line == line && r.last + 1 == pos;
  };
  if (hint >= runs_.size() || !ends_before(hint)) {
    hint = run_members_ == 0 ? kNoValue : find_run(step_back(across, key));
    if (hint == kNoValue || !ends_before(hint)) return false;
  }
  const std::int64_t end = last_position(across);
  const Run& r = runs_[hint];
  for (const RunRange& p : r.shape) {
    const std::int64_t start_at = p.start_at(pos);
    const std::int64_t end_at = p.end_at(pos);
    // At this position the precedent would leave the sheet or turn inside out. With an end fixed
    // at 9 and a start that moves, the member whose start would be 10 is refused.
    if (start_at < 0 || start_at > end_at || end_at > end) return false;
  }
  // When this run holds every formula of the graph, no cell above can be joined and the plan is
  // skipped.
  if (across && run_members_ + key_index_.size() > r.last - r.first + 1) {
    // A run down is preferred: not when the formula would join the cell above.
    scratch_turned_.clear();
    for (std::size_t i = 0; i < r.shape.size(); ++i) scratch_turned_.push_back(r.precedent(i, pos));
    if (plan_join_before(false, key, scratch_turned_, r.is_volatile).kind != JoinPlan::None) return false;
  }
  extend_run(hint);
  return true;
}

// Without the run bit the payload is the number of a plain formula. Otherwise the members are
// found by arithmetic along the run's direction, starting from its real bounds, so positions
// indexed ahead of the last member are not listed.
void DependencyGraph::append_payload(std::uint32_t payload, const core::RangeRef& area,
                                     std::vector<CellKey>& out) const {
  if ((payload & kRunBit) == 0) {
    out.push_back(keys_[payload]);
    return;
  }
  const Run& run = runs_[(payload & ~kRunBit) >> kRunRangeBits];
  std::int64_t first = run.first;
  std::int64_t last = run.last;
  if (run.across) {
    run.shape[payload & kRunRangeMask].members_meeting(area.start.col, area.end.col, first, last);
  } else {
    run.shape[payload & kRunRangeMask].members_meeting(area.start.row, area.end.row, first, last);
  }
  for (std::int64_t pos = first; pos <= last; ++pos) out.push_back(run.member(static_cast<std::uint32_t>(pos)));
}

// Like append_payload, but through the marks, so that no run member is listed twice; a plain
// formula is claimed only when `claim` is set. Returns true when the payload has nothing more to
// give: at once for a plain formula, and for a run when all its members are reported.
bool DependencyGraph::append_payload_once(std::uint32_t payload, const core::RangeRef& area, std::uint64_t sheet,
                                          ClosureMarks& marks, bool claim, bool along, std::vector<CellKey>& out,
                                          const RunMembersSink* runs) const {
  if ((payload & kRunBit) == 0) {
    if (!claim || claim_id(payload, marks)) out.push_back(keys_[payload]);
    return true;
  }
  const std::uint32_t id = (payload & ~kRunBit) >> kRunRangeBits;
  const Run& run = runs_[id];
  std::int64_t first = run.first;
  std::int64_t last = run.last;
  const std::uint32_t lo = run.across ? area.start.col : area.start.row;
  const std::uint32_t hi = run.across ? area.end.col : area.end.row;
  run.shape[payload & kRunRangeMask].members_meeting(lo, hi, first, last);
  // `area` a piece of the run's own line: the members reading it are, with
  // it, the piece first..last. Where that reaches past hi (and touches the
  // piece), the precedent's start moves with the member or stays put at or
  // before hi, so the members past last read the ones before them in turn,
  // up to the run's end: the closure through the run alone. The same holds
  // towards the run's start.
  const bool on_line = run.sheet == sheet && (run.across ? area.start.row == run.line && area.end.row == run.line
                                                         : area.start.col == run.line && area.end.col == run.line);
  // In a run 2..100 whose members each read the position before them, a change at 10 is read
  // directly by 11 alone. As 11 is past `hi` and touches the piece, the range becomes 11..100 in
  // one step.
  if (along && on_line && first <= last) {
    if (last > hi && first <= std::int64_t{hi} + 1) last = run.last;
    if (first < lo && last + 1 >= std::int64_t{lo}) first = run.first;
  }
  report_run_rows(id, first, last, marks, &out, runs);
  const std::map<std::uint32_t, std::uint32_t>& done = marks.runs_[id];
  return done.size() == 1 && done.begin()->first <= run.first && done.begin()->second >= run.last;
}

// Reports the positions of first..last not yet in the marks, adds them there and returns how many
// there were. They go to `runs` as whole intervals when it is given, else one by one to `out`;
// with neither they are only counted.
std::size_t DependencyGraph::report_run_rows(std::uint32_t run_id, std::int64_t first, std::int64_t last,
                                             ClosureMarks& marks, std::vector<CellKey>* out,
                                             const RunMembersSink* runs) const {
  if (first > last) return 0;
  const Run& run = runs_[run_id];
  // The positions reported so far, as disjoint intervals that never touch.
  std::map<std::uint32_t, std::uint32_t>& done = marks.runs_[run_id];
  std::size_t reported = 0;
  auto emit = [&](std::int64_t a, std::int64_t b) {
    if (a > b) return;
    reported += static_cast<std::size_t>(b - a + 1);
    if (runs != nullptr) {
      (*runs)(run.sheet, run.across, run.line, static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b));
      return;
    }
    if (out == nullptr) return;
    for (std::int64_t p = a; p <= b; ++p) out->push_back(run.member(static_cast<std::uint32_t>(p)));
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
    // Starts as a single position and gets its real end at the bottom; `cursor` stays at `first`,
    // so that position is still reported.
    host = done.emplace_hint(it, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(first));
  }
  // Swallow the intervals that start inside or just after first..last.
  std::int64_t end = std::max<std::int64_t>(last, host->second);
  // With 3..5 and 9..12 done, a call for 4..10 takes 3..5 as host and sets the cursor to 6.
  // Reaching 9..12, it reports 6..8 and moves the cursor to 13, so nothing follows; 3..12 remains
  // and 3 is returned. The `+ 1` fuses intervals that merely touch.
  for (it = std::next(host); it != done.end() && std::int64_t{it->first} <= last + 1; it = done.erase(it)) {
    emit(cursor, std::min<std::int64_t>(last, std::int64_t{it->first} - 1));
    cursor = std::max<std::int64_t>(cursor, std::int64_t{it->second} + 1);
    end = std::max<std::int64_t>(end, it->second);
  }
  emit(cursor, last);
  // Uses `end` and not `last`, since the host or a swallowed interval may reach further.
  host->second = static_cast<std::uint32_t>(end);
  return reported;
}

}  // namespace tabloom::calc
