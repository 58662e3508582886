// The recalculation run loop: sweeps over the sorted dirty list, each with
// its own recalculation context, followed by the write-back of values and
// spills that collects the next sweep's seeds; and the dirty closure.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <cstdlib>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "calc/dep_order.h"
#include "calc/internal/run.h"
#include "calc/internal/util.h"
#include "calc/once.h"
#include "calc/eval_stack.h"
#include "calc/state.h"
#include "core/date.h"
#include "functions/registry.h"
#include "model/store.h"
#include "model/workbook.h"
#include "platform/thread.h"

namespace tabloom::calc {

using core::CellError;
using core::CellRef;
using core::RangeRef;
using core::Value;

namespace {

using internal::profiling;
using internal::wall_millis;

// The most run cells whose room a state keeps between runs (48 bytes each,
// so at most 12 MiB held between edits).
constexpr std::size_t kKeptRunCells = std::size_t{1} << 18;
// The cells of a kept run outside every block it keeps are looked up again
// one by one before the run takes it up: at most this many.
constexpr std::size_t kMaxKeptGaps = 64;
// The rows of a band, as cells a block usually holds down a column.
constexpr std::size_t kBlockRows = 64;

// Whether the cells of a run outside the blocks are few enough to be kept.
bool few_gaps(const std::vector<KeptBlock>& blocks, std::size_t cells) {
  std::size_t gaps = 0;
  std::size_t next = 0;
  for (const KeptBlock& block : blocks) {
    gaps += block.begin - next;
    next = block.end;
  }
  gaps += cells - next;
  return gaps <= kMaxKeptGaps;
}

void sort_unique(std::vector<CellKey>& keys) {
  // A dirty list mostly comes sorted without duplicates, which one pass tells.
  const auto not_before = [](const CellKey& a, const CellKey& b) { return !(a < b); };
  if (std::adjacent_find(keys.begin(), keys.end(), not_before) == keys.end()) return;
  if (!std::is_sorted(keys.begin(), keys.end())) std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

// The end of the stretch of the sorted list that starts at `begin` and lies
// on the same sheet, found by halves.
std::size_t sheet_stretch_end(const std::vector<CellKey>& keys, std::size_t begin) {
  const std::uint64_t sheet = keys[begin].sheet;
  const auto end = std::partition_point(keys.begin() + static_cast<std::ptrdiff_t>(begin), keys.end(),
                                        [sheet](const CellKey& key) { return key.sheet == sheet; });
  return static_cast<std::size_t>(end - keys.begin());
}

// Runs the sweep's evaluation on a thread with a large stack (with the
// caller's function registry), or in place.
void run_evaluation(EvaluationThread where, const std::function<void()>& work) {
  if (where == EvaluationThread::Caller) {
    work();
    return;
  }
  run_on_evaluation_stack(work);
}

void erase_spilled_cells(model::Sheet& sheet, const RangeRef& rect) {
  auto it = sheet.spill_values.lower_bound(rect.start);
  while (it != sheet.spill_values.end() && it->first.row <= rect.end.row) {
    it = rect.contains(it->first) ? sheet.spill_values.erase(it) : std::next(it);
  }
}

bool has_spilled_value_in(const model::Sheet& sheet, const RangeRef& rect) {
  for (auto it = sheet.spill_values.lower_bound(rect.start); it != sheet.spill_values.end(); ++it) {
    if (it->first.row > rect.end.row) return false;
    if (rect.contains(it->first)) return true;
  }
  return false;
}

// How a walk or a collection over the dirty list ended.
enum class Collection {
  Done,
  // The store's formulas came out of row order (some may have been handed on).
  StoreOutOfOrder,
  // The list was not sorted without duplicates: what was handed on stands
  // for nothing.
  ListOutOfOrder,
};

// Hands the formula cells of one sheet's stretch [begin, end) of the dirty
// list to take(index in the list, stored value, formula), found by one walk
// over the sheet's blocks of cells beside the list. The formulas themselves
// are not read (each is a block of its own on the heap). Every key of the
// stretch is checked to be on `sheet_index` and after the one before it, on
// the way: a list out of order is told without a pass of its own.
// note(block, first, end) follows each block that handed on the list's
// entries [first, end), these included.
template <class Take, class Note>
Collection walk_dirty_formulas(const model::Sheet& sheet, std::uint64_t sheet_index, const std::vector<CellKey>& dirty,
                               std::size_t begin, std::size_t end, Take&& take, Note&& note) {
  // Positions as row then column in one number, compared at once.
  const auto packed = [](std::uint32_t row, std::uint32_t col) { return (std::uint64_t{row} << 32) | col; };
  std::size_t i = begin;
  bool ordered = true;
  // Whether the keys passed so far are in order, gathered without a branch.
  bool list_ordered = i == end || dirty[i].sheet == sheet_index;
  bool any = false;
  std::uint64_t last = 0;
  std::uint64_t next = i < end ? packed(dirty[i].row, dirty[i].col) : 0;
  const auto advance = [&] {
    const std::uint64_t was = next;
    next = packed(dirty[i].row, dirty[i].col);
    list_ordered &= (next > was) & (dirty[i].sheet == sheet_index);
  };
  sheet.cells.for_each_formula_block([&](const model::CellStore::FormulaBlock& block) {
    if (!ordered || i == end) return;
    std::size_t first = end;  // the first entry the block handed on
    const auto noted = [&] {
      if (first != end) note(block, first, i);
    };
    for (std::size_t e = 0; e < block.count; ++e) {
      if (!block.formulas[e]) continue;
      const core::CellRef pos = block.pos(e);
      const std::uint64_t at = packed(pos.row, pos.col);
      if (any && at <= last) {
        ordered = false;
        return;
      }
      any = true;
      last = at;
      while (next < at) {
        if (++i == end) return noted();
        advance();
      }
      if (next == at) {
        take(i, block.values[e], block.formulas[e]);
        if (first == end) first = i;
        if (++i == end) return noted();
        advance();
      }
    }
    noted();
  });
  if (!ordered) return Collection::StoreOutOfOrder;
  // The keys after the sheet's last formula.
  if (i < end) {
    while (++i < end) advance();
  }
  return list_ordered ? Collection::Done : Collection::ListOutOfOrder;
}

// The run's formulas (those with a tree) among the dirty list, in its order.
// A stretch of the list that covers much of its sheet is matched by a walk
// over the sheet's formulas rather than looked up cell by cell, which costs
// a search of the store each; the formulas it meets are stored unchecked,
// asked for their tree when first looked up. Everything it calls is
// inlined: the walk's few steps a cell cost less than a call each to append
// a key and a cell. The list mostly comes sorted without duplicates, which
// the collection checks as it goes: ListOutOfOrder when it is not, and the
// run's formulas are then to be collected again over the sorted list.
//
// With `blocks`, each block of the store that handed on formulas is noted
// there, as KeptRun keeps them; the list is left empty when some formula
// was found otherwise (looked up, or on a walk started again).
[[gnu::flatten]] Collection collect_run_formulas(const model::Workbook& workbook, const std::vector<CellKey>& dirty,
                                                 CollectedRun& run, std::vector<KeptBlock>* blocks = nullptr) {
  RunFormulas& formulas = run.formulas;
  auto take = [&](std::size_t index, const model::FormulaRef& formula, const Value& stored) {
    if (formula->cached_expr() != nullptr || formula->expr_view() != nullptr) {
      formulas.emplace_at(index, formula.get(), &stored);
    }
  };
  auto take_walked = [&](std::size_t index, const Value& stored, const model::FormulaRef& formula) {
    formulas.emplace_unchecked_at(index, formula.get(), &stored);
  };
  bool noting = blocks != nullptr;
  if (noting) blocks->clear();
  std::uint64_t noted_sheet = 0;
  auto note = [&](const model::CellStore::FormulaBlock& block, std::size_t first, std::size_t end) {
    if (noting) {
      blocks->push_back(KeptBlock{.sheet = noted_sheet,
                                  .chunk = block.identity(),
                                  .stamp = block.stamp(),
                                  .moved = 0,
                                  .band = block.band,
                                  .begin = static_cast<std::uint32_t>(first),
                                  .end = static_cast<std::uint32_t>(end)});
    }
  };
  // The run's cells take their keys from the list rather than a copy.
  auto collect = [&](bool may_walk) {
    formulas.borrow_keys(dirty);
    for (std::size_t begin = 0; begin < dirty.size();) {
      const std::uint64_t sheet_index = dirty[begin].sheet;
      const std::size_t end = sheet_stretch_end(dirty, begin);
      // The next stretch is on a later sheet.
      if (end < dirty.size() && !(sheet_index < dirty[end].sheet)) return Collection::ListOutOfOrder;
      const model::Sheet* sheet = workbook.sheet(sheet_index);
      if (sheet != nullptr && may_walk && (end - begin) * 4 >= sheet->cells.len()) {
        noted_sheet = sheet_index;
        const Collection walked = walk_dirty_formulas(*sheet, sheet_index, dirty, begin, end, take_walked, note);
        if (walked != Collection::Done) return walked;
      } else {
        // Cells looked up one by one belong to no block noted.
        if (sheet != nullptr) noting = false;
        for (std::size_t i = begin; i < end; ++i) {
          const CellKey& key = dirty[i];
          if (i > begin && !(dirty[i - 1] < key)) return Collection::ListOutOfOrder;
          if (key.sheet != sheet_index) return Collection::ListOutOfOrder;
          if (sheet == nullptr) continue;
          const std::optional<model::CellView> cell = sheet->cell(key.row, key.col);
          if (cell && cell->has_formula()) take(i, cell->formula(), cell->value());
        }
      }
      begin = end;
    }
    formulas.finish_borrowing();
    return Collection::Done;
  };
  const Collection walked = collect(true);
  if (walked != Collection::StoreOutOfOrder) {
    if (walked != Collection::Done) noting = false;
    if (!noting && blocks != nullptr) blocks->clear();
    return walked;
  }
  formulas = RunFormulas();
  noting = false;
  if (blocks != nullptr) blocks->clear();
  return collect(false);
}

// Each formula of a run, its body and its tree are blocks of their own on
// the heap, reached one through the other: they are fetched in stages a
// few formulas ahead of the one evaluated, each stage reading what the one
// before fetched.
void prefetch_run_formulas(const RunCells& cells, std::size_t i) {
  constexpr std::size_t kFormulaAhead = 12;
  constexpr std::size_t kBodyAhead = 8;
  constexpr std::size_t kTreeAhead = 4;
  if (i + kFormulaAhead < cells.size()) __builtin_prefetch(cells.at(i + kFormulaAhead).formula);
  if (i + kBodyAhead < cells.size()) {
    if (const model::SavedFormula* f = cells.at(i + kBodyAhead).formula) __builtin_prefetch(f->body_id());
  }
  if (i + kTreeAhead < cells.size()) {
    if (const model::SavedFormula* f = cells.at(i + kTreeAhead).formula) __builtin_prefetch(f->cached_expr().get());
  }
}

// What a dirty anchor's stored spill showed before the sweep recomputed it.
struct OldSpill {
  Value anchor_value;
  model::CellMap<Value> cells;
};

// What one sweep's write-back hands to the next sweep.
struct NextSweep {
  std::vector<CellKey> seeds;
  std::vector<SheetRange> shrunk;
};

class SweepRunner {
 public:
  SweepRunner(CalcState& state, model::Workbook& workbook) : state_(state), workbook_(workbook) {}

  // Evaluates the dirty list and writes back; the seeds of the next sweep
  // are left in `next`. The list is sorted without duplicates first when
  // its collection finds it is not (one given with `collected` already is).
  // With `recheck`, the memos of the formulas left out of the sweep are
  // tested again with the values it computed.
  // With `collected`, its formulas are the dirty list's.
  void sweep(std::vector<CellKey>& dirty, bool profile, NextSweep& next, bool& spilled,
             const MemoRecheck* recheck = nullptr, CollectedRun* collected = nullptr);

 private:
  void clear_stale_spills(const std::vector<CellKey>& dirty);
  // Hands the sweep's aggregation caches to the state for the next run,
  // unless a spill on some sheet (whose cells the caches would not see
  // change), iterative calculation or their size rules it out.
  void keep_caches(RecalcContext& context);
  // With `changes`, each formula whose value changes is listed with the
  // value it had.
  // With `kept`, every run cell is made pending again on the way and the
  // blocks are brought up to date with where the values lie after the
  // writes; false when they could not be (the run's cells are then not to
  // be kept).
  // With `blocks`, the cells' kept blocks, which say how far their stored
  // values moved since they were found. With `keeping` too, the blocks are
  // brought up to date with where the values lie after the writes; false
  // when they could not be, or some run cell is still pending (the cells
  // are then not to be kept).
  bool write_values(RunState& run, std::vector<std::pair<CellKey, Value>>* changes = nullptr,
                    std::vector<KeptBlock>* blocks = nullptr, bool keeping = false);
  // Takes up the kept run's cells for the dirty list when it is the kept
  // one and every block checks out against the store (those that do not
  // are looked up again cell by cell, up to a share of the list). A list
  // of the kept one's length that differs from it is sorted without
  // duplicates first when it is not (as its collection would sort it).
  bool take_kept_run(std::vector<CellKey>& dirty, RunCells& out);
  // The room for a run's cells: the kept run's, if held, or the spare.
  RunCells spare_cells();
  // Keeps the room of the list (emptied) for the next dirty closure.
  void keep_room_of(std::vector<CellKey>& dirty);
  // The recheck of the memos after the first sweep of an edit: the
  // formulas with a memo that the sweep did not evaluate and whose value
  // its changes (`changes`: formulas with their old values) may change go
  // to the next sweep.
  void recheck_memos(const MemoRecheck& recheck, std::vector<std::pair<CellKey, Value>> changes,
                     const RunState& run, NextSweep& next);
  void write_spill(const CellKey& key, const RunState& run, const Sweep& sweep, NextSweep& next);
  // The bounding range of the cells whose shown value the new spill changes.
  std::optional<RangeRef> changed_area(const CellKey& key, const RangeRef& rect,
                                       const core::Array& array) const;
  void seed_readers_of_same_spill(const CellKey& key, const RangeRef& rect, const core::Array& array,
                                  const RunState& run, const Sweep& sweep, NextSweep& next);

  CalcState& state_;
  model::Workbook& workbook_;
  std::vector<CellKey> found_;
  // Filled only when iterative calculation is off.
  std::unordered_map<CellKey, OldSpill, CellKeyHash> old_spills_;
};

void SweepRunner::keep_caches(RecalcContext& context) {
  if (workbook_.calc.iterative) return;
  const AggregationCaches& caches = context.aggregation_caches();
  if (caches.column_cache_cells() > kKeptColumnCacheMaxValues || caches.row_set_bytes() > kKeptRowSetMaxBytes) return;
  for (std::uint64_t s = 0; s < workbook_.sheet_count(); ++s) {
    const model::Sheet* sheet = workbook_.sheet(s);
    if (!sheet->spill_ranges.empty() || !sheet->spill_values.empty()) return;
  }
  auto kept = std::make_unique<AggregationCaches>();
  context.swap_aggregation_caches(*kept);
  kept->keep_range_values(context.range_values_to_keep());
  state_.kept_caches.keep(std::move(kept));
}

// The stored values of the spills that the sweep recomputes are taken out
// (kept aside for the write-back's comparison), so that reads during the
// sweep cannot see them.
void SweepRunner::clear_stale_spills(const std::vector<CellKey>& dirty) {
  old_spills_.clear();
  // The list is sorted: sheets without spills are passed over whole.
  for (std::size_t i = 0; i < dirty.size(); ++i) {
    const CellKey& key = dirty[i];
    const model::Sheet* sheet = workbook_.sheet(key.sheet);
    if (sheet == nullptr || sheet->spill_ranges.empty()) {
      i = sheet_stretch_end(dirty, i) - 1;
      continue;
    }
    const CellRef anchor{key.row, key.col};
    auto it = sheet->spill_ranges.find(anchor);
    if (it == sheet->spill_ranges.end()) continue;
    const RangeRef rect = it->second;
    OldSpill& old = old_spills_[key];
    old.anchor_value = sheet->value_at(anchor.row, anchor.col);
    if (!has_spilled_value_in(*sheet, rect)) continue;
    // The spill is recomputed whole, so taking its own copy of a block an
    // undo snapshot still shares costs no more than the sweep does.
    model::CellMap<Value>& values = workbook_.sheet_mut(key.sheet)->spill_values.mut();
    auto at = values.lower_bound(rect.start);
    while (at != values.end() && at->first.row <= rect.end.row) {
      auto next = std::next(at);
      if (rect.contains(at->first) && at->first != anchor) old.cells.insert(values.extract(at));
      at = next;
    }
  }
}

std::optional<RangeRef> SweepRunner::changed_area(const CellKey& key, const RangeRef& rect,
                                                  const core::Array& array) const {
  auto it = old_spills_.find(key);
  if (it == old_spills_.end()) return rect;
  std::optional<RangeRef> area;
  auto widen = [&](std::uint32_t row, std::uint32_t col) {
    const RangeRef one = RangeRef::make(row, col, row, col);
    area = area ? area->union_with(one) : one;
  };
  if (!(it->second.anchor_value == *array.first())) widen(key.row, key.col);
  const model::CellMap<Value>& cells = it->second.cells;
  auto old = cells.begin();
  std::size_t index = 0;
  for (std::uint32_t r = rect.start.row; r <= rect.end.row; ++r) {
    for (std::uint32_t c = rect.start.col; c <= rect.end.col; ++c, ++index) {
      if (r == key.row && c == key.col) continue;
      const bool had = old != cells.end() && old->first == CellRef{r, c};
      if (!had || !(old->second == array.at(index))) widen(r, c);
      if (had) ++old;
    }
  }
  return area;
}

// A spill written over exactly the rectangle it had before. The formulas of
// this sweep that read its area saw the new values (a read of a recomputed
// anchor's area evaluates the anchor first), except those that completed
// while the anchor was under way, which read around a circular path. The
// formulas outside the sweep hold results of the old values: those reading
// a cell whose value changed are evaluated again.
void SweepRunner::seed_readers_of_same_spill(const CellKey& key, const RangeRef& rect,
                                             const core::Array& array, const RunState& run,
                                             const Sweep& sweep, NextSweep& next) {
  const std::span<const CellKey> nested = sweep.completed_during(key);
  if (!nested.empty()) {
    const std::unordered_set<CellKey, CellKeyHash> nested_set(nested.begin(), nested.end());
    found_.clear();
    state_.graph.dependents_of_range(key.sheet, rect, found_);
    for (const CellKey& f : found_) {
      if (f != key && nested_set.count(f) != 0) next.seeds.push_back(f);
    }
  }
  if (const std::optional<RangeRef> area = changed_area(key, rect, array)) {
    found_.clear();
    state_.graph.dependents_of_range(key.sheet, *area, found_);
    for (const CellKey& f : found_) {
      if (f != key && !run.cells.is_computed(f)) next.seeds.push_back(f);
    }
  }
}

// Whether a result equals the stored value, as Value's == tells: two numbers,
// the most common pair, are compared here without a call.
bool same_value(const Value& stored, const Value& result) {
  if (stored.is_number() && result.is_number()) return stored.number_value() == result.number_value();
  return stored == result;
}

// The run's cells were stored in dirty order, so they are written back in
// that order without a probe each.
bool SweepRunner::write_values(RunState& run, std::vector<std::pair<CellKey, Value>>* changes,
                               std::vector<KeptBlock>* blocks, bool keeping) {
  // The cells come sheet by sheet: each sheet is looked up once.
  std::uint64_t sheet_index = 0;
  const model::Sheet* sheet = nullptr;
  model::Sheet* target = nullptr;
  bool found = false;
  // The cells come in the store's order too, so the store is walked once.
  std::optional<model::CellValueWriter> writer;
  const auto writable = [&]() -> model::CellValueWriter& {
    if (target == nullptr) {
      // A sheet shared with a snapshot is copied here: reads go to the copy.
      target = workbook_.sheet_mut(sheet_index);
      sheet = target;
      writer.emplace(target->cells);
    }
    return *writer;
  };
  // The stored cell of a run formula has a formula and now this value.
  const auto note_spill_blocked = [&](const CellKey& key, const Value& value) {
    if (value.is_error() && value.error_value() == CellError::Spill) {
      state_.spill_blocked.insert(key);
    } else if (!state_.spill_blocked.empty()) {
      state_.spill_blocked.erase(key);
    }
  };
  // Whether the value lies in the block the writer copied its block from.
  const auto in_writer_source = [&](const Value* at) {
    const auto from = reinterpret_cast<std::uintptr_t>(writer->source_values());
    const auto p = reinterpret_cast<std::uintptr_t>(at);
    return p >= from && p < from + writer->source_count() * sizeof(Value) && (p - from) % sizeof(Value) == 0;
  };
  RunCells& cells = run.cells;
  bool keeps = keeping && blocks != nullptr;
  std::size_t block = 0;             // the first block not ended before the cell
  const void* wrote_into = nullptr;  // the writer's block the current block's writes went to
  // A kept block written to lies in the writer's block now, moved as far
  // as the writer's copy lies from the block it copied.
  const auto finish_block = [&](KeptBlock& b) {
    if (wrote_into == nullptr || b.chunk == nullptr) return;
    if (!writer || writer->removed_a_cell() || writer->chunk_identity() != wrote_into) {
      keeps = false;
      return;
    }
    b.moved += reinterpret_cast<const char*>(writer->chunk_values()) -
               reinterpret_cast<const char*>(writer->source_values());
    b.chunk = wrote_into;
    b.stamp = writer->chunk_stamp();
  };
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const CellKey& key = cells.key_at(i);
    const RunCell& run_cell = cells.at(i);
    // The kept block of the cell, if any, and how far its values moved.
    KeptBlock* in_block = nullptr;
    if (blocks != nullptr) {
      while (block < blocks->size() && (*blocks)[block].end <= i) ++block;
      if (block < blocks->size() && (*blocks)[block].begin <= i) in_block = &(*blocks)[block];
    }
    if (run_cell.formula != nullptr && cells.computed(run_cell)) {
      const Value& value = run_cell.value;
      if (!found || key.sheet != sheet_index) {
        sheet_index = key.sheet;
        sheet = workbook_.sheet(key.sheet);
        target = nullptr;
        writer.reset();
        found = true;
      }
      const Value* stored = run_cell.stored();
      if (stored != nullptr && in_block != nullptr && in_block->moved != 0) {
        stored = reinterpret_cast<const Value*>(reinterpret_cast<const char*>(stored) + in_block->moved);
      }
      if (sheet != nullptr) {
        if (stored != nullptr) {
          if (!same_value(*stored, value)) {
            if (changes != nullptr) changes->emplace_back(key, *stored);
            // Mostly in the block written last, where the value found says
            // which entry is the cell's.
            Value written = value;
            model::CellValueWriter& to = writable();
            if (to.set_found_value(stored, written)) {
            } else if (!to.set_value(key.row, key.col, std::move(written)) || !in_writer_source(stored)) {
              keeps = false;
            }
            if (keeps && in_block != nullptr && in_block->chunk != nullptr) {
              // A kept block's cells lie in one block of the store.
              if (wrote_into != nullptr && wrote_into != writer->chunk_identity()) keeps = false;
              wrote_into = writer->chunk_identity();
            }
          }
          note_spill_blocked(key, value);
        } else {
          keeps = false;
          if (std::optional<model::CellView> cell = sheet->cell(key.row, key.col)) {
            if (!(cell->value() == value)) {
              if (changes != nullptr) changes->emplace_back(key, cell->value());
              writable().set_value(key.row, key.col, value);
            }
            note_spill_blocked(key, value);
          }
        }
      }
    } else if (cells.is_run_cell(i) || run_cell.in_progress()) {
      // Left pending: the cells cannot all be made pending at once.
      keeps = false;
    }
    if (keeps && in_block != nullptr && i + 1 == in_block->end) {
      finish_block(*in_block);
      wrote_into = nullptr;
    }
  }
  return keeps;
}

void SweepRunner::write_spill(const CellKey& key, const RunState& run, const Sweep& sweep, NextSweep& next) {
  const model::Sheet* view = workbook_.sheet(key.sheet);
  if (view == nullptr) return;
  const CellRef anchor{key.row, key.col};
  auto fresh = run.spills.find(key);
  std::optional<RangeRef> old;
  if (auto it = view->spill_ranges.find(anchor); it != view->spill_ranges.end()) old = it->second;
  if (fresh == run.spills.end() && !old) return;

  model::Sheet& sheet = *workbook_.sheet_mut(key.sheet);
  if (old) {
    erase_spilled_cells(sheet, *old);
    sheet.spill_ranges.erase(anchor);
  }
  std::optional<RangeRef> affected = old;
  if (fresh != run.spills.end()) {
    const core::Array& array = fresh->second.array_value();
    const std::uint64_t last_row = std::uint64_t{key.row} + std::max<std::uint64_t>(array.rows(), 1) - 1;
    const std::uint64_t last_col = std::uint64_t{key.col} + std::max<std::uint64_t>(array.cols(), 1) - 1;
    const bool off_sheet = last_row > core::kLastRow || last_col > core::kLastCol;
    const RangeRef rect = RangeRef::make(
        key.row, key.col, static_cast<std::uint32_t>(std::min<std::uint64_t>(last_row, core::kLastRow)),
        static_cast<std::uint32_t>(std::min<std::uint64_t>(last_col, core::kLastCol)));
    // A cell that keeps only a style does not block, as during evaluation.
    const bool blocked = off_sheet || spill_blocked_by(sheet, rect, anchor) ||
                         has_spilled_value_in(sheet, rect) || spill_meets_structures(sheet, rect, anchor);
    if (!blocked) {
      std::uint64_t index = 0;
      for (std::uint32_t r = rect.start.row; r <= rect.end.row; ++r) {
        for (std::uint32_t c = rect.start.col; c <= rect.end.col; ++c, ++index) {
          if (r == anchor.row && c == anchor.col) continue;
          sheet.spill_values.insert_or_assign(CellRef{r, c}, array.at(index));
        }
      }
      sheet.spill_ranges.insert_or_assign(anchor, rect);
      if (old == rect && !run.iterative) {
        seed_readers_of_same_spill(key, rect, array, run, sweep, next);
        return;
      }
    } else if (auto cell = sheet.cells.get_mut(key.row, key.col)) {
      if (!(cell->value() == Value::error(CellError::Spill))) cell->set_value(Value::error(CellError::Spill));
      state_.spill_blocked.insert(key);
    }
    // A spill that loses at the write-back was visible during the sweep:
    // the formulas that read its area are evaluated again as well.
    affected = old ? old->union_with(rect) : rect;
  }
  if (affected) {
    found_.clear();
    state_.graph.dependents_of_range(key.sheet, *affected, found_);
    for (const CellKey& f : found_) {
      if (f != key) next.seeds.push_back(f);
    }
  }
  if (old) {
    auto now = sheet.spill_ranges.find(anchor);
    if (now == sheet.spill_ranges.end() || !now->second.contains(old->start) ||
        !now->second.contains(old->end)) {
      next.shrunk.push_back(SheetRange{*old, key.sheet});
    }
  }
}

void SweepRunner::recheck_memos(const MemoRecheck& recheck, std::vector<std::pair<CellKey, Value>> changes,
                                const RunState& run, NextSweep& next) {
  // The rows of the edited cells holding formulas and of the formulas whose
  // value changed are searched; those of the edited values were searched
  // before the run, and count here for what their rows hold.
  std::vector<CellKey> changed;
  std::vector<std::optional<Value>> before;
  const auto edited = [&](const CellKey& key) {
    return std::find(recheck.changed.begin(), recheck.changed.end(), key) != recheck.changed.end();
  };
  for (auto& [key, old] : changes) {
    if (edited(key)) continue;
    changed.push_back(key);
    before.emplace_back(std::move(old));
  }
  std::vector<std::size_t> plain;
  for (std::size_t i = 0; i < recheck.changed.size(); ++i) {
    const CellKey& key = recheck.changed[i];
    const model::Sheet* sheet = workbook_.sheet(key.sheet);
    const std::optional<model::CellView> cell = sheet != nullptr ? sheet->cell(key.row, key.col) : std::nullopt;
    if (!cell || !cell->has_formula()) {
      plain.push_back(i);
      continue;
    }
    changed.push_back(key);
    before.push_back(i < recheck.before.size() ? recheck.before[i] : std::nullopt);
  }
  const std::size_t searched = changed.size();
  if (searched == 0) return;
  for (const std::size_t i : plain) {
    changed.push_back(recheck.changed[i]);
    before.push_back(i < recheck.before.size() ? recheck.before[i] : std::nullopt);
  }
  const auto waited = [&](const CellKey& key) {
    return run.cells.find(key) == nullptr && state_.criteria_memos.has(key);
  };
  if (changed.size() > kMaxMemoRecheckChanges) {
    // Too many to test: every formula that waited for them is evaluated.
    for (const CellKey& key : changed) {
      found_.clear();
      state_.graph.dependents_of(key.sheet, key.row, key.col, found_);
      for (const CellKey& f : found_) {
        if (waited(f)) next.seeds.push_back(f);
      }
    }
    return;
  }
  CriteriaMemos::EditTest test(state_.criteria_memos, workbook_, changed, before, CriteriaMemos::Phase::Recheck,
                               searched);
  for (const CellKey& key : test.candidates()) {
    if (waited(key) && !test.keeps_value(key)) next.seeds.push_back(key);
  }
  state_.last_memo_tests += test.tested();
}

void SweepRunner::sweep(std::vector<CellKey>& dirty, bool profile, NextSweep& next, bool& spilled,
                        const MemoRecheck* recheck, CollectedRun* collected) {
  const double collect_start = profile ? wall_millis() : 0.0;
  CollectedRun run;
  // The blocks of the store the run's formulas came from, while the run's
  // cells may be kept for the next run; empty when they may not.
  std::vector<KeptBlock> blocks;
  // The run's cells are the kept run's, on its keys.
  bool took_kept = false;
  if (collected != nullptr) {
    run = std::move(*collected);
    // The caller's walk noted the blocks as a collection here would.
    if (dirty.size() <= kKeptRunCells) blocks = std::move(run.blocks);
  } else if (take_kept_run(dirty, run.formulas)) {
    took_kept = true;
    blocks = std::move(state_.kept_run.blocks);
  } else {
    run.formulas = spare_cells();
    blocks = std::move(state_.kept_run.blocks);
    // A run too large to be kept notes no blocks.
    std::vector<KeptBlock>* noted = dirty.size() <= kKeptRunCells ? &blocks : nullptr;
    blocks.clear();
    if (collect_run_formulas(workbook_, dirty, run, noted) == Collection::ListOutOfOrder) {
      sort_unique(dirty);
      run.formulas.recycle(std::numeric_limits<std::size_t>::max());
      collect_run_formulas(workbook_, dirty, run, noted);
    }
  }
  RunFormulas& formulas = run.formulas;
  if (profile) std::fprintf(stderr, "  collect %zu formulas %.1f ms\n", formulas.size(), wall_millis() - collect_start);
  const double now = state_.fixed_now ? *state_.fixed_now : current_datetime_serial();
  std::uint64_t random = state_.random_state;
  const double start = profile ? wall_millis() : 0.0;
  const model::CalcSettings& settings = workbook_.calc;
  old_spills_.clear();
  if (!settings.iterative) clear_stale_spills(dirty);

  RecalcContext context(workbook_, std::move(formulas), random, now);
  context.run.iterative = settings.iterative;
  context.run.met_circular = state_.circular_possible;
  // What the sweep evaluates may read other cells now: its memos are made
  // again by the evaluation, and none in an iterative run.
  if (!state_.criteria_memos.empty()) {
    for (const CellKey& key : dirty) state_.criteria_memos.forget(key);
  }
  if (!settings.iterative) context.criteria_memos = &state_.criteria_memos;
  if (std::unique_ptr<AggregationCaches> kept = state_.kept_caches.take(); kept && !settings.iterative) {
    // The columns that hold formulas of this run hold their old values.
    kept->forget_recomputed(context.run.cells);
    std::vector<AggregationCaches::RangeValue> ranges = kept->take_range_values();
    context.swap_aggregation_caches(*kept);
    context.adopt_range_values(std::move(ranges));
  }
  Sweep sweep(context);
  if (!old_spills_.empty()) {
    std::unordered_set<CellKey, CellKeyHash> anchors;
    for (const auto& entry : old_spills_) anchors.insert(entry.first);
    sweep.track_anchors(std::move(anchors));
  }
  std::uint64_t passes = 0;
  run_evaluation(state_.evaluation_thread, [&] {
    // The dirty cells without a run formula would read as stored: only the
    // run's formulas are evaluated, in the same order.
    RunCells& cells = context.run.cells;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      prefetch_run_formulas(cells, i);
      if (RunCell* cell = cells.take_up(i)) sweep.evaluate_from_top(cells.key_at(i), *cell);
    }
    if (settings.iterative && !sweep.cyclic().empty()) {
      passes = sweep.iterate(dirty, settings.iteration_limit(), settings.change_limit());
    }
  });
  if (profile && passes != 0) {
    std::fprintf(stderr, "  iterative calculation: %llu passes over %zu formulas\n",
                 static_cast<unsigned long long>(passes), context.run.tainted.size());
  }
  state_.random_state = random;
  if (profile) {
    std::fprintf(stderr, "  eval %zu formulas %.1f ms\n", context.run.cells.computed_count(), wall_millis() - start);
  }

