// PNG and JPEG test images through libpng's simplified writer and libjpeg,
// and PNG pixels through its simplified reader.
#include "image_fixtures.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace tabloom::io::testing {

namespace {

// Builds image files in memory and reads PNGs back. The PNG makers use two libpng interfaces: the
// simplified one for flat colour, and the row writer where interlacing must be chosen. The row
// writer sends its output through a callback into a vector, while the JPEG maker lets libjpeg
// allocate the buffer and copies it out. Failures that libpng reports come back as an empty vector
// or nullopt, so callers check the result.
void push_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Inserts a "prVt" chunk of `size` zero bytes after the IHDR chunk (which
// ends at byte 33).
void insert_private_chunk(std::vector<std::uint8_t>& png, std::size_t size) {
  // The length field counts only the data, while the CRC covers type and data; hence the checksum
  // starts 4 bytes in and runs for 4 + size bytes.
  std::vector<std::uint8_t> chunk;
  push_be32(chunk, static_cast<std::uint32_t>(size));
  const std::string type = "prVt";
  chunk.insert(chunk.end(), type.begin(), type.end());
  chunk.resize(chunk.size() + size, 0);
  const uLong crc = crc32(0L, chunk.data() + 4, static_cast<uInt>(4 + size));
  push_be32(chunk, static_cast<std::uint32_t>(crc));
  png.insert(png.begin() + 33, chunk.begin(), chunk.end());
}

// libpng calls this with successive pieces of the file; the io pointer is the vector given to
// png_set_write_fn.
void append_written(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// A null flush function would make libpng use its stdio default, which takes the io pointer for a
// FILE.
void flush_nothing(png_structp) {}

}  // namespace

std::vector<std::uint8_t> make_rgba_png(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                        bool interlaced) {
  std::vector<std::uint8_t> out;
  // Widening before the product keeps it from wrapping at 32 bits.
  if (rgba.size() != std::size_t{width} * height * 4) return out;
  std::vector<png_bytep> rows(height);
  for (std::uint32_t y = 0; y < height; ++y)
    rows[y] = const_cast<png_bytep>(rgba.data() + std::size_t{y} * width * 4);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // A null info also covers a null png, so png_jmpbuf is reached only with a live struct. A later
  // libpng error jumps back here with a nonzero value; the vectors are declared above so that the
  // jump skips no destructor.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, append_written, flush_nothing);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The row pointers refer to the caller's pixels, which must outlive the write. png_write_png
  // runs the Adam7 passes itself.
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<std::uint8_t> make_png(std::uint32_t width, std::uint32_t height, std::uint8_t shade,
                                   std::size_t padding) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  // The shade fills alpha too, so the default of 0 gives fully transparent pixels.
  const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, shade);
  png_alloc_size_t size = 0;
  // With no buffer, this call only works out the size that the second call needs.
  if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr) == 0) return {};
  std::vector<std::uint8_t> out(size);
  if (png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr) == 0) return {};
  out.resize(size);
  if (padding > 0) insert_private_chunk(out, padding);
  return out;
}

std::vector<std::uint8_t> make_jpeg(std::uint32_t width, std::uint32_t height, std::uint8_t shade,
                                    bool progressive) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // The error manager must be in place before jpeg_create_compress, which may already report
  // through it.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  if (progressive) {
    // Sampling factors of 1 replace the defaults, which halve chroma both ways; this must follow
    // jpeg_set_defaults and precede the start of compression.
    for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_simple_progression(&info);
  }
  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3, shade);
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // Buffer and size are final only after jpeg_finish_compress. The library allocated the buffer
  // with malloc, so it is copied and then freed here.
  std::vector<std::uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

std::optional<DecodedImage> decode_png_rgba(std::span<const std::uint8_t> png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return std::nullopt;
  // The format is set between the two read steps: it fixes both the conversion and the size that
  // PNG_IMAGE_SIZE gives.
  image.format = PNG_FORMAT_RGBA;
  DecodedImage out;
  out.width = image.width;
  out.height = image.height;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

}  // namespace tabloom::io::testing
