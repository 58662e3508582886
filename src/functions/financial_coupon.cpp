// The coupon functions of the financial family: COUPDAYBS, COUPDAYS,
// COUPDAYSNC, COUPNCD, COUPPCD and COUPNUM, which expose the coupon schedule
// counted back from maturity. Dates returned are serials of the workbook's
// date system.
#include "functions/internal/financial_common.h"
#include "functions/internal/financial_dates.h"
#include "functions/internal/financial_parts.h"

namespace tabloom::functions::financial {

namespace {

using core::Value;

// The common arguments of the six functions with their coupon period.
struct CouponArgs {
  double settlement = 0.0;
  double maturity = 0.0;
  double frequency = 0.0;
  std::uint32_t basis = 0;
  // Derived from the settlement, maturity and frequency above, so it must be recomputed if one of
  // them changes.
  CouponPeriod period;
};

// Reads and checks the arguments in their order, so the leftmost bad one decides the error. The
// basis is checked for all six functions, so COUPNCD, COUPPCD and COUPNUM also fail on a bad basis
// although their results do not use it.
ArgResult<CouponArgs> coupon_args(ArgList args, const EvalContext& context) {
  CouponArgs out;
  const ArgResult<double> settlement = date_arg(args, 0, context);
  if (!settlement.ok()) return settlement.error();
  const ArgResult<double> maturity = date_arg(args, 1, context);
  if (!maturity.ok()) return maturity.error();
  const ArgResult<double> frequency = frequency_arg(args, 2);
  if (!frequency.ok()) return frequency.error();
  const ArgResult<std::uint32_t> basis = basis_arg(args, 3);
  if (!basis.ok()) return basis.error();
  // Runs last because it needs the three values already validated. Its own error is passed on like
  // an argument error.
  const ArgResult<CouponPeriod> period =
      coupon_period(settlement.value(), maturity.value(), frequency.value());
  if (!period.ok()) return period.error();
  out.settlement = settlement.value();
  out.maturity = maturity.value();
  out.frequency = frequency.value();
  out.basis = basis.value();
  out.period = period.value();
  return out;
}

Value coupdaybs_impl(ArgList args, EvalContext& context) {
  const ArgResult<CouponArgs> a = coupon_args(args, context);
  if (!a.ok()) return Value::error(a.error());
  // Counts from the previous coupon date up to settlement under the chosen basis. The result of
  // day_count goes straight to finish_number.
  return finish_number(day_count(a.value().period.previous_coupon, a.value().settlement, a.value().basis));
}

Value coupdays_impl(ArgList args, EvalContext& context) {
  const ArgResult<CouponArgs> a = coupon_args(args, context);
  if (!a.ok()) return Value::error(a.error());
  // Takes no settlement: within one coupon period the length is the same wherever settlement
  // falls.
  return finish_number(coupon_days(a.value().period, a.value().frequency, a.value().basis));
}

Value coupdaysnc_impl(ArgList args, EvalContext& context) {
  const ArgResult<CouponArgs> a = coupon_args(args, context);
  if (!a.ok()) return Value::error(a.error());
  const CouponArgs& c = a.value();
  // Settlement is passed besides the period because the count starts there and not at a coupon
  // date.
  return finish_number(days_to_next_coupon(c.period, c.settlement, c.frequency, c.basis));
}

Value coupncd_impl(ArgList args, EvalContext& context) {
  const ArgResult<CouponArgs> a = coupon_args(args, context);
  if (!a.ok()) return Value::error(a.error());
  // A date result goes through date_result with the context, since the serial to show depends on
  // the workbook's date system. The functions that return counts use finish_number instead.
  return finish_function_result(date_result(a.value().period.next_coupon, context));
}

Value couppcd_impl(ArgList args, EvalContext& context) {
  const ArgResult<CouponArgs> a = coupon_args(args, context);
  if (!a.ok()) return Value::error(a.error());
  // The mirror of coupncd_impl: both read the same period, so the two dates always bracket one
  // coupon step.
  return finish_function_result(date_result(a.value().period.previous_coupon, context));
}

Value coupnum_impl(ArgList args, EvalContext& context) {
  const ArgResult<CouponArgs> a = coupon_args(args, context);
  if (!a.ok()) return Value::error(a.error());
  // The count was already made while the period was located, so nothing is stepped through again
  // here.
  return finish_number(a.value().period.coupon_count);
}

// Each wrapper reruns coupon_args on its own; no schedule is cached between calls.
constexpr NamedImpl kFinancialCouponImpls[] = {
    {"COUPDAYBS", coupdaybs_impl}, {"COUPDAYS", coupdays_impl}, {"COUPDAYSNC", coupdaysnc_impl},
    {"COUPNCD", coupncd_impl},     {"COUPPCD", couppcd_impl},   {"COUPNUM", coupnum_impl},
};

}  // namespace

}  // namespace tabloom::functions::financial

namespace tabloom::functions {

std::span<const NamedImpl> financial_coupon_impls() { return financial::kFinancialCouponImpls; }

}  // namespace tabloom::functions
