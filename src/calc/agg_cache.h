// Per-run aggregation caches of a recalculation: running totals (a SUM whose
// range grows by a row per formula), the values of plain one-column ranges,
// the matching rows of one-criterion COUNTIF/SUMIF/AVERAGEIF/MINIFS/MAXIFS
// calls, and the matching rows of each (range, criterion) pair of the
// SUMIFS/COUNTIFS/AVERAGEIFS/MINIFS/MAXIFS calls. Every request may be
// declined (none or false); the caller then computes the same result the
// ordinary way. The caches read cells only through an AggCellSource, never
// evaluating a formula (a formula cell is read as its value once that value
// is settled for the run, else the request is declined), and keep no
// reference into themselves across a call to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "calc/cell_key.h"
#include "core/addr.h"
#include "core/value.h"
#include "formula/ast.h"
#include "functions/criteria.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::calc {

class RunCells;

// The kind of a cached conditional aggregation: COUNTIF, SUMIF, AVERAGEIF,
// MINIFS, MAXIFS.
enum class AggregateKind : std::uint8_t { Count = 0, Sum = 1, Average = 2, Min = 3, Max = 4 };

inline constexpr std::uint64_t kColumnCacheMaxValues = 4'194'304;
inline constexpr std::size_t kCriteriaCacheMaxEntries = 128;
inline constexpr std::uint64_t kCriteriaCacheMaxRows = 1'048'576;
// The bytes the row sets of criteria pairs may hold (lists, bitsets, keys and
// a fixed charge per entry); a row set beyond it serves its call only.
inline constexpr std::uint64_t kCriteriaRowSetMaxBytes = 256ULL * 1024 * 1024;
// The most (range, criterion) pairs one call may bring to the row-set cache.
inline constexpr std::size_t kCriteriaMaxPairs = 127;
// The most column cells and row-set bytes a calculation state keeps from
// one run to the next.
inline constexpr std::uint64_t kKeptColumnCacheMaxValues = 1'048'576;
inline constexpr std::uint64_t kKeptRowSetMaxBytes = 64ULL * 1024 * 1024;
// The range values (with the lookup aids built over them) a state keeps
// from one run to the next: the largest, of at least kKeptRangeMinCells
// cells each, up to this many cells and entries.
inline constexpr std::uint64_t kKeptRangeMaxCells = 2'097'152;
inline constexpr std::uint64_t kKeptRangeMinCells = 1024;
inline constexpr std::size_t kKeptRangeMaxEntries = 16;

// What the caches read: the workbook's stored cells and two facts of the run.
class AggCellSource {
 public:
  virtual ~AggCellSource() = default;
  // Circular references are iterated in this run.
  virtual bool iterative() const = 0;
  virtual bool sheet_exists(std::uint64_t sheet) const = 0;
  // An array computed in this run spills from an anchor on the sheet.
  virtual bool sheet_has_run_spill(std::uint64_t sheet) const = 0;
  // A merged range, a table or a stored spill rectangle of the sheet meets the range.
  virtual bool range_meets_structures(std::uint64_t sheet, const core::RangeRef& range) const = 0;
  // An entry of the sheet's spilled values lies inside the range.
  virtual bool has_spilled_value_in(std::uint64_t sheet, const core::RangeRef& range) const = 0;
  // The stored cells of the range in store order, with their stored values
  // (never evaluated) and whether they hold a formula, until the visitor
  // returns false. A missing sheet visits nothing.
  using Visitor = formula::FunctionRef<bool(core::CellRef, const core::Value&, bool)>;
  virtual void visit_stored(std::uint64_t sheet, const core::RangeRef& range, Visitor visitor) const = 0;
  // What the formula cell at `pos` reads as in this run when that is known
  // without evaluating anything: the value a run formula was computed to,
  // or `stored` (the cell's stored value, as visited) for a formula the run
  // does not evaluate. Null while a run formula is pending or under
  // evaluation, and for every formula of a source that knows no run.
  virtual const core::Value* settled_formula_value(std::uint64_t sheet, core::CellRef pos,
                                                   const core::Value& stored) const {
    (void)sheet;
    (void)pos;
    (void)stored;
    return nullptr;
  }
};

