// The workbook-wide walk over formula sites, and the reference adjustment of
// structural edits built on it.
#include "engine/structure/internal/ref_sites.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "core/unicode.h"
#include "engine/data/query/internal/query.h"
#include "formula/language.h"
#include "formula/parser.h"
#include "formula/printer.h"
#include "model/features.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;

// Rewrites the formulas held throughout a workbook when cells move or tables disappear. A text is
// parsed, its tree goes to a rewrite callback and the result is printed back; a callback returning
// none means nothing changed. For each sheet the changed cells and features are first collected
// from a read-only view, and a mutable sheet is requested only when something was found. The edit
// entry point combines this walk with drawing links and saved queries, while table invalidation
// uses the walk alone.
std::optional<std::string> rewrite_formula_text(std::string_view text, std::string_view formula_sheet,
                                                TreeRewrite rewrite) {
  formula::ParseResult<formula::Expr> tree = formula::parse_formula(text);
  // Text that doesn't parse as a formula is left as it stands, not treated as an error.
  if (!tree.ok()) return std::nullopt;
  std::optional<formula::Expr> changed = rewrite(tree.value(), RefSite{formula_sheet, std::nullopt});
  if (!changed) return std::nullopt;
  // The printed tree has no leading "=", so it is put back just when the old text had one.
  std::string out = text.starts_with('=') ? "=" : "";
  formula::write_formula(*changed, out);
  // A tree reported as changed can still print the same; calling that unchanged avoids a needless
  // write to the sheet.
  if (out == text) return std::nullopt;
  return out;
}

namespace {

// Rewrites one optional or plain text in place; true when it changed.
bool rewrite_in_place(std::string& text, std::string_view sheet, TreeRewrite rewrite) {
  std::optional<std::string> out = rewrite_formula_text(text, sheet, rewrite);
  if (!out) return false;
  text = std::move(*out);
  return true;
}

bool rewrite_in_place(std::optional<std::string>& text, std::string_view sheet, TreeRewrite rewrite) {
  // An absent text has nothing to rewrite and counts as unchanged.
  return text && rewrite_in_place(*text, sheet, rewrite);
}

// A link target naming a place ("#Sheet2!B5", "Sheet2!B5") rewritten; none
// when it names no reference or nothing changed. A place that is gone reads
// #REF! and keeps no second "#".
std::optional<std::string> rewrite_link_place(std::string_view target, std::string_view sheet,
                                              TreeRewrite rewrite) {
  // Leading "#" signs are set aside, as the parser wants the bare reference: "#Sheet2!B5" is
  // rewritten as "Sheet2!B5" and, with a row inserted above, comes back as "#Sheet2!B6". A target
  // made of "#" alone names no place.
  const std::size_t hashes = target.find_first_not_of('#');
  if (hashes == std::string_view::npos) return std::nullopt;
  std::string place(target.substr(hashes));
  if (!rewrite_in_place(place, sheet, rewrite)) return std::nullopt;
  return place.starts_with('#') ? place : std::string(target.substr(0, hashes)) + place;
}

// Shapes' and pictures' links to places of the workbook, for structural
// edits (a rename keeps its own rule for them).
void rewrite_drawing_links(model::Workbook& workbook, TreeRewrite rewrite) {
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    const model::Sheet& sheet = *workbook.sheet(i);
    auto target_of = [&](const std::optional<model::DrawingHyperlink>& link) -> std::optional<std::string> {
      // External links and links without a target don't point into the workbook's cells.
      if (!link || link->external || !link->target) return std::nullopt;
      return rewrite_link_place(*link->target, sheet.name, rewrite);
    };
    // Results are kept by index, since the mutable sheet requested below need not be the object
    // being read here.
    std::vector<std::pair<std::size_t, std::string>> shapes, images;
    for (std::size_t k = 0; k < sheet.shapes.size(); ++k) {
      if (std::optional<std::string> t = target_of(sheet.shapes[k].hyperlink))
        shapes.emplace_back(k, std::move(*t));
    }
    for (std::size_t k = 0; k < sheet.images.size(); ++k) {
      if (std::optional<std::string> t = target_of(sheet.images[k].hyperlink))
        images.emplace_back(k, std::move(*t));
    }
    if (shapes.empty() && images.empty()) continue;
    model::Sheet& out = *workbook.sheet_mut(i);
    for (auto& [k, t] : shapes) out.shapes[k].hyperlink->target = std::move(t);
    for (auto& [k, t] : images) out.images[k].hyperlink->target = std::move(t);
  }
}

// True when the whole text is a single name, such as Sales; a reference like Sheet1!A1 is
// something else.
bool is_bare_name(std::string_view text) {
  formula::ParseResult<formula::Expr> tree = formula::parse_formula(text);
  return tree.ok() && tree.value().get_if<formula::NameNode>() != nullptr;
}

