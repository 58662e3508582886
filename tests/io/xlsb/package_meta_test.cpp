// The .xlsb package metadata: the strict metadata reader, relationship
// kinds, the content-type check and the package test.
#include "io/xlsb/internal/package_meta.h"

#include <gtest/gtest.h>

#include "xlsb_test_util.h"

namespace tabloom::io::xlsb {
namespace {

// Checks the .xlsb package metadata layer on hand-written XML and small zips.
// read_package_metadata turns a document into a flat list of elements; the content-type check
// works on such lists, while the relationship reader and the package test work on zips that zip_of
// makes from name and text pairs, with rels_of supplying the relationship wrapper. Expected error
// texts are compared in full, so they also settle which rule fires when an input breaks more than
// one.
constexpr std::string_view kTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";

// An empty string stands for acceptance, which is what the empty errors in the table below mean.
std::string meta_error(std::string_view xml) {
  auto r = read_package_metadata(xml, kTypesNs, "Types");
  return r.ok() ? "" : r.error().text;
}

TEST(XlsbMetadata, RootAndTextRules) {
  const std::string ns = R"( xmlns="http://schemas.openxmlformats.org/package/2006/content-types")";
  struct Case {
    std::string xml;
    std::string error;
  };
  // Around the root, white space and comments are allowed but text is not, even when written as a
  // character reference. A root in another namespace or in none is refused with the same text as a
  // second root.
  const std::vector<Case> cases = {
      {"<Types" + ns + "/>", ""},
      {"  <!-- c -->\n<Types" + ns + "></Types>\n ", ""},
      {R"(<Types xmlns="urn:other"/>)", "XLSB: invalid package metadata root"},
      {"<Types/>", "XLSB: invalid package metadata root"},
      {"<Types" + ns + "/><Types" + ns + "/>", "XLSB: invalid package metadata root"},
      {"<Types" + ns + ">", "XLSB: incomplete package metadata"},
      {"x<Types" + ns + "/>", "XLSB: text outside package metadata"},
      {"<Types" + ns + "/>&#65;", "XLSB: text outside package metadata"},
      {"<!DOCTYPE Types><Types" + ns + "/>", "XLSB: DOCTYPE in package metadata is unsupported"},
      {"<Types" + ns + "></Types></Types>", "XLSB: unexpected metadata end"},
  };
  for (const Case& c : cases) EXPECT_EQ(meta_error(c.xml), c.error) << c.xml;
  std::string deep = "<Types" + ns + ">";
  // With the root this opens 257 elements and closes none, so the depth limit has to be reported
  // before the missing ends.
  for (int i = 0; i < 256; ++i) deep += "<a>";
  EXPECT_EQ(meta_error(deep), "XLSB: package metadata is nested too deeply");
}

TEST(XlsbMetadata, KeepsDirectChildrenOfItsNamespaceWithUnprefixedAttributes) {
  // The namespace counts, not the prefix, so t:Default is kept. The nested Override is not a
  // direct child and x:Override belongs to urn:x, so both go, as does the prefixed attribute x:y;
  // Extension and ContentType remain.
  auto r = read_package_metadata(
      R"(<t:Types xmlns:t="http://schemas.openxmlformats.org/package/2006/content-types" xmlns:x="urn:x">)"
      R"(<t:Default Extension="bin" x:y="1" ContentType="a&amp;b"><t:Override PartName="/deep"/></t:Default>)"
      R"(<x:Override PartName="/other"/></t:Types>)",
      kTypesNs, "Types");
  ASSERT_TRUE(r.ok()) << r.error().text;
  ASSERT_EQ(r->size(), 1u);
  EXPECT_EQ((*r)[0].name, "Default");
  ASSERT_EQ((*r)[0].attributes.size(), 2u);
  EXPECT_EQ(*(*r)[0].attr("ContentType"), "a&b");
}

TEST(XlsbMetadata, RelationshipKinds) {
  EXPECT_EQ(
      xlsb_relationship_kind("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"),
      "worksheet");
  EXPECT_EQ(xlsb_relationship_kind("http://purl.oclc.org/ooxml/officeDocument/relationships/worksheet"),
            "worksheet");
  EXPECT_EQ(xlsb_relationship_kind("http://schemas.microsoft.com/office/2006/relationships/xlIntlMacrosheet"),
            "xlIntlMacrosheet");
  // An unknown type is not an error here: the whole type stays in the result behind a prefix.
  EXPECT_EQ(xlsb_relationship_kind("urn:x"), "unsupported:urn:x");
}

std::vector<MetadataElement> types(std::initializer_list<MetadataElement> list) { return list; }

TEST(XlsbMetadata, ContentTypeCheck) {
  const auto check = [](const std::vector<MetadataElement>& t, std::string_view part,
                        std::string_view expected) {
    return check_part_content_type(t, part, expected).ok();
  };
  const auto with_override = types(
      {{"Override", {{"PartName", "/xl/workbook.bin"}, {"ContentType", "application/vnd.ms-excel.main"}}}});
  EXPECT_TRUE(check(with_override, "xl/workbook.bin", "application/vnd.ms-excel.main"));
  // Part names compare by exact case, so /XL/ does not match xl/. The Default below shows that
  // extensions do ignore case.
  const auto upper = types(
      {{"Override", {{"PartName", "/XL/workbook.bin"}, {"ContentType", "application/vnd.ms-excel.main"}}}});
  EXPECT_FALSE(check(upper, "xl/workbook.bin", "application/vnd.ms-excel.main"));
  const auto by_default =
      types({{"Default", {{"Extension", "BIN"}, {"ContentType", "application/vnd.ms-excel.main"}}}});
  EXPECT_TRUE(check(by_default, "xl/workbook.bin", "application/vnd.ms-excel.main"));
  // An Override without a type still claims the part: the matching Default behind it must not be
  // used.
  const auto override_without_type =
      types({{"Override", {{"PartName", "/xl/workbook.bin"}}},
             {"Default", {{"Extension", "bin"}, {"ContentType", "application/vnd.ms-excel.main"}}}});
  EXPECT_FALSE(check(override_without_type, "xl/workbook.bin", "application/vnd.ms-excel.main"));
  // The macro-enabled main type is accepted where the plain main type is expected, but not where a
  // worksheet is.
  const auto macro = types(
      {{"Default",
        {{"Extension", "bin"}, {"ContentType", "application/vnd.ms-excel.sheet.binary.macroEnabled.main"}}}});
  EXPECT_TRUE(check(macro, "xl/workbook.bin", "application/vnd.ms-excel.main"));
  EXPECT_FALSE(check(macro, "xl/worksheets/sheet1.bin", "application/vnd.ms-excel.worksheet"));
  EXPECT_EQ(check_part_content_type(macro, "xl/a.bin", "application/vnd.ms-excel.worksheet").error().text,
            "XLSB: wrong or missing content type for xl/a.bin");
}

// A package of the given entries, each stored as text.
std::string zip_of(const std::vector<std::pair<std::string, std::string>>& entries) {
  package::zip::ZipWriter zip;
  for (const auto& [name, text] : entries)
    (void)zip.add(name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  auto done = zip.finish();
  return std::string(done->begin(), done->end());
}

// Types .bin parts by a Default alone; with no entry for xml, a workbook.xml main part has no
// content type.
constexpr std::string_view kTypes =
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="bin" ContentType="application/vnd.ms-excel.main"/></Types>)";

std::string rels_of(std::string_view body) {
  return R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
         std::string(body) + "</Relationships>";
}

TEST(XlsbMetadata, PackageTest) {
  const std::string one =
      R"(<Relationship Id="a" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.bin"/>)";
  const std::string two =
      R"(<Relationship Id="b" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/other.bin"/>)";
  // The zip has no xl/workbook.bin entry, so the answer rests on the content types and the root
  // relationships alone. A second main-document relationship turns it into a no.
  EXPECT_TRUE(
      is_xlsb_package(zip_of({{"[Content_Types].xml", std::string(kTypes)}, {"_rels/.rels", rels_of(one)}})));
  EXPECT_FALSE(is_xlsb_package(
      zip_of({{"[Content_Types].xml", std::string(kTypes)}, {"_rels/.rels", rels_of(one + two)}})));
  EXPECT_FALSE(is_xlsb_package(zip_of({{"_rels/.rels", rels_of(one)}})));
  EXPECT_FALSE(is_xlsb_package("not a zip"));
  // An OOXML package is not taken for one.
  const std::string xml_main =
      R"(<Relationship Id="a" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)";
  EXPECT_FALSE(is_xlsb_package(
      zip_of({{"[Content_Types].xml", std::string(kTypes)}, {"_rels/.rels", rels_of(xml_main)}})));
}

