// The financial family's table: its 56 rows in registry order, as data
// (name, argument shape, help texts, counts, category), each row's
// implementation found by name among the groups; a row no group implements
// stays pending.
#include <array>

#include "functions/financial_parts.h"

namespace tabloom::functions {

// Turns a constant table of rows into the function specs of the financial family. For each row,
// financial_functions expands the compact argument shape into a list of argument kinds and looks
// up the implementation by the row's name across the eight groups. The name is the only link
// between a row and its code, so the two spellings have to agree. Rows and implementations can
// therefore be added separately. Nothing here is cached: each call builds a new vector from the
// constant data.
FunctionImpl find_financial_impl(std::string_view name) {
  // A new group has to be added to this list as well as declared in the header. Otherwise its
  // functions are not found here and their rows stay pending, even though the code is linked in.
  return find_named_impl({financial_annuity_impls(), financial_cashflow_impls(),
                          financial_depreciation_impls(), financial_rate_impls(), financial_coupon_impls(),
                          financial_discount_impls(), financial_bond_impls(), financial_euro_impls()},
                         name);
}

namespace {

// The argument shapes the rows use.
enum class Kinds : std::uint8_t {
  Scalar,       // one Scalar kind that repeats
  // In NPV the rate is the Scalar and value1 onward are Arrays, however many follow. FVSCHEDULE
  // stops at two arguments, so its Array kind is used once.
  ScalarArray,  // Scalar, then Array repeating (NPV, FVSCHEDULE)
  // XNPV takes exactly three arguments, one for each kind, so nothing repeats.
  RateDated,    // Scalar, Array, Array (XNPV)
  // One shape serves both rows because the last kind repeats: IRR has at most one Scalar after its
  // values, while MIRR has two.
  ArrayScalar,  // Array, then Scalar repeating (IRR, MIRR)
  // The closing Scalar is XIRR's optional guess; a call with two arguments uses just the two Array
  // kinds.
  DatedScalar,  // Array, Array, Scalar (XIRR)
};

// One function as plain constant data. The shape is kept as an enum value rather than a vector of
// kinds, because a constexpr array can't hold vectors that own heap memory. The rows are filled by
// position, so changing the order of these fields means changing every row; the two counts share a
// type, and swapping them would still compile.
struct Row {
  // Also the lookup key for the implementation, so it must be spelled as in the group's own list,
  // such as "EUROCONVERT" in kFinancialEuroImpls.
  std::string_view name;
  Kinds kinds;
  // Implementations rely on this count: euroconvert_impl reads arguments 0 to 2 as required and 3
  // and 4 as optional, which matches its row's 3 and 5. Lowering a minimum means checking that the
  // function can cope with the shorter list.
  std::uint64_t min_args;
  // Counts the optional arguments too, so PMT with three required and two bracketed ones has 5. It
  // limits the call independently of the shape, whose last kind may repeat.
  std::uint64_t max_args;
  FunctionCategory category;
  // Help text only: nothing here derives the counts from it, so an added or removed argument has
  // to be changed in both places. Square brackets mark the optional arguments.
  std::string_view signature;
  std::string_view description;
};

// Used by NPV alone, the one row whose argument list is open-ended.
constexpr std::uint64_t kAny = kUnboundedArgs;
// Shared by the rows except EUROCONVERT, which belongs to the AddIn category although it is built
// and looked up with the rest of the family.
constexpr FunctionCategory kFin = FunctionCategory::Financial;

// The order matters: financial_functions emits the rows exactly as they stand here, so a new row
// should go where the registry expects it and not simply at the end. The order of the
// implementations inside their groups is independent of this one, since they are matched by name.
constexpr Row kRows[] = {
    {"PMT", Kinds::Scalar, 3, 5, kFin, "PMT(rate, nper, pv, [fv], [type])",
     "Periodic payment for a loan or annuity with constant payments and rate."},
    {"IPMT", Kinds::Scalar, 4, 6, kFin, "IPMT(rate, per, nper, pv, [fv], [type])",
     "Interest part of a given period's payment."},
    {"PPMT", Kinds::Scalar, 4, 6, kFin, "PPMT(rate, per, nper, pv, [fv], [type])",
     "Principal part of a given period's payment."},
    {"PV", Kinds::Scalar, 3, 5, kFin, "PV(rate, nper, pmt, [fv], [type])",
     "Present value of a series of equal future payments."},
    {"FV", Kinds::Scalar, 3, 5, kFin, "FV(rate, nper, pmt, [pv], [type])",
     "Future value of an investment with constant payments and rate."},
    {"NPER", Kinds::Scalar, 3, 5, kFin, "NPER(rate, pmt, pv, [fv], [type])",
     "Number of periods needed to pay off or accumulate an amount."},
    {"RATE", Kinds::Scalar, 3, 6, kFin, "RATE(nper, pmt, pv, [fv], [type], [guess])",
     "Interest rate per period of an annuity, found iteratively."},
    {"CUMIPMT", Kinds::Scalar, 6, 6, kFin, "CUMIPMT(rate, nper, pv, start_period, end_period, type)",
     "Total interest paid between two periods."},
    {"CUMPRINC", Kinds::Scalar, 6, 6, kFin, "CUMPRINC(rate, nper, pv, start_period, end_period, type)",
     "Total principal repaid between two periods."},
    {"NPV", Kinds::ScalarArray, 2, kAny, kFin, "NPV(rate, value1, [value2], ...)",
     "Net present value of periodic cash flows at a discount rate."},
    {"XNPV", Kinds::RateDated, 3, 3, kFin, "XNPV(rate, values, dates)",
     "Net present value of cash flows on specific dates."},
    {"IRR", Kinds::ArrayScalar, 1, 2, kFin, "IRR(values, [guess])",
     "Internal rate of return of periodic cash flows."},
    {"XIRR", Kinds::DatedScalar, 2, 3, kFin, "XIRR(values, dates, [guess])",
     "Internal rate of return of cash flows on specific dates."},
    {"MIRR", Kinds::ArrayScalar, 3, 3, kFin, "MIRR(values, finance_rate, reinvest_rate)",
     "Modified internal rate of return using separate borrow and reinvest rates."},
    {"FVSCHEDULE", Kinds::ScalarArray, 2, 2, kFin, "FVSCHEDULE(principal, schedule)",
     "Future value of a principal after a series of compound rates."},
    {"EFFECT", Kinds::Scalar, 2, 2, kFin, "EFFECT(nominal_rate, npery)",
     "Effective annual rate from a nominal rate and compounding periods."},
    {"NOMINAL", Kinds::Scalar, 2, 2, kFin, "NOMINAL(effect_rate, npery)",
     "Nominal annual rate from an effective rate and compounding periods."},
    {"ISPMT", Kinds::Scalar, 4, 4, kFin, "ISPMT(rate, per, nper, pv)",
     "Interest paid in a period of a loan with even principal payments."},
    {"PDURATION", Kinds::Scalar, 3, 3, kFin, "PDURATION(rate, pv, fv)",
     "Periods needed for an investment to grow to a target value."},
    {"RRI", Kinds::Scalar, 3, 3, kFin, "RRI(nper, pv, fv)",
     "Equivalent interest rate for the growth of an investment."},
    {"DOLLARDE", Kinds::Scalar, 2, 2, kFin, "DOLLARDE(fractional_dollar, fraction)",
     "Converts a fractional price notation to a decimal number."},
    {"DOLLARFR", Kinds::Scalar, 2, 2, kFin, "DOLLARFR(decimal_dollar, fraction)",
     "Converts a decimal price to fractional notation."},
    {"SLN", Kinds::Scalar, 3, 3, kFin, "SLN(cost, salvage, life)",
     "Straight-line depreciation for one period."},
    {"SYD", Kinds::Scalar, 4, 4, kFin, "SYD(cost, salvage, life, per)",
     "Sum-of-years'-digits depreciation for a period."},
    {"DB", Kinds::Scalar, 4, 5, kFin, "DB(cost, salvage, life, period, [month])",
     "Fixed-declining-balance depreciation for a period."},
    {"DDB", Kinds::Scalar, 4, 5, kFin, "DDB(cost, salvage, life, period, [factor])",
     "Double-declining-balance (or other factor) depreciation for a period."},
    {"VDB", Kinds::Scalar, 5, 7, kFin,
     "VDB(cost, salvage, life, start_period, end_period, [factor], [no_switch])",
     "Declining-balance depreciation over any span of periods, switching to straight line."},
    {"AMORLINC", Kinds::Scalar, 6, 7, kFin,
     "AMORLINC(cost, date_purchased, first_period, salvage, period, rate, [basis])",
     "French linear depreciation prorated for the first period."},
    {"AMORDEGRC", Kinds::Scalar, 6, 7, kFin,
     "AMORDEGRC(cost, date_purchased, first_period, salvage, period, rate, [basis])",
     "French degressive depreciation with a life-based coefficient."},
    {"ACCRINT", Kinds::Scalar, 6, 8, kFin,
     "ACCRINT(issue, first_interest, settlement, rate, par, frequency, [basis], [calc_method])",
     "Accrued interest of a security paying periodic interest."},
    {"ACCRINTM", Kinds::Scalar, 4, 5, kFin, "ACCRINTM(issue, settlement, rate, par, [basis])",
     "Accrued interest of a security paying interest at maturity."},
    {"COUPDAYBS", Kinds::Scalar, 3, 4, kFin, "COUPDAYBS(settlement, maturity, frequency, [basis])",
     "Days from the start of the coupon period to settlement."},
    {"COUPDAYS", Kinds::Scalar, 3, 4, kFin, "COUPDAYS(settlement, maturity, frequency, [basis])",
     "Days in the coupon period that contains settlement."},
    {"COUPDAYSNC", Kinds::Scalar, 3, 4, kFin, "COUPDAYSNC(settlement, maturity, frequency, [basis])",
     "Days from settlement to the next coupon date."},
    {"COUPNCD", Kinds::Scalar, 3, 4, kFin, "COUPNCD(settlement, maturity, frequency, [basis])",
     "Next coupon date after settlement."},
    {"COUPPCD", Kinds::Scalar, 3, 4, kFin, "COUPPCD(settlement, maturity, frequency, [basis])",
     "Previous coupon date on or before settlement."},
    {"COUPNUM", Kinds::Scalar, 3, 4, kFin, "COUPNUM(settlement, maturity, frequency, [basis])",
     "Number of coupons payable between settlement and maturity."},
    {"DISC", Kinds::Scalar, 4, 5, kFin, "DISC(settlement, maturity, pr, redemption, [basis])",
     "Discount rate of a security."},
    {"PRICEDISC", Kinds::Scalar, 4, 5, kFin, "PRICEDISC(settlement, maturity, discount, redemption, [basis])",
     "Price per 100 face value of a discounted security."},
    {"YIELDDISC", Kinds::Scalar, 4, 5, kFin, "YIELDDISC(settlement, maturity, pr, redemption, [basis])",
     "Annual yield of a discounted security."},
    {"INTRATE", Kinds::Scalar, 4, 5, kFin, "INTRATE(settlement, maturity, investment, redemption, [basis])",
     "Interest rate of a fully invested security."},
    {"RECEIVED", Kinds::Scalar, 4, 5, kFin, "RECEIVED(settlement, maturity, investment, discount, [basis])",
     "Amount received at maturity for a fully invested security."},
    {"TBILLPRICE", Kinds::Scalar, 3, 3, kFin, "TBILLPRICE(settlement, maturity, discount)",
     "Price per 100 face value of a Treasury bill."},
    {"TBILLYIELD", Kinds::Scalar, 3, 3, kFin, "TBILLYIELD(settlement, maturity, pr)",
     "Yield of a Treasury bill."},
    {"TBILLEQ", Kinds::Scalar, 3, 3, kFin, "TBILLEQ(settlement, maturity, discount)",
     "Bond-equivalent yield of a Treasury bill."},
    {"PRICEMAT", Kinds::Scalar, 5, 6, kFin, "PRICEMAT(settlement, maturity, issue, rate, yld, [basis])",
     "Price per 100 face value of a security paying interest at maturity."},
    {"YIELDMAT", Kinds::Scalar, 5, 6, kFin, "YIELDMAT(settlement, maturity, issue, rate, pr, [basis])",
     "Annual yield of a security paying interest at maturity."},
    {"PRICE", Kinds::Scalar, 6, 7, kFin,
     "PRICE(settlement, maturity, rate, yld, redemption, frequency, [basis])",
     "Price per 100 face value of a security paying periodic interest."},
    {"YIELD", Kinds::Scalar, 6, 7, kFin,
     "YIELD(settlement, maturity, rate, pr, redemption, frequency, [basis])",
     "Yield of a security paying periodic interest."},
    {"DURATION", Kinds::Scalar, 5, 6, kFin, "DURATION(settlement, maturity, coupon, yld, frequency, [basis])",
     "Macaulay duration of a security with periodic interest."},
    {"MDURATION", Kinds::Scalar, 5, 6, kFin,
     "MDURATION(settlement, maturity, coupon, yld, frequency, [basis])",
     "Modified duration of a security with periodic interest."},
    {"ODDFPRICE", Kinds::Scalar, 8, 9, kFin,
     "ODDFPRICE(settlement, maturity, issue, first_coupon, rate, yld, redemption, frequency, [basis])",
     "Price per 100 face value of a security with an odd first period."},
    {"ODDFYIELD", Kinds::Scalar, 8, 9, kFin,
     "ODDFYIELD(settlement, maturity, issue, first_coupon, rate, pr, redemption, frequency, [basis])",
     "Yield of a security with an odd first period."},
    {"ODDLPRICE", Kinds::Scalar, 7, 8, kFin,
     "ODDLPRICE(settlement, maturity, last_interest, rate, yld, redemption, frequency, [basis])",
     "Price per 100 face value of a security with an odd last period."},
    {"ODDLYIELD", Kinds::Scalar, 7, 8, kFin,
     "ODDLYIELD(settlement, maturity, last_interest, rate, pr, redemption, frequency, [basis])",
     "Yield of a security with an odd last period."},
    {"EUROCONVERT", Kinds::Scalar, 3, 5, FunctionCategory::AddIn,
     "EUROCONVERT(number, source, target, [full_precision], [triangulation_precision])",
     "Converts between the euro and the former euro member currencies at the fixed rates."},
};

// Stops the build when a row is dropped or added by accident; a deliberate change has to update
// the number too.
static_assert(std::size(kRows) == 56);

// Expands a shape into the leading argument kinds. The list is usually shorter than the argument
// count, because its last entry stands for the remaining arguments: PMT's single Scalar covers up
// to five, and MIRR's {A, S} covers its three as Array, Scalar, Scalar.
std::vector<ArgKind> kinds_of(Kinds kinds) {
  constexpr ArgKind A = ArgKind::Array;
  constexpr ArgKind S = ArgKind::Scalar;
  // There is no default label, so a compiler that checks enum switches can warn when a new shape
  // is not handled.
  switch (kinds) {
    case Kinds::Scalar:
      return {S};
    case Kinds::ScalarArray:
      return {S, A};
    case Kinds::RateDated:
      return {S, A, A};
    case Kinds::ArrayScalar:
      return {A, S};
    case Kinds::DatedScalar:
      return {A, A, S};
  }
  // Reached only by a value outside the named shapes. It keeps the function from running off its
  // end without a return value, which would be undefined behaviour.
  return {S};
}

}  // namespace

// Builds the whole family anew on each call and hands the vector to the caller. A missing
// implementation doesn't stop the loop or drop the row, so the result has as many entries as the
// table, in the same order.
std::vector<FunctionSpec> financial_functions() {
  std::vector<FunctionSpec> rows;
  // The final size is known, so the 56 insertions below never have to reallocate and move the
  // specs already built.
  rows.reserve(std::size(kRows));
  for (const Row& row : kRows) {
    // The lookup result is passed on unchecked: null is an expected value here and marks a row
    // that is listed with its help texts but has no code yet.
    rows.push_back(family_row(row.name, kinds_of(row.kinds), row.min_args, row.max_args, row.category,
                              row.signature, row.description, find_financial_impl(row.name)));
  }
  return rows;
}

}  // namespace tabloom::functions
