// Conditional formats as written: priorities, the rule kinds with their
// generated formulas, thresholds, solid data bars and their extension, and
// the reader giving every kind back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "feature_test_util.h"
#include "io/xlsx/internal/cf_extension.h"
#include "io/xlsx/internal/sheet_features.h"
#include "io/xlsx/write/internal/sheet_feature_parts.h"
#include "io/xlsx/write/internal/sheet_feature_writers.h"

namespace tabloom::io::xlsx {
namespace cond_format_writer_test {
namespace {

using testing::PackageContext;
using testing::xml;

// The parse result is dereferenced without a check, so the text must be a valid A1 reference. The
// tests pass cells, areas, whole columns such as B:D and whole rows such as 3:7.
core::RangeRef range(std::string_view a1) { return *core::RangeRef::parse_a1(a1); }

// Makes a format with exactly one range. Tests that need several ranges push more afterwards, and
// tests that need none clear the list.
model::CondFormat format(model::CfRule rule, std::string_view first_range = "A1:B5",
                         std::uint32_t priority = 1) {
  model::CondFormat f;
  f.ranges = {range(first_range)};
  f.rule = std::move(rule);
  f.priority = priority;
  return f;
}

model::Style bold() {
  model::Style style;
  style.font.bold = true;
  return style;
}

// Writes one rule into a new PackageWriter, so the list of differential formats starts empty on
// each call. That is why the styled rules expected from this helper carry dxfId="0". The priority
// in the text comes from the separate argument 1 and not from the format.
std::string rule_text(const model::CfRule& rule, std::string_view first_range = "A1:B5") {
  PackageWriter package;
  return write_conditional_formats(format(rule, first_range), 1, package);
}

TEST(CondFormatWriter, PrioritiesFollowAStableSort) {
  // The stored priorities 5, 5, 2 become 2, 3, 1: the format with 2 ranks first, and the two with
  // 5 keep their list order. An unstable sort could swap those two and change which rule applies
  // first.
  std::vector<model::CondFormat> formats = {format(model::cf::Duplicate{}, "A1", 5),
                                            format(model::cf::Unique{}, "A1", 5),
                                            format(model::cf::Blanks{}, "A1", 2)};
  EXPECT_EQ(cf_written_priorities(formats), (std::vector<std::uint32_t>{2, 3, 1}));

  // A format without ranges keeps its number, so the written ones show a gap.
  model::Sheet sheet("S");
  sheet.cond_formats = {format(model::cf::Duplicate{}, "A1", 1), format(model::cf::Unique{}, "A1", 2),
                        format(model::cf::Errors{}, "A1", 3)};
  // Only the ranges go, while the format stays in the list and is still counted in the ranking.
  // The two written rules therefore carry priorities 1 and 3. Both have a default style, so they
  // share dxfId 0.
  sheet.cond_formats[1].ranges.clear();
  PackageWriter package;
  const std::string text = write_conditional_formatting(sheet, package);
  EXPECT_EQ(
      text,
      R"(<conditionalFormatting sqref="A1"><cfRule type="duplicateValues" dxfId="0" priority="1">)"
      R"(</cfRule></conditionalFormatting><conditionalFormatting sqref="A1"><cfRule type="containsErrors" )"
      R"(dxfId="0" priority="3"><formula>ISERROR(A1)</formula></cfRule></conditionalFormatting>)");
}

TEST(CondFormatWriter, SqrefJoinsTheRangesInA1Form) {
  // Dollar signs are dropped, a single cell is written without a colon, and whole columns and rows
  // keep their short form instead of being spelled out to the sheet's edge. An empty list gives
  // empty text.
  EXPECT_EQ(sqref_text({range("$A$1:B5"), range("D2"), range("B:D"), range("3:7")}), "A1:B5 D2 B:D 3:7");
  EXPECT_EQ(sqref_text({}), "");
}

// Each kind that can carry a style is written with the range C3:D9, so the generated formulas must
// refer to C3, the top left cell of the first range. An empty style still gets an index.
TEST(CondFormatWriter, WritesEachStyledKind) {
  using namespace model::cf;
  struct Case {
    model::CfRule rule;
    std::string expected;
  };
  // The number of formulas follows the stored operands and not the operator: Between without a
  // second operand writes one, Equal with a second writes two. A leading equals sign is removed.
  // Quotes in searched text are escaped in two ways, as &quot; in the text attribute and doubled
  // inside the formula's string. Flags and numbers at their default are left out, so a plain
  // AboveAverage has no attributes of its own, while the below-average one writes
  // aboveAverage="0".
  const std::vector<Case> cases = {
      {CellIs{model::CfOperator::Between, "1", std::nullopt, {}},
       R"(<cfRule type="cellIs" dxfId="0" priority="1" operator="between"><formula>1</formula></cfRule>)"},
      {CellIs{model::CfOperator::Equal, "=\"a\"", "2", {}},
       R"(<cfRule type="cellIs" dxfId="0" priority="1" operator="equal"><formula>"a"</formula>)"
       R"(<formula>2</formula></cfRule>)"},
      {Expression{"$A1>B$2", {}},
       R"(<cfRule type="expression" dxfId="0" priority="1"><formula>$A1&gt;B$2</formula></cfRule>)"},
      {ContainsText{"say \"hi\"", {}},
       R"(<cfRule type="containsText" dxfId="0" priority="1" operator="containsText" text="say &quot;hi&quot;">)"
       R"(<formula>NOT(ISERROR(SEARCH("say ""hi""",C3)))</formula></cfRule>)"},
      {NotContainsText{"x", {}},
       R"(<cfRule type="notContainsText" dxfId="0" priority="1" operator="notContains" text="x">)"
       R"(<formula>ISERROR(SEARCH("x",C3))</formula></cfRule>)"},
      {BeginsWith{"ab", {}},
       R"(<cfRule type="beginsWith" dxfId="0" priority="1" operator="beginsWith" text="ab">)"
       R"(<formula>LEFT(C3,LEN("ab"))="ab"</formula></cfRule>)"},
      {EndsWith{"z", {}}, R"(<cfRule type="endsWith" dxfId="0" priority="1" operator="endsWith" text="z">)"
                          R"(<formula>RIGHT(C3,LEN("z"))="z"</formula></cfRule>)"},
      {Blanks{},
       R"(<cfRule type="containsBlanks" dxfId="0" priority="1"><formula>LEN(TRIM(C3))=0</formula></cfRule>)"},
      {NoBlanks{},
       R"(<cfRule type="notContainsBlanks" dxfId="0" priority="1"><formula>LEN(TRIM(C3))&gt;0</formula></cfRule>)"},
      {NoErrors{},
       R"(<cfRule type="notContainsErrors" dxfId="0" priority="1"><formula>NOT(ISERROR(C3))</formula></cfRule>)"},
      {Unique{}, R"(<cfRule type="uniqueValues" dxfId="0" priority="1"></cfRule>)"},
      {Top10{true, true, 10, {}},
       R"(<cfRule type="top10" dxfId="0" priority="1" percent="1" bottom="1" rank="10"></cfRule>)"},
      {Top10{false, false, 3, {}}, R"(<cfRule type="top10" dxfId="0" priority="1" rank="3"></cfRule>)"},
      {AboveAverage{true, true, 2, {}},
       R"(<cfRule type="aboveAverage" dxfId="0" priority="1" aboveAverage="0" equalAverage="1" stdDev="2">)"
       R"(</cfRule>)"},
      {AboveAverage{false, false, 0, {}}, R"(<cfRule type="aboveAverage" dxfId="0" priority="1"></cfRule>)"},
  };
  for (const Case& c : cases) EXPECT_EQ(rule_text(c.rule, "C3:D9"), c.expected);
}

// The period name is matched without regard to case when the formula is chosen, as "Today" shows,
// but the timePeriod attribute repeats the name as it was stored.
TEST(CondFormatWriter, TimePeriodsChooseTheirFormula) {
  // The week formulas count from Sunday, as WEEKDAY does by default. On a Wednesday WEEKDAY gives
  // 4, so lastWeek accepts dates 4 to 10 days back, Saturday to Sunday. thisWeek accepts up to 3
  // days either way, and nextWeek 4 to 10 days ahead. The comparison signs stand here already
  // escaped, because the formulas are compared as XML text.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"today", "FLOOR(A1,1)=TODAY()"},
      {"Today", "FLOOR(A1,1)=TODAY()"},
      {"yesterday", "FLOOR(A1,1)=TODAY()-1"},
      {"tomorrow", "FLOOR(A1,1)=TODAY()+1"},
      {"last7Days", "AND(TODAY()-FLOOR(A1,1)&lt;=6,FLOOR(A1,1)&lt;=TODAY())"},
      {"thisMonth", "AND(MONTH(A1)=MONTH(TODAY()),YEAR(A1)=YEAR(TODAY()))"},
      {"lastMonth", "AND(MONTH(A1)=MONTH(EDATE(TODAY(),0-1)),YEAR(A1)=YEAR(EDATE(TODAY(),0-1)))"},
      {"nextMonth", "AND(MONTH(A1)=MONTH(EDATE(TODAY(),0+1)),YEAR(A1)=YEAR(EDATE(TODAY(),0+1)))"},
      {"thisWeek",
       "AND(TODAY()-ROUNDDOWN(A1,0)&lt;=WEEKDAY(TODAY())-1,ROUNDDOWN(A1,0)-TODAY()&lt;=7-WEEKDAY(TODAY()))"},
      {"lastWeek",
       "AND(TODAY()-ROUNDDOWN(A1,0)&gt;=(WEEKDAY(TODAY())),TODAY()-ROUNDDOWN(A1,0)&lt;(WEEKDAY(TODAY())+7))"},
      {"nextWeek",
       "AND(ROUNDDOWN(A1,0)-TODAY()&gt;(7-WEEKDAY(TODAY())),ROUNDDOWN(A1,0)-TODAY()&lt;(15-WEEKDAY(TODAY()))"
       ")"},
  };
  for (const auto& [period, formula] : cases) {
    EXPECT_EQ(rule_text(model::cf::TimePeriod{period, {}}),
              R"(<cfRule type="timePeriod" dxfId="0" priority="1" timePeriod=")" + period + R"("><formula>)" +
                  formula + "</formula></cfRule>")
        << period;
  }
}

// These kinds hold no differential format, so unlike the styled ones their cfRule has no dxfId.
TEST(CondFormatWriter, WritesScalesBarsAndIcons) {
  using namespace model::cf;
  using model::CfValueKind;
  struct Case {
    model::CfRule rule;
    std::string expected;
  };
  // In a colour scale all thresholds come before all colours. An automatic colour stays automatic
  // there, but a data bar needs a concrete one and gets FF638EC6. A solid bar also carries an
  // extension id built from its priority, which ties it to its entry in the sheet's extension.
  // Icon sets need one threshold per icon: four values for five icons get a leading 0 percent,
  // while two values or none are replaced by even steps, such as 0, 33, 67 for three icons.
  const std::vector<Case> cases = {
      {ColorScale{{{CfValueKind::min(), model::Color::automatic()},
                   {CfValueKind::percentile(50), model::Color::from_rgb_value(0xABCDEF)},
                   {CfValueKind::max(), model::Color::theme(3, 0)}}},
       R"(<cfRule type="colorScale" priority="1"><colorScale><cfvo type="min"/><cfvo type="percentile" val="50"/>)"
       R"(<cfvo type="max"/><color auto="1"/><color rgb="FFABCDEF"/><color theme="3"/></colorScale></cfRule>)"},
      {DataBar{CfValueKind::num(0.25), CfValueKind::from_formula("=MAX($A:$A)"), model::Color::automatic(),
               true, false},
       R"(<cfRule type="dataBar" priority="1"><dataBar showValue="0"><cfvo type="num" val="0.25"/>)"
       R"x(<cfvo type="formula" val="MAX($A:$A)"/><color rgb="FF638EC6"/></dataBar></cfRule>)x"},
      {DataBar{CfValueKind::min(), CfValueKind::max(), model::Color::from_rgb_value(0x00FF00), false, true},
       R"(<cfRule type="dataBar" priority="1"><dataBar><cfvo type="min"/><cfvo type="max"/>)"
       R"(<color rgb="FF00FF00"/></dataBar><extLst><ext uri="{B025F937-C7B1-47D3-B67F-A62EFF666E3E}" )"
       R"(xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main">)"
       R"(<x14:id>{00000000-0000-0000-0000-000000000001}</x14:id></ext></extLst></cfRule>)"},
      {IconSet{"5Quarters",
               {CfValueKind::num(1), CfValueKind::num(2), CfValueKind::num(3), CfValueKind::num(4)},
               true,
               false},
       R"(<cfRule type="iconSet" priority="1"><iconSet iconSet="5Quarters" reverse="1" showValue="0">)"
       R"(<cfvo type="percent" val="0"/><cfvo type="num" val="1"/><cfvo type="num" val="2"/>)"
       R"(<cfvo type="num" val="3"/><cfvo type="num" val="4"/></iconSet></cfRule>)"},
      {IconSet{"5Quarters", {CfValueKind::num(1), CfValueKind::num(2)}, false, true},
       R"(<cfRule type="iconSet" priority="1"><iconSet iconSet="5Quarters"><cfvo type="percent" val="0"/>)"
       R"(<cfvo type="percent" val="20"/><cfvo type="percent" val="40"/><cfvo type="percent" val="60"/>)"
       R"(<cfvo type="percent" val="80"/></iconSet></cfRule>)"},
      {IconSet{"3Arrows", {}, false, true},
       R"(<cfRule type="iconSet" priority="1"><iconSet iconSet="3Arrows"><cfvo type="percent" val="0"/>)"
       R"(<cfvo type="percent" val="33"/><cfvo type="percent" val="67"/></iconSet></cfRule>)"},
  };
  for (const Case& c : cases) EXPECT_EQ(rule_text(c.rule), c.expected);
}

TEST(CondFormatWriter, StopIfTrueAndSharedDifferentialFormats) {
  // One package serves all the writes in this test, so its list of differential formats grows
  // across them. The bold style, written first, takes index 0.
  PackageWriter package;
  model::CondFormat first = format(model::cf::Duplicate{bold()});
  first.stop_if_true = true;
  EXPECT_EQ(write_conditional_formats(first, 4, package),
            R"(<cfRule type="duplicateValues" dxfId="0" priority="4" stopIfTrue="1"></cfRule>)");
  // A colour scale adds nothing to the list of differential formats, so the next new style still
  // gets index 1. With no stops the inner element is written empty, and stopIfTrue is kept for
  // this kind too.
  model::CondFormat scale = format(model::cf::ColorScale{});
  scale.stop_if_true = true;
  EXPECT_EQ(write_conditional_formats(scale, 2, package),
            R"(<cfRule type="colorScale" priority="2" stopIfTrue="1"><colorScale></colorScale></cfRule>)");
  // The same style on another sheet of the save takes the same index.
  model::Sheet other("Other");
  other.cond_formats = {format(model::cf::Unique{}), format(model::cf::Errors{bold()}, "A1", 2)};
  const std::string text = write_conditional_formatting(other, package);
  EXPECT_NE(text.find(R"(type="uniqueValues" dxfId="1")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(type="containsErrors" dxfId="0")"), std::string::npos) << text;
  // Three styled rules leave two entries, in the order of first use: bold from the first write and
  // the default style from the second sheet. A duplicate entry here would mean that equal styles
  // are no longer shared.
  EXPECT_EQ(package.dxfs, (std::vector<model::Style>{bold(), model::Style{}}));
}

TEST(CondFormatWriter, ThresholdsAndIdentifiers) {
  using model::CfValueKind;
  // The main part keeps a threshold's value in the val attribute, where quotes must be escaped.
  // The x14 form puts it in an xm:f child instead, and min has no value in either.
  EXPECT_EQ(write_cfvo(CfValueKind::percent(12.5)), R"(<cfvo type="percent" val="12.5"/>)");
  EXPECT_EQ(write_cfvo(CfValueKind::from_formula("\"a\"&B1")),
            R"(<cfvo type="formula" val="&quot;a&quot;&amp;B1"/>)");
  EXPECT_EQ(write_x14_cfvo(CfValueKind::min()), R"(<x14:cfvo type="min"/>)");
  EXPECT_EQ(write_x14_cfvo(CfValueKind::num(1e20)), R"(<x14:cfvo type="num"><xm:f>1E20</xm:f></x14:cfvo>)");
  EXPECT_EQ(write_x14_cfvo(CfValueKind::from_formula("A1<B1")),
            R"(<x14:cfvo type="formula"><xm:f>A1&lt;B1</xm:f></x14:cfvo>)");
  EXPECT_EQ(x14_rule_id(3), "{00000000-0000-0000-0000-000000000003}");
  // The identifier holds the priority in decimal, padded with zeros to the twelve digits of the
  // last group. The largest 32-bit value has ten digits, so it still fits.
  EXPECT_EQ(x14_rule_id(4294967295u), "{00000000-0000-0000-0000-004294967295}");
  // Each of the two quotes in the input is doubled, which gives four, and the enclosing pair makes
  // six.
  EXPECT_EQ(quote_formula_text("\"\""), "\"\"\"\"\"\"");
  EXPECT_EQ(cf_operator_name(model::CfOperator::GreaterOrEqual), "greaterThanOrEqual");
}

TEST(CondFormatWriter, SolidBarsGetTheSheetExtension) {
  model::Sheet sheet("S");
  // A default bar is a gradient one, which the main part can express in full, so no extension text
  // is written at all, not even an empty wrapper.
  sheet.cond_formats = {format(model::cf::DataBar{}, "A1:A9", 7)};
  EXPECT_EQ(write_cf_extension(sheet), "");
  model::cf::DataBar solid;
  solid.gradient = false;
  solid.min = model::CfValueKind::num(2);
  sheet.cond_formats.push_back(format(solid, "B1:B9", 3));
  // This format has the lowest priority number but no range. It gets no entry of its own, yet it
  // still takes rank 1. The solid bar with stored priority 3 thus becomes rank 2 and the gradient
  // bar with 7 becomes rank 3, which explains the id ending in 2. The ids must follow the same
  // ranking as the main part, or the two entries would not match.
  model::CondFormat without_range = format(solid, "C1", 1);
  without_range.ranges.clear();
  sheet.cond_formats.push_back(without_range);
  EXPECT_EQ(
      write_cf_extension(sheet),
      R"(<ext uri="{78C0D931-6437-407d-A8A1-0F90B4350D7D}" )"
      R"(xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main" )"
      R"(xmlns:xm="http://schemas.microsoft.com/office/excel/2006/main"><x14:conditionalFormattings>)"
      R"(<x14:conditionalFormatting><x14:cfRule type="dataBar" id="{00000000-0000-0000-0000-000000000002}">)"
      R"(<x14:dataBar gradient="0"><x14:cfvo type="num"><xm:f>2</xm:f></x14:cfvo><x14:cfvo type="max"/>)"
      R"(</x14:dataBar></x14:cfRule><xm:sqref>B1:B9</xm:sqref></x14:conditionalFormatting>)"
      R"(</x14:conditionalFormattings></ext>)");
}

// An icon set the 2007 list lacks, and a rule read from a file's extension
// alone, are written in the extension alone, with their thresholds,
// formulas and differential format there; the reader gives them back.
TEST(CondFormatWriter, RulesOfTheExtensionAloneAreWrittenThere) {
  model::Style fill;
  fill.fill = model::Fill::solid(model::Color::from_rgb_value(0xFFC7CE));
  model::Sheet sheet("S");
  using model::CfValueKind;
  const std::vector<CfValueKind> thirds = {CfValueKind::percent(0), CfValueKind::percent(33),
                                           CfValueKind::percent(67)};
  // Only the duplicate rule belongs in the main part. The icon set goes to the extension because
  // of its name alone, and the expression because of the record attached to it below.
  sheet.cond_formats = {format(model::cf::IconSet{"3Stars", thirds, true, false}, "A1:A9", 3),
                        format(model::cf::Expression{"Key!B3=\"#\"", fill}, "B3:C4", 1),
                        format(model::cf::Duplicate{bold()}, "D1", 2)};
  CfExtensionRecord alone;
  alone.only_in_extension = true;
  sheet.cond_formats[1].file_extension = std::make_shared<const CfExtensionRecord>(alone);
  PackageWriter package;
  const std::string main = write_conditional_formatting(sheet, package);
  EXPECT_EQ(main.find("iconSet"), std::string::npos);
  EXPECT_EQ(main.find("expression"), std::string::npos);
  EXPECT_NE(main.find("duplicateValues"), std::string::npos);
  const std::string extension = write_cf_extension(sheet);
  EXPECT_NE(extension.find(R"(<x14:cfRule type="iconSet" priority="3" id="{00000000-0000-0000-0000-000000000003}">)"
                           R"(<x14:iconSet iconSet="3Stars" reverse="1" showValue="0"><x14:cfvo type="percent"><xm:f>0</xm:f>)"
                           R"(</x14:cfvo><x14:cfvo type="percent"><xm:f>33</xm:f></x14:cfvo><x14:cfvo type="percent">)"
                           R"(<xm:f>67</xm:f></x14:cfvo></x14:iconSet></x14:cfRule><xm:sqref>A1:A9</xm:sqref>)"),
            std::string::npos)
      << extension;
  // A rule that exists only in the extension cannot point into the shared list by index, so its
  // style is written in full in an x14:dxf element after the formula.
  EXPECT_NE(extension.find(R"(<x14:cfRule type="expression" priority="1" id="{00000000-0000-0000-0000-000000000001}">)"
                           R"(<xm:f>Key!B3="#"</xm:f><x14:dxf>)"),
            std::string::npos)
      << extension;

  PackageContext fixture;
  model::Sheet read("S");
  const package::XmlElement root = xml("<worksheet>" + main + "<extLst>" + extension + "</extLst></worksheet>");
  // The main part is read first and the extension adds to the same sheet afterwards. The duplicate
  // rule therefore lands at index 0, the icon set at 1 and the expression at 2, which is the order
  // the checks below rely on.
  for (const package::XmlElement& element : root.children_named("conditionalFormatting"))
    read_conditional_formatting(fixture.context(), element, read);
  fixture.context().dxfs = package.dxfs;
  read_worksheet_ext_list(fixture.context(), *root.child("extLst"), read);
  EXPECT_TRUE(fixture.warnings().empty());
  ASSERT_EQ(read.cond_formats.size(), 3u);
  EXPECT_EQ(read.cond_formats[1].rule, sheet.cond_formats[0].rule);
  EXPECT_EQ(read.cond_formats[1].priority, 3u);
  EXPECT_EQ(read.cond_formats[2], sheet.cond_formats[1]);
  // The icon set had no record when it was written. Reading attaches one that marks the rule as
  // living in the extension alone, so saving again would keep it there.
  const CfExtensionRecord* icons = cf_extension_of(read.cond_formats[1]);
  ASSERT_NE(icons, nullptr);
  EXPECT_TRUE(icons->only_in_extension);
}

TEST(CondFormatWriter, TheReaderGivesEveryKindBack) {
  using namespace model::cf;
  using model::CfValueKind;
  model::Style fill;
  fill.fill = model::Fill::solid(model::Color::from_rgb_value(0xFFC7CE));
  // The values are chosen to come back unchanged: the colours are explicit and the icon set has
  // all four thresholds. An automatic bar colour or a short threshold list would be filled in by
  // the writer and would then differ from the source.
  const std::vector<model::CfRule> rules = {
      CellIs{model::CfOperator::NotBetween, "1", "10", bold()},
      CellIs{model::CfOperator::LessOrEqual, "$B$1", std::nullopt, fill},
      Expression{"AND(A1>0,A1<10)", bold()},
      ContainsText{"a \"quoted\" <text>", fill},
      NotContainsText{"no", {}},
      BeginsWith{"pre", bold()},
      EndsWith{"post", fill},
      Blanks{bold()},
      NoBlanks{fill},
      Errors{{}},
      NoErrors{bold()},
      Duplicate{fill},
      Unique{bold()},
      Top10{true, false, 5, fill},
      AboveAverage{true, false, 3, bold()},
      TimePeriod{"lastWeek", fill},
      ColorScale{{{CfValueKind::min(), model::Color::from_rgb_value(0xF8696B)},
                  {CfValueKind::percent(33.5), model::Color::theme(5, 0)},
                  {CfValueKind::from_formula("$Z$1"), model::Color::from_rgb_value(0x63BE7B)}}},
      DataBar{CfValueKind::percentile(10), CfValueKind::num(-2.5), model::Color::from_rgb_value(0x5A8AC6),
              true, false},
      DataBar{CfValueKind::min(), CfValueKind::max(), model::Color::from_rgb_value(0xFF0000), false, true},
      IconSet{"4Rating",
              {CfValueKind::percent(0), CfValueKind::num(5), CfValueKind::percentile(50),
               CfValueKind::from_formula("$C$1")},
              true,
              false},
  };
  model::Sheet written("S");
  for (std::size_t i = 0; i < rules.size(); ++i) {
    // Priorities run from 1 upwards in list order, so the written ranks equal the stored numbers
    // and whole formats can be compared. Ranges alternate between an area and a whole column,
    // which moves the cell that generated formulas refer to.
    model::CondFormat f = format(rules[i], i % 2 == 0 ? "C3:D9" : "A:A", static_cast<std::uint32_t>(i + 1));
    f.stop_if_true = i % 3 == 0;
    if (i == 4) f.ranges.push_back(range("F1:F2"));
    written.cond_formats.push_back(std::move(f));
  }
  PackageWriter package;
  const std::string text = write_conditional_formatting(written, package);
  PackageContext fixture;
  // Rules in the main part name their style only by index, so the reader needs the list that the
  // writer collected to give the styles back.
  fixture.context().dxfs = package.dxfs;
  model::Sheet read("S");
  const package::XmlElement root =
      xml("<worksheet>" + text + "<extLst>" + write_cf_extension(written) + "</extLst></worksheet>");
  for (const package::XmlElement& element : root.children_named("conditionalFormatting")) {
    read_conditional_formatting(fixture.context(), element, read);
  }
  read_worksheet_ext_list(fixture.context(), *root.child("extLst"), read);
  EXPECT_TRUE(fixture.warnings().empty());
  // The solid bar appears in both the main part and the extension. Equal counts show that its
  // extension entry is joined to the rule already read and does not become a second format.
  ASSERT_EQ(read.cond_formats.size(), written.cond_formats.size());
  for (std::size_t i = 0; i < written.cond_formats.size(); ++i) {
    EXPECT_EQ(read.cond_formats[i], written.cond_formats[i]) << i;
  }
}

}  // namespace
}  // namespace cond_format_writer_test
}  // namespace tabloom::io::xlsx
