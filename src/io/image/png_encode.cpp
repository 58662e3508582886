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

  const auto write = [&](std::vector<std::uint8_t>& out, png_alloc_size_t& size) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    if (size == 0) size = PNG_IMAGE_PNG_SIZE_MAX(image);
    out.resize(size);
    const bool written = png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(),
                                                   static_cast<png_int_32>(stride), nullptr) != 0;
    png_image_free(&image);
    return written;
  };
  // One pass into a buffer of the encoder's upper bound: measuring first
  // would compress the whole image twice.
  std::vector<std::uint8_t> out;
  png_alloc_size_t size = 0;
  bool written = write(out, size);
  // A buffer found short (another zlib may exceed the bound) says what it needed.
  if (!written && size > out.size()) written = write(out, size);
  if (!written || size == 0) return std::nullopt;
  out.resize(size);
  return out;
}

}  // namespace tabloom::io