// The source over a workbook's sheets; the run's spills are reported by the
// caller's function. Given the run's formulas, formula cells read as their
// settled values.
class WorkbookCellSource final : public AggCellSource {
 public:
  WorkbookCellSource(const model::Workbook& workbook, bool iterative,
                     std::function<bool(std::uint64_t)> sheet_has_run_spill, const RunCells* run_cells = nullptr)
      : workbook_(workbook), iterative_(iterative), run_spill_(std::move(sheet_has_run_spill)), run_cells_(run_cells) {}

  bool iterative() const override { return iterative_; }
  bool sheet_exists(std::uint64_t sheet) const override;
  bool sheet_has_run_spill(std::uint64_t sheet) const override { return run_spill_(sheet); }
  bool range_meets_structures(std::uint64_t sheet, const core::RangeRef& range) const override;
  bool has_spilled_value_in(std::uint64_t sheet, const core::RangeRef& range) const override;
  void visit_stored(std::uint64_t sheet, const core::RangeRef& range, Visitor visitor) const override;
  const core::Value* settled_formula_value(std::uint64_t sheet, core::CellRef pos,
                                           const core::Value& stored) const override;

 private:
  const model::Workbook& workbook_;
  bool iterative_;
  std::function<bool(std::uint64_t)> run_spill_;
  const RunCells* run_cells_;
};

// One rectangle on one sheet.
struct AggArea {
  std::uint64_t sheet = 0;
  core::RangeRef range;
};

// The values of rows [first, end) of one column: Empty, then each stored
// cell's value, a formula cell's its settled value. None when the sheet
// does not exist, a spilled value lies there or a formula's value is not
// settled yet (then `unsettled`, when given, is set); first >= end gives an
// empty list. The rows of formula cells are appended to `formula_rows`
// when given.
std::optional<std::vector<core::Value>> read_plain_column_rows(const AggCellSource& source,
                                                               std::uint64_t sheet, std::uint32_t col,
                                                               std::uint32_t first, std::uint32_t end,
                                                               bool* unsettled = nullptr,
                                                               std::vector<std::uint32_t>* formula_rows = nullptr);

// One (criteria range, criterion) pair of a conditional aggregation; the
// criterion is borrowed for the call.
struct AggCriteriaPair {
  AggArea range;
  const functions::Criterion* criterion = nullptr;
};

// The sheet exists, no merged range, table or stored spill rectangle meets
// the range, no spilled value lies inside it and no array of this run
// spills on the sheet.
bool is_plain_range(const AggCellSource& source, std::uint64_t sheet, const core::RangeRef& range);

class AggregationCaches {
 public:
  // `row_set_budget`: the bytes the row sets of criteria pairs may hold.
  explicit AggregationCaches(std::uint64_t row_set_budget = kCriteriaRowSetMaxBytes)
      : row_set_budget_(row_set_budget) {}

  // Sum and count of the numbers stored in the range, continuing the longest
  // total already known for the same first row and columns. None in
  // iterative mode, on a sheet where an array of this run spills, or when
  // the range holds a formula, an error or a spilled value.
  std::optional<std::pair<double, std::uint64_t>> running_total(const AggCellSource& source,
                                                                std::uint64_t sheet,
                                                                const core::RangeRef& range);

  // COUNTIF (no value range), SUMIF, AVERAGEIF, MINIFS, MAXIFS (with one)
  // over one-column plain ranges; none when the call must be evaluated the
  // ordinary way.
  std::optional<core::Value> criteria_aggregate(const AggCellSource& source, AggregateKind kind,
                                                const AggArea& criteria_range,
                                                const functions::Criterion& criterion,
                                                const std::optional<AggArea>& value_range);

  // Whether criteria_aggregate_pairs may serve a call over these areas (the
  // criteria ranges and the target): a run that is not iterative, one
  // column each with the same number of rows (1 to 1,048,576), every area
  // plain and held in the column cache (widened as needed), every formula
  // cell in them settled (the caller settles them first: a column refused
  // earlier for a formula not yet settled is read again). Reads stored cells
  // and settled values only and evaluates nothing.
  bool criteria_areas_cacheable(const AggCellSource& source, std::span<const AggArea> areas);

