// Table creation, options, total rows, renames and conversion to a range.
#include "engine/tables/internal/table_edits.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "engine/internal/args.h"
#include "engine/structure/internal/line_edits.h"
#include "engine/structure/internal/ref_sites.h"
#include "engine/tables/internal/table_names.h"
#include "engine/tables/internal/table_style.h"
#include "formula/language.h"
#include "model/display.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;

namespace {

constexpr const char kPushedOff[] =
    "To prevent possible loss of data, cells can't be pushed off the end of the worksheet.";

// A plain text cell keeping the style stored there.
void put_text(model::Sheet& sheet, std::uint32_t row, std::uint32_t col, std::string text) {
  // The style is read before set_cell because that call replaces the whole cell. A stored cell's
  // own style wins, and style_at is asked only where no cell exists. The null formula means any
  // formula that was there is dropped.
  const model::StyleId style =
      sheet.cell(row, col) ? sheet.cell(row, col)->style() : sheet.style_at(row, col);
  sheet.set_cell(row, col, model::Cell{core::Value::text(text), nullptr, style});
}

// Whether a cell of `row` in the columns of `range` holds a value, a
// formula or an in-cell picture.
bool row_holds_data(const model::Sheet& sheet, std::uint32_t row, const RangeRef& range) {
  for (const model::CellEntry& e : sheet.cells.iter_row(row, range.start.col, range.end.col)) {
    // An entry in the row isn't enough to count as data: a cell that isn't filled, such as one
    // present only for its style, is passed over.
    if (e.cell.is_filled()) return true;
  }
  // Pictures live in a map of their own, so the loop above can't see them. The search starts at
  // the range's first column in this row, and the first key that passes the loop condition settles
  // the answer.
  for (auto it = sheet.cell_pictures.lower_bound(CellRef{row, range.start.col});
       it != sheet.cell_pictures.end() && it->first.row == row && it->first.col <= range.end.col; ++it) {
    return true;
  }
  return false;
}

// One row of blank cells inserted at `row` in the columns of `range`,
// pushing the cells below down, through the structural machinery so that
// references, features and other tables follow.
CommandStatus insert_row_of_cells(EditContext& ctx, std::uint64_t sheet_index, std::uint32_t row,
                                  const RangeRef& range) {
  const model::Sheet& sheet = *ctx.workbook.sheet(sheet_index);
  const RangeRef band = RangeRef::make(row, range.start.col, row, range.end.col);
  // Any entry stored in the last row blocks the insert, filled or not, which is stricter than
  // row_holds_data. Both this test and the table check below come before the edit, so a refusal
  // here leaves the sheet as it was.
  if (sheet.cells.iter_row(core::kLastRow, range.start.col, range.end.col).begin() != std::default_sentinel) {
    return CommandError::failed(kPushedOff);
  }
  YXO_CMD_TRY(check_table_shift(sheet, formula::InsertCells{band, false}));
  YXO_CMD_TRY(insert_cells_edit(ctx, sheet_index, band, false));
  return CommandOk{};
}

// Unique header names from the first row's texts; the cells are rewritten.
std::vector<model::TableColumn> header_columns(const model::Workbook& wb, model::Sheet& sheet,
                                               const RangeRef& r) {
  // Names are compared in lower case, so "Qty" and "qty" clash. The headers "Qty", "Qty", ""
  // become "Qty", "Qty2", "Column3".
  std::vector<model::TableColumn> columns;
  std::set<std::string> taken;
  std::map<std::string, std::uint64_t> counters;
  for (std::uint32_t c = r.start.col; c <= r.end.col; ++c) {
    const std::uint32_t k = c - r.start.col + 1;
    std::string text;
    if (std::optional<model::CellView> cell = sheet.cell(r.start.row, c)) {
      const core::Value& v = cell->value();
      // A number, date or other non-text header takes the text it displays, which then becomes
      // both the column's name and the cell's content.
      text = v.is_text() ? std::string(v.text_value()) : model::display_text(wb, sheet, r.start.row, c);
    }
    if (text.empty()) text = "Column" + std::to_string(k);
    std::string name = text;
    const std::string base = core::to_lower_full(text);
    // Loops because a numbered name can itself be taken. For "Qty", "Qty", "Qty2" the second
    // header becomes "Qty2", so the third finds its own text in use and ends up as "Qty22".
    while (taken.count(core::to_lower_full(name)) != 0) {
      // There is one counter for each lower-cased text, starting at 2. try_emplace leaves an
      // existing counter alone, so a third "Qty" goes straight on to "Qty3".
      std::uint64_t& n = counters.try_emplace(base, 2).first->second;
      name = text + std::to_string(n++);
    }
    taken.insert(core::to_lower_full(name));
    // Written even when the text is unchanged, so that a header holding a number or formula
    // becomes plain text equal to the column's name.
    put_text(sheet, r.start.row, c, name);
    model::TableColumn column;
    column.name = std::move(name);
    columns.push_back(std::move(column));
  }
  return columns;
}

// Any unrecognised option falls through to the last-column flag, so the caller has to deal with
// "totals", "header" and "filterButton" first, as table_option_edit does.
bool& option_flag(model::Table& t, std::string_view option) {
  if (option == "bandedRows") return t.banded_rows;
  if (option == "bandedCols") return t.banded_cols;
  if (option == "firstCol") return t.first_col;
  return t.last_col;
}

// Call it only when the state really changes: each call grows or shrinks the range by a row, so
// repeating one would move the table's end again.
CommandStatus set_total_row(EditContext& ctx, std::uint64_t sheet_index, std::size_t index, bool on) {
  model::Sheet* sheet = ctx.workbook.sheet_mut(sheet_index);
  model::Table& t = sheet->tables[index];
  if (on) {
    if (t.range.end.row >= core::kLastRow)
      return CommandError::failed("There's no room below the table for the total row.");
    const std::uint32_t below = t.range.end.row + 1;
    // The total row takes a row of its own: what lies below moves down.
    if (row_holds_data(*sheet, below, t.range)) {
      // The range is copied, and the sheet and table are looked up again afterwards, because the
      // insert edits the very sheet that `t` points into.
      const RangeRef range = t.range;
      YXO_CMD_TRY(insert_row_of_cells(ctx, sheet_index, below, range));
      sheet = ctx.workbook.sheet_mut(sheet_index);
    }
    model::Table& grown = sheet->tables[index];
    grown.totals_row = true;
    // Set from `below` rather than incremented, so the result doesn't depend on what the insert
    // did to the range.
    grown.range.end.row = below;
    grown.columns.front().totals_label = "Total";
    // A last column that already has a totals function keeps it. A table with a single column gets
    // just the label, as its first column is also its last.
    if (grown.columns.size() > 1 && grown.columns.back().totals == model::TotalsFn::None) {
      grown.columns.back().totals = model::TotalsFn::Sum;
    }
    // Has to follow the flag and the new end row, since write_total_row reads both and does
    // nothing while the flag is off.
    write_total_row(*sheet, index);
  } else {
    // The row is remembered before the range shrinks, as it is needed to clear the old total
    // cells. The columns keep their totals functions, so turning the row on again brings them
    // back.
    const std::uint32_t last = t.range.end.row;
    t.totals_row = false;
    if (t.range.end.row > t.range.start.row) --t.range.end.row;
    const RangeRef former = RangeRef::make(last, t.range.start.col, last, t.range.end.col);
    sheet->remove_range(former);
  }
  ctx.structure_changed = true;
  return CommandOk{};
}

// Unlike the total row, a header never pushes cells away: it takes the row above the table and is
// refused if that row holds data. Both directions make their checks before changing anything.
CommandStatus set_header_row(EditContext& ctx, std::uint64_t sheet_index, std::size_t index, bool on) {
  model::Sheet* sheet = ctx.workbook.sheet_mut(sheet_index);
  model::Table& t = sheet->tables[index];
  if (on) {
    if (t.range.start.row == 0)
      return CommandError::failed("There's no room above the table for a header row.");
    if (row_holds_data(*sheet, t.range.start.row - 1, t.range)) {
      return CommandError::failed(
          "The row above the table contains data; clear it before adding a header row.");
    }
    --t.range.start.row;
    t.header_row = true;
    for (std::uint32_t c = t.range.start.col; c <= t.range.end.col; ++c) {
      // Indexes the names by column offset, so the table needs a column entry for every column of
      // its range.
      put_text(*sheet, t.range.start.row, c, t.columns[c - t.range.start.col].name);
    }
  } else {
    // With rows 4 to 9 and a total row, the last data row is 8. With rows 4 to 5 and a total row
    // it is 4, the header itself, so there is no data row and the removal is refused.
    const std::uint32_t last_data = t.range.end.row - (t.totals_row ? 1 : 0);
    if (t.range.end.row == 0 || t.range.start.row >= last_data) {
      return CommandError::failed("The table needs at least one data row to remove its header.");
    }
    // Taken before the start row and header flag change, because it must still match the range
    // stored in the sheet's autofilter further down.
    const std::optional<RangeRef> filter_range = t.filter_range();
    const std::uint32_t header = t.range.start.row;
    // Only the cells are emptied. The names stay in the table's columns, from which they are
    // written back if the header is turned on again.
    for (std::uint32_t c = t.range.start.col; c <= t.range.end.col; ++c) {
      if (std::optional<model::CellMut> cell = sheet->cells.get_mut(header, c)) {
        cell->set_formula(nullptr);
        if (cell->attached()) cell->set_value(core::Value());
      }
    }
    ++t.range.start.row;
    t.header_row = false;
    t.filter.clear();
    if (sheet->autofilter && filter_range && sheet->autofilter->range == *filter_range)
      sheet->autofilter.reset();
    // With the filter gone nothing would bring its hidden rows back, so every hidden row among the
    // data is shown, whatever hid it.
    for (std::uint32_t r = t.range.start.row; r <= last_data; ++r) {
      if (auto it = sheet->rows.find(r); it != sheet->rows.end() && it->second.hidden) sheet->rows[r].hidden = false;
    }
    Selection& sel = ctx.selection;
    const RangeRef header_row = RangeRef::make(header, t.range.start.col, header, t.range.end.col);
    // Runs only when the active cell was in the removed header, and moves the selection down into
    // the data.
    if (header_row.contains(sel.active)) {
      ++sel.active.row;
      sel.anchor.row = std::max(sel.anchor.row, t.range.start.row);
      for (RangeRef& r : sel.ranges) {
        // The end must move before the start. A selection of row 5 alone, with the header in row
        // 5, goes to 5-6 and then 6-6; the other way round the start test would fail and leave
        // 6-5. A selection of 5-8 becomes 6-8.
        if (r.start.row == header && r.end.row == header) ++r.end.row;
        if (r.start.row == header) ++r.start.row;
      }
    }
  }
  ctx.structure_changed = true;
  return CommandOk{};
}

}  // namespace

