// A worksheet with its related parts read as a whole: table parts get ids in
// reading order and lend their filter to a sheet without one, comments
// come from their parts, and a note shape marked visible in the VML drawing
// shows its note.
#include <gtest/gtest.h>

#include <string>

#include "sheet_test_util.h"

namespace tabloom::io::xlsx {
namespace sheet_parts_test {
namespace {

using testing::PartList;
using testing::SheetFixture;
using testing::worksheet;

// The opening of a relationships part, left unclosed: each use appends its rel() entries and then
// the end tag.
const std::string kRelsHead =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";

// The target is relative to the folder of the part that owns the relationships, so
// "../tables/table1.xml" from a sheet in xl/worksheets means xl/tables/table1.xml. The arguments
// go into the XML unescaped and must not contain quotes or ampersands.
std::string rel(const std::string& id, const std::string& kind, const std::string& target) {
  return R"(<Relationship Id=")" + id + R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)" +
         kind + R"(" Target=")" + target + R"("/>)";
}

// Every table is written with id="7", so the distinct ids the tests expect cannot come from the
// file. The filter element is there in both forms, and with_criteria decides only whether it
// filters anything. The two fixed columns mean that ref should be two columns wide.
std::string table_part(const std::string& name, const std::string& ref, bool with_criteria) {
  std::string filter = R"(<autoFilter ref=")" + ref + R"(">)";
  if (with_criteria) filter += R"(<filterColumn colId="0"><filters><filter val="a"/></filters></filterColumn>)";
  filter += "</autoFilter>";
  return R"(<table xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" id="7" name=")" + name +
         R"(" displayName=")" + name + R"(" ref=")" + ref + R"(">)" + filter +
         R"(<tableColumns count="2"><tableColumn id="1" name="K"/><tableColumn id="2" name="V"/></tableColumns></table>)";
}

// The sheet lists three table parts, but rId9 has no relationship. It is passed over without using
// up an id, so the two real tables get 40 and 41 with no gap.
TEST(SheetParts, TablesTakeIdsInReadingOrderAndTheFirstFilterGoesToTheSheet) {
  PartList parts = {
      {"xl/worksheets/sheet1.xml",
       worksheet(R"(<sheetData/><tableParts count="3"><tablePart r:id="rId1"/><tablePart r:id="rId9"/>)"
                 R"(<tablePart r:id="rId2"/></tableParts>)")},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       kRelsHead + rel("rId1", "table", "../tables/table1.xml") + rel("rId2", "table", "../tables/table2.xml") +
           "</Relationships>"},
      {"xl/tables/table1.xml", table_part("First", "A1:B5", true)},
      {"xl/tables/table2.xml", table_part("Second", "D1:E5", true)},
  };
  SheetFixture fixture(parts);
  // Starting at 40 shows that the ids continue the context's counter and do not begin again for
  // each sheet.
  fixture.context().next_object_id = 40;
  const model::Sheet sheet = fixture.sheet();
  ASSERT_EQ(sheet.tables.size(), 2u);
  EXPECT_EQ(sheet.tables[0].name, "First");
  EXPECT_EQ(sheet.tables[0].id, 40u);
  EXPECT_EQ(sheet.tables[1].id, 41u);
  // Both tables have a filter with criteria, but the sheet holds one, and the first table read
  // provides it.
  ASSERT_TRUE(sheet.autofilter);
  EXPECT_EQ(sheet.autofilter->range, core::RangeRef::parse_a1("A1:B5"));
  EXPECT_EQ(sheet.autofilter->criteria.size(), 1u);
  // The counter is left at the next free id, ready for whatever is read after this sheet.
  EXPECT_EQ(fixture.context().next_object_id, 42u);
}

