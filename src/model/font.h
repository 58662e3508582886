// The font of a cell style: family name, size, OOXML family and character
// set, bold/italic/underline/strike, colour and baseline position.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "model/color.h"

namespace tabloom::model {

enum class Underline : std::uint8_t { None, Single, Double, SingleAccounting, DoubleAccounting };
enum class VertAlign : std::uint8_t { Baseline, Superscript, Subscript };

// The fields a differential format's font may state.
enum FontField : std::uint16_t {
  kFontName = 1 << 0,
  kFontSize = 1 << 1,
  kFontFamily = 1 << 2,
  kFontCharset = 1 << 3,
  kFontBold = 1 << 4,
  kFontItalic = 1 << 5,
  kFontUnderline = 1 << 6,
  kFontStrike = 1 << 7,
  kFontColor = 1 << 8,
  kFontVert = 1 << 9,
};

std::string_view variant_name(Underline u);
std::string_view variant_name(VertAlign v);

struct Font {
  std::string name = "Calibri";
  float size = 11.0f;  // points
  std::optional<std::uint8_t> family;
  std::optional<std::uint8_t> charset;
  bool bold = false;
  bool italic = false;
  Underline underline = Underline::None;
  bool strike = false;
  Color color;
  VertAlign vert = VertAlign::Baseline;
  // For the font of a differential format read from a file: the fields it
  // states (FontField bits), so that a stated default (bold turned off, a
  // font name) is applied and written back. 0 for every other font. Not
  // part of the JSON form, of equality or of the hash.
  std::uint16_t stated = 0;

  static Font default_font() { return Font{}; }

  // A size fit for a font: finite, with -0.0 made 0.0. None for NaN or infinity.
  static std::optional<float> checked_size(float size);
  // This font with another size; none when checked_size refuses it.
  std::optional<Font> with_size(float size) const;

  // Every field; the size compares as a number (-0.0 equals 0.0), and so
  // that equality stays reflexive every NaN equals every other NaN.
  bool operator==(const Font& other) const;
  // Consistent with ==: the size is hashed in its canonical form.
  std::uint64_t hash() const;

  void write_json(core::json::Writer& w) const;
  // "family" and "charset" may be missing or null. A size that is not a
  // finite 32-bit float is refused, since it could not be written back.
  static core::Result<Font> read_json(core::json::Source& src);
};

// The bit pattern the size is compared and hashed by: 0.0 for either zero and
// one quiet NaN for every NaN.
std::uint32_t canonical_size_bits(float size);

}  // namespace tabloom::model
