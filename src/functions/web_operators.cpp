// The operator rows ADD ... LTE: each hands its operator code to one of the
// two shared bodies.
#include "functions/internal/operator_codes.h"
#include "functions/internal/web_parts.h"

namespace tabloom::functions {

namespace {

// Turns each operator name into a table row whose function carries its operator code as a template
// argument. A call goes through numeric_row or comparison_row to a shared body, and that body's
// result passes through finish_function_result before it is returned. The rows hold no state, so a
// new operator needs an enum value handled by the shared body and one line in the table.
template <NumericOperator Code>
core::Value numeric_row(ArgList args, EvalContext&) {
  // The cast drops the enum type, so the template parameter is what keeps a comparison code out of
  // the numeric body.
  return finish_function_result(numeric_operator_function(args, static_cast<std::uint8_t>(Code)));
}

template <ComparisonOperator Code>
core::Value comparison_row(ArgList args, EvalContext&) {
  return finish_function_result(comparison_operator_function(args, static_cast<std::uint8_t>(Code)));
}

constexpr NamedImpl kWebOperatorsImpls[] = {
    {"ADD", numeric_row<NumericOperator::Add>},
    {"MINUS", numeric_row<NumericOperator::Minus>},
    {"MULTIPLY", numeric_row<NumericOperator::Multiply>},
    {"DIVIDE", numeric_row<NumericOperator::Divide>},
    {"POW", numeric_row<NumericOperator::Pow>},
    {"UMINUS", numeric_row<NumericOperator::UnaryMinus>},
    {"UPLUS", numeric_row<NumericOperator::UnaryPlus>},
    {"UNARY_PERCENT", numeric_row<NumericOperator::UnaryPercent>},
    {"EQ", comparison_row<ComparisonOperator::Eq>},
    {"NE", comparison_row<ComparisonOperator::Ne>},
    {"GT", comparison_row<ComparisonOperator::Gt>},
    {"GTE", comparison_row<ComparisonOperator::Gte>},
    {"LT", comparison_row<ComparisonOperator::Lt>},
    {"LTE", comparison_row<ComparisonOperator::Lte>},
};

}  // namespace

// The span refers to a constexpr array with static storage, so callers may keep it for the whole
// run.
std::span<const NamedImpl> web_operator_impls() { return kWebOperatorsImpls; }

}  // namespace tabloom::functions
