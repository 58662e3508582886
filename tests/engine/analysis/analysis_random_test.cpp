// Random Number Generation: the draw order, each distribution's sampler, the
// tables of the binomial and Poisson distributions and the limits.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "analysis_test_util.h"

namespace tabloom::engine {
namespace {

using test_util::AnalysisTest;
using test_util::js;
using test_util::num;

// The default seed is 7, and the tests below that replay the draws start their own generator from
// the same seed.
ToolResult generate(const Engine& engine, std::string_view params, std::uint64_t seed = 7) {
  return random_number_generation_tool(engine, js(params), seed);
}

// The positions are dropped; the numbers come in the order in which cells() holds them.
std::vector<double> numbers(const AnalysisReport& r) {
  std::vector<double> out;
  for (const auto& [pos, v] : r.cells()) out.push_back(value_to_f64(v));
  return out;
}

TEST_F(AnalysisTest, DrawsFillRowsLeftToRight) {
  // The bounds are deliberately reversed, which is allowed: the formula then runs down from 5
  // towards 2.
  auto r = generate(engine, R"({"count": 3, "variables": 2, "from": 5, "to": 2})");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().size(), (AnalysisReport::Pos{3, 2}));
  AnalysisRng rng = AnalysisRng::from_seed(7);
  for (const auto& [pos, v] : r.value().cells()) {
    const double x = value_to_f64(v);
    // The comparison is exact, one draw for each cell, so the tool must take its draws in this
    // order and compute the same expression to the last bit.
    EXPECT_EQ(x, 5 + (2 - 5) * rng.next_f64());
    // next_f64() can return 0 but not 1, so with reversed bounds the 5 can occur and the 2 cannot.
    EXPECT_GT(x, 2);
    EXPECT_LE(x, 5);
  }
  EXPECT_EQ(r.value().cells(), generate(engine, R"({"count": 3, "variables": 2, "from": 5, "to": 2})").value().cells());
}

TEST_F(AnalysisTest, NormalBernoulliAndDegenerateBinomials) {
  auto normal = generate(engine, R"({"count": 2, "distribution": "Normal", "mean": 10, "standardDeviation": 2})");
  AnalysisRng rng = AnalysisRng::from_seed(7);
  // The first cell must use up the generator's first normal value, scaled by the deviation and
  // shifted by the mean.
  const double first = 10 + 2 * rng.standard_normal();
  EXPECT_EQ(value_to_f64(*normal.value().at(0, 0)), first);
  EXPECT_EQ(generate(engine, R"({"count": 1, "distribution": "normal", "standardDeviation": -1})").error().text(),
            "The standard deviation must not be negative.");
  auto coin = generate(engine, R"({"count": 200, "distribution": "bernoulli", "p": 0.3})");
  for (double x : numbers(coin.value())) EXPECT_TRUE(x == 0 || x == 1);
  EXPECT_EQ(generate(engine, R"({"count": 1, "distribution": "bernoulli", "p": 1.5})").error().text(),
            "The p value must be between 0 and 1.");
  // With p = 1 each of the 7 trials succeeds and with p = 0 none does, so every draw has a certain
  // result whatever the generator returns.
  for (double x : numbers(generate(engine, R"({"count": 5, "distribution": "binomial", "p": 1, "trials": 7})").value())) {
    EXPECT_EQ(x, 7);
  }
  for (double x : numbers(generate(engine, R"({"count": 5, "distribution": "binomial", "p": 0, "trials": 7})").value())) {
    EXPECT_EQ(x, 0);
  }
}

TEST_F(AnalysisTest, BinomialAndPoissonLimits) {
  EXPECT_EQ(generate(engine, R"({"count": 1, "distribution": "binomial", "trials": 1000001})").error().text(),
            "The number of trials must be at most 1000000.");
  // A fractional number of trials is refused, not cut to a whole number.
  EXPECT_EQ(generate(engine, R"({"count": 1, "distribution": "binomial", "trials": 2.5})").error().text(),
            "`trials` must be a whole number of at least 1.");
  // One draw has a standard deviation of sqrt(1000000 * 0.25) = 500, so the allowed 100 is about
  // six standard deviations of the mean. The seed is fixed, so the result does not change from run
  // to run.
  auto million = generate(engine, R"({"count": 1000, "distribution": "binomial", "trials": 1000000, "p": 0.5})");
  ASSERT_TRUE(million.ok()) << million.error().text();
  double sum = 0;
  for (double x : numbers(million.value())) sum += x;
  EXPECT_NEAR(sum / 1000, 500000, 100);  // the standard deviation of the mean is about 16
  EXPECT_EQ(generate(engine, R"({"count": 1, "distribution": "poisson", "lambda": 0})").error().text(),
            "Lambda must be greater than 0 and at most 100000.");
  EXPECT_EQ(generate(engine, R"({"count": 1, "distribution": "poisson", "lambda": 100000.5})").error().text(),
            "Lambda must be greater than 0 and at most 100000.");
  // The largest accepted lambda must still give a usable table. One draw has a standard deviation
  // of about 316, and the allowed 50 is five standard deviations of the mean.
  auto large = generate(engine, R"({"count": 1000, "distribution": "poisson", "lambda": 100000})");
  ASSERT_TRUE(large.ok()) << large.error().text();
  sum = 0;
  for (double x : numbers(large.value())) {
    EXPECT_EQ(x, std::floor(x));
    sum += x;
  }
  EXPECT_NEAR(sum / 1000, 100000, 50);  // the standard deviation of the mean is 10
  // Case, the hyphen and the trailing space do not matter in a distribution's name. The mean of
  // 2000 draws has a standard deviation of about 0.039, well inside the allowed 0.2.
  auto small = generate(engine, R"({"count": 2000, "distribution": "Pois-son ", "lambda": 3})");
  sum = 0;
  for (double x : numbers(small.value())) sum += x;
  EXPECT_NEAR(sum / 2000, 3, 0.2);
}

TEST(AnalysisTables, ProbabilitiesAtTheModeHoldAtTheLargestSizes) {
  // The reference values are scipy.stats' binom.pmf and poisson.pmf.
  using core::Value;
  // The arguments are successes, trials, probability and a false that asks for the probability of
  // exactly that count. 0.5 to the power of 1000000 underflows to 0, so a plain product of powers
  // cannot give this value.
  const Value binom[] = {Value::number(500000), Value::number(1000000), Value::number(0.5), Value::boolean(false)};
  EXPECT_NEAR(value_to_f64(call_stat_function("BINOM.DIST", binom)), 0.0007978843613317499, 1e-9 * 0.0008);
  // An uneven p puts the mode at 1000000 * 0.3 = 300000.
  const Value skew[] = {Value::number(300000), Value::number(1000000), Value::number(0.3), Value::boolean(false)};
  EXPECT_NEAR(value_to_f64(call_stat_function("BINOM.DIST", skew)), 0.0008705631546113439, 1e-9 * 0.0009);
  // The mean and the count are both 100000. As above, the tolerance is about 1e-9 of the expected
  // value.
  const Value poisson[] = {Value::number(100000), Value::number(100000), Value::boolean(false)};
  EXPECT_NEAR(value_to_f64(call_stat_function("POISSON.DIST", poisson)), 0.0012615652099855362, 1e-9 * 0.0013);
}

TEST(AnalysisTables, TabulationWalksBothWaysFromTheMode) {
  // Poisson with λ = 2 from its mode 2.
  const double pmf2 = 2 * std::exp(-2.0);
  // The arguments are the largest value, the mode, the probability at the mode and the ratio of
  // the probability at k + 1 to that at k. Going up multiplies by the ratio and going down divides
  // by it: from 2 to 1 the probability is 2e^-2 / (2 / 2) = 2e^-2.
  auto t = tabulate_distribution(200, 2, pmf2, [](double k) { return 2 / (k + 1); });
  ASSERT_TRUE(t.ok());
  // The offset is the value that the first entry stands for, so here cdf[k] belongs to k itself.
  EXPECT_EQ(t.value().offset, 0);
  EXPECT_NEAR(t.value().cdf[0], std::exp(-2.0), 1e-15);
  // The probabilities of 0, 1 and 2 are 1, 2 and 2 times e^-2, which add up to 5e^-2, about 0.677.
  EXPECT_NEAR(t.value().cdf[2], 5 * std::exp(-2.0), 1e-15);
  EXPECT_GE(t.value().cdf.back(), 0.999999999999999 - 1e-15);
  // Every other entry is derived from the probability at the mode, so a zero, NaN or infinite one
  // must be refused.
  for (double bad : std::initializer_list<double>{0.0, std::nan(""), INFINITY}) {
    EXPECT_EQ(tabulate_distribution(10, 2, bad, [](double) { return 1.0; }).error().text(),
              "The distribution could not be tabulated.");
  }
  // The mode must be a whole number no larger than the largest value: 2.5 and 11 of 10 are both
  // refused.
  EXPECT_FALSE(tabulate_distribution(10, 2.5, 0.1, [](double) { return 1.0; }).ok());
  EXPECT_FALSE(tabulate_distribution(10, 11, 0.1, [](double) { return 1.0; }).ok());
  AnalysisRng rng = AnalysisRng::from_seed(1);
  // The state is kept from before the call to show that the draw moved the generator on.
  const auto before = rng.state();
  EXPECT_EQ(DiscreteTable::constant(4).sample(rng), 4);
  EXPECT_NE(rng.state(), before);  // a constant table still draws once
}

TEST_F(AnalysisTest, DiscreteDistribution) {
  // The first column holds the values and the second their probabilities.
  put("A1", {{num(10), num(0.2)}, {num(20), num(0.3)}, {num(30), num(0.5)}});
  auto r = generate(engine, R"({"count": 300, "distribution": "discrete", "valueRange": "A1:B3"})");
  ASSERT_TRUE(r.ok());
  std::set<double> seen;
  for (double x : numbers(r.value())) seen.insert(x);
  // The rarest value has probability 0.2, so 300 draws miss it with a chance of about 1e-29. No
  // number outside the list may appear.
  EXPECT_EQ(seen, (std::set<double>{10, 20, 30}));
  // Only B3 is replaced, which brings the sum down to 0.9. The parameter is named `values` this
  // time, and it is read like `valueRange`.
  put("B3", {{num(0.4)}});
  EXPECT_EQ(generate(engine, R"({"count": 1, "distribution": "discrete", "values": "A1:B3"})").error().text(),
            "The probabilities must be between 0 and 1 and add up to 1.");
  EXPECT_EQ(generate(engine, R"({"count": 1, "distribution": "discrete", "valueRange": "A1:C3"})").error().text(),
            "The value and probability input range must have two columns.");
}

TEST_F(AnalysisTest, PatternedValuesRepeat) {
  // The count of 99 has no effect here. The pattern sets the height: 3 values * 2 repeats * 2
  // sequences = 12 rows.
  auto r = generate(engine, R"({"distribution": "patterned", "from": 1, "to": 2, "step": 0.5, "repeatEach": 2,
                                "repeatSequence": 2, "variables": 2, "count": 99})");
  ASSERT_TRUE(r.ok());
  // Each value is repeated in place before the next one, and then the whole sequence starts again.
  // The end value 2 is included, and both variables get the same column.
  const std::vector<double> expect = {1, 1, 1.5, 1.5, 2, 2, 1, 1, 1.5, 1.5, 2, 2};
  EXPECT_EQ(r.value().size(), (AnalysisReport::Pos{12, 2}));
  for (std::uint32_t i = 0; i < 12; ++i) {
    EXPECT_EQ(value_to_f64(*r.value().at(i, 0)), expect[i]);
    EXPECT_EQ(value_to_f64(*r.value().at(i, 1)), expect[i]);
  }
  // With nothing but the distribution given, the defaults yield a single number, and no `count` is
  // required.
  EXPECT_EQ(generate(engine, R"({"distribution": "patterned"})").value().size(), (AnalysisReport::Pos{1, 1}));
  EXPECT_EQ(generate(engine, R"({"distribution": "patterned", "from": 2, "to": 1})").error().text(),
            "The pattern must run from a smaller number to a larger one in positive steps.");
  EXPECT_EQ(generate(engine, R"({"distribution": "patterned", "to": 1000000, "repeatEach": 2})").error().text(),
            "Random Number Generation writes at most 1000000 numbers.");
}

TEST_F(AnalysisTest, CountsAndNames) {
  EXPECT_EQ(generate(engine, "{}").error().text(), "invalid parameters for `data.analysisToolPak`: missing `count`");
  EXPECT_EQ(generate(engine, R"({"count": 0})").error().text(), "`count` must be a whole number of at least 1.");
  // The limit applies to count times variables, here 1000002, and not to the rows alone.
  EXPECT_EQ(generate(engine, R"({"count": 500001, "variables": 2})").error().text(),
            "Random Number Generation writes at most 1000000 numbers.");
  // The message quotes the name in its normalized, lower case form.
  EXPECT_EQ(generate(engine, R"({"count": 1, "distribution": "Gauss"})").error().text(),
            "invalid parameters for `data.analysisToolPak`: unknown distribution `gauss`");
  // Exactly the limit is still accepted. Neither the variables nor the distribution need to be
  // given, and the result is one column.
  auto full = generate(engine, R"({"count": 1000000})");
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(full.value().size(), (AnalysisReport::Pos{1000000, 1}));
}

}  // namespace
}  // namespace tabloom::engine
