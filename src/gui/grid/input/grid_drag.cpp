// The grid's gestures: press, update and release of each drag state, as
// pure functions over the frame's viewport, sheet and selection.
#include "gui/grid/input/internal/grid_drag.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "gui/grid/input/internal/pivot_press.h"
#include "gui/grid/internal/grid_hits.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/i18n/translate.h"
#include "gui/objects/internal/object_drag.h"
#include "model/line_info.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui::grid::input {

namespace {

using core::CellRef;
using core::RangeRef;
using core::json::JsonValue;

// Merges one lambda per drag state into a single visitor. std::visit must be able to call it for
// each alternative of GridDrag, so a new state with no matching lambda fails to compile.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// The default route is what the selection commands use; commands that need another one name it.
GridCommand command(std::string id, JsonValue params, CommandRoute route = CommandRoute::Quiet) {
  return GridCommand{std::move(id), std::move(params), route};
}

// Elements of an initializer list are const, so each value is copied into the object and cannot be
// moved out.
JsonValue object_with(std::initializer_list<std::pair<std::string_view, JsonValue>> members) {
  JsonValue o = JsonValue::object();
  for (const auto& [key, value] : members) o.set(std::string(key), value);
  return o;
}

// Joins the ranges with commas and gives an empty string for an empty list. The whole sheet is
// written out as the same text that a press on the corner sends.
std::string ranges_text(const std::vector<RangeRef>& ranges) {
  std::string out;
  for (const RangeRef& r : ranges) {
    if (!out.empty()) out += ',';
    out += r.is_whole_columns() && r.is_whole_rows() ? std::string("A1:XFD1048576") : r.to_a1();
  }
  return out;
}

// Ctrl adds the range to the kept ones; the same range again takes it out
// (while something else stays selected).
std::vector<RangeRef> with_range(std::vector<RangeRef> kept, const RangeRef& range, bool ctrl) {
  // Without ctrl the kept ranges are dropped and the new range stands alone.
  if (!ctrl) return {range};
  // Only an identical range counts as the same. With B2:C3 and D5 kept, adding B2:C3 leaves D5,
  // while adding B2 alone appends it although it overlaps.
  const auto same = std::find(kept.begin(), kept.end(), range);
  if (same != kept.end() && kept.size() > 1) {
    kept.erase(same);
    return kept;
  }
  kept.push_back(range);
  return kept;
}

// Row 0 stands for the entire column, since a whole-column range covers every row. A selection of
// the whole sheet also counts.
bool whole_columns_hold(const engine::Selection& s, std::uint32_t column) {
  return std::any_of(s.ranges.begin(), s.ranges.end(),
                     [column](const RangeRef& r) { return r.is_whole_columns() && r.contains(0, column); });
}
bool whole_rows_hold(const engine::Selection& s, std::uint32_t row) {
  return std::any_of(s.ranges.begin(), s.ranges.end(),
                     [row](const RangeRef& r) { return r.is_whole_rows() && r.contains(row, 0); });
}

// The lines a resize applies to: every selected whole-line range when one
// of them holds the line, else the line alone.
std::string resized_columns(const engine::Selection& s, std::uint32_t column) {
  if (!whole_columns_hold(s, column)) return RangeRef::whole_columns(column, column).to_a1();
  // Cell ranges in the selection are left out. With columns B to C and the cell E5 selected,
  // dragging the edge of C resizes B to C and leaves E alone; dragging the edge of F resizes only
  // F.
  std::vector<RangeRef> lines;
  for (const RangeRef& r : s.ranges) {
    if (r.is_whole_columns()) lines.push_back(r);
  }
  return ranges_text(lines);
}
// Works as resized_columns does, with whole-row ranges. The whole sheet qualifies in both.
std::string resized_rows(const engine::Selection& s, std::uint32_t row) {
  if (!whole_rows_hold(s, row)) return RangeRef::whole_rows(row, row).to_a1();
  std::vector<RangeRef> lines;
  for (const RangeRef& r : s.ranges) {
    if (r.is_whole_rows()) lines.push_back(r);
  }
  return ranges_text(lines);
}

// The distance is measured in logical points on each axis separately, and exactly 4 still counts:
// presses at x 100 and 104 pair up, 100 and 105 do not. The time must be strictly under the limit,
// and without an earlier press the answer is false.
bool double_press(const std::optional<LastPress>& last, view::PointF p, double time_ms) {
  return last && time_ms - last->time_ms < kDoublePressMs && std::abs(p.x - last->logical.x) <= 4.0f &&
         std::abs(p.y - last->logical.y) <= 4.0f;
}

// The whole sheet's first visible row and column: the lines just inside the cell area.
std::uint32_t first_visible_row(const GridViewport& v) { return v.geometry().row_at(v.cells_rect.top + 1.0f); }
std::uint32_t first_visible_column(const GridViewport& v) {
  return v.geometry().column_at(v.cells_rect.left + 1.0f);
}

// Serves both headers; columns picks the axis. An edge is tried first, for AutoFit or a resize,
// then a move of the selected columns, then a selection of lines. A selection is only started
// here: its command is built by grid_release.
PressOutcome header_press(const GestureContext& ctx, view::PointF p, const Modifiers& mods, double time_ms,
                          const std::optional<LastPress>& last, bool columns) {
  const GridViewport& v = ctx.viewport;
  const engine::Selection& s = ctx.selection;
  PressOutcome out;
  out.claimed = true;
  // The record names no cell. The AutoFit test below relies on that, so a press on a cell followed
  // by one on a nearby edge does not count as a double press.
  out.last_press = LastPress{p, time_ms, std::nullopt, false};
  const auto edge = columns ? column_edge_at(v, p.x) : row_edge_at(v, p.y);
  if (edge) {
    const std::uint32_t k = edge->first;
    if (double_press(last, p, time_ms) && !last->cell) {
      // AutoFit: the selected lines when the edge is one of theirs, else the line alone.
      JsonValue params = JsonValue::object();
      const bool selected = columns ? whole_columns_hold(s, k) : whole_rows_hold(s, k);
      if (!selected) {
        params.set(columns ? "cols" : "rows",
                   (columns ? RangeRef::whole_columns(k, k) : RangeRef::whole_rows(k, k)).to_a1());
      }
      out.commands.push_back(command(columns ? "home.autofitColumnWidth" : "home.autofitRowHeight",
                                     std::move(params), CommandRoute::Report));
      // Forgetting the press makes a third quick one start a new pair instead of fitting again.
      out.last_press.reset();
      return out;
    }
    const float start = columns ? v.column_left(k) : v.row_top(k);
    // The distance on screen includes the zoom, so dividing gives the unzoomed size: a column from
    // 100 to 180 at zoom 2 is 40 wide. The size is stored as both start and current value, so a
    // release without movement finds no change.
    const float size = (edge->second - start) / v.zoom;
    if (columns) {
      out.drag = ResizeColumn{k, p.x, size, size};
    } else {
      out.drag = ResizeRow{k, p.y, size, size};
    }
    return out;
  }
  const std::uint32_t index = columns ? v.geometry().column_at(p.x) : v.geometry().row_at(p.y);
  const bool plain = !mods.shift && !mods.ctrl && !mods.alt && !mods.command;
  // A press without modifiers on the only selected block of columns may be the start of a move, so
  // the selection stays as it is for now. If the pointer never reaches another column,
  // grid_release selects the pressed column instead.
  if (columns && plain && s.ranges.size() == 1 && s.ranges.front().is_whole_columns() &&
      !s.ranges.front().is_whole_rows() && s.ranges.front().contains(0, index)) {
    out.drag = MoveColumns{s.ranges.front(), index, std::nullopt, false};
    return out;
  }
  const bool add = mods.ctrl || mods.command;
  // Shift extends from the selection's anchor: with the anchor in column B, a press on E spans B
  // to E. Otherwise the pressed line is its own anchor.
  const std::uint32_t anchor = mods.shift ? (columns ? s.anchor.col : s.anchor.row) : index;
  // An empty list also means that nothing is to be added to, as select_lines_release and
  // pending_selection use its emptiness in place of a ctrl flag.
  std::vector<RangeRef> kept = add ? s.ranges : std::vector<RangeRef>{};
  if (columns) {
    // The third member becomes the active cell: the pressed column at the first visible row, and
    // not at row 0.
    out.drag = SelectColumns{anchor, index, CellRef{first_visible_row(v), index}, std::move(kept)};
  } else {
    out.drag = SelectRows{anchor, index, CellRef{index, first_visible_column(v)}, std::move(kept)};
  }
  return out;
}

// The tests run from the smallest target to the largest: fill handle, selection border, second
// press on the same cell, then a new selection. Since the border comes before the double press, a
// second press that still lies on the border starts another move and no edit.
PressOutcome cell_press(const GestureContext& ctx, view::PointF p, const Modifiers& mods, double time_ms,
                        const std::optional<LastPress>& last) {
  const GridViewport& v = ctx.viewport;
  const engine::Selection& s = ctx.selection;
  const RangeRef primary = s.primary_range();
  const CellRef cell = v.geometry().cell_at(p);
  PressOutcome out;
  out.claimed = true;
  if (on_fill_handle(v, primary, p) && !ctx.editing) {
    // The earlier press must also have been on the fill handle, so a click in the cell just before
    // does not trigger the fill.
    if (last && last->fill_handle && double_press(last, p, time_ms)) {
      // With no filled neighbour to follow there is no command, but the press is still claimed and
      // forgotten.
      if (const std::optional<RangeRef> target = fill_down_target(ctx.sheet, primary)) {
        out.commands.push_back(command("edit.autoFill",
                                       object_with({{"source", JsonValue(primary.to_a1())},
                                                    {"target", JsonValue(target->to_a1())}}),
                                       CommandRoute::Quiet));
      }
      out.last_press.reset();
      return out;
    }
    // The target stays unset until the first update, so a plain click on the handle fills nothing.
    out.drag = FillHandle{primary, std::nullopt};
    // Without a cell in the record, a following press inside the cell cannot pass for a
    // double-click that opens the editor.
    out.last_press = LastPress{p, time_ms, std::nullopt, true};
    return out;
  }
  if (!ctx.editing && on_selection_border(v, primary, p)) {
    // The pressed cell is kept because the move is measured from it, wherever along the border the
    // range was grabbed.
    out.drag = MoveCells{primary, cell, std::nullopt, false};
    out.last_press = LastPress{p, time_ms, cell, false};
    return out;
  }
  // Here the same cell is what counts, with no limit on distance, so two quick presses at opposite
  // ends of a wide cell still open it. Shift is excluded because it extends the selection.
  if (!mods.shift && last && last->cell == cell && time_ms - last->time_ms < kDoublePressMs) {
    out.last_press.reset();
    // On a PivotTable's value cell the double-click lists the records behind it.
    if (is_pivot_value_cell(ctx.sheet, cell)) {
      out.commands.push_back(command("pivot.showDetails", object_with({{"cell", JsonValue(cell.to_a1())}}),
                                     CommandRoute::Report));
      return out;
    }
    out.begin_edit = true;
    return out;
  }
  out.last_press = LastPress{p, time_ms, cell, false};
  SelectCells select;
  select.current = cell;
  // Shift moves only the current corner; the anchor and the active cell stay those of the existing
  // selection.
  if (mods.shift) {
    select.anchor = s.anchor;
    select.active = s.active;
    select.shift = true;
  } else {
    select.anchor = cell;
    select.active = cell;
    select.ctrl = mods.ctrl || mods.command;
    if (select.ctrl) select.kept = s.ranges;
    const view::RectF r = v.cell_rect(cell.row, cell.col);
    // A link reacts in the left 80 percent of its cell and only without modifiers. In a cell
    // starting at 100 and 50 wide, a press at 139 is in the zone and one at 140 only selects.
    select.link_zone = !mods.ctrl && !mods.command && !mods.alt && p.x < r.left + 0.8f * r.width();
  }
  out.drag = std::move(select);
  return out;
}

// A fill grows along one axis, the one on which the pointer is farther outside the source, and the
// result includes the source. From B2:C3, a pointer at D7 is four rows and one column out and
// gives B2:C7; at F4 it is one row and three columns out and gives B2:F3.
RangeRef fill_target(const RangeRef& s, CellRef at) {
  const std::int64_t r = at.row, c = at.col;
  // The values are signed because one of the two differences is usually negative, and unsigned
  // ones would wrap to huge distances. A result of zero or less means the pointer is within the
  // source on that axis.
  const std::int64_t dv = std::max(r - std::int64_t{s.end.row}, std::int64_t{s.start.row} - r);
  const std::int64_t dh = std::max(c - std::int64_t{s.end.col}, std::int64_t{s.start.col} - c);
  // Returning the source itself is how grid_release learns that there is nothing to fill.
  if (dv < 1 && dh < 1) return s;
  // On a tie the fill goes up or down.
  if (dv < dh) {
    return at.col > s.end.col ? RangeRef::make(s.start.row, s.start.col, s.end.row, at.col)
                              : RangeRef::make(s.start.row, at.col, s.end.row, s.end.col);
  }
  return at.row > s.end.row ? RangeRef::make(s.start.row, s.start.col, at.row, s.end.col)
                            : RangeRef::make(at.row, s.start.col, s.end.row, s.end.col);
}

// std::to_chars ignores the locale, so the separator is a point in every language. It writes no
// terminator, hence the string is cut at the returned pointer.
std::string two_decimals(double x) {
  char text[32];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 2);
  return std::string(text, r.ptr);
}

