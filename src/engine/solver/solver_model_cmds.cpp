// The Solver's saved-model block (Save Model writes a model into worksheet
// formulas, Load Model reads such a block back into the sheet's hidden
// Solver names) and Reset All.
#include <algorithm>
#include <cmath>

#include "core/general_number.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/solver/internal/solver_handlers.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/solver/saved_names.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::json::JsonValue;
using namespace solver;

namespace {

constexpr std::string_view kSave = "data.solverSaveModel";
constexpr std::string_view kLoad = "data.solverLoadModel";
// The goal, variables and options rows take three cells, which leaves room for 1000 constraints.
// Two error messages in solver_load_model spell the number out and must follow any change.
constexpr std::size_t kMaxBlockCells = 1003;
// Has to equal the count of numbers saved_model_formulas puts in the options array, because the
// room to the right of the block is checked with it.
constexpr std::uint32_t kOptionsWidth = 10;
constexpr std::string_view kNotAModel = "The range doesn't hold a Solver model saved with Save Model.";
constexpr std::string_view kBadOptions =
    "The model's options row doesn't hold the 8 or more numbers Save Model writes, so the range isn't a complete "
    "model saved with Save Model.";

// CellRef rows count from zero: column B with row 4 becomes $B$5.
std::string absolute(const CellRef& c) { return "$" + core::column_letters(c.col) + "$" + std::to_string(c.row + 1); }

// A number as the block writes it: the shortest text that reads back as the
// same number, so a model loaded from its block equals the one saved.
std::string block_number(double x) { return plain_decimal(x); }

// Handles a comma-separated list part by part: "Sheet1!A1:A3, C5" becomes "$A$1:$A$3,$C$5". The
// sheet name is dropped, as the block is written on the model's own sheet. A part that doesn't
// parse as a range adds nothing, so the result can be empty.
std::string absolute_reference_text(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
    const std::string_view part = core::trim_white_space(text.substr(start, end - start));
    if (!part.empty()) {
      if (std::optional<core::RangeRef> r = core::RangeRef::parse_a1(split_sheet_prefix(part).second)) {
        if (!out.empty()) out += ',';
        out += absolute(r->start);
        if (!r->is_single_cell()) out += ":" + absolute(r->end);
      }
    }
    if (comma == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

// The order is a contract with saved_model_params: goal, variables, constraints, options. The
// texts are working formulas too, so on the sheet a constraint row shows whether it holds at the
// current values. Each starts with one equals sign, which solver_save_model cuts off before
// storing.
CommandResult<std::vector<std::string>> saved_model_formulas(const SolverModel& m) {
  std::vector<std::string> f;
  f.reserve(m.constraints.size() + 3);
  const std::string o = absolute_reference_text(m.objective.to_a1());
  switch (m.goal.kind) {
    case GoalKind::Max: f.push_back("=MAX(" + o + ")"); break;
    case GoalKind::Min: f.push_back("=MIN(" + o + ")"); break;
    // A target of 100 gives =$B$5=100, which is TRUE once the objective hits the target. The
    // parser drops the leading sign and splits at the next one.
    case GoalKind::Value: f.push_back("=" + o + "=" + block_number(m.goal.target)); break;
  }
  f.push_back("=COUNT(" + absolute_reference_text(m.variables_text) + ")");
  for (const SolverConstraint& c : m.constraints) {
    // COUNT takes several areas, so the variables may contain commas. In a constraint a comma
    // would separate arguments: =AND($A$1,$B$1<=5) compares just $B$1, and INT accepts a single
    // argument.
    if (c.lhs_text.find(',') != std::string::npos || c.rhs_text.find(',') != std::string::npos) {
      return CommandError::failed("Save Model needs each side of a constraint to be one range.");
    }
    const std::string l = absolute_reference_text(c.lhs_text);
    switch (c.relation) {
      case SolverRelation::Int: f.push_back("=AND(" + l + "=INT(" + l + "))"); break;
      // The plus acts as an "or" for each cell: 1 gives 0+1, which is true, and 0.5 gives 0+0,
      // which is false. Two separate arguments to AND would demand 0 and 1 at once.
      case SolverRelation::Bin: f.push_back("=AND((" + l + "=0)+(" + l + "=1))"); break;
      // Compares the number of distinct values with the number of cells: 1, 2, 2 in three rows
      // gives 2 against 3*1, so FALSE.
      case SolverRelation::Dif: f.push_back("=COUNTA(UNIQUE(" + l + "))=ROWS(" + l + ")*COLUMNS(" + l + ")"); break;
      case SolverRelation::Le:
      case SolverRelation::Eq:
      case SolverRelation::Ge: {
        const std::string r = c.rhs.kind == ConstraintRhs::Kind::Number ? block_number(c.rhs.number)
                                                                          : absolute_reference_text(c.rhs_text);
        f.push_back("=AND(" + l + std::string(relation_name(c.relation)) + r + ")");
        break;
      }
    }
  }
  // saved_model_params reads these by position, so a further option belongs at the end, together
  // with a larger kOptionsWidth. Yes and no are written as 1 and 2, and the reader takes 2 as no.
  f.push_back("={" + std::to_string(solver_method_row(m.method).saved_code) + "," + (m.non_negative ? "1" : "2") + "," + std::to_string(m.options.population_size) +
              "," + block_number(m.options.mutation_rate) + "," + std::to_string(m.options.random_seed) + "," +
              (m.options.require_bounds ? "1" : "2") + "," + block_number(m.options.convergence) + "," +
              std::to_string(m.options.generations_without_improvement) + "," + std::to_string(m.max_evaluations) +
              "," + block_number(integer_optimality_percent(m.integer_optimality)) + "}");
  return f;
}

// The parsers below compare exact text, so leading equals signs and all spaces are removed first:
// "= MAX( $B$5 )" becomes "MAX($B$5)".
std::string normalise_saved_formula(std::string_view text) {
  text = core::trim_white_space(text);
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  std::string out(text);
  std::erase(out, ' ');
  return out;
}

// Looks at the opening brace alone, which is enough to know where a block ends. Whether the row
// closes properly and holds enough numbers is decided in saved_model_params.
bool is_options_row_text(std::string_view text) {
  text = core::trim_white_space(text);
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  text = core::trim_white_space(text);
  return !text.empty() && text.front() == '{';
}

// Returns what stands between the parentheses when text is a call of exactly this name, in this
// letter case. For "MAX($B$5)" the head has 4 characters of 9, so 9-4-1 = 4 characters remain:
// "$B$5".
std::optional<std::string> strip_function_call(const std::string& text, std::string_view name) {
  const std::string head = std::string(name) + "(";
  if (!text.starts_with(head) || !text.ends_with(")") || text.size() < head.size() + 1) return std::nullopt;
  return text.substr(head.size(), text.size() - head.size() - 1);
}

// The reverse of the constraint formulas, giving the text form that data.solver takes. The dif,
// int and bin patterns come before the general comparison because they contain an equals sign too
// and could otherwise be taken for a plain equality.
std::optional<std::string> saved_constraint_text(const std::string& text) {
  // The AND wrapper is optional here: the dif formula is written without one, and a bare
  // comparison is read as well.
  const std::string body = strip_function_call(text, "AND").value_or(text);
  // The 14 and 8 used here are the lengths of "COUNTA(UNIQUE(" and "))=ROWS(". The same range must
  // appear in all three places; if not, the text goes on to the patterns below.
  if (body.starts_with("COUNTA(UNIQUE(")) {
    const std::string rest = body.substr(14);
    if (const std::size_t at = rest.find("))=ROWS("); at != std::string::npos) {
      const std::string x = rest.substr(0, at);
      if (rest.substr(at + 8) == x + ")*COLUMNS(" + x + ")") return unqualify_reference_text(x) + " dif";
    }
  }
  // Both sides must name the same range. "$A$1=INT($B$1)" is rejected outright and never reaches
  // the general comparison.
  if (const std::size_t at = body.find("=INT("); at != std::string::npos) {
    const std::string x = body.substr(0, at);
    if (body.substr(at + 5) != x + ")") return std::nullopt;
    return unqualify_reference_text(x) + " int";
  }
  // In "($A$1=0)+($A$1=1)", 17 characters long, the separator is found at 5. x is the 4 characters
  // from 1, and y is the 17-5-5-3 = 4 characters from 10. Both are "$A$1", so the constraint is
  // bin.
  if (body.starts_with("(") && body.ends_with("=1)")) {
    if (const std::size_t at = body.find("=0)+("); at != std::string::npos) {
      const std::string x = body.substr(1, at - 1);
      const std::string y = body.substr(at + 5, body.size() - at - 5 - 3);
      if (x == y) return unqualify_reference_text(x) + " bin";
    }
  }
  std::optional<ConstraintText> parts = parse_constraint_text(body);
  if (!parts) return std::nullopt;
  // Quotes around the right side are removed so that the words "integer" and "binary" can be
  // recognised, in any letter case. They decide the kind of constraint whatever relation was
  // parsed.
  std::string_view rhs = parts->rhs;
  while (!rhs.empty() && rhs.front() == '"') rhs.remove_prefix(1);
  while (!rhs.empty() && rhs.back() == '"') rhs.remove_suffix(1);
  const std::string lhs = unqualify_reference_text(parts->lhs);
  const std::string low = core::to_ascii_lower(rhs);
  if (low == "integer") return lhs + " int";
  if (low == "binary") return lhs + " bin";
  const std::string relation(relation_name(parts->relation));
  // A number keeps its text as written; anything else is treated as a reference and loses its
  // sheet name.
  if (parse_number_text(rhs)) return lhs + " " + relation + " " + std::string(rhs);
  return lhs + " " + relation + " " + unqualify_reference_text(rhs);
}

// Works on text alone, without the sheet, so solver_save_model can also use it to test whether an
// older block is genuine. A bad options row has its own message; other mismatches give the general
// one.
CommandResult<JsonValue> saved_model_params(const std::vector<std::string>& formulas) {
  const CommandError not_model = CommandError::failed(std::string(kNotAModel));
  if (formulas.size() < 2) return not_model;
  JsonValue out = JsonValue::object();
  const std::string first = normalise_saved_formula(formulas[0]);
  std::string objective;
  if (std::optional<std::string> inner = strip_function_call(first, "MAX")) {
    objective = *inner;
    out.set("goal", "max");
    out.set("value", 0.0);
  } else if ((inner = strip_function_call(first, "MIN"))) {
    objective = *inner;
    out.set("goal", "min");
    out.set("value", 0.0);
  } else {
    // A formula that is neither MAX nor MIN has to be an equality with a number: "$B$5=100" gives
    // the objective "$B$5" and the target 100.
    const std::size_t eq = first.find('=');
    if (eq == std::string::npos) return not_model;
    std::optional<double> target = parse_number_text(first.substr(eq + 1));
    if (!target) return not_model;
    objective = first.substr(0, eq);
    out.set("goal", "value");
    out.set("value", *target);
  }
  std::optional<std::string> variables = strip_function_call(normalise_saved_formula(formulas[1]), "COUNT");
  if (!variables) return not_model;
  out.set("objective", unqualify_reference_text(objective));
  out.set("variables", unqualify_reference_text(*variables));
  JsonValue constraints = JsonValue::array();
  bool options_seen = false;
  for (std::size_t i = 2; i < formulas.size(); ++i) {
    const std::string f = normalise_saved_formula(formulas[i]);
    if (f.starts_with("{") && f.ends_with("}")) {
      // Options in the middle of the list mean the texts aren't a single block, so they are
      // refused instead of ignoring what follows.
      if (i + 1 != formulas.size()) return not_model;
      std::vector<double> numbers;
      // Starting at 1 skips the opening brace, and content lacks the closing one. Semicolons
      // separate as commas do, so an array written as a column is read the same way.
      std::size_t start = 1;
      const std::string content = f.substr(0, f.size() - 1);
      for (;;) {
        const std::size_t sep = content.find_first_of(",;", start);
        const std::size_t end = sep == std::string::npos ? content.size() : sep;
        std::optional<double> v = parse_number_text(content.substr(start, end - start));
        if (!v) return CommandError::failed(std::string(kBadOptions));
        numbers.push_back(*v);
        if (sep == std::string::npos) break;
        start = end + 1;
      }
      // The first eight numbers are required. The ninth and tenth are optional, and when absent
      // their keys are left out of the parameters.
      if (numbers.size() < 8) return CommandError::failed(std::string(kBadOptions));
      const double method = std::trunc(numbers[0]);
      out.set("method", std::string(solver_method_of_saved_code(method).id));
      // Any number other than 2 counts as yes, here and for requireBounds.
      out.set("nonNegative", numbers[1] != 2);
      out.set("populationSize", numbers[2]);
      out.set("mutationRate", numbers[3]);
      out.set("randomSeed", numbers[4]);
      out.set("requireBounds", numbers[5] != 2);
      out.set("convergence", numbers[6]);
      out.set("generationsWithoutImprovement", numbers[7]);
      if (numbers.size() > 8) out.set("maxEvaluations", numbers[8]);
      if (numbers.size() > 9) out.set("integerOptimality", numbers[9]);
      options_seen = true;
      break;
    }
    std::optional<std::string> c = saved_constraint_text(f);
    if (!c) return not_model;
    constraints.push_back(std::move(*c));
  }
  // Refusing a list without options keeps a block that was cut short from loading as a smaller
  // model.
  if (!options_seen) return not_model;
  out.set("constraints", std::move(constraints));
  out.order_keys_deep();
  return out;
}

// An empty cell and one with a plain constant both give nothing, so callers can't tell them apart.
std::optional<std::string> formula_text(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  std::optional<model::CellView> cell = sheet.cell(row, col);
  if (!cell || !cell->has_formula()) return std::nullopt;
  return cell->formula()->text();
}

// The last entry of formulas tells whether the block is complete. stopped_at is set only when a
// cell without a formula ended the reading; it stays empty after an options row, at the sheet's
// last row or at the cell limit.
struct ReadDown {
  std::vector<std::pair<CellRef, std::string>> formulas;
  std::optional<CellRef> stopped_at;  // the first cell without a formula
};

ReadDown read_formulas_down(const model::Sheet& sheet, CellRef start) {
  ReadDown out;
  for (std::uint32_t i = 0; i < kMaxBlockCells; ++i) {
    if (start.row + i > core::kLastRow) break;
    const CellRef c{start.row + i, start.col};
    std::optional<std::string> f = formula_text(sheet, c.row, c.col);
    if (!f) {
      out.stopped_at = c;
      break;
    }
    // Tested before the text is moved into the list, where f can no longer be read. The options
    // row itself is included, since the parser needs it.
    const bool options = is_options_row_text(*f);
    out.formulas.push_back({c, std::move(*f)});
    if (options) break;
  }
  return out;
}

std::vector<std::string> texts_of(const std::vector<std::pair<CellRef, std::string>>& list) {
  std::vector<std::string> t;
  for (const auto& [cell, text] : list) t.push_back(text);
  return t;
}

// Tells whether the spilled value at pos comes from a formula in one of the given cells. A
// position outside every spill range gives false.
bool spill_anchor_in(const model::Sheet& sheet, CellRef pos, const std::vector<CellRef>& cells) {
  for (const auto& [anchor, rect] : sheet.spill_ranges) {
    if (rect.contains(pos)) return std::find(cells.begin(), cells.end(), anchor) != cells.end();
  }
  return false;
}

}  // namespace

// All checks run against the unchanged sheet, and the one edit at the end writes the block, so a
// refusal leaves nothing half saved.
CommandResult<JsonValue> solver_save_model(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  JsonValue model_params;
  if (const JsonValue* given = params.find("model"); given != nullptr && !given->is_null()) {
    if (!given->is_object()) return CommandError::invalid_params(kSave, "`model` must be data.solver params");
    model_params = *given;
  } else {
    std::optional<JsonValue> saved = saved_solver_params(wb, active_sheet_index(wb));
    if (!saved) return CommandError::failed("This sheet has no saved Solver model.");
    model_params = std::move(*saved);
  }
  YXO_CMD_ASSIGN_OR_RETURN(SolverModel m, build_solver_model(engine, model_params));
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<CellRef> to, resolve_cell(engine, params, "to", m.sheet));
  if (!to) return CommandError::invalid_params(kSave, "missing `to` (the first cell of the saved model)");
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<std::string> formulas, saved_model_formulas(m));
  const std::uint64_t n = formulas.size();
  // Rows count from zero, so n formulas end at to->row + n - 1. The sum is done in 64 bits and
  // can't wrap before the comparison.
  if (to->row + n - 1 > core::kLastRow) return CommandError::failed("The saved model doesn't fit below that cell.");
  const core::RangeRef block = core::RangeRef::make(to->row, to->col, static_cast<std::uint32_t>(to->row + n - 1), to->col);
  // Covers the objective, the variables and both sides of the constraints. A block over one of
  // these would overwrite a cell that the model, and the block's own formulas, refer to.
  std::vector<CellRef> model_cells = {m.objective};
  model_cells.insert(model_cells.end(), m.variables.begin(), m.variables.end());
  for (const SolverConstraint& c : m.constraints) {
    model_cells.insert(model_cells.end(), c.lhs.begin(), c.lhs.end());
    if (c.rhs.kind == ConstraintRhs::Kind::Cells) model_cells.insert(model_cells.end(), c.rhs.cells.begin(), c.rhs.cells.end());
  }
  for (const CellRef& c : model_cells) {
    if (block.contains(c)) {
      return CommandError::failed(block.to_a1() + " overlaps the model's cells; choose another place to save it.");
    }
  }
  const model::Sheet* sheet = wb.sheet(m.sheet);
  if (sheet == nullptr) return CommandError::failed("no such sheet");
  // An older block at the same place: its cells outside the new block are cleared.
  std::vector<CellRef> old_cells;
  {
    ReadDown old = read_formulas_down(*sheet, *to);
    // Old cells are cleared only if they form a complete block that parses. Unrelated formulas, or
    // a block without its options row, aren't marked for clearing.
    if (!old.formulas.empty() && is_options_row_text(old.formulas.back().second) &&
        saved_model_params(texts_of(old.formulas)).ok()) {
      for (const auto& [cell, text] : old.formulas) old_cells.push_back(cell);
    }
  }
  std::vector<CellRef> save_cells;
  for (const CellRef& c : old_cells) {
    // If the old block had six rows and the new one has four, the last two are cleared, except a
    // cell that the model itself now uses.
    if (!block.contains(c) && std::find(model_cells.begin(), model_cells.end(), c) == model_cells.end()) {
      save_cells.push_back(c);
    }
  }
  // save_cells holds the cells to clear first and then the block from top to bottom. The edit
  // below relies on this: with clear_count 2, save_cells[2] receives formulas[0].
  const std::size_t clear_count = save_cells.size();
  for (std::uint32_t r = block.start.row; r <= block.end.row; ++r) save_cells.push_back(CellRef{r, to->col});
  // The old block's options row spills from one of its own cells.
  std::vector<CellRef> anchors = save_cells;
  // Values spilled from cells of the old block don't count as foreign, so a model can be saved
  // again over its own earlier options row.
  anchors.insert(anchors.end(), old_cells.begin(), old_cells.end());
  for (std::uint32_t r = block.start.row; r <= block.end.row; ++r) {
    const CellRef c{r, to->col};
    if (sheet->spill_values.find(c) != sheet->spill_values.end() && !spill_anchor_in(*sheet, c, anchors)) {
      return CommandError::failed("The saved model would cover " + c.to_a1() +
                                  ", which holds the values of another formula; choose another place to save it.");
    }
  }
  const CellRef options_cell{block.end.row, to->col};
  // Comes before the two ranges are built, since their last column would otherwise lie beyond the
  // sheet's edge.
  if (to->col + kOptionsWidth - 1 > core::kLastCol) {
    return CommandError::failed("The saved model's options need " + std::to_string(kOptionsWidth) +
                                " cells to the right from " + options_cell.to_a1() + "; choose another place to save it.");
  }
  // The nine cells to the right that the options array fills. whole_row adds the cell holding the
  // formula, because a merge or table there is an obstacle as well.
  const core::RangeRef spill_area =
      core::RangeRef::make(options_cell.row, options_cell.col + 1, options_cell.row, options_cell.col + kOptionsWidth - 1);
  const core::RangeRef whole_row =
      core::RangeRef::make(options_cell.row, options_cell.col, options_cell.row, options_cell.col + kOptionsWidth - 1);
  auto options_fail = [&](const std::string& finding) {
    return CommandError::failed("The saved model's options fill " + spill_area.to_a1() + ", but " + finding +
                                "; choose another place to save it.");
  };
  for (const CellRef& c : model_cells) {
    if (spill_area.contains(c)) return options_fail(c.to_a1() + " is a cell of the model");
  }
  // These cells must be empty whatever `overwrite` says; that switch applies to the block's own
  // column. A value spilled by the old options row is accepted through anchors.
  for (std::uint32_t col = spill_area.start.col; col <= spill_area.end.col; ++col) {
    const CellRef c{options_cell.row, col};
    if (std::optional<model::CellView> cell = sheet->cell(c); cell && cell->is_filled()) {
      return options_fail(c.to_a1() + " isn't empty");
    }
    if (sheet->spill_values.find(c) != sheet->spill_values.end() && !spill_anchor_in(*sheet, c, anchors)) {
      return options_fail(c.to_a1() + " holds the values of another formula");
    }
  }
  for (const core::RangeRef& merge : sheet->merges) {
    if (merge.intersects(whole_row)) return options_fail("merged cells are in the way");
  }
  for (const model::Table& table : sheet->tables) {
    if (table.range.intersects(whole_row)) return options_fail("a table is in the way");
  }
  // An older saved model isn't exempt: its filled cells inside the block need overwrite: true like
  // other data.
  if (!arg_bool(params, "overwrite").value_or(false)) {
    for (std::uint32_t r = block.start.row; r <= block.end.row; ++r) {
      if (std::optional<model::CellView> cell = sheet->cell(r, to->col); cell && cell->is_filled()) {
        return CommandError::failed("The range " + block.to_a1() + " already holds data (" + CellRef{r, to->col}.to_a1() +
                                    " isn't empty); pass overwrite: true to replace it.");
      }
    }
  }
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, m.sheet));
    for (std::size_t i = 0; i < save_cells.size(); ++i) {
      const CellRef& c = save_cells[i];
      // Starts as an empty cell that keeps its style. For the first clear_count cells that is all,
      // which clears them; the others are given their formula next.
      model::Cell cell{core::Value(), nullptr, target->style_at(c.row, c.col)};
      if (i >= clear_count) {
        // Kept as written, as a file reader keeps a formula: the printed
        // form would round its numbers to 15 digits.
        std::string text = formulas[i - clear_count].substr(1);
        cell.formula = std::make_shared<const model::SavedFormula>(
            model::SavedFormula(std::move(text), {}, std::nullopt, false).with_parsed_tree());
      }
      target->set_cell(c.row, c.col, std::move(cell));
      ctx.note_changed_cell(m.sheet, c.row, c.col);
    }
    return JsonValue();
  }));
  JsonValue out = JsonValue::object();
  out.set_ordered("range", block.to_a1());
  return out;
}