// A drawing part with one picture over B2:D5 and one rectangle.
PartList drawing_parts(const std::string& picture_bytes) {
  // The markers count from zero and the offsets are 0, so the object ends at the left edge of
  // column D and the top edge of row 5. Its width is therefore that of columns B and C alone.
  const std::string from_to = "<xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0"
                              "</xdr:rowOff></xdr:from><xdr:to><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>4"
                              "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>";
  // The rId1 of the picture is looked up in the drawing's own relationships, where it is the
  // image. The sheet's rId1 is the drawing itself, so the two must not be mixed up.
  const std::string drawing =
      R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" )"
      R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r=")" + std::string(testing::kRelNs) +
      R"("><xdr:twoCellAnchor>)" + from_to +
      R"(<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="2" name="P"/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed="rId1"/>)"
      R"(</xdr:blipFill><xdr:spPr/></xdr:pic><xdr:clientData/></xdr:twoCellAnchor><xdr:twoCellAnchor>)" + from_to +
      R"(<xdr:sp><xdr:spPr/></xdr:sp><xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>)";
  // Columns B and C are declared 20 wide so that an anchor measured with default widths would give
  // a different result.
  return {
      {"xl/worksheets/sheet1.xml",
       worksheet(R"(<cols><col min="2" max="3" width="20" customWidth="1"/></cols><sheetData/><drawing r:id="rId1"/>)"
                 R"(<tableParts count="1"><tablePart r:id="rId2"/></tableParts>)")},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       kRelsHead + rel("rId1", "drawing", "../drawings/drawing1.xml") + rel("rId2", "table", "../tables/table1.xml") +
           "</Relationships>"},
      {"xl/tables/table1.xml", table_part("First", "F1:G5", false)},
      {"xl/drawings/drawing1.xml", drawing},
      {"xl/drawings/_rels/drawing1.xml.rels", kRelsHead + rel("rId1", "image", "../media/image1.png") + "</Relationships>"},
      {"xl/media/image1.png", picture_bytes},
  };
}

// The ids follow one counter across kinds: the picture takes 1, the rectangle 2 and the table 3,
// so the drawing is read before the tables.
TEST(SheetParts, DrawingObjectsAndTablesShareOneIdSpace) {
  SheetFixture fixture(drawing_parts("png"));
  const model::Sheet sheet = fixture.sheet();
  ASSERT_EQ(sheet.images.size(), 1u);
  ASSERT_EQ(sheet.shapes.size(), 1u);
  ASSERT_EQ(sheet.tables.size(), 1u);
  EXPECT_EQ(sheet.images[0].id, 1u);
  EXPECT_EQ(sheet.shapes[0].id, 2u);
  EXPECT_EQ(sheet.tables[0].id, 3u);
  // The anchor is measured with the column widths the sheet declares.
  EXPECT_EQ(sheet.images[0].anchor.width, sheet.col_width(1) + sheet.col_width(2));
  // Guards the check above, which would also pass with default widths if the declared ones had
  // been lost.
  EXPECT_NE(sheet.col_width(1), sheet.default_col_width);
  // The picture's bytes are just the text "png", so the type cannot have been recognized from the
  // content.
  EXPECT_EQ(sheet.images[0].mime, "image/png");
  EXPECT_TRUE(fixture.warnings().empty());
}

TEST(SheetParts, AnOversizedPictureEndsTheWorksheetRead) {
  // The picture has 5000 bytes against a limit of 4000, and the other parts are well below it, so
  // only the picture can break the limit.
  const std::string bytes = testing::make_package(drawing_parts(std::string(5000, 'x')));
  package::PackageLimits limits;
  limits.max_part_bytes = 4000;
  auto opened = package::open_package(testing::as_bytes(bytes), limits);
  // Opening succeeds in spite of the large part. The limit takes effect when the picture is read,
  // so a caller has to check the result of the worksheet read as well.
  ASSERT_TRUE(opened.ok());
  WorkbookReadContext context(*opened);
  const auto read = read_worksheet_part(context, "xl/worksheets/sheet1.xml", "Data");
  // The whole read fails and no sheet comes back without its picture. A part that is merely
  // missing gives a warning instead, as the comments test shows.
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().kind, package::XlsxErrorKind::TooLarge);
}

