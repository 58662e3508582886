/*
 * Keeps, for cells whose formula is a conditional aggregation, what the result was computed from,
 * and uses it to tell which results an edit leaves as they are. A Table groups memos by their list
 * of areas, and within a group files each under the operand of one equality criterion. It also
 * indexes them by input cell, by column and by rows held, and insert and erase must change all
 * these indexes together. EditTest reads that table: candidates narrows the memos the changed
 * cells could affect, visit_members joins them with cells that have no memo, and keeps_value
 * decides for one cell.
 */
#include "calc/criteria_memo.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/general_number.h"
#include "core/typed_input.h"
#include "core/unicode.h"
#include "model/workbook.h"

namespace tabloom::calc {

namespace {

// A column of a sheet, as a key with row 0.
CellKey column_of(std::uint64_t sheet, std::uint32_t col) { return CellKey{sheet, 0, col}; }

// Writes the lowest `bytes` bytes of the word, low byte first. The fixed width lets fields follow
// one another in a key without separators.
void put_bytes(std::string& out, std::uint64_t word, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(word >> (8 * i)));
}

// The key of a number under an equality criterion: numbers that compare
// equal round to the same 15 digits.
std::string number_key(double x, core::DateSystem ds) {
  // The leading letter keeps number keys apart from the text keys, which start with "t", since
  // both kinds share one bucket map. The date system follows because the same number is keyed once
  // for each system.
  std::string key = "n";
  key.push_back(static_cast<char>(ds));
  // Adding 0.0 turns -0.0 into +0.0. The two compare equal but differ in their bits, and the key
  // is made of the bits.
  put_bytes(key, std::bit_cast<std::uint64_t>(core::round_to_15_digits(x) + 0.0), 8);
  return key;
}

// Texts differing only in case share a key: "Red" and "RED" both give "tred".
std::string text_key(std::string_view text) { return "t" + core::to_lower_full(text); }

// The key of an equality criterion with a plain text or a number: every
// value it matches has that key among its value_keys. None for any other.
std::optional<std::string> operand_key(const functions::Criterion& c) {
  // Comparisons other than equality match many values, so no single key could stand for them; such
  // memos end up in the group's unindexed list.
  if (c.op() != functions::CompareOp::Eq || c.blank_only()) return std::nullopt;
  if (c.operand_kind() == functions::OperandKind::Text && c.pattern() == nullptr) return text_key(c.text_operand());
  if (c.operand_kind() == functions::OperandKind::Number) return number_key(c.number_operand(), c.date_system());
  return std::nullopt;
}

// Everything that makes a criterion what it is, as bytes: criteria with
// the same key match the same values.
std::string criterion_key(const functions::Criterion& c) {
  // The fields of fixed width come first, the pattern carries its token count and the text goes
  // last, so the end of one field can't be taken for the start of the next.
  std::string key;
  key.push_back(static_cast<char>(c.operand_kind()));
  key.push_back(static_cast<char>(c.op()));
  key.push_back(static_cast<char>(c.date_system()));
  key.push_back(static_cast<char>(c.blank_only()));
  key.push_back(static_cast<char>(c.bool_operand()));
  key.push_back(static_cast<char>(c.error_operand()));
  // The bits are taken unrounded here. Numbers that differ only beyond 15 digits get separate
  // entries, which costs some sharing but never merges two different criteria.
  put_bytes(key, std::bit_cast<std::uint64_t>(c.number_operand()), 8);
  if (const functions::WildcardPattern* pattern = c.pattern()) {
    key.push_back('w');
    put_bytes(key, pattern->tokens().size(), 8);
    for (const std::uint32_t token : pattern->tokens()) put_bytes(key, token, 4);
  } else {
    key.push_back('-');
  }
  key += c.text_operand();
  return key;
}

}  // namespace

