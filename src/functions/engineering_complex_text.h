// The text form of complex numbers: reading texts such as 3+4i, -2.5j or
// 1E-5-i into a pair and its suffix letter, and writing a pair back with
// both parts rounded to 15 significant digits in the General number form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/value.h"
#include "functions/complex.h"

namespace tabloom::functions {

// A complex operand: the pair and the suffix letter of its text ('i' or
// 'j'), or 0 for a plain number, an empty value or a text without suffix.
struct ComplexOperand {
  Complex z;
  char suffix = 0;
  bool operator==(const ComplexOperand&) const = default;
};

// A real part of a complex text: digits, "+", "-", "." and "E"/"e" only (no
// white space), read as a decimal number with optional sign, point and
// exponent; none otherwise. A reading too large for a double is none; one
// too small is 0.
std::optional<double> parse_complex_part(std::string_view text);

// The text itself, neither trimmed nor case-folded: a plain real number, or
// a body ending in "i" or "j" split at its last sign that is not an
// exponent's; #NUM! for a text that is no complex number.
core::CellResult<ComplexOperand> parse_complex_text(std::string_view text);

// Numbers and empty values are real; texts are parsed; a logical gives
// #VALUE!; an error is returned; an array stands for its first element.
core::CellResult<ComplexOperand> value_to_complex(const core::Value& value);

// No suffix yields to the other; 'i' against 'j' gives #VALUE!.
core::CellResult<char> merge_suffix(char a, char b);

// 3+4i, 3-i, -i, 2.5j, 0 or 7: each part rounded to 15 significant digits
// and written in General form; #NUM! when a part is not finite.
core::CellResult<std::string> format_complex(Complex z, char letter);

}  // namespace tabloom::functions
