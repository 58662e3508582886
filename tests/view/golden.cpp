// PNG files of the view tests' pictures: written through the program's
// encoder, read back with libpng's simplified interface.
#include "golden.h"

#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "io/image/png_encode.h"

namespace tabloom::view::testing {

namespace {

// Writes rendered pictures to PNG files and compares them with stored golden pictures of the same
// name. matches_golden saves the current picture first, then either replaces the golden or reads
// it back and counts the differing pixels. File failures travel as false, an empty path or
// nullopt, and matches_golden turns a golden it cannot write or read into a test failure with a
// message.
bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

std::string write_picture(const std::string& name, const RasterImage& image) {
  const std::filesystem::path dir(YXO_VIEW_PICTURES_DIR);
  std::error_code ec;
  // The error_code overload reports failure without throwing; a missing directory then shows up as
  // a failed file write and an empty path.
  std::filesystem::create_directories(dir, ec);
  const auto png = io::encode_png_rgba(image.rgba, static_cast<std::uint32_t>(image.width),
                                       static_cast<std::uint32_t>(image.height));
  const std::string path = (dir / (name + ".png")).string();
  if (!png || !write_file(path, *png)) return "";
  return path;
}

std::optional<RasterImage> read_png(const std::string& path) {
  png_image img{};
  // libpng checks the version field, so it must be set before the read begins.
  img.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&img, path.c_str()) == 0) return std::nullopt;
  // Set after the header is read and before the pixels are: libpng then converts whatever layout
  // the file has to four bytes a pixel, which the buffer expects. A 10x4 picture fills 160 bytes.
  img.format = PNG_FORMAT_RGBA;
  RasterImage out(static_cast<int>(img.width), static_cast<int>(img.height), Rgba{});
  if (png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr) == 0) {
    png_image_free(&img);
    return std::nullopt;
  }
  return out;
}

::testing::AssertionResult matches_golden(const std::string& name, const RasterImage& image, int tolerance,
                                          std::size_t max_pixels) {
  const std::string written = write_picture(name, image);
  const std::string golden = std::string(YXO_VIEW_GOLDEN_DIR) + "/" + name + ".png";
  const char* update = std::getenv("YXO_UPDATE_GOLDEN");
  // Just the exact value "1" updates; "0" or "true" still compares.
  if (update != nullptr && std::string(update) == "1") {
    const auto png = io::encode_png_rgba(image.rgba, static_cast<std::uint32_t>(image.width),
                                         static_cast<std::uint32_t>(image.height));
    if (!png || !write_file(golden, *png)) return ::testing::AssertionFailure() << "cannot write " << golden;
    return ::testing::AssertionSuccess();
  }
  const auto expected = read_png(golden);
  if (!expected)
    return ::testing::AssertionFailure() << "no golden picture " << golden << " (this run's picture: " << written
                                         << "; YXO_UPDATE_GOLDEN=1 writes it)";
  const ImageDifference d = compare_images(image, *expected, tolerance);
  if (!d.same_size)
    return ::testing::AssertionFailure() << name << ": " << image.width << "x" << image.height << " against golden "
                                         << expected->width << "x" << expected->height;
  // The limit is inclusive: with max_pixels 5, five differing pixels pass and six fail.
  if (d.differing_pixels > max_pixels)
    return ::testing::AssertionFailure() << name << ": " << d.differing_pixels << " pixels differ (largest channel "
                                         << "difference " << d.max_channel_difference << "); see " << written;
  return ::testing::AssertionSuccess();
}

}  // namespace tabloom::view::testing
