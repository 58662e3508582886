// The picture size read from PNG and JPEG header bytes alone.
#include "io/image/image_header.h"

#include <gtest/gtest.h>

#include <string>

namespace tabloom::io {
namespace image_header_test {
namespace {

// Builds the smallest headers by hand and checks the size read from them, with no image library
// involved. PNG input is one fixed block of 24 bytes; JPEG input is the start marker followed by
// segments, joined in the order a test needs. Frame headers take height before width, as in the
// file, while the expected sizes are width first.
std::string png_head(std::uint32_t width, std::uint32_t height, std::string_view signature_rest = "\r\n\x1a\n") {
  std::string b = "\x89PNG" + std::string(signature_rest);
  // The explicit length of 8 keeps the zero bytes, at which a plain literal would end.
  b += std::string("\0\0\0\x0dIHDR", 8);
  for (std::uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xFF);
  }
  return b;
}

std::string segment(unsigned char marker, std::string payload) {
  // A JPEG segment length counts its own two bytes: a 14-byte payload is stored as 00 10.
  const std::size_t len = payload.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(len >> 8), static_cast<char>(len & 0xFF)} +
         payload;
}

// A frame header: precision, height, width, then one component.
std::string frame(unsigned char marker, std::uint16_t height, std::uint16_t width) {
  return segment(marker, std::string{'\x08', static_cast<char>(height >> 8), static_cast<char>(height & 0xFF),
                                     static_cast<char>(width >> 8), static_cast<char>(width & 0xFF), '\x01', '\x01',
                                     '\x11', '\x00'});
}

const std::string kSoi = "\xFF\xD8";

TEST(ImageSizeFromHeader, PngReadsTheHeaderFields) {
  const std::string png = png_head(640, 480);
  ASSERT_EQ(png.size(), 24u);
  EXPECT_EQ(image_size_from_header(png), (HeaderImageSize{640, 480}));
  // At 23 bytes the last byte of the height is missing.
  EXPECT_EQ(image_size_from_header(png.substr(0, 23)), std::nullopt);
  // Only the first four signature bytes have to match, and a height of zero is reported as it
  // stands.
  EXPECT_EQ(image_size_from_header(png_head(7, 0, "xxxx")), (HeaderImageSize{7, 0}));
}

TEST(ImageSizeFromHeader, JpegTakesTheFirstFrameHeader) {
  const std::string app0 = segment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
  EXPECT_EQ(image_size_from_header(kSoi + app0 + frame(0xC0, 480, 640) + "\xFF\xD9"), (HeaderImageSize{640, 480}));
  // 0xC4 lies among the frame markers but is a Huffman table; read as a frame, its zeros would
  // give a size of 0 × 0.
  const std::string dht = segment(0xC4, std::string(20, '\0'));
  // The second frame's 9 × 9 must not replace the first frame's size.
  EXPECT_EQ(image_size_from_header(kSoi + dht + frame(0xC2, 3, 5) + frame(0xC0, 9, 9)), (HeaderImageSize{5, 3}));
  // Stray bytes before a marker are skipped one at a time.
  EXPECT_EQ(image_size_from_header(kSoi + "\x00\x00" + frame(0xC1, 2, 4) + "x"), (HeaderImageSize{4, 2}));
}

TEST(ImageSizeFromHeader, AFrameHeaderNeedsOneByteAfterItsWidth) {
  // The frame marker's 0xFF, then nine bytes up to the width's end: not enough.
  const std::string cut = kSoi + frame(0xC0, 10, 20).substr(0, 9);
  EXPECT_EQ(image_size_from_header(cut), std::nullopt);
  // The added byte stands where the component count would be, yet its value does not matter.
  EXPECT_EQ(image_size_from_header(cut + "x"), (HeaderImageSize{20, 10}));
}

TEST(ImageSizeFromHeader, OtherFormatsHaveNoSize) {
  for (std::string_view bytes : {std::string_view(""), std::string_view("GIF89a\x10\x00\x10\x00xxxxxxxxxx"),
                                 std::string_view("BM6\x00\x00\x00xxxxxxxxxxxxxxxxxxxxxx"),
                                 std::string_view("RIFF\x10\x00\x00\x00WEBPVP8 xxxxxxxxxx")}) {
    EXPECT_EQ(image_size_from_header(bytes), std::nullopt) << bytes;
  }
}

}  // namespace
}  // namespace image_header_test
}  // namespace tabloom::io
