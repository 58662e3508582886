// The per-cell evaluation of a run sweep: formulas evaluated on demand,
// nested, with circular references turned into #CIRC! (or iterated),
// deferral from the top when the native stack runs short, legacy array
// shapes, spill recording and its checks, and the iterative passes.
#include "calc/internal/run.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calc/eval.h"
#include "calc/scalar_tree.h"
#include "calc/state.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::calc {

using core::CellError;
using core::CellRef;
using core::RangeRef;
using core::Value;

namespace {

bool keeps_empty_elements(const formula::Expr& tree) {
  const auto* call = tree.get_if<formula::FunctionNode>();
  return call != nullptr && (call->name == "GROUPBY" || call->name == "PIVOTBY");
}

// The rectangle a rows x cols result covers from the anchor, each end
// clamped to 4,294,967,295.
struct SpillRect {
  std::uint64_t last_row;
  std::uint64_t last_col;
};

bool holds_circular_error(const Value& v) {
  const auto circular = [](const Value& e) { return e.is_error() && e.error_value() == CellError::Circ; };
  if (!v.is_array()) return circular(v);
  return !v.array_value().for_each_run(
      [&](const Value* cells, std::uint64_t count) { return std::none_of(cells, cells + count, circular); },
      [&](const Value& fill, std::uint64_t) { return !circular(fill); });
}

SpillRect spill_rect(const CellKey& anchor, std::size_t rows, std::size_t cols) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  const std::uint64_t r = std::max<std::uint64_t>(rows, 1);
  const std::uint64_t c = std::max<std::uint64_t>(cols, 1);
  return SpillRect{std::min<std::uint64_t>(std::uint64_t{anchor.row} + r - 1, kMax),
                   std::min<std::uint64_t>(std::uint64_t{anchor.col} + c - 1, kMax)};
}

RangeRef ordered(const RangeRef& r) { return RangeRef::make(r.start.row, r.start.col, r.end.row, r.end.col); }

}  // namespace

bool spill_meets_structures(const model::Sheet& sheet, const RangeRef& rect, CellRef anchor) {
  for (const RangeRef& merge : sheet.merges) {
    if (ordered(merge).intersects(rect)) return true;
  }
  for (const model::Table& table : sheet.tables) {
    if (ordered(table.range).contains(anchor)) return true;
  }
  return false;
}

Value shape_result(Value value, bool keep_empty) {
  if (value.is_empty()) return Value::number(0.0);
  if (!value.is_array() || keep_empty) return value;
  const core::Array& a = value.array_value();
  const auto empty = [](const Value& v) { return v.is_empty(); };
  const bool none_empty = a.for_each_run(
      [&](const Value* cells, std::uint64_t count) { return std::none_of(cells, cells + count, empty); },
      [&](const Value& fill, std::uint64_t) { return !empty(fill); });
  if (none_empty) return value;
  std::optional<core::Array> filled =
      a.map_cells([](const Value& v) { return v.is_empty() ? Value::number(0.0) : v; });
  return filled ? Value::from_array(std::move(*filled)) : Value::error(CellError::Value);
}

Sweep::Sweep(RecalcContext& context) : context_(context), run_(context.run) {
  context.set_cell_evaluation(this);
}

Sweep::~Sweep() = default;

const ScalarTree* Sweep::prepared_tree(const std::shared_ptr<const formula::Expr>& tree) {
  if (!prepared_) prepared_ = std::make_unique<std::array<PreparedSlot, kPreparedSlots>>();
  const auto address = reinterpret_cast<std::uintptr_t>(tree.get());
  PreparedSlot& slot = (*prepared_)[((address >> 4) * 0x9E3779B97F4A7C15ULL) >> 56];
  if (slot.tree != tree) {
    if (prepared_running_ > 0) return nullptr;
    slot.tree = tree;
    slot.tried = false;
    slot.prepared.reset();
    return nullptr;
  }
  if (!slot.tried) {
    slot.tried = true;
    slot.prepared = ScalarTree::prepare(*tree);
  }
  return slot.prepared.get();
}

