// Base conversion and bit functions of the engineering family: the twelve
// conversions between binary, octal, decimal and hexadecimal on ten-digit
// two's-complement words, and BITAND, BITOR, BITXOR, BITLSHIFT, BITRSHIFT on
// integers below 2^48.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "core/general_number.h"
#include "core/unicode.h"
#include "functions/internal/adapt.h"
#include "functions/internal/engineering_parts.h"
#include "functions/internal/engineering_steps.h"

namespace tabloom::functions {

namespace {

using core::CellError;
using core::Value;

// Turns worksheet arguments into integers, works on them and hands back text or a number, leaving
// at the first step that fails. A conversion goes through one signed 64-bit value:
// parse_base_digits or a truncated decimal makes it and format_in_base writes it in the target
// base, so words of different widths can meet. The bit functions read their operands through
// bit_operand_arg, whose upper bound is this constant; it also bounds the result of a left shift.
// The table at the bottom pairs the bodies with their function names.
constexpr std::uint64_t kBitLimit = std::uint64_t{1} << 48;

// Bits of the ten-digit word of base 2, 8 or 16.
int word_bits(int base) { return base == 2 ? 10 : (base == 8 ? 30 : 40); }

Value first_value(ArgList args) { return args.empty() ? Value() : args[0].value.to_scalar(); }

// The first argument as the digit text to parse.
ArgResult<std::string> number_text_arg(ArgList args) {
  // A missing first argument becomes an empty value and leaves through the last return as empty
  // text, which parse_base_digits reads as 0.
  const Value v = first_value(args);
  switch (v.kind()) {
    case core::ValueKind::Number: {
      const double x = v.number_value();
      // A number stands for its own decimal digits, so 101 becomes the text 101 and is then read
      // in the source base. NaN is refused here too, as it differs from itself.
      if (x < 0.0 || x != std::trunc(x)) return CellError::Num;
      return core::format_general_number(x);
    }
    case core::ValueKind::Bool:
      return CellError::Value;
    case core::ValueKind::Error:
      return v.error_value();
    case core::ValueKind::Text:
      return std::string(core::trim_white_space(v.text_value()));
    case core::ValueKind::Empty:
    case core::ValueKind::Array:
      break;
  }
  return std::string();
}

// Reads up to ten digits as an unsigned value, then gives a ten-digit word with its top bit set
// its negative meaning. In base 2, 1111111111 reads as 1023, is at least 512 and becomes 1023 -
// 1024 = -1, while 0111111111 stays 511.
ArgResult<std::int64_t> parse_base_digits(std::string_view text, int base) {
  if (text.size() > 10) return CellError::Num;
  if (text.empty()) return std::int64_t{0};
  // from_chars would take a leading minus for a signed type, but here the sign lives in the top
  // bit of the word.
  if (text.find_first_of("+-") != std::string_view::npos) return CellError::Num;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc()) return digit_text_error(ec);
  // from_chars stops at the first character that is no digit of the base, so 102 in base 2 ends
  // after 10 and has to be refused.
  if (end != text.data() + text.size()) return CellError::Num;
  const int w = word_bits(base);
  if (text.size() == 10 && value >= (std::int64_t{1} << (w - 1))) value -= std::int64_t{1} << w;
  return value;
}

// The places argument: none when absent or left out; a logical is refused.
ArgResult<std::optional<double>> places_arg(ArgList args) {
  const FunctionArg* arg = provided_arg(args, 1);
  if (arg == nullptr) return std::optional<double>();
  if (arg->value.to_scalar().is_bool()) return CellError::Value;
  ArgResult<double> x = number_arg(args, 1);
  if (!x.ok()) return x.error();
  return std::optional<double>(x.value());
}

// Remainders come out lowest digit first, hence the reversed copy at the end: 10 in base 2
// collects 0, 1, 0, 1 and returns 1010. Zero would skip the loop and give no digit.
std::string base_digits(std::uint64_t v, int base) {
  if (v == 0) return "0";
  std::string out;
  while (v > 0) {
    out.push_back("0123456789ABCDEF"[v % static_cast<std::uint64_t>(base)]);
    v /= static_cast<std::uint64_t>(base);
  }
  return std::string(out.rbegin(), out.rend());
}

// The limits are those of the target word, -512 to 511 for base 2, so HEX2BIN of 200 (512) gives
// #NUM!. With places, 9 in base 2 is 1001: 6 pads it to 001001, 3 is too few and gives #NUM!.
FunctionResult format_in_base(std::int64_t v, int base, std::optional<double> places) {
  const int w = word_bits(base);
  const std::int64_t half = std::int64_t{1} << (w - 1);
  if (v < -half || v > half - 1) return CellError::Num;
  std::uint64_t p = 0;
  if (places) {
    ArgResult<std::uint64_t> checked = places_step(*places);
    if (!checked.ok()) return checked.error();
    p = checked.value();
  }
  // Adding 2^w gives at least half the word's range, which takes ten digits in each of the three
  // bases; -1 in base 16 gives FFFFFFFFFF. Padding has nothing to add, so places is checked above
  // but not applied.
  if (v < 0) return text_result(base_digits(static_cast<std::uint64_t>(v + (std::int64_t{1} << w)), base));
  std::string digits = base_digits(static_cast<std::uint64_t>(v), base);
  if (!places) return text_result(std::move(digits));
  if (p < digits.size()) return CellError::Num;
  return text_result(std::string(p - digits.size(), '0') + digits);
}

template <int From, int To>
FunctionResult convert_from_base(ArgList args) {
  ArgResult<std::string> text = number_text_arg(args);
  if (!text.ok()) return text.error();
  ArgResult<std::int64_t> v = parse_base_digits(text.value(), From);
  if (!v.ok()) return v.error();
  // Read after the number, so that an error in the number wins when both are bad.
  ArgResult<std::optional<double>> places = places_arg(args);
  if (!places.ok()) return places.error();
  if (To == 10) return Value::number(static_cast<double>(v.value()));
  return format_in_base(v.value(), To, places.value());
}

template <int To>
FunctionResult convert_from_decimal(ArgList args) {
  const Value v = first_value(args);
  if (v.is_bool()) return CellError::Value;
  ArgResult<double> x = v.to_number();
  if (!x.ok()) return x.error();
  const double t = std::trunc(x.value());
  // Keeps the later cast to a 64-bit integer defined; NaN fails the negated test. The bound lies
  // far above 2^39, the limit of the widest word, so it refuses nothing that format_in_base would
  // accept.
  if (!(std::fabs(t) <= 1e15)) return CellError::Num;
  ArgResult<std::optional<double>> places = places_arg(args);
  if (!places.ok()) return places.error();
  return format_in_base(static_cast<std::int64_t>(t), To, places.value());
}

ArgResult<std::uint64_t> bit_operand_arg(ArgList args, std::size_t i) {
  ArgResult<double> x = number_arg(args, i);
  if (!x.ok()) return x.error();
  const double n = x.value();
  // Whole numbers below 2^48 are exact in a double, so the cast loses no bit.
  if (!(n >= 0.0 && n < static_cast<double>(kBitLimit)) || n != std::trunc(n)) return CellError::Num;
  return static_cast<std::uint64_t>(n);
}

enum class BitOp { And, Or, Xor };

template <BitOp Op>
FunctionResult bit_logic(ArgList args) {
  ArgResult<std::uint64_t> a = bit_operand_arg(args, 0);
  if (!a.ok()) return a.error();
  ArgResult<std::uint64_t> b = bit_operand_arg(args, 1);
  if (!b.ok()) return b.error();
  std::uint64_t r = 0;
  switch (Op) {
    case BitOp::And:
      r = a.value() & b.value();
      break;
    case BitOp::Or:
      r = a.value() | b.value();
      break;
    case BitOp::Xor:
      r = a.value() ^ b.value();
      break;
  }
  return Value::number(static_cast<double>(r));
}

// Both directions share one signed count, positive for left: BITLSHIFT(4, 2) gives 16,
// BITRSHIFT(13, 2) has count -2 and gives 3, BITRSHIFT(1, -3) has count 3 and gives 8.
template <bool Left>
FunctionResult bit_shift(ArgList args) {
  ArgResult<std::uint64_t> n = bit_operand_arg(args, 0);
  if (!n.ok()) return n.error();
  ArgResult<double> s = number_arg(args, 1);
  if (!s.ok()) return s.error();
  const double shift = std::trunc(s.value());
  // Zero stays zero whatever the shift, so it returns ahead of the limit on the amount.
  if (n.value() == 0) return Value::number(0.0);
  // The limit keeps the cast to int in range and the right shift below 64 bits, beyond which C++
  // leaves it undefined.
  if (!(std::fabs(shift) <= 53.0)) return CellError::Num;
  const int count = Left ? static_cast<int>(shift) : -static_cast<int>(shift);
  if (count < 0) return Value::number(static_cast<double>(n.value() >> -count));
  // n * 2^count < 2^48 exactly when count < 48 and n < 2^(48 - count); the
  // test needs no wider product.
  if (count >= 48 || n.value() >= (kBitLimit >> count)) return CellError::Num;
  return Value::number(static_cast<double>(n.value() << count));
}

constexpr NamedImpl kEngineeringBaseImpls[] = {
    {"BIN2DEC", adapt<convert_from_base<2, 10>>}, {"BIN2HEX", adapt<convert_from_base<2, 16>>},
    {"BIN2OCT", adapt<convert_from_base<2, 8>>},  {"DEC2BIN", adapt<convert_from_decimal<2>>},
    {"DEC2HEX", adapt<convert_from_decimal<16>>}, {"DEC2OCT", adapt<convert_from_decimal<8>>},
    {"HEX2BIN", adapt<convert_from_base<16, 2>>}, {"HEX2DEC", adapt<convert_from_base<16, 10>>},
    {"HEX2OCT", adapt<convert_from_base<16, 8>>}, {"OCT2BIN", adapt<convert_from_base<8, 2>>},
    {"OCT2DEC", adapt<convert_from_base<8, 10>>}, {"OCT2HEX", adapt<convert_from_base<8, 16>>},
    {"BITAND", adapt<bit_logic<BitOp::And>>},     {"BITOR", adapt<bit_logic<BitOp::Or>>},
    {"BITXOR", adapt<bit_logic<BitOp::Xor>>},     {"BITLSHIFT", adapt<bit_shift<true>>},
    {"BITRSHIFT", adapt<bit_shift<false>>},
};

}  // namespace

std::span<const NamedImpl> base_conversion_impls() { return kEngineeringBaseImpls; }

}  // namespace tabloom::functions
