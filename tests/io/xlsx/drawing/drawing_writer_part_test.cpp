// The drawing part text: object ids and ordinals, two-cell anchors over the
// sheet's grid, pictures, classic and extended chart frames, shapes with
// their outline and text body, run properties, object hyperlinks, media
// names, and ink strokes without a written form.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "drawing_writer_test_util.h"
#include "io/xlsx/drawing/internal/drawing_writer.h"
#include "package/xml/element.h"

namespace tabloom::io::xlsx {
namespace drawing_writer_part_test {
namespace {

using drawing_writer_testing::count_of;
using drawing_writer_testing::parsed;
using package::XmlElement;

// A sheet whose columns are 100 units wide and rows 20 high.
model::Sheet grid_sheet() {
  // With 9525 EMU to a unit, a full column is 952500 EMU and a full row 190500. Round sizes let
  // the expected markers be worked out by hand.
  model::Sheet sheet("Grid");
  sheet.default_col_width = 100.0f;
  sheet.default_row_height = 20.0f;
  return sheet;
}

// Takes row before column but dx before dy, so the two pairs run in opposite axis order. The
// default mode, MoveAndSize, is the one written without an editAs attribute.
model::Anchor anchor_at(std::uint32_t row, std::uint32_t col, float dx, float dy, float width, float height,
                        model::AnchorMode mode = model::AnchorMode::MoveAndSize) {
  return model::Anchor{core::CellRef{row, col}, dx, dy, width, height, mode};
}

// Writes the shape as the only object, at position 0, so it has id 2 and ordinal 1. The object
// list holds a pointer to the shape, which has to live until the call returns.
std::string one_shape(const model::Shape& shape, const model::Theme& theme = model::Theme::default_theme()) {
  const std::vector<DrawingObject> objects{DrawingShape{&shape, std::nullopt}};
  return write_drawing_part(grid_sheet(), theme, objects);
}

// The text between the first `open` and the following `close`.
std::string between(const std::string& text, std::string_view open, std::string_view close) {
  // A missing `open` gives a marker text that cannot pass for a real match and shows up in the
  // failure message. A missing `close` gives the rest of the text.
  const auto a = text.find(open);
  if (a == std::string::npos) return "<missing " + std::string(open) + ">";
  const auto b = text.find(close, a + open.size());
  return text.substr(a + open.size(), b == std::string::npos ? std::string::npos : b - a - open.size());
}

// Id is position plus 2 and the ordinal in the name is position plus 1, counted over objects of
// different kinds together. The chart at position 1 is therefore id 3 and "Chart 2", though it is
// the first chart.
TEST(DrawingPart, APictureAndAChartTakeIdsAndOrdinalsByPosition) {
  model::Image image;
  image.alt = "Logo \"big\"";
  image.anchor = anchor_at(0, 0, 0, 0, 50, 40);
  model::Chart chart;
  chart.kind = model::ChartKind::Pie;
  // The entries point at `image` and `chart` instead of copying them. The last check depends on
  // this: it changes the image and writes the same list again.
  const std::vector<DrawingObject> objects{DrawingPicture{&image, "rId1", std::nullopt},
                                           DrawingChart{&chart, "rId2"}};
  const std::string text = write_drawing_part(grid_sheet(), model::Theme::default_theme(), objects);

  EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<xdr:wsDr "));
  // The single line break is the one after the XML declaration; the markup itself is written
  // without any.
  EXPECT_EQ(count_of(text, "\n"), 1u);
  const XmlElement root = parsed(text);
  ASSERT_EQ(root.children.size(), 2u);
  const XmlElement* picture = root.children[0].child_path({"pic", "nvPicPr", "cNvPr"});
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->attr("id"), "2");
  EXPECT_EQ(picture->attr("name"), "Picture 1");
  EXPECT_EQ(picture->attr("descr"), "Logo \"big\"");
  EXPECT_EQ(root.children[0].child_path({"pic", "blipFill", "blip"})->attr("embed"), "rId1");
  // The picture's transform carries its size in EMU at offset 0,0.
  const XmlElement* ext = root.children[0].child_path({"pic", "spPr", "xfrm", "ext"});
  ASSERT_NE(ext, nullptr);
  // 50 units wide and 40 high at 9525 EMU each: 50 * 9525 = 476250 and 40 * 9525 = 381000.
  EXPECT_EQ(ext->attr("cx"), "476250");
  EXPECT_EQ(ext->attr("cy"), "381000");