Value Sweep::stored_value(const CellKey& key) const {
  const model::Sheet* sheet = context_.sheet(key.sheet);
  return sheet == nullptr ? Value() : sheet->value_at(key.row, key.col);
}

Value Sweep::iteration_value(const CellKey& key) const {
  auto it = previous_pass_.find(key);
  Value v = it != previous_pass_.end() ? it->second : stored_value(key);
  if (v.is_empty() || (v.is_error() && v.error_value() == CellError::Circ)) return Value::number(0.0);
  return v;
}

Value Sweep::circular_reference(const CellKey& key) {
  if (!run_.iterative) {
    if (auto standing = standing_.find(key); standing != standing_.end()) {
      const Value& v = standing->second.is_array() ? *standing->second.array_value().get(0, 0) : standing->second;
      if (v.is_error() && v.error_value() == CellError::Circ) ++standing_circular_reads_;
      return v;
    }
    // Each cell once, where first met: formulas reading large ranges that
    // hold one another meet the same cells again and again.
    if (cycle_seen_.insert(key).second) cycle_hits_.push_back(key);
    run_.met_circular = true;
    // The formulas under way from the one met back to the one reading it
    // lie on the cycle: each settles once, as #CIRC! (see evaluate_cell).
    if (const RunCell* met = run_.cells.find(key); met != nullptr && met->in_progress()) {
      bool through_array = false;
      for (auto it = eval_stack_.rbegin(); it != eval_stack_.rend(); ++it) {
        if (cyclic_.insert(*it).second) cyclic_log_.push_back(*it);
        through_array = through_array || is_legacy_array(*it);
        if (*it == key) break;
      }
      if (through_array) read_back_.insert(key);
    }
    return Value::error(CellError::Circ);
  }
  run_.read_cyclic = true;
  auto last = std::find(eval_stack_.rbegin(), eval_stack_.rend(), key);
  if (last != eval_stack_.rend()) {
    for (auto it = std::prev(last.base()); it != eval_stack_.end(); ++it) cyclic_.insert(*it);
  } else if (waiting_.count(key) != 0) {
    // The path back to a waiting formula runs through every evaluation
    // under way.
    cyclic_.insert(eval_stack_.begin(), eval_stack_.end());
    cyclic_.insert(key);
  } else {
    cyclic_.insert(key);
  }
  return iteration_value(key);
}

Value Sweep::evaluate_cell(RecalcContext&, const CellKey& key) {
  RunCell* found = run_.cells.find(key);
  if (found == nullptr) return stored_value(key);
  return evaluate_found(*found, key);
}

