// The saved Solver model in hidden sheet-level names.
#include "engine/solver/saved_names.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/unicode.h"
#include "engine/extra/internal/service_checks.h"
#include "engine/internal/args.h"
#include "model/workbook.h"
#include "pivot/pivot_source.h"

namespace tabloom::engine::solver {

using core::json::JsonValue;

namespace {

std::string absolute(const core::CellRef& c) {
  return "$" + core::column_letters(c.col) + "$" + std::to_string(c.row + 1);
}

// Calls f once per comma-separated part, empty parts included: empty text gives one empty part,
// and "A1," gives "A1" and then an empty one. Callers decide what an empty part means.
template <class F>
void for_each_part(std::string_view text, F&& f) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
    f(core::trim_white_space(text.substr(start, end - start)));
    if (comma == std::string_view::npos) return;
    start = end + 1;
  }
}

std::string integer_text(std::uint64_t v) { return std::to_string(v); }

std::string name_text(const model::DefinedName& n) {
  std::string_view t = core::trim_white_space(n.formula);
  while (!t.empty() && t.front() == '=') t.remove_prefix(1);
  return std::string(t);
}

}  // namespace

std::string qualify_reference_text(std::string_view sheet_name, std::string_view text) {
  const std::string sheet = pivot::quote_sheet_for_formula(sheet_name);
  std::string out;
  for_each_part(text, [&](std::string_view part) {
    // A sheet prefix already in the part is dropped, so the result points at sheet_name whatever
    // sheet the text named.
    const std::string local = split_sheet_prefix(part).second;
    const std::optional<core::RangeRef> r = core::RangeRef::parse_a1(local);
    // Skipping before the separator is added keeps stray commas out: "B2:B4,foo,D1" on Sheet1
    // becomes "Sheet1!$B$2:$B$4,Sheet1!$D$1". If no part parses, the result is empty.
    if (!r) return;
    if (!out.empty()) out += ',';
    out += sheet + "!" + absolute(r->start);
    if (!r->is_single_cell()) out += ":" + absolute(r->end);
  });
  return out;
}

std::string unqualify_reference_text(std::string_view text) {
  std::string out;
  // A flag rather than out.empty() marks the first part, because empty parts are kept here: ",B2"
  // must come back with its comma.
  bool first = true;
  for_each_part(text, [&](std::string_view part) {
    std::string local = split_sheet_prefix(part).second;
    std::erase(local, '$');
    if (!first) out += ',';
    first = false;
    out += local;
  });
  return out;
}

