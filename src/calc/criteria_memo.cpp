#include "calc/criteria_memo.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/workbook.h"

namespace tabloom::calc {

struct CriteriaMemos::Table {
  std::unordered_map<CellKey, CriteriaMemo, CellKeyHash> memos;
};

CriteriaMemos::CriteriaMemos() = default;
CriteriaMemos::CriteriaMemos(const CriteriaMemos&) {}
CriteriaMemos& CriteriaMemos::operator=(const CriteriaMemos& other) {
  if (this != &other) clear();
  return *this;
}
CriteriaMemos::CriteriaMemos(CriteriaMemos&&) noexcept = default;
CriteriaMemos& CriteriaMemos::operator=(CriteriaMemos&&) noexcept = default;
CriteriaMemos::~CriteriaMemos() = default;

bool CriteriaMemos::empty() const { return table_ == nullptr || table_->memos.empty(); }
std::size_t CriteriaMemos::size() const { return table_ == nullptr ? 0 : table_->memos.size(); }
void CriteriaMemos::clear() { table_.reset(); }

void CriteriaMemos::record(const CellKey& key, CriteriaMemo memo) {
  if (table_ == nullptr) table_ = std::make_unique<Table>();
  auto it = table_->memos.find(key);
  if (it != table_->memos.end()) {
    it->second = std::move(memo);
  } else if (table_->memos.size() < kMaxCriteriaMemos) {
    table_->memos.emplace(key, std::move(memo));
  }
}

void CriteriaMemos::forget(const CellKey& key) {
  if (table_ != nullptr) table_->memos.erase(key);
}

namespace {

bool holds(const AggArea& area, const CellKey& key) {
  return area.sheet == key.sheet && area.range.contains(core::CellRef{key.row, key.col});
}

}  // namespace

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
      } else if (!cell->has_formula()) {
        value = cell->value();
      }
    }
  }
  read_.emplace_back(key, std::move(value));
  return read_.back().second;
}

std::optional<core::Value> CriteriaMemos::EditTest::value_before(const CellKey& key) {
  for (std::size_t i = 0; i < changed_.size(); ++i) {
    if (changed_[i] == key) return i < before_.size() ? before_[i] : std::nullopt;
  }
  return plain_value(key);
}

bool CriteriaMemos::EditTest::may_select(const CriteriaMemo& memo, std::uint32_t offset, bool before) {
  for (const CriteriaMemo::Pair& pair : memo.pairs) {
    const AggArea& area = pair.range;
    const CellKey cell{area.sheet, area.range.start.row + offset, area.range.start.col};
    const std::optional<core::Value> value = before ? value_before(cell) : plain_value(cell);
    if (!value) return true;
    if (!pair.criterion.matches(*value)) return false;
  }
  return true;
}

bool CriteriaMemos::EditTest::keeps_value(const CellKey& key) {
  if (memos_.table_ == nullptr) return false;
  auto found = memos_.table_->memos.find(key);
  if (found == memos_.table_->memos.end()) return false;
  const CriteriaMemo& memo = found->second;
  // The rows of the areas (as offsets) that changed cells fall in.
  std::vector<std::uint32_t> rows;
  const auto note_row = [&rows](const AggArea& area, const CellKey& change) {
    if (holds(area, change)) rows.push_back(change.row - area.range.start.row);
  };
  for (const CellKey& change : changed_) {
    if (change == key) return false;
    for (const CellKey& input : memo.inputs) {
      if (input == change) return false;
    }
    const std::size_t before = rows.size();
    for (const CriteriaMemo::Pair& pair : memo.pairs) note_row(pair.range, change);
    if (memo.target) note_row(*memo.target, change);
    // A formula in an area changes what the call reads, whatever its row.
    if (rows.size() != before && !plain_value(change)) return false;
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // A row no criterion set selects, before or after, adds nothing.
  for (const std::uint32_t offset : rows) {
    if (may_select(memo, offset, false) || may_select(memo, offset, true)) return false;
  }
  return true;
}

}  // namespace tabloom::calc
