// Whole-image decoding: the kind from the leading bytes, and a decode that
// fails past the width, height or memory limit or on damaged data.
#include "io/image/image_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_fixtures.h"

namespace tabloom::io {
namespace image_decode_test {
namespace {

using testing::make_jpeg;
using testing::make_png;

// Checks the two entry points of whole-image decoding against files built in memory by the
// fixtures. The first test reads only the kind from the signature; the second gives a kind, bytes
// and limits to the decoder and compares the yes or no answer. The caller names the kind, so a
// mismatch between kind and bytes is a case of its own.
TEST(ImageKindOf, ReadsTheSignature) {
  EXPECT_EQ(image_kind_of(make_png(1, 1)), ImageKind::Png);
  EXPECT_EQ(image_kind_of(make_jpeg(1, 1)), ImageKind::Jpeg);
  const std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
  EXPECT_EQ(image_kind_of(gif), std::nullopt);
  // Two bytes of a JPEG signature are too few to name the kind.
  EXPECT_EQ(image_kind_of(std::vector<std::uint8_t>{0xFF, 0xD8}), std::nullopt);
}

TEST(DecodesWithin, RefusesWhatPassesALimit) {
  const ImageDecodeLimits roomy{4096, 4096, 16u << 20};
  std::vector<std::uint8_t> cut_png = make_png(16, 16, 9);
  // Twenty bytes are the 12-byte IEND chunk, the 4-byte CRC of the image data and the last 4 bytes
  // of the compressed stream.
  cut_png.resize(cut_png.size() - 20);
  std::vector<std::uint8_t> png_tail = make_png(16, 16, 9);
  png_tail.resize(png_tail.size() - 12);  // no IEND
  struct Case {
    const char* what;
    ImageKind kind;
    std::vector<std::uint8_t> bytes;
    ImageDecodeLimits limits;
    bool decodes;
  };
  // The progressive rows turn on memory alone: 600 × 600 × 3 coefficients of 2 bytes are 2,160,000
  // bytes, past 1 MiB but well within 16 MiB.
  const std::vector<Case> cases = {
      {"png", ImageKind::Png, make_png(300, 200, 5), roomy, true},
      {"png at the size limit", ImageKind::Png, make_png(64, 32), {64, 32, 16u << 20}, true},
      {"png too wide", ImageKind::Png, make_png(65, 32), {64, 32, 16u << 20}, false},
      {"png too tall", ImageKind::Png, make_png(64, 33), {64, 32, 16u << 20}, false},
      {"png in 4 KiB", ImageKind::Png, make_png(64, 64), {4096, 4096, 4096}, false},
      {"damaged png", ImageKind::Png, cut_png, roomy, false},
      {"png without its end", ImageKind::Png, png_tail, roomy, false},
      {"jpeg", ImageKind::Jpeg, make_jpeg(300, 200, 5), roomy, true},
      {"jpeg too wide", ImageKind::Jpeg, make_jpeg(65, 32), {64, 32, 16u << 20}, false},
      {"progressive jpeg in 1 MiB", ImageKind::Jpeg, make_jpeg(600, 600, 5, true), {4096, 4096, 1u << 20}, false},
      {"progressive jpeg in 16 MiB", ImageKind::Jpeg, make_jpeg(600, 600, 5, true), roomy, true},
      {"png read as jpeg", ImageKind::Jpeg, make_png(4, 4), roomy, false},
      {"jpeg read as png", ImageKind::Png, make_jpeg(4, 4), roomy, false},
  };
  for (const Case& c : cases) EXPECT_EQ(decodes_within(c.kind, c.bytes, c.limits), c.decodes) << c.what;
}

}  // namespace
}  // namespace image_decode_test
}  // namespace tabloom::io
