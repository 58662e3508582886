// Sheet protection, allow-edit ranges and password attributes as written,
// and read back into equal records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feature_test_util.h"
#include "io/xlsx/internal/sheet_features.h"
#include "io/xlsx/write/internal/sheet_feature_writers.h"

namespace tabloom::io::xlsx {
namespace protection_writer_test {
namespace {

using testing::xml;

// Protection records are turned into XML text and compared with exact strings, then sent through
// the writer and the reader together and compared as records. The exact strings are needed because
// a round trip alone would also pass if both sides shared the same mistake. The iterated hash
// built here serves both kinds of test.
model::PasswordHash iterated() {
  return model::PasswordHash(model::IteratedPasswordHash{"SHA-512", "aGFzaA==", "c2FsdA==", 100000});
}

// A prefix also capitalises the attribute name after it, so password becomes workbookPassword. The
// short hash is written as four upper-case hex digits with leading zeros, 0x00AB giving 00AB.
// Every attribute starts with a blank, so the result can be appended directly to an open tag.
TEST(ProtectionWriter, PasswordAttributesFollowThePrefix) {
  struct Case {
    model::PasswordHash hash;
    std::string prefix;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {model::PasswordHash(model::LegacyPasswordHash{0x00AB}), "", R"( password="00AB")"},
      {model::PasswordHash(model::LegacyPasswordHash{0xCC3D}), "workbook", R"( workbookPassword="CC3D")"},
      {iterated(), "",
       R"( algorithmName="SHA-512" hashValue="aGFzaA==" saltValue="c2FsdA==" spinCount="100000")"},
      {iterated(), "workbook",
       R"( workbookAlgorithmName="SHA-512" workbookHashValue="aGFzaA==" workbookSaltValue="c2FsdA==")"
       R"( workbookSpinCount="100000")"},
  };
  for (const Case& c : cases) EXPECT_EQ(write_password_attributes(c.hash, c.prefix), c.expected);
}

// The file marks what is locked while the record marks what is allowed, so the values are
// inverted: sort = true is written as sort="0", and select_locked = false as
// selectLockedCells="1". Permissions left at their default are not written at all.
TEST(ProtectionWriter, SheetProtectionListsWhatStaysAllowed) {
  model::Sheet sheet("S");
  // A sheet without a protection record gives no element, which differs from a record with default
  // values.
  EXPECT_EQ(write_sheet_protection(sheet), "");
  sheet.protection = model::SheetProtection{};
  EXPECT_EQ(write_sheet_protection(sheet), R"(<sheetProtection sheet="1" objects="1" scenarios="1"/>)");
  sheet.protection->sort = true;
  sheet.protection->autofilter = true;
  EXPECT_EQ(write_sheet_protection(sheet),
            R"(<sheetProtection sheet="1" objects="1" scenarios="1" sort="0" autoFilter="0"/>)");
  // Starting from a new record removes the sort and filter permissions set above, which would
  // otherwise appear in the next string.
  sheet.protection = model::SheetProtection{};
  sheet.protection->select_locked = false;
  sheet.protection->select_unlocked = false;
  sheet.protection->password = model::PasswordHash(model::LegacyPasswordHash{0x1});
  EXPECT_EQ(write_sheet_protection(sheet),
            R"(<sheetProtection sheet="1" objects="1" scenarios="1" selectLockedCells="1" )"
            R"(selectUnlockedCells="1" password="0001"/>)");
}

// A range entry without cells is skipped, and when no entry is left the enclosing element is
// omitted too. The empty entry stays in the list for the second check, so it must also be skipped
// beside a valid one.
TEST(ProtectionWriter, ProtectedRangesNeedRanges) {
  model::Sheet sheet("S");
  sheet.edit_ranges.push_back(model::EditRange{"Empty", {}, std::nullopt, std::nullopt});
  EXPECT_EQ(write_protected_ranges(sheet), "");
  sheet.edit_ranges.push_back(
      model::EditRange{"A \"b\"",
                       {*core::RangeRef::parse_a1("A1:B2"), *core::RangeRef::parse_a1("D4")},
                       std::nullopt,
                       "O:WDG:WD"});
  // Areas are joined by a blank, and a single cell is written as D4 rather than D4:D4. Quotes in
  // the name have to be escaped because it is an attribute value.
  EXPECT_EQ(write_protected_ranges(sheet),
            R"(<protectedRanges><protectedRange name="A &quot;b&quot;" sqref="A1:B2 D4" )"
            R"(securityDescriptor="O:WDG:WD"/></protectedRanges>)");
}

TEST(ProtectionWriter, TheReaderGivesTheRecordsBack) {
  // The first record keeps all defaults. The others spread the permissions and both kinds of
  // password among them, so a flag read back under the wrong name makes some record unequal.
  std::vector<model::SheetProtection> protections(4);
  protections[1].password = iterated();
  protections[1].format_cells = protections[1].insert_rows = protections[1].delete_columns = true;
  protections[2].select_locked = false;
  protections[2].format_columns = protections[2].format_rows = protections[2].insert_columns = true;
  protections[2].delete_rows = protections[2].sort = protections[2].autofilter = true;
  protections[2].password = model::PasswordHash(model::LegacyPasswordHash{0xFFFF});
  protections[3].select_unlocked = false;
  for (const model::SheetProtection& protection : protections) {
    model::Sheet written("S");
    written.protection = protection;
    // These entries cover plain cells, whole columns and whole rows, a name that needs escaping,
    // and a range with both a password and a descriptor next to one with neither.
    written.edit_ranges = {
        {"Plain", {*core::RangeRef::parse_a1("C3:C9")}, std::nullopt, std::nullopt},
        {"Many <&>",
         {*core::RangeRef::parse_a1("A:B"), *core::RangeRef::parse_a1("4:5")},
         iterated(),
         "D:(A;;FA)"},
    };
    // The reader fills a new sheet, so anything found in it must have come from the XML.
    model::Sheet read("S");
    read_sheet_protection(xml(write_sheet_protection(written)), read);
    read_protected_ranges(xml(write_protected_ranges(written)), read);
    EXPECT_EQ(read.protection, written.protection);
    EXPECT_EQ(read.edit_ranges, written.edit_ranges);
  }
}

}  // namespace
}  // namespace protection_writer_test
}  // namespace tabloom::io::xlsx
