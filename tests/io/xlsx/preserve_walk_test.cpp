// The preservation budget built from the content types, and the walk that
// keeps the graph of parts behind relationships: dedup, cycles, depth, part
// and byte limits, modelled kinds, missing parts and all-or-nothing keeping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/xlsx/preserve/internal/passthrough.h"
#include "preserve_test_util.h"

namespace tabloom::io::xlsx {
namespace preserve_walk_test {
namespace {

using testing::content_types_xml;
using testing::OpenedPackage;
using testing::part_names;
using testing::PartList;
using testing::rels_xml;

// A budget tells two reasons for keeping nothing apart: strict is set only for a Strict package,
// while missing or damaged content types merely clear preserve.
TEST(PassthroughBudget, StrictOrMissingContentTypesKeepNothing) {
  struct Case {
    const char* label;
    PartList parts;
    bool preserve;
    bool strict;
  };
  // This type holds "://", so rels_xml writes it unchanged. Only the namespace differs from the
  // transitional root; the last segment and the target are the same.
  const std::string strict_root =
      rels_xml({{"rId1", "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument",
                 "xl/workbook.xml"}});
  const std::string plain_root = rels_xml({{"rId1", "officeDocument", "xl/workbook.xml"}});
  const Case cases[] = {
      {"transitional",
       {{"[Content_Types].xml", content_types_xml()}, {"_rels/.rels", plain_root}},
       true,
       false},
      {"strict", {{"[Content_Types].xml", content_types_xml()}, {"_rels/.rels", strict_root}}, false, true},
      {"no content types", {{"_rels/.rels", plain_root}}, false, false},
      {"damaged content types",
       {{"[Content_Types].xml", "<Types><Default"}, {"_rels/.rels", plain_root}},
       false,
       false},
  };
  for (const Case& c : cases) {
    OpenedPackage opened(c.parts);
    const PassthroughBudget budget = read_passthrough_budget(opened.context());
    EXPECT_EQ(budget.preserve, c.preserve) << c.label;
    EXPECT_EQ(budget.strict, c.strict) << c.label;
    // The allowances, 256 MiB and 4,096 parts, are filled in even when preserve is false, so a
    // caller has to test preserve and cannot go by what remains.
    EXPECT_EQ(budget.remaining_bytes, 268'435'456u) << c.label;
    EXPECT_EQ(budget.remaining_parts, 4'096u) << c.label;
  }
}

// The package has no root relationships part, and preserve is still true: readable content types
// are enough when nothing marks the package as Strict.
TEST(PassthroughBudget, ContentTypesFromOverridesThenLowerCasedDefaults) {
  OpenedPackage opened(
      {{"[Content_Types].xml", content_types_xml({{"/customXml/Item1.xml", "application/custom"}})}});
  const PassthroughBudget budget = read_passthrough_budget(opened.context());
  ASSERT_TRUE(budget.preserve);
  // The override is declared as /customXml/Item1.xml. Lookup drops the leading slash and ignores
  // case, and the override beats the xml default, which would have given application/xml.
  EXPECT_EQ(part_content_type(budget, "customxml/item1.xml"), "application/custom");
  EXPECT_EQ(part_content_type(budget, "xl/media/IMAGE1.PNG"), "image/png");
  // No override names this part, so its extension decides.
  EXPECT_EQ(part_content_type(budget, "customXml/item2.xml"), "application/xml");
  // Without an extension, or with one that has no default, there is no type to write back; the
  // walk refuses such a part.
  EXPECT_EQ(part_content_type(budget, "xl/noextension"), std::nullopt);
  EXPECT_EQ(part_content_type(budget, "xl/a.unknown"), std::nullopt);
}

// The answer is true only if the target is inside the package, its kind is one the model handles
// itself, and the caller has not allowed that kind.
TEST(ModelledKinds, OnlyInternalModelledKindsOutsideTheAllowedListRefer) {
  EXPECT_TRUE(refers_to_unallowed_kind({}, testing::make_relationship("r", "styles", "xl/styles.xml")));
  // Kinds are compared without regard to case, both here and against the allowed list, where CHART
  // admits chart.
  EXPECT_TRUE(refers_to_unallowed_kind({}, testing::make_relationship("r", "Worksheet", "xl/s.xml")));
  EXPECT_FALSE(refers_to_unallowed_kind({"CHART"}, testing::make_relationship("r", "chart", "xl/c.xml")));
  // An external target brings no part along, so even a modelled kind is harmless there.
  EXPECT_FALSE(refers_to_unallowed_kind({}, testing::make_relationship("r", "styles", "http://x", true)));
  EXPECT_FALSE(
      refers_to_unallowed_kind({}, testing::make_relationship("r", "customXml", "customXml/item1.xml")));
}

// customXml/item1.xml -> customXml/itemProps1.xml, and the item also reached
// from a second root; itemProps points back at the item (a cycle).
PartList custom_xml_package() {
  // The two part bodies are 7 and 8 bytes long. The budget tests rely on this sum of 15, so a
  // change to either text changes their numbers.
  return {
      {"[Content_Types].xml", content_types_xml()},
      {"customXml/item1.xml", "<root/>"},
      {"customXml/_rels/item1.xml.rels", testing::rels_xml({{"rId1", "customXmlProps", "itemProps1.xml"}})},
      {"customXml/itemProps1.xml", "<props/>"},
      {"customXml/_rels/itemProps1.xml.rels", testing::rels_xml({{"rId1", "customXml", "item1.xml"}})}};
}

// The names already kept are carried from one call to the next, which is what stops both the cycle
// and a second copy of a shared part.
TEST(WalkRelatedParts, CycleKeepsEachPartOnceAndSharedPartsStandOnce) {
  OpenedPackage opened(custom_xml_package());
  PassthroughBudget budget = read_passthrough_budget(opened.context());
  Passthrough record;
  KeptNameSet kept;
  const Relationship first = testing::make_relationship("rId1", "customXml", "customXml/item1.xml");
  const Relationship second = testing::make_relationship("rId2", "customXml", "customXml/itemProps1.xml");
  // Starting at the item, this walk already brings in itemProps1. The next call has that very part
  // as its root and therefore adds only a relationship.
  ASSERT_TRUE(keep_related_parts(budget, opened.context(), record, {first}, kept).ok());
  ASSERT_TRUE(keep_related_parts(budget, opened.context(), record, {second}, kept).ok());
  EXPECT_EQ(part_names(record),
            (std::vector<std::string>{"customXml/item1.xml", "customXml/itemProps1.xml"}));
  EXPECT_EQ(record.relationships, (std::vector<Relationship>{first, second}));
  EXPECT_EQ(record.parts[0].content_type, "application/xml");
  ASSERT_EQ(record.parts[0].relationships.size(), 1u);
  EXPECT_EQ(record.parts[0].relationships[0].target, "customXml/itemProps1.xml");
  // Two parts were paid for once each, 4,096 - 2, although two walks reached them.
  EXPECT_EQ(budget.remaining_parts, 4'094u);
  // Only the bytes of the parts are charged, 7 for the item and 8 for its properties; their
  // relationship parts cost nothing.
  EXPECT_EQ(budget.remaining_bytes, 268'435'456u - 7 - 8);
  // The same root again adds neither parts nor a second equal relationship.
  ASSERT_TRUE(keep_related_parts(budget, opened.context(), record, {first}, kept).ok());
  EXPECT_EQ(record.parts.size(), 2u);
  EXPECT_EQ(record.relationships.size(), 2u);
}

// A chain a0 -> a1 -> ... -> a{length}.
PartList chain_package(int length) {
  // The chain has length links and so length + 1 parts; the last part gets no relationships part,
  // which ends the walk.
  PartList parts = {{"[Content_Types].xml", content_types_xml()}};
  for (int i = 0; i <= length; ++i) {
    parts.emplace_back("c/a" + std::to_string(i) + ".xml", "<a/>");
    if (i < length) {
      parts.emplace_back("c/_rels/a" + std::to_string(i) + ".xml.rels",
                         rels_xml({{"rId1", "customXml", "a" + std::to_string(i + 1) + ".xml"}}));
    }
  }
  return parts;
}

// The root stands at level 0, so a chain of 16 links reaches level 16 and yields 17 parts. One
// more link is refused as a whole instead of being cut off at the limit.
TEST(WalkRelatedParts, ChainsDeeperThanSixteenLevelsAreRefused) {
  for (const int length : {16, 17}) {
    OpenedPackage opened(chain_package(length));
    PassthroughBudget budget = read_passthrough_budget(opened.context());
    auto parts = walk_related_parts(budget, opened.context(),
                                    testing::make_relationship("r", "customXml", "c/a0.xml"), {}, {});
    if (length == 16) {
      ASSERT_TRUE(parts.ok()) << parts.error();
      EXPECT_EQ(parts->size(), 17u);
    } else {
      ASSERT_FALSE(parts.ok());
      EXPECT_EQ(parts.error(), "its relationships are nested too deeply");
      // The parts visited before the refusal are not charged, so a graph that fails leaves the
      // full allowance to the next one.
      EXPECT_EQ(budget.remaining_parts, 4'096u);
    }
  }
}

// Each case starts from a budget of its own, so its numbers do not depend on the cases before it.
TEST(WalkRelatedParts, RefusalsNameTheirReason) {
  PartList parts = custom_xml_package();
  parts.emplace_back("x/links.xml", "<l/>");
  // The styles part does not exist in this package, yet the expected reason is the kind and not a
  // missing part: kinds are checked before parts are looked up.
  parts.emplace_back("x/_rels/links.xml.rels", rels_xml({{"rId1", "styles", "../xl/styles.xml"}}));
  parts.emplace_back("x/ext.xml", "<l/>");
  // An external link inside a part does not prevent keeping it, and the link's target adds no part
  // to the count.
  parts.emplace_back("x/_rels/ext.xml.rels", rels_xml({{"rId1", "hyperlink", "http://example.com/", true}}));
  // The extension qqq has no default and no override, so the part is present but its type is
  // unknown.
  parts.emplace_back("x/notype.qqq", "q");
  parts.emplace_back("x/bad.xml", "<l/>");
  parts.emplace_back("x/_rels/bad.xml.rels", "<Relationships><Relationship");
  OpenedPackage opened(parts);
  struct Case {
    Relationship root;
    std::uint64_t remaining_bytes;
    std::uint64_t remaining_parts;
    // A non-empty text is compared in full, so the wording is part of what is tested.
    std::string error;  // empty: kept
    std::size_t kept_parts = 0;
  };
  // The item and its properties need 7 + 8 = 15 bytes, so 15 is just enough and 14 is not;
  // likewise one remaining part cannot hold the two. An external root needs no budget at all and
  // succeeds with zero parts.
  const Case cases[] = {
      {testing::make_relationship("r", "customXml", "x/links.xml"), 1000, 100, "it refers to styles"},
      {testing::make_relationship("r", "styles", "xl/styles.xml"), 1000, 100, "it refers to styles"},
      {testing::make_relationship("r", "customXml", "x/absent.xml"), 1000, 100, "x/absent.xml is missing"},
      {testing::make_relationship("r", "customXml", "x/notype.qqq"), 1000, 100,
       "x/notype.qqq has no content type"},
      {testing::make_relationship("r", "customXml", "customXml/item1.xml"), 14, 100, "it is too large"},
      {testing::make_relationship("r", "customXml", "customXml/item1.xml"), 15, 100, "", 2},
      {testing::make_relationship("r", "customXml", "customXml/item1.xml"), 1000, 1, "it has too many parts"},
      {testing::make_relationship("r", "customXml", "x/ext.xml"), 1000, 100, "", 1},
      {testing::make_relationship("r", "customXml", "http://example.com/data.xml", true), 0, 0, "", 0},
  };
  for (const Case& c : cases) {
    PassthroughBudget budget = read_passthrough_budget(opened.context());
    budget.remaining_bytes = c.remaining_bytes;
    budget.remaining_parts = c.remaining_parts;
    auto result = walk_related_parts(budget, opened.context(), c.root, {}, {});
    if (c.error.empty()) {
      ASSERT_TRUE(result.ok()) << c.root.target << ": " << result.error();
      EXPECT_EQ(result->size(), c.kept_parts) << c.root.target;
    } else {
      ASSERT_FALSE(result.ok()) << c.root.target;
      EXPECT_EQ(result.error(), c.error) << c.root.target;
      // The walk charges the budget only once it has succeeded.
      EXPECT_EQ(budget.remaining_bytes, c.remaining_bytes) << "a refused walk takes nothing";
    }
  }
  // Checked apart from the table because the message continues with the parser's own text, so only
  // the leading part name can be compared.
  PassthroughBudget budget = read_passthrough_budget(opened.context());
  auto damaged = walk_related_parts(budget, opened.context(),
                                    testing::make_relationship("r", "customXml", "x/bad.xml"), {}, {});
  ASSERT_FALSE(damaged.ok());
  EXPECT_EQ(damaged.error().rfind("x/_rels/bad.xml.rels: ", 0), 0u) << damaged.error();
}

// One byte over 64 MiB is still far below the 256 MiB allowance. The refusal therefore comes from
// the package layer's limit for a single part, and its message is passed on instead of "it is too
// large".
TEST(WalkRelatedParts, APartOverSixtyFourMebibytesGivesThePackageLayerText) {
  PartList parts = {{"[Content_Types].xml", content_types_xml()},
                    {"customXml/big.xml", std::string(67'108'865, ' ')}};
  OpenedPackage opened(parts);
  PassthroughBudget budget = read_passthrough_budget(opened.context());
  auto result = walk_related_parts(budget, opened.context(),
                                   testing::make_relationship("r", "customXml", "customXml/big.xml"), {}, {});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "customXml/big.xml expands to 67108865 bytes");
}

// The roots of one call stand or fall together: the first graph is complete, but the missing
// second target keeps both out of the record and out of the kept names.
TEST(KeepRelatedParts, AllRootsOrNone) {
  OpenedPackage opened(custom_xml_package());
  PassthroughBudget budget = read_passthrough_budget(opened.context());
  Passthrough record;
  KeptNameSet kept;
  auto result = keep_related_parts(budget, opened.context(), record,
                                   {testing::make_relationship("rId1", "customXml", "customXml/item1.xml"),
                                    testing::make_relationship("rId2", "customXml", "customXml/absent.xml")},
                                   kept);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "customXml/absent.xml is missing");
  EXPECT_TRUE(record.empty());
  EXPECT_TRUE(kept.empty());
  // The budget of the first root's walk stays taken.
  EXPECT_EQ(budget.remaining_parts, 4'094u);
  // An empty record is shared as a null handle, so "nothing kept" has a single form and callers
  // can test the handle alone.
  EXPECT_EQ(share_passthrough(std::move(record)), nullptr);
}

// Handles are compared through the records behind them, so two separately shared but equal records
// count as the same.
TEST(Passthrough, SharedRecordsCompareByContent) {
  Passthrough a;
  a.fragments.push_back({"fileVersion", "<fileVersion/>"});
  // The copy has to be made before a is moved into its handle.
  Passthrough b = a;
  const model::OpaqueRef ra = share_passthrough(std::move(a));
  const model::OpaqueRef rb = share_passthrough(std::move(b));
  ASSERT_NE(ra, nullptr);
  EXPECT_TRUE(model::same_opaque(ra, rb));
  Passthrough c;
  c.fragments.push_back({"fileVersion", "<fileVersion appName=\"x\"/>"});
  EXPECT_FALSE(model::same_opaque(ra, share_passthrough(std::move(c))));
  ASSERT_NE(passthrough_of(ra), nullptr);
  // The typed record can be read back from the opaque handle, and its fragments are counted by
  // element name.
  EXPECT_EQ(passthrough_of(ra)->fragment_count("fileVersion"), 1u);
}

}  // namespace
}  // namespace preserve_walk_test
}  // namespace tabloom::io::xlsx