Value Sweep::evaluate_found(RunCell& found, const CellKey& key) {
  RunCell* const cell = &found;
  if (run_.cells.computed(*cell)) {
    if (run_.iterative && run_.tainted.count(key) != 0) run_.read_cyclic = true;
    return cell->value;
  }
  if (cell->formula == nullptr) return stored_value(key);
  if (cell->in_progress() || (!waiting_.empty() && waiting_.count(key) != 0)) return circular_reference(key);
  if (run_.depth >= kMaxNestedCells) {
    // As deep as the stack may go whatever the build: the chain is taken up
    // again from here, as when the stack runs short, not called circular.
    context_.report_stack_exhausted();
    return Value::error(CellError::Calc);
  }

  const bool tracked = !tracked_.empty() && tracked_.count(key) != 0;
  if (tracked && tracked_start_.emplace(key, completion_log_.size()).second) ++open_tracked_;
  run_.cells.begin_evaluation(*cell, key);
  ++run_.depth;
  const bool saved_read_cyclic = run_.read_cyclic;
  run_.read_cyclic = false;
  eval_stack_.push_back(key);

  // A legacy array formula's range and the legacy implicit flag, read
  // from the formula about to be evaluated.
  const model::SavedFormula& saved = *cell->formula;
  std::optional<LegacyFormulaInfo> legacy_info;
  if (saved.array() || saved.legacy_implicit()) legacy_info = LegacyFormulaInfo{saved.array(), saved.legacy_implicit()};
  const LegacyFormulaInfo* legacy = legacy_info ? &*legacy_info : nullptr;
  const bool saved_exhausted = run_.stack_exhausted;
  Value value;
  bool external = false;
  std::uint64_t cells_charged = 0;
  // A shared tree is evaluated in place, its references moved by the
  // formula's offset, rather than copied moved for every cell.
  // The shared tree is read through the formula's body, without a count
  // taken on it for every cell; a tree of the formula's own is held here.
  const model::ExprRef& cached = saved.cached_expr();
  const bool in_place = cached != nullptr;
  model::ExprRef own;
  if (!in_place) own = saved.expr_view();
  const model::ExprRef& tree = in_place ? cached : own;
  const auto evaluate_once = [&] {
    Evaluator evaluator(context_, key.sheet, key.row, key.col);
    if (in_place) {
      evaluator.tree_row_offset = saved.row_offset();
      evaluator.tree_col_offset = saved.col_offset();
    }
    evaluator.intersect_mode = legacy != nullptr && legacy->legacy_implicit && !legacy->array;
    if (legacy == nullptr) evaluator.formula_root = tree.get();
    const ScalarTree* prepared =
        tree != nullptr && legacy == nullptr && scalar_trees_enabled() ? prepared_tree(tree) : nullptr;
    bool done = false;
    if (prepared != nullptr) {
      ++prepared_running_;
      done = prepared->evaluate(evaluator, value);
      --prepared_running_;
    }
    if (!done && prepared != nullptr && run_.deferred) {
      // Handed back while abandoned for a deferred formula: the value is
      // never kept, so it is not computed a second time.
      value = Value::error(CellError::Calc);
      done = true;
    }
    if (!done) value = tree != nullptr ? evaluator.evaluate_value(*tree) : stored_value(key);
    external = evaluator.external_seen();
    cells_charged = evaluator.cells_charged();
  };
  // The formula's value, shaped, evaluated once; `deferred` set when a
  // deeper formula ran short of stack.
  const auto evaluate_shaped = [&] {
    run_.stack_exhausted = false;
    evaluate_once();
    const bool exhausted = run_.stack_exhausted;
    run_.stack_exhausted = saved_exhausted;
    if (exhausted && run_.depth >= 2 && !run_.deferred) run_.deferred = key;
    if (run_.deferred) return Value::error(CellError::Calc);
    if (external) {
      const model::Sheet* sheet = context_.sheet(key.sheet);
      if (auto cell = sheet != nullptr ? sheet->cell(key.row, key.col) : std::nullopt;
          cell && !cell->value().is_empty()) {
        value = cell->value();
      }
    }
    if (legacy != nullptr && legacy->array) {
      const RangeRef area = ordered(*legacy->array);
      value = area.cell_count() > kMaxLegacyArrayCells ? Value::error(CellError::Num)
                                                       : shape_legacy_array(area, std::move(value));
    }
    return std::move(value);
  };
  const std::size_t completed_from = nested_completions_.size();
  const std::size_t hits_from = cycle_hits_.size();
  const std::size_t cyclic_from = cyclic_log_.size();
  value = evaluate_shaped();
  if (!read_back_.empty() && read_back_.erase(key) != 0 && !run_.deferred) {
    value = settle_elements(key, std::move(value), completed_from, hits_from, cyclic_from, evaluate_shaped);
  }
  if (run_.deferred) {
    // Abandoned: the deferred formula is evaluated from the top level first
    // and this one retried after it; nothing is recorded.
    --run_.depth;
    run_.cells.end_evaluation(*cell, key);
    eval_stack_.pop_back();
    run_.read_cyclic = saved_read_cyclic;
    return Value::error(CellError::Calc);
  }

  --run_.depth;
  run_.cells.end_evaluation(*cell, key);
  eval_stack_.pop_back();
  if (run_.iterative) {
    if (run_.read_cyclic) {
      run_.tainted.insert(key);
    } else {
      run_.tainted.erase(key);
    }
  }
  run_.read_cyclic = run_.read_cyclic || saved_read_cyclic;
  if (tracked) {
    --open_tracked_;
    tracked_span_.insert_or_assign(key, std::make_pair(tracked_start_[key], completion_log_.size()));
  }
  if (open_tracked_ > 0) completion_log_.push_back(key);
  if (run_.depth > 0) {
    nested_completions_.push_back(key);
  } else {
    nested_completions_.clear();
  }

  // A single value other than Empty stands as it is; only an array result
  // asks whether its empty elements stay.
  if (value.is_array() || value.is_empty()) {
    const bool keep_empty = value.is_array() && tree != nullptr && keeps_empty_elements(*tree);
    value = finish_value(key, shape_result(std::move(value), keep_empty), cells_charged);
  }
  run_.cells.set_computed(*cell, value);
  return value;
}

