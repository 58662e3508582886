// Reading a picture's size from its header bytes alone.
#include "io/image/image_header.h"

namespace tabloom::io {

namespace {

// Reads a picture's size from big-endian fields at known offsets, choosing PNG or JPEG by the
// leading bytes. The byte helpers do no bounds checks, so image_size_from_header and jpeg_size
// test the length before they read.
std::uint32_t byte_at(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

std::uint32_t be16(std::string_view bytes, std::size_t i) { return byte_at(bytes, i) << 8 | byte_at(bytes, i + 1); }

std::uint32_t be32(std::string_view bytes, std::size_t i) { return be16(bytes, i) << 16 | be16(bytes, i + 2); }

bool is_start_of_frame(std::uint32_t marker) {
  // The three excluded markers lie in the same range but carry no frame size.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<HeaderImageSize> jpeg_size(std::string_view bytes) {
  std::size_t i = 2;
  // A frame header is read only when its nine bytes and one more exist.
  while (i + 9 < bytes.size()) {
    if (byte_at(bytes, i) != 0xFF) {
      ++i;
      continue;
    }
    const std::uint32_t marker = byte_at(bytes, i + 1);
    // The segment stores height before width, hence the swapped offsets.
    if (is_start_of_frame(marker)) return HeaderImageSize{be16(bytes, i + 7), be16(bytes, i + 5)};
    // The stored length counts its own two bytes but not the marker's two: a length of 16 at
    // offset 2 leads to offset 20.
    i += 2 + be16(bytes, i + 2);
  }
  return std::nullopt;
}

}  // namespace

std::optional<HeaderImageSize> image_size_from_header(std::string_view bytes) {
  if (bytes.size() >= 4 && bytes.substr(0, 4) == std::string_view("\x89PNG", 4)) {
    if (bytes.size() < 24) return std::nullopt;
    return HeaderImageSize{be32(bytes, 16), be32(bytes, 20)};
  }
  if (bytes.size() >= 2 && byte_at(bytes, 0) == 0xFF && byte_at(bytes, 1) == 0xD8) return jpeg_size(bytes);
  return std::nullopt;
}

}  // namespace tabloom::io
