// Conversions between numbers and text: VALUE, NUMBERVALUE, FIXED, DOLLAR
// (and USDOLLAR), VALUETOTEXT and ARRAYTOTEXT. Numbers are written with
// fixed marks ("." decimal, "," thousands, "$" currency) whatever the
// workbook's region, and rounded on their decimal digits.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "core/general_number.h"
#include "core/typed_input.h"
#include "core/unicode.h"
#include "functions/text_common.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;

namespace {

// The integer and fraction digits of x >= 0 from its shortest round-trip
// digits: a large number ends in zeros, not in the digits of its binary
// expansion (1.23456789012345E+17 is 123456789012345000).
void shortest_fixed_digits(double x, std::string& whole, std::string& fraction) {
  char buf[64];
  // Scientific format gives one digit, an optional point and further digits, then the exponent:
  // 1234.5 becomes "1.2345e+03". Shortest output needs at most 17 digits, far below the buffer
  // size.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  const std::string_view t =
      ec == std::errc() ? std::string_view(buf, static_cast<std::size_t>(end - buf)) : "0e+00";
  const std::size_t e = t.find('e');
  std::string digits;
  for (const char c : t.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  std::string_view power = e == std::string_view::npos ? std::string_view("0") : t.substr(e + 1);
  // std::from_chars does not accept a leading plus sign. Left in place, it would stop the parse
  // and leave the exponent at 0.
  if (!power.empty() && power.front() == '+') power.remove_prefix(1);
  std::from_chars(power.data(), power.data() + power.size(), exponent);
  if (exponent >= 0) {
    // Exponent 3 means four integer digits, so "12345" splits into "1234" and "5". When there are
    // too few digits, zeros fill the gap: 1e+05 becomes "100000". The padding also keeps the
    // substr for the fraction within bounds.
    const auto integer_digits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() < integer_digits) digits.append(integer_digits - digits.size(), '0');
    whole = digits.substr(0, integer_digits);
    fraction = digits.substr(integer_digits);
  } else {
    whole = "0";
    // The zeros between the point and the first digit are restored: 0.00123 has exponent -3, so
    // two zeros go before "123".
    fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
}

}  // namespace

// Extra fraction digits are cut, not rounded: 2.999 with two decimals gives "2.99". Callers
// therefore round first, and pass the absolute value because no sign is written here.
std::string fixed_digits_text(double x, std::int32_t decimals, bool commas) {
  std::string whole;
  std::string fraction;
  shortest_fixed_digits(x, whole, fraction);

  std::string out;
  out.reserve(whole.size() + whole.size() / 3 + 2 + static_cast<std::size_t>(std::max(decimals, 0)));
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A comma goes in wherever the number of digits still to come is a multiple of three. For
    // 1234567 that is before index 1, with six left, and index 4, with three left.
    if (commas && i >= 1 && (whole.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(whole[i]);
  }
  if (decimals > 0) {
    const auto d = static_cast<std::size_t>(decimals);
    out.push_back('.');
    // Missing places are filled with zeros: 1.5 with four decimals takes "5" and adds "000".
    out.append(std::string_view(fraction).substr(0, std::min(d, fraction.size())));
    out.append(d - std::min(d, fraction.size()), '0');
  }
  return out;
}

namespace {

constexpr std::int32_t kMinDecimals = -308;
// FIXED and DOLLAR answer #NUM! when the rounded amount reaches this size.
constexpr double kLargestShown = 1e300;

// ---- text to number ----

FunctionResult value_body(ArgList args, EvalContext& context) {
  ArgResult<const FunctionArg*> arg = required_arg(args, 0);
  if (!arg.ok()) return arg.error();
  const Value v = arg_scalar(*arg.value());
  switch (v.kind()) {
    case core::ValueKind::Empty:
      return Value::number(0);
    case core::ValueKind::Number:
      return number_result(v.number_value());
    case core::ValueKind::Error:
      return v.error_value();
    case core::ValueKind::Text: {
      // The date system is passed along because the text may be a date, whose number depends on
      // it. This is why the body needs the context.
      const std::optional<double> x = core::parse_numeric_text(v.text_value(), context.date_system());
      if (!x) return CellError::Value;
      return number_result(*x);
    }
    // Booleans land here, so VALUE refuses TRUE although an empty argument counts as 0.
    default:
      return CellError::Value;
  }
}

// The first character of a separator argument; empty text is refused.
ArgResult<char32_t> separator_arg(ArgList args, std::size_t i, char32_t fallback) {
  // The fallback applies only when the argument list is too short. An argument that is there but
  // yields empty text is an error.
  if (i >= args.size()) return fallback;
  ArgResult<std::string> text = text_arg(args, i);
  if (!text.ok()) return text.error();
  if (text.value().empty()) return CellError::Value;
  std::size_t pos = 0;
  return core::decode_utf8(text.value(), pos);
}

bool starts_with(std::u32string_view s, std::u32string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool ends_with(std::u32string_view s, std::u32string_view suffix) {
  // The size test must come first: the sizes are unsigned, and the subtraction would wrap for a
  // text shorter than the suffix.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Moves the one euro sign of s to where the typed-number parser expects no
// currency at all; false when it stands anywhere else.
bool drop_euro_sign(std::u32string& s) {
  if (starts_with(s, U"\u20AC")) {
    s.erase(0, 1);
  } else if (ends_with(s, U"\u20AC")) {
    s.pop_back();
  } else if (starts_with(s, U"(\u20AC")) {
    s.erase(1, 1);
  } else if (ends_with(s, U"\u20AC)")) {
    // The sign stands just inside the closing parenthesis: "(5€)" has four characters, and erasing
    // index 2 leaves "(5)".
    s.erase(s.size() - 2, 1);
  } else {
    return false;
  }
  return true;
}

// Parentheses must enclose the whole number, once, without a sign inside.
bool parentheses_ok(std::u32string_view s) {
  const bool opens = !s.empty() && s.front() == U'(';
  const bool closes = !s.empty() && s.back() == U')';
  if (!opens && !closes) return true;
  if (!opens || !closes || s.size() < 2) return false;
  std::u32string_view inside = s.substr(1, s.size() - 2);
  if (inside.find_first_of(U"()") != std::u32string_view::npos) return false;
  // A dollar sign is skipped before looking for a sign, so "($-5)" is refused in the same way as
  // "(-5)".
  if (!inside.empty() && inside.front() == U'$') inside.remove_prefix(1);
  return inside.empty() || (inside.front() != U'+' && inside.front() != U'-');
}

FunctionResult numbervalue_body(ArgList args, EvalContext& context) {
  ArgResult<std::string> text = text_arg(args, 0);
  if (!text.ok()) return text.error();
  ArgResult<char32_t> decimal_mark = separator_arg(args, 1, U'.');
  if (!decimal_mark.ok()) return decimal_mark.error();
  ArgResult<char32_t> group_mark = separator_arg(args, 2, U',');
  if (!group_mark.ok()) return group_mark.error();
  // With one character in both roles, its occurrences could not be told apart.
  if (decimal_mark.value() == group_mark.value()) return CellError::Value;

  std::u32string s;
  for (char32_t cp : to_code_points(text.value())) {
    // White space goes from the inside as well as the ends, so "1 234" reads as 1234. A space
    // given as the group mark therefore works without reaching the loop below.
    if (!core::is_white_space(cp)) s.push_back(cp);
  }
  if (s.empty()) return Value::number(0);

  int percents = 0;
  // Each trailing percent sign is counted and later divides by 100 once, so "5%%" gives 0.0005.
  // Removing them first lets a euro sign before them, as in "5€%", be seen at the end of the text.
  while (!s.empty() && s.back() == U'%') {
    s.pop_back();
    ++percents;
  }

  const auto euros = std::count(s.begin(), s.end(), char32_t{0x20AC});
  if (euros > 1) return CellError::Value;
  if (euros == 1 && !drop_euro_sign(s)) return CellError::Value;

  // Moves the dollar sign inside the parentheses, "$(5)" to "($5)", so that parentheses_ok sees
  // them enclosing the whole text.
  if (s.size() >= 3 && starts_with(s, U"$(") && s.back() == U')') s = U"($" + s.substr(2);

  std::u32string copy;
  copy.reserve(s.size());
  bool after_mark = false;
  for (char32_t cp : s) {
    // The decimal mark is tested before the group marks because a comma can be the decimal mark.
    // With "," and "." as the two marks, "1.234,5" is copied as "1234.5".
    if (cp == decimal_mark.value()) {
      if (after_mark) return CellError::Value;
      after_mark = true;
      copy.push_back(U'.');
    } else if (cp == group_mark.value() || cp == U',') {
      // Grouping is allowed only left of the decimal mark, so "1.5,0" is refused with the default
      // marks.
      if (after_mark) return CellError::Value;
    } else {
      copy.push_back(cp);
    }
  }
  // When "." is neither of the marks it is copied like any other character, and could join the
  // point written for the real decimal mark.
  if (std::count(copy.begin(), copy.end(), U'.') > 1) return CellError::Value;
  if (!parentheses_ok(copy)) return CellError::Value;

  const std::optional<double> x = core::parse_numeric_text(from_code_points(copy), context.date_system());
  if (!x) return CellError::Value;
  double result = *x;
  for (int i = 0; i < percents; ++i) result /= 100.0;
  return number_result(result);
}

// ---- number to text ----

// Decimal places: truncated toward zero, above 127 #VALUE!, below -308 -308.
ArgResult<std::int32_t> decimals_arg(ArgList args, std::size_t i, double fallback) {
  ArgResult<double> x = number_arg_or(args, i, fallback);
  if (!x.ok()) return x.error();
  const double d = std::trunc(x.value());
  // NaN passes this comparison and is caught by the next line. Both tests precede the cast, which
  // needs a value that fits.
  if (d > 127.0) return CellError::Value;
  if (std::isnan(d) || d < kMinDecimals) return kMinDecimals;
  return static_cast<std::int32_t>(d);
}

FunctionResult fixed_body(ArgList args) {
  ArgResult<double> x = number_arg(args, 0);
  if (!x.ok()) return x.error();
  ArgResult<std::int32_t> decimals = decimals_arg(args, 1, 2.0);
  if (!decimals.ok()) return decimals.error();
  // Negative places round left of the point: 1234.5 with -2 becomes 1200, and fixed_digits_text
  // then writes no fraction.
  const double rounded = round_decimal(x.value(), decimals.value());
  // This check precedes the reading of the third argument, so a number too large is reported ahead
  // of an error there.
  if (!std::isfinite(rounded) || std::fabs(rounded) >= kLargestShown) return CellError::Num;
  ArgResult<bool> no_commas = bool_arg_or(args, 2, false);
  if (!no_commas.ok()) return no_commas.error();

  // The sign comes from the rounded number, so -0.001 at two places shows as "0.00" without a
  // minus.
  std::string out = rounded < 0 ? "-" : "";
  out += fixed_digits_text(std::fabs(rounded), decimals.value(), !no_commas.value());
  // The text is pure ASCII, so its byte size is its character count, with sign and commas
  // included.
  if (out.size() > 255) return CellError::Value;
  return Value::text_from_string(std::move(out));
}

// The decimals that 15 significant digits of b leave.
std::int32_t dollar_decimals(double b) {
  // Zero has no logarithm, so it is answered before the formula.
  if (b == 0.0) return 15;
  // The floored logarithm is the exponent of the first digit. For 1234.5 it is 3, four of the 15
  // digits stand before the point, and 11 decimals are left; for 0.05 it is -2 and 16 are left.
  // From 1e15 upward the result is zero or negative and ends as 0.
  const double left = 15.0 - std::floor(std::log10(std::fabs(b))) - 1.0;
  return left < 0 ? 0 : static_cast<std::int32_t>(left);
}

FunctionResult dollar_body(ArgList args) {
  ArgResult<double> x = number_arg(args, 0);
  if (!x.ok()) return x.error();
  ArgResult<std::int32_t> asked = decimals_arg(args, 1, 2.0);
  if (!asked.ok()) return asked.error();
  const std::int32_t c = asked.value();

  double b = round_to_significant_digits(x.value(), 15);
  // Places beyond the 15th significant digit are not taken from the number. They are filled with
  // zeros below, so c is the width asked for and e the places really computed.
  const std::int32_t e = c < 0 ? c : std::min(c, dollar_decimals(b));
  b = round_decimal(b, e);
  if (!std::isfinite(b) || std::fabs(b) >= kLargestShown) return CellError::Num;

  std::string q = fixed_digits_text(std::fabs(b), e, true);
  if (e < c) {
    // With e at 0 fixed_digits_text wrote no point, so it is added before the zeros: 1e15 at two
    // places ends in ".00". This block runs only for positive c, since a negative c makes e equal
    // to c.
    if (e == 0) q.push_back('.');
    q.append(static_cast<std::size_t>(c - e), '0');
  }
  // With zero or more places the sign follows the original number, so -0.001 at two places shows
  // as "($0.00)". With negative places it follows the rounded one, so -4 at -1 shows as "$0".
  const bool negative = c < 0 ? b < 0 : x.value() < 0;
  std::string out = negative ? "($" + q + ")" : "$" + q;
  if (out.size() > 254) return CellError::Value;
  return Value::text_from_string(std::move(out));
}

// ---- any value to text ----

ArgResult<bool> strict_mode_arg(ArgList args, std::size_t i) {
  ArgResult<std::int64_t> mode = integer_arg_or(args, i, 0);
  if (!mode.ok()) return mode.error();
  // Any mode other than 0 and 1 is refused rather than read as true.
  if (mode.value() != 0 && mode.value() != 1) return CellError::Value;
  return mode.value() == 1;
}

std::string value_to_text(const Value& value, bool strict) {
  const Value v = value.to_scalar();
  switch (v.kind()) {
    case core::ValueKind::Number:
      return core::format_general_number(v.number_value());
    case core::ValueKind::Text: {
      if (!strict) return std::string(v.text_value());
      std::string out = "\"";
      for (char ch : v.text_value()) {
        // Strict mode doubles inner quotes, as in a formula literal: a"b is written as "a""b".
        if (ch == '"') out.push_back('"');
        out.push_back(ch);
      }
      out.push_back('"');
      return out;
    }
    case core::ValueKind::Error:
      // An error value becomes its text here, so it shows in the result instead of replacing it.
      return std::string(core::as_str(v.error_value()));
    case core::ValueKind::Bool:
      return v.bool_value() ? "TRUE" : "FALSE";
    default:
      return std::string();
  }
}

FunctionResult valuetotext_body(ArgList args) {
  // The mode is read before the value, so an invalid mode is reported even when the first argument
  // is bad too.
  ArgResult<bool> strict = strict_mode_arg(args, 1);
  if (!strict.ok()) return strict.error();
  ArgResult<const FunctionArg*> arg = required_arg(args, 0);
  if (!arg.ok()) return arg.error();
  return checked_text_result(value_to_text(arg_scalar(*arg.value()), strict.value()));
}

FunctionResult arraytotext_body(ArgList args) {
  ArgResult<bool> strict = strict_mode_arg(args, 1);
  if (!strict.ok()) return strict.error();
  ArgResult<const FunctionArg*> arg = required_arg(args, 0);
  if (!arg.ok()) return arg.error();
  const ArrayArg array = value_as_array(*arg.value());
  const std::size_t cols = array->cols();
  // The separators alone would pass the guard.
  if (array->cell_count() - 1 > kAssemblyGuardBytes) return CellError::Value;
  const std::vector<Value>& data = array->values();

  std::string out;
  if (strict.value() && !push_within_guard(out, "{")) return CellError::Value;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i > 0) {
      // Strict mode marks the end of a row: with two columns the values 1 to 4 give {1,2;3,4}. The
      // other mode writes ", " throughout, and the array's shape is lost.
      const std::string_view separator = !strict.value() ? ", " : (i % cols == 0 ? ";" : ",");
      if (!push_within_guard(out, separator)) return CellError::Value;
    }
    // The guard stops a huge array while the text is still being built. The exact limit in UTF-16
    // units is applied once, on the finished text.
    if (!push_within_guard(out, value_to_text(data[i], strict.value()))) return CellError::Value;
  }
  if (strict.value() && !push_within_guard(out, "}")) return CellError::Value;
  return checked_text_result(std::move(out));
}

}  // namespace

// VALUE and NUMBERVALUE call finish_function_result themselves because adapt_text accepts only
// bodies without a context.
Value value_fn(ArgList args, EvalContext& context) { return finish_function_result(value_body(args, context)); }
Value numbervalue_fn(ArgList args, EvalContext& context) {
  return finish_function_result(numbervalue_body(args, context));
}
Value fixed_fn(ArgList args, EvalContext& c) { return adapt_text<fixed_body>(args, c); }
Value dollar_fn(ArgList args, EvalContext& c) { return adapt_text<dollar_body>(args, c); }
Value valuetotext_fn(ArgList args, EvalContext& c) { return adapt_text<valuetotext_body>(args, c); }
Value arraytotext_fn(ArgList args, EvalContext& c) { return adapt_text<arraytotext_body>(args, c); }

}  // namespace tabloom::functions
