// What a formula that is one conditional aggregation answered from the
// row-set cache (SUMIFS, COUNTIFS and their kin with simple criteria) read
// at its last evaluation: its criteria ranges with the compiled criteria,
// its target and the one-cell references its criteria were built from.
// An edit that changes only target cells in rows the criteria do not match
// leaves such a formula's value as it is, so the edit need not evaluate it
// again: with 10,000 SUMIFS over one amount column, changing an amount
// evaluates only the formulas whose criteria select its row. The memos are
// indexed by their areas and by the operand of one equality criterion
// each, so that an edit finds the formulas whose criteria may select the
// changed row without testing every formula over the range.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "calc/agg_cache.h"
#include "calc/cell_key.h"
#include "functions/criteria.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::calc {

// At most this many formulas keep a memo; the rest are evaluated as usual.
inline constexpr std::size_t kMaxCriteriaMemos = 262'144;
// An edit of more cells than this evaluates every dependent as usual.
inline constexpr std::size_t kMaxMemoTestedChanges = 64;
// When the first sweep of an edit changes more cells than this (edited
// cells and formula values), every formula reading them is evaluated
// instead of testing the memos again.
inline constexpr std::size_t kMaxMemoRecheckChanges = 256;

// One memo: every area is a one-column range of the same height, as the
// row-set cache requires, written in full (blank tail rows included).
struct CriteriaMemo {
  struct Pair {
    AggArea range;
    functions::Criterion criterion;
  };
  std::vector<Pair> pairs;
  std::optional<AggArea> target;
  // The one-cell references of the criteria, placed at the formula's cell;
  // none of them held a formula.
  std::vector<CellKey> inputs;
};

// What an edit leaves for the memos to test again after its first sweep:
// the cells it changed, with what each read as before the edit where known.
struct MemoRecheck {
  std::vector<CellKey> changed;
  std::vector<std::optional<core::Value>> before;
};

// The memos of a calculation state. They describe the workbook the state
// last calculated, so a copy of the state (which may be paired with another
// workbook) starts without any.
class CriteriaMemos {
  struct Table;
  struct Entry;

 public:
  CriteriaMemos();
  CriteriaMemos(const CriteriaMemos&);
  CriteriaMemos& operator=(const CriteriaMemos&);
  CriteriaMemos(CriteriaMemos&&) noexcept;
  CriteriaMemos& operator=(CriteriaMemos&&) noexcept;
  ~CriteriaMemos();

  bool empty() const;
  std::size_t size() const;
  void clear();
  // Keeps the memo of the formula at `key` (replacing an older one) while
  // fewer than kMaxCriteriaMemos are kept.
  void record(const CellKey& key, CriteriaMemo memo);
  void forget(const CellKey& key);
  bool has(const CellKey& key) const;

  // When a test is made. Before the edit's run (Edit) a formula reads as
  // its stored value, the last run's, except a changed cell holding a
  // formula, which waits for the test after the first sweep (Recheck): by
  // then every formula of the sweep has its value, and the changed cells
  // are the edit's and the formulas whose value the sweep changed.
  enum class Phase : std::uint8_t { Edit, Recheck };

  // The test of one edit of the cells `changed`, already written into the
  // workbook, which reads each cell it needs once. `before` holds what each
  // changed cell read as before the edit, where that is known (none
  // otherwise; an empty span knows nothing).
  class EditTest {
   public:
    // candidates() looks at the rows of the first `searched` changed cells
    // only (all by default): the others were looked at before.
    EditTest(const CriteriaMemos& memos, const model::Workbook& workbook, std::span<const CellKey> changed,
             std::span<const std::optional<core::Value>> before = {}, Phase phase = Phase::Edit,
             std::size_t searched = SIZE_MAX)
        : memos_(memos),
          workbook_(workbook),
          changed_(changed),
          before_(before),
          phase_(phase),
          searched_(std::min(searched, changed.size())) {}
    // True when the formula at `key` has a memo and none of the changed
    // cells can change its value: none is the formula itself or a
    // criterion's cell, and every row they fall in was selected by the
    // criteria neither before the edit nor after it (a changed cell compared
    // at its old value and its new one, the others as they read now). In
    // the Edit phase a changed cell holding a formula is left to the
    // recheck.
    bool keeps_value(const CellKey& key);
    // How many memos keeps_value has tested.
    std::uint64_t tested() const { return tested_; }
    // Appends to `out` the members first..last of a run of formulas down
    // column `line` (across row `line` when `across`) for which
    // keeps_value may be false: those without a memo, and those whose memo
    // the index cannot rule out for some changed cell.
    void members_to_test(std::uint64_t sheet, bool across, std::uint32_t line, std::uint32_t first,
                         std::uint32_t last, std::vector<CellKey>& out);
    // The same for members reading a formula that is not a changed cell
    // (evaluated because what it reads changed): only those without a
    // memo, since the recheck tests the others.
    void members_without_memo(std::uint64_t sheet, bool across, std::uint32_t line, std::uint32_t first,
                              std::uint32_t last, std::vector<CellKey>& out);
    // The formulas with a memo whose value some changed cell may change,
    // as far as the index tells (keeps_value decides), by column, then row.
    const std::vector<CellKey>& candidates();

   private:
    void visit_members(std::uint64_t sheet, bool across, std::uint32_t line, std::uint32_t first,
                       std::uint32_t last, bool with_candidates, std::vector<CellKey>& out);
    // A changed cell that holds a formula, in the Edit phase.
    bool waits_for_recheck(const CellKey& key);
    // The stored value of a cell with no spilled value over it (Empty for a
    // missing cell), a formula's its last value; none for a cell waiting
    // for the recheck or with a spilled value.
    const std::optional<core::Value>& plain_value(const CellKey& key);
    // What the cell read as before the edit: its old value when it changed
    // (none when unknown), else plain_value.
    std::optional<core::Value> value_before(const CellKey& key);
    // Whether every criterion matches the row at `offset` of the memo's
    // areas, before the edit or after it; true when a value is unknown.
    bool may_select(const Entry& memo, std::uint32_t offset, bool before);

    const CriteriaMemos& memos_;
    const model::Workbook& workbook_;
    std::span<const CellKey> changed_;
    std::span<const std::optional<core::Value>> before_;
    Phase phase_;
    std::size_t searched_;
    std::vector<std::pair<CellKey, std::optional<core::Value>>> read_;
    std::optional<std::vector<CellKey>> candidates_;
    std::uint64_t tested_ = 0;
  };

 private:
  std::unique_ptr<Table> table_;
};

}  // namespace tabloom::calc