bool rewrite_value_kind(model::CfValueKind& kind, std::string_view sheet, TreeRewrite rewrite) {
  // A threshold of another kind has no formula in use, so it is passed over.
  return kind.kind == model::CfValueKind::Kind::Formula && rewrite_in_place(kind.formula, sheet, rewrite);
}

// The formula texts of one conditional-format rule.
bool rewrite_cf_rule(model::CfRule& rule, std::string_view sheet, TreeRewrite rewrite) {
  // `|=` evaluates its right side even when `changed` is already true. A short-circuiting `||`
  // would leave the second operand or the later stops unrewritten.
  bool changed = false;
  if (auto* cell_is = std::get_if<model::cf::CellIs>(&rule.v)) {
    changed |= rewrite_in_place(cell_is->a, sheet, rewrite);
    changed |= rewrite_in_place(cell_is->b, sheet, rewrite);
  } else if (auto* expr = std::get_if<model::cf::Expression>(&rule.v)) {
    changed |= rewrite_in_place(expr->formula, sheet, rewrite);
  } else if (auto* scale = std::get_if<model::cf::ColorScale>(&rule.v)) {
    for (model::CfColorStop& stop : scale->stops) changed |= rewrite_value_kind(stop.first, sheet, rewrite);
  } else if (auto* bar = std::get_if<model::cf::DataBar>(&rule.v)) {
    changed |= rewrite_value_kind(bar->min, sheet, rewrite);
    changed |= rewrite_value_kind(bar->max, sheet, rewrite);
  } else if (auto* icons = std::get_if<model::cf::IconSet>(&rule.v)) {
    for (model::CfValueKind& t : icons->thresholds) changed |= rewrite_value_kind(t, sheet, rewrite);
  }
  return changed;
}

// Copies of the elements that `edit_one` changed, with their indexes.
template <class T, class Edit>
std::vector<std::pair<std::size_t, T>> changed_copies(const std::vector<T>& items, Edit&& edit_one) {
  std::vector<std::pair<std::size_t, T>> out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The edit works on a copy, so the items of the read-only sheet stay untouched, and copies
    // that didn't change are dropped.
    T copy = items[i];
    if (edit_one(copy)) out.emplace_back(i, std::move(copy));
  }
  return out;
}

template <class T>
void store_copies(std::vector<T>& items, std::vector<std::pair<std::size_t, T>>& copies) {
  for (auto& [i, item] : copies) items[i] = std::move(item);
}

// The rewritten parts of one sheet, waiting to be stored. Features are keyed by their index and
// cells and links by position, so the sheet must not gain, lose or reorder items between
// collecting and storing.
struct SheetChanges {
  std::vector<std::pair<CellRef, model::FormulaRef>> cells;
  std::vector<std::pair<std::size_t, model::Shape>> shapes;
  std::vector<std::pair<std::size_t, model::CondFormat>> cond_formats;
  std::vector<std::pair<std::size_t, model::Validation>> validations;
  std::vector<std::pair<std::size_t, model::Table>> tables;
  std::vector<std::pair<std::size_t, model::Chart>> charts;
  std::vector<std::pair<std::size_t, model::Sparkline>> sparklines;
  std::vector<std::pair<std::size_t, model::PivotTable>> pivots;
  std::vector<std::pair<CellRef, std::string>> link_targets;

  // Decides whether the sheet is opened for writing at all, so a new list added to this struct has
  // to be tested here too.
  bool empty() const {
    return cells.empty() && shapes.empty() && cond_formats.empty() && validations.empty() && tables.empty() &&
           charts.empty() && sparklines.empty() && pivots.empty() && link_targets.empty();
  }
};

std::vector<std::pair<CellRef, model::FormulaRef>> changed_formula_cells(const model::Sheet& sheet,
                                                                         TreeRewrite rewrite,
                                                                         const formula::RefEdit* array_edit,
                                                                         bool per_cell) {
  std::vector<std::pair<CellRef, model::FormulaRef>> out;
  // Cells sharing one stored formula without array range share its rewrite.
  std::unordered_map<const model::SavedFormula*, model::FormulaRef> done;
  sheet.cells.for_each_formula([&](const model::CellEntry& e) {
    const model::FormulaRef& ref = e.cell.formula();
    const model::SavedFormula& old = *ref;
    // Sharing is given up for array formulas, whose own range may change, and when `per_cell` asks
    // for a result that depends on the cell's position.
    const bool shared = !old.array() && !per_cell;
    if (shared) {
      if (auto it = done.find(&old); it != done.end()) {
        // A null entry records that this formula was seen and didn't change, which spares a second
        // rewrite for the other cells sharing it.
        if (it->second) out.emplace_back(e.pos, it->second);
        return;
      }
    }
    std::optional<formula::Expr> changed;
    // A formula without a tree can't be rewritten, but its array range is still adjusted below.
    if (model::ExprRef tree = old.expr_view()) changed = rewrite(*tree, RefSite{sheet.name, e.pos});
    std::optional<RangeRef> array = old.array();
    // The range an array formula fills isn't part of its expression, so it needs an adjustment of
    // its own. It can change while the tree doesn't, which is why both are tested.
    if (array_edit && array) array = formula::adjust_range(*array, *array_edit);
    model::FormulaRef next;
    if (changed || array != old.array()) {
      // Built as a new object, because the old one may be shared by other cells. The array range
      // and the legacy implicit flag are set explicitly afterwards, so a new tree doesn't lose
      // them.
      model::SavedFormula f = changed ? model::SavedFormula::with_expr(old, std::move(*changed)) : old;
      f = f.with_array(array);
      f = f.with_legacy_implicit(old.legacy_implicit());
      next = std::make_shared<const model::SavedFormula>(std::move(f));
      out.emplace_back(e.pos, next);
    }
    // Stored even when `next` is null, so that an unchanged formula is remembered as well.
    if (shared) done.emplace(&old, next);
  });
  return out;
}

