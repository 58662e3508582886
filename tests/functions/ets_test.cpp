// The exponential-smoothing pieces: the regular timeline (numeric steps and
// calendar months), the series with duplicates and gaps, the smoothing score,
// season detection, and the forecast arithmetic of a fitted model.
#include "functions/internal/ets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace tabloom::functions::ets {
namespace ets_test {
namespace {

using core::CellError;
using core::Value;

// Days are counted from 1899-12-30, which matches the serials of the 1900 date system from 1 March
// 1900 on. For example, 2024-01-01 gives 45292.
double serial(int y, unsigned m, unsigned d) {
  using namespace std::chrono;
  return static_cast<double>(
      (sys_days{year_month_day{year{y}, month{m}, day{d}}} - sys_days{year{1899} / December / 30}).count());
}

// Builds an array of n rows and one column, the shape in which the series tests pass both values
// and time stamps.
Value column(const std::vector<Value>& values) {
  return Value::from_array(*core::Array::create(values.size(), 1, values));
}
Value numbers(const std::vector<double>& xs) {
  std::vector<Value> v;
  for (double x : xs) v.push_back(Value::number(x));
  return column(v);
}

TEST(EtsTimelineTest, NumericAndMonthlyTimelines) {
  struct Case {
    const char* label;
    std::vector<double> points;
    bool ok;
    EtsTimeline::Kind kind;
    // One field serves both kinds. The loop below compares it with step as a double, or casts it
    // to compare with step_months.
    double step;     // numeric step, or step in months
    int anchor_day;  // monthly: 0 for month ends
  };
  // A numeric step must divide the distances between points. Month starts are 31, 28 and 31 days
  // apart, so the smallest distance fails and the calendar reading applies. The points 0, 1, 2.5
  // fail as numbers and are not whole days, so no calendar reading is left. Two points have a
  // single distance, 36 days here, which fits by itself.
  const Case cases[] = {
      {"gaps of whole steps", {1, 2, 4, 5}, true, EtsTimeline::Kind::Numeric, 1, 0},
      {"fractional step", {0, 1.5, 3}, true, EtsTimeline::Kind::Numeric, 1.5, 0},
      {"not a multiple, not whole days", {0, 1, 2.5}, false, EtsTimeline::Kind::Numeric, 0, 0},
      {"month starts",
       {serial(2023, 1, 1), serial(2023, 2, 1), serial(2023, 3, 1), serial(2023, 4, 1)},
       true,
       EtsTimeline::Kind::Monthly,
       1,
       1},
      {"quarter ends",
       {serial(2023, 3, 31), serial(2023, 6, 30), serial(2023, 9, 30), serial(2023, 12, 31)},
       true,
       EtsTimeline::Kind::Monthly,
       3,
       0},
      {"day 31 wins over month ends",
       {serial(2023, 1, 31), serial(2023, 3, 31), serial(2023, 5, 31)},
       true,
       EtsTimeline::Kind::Monthly,
       2,
       31},
      {"two points are always numeric",
       {serial(2023, 1, 15), serial(2023, 2, 20)},
       true,
       EtsTimeline::Kind::Numeric,
       36,
       0},
      {"irregular days",
       {serial(2023, 1, 15), serial(2023, 2, 20), serial(2023, 3, 15)},
       false,
       EtsTimeline::Kind::Numeric,
       0,
       0},
      {"one point", {5}, false, EtsTimeline::Kind::Numeric, 0, 0},
  };
  for (const Case& c : cases) {
    core::CellResult<EtsTimeline> t = EtsTimeline::from_points(c.points, false);
    ASSERT_EQ(t.ok(), c.ok) << c.label;
    if (!c.ok) {
      EXPECT_EQ(t.error(), CellError::Num) << c.label;
      // A failed result has no value to read, so the timeline checks are skipped.
      continue;
    }
    EXPECT_EQ(t.value().kind, c.kind) << c.label;
    if (c.kind == EtsTimeline::Kind::Numeric) {
      EXPECT_EQ(t.value().step, c.step) << c.label;
    } else {
      EXPECT_EQ(t.value().step_months, static_cast<std::int64_t>(c.step)) << c.label;
      EXPECT_EQ(t.value().anchor_day, c.anchor_day) << c.label;
    }
  }
}

TEST(EtsTimelineTest, PointsAfterTheHistory) {
  const std::vector<double> odd_month_ends = {serial(2023, 1, 31), serial(2023, 3, 31), serial(2023, 5, 31)};
  std::optional<DetectedTimeline> d = detect_timeline(odd_month_ends, false);
  ASSERT_TRUE(d);
  // Indexes count steps from the first point, not months: with a step of two months, January is 0,
  // March is 1 and May is 2.
  EXPECT_EQ(d->last_index, 2);
  // Offsets count from the last point of the history, so 0 gives that point back.
  EXPECT_EQ(point_at(*d, 0), serial(2023, 5, 31));
  EXPECT_EQ(point_at(*d, 2), serial(2023, 9, 30));  // the 31st clamped to September's 30

  const std::vector<double> month_starts = {serial(2024, 1, 1), serial(2024, 2, 1), serial(2024, 3, 1)};
  std::optional<DetectedTimeline> m = detect_timeline(month_starts, false);
  ASSERT_TRUE(m);
  // 1 April is one whole step after 1 March, and the days beyond it count as a fraction of the
  // month they fall in: 1 + 15/30.
  EXPECT_EQ(offset_of(*m, serial(2024, 4, 16)), 1.5);  // 15 of April's 30 days
  EXPECT_EQ(offset_of(*m, serial(2024, 3, 1)), 0.0);

  // Unsorted duplicates are fine; too many missing points are not.
  EXPECT_TRUE(detect_timeline(std::vector<double>{5, 1, 2, 2, 4}, false));
  // The points 1, 4, 5 span five slots with two missing. The unsorted list above spans the same
  // five with one missing.
  EXPECT_FALSE(detect_timeline(std::vector<double>{1, 4, 5}, false));
  EXPECT_FALSE(detect_timeline(std::vector<double>{}, false));
}

TEST(EtsSeriesTest, GapsDuplicatesAndErrors) {
  EtsOptions average;
  EtsOptions zeros;
  zeros.data_completion = false;
  // 1, 2, 4, 5: one gap of five slots, interpolated or zero.
  core::CellResult<EtsSeries> s =
      build_ets_series(numbers({10, 20, 40, 50}), numbers({1, 2, 4, 5}), average, false);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.value().values, (std::vector<double>{10, 20, 30, 40, 50}));
  // Turning completion off still fills the slot at 3, but with 0 instead of the mean of 20 and 40.
  s = build_ets_series(numbers({10, 20, 40, 50}), numbers({1, 2, 4, 5}), zeros, false);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.value().values, (std::vector<double>{10, 20, 0, 40, 50}));
  // 1, 2, 4 (25 % missing) passes; 1, 4, 5 (40 %) does not.
  EXPECT_TRUE(build_ets_series(numbers({1, 2, 3}), numbers({1, 2, 4}), average, false).ok());
  EXPECT_EQ(build_ets_series(numbers({1, 2, 3}), numbers({1, 4, 5}), average, false).error(), CellError::Num);

