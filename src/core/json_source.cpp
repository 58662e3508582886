// Shared parts of the JSON sources: the type/value/field error texts, the
// {found} descriptions and the typed number readers.
#include <charconv>

#include "core/json.h"
#include "core/unicode.h"

namespace tabloom::core::json {

namespace {

// Takes the magnitude and the sign apart, so a value below zero needs no signed type here.
void append_integer(std::string& out, std::uint64_t v, bool negative) {
  if (negative) out += '-';
  // The largest 64-bit value, 18446744073709551615, has 20 digits, so the conversion cannot run
  // out of room and its error code needs no test.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void append_hex(std::string& out, std::uint32_t v) {
  char buf[12];
  auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  out.append(buf, r.ptr);
}

}  // namespace

std::string describe_number(const Number& n) {
  std::string s;
  switch (n.kind) {
    case Number::Kind::U64:
      s = "integer `";
      append_integer(s, n.u, false);
      break;
    case Number::Kind::I64:
      s = "integer `";
      // The magnitude is found by unsigned subtraction because negating INT64_MIN as a signed
      // value would overflow; this way it gives 9223372036854775808.
      append_integer(s, n.i < 0 ? 0 - static_cast<std::uint64_t>(n.i) : static_cast<std::uint64_t>(n.i),
                     n.i < 0);
      break;
    case Number::Kind::F64:
      s = "floating point `";
      append_f64(s, n.f);
      break;
  }
  s += '`';
  return s;
}

std::string describe_string(std::string_view text) {
  std::string s = "string \"";
  std::size_t pos = 0;
  while (pos < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[pos]);
    // Printable ASCII other than the quote and the backslash is copied here; what remains needs an
    // escape or decoding.
    if (c >= 0x20 && c != '"' && c != '\\' && c != 0x7F && c < 0x80) {
      s += static_cast<char>(c);
      ++pos;
      continue;
    }
    // Each continue resumes the while loop, so the code below the switch sees just the bytes
    // without a short escape.
    switch (c) {
      case '"': s += "\\\""; ++pos; continue;
      case '\\': s += "\\\\"; ++pos; continue;
      case '\t': s += "\\t"; ++pos; continue;
      case '\n': s += "\\n"; ++pos; continue;
      case '\r': s += "\\r"; ++pos; continue;
      case '\0': s += "\\0"; ++pos; continue;
      default: break;
    }
    std::size_t start = pos;
    char32_t cp = c < 0x80 ? static_cast<char32_t>(c) : decode_utf8(text, pos);
    if (c < 0x80) ++pos;
    // C0 controls, DEL and the C1 controls are shown as escapes, like other
    // invisible characters would be; everything else passes through as is.
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
      s += "\\u{";
      append_hex(s, static_cast<std::uint32_t>(cp));
      s += '}';
    } else {
      s.append(text.substr(start, pos - start));
    }
  }
  s += '"';
  return s;
}

Result<std::optional<std::string_view>> Source::next_key_view() {
  YXO_ASSIGN_OR_RETURN(std::optional<std::string> key, next_key());
  if (!key) return std::optional<std::string_view>();
  // The key moves into a member because the view returned must outlive this call; the next key
  // overwrites it.
  key_scratch_ = std::move(*key);
  return std::optional<std::string_view>(key_scratch_);
}

Error Source::invalid_type(std::string_view expected) {
  // Describing comes before error() because it consumes a scalar, and the position reported is
  // then the end of that value. If the value itself is malformed, its own parse error is returned
  // instead.
  Result<std::string> found = describe_next();
  if (!found.ok()) return std::move(found).take_error();
  std::string msg = "invalid type: ";
  msg += *found;
  msg += ", expected ";
  msg += expected;
  return error(msg);
}

Error Source::invalid_value(std::string_view found, std::string_view expected) const {
  std::string msg = "invalid value: ";
  msg += found;
  msg += ", expected ";
  msg += expected;
  return error(msg);
}

Error Source::invalid_length(std::size_t n, std::string_view expected) const {
  std::string msg = "invalid length ";
  append_integer(msg, n, false);
  msg += ", expected ";
  msg += expected;
  return error(msg);
}

