// Reading InkML ink parts into ink shapes: the trace forms, the brush
// rules, channel resolutions, the key, and how the part is found.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ink_test_util.h"
#include "io/xlsx/ink/internal/inkml.h"

namespace tabloom::io::xlsx {
namespace {

using testing::InkmlDoc;
using testing::read_ink_document;

// 96 px per inch divided by 2.54 cm per inch.
constexpr double kPx = 37.79527559055118;  // per cm

// Uses the default resolution of 1000 units per cm, so a value n in the trace lands at n / 1000 *
// kPx.
std::optional<model::Shape> read_trace(std::string trace) {
  InkmlDoc doc;
  doc.trace = std::move(trace);
  return read_ink_document(doc.text());
}

// By default the properties follow a complete brush, which suits properties that it lacks. A test
// of width, height or color has to pass false, because the first of a repeated property counts and
// the default would hide the tested value.
std::optional<model::Shape> read_brush(std::string extra_properties, bool with_defaults = true) {
  InkmlDoc doc;
  if (with_defaults) {
    doc.brush += extra_properties;
  } else {
    doc.brush = std::move(extra_properties);
  }
  return read_ink_document(doc.text());
}

// A path that does not parse becomes an empty vector, so a check on the number of points reports
// it.
std::vector<model::InkPoint> points_of(const model::Shape& shape) {
  return model::parse_ink_points(shape.text).value_or(std::vector<model::InkPoint>{});
}

TEST(InkmlReader, DifferencesCarryTheirModeToTheNextPoint) {
  // The mark ' makes a value a difference from the previous point, and the third point has no
  // marks, so it keeps that mode. X runs 1000, 1010, 1020 and Y runs 2000, 2005, 2010. Read as
  // explicit values, the third point would fall back to 10, 5.
  const auto shape = read_trace("!1000 !2000,'10 '5,10 5");
  ASSERT_TRUE(shape);
  const auto points = points_of(*shape);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_NEAR(points[0].x, 1.0 * kPx, 1e-9);
  EXPECT_NEAR(points[0].y, 2.0 * kPx, 1e-9);
  EXPECT_NEAR(points[1].x, 1.010 * kPx, 1e-9);
  EXPECT_NEAR(points[1].y, 2.005 * kPx, 1e-9);
  EXPECT_NEAR(points[2].x, 1.020 * kPx, 1e-9);
  EXPECT_NEAR(points[2].y, 2.010 * kPx, 1e-9);
}

TEST(InkmlReader, ShapeCarriesTheBrushAndTheGivenAnchor) {
  const auto shape = read_trace("!0 !0,!1000 !0");
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->kind, model::ShapeKind::Ink);
  // The reader leaves the id at 0.
  EXPECT_EQ(shape->id, 0u);
  EXPECT_EQ(shape->anchor, testing::ink_anchor());
  EXPECT_EQ(shape->line, model::Color::from_rgb_value(0x1F5FC9));
  // The fill is no visible colour here: its red component carries the stroke width, rounded to
  // whole pixels.
  EXPECT_EQ(shape->fill, model::Color::rgb(2, 0, 0));  // 0.05 cm is 1.89 px
  EXPECT_FALSE(shape->name);
  EXPECT_FALSE(shape->hyperlink);
  ASSERT_TRUE(shape->ink);
  // The brush of InkmlDoc equals a default InkStyle, so only the key needs setting. Comparing the
  // whole struct also shows that pressure, effect and the other fields stay at their defaults.
  model::InkStyle expected;
  expected.key = std::string(testing::kInkGuid);
  EXPECT_EQ(*shape->ink, expected);
  // The path keeps every digit, not a rounded form.
  EXPECT_EQ(shape->text, "0,0;37.79527559055118,0");
}

// Traces accepted (with the X value of the last point in units) or refused.
TEST(InkmlReader, TraceForms) {
  // An empty last_x_units means that the whole document is refused, not just the faulty point.
  struct Case {
    std::string trace;
    std::optional<double> last_x_units;
  };
  // The mark ! gives an explicit value, ' a first difference and " a second one. For 25: X goes
  // from 0 to 10 with velocity 10, then "5 raises the velocity to 15 and X to 25. The * that
  // follows raises the velocity to 20 and X to 45. Hexadecimal values follow #, with the sign in
  // front, so -#1F is -31. The pixel limit falls near 264,583,333 units at this resolution.
  const std::vector<Case> cases = {
      {"\"1 \"1,!0 !0", std::nullopt},    // second difference first
      {"!0 !0,'10 '0,\"5 \"0", 25},       // second difference after a first
      {"!0 !0,'10 '0,\"5 \"0,*\"0", 45},  // "*" adds the acceleration, then the velocity
      {"!7 !0,* *", 7},                   // "*" repeats an explicit value
      {"!0 !0,'3 '0,* *", 6},             // and re-applies the velocity
      {"!0 !0,!1 !1,", std::nullopt},     // trailing comma
      {"!0 !0,,!1 !1", std::nullopt},     // empty piece
      {"!0 !0,!1", std::nullopt},         // missing value
      {"!0 !0,!1 !1 !1", std::nullopt},   // extra value
      {"!0 !0,!1.5 !1", std::nullopt},    // fraction
      {"!0 !0,!-264583 !0", -264583},
      {"!0 !0,!-264584000 !0", std::nullopt},  // beyond 10,000,000 px
      {"!0 !0,!#1F !0", 31},
      {"!0 !0,-#1F !0", -31},
      {"!0 !0,!- 12 !0", -12},
      {"!0 !0,!#1g !0", std::nullopt},
      {" ! 1 \t! 2 ,\n!3 !4 ", 3},  // blanks around values
      {"!0 !0", std::nullopt},      // one point
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto shape = read_trace(c.trace);
    // The trace is printed on failure because the cases have no names.
    ASSERT_EQ(shape.has_value(), c.last_x_units.has_value()) << c.trace;
    // A refused case ends here, as there is no path to look at.
    if (!shape) continue;
    const auto points = points_of(*shape);
    ASSERT_FALSE(points.empty()) << c.trace;
    EXPECT_NEAR(points.back().x, *c.last_x_units / 1000.0 * kPx, 1e-6) << c.trace;
  }
}

// The form office programs write: prefixed names, ids of their own, a
// timestamp, channel units, a pressure resolution of 0, values run together.
TEST(InkmlReader, ReadsTheCommonOfficeForm) {
  // The first point has no marks and is read as explicit values. In the later points the marks and
  // the minus sign separate the values, so '0'0'0 is three values without a blank. The last point
  // mixes modes: * goes on with X's second difference, while '0 and '1 put Y and F back to first
  // differences.
  const std::string doc =
      "<inkml:ink xmlns:inkml=\"http://www.w3.org/2003/InkML\"><inkml:definitions>"
      "<inkml:context xml:id=\"ctx0\"><inkml:inkSource xml:id=\"inkSrc0\"><inkml:traceFormat>"
      "<inkml:channel name=\"X\" type=\"integer\" max=\"32767\" units=\"cm\"/>"
      "<inkml:channel name=\"Y\" type=\"integer\" max=\"32767\" units=\"cm\"/>"
      "<inkml:channel name=\"F\" type=\"integer\" max=\"32767\" units=\"dev\"/></inkml:traceFormat>"
      "<inkml:channelProperties>"
      "<inkml:channelProperty channel=\"X\" name=\"resolution\" value=\"1000.5\" units=\"1/cm\"/>"
      "<inkml:channelProperty channel=\"Y\" name=\"resolution\" value=\"1000.5\" units=\"1/cm\"/>"
      "<inkml:channelProperty channel=\"F\" name=\"resolution\" value=\"0\" units=\"1/dev\"/>"
      "</inkml:channelProperties></inkml:inkSource><inkml:timestamp xml:id=\"ts0\" "
      "timeString=\"2024-01-01T00:00:00.000\"/></inkml:context><inkml:brush xml:id=\"br0\">"
      "<inkml:brushProperty name=\"width\" value=\"0.035\" units=\"cm\"/>"
      "<inkml:brushProperty name=\"height\" value=\"0.035\" units=\"cm\"/>"
      "<inkml:brushProperty name=\"color\" value=\"#E71224\"/></inkml:brush></inkml:definitions>"
      "<inkml:trace contextRef=\"#ctx0\" brushRef=\"#br0\">2001 4002 79,'0'0'0,\"2\"-1\"0,*'0'1</inkml:trace>"
      "</inkml:ink>";
  const auto shape = read_ink_document(doc);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->line, model::Color::from_rgb_value(0xE71224));
  // The second and third points add 0 to the force and the last adds 1. A resolution of 0 cannot
  // be divided by, so the force values are taken unscaled.
  EXPECT_EQ(shape->ink->pressure, (std::vector<std::uint16_t>{79, 79, 79, 80}));
  const auto points = points_of(*shape);
  ASSERT_EQ(points.size(), 4u);
  // X: 2001, 2001, 2003, then "*" in second differences: velocity 2 + 2, so 2007.
  // Y: 4002, 4002, 4001, 4001.
  EXPECT_NEAR(points[2].x, 2003 / 1000.5 * kPx, 1e-9);
  // Dividing by 1000.5 shows that a fractional resolution is used as written and not rounded to
  // 1000.
  EXPECT_NEAR(points[3].x, 2007 / 1000.5 * kPx, 1e-9);
  EXPECT_NEAR(points[2].y, 4001 / 1000.5 * kPx, 1e-9);
  EXPECT_NEAR(points[3].y, 4001 / 1000.5 * kPx, 1e-9);
}