// A memo as kept: its areas are its group's, its criteria ids in the
// table's pool of criteria (memos over one column mostly share a few).
struct CriteriaMemos::Entry {
  // A list written once, its items kept in place when there are at most N
  // (the common case: one or two), else on the heap.
  template <class T, std::size_t N>
  class ShortList {
   public:
    // Sets the size along with the storage, because operator[] picks the array or the heap from
    // the size alone.
    void assign(std::span<const T> items) {
      size_ = static_cast<std::uint32_t>(items.size());
      if (items.size() <= N) {
        std::copy(items.begin(), items.end(), in_place_.begin());
        heap_.reset();
      } else {
        heap_ = std::make_unique<T[]>(items.size());
        std::copy(items.begin(), items.end(), heap_.get());
      }
    }
    std::size_t size() const { return size_; }
    const T& operator[](std::size_t i) const { return size_ <= N ? in_place_[i] : heap_[i]; }

   private:
    std::array<T, N> in_place_{};
    std::unique_ptr<T[]> heap_;
    std::uint32_t size_ = 0;
  };

  // Index into Table::groups. It stays valid while the memo exists, since a group is released only
  // when its count reaches zero.
  std::uint32_t group = 0;
  std::uint32_t pair = 0;  // the pair indexed; the group's `pairs` for none
  ShortList<std::uint32_t, 2> criteria;
  ShortList<CellKey, 1> inputs;
};

// The memos with their indexes. Groups and criteria are addressed by position, so released slots
// are emptied and put on a free list instead of being removed, which would shift the other ids.
struct CriteriaMemos::Table {
  // The memos over one list of areas (the pairs' ranges, then the target),
  // by the key of one equality criterion each (the first that has one).
  struct Group {
    // Kept so that release_group can find the entry in group_ids.
    std::string key;
    std::vector<AggArea> areas;
    std::size_t pairs = 0;
    // One map per pair, from operand key to the cells filed under it. A memo is in one bucket of
    // one pair, or in `unindexed`, never in both.
    std::vector<std::unordered_map<std::string, std::vector<CellKey>>> by_operand;
    std::vector<CellKey> unindexed;
    // The date systems of number keys: a text is read as a number in each.
    std::vector<core::DateSystem> number_systems;
    // The memos in the group; erase releases the group when this falls to zero.
    std::size_t count = 0;
  };
  using Entry = CriteriaMemos::Entry;

  std::unordered_map<CellKey, Entry, CellKeyHash> memos;
  // The criteria of the memos, each kept once with the count of its uses.
  std::vector<std::optional<functions::Criterion>> criteria;
  // Runs parallel to `criteria` and `criterion_keys`. A criterion used by two pairs of one memo
  // counts twice.
  std::vector<std::uint32_t> criterion_uses;
  std::vector<std::string> criterion_keys;
  std::vector<std::uint32_t> free_criteria;
  std::unordered_map<std::string, std::uint32_t> criterion_ids;
  std::vector<Group> groups;
  std::vector<std::uint32_t> free_groups;
  std::unordered_map<std::string, std::uint32_t> group_ids;
  // By column (row 0), the groups with an area in it.
  std::unordered_map<CellKey, std::vector<std::uint32_t>, CellKeyHash> column_groups;
  // The memos naming each one-cell input.
  std::unordered_multimap<CellKey, CellKey, CellKeyHash> by_input;
  // By column (row 0), the rows holding a memo, as disjoint first -> last
  // intervals that never touch.
  std::unordered_map<CellKey, std::map<std::uint32_t, std::uint32_t>, CellKeyHash> rows;

  // Fills the gap with the last element instead of shifting the rest, so the order of a list means
  // nothing.
  static void erase_one(std::vector<CellKey>& list, const CellKey& key) {
    auto it = std::find(list.begin(), list.end(), key);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
  }

