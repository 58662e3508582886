// The Solver model: the one validated description of an optimisation
// problem (objective cell, goal, variable cells, constraints, method and
// options) that every Solver command works on, built from a JSON object of
// data.solver parameters, with the small parsers the Solver commands share.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/json.h"
#include "engine/command_error.h"
#include "engine/solver/options.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::engine::solver {

inline constexpr std::size_t kMaxVariables = 200;
inline constexpr std::size_t kMaxConstraints = 1000;
inline constexpr std::size_t kMaxConstraintCells = 1000;
inline constexpr std::uint64_t kDefaultMaxEvaluations = 20000;
inline constexpr std::uint64_t kMaxEvaluationsCap = 200000;

enum class GoalKind : std::uint8_t { Max = 0, Min = 1, Value = 2 };

struct SolverGoal {
  GoalKind kind = GoalKind::Max;
  double target = 0.0;  // 0 for Max and Min
  bool operator==(const SolverGoal&) const = default;
};

enum class SolverMethod : std::uint8_t { SimplexLp = 0, GrgNonlinear = 1, Evolutionary = 2 };

// Codes as the model orders them; the saved form and the constraint rows
// use codes of their own (relation_saved_code, RowSense).
enum class SolverRelation : std::uint8_t { Le = 0, Eq = 1, Ge = 2, Int = 3, Bin = 4, Dif = 5 };

struct ConstraintRhs {
  enum class Kind : std::uint8_t { None, Number, Cells };
  Kind kind = Kind::None;
  double number = 0.0;
  std::vector<core::CellRef> cells;  // one cell, or one per left cell
  bool operator==(const ConstraintRhs&) const = default;
};

struct SolverConstraint {
  std::vector<core::CellRef> lhs;
  std::string lhs_text;
  SolverRelation relation = SolverRelation::Le;
  ConstraintRhs rhs;
  std::string rhs_text;
  bool operator==(const SolverConstraint&) const = default;
};

// The Evolutionary method's options and Require Bounds.
using SolverOptions = EvolutionaryOptions;

struct SolverModel {
  std::uint64_t sheet = 0;
  core::CellRef objective;
  SolverGoal goal;
  std::vector<core::CellRef> variables;
  std::string variables_text;
  std::vector<SolverConstraint> constraints;
  bool non_negative = true;
  SolverMethod method = SolverMethod::GrgNonlinear;
  std::uint64_t max_evaluations = kDefaultMaxEvaluations;
  double integer_optimality = 0.0;  // a fraction, 0 to 1
  SolverOptions options;
  bool operator==(const SolverModel&) const = default;
};

// ---- names and codes ----
// Each method once: the id commands take and answer, the name reports and
// the dialog show, and the number a saved model stores for it.
struct SolverMethodRow {
  SolverMethod method;
  std::string_view id;    // "grg", "simplex", "evolutionary"
  std::string_view name;  // "GRG Nonlinear", "Simplex LP", "Evolutionary"
  int saved_code;         // 1, 2, 3
};
// GRG Nonlinear first: the method a new model starts with.
std::span<const SolverMethodRow> solver_method_rows();
const SolverMethodRow& solver_method_row(SolverMethod method);
// The method a saved model's number names; GRG Nonlinear for any other number.
const SolverMethodRow& solver_method_of_saved_code(double code);
std::string_view solver_method_name(SolverMethod method);  // "Simplex LP", ...
std::string_view relation_name(SolverRelation relation);   // "<=", "=", ">=", "int", "bin", "dif"
// The code a saved model stores for the relation: "1" to "6".
std::string_view relation_saved_code(SolverRelation relation);
std::optional<SolverRelation> relation_from_saved_code(std::string_view text);
// The same code as a number (1 <=, 2 =, 3 >=, 4 int, 5 bin, 6 dif).
int solver_relation_code(SolverRelation relation);
std::optional<SolverRelation> parse_relation_word(std::string_view word);

// ---- small parsers ----
// A finite number typed as into a cell (the 1900 date system), or none.
std::optional<double> parse_number_text(std::string_view text);
// The shortest decimal that reads back as x, without exponent ("10", "0.075").
std::string plain_decimal(double x);

struct ReferenceList {
  std::uint64_t sheet = 0;
  std::vector<core::CellRef> cells;
};
// Errors are invalid parameters of data.solver.
CommandResult<ReferenceList> parse_reference_list(const model::Workbook& workbook, std::string_view text,
                                                  std::uint64_t default_sheet, std::size_t max_cells);

struct ConstraintText {
  std::string lhs;
  SolverRelation relation = SolverRelation::Le;
  std::string rhs;
};
std::optional<ConstraintText> parse_constraint_text(std::string_view text);
CommandResult<SolverConstraint> parse_constraint(const model::Workbook& workbook, std::uint64_t model_sheet,
                                                 const core::json::JsonValue& value);
SolverOptions parse_solver_options(const core::json::JsonValue& params);

// Builds and validates the model of the active document from data.solver
// parameters; unqualified references of the objective resolve on the
// active sheet, all others on the objective's sheet.
CommandResult<SolverModel> build_solver_model(const Engine& engine, const core::json::JsonValue& params);

// The model written back as data.solver parameters (keys in byte order).
core::json::JsonValue solver_model_params(const model::Workbook& workbook, const SolverModel& model);

// The Integer Optimality percent of a fraction, rounded to 10 decimals.
double integer_optimality_percent(double fraction);

// The constraint as text: "B2 int", "B5 <= 10".
std::string constraint_text(const SolverConstraint& constraint);

}  // namespace tabloom::engine::solver
