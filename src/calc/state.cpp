// The calculation state's entry points: recalculation after an edit (graph
// update and the seeds an edit produces: dependents, covering spills and
// #SPILL! anchors the edit may unblock), full recalculation,
// re-synchronisation, recalculation on open and of the file-name formulas,
// and the #SPILL! bookkeeping.
#include "calc/state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "calc/dep_order.h"
#include "calc/internal/graph_fill.h"
#include "calc/internal/run.h"
#include "calc/internal/util.h"
#include "calc/spill_index.h"
#include "core/date.h"
#include "core/unicode.h"
#include "model/workbook.h"

namespace tabloom::calc {

using core::CellError;
using core::CellRef;
using core::RangeRef;
using core::Value;

namespace {

using internal::profiling;
using internal::wall_millis;

bool shows_spill_error(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  const std::optional<model::CellView> cell = sheet.cell(row, col);
  return cell && cell->has_formula() && cell->value().is_error() &&
         cell->value().error_value() == CellError::Spill;
}

// Removes the spill anchored at the cell from the sheet's spill maps; the
// range it covered, if there was one.
std::optional<RangeRef> remove_spill(model::Workbook& workbook, std::uint64_t sheet_index, CellRef anchor) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return std::nullopt;
  auto found = sheet->spill_ranges.find(anchor);
  if (found == sheet->spill_ranges.end()) return std::nullopt;
  const RangeRef rect = found->second;
  model::Sheet& target = *workbook.sheet_mut(sheet_index);
  target.spill_ranges.erase(anchor);
  auto it = target.spill_values.lower_bound(rect.start);
  while (it != target.spill_values.end() && it->first.row <= rect.end.row) {
    it = rect.contains(it->first) ? target.spill_values.erase(it) : std::next(it);
  }
  return rect;
}

void set_stored_value(model::Workbook& workbook, const CellKey& key, const Value& value) {
  model::Sheet* sheet = workbook.sheet_mut(key.sheet);
  if (sheet == nullptr) return;
  if (auto cell = sheet->cells.get_mut(key.row, key.col); cell && !(cell->value() == value))
    cell->set_value(value);
}

// Appends the formula text without white space, in upper case, to `out`.
// ASCII, the common case, is handled byte by byte.
void append_squeezed_upper(std::string_view text, std::string& out) {
  for (std::size_t pos = 0; pos < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      ++pos;
      if (byte == ' ' || (byte >= 0x09 && byte <= 0x0D)) continue;
      out.push_back(byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : static_cast<char>(byte));
      continue;
    }
    const char32_t cp = core::decode_utf8(text, pos);
    if (!core::is_white_space(cp)) core::append_upper_full(out, cp);
  }
}

// Whether the formula asks for the file name; `text` and `squeezed` are
// buffers kept between calls.
bool asks_for_file_name(const model::SavedFormula& formula, std::string& text, std::string& squeezed) {
  text.clear();
  formula.append_text(text);
  squeezed.clear();
  append_squeezed_upper(text, squeezed);
  return squeezed.find("CELL(\"FILENAME\"") != std::string::npos ||
         squeezed.find("CELL(FILENAME") != std::string::npos;
}

// The seeds an edit produces besides the changed cells themselves.
class EditSeeds {
 public:
  EditSeeds(const CalcState& state, const model::Workbook& workbook, std::span<const CellKey> changed)
      : state_(state), workbook_(workbook), changed_(changed) {
    for (const CellKey& key : changed) ++changes_per_sheet_[key.sheet];
    if (!state.spill_blocked.empty()) {
      blocked_.assign(state.spill_blocked.begin(), state.spill_blocked.end());
      std::sort(blocked_.begin(), blocked_.end());
    }
  }

