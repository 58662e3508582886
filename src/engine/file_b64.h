// Base64 at the command interface (standard alphabet with padding; the
// decoder takes data URIs and refuses an oversized result before decoding)
// and two small keyword helpers of the VBA statement reader.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tabloom::engine {

// The decoded limit of file.open {base64}.
inline constexpr std::size_t kOpenBase64Limit = 1'073'741'824;

std::string encode_base64(std::span<const unsigned char> bytes);
std::string encode_base64(std::string_view bytes);
// None for text outside the alphabet ("=" and ASCII whitespace are skipped
// anywhere) or a result over `max` bytes. "data:...," prefixes are removed.
std::optional<std::string> decode_base64_limited(std::string_view text, std::size_t max);
std::optional<std::string> decode_base64(std::string_view text);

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
