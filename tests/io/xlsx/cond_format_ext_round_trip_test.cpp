// A workbook whose conditional formats live partly or wholly in the
// worksheet's 2010 extension (a crossword grid coloured from another sheet,
// the icon sets the 2007 list lacks, a data bar with border, axis and
// negative-bar colours) opened and saved: the saved worksheet holds every
// rule again, read from its XML, and LibreOffice reads the bar's settings
// and the icon sets from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../oracle_programs.h"
#include "cf_extension_fixture.h"
#include "io/xlsx/workbook_reader.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "package/xml/element.h"
#include "xlsx_test_util.h"

namespace tabloom::io::xlsx {
namespace cond_format_ext_round_trip_test {
namespace {

namespace fs = std::filesystem;
using package::XmlElement;

// Unpacks the package on each call and returns a copy of the part's text. A missing part gives
// empty text, which then fails where it is parsed or searched.
std::string part_text(const std::string& package_bytes, std::string_view name) {
  for (const auto& [part, text] : testing::unzip_package(testing::as_bytes(package_bytes))) {
    if (part == name) return text;
  }
  return {};
}

// A parse failure is recorded and an empty element returned, so the lookups that follow find
// nothing instead of reading an absent value.
XmlElement parsed(const std::string& text) {
  auto root = XmlElement::parse(text);
  EXPECT_TRUE(root.ok());
  return root.ok() ? std::move(root).value() : XmlElement{};
}

// The extension rules of a worksheet, with the cells each covers.
struct ExtensionRule {
  // Points into the parsed worksheet, so that tree has to outlive the rule and stay unchanged.
  const XmlElement* rule;
  std::string sqref;
};
// Walks extLst, ext, conditionalFormattings and conditionalFormatting down to the cfRule elements.
// The result points into the worksheet passed in, so never call it with a temporary. blocks is
// reset first and then counts the ext entries that hold conditional formats.
std::vector<ExtensionRule> extension_rules(const XmlElement& worksheet, std::size_t& blocks) {
  std::vector<ExtensionRule> out;
  blocks = 0;
  const XmlElement* list = worksheet.child("extLst");
  if (list == nullptr) return out;
  for (const XmlElement& ext : list->children_named("ext")) {
    const XmlElement* formats = ext.child("conditionalFormattings");
    // Other features keep their own ext entries in the same list; those are neither searched nor
    // counted.
    if (formats == nullptr) continue;
    ++blocks;
    for (const XmlElement& format : formats->children_named("conditionalFormatting")) {
      // In the extension form the cells are a child element, not an attribute as in the main part,
      // and the rules of one conditionalFormatting share them.
      const XmlElement* sqref = format.child("sqref");
      for (const XmlElement& rule : format.children_named("cfRule"))
        out.push_back({&rule, sqref == nullptr ? std::string() : sqref->text});
    }
  }
  return out;
}

// Gives the first rule of the type, or null. Empty icons accept a rule of that type whatever its
// set; otherwise the set's name must match too. The pointer refers into the vector, which must
// stay alive.
const ExtensionRule* rule_of(const std::vector<ExtensionRule>& rules, std::string_view type, std::string_view icons) {
  for (const ExtensionRule& r : rules) {
    if (r.rule->attr("type") != type) continue;
    const XmlElement* set = r.rule->child("iconSet");
    if (!icons.empty() && (set == nullptr || set->attr("iconSet") != icons)) continue;
    return &r;
  }
  return nullptr;
}

// Carries one pass through the reader and the writer. bytes stays empty when either step fails.
struct Saved {
  model::Workbook read;
  std::vector<std::string> warnings;
  std::string bytes;
};

Saved open_and_save(const std::string& source) {
  Saved out;
  auto read = read_xlsx_package(testing::as_bytes(source), nullptr);
  EXPECT_TRUE(read.ok());
  // The workbook of a failed read must not be touched, so the empty result goes back and the
  // recorded failure marks the test.
  if (!read.ok()) return out;
  out.read = std::move(read->workbook);
  out.warnings = read->warnings.texts();
  auto written = write_xlsx_package(out.read, PackageKind::Xlsx);
  EXPECT_TRUE(written.ok()) << written.error().message();
  if (written.ok()) out.bytes.assign(written->begin(), written->end());
  return out;
}

TEST(CondFormatExtensionRoundTrip, EveryRuleOfTheExtensionIsSavedAgain) {
  const Saved saved = open_and_save(testing::cf_extension_package());
  // Warnings about other features are let through; only one that mentions conditional formats
  // would mean that a rule was not understood.
  for (const std::string& warning : saved.warnings)
    EXPECT_EQ(warning.find("conditional format"), std::string::npos) << warning;
  // The grid, the bar and three icon sets. The bar has an entry in both the main part and the
  // extension, yet it must count as one format.
  ASSERT_EQ(saved.read.sheet(0)->cond_formats.size(), 5u);

  const XmlElement sheet = parsed(part_text(saved.bytes, "xl/worksheets/sheet1.xml"));
  // The main part holds the bar's 2007 rule alone, naming its extension entry.
  std::vector<const XmlElement*> main_rules;
  for (const XmlElement& format : sheet.children_named("conditionalFormatting")) {
    EXPECT_EQ(format.attr("sqref"), "D1:D5");
    for (const XmlElement& rule : format.children_named("cfRule")) main_rules.push_back(&rule);
  }
  ASSERT_EQ(main_rules.size(), 1u);
  EXPECT_EQ(main_rules[0]->attr("type"), "dataBar");
  // This id is the link between the two halves of the bar: its text has to equal the id attribute
  // of the rule in the extension, checked further down.
  const XmlElement* bar_id = main_rules[0]->child_path({"extLst", "ext", "id"});
  ASSERT_NE(bar_id, nullptr);

  std::size_t blocks = 0;
  const std::vector<ExtensionRule> rules = extension_rules(sheet, blocks);
  EXPECT_EQ(blocks, 1u);  // kept once: not also as an unread extension record
  ASSERT_EQ(rules.size(), 5u);

  const ExtensionRule* grid = rule_of(rules, "expression", "");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->sqref, "B3:C4");
  ASSERT_NE(grid->rule->child("f"), nullptr);
  // The formula reads a cell on the sheet Key, and that reference must survive both passes
  // unchanged.
  EXPECT_EQ(grid->rule->child("f")->text, "Key!B3=\"#\"");
  // An extension rule holds its format inline in a dxf element, so the colour is checked here and
  // not through an index into the styles part.
  const XmlElement* fill = grid->rule->child_path({"dxf", "fill", "patternFill", "bgColor"});
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->attr("rgb"), "FF000000");

