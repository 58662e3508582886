#include "calc/criteria_memo.h"

#include <unordered_map>
#include <utility>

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

bool CriteriaMemos::EditTest::keeps_value(const CellKey& key) {
  if (memos_.table_ == nullptr) return false;
  auto found = memos_.table_->memos.find(key);
  if (found == memos_.table_->memos.end()) return false;
  const CriteriaMemo& memo = found->second;
  for (const CellKey& change : changed_) {
    if (change == key) return false;
    for (const CellKey& input : memo.inputs) {
      if (input == change) return false;
    }
    for (const CriteriaMemo::Pair& pair : memo.pairs) {
      if (holds(pair.range, change)) return false;
    }
    if (!memo.target || !holds(*memo.target, change)) continue;
    // A formula in the target changes what the call reads, whatever its row.
    if (!plain_value(change)) return false;
    const std::uint32_t offset = change.row - memo.target->range.start.row;
    bool selected = true;
    for (const CriteriaMemo::Pair& pair : memo.pairs) {
      const AggArea& area = pair.range;
      const std::optional<core::Value>& value =
          plain_value(CellKey{area.sheet, area.range.start.row + offset, area.range.start.col});
      if (!value) return false;
      if (!pair.criterion.matches(*value)) {
        selected = false;
        break;
      }
    }
    if (selected) return false;
  }
  return true;
}

}  // namespace tabloom::calc
