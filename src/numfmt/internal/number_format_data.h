// The contents of a compiled NumberFormat, shared by the module's sources.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numfmt/number_format.h"

namespace tabloom::numfmt {

struct NumberFormat::Data {
  std::optional<std::size_t> text_section;
  std::string code;                    // exactly as passed in
  std::vector<FormatSection> sections;  // empty for General and unsupported formats
  std::size_t numeric_count = 0;
  bool is_general = true;
  bool unsupported = false;
};

// Characters (code points) of a UTF-8 code.
std::size_t count_code_chars(std::string_view code);

}  // namespace tabloom::numfmt
