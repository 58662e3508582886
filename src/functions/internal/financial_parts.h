// The groups of the financial family's implementations, each in its own file
// and each listing its implementations by function name (the function
// catalog holds the rows).
#pragma once

#include <span>
#include <string_view>

#include "functions/named_impl.h"

namespace tabloom::functions {

std::span<const NamedImpl> financial_annuity_impls();       // PMT ... ISPMT (financial_annuity.cpp)
std::span<const NamedImpl> financial_cashflow_impls();      // NPV, XNPV, IRR, XIRR, MIRR (financial_cashflow.cpp)
std::span<const NamedImpl> financial_depreciation_impls();  // SLN ... AMORDEGRC (financial_depreciation.cpp)
std::span<const NamedImpl> financial_rate_impls();          // EFFECT, DOLLARDE ... (financial_rates.cpp)
std::span<const NamedImpl> financial_coupon_impls();        // COUPDAYBS ... COUPNUM (financial_coupon.cpp)
std::span<const NamedImpl> financial_discount_impls();      // ACCRINT, DISC, TBILL..., PRICEMAT (financial_discount.cpp)
std::span<const NamedImpl> financial_bond_impls();          // PRICE, YIELD, ODD... (financial_bonds.cpp)
std::span<const NamedImpl> financial_euro_impls();          // EUROCONVERT (financial_euro.cpp)


}  // namespace tabloom::functions
