// Colours and themes: resolution with tints, the exact HSL round trip,
// hexadecimal colour text and the JSON forms.
#include "model/color.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/theme.h"
#include "style_test_util.h"

namespace tabloom::model {
namespace color_test {
namespace {

using style_testing::expect_read_error;
using style_testing::read_ok;
using style_testing::text_error;
using style_testing::to_json;

// Resolves against the default theme. An empty result, as an automatic colour gives, becomes
// "none", so comparisons stay plain strings.
std::string hex_of(const Color& c) { return c.to_hex(Theme::default_theme()).value_or("none"); }

TEST(Color, RgbResolvesToItsBytes) {
  Color red = Color::rgb(255, 0, 0);
  // The channels pack as red, green, blue from the high end: 255 * 65536 = 16711680, which is
  // 0xFF0000.
  EXPECT_EQ(red, Color::from_rgb_value(16711680));
  EXPECT_EQ(red.resolve(Theme::default_theme()), (RgbTriple{255, 0, 0}));
  EXPECT_EQ(hex_of(red), "#FF0000");
  EXPECT_EQ(hex_of(Color::rgb(1, 2, 3)), "#010203");
  EXPECT_FALSE(Color::automatic().resolve(Theme::default_theme()).has_value());
  EXPECT_EQ(hex_of(Color::automatic()), "none");

  // The high byte is kept and compared but plays no part in resolving.
  Color high = Color::from_rgb_value(0x01FF0000);
  EXPECT_EQ(high.resolve(Theme::default_theme()), (RgbTriple{255, 0, 0}));
  EXPECT_NE(high, red);
  // Equality alone does not demand different hashes for unequal colours. This pins that the high
  // byte feeds the hash as well.
  EXPECT_NE(high.hash(), red.hash());
}

TEST(Color, EqualityIsByKindAndPayload) {
  // A theme colour whose slot holds red is not the literal red.
  Theme t = Theme::default_theme();
  // Only this local theme changes; slot 4 now holds the same red that the literal colour carries.
  t.colors[4] = 0xFF0000;
  EXPECT_EQ(Color::theme(4, 0).resolve(t), Color::rgb(255, 0, 0).resolve(t));
  // Both sides resolve to the same triple, yet they must stay distinct, because a theme colour
  // follows its slot when the theme changes.
  EXPECT_NE(Color::theme(4, 0), Color::rgb(255, 0, 0));
  EXPECT_NE(Color::theme(4, 0), Color::theme(4, 1));
  EXPECT_NE(Color::theme(4, 0), Color::theme(5, 0));
  EXPECT_EQ(Color::theme(4, -250), Color::theme(4, -250));
  EXPECT_EQ(Color::theme(4, -250).hash(), Color::theme(4, -250).hash());
}

// Tints are thousandths and act on lightness. A negative tint scales it down: slot 4 is #156082,
// and -250 keeps three quarters of each channel, so 0x60 = 96 becomes 72 = 0x48. A positive tint
// moves it towards white: slot 1 is black, and 500 gives lightness 0.5, hence #808080.
TEST(Color, ThemeColoursWithTints) {
  struct Case {
    int index;
    int tint;
    const char* hex;
  };
  // Tints beyond 1000 either way end at white or black instead of wrapping. Indices past the last
  // slot, 11, act as black before the tint applies, which is why index 12 with tint 500 gives
  // #808080.
  const Case cases[] = {
      {4, 0, "#156082"},    {0, -50, "#F2F2F2"},   {1, 500, "#808080"},   {4, 400, "#46B1E1"},
      {4, -250, "#104862"}, {5, -500, "#80350E"},  {2, -100, "#D1D1D1"},  {4, 1000, "#FFFFFF"},
      {7, 5000, "#FFFFFF"}, {4, -1000, "#000000"}, {9, -3000, "#000000"}, {12, 0, "#000000"},
      {255, 0, "#000000"},  {12, 500, "#808080"},
  };
  for (const Case& c : cases) {
    // The table holds plain ints so that the failure message prints numbers; a std::uint8_t would
    // be streamed as a character. The values in the table fit both casts.
    Color color = Color::theme(static_cast<std::uint8_t>(c.index), static_cast<std::int16_t>(c.tint));
    EXPECT_EQ(hex_of(color), c.hex) << "index " << c.index << " tint " << c.tint;
  }
}

TEST(Color, ZeroTintReturnsTheTripleUntouched) {
  EXPECT_EQ(apply_tint(RgbTriple{1, 2, 3}, 0.0), (RgbTriple{1, 2, 3}));
  // Negative zero compares equal to zero but carries a sign bit, so choosing a branch by sign must
  // not alter the triple.
  EXPECT_EQ(apply_tint(RgbTriple{1, 2, 3}, -0.0), (RgbTriple{1, 2, 3}));
}

TEST(Color, HslRoundTripIsExactForEveryColour) {
  std::uint32_t failures = 0;
  std::uint32_t first_failure = 0;
  // Walks all 16,777,216 values of 24 bits. Failures are counted instead of asserted one by one,
  // so a broken conversion yields one message and not millions.
  for (std::uint32_t v = 0; v < (1u << 24); ++v) {
    // Each cast keeps the low eight bits: 0x123456 splits into 0x12, 0x34 and 0x56.
    RgbTriple rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                  static_cast<std::uint8_t>(v)};
    Hsl hsl = rgb_to_hsl(rgb);
    // The components go back as computed, with no rounding between, since exactness depends on
    // their full precision.
    if (!(hsl_to_rgb(hsl.h, hsl.s, hsl.l) == rgb)) {
      // The post-increment lets only the first failure see zero, so the lowest failing value is
      // the one reported.
      if (failures++ == 0) first_failure = v;
    }
  }
  EXPECT_EQ(failures, 0u) << "first failing colour " << std::hex << first_failure;
}

TEST(Color, HslComponentsStayInTheUnitInterval) {
  // Black and white have equal channels, where a saturation quotient could divide by zero.
  // Magenta, 0xFF00FF, has a hue of -1/6 when measured from red and has to wrap to 5/6.
  for (std::uint32_t v : {0x000000u, 0xFFFFFFu, 0xFF0000u, 0xFF00FFu, 0x0000FFu, 0x123456u, 0xFE01FFu}) {
    Hsl hsl = rgb_to_hsl(RgbTriple{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v)});
    EXPECT_GE(hsl.h, 0.0);
    // Hue is a turn, so 1 would repeat 0 and is excluded. Saturation and lightness do reach 1, as
    // pure red and white show.
    EXPECT_LT(hsl.h, 1.0);
    EXPECT_GE(hsl.s, 0.0);
    EXPECT_LE(hsl.s, 1.0);
    EXPECT_GE(hsl.l, 0.0);
    EXPECT_LE(hsl.l, 1.0);
  }
}

TEST(Color, ParseHexColour) {
  const std::optional<Color> red = Color::from_rgb_value(0xFF0000);
  struct Case {
    const char* text;
    std::optional<Color> expected;
  };
  // Surrounding whitespace goes first, including the wide space U+3000, then any leading # signs.
  // What is left must be six hexadecimal digits, or eight bytes whose first two are dropped.
  // "+FF000" and "0xFF00" have the right length but fail on their digits. In the last case x takes
  // one byte and the accented letter two, so the cut after two bytes falls inside that letter.
  const Case cases[] = {
      {"FF0000", red},
      {"#ff0000", red},
      {"  #FF0000\t", red},
      {"##FF0000", red},
      {"80FF0000", red},
      {"\u3000#FF0000", red},
      {"#a1B2c3", Color::from_rgb_value(0xA1B2C3)},
      {"#F00", {}},
      {"FF00000", {}},
      {"GG0000", {}},
      {"", {}},
      {"#", {}},
      {"FF 000", {}},
      {"+FF000", {}},
      {"0xFF00", {}},
      // The alpha byte is dropped unread; a cut inside a character gives none.
      {"zzFF0000", red},
      {"x\u00e9F0000", {}},
  };
  // Two empty optionals compare equal, so the same check covers the refused texts.
  for (const Case& c : cases) EXPECT_EQ(parse_hex_color(c.text), c.expected) << "text: " << c.text;
}

TEST(ColorJson, WritesTheThreeForms) {
  EXPECT_EQ(to_json(Color::automatic()), R"("Auto")");
  EXPECT_EQ(to_json(Color::rgb(255, 0, 0)), R"({"Rgb":16711680})");
  EXPECT_EQ(to_json(Color::theme(4, -250)), R"({"Theme":[4,-250]})");
  // The limits of each payload: all 32 bits set, the highest theme index, and both ends of the
  // signed 16-bit tint.
  for (const Color& c : {Color::automatic(), Color::from_rgb_value(0xFFFFFFFF), Color::theme(255, -32768),
                         Color::theme(0, 32767)})
    EXPECT_EQ(read_ok<Color>(to_json(c), Color::read_json), c);
}

TEST(ColorJson, ReadsTheAcceptedForms) {
  EXPECT_EQ(read_ok<Color>(R"("Auto")", Color::read_json), Color::automatic());
  // The writer gives the bare string, but the reader also takes the one-key object, provided its
  // value is null.
  EXPECT_EQ(read_ok<Color>(R"({"Auto":null})", Color::read_json), Color::automatic());
  EXPECT_EQ(read_ok<Color>(R"({"Theme":[4,-250]})", Color::read_json), Color::theme(4, -250));
  EXPECT_EQ(read_ok<Color>(R"( { "Rgb" : 255 } )", Color::read_json), Color::from_rgb_value(255));
}

TEST(ColorJson, Errors) {
  const char* three = "`Auto`, `Rgb`, `Theme`";
  // Variant names are case-sensitive, so "auto" is unknown.
  expect_read_error<Color>(R"("auto")", Color::read_json,
                           std::string("unknown variant `auto`, expected one of ") + three);
  expect_read_error<Color>(R"({"Blue":1})", Color::read_json,
                           std::string("unknown variant `Blue`, expected one of ") + three);
  expect_read_error<Color>(R"({"Theme":[4]})", Color::read_json,
                           "invalid length 1, expected tuple variant Color::Theme with 2 elements");
  expect_read_error<Color>(R"({"Theme":4})", Color::read_json,
                           "invalid type: integer `4`, expected tuple variant Color::Theme");
  expect_read_error<Color>(R"({"Theme":[256,0]})", Color::read_json,
                           "invalid value: integer `256`, expected u8");
  // One past the largest signed 16-bit value, 32767. The reader refuses it and does not wrap it to
  // -32768.
  expect_read_error<Color>(R"({"Theme":[1,32768]})", Color::read_json,
                           "invalid value: integer `32768`, expected i16");
  expect_read_error<Color>(R"({"Rgb":[1]})", Color::read_json, "invalid type: sequence, expected u32");
  expect_read_error<Color>(R"({"Rgb":4294967296})", Color::read_json,
                           "invalid value: integer `4294967296`, expected u32");
  expect_read_error<Color>(R"({"Auto":1})", Color::read_json, "invalid type: integer `1`, expected unit");
  // A bare string carries no payload, so it can only stand for the variant that needs none.
  expect_read_error<Color>(R"("Rgb")", Color::read_json,
                           "invalid type: unit variant, expected newtype variant");
  expect_read_error<Color>(R"("Theme")", Color::read_json,
                           "invalid type: unit variant, expected tuple variant");
  // A longer tuple and extra keys are refused too.
  EXPECT_EQ(text_error<Color>(R"({"Theme":[4,1,2]})", Color::read_json), "trailing characters");
  // The object must hold exactly one variant; a second key is an error even when both would be
  // valid alone.
  EXPECT_EQ(text_error<Color>(R"({"Rgb":1,"Auto":null})", Color::read_json), "expected value");
  EXPECT_EQ(text_error<Color>(R"({})", Color::read_json), "expected value");
  EXPECT_EQ(text_error<Color>(R"(5)", Color::read_json), "expected value");
}

TEST(ThemeJson, DefaultRoundTripsWithKeysInOrder) {
  Theme t = Theme::default_theme();
  EXPECT_EQ(t.name, "Loom");
  EXPECT_EQ(t.colors[0], 0xFFFFFFu);
  EXPECT_EQ(t.colors[1], 0x000000u);
  EXPECT_EQ(t.colors[11], 0x96607Du);
  std::string json = to_json(t);
  // Comparing the whole text pins the key order and the decimal form of the colours: slot 11,
  // 0x96607D, is written as 9855101.
  EXPECT_EQ(
      json,
      R"({"name":"Loom","colors":[16777215,0,15263976,927809,1400962,15298866,1665828,1023701,10496915,)"
      R"(5154606,4618374,9855101],"major_font":"Calibri","minor_font":"Calibri"})");
  EXPECT_EQ(read_ok<Theme>(json, Theme::read_json), t);
  // A theme may also come as an array of its values, taken by position: name, colours, major font,
  // minor font.
  EXPECT_EQ(read_ok<Theme>(R"(["N",[1,2,3,4,5,6,7,8,9,10,11,12],"A","B"])", Theme::read_json).colors[11],
            12u);
}

TEST(ThemeJson, Errors) {
  const std::string twelve = "[0,0,0,0,0,0,0,0,0,0,0,0]";
  expect_read_error<Theme>(R"({"name":"x","colors":)" + twelve + R"(,"major_font":"a"})", Theme::read_json,
                           "missing field `minor_font`");
  expect_read_error<Theme>(
      R"({"name":"x","colors":[0,0,0,0,0,0,0,0,0,0,0],"major_font":"a","minor_font":"b"})", Theme::read_json,
      "invalid length 11, expected an array of length 12");
  expect_read_error<Theme>(
      R"({"name":"x","colors":[0,0,0,0,0,0,0,0,0,0,0,0,0],"major_font":"a","minor_font":"b"})",
      Theme::read_json, "invalid length 13, expected an array of length 12");
  // The duplicate is reported although the name and fonts are missing too, so repeated keys are
  // caught while reading, before absent ones are looked for.
  expect_read_error<Theme>(R"({"colors":)" + twelve + R"(,"colors":)" + twelve + "}", Theme::read_json,
                           "duplicate field `colors`");
  expect_read_error<Theme>(R"(["x",)" + twelve + R"(,"a"])", Theme::read_json,
                           "invalid length 3, expected struct Theme with 4 elements");
  expect_read_error<Theme>("true", Theme::read_json, "invalid type: boolean `true`, expected struct Theme");
  // An unknown key is skipped together with its nested value, and reading carries on with the keys
  // after it.
  EXPECT_EQ(read_ok<Theme>(R"({"name":"x","extra":{"a":[1]},"colors":)" + twelve +
                               R"(,"major_font":"a","minor_font":"b"})",
                           Theme::read_json)
                .name,
            "x");
}

}  // namespace
}  // namespace color_test
}  // namespace tabloom::model
