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

// Turns cell values into pivot items and lists or selects the distinct ones. An item has a key,
// which decides whether two values are the same item, and a label, which is what users see and
// choose by. The key built on its own and the key built along with the item must agree for every
// kind of value, because selections and lists look values up by the former. Lists are gathered in
// record order, sorted with one shared comparison and only then cut to the requested length.
constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The number identifies and orders the group, while the label is only shown. Except for years it
// carries no year, so March of two different years is one group.
struct DateGroup {
  std::int64_t number;
  std::string label;
};

// The group of a number under a date group, or none when there is no group
// or the number is no date of the workbook's date system.
std::optional<DateGroup> date_group_of(const model::Workbook& workbook, double x, PivotDateGroup group) {
  if (group == PivotDateGroup::None) return std::nullopt;
  const std::optional<core::DateTimeParts> parts = core::serial_to_datetime(workbook.date_system, x);
  // The month check also keeps the index into the month names within its twelve entries.
  if (!parts || parts->month < 1 || parts->month > 12) return std::nullopt;
  const std::string_view month = kMonthNames[static_cast<std::size_t>(parts->month - 1)];
  switch (group) {
    case PivotDateGroup::Years:
      return DateGroup{parts->year, std::to_string(parts->year)};
    case PivotDateGroup::Quarters: {
      // Integer division maps months 1 to 3 to quarter 1 and so on: August gives (8 - 1) / 3 + 1 =
      // 3.
      const std::int64_t q = (parts->month - 1) / 3 + 1;
      return DateGroup{q, "Qtr" + std::to_string(q)};
    }
    case PivotDateGroup::Months:
      return DateGroup{parts->month, std::string(month)};
    case PivotDateGroup::Days:
      // Month times 100 plus day is unique within a year and sorts by calendar: 28 February is 228
      // and 5 March is 305.
      return DateGroup{std::int64_t{parts->month} * 100 + parts->day,
                       std::to_string(parts->day) + "-" + std::string(month)};
    case PivotDateGroup::None:
      break;
  }
  return std::nullopt;
}

// Uses the exact bits of the number, so values that merely look equal under a number format remain
// separate items.
std::string number_key(double x) { return "n" + std::to_string(std::bit_cast<std::uint64_t>(x)); }

}  // namespace

