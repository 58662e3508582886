// The groups of the statistical family's descriptive part, each listing its
// implementations by row name, and the adapter every row uses to hand its
// body's result to the registry.
#pragma once

#include <span>

#include "functions/named_impl.h"

namespace tabloom::functions {

// Means, variances, deviations and shape: AVERAGE ... STANDARDIZE
// (stat_descriptive.cpp).
std::span<const NamedImpl> stat_center_impls();
// Extremes, order statistics, modes, percentiles and ranks
// (stat_descriptive_order.cpp).
std::span<const NamedImpl> stat_order_impls();
// COUNT, COUNTA, COUNTBLANK, FREQUENCY and PROB (stat_descriptive_count.cpp).
std::span<const NamedImpl> stat_counting_impls();

// A row's entry: runs the body and finishes its result for the cell.
template <FunctionResult (*Body)(ArgList)>
core::Value stat_entry(ArgList args, EvalContext&) {
  return finish_function_result(Body(args));
}

}  // namespace tabloom::functions
