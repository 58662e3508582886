// Descriptive Statistics, Histogram, Rank and Percentile and Sampling on
// small fixtures whose answers are known by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis_test_util.h"

namespace tabloom::engine {
namespace {

using test_util::AnalysisTest;
using test_util::blank;
using test_util::js;
using test_util::num;
using test_util::txt;

// The report's rows from `first` on, each as "caption=value" texts of two columns from `col`.
std::vector<std::string> pairs(const AnalysisReport& r, std::uint32_t first, std::uint32_t last, std::uint32_t col = 0) {
  std::vector<std::string> out;
  // `last` is included, so rows 2 to 16 give 15 texts.
  for (std::uint32_t row = first; row <= last; ++row) {
    out.push_back(AnalysisTest::cell_text(r, row, col) + "=" + AnalysisTest::cell_text(r, row, col + 1));
  }
  return out;
}

TEST_F(AnalysisTest, DescriptiveStatisticsOfASmallColumn) {
  column("A1", {1, 2, 2, 3, 4});
  // The fractional k is cut to a whole number: 2.9 asks for the second largest value, which is 3.
  // The tenth smallest of five numbers does not exist and must show as #NUM! without failing the
  // whole report.
  auto r = descriptive_statistics_tool(engine, js(R"({"range": "A1:A5", "confidence": 0.95, "kthLargest": 2.9,
                                                      "kthSmallest": 10})"));
  ASSERT_TRUE(r.ok()) << r.error().text();
  const AnalysisReport& rep = r.value();
  EXPECT_EQ(cell_text(rep, 0, 0), "Column1");
  // The row between the group's name and its first statistic is left unwritten, which at() reports
  // as a null pointer. The statistics therefore start at row 2.
  EXPECT_EQ(rep.at(1, 0), nullptr);
  // The mean is 12 / 5 = 2.4 and the squared deviations add up to 5.2, so the variance is 5.2 / 4
  // = 1.3 and the standard error is the root of 1.3 / 5. Kurtosis is filled in from the report
  // itself, so this list checks only its caption; the value is checked with a tolerance below.
  const std::vector<std::string> expect = {"Mean=2.4",          "Standard Error=0.509901951359279",
                                           "Median=2",          "Mode=2",
                                           "Standard Deviation=1.14017542509914", "Sample Variance=1.3",
                                           "Kurtosis=" + cell_text(rep, 8, 1), "Skewness=0.404796008910937",
                                           "Range=3",           "Minimum=1",
                                           "Maximum=4",         "Sum=12",
                                           "Count=5",           "Largest(2)=3",
                                           "Smallest(10)=#NUM!"};
  EXPECT_EQ(pairs(rep, 2, 16), expect);
  // The sample formula gives 1.25 * 10.576 / 1.69 - 8, where 10.576 is the sum of the fourth
  // powers of the deviations and 1.69 the squared variance.
  EXPECT_NEAR(value_to_f64(*rep.at(8, 1)), -0.177514792899408, 1e-14);
  EXPECT_EQ(cell_text(rep, 17, 0), "Confidence Level(95.0%)");
  // The report holds the half width of the interval: the two-tailed t value for 4 degrees of
  // freedom times the standard error, about 1.4157.
  EXPECT_NEAR(value_to_f64(*rep.at(17, 1)), 2.776445105197793 * 1.140175425099138 / std::sqrt(5.0), 1e-12);
}

// Thirty readings near 1e8: the moments come from deviations taken to full
// precision, not from a mean rounded to its last place (which moved kurtosis
// and skewness by 1e-7 relative). References worked out exactly from the
// doubles; the confidence level's t is T.INV.2T(0.05, 29) = 2.0452296421327042717.
TEST_F(AnalysisTest, DescriptiveStatisticsOfReadingsWithALargeOffset) {
  column("A1", {100000000.567, 100000000.734, 100000000.391, 100000000.642, 99999999.794, 99999999.457,
                99999999.604,  100000000.539, 100000001.147, 99999999.814,  99999999.628, 100000000.957,
                100000000.451, 99999999.155,  100000000.405, 99999999.106,  99999999.868, 100000002.156,
                100000002.133, 100000000.563, 99999999.193,  100000001.429, 99999999.611, 100000000.112,
                100000000.42,  100000000.17,  100000000.483, 100000000.422, 99999999.906, 100000000.697});
  auto r = descriptive_statistics_tool(engine, js(R"({"range": "A1:A30", "confidence": 0.95})"));
  ASSERT_TRUE(r.ok()) << r.error().text();
  const AnalysisReport& rep = r.value();
  // The last entry is t * s / sqrt(n), its divisor being the root of 30. Row 15 follows directly
  // after Count because no k-th value was asked for.
  const struct {
    std::uint32_t row;
    const char* caption;
    double exact;
  } cases[] = {
      {6, "Standard Deviation", 0.76458908173589522682},
      {7, "Sample Variance", 0.58459646390973947191},
      {8, "Kurtosis", 0.5815600781945613657},
      {9, "Skewness", 0.63411185616899743504},
      {15, "Confidence Level(95.0%)", 2.0452296421327042717 * 0.76458908173589522682 / 5.4772255750516611346},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cell_text(rep, c.row, 0), c.caption);
    ASSERT_NE(rep.at(c.row, 1), nullptr) << c.caption;
    // The tolerance is relative to each reference, which leaves kurtosis about 5.8e-13 of room. An
    // error of 1e-7 relative would be far outside it.
    EXPECT_NEAR(value_to_f64(*rep.at(c.row, 1)), c.exact, 1e-12 * std::fabs(c.exact)) << c.caption;
  }
}

TEST_F(AnalysisTest, DescriptiveStatisticsEdgeGroups) {
  // The first row becomes the group names, which leaves one number in the first group and none in
  // the second.
  put("A1", {{txt("Solo"), txt("Empty")}, {num(7), blank()}});
  auto r = descriptive_statistics_tool(engine, js(R"({"range": "A1:B2", "labels": true})"));
  ASSERT_TRUE(r.ok());
  // Each group takes two columns, caption and value, so the second group starts at column 2. Index
  // 0 of these lists is Mean and index 12 is Count.
  const auto solo = pairs(r.value(), 2, 14, 0);
  // With one number the divisor n - 1 is 0, and no value repeats to give a mode. Range needs no
  // divisor and stays 0.
  EXPECT_EQ(solo[1], "Standard Error=#DIV/0!");
  EXPECT_EQ(solo[3], "Mode=#N/A");
  EXPECT_EQ(solo[6], "Kurtosis=#DIV/0!");
  EXPECT_EQ(solo[8], "Range=0");
  const auto empty = pairs(r.value(), 2, 14, 2);
  EXPECT_EQ(empty[0], "Mean=#DIV/0!");
  EXPECT_EQ(empty[2], "Median=#NUM!");
  // An empty group has a minimum of 0, while its mean and median are errors.
  EXPECT_EQ(empty[9], "Minimum=0");
  EXPECT_EQ(empty[12], "Count=0");
  EXPECT_EQ(cell_text(r.value(), 0, 2), "Empty");

  auto only_kth = descriptive_statistics_tool(engine, js(R"({"range": "A2:A2", "summary": false, "kthLargest": 1})"));
  ASSERT_TRUE(only_kth.ok());
  // Without the summary, the k-th value moves up to row 2, directly below the blank row, and the
  // report is three rows high.
  EXPECT_EQ(pairs(only_kth.value(), 2, 2), std::vector<std::string>{"Largest(1)=7"});
  EXPECT_EQ(only_kth.value().size(), (AnalysisReport::Pos{3, 2}));

  // A huge k saturates instead of overflowing the conversion.
  auto huge = descriptive_statistics_tool(engine, js(R"({"range": "A2:A2", "summary": false, "kthLargest": 1e300,
                                                         "kthSmallest": 0.5})"));
  ASSERT_TRUE(huge.ok());
  // 1e300 is clamped to 2^64 - 1, which is far more than the one number present, so the caption
  // shows the clamped k and the value is #NUM!.
  EXPECT_EQ(pairs(huge.value(), 2, 2), std::vector<std::string>{"Largest(18446744073709551615)=#NUM!"});
  EXPECT_EQ(huge.value().size(), (AnalysisReport::Pos{3, 2}));  // k below 1 counts as absent

  // False, null and the text "no" all switch the summary off. The confidence "abc" is no number
  // and counts as not given, so nothing is left to report.
  for (std::string_view off : {R"("summary": false)", R"("summary": null)", R"("summary": "no")"}) {
    auto none = descriptive_statistics_tool(
        engine, js(R"({"range": "A2", "confidence": "abc", )" + std::string(off) + "}"));
    ASSERT_FALSE(none.ok()) << off;
    EXPECT_EQ(none.error().text(), "invalid parameters for `data.analysisToolPak`: choose at least one of summary, "
                                   "confidence, kthLargest or kthSmallest");
  }
  // Grouped by rows without labels the groups are still Column1, Column2.
  put("D1", {{num(1), num(2)}, {num(3), num(4)}});
  auto rows = descriptive_statistics_tool(engine, js(R"({"range": "D1:E2", "groupedBy": "rows"})"));
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(cell_text(rows.value(), 0, 2), "Column2");
  // The second row, 3 and 4, is the second group, whose mean of 3.5 stands in the value column 3.
  EXPECT_EQ(cell_text(rows.value(), 2, 3), "3.5");
}

TEST_F(AnalysisTest, HistogramCountsIntoUpperInclusiveBins) {
  column("A1", {1, 2, 2, 3, 5});
  // The bins are given out of order and must come out sorted. The values 1, 2 and 2 fall into bin
  // 2, the 3 falls into bin 4 and the 5 goes to More.
  column("C1", {4, 2});
  auto r = histogram_tool(engine, js(R"({"range": "A1:A5", "bins": "C1:C2", "cumulative": true, "pareto": true})"));
  ASSERT_TRUE(r.ok()) << r.error().text();
  const AnalysisReport& rep = r.value();
  // The table takes three columns with the cumulative share, and the Pareto copy takes three more
  // from column 3.
  EXPECT_EQ(rep.size(), (AnalysisReport::Pos{4, 6}));
  const std::vector<std::string> table = {"Bin=Frequency", "2=3", "4=1", "More=1"};
  EXPECT_EQ(pairs(rep, 0, 3, 0), table);
  EXPECT_EQ(pairs(rep, 0, 3, 3), table);  // ties keep table order
  EXPECT_EQ(cell_text(rep, 0, 2), "Cumulative %");
  // Bin 4 has 3 + 1 of the 5 values at or below it.
  EXPECT_DOUBLE_EQ(value_to_f64(*rep.at(2, 2)), 0.8);
  // Three cumulative cells in each of the two tables are formatted as percentages; the heading is
  // not counted.
  EXPECT_EQ(rep.percent_cells().size(), 6U);

  column("E1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  auto automatic = histogram_tool(engine, js(R"({"range": "E1:E10"})"));
  ASSERT_TRUE(automatic.ok());
  // Without given bins the limits run from the minimum 1 to the maximum 10 in steps of (10 - 1) /
  // 3 = 3. The first bin holds just the minimum, and More is empty because the last limit is the
  // maximum.
  EXPECT_EQ(pairs(automatic.value(), 1, 5),
            (std::vector<std::string>{"1=1", "4=3", "7=3", "10=3", "More=0"}));

  column("G1", {5, 5, 5});
  auto same = histogram_tool(engine, js(R"({"range": "G1:G3"})"));
  ASSERT_TRUE(same.ok());
  // Equal values leave no width to divide, so one bin at that value takes them all.
  EXPECT_EQ(pairs(same.value(), 1, 2), (std::vector<std::string>{"5=3", "More=0"}));

  // Given bins can still be listed when there are no numbers, and only the cumulative share, 0 /
  // 0, is an error. Automatic bins need a minimum and a maximum, so the same range without bins is
  // refused.
  auto no_data = histogram_tool(engine, js(R"({"range": "Z1:Z3", "bins": "C1:C2", "cumulative": true})"));
  ASSERT_TRUE(no_data.ok());
  EXPECT_EQ(cell_text(no_data.value(), 1, 2), "#DIV/0!");
  EXPECT_EQ(histogram_tool(engine, js(R"({"range": "Z1:Z3"})")).error().text(), "The input range holds no numbers.");
}

TEST_F(AnalysisTest, HistogramBinLimit) {
  // All bins are equal, so the refusal shows that duplicates count towards the limit. One bin
  // fewer is accepted.
  std::vector<std::vector<core::Value>> bins(100'001, std::vector<core::Value>{num(1)});
  put("B1", bins);
  column("A1", {1});
  EXPECT_EQ(histogram_tool(engine, js(R"({"range": "A1", "bins": "B1:B100001"})")).error().text(),
            "invalid parameters for `data.analysisToolPak`: too many bins (100000 at most)");
  EXPECT_TRUE(histogram_tool(engine, js(R"({"range": "A1", "bins": "B1:B100000"})")).ok());
}

TEST_F(AnalysisTest, HistogramLabelsDropTheFirstCellOfBothRanges) {
  put("A1", {{txt("Data")}, {num(1)}, {num(3)}});
  put("B1", {{txt("Bins")}, {num(2)}});
  auto r = histogram_tool(engine, js(R"({"range": "A1:A3", "bins": "B1:B2", "labels": true})"));
  ASSERT_TRUE(r.ok());
  // The 1 lies within bin 2 and the 3 is above it. Neither heading is counted or taken for a bin.
  EXPECT_EQ(pairs(r.value(), 1, 2), (std::vector<std::string>{"2=1", "More=1"}));
  // Without `labels` the heading is data, and text in the input is an error instead of being left
  // out.
  EXPECT_EQ(histogram_tool(engine, js(R"({"range": "A1:A3"})")).error().text(),
            "Input range contains non-numeric data.");
}

TEST_F(AnalysisTest, RankAndPercentile) {
  // The second column has blanks between its numbers, to show that they are not ranked but still
  // count for the point numbers.
  put("A1", {{num(10), num(1)}, {num(30), blank()}, {num(20), num(3)}, {num(30), blank()}});
  auto r = rank_percentile_tool(engine, js(R"({"range": "A1:B4"})"));
  ASSERT_TRUE(r.ok());
  const AnalysisReport& rep = r.value();
  // A group's four columns are joined into one text; the groups start at columns 0 and 4.
  auto row = [&](std::uint32_t i, std::uint32_t c) {
    return cell_text(rep, i, c) + " " + cell_text(rep, i, c + 1) + " " + cell_text(rep, i, c + 2) + " " +
           cell_text(rep, i, c + 3);
  };
  EXPECT_EQ(row(0, 0), "Point Column1 Rank Percent");
  // Two of the other three values are smaller, and 2 / 3 is cut, not rounded, to 0.666. Equal
  // values share rank 1 in input order, and the next value gets rank 3.
  EXPECT_EQ(row(1, 0), "2 30 1 0.666");
  EXPECT_EQ(row(2, 0), "4 30 1 0.666");
  EXPECT_EQ(row(3, 0), "3 20 3 0.333");
  EXPECT_EQ(row(4, 0), "1 10 4 0");
  // The value 3 is in the third row, so its point is 3 although it is only the second number of
  // its column.
  EXPECT_EQ(row(1, 4), "3 3 1 1");
  EXPECT_EQ(row(2, 4), "1 1 2 0");
  // The shorter group leaves its last rows unwritten; the report's height comes from the longer
  // one.
  EXPECT_EQ(rep.at(3, 4), nullptr);
  EXPECT_EQ(rep.size(), (AnalysisReport::Pos{5, 8}));

  put("D1", {{num(4)}});
  auto single = rank_percentile_tool(engine, js(R"({"range": "D1"})"));
  // A single number has no others to compare with, so n - 1 would be 0; its percent is set to 1.
  EXPECT_EQ(cell_text(single.value(), 1, 3), "1");
}

TEST_F(AnalysisTest, PeriodicSampling) {
  column("A1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  // The `false` selects periodic sampling. Every third value is taken, 3, 6 and 9, and the 10
  // after the last full period is left out.
  auto three = sampling_tool(engine, js(R"({"range": "A1:A10", "period": 3})"), false, 0);
  ASSERT_TRUE(three.ok());
  EXPECT_EQ(cell_text(three.value(), 2, 0), "9");
  EXPECT_EQ(three.value().size(), (AnalysisReport::Pos{3, 1}));
  // A period longer than the input would give no sample at all, so it is an error and not an empty
  // report.
  EXPECT_EQ(sampling_tool(engine, js(R"({"range": "A1:A10", "period": 11})"), false, 0).error().text(),
            "The period must be at most the number of input values.");
  EXPECT_EQ(sampling_tool(engine, js(R"({"range": "A1:A10", "period": "x"})"), false, 0).error().text(),
            "`period` must be a number.");
  put("C1", {{num(1), num(2), num(3)}, {num(4), num(5), num(6)}});
  auto block = sampling_tool(engine, js(R"({"range": "C1:E2", "period": 1})"), false, 0);
  std::string order;
  for (std::uint32_t i = 0; i < 6; ++i) order += cell_text(block.value(), i, 0);
  // The block is read down each column before moving right: 1 4, 2 5, 3 6.
  EXPECT_EQ(order, "142536");
  put("G1", {{txt("h"), num(2), num(3)}});
  auto row = sampling_tool(engine, js(R"({"range": "G1:I1", "period": 1, "labels": true})"), false, 0);
  // In a single row the label is the first cell, which leaves 2 and 3.
  EXPECT_EQ(row.value().size(), (AnalysisReport::Pos{2, 1}));
}

TEST_F(AnalysisTest, RandomSamplingRepeatsWithTheSeedAndHasALimit) {
  column("A1", {1, 2, 3, 4, 5});
  auto a = sampling_tool(engine, js(R"({"range": "A1:A5", "samples": 50})"), true, 42);
  auto b = sampling_tool(engine, js(R"({"range": "A1:A5", "samples": 50})"), true, 42);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a.value().cells(), b.value().cells());
  AnalysisRng rng = AnalysisRng::from_seed(42);
  for (std::uint32_t i = 0; i < 50; ++i) {
    // Each sample costs exactly one draw, in output order, and values may repeat. The input holds
    // 1 to 5, so index 0 to 4 plus 1 is the value itself. An additional or reordered draw in the
    // tool would break this replay.
    EXPECT_EQ(value_to_f64(*a.value().at(i, 0)), static_cast<double>(rng.below(5) + 1));
  }
  // The request is one above the limit and must be refused although the input has only five
  // values.
  EXPECT_EQ(sampling_tool(engine, js(R"({"range": "A1:A5", "samples": 1000001})"), true, 1).error().text(),
            "Sampling takes at most 1000000 samples.");
  EXPECT_EQ(sampling_tool(engine, js(R"({"range": "A1:A5"})"), true, 1).error().text(),
            "invalid parameters for `data.analysisToolPak`: missing `samples`");
  EXPECT_EQ(sampling_tool(engine, js(R"({"range": "C1:C5", "samples": 1})"), true, 1).error().text(),
            "The input range holds no numbers.");
}

}  // namespace
}  // namespace tabloom::engine
