// Reading and validating the Solver model from data.solver parameters.
#include "engine/solver/model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "core/general_number.h"
#include "core/typed_input.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/extra/internal/service_checks.h"
#include "engine/internal/args.h"
#include "model/workbook.h"
#include "pivot/pivot_source.h"

namespace tabloom::engine::solver {

using core::CellRef;
using core::json::JsonValue;

namespace {

constexpr std::string_view kCommand = "data.solver";

// Used for parameters that cannot be read; problems with a model that was read are reported
// through CommandError::failed instead.
CommandError invalid(std::string message) { return CommandError::invalid_params(kCommand, std::move(message)); }

std::string lower(std::string_view text) { return core::to_ascii_lower(text); }

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The first of the keys that holds a text.
std::optional<std::string> first_text(const JsonValue& params, std::initializer_list<std::string_view> keys) {
  // The order of the keys is their precedence: when several are present, the earliest that yields
  // a text wins.
  for (std::string_view key : keys) {
    if (std::optional<std::string> s = arg_str(params, key)) return s;
  }
  return std::nullopt;
}

}  // namespace

// The one table behind method ids, display names and saved codes. It is static, so the returned
// span stays valid after the call, and its first row is the fallback of the lookups below.
std::span<const SolverMethodRow> solver_method_rows() {
  static constexpr SolverMethodRow kRows[] = {
      {SolverMethod::GrgNonlinear, "grg", "GRG Nonlinear", 1},
      {SolverMethod::SimplexLp, "simplex", "Simplex LP", 2},
      {SolverMethod::Evolutionary, "evolutionary", "Evolutionary", 3},
  };
  return kRows;
}

const SolverMethodRow& solver_method_row(SolverMethod method) {
  for (const SolverMethodRow& row : solver_method_rows()) {
    if (row.method == method) return row;
  }
  return solver_method_rows().front();
}

// The code is compared exactly, so 2 gives Simplex LP while 2.5, 7 or NaN fall back to the first
// row, GRG Nonlinear.
const SolverMethodRow& solver_method_of_saved_code(double code) {
  for (const SolverMethodRow& row : solver_method_rows()) {
    if (row.saved_code == code) return row;
  }
  return solver_method_rows().front();
}

std::string_view solver_method_name(SolverMethod method) { return solver_method_row(method).name; }

std::string_view relation_name(SolverRelation relation) {
  switch (relation) {
    case SolverRelation::Le: return "<=";
    case SolverRelation::Eq: return "=";
    case SolverRelation::Ge: return ">=";
    case SolverRelation::Int: return "int";
    case SolverRelation::Bin: return "bin";
    case SolverRelation::Dif: return "dif";
  }
  return "<=";
}

// These numbers fix the order of kCodes and kByCode below; a new relation has to be added to all
// three in the same position, and to the digit range check as well.
int solver_relation_code(SolverRelation relation) {
  switch (relation) {
    case SolverRelation::Le: return 1;
    case SolverRelation::Eq: return 2;
    case SolverRelation::Ge: return 3;
    case SolverRelation::Int: return 4;
    case SolverRelation::Bin: return 5;
    case SolverRelation::Dif: return 6;
  }
  return 1;
}

std::string_view relation_saved_code(SolverRelation relation) {
  static constexpr std::string_view kCodes[] = {"1", "2", "3", "4", "5", "6"};
  // Codes start at 1 and the array at 0: Ge has code 3 and picks kCodes[2], "3".
  return kCodes[solver_relation_code(relation) - 1];
}

std::optional<SolverRelation> relation_from_saved_code(std::string_view text) {
  text = core::trim_white_space(text);
  static constexpr SolverRelation kByCode[] = {SolverRelation::Le,  SolverRelation::Eq,  SolverRelation::Ge,
                                               SolverRelation::Int, SolverRelation::Bin, SolverRelation::Dif};
  // Exactly one digit from 1 to 6 is accepted after trimming, which keeps the index into kByCode
  // in range: " 3 " gives Ge, while "03" and "7" give none.
  if (text.size() != 1 || text[0] < '1' || text[0] > '6') return std::nullopt;
  return kByCode[text[0] - '1'];
}

// Matching is on the whole trimmed, lower-cased word. Every operator listed in
// parse_constraint_text must be known here, because that function dereferences the result without
// testing it.
std::optional<SolverRelation> parse_relation_word(std::string_view word) {
  const std::string w = lower(core::trim_white_space(word));
  if (w == "<=" || w == "\xE2\x89\xA4" || w == "=<" || w == "le") return SolverRelation::Le;
  if (w == ">=" || w == "\xE2\x89\xA5" || w == "=>" || w == "ge") return SolverRelation::Ge;
  if (w == "=" || w == "==" || w == "eq") return SolverRelation::Eq;
  if (w == "int" || w == "integer") return SolverRelation::Int;
  if (w == "bin" || w == "binary") return SolverRelation::Bin;
  if (w == "dif" || w == "different" || w == "alldifferent" || w == "all-different") return SolverRelation::Dif;
  return std::nullopt;
}

std::optional<double> parse_number_text(std::string_view text) {
  text = core::trim_white_space(text);
  // A plain decimal is read exactly (typed input keeps 15 digits), so a
  // number written in its shortest round-trip form reads back unchanged.
  double exact = 0.0;
  // std::from_chars does not take a leading plus sign, so such text goes straight to the
  // typed-input parser.
  if (!text.empty() && text.front() != '+') {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), exact);
    // The number must use up the whole text. "12.5" returns here, while "12 apples" or an infinity
    // falls through to the typed-input parser, whose result must also be finite.
    if (ec == std::errc() && end == text.data() + text.size() && std::isfinite(exact)) return exact;
  }
  std::optional<double> v = core::parse_numeric_text(text, core::DateSystem::D1900);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::string plain_decimal(double x) { return core::shortest_plain_decimal(x); }

