// One sweep of a recalculation run: the per-cell evaluation that the
// recalculation context calls for run formulas, with the circular-reference,
// stack-deferral, legacy-array, spill and iterative-calculation rules.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "calc/context.h"
#include "core/addr.h"
#include "core/value.h"

namespace tabloom::formula {
class Expr;
}  // namespace tabloom::formula

namespace tabloom::model {
struct Workbook;
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::calc {

struct CalcState;
class ScalarTree;

// What the per-cell evaluation needs of a saved formula besides its tree,
// when it has either.
struct LegacyFormulaInfo {
  std::optional<core::RangeRef> array;  // a legacy array formula's range
  bool legacy_implicit = false;
};

// The run formulas of a dirty list.
struct CollectedRun {
  RunFormulas formulas;
  // The blocks of the store the formulas were found in, as a run's own
  // collection notes them (see KeptRun), when the formulas borrow the dirty
  // list's keys and every key of the list has its formula there; else empty.
  std::vector<KeptBlock> blocks;
};

// Adds the formula cell to the run when its formula has a tree (else it
// reads as stored).
void take_run_formula(CollectedRun& run, const CellKey& key, const model::SavedFormula& saved,
                      const core::Value& stored);

// Cells a legacy array formula may cover before it shows #NUM!.
inline constexpr std::uint64_t kMaxLegacyArrayCells = 16'000'000;

class Sweep final : public CellEvaluation {
 public:
  // Registers itself as the context's per-cell evaluation.
  explicit Sweep(RecalcContext& context);
  ~Sweep() override;
  Sweep(const Sweep&) = delete;
  Sweep& operator=(const Sweep&) = delete;

  // The value of a cell during the sweep; evaluates a run formula not yet
  // computed, nested.
  core::Value evaluate_cell(RecalcContext& context, const CellKey& key) override;
  // Evaluates one dirty formula from the top level, first evaluating the
  // formulas deferred for lack of stack; the result is left in `computed`.
  void evaluate_from_top(const CellKey& key);
  // The same for the run cell of the key, already found.
  void evaluate_from_top(const CellKey& key, RunCell& cell);
  // The value a circular reference reads in iterative mode.
  core::Value iteration_value(const CellKey& key) const;
  // Repeats the passes over the tainted dirty formulas (`sorted_dirty` in
  // run order) until they converge or the pass limit is reached. Returns the
  // number of passes, the first included.
  std::uint64_t iterate(std::span<const CellKey> sorted_dirty, std::uint32_t max_iterations,
                        double max_change);

  // Remembers, for each of these anchors (dirty formulas whose stored spill
  // this sweep recomputes), which formulas completed while its evaluation
  // was under way: only those can have read its area before it was known.
  void track_anchors(std::unordered_set<CellKey, CellKeyHash> anchors) { tracked_ = std::move(anchors); }
  // The formulas that completed from the tracked anchor's first start to its
  // completion, in completion order; empty for other keys.
  std::span<const CellKey> completed_during(const CellKey& anchor) const;

  // Cells met as circular references (iterative off), in the order met.
  const std::vector<CellKey>& cycle_hits() const { return cycle_hits_; }
  const std::unordered_set<CellKey, CellKeyHash>& cyclic() const { return cyclic_; }

 private:
  core::Value circular_reference(const CellKey& key);
  // evaluate_cell for the run cell of the key.
  core::Value evaluate_found(RunCell& cell, const CellKey& key);
  // evaluate_from_top, the key's run cell given when known.
  void evaluate_from_top_with(const CellKey& key, RunCell* first);
  // Records an array result larger than one cell as a spill and checks it;
  // the cell's own value is returned (#SPILL! when blocked; #NUM! or
  // #CALC! when a lazy array would write more cells than a range read may
  // hold, given the cells the evaluation charged).
  core::Value finish_value(const CellKey& key, core::Value value, std::uint64_t cells_charged);
  core::Value shape_legacy_array(const core::RangeRef& area, core::Value value) const;
  // A formula read back while under way (iterative calculation off) through
  // a legacy array formula is evaluated again, its last result standing for
  // its cells and the formulas that completed meanwhile evaluated again,
  // until its result repeats: the array's elements then depend on one
  // another only as far as they do element by element, and the cycle met
  // first was none. When no result repeats, or a circular error is read
  // back, the formulas are evaluated once more as the cycle first found them.
  // `evaluate` evaluates the formula once.
  template <class Evaluate>
  core::Value settle_elements(const CellKey& key, core::Value value, std::size_t completed_from,
                              std::size_t hits_from, std::size_t cyclic_from, Evaluate&& evaluate);
  // Makes the formulas that completed since position `from` of the log
  // pending again.
  void reopen_completed(std::size_t from);
  bool spill_is_blocked(const CellKey& key, const core::RangeRef& rect) const;
  void drop_spill(const CellKey& key);
  bool is_legacy_array(const CellKey& key) const;
  core::Value stored_value(const CellKey& key) const;
  // The prepared form of a tree met before in this sweep; null for a tree
  // met for the first time (most trees of their own are met once) and for
  // one that cannot be prepared.
  const ScalarTree* prepared_tree(const std::shared_ptr<const formula::Expr>& tree);

  RecalcContext& context_;
  RunState& run_;
  std::vector<CellKey> cycle_hits_;
  std::unordered_set<CellKey, CellKeyHash> cycle_seen_;
  std::vector<CellKey> eval_stack_;
  // evaluate_from_top's work stack, kept between calls (never nested).
  std::vector<CellKey> top_work_;
  // Formulas abandoned for lack of stack and waiting, in evaluate_from_top,
  // for the formula they were deferred to: still in progress.
  std::unordered_set<CellKey, CellKeyHash> waiting_;
  std::unordered_set<CellKey, CellKeyHash> cyclic_;
  // Keys cyclic_ gained, in order (iterative calculation off).
  std::vector<CellKey> cyclic_log_;
  // Formulas under way that were read back through a legacy array formula;
  // those whose last result stands for their cells meanwhile.
  std::unordered_set<CellKey, CellKeyHash> read_back_;
  std::unordered_map<CellKey, core::Value, CellKeyHash> standing_;
  // Standing results read back that were circular errors.
  std::uint64_t standing_circular_reads_ = 0;
  // Passes of settle_elements left to the current top-level evaluation,
  // nested ones included, so that cycles inside cycles cost a bounded
  // number of evaluations.
  static constexpr int kSettlePassesPerTop = 64;
  int settle_passes_left_ = kSettlePassesPerTop;
  // The nested formulas completed under the current top-level evaluation.
  std::vector<CellKey> nested_completions_;
  std::unordered_map<CellKey, core::Value, CellKeyHash> previous_pass_;
  std::unordered_set<CellKey, CellKeyHash> tracked_;
  std::unordered_map<CellKey, std::size_t, CellKeyHash> tracked_start_;
  std::unordered_map<CellKey, std::pair<std::size_t, std::size_t>, CellKeyHash> tracked_span_;
  std::size_t open_tracked_ = 0;
  // Completions while a tracked anchor was under way.
  std::vector<CellKey> completion_log_;
  // Trees met, by their address: few shapes are in use at once, so a
  // slot taken by another tree is simply taken over. A slot holds its tree,
  // so that no other tree (a fresh parse, say) takes its address meanwhile.
  struct PreparedSlot {
    std::shared_ptr<const formula::Expr> tree;
    bool tried = false;
    std::unique_ptr<ScalarTree> prepared;
  };
  static constexpr std::size_t kPreparedSlots = 256;
  std::unique_ptr<std::array<PreparedSlot, kPreparedSlots>> prepared_;
  // Prepared trees under evaluation: a cell read by one is evaluated
  // nested, and while any runs no slot is taken over (its tree would go).
  std::size_t prepared_running_ = 0;
};

// Appends the formula cells of the state's spill_blocked on the sheet that
// lie at or above-left of (last_row, last_col) and still show #SPILL!: the
// anchors a vanished or shrunk spill may have been blocking.
void append_blocked_anchors_up_to(const CalcState& state, const model::Workbook& workbook,
                                  std::uint64_t sheet, std::uint32_t last_row, std::uint32_t last_col,
                                  std::vector<CellKey>& out);

// True when a spill over `rect` from the anchor would meet a merged range,
// or the anchor lies inside a table.
bool spill_meets_structures(const model::Sheet& sheet, const core::RangeRef& rect, core::CellRef anchor);

// The value a formula stores for an array result: every Empty element
// becomes 0 unless `keep_empty` (GROUPBY and PIVOTBY results), and an Empty
// value becomes 0.
core::Value shape_result(core::Value value, bool keep_empty);

}  // namespace tabloom::calc
