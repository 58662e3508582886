// Base64 for the command interface (over the model's codec) and the VBA
// keyword helpers.
#include "engine/file_b64.h"

#include <limits>

#include "core/unicode.h"
#include "model/b64.h"

namespace tabloom::engine {

namespace {

// Converts bytes to Base64 and back through the model's codec, and picks keywords and Sub headers
// out of VBA text. The encoders and decoders each funnel into one overload, and
// decode_base64_limited checks characters and size before the codec runs. The VBA helpers work on
// views into the caller's text, so what strip_keyword returns is valid only while that text lives,
// whereas a parsed header owns its name.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Vertical tab is not in this set, so in Base64 text it counts as a foreign character and the
// decode gives none.
bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Leading Unicode white space removed.
std::string_view trim_start(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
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

// UTF-8 continuation bytes have the form 10xxxxxx; a cut in front of one would split a character.
bool is_char_boundary(std::string_view text, std::size_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

}  // namespace

std::string encode_base64(std::span<const unsigned char> bytes) {
  return model::base64_encode(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
}

std::string encode_base64(std::string_view bytes) {
  return encode_base64(
      std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

std::optional<std::string> decode_base64_limited(std::string_view text, std::size_t max) {
  const std::size_t comma = text.find(',');
  // Without the "data:" prefix the comma stays in the text and fails the alphabet check below.
  if (comma != std::string_view::npos && text.substr(0, comma).starts_with("data:")) text = text.substr(comma + 1);
  // Validate and measure first, so nothing is allocated for bad or oversized input.
  std::size_t count = 0;
  for (char c : text) {
    if (c == '=' || is_ascii_space(c)) continue;
    if (kAlphabet.find(c) == std::string_view::npos) return std::nullopt;
    ++count;
  }
  // Keeps count * 6 on the next line from wrapping round.
  if (count > std::numeric_limits<std::size_t>::max() / 6) return std::nullopt;
  // Each character carries 6 bits: "TWFu" counts 4 and gives 24 / 8 = 3 bytes, "TQ==" counts 2 and
  // gives 12 / 8 = 1.
  const std::size_t estimate = count * 6 / 8;
  if (estimate > max) return std::nullopt;
  core::Result<model::Bytes> decoded = model::base64_decode(text, estimate);
  if (!decoded.ok()) return std::nullopt;
  return std::string(decoded->begin(), decoded->end());
}

std::optional<std::string> decode_base64(std::string_view text) {
  return decode_base64_limited(text, std::numeric_limits<std::size_t>::max());
}

std::optional<std::string_view> strip_keyword(std::string_view text, std::string_view keyword) {
  const std::string_view t = trim_start(text);
  const std::size_t n = keyword.size();
  // One character must follow the keyword, since t[n] is read below; the keyword alone gives none.
  if (t.size() <= n || !is_char_boundary(t, n)) return std::nullopt;
  if (!core::equals_ascii_ci(t.substr(0, n), keyword)) return std::nullopt;
  if (!is_ascii_space(t[n])) return std::nullopt;
  return trim_start(t.substr(n));
}

std::optional<VbaProcedureHeader> parse_vba_procedure_header(std::string_view line) {
  std::string_view t = core::trim_white_space(line);
  for (std::string_view modifier : {"public", "private", "friend", "static"}) {
    // The white space test keeps a longer word that merely begins with a modifier from being cut.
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
  const std::string_view rest = core::trim_white_space(t.substr(end));
  // "Sub Foo" and "Sub Foo()" both set no_params; "Sub Foo(x)" leaves it false.
  return VbaProcedureHeader{std::string(t.substr(0, end)), rest.empty() || rest == "()"};
}

}  // namespace tabloom::engine
