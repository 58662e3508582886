// The recalculation context: the one object through which a formula
// evaluation reads cells, spills, the clock and random numbers, with the
// run state of a recalculation and its per-run caches. SheetRange, the
// rectangle key of the calculation engine, lives here too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "calc/agg_cache.h"
#include "calc/cell_key.h"
#include "calc/run_cells.h"
#include "calc/spill_index.h"
#include "core/addr.h"
#include "core/value.h"
#include "formula/ast.h"
#include "model/cell.h"
#include "model/store.h"

namespace tabloom::model {
struct Workbook;
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::functions {
class Criterion;
}  // namespace tabloom::functions

namespace tabloom::calc {

// One rectangle on one sheet.
struct SheetRange {
  core::RangeRef range;
  std::uint64_t sheet = 0;

  bool operator==(const SheetRange&) const = default;
};

struct SheetRangeHash {
  std::size_t operator()(const SheetRange& r) const {
    std::uint64_t h = fx_hash_add(0, r.sheet);
    h = fx_hash_add(h, r.range.start.row);
    h = fx_hash_add(h, r.range.start.col);
    h = fx_hash_add(h, r.range.end.row);
    return static_cast<std::size_t>(fx_hash_add(h, r.range.end.col));
  }
};

// The formulas (each with a tree) of the cells a recalculation run must
// evaluate, with their progress. A formula that shares its tree with others
// gives its own tree only while it is evaluated, so a run never holds a tree
// per cell.
using RunFormulas = RunCells;

class RecalcContext;
class CriteriaMemos;

// The per-cell evaluation of a recalculation run (the run loop supplies
// it): the value of a run formula cell, evaluating it first when pending
// and applying the cycle rules to a cell in progress.
class CellEvaluation {
 public:
  virtual ~CellEvaluation() = default;
  virtual core::Value evaluate_cell(RecalcContext& context, const CellKey& key) = 0;
};

inline constexpr std::uint64_t kLambdaStepsPerCell = 16'000'000;
inline constexpr std::uint64_t kRangeCacheMaxCells = 4'000'000;
inline constexpr std::uint64_t kRangeCacheMaxEntryCells = 524'288;
// One column or one row may be held whole (a lookup's key line over every
// row of a sheet), so that the lookups of a run share its exact index.
inline constexpr std::uint64_t kRangeCacheMaxLineCells = 1'048'576;

// The state of a recalculation run that the run loop keeps up to date; this
// module only reads it (one-off evaluation leaves it empty).
struct RunState {
  // The run's formulas: pending, under evaluation or computed.
  RunCells cells;
  // Anchor -> Array value of every result larger than 1 x 1 of this run,
  // and the index of their rectangles (kept in step by the run loop).
  std::map<CellKey, core::Value> spills;
  SpillIndex new_spills;
  bool iterative = false;
  std::unordered_set<CellKey, CellKeyHash> tainted;
  bool read_cyclic = false;
  // A circular reference was met (iterative calculation off).
  bool met_circular = false;
  std::optional<CellKey> deferred;
  std::uint64_t depth = 0;
  bool stack_exhausted = false;
  std::uint64_t lambda_budget = kLambdaStepsPerCell;
  std::uint64_t lambda_budget_initial = kLambdaStepsPerCell;
};

class RecalcContext {
 public:
  // A run over `run_formulas`; `random_state` is owned by the creator.
  RecalcContext(const model::Workbook& workbook, RunFormulas run_formulas, std::uint64_t& random_state, double now);
  // No run formulas: every cell reads as stored (one-off evaluation).
  RecalcContext(const model::Workbook& workbook, std::uint64_t& random_state, double now);
  RecalcContext(const RecalcContext&) = delete;
  RecalcContext& operator=(const RecalcContext&) = delete;
  ~RecalcContext();

  // The run loop's per-cell evaluation; without one, run cells read their
  // computed or stored value.
  void set_cell_evaluation(CellEvaluation* evaluation) { cell_evaluation_ = evaluation; }

