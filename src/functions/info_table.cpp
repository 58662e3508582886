// The information family's table: its 39 rows in registry order, as data
// (name, argument shape, help texts, counts, category), each row's
// implementation found by name among the groups; FILTERXML's comes from
// web_query.h. A row no group implements stays pending.
#include <array>

#include "functions/info_parts.h"
#include "functions/web_query.h"

namespace tabloom::functions {

// Searches the three groups of this family by name, so a group added to the family has to be
// listed here too before its rows can find their implementations.
FunctionImpl find_info_impl(std::string_view name) {
  // FILTERXML is in none of the three groups, so it is answered before the search.
  if (name == "FILTERXML") return filterxml_function;
  return find_named_impl({info_basic_impls(), info_logical_impls(), info_link_impls()}, name);
}

namespace {

// One line of the table. The texts are views of string literals, so a row owns no memory and the
// whole table can be constexpr.
struct Row {
  std::string_view name;
  ArgKind kind;  // one kind that repeats
  // Both bounds are inclusive, and equal bounds mean a fixed count: 0 and 0 for NA, TRUE and
  // FALSE.
  std::uint64_t min_args;
  std::uint64_t max_args;
  // Where the function is listed, independent of the group that implements it: CHOOSE is
  // implemented with the logical rows but listed under Lookup.
  FunctionCategory category;
  // Optional arguments stand in square brackets; the text should agree with the counts, as in IF,
  // where 2 to 3 arguments leave one or two of the three names to be optional.
  std::string_view signature;
  std::string_view description;
};

// The short names keep each row of the table compact. This one marks rows without an upper limit
// on arguments, such as AND and SWITCH.
constexpr std::uint64_t kAny = kUnboundedArgs;
// Used by rows whose implementation works on one value per argument, such as ISNUMBER and NOT.
constexpr ArgKind S = ArgKind::Scalar;
// Used where the implementation looks at arrays itself: TYPE and N test for one, AND, OR and XOR
// walk its cells, and the choice rows lift over it.
constexpr ArgKind A = ArgKind::Array;
constexpr FunctionCategory kInfo = FunctionCategory::Information;
constexpr FunctionCategory kLogical = FunctionCategory::Logical;
// Holds two rows here, CHOOSE and RTD.
constexpr FunctionCategory kLookup = FunctionCategory::Lookup;
constexpr FunctionCategory kWeb = FunctionCategory::Web;
// All seven rows of this category are implemented by not_available_row, so a direct call gives
// #N/A whatever its arguments are.
constexpr FunctionCategory kCube = FunctionCategory::Cube;

// A name has to be spelled exactly as in its implementation group, dots included, because that
// spelling is the sole link between the two. The counts cannot express every rule: IFS accepts 2
// or more here, and ifs_row itself turns an odd number away. The help for WEBSERVICE describes its
// use in formulas; a direct call reaches webservice_row and gets #VALUE!.
constexpr Row kRows[] = {
    {"ISBLANK", S, 1, 1, kInfo, "ISBLANK(value)", "TRUE when the value refers to an empty cell."},
    {"ISERR", S, 1, 1, kInfo, "ISERR(value)", "TRUE when the value is any error other than #N/A."},
    {"ISERROR", S, 1, 1, kInfo, "ISERROR(value)", "TRUE when the value is any error."},
    {"ISNA", S, 1, 1, kInfo, "ISNA(value)", "TRUE when the value is the #N/A error."},
    {"ISNUMBER", S, 1, 1, kInfo, "ISNUMBER(value)", "TRUE when the value is a number."},
    {"ISTEXT", S, 1, 1, kInfo, "ISTEXT(value)", "TRUE when the value is text."},
    {"ISNONTEXT", S, 1, 1, kInfo, "ISNONTEXT(value)", "TRUE when the value is anything other than text."},
    {"ISLOGICAL", S, 1, 1, kInfo, "ISLOGICAL(value)", "TRUE when the value is TRUE or FALSE."},
    {"ISEVEN", S, 1, 1, kInfo, "ISEVEN(number)", "TRUE when the integer part of a number is even."},
    {"ISODD", S, 1, 1, kInfo, "ISODD(number)", "TRUE when the integer part of a number is odd."},
    {"TYPE", A, 1, 1, kInfo, "TYPE(value)",
     "Returns a code for the kind of value: 1 number, 2 text, 4 logical, 16 error, 64 array."},
    {"ERROR.TYPE", S, 1, 1, kInfo, "ERROR.TYPE(error_val)",
     "Returns the number identifying an error value, or #N/A if it is not an error."},
    {"NA", S, 0, 0, kInfo, "NA()", "Returns the #N/A error value."},
    {"N", A, 1, 1, kInfo, "N(value)",
     "Converts a value to a number: numbers stay, TRUE is 1, everything else is 0."},
    {"INFO", S, 1, 1, kInfo, "INFO(type_text)", "Returns information about the operating environment."},
    {"AND", A, 1, kAny, kLogical, "AND(logical1, [logical2], ...)", "TRUE when every argument is TRUE."},
    {"OR", A, 1, kAny, kLogical, "OR(logical1, [logical2], ...)", "TRUE when at least one argument is TRUE."},
    {"XOR", A, 1, kAny, kLogical, "XOR(logical1, [logical2], ...)",
     "TRUE when an odd number of arguments are TRUE."},
    {"NOT", S, 1, 1, kLogical, "NOT(logical)", "Reverses a logical value."},
    {"TRUE", S, 0, 0, kLogical, "TRUE()", "Returns the logical value TRUE."},
    {"FALSE", S, 0, 0, kLogical, "FALSE()", "Returns the logical value FALSE."},
    {"IF", A, 2, 3, kLogical, "IF(logical_test, [value_if_true], [value_if_false])",
     "Returns one value when a condition is TRUE and another when it is FALSE."},
    {"IFS", A, 2, kAny, kLogical, "IFS(logical_test1, value_if_true1, ...)",
     "Returns the value paired with the first condition that is TRUE."},
    {"IFERROR", A, 2, 2, kLogical, "IFERROR(value, value_if_error)",
     "Returns a fallback when the value is an error, otherwise the value."},
    {"IFNA", A, 2, 2, kLogical, "IFNA(value, value_if_na)",
     "Returns a fallback when the value is #N/A, otherwise the value."},
    {"SWITCH", A, 3, kAny, kLogical, "SWITCH(expression, value1, result1, [default_or_value2, result2], ...)",
     "Compares an expression with a list of values and returns the result paired with the first match."},
    {"CHOOSE", A, 2, kAny, kLookup, "CHOOSE(index_num, value1, [value2], ...)",
     "Picks a value from the list by its position."},
    {"HYPERLINK", S, 1, 2, kInfo, "HYPERLINK(link_location, [friendly_name])",
     "Creates a link; the cell shows the friendly name, or the link itself."},
    {"RTD", A, 3, 255, kLookup, "RTD(progID, server, topic1, [topic2], ...)",
     "Real-time data is unavailable because no COM RTD server is connected; returns #N/A."},
    {"ENCODEURL", S, 1, 1, kWeb, "ENCODEURL(text)", "Percent-encodes text for use in a URL."},
    {"WEBSERVICE", S, 1, 1, kWeb, "WEBSERVICE(url)",
     "Resolves through the host's external-formula provider; returns #GETTING_DATA until a bounded result is "
     "supplied."},
    {"FILTERXML", S, 2, 2, kWeb, "FILTERXML(xml, xpath)",
     "Extracts a vertical array from local XML using a bounded XPath 1.0 query; DTDs and external entities "
     "are "
     "refused."},
    {"CUBEKPIMEMBER", A, 3, 4, kCube, "CUBEKPIMEMBER(connection, kpi_name, kpi_property, [caption])",
     "Returns a key performance indicator property from a cube (no cube connections; #N/A)."},
    {"CUBEMEMBER", A, 2, 3, kCube, "CUBEMEMBER(connection, member_expression, [caption])",
     "Returns a member or tuple from a cube (no cube connections; #N/A)."},
    {"CUBEMEMBERPROPERTY", A, 3, 3, kCube, "CUBEMEMBERPROPERTY(connection, member_expression, property)",
     "Returns a property of a cube member (no cube connections; #N/A)."},
    {"CUBERANKEDMEMBER", A, 3, 4, kCube, "CUBERANKEDMEMBER(connection, set_expression, rank, [caption])",
     "Returns the nth member of a cube set (no cube connections; #N/A)."},
    {"CUBESET", A, 2, 5, kCube, "CUBESET(connection, set_expression, [caption], [sort_order], [sort_by])",
     "Defines a set of cube members (no cube connections; #N/A)."},
    {"CUBESETCOUNT", A, 1, 1, kCube, "CUBESETCOUNT(set)",
     "Counts the items in a cube set (no cube connections; #N/A)."},
    {"CUBEVALUE", A, 1, kAny, kCube, "CUBEVALUE(connection, [member_expression1], ...)",
     "Returns an aggregated value from a cube (no cube connections; #N/A)."},
};

// Adding or removing a row fails to compile until this count is changed as well, which guards
// against a row lost by accident.
static_assert(std::size(kRows) == 39);

}  // namespace

// Each call builds a new list, in the order of kRows, and hands it to the caller; nothing is
// cached between calls.
std::vector<FunctionSpec> info_functions() {
  std::vector<FunctionSpec> rows;
  rows.reserve(std::size(kRows));
  for (const Row& row : kRows) {
    // The single kind is passed as a one-element list, which then stands for every argument of the
    // function. The implementation is looked up at this point: the IF row, for example, receives
    // choice_row with if_body.
    rows.push_back(family_row(row.name, {row.kind}, row.min_args, row.max_args, row.category, row.signature,
                              row.description, find_info_impl(row.name)));
  }
  return rows;
}

}  // namespace tabloom::functions