// At 10^9 units per cm every 32-bit value is a usable coordinate.
TEST(InkmlReader, ValuesMustFitThirtyTwoBits) {
  struct Case {
    std::string trace;
    bool accepted;
  };
  // At this resolution 2147483647 units are about 2.15 cm, or 81 px, so the pixel limit plays no
  // part and only the integer range decides. Differences are checked by the sum they reach: from
  // 2147483647, '1 leaves the range while '-1 comes back to 2147483646. The values near or past 64
  // bits must be refused too, not wrapped round to something small.
  const std::vector<Case> cases = {
      {"!0 !0,!2147483647 !0", true},
      {"!0 !0,!2147483648 !0", false},
      {"!0 !0,!-2147483648 !0", true},
      {"!0 !0,!-2147483649 !0", false},
      {"!0 !0,'2147483647 !0,'1 !0", false},  // a difference past 32 bits
      {"!0 !0,'2147483647 !0,'-1 !0", true},
      {"!0 !0,!9223372036854775807 !0", false},
      {"!0 !0,!99999999999999999999 !0", false},  // past 64 bits
      {"'0 !0,\"9223372036854775807 !0", false},
  };
  for (const Case& c : cases) {
    InkmlDoc doc;
    // Names only X, so Y falls back to the default resolution; its values are 0 in each case.
    doc.channel_properties =
        R"(<channelProperties><channelProperty channel="X" name="resolution" value="1e9"/></channelProperties>)";
    doc.trace = c.trace;
    EXPECT_EQ(read_ink_document(doc.text()).has_value(), c.accepted) << c.trace;
  }
}

