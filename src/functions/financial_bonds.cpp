// Periodic-coupon securities of the financial family: PRICE, YIELD,
// DURATION and MDURATION on a regular schedule, ODDFPRICE and ODDFYIELD with
// an odd first period, ODDLPRICE and ODDLYIELD with an odd last period. The
// yields come from a bisection with a fixed number of steps.
#include <algorithm>
#include <cmath>
#include <utility>

#include "functions/internal/financial_common.h"
#include "functions/internal/financial_dates.h"
#include "functions/internal/financial_parts.h"

namespace tabloom::functions::financial {

namespace {

using core::CellError;
using core::Value;

// Cap of the walks over quasi-coupon periods of an odd first or last period.
constexpr std::int64_t kMaxQuasiPeriods = 40'000;

// ---- regular schedules ----

struct CouponTerms {
  // A whole number held as a double: the coupon loops count up to it in steps of 1.0,
  // macaulay_duration finds the last coupon by comparing with ==, and a count of exactly 1 selects
  // the simple-interest formulas.
  double coupon_count = 0.0;  // N
  double period_days = 0.0;   // E
  double accrued_days = 0.0;  // A
  double days_to_next = 0.0;  // DSC
  double frequency = 0.0;
};

// Turns the coupon period around the settlement into the day counts that the pricing formulas
// divide and discount by. Errors from the schedule or the day counts are handed on unchanged.
ArgResult<CouponTerms> coupon_terms(double settlement, double maturity, double frequency,
                                    std::uint32_t basis) {
  const ArgResult<CouponPeriod> period = coupon_period(settlement, maturity, frequency);
  if (!period.ok()) return period.error();
  const CouponPeriod& p = period.value();
  const double e = coupon_days(p, frequency, basis);
  const ArgResult<double> a = day_count(p.previous_coupon, settlement, basis);
  if (!a.ok()) return a.error();
  // DSC comes from its own helper and not as E minus A, so code using these terms should not
  // assume that A and DSC add up to E.
  const ArgResult<double> dsc = days_to_next_coupon(p, settlement, frequency, basis);
  if (!dsc.ok()) return dsc.error();
  // E is a divisor in every formula built on these terms, so an empty period is refused here and
  // the callers divide without checking again.
  if (e <= 0.0) return CellError::Num;
  return CouponTerms{p.coupon_count, e, a.value(), dsc.value(), frequency};
}

// The price per 100 on a regular schedule and the accrued interest in it.
std::pair<double, double> bond_price(const CouponTerms& t, double rate, double yld, double redemption) {
  // The coupon per 100 of face value for one period: a rate of 0.06 paid twice a year gives 100 *
  // 0.06 / 2 = 3.
  const double c = 100.0 * rate / t.frequency;
  const double accrued = c * t.accrued_days / t.period_days;
  // With one coupon left, the final payment is discounted by simple interest over the rest of the
  // period, not by a power. With c = 3, redemption 100, half a period left and a yield of 0.06 at
  // frequency 2, it is 103 / (1 + 0.5 * 0.03) = 101.478, less 1.5 accrued, so 99.978.
  if (t.coupon_count == 1.0) {
    const double price =
        (redemption + c) / (1.0 + t.days_to_next / t.period_days * yld / t.frequency) - accrued;
    return {price, accrued};
  }
  const double v = 1.0 + yld / t.frequency;
  // The part of a period up to the next coupon, which shifts every exponent. With N = 4 and d =
  // 0.25 the coupons fall at 0.25, 1.25, 2.25 and 3.25 periods, and the redemption falls with the
  // last one at N - 1 + d = 3.25.
  const double d = t.days_to_next / t.period_days;
  double price = redemption / std::pow(v, t.coupon_count - 1.0 + d);
  // Near the lowest yield v^m underflows to 0: a coupon then adds +inf, as
  // the redemption does, but no coupon must add nothing rather than 0/0,
  // which would leave the solver's bracket without a sign.
  if (c != 0.0) {
    for (double m = 1.0; m <= t.coupon_count; m += 1.0) price += c / std::pow(v, m - 1.0 + d);
  }
  return {price - accrued, accrued};
}

// A root of the decreasing price gap g(y) = price at y - given price, by
// 200 bisection steps on a bracket whose top doubles at most 60 times.
template <class G>
ArgResult<double> solve_yield(const G& g, double frequency) {
  // The yield must stay above -frequency, where the discount base 1 + y / frequency reaches 0. At
  // this lower end the base is still about 0.000001, so the price there is very high.
  double lo = -0.999999 * frequency;
  double hi = 1.0;
  // Starts at a yield of 100 % and doubles it while the computed price is still too high. After 60
  // doublings the top is 2^60, about 1.15e18, and the search gives up there.
  for (int doublings = 0; g(hi) > 0.0 && doublings < 60; ++doublings) hi *= 2.0;
  // Both tests are negated so that a NaN from g is refused too. An infinite price at the low end
  // passes, because only its sign matters to the bisection.
  if (!(g(lo) >= 0.0) || !(g(hi) <= 0.0)) return CellError::Num;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    // The price falls as the yield rises, so a positive gap means that mid is too low a yield and
    // the root lies above it. A g that rises with y would send the search to the wrong end.
    if (g(mid) > 0.0) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return 0.5 * (lo + hi);
}

// The arguments of PRICE and YIELD: settlement, maturity, rate, the fourth
// (yld or pr), redemption, frequency, basis.
struct RegularArgs {
  double settlement = 0.0;
  double maturity = 0.0;
  double rate = 0.0;
  double fourth = 0.0;
  double redemption = 0.0;
  double frequency = 0.0;
  std::uint32_t basis = 0;
};

// Reads the arguments from left to right and returns at the first one that fails, so with several
// bad arguments the leftmost decides the error. Signs are left to the callers, because the fourth
// argument has a different limit in each.
ArgResult<RegularArgs> regular_args(ArgList args, const EvalContext& context) {
  RegularArgs out;
  const ArgResult<double> settlement = date_arg(args, 0, context);
  if (!settlement.ok()) return settlement.error();
  const ArgResult<double> maturity = date_arg(args, 1, context);
  if (!maturity.ok()) return maturity.error();
  std::array<double, 3> a{};  // rate, fourth, redemption
  if (auto e = read_numbers(args, 2, a)) return *e;
  const ArgResult<double> frequency = frequency_arg(args, 5);
  if (!frequency.ok()) return frequency.error();
  const ArgResult<std::uint32_t> basis = basis_arg(args, 6);
  if (!basis.ok()) return basis.error();
  out.settlement = settlement.value();
  out.maturity = maturity.value();
  out.rate = a[0];
  out.fourth = a[1];
  out.redemption = a[2];
  out.frequency = frequency.value();
  out.basis = basis.value();
  return out;
}

Value price_impl(ArgList args, EvalContext& context) {
  const ArgResult<RegularArgs> read = regular_args(args, context);
  if (!read.ok()) return Value::error(read.error());
  const RegularArgs& a = read.value();
  // A yield of 0 is allowed, since the discount base is then 1 and the payments are simply added
  // up. A redemption of 0 is refused.
  if (a.rate < 0.0 || a.fourth < 0.0 || a.redemption <= 0.0) return Value::error(CellError::Num);
  const ArgResult<CouponTerms> terms = coupon_terms(a.settlement, a.maturity, a.frequency, a.basis);
  if (!terms.ok()) return Value::error(terms.error());
  return finish_number(bond_price(terms.value(), a.rate, a.fourth, a.redemption).first);
}

Value yield_impl(ArgList args, EvalContext& context) {
  const ArgResult<RegularArgs> read = regular_args(args, context);
  if (!read.ok()) return Value::error(read.error());
  const RegularArgs& a = read.value();
  const double pr = a.fourth;
  if (a.rate < 0.0 || pr <= 0.0 || a.redemption <= 0.0) return Value::error(CellError::Num);
  const ArgResult<CouponTerms> read_terms = coupon_terms(a.settlement, a.maturity, a.frequency, a.basis);
  if (!read_terms.ok()) return Value::error(read_terms.error());
  const CouponTerms& t = read_terms.value();
  // With one coupon left, bond_price is linear in 1 / (1 + d * y / frequency) and can be solved
  // directly. For price 99, redemption 100, rate 0.06, frequency 2 and settlement mid-period, f =
  // 0.99 + 0.5 * 0.03 = 1.005, and the yield is (1.03 - 1.005) / 1.005 * 2 * 2 = 0.0995.
  if (t.coupon_count == 1.0) {
    const double f = pr / 100.0 + t.accrued_days / t.period_days * a.rate / a.frequency;
    return finish_number(((a.redemption / 100.0 + a.rate / a.frequency) - f) / f * a.frequency *
                         t.period_days / t.days_to_next);
  }
  // The gap compares prices without accrued interest, because bond_price has already taken it off
  // and pr is quoted the same way.
  const auto g = [&](double y) { return bond_price(t, a.rate, y, a.redemption).first - pr; };
  return finish_number(solve_yield(g, a.frequency));
}

// The Macaulay duration in years and the yield and frequency it was read with.
struct Duration {
  double years = 0.0;
  double yld = 0.0;
  double frequency = 0.0;
};

// Averages the payment times, weighted by present value, counting in coupon periods and dividing
// by the frequency at the end. With two coupons left, d = 0.5, coupon 0.06, yield 0 and frequency
// 2, the sum is 0.5 * 3 + 1.5 * 103 = 156 over a total of 106, so 1.472 periods or 0.736 years.
ArgResult<Duration> macaulay_duration(ArgList args, const EvalContext& context) {
  const ArgResult<double> settlement = date_arg(args, 0, context);
  if (!settlement.ok()) return settlement.error();
  const ArgResult<double> maturity = date_arg(args, 1, context);
  if (!maturity.ok()) return maturity.error();
  std::array<double, 2> a{};  // coupon, yld
  if (auto e = read_numbers(args, 2, a)) return *e;
  const ArgResult<double> frequency = frequency_arg(args, 4);
  if (!frequency.ok()) return frequency.error();
  const ArgResult<std::uint32_t> basis = basis_arg(args, 5);
  if (!basis.ok()) return basis.error();
  const double coupon = a[0], yld = a[1], freq = frequency.value();
  if (coupon < 0.0 || yld < 0.0) return CellError::Num;
  const ArgResult<CouponTerms> read_terms =
      coupon_terms(settlement.value(), maturity.value(), freq, basis.value());
  if (!read_terms.ok()) return read_terms.error();
  const CouponTerms& t = read_terms.value();
  const double c = coupon * 100.0 / freq;
  const double v = 1.0 + yld / freq;
  const double d = t.days_to_next / t.period_days;
  double weighted = 0.0;
  double total = 0.0;
  for (double k = 1.0; k <= t.coupon_count; k += 1.0) {
    const double time = k - 1.0 + d;
    // The face value of 100 is paid together with the last coupon; these functions take no
    // redemption argument.
    const double cash = k == t.coupon_count ? c + 100.0 : c;
    const double pv = cash / std::pow(v, time);
    weighted += time * pv;
    total += pv;
  }
  // The total can reach 0 when the powers overflow to infinity at a huge yield and each present
  // value becomes 0. The quotient below would then be 0 / 0.
  if (total == 0.0) return CellError::Num;
  return Duration{weighted / total / freq, yld, freq};
}

Value duration_impl(ArgList args, EvalContext& context) {
  const ArgResult<Duration> d = macaulay_duration(args, context);
  if (!d.ok()) return Value::error(d.error());
  return finish_number(d.value().years);
}

Value mduration_impl(ArgList args, EvalContext& context) {
  const ArgResult<Duration> d = macaulay_duration(args, context);
  if (!d.ok()) return Value::error(d.error());
  // The modified duration is the Macaulay one divided by the growth of one period. The yield was
  // checked to be non-negative, so the divisor is at least 1.
  return finish_number(d.value().years / (1.0 + d.value().yld / d.value().frequency));
}

// ---- odd first period ----

struct OddFirstTerms {
  double coupon_count = 0.0;            // N: coupons after the first coupon, maturity included
  double settlement_quasi_index = 0.0;  // Nq
  double settlement_fraction = 0.0;     // settlement to the end of its quasi period, in periods
  double odd_period_fraction = 0.0;     // issue to the first coupon, in quasi periods
  double accrued_fraction = 0.0;        // issue to settlement, in quasi periods
  double frequency = 0.0;
};

// Walks back from the first coupon in regular steps, the quasi periods, until one reaches the
// issue date, adding up each period's share of days. With 30-day months, frequency 2, first coupon
// 1 July, issue 1 October before and settlement 1 November, the odd period is 1 + 90/180 = 1.5,
// accrued is 30/180 = 0.167, the index is 1 and the settlement fraction is 60/180 = 0.333.
ArgResult<OddFirstTerms> odd_first_terms(double settlement, double maturity, double issue,
                                         double first_coupon, double frequency, std::uint32_t basis) {
  // Requires issue < settlement < first coupon < maturity, all strict. The walk below relies on
  // this order to meet the settlement before it stops.
  if (!(maturity > first_coupon) || !(first_coupon > settlement) || !(settlement > issue))
    return CellError::Num;
  const ArgResult<core::CivilDate> fc = civil_date(first_coupon);
  if (!fc.ok()) return fc.error();
  const bool end_of_month = is_month_end(fc.value());
  const auto step = static_cast<std::int64_t>(12.0 / frequency);
  // Each quasi date is counted from the first coupon itself and not from its neighbour, so a day
  // adjusted in a short month is not carried into the next date.
  const auto quasi = [&](std::int64_t j) { return add_months(fc.value(), -j * step, end_of_month); };

  OddFirstTerms out;
  out.frequency = frequency;
  bool found = false;
  std::int64_t j = 0;
  for (;; ++j) {
    if (j >= kMaxQuasiPeriods) return CellError::Num;
    const ArgResult<double> e = quasi(j);
    if (!e.ok()) return e.error();
    const ArgResult<double> s = quasi(j + 1);
    if (!s.ok()) return s.error();
    const double end = e.value();
    const double begin = s.value();
    const double nl = period_days(begin, end, frequency, basis);
    if (nl <= 0.0) return CellError::Num;
    // Cuts the earliest period off at the issue date; the divisor nl stays the length of the full
    // period.
    const double t = std::max(begin, issue);
    const ArgResult<double> odd = day_count_if_before(t, end, basis);
    if (!odd.ok()) return odd.error();
    out.odd_period_fraction += odd.value() / nl;
    const ArgResult<double> accrued = day_count_if_before(t, std::min(settlement, end), basis);
    if (!accrued.ok()) return accrued.error();
    out.accrued_fraction += accrued.value() / nl;
    // The interval is half open, so a settlement on a quasi date belongs to the period that starts
    // there and exactly one j matches.
    if (begin <= settlement && settlement < end) {
      const ArgResult<double> rest = day_count_if_before(settlement, end, basis);
      if (!rest.ok()) return rest.error();
      out.settlement_quasi_index = static_cast<double>(j);
      out.settlement_fraction = rest.value() / nl;
      found = true;
    }
    if (issue >= begin) break;
  }
  if (!found) return CellError::Num;
  // Treating the first coupon date as the settlement makes this count just the regular coupons
  // after it. The odd first coupon is priced separately.
  const ArgResult<CouponPeriod> regular = coupon_period(first_coupon, maturity, frequency);
  if (!regular.ok()) return regular.error();
  out.coupon_count = regular.value().coupon_count;
  return out;
}

// The price per 100 with an odd first period.
double odd_first_price(const OddFirstTerms& t, double rate, double yld, double redemption) {
  const double v = 1.0 + yld / t.frequency;
  // Periods from settlement to the first coupon: whole quasi periods plus the rest of the current
  // one, for example 1 + 0.333 = 1.333. Later coupons follow at x + 1, x + 2 and so on.
  const double x = t.settlement_quasi_index + t.settlement_fraction;
  const double c = 100.0 * rate / t.frequency;
  double price = redemption / std::pow(v, x + t.coupon_count) + c * t.odd_period_fraction / std::pow(v, x);
  for (double m = 1.0; m <= t.coupon_count; m += 1.0) price += c / std::pow(v, x + m);
  return price - c * t.accrued_fraction;
}

struct OddFirstArgs {
  OddFirstTerms terms;
  double rate = 0.0;
  // The yield for ODDFPRICE and the price for ODDFYIELD. Each caller checks its own limit: a yield
  // may be 0, a price may not.
  double fifth = 0.0;
  double redemption = 0.0;
};

ArgResult<OddFirstArgs> odd_first_args(ArgList args, const EvalContext& context) {
  std::array<double, 4> dates{};  // settlement, maturity, issue, first_coupon
  for (std::size_t i = 0; i < dates.size(); ++i) {
    const ArgResult<double> d = date_arg(args, i, context);
    if (!d.ok()) return d.error();
    dates[i] = d.value();
  }
  std::array<double, 3> a{};  // rate, fifth, redemption
  if (auto e = read_numbers(args, 4, a)) return *e;
  const ArgResult<double> frequency = frequency_arg(args, 7);
  if (!frequency.ok()) return frequency.error();
  const ArgResult<std::uint32_t> basis = basis_arg(args, 8);
  if (!basis.ok()) return basis.error();
  if (a[0] < 0.0 || a[2] <= 0.0) return CellError::Num;
  const ArgResult<OddFirstTerms> terms =
      odd_first_terms(dates[0], dates[1], dates[2], dates[3], frequency.value(), basis.value());
  if (!terms.ok()) return terms.error();
  return OddFirstArgs{terms.value(), a[0], a[1], a[2]};
}

Value oddfprice_impl(ArgList args, EvalContext& context) {
  const ArgResult<OddFirstArgs> read = odd_first_args(args, context);
  if (!read.ok()) return Value::error(read.error());
  const OddFirstArgs& a = read.value();
  if (a.fifth < 0.0) return Value::error(CellError::Num);
  return finish_number(odd_first_price(a.terms, a.rate, a.fifth, a.redemption));
}

Value oddfyield_impl(ArgList args, EvalContext& context) {
  const ArgResult<OddFirstArgs> read = odd_first_args(args, context);
  if (!read.ok()) return Value::error(read.error());
  const OddFirstArgs& a = read.value();
  if (a.fifth <= 0.0) return Value::error(CellError::Num);
  const auto g = [&](double y) { return odd_first_price(a.terms, a.rate, y, a.redemption) - a.fifth; };
  return finish_number(solve_yield(g, a.terms.frequency));
}

// ---- odd last period ----

struct OddLastTerms {
  double odd_period_fraction = 0.0;  // last interest date to maturity, in quasi periods
  double accrued_fraction = 0.0;     // last interest date to settlement
  double remaining_fraction = 0.0;   // settlement to maturity
};

// Walks forward from the last interest date until a quasi period reaches the maturity, summing
// three day shares. With 30-day months, frequency 2, last interest 1 January, settlement 1 March
// and maturity 1 October, the odd period is 1 + 90/180 = 1.5, accrued is 60/180 = 0.333 and
// remaining is 120/180 + 90/180 = 1.167.
ArgResult<OddLastTerms> odd_last_terms(double settlement, double maturity, double last_interest,
                                       double frequency, std::uint32_t basis) {
  if (!(settlement < maturity) || !(settlement > last_interest)) return CellError::Num;
  const ArgResult<core::CivilDate> li = civil_date(last_interest);
  if (!li.ok()) return li.error();
  const bool end_of_month = is_month_end(li.value());
  const auto step = static_cast<std::int64_t>(12.0 / frequency);
  OddLastTerms out;
  double prev = last_interest;
  for (std::int64_t k = 1; k <= kMaxQuasiPeriods; ++k) {
    const ArgResult<double> qr = add_months(li.value(), k * step, end_of_month);
    if (!qr.ok()) return qr.error();
    const double q = qr.value();
    const double nl = period_days(prev, q, frequency, basis);
    if (nl <= 0.0) return CellError::Num;
    // The last quasi period usually runs past the maturity, so days are counted only up to it, but
    // still divided by the full length nl.
    const double t = std::min(q, maturity);
    const ArgResult<double> odd = day_count_if_before(prev, t, basis);
    if (!odd.ok()) return odd.error();
    const ArgResult<double> accrued = day_count_if_before(prev, std::min(settlement, t), basis);
    if (!accrued.ok()) return accrued.error();
    const ArgResult<double> remaining = day_count_if_before(std::max(settlement, prev), t, basis);
    if (!remaining.ok()) return remaining.error();
    out.odd_period_fraction += odd.value() / nl;
    out.accrued_fraction += accrued.value() / nl;
    out.remaining_fraction += remaining.value() / nl;
    if (q >= maturity) return out;
    prev = q;
  }
  return CellError::Num;
}

struct OddLastArgs {
  OddLastTerms terms;
  double rate = 0.0;
  double fifth = 0.0;
  double redemption = 0.0;
  // Kept beside the terms because OddLastTerms, unlike OddFirstTerms, does not carry the
  // frequency.
  double frequency = 0.0;
};

ArgResult<OddLastArgs> odd_last_args(ArgList args, const EvalContext& context) {
  std::array<double, 3> dates{};  // settlement, maturity, last_interest
  for (std::size_t i = 0; i < dates.size(); ++i) {
    const ArgResult<double> d = date_arg(args, i, context);
    if (!d.ok()) return d.error();
    dates[i] = d.value();
  }
  std::array<double, 3> a{};  // rate, fifth, redemption
  if (auto e = read_numbers(args, 3, a)) return *e;
  const ArgResult<double> frequency = frequency_arg(args, 6);
  if (!frequency.ok()) return frequency.error();
  const ArgResult<std::uint32_t> basis = basis_arg(args, 7);
  if (!basis.ok()) return basis.error();
  if (a[0] < 0.0 || a[2] <= 0.0) return CellError::Num;
  const ArgResult<OddLastTerms> terms =
      odd_last_terms(dates[0], dates[1], dates[2], frequency.value(), basis.value());
  if (!terms.ok()) return terms.error();
  return OddLastArgs{terms.value(), a[0], a[1], a[2], frequency.value()};
}

Value oddlprice_impl(ArgList args, EvalContext& context) {
  const ArgResult<OddLastArgs> read = odd_last_args(args, context);
  if (!read.ok()) return Value::error(read.error());
  const OddLastArgs& a = read.value();
  if (a.fifth < 0.0) return Value::error(CellError::Num);
  const double c = 100.0 * a.rate / a.frequency;
  // Everything is paid at maturity, so one simple-interest discount is enough. With the fractions
  // 1.5, 0.333 and 1.167, c = 3, redemption 100 and a yield of 0.06, the price is 104.5 / 1.035 -
  // 1 = 99.966.
  return finish_number((a.redemption + a.terms.odd_period_fraction * c) /
                           (1.0 + a.terms.remaining_fraction * a.fifth / a.frequency) -
                       a.terms.accrued_fraction * c);
}

Value oddlyield_impl(ArgList args, EvalContext& context) {
  const ArgResult<OddLastArgs> read = odd_last_args(args, context);
  if (!read.ok()) return Value::error(read.error());
  const OddLastArgs& a = read.value();
  if (a.fifth <= 0.0) return Value::error(CellError::Num);
  const double c = 100.0 * a.rate / a.frequency;
  const double f = a.fifth + a.terms.accrued_fraction * c;
  // The remaining fraction is a divisor below, and it can be 0 although the settlement lies before
  // the maturity: a 30-day-month count may give no days from the 30th to the 31st.
  if (f <= 0.0 || a.terms.remaining_fraction <= 0.0) return Value::error(CellError::Num);
  // Solves the ODDLPRICE formula for the yield, so no bisection is needed. Here f is the price
  // with accrued interest: 99.966 + 1 = 100.966 leads back to (104.5 - 100.966) / 100.966 * 2 /
  // 1.167, about 0.06.
  return finish_number((a.redemption + a.terms.odd_period_fraction * c - f) / f * a.frequency /
                       a.terms.remaining_fraction);
}

constexpr NamedImpl kFinancialBondsImpls[] = {
    {"PRICE", price_impl},         {"YIELD", yield_impl},         {"DURATION", duration_impl},
    {"MDURATION", mduration_impl}, {"ODDFPRICE", oddfprice_impl}, {"ODDFYIELD", oddfyield_impl},
    {"ODDLPRICE", oddlprice_impl}, {"ODDLYIELD", oddlyield_impl},
};

}  // namespace

}  // namespace tabloom::functions::financial

namespace tabloom::functions {

// The table has static storage, so the returned span stays valid for the whole run of the program.
std::span<const NamedImpl> financial_bond_impls() { return financial::kFinancialBondsImpls; }

}  // namespace tabloom::functions
