// Character codes and width conversion: CHAR and CODE (Windows-1252),
// UNICHAR and UNICODE (code points), ASC and DBCS/JIS (half and full width
// of ASCII and katakana) and PHONETIC.
#include <array>
#include <cmath>

#include "core/unicode.h"
#include "functions/text_common.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;

namespace {

// Windows-1252 codes 128 to 159; the five undefined codes stand for the C1
// control characters of the same number.
constexpr std::array<char32_t, 32> kCp1252Upper = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// One row serves both directions. to_half_width looks a row up by composed, or by full_base with
// mark, and writes the half pair; to_full_width looks it up by the half pair and writes composed.
struct VoicedKana {
  char32_t full_base;
  char32_t mark;
  char32_t composed;
  char32_t half_base;
  char32_t half_mark;
};

// These two are combining marks that follow a full-width base; the next two are the separate
// half-width marks.
constexpr char32_t kVoiced = 0x3099;
constexpr char32_t kSemiVoiced = 0x309A;
constexpr char32_t kHalfVoiced = 0xFF9E;
constexpr char32_t kHalfSemiVoiced = 0xFF9F;

// Five bases, such as 0x30CF, appear twice, once for each mark, so a lookup must compare the mark
// as well as the base. As an example, 0x30AB with 0x3099 composes to 0x30AC, and its half-width
// form is 0xFF76 followed by 0xFF9E.
constexpr VoicedKana kVoicedKana[] = {
    {0x30A6, kVoiced, 0x30F4, 0xFF73, kHalfVoiced},         {0x30AB, kVoiced, 0x30AC, 0xFF76, kHalfVoiced},
    {0x30AD, kVoiced, 0x30AE, 0xFF77, kHalfVoiced},         {0x30AF, kVoiced, 0x30B0, 0xFF78, kHalfVoiced},
    {0x30B1, kVoiced, 0x30B2, 0xFF79, kHalfVoiced},         {0x30B3, kVoiced, 0x30B4, 0xFF7A, kHalfVoiced},
    {0x30B5, kVoiced, 0x30B6, 0xFF7B, kHalfVoiced},         {0x30B7, kVoiced, 0x30B8, 0xFF7C, kHalfVoiced},
    {0x30B9, kVoiced, 0x30BA, 0xFF7D, kHalfVoiced},         {0x30BB, kVoiced, 0x30BC, 0xFF7E, kHalfVoiced},
    {0x30BD, kVoiced, 0x30BE, 0xFF7F, kHalfVoiced},         {0x30BF, kVoiced, 0x30C0, 0xFF80, kHalfVoiced},
    {0x30C1, kVoiced, 0x30C2, 0xFF81, kHalfVoiced},         {0x30C4, kVoiced, 0x30C5, 0xFF82, kHalfVoiced},
    {0x30C6, kVoiced, 0x30C7, 0xFF83, kHalfVoiced},         {0x30C8, kVoiced, 0x30C9, 0xFF84, kHalfVoiced},
    {0x30CF, kVoiced, 0x30D0, 0xFF8A, kHalfVoiced},         {0x30D2, kVoiced, 0x30D3, 0xFF8B, kHalfVoiced},
    {0x30D5, kVoiced, 0x30D6, 0xFF8C, kHalfVoiced},         {0x30D8, kVoiced, 0x30D9, 0xFF8D, kHalfVoiced},
    {0x30DB, kVoiced, 0x30DC, 0xFF8E, kHalfVoiced},         {0x30CF, kSemiVoiced, 0x30D1, 0xFF8A, kHalfSemiVoiced},
    {0x30D2, kSemiVoiced, 0x30D4, 0xFF8B, kHalfSemiVoiced}, {0x30D5, kSemiVoiced, 0x30D7, 0xFF8C, kHalfSemiVoiced},
    {0x30D8, kSemiVoiced, 0x30DA, 0xFF8D, kHalfSemiVoiced}, {0x30DB, kSemiVoiced, 0x30DD, 0xFF8E, kHalfSemiVoiced},
    {0x30EF, kVoiced, 0x30F7, 0xFF9C, kHalfVoiced},         {0x30F0, kVoiced, 0x30F8, 0xFF72, kHalfVoiced},
    {0x30F1, kVoiced, 0x30F9, 0xFF74, kHalfVoiced},         {0x30F2, kVoiced, 0x30FA, 0xFF66, kHalfVoiced},
};
static_assert(std::size(kVoicedKana) == 30);

// The full-width partners of U+FF61 to U+FF9D, in order.
constexpr std::u32string_view kFullKana =
    U"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン";
// A position in kFullKana plus this code gives the half-width character: ア stands at index 16, so
// its partner is U+FF71. Reordering the string, or adding to its middle, would shift every later
// pair.
constexpr char32_t kFirstHalfKana = 0xFF61;
static_assert(kFullKana.size() == 61);

FunctionResult char_body(ArgList args) {
  ArgResult<double> x = number_arg(args, 0);
  if (!x.ok()) return x.error();
  const double t = std::trunc(x.value());
  // Written as a negated range so that NaN, which fails every comparison, is refused as well. The
  // cast after it then stays in range.
  if (!(t >= 1.0 && t <= 255.0)) return CellError::Value;
  const auto code = static_cast<char32_t>(t);
  std::string out;
  // Only 128 to 159 need the table, where 128 gives U+20AC. The other codes equal their Unicode
  // code points.
  core::append_utf8(out, code >= 128 && code < 160 ? kCp1252Upper[code - 128] : code);
  return Value::text_from_string(std::move(out));
}

FunctionResult code_body(ArgList args) {
  ArgResult<std::string> text = text_arg(args, 0);
  if (!text.ok()) return text.error();
  if (text.value().empty()) return CellError::Value;
  std::size_t pos = 0;
  const char32_t cp = core::decode_utf8(text.value(), pos);
  // The inverse of CHAR for codes that map to themselves. U+0080 to U+009F are left to the table,
  // where just the five undefined codes match their own number.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return Value::number(cp);
  for (std::size_t i = 0; i < kCp1252Upper.size(); ++i) {
    if (kCp1252Upper[i] == cp) return Value::number(static_cast<double>(128 + i));
  }
  // Every character without a Windows-1252 code gives this same number, so CHAR cannot restore it.
  return Value::number(63);
}

FunctionResult unichar_body(ArgList args) {
  ArgResult<double> x = number_arg(args, 0);
  if (!x.ok()) return x.error();
  const double t = std::trunc(x.value());
  // The upper bound is U+10FFFF, the last Unicode code point.
  if (!(t >= 1.0 && t <= 1114111.0)) return CellError::Value;
  const auto cp = static_cast<char32_t>(t);
  // Masking with 0xFFFE ignores the plane and the lowest bit, so one test catches the last two
  // code points of each plane: 0x1FFFE and 0x1FFFF both give 0xFFFE. Surrogates are refused here
  // too, because they have no valid UTF-8 form.
  if ((cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return CellError::NA;
  }
  std::string out;
  core::append_utf8(out, cp);
  return Value::text_from_string(std::move(out));
}

FunctionResult unicode_body(ArgList args) {
  ArgResult<std::string> text = text_arg(args, 0);
  if (!text.ok()) return text.error();
  if (text.value().empty()) return CellError::Value;
  std::size_t pos = 0;
  // Only the first character is decoded; the rest of the text has no effect.
  return Value::number(core::decode_utf8(text.value(), pos));
}

void to_half_width(std::u32string_view in, std::u32string& out) {
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char32_t c = in[i];
    bool done = false;
    // Composed kana are split into base and mark first. They are absent from kFullKana, so the
    // branches below would leave them full width.
    for (const VoicedKana& row : kVoicedKana) {
      if (row.composed == c) {
        out.push_back(row.half_base);
        out.push_back(row.half_mark);
        done = true;
        break;
      }
    }
    if (done) continue;
    // A base followed by a combining mark is handled as one pair, and the increment consumes the
    // mark. A pair with no row is copied through with both characters unchanged.
    if (i + 1 < in.size() && (in[i + 1] == kVoiced || in[i + 1] == kSemiVoiced)) {
      const char32_t mark = in[++i];
      const VoicedKana* found = nullptr;
      for (const VoicedKana& row : kVoicedKana) {
        if (row.full_base == c && row.mark == mark) {
          found = &row;
          break;
        }
      }
      out.push_back(found ? found->half_base : c);
      out.push_back(found ? found->half_mark : mark);
    } else if (c >= 0xFF01 && c <= 0xFF5E) {
      // The full-width forms mirror ASCII 0x21 to 0x7E at a fixed distance: 0xFF21 minus 0xFEE0 is
      // 0x41, the letter A. The space lies outside that run and needs its own branch.
      out.push_back(c - 0xFEE0);
    } else if (c == 0x3000) {
      out.push_back(U' ');
    } else if (const std::size_t at = kFullKana.find(c); at != std::u32string_view::npos) {
      out.push_back(kFirstHalfKana + static_cast<char32_t>(at));
    } else {
      out.push_back(c);
    }
  }
}

void to_full_width(std::u32string_view in, std::u32string& out) {
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char32_t c = in[i];
    // The look-ahead has to precede the single-character mapping. Otherwise 0xFF76 with 0xFF9E
    // would come out as U+30AB and a loose mark instead of the one character U+30AC.
    if (i + 1 < in.size() && (in[i + 1] == kHalfVoiced || in[i + 1] == kHalfSemiVoiced)) {
      const char32_t mark = in[++i];
      const VoicedKana* found = nullptr;
      for (const VoicedKana& row : kVoicedKana) {
        if (row.half_base == c && row.half_mark == mark) {
          found = &row;
          break;
        }
      }
      if (found) {
        out.push_back(found->composed);
      } else {
        out.push_back(c);
        out.push_back(mark);
      }
    } else if (c >= 0x21 && c <= 0x7E) {
      out.push_back(c + 0xFEE0);
    } else if (c == U' ') {
      // The ideographic space, the counterpart of the U+3000 branch in to_half_width.
      out.push_back(0x3000);
    } else if (c >= kFirstHalfKana && c < kFirstHalfKana + kFullKana.size()) {
      // The range test above stops at U+FF9D, so a half-width mark with no base before it falls
      // through and is copied as it is.
      out.push_back(kFullKana[c - kFirstHalfKana]);
    } else {
      out.push_back(c);
    }
  }
}

