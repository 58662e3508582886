// Fuzz target: pictures from outside (PNG and JPEG files, clipboard and
// package bytes). The kind comes from the signature alone, the size read
// from the header never runs past the bytes, a picture that decodes within
// the limits has a header size within them too, and pixels decoded for
// printing fit the size asked for and hold four bytes a pixel.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "fuzz_check.h"
#include "io/image/image_decode.h"
#include "io/image/image_header.h"
#include "io/image/image_pixels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<io::ImageKind> kind = io::image_kind_of(bytes);
  const bool png_signature = size >= 8 && text.substr(0, 8) == "\x89PNG\r\n\x1A\n";
  const bool jpeg_signature = size >= 3 && text.substr(0, 3) == "\xFF\xD8\xFF";
  FUZZ_CHECK(kind.has_value() == (png_signature || jpeg_signature), "kind " << kind.has_value());

  const std::optional<io::HeaderImageSize> header = io::image_size_from_header(text);
  if (png_signature) FUZZ_CHECK(header.has_value() == (size >= 24), "png header of " << size << " bytes");

  if (!kind) return 0;
  io::ImageDecodeLimits limits;
  limits.max_width = 2048;
  limits.max_height = 2048;
  limits.max_bytes = 64u << 20;
  if (io::decodes_within(*kind, bytes, limits) && header && *kind == io::ImageKind::Png) {
    FUZZ_CHECK(header->width <= limits.max_width && header->height <= limits.max_height,
               "decoded within the limits but the header says " << header->width << "x" << header->height);
  }
  io::PixelDecodeLimits pixel_limits;
  pixel_limits.max_width = 2048;
  pixel_limits.max_height = 2048;
  pixel_limits.max_pixels = 1u << 20;
  pixel_limits.max_decoder_bytes = 64u << 20;
  if (const auto pixels = io::decode_image_pixels(bytes, pixel_limits, 64, 48)) {
    FUZZ_CHECK(pixels->width >= 1 && pixels->width <= 64 && pixels->height >= 1 && pixels->height <= 48,
               "decoded to " << pixels->width << "x" << pixels->height);
    FUZZ_CHECK(pixels->rgba.size() == std::size_t{pixels->width} * pixels->height * 4, "pixel buffer size");
  }
  return 0;
}