void write_total_row(model::Sheet& sheet, std::size_t index) {
  const model::Table& t = sheet.tables[index];
  // Without a total row the last row of the range is data, which the loop would overwrite.
  if (!t.totals_row) return;
  const std::uint32_t row = t.range.end.row;
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    const auto col = static_cast<std::uint32_t>(t.range.start.col + i);
    if (col > t.range.end.col) break;
    const model::TableColumn& column = t.columns[i];
    // A totals formula takes precedence over a label on the same column. The cell is stored with
    // an empty value beside the formula.
    if (std::optional<std::string> formula = t.totals_formula(i)) {
      sheet.set_cell(
          row, col,
          model::Cell{core::Value(),
                      std::make_shared<const model::SavedFormula>(model::SavedFormula::from_text(*formula)),
                      sheet.style_at(row, col)});
    } else if (column.totals == model::TotalsFn::Custom && column.totals_label) {
      // For a custom total the label field holds the formula's text, so it is parsed as a formula
      // instead of being written as text.
      sheet.set_cell(row, col,
                     model::Cell{core::Value(),
                                 std::make_shared<const model::SavedFormula>(
                                     model::SavedFormula::from_text(*column.totals_label)),
                                 sheet.style_at(row, col)});
    } else if (column.totals == model::TotalsFn::None && column.totals_label) {
      put_text(sheet, row, col, *column.totals_label);
    } else {
      // A column with neither formula nor label loses its cell, so that an earlier total doesn't
      // linger.
      sheet.remove_cell(row, col);
    }
  }
}

