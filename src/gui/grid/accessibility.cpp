// The grid's accessibility nodes and labels.
#include "gui/grid/internal/accessibility.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "gui/grid/internal/grid_viewport.h"
#include "gui/i18n/translate.h"
#include "model/display.h"
#include "model/workbook.h"

namespace tabloom::gui::grid {

namespace {

// Row 0 writes as the single digit 1, so dropping one character leaves the letters: column 27
// gives "AB1", then "AB".
std::string column_letters_of(std::uint32_t column) {
  std::string a1 = core::CellRef{0, column}.to_a1();
  a1.pop_back();
  return a1;
}

// Cells pass both a row and a column, headers one index: document 3, sheet 0, row 4, column 2
// gives "accessible-cell:3:0:4:2".
std::string node_id(std::string_view kind, std::uint64_t document, std::uint64_t sheet, std::uint32_t a,
                    std::optional<std::uint32_t> b = std::nullopt) {
  // "kind:document:sheet:a[:b]", written in one buffer: a frame names
  // thousands of nodes.
  char numbers[4 * 21];
  // A 64-bit number has at most 20 digits, so with its colon it takes 21 characters. Four of them
  // fit the buffer exactly, which is why the to_chars results are used without an error check.
  char* at = numbers;
  char* const end = numbers + sizeof numbers;
  for (const std::uint64_t n : {document, sheet, std::uint64_t{a}}) {
    *at++ = ':';
    at = std::to_chars(at, end, n).ptr;
  }
  if (b) {
    *at++ = ':';
    at = std::to_chars(at, end, *b).ptr;
  }
  std::string id;
  id.reserve(kind.size() + static_cast<std::size_t>(at - numbers));
  id.append(kind).append(numbers, at);
  return id;
}

// The merge holding a cell, among those the visible blocks meet (found once
// per frame).
const core::RangeRef* merge_at(const std::vector<const core::RangeRef*>& merges, std::uint32_t row,
                               std::uint32_t column) {
  for (const core::RangeRef* m : merges)
    if (m->contains(row, column)) return m;
  return nullptr;
}
// Inside one of the merges but not its top-left cell.
bool covered_by_merge(const std::vector<const core::RangeRef*>& merges, std::uint32_t row, std::uint32_t column) {
  const core::RangeRef* m = merge_at(merges, row, column);
  return m != nullptr && !(m->start.row == row && m->start.col == column);
}

// The row fills the high 32 bits and the column the low 32, so two different cells cannot share a
// key: row 1, column 2 gives 4294967298.
std::uint64_t cell_key(std::uint32_t row, std::uint32_t column) {
  return (static_cast<std::uint64_t>(row) << 32) | column;
}

// The spans of the visible panes: the scrolled one, then the frozen bands.
std::vector<core::RangeRef> visible_blocks(const GridViewport& v) {
  std::vector<core::RangeRef> blocks;
  const auto [r0, r1] = v.visible_rows();
  const auto [c0, c1] = v.visible_columns();
  auto add = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    // The arguments come as row pair then column pair, while RangeRef::make wants start row, start
    // column, end row, end column. A span whose end lies before its start adds no block.
    if (b >= a && d >= c) blocks.push_back(core::RangeRef::make(a, c, b, d));
  };
  add(r0, r1, c0, c1);
  // The counts are unsigned, so the tests for zero also keep frozen_rows - 1 and frozen_columns -
  // 1 from wrapping to a huge index.
  if (v.frozen_rows > 0) add(0, v.frozen_rows - 1, c0, c1);
  if (v.frozen_columns > 0) add(r0, r1, 0, v.frozen_columns - 1);
  if (v.frozen_rows > 0 && v.frozen_columns > 0) add(0, v.frozen_rows - 1, 0, v.frozen_columns - 1);
  return blocks;
}

// Appends column headers and then row headers, in each case the scrolled ones before the frozen
// ones. Boxes are computed in unmirrored coordinates, passed through mirror_rect and then cut to
// view_rect, so a partly visible header reports just its visible part.
void header_nodes(AccessibilityTree& tree, const GridViewport& v, std::uint64_t document, std::uint64_t sheet_index,
                  i18n::Language language) {
  const view::AxisGeometry& rows = v.tables().geometry.rows;
  const view::AxisGeometry& columns = v.tables().geometry.columns;
  auto column_node = [&](std::uint32_t c) {
    const float w = columns.size(c) * v.zoom;
    // Written as a negated comparison so that a NaN width is skipped along with zero and negative
    // ones.
    if (!(w > 0)) return;
    const float left = v.column_left(c);
    const view::RectF r =
        v.mirror_rect(view::RectF{left, v.column_header_top(), left + w, v.cells_rect.top}).intersect(v.view_rect);
    if (r.empty()) return;
    AccessNode& n = tree.nodes.emplace_back();
    n.kind = AccessNode::Kind::ColumnHeader;
    n.id = node_id("accessible-column-header", document, sheet_index, c);
    n.label = i18n::translate_with_args(language, "Column {column}", {{"column", column_letters_of(c)}});
    n.rect = r;
    n.column = static_cast<std::int32_t>(c);
  };
  auto row_node = [&](std::uint32_t row) {
    const float h = rows.size(row) * v.zoom;
    if (!(h > 0)) return;
    const float top = v.row_top(row);
    const view::RectF r =
        v.mirror_rect(view::RectF{v.row_header_left(), top, v.cells_rect.left, top + h}).intersect(v.view_rect);
    if (r.empty()) return;
    AccessNode& n = tree.nodes.emplace_back();
    n.kind = AccessNode::Kind::RowHeader;
    n.id = node_id("accessible-row-header", document, sheet_index, row);
    // The label counts from one and the node's row field from zero: row 4 is read out as "Row 5".
    n.label = i18n::translate_with_args(language, "Row {row}", {{"row", std::to_string(row + 1)}});
    n.rect = r;
    n.row = static_cast<std::int32_t>(row);
  };
  const auto [c0, c1] = v.visible_columns();
  for (std::uint32_t c : v.geometry().visible_column_indices(c0, c1)) column_node(c);
  for (std::uint32_t c = 0; c < v.frozen_columns; ++c) column_node(c);
  const auto [r0, r1] = v.visible_rows();
  for (std::uint32_t r : v.geometry().visible_row_indices(r0, r1)) row_node(r);
  for (std::uint32_t r = 0; r < v.frozen_rows; ++r) row_node(r);
}

}  // namespace

