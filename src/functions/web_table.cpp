// The web-style family's table: its 32 rows in registry order, as data
// (name, argument shape, help texts, counts, category), each row's
// implementation found by name among the groups; QUERY's comes from
// web_query.h. A row no group implements stays pending.
#include <array>

#include "functions/web_parts.h"
#include "functions/web_query.h"

namespace tabloom::functions {

// Joins the descriptive data of the web-style functions to the code that runs them.
// web_style_functions walks the constant rows in order, expands each row's compact argument shape
// with kinds_of, looks up the implementation with find_web_impl, and hands everything to
// family_row. The name is the one link between a row here and an entry in a group's table, so the
// two spellings must agree exactly. The lookup keeps no state and can be called on its own.
FunctionImpl find_web_impl(std::string_view name) {
  // QUERY is answered here, before the groups are searched.
  if (name == "QUERY") return query_function;
  return find_named_impl({web_array_impls(), web_operator_impls(), web_text_impls(), web_validate_impls()},
                         name);
}

namespace {

// The argument shapes the rows use.
enum class Kinds : std::uint8_t {
  Scalar,           // one Scalar kind that repeats
  Array,            // one Array kind that repeats
  ArrayThenScalar,  // Array, then Scalar for every further position
  ScalarThenArray,  // Scalar, then Array for every further position
};

// One line of the table. Rows are filled by position, so the field order is part of the format:
// min_args and max_args share a type, as do the three texts, and swapping two of them would still
// compile. The views refer to string literals, which live as long as the program.
struct Row {
  std::string_view name;
  Kinds kinds;
  // Equal counts fix the number of arguments, as 3 and 3 do for ARRAY_CONSTRAIN. A larger maximum
  // leaves room for optional ones: SPLIT with 2 and 4 has two.
  std::uint64_t min_args;
  std::uint64_t max_args;
  FunctionCategory category;
  std::string_view signature;
  std::string_view description;
};

// Marks a row without a fixed upper limit, such as FLATTEN.
constexpr std::uint64_t kAny = kUnboundedArgs;
// Short names keep each table row readable. They stand for shapes, not for single arguments: AS on
// ARRAY_CONSTRAIN covers the array and both of the counts after it.
constexpr Kinds S = Kinds::Scalar;
constexpr Kinds A = Kinds::Array;
constexpr Kinds AS = Kinds::ArrayThenScalar;
constexpr Kinds SA = Kinds::ScalarThenArray;
constexpr FunctionCategory kLookup = FunctionCategory::Lookup;
constexpr FunctionCategory kStat = FunctionCategory::Statistical;
constexpr FunctionCategory kText = FunctionCategory::Text;
constexpr FunctionCategory kInfo = FunctionCategory::Information;
constexpr FunctionCategory kDate = FunctionCategory::DateTime;
constexpr FunctionCategory kMath = FunctionCategory::MathTrig;
constexpr FunctionCategory kWeb = FunctionCategory::Web;
constexpr FunctionCategory kLogical = FunctionCategory::Logical;

// The order here is the order in which web_style_functions returns the rows, so moving a line
// changes the registry order. A misspelt name still compiles, but its lookup finds nothing and the
// row is left without an implementation.
constexpr Row kRows[] = {
    {"SORTN", A, 1, kAny, kLookup, "SORTN(range, [n], [ties_mode], [sort_column, ascending], ...)",
     "Returns sorted leading rows with configurable ties and duplicate handling."},
    {"FLATTEN", A, 1, kAny, kLookup, "FLATTEN(range1, [range2], ...)",
     "Stacks all input cells into one column in row order."},
    {"ARRAY_CONSTRAIN", AS, 3, 3, kLookup, "ARRAY_CONSTRAIN(array, rows, columns)",
     "Keeps the top-left portion of an array."},
    {"SPLIT", S, 2, 4, kText, "SPLIT(text, delimiter, [split_by_each], [remove_empty_text])",
     "Splits text into columns with configurable delimiters."},
    {"JOIN", SA, 2, kAny, kText, "JOIN(delimiter, value1, [value2], ...)",
     "Joins one-dimensional ranges, retaining empty entries."},
    {"AVERAGE.WEIGHTED", A, 2, kAny, kStat, "AVERAGE.WEIGHTED(values, weights, [values2], [weights2], ...)",
     "Averages numeric values using nonnegative weights."},
    {"COUNTUNIQUE", A, 1, kAny, kStat, "COUNTUNIQUE(value1, [value2], ...)",
     "Counts distinct nonempty values across ranges."},
    {"ISBETWEEN", S, 3, 5, kInfo, "ISBETWEEN(value, lower, upper, [include_lower], [include_upper])",
     "Tests whether a number is inside a bounded interval."},
    {"REGEXMATCH", S, 2, 2, kText, "REGEXMATCH(text, pattern)",
     "Tests text against a bounded regular expression."},
    {"EPOCHTODATE", S, 1, 2, kDate, "EPOCHTODATE(timestamp, [unit])",
     "Converts a nonnegative Unix timestamp to UTC date/time; unit 1 seconds, 2 milliseconds, 3 "
     "microseconds."},
    {"TO_DATE", S, 1, 1, kDate, "TO_DATE(value)",
     "Retains a value with date formatting for numeric results."},
    {"TO_DOLLARS", S, 1, 1, kMath, "TO_DOLLARS(value)",
     "Retains a value with dollar formatting for numeric results."},
    {"TO_PERCENT", S, 1, 1, kMath, "TO_PERCENT(value)",
     "Retains a value with percent formatting for numeric results."},
    {"TO_PURE_NUMBER", S, 1, 1, kMath, "TO_PURE_NUMBER(value)",
     "Retains a value with General formatting for numeric results."},
    {"MARGINOFERROR", AS, 2, 2, kStat, "MARGINOFERROR(range, confidence)",
     "Student t margin of error for a numeric sample and confidence level."},
    {"ISEMAIL", S, 1, 1, kInfo, "ISEMAIL(value)",
     "Tests common email address syntax without contacting a server."},
    {"ISURL", S, 1, 1, kWeb, "ISURL(value)", "Tests supported URL syntax without contacting a server."},
    {"QUERY", AS, 2, 3, kLookup, "QUERY(data, query, [headers])",
     "Runs a bounded local select/filter/group/pivot/order/label query."},
    {"ADD", S, 2, 2, kMath, "ADD(value1, value2)", "Adds two numbers."},
    {"MINUS", S, 2, 2, kMath, "MINUS(value1, value2)", "Subtracts two numbers."},
    {"MULTIPLY", S, 2, 2, kMath, "MULTIPLY(value1, value2)", "Multiplies two numbers."},
    {"DIVIDE", S, 2, 2, kMath, "DIVIDE(value1, value2)", "Divides two numbers."},
    {"POW", S, 2, 2, kMath, "POW(base, exponent)", "Raises a number to a power."},
    {"UMINUS", S, 1, 1, kMath, "UMINUS(value)", "Negates a number."},
    {"UPLUS", S, 1, 1, kMath, "UPLUS(value)", "Returns a numeric value."},
    {"UNARY_PERCENT", S, 1, 1, kMath, "UNARY_PERCENT(value)", "Converts a number to a percentage fraction."},
    {"EQ", S, 2, 2, kLogical, "EQ(value1, value2)", "Tests equality using spreadsheet comparison rules."},
    {"NE", S, 2, 2, kLogical, "NE(value1, value2)", "Tests inequality using spreadsheet comparison rules."},
    {"GT", S, 2, 2, kLogical, "GT(value1, value2)", "Tests greater-than."},
    {"GTE", S, 2, 2, kLogical, "GTE(value1, value2)", "Tests greater-than-or-equal."},
    {"LT", S, 2, 2, kLogical, "LT(value1, value2)", "Tests less-than."},
    {"LTE", S, 2, 2, kLogical, "LTE(value1, value2)", "Tests less-than-or-equal."},
};

// Stops the build when a row is added or lost without the count being changed on purpose.
static_assert(std::size(kRows) == 32);

// Expands a shape into a list in which the last kind also covers all further positions. JOIN has
// the shape Scalar, Array, so with four arguments its delimiter is Scalar and the three values are
// Array.
std::vector<ArgKind> kinds_of(const Row& row) {
  switch (row.kinds) {
    case Kinds::Scalar:
      return {ArgKind::Scalar};
    case Kinds::Array:
      return {ArgKind::Array};
    case Kinds::ArrayThenScalar:
      return {ArgKind::Array, ArgKind::Scalar};
    case Kinds::ScalarThenArray:
      return {ArgKind::Scalar, ArgKind::Array};
  }
  // Reached only if the enum holds a value outside the four cases; without it the function could
  // run off its end, which is undefined behaviour.
  return {ArgKind::Scalar};
}

}  // namespace

std::vector<FunctionSpec> web_style_functions() {
  std::vector<FunctionSpec> rows;
  // The final size is known, so the vector allocates once instead of growing while rows are added.
  rows.reserve(std::size(kRows));
  for (const Row& row : kRows) {
    // A null implementation is passed on as it is, so a pending row still appears in the result
    // with its help texts and counts.
    rows.push_back(family_row(row.name, kinds_of(row), row.min_args, row.max_args, row.category,
                              row.signature, row.description, find_web_impl(row.name)));
  }
  return rows;
}

}  // namespace tabloom::functions
