// Small PNG and JPEG files made with the image libraries, for the tests of
// code that checks images by decoding them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tabloom::io::testing {

// An RGBA PNG of one colour; `padding` bytes of a private ancillary chunk
// after the header make the file large without making the image larger.
std::vector<std::uint8_t> make_png(std::uint32_t width, std::uint32_t height, std::uint8_t shade = 0,
                                   std::size_t padding = 0);
// An RGB JPEG of one colour: baseline with subsampled chroma, or
// progressive at full chroma (whose decoder holds every coefficient).
std::vector<std::uint8_t> make_jpeg(std::uint32_t width, std::uint32_t height, std::uint8_t shade = 0,
                                    bool progressive = false);

}  // namespace tabloom::io::testing
