// Conditional-format evaluation: priorities, style merging and stop-if-true,
// the rules that yield a style (cell values, formulas moved from the anchor,
// texts, blanks, duplicates, top and bottom ranks, averages, periods), and
// the visual rules (colour scales, data bars, icon sets) from tables of cases.
#include <gtest/gtest.h>

#include <cmath>

#include "../engine_test_util.h"
#include "calc/once.h"
#include "core/date.h"
#include "engine/format/cond_format_eval.h"
#include "model/cond_format.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine::format_test {
namespace {

using namespace test_util;
using core::Value;
using model::CfValueKind;
using model::Color;
using model::RgbTriple;
namespace cf = model::cf;

// Each test writes values and rules into the first sheet of an in-memory workbook, then asks the
// evaluator for the result of one cell at a time and checks its style, scale colour, bar or icon.
// The workbook and the statistics cache are shared by the helpers, and the cache lasts from one
// evaluation to the next. Table tests therefore replace the cache before each case changes cells
// or rules, then set up the case and evaluate. The merging, percentile and colour-mixing functions
// are also called directly, without a workbook.
class CondFormatEvalTest : public ::testing::Test {
 protected:
  model::Workbook wb;
  // The sheet is looked up again on every call, so the helpers still reach the right one after a
  // test assigns a new workbook to wb.
  model::Sheet& sheet() { return *wb.sheet_mut(0); }
  void put(std::string_view a1, Value v) {
    const core::CellRef c = at(a1);
    sheet().set_cell(c.row, c.col, model::Cell::from_value(std::move(v)));
  }
  // Numbers down column A from A1.
  void column(std::initializer_list<double> values) {
    std::uint32_t r = 0;
    for (double v : values) sheet().set_cell(r++, 0, model::Cell::from_value(Value::number(v)));
  }
  // Takes one or more ranges separated by commas: "A1:A2,C1" gives two, and an empty string none.
  // Rules are appended, so their place in cond_formats is the order of the calls, whatever their
  // priorities.
  void add(std::string_view ranges, model::CfRule rule, std::uint32_t priority = 1, bool stop = false) {
    model::CondFormat f;
    std::string_view rest = ranges;
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      f.ranges.push_back(rng(rest.substr(0, comma)));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    f.rule = std::move(rule);
    f.priority = priority;
    f.stop_if_true = stop;
    sheet().cond_formats.push_back(std::move(f));
  }
  // Empty when no rule gives the cell anything. It reads through the shared cache, so a test that
  // edits cells or rules after a call needs a new cache before the next one.
  std::optional<CfResult> eval(std::string_view a1) {
    const core::CellRef c = at(a1);
    return evaluate_conditional_formats(wb, cache, 0, c.row, c.col);
  }
  // True only for a result that carries a style; a cell with just a scale colour, bar or icon does
  // not count as matching.
  bool matches(std::string_view a1) {
    const std::optional<CfResult> r = eval(a1);
    return r && r->style;
  }
  CfStatsCache cache;
};

model::Style filled(std::uint32_t rgb) {
  model::Style s;
  s.fill = model::Fill::solid(Color::from_rgb_value(rgb));
  return s;
}

// Serves mostly as a marker: the tables check only whether a style came back, not what it holds.
model::Style bold() {
  model::Style s;
  s.font.bold = true;
  return s;
}

TEST_F(CondFormatEvalTest, PriorityOrderMergingAndStopIfTrue) {
  put("A1", Value::number(5));
  model::Style second = filled(0x00FF00);
  second.font.bold = true;
  // The rules are added in reverse, priority 2 before priority 1, so the red fill can win only by
  // priority and not by position. Bold still comes through from the second rule, because the first
  // leaves it unset.
  add("A1", cf::NoBlanks{second}, 2);
  add("A1", cf::NoBlanks{filled(0xFF0000)}, 1);
  std::optional<CfResult> r = eval("A1");
  ASSERT_TRUE(r && r->style);
  EXPECT_EQ(r->style->fill, filled(0xFF0000).fill);
  EXPECT_TRUE(r->style->font.bold);

  CfStatsCache fresh;
  // Index 1 is the red rule, added second but evaluated first. Once it stops the evaluation, the
  // bold of the priority 2 rule no longer reaches the cell. A new cache is used because the shared
  // one was filled before this change.
  sheet().cond_formats[1].stop_if_true = true;
  r = evaluate_conditional_formats(wb, fresh, 0, 0, 0);
  ASSERT_TRUE(r && r->style);
  EXPECT_FALSE(r->style->font.bold);
  EXPECT_FALSE(eval("B1").has_value());  // outside every range
  // No sheet has index 7, and the evaluator answers with no result.
  EXPECT_FALSE(evaluate_conditional_formats(wb, cache, 7, 0, 0).has_value());
}

TEST_F(CondFormatEvalTest, StyleRulesTable) {
  put("A1", Value::number(3));
  put("A2", Value::error(core::CellError::Div0));
  put("A3", Value::text("Apple pie"));
  put("A4", Value::text("   "));
  put("A5", Value::text("apple PIE"));
  put("A6", Value::number(1));
  put("A7", Value::text("1"));
  put("A8", Value::number(12));
  put("B3", Value::number(20));
  struct Case {
    model::CfRule rule;
    std::string_view range;
    std::vector<std::pair<std::string_view, bool>> cells;
  };
  const model::Style s = bold();
  std::vector<Case> cases;
  // The bounds are given high to low and still mean 1 to 5: 3 matches and 12 does not.
  cases.push_back({cf::CellIs{model::CfOperator::Between, "5", "1", s}, "A1:A8", {{"A1", true}, {"A8", false}}});
  // An error is not equal to 3, yet it does not match: comparing an error never satisfies the rule
  // here.
  cases.push_back({cf::CellIs{model::CfOperator::NotEqual, "3", std::nullopt, s}, "A1:A8", {{"A2", false}, {"A1", false}, {"A8", true}}});
  // The operand is a formula, so a text needs its own quotes. The comparison ignores case, which
  // lets both spellings match.
  cases.push_back({cf::CellIs{model::CfOperator::Equal, "\"apple pie\"", std::nullopt, s}, "A1:A8", {{"A3", true}, {"A5", true}}});
  // =A1>10 anchored at B2 reads A(row - 1) for each cell: B9 reads A8, B8 the text
  // in A7 (texts sort above numbers).
  cases.push_back({cf::Expression{"=A1>10", s}, "B2:B9", {{"B9", true}, {"B8", true}, {"B7", false}, {"B2", false}}});
  // The question mark stands for one character, so "p?e" is found in the "pie" of "Apple pie".
  cases.push_back({cf::ContainsText{"p?e", s}, "A1:A8", {{"A3", true}, {"A2", false}, {"A1", false}}});
  // Numbers and errors do not contain the text, so they match this rule.
  cases.push_back({cf::NotContainsText{"pie", s}, "A1:A8", {{"A2", true}, {"A3", false}, {"A1", true}}});
  cases.push_back({cf::BeginsWith{"APP", s}, "A1:A8", {{"A5", true}, {"A1", false}}});
  // An error is tested by the text it shows: #DIV/0! ends with "0!".
  cases.push_back({cf::EndsWith{"0!", s}, "A1:A8", {{"A2", true}}});
  // A text of spaces only counts as blank, just like A9, which is never written.
  cases.push_back({cf::Blanks{s}, "A1:A9", {{"A4", true}, {"A9", true}, {"A3", false}}});
  cases.push_back({cf::NoBlanks{s}, "A1:A9", {{"A4", false}, {"A9", false}, {"A3", true}}});
  cases.push_back({cf::Errors{s}, "A1:A8", {{"A2", true}, {"A1", false}}});
  // Texts that differ only in case are duplicates (A3 and A5), and so are the number 1 in A6 and
  // the text "1" in A7.
  cases.push_back({cf::Duplicate{s}, "A1:A8", {{"A3", true}, {"A6", true}, {"A7", true}, {"A1", false}}});
  cases.push_back({cf::Unique{s}, "A1:A8", {{"A1", true}, {"A3", false}}});
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Without these two resets, the earlier cases' rules and statistics would still be in force
    // and could make a cell match.
    cache = CfStatsCache();
    sheet().cond_formats.clear();
    add(cases[i].range, cases[i].rule);
    for (const auto& [cell, expected] : cases[i].cells) {
      EXPECT_EQ(matches(cell), expected) << "case " << i << " " << cell;
    }
  }
}

