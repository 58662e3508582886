// The shared pieces of the Data Analysis tools: parameter readers, input
// readers, the report block, the statistics helpers and the seeded generator.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis_test_util.h"

namespace tabloom::engine {
namespace {

using core::CellError;
using core::Value;
using test_util::AnalysisTest;
using test_util::js;
using test_util::num;
using test_util::txt;

// As a flag, the text "1" is true but "TRUE" and "yes" are not, while a JSON number is true when
// it is not zero. Number parameters accept surrounding spaces and a percent sign, and "95%" gives
// 95, not 0.95.
TEST(AnalysisParams, FlagsAndNumbers) {
  const auto p = js(R"({"a": "TRUE", "b": "yes", "c": "1", "d": 1, "e": 2.5, "f": true, "g": 0, "h": "95%",
                        "i": " 0.5 ", "j": "abc", "k": true, "l": null, "m": "", "n": "  "})");
  EXPECT_FALSE(flag_param(p, "a"));
  EXPECT_FALSE(flag_param(p, "b"));
  EXPECT_TRUE(flag_param(p, "c"));
  EXPECT_TRUE(flag_param(p, "d"));
  EXPECT_TRUE(flag_param(p, "e"));
  EXPECT_TRUE(flag_param(p, "f"));
  EXPECT_FALSE(flag_param(p, "g"));
  EXPECT_FALSE(flag_param(p, "absent"));
  EXPECT_EQ(number_param(p, "h"), 95.0);
  EXPECT_EQ(number_param(p, "i"), 0.5);
  EXPECT_EQ(number_param(p, "j"), std::nullopt);
  EXPECT_EQ(number_param(p, "k"), std::nullopt);
  EXPECT_EQ(number_param(p, "l"), std::nullopt);
  // A value that is present but not numeric is an error, and a boolean counts as such. Null, blank
  // and absent keys below succeed without a value, so a caller can tell "not given" from "wrong".
  for (std::string_view key : {"j", "k"}) {
    auto r = optional_number_param(p, key);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(), "`" + std::string(key) + "` must be a number.");
  }
  for (std::string_view key : {"l", "m", "n", "absent"}) {
    auto r = optional_number_param(p, key);
    ASSERT_TRUE(r.ok()) << key;
    EXPECT_EQ(r.value(), std::nullopt);
  }
}

TEST(AnalysisParams, WholeNumbersAlphaConfidenceGrouping) {
  for (std::string_view text : {R"({"n": 2.5})", R"({"n": 0})"}) {
    // The third argument is the default and the fourth the minimum. A fraction and a number below
    // the minimum give the same message; without a default, an absent key is reported as missing.
    auto r = whole_number_param(js(text), "n", std::nullopt, 1);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(), "`n` must be a whole number of at least 1.");
  }
  auto missing = whole_number_param(js("{}"), "count", std::nullopt, 1);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text(), "invalid parameters for `data.analysisToolPak`: missing `count`");
  EXPECT_EQ(whole_number_param(js("{}"), "n", 3.0, 1).value(), 3.0);

  // Both ends are excluded: 0 and 1 are refused just like a negative number. An absent alpha gives
  // 0.05.
  for (std::string_view text : {R"({"alpha": 0})", R"({"alpha": 1})", R"({"alpha": -0.5})"}) {
    auto r = alpha_param(js(text));
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error().text(), "invalid parameters for `data.analysisToolPak`: alpha must be between 0 and 1");
  }
  EXPECT_EQ(alpha_param(js(R"({"alpha": "0.1"})")).value(), 0.1);
  EXPECT_EQ(alpha_param(js("{}")).value(), 0.05);

  // A confidence below 1 is taken as a fraction, so 0.95 becomes 95, while 1 already means one
  // percent. Text that is not a number gives no value instead of an error, but 0 and 100 are
  // refused.
  EXPECT_EQ(confidence_param(js(R"({"c": 0.95})"), "c").value(), 95.0);
  EXPECT_EQ(confidence_param(js(R"({"c": 1})"), "c").value(), 1.0);
  EXPECT_EQ(confidence_param(js(R"({"c": "x"})"), "c").value(), std::nullopt);
  for (std::string_view text : {R"({"c": 100})", R"({"c": 0})"}) {
    EXPECT_FALSE(confidence_param(js(text), "c").ok()) << text;
  }
  EXPECT_TRUE(grouped_by_rows(js(R"({"groupedBy": "Rows"})")));
  EXPECT_TRUE(grouped_by_rows(js(R"({"groupedBy": "ROW"})")));
  // Case is ignored and the singular is accepted, but spaces are not trimmed, so " rows" falls
  // back to columns.
  EXPECT_FALSE(grouped_by_rows(js(R"({"groupedBy": " rows"})")));
  EXPECT_FALSE(grouped_by_rows(js(R"({"groupedBy": "columns"})")));

  // A blank first key decides: its alias is not consulted.
  static constexpr std::string_view kKeys[] = {"range", "input"};
  EXPECT_EQ(text_param(js(R"({"range": "  ", "input": "A1:A5"})"), kKeys), std::nullopt);
  // A first key that does not hold text is passed over, unlike a blank one, and the alias is read
  // and trimmed.
  EXPECT_EQ(text_param(js(R"({"range": 3, "input": " A1:A5 "})"), kKeys), "A1:A5");
}