// Cuts long text to 256 code points plus an ellipsis. Text of exactly 256 comes back unchanged,
// and 300 ASCII letters come back as the first 256 and the ellipsis. The input is expected to be
// UTF-8.
std::string accessible_cell_text(std::string_view text) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < text.size() && count < 256) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length of the sequence, so the cut falls between characters: 0xC3
    // starts two bytes, 0xE2 three. A sequence cut short at the end can push i past the size,
    // which the >= test below covers.
    i += b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    ++count;
  }
  if (i >= text.size()) return std::string(text);
  return std::string(text.substr(0, i)) + "\u2026";
}

// Builds the label in layers, each one a translated pattern around the previous result, so a
// language can place the parts in its own order. In English the full form reads "B2: 5, active
// cell, selection B2:C4". The selection is mentioned just for the active cell, and the text is
// used as passed, so callers shorten it first.
std::string accessible_cell_label(core::CellRef cell, std::string_view text, bool active,
                                  const std::optional<std::string>& selection, i18n::Language language) {
  std::string label = text.empty() ? i18n::translate_with_args(language, "{cell}: blank", {{"cell", cell.to_a1()}})
                                   : i18n::translate_with_args(language, "{label}: {value}",
                                                               {{"label", cell.to_a1()}, {"value", std::string(text)}});
  if (active) {
    label = i18n::translate_with_args(language, "{label}, active cell", {{"label", std::move(label)}});
    if (selection) {
      label = i18n::translate_with_args(language, "{label}, selection {selection}",
                                        {{"label", std::move(label)}, {"selection", *selection}});
    }
  }
  return label;
}

// Takes the full display text and shortens it itself, unlike accessible_cell_label. An empty
// `shown` selects the "blank" wording.
std::string sheet_view_label(std::string_view sheet_name, core::CellRef active, std::string_view shown,
                             const std::optional<std::string>& selection, i18n::Language language) {
  std::string label =
      shown.empty()
          ? i18n::translate_with_args(language, "Worksheet {sheet}, cell {cell}, blank",
                                      {{"sheet", std::string(sheet_name)}, {"cell", active.to_a1()}})
          : i18n::translate_with_args(language, "Worksheet {sheet}, cell {cell}, value {value}",
                                      {{"sheet", std::string(sheet_name)},
                                       {"cell", active.to_a1()},
                                       {"value", accessible_cell_text(shown)}});
  if (selection) {
    label = i18n::translate_with_args(language, "{label}, selection {selection}",
                                      {{"label", std::move(label)}, {"selection", *selection}});
  }
  return label;
}