  const XmlElement* frame = root.children[1].child("graphicFrame");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->child_path({"nvGraphicFramePr", "cNvPr"})->attr("id"), "3");
  EXPECT_EQ(frame->child_path({"nvGraphicFramePr", "cNvPr"})->attr("name"), "Chart 2");
  EXPECT_EQ(frame->child_path({"graphic", "graphicData", "chart"})->attr("id"), "rId2");
  // An empty alt text still writes the attribute, and cNvPr has an end tag.
  image.alt.clear();
  // Matches the raw text because a parsed element would not tell an empty-element tag from a start
  // tag followed by an end tag.
  EXPECT_NE(write_drawing_part(grid_sheet(), model::Theme::default_theme(), objects)
                .find("name=\"Picture 1\" descr=\"\"></xdr:cNvPr>"),
            std::string::npos);
}

// The `from` marker keeps the anchor's own cell and offset. The `to` marker is found by adding the
// size to the start position and walking the grid to the cell where that point falls.
TEST(DrawingPart, AnchorsAreTwoCellMarkersOverTheGrid) {
  struct Case {
    const char* what;
    model::Anchor anchor;
    const char* expected;
  };
  // First case: x starts at 100 + 10 and ends at 110 + 250 = 360, which is column 3 plus 60 units,
  // 571500 EMU; y ends at 25 + 30 = 55, row 2 plus 15. Second: the negative dx is written as 0,
  // yet the end still counts it, 100 - 5 + 250 = 345, column 3 plus 45. Third: 100 + 250 + 50 =
  // 400 falls exactly on column 4, and the negative height ends the object at row 0, offset 0.
  const Case cases[] = {
      {"a move-only anchor: to from its size", anchor_at(1, 1, 10, 5, 250, 30, model::AnchorMode::MoveOnly),
       "<xdr:twoCellAnchor editAs=\"oneCell\"><xdr:from><xdr:col>1</xdr:col><xdr:colOff>95250</xdr:colOff>"
       "<xdr:row>1</xdr:row><xdr:rowOff>47625</xdr:rowOff></xdr:from><xdr:to><xdr:col>3</xdr:col>"
       "<xdr:colOff>571500</xdr:colOff><xdr:row>2</xdr:row><xdr:rowOff>142875</xdr:rowOff></xdr:to>"},
      {"an absolute anchor with a negative dx", anchor_at(0, 1, -5, 0, 250, 20, model::AnchorMode::Absolute),
       "<xdr:twoCellAnchor editAs=\"absolute\"><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff>"
       "<xdr:row>0</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>3</xdr:col>"
       "<xdr:colOff>428625</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>"},
      {"a dx past its column stays in its own cell", anchor_at(0, 1, 250, 0, 50, -8),
       "<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>2381250</xdr:colOff>"
       "<xdr:row>0</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>4</xdr:col>"
       "<xdr:colOff>0</xdr:colOff><xdr:row>0</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(write_anchor_open(grid_sheet(), c.anchor), c.expected) << c.what;
  }
  // A wider second column moves the `to` marker.
  model::Sheet sheet = grid_sheet();
  // Column 1 now spans 100 to 400, so an end at x = 350 stays inside it at 250 units, 2381250 EMU.
  // On the plain grid the same width would reach column 3.
  sheet.cols[1].size = 300.0f;
  EXPECT_EQ(between(write_anchor_open(sheet, anchor_at(0, 0, 0, 0, 350, 10)), "<xdr:to>", "</xdr:to>"),
            "<xdr:col>1</xdr:col><xdr:colOff>2381250</xdr:colOff><xdr:row>0</xdr:row><xdr:rowOff>95250</"
            "xdr:rowOff>");
}

// An extended chart needs a namespace that a reader may not know, so its frame goes into a Choice
// that requires the prefix, with a plain text shape as the Fallback.
TEST(DrawingPart, ExtendedChartsGetAnAlternateContentFrame) {
  struct Case {
    model::ChartKind kind;
    const char* choice;  // empty: a classic frame
  };
  // Funnel needs the later cx2 namespace, while Waterfall and BoxWhisker use cx1. Combo stands
  // with Pie as a classic kind, written as an ordinary chart frame.
  const Case cases[] = {
      {model::ChartKind::Funnel,
       "<mc:Choice xmlns:cx2=\"http://schemas.microsoft.com/office/drawing/2015/10/21/chartex\" "
       "Requires=\"cx2\">"},
      {model::ChartKind::Waterfall,
       "<mc:Choice xmlns:cx1=\"http://schemas.microsoft.com/office/drawing/2015/9/8/chartex\" "
       "Requires=\"cx1\">"},
      {model::ChartKind::BoxWhisker, "Requires=\"cx1\""},
      {model::ChartKind::Pie, ""},
      {model::ChartKind::Combo, ""},
  };
  for (const Case& c : cases) {
    model::Chart chart;
    chart.kind = c.kind;
    const std::vector<DrawingObject> objects{DrawingChart{&chart, "rId7"}};
    const std::string text = write_drawing_part(grid_sheet(), model::Theme::default_theme(), objects);
    const XmlElement root = parsed(text);
    ASSERT_EQ(root.children.size(), 1u);
    const std::string_view choice = c.choice;
    // The kind test and the written frame have to agree. If only one of them treated a kind as
    // extended, the frame would not suit the chart it refers to.
    EXPECT_EQ(is_extended_chart_kind(c.kind), !choice.empty());
    if (choice.empty()) {
      EXPECT_NE(text.find("<c:chart r:id=\"rId7\"/>"), std::string::npos) << text;
      EXPECT_EQ(text.find("AlternateContent"), std::string::npos);
      continue;
    }
    EXPECT_NE(text.find(choice), std::string::npos) << text;
    const XmlElement* alternate = root.children[0].child("AlternateContent");
    ASSERT_NE(alternate, nullptr);
    // The relationship id sits at the same depth as in a classic frame, only inside the Choice.
    EXPECT_EQ(
        alternate->child_path({"Choice", "graphicFrame", "graphic", "graphicData", "chart"})->attr("id"),
        "rId7");
    const XmlElement* fallback = alternate->child_path({"Fallback", "sp"});
    ASSERT_NE(fallback, nullptr);
    // The fallback shape has id 0 rather than an id from the position count, so it does not use up
    // or repeat the number of a real object.
    EXPECT_EQ(fallback->child_path({"nvSpPr", "cNvPr"})->attr("id"), "0");
    EXPECT_EQ(fallback->child_path({"txBody", "p", "r", "t"})->text,
              "This chart type can't be shown by this application.");
  }
}

TEST(DrawingPart, ShapeOutlinesFollowTheKindAndFormat) {
  struct Case {
    const char* what;
    model::ShapeKind kind;
    std::optional<model::Color> line;
    bool no_line;
    // The compared text starts right after the preset geometry, so it also proves that no fill was
    // written before the outline.
    const char* expected_sp_pr_tail;  // after prstGeom
  };
  // Without a colour the kinds differ: a line gets no outline element, while an arrow gets a black
  // one of 9525 EMU to carry its head. An explicit noFill is written for no_line, even when a
  // colour is set.
  const Case cases[] = {
      {"a line without colour has no outline", model::ShapeKind::Line, std::nullopt, false, "</xdr:spPr>"},
      {"an arrow without colour is thin, black, with a tail", model::ShapeKind::Arrow, std::nullopt, false,
       "<a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill><a:tailEnd type=\"triangle\"/>"
       "</a:ln></xdr:spPr>"},
      {"no_line wins over a line colour", model::ShapeKind::Ellipse, model::Color::rgb(255, 0, 0), true,
       "<a:ln><a:noFill/></a:ln></xdr:spPr>"},
      {"a coloured outline", model::ShapeKind::Triangle, model::Color::rgb(0x12, 0xAB, 0x0F), false,
       "<a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"12AB0F\"/></a:solidFill></a:ln></xdr:spPr>"},
  };
  for (const Case& c : cases) {
    model::Shape shape;
    shape.kind = c.kind;
    // Sets the colour only when the case has one, so the other cases run with the shape's default
    // line.
    if (c.line) shape.line = *c.line;
    shape.format.no_line = c.no_line;
    const std::string text = one_shape(shape);
    parsed(text);
    // The slice runs up to clientData and so takes in the shape's own end tag, which is added to
    // the expected text.
    EXPECT_EQ(between(text, "</a:prstGeom>", "<xdr:clientData/>"),
              std::string(c.expected_sp_pr_tail) + "</xdr:sp>")
        << c.what;
  }
}

TEST(DrawingPart, ShapeHeadNameFillAndPreset) {
  model::Theme theme = model::Theme::default_theme();
  // Changes a theme slot to a value of its own so the test can tell that the fill is resolved
  // through the theme passed in. Slot 4 with a zero tint comes out unchanged as 123456.
  theme.colors[4] = 0x123456;
  model::Shape shape;
  shape.kind = model::ShapeKind::RoundedRectangle;
  shape.name = "Box <1>";
  shape.fill = model::Color::theme(4, 0);
  const std::string text = one_shape(shape, theme);
  EXPECT_NE(
      text.find("<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"Box &lt;1&gt;\">"
                "</xdr:cNvPr><xdr:cNvSpPr/>"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("<a:prstGeom prst=\"roundRect\"><a:avLst/></a:prstGeom><a:solidFill>"
                      "<a:srgbClr val=\"123456\"/></a:solidFill>"),
            std::string::npos)
      << text;
  // Without a name the shape falls back to its kind word and ordinal, "Shape 1". An Icon is
  // written with the rect preset, and an automatic fill writes no fill element, so spPr closes
  // right after the geometry.
  shape.name.reset();
  shape.kind = model::ShapeKind::Icon;
  shape.fill = model::Color::automatic();
  const std::string unnamed = one_shape(shape, theme);
  EXPECT_NE(unnamed.find("name=\"Shape 1\""), std::string::npos);
  EXPECT_NE(unnamed.find("prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr>"), std::string::npos) << unnamed;
}

// Text is split at line breaks into paragraphs. "a &\n\nb<" gives three, and the middle one has no
// run, only an end-of-paragraph mark, so the blank line is kept.
TEST(DrawingPart, TextBodies) {
  struct Case {
    const char* what;
    model::ShapeKind kind;
    std::string text;
    std::optional<std::string> text_link;
    const char* expected;  // the txBody, or "" for none
  };
  // Empty text leaves the body out of a text box, but a text link forces one even when the text is
  // empty, because the field is held there. The top anchor is written for the text box and not for
  // the rectangles.
  const Case cases[] = {
      {"an empty text box has no body", model::ShapeKind::TextBox, "", std::nullopt, ""},
      {"a text box is anchored at the top", model::ShapeKind::TextBox, "Hi", std::nullopt,
       "<xdr:txBody><a:bodyPr wrap=\"square\" rtlCol=\"0\" anchor=\"t\"/><a:lstStyle/><a:p><a:r>"
       "<a:rPr lang=\"en-US\"/><a:t>Hi</a:t></a:r></a:p></xdr:txBody>"},
      {"a blank line becomes an end-of-paragraph mark", model::ShapeKind::Rectangle, "a &\n\nb<",
       std::nullopt,
       "<xdr:txBody><a:bodyPr wrap=\"square\" rtlCol=\"0\"/><a:lstStyle/>"
       "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>a &amp;</a:t></a:r></a:p>"
       "<a:p><a:endParaRPr lang=\"en-US\"/></a:p>"
       "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>b&lt;</a:t></a:r></a:p></xdr:txBody>"},
      {"a text link with empty text is one field", model::ShapeKind::Rectangle, "", "$A$1",
       "<xdr:txBody><a:bodyPr wrap=\"square\" rtlCol=\"0\"/><a:lstStyle/><a:p>"
       "<a:fld id=\"{00000000-0000-0000-0000-000000000000}\" type=\"TxLink\"><a:rPr lang=\"en-US\"></a:rPr>"
       "<a:pPr/><a:t></a:t></a:fld></a:p></xdr:txBody>"},
  };
  for (const Case& c : cases) {
    model::Shape shape;
    shape.kind = c.kind;
    shape.text = c.text;
    shape.text_link = c.text_link;
    const std::string text = one_shape(shape);
    parsed(text);
    const std::string_view expected = c.expected;
    if (expected.empty()) {
      EXPECT_EQ(text.find("txBody"), std::string::npos) << c.what;
    } else {
      // The slice loses its own tags, so they are put back to compare the whole body with the
      // expected text.
      EXPECT_EQ("<xdr:txBody>" + between(text, "<xdr:txBody>", "</xdr:txBody>") + "</xdr:txBody>", expected)
          << c.what;
    }
    // The txBox mark comes from the kind alone, so it is present on the empty text box too.
    if (c.kind == model::ShapeKind::TextBox) {
      EXPECT_NE(text.find("<xdr:cNvSpPr txBox=\"1\"/>"), std::string::npos);
    }
    if (c.text_link) {
      EXPECT_NE(text.find("textlink=\"$A$1\""), std::string::npos);
    }
  }
}

// Sets nearly every format at once because the order of the written elements matters: the schema
// for run properties wants outline, then fill, then font. Sizes are in hundredths of a point, so
// 10.5 becomes 1050, and an outline of 2 points becomes 2 * 12700 = 25400 EMU.
TEST(DrawingPart, ParagraphAndRunFormats) {
  model::Shape shape;
  shape.text = "x";
  shape.format.align = model::ShapeTextAlign::Center;
  shape.format.rtl = true;
  shape.format.anchor = model::ShapeTextAnchor::Bottom;
  shape.format.font_size = 10.5f;
  shape.format.bold = true;
  shape.format.italic = true;
  // The quotes in the font name must be escaped, since the name is written as an attribute value.
  shape.format.font = "Segoe \"UI\"";
  shape.format.text_color = model::Color::rgb(1, 2, 3);
  shape.format.text_outline = std::make_pair(model::Color::rgb(0xFF, 0, 0), 2.0f);
  const std::string text = one_shape(shape);
  parsed(text);
  EXPECT_NE(text.find("<a:bodyPr wrap=\"square\" rtlCol=\"0\" anchor=\"b\"/>"), std::string::npos) << text;
  EXPECT_NE(
      text.find("<a:p><a:pPr algn=\"ctr\" rtl=\"1\"/><a:r><a:rPr lang=\"en-US\" sz=\"1050\" b=\"1\" i=\"1\">"
                "<a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln>"
                "<a:solidFill><a:srgbClr val=\"010203\"/></a:solidFill>"
                "<a:latin typeface=\"Segoe &quot;UI&quot;\"/></a:rPr><a:t>x</a:t></a:r></a:p>"),
      std::string::npos)
      << text;

  struct SizeCase {
    float size;
    const char* attributes;
  };
  // Sizes are clamped to 100 through 400000: 0 rises to 100, and 9000 points, which would be
  // 900000, drops to 400000. NaN has no usable value, so the attribute is left out and the
  // reader's default applies.
  const SizeCase sizes[] = {{0.0f, " sz=\"100\""},
                            {9000.0f, " sz=\"400000\""},
                            {11.0f, " sz=\"1100\""},
                            {std::numeric_limits<float>::quiet_NaN(), ""}};
  for (const SizeCase& c : sizes) {
    model::ShapeFormat format;
    format.font_size = c.size;
    // The result is a pair, with the attributes of the run properties first and their child
    // elements second. The size check needs only the first half.
    EXPECT_EQ(write_run_properties(format, model::Theme::default_theme()).first, c.attributes) << c.size;
  }
  // An outline without a colour to write is left out.
  model::ShapeFormat automatic;
  automatic.text_outline = std::make_pair(model::Color::automatic(), 1.0f);
  EXPECT_EQ(write_run_properties(automatic, model::Theme::default_theme()).second, "");
}

// Links are put into finished XML by finding the cNvPr with the object's id, so the tests cover
// both the text insertion and the building of the link element.
TEST(DrawingPart, HyperlinksGoInsideTheObjectsOwnCnvpr) {
  const std::string link = "<a:hlinkClick r:id=\"rId3\"/>";
  struct Case {
    const char* what;
    std::string element;
    std::uint32_t id;
    std::string hyperlink;
    std::string expected;
  };
  // The id is matched as a whole value: looking for 2 must leave id 20 alone. Text without a
  // complete cNvPr start tag comes back unchanged, so a failed match cannot damage the XML.
  const Case cases[] = {
      {"an empty-element tag is opened and closed", "<p:x><xdr:cNvPr id=\"2\" name=\"a\"/></p:x>", 2, link,
       "<p:x><xdr:cNvPr id=\"2\" name=\"a\">" + link + "</xdr:cNvPr></p:x>"},
      {"a start tag is followed by the link", "<xdr:cNvPr id=\"4\" name=\"b\"><x/></xdr:cNvPr>", 4, link,
       "<xdr:cNvPr id=\"4\" name=\"b\">" + link + "<x/></xdr:cNvPr>"},
      {"another id is not matched", "<xdr:cNvPr id=\"20\"/>", 2, link, "<xdr:cNvPr id=\"20\"/>"},
      {"no hyperlink leaves the text", "<xdr:cNvPr id=\"2\"/>", 2, "", "<xdr:cNvPr id=\"2\"/>"},
      {"no start tag leaves the text", "cNvPr id=\"2\"/>", 2, link, "cNvPr id=\"2\"/>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(insert_cnvpr_hyperlink(c.element, c.id, c.hyperlink), c.expected) << c.what;

  model::DrawingHyperlink internal;
  internal.target = "#'My Sheet'!B2";
  internal.tooltip = "Go \"there\"";
  // Without a relationship id, an internal target becomes a location with its leading # removed
  // and the sheet name's quotes kept.
  EXPECT_EQ(write_hlink_click(internal, std::nullopt),
            "<a:hlinkClick location=\"'My Sheet'!B2\" tooltip=\"Go &quot;there&quot;\"/>");
  // Once there is a relationship id the location is dropped, because the relationship already
  // holds the target. The tooltip stays in both forms.
  EXPECT_EQ(write_hlink_click(internal, "rId9"),
            "<a:hlinkClick r:id=\"rId9\" tooltip=\"Go &quot;there&quot;\"/>");
  model::DrawingHyperlink external;
  external.target = "https://example.com/#top";
  external.external = true;
  external.action = "ppaction://hlinkshowjump?jump=nextslide";
  // An external target can be written only through a relationship. Without an id just the action
  // remains, and the "#top" in the address is not taken for a location in the workbook.
  EXPECT_EQ(write_hlink_click(external, std::nullopt),
            "<a:hlinkClick action=\"ppaction://hlinkshowjump?jump=nextslide\"/>");

  // A shape's prepared hyperlink lands in its cNvPr.
  model::Shape shape;
  // The second value of a DrawingShape is the ready link markup. The drawing writer only places
  // it, using the id it gave the shape.
  const std::vector<DrawingObject> objects{DrawingShape{&shape, link}};
  const XmlElement root = parsed(write_drawing_part(grid_sheet(), model::Theme::default_theme(), objects));
  EXPECT_EQ(root.children[0].child_path({"sp", "nvSpPr", "cNvPr", "hlinkClick"})->attr("id"), "rId3");
}

TEST(DrawingPart, MediaNamesFromTheTypeOrTheBytes) {
  struct Case {
    const char* mime;
    std::vector<std::uint8_t> bytes;
    const char* extension;
    const char* content_type;
  };
  // A known type decides alone, in any letter case, even with no bytes at all. An unknown or empty
  // type falls back to the leading bytes, so GIF data marked as octet-stream is saved as gif. When
  // neither is recognised, as with image/heic and 1, 2, 3, the result is png.
  const Case cases[] = {
      {"image/jpg", {}, "jpeg", "image/jpeg"},
      {"IMAGE/PNG", {}, "png", "image/png"},
      {"image/svg+xml", {}, "svg", "image/svg+xml"},
      {"image/x-emf", {}, "emf", "image/x-emf"},
      {"application/octet-stream", {'G', 'I', 'F', '8', '9', 'a'}, "gif", "image/gif"},
      {"", {0xFF, 0xD8, 0xFF}, "jpeg", "image/jpeg"},
      {"", {0x89, 'P', 'N', 'G'}, "png", "image/png"},
      {"image/heic", {1, 2, 3}, "png", "image/png"},
  };
  for (const Case& c : cases) {
    const std::string_view extension = media_extension(c.mime, c.bytes);
    EXPECT_EQ(extension, c.extension) << c.mime;
    // The content type is derived from the chosen extension, not from the stored type, so the two
    // agree: "image/jpg" becomes jpeg and then image/jpeg.
    EXPECT_EQ(image_content_type(extension), c.content_type) << c.mime;
  }
}

TEST(DrawingPart, AnInkStrokeWithoutAWrittenFormIsLeftOutWhole) {
  model::Shape stroke;
  stroke.kind = model::ShapeKind::Ink;
  stroke.text = "not points";
  stroke.line = model::Color::rgb(0, 0, 0);
  model::Shape invisible = stroke;
  // This text does look like points, so what keeps the stroke out is no_line: it would have
  // nothing visible to draw.
  invisible.text = "0,0;10,10";
  invisible.format.no_line = true;
  model::Shape box;
  const std::vector<DrawingObject> objects{DrawingShape{&stroke, std::nullopt},
                                           DrawingShape{&invisible, std::nullopt},
                                           DrawingShape{&box, std::nullopt}};
  // Receives the zero-based positions of the objects left out, in order. The argument is optional,
  // as the other tests leave it off.
  std::vector<std::size_t> left_out;
  const std::string text =
      write_drawing_part(grid_sheet(), model::Theme::default_theme(), objects, &left_out);
  EXPECT_EQ(left_out, (std::vector<std::size_t>{0, 1}));
  const XmlElement root = parsed(text);
  // Asserted before the child is used, since indexing an empty list would be undefined behaviour.
  ASSERT_EQ(root.children.size(), 1u);
  // The box keeps the id and ordinal of its position.
  EXPECT_EQ(root.children[0].child_path({"sp", "nvSpPr", "cNvPr"})->attr("id"), "4");
  // The box is at position 2, which gives id 4 and ordinal 3. Numbers are not closed up after
  // left-out objects, so an object's id can be worked out from its position alone.
  EXPECT_EQ(root.children[0].child_path({"sp", "nvSpPr", "cNvPr"})->attr("name"), "Shape 3");
  // No part of the rejected stroke may reach the output, not even as ordinary shape text.
  EXPECT_EQ(text.find("not points"), std::string::npos);
}

}  // namespace
}  // namespace drawing_writer_part_test
}  // namespace tabloom::io::xlsx