// Converting a double outside the target range to an integer is undefined in C++, so these helpers
// clamp first: NaN and negatives give 0, huge values the maximum. Milliseconds become
// microseconds, so 1.5 gives 1500.
TEST(AnalysisParams, SaturatingConversionNeverOverflows) {
  EXPECT_EQ(saturating_u64(1e300), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(saturating_u64(std::nan("")), 0U);
  EXPECT_EQ(saturating_u64(-5), 0U);
  EXPECT_EQ(saturating_u64(2.9), 2U);
  EXPECT_EQ(seed_from_millis(-1), 0U);
  EXPECT_EQ(seed_from_millis(1e300), kMaxSeed);
  EXPECT_EQ(seed_from_millis(1.5), 1500U);
}

TEST_F(AnalysisTest, InputRangesResolveAndAreBounded) {
  put("A1", {{num(1), num(2), num(3), num(4)}});
  // This cell stretches the used area to A1:D20. Whole columns and rows are cut to it, so B:B
  // becomes B1:B20 and 3:4 becomes A3:D4, while a range with explicit corners keeps its full size.
  put("D20", {{num(9)}});
  struct Case {
    std::string_view params;
    std::string_view range;  // empty: an error is expected
    std::string_view error;
  };
  const Case cases[] = {
      {R"({"range": "B:B"})", "B1:B20", ""},
      {R"({"range": "3:4"})", "A3:D4", ""},
      {R"({"range": "Sheet1!$B$2:C3"})", "B2:C3", ""},
      {R"({})", "", "invalid parameters for `data.analysisToolPak`: missing `range` (the input range)"},
      {R"({"range": "Other!A1"})", "", "invalid parameters for `data.analysisToolPak`: no sheet named `Other`"},
      {R"({"range": "A1:"})", "", "invalid parameters for `data.analysisToolPak`: not a range: `A1:`"},
      {R"({"range": "A1:A1000000"})", "A1:A1000000", ""},
      {R"({"range": "A1:A1000001"})", "",
       "invalid parameters for `data.analysisToolPak`: the input range is too large (1000000 cells at most)"},
  };
  static constexpr std::string_view kKeys[] = {"range", "input"};
  for (const Case& c : cases) {
    auto r = input_range_param(engine, js(c.params), kKeys);
    if (c.range.empty()) {
      ASSERT_FALSE(r.ok()) << c.params;
      EXPECT_EQ(r.error().text(), c.error);
    } else {
      ASSERT_TRUE(r.ok()) << c.params << ": " << r.error().text();
      EXPECT_EQ(r.value().range.to_a1(), c.range);
    }
  }
  // On an empty sheet a whole column reads its first cell.
  ASSERT_EQ(run("home.insertSheet", R"({"name": "Empty"})").substr(0, 8), "{\"index\"");
  auto empty = input_range_param(engine, js(R"({"range": "Empty!B:B"})"), kKeys);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty.value().range.to_a1(), "B1");
}

