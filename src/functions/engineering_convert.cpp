// CONVERT: a measurement from one unit to another of the same category,
// through the unit table of convert_units.h.
#include "functions/internal/convert_units.h"
#include "functions/internal/engineering_parts.h"

namespace tabloom::functions {

namespace {

// Unit names are the arguments' display texts as they are: no trimming and
// no case folding.
FunctionResult convert_body(ArgList args) {
  ArgResult<double> x = number_arg(args, 0);
  if (!x.ok()) return x.error();
  ArgResult<std::string> from = text_arg(args, 1);
  if (!from.ok()) return from.error();
  ArgResult<std::string> to = text_arg(args, 2);
  if (!to.ok()) return to.error();
  core::CellResult<double> converted = convert_between_units(x.value(), from.value(), to.value());
  if (!converted.ok()) return converted.error();
  return number_result(converted.value());
}

core::Value convert_impl(ArgList args, EvalContext&) { return finish_function_result(convert_body(args)); }

constexpr NamedImpl kEngineeringConvertImpls[] = {{"CONVERT", convert_impl}};

}  // namespace

std::span<const NamedImpl> unit_conversion_impls() { return kEngineeringConvertImpls; }

}  // namespace tabloom::functions
