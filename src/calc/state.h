// The calculation state kept beside each open workbook: the dependency
// graph, the formula cells showing #SPILL!, the circular references of the
// last run, the random-number state and counters, with the six entry points
// the engine calls (edit, full recalculation, re-synchronisation, open, file
// name) and the run loop they all end in.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "calc/context.h"
#include "calc/criteria_memo.h"
#include "calc/state_cache.h"
#include "calc/dep_graph.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::calc {

inline constexpr std::uint64_t kInitialRandomState = 0x9E3779B97F4A7C15ULL;
// At most this many sweeps per run; what is still dirty after the last one
// is kept in CalcState::carried_over for the next run.
inline constexpr std::size_t kMaxSweeps = 8;
// A cell evaluation nested inside this many others is put off and taken up
// again from the top, as one that finds the stack short is.
inline constexpr std::uint64_t kMaxNestedCells = 2001;
// Formula evaluations allowed to iterative calculation in one sweep.
inline constexpr std::uint64_t kIterationEvaluationBudget = 10'000'000;
// Edited cells look for #SPILL! anchors this many rows and columns above-left.
inline constexpr std::uint32_t kBlockedAnchorWindow = 64;
// More changed cells than this may use a spill index to find covering spills.
inline constexpr std::size_t kSpillIndexMinChanges = 16;

// Where a run sweep's evaluation happens. The default starts a thread with
// a large stack for each sweep; tests and callers already on such a thread
// may evaluate in place.
enum class EvaluationThread : std::uint8_t { LargeStack = 0, Caller = 1 };

// The formulas of a run's first sweep, collected by the caller while it
// walked the same cells (see CalcState::run_sweeps).
struct CollectedRun;

struct CalcState {
  // When present, every run uses it as the current date-time serial.
  std::optional<double> fixed_now;
  // The formula cells at which the last run sweep met a circular reference
  // (iterative calculation off), in the order met.
  std::vector<CellKey> circular_cells;
  DependencyGraph graph;
  // Every formula cell known to show #SPILL!.
  std::unordered_set<CellKey, CellKeyHash> spill_blocked;
  std::uint64_t random_state = kInitialRandomState;
  // Formulas evaluated by the last run sweep (plus, after an open, the
  // formulas marked #NAME?; after an edit whose memos were tested again
  // after its first sweep, that sweep's too).
  std::uint64_t last_run_count = 0;
  // Memos of conditional aggregations the last edit tested to leave their
  // formulas unevaluated (the index rules out the others untested).
  std::uint64_t last_memo_tests = 0;
  // Formulas still dirty when a run stopped at its sweep limit; the next run
  // evaluates them with its own dirty list, so no work is lost.
  std::vector<CellKey> carried_over;
  EvaluationThread evaluation_thread = EvaluationThread::LargeStack;
  // The conditional aggregations an edit of their target cells may leave
  // unevaluated (kept by runs; dropped by the entry points that cannot
  // know what changed, and by a copy of the state).
  CriteriaMemos criteria_memos;
  // The aggregation caches of the last run, kept for the next one while no
  // sheet has a spill and they stay small; every edit brings them up to
  // date with the cells it changed.
  StateCache<AggregationCaches> kept_caches;
  // Left by an edit that tested the memos for its run's first sweep to test
  // them again once the formulas it evaluates have their values.
  std::optional<MemoRecheck> memo_recheck;
  // Whether the workbook may hold a circular path (iterative calculation
  // off): true until a run that evaluates every formula meets none, and
  // again once a run meets one or the graph is rebuilt from a workbook it
  // did not calculate. Meanwhile a conditional aggregation over formula
  // values keeps no memo: a memo is tested again once the formulas it reads
  // are evaluated, which a formula on a circular path with it could not be.
  bool circular_possible = true;
  // The room of the last run's formula table, reused by the next run.
  RunCells spare_run_cells;
  // The last run's formula table itself, when the next run over the same
  // dirty list may take it up again (see KeptRun).
  KeptRun kept_run;
  // The room of the last dirty list, for the next edit's closure (while
  // the kept run holds a list of its own, a new one would be fresh pages).
  std::vector<CellKey> spare_keys;
  // Sweeps that took the kept table up (for tests and measurements).
  std::uint64_t kept_run_reuses = 0;
  // Wall times of the last edit (recalc_changed) or open (recalc_on_open),
  // in milliseconds: what came before the run (an edit's graph update and
  // dirty closure, an open's graph) and the run itself. Measurements read
  // them; the profile lines print them.
  struct EntryTimes {
    double before_run_ms = 0;
    double run_ms = 0;
  };
  EntryTimes last_times;

  CalcState() = default;

  // ---- entry points ----
  // Updates the graph for the changed cells (any order, duplicates allowed,
  // cleared cells included) and recalculates what depends on them. Formulas
  // filled or pasted down a column share run records, as a rebuild gives.
  void recalc_changed(model::Workbook& workbook, std::span<const CellKey> changed);
  // The first half of recalc_changed: updates the graph, the spill
  // bookkeeping and the workbook for the changed cells and returns the
  // cells a run must evaluate, without running it. recalc_changed is this
  // followed by run; a caller that repeats the same edit with other values
  // may keep the list and run it again.
  std::vector<CellKey> prepare_changed(model::Workbook& workbook, std::span<const CellKey> changed);
  // Rebuilds the graph and evaluates every formula of the workbook.
  void recalc_all(model::Workbook& workbook);
  // Evaluates every formula of the workbook over the graph as it stands:
  // recalc_all without the rebuild, for a workbook whose formulas, names,
  // tables and sheets are those the graph was last brought up to date with
  // (Calculate Now over the document's own workbook). An empty graph is
  // rebuilt.
  void recalc_all_over_graph(model::Workbook& workbook);
  // Rebuilds the graph and spill_blocked from the workbook; evaluates nothing.
  // Required after the workbook was replaced (undo, redo, restored snapshot).
  void sync_dependencies(const model::Workbook& workbook);
  // For a freshly opened workbook on a new state: evaluates the formulas
  // without a stored result and the legacy array formulas, then rebuilds the
  // graph.
  void recalc_on_open(model::Workbook& workbook);
  // Re-evaluates the formulas asking for the file name and their dependents.
  void recalc_filename_cells(model::Workbook& workbook);

  // ---- the run loop ----
  // Evaluates the dirty formulas (and the carried-over ones) and writes the
  // results back, with further sweeps while spills appear, move or vanish.
  // The caller may have changed cells it does not name, so the memos of
  // the conditional aggregations are dropped first.
  void run(model::Workbook& workbook, std::vector<CellKey> dirty);
  // The formula cells to evaluate for the seeds and spill changes, each once.
  std::vector<CellKey> dirty_closure(const model::Workbook& workbook, std::span<const CellKey> seeds,
                                     std::span<const SheetRange> spill_changes) const;

  // ---- #SPILL! bookkeeping ----
  void update_spill_blocked(const model::Workbook& workbook, const CellKey& key);
  void rebuild_spill_blocked(const model::Workbook& workbook);

 private:
  // run, keeping the memos of formulas this run does not evaluate.
  // With `collected`: the formulas of the sorted dirty list as the first
  // sweep would collect them, its stored values unchanged since.
  void run_sweeps(model::Workbook& workbook, std::vector<CellKey> dirty, CollectedRun* collected = nullptr);
  // The evaluation half of a full recalculation, over the graph as it stands.
  void evaluate_every_formula(model::Workbook& workbook);
};

}  // namespace tabloom::calc
