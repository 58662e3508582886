// Depreciation functions of the financial family: SLN, SYD, DB, DDB, VDB
// and the French prorated schedules AMORLINC and AMORDEGRC.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "functions/internal/financial_common.h"
#include "functions/internal/financial_dates.h"
#include "functions/internal/financial_parts.h"

namespace tabloom::functions::financial {

namespace {

using core::CellError;
using core::Value;

Value sln_impl(ArgList args, EvalContext&) {
  std::array<double, 3> a{};  // cost, salvage, life
  // read_numbers yields an error when one of the cells cannot be used, and otherwise fills the
  // whole array.
  if (auto e = read_numbers(args, 0, a)) return Value::error(*e);
  // Rejects a life of exactly 0 and lets a negative one through. Cost 10000, salvage 1000 and life
  // 5 give 9000 / 5 = 1800.
  if (a[2] == 0.0) return Value::error(CellError::Div0);
  return finish_number((a[0] - a[1]) / a[2]);
}

Value syd_impl(ArgList args, EvalContext&) {
  std::array<double, 4> a{};  // cost, salvage, life, per
  if (auto e = read_numbers(args, 0, a)) return Value::error(*e);
  const double cost = a[0], salvage = a[1], life = a[2], per = a[3];
  if (life <= 0.0 || per <= 0.0 || per > life || salvage < 0.0) return Value::error(CellError::Num);
  // The share is the life left at the start of the period over the sum 1 + ... + life. With cost
  // 10000, salvage 1000 and life 5, period 1 gives 9000 * 5 * 2 / 30 = 3000 and period 5 gives
  // 600.
  return finish_number((cost - salvage) * (life - per + 1.0) * 2.0 / (life * (life + 1.0)));
}

Value db_impl(ArgList args, EvalContext&) {
  std::array<double, 4> a{};  // cost, salvage, life, period
  if (auto e = read_numbers(args, 0, a)) return Value::error(*e);
  const ArgResult<double> month_arg = number_arg_or(args, 4, 12.0);
  if (!month_arg.ok()) return Value::error(month_arg.error());
  const double cost = a[0], salvage = a[1], life = a[2];
  // Truncated before the range check, so a period of 0.5 becomes 0 and is refused. The life keeps
  // its fraction for the rate.
  const double period = std::trunc(a[3]);
  const double month = std::trunc(month_arg.value());
  if (cost < 0.0 || salvage < 0.0 || life <= 0.0 || period <= 0.0 || !(month >= 1.0 && month <= 12.0)) {
    return Value::error(CellError::Num);
  }
  const double whole_life = std::trunc(life);
  // A first year of fewer than 12 months pushes the missing months into one extra year: life 5
  // with month 7 allows period 6.
  const double last_period = month != 12.0 ? whole_life + 1.0 : whole_life;
  // The max lets period 1 through when the life is below one year and whole_life is 0. The fixed
  // cap bounds the loop below.
  if (period > std::max(last_period, 1.0) || period > 10'000'000.0) return Value::error(CellError::Num);
  // Must come before the rate, which divides by cost.
  if (cost == 0.0) return finish_number(0.0);
  // Rounded to three decimals before use, so the book value need not land exactly on salvage. Cost
  // 1000000, salvage 100000 and life 6 give 0.3187, rounded to 0.319.
  const double rate = round_decimal(1.0 - std::pow(salvage / cost, 1.0 / life), 3);
  double total = 0.0;
  double amount = 0.0;
  for (double p = 1.0; p <= period; p += 1.0) {
    if (p == 1.0) {
      amount = cost * rate * month / 12.0;
    } else if (p == whole_life + 1.0) {
      // Reached when the first year was short: month 7 leaves 12 - 7 = 5 months for this last
      // year.
      amount = (cost - total) * rate * (12.0 - month) / 12.0;
    } else {
      amount = (cost - total) * rate;
    }
    total += amount;
  }
  return finish_number(amount);
}

Value ddb_impl(ArgList args, EvalContext&) {
  std::array<double, 4> a{};  // cost, salvage, life, period
  if (auto e = read_numbers(args, 0, a)) return Value::error(*e);
  const ArgResult<double> factor = number_arg_or(args, 4, 2.0);
  if (!factor.ok()) return Value::error(factor.error());
  const double cost = a[0], salvage = a[1], life = a[2], period = a[3];
  if (cost < 0.0 || salvage < 0.0 || life <= 0.0 || period <= 0.0 || factor.value() <= 0.0 || period > life) {
    return Value::error(CellError::Num);
  }
  // Book values come from a closed form and not from a loop, which also lets fractional periods
  // work.
  double r = factor.value() / life;
  double start_value = 0.0;
  if (r >= 1.0) {
    // With a rate of 1 or more the whole cost goes in period 1. The start value is set by case, so
    // that pow does not get a zero base with a negative exponent.
    r = 1.0;
    start_value = period == 1.0 ? cost : 0.0;
  } else {
    start_value = cost * std::pow(1.0 - r, period - 1.0);
  }
  const double end_value = cost * std::pow(1.0 - r, period);
  // The book value stops at salvage. Cost 1000, salvage 100, life 5 and factor 2 give a rate of
  // 0.4; period 5 starts at 129.6 and would end at 77.76, so it yields 129.6 - 100 = 29.6.
  return finish_number(std::max(start_value - std::max(salvage, end_value), 0.0));
}

Value vdb_impl(ArgList args, EvalContext&) {
  std::array<double, 5> a{};  // cost, salvage, life, start_period, end_period
  if (auto e = read_numbers(args, 0, a)) return Value::error(*e);
  const ArgResult<double> factor_arg = number_arg_or(args, 5, 2.0);
  if (!factor_arg.ok()) return Value::error(factor_arg.error());
  const ArgResult<bool> no_switch = bool_arg_or(args, 6, false);
  if (!no_switch.ok()) return Value::error(no_switch.error());
  const double cost = a[0], salvage = a[1], life = a[2], start = a[3], end = a[4];
  const double factor = factor_arg.value();
  if (cost < 0.0 || salvage < 0.0 || life <= 0.0 || start < 0.0 || start > end || end > life ||
      factor <= 0.0) {
    return Value::error(CellError::Num);
  }
  // Rounded up so that a partly covered last period is still visited; the cap on n bounds the
  // loop.
  const double n = std::ceil(end);
  if (n > 10'000'000.0) return Value::error(CellError::Num);
  // The schedule of periods 0 .. n - 1, each weighted by the part of it
  // inside [start, end]; computed as it goes rather than stored.
  double book = cost;
  // Once set it stays set: from then on each period takes the stored straight-line amount, limited
  // by what is left above salvage.
  bool switched = false;
  double straight_line = 0.0;
  double sum = 0.0;
  for (double i = 0.0; i < n; i += 1.0) {
    const double left = std::max(book - salvage, 0.0);
    double amount = 0.0;
    if (switched) {
      amount = std::min(straight_line, left);
    } else {
      const double d = std::min(book * factor / life, left);
      const double remaining = life - i;
      // Spreads the rest over the remaining life, counted as at least one period so that a
      // fractional tail, such as 0.5 at period 4 of a 4.5 life, does not inflate the amount.
      const double s = remaining > 0.0 ? (book - salvage) / std::max(remaining, 1.0) : 0.0;
      if (no_switch.value()) {
        amount = d;
      } else if (s > d) {
        switched = true;
        straight_line = s;
        amount = std::min(s, left);
      } else {
        amount = d;
      }
    }
    // Reduced by the full amount even for periods outside the range, since later amounts depend on
    // it.
    book -= amount;
    // The weight is the overlap of [i, i + 1] with [start, end]. In the example above, start 0.5
    // and end 2 give 0.5 * 400 + 240 = 440.
    sum += amount * std::max(std::min(i + 1.0, end) - std::max(i, start), 0.0);
  }
  return finish_number(sum);
}

// The arguments AMORLINC and AMORDEGRC share.
struct AmorArgs {
  double cost = 0.0;
  double purchased = 0.0;
  double first_period = 0.0;
  double salvage = 0.0;
  double period = 0.0;
  double rate = 0.0;
  std::uint32_t basis = 0;
};

// Checks that each argument is readable but not its range, because AMORDEGRC refuses more than
// AMORLINC does. The period is truncated here for both.
ArgResult<AmorArgs> read_amor_args(ArgList args, const EvalContext& context) {
  AmorArgs out;
  const ArgResult<double> cost = number_arg(args, 0);
  if (!cost.ok()) return cost.error();
  const ArgResult<double> purchased = date_arg(args, 1, context);
  if (!purchased.ok()) return purchased.error();
  const ArgResult<double> first = date_arg(args, 2, context);
  if (!first.ok()) return first.error();
  const ArgResult<double> salvage = number_arg(args, 3);
  if (!salvage.ok()) return salvage.error();
  const ArgResult<double> period = number_arg(args, 4);
  if (!period.ok()) return period.error();
  const ArgResult<double> rate = number_arg(args, 5);
  if (!rate.ok()) return rate.error();
  const ArgResult<std::uint32_t> basis = basis_arg(args, 6);
  if (!basis.ok()) return basis.error();
  out.cost = cost.value();
  out.purchased = purchased.value();
  out.first_period = first.value();
  out.salvage = salvage.value();
  out.period = std::trunc(period.value());
  out.rate = rate.value();
  out.basis = basis.value();
  return out;
}

Value amorlinc_impl(ArgList args, EvalContext& context) {
  const ArgResult<AmorArgs> read = read_amor_args(args, context);
  if (!read.ok()) return Value::error(read.error());
  const AmorArgs& a = read.value();
  if (a.cost < 0.0 || a.salvage < 0.0 || a.salvage > a.cost || a.period < 0.0 || a.rate <= 0.0 ||
      a.purchased > a.first_period) {
    return Value::error(CellError::Num);
  }
  const ArgResult<double> y = year_fraction(a.purchased, a.first_period, a.basis);
  if (!y.ok()) return Value::error(y.error());
  const double c = a.cost * a.rate;
  const double depreciable = a.cost - a.salvage;
  // Period 0 is the part year from purchase to the first period end, capped so that it cannot go
  // below salvage.
  const double a0 = std::min(c * y.value(), depreciable);
  if (a.period == 0.0) return finish_number(a0);
  // Full periods take c until the rest runs out. Cost 1000, salvage 150, rate 0.2 and a half first
  // year give c = 200 and a0 = 100; period 4 yields 850 - 100 - 600 = 150 and period 5 yields 0.
  return finish_number(std::min(c, std::max(depreciable - a0 - (a.period - 1.0) * c, 0.0)));
}

Value amordegrc_impl(ArgList args, EvalContext& context) {
  const ArgResult<AmorArgs> read = read_amor_args(args, context);
  if (!read.ok()) return Value::error(read.error());
  const AmorArgs& a = read.value();
  if (a.cost < 0.0 || a.salvage < 0.0 || a.salvage > a.cost || a.period < 0.0 || a.rate <= 0.0 ||
      a.rate >= 0.5 || a.purchased > a.first_period || a.period > 1'000'000.0) {
    return Value::error(CellError::Num);
  }
  const double life = 1.0 / a.rate;
  // With the rate below 0.5 the life is above 2, so what remains is a life from 3 to 4, or 5 and
  // more.
  if ((life > 2.0 && life < 3.0) || (life > 4.0 && life < 5.0) || a.purchased == a.first_period) {
    return Value::error(CellError::Num);
  }
  // Lives of 3 to 4 get 1.5, 5 to 6 get 2 and longer ones 2.5. A rate of 0.2 means life 5,
  // coefficient 2 and r = 0.4.
  const double coefficient = life < 5.0 ? 1.5 : (life <= 6.0 ? 2.0 : 2.5);
  const double r = a.rate * coefficient;
  const ArgResult<double> y = year_fraction(a.purchased, a.first_period, a.basis);
  if (!y.ok()) return Value::error(y.error());
  const double a0 = std::round(r * y.value() * a.cost);
  if (a.period == 0.0) return finish_number(a0);
  double book = a.cost - a0;
  // The amount still to be written off above salvage. It falls in step with book and ends the
  // schedule once it would turn negative.
  double remaining = book - a.salvage;
  double amount = 0.0;
  for (double k = 1.0; k <= a.period; k += 1.0) {
    amount = std::round(r * book);
    remaining -= amount;
    if (remaining < 0.0) {
      // The period that overshoots and the one after it each get half the book value, and later
      // ones 0. Cost 1000, salvage 100, r = 0.4 and a half first year give 200, then 320, 192,
      // 115, 69; book is then 104, the next 42 exceeds the remaining 4, so periods 5 and 6 yield
      // 52 and period 7 yields 0.
      return finish_number(a.period - k <= 1.0 ? std::round(0.5 * book) : 0.0);
    }
    book -= amount;
  }
  return finish_number(amount);
}

constexpr NamedImpl kFinancialDepreciationImpls[] = {
    {"SLN", sln_impl},
    {"SYD", syd_impl},
    {"DB", db_impl},
    {"DDB", ddb_impl},
    {"VDB", vdb_impl},
    {"AMORLINC", amorlinc_impl},
    {"AMORDEGRC", amordegrc_impl},
};

}  // namespace

}  // namespace tabloom::functions::financial

namespace tabloom::functions {

// Exposes the table by view; the functions themselves stay private to this unit.
std::span<const NamedImpl> financial_depreciation_impls() { return financial::kFinancialDepreciationImpls; }

}  // namespace tabloom::functions
