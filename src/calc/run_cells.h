// The per-run tables of a recalculation keyed by cell, without a node or an
// allocation per entry: a set of cells and a map from a cell to a value over
// one flat open-addressing table each, and the run's formulas with their
// progress, which a run searches for every cell it reads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "calc/cell_key.h"
#include "calc/flat_table.h"
#include "core/value.h"
#include "model/cell.h"

namespace tabloom::calc {

// A set of cells.
class CellSet {
 public:
  // True when the cell was not there before.
  bool insert(const CellKey& key) { return table_.emplace(key, 0).second; }
  std::size_t erase(const CellKey& key) { return table_.erase(key) ? 1 : 0; }
  std::size_t count(const CellKey& key) const { return table_.find(key) != nullptr ? 1 : 0; }
  std::size_t size() const { return table_.size(); }
  bool empty() const { return table_.size() == 0; }
  void clear() { table_.clear(); }
  // Room for n cells, kept while cells are erased.
  void reserve(std::size_t n) { table_.reserve(n); }
  // f(key) for every cell, in no particular order.
  template <class F>
  void for_each(F&& f) const {
    table_.for_each([&f](const CellKey& key, std::uint32_t) { f(key); });
  }

 private:
  detail::CellKeyTable table_;
};

// A map from a cell to a value. The table holds an index into a vector of
// values, whose slots are reused once taken.
class CellValueMap {
 public:
  // The value stored for the cell, or null; valid until the next insertion.
  const core::Value* find(const CellKey& key) const {
    const std::uint32_t* index = table_.find(key);
    return index == nullptr ? nullptr : &values_[*index];
  }
  std::size_t count(const CellKey& key) const { return table_.find(key) != nullptr ? 1 : 0; }
  void insert_or_assign(const CellKey& key, core::Value value) {
    const auto [index, inserted] = table_.emplace(key, next_slot());
    if (!inserted) {
      values_[*index] = std::move(value);
      return;
    }
    if (*index == values_.size()) {
      values_.push_back(std::move(value));
    } else {
      free_.pop_back();
      values_[*index] = std::move(value);
    }
  }
  // Removes the cell's value and hands it back.
  std::optional<core::Value> take(const CellKey& key) {
    const std::uint32_t* index = table_.find(key);
    if (index == nullptr) return std::nullopt;
    const std::uint32_t slot = *index;
    table_.erase(key);
    core::Value out = std::move(values_[slot]);
    values_[slot] = core::Value();
    free_.push_back(slot);
    return out;
  }
  std::size_t size() const { return table_.size(); }
  void reserve(std::size_t n) {
    table_.reserve(n);
    values_.reserve(n);
  }

 private:
  std::uint32_t next_slot() const {
    return free_.empty() ? static_cast<std::uint32_t>(values_.size()) : free_.back();
  }

  detail::CellKeyTable table_;
  std::vector<core::Value> values_;
  std::vector<std::uint32_t> free_;
};

// One formula of a run with its progress: under evaluation, and once
// computed, its value. A run formula not computed is still pending. A run
// holds one per formula it evaluates, so the marks ride in the low bits of
// the stored value's address (values are 8-byte aligned): 32 bytes a
// formula rather than 40. A formula stored unchecked has not yet been asked
// whether it has a tree (RunCells asks before it hands the cell out).
class RunCell {
 public:
  RunCell(const model::SavedFormula* saved, const core::Value* stored)
      : formula(saved), stored_bits_(reinterpret_cast<std::uintptr_t>(stored)) {}

  // Owned by the cell in the workbook, whose formulas a run does not change
  // (its write-back changes values only); may be null: the cell then reads
  // as stored. Held without a count, so storing a run's cells touches no
  // counter of a million formulas.
  const model::SavedFormula* formula = nullptr;
  core::Value value;  // valid when computed

