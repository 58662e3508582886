// The single-element DrawingML readers: media types, ext sizes, shape kinds,
// colours, text and the text format of a shape.
#include "io/xlsx/drawing/internal/element_readers.h"

#include <gtest/gtest.h>

#include <string>

#include "../feature_test_util.h"

namespace tabloom::io::xlsx {
namespace element_readers_test {
namespace {

using testing::xml;

// Feeds small DrawingML strings to the single-element readers and compares the model values that
// come back. sp() and tx_body() wrap a fragment in an element that declares the namespaces, xml()
// parses it, and the result goes straight to the reader, so no package or workbook is involved.
// Optional elements are passed by pointer, which is why null is tested beside empty input. Larger
// sets of inputs sit in case tables whose loops print the input on failure.
constexpr std::string_view kNs =
    R"( xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing")"
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")";

// An `xdr:sp` with the namespaces, the given nvSpPr inner, spPr inner and trailing children.
std::string sp(std::string_view sp_pr, std::string_view rest = "",
               std::string_view c_nv_sp_pr = "<xdr:cNvSpPr/>") {
  // The name "Box 1" is fixed here and the name check in ColoursNameLinkAndText relies on it.
  // `rest` lands after spPr, the place of a text body, and the cNvSpPr argument is replaced only
  // to mark a text box.
  return "<xdr:sp" + std::string(kNs) + R"(><xdr:nvSpPr><xdr:cNvPr id="1" name="Box 1"/>)" +
         std::string(c_nv_sp_pr) + "</xdr:nvSpPr><xdr:spPr>" + std::string(sp_pr) + "</xdr:spPr>" +
         std::string(rest) + "</xdr:sp>";
}

// Declares the namespaces again so that the body parses on its own as well as nested in sp(). The
// bodyPr never has attributes, so tests of the body anchor write the whole element themselves.
std::string tx_body(std::string_view inner) {
  return "<xdr:txBody" + std::string(kNs) + "><a:bodyPr/>" + std::string(inner) + "</xdr:txBody>";
}

TEST(MediaMimeType, ByExtensionInAnyCase) {
  // Only the last extension counts: "image.png.xml" ends in xml and falls back to the generic
  // type, as does a name without a dot.
  const std::pair<const char*, const char*> cases[] = {
      {"xl/media/image1.png", "image/png"},
      {"xl/media/IMAGE1.PNG", "image/png"},
      {"a.jpg", "image/jpeg"},
      {"a.jpeg", "image/jpeg"},
      {"a.jpe", "image/jpeg"},
      {"a.gif", "image/gif"},
      {"a.bmp", "image/bmp"},
      {"a.tif", "image/tiff"},
      {"a.TIFF", "image/tiff"},
      {"a.svg", "image/svg+xml"},
      {"a.emf", "image/x-emf"},
      {"a.wmf", "image/x-wmf"},
      {"a.webp", "image/webp"},
      {"xl/media/image1", "application/octet-stream"},
      {"xl/media/image1.bin", "application/octet-stream"},
      {"image.png.xml", "application/octet-stream"},
  };
  for (const auto& [name, mime] : cases) EXPECT_EQ(media_mime_type(name), mime) << name;
}

TEST(ReadExtSize, EmuInSheetUnitsNeverNegative) {
  EXPECT_EQ(read_ext_size(nullptr), std::make_pair(0.0f, 0.0f));
  // One sheet unit is 9525 EMU: 952500 / 9525 = 100 and 190500 / 9525 = 20.
  const auto ext = xml(R"(<ext cx="952500" cy="190500"/>)");
  EXPECT_EQ(read_ext_size(&ext), std::make_pair(100.0f, 20.0f));
  // The two sides fail separately: -9525 would be -1 and is raised to 0, while "x" is no number
  // and also gives 0.
  const auto partial = xml(R"(<ext cx="-9525" cy="x"/>)");
  EXPECT_EQ(read_ext_size(&partial), std::make_pair(0.0f, 0.0f));
  EXPECT_EQ(emu_attr_to_units(std::nullopt), 0.0f);
  // The conversion itself keeps the sign, -19050 / 9525 = -2, so the lower bound of zero is the
  // work of read_ext_size.
  EXPECT_EQ(emu_attr_to_units(-19050), -2.0f);
}

TEST(ReadDrawingShape, KindFromPresetTextBoxAndArrowHeads) {
  struct Case {
    std::string xml;
    model::ShapeKind kind;
  };
  // A missing or unknown preset falls back to Rectangle. A line or straight connector becomes an
  // Arrow only through its line ends, and txBox="1" wins over the preset, here an ellipse.
  const Case cases[] = {
      {sp(""), model::ShapeKind::Rectangle},
      {sp(R"(<a:prstGeom prst="star5"/>)"), model::ShapeKind::Rectangle},
      {sp(R"(<a:prstGeom prst="roundRect"/>)"), model::ShapeKind::RoundedRectangle},
      {sp(R"(<a:prstGeom prst="ellipse"/>)"), model::ShapeKind::Ellipse},
      {sp(R"(<a:prstGeom prst="triangle"/>)"), model::ShapeKind::Triangle},
      {sp(R"(<a:prstGeom prst="rightArrow"/>)"), model::ShapeKind::Arrow},
      {sp(R"(<a:prstGeom prst="line"/>)"), model::ShapeKind::Line},
      {sp(R"(<a:prstGeom prst="line"/><a:ln><a:headEnd type="arrow"/></a:ln>)"), model::ShapeKind::Arrow},
      // The tail end is consulted first and settles it.
      {sp(R"(<a:prstGeom prst="line"/><a:ln><a:tailEnd type="none"/><a:headEnd type="arrow"/></a:ln>)"),
       model::ShapeKind::Line},
      {sp(R"(<a:prstGeom prst="straightConnector1"/><a:ln><a:tailEnd type="triangle"/></a:ln>)"),
       model::ShapeKind::Arrow},
      {sp(R"(<a:prstGeom prst="ellipse"/>)", "", R"(<xdr:cNvSpPr txBox="1"/>)"), model::ShapeKind::TextBox},
  };
  // Every number differs and the mode is set explicitly, so a swapped or dropped anchor field
  // would show in the comparison.
  const model::Anchor anchor{core::CellRef{2, 3}, 1.0f, 2.0f, 30.0f, 40.0f, model::AnchorMode::MoveOnly};
  for (const Case& c : cases) {
    const auto shape = read_drawing_shape(xml(c.xml), anchor);
    ASSERT_TRUE(shape) << c.xml;
    EXPECT_EQ(shape->kind, c.kind) << c.xml;
    EXPECT_EQ(shape->anchor, anchor);
    // The reader gets no context to number objects from, so the id stays 0 and has to be assigned
    // by its caller.
    EXPECT_EQ(shape->id, 0u);
    EXPECT_FALSE(shape->ink);
    EXPECT_FALSE(shape->hyperlink);
  }
  // Without an spPr there is no shape at all. A missing nvSpPr is tolerated, as the `plain` shape
  // of the next test shows.
  EXPECT_FALSE(read_drawing_shape(xml("<xdr:sp" + std::string(kNs) + "><xdr:nvSpPr/></xdr:sp>"), anchor));
}

TEST(ReadDrawingShape, ColoursNameLinkAndText) {
  const auto shape = read_drawing_shape(
      xml(sp(
          R"(<a:prstGeom prst="rect"/><a:solidFill><a:srgbClr val="FF8000"><a:lumMod val="50000"/></a:srgbClr>)"
          R"(</a:solidFill><a:ln><a:solidFill><a:schemeClr val="accent2"/></a:solidFill></a:ln>)",
          tx_body(R"(<a:p><a:r><a:t>one</a:t></a:r><a:br/><a:r><a:t>two</a:t></a:r></a:p>)"
                  R"(<a:p><a:fld id="x" type="slidenum"><a:t>3</a:t></a:fld><a:endParaRPr/></a:p><a:p/>)"))),
      model::Anchor{});
  ASSERT_TRUE(shape);
  // The lumMod inside the colour is ignored: the fill is the plain FF8000, not a darkened one.
  EXPECT_EQ(shape->fill, model::Color::from_rgb_value(0xFF8000));
  // accent2 is theme colour 5, counted from zero, with no tint.
  EXPECT_EQ(shape->line, model::Color::theme(5, 0));
  // Runs are joined directly and a:br adds nothing, hence "onetwo". Paragraphs are separated by a
  // newline, the text of a field counts, and the empty third paragraph leaves the final newline.
  EXPECT_EQ(shape->text, "onetwo\n3\n");
  EXPECT_EQ(shape->name, "Box 1");
  EXPECT_FALSE(shape->text_link);
  EXPECT_FALSE(shape->format.no_line);

  const auto plain = read_drawing_shape(
      xml(R"(<xdr:sp textlink="$A$1")" + std::string(kNs) +
          R"(><xdr:spPr><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:ln><a:noFill/></a:ln></xdr:spPr></xdr:sp>)"),
      model::Anchor{});
  ASSERT_TRUE(plain);
  // phClr names no theme slot, so the colour falls back to automatic.
  EXPECT_EQ(plain->fill, model::Color::automatic());
  EXPECT_EQ(plain->line, model::Color::automatic());
  // With a:noFill the line colour is automatic, the same as for an unset line, so only this flag
  // tells that the shape has no line.
  EXPECT_TRUE(plain->format.no_line);
  EXPECT_EQ(plain->text_link, "$A$1");
  EXPECT_FALSE(plain->name);
  EXPECT_EQ(plain->text, "");
}

TEST(ReadShapeFormat, BodyAnchorFirstParagraphAndFirstFormattedRun) {
  // A null body and a body without paragraphs both give the default format, so callers need no
  // check of their own.
  EXPECT_EQ(read_shape_format(nullptr), model::ShapeFormat{});
  const auto empty = xml(tx_body(""));
  EXPECT_EQ(read_shape_format(&empty), model::ShapeFormat{});

  const auto body =
      xml("<xdr:txBody" + std::string(kNs) +
          R"(><a:bodyPr anchor="ctr"/><a:p><a:pPr algn="r" rtl="1"/>)"
          R"(<a:r><a:t>no properties</a:t></a:r>)"
          R"(<a:r><a:rPr sz="1100" b="1" i="0"><a:ln w="25400"><a:solidFill><a:srgbClr val="00FF00"/>)"
          R"(</a:solidFill></a:ln><a:solidFill><a:srgbClr val="0000FF"/></a:solidFill>)"
          R"(<a:latin typeface="Georgia"/></a:rPr><a:t>x</a:t></a:r></a:p>)"
          R"(<a:p><a:pPr algn="ctr"/><a:r><a:rPr sz="2000" i="1"/></a:r></a:p></xdr:txBody>)");
  // Three sources meet here: bodyPr gives the anchor, the first paragraph gives alignment and
  // direction, and the first run with an rPr gives the font. The run without properties is passed
  // over, and nothing of the second paragraph (centred, 20 points, italic) may show.
  const model::ShapeFormat format = read_shape_format(&body);
  EXPECT_EQ(format.anchor, model::ShapeTextAnchor::Middle);
  EXPECT_EQ(format.align, model::ShapeTextAlign::Right);
  EXPECT_TRUE(format.rtl);
  // sz counts hundredths of a point: 1100 is 11 points.
  EXPECT_EQ(format.font_size, 11.0f);
  EXPECT_TRUE(format.bold);
  EXPECT_FALSE(format.italic);
  EXPECT_EQ(format.font, "Georgia");
  // Two solidFills are nested in the run properties. The direct child is the text colour, the one
  // inside a:ln belongs to the outline.
  EXPECT_EQ(format.text_color, model::Color::from_rgb_value(0x0000FF));
  ASSERT_TRUE(format.text_outline);
  EXPECT_EQ(format.text_outline->first, model::Color::from_rgb_value(0x00FF00));
  // The outline width is in points, at 12700 EMU each: 25400 / 12700 = 2.
  EXPECT_EQ(format.text_outline->second, 2.0f);
  EXPECT_FALSE(format.no_line);

  struct Case {
    const char* inner;  // inside the first paragraph
    model::ShapeFormat expected;
  };
  // A size of 0 is raised to 1 point, and the theme font reference "+mn-lt" is not taken as a font
  // name, so nothing but the size differs from the default.
  model::ShapeFormat tiny;
  tiny.font_size = 1.0f;
  // An outline without a width gets 0.75 points, and tx1 is theme colour 1. The case before it has
  // a width but no colour and yields no outline.
  model::ShapeFormat outline;
  outline.text_outline = std::pair(model::Color::theme(1, 0), 0.75f);
  // Justified text is read as left aligned.
  model::ShapeFormat left;
  left.align = model::ShapeTextAlign::Left;
  const Case cases[] = {
      {R"(<a:r><a:rPr sz="0"><a:latin typeface="+mn-lt"/></a:rPr></a:r>)", tiny},
      {R"(<a:r><a:rPr><a:ln w="9525"/></a:rPr></a:r>)", model::ShapeFormat{}},
      {R"(<a:r><a:rPr><a:ln><a:solidFill><a:schemeClr val="tx1"/></a:solidFill></a:ln></a:rPr></a:r>)",
       outline},
      {R"(<a:pPr algn="just"/>)", left},
  };
  for (const Case& c : cases) {
    const auto element = xml(tx_body(std::string("<a:p>") + c.inner + "</a:p>"));
    EXPECT_EQ(read_shape_format(&element), c.expected) << c.inner;
  }
  const auto top = xml("<xdr:txBody" + std::string(kNs) + R"(><a:bodyPr anchor="t"/></xdr:txBody>)");
  EXPECT_EQ(read_shape_format(&top).anchor, model::ShapeTextAnchor::Top);
}

}  // namespace
}  // namespace element_readers_test
}  // namespace tabloom::io::xlsx