  void collect(std::vector<CellKey>& seeds) {
    for (const CellKey& key : changed_) {
      const model::Sheet* sheet = workbook_.sheet(key.sheet);
      if (sheet == nullptr) continue;
      covering_spills(*sheet, key, seeds);
      blocked_near(*sheet, key, seeds);
      if (!sheet->cells.is_filled(key.row, key.col)) {
        // Cleared (a cell that keeps only a style no longer blocks a spill
        // either, so it counts too).
        auto [it, fresh] = cleared_.try_emplace(key.sheet, CellRef{key.row, key.col});
        if (!fresh)
          it->second = CellRef{std::max(it->second.row, key.row), std::max(it->second.col, key.col)};
      }
    }
    for (const auto& [sheet_index, corner] : cleared_) {
      append_blocked_anchors_up_to(state_, workbook_, sheet_index, corner.row, corner.col, seeds);
    }
  }

 private:
  void covering_spills(const model::Sheet& sheet, const CellKey& key, std::vector<CellKey>& seeds) {
    if (sheet.spill_ranges.empty()) return;
    const CellRef cell{key.row, key.col};
    auto decided = indexes_.find(key.sheet);
    if (decided == indexes_.end()) {
      std::optional<SpillIndex> index;
      if (changed_.size() > kSpillIndexMinChanges &&
          SpillIndex::worth_building_map(sheet.spill_ranges, changes_per_sheet_[key.sheet])) {
        index.emplace();
        for (const auto& [anchor, rect] : sheet.spill_ranges) {
          index->insert(CellKey{key.sheet, anchor.row, anchor.col}, rect, false);
        }
      }
      decided = indexes_.emplace(key.sheet, std::move(index)).first;
    }
    if (decided->second) {
      decided->second->query(key.sheet, RangeRef::from_cell(cell), anchors_);
      for (const CellRef& anchor : anchors_) {
        if (anchor != cell) seeds.push_back(CellKey{key.sheet, anchor.row, anchor.col});
      }
      return;
    }
    for (const auto& [anchor, rect] : sheet.spill_ranges) {
      if (anchor != cell && rect.contains(cell)) seeds.push_back(CellKey{key.sheet, anchor.row, anchor.col});
    }
  }

  void blocked_near(const model::Sheet& sheet, const CellKey& key, std::vector<CellKey>& seeds) const {
    if (blocked_.empty()) return;
    const std::uint32_t first_row = key.row > kBlockedAnchorWindow ? key.row - kBlockedAnchorWindow : 0;
    const std::uint32_t first_col = key.col > kBlockedAnchorWindow ? key.col - kBlockedAnchorWindow : 0;
    auto it = std::lower_bound(blocked_.begin(), blocked_.end(), CellKey{key.sheet, first_row, 0});
    for (; it != blocked_.end() && it->sheet == key.sheet && it->row <= key.row; ++it) {
      if (it->col < first_col || it->col > key.col || (it->row == key.row && it->col == key.col)) continue;
      if (shows_spill_error(sheet, it->row, it->col)) seeds.push_back(*it);
    }
  }

  const CalcState& state_;
  const model::Workbook& workbook_;
  std::span<const CellKey> changed_;
  std::unordered_map<std::uint64_t, std::uint64_t> changes_per_sheet_;
  std::unordered_map<std::uint64_t, std::optional<SpillIndex>> indexes_;
  std::vector<CellKey> blocked_;              // spill_blocked, sorted
  std::map<std::uint64_t, CellRef> cleared_;  // sheet -> (largest row, largest column)
  std::vector<CellRef> anchors_;
};

}  // namespace

void append_blocked_anchors_up_to(const CalcState& state, const model::Workbook& workbook,
                                  std::uint64_t sheet_index, std::uint32_t last_row, std::uint32_t last_col,
                                  std::vector<CellKey>& out) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return;
  for (const CellKey& key : state.spill_blocked) {
    if (key.sheet != sheet_index || key.row > last_row || key.col > last_col) continue;
    if (shows_spill_error(*sheet, key.row, key.col)) out.push_back(key);
  }
}