  const double write_start = profile ? wall_millis() : 0.0;
  state_.last_run_count = context.run.cells.computed_count();
  state_.circular_cells = sweep.cycle_hits();
  if (!state_.circular_cells.empty()) state_.circular_possible = true;
  std::vector<std::pair<CellKey, Value>> changes;
  // The cells are kept only where the write-back is the last to read their
  // progress (no spill, whose write-back asks which formulas were computed)
  // and the next run can check every one of them against the store.
  bool keep = !blocks.empty() && !settings.iterative && context.run.spills.empty() &&
              context.run.cells.size() <= kKeptRunCells && few_gaps(blocks, context.run.cells.size());
  keep = write_values(context.run, recheck != nullptr ? &changes : nullptr, blocks.empty() ? nullptr : &blocks,
                      keep) &&
         keep;

  if (!context.run.spills.empty()) {
    for (const CellKey& key : dirty) write_spill(key, context.run, sweep, next);
  } else {
    // Without new spills only the stored spills of the sweep's sheets can
    // change; the list is sorted, so a sheet without one is passed over whole.
    for (std::size_t i = 0; i < dirty.size();) {
      const std::uint64_t sheet_index = dirty[i].sheet;
      const std::size_t end = sheet_stretch_end(dirty, i);
      const model::Sheet* sheet = workbook_.sheet(sheet_index);
      if (sheet != nullptr && !sheet->spill_ranges.empty()) {
        for (std::size_t k = i; k < end; ++k) write_spill(dirty[k], context.run, sweep, next);
      }
      i = end;
    }
  }
  spilled = !context.run.spills.empty();
  if (recheck != nullptr) recheck_memos(*recheck, std::move(changes), context.run, next);
  keep_caches(context);
  for (const SheetRange& old : next.shrunk) {
    append_blocked_anchors_up_to(state_, workbook_, old.sheet, old.range.end.row, old.range.end.col,
                                 next.seeds);
  }
  if (profile) std::fprintf(stderr, "  write-back %.1f ms\n", wall_millis() - write_start);
  KeptRun& kept = state_.kept_run;
  if (keep) {
    kept.cells = std::move(context.run.cells);
    kept.cells.make_all_pending();
    kept.blocks = std::move(blocks);
    // A run of cells collected afresh borrows the list's keys, now kept;
    // else the list's room serves the next dirty closure.
    if (!took_kept) {
      kept.keys = std::move(dirty);
      // The cells' own room for keys, idle while they borrow, serves the
      // next closure instead (the kept list holds the room it had).
      if (state_.spare_keys.capacity() < kept.keys.size()) {
        std::vector<CellKey> room = kept.cells.take_key_room();
        if (room.capacity() > state_.spare_keys.capacity()) state_.spare_keys = std::move(room);
      }
    } else if (kept.cells.borrows(dirty)) {
      // The closure handed out the kept list itself.
      kept.keys = std::move(dirty);
    } else {
      keep_room_of(dirty);
    }
    kept.held = true;
    return;
  }
  // The cells may borrow the kept run's keys: they let go of them first.
  state_.spare_run_cells = std::move(context.run.cells);
  state_.spare_run_cells.recycle(kKeptRunCells);
  kept = KeptRun();
  keep_room_of(dirty);
}

void SweepRunner::keep_room_of(std::vector<CellKey>& dirty) {
  if (dirty.capacity() > kKeptRunCells || dirty.capacity() <= state_.spare_keys.capacity()) return;
  dirty.clear();
  state_.spare_keys = std::move(dirty);
}

RunCells SweepRunner::spare_cells() {
  KeptRun& kept = state_.kept_run;
  if (!kept.held) return std::exchange(state_.spare_run_cells, RunCells());
  RunCells cells = std::move(kept.cells);
  cells.recycle(kKeptRunCells);
  kept.held = false;
  kept.keys_lent = false;
  kept.keys = std::vector<CellKey>();
  return cells;
}

bool SweepRunner::take_kept_run(std::vector<CellKey>& dirty, RunCells& out) {
  KeptRun& kept = state_.kept_run;
  // The list handed out by the closure that found it the kept one is the
  // one the cells borrow (a list changed since is told by its size).
  const bool lent = std::exchange(kept.keys_lent, false);
  if (lent && !kept.cells.borrows(dirty)) return false;
  if (!kept.held || dirty.empty() || (!lent && kept.keys.size() != dirty.size())) return false;
  static_assert(sizeof(CellKey) == 16 && std::has_unique_object_representations_v<CellKey>,
                "keys compare as bytes");
  const auto same_keys = [&] {
    return kept.keys.size() == dirty.size() &&
           std::memcmp(kept.keys.data(), dirty.data(), dirty.size() * sizeof(CellKey)) == 0;
  };
  if (!lent && !same_keys()) {
    // A closure over several columns comes out of row order; the kept keys
    // are in order. Sorting here costs nothing more: a collection sorts
    // such a list too, after a walk that finds it out of order.
    const auto not_before = [](const CellKey& a, const CellKey& b) { return !(a < b); };
    if (std::adjacent_find(dirty.begin(), dirty.end(), not_before) == dirty.end()) return false;
    sort_unique(dirty);
    if (!same_keys()) return false;
  }
  RunCells& cells = kept.cells;
  std::vector<KeptBlock>& blocks = kept.blocks;
  const std::size_t n = dirty.size();
  // The keys outside every block had no formula: still none.
  const auto still_without = [&](std::size_t i) {
    const CellKey& key = dirty[i];
    const model::Sheet* sheet = workbook_.sheet(key.sheet);
    if (sheet == nullptr) return true;
    const std::optional<model::CellView> cell = sheet->cell(key.row, key.col);
    return !cell || !cell->has_formula();
  };
  std::size_t next = 0;
  for (const KeptBlock& block : blocks) {
    for (std::size_t i = next; i < block.begin; ++i) {
      if (!still_without(i)) return false;
    }
    next = block.end;
  }
  for (std::size_t i = next; i < n; ++i) {
    if (!still_without(i)) return false;
  }
  // A block not found as it was has its cells looked up again, up to a
  // share of the list: past it, collecting them all again costs less.
  std::size_t looked_up = 0;
  bool within = true;
  const auto look_up_again = [&](KeptBlock& block) {
    block.chunk = nullptr;
    block.moved = 0;
    looked_up += block.end - block.begin;
    if (looked_up > n / 8 + 4 * kBlockRows) within = false;
    if (!within) return;
    const model::Sheet* sheet = workbook_.sheet(block.sheet);
    for (std::size_t i = block.begin; i < block.end; ++i) {
      const CellKey& key = dirty[i];
      const std::optional<model::CellView> cell = sheet == nullptr ? std::nullopt : sheet->cell(key.row, key.col);
      if (cell && cell->has_formula()) {
        cells.restore_at(i, cell->formula().get(), &cell->value());
      } else {
        cells.restore_at(i, nullptr, nullptr);
      }
    }
  };
  for (std::size_t j = 0; j < blocks.size() && within;) {
    const std::uint64_t sheet_index = blocks[j].sheet;
    std::size_t end = j;
    while (end < blocks.size() && blocks[end].sheet == sheet_index) ++end;
    const model::Sheet* sheet = workbook_.sheet(sheet_index);
    if (sheet != nullptr) {
      // The blocks of the sheet lie in its store's order.
      sheet->cells.for_each_chunk_stamp(
          [&](std::uint32_t band, const void* chunk, const model::cellmap::ChunkStamp& stamp) {
            while (j < end && blocks[j].band < band) look_up_again(blocks[j++]);
            if (j < end && blocks[j].band == band && blocks[j].chunk == chunk && stamp.is(blocks[j].stamp)) ++j;
          });
    }
    while (j < end) look_up_again(blocks[j++]);
  }
  if (!within) return false;
  cells.begin_again();
  out = std::move(cells);
  kept.held = false;
  ++state_.kept_run_reuses;
  return true;
}

}  // namespace