SheetChanges sheet_changes(const model::Sheet& sheet, TreeRewrite rewrite, const formula::RefEdit* array_edit,
                           bool per_cell) {
  const std::string_view name = sheet.name;
  SheetChanges c;
  c.cells = changed_formula_cells(sheet, rewrite, array_edit, per_cell);
  c.shapes = changed_copies(sheet.shapes,
                            [&](model::Shape& s) { return rewrite_in_place(s.text_link, name, rewrite); });
  c.cond_formats = changed_copies(
      sheet.cond_formats, [&](model::CondFormat& f) { return rewrite_rule_formulas(f, name, rewrite); });
  c.validations = changed_copies(
      sheet.validations, [&](model::Validation& v) { return rewrite_rule_formulas(v, name, rewrite); });
  c.tables = changed_copies(sheet.tables, [&](model::Table& t) {
    bool any = false;
    for (model::TableColumn& col : t.columns) {
      any |= rewrite_in_place(col.formula, name, rewrite);
      // The totals label holds a formula only for a custom total; for the other functions it is
      // left alone.
      if (col.totals == model::TotalsFn::Custom) any |= rewrite_in_place(col.totals_label, name, rewrite);
    }
    return any;
  });
  c.charts = changed_copies(sheet.charts, [&](model::Chart& chart) {
    bool any = rewrite_in_place(chart.source, name, rewrite);
    for (model::Series& s : chart.series) {
      // A series name that reads as a bare name is a literal title, not a reference.
      if (s.name && !is_bare_name(*s.name)) any |= rewrite_in_place(s.name, name, rewrite);
      any |= rewrite_in_place(s.values, name, rewrite);
      any |= rewrite_in_place(s.categories, name, rewrite);
      any |= rewrite_in_place(s.bubble_sizes, name, rewrite);
    }
    return any;
  });
  c.sparklines = changed_copies(
      sheet.sparklines, [&](model::Sparkline& s) { return rewrite_in_place(s.source, name, rewrite); });
  c.pivots = changed_copies(sheet.pivots,
                            [&](model::PivotTable& p) { return rewrite_in_place(p.source, name, rewrite); });
  // A cell's link to a place in the workbook ("#Sheet2!B5") points where its cells went.
  for (const auto& [pos, link] : sheet.hyperlinks) {
    // An external target isn't a place in this workbook, even if its text could be parsed as a
    // reference.
    if (link.external) continue;
    if (std::optional<std::string> target = rewrite_link_place(link.target, name, rewrite)) {
      c.link_targets.emplace_back(pos, std::move(*target));
    }
  }
  return c;
}

}  // namespace

bool rewrite_rule_formulas(model::CondFormat& format, std::string_view sheet, TreeRewrite rewrite) {
  return rewrite_cf_rule(format.rule, sheet, rewrite);
}

bool rewrite_rule_formulas(model::Validation& validation, std::string_view sheet, TreeRewrite rewrite) {
  // Both formulas are rewritten before the results are combined; `||` on the calls themselves
  // would skip `f2` whenever `f1` changed.
  const bool a = rewrite_in_place(validation.f1, sheet, rewrite);
  const bool b = rewrite_in_place(validation.f2, sheet, rewrite);
  return a || b;
}