  // Adds one row and joins it with its neighbours. With 2->4 and 6->9 held, adding row 5 extends
  // the first interval to 5, then absorbs the second, leaving 2->9.
  void add_row(const CellKey& key) {
    std::map<std::uint32_t, std::uint32_t>& spans = rows[column_of(key.sheet, key.col)];
    auto next = spans.upper_bound(key.row);
    if (next != spans.begin()) {
      auto prev = std::prev(next);
      // The row is already held.
      if (prev->second >= key.row) return;
      if (prev->second + 1 == key.row) {
        prev->second = key.row;
        if (next != spans.end() && next->first == key.row + 1) {
          prev->second = next->second;
          spans.erase(next);
        }
        return;
      }
    }
    // The row touches only the interval below it. The first row is the map key, so the interval is
    // taken out and put back under the new one: 6->9 becomes 5->9.
    if (next != spans.end() && next->first == key.row + 1) {
      const std::uint32_t last = next->second;
      spans.erase(next);
      spans.emplace(key.row, last);
      return;
    }
    spans.emplace(key.row, key.row);
  }

  // Takes one row out, splitting its interval where needed: removing 5 from 2->9 leaves 2->4 and
  // 6->9, removing 2 leaves just 3->9. A row not held changes nothing.
  void remove_row(const CellKey& key) {
    auto column = rows.find(column_of(key.sheet, key.col));
    if (column == rows.end()) return;
    std::map<std::uint32_t, std::uint32_t>& spans = column->second;
    auto next = spans.upper_bound(key.row);
    if (next == spans.begin()) return;
    auto span = std::prev(next);
    if (span->second < key.row) return;
    const std::uint32_t first = span->first;
    const std::uint32_t last = span->second;
    spans.erase(span);
    if (first < key.row) spans.emplace(first, key.row - 1);
    if (key.row < last) spans.emplace(key.row + 1, last);
    if (spans.empty()) rows.erase(column);
  }

  // The areas in order, with a mark before the target or in its place. The order matters: the same
  // ranges listed in another order form another group, because pairs are addressed by position.
  static std::string group_key(const CriteriaMemo& memo) {
    std::string key;
    const auto put_area = [&key](const AggArea& area) {
      put_bytes(key, area.sheet, 8);
      put_bytes(key, area.range.start.row, 4);
      put_bytes(key, area.range.start.col, 4);
      put_bytes(key, area.range.end.row, 4);
      put_bytes(key, area.range.end.col, 4);
    };
    for (const CriteriaMemo::Pair& pair : memo.pairs) put_area(pair.range);
    key.push_back(memo.target ? 't' : '-');
    if (memo.target) put_area(*memo.target);
    return key;
  }

  // Finds the group with the memo's areas or sets one up. A new group can make `groups`
  // reallocate, so references to groups must be taken after this call.
  std::uint32_t group_for(const CriteriaMemo& memo) {
    std::string key = group_key(memo);
    if (auto it = group_ids.find(key); it != group_ids.end()) return it->second;
    std::uint32_t id;
    if (!free_groups.empty()) {
      id = free_groups.back();
      free_groups.pop_back();
    } else {
      id = static_cast<std::uint32_t>(groups.size());
      groups.emplace_back();
    }
    Group& group = groups[id];
    group = Group();
    group.key = key;
    for (const CriteriaMemo::Pair& pair : memo.pairs) group.areas.push_back(pair.range);
    if (memo.target) group.areas.push_back(*memo.target);
    group.pairs = memo.pairs.size();
    group.by_operand.resize(group.pairs);
    for (const AggArea& area : group.areas) {
      // Filed under the first column only, as areas are one column wide here; may_select reads
      // them the same way.
      std::vector<std::uint32_t>& list = column_groups[column_of(area.sheet, area.range.start.col)];
      // Two areas may lie in the same column, and the group is listed there once, so candidates
      // visits it once per change.
      if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
    }
    group_ids.emplace(std::move(key), id);
    return id;
  }

  // Undoes group_for for a group with no memos left. The areas and the key are needed to clear the
  // indexes, so the slot is reset after that.
  void release_group(std::uint32_t id) {
    Group& group = groups[id];
    for (const AggArea& area : group.areas) {
      auto it = column_groups.find(column_of(area.sheet, area.range.start.col));
      // An earlier area of the group in the same column may already have removed the list.
      if (it == column_groups.end()) continue;
      std::vector<std::uint32_t>& list = it->second;
      list.erase(std::remove(list.begin(), list.end(), id), list.end());
      if (list.empty()) column_groups.erase(it);
    }
    group_ids.erase(group.key);
    group = Group();
    free_groups.push_back(id);
  }

