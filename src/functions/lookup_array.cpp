// The array and address functions of the lookup family: INDEX, ROWS,
// COLUMNS, TRANSPOSE and ADDRESS, with the quoting of ADDRESS's sheet part.
#include <cmath>
#include <cstdint>
#include <string>

#include "core/addr.h"
#include "core/unicode.h"
#include "functions/internal/lookup.h"
#include "functions/internal/lookup_search.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;

namespace {

// A non-negative position truncated toward zero, saturating at the largest
// unsigned 64-bit value.
std::uint64_t position_of(double x) {
  // The literal rounds to 2^64 as a double, so what passes this test fits the cast below. Callers
  // must refuse negative numbers first, as index_body does.
  if (x >= 18446744073709551615.0) return UINT64_MAX;
  return static_cast<std::uint64_t>(std::trunc(x));
}

// The optional number at i, or 0 when not provided.
ArgResult<double> optional_position(ArgList args, std::size_t i) {
  // The 0 is meaningful to index_body, which reads it as "the whole line": with the column left
  // out, row 2 of a 3x4 array gives all four cells of that row.
  if (provided_arg(args, i) == nullptr) return 0.0;
  return number_arg(args, i);
}

// One element as itself; several as an Array of the given shape.
FunctionResult line_result(std::vector<Value> values, bool as_row) {
  // A one-cell line becomes a plain value, so a position in a single column gives the element and
  // not a 1x1 array.
  if (values.size() == 1) return std::move(values.front());
  // The count is taken before the vector is moved from, since the order in which call arguments
  // are evaluated is not fixed.
  const std::size_t n = values.size();
  return as_row ? array_result(1, n, std::move(values)) : array_result(n, 1, std::move(values));
}

// Arguments are checked from left to right, so an error in the array wins over one in the
// positions. Row and column then choose the result: both set gives an element, one set gives a
// line, and neither gives the whole array.
FunctionResult index_body(ArgList args) {
  ArgResult<const FunctionArg*> array_arg = required_arg(args, 0);
  if (!array_arg.ok()) return array_arg.error();
  if (array_arg.value()->value.is_error()) return array_arg.value()->value.error_value();
  const ArrayArg array = value_as_array(*array_arg.value());
  ArgResult<double> row_number = optional_position(args, 1);
  if (!row_number.ok()) return row_number.error();
  ArgResult<double> col_number = optional_position(args, 2);
  if (!col_number.ok()) return col_number.error();
  if (provided_arg(args, 3) != nullptr) {
    ArgResult<double> area = number_arg(args, 3);
    if (!area.ok()) return area.error();
    // The area is truncated first, so 1.9 is accepted as 1 while 2 gives #REF!.
    if (std::trunc(area.value()) != 1.0) return CellError::Ref;
  }
  // The sign is tested before truncation, so -0.5 gives #VALUE! and is not taken as 0.
  if (row_number.value() < 0.0 || col_number.value() < 0.0) return CellError::Value;
  std::uint64_t row = position_of(row_number.value());
  std::uint64_t col = position_of(col_number.value());
  // With only two arguments, the position in a one-row array runs along the columns: position 3 in
  // a 1x5 array becomes row 1, column 3. Without the swap it would fail the row check below.
  // Position 0 becomes row 1, column 0, the whole row.
  if (args.size() == 2 && array->rows() == 1 && array->cols() > 1) {
    col = row;
    row = 1;
  }
  // Must stay ahead of the reads below, which subtract 1 and use get's pointer without a null
  // test. It also catches saturated positions.
  if (row > array->rows() || col > array->cols()) return CellError::Ref;
  if (row >= 1 && col >= 1) return *array->get(row - 1, col - 1);
  if (row >= 1) return line_result(row_values(*array, row - 1), true);
  if (col >= 1) return line_result(column_values(*array, col - 1), false);
  return array.value();
}

// Serves both ROWS and COLUMNS. A value that is not an array counts as one row and one column.
FunctionResult count_body(ArgList args, bool rows) {
  ArgResult<const FunctionArg*> arg = required_arg(args, 0);
  if (!arg.ok()) return arg.error();
  const Value& v = arg.value()->value;
  if (v.is_error()) return v.error_value();
  if (!v.is_array()) return Value::number(1.0);
  const core::Array& a = v.array_value();
  return Value::number(static_cast<double>(rows ? a.rows() : a.cols()));
}

FunctionResult transpose_body(ArgList args) {
  ArgResult<const FunctionArg*> arg = required_arg(args, 0);
  if (!arg.ok()) return arg.error();
  const Value& v = arg.value()->value;
  // A single value is its own transpose; an error also leaves here unchanged.
  if (!v.is_array()) return v;
  return Value::from_array(v.array_value().transpose());
}

// The R1C1 part of one axis: "R5" when absolute, "R[5]" when relative.
void append_r1c1_part(std::string& out, char letter, std::uint64_t n, bool absolute) {
  out += letter;
  if (!absolute) out += '[';
  out += std::to_string(n);
  if (!absolute) out += ']';
}

// The row, column, abs_num and style are all read before their ranges are checked, and the sheet
// text only afterwards. An error in an earlier argument is therefore returned before a range
// failure, and a range failure before an error in the sheet text.
FunctionResult address_body(ArgList args) {
  ArgResult<double> row_number = number_arg(args, 0);
  if (!row_number.ok()) return row_number.error();
  ArgResult<double> col_number = number_arg(args, 1);
  if (!col_number.ok()) return col_number.error();
  const double row = std::trunc(row_number.value());
  const double col = std::trunc(col_number.value());
  std::int64_t abs_num = 1;
  if (provided_arg(args, 2) != nullptr) {
    ArgResult<std::int64_t> a = integer_arg(args, 2);
    if (!a.ok()) return a.error();
    abs_num = a.value();
  }
  bool a1 = true;
  if (provided_arg(args, 3) != nullptr) {
    ArgResult<bool> b = bool_arg_or(args, 3, true);
    if (!b.ok()) return b.error();
    a1 = b.value();
  }
  // The ranges are checked on doubles, before the casts to 32 bits, and written as negated
  // conditions so that a NaN fails them too.
  if (!(row >= 1.0 && row <= static_cast<double>(core::kMaxRows)) ||
      !(col >= 1.0 && col <= static_cast<double>(core::kMaxCols)) || abs_num < 1 || abs_num > 4) {
    return CellError::Value;
  }
  const auto r = static_cast<std::uint32_t>(row);
  const auto c = static_cast<std::uint32_t>(col);
  // For row 5, column 3 in A1 style, abs_num 1 gives "$C$5", 2 gives "C$5", 3 gives "$C5" and 4
  // gives "C5". In R1C1 style, 2 gives "R5C[3]".
  const bool row_absolute = abs_num == 1 || abs_num == 2;
  const bool col_absolute = abs_num == 1 || abs_num == 3;
  std::string address;
  if (a1) {
    if (col_absolute) address += '$';
    // column_letters counts from 0, so column 3 is passed as 2 to get "C".
    address += core::column_letters(c - 1);
    if (row_absolute) address += '$';
    address += std::to_string(r);
  } else {
    append_r1c1_part(address, 'R', r, row_absolute);
    append_r1c1_part(address, 'C', c, col_absolute);
  }
  if (provided_arg(args, 4) != nullptr) {
    ArgResult<std::string> sheet = text_arg(args, 4);
    if (!sheet.ok()) return sheet.error();
    // Empty text is kept away from quote_sheet_name, which would turn it into a pair of quotes;
    // the address then starts with a bare "!".
    std::string prefixed = sheet.value().empty() ? std::string() : quote_sheet_name(sheet.value());
    prefixed += '!';
    address = prefixed + address;
  }
  return text_result(std::move(address));
}

// Letters, digits (Unicode alphabetic or numeric), "_" and "." only.
bool is_name_text(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // decode_utf8 moves pos past the character it reads; the loop relies on that to end.
    const char32_t cp = core::decode_utf8(text, pos);
    if (cp == U'_' || cp == U'.' || core::is_alphabetic(cp) || core::is_numeric(cp)) continue;
    return false;
  }
  // Empty text passes, so callers that need a name test for emptiness themselves.
  return true;
}

