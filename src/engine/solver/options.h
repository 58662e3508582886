// The Solver's option readers and the writer of its hidden model names,
// read by the Solver commands and the checks kept in front of them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/json.h"
#include "model/workbook.h"

namespace tabloom::engine {

// A finite number given as a JSON number or as a text holding one (trimmed);
// none otherwise. With `percent`, trailing "%" signs of a text are dropped first.
std::optional<double> solver_number_option(const core::json::JsonValue& params, std::string_view key,
                                           bool percent = false);
struct EvolutionaryOptions {
  std::uint32_t population_size = 100;
  double mutation_rate = 0.075;
  std::uint32_t random_seed = 0;
  double convergence = 0.0001;
  std::uint32_t generations_without_improvement = 50;
  bool require_bounds = true;
  bool operator==(const EvolutionaryOptions&) const = default;
};
// Each option read as solver_number_option, clamped into its range, whole
// numbers truncated toward zero; absent or unreadable ones keep their default.
EvolutionaryOptions read_evolutionary_options(const core::json::JsonValue& params);
// Replaces the model's names on its sheet: every name scoped to `sheet`
// whose name is one of `names` is removed, then each is added as a hidden
// name of that sheet with its formula.
struct SolverName {
  std::string name;
  std::string formula;
};
void save_solver_model_names(model::Workbook& workbook, std::uint64_t sheet, std::span<const SolverName> names);

}  // namespace tabloom::engine