  // The cell's stored value as the run found it, in the workbook's store
  // (whose cells a run does not add or remove, and whose blocks a write
  // copies rather than changes while another workbook shares them); null
  // when not known. The write-back compares with it instead of searching
  // the store once more.
  // (A kept run's cells may point where the value lay before its block was
  // copied; the run's KeptBlock says how far it moved.)
  const core::Value* stored() const { return reinterpret_cast<const core::Value*>(stored_bits_ & ~kMarks); }
  bool in_progress() const { return (stored_bits_ & kInProgress) != 0; }
  void set_in_progress(bool on) { set_mark(kInProgress, on); }
  bool unchecked() const { return (stored_bits_ & kUnchecked) != 0; }
  void set_unchecked(bool on) { set_mark(kUnchecked, on); }

 private:
  friend class RunCells;
  // Whether the cell is computed is this mark read against the table's
  // sense of it (RunCells::computed), which a table kept for another run
  // turns around to make every cell pending at once.
  bool done_mark() const { return (stored_bits_ & kComputed) != 0; }
  void set_done_mark(bool on) { set_mark(kComputed, on); }

  static constexpr std::uintptr_t kComputed = 1;
  static constexpr std::uintptr_t kInProgress = 2;
  static constexpr std::uintptr_t kUnchecked = 4;
  static constexpr std::uintptr_t kMarks = kComputed | kInProgress | kUnchecked;
  static_assert(alignof(core::Value) > kMarks, "the marks fit below a value's alignment");

  void set_mark(std::uintptr_t mark, bool on) { stored_bits_ = on ? (stored_bits_ | mark) : (stored_bits_ & ~mark); }

  std::uintptr_t stored_bits_ = 0;
};
static_assert(sizeof(RunCell) == 32, "a run formula's entry stays 32 bytes");

// The formulas a run evaluates, each with its progress, behind one lookup:
// a cell read during the run costs one search, whatever it asks (a run
// cell? computed? under evaluation?). Cells are stored before the run
// starts; pointers to them stay valid while no cell is stored.
//
// A formula may be stored unchecked (a walk over the store that meets it
// does not read it): whether its formula has a tree is asked when the cell
// is first looked up or taken up, which the evaluation reads anyway. One
// without a tree is then no run cell: every lookup misses it, as if it had
// never been stored, and take_up passes over it.
//
// A run stores its cells in row order and reads them mostly in that order,
// each formula near the one before: a search looks beside the last cell
// found first, then skips columns that hold no run cell, and only then
// searches the stored order by halves (cells stored in order) or a hash
// table, built when the cells came out of order or the searches by halves
// grow many.
//
// The keys may be borrowed from a sorted, duplicate-free list instead of
// copied: every key of the list then has a cell, one that is no run cell
// (as a formula without a tree) for a key stored without a formula.
class RunCells {
 public:
  // Stores the formula unless the cell has one already.
  void emplace(const CellKey& key, const model::SavedFormula* formula, const core::Value* stored = nullptr) {
    (void)append(key, formula, stored);
  }
  // Takes the keys of the cells from `keys`, sorted without duplicates,
  // which stays unchanged while the cells are used (until recycled or
  // replaced); no cell may be stored yet. The cells are then stored in the
  // list's order with emplace_at and emplace_unchecked_at, and
  // finish_borrowing gives a cell to the keys stored without one.
  void borrow_keys(const std::vector<CellKey>& keys) {
    borrowed_ = keys.data();
    borrowed_count_ = keys.size();
    cells_.reserve(keys.size());
  }
  // Stores the formula as the cell of the index-th borrowed key, after those
  // stored before.
  void emplace_at(std::size_t index, const model::SavedFormula* formula, const core::Value* stored) {
    pad_to(index);
    cells_.emplace_back(formula, stored);
    note_column(borrowed_[index]);
  }
  // As emplace_at, the formula (not null) asked for its tree only when the
  // cell is first looked up or taken up.
  void emplace_unchecked_at(std::size_t index, const model::SavedFormula* formula, const core::Value* stored) {
    pad_to(index);
    cells_.emplace_back(formula, stored).set_unchecked(true);
    note_column(borrowed_[index]);
  }
  void finish_borrowing() { pad_to(borrowed_count_); }
  // Cells stored with emplace, held keys and all, that lend their keys to
  // `list` and borrow them back from there, as if stored over it with
  // emplace_at: the list then holds the cells' keys, one for each cell, and
  // its former room comes back emptied. Nothing changes for cells that
  // already borrow their keys.
  std::vector<CellKey> lend_keys(std::vector<CellKey>& list) {
    if (borrowed_ != nullptr) return {};
    std::vector<CellKey> room = std::exchange(list, std::move(keys_));
    keys_ = std::vector<CellKey>();
    borrowed_ = list.data();
    borrowed_count_ = list.size();
    room.clear();
    return room;
  }
  // Stores a formula (not null) that is asked for its tree only when the
  // cell is first looked up or taken up, unless the cell has one already.
  void emplace_unchecked(const CellKey& key, const model::SavedFormula* formula, const core::Value* stored) {
    if (RunCell* cell = append(key, formula, stored)) cell->set_unchecked(true);
  }
  // The cell's entry, or null when the cell is not a run formula.
  RunCell* find(const CellKey& key) {
    const std::uint32_t index = locate(key);
    if (index == detail::kNoValue) return nullptr;
    RunCell& cell = cells_[index];
    return !cell.unchecked() || checks_out(cell) ? &cell : nullptr;
  }
  const RunCell* find(const CellKey& key) const { return const_cast<RunCells*>(this)->find(key); }
  std::size_t count(const CellKey& key) const { return find(key) != nullptr ? 1 : 0; }
  std::size_t size() const { return cells_.size(); }
  bool empty() const { return cells_.empty(); }
  void reserve(std::size_t n) {
    keys_.reserve(n);
    cells_.reserve(n);
  }

