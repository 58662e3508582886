// Defined-name rules, the scope argument and the rename of references.
#include "engine/names/internal/names.h"

#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/ascii.h"
#include "core/unicode.h"
#include "formula/ast.h"
#include "formula/parser.h"
#include "formula/printer.h"
#include "model/names.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Decides which texts may be defined names, reads the scope argument and carries a rename through
// the workbook's formulas. Labels are turned into names that must pass the same validity test as
// typed ones. A rename first works out which sheets see the renamed definition, then rewrites name
// nodes in the parsed formulas of definitions and cells. It stores the results only after the
// whole scan, and formulas without a matching node stay as they are.
bool name_char_allowed(char32_t cp) {
  return core::is_alphabetic(cp) || core::is_numeric(cp) || cp == U'.' || cp == U'?' || cp == U'\\' || cp == U'_';
}

// The part of a name node after any sheet prefix ("Sheet2!Rate" -> "Rate").
std::pair<std::string_view, std::string_view> split_prefix(std::string_view written) {
  // The last "!" is the separator, because a quoted sheet name may hold one itself: "'A!B'!Rate"
  // splits into "'A!B'" and "Rate".
  const std::size_t bang = written.rfind('!');
  if (bang == std::string_view::npos) return {{}, written};
  return {written.substr(0, bang), written.substr(bang + 1)};
}

// Removes the outer quotes and turns each doubled quote into one, so "'Q1 ''24'" becomes "Q1 '24".
// Text without quotes at both ends is returned as it is.
std::string unquoted_sheet(std::string_view prefix) {
  if (prefix.size() >= 2 && prefix.front() == '\'' && prefix.back() == '\'') {
    std::string out;
    prefix = prefix.substr(1, prefix.size() - 2);
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      out += prefix[i];
      if (prefix[i] == '\'' && i + 1 < prefix.size() && prefix[i + 1] == '\'') ++i;
    }
    return out;
  }
  return std::string(prefix);
}

// Holds what one rename needs to decide whether a name node means the renamed definition. It keeps
// a reference and views, so the workbook and both name strings must outlive it.
struct RenamePlan {
  const model::Workbook& workbook;
  std::string_view old_name;
  std::optional<std::uint64_t> scope;
  std::string_view new_name;
  std::set<std::uint64_t> local;  // sheets keeping a sheet-level name of the old spelling

  // A sheet-level rename concerns its own sheet only. A workbook-level one concerns every sheet
  // except those in `local`, where a sheet-level name of the same spelling hides the workbook's.
  bool affects(std::uint64_t sheet) const {
    return scope ? *scope == sheet : local.count(sheet) == 0;
  }
  // The node's new text, or none when the node does not mean the renamed name.
  std::optional<std::string> renamed(std::string_view written, std::optional<std::uint64_t> context) const {
    const auto [prefix, bare] = split_prefix(written);
    if (!same_defined_name(bare, old_name)) return std::nullopt;
    // An explicit sheet prefix overrides the sheet the formula belongs to; a prefix that names no
    // sheet here leaves the node alone.
    std::optional<std::uint64_t> sheet = context;
    if (!prefix.empty()) {
      const std::optional<std::size_t> index = workbook.sheet_index_by_name(unquoted_sheet(prefix));
      if (!index) return std::nullopt;
      sheet = *index;
    }
    // Without any sheet, as in a workbook-level definition with an unprefixed name, the node can
    // only mean a workbook-level name, so a sheet-level rename passes it by.
    if (sheet ? !affects(*sheet) : scope.has_value()) return std::nullopt;
    // The prefix is kept exactly as written: in "Sheet2!rate" the first 11 - 4 = 7 characters
    // stay, and renaming to "Tax" gives "Sheet2!Tax".
    return std::string(written.substr(0, written.size() - bare.size())) + std::string(new_name);
  }
  // Looks through the tree before cloning it, so a formula that doesn't use the name costs no
  // copy; none tells the caller to keep the original.
  std::optional<formula::Expr> rewrite(const formula::Expr& tree, std::optional<std::uint64_t> context) const {
    bool needed = false;
    tree.walk([&](const formula::Expr& node) {
      if (const auto* name = node.get_if<formula::NameNode>(); name && renamed(name->name, context)) needed = true;
    });
    if (!needed) return std::nullopt;
    formula::Expr copy = tree.clone_tree();
    copy.walk_mut([&](formula::Expr& node) {
      if (auto* name = node.get_if<formula::NameNode>()) {
        if (std::optional<std::string> text = renamed(name->name, context)) name->name = std::move(*text);
      }
    });
    return copy;
  }
};

}  // namespace