// A cell counts as a checkbox by the number format of its style, whatever its value. Styles belong
// to the workbook, so without one the answer is false.
bool is_checkbox_cell(const GestureContext& ctx, CellRef cell) {
  if (ctx.workbook == nullptr) return false;
  return ctx.workbook->styles.get(ctx.sheet.style_at(cell.row, cell.col)).num_fmt.code() == "checkbox";
}

}  // namespace

// The zones reach past the edges, so a pointer outside the area keeps scrolling. With the right
// edge at 800, 777 scrolls and 776 does not. The right side is tested first and wins where the
// zones overlap in a very narrow area.
float auto_scroll_x(const GridViewport& v, float x) {
  if (x > v.cells_rect.right - 24.0f) return 30.0f;
  if (x < v.cells_rect.left + 12.0f) return -30.0f;
  return 0.0f;
}
float auto_scroll_y(const GridViewport& v, float y) {
  if (y > v.cells_rect.bottom - 24.0f) return 20.0f;
  if (y < v.cells_rect.top + 12.0f) return -20.0f;
  return 0.0f;
}

// The freeze handles are tested before the regions, so a press on a handle never reaches the cell
// or header beneath it. Where no region is hit, the default outcome is returned.
PressOutcome grid_press(const GestureContext& ctx, view::PointF screen, const Modifiers& mods, double time_ms,
                        const std::optional<LastPress>& last) {
  const GridViewport& v = ctx.viewport;
  const view::PointF p = logical_point(v, screen);
  const FreezeHandles handles = freeze_handle_rects(v);
  if (handles.columns.contains(p) || handles.rows.contains(p)) {
    PressOutcome out;
    out.claimed = true;
    // If both handles contain the point, columns win, as they do in hover_feedback.
    out.drag = Freeze{handles.columns.contains(p), std::nullopt};
    return out;
  }
  switch (region_at(v, p)) {
    case GridRegion::Corner: {
      PressOutcome out;
      out.claimed = true;
      // The whole sheet is selected at the press itself, with no drag to follow, whereas other
      // selections send their command on release.
      out.commands.push_back(command("selection.set", object_with({{"range", JsonValue("A1:XFD1048576")}})));
      return out;
    }
    case GridRegion::ColumnHeader:
      return header_press(ctx, p, mods, time_ms, last, true);
    case GridRegion::RowHeader:
      return header_press(ctx, p, mods, time_ms, last, false);
    case GridRegion::Cells:
      return cell_press(ctx, p, mods, time_ms, last);
    case GridRegion::None:
      break;
  }
  return PressOutcome{};
}

