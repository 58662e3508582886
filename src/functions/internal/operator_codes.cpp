// The small pieces of the information and web-style families: operator
// bodies, N's element rule, the e-mail and URL character and port tests,
// SORTN's keys and row order, value debug texts, SPLIT's piece filter and
// QUERY's pivot header.
#include "functions/internal/operator_codes.h"

#include <charconv>
#include <cmath>

#include "core/unicode.h"
#include "functions/internal/dynamic_order.h"

namespace tabloom::functions {

using core::CellError;
using core::Ordering;
using core::Value;
using core::ValueKind;

// ---- operator codes ----

FunctionResult numeric_operator_function(ArgList args, std::uint8_t code) {
  ArgResult<double> a = number_arg(args, 0);
  if (!a.ok()) return a.error();
  double b = 0.0;
  // With one argument b stays 0, which codes 5 and up never read. When a second argument is
  // present it is still read, so an error there is returned even for those codes.
  if (args.size() >= 2) {
    ArgResult<double> read = number_arg(args, 1);
    if (!read.ok()) return read.error();
    b = read.value();
  }
  const double x = a.value();
  switch (code) {
    case 0: return number_result(x + b);
    case 1: return number_result(x - b);
    case 2: return number_result(x * b);
    case 3:
      // The comparison holds for 0.0 and -0.0 alike, so either sign gives Div0, and 0 / 0 is
      // caught here before it could become NaN.
      if (b == 0.0) return CellError::Div0;
      return number_result(x / b);
    // No domain rules are applied here, unlike checked_power: 0 to the power 0 comes out as 1,
    // where checked_power gives Num.
    case 4: return number_result(std::pow(x, b));
    case 5: return number_result(-x);
    case 6: return number_result(x);
    default: return number_result(x / 100.0);
  }
}

FunctionResult comparison_operator_function(ArgList args, std::uint8_t code) {
  ArgResult<const FunctionArg*> first = required_arg(args, 0);
  if (!first.ok()) return first.error();
  ArgResult<const FunctionArg*> second = required_arg(args, 1);
  if (!second.ok()) return second.error();
  const Value a = first.value()->value.to_scalar();
  const Value b = second.value()->value.to_scalar();
  // Errors leave before the comparison, so two equal error values give the first error and not
  // TRUE.
  if (a.is_error()) return a.error_value();
  if (b.is_error()) return b.error_value();
  const Ordering o = Value::compare(a, b);
  switch (code) {
    case 0: return Value::boolean(o == Ordering::Equal);
    case 1: return Value::boolean(o != Ordering::Equal);
    case 2: return Value::boolean(o == Ordering::Greater);
    // Codes 3 and 5 are written as negations, which makes 3 the exact opposite of 4 and 5 the
    // exact opposite of 2 for whatever ordering compare returns.
    case 3: return Value::boolean(o != Ordering::Less);
    case 4: return Value::boolean(o == Ordering::Less);
    default: return Value::boolean(o != Ordering::Greater);
  }
}

// ---- N ----

Value n_element(const Value& element) {
  // The default branch also takes a nested Array, which becomes 0 without its elements being
  // looked at.
  switch (element.kind()) {
    case ValueKind::Number:
    case ValueKind::Error: return element;
    case ValueKind::Bool: return Value::number(element.bool_value() ? 1.0 : 0.0);
    default: return Value::number(0.0);
  }
}

// ---- ISEMAIL and ISURL ----

bool is_email_local_byte(unsigned char byte) {
  if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) return true;
  constexpr std::string_view kPunctuation = ".!#$%&'*+-/=?^_`{|}~";
  // Bytes from 0x80 up are in neither the ranges nor this list, so a multi-byte UTF-8 character is
  // rejected at its first byte.
  return byte != 0 && kPunctuation.find(static_cast<char>(byte)) != std::string_view::npos;
}

bool is_domain_label_char(char32_t cp) {
  if (cp == U'-') return true;
  if (cp > 0x10FFFF) return false;
  return core::is_alphabetic(cp) || core::is_number_category(cp);
}

