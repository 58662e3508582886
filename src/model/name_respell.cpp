// Respelling of defined-name references in the formulas of a workbook.
#include "model/name_respell.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "formula/ast.h"
#include "formula/parser.h"
#include "formula/printer.h"
#include "model/workbook.h"

namespace tabloom::model {

namespace {

using Spellings = std::unordered_map<std::string, std::string>;  // lower-cased -> as defined

// The spelling a name node should have: the defined name's, keeping a sheet
// prefix as written; none when the node is already spelt that way.
std::optional<std::string> respelt(const std::string& written, const Spellings& spellings) {
  // The last '!' ends the sheet prefix: "Sheet1!rate" has start 7, so "rate" is looked up and
  // "Sheet1!" is put back unchanged.
  const std::size_t bang = written.rfind('!');
  const std::size_t start = bang == std::string::npos ? 0 : bang + 1;
  auto found = spellings.find(core::to_ascii_lower(std::string_view(written).substr(start)));
  if (found == spellings.end() || written.compare(start, std::string::npos, found->second) == 0) return std::nullopt;
  return written.substr(0, start) + found->second;
}

// The tree with its name nodes respelt, or none when nothing changes.
std::optional<formula::Expr> respell_tree(const formula::Expr& tree, const Spellings& spellings) {
  // A first pass only reads, so a tree that needs no change is never cloned. The second pass edits
  // the clone, and the tree passed in stays as it was.
  bool needed = false;
  tree.walk([&](const formula::Expr& node) {
    if (const auto* name = node.get_if<formula::NameNode>(); name && respelt(name->name, spellings)) needed = true;
  });
  if (!needed) return std::nullopt;
  formula::Expr copy = tree.clone_tree();
  copy.walk_mut([&](formula::Expr& node) {
    if (auto* name = node.get_if<formula::NameNode>()) {
      if (std::optional<std::string> spelt = respelt(name->name, spellings)) name->name = std::move(*spelt);
    }
  });
  return copy;
}

}  // namespace

void respell_defined_name_refs(Workbook& workbook) {
  if (workbook.names.empty()) return;
  Spellings spellings;
  // emplace keeps the first entry, so of names that differ only in ASCII case, such as "Rate" and
  // "RATE", the earlier one sets the spelling.
  for (const DefinedName& name : workbook.names) spellings.emplace(core::to_ascii_lower(name.name), name.name);

  for (DefinedName& name : workbook.names) {
    std::string_view text = name.formula;
    if (!text.empty() && text.front() == '=') text.remove_prefix(1);
    auto parsed = formula::parse_formula(text);
    // A formula that does not parse keeps its text. One that parses is printed again only if a
    // name node changed, so the others keep their exact wording.
    if (!parsed.ok()) continue;
    if (std::optional<formula::Expr> changed = respell_tree(parsed.value(), spellings))
      name.formula = formula::print_formula(*changed);
  }

  for (std::size_t s = 0; s < workbook.sheet_count(); ++s) {
    // Formulas are shared between cells: each distinct one is looked at once.
    std::unordered_map<const SavedFormula*, FormulaRef> done;
    // Changes are gathered first and applied after the walk. The cells are thus not altered while
    // iterated, and the formulas whose addresses key `done` stay alive.
    std::vector<std::pair<core::CellRef, FormulaRef>> changes;
    for (const auto& entry : workbook.sheet(s)->cells.iter()) {
      const FormulaRef& formula = entry.cell.formula();
      if (!formula) continue;
      // The slot starts empty, and an empty slot also records "looked at, nothing to change", so
      // later cells with the same formula skip the tree walk.
      auto [slot, fresh] = done.try_emplace(formula.get());
      if (fresh) {
        ExprRef tree = formula->expr_view();
        if (!tree) continue;
        if (std::optional<formula::Expr> changed = respell_tree(*tree, spellings)) {
          SavedFormula respelt_formula = SavedFormula::with_expr(*formula, std::move(*changed))
                                             .with_flags(formula->array(), formula->legacy_implicit());
          // Cells that shared the old formula share this one too. The array and legacy flags are
          // carried over from the original.
          slot->second = std::make_shared<const SavedFormula>(std::move(respelt_formula));
        }
      }
      if (slot->second) changes.emplace_back(entry.pos, slot->second);
    }
    // A sheet without changes is left before sheet_mut, so it is never requested for writing.
    if (changes.empty()) continue;
    Sheet* sheet = workbook.sheet_mut(s);
    for (auto& [pos, formula] : changes) {
      if (std::optional<CellMut> cell = sheet->cells.get_mut(pos.row, pos.col)) cell->set_formula(std::move(formula));
    }
  }
}

}  // namespace tabloom::model
