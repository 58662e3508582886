// The text-level pieces of keeping content: relationship references
// collected and remapped, kept relationship parts read leniently, the
// worksheet and extension-record scans, and the VML shape operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/xlsx/preserve/internal/rel_refs.h"
#include "io/xlsx/preserve/internal/scan.h"
#include "io/xlsx/preserve/internal/vml.h"
#include "preserve_test_util.h"

namespace tabloom::io::xlsx {
namespace preserve_text_test {
namespace {

using testing::OpenedPackage;

// The same constant the scanners compare prefixes with, so a literal that binds r to it holds
// genuine relationship references.
const std::string kR = std::string(kTransitionalRelationshipsNs);

// Two outcomes are told apart here. An empty list means the text was read to its end and holds no
// reference; nullopt means it could not be read exactly, so a caller must not treat it as free of
// references.
TEST(RelationshipReferences, CollectsPrefixesBoundToEitherRelationshipsNamespace) {
  struct Case {
    std::string xml;
    // nullopt stands for refused text, an empty vector for readable text without references.
    std::optional<std::vector<std::string>> ids;
  };
  const std::string strict(kStrictRelationshipsNs);
  // What makes a reference is the namespace bound to the prefix, not the prefix letter: s:id
  // counts when s is bound to the Strict namespace, while x14:id and a plain id are passed over.
  // Values come back unescaped, so rId&amp;2 is listed as rId&2.
  const Case cases[] = {
      {"<a xmlns:r=\"" + kR +
           "\"><b r:id=\"rId1\" x14:id=\"{G}\" id=\"plain\"/><c r:embed=\"rId&amp;2\"/></a>",
       std::vector<std::string>{"rId1", "rId&2"}},
      {"<a xmlns:s=\"" + strict + "\"><b s:id=\"rId7\"/></a>", std::vector<std::string>{"rId7"}},
      // Without the declaration the prefix means nothing.
      {"<a><b r:id=\"rId1\"/></a>", std::vector<std::string>{}},
      {"<a xmlns:r=\"" + kR + "\"><b r:id=\"rId1\"", std::nullopt},
      // Attributes the reader would pass over must not vanish from the text.
      {"<a xmlns:r=\"" + kR + "\"><b r:id=\"rId1\" checked/></a>", std::nullopt},
      {"<a xmlns:r=\"" + kR + "\"><b r:id=\"rId1\" v=1/></a>", std::nullopt},
      {"<a xmlns:r=\"" + kR + "\" ><b\n r:id = 'rId1'\t/></a>", std::vector<std::string>{"rId1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(collect_relationship_references(c.xml), c.ids) << c.xml;
}

// The remapped text is serialized again, not patched in place. Text, comments and foreign
// attributes keep their content, while attribute values come back in double quotes with the
// escapes those need.
TEST(RelationshipReferences, RemapRewritesOnlyReferencesAndNeedsEveryId) {
  // The single-quoted value contains a double quote, which must turn into &quot; once the value is
  // written between double quotes. The x14:id carries the same rId1 as the real reference and has
  // to stay as it is.
  const std::string xml =
      "<?xml version=\"1.0\"?><a xmlns:r=\"" + kR +
      "\" v='q\"x'><!-- c --><b r:id=\"rId1\" x14:id=\"rId1\">t &amp; u</b><c r:id=\"rId2\"/></a>";
  // The second new id holds a character that is not allowed raw in an attribute value, so it
  // proves that ids are escaped on the way out: rId<6 is written as rId&lt;6.
  const RelationshipIdMap ids = {{"rId1", "rId5"}, {"rId2", "rId<6"}};
  EXPECT_EQ(remap_relationship_references(xml, ids),
            "<?xml version=\"1.0\"?><a xmlns:r=\"" + kR +
                "\" v=\"q&quot;x\"><!-- c --><b r:id=\"rId5\" x14:id=\"rId1\">t &amp; u</b><c "
                "r:id=\"rId&lt;6\"/></a>");
  // With rId2 absent from the map the whole remap fails. A partial result would leave an old id
  // pointing at whatever relationship takes that number in the new file.
  EXPECT_EQ(remap_relationship_references(xml, {{"rId1", "rId5"}}), std::nullopt);
}

// The elements have no attributes and are properly closed, so depth is the sole cause of the
// refusal: 256 open levels pass and 257 give nullopt.
TEST(RelationshipReferences, NestingIsBoundedAt256Levels) {
  for (const std::size_t depth : {256u, 257u}) {
    std::string xml;
    for (std::size_t i = 0; i < depth; ++i) xml += "<e>";
    for (std::size_t i = 0; i < depth; ++i) xml += "</e>";
    EXPECT_EQ(collect_relationship_references(xml).has_value(), depth == 256) << depth;
  }
}

// Reading is lenient about single entries but not about the part itself: an entry without an id or
// with a blank target is skipped, whereas a part that does not parse is an error.
TEST(ReadKeptRelationships, SkipsIncompleteEntriesAndResolvesInternalTargets) {
  OpenedPackage opened(
      {{"xl/drawings/_rels/d.xml.rels",
        "<Relationships><Relationship Id=\"rId1\" Type=\"t/image\" Target=\"../media/image1.png\"/>"
        "<Relationship Type=\"t/x\" Target=\"a.xml\"/><Relationship Id=\"rId3\" Type=\"t/y\" Target=\"  \"/>"
        "<Relationship Id=\"rId4\" Type=\"t/hyperlink\" Target=\"file:///C:/a b.xlsx\" "
        "TargetMode=\"external\"/>"
        "<Relationship Id=\"rId5\" Target=\"/xl/x.bin\"/></Relationships>"},
       {"xl/_rels/bad.xml.rels", "<Relationships"}});
  auto list = read_kept_relationships(opened.context(), "xl/drawings/d.xml");
  ASSERT_TRUE(list.ok()) << list.error();
  // Of five entries, the one without an Id and the one whose Target is only spaces fall out,
  // leaving rId1, rId4 and rId5 in file order. A missing Type does not disqualify rId5.
  ASSERT_EQ(list->size(), 3u);
  // Internal targets resolve against the folder of the owning part: ../media/image1.png seen from
  // xl/drawings becomes xl/media/image1.png.
  EXPECT_EQ((*list)[0].target, "xl/media/image1.png");
  // The kind is the last segment of the type, here image out of t/image.
  EXPECT_EQ((*list)[0].kind, "image");
  // The mode was written in lower case, so its comparison ignores case. An external target is kept
  // as written, spaces included, and is not resolved as a part name.
  EXPECT_TRUE((*list)[1].external);
  EXPECT_EQ((*list)[1].target, "file:///C:/a b.xlsx");
  EXPECT_EQ((*list)[2].type, "");
  // A leading slash means the package root, so the folder of the owning part plays no role.
  EXPECT_EQ((*list)[2].target, "xl/x.bin");
  // A part without a relationships part is the ordinary case and gives an empty list, not an
  // error.
  auto none = read_kept_relationships(opened.context(), "xl/other.xml");
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
  auto bad = read_kept_relationships(opened.context(), "xl/bad.xml");
  ASSERT_FALSE(bad.ok());
  // rfind with position 0 tests for a prefix. Only the part name is pinned, because the rest of
  // the message is the parser's own wording.
  EXPECT_EQ(bad.error().rfind("xl/_rels/bad.xml.rels: ", 0), 0u) << bad.error();
}

// The entry in front has no Id and is skipped, and it does not count towards the limit: the
// accepted input holds 10,001 elements but 10,000 usable relationships.
TEST(ReadKeptRelationships, TenThousandIsTheLimit) {
  for (const int count : {10'000, 10'001}) {
    std::string xml = "<Relationships><Relationship Type=\"t\" Target=\"skipped.xml\"/>";
    for (int i = 0; i < count; ++i) {
      xml += "<Relationship Id=\"r" + std::to_string(i) + "\" Type=\"t/x\" Target=\"a.xml\"/>";
    }
    OpenedPackage opened({{"_rels/p.xml.rels", xml + "</Relationships>"}});
    auto list = read_kept_relationships(opened.context(), "p.xml");
    if (count == 10'000) {
      ASSERT_TRUE(list.ok()) << list.error();
      EXPECT_EQ(list->size(), 10'000u);
    } else {
      // One entry too many fails the whole read instead of returning a shortened list, which would
      // leave later ids without a relationship.
      ASSERT_FALSE(list.ok());
      EXPECT_EQ(list.error(), "_rels/p.xml.rels: too many relationships");
    }
  }
}

// Each prefix declared here has to travel with a fragment cut out of this root, whether the
// fragment uses it or not. The default namespace is not copied, as the expected fragments show.
const std::string kRootStart =
    "<worksheet xmlns=\"main\" xmlns:r=\"" + kR + "\" xmlns:mc=\"mcns\" xmlns:x14ac=\"x14acns\">";

// Only direct children of the root count, so the picture inside sheetData is ignored. Of two
// controls elements the first wins, and an AlternateContent is kept only when it wraps a kept
// element: the one around tableParts is left out.
TEST(WorksheetScan, CutsTopLevelFragmentsAndLinks) {
  const std::string controls = "<controls><control r:id=\"rId3\"/></controls>";
  // The leading three bytes are a UTF-8 byte order mark, which the scan has to step over before
  // the root element.
  const std::string xml =
      "\xEF\xBB\xBF" + kRootStart +
      "<sheetData><row><picture r:id=\"inner\"/></row></sheetData>"
      "<pageSetup orientation=\"landscape\" r:id=\"rId1\"/><legacyDrawing r:id=\"rId2\"/>" +
      controls +
      "<controls><control r:id=\"rId9\"/></controls>"
      "<mc:AlternateContent><mc:Choice Requires=\"x14\"><oleObjects><oleObject r:id=\"rId4\"/></oleObjects>"
      "</mc:Choice><mc:Fallback><oleObjects/></mc:Fallback></mc:AlternateContent>"
      "<mc:AlternateContent><mc:Choice Requires=\"x14\"><tableParts/></mc:Choice></mc:AlternateContent>"
      "<picture xmlns:r=\"" +
      kR + "\" r:id=\"rId5\"/></worksheet>";
  const WorksheetScan scan = scan_worksheet_for_kept_content(xml);
  EXPECT_EQ(scan.page_setup_id, "rId1");
  EXPECT_EQ(scan.legacy_drawing_id, "rId2");
  ASSERT_EQ(scan.fragments.size(), 3u);
  EXPECT_EQ(scan.fragments[0].element, "controls");
  EXPECT_EQ(scan.fragments[0].xml,
            "<controls xmlns:r=\"" + kR +
                "\" xmlns:mc=\"mcns\" xmlns:x14ac=\"x14acns\"><control r:id=\"rId3\"/></controls>");
  // The fragment is filed under the wrapped element's name, although its text is the entire
  // AlternateContent including the Fallback.
  EXPECT_EQ(scan.fragments[1].element, "oleObjects");
  EXPECT_EQ(scan.fragments[1].xml.rfind("<mc:AlternateContent xmlns:r=", 0), 0u);
  EXPECT_NE(scan.fragments[1].xml.find("<mc:Fallback>"), std::string::npos);
  EXPECT_EQ(scan.fragments[2].element, "picture");
  // This picture declares r itself, so only the other two prefixes are added. Copying r as well
  // would put the same attribute twice on one element, which is not well-formed XML.
  EXPECT_EQ(scan.fragments[2].xml,
            "<picture xmlns:mc=\"mcns\" xmlns:x14ac=\"x14acns\" xmlns:r=\"" + kR + "\" r:id=\"rId5\"/>");
  // The byte 0xFF never occurs in UTF-8, so the scan refuses the text as a whole and returns no
  // fragments cut up to that point.
  EXPECT_EQ(try_scan_worksheet(kRootStart + "<a>\xFF</a></worksheet>"), std::nullopt);
}

// Both position rules matter: the ext inside sheetData does not belong to the root's own list, and
// the nested ext is content of record {A}, not a record of its own.
TEST(ExtensionRecords, CutsDirectExtChildrenOfTheRootsExtLst) {
  const std::string xml =
      kRootStart +
      "<sheetData><extLst><ext uri=\"inner\"/></extLst></sheetData>"
      "<extLst><ext uri=\"{A}\"><x14:thing xmlns:x14=\"x14ns\"><ext uri=\"nested\"/></x14:thing></ext>"
      "<ext uri=\"{B}\" xmlns:r=\"other\"/></extLst></worksheet>";
  const auto records = scan_extension_records(xml);
  ASSERT_TRUE(records.has_value());
  ASSERT_EQ(records->size(), 2u);
  EXPECT_EQ((*records)[0],
            "<ext xmlns:r=\"" + kR +
                "\" xmlns:mc=\"mcns\" xmlns:x14ac=\"x14acns\" uri=\"{A}\"><x14:thing xmlns:x14=\"x14ns\">"
                "<ext uri=\"nested\"/></x14:thing></ext>");
  // The record binds r to another namespace, and its own binding wins over the root's.
  EXPECT_EQ((*records)[1], "<ext xmlns:mc=\"mcns\" xmlns:x14ac=\"x14acns\" uri=\"{B}\" xmlns:r=\"other\"/>");
  EXPECT_EQ(scan_extension_records(kRootStart + "<extLst><ext \xFF/>"), std::nullopt);
}

// The nearer declaration wins: a is bound to root-a on the root but to list-a on the list, and the
// record has to carry list-a or its a:v attribute would change meaning.
TEST(ExtensionRecords, DeclarationsOfTheListItselfTravelWithTheRecords) {
  const auto records = scan_extension_records(
      "<w xmlns:a=\"root-a\" xmlns:b=\"b\"><extLst xmlns:a=\"list-a\" xmlns:x14=\"x14ns\">"
      "<ext uri=\"{A}\"><x14:t a:v=\"1\"/></ext></extLst></w>");
  ASSERT_TRUE(records.has_value());
  EXPECT_EQ(
      *records,
      (std::vector<std::string>{
          "<ext xmlns:a=\"list-a\" xmlns:b=\"b\" xmlns:x14=\"x14ns\" uri=\"{A}\"><x14:t a:v=\"1\"/></ext>"}));
}

// Two separate limits apply: the number of records and the size of a single one.
TEST(ExtensionRecords, RecordLimits) {
  std::string many = "<w><extLst>";
  for (int i = 0; i < 257; ++i) many += "<ext uri=\"" + std::to_string(i) + "\"/>";
  const auto records = scan_extension_records(many + "</extLst></w>");
  // Exceeding the number is no failure. The records are numbered 0 to 256 and the first 256 are
  // returned, so the last one kept is 255.
  ASSERT_TRUE(records.has_value());
  ASSERT_EQ(records->size(), 256u);
  EXPECT_EQ(records->back(), "<ext uri=\"255\"/>");
  // Exactly 4 MiB after the root's declaration is added, and one byte more.
  const std::string root = "<w xmlns:p=\"u\"><extLst>";
  // The size is measured after the declarations are added, so these 12 bytes must be taken off the
  // body as well.
  const std::string decl = " xmlns:p=\"u\"";
  for (const std::size_t size : {4'194'304u, 4'194'305u}) {
    const std::string head = "<ext><t>", tail = "</t></ext>";
    // For the first size the body is 4,194,304 - 12 - 8 - 10 = 4,194,274 characters, which makes
    // the finished record exactly 4 MiB long.
    const std::string body(size - decl.size() - head.size() - tail.size(), 'x');
    const auto one = scan_extension_records(root + head + body + tail + "</extLst></w>");
    ASSERT_TRUE(one.has_value());
    // An oversized record is left out while the scan itself still succeeds.
    EXPECT_EQ(one->size(), size == 4'194'304u ? 1u : 0u) << size;
  }
}

// The tag v:shapetype begins with the same letters as v:shape, so a match must check where the
// name ends. A range is a begin offset and an end offset one past the closing bracket.
TEST(VmlShapes, RangesSkipShapeTypesAndEndAtTheFirstClose) {
  const std::string text =
      "<xml><v:shapetype id=\"_x0000_t202\"></v:shapetype><v:shape id=\"_x0000_s1025\"/>"
      "<v:shape id=\"_x0000_s1026\"><x:ClientData ObjectType=\"Note\"/></v:shape></xml>";
  const auto ranges = vml_shape_ranges(text);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(text.substr(ranges[0].first, ranges[0].second - ranges[0].first),
            "<v:shape id=\"_x0000_s1025\"/>");
  EXPECT_EQ(text.substr(ranges[1].second), "</xml>");
  // Numbers are taken from _x0000_s ids only; the shape type's _x0000_t202 adds nothing.
  EXPECT_EQ(vml_shape_numbers(text), (std::vector<std::uint32_t>{1025, 1026}));
  // An id without digits and one that does not fit 32 bits are skipped: 4294967296 is one above
  // the largest value, 4294967295 still counts.
  EXPECT_EQ(vml_shape_numbers("_x0000_s _x0000_s4294967296 _x0000_s4294967295"),
            (std::vector<std::uint32_t>{4294967295u}));
}

// The marker is looked for in the text of the whole shape, so a shape that carries it inside its
// alt attribute goes too. A Button control has another object type and stays.
TEST(VmlShapes, NoteShapesAreRemovedWhereverTheMarkerStands) {
  const std::string layout =
      "<xml><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"
      "<v:shapetype id=\"_x0000_t202\"></v:shapetype>";
  const std::string control = "<v:shape id=\"_x0000_s1027\"><x:ClientData ObjectType=\"Button\"/></v:shape>";
  const std::string text = layout +
                           "<v:shape id=\"_x0000_s1025\"><x:ClientData ObjectType=\"Note\"/></v:shape>" +
                           control + "<v:shape alt='ObjectType=\"Note\"'/>\n</xml>";
  // Only the shapes themselves are cut; the line break after the last one survives.
  EXPECT_EQ(remove_note_shapes(text), layout + control + "\n</xml>");
  EXPECT_EQ(remove_note_shapes(layout + "</xml>"), layout + "</xml>");
}

// A drawing with two shapes in block 1. Shape ids run in blocks of 1024, so block 1 starts at 1024
// and its shapes are numbered 1025 and 1026; the idmap lists the blocks in use.
const std::string kWritten =
    "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\"><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" "
    "data=\"1\"/></o:shapelayout><v:shapetype id=\"_x0000_t202\" path=\"m\"><v:path/></v:shapetype>"
    "<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t202\"><x:ClientData ObjectType=\"Note\"/></v:shape>"
    "<v:shape id=\"_x0000_s1026\" type=\"#_x0000_t202\"/></xml>";

// The highest kept id is 2049, and 2049 / 1024 gives block 2, so the written shapes move to block
// 3 at 3072: 1025 becomes 3073 and 1026 becomes 3074. Block 3 joins the kept idmap, and the
// written layout element is not copied. Without the move both drawings would use 1025.
TEST(VmlMerge, WrittenShapesTakeTheBlockAboveEveryKeptId) {
  const std::string kept =
      "<xml><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1,2\"/></o:shapelayout>"
      "<v:shape id=\"_x0000_s1025\"/><v:shape id=\"_x0000_s2049\"/></xml>";
  const std::string merged = merge_vml_drawings(kept, kWritten);
  EXPECT_EQ(merged,
            "<xml><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1,2,3\"/></o:shapelayout>"
            "<v:shape id=\"_x0000_s1025\"/><v:shape id=\"_x0000_s2049\"/>"
            "<v:shapetype id=\"_x0000_t202\" path=\"m\"><v:path/></v:shapetype>"
            "<v:shape id=\"_x0000_s3073\" type=\"#_x0000_t202\"><x:ClientData ObjectType=\"Note\"/></v:shape>"
            "<v:shape id=\"_x0000_s3074\" type=\"#_x0000_t202\"/></xml>");
}

// A shape type is identified by its id. The kept text already defines _x0000_t202, so the written
// definition with its path is left out and the shapes refer to the kept one.
TEST(VmlMerge, KeptShapeTypeIsNotRepeatedAndMissingMarkersChangeLittle) {
  const std::string kept = "<xml><v:shapetype id=\"_x0000_t202\"/></xml>";
  const std::string merged = merge_vml_drawings(kept, kWritten);
  EXPECT_EQ(merged.find("path=\"m\""), std::string::npos);
  EXPECT_NE(merged.find("id=\"_x0000_s1025\" type"), std::string::npos)
      << "block 1 when the kept text uses no id";
  // The kept text has no closing tag to insert in front of, so the written drawing is returned
  // unchanged.
  EXPECT_EQ(merge_vml_drawings("<xml>", kWritten), kWritten);
}

}  // namespace
}  // namespace preserve_text_test
}  // namespace tabloom::io::xlsx
