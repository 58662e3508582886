// The drawing part reader: anchors, object hyperlinks, pictures (only image
// parts; a damaged one skipped, an oversized one ending the read), chart
// frames, alternate content, groups, and the warnings that name each object.
#include "io/xlsx/drawing/internal/drawing_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../feature_test_util.h"
#include "drawing_test_util.h"

namespace tabloom::io::xlsx {
namespace drawing_reader_test {
namespace {

using testing::anchored;
using testing::DrawingFixture;
using testing::kDrawingPart;
using testing::marker;
using testing::picture;
using testing::rect_shape;
using testing::Rel;
using testing::ws_dr;

// "{what} (xl/drawings/drawing1.xml, object {n})".
std::string at(std::string_view what, int object) {
  // The number counts the top-level anchors of the part from 1, skipped ones included. It is
  // therefore not the id of a model object, and all members of a group report the number of their
  // group.
  return std::string(what) + " (" + std::string(kDrawingPart) + ", object " + std::to_string(object) + ")";
}

// Reads the first child of the wrapped root only, so pass one anchor at a time. An empty root
// gives nullopt too, the same answer as an anchor that read_drawing_anchor refuses.
std::optional<model::Anchor> anchor_of(std::string_view anchor_xml, const model::Sheet& sheet) {
  const auto root = testing::xml(ws_dr(anchor_xml));
  if (root.children.empty()) return std::nullopt;
  return read_drawing_anchor(root.children.front(), sheet);
}

// Takes the row before the column, while marker takes the column first: marker("from", 2, 3)
// belongs to anchor(3, 2, ...). Offsets and sizes are in pixels here and in EMU in the XML, at
// 9,525 EMU to the pixel.
model::Anchor anchor(std::uint32_t row, std::uint32_t col, float dx, float dy, float width, float height,
                     model::AnchorMode mode) {
  return model::Anchor{core::CellRef{row, col}, dx, dy, width, height, mode};
}

TEST(ReadDrawingAnchor, CellAnchorsAbsoluteAnchorsAndEditModes) {
  using model::AnchorMode;
  struct Case {
    std::string xml;
    std::optional<model::Anchor> expected;
  };
  const std::string from_b2 = marker("from", 1, 1, 95250, 19050);  // 10 and 2 pixels into B2
  // With columns of 64 and rows of 20 pixels the first case runs from x = 64 + 10 = 74 to 3 * 64 =
  // 192, so 118 wide, and from y = 20 + 2 = 22 to 4 * 20 + 1 = 81, so 59 high. In the 20000 case
  // the column is held to the last one, 16383, and the negative row offset to 0. The absolute
  // position of 100 by 50 pixels falls 36 into column 1 and 10 into row 2.
  const Case cases[] = {
      {"<xdr:twoCellAnchor>" + from_b2 + marker("to", 3, 4, 0, 9525) + "</xdr:twoCellAnchor>",
       anchor(1, 1, 10, 2, 118, 59, AnchorMode::MoveAndSize)},
      {"<xdr:twoCellAnchor>" + from_b2 + "</xdr:twoCellAnchor>",
       anchor(1, 1, 10, 2, 0, 0, AnchorMode::MoveAndSize)},
      // A `to` before `from` gives no negative size.
      {"<xdr:twoCellAnchor editAs=\"twoCell\">" + from_b2 + marker("to", 0, 0) + "</xdr:twoCellAnchor>",
       anchor(1, 1, 10, 2, 0, 0, AnchorMode::MoveAndSize)},
      {"<xdr:twoCellAnchor editAs=\"absolute\">" + from_b2 + marker("to", 1, 1, 95250, 19050) +
           "</xdr:twoCellAnchor>",
       anchor(1, 1, 10, 2, 0, 0, AnchorMode::Absolute)},
      {"<xdr:twoCellAnchor editAs=\"oneCell\">" + marker("from", 20000, 2, 0, -9525) + "</xdr:twoCellAnchor>",
       anchor(2, 16383, 0, 0, 0, 0, AnchorMode::MoveOnly)},
      {"<xdr:oneCellAnchor>" + marker("from", 2, 3) +
           R"(<xdr:ext cx="952500" cy="190500"/></xdr:oneCellAnchor>)",
       anchor(3, 2, 0, 0, 100, 20, AnchorMode::MoveOnly)},
      {R"(<xdr:absoluteAnchor><xdr:pos x="952500" y="476250"/><xdr:ext cx="9525" cy="-5"/></xdr:absoluteAnchor>)",
       anchor(2, 1, 36, 10, 1, 0, AnchorMode::Absolute)},
      {R"(<xdr:absoluteAnchor><xdr:pos x="-952500"/></xdr:absoluteAnchor>)",
       anchor(0, 0, 0, 0, 0, 0, AnchorMode::Absolute)},
      {"<xdr:twoCellAnchor>" + marker("to", 3, 4) + "</xdr:twoCellAnchor>", std::nullopt},
      {"<xdr:oneCellAnchor><xdr:ext cx=\"1\" cy=\"1\"/></xdr:oneCellAnchor>", std::nullopt},
      {"<mc:AlternateContent><mc:Choice/></mc:AlternateContent>", std::nullopt},
  };
  const model::Sheet sheet = model::Sheet::new_named("Data");
  for (const Case& c : cases) EXPECT_EQ(anchor_of(c.xml, sheet), c.expected) << c.xml;

  // Sizes and absolute positions follow the sheet's own column widths.
  model::Sheet wide = model::Sheet::new_named("Wide");
  // At 100 pixels a column, the first case becomes 300 - 110 = 190 wide, and the absolute x of 100
  // pixels lands exactly on the left edge of column 1, so dx is 0. The cases are picked by index,
  // so a case inserted ahead of them shifts which ones are tested here.
  wide.default_col_width = 100;
  EXPECT_EQ(anchor_of(cases[0].xml, wide), anchor(1, 1, 10, 2, 190, 59, AnchorMode::MoveAndSize));
  EXPECT_EQ(anchor_of(cases[6].xml, wide), anchor(2, 1, 0, 10, 1, 0, AnchorMode::Absolute));
}

TEST(ReadDrawingHyperlink, TargetLocationSheetAndTexts) {
  // Holds both forms of a target: the resolved part name, which is looked up in the sheet map, and
  // the raw text, which alone keeps a fragment such as #B3.
  const auto relationship = [](std::string id, std::string kind, std::string target, std::string raw,
                               bool external) {
    return Relationship{id, "http://x/" + kind, kind, target, raw, external};
  };
  const std::vector<Relationship> rels = {
      relationship("rId1", "hyperlink", "https://example.com/a", "https://example.com/a", true),
      relationship("rId2", "hyperlink", "xl/worksheets/sheet2.xml", "../worksheets/sheet2.xml#B3", false),
      relationship("rId3", "hyperlink", "xl/drawings/drawing2.xml", "drawing2.xml", false),
      relationship("rId4", "image", "xl/media/image1.png", "../media/image1.png", false),
  };
  const std::unordered_map<std::string, std::string> sheets = {{"xl/worksheets/sheet2.xml", "Second"}};
  struct Case {
    std::string click;  // inside cNvPr
    std::optional<model::DrawingHyperlink> expected;
    bool unsupported = false;
  };
  // An external target gets the location appended after a "#". For a link to a sheet part, the B3
  // in the raw target wins over the C9 in location, and the part name is replaced by the sheet's
  // name, giving #Second!B3. An empty relationship id leaves just the location, whose quoted sheet
  // name is held without quotes, and an empty tooltip counts as none. A wrong relationship kind
  // loses the target but keeps the action.
  const Case cases[] = {
      {"", std::nullopt},
      {R"(<a:hlinkClick r:id="rId1" location="A1" tooltip="tip"/>)",
       model::DrawingHyperlink{"https://example.com/a#A1", true, std::nullopt, "tip", std::nullopt}},
      {R"(<a:hlinkClick r:id="" location="'My Sheet'!B2" tooltip=""/>)",
       model::DrawingHyperlink{"#'My Sheet'!B2", false, "My Sheet", std::nullopt, std::nullopt}},
      // A link to a sheet of this workbook is held as a place in it.
      {R"(<a:hlinkClick r:id="rId2" location="C9"/>)",
       model::DrawingHyperlink{"#Second!B3", false, "Second", std::nullopt, std::nullopt}},
      {R"(<a:hlinkClick r:id="rId3"/>)",
       model::DrawingHyperlink{"drawing2.xml", false, std::nullopt, std::nullopt, std::nullopt}, true},
      // Only a relationship of the hyperlink kind counts.
      {R"(<a:hlinkClick r:id="rId4" action="ppaction://hlinkshowjump?jump=nextslide"/>)",
       model::DrawingHyperlink{std::nullopt, false, std::nullopt, std::nullopt,
                               "ppaction://hlinkshowjump?jump=nextslide"}},
  };
  for (const Case& c : cases) {
    const auto c_nv_pr = testing::xml(R"(<xdr:cNvPr xmlns:xdr="x" xmlns:a="a" xmlns:r="r" id="1" name="n">)" +
                                      c.click + "</xdr:cNvPr>");
    const auto link = read_drawing_hyperlink(&c_nv_pr, rels, sheets);
    EXPECT_EQ(link, c.expected) << c.click;
    // The unsupported flag has a meaning only for a link that was read; for the case without a
    // click element, the comparison above is the whole check.
    if (link) {
      EXPECT_EQ(leads_to_unsupported_part(*link), c.unsupported) << c.click;
    }
  }
  EXPECT_FALSE(read_drawing_hyperlink(nullptr, rels, sheets));
}

TEST(ReadDrawingPart, PicturesAndShapesTakeIdsInDocumentOrderAndSkippedObjectsAreNamed) {
  const std::string external_link = R"(<a:hlinkClick r:id="rId9" tooltip="Home"/>)";
  const std::string part_link = R"(<a:hlinkClick r:id="rId5"/>)";
  // In order, the objects are: an embedded picture, a linked external one, one without a
  // relationship id, one whose part is absent, one whose part is empty, a box, an unknown element,
  // and alternate content standing where an anchor should be. Only the first, fifth and sixth give
  // a model object.
  DrawingFixture fixture(ws_dr(anchored(picture("rId1", "Logo", external_link)) + anchored(picture("rId2")) +
                               anchored(picture("")) + anchored(picture("rId3")) + anchored(picture("rId4")) +
                               anchored(rect_shape("Box", part_link)) + anchored("<xdr:foo/>") +
                               "<mc:AlternateContent><mc:Choice>" + anchored(picture("rId1")) +
                               "</mc:Choice></mc:AlternateContent>"),
                         {{"rId1", "image", "../media/image1.png"},
                          {"rId2", "image", "https://example.com/linked.png", true},
                          {"rId3", "image", "../media/gone.png"},
                          {"rId4", "image", "../media/empty.jpg"},
                          {"rId5", "hyperlink", "drawing2.xml"},
                          {"rId9", "hyperlink", "https://example.com/", true}},
                         {{"xl/media/image1.png", "\x89PNG bytes"}, {"xl/media/empty.jpg", ""}});
  // Must be set before the sheet is asked for, because new objects take their ids from this
  // counter. Starting at 5 shows that the reader carries on from the context's count instead of
  // beginning again at 1.
  fixture.context().next_object_id = 5;
  const model::Sheet& sheet = fixture.sheet();

  ASSERT_EQ(sheet.images.size(), 2u);
  const model::Image& logo = sheet.images[0];
  EXPECT_EQ(logo.id, 5u);
  EXPECT_EQ(logo.anchor, anchor(1, 1, 0, 0, 128, 60, model::AnchorMode::MoveAndSize));
  EXPECT_EQ(logo.mime, "image/png");
  EXPECT_EQ(std::string(logo.bytes().begin(), logo.bytes().end()), "\x89PNG bytes");
  EXPECT_EQ(logo.alt, "Logo");
  EXPECT_EQ(logo.hyperlink,
            (model::DrawingHyperlink{"https://example.com/", true, std::nullopt, "Home", std::nullopt}));
  // A part that exists but holds no bytes is still a picture, unlike one that is absent. With no
  // content to look at, its type can only come from the part's name or declared type.
  const model::Image& empty = sheet.images[1];
  EXPECT_EQ(empty.id, 6u);
  EXPECT_TRUE(empty.bytes().empty());
  EXPECT_EQ(empty.mime, "image/jpeg");
  EXPECT_EQ(empty.alt, "");

  ASSERT_EQ(sheet.shapes.size(), 1u);
  EXPECT_EQ(sheet.shapes[0].id, 7u);
  EXPECT_EQ(sheet.shapes[0].name, "Box");
  // A link to a part that cannot be followed costs the box its hyperlink, not its place on the
  // sheet; the loss is reported as object 6.
  EXPECT_FALSE(sheet.shapes[0].hyperlink);
  // The logo took 5, the empty picture 6 and the box 7. Skipped objects use up no id, so the
  // counter stands at 8 after eight objects of which three were kept.
  EXPECT_EQ(fixture.context().next_object_id, 8u);

  EXPECT_EQ(fixture.warnings(),
            (std::vector<std::string>{
                at("a linked or missing picture relationship was skipped", 2),
                at("a picture without embedded image data was skipped", 3),
                at("picture xl/media/gone.png is missing from the package and was skipped", 4),
                at("an object hyperlink to an unsupported internal package part was dropped", 6),
                at("unsupported drawing object foo was skipped", 7),
                at("unsupported drawing anchor was skipped", 8),
            }));
}

TEST(ReadDrawingPart, PicturesComeOnlyFromImageParts) {
  // Two separate gates are tried: the first picture fails on the kind of its relationship, while
  // the second and third pass that and fail on the part they lead to. The part named photo has no
  // extension and is accepted through its declared content type; shot.PNG shows that the case of
  // an extension does not matter.
  DrawingFixture fixture(
      ws_dr(anchored(picture("rId1")) + anchored(picture("rId2")) + anchored(picture("rId3")) +
            anchored(picture("rId4")) + anchored(picture("rId5"))),
      {{"rId1", "worksheet", "../worksheets/sheet1.xml"},
       {"rId2", "image", "../workbook.xml"},
       {"rId3", "image", "../media/settings.bin"},
       {"rId4", "image", "../media/photo"},
       {"rId5", "image", "../media/shot.PNG"}},
      {{"[Content_Types].xml", testing::content_types_xml({{"/xl/media/photo", "image/png"}})},
       {"xl/workbook.xml", "<workbook/>"},
       {"xl/worksheets/sheet1.xml", "<worksheet/>"},
       {"xl/media/settings.bin", "printer"},
       {"xl/media/photo", "photo"},
       {"xl/media/shot.PNG", "shot"}});
  const model::Sheet& sheet = fixture.sheet();
  ASSERT_EQ(sheet.images.size(), 2u);
  EXPECT_EQ(std::string(sheet.images[0].bytes().begin(), sheet.images[0].bytes().end()), "photo");
  EXPECT_EQ(std::string(sheet.images[1].bytes().begin(), sheet.images[1].bytes().end()), "shot");
  EXPECT_EQ(sheet.images[1].mime, "image/png");
  EXPECT_EQ(fixture.warnings(),
            (std::vector<std::string>{
                at("a picture whose relationship is not an image relationship was skipped", 1),
                at("picture xl/workbook.xml is not an image part and was skipped", 2),
                at("picture xl/media/settings.bin is not an image part and was skipped", 3),
            }));
}

// Spoils the CRC of every header of `name` in a package made by make_package.
void spoil_crc(std::string& zip, std::string_view name) {
  // The same name also stands in other places of the archive, so a hit counts only when a header
  // signature lies exactly one fixed header length before it: 30 bytes for a local header, 46 for
  // a central directory entry. The length tests come first to keep the unsigned subtraction from
  // wrapping. Stepping on by one visits each hit once, which matters because a second XOR would
  // restore the byte.
  for (std::size_t at = zip.find(name); at != std::string::npos; at = zip.find(name, at + 1)) {
    // The CRC field begins 14 bytes into a local header and 16 into a central one. Both get the
    // same change, so the two headers still agree with each other and only the comparison with the
    // data fails.
    if (at >= 30 && zip.compare(at - 30, 4, "PK\x03\x04") == 0) zip[at - 30 + 14] ^= 0x5A;
    if (at >= 46 && zip.compare(at - 46, 4, "PK\x01\x02") == 0) zip[at - 46 + 16] ^= 0x5A;
  }
}

// A damaged picture is skipped. The package gate counts its budget as used
// up after any failed read, so the picture read after it is refused as too
// large, and that error ends the read.
TEST(ReadDrawingPart, ADamagedPictureIsSkippedAndTheRestReads) {
  // The good picture is named on both sides of the damaged one, so the test shows that the failed
  // read neither takes back what was already added nor stops the object after it. The package is
  // built as raw bytes here because the CRC has to be spoiled before it is opened.
  std::string zip = testing::make_package(
      {{std::string(kDrawingPart),
        ws_dr(anchored(picture("rId2")) + anchored(picture("rId1")) + anchored(picture("rId2")))},
       {std::string(testing::kDrawingRels),
        testing::rels_xml({{"rId1", "image", "../media/bad.png"}, {"rId2", "image", "../media/good.png"}})},
       {"xl/media/bad.png", std::string(5000, 'b')},
       {"xl/media/good.png", "good"}});
  spoil_crc(zip, "xl/media/bad.png");
  const auto opened = testing::OpenedPackage::from_bytes(zip);
  model::Sheet sheet;
  const auto read = read_drawing_part(opened->context(), kDrawingPart, sheet);
  ASSERT_TRUE(read.ok()) << read.error().message();
  // The good picture before and after the damaged one are both read.
  ASSERT_EQ(sheet.images.size(), 2u);
  for (const model::Image& image : sheet.images) {
    EXPECT_EQ(std::string(image.bytes().begin(), image.bytes().end()), "good");
  }
  ASSERT_EQ(opened->warnings().size(), 1u);
  const std::string warning = opened->warnings()[0];
  // The prefix, with its part name and object number, and the final cause are fixed; the text
  // between them is left open, so wording added by the layers below does not break the test.
  EXPECT_TRUE(warning.starts_with(at("picture xl/media/bad.png could not be read and was skipped", 2) + ": "))
      << warning;
  EXPECT_TRUE(warning.ends_with("CRC mismatch")) << warning;
}

TEST(ReadDrawingPart, AnOversizedPictureEndsTheRead) {
  package::PackageLimits limits;
  // The limit has to lie between the 3,000 bytes of the picture and the size of the drawing and
  // relationship parts; lower, the same error could come from one of those and prove nothing about
  // pictures.
  limits.max_part_bytes = 2000;
  DrawingFixture fixture(ws_dr(anchored(picture("rId1"))), {{"rId1", "image", "../media/big.png"}},
                         {{"xl/media/big.png", std::string(3000, 'x')}}, limits);
  // Calls read() for the result itself, since a picture over the limit is an error to the caller,
  // whereas missing and damaged pictures only leave warnings.
  const auto read = fixture.read();
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().kind, package::XlsxErrorKind::TooLarge);
}

TEST(ReadDrawingPart, MissingOrDamagedPartsAndRelationships) {
  {
    // The drawing XML breaks off inside its root tag. Only the start of the warning is compared,
    // as the rest is the parser's own message.
    DrawingFixture fixture("<xdr:wsDr", {});
    EXPECT_TRUE(fixture.sheet().images.empty());
    ASSERT_EQ(fixture.warnings().size(), 1u);
    EXPECT_TRUE(fixture.warnings()[0].starts_with("skipped xl/drawings/drawing1.xml: "))
        << fixture.warnings()[0];
  }
  {
    // The package opens well but holds no drawing part. That counts as a successful read with one
    // warning, so a dangling reference does not cost the user the workbook.
    testing::OpenedPackage opened(testing::PartList{{"xl/other.xml", "<a/>"}});
    model::Sheet sheet;
    EXPECT_TRUE(read_drawing_part(opened.context(), kDrawingPart, sheet).ok());
    EXPECT_EQ(opened.warnings(), std::vector<std::string>{"missing part xl/drawings/drawing1.xml"});
  }
  {
    // The damaged relationships go in as an ordinary part, and the list of relationships stays
    // empty. The drawing itself is still read: one warning covers the relationships, then the
    // picture that needed one is reported on its own.
    DrawingFixture fixture(ws_dr(anchored(picture("rId1"))), {},
                           {{std::string(testing::kDrawingRels), "<Relationships><oops"}});
    EXPECT_TRUE(fixture.sheet().images.empty());
    ASSERT_EQ(fixture.warnings().size(), 2u);
    EXPECT_TRUE(fixture.warnings()[0].starts_with(
        "drawing relationships for xl/drawings/drawing1.xml could not be read ("));
    EXPECT_TRUE(fixture.warnings()[0].ends_with("); linked objects were skipped"));
    EXPECT_EQ(fixture.warnings()[1], at("a linked or missing picture relationship was skipped", 1));
  }
}

// The graphic data goes in as given, so an empty string makes a frame with no graphic element at
// all, which differs from a graphic whose data is empty.
std::string frame(std::string_view graphic_data) {
  return R"(<xdr:graphicFrame macro=""><xdr:nvGraphicFramePr><xdr:cNvPr id="4" name="Chart 1"/></xdr:nvGraphicFramePr>)"
         R"(<xdr:xfrm/>)" +
         std::string(graphic_data) + "</xdr:graphicFrame>";
}

// The uri tells the reader which sort of content the frame holds; the chart tests change it to
// reach the chart, extended chart and embedded object branches.
std::string graphic(std::string_view uri, std::string_view inner) {
  return R"(<a:graphic><a:graphicData uri=")" + std::string(uri) + R"(">)" + std::string(inner) +
         "</a:graphicData></a:graphic>";
}

constexpr std::string_view kChartUri = "http://schemas.openxmlformats.org/drawingml/2006/chart";
constexpr std::string_view kChartExUri = "http://schemas.microsoft.com/office/drawing/2014/chartex";

TEST(ReadDrawingPart, ChartFramesThatGiveNoChart) {
  // A well-formed chart part whose only plot is a surface, a kind that yields no chart. It
  // separates "read but not supported" from "could not be read".
  const std::string surface_only =
      R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart><c:plotArea>)"
      R"(<c:surfaceChart/></c:plotArea></c:chart></c:chartSpace>)";
  // The last four frames fail at successive stages: rId7 is declared nowhere, rId1 is declared but
  // its part is absent, rId2 leads to broken XML, and rId3 reads but has no usable plot.
  DrawingFixture fixture(
      ws_dr(anchored(frame("")) +
            anchored(frame(graphic("http://schemas.openxmlformats.org/drawingml/2006/diagram", ""))) +
            anchored(frame(graphic(kChartExUri, ""))) +
            anchored(frame(graphic(kChartUri, R"(<c:chart r:id="rId7"/>)"))) +
            anchored(frame(graphic(kChartUri, R"(<c:chart r:id="rId1"/>)"))) +
            anchored(frame(graphic(kChartUri, R"(<c:chart r:id="rId2"/>)"))) +
            anchored(frame(graphic(kChartUri, R"(<c:chart r:id="rId3"/>)")))),
      {{"rId1", "chart", "../charts/chart9.xml"},
       {"rId2", "chart", "../charts/bad.xml"},
       {"rId3", "chart", "../charts/chart1.xml"}},
      {{"xl/charts/bad.xml", "<c:chartSpace"}, {"xl/charts/chart1.xml", surface_only}});
  const model::Sheet& sheet = fixture.sheet();
  EXPECT_TRUE(sheet.charts.empty());
  const std::vector<std::string> warnings = fixture.warnings();
  // Seven frames give eight warnings because bad.xml is reported twice: once when its XML fails,
  // and again when the frame, left without a chart, treats the part as missing.
  ASSERT_EQ(warnings.size(), 8u);
  EXPECT_EQ(warnings[0], at("a drawing frame without graphic data was skipped", 1));
  EXPECT_EQ(warnings[1], at("an embedded object (SmartArt, OLE…) was skipped", 2));
  EXPECT_EQ(warnings[2], at("an extended chart without its chart part was skipped", 3));
  EXPECT_EQ(warnings[3], at("a chart without an embedded chart part was skipped", 4));
  EXPECT_EQ(warnings[4], at("chart xl/charts/chart9.xml is missing from the package and was skipped", 5));
  EXPECT_TRUE(warnings[5].starts_with("skipped xl/charts/bad.xml: ")) << warnings[5];
  EXPECT_EQ(warnings[6], at("chart xl/charts/bad.xml is missing from the package and was skipped", 6));
  EXPECT_EQ(warnings[7], at("chart xl/charts/chart1.xml has no supported plot and was skipped", 7));
  // The counter has not moved, so a frame that gives no chart takes no id.
  EXPECT_EQ(fixture.context().next_object_id, 1u);
}

TEST(ReadDrawingPart, AlternateContentIsReadFromTheBranchThatHoldsTheObject) {
  const std::string fallback_picture = "<mc:Fallback>" + picture("rId1", "fallback") + "</mc:Fallback>";
  // The three anchors carry the same fallback picture and differ in their Choice. The chart frame
  // is taken from Choice, so its failure is reported and the fallback is not tried. The plain
  // shape in the second is passed over without a warning in favour of the picture. In the third,
  // the ink part's rId8 is not declared, so the picture stands in and a warning says so.
  DrawingFixture fixture(
      ws_dr(
          anchored("<mc:AlternateContent><mc:Choice Requires=\"c14\">" + frame("") + "</mc:Choice>" +
                   fallback_picture + "</mc:AlternateContent>") +
          anchored("<mc:AlternateContent><mc:Choice Requires=\"a14\">" + rect_shape("Choice") +
                   "</mc:Choice>" + fallback_picture + "</mc:AlternateContent>") +
          anchored(
              R"(<mc:AlternateContent><mc:Choice Requires="xdr14"><xdr:contentPart r:id="rId8"/></mc:Choice>)" +
              fallback_picture + "</mc:AlternateContent>")),
      {{"rId1", "image", "../media/image1.png"}}, {{"xl/media/image1.png", "png"}});
  const model::Sheet& sheet = fixture.sheet();
  EXPECT_TRUE(sheet.shapes.empty());
  // Two pictures, from anchors 2 and 3, with ids 1 and 2: the failed frame in anchor 1 took none.
  ASSERT_EQ(sheet.images.size(), 2u);
  EXPECT_EQ(sheet.images[0].id, 1u);
  EXPECT_EQ(sheet.images[1].id, 2u);
  EXPECT_EQ(sheet.images[1].alt, "fallback");
  EXPECT_EQ(
      fixture.warnings(),
      (std::vector<std::string>{
          at("a drawing frame without graphic data was skipped", 1),
          at("native ink part was missing, undeclared, or unsupported; its picture fallback was used", 3),
      }));
}

// A member shape at child offset (x, y) with extent (cx, cy).
std::string member(std::string_view tag, int x, int y, int cx, int cy, std::string_view more = "",
                   std::string_view c_nv_pr_inner = "") {
  // The text in more lands directly behind the a:xfrm tag name, so it must begin with a space, as
  // " flipH=\"1\"" does; without it the tag name itself would change.
  const std::string t(tag);
  return "<xdr:" + t + "><xdr:nvSpPr><xdr:cNvPr id=\"9\" name=\"m\">" + std::string(c_nv_pr_inner) +
         "</xdr:cNvPr><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:xfrm" + std::string(more) + "><a:off x=\"" +
         std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" + std::to_string(cx) +
         "\" cy=\"" + std::to_string(cy) + "\"/></a:xfrm><a:prstGeom prst=\"rect\"/></xdr:spPr></xdr:" + t +
         ">";
}

// A group over A1 at 200 x 100 pixels whose child space is 2000 x 1000.
std::string group(std::string_view members, std::string_view xfrm_attrs = "") {
  // The end marker is 3 columns and 76,200 EMU along and 5 rows down: 3 * 64 + 8 = 200 and 5 * 20
  // = 100 pixels, the same size as the ext of 1,905,000 by 952,500 EMU. One child unit is thus a
  // tenth of a pixel. Attributes for the group's xfrm need a leading space here too.
  return "<xdr:twoCellAnchor>" + marker("from", 0, 0) + marker("to", 3, 5, 76200, 0) +
         "<xdr:grpSp><xdr:nvGrpSpPr/><xdr:grpSpPr><a:xfrm" + std::string(xfrm_attrs) +
         R"(><a:off x="0" y="0"/><a:ext cx="1905000" cy="952500"/><a:chOff x="0" y="0"/><a:chExt cx="2000" cy="1000"/>)"
         "</a:xfrm></xdr:grpSpPr>" +
         std::string(members) + "</xdr:grpSp><xdr:clientData/></xdr:twoCellAnchor>";
}

TEST(ReadDrawingPart, SimpleGroupMembersBecomeSheetShapes) {
  std::string many;
  // One more than the 1,024 shapes a group may have. The whole group is dropped then, not just the
  // member beyond the limit.
  for (int i = 0; i < 1025; ++i) many += member("sp", 0, 0, 10, 10);
  DrawingFixture fixture(
      ws_dr(group(member("sp", 1000, 500, 500, 250) + picture("rId1") +
                  member("sp", 0, 0, 10, 10, " flipH=\"1\"") +
                  member("cxnSp", 0, 0, 2000, 0, "", R"(<a:hlinkClick r:id="rId2"/>)") + picture("rId1")) +
            group(member("sp", 0, 0, 10, 10), R"( rot="5400000")") + group(many) + group(picture("rId1"))),
      {{"rId1", "image", "../media/image1.png"}, {"rId2", "hyperlink", "../media/image1.png"}},
      {{"xl/media/image1.png", "png"}});
  const model::Sheet& sheet = fixture.sheet();
  EXPECT_TRUE(sheet.images.empty());
  ASSERT_EQ(sheet.shapes.size(), 2u);
  // Child units scale by 0.1: offset (1000, 500) becomes 100 and 50 pixels, extent (500, 250)
  // becomes 50 by 25. The connector of 2000 by 0 below becomes 200 wide and keeps its zero height,
  // which is valid for a line.
  EXPECT_EQ(sheet.shapes[0].anchor, anchor(0, 0, 100, 50, 50, 25, model::AnchorMode::MoveAndSize));
  EXPECT_EQ(sheet.shapes[0].id, 1u);
  EXPECT_EQ(sheet.shapes[1].anchor, anchor(0, 0, 0, 0, 200, 0, model::AnchorMode::MoveAndSize));
  EXPECT_EQ(sheet.shapes[1].id, 2u);
  EXPECT_FALSE(sheet.shapes[1].hyperlink);
  // The first group holds two pictures but warns of them once. The second loses its member to the
  // group's own rotation of 5400000, a quarter turn. The fourth gives two warnings, because
  // leaving out its only picture also leaves the group empty.
  EXPECT_EQ(fixture.warnings(),
            (std::vector<std::string>{
                at("pictures, embedded objects, and nested groups inside a shape group were skipped", 1),
                at("a grouped shape with unsupported geometry was skipped", 1),
                at("a grouped shape hyperlink to an unsupported internal package part was dropped", 1),
                at("a grouped shape with unsupported rotation, flips, or dimensions was skipped", 2),
                at("a shape group was empty or exceeded the 1,024-shape limit and was skipped", 3),
                at("pictures, embedded objects, and nested groups inside a shape group were skipped", 4),
                at("a shape group was empty or exceeded the 1,024-shape limit and was skipped", 4),
            }));
}

// The object's first cNvPr with `attrs` put before its id, as other programs
// may order them.
std::string with_c_nv_pr(std::string xml, std::string_view attrs) {
  const std::size_t at = xml.find("<xdr:cNvPr ");
  // The search text is 11 characters long with its closing space, so the new attributes land
  // before id and the added space keeps them apart. XML without the element comes back unchanged.
  if (at != std::string::npos) xml.insert(at + 11, std::string(attrs) + " ");
  return xml;
}

TEST(ReadDrawingPart, TheHiddenFlagOfEveryKindOfObjectIsRead) {
  // The smallest chart used here that does give a model chart: one bar series with a value
  // reference and two axis ids. Both chart frames share the part, so the flag must come from each
  // frame and not from the chart.
  const std::string bar_chart =
      R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart><c:plotArea>)"
      R"(<c:barChart><c:barDir val="col"/><c:ser><c:idx val="0"/><c:val><c:numRef><c:f>Data!$B$1:$B$2</c:f>)"
      R"(</c:numRef></c:val></c:ser><c:axId val="1"/><c:axId val="2"/></c:barChart></c:plotArea></c:chart></c:chartSpace>)";
  const std::string chart_frame = frame(graphic(kChartUri, R"(<c:chart r:id="rId3"/>)"));
  std::string hidden_group = group(member("sp", 0, 0, 1000, 500) + member("sp", 1000, 500, 1000, 500));
  const std::string bare_group = "<xdr:nvGrpSpPr/>";
  // Gives the group a cNvPr of its own to carry the flag; its members have none. The replacement
  // relies on group() writing exactly this bare element: if the text is not found, replace throws
  // std::out_of_range.
  hidden_group.replace(hidden_group.find(bare_group), bare_group.size(),
                       R"(<xdr:nvGrpSpPr><xdr:cNvPr id="8" name="Group 1" hidden="1"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr>)");
  DrawingFixture fixture(
      ws_dr(anchored(with_c_nv_pr(picture("rId1"), R"(hidden="1")")) + anchored(picture("rId1")) +
            anchored(with_c_nv_pr(rect_shape("Hidden box"), R"(hidden="true")")) +
            anchored(with_c_nv_pr(rect_shape("Shown box"), R"(hidden="0")")) +
            anchored(with_c_nv_pr(rect_shape("Odd box"), R"(hidden="yes")")) +
            anchored(with_c_nv_pr(chart_frame, R"(hidden="1")")) + anchored(chart_frame) + hidden_group),
      {{"rId1", "image", "../media/image1.png"}, {"rId3", "chart", "../charts/chart1.xml"}},
      {{"xl/media/image1.png", "\x89PNG bytes"}, {"xl/charts/chart1.xml", bar_chart}});
  const model::Sheet& sheet = fixture.sheet();
  ASSERT_EQ(sheet.images.size(), 2u);
  EXPECT_TRUE(sheet.images[0].hidden);
  EXPECT_FALSE(sheet.images[1].hidden);
  // Three boxes and two group members. The loop below indexes by the expected list, so this has to
  // stop the test when the count differs.
  ASSERT_EQ(sheet.shapes.size(), 5u);
  struct Expected {
    const char* name;
    bool hidden;
  };
  // A value that is no XML boolean leaves the object shown; members of a
  // hidden group are hidden with it.
  const Expected shapes[] = {{"Hidden box", true}, {"Shown box", false}, {"Odd box", false}, {"m", true}, {"m", true}};
  for (std::size_t i = 0; i < std::size(shapes); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sheet.shapes[i].name, shapes[i].name);
    EXPECT_EQ(sheet.shapes[i].hidden, shapes[i].hidden);
  }
  // Shows the first warning when a chart is lost, after checking for an empty list, on which
  // front() would be undefined.
  ASSERT_EQ(sheet.charts.size(), 2u) << (fixture.warnings().empty() ? "" : fixture.warnings().front());
  EXPECT_TRUE(sheet.charts[0].hidden);
  EXPECT_FALSE(sheet.charts[1].hidden);
}

}  // namespace
}  // namespace drawing_reader_test
}  // namespace tabloom::io::xlsx
