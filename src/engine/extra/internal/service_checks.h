// Small checks that belong to operations of other command modules (the
// native script runner, the limited VBA runner, the Solver and the print
// and PDF options), kept in one place with their exact messages so that
// whoever builds those operations calls them rather than words them again.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/addr.h"
#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

// ---- native scripts ----
// The row or column a `$rows`/`$columns` token reaches: `base` plus the
// integer under `key` ("startOffset" or "endOffset"), within 0..`last`.
// Invalid parameters of `command`: "a `{token}` {key} must be a signed
// integer", "a `{token}` offset leaves the worksheet bounds".
CommandResult<std::uint32_t> token_offset_position(const core::json::JsonValue& params, std::string_view command,
                                                   std::string_view token, std::string_view key,
                                                   std::uint32_t base, std::uint32_t last);

// ---- limited VBA runner ----
inline constexpr std::uint32_t kMaxNumericNesting = 32;
// Passes up to 32 levels; "numeric expression exceeds the 32-level nesting limit" beyond.
CommandStatus check_numeric_nesting(std::uint32_t depth);
// The code part of a source line: up to an apostrophe outside a string
// (doubled quotes inside a string are one escaped quote); a line that is
// a Rem comment (Rem followed by the end, ASCII white space or a colon)
// has none.
std::string_view vba_code_part(std::string_view line);

// ---- Solver ----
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

// ---- print and PDF options ----
struct PrintRangeOption {
  std::optional<std::string> sheet;
  core::RangeRef range;
};
// The `range` option: trimmed, empty (or absent, or not a text) counts as
// none; else an optional sheet prefix and a range, or invalid parameters of
// `command`: "not a range: `{text}`".
CommandResult<std::optional<PrintRangeOption>> parse_print_range_option(const core::json::JsonValue& params,
                                                                        std::string_view command);

}  // namespace tabloom::engine
