// AutoFilter elements: the kinds of column criteria, date groups and the
// operator names of custom filters.
#include <gtest/gtest.h>

#include <string>

#include "feature_test_util.h"
#include "io/xlsx/internal/sheet_features.h"

namespace tabloom::io::xlsx {
namespace autofilter_reader_test {
namespace {

using testing::PackageContext;
using testing::xml;

// Gives small XML fragments to read_autofilter and its two helpers and compares the resulting
// model values. A PackageContext supplies the differential formats that colour filters point to
// and collects warnings, so a test can tell a column dropped silently from one dropped with a
// message. Warnings add up within a fixture, which is why the tests compare the whole list after
// their last read.
TEST(AutoFilter, ReadsEveryKindOfCriterion) {
  PackageContext fixture;
  model::Style fill_dxf;
  fill_dxf.fill = model::Fill::solid(model::Color::from_rgb_value(0xFF0000));
  fill_dxf.font.color = model::Color::from_rgb_value(0x00FF00);
  // Format 1 has a different colour for its fill and its font, so the result shows which of the
  // two a colour filter took. Format 0 only makes the index matter.
  fixture.context().dxfs = {model::Style{}, fill_dxf};
  // The range has five columns, offsets 0 to 4, yet columns 5 and 6 are read too: the reader does
  // not check offsets against the range. Column 4 occurs twice and both criteria are kept in
  // document order.
  const auto filter = read_autofilter(fixture.context(), xml(R"(<autoFilter ref="$B$2:F20">
      <filterColumn colId="0"><filters blank="1"><filter val="a"/><filter/><filter val="b"/>
        <dateGroupItem year="2024" month="2" dateTimeGrouping="month"/></filters></filterColumn>
      <filterColumn colId="1"><customFilters and="1"><customFilter operator="greaterThan" val="5"/>
        <customFilter operator="lessThanOrEqual" val="9"/><customFilter val="third"/></customFilters></filterColumn>
      <filterColumn colId="2"><top10 top="0" percent="1" val="12.7"/></filterColumn>
      <filterColumn colId="3"><dynamicFilter type="belowAverage"/></filterColumn>
      <filterColumn colId="4"><colorFilter dxfId="1"/></filterColumn>
      <filterColumn colId="4"><colorFilter dxfId="1" cellColor="0"/></filterColumn>
      <filterColumn colId="5"><iconFilter iconSet="3Arrows" iconId="2"/></filterColumn>
      <filterColumn colId="6"><customFilters><customFilter/></customFilters></filterColumn>
    </autoFilter>)"));
  ASSERT_TRUE(filter);
  EXPECT_EQ(filter->range, *core::RangeRef::parse_a1("B2:F20"));

  // The filter element without a val adds no value to the list.
  model::ValuesFilter values{{"a", "b"}, true, {}};
  values.dates.push_back(model::DateGroupItem{model::DateGrouping::Month, 2024, 2, 0, 0, 0, 0});
  // A third custom condition is dropped, as the model holds two. The top10 value 12.7 is cut to
  // 12, and a condition without an operator reads as "=".
  const std::vector<model::FilterPair> expected = {
      {0, values},
      {1, model::CustomFilter{{">", "5"}, model::FilterCondition{"<=", "9"}, true}},
      {2, model::Top10Filter{true, true, 12}},
      {3, model::AboveAverageFilter{false}},
      {4, model::FillColorFilter{model::Color::from_rgb_value(0xFF0000)}},
      {4, model::FontColorFilter{model::Color::from_rgb_value(0x00FF00)}},
      {5, model::IconFilter{"3Arrows", 2}},
      {6, model::CustomFilter{{"=", ""}, std::nullopt, false}},
  };
  EXPECT_EQ(filter->criteria, expected);
  EXPECT_TRUE(fixture.warnings().empty());
}

TEST(AutoFilter, SkipsColumnsItCannotHoldAndKeepsTheOthers) {
  PackageContext fixture;
  // Columns are dropped here for a missing or non-numeric colId, a date-based dynamic filter, no
  // custom condition, a format index with no format set up, an icon filter without a set, and no
  // criterion at all.
  const auto filter = read_autofilter(fixture.context(), xml(R"(<autoFilter ref="A1:D9">
      <filterColumn><filters><filter val="no colId"/></filters></filterColumn>
      <filterColumn colId="x"><filters><filter val="bad colId"/></filters></filterColumn>
      <filterColumn colId="0"><dynamicFilter type="today"/></filterColumn>
      <filterColumn colId="1"><customFilters/></filterColumn>
      <filterColumn colId="1"><colorFilter dxfId="0"/></filterColumn>
      <filterColumn colId="2"><iconFilter iconId="1"/></filterColumn>
      <filterColumn colId="3"/>
      <filterColumn colId="3"><top10 val="-4"/></filterColumn>
    </autoFilter>)"));
  ASSERT_TRUE(filter);
  // The empty element for column 3 does not block the later one with the same colId. Its negative
  // count is raised to 0 rather than replaced by the default of 10.
  const std::vector<model::FilterPair> expected = {{3, model::Top10Filter{false, false, 0}}};
  EXPECT_EQ(filter->criteria, expected);
  // Of the dropped columns, only the one with type "today" gives a warning.
  EXPECT_EQ(fixture.warnings(), std::vector<std::string>{"date filters in AutoFilters are not supported"});
}

TEST(AutoFilter, AnUnreadableRangeGivesNoFilter) {
  PackageContext fixture;
  // A missing range and a half-written one both give no filter, and neither adds a warning.
  EXPECT_FALSE(read_autofilter(fixture.context(), xml(R"(<autoFilter/>)")));
  EXPECT_FALSE(read_autofilter(fixture.context(), xml(R"(<autoFilter ref="A1:"/>)")));
  // One cell is a valid range. A filter without criteria is still a filter, distinct from no
  // result.
  const auto plain = read_autofilter(fixture.context(), xml(R"(<autoFilter ref="A1"/>)"));
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->criteria.empty());
  EXPECT_TRUE(fixture.warnings().empty());
}

TEST(AutoFilter, Top10CountDefaultsAndLimits) {
  PackageContext fixture;
  // Returns the count read from a single top10 column. The column must survive even without a
  // usable val, because at(0) throws on an empty list.
  const auto count_of = [&](std::string_view attrs) {
    const auto filter =
        read_autofilter(fixture.context(), xml("<autoFilter ref='A1:A9'><filterColumn colId='0'><top10 " +
                                               std::string(attrs) + "/></filterColumn></autoFilter>"));
    return filter->criteria.at(0).second.get_if<model::Top10Filter>()->count;
  };
  EXPECT_EQ(count_of(""), 10u);
  EXPECT_EQ(count_of("val='abc'"), 10u);
  // The fraction is cut off, not rounded, so 99.99 gives 99 and not 100.
  EXPECT_EQ(count_of("val='99.99'"), 99u);
  // Exponent notation is accepted, and the count is then capped at one billion.
  EXPECT_EQ(count_of("val='5e12'"), 1'000'000'000u);
}

TEST(AutoFilter, DateGroupsBeyondTheLimitAreDroppedWithOneWarning) {
  PackageContext fixture;
  std::string text = "<autoFilter ref='A1:A9'><filterColumn colId='0'><filters>";
  // Two more valid groups than the limit of 10,000, so that a warning given per dropped group
  // would show up twice.
  for (int i = 0; i < 10'002; ++i) text += "<dateGroupItem year='2020' dateTimeGrouping='year'/>";
  // Year 0 is invalid, but this group comes after the limit is reached, so it must not add the
  // warning for invalid groups.
  text += "<dateGroupItem year='0' dateTimeGrouping='year'/></filters></filterColumn></autoFilter>";
  const auto filter = read_autofilter(fixture.context(), xml(text));
  ASSERT_TRUE(filter);
  EXPECT_EQ(filter->criteria.at(0).second.get_if<model::ValuesFilter>()->dates.size(), 10'000u);
  EXPECT_EQ(fixture.warnings(),
            std::vector<std::string>{
                "additional AutoFilter date groups exceeded the import limit and were dropped"});
}

TEST(AutoFilter, AnInvalidDateGroupIsLeftOutWithAWarning) {
  PackageContext fixture;
  const auto filter =
      read_autofilter(fixture.context(), xml(R"(<autoFilter ref="A1:A9"><filterColumn colId="0">
      <filters><dateGroupItem year="2024" month="2" dateTimeGrouping="day"/>
        <dateGroupItem year="2024" dateTimeGrouping="year"/></filters></filterColumn></autoFilter>)"));
  ASSERT_TRUE(filter);
  // The day group has no day attribute and is left out; the year group after it is kept, so one
  // bad group does not end the list.
  EXPECT_EQ(filter->criteria.at(0).second.get_if<model::ValuesFilter>()->dates.size(), 1u);
  EXPECT_EQ(fixture.warnings(), std::vector<std::string>{"invalid date group in AutoFilter was ignored"});
}

TEST(DateGroupItem, ChecksFieldsDownToTheGroupingOnly) {
  using model::DateGrouping;
  struct Case {
    const char* attrs;
    std::optional<model::DateGroupItem> expected;
  };
  // Fields finer than the grouping are neither checked nor kept: day 40 passes in a month group
  // and month 99 in a year group, and both read as 0. Fields down to the grouping must be present
  // and in range, such as years 1 to 9999 and hours 0 to 23. The grouping name is case-sensitive.
  const Case cases[] = {
      {"dateTimeGrouping='month' year='2024' month='2' day='40'",
       model::DateGroupItem{DateGrouping::Month, 2024, 2, 0, 0, 0, 0}},
      {"dateTimeGrouping='day' year='2024' month='2'", std::nullopt},
      {"dateTimeGrouping='second' year='1' month='12' day='31' hour='23' minute='59' second='59'",
       model::DateGroupItem{DateGrouping::Second, 1, 12, 31, 23, 59, 59}},
      {"dateTimeGrouping='hour' year='2024' month='1' day='1' hour='24'", std::nullopt},
      {"dateTimeGrouping='minute' year='2024' month='1' day='1' hour='0' minute='60'", std::nullopt},
      {"dateTimeGrouping='day' year='2024' month='13' day='1'", std::nullopt},
      {"dateTimeGrouping='day' year='2024' month='1' day='0'", std::nullopt},
      {"dateTimeGrouping='year' year='10000'", std::nullopt},
      {"dateTimeGrouping='year' year='0'", std::nullopt},
      {"dateTimeGrouping='year'", std::nullopt},
      {"dateTimeGrouping='Year' year='2024'", std::nullopt},
      {"year='2024'", std::nullopt},
      {"dateTimeGrouping='year' year='9999' month='99'",
       model::DateGroupItem{DateGrouping::Year, 9999, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_date_group_item(xml(std::string("<dateGroupItem ") + c.attrs + "/>")), c.expected)
        << c.attrs;
  }
}

TEST(CustomFilterOperator, MapsNamesToSymbols) {
  // Names must match exactly. "LessThan" differs from "lessThan" only in case, yet falls back to
  // "=" like any unknown name.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"lessThan", "<"},
      {"lessThanOrEqual", "<="},
      {"notEqual", "<>"},
      {"greaterThanOrEqual", ">="},
      {"greaterThan", ">"},
      {"equal", "="},
      {"", "="},
      {"LessThan", "="},
  };
  for (const auto& [name, symbol] : cases) EXPECT_EQ(custom_filter_operator(name), symbol) << name;
}

}  // namespace
}  // namespace autofilter_reader_test
}  // namespace tabloom::io::xlsx
