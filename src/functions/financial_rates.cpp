// Rate conversions and fractional prices of the financial family: EFFECT,
// NOMINAL, PDURATION, RRI, FVSCHEDULE, DOLLARDE and DOLLARFR.
#include <cmath>

#include "functions/internal/financial_common.h"
#include "functions/internal/financial_parts.h"

namespace tabloom::functions::financial {

namespace {

using core::CellError;
using core::Value;
using core::ValueKind;

// Implements compound-rate formulas and fractional price notation as small functions over cell
// arguments. Each one reads its numbers first, returning a read error unchanged, then rejects
// values outside the formula's domain, and passes the result through finish_number. The two price
// conversions share one routine that differs only in its last step. The table at the end ties each
// function to its row name.
Value effect_impl(ArgList args, EvalContext&) {
  std::array<double, 2> a{};  // nominal_rate, npery
  if (auto e = read_numbers(args, 0, a)) return Value::error(*e);
  const double rate = a[0];
  const double npery = std::trunc(a[1]);
  // Tested after truncation, so 0.9 periods counts as 0 and fails, which also keeps the division
  // below away from zero.
  if (rate <= 0.0 || npery < 1.0) return Value::error(CellError::Num);
  // A rate of 0.12 over 12 periods gives 1.01^12 - 1, about 0.126825.
  return finish_number(std::pow(1.0 + rate / npery, npery) - 1.0);
}

Value nominal_impl(ArgList args, EvalContext&) {
  std::array<double, 2> a{};  // effect_rate, npery
  if (auto e = read_numbers(args, 0, a)) return Value::error(*e);
  const double rate = a[0];
  const double npery = std::trunc(a[1]);
  if (rate <= 0.0 || npery < 1.0) return Value::error(CellError::Num);
  // Inverse of effect_impl: 0.126825 with 12 periods gives back about 0.12.
  return finish_number(npery * (std::pow(1.0 + rate, 1.0 / npery) - 1.0));
}

Value pduration_impl(ArgList args, EvalContext&) {
  std::array<double, 3> a{};  // rate, pv, fv
  if (auto e = read_numbers(args, 0, a)) return Value::error(*e);
  if (a[0] <= 0.0 || a[1] <= 0.0 || a[2] <= 0.0) return Value::error(CellError::Num);
  // Solves pv * (1 + rate)^n = fv for n: rate 0.1 from 100 to 121 gives 2. A target below pv gives
  // a negative count.
  return finish_number((std::log(a[2]) - std::log(a[1])) / std::log(1.0 + a[0]));
}

Value rri_impl(ArgList args, EvalContext&) {
  std::array<double, 3> a{};  // nper, pv, fv
  if (auto e = read_numbers(args, 0, a)) return Value::error(*e);
  // Only a zero pv is refused, as it is the divisor below; negative amounts go through to the
  // power.
  if (a[0] <= 0.0 || a[1] == 0.0) return Value::error(CellError::Num);
  return finish_number(std::pow(a[2] / a[1], 1.0 / a[0]) - 1.0);
}

Value fvschedule_impl(ArgList args, EvalContext&) {
  const ArgResult<double> principal = number_arg(args, 0);
  if (!principal.ok()) return Value::error(principal.error());
  double value = principal.value();
  // Needs a second argument, which the row's minimum of 2 asks for. A blank leaves the value as it
  // is, so 1000 with 0.1, blank, 0.2 gives 1320; the first error met is returned.
  for (const Value& v : flatten_arg_values(args.subspan(1, 1))) {
    switch (v.kind()) {
      case ValueKind::Empty:
        break;
      case ValueKind::Number:
        value *= v.number_value() + 1.0;
        break;
      case ValueKind::Error:
        return Value::error(v.error_value());
      default:
        return Value::error(CellError::Value);
    }
  }
  return finish_number(value);
}

// The power of ten DOLLARDE and DOLLARFR scale by for a truncated fraction.
ArgResult<double> dollar_fraction_scale(double f) {
  // The caller has already truncated f, so -0.5 arrives as negative zero and gives Div0, not Num.
  if (f < 0.0) return CellError::Num;
  if (f < 1.0) return CellError::Div0;
  // The smallest power of ten not below f: 16 gives 100, 10 gives 10 and 1 gives 1.
  return std::pow(10.0, std::ceil(std::log10(f)));
}

// DOLLARDE (to_decimal true) and DOLLARFR (false).
Value dollar_convert(ArgList args, bool to_decimal) {
  std::array<double, 2> a{};  // price, fraction
  if (auto e = read_numbers(args, 0, a)) return Value::error(*e);
  const double x = a[0];
  const double f = std::trunc(a[1]);
  const ArgResult<double> p = dollar_fraction_scale(f);
  if (!p.ok()) return Value::error(p.error());
  const double i = std::trunc(x);
  // 1.02 in sixteenths is 1 + 0.02 * 100 / 16 = 1.125, and the line below turns 1.125 back into
  // 1.02. Truncating toward zero gives both parts the sign of x, so -1.02 becomes -1.125.
  if (to_decimal) return finish_number(i + (x - i) * p.value() / f);
  return finish_number(i + (x - i) * f / p.value());
}

Value dollarde_impl(ArgList args, EvalContext&) { return dollar_convert(args, true); }
Value dollarfr_impl(ArgList args, EvalContext&) { return dollar_convert(args, false); }

constexpr NamedImpl kFinancialRatesImpls[] = {
    {"FVSCHEDULE", fvschedule_impl}, {"EFFECT", effect_impl}, {"NOMINAL", nominal_impl},
    {"PDURATION", pduration_impl},   {"RRI", rri_impl},       {"DOLLARDE", dollarde_impl},
    {"DOLLARFR", dollarfr_impl},
};

}  // namespace

}  // namespace tabloom::functions::financial

namespace tabloom::functions {

std::span<const NamedImpl> financial_rate_impls() { return financial::kFinancialRatesImpls; }

}  // namespace tabloom::functions