void rewrite_workbook_references(model::Workbook& workbook, TreeRewrite rewrite,
                                 std::optional<ArrayRangeEdit> arrays, bool per_cell) {
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    const model::Sheet& sheet = *workbook.sheet(i);
    // Array ranges lie on their own sheet, so they move only on the sheet being edited. References
    // are rewritten on every sheet, since a formula anywhere may point at the edited one.
    const bool edited = arrays && formula::names_equal_ignore_case(sheet.name, arrays->sheet);
    SheetChanges c = sheet_changes(sheet, rewrite, edited ? arrays->edit : nullptr, per_cell);
    if (c.empty()) continue;
    // From here on writing goes through `out`; the changes were collected beforehand and no longer
    // need the read-only sheet.
    model::Sheet& out = *workbook.sheet_mut(i);
    for (auto& [pos, f] : c.cells) {
      // A position without a cell in the store is skipped.
      if (std::optional<model::CellMut> cell = out.cells.get_mut(pos.row, pos.col))
        cell->set_formula(std::move(f));
    }
    store_copies(out.shapes, c.shapes);
    store_copies(out.cond_formats, c.cond_formats);
    store_copies(out.validations, c.validations);
    store_copies(out.tables, c.tables);
    store_copies(out.charts, c.charts);
    store_copies(out.sparklines, c.sparklines);
    store_copies(out.pivots, c.pivots);
    for (auto& [pos, target] : c.link_targets) out.hyperlinks[pos].target = std::move(target);
  }
  // Defined names sit on the workbook rather than on a sheet, so the loop above doesn't reach
  // them.
  for (model::DefinedName& name : workbook.names) rewrite_in_place(name.formula, "", rewrite);
}

std::vector<std::string> table_names(const model::Sheet& sheet) {
  std::vector<std::string> out;
  for (const model::Table& t : sheet.tables) out.push_back(t.name);
  return out;
}

// Names are compared without regard to ASCII case, so a table whose name differs only in case
// counts as kept. The result keeps the order of `before`.
std::vector<std::string> vanished_tables(const std::vector<std::string>& before, const model::Sheet& after) {
  std::vector<std::string> out;
  for (const std::string& name : before) {
    const bool kept = std::any_of(after.tables.begin(), after.tables.end(),
                                  [&](const model::Table& t) { return core::equals_ascii_ci(t.name, name); });
    if (!kept) out.push_back(name);
  }
  return out;
}

void invalidate_table_references(model::Workbook& workbook, const std::vector<std::string>& tables) {
  // With no table gone there is nothing to look for, and the walk over the workbook is spared.
  if (tables.empty()) return;
  auto names_gone = [&](const formula::StructuredRef& ref) {
    return std::any_of(tables.begin(), tables.end(),
                       [&](const std::string& t) { return core::equals_ascii_ci(ref.table, t); });
  };
  auto rewrite = [&](const formula::Expr& tree, const RefSite&) -> std::optional<formula::Expr> {
    // A first read-only pass finds out whether the tree names a lost table, so that only formulas
    // with a hit are cloned.
    bool hit = false;
    tree.walk([&](const formula::Expr& e) {
      if (const auto* ref = e.get_if<formula::StructuredRef>()) hit = hit || names_gone(*ref);
    });
    if (!hit) return std::nullopt;
    return formula::Expr::rewrite(tree.clone_tree(), [&](formula::Expr e) {
      const auto* ref = e.get_if<formula::StructuredRef>();
      if (ref == nullptr || !names_gone(*ref)) return e;
      // The whole structured reference becomes a #REF! error, while the rest of the formula stays:
      // a sum over a lost table's column turns into a sum over #REF!.
      return formula::Expr(formula::Expr::Node(formula::ErrorNode{core::CellError::Ref}));
    });
  };
  // No array edit is passed, because losing a table moves no cells.
  rewrite_workbook_references(workbook, rewrite);
}

// Expects the cells and the sheet's features to be shifted already, since formula sites are
// visited at their new positions. `sheet_name` is the edited sheet, while `site.sheet` is the one
// holding the formula, which decides what an unqualified reference like B5 means.
void adjust_references_for_edit(model::Workbook& workbook, std::string_view sheet_name,
                                const formula::RefEdit& edit) {
  auto rewrite = [&](const formula::Expr& tree, const RefSite& site) {
    return formula::adjust_refs_for_insert_delete(tree, site.sheet, sheet_name, edit);
  };
  // A move to another place or sheet doesn't push array ranges along, so these are adjusted only
  // for insertions and deletions.
  const bool lines_or_cells = !std::holds_alternative<formula::MoveRange>(edit) &&
                              !std::holds_alternative<formula::MoveToSheet>(edit);
  std::optional<ArrayRangeEdit> arrays;
  // Holds a pointer to the caller's edit, which stays valid because it is used only during this
  // call.
  if (lines_or_cells) arrays = ArrayRangeEdit{sheet_name, &edit};
  rewrite_workbook_references(workbook, rewrite, arrays);
  // Drawing links and saved queries aren't covered by the walk above, so each gets a pass of its
  // own.
  rewrite_drawing_links(workbook, rewrite);
  adjust_saved_queries_for_edit(workbook, sheet_name, edit);
}

}  // namespace tabloom::engine
