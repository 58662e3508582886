// Intermediate steps of the format-code parser, shared by its two source
// files and reachable from tests; not part of the module's interface.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numfmt/format_code.h"

namespace tabloom::numfmt::detail {

struct CalendarPrefix {
  std::u32string text;  // the section with the calendar codes cut out
  bool hijri = false;
  bool has_calendar_code = false;
  bool digit_after_code = false;
};

struct TokenizedSection {
  std::vector<FormatToken> tokens;
  std::optional<Condition> condition;
  std::optional<SectionColour> colour;
  bool has_currency = false;
  bool hijri = false;
  bool has_calendar_code = false;
  bool unsupported_hint = false;
};

std::vector<std::u32string> split_sections(std::u32string_view code);
CalendarPrefix strip_calendar_prefix(std::u32string_view text);
bool has_b_digit_code(std::u32string_view text);
TokenizedSection tokenize_format_section(std::u32string_view section);
FormatSection build_format_section(TokenizedSection ts);

}  // namespace tabloom::numfmt::detail
