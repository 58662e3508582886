// Decoders of the byte encodings that binary workbook files store text in:
// UTF-16 (lenient, either byte order; strict little-endian) and
// Windows-1252.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tabloom::package {

// UTF-16LE units as UTF-8; an unpaired surrogate becomes U+FFFD and a
// trailing odd byte is ignored.
std::string decode_utf16le_lenient(std::span<const std::uint8_t> bytes);
// The same for either byte order.
std::string decode_utf16_lenient(std::span<const std::uint8_t> bytes, bool little_endian);

// UTF-16LE units as UTF-8; none for an odd byte count or an unpaired surrogate.
std::optional<std::string> decode_utf16le_strict(std::span<const std::uint8_t> bytes);

// Windows-1252 by the WHATWG mapping: 0x80 to 0x9F through its table (the
// five unassigned bytes stay the C1 controls of the same value), every other
// byte the character of the same value.
std::string decode_windows1252(std::span<const std::uint8_t> bytes);

}  // namespace tabloom::package