// A single cell means "read downwards from here", while a larger range must hold the block by
// itself. Parsing and build_solver_model both come before the edit, so a bad block leaves the
// sheet's saved model in place.
CommandResult<JsonValue> solver_load_model(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  const std::uint64_t active = active_sheet_index(wb);
  const std::optional<std::string> from = arg_str(params, "from");
  if (!from) return CommandError::invalid_params(kLoad, "missing `from` (the saved model's range)");
  auto [sheet_name, local] = split_sheet_prefix(*from);
  // A sheet name that doesn't exist yields no index, which differs from the active one, so it gets
  // the same refusal.
  if (sheet_name && wb.sheet_index_by_name(*sheet_name) != std::optional<std::size_t>(active)) {
    return CommandError::failed("Load Model reads a model saved on the active sheet.");
  }
  const std::optional<core::RangeRef> range = core::RangeRef::parse_a1(core::trim_white_space(local));
  if (!range) return CommandError::invalid_params(kLoad, "not a range: `" + *from + "`");
  const model::Sheet* sheet = wb.sheet(active);
  if (sheet == nullptr) return CommandError::failed("no such sheet");
  std::vector<std::string> formulas;
  if (range->is_single_cell()) {
    ReadDown read = read_formulas_down(*sheet, range->start);
    if (read.formulas.empty() || !is_options_row_text(read.formulas.back().second)) {
      // A full count means the limit ended the reading. Otherwise stopped_at names the cell
      // without a formula; if the sheet's last row ended the reading it is empty, and the message
      // names the start cell.
      if (read.formulas.size() == kMaxBlockCells) {
        return CommandError::failed("No options row ends the model within 1003 cells of " + range->start.to_a1() +
                                    ", so it isn't a model saved with Save Model.");
      }
      const CellRef at = read.stopped_at.value_or(range->start);
      return CommandError::failed(at.to_a1() + " holds no formula before the model's options row, so " +
                                  range->start.to_a1() + " doesn't start a complete model saved with Save Model.");
    }
    formulas = texts_of(read.formulas);
  } else {
    if (range->cell_count() > kMaxBlockCells) {
      return CommandError::failed("The range is too large for a saved model (at most 1003 cells).");
    }
    // Cells are taken row by row, so a block laid out along one row can be read too. Cells without
    // a formula at the end are dropped, which allows a selection with blank rows below, but a gap
    // before the last formula is an error.
    std::vector<std::pair<CellRef, std::optional<std::string>>> cells;
    for (std::uint32_t r = range->start.row; r <= range->end.row; ++r) {
      for (std::uint32_t c = range->start.col; c <= range->end.col; ++c) cells.push_back({CellRef{r, c}, formula_text(*sheet, r, c)});
    }
    while (!cells.empty() && !cells.back().second) cells.pop_back();
    for (const auto& [cell, text] : cells) {
      if (!text) {
        return CommandError::failed(cell.to_a1() + " holds no formula, so the range isn't a model saved with Save Model.");
      }
      formulas.push_back(*text);
    }
    if (formulas.empty() || !is_options_row_text(formulas.back())) {
      return CommandError::failed(range->to_a1() +
                                  " doesn't end with the model's options row, so it isn't a complete model saved with "
                                  "Save Model.");
    }
  }
  YXO_CMD_ASSIGN_OR_RETURN(JsonValue model_params, saved_model_params(formulas));
  YXO_CMD_ASSIGN_OR_RETURN(SolverModel m, build_solver_model(engine, model_params));
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    save_solver_model_names(ctx.workbook, m);
    return JsonValue();
  }));
  YXO_CMD_ASSIGN_OR_RETURN(doc, engine.active_document_or_err());
  JsonValue out = JsonValue::object();
  // The reply is read back from the names just stored, so it shows what a later solve with saved:
  // true will start from.
  std::optional<JsonValue> saved = saved_solver_params(*doc->workbook, active);
  out.set_ordered("model", saved ? std::move(*saved) : JsonValue());
  return out;
}

