// Listing the distinct dates and values of one AutoFilter column.
#include "engine/data/filter_menu.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <unordered_set>

#include "core/unicode.h"
#include "engine/edit/internal/autofilter.h"
#include "model/display.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

using core::Value;

// Kinds in menu order.
enum class EntryKind : std::uint8_t { Number, Text, Boolean, Other, Blank };

using ValueKey = std::tuple<EntryKind, std::int64_t, std::string>;
using DateKey = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t>;

// Builds the part of the menu key that sorts and merges entries. The kind comes first in the
// tuple, so numbers come before text and blanks come last. The number slot holds the value cut to
// six decimals: 1.2345678 becomes 1234567. Text is lower-cased here, but the listing pairs this
// key with the shown text, so "Apple" and "apple" sort side by side and remain two entries.
ValueKey value_key(const Value& v) {
  if (v.is_empty()) return {EntryKind::Blank, 0, {}};
  if (const std::optional<double> n = v.as_number()) {
    const double scaled = std::trunc(*n * 1'000'000.0);
    std::int64_t cut = 0;
    // Converting a double outside the int64 range is undefined behaviour, so such values are
    // clamped first. Numbers beyond about 9.22e12 in either direction therefore share one key and
    // are told apart only by their shown text. NaN fails both comparisons and the check below, and
    // keeps 0.
    if (scaled >= 9.2233720368547758e18) {
      cut = std::numeric_limits<std::int64_t>::max();
    } else if (scaled <= -9.2233720368547758e18) {
      cut = std::numeric_limits<std::int64_t>::min();
    } else if (!std::isnan(scaled)) {
      cut = static_cast<std::int64_t>(scaled);
    }
    return {EntryKind::Number, cut, {}};
  }
  if (const std::optional<std::string_view> text = v.as_text()) return {EntryKind::Text, 0, core::to_lower_full(*text)};
  if (const std::optional<bool> b = v.as_bool()) return {EntryKind::Boolean, *b ? 1 : 0, {}};
  return {EntryKind::Other, 0, v.to_text()};
}

// A cell's value and style as seen once: a second cell with both the same
// shows the same text and date, so the listing looks at it no further.
struct SeenCell {
  // The style belongs to the key because one number can show as a date in one cell and as a plain
  // number in another.
  model::StyleId style = 0;
  // Keeps TRUE apart from the number 1, and an empty cell apart from 0 or empty text, since these
  // share the same payload fields.
  core::ValueKind kind = core::ValueKind::Empty;
  double number = 0;
  std::string_view text;  // the sheet's own shared text
  bool operator==(const SeenCell&) const = default;
};
struct SeenCellHash {
  std::size_t operator()(const SeenCell& c) const {
    std::size_t h = std::hash<std::string_view>{}(c.text);
    h ^= std::hash<double>{}(c.number) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= (std::size_t{c.style} << 8 | static_cast<std::size_t>(c.kind)) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
  }
};
// The key of a plain value (empty, number, text, boolean); none for the
// others (errors), which are looked at every time.
std::optional<SeenCell> seen_key(const Value& v, model::StyleId style) {
  SeenCell c;
  c.style = style;
  c.kind = v.kind();
  if (v.is_empty()) return c;
  if (v.is_number()) {
    c.number = *v.as_number();
    return c;
  }
  if (v.is_bool()) {
    c.number = *v.as_bool() ? 1 : 0;
    return c;
  }
  if (v.is_text()) {
    c.text = *v.as_text();
    return c;
  }
  return std::nullopt;
}

// Compares the text a cell shows, not its value: 0.5 formatted as "50%" is kept only when "50%" is
// in the list.
bool listed_text(const model::ValuesFilter& filter, std::string_view shown) {
  return std::any_of(filter.values.begin(), filter.values.end(),
                     [&](const std::string& t) { return core::equals_ascii_ci(t, shown); });
}

// The column's cells row by row, read by a cursor that walks the column's
// stored cells once: a row without a stored cell holds a spilled value or
// nothing. Equal to asking the sheet for each row's value and style.
class ColumnWalk {
 public:
  // The cursor covers only this column between the first and last row, so cells elsewhere on the
  // sheet cost nothing.
  ColumnWalk(const model::Sheet& sheet, std::uint32_t column, std::uint32_t first, std::uint32_t last)
      : sheet_(sheet),
        column_(column),
        cursor_(sheet.cells.iter_range(core::RangeRef::make(first, column, last, column)).cursor()) {}

