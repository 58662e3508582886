// Trial evaluation: the values some cells would show if a fixed set of
// input cells held given values, asked many times over (optimisation,
// goal seeking, data tables, scenarios). The context is made once per
// command: it keeps a private working copy of the document's workbook
// (unchanged 64-row bands stay shared with the document) and works out once
// which formulas depend on the inputs and in which order they run. Each
// trial then writes the inputs, recalculates only those formulas and reads
// the targets, and gives exactly what a fresh copy of the document with
// those inputs would give, volatile functions included. The document never
// changes.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

#include "calc/cell_key.h"
#include "calc/state.h"
#include "core/value.h"
#include "engine/engine.h"
#include "model/workbook.h"

namespace tabloom::formula {
class Expr;
}  // namespace tabloom::formula

namespace tabloom::engine {

// A cell on a sheet of the workbook, by sheet index.
struct TrialCell {
  std::uint64_t sheet = 0;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  bool operator==(const TrialCell&) const = default;
};

class TrialContext {
 public:
  // `inputs` are the cells each trial writes (a cell on a missing sheet is
  // skipped); each trial gives one value per input, in this order.
  TrialContext(const Document& document, std::vector<TrialCell> inputs);
  TrialContext(WorkbookRef workbook, const calc::CalcState& calc, std::vector<TrialCell> inputs);

  // Stores each value as a plain cell value (a formula there is removed,
  // the style kept; a non-finite number is stored as given, so callers
  // decide how to write it), recalculates the dependents and returns the
  // outputs' values (spilled values included; Empty for a missing sheet).
  std::vector<core::Value> evaluate(std::span<const core::Value> values, std::span<const TrialCell> outputs);
  // The same, appending into `out` after clearing it.
  void evaluate_into(std::span<const core::Value> values, std::span<const TrialCell> outputs,
                     std::vector<core::Value>& out);

  // The value of `expr` as if it were a formula at `at`, over the cells as
  // the last trial left them (arrays stay arrays).
  core::Value evaluate_expression(const TrialCell& at, const formula::Expr& expr) const;

  // Where runs evaluate: a caller already on a large stack (see
  // calc::run_on_evaluation_stack) spares each trial the start of a thread.
  void set_evaluation_thread(calc::EvaluationThread where);

  std::span<const TrialCell> inputs() const { return inputs_; }
  // Formulas recalculated by every trial.
  std::size_t dependent_count() const { return closure_.size(); }
  std::uint64_t trials() const { return trials_; }

 private:
  // The parts of the calculation state a run changes; restored before each
  // trial so that every trial starts where a fresh copy would.
  struct RunState {
    std::uint64_t random_state = 0;
    std::vector<calc::CellKey> circular_cells;
    std::vector<calc::CellKey> carried_over;
    std::uint64_t last_run_count = 0;
  };

  void prepare(std::span<const core::Value> values);
  void write_inputs(model::Workbook& workbook, std::span<const core::Value> values) const;
  bool needs_fresh_copy() const;
  std::vector<bool> emptiness(std::span<const core::Value> values) const;

  WorkbookRef base_;
  calc::CalcState base_calc_;
  std::vector<TrialCell> inputs_;
  // After prepare: the base with the inputs written, graph and spill
  // bookkeeping updated; `work_` is the copy trials run on.
  model::Workbook prepared_;
  model::Workbook work_;
  calc::CalcState calc_;
  RunState run_state_;
  std::unordered_set<calc::CellKey, calc::CellKeyHash> prepared_blocked_;
  std::vector<calc::CellKey> closure_;
  // Which inputs were written as Empty when prepared: clearing a cell can
  // free a blocked spill, so another pattern needs another preparation.
  std::vector<bool> prepared_empty_;
  bool prepared_ok_ = false;
  bool prepared_has_spills_ = false;
  // True while `work_` differs from `prepared_` only in cells every trial
  // rewrites (the inputs and the closure's own results).
  bool work_clean_ = false;
  std::uint64_t trials_ = 0;
};

}  // namespace tabloom::engine