template <class Evaluate>
Value Sweep::settle_elements(const CellKey& key, Value value, std::size_t completed_from, std::size_t hits_from,
                             std::size_t cyclic_from, Evaluate&& evaluate) {
  // Each pass settles at least the elements that the settled ones feed,
  // when the elements do not feed one another round a cycle.
  constexpr int kMaxPasses = 16;
  const auto forget_cycles = [&] {
    for (std::size_t i = hits_from; i < cycle_hits_.size(); ++i) cycle_seen_.erase(cycle_hits_[i]);
    cycle_hits_.resize(hits_from);
    for (std::size_t i = cyclic_from; i < cyclic_log_.size(); ++i) cyclic_.erase(cyclic_log_[i]);
    cyclic_log_.resize(cyclic_from);
  };
  bool settled = false;
  bool passed = false;
  for (int pass = 0; pass < kMaxPasses && !settled && settle_passes_left_ > 0; ++pass) {
    --settle_passes_left_;
    passed = true;
    Value standing = value.is_array() ? shape_result(value, false) : value;
    if (standing.is_array()) {
      const core::Array& a = standing.array_value();
      run_.new_spills.insert_array(key, a.rows(), a.cols());
      run_.spills.insert_or_assign(key, standing);
    }
    standing_.insert_or_assign(key, std::move(standing));
    context_.clear_range_cache();
    reopen_completed(completed_from);
    forget_cycles();
    const std::uint64_t circular_reads = standing_circular_reads_;
    Value next = evaluate();
    if (run_.deferred) break;
    // A circular error read back means the cycle is real.
    if (standing_circular_reads_ != circular_reads) break;
    settled = next == value;
    value = std::move(next);
  }
  standing_.erase(key);
  if (run_.spills.count(key) != 0) drop_spill(key);
  if (run_.deferred || !passed || (settled && !holds_circular_error(value))) return value;
  // The elements feed one another (a circular error that stands was read
  // through the array's cells): the cycle stands as first found.
  reopen_completed(completed_from);
  forget_cycles();
  value = evaluate();
  read_back_.erase(key);
  return value;
}

void Sweep::reopen_completed(std::size_t from) {
  for (std::size_t i = from; i < nested_completions_.size(); ++i) {
    const CellKey& done = nested_completions_[i];
    (void)run_.cells.take_computed(done);
    context_.forget_formula_value(done);
    if (run_.spills.count(done) != 0) drop_spill(done);
  }
  nested_completions_.resize(from);
}

Value Sweep::shape_legacy_array(const RangeRef& area, Value value) const {
  const std::size_t rows = area.row_count();
  const std::size_t cols = area.col_count();
  const bool single = rows == 1 && cols == 1;
  if (!value.is_array()) {
    if (single) return value;
    std::optional<core::Array> filled =
        core::Array::create(rows, cols, std::vector<Value>(rows * cols, value));
    return filled ? Value::from_array(std::move(*filled)) : Value::error(CellError::Value);
  }
  const core::Array& a = value.array_value();
  if (single) return *a.get(0, 0);
  std::vector<Value> data;
  data.reserve(rows * cols);
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < cols; ++j) {
      const Value* v = a.get(a.rows() == 1 ? 0 : i, a.cols() == 1 ? 0 : j);
      data.push_back(v != nullptr ? *v : Value::error(CellError::NA));
    }
  }
  std::optional<core::Array> shaped = core::Array::create(rows, cols, std::move(data));
  return shaped ? Value::from_array(std::move(*shaped)) : Value::error(CellError::Value);
}

