// Fuzz target: pictures from outside (PNG and JPEG files, clipboard and
// package bytes). The kind comes from the signature alone, the size read
// from the header never runs past the bytes, and a picture that decodes
// within the limits has a header size within them too.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "fuzz_check.h"
#include "io/image/image_decode.h"
#include "io/image/image_header.h"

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
  return 0;
}
