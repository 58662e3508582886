// The group aggregations of GROUPBY and PIVOTBY, their lambda path through
// the call's context, and RANDARRAY's use of the calculation's random
// sequence.
#include <gtest/gtest.h>

#include <cmath>

#include "dynamic_test_util.h"
#include "functions/internal/dynamic_fns.h"

namespace tabloom::functions {
namespace dynamic_group_test {
namespace {

using namespace dyntest;
using namespace dynamic;
using K = AggregationKind;

TEST(DynamicAggregateTest, ResolvesNumbersAndNames) {
  struct Case {
    Value arg;
    std::optional<K> kind;  // none: #VALUE!
  };
  // The accepted numbers are probed at both edges of two ranges, 1 to 12 and 101 to 111, after the
  // fraction is cut: 9.9 acts as 9. Names ignore case and outer spaces and may carry one _xlfn.
  // prefix, not two. TRUE is refused instead of being read as 1.
  const Case cases[] = {
      {n(1), K::Average},
      {n(101), K::Average},
      {n(7), K::StdevS},
      {n(108), K::StdevP},
      {n(9.9), K::Sum},
      {n(12), K::Median},
      {n(111), K::VarP},
      {t(" median "), K::Median},
      {t("stdev"), K::StdevS},
      {t("_xlfn.var.p"), K::VarP},
      {t("VARP"), K::VarP},
      {row({t("Count"), n(1)}), K::Count},
      {n(112), {}},
      {n(13), {}},
      {n(100), {}},
      {n(0), {}},
      {n(-9), {}},
      {b(true), {}},
      {t("TOTAL"), {}},
      {t("_XLFN._XLFN.SUM"), {}},
      {t("_XLWS.SUM"), {}},
  };
  BasicEvalContext context;
  for (const Case& c : cases) {
    const FunctionArg args[] = {val(c.arg)};
    const ArgResult<K> got = resolve_aggregation(args, 0, context);
    if (c.kind) {
      ASSERT_TRUE(got.ok()) << show(c.arg);
      EXPECT_EQ(got.value(), *c.kind) << show(c.arg);
    } else {
      ASSERT_FALSE(got.ok()) << show(c.arg);
      EXPECT_EQ(got.error(), CellError::Value) << show(c.arg);
    }
  }
  // An error in the argument is passed on unchanged, while position 3, past the end, gives
  // #VALUE!.
  const FunctionArg error_arg[] = {val(e(CellError::Ref))};
  EXPECT_EQ(resolve_aggregation(error_arg, 0, context).error(), CellError::Ref);
  EXPECT_EQ(resolve_aggregation(error_arg, 3, context).error(), CellError::Value);
  // An attached lambda wins, whatever the argument holds.
  ScriptedContext with_lambda;
  with_lambda.lambda = [](const Value&) { return n(0); };
  EXPECT_EQ(resolve_aggregation(error_arg, 0, with_lambda).value(), K::Lambda);
}

TEST(DynamicAggregateTest, BuiltinReductions) {
  // Sum and Count see only the number 1, since the text "2" and TRUE are passed over. CountA takes
  // everything but the blank, hence 3.
  const std::vector<Value> mixed = {n(1), t("2"), b(true), Value()};
  // Count skips the error and CountA counts it, while Sum and Max return it.
  const std::vector<Value> with_error = {n(1), e(CellError::NA), n(3)};
  const std::vector<Value> texts = {t("a"), t("b")};
  const std::vector<Value> one = {n(4)};
  // The mean is 2.5 and the squared deviations add up to 5, so VarS is 5/3 and VarP is 5/4. The
  // median needs sorted values to average 2 and 3.
  const std::vector<Value> four = {n(4), n(1), n(3), n(2)};
  const std::vector<Value> none;
  struct Case {
    K kind;
    const std::vector<Value>* values;
    const char* expected;
  };
  // Without numbers the kinds differ: Max, Min and Product give 0, Average #DIV/0! and Median
  // #NUM!. With one number, the sample forms would divide by n - 1 = 0, while the population forms
  // give 0.
  const Case cases[] = {
      {K::Sum, &mixed, "1"},          {K::Count, &mixed, "1"},
      {K::CountA, &mixed, "3"},       {K::Sum, &with_error, "#N/A"},
      {K::Count, &with_error, "2"},   {K::CountA, &with_error, "3"},
      {K::Max, &with_error, "#N/A"},  {K::Average, &texts, "#DIV/0!"},
      {K::Max, &texts, "0"},          {K::Min, &texts, "0"},
      {K::Median, &texts, "#NUM!"},   {K::Product, &texts, "0"},
      {K::VarS, &one, "#DIV/0!"},     {K::StdevS, &one, "#DIV/0!"},
      {K::VarP, &one, "0"},           {K::StdevP, &one, "0"},
      {K::Median, &four, "2.5"},      {K::Product, &four, "24"},
      {K::Average, &four, "2.5"},     {K::VarS, &four, "1.66666666666667"},
      {K::VarP, &four, "1.25"},       {K::Min, &four, "1"},
      {K::Max, &four, "4"},           {K::Sum, &none, "0"},
      {K::Average, &none, "#DIV/0!"}, {K::VarP, &none, "#DIV/0!"},
      {K::CountA, &none, "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(aggregate_builtin(c.kind, *c.values)), c.expected) << static_cast<int>(c.kind);
  }
  // Compared as a double, because the shown text is rounded to 15 digits.
  EXPECT_DOUBLE_EQ(aggregate_builtin(K::StdevS, four).number_value(), std::sqrt(5.0 / 3.0));
  const std::vector<Value> huge = {n(1e308), n(1e308)};
  // The sum exceeds the largest double and must become #NUM!, not infinity.
  EXPECT_EQ(aggregate_builtin(K::Sum, huge), e(CellError::Num));
}

TEST(DynamicAggregateTest, LambdaGetsTheGroupAsOneColumn) {
  ScriptedContext context;
  // Returning the row count shows how many values reached the lambda.
  context.lambda = [](const Value& v) { return n(static_cast<double>(v.array_value().rows())); };
  const std::vector<Value> group = {t("x"), Value(), n(2)};
  EXPECT_EQ(aggregate_values(K::Lambda, group, context), n(3));
  ASSERT_EQ(context.lambda_arguments.size(), 1u);
  // Text and blanks stay in the group in their order, unlike in the numeric built-in kinds, so the
  // lambda sees all three rows.
  EXPECT_EQ(show(context.lambda_arguments[0]), "{\"x\";<empty>;2}");
  // No values: no array can be built, and the lambda is not called.
  EXPECT_EQ(aggregate_values(K::Lambda, {}, context), e(CellError::Calc));
  EXPECT_EQ(context.lambda_arguments.size(), 1u);
  // A context without a lambda answers none.
  BasicEvalContext plain;
  EXPECT_EQ(aggregate_values(K::Lambda, group, plain), e(CellError::Calc));
}

TEST(DynamicGroupTest, GroupByWithLambdaCallsPerGroupAndTotal) {
  ScriptedContext context;
  // The result is 100 per row received, so 100, 200 and 300 show groups of one and two rows and a
  // total over all three.
  context.lambda = [](const Value& v) { return n(static_cast<double>(v.array_value().rows()) * 100); };
  const Value keys = column({t("b"), t("a"), t("b")});
  const Value values = column({n(1), t("t"), Value()});
  // The function argument is omitted, so the aggregation can only come from the context's lambda.
  const Value got = call_in(context, "GROUPBY", {ref(keys), ref(values), omitted()});
  EXPECT_EQ(show(got), "{\"a\",100;\"b\",200;\"Total\",300}");
  // One call per group in sorted key order, then one for the total. Index 1 is therefore group b,
  // holding the first and third source rows.
  ASSERT_EQ(context.lambda_arguments.size(), 3u);
  EXPECT_EQ(show(context.lambda_arguments[1]), "{1;<empty>}");

  // Every row filtered out: a defined result with and without the lambda.
  const Value none = column({b(false), b(false), b(false)});
  ScriptedContext filtered;
  filtered.lambda = context.lambda;
  // The total row survives without any values, and its cell is the #CALC! that a lambda kind gives
  // for an empty group.
  EXPECT_EQ(show(call_in(filtered, "GROUPBY",
                         {ref(keys), ref(values), omitted(), omitted(), omitted(), omitted(), val(none)})),
            "{\"Total\",#CALC!}");
  EXPECT_TRUE(filtered.lambda_arguments.empty());
  // COUNTA of nothing is 0, so the total shows a number here.
  EXPECT_EQ(show(call("GROUPBY", {ref(keys), ref(values), val(t("COUNTA")), omitted(), omitted(), omitted(),
                                  val(none)})),
            "{\"Total\",0}");
  // A field headers argument of 2 generates headers and a total depth of 0 drops the total, which
  // leaves only the header row.
  EXPECT_EQ(
      show(call("GROUPBY", {ref(keys), ref(values), val(n(9)), val(n(2)), val(n(0)), omitted(), val(none)})),
      "{\"Field 1\",\"Value 1\"}");
  // With neither headers nor a total there is no row left to return, hence #CALC!.
  EXPECT_EQ(call("GROUPBY", {ref(keys), ref(values), val(n(9)), omitted(), val(n(0)), omitted(), val(none)}),
            e(CellError::Calc));
  // Only the total labels remain, and the grand total is empty text here, not #CALC! as in
  // GROUPBY.
  EXPECT_EQ(show(call_in(filtered, "PIVOTBY",
                         {ref(keys), ref(keys), ref(values), omitted(), omitted(), omitted(), omitted(),
                          omitted(), omitted(), val(none)})),
            "{\"\",\"Total\";\"Total\",\"\"}");
}

TEST(DynamicSequenceTest, RandarrayDrawsFromTheContextInRowMajorOrder) {
  ScriptedContext context;
  context.randoms = {0.0, 0.25, 0.5, 0.999999};
  // Each draw x becomes 10 + x * 10, so 0.25 gives 12.5 and 0.5 gives 15.
  EXPECT_EQ(show(call_in(context, "RANDARRAY", {val(n(2)), val(n(2)), val(n(10)), val(n(20))})),
            "{10,12.5;15,19.99999}");
  // Exactly one draw per cell; an extra one would shift the numbers of later calls.
  EXPECT_EQ(context.randoms_used(), 4u);

  ScriptedContext whole;
  // Whole numbers within 0.5 to 6.5 are 1 to 6, and 1 + floor(x * 6) gives 1, 6 and 4 for these
  // draws.
  whole.randoms = {0.0, 0.999999, 0.5};
  EXPECT_EQ(show(call_in(whole, "RANDARRAY", {val(n(1)), val(n(3)), val(n(0.5)), val(n(6.5)), val(b(true))})),
            "{1,6,4}");
  // An error in a size argument draws nothing.
  ScriptedContext refused;
  EXPECT_EQ(call_in(refused, "RANDARRAY", {val(n(0))}), e(CellError::Calc));
  EXPECT_EQ(refused.randoms_used(), 0u);

  // With the calculation's generator: the same numbers as its sequence.
  BasicEvalContext generator(0, false, 42);
  // Built with the same arguments, so it yields the same sequence. The loop must draw once per
  // cell, in order, to stay in step, and exact equality holds because the default bounds 0 and 1
  // leave a draw unchanged.
  BasicEvalContext replay(0, false, 42);
  const Value got = call_in(generator, "RANDARRAY", {val(n(3)), val(n(1))});
  ASSERT_TRUE(got.is_array());
  for (const Value& v : got.array_value().values()) EXPECT_EQ(v, n(replay.next_random()));
  const Value single = call("RANDARRAY", {});
  // Even without arguments the result is an array, with its one cell at or above 0 and below 1.
  ASSERT_TRUE(single.is_array());
  const double x = single.array_value().values()[0].number_value();
  EXPECT_TRUE(x >= 0.0 && x < 1.0);
  // These draws are not scripted, so only the range, both ends included, and wholeness can be
  // checked.
  const Value dice = call("RANDARRAY", {val(n(3)), val(n(3)), val(n(1)), val(n(6)), val(b(true))});
  for (const Value& v : dice.array_value().values()) {
    EXPECT_TRUE(v.number_value() >= 1 && v.number_value() <= 6 &&
                v.number_value() == std::floor(v.number_value()))
        << show(v);
  }
}

}  // namespace
}  // namespace dynamic_group_test
}  // namespace tabloom::functions
