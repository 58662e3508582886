// Picture bytes for the object tests: real PNG files of a size, and PNG
// headers that only declare a size (what the header checks read).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "io/image/png_encode.h"

namespace tabloom::engine::picture_bytes {

// A decodable PNG of the size, every byte `shade`.
inline std::string png_of(std::uint32_t w, std::uint32_t h, std::uint8_t shade = 0x7F) {
  const std::vector<std::uint8_t> pixels(std::size_t{w} * h * 4, shade);
  const std::optional<std::vector<std::uint8_t>> png = io::encode_png_rgba(pixels, w, h);
  EXPECT_TRUE(png.has_value());
  return png ? std::string(png->begin(), png->end()) : std::string();
}

// Only the signature and the IHDR size.
inline std::string png_header_of(std::uint32_t w, std::uint32_t h) {
  std::string out("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (std::uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
  out.append("\x08\x06\0\0\0", 5);
  return out;
}

}  // namespace tabloom::engine::picture_bytes
