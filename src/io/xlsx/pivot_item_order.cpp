// A PivotTable field's stored item order is dropped when it is only the
// order the source data meets its items in, which a field without a sort
// shows anyway.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/unicode.h"
#include "io/xlsx/internal/pivot_reader.h"
#include "model/workbook.h"

namespace tabloom::io::xlsx {

namespace {

// data_order takes the first row of range as column names and the rows below it as data.
struct SourceRange {
  const model::Sheet* sheet = nullptr;
  core::RangeRef range;  // its header row first
};

// "Sheet!A1:B5" (the sheet name quoted or not) or a table's name.
std::optional<SourceRange> source_range(const model::Workbook& workbook, std::string_view source) {
  // The last '!' is the split, so a '!' inside a quoted sheet name stays part of the name.
  const std::size_t bang = source.rfind('!');
  if (bang == std::string_view::npos) {
    for (std::size_t s = 0; s < workbook.sheet_count(); ++s) {
      const model::Sheet* sheet = workbook.sheet(s);
      // A table without a header row is passed over, because data_order finds the column by its
      // header text.
      for (const model::Table& table : sheet->tables)
        if (table.header_row && core::equals_ascii_ci(table.name, source)) return SourceRange{sheet, table.range};
    }
    return std::nullopt;
  }
  std::string name(source.substr(0, bang));
  if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') {
    std::string unquoted;
    // Stops before the closing quote and skips the second of two quotes in a row, so 'It''s'
    // becomes It's.
    for (std::size_t i = 1; i + 1 < name.size(); ++i) {
      unquoted += name[i];
      if (name[i] == '\'' && name[i + 1] == '\'') ++i;
    }
    name = std::move(unquoted);
  }
  const std::optional<std::size_t> index = workbook.sheet_index_by_name(name);
  const std::optional<core::RangeRef> range = core::RangeRef::parse_a1(source.substr(bang + 1));
  if (!index || !range) return std::nullopt;
  return SourceRange{workbook.sheet(*index), *range};
}

// The lower-cased texts of the field's column in the order first met, or
// none when the column is not found or holds anything but text.
std::optional<std::vector<std::string>> data_order(const SourceRange& source, std::string_view field) {
  const core::RangeRef& r = source.range;
  std::optional<std::uint32_t> column;
  // The search ends at the first match, so the leftmost of two equal headers is used.
  for (std::uint32_t c = r.start.col; c <= r.end.col && !column; ++c) {
    const core::Value header = source.sheet->value_at(r.start.row, c);
    if (const auto text = header.as_text(); text && core::equals_ascii_ci(*text, field)) column = c;
  }
  if (!column) return std::nullopt;
  std::vector<std::string> out;
  std::unordered_map<std::string, bool> met;
  for (std::uint32_t row = r.start.row + 1; row <= r.end.row; ++row) {
    const core::Value value = source.sheet->value_at(row, *column);
    const auto text = value.as_text();
    // One cell that is not text ends the attempt, and the caller then keeps the stored order.
    if (!text) return std::nullopt;
    std::string key = core::to_ascii_lower(*text);
    if (met.emplace(key, true).second) out.push_back(std::move(key));
  }
  return out;
}

// Sorts the data order by the stored ranks and clears the stored list if nothing moves. With data
// b, a, c, a stored b, a gives b, a, c again and is dropped, while a stored a, b gives a, b, c and
// is kept.
void drop_if_data_order(const model::Workbook& workbook, const std::string& source, model::PivotField& field) {
  if (field.item_order.empty()) return;
  const std::optional<SourceRange> range = source_range(workbook, source);
  if (!range) return;
  const std::optional<std::vector<std::string>> met = data_order(*range, field.source_col);
  if (!met) return;
  std::unordered_map<std::string, std::size_t> rank;
  // The size is taken before the insert, so ranks run 0, 1, 2 without gaps, and a repeated label
  // keeps its first rank.
  for (const std::string& label : field.item_order) rank.try_emplace(core::to_ascii_lower(label), rank.size());
  std::vector<std::string> shown = *met;
  // Texts without a stored rank share rank.size() and so come last. The sort must be stable to
  // leave them in data order among themselves.
  std::stable_sort(shown.begin(), shown.end(), [&](const std::string& a, const std::string& b) {
    const auto ra = rank.find(a);
    const auto rb = rank.find(b);
    return (ra == rank.end() ? rank.size() : ra->second) < (rb == rank.end() ? rank.size() : rb->second);
  });
  if (shown == *met) field.item_order.clear();
}

}  // namespace

void drop_data_order_item_lists(model::Workbook& workbook) {
  for (std::size_t s = 0; s < workbook.sheet_count(); ++s) {
    const model::Sheet* sheet = workbook.sheet(s);
    // Looks first, so that sheets without a stored order are neither copied nor opened for change
    // through sheet_mut.
    const bool listed = std::any_of(sheet->pivots.begin(), sheet->pivots.end(), [](const model::PivotTable& p) {
      const auto has = [](const model::PivotField& f) { return !f.item_order.empty(); };
      return std::any_of(p.rows.begin(), p.rows.end(), has) || std::any_of(p.columns.begin(), p.columns.end(), has);
    });
    if (!listed) continue;
    // Works on a copy because drop_if_data_order reads the workbook while the fields change. The
    // finished list replaces the sheet's own in one move.
    std::vector<model::PivotTable> pivots = sheet->pivots;
    for (model::PivotTable& pivot : pivots) {
      for (model::PivotField& field : pivot.rows) drop_if_data_order(workbook, pivot.source, field);
      for (model::PivotField& field : pivot.columns) drop_if_data_order(workbook, pivot.source, field);
    }
    workbook.sheet_mut(s)->pivots = std::move(pivots);
  }
}

}  // namespace tabloom::io::xlsx