  const model::Workbook& workbook() const { return workbook_; }
  const RunFormulas& run_formulas() const { return run.cells; }
  // The workbook's file-name text, none for a workbook without one.
  std::optional<std::string> file_name() const;
  bool pivot_is_current(std::uint64_t sheet, std::size_t pivot);
  core::Value cell_value(std::uint64_t sheet, std::uint32_t row, std::uint32_t col);
  // cell_value of the cell at `row` of a one-column range that many calls
  // read one cell of (the result column of a lookup): from the run's column
  // cache when the column holds plain values, else read the ordinary way.
  core::Value column_cell_value(std::uint64_t sheet, const core::RangeRef& column, std::uint32_t row);
  double now_serial() const { return now_; }
  double next_random();
  // Volatility is decided from formula texts elsewhere; nothing to do here.
  void note_volatile() {}
  std::optional<core::RangeRef> spill_range(std::uint64_t sheet, std::uint32_t row, std::uint32_t col);
  // rows x columns values, row by row.
  std::vector<core::Value> range_values(std::uint64_t sheet, const core::RangeRef& range);
  // The cells of `held` as a shared Array value with the shape of
  // `written` (which starts where `held` does and contains it): cells
  // beyond `held` read as Empty without being held. None when it cannot be
  // formed.
  std::optional<core::Value> range_array(std::uint64_t sheet, const core::RangeRef& held,
                                         const core::RangeRef& written);
  std::optional<core::RangeRef> used_range(std::uint64_t sheet);
  // Calls the visitor with each stored cell's value (formula cells brought up
  // to date) until it returns false; false when nothing was visited because
  // the range must be read another way.
  bool visit_stored_cells(std::uint64_t sheet, const core::RangeRef& range,
                          formula::FunctionRef<bool(const core::Value&)> visitor);
  // The same with each cell's position.
  bool visit_stored_cells_at(std::uint64_t sheet, const core::RangeRef& range,
                             formula::FunctionRef<bool(core::CellRef, const core::Value&)> visitor);
  // Sum and count of the numbers of a range from the per-run caches; none
  // when the caches cannot serve it.
  std::optional<std::pair<double, std::uint64_t>> running_total(std::uint64_t sheet, const core::RangeRef& range);
  // A one-criterion COUNTIF, SUMIF, AVERAGEIF, MINIFS or MAXIFS from the
  // per-run caches; none when the call must be evaluated the ordinary way.
  std::optional<core::Value> criteria_aggregate(AggregateKind kind, const SheetRange& criteria_range,
                                                const functions::Criterion& criterion,
                                                const std::optional<SheetRange>& value_range);
  // Whether the per-run caches may serve a conditional aggregation over
  // these areas. The run's formulas in an area not yet cached are evaluated
  // first, as a read of the area would evaluate them: a formula cell feeds
  // the caches its computed value. False (the call then takes the ordinary
  // path) when one of them is under evaluation or stays pending.
  bool criteria_areas_cacheable(std::span<const AggArea> areas);
  // A SUMIFS, COUNTIFS, AVERAGEIFS, MINIFS or MAXIFS over (range, criterion)
  // pairs from the per-run caches; none when the call must be evaluated the
  // ordinary way.
  std::optional<core::Value> criteria_aggregate_pairs(AggregateKind kind, std::span<const AggCriteriaPair> pairs,
                                                      const std::optional<AggArea>& target);
  // The per-run aggregation caches, for inspection.
  const AggregationCaches& aggregation_caches() const { return aggregation_caches_; }
  // Trades the per-run caches for others (those a calculation state kept
  // from its last run, which describe this workbook's stored cells).
  void swap_aggregation_caches(AggregationCaches& other) { std::swap(aggregation_caches_, other); }
  bool take_lambda_step();
  void report_stack_exhausted() { run.stack_exhausted = true; }

  // Helpers shared with the run loop and the aggregation caches.
  const model::Sheet* sheet(std::uint64_t index) const;
  // The anchor of a spill of this run whose rectangle holds the cell and
  // whose array the run holds.
  std::optional<CellKey> spill_anchor_at(std::uint64_t sheet, std::uint32_t row, std::uint32_t col) const;
  // True when an array of this run spills from an anchor on the sheet.
  bool sheet_has_run_spill(std::uint64_t sheet) const;
  // True when an array of this run spills on the sheet, or a spill stored
  // on it is anchored at a run formula (its stored values may be stale):
  // the shortcuts that read stored cells only are declined there.
  bool sheet_spills_may_change(std::uint64_t sheet) const;
  // Empties the range cache (the run loop calls it when a spill changes).
  void clear_range_cache();
  // The formula at the key is to be evaluated again: what the aggregation
  // caches derived from its value is dropped.
  void forget_formula_value(const CellKey& key);
  // The largest range values of the run, for the state to keep (see
  // AggregationCaches::RangeValue), and those a run starts with.
  std::vector<AggregationCaches::RangeValue> range_values_to_keep() const;
  void adopt_range_values(std::vector<AggregationCaches::RangeValue> values);

  RunState run;
  // Where the conditional aggregations answered from the row-set cache
  // leave their memos; none when the run keeps none.
  CriteriaMemos* criteria_memos = nullptr;

 private:
  bool is_run_cell(const CellKey& key) const { return run.cells.count(key) != 0; }
  core::Value evaluate_run_cell(const CellKey& key);
  core::Value stored_value(std::uint64_t sheet, std::uint32_t row, std::uint32_t col) const;
  core::Value spill_element(const CellKey& anchor, std::uint32_t row, std::uint32_t col) const;
  // The source the per-run caches read: stored cells, with the run's
  // formulas read as their computed values.
  WorkbookCellSource cell_source() const;
  // Evaluates the pending run formulas of a one-column area the caches do
  // not hold yet; false when one is under evaluation or stays pending.
  bool settle_formulas_in(const AggArea& area);

  const model::Workbook& workbook_;
  std::uint64_t& random_state_;
  double now_;
  CellEvaluation* cell_evaluation_ = nullptr;

  std::unordered_map<std::uint64_t, std::optional<core::RangeRef>> used_ranges_;
  std::map<std::pair<std::uint64_t, std::size_t>, bool> pivot_current_;
  std::unordered_map<SheetRange, core::Value, SheetRangeHash> range_cache_;
  std::uint64_t range_cache_cells_ = 0;
  AggregationCaches aggregation_caches_;
  // Sheets with a stored spill anchored at a run formula.
  std::unordered_set<std::uint64_t> stale_spill_sheets_;
  // Where the last stored value read was found: formulas mostly read the
  // cells of the row below the last one's.
  mutable model::CellHint stored_hint_;
};

// True when a stored cell inside `rect` other than `anchor` has a formula or
// a non-empty value, so that an array anchored there cannot spill.
bool spill_blocked_by(const model::Sheet& sheet, const core::RangeRef& rect, core::CellRef anchor);

}  // namespace tabloom::calc