  // Duplicated time stamps aggregate; a stamp with an empty value counts under COUNT only.
  const Value stamps = numbers({1, 2, 2, 3, 4});
  // Beside the stamps this gives 1 at step 1, both 2 and 4 at step 2, nothing at step 3 and 9 at
  // step 4.
  const Value vals =
      column({Value::number(1), Value::number(2), Value::number(4), Value(), Value::number(9)});
  // Duplicates are combined first and the gap is filled from the combined values. Code 3 keeps the
  // larger value, so step 3 becomes (4 + 9) / 2 = 6.5; code 6 adds, giving (6 + 9) / 2 = 7.5.
  // Codes 0 and 4, mean and median, agree because 2 and 4 are just two values. Under code 1 the
  // empty step is a true count of 0, so nothing is interpolated.
  const struct {
    int aggregation;
    std::vector<double> expected;
  } aggs[] = {
      {0, {1, 3, 6, 9}},  // the empty step is interpolated between 3 and 9
      {1, {1, 2, 0, 1}}, {3, {1, 4, 6.5, 9}}, {4, {1, 3, 6, 9}}, {5, {1, 2, 5.5, 9}}, {6, {1, 6, 7.5, 9}},
  };
  for (const auto& a : aggs) {
    EtsOptions o;
    o.aggregation = a.aggregation;
    core::CellResult<EtsSeries> r = build_ets_series(vals, stamps, o, false);
    ASSERT_TRUE(r.ok()) << a.aggregation;
    EXPECT_EQ(r.value().values, a.expected) << a.aggregation;
  }

