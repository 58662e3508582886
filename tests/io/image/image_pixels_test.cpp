// Pictures decoded to RGBA for printing: shrunk to fit while read (by box
// averages), PNG and JPEG, interlaced PNG, and every limit at its edge.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "io/image/image_decode.h"
#include "io/image/image_fixtures.h"
#include "io/image/image_pixels.h"
#include "io/image/png_encode.h"

namespace tabloom::io {
namespace {

// Checks the path from encoded bytes to a shrunken RGBA picture, and the PNG encoder in the other
// direction. Pictures come from the fixtures or from the encoder, are decoded into a box of a
// given size, and are compared by pixel or just by success. Interlaced files are checked against
// plain files of the same pixels, which should give identical output. The encoder's output is read
// back through libpng's own reader, so an error shared with the project's decoder cannot hide.
TEST(FitWithin, KeepsTheAspectAndNeverEnlarges) {
  // 3000 × 2000 in a 300 × 300 box is scaled by a tenth to 300 × 200. For 1000 × 1 in 10 × 10 the
  // height would be a hundredth, so it is raised to 1; a zero box also gives 1 × 1, but an empty
  // source stays 0 × 0.
  const struct {
    std::uint32_t w, h, mw, mh, ew, eh;
  } cases[] = {{3000, 2000, 300, 200, 300, 200}, {3000, 2000, 300, 300, 300, 200}, {100, 50, 300, 300, 100, 50},
               {1000, 1, 10, 10, 10, 1},         {5, 5, 0, 0, 1, 1},               {0, 5, 10, 10, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(fit_within(c.w, c.h, c.mw, c.mh), std::make_pair(c.ew, c.eh)) << c.w << "x" << c.h;
}

TEST(DecodeImagePixels, ShrinksByAveraging) {
  // Left half black, right half white: shrunk to 2 × 1, one of each.
  std::vector<std::uint8_t> px;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) px.insert(px.end(), {static_cast<std::uint8_t>(x < 4 ? 0 : 255), 0, 0, 255});
  const auto png = encode_png_rgba(px, 8, 4);
  // 8 × 4 fits a 2 × 2 box as 2 × 1, so each output pixel averages 4 × 4 source pixels. The colour
  // edge at x = 4 falls between the boxes, which makes the expected values exact.
  const auto out = decode_image_pixels(*png, PixelDecodeLimits{}, 2, 2);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->width, 2u);
  EXPECT_EQ(out->height, 1u);
  EXPECT_EQ(out->rgba, (std::vector<std::uint8_t>{0, 0, 0, 255, 255, 0, 0, 255}));
  // A box larger than the picture leaves it at its own size, so the pixels must come back
  // unchanged.
  const auto whole = decode_image_pixels(*png, PixelDecodeLimits{}, 100, 100);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->rgba, px);
}

TEST(DecodeImagePixels, JpegAndGreyPng) {
  const auto jpeg = decode_image_pixels(testing::make_jpeg(64, 32, 200), PixelDecodeLimits{}, 16, 16);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->width, 16u);
  EXPECT_EQ(jpeg->height, 8u);
  // JPEG is lossy, so colour gets a tolerance of 3; it stores no alpha, so alpha must be exactly
  // 255.
  EXPECT_NEAR(jpeg->rgba[0], 200, 3);
  EXPECT_EQ(jpeg->rgba[3], 255);
  const auto progressive = decode_image_pixels(testing::make_jpeg(40, 40, 90, true), PixelDecodeLimits{}, 40, 40);
  ASSERT_TRUE(progressive);
  // Pixel 41 of a 40-wide picture is (1, 1); times 4 gives its red byte.
  EXPECT_NEAR(progressive->rgba[4 * 41], 90, 3);
}

TEST(DecodeImagePixels, AnInterlacedPngShowsWhatThePlainOneShows) {
  // Every pixel different, on a size no Adam7 pass divides evenly.
  const std::uint32_t w = 13, h = 9;
  std::vector<std::uint8_t> px;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      px.insert(px.end(), {static_cast<std::uint8_t>(x * 19), static_cast<std::uint8_t>(y * 27),
                           static_cast<std::uint8_t>(x * y), static_cast<std::uint8_t>(255 - x - y)});
  const std::vector<std::uint8_t> plain = testing::make_rgba_png(px, w, h, false);
  const std::vector<std::uint8_t> interlaced = testing::make_rgba_png(px, w, h, true);
  ASSERT_FALSE(plain.empty());
  ASSERT_FALSE(interlaced.empty());
  // Identical files would make the comparison below prove nothing.
  ASSERT_NE(plain, interlaced);
  // The full size checks every pixel in its place, 4 × 4 checks the box averages, and 1 × 1 folds
  // all 117 pixels into one.
  for (const auto& [max_w, max_h] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{w, h}, {4, 4}, {1, 1}}) {
    const auto a = decode_image_pixels(plain, PixelDecodeLimits{}, max_w, max_h);
    const auto b = decode_image_pixels(interlaced, PixelDecodeLimits{}, max_w, max_h);
    ASSERT_TRUE(a) << max_w;
    ASSERT_TRUE(b) << max_w;
    EXPECT_EQ(b->width, a->width);
    EXPECT_EQ(b->height, a->height);
    EXPECT_EQ(b->rgba, a->rgba) << max_w;
    if (max_w == w) {
      EXPECT_EQ(b->rgba, px);
    }
  }
  // Limits equal to the picture's size pass; one column less, 12 for a width of 13, is refused.
  const ImageDecodeLimits check{w, h, 16u << 20};
  EXPECT_TRUE(decodes_within(ImageKind::Png, interlaced, check));
  EXPECT_TRUE(decodes_within(ImageKind::Png, plain, check));
  EXPECT_FALSE(decodes_within(ImageKind::Png, interlaced, ImageDecodeLimits{w - 1, h, 16u << 20}));
}

