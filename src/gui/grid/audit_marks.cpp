// Validation circles and trace arrows.
#include "gui/grid/internal/audit_marks.h"

#include <algorithm>
#include <cmath>

#include "engine/data/validation_check.h"
#include "engine/document.h"
#include "gui/widgets/internal/fixed_colours.h"
#include "gui/grid/internal/grid_state.h"
#include "model/workbook.h"

namespace tabloom::gui::grid {

namespace {

using core::json::JsonValue;

// Turns an engine trace result into stored arrows, and paints those arrows and the validation
// circles over the grid. keep_trace_arrows fills grid.arrows from JSON. paint_audit_marks, run for
// a frame, first drops circles whose cells now pass validation, then draws circles and arrows pane
// by pane. Arrows carry a document id and sheet names, so the list can hold ones that do not
// belong to the sheet on screen, and painting filters them. An arrow with just one end on the
// painted sheet becomes a dashed line to a small sheet icon.
std::string text_member(const JsonValue& v, std::string_view key) {
  const JsonValue* m = v.find(key);
  return m != nullptr && m->is_string() ? m->as_string() : std::string();
}

// Folds ASCII letters only, so "Sheet1" equals "SHEET1", while bytes outside A to Z must match
// exactly. The size test comes first because std::equal reads b for as long as a runs.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

view::PointF centre_of(const view::RectF& r) { return {(r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f}; }

// The small worksheet that stands for a cell of another sheet: a white
// page with a frame and two rows and a column of cells.
void paint_sheet_icon(view::Painter& p, const view::RectF& r) {
  const view::Stroke frame{1.0f, fixed_colours::kOtherSheetTrace};
  p.fill_rect(r, fixed_colours::kOtherSheetPage);
  p.stroke_rect(r, frame);
  const float w = r.right - r.left, h = r.bottom - r.top;
  for (const float f : {1.0f / 3, 2.0f / 3}) p.line({r.left, r.top + h * f}, {r.right, r.top + h * f}, frame);
  p.line({r.left + w / 2, r.top}, {r.left + w / 2, r.bottom}, frame);
}

// Where the icon of another sheet goes for a cell: above and to the left
// of it, or where the pane leaves room (right of it, below it).
view::RectF sheet_icon_rect(const view::RectF& cell, const view::RectF& pane) {
  constexpr float kW = 18.0f, kH = 14.0f, kGap = 24.0f;
  // With the pane's left at 0, a cell starting at x = 100 puts the icon at 100 - 24 - 18 = 58. A
  // cell starting at 40 would give -2, so the icon goes 24 points right of the cell instead. The
  // vertical choice works the same way, with half the gap when it falls below.
  float left = cell.left - kGap - kW;
  if (left < pane.left + 2) left = cell.right + kGap;
  float top = cell.top - kGap - kH / 2;
  if (top < pane.top + 2) top = cell.bottom + kGap / 2;
  return view::RectF{left, top, left + kW, top + kH};
}

// A trace to or from a cell of another sheet: a dashed black arrow between
// the cell on this sheet and the worksheet icon, pointing as the trace does.
void paint_other_sheet_arrow(view::Painter& p, const view::RectF& cell, bool to_icon, const view::RectF& pane) {
  const view::RectF icon = sheet_icon_rect(cell, pane);
  const view::PointF at_cell = centre_of(cell), at_icon = centre_of(icon);
  // to_icon alone sets the direction: the dot marks the start and the head marks the end,
  // whichever of the two is the icon.
  const view::PointF start = to_icon ? at_cell : at_icon, end = to_icon ? at_icon : at_cell;
  const float pattern[] = {4.0f, 3.0f};
  p.dashed_line(start, end, view::Stroke{1.5f, fixed_colours::kOtherSheetTrace}, pattern);
  p.fill_circle(start, 3.0f, fixed_colours::kOtherSheetTrace);
  paint_sheet_icon(p, icon);
  float dx = end.x - start.x, dy = end.y - start.y;
  const float len = std::hypot(dx, dy);
  // The icon can be centred on the cell only in odd geometry, but a zero length must leave before
  // the divisions below. Line, dot and icon are already painted by then.
  if (len <= 0) return;
  dx /= len;
  dy /= len;
  const view::PointF n{-dy, dx};
  // The head touches the icon's edge (half its width across, half its
  // height up or down from its centre), or the cell's centre.
  const float half_w = (icon.right - icon.left) / 2, half_h = (icon.bottom - icon.top) / 2;
  // Distance to step back from the icon's centre along the line to reach its edge, the nearer of
  // the side and the top or bottom. With half sizes 9 and 7 and direction (0.6, 0.8) it is min(15,
  // 8.75) = 8.75. On a level or upright line one component is near zero, so its term repeats the
  // other axis rather than dividing by it.
  const float back = !to_icon ? 0.0f
                     : std::min(std::abs(dx) > 1e-6f ? half_w / std::abs(dx) : half_h / std::abs(dy),
                                std::abs(dy) > 1e-6f ? half_h / std::abs(dy) : half_w / std::abs(dx));
  const view::PointF tip{end.x - back * dx, end.y - back * dy};
  const view::PointF head[] = {tip, {tip.x - 9 * dx + 4 * n.x, tip.y - 9 * dy + 4 * n.y},
                               {tip.x - 9 * dx - 4 * n.x, tip.y - 9 * dy - 4 * n.y}};
  p.fill_polygon(head, fixed_colours::kOtherSheetTrace);
}

}  // namespace

// Accepts two shapes: an array of cells or ranges linked to the active cell, or an object whose
// "arrows" list names both ends. New arrows replace the old ones. Without an active sheet the old
// list stays, while a result holding no usable entry leaves it empty.
void keep_trace_arrows(GridState& grid, const engine::Engine& engine, const JsonValue& result) {
  const engine::Document* doc = engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return;
  std::vector<TraceArrow>& arrows = grid.arrows;
  arrows.clear();
  // The array form names only the far end, so the near end is taken from the selection at this
  // moment. The call must therefore come before the selection moves off the traced cell.
  const core::CellRef traced = doc->selection.active;
  const core::RangeRef anchor{traced, traced};
  if (result.is_array()) {
    for (const JsonValue& e : result.items()) {
      const std::string range_text = text_member(e, "range");
      const std::string cell_text = text_member(e, "cell");
      const std::optional<core::RangeRef> r =
          core::RangeRef::parse_a1(range_text.empty() ? cell_text : range_text);
      if (!r) continue;
      std::string other = text_member(e, "sheet");
      if (other.empty()) other = sheet->name;
      TraceArrow a;
      a.document = doc->id;
      // A "range" entry feeds the traced cell and a "cell" entry is fed by it. With C5 active,
      // range "A1:A3" gives a boxed arrow from A1:A3 to C5, and cell "D9" gives an arrow from C5
      // to D9. If both members are present, the range wins.
      if (!range_text.empty()) {
        a.from_sheet = other;
        a.from = *r;
        a.box_from = r->start != r->end;
        a.to_sheet = sheet->name;
        a.to = anchor;
      } else {
        a.from_sheet = sheet->name;
        a.from = anchor;
        a.to_sheet = other;
        a.to = *r;
      }
      arrows.push_back(std::move(a));
    }
    return;
  }
  const JsonValue* list = result.find("arrows");
  if (list == nullptr || !list->is_array()) return;
  for (const JsonValue& e : list->items()) {
    const JsonValue* from = e.find("from");
    const JsonValue* to = e.find("to");
    if (from == nullptr || to == nullptr) continue;
    const std::optional<core::RangeRef> f = core::RangeRef::parse_a1(text_member(*from, "range"));
    const std::optional<core::RangeRef> t = core::RangeRef::parse_a1(text_member(*to, "cell"));
    // Both ends must parse or the entry is skipped. Unlike in the array form, the sheet names are
    // taken as given, with no fallback to the active sheet.
    if (!f || !t) continue;
    TraceArrow a;
    a.document = doc->id;
    a.from_sheet = text_member(*from, "sheet");
    a.to_sheet = text_member(*to, "sheet");
    a.from = *f;
    a.to = *t;
    a.error_trace = true;
    a.error_kind = text_member(e, "kind") == "error";
    arrows.push_back(std::move(a));
  }
}

void clear_trace_arrows(GridState& grid) { grid.arrows.clear(); }

// Only removes circles, never adds them. The document id and revision form the key, so repeated
// frames of an unchanged document skip the validation work.
void recheck_validation_circles(GridState& grid, SheetViewRequests& sheet_view, const engine::Document& doc) {
  if (!sheet_view.validation_circles || sheet_view.validation_circles->sheet.document != doc.id)
    return;
  const std::pair<std::uint64_t, std::uint64_t> key{doc.id, doc.revision};
  if (grid.circles_checked == key) return;
  grid.circles_checked = key;
  const model::Workbook& wb = *doc.workbook;
  for (std::uint64_t i = 0; i < wb.sheets.size(); ++i) {
    const model::Sheet* s = wb.sheet(i);
    // The sheet is found by identity, not by position, and the index found is then what
    // validate_input_at needs.
    if (s == nullptr || s->identity != sheet_view.validation_circles->sheet.sheet) continue;
    std::vector<core::CellRef>& cells = sheet_view.validation_circles->cells;
    // A result that tests false means there is nothing to report for the cell's present input, so
    // its circle goes.
    std::erase_if(cells, [&](core::CellRef c) {
      return !engine::validate_input_at(wb, i, c.row, c.col, s->input_text_at(c.row, c.col));
    });
  }
}

// The head reaches 9 points back from the end and 4 to either side. An arrow going right to (100,
// 50) has its base corners at (91, 54) and (91, 46). When both ends coincide the direction stays
// zero, so the head shrinks to a point and the dot remains.
void paint_trace_arrow(view::Painter& p, view::PointF start, view::PointF end, float width, float dot, view::Rgba color) {
  p.line(start, end, view::Stroke{width, color});
  p.fill_circle(start, dot, color);
  float dx = end.x - start.x;
  float dy = end.y - start.y;
  const float len = std::hypot(dx, dy);
  if (len > 0) {
    dx /= len;
    dy /= len;
  }
  const view::PointF n{-dy, dx};
  const view::PointF head[] = {end, {end.x - 9 * dx + 4 * n.x, end.y - 9 * dy + 4 * n.y},
                               {end.x - 9 * dx - 4 * n.x, end.y - 9 * dy - 4 * n.y}};
  p.fill_polygon(head, color);
}

// Approximates the ellipse by 48 chords of 7.5 degrees, starting at the rightmost point. The last
// chord comes back to that point, so no closing line is needed.
void stroke_ellipse(view::Painter& p, view::PointF c, float rx, float ry, const view::Stroke& stroke) {
  constexpr int kSegments = 48;
  view::PointF prev{c.x + rx, c.y};
  for (int i = 1; i <= kSegments; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / kSegments;
    const view::PointF next{c.x + rx * std::cos(a), c.y + ry * std::sin(a)};
    p.line(prev, next, stroke);
    prev = next;
  }
}

void paint_audit_marks(GridState& grid, SheetViewRequests& sheet_view, view::Painter& p, const GridViewport& v,
                       const engine::Document& doc, const model::Sheet& sheet) {
  // Must run before the cells are read, so that a cell corrected by an edit loses its circle in
  // this same frame.
  recheck_validation_circles(grid, sheet_view, doc);
  const bool circles = sheet_view.validation_circles && sheet_view.validation_circles->sheet.document == doc.id &&
                       sheet_view.validation_circles->sheet.sheet == sheet.identity;
  // Each pane draws the marks by its own positions inside its rectangle: a
  // circle of a cell scrolled under the frozen rows is not drawn over them,
  // and an arrow between a frozen cell and a scrolled one is drawn in each
  // pane it crosses, as that pane shows both ends.
  paint_each_pane(p, v, [&](const view::GridPane& pane, const GridViewport& pv) {
    if (circles) {
      for (const core::CellRef c : sheet_view.validation_circles->cells) {
        if (!pv.pane_holds(pane, c.row, c.col)) continue;
        const view::RectF r = pv.cell_rect(c.row, c.col);
        if (r.intersect(p.clip()).empty()) continue;
        // The radii reach 2 points past the cell's edges: a cell 64 by 20 gets radii 34 and 12.
        stroke_ellipse(p, centre_of(r), r.width() / 2 + 2, r.height() / 2 + 2,
                       view::Stroke{2.0f, fixed_colours::kInvalidCircle});
      }
    }
    // A cell traced to or from other sheets gets one icon for each direction.
    std::vector<std::pair<core::RangeRef, bool>> iconed;
    // The list of icons already drawn starts empty in each pane, so a pane's icons do not suppress
    // those of another. Three arrows from C5 to other sheets share one outgoing icon, while an
    // incoming arrow to C5 still gets its own.
    for (const TraceArrow& a : grid.arrows) {
      if (a.document != doc.id) continue;
      const bool from_here = same_name(a.from_sheet, sheet.name), to_here = same_name(a.to_sheet, sheet.name);
      if (from_here != to_here) {
        const std::pair<core::RangeRef, bool> key{from_here ? a.from : a.to, from_here};
        if (std::find(iconed.begin(), iconed.end(), key) != iconed.end()) continue;
        iconed.push_back(key);
        paint_other_sheet_arrow(p, pv.range_rect(key.first), from_here, p.clip());
        continue;
      }
      // Here both ends are on this sheet or neither is, so testing one end is enough to drop
      // arrows between other sheets.
      if (!from_here) continue;
      const view::RectF from = pv.range_rect(a.from);
      const view::RectF to = pv.range_rect(a.to);
      if (a.box_from) p.stroke_rect(from, view::Stroke{1.5f, fixed_colours::kTraceArrow});
      if (a.error_trace) {
        paint_trace_arrow(p, centre_of(from), centre_of(to), 2.0f, 3.5f,
                          a.error_kind ? fixed_colours::kErrorTrace : fixed_colours::kTraceArrow);
      } else {
        paint_trace_arrow(p, centre_of(from), centre_of(to), 1.5f, 3.0f, fixed_colours::kTraceArrow);
      }
    }
  });
}

}  // namespace tabloom::gui::grid
