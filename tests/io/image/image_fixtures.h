// Small PNG and JPEG files made with the image libraries, for the tests of
// code that checks images by decoding them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tabloom::io::testing {

// An RGBA PNG of one colour; `padding` bytes of a private ancillary chunk
// after the header make the file large without making the image larger.
std::vector<std::uint8_t> make_png(std::uint32_t width, std::uint32_t height, std::uint8_t shade = 0,
                                   std::size_t padding = 0);
// An 8-bit RGBA PNG of the pixels (width × height × 4 bytes, row by row),
// written interlaced (Adam7) or not with libpng's row writer.
std::vector<std::uint8_t> make_rgba_png(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                        bool interlaced);
// An RGB JPEG of one colour: baseline with subsampled chroma, or
// progressive at full chroma (whose decoder holds every coefficient).
std::vector<std::uint8_t> make_jpeg(std::uint32_t width, std::uint32_t height, std::uint8_t shade = 0,
                                    bool progressive = false);

// A PNG decoded to straight 8-bit RGBA pixels, for tests that look at what
// a picture shows.
struct DecodedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // row by row, four bytes a pixel

  // The four bytes of pixel (x, y), which must lie in the image.
  std::span<const std::uint8_t> pixel(std::uint32_t x, std::uint32_t y) const {
    return std::span<const std::uint8_t>(rgba).subspan((std::size_t{y} * width + x) * 4, 4);
  }
};
std::optional<DecodedImage> decode_png_rgba(std::span<const std::uint8_t> png);

}  // namespace tabloom::io::testing
