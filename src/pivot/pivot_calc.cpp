// Calculated fields: the formula scan that binds field names to
// placeholders, the tree check, compilation of a PivotTable's fields, the
// dependency walks and the per-cell evaluation through LET.
#include "pivot/pivot_calc.h"
#include "core/ascii.h"

#include "calc/once.h"
#include "core/unicode.h"
#include "formula/parser.h"
#include "model/pivot_table.h"

namespace tabloom::pivot {

using core::CellError;
using core::Value;
using formula::Expr;

namespace {

using core::is_ascii_digit;


// Shared by the text scan and the tree check, so an unknown name is reported in the same words
// wherever it is found.
std::string no_field_message(std::string_view name) {
  return "There's no field named '" + std::string(name) + "'.";
}

std::string placeholder(std::size_t index) {
  return std::string(kCalcPlaceholderPrefix) + std::to_string(index);
}

// The index of the stored name among the bound fields, appending it when new.
std::size_t bind_field(std::vector<std::string>& fields, const std::string& stored) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (core::equals_ascii_ci(fields[i], stored)) return i;
  }
  fields.push_back(stored);
  return fields.size() - 1;
}

// Covers the characters after the first; the scan itself requires a letter or underscore at the
// start. Digits and dots are allowed here, so Q1.Sales is one name.
bool identifier_char(char32_t cp) {
  return cp == U'_' || cp == U'.' || core::is_alphabetic(cp) || core::is_numeric(cp);
}

constexpr std::string_view kNoCellsMessage = "A calculated field can't refer to cells or tables; use field names.";

bool reads_cells_by_text(std::string_view function) {
  std::string_view f = function;
  if (core::starts_with_ascii_ci(f, "_xlfn.")) f.remove_prefix(6);
  return core::equals_ascii_ci(f, "INDIRECT") || core::equals_ascii_ci(f, "OFFSET");
}

// A name the user typed that the rewritten text would read as a field's placeholder.
bool looks_like_placeholder(std::string_view name) {
  // Case is ignored and surrounding white space trimmed, so no spelling of the prefix gets through
  // to collide with the names bound by LET.
  return core::starts_with_ascii_ci(core::trim_white_space(name), kCalcPlaceholderPrefix);
}

// The first problem of the parsed tree: a reference or a name that is no placeholder.
std::optional<std::string> tree_problem(const Expr& tree) {
  std::optional<std::string> problem;
  tree.walk([&](const Expr& node) {
    // The walk still visits the remaining nodes, but the first problem found is the one reported.
    if (problem) return;
    if (node.is(Expr::Kind::Ref) || node.is(Expr::Kind::Structured)) {
      problem = std::string(kNoCellsMessage);
    } else if (const auto* name = node.get_if<formula::NameNode>()) {
      // Field names were replaced by placeholders before parsing, so another name left in the tree
      // matches no field.
      if (!name->name.starts_with(kCalcPlaceholderPrefix)) problem = no_field_message(name->name);
    } else if (const auto* call = node.get_if<formula::FunctionNode>()) {
      // These reach cells from text or from an offset, around the check on references.
      if (reads_cells_by_text(call->name)) problem = std::string(kNoCellsMessage);
    }
  });
  return problem;
}

// A value as a literal node: an array stands for its first element, Empty for 0.
Expr value_to_literal(const Value& raw) {
  const Value v = raw.is_array() ? raw.to_scalar() : raw;
  switch (v.kind()) {
    case core::ValueKind::Number:
      return Expr::number(v.number_value());
    case core::ValueKind::Text:
      return Expr::text_value(v);
    case core::ValueKind::Bool:
      return Expr::boolean(v.bool_value());
    case core::ValueKind::Error:
      return Expr::error(v.error_value());
    case core::ValueKind::Empty:
    case core::ValueKind::Array:
      break;
  }
  return Expr::number(0.0);
}

}  // namespace