// The table has a filter element without any criteria. It hides no rows, so it is not passed on to
// the sheet, but the table itself is still read.
TEST(SheetParts, ATableWithoutCriteriaLeavesTheSheetWithoutAFilter) {
  PartList parts = {
      {"xl/worksheets/sheet1.xml", worksheet(R"(<sheetData/><tableParts><tablePart r:id="rId1"/></tableParts>)")},
      {"xl/worksheets/_rels/sheet1.xml.rels", kRelsHead + rel("rId1", "table", "../tables/t.xml") + "</Relationships>"},
      {"xl/tables/t.xml", table_part("Plain", "A1:B3", false)},
  };
  SheetFixture fixture(parts);
  const model::Sheet sheet = fixture.sheet();
  EXPECT_EQ(sheet.tables.size(), 1u);
  EXPECT_FALSE(sheet.autofilter);
}

TEST(SheetParts, CommentsAndVisibleNotesComeFromTheirParts) {
  // The rows and columns in the shapes count from zero: the visible note at row 1, column 1
  // belongs to B2, and the one at 0, 0, without the Visible element, belongs to A1.
  const std::string vml =
      R"(<xml xmlns:v="urn:schemas-microsoft-com:vml" xmlns:x="urn:schemas-microsoft-com:office:excel">)"
      R"(<v:shape id="_x0000_s1025"><x:ClientData ObjectType="Note"><x:Visible/><x:Row>1</x:Row><x:Column>1</x:Column>)"
      R"(</x:ClientData></v:shape><v:shape id="_x0000_s1026"><x:ClientData ObjectType="Note"><x:Row>0</x:Row>)"
      R"(<x:Column>0</x:Column></x:ClientData></v:shape></xml>)";
  // The third relationship names a comments part that is not in the package. It must lead to a
  // warning and leave the comments from the first part in place.
  PartList parts = {
      {"xl/worksheets/sheet1.xml", worksheet("<sheetData/>")},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       kRelsHead + rel("rId1", "comments", "../comments1.xml") + rel("rId2", "vmlDrawing", "../drawings/v1.vml") +
           rel("rId3", "comments", "../missing.xml") + "</Relationships>"},
      {"xl/comments1.xml",
       R"(<comments xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><authors><author>Ann</author>)"
       R"(</authors><commentList><comment ref="A1" authorId="0"><text><t>first</t></text></comment>)"
       R"(<comment ref="B2" authorId="0"><text><r><t>sec</t></r><r><t>ond</t></r></text></comment>)"
       R"(</commentList></comments>)"},
      {"xl/drawings/v1.vml", vml},
  };
  SheetFixture fixture(parts);
  const model::Sheet sheet = fixture.sheet();
  ASSERT_EQ(sheet.comments.size(), 2u);
  const model::Comment& a1 = sheet.comments.at(core::CellRef{0, 0});
  const model::Comment& b2 = sheet.comments.at(core::CellRef{1, 1});
  EXPECT_EQ(a1.author, "Ann");
  EXPECT_EQ(a1.text, "first");
  // A note stays hidden unless its shape says otherwise, so the mark on B2 must not spill over to
  // A1.
  EXPECT_FALSE(a1.visible);
  // The text is split into two runs, "sec" and "ond", which are joined with nothing between them.
  EXPECT_EQ(b2.text, "second");
  EXPECT_TRUE(b2.visible);
  // Only the presence of this message is checked, so other warnings from the same read do not fail
  // the test.
  EXPECT_NE(std::find(fixture.warnings().begin(), fixture.warnings().end(), "missing part xl/missing.xml"),
            fixture.warnings().end());
}

}  // namespace
}  // namespace sheet_parts_test
}  // namespace tabloom::io::xlsx