void CalcState::update_spill_blocked(const model::Workbook& workbook, const CellKey& key) {
  const model::Sheet* sheet = workbook.sheet(key.sheet);
  if (sheet != nullptr && shows_spill_error(*sheet, key.row, key.col)) {
    spill_blocked.insert(key);
  } else {
    spill_blocked.erase(key);
  }
}

void CalcState::rebuild_spill_blocked(const model::Workbook& workbook) {
  spill_blocked.clear();
  for (std::uint64_t s = 0; s < workbook.sheet_count(); ++s) {
    workbook.sheet(s)->cells.for_each_formula([&](const model::CellEntry& entry) {
      const Value& value = entry.cell.value();
      if (value.is_error() && value.error_value() == CellError::Spill) {
        spill_blocked.insert(CellKey{s, entry.pos.row, entry.pos.col});
      }
    });
  }
}

namespace {

// Whether the changed cells holding formulas read no formula cell (nor a
// spilled value), directly: none of them can then be on a circular path,
// so the formulas reading them may wait for the memos' recheck.
bool changed_formulas_read_no_formula(const CalcState& state, const model::Workbook& workbook,
                                      std::span<const CellKey> changed) {
  constexpr std::uint64_t kMaxCellsLooked = 4096;
  std::uint64_t looked = 0;
  for (const CellKey& key : changed) {
    if (!state.graph.contains(key)) continue;
    if (state.graph.is_volatile(key)) return false;
    for (const SheetRange& range : state.graph.precedents_of(key)) {
      const model::Sheet* sheet = workbook.sheet(range.sheet);
      if (sheet == nullptr) continue;
      looked += range.range.cell_count();
      if (looked > kMaxCellsLooked || !sheet->spill_values.empty()) return false;
      for (const model::CellEntry& entry : sheet->cells.iter_range(range.range)) {
        if (entry.cell.has_formula()) return false;
      }
    }
  }
  return true;
}

// Whether the edit only put values into a workbook that holds no formula the
// graph knows, nor spills, #SPILL! anchors or memos (as an import into a new
// sheet does), on sheets without a formula: nothing then reads the changed
// cells and none of them is a formula, so the edit has nothing to record,
// forget or run. Costs a step per sheet's block, not one per changed cell.
bool edit_reaches_no_formula(const CalcState& state, const model::Workbook& workbook,
                             std::span<const CellKey> changed) {
  if (state.graph.formula_count() != 0 || !state.spill_blocked.empty() || !state.criteria_memos.empty()) {
    return false;
  }
  std::vector<std::uint64_t> sheets;
  for (const CellKey& key : changed) {
    if (sheets.empty() || sheets.back() != key.sheet) sheets.push_back(key.sheet);
  }
  std::sort(sheets.begin(), sheets.end());
  sheets.erase(std::unique(sheets.begin(), sheets.end()), sheets.end());
  for (const std::uint64_t index : sheets) {
    const model::Sheet* sheet = workbook.sheet(index);
    if (sheet == nullptr) continue;
    if (!sheet->spill_ranges.empty() || !sheet->spill_values.empty()) return false;
    bool formula = false;
    sheet->cells.for_each_formula([&](const model::CellEntry&) { formula = true; });
    if (formula) return false;
  }
  return true;
}

// What an edit of the cells does before the run: the graph forgets replaced
// formulas and records new ones, freed spills and #SPILL! bookkeeping are
// settled, and the cells to run are listed; `seed_count` is how many cells
// the closure grew from. With `may_skip`, the conditional aggregations whose
// memos show that the edit cannot change them are left out of the list.
std::vector<CellKey> prepare_edit(CalcState& state, model::Workbook& workbook, std::span<const CellKey> changed,
                                  std::size_t& seed_count, bool may_skip) {
  // What the changed cells read as before the edit, where the kept caches
  // hold it: the memos compare a changed criteria cell at both values.
  std::vector<std::optional<Value>> before;
  if (AggregationCaches* kept = state.kept_caches.get()) {
    if (workbook.calc.mode == model::CalcMode::Manual) {
      state.kept_caches.reset();
    } else {
      if (may_skip && !state.criteria_memos.empty() && changed.size() <= kMaxMemoTestedChanges) {
        before.reserve(changed.size());
        for (const CellKey& key : changed) before.push_back(kept->cached_cell(key.sheet, key.row, key.col));
      }
      for (const CellKey& key : changed) {
        const model::Sheet* sheet = workbook.sheet(key.sheet);
        const std::optional<model::CellView> cell = sheet != nullptr ? sheet->cell(key.row, key.col) : std::nullopt;
        const Value empty;
        const Value* plain = !cell ? &empty : cell->has_formula() ? nullptr : &cell->value();
        kept->note_changed_cell(key.sheet, key.row, key.col, plain);
      }
    }
  }
  if (edit_reaches_no_formula(state, workbook, changed)) {
    if (workbook.calc.mode == model::CalcMode::Manual) {
      seed_count = 0;
      return {};
    }
    seed_count = changed.size();
    state.last_memo_tests = 0;
    state.memo_recheck.reset();
    return {};
  }
  std::vector<SheetRange> freed;
  // Recorded row by row, as a rebuild fills the graph, so that a block of
  // formulas filled or pasted down a column (or across a row) shares one run
  // record and joins the runs it touches above and below (left and right).
  std::vector<CellKey> in_order(changed.begin(), changed.end());
  std::sort(in_order.begin(), in_order.end());
  in_order.erase(std::unique(in_order.begin(), in_order.end()), in_order.end());
  GraphFiller filler(state.graph, workbook);
  std::vector<CellKey> block_ends;   // recorded formulas whose cell below was not changed
  std::vector<CellKey> right_ends;   // and those whose cell to the right was not
  for (std::size_t i = 0; i < in_order.size(); ++i) {
    const CellKey& key = in_order[i];
    state.graph.remove_formula(key);
    const model::Sheet* sheet = workbook.sheet(key.sheet);
    if (sheet != nullptr) {
      if (auto cell = sheet->cell(key.row, key.col); cell && cell->has_formula()) {
        if (filler.add(key.sheet, CellRef{key.row, key.col}, *cell->formula())) {
          if (key.row < core::kLastRow &&
              !std::binary_search(in_order.begin(), in_order.end(), CellKey{key.sheet, key.row + 1, key.col})) {
            block_ends.push_back(key);
          }
          // In key order the cell to the right, when changed, comes next.
          if (key.col < core::kLastCol && !filler.last_went_down() &&
              (i + 1 == in_order.size() || in_order[i + 1] != CellKey{key.sheet, key.row, key.col + 1})) {
            right_ends.push_back(key);
          }
          continue;
        }
      }
    }
    if (sheet == nullptr) continue;
    if (auto rect = remove_spill(workbook, key.sheet, CellRef{key.row, key.col})) {
      freed.push_back(SheetRange{*rect, key.sheet});
    }
    if (auto cell = workbook.sheet(key.sheet)->cell(key.row, key.col); cell && cell->has_formula()) {
      set_stored_value(workbook, key, Value::error(CellError::Name));
    }
  }
  // Runs down first: they are preferred where both would do.
  for (const CellKey& key : block_ends) state.graph.join_with_below(key);
  for (const CellKey& key : right_ends) filler.join_right(key);
  // An unchanged formula beside a changed cell may have left a run with it,
  // or may no longer give way to a run down through the changed cell: it
  // joins its other neighbours as a rebuild would join it.
  std::vector<CellKey> beside;
  auto note_beside = [&](const CellKey& key) {
    if (state.graph.holds_plain_record(key) && !std::binary_search(in_order.begin(), in_order.end(), key)) {
      beside.push_back(key);
    }
  };
  for (std::size_t i = 0; i < in_order.size(); ++i) {
    const CellKey& key = in_order[i];
    if (key.row > 0) note_beside(CellKey{key.sheet, key.row - 1, key.col});
    if (key.row < core::kLastRow) note_beside(CellKey{key.sheet, key.row + 1, key.col});
    // Changed neighbours in the row sit next to `key` in key order.
    if (key.col > 0 && (i == 0 || in_order[i - 1] != CellKey{key.sheet, key.row, key.col - 1})) {
      note_beside(CellKey{key.sheet, key.row, key.col - 1});
    }
    if (key.col < core::kLastCol &&
        (i + 1 == in_order.size() || in_order[i + 1] != CellKey{key.sheet, key.row, key.col + 1})) {
      note_beside(CellKey{key.sheet, key.row, key.col + 1});
    }
  }
  // So may a formula a split left alone, also where those joins split runs
  // in turn (a few rounds at most in practice; bounded all the same).
  for (const CellKey& key : state.graph.take_left_alone()) {
    if (state.graph.holds_plain_record(key)) beside.push_back(key);
  }
  for (int round = 0; !beside.empty() && round < 64; ++round) {
    for (const CellKey& key : beside) {
      if (key.row > 0) state.graph.join_with_below(CellKey{key.sheet, key.row - 1, key.col});
      state.graph.join_with_below(key);
    }
    for (const CellKey& key : beside) {
      if (key.col > 0) filler.join_right(CellKey{key.sheet, key.row, key.col - 1});
      filler.join_right(key);
    }
    beside.clear();
    for (const CellKey& key : state.graph.take_left_alone()) {
      if (state.graph.holds_plain_record(key)) beside.push_back(key);
    }
  }
  state.graph.flush();
  for (const CellKey& key : changed) state.update_spill_blocked(workbook, key);

  if (workbook.calc.mode == model::CalcMode::Manual) {
    // The formulas reading the changed cells keep stale values.
    state.criteria_memos.clear();
    std::vector<CellKey> dirty;
    for (const CellKey& key : changed) {
      if (state.graph.contains(key)) dirty.push_back(key);
    }
    seed_count = dirty.size();
    return dirty;
  }

  std::vector<CellKey> seeds(changed.begin(), changed.end());
  EditSeeds(state, workbook, changed).collect(seeds);
  // A freed spill may have been what blocked a #SPILL! anchor above-left of it.
  for (const SheetRange& f : freed) {
    append_blocked_anchors_up_to(state, workbook, f.sheet, f.range.end.row, f.range.end.col, seeds);
  }
  std::vector<SheetRange> spill_changes = freed;
  for (const CellKey& key : changed) {
    const model::Sheet* sheet = workbook.sheet(key.sheet);
    if (sheet == nullptr) continue;
    if (auto it = sheet->spill_ranges.find(CellRef{key.row, key.col}); it != sheet->spill_ranges.end()) {
      spill_changes.push_back(SheetRange{it->second, key.sheet});
    }
  }

  seed_count = seeds.size();
  state.last_memo_tests = 0;
  // The memos speak of formulas that read stored values only: when the edit
  // changes nothing but stored cells (no spill moves, no other seeds), a
  // formula whose memo keeps its value is not evaluated, and nothing else
  // can reach it.
  // The formulas reading formulas of the closure wait for the recheck after
  // the first sweep, when those have their values.
  state.memo_recheck.reset();
  if (may_skip && !state.criteria_memos.empty() && !workbook.calc.iterative && spill_changes.empty() &&
      seeds.size() == changed.size() && changed.size() <= kMaxMemoTestedChanges &&
      changed_formulas_read_no_formula(state, workbook, changed)) {
    struct MemoFilter final : ClosureFilter {
      MemoFilter(CriteriaMemos::EditTest& t, const CriteriaMemos& m) : test(t), memos(m) {}
      bool keeps_value(const CellKey& key) override { return test.keeps_value(key); }
      void members_to_test(std::uint64_t sheet, bool across, std::uint32_t line, std::uint32_t first,
                           std::uint32_t last, std::vector<CellKey>& out) override {
        test.members_to_test(sheet, across, line, first, last, out);
      }
      bool waits(const CellKey& key) override { return memos.has(key); }
      void members_that_cannot_wait(std::uint64_t sheet, bool across, std::uint32_t line, std::uint32_t first,
                                    std::uint32_t last, std::vector<CellKey>& out) override {
        test.members_without_memo(sheet, across, line, first, last, out);
      }
      CriteriaMemos::EditTest& test;
      const CriteriaMemos& memos;
    };
    CriteriaMemos::EditTest test(state.criteria_memos, workbook, changed, before);
    MemoFilter filter(test, state.criteria_memos);
    std::vector<CellKey> closure = dirty_closure(state.graph, workbook, seeds, spill_changes, filter);
    state.last_memo_tests = test.tested();
    before.resize(changed.size());
    state.memo_recheck = MemoRecheck{std::vector<CellKey>(changed.begin(), changed.end()), std::move(before)};
    return closure;
  }
  if (may_skip && state.kept_run.held && !state.kept_run.keys_lent && !state.kept_run.keys.empty()) {
    // An edit repeated over the same cells mostly finds the kept run's list
    // again: told on the way, the list is not written a second time.
    bool same = false;
    std::vector<CellKey> closure = calc::dirty_closure(state.graph, workbook, seeds, spill_changes,
                                                       std::exchange(state.spare_keys, {}), state.kept_run.keys, same);
    if (!same) return closure;
    state.spare_keys = std::move(closure);
    state.kept_run.keys_lent = true;
    return std::move(state.kept_run.keys);
  }
  return calc::dirty_closure(state.graph, workbook, seeds, spill_changes, std::exchange(state.spare_keys, {}));
}


}  // namespace

