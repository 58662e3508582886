// Numbers read from XML attribute and element text: the strict integer and
// decimal forms that every reader of the package layer accepts.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tabloom::package {

// Trimmed of Unicode white space, an optional "+" or "-" and ASCII digits;
// none when malformed or outside the signed 64-bit range.
std::optional<std::int64_t> parse_xml_int(std::string_view text);
// Trimmed, optional sign, digits with at most one point (".5" and "5." are
// numbers, "." is not), optional exponent; none when malformed or not finite.
std::optional<double> parse_xml_f64(std::string_view text);
// Trimmed, optional "+", ASCII digits; none when malformed or above 2^32 - 1.
std::optional<std::uint32_t> parse_xml_u32(std::string_view text);
// Trimmed, case-sensitive: "1", "true", "on", "t" are true; "0", "false",
// "off", "f" are false; anything else is none.
std::optional<bool> parse_xml_bool(std::string_view text);

}  // namespace tabloom::package