  // Returns the id of an equal criterion and counts one more use, or stores a copy with a count of
  // one. Each call must be matched by one release_criterion.
  std::uint32_t intern(const functions::Criterion& c) {
    std::string key = criterion_key(c);
    if (auto it = criterion_ids.find(key); it != criterion_ids.end()) {
      ++criterion_uses[it->second];
      return it->second;
    }
    std::uint32_t id;
    if (!free_criteria.empty()) {
      id = free_criteria.back();
      free_criteria.pop_back();
      criteria[id] = c;
      criterion_uses[id] = 1;
      criterion_keys[id] = key;
    } else {
      id = static_cast<std::uint32_t>(criteria.size());
      criteria.emplace_back(c);
      criterion_uses.push_back(1);
      criterion_keys.push_back(key);
    }
    criterion_ids.emplace(std::move(key), id);
    return id;
  }

  // Gives back one use. At the last one the key is removed from criterion_ids before its text is
  // cleared, and the slot is free for another criterion.
  void release_criterion(std::uint32_t id) {
    if (--criterion_uses[id] != 0) return;
    criterion_ids.erase(criterion_keys[id]);
    criteria[id].reset();
    criterion_keys[id] = std::string();
    free_criteria.push_back(id);
  }

  // Valid only while the entry holds its uses: a released slot has no criterion to refer to.
  const functions::Criterion& criterion(const Entry& entry, std::size_t pair) const {
    return *criteria[entry.criteria[pair]];
  }

  // Files a memo in every index. The key must not have one already, which is why record erases the
  // old memo first: the final emplace would keep the old entry while the other indexes gained a
  // second one.
  void insert(const CellKey& key, const CriteriaMemo& memo) {
    Entry entry;
    entry.group = group_for(memo);
    Group& group = groups[entry.group];
    // Stands for "not indexed" until a pair with an operand key is found.
    entry.pair = static_cast<std::uint32_t>(group.pairs);
    std::string operand;
    for (std::size_t k = 0; k < memo.pairs.size(); ++k) {
      if (std::optional<std::string> found = operand_key(memo.pairs[k].criterion)) {
        entry.pair = static_cast<std::uint32_t>(k);
        operand = std::move(*found);
        const functions::Criterion& c = memo.pairs[k].criterion;
        // Notes the date system so that candidates can build matching number keys. Systems stay
        // noted until the group is released; a surplus one merely adds a key to look up.
        if (c.operand_kind() == functions::OperandKind::Number &&
            std::find(group.number_systems.begin(), group.number_systems.end(), c.date_system()) ==
                group.number_systems.end()) {
          group.number_systems.push_back(c.date_system());
        }
        // One pair is enough: a row that fails this criterion is not selected, whatever the other
        // criteria say.
        break;
      }
    }
    if (entry.pair < group.pairs) {
      group.by_operand[entry.pair][operand].push_back(key);
    } else {
      group.unindexed.push_back(key);
    }
    ++group.count;
    std::vector<std::uint32_t> ids;
    ids.reserve(memo.pairs.size());
    for (const CriteriaMemo::Pair& pair : memo.pairs) ids.push_back(intern(pair.criterion));
    entry.criteria.assign(ids);
    entry.inputs.assign(memo.inputs);
    // An input listed twice in the memo gets two entries here, and erase removes one per listing.
    for (const CellKey& input : memo.inputs) by_input.emplace(input, key);
    add_row(key);
    memos.emplace(key, std::move(entry));
  }

