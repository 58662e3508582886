// The worksheet extension list: validations, sparkline groups, data-bar
// settings and the warning for what is not modelled.
#include <gtest/gtest.h>

#include <string>

#include "feature_test_util.h"
#include "io/xlsx/internal/sheet_features.h"

namespace tabloom::io::xlsx {
namespace ext_list_reader_test {
namespace {

using testing::PackageContext;
using testing::xml;

constexpr std::string_view kUnsupportedTail =
    ") was detected; records may be retained as opaque XML, but feature behavior may not survive saving";

TEST(WorksheetExtList, ReadsValidationsAndSparklineGroups) {
  PackageContext fixture;
  model::Sheet sheet("S");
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
  ASSERT_EQ(sheet.validations.size(), 1u);
  EXPECT_EQ(sheet.validations[0].ranges, std::vector<core::RangeRef>{*core::RangeRef::parse_a1("B1:B4")});
  EXPECT_EQ(sheet.validations[0].f1, "=Other!$A$1:$A$3");

  const model::Color series = model::Color::from_rgb_value(0x376092);
  const std::vector<model::Sparkline> expected = {
      {core::CellRef{0, 5}, "Data!A1:E1", model::SparklineKind::WinLoss, series, true},
      {core::CellRef{3, 5}, "", model::SparklineKind::WinLoss, series, true},
      {core::CellRef{4, 5}, "Data!A5:E5", model::SparklineKind::Line, model::Color::automatic(), false},
      {core::CellRef{5, 5}, "Data!A6:E6", model::SparklineKind::Column, model::Color::automatic(), false},
  };
  EXPECT_EQ(sheet.sparklines, expected);
  EXPECT_TRUE(fixture.warnings().empty());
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
    sheet.cond_formats.push_back(model::CondFormat{{}, model::cf::ColorScale{}, 1, false});
    sheet.cond_formats.push_back(model::CondFormat{{}, model::cf::DataBar{}, 2, false});
    fixture.context().extension_ids = {{"{SCALE}", 0}, {"{BAR}", 1}, {"{GONE}", 7}};
  }
  void read(std::string_view rules) {
    read_worksheet_ext_list(
        fixture.context(),
        xml("<extLst><ext uri='{78C0D931-6437-407d-A8EE-F0AAD7539E65}'><conditionalFormattings>"
            "<conditionalFormatting>" +
            std::string(rules) + "</conditionalFormatting></conditionalFormattings></ext></extLst>"),
        sheet);
  }
  bool gradient() const { return std::get<model::cf::DataBar>(sheet.cond_formats[1].rule.v).gradient; }
};

TEST(WorksheetExtList, ADataBarExtensionThatOnlySetsTheGradientIsTakenQuietly) {
  DataBarFixture f;
  f.read(
      R"(<cfRule type="dataBar" id="{BAR}"><dataBar gradient="0"><cfvo type="autoMin"/><cfvo type="autoMax"/></dataBar></cfRule>)");
  EXPECT_FALSE(f.gradient());
  EXPECT_TRUE(f.fixture.warnings().empty());
}

TEST(WorksheetExtList, DataBarExtensionsTheModelCannotHoldWarn) {
  const char* const cases[] = {
      R"(<cfRule type="dataBar" id="{BAR}"><dataBar gradient="0" border="1"/></cfRule>)",
      R"(<cfRule type="dataBar" id="{BAR}"><dataBar gradient="0"><borderColor rgb="FF000000"/></dataBar></cfRule>)",
      R"(<cfRule type="dataBar" id="{BAR}"><dataBar gradient="0"/></cfRule><cfRule id="{SCALE}"><dataBar/></cfRule>)",
      R"(<cfRule type="dataBar" id="{BAR}"><dataBar gradient="0"/></cfRule><cfRule id="{GONE}"><dataBar/></cfRule>)",
      R"(<cfRule type="dataBar" id="{BAR}"><dataBar gradient="0"/></cfRule><cfRule id="{NONE}"><dataBar/></cfRule>)",
      R"(<cfRule type="dataBar" id="{BAR}"><dataBar gradient="0"/></cfRule><cfRule><dataBar/></cfRule>)",
  };
  for (const char* rules : cases) {
    DataBarFixture f;
    f.read(rules);
    EXPECT_FALSE(f.gradient()) << rules;
    EXPECT_EQ(f.fixture.warnings(),
              std::vector<std::string>{"some 2010 conditional format extensions were skipped"})
        << rules;
  }
  DataBarFixture without_bar;
  without_bar.read(R"(<cfRule type="dataBar" id="{BAR}"/>)");
  EXPECT_TRUE(without_bar.gradient());
  EXPECT_EQ(without_bar.fixture.warnings().size(), 1u);
}

}  // namespace
}  // namespace ext_list_reader_test
}  // namespace tabloom::io::xlsx
