// Colours of the workbook model: automatic, literal RGB or a theme slot with
// a lightness tint; their resolution against a theme (tints in HSL space),
// hexadecimal colour text and the JSON form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tabloom::core::json {
class Writer;
class Source;
}  // namespace tabloom::core::json

namespace tabloom::model {

struct Theme;

struct RgbTriple {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const RgbTriple&) const = default;
};

struct Hsl {
  double h = 0.0;
  double s = 0.0;
  double l = 0.0;
};

enum class ColorKind : std::uint8_t { Auto, Rgb, Theme };

// A small value, copied freely. Only the payload of its kind is meaningful;
// the factories keep the other fields zero.
struct Color {
  ColorKind kind = ColorKind::Auto;
  std::uint8_t theme_index = 0;  // Theme: slot 0..11 (others resolve from black)
  std::int16_t tint = 0;         // Theme: thousandths, -1000 dark .. 1000 light
  std::uint32_t value = 0;       // Rgb: 0xRRGGBB; bits 24-31 kept but not resolved

  static Color automatic() { return Color{}; }
  static Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return from_rgb_value((std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b);
  }
  static Color from_rgb_value(std::uint32_t v) { return Color{ColorKind::Rgb, 0, 0, v}; }
  static Color theme(std::uint8_t index, std::int16_t tint) {
    return Color{ColorKind::Theme, index, tint, 0};
  }

  bool is_auto() const { return kind == ColorKind::Auto; }

  // Equal kinds with equal payloads (the whole 32-bit RGB value; index and tint).
  bool operator==(const Color& other) const;
  std::uint64_t hash() const;

  // None for Auto; never fails otherwise.
  std::optional<RgbTriple> resolve(const Theme& theme) const;
  // "#RRGGBB" in uppercase, or none for Auto.
  std::optional<std::string> to_hex(const Theme& theme) const;

  // "Auto", {"Rgb": n} or {"Theme": [index, tint]}.
  void write_json(core::json::Writer& w) const;
  static core::Result<Color> read_json(core::json::Source& src);
};

// Lightens (tint > 0) or darkens (tint < 0) in HSL space; tint 0 returns the
// triple unchanged without conversion.
RgbTriple apply_tint(RgbTriple rgb, double tint);
Hsl rgb_to_hsl(RgbTriple rgb);
RgbTriple hsl_to_rgb(double h, double s, double l);
double hue_to_channel(double p, double q, double t);

// "RRGGBB", "#RRGGBB" (any number of leading "#") or "AARRGGBB", trimmed of
// white space; digits of either case. Always an Rgb colour when present.
std::optional<Color> parse_hex_color(std::string_view text);

}  // namespace tabloom::model
