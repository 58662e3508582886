// Whole-image decoding of PNG (libpng's simplified reader) and JPEG
// (libjpeg) under width, height and memory limits.
#include "io/image/image_decode.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace tabloom::io {

namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t kJpegSignature[] = {0xFF, 0xD8, 0xFF};
// A progressive JPEG may hold any number of scans, each a pass over the
// whole image; real files use a dozen or so.
constexpr int kMaxJpegScans = 1000;

bool starts_with(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
  if (bytes.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (bytes[i] != prefix[i]) return false;
  return true;
}

bool size_within(std::uint64_t width, std::uint64_t height, const ImageDecodeLimits& limits) {
  return width >= 1 && height >= 1 && width <= limits.max_width && height <= limits.max_height;
}

bool png_decodes(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
    png_image_free(&image);
    return false;
  }
  const std::uint64_t buffer = std::uint64_t{image.width} * image.height * 4;
  if (!size_within(image.width, image.height, limits) || buffer > limits.max_bytes) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(buffer);
  const bool done = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
  const bool failed = (image.warning_or_error & PNG_IMAGE_ERROR) != 0;
  png_image_free(&image);
  return done && !failed;
}

struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jpeg_fail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1); }

void jpeg_silent(j_common_ptr, int) {}

void jpeg_count_scans(j_common_ptr info) {
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxJpegScans) jpeg_fail(info);
}

// Only plain C objects live in this frame, so that a jump out of the
// library leaves nothing to destroy; libjpeg's pools hold the row buffer
// and count against max_memory_to_use.
bool jpeg_decodes(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits) {
  jpeg_decompress_struct info;
  JpegFailure failure;
  jpeg_progress_mgr progress;
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = jpeg_fail;
  failure.manager.emit_message = jpeg_silent;
  if (setjmp(failure.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = static_cast<long>(limits.max_bytes);
  progress.progress_monitor = jpeg_count_scans;
  info.progress = &progress;
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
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
  if (starts_with(bytes, kPngSignature)) return ImageKind::Png;
  if (starts_with(bytes, kJpegSignature)) return ImageKind::Jpeg;
  return std::nullopt;
}

bool decodes_within(ImageKind kind, std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits) {
  return kind == ImageKind::Png ? png_decodes(bytes, limits) : jpeg_decodes(bytes, limits);
}

}  // namespace tabloom::io
