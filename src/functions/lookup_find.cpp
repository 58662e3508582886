// The finding functions of the lookup family: VLOOKUP, HLOOKUP, LOOKUP,
// MATCH, XLOOKUP and XMATCH. Tables are read in place, never copied.
#include <cmath>

#include "functions/internal/lookup.h"
#include "functions/internal/lookup_search.h"

namespace tabloom::functions {

using core::Array;
using core::CellError;
using core::Value;

namespace {

// A number, text, logical or error written or computed in the formula (not
// read from a cell and not an array).
bool is_direct_scalar(const FunctionArg& arg) { return !arg.value.is_array() && !arg.from_reference; }

// The element at (r, c), Empty where the array lacks it.
Value element_or_empty(const Array& array, std::size_t r, std::size_t c) {
  // The element is returned by value, so the result does not depend on the table staying alive.
  const Value* v = array.get(r, c);
  return v == nullptr ? Value() : *v;
}

// One body for VLOOKUP and HLOOKUP: vertical searches the first column and answers from the hit's
// row, otherwise the first row is searched and the answer comes from the hit's column. The order
// of the checks decides which error a call with several problems shows.
FunctionResult vh_lookup(ArgList args, bool vertical) {
  ArgResult<Value> lookup = lookup_value_arg(args, 0);
  if (!lookup.ok()) return lookup.error();
  ArgResult<const FunctionArg*> table_arg = required_arg(args, 1);
  if (!table_arg.ok()) return table_arg.error();
  const FunctionArg& t = *table_arg.value();
  if (t.value.is_error()) return t.value.error_value();
  // A lone value typed or computed in the formula is no table. One read from a cell passes and is
  // searched as an array by value_as_array.
  if (is_direct_scalar(t)) return CellError::NA;
  const ArrayArg table = value_as_array(t);
  ArgResult<double> index_number = number_arg(args, 2);
  if (!index_number.ok()) return index_number.error();
  const double index = std::trunc(index_number.value());
  // Leaving out range_lookup means true, which selects the approximate search below.
  ArgResult<bool> range_lookup = bool_arg_or(args, 3, true);
  if (!range_lookup.ok()) return range_lookup.error();
  const std::size_t width = vertical ? table->cols() : table->rows();
  // A column beyond the table is #REF! before the key is searched, so that a
  // key not found cannot hide it; a column number below 1 is checked after
  // the search, and a key not found gives #N/A.
  if (index > static_cast<double>(width)) return CellError::Ref;
  const SearchLine keys = vertical ? SearchLine::FirstColumn : SearchLine::FirstRow;
  const SearchHit at = range_lookup.value() ? approximate_search(lookup.value(), *table, keys, false)
                                            : find_exact_in_line(lookup.value(), *table, keys, true);
  if (!at) return CellError::NA;
  if (index_number.value() < 1.0) return CellError::Value;
  // The checks above leave index between 1 and width, so the subtraction cannot wrap. An index of
  // 3.7 was truncated to 3 and gives offset 2.
  const std::size_t offset = static_cast<std::size_t>(index) - 1;
  return vertical ? element_or_empty(*table, *at, offset) : element_or_empty(*table, offset, *at);
}

// With two arguments the array holds both keys and results; with three, the results come from a
// separate array. Both forms use the approximate search.
FunctionResult lookup_body(ArgList args) {
  ArgResult<Value> lookup = lookup_value_arg(args, 0);
  if (!lookup.ok()) return lookup.error();
  ArgResult<const FunctionArg*> vector_arg = required_arg(args, 1);
  if (!vector_arg.ok()) return vector_arg.error();
  if (vector_arg.value()->value.is_error()) return vector_arg.value()->value.error_value();
  const ArrayArg array = value_as_array(*vector_arg.value());
  const std::size_t rows = array->rows();
  const std::size_t cols = array->cols();

  if (args.size() < 3) {
    // The longer side holds the keys, and a square array is searched by column. In a 2x5 array the
    // first row is searched and the answer is read from the last; in a 1x5 array those are the
    // same row, so the matched key itself is returned.
    const bool by_row = rows < cols;
    const SearchHit at =
        approximate_search(lookup.value(), *array, by_row ? SearchLine::FirstRow : SearchLine::FirstColumn, false);
    if (!at) return CellError::NA;
    return by_row ? element_or_empty(*array, rows - 1, *at) : element_or_empty(*array, *at, cols - 1);
  }

  const std::optional<ValueSeq> vector = vector_values(*array);
  // An array that is no vector is searched by its first column. The sequence is kept for its
  // length, needed when the result array is checked below.
  const ValueSeq keys = vector ? *vector : first_column(*array);
  const SearchHit at =
      approximate_search(lookup.value(), *array, vector ? SearchLine::Vector : SearchLine::FirstColumn, false);
  if (!at) return CellError::NA;
  // The result array is examined only after a hit, so a key not found gives #N/A even when this
  // argument is an error.
  ArgResult<const FunctionArg*> result_arg = required_arg(args, 2);
  if (!result_arg.ok()) return result_arg.error();
  if (result_arg.value()->value.is_error()) return result_arg.value()->value.error_value();
  const ArrayArg result = value_as_array(*result_arg.value());
  if (result->rows() == 1 || result->cols() == 1) {
    // A result vector may be shorter than the keys and may lie in the other direction, as only the
    // position counts. A hit on the fifth key with three results gives #N/A.
    if (*at >= result->cell_count()) return CellError::NA;
    return result->at(*at);
  }
  // A result array with several rows and columns must have a row for each key, wherever the hit
  // is; the answer is taken from its first column.
  if (result->rows() < keys.size()) return CellError::NA;
  return element_or_empty(*result, *at, 0);
}

FunctionResult match_body(ArgList args) {
  ArgResult<Value> lookup = lookup_value_arg(args, 0);
  if (!lookup.ok()) return lookup.error();
  ArgResult<const FunctionArg*> array_arg = required_arg(args, 1);
  if (!array_arg.ok()) return array_arg.error();
  // Tested before the error check, the reverse of vh_lookup: an error computed in the formula
  // gives #N/A here, while one read from a cell is returned as itself.
  if (is_direct_scalar(*array_arg.value())) return CellError::NA;
  if (array_arg.value()->value.is_error()) return array_arg.value()->value.error_value();
  const ArrayArg array = value_as_array(*array_arg.value());
  const std::optional<ValueSeq> values = vector_values(*array);
  // Only the presence of a sequence matters here, as the searches below read the array itself.
  // XMATCH answers the same case with #VALUE!.
  if (!values) return CellError::NA;
  ArgResult<double> match_type = number_arg_or(args, 2, 1.0);
  if (!match_type.ok()) return match_type.error();
  SearchHit at;
  // Only zero and the sign matter: 0 is exact, while 0.5 acts like 1 and -3 like -1.
  if (match_type.value() == 0.0) {
    at = find_exact(lookup.value(), *array, true, false);
  } else {
    at = approximate_search(lookup.value(), *array, SearchLine::Vector, match_type.value() < 0.0);
  }
  if (!at) return CellError::NA;
  // Hits count from 0 and results from 1, so a hit on the first element gives 1.
  return Value::number(static_cast<double>(*at + 1));
}

// The optional integer argument at i, or the default when not provided.
ArgResult<std::int64_t> mode_arg(ArgList args, std::size_t i, std::int64_t fallback) {
  if (provided_arg(args, i) == nullptr) return fallback;
  return integer_arg(args, i);
}

// Unlike MATCH, this does not refuse a lone value typed in the formula. The modes default to 0 for
// matching and 1 for searching, as in XLOOKUP.
FunctionResult xmatch_body(ArgList args) {
  ArgResult<Value> lookup = lookup_value_arg(args, 0);
  if (!lookup.ok()) return lookup.error();
  ArgResult<const FunctionArg*> array_arg = required_arg(args, 1);
  if (!array_arg.ok()) return array_arg.error();
  if (array_arg.value()->value.is_error()) return array_arg.value()->value.error_value();
  const ArrayArg array = value_as_array(*array_arg.value());
  const std::optional<ValueSeq> values = vector_values(*array);
  if (!values) return CellError::Value;
  ArgResult<std::int64_t> match_mode = mode_arg(args, 2, 0);
  if (!match_mode.ok()) return match_mode.error();
  ArgResult<std::int64_t> search_mode = mode_arg(args, 3, 1);
  if (!search_mode.ok()) return search_mode.error();
  // Two outcomes are nested here: the outer result fails with an error of its own, while an empty
  // hit inside a good result means the key was not found. Both must be tested before the position
  // is read.
  ArgResult<SearchHit> at =
      xlookup_search(lookup.value(), *array, *values, match_mode.value(), search_mode.value());
  if (!at.ok()) return at.error();
  if (!at.value()) return CellError::NA;
  return Value::number(static_cast<double>(*at.value() + 1));
}

// XLOOKUP's orientation: true when the lookup array is a column, so that
// whole rows of the return array are returned.
bool xlookup_vertical(const Array& lookup_array, const Array& return_array) {
  // Any shape but 1x1 settles the direction by itself. A single cell is both a row and a column,
  // so the return array decides.
  if (lookup_array.rows() != 1 || lookup_array.cols() != 1) return lookup_array.cols() == 1;
  if (return_array.rows() == 1) return true;
  // With a one-cell lookup array, a 1x4 return array was taken as vertical above and gives its
  // whole row. A 4x1 one is horizontal here and gives its whole column. A 3x4 one fits neither way
  // and fails the size check in xlookup_body.
  return return_array.cols() > 1;
}

// Both arrays, their shapes and the modes are checked before the search, so those errors appear
// whether or not the key exists.
FunctionResult xlookup_body(ArgList args) {
  ArgResult<Value> lookup = lookup_value_arg(args, 0);
  if (!lookup.ok()) return lookup.error();
  ArgResult<const FunctionArg*> lookup_arg = required_arg(args, 1);
  if (!lookup_arg.ok()) return lookup_arg.error();
  if (lookup_arg.value()->value.is_error()) return lookup_arg.value()->value.error_value();
  ArgResult<const FunctionArg*> return_arg = required_arg(args, 2);
  if (!return_arg.ok()) return return_arg.error();
  if (return_arg.value()->value.is_error()) return return_arg.value()->value.error_value();
  const ArrayArg lookup_array = value_as_array(*lookup_arg.value());
  const ArrayArg return_array = value_as_array(*return_arg.value());
  const std::optional<ValueSeq> values = vector_values(*lookup_array);
  if (!values) return CellError::Value;
  const bool vertical = xlookup_vertical(*lookup_array, *return_array);
  // The return array must match the lookup array along the searched direction, which makes the hit
  // a usable row or column number in it.
  if (vertical ? return_array->rows() != lookup_array->rows()
               : return_array->cols() != lookup_array->cols()) {
    return CellError::Value;
  }
  ArgResult<std::int64_t> match_mode = mode_arg(args, 4, 0);
  if (!match_mode.ok()) return match_mode.error();
  ArgResult<std::int64_t> search_mode = mode_arg(args, 5, 1);
  if (!search_mode.ok()) return search_mode.error();
  ArgResult<SearchHit> at =
      xlookup_search(lookup.value(), *lookup_array, *values, match_mode.value(), search_mode.value());
  if (!at.ok()) return at.error();
  if (!at.value()) {
    // Looked at only after a failed search, so an error in this argument stays hidden when the key
    // is found. Its value is returned as it is.
    if (const FunctionArg* if_not_found = provided_arg(args, 3)) return if_not_found->value;
    return CellError::NA;
  }
  const std::size_t p = *at.value();
  // A sparse array is sliced, since row_values and column_values would give the line as a full
  // vector of values.
  if (return_array->is_sparse()) {
    // The line stays held by its cells.
    Array line = vertical ? return_array->slice(p, 0, 1, return_array->cols())
                          : return_array->slice(0, p, return_array->rows(), 1);
    // A one-cell line becomes a plain value, as in the dense case below; a cell the slice does not
    // hold reads as Empty.
    if (line.cell_count() == 1) return element_or_empty(line, 0, 0);
    return Value::from_array(std::move(line));
  }
  std::vector<Value> found = vertical ? row_values(*return_array, p) : column_values(*return_array, p);
  if (found.size() == 1) return std::move(found.front());
  // Taken before found is moved into the array. A vertical lookup returns a 1 x n row, a
  // horizontal one an n x 1 column.
  const std::size_t n = found.size();
  return vertical ? array_result(1, n, std::move(found)) : array_result(n, 1, std::move(found));
}

}  // namespace

// VLOOKUP and HLOOKUP differ only in the flag passed to vh_lookup. As in the array functions,
// finish_function_result turns each body's value or error into the final Value.
Value vlookup_impl(ArgList args, EvalContext&) { return finish_function_result(vh_lookup(args, true)); }
Value hlookup_impl(ArgList args, EvalContext&) { return finish_function_result(vh_lookup(args, false)); }
Value lookup_impl(ArgList args, EvalContext&) { return finish_function_result(lookup_body(args)); }
Value match_impl(ArgList args, EvalContext&) { return finish_function_result(match_body(args)); }
Value xlookup_impl(ArgList args, EvalContext&) { return finish_function_result(xlookup_body(args)); }
Value xmatch_impl(ArgList args, EvalContext&) { return finish_function_result(xmatch_body(args)); }

}  // namespace tabloom::functions
