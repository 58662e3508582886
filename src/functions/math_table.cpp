// The math family's table: its 87 rows in registry order, as data (name,
// argument shape, help texts, counts, category), each row's implementation
// found by name among the groups; a row no group implements stays pending.
#include <array>

#include "functions/math_parts.h"

namespace tabloom::functions {

// Asks each group for its span and looks the name up among them. A new group has to be added to
// this list as well as declared in the header, otherwise its functions stay pending with no
// compile error. It stands outside the unnamed namespace because the header declares it for other
// files.
FunctionImpl find_math_impl(std::string_view name) {
  return find_named_impl({sum_impls(), conditional_impls(), rounding_impls(), combinatorics_impls(),
                          elementary_impls(), numeral_impls(), matrix_impls()},
                         name);
}

namespace {

// The argument shapes the rows use.
enum class Kinds : std::uint8_t {
  // A shape says only how arguments are passed, not how many are allowed: ROUND and PI both use
  // this one, with limits of 2 to 2 and 0 to 0.
  Scalar,     // one Scalar kind that repeats
  // Used by rows whose arguments are all read as arrays, whether their number is fixed, as in
  // SUMX2MY2, or open, as in SUM.
  Array,      // one Array kind that repeats
  SeriesSum,  // Scalar, Scalar, Scalar, Array
  RangeIf,    // Array, Scalar, Array (SUMIF, AVERAGEIF)
  CountIf,    // Array, Scalar
  // Differs from CountIfs by the leading target range, which moves each criterion one place to the
  // right.
  TargetIfs,  // Array, then (Array, Scalar) pairs: 256 kinds
  CountIfs,   // (Array, Scalar) pairs: 256 kinds
};

// One table entry, filled by position in kRows. The two counts share a type, and so do the three
// texts, so swapping neighbours of the same type compiles without complaint. The texts are views
// of string literals, which live as long as the program.
struct Row {
  // Serves both as the name of the function and as the key for finding its implementation, so the
  // spelling must agree with the group's list.
  std::string_view name;
  // A small tag instead of the list itself: kinds_of builds a vector from it at run time, which
  // lets the table stay constexpr.
  Kinds kinds;
  // Smallest accepted count, with optional arguments left out: LOG has 1 here and 2 as its maximum
  // because the base may be omitted.
  std::uint64_t min_args;
  // Largest accepted count, inclusive; kAny marks a row with no upper limit of its own.
  std::uint64_t max_args;
  FunctionCategory category;
  // Help text with optional arguments in square brackets. Nothing ties it to the counts, so a
  // change to min_args or max_args has to be repeated here by hand.
  std::string_view signature;
  std::string_view description;
};

// Short aliases keep the table rows below readable; they add no values of their own.
constexpr std::uint64_t kAny = kUnboundedArgs;
constexpr FunctionCategory kMath = FunctionCategory::MathTrig;
constexpr FunctionCategory kStat = FunctionCategory::Statistical;
constexpr FunctionCategory kCompat = FunctionCategory::Compatibility;

// The order of the rows is the order in which math_functions returns them, so moving a row changes
// the registry order. Functions that share an implementation, such as CEILING and ECMA.CEILING,
// still need a row each, because lookup and help texts go by name.
constexpr Row kRows[] = {
    {"SUM", Kinds::Array, 1, kAny, kMath, "SUM(number1, [number2], ...)",
     "Adds all the numbers in the arguments."},
    {"PERCENTOF", Kinds::Array, 2, 2, kMath, "PERCENTOF(data_subset, data_all)",
     "The sum of a subset as a fraction of the sum of all the values."},
    {"SUMSQ", Kinds::Array, 1, kAny, kMath, "SUMSQ(number1, [number2], ...)",
     "Adds the squares of the numbers."},
    {"SUMPRODUCT", Kinds::Array, 1, kAny, kMath, "SUMPRODUCT(array1, [array2], ...)",
     "Multiplies matching elements of equally sized arrays and adds the products."},
    {"SUMX2MY2", Kinds::Array, 2, 2, kMath, "SUMX2MY2(array_x, array_y)",
     "Sums the differences of squares of matching elements."},
    {"SUMX2PY2", Kinds::Array, 2, 2, kMath, "SUMX2PY2(array_x, array_y)",
     "Sums the sums of squares of matching elements."},
    {"SUMXMY2", Kinds::Array, 2, 2, kMath, "SUMXMY2(array_x, array_y)",
     "Sums the squared differences of matching elements."},
    {"PRODUCT", Kinds::Array, 1, kAny, kMath, "PRODUCT(number1, [number2], ...)",
     "Multiplies all the numbers in the arguments."},
    {"ROUND", Kinds::Scalar, 2, 2, kMath, "ROUND(number, num_digits)",
     "Rounds a number to a given number of digits, halves away from zero."},
    {"ROUNDUP", Kinds::Scalar, 2, 2, kMath, "ROUNDUP(number, num_digits)",
     "Rounds a number away from zero to a given number of digits."},
    {"ROUNDDOWN", Kinds::Scalar, 2, 2, kMath, "ROUNDDOWN(number, num_digits)",
     "Rounds a number toward zero to a given number of digits."},
    {"MROUND", Kinds::Scalar, 2, 2, kMath, "MROUND(number, multiple)",
     "Rounds a number to the nearest multiple."},
    {"CEILING", Kinds::Scalar, 2, 2, kCompat, "CEILING(number, significance)",
     "Rounds a number up to a multiple of significance."},
    {"ECMA.CEILING", Kinds::Scalar, 2, 2, kCompat, "ECMA.CEILING(number, significance)",
     "Rounds a number up to a multiple of significance."},
    {"CEILING.MATH", Kinds::Scalar, 1, 3, kMath, "CEILING.MATH(number, [significance], [mode])",
     "Rounds a number up to the nearest integer or multiple."},
    {"CEILING.PRECISE", Kinds::Scalar, 1, 2, kMath, "CEILING.PRECISE(number, [significance])",
     "Rounds a number toward positive infinity to a multiple."},
    {"ISO.CEILING", Kinds::Scalar, 1, 2, kMath, "ISO.CEILING(number, [significance])",
     "Rounds a number toward positive infinity to a multiple."},
    {"FLOOR", Kinds::Scalar, 2, 2, kCompat, "FLOOR(number, significance)",
     "Rounds a number down to a multiple of significance."},
    {"FLOOR.MATH", Kinds::Scalar, 1, 3, kMath, "FLOOR.MATH(number, [significance], [mode])",
     "Rounds a number down to the nearest integer or multiple."},
    {"FLOOR.PRECISE", Kinds::Scalar, 1, 2, kMath, "FLOOR.PRECISE(number, [significance])",
     "Rounds a number toward negative infinity to a multiple."},
    {"INT", Kinds::Scalar, 1, 1, kMath, "INT(number)", "Rounds a number down to the nearest integer."},
    {"TRUNC", Kinds::Scalar, 1, 2, kMath, "TRUNC(number, [num_digits])",
     "Cuts off the fractional part of a number at the given digits."},
    {"MOD", Kinds::Scalar, 2, 2, kMath, "MOD(number, divisor)",
     "Remainder of a division, with the sign of the divisor."},
    {"QUOTIENT", Kinds::Scalar, 2, 2, kMath, "QUOTIENT(numerator, denominator)",
     "Integer part of a division."},
    {"ABS", Kinds::Scalar, 1, 1, kMath, "ABS(number)", "Absolute value of a number."},
    {"SIGN", Kinds::Scalar, 1, 1, kMath, "SIGN(number)", "1 for positive, -1 for negative and 0 for zero."},
    {"SQRT", Kinds::Scalar, 1, 1, kMath, "SQRT(number)", "Positive square root."},
    {"SQRTPI", Kinds::Scalar, 1, 1, kMath, "SQRTPI(number)", "Square root of the number times pi."},
    {"POWER", Kinds::Scalar, 2, 2, kMath, "POWER(number, power)", "Raises a number to a power."},
    {"EXP", Kinds::Scalar, 1, 1, kMath, "EXP(number)", "e raised to the given power."},
    {"LN", Kinds::Scalar, 1, 1, kMath, "LN(number)", "Natural logarithm."},
    {"LOG", Kinds::Scalar, 1, 2, kMath, "LOG(number, [base])",
     "Logarithm to the given base (10 by default)."},
    {"LOG10", Kinds::Scalar, 1, 1, kMath, "LOG10(number)", "Base-10 logarithm."},
    {"PI", Kinds::Scalar, 0, 0, kMath, "PI()", "The constant pi to 15 digits."},
    {"RAND", Kinds::Scalar, 0, 0, kMath, "RAND()",
     "A random number between 0 and 1, recalculated every time."},
    {"RANDBETWEEN", Kinds::Scalar, 2, 2, kMath, "RANDBETWEEN(bottom, top)",
     "A random integer between two bounds, inclusive."},
    {"FACT", Kinds::Scalar, 1, 1, kMath, "FACT(number)", "Factorial of a number."},
    {"FACTDOUBLE", Kinds::Scalar, 1, 1, kMath, "FACTDOUBLE(number)", "Double factorial of a number."},
    {"COMBIN", Kinds::Scalar, 2, 2, kMath, "COMBIN(number, number_chosen)",
     "Number of combinations without repetition."},
    {"COMBINA", Kinds::Scalar, 2, 2, kMath, "COMBINA(number, number_chosen)",
     "Number of combinations with repetition."},
    {"PERMUT", Kinds::Scalar, 2, 2, kStat, "PERMUT(number, number_chosen)",
     "Number of ordered selections without repetition."},
    {"PERMUTATIONA", Kinds::Scalar, 2, 2, kStat, "PERMUTATIONA(number, number_chosen)",
     "Number of ordered selections with repetition."},
    {"GCD", Kinds::Array, 1, kAny, kMath, "GCD(number1, [number2], ...)",
     "Greatest common divisor of integers."},
    {"LCM", Kinds::Array, 1, kAny, kMath, "LCM(number1, [number2], ...)",
     "Least common multiple of integers."},
    {"EVEN", Kinds::Scalar, 1, 1, kMath, "EVEN(number)",
     "Rounds away from zero to the nearest even integer."},
    {"ODD", Kinds::Scalar, 1, 1, kMath, "ODD(number)", "Rounds away from zero to the nearest odd integer."},
    {"SIN", Kinds::Scalar, 1, 1, kMath, "SIN(number)", "Sine of an angle in radians."},
    {"COS", Kinds::Scalar, 1, 1, kMath, "COS(number)", "Cosine of an angle in radians."},
    {"TAN", Kinds::Scalar, 1, 1, kMath, "TAN(number)", "Tangent of an angle in radians."},
    {"ASIN", Kinds::Scalar, 1, 1, kMath, "ASIN(number)", "Arcsine in radians."},
    {"ACOS", Kinds::Scalar, 1, 1, kMath, "ACOS(number)", "Arccosine in radians."},
    {"ATAN", Kinds::Scalar, 1, 1, kMath, "ATAN(number)", "Arctangent in radians."},
    {"ATAN2", Kinds::Scalar, 2, 2, kMath, "ATAN2(x_num, y_num)",
     "Angle of the point (x, y) from the x-axis in radians."},
    {"SINH", Kinds::Scalar, 1, 1, kMath, "SINH(number)", "Hyperbolic sine."},
    {"COSH", Kinds::Scalar, 1, 1, kMath, "COSH(number)", "Hyperbolic cosine."},
    {"TANH", Kinds::Scalar, 1, 1, kMath, "TANH(number)", "Hyperbolic tangent."},
    {"ASINH", Kinds::Scalar, 1, 1, kMath, "ASINH(number)", "Inverse hyperbolic sine."},
    {"ACOSH", Kinds::Scalar, 1, 1, kMath, "ACOSH(number)", "Inverse hyperbolic cosine."},
    {"ATANH", Kinds::Scalar, 1, 1, kMath, "ATANH(number)", "Inverse hyperbolic tangent."},
    {"COT", Kinds::Scalar, 1, 1, kMath, "COT(number)", "Cotangent of an angle in radians."},
    {"COTH", Kinds::Scalar, 1, 1, kMath, "COTH(number)", "Hyperbolic cotangent."},
    {"CSC", Kinds::Scalar, 1, 1, kMath, "CSC(number)", "Cosecant of an angle in radians."},
    {"CSCH", Kinds::Scalar, 1, 1, kMath, "CSCH(number)", "Hyperbolic cosecant."},
    {"SEC", Kinds::Scalar, 1, 1, kMath, "SEC(number)", "Secant of an angle in radians."},
    {"SECH", Kinds::Scalar, 1, 1, kMath, "SECH(number)", "Hyperbolic secant."},
    {"ACOT", Kinds::Scalar, 1, 1, kMath, "ACOT(number)", "Arccotangent in radians (0 to pi)."},
    {"ACOTH", Kinds::Scalar, 1, 1, kMath, "ACOTH(number)", "Inverse hyperbolic cotangent."},
    {"DEGREES", Kinds::Scalar, 1, 1, kMath, "DEGREES(angle)", "Converts radians to degrees."},
    {"RADIANS", Kinds::Scalar, 1, 1, kMath, "RADIANS(angle)", "Converts degrees to radians."},
    {"ROMAN", Kinds::Scalar, 1, 2, kMath, "ROMAN(number, [form])",
     "Converts a number to Roman numerals in one of five styles."},
    {"ARABIC", Kinds::Scalar, 1, 1, kMath, "ARABIC(text)", "Converts Roman numerals to a number."},
    {"BASE", Kinds::Scalar, 2, 3, kMath, "BASE(number, radix, [min_length])",
     "Writes a number in another base, padded with zeros."},
    {"DECIMAL", Kinds::Scalar, 2, 2, kMath, "DECIMAL(text, radix)",
     "Reads text in a given base as a number."},
    {"MMULT", Kinds::Array, 2, 2, kMath, "MMULT(array1, array2)", "Matrix product of two arrays."},
    {"MDETERM", Kinds::Array, 1, 1, kMath, "MDETERM(array)", "Determinant of a square matrix."},
    {"MINVERSE", Kinds::Array, 1, 1, kMath, "MINVERSE(array)", "Inverse of a square matrix."},
    {"MUNIT", Kinds::Scalar, 1, 1, kMath, "MUNIT(dimension)", "Identity matrix of the given size."},
    {"SERIESSUM", Kinds::SeriesSum, 4, 4, kMath, "SERIESSUM(x, n, m, coefficients)",
     "Sum of a power series."},
    {"MULTINOMIAL", Kinds::Array, 1, kAny, kMath, "MULTINOMIAL(number1, [number2], ...)",
     "Ratio of the factorial of a sum to the product of factorials."},
    {"SUMIF", Kinds::RangeIf, 2, 3, kMath, "SUMIF(range, criteria, [sum_range])",
     "Adds the cells that meet a condition."},
    {"SUMIFS", Kinds::TargetIfs, 3, kAny, kMath, "SUMIFS(sum_range, criteria_range1, criteria1, ...)",
     "Adds the cells that meet every condition."},
    {"COUNTIF", Kinds::CountIf, 2, 2, kStat, "COUNTIF(range, criteria)",
     "Counts the cells that meet a condition."},
    {"COUNTIFS", Kinds::CountIfs, 2, kAny, kStat, "COUNTIFS(criteria_range1, criteria1, ...)",
     "Counts the cells that meet every condition."},
    {"AVERAGEIF", Kinds::RangeIf, 2, 3, kStat, "AVERAGEIF(range, criteria, [average_range])",
     "Average of the cells that meet a condition."},
    {"AVERAGEIFS", Kinds::TargetIfs, 3, kAny, kStat,
     "AVERAGEIFS(average_range, criteria_range1, criteria1, ...)",
     "Average of the cells that meet every condition."},
    {"MAXIFS", Kinds::TargetIfs, 3, kAny, kStat, "MAXIFS(max_range, criteria_range1, criteria1, ...)",
     "Largest value among cells that meet every condition."},
    {"MINIFS", Kinds::TargetIfs, 3, kAny, kStat, "MINIFS(min_range, criteria_range1, criteria1, ...)",
     "Smallest value among cells that meet every condition."},
};

// Stops the build when a row is lost or added without updating the number. It checks the count
// alone: a duplicated name that replaces another row would pass.
static_assert(std::size(kRows) == 87);

// Number of kinds carried by the criteria-pair rows.
constexpr std::size_t kPairKinds = 256;

// Turns a shape tag into the list of argument kinds for a row, as a new vector on each call. A
// one-element list is enough for rows with several like arguments because that kind repeats: the
// single S of ROUND covers both the number and the digits.
std::vector<ArgKind> kinds_of(Kinds kinds) {
  constexpr ArgKind A = ArgKind::Array;
  constexpr ArgKind S = ArgKind::Scalar;
  switch (kinds) {
    case Kinds::Scalar:
      return {S};
    case Kinds::Array:
      return {A};
    // SERIESSUM takes exactly four arguments, so each has its own entry. The order has to match
    // seriessum_body, which reads arguments 0 to 2 as numbers and argument 3 as an array.
    case Kinds::SeriesSum:
      return {S, S, S, A};
    // The third entry covers the optional sum or average range; a call with two arguments uses
    // just the first two.
    case Kinds::RangeIf:
      return {A, S, A};
    case Kinds::CountIf:
      return {A, S};
    case Kinds::TargetIfs: {
      // The target range, then criteria range / criterion pairs.
      std::vector<ArgKind> out(kPairKinds, A);
      // Starts from all arrays and turns the even positions from 2 on into scalars. Position 0 is
      // the target and position 1 the first criteria range, so SUMIFS with two conditions reads A,
      // A, S, A, S. The last scalar is at 254, which leaves position 255 as a range.
      for (std::size_t i = 2; i < kPairKinds; i += 2) out[i] = S;
      return out;
    }
    case Kinds::CountIfs: {
      std::vector<ArgKind> out(kPairKinds, A);
      // Without a target range the pairs begin at position 0, so the criteria fall on the odd
      // positions: A, S, A, S and so on. The 256 entries hold exactly 128 complete pairs.
      for (std::size_t i = 1; i < kPairKinds; i += 2) out[i] = S;
      return out;
    }
  }
  // Each enumerator returns inside the switch, so this is reached only by a value outside the
  // enum; it gives the function a result on every path.
  return {S};
}

}  // namespace

// Builds the family's function list from kRows, one spec per row in table order. Shapes are
// expanded and implementations looked up again on each call, and the caller owns the vector it
// gets.
std::vector<FunctionSpec> math_functions() {
  std::vector<FunctionSpec> rows;
  // The final size is known, so the vector allocates once and does not move specs while it is
  // being filled.
  rows.reserve(std::size(kRows));
  for (const Row& row : kRows) {
    // The lookup may give null, and the row is added all the same, so a function without an
    // implementation is still listed. The last argument is true for just RAND and RANDBETWEEN, the
    // two rows with random results. Row has no field for this, so renaming either one, or adding
    // another such function, means changing the comparison here too.
    rows.push_back(family_row(row.name, kinds_of(row.kinds), row.min_args, row.max_args, row.category,
                              row.signature, row.description, find_math_impl(row.name),
                              row.name == "RAND" || row.name == "RANDBETWEEN"));
  }
  return rows;
}

}  // namespace tabloom::functions
