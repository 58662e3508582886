// Helpers shared by the text family: character walking over UTF-8, the
// length limits of built texts, the count and case rules, and the
// implementations of every text function (used by the family's table).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "functions/args.h"

namespace tabloom::functions {

// ---- limits ----

// Bytes of UTF-8 a text under assembly may hold before it is refused (4 x 32,767).
inline constexpr std::size_t kAssemblyGuardBytes = 131'068;
// Counts of characters (LEFT, MID ...) are capped here.
inline constexpr double kMaxCharCount = 1'000'000'000.0;

// ---- characters ----

// Number of characters (Unicode scalar values) of a UTF-8 text.
std::size_t char_length(std::string_view text);
// Byte offset of the character at index `chars` (the text's size when the
// text is shorter).
std::size_t char_offset(std::string_view text, std::size_t chars);
// Code points of a UTF-8 text.
std::u32string to_code_points(std::string_view text);
std::string from_code_points(std::u32string_view cps);
// UTF-16 units of one character: 2 outside the Basic Multilingual Plane.
inline std::size_t utf16_units_of(char32_t cp) { return cp > 0xFFFF ? 2 : 1; }

// The first character of the code point's Unicode lower-case mapping; for
// case-insensitive matching that keeps positions.
char32_t fold_code_point(char32_t cp);
// Each character replaced by fold_code_point (the length stays the same).
std::u32string fold_chars(std::u32string_view cps);

// Case mappings of single characters, without context rules: U+0130 lowers
// to "i", U+1E9E stays; U+00DF and the ligatures U+FB00..U+FB06 stay upper.
void append_lower_char(std::string& out, char32_t cp);
void append_upper_char(std::string& out, char32_t cp);

// ---- arguments and results ----

// A count of characters: the default when absent, an error passes, a
// negative count #VALUE!, capped at 1,000,000,000, truncated toward zero.
ArgResult<std::size_t> char_count_arg(ArgList args, std::size_t i, double fallback);
// A Text value, or #VALUE! past 32,767 UTF-16 units.
FunctionResult checked_text_result(std::string text);
// Appends the piece's characters while the running UTF-16 count stays within
// 32,767; false (and the rest dropped) at the first character that passes.
bool append_within_limit(std::string& buffer, std::size_t& units_so_far, std::string_view piece);
// Appends and reports #VALUE! (false) when the buffer passes the assembly guard.
bool push_within_guard(std::string& buffer, std::string_view piece);
// The argument's scalar (an array's first element); Empty when absent.
core::Value scalar_arg(ArgList args, std::size_t i);

// ---- implementations (the registry rows call these) ----

// A row's implementation from a body that reads only its arguments.
template <FunctionResult (*Body)(ArgList)>
core::Value adapt_text(ArgList args, EvalContext&) {
  return finish_function_result(Body(args));
}

core::Value concatenate_fn(ArgList args, EvalContext& context);
core::Value concat_fn(ArgList args, EvalContext& context);
core::Value textjoin_fn(ArgList args, EvalContext& context);
core::Value left_fn(ArgList args, EvalContext& context);
core::Value right_fn(ArgList args, EvalContext& context);
core::Value mid_fn(ArgList args, EvalContext& context);
core::Value len_fn(ArgList args, EvalContext& context);
core::Value substitute_fn(ArgList args, EvalContext& context);
core::Value replace_fn(ArgList args, EvalContext& context);
core::Value rept_fn(ArgList args, EvalContext& context);

core::Value lower_fn(ArgList args, EvalContext& context);
core::Value upper_fn(ArgList args, EvalContext& context);
core::Value proper_fn(ArgList args, EvalContext& context);
core::Value trim_fn(ArgList args, EvalContext& context);
core::Value clean_fn(ArgList args, EvalContext& context);
core::Value find_fn(ArgList args, EvalContext& context);
core::Value search_fn(ArgList args, EvalContext& context);
core::Value exact_fn(ArgList args, EvalContext& context);
core::Value t_fn(ArgList args, EvalContext& context);

core::Value value_fn(ArgList args, EvalContext& context);
core::Value numbervalue_fn(ArgList args, EvalContext& context);
core::Value fixed_fn(ArgList args, EvalContext& context);
core::Value dollar_fn(ArgList args, EvalContext& context);
core::Value valuetotext_fn(ArgList args, EvalContext& context);
core::Value arraytotext_fn(ArgList args, EvalContext& context);
core::Value bahttext_fn(ArgList args, EvalContext& context);

core::Value textbefore_fn(ArgList args, EvalContext& context);
core::Value textafter_fn(ArgList args, EvalContext& context);
core::Value textsplit_fn(ArgList args, EvalContext& context);

core::Value regextest_fn(ArgList args, EvalContext& context);
core::Value regexextract_fn(ArgList args, EvalContext& context);
core::Value regexreplace_fn(ArgList args, EvalContext& context);

core::Value char_fn(ArgList args, EvalContext& context);
core::Value code_fn(ArgList args, EvalContext& context);
core::Value unichar_fn(ArgList args, EvalContext& context);
core::Value unicode_fn(ArgList args, EvalContext& context);
core::Value asc_fn(ArgList args, EvalContext& context);
core::Value dbcs_fn(ArgList args, EvalContext& context);
core::Value phonetic_fn(ArgList args, EvalContext& context);

// ---- pieces with their own tests ----

// The digits of x >= 0 in fixed notation (shortest round trip, no exponent),
// with "," every three integer digits when `commas`, and exactly `decimals`
// fraction digits (none when decimals <= 0).
std::string fixed_digits_text(double x, std::int32_t decimals, bool commas);
// Thai words of a string of decimal digits ("ศูนย์" for zeros only).
std::string thai_number_words(std::string_view digits);

}  // namespace tabloom::functions