TEST(InkmlReader, PointLimit) {
  // One point here and 19,999 from the loop make exactly 20,000. The added points are all equal,
  // so the count also shows that duplicates are kept.
  std::string trace = "!0 !0";
  for (int i = 1; i < 20'000; ++i) trace += ",!1 !1";
  const auto full = read_trace(trace);
  ASSERT_TRUE(full);
  EXPECT_EQ(points_of(*full).size(), 20'000u);
  // One point more refuses the whole trace; it is not cut to the limit.
  EXPECT_FALSE(read_trace(trace + ",!2 !2"));
}

TEST(InkmlReader, PressureChannel) {
  InkmlDoc doc;
  doc.channels += R"(<channel name="F" type="integer"/>)";
  // Replaces the default properties, so X and Y have no resolution of their own and fall back to
  // 1000.
  doc.channel_properties =
      R"(<channelProperties><channelProperty channel="F" name="resolution" value="2"/></channelProperties>)";
  // Force is divided by its resolution of 2: 101 gives 50.5 and 65534 gives 32767, the largest
  // pressure accepted.
  doc.trace = "!0 !0 !101,!1000 !0 !65534";
  const auto shape = read_ink_document(doc.text());
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->ink->pressure, (std::vector<std::uint16_t>{51, 32767}));  // 50.5 rounds away from zero

  doc.trace = "!0 !0 !0,!1000 !0 !65536";  // 32768 after scaling
  EXPECT_FALSE(read_ink_document(doc.text()));
  // Scales to -1. A negative pressure refuses the document instead of being raised to 0.
  doc.trace = "!0 !0 !-2,!1000 !0 !0";
  EXPECT_FALSE(read_ink_document(doc.text()));

  InkmlDoc other;
  // The trace has a value for each of the three channels, so the refusal comes from the channel
  // named P, not from a wrong number of values.
  other.channels += R"(<channel name="P" type="integer"/>)";
  other.trace = "!0 !0 !0,!1000 !0 !0";
  EXPECT_FALSE(read_ink_document(other.text()));
  // The trace still has two values for two channels, but X has to come first.
  other.channels = R"(<channel name="Y"/><channel name="X"/>)";
  other.trace = "!0 !0,!1000 !0";
  EXPECT_FALSE(read_ink_document(other.text()));
}

TEST(InkmlReader, ChannelResolutions) {
  struct Case {
    std::string properties;
    double x_per_cm;
  };
  // A resolution that is missing, zero, not a number or too large does not refuse the document;
  // 1000 is used instead. 2e9 is too large, while ValuesMustFitThirtyTwoBits relies on 1e9 being
  // accepted. Of two resolutions for one channel the first counts, hence 250.
  const std::vector<Case> cases = {
      {"", 1000},
      {R"(<channelProperties><channelProperty channel="X" name="resolution" value="500"/></channelProperties>)",
       500},
      {R"(<channelProperties><channelProperty channel="X" name="resolution" value="0"/></channelProperties>)",
       1000},
      {R"(<channelProperties><channelProperty channel="X" name="resolution" value="abc"/></channelProperties>)",
       1000},
      {R"(<channelProperties><channelProperty channel="X" name="resolution" value="2e9"/></channelProperties>)",
       1000},
      {R"(<channelProperties><channelProperty channel="X" name="resolution" value="250"/>)"
       R"(<channelProperty channel="X" name="resolution" value="500"/></channelProperties>)",
       250},
  };
  for (const Case& c : cases) {
    InkmlDoc doc;
    doc.channel_properties = c.properties;
    doc.trace = "!0 !0,!1000 !0";
    const auto shape = read_ink_document(doc.text());
    ASSERT_TRUE(shape) << c.properties;
    // The last point is at 1000 units, so 500 units per cm puts it at 2 cm, about 75.6 px, and 250
    // at 4 cm.
    EXPECT_NEAR(points_of(*shape).back().x, 1000.0 / c.x_per_cm * kPx, 1e-9) << c.properties;
  }
}

TEST(InkmlReader, BrushRules) {
  struct Case {
    std::string properties;
    bool accepted;
  };
  // An unknown or out-of-range value refuses the stroke instead of falling back to a default. The
  // tool name pen is refused as well; a plain pen is written with no tabloomTool at all. The scale
  // may run from 0.001 to 1000 and an anchor to 100000 either way. The order must fit 32 unsigned
  // bits, so 4294967296 is one too many.
  const std::vector<Case> cases = {
      {R"(<brushProperty name="tabloomTool" value="pen"/>)", false},
      {R"(<brushProperty name="tip" value="square"/>)", false},
      {R"(<brushProperty name="tip" value="ellipse"/>)", true},
      {R"(<brushProperty name="inkEffects" value="sparkle"/>)", false},
      {R"(<brushProperty name="ignorePressure" value="true"/>)", false},
      {R"(<brushProperty name="rasterOp" value="copyPen"/>)", false},
      {R"(<brushProperty name="scaleFactor" value="2000"/>)", false},
      {R"(<brushProperty name="scaleFactor" value="0.0005"/>)", false},
      {R"(<brushProperty name="anchorX" value="100001"/>)", false},
      {R"(<brushProperty name="anchorY" value="x"/>)", false},
      {R"(<brushProperty name="tabloomOrder" value="-1"/>)", false},
      {R"(<brushProperty name="tabloomOrder" value="4294967296"/>)", false},
  };
  // Each property is added to a brush that is accepted without it, so a refusal can only come from
  // that property.
  for (const Case& c : cases) EXPECT_EQ(read_brush(c.properties).has_value(), c.accepted) << c.properties;

  const std::string color = R"(<brushProperty name="color" value="#1F5FC9"/>)";
  // The width must be a number above 0 and at most 100 cm. The default brush is left out, since
  // its own width would be the first and would count. The colour is supplied so that its absence
  // cannot be the reason for the refusal.
  for (const char* width : {"0", "150", "nan", ""}) {
    const std::string size = std::string(R"(<brushProperty name="width" value=")") + width +
                             R"("/><brushProperty name="height" value="0.05"/>)";
    EXPECT_FALSE(read_brush(size + color, false)) << width;
  }
  // Without this case a missing colour could pass unnoticed, since the loop above supplies one
  // each time.
  EXPECT_FALSE(
      read_brush(R"(<brushProperty name="width" value="0.05"/><brushProperty name="height" value="0.05"/>)",
                 false));  // no colour
}

