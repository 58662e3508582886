// PNG encoding of straight 8-bit RGBA pixel buffers, for pictures the
// program draws itself (the fallback pictures of ink strokes).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tabloom::io {

// The PNG file (colour type RGBA, 8 bits per channel) of `width` x `height`
// pixels given row by row, four bytes a pixel without row padding. None when
// a size is 0, the buffer does not hold exactly that many pixels, or the
// encoder fails.
std::optional<std::vector<std::uint8_t>> encode_png_rgba(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                         std::uint32_t height);

}  // namespace tabloom::io
