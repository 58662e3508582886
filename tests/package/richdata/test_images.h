// Image headers for the cell-picture tests: a PNG with any IHDR size, a JPEG
// made of given segments.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tabloom::package::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes png_image(std::uint32_t width, std::uint32_t height, std::size_t total_size = 45) {
  Bytes b = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52};
  for (std::uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  b.insert(b.end(), {0x08, 0x06, 0x00, 0x00, 0x00});
  if (b.size() < total_size) b.resize(total_size, 0);
  return b;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes jpeg_image(const Bytes& segments) { return concat({Bytes{0xFF, 0xD8}, segments, Bytes{0xFF, 0xD9}}); }

}  // namespace tabloom::package::testing
