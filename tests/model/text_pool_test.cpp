// The readers' text pool: repeated texts come back as one shared block,
// every value comes back equal to what went in, and values other than
// texts pass through.
#include "model/text_pool.h"

#include <gtest/gtest.h>

#include <string>

namespace tabloom::model {
namespace text_pool_test {
namespace {

using core::Value;

TEST(TextPoolTest, RepeatedTextsShareOneBlockAndEveryValueKeepsItsContent) {
  TextPool pool;
  const Value first = pool.share(Value::text("north"));
  EXPECT_EQ(pool.share(Value::text("north")).text_identity(), first.text_identity());
  EXPECT_NE(pool.share(Value::text("North")).text_identity(), first.text_identity());
  EXPECT_EQ(pool.share(Value::text("")), Value::text(""));
  EXPECT_EQ(pool.share(Value::number(3)), Value::number(3));
  EXPECT_EQ(pool.share(Value::boolean(true)), Value::boolean(true));
  EXPECT_TRUE(pool.share(Value()).is_empty());

  // Far more distinct texts than the pool holds: each comes back as itself,
  // and a text met again right after is shared.
  for (int i = 0; i < 20000; ++i) {
    const std::string text = "item " + std::to_string(i * 7919 % 20011);
    const Value got = pool.share(Value::text(text));
    ASSERT_EQ(got, Value::text(text)) << i;
    ASSERT_EQ(pool.share(Value::text(text)).text_identity(), got.text_identity()) << i;
  }
}

}  // namespace
}  // namespace text_pool_test
}  // namespace tabloom::model
