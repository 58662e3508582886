// Small text routines of the command line: UTF-8 checks, character counts
// and trimming.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabloom::cli {

// Well-formed UTF-8: no stray continuation bytes, overlong forms,
// surrogates or code points above U+10FFFF.
bool is_valid_utf8(std::string_view text);
// The number of Unicode scalar values of UTF-8 text.
std::size_t char_count(std::string_view text);
// The text without trailing Unicode white space.
std::string_view trim_end_white_space(std::string_view text);
// ASCII lower case of A-Z only.
std::string ascii_lowered(std::string_view text);

}  // namespace tabloom::cli