void CalcState::recalc_changed(model::Workbook& workbook, std::span<const CellKey> changed) {
  const double t0 = wall_millis();
  std::size_t seeds = 0;
  std::vector<CellKey> closure = prepare_edit(*this, workbook, changed, seeds, true);
  const std::size_t closure_size = closure.size();
  const double t1 = wall_millis();
  run_sweeps(workbook, std::move(closure));
  last_times = EntryTimes{t1 - t0, wall_millis() - t1};
  if (profiling()) {
    std::fprintf(stderr, "recalc: %zu seeds, closure %zu cells %.1f ms, run %.1f ms\n", seeds, closure_size,
                 last_times.before_run_ms, last_times.run_ms);
  }
}

std::vector<CellKey> CalcState::prepare_changed(model::Workbook& workbook, std::span<const CellKey> changed) {
  // The caller may run the list again over other values.
  criteria_memos.clear();
  kept_caches.reset();
  std::size_t seeds = 0;
  return prepare_edit(*this, workbook, changed, seeds, false);
}

void CalcState::recalc_all(model::Workbook& workbook) {
  sync_dependencies(workbook);
  evaluate_every_formula(workbook);
}

void CalcState::recalc_all_over_graph(model::Workbook& workbook) {
  if (graph.formula_count() == 0) {
    sync_dependencies(workbook);
  } else {
    // What sync_dependencies does besides the graph: every formula is
    // evaluated, so no memo or kept cache can be trusted.
    criteria_memos.clear();
    kept_caches.reset();
    rebuild_spill_blocked(workbook);
  }
  evaluate_every_formula(workbook);
}

