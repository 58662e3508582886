// PNG and JPEG images checked by decoding them whole under size and memory
// limits, for images taken from files that a feature must know are sound.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tabloom::io {

enum class ImageKind : std::uint8_t { Png, Jpeg };

// The kind from the leading bytes: the PNG signature or FF D8 FF.
std::optional<ImageKind> image_kind_of(std::span<const std::uint8_t> bytes);

struct ImageDecodeLimits {
  std::uint32_t max_width = 0;
  std::uint32_t max_height = 0;
  std::uint64_t max_bytes = 0;  // held by the decoder at once
};

// True when the whole image decodes as `kind` within the limits; the pixels
// are discarded.
bool decodes_within(ImageKind kind, std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits);

}  // namespace tabloom::io