Value Sweep::finish_value(const CellKey& key, Value value, std::uint64_t cells_charged) {
  if (!value.is_array()) return value;
  const core::Array& a = value.array_value();
  if (a.rows() == 1 && a.cols() == 1) return *a.get(0, 0);
  context_.clear_range_cache();
  run_.spills.insert_or_assign(key, value);
  run_.new_spills.insert_array(key, a.rows(), a.cols());
  Value top_left = *a.get(0, 0);
  const SpillRect ends = spill_rect(key, a.rows(), a.cols());
  if (ends.last_row > core::kLastRow || ends.last_col > core::kLastCol) {
    drop_spill(key);
    return Value::error(CellError::Spill);
  }
  const RangeRef rect = RangeRef::make(key.row, key.col, static_cast<std::uint32_t>(ends.last_row),
                                       static_cast<std::uint32_t>(ends.last_col));
  if (spill_is_blocked(key, rect)) {
    drop_spill(key);
    return Value::error(CellError::Spill);
  }
  // A formula on a circular path would spill the values of its cycle over
  // the cells it reads, and every later read of them would reach as far: it
  // settles as #CIRC!, once, like the other formulas of the cycle. A legacy
  // array formula covers the cells it was given, each element its own.
  if (!run_.iterative && !cyclic_.empty() && cyclic_.count(key) != 0 && !is_legacy_array(key)) {
    drop_spill(key);
    return Value::error(CellError::Circ);
  }
  // A spill writes every cell: a lazy array's implicit cells count as a
  // range read's cells would, against the same limits.
  if (a.is_lazy()) {
    const std::uint64_t implicit = a.implicit_count();
    const bool over_budget = implicit > kArrayCellBudget || cells_charged > kArrayCellBudget - implicit;
    if (a.cell_count() > kMaxRangeReadCells || over_budget) {
      drop_spill(key);
      return Value::error(a.cell_count() > kMaxRangeReadCells ? CellError::Num : CellError::Calc);
    }
  }
  return top_left;
}

bool Sweep::is_legacy_array(const CellKey& key) const {
  const RunCell* cell = run_.cells.find(key);
  return cell != nullptr && cell->formula != nullptr && cell->formula->array().has_value();
}

void Sweep::drop_spill(const CellKey& key) {
  context_.clear_range_cache();
  run_.spills.erase(key);
  run_.new_spills.remove(key);
}

bool Sweep::spill_is_blocked(const CellKey& key, const RangeRef& rect) const {
  const model::Sheet* sheet = context_.sheet(key.sheet);
  if (sheet == nullptr) return false;
  const CellRef anchor{key.row, key.col};
  if (spill_meets_structures(*sheet, rect, anchor) || spill_blocked_by(*sheet, rect, anchor)) return true;
  if (sheet->spill_values.empty()) return false;
  // Stored spilled values block only when they belong to a spill this sweep
  // does not recalculate; those of recalculated anchors are stale.
  std::optional<RangeRef> own;
  if (auto it = sheet->spill_ranges.find(anchor); it != sheet->spill_ranges.end()) own = it->second;
  const RunFormulas& formulas = context_.run_formulas();
  for (const auto& [other, other_rect] : sheet->spill_ranges) {
    if (other.row > rect.end.row) break;
    if (other == anchor || formulas.count(CellKey{key.sheet, other.row, other.col}) != 0) continue;
    const std::optional<RangeRef> overlap = other_rect.intersection(rect);
    if (!overlap) continue;
    for (auto it = sheet->spill_values.lower_bound(overlap->start); it != sheet->spill_values.end(); ++it) {
      if (it->first.row > overlap->end.row) break;
      if (overlap->contains(it->first) && !(own && own->contains(it->first))) return true;
    }
  }
  return false;
}