// Leaves the given drag untouched and returns a changed copy, together with the scroll steps the
// caller should apply. Each state scrolls only along the axes it can extend on.
UpdateOutcome grid_update(const GestureContext& ctx, const GridDrag& drag, view::PointF screen) {
  const GridViewport& v = ctx.viewport;
  const view::PointF p = logical_point(v, screen);
  // Clamping gives a valid cell even when the pointer is outside the cell area, so a drag past the
  // edge still extends.
  const CellRef at = clamped_cell(v, p);
  const float sx = auto_scroll_x(v, p.x);
  const float sy = auto_scroll_y(v, p.y);
  return std::visit(
      Overloaded{
          [](const std::monostate&) { return UpdateOutcome{}; },
          [&](SelectCells d) {
            // Once set, moved stays set: a drag that returns to its first cell is not a click, so
            // it neither follows a link nor toggles a checkbox.
            d.moved = d.moved || d.current != at;
            d.current = at;
            return UpdateOutcome{std::move(d), sx, sy};
          },
          [&](SelectRows d) {
            d.current = at.row;
            return UpdateOutcome{std::move(d), 0.0f, sy};
          },
          [&](SelectColumns d) {
            d.current = at.col;
            return UpdateOutcome{std::move(d), sx, 0.0f};
          },
          [&](MoveColumns d) {
            // The point is held one unit inside the cell area, so the column found is a visible
            // one even when the pointer is over the row headers or beyond the right edge.
            const float x = std::clamp(p.x, v.cells_rect.left + 1.0f, v.cells_rect.right - 1.0f);
            const std::uint32_t c = v.geometry().column_at(x);
            const float left = v.column_left(c);
            const float w = v.tables().geometry.column_width(c);
            // The middle of the column under the pointer decides the side. For a column starting
            // at 100 and 60 wide at zoom 1, x 129 inserts before it and x 130 before the next one.
            const std::uint32_t before = std::min<std::uint32_t>(x >= left + w * v.zoom * 0.5f ? c + 1 : c, core::kLastCol);
            d.moved = d.moved || c != d.pressed;
            // A position within the source's own columns leaves nothing to move. For B to D those
            // are the positions before B, C and D; the target is then cleared and the release
            // sends no command.
            d.before = before >= d.source.start.col && before <= d.source.end.col ? std::nullopt
                                                                                  : std::optional<std::uint32_t>(before);
            return UpdateOutcome{std::move(d), sx, 0.0f};
          },
          [&](ResizeColumn d) {
            // The width is worked out from the whole distance since the press, so rounding does
            // not build up over updates. From 64 at zoom 1.5, 30 to the right gives 84, while 120
            // to the left would give -16 and stops at 0.
            d.width = std::max(d.start_width + (p.x - d.start_x) / v.zoom, 0.0f);
            return UpdateOutcome{std::move(d), 0.0f, 0.0f};
          },
          [&](ResizeRow d) {
            d.height = std::max(d.start_height + (p.y - d.start_y) / v.zoom, 0.0f);
            return UpdateOutcome{std::move(d), 0.0f, 0.0f};
          },
          [&](FillHandle d) {
            // Measured from the source each time and not from the last target, so dragging back
            // shrinks the fill again.
            d.target = fill_target(d.source, at);
            return UpdateOutcome{std::move(d), sx, sy};
          },
          [&](Freeze d) {
            d.split = freeze_split_at(v, p, d.columns);
            return UpdateOutcome{std::move(d), 0.0f, 0.0f};
          },
          [&](MoveCells d) {
            // The range moves by as many cells as the pointer has since the press. B2:C3 grabbed
            // at C3 and dragged to E6 shifts by three rows and two columns, so its top left cell
            // lands on D5.
            const std::int64_t dr = std::int64_t{at.row} - d.start.row;
            const std::int64_t dc = std::int64_t{at.col} - d.start.col;
            d.moved = d.moved || dr != 0 || dc != 0;
            d.target = d.source.start.offset_clamped(dr, dc);
            return UpdateOutcome{std::move(d), sx, sy};
          },
          // Objects and ink follow the pointer unclamped, without scrolling.
          [&](const Object& d) { return UpdateOutcome{object_update(ctx, d, screen)}; },
          [&](const InkStroke& d) { return UpdateOutcome{ink_update(ctx, d, screen)}; },
          [&](const InkEraser& d) { return UpdateOutcome{eraser_update(ctx, d, screen)}; },
          [&](ObjectMarquee d) {
            // The band follows the exact logical point and not whole cells.
            d.current = p;
            return UpdateOutcome{std::move(d)};
          },
      },
      drag);
}

