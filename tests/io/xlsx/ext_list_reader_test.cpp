// The worksheet extension list: validations, sparkline groups, the rules of
// the conditional-format extension and the warning for what is not modelled.
#include <gtest/gtest.h>

#include <string>

#include "feature_test_util.h"
#include "io/xlsx/internal/cf_extension.h"
#include "io/xlsx/internal/sheet_features.h"

namespace tabloom::io::xlsx {
namespace ext_list_reader_test {
namespace {

using testing::PackageContext;
using testing::xml;

// Passes worksheet extLst elements to read_worksheet_ext_list and checks what reaches the
// validations, sparklines and conditional formats of the sheet, and which warnings are left in the
// context. A conditional-format extension either refines a rule already on the sheet, found
// through the context's extension_ids, or becomes a rule of its own over its own cells. Settings
// without a field in the model are kept as XML text in a CfExtensionRecord, reached through
// cf_extension_of. The main part's rules must therefore be on the sheet, and their ids registered,
// before the extension is read, which is what DataBarFixture prepares.
constexpr std::string_view kUnsupportedTail =
    ") was detected; records may be retained as opaque XML, but feature behavior may not survive saving";

TEST(WorksheetExtList, ReadsValidationsAndSparklineGroups) {
  PackageContext fixture;
  model::Sheet sheet("S");
  // The prefix x14 is bound to "urn:x14" here and left out altogether in DataBarFixture::read, so
  // elements are recognised by their local names.
  read_worksheet_ext_list(fixture.context(), xml(R"(<extLst xmlns:x14="urn:x14" xmlns:xm="urn:xm">
      <ext uri="{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}"><x14:dataValidations count="2">
        <x14:dataValidation type="list"><x14:formula1><xm:f>Other!$A$1:$A$3</xm:f></x14:formula1><xm:sqref>B1:B4</xm:sqref></x14:dataValidation>
        <x14:dataValidation type="list"><x14:formula1><xm:f>X</xm:f></x14:formula1></x14:dataValidation>
      </x14:dataValidations></ext>
      <ext uri="{05C60535-1F16-4fd2-B633-F4F36F0B64E0}"><x14:sparklineGroups>
        <x14:sparklineGroup type="stacked" markers="1"><x14:colorSeries rgb="FF376092"/><x14:sparklines>
          <x14:sparkline><xm:f> Data!A1:E1 </xm:f><xm:sqref> F1 </xm:sqref></x14:sparkline>
          <x14:sparkline><xm:f>Data!A2:E2</xm:f><xm:sqref>F2:F3</xm:sqref></x14:sparkline>
          <x14:sparkline><xm:sqref>F4</xm:sqref></x14:sparkline>
        </x14:sparklines></x14:sparklineGroup>
        <x14:sparklineGroup><x14:sparklines><x14:sparkline><xm:f>Data!A5:E5</xm:f><xm:sqref>F5</xm:sqref></x14:sparkline></x14:sparklines></x14:sparklineGroup>
        <x14:sparklineGroup type="column"><x14:sparklines><x14:sparkline><xm:f>Data!A6:E6</xm:f><xm:sqref>F6</xm:sqref></x14:sparkline></x14:sparklines></x14:sparklineGroup>
      </x14:sparklineGroups></ext>
    </extLst>)"),
                          sheet);
  // The second validation has no sqref and is dropped, while the first one is kept.
  ASSERT_EQ(sheet.validations.size(), 1u);
  EXPECT_EQ(sheet.validations[0].ranges, std::vector<core::RangeRef>{*core::RangeRef::parse_a1("B1:B4")});
  // The formula is stored with a leading "=" that the file does not have.
  EXPECT_EQ(sheet.validations[0].f1, "=Other!$A$1:$A$3");

  const model::Color series = model::Color::from_rgb_value(0x376092);
  // Cells count from zero, so F1 is row 0, column 5. The blanks around its reference and formula
  // are trimmed. F2:F3 is missing from the list because a target of more than one cell gives no
  // sparkline, and F4 stays with an empty source. "stacked" means WinLoss, a group without a type
  // means Line, and a group's colour and markers apply to each of its sparklines.
  const std::vector<model::Sparkline> expected = {
      {core::CellRef{0, 5}, "Data!A1:E1", model::SparklineKind::WinLoss, series, true},
      {core::CellRef{3, 5}, "", model::SparklineKind::WinLoss, series, true},
      {core::CellRef{4, 5}, "Data!A5:E5", model::SparklineKind::Line, model::Color::automatic(), false},
      {core::CellRef{5, 5}, "Data!A6:E6", model::SparklineKind::Column, model::Color::automatic(), false},
  };
  EXPECT_EQ(sheet.sparklines, expected);
  // The validation without a range is lost, and said to be.
  EXPECT_EQ(fixture.warnings(), std::vector<std::string>{"sheet \"S\": a data validation without a range was skipped"});
}

TEST(WorksheetExtList, NamesUnmodelledContentOnceSorted) {
  PackageContext fixture;
  model::Sheet sheet("S");
  read_worksheet_ext_list(fixture.context(), xml(R"(<extLst>
      <ext uri="a"><x14:slicerList xmlns:x14="urn:x14"/></ext>
      <ext uri="b"><x15:timelineRefs xmlns:x15="urn:x15"/><x14:slicerList xmlns:x14="urn:x14"/></ext>
      <ext uri="c"/>
      <other/>
    </extLst>)"),
                          sheet);
  // Everything goes into one warning: slicerList occurs in two extensions and is named once, an
  // ext without children is reported as empty metadata, and the element that is not an ext is
  // passed over.
  EXPECT_EQ(fixture.warnings(),
            std::vector<std::string>{
                "unsupported worksheet extension metadata (empty extension metadata, slicerList, "
                "timelineRefs" +
                std::string(kUnsupportedTail)});
}

// A sheet with one data-bar format registered under "{BAR}" and one
// colour scale under "{SCALE}".
struct DataBarFixture {
  PackageContext fixture;
  model::Sheet sheet{"S"};
  DataBarFixture() {
    // The order of the two pushes matters, because extension_ids refers to rules by their index in
    // cond_formats: 0 is the colour scale, 1 the data bar.
    sheet.cond_formats.push_back(model::CondFormat{{}, model::cf::ColorScale{}, 1, false});
    sheet.cond_formats.push_back(model::CondFormat{{}, model::cf::DataBar{}, 2, false});
    // "{GONE}" points past the two rules, for the case of an id whose index has no rule.
    fixture.context().extension_ids = {{"{SCALE}", 0}, {"{BAR}", 1}, {"{GONE}", 7}};
  }
  // Writes no sqref. A rule that cannot be joined to one on the sheet therefore has no cells to
  // apply to, which the test of unreadable rules depends on.
  void read(std::string_view rules) {
    read_worksheet_ext_list(
        fixture.context(),
        xml("<extLst><ext uri='{78C0D931-6437-407d-A8EE-F0AAD7539E65}'><conditionalFormattings>"
            "<conditionalFormatting>" +
            std::string(rules) + "</conditionalFormatting></conditionalFormattings></ext></extLst>"),
        sheet);
  }
  // Expects the data bar at index 1; std::get throws if another kind of rule is there.
  bool gradient() const { return std::get<model::cf::DataBar>(sheet.cond_formats[1].rule.v).gradient; }
};

TEST(WorksheetExtList, ADataBarExtensionThatOnlySetsTheGradientIsTakenQuietly) {
  DataBarFixture f;
  f.read(
      R"(<cfRule type="dataBar" id="{BAR}"><dataBar gradient="0"><cfvo type="autoMin"/><cfvo type="autoMax"/></dataBar></cfRule>)");
  // The gradient has a field in the model, so it is changed directly on the rule of the main part.
  EXPECT_FALSE(f.gradient());
  EXPECT_TRUE(f.fixture.warnings().empty());
}

// A bar's border, axis and negative-bar settings have no field in the
// record: they are kept on the rule, so that a save writes them back.
TEST(WorksheetExtList, DataBarSettingsBeyondTheRecordAreKeptOnTheRule) {
  struct Case {
    const char* rules;
    std::string attributes;
    std::string children;
    std::string thresholds;
  };
  // Attributes are kept with a leading space, ready to follow a tag name, and without gradient,
  // which the model holds. Children are written back with the x14 prefix and formulas as xm:f,
  // although the input has no prefixes. Plain min and max thresholds fit the model, so the second
  // case expects no threshold text. In the last case "&amp;" must come back escaped, or the kept
  // text would no longer be well-formed.
  const Case cases[] = {
      {R"(<cfRule type="dataBar" id="{BAR}"><dataBar gradient="0" border="1" direction="leftToRight"/></cfRule>)",
       R"( border="1" direction="leftToRight")", "", ""},
      {R"(<cfRule type="dataBar" id="{BAR}"><dataBar gradient="0"><cfvo type="min"/><cfvo type="max"/>)"
       R"(<fillColor rgb="FF638EC6"/><borderColor rgb="FF000000"/><negativeFillColor theme="5" tint="0.5"/>)"
       R"(<axisColor auto="1"/></dataBar></cfRule>)",
       "",
       R"(<x14:fillColor rgb="FF638EC6"/><x14:borderColor rgb="FF000000"/>)"
       R"(<x14:negativeFillColor theme="5" tint="0.5"/><x14:axisColor auto="1"/>)",
       ""},
      // Thresholds the record cannot say are kept as the file wrote them.
      {R"(<cfRule type="dataBar" id="{BAR}"><dataBar minLength="0" maxLength="100"><cfvo type="autoMin"/>)"
       R"(<cfvo type="num" gte="0"><f>1&amp;2</f></cfvo></dataBar></cfRule>)",
       R"( minLength="0" maxLength="100")", "",
       R"(<x14:cfvo type="autoMin"/><x14:cfvo type="num" gte="0"><xm:f>1&amp;2</xm:f></x14:cfvo>)"},
  };
  for (const Case& c : cases) {
    DataBarFixture f;
    f.read(c.rules);
    EXPECT_TRUE(f.fixture.warnings().empty()) << c.rules;
    // Index 1 is the bar of the main part: the record is attached to that rule and no new rule is
    // made for it.
    const CfExtensionRecord* kept = cf_extension_of(f.sheet.cond_formats[1]);
    ASSERT_NE(kept, nullptr) << c.rules;
    // The rule also stands in the main part, so the extension only adds to it.
    EXPECT_FALSE(kept->only_in_extension);
    EXPECT_EQ(kept->body_attributes, c.attributes) << c.rules;
    EXPECT_EQ(kept->body_children, c.children) << c.rules;
    EXPECT_EQ(kept->thresholds_xml, c.thresholds) << c.rules;
    if (!c.thresholds.empty()) {
      // The record's own ends, from the main part, are the ones the copy stands for.
      EXPECT_EQ(kept->thresholds_read,
                (std::vector<model::CfValueKind>{model::CfValueKind::min(), model::CfValueKind::max()}));
    }
  }
  // A bar whose extension only makes it solid keeps nothing besides.
  DataBarFixture solid;
  solid.read(R"(<cfRule type="dataBar" id="{BAR}"><dataBar gradient="0"><cfvo type="min"/><cfvo type="max"/></dataBar></cfRule>)");
  EXPECT_FALSE(solid.gradient());
  // With nothing to keep, the pointer stays null instead of leading to an empty record.
  EXPECT_EQ(solid.sheet.cond_formats[1].file_extension, nullptr);
}

TEST(WorksheetExtList, ExtensionRulesThatCannotBeReadAreNamed) {
  struct Case {
    const char* rules;
    const char* skipped;
  };
  // A rule that cannot refine one on the sheet is tried as a rule of its own, and since read()
  // gives no cells all four cases end in "over no cells". That includes the last one, whose id
  // does match the bar. A rule without a type attribute is named "untyped", even with a dataBar
  // inside.
  const Case cases[] = {
      // The rule its id names is a colour scale: the bar does not fit it.
      {R"(<cfRule type="dataBar" id="{SCALE}"><dataBar/></cfRule>)", "dataBar over no cells"},
      // No rule of the main part by that id, and no cells of its own.
      {R"(<cfRule type="dataBar" id="{GONE}"><dataBar/></cfRule>)", "dataBar over no cells"},
      {R"(<cfRule id="{NONE}"><dataBar/></cfRule>)", "untyped over no cells"},
      // A kept colour that holds elements of its own cannot be written back.
      {R"(<cfRule type="dataBar" id="{BAR}"><dataBar><borderColor><x/></borderColor></dataBar></cfRule>)",
       "dataBar over no cells"},
  };
  for (const Case& c : cases) {
    DataBarFixture f;
    f.read(c.rules);
    ASSERT_FALSE(f.fixture.warnings().empty()) << c.rules;
    // Only the last warning is compared, so others may come before it.
    EXPECT_EQ(f.fixture.warnings().back(),
              "some 2010 conditional format extensions were skipped (" + std::string(c.skipped) + ")")
        << c.rules;
    // A skipped extension must not leave a partly read rule behind: the sheet still has just the
    // two rules of the fixture.
    EXPECT_EQ(f.sheet.cond_formats.size(), 2u) << c.rules;
  }
}

// Rules held in the extension alone become rules of the sheet, over the
// extension's cells, with their formulas, differential format and icons.
TEST(WorksheetExtList, RulesOfTheExtensionAloneAreRead) {
  PackageContext fixture;
  model::Sheet sheet("Grid");
  read_worksheet_ext_list(fixture.context(), xml(R"(<extLst xmlns:x14="urn:x14" xmlns:xm="urn:xm">
      <ext uri="{78C0D931-6437-407d-A8EE-F0AAD7539E65}"><x14:conditionalFormattings>
        <x14:conditionalFormatting><x14:cfRule type="expression" priority="3" stopIfTrue="1" id="{A}">
          <xm:f>Key!B3="#"</xm:f><x14:dxf><fill><patternFill><bgColor rgb="FF000000"/></patternFill></fill></x14:dxf>
        </x14:cfRule><xm:sqref>B3:C4 E5</xm:sqref></x14:conditionalFormatting>
        <x14:conditionalFormatting><x14:cfRule type="iconSet" priority="1" id="{B}">
          <x14:iconSet iconSet="3Stars" reverse="1" custom="1"><x14:cfvo type="percent"><xm:f>0</xm:f></x14:cfvo>
          <x14:cfvo type="percent" gte="0"><xm:f>33</xm:f></x14:cfvo><x14:cfvo type="num"><xm:f>$A$1</xm:f></x14:cfvo>
          <x14:cfIcon iconSet="3Triangles" iconId="2"/></x14:iconSet></x14:cfRule>
          <xm:sqref>A1:A5</xm:sqref></x14:conditionalFormatting>
        <x14:conditionalFormatting><x14:cfRule type="dataBar" priority="2" id="{C}">
          <x14:dataBar gradient="0" border="1"><x14:cfvo type="min"/><x14:cfvo type="max"/>
          <x14:fillColor rgb="FF00FF00"/><x14:axisColor rgb="FF000000"/></x14:dataBar></x14:cfRule>
          <xm:sqref>D1:D9</xm:sqref></x14:conditionalFormatting>
      </x14:conditionalFormattings></ext></extLst>)"),
                          sheet);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(fixture.warnings().empty()) << fixture.warnings().front();
  // The rules stand in file order and not by priority, which runs 3, 1, 2. The indexes used below
  // rely on that.
  ASSERT_EQ(sheet.cond_formats.size(), 3u);

  const model::CondFormat& expression = sheet.cond_formats[0];
  // sqref is a list separated by blanks, so "B3:C4 E5" gives two ranges, the second a single cell.
  EXPECT_EQ(expression.ranges,
            (std::vector<core::RangeRef>{*core::RangeRef::parse_a1("B3:C4"), *core::RangeRef::parse_a1("E5")}));
  EXPECT_EQ(expression.priority, 3u);
  EXPECT_TRUE(expression.stop_if_true);
  const auto* rule = std::get_if<model::cf::Expression>(&expression.rule.v);
  ASSERT_NE(rule, nullptr);
  // Stored as written, without the leading "=" that the formula of a validation gets.
  EXPECT_EQ(rule->formula, "Key!B3=\"#\"");
  // The pattern fill names no pattern type, and its bgColor alone is read as a solid fill.
  EXPECT_EQ(rule->style.fill, model::Fill::solid(model::Color::from_rgb_value(0x000000)));

  const auto* icons = std::get_if<model::cf::IconSet>(&sheet.cond_formats[1].rule.v);
  ASSERT_NE(icons, nullptr);
  EXPECT_EQ(icons->set, "3Stars");
  EXPECT_TRUE(icons->reverse);
  // The third threshold has type "num", but its text is a reference and not a number, so it
  // becomes a formula threshold.
  EXPECT_EQ(icons->thresholds, (std::vector<model::CfValueKind>{model::CfValueKind::percent(0),
                                                                 model::CfValueKind::percent(33),
                                                                 model::CfValueKind::from_formula("$A$1")}));
  const CfExtensionRecord* icon_record = cf_extension_of(sheet.cond_formats[1]);
  ASSERT_NE(icon_record, nullptr);
  // No rule of the main part has this id, so the record marks the rule as one that lives in the
  // extension.
  EXPECT_TRUE(icon_record->only_in_extension);
  // The set name and reverse have fields in the model and are not repeated here; custom has none
  // and is kept as text, like the cfIcon child below.
  EXPECT_EQ(icon_record->body_attributes, R"( custom="1")");
  EXPECT_EQ(icon_record->body_children, R"(<x14:cfIcon iconSet="3Triangles" iconId="2"/>)");
  // percent(33) cannot express gte="0", so the text of the threshold is kept too. The search looks
  // for this one threshold and leaves the rest of the text open.
  EXPECT_NE(icon_record->thresholds_xml.find(R"(<x14:cfvo type="percent" gte="0"><xm:f>33</xm:f></x14:cfvo>)"),
            std::string::npos);

  const auto* bar = std::get_if<model::cf::DataBar>(&sheet.cond_formats[2].rule.v);
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->gradient);
  // With no rule in the main part to supply a colour, the fillColor of the extension becomes the
  // colour of the bar.
  EXPECT_EQ(bar->color, model::Color::from_rgb_value(0x00FF00));
  const CfExtensionRecord* bar_record = cf_extension_of(sheet.cond_formats[2]);
  ASSERT_NE(bar_record, nullptr);
  EXPECT_EQ(bar_record->body_attributes, R"( border="1")");
  // fillColor is now held by the model, so only axisColor remains. For a bar that the main part
  // already has, fillColor is kept as text as well.
  EXPECT_EQ(bar_record->body_children, R"(<x14:axisColor rgb="FF000000"/>)");
  // The model can express both min and max, so no copy of the thresholds is needed.
  EXPECT_TRUE(bar_record->thresholds_xml.empty());
}

}  // namespace
}  // namespace ext_list_reader_test
}  // namespace tabloom::io::xlsx
