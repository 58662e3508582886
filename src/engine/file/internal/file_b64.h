// The size limit of Base64 workbooks at the command interface (the codec
// itself is io/base64.h) and two small keyword helpers of the VBA statement
// reader.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tabloom::engine {

// The decoded limit of file.open {base64}.
inline constexpr std::size_t kOpenBase64Limit = 1'073'741'824;

// The text after a leading keyword (ASCII case ignored) that is followed by
// ASCII whitespace, with surrounding whitespace removed; else none.
std::optional<std::string_view> strip_keyword(std::string_view text, std::string_view keyword);

struct VbaProcedureHeader {
  std::string name;
  bool no_params = false;
  bool operator==(const VbaProcedureHeader&) const = default;
};
// "[Public|Private|Friend|Static] Sub Name[(...)]"; none otherwise.
std::optional<VbaProcedureHeader> parse_vba_procedure_header(std::string_view line);

}  // namespace tabloom::engine
