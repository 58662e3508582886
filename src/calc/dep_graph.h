// The dependency graph of the calculation engine: the precedents recorded
// for every formula cell, the indexes that find the formulas reading a cell
// or a range (single-cell edges, row spans per column band, rectangles per
// sheet), runs of same-shape formulas down a column or across a row recorded
// once, volatile
// marks, and collect_precedents, which turns a formula into the ranges it
// reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "calc/context.h"
#include "calc/flat_table.h"
#include "calc/run_shape.h"
#include "calc/span_index.h"
#include "core/addr.h"
#include "formula/ast.h"

namespace tabloom::formula {
class Expr;
}  // namespace tabloom::formula

namespace tabloom::model {
struct Workbook;
class SavedFormula;
}  // namespace tabloom::model

namespace tabloom::calc {

// What is recorded for one formula cell.
struct FormulaPrecedents {
  std::vector<SheetRange> ranges;  // in the order found, duplicates allowed
  bool is_volatile = false;        // evaluated in every recalculation

  bool operator==(const FormulaPrecedents&) const = default;
};

// The ranges a formula at (sheet, row, col) reads; none when its text does
// not parse. Uses the cached syntax tree when there is one.
std::optional<FormulaPrecedents> collect_precedents(const model::SavedFormula& formula,
                                                    const model::Workbook& workbook, std::uint64_t sheet,
                                                    std::uint32_t row, std::uint32_t col);
// The same for a parsed tree.
FormulaPrecedents collect_precedents(const formula::Expr& tree, const model::Workbook& workbook,
                                     std::uint64_t sheet, std::uint32_t row, std::uint32_t col);

// Ranges up to this many columns wide are indexed per column band; wider
// ones (whole rows included) go to the sheet's rectangle index.
inline constexpr std::uint32_t kMaxBandColumns = 64;

// The visited state of one dirty-closure computation: create it empty, pass
// it to every DependencyGraph::collect_dependents_once of that computation,
// then discard it. Only valid while the graph is not changed.
class ClosureMarks {
 public:
  ClosureMarks() = default;

 private:
  friend class DependencyGraph;
  std::unordered_map<std::uint32_t, detail::IndexMarks<detail::RowPayload>> bands_;
  std::unordered_map<std::uint64_t, detail::IndexMarks<detail::RectPayload>, detail::SheetIndexHash> sheets_;
  // Per run, the member rows (columns across a row) reported so far: first
  // -> last.
  std::unordered_map<std::uint32_t, std::map<std::uint32_t, std::uint32_t>> runs_;
  // Per formula id, whether claimed (DependencyGraph::claim_once and
  // collect_new_dependents); sized on first use.
  std::vector<std::uint8_t> formulas_;
};

// Takes the members first..last of one run (rows of column `line`, or
// columns of row `line` when `across`) that a closure reports, in place of
// their keys one by one.
using RunMembersSink = formula::FunctionRef<void(std::uint64_t sheet, bool across, std::uint32_t line,
                                                 std::uint32_t first, std::uint32_t last)>;

// Counts of the graph's indexes, for tests and measurements.
using SpanIndexStats = detail::SpanIndexStats;

// Formulas are held under 32-bit ids. A precedent of one cell is a hash
// edge; one of up to 64 columns is a row span in the index of its exact
// column band (every column lists the bands over it), so a 64-column SUM
// filled down a million rows costs one span per formula, not 64; a wider
// one is a rectangle in its sheet's index, filtered by column when queried.
//
// Formulas added with add_formula_in_run may share one run record: a block of
// rows of one column whose precedents are the same ranges relative to each
// row (a formula filled down), or a block of columns of one row whose
// precedents are the same ranges relative to each column (a formula filled
// across). A run costs one span per distinct precedent, whatever its length,
// and its members are found by arithmetic; editing a member splits the run.
// A cell is a member of at most one run; where both would do, the run down
// the column is preferred.
class DependencyGraph {
 public:
  // How add_formula_joining recorded a formula.
  enum class Joined : std::uint8_t { None, Above, Left };

  DependencyGraph() = default;

