// EUROCONVERT: conversion between the euro and the former national
// currencies of the euro area at their fixed rates, optionally through the
// euro rounded to a number of significant digits.
#include <cmath>

#include "core/unicode.h"
#include "functions/internal/financial_common.h"
#include "functions/internal/financial_parts.h"

namespace tabloom::functions::financial {

namespace {

using core::CellError;
using core::Value;

// Converts an amount by dividing it by the source currency's units per euro and multiplying by the
// target's. Arguments are checked from left to right, and the first failure becomes the cell
// error. Both currency codes resolve to pointers into one constant table, which later steps
// compare and read. Rounding can happen twice: on the intermediate euros and on the result.
struct EuroCurrency {
  std::string_view code;
  double units_per_euro;
  std::int32_t decimals;
};

constexpr EuroCurrency kEuroCurrencies[] = {
    {"BEF", 40.3399, 0},  {"LUF", 40.3399, 0}, {"DEM", 1.95583, 2}, {"ESP", 166.386, 0}, {"FRF", 6.55957, 2},
    {"IEP", 0.787564, 2}, {"ITL", 1936.27, 0}, {"NLG", 2.20371, 2}, {"ATS", 13.7603, 2}, {"PTE", 200.482, 0},
    {"FIM", 5.94573, 2},  {"GRD", 340.75, 0},  {"SIT", 239.64, 2},  {"EUR", 1.0, 2},
};

ArgResult<const EuroCurrency*> currency_arg(ArgList args, std::size_t i) {
  const ArgResult<std::string> text = text_arg(args, i);
  if (!text.ok()) return text.error();
  const std::string_view code = core::trim_white_space(text.value());
  for (const EuroCurrency& currency : kEuroCurrencies) {
    // Case and surrounding white space don't matter, so " dem " finds DEM. The pointer stays valid
    // because the table is static.
    if (core::equals_ascii_ci(currency.code, code)) return &currency;
  }
  return CellError::Value;
}

Value euroconvert_impl(ArgList args, EvalContext&) {
  const ArgResult<double> number = number_arg(args, 0);
  if (!number.ok()) return Value::error(number.error());
  const ArgResult<const EuroCurrency*> source = currency_arg(args, 1);
  if (!source.ok()) return Value::error(source.error());
  const ArgResult<const EuroCurrency*> target = currency_arg(args, 2);
  if (!target.ok()) return Value::error(target.error());
  const ArgResult<bool> full_precision = bool_arg_or(args, 3, false);
  if (!full_precision.ok()) return Value::error(full_precision.error());
  std::uint32_t triangulation = 0;  // 0: none
  if (provided_arg(args, 4) != nullptr) {
    const ArgResult<double> tp = number_arg(args, 4);
    if (!tp.ok()) return Value::error(tp.error());
    const double t = std::trunc(tp.value());
    // Written as a negated comparison so that NaN is rejected too; 2.9 truncates to 2 and fails.
    if (!(t >= 3.0)) return Value::error(CellError::Value);
    // Capping before the cast keeps a huge argument from overflowing the integer.
    triangulation = t > 17.0 ? 17 : static_cast<std::uint32_t>(t);
  }
  // Same table entry: the number skips both roundings, even without full precision. BEF and LUF
  // share a rate but are separate entries, so they don't stop here.
  if (source.value() == target.value()) return finish_number(number.value());
  double euros = number.value() / source.value()->units_per_euro;
  // 100 DEM is 51.1292 euros; at 3 digits that becomes 51.1, giving 335.19 FRF instead of 335.39.
  // An amount already in euros is not rounded.
  if (source.value()->code != "EUR" && triangulation != 0)
    euros = round_to_significant_digits(euros, triangulation);
  double value = target.value()->units_per_euro * euros;
  if (!full_precision.value()) value = round_decimal(value, target.value()->decimals);
  return finish_number(value);
}

constexpr NamedImpl kFinancialEuroImpls[] = {
    {"EUROCONVERT", euroconvert_impl},
};

}  // namespace

}  // namespace tabloom::functions::financial

namespace tabloom::functions {

std::span<const NamedImpl> financial_euro_impls() { return financial::kFinancialEuroImpls; }

}  // namespace tabloom::functions
