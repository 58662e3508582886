// The arithmetic of filling: what a run of source cells is (a linear trend,
// dates a whole number of months apart, entries of a list, texts with a
// running number) and the value any number of steps beyond either end.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/date_system.h"
#include "core/value.h"
#include "model/cell.h"

namespace tabloom::engine {

// One source cell of a fill line: its position and the stored cell, if any.
struct FillSourceCell {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::optional<model::Cell> cell;
};

// `last` anchors filling forward (down or right), `first` filling backward.
struct LinearPattern {
  double last = 0;
  double first = 0;
  double step = 0;
  bool operator==(const LinearPattern&) const = default;
};
struct NumberedPattern {
  std::string prefix;
  std::string suffix;
  std::int64_t last = 0;
  std::int64_t first = 0;
  std::int64_t step = 0;
  std::uint32_t width = 1;
  bool operator==(const NumberedPattern&) const = default;
};
// `items` views a list owned by the caller's custom lists or the built-in
// lists; it must outlive the pattern.
struct ListPattern {
  std::span<const std::string> items;
  std::int64_t last = 0;
  std::int64_t first = 0;
  std::int64_t step = 0;
  bool upper = false;
  bool lower = false;
  bool operator==(const ListPattern& o) const {
    return items.data() == o.items.data() && items.size() == o.items.size() && last == o.last &&
           first == o.first && step == o.step && upper == o.upper && lower == o.lower;
  }
};
struct MonthsPattern {
  double last = 0;
  double first = 0;
  std::int64_t months = 0;
  bool operator==(const MonthsPattern&) const = default;
};

// std::monostate is the None pattern: the cells are repeated.
using SeriesPattern =
    std::variant<std::monostate, LinearPattern, NumberedPattern, ListPattern, MonthsPattern>;

inline bool is_none(const SeriesPattern& p) { return std::holds_alternative<std::monostate>(p); }

// A text around its last run of ASCII digits. width counts the digits when
// the run starts with 0 and has at least two of them, else 1.
struct NumberedText {
  std::string prefix;
  std::string suffix;
  std::int64_t number = 0;
  std::uint32_t width = 1;
  bool operator==(const NumberedText&) const = default;
};

using FillLists = std::vector<std::vector<std::string>>;

// Short weekday names, weekday names, short month names, month names, Q1..Q4.
const FillLists& builtin_fill_lists();

// A code containing the letter d or y, or m without h (lower case only; the
// code is not parsed).
bool is_date_format_code(std::string_view code);

// The pattern of one source line; `num_fmt` judges dates and times.
SeriesPattern detect_series_pattern(std::span<const FillSourceCell> cells, const FillLists& custom_lists,
                                    core::DateSystem ds, std::string_view num_fmt);
// The value n >= 1 steps beyond the last cell (forward) or before the first;
// none for None, an empty list, a month step off the calendar or a running
// number that overflows.
std::optional<core::Value> series_value(const SeriesPattern& pattern, core::DateSystem ds, std::uint64_t n,
                                        bool forward);
// The Ctrl+drag rule: a lone stored number without formula counts up by 1;
// everything else repeats.
SeriesPattern alternate_pattern(const SeriesPattern& pattern, std::span<const FillSourceCell> cells);

std::optional<NumberedText> parse_numbered_text(std::string_view text);
// "st", "nd", "rd", "th" at the start of the suffix follow k (1st, 2nd, 11th).
std::string fix_ordinal_suffix(std::uint64_t k, std::string_view suffix);
// Rounded to 15 significant digits, halves away from zero; 0 and
// non-finite values unchanged.
double to_15_significant_digits(double x);

// The serial's date moved by k months, the day clamped to the new month's
// length; a whole day. None off the calendar.
std::optional<double> add_months(core::DateSystem ds, double serial, std::int64_t k);
// The serial moved by trunc(step) working days (Monday to Friday), keeping
// its time of day. None off the calendar.
std::optional<double> add_weekdays(core::DateSystem ds, double serial, double step);

}  // namespace tabloom::engine
