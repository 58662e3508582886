// ROMAN, ARABIC, BASE and DECIMAL round trips through the registry rows (the
// formula cases, length limits included, are in cases/math2_numeral.txt).
#include <string>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace math2_numeral_test {
namespace {

using namespace testing;

// Every number in every form survives ROMAN then ARABIC; BASE and DECIMAL
// invert each other in every radix up to the largest exact integer.
TEST(Math2NumeralTest, RoundTrips) {
  const functions::FunctionSpec* roman = functions::lookup_function("ROMAN");
  const functions::FunctionSpec* arabic = functions::lookup_function("ARABIC");
  const functions::FunctionSpec* base = functions::lookup_function("BASE");
  const functions::FunctionSpec* decimal = functions::lookup_function("DECIMAL");
  ASSERT_TRUE(roman && arabic && base && decimal);
  functions::BasicEvalContext context;
  using functions::FunctionArg;
  for (int form = 0; form <= 4; ++form) {
    for (int n = 0; n <= 3999; ++n) {
      const FunctionArg roman_args[] = {FunctionArg::from_number(n), FunctionArg::from_number(form)};
      const Value text = roman->invoke(roman_args, context);
      ASSERT_TRUE(text.is_text()) << n;
      const FunctionArg arabic_args[] = {FunctionArg::from_value(text)};
      ASSERT_EQ(arabic->invoke(arabic_args, context), num(n)) << n << " form " << form << " " << show(text);
    }
  }
  const double numbers[] = {0, 1, 35, 36, 1295, 123456789, 4294967296.0, 9007199254740991.0};
  for (int radix = 2; radix <= 36; ++radix) {
    for (double n : numbers) {
      const FunctionArg base_args[] = {FunctionArg::from_number(n), FunctionArg::from_number(radix)};
      const Value text = base->invoke(base_args, context);
      ASSERT_TRUE(text.is_text()) << n << " radix " << radix;
      const FunctionArg decimal_args[] = {FunctionArg::from_value(text), FunctionArg::from_number(radix)};
      EXPECT_EQ(decimal->invoke(decimal_args, context), num(n)) << show(text) << " radix " << radix;
    }
  }
}

}  // namespace
}  // namespace math2_numeral_test
}  // namespace tabloom::calc