  // Records the formula at `key`, replacing any earlier record.
  void add_formula(const CellKey& key, const FormulaPrecedents& precedents);
  // The same, except that the formula joins the run of the cell just above
  // (or forms one with it) when its precedents are that cell's moved down
  // one row: fixed rows the same, relative ones one more; a cell above that
  // is a member of a run across its row is taken out of that run for it.
  // Failing that, and when `across` allows, it joins the run across its row
  // ending just left of it (or forms one with a plain formula there) when
  // its precedents are that cell's moved right one column. Cells added in
  // row order thus share one record down a column or across a row.
  Joined add_formula_joining(const CellKey& key, const FormulaPrecedents& precedents, bool across = true);
  // add_formula_joining with both directions; true when the formula shares
  // a record of a neighbour.
  bool add_formula_in_run(const CellKey& key, const FormulaPrecedents& precedents) {
    return add_formula_joining(key, precedents) != Joined::None;
  }
  // Adds `key` to the run ending just above it, with that run's precedents
  // taken at key's row, when they are all on the sheet there; false
  // (nothing recorded) otherwise. For a caller who knows the formula reads
  // exactly those; `key` must hold no record. `hint` caches the run between
  // calls (start with detail::kNoValue).
  bool extend_run_below(const CellKey& key, std::uint32_t& hint) { return extend_run_after(false, key, hint); }
  // The same for the run across key's row ending just left of it.
  bool extend_run_right(const CellKey& key, std::uint32_t& hint) { return extend_run_after(true, key, hint); }
  // Joins the record at `key` (a plain formula or the last member of a run)
  // with the one just below it (a plain formula or the first member of a
  // run) when the lower one's precedents are the upper one's moved down row
  // by row, as filling down would give; a member of a run across its row
  // is taken out of it for that. For an edited block of rows whose cells
  // below were recorded earlier. True when joined.
  bool join_with_below(const CellKey& key);
  // The same across: joins the record at `key` (a plain formula or the last
  // member of a run across its row) with the one just right of it (a plain
  // formula or the first member of a run across). Members of runs down a
  // column are left where they are.
  bool join_with_right(const CellKey& key);
  // Forgets the formula at `key`; no-op without a record.
  void remove_formula(const CellKey& key);
  // Compacts the indexes changed since the last flush. Queries are correct
  // without it; it keeps them fast.
  void flush();
  // The members that splitting a run has left as plain records since the
  // last call or flush (some may have been changed since): cells whose
  // neighbours a caller may want to join them with.
  std::vector<CellKey> take_left_alone() { return std::exchange(left_alone_, {}); }

  bool contains(const CellKey& key) const;
  // Whether `key` holds a record of its own, not a run's.
  bool holds_plain_record(const CellKey& key) const { return find_id(key) != detail::kNoValue; }
  std::size_t formula_count() const { return key_index_.size() + run_members_; }
  // Every formula key, ascending.
  std::vector<CellKey> formula_keys() const;

  // The query operations append to `out` and never clear it; a formula may
  // be appended more than once.
  // The formulas that read the cell.
  void dependents_of(std::uint64_t sheet, std::uint32_t row, std::uint32_t col,
                     std::vector<CellKey>& out) const;
  // The same within one dirty closure: every indexed span is reported at
  // most once per `marks`.
  void collect_dependents_once(std::uint64_t sheet, std::uint32_t row, std::uint32_t col, ClosureMarks& marks,
                               std::vector<CellKey>& out) const;
  // The same, except that every formula is appended at most once per
  // `marks` over all calls, and counts as claimed: the visited set of a
  // dirty closure.
  void collect_new_dependents(std::uint64_t sheet, std::uint32_t row, std::uint32_t col, ClosureMarks& marks,
                              std::vector<CellKey>& out) const;
  // The same, except that the members of runs go to `runs` (claimed as
  // well) instead of `out`.
  void collect_new_dependents(std::uint64_t sheet, std::uint32_t row, std::uint32_t col, ClosureMarks& marks,
                              std::vector<CellKey>& out, RunMembersSink runs) const;
  // The same for every cell of `range` at once, with the members of runs
  // handed to `runs`; and a run that reads its own line (a chain down a
  // column) is followed along itself in one step: with the members that
  // read the range go those the run leads on to by itself, up to its end
  // (or its start). The dirty closure of an edit at the head of a chain
  // thus costs one query for the whole chain.
  void collect_new_dependents_of_range(std::uint64_t sheet, const core::RangeRef& range, ClosureMarks& marks,
                                       std::vector<CellKey>& out, RunMembersSink runs) const;
  // True when `key` holds a formula not yet claimed or appended under
  // `marks` by collect_new_dependents; it is claimed now.
  bool claim_once(const CellKey& key, ClosureMarks& marks) const;
  // The formulas that read any cell of the range.
  void dependents_of_range(std::uint64_t sheet, const core::RangeRef& range, std::vector<CellKey>& out) const;

  // A copy of the recorded ranges; empty without a record.
  std::vector<SheetRange> precedents_of(const CellKey& key) const;

