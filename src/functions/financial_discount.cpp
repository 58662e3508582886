// Discounted and at-maturity securities of the financial family, with the
// accrued interest of periodic-coupon securities: ACCRINT, ACCRINTM, DISC,
// PRICEDISC, YIELDDISC, INTRATE, RECEIVED, TBILLPRICE, TBILLYIELD, TBILLEQ,
// PRICEMAT and YIELDMAT.
#include <algorithm>
#include <cmath>

#include "functions/internal/financial_common.h"
#include "functions/internal/financial_dates.h"
#include "functions/internal/financial_parts.h"

namespace tabloom::functions::financial {

namespace {

using core::CellError;
using core::Value;

// ---- ACCRINT ----

// The coupon schedule of ACCRINT, stepped from the first interest date:
// date k is first_interest moved k coupon steps (negative k lie before it).
struct AccrintSchedule {
  core::CivilDate first;
  double first_serial = 0.0;
  double frequency = 0.0;
  // Months between two coupon dates, 12 / frequency: 3 for a frequency of 4.
  std::int64_t step = 0;
  bool end_of_month = false;

  // Always counts from first and not from a neighbouring date, so a day shifted in a short month
  // does not carry over into later dates.
  ArgResult<double> date(std::int64_t k) const { return add_months(first, k * step, end_of_month); }