namespace {

// Answers for one cell at a time, including cells the frame made no node for, such as blank or
// scrolled-out ones. It shares ownership of the workbook and holds its own copies of the selection
// and viewport, so it can outlive the frame it was made in. The active cell and selection stay as
// they were at construction.
class SheetCellSource final : public platform::AccessCellSource {
 public:
  SheetCellSource(std::shared_ptr<const model::Workbook> workbook, std::size_t sheet_index, std::uint64_t document,
                  core::CellRef active, std::optional<std::string> selection, std::optional<GridViewport> viewport,
                  i18n::Language language)
      : workbook_(std::move(workbook)),
        sheet_index_(sheet_index),
        document_(document),
        active_(active),
        selection_(std::move(selection)),
        viewport_(std::move(viewport)),
        language_(language) {}

  std::optional<platform::AccessibleNode> cell_at(std::int32_t row, std::int32_t column) const override {
    const model::Sheet* sheet = workbook_ ? workbook_->sheet(sheet_index_) : nullptr;
    // The signs are tested before the casts, as -1 would turn into 4294967295. A missing workbook,
    // an unknown sheet index and a position beyond the sheet limits all give no node.
    if (sheet == nullptr || row < 0 || column < 0 || static_cast<std::uint32_t>(row) >= core::kMaxRows ||
        static_cast<std::uint32_t>(column) >= core::kMaxCols) {
      return std::nullopt;
    }
    core::CellRef cell{static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column)};
    platform::AccessibleNode n;
    // Every cell of a merge is answered by its top-left cell: with B2:C3 merged, asking for C3
    // returns row 1, column 1 and spans of 2 by 2. The text, id and active test below therefore
    // use the moved position.
    if (const std::optional<core::RangeRef> m = sheet->merges.find(cell.row, cell.col)) {
      cell = m->start;
      n.row_span = static_cast<std::int32_t>(m->end.row - m->start.row + 1);
      n.column_span = static_cast<std::int32_t>(m->end.col - m->start.col + 1);
    }
    const std::string text = accessible_cell_text(model::display_text(*workbook_, *sheet, cell.row, cell.col));
    const bool active = cell == active_;
    // The same id pattern as in build_grid_accessibility, so a cell has one id whichever way it is
    // reached.
    n.id = node_id("accessible-cell", document_, sheet_index_, cell.row, cell.col);
    n.parent = "sheet-view";
    n.role = platform::AccessRole::Label;
    n.name = accessible_cell_label(cell, text, active, active ? selection_ : std::nullopt, language_);
    n.text = text;
    n.states.selected = active;
    n.row = static_cast<std::int32_t>(cell.row);
    n.column = static_cast<std::int32_t>(cell.col);
    // With no viewport, or with the cell out of sight, the box keeps its default values and the
    // node is still returned.
    if (viewport_) {
      // Where the frame shows it, cut to the cells as the frame's nodes are.
      const view::RectF r =
          viewport_->screen_cell_rect(cell.row, cell.col).intersect(viewport_->mirror_rect(viewport_->cells_rect));
      if (!r.empty()) n.x = r.left, n.y = r.top, n.w = r.width(), n.h = r.height();
    }
    return n;
  }

 private:
  std::shared_ptr<const model::Workbook> workbook_;
  std::size_t sheet_index_;
  std::uint64_t document_;
  core::CellRef active_;
  std::optional<std::string> selection_;
  std::optional<GridViewport> viewport_;
  i18n::Language language_;
};

}  // namespace

std::shared_ptr<const platform::AccessCellSource> sheet_cell_source(std::shared_ptr<const model::Workbook> workbook,
                                                                    std::size_t sheet_index, std::uint64_t document,
                                                                    core::CellRef active,
                                                                    const std::optional<std::string>& selection,
                                                                    const GridViewport* viewport,
                                                                    i18n::Language language) {
  // The viewport is copied here, so the caller's pointer need not stay valid after the call; null
  // means nodes without a position.
  return std::make_shared<SheetCellSource>(std::move(workbook), sheet_index, document, active, selection,
                                           viewport != nullptr ? std::optional<GridViewport>(*viewport) : std::nullopt,
                                           language);
}

