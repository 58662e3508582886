// Cash-flow functions of the financial family: NPV and XNPV (present value
// of periodic and of dated flows), IRR and XIRR (the rate that makes it
// zero, through the bounded root finders) and MIRR.
#include <cmath>
#include <vector>

#include "functions/internal/financial_common.h"
#include "functions/internal/financial_parts.h"
#include "functions/internal/financial_solvers.h"

namespace tabloom::functions::financial {

namespace {

using core::CellError;
using core::Value;
using core::ValueKind;

// Sum of values[i] / (1 + r)^i, the divisor built by repeated products.
double irr_npv(const std::vector<double>& values, double r) {
  double sum = 0.0;
  double divisor = 1.0;
  // Needs no guard for an empty list, which sums to 0. At r = -1 the divisor becomes 0 from the
  // second value on.
  for (double v : values) {
    sum += v / divisor;
    // Grows after the division, so the first value is left undiscounted: -100 and 110 at r = 0.1
    // give -100 / 1 + 110 / 1.1 = 0.
    divisor *= 1.0 + r;
  }
  return sum;
}

// A dated series: amounts and whole-day serials (of the workbook's system:
// only differences are used), equally long.
struct DatedFlows {
  // Parallel to days: index i in both vectors describes one flow, so an entry must be added to
  // both or to neither.
  std::vector<double> amounts;
  std::vector<double> days;
};

// Sum of amounts[i] / (1 + r)^((days[i] - days[0]) / 365).
double xnpv_at(const DatedFlows& flows, double r) {
  const double base = 1.0 + r;
  // front() needs at least one flow; pair_dated_cash_flows rejects an empty series before one gets
  // here.
  const double first = flows.days.front();
  double sum = 0.0;
  for (std::size_t i = 0; i < flows.amounts.size(); ++i) {
    // The exponent is a fraction for most day gaps, and pow of a negative base with a fractional
    // exponent is NaN, so 1 + r has to be positive. At r = 0.1, 110 paid 365 days after the first
    // date counts as 110 / 1.1 = 100.
    sum += flows.amounts[i] / std::pow(base, (flows.days[i] - first) / 365.0);
  }
  return sum;
}

// Turns one date cell into a whole day. A number loses its time of day (45000.75 becomes 45000),
// text is parsed under the workbook's date system, an error passes through, and any other kind is
// #VALUE!.
ArgResult<double> dated_day(const Value& v, const EvalContext& context) {
  switch (v.kind()) {
    case ValueKind::Number:
      return std::trunc(v.number_value());
    case ValueKind::Text: {
      const core::CellResult<double> x = v.to_number_in(context.date_system());
      if (!x.ok()) return x.error();
      return std::trunc(x.value());
    }
    case ValueKind::Error:
      return v.error_value();
    default:
      return CellError::Value;
  }
}

// Builds the series XNPV and XIRR work on. Unlike a collector that skips cells, it rejects a
// non-numeric amount, because dropping one would shift the remaining amounts against their dates.
// Within a pair the amount's error wins over the date's.
ArgResult<DatedFlows> pair_dated_cash_flows(const FunctionArg& values_arg, const FunctionArg& dates_arg,
                                            const EvalContext& context) {
  const ArrayArg values = value_as_array(values_arg);
  const ArrayArg dates = value_as_array(dates_arg);
  const std::vector<Value>& vs = values->values();
  const std::vector<Value>& ds = dates->values();
  // Compares element counts and not shapes, so a row and a column of equal length can be paired.
  if (vs.size() != ds.size()) return CellError::Num;
  DatedFlows flows;
  flows.amounts.reserve(vs.size());
  flows.days.reserve(ds.size());
  for (std::size_t i = 0; i < vs.size(); ++i) {
    if (vs[i].is_error()) return vs[i].error_value();
    if (!vs[i].is_number()) return CellError::Value;
    const ArgResult<double> day = dated_day(ds[i], context);
    if (!day.ok()) return day.error();
    flows.amounts.push_back(vs[i].number_value());
    flows.days.push_back(day.value());
  }
  // This is what makes days.front() valid in xnpv_at.
  if (flows.amounts.empty()) return CellError::Num;
  for (double d : flows.days) {
    // The first date must be the earliest, while the later ones may come in any order. Every
    // exponent in xnpv_at is therefore zero or positive.
    if (d < flows.days.front() || d < 0.0) return CellError::Num;
  }
  return flows;
}

// Zeros count for neither sign. With flows of one sign the present value keeps that sign at every
// rate above -1, so there is no root to search for.
bool has_both_signs(const std::vector<double>& amounts) {
  bool positive = false;
  bool negative = false;
  for (double v : amounts) {
    positive = positive || v > 0.0;
    negative = negative || v < 0.0;
  }
  return positive && negative;
}

Value npv_impl(ArgList args, EvalContext&) {
  const ArgResult<double> rate = number_arg(args, 0);
  if (!rate.ok()) return Value::error(rate.error());
  // A rate of -1 would make the first divisor 0. Rates below -1 are let through and give divisors
  // of alternating sign.
  if (rate.value() == -1.0) return Value::error(CellError::Div0);
  const ArgResult<std::vector<double>> amounts = collect_numbers(args.subspan(1));
  if (!amounts.ok()) return Value::error(amounts.error());
  double sum = 0.0;
  double divisor = 1.0;
  for (double v : amounts.value()) {
    // Grows before the division, so the first amount is already discounted by one period, unlike
    // in irr_npv: 110 and 121 at 0.1 give 100 + 100 = 200.
    divisor *= 1.0 + rate.value();
    sum += v / divisor;
  }
  return finish_number(sum);
}

Value xnpv_impl(ArgList args, EvalContext& context) {
  const ArgResult<double> rate = number_arg(args, 0);
  if (!rate.ok()) return Value::error(rate.error());
  // Stricter than NPV: the dated formula raises 1 + rate to fractional powers and needs it
  // positive.
  if (rate.value() <= -1.0) return Value::error(CellError::Num);
  const ArgResult<DatedFlows> flows = pair_dated_cash_flows(args[1], args[2], context);
  if (!flows.ok()) return Value::error(flows.error());
  return finish_number(xnpv_at(flows.value(), rate.value()));
}

Value irr_impl(ArgList args, EvalContext&) {
  const ArgResult<std::vector<double>> amounts = collect_numbers_of_value(args[0].value);
  if (!amounts.ok()) return Value::error(amounts.error());
  const ArgResult<double> guess = number_arg_or(args, 1, 0.1);
  if (!guess.ok()) return Value::error(guess.error());
  const std::vector<double>& values = amounts.value();
  if (!has_both_signs(values)) return Value::error(CellError::Num);
  // Captures the vector by reference; amounts owns it and outlives the solver call below.
  const auto f = [&values](double r) { return irr_npv(values, r); };
  const std::optional<double> root = solve_cash_flow_rate(f, guess.value());
  if (!root) return Value::error(CellError::Num);
  return finish_number(*root);
}

Value xirr_impl(ArgList args, EvalContext& context) {
  const ArgResult<DatedFlows> flows = pair_dated_cash_flows(args[0], args[1], context);
  if (!flows.ok()) return Value::error(flows.error());
  const ArgResult<double> guess = number_arg_or(args, 2, 0.1);
  if (!guess.ok()) return Value::error(guess.error());
  // One-signed flows give #N/A here but #NUM! in IRR. The guess is read first, so a bad guess is
  // reported ahead of this.
  if (!has_both_signs(flows.value().amounts)) return Value::error(CellError::NA);
  const DatedFlows& series = flows.value();
  const auto f = [&series](double r) { return xnpv_at(series, r); };
  const std::optional<double> root = solve_cash_flow_rate(f, guess.value());
  if (!root) return Value::error(CellError::Num);
  return finish_number(*root);
}

Value mirr_impl(ArgList args, EvalContext&) {
  const ArgResult<std::vector<double>> amounts = collect_numbers_of_value(args[0].value);
  if (!amounts.ok()) return Value::error(amounts.error());
  const ArgResult<double> finance = number_arg(args, 1);
  if (!finance.ok()) return Value::error(finance.error());
  const ArgResult<double> reinvest = number_arg(args, 2);
  if (!reinvest.ok()) return Value::error(reinvest.error());
  const std::vector<double>& values = amounts.value();
  const std::size_t m = values.size();
  // m - 1 is the number of periods and later the degree of the root. One value would make it 0,
  // and with none the unsigned subtraction would wrap around.
  if (m < 2) return Value::error(CellError::Div0);
  double positive = 0.0;
  double negative = 0.0;
  for (std::size_t i = 0; i < m; ++i) {
    const double v = values[i];
    const int exponent = static_cast<int>(i);
    // Inflows are discounted to time zero at the reinvestment rate and outflows at the finance
    // rate, each by its position. Zeros add nothing but still take up a period.
    if (v > 0.0) positive += v / std::pow(1.0 + reinvest.value(), exponent);
    if (v < 0.0) negative += v / std::pow(1.0 + finance.value(), exponent);
  }
  // Without an outflow the final division has a zero divisor. Without an inflow the formula still
  // works and yields -1.
  if (negative == 0.0) return Value::error(CellError::Div0);
  const double n = static_cast<double>(m - 1);
  // Carries the inflows forward to the last period, divides by the outflows and takes the n-th
  // root. For -100, 0, 121 with both rates 0.1: positive = 100, negative = -100, n = 2, so 100 *
  // 1.21 / 100 = 1.21, whose root 1.1 gives 0.1.
  return finish_number(std::pow(-positive * std::pow(1.0 + reinvest.value(), n) / negative, 1.0 / n) - 1.0);
}

constexpr NamedImpl kFinancialCashflowImpls[] = {
    {"NPV", npv_impl}, {"XNPV", xnpv_impl}, {"IRR", irr_impl}, {"XIRR", xirr_impl}, {"MIRR", mirr_impl},
};

}  // namespace

}  // namespace tabloom::functions::financial

namespace tabloom::functions {

// The span points into a constexpr array with static storage, so it stays valid for the whole run.
std::span<const NamedImpl> financial_cashflow_impls() { return financial::kFinancialCashflowImpls; }

}  // namespace tabloom::functions
