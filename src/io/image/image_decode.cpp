// Whole-image decoding of PNG (libpng) and JPEG (libjpeg) under width,
// height and memory limits, the pixels discarded row by row.
#include "io/image/image_decode.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "io/image/internal/decoder_support.h"

namespace tabloom::io {

namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t kJpegSignature[] = {0xFF, 0xD8, 0xFF};

bool has_signature(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
  if (bytes.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (bytes[i] != prefix[i]) return false;
  return true;
}

bool size_within(std::uint64_t width, std::uint64_t height, const ImageDecodeLimits& limits) {
  return width >= 1 && height >= 1 && width <= limits.max_width && height <= limits.max_height;
}

bool png_decodes(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits) {
  // The widest row the limits allow: 16-bit RGBA, 8 bytes a pixel.
  std::vector<png_byte> row(std::size_t{limits.max_width} * 8);
  PngRowTarget target;
  target.row = row.data();
  target.row_size = row.size();
  return png_read_rows(bytes, limits.max_width, limits.max_height, limits.max_bytes, target);
}


// Only plain C objects live in this frame, so that a jump out of the
// library leaves nothing to destroy; libjpeg's pools hold the row buffer
// and count against max_memory_to_use.
bool jpeg_decodes(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits) {
  jpeg_decompress_struct info;
  JpegFailure failure;
  jpeg_progress_mgr progress;
  jpeg_route_errors(info, failure);
  if (setjmp(failure.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_read_from(info, progress, limits.max_bytes, bytes);
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
      !size_within(info.image_width, info.image_height, limits)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  const JDIMENSION stride = info.output_width * static_cast<JDIMENSION>(info.output_components);
  JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, stride, 1);
  while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, row, 1);
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

std::optional<ImageKind> image_kind_of(std::span<const std::uint8_t> bytes) {
  if (has_signature(bytes, kPngSignature)) return ImageKind::Png;
  if (has_signature(bytes, kJpegSignature)) return ImageKind::Jpeg;
  return std::nullopt;
}

bool decodes_within(ImageKind kind, std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits) {
  return kind == ImageKind::Png ? png_decodes(bytes, limits) : jpeg_decodes(bytes, limits);
}

}  // namespace tabloom::io
