// The bounded numeric evaluator of the limited VBA subset: + - * / ^ Mod,
// signs, parentheses, a few math and conversion functions and earlier
// numeric locals, within a token and a depth budget; and the Cells, Offset
// and Resize argument readers built on it.
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "core/unicode.h"
#include "engine/extra/internal/service_checks.h"
#include "engine/vba/internal/vba_subset.h"

namespace tabloom::engine {

namespace {

// Evaluates numeric text by recursive descent, computing values while it reads and building no
// tree. One cursor passes by reference through the parsers from the weakest binding to the
// strongest: sums, Mod, products, signs, powers, then single values, while brackets and calls
// start again at sums. The first error ends the evaluation. The token count lives in the cursor
// and so spans the whole expression, whereas depth is an argument and falls back when a call
// returns. The argument readers first cut their span out of a statement and then evaluate it on a
// fresh cursor.
struct NumericCursor {
  std::string_view text;
  const VbaLocals* locals = nullptr;
  std::size_t position = 0;
  std::uint32_t tokens = 0;
};

using Num = core::Result<double>;

// Plain range tests keep the answer independent of the C locale and of whether char is signed.
bool is_digit_byte(char c) { return c >= '0' && c <= '9'; }
bool is_letter_byte(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void skip_numeric_spaces(NumericCursor& c) {
  while (c.position < c.text.size() && is_vba_space(c.text[c.position])) ++c.position;
}

// Called once for each symbol, literal, name or Mod that is accepted, so a failed attempt costs
// nothing. `Abs(1)` costs four: the name, the two parentheses and the literal.
core::Status count_numeric_token(NumericCursor& c) {
  // The counter stops at its maximum instead of wrapping to zero, which would reopen the budget.
  if (c.tokens < std::numeric_limits<std::uint32_t>::max()) ++c.tokens;
  if (c.tokens > kVbaNumericTokenLimit) return core::make_error("numeric expression exceeds the 128-token limit");
  return {};
}

// Depth counts grammar levels, not just brackets. A bare literal is reached at depth 5, and each
// pair of parentheses adds 6, because the inner sum starts one level below the primary that opened
// it.
core::Status check_numeric_depth(std::uint32_t depth) {
  const CommandStatus status = check_numeric_nesting(depth);
  if (!status.ok()) return core::make_error(status.error().text());
  return {};
}

// Takes `symbol` after whitespace, counting it; else leaves the position.
core::Result<bool> eat_numeric_symbol(NumericCursor& c, char symbol) {
  const std::size_t saved = c.position;
  skip_numeric_spaces(c);
  if (c.position < c.text.size() && c.text[c.position] == symbol) {
    ++c.position;
    YXO_TRY(count_numeric_token(c));
    return true;
  }
  // The skipped whitespace must be given back too. After `5` in `5 Mod 2` the parsers try `*` and
  // `/` first, and eat_numeric_keyword matches only if it still sees the space before `Mod`.
  c.position = saved;
  return false;
}

// `Mod` after at least one whitespace byte, ending at a word boundary.
core::Result<bool> eat_numeric_keyword(NumericCursor& c) {
  const std::size_t saved = c.position;
  skip_numeric_spaces(c);
  const std::size_t at = c.position;
  // `at > saved` demands the whitespace, so `5Mod 2` is refused. The test of the next byte rejects
  // `Modulus` but lets `Mod(2)` through, since `(` is not a word byte.
  if (at > saved && at + 3 <= c.text.size() && core::equals_ascii_ci(c.text.substr(at, 3), "Mod") &&
      (at + 3 == c.text.size() || !is_vba_word_byte(c.text[at + 3]))) {
    c.position = at + 3;
    YXO_TRY(count_numeric_token(c));
    return true;
  }
  c.position = saved;
  return false;
}

Num scan_numeric_literal(NumericCursor& c) {
  const std::size_t start = c.position;
  // Counts digits on both sides of the point together, so `.5` and `5.` pass while a lone `.`
  // fails.
  std::size_t digits = 0;
  while (c.position < c.text.size() && is_digit_byte(c.text[c.position])) ++c.position, ++digits;
  if (c.position < c.text.size() && c.text[c.position] == '.') {
    ++c.position;
    while (c.position < c.text.size() && is_digit_byte(c.text[c.position])) ++c.position, ++digits;
  }
  if (digits == 0) return core::make_error("numeric expression contains an invalid number");
  if (c.position < c.text.size() && (c.text[c.position] == 'e' || c.text[c.position] == 'E')) {
    ++c.position;
    if (c.position < c.text.size() && (c.text[c.position] == '+' || c.text[c.position] == '-')) ++c.position;
    std::size_t exp = 0;
    while (c.position < c.text.size() && is_digit_byte(c.text[c.position])) ++c.position, ++exp;
    // Once an `e` is read the digits are mandatory: `2e+3` is 2000, but `2e` and `2e+` are errors
    // rather than a 2 followed by a name.
    if (exp == 0) return core::make_error("numeric expression has an incomplete exponent");
  }
  const std::string_view literal = c.text.substr(start, c.position - start);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
  // from_chars reports overflow and underflow with the same code and leaves value untouched, so
  // the sign of the exponent tells them apart: `1e-400` becomes 0 and `1e400` is an error.
  if (ec == std::errc::result_out_of_range) {
    const std::size_t e = literal.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < literal.size() && literal[e + 1] == '-';
    if (!tiny) return core::make_error("numeric expression produced a non-finite value");
    value = 0.0;
  } else if (ec != std::errc() || end != literal.data() + literal.size()) {
    return core::make_error("numeric expression contains an invalid number");
  }
  YXO_TRY(count_numeric_token(c));
  return require_finite(value);
}

// Rounds to the nearest integer, ties to even.
double round_half_even(double x) { return std::nearbyint(x); }

Num parse_numeric_sum(NumericCursor& c, std::uint32_t depth);
Num parse_numeric_sign(NumericCursor& c, std::uint32_t depth);

constexpr std::string_view kFunctions[] = {"Abs", "Sqr", "Int", "Fix", "Sgn", "Atn",
                                           "Sin", "Cos", "Tan", "Log", "Exp"};
constexpr std::string_view kConversions[] = {"CByte", "CInt", "CLng", "CSng", "CDbl"};

// Compares names exactly, so it must be given the spelling from kFunctions and not the text as
// typed. Domain errors get their own messages here; other bad results, such as an Exp that
// overflows, are left to require_finite in the caller.
Num apply_numeric_function(std::string_view name, double x) {
  if (name == "Abs") return std::fabs(x);
  if (name == "Sqr") {
    if (x < 0) return core::make_error("Sqr requires a non-negative numeric expression");
    return std::sqrt(x);
  }
  // Int goes down and Fix goes toward zero, which differs for negatives: Int(-2.5) is -3 and
  // Fix(-2.5) is -2.
  if (name == "Int") return std::floor(x);
  if (name == "Fix") return std::trunc(x);
  if (name == "Sgn") return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
  if (name == "Atn") return std::atan(x);
  if (name == "Sin") return std::sin(x);
  if (name == "Cos") return std::cos(x);
  if (name == "Tan") return std::tan(x);
  if (name == "Log") {
    if (x <= 0) return core::make_error("Log requires a positive numeric expression");
    return std::log(x);
  }
  // Exp is the fall-through case, so a name added to kFunctions needs a branch above this line or
  // it would be computed as Exp.
  return std::exp(x);
}

Num apply_numeric_conversion(std::string_view name, double x) {
  // Ranges are checked after rounding, so CByte(254.5) is 254, while CByte(255.5) rounds to 256
  // and fails.
  const double r = round_half_even(x);
  if (core::equals_ascii_ci(name, "CByte")) {
    if (r < 0 || r > 255) return core::make_error("CByte result is outside the unsigned 8-bit Byte range");
    return r;
  }
  if (core::equals_ascii_ci(name, "CInt")) {
    if (r < -32768 || r > 32767) return core::make_error("CInt result is outside the signed 16-bit Integer range");
    return r;
  }
  if (core::equals_ascii_ci(name, "CLng")) {
    if (r < -2147483648.0 || r > 2147483647.0)
      return core::make_error("CLng result is outside the signed 32-bit Long range");
    return r;
  }
  if (core::equals_ascii_ci(name, "CSng")) {
    // Starts from x and not r, because Single keeps fractions. The trip through float drops
    // precision: 0.1 comes back as about 0.1000000015.
    const float f = static_cast<float>(x);
    if (!std::isfinite(f)) return core::make_error("CSng result is outside the finite Single range");
    return static_cast<double>(f);
  }
  // CDbl ends here, as the argument is already a double.
  return x;
}

// `(` sum `)` after a function or conversion name, counted as one call.
Num parse_numeric_call(NumericCursor& c, std::uint32_t depth, std::string_view shown) {
  const std::string message = std::string(shown) + " requires exactly one parenthesized numeric expression";
  YXO_ASSIGN_OR_RETURN(const bool open, eat_numeric_symbol(c, '('));
  if (!open) return core::make_error(message);
  // This counts the name; the parentheses are counted by eat_numeric_symbol. The name waits until
  // `(` is confirmed.
  YXO_TRY(count_numeric_token(c));
  YXO_ASSIGN_OR_RETURN(const double value, parse_numeric_sum(c, depth + 1));
  YXO_ASSIGN_OR_RETURN(const bool close, eat_numeric_symbol(c, ')'));
  // A second argument ends up here: in `Abs(1, 2)` the sum stops at the comma, so no `)` follows.
  if (!close) return core::make_error(message);
  return value;
}

// Only looks ahead and leaves the cursor where it is, so a name without a call can still be read
// as a variable.
bool next_is_open_paren(const NumericCursor& c) {
  std::size_t i = c.position;
  while (i < c.text.size() && is_vba_space(c.text[i])) ++i;
  return i < c.text.size() && c.text[i] == '(';
}

Num parse_numeric_primary(NumericCursor& c, std::uint32_t depth) {
  // Brackets and calls nest through this function, so the check here bounds the recursion before
  // anything more is read.
  YXO_TRY(check_numeric_depth(depth));
  skip_numeric_spaces(c);
  if (c.position >= c.text.size()) return core::make_error("numeric expression ended before a value");
  const char first = c.text[c.position];
  if (first == '(') {
    ++c.position;
    YXO_TRY(count_numeric_token(c));
    YXO_ASSIGN_OR_RETURN(const double value, parse_numeric_sum(c, depth + 1));
    YXO_ASSIGN_OR_RETURN(const bool close, eat_numeric_symbol(c, ')'));
    if (!close) return core::make_error("unclosed parenthesis in numeric expression");
    return value;
  }
  if (is_digit_byte(first) || first == '.') return scan_numeric_literal(c);
  if (is_letter_byte(first) || first == '_') {
    const std::size_t start = c.position;
    std::size_t end = start;
    while (end < c.text.size() && is_vba_word_byte(c.text[end])) ++end;
    const std::string_view name = c.text.substr(start, end - start);
    c.position = end;
    // Function names are recognised only before `(`, so a local called `abs` can still be read as
    // a plain value. An unknown name before `(` falls through to the locals; even if found there,
    // the `(` is left over and the expression fails.
    if (next_is_open_paren(c)) {
      for (std::string_view conversion : kConversions) {
        if (!core::equals_ascii_ci(name, conversion)) continue;
        YXO_ASSIGN_OR_RETURN(const double arg, parse_numeric_call(c, depth, name));
        YXO_ASSIGN_OR_RETURN(const double converted, apply_numeric_conversion(conversion, arg));
        return require_finite(converted);
      }
      for (std::string_view function : kFunctions) {
        if (!core::equals_ascii_ci(name, function)) continue;
        YXO_ASSIGN_OR_RETURN(const double arg, parse_numeric_call(c, depth, function));
        YXO_ASSIGN_OR_RETURN(const double result, apply_numeric_function(function, arg));
        return require_finite(result);
      }
    }
    const std::string message =
        "numeric expression variable `" + std::string(name) + "` must be an earlier finite number";
    if (c.locals == nullptr) return core::make_error(message);
    // The name is lowercased for the lookup, which makes variables case-insensitive as long as the
    // keys in VbaLocals are stored in lower case.
    const auto found = c.locals->find(core::to_ascii_lower(name));
    if (found == c.locals->end() || !found->second.is_number() || !std::isfinite(found->second.as_number().as_f64()))
      return core::make_error(message);
    YXO_TRY(count_numeric_token(c));
    return found->second.as_number().as_f64();
  }
  return core::make_error("numeric expression values must be finite numbers or earlier numeric locals");
}

Num parse_numeric_power(NumericCursor& c, std::uint32_t depth) {
  YXO_ASSIGN_OR_RETURN(const double base, parse_numeric_primary(c, depth + 1));
  YXO_ASSIGN_OR_RETURN(const bool power, eat_numeric_symbol(c, '^'));
  if (!power) return base;
  // The exponent goes back through the sign parser, so `2^-1` is read without brackets and gives
  // 0.5. A negative base with a fractional exponent, as in `(-8)^0.5`, yields NaN, which the next
  // line turns into an error.
  YXO_ASSIGN_OR_RETURN(const double exponent, parse_numeric_sign(c, depth + 1));
  return require_finite(std::pow(base, exponent));
}

Num parse_numeric_sign(NumericCursor& c, std::uint32_t depth) {
  // Signs recurse without reaching a primary, so a long run such as `----1` needs its own depth
  // check.
  YXO_TRY(check_numeric_depth(depth));
  YXO_ASSIGN_OR_RETURN(const bool plus, eat_numeric_symbol(c, '+'));
  if (plus) return parse_numeric_sign(c, depth + 1);
  YXO_ASSIGN_OR_RETURN(const bool minus, eat_numeric_symbol(c, '-'));
  if (minus) {
    YXO_ASSIGN_OR_RETURN(const double operand, parse_numeric_sign(c, depth + 1));
    // The operand includes any power, so `-2^2` is -(2^2), which is -4.
    return -operand;
  }
  return parse_numeric_power(c, depth + 1);
}

Num parse_numeric_product(NumericCursor& c, std::uint32_t depth) {
  YXO_ASSIGN_OR_RETURN(double value, parse_numeric_sign(c, depth + 1));
  // The loop folds to the left: `8/4*2` is (8/4)*2, which is 4. Each step is checked, so an
  // infinite intermediate cannot be hidden by a later division.
  while (true) {
    YXO_ASSIGN_OR_RETURN(const bool times, eat_numeric_symbol(c, '*'));
    if (times) {
      YXO_ASSIGN_OR_RETURN(const double right, parse_numeric_sign(c, depth + 1));
      YXO_ASSIGN_OR_RETURN(value, require_finite(value * right));
      continue;
    }
    YXO_ASSIGN_OR_RETURN(const bool divide, eat_numeric_symbol(c, '/'));
    if (!divide) return value;
    YXO_ASSIGN_OR_RETURN(const double right, parse_numeric_sign(c, depth + 1));
    // Negative zero compares equal to 0.0 and is caught as well. Without this test the division
    // would end in the less exact non-finite message.
    if (right == 0.0) return core::make_error("division by zero in numeric expression");
    YXO_ASSIGN_OR_RETURN(value, require_finite(value / right));
  }
}

// Sits between sums and products, so `10 - 7 Mod 4` is 10 - 3, which is 7, and `7 Mod 2 * 2` is 7
// Mod 4, which is 3.
Num parse_numeric_mod(NumericCursor& c, std::uint32_t depth) {
  YXO_ASSIGN_OR_RETURN(double value, parse_numeric_product(c, depth + 1));
  while (true) {
    YXO_ASSIGN_OR_RETURN(const bool mod, eat_numeric_keyword(c));
    if (!mod) return value;
    // Both sides are rounded before the remainder is taken: `7.5 Mod 2.5` becomes 8 Mod 2, which
    // is 0. The left side is checked before the right is parsed, so its error wins.
    YXO_ASSIGN_OR_RETURN(const std::int32_t left, mod_operand(value));
    YXO_ASSIGN_OR_RETURN(const double right_value, parse_numeric_product(c, depth + 1));
    YXO_ASSIGN_OR_RETURN(const std::int32_t right, mod_operand(right_value));
    if (right == 0) return core::make_error("division by zero in Mod expression");
    // The quotient of this one pair does not fit in 32 bits, which makes `%` undefined in C++.
    if (left == std::numeric_limits<std::int32_t>::min() && right == -1)
      return core::make_error("Mod result is outside the supported Long range");
    // `%` takes the sign of the left side, so -7 Mod 3 is -1.
    value = static_cast<double>(left % right);
  }
}

Num parse_numeric_sum(NumericCursor& c, std::uint32_t depth) {
  YXO_ASSIGN_OR_RETURN(double value, parse_numeric_mod(c, depth + 1));
  while (true) {
    YXO_ASSIGN_OR_RETURN(const bool plus, eat_numeric_symbol(c, '+'));
    if (plus) {
      YXO_ASSIGN_OR_RETURN(const double right, parse_numeric_mod(c, depth + 1));
      YXO_ASSIGN_OR_RETURN(value, require_finite(value + right));
      continue;
    }
    YXO_ASSIGN_OR_RETURN(const bool minus, eat_numeric_symbol(c, '-'));
    if (!minus) return value;
    YXO_ASSIGN_OR_RETURN(const double right, parse_numeric_mod(c, depth + 1));
    YXO_ASSIGN_OR_RETURN(value, require_finite(value - right));
  }
}

// The argument text up to a `,` or `)` at parenthesis depth 0, or the end.
std::string_view take_argument_span(StatementCursor& cursor) {
  const std::size_t start = cursor.position;
  int depth = 0;
  std::size_t i = start;
  for (; i < cursor.text.size(); ++i) {
    const char ch = cursor.text[i];
    if (ch == '(') {
      ++depth;
    } else if (ch == ')') {
      // A `)` at depth 0 belongs to the caller's argument list, so depth never goes negative. For
      // `i + (2), 3)` the span is `i + (2)`.
      if (depth == 0) break;
      --depth;
    } else if (ch == ',' && depth == 0) {
      break;
    }
  }
  // The delimiter is left unread for the caller. When the text runs out, the cursor rests at its
  // end and no error is raised here.
  cursor.position = i;
  return vba_trim(cursor.text.substr(start, i - start));
}

}  // namespace

Num require_finite(double value) {
  if (!std::isfinite(value)) return core::make_error("numeric expression produced a non-finite value");
  return value;
}

core::Result<std::int32_t> mod_operand(double value) {
  const double r = round_half_even(value);
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  // The range applies to the rounded value: 2147483647.5 rounds up to 2147483648 and fails.
  if (!(r >= -2147483648.0 && r <= 2147483647.0))
    return core::make_error("Mod operands are limited to rounded signed 32-bit integers");
  return static_cast<std::int32_t>(r);
}

// `locals` may be null, in which case an expression made of literals and functions still works and
// any variable is an error. Empty text is an error too.
Num eval_numeric_expression(std::string_view text, const VbaLocals* locals) {
  NumericCursor c{text, locals};
  YXO_ASSIGN_OR_RETURN(const double value, parse_numeric_sum(c, 0));
  skip_numeric_spaces(c);
  // The parsers stop quietly at what they cannot use, so leftovers must be caught here: `1 2`
  // reads the 1 and fails on the 2.
  if (c.position != c.text.size()) return core::make_error("unsupported token in numeric expression");
  return require_finite(value);
}

core::Result<std::uint32_t> parse_cells_index_argument(StatementCursor& cursor, std::string_view axis,
                                                       std::uint32_t limit) {
  // The span is taken before anything is checked, so the cursor has moved past the argument even
  // when an error is returned.
  const std::string_view span = take_argument_span(cursor);
  const std::string name = "Cells " + std::string(axis);
  // Locals are required even when the index is a plain literal, unlike in eval_numeric_expression.
  if (cursor.locals == nullptr) return core::make_error(name + " requires an integer expression");
  const Num value = eval_numeric_expression(span, cursor.locals);
  if (!value.ok()) return core::make_error(name + " must be a bounded numeric expression over earlier numeric locals");
  const double v = value.value();
  // Fractions are refused, not rounded: `4/2` gives index 2 but `5/2` is an error. The bounds also
  // ensure that the cast below fits.
  if (v != std::floor(v) || v < 1 || v > static_cast<double>(limit))
    return core::make_error(name + " must be between 1 and " + std::to_string(limit));
  return static_cast<std::uint32_t>(v);
}

core::Result<std::int32_t> parse_i32_argument(StatementCursor& cursor, std::string_view name) {
  const std::string_view span = take_argument_span(cursor);
  const std::string shown(name);
  if (cursor.locals == nullptr) return core::make_error(shown + " requires a bounded integer expression");
  const Num value = eval_numeric_expression(span, cursor.locals);
  // The evaluator's detailed error is replaced by one that names the argument. An empty argument
  // takes this path too.
  if (!value.ok())
    return core::make_error(shown + " must be bounded arithmetic over finite literals and earlier numeric locals");
  const double v = value.value();
  // Zero and negative values pass here, unlike for a Cells index; only whole numbers in the 32-bit
  // range are accepted.
  if (v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0)
    return core::make_error(shown + " must resolve to an integer within the signed 32-bit range");
  return static_cast<std::int32_t>(v);
}

}  // namespace tabloom::engine