// A leading ASCII digit rules a name out: "Q1" is plain, "1Q" is not.
bool is_plain_sheet_name(std::string_view name) {
  return !name.empty() && !(name.front() >= '0' && name.front() <= '9') && is_name_text(name);
}

// Accepts a plain sheet name, or one with a bracketed prefix such as "[Book1.xlsx]Sheet1". The
// part in brackets may start with a digit, but the part after them must be plain by itself.
bool needs_no_quotes(std::string_view name) {
  if (is_plain_sheet_name(name)) return true;
  if (name.empty() || name.front() != '[') return false;
  const std::size_t close = name.find(']', 1);
  if (close == std::string_view::npos) return false;
  const std::string_view book = name.substr(1, close - 1);
  return !book.empty() && is_name_text(book) && is_plain_sheet_name(name.substr(close + 1));
}

}  // namespace

// Quotes go around the whole name, prefix included, and inner apostrophes are doubled: Ann's
// becomes 'Ann''s'. Working byte by byte is enough, because no byte of a multi-byte UTF-8
// character equals an apostrophe.
std::string quote_sheet_name(std::string_view name) {
  if (needs_no_quotes(name)) return std::string(name);
  std::string out = "'";
  for (char ch : name) {
    out += ch;
    if (ch == '\'') out += '\'';
  }
  out += '\'';
  return out;
}

// The bodies return either a value or an error code, and finish_function_result turns both into
// the Value a caller gets. None of these functions uses the evaluation context.
Value index_impl(ArgList args, EvalContext&) { return finish_function_result(index_body(args)); }
Value rows_impl(ArgList args, EvalContext&) { return finish_function_result(count_body(args, true)); }
Value columns_impl(ArgList args, EvalContext&) { return finish_function_result(count_body(args, false)); }
Value transpose_impl(ArgList args, EvalContext&) { return finish_function_result(transpose_body(args)); }
Value address_impl(ArgList args, EvalContext&) { return finish_function_result(address_body(args)); }

}  // namespace tabloom::functions
