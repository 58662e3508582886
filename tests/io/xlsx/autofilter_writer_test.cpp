// The AutoFilter writer: which columns are written, each kind of criterion,
// colour criteria as shared differential formats, and the reader giving the
// written filters back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feature_test_util.h"
#include "io/xlsx/internal/sheet_features.h"
#include "io/xlsx/write/internal/sheet_feature_parts.h"
#include "io/xlsx/write/internal/sheet_feature_writers.h"

namespace tabloom::io::xlsx {
namespace autofilter_writer_test {
namespace {

using testing::PackageContext;
using testing::xml;

// Checks write_auto_filter against exact XML text, then sends its output through read_autofilter
// and compares the models. Colour criteria are the part that does not fit in the XML: they become
// entries in the dxfs of the PackageWriter, and the text holds only their index. The write helper
// uses a new PackageWriter for each call and discards it, so tests that need those entries keep
// their own. The range helper needs valid A1 text, since it dereferences the parse result.
core::RangeRef range(std::string_view a1) { return *core::RangeRef::parse_a1(a1); }

std::string write(std::string_view a1, const std::vector<model::FilterPair>& criteria, bool hidden = false) {
  PackageWriter package;
  return write_auto_filter(range(a1), criteria, hidden, package);
}

TEST(AutoFilterWriter, WritesTheColumnsTheRulesSelect) {
  // The two filters differ only in their value, so the text shows which of two criteria for one
  // column was written.
  const model::ValuesFilter only_x{{"x"}, false, {}};
  const model::ValuesFilter only_y{{"y"}, false, {}};
  struct Case {
    const char* what;
    std::string range;
    std::vector<model::FilterPair> criteria;
    bool hidden;
    std::string expected;
  };
  // A1:D20 has offsets 0 to 3, so offset 5 is left out; the element then has separate opening and
  // closing tags, while an empty criteria list gives a self-closed one. For a repeated offset the
  // first criterion wins, though the reader keeps both. With hidden buttons each column in the
  // range gets an element, with or without a criterion.
  const std::vector<Case> cases = {
      {"no criteria", "A1:D20", {}, false, R"(<autoFilter ref="A1:D20"/>)"},
      {"offset past the range", "A1:D20", {{5, only_x}}, false, R"(<autoFilter ref="A1:D20"></autoFilter>)"},
      {"first of two for one offset",
       "A1:D20",
       {{1, only_x}, {1, only_y}},
       false,
       R"(<autoFilter ref="A1:D20"><filterColumn colId="1"><filters><filter val="x"/></filters>)"
       R"(</filterColumn></autoFilter>)"},
      {"hidden buttons without criteria",
       "B2:C2",
       {},
       true,
       R"(<autoFilter ref="B2:C2"><filterColumn colId="0" hiddenButton="1"></filterColumn>)"
       R"(<filterColumn colId="1" hiddenButton="1"></filterColumn></autoFilter>)"},
      {"hidden buttons with a criterion",
       "B2:C9",
       {{1, only_x}},
       true,
       R"(<autoFilter ref="B2:C9"><filterColumn colId="0" hiddenButton="1"></filterColumn>)"
       R"(<filterColumn colId="1" hiddenButton="1"><filters><filter val="x"/></filters></filterColumn>)"
       R"(</autoFilter>)"},
  };
  for (const Case& c : cases) EXPECT_EQ(write(c.range, c.criteria, c.hidden), c.expected) << c.what;
}

TEST(AutoFilterWriter, WritesEachKindOfCriterion) {
  // The quotation mark in the first value must come out as an entity, or it would end the
  // attribute early.
  model::ValuesFilter values{{"a\"b", "c"}, true, {}};
  // Day and time fields of a month group are dropped.
  values.dates.push_back(model::DateGroupItem{model::DateGrouping::Month, 2024, 2, 9, 10, 11, 12});
  // A group by second uses all six fields, so none of them may be dropped.
  values.dates.push_back(model::DateGroupItem{model::DateGrouping::Second, 2023, 12, 31, 23, 59, 58});
  // The element is only the criterion's own XML; the loop below adds the enclosing column and
  // filter.
  struct Case {
    model::FilterCriterion criterion;
    std::string element;
  };
  // Attributes are left out where the value is the default: no operator for "=", no top or percent
  // when their flags are false, no and for a single condition. Spaces around an operator are
  // ignored, and an icon filter without an icon index has no iconId.
  const std::vector<Case> cases = {
      {values, R"(<filters blank="1"><filter val="a&quot;b"/><filter val="c"/>)"
               R"(<dateGroupItem year="2024" month="2" dateTimeGrouping="month"/>)"
               R"(<dateGroupItem year="2023" month="12" day="31" hour="23" minute="59" second="58" )"
               R"(dateTimeGrouping="second"/></filters>)"},
      {model::CustomFilter{{" <= ", "5"}, model::FilterCondition{"=", "x"}, true},
       R"(<customFilters and="1"><customFilter operator="lessThanOrEqual" val="5"/>)"
       R"(<customFilter val="x"/></customFilters>)"},
      {model::CustomFilter{{"", "y"}, std::nullopt, false},
       R"(<customFilters><customFilter val="y"/></customFilters>)"},
      {model::Top10Filter{true, true, 5}, R"(<top10 top="0" percent="1" val="5"/>)"},
      {model::Top10Filter{false, false, 10}, R"(<top10 val="10"/>)"},
      {model::AboveAverageFilter{true}, R"(<dynamicFilter type="aboveAverage"/>)"},
      {model::AboveAverageFilter{false}, R"(<dynamicFilter type="belowAverage"/>)"},
      {model::IconFilter{"3Arrows", 2}, R"(<iconFilter iconSet="3Arrows" iconId="2"/>)"},
      {model::IconFilter{"5Quarters", std::nullopt}, R"(<iconFilter iconSet="5Quarters"/>)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(write("A1:A9", {{0, c.criterion}}), R"(<autoFilter ref="A1:A9"><filterColumn colId="0">)" +
                                                      c.element + "</filterColumn></autoFilter>");
  }
}

TEST(AutoFilterWriter, CustomOperatorsMapToTheirNames) {
  // The attribute text starts with a space, so it can directly follow the element name. Both "="
  // and an unknown operator such as "beginsWith" give no attribute, which the reader takes as "=".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<", R"( operator="lessThan")"},
      {"<=", R"( operator="lessThanOrEqual")"},
      {"<>", R"( operator="notEqual")"},
      {">=", R"( operator="greaterThanOrEqual")"},
      {" > ", R"( operator="greaterThan")"},
      {"=", ""},
      {"", ""},
      {"beginsWith", ""},
  };
  for (const auto& [op, attribute] : cases) EXPECT_EQ(filter_operator_attribute(op), attribute) << op;
}

TEST(AutoFilterWriter, ColourFiltersShareDifferentialFormats) {
  PackageWriter package;
  const model::Color red = model::Color::from_rgb_value(0xFF0000);
  const std::vector<model::FilterPair> criteria = {{0, model::FillColorFilter{red}},
                                                   {1, model::FontColorFilter{red}}};
  // Both calls must use the same package. The first stores the fill as format 0 and the font
  // colour as format 1; the second finds the equal fill and uses index 0 again.
  const std::string first = write_auto_filter(range("A1:B5"), criteria, false, package);
  const std::string second =
      write_auto_filter(range("D1:D5"), {{0, model::FillColorFilter{red}}}, false, package);
  EXPECT_NE(first.find(R"(<colorFilter dxfId="0"/>)"), std::string::npos) << first;
  // The cellColor attribute set to 0 marks a font colour. Without it the index refers to a fill,
  // as in the other two results.
  EXPECT_NE(first.find(R"(<colorFilter dxfId="1" cellColor="0"/>)"), std::string::npos) << first;
  EXPECT_NE(second.find(R"(<colorFilter dxfId="0"/>)"), std::string::npos) << second;
  // Three colour criteria leave two formats, because the repeated fill adds none.
  ASSERT_EQ(package.dxfs.size(), 2u);
  EXPECT_EQ(package.dxfs[0].fill, model::Fill::solid(red));
  EXPECT_EQ(package.dxfs[1].font.color, red);
}

TEST(AutoFilterWriter, TheReaderGivesTheFilterBack) {
  // The last value holds markup characters, so it comes back unchanged only if the writer escapes
  // it.
  model::ValuesFilter values{{"alpha", "", "<b&c>"}, true, {}};
  // Fields finer than each grouping are zero here. The writer drops such fields and the reader
  // fills in 0, so any other number would make the comparison fail.
  values.dates.push_back(model::DateGroupItem{model::DateGrouping::Year, 1999, 0, 0, 0, 0, 0});
  values.dates.push_back(model::DateGroupItem{model::DateGrouping::Day, 2024, 2, 29, 0, 0, 0});
  values.dates.push_back(model::DateGroupItem{model::DateGrouping::Minute, 2020, 1, 2, 3, 4, 0});
  // The filters cover a single cell without criteria, a block with one criterion of nearly every
  // kind, and whole columns. The last lists offset 2 before offset 0, so it comes back in a
  // different order than it was given.
  const std::vector<model::AutoFilter> filters = {
      {range("A1:A1"), {}},
      {range("B3:H40"),
       {{0, values},
        {1, model::CustomFilter{{">", "5"}, model::FilterCondition{"<>", "x y"}, true}},
        {2, model::CustomFilter{{"=", "only"}, std::nullopt, false}},
        {3, model::Top10Filter{true, false, 7}},
        {4, model::AboveAverageFilter{false}},
        {5, model::FillColorFilter{model::Color::theme(4, 0)}},
        {6, model::FontColorFilter{model::Color::from_rgb_value(0x123456)}}}},
      {range("C:E"), {{2, model::IconFilter{"4Rating", 3}}, {0, model::Top10Filter{false, true, 25}}}},
  };
  // One package serves all the filters, so format indexes continue from one filter to the next
  // instead of starting again at 0.
  PackageWriter package;
  for (const model::AutoFilter& filter : filters) {
    const std::string text = write_auto_filter(filter.range, filter.criteria, false, package);
    PackageContext fixture;
    // The formats are copied after the write, because writing the filter is what adds them. Copied
    // earlier, the list would lack the entries that this filter's colour criteria point to.
    fixture.context().dxfs = package.dxfs;
    const auto read = read_autofilter(fixture.context(), xml(text));
    ASSERT_TRUE(read) << text;
    // The reader lists columns in offset order, as the writer writes them.
    model::AutoFilter expected = filter;
    // Only the expected copy is sorted; the reader's result is compared as it came, so its order
    // is tested as well.
    std::stable_sort(
        expected.criteria.begin(), expected.criteria.end(),
        [](const model::FilterPair& a, const model::FilterPair& b) { return a.first < b.first; });
    EXPECT_EQ(*read, expected) << text;
    // Whatever the writer produces must be readable without any message, not merely give equal
    // criteria.
    EXPECT_TRUE(fixture.warnings().empty()) << text;
  }
}

}  // namespace
}  // namespace autofilter_writer_test
}  // namespace tabloom::io::xlsx