  // Forgets every cell, keeping the room the cells took (up to `max_kept`
  // cells), so that the next run of the same size writes to memory already
  // held instead of pages the system must first hand over.
  void recycle(std::size_t max_kept) {
    if (keys_.capacity() > max_kept || cells_.capacity() > max_kept) {
      *this = RunCells();
      return;
    }
    borrowed_ = nullptr;
    borrowed_count_ = 0;
    keys_.clear();
    cells_.clear();
    in_order_ = true;
    table_built_ = false;
    table_.clear();
    hint_ = 0;
    halving_searches_ = 0;
    columns_.clear();
    noted_ = false;
    far_sheets_ = false;
    in_progress_.clear();
    computed_ = 0;
    done_when_clear_ = false;
  }

  // Whether the cell holds its computed value.
  bool computed(const RunCell& cell) const { return cell.done_mark() != done_when_clear_; }

  // ---- a run's cells kept for the next run over the same keys ----
  // Stores the i-th cell again, as a walk would store the formula (null:
  // no run cell): pending, its tree asked for when first looked up.
  void restore_at(std::size_t i, const model::SavedFormula* formula, const core::Value* stored) {
    RunCell& cell = cells_[i];
    cell = RunCell(formula, formula != nullptr ? stored : nullptr);
    cell.set_unchecked(true);
    cell.set_done_mark(done_when_clear_);
    if (formula != nullptr) note_column(key_data()[i]);
  }
  // Makes every cell pending at once, without a write to any, once every
  // run cell is computed (and none under evaluation): the values computed
  // stay in the cells, unread, until computed again. Cells known to be no
  // run cell stay so; the others keep the answer about their tree.
  void make_all_pending() {
    done_when_clear_ = !done_when_clear_;
    computed_ = 0;
  }
  // Whether the i-th cell is a run cell whose formula has a tree, known as
  // every run cell is once taken up.
  bool is_run_cell(std::size_t i) const { return cells_[i].formula != nullptr && !cells_[i].unchecked(); }
  // The room of the held keys, unused while the keys are borrowed (taken
  // for another list of keys).
  std::vector<CellKey> take_key_room() {
    if (borrowed_ == nullptr) return {};
    std::vector<CellKey> room = std::move(keys_);
    keys_ = std::vector<CellKey>();
    room.clear();
    return room;
  }
  // Readies cells that were all made pending for a run of their own: no
  // cell under evaluation or computed, searches starting afresh.
  void begin_again() {
    hint_ = 0;
    halving_searches_ = 0;
    in_progress_.clear();
    computed_ = 0;
  }