// Both ends stay inclusive, as in RangeRef, and the order of the ranges is kept.
std::vector<platform::AccessRange> access_ranges(const std::vector<core::RangeRef>& ranges) {
  std::vector<platform::AccessRange> out;
  out.reserve(ranges.size());
  for (const core::RangeRef& r : ranges) {
    out.push_back(platform::AccessRange{static_cast<std::int32_t>(r.start.row), static_cast<std::int32_t>(r.start.col),
                                        static_cast<std::int32_t>(r.end.row), static_cast<std::int32_t>(r.end.col)});
  }
  return out;
}

namespace {

// What is left of a block once `cut` is taken out of it: up to four blocks
// (above, left, right, below), or the block itself when they do not meet.
void subtract_block(const core::RangeRef& r, const core::RangeRef& cut, std::vector<core::RangeRef>& out) {
  // The overlap of the two blocks, ends included. Taking B2:C3 out of A1:D4 gives rows 1 to 2 and
  // columns 1 to 2, and leaves A1:D1, A2:A3, D2:D3 and A4:D4.
  const std::uint32_t top = std::max(r.start.row, cut.start.row), bottom = std::min(r.end.row, cut.end.row);
  const std::uint32_t left = std::max(r.start.col, cut.start.col), right = std::min(r.end.col, cut.end.col);
  if (top > bottom || left > right) {
    out.push_back(r);
    return;
  }
  // The pieces above and below keep the block's full width and the side pieces span just the
  // overlapping rows, so no two pieces share a cell. Each test also guards its arithmetic: top - 1
  // cannot wrap, since top is greater than the start row.
  if (r.start.row < top) out.push_back(core::RangeRef::make(r.start.row, r.start.col, top - 1, r.end.col));
  if (r.start.col < left) out.push_back(core::RangeRef::make(top, r.start.col, bottom, left - 1));
  if (right < r.end.col) out.push_back(core::RangeRef::make(top, right + 1, bottom, r.end.col));
  if (bottom < r.end.row) out.push_back(core::RangeRef::make(bottom + 1, r.start.col, r.end.row, r.end.col));
}

// The block a selection request names: a whole row or column, or a cell.
std::optional<core::RangeRef> requested_block(std::string_view kind, std::int32_t index, std::int32_t column) {
  // `index` is the row for "row" and "cell" but the column for "column"; `column` is read for
  // "cell" alone. Unknown kinds and positions outside the sheet give nothing.
  if (index < 0) return std::nullopt;
  const auto at = static_cast<std::uint32_t>(index);
  if (kind == "row") return at < core::kMaxRows ? std::optional(core::RangeRef::whole_rows(at, at)) : std::nullopt;
  if (kind == "column") return at < core::kMaxCols ? std::optional(core::RangeRef::whole_columns(at, at)) : std::nullopt;
  if (kind == "cell" && at < core::kMaxRows && column >= 0 && static_cast<std::uint32_t>(column) < core::kMaxCols)
    return core::RangeRef::make(at, static_cast<std::uint32_t>(column), at, static_cast<std::uint32_t>(column));
  return std::nullopt;
}

}  // namespace

