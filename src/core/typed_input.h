// Typed input: reading the text typed into a cell as a value and the number
// format the typing implies, by the en-US conventions and by a region's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/date_system.h"
#include "core/value.h"

namespace tabloom::core {

enum class Region : std::uint8_t;

struct ParsedInput {
  Value value;                               // never an Array
  std::optional<std::string> number_format;  // format code implied by the typing
  bool operator==(const ParsedInput&) const = default;
};

// en-US reading. Never fails: unreadable text becomes Text.
ParsedInput parse_typed_input_basic(std::string_view text, DateSystem ds);
// Regional reading; en-US and whatever it does not recognise use the en-US reading.
ParsedInput parse_typed_input(std::string_view text, DateSystem ds, Region region);

// A text value read as a number by the en-US rules (numbers, percentages,
// fractions, times, dates).
std::optional<double> parse_numeric_text(std::string_view text, DateSystem ds);
std::optional<double> parse_numeric_text_default(std::string_view text);

// `t` is expected trimmed.
std::optional<std::pair<double, std::optional<std::string>>> parse_number_with_format(std::string_view t,
                                                                                       DateSystem ds);

std::optional<double> valid_date_serial(DateSystem ds, std::int64_t year, std::int64_t month, std::int64_t day);
std::int32_t current_year();

// Tokens of typed text. A decimal is an optional sign and digits with an
// optional point and exponent, or inf, infinity or nan in any case; nothing
// else (no blanks, no grouping). Its value is correctly rounded: a value too
// large for a double reads as an infinity, which callers of plain numbers
// refuse. An integer is an optional sign and digits that fit in 64 bits.
std::optional<double> parse_decimal_token(std::string_view text);
std::optional<std::int64_t> parse_integer_token(std::string_view text);

// Recognisers shared with the regional reading.
struct TimeOfDay {
  double fraction;
  bool has_seconds;
  bool has_ampm;
};
std::optional<TimeOfDay> parse_time_of_day(std::string_view text);
std::optional<std::pair<double, std::string>> parse_date_input(std::string_view t, DateSystem ds);
// A time, a date, or a date, a space and a time, with its implied format.
std::optional<std::pair<double, std::string>> parse_date_time_input(std::string_view t, DateSystem ds);
std::optional<int> parse_month_name(std::string_view word);

// Regional number text to the en-US form the basic reading takes.
std::optional<std::string> canonicalize_region_number(std::string_view text, Region region);
std::optional<std::string> canonicalize_number_text(std::string_view text, Region region, char32_t decimal_mark);
// A day-first date with separator '-', '.' or '/'.
std::optional<double> parse_day_first_date(std::string_view text, DateSystem ds, char32_t separator);

}  // namespace tabloom::core
