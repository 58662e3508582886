// Colours: equality, resolution with HSL tints, hexadecimal text and JSON.
#include "model/color.h"

#include <algorithm>
#include <cmath>

#include "core/json.h"
#include "core/unicode.h"
#include "model/internal/style_hash.h"
#include "model/record_codec.h"
#include "model/theme.h"

namespace tabloom::model {

namespace {

// Compares, hashes, resolves, parses and serialises colours that are automatic, fixed RGB or a
// theme slot with a tint. Resolving turns a colour into an RGB triple; a theme colour takes its
// slot's value and passes through HSL, where the tint changes only the lightness. Hue, saturation
// and lightness all run from 0 to 1, so these fractions are parts of the colour circle.
constexpr double kOneSixth = 1.0 / 6.0;
constexpr double kOneThird = 1.0 / 3.0;
constexpr double kTwoThirds = 2.0 / 3.0;

// Clamping comes before the cast because converting an out-of-range double to an integer is
// undefined. 0.5 becomes 127.5 and rounds to 128.
std::uint8_t channel(double x) {
  double v = std::round(x * 255.0);  // halves away from zero
  v = std::clamp(v, 0.0, 255.0);
  return static_cast<std::uint8_t>(v);
}

// Bits above the low 24 are ignored: 0x1A2B3C gives 26, 43, 60.
RgbTriple triple_of(std::uint32_t v) {
  return RgbTriple{static_cast<std::uint8_t>((v >> 16) & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
                   static_cast<std::uint8_t>(v & 0xFF)};
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kColorVariants[] = {"Auto", "Rgb", "Theme"};

namespace rc = record_codec;

// Slot first, then the signed tint in thousandths.
constexpr auto kThemeColor =
    rc::tuple2<&Color::theme_index, rc::U8, &Color::tint, rc::I16>("tuple variant Color::Theme");

// "Auto", {"Rgb": 0xRRGGBB} or {"Theme": [slot, tint]}.
using ColorCodec =
    rc::Tagged<kColorVariants, &Color::kind, rc::unit, rc::newtype<&Color::value, rc::U32>, kThemeColor>;

}  // namespace

bool Color::operator==(const Color& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case ColorKind::Auto:
      return true;
    case ColorKind::Rgb:
      return value == other.value;
    case ColorKind::Theme:
      return theme_index == other.theme_index && tint == other.tint;
  }
  return false;
}

// Mixes in just the fields that equality compares for the kind, so equal colours hash alike.
// Change both together.
std::uint64_t Color::hash() const {
  std::uint64_t h = hash_mix(0, static_cast<std::uint64_t>(kind));
  switch (kind) {
    case ColorKind::Auto:
      break;
    case ColorKind::Rgb:
      h = hash_mix(h, value);
      break;
    case ColorKind::Theme:
      // The tint goes through uint16 first, since sign extension of a negative value would
      // overwrite the slot bits. Slot 4 with tint -250 packs as (4 << 16) | 65286.
      h = hash_mix(h, (std::uint64_t{theme_index} << 16) | static_cast<std::uint16_t>(tint));
      break;
  }
  return h;
}

std::optional<RgbTriple> Color::resolve(const Theme& theme) const {
  switch (kind) {
    case ColorKind::Auto:
      return std::nullopt;
    case ColorKind::Rgb:
      return triple_of(value);
    case ColorKind::Theme: {
      // A slot index outside the theme falls back to black.
      std::uint32_t base = theme_index < kThemeSlotCount ? theme.colors[theme_index] : 0;
      return apply_tint(triple_of(base), static_cast<double>(tint) / 1000.0);
    }
  }
  return std::nullopt;
}

std::optional<std::string> Color::to_hex(const Theme& theme) const {
  std::optional<RgbTriple> rgb = resolve(theme);
  if (!rgb) return std::nullopt;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s = "#";
  for (std::uint8_t c : {rgb->r, rgb->g, rgb->b}) {
    s += kDigits[c >> 4];
    s += kDigits[c & 0xF];
  }
  return s;
}

RgbTriple apply_tint(RgbTriple rgb, double tint) {
  // Returning early keeps untinted bytes exact, with no rounding through HSL.
  if (tint == 0.0) return rgb;
  Hsl hsl = rgb_to_hsl(rgb);
  // A negative tint scales lightness towards 0, a positive one moves it towards 1. From 0.4, a
  // tint of -0.5 gives 0.2 and 0.5 gives 0.7.
  double l = tint < 0.0 ? hsl.l * (1.0 + tint) : hsl.l * (1.0 - tint) + tint;
  l = std::clamp(l, 0.0, 1.0);
  return hsl_to_rgb(hsl.h, hsl.s, l);
}

Hsl rgb_to_hsl(RgbTriple rgb) {
  double r = rgb.r / 255.0;
  double g = rgb.g / 255.0;
  double b = rgb.b / 255.0;
  double max = std::max(std::max(r, g), b);
  double min = std::min(std::min(r, g), b);
  double l = (max + min) / 2.0;
  // Greys have no hue, and the divisions by `d` below would divide by zero.
  if (max == min) return Hsl{0.0, 0.0, l};
  double d = max - min;
  double s = l > 0.5 ? d / (2.0 - max - min) : d / (max + min);
  double h;
  if (max == r) {
    // Adding 6 keeps the hue from going negative: r 1, g 0, b 0.5 gives 5.5, then 5.5 / 6 after
    // scaling.
    h = (g - b) / d + (b > g ? 6.0 : 0.0);
  } else if (max == g) {
    h = (b - r) / d + 2.0;
  } else {
    h = (r - g) / d + 4.0;
  }
  return Hsl{h / 6.0, s, l};
}

double hue_to_channel(double p, double q, double t) {
  // One wrap is enough, as callers pass a hue of 0 to 1 shifted by at most a third.
  if (t < 0.0) t += 1.0;
  if (t > 1.0) t -= 1.0;
  if (t < kOneSixth) return p + (q - p) * 6.0 * t;
  if (t < 0.5) return q;
  if (t < kTwoThirds) return p + (q - p) * (kTwoThirds - t) * 6.0;
  return p;
}

RgbTriple hsl_to_rgb(double h, double s, double l) {
  if (s == 0.0) {
    std::uint8_t v = channel(l);
    return RgbTriple{v, v, v};
  }
  // `q` is the highest and `p` the lowest channel level. Pure red (0, 1, 0.5) gives q 1 and p 0,
  // so red is 255 and the others 0.
  double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
  double p = 2.0 * l - q;
  return RgbTriple{channel(hue_to_channel(p, q, h + kOneThird)), channel(hue_to_channel(p, q, h)),
                   channel(hue_to_channel(p, q, h - kOneThird))};
}

std::optional<Color> parse_hex_color(std::string_view text) {
  std::string_view s = core::trim_white_space(text);
  while (!s.empty() && s.front() == '#') s.remove_prefix(1);
  // Eight digits carry alpha first, which is dropped: "#FF1A2B3C" gives 0x1A2B3C.
  if (s.size() == 8) {
    // The cut after the alpha byte must fall between characters.
    if ((static_cast<unsigned char>(s[2]) & 0xC0) == 0x80) return std::nullopt;
    s.remove_prefix(2);
  }
  // Length is counted in bytes, so empty text and three-digit shorthand are refused.
  if (s.size() != 6) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : s) {
    int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    v = (v << 4) | static_cast<std::uint32_t>(d);
  }
  return Color::from_rgb_value(v);
}

void Color::write_json(core::json::Writer& w) const { ColorCodec::write(w, *this); }

core::Result<Color> Color::read_json(core::json::Source& src) {
  Color c;
  YXO_TRY(ColorCodec::read(src, c));
  return c;
}

}  // namespace tabloom::model