// Removes the active sheet's own Solver names and makes sure that no saved model is found for the
// sheet afterwards.
CommandResult<JsonValue> solver_reset(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const std::uint64_t active = active_sheet_index(*doc->workbook);
  // Both conditions matter: Solver names with another scope stay, and so do the sheet's other
  // names.
  auto own = [&](const model::DefinedName& n) { return n.scope == active && is_solver_name(n.name); };
  const std::uint64_t removed = static_cast<std::uint64_t>(
      std::count_if(doc->workbook->names.begin(), doc->workbook->names.end(), own));
  // Tried on a duplicate first, to learn whether a model is still found once the sheet's own names
  // are gone. If so, deleting isn't enough and a masking name is needed.
  model::Workbook without = doc->workbook->duplicate();
  std::erase_if(without.names, own);
  const bool masked = saved_solver_params(without, active).has_value();
  // With nothing to remove and nothing to mask, no edit is run at all.
  if (removed > 0 || masked) {
    YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
      // Erasing comes before the mask is added, because the mask has the same scope and could
      // itself match own.
      std::erase_if(ctx.workbook.names, own);
      if (masked) {
        model::DefinedName mask;
        mask.name = "solver_opt";
        mask.scope = active;
        mask.formula = "\"\"";
        mask.hidden = true;
        ctx.workbook.names.push_back(std::move(mask));
      }
      return JsonValue();
    }));
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("masked", masked);
  out.set_ordered("removed", removed);
  return out;
}

}  // namespace tabloom::engine