void CalcState::evaluate_every_formula(model::Workbook& workbook) {
  for (std::uint64_t s = 0; s < workbook.sheet_count(); ++s) {
    const model::Sheet* sheet = workbook.sheet(s);
    if (sheet->spill_values.empty() && sheet->spill_ranges.empty()) continue;
    model::Sheet* target = workbook.sheet_mut(s);
    target->spill_values.clear();
    target->spill_ranges.clear();
  }
  carried_over.clear();  // every formula is evaluated anyway
  circular_possible = false;  // until the run meets a circular reference
  // Every formula cell in row order, as the walk meets them: the run skips
  // those that do not parse, as the graph does, without a sort of the graph's keys.
  std::vector<CellKey> keys = std::exchange(spare_keys, {});
  keys.clear();
  keys.reserve(graph.formula_count());
  for (std::uint64_t s = 0; s < workbook.sheet_count(); ++s) {
    workbook.sheet(s)->cells.for_each_formula(
        [&](const model::CellEntry& entry) { keys.push_back(CellKey{s, entry.pos.row, entry.pos.col}); });
  }
  run_sweeps(workbook, std::move(keys));
}

void CalcState::sync_dependencies(const model::Workbook& workbook) {
  criteria_memos.clear();
  kept_caches.reset();
  circular_possible = true;
  graph = DependencyGraph();
  rebuild_spill_blocked(workbook);
  GraphFiller filler(graph, workbook);
  for (std::uint64_t s = 0; s < workbook.sheet_count(); ++s) {
    workbook.sheet(s)->cells.for_each_formula(
        [&](const model::CellEntry& entry) { filler.add(s, entry.pos, *entry.cell.formula()); });
  }
  graph.flush();
}

