// Searching, comparing, case and cleaning: FIND, SEARCH, EXACT, T, LOWER,
// UPPER, PROPER, TRIM and CLEAN. Case is mapped one character at a time,
// without context rules (a capital sigma always lowers to the medial form).
#include <cmath>

#include "core/unicode.h"
#include "functions/criteria.h"
#include "functions/text_common.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;

namespace {

// ---- searching ----

template <bool Wildcard>
FunctionResult find_body(ArgList args) {
  ArgResult<std::string> find = text_arg(args, 0);
  if (!find.ok()) return find.error();
  ArgResult<std::string> within_text = text_arg(args, 1);
  if (!within_text.ok()) return within_text.error();
  ArgResult<double> start_number = number_arg_or(args, 2, 1.0);
  if (!start_number.ok()) return start_number.error();
  // A fractional start is cut toward zero, so 2.9 searches from character 2.
  const double start = std::trunc(start_number.value());

  const std::string_view within = within_text.value();
  const std::size_t n = char_length(within);
  // The wildcard search refuses an empty text even when the pattern is empty too.
  if (Wildcard && n == 0) return CellError::Value;
  // An empty search text in FIND may start one past the end: in "abc" start 4 is accepted, while
  // any other search stops at 3. For an empty text the bound is still 1, so the default start
  // passes and the search itself reports the failure.
  const std::size_t highest = (!Wildcard && find.value().empty()) ? n + 1 : std::max<std::size_t>(n, 1);
  // NaN and out-of-range starts must be refused before the cast below, since converting such a
  // double to an integer is undefined.
  if (std::isnan(start) || start < 1.0 || start > static_cast<double>(highest)) return CellError::Value;
  const auto first = static_cast<std::size_t>(start);
  if (find.value().empty()) return Value::number(start);

  if constexpr (Wildcard) {
    // The matcher works with zero-based character positions, hence the minus one going in and the
    // plus one coming out.
    const std::optional<std::size_t> at = criteria_wildcard_match(find.value(), within, first - 1);
    if (!at) return CellError::Value;
    return Value::number(static_cast<double>(*at + 1));
  } else {
    // A byte match of valid UTF-8 always starts at a character boundary.
    const std::size_t at = within.find(find.value(), char_offset(within, first - 1));
    if (at == std::string_view::npos) return CellError::Value;
    // The byte offset is turned back into a character position: "b" in "éb" is found at byte 2,
    // the prefix holds one character, and the result is 2.
    return Value::number(static_cast<double>(char_length(within.substr(0, at)) + 1));
  }
}

FunctionResult exact_body(ArgList args) {
  ArgResult<std::string> a = text_arg(args, 0);
  if (!a.ok()) return a.error();
  ArgResult<std::string> b = text_arg(args, 1);
  if (!b.ok()) return b.error();
  // Bytes are compared as they are, so case matters, and a composed letter differs from the same
  // letter written with a combining mark.
  return Value::boolean(a.value() == b.value());
}

FunctionResult t_body(ArgList args) {
  ArgResult<const FunctionArg*> arg = required_arg(args, 0);
  if (!arg.ok()) return arg.error();
  const Value v = arg_scalar(*arg.value());
  if (v.is_text()) return v;
  if (v.is_error()) return v.error_value();
  // Numbers, booleans and empty cells all end here as empty text; errors were passed on above.
  return Value::text("");
}

// ---- case ----

template <void (*Map)(std::string&, char32_t), char (*Ascii)(char)>
FunctionResult map_case_body(ArgList args) {
  ArgResult<std::string> text = text_arg(args, 0);
  if (!text.ok()) return text.error();
  const std::string_view s = text.value();
  std::string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) {
    // Plain ASCII bytes skip decoding and advance by one. For anything else decode_utf8 moves pos
    // itself, which is why the loop header has no increment.
    const auto b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) {
      out.push_back(Ascii(static_cast<char>(b)));
      ++pos;
    } else {
      Map(out, core::decode_utf8(s, pos));
    }
  }
  // A case mapping can turn one character into several, so the length limit is checked again here.
  // TRIM and CLEAN can only shorten their input and skip the check.
  return checked_text_result(std::move(out));
}

FunctionResult proper_body(ArgList args) {
  ArgResult<std::string> text = text_arg(args, 0);
  if (!text.ok()) return text.error();
  const std::string_view s = text.value();
  std::string out;
  out.reserve(s.size());
  // Any non-letter resets the flag, not just a space, so "ab-cd 2nd" becomes "Ab-Cd 2Nd".
  bool after_letter = false;
  for (std::size_t pos = 0; pos < s.size();) {
    const char32_t cp = core::decode_utf8(s, pos);
    if (core::is_alphabetic(cp)) {
      if (after_letter) {
        append_lower_char(out, cp);
      } else {
        append_upper_char(out, cp);
      }
      after_letter = true;
    } else {
      core::append_utf8(out, cp);
      after_letter = false;
    }
  }
  return checked_text_result(std::move(out));
}

// ---- cleaning ----

FunctionResult trim_body(ArgList args) {
  ArgResult<std::string> text = text_arg(args, 0);
  if (!text.ok()) return text.error();
  const std::string_view s = text.value();
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t word = s.find_first_not_of(' ', pos);
    if (word == std::string_view::npos) break;
    std::size_t end = s.find(' ', word);
    if (end == std::string_view::npos) end = s.size();
    // The space is written before a word and only once something has been written. Leading,
    // trailing and repeated spaces therefore vanish: "  a   b " gives "a b". Only U+0020 counts;
    // tabs and no-break spaces stay part of the word.
    if (!out.empty()) out.push_back(' ');
    out.append(s.substr(word, end - word));
    pos = end;
  }
  return Value::text_from_string(std::move(out));
}

FunctionResult clean_body(ArgList args) {
  ArgResult<std::string> text = text_arg(args, 0);
  if (!text.ok()) return text.error();
  const std::string_view s = text.value();
  std::string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t start = pos;
    const char32_t cp = core::decode_utf8(s, pos);
    // Drops the C0 and C1 control ranges; U+007F lies between them and is kept. The characters
    // that remain are copied from their source bytes rather than encoded again.
    if (cp < 0x20 || (cp >= 0x80 && cp <= 0x9F)) continue;
    out.append(s.substr(start, pos - start));
  }
  return Value::text_from_string(std::move(out));
}

}  // namespace

Value find_fn(ArgList args, EvalContext& c) { return adapt_text<find_body<false>>(args, c); }
Value search_fn(ArgList args, EvalContext& c) { return adapt_text<find_body<true>>(args, c); }
Value exact_fn(ArgList args, EvalContext& c) { return adapt_text<exact_body>(args, c); }
Value t_fn(ArgList args, EvalContext& c) { return adapt_text<t_body>(args, c); }
// The two template arguments must describe the same mapping, because ASCII bytes take one and all
// other characters take the other.
Value lower_fn(ArgList args, EvalContext& c) {
  return adapt_text<map_case_body<append_lower_char, core::ascii_lower>>(args, c);
}
Value upper_fn(ArgList args, EvalContext& c) {
  return adapt_text<map_case_body<append_upper_char, core::ascii_upper>>(args, c);
}
Value proper_fn(ArgList args, EvalContext& c) { return adapt_text<proper_body>(args, c); }
Value trim_fn(ArgList args, EvalContext& c) { return adapt_text<trim_body>(args, c); }
Value clean_fn(ArgList args, EvalContext& c) { return adapt_text<clean_body>(args, c); }

}  // namespace tabloom::functions
