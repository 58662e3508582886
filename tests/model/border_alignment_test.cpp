// Borders, alignment and cell protection: widths, defaults, equality and the
// JSON forms with their reading rules.
#include <gtest/gtest.h>

#include "model/alignment.h"
#include "model/border.h"
#include "model/style_protection.h"
#include "style_test_util.h"

namespace tabloom::model {
namespace border_alignment_test {
namespace {

using style_testing::expect_read_error;
using style_testing::read_ok;
using style_testing::to_json;

// Pins down line widths, defaults, equality and the JSON forms of borders, alignment and
// protection. Values are written with to_json and read back through read_ok with the type's own
// read_json, while expect_read_error checks the message for a refused text. The readers take an
// object with named keys or an array whose positions stand for the fields.
TEST(Border, LineWidths) {
  // Indexed by the enumerator's numeric value, so reordering BorderStyle breaks this table; for
  // example, value 6 must have width 3.
  const float widths[] = {0, 1, 2, 3, 1, 1, 3, 1, 2, 1, 2, 1, 2, 2};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(line_width(static_cast<BorderStyle>(i)), widths[i]) << i;
  EXPECT_EQ(variant_name(BorderStyle::Thick), "Thick");
  EXPECT_EQ(variant_name(BorderStyle::SlantDashDot), "SlantDashDot");
}

TEST(Border, AnUndrawnLineKeepsItsColour) {
  // is_none looks at the style alone, while equality and JSON also take in the colour. The line
  // therefore counts as undrawn yet differs from a default one, and its colour 0x123456 is written
  // as decimal 1193046.
  BorderLine line{BorderStyle::None, Color::from_rgb_value(0x123456)};
  EXPECT_TRUE(line.is_none());
  EXPECT_NE(line, BorderLine{});
  EXPECT_EQ(to_json(line), R"({"style":"None","color":{"Rgb":1193046}})");
  EXPECT_EQ(read_ok<BorderLine>(to_json(line), BorderLine::read_json), line);
  EXPECT_FALSE((BorderLine{BorderStyle::Hair, Color{}}).is_none());
}

TEST(Border, BordersJson) {
  const std::string none = R"({"style":"None","color":"Auto"})";
  EXPECT_EQ(to_json(Borders{}), R"({"left":)" + none + R"(,"right":)" + none + R"(,"top":)" + none +
                                    R"(,"bottom":)" + none + R"(,"diag_down":)" + none + R"(,"diag_up":)" +
                                    none + "}");
  Borders b;
  // Setting the first and the last field to non-default lines makes the round trip fail if either
  // is lost.
  b.diag_up = BorderLine{BorderStyle::MediumDashDotDot, Color::theme(3, -10)};
  b.left = BorderLine{BorderStyle::Double, Color{}};
  EXPECT_EQ(read_ok<Borders>(to_json(b), Borders::read_json), b);
  // The array form, with a line given as [style, colour].
  Borders arr = read_ok<Borders>(
      R"([["Thin","Auto"],)" + none + "," + none + "," + none + "," + none + "," + none + "]",
      Borders::read_json);
  // Position alone picks the field here: the first of the six lines goes to left.
  EXPECT_EQ(arr.left.style, BorderStyle::Thin);

  // No defaults are filled in; an unknown "diagonal" key is skipped.
  expect_read_error<Borders>(R"({"left":)" + none + R"(,"right":)" + none + R"(,"top":)" + none +
                                 R"(,"bottom":)" + none + R"(,"diagonal":)" + none + "}",
                             Borders::read_json, "missing field `diag_down`");
  // With diag_down present the message moves on to diag_up. In the case above both were missing
  // and diag_down was named, so the first missing field in written order is the one reported.
  expect_read_error<Borders>(R"({"left":)" + none + R"(,"right":)" + none + R"(,"top":)" + none +
                                 R"(,"bottom":)" + none + R"(,"diag_down":)" + none + "}",
                             Borders::read_json, "missing field `diag_up`");
  // Variant names are case-sensitive: "thin" is not taken for "Thin".
  expect_read_error<BorderLine>(
      R"({"style":"thin","color":"Auto"})", BorderLine::read_json,
      "unknown variant `thin`, expected one of `None`, `Thin`, `Medium`, `Thick`, `Dashed`, "
      "`Dotted`, `Double`, `Hair`, `MediumDashed`, `DashDot`, `MediumDashDot`, `DashDotDot`, "
      "`MediumDashDotDot`, `SlantDashDot`");
  expect_read_error<BorderLine>(R"(["Thin"])", BorderLine::read_json,
                                "invalid length 1, expected struct BorderLine with 2 elements");
  expect_read_error<Borders>("[]", Borders::read_json,
                             "invalid length 0, expected struct Borders with 6 elements");
  // A variant without data may also be given as an object with its name as the single key and null
  // as the value.
  EXPECT_EQ(read_ok<BorderLine>(R"({"style":{"Dotted":null},"color":"Auto"})", BorderLine::read_json).style,
            BorderStyle::Dotted);
}

TEST(Alignment, DefaultJson) {
  Alignment a;
  EXPECT_EQ(a.v, VAlign::Bottom);
  // An unset reading_order is written as null, not left out.
  EXPECT_EQ(
      to_json(a),
      R"({"h":"General","v":"Bottom","wrap":false,"shrink":false,"indent":0,"reading_order":null,"rotation":0})");
}

TEST(Alignment, ReadingOrderAbsentDiffersFromContext) {
  Alignment absent = read_ok<Alignment>(
      R"({"h":"General","v":"Bottom","wrap":false,"shrink":false,"indent":0,"rotation":0})",
      Alignment::read_json);
  // A missing key reads as no value and is written back as null, so the text gains a key though
  // the value stays the same.
  EXPECT_FALSE(absent.reading_order.has_value());
  EXPECT_NE(to_json(absent).find(R"("reading_order":null)"), std::string::npos);
  Alignment context = read_ok<Alignment>(
      R"({"h":"General","v":"Bottom","wrap":false,"shrink":false,"indent":0,"reading_order":"Context","rotation":0})",
      Alignment::read_json);
  EXPECT_EQ(context.reading_order, ReadingOrder::Context);
  EXPECT_NE(context, absent);
  // Unequal values may share a hash in general; this requires reading_order to take part in it.
  EXPECT_NE(context.hash(), absent.hash());
  EXPECT_NE(to_json(context).find(R"("reading_order":"Context")"), std::string::npos);
}

TEST(Alignment, RoundTripsAndRanges) {
  // The rotation is kept as given, up to both ends of the 16-bit range, and is not limited to
  // angles. All these values fit, so the cast below changes none of them.
  for (int rotation : {255, -90, 300, 90, -32768, 32767}) {
    Alignment a;
    a.h = HAlign::CenterAcross;
    a.v = VAlign::Distributed;
    a.wrap = true;
    // Above 127, so it would not survive storage in a signed 8-bit field.
    a.indent = 200;
    a.reading_order = ReadingOrder::RightToLeft;
    a.rotation = static_cast<std::int16_t>(rotation);
    EXPECT_EQ(read_ok<Alignment>(to_json(a), Alignment::read_json), a) << rotation;
  }
  // Left without its closing brace: each case below appends the remaining keys and closes the
  // object.
  const std::string head = R"({"h":"General","v":"Bottom","wrap":false,"shrink":false,)";
  expect_read_error<Alignment>(head + R"("indent":0,"rotation":40000})", Alignment::read_json,
                               "invalid value: integer `40000`, expected i16");
  // 256 is the first value past the unsigned 8-bit maximum of 255; it is refused, not wrapped to
  // 0.
  expect_read_error<Alignment>(head + R"("indent":256,"rotation":0})", Alignment::read_json,
                               "invalid value: integer `256`, expected u8");
  expect_read_error<Alignment>(head + R"("indent":0})", Alignment::read_json, "missing field `rotation`");
  // The other keys are missing too, but the bad value is reported first because it is met while
  // reading, before missing fields are looked for.
  expect_read_error<Alignment>(
      R"({"h":"centerContinuous"})", Alignment::read_json,
      "unknown variant `centerContinuous`, expected one of `General`, `Left`, `Center`, "
      "`Right`, `Fill`, `Justify`, `CenterAcross`, `Distributed`");
  // Array form: all seven positions, reading_order may be null.
  Alignment arr = read_ok<Alignment>(R"(["Left","Top",true,false,3,null,45])", Alignment::read_json);
  EXPECT_EQ(arr.h, HAlign::Left);
  EXPECT_EQ(arr.rotation, 45);
  // The text stops just where reading_order belongs. The object form may omit that field, but the
  // array form needs at least a null to hold its place.
  expect_read_error<Alignment>(R"(["Left","Top",true,false,3])", Alignment::read_json,
                               "invalid length 5, expected struct Alignment with 7 elements");
}

TEST(Protection, DefaultsArrayFormAndMissingKeys) {
  Protection p;
  EXPECT_TRUE(p.locked);
  EXPECT_FALSE(p.hidden);
  EXPECT_EQ(to_json(p), R"({"locked":true,"hidden":false})");
  EXPECT_EQ(read_ok<Protection>("[true,false]", Protection::read_json), p);
  // Keys may come in any order; the braces on the expected side give locked first, then hidden.
  EXPECT_EQ(read_ok<Protection>(R"({"hidden":true,"locked":false})", Protection::read_json),
            (Protection{false, true}));
  expect_read_error<Protection>(R"({"locked":true})", Protection::read_json, "missing field `hidden`");
  // Numbers are not converted to booleans, so 1 does not pass for true.
  expect_read_error<Protection>(R"({"locked":1,"hidden":false})", Protection::read_json,
                                "invalid type: integer `1`, expected a boolean");
  // Too many elements give a different message from too few, which report an invalid length.
  expect_read_error<Protection>("[true,false,true]", Protection::read_json, "trailing characters");
}

}  // namespace
}  // namespace border_alignment_test
}  // namespace tabloom::model