// Both parts are optional, so "R", "C", "RC", "r5" and "R1C1" all match, while "Rate" stops at its
// "a" and doesn't. Empty text is ruled out first, as it would otherwise match with nothing read.
bool is_r1c1_like_name(std::string_view text) {
  if (text.empty()) return false;
  std::size_t i = 0;
  if (text[i] == 'R' || text[i] == 'r') {
    ++i;
    while (i < text.size() && core::is_ascii_digit(text[i])) ++i;
  }
  if (i < text.size() && (text[i] == 'C' || text[i] == 'c')) {
    ++i;
    while (i < text.size() && core::is_ascii_digit(text[i])) ++i;
  }
  return i == text.size();
}

bool is_valid_defined_name(std::string_view text) {
  if (text.empty()) return false;
  std::size_t pos = 0;
  std::size_t count = 0;
  while (pos < text.size()) {
    const char32_t cp = core::decode_utf8(text, pos);
    if (count == 0 && !(core::is_alphabetic(cp) || cp == U'_' || cp == U'\\')) return false;
    if (!name_char_allowed(cp)) return false;
    // The limit counts code points, not bytes, so accented letters don't use it up faster.
    if (++count > kMaxDefinedNameChars) return false;
  }
  if (core::CellRef::parse_a1(text)) return false;
  return !is_r1c1_like_name(text);
}

// Characters other than letters, digits and "." become "_", one for each code point: "Q1 Sales"
// gives "Q1_Sales". If the result is not a valid name, a leading "_" is tried, which turns "2024"
// into "_2024" and "A1" into "_A1". A blank label, or one still too long, gives none.
std::optional<std::string> name_from_label(std::string_view label) {
  const std::string_view trimmed = core::trim_white_space(label);
  std::string out;
  std::size_t pos = 0;
  while (pos < trimmed.size()) {
    const char32_t cp = core::decode_utf8(trimmed, pos);
    if (core::is_alphabetic(cp) || core::is_numeric(cp) || cp == U'.') {
      core::append_utf8(out, cp);
    } else {
      out += '_';
    }
  }
  if (!out.empty() && !is_valid_defined_name(out)) out.insert(out.begin(), '_');
  if (!is_valid_defined_name(out)) return std::nullopt;
  return out;
}

bool same_defined_name(std::string_view a, std::string_view b) { return core::equals_ascii_ci(a, b); }

bool defines(const model::DefinedName& definition, std::string_view name, std::optional<std::uint64_t> scope) {
  return definition.scope == scope && same_defined_name(definition.name, name);
}

CommandResult<std::optional<std::uint64_t>> parse_scope_arg(const model::Workbook& workbook, const JsonValue* value,
                                                            std::string_view command_id) {
  if (value == nullptr || value->is_null()) return std::optional<std::uint64_t>();
  std::string sheet_name;
  if (value->is_string()) {
    // The match is exact, so a sheet that is itself called "Workbook" can be reached only through
    // the object form, {"sheet": "Workbook"}.
    if (value->as_string() == "Workbook") return std::optional<std::uint64_t>();
    sheet_name = value->as_string();
  } else if (value->is_object() && value->members().size() == 1) {
    const auto& [key, inner] = value->members().front();
    if (key != "sheet" || !inner.is_string()) {
      return CommandError::invalid_params(command_id, "scope object must have exactly one string field named `sheet`");
    }
    sheet_name = inner.as_string();
  } else {
    return CommandError::invalid_params(command_id,
                                        "scope must be null, `Workbook`, a sheet name, or {sheet: name}");
  }
  const std::optional<std::size_t> index = workbook.sheet_index_by_name(sheet_name);
  if (!index) return CommandError::invalid_params(command_id, "no such sheet `" + sheet_name + "`");
  return std::optional<std::uint64_t>(*index);
}

