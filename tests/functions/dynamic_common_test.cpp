// The dynamic-array family's shared helpers: argument readers, the row list
// to array conversion, and the equality keys.
#include "functions/internal/dynamic_common.h"

#include <gtest/gtest.h>

#include "dynamic_test_util.h"

namespace tabloom::functions {
namespace dynamic_common_test {
namespace {

using namespace dyntest;
using namespace dynamic;

// Each assertion picks its case by position: a value, an error, an omitted argument, a reference
// to a blank cell, then a two-row column.
TEST(DynamicArgsTest, ArrayArgument) {
  const FunctionArg args[] = {val(n(5)), val(e(CellError::Div0)), omitted(), ref(Value()),
                              val(column({n(1), n(2)}))};
  EXPECT_EQ(array_arg(args, 0).value().get(), core::Array::from_value(n(5)));
  EXPECT_EQ(array_arg(args, 1).error(), CellError::Div0);
  EXPECT_EQ(array_arg(args, 2).error(), CellError::Value);                        // omitted counts as absent
  EXPECT_EQ(array_arg(args, 3).value().get(), core::Array::from_value(Value()));  // a blank cell is provided
  EXPECT_EQ(array_arg(args, 4).value()->rows(), 2u);
  // Shared with the argument, not copied.
  EXPECT_EQ(&array_arg(args, 4).value().get(), &args[4].value.array_value());
  // Position 9 is past the five arguments and reads like an omitted one.
  EXPECT_EQ(array_arg(args, 9).error(), CellError::Value);
  // Here an omitted argument is a success holding nothing, while an error value still fails.
  EXPECT_FALSE(optional_array_arg(args, 2).value().has_value());
  EXPECT_EQ(optional_array_arg(args, 1).error(), CellError::Div0);
}

TEST(DynamicArgsTest, OptionalIntegers) {
  struct Case {
    Value input;
    std::optional<std::int64_t> expected;
    // Each case sets exactly one of expected and error, and error picks the branch in the loop.
    std::optional<CellError> error;
  };
  // Fractions are cut toward zero, so -2.9 gives -2 and not -3. Numeric text is converted, and an
  // array gives its first element, 4.
  const Case cases[] = {
      {n(2.9), 2, {}},
      {n(-2.9), -2, {}},
      {n(1e15), 1'000'000'000'000'000, {}},
      {n(2e15), {}, CellError::Num},
      {t("3"), 3, {}},
      {t("x"), {}, CellError::Value},
      {b(true), 1, {}},
      {e(CellError::NA), {}, CellError::NA},
      {row({n(4), n(9)}), 4, {}},
  };
  for (const Case& c : cases) {
    const FunctionArg args[] = {val(c.input)};
    auto got = optional_int_arg(args, 0);
    if (c.error) {
      ASSERT_FALSE(got.ok()) << show(c.input);
      EXPECT_EQ(got.error(), *c.error) << show(c.input);
    } else {
      ASSERT_TRUE(got.ok()) << show(c.input);
      EXPECT_EQ(got.value(), c.expected) << show(c.input);
    }
  }
  // Omitted and past the end both succeed with no value, so a caller can tell them from a given 0.
  const FunctionArg absent[] = {omitted()};
  EXPECT_FALSE(optional_int_arg(absent, 0).value().has_value());
  EXPECT_FALSE(optional_int_arg(absent, 3).value().has_value());
}

TEST(DynamicArgsTest, IntegerLists) {
  EXPECT_EQ(int_list_arg(n(3.7)).value(), std::vector<std::int64_t>{3});
  // Elements come out row by row, with the blank cell read as 0 and -2.5 cut to -2.
  EXPECT_EQ(int_list_arg(grid(2, 2, {n(1), n(-2.5), t("4"), Value()})).value(),
            (std::vector<std::int64_t>{1, -2, 4, 0}));
  // Out of range is #VALUE! here (not #NUM! as for single optional integers).
  EXPECT_EQ(int_list_arg(row({n(1), n(2e15)})).error(), CellError::Value);
  // The first failing element in order decides, so swapping the text and #N/A changes the error.
  EXPECT_EQ(int_list_arg(row({n(1), t("x"), e(CellError::NA)})).error(), CellError::Value);
  EXPECT_EQ(int_list_arg(row({e(CellError::NA), t("x")})).error(), CellError::NA);
}

TEST(DynamicArgsTest, PadAndIncludeFlags) {
  const FunctionArg args[] = {val(row({n(7), n(8)})), omitted(), val(e(CellError::Ref))};
  EXPECT_EQ(pad_arg(args, 0), n(7));  // an array gives its first element
  EXPECT_EQ(pad_arg(args, 1), e(CellError::NA));
  EXPECT_EQ(pad_arg(args, 5), e(CellError::NA));
  // An error given as the pad is an ordinary pad value, not a failure.
  EXPECT_EQ(pad_arg(args, 2), e(CellError::Ref));

  EXPECT_EQ(include_flag(Value()).value(), false);
  // -0.5 is true, so the number is compared with zero before any cut to an integer, which would
  // give 0.
  EXPECT_EQ(include_flag(n(-0.5)).value(), true);
  EXPECT_EQ(include_flag(n(0)).value(), false);
  EXPECT_EQ(include_flag(b(true)).value(), true);
  EXPECT_EQ(include_flag(t("TRUE")).error(), CellError::Value);
  EXPECT_EQ(include_flag(e(CellError::NA)).error(), CellError::NA);
}

TEST(DynamicArgsTest, CellCountLimit) {
  // An empty result means the size is allowed, and exactly ten million cells still pass.
  EXPECT_FALSE(check_cell_count(10'000'000, 1).has_value());
  EXPECT_EQ(check_cell_count(10'000'001, 1), CellError::Num);
  // The true product is 2^80, which would wrap to 0 in 64 bits and slip under the limit.
  EXPECT_EQ(check_cell_count(1ULL << 40, 1ULL << 40), CellError::Num);  // the product saturates
  EXPECT_EQ(saturating_add(~0ULL, 5), ~0ULL);
}

TEST(DynamicRowsTest, RowsToArrayPadsAndRefusesEmpty) {
  // The widest row sets two columns, so {3} gets one pad and the empty row gets two.
  RowList rows = {{n(1), n(2)}, {n(3)}, {}};
  EXPECT_EQ(show(finish_function_result(rows_to_array(rows, e(CellError::NA)))), "{1,2;3,#N/A;#N/A,#N/A}");
  EXPECT_EQ(rows_to_array({}, Value()).error(), CellError::Calc);
  // Rows without cells give a width of 0, refused just like having no rows.
  EXPECT_EQ(rows_to_array({{}, {}}, Value()).error(), CellError::Calc);
  const core::Array a = *core::Array::create(2, 2, {n(1), n(2), n(3), n(4)});
  EXPECT_EQ(rows_of(a), (RowList{{n(1), n(2)}, {n(3), n(4)}}));
}

TEST(DynamicKeysTest, ValueKeys) {
  EXPECT_EQ(value_key(Value()), "e");
  // The digits are the bit pattern of the double 1.0 read as an integer. Negative zero has other
  // bits than 0, so it must be normalised to share the key n0.
  EXPECT_EQ(value_key(n(1)), "n4607182418800017408");
  EXPECT_EQ(value_key(Value::number_as_read(-0.0)), "n0");
  EXPECT_EQ(value_key(t("AbC")), "tabc");
  // Case folding reaches beyond ASCII. The literal is split because the c of "cole" is a hex digit
  // and would extend the \xA9 escape.
  EXPECT_EQ(value_key(t("ÉCOLE")),
            "t\xC3\xA9"
            "cole");
  EXPECT_EQ(value_key(b(false)), "bfalse");
  EXPECT_EQ(value_key(e(CellError::NA)), "x7");
  EXPECT_EQ(value_key(row({t("X"), n(2)})), "tx");
  // Each key is preceded by its length. Without that, the texts "a" and "b" would join to tatb,
  // the key of the single text "atb".
  EXPECT_EQ(row_key(std::vector<Value>{Value(), t("ab"), n(0)}), "1:e3:tab2:n0");
  // Kinds never meet: empty, empty text, 0 and FALSE; 1, "1" and TRUE.
  const Value distinct[] = {Value(), t(""), n(0), b(false), n(1), t("1"), b(true)};
  for (const Value& x : distinct) {
    for (const Value& y : distinct) {
      // Comparing addresses skips only an element against itself, leaving 42 ordered pairs.
      if (&x != &y) {
        EXPECT_NE(value_key(x), value_key(y)) << show(x) << " vs " << show(y);
      }
    }
  }
  // A trailing blank counts: 2:ta against 2:ta1:e.
  EXPECT_NE(row_key(std::vector<Value>{t("a")}), row_key(std::vector<Value>{t("a"), Value()}));
}

}  // namespace
}  // namespace dynamic_common_test
}  // namespace tabloom::functions
