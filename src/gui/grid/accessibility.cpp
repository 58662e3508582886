// The grid's accessibility nodes and labels.
#include "gui/grid/internal/accessibility.h"

#include <algorithm>

#include "gui/grid/internal/grid_viewport.h"
#include "model/display.h"
#include "model/workbook.h"

namespace tabloom::gui::grid {

namespace {

std::string column_letters_of(std::uint32_t column) {
  std::string a1 = core::CellRef{0, column}.to_a1();
  a1.pop_back();
  return a1;
}

std::string node_id(std::string_view kind, std::uint64_t document, std::uint64_t sheet, std::uint32_t a,
                    std::optional<std::uint32_t> b = std::nullopt) {
  std::string id(kind);
  id += ':' + std::to_string(document) + ':' + std::to_string(sheet) + ':' + std::to_string(a);
  if (b) id += ':' + std::to_string(*b);
  return id;
}

// Inside one of the merges (found once per frame among those the visible
// blocks meet) but not its top-left cell.
bool covered_by_merge(const std::vector<const core::RangeRef*>& merges, std::uint32_t row, std::uint32_t column) {
  for (const core::RangeRef* m : merges)
    if (m->contains(row, column)) return !(m->start.row == row && m->start.col == column);
  return false;
}

// The spans of the visible panes: the scrolled one, then the frozen bands.
std::vector<core::RangeRef> visible_blocks(const GridViewport& v) {
  std::vector<core::RangeRef> blocks;
  const auto [r0, r1] = v.visible_rows();
  const auto [c0, c1] = v.visible_columns();
  auto add = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    if (b >= a && d >= c) blocks.push_back(core::RangeRef::make(a, c, b, d));
  };
  add(r0, r1, c0, c1);
  if (v.frozen_rows > 0) add(0, v.frozen_rows - 1, c0, c1);
  if (v.frozen_columns > 0) add(r0, r1, 0, v.frozen_columns - 1);
  if (v.frozen_rows > 0 && v.frozen_columns > 0) add(0, v.frozen_rows - 1, 0, v.frozen_columns - 1);
  return blocks;
}

void header_nodes(AccessibilityTree& tree, const GridViewport& v, std::uint64_t document, std::uint64_t sheet_index) {
  const view::AxisGeometry& rows = v.tables().geometry.rows;
  const view::AxisGeometry& columns = v.tables().geometry.columns;
  auto column_node = [&](std::uint32_t c) {
    const float w = columns.size(c) * v.zoom;
    if (!(w > 0)) return;
    const float left = v.column_left(c);
    const view::RectF r =
        v.mirror_rect(view::RectF{left, v.column_header_top(), left + w, v.cells_rect.top}).intersect(v.view_rect);
    if (r.empty()) return;
    tree.nodes.push_back({AccessNode::Kind::ColumnHeader, node_id("accessible-column-header", document, sheet_index, c),
                          "Column " + column_letters_of(c), r, false});
  };
  auto row_node = [&](std::uint32_t row) {
    const float h = rows.size(row) * v.zoom;
    if (!(h > 0)) return;
    const float top = v.row_top(row);
    const view::RectF r =
        v.mirror_rect(view::RectF{v.row_header_left(), top, v.cells_rect.left, top + h}).intersect(v.view_rect);
    if (r.empty()) return;
    tree.nodes.push_back({AccessNode::Kind::RowHeader, node_id("accessible-row-header", document, sheet_index, row),
                          "Row " + std::to_string(row + 1), r, false});
  };
  const auto [c0, c1] = v.visible_columns();
  for (std::uint32_t c : v.geometry().visible_column_indices(c0, c1)) column_node(c);
  for (std::uint32_t c = 0; c < v.frozen_columns; ++c) column_node(c);
  const auto [r0, r1] = v.visible_rows();
  for (std::uint32_t r : v.geometry().visible_row_indices(r0, r1)) row_node(r);
  for (std::uint32_t r = 0; r < v.frozen_rows; ++r) row_node(r);
}

}  // namespace

std::string accessible_cell_text(std::string_view text) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < text.size() && count < 256) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    i += b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    ++count;
  }
  if (i >= text.size()) return std::string(text);
  return std::string(text.substr(0, i)) + "\u2026";
}

