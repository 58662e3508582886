// Builders of the function families that are not built yet. Each gives its
// family's rows by name only, with an implementation that refuses the call
// with #NAME?, so that no made-up value is ever computed. A family that is
// built defines its builder in its own file and its line here is removed.
#include "functions/registry.h"
#include "functions/registry_names.h"

namespace tabloom::functions {

namespace {

core::Value pending_implementation(ArgList, EvalContext&) {
  return core::Value::error(core::CellError::Name);
}

bool is_volatile_name(std::string_view name) {
  return name == "RAND" || name == "RANDBETWEEN" || name == "RANDARRAY" || name == "NOW" || name == "TODAY";
}

}  // namespace

std::vector<FunctionSpec> pending_family_rows(std::string_view builder) {
  std::vector<FunctionSpec> rows;
  const FunctionFamily* family = function_family(builder);
  if (family == nullptr) return rows;
  rows.reserve(family->names.size());
  for (std::string_view name : family->names) {
    FunctionSpec spec;
    spec.name = name;
    spec.signature = name;
    spec.description = "Not available in this build.";
    spec.implementation = pending_implementation;
    spec.category = family->category;
    spec.is_volatile = is_volatile_name(name);
    rows.push_back(std::move(spec));
  }
  return rows;
}

bool is_pending(const FunctionSpec& spec) { return spec.implementation == pending_implementation; }

FunctionSpec family_row(std::string_view name, std::vector<ArgKind> arg_kinds, std::uint64_t min_args,
                        std::uint64_t max_args, FunctionCategory category, std::string_view signature,
                        std::string_view description, FunctionImpl implementation, bool is_volatile) {
  FunctionSpec spec;
  spec.name = name;
  spec.arg_kinds = std::move(arg_kinds);
  spec.signature = signature;
  spec.description = description;
  spec.min_args = min_args;
  spec.max_args = max_args;
  spec.implementation = implementation != nullptr ? implementation : pending_implementation;
  spec.category = category;
  spec.is_volatile = is_volatile;
  return spec;
}

std::optional<std::string> pending_message(const FunctionSpec& spec) {
  if (!is_pending(spec)) return std::nullopt;
  for (const FunctionFamily& family : function_families()) {
    for (std::string_view name : family.names) {
      if (name == spec.name) {
        return "The function " + std::string(spec.name) + " is not available yet: its family (" +
               std::string(family.builder) + ") is not built.";
      }
    }
  }
  return "The function " + std::string(spec.name) + " is not available yet.";
}

}  // namespace tabloom::functions