bool is_url_space_or_control(char32_t cp) {
  // These two ranges are all of category Cc, tab and line breaks included; the White_Space lookup
  // below is left to decide characters such as U+00A0.
  if (cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F)) return true;
  if (cp > 0x10FFFF) return false;
  return core::is_white_space(cp);
}

std::string_view host_after_at(std::pair<std::string_view, std::string_view> parts) { return parts.second; }

bool is_valid_port(std::string_view port) {
  // Only one sign is removed: "+80" passes, "++80" fails in the digit loop, and a lone "+" is
  // empty by the time of the next test.
  if (!port.empty() && port.front() == '+') port.remove_prefix(1);
  if (port.empty()) return false;
  std::uint32_t value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Testing after every digit keeps value at 65535 or less before the next multiplication, so a
    // long digit string cannot wrap around 32 bits. "65536" fails at its last digit, while leading
    // zeros are accepted.
    if (value > 65535) return false;
  }
  return true;
}

bool is_bad_port(std::string_view port) { return !is_valid_port(port); }

// ---- SORTN ----

namespace {

// SORTN's order on the sort order of SORT: a descending key puts empty
// values first, which SORT's order (empty last either way) gets from a flag
// key in front of it that ranks empty values before the others.
const Value kEmptyFlag = Value::number(0.0);
const Value kFilledFlag = Value::number(1.0);

// key_value returns a reference whose address is kept, so the Empty for a short key must be an
// object that outlives the call.
const Value kEmptyValue;

const Value& key_value(const SortKey& key, std::size_t row) {
  return row < key.values.size() ? key.values[row] : kEmptyValue;
}

// A descending key takes two columns, its flag and its value. This count, expanded_directions and
// append_expanded_row must agree on that layout.
std::size_t expanded_width(std::span<const SortKey> keys) {
  std::size_t width = 0;
  for (const SortKey& key : keys) width += key.ascending ? 1 : 2;
  return width;
}

// The flag is sorted ascending in front of its descending value: an ascending key followed by a
// descending one gives 1, 1, -1.
std::vector<std::int64_t> expanded_directions(std::span<const SortKey> keys) {
  std::vector<std::int64_t> directions;
  directions.reserve(expanded_width(keys));
  for (const SortKey& key : keys) {
    if (!key.ascending) directions.push_back(1);
    directions.push_back(key.ascending ? 1 : -1);
  }
  return directions;
}

// Appends without clearing, so that sorted_row_order can lay rows end to end. The pointers lead
// into the keys' values, which must stay alive and unresized while they are used.
void append_expanded_row(std::span<const SortKey> keys, std::size_t row, std::vector<const Value*>& out) {
  for (const SortKey& key : keys) {
    const Value& v = key_value(key, row);
    if (!key.ascending) out.push_back(v.is_empty() ? &kEmptyFlag : &kFilledFlag);
    out.push_back(&v);
  }
}

}  // namespace

// Expands both rows just as sorted_row_order does, so ties are judged by the same keys and
// directions as the sort. For a descending key, Empty against 7 is settled by the flags, 0 against
// 1, and the Empty row is Less.
Ordering compare_sort_rows(std::span<const SortKey> keys, std::size_t a, std::size_t b) {
  std::vector<const Value*> pa;
  std::vector<const Value*> pb;
  append_expanded_row(keys, a, pa);
  append_expanded_row(keys, b, pb);
  std::vector<Value> row_a;
  std::vector<Value> row_b;
  row_a.reserve(pa.size());
  row_b.reserve(pb.size());
  for (const Value* v : pa) row_a.push_back(*v);
  for (const Value* v : pb) row_b.push_back(*v);
  const std::vector<std::int64_t> directions = expanded_directions(keys);
  return dynamic::compare_rows(row_a, row_b, directions);
}

Ordering sort_rows_order(std::span<const SortKey> keys, std::size_t a, std::size_t b) {
  return compare_sort_rows(keys, a, b);
}

bool rows_tie(std::span<const SortKey> keys, std::size_t previous, std::size_t row) {
  return compare_sort_rows(keys, previous, row) == Ordering::Equal;
}

