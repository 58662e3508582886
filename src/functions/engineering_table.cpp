// The engineering family's table: its 57 rows in registry order, as data
// (name, help texts, argument counts), each row's implementation found by
// name among the groups; a row no group implements stays pending.
#include <array>

#include "functions/engineering_parts.h"

namespace tabloom::functions {

// Builds the list of function descriptions that the engineering family hands out.
// engineering_functions walks the constant rows in order and, for each, asks this lookup for the
// body registered under the same name in one of the four group tables. The name is thus the one
// link between a row's help and argument counts and the code that runs; a name that no group lists
// gives null, which goes into the description as it is. The groups are read through their accessor
// functions, so adding a group means adding its accessor to this list.
FunctionImpl find_engineering_impl(std::string_view name) {
  return find_named_impl({base_conversion_impls(), unit_conversion_impls(), complex_impls(), special_impls()},
                         name);
}

namespace {

// One function as plain constant data. The texts are views of string literals, which live as long
// as the program, so copying a row or passing its views on leaves nothing dangling.
struct Row {
  std::string_view name;
  // Less than max_args where the body can do without the rest: DELTA has 1 and 2, and its body
  // takes 0 for a missing second number.
  std::uint64_t min_args;
  // The bodies rely on this count rather than on a check of their own; BIN2DEC stops at 1, as its
  // result is a number and places would have no effect.
  std::uint64_t max_args;
  std::string_view signature;
  std::string_view description;
};

// Marks a function that takes as many arguments as the caller gives. IMSUM and IMPRODUCT use it,
// and their shared fold loops over the whole argument list.
constexpr std::uint64_t kAny = kUnboundedArgs;

// The order here is the order in which engineering_functions returns the rows, so moving a row
// moves the function in that list. A new function needs a row here and an entry of the same name
// in one group table; with the row alone it is described but has no body. Square brackets in a
// signature mark the arguments that may be left out, in step with the gap between the two counts.
constexpr Row kRows[] = {
    {"BIN2DEC", 1, 1, "BIN2DEC(number)", "Converts a binary number to decimal."},
    {"BIN2HEX", 1, 2, "BIN2HEX(number, [places])", "Converts a binary number to hexadecimal."},
    {"BIN2OCT", 1, 2, "BIN2OCT(number, [places])", "Converts a binary number to octal."},
    {"DEC2BIN", 1, 2, "DEC2BIN(number, [places])", "Converts a decimal number to binary."},
    {"DEC2HEX", 1, 2, "DEC2HEX(number, [places])", "Converts a decimal number to hexadecimal."},
    {"DEC2OCT", 1, 2, "DEC2OCT(number, [places])", "Converts a decimal number to octal."},
    {"HEX2BIN", 1, 2, "HEX2BIN(number, [places])", "Converts a hexadecimal number to binary."},
    {"HEX2DEC", 1, 1, "HEX2DEC(number)", "Converts a hexadecimal number to decimal."},
    {"HEX2OCT", 1, 2, "HEX2OCT(number, [places])", "Converts a hexadecimal number to octal."},
    {"OCT2BIN", 1, 2, "OCT2BIN(number, [places])", "Converts an octal number to binary."},
    {"OCT2DEC", 1, 1, "OCT2DEC(number)", "Converts an octal number to decimal."},
    {"OCT2HEX", 1, 2, "OCT2HEX(number, [places])", "Converts an octal number to hexadecimal."},
    {"BITAND", 2, 2, "BITAND(number1, number2)", "Bitwise AND of two non-negative integers."},
    {"BITOR", 2, 2, "BITOR(number1, number2)", "Bitwise OR of two non-negative integers."},
    {"BITXOR", 2, 2, "BITXOR(number1, number2)", "Bitwise exclusive OR of two non-negative integers."},
    {"BITLSHIFT", 2, 2, "BITLSHIFT(number, shift_amount)",
     "Shifts the bits of a number left (right for negative shifts)."},
    {"BITRSHIFT", 2, 2, "BITRSHIFT(number, shift_amount)",
     "Shifts the bits of a number right (left for negative shifts)."},
    {"CONVERT", 3, 3, "CONVERT(number, from_unit, to_unit)",
     "Converts a measurement from one unit to another."},
    {"DELTA", 1, 2, "DELTA(number1, [number2])", "Returns 1 when two numbers are equal, otherwise 0."},
    {"GESTEP", 1, 2, "GESTEP(number, [step])", "Returns 1 when a number is at least the step, otherwise 0."},
    {"ERF", 1, 2, "ERF(lower_limit, [upper_limit])",
     "Error function integrated from 0 to a limit, or between two limits."},
    {"ERF.PRECISE", 1, 1, "ERF.PRECISE(x)", "Error function integrated from 0 to x."},
    {"ERFC", 1, 1, "ERFC(x)", "Complementary error function, 1 - ERF(x)."},
    {"ERFC.PRECISE", 1, 1, "ERFC.PRECISE(x)", "Complementary error function, 1 - ERF(x)."},
    {"COMPLEX", 2, 3, "COMPLEX(real_num, i_num, [suffix])",
     "Builds a complex number as text from real and imaginary parts."},
    {"IMABS", 1, 1, "IMABS(inumber)", "Absolute value (modulus) of a complex number."},
    {"IMAGINARY", 1, 1, "IMAGINARY(inumber)", "Imaginary coefficient of a complex number."},
    {"IMREAL", 1, 1, "IMREAL(inumber)", "Real coefficient of a complex number."},
    {"IMARGUMENT", 1, 1, "IMARGUMENT(inumber)", "Angle of a complex number in radians."},
    {"IMCONJUGATE", 1, 1, "IMCONJUGATE(inumber)", "Complex conjugate of a complex number."},
    {"IMCOS", 1, 1, "IMCOS(inumber)", "Cosine of a complex number."},
    {"IMCOSH", 1, 1, "IMCOSH(inumber)", "Hyperbolic cosine of a complex number."},
    {"IMCOT", 1, 1, "IMCOT(inumber)", "Cotangent of a complex number."},
    {"IMCSC", 1, 1, "IMCSC(inumber)", "Cosecant of a complex number."},
    {"IMCSCH", 1, 1, "IMCSCH(inumber)", "Hyperbolic cosecant of a complex number."},
    {"IMDIV", 2, 2, "IMDIV(inumber1, inumber2)", "Quotient of two complex numbers."},
    {"IMEXP", 1, 1, "IMEXP(inumber)", "Exponential of a complex number."},
    {"IMLN", 1, 1, "IMLN(inumber)", "Natural logarithm of a complex number."},
    {"IMLOG10", 1, 1, "IMLOG10(inumber)", "Base-10 logarithm of a complex number."},
    {"IMLOG2", 1, 1, "IMLOG2(inumber)", "Base-2 logarithm of a complex number."},
    {"IMLOG", 2, 2, "IMLOG(value, base)", "Complex logarithm with a positive real base other than one."},
    {"IMTANH", 1, 1, "IMTANH(value)", "Hyperbolic tangent of a complex number."},
    {"IMCOTH", 1, 1, "IMCOTH(value)", "Hyperbolic cotangent of a complex number."},
    {"IMPOWER", 2, 2, "IMPOWER(inumber, number)", "Raises a complex number to a power."},
    {"IMPRODUCT", 1, kAny, "IMPRODUCT(inumber1, [inumber2], ...)", "Product of complex numbers."},
    {"IMSEC", 1, 1, "IMSEC(inumber)", "Secant of a complex number."},
    {"IMSECH", 1, 1, "IMSECH(inumber)", "Hyperbolic secant of a complex number."},
    {"IMSIN", 1, 1, "IMSIN(inumber)", "Sine of a complex number."},
    {"IMSINH", 1, 1, "IMSINH(inumber)", "Hyperbolic sine of a complex number."},
    {"IMSQRT", 1, 1, "IMSQRT(inumber)", "Square root of a complex number."},
    {"IMSUB", 2, 2, "IMSUB(inumber1, inumber2)", "Difference of two complex numbers."},
    {"IMSUM", 1, kAny, "IMSUM(inumber1, [inumber2], ...)", "Sum of complex numbers."},
    {"IMTAN", 1, 1, "IMTAN(inumber)", "Tangent of a complex number."},
    {"BESSELJ", 2, 2, "BESSELJ(x, n)", "Bessel function of the first kind, J_n(x)."},
    {"BESSELY", 2, 2, "BESSELY(x, n)", "Bessel function of the second kind, Y_n(x)."},
    {"BESSELI", 2, 2, "BESSELI(x, n)", "Modified Bessel function of the first kind, I_n(x)."},
    {"BESSELK", 2, 2, "BESSELK(x, n)", "Modified Bessel function of the second kind, K_n(x)."},
};

// Stops the build when a row is added or lost by accident; a wanted change has to raise or lower
// this number too. It counts rows and does not compare names with the group tables.
static_assert(std::size(kRows) == 57);

// IMSUM and IMPRODUCT walk their arrays themselves; every other argument is
// lifted element by element.
bool takes_arrays_whole(std::string_view name) { return name == "IMSUM" || name == "IMPRODUCT"; }

}  // namespace

// Makes a new vector on each call, with one entry per row, so the caller owns the result and can
// change it without touching the table.
std::vector<FunctionSpec> engineering_functions() {
  std::vector<FunctionSpec> rows;
  // The final size is known, so the vector does not have to move its entries while it grows.
  rows.reserve(std::size(kRows));
  for (const Row& row : kRows) {
    // The argument kind is a list of one entry, chosen by name: Array for IMSUM and IMPRODUCT,
    // whose fold has to see blanks and runs of equal cells itself, and Scalar for the other 55.
    // The lookup runs once per row here, so a body is tied to its name when the list is built, not
    // when a formula is computed.
    rows.push_back(family_row(row.name, {takes_arrays_whole(row.name) ? ArgKind::Array : ArgKind::Scalar},
                              row.min_args, row.max_args, FunctionCategory::Engineering, row.signature,
                              row.description, find_engineering_impl(row.name)));
  }
  return rows;
}

}  // namespace tabloom::functions