// Works out the whole new selection for a screen reader's request, not a difference to apply. No
// value means there is nothing to do: the action is unknown, its position is invalid or the
// selection would stay the same.
std::optional<ReaderSelection> selection_after_reader(const std::vector<core::RangeRef>& ranges, core::CellRef active,
                                                      std::string_view action, std::int32_t index, std::int32_t column) {
  // An empty list counts as one cell too, with the active cell standing in for it below.
  const bool one_cell = ranges.size() <= 1 && (ranges.empty() || ranges.front().start == ranges.front().end);
  const core::RangeRef active_cell = core::RangeRef::make(active.row, active.col, active.row, active.col);
  const core::RangeRef sheet = core::RangeRef::whole_sheet();
  const core::CellRef was_active = active;
  std::vector<core::RangeRef> next;
  if (action == "clear-selection") {
    if (one_cell) return std::nullopt;
    next.push_back(active_cell);
  } else if (action == "select-all") {
    if (std::any_of(ranges.begin(), ranges.end(), [&](const core::RangeRef& r) { return r.contains_range(sheet); }))
      return std::nullopt;
    next.push_back(sheet);
  } else {
    const bool add = action.starts_with("add-");
    if (!add && !action.starts_with("remove-")) return std::nullopt;
    // The text between prefix and suffix is the kind: "add-row-selection" loses 4 characters in
    // front and "-selection" behind, leaving "row".
    std::string_view kind = action.substr(add ? 4 : 7);
    if (!kind.ends_with("-selection")) return std::nullopt;
    kind.remove_suffix(std::string_view("-selection").size());
    const std::optional<core::RangeRef> block = requested_block(kind, index, column);
    if (!block) return std::nullopt;
    if (add) {
      // Each range is tested alone, so a block covered just by several ranges together is still
      // added.
      if (std::any_of(ranges.begin(), ranges.end(), [&](const core::RangeRef& r) { return r.contains_range(*block); }))
        return std::nullopt;  // selected already
      // A line replaces a lone active cell; a cell joins it, as the reader
      // was told that cell is selected too.
      if (!one_cell) {
        // From a lone B2, adding cell D4 gives B2 and D4, while adding row 3 gives that row alone.
        // A larger selection is kept whole in both cases.
        next = ranges;
      } else if (kind == "cell") {
        next.push_back(ranges.empty() ? active_cell : ranges.front());
      }
      next.push_back(*block);
      active = block->start;
    } else {
      // Taken out of every block it crosses, whole lines or not, except the
      // reader's selected lines of the other kind (a row leaves column B
      // whole).
      for (const core::RangeRef& r : ranges) {
        // A block that is whole in both directions, the full sheet, counts as neither kind of line
        // here and is cut like any other block.
        const bool other_lines = kind == "row"      ? r.is_whole_columns() && !r.is_whole_rows()
                                 : kind == "column" ? r.is_whole_rows() && !r.is_whole_columns()
                                                    : false;
        if (other_lines) {
          next.push_back(r);
        } else {
          subtract_block(r, *block, next);
        }
      }
      // A selection keeps at least one block, so removing the last one falls back to the active
      // cell. This also makes next.back() below valid.
      if (next.empty()) next.push_back(active_cell);
    }
  }
  // The active cell has to lie inside the selection. Removing B2 from A1:D4 while B2 is active
  // leaves A1:D1, A2, C2:D2 and A3:D4, so the active cell moves to A3, the start of the last
  // piece.
  if (std::none_of(next.begin(), next.end(), [&](const core::RangeRef& r) { return r.contains(active.row, active.col); }))
    active = next.back().start;
  if (next == ranges && active == was_active) return std::nullopt;
  ReaderSelection out;
  for (const core::RangeRef& r : next) out.range += (out.range.empty() ? "" : ",") + r.to_a1();
  out.active = active;
  return out;
}