namespace {

// An armed Format Painter paints the cells a plain click or drag selected
// (once, or on every release while it is kept on).
bool paints_release(const GestureContext& ctx, const RangeRef& range, std::vector<GridCommand>& out) {
  // The result tells select_cells_release whether the click has been used up; if so, it does not
  // toggle a checkbox as well.
  if (!ctx.painter_armed || ctx.editing) return false;
  out.push_back(command("edit.formatPainter", object_with({{"apply", JsonValue(range.to_a1())}}), CommandRoute::Report));
  return true;
}

// Shift and ctrl selections return early, so painting and checkbox toggling happen only after a
// plain one. The selection command is put first in the list, ahead of any command that acts on the
// cells.
std::vector<GridCommand> select_cells_release(const GestureContext& ctx, const SelectCells& d,
                                              std::optional<CellRef>& anchor_after) {
  std::vector<GridCommand> out;
  const RangeRef range = RangeRef::make(d.anchor.row, d.anchor.col, d.current.row, d.current.col);
  if (d.shift) {
    out.push_back(command("selection.set", object_with({{"active", JsonValue(d.active.to_a1())},
                                                        {"range", JsonValue(range.to_a1())}})));
    // The active cell can differ from the anchor after a shift selection, and the command carries
    // only the former, so the anchor is handed back separately.
    anchor_after = d.anchor;
    return out;
  }
  if (d.ctrl) {
    const std::vector<RangeRef> ranges = with_range(d.kept, range, true);
    // If the range was toggled off, its anchor may no longer be selected, so the active cell moves
    // to the start of the last range left. With A1:A3 and C1:C3 kept, ctrl-dragging over C1:C3
    // makes A1 active. The list cannot be empty here, since with_range removes a range only when
    // another remains.
    const CellRef active = std::find(ranges.begin(), ranges.end(), range) != ranges.end() ? d.anchor
                                                                                          : ranges.back().start;
    out.push_back(command("selection.set", object_with({{"active", JsonValue(active.to_a1())},
                                                        {"range", JsonValue(ranges_text(ranges))}})));
    return out;
  }
  if (range.is_single_cell()) {
    out.push_back(command("selection.set", object_with({{"cell", JsonValue(d.anchor.to_a1())}})));
    if (paints_release(ctx, range, out)) return out;
    // A click (not a drag) on a checkbox cell toggles it.
    if (!d.moved && is_checkbox_cell(ctx, d.anchor)) {
      out.push_back(command("cell.toggleCheckbox", object_with({{"cell", JsonValue(d.anchor.to_a1())}}),
                            CommandRoute::Report));
    }
    return out;
  }
  out.push_back(command("selection.set", object_with({{"active", JsonValue(d.anchor.to_a1())},
                                                      {"range", JsonValue(range.to_a1())}})));
  (void)paints_release(ctx, range, out);
  return out;
}

// Rows and columns differ in the kind of range they build, chosen at compile time. The two ends
// are sorted first, so dragging from column 5 back to column 2 selects 2 to 5.
template <bool Columns, class Drag>
std::vector<GridCommand> select_lines_release(const Drag& d) {
  const std::uint32_t lo = std::min(d.anchor, d.current);
  const std::uint32_t hi = std::max(d.anchor, d.current);
  const RangeRef lines = Columns ? RangeRef::whole_columns(lo, hi) : RangeRef::whole_rows(lo, hi);
  const std::vector<RangeRef> ranges = with_range(d.kept, lines, !d.kept.empty());
  std::vector<GridCommand> out;
  out.push_back(command("selection.set", object_with({{"active", JsonValue(d.active.to_a1())},
                                                      {"range", JsonValue(ranges_text(ranges))}})));
  return out;
}

}  // namespace

