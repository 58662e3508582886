// Text widths from the system fonts: plausible for the font named (wider
// text, larger sizes and bold measure wider; a narrow letter is narrower than
// a wide one), and refused sizes. Skipped where the machine has no font.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "platform/font_metrics.h"

namespace tabloom::platform {
namespace {

TEST(FontMetrics, WidthsFollowTextSizeAndWeight) {
  const FontRequest regular{"DejaVu Sans", 11.0f, false, false};
  const std::optional<float> hello = measure_text_width("Hello", regular);
  if (!hello) GTEST_SKIP() << "no system font";
  EXPECT_GT(*hello, 20.0f);  // about 5 characters of 7 to 9 pixels at 11 points
  EXPECT_LT(*hello, 60.0f);
  EXPECT_EQ(measure_text_width("", regular), 0.0f);
  const float doubled = *measure_text_width("HelloHello", regular);
  EXPECT_NEAR(doubled, 2 * *hello, 1.0f);
  const FontRequest large{"DejaVu Sans", 22.0f, false, false};
  EXPECT_NEAR(*measure_text_width("Hello", large), 2 * *hello, 2.0f);
  const FontRequest bold{"DejaVu Sans", 11.0f, true, false};
  EXPECT_GT(*measure_text_width("Hello", bold), *hello);
  EXPECT_LT(*measure_text_width("iiii", regular), *measure_text_width("WWWW", regular));
  // Malformed UTF-8 and unknown families still measure (replacement glyph, substitute font).
  EXPECT_TRUE(measure_text_width("\xFF\xFE", regular).has_value());
  EXPECT_TRUE(measure_text_width("Hello", {"No Such Family 123", 11.0f, false, false}).has_value());
}

TEST(FontMetrics, RefusesSizesThatAreNotPositive) {
  for (float size : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    EXPECT_FALSE(measure_text_width("Hello", {"DejaVu Sans", size, false, false}).has_value()) << size;
  }
}

// The file behind a family is a readable font file, bold resolves to another
// face than regular, and an unknown family still gets the system's substitute.
TEST(FontMetrics, FindsTheFontFileOfAFamily) {
  const auto regular = find_font_file("DejaVu Sans", false, false);
  if (!regular) GTEST_SKIP() << "no system font";
  EXPECT_TRUE(std::filesystem::is_regular_file(regular->path)) << regular->path;
  const auto bold = find_font_file("DejaVu Sans", true, false);
  ASSERT_TRUE(bold);
  EXPECT_NE(bold->path, regular->path);
  EXPECT_TRUE(find_font_file("No Such Family 12345", false, false));
}

}  // namespace
}  // namespace tabloom::platform