// Rewrites the text from left to right, replacing each field name with a numbered placeholder,
// then parses the result and checks the tree. With fields Sales and Cost, Sales-Cost/Sales becomes
// placeholder 0, minus, placeholder 1, slash, placeholder 0. The variant holds the formula or a
// message for the user.
std::variant<CalcFormula, std::string> parse_calc_field_formula(std::string_view text,
                                                                CalcFieldLookup lookup) {
  std::string_view t = core::trim_white_space(text);
  if (t.starts_with('=')) t.remove_prefix(1);
  t = core::trim_white_space(t);
  if (t.empty()) return std::string("The formula is empty.");
  if (t.size() > kMaxCalcFormulaBytes) return std::string("The formula is too long.");

  std::string out;
  out.reserve(t.size() + 16);
  std::vector<std::string> fields;
  const std::size_t n = t.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = t[i];
    // Text values are copied whole, quotes included, so that a field name inside one isn't
    // replaced. A doubled quote is part of the text and doesn't end it.
    if (c == '"') {
      std::size_t j = i + 1;
      for (;;) {
        if (j >= n) return std::string("The formula has an unterminated text value.");
        if (t[j] == '"') {
          if (j + 1 < n && t[j + 1] == '"') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      out.append(t.substr(i, j + 1 - i));
      i = j + 1;
      continue;
    }
    // Single quotes allow field names with spaces or symbols, and a doubled quote stands for one:
    // 'Year''s end' looks up Year's end. Unlike a bare word, a quoted name can only be a field, so
    // a failed lookup ends the parse at once.
    if (c == '\'') {
      std::string name;
      std::size_t j = i + 1;
      for (;;) {
        if (j >= n) return std::string("The formula has an unterminated field name.");
        if (t[j] == '\'') {
          if (j + 1 < n && t[j + 1] == '\'') {
            name.push_back('\'');
            j += 2;
            continue;
          }
          break;
        }
        name.push_back(t[j]);
        ++j;
      }
      const std::optional<std::string> stored = lookup(name);
      // A real field whose name starts like a placeholder is refused too, because the rewritten
      // text couldn't tell the two apart.
      if (!stored || looks_like_placeholder(name)) return no_field_message(name);
      out.append(placeholder(bind_field(fields, *stored)));
      i = j + 1;
      continue;
    }
    if (is_ascii_digit(c) || (c == '.' && i + 1 < n && is_ascii_digit(t[i + 1]))) {
      std::size_t j = i;
      while (j < n && (is_ascii_digit(t[j]) || t[j] == '.')) ++j;
      // The exponent is taken only when digits follow, so 1e5 is one number, while in 2e the
      // letter is left to be scanned as a name.
      if (j < n && (t[j] == 'e' || t[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < n && (t[k] == '+' || t[k] == '-')) ++k;
        if (k < n && is_ascii_digit(t[k])) {
          while (k < n && is_ascii_digit(t[k])) ++k;
          j = k;
        }
      }
      out.append(t.substr(i, j - i));
      i = j;
      continue;
    }
    std::size_t next = i;
    const char32_t cp = core::decode_utf8(t, next);
    if (cp == U'_' || core::is_alphabetic(cp)) {
      std::size_t end = next;
      while (end < n) {
        std::size_t after = end;
        if (!identifier_char(core::decode_utf8(t, after))) break;
        end = after;
      }
      const std::string_view ident = t.substr(i, end - i);
      // White space before the parenthesis is skipped, so both SUM( and SUM ( count as calls. A
      // word in call position isn't looked up, and a field named Sum therefore doesn't hide the
      // function.
      std::size_t look = end;
      while (look < n) {
        std::size_t after = look;
        if (!core::is_white_space(core::decode_utf8(t, after))) break;
        look = after;
      }
      const bool is_call = look < n && t[look] == '(';
      std::optional<std::string> stored;
      if (!is_call) stored = lookup(ident);
      if (!is_call && looks_like_placeholder(ident)) return no_field_message(ident);
      if (stored) {
        out.append(placeholder(bind_field(fields, *stored)));
      } else {
        // Words that aren't fields are left for the parser to interpret. If one ends up as a plain
        // name, tree_problem reports it.
        out.append(ident);
      }
      i = end;
      continue;
    }
    // Copies the whole decoded character, so a multi-byte one isn't split.
    out.append(t.substr(i, next - i));
    i = next;
  }

  formula::ParseResult<Expr> parsed = formula::parse_formula(out);
  if (!parsed.ok()) return std::string("The formula contains an error.");
  if (std::optional<std::string> problem = tree_problem(parsed.value())) return std::move(*problem);
  return CalcFormula{std::move(parsed).value(), std::move(fields)};
}

CalcFieldSet compile_calc_fields(const model::PivotTable& pivot,
                                 std::span<const std::string> source_field_names) {
  CalcFieldSet set;
  const std::size_t count = std::min(pivot.calculated_fields.size(), kMaxCalcFields);
  set.names.reserve(count);
  // All names are gathered before any formula is parsed, so a field can refer to one defined after
  // it. Definitions beyond kMaxCalcFields are left out.
  for (std::size_t i = 0; i < count; ++i) set.names.push_back(pivot.calculated_fields[i].name);
  // Returns the stored spelling rather than the typed one, trying source columns before calculated
  // fields. Both sides are trimmed and compared without ASCII case.
  auto lookup = [&](std::string_view identifier) -> std::optional<std::string> {
    const std::string_view wanted = core::trim_white_space(identifier);
    for (const std::string& name : source_field_names) {
      if (core::equals_ascii_ci(core::trim_white_space(name), wanted)) return name;
    }
    for (const std::string& name : set.names) {
      if (core::equals_ascii_ci(core::trim_white_space(name), wanted)) return name;
    }
    return std::nullopt;
  };
  set.formulas.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // A formula that fails is stored as its message instead of being skipped, so names and
    // formulas keep the same indexes.
    set.formulas.push_back(parse_calc_field_formula(pivot.calculated_fields[i].formula, lookup));
  }
  return set;
}

std::optional<std::size_t> CalcFieldSet::find(std::string_view name) const {
  const std::string_view wanted = core::trim_white_space(name);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (core::equals_ascii_ci(names[i], wanted)) return i;
  }
  return std::nullopt;
}

