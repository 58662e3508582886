// Date items of values filters (normalizing, building from a date, matching)
// and the AutoFilter's rows, and the filter criterion's copies and comparison.
#include "model/autofilter.h"

#include <iterator>

namespace tabloom::model {

namespace {

// The parts hold signed fields; an item field is unsigned, so compare wide.
bool same(std::uint32_t item_field, std::int32_t part) {
  return std::int64_t{item_field} == std::int64_t{part};
}

}  // namespace

FilterCriterion::FilterCriterion(const FilterCriterion& other) = default;
FilterCriterion::FilterCriterion(FilterCriterion&& other) noexcept = default;
FilterCriterion& FilterCriterion::operator=(const FilterCriterion& other) = default;
FilterCriterion& FilterCriterion::operator=(FilterCriterion&& other) noexcept = default;
FilterCriterion::~FilterCriterion() = default;
bool FilterCriterion::operator==(const FilterCriterion& other) const { return value == other.value; }

DateGroupItem DateGroupItem::normalized() const {
  DateGroupItem out = *this;
  if (grouping < DateGrouping::Month) out.month = 0;
  if (grouping < DateGrouping::Day) out.day = 0;
  if (grouping < DateGrouping::Hour) out.hour = 0;
  if (grouping < DateGrouping::Minute) out.minute = 0;
  if (grouping < DateGrouping::Second) out.second = 0;
  return out;
}

DateGroupItem DateGroupItem::from_parts(const core::DateTimeParts& parts, DateGrouping grouping) {
  // Parts from serial_to_datetime are never negative; a hand-made negative
  // field becomes 0 rather than a huge unsigned value.
  auto field = [](std::int32_t v) { return v < 0 ? 0u : static_cast<std::uint32_t>(v); };
  DateGroupItem item;
  item.grouping = grouping;
  item.year = parts.year;
  item.month = field(parts.month);
  item.day = field(parts.day);
  item.hour = field(parts.hour);
  item.minute = field(parts.minute);
  item.second = field(parts.second);
  return item.normalized();
}

bool DateGroupItem::matches(const core::DateTimeParts& parts) const {
  const DateGroupItem item = normalized();
  if (item.year != parts.year) return false;
  const std::pair<std::uint32_t, std::int32_t> fields[] = {{item.month, parts.month},
                                                           {item.day, parts.day},
                                                           {item.hour, parts.hour},
                                                           {item.minute, parts.minute},
                                                           {item.second, parts.second}};
  const auto compared = static_cast<std::size_t>(item.grouping);  // Year 0 .. Second 5
  for (std::size_t i = 0; i < compared && i < std::size(fields); ++i)
    if (!same(fields[i].first, fields[i].second)) return false;
  return true;
}

std::optional<core::RangeRef> AutoFilter::data_range() const {
  const core::RangeRef r =
      core::RangeRef::make(range.start.row, range.start.col, range.end.row, range.end.col);
  if (r.end.row == r.start.row) return std::nullopt;
  return core::RangeRef::make(r.start.row + 1, r.start.col, r.end.row, r.end.col);
}

}  // namespace tabloom::model
