// The financial family is written in several files: the table of its rows
// (financial_table.cpp) and one file per group of functions, each listing
// its implementations by row name. A row no group implements stays
// unavailable rather than computing a made-up value.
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

// The implementation of a financial row from the groups above; null when none.
FunctionImpl find_financial_impl(std::string_view name);

}  // namespace tabloom::functions
