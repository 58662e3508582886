// Small pieces of the information and web-style families: the operator
// codes of ADD ... LTE and their two shared bodies, N's element rule, the
// character, host and port tests of ISEMAIL and ISURL, SORTN's sort keys and
// row comparison, the debug rendering of values, SPLIT's piece filter and
// QUERY's pivot column header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/value.h"
#include "functions/args.h"

namespace tabloom::functions {

// ---- operator codes ----

// Codes of numeric_operator_function: 0 add, 1 subtract, 2 multiply,
// 3 divide, 4 power, 5 negate, 6 identity, 7 and above percent (÷ 100).
enum class NumericOperator : std::uint8_t {
  Add = 0,
  Minus = 1,
  Multiply = 2,
  Divide = 3,
  Pow = 4,
  UnaryMinus = 5,
  UnaryPlus = 6,
  UnaryPercent = 7,
};

// Codes of comparison_operator_function: 0 =, 1 <>, 2 >, 3 >=, 4 <, 5 and
// above <=.
enum class ComparisonOperator : std::uint8_t {
  Eq = 0,
  Ne = 1,
  Gt = 2,
  Gte = 3,
  Lt = 4,
  Lte = 5,
};

// Arguments 0 and 1 read as numbers (b is 0 when absent), combined by the
// code; the result through number_result.
FunctionResult numeric_operator_function(ArgList args, std::uint8_t code);
// Arguments 0 and 1 as single values, the first error of the two returned,
// else the logical of Value::compare for the code.
FunctionResult comparison_operator_function(ArgList args, std::uint8_t code);

// ---- N ----

// Number unchanged, Bool 1 or 0, Error unchanged, anything else 0.
core::Value n_element(const core::Value& element);

// ---- ISEMAIL and ISURL ----

// ASCII letters and digits and the 20 bytes .!#$%&'*+-/=?^_`{|}~.
bool is_email_local_byte(unsigned char byte);
// Alphabetic or numeric by Unicode (Alphabetic, Nd, Nl, No) or "-".
bool is_domain_label_char(char32_t cp);
// Unicode White_Space or general category Cc.
bool is_url_space_or_control(char32_t cp);
// The part after an at sign, given the parts before and after it.
std::string_view host_after_at(std::pair<std::string_view, std::string_view> parts);
// One or more ASCII digits worth 0 to 65535, at most one "+" in front.
bool is_valid_port(std::string_view port);
// Not a valid port (the empty port included).
bool is_bad_port(std::string_view port);

// ---- SORTN ----

// One sort key: a value per row of the range, in row order.
struct SortKey {
  std::vector<core::Value> values;
  bool ascending = true;
};

// Key by key in priority order: the first key that does not find the two
// rows equal decides (reversed for a descending key, which puts empty
// values first); a row beyond a key's values reads as Empty.
core::Ordering compare_sort_rows(std::span<const SortKey> keys, std::size_t a, std::size_t b);
// The sort's comparison: a goes before b when this is Less.
core::Ordering sort_rows_order(std::span<const SortKey> keys, std::size_t a, std::size_t b);
// True when `row` ties with `previous` on every key.
bool rows_tie(std::span<const SortKey> keys, std::size_t previous, std::size_t row);
// The element of `data` at (row, column - 1), `column` counted from 1;
// Empty outside the range.
core::Value sort_column_value(const core::Array& data, std::size_t column, std::size_t row);
// The row numbers 0 .. rows - 1 in sorted order, stable, on precomputed keys
// (never a tolerant comparison handed to a sort).
std::vector<std::size_t> sorted_row_order(std::span<const SortKey> keys, std::size_t rows);

// "Empty", or the kind name and its content in parentheses: Number(1.5),
// Text("a\"b"), Bool(true), Error(Div0), Array(rows, cols, [...]). Equal
// values give equal texts and different values different texts.
std::string value_debug_text(const core::Value& value);

// ---- SPLIT ----

// True when remove_empty_text is FALSE or the piece is not empty.
bool keep_split_piece(bool remove_empty_text, std::string_view piece);

// ---- QUERY ----

// The pivot values as texts joined by ",", then one space and the label
// unless the label is empty.
std::string pivot_header_text(std::string_view label, std::span<const core::Value> pivot_values);

}  // namespace tabloom::functions
