// The patterns of the QUERY format clause: keep ("@"), a pair of words for
// logicals, date patterns of y, M and d runs, and number patterns of up to
// three sections. They are independent of the spreadsheet's number formats.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "functions/args.h"

namespace tabloom::functions {

struct QueryDatePart {
  enum class Kind : std::uint8_t { Year, Month, Day, Separator };
  Kind kind = Kind::Separator;
  std::size_t letters = 0;  // run length of y, M or d
  std::string text;         // separators only
  bool operator==(const QueryDatePart&) const = default;
};

using QueryDatePattern = std::vector<QueryDatePart>;

struct QueryNumberPattern {
  int decimals = 0;  // 0 to 6
  bool currency = false;
  bool percent = false;
  bool grouping = false;
  bool operator==(const QueryNumberPattern&) const = default;
};

// The text a pattern makes of one value (the value itself for "@"); #VALUE!
// for a pattern that fits no kind or a value it does not take, #NUM! for a
// number not finite after scaling or a serial outside the date system.
FunctionResult format_query_value(std::string_view pattern, const core::Value& value, bool date_1904);

ArgResult<QueryDatePattern> parse_date_pattern(std::string_view text);
ArgResult<QueryNumberPattern> parse_number_pattern(std::string_view section);
ArgResult<std::string> render_date_pattern(double serial, bool date_1904, const QueryDatePattern& pattern);
ArgResult<std::string> render_number_pattern(double x, const QueryNumberPattern& section, bool in_parentheses);

}  // namespace tabloom::functions
