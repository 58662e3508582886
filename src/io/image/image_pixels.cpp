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
  // The target must be no larger than the source on either side, as fit_within ensures; otherwise
  // some target pixels would get no source pixel.
  std::uint32_t src_w = 0, src_h = 0, dst_w = 0, dst_h = 0;
  std::vector<std::uint32_t> sums;    // dst_w × 4
  // Source pixels added to each target column, over all the rows of the current target row.
  std::vector<std::uint32_t> counts;  // dst_w
  std::uint32_t row = 0;              // source rows seen
  std::uint32_t dst_row = 0;
  // Not owned. It must already hold dst_w × dst_h × 4 bytes, since flush writes into it without
  // growing it.
  std::vector<std::uint8_t>* out = nullptr;

  void flush() {
    if (dst_row >= dst_h) return;
    std::uint8_t* o = out->data() + std::size_t{dst_row} * dst_w * 4;
    for (std::uint32_t x = 0; x < dst_w; ++x) {
      const std::uint32_t n = std::max<std::uint32_t>(counts[x], 1);
      // Adding half the divisor rounds to the nearest value: a sum of 5 over 2 pixels gives (5 +
      // 1) / 2 = 3.
      for (int c = 0; c < 4; ++c) o[x * 4 + c] = static_cast<std::uint8_t>((sums[x * 4 + c] + n / 2) / n);
    }
    std::fill(sums.begin(), sums.end(), 0);
    std::fill(counts.begin(), counts.end(), 0);
  }

  void push(const std::uint8_t* rgba) {
    if (row >= src_h) return;
    // With 5 source rows and 2 target rows, rows 0 to 2 go to target 0, and rows 3 and 4 to target
    // 1. The product is 64-bit so that it cannot overflow.
    const auto target = static_cast<std::uint32_t>(std::uint64_t{row} * dst_h / src_h);
    if (target != dst_row) {
      // The sums still belong to the previous target row, so they must be written before dst_row
      // changes.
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
    // A picture that delivered too few rows is refused. Otherwise the last target row is still in
    // the sums, because push flushes only when the target row changes.
    if (row != src_h) return false;
    flush();
    return true;
  }
};

void push_shrunk_row(void* shrink, const std::uint8_t* rgba) { static_cast<RowShrinker*>(shrink)->push(rgba); }

bool png_interlaced(std::span<const std::uint8_t> bytes) {
  // The IHDR interlace byte follows the signature, the chunk head and 12 bytes of fields.
  return bytes.size() > 28 && bytes[28] != 0;
}


// Kept out of line so that the setjmp frame stays apart from the caller's vectors. The shrinker
// comes in by pointer and this frame holds no C++ object with a destructor for a jump to skip.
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
  // The caller sized its buffers from image_size_from_header, so libjpeg must report the same size
  // before any row is read.
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width != width || info.image_height != height) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  // The row buffer and push both count on exactly four bytes per pixel and on unscaled output.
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
  // A limit of 0 counts as 1, so a picture that is not empty keeps at least one pixel.
  max_w = std::max<std::uint32_t>(max_w, 1);
  max_h = std::max<std::uint32_t>(max_h, 1);
  if (w == 0 || h == 0) return {0, 0};
  if (w <= max_w && h <= max_h) return {w, h};
  // The smaller ratio fits both sides and keeps the shape: 4000 × 1000 into 1000 × 1000 gives
  // 0.25, so 1000 × 250.
  const double k = std::min(static_cast<double>(max_w) / w, static_cast<double>(max_h) / h);
  const auto tw = static_cast<std::uint32_t>(std::clamp(std::round(w * k), 1.0, static_cast<double>(max_w)));
  // A thin picture can round to nothing: 10000 × 1 into 100 × 100 gives a height of round(0.01) =
  // 0, which the clamp raises to 1.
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
  // The buffers below are sized from these numbers, so the limits are tested before anything is
  // allocated. The pixel count is multiplied in 64 bits.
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
      // Interlaced passes spread over the whole picture, so it needs a full RGBA copy: 2000 × 1000
      // pixels take 8,000,000 bytes, which must fit the decoder's limit.
      if (whole_bytes > limits.max_decoder_bytes) return std::nullopt;
      whole.resize(static_cast<std::size_t>(whole_bytes));
    }
    PngRowTarget target;
    target.rgba = true;
    target.width = size->width;
    target.height = size->height;
    target.row = row.data();
    target.row_size = row.size();
    // Null for a picture that is not interlaced, which needs just the single row buffer.
    target.whole = whole.empty() ? nullptr : whole.data();
    target.whole_size = whole.size();
    target.on_row = push_shrunk_row;
    target.sink = &shrink;
    ok = png_read_rows(bytes, limits.max_width, limits.max_height, limits.max_decoder_bytes, target);
  } else {
    ok = jpeg_rows_into(bytes, limits, size->width, size->height, &shrink);
  }
  // finish must run even after a successful decode, since it writes the last target row into out.
  if (!ok || !shrink.finish()) return std::nullopt;
  return out;
}

}  // namespace tabloom::io