CommandResult<RangeRef> insert_table_edit(EditContext& ctx, const NewTable& spec) {
  RangeRef range = spec.range;
  if (!spec.header) {
    // The new row opens at the range's first row. For data in rows 2 to 5, the headings go in row
    // 2, the data moves to 3 to 6, and the table covers 2 to 6.
    YXO_CMD_TRY(insert_row_of_cells(ctx, spec.sheet, range.start.row, range));
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, spec.sheet));
    for (std::uint32_t c = range.start.col; c <= range.end.col; ++c) {
      put_text(*sheet, range.start.row, c, "Column" + std::to_string(c - range.start.col + 1));
    }
    range.end.row = std::min(range.end.row + 1, core::kLastRow);
  }
  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, spec.sheet));
  model::Table table;
  table.id = spec.id;
  table.name = spec.name;
  table.range = range;
  table.style = spec.style;
  table.header_row = true;
  table.banded_rows = true;
  table.filter_button = true;
  // Names are settled before the table joins the sheet. This also rewrites the first row, so the
  // cells and the column names agree from the start.
  table.columns = header_columns(ctx.workbook, *sheet, range);
  sheet->tables.push_back(std::move(table));
  ctx.structure_changed = true;
  return range;
}

EditResult table_option_edit(EditContext& ctx, std::uint64_t sheet_index, std::size_t index,
                             std::string_view option, std::optional<bool> on) {
  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
  model::Table& t = sheet->tables.at(index);
  if (option == "totals") {
    const bool want = on.value_or(!t.totals_row);
    // Acts only on a real change, because set_total_row moves the range each time it runs. The
    // header option is guarded the same way.
    if (want != t.totals_row) YXO_CMD_TRY(set_total_row(ctx, sheet_index, index, want));
  } else if (option == "header") {
    const bool want = on.value_or(!t.header_row);
    if (want != t.header_row) YXO_CMD_TRY(set_header_row(ctx, sheet_index, index, want));
  } else if (option == "filterButton") {
    // Without a header row the request is ignored and still succeeds.
    if (t.header_row) t.filter_button = on.value_or(!t.filter_button);
  } else {
    bool& flag = option_flag(t, option);
    flag = on.value_or(!flag);
  }
  return ok_null();
}