  // SUMIFS, AVERAGEIFS, MINIFS, MAXIFS (with a target) and COUNTIFS (without)
  // over 1 to kCriteriaMaxPairs pairs whose areas pass
  // criteria_areas_cacheable: the target's values at the rows every pair
  // matches, in ascending row order, with the arithmetic of the ordinary
  // path. The row sets at hand are intersected, smallest first; a pair met
  // for the first time only tests the rows they select (unless no pair has
  // a row set yet: the first pair then gets one), and gets its own row set
  // when met again. Row sets are kept while the row-set budget allows. None
  // when the call must be evaluated the ordinary way.
  std::optional<core::Value> criteria_aggregate_pairs(const AggCellSource& source, AggregateKind kind,
                                                      std::span<const AggCriteriaPair> pairs,
                                                      const std::optional<AggArea>& target);

  // Widens the cached span of the column to cover rows r1 to r2; false when
  // the column holds spilled values or formulas whose values are not
  // settled, or the budget is spent. A column refused for a formula not yet
  // settled stays refused for the run (a read of each cell costs less than
  // reading the column again and again while its formulas are evaluated one
  // by one), unless `retry_unsettled`: the caller has settled its formulas.
  bool extend_column_cache(const AggCellSource& source, std::uint64_t sheet, std::uint32_t col,
                           std::uint32_t r1, std::uint32_t r2, bool retry_unsettled = false);
  // Whether a formula gave a cached value of the column in rows r1 to r2;
  // none when the column does not hold them.
  std::optional<bool> column_has_formula_in(std::uint64_t sheet, std::uint32_t col, std::uint32_t r1,
                                            std::uint32_t r2) const;
  // The cached value of one cell; none when its column does not hold it.
  std::optional<core::Value> cached_cell(std::uint64_t sheet, std::uint32_t row, std::uint32_t col) const {
    if (auto slice = cached_column_slice(sheet, col, row, row)) return slice->front();
    return std::nullopt;
  }
  // Rows r1 to r2 of the cached column; valid until the next extension.
  std::optional<std::span<const core::Value>> cached_column_slice(std::uint64_t sheet, std::uint32_t col,
                                                                  std::uint32_t r1, std::uint32_t r2) const;
  // The fast path of range values: a copy of a one-column range of at least
  // two rows from the column cache, on a sheet where no array of this run
  // spills.
  std::optional<std::vector<core::Value>> column_values(const AggCellSource& source, std::uint64_t sheet,
                                                        const core::RangeRef& range);
  // The cell at `row` of the one-column range from the column cache, which
  // takes in the whole range at the second request for its column (a single
  // read is cheaper served alone); none when the cell must be read the
  // ordinary way: the column holds formulas or spilled values, an array of
  // this run spills on the sheet, or the budget is spent.
  std::optional<core::Value> plain_column_cell(const AggCellSource& source, std::uint64_t sheet,
                                               const core::RangeRef& column, std::uint32_t row);

  // Brings the caches up to date with a stored cell that changed after they
  // were filled: `plain` is its value now (Empty when cleared), null when it
  // holds a formula. A cached column takes the value in place, and so do
  // the row sets over it (each criterion tests the new value); the matching
  // rows and running totals over the cell are dropped, to be computed again
  // when asked for. A formula drops the column and all that was derived
  // from the cell.
  void note_changed_cell(std::uint64_t sheet, std::uint32_t row, std::uint32_t col, const core::Value* plain);
  // Brings caches kept from an earlier run up to date with the formulas a
  // new run evaluates again: a cached column holding one of them (or refused
  // for one) is dropped with the row sets and matching rows read from it.
  void forget_recomputed(const RunCells& cells);

  // The values of whole ranges a run read (Arrays, with the lookup aids
  // they carry), kept for the next run: a changed cell or a recomputed
  // formula inside a range drops it, as above.
  struct RangeValue {
    AggArea area;
    core::Value value;
  };
  void keep_range_values(std::vector<RangeValue> values) { range_values_ = std::move(values); }
  std::vector<RangeValue> take_range_values() { return std::exchange(range_values_, {}); }
  std::size_t kept_range_count() const { return range_values_.size(); }

