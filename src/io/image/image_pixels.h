// PNG and JPEG pictures decoded into 8-bit RGBA pixels for printing, scaled
// down while they are read so that only the smaller picture and one row are
// held, under limits on the encoded size, the pixel count and the memory the
// decoder may take.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace tabloom::io {

struct PixelDecodeLimits {
  std::uint64_t max_encoded_bytes = 16u << 20;
  std::uint32_t max_width = 8192;   // of the picture as stored
  std::uint32_t max_height = 8192;
  std::uint64_t max_pixels = 16'000'000;
  std::uint64_t max_decoder_bytes = 64u << 20;  // held by the decoder at once
};

struct DecodedPixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width × height × 4, rows top to bottom
};

// The size a picture of w × h takes to fit within max_w × max_h (each at
// least 1), keeping its aspect ratio; never larger than the picture.
std::pair<std::uint32_t, std::uint32_t> fit_within(std::uint32_t w, std::uint32_t h, std::uint32_t max_w,
                                                   std::uint32_t max_h);

// The picture fitted within max_width × max_height pixels (box-averaged
// when it is larger); none for data that is not a PNG or JPEG, breaks a
// limit or fails to decode.
std::optional<DecodedPixels> decode_image_pixels(std::span<const std::uint8_t> bytes, const PixelDecodeLimits& limits,
                                                 std::uint32_t max_width, std::uint32_t max_height);

}  // namespace tabloom::io