TEST(InkmlReader, BrushValuesReadBack) {
  // The tip alone makes this a highlighter, as no tabloomTool is given. The second tabloomOrder is
  // not a number, yet it does no harm because the first one has already been taken.
  const auto shape = read_brush(
      R"(<brushProperty name="tip" value="rectangle"/><brushProperty name="inkEffects" value="gold"/>)"
      R"(<brushProperty name="anchorY" value="-2.5"/><brushProperty name="scaleFactor" value="3"/>)"
      R"(<brushProperty name="tabloomOrder" value="42"/><brushProperty name="tabloomOrder" value="x"/>)");
  ASSERT_TRUE(shape);
  const model::InkStyle& ink = *shape->ink;
  EXPECT_EQ(ink.tool, model::InkTool::Highlighter);
  EXPECT_EQ(ink.effect, model::InkEffect::Gold);
  EXPECT_EQ(ink.anchor, (std::pair<float, float>{0.0f, -2.5f}));  // anchorX absent
  EXPECT_EQ(ink.scale, 3.0f);
  EXPECT_EQ(ink.order, 42u);  // the first of a repeated property counts

  // The effect value pencil selects the tool and is not reported as an effect. That is why a
  // pencil with an effect of its own loses it in the writer's round trip.
  const auto pencil = read_brush(R"(<brushProperty name="inkEffects" value="pencil"/>)");
  ASSERT_TRUE(pencil);
  EXPECT_EQ(pencil->ink->tool, model::InkTool::Pencil);
  EXPECT_FALSE(pencil->ink->effect);

  // A tabloomTool outranks the tip, which by itself would give a highlighter.
  const auto own_tool = read_brush(R"(<brushProperty name="tabloomTool" value="brushPen"/>)"
                                   R"(<brushProperty name="tip" value="rectangle"/>)");
  ASSERT_TRUE(own_tool);
  EXPECT_EQ(own_tool->ink->tool, model::InkTool::BrushPen);

  // Both leading # signs are skipped and, of the eight digits, the first two are dropped: FF00FF00
  // becomes 00FF00. The height has no units and is still accepted.
  const auto wide = read_brush(R"(<brushProperty name="width" value="7" units="cm"/>)"
                               R"(<brushProperty name="height" value="0.001"/><brushProperty name="color" )"
                               R"(value="##FF00FF00"/>)",
                               false);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->line, model::Color::from_rgb_value(0x00FF00));
  EXPECT_EQ(wide->fill, model::Color::rgb(255, 0, 0));  // 264.6 px held at 255
  // Only the pixel width in the fill is capped; the style keeps the full 7 cm.
  EXPECT_EQ(wide->ink->width_cm, 7.0f);
}

