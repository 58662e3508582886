// Names and literals of the QUERY language: scalar-function and aggregate
// names, column names (ColN or column letters) and date/time literals.
#include <array>
#include <limits>

#include "core/date.h"
#include "functions/internal/query_plan.h"

namespace tabloom::functions {

using core::CellError;

namespace {

// Gives the words of a query their meaning: enum values become names, column names become
// zero-based indexes, and date or time text becomes a serial number. The literal readers cut the
// text into views and demand exact digit counts, so a malformed piece ends in #VALUE!.
// parse_date_literal picks the parts its keyword calls for and adds the time, as a fraction of a
// day, to the date's serial. No state is kept between calls.
constexpr std::array<std::string_view, 11> kFunctionNames = {"upper",  "lower",   "year",       "month",
                                                             "day",    "quarter", "dayofweek",  "hour",
                                                             "minute", "second",  "millisecond"};
constexpr std::array<std::string_view, 5> kAggregateNames = {"sum", "avg", "count", "min", "max"};

// Empty text counts as no number, which is what rejects a bare Col or Col+ as a column name.
bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Exactly `width` ASCII digits.
std::optional<int> fixed_digits(std::string_view text, std::size_t width) {
  // The exact width makes 07 pass and 7 fail, and it keeps value far from overflow at the widths
  // of 2 and 4 used here.
  if (text.size() != width || !all_digits(text)) return std::nullopt;
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

// Keeps empty pieces, so n separators give n + 1 pieces: 2024--05 yields 2024, an empty piece and
// 05, and the digit check then refuses the empty one. The pieces are views into text and must not
// outlive it.
std::vector<std::string_view> split_all(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

ArgResult<double> date_part_serial(std::string_view text, bool date_1904) {
  const std::vector<std::string_view> pieces = split_all(text, '-');
  if (pieces.size() != 3) return CellError::Value;
  const std::optional<int> year = fixed_digits(pieces[0], 4);
  const std::optional<int> month = fixed_digits(pieces[1], 2);
  const std::optional<int> day = fixed_digits(pieces[2], 2);
  if (!year || !month || !day) return CellError::Value;
  // A month outside 1 to 12 gets length 0, so the day test below refuses it and days_in_month is
  // not asked about it. For 2023-02-29 the length is 28 and the day fails.
  const std::uint32_t length = (*month >= 1 && *month <= 12) ? core::days_in_month(*year, *month) : 0;
  if (*year < 1900 || *day == 0 || static_cast<std::uint32_t>(*day) > length) return CellError::Value;
  const std::optional<double> serial = core::date_to_serial(
      date_1904 ? core::DateSystem::D1904 : core::DateSystem::D1900, *year, *month, *day);
  if (!serial) return CellError::Value;
  return *serial;
}

ArgResult<double> time_part_fraction(std::string_view text) {
  const std::vector<std::string_view> pieces = split_all(text, ':');
  if (pieces.size() != 3) return CellError::Value;
  const std::optional<int> hours = fixed_digits(pieces[0], 2);
  const std::optional<int> minutes = fixed_digits(pieces[1], 2);
  std::string_view seconds_text = pieces[2];
  int millis = 0;
  if (const std::size_t point = seconds_text.find('.'); point != std::string_view::npos) {
    const std::string_view fraction = seconds_text.substr(point + 1);
    if (fraction.empty() || fraction.size() > 3 || !all_digits(fraction)) return CellError::Value;
    // Pads the fraction to three digits, so .5 counts as 500 milliseconds and .05 as 50.
    for (std::size_t i = 0; i < 3; ++i) millis = millis * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    seconds_text = seconds_text.substr(0, point);
  }
  const std::optional<int> seconds = fixed_digits(seconds_text, 2);
  if (!hours || !minutes || !seconds) return CellError::Value;
  if (*hours > 23 || *minutes > 59 || *seconds > 59) return CellError::Value;
  // 18:00:00 is 64,800,000 ms, or 0.75 of a day. The largest time accepted, 23:59:59.999, stays
  // below 1 and cannot spill into the next date.
  const double ms = *hours * 3'600'000.0 + *minutes * 60'000.0 + *seconds * 1'000.0 + millis;
  return ms / 86'400'000.0;
}

}  // namespace

// The enum value is used as the array index, so the name arrays must list their entries in the
// order of the enums.
std::string_view query_function_name(QueryFunction f) { return kFunctionNames[static_cast<std::size_t>(f)]; }
std::string_view query_aggregate_name(QueryAggregate a) {
  return kAggregateNames[static_cast<std::size_t>(a)];
}

// Takes Col with a number counted from the data's first column, or capital letters counted from
// the sheet's column A. The letter case matters: Col3 gives index 2, while COL is read as letters.
ArgResult<std::uint32_t> resolve_column_name(std::string_view name, std::size_t columns,
                                             std::uint32_t first_column) {
  if (name.starts_with("Col")) {
    std::string_view digits = name.substr(3);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (!all_digits(digits)) return CellError::Value;
    std::uint64_t number = 0;
    for (char c : digits) {
      number = number * 10 + static_cast<std::uint64_t>(c - '0');
      // Testing after each digit keeps the 64-bit number from wrapping, however long the digits
      // run.
      if (number > std::numeric_limits<std::uint32_t>::max()) return CellError::Value;
    }
    if (number < 1 || number - 1 >= columns) return CellError::Value;
    return static_cast<std::uint32_t>(number - 1);
  }
  if (name.empty()) return CellError::Value;
  std::uint32_t number = 0;
  for (char c : name) {
    if (c < 'A' || c > 'Z') return CellError::Value;
    const auto letter = static_cast<std::uint32_t>(c - 'A' + 1);
    if (__builtin_mul_overflow(number, 26u, &number) || __builtin_add_overflow(number, letter, &number)) {
      return CellError::Value;
    }
  }
  // number >= 1 here; the index counts from the data's first sheet column.
  const std::uint64_t zero_based = number - 1;
  if (zero_based < first_column || zero_based - first_column >= columns) return CellError::Value;
  return static_cast<std::uint32_t>(zero_based - first_column);
}

ArgResult<double> parse_date_literal(std::string_view keyword, std::string_view text, bool date_1904) {
  std::string_view date_text;
  std::string_view time_text;
  bool has_date = false;
  bool has_time = false;
  if (keyword == "date") {
    date_text = text, has_date = true;
  } else if (keyword == "timeofday") {
    time_text = text, has_time = true;
  } else {
    // Splits at the first space. A second space stays in the time text, where the digit check
    // refuses it.
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) return CellError::Value;
    date_text = text.substr(0, space), has_date = true;
    time_text = text.substr(space + 1), has_time = true;
  }
  double serial = 0.0;
  if (has_date) {
    ArgResult<double> date = date_part_serial(date_text, date_1904);
    if (!date.ok()) return date.error();
    serial = date.value();
  }
  if (has_time) {
    ArgResult<double> time = time_part_fraction(time_text);
    if (!time.ok()) return time.error();
    serial += time.value();
  }
  return serial;
}

}  // namespace tabloom::functions