void take_run_formula(CollectedRun& run, const CellKey& key, const model::SavedFormula& saved, const Value& stored) {
  if (saved.cached_expr() == nullptr && saved.expr_view() == nullptr) return;
  run.formulas.emplace(key, &saved, &stored);
}

void run_on_evaluation_stack(const std::function<void()>& work) {
  const functions::FunctionRegistry& registry = functions::function_registry();
  std::exception_ptr failure;
  const std::function<void()> body = [&] {
    try {
      functions::ScopedRegistryOverride same_registry(registry);
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  };
  if (!platform::run_with_stack(platform::kEvaluationStackBytes, body).ok()) {
    work();  // no thread could be started: the caller's stack has to do
    return;
  }
  if (failure) std::rethrow_exception(failure);
}

std::vector<CellKey> CalcState::dirty_closure(const model::Workbook& workbook, std::span<const CellKey> seeds,
                                              std::span<const SheetRange> spill_changes) const {
  return calc::dirty_closure(graph, workbook, seeds, spill_changes);
}

void CalcState::run(model::Workbook& workbook, std::vector<CellKey> dirty) {
  criteria_memos.clear();
  kept_caches.reset();
  memo_recheck.reset();
  run_sweeps(workbook, std::move(dirty));
}

void CalcState::run_sweeps(model::Workbook& workbook, std::vector<CellKey> dirty, CollectedRun* collected) {
  // What the caller collected stands for the list only as it was given.
  const auto not_before = [](const CellKey& a, const CellKey& b) { return !(a < b); };
  if (collected != nullptr &&
      (!carried_over.empty() || std::adjacent_find(dirty.begin(), dirty.end(), not_before) != dirty.end())) {
    collected = nullptr;
  }
  if (!carried_over.empty()) {
    dirty.insert(dirty.end(), carried_over.begin(), carried_over.end());
    carried_over.clear();
  }
  // Taken by the first sweep; nothing to evaluate leaves nothing to test
  // again (the formulas waiting read no formula that changed).
  const std::optional<MemoRecheck> recheck = std::exchange(memo_recheck, std::nullopt);
  if (dirty.empty()) {
    last_run_count = 0;
    return;
  }
  const bool profile = profiling();
  const bool had_volatile = graph.volatile_count() != 0;
  bool volatile_added = false;
  SweepRunner runner(*this, workbook);
  // The formulas of the first sweep, when the recheck left more for the
  // second: both count as the edit's.
  std::uint64_t first_sweep_count = 0;
  for (std::size_t sweep = 0; !dirty.empty(); ++sweep) {
    if (sweep == kMaxSweeps) {
      // Spills still moving: the rest is kept for the next run, not dropped.
      for (const CellKey& key : dirty) criteria_memos.forget(key);
      carried_over = std::move(dirty);
      return;
    }
    NextSweep next;
    bool spilled = false;
    runner.sweep(dirty, profile, next, spilled, sweep == 0 && recheck ? &*recheck : nullptr,
                 sweep == 0 ? collected : nullptr);
    if (sweep == 1) last_run_count += first_sweep_count;
    if (sweep == 0 && recheck) first_sweep_count = last_run_count;
    if (spilled && !volatile_added) {
      volatile_added = true;
      if (had_volatile) {
        const std::vector<CellKey> volatile_keys = graph.volatile_keys();
        next.seeds.insert(next.seeds.end(), volatile_keys.begin(), volatile_keys.end());
      }
    }
    sort_unique(next.seeds);
    if (next.seeds.empty()) return;
    dirty = dirty_closure(workbook, next.seeds, {});
  }
}

}  // namespace tabloom::calc
