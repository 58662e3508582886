// Chart user shapes: anchors relative to the chart frame mapped onto the
// sheet, the object limit, and the bounds and checks on their pictures.
#include "io/xlsx/drawing/internal/user_shapes_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../feature_test_util.h"
#include "drawing_test_util.h"

namespace tabloom::io::xlsx {
namespace user_shapes_reader_test {
namespace {

using testing::picture;
using testing::Rel;

// Places chart user shapes in an in-memory package and checks which shapes, pictures and warnings
// reach the sheet. The XML is composed from the inside out: point() into rel_size() into whole()
// into user_shapes(). The anchor test calls the anchor reader directly, while the others go
// through read_chart_user_shapes, which follows the relationships from chart to drawing to media.
// The context carries the next object id, the picture bytes used so far and the warnings, so a
// test that needs a starting value sets it before the first call to sheet().
constexpr std::string_view kChartPart = "xl/charts/chart1.xml";
// Must stay the part that the relationship target in with_chart_relationship resolves to, as the
// tests compare warnings that quote this path.
constexpr std::string_view kShapesPart = "xl/drawings/drawing2.xml";

// Declares every prefix on the root, so the fragments placed inside need no declarations of their
// own.
std::string user_shapes(std::string_view children) {
  return R"(<c:userShapes xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" )"
         R"(xmlns:cdr="http://schemas.openxmlformats.org/drawingml/2006/chartDrawing" )"
         R"(xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" )"
         R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
         std::string(children) + "</c:userShapes>";
}

// The coordinates are text rather than numbers so that a case can pass "x" or "-0.1".
std::string point(std::string_view tag, std::string_view x, std::string_view y) {
  const std::string t(tag);
  return "<cdr:" + t + "><cdr:x>" + std::string(x) + "</cdr:x><cdr:y>" + std::string(y) +
         "</cdr:y></cdr:" + t + ">";
}

// Without objects the anchor holds just its two points, which is enough for the tests of
// positions.
std::string rel_size(std::string_view from_x, std::string_view from_y, std::string_view to_x,
                     std::string_view to_y, std::string_view objects = "") {
  return "<cdr:relSizeAnchor>" + point("from", from_x, from_y) + point("to", to_x, to_y) +
         std::string(objects) + "</cdr:relSizeAnchor>";
}

// The whole chart frame.
std::string whole(std::string_view objects) { return rel_size("0", "0", "1", "1", objects); }

// The spPr is empty and would read as a Rectangle, so the kind TextBox can come only from
// txBox="1".
const std::string kTextBox =
    R"(<cdr:sp><cdr:nvSpPr><cdr:cNvPr id="2" name="Note"/><cdr:cNvSpPr txBox="1"/></cdr:nvSpPr><cdr:spPr/>)"
    R"(<cdr:txBody><a:bodyPr/><a:p><a:r><a:t>note</a:t></a:r></a:p></cdr:txBody></cdr:sp>)";

// The mode is always MoveAndSize, which is what user shapes get even when the chart's own anchor
// is MoveOnly.
model::Anchor anchor(std::uint32_t row, std::uint32_t col, float dx, float dy, float width, float height) {
  return model::Anchor{core::CellRef{row, col}, dx, dy, width, height, model::AnchorMode::MoveAndSize};
}

// The new sheet has default row heights and column widths, and the expected cells depend on them.
// Only the first child of the root is read; no child at all gives nullopt, as a rejected anchor
// does.
std::optional<model::Anchor> shape_anchor(const model::Anchor& chart, std::string_view element) {
  const auto root = testing::xml(user_shapes(element));
  if (root.children.empty()) return std::nullopt;
  return read_chart_user_shape_anchor(model::Sheet::new_named("Data"), chart, root.children.front());
}

TEST(ReadChartUserShapeAnchor, PositionsRelativeToTheChartFrame) {
  const model::Anchor at_a1 = anchor(0, 0, 0, 0, 400, 300);
  // Offsets inside the cell and another mode than the expected one show that the chart's offset is
  // carried over and its mode is not.
  const model::Anchor at_b2 =
      model::Anchor{core::CellRef{1, 1}, 10, 5, 400, 300, model::AnchorMode::MoveOnly};
  // `chart` is a reference, so the two chart anchors must be declared before the table and outlive
  // it.
  struct Case {
    const model::Anchor& chart;
    std::string xml;
    std::optional<model::Anchor> expected;
  };
  // First case: half of 400 x 300 is the point (200, 150). With columns of 64 and rows of 20, 200
  // = 3 * 64 + 8 and 150 = 7 * 20 + 10, hence row 7, column 3 and offsets 8 and 10; the size is
  // the other half, 200 x 150. A `to` left of `from`, a fraction outside 0 to 1, text that is no
  // number, or a missing point or size rejects the whole anchor. In the absolute case 0.25 * 400 =
  // 100 = 64 + 36, and 952500 EMU are 100 units.
  const Case cases[] = {
      {at_a1, rel_size("0.5", "0.5", "1", "1"), anchor(7, 3, 8, 10, 200, 150)},
      {at_b2, rel_size("0", "0", "0.5", "0.5"), anchor(1, 1, 10, 5, 200, 150)},
      {at_a1, rel_size("0.5", "0", "0.25", "1"), std::nullopt},
      {at_a1, rel_size("0", "0", "1.5", "1"), std::nullopt},
      {at_a1, rel_size("-0.1", "0", "1", "1"), std::nullopt},
      {at_a1, rel_size("x", "0", "1", "1"), std::nullopt},
      {at_a1, "<cdr:relSizeAnchor>" + point("from", "0", "0") + "</cdr:relSizeAnchor>", std::nullopt},
      // The size of an absSizeAnchor does not follow the chart's.
      {at_a1,
       "<cdr:absSizeAnchor>" + point("from", "0.25", "0") +
           R"(<cdr:ext cx="952500" cy="476250"/></cdr:absSizeAnchor>)",
       anchor(0, 1, 36, 0, 100, 50)},
      {at_a1, "<cdr:absSizeAnchor>" + point("from", "0.25", "0") + "</cdr:absSizeAnchor>", std::nullopt},
      {at_a1,
       "<cdr:absSizeAnchor>" + point("from", "2", "0") + R"(<cdr:ext cx="1" cy="1"/></cdr:absSizeAnchor>)",
       std::nullopt},
      {at_a1, "<xdr:twoCellAnchor>" + point("from", "0", "0") + "</xdr:twoCellAnchor>", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(shape_anchor(c.chart, c.xml), c.expected) << c.xml;
}

// The user shapes `shapes_xml` of a chart at A1 of 400 x 300 pixels, with
// their relationships and more parts.
class UserShapesFixture : public testing::SheetObjectsFixture {
 public:
  UserShapesFixture(std::string_view shapes_xml, const std::vector<Rel>& shape_rels,
                    testing::PartList more = {})
      : SheetObjectsFixture(testing::part_with_rels(kShapesPart, shapes_xml, shape_rels,
                                                    with_chart_relationship(std::move(more))),
                            [](WorkbookReadContext& context, model::Sheet& sheet) {
                              // The chart is not added to the sheet. The reader takes its position
                              // from this object and its relationships from kChartPart.
                              model::Chart chart;
                              // With the chart at A1 and without offsets, an object placed by
                              // whole() gets this same anchor, which the tests compare against.
                              chart.anchor = anchor(0, 0, 0, 0, 400, 300);
                              return read_chart_user_shapes(context, kChartPart, chart, sheet);
                            }) {}

 private:
  // Static because it runs while the arguments of the base constructor are built, before the
  // object exists.
  static testing::PartList with_chart_relationship(testing::PartList more) {
    // The target is relative to the folder of the chart part, so "../drawings/drawing2.xml" leads
    // from xl/charts to kShapesPart.
    more.emplace_back("xl/charts/_rels/chart1.xml.rels",
                      testing::rels_xml({{"rId1", "chartUserShapes", "../drawings/drawing2.xml"}}));
    return more;
  }
};

// "{what} (xl/drawings/drawing2.xml, object {n})".
std::string at(std::string_view what, int object) {
  // Objects are numbered from 1 in document order, and skipped ones keep their number.
  return std::string(what) + " (" + std::string(kShapesPart) + ", object " + std::to_string(object) + ")";
}

TEST(ReadChartUserShapes, AtMost256ObjectsArePlacedOverTheChart) {
  std::string boxes;
  // 300 boxes are 44 more than the limit, yet a single warning covers them all.
  for (int i = 0; i < 300; ++i) boxes += whole(kTextBox);
  UserShapesFixture fixture(user_shapes(boxes), {});
  // Has to be set before sheet(), which runs the read. The ids then go from 10 to 10 + 255 = 265.
  fixture.context().next_object_id = 10;
  const model::Sheet& sheet = fixture.sheet();
  ASSERT_EQ(sheet.shapes.size(), 256u);
  EXPECT_EQ(sheet.shapes[0].kind, model::ShapeKind::TextBox);
  EXPECT_EQ(sheet.shapes[0].text, "note");
  EXPECT_EQ(sheet.shapes[0].anchor, anchor(0, 0, 0, 0, 400, 300));
  EXPECT_EQ(sheet.shapes[0].id, 10u);
  EXPECT_EQ(sheet.shapes[255].id, 265u);
  EXPECT_EQ(fixture.warnings(),
            std::vector<std::string>{"chart user-shapes part xl/drawings/drawing2.xml exceeds the "
                                     "256-object import limit; remaining objects were skipped"});
}

TEST(ReadChartUserShapes, PicturesAreBoundedAndComeOnlyFromTheMediaFolder) {
  // 20 MiB is more than one picture may have, though far below the budget of the whole workbook.
  const std::string big(20 * 1024 * 1024, 'x');
  // The one anchor with three children gives objects 8, 9 and 10, so numbering goes by object and
  // not by anchor. The last picture repeats rId1 to show that reading goes on after all the
  // skipped ones.
  UserShapesFixture fixture(
      user_shapes(whole(picture("rId1", "Stamp")) + whole(picture("rId2")) + whole(picture("rId3")) +
                  whole(picture("")) + whole(picture("rId4")) + whole(picture("rId5")) +
                  whole(picture("rId6")) + whole("<cdr:grpSp/><cdr:foo/><cdr:sp/>") + "<cdr:twoCellAnchor/>" +
                  whole(picture("rId1"))),
      {{"rId1", "image", "../media/image1.png"},
       {"rId2", "image", "../embeddings/image9.png"},
       {"rId3", "image", "https://example.com/x.png", true},
       {"rId4", "image", "../media/big.png"},
       {"rId5", "image", "../media/empty.png"},
       {"rId6", "image", "../media/none.png"}},
      {{"xl/media/image1.png", "stamp"},
       {"xl/embeddings/image9.png", "nine"},
       {"xl/media/big.png", big},
       {"xl/media/empty.png", ""}});
  // The first call runs the read, so the budget and the warnings below may be checked only after
  // it.
  const model::Sheet& sheet = fixture.sheet();
  ASSERT_EQ(sheet.images.size(), 2u);
  const model::Image& stamp = sheet.images[0];
  EXPECT_EQ(stamp.id, 1u);
  EXPECT_EQ(stamp.anchor, anchor(0, 0, 0, 0, 400, 300));
  EXPECT_EQ(stamp.mime, "image/png");
  EXPECT_EQ(stamp.alt, "Stamp");
  EXPECT_EQ(std::string(stamp.bytes().begin(), stamp.bytes().end()), "stamp");
  // Skipped pictures use up no id. A part used twice is counted twice in the budget: "stamp" has 5
  // bytes, and 5 + 5 = 10.
  EXPECT_EQ(sheet.images[1].id, 2u);
  // Only the pictures read count against the workbook's budget.
  EXPECT_EQ(fixture.context().user_shape_picture_bytes, 10u);
  // The warnings follow document order. Object 2 is refused for its folder although its part
  // exists, and the bad anchor has no object number because it is refused as a whole.
  EXPECT_EQ(fixture.warnings(),
            (std::vector<std::string>{
                at("chart picture target was outside the media directory and skipped", 2),
                at("chart picture relationship was missing or external", 3),
                at("chart picture without embedded image data was skipped", 4),
                at("chart picture xl/media/big.png exceeded its image-size budget and was skipped", 5),
                at("chart picture xl/media/empty.png was empty and skipped", 6),
                at("chart picture xl/media/none.png is missing", 7),
                at("grouped chart shapes are not supported and were skipped", 8),
                at("unsupported chart drawing object foo was skipped", 9),
                at("unsupported chart shape was skipped", 10),
                "unsupported or invalid chart drawing anchor was skipped (xl/drawings/drawing2.xml)",
            }));
}

TEST(ReadChartUserShapes, TheWorkbookBudgetForPicturesRunsOut) {
  UserShapesFixture fixture(user_shapes(whole(picture("rId1")) + whole(picture("rId1"))),
                            {{"rId1", "image", "../media/image1.png"}}, {{"xl/media/image1.png", "12345"}});
  // Leaves room for exactly 5 bytes, the size of the picture. The first copy fills the budget to
  // the limit and is accepted, the second would pass it.
  fixture.context().user_shape_picture_bytes = kMaxUserShapePictureBytesPerWorkbook - 5;
  EXPECT_EQ(fixture.sheet().images.size(), 1u);
  // The refused picture is not added, so the count stays at the limit instead of going over it.
  EXPECT_EQ(fixture.context().user_shape_picture_bytes, kMaxUserShapePictureBytesPerWorkbook);
  EXPECT_EQ(fixture.warnings(),
            std::vector<std::string>{"chart user-shape images exceeded the 128 MiB workbook "
                                     "import limit; later images were skipped"});
}

TEST(ReadChartUserShapes, AMissingDamagedOrOversizedPart) {
  {
    // A chart without relationships is the normal case of no annotations: success and no warning.
    testing::OpenedPackage opened(testing::PartList{{"xl/charts/chart1.xml", "<c/>"}});
    model::Sheet sheet;
    EXPECT_TRUE(read_chart_user_shapes(opened.context(), kChartPart, model::Chart{}, sheet).ok());
    EXPECT_TRUE(opened.warnings().empty());
  }
  {
    // Here the relationship exists but its target does not. Only the annotations are lost, so the
    // read still succeeds and leaves a warning.
    testing::OpenedPackage opened(
        testing::PartList{{"xl/charts/_rels/chart1.xml.rels",
                           testing::rels_xml({{"rId1", "chartUserShapes", "../drawings/gone.xml"}})}});
    model::Sheet sheet;
    EXPECT_TRUE(read_chart_user_shapes(opened.context(), kChartPart, model::Chart{}, sheet).ok());
    EXPECT_EQ(opened.warnings(),
              std::vector<std::string>{"chart user-shapes part xl/drawings/gone.xml is missing; "
                                       "chart annotations were not imported"});
  }
  {
    // The root tag is never closed. Only the start of the warning is compared, because the
    // parser's own message follows it.
    UserShapesFixture fixture("<c:userShapes", {});
    EXPECT_TRUE(fixture.sheet().shapes.empty());
    ASSERT_EQ(fixture.warnings().size(), 1u);
    EXPECT_TRUE(
        fixture.warnings()[0].starts_with("chart user-shapes part xl/drawings/drawing2.xml has invalid XML "
                                          "and was skipped: "))
        << fixture.warnings()[0];
  }
  {
    // The spaces alone reach the limit and the root tags push the part over it. Unlike a missing
    // or damaged part, this ends in an error and not a warning, so the test takes the result from
    // read() rather than the sheet.
    UserShapesFixture fixture(user_shapes(std::string(kMaxUserShapesPartBytes, ' ')), {});
    const auto read = fixture.read();
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind, package::XlsxErrorKind::TooLarge);
  }
}

}  // namespace
}  // namespace user_shapes_reader_test
}  // namespace tabloom::io::xlsx
