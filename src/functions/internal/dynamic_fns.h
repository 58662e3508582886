// The implementations of the dynamic-array family (used by its table), and
// the group aggregations of GROUPBY and PIVOTBY.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/value.h"
#include "functions/args.h"

namespace tabloom::functions::dynamic {

core::Value filter_fn(ArgList args, EvalContext& context);
core::Value sort_fn(ArgList args, EvalContext& context);
core::Value sortby_fn(ArgList args, EvalContext& context);
core::Value unique_fn(ArgList args, EvalContext& context);
core::Value sequence_fn(ArgList args, EvalContext& context);
core::Value randarray_fn(ArgList args, EvalContext& context);
core::Value vstack_fn(ArgList args, EvalContext& context);
core::Value hstack_fn(ArgList args, EvalContext& context);
core::Value torow_fn(ArgList args, EvalContext& context);
core::Value tocol_fn(ArgList args, EvalContext& context);
core::Value wraprows_fn(ArgList args, EvalContext& context);
core::Value wrapcols_fn(ArgList args, EvalContext& context);
core::Value take_fn(ArgList args, EvalContext& context);
core::Value drop_fn(ArgList args, EvalContext& context);
core::Value chooserows_fn(ArgList args, EvalContext& context);
core::Value choosecols_fn(ArgList args, EvalContext& context);
core::Value expand_fn(ArgList args, EvalContext& context);
core::Value groupby_fn(ArgList args, EvalContext& context);
core::Value pivotby_fn(ArgList args, EvalContext& context);

// ---- group aggregations ----

enum class AggregationKind : std::uint8_t {
  Sum,
  Average,
  Count,
  CountA,
  Max,
  Min,
  Product,
  Median,
  StdevS,
  StdevP,
  VarS,
  VarP,
  Lambda,
};

// The kind the function argument at i names (by number 1-12 / 101-111 or by
// name), or Lambda when the context holds a function value for the call.
ArgResult<AggregationKind> resolve_aggregation(ArgList args, std::size_t i, const EvalContext& context);
// One group's values of one value column, in row order. A lambda receives
// them as one column; with no values it is not called and the result is
// #CALC! (no array without cells can be handed to it).
core::Value aggregate_values(AggregationKind kind, std::span<const core::Value> values, EvalContext& context);
core::Value aggregate_builtin(AggregationKind kind, std::span<const core::Value> values);
// The attached lambda applied to one group's values already made a column
// (#CALC! for none).
core::Value aggregate_column_by_lambda(std::optional<core::Array> column, EvalContext& context);

}  // namespace tabloom::functions::dynamic