TEST_F(AnalysisTest, LabelledGroupsTakeTheirNames) {
  put("A1", {{txt("Height"), txt("  "), num(7)}, {num(1), num(2), num(3)}});
  // The two flags are grouping by rows and labels present. With labels, the first row supplies
  // names only, so each column keeps one value, and the number 7 serves as the name "7".
  auto groups = read_labelled_groups(engine, InputRange{0, test_util::rng("A1:C2")}, false, true, column_name_tight);
  ASSERT_TRUE(groups.ok());
  ASSERT_EQ(groups.value().size(), 3U);
  EXPECT_EQ(groups.value()[0].name, "Height");
  EXPECT_EQ(groups.value()[1].name, "Column2");  // a blank label keeps the default
  EXPECT_EQ(groups.value()[2].name, "7");
  EXPECT_EQ(groups.value()[2].values.size(), 1U);
  // Grouped by rows and without labels, the second group is the whole second row with its three
  // values. Its name comes from the function passed in, whichever way the cells are grouped.
  auto rows = read_labelled_groups(engine, InputRange{0, test_util::rng("A1:C2")}, true, false, column_name_spaced);
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(rows.value()[1].name, "Column 2");
  EXPECT_EQ(rows.value()[1].values.size(), 3U);
}

// The flag decides whether empty cells are skipped or refused. Text is never converted, so "12" is
// refused as well, along with booleans and error values.
TEST(AnalysisNumbers, RefusesAnythingButNumbers) {
  const Value ok[] = {num(1), Value(), num(3)};
  EXPECT_EQ(numbers_of(ok, true).value(), (std::vector<double>{1, 3}));
  EXPECT_FALSE(numbers_of(ok, false).ok());
  for (const Value& bad : {txt("12"), Value::boolean(true), Value::error(CellError::NA)}) {
    const Value list[] = {num(1), bad};
    auto r = numbers_of(list, true);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(), "Input range contains non-numeric data.");
  }
}

TEST(AnalysisReportBlock, SizeAndWriters) {
  AnalysisReport r;
  EXPECT_EQ(r.size(), (AnalysisReport::Pos{0, 0}));
  // Writing an empty value or marking a percent cell does not make the report larger. Its size is
  // one past the furthest filled cell, so the number at (2, 3) gives 3 rows and 4 columns.
  r.set_value(4, 1, Value());
  r.mark_percent(9, 9);
  EXPECT_EQ(r.size(), (AnalysisReport::Pos{0, 0}));
  r.set_number(2, 3, std::nan(""));
  r.set_number(0, 0, -0.0);
  EXPECT_EQ(r.at(2, 3)->to_text(), "#NUM!");
  EXPECT_EQ(r.at(0, 0)->to_text(), "0");
  EXPECT_EQ(r.size(), (AnalysisReport::Pos{3, 4}));
  const std::string_view texts[] = {"a", "", "c"};
  // An empty text leaves its cell unset but keeps its place, so "c" lands in column 3, two to the
  // right of the start.
  write_text_row(r, 5, 1, texts);
  EXPECT_EQ(r.at(5, 2), nullptr);
  EXPECT_EQ(r.at(5, 3)->to_text(), "c");
  EXPECT_EQ(write_test_header(r, "T", "x", "y"), 3U);
  EXPECT_EQ(ratio_or_div0(1, 0).to_text(), "#DIV/0!");
  EXPECT_EQ(ratio_or_div0(1, 4).to_text(), "0.25");
  EXPECT_EQ(number_or_div0(INFINITY).to_text(), "#DIV/0!");
}

TEST(AnalysisStatistics, HelpersOnSmallLists) {
  const double a[] = {1, 2, 2, 3, 3};
  const double b[] = {1, 2, 3};
  const double sorted[] = {1, 2, 3, 4};
  // In this list 2 and 3 both occur twice, and 2 is the answer. When no value repeats, the mode is
  // #N/A.
  EXPECT_EQ(mode_value(a).to_text(), "2");
  EXPECT_EQ(mode_value(b).to_text(), "#N/A");
  EXPECT_EQ(median_value(sorted).to_text(), "2.5");
  EXPECT_EQ(median_value({}).to_text(), "#NUM!");
  const double d[] = {1, 2, 2, 3, 4};
  // These are the sample formulas. The mean is 2.4 and the sample variance 5.2 / 4 = 1.3. The
  // fourth powers of the deviations sum to 10.576, so the result is 1.25 * 10.576 / 1.69 - 8,
  // about -0.1775.
  EXPECT_NEAR(value_to_f64(kurtosis_value(d)), -0.177514792899408, 1e-12);
  EXPECT_NEAR(value_to_f64(skewness_value(d)), 0.404796008910937, 1e-12);
  const double c[] = {5, 5, 5, 5};
  // Four equal values have no spread, so the division by the deviation gives #DIV/0!. The
  // correlation with such a list fails in the same way.
  EXPECT_EQ(kurtosis_value(c).to_text(), "#DIV/0!");
  EXPECT_EQ(skewness_value(b).to_text(), "0");
  EXPECT_EQ(pearson_r(c, sorted).to_text(), "#DIV/0!");
  EXPECT_EQ(call_stat_function("NO.SUCH.FUNCTION", {}).to_text(), "#NAME?");
  const double nan_arg[] = {std::nan(""), 3};
  EXPECT_EQ(call_stat_function_on("T.INV.2T", nan_arg).to_text(), "#NUM!");
  const double t_args[] = {0.05, 10};
  EXPECT_NEAR(value_to_f64(call_stat_function_on("T.INV.2T", t_args)), 2.228138851986274, 1e-9);
}

