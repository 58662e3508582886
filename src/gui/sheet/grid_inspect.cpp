// The grid's answers to the control channel.
#include "gui/sheet/internal/grid_inspect.h"

#include "engine/document.h"
#include "gui/grid/input/internal/grid_cursor.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/objects/internal/objects_layer.h"
#include "gui/page_layout/internal/page_cells.h"
#include "model/workbook.h"

namespace tabloom::gui::grid {

namespace {

using core::json::JsonValue;

// Writes left, top, width and height, not the right and bottom edges that the rectangle stores. A
// box from (10, 20) to (110, 40) becomes [10, 20, 100, 20].
JsonValue rect_json(const view::RectF& r) {
  JsonValue a = JsonValue::array();
  a.push_back(static_cast<double>(r.left));
  a.push_back(static_cast<double>(r.top));
  a.push_back(static_cast<double>(r.width()));
  a.push_back(static_cast<double>(r.height()));
  return a;
}

JsonValue color_json(view::Rgba c) {
  JsonValue a = JsonValue::array();
  // The channels are bytes, usually a character type in C++, so the cast makes sure each is stored
  // as a number. The order is red, green, blue, alpha.
  for (std::uint8_t v : {c.r, c.g, c.b, c.a}) a.push_back(static_cast<std::uint64_t>(v));
  return a;
}

std::string_view kind_name(view::PaintedShape::Kind k) {
  switch (k) {
    case view::PaintedShape::Kind::Rect:
      return "rect";
    case view::PaintedShape::Kind::Polygon:
      return "polygon";
    case view::PaintedShape::Kind::Line:
      return "line";
    case view::PaintedShape::Kind::Text:
      return "text";
    case view::PaintedShape::Kind::Image:
      return "image";
    case view::PaintedShape::Kind::Pattern:
      return "pattern";
    case view::PaintedShape::Kind::Mesh:
      return "mesh";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so compilers that
  // warn about unhandled enumerators can point out a newly added kind.
  return "rect";
}

std::string_view halign_name(model::HAlign a) {
  switch (a) {
    case model::HAlign::General:
      return "general";
    case model::HAlign::Left:
      return "left";
    case model::HAlign::Center:
      return "center";
    case model::HAlign::Right:
      return "right";
    case model::HAlign::Fill:
      return "fill";
    case model::HAlign::Justify:
      return "justify";
    case model::HAlign::CenterAcross:
      return "centerAcross";
    case model::HAlign::Distributed:
      return "distributed";
  }
  return "general";
}

std::string_view valign_name(model::VAlign a) {
  switch (a) {
    case model::VAlign::Top:
      return "top";
    case model::VAlign::Center:
      return "center";
    case model::VAlign::Bottom:
      return "bottom";
    case model::VAlign::Justify:
      return "justify";
    case model::VAlign::Distributed:
      return "distributed";
  }
  return "bottom";
}

// The set of keys depends on the kind, so a reader must look at "kind" first. Rect, Image and
// Pattern shapes carry only the four common keys. The field s.width is written under two names:
// "width" for a line and "advance" for text.
JsonValue shape_json(const view::PaintedShape& s) {
  JsonValue o = JsonValue::object();
  o.set("kind", std::string(kind_name(s.kind)));
  o.set("rect", rect_json(s.rect));
  o.set("color", color_json(s.color));
  o.set("clip", rect_json(s.clip));
  if (s.kind == view::PaintedShape::Kind::Line) o.set("width", static_cast<double>(s.width));
  if (s.kind == view::PaintedShape::Kind::Line || s.kind == view::PaintedShape::Kind::Polygon ||
      s.kind == view::PaintedShape::Kind::Mesh) {
    JsonValue pts = JsonValue::array();
    for (const view::PointF& p : s.points) {
      JsonValue q = JsonValue::array();
      q.push_back(static_cast<double>(p.x));
      q.push_back(static_cast<double>(p.y));
      pts.push_back(std::move(q));
    }
    o.set("points", std::move(pts));
  }
  if (s.kind == view::PaintedShape::Kind::Text) {
    o.set("text", s.text);
    JsonValue f = JsonValue::object();
    f.set("family", s.font.family);
    f.set("size", static_cast<double>(s.font.size));
    f.set("bold", s.font.bold);
    f.set("italic", s.font.italic);
    o.set("font", std::move(f));
    // A text shape may have no points, so its box's left edge stands in for the start of the run.
    o.set("x", static_cast<double>(s.points.empty() ? s.rect.left : s.points.front().x));
    o.set("advance", static_cast<double>(s.width));
    o.set("angle", static_cast<double>(s.angle));
    // Both alignments are optional. When one is unset its key is left out, which keeps "not set"
    // distinct from "general" or "bottom".
    if (s.halign) o.set("align", std::string(halign_name(*s.halign)));
    if (s.valign) o.set("verticalAlign", std::string(valign_name(*s.valign)));
  }
  return o;
}

// Touching counts: a line's box has no height.
bool meets(const view::RectF& a, const view::RectF& b) {
  // With a range spanning 20 to 40 downwards, a horizontal line with top and bottom both at 20
  // passes, since 20 <= 40 and 20 >= 20. Strict comparisons would lose such border lines. The
  // price is that shapes of neighbouring cells which merely share an edge pass too.
  return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

std::string_view node_kind(AccessNode::Kind k) {
  switch (k) {
    case AccessNode::Kind::Cell:
      return "cell";
    case AccessNode::Kind::ColumnHeader:
      return "columnHeader";
    case AccessNode::Kind::RowHeader:
      return "rowHeader";
    case AccessNode::Kind::Button:
      return "button";
  }
  return "cell";
}

}  // namespace

// An empty result means there is no box to report: the cell has none on the pages, or there is no
// viewport. A cell that is merely out of sight still gets its rectangle, with "visible" false.
std::optional<JsonValue> cell_rect_json(const SheetViewParts& parts, core::CellRef cell) {
  if (page_layout::page_layout_shown(parts.engine, parts.pages)) {
    // On the Page Layout view's pages: where the cell stands on its page.
    const std::optional<page_layout::PageCellBox> box =
        page_layout::page_cell_box(parts.engine, parts.pages, cell.row, cell.col);
    if (!box) return std::nullopt;
    JsonValue o = JsonValue::object();
    o.set("x", static_cast<double>(box->cell.left));
    o.set("y", static_cast<double>(box->cell.top));
    o.set("w", static_cast<double>(box->cell.width()));
    o.set("h", static_cast<double>(box->cell.height()));
    o.set("visible", !box->cell.intersect(box->clip).empty());
    return o;
  }
  const std::optional<GridViewport> v = current_viewport(parts);
  if (!v) return std::nullopt;
  const model::Sheet& sheet = *parts.engine.active_document()->workbook->active();
  const view::RectF r = v->cell_or_merge_rect(sheet, cell.row, cell.col);
  const view::RectF pane = v->pane_rect_of(cell.row, cell.col);
  // Both tests are needed: a cell scrolled beneath the frozen rows or columns is hidden whatever
  // its rectangle overlaps. They use r and pane before mirroring, so that both are in the same
  // coordinates.
  const bool visible = !r.intersect(pane).empty() && !v->geometry().is_under_frozen_panes(cell.row, cell.col);
  // Mirroring comes last and affects only the reported position. For a cell in a merge, the
  // rectangle is that of the whole merge.
  const view::RectF s = v->mirror_rect(r);
  JsonValue o = JsonValue::object();
  o.set("x", static_cast<double>(s.left));
  o.set("y", static_cast<double>(s.top));
  o.set("w", static_cast<double>(s.width()));
  o.set("h", static_cast<double>(s.height()));
  o.set("visible", visible);
  return o;
}

// Two keys are conditional. "viewport" needs a stored g.last, and "displayList" needs both that
// and a range. The others are written on each call, even when their lists are empty.
JsonValue grid_inspection(const SheetViewParts& parts, const std::optional<core::RangeRef>& range) {
  const GridState& g = parts.grid;
  JsonValue out = JsonValue::object();
  if (g.last) {
    const GridViewport& v = *g.last;
    JsonValue vp = JsonValue::object();
    vp.set("view", rect_json(v.view_rect));
    // The cell area is mirrored so that it matches the positions from cell_rect_json, while the
    // view rectangle above is written as stored.
    vp.set("cells", rect_json(v.mirror_rect(v.cells_rect)));
    vp.set("zoom", static_cast<double>(v.zoom));
    vp.set("rowHeaderWidth", static_cast<double>(v.row_header_width));
    vp.set("columnHeaderHeight", static_cast<double>(v.column_header_height));
    vp.set("frozenRows", static_cast<std::uint64_t>(v.frozen_rows));
    vp.set("frozenColumns", static_cast<std::uint64_t>(v.frozen_columns));
    vp.set("rightToLeft", v.right_to_left);
    const auto [r0, r1] = v.visible_rows();
    const auto [c0, c1] = v.visible_columns();
    // The first and last visible rows and columns are joined into one A1-style range.
    vp.set("visible", core::RangeRef::make(r0, c0, r1, c1).to_a1());
    out.set("viewport", std::move(vp));
  }
  JsonValue counters = JsonValue::object();
  counters.set("framesPainted", g.frames_painted);
  counters.set("cellsPainted", g.paint_stats.cells);
  counters.set("overflowCells", g.paint_stats.overflow_cells);
  counters.set("lineTableBuilds", g.cache.builds());
  counters.set("conditionalEvaluations", static_cast<std::uint64_t>(g.visuals.evaluations()));
  counters.set("pageListLayouts", g.page_breaks.layouts_started());
  out.set("counters", std::move(counters));
  // What the pointer shows where it was last seen.
  out.set("cursor", std::string(input::cursor_name(g.hovering.feedback.cursor)));
  out.set("windowCursor", g.hovering.window_cursor);
  JsonValue selected = JsonValue::array();
  for (const std::uint32_t id : objects::selected_object_ids(parts.sheet_view))
    selected.push_back(static_cast<std::uint64_t>(id));
  out.set("selectedObjects", std::move(selected));
  // The key is present even without a tip, and its value is then a default-constructed JsonValue.
  out.set("hoverTip", g.hovering.feedback.tip ? JsonValue(*g.hovering.feedback.tip) : JsonValue());
  // The tips over cells as painted: the box, each text run and each separator.
  JsonValue tips = JsonValue::array();
  for (const PointerHover::DrawnTip& tip : g.hovering.drawn_tips) {
    JsonValue t = JsonValue::object();
    t.set("id", tip.id);
    t.set("rect", rect_json(tip.box));
    JsonValue texts = JsonValue::array(), rules = JsonValue::array();
    for (const view::PaintedShape& s : tip.shapes) {
      // Lines go to "rules" and text to "texts". Any other shape in the tip, such as a filled
      // background, is dropped by the next check.
      if (s.kind == view::PaintedShape::Kind::Line) rules.push_back(rect_json(s.rect));
      if (s.kind != view::PaintedShape::Kind::Text) continue;
      JsonValue run = JsonValue::object();
      run.set("text", s.text);
      // A run without points reports 0 here, unlike shape_json, which falls back to the left edge
      // of the box.
      run.set("x", static_cast<double>(s.points.empty() ? 0.0f : s.points[0].x));
      run.set("y", static_cast<double>(s.points.empty() ? 0.0f : s.points[0].y));
      run.set("width", static_cast<double>(s.width));
      run.set("clip", rect_json(s.clip));
      texts.push_back(std::move(run));
    }
    t.set("texts", std::move(texts));
    t.set("rules", std::move(rules));
    tips.push_back(std::move(t));
  }
  out.set("tips", std::move(tips));
  JsonValue access = JsonValue::object();
  access.set("label", g.access.view_label);
  JsonValue nodes = JsonValue::array();
  for (const AccessNode& n : g.access.nodes) {
    JsonValue o = JsonValue::object();
    o.set("id", n.id);
    o.set("kind", std::string(node_kind(n.kind)));
    o.set("label", n.label);
    o.set("rect", rect_json(n.rect));
    o.set("selected", n.selected);
    nodes.push_back(std::move(o));
  }
  access.set("nodes", std::move(nodes));
  out.set("accessibility", std::move(access));
  if (range && g.last) {
    // This is the range's place on the ordinary grid. It is replaced below when the pages are
    // shown, because shapes have other positions there.
    view::RectF area = g.last->mirror_rect(g.last->range_rect(*range));
    if (page_layout::page_layout_shown(parts.engine, parts.pages)) {
      const auto a =
          page_layout::page_cell_box(parts.engine, parts.pages, range->start.row, range->start.col);
      const auto b = page_layout::page_cell_box(parts.engine, parts.pages, range->end.row, range->end.col);
      // The range spans from the top left of its first cell to the bottom right of its last. If
      // either cell has no box on the pages, a default rectangle is used rather than the grid
      // position.
      area = a && b ? view::RectF{a->cell.left, a->cell.top, b->cell.right, b->cell.bottom} : view::RectF{};
    }
    JsonValue list = JsonValue::array();
    for (const view::PaintedShape& s : g.display_list) {
      // A shape is listed if it touches the range and its own clip leaves something to see. The
      // separate empty test matters because meets counts touching, so a clip of zero size could
      // otherwise pass. The surviving shapes keep the order of the display list.
      if (!meets(s.rect, area) || !meets(s.rect, s.clip) || s.clip.empty()) continue;
      list.push_back(shape_json(s));
    }
    out.set("displayList", std::move(list));
  }
  return out;
}

}  // namespace tabloom::gui::grid
