// The workbook-wide reference rewrite for one structural edit of one sheet.
#include "engine/clipboard/paste_refs.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "formula/language.h"
#include "formula/parser.h"
#include "formula/printer.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;

namespace {

// apply_ref_edit passes one structural edit through the workbook sheet by sheet, then through the
// defined names. For each sheet it first gathers the new formulas and shape links from the
// read-only sheet, and writes them afterwards if there are any. Formula trees are adjusted
// directly, while links and names are text that is parsed, adjusted and printed again. Inserts and
// deletes also adjust array ranges on the edited sheet, which moves do not.
bool inserts_or_deletes(const formula::RefEdit& edit) {
  return !std::holds_alternative<formula::MoveRange>(edit) &&
         !std::holds_alternative<formula::MoveToSheet>(edit);
}

// The formula text rewritten for the edit, keeping a leading "="; none when
// it does not parse or nothing it refers to changes.
std::optional<std::string> rewritten_text(std::string_view text, std::string_view formula_sheet,
                                          std::string_view edited_sheet, const formula::RefEdit& edit) {
  formula::ParseResult<formula::Expr> tree = formula::parse_formula(text);
  if (!tree.ok()) return std::nullopt;
  std::optional<formula::Expr> changed =
      formula::adjust_refs_for_insert_delete(tree.value(), formula_sheet, edited_sheet, edit);
  if (!changed) return std::nullopt;
  // The printer's output replaces the whole text, so the leading "=" has to be put back.
  std::string out = text.starts_with('=') ? "=" : "";
  formula::write_formula(*changed, out);
  return out;
}

// One pending replacement. Gathering these first keeps the cells unmodified while they are being
// iterated.
struct FormulaChange {
  CellRef pos;
  model::FormulaRef formula;
};

// The cells of one sheet whose formula or array range the edit changes.
std::vector<FormulaChange> formula_changes(const model::Sheet& sheet, bool edited,
                                           std::string_view edited_sheet, const formula::RefEdit& edit) {
  std::vector<FormulaChange> out;
  // An array range lies on the formula's own sheet, so an edit of another sheet cannot shift it.
  const bool adjust_arrays = edited && inserts_or_deletes(edit);
  for (const model::CellEntry& e : sheet.cells.iter()) {
    if (!e.cell.has_formula()) continue;
    const model::SavedFormula& old = *e.cell.formula();
    std::optional<formula::Expr> changed;
    if (model::ExprRef tree = old.expr_view()) {
      changed = formula::adjust_refs_for_insert_delete(*tree, sheet.name, edited_sheet, edit);
    }
    std::optional<RangeRef> array = old.array;
    if (adjust_arrays && array) array = formula::adjust_range(*array, edit);
    // An untouched formula is left out, and a sheet with no changes at all is later skipped.
    if (!changed && array == old.array) continue;
    // Either part may have changed alone: the tree is replaced if a reference moved, otherwise the
    // old formula is copied and just its array range differs.
    model::SavedFormula next = changed ? model::SavedFormula::with_expr(old, std::move(*changed)) : old;
    next.array = array;
    next.legacy_implicit = old.legacy_implicit;
    out.push_back({e.pos, std::make_shared<const model::SavedFormula>(std::move(next))});
  }
  return out;
}

}  // namespace

void apply_ref_edit(model::Workbook& workbook, std::string_view sheet_name, const formula::RefEdit& edit) {
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    const model::Sheet& sheet = *workbook.sheet(i);
    // Sheet names are compared without regard to case, so an edit of "data" applies to the sheet
    // "Data".
    const bool edited = formula::names_equal_ignore_case(sheet.name, sheet_name);
    std::vector<FormulaChange> changes = formula_changes(sheet, edited, sheet_name, edit);
    std::vector<std::pair<std::size_t, std::string>> links;
    for (std::size_t k = 0; k < sheet.shapes.size(); ++k) {
      const std::optional<std::string>& link = sheet.shapes[k].text_link;
      if (!link) continue;
      if (std::optional<std::string> text = rewritten_text(*link, sheet.name, sheet_name, edit)) {
        links.emplace_back(k, std::move(*text));
      }
    }
    if (changes.empty() && links.empty()) continue;
    // Writable access is requested after the check above, and from here on the writes go through
    // target, not through the read-only sheet.
    model::Sheet& target = *workbook.sheet_mut(i);
    for (FormulaChange& c : changes) {
      if (std::optional<model::CellMut> cell = target.cells.get_mut(c.pos.row, c.pos.col)) {
        cell->set_formula(std::move(c.formula));
      }
    }
    // k is the shape's index from the gathering loop; it still fits because no shape is added or
    // removed in between.
    for (auto& [k, text] : links) target.shapes[k].text_link = std::move(text);
  }
  for (model::DefinedName& name : workbook.names) {
    // Names are held by the workbook, so each is rewritten once, outside the sheet loop.
    if (std::optional<std::string> text = rewritten_text(name.formula, "", sheet_name, edit)) {
      name.formula = std::move(*text);
    }
  }
}

}  // namespace tabloom::engine