TEST(AnalysisRngTest, SeedZeroGivesThePublishedSequence) {
  AnalysisRng rng = AnalysisRng::from_seed(0);
  EXPECT_EQ(rng.state(), (std::array<std::uint64_t, 4>{0xE220A8397B1DCDAFULL, 0x6E789E6AA1B965F4ULL,
                                                        0x06C45D188009454FULL, 0xF88BB8A8724C81ECULL}));
  EXPECT_EQ(rng.next_u64(), 0x99EC5F36CB75F2B4ULL);
  // A new generator is needed because the first one has already advanced. Divided by 2^64, the
  // number drawn above is about 0.60126, so the fraction comes from the leading bits of that same
  // draw.
  EXPECT_EQ(AnalysisRng::from_seed(0).next_f64(), 0.6012629994179048);
  AnalysisRng a = AnalysisRng::from_seed(77);
  AnalysisRng b = AnalysisRng::from_seed(77);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.standard_normal(), b.standard_normal());
}

TEST(AnalysisRngTest, BelowStaysInRangeAndSkipsDrawsForTinyRanges) {
  AnalysisRng rng = AnalysisRng::from_seed(5);
  const auto state = rng.state();
  EXPECT_EQ(rng.below(0), 0U);
  EXPECT_EQ(rng.below(1), 0U);
  // With zero or one possible result nothing has to be drawn, so the state must stay as it was. A
  // draw here would shift all later numbers of a seeded sequence.
  EXPECT_EQ(rng.state(), state);
  int seen[3] = {0, 0, 0};
  for (int i = 0; i < 3000; ++i) {
    const std::uint64_t x = rng.below(3);
    ASSERT_LT(x, 3U);
    ++seen[x];
  }
  // About 1000 hits are expected for each result, and 800 leaves a wide margin. The seed is fixed,
  // so the counts are the same on every run.
  for (int count : seen) EXPECT_GT(count, 800);
}

TEST(AnalysisRngTest, SeedParameter) {
  EXPECT_EQ(read_seed(js(R"({"seed": "42"})")).value(), 42U);
  EXPECT_EQ(read_seed(js(R"({"seed": 0})")).value(), 0U);
  // The largest seed is 2^53 - 1, the end of the range in which a double holds every whole number
  // without two of them merging. The next number up is refused.
  EXPECT_EQ(read_seed(js(R"({"seed": 9007199254740991})")).value(), kMaxSeed);
  for (std::string_view bad : {R"({"seed": 9007199254740992})", R"({"seed": -1})", R"({"seed": 1.5})",
                               R"({"seed": "x"})", R"({"seed": true})"}) {
    auto r = read_seed(js(bad));
    ASSERT_FALSE(r.ok()) << bad;
    EXPECT_EQ(r.error().text(), "The random seed must be a whole number from 0.");
  }
  // A blank, null or absent seed is taken from the clock, so the test can only check a range.
  for (std::string_view none : {R"({"seed": "  "})", R"({"seed": null})", "{}"}) {
    auto r = read_seed(js(none));
    ASSERT_TRUE(r.ok());
    EXPECT_GT(r.value(), 1'600'000'000'000'000U) << none;  // microseconds since 1970, after 2020
    EXPECT_LE(r.value(), kMaxSeed);
  }
}

}  // namespace
}  // namespace tabloom::engine