  // Rows are asked for in increasing order.
  void at(std::uint32_t row) {
    while (!cursor_.done() && cursor_.pos().row < row) cursor_.next();
    // Both fields are reset for each row. Otherwise a row without a stored cell would report the
    // value and style of the row before it.
    value_ = &kEmpty;
    style_.reset();
    if (!cursor_.done() && cursor_.pos().row == row) {
      const model::CellView cell = cursor_.cell();
      style_ = cell.style();
      // A stored cell may carry a style and no content. Its style is kept, and the search goes on
      // to the spilled values below.
      if (cell.is_filled()) {
        value_ = &cell.value();
        return;
      }
    }
    // Spares the lookup for every unfilled row on sheets without spilled values.
    if (!sheet_.spill_values.empty()) {
      const auto spilled = sheet_.spill_values.find(core::CellRef{row, column_});
      if (spilled != sheet_.spill_values.end()) value_ = &spilled->second;
    }
  }
  const Value& value() const { return *value_; }
  // `style_` describes the row last passed to `at`, so that same row has to be passed here. Rows
  // without a stored cell ask the sheet.
  model::StyleId style(std::uint32_t row) const { return style_ ? *style_ : sheet_.style_at(row, column_); }

 private:
  static inline const Value kEmpty;
  const model::Sheet& sheet_;
  std::uint32_t column_;
  model::CellCursor cursor_;
  const Value* value_ = &kEmpty;
  std::optional<model::StyleId> style_;
};

// Each row's value and style asked of the sheet.
class RowLookup {
 public:
  // The unnamed first and last rows are not needed here. They keep the constructor's shape equal
  // to that of ColumnWalk, because the listing template builds either one with the same four
  // arguments.
  RowLookup(const model::Sheet& sheet, std::uint32_t column, std::uint32_t, std::uint32_t)
      : sheet_(sheet), column_(column) {}
  void at(std::uint32_t row) { value_ = sheet_.value_at(row, column_); }
  const Value& value() const { return value_; }
  model::StyleId style(std::uint32_t row) const { return sheet_.style_at(row, column_); }

 private:
  const model::Sheet& sheet_;
  std::uint32_t column_;
  Value value_;
};

// `Cells` supplies the values and styles, and must accept `at` with increasing rows. `given`
// replaces the sheet's own AutoFilter when it is set, which is how a table's filter is listed.
template <class Cells>
FilterMenuItems list_filter_menu_items(const model::Workbook& workbook, std::uint64_t sheet_index,
                                       std::uint32_t column, const model::AutoFilter* given = nullptr) {
  FilterMenuItems out;
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr || (given == nullptr && !sheet->autofilter)) return out;
  const model::AutoFilter& filter = given != nullptr ? *given : *sheet->autofilter;
  const core::RangeRef range = filter.range;
  // The first row of the range is the header, so a range of one row has nothing to list.
  if (column < range.start.col || column > range.end.col || range.start.row >= range.end.row) return out;
  // Criteria are stored by position inside the range, not by sheet column: for a range starting at
  // column 2, column 4 has offset 2.
  const std::uint32_t offset = column - range.start.col;
  const model::ValuesFilter* values_criterion = nullptr;
  bool has_criterion = false;
  for (const model::FilterPair& pair : filter.criteria) {
    if (pair.first != offset) continue;
    has_criterion = true;
    // Null when the column's criterion is of another kind, such as a custom condition.
    // `has_criterion` is then still true.
    values_criterion = pair.second.get_if<model::ValuesFilter>();
    break;
  }
  const FilterStats stats = filter_column_stats(*sheet, filter, offset);
  const std::uint32_t first = range.start.row + 1;
  std::uint32_t last = range.end.row;
  // Both ends are inclusive, so the row count is last - first + 1. With a limit of 10, rows 1 to
  // 11 give 10 >= 10 and `last` becomes 10.
  if (last - first >= kMaxFilterMenuRows) {
    last = first + kMaxFilterMenuRows - 1;
    out.truncated = true;
  }
  // The key runs from year down to second, so walking the map yields the dates in time order. The
  // bool is the entry's check mark.
  std::map<DateKey, std::pair<core::DateTimeParts, bool>> dates;
  // The shown text is part of the key, so 1.5 shown as "1.5" in one cell and "150%" in another
  // gives two entries.
  std::map<std::pair<ValueKey, std::string>, bool> values;
  bool any_time = false;
  std::unordered_set<SeenCell, SeenCellHash> seen;
  // Only the other columns' criteria decide which rows are listed.
  const bool other_criteria = std::any_of(filter.criteria.begin(), filter.criteria.end(),
                                          [&](const model::FilterPair& pair) { return pair.first != offset; });
  Cells cells(*sheet, column, first, last);
  for (std::uint32_t row = first;; ++row) {
    // Passing `offset` leaves this column's own criterion out of the test, so values it currently
    // hides are still listed and can be checked again.
    if (!other_criteria || row_passes_autofilter(workbook, *sheet, filter, row, stats, offset)) {
      cells.at(row);
      const Value& value = cells.value();
      // An empty cell lists as "(Blanks)" whatever its style: its style is
      // not looked up.
      const std::optional<SeenCell> key = seen_key(value, value.is_empty() ? 0 : cells.style(row));
      // Repeated cells stop here, before the costlier date and display text work. Values without a
      // key go on each time, and the maps below merge their duplicates.
      if (key && !seen.insert(*key).second) {
        // `continue` jumps over the end test at the bottom of the loop, so the test is repeated
        // here. Without it, a repeated value in the last row would carry the loop past the range.
        if (row == last) break;
        continue;
      }
      const std::optional<core::DateTimeParts> date = cell_date_parts(workbook, *sheet, row, column);
      if (date) {
        const DateKey key{date->year, date->month, date->day, date->hour, date->minute, date->second};
        if (!dates.contains(key)) {
          // Dates and values share one limit. It is tested only for an entry not listed yet, so a
          // column with exactly the limit's number of entries is not marked as truncated.
          if (dates.size() + values.size() >= kMaxFilterMenuEntries) {
            out.truncated = true;
            break;
          }
          // Without a values criterion every date is checked, even when a criterion of another
          // kind is set. Otherwise the date groups decide, and the kept texts are consulted only
          // when there are no date groups.
          bool checked = !has_criterion || values_criterion == nullptr;
          if (!checked && values_criterion->dates.empty()) {
            checked = listed_text(*values_criterion, display_text_with_formulas(workbook, *sheet, row, column));
          } else if (!checked) {
            checked = std::any_of(values_criterion->dates.begin(), values_criterion->dates.end(),
                                  [&](const model::DateGroupItem& item) { return item.matches(*date); });
          }
          any_time = any_time || date->hour != 0 || date->minute != 0 || date->second != 0;
          dates.emplace(key, std::pair{*date, checked});
        }
      } else {
        // A text cell that reads "(Blanks)" still gets its own entry, because its key has the Text
        // kind and not Blank.
        const std::string shown =
            value.is_empty() ? std::string("(Blanks)") : display_text_with_formulas(workbook, *sheet, row, column);
        std::pair<ValueKey, std::string> key{value_key(value), shown};
        if (!values.contains(key)) {
          if (dates.size() + values.size() >= kMaxFilterMenuEntries) {
            out.truncated = true;
            break;
          }
          bool checked = values_criterion == nullptr;
          if (!checked) checked = value.is_empty() ? values_criterion->blanks : listed_text(*values_criterion, shown);
          values.emplace(std::move(key), checked);
        }
      }
    }
    if (row == last) break;
  }
  // One listed date with a time of day switches all the groups to seconds. If none has a time,
  // they are grouped by day.
  const model::DateGrouping grouping = any_time ? model::DateGrouping::Second : model::DateGrouping::Day;
  for (const auto& entry : dates) {
    out.dates.emplace_back(model::DateGroupItem::from_parts(entry.second.first, grouping), entry.second.second);
  }
  for (const auto& entry : values) out.values.emplace_back(entry.first.second, entry.second);
  return out;
}

}  // namespace

