// Trial evaluation on one private working copy of a document's workbook.
#include "engine/trial/trial_context.h"

#include <utility>

#include "calc/once.h"
#include "calc/state.h"
#include "engine/document.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

TrialContext::TrialContext(const Document& document, std::vector<TrialCell> inputs)
    : TrialContext(document.workbook, *document.calc, std::move(inputs)) {}

TrialContext::TrialContext(WorkbookRef workbook, const calc::CalcState& calc, std::vector<TrialCell> inputs)
    : base_(std::move(workbook)), base_calc_(calc), inputs_(std::move(inputs)) {}

void TrialContext::set_evaluation_thread(calc::EvaluationThread where) {
  base_calc_.evaluation_thread = where;
  calc_.evaluation_thread = where;
}

void TrialContext::write_inputs(model::Workbook& workbook, std::span<const core::Value> values) const {
  for (std::size_t i = 0; i < inputs_.size() && i < values.size(); ++i) {
    const TrialCell& in = inputs_[i];
    model::Sheet* sheet = workbook.sheet_mut(in.sheet);
    if (sheet == nullptr) continue;
    const model::StyleId style = sheet->style_at(in.row, in.col);
    sheet->set_cell(in.row, in.col, model::Cell{values[i], nullptr, style});
  }
}

std::vector<bool> TrialContext::emptiness(std::span<const core::Value> values) const {
  std::vector<bool> empty(inputs_.size(), false);
  for (std::size_t i = 0; i < inputs_.size() && i < values.size(); ++i) empty[i] = values[i].is_empty();
  return empty;
}

// Writes the inputs once on a copy of the base and lets the calculation
// state do what an edit of those cells does before it runs: the graph
// forgets replaced formulas, freed spills and #SPILL! bookkeeping are
// settled, and the cells to run are listed. Only whether an input is empty
// can change that list, so a trial with another pattern prepares again.
void TrialContext::prepare(std::span<const core::Value> values) {
  prepared_ = base_->duplicate();
  calc_ = base_calc_;
  write_inputs(prepared_, values);
  std::vector<calc::CellKey> changed;
  changed.reserve(inputs_.size());
  for (const TrialCell& in : inputs_) {
    if (prepared_.sheet(in.sheet) == nullptr) continue;
    changed.push_back(calc::CellKey{in.sheet, in.row, in.col});
  }
  closure_ = changed.empty() ? std::vector<calc::CellKey>{} : calc_.prepare_changed(prepared_, changed);
  run_state_ = RunState{calc_.random_state, calc_.circular_cells, calc_.carried_over, calc_.last_run_count};
  prepared_blocked_ = calc_.spill_blocked;
  prepared_empty_ = emptiness(values);
  prepared_has_spills_ = false;
  for (std::size_t s = 0; s < prepared_.sheet_count(); ++s) {
    const model::Sheet* sheet = prepared_.sheet(s);
    prepared_has_spills_ = prepared_has_spills_ || !sheet->spill_ranges.empty() || !sheet->spill_values.empty();
  }
  prepared_ok_ = true;
  work_clean_ = false;
}

// A working copy can be reused while the last run left nothing behind that
// the next run would not overwrite: no spill anywhere, before or after the
// run (a spill that grows, shrinks or moves changes cells outside the run,
// and the sweeps a run makes depend on the spills it starts from), no run
// cut short at its sweep limit, no circular reference (whose cells read
// their own previous results) and no iterative calculation.
bool TrialContext::needs_fresh_copy() const {
  if (work_.calc.iterative || prepared_has_spills_) return true;
  if (!calc_.carried_over.empty() || !calc_.circular_cells.empty()) return true;
  for (std::size_t s = 0; s < work_.sheet_count(); ++s) {
    const model::Sheet* sheet = work_.sheet(s);
    if (!sheet->spill_ranges.empty() || !sheet->spill_values.empty()) return true;
  }
  return false;
}

void TrialContext::evaluate_into(std::span<const core::Value> values, std::span<const TrialCell> outputs,
                                 std::vector<core::Value>& out) {
  ++trials_;
  if (!prepared_ok_ || emptiness(values) != prepared_empty_) prepare(values);
  if (!work_clean_) work_ = prepared_.duplicate();
  write_inputs(work_, values);
  calc_.random_state = run_state_.random_state;
  calc_.circular_cells = run_state_.circular_cells;
  calc_.carried_over = run_state_.carried_over;
  calc_.last_run_count = run_state_.last_run_count;
  if (calc_.spill_blocked.size() != prepared_blocked_.size() || !prepared_blocked_.empty()) {
    calc_.spill_blocked = prepared_blocked_;
  }
  calc_.run(work_, closure_);
  out.clear();
  out.reserve(outputs.size());
  for (const TrialCell& cell : outputs) {
    const model::Sheet* sheet = work_.sheet(cell.sheet);
    out.push_back(sheet != nullptr ? sheet->value_at(cell.row, cell.col) : core::Value());
  }
  work_clean_ = !needs_fresh_copy();
}

core::Value TrialContext::evaluate_expression(const TrialCell& at, const formula::Expr& expr) const {
  return calc::evaluate_formula_once(work_, at.sheet, at.row, at.col, expr);
}

std::vector<core::Value> TrialContext::evaluate(std::span<const core::Value> values,
                                                std::span<const TrialCell> outputs) {
  std::vector<core::Value> out;
  evaluate_into(values, outputs, out);
  return out;
}

}  // namespace tabloom::engine
