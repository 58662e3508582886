// Decoding to RGBA for printing: libpng and libjpeg read row by row into a
// box filter that keeps one row of sums, so a large picture shrinks to its
// printed size without being held whole (an interlaced PNG is the one case
// held whole, within the decoder's memory limit).
#include "io/image/image_pixels.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <jpeglib.h>
#include <png.h>

#include "io/image/image_decode.h"
#include "io/image/image_header.h"
#include "io/image/internal/decoder_support.h"

namespace tabloom::io {

namespace {

// Source rows in, the smaller picture out: each target pixel is the mean of
// the source pixels that fall into it.
struct RowShrinker {
  std::uint32_t src_w = 0, src_h = 0, dst_w = 0, dst_h = 0;
  std::vector<std::uint32_t> sums;    // dst_w × 4
  std::vector<std::uint32_t> counts;  // dst_w
  std::uint32_t row = 0;              // source rows seen
  std::uint32_t dst_row = 0;
  std::vector<std::uint8_t>* out = nullptr;

  void flush() {
    if (dst_row >= dst_h) return;
    std::uint8_t* o = out->data() + std::size_t{dst_row} * dst_w * 4;
    for (std::uint32_t x = 0; x < dst_w; ++x) {
      const std::uint32_t n = std::max<std::uint32_t>(counts[x], 1);
      for (int c = 0; c < 4; ++c) o[x * 4 + c] = static_cast<std::uint8_t>((sums[x * 4 + c] + n / 2) / n);
    }
    std::fill(sums.begin(), sums.end(), 0);
    std::fill(counts.begin(), counts.end(), 0);
  }

  void push(const std::uint8_t* rgba) {
    if (row >= src_h) return;
    const auto target = static_cast<std::uint32_t>(std::uint64_t{row} * dst_h / src_h);
    if (target != dst_row) {
      flush();
      dst_row = target;
    }
    for (std::uint32_t x = 0; x < src_w; ++x) {
      const auto tx = static_cast<std::uint32_t>(std::uint64_t{x} * dst_w / src_w);
      for (int c = 0; c < 4; ++c) sums[tx * 4 + c] += rgba[x * 4 + c];
      ++counts[tx];
    }
    ++row;
  }

  bool finish() {
    if (row != src_h) return false;
    flush();
    return true;
  }
};

// Everything C++ lives in the caller: a jump out of the library passes no
// destructor. `row` holds one row of 4 × width bytes; `whole` (for an
// interlaced picture) 4 × width × height bytes, or is null.
[[gnu::noinline]] bool png_rows_into(std::span<const std::uint8_t> bytes, const PixelDecodeLimits& limits,
                                     std::uint32_t width, std::uint32_t height, png_bytep row, png_bytep whole,
                                     std::uint64_t whole_size, RowShrinker* shrink) {
  PngBudget budget{0, limits.max_decoder_bytes};
  PngSource source{bytes.data(), bytes.size(), 0};
  png_structp png = nullptr;
  png_infop info = nullptr;
  if (!png_open_reader(budget, png, info)) return false;
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_read_within(png, source, limits.max_width, limits.max_height, limits.max_decoder_bytes);
  png_read_info(png, info);
  if (png_get_image_width(png, info) != width || png_get_image_height(png, info) != height)
    png_error(png, "size differs from the header");
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::size_t{width} * 4) png_error(png, "unexpected row layout");
  if (passes > 1 && (whole == nullptr || whole_size < std::uint64_t{width} * height * 4))
    png_error(png, "interlaced picture too large");
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_bytep target = passes > 1 ? whole + std::size_t{y} * width * 4 : row;
      png_read_row(png, target, nullptr);
      if (passes == 1) shrink->push(row);
    }
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  if (passes > 1)
    for (std::uint32_t y = 0; y < height; ++y) shrink->push(whole + std::size_t{y} * width * 4);
  return true;
}