// The leading letter keeps kinds apart: the text "true" gives ttrue and the logical gives lTRUE.
// Any change here has to be made in make_pivot_item too, or lookups stop finding their items.
std::string pivot_item_key(const model::Workbook& workbook, const Value& raw, PivotDateGroup group) {
  const Value v = raw.is_array() ? raw.to_scalar() : raw;
  switch (v.kind()) {
    case core::ValueKind::Empty:
    case core::ValueKind::Array:
      return "b";
    case core::ValueKind::Error:
      return "e" + std::string(core::as_str(v.error_value()));
    case core::ValueKind::Number:
      // A number that is no valid date falls through to its plain number key, even when a date
      // group is set.
      if (const auto g = date_group_of(workbook, v.number_value(), group))
        return "g" + std::to_string(g->number);
      return number_key(v.number_value());
    case core::ValueKind::Bool:
      return v.bool_value() ? "lTRUE" : "lFALSE";
    case core::ValueKind::Text:
      // Lower-casing makes East and EAST the same item.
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
      // The value is the label text, but the Blank kind still sorts the item apart from real text
      // with the same wording.
      item.value = Value::text(kBlankItemLabel);
      item.kind = PivotItemKind::Blank;
      break;
    case core::ValueKind::Number: {
      const double x = v.number_value();
      if (const auto g = date_group_of(workbook, x, group)) {
        out.key = "g" + std::to_string(g->number);
        item.label = g->label;
        item.value = Value::text(g->label);
        // Sorting by the group number puts Apr after Mar, where sorting by label would put it
        // first.
        item.sort_number = static_cast<double>(g->number);
      } else {
        out.key = number_key(x);
        item.label = format_cell_value(workbook, v, number_format);
        item.value = v;
        item.sort_number = x;
        item.plain_number = true;
      }
      // Grouped dates and plain numbers share this kind, so within one field they are ordered
      // together by sort_number.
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
  // Stored once here because the comparison reads it repeatedly while sorting.
  item.label_lower = core::to_lower_full(item.label);
  return out;
}

std::string pivot_item_label(const model::Workbook& workbook, const Value& value, PivotDateGroup group,
                             std::string_view number_format) {
  // The record number does not affect the label, so any value would do.
  return make_pivot_item(workbook, value, group, number_format, 0).item.label;
}

// Kind decides first, then sort_number, then the lower-cased label. Zero means a tie, which the
// stable sorts of the callers leave in first-met order.
int compare_pivot_items(const PivotItem& a, const PivotItem& b) {
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
  if (a.sort_number != b.sort_number) return a.sort_number < b.sort_number ? -1 : 1;
  const int c = a.label_lower.compare(b.label_lower);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Decides once per distinct key, using the label of the first record that has it. If East is met
// before EAST and the label East is wanted, both spellings are selected; the label comparison
// itself is exact.
ItemSelection::ItemSelection(std::span<const std::string> labels, const model::Workbook& workbook,
                             const PivotSource& source, std::size_t column, PivotDateGroup group)
    : group_(group) {
  const std::unordered_set<std::string> wanted(labels.begin(), labels.end());
  const std::string_view format = source.format_of(column);
  static const Value kEmpty;
  for (const std::vector<Value>& record : source.records) {
    // A record too short to reach the column counts as blank there.
    const Value& v = column < record.size() ? record[column] : kEmpty;
    std::string key = pivot_item_key(workbook, v, group);
    if (by_key_.contains(key)) continue;
    by_key_.emplace(std::move(key), wanted.contains(pivot_item_label(workbook, v, group, format)));
  }
}

bool ItemSelection::contains(const model::Workbook& workbook, const Value& value) const {
  // A value whose key did not occur in the source records is not selected.
  const auto it = by_key_.find(pivot_item_key(workbook, value, group_));
  return it != by_key_.end() && it->second;
}

FieldItemSampler::FieldItemSampler(const model::Workbook& workbook, std::string_view number_format)
    : workbook_(workbook), number_format_(number_format) {}

// Finds repeats through a lookup per kind of value, without building a key string for each one. It
// follows the same identity rules as pivot_item_key with no date group. Once the sampler is full,
// further values are ignored.
void FieldItemSampler::add(const Value& raw, std::uint64_t record) {
  if (full()) return;
  if (raw.is_array()) {
    // An array that reduces to another array becomes blank, so this calls itself at most once.
    add(raw.to_scalar().is_array() ? Value() : raw.to_scalar(), record);
    return;
  }
  switch (raw.kind()) {
    case core::ValueKind::Number:
      if (!numbers_.contains(std::bit_cast<std::uint64_t>(raw.number_value()))) add_new(raw, record);
      return;
    case core::ValueKind::Text: {
      const std::string_view text = raw.text_value();
      // An exact spelling seen before is recognised without lower-casing the text again.
      if (texts_.find(text) != texts_.end()) return;
      const std::string lower = core::to_lower_full(text);
      if (const auto it = lower_texts_.find(lower); it != lower_texts_.end()) {
        // Another spelling of a held item: remembered as stored, while that
        // memory stays within a few times the item limit.
        if (texts_.size() < 4 * kMaxListedItems) texts_.emplace(std::string(text), it->second);
        return;
      }
      add_new(raw, record);
      return;
    }
    case core::ValueKind::Bool:
    case core::ValueKind::Error: {
      // Must equal the label make_pivot_item gives, since add_new stores that label as the lookup
      // key.
      const std::string label = raw.is_bool() ? (raw.bool_value() ? "TRUE" : "FALSE")
                                              : std::string(core::as_str(raw.error_value()));
      if (!others_.contains(label)) add_new(raw, record);
      return;
    }
    case core::ValueKind::Empty:
    case core::ValueKind::Array:
      if (!blank_) add_new(Value(), record);
      return;
  }
}

// Expects the caller to have ruled out a repeat: the item is appended regardless, and the lookups
// then record its position.
void FieldItemSampler::add_new(const Value& value, std::uint64_t record) {
  const std::size_t at = items_.size();
  items_.push_back(make_pivot_item(workbook_, value, PivotDateGroup::None, number_format_, record).item);
  switch (value.kind()) {
    case core::ValueKind::Number:
      numbers_.emplace(std::bit_cast<std::uint64_t>(value.number_value()), at);
      break;
    case core::ValueKind::Text:
      // Both lookups point at the same item, one by the stored spelling and one by the lower-cased
      // text that other spellings share.
      texts_.emplace(std::string(value.text_value()), at);
      lower_texts_.emplace(core::to_lower_full(value.text_value()), at);
      break;
    case core::ValueKind::Bool:
    case core::ValueKind::Error:
      others_.emplace(items_.back().label, at);
      break;
    case core::ValueKind::Empty:
    case core::ValueKind::Array:
      blank_ = at;
      break;
  }
}

std::vector<std::string> FieldItemSampler::labels(std::size_t limit) const {
  // Sorts positions rather than the items, because the lookups refer to items by their index and
  // more values may be added afterwards.
  std::vector<std::size_t> order(items_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return compare_pivot_items(items_[a], items_[b]) < 0; });
  std::vector<std::string> out;
  for (std::size_t i = 0; i < order.size() && i < limit; ++i) out.push_back(items_[order[i]].label);
  return out;
}

std::vector<std::string> field_items(const model::Workbook& workbook, const PivotSource& source,
                                     std::size_t column, PivotDateGroup group, std::size_t limit) {
  std::vector<PivotItem> items;
  std::unordered_map<std::string, std::size_t> index;
  const std::string_view format = source.format_of(column);
  static const Value kEmpty;
  // Stops once the list holds one item more than kMaxListedItems. Items that first appear in later
  // records are then absent, even if they would sort to the front.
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
  // The limit applies after sorting, so it keeps the first labels in item order, not the first
  // ones met.
  for (std::size_t i = 0; i < items.size() && i < limit; ++i) labels.push_back(std::move(items[i].label));
  return labels;
}

}  // namespace tabloom::pivot