// Decides which names a save may delete, so a name added to the save needs a match here too, or
// its old entry survives the next save.
bool is_solver_name(std::string_view name) {
  const std::string n = core::to_ascii_lower(name);
  if (n == "tabloom_solver_stall" || n == "tabloom_solver_evals") return true;
  if (!n.starts_with("solver_")) return false;
  // A view into n, which has to outlive it; 7 is the length of "solver_".
  const std::string_view rest = std::string_view(n).substr(7);
  static constexpr std::string_view kSuffixes[] = {"adj", "cvg", "drv", "eng", "est", "itr", "lin", "mip", "mni", "mrt",
                                                   "msl", "neg", "nod", "num", "nwt", "opt", "pre", "rbv", "rlx", "rsd",
                                                   "scl", "sho", "ssz", "tim", "tol", "typ", "val", "ver"};
  if (std::find(std::begin(kSuffixes), std::end(kSuffixes), rest) != std::end(kSuffixes)) return true;
  for (std::string_view stem : {"lhs", "rel", "rhs"}) {
    // At least one digit must follow the stem: "solver_lhs12" matches, "solver_lhs" and
    // "solver_lhs1a" do not.
    if (rest.size() > 3 && rest.starts_with(stem) &&
        std::all_of(rest.begin() + 3, rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return true;
    }
  }
  return false;
}

void save_solver_model_names(model::Workbook& workbook, const SolverModel& m) {
  const model::Sheet* sheet = workbook.sheet(m.sheet);
  if (sheet == nullptr) return;
  const std::string sheet_name = sheet->name;
  // Erasing comes before writing so that a shorter model leaves no stale triples: going from five
  // constraints to three also removes the names numbered 4 and 5. Names of other sheets and of the
  // workbook scope stay.
  std::erase_if(workbook.names, [&](const model::DefinedName& n) { return n.scope == m.sheet && is_solver_name(n.name); });
  std::vector<SolverName> names;
  auto add = [&](std::string name, std::string formula) { names.push_back({std::move(name), std::move(formula)}); };
  add("solver_opt", pivot::quote_sheet_for_formula(sheet_name) + "!" + absolute(m.objective));
  // The codes are 1 for max, 2 for min and 3 for a target value; saved_solver_params compares
  // against the same texts.
  add("solver_typ", m.goal.kind == GoalKind::Max ? "1" : m.goal.kind == GoalKind::Min ? "2" : "3");
  add("solver_val", plain_decimal(m.goal.kind == GoalKind::Value ? m.goal.target : 0.0));
  add("solver_adj", qualify_reference_text(sheet_name, m.variables_text));
  for (std::size_t i = 0; i < m.constraints.size(); ++i) {
    const SolverConstraint& c = m.constraints[i];
    // Triples are numbered from 1, as the reading loop expects.
    const std::string k = std::to_string(i + 1);
    add("solver_lhs" + k, qualify_reference_text(sheet_name, c.lhs_text));
    add("solver_rel" + k, std::string(relation_saved_code(c.relation)));
    std::string rhs;
    switch (c.rhs.kind) {
      case ConstraintRhs::Kind::Number: rhs = plain_decimal(c.rhs.number); break;
      case ConstraintRhs::Kind::Cells: rhs = qualify_reference_text(sheet_name, c.rhs_text); break;
      case ConstraintRhs::Kind::None:
        // These relations have no right side, so a quoted word fills the slot. Reading ignores it
        // and goes by the relation code.
        rhs = c.relation == SolverRelation::Int ? "\"integer\"" : c.relation == SolverRelation::Bin ? "\"binary\"" : "\"dif\"";
        break;
    }
    add("solver_rhs" + k, std::move(rhs));
  }
  // The reader takes its loop count from this name, so it must equal the number of triples written
  // above.
  add("solver_num", integer_text(m.constraints.size()));
  add("solver_neg", m.non_negative ? "1" : "2");
  add("solver_cvg", plain_decimal(m.options.convergence));
  add("tabloom_solver_stall", integer_text(m.options.generations_without_improvement));
  add("tabloom_solver_evals", integer_text(m.max_evaluations));
  add("solver_tol", plain_decimal(m.integer_optimality));
  add("solver_eng", integer_text(solver_method_row(m.method).saved_code));
  add("solver_ssz", integer_text(m.options.population_size));
  add("solver_mrt", plain_decimal(m.options.mutation_rate));
  add("solver_rsd", integer_text(m.options.random_seed));
  add("solver_rbv", m.options.require_bounds ? "1" : "2");
  add("solver_ver", "3");
  // The qualifier selects the function of the enclosing engine namespace, not this one.
  engine::save_solver_model_names(workbook, m.sheet, names);
}

std::optional<JsonValue> saved_solver_params(const model::Workbook& workbook, std::uint64_t sheet) {
  // Returns the first name that matches in exactly the given scope, ignoring ASCII case. The
  // pointer refers into workbook.names.
  auto find = [&](std::optional<std::uint64_t> scope, std::string_view name) -> const model::DefinedName* {
    for (const model::DefinedName& n : workbook.names) {
      if (n.scope == scope && core::equals_ascii_ci(n.name, name)) return &n;
    }
    return nullptr;
  };
  std::optional<std::uint64_t> scope = sheet;
  // The fallback is all or nothing: a sheet without its own solver_opt is read from workbook-level
  // names, even if it holds other Solver names.
  if (find(scope, "solver_opt") == nullptr) scope = std::nullopt;
  const model::DefinedName* opt = find(scope, "solver_opt");
  if (opt == nullptr) return std::nullopt;
  const std::string objective = unqualify_reference_text(name_text(*opt));
  {
    // An objective made up of nothing but quotes and white space counts as no saved model.
    std::string_view stripped = objective;
    while (!stripped.empty() && stripped.front() == '"') stripped.remove_prefix(1);
    while (!stripped.empty() && stripped.back() == '"') stripped.remove_suffix(1);
    if (core::trim_white_space(stripped).empty()) return std::nullopt;
  }
  auto text = [&](std::string_view name) -> std::optional<std::string> {
    const model::DefinedName* n = find(scope, name);
    if (n == nullptr) return std::nullopt;
    return name_text(*n);
  };
  auto number = [&](std::string_view name) -> std::optional<double> {
    std::optional<std::string> t = text(name);
    return t ? parse_number_text(*t) : std::nullopt;
  };
  JsonValue out = JsonValue::object();
  out.set("objective", objective);
  const std::string typ = text("solver_typ").value_or("");
  // A missing or unknown code falls back to max.
  out.set("goal", typ == "2" ? "min" : typ == "3" ? "value" : "max");
  out.set("value", number("solver_val").value_or(0.0));
  JsonValue constraints = JsonValue::array();
  // Clamping before the cast keeps a negative or huge count from becoming a bad loop bound: -3
  // reads no constraints, 5000 reads 1000, and 2.7 reads 2.
  const double count = std::clamp(number("solver_num").value_or(0.0), 0.0, 1000.0);
  for (std::size_t i = 1; i <= static_cast<std::size_t>(count); ++i) {
    const std::string k = std::to_string(i);
    std::optional<std::string> lhs = text("solver_lhs" + k);
    std::optional<std::string> rel = text("solver_rel" + k);
    std::optional<SolverRelation> relation = rel ? relation_from_saved_code(*rel) : std::nullopt;
    // An incomplete triple is skipped alone; later numbers are still read.
    if (!lhs || !relation) continue;
    std::string c = unqualify_reference_text(*lhs) + " " + std::string(relation_name(*relation));
    if (*relation == SolverRelation::Le || *relation == SolverRelation::Eq || *relation == SolverRelation::Ge) {
      std::string rhs = text("solver_rhs" + k).value_or("");
      // A number is kept as written, while other text is taken as a reference: "Sheet1!$C$5"
      // becomes "C5".
      if (!parse_number_text(rhs)) rhs = unqualify_reference_text(rhs);
      c += " " + rhs;
    }
    constraints.push_back(std::move(c));
  }
  out.set("constraints", std::move(constraints));
  const std::optional<double> eng = parse_number_text(text("solver_eng").value_or(""));
  out.set("method", std::string(solver_method_of_saved_code(eng.value_or(0)).id));
  out.set("variables", text("solver_adj") ? unqualify_reference_text(*text("solver_adj")) : std::string());
  // Only the code 2 turns this off, so a missing name means true.
  out.set("nonNegative", text("solver_neg").value_or("") != "2");
  static constexpr std::pair<std::string_view, std::string_view> kOptions[] = {
      {"populationSize", "solver_ssz"},
      {"mutationRate", "solver_mrt"},
      {"randomSeed", "solver_rsd"},
      {"convergence", "solver_cvg"},
      {"generationsWithoutImprovement", "tabloom_solver_stall"},
      {"maxEvaluations", "tabloom_solver_evals"}};
  for (const auto& [key, name] : kOptions) {
    // An option that is missing or not numeric leaves its key out instead of reporting a zero.
    if (std::optional<double> v = number(name)) out.set(std::string(key), *v);
  }
  if (std::optional<double> t = number("solver_tol")) out.set("integerOptimality", integer_optimality_percent(*t));
  if (std::optional<std::string> rbv = text("solver_rbv")) {
    // Trimmed again because name_text trims before it strips "=", so a space after the sign would
    // remain.
    out.set("requireBounds", core::trim_white_space(*rbv) != "2");
  }
  out.order_keys_deep();
  return out;
}

}  // namespace tabloom::engine::solver