void rename_name_references(model::Workbook& workbook, std::string_view old_name, std::optional<std::uint64_t> scope,
                            std::string_view new_name) {
  RenamePlan plan{workbook, old_name, scope, new_name, {}};
  // Sheet-level names with the old spelling are gathered up front, hidden ones included, so that
  // `affects` can tell where an unprefixed name means something else.
  for (const model::DefinedName& d : workbook.names) {
    if (d.scope && same_defined_name(d.name, old_name)) plan.local.insert(*d.scope);
  }
  std::vector<std::pair<std::size_t, std::string>> renamed_definitions;
  for (std::size_t i = 0; i < workbook.names.size(); ++i) {
    const model::DefinedName& d = workbook.names[i];
    // Hidden definitions hold the workbook's own data and are not rewritten.
    if (d.hidden || (d.scope && !plan.affects(*d.scope))) continue;
    std::string_view text = d.formula;
    if (!text.empty() && text.front() == '=') text.remove_prefix(1);
    formula::ParseResult<formula::Expr> parsed = formula::parse_formula(text);
    // A definition whose text doesn't parse keeps that text unchanged.
    if (!parsed.ok()) continue;
    if (std::optional<formula::Expr> changed = plan.rewrite(parsed.value(), d.scope)) {
      renamed_definitions.emplace_back(i, formula::print_formula(*changed));
    }
  }
  // New formulas are collected here and written after the scan, so no cell store is changed while
  // it is being iterated.
  std::vector<std::pair<std::uint64_t, std::vector<std::pair<core::CellRef, model::FormulaRef>>>> sheet_changes;
  for (std::uint64_t s = 0; s < workbook.sheet_count(); ++s) {
    // Formulas are shared between cells: each distinct one is looked at once.
    std::unordered_map<const model::SavedFormula*, model::FormulaRef> done;
    std::vector<std::pair<core::CellRef, model::FormulaRef>> changes;
    for (const model::CellEntry& entry : workbook.sheet(s)->cells.iter()) {
      const model::FormulaRef& formula = entry.cell.formula();
      if (!formula) continue;
      // The entry starts out null and stays null when the formula needs no change, so later cells
      // sharing it skip the work. The map is made anew for each sheet because the same formula can
      // mean a different name on another sheet.
      auto [slot, fresh] = done.try_emplace(formula.get());
      if (fresh) {
        const model::ExprRef tree = formula->expr_view();
        if (!tree) continue;
        if (std::optional<formula::Expr> changed = plan.rewrite(*tree, s)) {
          model::SavedFormula next = model::SavedFormula::with_expr(*formula, std::move(*changed));
          // The array and legacy settings are carried over from the old formula, since only its
          // expression is meant to change.
          next = next.with_array(formula->array());
          next = next.with_legacy_implicit(formula->legacy_implicit());
          slot->second = std::make_shared<const model::SavedFormula>(std::move(next));
        }
      }
      // Cells that shared the old formula receive the same new object, so the sharing survives the
      // rename.
      if (slot->second) changes.emplace_back(entry.pos, slot->second);
    }
    if (!changes.empty()) sheet_changes.emplace_back(s, std::move(changes));
  }
  for (auto& [index, text] : renamed_definitions) workbook.names[index].formula = std::move(text);
  for (auto& [s, changes] : sheet_changes) {
    model::Sheet* sheet = workbook.sheet_mut(s);
    for (auto& [pos, formula] : changes) {
      if (std::optional<model::CellMut> cell = sheet->cells.get_mut(pos.row, pos.col)) {
        cell->set_formula(std::move(formula));
      }
    }
  }
}

}  // namespace tabloom::engine