// Collects the cells to describe, adds the active one, sorts and caps the list, then turns each
// entry into a node. `cache` may be null, in which case texts, ids and labels are made anew. A
// given cache must belong to this sheet's present contents and language, which
// refresh_grid_accessibility sees to.
AccessibilityTree build_grid_accessibility(const GridViewport& v, const model::Workbook& workbook,
                                           const model::Sheet& sheet, std::uint64_t document, std::uint64_t sheet_index,
                                           core::CellRef active, const std::optional<std::string>& selection,
                                           AccessibilityCache* cache, i18n::Language language) {
  AccessibilityTree tree;
  if (sheet.show_headings) header_nodes(tree, v, document, sheet_index, language);
  const view::AxisGeometry& rows = v.tables().geometry.rows;
  const view::AxisGeometry& columns = v.tables().geometry.columns;
  // Candidates: cells that show something in the visible panes, by row then column.
  std::vector<core::CellRef> candidates;
  const std::vector<core::RangeRef> blocks = visible_blocks(v);
  std::vector<const core::RangeRef*> merges;
  for (const core::RangeRef& m : sheet.merges) {
    // The active cell's merge is kept even when off screen, because the covered_by_merge test
    // below needs it. The pointers refer to the sheet's own ranges and last no longer than this
    // call.
    if (m.contains(active.row, active.col) ||
        std::any_of(blocks.begin(), blocks.end(), [&](const core::RangeRef& b) { return m.intersects(b); }))
      merges.push_back(&m);
  }
  for (const core::RangeRef& block : blocks) {
    if (sheet.spill_values.empty()) {
      // Only the stored cells of the block: a screen of them is read in one pass.
      for (const model::CellEntry& e : sheet.cells.iter_range(block)) {
        if (e.cell.is_filled() && !e.cell.value().is_empty() && rows.size(e.pos.row) > 0 && columns.size(e.pos.col) > 0)
          candidates.push_back(e.pos);
      }
      continue;
    }
    // With spill values present, going through the stored cells is not enough, so each visible row
    // and column pair is looked up with value_ref.
    for (std::uint32_t r : rows.visible_in(block.start.row, block.end.row)) {
      for (std::uint32_t c : columns.visible_in(block.start.col, block.end.col)) {
        const core::Value* value = sheet.value_ref(r, c);
        if (value != nullptr && !value->is_empty()) candidates.push_back(core::CellRef{r, c});
      }
    }
  }
  std::optional<view::RectF> active_rect;
  // active_rect doubles as a flag: it stays empty when the active cell is hidden, scrolled out of
  // sight or covered by a merge, and the cell is then not marked active in any node.
  if (rows.size(active.row) > 0 && columns.size(active.col) > 0 && !covered_by_merge(merges, active.row, active.col)) {
    const view::RectF r = v.screen_cell_rect(active.row, active.col).intersect(v.mirror_rect(v.cells_rect));
    if (!r.empty()) active_rect = r;
  }
  // Added even when blank, so that the active cell gets a node; if it was already found, the
  // duplicate goes below.
  if (active_rect) candidates.push_back(active);
  auto order = [](core::CellRef a, core::CellRef b) { return a.row != b.row ? a.row < b.row : a.col < b.col; };
  // Blocks were gathered pane by pane, so the list is not yet in sheet order. std::unique removes
  // just neighbouring duplicates and therefore needs the sort first.
  std::sort(candidates.begin(), candidates.end(), order);
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  if (candidates.size() > kMaxAccessibleCells) {
    // The cap keeps the first cells in sheet order. If the active cell falls past it, one more
    // cell is dropped and the active one takes that place, so the total still equals the cap.
    const bool active_late =
        active_rect && std::find(candidates.begin() + kMaxAccessibleCells, candidates.end(), active) != candidates.end();
    candidates.resize(active_late ? kMaxAccessibleCells - 1 : kMaxAccessibleCells);
    if (active_late) candidates.insert(std::upper_bound(candidates.begin(), candidates.end(), active, order), active);
  }
  tree.nodes.reserve(tree.nodes.size() + candidates.size());
  for (const core::CellRef cell : candidates) {
    const core::RangeRef* merge = merge_at(merges, cell.row, cell.col);
    if (merge != nullptr && !(merge->start.row == cell.row && merge->start.col == cell.col)) continue;
    const bool is_active = cell == active && active_rect;
    // A cell shown by an earlier frame of this revision keeps its texts.
    AccessibilityCache::CellText fresh;
    AccessibilityCache::CellText* known = nullptr;
    if (cache != nullptr) {
      // try_emplace finds the earlier entry or adds an empty one in a single lookup. An entry
      // whose text is empty records that the cell displays nothing, so later frames skip it
      // without formatting it again.
      const auto [it, added] = cache->cells.try_emplace(cell_key(cell.row, cell.col));
      known = &it->second;
      if (!added) {
        if (known->text.empty() && !is_active) continue;
      } else {
        known->text = accessible_cell_text(model::display_text(workbook, sheet, cell.row, cell.col));
        ++cache->formatted;
        if (!known->text.empty()) {
          known->id = node_id("accessible-cell", document, sheet_index, cell.row, cell.col);
          // Stored in its inactive form with no selection, so the label stays usable when the
          // active cell moves; the active cell's own label is built afresh below.
          known->label = accessible_cell_label(cell, known->text, false, std::nullopt, language);
        }
      }
    } else {
      fresh.text = accessible_cell_text(model::display_text(workbook, sheet, cell.row, cell.col));
      // Without a cache the id and label stay empty here, which makes the code below build both.
      // `fresh` is declared outside the branch because `known` points to it until the node is
      // filled.
      known = &fresh;
    }
    const std::string& text = known->text;
    if (text.empty() && !is_active) continue;
    const view::RectF r =
        is_active ? *active_rect : v.screen_cell_rect(cell.row, cell.col).intersect(v.mirror_rect(v.cells_rect));
    if (r.empty()) continue;
    AccessNode& n = tree.nodes.emplace_back();
    n.kind = AccessNode::Kind::Cell;
    // A blank active cell has no cached id, since ids are stored just for cells with text.
    n.id = !known->id.empty() ? known->id : node_id("accessible-cell", document, sheet_index, cell.row, cell.col);
    n.label = is_active || known->label.empty() ? accessible_cell_label(cell, text, is_active, selection, language)
                                                : known->label;
    n.rect = r;
    n.selected = is_active;
    n.text = text;
    n.row = static_cast<std::int32_t>(cell.row);
    n.column = static_cast<std::int32_t>(cell.col);
    if (merge != nullptr) {
      n.row_span = static_cast<std::int32_t>(merge->end.row - merge->start.row + 1);
      n.column_span = static_cast<std::int32_t>(merge->end.col - merge->start.col + 1);
    }
  }
  // Made from the active cell whether or not it is on screen, so the view's label still tells
  // where the user is after scrolling away.
  const std::string shown = model::display_text(workbook, sheet, active.row, active.col);
  tree.view_label = sheet_view_label(sheet.name, active, shown, selection, language);
  return tree;
}

