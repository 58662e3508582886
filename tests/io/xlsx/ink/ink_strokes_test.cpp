// Ink strokes put into saved drawings: the InkML part with its fallback
// picture, the alternate-content block, and the freeform vector form read
// back by the vector-ink reader.
#include "io/xlsx/ink/internal/ink_strokes.h"

#include <gtest/gtest.h>

#include <string>

#include "../../image/image_fixtures.h"
#include "ink_test_util.h"
#include "io/image/image_decode.h"
#include "io/xlsx/ink/internal/inkml.h"
#include "package/drawing/element_helpers.h"
#include "package/drawing/ink_shapes.h"

namespace tabloom::io::xlsx {
namespace {

// Its bytes 10, 80 and F0 are what drawn() compares pixels with and what the vector form must show
// as 1080F0; change them together.
constexpr std::uint32_t kStrokeColor = 0x1080F0;

// A stroke that both writers accept as it stands, provided the points and the box are valid; tests
// then alter one property of it.
model::Shape stroke(std::string points, float width, float height, model::InkTool tool = model::InkTool::Pen,
                    float width_cm = 0.05f) {
  model::Shape shape;
  shape.kind = model::ShapeKind::Ink;
  shape.anchor.width = width;
  shape.anchor.height = height;
  shape.text = std::move(points);
  shape.line = model::Color::from_rgb_value(kStrokeColor);
  // The red value of the fill holds the pen width in pixels. 2 is what the reader computes from
  // the default tip of 0.05 cm.
  shape.fill = model::Color::rgb(2, 0, 0);
  // Has to exist before the lines below, which write through the optional.
  shape.ink = model::InkStyle{};
  shape.ink->tool = tool;
  shape.ink->width_cm = width_cm;
  shape.ink->key = std::string(testing::kInkGuid);
  return shape;
}

// The fallback picture of a stroke, decoded.
io::testing::DecodedImage picture_of(const model::Shape& shape) {
  const auto written = write_inkml(shape, model::Theme::default_theme());
  EXPECT_TRUE(written);
  // ASSERT macros work only in functions returning void, so a failure is recorded above and an
  // empty image returned. Tests that assert on the width then stop before looking at pixels.
  if (!written) return {};
  const auto decoded = io::testing::decode_png_rgba(written->png);
  EXPECT_TRUE(decoded);
  return decoded.value_or(io::testing::DecodedImage{});
}

// Needs the exact stroke colour and alpha, so a pixel blended at an edge does not count as drawn.
bool drawn(const io::testing::DecodedImage& image, std::uint32_t x, std::uint32_t y,
           std::uint8_t alpha = 255) {
  const auto p = image.pixel(x, y);
  return p[0] == 0x10 && p[1] == 0x80 && p[2] == 0xF0 && p[3] == alpha;
}

// The colour must be zero as well as the alpha; leftover colour in an invisible pixel fails.
bool transparent(const io::testing::DecodedImage& image, std::uint32_t x, std::uint32_t y) {
  const auto p = image.pixel(x, y);
  return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0;
}

TEST(InkFallbackPicture, SizeFollowsTheBoxUpTo1024) {
  struct Case {
    float width, height;
    std::uint32_t picture_width, picture_height;
  };
  const std::vector<Case> cases = {{2000, 500, 1024, 256},
                                   {500, 2000, 256, 1024},
                                   {300, 200, 300, 200},
                                   {0.25f, 0.5f, 1, 1},
                                   {10.2f, 3, 11, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const auto shape =
        stroke("0,0;" + std::to_string(c.width) + "," + std::to_string(c.height), c.width, c.height);
    const auto written = write_inkml(shape, model::Theme::default_theme());
    ASSERT_TRUE(written);
    // The program's own decoder takes it at exactly that size.
    EXPECT_TRUE(decodes_within(ImageKind::Png, written->png, {c.picture_width, c.picture_height, 1u << 24}));
    // A limit one pixel narrower must be refused, which fixes the width from the other side. A
    // picture 1 wide is left out, as its limit would be 0.
    if (c.picture_width > 1) {
      EXPECT_FALSE(
          decodes_within(ImageKind::Png, written->png, {c.picture_width - 1, c.picture_height, 1u << 24}));
    }
    const auto image = io::testing::decode_png_rgba(written->png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, c.picture_width);
    EXPECT_EQ(image->height, c.picture_height);
  }
}

TEST(InkFallbackPicture, StrokeIsDrawnWhereItPasses) {
  // A diagonal in a 2000 x 500 box: the picture is at half scale.
  const auto image = picture_of(stroke("0,0;2000,500", 2000, 500));
  ASSERT_EQ(image.width, 1024u);
  // The middle of the stroke, (1000, 250), lands on (512, 128) after scaling by 0.512.
  EXPECT_TRUE(drawn(image, 512, 128));
  EXPECT_TRUE(drawn(image, 0, 0));
  EXPECT_TRUE(transparent(image, 512, 20));
  EXPECT_TRUE(transparent(image, 1023, 0));

  // This box is below 1024, so stroke and picture coordinates agree. A highlighter is drawn in the
  // same colour with alpha 128 instead of 255.
  const auto highlighter = picture_of(stroke("0,50;300,50", 300, 100, model::InkTool::Highlighter));
  EXPECT_TRUE(drawn(highlighter, 150, 50, 128));
  EXPECT_TRUE(transparent(highlighter, 150, 10));
}

// A stroke of two points has one segment, so only the second pressure value can show. For a pen,
// {32767, 0} draws thin and {0, 32767} thick.
TEST(InkFallbackPicture, SegmentsUseThePressureOfTheirSecondPoint) {
  // A brush 20 px across: full pressure draws a radius of 10, none of 2.5.
  const float width_cm = static_cast<float>(20.0 / kInkmlPixelsPerCm);
  struct Case {
    model::InkTool tool;
    std::vector<std::uint16_t> pressure;
    bool reaches_four_px;
  };
  // The pencil keeps its full width at pressure 0, unlike the pen and the brush pen. A stroke
  // without pressure values is drawn at full width.
  const std::vector<Case> cases = {
      {model::InkTool::Pen, {32767, 0}, false},
      {model::InkTool::Pen, {0, 32767}, true},
      {model::InkTool::BrushPen, {32767, 0}, false},
      {model::InkTool::Pencil, {32767, 0}, true},
      {model::InkTool::Pen, {}, true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    auto shape = stroke("10,50;90,50", 100, 100, cases[i].tool, width_cm);
    shape.ink->pressure = cases[i].pressure;
    const auto image = picture_of(shape);
    ASSERT_EQ(image.width, 100u);
    // Two pixels below the centre line at y = 50, inside even the smallest radius of 2.5, so this
    // holds in every case.
    EXPECT_TRUE(drawn(image, 50, 52));
    // Four pixels below the line: outside a radius of 2.5 but inside one of 10, which tells the
    // two widths apart.
    EXPECT_EQ(!transparent(image, 50, 54), cases[i].reaches_four_px);
  }
}

// The 20 x 20 box is not scaled, so one unit of x is one step.
TEST(InkFallbackPicture, DabBudget) {
  // Segments of 9 steps stamp 10 positions each: 9,999 of them and a last
  // segment of 9 steps reach the 100,000 positions exactly; a last segment
  // of 10 steps goes one past.
  std::string zigzag;
  for (int i = 0; i < 10'000; ++i) zigzag += (i ? ";" : "") + std::string(i % 2 ? "9" : "0") + ",5";
  // The zigzag ends at x = 9, since the last index, 9,999, is odd. Going on to 0 takes 9 steps and
  // 10 positions, 100,000 in all; going to -1 takes 10 steps and 11 positions, 100,001 in all.
  const auto within = stroke(zigzag + ";0,5", 20, 20);
  EXPECT_TRUE(write_inkml(within, model::Theme::default_theme()));
  const auto beyond = stroke(zigzag + ";-1,5", 20, 20);
  EXPECT_FALSE(write_inkml(beyond, model::Theme::default_theme()));
  // Such a stroke is still saved, as a vector shape.
  EXPECT_TRUE(write_ink_vector_shape(beyond, model::Theme::default_theme(), 3));
}

// Each case changes one property of a stroke that is first shown to be accepted, so a refusal can
// only come from that change.
TEST(InkmlStrokeWriter, Preconditions) {
  struct Case {
    const char* what;
    void (*change)(model::Shape&);
  };
  // Rows and columns count from 0, so 1,048,576 and 16,384 are the first values past the last row
  // and column. A negative offset is refused here, although write_ink_alternate_content holds a
  // position left of the sheet at 0.
  const std::vector<Case> cases = {
      {"not ink", [](model::Shape& s) { s.kind = model::ShapeKind::Rectangle; }},
      {"no brush", [](model::Shape& s) { s.ink.reset(); }},
      {"key not a GUID", [](model::Shape& s) { s.ink->key = "stroke-1"; }},
      {"negative offset", [](model::Shape& s) { s.anchor.dx = -1; }},
      {"zero height", [](model::Shape& s) { s.anchor.height = 0; }},
      {"huge width", [](model::Shape& s) { s.anchor.width = 20'000'000; }},
      {"row off the sheet", [](model::Shape& s) { s.anchor.cell.row = 1'048'576; }},
      {"column off the sheet", [](model::Shape& s) { s.anchor.cell.col = 16'384; }},
      {"automatic colour", [](model::Shape& s) { s.line = model::Color::automatic(); }},
      {"short pressure",
       [](model::Shape& s) {
         s.ink->pressure = {1, 2};
       }},
      {"one point", [](model::Shape& s) { s.text = "1,1"; }},
  };
  const model::Theme theme = model::Theme::default_theme();
  // Three points, so that the two pressure values of the "short pressure" case are one too few.
  const auto base = stroke("1,1;5,5;9,1", 10, 10);
  EXPECT_TRUE(write_inkml(base, theme));
  for (const Case& c : cases) {
    auto shape = base;
    c.change(shape);
    EXPECT_FALSE(write_inkml(shape, theme)) << c.what;
  }
  // A theme colour is resolved.
  auto themed = base;
  // The InkML must hold the theme's actual colour, since the part itself carries a plain value.
  themed.line = model::Color::theme(4, 0);
  const auto written = write_inkml(themed, theme);
  ASSERT_TRUE(written);
  EXPECT_NE(written->inkml.find("value=\"#156082\""), std::string::npos);
}

// Pins the whole text. Sizes are in EMU at 9,525 to the pixel: dx 10 becomes 95250 and width 100
// becomes 952500. Both branches use shape id 7, the first relationship id goes to the ink part and
// the second to the picture, and the fallback has its offset at 0.
TEST(InkAlternateContent, Text) {
  model::Sheet sheet;
  auto shape = stroke("0,0;100,50", 100, 50);
  shape.anchor.dx = 10;
  shape.anchor.dy = 20;
  const auto text = write_ink_alternate_content(shape, sheet, 7, "rId3", "rId4");
  ASSERT_TRUE(text);
  EXPECT_EQ(
      *text,
      "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
      "<mc:Choice xmlns:xdr14=\"http://schemas.microsoft.com/office/excel/2010/spreadsheetDrawing\" "
      "xmlns:aink=\"http://schemas.microsoft.com/office/drawing/2016/ink\" Requires=\"xdr14 aink\">"
      "<xdr:contentPart r:id=\"rId3\"><xdr14:nvContentPartPr><xdr14:cNvPr id=\"7\" name=\"Ink 7\"><a:extLst>"
      "<a:ext uri=\"{FF2B5EF4-FFF2-40B4-BE49-F238E27FC236}\"><a16:creationId "
      "xmlns:a16=\"http://schemas.microsoft.com/office/drawing/2014/main\" "
      "id=\"{0b8d1c52-3f4e-4a9b-8c7d-6e5f4a3b2c1d}\"/></a:ext></a:extLst></xdr14:cNvPr>"
      "<xdr14:cNvContentPartPr/></xdr14:nvContentPartPr><xdr14:nvPr macro=\"\"/><xdr14:xfrm>"
      "<a:off x=\"95250\" y=\"190500\"/><a:ext cx=\"952500\" cy=\"476250\"/></xdr14:xfrm></xdr:contentPart>"
      "</mc:Choice><mc:Fallback><xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"7\" name=\"Ink fallback 7\"/>"
      "<xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr><xdr:blipFill>"
      "<a:blip r:embed=\"rId4\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:xfrm>"
      "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"952500\" cy=\"476250\"/></a:xfrm><a:prstGeom prst=\"rect\">"
      "<a:avLst/></a:prstGeom></xdr:spPr></xdr:pic></mc:Fallback></mc:AlternateContent>");
}

// The written blocks use the xdr, a and r prefixes without declaring them, as the drawing part
// around them would. Wrapping makes them parse alone, with the block as the first child of the
// root.
std::string with_namespaces(std::string_view fragment) {
  return "<root xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
         std::string(fragment) + "</root>";
}

// Written with its InkML part, the block reads back as the stroke.
TEST(InkAlternateContent, ReadsBackThroughTheInkReader) {
  model::Sheet sheet;
  auto shape = stroke("0,0;12.5,40;100,50", 100, 50, model::InkTool::FountainPen);
  shape.anchor = testing::ink_anchor();
  // One value for each of the three points; another count would make write_inkml refuse the
  // stroke.
  shape.ink->pressure = {10, 20, 30};
  shape.ink->order = 9;
  // Deliberately at odds with the 0.05 cm tip. Reading back 2 instead of 7 proves that the width
  // comes from the brush and not from this fill.
  shape.fill = model::Color::rgb(7, 0, 0);
  const auto written = write_inkml(shape, model::Theme::default_theme());
  const auto block = write_ink_alternate_content(shape, sheet, 5, "rId1", "rId2");
  // Both results are dereferenced below, so the test must stop here if either writer refused.
  ASSERT_TRUE(written && block);

  const auto root = testing::xml(with_namespaces(*block));
  ASSERT_EQ(root.children.size(), 1u);
  const XmlElement* content_part = package::drawing::alternate_content_part(root.children[0]);
  ASSERT_TRUE(content_part);
  // The ink part is found through its content type, so the package needs that entry as well as the
  // part itself.
  const testing::PartList parts = {
      {"[Content_Types].xml", testing::content_types_xml("/xl/customXml/ink1.xml", kInkmlContentType)},
      {std::string(testing::kInkPart), written->inkml}};
  testing::PackageContext package(testing::make_package(parts));
  const auto names = read_inkml_part_names(package.package());
  // The relationship id here must be the first one given to write_ink_alternate_content above,
  // because the content part refers to it.
  const auto read =
      read_inkml(package.context(), {testing::ink_relationship("rId1")}, *content_part, names, shape.anchor);
  ASSERT_TRUE(read);
  // Compares the whole brush, so tool, tip width, pressure, order and key must all survive.
  EXPECT_EQ(read->ink, shape.ink);
  EXPECT_EQ(read->line, shape.line);
  EXPECT_EQ(read->fill, model::Color::rgb(2, 0, 0));  // recomputed from the 0.05 cm tip
  const auto points = model::parse_ink_points(read->text);
  ASSERT_TRUE(points);
  ASSERT_EQ(points->size(), 3u);
  // InkML coordinates do not come back exactly, hence a tolerance of 0.019 pixels instead of
  // equality.
  EXPECT_NEAR((*points)[1].x, 12.5, 0.019);
  EXPECT_NEAR((*points)[1].y, 40.0, 0.019);

  const XmlElement* blip = root.children[0].child_path({"Fallback", "pic", "blipFill", "blip"});
  ASSERT_TRUE(blip);
  EXPECT_EQ(blip->attr("embed"), "rId2");
}

// Covers where the block is placed, what happens without a key, and which shapes get no block at
// all.
TEST(InkAlternateContent, PositionAndRefusals) {
  model::Sheet sheet;
  sheet.default_col_width = 50;
  sheet.default_row_height = 10;
  auto shape = stroke("0,0;1,1", 30, 40);
  // Row 3 and column 2. Three rows of 10 plus dy 2.5 make 32.5 pixels, or 309,562.5 EMU, rounded
  // to 309563. Two columns of 50 less 500 would be -400, which becomes 0.
  shape.anchor.cell = core::CellRef{3, 2};
  shape.anchor.dx = -500;  // left of the sheet: held at 0
  shape.anchor.dy = 2.5f;
  const auto text = write_ink_alternate_content(shape, sheet, 1, "a", "b");
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("<a:off x=\"0\" y=\"309563\"/>"),
            std::string::npos);  // 32.5 px, halves away from zero

  // Without a key the writer still has to supply an id, and it must be a GUID in braces.
  shape.ink->key.reset();
  const auto fresh = write_ink_alternate_content(shape, sheet, 1, "a", "b");
  ASSERT_TRUE(fresh);
  const auto root = testing::xml(with_namespaces(*fresh));
  const XmlElement* creation = root.children[0].child_path(
      {"Choice", "contentPart", "nvContentPartPr", "cNvPr", "extLst", "ext", "creationId"});
  ASSERT_TRUE(creation);
  EXPECT_TRUE(model::parse_braced_guid(creation->attr("id").value_or("")));

  auto far = stroke("0,0;1,1", 30, 40);
  // Finite, but too far out: unlike a position left of the sheet, this one is refused and not
  // clamped.
  far.anchor.dx = 2e9f;
  EXPECT_FALSE(write_ink_alternate_content(far, sheet, 1, "a", "b"));
  auto flat = stroke("0,0;1,1", 30, 0);
  EXPECT_FALSE(write_ink_alternate_content(flat, sheet, 1, "a", "b"));
  auto unknown = stroke("0,0;1,1", 30, 40);
  unknown.anchor.dy = std::nanf("");
  EXPECT_FALSE(write_ink_alternate_content(unknown, sheet, 1, "a", "b"));
  auto plain = stroke("0,0;1,1", 30, 40);
  plain.ink.reset();
  EXPECT_FALSE(write_ink_alternate_content(plain, sheet, 1, "a", "b"));
}

// Writes the stroke as a vector shape and reads it back with the same anchor. An empty result
// means that either the writer or the reader refused; the text is handed out before parsing, so a
// failed read can still be shown.
std::optional<model::Shape> vector_round_trip(const model::Shape& shape, const model::Theme& theme,
                                              std::string* text = nullptr) {
  const auto written = write_ink_vector_shape(shape, theme, 12);
  if (!written) return std::nullopt;
  if (text) *text = *written;
  const auto root = testing::xml(with_namespaces(*written));
  EXPECT_EQ(root.children.size(), 1u);
  if (root.children.size() != 1) return std::nullopt;
  return package::drawing::read_ink_shape(root.children[0], shape.anchor);
}

// The second point lies left of the box and must keep its negative x. Coordinates are rounded to
// whole EMU: -3.25 pixels become -30956 and 17.5 become 166688.
TEST(InkVectorShape, ReadsBackAsInk) {
  const model::Theme theme = model::Theme::default_theme();
  auto shape = stroke("0,0;-3.25,17.5;99.75,49", 100, 50);
  shape.fill = model::Color::rgb(6, 0, 0);
  std::string text;
  const auto read = vector_round_trip(shape, theme, &text);
  ASSERT_TRUE(read) << text;
  EXPECT_EQ(read->kind, model::ShapeKind::Ink);
  EXPECT_EQ(read->fill, shape.fill);
  EXPECT_EQ(read->line, shape.line);
  const auto points = model::parse_ink_points(read->text);
  ASSERT_TRUE(points);
  const auto original = *model::parse_ink_points(shape.text);
  // Must hold before the loop, which indexes both lists by the size of the original.
  ASSERT_EQ(points->size(), original.size());
  for (std::size_t i = 0; i < original.size(); ++i) {
    // Rounding to whole EMU moves a point by at most half of 1/9525 pixel, about 0.00005, so 1e-4
    // leaves some room.
    EXPECT_NEAR((*points)[i].x, original[i].x, 1e-4);
    EXPECT_NEAR((*points)[i].y, original[i].y, 1e-4);
  }
  EXPECT_NE(text.find("<xdr:cNvPr id=\"12\" name=\"Ink 12\"/>"), std::string::npos);
  EXPECT_NE(
      text.find("<a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"-30956\" y=\"166688\"/>"),
      std::string::npos);
  // The pen width comes from the red value of the fill: 6 times 9,525 is 57150.
  EXPECT_NE(text.find("<a:ln w=\"57150\" cap=\"flat\"><a:solidFill><a:srgbClr val=\"1080F0\"></a:srgbClr>"),
            std::string::npos);
}

// Pins the limits of the pen width taken from the red value of the fill.
TEST(InkVectorShape, PenWidthAndColour) {
  const model::Theme theme = model::Theme::default_theme();
  struct Case {
    model::Color fill;
    std::optional<std::int64_t> line_emu;  // none: no vector form
    bool half_transparent;
  };
  // Red 8 is the widest opaque pen; from 9 the line is translucent, and 40 is the largest width
  // with a vector form. Red 0 still gives a line of one pixel, whatever green and blue hold. A
  // fill that is not a plain RGB colour counts as 2 pixels.
  const std::vector<Case> cases = {
      {model::Color::rgb(9, 0, 0), 9 * 9525, true},   {model::Color::rgb(8, 0, 0), 8 * 9525, false},
      {model::Color::rgb(40, 0, 0), 40 * 9525, true}, {model::Color::rgb(41, 0, 0), std::nullopt, false},
      {model::Color::rgb(0, 5, 5), 9525, false},      {model::Color::automatic(), 2 * 9525, false},
      {model::Color::theme(4, 0), 2 * 9525, false},
  };
  for (const Case& c : cases) {
    auto shape = stroke("0,0;10,10", 10, 10);
    shape.fill = c.fill;
    std::string text;
    const auto read = vector_round_trip(shape, theme, &text);
    // Writing must fail exactly where no width is expected, so the dereference of line_emu after
    // the continue is valid.
    ASSERT_EQ(read.has_value(), c.line_emu.has_value()) << text;
    if (!read) continue;
    EXPECT_NE(text.find("<a:ln w=\"" + std::to_string(*c.line_emu) + "\""), std::string::npos) << text;
    // Checks both directions: the alpha element must be there for wide pens and absent for narrow
    // ones.
    EXPECT_EQ(text.find("<a:alpha val=\"45000\"/>") != std::string::npos, c.half_transparent) << text;
  }

  auto themed = stroke("0,0;10,10", 10, 10);
  // The theme colour is resolved on writing, so it reads back as a plain RGB value and the link to
  // the theme is gone.
  themed.line = model::Color::theme(5, 0);
  std::string text;
  const auto read = vector_round_trip(themed, theme, &text);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->line, model::Color::from_rgb_value(0xE97132));
}

// As with the InkML writer, a stroke known to be accepted is spoiled in one way at a time. The far
// point is one pixel past the coordinate limit of 10,000,000.
TEST(InkVectorShape, Refusals) {
  const model::Theme theme = model::Theme::default_theme();
  const std::vector<std::pair<const char*, void (*)(model::Shape&)>> cases = {
      {"no line", [](model::Shape& s) { s.format.no_line = true; }},
      {"not ink", [](model::Shape& s) { s.kind = model::ShapeKind::Ellipse; }},
      {"automatic colour", [](model::Shape& s) { s.line = model::Color::automatic(); }},
      {"one point", [](model::Shape& s) { s.text = "1,1"; }},
      {"point too far", [](model::Shape& s) { s.text = "1,1;10000001,1"; }},
      {"zero width", [](model::Shape& s) { s.anchor.width = 0; }},
      {"width too large", [](model::Shape& s) { s.anchor.width = 1e8f; }},
      {"offset not finite", [](model::Shape& s) { s.anchor.dx = INFINITY; }},
  };
  const auto base = stroke("0,0;10,10", 10, 10);
  EXPECT_TRUE(write_ink_vector_shape(base, theme, 1));
  for (const auto& [what, change] : cases) {
    auto shape = base;
    change(shape);
    EXPECT_FALSE(write_ink_vector_shape(shape, theme, 1)) << what;
  }
  // Brush values and pressure play no part in the vector form.
  auto odd = base;
  // One pressure value for two points and a key that is not a GUID: write_inkml turns both kinds
  // of input down, while the vector form accepts them together.
  odd.ink->pressure = {1};
  odd.ink->key = "not a key";
  EXPECT_TRUE(write_ink_vector_shape(odd, theme, 1));
}

// Both limits are inclusive. NaN compares false with everything, so a check that only rejects
// values beyond the limits would let it through; the condition has to be one that valid numbers
// satisfy.
TEST(InkCoordinates, Range) {
  EXPECT_TRUE(ink_coordinate_ok(0.0));
  EXPECT_TRUE(ink_coordinate_ok(-10'000'000.0));
  EXPECT_TRUE(ink_coordinate_ok(10'000'000.0));
  EXPECT_FALSE(ink_coordinate_ok(10'000'000.5));
  EXPECT_FALSE(ink_coordinate_ok(-1e300));
  EXPECT_FALSE(ink_coordinate_ok(std::nan("")));
  EXPECT_FALSE(ink_coordinate_ok(INFINITY));
}

}  // namespace
}  // namespace tabloom::io::xlsx