  // Undoes insert. The order matters: the operand key is rebuilt from the criterion, so the
  // criteria are released later, and the entry lives in `memos`, so that goes last.
  void erase(std::unordered_map<CellKey, Entry, CellKeyHash>::iterator it) {
    // A copy, because the key inside the map is destroyed by the last step.
    const CellKey key = it->first;
    Entry& entry = it->second;
    Group& group = groups[entry.group];
    if (entry.pair < group.pairs) {
      auto& buckets = group.by_operand[entry.pair];
      // The pooled criterion may have come from another memo, but it has the same criterion_key,
      // which covers all that operand_key looks at, so this gives the key used on insertion.
      const std::optional<std::string> operand = operand_key(criterion(entry, entry.pair));
      if (auto bucket = buckets.find(*operand); bucket != buckets.end()) {
        erase_one(bucket->second, key);
        if (bucket->second.empty()) buckets.erase(bucket);
      }
    } else {
      erase_one(group.unindexed, key);
    }
    // The group may be reset here, so it isn't touched below this line.
    if (--group.count == 0) release_group(entry.group);
    for (std::size_t i = 0; i < entry.inputs.size(); ++i) {
      // Many memos can name the same input; just the entry leading to this cell is removed.
      auto [first, last] = by_input.equal_range(entry.inputs[i]);
      for (; first != last; ++first) {
        if (first->second == key) {
          by_input.erase(first);
          break;
        }
      }
    }
    for (std::size_t i = 0; i < entry.criteria.size(); ++i) release_criterion(entry.criteria[i]);
    remove_row(key);
    memos.erase(it);
  }
};

CriteriaMemos::CriteriaMemos() = default;
// Memos aren't copied: a copy starts empty, and copy assignment empties its target unless it is
// assigned to itself. Moving hands over the table.
CriteriaMemos::CriteriaMemos(const CriteriaMemos&) {}
CriteriaMemos& CriteriaMemos::operator=(const CriteriaMemos& other) {
  if (this != &other) clear();
  return *this;
}
CriteriaMemos::CriteriaMemos(CriteriaMemos&&) noexcept = default;
CriteriaMemos& CriteriaMemos::operator=(CriteriaMemos&&) noexcept = default;
CriteriaMemos::~CriteriaMemos() = default;

// The table is created by the first record, so a null table means no memos.
bool CriteriaMemos::empty() const { return table_ == nullptr || table_->memos.empty(); }
std::size_t CriteriaMemos::size() const { return table_ == nullptr ? 0 : table_->memos.size(); }
void CriteriaMemos::clear() { table_.reset(); }

// Stores the memo, replacing the cell's earlier one. At kMaxCriteriaMemos a cell without a memo is
// turned away, and keeps_value then answers false for it; replacing still works, as the erase
// makes room.
void CriteriaMemos::record(const CellKey& key, CriteriaMemo memo) {
  if (table_ == nullptr) table_ = std::make_unique<Table>();
  auto it = table_->memos.find(key);
  if (it != table_->memos.end()) {
    table_->erase(it);
  } else if (table_->memos.size() >= kMaxCriteriaMemos) {
    return;
  }
  table_->insert(key, memo);
}

bool CriteriaMemos::has(const CellKey& key) const {
  return table_ != nullptr && table_->memos.find(key) != table_->memos.end();
}

void CriteriaMemos::forget(const CellKey& key) {
  if (table_ == nullptr) return;
  if (auto it = table_->memos.find(key); it != table_->memos.end()) table_->erase(it);
}

namespace {

bool holds(const AggArea& area, const CellKey& key) {
  return area.sheet == key.sheet && area.range.contains(core::CellRef{key.row, key.col});
}

}  // namespace

// The cell's value as the sheet holds it now; a cell that isn't stored reads as an empty value.
// None means the value can't be relied on: the sheet doesn't exist, the cell shows a spilled
// value, or its formula waits for its recheck. The answer, none included, is kept in read_ for
// later calls.
const std::optional<core::Value>& CriteriaMemos::EditTest::plain_value(const CellKey& key) {
  for (const auto& [at, value] : read_) {
    if (at == key) return value;
  }
  std::optional<core::Value> value;
  if (const model::Sheet* sheet = workbook_.sheet(key.sheet)) {
    const core::CellRef pos{key.row, key.col};
    if (sheet->spill_values.empty() || sheet->spill_values.find(pos) == sheet->spill_values.end()) {
      const std::optional<model::CellView> cell = sheet->cell(pos);
      if (!cell) {
        value = core::Value();
      } else if (!cell->has_formula() || !waits_for_recheck(key)) {
        value = cell->value();
      }
    }
  }
  read_.emplace_back(key, std::move(value));
  return read_.back().second;
}

