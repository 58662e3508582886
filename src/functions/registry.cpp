// The function registry: row checks, the name index, name normalisation,
// the rows made from the catalog, the once-built process-wide table and the
// per-thread override.
#include "functions/registry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/unicode.h"
#include "functions/internal/lifting.h"
#include "functions/named_impl.h"

namespace tabloom::functions {

bool FunctionSpec::accepts_arg_count(std::uint64_t n) const {
  return min_args <= n && n <= max_args && n <= kMaxCallArgs;
}

bool FunctionSpec::lifts_argument(std::uint64_t i) const {
  if (arg_kinds.empty()) return false;
  const std::size_t at = i < arg_kinds.size() ? static_cast<std::size_t>(i) : arg_kinds.size() - 1;
  return arg_kinds[at] == ArgKind::Scalar;
}

core::Value FunctionSpec::invoke(ArgList args, EvalContext& context) const {
  if (!accepts_arg_count(args.size())) return core::Value::error(core::CellError::Value);
  return lift_over_arrays(*this, args, context);
}

FunctionRegistry::FunctionRegistry(std::vector<FunctionSpec> specs) : specs_(std::move(specs)) {
  index_.reserve(specs_.size());
  for (std::size_t i = 0; i < specs_.size(); ++i) index_.emplace(specs_[i].name, i);
}

const FunctionSpec* FunctionRegistry::find(std::string_view normalized_name) const {
  auto it = index_.find(normalized_name);
  return it == index_.end() ? nullptr : &specs_[it->second];
}

namespace {

constexpr std::string_view kXlfn = "_XLFN.";
constexpr std::string_view kXlws = "_XLWS.";

// A name that normalisation leaves unchanged: A-Z, digits, "." and "_"
// without a leading prefix. Most names in formulas are already so.
bool already_normalized(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
    if (!ok && c != '_') return false;
  }
  return !name.starts_with(kXlfn) && !name.starts_with(kXlws);
}

}  // namespace

std::string normalize_function_name(std::string_view name) {
  std::string upper = core::to_ascii_upper(core::trim_white_space(name));
  std::string_view rest = upper;
  for (;;) {
    if (rest.starts_with(kXlfn)) {
      rest.remove_prefix(kXlfn.size());
    } else if (rest.starts_with(kXlws)) {
      rest.remove_prefix(kXlws.size());
    } else {
      break;
    }
  }
  return std::string(rest);
}

const FunctionSpec* FunctionRegistry::lookup(std::string_view name) const {
  if (already_normalized(name)) return find(name);
  return find(normalize_function_name(name));
}

namespace {

// A registry family's catalog row joined to its implementation by name;
// none when no group implements it.
std::optional<FunctionSpec> spec_of(const CatalogRow& row) {
  const FunctionImpl implementation = find_implementation(row.name);
  if (implementation == nullptr) return std::nullopt;
  FunctionSpec spec;
  spec.name = row.name;
  spec.arg_kinds = expand_arg_kinds(row.arg_kinds);
  spec.signature = row.signature;
  spec.description = row.description;
  spec.min_args = row.min_args;
  spec.max_args = row.max_args;
  spec.implementation = implementation;
  spec.category = row.category;
  spec.lazy_arrays = row.facts.lazy_arrays;
  spec.sparse_arrays = row.facts.sparse_arrays;
  spec.is_volatile = row.is_volatile;
  return spec;
}

template <class Keep>
std::vector<FunctionSpec> rows_where(Keep keep) {
  std::vector<FunctionSpec> rows;
  for (const CatalogRow& row : function_catalog()) {
    if (!keep(row)) continue;
    if (std::optional<FunctionSpec> spec = spec_of(row)) rows.push_back(std::move(*spec));
  }
  return rows;
}

}  // namespace

std::vector<FunctionSpec> build_function_rows() {
  return rows_where([](const CatalogRow& row) { return is_registry_family(row.family); });
}

std::vector<FunctionSpec> family_functions(FunctionFamily family) {
  return rows_where([family](const CatalogRow& row) { return row.family == family; });
}

namespace {

thread_local const FunctionRegistry* g_override = nullptr;

const FunctionRegistry& global_registry() {
  static const FunctionRegistry registry(build_function_rows());
  return registry;
}

}  // namespace

const FunctionRegistry& function_registry() {
  if (g_override != nullptr) return *g_override;
  return global_registry();
}

namespace {

// Changes whenever the registry in force on this thread may change, so that
// names kept from an earlier registry are never answered from it.
thread_local std::uint64_t g_registry_generation = 1;

// The names found last, kept per thread in a small table indexed by a cheap
// mix of the name: formulas call few functions, each very often, and the
// name is checked against the row's own before the row is taken.
struct FoundName {
  std::uint64_t generation = 0;
  const FunctionSpec* spec = nullptr;
};
constexpr std::size_t kFoundNames = 64;
thread_local std::array<FoundName, kFoundNames> g_found_names{};

std::size_t found_name_slot(std::string_view name) {
  const auto front = static_cast<unsigned char>(name.front());
  const auto back = static_cast<unsigned char>(name.back());
  return (name.size() * 37 + front * 11 + back) % kFoundNames;
}

}  // namespace

const FunctionSpec* lookup_function(std::string_view name) {
  if (name.empty()) return function_registry().lookup(name);
  FoundName& found = g_found_names[found_name_slot(name)];
  if (found.generation == g_registry_generation && found.spec->name == name) return found.spec;
  const FunctionSpec* spec = function_registry().lookup(name);
  // Only a name written as the row's own is kept: the check above compares
  // with that.
  if (spec != nullptr && spec->name == name) found = FoundName{g_registry_generation, spec};
  return spec;
}

std::span<const FunctionSpec> function_table() { return function_registry().specs(); }

ScopedRegistryOverride::ScopedRegistryOverride(const FunctionRegistry& registry) : previous_(g_override) {
  g_override = &registry;
  ++g_registry_generation;
}

ScopedRegistryOverride::~ScopedRegistryOverride() {
  g_override = previous_;
  ++g_registry_generation;
}

}  // namespace tabloom::functions
