// The VBA keyword helpers.
#include "engine/file/internal/file_b64.h"

#include "core/unicode.h"

namespace tabloom::engine {

namespace {

// Reads the start of VBA source lines, passing views into the caller's text from helper to helper
// and copying out just the procedure name. Both entry points first drop outer white space, then
// compare keywords with ASCII case ignored. The view strip_keyword returns points into its
// argument, so that text must outlive it.
bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Leading Unicode white space removed.
std::string_view trim_start(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Decoding moves next past one whole character, so pos advances over white space alone and
    // stops at the start of a character.
    std::size_t next = pos;
    if (!core::is_white_space(core::decode_utf8(text, next))) break;
    pos = next;
  }
  return text.substr(pos);
}

// The first character of `text` is Unicode white space.
bool starts_with_white_space(std::string_view text) {
  if (text.empty()) return false;
  std::size_t pos = 0;
  return core::is_white_space(core::decode_utf8(text, pos));
}

bool is_char_boundary(std::string_view text, std::size_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

}  // namespace

std::optional<std::string_view> strip_keyword(std::string_view text, std::string_view keyword) {
  const std::string_view t = trim_start(text);
  const std::size_t n = keyword.size();
  // The text must be longer than the keyword because t[n] is read below; a keyword with nothing
  // after it gives none.
  if (t.size() <= n || !is_char_boundary(t, n)) return std::nullopt;
  if (!core::equals_ascii_ci(t.substr(0, n), keyword)) return std::nullopt;
  if (!is_ascii_space(t[n])) return std::nullopt;
  return trim_start(t.substr(n));
}

std::optional<VbaProcedureHeader> parse_vba_procedure_header(std::string_view line) {
  std::string_view t = core::trim_white_space(line);
  for (std::string_view modifier : {"public", "private", "friend", "static"}) {
    if (core::starts_with_ascii_ci(t, modifier) && starts_with_white_space(t.substr(modifier.size()))) {
      t = trim_start(t.substr(modifier.size()));
      break;
    }
  }
  if (!core::starts_with_ascii_ci(t, "sub")) return std::nullopt;
  t = trim_start(t.substr(3));
  std::size_t end = 0;
  while (end < t.size()) {
    const char c = t[end];
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!word) break;
    ++end;
  }
  if (end == 0) return std::nullopt;
  // "Sub Main()" leaves "()" here, so no_params is true; "Sub Main(x)" leaves "(x)" and gives
  // false.
  const std::string_view rest = core::trim_white_space(t.substr(end));
  return VbaProcedureHeader{std::string(t.substr(0, end)), rest.empty() || rest == "()"};
}

}  // namespace tabloom::engine