TEST(InkmlReader, DocumentStructure) {
  InkmlDoc doc;
  // A trace without a brushRef is refused, even though the document holds just one brush.
  doc.trace_refs = R"(contextRef="#ctx")";
  EXPECT_FALSE(read_ink_document(doc.text()));
  // Leading # signs are ignored in a reference, whether there are two or none.
  doc.trace_refs = R"(contextRef="##ctx" brushRef="brush")";
  EXPECT_TRUE(read_ink_document(doc.text()));
  // A reference to a context that is not defined is refused; there is no fallback to the one that
  // is.
  doc.trace_refs = R"(contextRef="#other" brushRef="#brush")";
  EXPECT_FALSE(read_ink_document(doc.text()));

  // Only the first trace is read.
  std::string two = InkmlDoc().text();
  // Inserts before the 6 characters of </ink>. The added trace has a single point and would be
  // refused if it were read, so acceptance shows that it was skipped.
  two.insert(two.size() - 6, R"(<trace contextRef="#ctx" brushRef="#brush">!0 !0</trace>)");
  EXPECT_TRUE(read_ink_document(two));

  std::string renamed = InkmlDoc().text();
  // Both tags are renamed, at character 1 and just before the last >, so the document stays
  // well-formed and is refused for its root name alone.
  renamed.replace(1, 3, "inx");
  renamed.replace(renamed.size() - 4, 3, "inx");
  EXPECT_FALSE(read_ink_document(renamed));
  EXPECT_FALSE(read_ink_document("<ink/>"));
  EXPECT_FALSE(read_ink_document("<ink><definitions>"));  // not well-formed
}

TEST(InkmlReader, KeyFromTheCreationId) {
  const std::string doc = InkmlDoc().text();
  // With no creation id the reader makes a key of its own, a GUID in braces.
  const auto fresh = read_ink_document(doc, "");
  ASSERT_TRUE(fresh && fresh->ink->key);
  EXPECT_TRUE(model::parse_braced_guid(*fresh->ink->key));
  const auto other = read_ink_document(doc, "");
  ASSERT_TRUE(other);
  // The same document read twice gets different keys, so a made-up key is not derived from the
  // content and cannot be used to recognise a stroke again.
  EXPECT_NE(other->ink->key, fresh->ink->key);

  // Kept as written, even when it is not a GUID.
  const auto kept =
      read_ink_document(doc, testing::creation_id_xml("{0B8D1C52-3F4E-4A9B-8C7D-6E5F4A3B2C1D}"));
  ASSERT_TRUE(kept);
  // The upper case survives, so comparing keys as text tells it apart from the lower-case form in
  // kInkGuid.
  EXPECT_EQ(kept->ink->key, "{0B8D1C52-3F4E-4A9B-8C7D-6E5F4A3B2C1D}");
  const auto odd = read_ink_document(doc, testing::creation_id_xml("stroke-7"));
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->ink->key, "stroke-7");
  // Reading is more lenient than writing: this shape loads with its key, but ink_style_writable
  // turns it down.
  EXPECT_FALSE(ink_style_writable(*odd->ink));
}

