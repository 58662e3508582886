// PNG and JPEG headers read for the cell-picture size rule.
#include "package/richdata/internal/image_check.h"

namespace tabloom::package {
namespace {

// The bytes are widened before shifting, because a byte of 0x80 or more shifted by 24 would
// overflow a signed int.
std::uint32_t be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// C4, C8 and CC lie in the same range but do not start a frame, so they are left out.
bool is_frame_marker(std::uint8_t m) {
  return (m >= 0xC0 && m <= 0xC3) || (m >= 0xC5 && m <= 0xC7) || (m >= 0xC9 && m <= 0xCB) ||
         (m >= 0xCD && m <= 0xCF);
}

std::optional<ImageSize> png_size(std::span<const std::uint8_t> b) {
  static constexpr std::uint8_t kSig[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A,
                                          0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52};
  // A PNG signature and its complete first chunk take 8 + 25 = 33 bytes, which also covers the
  // reads up to byte 23.
  if (b.size() <= 32) return std::nullopt;
  for (std::size_t i = 0; i < sizeof kSig; ++i) {
    if (b[i] != kSig[i]) return std::nullopt;
  }
  return ImageSize{be32(b.data() + 16), be32(b.data() + 20)};
}

}  // namespace

std::optional<ImageSize> read_jpeg_dimensions(std::span<const std::uint8_t> b) {
  std::size_t i = 2;
  auto u16 = [&](std::size_t at) -> std::optional<std::uint32_t> {
    if (at + 2 > b.size()) return std::nullopt;
    return (static_cast<std::uint32_t>(b[at]) << 8) | b[at + 1];
  };
  while (true) {
    if (i >= b.size() || b[i] != 0xFF) return std::nullopt;
    while (i < b.size() && b[i] == 0xFF) ++i;
    if (i >= b.size()) return std::nullopt;
    const std::uint8_t m = b[i];
    if (m == 0xD9 || m == 0xDA) return std::nullopt;
    // These markers stand alone with no length field, so only the marker byte is skipped.
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      ++i;
      continue;
    }
    // Here i is at the marker byte and the length follows it. The length counts its own two bytes,
    // so a value below 2 is invalid.
    const auto len = u16(i + 1);
    if (!len || *len < 2 || i + 1 + *len > b.size()) return std::nullopt;
    // Eight bytes hold the length, precision, height, width and component count. Height is stored
    // before width.
    if (is_frame_marker(m) && *len >= 8) {
      const auto height = u16(i + 4);
      const auto width = u16(i + 6);
      if (!height || !width) return std::nullopt;
      return ImageSize{*width, *height};
    }
    // Moves to the next marker: a marker byte at 3 with length 16 leads to 3 + 1 + 16 = 20.
    i = i + 1 + *len;
  }
}

std::optional<ImageInfo> check_cell_picture_image(std::span<const std::uint8_t> bytes) {
  std::optional<ImageSize> size;
  ImageInfo info;
  if ((size = png_size(bytes))) {
    info = {"image/png", "png"};
  } else if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8 && (size = read_jpeg_dimensions(bytes))) {
    info = {"image/jpeg", "jpeg"};
  } else {
    return std::nullopt;
  }
  if (size->width < 1 || size->width > kMaxPictureSide || size->height < 1 || size->height > kMaxPictureSide) {
    return std::nullopt;
  }
  // The side limit alone would let through 8192 x 8192, or 67,108,864 pixels. A 4000 x 4000
  // picture is exactly at this limit and passes.
  if (std::uint64_t{size->width} * size->height > kMaxPicturePixels) return std::nullopt;
  return info;
}

}  // namespace tabloom::package
