// Validation checks: kinds, bounds, custom formulas and list items.
#include "engine/data/validation_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "calc/once.h"
#include "core/typed_input.h"
#include "core/unicode.h"
#include "engine/clipboard/internal/paste_apply.h"
#include "engine/data/internal/validation_rules.h"
#include "formula/ast.h"
#include "formula/lexer.h"
#include "formula/parser.h"
#include "model/display.h"
#include "model/names.h"
#include "model/sheet.h"
#include "model/style.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

using core::CellRef;
using core::RangeRef;
using core::Value;

// Gives the reference of the first element inside the array, or the value itself when it is no
// array or an empty one. The result points into the argument and lives no longer than it does.
const Value& first_of(const Value& value) {
  if (const core::Array* array = value.as_array(); array != nullptr && array->first() != nullptr) {
    return *array->first();
  }
  return value;
}

// A rule formula moved from the anchor to the checked cell and evaluated there.
Value eval_rule_formula(const model::Workbook& workbook, std::uint64_t sheet, CellRef at, CellRef anchor,
                        std::string_view text) {
  const std::string moved = translate_formula_text(text, anchor, at);
  return calc::evaluate_formula_text(workbook, sheet, at.row, at.col, moved);
}

// A bound written as a plain number needs no evaluation (nor a copy of the workbook).
std::optional<double> plain_number(std::string_view text) {
  // The whole text must be consumed, so "10" gives 10 here while "10%" or "+10" is left to
  // evaluation. from_chars also reads "inf" and "nan", hence the isfinite test.
  double plain = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), plain);
  if (ec == std::errc() && end == text.data() + text.size() && std::isfinite(plain)) return plain;
  return std::nullopt;
}

// Evaluates a bound that is not a plain number. A result that does not convert to a number gives
// no bound, which compare_bounds turns into a failed check.
std::optional<double> eval_rule_bound(const model::Workbook& workbook, std::uint64_t sheet, CellRef at,
                                      CellRef anchor, std::string_view text) {
  // The evaluated temporary lives until the end of this statement, so to_number has to be called
  // here; keeping the reference from first_of for a later line would leave it dangling.
  const core::CellResult<double> n =
      first_of(eval_rule_formula(workbook, sheet, at, anchor, text)).to_number();
  if (!n.ok()) return std::nullopt;
  return n.value();
}

// Decides custom rules: a number other than zero, a true boolean or the text "true" in any letter
// case passes. Whatever is left, errors included, fails.
bool truthy(const Value& value) {
  const Value& v = first_of(value);
  if (v.is_number()) return *v.as_number() != 0.0;
  if (v.is_bool()) return *v.as_bool();
  if (const std::optional<std::string_view> text = v.as_text()) return core::equals_ascii_ci(*text, "TRUE");
  return false;
}

// Tests x against the evaluated bounds. A missing lower bound fails all operators, even NotEqual,
// so a rule whose formula errors rejects the entry. A missing upper bound matters to the two
// Between operators alone.
bool compare_bounds(double x, model::CfOperator op, std::optional<double> low, std::optional<double> high) {
  using enum model::CfOperator;
  if (!low) return false;
  switch (op) {
    case Between:
    case NotBetween: {
      if (!high) return false;
      // The bounds may come in either order and both ends count as inside: with 10 and 1 the range
      // is 1 to 10, so x = 10 passes Between and fails NotBetween.
      const double a = std::min(*low, *high);
      const double b = std::max(*low, *high);
      const bool inside = x >= a && x <= b;
      return op == Between ? inside : !inside;
    }
    case Equal:
      return x == *low;
    case NotEqual:
      return x != *low;
    case Greater:
      return x > *low;
    case Less:
      return x < *low;
    case GreaterOrEqual:
      return x >= *low;
    case LessOrEqual:
      return x <= *low;
  }
  // Reached only when op holds a value outside the cases above.
  return false;
}

// Cuts the text at commas, trims each piece and drops the empty ones: "a, b,,c" gives a, b and c.
std::vector<std::string> split_items(std::string_view source) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= source.size()) {
    // The clamp to the size stands in for npos when no comma is left. It makes start size + 1
    // after the last piece, which ends the loop; with npos, comma + 1 would wrap to 0 and the loop
    // would start over forever.
    const std::size_t comma = std::min(source.find(',', start), source.size());
    const std::string_view item = core::trim_white_space(source.substr(start, comma - start));
    if (!item.empty()) items.emplace_back(item);
    start = comma + 1;
  }
  return items;
}

// A quoted literal list's items; none when the source is a formula.
std::optional<std::vector<std::string>> literal_items(std::string_view source) {
  // Callers pass the source already trimmed, so the quote test can look at the very first
  // character.
  if (!source.empty() && source.front() == '"') {
    std::string_view inner = source;
    if (inner.size() >= 2 && inner.back() == '"') inner = inner.substr(1, inner.size() - 2);
    std::string text;
    // Inside the quotes a doubled quote stands for one: a""b becomes a"b. Commas are split
    // afterwards, so a quote does not shield them.
    for (std::size_t i = 0; i < inner.size(); ++i) {
      text += inner[i];
      if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
    }
    return split_items(text);
  }
  // Unquoted text counts as a list only when it fails to parse as a formula. When it does parse,
  // the empty result tells the callers to resolve or evaluate it instead.
  if (!formula::parse_formula(source).ok()) return split_items(source);
  return std::nullopt;
}

