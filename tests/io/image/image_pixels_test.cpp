// Pictures decoded to RGBA for printing: shrunk to fit while read (by box
// averages), PNG and JPEG, interlaced PNG, and every limit at its edge.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "io/image/image_fixtures.h"
#include "io/image/image_pixels.h"
#include "io/image/png_encode.h"

namespace tabloom::io {
namespace {

TEST(FitWithin, KeepsTheAspectAndNeverEnlarges) {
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
  const auto out = decode_image_pixels(*png, PixelDecodeLimits{}, 2, 2);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->width, 2u);
  EXPECT_EQ(out->height, 1u);
  EXPECT_EQ(out->rgba, (std::vector<std::uint8_t>{0, 0, 0, 255, 255, 0, 0, 255}));
  const auto whole = decode_image_pixels(*png, PixelDecodeLimits{}, 100, 100);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->rgba, px);
}

TEST(DecodeImagePixels, JpegAndGreyPng) {
  const auto jpeg = decode_image_pixels(testing::make_jpeg(64, 32, 200), PixelDecodeLimits{}, 16, 16);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->width, 16u);
  EXPECT_EQ(jpeg->height, 8u);
  EXPECT_NEAR(jpeg->rgba[0], 200, 3);
  EXPECT_EQ(jpeg->rgba[3], 255);
  const auto progressive = decode_image_pixels(testing::make_jpeg(40, 40, 90, true), PixelDecodeLimits{}, 40, 40);
  ASSERT_TRUE(progressive);
  EXPECT_NEAR(progressive->rgba[4 * 41], 90, 3);
}

TEST(DecodeImagePixels, LimitsAtTheirEdges) {
  PixelDecodeLimits limits;
  limits.max_width = 64;
  limits.max_height = 32;
  limits.max_pixels = 64 * 32;
  EXPECT_TRUE(decode_image_pixels(testing::make_png(64, 32), limits, 8, 8));
  EXPECT_FALSE(decode_image_pixels(testing::make_png(65, 32), limits, 8, 8));
  EXPECT_FALSE(decode_image_pixels(testing::make_png(64, 33), limits, 8, 8));
  limits.max_pixels = 64 * 32 - 1;
  EXPECT_FALSE(decode_image_pixels(testing::make_png(64, 32), limits, 8, 8));
  limits.max_pixels = 64 * 32;
  const std::vector<std::uint8_t> png = testing::make_png(10, 10);
  limits.max_encoded_bytes = png.size();
  EXPECT_TRUE(decode_image_pixels(png, limits, 8, 8));
  limits.max_encoded_bytes = png.size() - 1;
  EXPECT_FALSE(decode_image_pixels(png, limits, 8, 8));
  limits.max_encoded_bytes = 1u << 20;
  limits.max_decoder_bytes = 1024;  // far less than libpng needs
  EXPECT_FALSE(decode_image_pixels(png, limits, 8, 8));
  EXPECT_FALSE(decode_image_pixels(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}, PixelDecodeLimits{}, 8, 8));
  std::vector<std::uint8_t> cut = testing::make_png(30, 30, 7);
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
  std::mt19937 random(7);
  for (const auto& c : cases) {
    std::vector<std::uint8_t> px(std::size_t{c.w} * c.h * 4);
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
  const std::vector<std::uint8_t> px(4 * 4 * 4, 0);
  EXPECT_FALSE(encode_png_rgba(px, 0, 4));
  EXPECT_FALSE(encode_png_rgba(px, 4, 0));
  EXPECT_FALSE(encode_png_rgba(px, 4, 3));
  EXPECT_FALSE(encode_png_rgba(px, 5, 4));
  EXPECT_TRUE(encode_png_rgba(px, 4, 4));
}

}  // namespace
}  // namespace tabloom::io
