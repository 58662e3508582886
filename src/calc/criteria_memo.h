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

// The memos of a calculation state. They describe the workbook the state
// last calculated, so a copy of the state (which may be paired with another
// workbook) starts without any.
class CriteriaMemos {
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

  // The test of one edit of the cells `changed`, already written into the
  // workbook, which reads each cell it needs once. `before` holds what each
  // changed cell read as before the edit, where that is known (none
  // otherwise; an empty span knows nothing).
  class EditTest {
   public:
    EditTest(const CriteriaMemos& memos, const model::Workbook& workbook, std::span<const CellKey> changed,
             std::span<const std::optional<core::Value>> before = {})
        : memos_(memos), workbook_(workbook), changed_(changed), before_(before) {}
    // True when the formula at `key` has a memo and none of the changed
    // cells can change its value: none is the formula itself or a
    // criterion's cell, each changed cell of its ranges holds no formula,
    // and every row they fall in was selected by the criteria neither before
    // the edit nor after it (a changed criteria cell compared at its old
    // value and its new one, the others as stored).
    bool keeps_value(const CellKey& key);
    // How many memos keeps_value has tested.
    std::uint64_t tested() const { return tested_; }
    // Appends to `out` the members first..last of a run of formulas down
    // column `line` (across row `line` when `across`) for which
    // keeps_value may be false: those without a memo, and those whose memo
    // the index cannot rule out for some changed cell.
    void members_to_test(std::uint64_t sheet, bool across, std::uint32_t line, std::uint32_t first,
                         std::uint32_t last, std::vector<CellKey>& out);

   private:
    // The formulas with a memo that some changed cell may concern, found
    // through the index once per test, by column, then row.
    const std::vector<CellKey>& candidates();
    // The stored value of a cell with no formula and no spilled value over
    // it (Empty for a missing cell); none otherwise.
    const std::optional<core::Value>& plain_value(const CellKey& key);
    // What the cell read as before the edit: its old value when it changed
    // (none when unknown), else plain_value.
    std::optional<core::Value> value_before(const CellKey& key);
    // Whether every criterion matches the row at `offset` of the memo's
    // areas, before the edit or after it; true when a value is unknown.
    bool may_select(const CriteriaMemo& memo, std::uint32_t offset, bool before);

    const CriteriaMemos& memos_;
    const model::Workbook& workbook_;
    std::span<const CellKey> changed_;
    std::span<const std::optional<core::Value>> before_;
    std::vector<std::pair<CellKey, std::optional<core::Value>>> read_;
    std::optional<std::vector<CellKey>> candidates_;
    std::uint64_t tested_ = 0;
  };

 private:
  struct Table;
  std::unique_ptr<Table> table_;
};

}  // namespace tabloom::calc