  bool is_volatile(const CellKey& key) const;
  std::size_t volatile_count() const { return volatile_.size() + volatile_run_members_; }
  // Every volatile formula key, ascending.
  std::vector<CellKey> volatile_keys() const;

  // ---- measurements ----
  // The index of the row spans over exactly columns col_start..col_end.
  std::optional<SpanIndexStats> band_index_stats(std::uint64_t sheet, std::uint32_t col_start,
                                                 std::uint32_t col_end) const;
  std::optional<SpanIndexStats> rect_index_stats(std::uint64_t sheet) const;
  std::size_t band_index_count() const { return band_ids_.size(); }
  std::size_t rect_index_count() const { return rect_spans_.size(); }
  // Number of (cell, formula) single-cell edges.
  std::size_t cell_edge_count() const { return cell_edge_count_; }
  // Number of run records, and of the formulas they hold; of those the runs
  // across rows.
  std::size_t run_count() const { return runs_.size() - free_runs_.size(); }
  std::size_t run_member_count() const { return run_members_; }
  std::size_t across_run_count() const { return across_runs_; }
  std::size_t across_run_member_count() const { return across_members_; }
  // Heap bytes held by the graph (by capacity; ordered-set nodes estimated).
  std::size_t memory_bytes() const;

 private:
  struct BandEntry {  // one range of at most kMaxBandColumns columns
    std::uint64_t sheet;
    std::uint32_t col_start, col_end, row_start, row_end;
    auto operator<=>(const BandEntry&) const = default;
  };
  struct RectEntry {
    std::uint64_t sheet;
    std::uint32_t row_start, row_end, col_start, col_end;
    auto operator<=>(const RectEntry&) const = default;
  };
  struct Classified {
    std::vector<CellKey> cells;
    std::vector<BandEntry> bands;
    std::vector<RectEntry> rects;
  };
  // The row spans of every precedent over exactly columns col_start..col_end.
  struct Band {
    std::uint64_t sheet = 0;
    std::uint32_t col_start = 0;
    std::uint32_t col_end = 0;
    bool live = false;
    bool touched = false;
    detail::SpanIndex<detail::RowPayload> index;
  };
  struct BandKey {
    std::uint64_t sheet;
    std::uint32_t col_start, col_end;
    bool operator==(const BandKey&) const = default;
  };
  struct BandKeyHash {
    std::size_t operator()(const BandKey& k) const {
      return static_cast<std::size_t>(
          fx_hash_add(fx_hash_add(fx_hash_add(0, k.sheet), k.col_start), k.col_end));
    }
  };
  // Positions first..last along one line: rows of column `line` (a run
  // down), or columns of row `line` (a run across). Each member is a formula
  // whose precedents are `shape` at its position; a run across keeps its
  // shape transposed (rows as columns), so the same arithmetic serves both.
  // Its spans in the indexes cover the members up to indexed_last (at or
  // past last; past it while the run grows, so that growing re-indexes only
  // at every doubling; flush makes it exact).
  struct Run {
    std::uint64_t sheet = 0;
    std::uint32_t line = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t indexed_last = 0;
    bool live = false;
    bool is_volatile = false;
    bool grown = false;  // listed in grown_runs_
    bool across = false;
    std::vector<detail::RunRange> shape;

    CellKey member(std::uint32_t pos) const {
      return across ? CellKey{sheet, line, pos} : CellKey{sheet, pos, line};
    }
    std::uint32_t position(const CellKey& key) const { return across ? key.col : key.row; }
    // The precedent `i` of the member at `pos`, in sheet coordinates.
    SheetRange precedent(std::size_t i, std::uint32_t pos) const {
      const SheetRange r = shape[i].at(pos);
      return across ? detail::transposed(r) : r;
    }
  };
  using LineRuns = std::unordered_map<std::pair<std::uint64_t, std::uint32_t>, std::map<std::uint32_t, std::uint32_t>,
                                      detail::SheetColumnHash>;
  struct IdSlot {  // key_index_: the key itself lives in keys_[id]
    std::uint32_t id = detail::kNoValue;
    std::uint32_t tag = 0;
    bool is_empty() const { return id == detail::kNoValue; }
    std::uint64_t hash() const { return std::uint64_t{tag} << 32; }
  };

