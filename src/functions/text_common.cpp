// Character walking, case rules, counts and the length limits shared by the
// text family.
#include "functions/text_common.h"

#include <cmath>

#include "core/unicode.h"
#include "functions/criteria.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so nothing is decoded: "aé"
// is the bytes 61 C3 A9 and gives 2.
std::size_t char_length(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char b : text) {
    if ((b & 0xC0) != 0x80) ++n;
  }
  return n;
}

// Walks from the start, so the cost grows with chars. A count past the end stops at the text's
// size instead of failing.
std::size_t char_offset(std::string_view text, std::size_t chars) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < chars && pos < text.size(); ++i) core::decode_utf8(text, pos);
  return pos;
}

std::u32string to_code_points(std::string_view text) {
  std::u32string out;
  // Code points cannot outnumber bytes, so this one reservation is enough.
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      out.push_back(b);
      ++pos;
    } else {
      out.push_back(core::decode_utf8(text, pos));
    }
  }
  return out;
}

std::string from_code_points(std::u32string_view cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t cp : cps) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else {
      core::append_utf8(out, cp);
    }
  }
  return out;
}

char32_t fold_code_point(char32_t cp) {
  if (cp < 0x80) return static_cast<unsigned char>(core::ascii_lower(static_cast<char>(cp)));
  return fold_char(cp);
}

// Folding is one to one, so an index into the result is also an index into the original.
std::u32string fold_chars(std::u32string_view cps) {
  std::u32string out(cps);
  for (char32_t& cp : out) cp = fold_code_point(cp);
  return out;
}

void append_lower_char(std::string& out, char32_t cp) {
  // Unicode's full lower case of this letter is "i" plus a combining dot; here the dot is dropped.
  if (cp == 0x130) {
    out.push_back('i');
  } else if (cp == 0x1E9E) {
    core::append_utf8(out, cp);
  } else {
    core::append_lower_full(out, cp);
  }
}

void append_upper_char(std::string& out, char32_t cp) {
  // The full upper-case mappings of these characters expand to several letters, such as "SS" for
  // U+00DF.
  if (cp == 0xDF || (cp >= 0xFB00 && cp <= 0xFB06)) {
    core::append_utf8(out, cp);
  } else {
    core::append_upper_full(out, cp);
  }
}

ArgResult<std::size_t> char_count_arg(ArgList args, std::size_t i, double fallback) {
  ArgResult<double> x = number_arg_or(args, i, fallback);
  if (!x.ok()) return x.error();
  const double n = x.value();
  // NaN, negative and huge counts are all dealt with before the cast, which would be undefined for
  // a value size_t cannot hold.
  if (std::isnan(n) || n < 0.0) return CellError::Value;
  if (n > kMaxCharCount) return static_cast<std::size_t>(kMaxCharCount);
  return static_cast<std::size_t>(std::trunc(n));
}

FunctionResult checked_text_result(std::string text) {
  // A text never has more UTF-16 units than UTF-8 bytes, so a short byte length settles the
  // question without counting units.
  if (text.size() > core::kMaxTextUtf16 && utf16_units(text) > core::kMaxTextUtf16) return CellError::Value;
  return Value::text_from_string(std::move(text));
}

// units_so_far must hold the count for what is already in buffer; the caller keeps the two
// together between calls.
bool append_within_limit(std::string& buffer, std::size_t& units_so_far, std::string_view piece) {
  const std::size_t whole = utf16_units(piece);
  if (units_so_far + whole <= core::kMaxTextUtf16) {
    buffer.append(piece);
    units_so_far += whole;
    return true;
  }
  // The piece does not fit whole, so it is added character by character. With 32,766 units used, a
  // character of two units is refused rather than split.
  for (std::size_t pos = 0; pos < piece.size();) {
    const std::size_t start = pos;
    const char32_t cp = core::decode_utf8(piece, pos);
    const std::size_t units = utf16_units_of(cp);
    if (units_so_far + units > core::kMaxTextUtf16) return false;
    buffer.append(piece.substr(start, pos - start));
    units_so_far += units;
  }
  return true;
}

// This limit counts bytes and just bounds memory during assembly. The finished text still needs
// checked_text_result for the real limit in UTF-16 units.
bool push_within_guard(std::string& buffer, std::string_view piece) {
  // Checked before appending, so an oversized piece is never copied.
  if (buffer.size() + piece.size() > kAssemblyGuardBytes) return false;
  buffer.append(piece);
  return true;
}

Value scalar_arg(ArgList args, std::size_t i) {
  if (i >= args.size()) return Value();
  return args[i].value.to_scalar();
}

}  // namespace tabloom::functions