TEST(InkmlReader, PartMustBeRelatedAndDeclared) {
  using testing::content_part_xml;
  using testing::content_types_xml;
  using testing::ink_relationship;
  const std::string doc = InkmlDoc().text();
  const std::string part(testing::kInkPart);
  // The declared name starts with a slash and the part's own name does not; the reader has to
  // match the two.
  const std::string declared = content_types_xml("/xl/customXml/ink1.xml", kInkmlContentType);
  const std::string content = content_part_xml("rId1", "");
  const testing::PartList parts = {{"[Content_Types].xml", declared}, {part, doc}};

  // The accepted baseline. Each refusal below changes one thing in it, so it shows that the rest
  // of the setup is sound.
  EXPECT_TRUE(testing::read_ink_from(parts, content, {ink_relationship()}));
  // The first relationship of that id that is internal and of kind customXml.
  EXPECT_TRUE(
      testing::read_ink_from(parts, content,
                             {ink_relationship("rId1", "image"),
                              ink_relationship("rId1", "customXml", part, true), ink_relationship()}));
  EXPECT_FALSE(testing::read_ink_from(parts, content, {ink_relationship("rId2")}));
  EXPECT_FALSE(testing::read_ink_from(parts, content, {ink_relationship("rId1", "image")}));
  EXPECT_FALSE(testing::read_ink_from(parts, content, {ink_relationship("rId1", "customXml", part, true)}));
  // This element has no r:id, so no relationship can be looked up for it.
  EXPECT_FALSE(testing::read_ink_from(parts, "<contentPart/>", {ink_relationship()}));
  // Not declared with the InkML content type, no content types at all, a missing part.
  EXPECT_FALSE(testing::read_ink_from(
      {{"[Content_Types].xml", content_types_xml("/xl/customXml/ink1.xml", "application/xml")}, {part, doc}},
      content, {ink_relationship()}));
  EXPECT_FALSE(testing::read_ink_from({{part, doc}}, content, {ink_relationship()}));
  EXPECT_FALSE(testing::read_ink_from({{"[Content_Types].xml", declared}}, content, {ink_relationship()}));
  // A part over 4 MiB.
  std::string padded = doc;
  // Blanks before the closing tag keep the document well-formed, so only its size can refuse it.
  // The padding alone is 4 * 1024 * 1024 bytes, and the document around it takes the part over the
  // limit.
  padded.insert(padded.size() - 6, std::string(4'194'304, ' '));
  EXPECT_FALSE(testing::read_ink_from({{"[Content_Types].xml", declared}, {part, padded}}, content,
                                      {ink_relationship()}));
}

