// The function registry: FunctionSpec rows made from the function catalog's
// rows and the implementations by name, the process-wide table built once,
// lookup by the name written in a formula, and the call of a row with its
// argument-count check and array lifting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "functions/args.h"
#include "functions/catalog.h"

namespace tabloom::functions {

using FunctionImpl = core::Value (*)(ArgList args, EvalContext& context);

// No call of a registered function takes more arguments than this.
inline constexpr std::uint64_t kMaxCallArgs = 255;

// One row of the function table. Texts are static, program-lifetime strings.
struct FunctionSpec {
  std::string_view name;
  // Kind of each position; the last entry repeats; empty lifts nothing.
  std::vector<ArgKind> arg_kinds;
  std::string_view signature;
  std::string_view description;
  std::uint64_t min_args = 0;
  std::uint64_t max_args = kUnboundedArgs;
  FunctionImpl implementation = nullptr;
  FunctionCategory category = FunctionCategory::MathTrig;
  // The implementation walks lazy arrays (a stored block and one fill
  // value, see core::Array) itself; other implementations are handed
  // arrays that hold every cell.
  bool lazy_arrays = false;
  // It walks sparse arrays (entries beyond any stored block) too.
  bool sparse_arrays = false;
  // Evaluated in every recalculation (RAND, NOW ...): its answers may differ
  // between calls with the same arguments.
  bool is_volatile = false;

  // min_args <= n <= max_args and n <= 255.
  bool accepts_arg_count(std::uint64_t n) const;
  // True when the kind at i (the last entry beyond the list) is Scalar.
  bool lifts_argument(std::uint64_t i) const;
  // #VALUE! without calling the implementation when the count is refused;
  // otherwise lift_over_arrays.
  core::Value invoke(ArgList args, EvalContext& context) const;
};

// A table of rows with its name index; the first row of a name wins.
class FunctionRegistry {
 public:
  explicit FunctionRegistry(std::vector<FunctionSpec> specs);
  FunctionRegistry(const FunctionRegistry&) = delete;
  FunctionRegistry& operator=(const FunctionRegistry&) = delete;

  // Exact lookup of a normalised (trimmed, upper-case, unprefixed) name.
  const FunctionSpec* find(std::string_view normalized_name) const;
  // Lookup of a name as written or typed (see normalize_function_name).
  const FunctionSpec* lookup(std::string_view name) const;
  std::span<const FunctionSpec> specs() const { return specs_; }

 private:
  std::vector<FunctionSpec> specs_;
  std::unordered_map<std::string_view, std::size_t> index_;
};

// Trims Unicode white space, upper-cases a-z only, then strips every leading
// "_XLFN." and "_XLWS." in any order.
std::string normalize_function_name(std::string_view name);

// The registry's rows: every catalog row of the twelve registry families,
// in catalog order, with its implementation (a row none implements is left
// out; a test checks that there is none).
std::vector<FunctionSpec> build_function_rows();
// The rows of one family, in catalog order.
std::vector<FunctionSpec> family_functions(FunctionFamily family);

// The process-wide registry: built on first use under a one-time guard and
// read-only afterwards (unless a ScopedRegistryOverride is active on the
// calling thread).
const FunctionRegistry& function_registry();
const FunctionSpec* lookup_function(std::string_view name);
std::span<const FunctionSpec> function_table();

// Makes lookup_function and function_table answer from another registry on
// the current thread while it lives (tests and benchmarks that need
// functions of their own). Overrides nest.
class ScopedRegistryOverride {
 public:
  explicit ScopedRegistryOverride(const FunctionRegistry& registry);
  ~ScopedRegistryOverride();
  ScopedRegistryOverride(const ScopedRegistryOverride&) = delete;
  ScopedRegistryOverride& operator=(const ScopedRegistryOverride&) = delete;

 private:
  const FunctionRegistry* previous_;
};

}  // namespace tabloom::functions
