// Table upkeep: header texts to column names, unique names, and column
// renames carried into structured references.
#include "engine/edit/internal/tables_upkeep.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/once.h"
#include "core/unicode.h"
#include "model/display.h"
#include "formula/parser.h"
#include "formula/printer.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;

namespace {

// A header cell to bring in line, held as indexes into the workbook's sheets and the sheet's
// tables, not as pointers, because sheets are opened for writing between candidates.
struct TableCellCandidate {
  std::size_t sheet;
  std::size_t table;
  CellRef cell;
};

// One column rename to carry into formulas. `table` matches references that name their table;
// `sheet` and `range` match formulas inside the table that leave the name out.
struct Rename {
  std::string table;
  std::size_t sheet;
  RangeRef range;
  std::string old_name;
  std::string new_name;
};

// Lower-cased names in use in one table during one upkeep run, each with the
// column that holds it, and the next number to try after each base.
struct NameRegister {
  std::map<std::string, std::size_t> owner;
  // Keyed by the lower-cased base and kept across columns, so a long run of equal headers does not
  // retry numbers already given.
  std::map<std::string, std::uint64_t> next_number;
};

std::string lower(std::string_view text) { return core::to_lower_full(text); }

// The first table of the sheet whose header row holds the cell.
std::optional<std::size_t> header_table_at(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  for (std::size_t t = 0; t < sheet.tables.size(); ++t) {
    const std::optional<RangeRef> header = sheet.tables[t].header_range();
    if (header && header->contains(row, col)) return t;
  }
  return std::nullopt;
}

// With `every_header` the `changed` list is not read, as the header cells of all tables are
// visited instead. Cells outside any header row drop out, and a cell listed twice in `changed` is
// returned once.
std::vector<TableCellCandidate> find_candidates(const model::Workbook& workbook,
                                                std::span<const calc::CellKey> changed, bool every_header) {
  std::vector<TableCellCandidate> out;
  std::set<calc::CellKey> seen;
  auto consider = [&](std::size_t s, std::uint32_t row, std::uint32_t col) {
    const model::Sheet* sheet = workbook.sheet(s);
    if (sheet == nullptr || sheet->tables.empty()) return;
    const std::optional<std::size_t> t = header_table_at(*sheet, row, col);
    if (!t || !seen.insert(calc::CellKey{s, row, col}).second) return;
    out.push_back(TableCellCandidate{s, *t, CellRef{row, col}});
  };
  if (every_header) {
    for (std::size_t s = 0; s < workbook.sheet_count(); ++s) {
      for (const model::Table& table : workbook.sheet(s)->tables) {
        const std::optional<RangeRef> header = table.header_range();
        if (!header) continue;
        for (std::uint32_t c = header->start.col; c <= header->end.col; ++c)
          consider(s, header->start.row, c);
      }
    }
  } else {
    for (const calc::CellKey& k : changed) consider(k.sheet, k.row, k.col);
  }
  return out;
}

// When two columns already share a name, `emplace` leaves the first as its owner, so the later one
// can neither release nor reuse it in unique_name.
NameRegister seeded_register(const model::Table& table) {
  NameRegister reg;
  for (std::size_t j = 0; j < table.columns.size(); ++j) reg.owner.emplace(lower(table.columns[j].name), j);
  return reg;
}

// The name column j gets for the text: "Column" and j + 1 for a blank text,
// numbered past the names other columns hold.
std::string unique_name(NameRegister& reg, std::size_t j, std::string_view old_name, std::string_view text) {
  // The column's own old name is released first; otherwise a change of letter case alone, such as
  // "sales" to "Sales", would clash with itself and become "Sales2". The owner check keeps a
  // duplicate from releasing another column's name.
  if (auto it = reg.owner.find(lower(old_name)); it != reg.owner.end() && it->second == j) {
    reg.owner.erase(it);
  }
  const std::string base =
      core::trim_white_space(text).empty() ? "Column" + std::to_string(j + 1) : std::string(text);
  const std::string base_key = lower(base);
  std::string name = base;
  // The number is appended to the whole base and starts at 2: with "Sales" and "Sales2" taken, the
  // result is "Sales3". A blank third header whose "Column3" is taken becomes "Column32".
  while (reg.owner.count(lower(name)) != 0) {
    std::uint64_t& n = reg.next_number.try_emplace(base_key, 2).first->second;
    name = base + std::to_string(n++);
  }
  reg.owner[lower(name)] = j;
  return name;
}

// The text a header cell gives its column: a text value itself, else what
// the grid shows. A formula is evaluated here, since the upkeep runs before
// the edit is recalculated and a formula just typed has no value yet.
std::string header_text(const model::Workbook& workbook, std::size_t s, CellRef cell, bool& plain) {
  // `plain` comes back true only for a text value in a cell without a formula; sync_header_names
  // uses it to decide whether the cell must be overwritten with text.
  const model::Sheet& sheet = *workbook.sheet(s);
  const std::optional<model::CellView> stored = sheet.cell(cell);
  if (!stored || !stored->has_formula()) {
    const core::Value value = sheet.value_at(cell.row, cell.col);
    plain = value.is_text();
    if (plain) return std::string(value.text_value());
    return display_text(workbook, sheet, cell.row, cell.col);
  }
  plain = false;
  if (sheet.show_formulas && !formula_hidden(workbook, sheet, cell.row, cell.col)) {
    return "=" + stored->formula()->text();
  }
  // Without a parsed tree there is nothing to evaluate, so the stored value stands in.
  const model::ExprRef tree = stored->formula()->expr_view();
  const core::Value value =
      (tree == nullptr ? stored->value()
                       : calc::evaluate_formula_once(workbook, s, cell.row, cell.col, *tree))
          .to_scalar();
  if (value.is_text()) return std::string(value.text_value());
  return format_cell_value(workbook, value, workbook.styles.get(stored->style()).num_fmt.code());
}

// Header texts to column names; gives the renames that formulas must follow.
std::vector<Rename> sync_header_names(model::Workbook& workbook,
                                      const std::vector<TableCellCandidate>& candidates) {
  std::vector<Rename> renames;
  // Registers live for the whole run, one per table, so a later header sees the names just given
  // to earlier ones. A table whose visited headers are all unchanged never builds one.
  std::map<std::pair<std::size_t, std::size_t>, NameRegister> registers;
  for (const TableCellCandidate& c : candidates) {
    const model::Sheet& sheet = *workbook.sheet(c.sheet);
    const model::Table& table = sheet.tables[c.table];
    const std::size_t j = c.cell.col - table.header_range()->start.col;
    // A header range wider than the column list has cells with no column record to rename.
    if (j >= table.columns.size()) continue;

    bool plain = false;
    const std::string text = header_text(workbook, c.sheet, c.cell, plain);
    const std::string old_name = table.columns[j].name;
    // This comparison is exact, so a change of letter case still updates the column name, though
    // it is not recorded as a rename below.
    if (plain && text == old_name) continue;

    auto reg = registers.find({c.sheet, c.table});
    if (reg == registers.end()) {
      reg = registers.emplace(std::make_pair(c.sheet, c.table), seeded_register(table)).first;
    }
    const std::string name = unique_name(reg->second, j, old_name, text);
    // A change of case alone is not a rename: ColumnRenamer matches column names ignoring ASCII
    // case as well.
    if (!core::equals_ascii_ci(old_name, name)) {
      const RangeRef& r = table.range;
      renames.push_back(Rename{table.name, c.sheet,
                               RangeRef::make(r.start.row, r.start.col, r.end.row, r.end.col), old_name,
                               name});
    }

    model::Sheet& out = *workbook.sheet_mut(c.sheet);
    out.tables[c.table].columns[j].name = name;
    // The cell is written back when numbering changed the text or when the cell held something
    // other than a text constant: a number shown as 2024 becomes the text "2024", and a formula is
    // replaced by its resulting text.
    if (name != text || !plain) {
      out.set_cell_keep_style(c.cell.row, c.cell.col, model::Cell::from_value(core::Value::text(name)));
    }
  }
  return renames;
}

// Where a formula stands, for table references that name no table.
struct FormulaSite {
  std::size_t sheet;
  std::optional<CellRef> cell;          // a cell formula
  const model::Table* table = nullptr;  // a column formula of this table
};

// Applies all renames in one pass over the original names, so they never chain. If headers A and B
// are retyped as B and A and visited in that order, unique_name turns A into B2 and B into A; a
// reference to A then becomes B2 and one to B becomes A.
class ColumnRenamer {
 public:
  explicit ColumnRenamer(const std::vector<Rename>& renames) : renames_(renames) {}

