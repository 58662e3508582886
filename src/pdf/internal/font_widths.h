// The generated width tables of the proportional standard fonts.
#pragma once

#include <array>
#include <cstdint>

namespace tabloom::pdf::internal {

// Advance widths in 1/1000 em of the character codes 32..126.
using WidthTable = std::array<std::uint16_t, 95>;

extern const WidthTable kHelveticaWidths;
extern const WidthTable kHelveticaBoldWidths;
extern const WidthTable kTimesRomanWidths;
extern const WidthTable kTimesBoldWidths;

}  // namespace tabloom::pdf::internal