// Turns a press into one whose release has no click effect. A cell selection is still sent and may
// still be painted, but it toggles no checkbox and follows no link.
GridDrag without_click(GridDrag drag) {
  if (auto* d = std::get_if<SelectCells>(&drag)) d->moved = true;
  if (auto* d = std::get_if<Object>(&drag)) d->slicer.reset();
  return drag;
}

// Builds the commands for the caller to run and changes nothing itself. The selection and the
// frozen counts are those of the context passed at release, and the modifiers matter only to a
// fill.
ReleaseOutcome grid_release(const GestureContext& ctx, const GridDrag& drag, const Modifiers& mods) {
  ReleaseOutcome out;
  std::visit(
      Overloaded{
          [](const std::monostate&) {},
          [&](const SelectCells& d) {
            out.commands = select_cells_release(ctx, d, out.anchor_after);
            // A link is followed only after a plain click that stayed in its cell and began in the
            // link zone. The selection command has already been built, so the cell is selected as
            // well.
            if (d.moved || d.shift || d.ctrl || !d.link_zone || d.anchor != d.current) return;
            const auto link = ctx.sheet.hyperlinks.find(d.anchor);
            if (link != ctx.sheet.hyperlinks.end() && !link->second.target.empty()) out.follow_link = link->second.target;
          },
          [&](const SelectRows& d) { out.commands = select_lines_release<false>(d); },
          [&](const SelectColumns& d) { out.commands = select_lines_release<true>(d); },
          [&](const MoveColumns& d) {
            if (!d.moved) {
              // A click inside the selected columns selects the pressed one.
              const SelectColumns click{d.pressed, d.pressed, CellRef{first_visible_row(ctx.viewport), d.pressed}, {}};
              // With no kept ranges the pressed column replaces the selection, just as a click on
              // an unselected header does.
              out.commands = select_lines_release<true>(click);
              return;
            }
            if (!d.before) return;
            JsonValue p = JsonValue::object();
            // The position is a zero-based column number, while the columns to move are given as
            // A1 text.
            p.set("before", static_cast<std::uint64_t>(*d.before));
            p.set("cols", d.source.to_a1());
            out.commands.push_back(command("sheet.moveColumns", std::move(p), CommandRoute::RouterShowingRefusal));
          },
          [&](const ResizeColumn& d) {
            // Rounded sizes are compared, so a tremor of the pointer sends nothing: 64 to 64.4 is
            // no change, 64 to 64.6 sends 65.
            const double width = std::round(d.width);
            if (width == std::round(d.start_width)) return;
            JsonValue p = JsonValue::object();
            p.set("cols", resized_columns(ctx.selection, d.column));
            p.set("width", static_cast<std::int64_t>(width));
            out.commands.push_back(command("home.columnWidth", std::move(p), CommandRoute::Report));
          },
          [&](const ResizeRow& d) {
            const double height = std::round(d.height);
            if (height == std::round(d.start_height)) return;
            JsonValue p = JsonValue::object();
            p.set("height", static_cast<std::int64_t>(height));
            p.set("rows", resized_rows(ctx.selection, d.row));
            out.commands.push_back(command("home.rowHeight", std::move(p), CommandRoute::Report));
          },
          [&](const FillHandle& d) {
            // A pointer that never moved or that came back inside the source ends the drag without
            // a fill.
            if (!d.target || *d.target == d.source) return;
            // The keys are read at release, so pressing or letting go of Ctrl during the drag
            // still changes the mode.
            const bool alternate = mods.ctrl || mods.command;
            out.commands.push_back(command("edit.autoFill",
                                           object_with({{"mode", JsonValue(alternate ? "alternate" : "series")},
                                                        {"source", JsonValue(d.source.to_a1())},
                                                        {"target", JsonValue(d.target->to_a1())}}),
                                           CommandRoute::RouterShowingRefusal));
            out.filled = std::make_pair(d.source, *d.target);
          },
          [&](const Freeze& d) {
            if (!d.split) return;
            const GridViewport& v = ctx.viewport;
            // Only the dragged axis takes the new split; the other keeps its frozen count. With
            // two frozen rows, dropping the column handle at split 3 gives the cell D3.
            const std::uint32_t rows = d.columns ? v.frozen_rows : *d.split;
            const std::uint32_t cols = d.columns ? *d.split : v.frozen_columns;
            if (rows == v.frozen_rows && cols == v.frozen_columns) return;
            // Zero on both axes would name A1, so unfreezing has its own command.
            if (rows == 0 && cols == 0) {
              out.commands.push_back(command("view.unfreezePanes", JsonValue::object(), CommandRoute::Report));
              return;
            }
            out.commands.push_back(command("view.freezePanes",
                                           object_with({{"cell", JsonValue(CellRef{rows, cols}.to_a1())}}),
                                           CommandRoute::Report));
          },
          [&](const MoveCells& d) {
            if (!d.moved) {
              // A click on the border selects the cell, as any click would.
              out.commands.push_back(command("selection.set", object_with({{"cell", JsonValue(d.start.to_a1())}})));
              return;
            }
            // Dropping the range where it started is no move, even if the pointer wandered in
            // between.
            if (!d.target || *d.target == d.source.start) return;
            out.commands.push_back(command("edit.moveCells",
                                           object_with({{"range", JsonValue(d.source.to_a1())},
                                                        {"to", JsonValue(d.target->to_a1())}}),
                                           CommandRoute::RouterShowingRefusal));
          },
          [&](const Object& d) { out.commands = object_release(d); },
          [&](const InkStroke& d) { out.commands = ink_release(d); },
          [&](const InkEraser& d) { out.commands = eraser_release(d); },
          // Selecting objects is the interface's own: the application takes the band.
          [](const ObjectMarquee&) {},
      },
      drag);
  return out;
}

