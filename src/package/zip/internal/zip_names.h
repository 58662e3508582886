// Entry names of a ZIP archive: decoding to UTF-8, the names refused as
// unsafe, and a quoted form for messages.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tabloom::package::zip {

// The name as UTF-8: taken as it is when flagged UTF-8 or when it already is
// well-formed UTF-8, else decoded from code page 437 (the format's default).
std::string decode_entry_name(std::span<const std::uint8_t> raw, bool utf8_flag);

// Why a name may not be read from an archive, or null when it may: a NUL
// byte, a ".." segment (with either slash), a drive letter. Leading slashes
// are allowed: part names drop them.
const char* unsafe_name_reason(std::string_view name);

// The raw name in double quotes, control bytes, quotes, backslashes and
// bytes over 0x7E as \xHH; cut after 200 bytes.
std::string quote_entry_name(std::span<const std::uint8_t> raw);

}  // namespace tabloom::package::zip
