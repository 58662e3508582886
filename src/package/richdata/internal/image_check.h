// The image check of cell pictures: a PNG or JPEG whose size, read from its
// header, is 1 to 8,192 pixels per side and at most 16 million pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tabloom::package {

// The bytes of cell pictures one workbook may carry, read or written.
inline constexpr std::uint64_t kPictureBudget = 134'217'728;

struct ImageInfo {
  std::string mime;       // "image/png" or "image/jpeg"
  std::string extension;  // "png" or "jpeg"
  bool operator==(const ImageInfo&) const = default;
};

struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const ImageSize&) const = default;
};

inline constexpr std::uint32_t kMaxPictureSide = 8192;
inline constexpr std::uint64_t kMaxPicturePixels = 16'000'000;

// None unless the bytes are such a PNG or JPEG.
std::optional<ImageInfo> check_cell_picture_image(std::span<const std::uint8_t> bytes);

// The size in the first frame header of a JPEG, scanning its marker
// segments from byte 2; none when a scan or the end of the image comes first
// or a segment runs past the data.
std::optional<ImageSize> read_jpeg_dimensions(std::span<const std::uint8_t> bytes);

}  // namespace tabloom::package