  // The kind of failure decides the error. A single pair gives #DIV/0!, while two pairs on one
  // stamp give #NUM!, since no step can be derived from them. When both columns hold an error, the
  // one in the stamps is reported, here #N/A ahead of #REF!.
  const struct {
    const char* label;
    Value values;
    Value timeline;
    CellError expected;
  } errors[] = {
      {"counts differ", numbers({1, 2, 3, 4, 5}), numbers({1, 2, 3, 4}), CellError::NA},
      {"text value", column({Value::number(1), Value::text("x")}), numbers({1, 2}), CellError::Value},
      {"value without a stamp", numbers({1, 2, 3}), column({Value::number(1), Value(), Value::number(3)}),
       CellError::Value},
      {"error in the stamps first", column({Value::error(CellError::Ref), Value::number(1)}),
       column({Value::error(CellError::NA), Value::number(2)}), CellError::NA},
      {"one usable pair", numbers({1}), numbers({1}), CellError::Div0},
      {"one stamp twice", numbers({1, 2}), numbers({3, 3}), CellError::Num},
  };
  for (const auto& e : errors) {
    core::CellResult<EtsSeries> r = build_ets_series(e.values, e.timeline, average, false);
    // This must be an ASSERT, because the next line reads the error of a result that has to be a
    // failure.
    ASSERT_FALSE(r.ok()) << e.label;
    EXPECT_EQ(r.error(), e.expected) << e.label;
  }
  // An empty stamp beside an empty value is ignored.
  EXPECT_TRUE(build_ets_series(column({Value::number(1), Value(), Value::number(3)}),
                               column({Value::number(1), Value(), Value::number(2)}), average, false)
                  .ok());
  std::vector<double> big(200001, 1.0);
  EXPECT_EQ(build_ets_series(numbers(big), numbers(big), average, false).error(), CellError::Num);
}

TEST(EtsModelTest, ObjectiveScoresSquaredOneStepErrors) {
  const double inf = std::numeric_limits<double>::infinity();
  EtsState flat;
  // With no observations there is no error to add, so the score is 0.
  EXPECT_EQ(ets_objective(std::vector<double>{}, flat, {1, 0, 0}), 0.0);
  // The parameters are alpha, beta and gamma. With alpha 1 the level jumps to each observation, so
  // the forecasts are 0, 1, 2 and the errors 1, 1, 1.
  EXPECT_EQ(ets_objective(std::vector<double>{1, 2, 3}, flat, {1, 0, 0}), 3.0);
  // With all parameters 0 the state stays at zero, so the observations themselves are the errors:
  // 1 + 4 + 9 = 14.
  EXPECT_EQ(ets_objective(std::vector<double>{1, 2, 3}, flat, {0, 0, 0}), 14.0);
  EtsState seasonal;
  seasonal.seasonal = {0, 0};
  // With gamma 1 the two seasonal indices take over the first errors, 1 and 2. The second cycle is
  // then forecast exactly, leaving 1 + 4 = 5.
  EXPECT_EQ(ets_objective(std::vector<double>{1, 2, 1, 2}, seasonal, {0, 0, 1}), 5.0);
  EXPECT_EQ(seasonal.seasonal, (std::vector<double>{0, 0}));  // the initial state is untouched
  // The square of 1e200 overflows a double, so the score is infinite.
  EXPECT_EQ(ets_objective(std::vector<double>{1e200}, flat, {0.5, 0.5, 0}), inf);
  // A NaN must also score as infinity. Comparisons with NaN are false, so a search for the lowest
  // score could otherwise not rank it.
  EXPECT_EQ(ets_objective(std::vector<double>{1, std::nan(""), 2}, flat, {0.5, 0.5, 0}), inf);
}