  // The computed value of the cell, or null.
  const core::Value* computed_value(const CellKey& key) const {
    const RunCell* cell = find(key);
    return cell != nullptr && computed(*cell) ? &cell->value : nullptr;
  }
  bool is_computed(const CellKey& key) const { return computed_value(key) != nullptr; }
  std::size_t computed_count() const { return computed_; }
  void set_computed(RunCell& cell, core::Value value) {
    cell.value = std::move(value);
    if (!computed(cell)) ++computed_;
    cell.set_done_mark(!done_when_clear_);
  }
  // Makes the cell pending again and hands back the value it had computed.
  std::optional<core::Value> take_computed(const CellKey& key) {
    RunCell* cell = find(key);
    if (cell == nullptr || !computed(*cell)) return std::nullopt;
    cell->set_done_mark(done_when_clear_);
    --computed_;
    return std::exchange(cell->value, core::Value());
  }

  // Evaluations nest, so the cells under evaluation come and go as a stack.
  void begin_evaluation(RunCell& cell, const CellKey& key) {
    cell.set_in_progress(true);
    in_progress_.push_back(key);
  }
  void end_evaluation(RunCell& cell, const CellKey& key) {
    cell.set_in_progress(false);
    if (!in_progress_.empty() && in_progress_.back() == key) {
      in_progress_.pop_back();
    } else if (auto it = std::find(in_progress_.rbegin(), in_progress_.rend(), key); it != in_progress_.rend()) {
      in_progress_.erase(std::next(it).base());
    }
  }
  bool in_progress(const CellKey& key) const {
    const RunCell* cell = find(key);
    return cell != nullptr && cell->in_progress();
  }
  // The cells under evaluation, outermost first.
  const std::vector<CellKey>& in_progress_keys() const { return in_progress_; }

  // f(key) for every cell, in the order they were stored. (Walking the
  // table's slots instead would hand another table of the same hash its
  // keys in home order, which linear probing turns quadratic.)
  // Cells known to be no run cell are passed over.
  template <class F>
  void for_each_key(F&& f) const {
    const CellKey* keys = key_data();
    for (std::size_t i = 0; i < cells_.size(); ++i) {
      if (!known_absent(cells_[i])) f(keys[i]);
    }
  }
  // Whether the cells borrow their keys from `keys` (the very list, not a
  // copy of it), one key for each cell.
  bool borrows(const std::vector<CellKey>& keys) const {
    return borrowed_ != nullptr && borrowed_ == keys.data() && borrowed_count_ == keys.size() &&
           cells_.size() == keys.size();
  }
  // The i-th cell stored and its key.
  const CellKey& key_at(std::size_t i) const { return key_data()[i]; }
  const RunCell& at(std::size_t i) const { return cells_[i]; }
  // The i-th cell, taken up without a search: the next search looks beside
  // it first, as after finding it. Null for a cell whose formula has no
  // tree, which is no run cell.
  RunCell* take_up(std::size_t i) {
    RunCell& cell = cells_[i];
    if (cell.unchecked() && !checks_out(cell)) return nullptr;
    hint_ = i;
    return &cell;
  }
  // f(key, cell) for every cell, in the order they were stored.
  template <class F>
  void for_each(F&& f) const {
    const CellKey* keys = key_data();
    for (std::size_t i = 0; i < cells_.size(); ++i) f(keys[i], cells_[i]);
  }

 private:
  // Sheets past this index skip the column filter.
  static constexpr std::uint64_t kFilteredSheets = 65536;

  // The keys, borrowed or held.
  const CellKey* key_data() const { return borrowed_ != nullptr ? borrowed_ : keys_.data(); }

  // Cells for the borrowed keys before the index-th, stored without a
  // formula: known to be no run cell.
  void pad_to(std::size_t index) {
    while (cells_.size() < index) cells_.emplace_back(nullptr, nullptr).set_unchecked(true);
  }
  static bool known_absent(const RunCell& cell) { return cell.unchecked() && cell.formula == nullptr; }