// Works on code points rather than bytes, so that both converters can look one character ahead by
// index.
template <bool Half>
FunctionResult width_body(ArgList args) {
  ArgResult<std::string> text = text_arg(args, 0);
  if (!text.ok()) return text.error();
  const std::u32string in = to_code_points(text.value());
  std::u32string out;
  // Half-width output can be longer than its input, since a composed kana becomes two characters.
  // The extra quarter is a guess that saves reallocations, not a limit.
  out.reserve(in.size() + in.size() / 4);
  if constexpr (Half) {
    to_half_width(in, out);
  } else {
    to_full_width(in, out);
  }
  return checked_text_result(from_code_points(out));
}

FunctionResult phonetic_body(ArgList args) {
  ArgResult<std::string> text = text_arg(args, 0);
  if (!text.ok()) return text.error();
  // The text comes back unchanged; no reading is derived from it.
  return Value::text_from_string(std::move(text.value()));
}

}  // namespace

Value char_fn(ArgList args, EvalContext& c) { return adapt_text<char_body>(args, c); }
Value code_fn(ArgList args, EvalContext& c) { return adapt_text<code_body>(args, c); }
Value unichar_fn(ArgList args, EvalContext& c) { return adapt_text<unichar_body>(args, c); }
Value unicode_fn(ArgList args, EvalContext& c) { return adapt_text<unicode_body>(args, c); }
Value asc_fn(ArgList args, EvalContext& c) { return adapt_text<width_body<true>>(args, c); }
Value dbcs_fn(ArgList args, EvalContext& c) { return adapt_text<width_body<false>>(args, c); }
Value phonetic_fn(ArgList args, EvalContext& c) { return adapt_text<phonetic_body>(args, c); }

}  // namespace tabloom::functions