Error Source::missing_field(std::string_view name) const {
  std::string msg = "missing field `";
  msg += name;
  msg += '`';
  return error(msg);
}

Error Source::duplicate_field(std::string_view name) const {
  std::string msg = "duplicate field `";
  msg += name;
  msg += '`';
  return error(msg);
}

Error Source::unknown_variant(std::string_view name, const std::vector<std::string_view>& names) const {
  std::string msg = "unknown variant `";
  msg += name;
  msg += '`';
  if (names.empty()) {
    msg += ", there are no variants";
    return error(msg);
  }
  msg += ", expected ";
  if (names.size() >= 3) msg += "one of ";
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) msg += names.size() == 2 ? " or " : ", ";
    msg += '`';
    msg += names[k];
    msg += '`';
  }
  return error(msg);
}

// Peeking first lets a wrong kind be reported with kind_name, where read_number would say "a
// number".
Result<std::uint64_t> Source::read_u64(std::string_view kind_name, std::uint64_t max) {
  YXO_ASSIGN_OR_RETURN(Peek kind, peek());
  if (kind != Peek::Number) return invalid_type(kind_name);
  YXO_ASSIGN_OR_RETURN(Number n, read_number());
  switch (n.kind) {
    case Number::Kind::U64:
      if (n.u <= max) return n.u;
      return invalid_value(describe_number(n), kind_name);
    case Number::Kind::I64:
      // The sign is tested before the cast: -1 would turn into 18446744073709551615 and pass the
      // default max.
      if (n.i >= 0 && static_cast<std::uint64_t>(n.i) <= max) return static_cast<std::uint64_t>(n.i);
      return invalid_value(describe_number(n), kind_name);
    case Number::Kind::F64: break;
  }
  // The number is already consumed, so invalid_type would describe the value after it; the message
  // is built from n instead. Text such as -0 or 18446744073709551616 also ends here, since it is
  // read as F64.
  std::string msg = "invalid type: " + describe_number(n) + ", expected ";
  msg += kind_name;
  return error(msg);
}

Result<std::uint32_t> Source::read_u32() {
  // The bound makes the narrowing below lossless: 4294967296 is refused, not wrapped to 0.
  YXO_ASSIGN_OR_RETURN(std::uint64_t v, read_u64("u32", UINT32_MAX));
  return static_cast<std::uint32_t>(v);
}

Result<std::int64_t> Source::read_i64(std::string_view kind_name, std::int64_t min, std::int64_t max) {
  YXO_ASSIGN_OR_RETURN(Peek kind, peek());
  if (kind != Peek::Number) return invalid_type(kind_name);
  YXO_ASSIGN_OR_RETURN(Number n, read_number());
  switch (n.kind) {
    case Number::Kind::U64:
      // Both bounds are checked for sign before their casts. A max of -1 would otherwise become
      // the largest unsigned value and admit everything, and a negative min would become a huge
      // one and refuse small numbers.
      if (max >= 0 && n.u <= static_cast<std::uint64_t>(max) && (min <= 0 || n.u >= static_cast<std::uint64_t>(min)))
        return static_cast<std::int64_t>(n.u);
      return invalid_value(describe_number(n), kind_name);
    case Number::Kind::I64:
      if (n.i >= min && n.i <= max) return n.i;
      return invalid_value(describe_number(n), kind_name);
    case Number::Kind::F64: break;
  }
  std::string msg = "invalid type: " + describe_number(n) + ", expected ";
  msg += kind_name;
  return error(msg);
}

Result<std::int32_t> Source::read_i32() {
  YXO_ASSIGN_OR_RETURN(std::int64_t v, read_i64("i32", INT32_MIN, INT32_MAX));
  return static_cast<std::int32_t>(v);
}

Result<double> Source::read_f64() {
  YXO_ASSIGN_OR_RETURN(Peek kind, peek());
  if (kind != Peek::Number) return invalid_type("f64");
  YXO_ASSIGN_OR_RETURN(Number n, read_number());
  // No range or exactness check applies: 9007199254740993 lies halfway between two doubles and
  // comes back rounded.
  return n.as_f64();
}

}  // namespace tabloom::core::json