TEST_F(CondFormatEvalTest, RanksAndAverages) {
  column({1, 2, 3, 4, 5});
  // In Top10 the first flag picks the bottom and the second reads the rank as a percentage. At
  // least one cell is chosen: rank 0 gives one, and so does 10 percent of five cells, which is
  // 0.5; rank 99 takes all five. The average is 3, and the second flag of AboveAverage lets 3
  // itself match. The last case asks for one standard deviation below the average, about 1.4 to
  // 1.6 under 3, which only the value 1 reaches.
  struct Case {
    model::CfRule rule;
    std::vector<bool> match;  // A1..A5
  } cases[] = {
      {cf::Top10{false, false, 0, bold()}, {false, false, false, false, true}},
      {cf::Top10{false, true, 10, bold()}, {false, false, false, false, true}},
      {cf::Top10{true, false, 2, bold()}, {true, true, false, false, false}},
      {cf::Top10{false, false, 99, bold()}, {true, true, true, true, true}},
      {cf::AboveAverage{false, false, 0, bold()}, {false, false, false, true, true}},
      {cf::AboveAverage{false, true, 0, bold()}, {false, false, true, true, true}},
      {cf::AboveAverage{true, false, 1, bold()}, {true, false, false, false, false}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    cache = CfStatsCache();
    sheet().cond_formats.clear();
    add("A1:A5", cases[i].rule);
    for (std::uint32_t r = 0; r < 5; ++r) {
      EXPECT_EQ(matches("A" + std::to_string(r + 1)), cases[i].match[r]) << "case " << i << " row " << r + 1;
    }
  }
}

TEST_F(CondFormatEvalTest, TimePeriodsAroundToday) {
  const double today = std::floor(calc::current_datetime_serial());
  const core::DateTimeParts now = *core::serial_to_datetime(core::DateSystem::D1900, today);
  // The weekday counts from 0 on the first day of the week, while the day of the month counts from
  // 1. On the 15th, 14 is therefore subtracted to reach the first of the month.
  const double week_start = today - now.weekday;
  const double month_start = today - (now.day - 1);
  // The cases sit on the edges of each period: last7Days is today and the six days before, so
  // today - 7 is out, and week_start + 13 is the last day of next week. A period with an unknown
  // name, "someday", matches nothing.
  struct Case {
    std::string_view period;
    double day;
    bool match;
  } cases[] = {{"today", today, true},         {"yesterday", today - 1, true}, {"tomorrow", today, false},
               {"last7Days", today - 6, true},  {"last7Days", today - 7, false}, {"thisWeek", week_start, true},
               {"thisWeek", week_start + 6, true}, {"thisWeek", week_start + 7, false},
               {"lastWeek", week_start - 7, true}, {"nextWeek", week_start + 13, true},
               {"thisMonth", month_start, true}, {"lastMonth", month_start - 1, true},
               {"nextMonth", month_start - 1, false}, {"someday", today, false}};
  for (const Case& c : cases) {
    cache = CfStatsCache();
    sheet().cond_formats.clear();
    // The half day makes each value noon, so the time of day must not move a value out of its
    // period.
    put("A1", Value::number(c.day + 0.5));
    add("A1", cf::TimePeriod{std::string(c.period), bold()});
    EXPECT_EQ(matches("A1"), c.match) << c.period << " " << c.day - today;
  }
}

TEST(CondFormatPieces, MergePercentileAndLerp) {
  model::Style acc = filled(0xFF0000);
  acc.font.italic = true;
  model::Style later = filled(0x00FF00);
  later.font.bold = true;
  later.font.color = Color::from_rgb_value(0x0000FF);
  later.num_fmt = model::NumFmt("0.0");
  later.borders.top = {model::BorderStyle::Thin, Color{}};
  later.font.size = 30;
  // What the first style already sets is kept and the gaps are filled from the later one: the red
  // fill and italic stay, while bold, font colour, number format and top border are taken over.
  merge_cf_style(acc, later);
  EXPECT_EQ(acc.fill, filled(0xFF0000).fill);
  EXPECT_TRUE(acc.font.bold && acc.font.italic);
  EXPECT_EQ(acc.font.color, Color::from_rgb_value(0x0000FF));
  EXPECT_EQ(acc.num_fmt.code(), "0.0");
  EXPECT_FALSE(acc.borders.top.is_none());
  // The font size is not merged; the later style's 30 is ignored.
  EXPECT_EQ(acc.font.size, 11);

  const std::vector<double> four{1, 2, 3, 4};
  // The position is 0.5 × (4 - 1) = 1.5 in the ascending list, halfway between 2 and 3. A
  // percentile above 100 gives the largest value, and an empty list gives 0.
  EXPECT_EQ(cf_percentile(four, 50), 2.5);
  EXPECT_EQ(cf_percentile(four, 150), 4);
  EXPECT_EQ(cf_percentile({}, 50), 0);
  // Each channel changes by 127.5, of which 127 is applied: red falls from 255 to 128 and green
  // rises from 0 to 127. A fraction above 1 gives the end colour.
  EXPECT_EQ(lerp_color({255, 0, 0}, {0, 255, 0}, 0.5), (RgbTriple{128, 127, 0}));
  EXPECT_EQ(lerp_color({255, 0, 0}, {0, 255, 0}, 7), (RgbTriple{0, 255, 0}));
}

TEST_F(CondFormatEvalTest, ColourScalesTable) {
  column({0, 5, 10, 7.5});
  const Color red = Color::from_rgb_value(0xFF0000), green = Color::from_rgb_value(0x00FF00),
              blue = Color::from_rgb_value(0x0000FF);
  // With all three stops at 5, values up to 5 take the first colour and larger ones the last, so
  // the middle colour never shows. A single stop makes no scale and leaves every cell white. In
  // the last case 50 percent of 0 to 10 is 5, the formula gives 10, and the unset Color{} counts
  // as white; 7.5 lies halfway and becomes 128, 255, 128.
  struct Case {
    std::vector<model::CfColorStop> stops;
    std::vector<RgbTriple> colors;  // A1..A4
  } cases[] = {
      {{{CfValueKind::min(), red}, {CfValueKind::max(), green}},
       {{255, 0, 0}, {128, 127, 0}, {0, 255, 0}, {64, 191, 0}}},
      {{{CfValueKind::min(), red}, {CfValueKind::percentile(50), blue}, {CfValueKind::max(), green}},
       // the middle stop is the percentile 6.25 of 0, 5, 7.5, 10
       {{255, 0, 0}, {51, 0, 204}, {0, 255, 0}, {0, 85, 170}}},
      {{{CfValueKind::num(5), red}, {CfValueKind::num(5), blue}, {CfValueKind::num(5), green}},
       {{255, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 255, 0}}},
      {{{CfValueKind::min(), red}}, {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}}},
      {{{CfValueKind::percent(50), Color{}}, {CfValueKind::from_formula("=2*5"), green}},
       {{255, 255, 255}, {255, 255, 255}, {0, 255, 0}, {128, 255, 128}}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    cache = CfStatsCache();
    sheet().cond_formats.clear();
    add("A1:A4", cf::ColorScale{cases[i].stops});
    for (std::uint32_t r = 0; r < 4; ++r) {
      const std::optional<CfResult> res = eval("A" + std::to_string(r + 1));
      ASSERT_TRUE(res && res->scale_color) << "case " << i;
      EXPECT_EQ(*res->scale_color, cases[i].colors[r]) << "case " << i << " row " << r + 1;
      // A scale colour is reported apart from the style, so a scale alone leaves the style empty.
      EXPECT_FALSE(res->style.has_value());
    }
  }
}

TEST_F(CondFormatEvalTest, DataBarsTable) {
  // The lower end has length 0, and the halfway value's 0.55 agrees with 0.1 + 0.9 × 0.5. Without
  // given ends, positive values are measured from zero: in 5, 10 the 5 is halfway, and three equal
  // 4s are all full. Values above a given maximum are held at 1.
  struct Case {
    std::vector<double> values;
    cf::DataBar rule;
    std::vector<float> lengths;
  } cases[] = {
      {{0, 5, 10}, cf::DataBar{}, {0.0f, 0.55f, 1.0f}},
      {{5, 10}, cf::DataBar{}, {0.55f, 1.0f}},
      {{4, 4, 4}, cf::DataBar{}, {1.0f, 1.0f, 1.0f}},
      {{-10, 0, 10}, cf::DataBar{}, {0.0f, 0.55f, 1.0f}},
      {{0, 5, 10}, cf::DataBar{CfValueKind::min(), CfValueKind::num(5), Color{}, true, true}, {0.0f, 1.0f, 1.0f}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    cache = CfStatsCache();  // before the workbook it was filled from changes
    // The cases differ in length, so a new workbook keeps the first case's 10 in A3 from counting
    // in the two-value case. It also drops the earlier rule.
    wb = model::Workbook();
    for (std::uint32_t r = 0; r < cases[i].values.size(); ++r) {
      sheet().set_cell(r, 0, model::Cell::from_value(Value::number(cases[i].values[r])));
    }
    add("A1:A10", cases[i].rule);
    for (std::uint32_t r = 0; r < cases[i].values.size(); ++r) {
      const std::optional<CfResult> res = eval("A" + std::to_string(r + 1));
      ASSERT_TRUE(res && res->bar) << "case " << i;
      EXPECT_NEAR(res->bar->length, cases[i].lengths[r], 1e-6) << "case " << i << " row " << r + 1;
      // The last case passes an unset Color{} and still gets this colour, so it is the fallback.
      EXPECT_EQ(res->bar->color, (RgbTriple{99, 142, 198}));
    }
  }
  EXPECT_FALSE(eval("A12").has_value());  // empty cell: no number, no bar
  put("A11", Value::text("x"));
  EXPECT_FALSE(eval("A11").has_value());
}

// Default thresholds cut the range into equal parts, and a value on a threshold belongs to the
// higher icon: with five icons, 20 already has index 1. Reversing turns the indexes round. Three
// icons need two thresholds; when three are given, the first is ignored, so 20 gets icon 1
// although it is below 50.
TEST_F(CondFormatEvalTest, IconSetsTable) {
  column({0, 20, 40, 60, 80, 100});
  struct Case {
    cf::IconSet rule;
    std::vector<std::uint32_t> icons;  // A1..A6
  } cases[] = {
      {cf::IconSet{"3Arrows", {}, false, true}, {0, 0, 1, 1, 2, 2}},
      {cf::IconSet{"3Arrows", {}, true, true}, {2, 2, 1, 1, 0, 0}},
      {cf::IconSet{"3Arrows", {CfValueKind::num(10), CfValueKind::num(90)}, false, true}, {0, 1, 1, 1, 1, 2}},
      {cf::IconSet{"3Arrows", {CfValueKind::num(50), CfValueKind::num(10), CfValueKind::num(90)}, false, true},
       {0, 1, 1, 1, 1, 2}},
      {cf::IconSet{"5Quarters", {}, false, false}, {0, 1, 2, 3, 4, 4}},
      {cf::IconSet{"4Rating", {}, false, true}, {0, 0, 1, 2, 3, 3}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    cache = CfStatsCache();
    sheet().cond_formats.clear();
    add("A1:A6", cases[i].rule);
    for (std::uint32_t r = 0; r < 6; ++r) {
      const std::optional<CfResult> res = eval("A" + std::to_string(r + 1));
      ASSERT_TRUE(res && res->icon) << "case " << i;
      EXPECT_EQ(res->icon->index, cases[i].icons[r]) << "case " << i << " row " << r + 1;
      EXPECT_EQ(res->hide_value, !cases[i].rule.show_value);
    }
  }
}

TEST_F(CondFormatEvalTest, FirstVisualRuleOfEachKindWinsAndKindsCombine) {
  column({0, 10});
  // A2 holds the largest value, so this reversed set gives index 0 where the next rule would give
  // 2. The index thus shows which of the two icon rules won.
  add("A1:A2", cf::IconSet{"3Arrows", {}, true, true}, 1);
  add("A1:A2", cf::IconSet{"3Arrows", {}, false, true}, 2);
  add("A1:A2", cf::DataBar{}, 3);
  add("A1:A2", cf::ColorScale{{{CfValueKind::min(), Color::from_rgb_value(0)}, {CfValueKind::max(), Color::from_rgb_value(0xFFFFFF)}}}, 4);
  add("A1:A2", cf::CellIs{model::CfOperator::Greater, "5", std::nullopt, bold()}, 5);
  const std::optional<CfResult> r = eval("A2");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->icon->index, 0u);
  EXPECT_EQ(r->bar->length, 1.0f);
  EXPECT_EQ(*r->scale_color, (RgbTriple{255, 255, 255}));
  EXPECT_TRUE(r->style && r->style->font.bold);
}

TEST_F(CondFormatEvalTest, WholeColumnStatisticsCostWhatTheSheetHolds) {
  column({1, 2, 3});
  // The range covers all 1,048,576 rows but only three hold numbers. The top rank is chosen among
  // those, and the empty last row does not match although it is inside the range.
  add("A:A", cf::Top10{false, false, 1, bold()});
  EXPECT_TRUE(matches("A3"));
  EXPECT_FALSE(matches("A2"));
  EXPECT_FALSE(matches("A1048576"));
}

}  // namespace
}  // namespace tabloom::engine::format_test