  static constexpr std::uint8_t kLive = 1;
  static constexpr std::uint8_t kVolatile = 2;
  static constexpr std::uint8_t kWideSheets = 4;                // ranges kept in wide_ranges_
  static constexpr std::uint32_t kListBit = 0x80000000u;        // in cell_edges_ values
  static constexpr std::uint32_t kSingleCellBit = 0x80000000u;  // in range_words_
  // A span payload with this bit names precedent (payload & kRunRangeMask)
  // of run ((payload & ~kRunBit) >> kRunRangeBits), not a formula id.
  static constexpr std::uint32_t kRunBit = 0x80000000u;
  static constexpr std::uint32_t kRunRangeBits = 6;
  static constexpr std::uint32_t kRunRangeMask = (1u << kRunRangeBits) - 1;
  static constexpr std::uint32_t kMaxRuns = 1u << (31 - kRunRangeBits);

  std::uint32_t find_id(const CellKey& key) const;
  std::uint32_t allocate_id(const CellKey& key);
  // Removes every edge and span of the formula and releases its ranges.
  void remove_edges(std::uint32_t id);
  void classify(const std::vector<SheetRange>& ranges, Classified& out) const;
  void store_ranges(std::uint32_t id, const std::vector<SheetRange>& ranges);
  void load_ranges(std::uint32_t id, std::vector<SheetRange>& out) const;
  void add_cell_edge(const CellKey& cell, std::uint32_t id);
  void remove_cell_edge(const CellKey& cell, std::uint32_t id);
  std::uint32_t band_for(const BandEntry& e);
  std::uint32_t find_band(std::uint64_t sheet, std::uint32_t col_start, std::uint32_t col_end) const;
  void drop_band(std::uint32_t band);
  void touch_band(std::uint32_t band);
  void touch_sheet(std::uint64_t sheet);
  void compact_ranges();
  template <class F>
  void for_each_cell_dependent(const CellKey& cell, F&& f) const;
  // Appends the formulas of a span's payload whose precedent meets `area`
  // (a run's members found by arithmetic; the index has checked the rest).
  void append_payload(std::uint32_t payload, const core::RangeRef& area, std::vector<CellKey>& out) const;
  // The same within a closure for the cells of `area`: a run's members once
  // per `marks`. True when nothing of the payload is left to report under
  // `marks`. With `claim`, a plain formula is appended only when not yet
  // claimed. With `along`, a run whose members lie on the line `area` is a
  // piece of reports as well the members it leads on to by itself.
  bool append_payload_once(std::uint32_t payload, const core::RangeRef& area, std::uint64_t sheet,
                           ClosureMarks& marks, bool claim, bool along, std::vector<CellKey>& out,
                           const RunMembersSink* runs) const;
  bool claim_id(std::uint32_t id, ClosureMarks& marks) const;
  // Appends (when `out` is given; or hands to `runs`, when given) the
  // members at positions first..last of the run not yet reported under
  // `marks` and records them reported; their number.
  std::size_t report_run_rows(std::uint32_t run, std::int64_t first, std::int64_t last, ClosureMarks& marks,
                              std::vector<CellKey>* out, const RunMembersSink* runs = nullptr) const;
  void collect_once(std::uint64_t sheet, const core::RangeRef& area, ClosureMarks& marks, bool claim, bool along,
                    std::vector<CellKey>& out, const RunMembersSink* runs) const;
  // f(id) for every formula with a single-cell edge from a cell of `range`.
  template <class F>
  void for_each_cell_dependent_in(std::uint64_t sheet, const core::RangeRef& range, F&& f) const;
  // f(band) once for every band over a column of `range`.
  template <class F>
  void for_each_band_meeting(std::uint64_t sheet, const core::RangeRef& range, F&& f) const;