// Splits the text at commas and expands each range row by row, keeping order and repeats:
// "A1:B2,A1" gives A1, B1, A2, B2, A1. Callers that need distinct cells remove the repeats
// themselves.
CommandResult<ReferenceList> parse_reference_list(const model::Workbook& workbook, std::string_view text,
                                                  std::uint64_t default_sheet, std::size_t max_cells) {
  ReferenceList out;
  std::optional<std::uint64_t> list_sheet;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
    const std::string_view part = core::trim_white_space(text.substr(start, end - start));
    start = end + 1;
    // Blank pieces are passed over, so "A1,,B1" and a trailing comma are accepted. Text with
    // nothing but blanks and commas ends at the empty check after the loop.
    if (!part.empty()) {
      auto [sheet_name, local] = split_sheet_prefix(part);
      // A sheet prefix covers its own piece alone; a piece without one means default_sheet.
      // "Sheet2!A1,B1" is therefore refused unless Sheet2 is the default.
      std::uint64_t sheet = default_sheet;
      if (sheet_name) {
        const std::optional<std::size_t> found = workbook.sheet_index_by_name(*sheet_name);
        if (!found) return invalid("no sheet named `" + *sheet_name + "`");
        sheet = *found;
      }
      if (list_sheet && *list_sheet != sheet) return invalid("all cells of a reference must be on one sheet");
      list_sheet = sheet;
      const std::optional<core::RangeRef> range = core::RangeRef::parse_a1(local);
      if (!range) return invalid("not a reference: `" + std::string(part) + "`");
      const std::uint64_t count = range->cell_count();
      // The range's own count is tested first so that the sum cannot wrap, and both tests come
      // before the loop so that a huge range is refused without being expanded.
      if (count > max_cells || out.cells.size() + count > max_cells) {
        // build_solver_model recognises this error by its opening words "too many", so changing
        // them would change the message given for too many variable cells.
        return invalid("too many cells (at most " + std::to_string(max_cells) + ")");
      }
      for (std::uint32_t r = range->start.row; r <= range->end.row; ++r) {
        for (std::uint32_t c = range->start.col; c <= range->end.col; ++c) out.cells.push_back(CellRef{r, c});
      }
    }
    if (comma == std::string_view::npos) break;
  }
  if (out.cells.empty()) return invalid("not a reference: `" + std::string(text) + "`");
  out.sheet = list_sheet.value_or(default_sheet);
  return out;
}

