// Annuity functions of the financial family: PMT, IPMT, PPMT, PV, FV, NPER,
// RATE, CUMIPMT, CUMPRINC and ISPMT, over the shared closed forms of a
// constant-rate annuity (paid out negative, received positive).
#include <array>
#include <cmath>
#include <optional>

#include "functions/internal/financial_common.h"
#include "functions/internal/financial_parts.h"
#include "functions/internal/financial_solvers.h"

namespace tabloom::functions::financial {

using core::CellError;
using core::Value;

namespace {

// The optional payment type at i: any non-zero number is 1 (payments at the
// start of each period), zero or an absent argument 0.
ArgResult<double> payment_type_arg(ArgList args, std::size_t i) {
  const ArgResult<double> x = number_arg_or(args, i, 0.0);
  if (!x.ok()) return x.error();
  return x.value() != 0.0 ? 1.0 : 0.0;
}

double annuity_payment(double r, double n, double pv, double fv, double t) {
  if (r == 0.0) return -(pv + fv) / n;
  if (r <= -1.0) return std::nan("");
  const double l = n * std::log1p(r);
  const double e = std::expm1(l);
  const double k = 1.0 + r * t;
  if (e > 0.0) return -(pv + (pv + fv) / e) * r / k;
  if (e > -0.5) return -(r * ((pv + fv) + pv * e)) / (k * e);
  const double g = std::exp(l);
  return -(r * (fv + pv * g)) / (k * e);
}

// (1 + r)^n - 1 without the cancellation of the subtraction: at a rate of
// 1e-9 the plain form keeps only about seven digits of the annuity factor.
// For rates below 100 % the growth comes from log1p: 1 + r itself would
// round away the low digits of a small rate (and pow(1 + r, n) with them).
struct Growth {
  double g;         // (1 + r)^n
  double g_minus1;  // (1 + r)^n - 1
};

Growth growth(double r, double n) {
  if (r > -1.0 && std::fabs(r) < 1.0) {
    const double e = std::expm1(n * std::log1p(r));
    return {1.0 + e, e};
  }
  const double g = std::pow(1.0 + r, n);
  return {g, g - 1.0};
}

double annuity_future_value(double r, double n, double pmt, double pv, double t) {
  if (r == 0.0) return -(pv + pmt * n);
  const Growth w = growth(r, n);
  return -(pv * w.g + pmt * (1.0 + r * t) * w.g_minus1 / r);
}

double annuity_present_value(double r, double n, double pmt, double fv, double t) {
  if (r == 0.0) return -(fv + pmt * n);
  const Growth w = growth(r, n);
  return -(fv + pmt * (1.0 + r * t) * w.g_minus1 / r) / w.g;
}

double annuity_interest(double r, double per, double n, double pv, double fv, double t) {
  const double p = annuity_payment(r, n, pv, fv, t);
  if (t == 1.0 && per == 1.0) return 0.0;
  const double h = annuity_future_value(r, per - 1.0, p, pv, t) * r;
  return t == 0.0 ? h : h / (1.0 + r);
}

Value pmt_impl(ArgList args, EvalContext&) {
  std::array<double, 3> a{};  // rate, nper, pv
  if (auto e = read_numbers(args, 0, a)) return Value::error(*e);
  const ArgResult<double> fv = number_arg_or(args, 3, 0.0);
  if (!fv.ok()) return Value::error(fv.error());
  const ArgResult<double> type = payment_type_arg(args, 4);
  if (!type.ok()) return Value::error(type.error());
  if (a[1] == 0.0) return Value::error(CellError::Num);
  return finish_number(annuity_payment(a[0], a[1], a[2], fv.value(), type.value()));
}

// IPMT (principal_part false) and PPMT (true).
Value period_payment_part(ArgList args, bool principal_part) {
  std::array<double, 4> a{};  // rate, per, nper, pv
  if (auto e = read_numbers(args, 0, a)) return Value::error(*e);
  const ArgResult<double> fv = number_arg_or(args, 4, 0.0);
  if (!fv.ok()) return Value::error(fv.error());
  const ArgResult<double> type = payment_type_arg(args, 5);
  if (!type.ok()) return Value::error(type.error());
  const double rate = a[0], per = a[1], nper = a[2], pv = a[3];
  if (!(per >= 1.0 && per <= nper && nper != 0.0)) return Value::error(CellError::Num);
  const double interest = annuity_interest(rate, per, nper, pv, fv.value(), type.value());
  if (!principal_part) return finish_number(interest);
  return finish_number(annuity_payment(rate, nper, pv, fv.value(), type.value()) - interest);
}

Value ipmt_impl(ArgList args, EvalContext&) { return period_payment_part(args, false); }
Value ppmt_impl(ArgList args, EvalContext&) { return period_payment_part(args, true); }

Value pv_impl(ArgList args, EvalContext&) {
  std::array<double, 3> a{};  // rate, nper, pmt
  if (auto e = read_numbers(args, 0, a)) return Value::error(*e);
  const ArgResult<double> fv = number_arg_or(args, 3, 0.0);
  if (!fv.ok()) return Value::error(fv.error());
  const ArgResult<double> type = payment_type_arg(args, 4);
  if (!type.ok()) return Value::error(type.error());
  return finish_number(annuity_present_value(a[0], a[1], a[2], fv.value(), type.value()));
}

Value fv_impl(ArgList args, EvalContext&) {
  std::array<double, 3> a{};  // rate, nper, pmt
  if (auto e = read_numbers(args, 0, a)) return Value::error(*e);
  const ArgResult<double> pv = number_arg_or(args, 3, 0.0);
  if (!pv.ok()) return Value::error(pv.error());
  const ArgResult<double> type = payment_type_arg(args, 4);
  if (!type.ok()) return Value::error(type.error());
  return finish_number(annuity_future_value(a[0], a[1], a[2], pv.value(), type.value()));
}

Value nper_impl(ArgList args, EvalContext&) {
  std::array<double, 3> a{};  // rate, pmt, pv
  if (auto e = read_numbers(args, 0, a)) return Value::error(*e);
  const ArgResult<double> fvr = number_arg_or(args, 3, 0.0);
  if (!fvr.ok()) return Value::error(fvr.error());
  const ArgResult<double> type = payment_type_arg(args, 4);
  if (!type.ok()) return Value::error(type.error());
  const double rate = a[0], pmt = a[1], pv = a[2], fv = fvr.value();
  if (rate == 0.0) {
    if (pmt == 0.0) return Value::error(CellError::Num);
    return finish_number(-(pv + fv) / pmt);
  }
  const double k = pmt * (1.0 + rate * type.value());
  const double d = pv * rate + k;
  if (d == 0.0) return Value::error(CellError::Num);
  const double h = (k - fv * rate) / d;
  if (h <= 0.0 || rate <= -1.0) return Value::error(CellError::Num);
  const double l = std::log(1.0 + rate);
  if (l == 0.0) return Value::error(CellError::Div0);
  return finish_number(std::log(h) / l);
}

Value ispmt_impl(ArgList args, EvalContext&) {
  std::array<double, 4> a{};  // rate, per, nper, pv
  if (auto e = read_numbers(args, 0, a)) return Value::error(*e);
  if (a[2] == 0.0) return Value::error(CellError::Div0);
  return finish_number(a[3] * a[0] * (a[1] / a[2] - 1.0));
}

// CUMIPMT (principal_part false) and CUMPRINC (true).
Value cumulative_payments(ArgList args, bool principal_part) {
  std::array<double, 6> a{};  // rate, nper, pv, start, end, type
  if (auto e = read_numbers(args, 0, a)) return Value::error(*e);
  const double rate = a[0], pv = a[2], type = a[5];
  const double start = std::trunc(a[3]);
  const double end = std::trunc(a[4]);
  const double nper = std::trunc(a[1]);
  if (rate <= 0.0 || nper <= 0.0 || pv <= 0.0 || start < 1.0 || start > end || end > nper ||
      (type != 0.0 && type != 1.0) || end - start > 10'000'000.0 || nper > 1e15) {
    return Value::error(CellError::Num);
  }
  const double p = annuity_payment(rate, nper, pv, 0.0, type);
  double sum = 0.0;
  for (double per = start; per <= end; per += 1.0) {
    const double m = annuity_interest(rate, per, nper, pv, 0.0, type);
    sum += principal_part ? p - m : m;
  }
  return finish_number(sum);
}

Value cumipmt_impl(ArgList args, EvalContext&) { return cumulative_payments(args, false); }
Value cumprinc_impl(ArgList args, EvalContext&) { return cumulative_payments(args, true); }

Value rate_impl(ArgList args, EvalContext&) {
  std::array<double, 3> a{};  // nper, pmt, pv
  if (auto e = read_numbers(args, 0, a)) return Value::error(*e);
  const ArgResult<double> fvr = number_arg_or(args, 3, 0.0);
  if (!fvr.ok()) return Value::error(fvr.error());
  const ArgResult<double> type = payment_type_arg(args, 4);
  if (!type.ok()) return Value::error(type.error());
  const ArgResult<double> guess = number_arg_or(args, 5, 0.1);
  if (!guess.ok()) return Value::error(guess.error());
  const double nper = a[0], pmt = a[1], pv = a[2], fv = fvr.value(), t = type.value();
  if (nper <= 0.0) return Value::error(CellError::Num);
  const auto rate_equation = [=](double r) {
    if (r <= -1.0) return std::nan("");
    if (r == 0.0) return pv + pmt * nper + fv;
    const double c = std::expm1(nper * std::log1p(r));
    return pv * (1.0 + c) + pmt * (1.0 + r * t) * c / r + fv;
  };
  // One Newton run from the guess, accepted only with a small residual.
  const std::optional<double> b = newton_root(rate_equation, guess.value());
  if (!b || !(*b > -1.0) || !root_accepted(rate_equation, guess.value(), *b))
    return Value::error(CellError::Num);
  return finish_number(*b);
}

constexpr NamedImpl kFinancialAnnuityImpls[] = {
    {"PMT", pmt_impl},     {"IPMT", ipmt_impl},       {"PPMT", ppmt_impl},
    {"PV", pv_impl},       {"FV", fv_impl},           {"NPER", nper_impl},
    {"RATE", rate_impl},   {"CUMIPMT", cumipmt_impl}, {"CUMPRINC", cumprinc_impl},
    {"ISPMT", ispmt_impl},
};

}  // namespace

}  // namespace tabloom::functions::financial

namespace tabloom::functions {

std::span<const NamedImpl> financial_annuity_impls() { return financial::kFinancialAnnuityImpls; }

}  // namespace tabloom::functions