EditResult rename_table_edit(EditContext& ctx, std::uint64_t sheet_index, std::size_t index,
                             const std::string& name) {
  model::Workbook& wb = ctx.workbook;
  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(wb, sheet_index));
  // A copy, since the next line overwrites the name and the old one is needed for all the matching
  // below.
  const std::string old_name = sheet->tables.at(index).name;
  sheet->tables[index].name = name;
  // Whether a defined name of the old name hides the table on each sheet.
  std::vector<bool> shadowed(wb.sheet_count());
  for (std::size_t i = 0; i < wb.sheet_count(); ++i) shadowed[i] = wb.defined_name(old_name, i) != nullptr;
  const bool workbook_level = std::any_of(wb.names.begin(), wb.names.end(), [&](const model::DefinedName& n) {
    return !n.scope && core::equals_ascii_ci(n.name, old_name);
  });
  auto rewrite = [&](const formula::Expr& tree, const RefSite& site) {
    // A site with no sheet, or one whose sheet isn't found, goes by the workbook-level names; any
    // other goes by the lookup made for its own sheet.
    bool hidden = workbook_level;
    if (!site.sheet.empty()) {
      if (std::optional<std::size_t> i = wb.sheet_index_by_name(site.sheet)) hidden = shadowed[*i];
    }
    return rename_table_in_tree(tree, old_name, name, hidden);
  };
  rewrite_workbook_references(wb, rewrite);
  for (std::size_t i = 0; i < wb.sheet_count(); ++i) {
    // Looks through the read-only sheet first, so sheet_mut is called only for sheets with a
    // slicer on this table.
    const model::Sheet& s = *wb.sheet(i);
    const bool has = std::any_of(s.slicers.begin(), s.slicers.end(), [&](const model::Slicer& sl) {
      return core::equals_ascii_ci(sl.table, old_name);
    });
    if (!has) continue;
    for (model::Slicer& sl : wb.sheet_mut(i)->slicers) {
      if (core::equals_ascii_ci(sl.table, old_name)) sl.table = name;
    }
  }
  ctx.structure_changed = true;
  return ok_null();
}