std::string accessible_cell_label(core::CellRef cell, std::string_view text, bool active,
                                  const std::optional<std::string>& selection) {
  std::string label = cell.to_a1() + ": ";
  label += text.empty() && active ? std::string_view("blank") : text;
  if (active) {
    label += ", active cell";
    if (selection) label += ", selection " + *selection;
  }
  return label;
}

std::string sheet_view_label(std::string_view sheet_name, core::CellRef active, std::string_view shown,
                             const std::optional<std::string>& selection) {
  std::string label = "Worksheet " + std::string(sheet_name) + ", cell " + active.to_a1();
  label += shown.empty() ? std::string(", blank") : ", value " + accessible_cell_text(shown);
  if (selection) label += ", selection " + *selection;
  return label;
}

AccessibilityTree build_grid_accessibility(const GridViewport& v, const model::Workbook& workbook,
                                           const model::Sheet& sheet, std::uint64_t document, std::uint64_t sheet_index,
                                           core::CellRef active, const std::optional<std::string>& selection) {
  AccessibilityTree tree;
  if (sheet.show_headings) header_nodes(tree, v, document, sheet_index);
  const view::AxisGeometry& rows = v.tables().geometry.rows;
  const view::AxisGeometry& columns = v.tables().geometry.columns;
  // Candidates: cells that show something in the visible panes, by row then column.
  std::vector<core::CellRef> candidates;
  const std::vector<core::RangeRef> blocks = visible_blocks(v);
  std::vector<const core::RangeRef*> merges;
  for (const core::RangeRef& m : sheet.merges) {
    if (m.contains(active.row, active.col) ||
        std::any_of(blocks.begin(), blocks.end(), [&](const core::RangeRef& b) { return m.intersects(b); }))
      merges.push_back(&m);
  }
  for (const core::RangeRef& block : blocks) {
    for (std::uint32_t r : rows.visible_in(block.start.row, block.end.row)) {
      for (std::uint32_t c : columns.visible_in(block.start.col, block.end.col)) {
        const core::Value* value = sheet.value_ref(r, c);
        if (value != nullptr && !value->is_empty()) candidates.push_back(core::CellRef{r, c});
      }
    }
  }
  std::optional<view::RectF> active_rect;
  if (rows.size(active.row) > 0 && columns.size(active.col) > 0 && !covered_by_merge(merges, active.row, active.col)) {
    const view::RectF r = v.screen_cell_rect(active.row, active.col).intersect(v.mirror_rect(v.cells_rect));
    if (!r.empty()) active_rect = r;
  }
  if (active_rect) candidates.push_back(active);
  auto order = [](core::CellRef a, core::CellRef b) { return a.row != b.row ? a.row < b.row : a.col < b.col; };
  std::sort(candidates.begin(), candidates.end(), order);
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  if (candidates.size() > kMaxAccessibleCells) {
    const bool active_late =
        active_rect && std::find(candidates.begin() + kMaxAccessibleCells, candidates.end(), active) != candidates.end();
    candidates.resize(active_late ? kMaxAccessibleCells - 1 : kMaxAccessibleCells);
    if (active_late) candidates.insert(std::upper_bound(candidates.begin(), candidates.end(), active, order), active);
  }
  for (const core::CellRef cell : candidates) {
    if (covered_by_merge(merges, cell.row, cell.col)) continue;
    const bool is_active = cell == active && active_rect;
    const std::string text = accessible_cell_text(model::display_text(workbook, sheet, cell.row, cell.col));
    if (text.empty() && !is_active) continue;
    const view::RectF r =
        is_active ? *active_rect : v.screen_cell_rect(cell.row, cell.col).intersect(v.mirror_rect(v.cells_rect));
    if (r.empty()) continue;
    tree.nodes.push_back({AccessNode::Kind::Cell, node_id("accessible-cell", document, sheet_index, cell.row, cell.col),
                          accessible_cell_label(cell, text, is_active, selection), r, is_active});
  }
  const std::string shown = model::display_text(workbook, sheet, active.row, active.col);
  tree.view_label = sheet_view_label(sheet.name, active, shown, selection);
  return tree;
}

}  // namespace tabloom::gui::grid
