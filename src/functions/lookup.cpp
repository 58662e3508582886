// The lookup family's table: eleven rows, all of category Lookup and none
// volatile, in the order the function listing shows them.
#include "functions/lookup.h"

namespace tabloom::functions {

namespace {

// Each row is written once as plain data and turned into a FunctionSpec by lookup_functions. The
// rows in kRows are filled by position, so the member order here is part of the table's format:
// swapping two members of the same type, such as min_args and max_args, would still compile and
// silently change each row.
struct LookupRow {
  std::string_view name;
  std::string_view signature;
  std::string_view description;
  // Both limits count optional arguments too: XLOOKUP has three required and three bracketed ones,
  // hence 3 and 6.
  std::uint64_t min_args;
  std::uint64_t max_args;
  std::string_view kinds;  // one letter per position: S Scalar, A Array
  FunctionImpl implementation;
};

// A new row needs its name, limits and kinds kept in step with its signature by hand, as nothing
// here compares them.
const LookupRow kRows[] = {
    {"VLOOKUP", "VLOOKUP(lookup_value, table_array, col_index_num, [range_lookup])",
     "Finds a value in the first column of a table and returns the value in the same row of another column.",
     3, 4, "SASS", vlookup_impl},
    {"HLOOKUP", "HLOOKUP(lookup_value, table_array, row_index_num, [range_lookup])",
     "Finds a value in the first row of a table and returns the value in the same column of another row.", 3,
     4, "SASS", hlookup_impl},
    {"LOOKUP", "LOOKUP(lookup_value, lookup_vector, [result_vector])",
     "Approximate lookup in a sorted vector or the first row/column of an array.", 2, 3, "SAA", lookup_impl},
    {"MATCH", "MATCH(lookup_value, lookup_array, [match_type])",
     "Returns the 1-based position of a value in a row or column.", 2, 3, "SAS", match_impl},
    {"XLOOKUP",
     "XLOOKUP(lookup_value, lookup_array, return_array, [if_not_found], [match_mode], [search_mode])",
     "Searches a row or column and returns the matching item, row or column from another array.", 3, 6,
     "SAAAAA", xlookup_impl},
    {"XMATCH", "XMATCH(lookup_value, lookup_array, [match_mode], [search_mode])",
     "Returns the position of a value in a row or column with flexible match and search modes.", 2, 4, "SASS",
     xmatch_impl},
    {"INDEX", "INDEX(array, row_num, [column_num], [area_num])",
     "Returns the element, row or column of an array at the given position.", 2, 4, "ASSS", index_impl},
    {"ROWS", "ROWS(array)", "Counts the rows in an array or range.", 1, 1, "A", rows_impl},
    {"COLUMNS", "COLUMNS(array)", "Counts the columns in an array or range.", 1, 1, "A", columns_impl},
    {"TRANSPOSE", "TRANSPOSE(array)", "Swaps the rows and columns of an array.", 1, 1, "A", transpose_impl},
    {"ADDRESS", "ADDRESS(row_num, column_num, [abs_num], [a1], [sheet_text])",
     "Builds a cell address as text from row and column numbers.", 2, 5, "S", address_impl},
};

}  // namespace

// Builds a new vector on each call, keeping the order of kRows.
std::vector<FunctionSpec> lookup_functions() {
  std::vector<FunctionSpec> rows;
  rows.reserve(std::size(kRows));
  for (const LookupRow& row : kRows) {
    std::vector<ArgKind> kinds;
    // Only 'A' is tested, so any other letter counts as Scalar without complaint. "SASS" becomes
    // Scalar, Array, Scalar, Scalar.
    for (char k : row.kinds) kinds.push_back(k == 'A' ? ArgKind::Array : ArgKind::Scalar);
    // family_row takes the kinds before the limits, unlike the order of LookupRow.
    rows.push_back(family_row(row.name, std::move(kinds), row.min_args, row.max_args,
                              FunctionCategory::Lookup, row.signature, row.description, row.implementation));
  }
  return rows;
}

}  // namespace tabloom::functions