TEST(XlsbMetadata, RelationshipErrors) {
  struct Case {
    std::string body;
    std::string error;
  };
  const std::string t =
      R"( Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet")";
  // t begins with a space and carries the Type attribute, so a row without it lacks a type. An
  // empty Id counts as missing, and IDs must be unique even between an internal and an external
  // relationship.
  const std::vector<Case> cases = {
      {R"(<Relationship Id="")" + t + R"( Target="a"/>)", "XLSB: relationship has no ID"},
      {R"(<Relationship Id="x")" + t + R"( Target="a"/><Relationship Id="x")" + t +
           R"( Target="http://e" TargetMode="External"/>)",
       "XLSB: duplicate relationship ID"},
      {R"(<Relationship Id="x" Target="a"/>)", "XLSB: relationship has no type"},
      {R"(<Relationship Id="x")" + t + "/>", "XLSB: relationship has no target"},
  };
  for (const Case& c : cases) {
    // The relationships of xl/workbook.bin live in a _rels folder beside it; the part itself is
    // not in the zip and is not needed.
    const std::string bytes = zip_of({{"xl/_rels/workbook.bin.rels", rels_of(c.body)}});
    auto pkg = package::open_package({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    ASSERT_TRUE(pkg.ok());
    auto r = read_xlsb_relationships(*pkg, "xl/workbook.bin");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text, c.error);
  }
  const std::string bytes =
      zip_of({{"xl/_rels/workbook.bin.rels",
               rels_of(R"(<Relationship Id="x")" + t + R"( Target="worksheets/s.bin"/>)")}});
  auto pkg = package::open_package({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  auto r = read_xlsb_relationships(*pkg, "xl/workbook.bin");
  ASSERT_TRUE(r.ok());
  // The target is resolved against the folder of the source part: xl/ plus worksheets/s.bin.
  EXPECT_EQ((*r)[0].target, "xl/worksheets/s.bin");
  EXPECT_EQ((*r)[0].kind, "worksheet");
  // A part without a relationships entry gives an error and not an empty list.
  EXPECT_EQ(read_xlsb_relationships(*pkg, "xl/other.bin").error().text,
            "XLSB: missing relationships for xl/other.bin");
}

}  // namespace
}  // namespace tabloom::io::xlsb