std::optional<formula::RefExpr> structured_to_plain(const formula::StructuredRef& ref,
                                                    const model::Table& table, std::string_view table_sheet,
                                                    std::string_view site_sheet,
                                                    std::optional<CellRef> site_cell) {
  const RangeRef& r = table.range;
  const bool header = table.header_row;
  const bool total = table.totals_row;
  const std::uint32_t data_first = r.start.row + (header ? 1 : 0);
  // Signed, because a table ending in row 0 with a total row gives -1, which would wrap round as
  // an unsigned row.
  const std::int64_t data_last = std::int64_t{r.end.row} - (total ? 1 : 0);
  bool rows_set = false;
  std::uint32_t top = 0, bottom = 0;
  // Joins the requested parts into one span of rows. For a table in rows 3 to 9 with header and
  // total, the data is 4 to 8, and headers plus data give 3 to 8. An empty part, where a > b, adds
  // nothing and isn't an error by itself.
  auto take = [&](std::int64_t a, std::int64_t b) {
    if (a > b) return;
    top = rows_set ? std::min<std::uint32_t>(top, static_cast<std::uint32_t>(a))
                   : static_cast<std::uint32_t>(a);
    bottom = rows_set ? std::max<std::uint32_t>(bottom, static_cast<std::uint32_t>(b))
                      : static_cast<std::uint32_t>(b);
    rows_set = true;
  };
  bool impossible = false;
  if (ref.items.empty()) take(data_first, data_last);
  for (formula::StructuredItem item : ref.items) {
    switch (item) {
      case formula::StructuredItem::All:
        take(r.start.row, r.end.row);
        break;
      case formula::StructuredItem::Data:
        take(data_first, data_last);
        break;
      case formula::StructuredItem::Headers:
        if (header)
          take(r.start.row, r.start.row);
        else
          impossible = true;
        break;
      case formula::StructuredItem::Totals:
        if (total)
          take(r.end.row, r.end.row);
        else
          impossible = true;
        break;
      case formula::StructuredItem::ThisRow:
        // Only the row is compared, so a formula beside the table qualifies as well as one inside
        // it. The header and total rows don't.
        if (site_cell && site_cell->row >= data_first && site_cell->row <= data_last) {
          take(site_cell->row, site_cell->row);
        } else {
          impossible = true;
        }
        break;
    }
  }
  // One item that can't be met voids the whole reference, even if other items found rows.
  if (impossible || !rows_set) return std::nullopt;
  std::uint32_t left = r.start.col, right = r.end.col;
  if (ref.first_column) {
    const std::optional<std::size_t> a = table.column_index(*ref.first_column);
    const std::optional<std::size_t> b = ref.last_column ? table.column_index(*ref.last_column) : a;
    if (!a || !b) return std::nullopt;
    // Columns may be named in either order. With the table starting at column 2, offsets 3 and 1
    // both ways give columns 3 to 5.
    left = r.start.col + static_cast<std::uint32_t>(std::min(*a, *b));
    right = r.start.col + static_cast<std::uint32_t>(std::max(*a, *b));
  }
  formula::RefExpr out;
  if (!formula::names_equal_ignore_case(site_sheet, table_sheet))
    out.sheet = formula::RefSheet::single(std::string(table_sheet));
  const bool this_row =
      std::find(ref.items.begin(), ref.items.end(), formula::StructuredItem::ThisRow) != ref.items.end();
  // The row is absolute except for a this-row reference, whose row has to follow the formula's
  // own; the column is absolute in both cases.
  const formula::RefCoord start{top, left, !this_row, true};
  const formula::RefCoord end{bottom, right, !this_row, true};
  if (top == bottom && left == right) {
    out.target = start;
  } else {
    out.target = formula::RangeTarget{start, end};
  }
  return out;
}