  std::uint64_t column_cache_cells() const { return column_cache_cells_; }
  std::size_t criteria_cache_entries() const { return criteria_cache_.size(); }
  std::uint64_t criteria_cache_rows() const { return criteria_cache_rows_; }
  std::size_t row_set_entries() const { return row_sets_.size(); }
  std::uint64_t row_set_bytes() const { return row_set_bytes_; }

 private:
  struct TotalKey {
    std::uint64_t sheet;
    std::uint32_t first_row;
    std::uint32_t first_col;
    std::uint32_t last_col;
    bool operator==(const TotalKey&) const = default;
  };
  struct TotalKeyHash {
    std::size_t operator()(const TotalKey& k) const;
  };
  struct ColumnKey {
    std::uint64_t sheet;
    std::uint32_t col;
    bool operator==(const ColumnKey&) const = default;
  };
  struct ColumnKeyHash {
    std::size_t operator()(const ColumnKey& k) const;
  };
  // Invalid entries keep no values; `unsettled` ones were refused for a
  // formula whose value was not settled yet.
  struct ColumnEntry {
    bool valid = true;
    std::uint32_t first_row = 0;
    std::vector<core::Value> values;
    bool unsettled = false;
    // The rows of the values that formulas gave, ascending.
    std::vector<std::uint32_t> formula_rows;
  };
  struct CriteriaKey {
    core::RangeRef range;
    std::uint64_t sheet;
    std::string criterion;
    bool operator==(const CriteriaKey&) const = default;
  };
  struct CriteriaKeyHash {
    std::size_t operator()(const CriteriaKey& k) const;
  };
  using Total = std::optional<std::pair<double, std::uint64_t>>;
  // The matching offsets of one pair: an ascending list when few rows
  // match, else one bit per row of the range; with the pair's criterion, so
  // that a changed cell of the range can be tested again in place.
  struct RowSet {
    std::uint32_t count = 0;  // matching rows
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint64_t> bits;
    std::optional<functions::Criterion> criterion;
    bool dense() const { return !bits.empty(); }
    bool contains(std::uint32_t offset) const { return ((bits[offset >> 6] >> (offset & 63)) & 1U) != 0; }
    // Whether the row at `offset` matches; the list is searched.
    bool selects(std::uint32_t offset) const;
    // Sets whether the row at `offset` matches.
    void set_selected(std::uint32_t offset, bool selected);
  };

  std::optional<std::vector<std::uint32_t>> matching_offsets(const AggCellSource& source,
                                                             const AggArea& criteria_range,
                                                             const functions::Criterion& criterion);

  // Everything that decides what a criterion matches, so that equal keys
  // always select the same rows.
  static std::string criterion_key(const functions::Criterion& c);
  // The rows of the slice the criterion matches, kept under `key` when the
  // budget allows (else held in `spare` for this call).
  const RowSet* build_row_set(CriteriaKey key, std::span<const core::Value> slice,
                              const functions::Criterion& criterion, RowSet& spare);
  // Charges `bytes` to the row-set budget; false (nothing charged) when
  // they do not fit.
  bool charge_row_set_bytes(std::uint64_t bytes);
  // What a kept row set is charged.
  static std::uint64_t row_set_charge(const CriteriaKey& key, const RowSet& set);

  std::unordered_map<TotalKey, std::map<std::uint32_t, Total>, TotalKeyHash> running_totals_;
  std::unordered_map<ColumnKey, ColumnEntry, ColumnKeyHash> column_cache_;
  std::uint64_t column_cache_cells_ = 0;
  // Single-cell requests of columns not yet cached, by column.
  std::unordered_map<ColumnKey, std::uint32_t, ColumnKeyHash> column_cell_requests_;
  std::unordered_map<CriteriaKey, std::vector<std::uint32_t>, CriteriaKeyHash> criteria_cache_;
  std::uint64_t criteria_cache_rows_ = 0;
  std::unordered_map<CriteriaKey, RowSet, CriteriaKeyHash> row_sets_;
  // Pairs met once without a row set: only the rows other pairs select were
  // tested. The second meeting computes the row set.
  std::unordered_set<CriteriaKey, CriteriaKeyHash> pairs_seen_;
  std::uint64_t row_set_bytes_ = 0;
  std::uint64_t row_set_budget_;
  std::vector<RangeValue> range_values_;
};

}  // namespace tabloom::calc