// True in the Edit phase for a changed cell that now has a formula: its stored value isn't taken
// as its new one.
bool CriteriaMemos::EditTest::waits_for_recheck(const CellKey& key) {
  if (phase_ != Phase::Edit || std::find(changed_.begin(), changed_.end(), key) == changed_.end()) return false;
  const model::Sheet* sheet = workbook_.sheet(key.sheet);
  const std::optional<model::CellView> cell = sheet != nullptr ? sheet->cell(key.row, key.col) : std::nullopt;
  return cell && cell->has_formula();
}

// before_ runs parallel to changed_ and may be shorter; a changed cell without an entry there
// gives none, meaning unknown. A cell that didn't change has the same value before and after.
std::optional<core::Value> CriteriaMemos::EditTest::value_before(const CellKey& key) {
  for (std::size_t i = 0; i < changed_.size(); ++i) {
    if (changed_[i] == key) return i < before_.size() ? before_[i] : std::nullopt;
  }
  return plain_value(key);
}

// Whether the row at `offset` passes all criteria, with the values before the edit or the present
// ones. The offset counts from each area's own first row: with A2:A10 and B5:B13, offset 3 reads
// A5 and B8.
bool CriteriaMemos::EditTest::may_select(const Entry& memo, std::uint32_t offset, bool before) {
  const Table& table = *memos_.table_;
  const Table::Group& group = table.groups[memo.group];
  for (std::size_t p = 0; p < group.pairs; ++p) {
    const AggArea& area = group.areas[p];
    const CellKey cell{area.sheet, area.range.start.row + offset, area.range.start.col};
    const std::optional<core::Value> value = before ? value_before(cell) : plain_value(cell);
    // An unknown value might match, so the answer leans towards true, which leads to a
    // recalculation and not to a stale result.
    if (!value) return true;
    if (!table.criterion(memo, p).matches(*value)) return false;
  }
  return true;
}

// True only when the changes can't have altered the memo's result. False also covers every
// doubtful case and a cell without a memo, so the caller must then evaluate the cell.
bool CriteriaMemos::EditTest::keeps_value(const CellKey& key) {
  if (memos_.table_ == nullptr) return false;
  auto found = memos_.table_->memos.find(key);
  if (found == memos_.table_->memos.end()) return false;
  const Entry& memo = found->second;
  const Table::Group& group = memos_.table_->groups[memo.group];
  ++tested_;
  // The rows of the areas (as offsets) that changed cells fall in.
  std::vector<std::uint32_t> rows;
  const auto note_row = [&rows](const AggArea& area, const CellKey& change) {
    if (holds(area, change)) rows.push_back(change.row - area.range.start.row);
  };
  for (const CellKey& change : changed_) {
    // The formula's own cell changed, so the memo may describe another formula.
    if (change == key) return false;
    for (std::size_t i = 0; i < memo.inputs.size(); ++i) {
      if (memo.inputs[i] == change) return false;
    }
    // One change can fall in several areas; this mark lets all the rows it added be taken back.
    const std::size_t before = rows.size();
    // The group's areas: the criteria ranges, then the target.
    for (const AggArea& area : group.areas) note_row(area, change);
    if (rows.size() != before) {
      if (waits_for_recheck(change)) {
        rows.resize(before);  // its rows are tested once it has its value
      } else if (!plain_value(change)) {
        return false;
      }
    }
  }
  // A row changed in both its criteria cell and its target cell is listed twice but needs one
  // test.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // A row no criterion set selects, before or after, adds nothing.
  for (const std::uint32_t offset : rows) {
    // Both sides count. With SUMIF over A for "x", summing B, changing A5 from "x" to "y" fails
    // the test on the earlier value, since B5 drops out of the sum. Changing B5 while A5 stays "y"
    // keeps the memo.
    if (may_select(memo, offset, false) || may_select(memo, offset, true)) return false;
  }
  return true;
}

