// Run reports. Snapshots that share a sheet block are equal without a look
// at their cells, so a report over a large untouched workbook stays cheap.
#include "engine/scripts/internal/run_report.h"

#include <algorithm>
#include <vector>

#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Rows decide first and columns break ties, so row 1 column 5 sorts before row 2 column 0. Equal
// positions compare false both ways, which std::sort requires of its comparator.
bool row_major_less(const core::CellRef& a, const core::CellRef& b) {
  return a.row != b.row ? a.row < b.row : a.col < b.col;
}

// The changed positions of two sheets: those the before sheet stores, then
// those only the after sheet stores, each row-major.
std::vector<core::CellRef> changed_positions(const model::Sheet* before, const model::Sheet* after) {
  // The result has no duplicates to merge: a position that both sheets store with different
  // content comes from the diff and stays in the first group.
  std::vector<core::CellRef> positions;
  if (before != nullptr && after != nullptr) {
    positions = model::CellStore::diff(before->cells, after->cells);
    // The partition splits the diff by whether the before sheet stores the cell, and each part is
    // then sorted by itself. If before stores A3 and B2 and only after stores A1, the result is
    // B2, A3, A1. An address cap therefore cuts newly stored cells first.
    const auto stored_before = std::stable_partition(positions.begin(), positions.end(), [before](const core::CellRef& p) {
      return before->cells.get(p).has_value();
    });
    std::sort(positions.begin(), stored_before, row_major_less);
    std::sort(stored_before, positions.end(), row_major_less);
    return positions;
  }
  const model::Sheet* only = before != nullptr ? before : after;
  if (only != nullptr) {
    // With one sheet absent, each stored cell of the other counts as changed. These positions keep
    // the store's own iteration order; they are not sorted here. Two null sheets give an empty
    // list.
    for (const auto entry : only->cells.iter()) positions.push_back(entry.pos);
  }
  return positions;
}

}  // namespace

// Sheets are paired by index, not by name. A sheet inserted at the front therefore shifts the
// later pairs, and they are compared with different partners.
JsonValue build_run_report(const model::Workbook& before, const model::Workbook& after, std::size_t per_sheet_limit,
                           std::size_t total_limit) {
  JsonValue sheets = JsonValue::array();
  std::size_t listed = 0;
  const std::size_t count = std::max(before.sheets.size(), after.sheets.size());
  for (std::size_t i = 0; i < count; ++i) {
    const model::Sheet* a = i < before.sheets.size() ? before.sheets[i].get() : nullptr;
    const model::Sheet* b = i < after.sheets.size() ? after.sheets[i].get() : nullptr;
    const bool one_side = (a == nullptr) != (b == nullptr);
    // Comparing the pointers first skips the deep comparison for a shared sheet. A position
    // present on one side only is reported even when that sheet is empty.
    if (!one_side && (a == b || *a == *b)) continue;
    // The smaller of the two caps wins. With 100 per sheet and 1,000 in all, a sheet reached after
    // 950 listed addresses may list 50. The comparison keeps the unsigned subtraction from
    // wrapping.
    const std::size_t limit = std::min(per_sheet_limit, total_limit > listed ? total_limit - listed : 0);
    const std::vector<core::CellRef> changed = changed_positions(a, b);
    JsonValue addresses = JsonValue::array();
    for (std::size_t k = 0; k < changed.size() && k < limit; ++k) addresses.push_back(changed[k].to_a1());
    const std::size_t shown = std::min(changed.size(), limit);
    listed += shown;
    bool other = one_side;
    if (!other) {
      // Giving a copy of the before sheet the after cells removes the cell differences, so any
      // inequality left must come from other sheet data.
      model::Sheet replaced = *a;
      replaced.cells = b->cells;
      other = !(replaced == *b);
    }
    JsonValue entry = JsonValue::object();
    entry.set("addressesTruncated", shown < changed.size());
    entry.set("afterName", b != nullptr ? JsonValue(b->name) : JsonValue());
    entry.set("beforeName", a != nullptr ? JsonValue(a->name) : JsonValue());
    entry.set("cellAddresses", std::move(addresses));
    // The full count is reported even when the address list was cut short.
    entry.set("changedCells", static_cast<std::uint64_t>(changed.size()));
    entry.set("index", static_cast<std::uint64_t>(i + 1));
    entry.set("otherSheetDataChanged", other);
    sheets.push_back(std::move(entry));
  }
  // The same substitution one level up: with the after sheets put in, a remaining difference
  // belongs to the workbook itself.
  model::Workbook replaced = before;
  replaced.sheets = after.sheets;
  JsonValue report = JsonValue::object();
  report.set("affectedSheets", std::move(sheets));
  report.set("maxReportedCellAddresses", static_cast<std::uint64_t>(total_limit));
  report.set("otherWorkbookDataChanged", !(replaced == after));
  report.set("workbookChanged", !(before == after));
  return report;
}

JsonValue build_dry_run_report(const model::Workbook& before, const model::Workbook& after) {
  return build_run_report(before, after, 100, 1000);
}

std::size_t listed_addresses(const JsonValue& report) {
  std::size_t total = 0;
  // A report without a sheet array counts as zero, and an entry without an address array adds
  // nothing.
  const JsonValue* sheets = report.find("affectedSheets");
  if (sheets == nullptr || !sheets->is_array()) return 0;
  for (const JsonValue& entry : sheets->items()) {
    if (const JsonValue* list = entry.find("cellAddresses"); list != nullptr && list->is_array()) total += list->items().size();
  }
  return total;
}

}  // namespace tabloom::engine