// Gives the selection a drag would make if released now, so it can be shown before any command has
// run. It combines ranges through with_range, as the release does, so a range being toggled off
// already disappears during the drag. Drags that do not select give nothing.
std::optional<engine::Selection> pending_selection(const GridDrag& drag) {
  if (const auto* d = std::get_if<SelectCells>(&drag)) {
    const RangeRef range = RangeRef::make(d->anchor.row, d->anchor.col, d->current.row, d->current.col);
    engine::Selection s;
    s.ranges = d->ctrl ? with_range(d->kept, range, true) : std::vector<RangeRef>{range};
    s.active = d->active;
    s.anchor = d->anchor;
    return s;
  }
  // Generic because SelectRows and SelectColumns are separate types that share the members used
  // here.
  auto lines = [](const auto& d, bool columns) {
    const std::uint32_t lo = std::min(d.anchor, d.current);
    const std::uint32_t hi = std::max(d.anchor, d.current);
    const RangeRef range = columns ? RangeRef::whole_columns(lo, hi) : RangeRef::whole_rows(lo, hi);
    engine::Selection s;
    s.ranges = with_range(d.kept, range, !d.kept.empty());
    s.active = d.active;
    s.anchor = range.start;
    return s;
  };
  if (const auto* d = std::get_if<SelectRows>(&drag)) return lines(*d, false);
  if (const auto* d = std::get_if<SelectColumns>(&drag)) return lines(*d, true);
  return std::nullopt;
}

