// Hyperlinks, sheet protection, protected ranges and password hashes, with
// the links of a real workbook.
#include <gtest/gtest.h>

#include <string>

#include "feature_test_util.h"
#include "io/xlsx/internal/sheet_features.h"

namespace tabloom::io::xlsx {
namespace hyperlink_protection_reader_test {
namespace {

using testing::PackageContext;
using testing::xml;

// Dereferences the parse result without checking it, so every text passed in has to be a valid A1
// reference.
core::CellRef cell(std::string_view a1) { return *core::CellRef::parse_a1(a1); }

// Builds an external hyperlink relationship as the package reader would hand it over, with the
// same text as resolved and raw target.
Relationship link_relationship(std::string id, std::string target) {
  Relationship relationship;
  relationship.id = std::move(id);
  relationship.type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
  relationship.kind = "hyperlink";
  // This copy has to come before the move on the next line; in the other order it would read a
  // moved-from string.
  relationship.target = target;
  relationship.raw_target = std::move(target);
  relationship.external = true;
  return relationship;
}

// Elements are applied in document order and a later one replaces what an earlier one put in a
// cell: A1:B2 fills four cells, then the single A1 element takes A1 over. The E cells end up
// without a link, because an unknown relationship id, an empty location and a location of nothing
// but # signs all leave no target.
TEST(Hyperlinks, TargetsLocationsAndRanges) {
  PackageContext fixture;
  model::Sheet sheet("S");
  const std::vector<Relationship> relationships = {link_relationship("rId1", "https://example.com/"),
                                                   link_relationship("rId2", "file.xlsx")};
  read_hyperlinks(fixture.context(), "S", xml(R"(<hyperlinks xmlns:r="urn:r">
      <hyperlink ref="A1:B2" r:id="rId1" tooltip="Go"/>
      <hyperlink ref="C1" location="#Sheet2!B5"/>
      <hyperlink ref="C2" location="##Name"/>
      <hyperlink ref="D1" r:id="rId2" location="Sheet1!A1"/>
      <hyperlink ref="E1" r:id="rId9"/>
      <hyperlink ref="E2" location=""/>
      <hyperlink ref="E3" location="###"/>
      <hyperlink ref="bad" r:id="rId1"/>
      <hyperlink ref="A1" location="Here"/>
      <hyperlink ref="F1:F2" tooltip="Sort on ID" display="ID"/>
      <hyperlink ref="F3" r:id="rId9" tooltip=""/>
    </hyperlinks>)"),
                  relationships, sheet);
  // Shared by the three cells of A1:B2 that keep the web link. The last field is true because the
  // target came from a relationship; links made from a location alone have false.
  const model::Hyperlink web{"https://example.com/", "Go", true};
  // D1 shows the join: relationship target, then #, then location. For F3 the tooltip attribute is
  // present but empty, and that is enough to keep a link, with an empty tooltip rather than none.
  // The display text of F1:F2 leaves no trace.
  const model::CellMap<model::Hyperlink> expected = {
      {cell("A1"), model::Hyperlink{"Here", std::nullopt, false}},
      {cell("B1"), web},
      {cell("A2"), web},
      {cell("B2"), web},
      {cell("C1"), model::Hyperlink{"Sheet2!B5", std::nullopt, false}},
      {cell("C2"), model::Hyperlink{"Name", std::nullopt, false}},
      {cell("D1"), model::Hyperlink{"file.xlsx#Sheet1!A1", std::nullopt, true}},
      // A screen tip alone is a link of its own, kept without a target.
      {cell("F1"), model::Hyperlink{"", "Sort on ID", false}},
      {cell("F2"), model::Hyperlink{"", "Sort on ID", false}},
      {cell("F3"), model::Hyperlink{"", "", false}},
  };
  // Comparing the whole map also proves that E1, E2, E3 and the unreadable reference added
  // nothing.
  EXPECT_EQ(sheet.hyperlinks, expected);
  // The unknown id rId9 and the reference "bad" are passed over without a warning.
  EXPECT_TRUE(fixture.warnings().empty());
}

// The range covers 20,000 cells, twice the cap. The cap holds for the sheet, not for one element,
// so once the range has used it up the second element gets nothing either.
TEST(Hyperlinks, StopAtTenThousandCellsOfOneElement) {
  PackageContext fixture;
  model::Sheet sheet("Big");
  read_hyperlinks(fixture.context(), "Big", xml(R"(<hyperlinks>
      <hyperlink ref="A1:A20000" location="X"/><hyperlink ref="B1" location="Y"/></hyperlinks>)"),
                  {}, sheet);
  EXPECT_EQ(sheet.hyperlinks.size(), 10'000u);
  // The range is filled from the top down, which makes A10000 the last cell that still gets its
  // link.
  EXPECT_TRUE(sheet.hyperlinks.contains(cell("A10000")));
  EXPECT_FALSE(sheet.hyperlinks.contains(cell("B1")));
  // One warning covers the cut range and the dropped second element; a warning per cell or per
  // element would fail this comparison.
  EXPECT_EQ(fixture.warnings(),
            std::vector<std::string>{"sheet \"Big\": hyperlinks past the first 10000 cells were dropped"});
}

// 9,000 cells stay under the cap of 10,000, so only the text limit can stop this read. Text is
// counted for each cell it is given to, though the element holds it once: 8,192 cells times 1,024
// bytes is exactly 8,388,608, and the remaining 808 cells are dropped.
TEST(Hyperlinks, StopWhenTheTextPassesEightMebibytes) {
  PackageContext fixture;
  model::Sheet sheet("Long");
  // 1,000 bytes of target and 24 of tooltip per cell: 8,192 cells fit exactly.
  const std::string target(1000, 'x');
  const std::string text = "<hyperlinks><hyperlink ref='A1:A9000' location='" + target +
                           "' tooltip='tttttttttttttttttttttttt'/></hyperlinks>";
  read_hyperlinks(fixture.context(), "Long", xml(text), {}, sheet);
  EXPECT_EQ(sheet.hyperlinks.size(), 8'192u);
  EXPECT_EQ(fixture.warnings(),
            std::vector<std::string>{"sheet \"Long\": hyperlink targets past 8388608 bytes were dropped"});
}

// Takes the path of a real sheet: relationships from the package, the hyperlinks element from the
// worksheet part, then both into the reader.
TEST(Hyperlinks, OfARealWorkbook) {
  PackageContext fixture(testing::shared_fixture("hyperlinks.xlsx"));
  auto relationships = package::read_part_relationships(fixture.package(), "xl/worksheets/sheet1.xml");
  // Has to stop the test on failure, since the result is dereferenced in the call to the reader.
  ASSERT_TRUE(relationships.ok());
  const package::XmlElement root = fixture.part("xl/worksheets/sheet1.xml");
  const package::XmlElement* hyperlinks = root.child("hyperlinks");
  ASSERT_NE(hyperlinks, nullptr);
  model::Sheet sheet("Sheet1");
  read_hyperlinks(fixture.context(), "Sheet1", *hyperlinks, *relationships, sheet);

  // Four cells, B1, C1, B2 and C2, hold this same link.
  const model::Hyperlink mail{"mailto:foo@example.com", "Email Foo", true};
  // A3 is the only entry that is not external: it has a place in the workbook and no target
  // outside it. A7 and A8 carry a place inside another file after the #.
  const model::CellMap<model::Hyperlink> expected = {
      {cell("A1"), {"https://github.com/tafia/calamine", std::nullopt, true}},
      {cell("B1"), mail},
      {cell("C1"), mail},
      {cell("A2"), {"https://www.rust-lang.org/", "Rust homepage", true}},
      {cell("B2"), mail},
      {cell("C2"), mail},
      {cell("A3"), {"'Sheet2'!B5", std::nullopt, false}},
      {cell("A4"), {"file:///Book2.xlsx", std::nullopt, true}},
      {cell("A5"), {"file:///..\\Sales\\Book2.xlsx", std::nullopt, true}},
      {cell("A6"), {"file:///C:\\Temp\\Book1.xlsx", std::nullopt, true}},
      {cell("A7"), {"file:///Book2.xlsx#Sheet1!A1", std::nullopt, true}},
      {cell("A8"), {"file:///Book2.xlsx#'Sales Data'!A1:G5", std::nullopt, true}},
  };
  EXPECT_EQ(sheet.hyperlinks, expected);
  EXPECT_TRUE(fixture.warnings().empty());
}

// An empty prefix leaves the name as it is. Otherwise the first letter is raised, so that
// "workbook" and "spinCount" join to "workbookSpinCount".
TEST(PrefixedAttrName, CapitalisesTheNameAfterAPrefix) {
  EXPECT_EQ(prefixed_attr_name("", "spinCount"), "spinCount");
  EXPECT_EQ(prefixed_attr_name("workbook", "spinCount"), "workbookSpinCount");
  EXPECT_EQ(prefixed_attr_name("revisions", "password"), "revisionsPassword");
}

// Three outcomes are kept apart: no password attributes give no hash, a readable legacy password
// gives its 16-bit value, and anything else gives the iterated form, even with all its fields
// empty.
TEST(PasswordHash, LegacyAndIteratedForms) {
  using model::IteratedPasswordHash;
  using model::LegacyPasswordHash;
  using model::PasswordHash;
  struct Case {
    const char* attrs;
    std::optional<PasswordHash> expected;
  };
  // Blanks around a legacy value are ignored, and '0000' is a real hash of zero, not a missing
  // one. Text that is not hexadecimal, too long or empty still yields an empty iterated hash, so
  // the password's presence is not lost. When both forms are given the iterated one wins, and a
  // negative spin count becomes 0.
  const Case cases[] = {
      {"", std::nullopt},
      {"password=' CC3D '", PasswordHash(LegacyPasswordHash{0xCC3D})},
      {"password='0000'", PasswordHash(LegacyPasswordHash{0})},
      {"password='xyz'", PasswordHash(IteratedPasswordHash{})},
      {"password='12345'", PasswordHash(IteratedPasswordHash{})},
      {"password=''", PasswordHash(IteratedPasswordHash{})},
      {"algorithmName='SHA-512' hashValue='aGFzaA==' saltValue='c2FsdA==' spinCount='100000' password='CC3D'",
       PasswordHash(IteratedPasswordHash{"SHA-512", "aGFzaA==", "c2FsdA==", 100000})},
      {"hashValue='aGFzaA==' spinCount='-1'", PasswordHash(IteratedPasswordHash{"", "aGFzaA==", "", 0})},
      {"algorithmName='SHA-1'", PasswordHash(IteratedPasswordHash{"SHA-1", "", "", 0})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_password_hash(xml(std::string("<p ") + c.attrs + "/>"), ""), c.expected) << c.attrs;
  }
  // With a prefix only the prefixed attributes count: the plain algorithmName='other' must not
  // replace SHA-512.
  const auto workbook = read_password_hash(
      xml("<workbookProtection workbookAlgorithmName='SHA-512' workbookHashValue='h' workbookSaltValue='s' "
          "workbookSpinCount='7' algorithmName='other'/>"),
      "workbook");
  EXPECT_EQ(workbook, PasswordHash(IteratedPasswordHash{"SHA-512", "h", "s", 7}));
  EXPECT_EQ(read_password_hash(xml("<workbookProtection workbookPassword='ABCD'/>"), "workbook"),
            PasswordHash(LegacyPasswordHash{0xABCD}));
}

// A password alone does not switch protection on. The first two reads use one sheet and must both
// leave it unprotected before the third sets it.
TEST(SheetProtection, OnlyATrueSheetAttributeProtects) {
  model::Sheet sheet("S");
  read_sheet_protection(xml("<sheetProtection sheet='0' password='CC3D'/>"), sheet);
  read_sheet_protection(xml("<sheetProtection password='CC3D'/>"), sheet);
  EXPECT_FALSE(sheet.protection);

  read_sheet_protection(xml("<sheetProtection sheet='1'/>"), sheet);
  ASSERT_TRUE(sheet.protection);
  model::SheetProtection locked;  // selecting allowed, everything else not
  EXPECT_EQ(*sheet.protection, locked);
}

// In the file a 1 means the action is locked, while the model stores whether it is allowed, so
// each value is turned round: selectLockedCells="1" gives select_locked false and sort="0" gives
// sort true. It also shows "true" being accepted for the sheet attribute.
TEST(SheetProtection, FlagsAreTheNegationOfTheirAttributes) {
  model::Sheet sheet("S");
  read_sheet_protection(xml(R"(<sheetProtection sheet="true" password="CC3D" selectLockedCells="1"
      selectUnlockedCells="1" formatCells="0" formatColumns="0" formatRows="0" insertColumns="0" insertRows="0"
      deleteColumns="0" deleteRows="0" sort="0" autoFilter="0"/>)"),
                        sheet);
  ASSERT_TRUE(sheet.protection);
  const model::SheetProtection& p = *sheet.protection;
  EXPECT_EQ(p.password, model::PasswordHash(model::LegacyPasswordHash{0xCC3D}));
  // A legacy password fills only the password field; password_hash stays unset.
  EXPECT_EQ(p.password_hash, std::nullopt);
  EXPECT_FALSE(p.select_locked);
  EXPECT_FALSE(p.select_unlocked);
  for (bool allowed : {p.format_cells, p.format_columns, p.format_rows, p.insert_columns, p.insert_rows,
                       p.delete_columns, p.delete_rows, p.sort, p.autofilter}) {
    EXPECT_TRUE(allowed);
  }
}

// A range list is split at its blanks, giving two ranges for the first entry. The third entry has
// no readable range and is dropped whole, name included.
TEST(ProtectedRanges, AppendsEachRangeWithItsPassword) {
  model::Sheet sheet("S");
  read_protected_ranges(xml(R"(<protectedRanges>
      <protectedRange name="Inputs" sqref="A1:B2 D4" password="CC3D" securityDescriptor="O:WD"/>
      <protectedRange sqref="C3" algorithmName="SHA-512" hashValue="h" saltValue="s" spinCount="100000"/>
      <protectedRange name="None" sqref="bad"/>
    </protectedRanges>)"),
                        sheet);
  // Must stop the test on a wrong count, because the entries are indexed below.
  ASSERT_EQ(sheet.edit_ranges.size(), 2u);
  EXPECT_EQ(sheet.edit_ranges[0],
            (model::EditRange{"Inputs",
                              {*core::RangeRef::parse_a1("A1:B2"), *core::RangeRef::parse_a1("D4")},
                              model::PasswordHash(model::LegacyPasswordHash{0xCC3D}),
                              "O:WD"}));
  // A missing name becomes an empty string, whereas a missing security descriptor stays unset.
  EXPECT_EQ(sheet.edit_ranges[1],
            (model::EditRange{"",
                              {*core::RangeRef::parse_a1("C3")},
                              model::PasswordHash(model::IteratedPasswordHash{"SHA-512", "h", "s", 100000}),
                              std::nullopt}));
}

}  // namespace
}  // namespace hyperlink_protection_reader_test
}  // namespace tabloom::io::xlsx
