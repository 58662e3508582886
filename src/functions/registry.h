// The function registry: FunctionSpec rows with their argument kinds and
// categories, the process-wide table built once from the family builders,
// lookup by the name written in a formula, and the call of a row with its
// argument-count check and array lifting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "functions/args.h"

namespace tabloom::functions {

// How a parameter takes an array: Array passes it whole; Scalar makes the
// call element-wise over it.
enum class ArgKind : std::uint8_t { Array = 0, Scalar = 1 };

enum class FunctionCategory : std::uint8_t {
  Financial = 0,
  Logical,
  Text,
  DateTime,
  Lookup,
  MathTrig,
  Statistical,
  Engineering,
  Information,
  Database,
  Compatibility,
  Web,
  Cube,
  AddIn,
};

// "Financial", "Logical", ... "AddIn": the text of the function listing.
std::string_view category_text(FunctionCategory category);

using FunctionImpl = core::Value (*)(ArgList args, EvalContext& context);

inline constexpr std::uint64_t kUnboundedArgs = std::numeric_limits<std::uint64_t>::max();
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

// The registry built from the twelve family builders in registry order.
std::vector<FunctionSpec> build_function_rows();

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

// ---- family builders, in registry order ----
// Each returns a new list of its family's rows. A family that is not built
// yet gives rows whose call fails with #NAME? (see is_pending).
std::vector<FunctionSpec> math_functions();
std::vector<FunctionSpec> stat_functions();
std::vector<FunctionSpec> ets_functions();
std::vector<FunctionSpec> text_functions();
std::vector<FunctionSpec> date_functions();
std::vector<FunctionSpec> lookup_functions();
std::vector<FunctionSpec> dynamic_functions();
std::vector<FunctionSpec> financial_functions();
std::vector<FunctionSpec> info_functions();
std::vector<FunctionSpec> engineering_functions();
std::vector<FunctionSpec> database_functions();
std::vector<FunctionSpec> web_style_functions();

// One row of a family table as its FunctionSpec. A null implementation
// makes the row pending: the call is refused with #NAME? (see is_pending).
FunctionSpec family_row(std::string_view name, std::vector<ArgKind> arg_kinds, std::uint64_t min_args,
                        std::uint64_t max_args, FunctionCategory category, std::string_view signature,
                        std::string_view description, FunctionImpl implementation, bool is_volatile = false);

// The rows of a family that is not built yet: its names (from the name
// table), no argument limits, and an implementation that gives #NAME?.
std::vector<FunctionSpec> pending_family_rows(std::string_view builder);
// True for a row made by pending_family_rows.
bool is_pending(const FunctionSpec& spec);
// For such a row: "The function SUM is not available yet: its family
// (math_functions) is not built."; none for a built row.
std::optional<std::string> pending_message(const FunctionSpec& spec);

}  // namespace tabloom::functions