// Gives text only while a line is being resized. The English template serves as the key for
// translation and the numbers are filled in by name.
std::optional<std::string> resize_notice(const GridDrag& drag, i18n::Language language) {
  // Rounds as grid_release does, so the pixel count shown is the size that will be sent.
  auto pixels = [](float p) { return std::to_string(static_cast<long long>(std::lround(p))); };
  if (const auto* d = std::get_if<ResizeColumn>(&drag)) {
    return i18n::translate_with_args(language, "Width: {width} ({pixels} pixels)",
                                     {{"width", two_decimals(model::pixels_to_char_width(d->width))},
                                      {"pixels", pixels(d->width)}});
  }
  if (const auto* d = std::get_if<ResizeRow>(&drag)) {
    // A height of 27 pixels is shown as 20.25.
    return i18n::translate_with_args(language, "Height: {height} ({pixels} pixels)",
                                     {{"height", two_decimals(d->height * 0.75)}, {"pixels", pixels(d->height)}});
  }
  return std::nullopt;
}

// Extends the source down as far as the column beside it is filled, as a double press on the fill
// handle asks. With B2 as source, A3 to A9 filled and A10 empty, the result is B2:B9. Neighbours
// beside the source's own rows are not looked at.
std::optional<RangeRef> fill_down_target(const model::Sheet& sheet, const RangeRef& source) {
  // The left neighbour is used whenever there is one, even if it is empty; the right one serves
  // only a source that starts in the first column.
  const std::uint32_t beside = source.start.col == 0 ? source.end.col + 1 : source.start.col - 1;
  // Reached when the source spans every column and so has no neighbour.
  if (beside > core::kLastCol) return std::nullopt;
  std::uint32_t last = source.end.row;
  std::uint32_t added = 0;
  // Stopping at the last row keeps the lookup of the next row inside the sheet, and the count
  // limits the walk to 1,000,000 added rows.
  while (last < core::kLastRow && added < 1'000'000) {
    const core::Value* next = sheet.value_ref(last + 1, beside);
    if (next == nullptr || next->is_empty()) break;
    ++last;
    ++added;
  }
  // No filled cell directly below on the neighbour's side means no target, which the caller treats
  // as nothing to fill.
  if (last == source.end.row) return std::nullopt;
  return RangeRef::make(source.start.row, source.start.col, last, source.end.col);
}

// Lists the states that do not follow cells, so a new drag state counts as following them until it
// is named here. With no drag at all the answer is also true.
bool follows_cells(const GridDrag& drag) {
  return !std::holds_alternative<ResizeColumn>(drag) && !std::holds_alternative<ResizeRow>(drag) &&
         !std::holds_alternative<Object>(drag) && !std::holds_alternative<InkStroke>(drag) &&
         !std::holds_alternative<InkEraser>(drag) && !std::holds_alternative<Freeze>(drag) &&
         !std::holds_alternative<ObjectMarquee>(drag);
}

std::optional<engine::Selection> shown_pending_selection(const GridState& grid) {
  return pending_selection(grid.gesture.drag);
}

}  // namespace tabloom::gui::grid::input
