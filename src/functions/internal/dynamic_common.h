// Shared pieces of the dynamic-array family: the argument helpers, the row
// list and its conversion into a result array, the cell-count limit and the
// equality keys of values and rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/value.h"
#include "functions/args.h"

namespace tabloom::functions::dynamic {

// A row list: rows of values, not necessarily of equal length.
using Row = std::vector<core::Value>;
using RowList = std::vector<Row>;

// The argument as a whole array; absent (or omitted): #VALUE!; an Error
// value: its error; any other single value: a 1 x 1 array.
// The array is shared with the argument, not copied.
ArgResult<ArrayArg> array_arg(ArgList args, std::size_t i);
// None when absent, else array_arg.
ArgResult<std::optional<ArrayArg>> optional_array_arg(ArgList args, std::size_t i);
// The array itself, or its transposition when `transpose` is set.
ArrayArg transposed_if(const ArrayArg& array, bool transpose);
// Whether a number is finite and at most 1e15 in magnitude, as positions,
// sizes and counts must be.
bool within_index_range(double x);
// None when absent; else a number truncated toward zero, #NUM! when not
// finite or beyond 1e15 in magnitude.
ArgResult<std::optional<std::int64_t>> optional_int_arg(ArgList args, std::size_t i);
// Every element of the value (row-major) as an integer; #VALUE! for a number
// that is not finite or beyond 1e15 in magnitude, and for non-numeric text.
ArgResult<std::vector<std::int64_t>> int_list_arg(const core::Value& value);
// The argument reduced to one value when provided; #N/A when absent.
core::Value pad_arg(ArgList args, std::size_t i);
// Empty is FALSE, a text #VALUE!, an error itself, numbers and logicals as
// truth values.
ArgResult<bool> include_flag(const core::Value& value);
// #NUM! when rows x cols (saturating) exceeds 10,000,000.
std::optional<core::CellError> check_cell_count(std::uint64_t rows, std::uint64_t cols);
// Saturating helpers for running totals.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b);
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b);

// As wide as the longest row, shorter rows filled with the pad; #CALC! for
// no rows or no width; #NUM! past 10,000,000 cells.
FunctionResult rows_to_array(RowList rows, const core::Value& pad);
RowList rows_of(const core::Array& array);
// The rows of `array` at the given indexes (repeats allowed), as an array of
// the same width; #CALC! for no rows, #NUM! past 10,000,000 cells.
FunctionResult select_rows(const core::Array& array, std::span<const std::size_t> indexes);
// A result that is an array transposed; errors and single values unchanged.
core::Value transposed(core::Value value);

// Equality keys: values and rows are the same exactly when their keys are
// equal (numbers bit for bit, texts ignoring case, no kind equal to another).
std::string value_key(const core::Value& value);
std::string row_key(std::span<const core::Value> row);
// Appends the row key of `row` to `out`.
void append_row_key(std::string& out, std::span<const core::Value> row);

}  // namespace tabloom::functions::dynamic
