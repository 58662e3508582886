// Column widths, row heights and paper sizes between file units and the model's.
#include "io/xlsx/internal/ooxml_units.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/unicode.h"

namespace tabloom::io::xlsx {

namespace {

// Both width directions divide or multiply by this value, so they must share it to stay inverses.
constexpr double kMaxDigitWidth = 7.0;

constexpr std::array<std::pair<std::uint32_t, std::string_view>, 14> kPaperSizes = {{
    {1, "Letter"},
    {3, "Tabloid"},
    {4, "Ledger"},
    {5, "Legal"},
    {6, "Statement"},
    {7, "Executive"},
    {8, "A3"},
    {9, "A4"},
    {11, "A5"},
    {12, "B4"},
    {13, "B5"},
    {20, "Envelope #10"},
    {27, "Envelope DL"},
    {34, "Envelope B5"},
}};

}  // namespace

float column_width_to_pixels(double width) {
  if (!std::isfinite(width) || width <= 0) return 0.0f;
  width = std::min(width, 255.0);
  // trunc(128 / 7) is 18, and 18/256 of a character is just under half a pixel, so the truncation
  // below works almost as rounding: width 10 gives 70.49, hence 70.
  const double padding = std::trunc(128.0 / kMaxDigitWidth);
  return static_cast<float>(std::trunc((256.0 * width + padding) / 256.0 * kMaxDigitWidth));
}

double column_width_from_pixels(float pixels) {
  const float non_negative = pixels > 0.0f ? pixels : 0.0f;  // NaN fails the test and counts as 0
  const double a = std::min(std::round(static_cast<double>(non_negative)), 1790.0);
  // Past 12 pixels, 5 are padding: 64 pixels give 59 / 7, kept as 8.43 characters, and the next
  // line adds the padding back for 9.140625.
  const double characters = a > 12 ? std::trunc((a - 5) / kMaxDigitWidth * 100 + 0.5) / 100 : a / 12;
  const double w = std::trunc((kMaxDigitWidth * characters + 5) / kMaxDigitWidth * 256) / 256;
  // The two truncations can miss the pixel count, as at 6 pixels, where this width converts back
  // to 8.
  if (static_cast<double>(column_width_to_pixels(w)) == a) return w;
  // Solves the forward formula for the width, 18 being its padding; 6 pixels give 202/256. The
  // lower bound keeps 0 pixels at width 0.
  return std::max(std::ceil(a * 256 / kMaxDigitWidth - 18), 0.0) / 256;
}

float base_column_width_to_pixels(double base) {
  const double clamped = std::isfinite(base) ? std::clamp(base, 0.0, 255.0) : 0.0;
  // Base 8 gives 61 pixels, rounded up to 64; base 0 still gives 8.
  return static_cast<float>(std::ceil((clamped * kMaxDigitWidth + 5) / 8) * 8);
}

float row_height_to_pixels(double height) {
  if (!std::isfinite(height) || height <= 0) return 0.0f;
  // 15 points become 20 pixels; the cap makes 546 the largest result.
  return static_cast<float>(std::min(height, 409.5) * 4.0 / 3.0);
}

double points_from_pixels(float pixels) {
  const float non_negative = pixels > 0.0f ? pixels : 0.0f;
  return std::round(static_cast<double>(non_negative) * 0.75 * 100) / 100;
}

std::optional<std::string_view> paper_size_name(std::uint32_t code) {
  for (const auto& [c, name] : kPaperSizes) {
    if (c == code) return name;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> paper_size_code(std::string_view name) {
  const std::string_view trimmed = core::trim_white_space(name);
  for (const auto& [code, paper] : kPaperSizes) {
    // The table's names are compared untrimmed, so they must carry no outer spaces.
    if (core::equals_ascii_ci(paper, trimmed)) return code;
  }
  return std::nullopt;
}

}  // namespace tabloom::io::xlsx
