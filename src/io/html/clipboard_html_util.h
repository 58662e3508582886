// Small text readers shared by the files of the HTML clipboard reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabloom::io::clip_html {

// The byte length of the white-space character at `pos` (Unicode
// White_Space), or 0.
std::size_t white_space_at_slow(std::string_view text, std::size_t pos);
inline std::size_t white_space_at(std::string_view text, std::size_t pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) return (byte == ' ' || (byte >= 0x09 && byte <= 0x0D)) ? 1 : 0;
  return white_space_at_slow(text, pos);
}

// Runs of white space made one space and the ends dropped; U+00A0 counts as
// white space unless `keep_nbsp`.
std::string collapse_white_space(std::string_view text, bool keep_nbsp);

// The attributes of a start tag in order, each with its raw value (none
// when written without "="), read by the rules of html_attribute.
struct Attribute {
  std::string_view name;
  std::optional<std::string_view> value;
};
std::vector<Attribute> read_attributes(std::string_view attributes);
// The value of the first attribute of that name (ASCII case ignored).
std::optional<std::string_view> find_attribute(const std::vector<Attribute>& list, std::string_view name);
// A decimal number (optional sign, fraction, exponent), finite; the whole text.
std::optional<double> read_decimal(std::string_view text);
// ASCII digits with an optional "+", fitting 64 bits; the whole text.
std::optional<std::uint64_t> read_unsigned(std::string_view text);

}  // namespace tabloom::io::clip_html
