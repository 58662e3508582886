// Pivot items: keys, labels, date groups, the item order and the distinct
// items of a column.
#include "pivot/pivot_items.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <unordered_map>

#include "core/date.h"
#include "core/unicode.h"
#include "model/display.h"
#include "model/workbook.h"
#include "pivot/pivot_source.h"

namespace tabloom::pivot {

using core::Value;
using model::PivotDateGroup;

namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct DateGroup {
  std::int64_t number;
  std::string label;
};

// The group of a number under a date group, or none when there is no group
// or the number is no date of the workbook's date system.
std::optional<DateGroup> date_group_of(const model::Workbook& workbook, double x, PivotDateGroup group) {
  if (group == PivotDateGroup::None) return std::nullopt;
  const std::optional<core::DateTimeParts> parts = core::serial_to_datetime(workbook.date_system, x);
  if (!parts || parts->month < 1 || parts->month > 12) return std::nullopt;
  const std::string_view month = kMonthNames[static_cast<std::size_t>(parts->month - 1)];
  switch (group) {
    case PivotDateGroup::Years:
      return DateGroup{parts->year, std::to_string(parts->year)};
    case PivotDateGroup::Quarters: {
      const std::int64_t q = (parts->month - 1) / 3 + 1;
      return DateGroup{q, "Qtr" + std::to_string(q)};
    }
    case PivotDateGroup::Months:
      return DateGroup{parts->month, std::string(month)};
    case PivotDateGroup::Days:
      return DateGroup{std::int64_t{parts->month} * 100 + parts->day,
                       std::to_string(parts->day) + "-" + std::string(month)};
    case PivotDateGroup::None:
      break;
  }
  return std::nullopt;
}

std::string number_key(double x) { return "n" + std::to_string(std::bit_cast<std::uint64_t>(x)); }

}  // namespace

std::string pivot_item_key(const model::Workbook& workbook, const Value& raw, PivotDateGroup group) {
  const Value v = raw.is_array() ? raw.to_scalar() : raw;
  switch (v.kind()) {
    case core::ValueKind::Empty:
    case core::ValueKind::Array:
      return "b";
    case core::ValueKind::Error:
      return "e" + std::string(core::as_str(v.error_value()));
    case core::ValueKind::Number:
      if (const auto g = date_group_of(workbook, v.number_value(), group))
        return "g" + std::to_string(g->number);
      return number_key(v.number_value());
    case core::ValueKind::Bool:
      return v.bool_value() ? "lTRUE" : "lFALSE";
    case core::ValueKind::Text:
      return "t" + core::to_lower_full(v.text_value());
  }
  return "b";
}

KeyedPivotItem make_pivot_item(const model::Workbook& workbook, const Value& raw, PivotDateGroup group,
                               std::string_view number_format, std::uint64_t record) {
  const Value v = raw.is_array() ? raw.to_scalar() : raw;
  KeyedPivotItem out;
  PivotItem& item = out.item;
  item.first_record = record;
  switch (v.kind()) {
    case core::ValueKind::Empty:
    case core::ValueKind::Array:
      out.key = "b";
      item.label = std::string(kBlankItemLabel);
      item.value = Value::text(kBlankItemLabel);
      item.kind = PivotItemKind::Blank;
      break;
    case core::ValueKind::Number: {
      const double x = v.number_value();
      if (const auto g = date_group_of(workbook, x, group)) {
        out.key = "g" + std::to_string(g->number);
        item.label = g->label;
        item.value = Value::text(g->label);
        item.sort_number = static_cast<double>(g->number);
      } else {
        out.key = number_key(x);
        item.label = format_cell_value(workbook, v, number_format);
        item.value = v;
        item.sort_number = x;
        item.plain_number = true;
      }
      item.kind = PivotItemKind::Number;
      break;
    }
    case core::ValueKind::Text:
      out.key = "t" + core::to_lower_full(v.text_value());
      item.label = std::string(v.text_value());
      item.value = v;
      item.kind = PivotItemKind::Text;
      break;
    case core::ValueKind::Bool:
      item.label = v.bool_value() ? "TRUE" : "FALSE";
      out.key = "l" + item.label;
      item.value = v;
      item.sort_number = v.bool_value() ? 1.0 : 0.0;
      item.kind = PivotItemKind::Logical;
      break;
    case core::ValueKind::Error:
      item.label = std::string(core::as_str(v.error_value()));
      out.key = "e" + item.label;
      item.value = v;
      item.kind = PivotItemKind::Error;
      break;
  }
  item.label_lower = core::to_lower_full(item.label);
  return out;
}

std::string pivot_item_label(const model::Workbook& workbook, const Value& value, PivotDateGroup group,
                             std::string_view number_format) {
  return make_pivot_item(workbook, value, group, number_format, 0).item.label;
}

int compare_pivot_items(const PivotItem& a, const PivotItem& b) {
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
  if (a.sort_number != b.sort_number) return a.sort_number < b.sort_number ? -1 : 1;
  const int c = a.label_lower.compare(b.label_lower);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

ItemSelection::ItemSelection(std::span<const std::string> labels, const model::Workbook& workbook,
                             const PivotSource& source, std::size_t column, PivotDateGroup group)
    : group_(group) {
  const std::unordered_set<std::string> wanted(labels.begin(), labels.end());
  const std::string_view format = source.format_of(column);
  static const Value kEmpty;
  for (const std::vector<Value>& record : source.records) {
    const Value& v = column < record.size() ? record[column] : kEmpty;
    std::string key = pivot_item_key(workbook, v, group);
    if (by_key_.contains(key)) continue;
    by_key_.emplace(std::move(key), wanted.contains(pivot_item_label(workbook, v, group, format)));
  }
}

bool ItemSelection::contains(const model::Workbook& workbook, const Value& value) const {
  const auto it = by_key_.find(pivot_item_key(workbook, value, group_));
  return it != by_key_.end() && it->second;
}

std::vector<std::string> field_items(const model::Workbook& workbook, const PivotSource& source,
                                     std::size_t column, PivotDateGroup group, std::size_t limit) {
  std::vector<PivotItem> items;
  std::unordered_map<std::string, std::size_t> index;
  const std::string_view format = source.format_of(column);
  static const Value kEmpty;
  for (std::size_t r = 0; r < source.records.size() && items.size() <= kMaxListedItems; ++r) {
    const std::vector<Value>& record = source.records[r];
    const Value& v = column < record.size() ? record[column] : kEmpty;
    std::string key = pivot_item_key(workbook, v, group);
    if (index.contains(key)) continue;
    index.emplace(std::move(key), items.size());
    items.push_back(make_pivot_item(workbook, v, group, format, r).item);
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const PivotItem& a, const PivotItem& b) { return compare_pivot_items(a, b) < 0; });
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < items.size() && i < limit; ++i) labels.push_back(std::move(items[i].label));
  return labels;
}

}  // namespace tabloom::pivot