// Looks for a comparison sign first and for a closing word such as "int" after that. The sides
// come back as trimmed text; whether they are valid references or numbers is checked in
// parse_constraint.
std::optional<ConstraintText> parse_constraint_text(std::string_view text) {
  static constexpr std::string_view kOperators[] = {"<=", ">=", "=<", "=>", "\xE2\x89\xA4", "\xE2\x89\xA5", "=="};
  // Operators are tried in list order, not by their position in the text. The plain "=" has to
  // wait until after this loop, or "B5<=10" would split into "B5<" and "10".
  for (std::string_view op : kOperators) {
    if (const std::size_t at = text.find(op); at != std::string_view::npos) {
      return ConstraintText{std::string(core::trim_white_space(text.substr(0, at))), *parse_relation_word(op),
                            std::string(core::trim_white_space(text.substr(at + op.size())))};
    }
  }
  if (const std::size_t at = text.find('='); at != std::string_view::npos) {
    return ConstraintText{std::string(core::trim_white_space(text.substr(0, at))), SolverRelation::Eq,
                          std::string(core::trim_white_space(text.substr(at + 1)))};
  }
  const std::string_view trimmed = core::trim_white_space(text);
  const std::string low = lower(trimmed);
  // Longer words stand before the endings they contain: with "different" first, "A1:A3
  // alldifferent" would leave "A1:A3 all" as the reference.
  static constexpr std::pair<std::string_view, SolverRelation> kEndings[] = {
      {"alldifferent", SolverRelation::Dif}, {"all-different", SolverRelation::Dif},
      {"different", SolverRelation::Dif},    {"integer", SolverRelation::Int},
      {"binary", SolverRelation::Bin},       {"dif", SolverRelation::Dif},
      {"int", SolverRelation::Int},          {"bin", SolverRelation::Bin}};
  for (const auto& [ending, relation] : kEndings) {
    if (!ends_with(low, ending)) continue;
    const std::string_view before = core::trim_white_space(std::string_view(low).substr(0, low.size() - ending.size()));
    // The lower-cased copy serves to find the length, and the result is cut from the original to
    // keep its case. "B2:B4 integer" has 13 characters; less 7 and the space, the first 5 remain.
    // This relies on lower-casing not changing the length.
    return ConstraintText{std::string(core::trim_white_space(trimmed.substr(0, before.size()))), relation, {}};
  }
  return std::nullopt;
}

namespace {

// Resolves one side of a constraint, with unprefixed references read on the model's sheet. Other
// sheets are refused because the constraint stores bare cell positions, with no sheet beside them.
CommandResult<std::vector<CellRef>> constraint_side(const model::Workbook& workbook, std::uint64_t model_sheet,
                                                    std::string_view text) {
  YXO_CMD_ASSIGN_OR_RETURN(ReferenceList list, parse_reference_list(workbook, text, model_sheet, kMaxConstraintCells));
  if (list.sheet != model_sheet) return CommandError::failed("Constraint cells must be on the objective cell's sheet.");
  return std::move(list.cells);
}

}  // namespace

