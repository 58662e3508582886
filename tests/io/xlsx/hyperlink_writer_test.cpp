// Cell hyperlinks as written: external targets through relationships,
// places in the workbook as locations, and the reader giving them back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feature_test_util.h"
#include "io/xlsx/internal/sheet_features.h"
#include "io/xlsx/write/internal/sheet_feature_writers.h"

namespace tabloom::io::xlsx {
namespace hyperlink_writer_test {
namespace {

using testing::PackageContext;
using testing::xml;

// Puts all links on one sheet, which becomes index 0 in the workbook. Cell texts must be valid A1
// references, since the parse result is dereferenced unchecked.
model::Workbook workbook_with(const std::vector<std::pair<std::string, model::Hyperlink>>& links) {
  model::Workbook workbook = model::Workbook::without_sheets();
  model::Sheet sheet("Links");
  for (const auto& [cell, link] : links) sheet.hyperlinks.emplace(*core::CellRef::parse_a1(cell), link);
  workbook.push_sheet(std::move(sheet));
  return workbook;
}

model::Hyperlink link(std::string target, bool external = false) {
  return model::Hyperlink{std::move(target), std::nullopt, external};
}

// For each target, checks both the element text and the relationship that must, or must not, go
// with it.
TEST(HyperlinkWriter, SortsTargetsIntoRelationshipsAndLocations) {
  struct Case {
    const char* what;
    model::Hyperlink link;
    std::string element;
    std::string relationship_target;
  };
  const std::vector<Case> cases = {
      {"a web address with a fragment", link(" https://example.com/a?b=1&c=2#part "),
       R"(<hyperlink ref="B2" r:id="rId1" location="part"/>)", "https://example.com/a?b=1&c=2"},
      {"mail scheme in upper case", link("MAILTO:someone@example.com"),
       R"(<hyperlink ref="B2" r:id="rId1"/>)", "MAILTO:someone@example.com"},
      {"a network path", link(R"(\\server\share\file.xlsx)"), R"(<hyperlink ref="B2" r:id="rId1"/>)",
       R"(\\server\share\file.xlsx)"},
      {"a file scheme", link("File:///tmp/a.txt"), R"(<hyperlink ref="B2" r:id="rId1"/>)",
       "File:///tmp/a.txt"},
      {"flagged external, starting with #", link("#frag", true), R"(<hyperlink ref="B2" r:id="rId1"/>)",
       "#frag"},
      {"a place in the workbook", link("##'My Sheet'!A1"),
       R"(<hyperlink ref="B2" location="'My Sheet'!A1" display="'My Sheet'!A1"/>)", ""},
      {"a tooltip with quotes", model::Hyperlink{"Sheet2!C3", "say \"go\"", false},
       R"(<hyperlink ref="B2" location="Sheet2!C3" display="Sheet2!C3" tooltip="say &quot;go&quot;"/>)", ""},
      {"a screen tip without a target", model::Hyperlink{"", "Sort on ID", false},
       R"(<hyperlink ref="B2" tooltip="Sort on ID"/>)", ""},
  };
  for (const Case& c : cases) {
    // A new set for each case, so that the id starts again at rId1, as the expected elements
    // require.
    Relationships relationships;
    EXPECT_EQ(write_hyperlinks(workbook_with({{"B2", c.link}}), 0, relationships),
              "<hyperlinks>" + c.element + "</hyperlinks>")
        << c.what;
    // An empty expected target means the link must not have added a relationship at all.
    if (c.relationship_target.empty()) {
      EXPECT_TRUE(relationships.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(relationships.entries().size(), 1u) << c.what;
    const RelationshipEntry& entry = relationships.entries()[0];
    EXPECT_EQ(entry.target, c.relationship_target) << c.what;
    EXPECT_TRUE(entry.external) << c.what;
    EXPECT_EQ(entry.type, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink");
  }
}

// Nothing to write gives an empty string, not an empty hyperlinks element. That holds for a target
// of blanks without a tooltip, a sheet without links, and sheet index 3 in a workbook of one
// sheet.
TEST(HyperlinkWriter, BlankTargetsAreNotWritten) {
  Relationships relationships;
  EXPECT_EQ(write_hyperlinks(workbook_with({{"A1", link("  \t")}}), 0, relationships), "");
  EXPECT_EQ(write_hyperlinks(workbook_with({}), 0, relationships), "");
  EXPECT_EQ(write_hyperlinks(workbook_with({{"A1", link("x")}}), 3, relationships), "");
  EXPECT_TRUE(relationships.empty());
}

// The links cover characters that need escaping, a fragment that is split off on writing and
// joined again on reading (D9), and the last cell of a sheet, XFD1048576.
TEST(HyperlinkWriter, TheReaderGivesTheLinksBack) {
  const std::vector<std::pair<std::string, model::Hyperlink>> links = {
      {"A1", model::Hyperlink{"https://example.com/x?a=1&b=<2>", "web \"tip\"", true}},
      {"C1", model::Hyperlink{"mailto:a@example.com", std::nullopt, true}},
      {"B4", model::Hyperlink{"Sheet2!A1:B2", "inside", false}},
      {"D9", model::Hyperlink{"https://example.com/page#section-2", std::nullopt, true}},
      {"XFD1048576", model::Hyperlink{"Named_Range", std::nullopt, false}},
  };
  const model::Workbook workbook = workbook_with(links);
  Relationships relationships;
  // The text must begin with exactly <hyperlinks>, 12 characters, because substr(12) below cuts
  // that tag off to put in one that declares the r prefix. An attribute added to the written tag
  // would break this.
  const std::string text = write_hyperlinks(workbook, 0, relationships);
  std::vector<package::Relationship> read_relationships;
  // Turns the writer's entries into the form the reader takes; the ids must carry over unchanged,
  // as the elements refer to them.
  for (const RelationshipEntry& entry : relationships.entries()) {
    read_relationships.push_back(
        package::Relationship{entry.id, entry.type, "hyperlink", entry.target, entry.target, entry.external});
  }
  PackageContext fixture;
  model::Sheet read("Links");
  // The worksheet declares the relationship prefix; the element alone does not.
  const std::string declared =
      "<hyperlinks xmlns:r=\"" + std::string(testing::kRelNs) + "\">" + text.substr(12);
  read_hyperlinks(fixture.context(), "Links", xml(declared), read_relationships, read);
  EXPECT_EQ(read.hyperlinks, workbook.sheet(0)->hyperlinks);
  EXPECT_TRUE(fixture.warnings().empty());
}

}  // namespace
}  // namespace hyperlink_writer_test
}  // namespace tabloom::io::xlsx
