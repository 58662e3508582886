// RAND and RANDBETWEEN called through their registry rows with contexts of
// a chosen random state or a fixed draw.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "functions/registry.h"

namespace tabloom::functions {
namespace math_elementary_test {
namespace {

using core::CellError;
using core::Value;

// Every draw is the same fixed number (possibly outside [0, 1) to test the clamp).
class FixedDrawContext final : public EvalContext {
 public:
  explicit FixedDrawContext(double draw) : draw_(draw) {}
  std::uint32_t hint_column() const override { return 0; }
  bool date_1904() const override { return false; }
  double now_serial() override { return 0.0; }
  double next_random() override { return draw_; }
  std::optional<bool> evaluate_formula_criterion(std::uint64_t, std::uint64_t, const core::Array&,
                                                 std::uint64_t) override {
    return std::nullopt;
  }
  bool has_lambda() const override { return false; }
  std::optional<Value> call_lambda(const Value&) override { return std::nullopt; }

 private:
  double draw_;
};

Value call(std::string_view name, std::vector<double> numbers, EvalContext& context) {
  std::vector<FunctionArg> args;
  for (double x : numbers) args.push_back(FunctionArg::from_number(x));
  const FunctionSpec* spec = lookup_function(name);
  EXPECT_NE(spec, nullptr) << name;
  return spec == nullptr ? Value() : spec->invoke(args, context);
}

TEST(MathRandomTest, RandFollowsTheCalculationGenerator) {
  BasicEvalContext context(0.0, false, 0x9E3779B97F4A7C15ULL);
  EXPECT_EQ(call("RAND", {}, context), Value::number(0.052790873358508184));
  EXPECT_EQ(call("RAND", {}, context), Value::number(0.33112028100185353));
  EXPECT_EQ(call("RAND", {}, context), Value::number(0.6573173557412489));
  // Any argument is refused before a draw is taken.
  EXPECT_EQ(call("RAND", {1}, context), Value::error(CellError::Value));
}

TEST(MathRandomTest, RandBetweenScalesTheDraw) {
  BasicEvalContext context(0.0, false, 0x9E3779B97F4A7C15ULL);
  // Draws 0.0528, 0.3311 and 0.6573 over 1..10.
  EXPECT_EQ(call("RANDBETWEEN", {1, 10}, context), Value::number(1));
  EXPECT_EQ(call("RANDBETWEEN", {1, 10}, context), Value::number(4));
  EXPECT_EQ(call("RANDBETWEEN", {1, 10}, context), Value::number(7));
}

TEST(MathRandomTest, RandBetweenRoundsTheBoundsInwards) {
  BasicEvalContext context(0.0, false, 42);
  std::set<double> seen;
  for (int i = 0; i < 400; ++i) {
    const Value v = call("RANDBETWEEN", {1.2, 3.8}, context);
    ASSERT_TRUE(v.is_number());
    seen.insert(v.number_value());
  }
  EXPECT_EQ(seen, (std::set<double>{2, 3}));
  seen.clear();
  for (int i = 0; i < 400; ++i) seen.insert(call("RANDBETWEEN", {-2, 2}, context).number_value());
  EXPECT_EQ(seen, (std::set<double>{-2, -1, 0, 1, 2}));
}

TEST(MathRandomTest, RandBetweenStaysWithinTheBoundsAtTheEdgesOfTheDraw) {
  struct EdgeCase {
    double draw;
    double bottom;
    double top;
    double expected;
  };
  const EdgeCase cases[] = {
      {0.0, 1, 6, 1},
      {0.9999999999999999, 1, 6, 6},
      {1.0, 1, 6, 6},                // a draw of 1 is held at the top
      {1.5, 1, 6, 6},                // clamped to 1
      {-0.5, 1, 6, 1},               // clamped to 0
      {0.0, -1e308, 1e308, -1e308},  // the span overflows: a zero draw still gives the bottom
      {0.5, -1e308, 1e308, 1e308},
  };
  for (const EdgeCase& c : cases) {
    FixedDrawContext context(c.draw);
    EXPECT_EQ(call("RANDBETWEEN", {c.bottom, c.top}, context), Value::number(c.expected))
        << c.draw << " over " << c.bottom << ".." << c.top;
  }
}

}  // namespace
}  // namespace math_elementary_test
}  // namespace tabloom::functions