// Lists through the sheet's own AutoFilter, and returns no items when the sheet has none.
FilterMenuItems filter_menu_items(const model::Workbook& workbook, std::uint64_t sheet_index, std::uint32_t column) {
  return list_filter_menu_items<ColumnWalk>(workbook, sheet_index, column);
}

std::optional<model::AutoFilter> drop_down_filter(const model::Sheet& sheet, std::uint32_t column,
                                                 std::uint32_t row) {
  if (sheet.autofilter) {
    const core::RangeRef& r = sheet.autofilter->range;
    if (r.start.row == row && column >= r.start.col && column <= r.end.col) return sheet.autofilter;
    return std::nullopt;
  }
  for (const model::Table& table : sheet.tables) {
    // A table offers a drop-down only in its first row, and only when it has both a header row and
    // filter buttons.
    if (!table.header_row || !table.filter_button || table.range.start.row != row) continue;
    if (column < table.range.start.col || column > table.range.end.col) continue;
    const std::optional<core::RangeRef> range = table.filter_range();
    if (!range) return std::nullopt;
    // Wraps the table's range and criteria as an AutoFilter, so the listing treats both sources
    // alike.
    return model::AutoFilter{*range, table.filter};
  }
  return std::nullopt;
}

FilterMenuItems filter_menu_items(const model::Workbook& workbook, std::uint64_t sheet_index, std::uint32_t column,
                                  std::uint32_t header_row) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return {};
  const std::optional<model::AutoFilter> filter = drop_down_filter(*sheet, column, header_row);
  if (!filter) return {};
  // `filter` is a local copy that outlives this call. The listing takes a pointer to it and
  // returns its items by value.
  return list_filter_menu_items<ColumnWalk>(workbook, sheet_index, column, &*filter);
}

// Runs the same listing as `filter_menu_items` but reads through RowLookup. Both are expected to
// return equal items, so a change to one reader has to hold for the other.
FilterMenuItems filter_menu_items_row_by_row(const model::Workbook& workbook, std::uint64_t sheet_index,
                                             std::uint32_t column) {
  return list_filter_menu_items<RowLookup>(workbook, sheet_index, column);
}

}  // namespace tabloom::engine