  const ExtensionRule* bar = rule_of(rules, "dataBar", "");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->rule->attr("id"), bar_id->text);
  const XmlElement* body = bar->rule->child("dataBar");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->attr("border"), "1");
  EXPECT_EQ(body->attr("axisPosition"), "middle");
  EXPECT_EQ(body->attr("negativeBarBorderColorSameAsPositive"), "0");
  std::vector<std::string> children;
  // Turns each child into its name plus its type or, where it has none, its rgb value, such as
  // "cfvo autoMin" or "axisColor FF0000CC". One comparison then covers the values and also the
  // order of the children, which the schema fixes.
  for (const XmlElement& child : body->children) children.push_back(child.name + " " + std::string(child.attr("type").value_or(child.attr("rgb").value_or(""))));
  EXPECT_EQ(children, (std::vector<std::string>{"cfvo autoMin", "cfvo autoMax", "borderColor FF112233",
                                                "negativeFillColor FFAA0000", "negativeBorderColor FF00BB00",
                                                "axisColor FF0000CC"}));

  for (const char* icons : {"3Stars", "3Triangles", "5Boxes"}) {
    const ExtensionRule* rule = rule_of(rules, "iconSet", icons);
    ASSERT_NE(rule, nullptr) << icons;
    EXPECT_NE(rule->rule->attr("priority"), std::nullopt) << icons;
  }
  const XmlElement* stars = rule_of(rules, "iconSet", "3Stars")->rule->child("iconSet");
  std::vector<std::string> gte;
  // A dash stands for a missing gte. The middle point alone carries "0", which makes its threshold
  // exclusive; if the writer dropped it, a value equal to the threshold would change its icon.
  for (const XmlElement& cfvo : stars->children_named("cfvo")) gte.emplace_back(cfvo.attr("gte").value_or("-"));
  EXPECT_EQ(gte, (std::vector<std::string>{"-", "0", "-"}));

  // Read again, the saved workbook holds the same rules with what they kept.
  auto again = read_xlsx_package(testing::as_bytes(saved.bytes), nullptr);
  ASSERT_TRUE(again.ok());
  // Comparing the models catches a loss that the XML checks above do not look for, since it covers
  // each field the formats compare by.
  EXPECT_EQ(again->workbook.sheet(0)->cond_formats, saved.read.sheet(0)->cond_formats);
}

TEST(CondFormatExtensionRoundTrip, LibreOfficeReadsTheBarAndIconsSaved) {
  const std::optional<fs::path> soffice = oracle::find_on_path("soffice");
  // Skipping ends the test here, so machines without the program report a skip and not a failure.
  if (!soffice) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  const Saved saved = open_and_save(testing::cf_extension_package());
  // Converting to ods shows what another program understood of the saved bytes: the settings it
  // read come out again as attributes in content.xml.
  const std::string ods = oracle::libreoffice_converted(*soffice, saved.bytes, "ods");
  ASSERT_FALSE(ods.empty()) << "LibreOffice wrote no ods";
  const std::string content = part_text(ods, "content.xml");
  // Colours appear there in lower case and without the alpha byte, so FFAA0000 in the worksheet is
  // looked for as #aa0000.
  for (const char* shown : {R"(calcext:icon-set-type="3Stars")", R"(calcext:icon-set-type="3Triangles")",
                            R"(calcext:icon-set-type="5Boxes")", R"(calcext:negative-color="#aa0000")",
                            R"(calcext:axis-color="#0000cc")", R"(calcext:axis-position="middle")"}) {
    EXPECT_NE(content.find(shown), std::string::npos) << shown;
  }
}

}  // namespace
}  // namespace cond_format_ext_round_trip_test
}  // namespace tabloom::io::xlsx