void CalcState::recalc_on_open(model::Workbook& workbook) {
  const double t0 = wall_millis();
  criteria_memos.clear();
  kept_caches.reset();
  graph = DependencyGraph();
  rebuild_spill_blocked(workbook);
  std::vector<std::pair<CellKey, Value>> saved_arrays;
  std::vector<CellKey> unparsable;
  // The graph's formulas in row order, as the walk met them.
  std::vector<CellKey> recorded;
  // When every formula goes into the graph here (a file saved without
  // results), the graph is already the one a rebuild would give.
  bool every_formula_recorded = true;
  // The same filling as a rebuild, so that formulas filled down a column
  // are recorded as runs here too. The run's formulas are collected on the
  // same walk (its first sweep would walk the cells once more for them).
  GraphFiller filler(graph, workbook);
  CollectedRun collected;
  std::size_t cells = 0;
  for (std::uint64_t s = 0; s < workbook.sheet_count(); ++s) cells += workbook.sheet(s)->cells.len();
  collected.formulas.reserve(cells);
  recorded.reserve(cells);
  // The blocks the formulas came from are noted as the run's own collection
  // notes them, so that the first edit over the same cells takes the run's
  // table up: while every recorded formula is a run formula, the run's
  // cells stand one for each key of the list.
  bool aligned = true;
  for (std::uint64_t s = 0; s < workbook.sheet_count(); ++s) {
    workbook.sheet(s)->cells.for_each_formula_block([&](const model::CellStore::FormulaBlock& block) {
      const std::size_t first = recorded.size();
      for (std::size_t e = 0; e < block.count; ++e) {
        const model::FormulaRef& formula = block.formulas[e];
        if (!formula) continue;
        const Value& value = block.values[e];
        const CellRef pos = block.pos(e);
        const bool legacy_array = formula->array().has_value();
        if (!value.is_empty() && !legacy_array) {
          every_formula_recorded = false;
          continue;
        }
        const CellKey key{s, pos.row, pos.col};
        if (legacy_array && !value.is_empty()) saved_arrays.emplace_back(key, value);
        if (filler.add(s, pos, *formula)) {
          recorded.push_back(key);
          take_run_formula(collected, key, *formula, value);
        } else {
          unparsable.push_back(key);
        }
      }
      if (aligned && recorded.size() > first) {
        collected.blocks.push_back(KeptBlock{.sheet = s,
                                             .chunk = block.identity(),
                                             .stamp = block.stamp(),
                                             .moved = 0,
                                             .band = block.band,
                                             .begin = static_cast<std::uint32_t>(first),
                                             .end = static_cast<std::uint32_t>(recorded.size())});
      }
      aligned = aligned && collected.formulas.size() == recorded.size();
    });
  }
  graph.flush();
  if (aligned && recorded.size() <= std::numeric_limits<std::uint32_t>::max()) {
    // The cells borrow the list's keys, whose own room serves the next
    // dirty closure.
    std::vector<CellKey> room = collected.formulas.lend_keys(recorded);
    if (room.capacity() > spare_keys.capacity()) spare_keys = std::move(room);
  } else {
    collected.blocks.clear();
  }
  for (const CellKey& key : unparsable) {
    if (workbook.sheet(key.sheet) == nullptr) continue;
    remove_spill(workbook, key.sheet, CellRef{key.row, key.col});
    set_stored_value(workbook, key, Value::error(CellError::Name));
    update_spill_blocked(workbook, key);
  }
  circular_cells.clear();
  // A file saved without results: every formula is evaluated.
  if (every_formula_recorded) circular_possible = false;
  const std::size_t recorded_count = recorded.size();
  const double t1 = wall_millis();
  // Cells marked #NAME? above have other stored values than those collected.
  run_sweeps(workbook, std::move(recorded), unparsable.empty() ? &collected : nullptr);
  last_times = EntryTimes{t1 - t0, wall_millis() - t1};
  if (profiling()) {
    std::fprintf(stderr, "open: graph of %zu formulas %.1f ms, run %.1f ms\n", recorded_count,
                 last_times.before_run_ms, last_times.run_ms);
  }
  last_run_count += unparsable.size();
  // An array formula that cannot be evaluated here keeps the result saved
  // with the file.
  for (const auto& [key, value] : saved_arrays) {
    const model::Sheet* sheet = workbook.sheet(key.sheet);
    const std::optional<model::CellView> cell =
        sheet == nullptr ? std::nullopt : sheet->cell(key.row, key.col);
    if (cell && cell->value().is_error() && cell->value().error_value() == CellError::Name) {
      set_stored_value(workbook, key, value);
      update_spill_blocked(workbook, key);
    }
  }
  std::vector<CellKey> met = std::move(circular_cells);
  if (every_formula_recorded) {
    rebuild_spill_blocked(workbook);
  } else {
    // The workbook is the one the run just calculated: its memos hold.
    CriteriaMemos kept = std::move(criteria_memos);
    std::unique_ptr<AggregationCaches> caches = kept_caches.take();
    sync_dependencies(workbook);
    criteria_memos = std::move(kept);
    kept_caches.keep(std::move(caches));
  }
  circular_cells.clear();
  std::unordered_set<CellKey, CellKeyHash> seen;
  for (const CellKey& key : met) {
    if (seen.insert(key).second) circular_cells.push_back(key);
  }
}

