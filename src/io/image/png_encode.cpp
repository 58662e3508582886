// PNG encoding over libpng's simplified writer, which keeps its error
// handling (setjmp) inside the library.
#include "io/image/png_encode.h"

#include <cstddef>
#include <limits>

#include <png.h>

namespace tabloom::io {

std::optional<std::vector<std::uint8_t>> encode_png_rgba(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                         std::uint32_t height) {
  if (width == 0 || height == 0) return std::nullopt;
  // The writer takes the row stride as a signed 32-bit count of components;
  // below that bound stride x height cannot overflow 64 bits.
  constexpr std::uint64_t kMaxStride = static_cast<std::uint64_t>(std::numeric_limits<png_int_32>::max());
  const std::uint64_t stride = std::uint64_t{width} * 4;
  if (stride > kMaxStride) return std::nullopt;
  if (pixels.size() != stride * height) return std::nullopt;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // A first call with no buffer measures the file.
  if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), static_cast<png_int_32>(stride), nullptr) ==
          0 ||
      size == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  std::vector<std::uint8_t> out(size);
  if (png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), static_cast<png_int_32>(stride),
                                nullptr) == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

}  // namespace tabloom::io
