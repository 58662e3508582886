// The package inspections of `check` on small crafted packages: target
// resolution, the structure check's findings, the relationship inventory
// with its content test and budget, and the full-recalculation request.
#include "check_package.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "check_test_util.h"

namespace tabloom::cli {
namespace check_package_test {
namespace {

using test::Parts;
using test::zip_of;

// Joins ready-made relationship elements unchanged, so a test can pass duplicate ids or odd
// attributes. An empty list still gives a well-formed part without relationships.
std::string rels(const std::vector<std::string>& relationships) {
  std::string out =
      R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  for (const std::string& r : relationships) out += r;
  return out + "</Relationships>";
}

// `extra` is pasted in right after the closing quote of Target, so it has to begin with a space.
// Nothing is escaped, so the arguments must already be valid inside an XML attribute. Findings and
// inventory name a relationship by `type`, the last segment of the Type address.
std::string rel(std::string_view id, std::string_view type, std::string_view target,
                std::string_view extra = "") {
  return "<Relationship Id=\"" + std::string(id) + "\" Type=\"http://x/relationships/" + std::string(type) +
         "\" Target=\"" + std::string(target) + "\"" + std::string(extra) + "/>";
}

// Covers only the extensions rels and xml. A part with another extension would bring a "no content
// type" finding into a test that uses it. The types "a" and "b" are arbitrary, as the check asks
// whether a part has a type, not which one.
const std::string kTypes =
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="a"/><Default Extension="xml" ContentType="b"/></Types>)";

// Results are part names without a leading slash. A target that starts with a slash ignores the
// folder; otherwise each ".." drops one folder, so "../media/a%20b.png" from xl/drawings becomes
// "xl/media/a b.png" once the escape is decoded. Surplus ".." steps stop at the package root, a
// fragment is cut off, and malformed escapes such as "%zz" and "%4" stay as they are.
TEST(CheckPackage, RelationshipTargetsResolveAgainstTheirFolder) {
  const struct {
    const char* folder;
    const char* target;
    const char* expected;
  } cases[] = {
      {"", "/xl/workbook.xml", "xl/workbook.xml"},
      {"xl", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"xl/drawings", "../media/a%20b.png", "xl/media/a b.png"},
      {"xl", "sheet.xml#frag", "xl/sheet.xml"},
      {"xl", "../../../../top.xml", "top.xml"},
      {"xl", "./a//b/./c.xml", "xl/a/b/c.xml"},
      {"xl", "%zz%4", "xl/%zz%4"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolve_relationship_target(c.folder, c.target), c.expected) << c.folder << " " << c.target;
  }
}

TEST(CheckPackage, SoundPackageHasNoFinding) {
  const std::string bytes =
      zip_of({{"[Content_Types].xml", kTypes},
              {"_rels/.rels", rels({rel("rId1", "officeDocument", "/xl/workbook.xml")})},
              {"xl/workbook.xml", "<workbook/>"}});
  auto findings = check_package(bytes);
  ASSERT_TRUE(findings.ok()) << findings.error();
  // `front()` is evaluated only when the expectation fails, that is when there is a finding, so it
  // is not called on an empty list.
  EXPECT_TRUE(findings->empty()) << findings->front();
}

TEST(CheckPackage, ContentTypesAreFoundByNormalisedNamesAndExtensions) {
  // The override differs from the part xl/media/image2.gif by its leading slash and its case and
  // still has to cover it. There is no default for gif, so image3.gif is left without a type, and
  // a part without an extension can only be covered by an override.
  const std::string types =
      R"(<Types><Default Extension="PNG" ContentType="p"/><Default Extension="xml" ContentType="x"/>)"
      R"(<Override PartName="/XL/Media/Image2.gif" ContentType="g"/></Types>)";
  const std::string bytes = zip_of({{"/[content_TYPES].xml", types},
                                    {"xl/media/image1.PNG", "png"},
                                    {"xl/media/image2.gif", "gif"},
                                    {"xl/media/image3.gif", "gif"},
                                    {"xl/noext", "?"}});
  auto findings = check_package(bytes);
  ASSERT_TRUE(findings.ok()) << findings.error();
  EXPECT_EQ(*findings, (std::vector<std::string>{"part xl/media/image3.gif has no content type",
                                                 "part xl/noext has no content type"}));
}

// The missing types part is a finding, not an error, so the check goes on and every part is then
// without a type. The parts are zipped as b, a but reported as a, b: the order comes from the
// names, not from the archive.
TEST(CheckPackage, MissingContentTypesReportsEveryPartInOrder) {
  const std::string bytes = zip_of({{"xl/b.xml", "<b/>"}, {"xl/a.xml", "<a/>"}});
  auto findings = check_package(bytes);
  ASSERT_TRUE(findings.ok()) << findings.error();
  EXPECT_EQ(*findings,
            (std::vector<std::string>{"no [Content_Types].xml", "part xl/a.xml has no content type",
                                      "part xl/b.xml has no content type"}));
}

TEST(CheckPackage, RelationshipFindings) {
  const std::string types =
      R"(<Types><Default Extension="rels" ContentType="a"/><Default Extension="xml" ContentType="b"/>)"
      R"(<Override PartName="/xl/gone.xml" ContentType="c"/></Types>)";
  // The second rId1 is reported as a duplicate and its target is still checked, so it yields two
  // findings. rId3 is external and its target is not looked up. rId4 spells the mode in lower
  // case, which does not count as external, so missing.png is looked for in the package.
  const std::string workbook_rels =
      rels({rel("rId1", "worksheet", "worksheets/sheet1.xml"), rel("rId1", "styles", "styles.xml"),
            rel("rId3", "hyperlink", "http://example.com/", " TargetMode=\"External\""),
            rel("rId4", "image", "missing.png", " TargetMode=\"external\"")});
  // sheet9.xml.rels belongs to a part that is not there, but its target sheet1.xml resolves inside
  // xl/worksheets and exists, so it gives one finding only. thing.rels lies outside a _rels folder
  // and is not reported as describing a missing part.
  const std::string bytes =
      zip_of({{"[Content_Types].xml", types},
              {"xl/workbook.xml", "<workbook/>"},
              {"xl/worksheets/sheet1.xml", "<worksheet/>"},
              {"xl/_rels/workbook.xml.rels", workbook_rels},
              {"xl/worksheets/_rels/sheet9.xml.rels", rels({rel("rId1", "drawing", "sheet1.xml")})},
              {"xl/other/thing.rels", rels({})}});
  auto findings = check_package(bytes);
  ASSERT_TRUE(findings.ok()) << findings.error();
  // The comparison is exact and ordered: content type findings first, then those of each
  // relationships part, in the order its relationships are written.
  EXPECT_EQ(*findings,
            (std::vector<std::string>{
                "content type override for missing part /xl/gone.xml",
                "xl/_rels/workbook.xml.rels: duplicate relationship id rId1",
                "xl/_rels/workbook.xml.rels: rId1 (styles) targets missing part xl/styles.xml",
                "xl/_rels/workbook.xml.rels: rId4 (image) targets missing part xl/missing.png",
                "xl/worksheets/_rels/sheet9.xml.rels describes missing part xl/worksheets/sheet9.xml",
            }));
}

// A package that cannot be read gives an error instead of a list of findings, so callers must test
// `ok()` before using the list. Only the prefix is compared, since the rest of the message is the
// detail of what failed to parse.
TEST(CheckPackage, UnreadablePackagesStopTheCheck) {
  auto not_zip = check_package("not a zip at all");
  ASSERT_FALSE(not_zip.ok());
  EXPECT_TRUE(not_zip.error().starts_with("not a zip package: ")) << not_zip.error();

  auto bad_types = check_package(zip_of({{"[Content_Types].xml", "<Types><"}}));
  ASSERT_FALSE(bad_types.ok());
  EXPECT_TRUE(bad_types.error().starts_with("[Content_Types].xml: invalid XML: ")) << bad_types.error();

  // A document type declaration is never read, so no entity can expand.
  const std::string doctype = "<!DOCTYPE r [<!ENTITY a \"aaaa\">]><Relationships>&a;</Relationships>";
  auto dtd = check_package(zip_of({{"[Content_Types].xml", kTypes}, {"_rels/.rels", doctype}}));
  ASSERT_FALSE(dtd.ok());
  EXPECT_TRUE(dtd.error().starts_with("_rels/.rels: invalid XML: ")) << dtd.error();
}

TEST(CheckPackage, InventoryCountsRelationshipsThatCarrySomething) {
  // Two of the six must drop out: the comments part has an empty list, and the hyperlink only
  // points to a place within the workbook. The image counts although its target is not in the
  // package, and so does the binary oleObject part, which has no XML to look into.
  const std::string sheet_rels =
      rels({rel("rId1", "comments", "../comments1.xml"), rel("rId2", "vmlDrawing", "../drawings/vml1.vml"),
            rel("rId3", "hyperlink", "#Sheet2!A1"), rel("rId4", "drawing", "../drawings/drawing1.xml"),
            rel("rId5", "image", "../media/none.png"), rel("rId6", "oleObject", "../embeddings/bin1.bin")});
  const std::string empty_comments = "<comments><authors/><commentList/></comments>";
  const std::string vml_with_shape = "<xml><o:shapelayout/><v:shape id=\"s\"/></xml>";
  const std::string bytes = zip_of({{"xl/worksheets/_rels/sheet1.xml.rels", sheet_rels},
                                    {"xl/comments1.xml", empty_comments},
                                    {"xl/drawings/vml1.vml", vml_with_shape},
                                    {"xl/drawings/drawing1.xml", "<wsDr><twoCellAnchor/></wsDr>"},
                                    {"xl/embeddings/bin1.bin", std::string("\xD0\xCF\x11\xE0\x01\x02", 6)}});
  auto inventory = relationship_inventory(bytes);
  ASSERT_TRUE(inventory.ok()) << inventory.error();
  // The key is the relationship type in lower case, and the value keeps the spelling for display.
  EXPECT_EQ(*inventory, (RelationshipInventory{{"drawing", "drawing"},
                                               {"image", "image"},
                                               {"oleobject", "oleObject"},
                                               {"vmldrawing", "vmlDrawing"}}));

  // The counterpart of the first package: a single comment is enough for the comments part to
  // count, and a hyperlink counts once it is external.
  const std::string with_comment =
      "<comments><authors/><commentList><comment ref=\"A1\"/></commentList></comments>";
  const std::string external = rel("rId9", "hyperlink", "http://example.com/", " TargetMode=\"External\"");
  auto second = relationship_inventory(zip_of(
      {{"xl/worksheets/_rels/sheet1.xml.rels", rels({rel("rId1", "comments", "../comments1.xml"), external})},
       {"xl/comments1.xml", with_comment}}));
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(*second, (RelationshipInventory{{"comments", "comments"}, {"hyperlink", "hyperlink"}}));
}

TEST(CheckPackage, InventoryKeysJoinTheSpellingsOfBothDialects) {
  // Lower case alone would not join these two; the hyphen is dropped from the key as well. The
  // displayed spelling is that of rId1, the first one, and the target is absent from the package
  // without affecting the result.
  const std::string strict = rels({rel("rId1", "extendedProperties", "docProps/app.xml"),
                                   rel("rId2", "extended-properties", "docProps/app.xml")});
  auto inventory = relationship_inventory(zip_of({{"_rels/.rels", strict}}));
  ASSERT_TRUE(inventory.ok()) << inventory.error();
  EXPECT_EQ(*inventory, (RelationshipInventory{{"extendedproperties", "extendedProperties"}}));
}

TEST(CheckPackage, InventoryStopsAtItsDecompressionBudget) {
  const std::string sheet_rels = rels({rel("rId1", "drawing", "../drawings/drawing1.xml")});
  // The anchor comes after 5000 spaces, so whether the drawing carries something can only be told
  // by reading past them. The part is 5029 bytes long: 6 + 5000 + 16 + 7.
  const std::string drawing = "<wsDr>" + std::string(5000, ' ') + "<twoCellAnchor/></wsDr>";
  const std::string bytes =
      zip_of({{"xl/worksheets/_rels/sheet1.xml.rels", sheet_rels}, {"xl/drawings/drawing1.xml", drawing}});
  auto enough = relationship_inventory(bytes, 100'000);
  ASSERT_TRUE(enough.ok()) << enough.error();
  EXPECT_EQ(enough->count("drawing"), 1u);

  // Enough for the relationships part but far below the 5029 bytes of the drawing, so the error
  // names the drawing. Running out is an error, not a shorter inventory, which could pass for
  // content that is not there.
  auto tight = relationship_inventory(bytes, sheet_rels.size() + 100);
  ASSERT_FALSE(tight.ok());
  EXPECT_EQ(tight.error(), "xl/drawings/drawing1.xml: relationship check stopped at its decompression limit");

  // Ten bytes do not even cover the relationships part, so the message names that part instead.
  auto none = relationship_inventory(bytes, 10);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(),
            "xl/worksheets/_rels/sheet1.xml.rels: relationship check stopped at its decompression limit");
}

TEST(CheckPackage, FullRecalculationRequest) {
  // With relationships the workbook is stored as xl/book.xml, a name that can only be found
  // through `target`. Without them it sits at the usual xl/workbook.xml and `target` is ignored.
  const auto package_with = [](std::string_view calc_pr, bool with_rels, std::string_view target) {
    Parts parts;
    if (with_rels) parts.emplace_back("_rels/.rels", rels({rel("rId1", "officeDocument", target)}));
    parts.emplace_back(with_rels ? "xl/book.xml" : "xl/workbook.xml",
                       "<x:workbook xmlns:x=\"u\">" + std::string(calc_pr) + "</x:workbook>");
    return zip_of(parts);
  };
  EXPECT_TRUE(
      requests_full_calc_on_load(package_with("<x:calcPr fullCalcOnLoad=\"1\"/>", true, "/xl/book.xml")));
  // The element is found with or without the namespace prefix. The value follows the XML Schema
  // boolean, where "1" and "true" are true and the upper-case "TRUE" is no valid form.
  EXPECT_TRUE(requests_full_calc_on_load(package_with("<calcPr fullCalcOnLoad=\"true\"/>", false, "")));
  EXPECT_FALSE(requests_full_calc_on_load(package_with("<calcPr fullCalcOnLoad=\"TRUE\"/>", false, "")));
  EXPECT_FALSE(requests_full_calc_on_load(package_with("<calcPr fullCalcOnLoad=\"0\"/>", false, "")));
  // The officeDocument relationship names the workbook part; xl/workbook.xml is not looked at then.
  EXPECT_FALSE(
      requests_full_calc_on_load(package_with("<calcPr fullCalcOnLoad=\"1\"/>", true, "xl/other.xml")));
  // The answer is a plain bool, so a package without a workbook, or bytes that are no zip at all,
  // simply count as not asking for a recalculation.
  EXPECT_FALSE(requests_full_calc_on_load(zip_of({{"a.xml", "<a/>"}})));
  EXPECT_FALSE(requests_full_calc_on_load("PK but not really"));
}

}  // namespace
}  // namespace check_package_test
}  // namespace tabloom::cli