// Null covers both an index out of range and a formula that didn't compile; error() tells the two
// apart, giving a message only for the second.
const CalcFormula* CalcFieldSet::formula_at(std::size_t index) const {
  if (index >= formulas.size()) return nullptr;
  return std::get_if<CalcFormula>(&formulas[index]);
}

std::optional<std::string> CalcFieldSet::error(std::size_t index) const {
  if (index >= formulas.size()) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&formulas[index])) return *text;
  return std::nullopt;
}

// The search starts from the fields the formula uses, not from the field itself, so meeting index
// again proves a cycle. If A uses B, and B and C use each other, the answer is true for B and C
// but false for A.
bool CalcFieldSet::refers_to_itself(std::size_t index) const {
  const CalcFormula* start = formula_at(index);
  if (start == nullptr) return false;
  std::vector<std::size_t> work;
  for (const std::string& name : start->fields) {
    if (const auto f = find(name)) work.push_back(*f);
  }
  std::vector<bool> visited(formulas.size(), false);
  while (!work.empty()) {
    const std::size_t f = work.back();
    work.pop_back();
    if (f == index) return true;
    if (visited[f]) continue;
    visited[f] = true;
    if (const CalcFormula* cf = formula_at(f)) {
      for (const std::string& name : cf->fields) {
        if (const auto g = find(name)) work.push_back(*g);
      }
    }
  }
  return false;
}

// Follows calculated fields down to the names that aren't calculated, listing each once without
// regard to ASCII case. The visited marks end cycles, and a field that didn't compile adds
// nothing.
std::vector<std::string> CalcFieldSet::base_fields(std::size_t index) const {
  std::vector<std::string> result;
  if (index >= formulas.size()) return result;
  std::vector<std::size_t> work{index};
  std::vector<bool> visited(formulas.size(), false);
  while (!work.empty()) {
    const std::size_t f = work.back();
    work.pop_back();
    if (visited[f]) continue;
    visited[f] = true;
    const CalcFormula* cf = formula_at(f);
    if (cf == nullptr) continue;
    for (const std::string& name : cf->fields) {
      if (const auto g = find(name)) {
        work.push_back(*g);
        continue;
      }
      bool known = false;
      for (const std::string& r : result) known = known || core::equals_ascii_ci(r, name);
      if (!known) result.push_back(name);
    }
  }
  return result;
}

