// Relationships parts: targets resolved against the source folder, external
// targets untouched, and the errors that fail a whole relationships part.
#include "package/opc/relationships.h"

#include <gtest/gtest.h>

#include "../zip/raw_zip.h"
#include "package/opc/xml_part.h"

namespace tabloom::package {
namespace relationships_test {
namespace {

using testing::build_raw_zip;
using testing::stored;

// The target is cut at "#", its backslashes become slashes, and it is joined to the folder unless
// it starts with a slash. Empty and "." segments vanish and ".." removes one folder, so
// "./a//b/../c.xml" in "xl" gives "xl/a/c.xml". Climbing above the root is not an error: from
// "xl/a" four ".." steps use up two folders and the other two do nothing.
TEST(Relationships, TargetsResolveAgainstTheFolder) {
  struct Case {
    const char* folder;
    const char* target;
    const char* part;
  };
  const Case cases[] = {
      {"xl", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"xl/worksheets", "../drawings/drawing1.xml", "xl/drawings/drawing1.xml"},
      {"xl/drawings", "/xl/media/image1.png", "xl/media/image1.png"},
      {"xl", "richData\\rdrichvalue.xml#x", "xl/richData/rdrichvalue.xml"},
      {"", "xl/workbook.xml", "/xl/workbook.xml"},
      {"", "../../x.xml", "x.xml"},
      {"xl", "./a//b/../c.xml", "xl/a/c.xml"},
      {"xl/a", "../../../../up.xml", "up.xml"},
  };
  // With an empty folder, "xl/workbook.xml" comes out with a leading slash while "../../x.xml"
  // comes out without one. Part lookups ignore leading slashes, but a plain string comparison of
  // two results would not.
  for (const Case& c : cases) EXPECT_EQ(resolve_relationship_target(c.folder, c.target), c.part) << c.target;
}

// The name is built from the source part: a "_rels" folder beside it, then its file name with
// ".rels" added. An empty source stands for the package itself, and a leading slash on the source
// is dropped.
TEST(Relationships, RelationshipsPartNames) {
  EXPECT_EQ(relationships_part_name(""), "_rels/.rels");
  EXPECT_EQ(relationships_part_name("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
  EXPECT_EQ(relationships_part_name("/xl/worksheets/sheet1.xml"), "xl/worksheets/_rels/sheet1.xml.rels");
}

// The namespace is just "x", and parts with this head are read successfully, so the reader does
// not insist on a particular namespace.
constexpr const char* kHead = R"(<?xml version="1.0"?><Relationships xmlns="x">)";

std::string rels(const std::string& body) { return kHead + body + "</Relationships>"; }

// The path a workbook is found by: the package's own relationships give the workbook's name, and
// that name gives the workbook's relationships.
TEST(Relationships, ReadsKindsTargetsAndExternalFlags) {
  const auto bytes = build_raw_zip(
      {stored("_rels/.rels", rels(R"(<Relationship Id="rId1" Type="http://x/officeDocument" Target="xl/workbook.xml"/>)")),
       stored("xl/_rels/workbook.xml.rels",
              rels(R"(<Relationship Id="rId1" Type="http://x/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
                   R"(<Relationship Id="RID1" Type="plain" Target="..\media\a.png#frag"/>)"
                   R"(<Other Id=""/>)"
                   R"(<Relationship Id="rId3" Type="http://x/hyperlink/" Target="..\x#y" TargetMode="eXtErNaL"/>)"))});
  auto package = open_package(bytes);
  ASSERT_TRUE(package.ok());
  auto root = read_part_relationships(*package, "");
  ASSERT_TRUE(root.ok());
  ASSERT_EQ(root->size(), 1u);
  EXPECT_EQ((*root)[0].target, "/xl/workbook.xml");
  // The kind is whatever follows the last slash of the type. A type without a slash is its own
  // kind, as "plain" is below, and one that ends in a slash has an empty kind.
  EXPECT_EQ((*root)[0].kind, "officeDocument");
  // The package-relative target with its leading slash finds the workbook's relationships.
  auto wb = read_part_relationships(*package, (*root)[0].target);
  ASSERT_TRUE(wb.ok()) << wb.error().message();
  // IDs are case-sensitive, so "rId1" and "RID1" live side by side, and the Other element is
  // skipped despite its empty ID. From "xl", "..\media\a.png#frag" resolves to "media/a.png" with
  // the raw target kept next to it. TargetMode is matched ignoring case, and an external target
  // keeps its backslash and fragment.
  const std::vector<Relationship> expected = {
      {"rId1", "http://x/relationships/worksheet", "worksheet", "xl/worksheets/sheet1.xml", "worksheets/sheet1.xml",
       false},
      {"RID1", "plain", "plain", "media/a.png", "..\\media\\a.png#frag", false},
      {"rId3", "http://x/hyperlink/", "", "..\\x#y", "..\\x#y", true},
  };
  EXPECT_EQ(*wb, expected);
  // A part without a relationships part has an empty list, which is not an error.
  auto none = read_part_relationships(*package, "xl/styles.xml");
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

// One bad relationship fails the whole list. In the duplicate case the first of the two is valid,
// yet nothing is returned. An empty ID or target counts as missing.
TEST(Relationships, MalformedPartsFailWhole) {
  struct Case {
    std::string xml;
    XlsxError error;
  };
  const std::string r = "xl/_rels/workbook.xml.rels";
  const Case cases[] = {
      {"<Types/>", XlsxError::invalid(r + ": expected <Relationships>, found <Types>")},
      {rels(R"(<Relationship Type="t" Target="a"/>)"), XlsxError::invalid(r + ": relationship has no ID")},
      {rels(R"(<Relationship Id="" Type="t" Target="a"/>)"), XlsxError::invalid(r + ": relationship has no ID")},
      {rels(R"(<Relationship Id="rId1" Type="t" Target="a"/><Relationship Id="rId1" Type="t" Target="b"/>)"),
       XlsxError::invalid(r + ": duplicate relationship ID rId1")},
      {rels(R"(<Relationship Id="a" Target="a"/>)"), XlsxError::invalid(r + ": relationship a has no type")},
      {rels(R"(<Relationship Id="a" Type="t" Target=""/>)"), XlsxError::invalid(r + ": relationship a has no target")},
  };
  for (const Case& c : cases) {
    const auto bytes = build_raw_zip({stored(r, c.xml)});
    auto package = open_package(bytes);
    ASSERT_TRUE(package.ok());
    auto list = read_part_relationships(*package, "/xl/workbook.xml");
    ASSERT_FALSE(list.ok()) << c.xml;
    EXPECT_EQ(list.error(), c.error) << list.error().message();
  }
  // Input cut off inside a tag fails in the XML parser, so only the error kind and the part name
  // in front of the parser's own words are checked.
  const auto bytes = build_raw_zip({stored(r, "<Relationships><Relationship")});
  auto package = open_package(bytes);
  ASSERT_TRUE(package.ok());
  auto list = read_part_relationships(*package, "xl/workbook.xml");
  ASSERT_FALSE(list.ok());
  EXPECT_EQ(list.error().kind, XlsxErrorKind::Xml);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the text begins with this prefix.
  EXPECT_EQ(list.error().text.rfind(r + ": ", 0), 0u) << list.error().text;
}

// Called without a text limit, read_xml_package_part gives the parsed root element instead of the
// part's text. An absent part is again a success with an empty optional.
TEST(XmlPart, ParsesPartsAndPrefixesXmlErrors) {
  const auto bytes = build_raw_zip({stored("xl/workbook.xml", "<workbook><sheets/></workbook>"),
                                    stored("xl/bad.xml", "<a><b")});
  auto package = open_package(bytes);
  ASSERT_TRUE(package.ok());
  auto wb = read_xml_package_part(*package, "/xl/workbook.xml");
  ASSERT_TRUE(wb.ok());
  ASSERT_TRUE(wb->has_value());
  EXPECT_EQ((*wb)->name, "workbook");
  auto absent = read_xml_package_part(*package, "xl/none.xml");
  ASSERT_TRUE(absent.ok());
  EXPECT_FALSE(absent->has_value());
  auto bad = read_xml_package_part(*package, "xl/bad.xml");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind, XlsxErrorKind::Xml);
  EXPECT_EQ(bad.error().text.rfind("xl/bad.xml: ", 0), 0u) << bad.error().text;
  // A document type declaration is refused even in front of an otherwise well-formed document.
  auto doctype = build_raw_zip({stored("d.xml", "<!DOCTYPE x><x/>")});
  auto p2 = open_package(doctype);
  ASSERT_TRUE(p2.ok());
  auto d = read_xml_package_part(*p2, "d.xml");
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.error().text.rfind("d.xml: ", 0), 0u) << d.error().text;
}

}  // namespace
}  // namespace relationships_test
}  // namespace tabloom::package
