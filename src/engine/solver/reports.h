// The Solver's report sheets (Answer, Sensitivity, Limits): each report is
// built as a list of cells, named, and all of them are inserted before the
// model's sheet in one edit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/value.h"
#include "engine/command_error.h"
#include "engine/solver/evaluator.h"

namespace tabloom::model {
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::engine {
class Engine;
struct Document;
}  // namespace tabloom::engine

namespace tabloom::engine::solver {

enum class SolverReportKind : std::uint8_t { Answer = 0, Sensitivity = 1, Limits = 2 };

struct ReportCell {
  core::Value value;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  bool bold = false;
};

struct ReportInputs {
  std::vector<double> original;
  std::vector<double> values;
  std::string message;
  SolverModel model;
  BoundAnalysis bounds;
  std::uint64_t max_evaluations = kDefaultMaxEvaluations;
};

// none when `reports` is absent; else the kinds in order of first mention.
CommandResult<std::optional<std::vector<SolverReportKind>>> parse_solver_reports(std::string_view command,
                                                                                 const core::json::JsonValue& params);

std::optional<std::string> sensitivity_unavailable_reason(const SolverModel& model, const BoundAnalysis& bounds);

using ReportBuild = std::variant<std::vector<ReportCell>, std::string>;
std::vector<ReportCell> build_answer_report(const Document& document, const model::Sheet& sheet,
                                            const ReportInputs& inputs);
ReportBuild build_limits_report(const Document& document, const model::Sheet& sheet, const ReportInputs& inputs);
ReportBuild build_sensitivity_report(const Document& document, const model::Sheet& sheet,
                                     const ReportInputs& inputs);

CommandResult<std::vector<std::string>> write_solver_reports(Engine& engine,
                                                             const std::vector<SolverReportKind>& kinds,
                                                             const ReportInputs& inputs);

// ---- helpers shared by the builders ----
std::string absolute_ref(std::uint32_t row, std::uint32_t col);
std::string cell_label(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col);
core::Value report_number(double x);
core::Value report_number_capped(double x);
std::uint32_t report_header(std::vector<ReportCell>& cells, SolverReportKind kind, std::string_view sheet_name);
std::uint32_t report_table(std::vector<ReportCell>& cells, std::uint32_t start_row,
                           const std::vector<std::string_view>& headers,
                           const std::vector<std::vector<core::Value>>& rows);

}  // namespace tabloom::engine::solver