// A string and an object are both reduced to a left text, a relation and a right value, and from
// there share one path. Errors end the call, so a returned constraint has its left cells resolved.
CommandResult<SolverConstraint> parse_constraint(const model::Workbook& workbook, std::uint64_t model_sheet,
                                                 const JsonValue& value) {
  SolverConstraint c;
  JsonValue rhs_value;
  if (value.is_string()) {
    std::optional<ConstraintText> parsed = parse_constraint_text(value.as_string());
    if (!parsed) return invalid("not a constraint: `" + value.as_string() + "`");
    c.lhs_text = parsed->lhs;
    c.relation = parsed->relation;
    rhs_value = JsonValue(parsed->rhs);
  } else if (value.is_object()) {
    // A missing left side becomes empty text here and is reported as "not a reference" when the
    // cells are resolved below.
    c.lhs_text = first_text(value, {"lhs", "cell", "range"}).value_or("");
    const std::string op = first_text(value, {"op", "relation"}).value_or("");
    std::optional<SolverRelation> relation = parse_relation_word(op);
    if (!relation) return invalid("unknown constraint relation `" + op + "`");
    c.relation = *relation;
    // "rhs" takes precedence over "value" when both are given.
    if (const JsonValue* r = value.find("rhs")) {
      rhs_value = *r;
    } else if (const JsonValue* v = value.find("value")) {
      rhs_value = *v;
    }
  } else {
    return invalid("a constraint is a string like \"B5 <= 10\" or {lhs, op, rhs}");
  }
  YXO_CMD_ASSIGN_OR_RETURN(c.lhs, constraint_side(workbook, model_sheet, c.lhs_text));
  // These three relations describe the left cells alone, so a right side that was supplied is
  // dropped without being checked.
  if (c.relation == SolverRelation::Int || c.relation == SolverRelation::Bin || c.relation == SolverRelation::Dif) {
    return c;
  }
  if (rhs_value.is_number()) {
    const double v = rhs_value.as_number().as_f64();
    if (!std::isfinite(v)) return invalid("the constraint's right side must be a number");
    c.rhs.kind = ConstraintRhs::Kind::Number;
    c.rhs.number = v;
    // A right side given as a JSON number has no text of its own, so one is made here;
    // constraint_text needs it to write the constraint out again.
    c.rhs_text = plain_decimal(v);
    return c;
  }
  // Reached with neither a number nor a string, which includes an object that has no right side at
  // all.
  if (!rhs_value.is_string()) return invalid("missing the constraint's right side");
  std::string_view text = core::trim_white_space(rhs_value.as_string());
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  // Trimmed a second time because removing the equals signs can uncover a space, as in "= 10".
  text = core::trim_white_space(text);
  c.rhs_text = std::string(text);
  // The number reading is tried before the reference reading, so "10" becomes a constant and "C5"
  // goes on to be resolved as a cell.
  if (std::optional<double> v = parse_number_text(text)) {
    c.rhs.kind = ConstraintRhs::Kind::Number;
    c.rhs.number = *v;
    return c;
  }
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<CellRef> cells, constraint_side(workbook, model_sheet, text));
  // One right cell may serve all the left cells; otherwise the counts must match. "B2:B4 <= C2:C4"
  // and "B2:B4 <= C2" pass, "B2:B4 <= C2:C3" does not. Only the counts are compared, not the
  // shapes.
  if (cells.size() != 1 && cells.size() != c.lhs.size()) {
    return CommandError::failed("The constraint's two sides must be the same size (or the right side one cell).");
  }
  c.rhs.kind = ConstraintRhs::Kind::Cells;
  c.rhs.cells = std::move(cells);
  return c;
}

SolverOptions parse_solver_options(const JsonValue& params) { return read_evolutionary_options(params); }

namespace {

std::optional<SolverGoal> parse_goal_word(const std::string& w) {
  if (w == "max" || w == "maximize" || w == "maximum") return SolverGoal{GoalKind::Max, 0.0};
  if (w == "min" || w == "minimize" || w == "minimum") return SolverGoal{GoalKind::Min, 0.0};
  // The target of 0 is a placeholder; build_solver_model replaces it with the number the caller
  // gave, or fails when there is none.
  if (w == "value" || w == "valueof" || w == "value of") return SolverGoal{GoalKind::Value, 0.0};
  return std::nullopt;
}

// A method by its id, its name without spaces ("simplexlp") or a word people use for it;
// `w` is lower case without spaces, underscores or hyphens.
std::optional<SolverMethod> parse_method_word(const std::string& w) {
  for (const SolverMethodRow& row : solver_method_rows()) {
    std::string name = lower(row.name);
    // Names in the table have spaces while the incoming word has had them removed, so "Simplex LP"
    // is compared as "simplexlp".
    std::erase(name, ' ');
    if (w == row.id || w == name) return row.method;
  }
  if (w == "nonlinear") return SolverMethod::GrgNonlinear;
  if (w == "lp" || w == "linear") return SolverMethod::SimplexLp;
  if (w == "evo" || w == "genetic") return SolverMethod::Evolutionary;
  return std::nullopt;
}

}  // namespace

