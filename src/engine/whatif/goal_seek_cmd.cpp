// data.goalSeek: finds the value of `changing` for which `set` reaches `to`
// on a trial context and writes it back in one edit.
#include <cmath>

#include "core/typed_input.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/whatif/goal_seek.h"
#include "engine/whatif/internal/trials.h"
#include "engine/whatif/resolve.h"
#include "engine/whatif/whatif_handlers.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

constexpr std::string_view kGoalSeek = "data.goalSeek";

// Accepts a JSON number or text that parses as one. Infinite and NaN targets give no value, since
// a residual against them could never be finite.
std::optional<double> target_number(const JsonValue& params) {
  std::optional<double> to = arg_f64(params, "to");
  if (!to) {
    if (std::optional<std::string> text = arg_str(params, "to")) to = core::parse_numeric_text_default(*text);
  }
  if (to && !std::isfinite(*to)) return std::nullopt;
  return to;
}

}  // namespace

// Checks both cells, searches on a trial context, writes the best input found, and then reads the
// formula's result from the document.
CommandResult<JsonValue> goal_seek(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const SheetCell set, resolve_cell_argument(engine, params, "set", kGoalSeek));
  YXO_CMD_ASSIGN_OR_RETURN(const SheetCell changing, resolve_cell_argument(engine, params, "changing", kGoalSeek));
  const std::optional<double> to = target_number(params);
  if (!to) return CommandError::invalid_params(kGoalSeek, "`to` must be a number");
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  const model::Sheet* set_sheet = wb.sheet(set.sheet);
  const model::Sheet* changing_sheet = wb.sheet(changing.sheet);
  if (set_sheet == nullptr || changing_sheet == nullptr) return CommandError::failed("no such sheet");
  const std::optional<model::CellView> formula_cell = set_sheet->cell(set.cell);
  if (!formula_cell || !formula_cell->has_formula()) return CommandError::failed("Cell must contain a formula.");
  // The answer is written to this cell as a constant, which would wipe out a formula there, so
  // such a cell is refused before any trial.
  if (std::optional<model::CellView> c = changing_sheet->cell(changing.cell); c && c->has_formula()) {
    return CommandError::failed("Cell must contain a value.");
  }
  const core::Value shown = changing_sheet->value_at(changing.cell.row, changing.cell.col);
  // Empty cells, text and other content that is not a finite number start the search at 0.
  const double start = shown.is_number() && std::isfinite(shown.number_value()) ? shown.number_value() : 0.0;

  TrialContext context(*doc, {TrialCell{changing.sheet, changing.cell.row, changing.cell.col}});
  const TrialCell output{set.sheet, set.cell.row, set.cell.col};
  std::vector<core::Value> read;
  // One trial: put x into the changing cell and compare the formula with the target. With `to` =
  // 100 and a formula result of 103 the residual is 3. Text or an error gives NaN, which the
  // search never accepts as a solution or as an improvement.
  const auto residual = [&](double x) {
    const core::Value input = core::Value::number(x);
    context.evaluate_into(std::span(&input, 1), std::span(&output, 1), read);
    return !read.empty() && read[0].is_number() ? read[0].number_value() - *to : std::nan("");
  };
  GoalSeekOutcome outcome;
  run_trials(engine, context, [&] {
    // The workbook's own calculation settings bound the search: its iteration limit caps the
    // points tried, and its change limit is the tolerance on the residual.
    outcome = goal_seek_search(start, residual, wb.calc.iteration_limit(), wb.calc.change_limit());
  });

  // Without a single numeric trial there is nothing better than what the
  // cell holds, so it keeps its content rather than becoming 0.
  if (std::isfinite(outcome.residual)) {
    // The best value is written even when the search did not converge; the caller learns that from
    // `converged` in the reply.
    YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
      YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, changing.sheet));
      const core::CellRef c = changing.cell;
      // The cell is replaced as a whole, so its style has to be read from the old position and
      // passed on; the null pointer leaves it without a formula.
      target->set_cell(c.row, c.col, model::Cell{core::Value::number(outcome.x), nullptr, target->style_at(c.row, c.col)});
      ctx.note_changed_cell(changing.sheet, c.row, c.col);
      return JsonValue();
    }));
  }
  // The document is fetched again so that `result` comes from its state after the edit and not
  // through the sheet pointers taken before it.
  YXO_CMD_ASSIGN_OR_RETURN(doc, engine.active_document_or_err());
  const model::Sheet* after = doc->workbook->sheet(set.sheet);
  JsonValue out = JsonValue::object();
  out.set_ordered("converged", outcome.converged);
  out.set_ordered("iterations", std::uint64_t{outcome.iterations});
  out.set_ordered("result", after ? value_to_plain_json(after->value_at(set.cell.row, set.cell.col)) : JsonValue());
  // When no trial gave a number this is still the start value, 0 for an empty cell, although
  // nothing was written.
  out.set_ordered("value", core::json::Number::from_f64(outcome.x));
  return out;
}

}  // namespace tabloom::engine
