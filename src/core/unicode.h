// Unicode helpers: UTF-8 walking, character properties and the case rules.
// Case mapping is applied one code point at a time (no context rules such as
// the final sigma), which is what names, lookups and typed input need.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tabloom::core {

// Decodes the code point at `pos` and advances `pos` past it. A malformed
// sequence yields U+FFFD and advances by one byte.
char32_t decode_utf8(std::string_view text, std::size_t& pos);
void append_utf8(std::string& out, char32_t cp);
// True when the bytes are well-formed UTF-8 (an encoded U+FFFD counts as well-formed).
bool is_valid_utf8(std::string_view text);

bool is_ascii(std::string_view text);
bool is_white_space(char32_t cp);      // Unicode White_Space
bool is_alphabetic(char32_t cp);       // Unicode Alphabetic
bool is_numeric(char32_t cp);          // any Numeric_Type other than None
bool is_number_category(char32_t cp);  // General_Category Number: Nd, Nl or No

// Removes leading and trailing Unicode white space.
std::string_view trim_white_space(std::string_view text);

// Full Unicode case mappings, code point by code point (one character may
// become several). ASCII text takes a byte path.
void append_lower_full(std::string& out, char32_t cp);
void append_upper_full(std::string& out, char32_t cp);
std::string to_lower_full(std::string_view text);
std::string to_upper_full(std::string_view text);

// ASCII-only case rules: other bytes pass unchanged.
char ascii_lower(char c);
char ascii_upper(char c);
std::string to_ascii_lower(std::string_view text);
std::string to_ascii_upper(std::string_view text);
bool equals_ascii_ci(std::string_view a, std::string_view b);
bool starts_with_ascii_ci(std::string_view text, std::string_view prefix);

// The first `count` characters (code points) of UTF-8 text; a malformed byte
// counts as one character, as decode_utf8 reads it.
std::string_view utf8_prefix(std::string_view text, std::size_t count);

// A C0 control (U+0000 to U+001F), DEL or a C1 control (U+0080 to U+009F).
bool has_control_character(std::string_view text);

// Number of UTF-16 code units the text takes (characters outside the BMP count 2).
std::size_t utf16_length(std::string_view text);

// The byte offsets where the text's character clusters (extended grapheme
// clusters: a letter with its marks, a Hangul syllable, an emoji sequence)
// begin, then the text's size; {0} for an empty text. Text is never broken
// inside one.
std::vector<std::size_t> grapheme_cluster_starts(std::string_view text);

}  // namespace tabloom::core