namespace {

// Orders by column before row, so the cells of one column lie together by row; visit_members
// relies on this for its binary search.
bool by_column(const CellKey& a, const CellKey& b) {
  if (a.sheet != b.sheet) return a.sheet < b.sheet;
  if (a.col != b.col) return a.col < b.col;
  return a.row < b.row;
}

}  // namespace

// The cells that the first searched_ changes might affect, built on the first call and kept. The
// list may hold too many cells, and keeps_value settles each. For A5 changed from "red" to "blue",
// a group of COUNTIFs over column A adds only the memos filed under "tred" and "tblue", plus the
// unindexed ones.
const std::vector<CellKey>& CriteriaMemos::EditTest::candidates() {
  if (candidates_) return *candidates_;
  std::vector<CellKey> found;
  if (memos_.table_ != nullptr) {
    const Table& table = *memos_.table_;
    std::vector<std::string> keys;
    // The fallback when a value is unknown: no memo of the group can be ruled out.
    const auto add_group = [&found](const Table::Group& group) {
      for (const auto& buckets : group.by_operand) {
        for (const auto& [operand, list] : buckets) found.insert(found.end(), list.begin(), list.end());
      }
      found.insert(found.end(), group.unindexed.begin(), group.unindexed.end());
    };
    // The keys under which the memos whose criterion may match the value
    // are indexed; false when that is not known (every memo may).
    const auto value_keys = [&keys](const Table::Group& group, const core::Value& value) {
      keys.clear();
      if (value.is_array()) return false;
      if (value.is_text()) {
        keys.push_back(text_key(value.text_value()));
        // A text that reads as a number can match a number criterion: "12" is looked up as text
        // and as the number 12, once per date system.
        for (const core::DateSystem ds : group.number_systems) {
          if (std::optional<double> x = core::parse_numeric_text(value.text_value(), ds)) {
            keys.push_back(number_key(*x, ds));
          }
        }
      } else if (value.is_number()) {
        for (const core::DateSystem ds : group.number_systems) keys.push_back(number_key(value.number_value(), ds));
      }
      // Other values, such as empty cells, leave `keys` empty: no indexed criterion matches them.
      return true;
    };
    // Whether the memos of the group whose criteria may select the row at
    // `offset`, before the edit or after it, were added; false when every
    // memo of the group may.
    const auto add_row_candidates = [&](const Table::Group& group, std::uint32_t offset) {
      for (std::size_t p = 0; p < group.pairs; ++p) {
        const auto& buckets = group.by_operand[p];
        // No memo is filed under this pair, so its cell needn't be read.
        if (buckets.empty()) continue;
        const AggArea& area = group.areas[p];
        const CellKey cell{area.sheet, area.range.start.row + offset, area.range.start.col};
        // A memo is affected if its row was selected earlier or is selected now, so the buckets of
        // both values are added.
        for (const bool before : {false, true}) {
          const std::optional<core::Value> value = before ? value_before(cell) : plain_value(cell);
          if (!value || !value_keys(group, *value)) return false;
          for (const std::string& key : keys) {
            if (auto bucket = buckets.find(key); bucket != buckets.end()) {
              found.insert(found.end(), bucket->second.begin(), bucket->second.end());
            }
          }
        }
      }
      // These have no operand to compare, so they are added whatever the values are.
      found.insert(found.end(), group.unindexed.begin(), group.unindexed.end());
      return true;
    };
    std::vector<std::uint32_t> offsets;
    for (const CellKey& change : changed_.first(searched_)) {
      // The changed cell may itself hold a memo, which visit_members would otherwise pass over.
      found.push_back(change);
      for (auto [it, last] = table.by_input.equal_range(change); it != last; ++it) found.push_back(it->second);
      auto groups = table.column_groups.find(column_of(change.sheet, change.col));
      // A cell waiting for its recheck has no new value to look up yet; the memos naming it as an
      // input were already added above.
      if (groups == table.column_groups.end() || waits_for_recheck(change)) continue;
      for (const std::uint32_t id : groups->second) {
        const Table::Group& group = table.groups[id];
        offsets.clear();
        for (const AggArea& area : group.areas) {
          if (holds(area, change)) offsets.push_back(change.row - area.range.start.row);
        }
        // The change is in the column of an area but outside its rows.
        if (offsets.empty()) continue;
        // One unknown value brings in the whole group. Memos already added for it do no harm, as
        // duplicates are removed at the end.
        bool known = plain_value(change).has_value();
        for (std::size_t i = 0; known && i < offsets.size(); ++i) known = add_row_candidates(group, offsets[i]);
        if (!known) add_group(group);
      }
    }
  }
  std::sort(found.begin(), found.end(), by_column);
  found.erase(std::unique(found.begin(), found.end()), found.end());
  candidates_ = std::move(found);
  return *candidates_;
}

