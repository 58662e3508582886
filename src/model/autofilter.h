// Column filters shared by tables and sheet AutoFilters: the seven kinds of
// FilterCriterion, the date items of a values filter (with their matching
// against a date and time), the (column, criterion) pairs and the AutoFilter
// record, with their JSON forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/addr.h"
#include "core/date.h"
#include "core/result.h"
#include "model/color.h"

namespace tabloom::core::json {
class Writer;
class Source;
class JsonValue;
}  // namespace tabloom::core::json

namespace tabloom::model {

// Which fields of a date item count, from the coarsest.
enum class DateGrouping : std::uint8_t { Year = 0, Month, Day, Hour, Minute, Second };

// "Year" ... "Second" (the JSON form).
std::string_view variant_name(DateGrouping grouping);

struct DateGroupItem {
  DateGrouping grouping = DateGrouping::Year;
  std::int32_t year = 0;
  std::uint32_t month = 0;
  std::uint32_t day = 0;
  std::uint32_t hour = 0;
  std::uint32_t minute = 0;
  std::uint32_t second = 0;

  bool operator==(const DateGroupItem&) const = default;

  // A copy with every field finer than the grouping set to 0.
  DateGroupItem normalized() const;
  // The item at that grouping holding the date and time (millisecond and
  // weekday unused), normalized.
  static DateGroupItem from_parts(const core::DateTimeParts& parts, DateGrouping grouping);
  // Whether the date and time fall into the item: the year and every field
  // down to the grouping equal; finer fields are never read.
  bool matches(const core::DateTimeParts& parts) const;

  void write_json(core::json::Writer& w) const;
  // All seven keys required; calendar fields are not range-checked.
  static core::Result<DateGroupItem> read_json(core::json::Source& src);
};

// One comparison of a custom filter: the operator text ("=", "<>", "<",
// "<=", ">", ">=", "beginsWith", "endsWith", "contains", "notContains")
// and the value compared with. Stored as read.
struct FilterCondition {
  std::string op;
  std::string value;
  bool operator==(const FilterCondition&) const = default;
};

// Passes the listed cell texts, blank cells when asked, and dates that one
// of the date items matches.
struct ValuesFilter {
  std::vector<std::string> values;
  bool blanks = false;
  std::vector<DateGroupItem> dates;
  bool operator==(const ValuesFilter&) const = default;
};

// One or two comparisons; with two, `and_` (the JSON key "and") says
// whether both must hold.
struct CustomFilter {
  FilterCondition a;
  std::optional<FilterCondition> b;
  bool and_ = false;
  bool operator==(const CustomFilter&) const = default;
};

// The largest (or smallest) `count` values, or `count` percent of them.
struct Top10Filter {
  bool bottom = false;
  bool percent = false;
  std::uint32_t count = 0;
  bool operator==(const Top10Filter&) const = default;
};

// true: values above the column's average pass; false: values below it.
struct AboveAverageFilter {
  bool above = true;
  bool operator==(const AboveAverageFilter&) const = default;
};

struct FillColorFilter {
  Color color;
  bool operator==(const FillColorFilter&) const = default;
};

struct FontColorFilter {
  Color color;
  bool operator==(const FontColorFilter&) const = default;
};

// The icon of a conditional-format icon set that cells must show; kept and
// written back.
struct IconFilter {
  std::string set;
  std::optional<std::uint32_t> id;
  bool operator==(const IconFilter&) const = default;
};

enum class FilterKind : std::uint8_t { Values = 0, Custom, Top10, AboveAverage, FillColor, FontColor, Icon };

// "Values", "Custom", "Top10", "AboveAverage", "FillColor", "FontColor", "Icon".
std::string_view variant_name(FilterKind kind);

// The filter of one column. A new criterion is an empty values filter.
struct FilterCriterion {
  using Variant = std::variant<ValuesFilter, CustomFilter, Top10Filter, AboveAverageFilter, FillColorFilter,
                               FontColorFilter, IconFilter>;
  Variant value;

  FilterCriterion() = default;
  template <class T>
  requires std::is_constructible_v<Variant, T&&> FilterCriterion(T&& v) : value(std::forward<T>(v)) {}
  // Out of line: the variant's copies, moves, destruction and comparison are
  // compiled once here, not in every file that holds a sheet.
  FilterCriterion(const FilterCriterion& other);
  FilterCriterion(FilterCriterion&& other) noexcept;
  FilterCriterion& operator=(const FilterCriterion& other);
  FilterCriterion& operator=(FilterCriterion&& other) noexcept;
  ~FilterCriterion();

  FilterKind kind() const { return static_cast<FilterKind>(value.index()); }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&value);
  }

  bool operator==(const FilterCriterion& other) const;

  // An object whose only key is the variant name.
  void write_json(core::json::Writer& w) const;
  // The object form above; every variant has content, so a bare name is refused.
  static core::Result<FilterCriterion> read_json(core::json::Source& src);
};

// (column offset from the filtered range's first column, criterion). A row
// passes the filter when it passes every pair.
using FilterPair = std::pair<std::uint32_t, FilterCriterion>;

// Each pair as the array [column, criterion].
void write_filter_pairs_json(core::json::Writer& w, const std::vector<FilterPair>& pairs);
// An array of pairs; a pair must be an array of exactly two values.
core::Result<std::vector<FilterPair>> read_filter_pairs_json(core::json::Source& src);

// The filter of a plain range of the sheet.
struct AutoFilter {
  core::RangeRef range;  // the first row holds the filter buttons
  std::vector<FilterPair> criteria;

  bool operator==(const AutoFilter&) const = default;

  // The rows below the header row; none when the range is a single row.
  std::optional<core::RangeRef> data_range() const;

  void write_json(core::json::Writer& w) const;
  // Both keys required; the range's corners are put in order.
  static core::Result<AutoFilter> read_json(core::json::Source& src);
  // The in-memory form of command results (keys in ascending byte order).
  core::json::JsonValue to_json_value() const;
};

}  // namespace tabloom::model