  // Appends the key's cell, or answers null when the key has one already.
  // Cells mostly come in order (from a walk): the key after the last is
  // appended; the first one out of order builds the hash table.
  RunCell* append(const CellKey& key, const model::SavedFormula* formula, const core::Value* stored) {
    if (in_order_ && !keys_.empty() && !before(keys_.back(), key)) {
      if (keys_.back() == key) return nullptr;
      in_order_ = false;
    }
    if (!in_order_) {
      build_table();
      if (!table_.emplace(key, static_cast<std::uint32_t>(cells_.size())).second) return nullptr;
    }
    keys_.push_back(key);
    RunCell& cell = cells_.emplace_back(formula, stored);
    note_column(key);
    return &cell;
  }
  static bool before(const CellKey& a, const CellKey& b) {
    if (a.sheet != b.sheet) return a.sheet < b.sheet;
    return (std::uint64_t{a.row} << 32 | a.col) < (std::uint64_t{b.row} << 32 | b.col);
  }

  // Asks an unchecked cell's formula whether it has a tree, once: a cell
  // whose formula has none loses its formula and stays marked, so that it
  // is known absent from then on.
  static bool checks_out(RunCell& cell) {
    if (cell.formula == nullptr) return false;
    if (cell.formula->cached_expr() == nullptr && cell.formula->expr_view() == nullptr) {
      cell.formula = nullptr;
      return false;
    }
    cell.set_unchecked(false);
    return true;
  }

  std::uint32_t locate(const CellKey& key) {
    const CellKey* keys = key_data();
    const std::size_t n = cells_.size();
    const std::size_t h = hint_;
    if (h < n) {
      if (keys[h] == key) return static_cast<std::uint32_t>(h);
      // The cell before the last one found (what a formula reads of the one
      // left of it or above it): the hint stays, so that the next formula in
      // order is found beside it.
      if (h > 0 && keys[h - 1] == key) return static_cast<std::uint32_t>(h - 1);
      if (h + 1 < n && keys[h + 1] == key) {
        hint_ = h + 1;
        return static_cast<std::uint32_t>(h + 1);
      }
      // A column without run cells (the inputs beside a block of formulas)
      // is known absent at once.
      if (!may_hold_column(key)) return detail::kNoValue;
      // Cells stored in order: a cell near the last one found (the same row
      // of a block of formulas) is found, or known absent, among its
      // neighbours.
      if (in_order_) {
        const std::size_t lo = h > kNear ? h - kNear : 0;
        const std::size_t hi = std::min(n, h + kNear + 1);
        if (!(key < keys[lo]) && !(keys[hi - 1] < key)) {
          const auto first = keys + static_cast<std::ptrdiff_t>(lo);
          const auto it = std::lower_bound(first, keys + static_cast<std::ptrdiff_t>(hi), key);
          if (*it != key) return detail::kNoValue;
          const std::size_t found = static_cast<std::size_t>(it - keys);
          if (found > h) hint_ = found;
          return static_cast<std::uint32_t>(found);
        }
      }
    }
    if (!may_hold_column(key)) return detail::kNoValue;
    std::uint32_t index = detail::kNoValue;
    if (!table_built_ && in_order_ && halving_searches_ < kHalvingBudget + n / 4) {
      ++halving_searches_;
      const auto it = std::lower_bound(keys, keys + n, key);
      if (it != keys + n && *it == key) index = static_cast<std::uint32_t>(it - keys);
    } else {
      build_table();
      if (const std::uint32_t* found = table_.find(key)) index = *found;
    }
    if (index != detail::kNoValue) hint_ = index;
    return index;
  }

  void build_table() {
    if (table_built_) return;
    table_built_ = true;
    const CellKey* keys = key_data();
    table_.reserve(std::max(keys_.capacity(), cells_.size()));
    for (std::size_t i = 0; i < cells_.size(); ++i) table_.emplace(keys[i], static_cast<std::uint32_t>(i));
  }