// Without an anchor from the ranges the checked cell stands in for it, so the formula is
// translated from a cell to itself and its references do not shift.
CellRef rule_anchor(const model::Validation& rule, CellRef at) {
  return ranges_anchor(rule.ranges).value_or(at);
}

// Formats the value with the number format of the cell at that position, so a list item reads as
// its source cell does.
std::string shown_text(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                       std::uint32_t col, const Value& value) {
  return model::format_with_code(value, workbook.styles.get(sheet.style_at(row, col)).num_fmt.code(),
                                 workbook)
      .text;
}

}  // namespace

// Follows names by calling itself with depth + 1, starting from 0 in list_item_texts. The depth
// limit also ends names that refer to each other in a circle. Anything but a reference or a name
// gives no range, and the caller then evaluates the source.
std::optional<std::pair<std::uint64_t, RangeRef>> resolve_list_reference(const model::Workbook& workbook,
                                                                         std::uint64_t sheet,
                                                                         std::string_view text, int depth) {
  if (depth > kMaxListNameDepth) return std::nullopt;
  formula::ParseResult<formula::Expr> parsed = formula::parse_formula(text);
  if (!parsed.ok()) return std::nullopt;
  const formula::Expr* expr = &parsed.value();
  // Looks through one pair of outer parentheses. From here expr points into parsed, which must
  // stay alive until the function returns.
  if (const formula::ParenNode* paren = expr->get_if<formula::ParenNode>();
      paren != nullptr && paren->inner) {
    expr = paren->inner.get();
  }
  if (const formula::RefExpr* ref = expr->get_if<formula::RefExpr>()) {
    // A reference across several sheets has no single sheet to return.
    if (ref->sheet.is_span()) return std::nullopt;
    // A reference without a sheet name stays on the sheet passed in; a sheet name the workbook
    // does not know gives no range.
    std::uint64_t target = sheet;
    if (const std::optional<std::string_view> name = ref->sheet.single_name()) {
      const std::optional<std::size_t> found = workbook.sheet_index_by_name(*name);
      if (!found) return std::nullopt;
      target = *found;
    }
    return std::pair{target, ref->to_range()};
  }
  if (const formula::NameNode* name = expr->get_if<formula::NameNode>()) {
    const model::DefinedName* defined = workbook.defined_name(name->name, sheet);
    if (defined == nullptr) return std::nullopt;
    std::string_view formula = defined->formula;
    // The formula is handed to the parser without its leading equals sign.
    if (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
    // The same sheet is passed on, so an unqualified reference inside the name's formula also
    // resolves on the rule's sheet.
    return resolve_list_reference(workbook, sheet, formula, depth + 1);
  }
  return std::nullopt;
}

// Gives the items as values for comparison. Literal items become text even when they look like
// numbers; other sources are evaluated for the given cell.
std::vector<Value> list_item_values(const model::Workbook& workbook, std::uint64_t sheet,
                                    const model::Validation& rule, std::uint32_t row, std::uint32_t col) {
  const std::string_view source = core::trim_white_space(rule.f1);
  std::vector<Value> out;
  if (std::optional<std::vector<std::string>> items = literal_items(source)) {
    for (const std::string& item : *items) out.push_back(Value::text(item));
    return out;
  }
  const CellRef at{row, col};
  const Value result = eval_rule_formula(workbook, sheet, at, rule_anchor(rule, at), source);
  if (const core::Array* array = result.as_array()) {
    // Empty elements are dropped but errors within an array stay in the list, whereas a lone error
    // result below gives no items.
    for (const Value& v : array->values()) {
      if (!v.is_empty()) out.push_back(v);
    }
  } else if (!result.is_empty() && !result.is_error()) {
    out.push_back(result);
  }
  return out;
}

std::vector<std::string> list_item_texts(const model::Workbook& workbook, std::uint64_t sheet,
                                         const model::Validation& rule, std::uint32_t row,
                                         std::uint32_t col) {
  const std::string_view source = core::trim_white_space(rule.f1);
  if (std::optional<std::vector<std::string>> items = literal_items(source)) return std::move(*items);
  const CellRef at{row, col};
  // Relative references must be moved before they are resolved: with the anchor in A1, a source of
  // C1:C3 becomes C2:C4 for cell A2.
  const std::string moved = translate_formula_text(source, rule_anchor(rule, at), at);
  std::vector<std::string> out;
  const auto ref = resolve_list_reference(workbook, sheet, moved, 0);
  const model::Sheet* target = ref ? workbook.sheet(ref->first) : nullptr;
  if (target != nullptr && ref->second.cell_count() <= kMaxListReferenceCells) {
    for (const CellRef pos : ref->second.cells()) {
      const Value value = target->value_at(pos.row, pos.col);
      if (value.is_empty()) continue;
      std::string text = shown_text(workbook, *target, pos.row, pos.col, value);
      if (!text.empty()) out.push_back(std::move(text));
    }
    return out;
  }
  // Taken when the source is no plain reference, its sheet is not there or its range is over the
  // cell limit.
  for (const Value& v : list_item_values(workbook, sheet, rule, row, col)) {
    std::string text = v.to_text();
    if (!text.empty()) out.push_back(std::move(text));
  }
  return out;
}

// Tests the entry against this one rule, without asking whether the rule covers the cell or shows
// an error; validate_input_at settles both first. An unknown sheet or the kind Any counts as a
// pass.
std::optional<ValidationFailure> check_validation(const model::Workbook& workbook, std::uint64_t sheet,
                                                  std::uint32_t row, std::uint32_t col,
                                                  const model::Validation& rule, std::string_view entry) {
  using enum model::ValidationKind;
  const model::Sheet* s = workbook.sheet(sheet);
  if (s == nullptr || rule.kind == Any) return std::nullopt;
  if (entry.empty() && rule.allow_blank) return std::nullopt;
  // Parsing with the workbook's date system and region lets a typed date or regional number be
  // compared as a value. The raw entry is still needed below for list texts and text length.
  const Value candidate = core::parse_typed_input(entry, workbook.date_system, workbook.region).value;
  // Formulas see the entry in its cell: a copy of the workbook holds it
  // when it differs from what the cell shows now (the copy shares every
  // other sheet).
  std::optional<model::Workbook> copy;
  const bool differs = !(s->value_at(row, col) == candidate);
  // Makes the copy on first use and keeps it, so two formula bounds share one copy and two plain
  // numbers need none. The placed cell takes over the style of the cell it replaces.
  auto in_workbook = [&]() -> const model::Workbook& {
    if (!differs) return workbook;
    if (!copy) {
      copy = workbook.duplicate();
      model::Cell cell = model::Cell::from_value(candidate);
      cell.style = s->style_at(row, col);
      copy->sheet_mut(sheet)->set_cell(row, col, std::move(cell));
    }
    return *copy;
  };
  const CellRef at{row, col};
  const CellRef anchor = rule_anchor(rule, at);
  auto bound = [&](const std::string& text) {
    if (std::optional<double> plain = plain_number(text)) return plain;
    return eval_rule_bound(in_workbook(), sheet, at, anchor, text);
  };
  bool pass = false;
  switch (rule.kind) {
    case List: {
      // The exact shown text is tried first, then the values. If a source cell shows "50%", typing
      // 0.5 misses the text but matches the value 0.5. Items are read from the workbook as it
      // stands, without the entry.
      const std::vector<std::string> texts = list_item_texts(workbook, sheet, rule, row, col);
      pass = std::find(texts.begin(), texts.end(), entry) != texts.end();
      if (!pass) {
        for (const Value& item : list_item_values(workbook, sheet, rule, row, col)) {
          if (item == candidate || item.to_text() == entry) {
            pass = true;
            break;
          }
        }
      }
      break;
    }
    case TextLength: {
      std::size_t length = 0;
      // Each decode moves pos past one code point, so the length counts code points, not bytes: a
      // precomposed é takes two bytes and counts as 1.
      for (std::size_t pos = 0; pos < entry.size(); ++length) core::decode_utf8(entry, pos);
      pass = compare_bounds(static_cast<double>(length), rule.op, bound(rule.f1),
                            rule.f2 ? bound(*rule.f2) : std::nullopt);
      break;
    }
    case Custom:
      pass = truthy(eval_rule_formula(in_workbook(), sheet, at, anchor, rule.f1));
      break;
    default: {
      const std::optional<double> number = candidate.as_number();
      // Leaving the switch here keeps pass false, so an entry that is not a number fails, and so
      // does 2.5 under Whole, since its truncated value 2 differs.
      if (!number || (rule.kind == Whole && std::trunc(*number) != *number)) break;
      pass = compare_bounds(*number, rule.op, bound(rule.f1), rule.f2 ? bound(*rule.f2) : std::nullopt);
      break;
    }
  }
  if (pass) return std::nullopt;
  // The failure carries its own copy of the rule and does not depend on the workbook staying
  // alive.
  return ValidationFailure{rule, std::string(rule.shown_error_message())};
}

std::optional<ValidationFailure> validate_input_at(const model::Workbook& workbook, std::uint64_t sheet,
                                                   std::uint32_t row, std::uint32_t col,
                                                   std::string_view entry) {
  const model::Sheet* s = workbook.sheet(sheet);
  if (s == nullptr) return std::nullopt;
  for (const model::Validation& rule : s->validations) {
    if (!rule.covers(row, col)) continue;
    // A covering rule with its error switched off accepts the entry outright; later rules over the
    // same cell are not tried.
    if (!rule.show_error) return std::nullopt;
    return check_validation(workbook, sheet, row, col, rule, entry);
  }
  return std::nullopt;
}

}  // namespace tabloom::engine