Value CalcFieldSet::evaluate(std::size_t index, const model::Workbook& workbook, CalcFieldTotal total) const {
  if (index >= formulas.size()) return Value::error(CellError::Ref);
  // One frame per calculated field being evaluated; nested fields are
  // pushed, never recursed into, so the chain limit bounds only the stack's length.
  struct Frame {
    std::size_t field;
    std::uint32_t depth;
    // Moves in step with values, so values[i] is always the input for the i-th field of the
    // formula.
    std::size_t next = 0;
    std::vector<Value> values;
  };
  std::vector<std::optional<Value>> memo(formulas.size());
  std::vector<bool> in_progress(formulas.size(), false);
  std::vector<Frame> stack;

  // A value at once, or none when a frame was pushed to compute it.
  auto enter = [&](std::size_t field, std::uint32_t depth) -> std::optional<Value> {
    // The memo is checked first, so a field shared by several branches is computed once per call
    // and is accepted at any depth.
    if (memo[field]) return *memo[field];
    // A field still in progress is one of its own inputs. If A uses B and B uses A, the inner A
    // yields Ref, which B's formula receives as an ordinary value; the loop ends without a
    // separate cycle check.
    if (depth > kMaxCalcFieldDepth || in_progress[field]) return Value::error(CellError::Ref);
    if (formula_at(field) == nullptr) return Value::error(CellError::Name);
    in_progress[field] = true;
    stack.push_back(Frame{field, depth, 0, {}});
    return std::nullopt;
  };

  if (std::optional<Value> immediate = enter(index, 0)) return *immediate;
  for (;;) {
    Frame& top = stack.back();
    const CalcFormula& cf = *formula_at(top.field);
    if (top.next < cf.fields.size()) {
      const std::string& name = cf.fields[top.next];
      const std::optional<std::size_t> nested = find(name);
      if (!nested) {
        top.values.push_back(total(name));
        ++top.next;
        continue;
      }
      // enter may push a frame and move the stack's storage, which would leave top dangling, so
      // the parent is reached by index. When a frame was pushed, next stays put: the child
      // supplies the value and advances it on finishing.
      const std::size_t parent = stack.size() - 1;
      if (std::optional<Value> v = enter(*nested, top.depth + 1)) {
        stack[parent].values.push_back(std::move(*v));
        ++stack[parent].next;
      }
      continue;
    }
    Value result = evaluate_calc_formula(workbook, cf, top.values);
    // top refers to the last frame, so its field index must be used before the pop. The result is
    // copied into the memo because it is then moved to the parent.
    in_progress[top.field] = false;
    memo[top.field] = result;
    stack.pop_back();
    if (stack.empty()) return result;
    stack.back().values.push_back(std::move(result));
    ++stack.back().next;
  }
}

Value evaluate_calc_formula(const model::Workbook& workbook, const CalcFormula& formula,
                            std::span<const Value> values) {
  Value result;
  // Without fields there is nothing to bind, and LET needs at least one name and value pair, so
  // the expression is evaluated directly.
  if (formula.fields.empty()) {
    result = calc::evaluate_formula_once(workbook, 0, 0, 0, formula.expr);
  } else {
    std::vector<Expr> args;
    args.reserve(formula.fields.size() * 2 + 1);
    // Builds LET(placeholder 0, value 0, placeholder 1, value 1, ..., expression), so two fields
    // give 5 arguments. A value missing from the span counts as 0.
    for (std::size_t i = 0; i < formula.fields.size(); ++i) {
      args.push_back(Expr::name(placeholder(i)));
      args.push_back(i < values.size() ? value_to_literal(values[i]) : Expr::number(0.0));
    }
    // The tree is cloned because the compiled formula is reused for other cells, while the LET
    // call takes ownership of its arguments.
    args.push_back(formula.expr.clone_tree());
    result = calc::evaluate_formula_once(workbook, 0, 0, 0, Expr::function("LET", std::move(args)));
  }
  // A report cell holds a single value, so an array is reduced to a scalar first; an empty result,
  // including one from that step, then becomes 0.
  if (result.is_array()) result = result.to_scalar();
  if (result.is_empty()) return Value::number(0.0);
  return result;
}

}  // namespace tabloom::pivot
