// The Hangul syllables of the Korean national character set (KS X 1001):
// the 2,350 that nearly all modern Korean text uses, of the 11,172 that
// Unicode encodes. Included only by the shell's sources.
#pragma once

#include <cstdint>
#include <span>

namespace tabloom::gui {

std::span<const std::uint16_t> common_hangul_syllables();

}  // namespace tabloom::gui