// Appends the cells first..last of a line that need a look: those without a memo, and the
// candidates among those with one.
void CriteriaMemos::EditTest::members_to_test(std::uint64_t sheet, bool across, std::uint32_t line,
                                              std::uint32_t first, std::uint32_t last, std::vector<CellKey>& out) {
  visit_members(sheet, across, line, first, last, true, out);
}

// For a run down a column, appends just the cells that hold no memo.
void CriteriaMemos::EditTest::members_without_memo(std::uint64_t sheet, bool across, std::uint32_t line,
                                                   std::uint32_t first, std::uint32_t last,
                                                   std::vector<CellKey>& out) {
  visit_members(sheet, across, line, first, last, false, out);
}

// `line` is the row when `across` is set, else the column, and first..last are positions along it,
// both included. Down a column, it walks the intervals of rows holding memos and adds the gaps
// whole. With rows 3->5 and 9 held, a run 4..10 adds 6 to 8 and 10, and looks up candidates for 4,
// 5 and 9.
void CriteriaMemos::EditTest::visit_members(std::uint64_t sheet, bool across, std::uint32_t line,
                                            std::uint32_t first, std::uint32_t last, bool with_candidates,
                                            std::vector<CellKey>& out) {
  const auto member = [&](std::uint32_t pos) { return across ? CellKey{sheet, line, pos} : CellKey{sheet, pos, line}; };
  const auto add_all = [&](std::uint32_t a, std::uint32_t b) {
    // The counter has 64 bits so that the loop ends even when b is the largest 32-bit value.
    for (std::uint64_t pos = a; pos <= b; ++pos) out.push_back(member(static_cast<std::uint32_t>(pos)));
  };
  // Runs across a row are tested member by member.
  const Table* table = memos_.table_.get();
  if (table == nullptr || across) {
    add_all(first, last);
    return;
  }
  auto column = table->rows.find(column_of(sheet, line));
  if (column == table->rows.end()) {
    add_all(first, last);
    return;
  }
  static const std::vector<CellKey> none;
  const std::vector<CellKey>& found = with_candidates ? candidates() : none;
  const std::map<std::uint32_t, std::uint32_t>& spans = column->second;
  // The next position not dealt with yet, in 64 bits because it can go one past the largest row.
  std::uint64_t cursor = first;
  auto span = spans.upper_bound(first);
  // upper_bound skips an interval that starts at or before `first`; step back to it when it
  // reaches into the run.
  if (span != spans.begin() && std::prev(span)->second >= first) --span;
  for (; span != spans.end() && span->first <= last; ++span) {
    if (cursor < span->first) add_all(static_cast<std::uint32_t>(cursor), span->first - 1);
    const std::uint32_t a = std::max(span->first, first);
    const std::uint32_t b = std::min(span->second, last);
    // The rows a..b hold memos: only the candidates among them may change.
    auto it = std::lower_bound(found.begin(), found.end(), CellKey{sheet, a, line}, by_column);
    for (; it != found.end() && it->sheet == sheet && it->col == line && it->row <= b; ++it) out.push_back(*it);
    cursor = std::uint64_t{b} + 1;
  }
  // The part after the last interval, if there is one.
  if (cursor <= last) add_all(static_cast<std::uint32_t>(cursor), last);
}

}  // namespace tabloom::calc
