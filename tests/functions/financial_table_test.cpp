// The financial family's rows in the registry: counts, argument kinds, help
// texts, and lifting over arrays for the Scalar rows through
// FunctionSpec::invoke.
#include <gtest/gtest.h>

#include <string>

#include "functions/internal/financial_parts.h"
#include "functions/registry.h"

namespace tabloom::functions {
namespace financial_table_test {
namespace {

using core::CellError;
using core::Value;

// The name must be one the registry knows, because the reference returned is made by dereferencing
// the pointer that lookup_function gives. The name goes into the failure text, so a missing row
// can be told from the others.
const FunctionSpec& row(std::string_view name) {
  const FunctionSpec* spec = lookup_function(name);
  EXPECT_NE(spec, nullptr) << name;
  return *spec;
}

// In each row but NPV, max_args minus min_args equals the number of bracketed names in the
// signature: PMT has two, so 3 and 5, and RATE has three, so 3 and 6. NPV repeats its values
// without end, hence kUnboundedArgs. A change to a row's optional arguments has to touch both the
// counts and the text.
TEST(FinancialTableTest, HelpTextsAndCounts) {
  struct Case {
    const char* name;
    std::uint64_t min_args;
    std::uint64_t max_args;
    const char* signature;
    const char* description;
  };
  const Case cases[] = {
      {"PMT", 3, 5, "PMT(rate, nper, pv, [fv], [type])",
       "Periodic payment for a loan or annuity with constant payments and rate."},
      {"RATE", 3, 6, "RATE(nper, pmt, pv, [fv], [type], [guess])",
       "Interest rate per period of an annuity, found iteratively."},
      {"NPV", 2, kUnboundedArgs, "NPV(rate, value1, [value2], ...)",
       "Net present value of periodic cash flows at a discount rate."},
      {"XIRR", 2, 3, "XIRR(values, dates, [guess])",
       "Internal rate of return of cash flows on specific dates."},
      {"SYD", 4, 4, "SYD(cost, salvage, life, per)", "Sum-of-years'-digits depreciation for a period."},
      {"ACCRINT", 6, 8,
       "ACCRINT(issue, first_interest, settlement, rate, par, frequency, [basis], [calc_method])",
       "Accrued interest of a security paying periodic interest."},
      {"COUPPCD", 3, 4, "COUPPCD(settlement, maturity, frequency, [basis])",
       "Previous coupon date on or before settlement."},
      {"TBILLYIELD", 3, 3, "TBILLYIELD(settlement, maturity, pr)", "Yield of a Treasury bill."},
      {"ODDFYIELD", 8, 9,
       "ODDFYIELD(settlement, maturity, issue, first_coupon, rate, pr, redemption, frequency, [basis])",
       "Yield of a security with an odd first period."},
      {"EUROCONVERT", 3, 5,
       "EUROCONVERT(number, source, target, [full_precision], [triangulation_precision])",
       "Converts between the euro and the former euro member currencies at the fixed rates."},
  };
  for (const Case& c : cases) {
    const FunctionSpec& spec = row(c.name);
    EXPECT_EQ(spec.min_args, c.min_args) << c.name;
    EXPECT_EQ(spec.max_args, c.max_args) << c.name;
    // No name is streamed here, as the signature printed on a mismatch already begins with it.
    EXPECT_EQ(spec.signature, c.signature);
    EXPECT_EQ(spec.description, c.description);
  }
}

TEST(FinancialTableTest, ArgumentKinds) {
  struct Case {
    const char* name;
    std::vector<bool> lifted;  // positions 0, 1, 2 ...
  };
  // True means an array in that position is applied element by element, false that the function
  // takes the array whole. NPV lifts its rate but reads its values whole, and the list runs to
  // position 3, past its two required arguments, to cover the repeated ones.
  const Case cases[] = {
      {"NPV", {true, false, false, false}},
      {"XNPV", {true, false, false}},
      {"IRR", {false, true}},
      {"XIRR", {false, false, true}},
      {"MIRR", {false, true, true}},
      {"FVSCHEDULE", {true, false}},
      {"PMT", {true, true, true, true}},
      {"ODDFPRICE", {true, true, true, true, true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    const FunctionSpec& spec = row(c.name);
    // Just the listed positions are compared, so IRR is checked at 0 and 1 and nothing is asserted
    // about later ones.
    for (std::size_t i = 0; i < c.lifted.size(); ++i) {
      EXPECT_EQ(spec.lifts_argument(i), c.lifted[i]) << c.name << " position " << i;
    }
  }
}

TEST(FinancialTableTest, ScalarArgumentsAreLiftedOverArrays) {
  BasicEvalContext context;
  // Two rates in one row give a 1 x 2 result. At rate 0 the payment is -1000 / 10 = -100.
  const Value rates = Value::from_array(*core::Array::create(1, 2, {Value::number(0), Value::number(-1)}));
  const std::vector<FunctionArg> args = {FunctionArg::from_value(rates), FunctionArg::from_number(10),
                                         FunctionArg::from_number(1000)};
  const Value got = row("PMT").invoke(args, context);
  ASSERT_TRUE(got.is_array());
  EXPECT_EQ(*got.array_value().get(0, 0), Value::number(-100));
  // The rate -1 fails in its own element only, and the payment beside it stays a number.
  EXPECT_EQ(*got.array_value().get(0, 1), Value::error(CellError::Num));
  // Too few arguments never reach the implementation.
  const std::vector<FunctionArg> two = {FunctionArg::from_number(0), FunctionArg::from_number(10)};
  // PMT needs at least three arguments, and the count error is #VALUE!, unlike the #NUM! of a bad
  // rate.
  EXPECT_EQ(row("PMT").invoke(two, context), Value::error(CellError::Value));
}

}  // namespace
}  // namespace financial_table_test
}  // namespace tabloom::functions