EditResult convert_table_edit(EditContext& ctx, std::uint64_t sheet_index, std::size_t index) {
  model::Workbook& wb = ctx.workbook;
  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(wb, sheet_index));
  // A full copy, because the table is erased below while the rewrite still needs its name, range
  // and columns.
  const model::Table table = sheet->tables.at(index);
  const std::string sheet_name = sheet->name;
  for (std::uint32_t r = table.range.start.row; r <= table.range.end.row; ++r) {
    for (std::uint32_t c = table.range.start.col; c <= table.range.end.col; ++c) {
      // Worked out and stored while the table is still on the sheet, cell by cell over the whole
      // range, header and total rows included.
      const model::Style look = table_cell_style(wb, sheet_index, table, r, c);
      const model::StyleId id = wb.styles.intern(look);
      wb.sheet_mut(sheet_index)->set_style_at(r, c, id);
    }
  }
  sheet = wb.sheet_mut(sheet_index);
  // Tables after this one move down by one index, so indexes held from before the call no longer
  // fit them.
  sheet->tables.erase(sheet->tables.begin() + static_cast<std::ptrdiff_t>(index));
  // References through the table's name now read the same cells directly.
  auto rewrite = [&](const formula::Expr& tree, const RefSite& site) -> std::optional<formula::Expr> {
    // A first pass only looks for a match, so trees that don't mention the table are neither
    // cloned nor changed.
    bool hit = false;
    tree.walk([&](const formula::Expr& e) {
      if (const auto* s = e.get_if<formula::StructuredRef>()) {
        hit = hit || core::equals_ascii_ci(s->table, table.name) ||
              (s->table.empty() && site.cell && site.sheet == sheet_name && table.range.contains(*site.cell));
      }
    });
    if (!hit) return std::nullopt;
    return formula::Expr::rewrite(tree.clone_tree(), [&](formula::Expr e) {
      const auto* s = e.get_if<formula::StructuredRef>();
      if (s == nullptr) return e;
      const bool ours =
          core::equals_ascii_ci(s->table, table.name) ||
          (s->table.empty() && site.cell && site.sheet == sheet_name && table.range.contains(*site.cell));
      if (!ours) return e;
      if (std::optional<formula::RefExpr> plain =
              structured_to_plain(*s, table, sheet_name, site.sheet, site.cell)) {
        return formula::Expr(formula::Expr::Node(std::move(*plain)));
      }
      // Where no plain reference exists, for example totals of a table without a total row, the
      // formula gets #REF! in that place and the rest of it stays.
      return formula::Expr(formula::Expr::Node(formula::ErrorNode{core::CellError::Ref}));
    });
  };
  rewrite_workbook_references(wb, rewrite, std::nullopt, true);
  ctx.structure_changed = true;
  return ok_null();
}

}  // namespace tabloom::engine
