// Writing strokes as InkML documents: the exact text, what reads back, the
// stroke path of the model and the brushes that may be written.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ink_test_util.h"
#include "io/xlsx/ink/internal/inkml.h"

namespace tabloom::io::xlsx {
namespace {

// The same colour as #1F5FC9 in the expected documents.
constexpr model::RgbTriple kBlue{0x1F, 0x5F, 0xC9};

// Text that does not parse gives an empty vector, so compare sizes before relying on the points.
std::vector<model::InkPoint> path(std::string_view text) {
  return model::parse_ink_points(text).value_or(std::vector<model::InkPoint>{});
}

TEST(InkmlWriter, PenDocumentText) {
  const model::InkStyle pen;
  // The second X is exactly 1 cm, which becomes 1000 units. Anchor, scale and order are written
  // even at their defaults, while a plain pen gets no tip or tool property. The style's key has no
  // place in the document; it is read from the drawing's creation id.
  const auto doc = write_inkml_document(pen, kBlue, path("0,0;37.79527559055118,0"));
  ASSERT_TRUE(doc);
  EXPECT_EQ(
      *doc,
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<inkml:ink xmlns:inkml=\"http://www.w3.org/2003/InkML\"><inkml:definitions>"
      "<inkml:context xml:id=\"ctx\"><inkml:inkSource xml:id=\"source\"><inkml:traceFormat>"
      "<inkml:channel name=\"X\" type=\"integer\"/><inkml:channel name=\"Y\" type=\"integer\"/>"
      "</inkml:traceFormat><inkml:channelProperties>"
      "<inkml:channelProperty channel=\"X\" name=\"resolution\" value=\"1000\"/>"
      "<inkml:channelProperty channel=\"Y\" name=\"resolution\" value=\"1000\"/>"
      "</inkml:channelProperties></inkml:inkSource></inkml:context><inkml:brush xml:id=\"brush\">"
      "<inkml:brushProperty name=\"width\" value=\"0.05\" units=\"cm\"/>"
      "<inkml:brushProperty name=\"height\" value=\"0.05\" units=\"cm\"/>"
      "<inkml:brushProperty name=\"color\" value=\"#1F5FC9\"/>"
      "<inkml:brushProperty name=\"anchorX\" value=\"0\"/><inkml:brushProperty name=\"anchorY\" value=\"0\"/>"
      "<inkml:brushProperty name=\"scaleFactor\" value=\"1\"/>"
      "<inkml:brushProperty name=\"tabloomOrder\" value=\"0\"/>"
      "</inkml:brush></inkml:definitions><inkml:trace contextRef=\"#ctx\" brushRef=\"#brush\">"
      "!0 !0,!1000 !0</inkml:trace></inkml:ink>");
}

TEST(InkmlWriter, PressureAddsTheForceChannel) {
  model::InkStyle style;
  style.pressure = {0, 32767};
  const auto doc = write_inkml_document(style, kBlue, path("1,2;3,4"));
  ASSERT_TRUE(doc);
  EXPECT_NE(doc->find("<inkml:channel name=\"F\" type=\"integer\" min=\"0\" max=\"32767\"/>"),
            std::string::npos);
  EXPECT_NE(doc->find("<inkml:channelProperty channel=\"F\" name=\"resolution\" value=\"1\"/>"),
            std::string::npos);
  // One pixel is about 26.46 units, so 1, 2, 3 and 4 px round to 26, 53, 79 and 106. Pressures go
  // out unchanged, in line with the resolution of 1.
  EXPECT_NE(doc->find(">!26 !53 !0,!79 !106 !32767<"), std::string::npos);
}

TEST(InkmlWriter, CoordinateRoundingToZeroFromBelow) {
  const auto doc = write_inkml_document(model::InkStyle{}, kBlue, path("-0.0001,0;5,5"));
  ASSERT_TRUE(doc);
  // -0.0001 px is about -0.003 units, which rounds to negative zero and prints with its sign. The
  // text is pinned here, and the read below shows that the reader takes -0 as 0.
  EXPECT_NE(doc->find(">!-0 !0,"), std::string::npos);
  const auto shape = testing::read_ink_document(*doc);
  ASSERT_TRUE(shape);
  EXPECT_EQ(path(shape->text)[0], (model::InkPoint{0.0, 0.0}));
}

TEST(InkmlWriter, NothingForPointsItCannotWrite) {
  const model::InkStyle pen;
  // The far point is a finite number, but its unit value is well beyond 32 bits.
  const std::vector<model::InkPoint> far = {{0.0, 0.0}, {1e12, 0.0}};
  EXPECT_FALSE(write_inkml_document(pen, kBlue, far));
  const std::vector<model::InkPoint> not_finite = {{0.0, 0.0}, {0.0, std::nan("")}};
  EXPECT_FALSE(write_inkml_document(pen, kBlue, not_finite));
  // The last coordinate that fits 32 bits, and the first that does not.
  const double edge = 2'147'483.647 * kInkmlPixelsPerCm;
  EXPECT_TRUE(write_inkml_document(pen, kBlue, std::vector<model::InkPoint>{{0.0, 0.0}, {edge, 0.0}}));
  EXPECT_FALSE(write_inkml_document(pen, kBlue, std::vector<model::InkPoint>{{0.0, 0.0}, {edge + 0.1, 0.0}}));
  // A document the reader would refuse.
  EXPECT_FALSE(write_inkml_document(pen, kBlue, std::vector<model::InkPoint>{{1.0, 2.0}}));
  model::InkStyle short_pressure;
  // One pressure for two points: the counts must agree, or nothing is written.
  short_pressure.pressure = {1};
  EXPECT_FALSE(write_inkml_document(short_pressure, kBlue, path("1,2;3,4")));
}

// Each stroke written then read keeps its brush and its points to 1/1000 cm.
TEST(InkmlWriter, RoundTrip) {
  struct Case {
    model::InkStyle style;
    std::string points;
    // Kept apart from the style because the effect read back can differ from the one written.
    std::optional<model::InkEffect> effect_read;
  };
  std::vector<Case> cases;
  {
    // Holds values near the limits: the lowest and highest pressure, an order too large for a
    // signed 32-bit integer, and a coordinate just under 10,000,000 px.
    model::InkStyle s;
    s.pressure = {0, 100, 32767};
    s.order = 4'000'000'000u;
    cases.push_back({s, "0,0;12.345678,-3.5;500.25,9999999", std::nullopt});
  }
  {
    model::InkStyle s;
    s.tool = model::InkTool::Highlighter;
    s.effect = model::InkEffect::RoseGold;
    s.width_cm = 0.635f;
    s.height_cm = 0.2f;
    cases.push_back({s, "1,1;2,2", model::InkEffect::RoseGold});
  }
  {
    model::InkStyle s;
    s.tool = model::InkTool::Pencil;
    s.effect = model::InkEffect::Galaxy;
    cases.push_back({s, "1,1;2,2", std::nullopt});  // the pencil's own effect wins
  }
  {
    // Takes the anchor, scale, width and height to the ends of their ranges, where an exclusive
    // comparison or lost digits would show.
    model::InkStyle s;
    s.tool = model::InkTool::FountainPen;
    s.anchor = {-100000.0f, 0.125f};
    s.scale = 0.001f;
    s.width_cm = 100.0f;
    s.height_cm = 0.001f;
    cases.push_back({s, "-7,3;4,-9;100,100", std::nullopt});
  }
  {
    model::InkStyle s;
    s.tool = model::InkTool::BrushPen;
    s.effect = model::InkEffect::Bronze;
    s.scale = 1000.0f;
    s.pressure = {7, 8};
    // The small coordinates are under half a unit and come back as 0, which is within the
    // tolerance below. The value 1e-7 also covers exponents in a path.
    cases.push_back({s, "0.0004,0.0006;1e-7,3", model::InkEffect::Bronze});
  }
  const model::RgbTriple color{0xAB, 0x01, 0xEF};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    Case& c = cases[i];
    // The document does not carry the key. It has to be the one that read_ink_document puts in the
    // creation id by default, or the comparison of styles fails.
    c.style.key = std::string(testing::kInkGuid);
    const auto points = path(c.points);
    const auto doc = write_inkml_document(c.style, color, points);
    ASSERT_TRUE(doc);
    const auto shape = testing::read_ink_document(*doc);
    ASSERT_TRUE(shape);
    model::InkStyle expected = c.style;
    // The only field in which the style read may differ from the one written.
    expected.effect = c.effect_read;
    EXPECT_EQ(*shape->ink, expected);
    EXPECT_EQ(shape->line, model::Color::from_rgb_value(0xAB01EF));
    // The expected fill is worked out from the width alone: 0.635 cm gives 24, and 100 cm gives
    // 3780, held at 255.
    const float width_px = std::round(c.style.width_cm * 37.795277f);
    EXPECT_EQ(shape->fill,
              model::Color::rgb(static_cast<std::uint8_t>(std::clamp(width_px, 1.0f, 255.0f)), 0, 0));
    const auto read = path(shape->text);
    ASSERT_EQ(read.size(), points.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
      // One unit is 0.0378 px and rounding is off by at most half of that, 0.0189 px.
      EXPECT_NEAR(read[k].x, points[k].x, 0.019);
      EXPECT_NEAR(read[k].y, points[k].y, 0.019);
    }
  }
}

TEST(InkmlWriter, StrokePathOfTheModel) {
  model::Shape shape;
  shape.kind = model::ShapeKind::Ink;
  shape.text = "1,2;3.5,-4;5,6";
  // Works without an ink style, in which case there are no pressures to compare.
  const auto points = parse_ink_path(shape);
  ASSERT_TRUE(points);
  EXPECT_EQ(*points, (std::vector<model::InkPoint>{{1, 2}, {3.5, -4}, {5, 6}}));

  shape.ink = model::InkStyle{};
  // Two pressures for three points refuse the path. An empty list is accepted, as the loop below
  // relies on.
  shape.ink->pressure = {1, 2};
  EXPECT_FALSE(parse_ink_path(shape));
  shape.ink->pressure = {1, 2, 3};
  EXPECT_TRUE(parse_ink_path(shape));

  // In order: a single point, a missing Y, an empty piece, a non-number, a coordinate over
  // 10,000,000, an infinite one and a trailing semicolon.
  for (const char* bad : {"1,2", "1,2;3", "1,2;;3,4", "1,2;3,x", "1,2;3,10000001", "1,2;inf,3", "1,2;3,4;"}) {
    shape.text = bad;
    // Without clearing, the three pressures left from above would not match these paths, and a
    // refusal would say nothing about the text.
    shape.ink->pressure.clear();
    EXPECT_FALSE(parse_ink_path(shape)) << bad;
  }
}

TEST(InkmlWriter, WritableBrushes) {
  struct Case {
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(model::InkStyle&);
    bool writable;
  };
  // The cases lie on or just past the limits: sizes from 0.001 to 100 cm, scale from 0.001 to
  // 1000, anchors to 100000 either way. Up to 20,000 pressures are allowed, the same number as the
  // reader's point limit. A key must have its braces, though a style without a key is writable.
  // The texture is not checked.
  const std::vector<Case> cases = {
      {[](model::InkStyle&) {}, true},
      {[](model::InkStyle& s) { s.width_cm = 0.0009f; }, false},
      {[](model::InkStyle& s) { s.height_cm = 100.5f; }, false},
      {[](model::InkStyle& s) { s.width_cm = std::nanf(""); }, false},
      {[](model::InkStyle& s) { s.scale = 1001.0f; }, false},
      {[](model::InkStyle& s) { s.scale = 0.001f; }, true},
      {[](model::InkStyle& s) { s.anchor.first = -100000.5f; }, false},
      {[](model::InkStyle& s) { s.anchor.second = INFINITY; }, false},
      {[](model::InkStyle& s) { s.pressure.assign(20'000, 1); }, true},
      {[](model::InkStyle& s) { s.pressure.assign(20'001, 1); }, false},
      {[](model::InkStyle& s) { s.key = "{0B8D1C52-3F4E-4A9B-8C7D-6E5F4A3B2C1D}"; }, true},
      {[](model::InkStyle& s) { s.key = "0B8D1C52-3F4E-4A9B-8C7D-6E5F4A3B2C1D"; }, false},
      {[](model::InkStyle& s) { s.texture = "anything"; }, true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // A fresh default style for each case, so that its single change alone decides the result.
    model::InkStyle style;
    cases[i].change(style);
    EXPECT_EQ(ink_style_writable(style), cases[i].writable) << i;
  }
}

}  // namespace
}  // namespace tabloom::io::xlsx
