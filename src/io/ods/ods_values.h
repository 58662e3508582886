// OpenDocument cell values: the typed value attributes of a finished table
// cell (numbers, percentages, dates, durations, booleans, errors, text) as
// a model cell with the number format the source type implies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/import_warnings.h"
#include "model/cell.h"
#include "model/style.h"

namespace tabloom::io::ods {

inline constexpr std::string_view kPercentFormat = "0.00%";
inline constexpr std::string_view kDateFormat = "yyyy-mm-dd";
inline constexpr std::string_view kDateTimeFormat = "yyyy-mm-dd hh:mm:ss.000";
inline constexpr std::string_view kDurationFormat = "[h]:mm:ss.000";

// What a table cell carried, gathered while it was read.
struct OdsCellInput {
  std::optional<std::string> value_type;
  std::optional<std::string> value;  // the attribute the value type names
  bool has_formula = false;
  std::string text;  // the paragraph text
  std::uint32_t paragraph_count = 0;
};

// The number-format styles made during one import, by format code.
using OdsFormatStyles = std::vector<std::pair<std::string, model::StyleId>>;

// Never fails: what cannot be converted becomes text, with a warning once.
model::Cell ods_cell_value(const OdsCellInput& cell, model::StyleTable& styles, OdsFormatStyles& cache,
                           ImportWarnings& warnings);

// The 1900-system serial of a date or date-time value and its format code.
std::optional<std::pair<double, std::string_view>> parse_ods_date(std::string_view text);
// The days of an ISO 8601 duration ("PT36H", "-PT30M", "P0Y0M1DT2H").
std::optional<double> parse_ods_duration(std::string_view text);
// "ss" or "ss.fff" with digits on both sides of the point.
std::optional<double> parse_ods_seconds(std::string_view text);
// The text when it is non-empty and all ASCII digits.
std::optional<std::string_view> ascii_digits(std::string_view text);

}  // namespace tabloom::io::ods
