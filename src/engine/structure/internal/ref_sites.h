// Every place of a workbook that holds a formula or a reference text, visited
// by one rewrite of syntax trees: cell formulas (and the array ranges of the
// edited sheet), shape text links, conditional-format and validation
// formulas, table column formulas and custom totals, chart series and source
// texts, sparkline sources, PivotTable sources, cell links to places in the
// workbook and defined names. Structural
// edits, sheet renames and deletions and table renames all go through it, so
// no kind of dependent is left pointing at the old cells.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "formula/adjust.h"
#include "formula/ast.h"

namespace tabloom::model {
struct CondFormat;
struct Sheet;
struct Validation;
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

// Where a formula lives: its sheet (empty for a defined name) and, for a
// cell formula, its cell.
struct RefSite {
  std::string_view sheet;
  std::optional<core::CellRef> cell;
};

// The tree rewritten for a formula at a site; none when nothing changes.
using TreeRewrite = formula::FunctionRef<std::optional<formula::Expr>(const formula::Expr&, const RefSite&)>;

// A stored formula or reference text rewritten, keeping a leading "=" when it
// had one; none when the text does not parse or nothing changes.
std::optional<std::string> rewrite_formula_text(std::string_view text, std::string_view formula_sheet,
                                                TreeRewrite rewrite);

// The formula texts of one conditional format or validation rewritten;
// true when one changed.
bool rewrite_rule_formulas(model::CondFormat& format, std::string_view sheet, TreeRewrite rewrite);
bool rewrite_rule_formulas(model::Validation& validation, std::string_view sheet, TreeRewrite rewrite);

// Array ranges of the cells of one sheet under a structural edit.
struct ArrayRangeEdit {
  std::string_view sheet;
  const formula::RefEdit* edit = nullptr;
};

// Applies the rewrite to every formula site of the workbook. Sheets with no
// changed site are not written, so they stay shared with earlier snapshots.
// Cells sharing one stored formula share its rewrite unless `per_cell` is
// set (a rewrite that reads the site's cell).
void rewrite_workbook_references(model::Workbook& workbook, TreeRewrite rewrite,
                                 std::optional<ArrayRangeEdit> arrays = std::nullopt, bool per_cell = false);

// Structured references to the named tables, which no longer exist, become
// #REF! everywhere in the workbook.
void invalidate_table_references(model::Workbook& workbook, const std::vector<std::string>& tables);
// The names of the sheet's tables that `after` no longer holds.
std::vector<std::string> vanished_tables(const std::vector<std::string>& before, const model::Sheet& after);
std::vector<std::string> table_names(const model::Sheet& sheet);

// Every reference of the workbook that points at sheet `sheet_name` adjusted
// for one structural edit of that sheet; references whose cells vanish
// become #REF!.
void adjust_references_for_edit(model::Workbook& workbook, std::string_view sheet_name,
                                const formula::RefEdit& edit);

}  // namespace tabloom::engine