TEST(EtsModelTest, SeasonDetection) {
  std::vector<double> periodic;
  // A pattern of 5, 0, -5, 0 on a rising line: the trend must not hide the period of 4.
  for (int t = 0; t < 48; ++t) periodic.push_back(10 + 0.2 * t + (t % 4 == 0 ? 5 : t % 4 == 2 ? -5 : 0));
  EXPECT_EQ(detect_seasonality(periodic), 4);
  std::vector<double> line;
  for (int t = 0; t < 30; ++t) line.push_back(3 + 2 * t);
  // A result of 0 means no season. A pure trend must not be mistaken for one, although
  // neighbouring values are strongly related.
  EXPECT_EQ(detect_seasonality(line), 0);
  EXPECT_EQ(detect_seasonality(std::vector<double>{1, 5, 1}), 0);
}

TEST(EtsModelTest, StraightLinesAreReproducedExactly) {
  std::vector<double> y;
  for (int t = 0; t < 12; ++t) y.push_back(5 + 3 * t);
  // Period 0 asks for a model without a season, which is why gamma is expected to be exactly 0
  // below.
  const EtsModel model = fit_ets_model(y, 0);
  for (double e : model.errors) EXPECT_NEAR(e, 0.0, 1e-12);
  // The last observation is 5 + 3 * 11 = 38, and offset 0 stands on it. Offset 2 adds two slopes
  // of 3, and 2.5 lands halfway between 44 and 47.
  EXPECT_NEAR(forecast_at(model, 0), 38.0, 1e-9);
  EXPECT_NEAR(forecast_at(model, 2), 44.0, 1e-9);
  EXPECT_NEAR(forecast_at(model, 2.5), 45.5, 1e-9);
  EXPECT_EQ(model.params.gamma, 0.0);
}

TEST(EtsModelTest, ForecastArithmeticOfAFittedModel) {
  std::vector<double> y;
  // The seasonal part adds up to zero over a cycle, 4 - 1 - 1 - 1 - 1. The sine does not follow
  // the period of 5, so some one-step error remains and the standard errors below have something
  // to measure.
  for (int t = 0; t < 40; ++t) y.push_back(20 + 0.5 * t + (t % 5 == 0 ? 4 : -1) + 0.3 * std::sin(t * 1.7));
  const EtsModel model = fit_ets_model(y, 5);
  // The checks below use the literal 5 for the period, so a model with another period must stop
  // the test here.
  ASSERT_EQ(model.period, 5);
  ASSERT_EQ(model.errors.size(), y.size());
  for (double p : {model.params.alpha, model.params.beta, model.params.gamma}) {
    EXPECT_GE(p, 0.0);
    EXPECT_LE(p, 1.0);
  }
  // h = 2.5 is the mean of the forecasts for 2 and 3.
  EXPECT_DOUBLE_EQ(forecast_at(model, 2.5), (forecast_at(model, 2) + forecast_at(model, 3)) / 2);
  // h = 0: the last level plus the seasonal index of the last observation's slot.
  EXPECT_DOUBLE_EQ(forecast_at(model, 0), model.state.level + model.state.seasonal[(y.size() - 1) % 5]);
  // Within one step the standard error is the root mean squared one-step error.
  const double sigma = std::sqrt(model.state.sse / static_cast<double>(y.size()));
  EXPECT_DOUBLE_EQ(forecast_std_error(model, 0.5), sigma);
  EXPECT_DOUBLE_EQ(forecast_std_error(model, 1), sigma);
  // The closed form equals the sum over the horizon's earlier steps.
  for (int h : {2, 5, 6, 11, 17}) {
    const double a = model.params.alpha;
    // The slope is corrected by alpha times beta, so an error made j steps earlier has moved the
    // forecast by a + b * j.
    const double b = model.params.alpha * model.params.beta;
    double g = 0.0;
    // Gamma joins in at whole cycles only. Horizon 5 stops at j = 4 and has no seasonal term, 6
    // includes j = 5, 11 includes 5 and 10, and 17 also includes 15.
    for (int j = 1; j <= h - 1; ++j) {
      const double term = a + b * j + (j % 5 == 0 ? model.params.gamma : 0.0);
      g += term * term;
    }
    // The 1 is the error of the forecast step itself, and g adds what the earlier steps
    // contribute. The tolerance grows with sigma, as the compared values do.
    EXPECT_NEAR(forecast_std_error(model, h), std::sqrt(sigma * sigma * (1 + g)), 1e-12 * (1 + sigma)) << h;
  }
}

}  // namespace
}  // namespace ets_test
}  // namespace tabloom::functions::ets