TEST(InkmlReader, DeclaredPartNames) {
  testing::PackageContext package(testing::make_package(
      {{"[Content_Types].xml",
        "<Types><Override PartName=\"/xl/customXml/ink1.xml\" ContentType=\"application/inkml+xml\"/>"
        "<Override PartName=\"\\xl\\customXml\\ink2.xml\" ContentType=\"application/inkml+xml\"/>"
        "<Override PartName=\"/xl/customXml/item1.xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/customXml/ink3.xml\" ContentType=\"application/inkml+xml; "
        "x=1\"/></Types>"}}));
  const auto names = read_inkml_part_names(package.package());
  ASSERT_TRUE(names);
  // Names come back without the leading slash and with backslashes turned into slashes, so they
  // compare equal to package part names. The content type has to match in full: ink3.xml is left
  // out because of the parameter after its type.
  EXPECT_EQ(*names, (InkPartNames{"xl/customXml/ink1.xml", "xl/customXml/ink2.xml"}));

  // Cut off inside an element. The result is empty as a whole, not a set with the names found so
  // far.
  testing::PackageContext broken(testing::make_package(
      {{"[Content_Types].xml",
        "<Types><Override PartName=\"/xl/customXml/ink1.xml\" ContentType=\"application/inkml+xml\""}}));
  EXPECT_FALSE(read_inkml_part_names(broken.package()));
  // A package without content types also gives no result, which differs from an empty set of
  // names.
  testing::PackageContext none;
  EXPECT_FALSE(read_inkml_part_names(none.package()));
}

}  // namespace
}  // namespace tabloom::io::xlsx
