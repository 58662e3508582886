// Conditional-format and data-validation elements: rule kinds, value
// points, ranges, operators and the formula texts they carry.
#include <gtest/gtest.h>

#include <string>

#include "feature_test_util.h"
#include "io/xlsx/internal/sheet_features.h"

namespace tabloom::io::xlsx {
namespace cond_format_reader_test {
namespace {

using testing::PackageContext;
using testing::xml;

// Dereferences the parse result directly, so the text must be a valid range; a single cell such as
// C3 counts as one.
core::RangeRef range(std::string_view a1) { return *core::RangeRef::parse_a1(a1); }

// Serves as the format at index 0 of the dxfs table, so a rule with dxfId="0" should come back
// with exactly this style.
model::Style red_fill() {
  model::Style style;
  style.fill = model::Fill::solid(model::Color::from_rgb_value(0xFF0000));
  return style;
}

// Reads into a new sheet on each call, so positions and counts start at zero, while warnings keep
// adding up in the fixture that is passed in.
std::vector<model::CondFormat> read_rules(PackageContext& fixture, std::string_view text) {
  model::Sheet sheet("S");
  read_conditional_formatting(fixture.context(), xml(text), sheet);
  return sheet.cond_formats;
}

TEST(ParseSqref, KeepsTheWordsThatAreRanges) {
  EXPECT_EQ(parse_sqref(std::nullopt), std::vector<core::RangeRef>{});
  // Spaces, tabs and line breaks all separate words, and runs of them give no empty entries. "bad"
  // is dropped without losing its neighbours, $ signs are ignored, and whole columns and rows are
  // accepted.
  EXPECT_EQ(
      parse_sqref(" A1:B2\tC3 \n bad $D$4:E5 A:A 2:3 "),
      (std::vector<core::RangeRef>{range("A1:B2"), range("C3"), range("D4:E5"), range("A:A"), range("2:3")}));
}

TEST(CfOperator, UnknownNamesAreBetween) {
  // The last two rows hold the rule for an empty or unknown name: both fall back to Between.
  const std::pair<std::string_view, model::CfOperator> cases[] = {
      {"between", model::CfOperator::Between},
      {"notBetween", model::CfOperator::NotBetween},
      {"equal", model::CfOperator::Equal},
      {"notEqual", model::CfOperator::NotEqual},
      {"greaterThan", model::CfOperator::Greater},
      {"lessThan", model::CfOperator::Less},
      {"greaterThanOrEqual", model::CfOperator::GreaterOrEqual},
      {"lessThanOrEqual", model::CfOperator::LessOrEqual},
      {"", model::CfOperator::Between},
      {"foo", model::CfOperator::Between},
  };
  for (const auto& [name, op] : cases) EXPECT_EQ(cf_operator(name), op) << name;
}

TEST(ConditionalFormatting, EachRuleBecomesAFormatOverTheSameRanges) {
  PackageContext fixture;
  // The table has one entry, so dxfId="9" points past it and the second rule ends up with a
  // default style instead of being dropped.
  fixture.context().dxfs = {red_fill()};
  const auto formats = read_rules(fixture, R"(<conditionalFormatting sqref="A1:A5 C1">
      <cfRule type="cellIs" dxfId="0" priority="2" operator="between" stopIfTrue="1">
        <formula> 1 </formula><formula>_xlfn.CONCAT(1,2)</formula></cfRule>
      <cfRule type="expression" dxfId="9" priority="1"><formula>=$A1&gt;_xlfn.STDEV.S($A:$A)</formula></cfRule>
    </conditionalFormatting>)");
  ASSERT_EQ(formats.size(), 2u);
  const std::vector<core::RangeRef> ranges = {range("A1:A5"), range("C1")};
  // The two rules share one sqref, and each format gets the complete list of ranges. The formats
  // stay in document order: the rule with priority 2 comes first.
  EXPECT_EQ(formats[0].ranges, ranges);
  EXPECT_EQ(formats[1].ranges, ranges);
  // The spaces around the first formula are trimmed, and the _xlfn. prefix, which marks newer
  // functions in the file, is removed.
  EXPECT_EQ(formats[0].rule,
            model::CfRule(model::cf::CellIs{model::CfOperator::Between, "1", "CONCAT(1,2)", red_fill()}));
  EXPECT_EQ(formats[0].priority, 2u);
  EXPECT_TRUE(formats[0].stop_if_true);
  // A leading = is dropped, and the prefix also goes when it stands in the middle of a formula, as
  // in $A1>STDEV.S($A:$A).
  EXPECT_EQ(formats[1].rule, model::CfRule(model::cf::Expression{"$A1>STDEV.S($A:$A)", model::Style{}}));
  EXPECT_EQ(formats[1].priority, 1u);
  EXPECT_FALSE(formats[1].stop_if_true);
}

TEST(ConditionalFormatting, StyleRulesAndTheirAttributes) {
  PackageContext fixture;
  fixture.context().dxfs = {red_fill()};
  // Pairs a rule that sets its attributes with a bare one of the same type, so that the defaults
  // are seen next to the values. The first rule has an unknown operator and falls back to Between.
  const auto formats = read_rules(fixture, R"(<conditionalFormatting sqref="B2">
      <cfRule type="cellIs" operator="foo" dxfId="0"><formula>3</formula></cfRule>
      <cfRule type="containsText" text="ab" dxfId="0"/>
      <cfRule type="notContainsText"/>
      <cfRule type="beginsWith" text="x"/>
      <cfRule type="endsWith" text="y"/>
      <cfRule type="containsBlanks"/><cfRule type="notContainsBlanks"/>
      <cfRule type="containsErrors"/><cfRule type="notContainsErrors"/>
      <cfRule type="duplicateValues"/><cfRule type="uniqueValues"/>
      <cfRule type="top10" bottom="1" percent="1" rank="5"/><cfRule type="top10"/>
      <cfRule type="aboveAverage" aboveAverage="0" equalAverage="1" stdDev="7"/><cfRule type="aboveAverage"/>
      <cfRule type="timePeriod" timePeriod="lastWeek"/><cfRule type="timePeriod"/>
    </conditionalFormatting>)");
  namespace cf = model::cf;
  // What bare elements give: empty text, rank 10, zero deviations and "today". stdDev="7" is
  // limited to 3, and aboveAverage="0" sets the first flag, which therefore stands for below the
  // average.
  const std::vector<model::CfRule> expected = {
      cf::CellIs{model::CfOperator::Between, "3", std::nullopt, red_fill()},
      cf::ContainsText{"ab", red_fill()},
      cf::NotContainsText{"", {}},
      cf::BeginsWith{"x", {}},
      cf::EndsWith{"y", {}},
      cf::Blanks{},
      cf::NoBlanks{},
      cf::Errors{},
      cf::NoErrors{},
      cf::Duplicate{},
      cf::Unique{},
      cf::Top10{true, true, 5, {}},
      cf::Top10{false, false, 10, {}},
      cf::AboveAverage{true, true, 3, {}},
      cf::AboveAverage{false, false, 0, {}},
      cf::TimePeriod{"lastWeek", {}},
      cf::TimePeriod{"today", {}},
  };
  // Stops before the loop if the counts differ, because the loop indexes both lists by the same
  // number.
  ASSERT_EQ(formats.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(formats[i].rule, expected[i]) << i;
    // None of these rules states a priority, and a missing one reads as 0.
    EXPECT_EQ(formats[i].priority, 0u);
  }
}

TEST(ConditionalFormatting, ScalesBarsAndIconSets) {
  PackageContext fixture;
  // The raw string needs the xml delimiter: the AGGREGATE formula contains a closing parenthesis
  // followed by a quote, which would end a plain raw string.
  const auto formats = read_rules(fixture, R"xml(<conditionalFormatting sqref="A1:A9">
      <cfRule type="colorScale" priority="1"><colorScale>
        <cfvo type="min"/><cfvo type="percentile" val="50"/><cfvo type="max"/>
        <color rgb="FFFF0000"/><color theme="4"/></colorScale></cfRule>
      <cfRule type="dataBar" priority="2"><dataBar showValue="0"><cfvo type="autoMin"/><cfvo type="num" val="$B$1"/>
        <color rgb="FF638EC6"/></dataBar></cfRule>
      <cfRule type="dataBar" priority="3"><dataBar/></cfRule>
      <cfRule type="iconSet" priority="4"><iconSet iconSet="3Arrows" reverse="1" showValue="0">
        <cfvo type="percent" val="0"/><cfvo type="percent" val="33"/><cfvo type="formula" val="_xlfn.AGGREGATE(1,2)"/></iconSet></cfRule>
      <cfRule type="iconSet" priority="5"><iconSet/></cfRule>
      <cfRule type="colorScale" priority="6"/>
      <cfRule type="dataBar" priority="7"/>
      <cfRule type="iconSet" priority="8"/>
    </conditionalFormatting>)xml");
  // Eight rules go in. The last three lack the element that describes their scale, bar or icons
  // and are left out; an empty element, as in rules 3 and 5, is enough to be kept.
  ASSERT_EQ(formats.size(), 5u);
  using model::CfValueKind;
  namespace cf = model::cf;
  // Three value points but two colours: points and colours pair up in order and the pairing stops
  // with the shorter list, so the max point falls away.
  EXPECT_EQ(formats[0].rule,
            model::CfRule(cf::ColorScale{{{CfValueKind::min(), model::Color::from_rgb_value(0xFF0000)},
                                          {CfValueKind::percentile(50), model::Color::theme(4, 0)}}}));
  // An automatic end point is kept as an empty formula, which sets it apart from a plain minimum.
  // The second point is typed as a number but holds $B$1, so it becomes a formula.
  EXPECT_EQ(formats[1].rule,
            model::CfRule(cf::DataBar{CfValueKind::from_formula(""), CfValueKind::from_formula("$B$1"),
                                      model::Color::from_rgb_value(0x638EC6), true, false}));
  EXPECT_EQ(formats[2].rule, model::CfRule(cf::DataBar{}));
  EXPECT_EQ(formats[3].rule, model::CfRule(cf::IconSet{"3Arrows",
                                                       {CfValueKind::percent(0), CfValueKind::percent(33),
                                                        CfValueKind::from_formula("AGGREGATE(1,2)")},
                                                       true,
                                                       false}));
  EXPECT_EQ(formats[4].rule, model::CfRule(cf::IconSet{}));
  // Confirms that this is rule 5 and that none of the rules without a body slipped in before it.
  EXPECT_EQ(formats[4].priority, 5u);
  // Leaving out a rule without its body gives no warning, unlike a rule of an unknown type.
  EXPECT_TRUE(fixture.warnings().empty());
}

TEST(ConditionalFormatting, UnknownTypesWarnAndElementsWithoutRangesAreSkipped) {
  PackageContext fixture;
  // With no usable range there is nowhere to apply the rules, so the element is passed over
  // quietly, warnings included.
  EXPECT_TRUE(
      read_rules(
          fixture,
          R"(<conditionalFormatting sqref="nope"><cfRule type="containsBlanks"/></conditionalFormatting>)")
          .empty());
  EXPECT_TRUE(fixture.warnings().empty());
  const auto formats = read_rules(fixture, R"(<conditionalFormatting sqref="A1">
      <cfRule type="sparkles"/><cfRule/><cfRule type="uniqueValues"/></conditionalFormatting>)");
  ASSERT_EQ(formats.size(), 1u);
  // A missing type is reported as an empty name. Neither unknown rule stops the reading, and the
  // uniqueValues rule after them is kept.
  EXPECT_EQ(fixture.warnings(),
            (std::vector<std::string>{"conditional format type \"sparkles\" is not supported",
                                      "conditional format type \"\" is not supported"}));
}

TEST(ConditionalFormatting, RegistersExtensionIdsAtTheFormatsPosition) {
  PackageContext fixture;
  model::Sheet sheet("S");
  // Two formats already in place make the position differ from the rule's place in the element:
  // the first bar lands at index 2 although it is the second cfRule.
  sheet.cond_formats.resize(2);
  read_conditional_formatting(fixture.context(), xml(R"(<conditionalFormatting sqref="A1:A9">
      <cfRule type="bogus"><extLst><ext uri="x"><x14:id xmlns:x14="urn:x14">{DROPPED}</x14:id></ext></extLst></cfRule>
      <cfRule type="dataBar"><dataBar/><extLst><ext uri="x"><x14:id xmlns:x14="urn:x14"> {B1} </x14:id></ext></extLst></cfRule>
      <cfRule type="dataBar"><dataBar/><extLst><ext uri="x"><x14:id xmlns:x14="urn:x14">  </x14:id></ext></extLst></cfRule>
    </conditionalFormatting>)"),
                              sheet);
  // The unknown type produced no format, so its id must not be registered, or it would point at
  // the next rule's format. The spaces around {B1} are trimmed, and the id made of spaces alone
  // counts as none.
  EXPECT_EQ(fixture.context().extension_ids, (std::unordered_map<std::string, std::size_t>{{"{B1}", 2}}));
}

TEST(CfValue, ReadsKindsNumbersAndFormulaFallbacks) {
  using model::CfValueKind;
  // val is ignored for min and max, and a missing type means a number. Where a number or
  // percentage is expected but the text is none, it is kept as a formula without its leading =.
  // The reverse does not hold: type formula with "10" stays a formula. A child f element supplies
  // the text when there is no val, and " 7 " is trimmed and read as 7.
  const std::pair<std::string_view, CfValueKind> cases[] = {
      {R"(<cfvo type="min" val="4"/>)", CfValueKind::min()},
      {R"(<cfvo type="max"/>)", CfValueKind::max()},
      {R"(<cfvo val=" 2.5 "/>)", CfValueKind::num(2.5)},
      {R"(<cfvo type="autoMax"/>)", CfValueKind::from_formula("")},
      {R"(<cfvo type="percent" val="=$A$1"/>)", CfValueKind::from_formula("$A$1")},
      {R"(<cfvo type="percentile" val="90"/>)", CfValueKind::percentile(90)},
      {R"(<cfvo type="formula" val="10"/>)", CfValueKind::from_formula("10")},
      {R"(<cfvo type="num"><xm:f xmlns:xm="urn:xm">Sheet2!$A$1</xm:f></cfvo>)",
       CfValueKind::from_formula("Sheet2!$A$1")},
      {R"(<cfvo type="num"><xm:f xmlns:xm="urn:xm"> 7 </xm:f></cfvo>)", CfValueKind::num(7)},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(read_cf_value(xml(text)), expected) << text;
}

TEST(DataValidation, ReadsTheRuleAndItsMessages) {
  // Every attribute is set to something other than its default, so a field the reader skipped
  // would differ in the comparison at the end.
  const auto validation = read_data_validation(xml(R"(<dataValidation type="whole" operator="notBetween"
      allowBlank="1" showDropDown="1" showInputMessage="1" showErrorMessage="1" errorStyle="warning"
      promptTitle="T" prompt="Enter" errorTitle="E" error="Bad" sqref="A1:A4 C1">
      <formula1>_xlfn.BITAND(1,3)</formula1><formula2> 10 </formula2></dataValidation>)"));
  ASSERT_TRUE(validation);
  model::Validation expected;
  expected.ranges = {range("A1:A4"), range("C1")};
  expected.kind = model::ValidationKind::Whole;
  expected.op = model::CfOperator::NotBetween;
  expected.f1 = "BITAND(1,3)";
  expected.f2 = "10";
  expected.allow_blank = true;
  // The attribute has the opposite sense of its name: showDropDown="1" hides the arrow in the
  // cell, so the flag turns false, and leaving it out keeps the dropdown.
  expected.in_cell_dropdown = false;
  expected.input_title = "T";
  expected.input_message = "Enter";
  expected.show_input = true;
  expected.error_title = "E";
  expected.error_message = "Bad";
  expected.error_style = model::ErrorStyle::Warning;
  expected.show_error = true;
  EXPECT_EQ(*validation, expected);
}

TEST(DataValidation, DefaultsOfABareElement) {
  // "none" maps to Any, and the unknown error style falls back to Stop instead of rejecting the
  // element.
  const auto validation =
      read_data_validation(xml(R"(<dataValidation sqref="B2" type="none" errorStyle="x"/>)"));
  ASSERT_TRUE(validation);
  EXPECT_EQ(validation->kind, model::ValidationKind::Any);
  EXPECT_EQ(validation->op, model::CfOperator::Between);
  // The two formulas differ when missing: the first becomes empty text, the second stays unset.
  EXPECT_EQ(validation->f1, "");
  EXPECT_EQ(validation->f2, std::nullopt);
  EXPECT_FALSE(validation->allow_blank);
  EXPECT_TRUE(validation->in_cell_dropdown);
  EXPECT_FALSE(validation->show_input);
  EXPECT_FALSE(validation->show_error);
  EXPECT_EQ(validation->error_style, model::ErrorStyle::Stop);
  // Without a range the validation would apply to nothing, so no result is returned, both when
  // sqref is missing and when none of its words is a range.
  EXPECT_FALSE(
      read_data_validation(xml(R"(<dataValidation type="list"><formula1>A1</formula1></dataValidation>)")));
  EXPECT_FALSE(read_data_validation(xml(R"(<dataValidation sqref="?" type="list"/>)")));
}

TEST(DataValidation, ListSourcesAndQuotedItems) {
  struct Case {
    const char* body;
    const char* f1;
  };
  // In a list, a quoted source is a set of literal items and keeps its quotes, while a reference
  // gains a leading = so the two can be told apart; a blank source stays empty and gets no =.
  // Other kinds work the opposite way: =LEN(B1) loses its = and quoted text is left as it is.
  const Case cases[] = {
      {R"(type="list" sqref="A1"><formula1>"Yes,No"</formula1>)", "\"Yes,No\""},
      {R"(type="list" sqref="A1"><formula1>$A$1:$A$5</formula1>)", "=$A$1:$A$5"},
      {R"(type="list" sqref="A1"><formula1>  </formula1>)", ""},
      {R"(type="custom" sqref="A1"><formula1>"text"</formula1>)", "\"text\""},
      {R"(type="textLength" sqref="A1"><formula1>=LEN(B1)</formula1>)", "LEN(B1)"},
      // The extension-list form: sqref and formulas as child elements.
      {R"(type="list"><formula1><xm:f xmlns:xm="urn:xm">Lists!$B$2:$B$9</xm:f></formula1><xm:sqref xmlns:xm="urn:xm">D1:D3</xm:sqref>)",
       "=Lists!$B$2:$B$9"},
  };
  for (const Case& c : cases) {
    const auto validation =
        read_data_validation(xml(std::string("<dataValidation ") + c.body + "</dataValidation>"));
    // A refused validation ends the test at that case and prints its body, since the next line
    // reads through the result.
    ASSERT_TRUE(validation) << c.body;
    EXPECT_EQ(validation->f1, c.f1) << c.body;
  }
}

}  // namespace
}  // namespace cond_format_reader_test
}  // namespace tabloom::io::xlsx
