// A sheet's Solver model kept as hidden defined names of that sheet
// (solver_opt, solver_adj, the constraint triples, the options), written
// whole after a solve and read back as data.solver parameters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "engine/solver/model.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine::solver {

// Replaces every Solver name of the model's sheet by the model's names.
void save_solver_model_names(model::Workbook& workbook, const SolverModel& model);
// The sheet's saved model as data.solver parameters (its own names, else
// the workbook-level ones), or none (also for a masked sheet).
std::optional<core::json::JsonValue> saved_solver_params(const model::Workbook& workbook, std::uint64_t sheet);
bool is_solver_name(std::string_view name);

// Each part of a reference list made absolute on the sheet ("Sheet1!$B$2:$B$4");
// parts that are no reference are left out.
std::string qualify_reference_text(std::string_view sheet_name, std::string_view text);
// Each part without its sheet and without "$".
std::string unqualify_reference_text(std::string_view text);

}  // namespace tabloom::engine::solver
