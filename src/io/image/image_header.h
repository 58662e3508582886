// The pixel size of a PNG or JPEG picture read from its leading bytes,
// without decoding the picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tabloom::io {

struct HeaderImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const HeaderImageSize&) const = default;
};

// PNG (0x89 "PNG"): the IHDR width and height at bytes 16-23, as stored.
// JPEG (0xFF 0xD8): the first start-of-frame segment (0xC0-0xCF except
// 0xC4, 0xC8, 0xCC), other segments skipped by their length. None for
// anything else, or when the bytes end before the size.
std::optional<HeaderImageSize> image_size_from_header(std::string_view bytes);

}  // namespace tabloom::io