Value sort_column_value(const core::Array& data, std::size_t column, std::size_t row) {
  // column is unsigned, so 0 has to leave before column - 1 wraps to the largest value.
  if (column == 0) return Value();
  const Value* v = data.get(row, column - 1);
  return v != nullptr ? *v : Value();
}

std::vector<std::size_t> sorted_row_order(std::span<const SortKey> keys, std::size_t rows) {
  std::vector<const Value*> expanded;
  expanded.reserve(rows * expanded_width(keys));
  for (std::size_t r = 0; r < rows; ++r) append_expanded_row(keys, r, expanded);
  const std::vector<std::int64_t> directions = expanded_directions(keys);
  // The list is row-major, row r starting at r times the expanded width. The row count goes along
  // separately because with no keys the list is empty.
  return dynamic::stable_sorted_order(std::span<const Value* const>(expanded), rows, directions);
}

// ---- debug text ----

namespace {

void append_debug_text_body(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the test for control
    // bytes; as unsigned they are copied through and UTF-8 text stays intact.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20 || byte == 0x7F) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\u{";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
      out.push_back('}');
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

void append_shortest(std::string& out, double x) {
  char buf[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same double,
  // independent of locale. That is at most 24 characters, so the buffer is large enough.
  const auto res = std::to_chars(buf, buf + sizeof buf, x);
  out.append(buf, res.ptr);
}

// Appends a value whose kind is not Array.
void append_scalar_debug(std::string& out, const Value& v) {
  switch (v.kind()) {
    case ValueKind::Empty: out += "Empty"; return;
    case ValueKind::Number:
      out += "Number(";
      append_shortest(out, v.number_value());
      out.push_back(')');
      return;
    case ValueKind::Text:
      out += "Text(";
      append_debug_text_body(out, v.text_value());
      out.push_back(')');
      return;
    case ValueKind::Bool: out += v.bool_value() ? "Bool(true)" : "Bool(false)"; return;
    case ValueKind::Error:
      out += "Error(";
      out += core::variant_name(v.error_value());
      out.push_back(')');
      return;
    case ValueKind::Array: return;
  }
}

}  // namespace

std::string value_debug_text(const Value& value) {
  std::string out;
  // Nested arrays are walked with an explicit stack of (array, next element).
  struct Frame {
    const core::Array* array;
    std::size_t next;
  };
  std::vector<Frame> stack;
  // Writes the head of an array and pushes its frame. The dimensions keep a one-by-two array
  // distinct from a two-by-one array with the same elements.
  auto open = [&](const core::Array& a) {
    out += "Array(";
    out += std::to_string(a.rows());
    out += ", ";
    out += std::to_string(a.cols());
    out += ", [";
    stack.push_back({&a, 0});
  };
  if (!value.is_array()) {
    append_scalar_debug(out, value);
    return out;
  }
  open(value.array_value());
  while (!stack.empty()) {
    Frame& top = stack.back();
    const std::vector<Value>& data = top.array->values();
    // Tested before an element is read, so an array without values closes at once. Popping the
    // frame resumes the enclosing array at its next element.
    if (top.next >= data.size()) {
      out += "])";
      stack.pop_back();
      continue;
    }
    const Value& element = data[top.next];
    if (top.next > 0) out += ", ";
    // Must happen before open, which may reallocate the stack; the parent frame then already
    // points past the nested array.
    ++top.next;
    if (element.is_array()) {
      open(element.array_value());  // may move `top`; not used afterwards
    } else {
      append_scalar_debug(out, element);
    }
  }
  return out;
}

// ---- SPLIT ----

bool keep_split_piece(bool remove_empty_text, std::string_view piece) { return !remove_empty_text || !piece.empty(); }

// ---- QUERY ----

std::string pivot_header_text(std::string_view label, std::span<const Value> pivot_values) {
  std::string out;
  for (std::size_t i = 0; i < pivot_values.size(); ++i) {
    // The comma depends on position alone, so a value with empty text still keeps its place.
    // Values "East" and "Q1" with the label "sum" give "East,Q1 sum".
    if (i > 0) out.push_back(',');
    out += pivot_values[i].to_text();
  }
  if (!label.empty()) {
    out.push_back(' ');
    out += label;
  }
  return out;
}

}  // namespace tabloom::functions