void CalcState::recalc_filename_cells(model::Workbook& workbook) {
  if (graph.formula_count() == 0) sync_dependencies(workbook);
  std::vector<CellKey> keys;
  // Whether a formula asks for the file name does not hang on where its
  // references point, so formulas sharing a body share the answer. The
  // answers of recent bodies are kept in a small table (bodies stay alive
  // through the walk, so an address names one body), which serves filled
  // columns and rows of a few formulas repeated; a workbook of distinct
  // formulas costs one look at each text and no memory per formula.
  struct BodyAnswer {
    const void* body = nullptr;
    bool asks = false;
  };
  constexpr std::size_t kRecentBodies = 256;
  std::vector<BodyAnswer> recent(kRecentBodies);
  std::string text;
  std::string squeezed;
  for (std::uint64_t s = 0; s < workbook.sheet_count(); ++s) {
    workbook.sheet(s)->cells.for_each_formula([&](const model::CellEntry& entry) {
      const model::SavedFormula& formula = *entry.cell.formula();
      const void* body = formula.body_id();
      bool asks = false;
      if (body == nullptr) {
        asks = asks_for_file_name(formula, text, squeezed);
      } else {
        BodyAnswer& slot = recent[(reinterpret_cast<std::uintptr_t>(body) / 16) % kRecentBodies];
        if (slot.body != body) slot = BodyAnswer{body, asks_for_file_name(formula, text, squeezed)};
        asks = slot.asks;
      }
      if (asks) keys.push_back(CellKey{s, entry.pos.row, entry.pos.col});
    });
  }
  if (keys.empty()) return;
  run_sweeps(workbook, dirty_closure(workbook, keys, {}));
}

}  // namespace tabloom::calc