// Turns the command's parameters into a checked model, stopping at the first error. The order
// matters: the objective fixes the sheet on which variables and constraints are read, and the
// variables must be known before the integer-type constraints are checked against them.
CommandResult<SolverModel> build_solver_model(const Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  SolverModel m;

  const std::string objective_text = first_text(params, {"objective", "setObjective", "set"}).value_or("");
  {
    // The limit of 1 makes a range such as "A1:B2" fail inside the parser. All faults of this
    // text, an empty one included, are reported with the same message.
    CommandResult<ReferenceList> list = parse_reference_list(wb, objective_text, active_sheet_index(wb), 1);
    if (!list.ok() || list.value().cells.empty()) return CommandError::failed("The objective must be a single cell.");
    m.sheet = list.value().sheet;
    m.objective = list.value().cells.front();
  }
  {
    const model::Sheet* sheet = wb.sheet(m.sheet);
    std::optional<model::CellView> cell = sheet != nullptr ? sheet->cell(m.objective) : std::nullopt;
    // A missing sheet, an empty cell and a plain constant all end here, so the code further down
    // can rely on the sheet existing.
    if (!cell || !cell->has_formula()) return CommandError::failed("The objective cell must contain a formula.");
  }

  const std::string goal_word = lower(first_text(params, {"goal", "to"}).value_or("max"));
  std::optional<SolverGoal> goal = parse_goal_word(goal_word);
  if (!goal) return invalid("unknown goal `" + goal_word + "` (max, min or value)");
  if (goal->kind == GoalKind::Value) {
    // The target is read for the goal "value" alone; with max or min a "value" parameter is
    // ignored.
    std::optional<double> target = solver_number_option(params, "value");
    if (!target) return invalid("goal `value` needs a number in `value`");
    goal->target = *target;
  }
  m.goal = *goal;

  m.variables_text = first_text(params, {"variables", "changing", "byChanging"}).value_or("");
  {
    // Unprefixed variables are read on the objective's sheet, not the active one: with the
    // objective "Sheet2!A1", "B2:B4" means cells of Sheet2.
    CommandResult<ReferenceList> list = parse_reference_list(wb, m.variables_text, m.sheet, kMaxVariables);
    if (!list.ok()) {
      // Separates an oversized list from an unreadable one by the error's kind and the first words
      // of its message, as both arrive from parse_reference_list as invalid parameters.
      if (list.error().kind() == CommandError::Kind::InvalidParams && list.error().message().starts_with("too many")) {
        return CommandError::failed("Too many variable cells (at most 200).");
      }
      return CommandError::failed("The variable cells must be a reference like B2:B4.");
    }
    if (list.value().sheet != m.sheet) {
      return CommandError::failed("The variable cells must be on the objective cell's sheet.");
    }
    std::set<std::pair<std::uint32_t, std::uint32_t>> seen;
    for (const CellRef& c : list.value().cells) {
      // Repeated cells are dropped and the first occurrence keeps its place, so "B2:B4,B3" gives
      // three variables. The size limit was applied before this, with repeats counted.
      if (seen.insert({c.row, c.col}).second) m.variables.push_back(c);
    }
  }
  const model::Sheet* sheet = wb.sheet(m.sheet);
  for (const CellRef& c : m.variables) {
    // An empty cell is accepted as a variable; a formula is refused.
    if (std::optional<model::CellView> cell = sheet->cell(c); cell && cell->has_formula()) {
      return CommandError::failed("Variable cells must hold constants, not formulas.");
    }
  }

  // Constraints are optional: without the key the model simply has none, but a value that is not
  // an array is an error.
  if (const JsonValue* list = params.is_object() ? params.find("constraints") : nullptr) {
    if (!list->is_array()) return invalid("`constraints` must be an array");
    if (list->items().size() > kMaxConstraints) return CommandError::failed("Too many constraints (at most 1000).");
    std::size_t cells = 0;
    for (const JsonValue& item : list->items()) {
      YXO_CMD_ASSIGN_OR_RETURN(SolverConstraint c, parse_constraint(wb, m.sheet, item));
      // Left cells are added up over the whole list, because the parser limits one reference at a
      // time: two constraints of 600 cells would each pass there and fail here together.
      cells += c.lhs.size();
      if (cells > kMaxConstraintCells) return CommandError::failed("Too many constraints (at most 1000 cells).");
      if (c.relation == SolverRelation::Int || c.relation == SolverRelation::Bin ||
          c.relation == SolverRelation::Dif) {
        for (const CellRef& cell : c.lhs) {
          // The left cells must be among the variables gathered above; one cell outside them
          // rejects the whole model.
          if (std::find(m.variables.begin(), m.variables.end(), cell) == m.variables.end()) {
            return CommandError::failed("Integer, binary, and AllDifferent constraints must be on variable cells.");
          }
        }
      }
      m.constraints.push_back(std::move(c));
    }
  }

  m.non_negative = arg_bool(params, "nonNegative").value_or(true);

  std::string method_word = lower(arg_str(params, "method").value_or("grg"));
  // Spaces, underscores and hyphens are removed so that "Simplex LP", "simplex_lp" and
  // "simplex-lp" all become "simplexlp", the form parse_method_word expects.
  std::erase_if(method_word, [](char ch) { return ch == ' ' || ch == '_' || ch == '-'; });
  std::optional<SolverMethod> method = parse_method_word(method_word);
  if (!method) return invalid("unknown method `" + method_word + "` (grg, simplex or evolutionary)");
  m.method = *method;

  if (std::optional<double> v = solver_number_option(params, "maxEvaluations"); v && *v >= 1) {
    // The value is held to 1e18 before the cast, since converting a double too large for the
    // integer type is undefined. The cap then applies, and fractions are cut off: 99.9 becomes 99.
    // Values below 1 leave the model's default in place.
    m.max_evaluations = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::min(*v, 1e18)), kMaxEvaluationsCap);
  }
  if (std::optional<double> v = solver_number_option(params, "integerOptimality", true)) {
    // Given as a percentage and stored as a fraction: 5 becomes 0.05, and 250 is held to 100 and
    // becomes 1.
    m.integer_optimality = std::clamp(*v, 0.0, 100.0) / 100.0;
  }
  m.options = parse_solver_options(params);
  return m;
}