std::span<const CellKey> Sweep::completed_during(const CellKey& anchor) const {
  auto it = tracked_span_.find(anchor);
  if (it == tracked_span_.end()) return {};
  return std::span<const CellKey>(completion_log_)
      .subspan(it->second.first, it->second.second - it->second.first);
}

// A formula abandoned for a deferred one waits below it on the work stack.
// Reaching a waiting formula again is a circular reference, exactly as
// reaching one in progress: without that rule a cycle longer than the stack
// allows would defer around the ring for ever. Every deferred key is new to
// the stack, so the stack never holds more keys than the sweep has formulas.
void Sweep::evaluate_from_top(const CellKey& key) { evaluate_from_top_with(key, nullptr); }

void Sweep::evaluate_from_top(const CellKey& key, RunCell& cell) { evaluate_from_top_with(key, &cell); }

void Sweep::evaluate_from_top_with(const CellKey& key, RunCell* first) {
  // Mostly nothing is deferred and the work stack is never needed.
  if (!waiting_.empty()) waiting_.erase(key);
  run_.lambda_budget = run_.lambda_budget_initial;
  settle_passes_left_ = kSettlePassesPerTop;
  if (first != nullptr) {
    (void)evaluate_found(*first, key);
  } else {
    (void)evaluate_cell(context_, key);
  }
  if (!run_.deferred) return;
  std::vector<CellKey>& work = top_work_;
  work.clear();
  CellKey k = key;
  for (;;) {
    if (run_.deferred) {
      const CellKey d = *run_.deferred;
      run_.deferred.reset();
      work.push_back(k);
      waiting_.insert(k);
      work.push_back(d);
    }
    if (work.empty()) return;
    k = work.back();
    work.pop_back();
    if (!waiting_.empty()) waiting_.erase(k);
    run_.lambda_budget = run_.lambda_budget_initial;
    settle_passes_left_ = kSettlePassesPerTop;
    (void)evaluate_cell(context_, k);
  }
}

std::uint64_t Sweep::iterate(std::span<const CellKey> sorted_dirty, std::uint32_t max_iterations,
                             double max_change) {
  std::vector<CellKey> members;
  std::unordered_set<CellKey, CellKeyHash> member_set;
  for (const CellKey& key : sorted_dirty) {
    if (run_.tainted.count(key) != 0 && member_set.insert(key).second) members.push_back(key);
  }
  const std::uint64_t pass_limit =
      std::max<std::uint64_t>(1, kIterationEvaluationBudget / std::max<std::uint64_t>(1, members.size()));
  const std::uint64_t limit = std::min<std::uint64_t>(max_iterations, pass_limit);
  std::uint64_t passes = 1;
  while (passes < limit && !members.empty()) {
    bool converged = true;
    for (const CellKey& key : cyclic_) {
      const Value* computed = run_.cells.computed_value(key);
      if (computed == nullptr) continue;
      const Value& a = *computed;
      const Value b = iteration_value(key);
      bool unchanged;
      if (a.is_number() && b.is_number()) {
        const double diff = a.number_value() - b.number_value();
        unchanged = std::fabs(diff) < max_change || diff == 0;
      } else {
        unchanged = a == b;
      }
      if (!unchanged) {
        converged = false;
        break;
      }
    }
    if (converged) break;
    previous_pass_.clear();
    for (const CellKey& key : members) {
      if (std::optional<Value> taken = run_.cells.take_computed(key)) previous_pass_.emplace(key, std::move(*taken));
    }
    for (const CellKey& key : members) {
      run_.spills.erase(key);
      run_.new_spills.remove(key);
    }
    context_.clear_range_cache();
    for (const CellKey& key : members) evaluate_from_top(key);
    ++passes;
  }
  return passes;
}

}  // namespace tabloom::calc