bool png_interlaced(std::span<const std::uint8_t> bytes) {
  // The IHDR interlace byte follows the signature, the chunk head and 12 bytes of fields.
  return bytes.size() > 28 && bytes[28] != 0;
}


[[gnu::noinline]] bool jpeg_rows_into(std::span<const std::uint8_t> bytes, const PixelDecodeLimits& limits,
                                      std::uint32_t width, std::uint32_t height, RowShrinker* shrink) {
  jpeg_decompress_struct info;
  JpegFailure failure;
  jpeg_progress_mgr progress;
  jpeg_route_errors(info, failure);
  if (setjmp(failure.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_read_from(info, progress, limits.max_decoder_bytes, bytes);
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width != width || info.image_height != height) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  if (info.output_width != width || info.output_height != height || info.output_components != 4) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  JSAMPARRAY row =
      (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, width * 4, 1);
  while (info.output_scanline < info.output_height) {
    if (jpeg_read_scanlines(&info, row, 1) != 1) break;
    shrink->push(row[0]);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> fit_within(std::uint32_t w, std::uint32_t h, std::uint32_t max_w,
                                                   std::uint32_t max_h) {
  max_w = std::max<std::uint32_t>(max_w, 1);
  max_h = std::max<std::uint32_t>(max_h, 1);
  if (w == 0 || h == 0) return {0, 0};
  if (w <= max_w && h <= max_h) return {w, h};
  const double k = std::min(static_cast<double>(max_w) / w, static_cast<double>(max_h) / h);
  const auto tw = static_cast<std::uint32_t>(std::clamp(std::round(w * k), 1.0, static_cast<double>(max_w)));
  const auto th = static_cast<std::uint32_t>(std::clamp(std::round(h * k), 1.0, static_cast<double>(max_h)));
  return {tw, th};
}

std::optional<DecodedPixels> decode_image_pixels(std::span<const std::uint8_t> bytes, const PixelDecodeLimits& limits,
                                                 std::uint32_t max_width, std::uint32_t max_height) {
  if (bytes.size() > limits.max_encoded_bytes) return std::nullopt;
  const std::optional<ImageKind> kind = image_kind_of(bytes);
  if (!kind) return std::nullopt;
  const std::optional<HeaderImageSize> size =
      image_size_from_header(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!size || size->width == 0 || size->height == 0 || size->width > limits.max_width ||
      size->height > limits.max_height || std::uint64_t{size->width} * size->height > limits.max_pixels) {
    return std::nullopt;
  }
  const auto [tw, th] = fit_within(size->width, size->height, max_width, max_height);
  DecodedPixels out;
  out.width = tw;
  out.height = th;
  out.rgba.assign(std::size_t{tw} * th * 4, 0);
  RowShrinker shrink;
  shrink.src_w = size->width;
  shrink.src_h = size->height;
  shrink.dst_w = tw;
  shrink.dst_h = th;
  shrink.sums.assign(std::size_t{tw} * 4, 0);
  shrink.counts.assign(tw, 0);
  shrink.out = &out.rgba;
  bool ok = false;
  if (*kind == ImageKind::Png) {
    std::vector<png_byte> row(std::size_t{size->width} * 4);
    std::vector<png_byte> whole;
    const std::uint64_t whole_bytes = std::uint64_t{size->width} * size->height * 4;
    if (png_interlaced(bytes)) {
      if (whole_bytes > limits.max_decoder_bytes) return std::nullopt;
      whole.resize(static_cast<std::size_t>(whole_bytes));
    }
    ok = png_rows_into(bytes, limits, size->width, size->height, row.data(), whole.empty() ? nullptr : whole.data(),
                       whole.size(), &shrink);
  } else {
    ok = jpeg_rows_into(bytes, limits, size->width, size->height, &shrink);
  }
  if (!ok || !shrink.finish()) return std::nullopt;
  return out;
}

}  // namespace tabloom::io
