// The registry's implementation groups, all families together, and the
// lookup of an implementation by function name.
#include <unordered_map>
#include <vector>

#include "functions/internal/engineering_parts.h"
#include "functions/internal/financial_parts.h"
#include "functions/internal/info_parts.h"
#include "functions/internal/math_parts.h"
#include "functions/internal/stat_parts.h"
#include "functions/internal/web_parts.h"
#include "functions/named_impl.h"
#include "functions/web_query.h"

namespace tabloom::functions {

namespace {

// QUERY and FILTERXML are written apart from their families' groups.
constexpr NamedImpl kQueryImpls[] = {
    {"FILTERXML", filterxml_function},
    {"QUERY", query_function},
};

using ImplGroup = std::span<const NamedImpl> (*)();

// Order settles duplicates: find_implementation indexes the tables in this order and keeps the
// first entry of a name, so a function listed in two groups is answered by the earlier one.
constexpr ImplGroup kGroups[] = {
    sum_impls,
    conditional_impls,
    rounding_impls,
    combinatorics_impls,
    elementary_impls,
    numeral_impls,
    matrix_impls,
    stat_descriptive_impls,
    stat_distribution_impls,
    stat_regression_impls,
    ets_impls,
    text_impls,
    date_impls,
    lookup_impls,
    dynamic_impls,
    financial_annuity_impls,
    financial_cashflow_impls,
    financial_depreciation_impls,
    financial_rate_impls,
    financial_coupon_impls,
    financial_discount_impls,
    financial_bond_impls,
    financial_euro_impls,
    info_basic_impls,
    info_logical_impls,
    info_link_impls,
    base_conversion_impls,
    unit_conversion_impls,
    complex_impls,
    special_impls,
    database_impls,
    web_array_impls,
    web_operator_impls,
    web_text_impls,
    web_validate_impls,
};

}  // namespace

// The list is built on the first call and kept for the rest of the program, so the returned span
// stays valid; later calls hand out the same tables.
std::span<const std::span<const NamedImpl>> implementation_tables() {
  static const std::vector<std::span<const NamedImpl>> tables = [] {
    std::vector<std::span<const NamedImpl>> out;
    // One slot more than the groups, for kQueryImpls, which goes in last and so yields to a group
    // that lists the same name.
    out.reserve(std::size(kGroups) + 1);
    for (ImplGroup group : kGroups) out.push_back(group());
    out.push_back(kQueryImpls);
    return out;
  }();
  return tables;
}

// The match is exact, case included, and an unknown name gives nullptr, which callers must test
// before calling.
FunctionImpl find_implementation(std::string_view name) {
  // The keys are views that copy no characters, so the names in the tables have to outlive this
  // index.
  static const std::unordered_map<std::string_view, FunctionImpl> index = [] {
    std::unordered_map<std::string_view, FunctionImpl> map;
    for (std::span<const NamedImpl> table : implementation_tables()) {
      // emplace leaves an existing entry alone, which is what makes the earlier table win.
      for (const NamedImpl& impl : table) map.emplace(impl.name, impl.implementation);
    }
    return map;
  }();
  const auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

}  // namespace tabloom::functions
