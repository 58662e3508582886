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

// Row by row into the caller's buffer, overwritten row after row (each pass
// of an interlaced image too), so only the decoder's own memory counts. Only
// plain C objects live in this frame, so a jump out of the library leaves
// nothing to destroy; kept out of line so that none of the caller's join it.
[[gnu::noinline]] bool png_decode_rows(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits,
                                       png_bytep row, std::size_t row_size) {
  PngBudget budget{0, limits.max_bytes};
  PngSource source{bytes.data(), bytes.size(), 0};
  png_structp png = nullptr;
  png_infop info = nullptr;
  if (!png_open_reader(budget, png, info)) return false;
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_read_within(png, source, limits.max_width, limits.max_height, limits.max_bytes);
  png_read_info(png, info);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (png_get_rowbytes(png, info) > row_size) png_error(png, "row wider than the limit");
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool png_decodes(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits) {
  // The widest row the limits allow: 16-bit RGBA, 8 bytes a pixel.
  std::vector<png_byte> row(std::size_t{limits.max_width} * 8);
  return png_decode_rows(bytes, limits, row.data(), row.size());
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