  // ---- runs (dep_runs.cpp) ----
  // Merges the members of every run (or of the volatile ones) into the
  // sorted keys.
  void merge_run_members(bool volatile_only, std::vector<CellKey>& sorted) const;
  // The run holding `key` (down a column or across a row), or kNoValue.
  std::uint32_t find_run(const CellKey& key) const;
  std::uint32_t find_run_in(bool across, const CellKey& key) const;
  LineRuns& line_runs(bool across) { return across ? row_runs_ : column_runs_; }
  const LineRuns& line_runs(bool across) const { return across ? row_runs_ : column_runs_; }
  // Whether up to `count` new runs fit under kMaxRuns.
  bool runs_fit(std::size_t count) const { return free_runs_.size() >= count || runs_.size() + count <= kMaxRuns; }
  // `shape` in the run's own frame (transposed across a row).
  std::uint32_t new_run(std::uint64_t sheet, bool across, std::uint32_t line, std::uint32_t first, std::uint32_t last,
                        bool is_volatile, std::vector<detail::RunRange> shape);
  void drop_run(std::uint32_t run);
  // Records positions first..last of the run's line under its shape again:
  // one run, or a plain record for a single position.
  void restore_members(const Run& run, std::uint32_t first, std::uint32_t last);
  // Adds or removes the run's spans for members first..indexed_last.
  void index_run(std::uint32_t run, bool add);
  // Takes the member at `pos` out of its run; what is left before and after
  // stays a run, or becomes a plain record when one formula is left.
  void split_run(std::uint32_t run, std::uint32_t pos);
  void extend_run(std::uint32_t run);
  // Re-indexes the runs grown since the last flush to their exact members.
  void tighten_runs();
  // How a formula at `key` (holding no record) with `ranges` (in the frame
  // of a run this way) would join the cell before it: extending the run
  // ending there, taking that cell out of a run across (for a run down), or
  // pairing with a plain formula there under `shape`.
  struct JoinPlan {
    enum Kind : std::uint8_t { None, Extend, Steal, Pair } kind = None;
    std::uint32_t run = detail::kNoValue;
    std::uint32_t at = 0;  // the position taken out of `run`
    std::vector<detail::RunRange> shape;
  };
  JoinPlan plan_join_before(bool across, const CellKey& key, const std::vector<SheetRange>& ranges, bool is_volatile);
  void apply_join_before(bool across, const CellKey& key, bool is_volatile, JoinPlan plan);
  // Joins `key` (holding no record) to its neighbour above or to the left.
  bool try_join_before(bool across, const CellKey& key, const FormulaPrecedents& precedents);
  // Joins the record at `key` with the whole run `later` (a copy of run
  // `later_run`) starting just after it, when they agree.
  bool join_runs(bool across, const CellKey& key, std::uint32_t later_run, Run& later);
  bool extend_run_after(bool across, const CellKey& key, std::uint32_t& hint);
  // Joins the record at `key` with the one after it, and goes on along the
  // line while each join may let the next cell join too.
  bool join_with_after(bool across, const CellKey& key);
  enum class JoinStep : std::uint8_t { None, Next, Done };
  JoinStep join_step(bool across, const CellKey& key);

  // Formula records by 32-bit id. The ranges of formula `id` are the words
  // range_words_[range_begin_[id]] onwards, range_size_[id] of them: per
  // range the sheet (top bit set for a single cell), then row and column of
  // a single cell, else start row, start column, end row, end column.
  std::vector<CellKey> keys_;
  std::vector<std::uint32_t> range_begin_;
  std::vector<std::uint32_t> range_size_;
  std::vector<std::uint8_t> flags_;
  std::vector<std::uint32_t> range_words_;
  std::size_t garbage_words_ = 0;
  // Ranges of formulas reading a sheet past 2^31 - 2, kept as given.
  std::unordered_map<std::uint32_t, std::vector<SheetRange>> wide_ranges_;
  std::vector<std::uint32_t> free_ids_;
  detail::FlatTable<IdSlot> key_index_;
  detail::U32Set volatile_;

  // Single-cell edges: a cell → one formula id, or kListBit | list index.
  detail::CellKeyTable cell_edges_;
  std::vector<detail::U32Set> edge_lists_;
  std::vector<std::uint32_t> free_lists_;
  std::size_t cell_edge_count_ = 0;

  // Column bands and the bands covering each (sheet, column).
  std::vector<Band> bands_;
  std::vector<std::uint32_t> free_bands_;
  std::unordered_map<BandKey, std::uint32_t, BandKeyHash> band_ids_;
  std::unordered_map<std::pair<std::uint64_t, std::uint32_t>, std::vector<std::uint32_t>,
                     detail::SheetColumnHash>
      column_bands_;
  std::vector<std::uint32_t> touched_bands_;

  // Rectangles wider than kMaxBandColumns, per sheet.
  std::unordered_map<std::uint64_t, detail::SpanIndex<detail::RectPayload>, detail::SheetIndexHash>
      rect_spans_;
  std::vector<std::uint64_t> touched_sheets_;

  // Runs by id; per (sheet, column) the runs down it by first row, and per
  // (sheet, row) the runs across it by first column.
  std::vector<Run> runs_;
  std::vector<std::uint32_t> free_runs_;
  LineRuns column_runs_;
  LineRuns row_runs_;
  std::vector<std::uint32_t> grown_runs_;
  std::vector<CellKey> left_alone_;
  std::size_t run_members_ = 0;
  std::size_t volatile_run_members_ = 0;
  std::size_t across_runs_ = 0;
  std::size_t across_members_ = 0;

  Classified scratch_;
  std::vector<SheetRange> scratch_ranges_;
  std::vector<SheetRange> scratch_turned_;  // precedents transposed
  std::vector<SheetRange> scratch_other_;   // a neighbour's precedents
};

}  // namespace tabloom::calc
