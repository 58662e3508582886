// The cell-picture image check: PNG and JPEG headers and the size rule.
#include "package/richdata/internal/image_check.h"

#include <gtest/gtest.h>

#include "test_images.h"

namespace tabloom::package {
namespace image_check_test {
namespace {

using testing::jpeg_image;
using testing::png_image;

// The rule has two limits, at most 8192 pixels per side and at most 16,000,000 pixels in all, and
// a zero side is refused.
TEST(ImageCheck, PngSizesFollowTheRule) {
  struct Case {
    std::uint32_t width, height;
    bool ok;
  };
  // 8192 x 1953 is 15,998,976 pixels and passes, one row more makes 16,007,168 and fails. 4000 x
  // 4000 hits the limit exactly and is still allowed. 8193 x 1 has few pixels but breaks the side
  // limit.
  const Case cases[] = {{8192, 1953, true}, {8192, 1954, false}, {4000, 4000, true}, {4001, 4000, false},
                        {1, 1, true},       {0, 5, false},       {8193, 1, false},   {1, 8192, true}};
  for (const Case& c : cases) {
    const auto info = check_cell_picture_image(png_image(c.width, c.height));
    EXPECT_EQ(info.has_value(), c.ok) << c.width << "x" << c.height;
    if (info) {
      EXPECT_EQ(*info, (ImageInfo{"image/png", "png"}));
    }
  }
}

TEST(ImageCheck, PngNeedsMoreThan32Bytes) {
  // The helper pads its PNG to 45 bytes, so both resizes cut only zeros after the size fields; the
  // length alone decides.
  testing::Bytes png = png_image(10, 10);
  png.resize(33);
  EXPECT_TRUE(check_cell_picture_image(png).has_value());
  png.resize(32);
  EXPECT_FALSE(check_cell_picture_image(png).has_value());
}

TEST(ImageCheck, JpegSizeComesFromTheFirstFrameHeader) {
  using testing::Bytes;
  // The frame header stores height before width: 0x012C is 300 and 0x0258 is 600, while ImageSize
  // below takes 600 first.
  const Bytes sof0 = {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x01, 0x2C, 0x02, 0x58, 0x03,
                      0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01};  // height 300, width 600
  const Bytes app0 = {0xFF, 0xE0, 0x00, 0x04, 0x4A, 0x46};
  // A restart marker carries no length field, so the scan must go straight on to the next marker.
  const Bytes fill_then_restart = {0xFF, 0xFF, 0xFF, 0xD0};
  const Bytes sos = {0xFF, 0xDA, 0x00, 0x02};
  struct Case {
    const char* what;
    Bytes body;
    std::optional<ImageSize> size;
  };
  // In the segment past the end, the length 0x40 claims 64 bytes that are not there.
  const Case cases[] = {
      {"frame first", sof0, ImageSize{600, 300}},
      {"APP0 first", testing::concat({app0, sof0}), ImageSize{600, 300}},
      {"fill bytes and restart marker", testing::concat({fill_then_restart, app0, sof0}),
       ImageSize{600, 300}},
      {"scan before frame", testing::concat({sos, sof0}), std::nullopt},
      {"segment past the end", Bytes{0xFF, 0xE0, 0x00, 0x40, 0x00}, std::nullopt},
      {"no marker", Bytes{0x00, 0xC0}, std::nullopt},
      {"only fill", Bytes{0xFF, 0xFF}, std::nullopt},
      {"short frame", Bytes{0xFF, 0xC0, 0x00, 0x08, 0x08, 0x01}, std::nullopt},
  };
  for (const Case& c : cases) {
    const Bytes jpeg = jpeg_image(c.body);
    EXPECT_EQ(read_jpeg_dimensions(jpeg), c.size) << c.what;
    // A JPEG whose size cannot be read must be refused by the full check as well.
    EXPECT_EQ(check_cell_picture_image(jpeg).has_value(), c.size.has_value()) << c.what;
  }
  EXPECT_EQ(*check_cell_picture_image(jpeg_image(sof0)), (ImageInfo{"image/jpeg", "jpeg"}));
}

TEST(ImageCheck, OtherFormatsAreRefused) {
  EXPECT_FALSE(
      check_cell_picture_image(testing::Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}).has_value());
  EXPECT_FALSE(check_cell_picture_image(testing::Bytes{}).has_value());
}

}  // namespace
}  // namespace image_check_test
}  // namespace tabloom::package