  void note_column(const CellKey& key) {
    // Cells mostly come down a column: its bit is set once.
    if (noted_ && key.col == noted_col_ && key.sheet == noted_sheet_) return;
    noted_ = true;
    noted_sheet_ = key.sheet;
    noted_col_ = key.col;
    if (key.sheet >= kFilteredSheets) {
      far_sheets_ = true;
      return;
    }
    if (columns_.size() <= key.sheet) columns_.resize(key.sheet + 1);
    std::vector<std::uint64_t>& bits = columns_[key.sheet];
    if (bits.size() <= key.col / 64) bits.resize(key.col / 64 + 1, 0);
    bits[key.col / 64] |= std::uint64_t{1} << (key.col % 64);
  }
  bool may_hold_column(const CellKey& key) const {
    if (key.sheet >= kFilteredSheets) return far_sheets_;
    if (key.sheet >= columns_.size()) return false;
    const std::vector<std::uint64_t>& bits = columns_[key.sheet];
    return key.col / 64 < bits.size() && (bits[key.col / 64] >> (key.col % 64) & 1) != 0;
  }

  // How far around the last cell found a search looks first.
  static constexpr std::size_t kNear = 16;
  // Searches by halves allowed before the hash table is built instead.
  static constexpr std::size_t kHalvingBudget = 64;

  // The keys held, unless borrowed (borrowed_ not null): one for each cell.
  std::vector<CellKey> keys_;
  const CellKey* borrowed_ = nullptr;
  std::size_t borrowed_count_ = 0;
  std::vector<RunCell> cells_;
  bool in_order_ = true;
  bool table_built_ = false;
  detail::CellKeyTable table_;
  std::size_t hint_ = 0;
  std::size_t halving_searches_ = 0;
  // Per sheet, a bit for each column that holds a run cell.
  std::vector<std::vector<std::uint64_t>> columns_;
  // The column whose bit was set last.
  bool noted_ = false;
  std::uint64_t noted_sheet_ = 0;
  std::uint32_t noted_col_ = 0;
  bool far_sheets_ = false;
  std::vector<CellKey> in_progress_;
  std::size_t computed_ = 0;
  // The done mark of a pending cell (see RunCell::done_mark).
  bool done_when_clear_ = false;
};

// A block of the store whose formulas gave the cells [begin, end) of a kept
// run (cells of that stretch without a formula lie in the block's rows and
// stay without one while the block is unchanged): the chunk's identity and
// stamp as the cells were stored or last written back (a null chunk: to be
// looked up cell by cell).
struct KeptBlock {
  std::uint64_t sheet = 0;
  const void* chunk = nullptr;
  std::uint64_t stamp = 0;
  // The bytes from where the cells' stored values were found to where they
  // lie now, the block having been copied by write-backs since.
  std::ptrdiff_t moved = 0;
  std::uint32_t band = 0;
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

// The cells of the last run, all made pending again after it, with
// the dirty list they borrow their keys from and the blocks they were found
// in: the next run over the same list checks the blocks against the store
// instead of collecting the formulas again (a cell whose formula had no
// tree stays no run cell: the same formula object, its text unchanged,
// parses no better the next time). Nothing in it is read before
// the check; a copy keeps nothing (its cells would borrow the original's
// keys).
struct KeptRun {
  KeptRun() = default;
  KeptRun(const KeptRun&) {}
  KeptRun& operator=(const KeptRun& other) {
    if (this != &other) *this = KeptRun();
    return *this;
  }
  KeptRun(KeptRun&&) noexcept = default;
  KeptRun& operator=(KeptRun&&) noexcept = default;

  bool held = false;
  // The keys were handed out as an edit's dirty list, which a closure found
  // to be this list key for key (`keys` is then empty): the run that takes
  // that list up takes the cells up without comparing the keys again.
  bool keys_lent = false;
  std::vector<CellKey> keys;
  RunCells cells;
  std::vector<KeptBlock> blocks;
};

}  // namespace tabloom::calc
