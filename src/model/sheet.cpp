// Worksheet operations: shown values, styles in force, cells and in-cell
// pictures, tables and merges at a position, filter buttons and filtered
// rows, the used range and sheet equality.
#include "model/sheet.h"

#include <algorithm>
#include <atomic>

#include "model/features.h"

namespace tabloom::model {

// The return after the switch answers for a value outside the enumerators, such as one cast from a
// bad integer, with the name of the default state.
std::string_view as_str(Visibility v) {
  switch (v) {
    case Visibility::Visible:
      return "Visible";
    case Visibility::Hidden:
      return "Hidden";
    case Visibility::VeryHidden:
      return "VeryHidden";
  }
  return "Visible";
}

std::string_view as_str(SheetViewMode mode) {
  switch (mode) {
    case SheetViewMode::Normal:
      return "normal";
    case SheetViewMode::PageLayout:
      return "pageLayout";
    case SheetViewMode::PageBreakPreview:
      return "pageBreakPreview";
  }
  return "normal";
}

// Matches against as_str, so the two directions cannot drift apart. A new mode must be added to
// this list as well, or its name will not be read back. Matching is case-sensitive: "pageLayout"
// is found, "PageLayout" gives nullopt.
std::optional<SheetViewMode> sheet_view_mode_from_str(std::string_view text) {
  for (SheetViewMode mode :
       {SheetViewMode::Normal, SheetViewMode::PageLayout, SheetViewMode::PageBreakPreview})
    if (as_str(mode) == text) return mode;
  return std::nullopt;
}

Sheet::Sheet() = default;
Sheet::Sheet(std::string sheet_name) : name(std::move(sheet_name)) {}
// Copies member by member, so a member that holds a shared block, such as a SharedMap, shares it
// with the copy until one side writes.
Sheet::Sheet(const Sheet& other) = default;
Sheet::Sheet(Sheet&& other) noexcept = default;
Sheet& Sheet::operator=(const Sheet& other) = default;
Sheet& Sheet::operator=(Sheet&& other) noexcept = default;
Sheet::~Sheet() = default;

core::Value Sheet::value_at(std::uint32_t row, std::uint32_t col) const {
  const core::Value* v = value_ref(row, col);
  return v ? *v : core::Value();
}

// Same precedence as value_ref, but the lookup goes through the caller's `hint`. A filled cell
// wins over a spilled value; a stored cell that is not filled, for instance one that only carries
// a style, lets the spilled value show.
core::Value Sheet::value_near(std::uint32_t row, std::uint32_t col, CellHint& hint) const {
  if (auto c = cells.get_near(row, col, hint); c && c->is_filled()) return c->value();
  auto spilled = spill_values.find(core::CellRef{row, col});
  return spilled == spill_values.end() ? core::Value() : spilled->second;
}

// Null means that neither a filled cell nor a spilled value is there. The pointer leads into the
// sheet's own storage, so use it before the sheet is changed.
const core::Value* Sheet::value_ref(std::uint32_t row, std::uint32_t col) const {
  if (auto c = cells.get(row, col); c && c->is_filled()) return &c->value();
  auto spilled = spill_values.find(core::CellRef{row, col});
  return spilled == spill_values.end() ? nullptr : &spilled->second;
}

// The first source that has a style decides: cell, row, column, then 0. A stored cell decides even
// with style 0, so under a row of style 5 it still gives 0. A row record without a style falls
// through to the column.
StyleId Sheet::style_at(std::uint32_t row, std::uint32_t col) const {
  if (auto c = cells.get(row, col)) return c->style();
  if (auto r = rows.find(row); r != rows.end() && r->second.style) return *r->second.style;
  if (auto c = cols.find(col); c != cols.end() && c->second.style) return *c->second.style;
  return 0;
}

void Sheet::set_cell(std::uint32_t row, std::uint32_t col, Cell cell) {
  // A picture belongs to the cell content being replaced, so it goes with it.
  cell_pictures.erase(core::CellRef{row, col});
  cells.insert(row, col, std::move(cell));
}

void Sheet::set_cell_keep_style(std::uint32_t row, std::uint32_t col, Cell cell) {
  // Must be read before set_cell replaces the old cell. An empty position takes over the style of
  // its row or column.
  cell.style = style_at(row, col);
  set_cell(row, col, std::move(cell));
}

void Sheet::set_style_at(std::uint32_t row, std::uint32_t col, StyleId style) {
  Cell cell;
  if (auto stored = cells.get(row, col)) cell = stored->to_cell();
  cell.style = style;
  // Inserts directly instead of through set_cell, which would drop the picture of a cell that is
  // only being restyled. Where nothing was stored, a cell with just the style is created.
  cells.insert(row, col, std::move(cell));
}

std::optional<Cell> Sheet::remove_cell(std::uint32_t row, std::uint32_t col) {
  cell_pictures.erase(core::CellRef{row, col});
  return cells.remove(row, col);
}

std::vector<std::pair<core::CellRef, Cell>> Sheet::remove_range(const core::RangeRef& range) {
  // Row-major order lets the scan start at the range's first cell and stop after its last row.
  // Positions between may still lie outside the columns: for rows 1 to 2 and columns 1 to 2, a
  // picture at row 1, column 5 is visited, hence the contains test.
  for (auto it = cell_pictures.lower_bound(range.start);
       it != cell_pictures.end() && it->first.row <= range.end.row;) {
    if (range.contains(it->first)) {
      it = cell_pictures.erase(it);
    } else {
      ++it;
    }
  }
  return cells.remove_range(range);
}

void Sheet::set_cell_picture(std::uint32_t row, std::uint32_t col, CellPicture picture) {
  // Taken before the insert below replaces the cell it may come from.
  StyleId style = style_at(row, col);
  // A position off the sheet stores no cell, so it gets no picture either:
  // every picture sits on a #VALUE! cell.
  if (!cells.insert(row, col, Cell{core::Value::error(core::CellError::Value), nullptr, style})) return;
  cell_pictures.insert_or_assign(core::CellRef{row, col}, std::move(picture));
}

std::string Sheet::input_text_at(std::uint32_t row, std::uint32_t col) const {
  // A picture's cell holds an error value that nobody typed, so its input text is empty. A
  // position with only a spilled value also gives an empty string, since spills are not consulted.
  if (cell_pictures.contains(core::CellRef{row, col})) return std::string();
  if (auto c = cells.get(row, col)) return c->input_text();
  return std::string();
}

// The first match in list order is given. The pointer leads into `tables` and must not be kept
// across a change to that list.
const Table* Sheet::table_at(std::uint32_t row, std::uint32_t col) const {
  for (const Table& t : tables)
    if (t.range.contains(row, col)) return &t;
  return nullptr;
}

std::optional<core::RangeRef> Sheet::merge_at(std::uint32_t row, std::uint32_t col) const {
  return merges.find(row, col);
}

bool Sheet::has_filter_button(std::uint32_t row, std::uint32_t col) const {
  if (autofilter && autofilter->range.start.row == row && autofilter->range.contains(row, col)) return true;
  return std::any_of(tables.begin(), tables.end(), [&](const Table& t) {
    return t.header_row && t.filter_button && t.range.start.row == row && t.range.contains(row, col);
  });
}

float Sheet::filter_button_width(std::uint32_t row, std::uint32_t col) const {
  if (!has_filter_button(row, col)) return 0.0f;
  // The width grows as the zoom falls below 100 and stays constant above it: zoom 50 gives about
  // 33.3, zoom 200 about 16.7. The lower bound of 0.1 also keeps a zoom of 0 from dividing by
  // zero.
  float factor = std::clamp(static_cast<float>(zoom) / 100.0f, 0.1f, 1.0f);
  return 16.666666f / factor;
}

bool Sheet::row_hidden_by_filter(std::uint32_t row) const {
  if (!row_hidden(row)) return false;
  // The autofilter's first row is its header and never counts as filtered. Without criteria the
  // autofilter hides nothing, so its hidden rows are not attributed to it.
  if (autofilter && !autofilter->criteria.empty() && row > autofilter->range.start.row &&
      row <= autofilter->range.end.row)
    return true;
  return std::any_of(tables.begin(), tables.end(), [&](const Table& t) {
    if (t.filter.empty()) return false;
    auto data = t.data_range();
    return data && data->start.row <= row && row <= data->end.row;
  });
}

std::set<std::uint32_t> Sheet::row_infos() const {
  std::set<std::uint32_t> out;
  // Only rows with a record of their own are tested. The end() hint suits rows arriving in
  // ascending order, where each insert goes at the back.
  for (const auto& [row, info] : rows)
    if (row_hidden_by_filter(row)) out.insert(out.end(), row);
  return out;
}

std::optional<core::RangeRef> Sheet::used_range() const {
  std::optional<core::RangeRef> used = cells.bounds();
  // Spills reach beyond stored cells, so each spill range widens the box: cells in A1:B2 and a
  // spill in D1:D5 give A1:D5. With neither cells nor spills the result is nullopt.
  for (const auto& [anchor, range] : spill_ranges) used = used ? used->union_with(range) : range;
  return used;
}

std::uint64_t Sheet::next_sheet_identity() {
  static std::atomic<std::uint64_t> next{1};
  // Numbering starts at 1, leaving 0 free. Relaxed order is enough because only the uniqueness of
  // the number matters; no other memory is published through it.
  return next.fetch_add(1, std::memory_order_relaxed);
}

bool Sheet::operator==(const Sheet& o) const {
  // The cheap count comparison comes first and spares the cell diff when the sizes differ. A
  // member added to Sheet takes part in equality only once it is listed below.
  if (cells.len() != o.cells.len() || !CellStore::diff(cells, o.cells).empty()) return false;
  return name == o.name && code_name == o.code_name && cell_pictures == o.cell_pictures && cols == o.cols &&
         rows == o.rows && default_col_width == o.default_col_width &&
         default_row_height == o.default_row_height && merges == o.merges && freeze == o.freeze &&
         tab_color == o.tab_color && visibility == o.visibility && show_gridlines == o.show_gridlines &&
         show_headings == o.show_headings && show_outline_symbols == o.show_outline_symbols &&
         summary_below == o.summary_below && summary_right == o.summary_right &&
         show_formulas == o.show_formulas && show_zeros == o.show_zeros && right_to_left == o.right_to_left &&
         zoom == o.zoom && zoom_normal == o.zoom_normal && cond_formats == o.cond_formats &&
         validations == o.validations && tables == o.tables && autofilter == o.autofilter &&
         comments == o.comments && hyperlinks == o.hyperlinks && charts == o.charts && images == o.images &&
         shapes == o.shapes && sparklines == o.sparklines && slicers == o.slicers && pivots == o.pivots &&
         kept_pivots == o.kept_pivots &&
         protection == o.protection && edit_ranges == o.edit_ranges && print == o.print &&
         view_active == o.view_active && view_ranges == o.view_ranges && view_top_left == o.view_top_left &&
         view_top_left_frozen == o.view_top_left_frozen && view == o.view && spill_values == o.spill_values &&
         spill_ranges == o.spill_ranges && file_sheet_id == o.file_sheet_id &&
         file_base_col_width == o.file_base_col_width && file_default_cols_from == o.file_default_cols_from &&
         same_opaque(preserved_extensions, o.preserved_extensions);
}

}  // namespace tabloom::model