  // The new name of a column of the reference, when a rename applies to it.
  std::optional<std::string> renamed(const formula::StructuredRef& ref, const std::string& column,
                                     const FormulaSite& site) const {
    for (const Rename& r : renames_) {
      if (applies(r, ref, site) && core::equals_ascii_ci(column, r.old_name)) return r.new_name;
    }
    return std::nullopt;
  }

  bool affects(const formula::StructuredRef& ref, const FormulaSite& site) const {
    return (ref.first_column && renamed(ref, *ref.first_column, site)) ||
           (ref.last_column && renamed(ref, *ref.last_column, site));
  }

  // The tree with the renames applied; none when no reference is affected.
  std::optional<formula::Expr> rewrite(const formula::Expr& tree, const FormulaSite& site) const {
    // A read-only walk comes first, so the tree is cloned only when a reference will change, and
    // callers can take an empty result to mean that the formula stays as it is.
    bool hit = false;
    tree.walk([&](const formula::Expr& e) {
      if (const auto* ref = e.get_if<formula::StructuredRef>(); ref != nullptr && !hit)
        hit = affects(*ref, site);
    });
    if (!hit) return std::nullopt;
    formula::Expr copy = tree.clone_tree();
    copy.walk_mut([&](formula::Expr& e) {
      auto* ref = e.get_if<formula::StructuredRef>();
      if (ref == nullptr) return;
      std::optional<std::string> first =
          ref->first_column ? renamed(*ref, *ref->first_column, site) : std::nullopt;
      std::optional<std::string> last =
          ref->last_column ? renamed(*ref, *ref->last_column, site) : std::nullopt;
      if (first) ref->first_column = std::move(first);
      if (last) ref->last_column = std::move(last);
    });
    return copy;
  }