// Writes a constraint in the string form parse_constraint reads, such as "B5 <= 10" or "B2:B4
// int". The reference texts are the ones the caller gave, not rebuilt from the cells.
std::string constraint_text(const SolverConstraint& c) {
  std::string out = c.lhs_text;
  out += ' ';
  out += relation_name(c.relation);
  if (c.relation == SolverRelation::Le || c.relation == SolverRelation::Eq || c.relation == SolverRelation::Ge) {
    out += ' ';
    out += c.rhs_text;
  }
  return out;
}

namespace {

std::string_view goal_word(GoalKind kind) {
  switch (kind) {
    case GoalKind::Max: return "max";
    case GoalKind::Min: return "min";
    case GoalKind::Value: return "value";
  }
  return "max";
}

}  // namespace

double integer_optimality_percent(double fraction) {
  // Rounding to ten decimals removes the noise of the conversion: 0.07 times 100 gives
  // 7.000000000000001 in doubles, and 7 is returned.
  const double scaled = fraction * 100.0 * 1e10;
  return (scaled < 0 ? -std::round(-scaled) : std::round(scaled)) / 1e10;
}

// Writes the model under keys that build_solver_model reads, so the object can serve as parameters
// again. Keys are set in alphabetical order.
JsonValue solver_model_params(const model::Workbook& workbook, const SolverModel& model) {
  JsonValue out = JsonValue::object();
  JsonValue constraints = JsonValue::array();
  for (const SolverConstraint& c : model.constraints) constraints.push_back(constraint_text(c));
  const model::Sheet* sheet = workbook.sheet(model.sheet);
  const std::string sheet_text = pivot::quote_sheet_for_formula(sheet != nullptr ? sheet->name : std::string());
  out.set_ordered("constraints", std::move(constraints));
  out.set_ordered("convergence", model.options.convergence);
  out.set_ordered("generationsWithoutImprovement", model.options.generations_without_improvement);
  out.set_ordered("goal", std::string(goal_word(model.goal.kind)));
  // Goes out as a percentage because build_solver_model divides the parameter by 100; writing the
  // fraction would shrink it on every round trip.
  out.set_ordered("integerOptimality", integer_optimality_percent(model.integer_optimality));
  out.set_ordered("maxEvaluations", model.max_evaluations);
  out.set_ordered("method", std::string(solver_method_row(model.method).id));
  out.set_ordered("mutationRate", model.options.mutation_rate);
  out.set_ordered("nonNegative", model.non_negative);
  // The sheet name is always written, so reading the objective back does not depend on which sheet
  // is active. Variables and constraints keep their own text and follow the objective's sheet.
  out.set_ordered("objective", sheet_text + "!" + model.objective.to_a1());
  out.set_ordered("populationSize", model.options.population_size);
  out.set_ordered("randomSeed", model.options.random_seed);
  out.set_ordered("requireBounds", model.options.require_bounds);
  // For max and min a 0 is written, which build_solver_model does not look at for those goals.
  out.set_ordered("value", model.goal.kind == GoalKind::Value ? model.goal.target : 0.0);
  out.set_ordered("variables", model.variables_text);
  return out;
}

}  // namespace tabloom::engine::solver
