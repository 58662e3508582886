// The small steps that the engineering and date functions hand to their
// shared routines: the complex-number formulas of IMLOG2, IMLOG10,
// IMARGUMENT, IMCONJUGATE, IMCOT, IMCSC, IMSEC and IMTAN; the character and
// finiteness tests of complex-number texts; the places test and digit-text
// error of the base conversions; the BESSELY term lookup; and the leap-day
// test of YEARFRAC.
#pragma once

#include <cstdint>
#include <span>
#include <system_error>

#include "functions/args.h"
#include "functions/complex.h"

namespace tabloom::functions {

// Both parts of a natural logarithm divided by ln 2 (IMLOG2) or ln 10
// (IMLOG10), bit for bit the quotients; an error of the logarithm passes.
Complex imlog2_scaling(Complex ln_z);
Complex imlog10_scaling(Complex ln_z);
ComplexResult imlog2_step(Complex z);
ComplexResult imlog10_step(Complex z);

// atan2(im, re); #DIV/0! when both parts equal 0 (either sign).
ArgResult<double> imargument_step(Complex z);
// (re, -im): an imaginary part 0 becomes -0.
Complex imconjugate_step(Complex z);

// The quotient steps; every error (#NUM!) comes from complex_div.
ComplexResult imcot_step(Complex z);  // cos z / sin z
ComplexResult imcsc_step(Complex z);  // 1 / sin z
ComplexResult imsec_step(Complex z);  // 1 / cos z
ComplexResult imtan_step(Complex z);  // sin z / cos z

// True for the ASCII digits, '+', '-', '.', 'E' and 'e': the characters a
// plain real number inside a complex-number text may hold.
bool is_numeral_character(char32_t c);
// True when x is neither infinite nor NaN.
bool is_finite_number(double x);

// The places argument of the base conversions: x truncated, accepted when
// 1 <= t <= 10; otherwise (NaN too) #NUM!.
ArgResult<std::uint64_t> places_step(double x);
// The error of a failed integer parse of a digit text: #NUM! for any failure.
core::CellError digit_text_error(std::errc failure);

// Element k of the first-kind Bessel values; 0 past the end.
double bessel_term(std::span<const double> values, std::uint64_t k);

// Whether the 29 February at serial s lies within [lo, hi]: s truncated to a
// signed 64-bit integer (NaN 0, saturating at the type's limits).
bool leap_day_in_period(double s, std::int64_t lo, std::int64_t hi);

}  // namespace tabloom::functions
