// The dynamic-array family's table: its 19 rows in registry order, as data
// (name, limits, help texts, category) with the implementation of each row.
// Every argument is taken whole, so no row lifts over arrays.
#include <vector>

#include "functions/dynamic_fns.h"
#include "functions/registry.h"

namespace tabloom::functions {

namespace {

using namespace dynamic;

// Holds the family's registration data as a compile-time table and turns it into FunctionSpec
// values on request. dynamic_functions walks the rows in order and passes each through family_row,
// so the order of the table is the order of the returned vector. The implementations are named
// directly in the rows, which is why the dynamic namespace is opened here. This constant marks a
// row with no upper limit on its arguments.
constexpr std::uint64_t kAny = kUnboundedArgs;

// Rows are filled by position, so the field order is part of the table's format. The two limits
// share a type, as do the three texts, and swapping such neighbours would still compile. The
// string views own nothing; they rely on the string literals in the table, which last for the
// whole program.
struct Row {
  std::string_view name;
  // The limits count all arguments, the array included: TAKE has 2 and 3 for array, rows and the
  // optional columns. They should agree with the signature text, where the names outside brackets
  // make up the minimum.
  std::uint64_t min_args;
  std::uint64_t max_args;
  FunctionImpl implementation;
  FunctionCategory category;
  std::string_view signature;
  std::string_view description;
};

constexpr FunctionCategory kLookup = FunctionCategory::Lookup;
constexpr FunctionCategory kMath = FunctionCategory::MathTrig;

// The same names and functions also stand in kDynamicImpls in dynamic_impls.cpp, in the same
// order. Nothing here ties the two tables together, so a function that is added, renamed or
// pointed elsewhere has to be changed in both.
constexpr Row kRows[] = {
    {"FILTER", 2, 3, filter_fn, kLookup, "FILTER(array, include, [if_empty])",
     "Keeps the rows or columns of an array whose include flag is TRUE."},
    {"SORT", 1, 4, sort_fn, kLookup, "SORT(array, [sort_index], [sort_order], [by_col])",
     "Sorts the rows (or columns) of an array by one or more of its columns."},
    {"SORTBY", 2, kAny, sortby_fn, kLookup, "SORTBY(array, by_array1, [sort_order1], ...)",
     "Sorts an array by the values of other arrays of matching size."},
    {"UNIQUE", 1, 3, unique_fn, kLookup, "UNIQUE(array, [by_col], [exactly_once])",
     "Returns the distinct rows or columns of an array."},
    {"SEQUENCE", 1, 4, sequence_fn, kMath, "SEQUENCE(rows, [columns], [start], [step])",
     "Builds an array of evenly stepped numbers."},
    {"RANDARRAY", 0, 5, randarray_fn, kMath, "RANDARRAY([rows], [columns], [min], [max], [whole_number])",
     "Builds an array of random numbers in a range."},
    {"VSTACK", 1, kAny, vstack_fn, kLookup, "VSTACK(array1, [array2], ...)",
     "Stacks arrays on top of each other."},
    {"HSTACK", 1, kAny, hstack_fn, kLookup, "HSTACK(array1, [array2], ...)", "Places arrays side by side."},
    {"TOROW", 1, 3, torow_fn, kLookup, "TOROW(array, [ignore], [scan_by_column])",
     "Flattens an array into a single row, optionally skipping blanks or errors."},
    {"TOCOL", 1, 3, tocol_fn, kLookup, "TOCOL(array, [ignore], [scan_by_column])",
     "Flattens an array into a single column, optionally skipping blanks or errors."},
    {"WRAPROWS", 2, 3, wraprows_fn, kLookup, "WRAPROWS(vector, wrap_count, [pad_with])",
     "Breaks a row or column into rows of the given length."},
    {"WRAPCOLS", 2, 3, wrapcols_fn, kLookup, "WRAPCOLS(vector, wrap_count, [pad_with])",
     "Breaks a row or column into columns of the given length."},
    {"TAKE", 2, 3, take_fn, kLookup, "TAKE(array, rows, [columns])",
     "Keeps rows or columns from the start (or end) of an array."},
    {"DROP", 2, 3, drop_fn, kLookup, "DROP(array, rows, [columns])",
     "Removes rows or columns from the start (or end) of an array."},
    {"CHOOSEROWS", 2, kAny, chooserows_fn, kLookup, "CHOOSEROWS(array, row_num1, [row_num2], ...)",
     "Picks rows of an array by position (negative counts from the end)."},
    {"CHOOSECOLS", 2, kAny, choosecols_fn, kLookup, "CHOOSECOLS(array, col_num1, [col_num2], ...)",
     "Picks columns of an array by position (negative counts from the end)."},
    {"EXPAND", 2, 4, expand_fn, kLookup, "EXPAND(array, rows, [columns], [pad_with])",
     "Grows an array to the given size, filling new cells with a pad value."},
    {"GROUPBY", 3, 8, groupby_fn, kLookup,
     "GROUPBY(row_fields, values, function, [field_headers], [total_depth], [sort_order], [filter_array], "
     "[field_relationship])",
     "Groups rows by key fields and aggregates the values of each group."},
    {"PIVOTBY", 4, 11, pivotby_fn, kLookup,
     "PIVOTBY(row_fields, col_fields, values, function, [field_headers], [row_total_depth], "
     "[row_sort_order], "
     "[col_total_depth], [col_sort_order], [filter_array], [relative_to])",
     "Builds a summary table grouping values by row and column fields."},
};

}  // namespace

// Builds a new vector on each call and gives it to the caller; the table itself is constant, so
// repeated calls yield the same rows.
std::vector<FunctionSpec> dynamic_functions() {
  std::vector<FunctionSpec> specs;
  specs.reserve(std::size(kRows));
  for (const Row& row : kRows) {
    // Each row gets the same single argument kind, Array. The last argument is true for RANDARRAY
    // alone, the function that draws from the context's random sequence. It is found by comparing
    // the name, so renaming that row without changing this text would silently turn the flag off.
    specs.push_back(family_row(row.name, {ArgKind::Array}, row.min_args, row.max_args, row.category,
                               row.signature, row.description, row.implementation, row.name == "RANDARRAY"));
  }
  return specs;
}

}  // namespace tabloom::functions