// Rebuilds the tree when something it depends on has changed and returns true; otherwise returns
// false and leaves `tree` alone. The same tree and cache therefore have to be passed together from
// call to call. Cell changes are noticed through the viewport's shared tables, not by comparing
// cells.
bool refresh_grid_accessibility(AccessibilityTree& tree, AccessibilityCache& cache, const GridViewport& v,
                                const model::Workbook& workbook, const model::Sheet& sheet, std::uint64_t document,
                                std::uint64_t sheet_index, core::CellRef active,
                                const std::optional<std::string>& selection, i18n::Language language) {
  // Everything the nodes are made of besides the revision's cells.
  char buf[512];
  // %a writes floating-point values exactly, so even the smallest scroll or zoom change alters the
  // key, where a rounded decimal form could hide it.
  std::snprintf(buf, sizeof buf, "%llu:%llu:%a:%a:%a:%a:%a:%a:%a:%a:%a:%a:%a:%a:%a:%a:%u:%u:%d:%d:%u:%u:",
                static_cast<unsigned long long>(document), static_cast<unsigned long long>(sheet_index),
                static_cast<double>(v.scroll_x), static_cast<double>(v.scroll_y), static_cast<double>(v.zoom),
                static_cast<double>(v.view_rect.left), static_cast<double>(v.view_rect.top),
                static_cast<double>(v.view_rect.right), static_cast<double>(v.view_rect.bottom),
                static_cast<double>(v.cells_rect.left), static_cast<double>(v.cells_rect.top),
                static_cast<double>(v.cells_rect.right), static_cast<double>(v.cells_rect.bottom),
                static_cast<double>(v.row_header_width), static_cast<double>(v.column_header_height),
                static_cast<double>(v.frozen_width), v.frozen_rows, v.frozen_columns, v.right_to_left ? 1 : 0,
                sheet.show_headings ? 1 : 0, active.row, active.col);
  std::string key = buf;
  // The leading "s" keeps an empty selection text apart from no selection, which is written as
  // "-".
  key += selection ? "s" + *selection : std::string("-");
  key += '\n';
  key += sheet.name;
  key += '\n';
  key += i18n::code(language);
  // The cache holds on to this pointer, so the old tables stay alive and a new object cannot take
  // their address. That makes comparing the pointers a sound test for a change.
  const std::shared_ptr<const void> tables = v.shared_tables();
  // The cells' labels are in the language they were made in.
  if (tables != cache.tables || language != cache.language) {
    // This branch rebuilds even if the key is equal, as the key describes the view and not the
    // contents of the cells.
    cache.tables = tables;
    cache.language = language;
    cache.cells.clear();
  } else if (key == cache.frame_key) {
    return false;
  }
  // Bounded: a long scroll through a big sheet starts the texts afresh now and then.
  if (cache.cells.size() > 65536) cache.cells.clear();
  cache.frame_key = std::move(key);
  ++cache.builds;
  tree = build_grid_accessibility(v, workbook, sheet, document, sheet_index, active, selection, &cache, language);
  return true;
}

}  // namespace tabloom::gui::grid