TEST(DecodeImagePixels, AnInterlacedPngIsHeldWholeWithinTheDecodersMemory) {
  const std::uint32_t side = 200;  // 160,000 bytes whole, far more than libpng itself takes
  std::vector<std::uint8_t> px(std::size_t{side} * side * 4);
  // The pattern repeats every 251 bytes, which does not divide the 800-byte row, so neighbouring
  // rows differ and a misplaced row shows.
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 7 % 251);
  const std::vector<std::uint8_t> plain = testing::make_rgba_png(px, side, side, false);
  const std::vector<std::uint8_t> interlaced = testing::make_rgba_png(px, side, side, true);
  PixelDecodeLimits limits;
  // This is exactly the 160,000 bytes of the whole picture, the most that may be held for it.
  limits.max_decoder_bytes = std::uint64_t{side} * side * 4;
  const auto whole = decode_image_pixels(interlaced, limits, 50, 50);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->rgba, decode_image_pixels(plain, limits, 50, 50)->rgba);
  // At 159,999 bytes the interlaced file is refused even though its output is only 50 × 50. The
  // plain one still decodes, so the limit does not count a whole picture for it.
  limits.max_decoder_bytes -= 1;
  EXPECT_FALSE(decode_image_pixels(interlaced, limits, 50, 50));
  EXPECT_TRUE(decode_image_pixels(plain, limits, 50, 50));
}

TEST(DecodeImagePixels, LimitsAtTheirEdges) {
  PixelDecodeLimits limits;
  limits.max_width = 64;
  limits.max_height = 32;
  limits.max_pixels = 64 * 32;
  EXPECT_TRUE(decode_image_pixels(testing::make_png(64, 32), limits, 8, 8));
  EXPECT_FALSE(decode_image_pixels(testing::make_png(65, 32), limits, 8, 8));
  EXPECT_FALSE(decode_image_pixels(testing::make_png(64, 33), limits, 8, 8));
  // 64 × 32 is 2048 pixels; at 2047 the count alone refuses a picture whose sides are both
  // allowed.
  limits.max_pixels = 64 * 32 - 1;
  EXPECT_FALSE(decode_image_pixels(testing::make_png(64, 32), limits, 8, 8));
  limits.max_pixels = 64 * 32;
  const std::vector<std::uint8_t> png = testing::make_png(10, 10);
  limits.max_encoded_bytes = png.size();
  EXPECT_TRUE(decode_image_pixels(png, limits, 8, 8));
  limits.max_encoded_bytes = png.size() - 1;
  EXPECT_FALSE(decode_image_pixels(png, limits, 8, 8));
  // The encoded limit is raised again so that only the decoder's memory can cause the next
  // refusal.
  limits.max_encoded_bytes = 1u << 20;
  limits.max_decoder_bytes = 1024;  // far less than libpng needs
  EXPECT_FALSE(decode_image_pixels(png, limits, 8, 8));
  EXPECT_FALSE(decode_image_pixels(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}, PixelDecodeLimits{}, 8, 8));
  std::vector<std::uint8_t> cut = testing::make_png(30, 30, 7);
  // The cut reaches into the compressed data; a partly decoded picture must not be returned.
  cut.resize(cut.size() - 20);
  EXPECT_FALSE(decode_image_pixels(cut, PixelDecodeLimits{}, 8, 8));
}

TEST(EncodePngRgba, EveryPixelReadsBackIncludingNoiseThatDoesNotCompress) {
  // Flat colour compresses to almost nothing; noise in every channel, alpha
  // included, comes near the encoder's upper bound, where a buffer too short
  // would show.
  const struct {
    std::uint32_t w, h;
    bool noise;
  } cases[] = {{1, 1, false}, {1, 1, true}, {37, 5, true}, {640, 3, false}, {300, 200, true}, {1, 700, true}};
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (const auto& c : cases) {
    std::vector<std::uint8_t> px(std::size_t{c.w} * c.h * 4);
    // Every fourth byte is alpha: opaque in flat pictures, random in noisy ones, where colours
    // under low alpha must survive as well.
    for (std::size_t k = 0; k < px.size(); ++k)
      px[k] = c.noise ? static_cast<std::uint8_t>(random()) : static_cast<std::uint8_t>(k % 4 == 3 ? 255 : 90);
    const auto png = encode_png_rgba(px, c.w, c.h);
    ASSERT_TRUE(png) << c.w << "x" << c.h;
    const auto back = testing::decode_png_rgba(*png);
    ASSERT_TRUE(back) << c.w << "x" << c.h;
    EXPECT_EQ(back->width, c.w);
    EXPECT_EQ(back->height, c.h);
    EXPECT_EQ(back->rgba, px) << c.w << "x" << c.h;
  }
}

TEST(EncodePngRgba, RefusesAnEmptyImageAndPixelsOfAnotherSize) {
  // These 64 bytes fit 4 × 4 only: 4 × 3 needs 48 and 5 × 4 needs 80. The last check shows that
  // the same pixels are accepted at their true size.
  const std::vector<std::uint8_t> px(4 * 4 * 4, 0);
  EXPECT_FALSE(encode_png_rgba(px, 0, 4));
  EXPECT_FALSE(encode_png_rgba(px, 4, 0));
  EXPECT_FALSE(encode_png_rgba(px, 4, 3));
  EXPECT_FALSE(encode_png_rgba(px, 5, 4));
  EXPECT_TRUE(encode_png_rgba(px, 4, 4));
}

}  // namespace
}  // namespace tabloom::io
