// Construction, sharing and equality of values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/value.h"

namespace tabloom::core {
namespace value_basics_test {
namespace {

// Negative zero compares equal to zero, so an equality check could not tell them apart and the
// sign bit is read instead. NaN and infinity never become numbers through this constructor: they
// turn into the Num error. number_as_read is the path that keeps the sign.
TEST(Value, NumberConstructorNormalises) {
  Value z = Value::number(-0.0);
  ASSERT_TRUE(z.is_number());
  EXPECT_FALSE(std::signbit(*z.as_number()));
  EXPECT_EQ(Value::number(std::nan("")), Value::error(CellError::Num));
  EXPECT_EQ(Value::number(std::numeric_limits<double>::infinity()), Value::error(CellError::Num));
  EXPECT_TRUE(std::signbit(*Value::number_as_read(-0.0).as_number()));
}

TEST(Value, CopiesShareTextAndArrays) {
  Value a = Value::text("hello");
  Value b = a;
  EXPECT_EQ(a.text_identity(), b.text_identity());
  EXPECT_EQ(b.as_text(), "hello");
  Value arr = Value::from_array(Array::from_row({Value::number(1), a}));
  Value arr2 = arr;
  EXPECT_EQ(arr.as_array(), arr2.as_array());
  Value moved = std::move(arr);
  // A moved-from value is the Empty value, not merely in some unspecified state, so callers may go
  // on using it.
  EXPECT_TRUE(arr.is_empty());
  EXPECT_EQ(moved, arr2);
}

TEST(Value, EqualityIsStructural) {
  EXPECT_EQ(Value(), Value());
  EXPECT_NE(Value::text("a"), Value::text("A"));
  // Empty text and the Empty value are different variants.
  EXPECT_NE(Value::text(""), Value());
  EXPECT_EQ(Value::boolean(true), Value::boolean(true));
  EXPECT_NE(Value::error(CellError::NA), Value::error(CellError::Ref));
}

TEST(Value, DeeplyNestedArraysAreReleasedWithoutRecursion) {
  Value v = Value::number(1);
  // Each pass wraps the previous value in a one-element array and moves it in, so v stays the sole
  // owner of the whole chain.
  for (int i = 0; i < 200000; ++i) v = Value::from_array(Array::from_value(std::move(v)));
  EXPECT_TRUE(v.is_well_formed());
  // Dropping the outermost array releases all 200000 levels at this point. One nested destructor
  // call per level could exhaust the stack.
  v = Value();
  SUCCEED();
}

TEST(Value, AssigningAnElementOfItsOwnArrayIsSafe) {
  Value v = Value::from_array(Array::from_row({Value::text("first"), Value::number(2)}));
  // The right side refers into the array that v itself owns. The element has to be secured before
  // the old array is released, or the assignment would read freed memory.
  v = v.array_value().values()[0];
  EXPECT_EQ(v, Value::text("first"));
  Value w = Value::from_array(Array::from_row({Value::text("moved")}));
  // values() gives const elements, and a const rvalue would select copy assignment. The cast is
  // what makes this exercise the move path.
  w = std::move(const_cast<Value&>(w.array_value().values()[0]));
  EXPECT_EQ(w, Value::text("moved"));
}

TEST(Value, EqualityOfDeeplyNestedArraysDoesNotRecurse) {
  Value a = Value::number(1);
  Value b = Value::number(1);
  // The two chains are built separately and share no array, so comparing them has to go down
  // through the levels to the innermost number.
  for (int i = 0; i < 300000; ++i) {
    a = Value::from_array(Array::from_value(std::move(a)));
    b = Value::from_array(Array::from_value(std::move(b)));
  }
  EXPECT_EQ(a, b);
  // This chain differs from a only at the very bottom, 2 against 1, so a comparison that stopped
  // early would wrongly report equality.
  Value c = Value::number(2);
  for (int i = 0; i < 300000; ++i) c = Value::from_array(Array::from_value(std::move(c)));
  EXPECT_NE(a, c);
}

TEST(Array, SelfMoveKeepsTheArray) {
  Array a = Array::from_row({Value::number(1), Value::number(2)});
  Array& alias = a;
  a = std::move(alias);
  EXPECT_TRUE(a.is_well_formed());
  EXPECT_EQ(a.values().size(), 2u);
}

}  // namespace
}  // namespace value_basics_test
}  // namespace tabloom::core