  // The k with date(k) <= x < date(k + 1); #NUM! after 400,000 steps.
  ArgResult<std::int64_t> period_index(double x) const {
    // An estimate from the average year length, corrected by the two loops below. With frequency
    // 2, an x 200 days after first gives 1.09, so k = 1; an x 10 days before it gives -0.05,
    // floored to -1.
    std::int64_t k = saturating_floor((x - first_serial) / 365.25 * frequency);
    // Keeps a far-off estimate within a range from which the step limit can still stop the search.
    k = std::clamp<std::int64_t>(k, -200'000, 200'000);
    int steps = 0;
    // Walks down until date(k) <= x. The second loop then walks up until x < date(k + 1), which
    // keeps the first condition true. Both share one step counter.
    for (;;) {
      const ArgResult<double> d = date(k);
      if (!d.ok()) return d.error();
      if (!(x < d.value())) break;
      if (++steps > 400'000) return CellError::Num;
      --k;
    }
    for (;;) {
      const ArgResult<double> d = date(k + 1);
      if (!d.ok()) return d.error();
      if (x < d.value()) return k;
      if (++steps > 400'000) return CellError::Num;
      ++k;
    }
  }
};

// Adds up the accrued interest period by period, as fractions of a coupon, and multiplies by the
// coupon amount at the end. The schedule reaches both ways from the first interest date, so issue
// may lie before or after it.
Value accrint_impl(ArgList args, EvalContext& context) {
  const ArgResult<double> issue = date_arg(args, 0, context);
  if (!issue.ok()) return Value::error(issue.error());
  const ArgResult<double> first_interest = date_arg(args, 1, context);
  if (!first_interest.ok()) return Value::error(first_interest.error());
  const ArgResult<double> settlement_arg = date_arg(args, 2, context);
  if (!settlement_arg.ok()) return Value::error(settlement_arg.error());
  const ArgResult<double> rate = number_arg(args, 3);
  if (!rate.ok()) return Value::error(rate.error());
  ArgResult<double> par = 1000.0;
  // The default of 1000 holds when the argument is not provided; a provided one replaces it, error
  // included, and the check below covers both cases.
  if (provided_arg(args, 4) != nullptr) par = number_arg(args, 4);
  if (!par.ok()) return Value::error(par.error());
  const ArgResult<double> frequency = frequency_arg(args, 5);
  if (!frequency.ok()) return Value::error(frequency.error());
  const ArgResult<std::uint32_t> basis_read = basis_arg(args, 6);
  if (!basis_read.ok()) return Value::error(basis_read.error());
  const ArgResult<bool> calc_method = bool_arg_or(args, 7, true);
  if (!calc_method.ok()) return Value::error(calc_method.error());

  const double settlement = settlement_arg.value();
  const std::uint32_t basis = basis_read.value();
  if (issue.value() >= settlement || rate.value() <= 0.0 || par.value() <= 0.0)
    return Value::error(CellError::Num);

  const ArgResult<core::CivilDate> first = civil_date(first_interest.value());
  if (!first.ok()) return Value::error(first.error());
  // The last field records whether the first interest date ends its month, and add_months receives
  // it for every date of the schedule.
  AccrintSchedule schedule{first.value(), first_interest.value(), frequency.value(),
                           static_cast<std::int64_t>(12.0 / frequency.value()), is_month_end(first.value())};

  double start = issue.value();
  // With the method flag false and settlement past the first interest date, accrual restarts at
  // the last coupon date on or before settlement. If settlement is itself a coupon date, start
  // equals it and the result is 0.
  if (!calc_method.value() && settlement > first_interest.value()) {
    const ArgResult<std::int64_t> k = schedule.period_index(settlement);
    if (!k.ok()) return Value::error(k.error());
    const ArgResult<double> d = schedule.date(k.value());
    if (!d.ok()) return Value::error(d.error());
    start = d.value();
  }

  // Gives the period containing start, so the loop begins with a date at or before start.
  const ArgResult<std::int64_t> first_k = schedule.period_index(start);
  if (!first_k.ok()) return Value::error(first_k.error());
  // The nominal period length for every basis except 1, which uses the real number of days of each
  // period instead.
  const double length = basis == 3 ? 365.0 / frequency.value() : 360.0 / frequency.value();
  double total = 0.0;
  std::int64_t k = first_k.value();
  for (int periods = 0;; ++periods, ++k) {
    const ArgResult<double> d0 = schedule.date(k);
    if (!d0.ok()) return Value::error(d0.error());
    // Ends the sum at the first period that begins on or after settlement. It is tested before the
    // period limit, so a schedule finishing exactly at the limit still succeeds.
    if (d0.value() >= settlement) break;
    if (periods == 100'000) return Value::error(CellError::Num);
    const ArgResult<double> d1 = schedule.date(k + 1);
    if (!d1.ok()) return Value::error(d1.error());
    // Clips the period to [start, settlement], so the first and last periods may count in part and
    // those between count in full.
    const double lo = std::max(d0.value(), start);
    const double hi = std::min(d1.value(), settlement);
    if (hi > lo) {
      const ArgResult<double> days = day_count(lo, hi, basis);
      if (!days.ok()) return Value::error(days.error());
      const double period_length = basis == 1 ? d1.value() - d0.value() : length;
      // Each period is divided by its own length before adding, since lengths differ under basis
      // 1: 92 accrued days of a 184-day period add 0.5.
      total += days.value() / period_length;
    }
  }
  // One coupon is rate * par / frequency. Rate 0.1, par 1000, frequency 2 and a total of 1.5
  // periods give 50 * 1.5 = 75.
  return finish_number(rate.value() * par.value() / frequency.value() * total);
}

Value accrintm_impl(ArgList args, EvalContext& context) {
  const ArgResult<double> issue = date_arg(args, 0, context);
  if (!issue.ok()) return Value::error(issue.error());
  const ArgResult<double> settlement = date_arg(args, 1, context);
  if (!settlement.ok()) return Value::error(settlement.error());
  std::array<double, 2> a{};  // rate, par
  if (auto e = read_numbers(args, 2, a)) return Value::error(*e);
  const ArgResult<std::uint32_t> basis = basis_arg(args, 4);
  if (!basis.ok()) return Value::error(basis.error());
  // Issue may equal settlement here, which ACCRINT refuses.
  if (issue.value() > settlement.value() || a[0] <= 0.0 || a[1] <= 0.0) return Value::error(CellError::Num);
  const ArgResult<double> yf = year_fraction(issue.value(), settlement.value(), basis.value());
  if (!yf.ok()) return Value::error(yf.error());
  return finish_number(a[1] * a[0] * yf.value());
}

// ---- discounted securities ----

struct DiscountArgs {
  double settlement = 0.0;
  double maturity = 0.0;
  // Named by position because the meaning changes: a price for DISC and YIELDDISC, a discount rate
  // for PRICEDISC, the invested amount for INTRATE and RECEIVED.
  double third = 0.0;
  // The redemption amount, except for RECEIVED, where it is the discount rate.
  double fourth = 0.0;
  std::uint32_t basis = 0;
  double year_fraction = 0.0;  // basis_year_fraction(settlement, maturity)
};

// Validates once for the five discount functions, so their formulas may divide by third and
// fourth, both greater than 0.
ArgResult<DiscountArgs> discount_args(ArgList args, const EvalContext& context) {
  DiscountArgs out;
  const ArgResult<double> settlement = date_arg(args, 0, context);
  if (!settlement.ok()) return settlement.error();
  const ArgResult<double> maturity = date_arg(args, 1, context);
  if (!maturity.ok()) return maturity.error();
  std::array<double, 2> a{};
  if (auto e = read_numbers(args, 2, a)) return *e;
  const ArgResult<std::uint32_t> basis = basis_arg(args, 4);
  if (!basis.ok()) return basis.error();
  // The comparisons are negated so that a NaN, for which every comparison is false, is refused as
  // well.
  if (!(settlement.value() < maturity.value()) || !(a[0] > 0.0) || !(a[1] > 0.0)) return CellError::Num;
  const ArgResult<double> yf = basis_year_fraction(settlement.value(), maturity.value(), basis.value());
  if (!yf.ok()) return yf.error();
  out.settlement = settlement.value();
  out.maturity = maturity.value();
  out.third = a[0];
  out.fourth = a[1];
  out.basis = basis.value();
  out.year_fraction = yf.value();
  return out;
}

// Taking the formula as a template argument gives each one its own plain function with the
// signature the table needs, without a wrapper per formula.
template <double (*Formula)(const DiscountArgs&)>
Value discount_function(ArgList args, EvalContext& context) {
  const ArgResult<DiscountArgs> a = discount_args(args, context);
  if (!a.ok()) return Value::error(a.error());
  return finish_number(Formula(a.value()));
}

// Discount relative to redemption: price 95, redemption 100 and half a year give 0.05 / 0.5 = 0.1.
double disc_formula(const DiscountArgs& a) { return (1.0 - a.third / a.fourth) / a.year_fraction; }
// Solves the DISC relation for the price: 100 - 0.1 * 100 * 0.5 = 95.
double pricedisc_formula(const DiscountArgs& a) { return a.fourth - (a.third * a.fourth) * a.year_fraction; }
double yielddisc_formula(const DiscountArgs& a) { return (a.fourth / a.third - 1.0) / a.year_fraction; }
double intrate_formula(const DiscountArgs& a) { return ((a.fourth - a.third) / a.third) / a.year_fraction; }

Value received_impl(ArgList args, EvalContext& context) {
  const ArgResult<DiscountArgs> a = discount_args(args, context);
  if (!a.ok()) return Value::error(a.error());
  // Does not use discount_function because the formula has its own failure: a discount over the
  // term of 100 percent or more leaves nothing to divide by. An investment of 950 at 0.1 for half
  // a year gives 950 / 0.95 = 1000.
  const double x = 1.0 - a.value().fourth * a.value().year_fraction;
  if (x <= 0.0) return Value::error(CellError::Num);
  return finish_number(a.value().third / x);
}

// ---- Treasury bills ----

struct TbillTerms {
  double days = 0.0;
  // A discount rate for TBILLPRICE and TBILLEQ, a price per 100 for TBILLYIELD.
  double value = 0.0;
};

ArgResult<TbillTerms> tbill_args(ArgList args, const EvalContext& context) {
  const ArgResult<double> settlement = date_arg(args, 0, context);
  if (!settlement.ok()) return settlement.error();
  const ArgResult<double> maturity = date_arg(args, 1, context);
  if (!maturity.ok()) return maturity.error();
  const ArgResult<double> value = number_arg(args, 2);
  if (!value.ok()) return value.error();
  if (settlement.value() >= maturity.value() || value.value() <= 0.0) return CellError::Num;
  const ArgResult<core::CivilDate> start = civil_date(settlement.value());
  if (!start.ok()) return start.error();
  // The limit is a calendar year and not a day count, so leap years are handled by the date step.
  // Maturity exactly twelve months after settlement is accepted.
  const ArgResult<double> limit = add_months(start.value(), 12, false);
  if (!limit.ok()) return limit.error();
  if (maturity.value() > limit.value()) return CellError::Num;
  return TbillTerms{maturity.value() - settlement.value(), value.value()};
}

// The price per 100 at a discount; #NUM! when it is not positive.
ArgResult<double> tbill_price(const TbillTerms& t) {
  // Simple discount on a 360-day year: 90 days at 0.04 give 100 * (1 - 0.01) = 99.
  const double p = 100.0 * (1.0 - t.days * t.value / 360.0);
  if (p <= 0.0) return CellError::Num;
  return p;
}

Value tbillprice_impl(ArgList args, EvalContext& context) {
  const ArgResult<TbillTerms> t = tbill_args(args, context);
  if (!t.ok()) return Value::error(t.error());
  // tbill_price may hold an error; finish_number accepts the result as it is.
  return finish_number(tbill_price(t.value()));
}

Value tbillyield_impl(ArgList args, EvalContext& context) {
  const ArgResult<TbillTerms> t = tbill_args(args, context);
  if (!t.ok()) return Value::error(t.error());
  const double pr = t.value().value;
  // Relates the gain to the price paid: 99 for 90 days gives 1 / 99 * 4, about 0.0404.
  return finish_number((100.0 - pr) / pr * 360.0 / t.value().days);
}

Value tbilleq_impl(ArgList args, EvalContext& context) {
  const ArgResult<TbillTerms> read = tbill_args(args, context);
  if (!read.ok()) return Value::error(read.error());
  const TbillTerms& t = read.value();
  // Up to 182 days the yield is simple interest on a 365-day year: 0.04 over 90 days gives 14.6 /
  // 356.4, about 0.041.
  if (t.days <= 182.0) return finish_number(365.0 * t.value / (360.0 - t.value * t.days));
  const ArgResult<double> p = tbill_price(t);
  if (!p.ok()) return Value::error(p.error());
  const double years = t.days / 365.0;
  // Beyond that, interest is compounded once at the half year: p * (1 + y / 2) * (1 + (years -
  // 0.5) * y) = 100. Expanding gives (years - 0.5) * y^2 + 2 * years * y + 2 * (1 - 100 / p) = 0,
  // and b is a quarter of its discriminant.
  const double b = years * years - (2.0 * years - 1.0) * (1.0 - 100.0 / p.value());
  if (b < 0.0) return Value::error(CellError::Num);
  // The larger root of that quadratic. At 183 days years is already above 0.5, so the divisor is
  // positive.
  return finish_number((std::sqrt(b) - years) / (years - 0.5));
}

// ---- interest at maturity ----

struct MaturityTerms {
  double issue_to_maturity = 0.0;
  double settlement_to_maturity = 0.0;
  double issue_to_settlement = 0.0;
  double rate = 0.0;
  // The yield for PRICEMAT and the price per 100 for YIELDMAT.
  double fifth = 0.0;
};

ArgResult<MaturityTerms> maturity_args(ArgList args, const EvalContext& context) {
  const ArgResult<double> settlement = date_arg(args, 0, context);
  if (!settlement.ok()) return settlement.error();
  const ArgResult<double> maturity = date_arg(args, 1, context);
  if (!maturity.ok()) return maturity.error();
  const ArgResult<double> issue = date_arg(args, 2, context);
  if (!issue.ok()) return issue.error();
  std::array<double, 2> a{};  // rate, fifth
  if (auto e = read_numbers(args, 3, a)) return *e;
  const ArgResult<std::uint32_t> basis = basis_arg(args, 5);
  if (!basis.ok()) return basis.error();
  // Requires issue < settlement < maturity, all strict.
  if (!(settlement.value() < maturity.value() && issue.value() < settlement.value())) return CellError::Num;
  if (a[0] < 0.0 || a[1] < 0.0) return CellError::Num;
  MaturityTerms out;
  // The three spans are each computed from their own dates and not by subtraction, because under
  // some day-count bases the two parts need not add up to the whole.
  const ArgResult<double> to_maturity = year_fraction(issue.value(), maturity.value(), basis.value());
  if (!to_maturity.ok()) return to_maturity.error();
  const ArgResult<double> remaining = year_fraction(settlement.value(), maturity.value(), basis.value());
  if (!remaining.ok()) return remaining.error();
  const ArgResult<double> elapsed = year_fraction(issue.value(), settlement.value(), basis.value());
  if (!elapsed.ok()) return elapsed.error();
  out.issue_to_maturity = to_maturity.value();
  out.settlement_to_maturity = remaining.value();
  out.issue_to_settlement = elapsed.value();
  out.rate = a[0];
  out.fifth = a[1];
  return out;
}

Value pricemat_impl(ArgList args, EvalContext& context) {
  const ArgResult<MaturityTerms> read = maturity_args(args, context);
  if (!read.ok()) return Value::error(read.error());
  const MaturityTerms& m = read.value();
  // Discounts redemption plus all interest from maturity back to settlement, then takes off the
  // interest accrued so far. With spans of 1, 0.5 and 0.5 years and both rates 0.06 this is 106 /
  // 1.03 - 3, about 99.91.
  return finish_number((100.0 + m.issue_to_maturity * m.rate * 100.0) /
                           (1.0 + m.settlement_to_maturity * m.fifth) -
                       m.issue_to_settlement * m.rate * 100.0);
}

Value yieldmat_impl(ArgList args, EvalContext& context) {
  const ArgResult<MaturityTerms> read = maturity_args(args, context);
  if (!read.ok()) return Value::error(read.error());
  const MaturityTerms& m = read.value();
  // maturity_args lets a price of 0 pass, so it is refused here. The remaining span can be 0
  // although the dates differ, as when a 30-day-month count goes from the 30th to the 31st.
  if (m.fifth <= 0.0 || m.settlement_to_maturity == 0.0) return Value::error(CellError::Num);
  // The amount paid per unit of redemption: price plus accrued interest. The return line is the
  // PRICEMAT formula solved for the yield, so the 99.91 above leads back to about 0.06.
  const double f = m.fifth / 100.0 + m.issue_to_settlement * m.rate;
  return finish_number((1.0 + m.issue_to_maturity * m.rate - f) / f / m.settlement_to_maturity);
}

constexpr NamedImpl kFinancialDiscountImpls[] = {
    {"ACCRINT", accrint_impl},
    {"ACCRINTM", accrintm_impl},
    {"DISC", discount_function<disc_formula>},
    {"PRICEDISC", discount_function<pricedisc_formula>},
    {"YIELDDISC", discount_function<yielddisc_formula>},
    {"INTRATE", discount_function<intrate_formula>},
    {"RECEIVED", received_impl},
    {"TBILLPRICE", tbillprice_impl},
    {"TBILLYIELD", tbillyield_impl},
    {"TBILLEQ", tbilleq_impl},
    {"PRICEMAT", pricemat_impl},
    {"YIELDMAT", yieldmat_impl},
};

}  // namespace

}  // namespace tabloom::functions::financial

namespace tabloom::functions {

std::span<const NamedImpl> financial_discount_impls() { return financial::kFinancialDiscountImpls; }

}  // namespace tabloom::functions