 private:
  // A reference that names a table is matched by that name from any sheet. One without a name
  // belongs to the table whose column formula it stands in, or else to the table whose range holds
  // the formula's cell; a cell outside that range gets no rename.
  static bool applies(const Rename& r, const formula::StructuredRef& ref, const FormulaSite& site) {
    if (!ref.table.empty()) return core::equals_ascii_ci(ref.table, r.table);
    if (site.table != nullptr) return site.sheet == r.sheet && site.table->name == r.table;
    return site.cell && site.sheet == r.sheet && r.range.contains(*site.cell);
  }

  // Held by reference, so the vector given to the constructor must outlive the renamer.
  const std::vector<Rename>& renames_;
};

// A formula text of a table column, rewritten; keeps a leading "=".
std::optional<std::string> rewrite_text(const std::string& text, const ColumnRenamer& renamer,
                                        const FormulaSite& site) {
  // Text that does not parse is left as it stands, as is text with no affected reference.
  formula::ParseResult<formula::Expr> tree = formula::parse_formula(text);
  if (!tree.ok()) return std::nullopt;
  std::optional<formula::Expr> out = renamer.rewrite(*tree, site);
  if (!out) return std::nullopt;
  return (text.starts_with("=") ? "=" : "") + formula::print_formula(*out);
}

// Collects the replacements first and writes them afterwards: the cell iteration is not disturbed
// by edits, and a sheet with nothing to change is not opened for writing.
void rewrite_sheet(model::Workbook& workbook, std::size_t s, const ColumnRenamer& renamer) {
  const model::Sheet& sheet = *workbook.sheet(s);
  std::vector<std::pair<CellRef, model::FormulaRef>> cells;
  for (const model::CellEntry& e : sheet.cells.iter()) {
    if (!e.cell.has_formula()) continue;
    const model::SavedFormula& old = *e.cell.formula();
    const model::ExprRef tree = old.expr_view();
    if (tree == nullptr) continue;
    std::optional<formula::Expr> out = renamer.rewrite(*tree, FormulaSite{s, e.pos, nullptr});
    if (!out) continue;
    model::SavedFormula next = model::SavedFormula::with_expr(old, std::move(*out));
    next = next.with_array(old.array());  // a renamed column leaves an array formula's extent alone
    next = next.with_legacy_implicit(old.legacy_implicit());
    cells.emplace_back(e.pos, std::make_shared<const model::SavedFormula>(std::move(next)));
  }

  struct ColumnChange {
    std::size_t table;
    std::size_t column;
    model::TableColumn record;
  };
  std::vector<ColumnChange> columns;
  for (std::size_t t = 0; t < sheet.tables.size(); ++t) {
    const model::Table& table = sheet.tables[t];
    const FormulaSite site{s, std::nullopt, &table};
    for (std::size_t j = 0; j < table.columns.size(); ++j) {
      model::TableColumn column = table.columns[j];
      bool changed = false;
      if (column.formula) {
        if (std::optional<std::string> f = rewrite_text(*column.formula, renamer, site)) {
          column.formula = std::move(f);
          changed = true;
        }
      }
      // A custom total keeps its formula in `totals_label`; with other totals functions the label
      // is left untouched.
      if (column.totals == model::TotalsFn::Custom && column.totals_label) {
        if (std::optional<std::string> f = rewrite_text(*column.totals_label, renamer, site)) {
          column.totals_label = std::move(f);
          changed = true;
        }
      }
      if (changed) columns.push_back(ColumnChange{t, j, std::move(column)});
    }
  }
  if (cells.empty() && columns.empty()) return;

  model::Sheet& out = *workbook.sheet_mut(s);
  for (auto& [pos, formula] : cells) out.cells.get_mut(pos.row, pos.col)->set_formula(std::move(formula));
  for (ColumnChange& c : columns) out.tables[c.table].columns[c.column] = std::move(c.record);
}

}  // namespace

void sync_tables(model::Workbook& workbook, std::span<const calc::CellKey> changed, bool& structure_changed) {
  bool any_table = false;
  for (std::size_t s = 0; s < workbook.sheet_count() && !any_table; ++s)
    any_table = !workbook.sheet(s)->tables.empty();
  if (!any_table) return;

  // `structure_changed` is read here as the choice to visit every header, before it is raised at
  // the end.
  const std::vector<Rename> renames =
      sync_header_names(workbook, find_candidates(workbook, changed, structure_changed));
  if (renames.empty()) return;
  const ColumnRenamer renamer(renames);
  // Every sheet is searched, not just those with tables, since a formula on another sheet can name
  // the table.
  for (std::size_t s = 0; s < workbook.sheet_count(); ++s) rewrite_sheet(workbook, s, renamer);
  structure_changed = true;
}

}  // namespace tabloom::engine
