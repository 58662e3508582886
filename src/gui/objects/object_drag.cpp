// Moving and resizing floating objects, the pen and the eraser on the grid.
#include "gui/objects/internal/object_drag.h"

#include <algorithm>
#include <cmath>

#include "gui/grid/internal/grid_hits.h"
#include "gui/objects/internal/objects_layer.h"
#include "model/sheet.h"

namespace tabloom::gui::grid::input {

namespace {

using core::json::JsonValue;

// A distance of exactly 10 still grabs a handle. The reach is measured in the units of the
// rectangle and point given to object_handle_at, so it does not grow or shrink with the zoom.
constexpr double kHandleReach = 10.0;
// The floor holds for both sides whichever handle is dragged: an object 8 units high comes out 20
// high even when only its right edge is pulled.
constexpr double kSmallestSide = 20.0;
constexpr double kLargestSide = 10'000.0;

// Sheet units kept to a hundredth, so a drag's parameters read as the user moved.
double hundredths(double x) { return std::round(x * 100.0) / 100.0; }

// Handles run clockwise from 0 at the top middle: 1 top right, 2 right, 3 bottom right, 4 bottom,
// 5 bottom left, 6 left, 7 top left. A corner number passes two of these tests, so a corner drag
// moves two edges.
bool on_left(std::uint8_t h) { return h == 5 || h == 6 || h == 7; }
bool on_top(std::uint8_t h) { return h == 7 || h == 0 || h == 1; }
bool on_right(std::uint8_t h) { return h == 1 || h == 2 || h == 3; }
bool on_bottom(std::uint8_t h) { return h == 3 || h == 4 || h == 5; }

// The anchor whose top-left corner is at (left, top) in sheet units.
model::Anchor anchored_at(const model::Sheet& sheet, model::Anchor a, double left, double top) {
  // The cell is looked up afresh, so an object dragged over a column edge hangs on its new cell.
  // With a column starting at 128, a left of 130.456 gives that column and a dx of 2.46. Callers
  // hold left and top at 0 or more first.
  const std::uint32_t col = sheet.col_at_offset(left);
  const std::uint32_t row = sheet.row_at_offset(top);
  // Only the cell and the offsets change in this copy; width and height stay as they came in.
  a.cell = core::CellRef{row, col};
  a.dx = static_cast<float>(hundredths(left - sheet.col_offset(col)));
  a.dy = static_cast<float>(hundredths(top - sheet.row_offset(row)));
  return a;
}

// A NaN or infinite offset or size counts as 0, so it cannot spread through the sums below into
// the column and row lookups.
double finite_or_zero(float x) { return std::isfinite(x) ? x : 0.0; }

// One object's new place in `object.move`'s terms, with its size when `sized`.
JsonValue object_place(const std::string& kind, std::uint32_t id, const model::Anchor& to, bool sized) {
  JsonValue m = JsonValue::object();
  m.set("kind", kind);
  m.set("id", static_cast<std::uint64_t>(id));
  m.set("at", to.cell.to_a1());
  m.set("dx", static_cast<double>(to.dx));
  m.set("dy", static_cast<double>(to.dy));
  // A plain move leaves the size out of the parameters altogether instead of repeating the old
  // one.
  if (sized) {
    m.set("width", static_cast<double>(to.width));
    m.set("height", static_cast<double>(to.height));
  }
  return m;
}

// An object's box in sheet units from the top-left corner of A1, as a
// resize reads it (each side at least the smallest a resize leaves).
struct SheetBox {
  double left, top, right, bottom;
};
SheetBox sheet_box(const model::Sheet& sheet, const model::Anchor& a) {
  const double left = sheet.col_offset(a.cell.col) + finite_or_zero(a.dx);
  const double top = sheet.row_offset(a.cell.row) + finite_or_zero(a.dy);
  // The floor of 20 also means that neither side is ever 0, which scaled_member_anchor needs
  // because it divides by them.
  return SheetBox{left, top, left + std::max<double>(finite_or_zero(a.width), kSmallestSide),
                  top + std::max<double>(finite_or_zero(a.height), kSmallestSide)};
}

}  // namespace

// The pane is named by one cell in it: index 0 for a frozen band, the first unfrozen index for the
// scrolled part. With nothing frozen both are 0 and name the same pane.
view::RectF ink_pane_rect(const GridViewport& v, const InkStroke& d) {
  return v.pane_rect_of(d.in_frozen_rows ? 0 : v.frozen_rows, d.in_frozen_columns ? 0 : v.frozen_columns);
}

namespace {

// The positions of the stroke's pane, where the cells scrolled under the
// frozen ones lie beyond the freeze lines.
GridViewport ink_pane(const GridViewport& v, const InkStroke& d) {
  view::GridPane pane;
  pane.first_row = d.in_frozen_rows ? 0 : v.frozen_rows;
  pane.first_column = d.in_frozen_columns ? 0 : v.frozen_columns;
  pane.rect = ink_pane_rect(v, d);
  // ink_update turns pointer positions into sheet units through this viewport and drag_outline
  // turns them back through it, so the preview falls where the pointer drew.
  return v.in_pane(pane);
}

}  // namespace

model::Anchor scaled_member_anchor(const model::Sheet& sheet, const model::Anchor& member,
                                   const model::Anchor& from, const model::Anchor& to) {
  const SheetBox a = sheet_box(sheet, from);
  const SheetBox b = sheet_box(sheet, to);
  // A pressed box going from 100 to 200 wide gives sx = 2. With its left edge staying at 0, a
  // member at 150 and 40 wide lands at 300 and is 80 wide.
  const double sx = (b.right - b.left) / (a.right - a.left);
  const double sy = (b.bottom - b.top) / (a.bottom - a.top);
  const double left = finite_or_zero(member.dx) + sheet.col_offset(member.cell.col);
  const double top = finite_or_zero(member.dy) + sheet.row_offset(member.cell.row);
  // The member keeps its place and share of the pressed object's box.
  const double new_left = b.left + (left - a.left) * sx;
  const double new_top = b.top + (top - a.top) * sy;
  // A member that would scale past the top or left of the sheet is held at 0, because there is no
  // cell to anchor it to beyond that.
  model::Anchor out = anchored_at(sheet, member, std::max(new_left, 0.0), std::max(new_top, 0.0));
  // Members are not held to the 20 units of the pressed object. Their width may go down to 1 and
  // their height to 0, which anchor_rect still shows as a line one unit high.
  out.width =
      static_cast<float>(hundredths(std::clamp(finite_or_zero(member.width) * sx, 1.0, kLargestSide)));
  out.height =
      static_cast<float>(hundredths(std::clamp(finite_or_zero(member.height) * sy, 0.0, kLargestSide)));
  return out;
}

std::uint8_t object_handle_at(const view::RectF& r, view::PointF p) {
  const float mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
  struct Candidate {
    std::uint8_t handle;
    view::PointF at;
  };
  // The first handle within reach wins, not the nearest, so this order matters on small objects.
  // On a box 12 wide, a press on the top right corner is 12 from the top left but only 6 from the
  // top middle, and gives handle 0.
  const Candidate order[] = {{7, {r.left, r.top}}, {0, {mx, r.top}},        {1, {r.right, r.top}},
                             {6, {r.left, my}},    {2, {r.right, my}},      {5, {r.left, r.bottom}},
                             {4, {mx, r.bottom}},  {3, {r.right, r.bottom}}};
  for (const Candidate& c : order) {
    if (std::hypot(static_cast<double>(p.x - c.at.x), static_cast<double>(p.y - c.at.y)) <= kHandleReach)
      return c.handle;
  }
  // Whatever is out of reach of all eight points is a move. The point is not tested against the
  // rectangle, so the caller must know already that the object was hit.
  return kMoveHandle;
}

model::Anchor moved_object_anchor(const model::Sheet& sheet, const model::Anchor& a, double ddx, double ddy) {
  // Only the top and left of the sheet stop a move: an object 5 units from the left edge dragged
  // by -30 stops at 0.
  const double x = std::max(sheet.col_offset(a.cell.col) + finite_or_zero(a.dx) + ddx, 0.0);
  const double y = std::max(sheet.row_offset(a.cell.row) + finite_or_zero(a.dy) + ddy, 0.0);
  return anchored_at(sheet, a, x, y);
}

model::Anchor resize_object_anchor(const model::Sheet& sheet, const model::Anchor& a, double ddx, double ddy,
                                   std::uint8_t handle) {
  // All four edges are worked out first and only the dragged ones are shifted, so the opposite
  // edge stays where it was.
  double left = sheet.col_offset(a.cell.col) + finite_or_zero(a.dx);
  double top = sheet.row_offset(a.cell.row) + finite_or_zero(a.dy);
  double right = left + std::max<double>(finite_or_zero(a.width), kSmallestSide);
  double bottom = top + std::max<double>(finite_or_zero(a.height), kSmallestSide);
  // The left edge stops 20 units short of the right one and never leaves the sheet. With edges at
  // 100 and 180, a drag of 90 asks for 190 but gets 160, leaving a width of 20.
  if (on_left(handle)) left = std::max(std::min(left + ddx, right - kSmallestSide), 0.0);
  if (on_top(handle)) top = std::max(std::min(top + ddy, bottom - kSmallestSide), 0.0);
  // The right and bottom edges have no stop at the sheet's far end here; only the size limit below
  // holds them.
  if (on_right(handle)) right = std::max(right + ddx, left + kSmallestSide);
  if (on_bottom(handle)) bottom = std::max(bottom + ddy, top + kSmallestSide);
  model::Anchor out = anchored_at(sheet, a, left, top);
  out.width = static_cast<float>(hundredths(std::clamp(right - left, kSmallestSide, kLargestSide)));
  out.height = static_cast<float>(hundredths(std::clamp(bottom - top, kSmallestSide, kLargestSide)));
  return out;
}

Object object_update(const GestureContext& ctx, Object d, view::PointF screen) {
  const GridViewport& v = ctx.viewport;
  // The press point has to be a logical point too, since the two are subtracted; a screen point
  // would turn the drag around in a mirrored view.
  const view::PointF p = logical_point(v, screen);
  // Distances are taken from the press and applied to the starting anchor, not to the last
  // position, so rounding does not pile up from one pointer move to the next. At a zoom of 1.5, 30
  // units on the screen are 20 on the sheet.
  const double ddx = (p.x - d.press.x) / v.zoom;
  const double ddy = (p.y - d.press.y) / v.zoom;
  d.current = d.handle == kMoveHandle ? moved_object_anchor(ctx.sheet, d.anchor, ddx, ddy)
                                      : resize_object_anchor(ctx.sheet, d.anchor, ddx, ddy, d.handle);
  // This has to follow the setting of d.current, because a resize scales each member by how the
  // pressed object's box changed. In a move each member shifts by the same distance and is held at
  // the sheet's edges by itself.
  for (GroupMember& m : d.group) {
    m.current = d.handle == kMoveHandle ? moved_object_anchor(ctx.sheet, m.anchor, ddx, ddy)
                                        : scaled_member_anchor(ctx.sheet, m.anchor, d.anchor, *d.current);
  }
  // A drag is no click: the slicer's button under the press is left alone.
  d.slicer.reset();
  return d;
}

std::vector<GridCommand> object_release(const Object& d) {
  std::vector<GridCommand> out;
  // The slicer is still set only if object_update never ran, so this branch is a plain click. It
  // returns before any move is looked at.
  if (d.slicer) {
    JsonValue p = JsonValue::object();
    p.set("slicer", static_cast<std::uint64_t>(d.slicer->slicer));
    // A press on the slicer that names no item clears it; one that names an item toggles that
    // value, with Ctrl passed on as "multi".
    if (!d.slicer->item) {
      out.push_back(GridCommand{"slicer.clear", std::move(p), CommandRoute::RouterShowingRefusal});
      return out;
    }
    p.set("value", *d.slicer->item);
    p.set("multi", d.ctrl);
    out.push_back(GridCommand{"slicer.toggle", std::move(p), CommandRoute::RouterShowingRefusal});
    return out;
  }
  // Without a pointer move there is no current place, and the release sends nothing.
  if (!d.current) return out;
  const model::Anchor& a = *d.current;
  const bool resized = d.handle != kMoveHandle;
  // Testing the pressed object is enough to tell whether the drag went anywhere, as the members
  // follow it. Sizes are compared only for a resize, since a move leaves them alone.
  if (!d.group.empty()) {
    // The pressed object and those selected with it, as one step; a resize scales them all.
    if (a.cell == d.anchor.cell && a.dx == d.anchor.dx && a.dy == d.anchor.dy &&
        (!resized || (a.width == d.anchor.width && a.height == d.anchor.height))) {
      return out;
    }
    JsonValue moves = JsonValue::array();
    const auto add = [&moves, resized](const std::string& kind, std::uint32_t id, const model::Anchor& to) {
      moves.push_back(object_place(kind, id, to, resized));
    };
    add(d.kind, d.id, a);
    // A member without a new place is sent at its old one, so the list still names the whole
    // group.
    for (const GroupMember& m : d.group) add(m.kind, m.id, m.current.value_or(m.anchor));
    JsonValue p = JsonValue::object();
    p.set("moves", std::move(moves));
    out.push_back(GridCommand{"object.move", std::move(p), CommandRoute::Report});
    return out;
  }
  if (a.cell == d.anchor.cell && a.dx == d.anchor.dx && a.dy == d.anchor.dy &&
      (!resized || (a.width == d.anchor.width && a.height == d.anchor.height))) {
    return out;
  }
  // A single object's place is the parameter object itself, while a group's places go in a "moves"
  // list under the same command.
  out.push_back(GridCommand{"object.move", object_place(d.kind, d.id, a, resized), CommandRoute::Report});
  return out;
}

std::optional<GridCommand> object_nudge(const model::Sheet& sheet, const std::string& kind, std::uint32_t id,
                                        const std::vector<std::uint32_t>& others, int dc, int dr,
                                        bool by_cell, float zoom) {
  // Off the cell grid a nudge is one unit on the screen whatever the zoom: at a zoom of 2 it is
  // 0.5 sheet units. A zero, negative or non-finite zoom falls back to 1 sheet unit.
  const double step = zoom > 0.0f && std::isfinite(zoom) ? 1.0 / zoom : 1.0;
  auto moved = [&](const model::Anchor& a) {
    if (by_cell) {
      model::Anchor b = a;
      // The sum is signed and 64 bits wide, so column 0 with dc = -1 gives -1 and is held at 0
      // instead of wrapping to a huge index. The offsets inside the cell are kept.
      const std::int64_t col = static_cast<std::int64_t>(a.cell.col) + dc;
      const std::int64_t row = static_cast<std::int64_t>(a.cell.row) + dr;
      b.cell.col = static_cast<std::uint32_t>(std::clamp<std::int64_t>(col, 0, core::kLastCol));
      b.cell.row = static_cast<std::uint32_t>(std::clamp<std::int64_t>(row, 0, core::kLastRow));
      return b;
    }
    const double left = std::max(sheet.col_offset(a.cell.col) + finite_or_zero(a.dx) + dc * step, 0.0);
    const double top = std::max(sheet.row_offset(a.cell.row) + finite_or_zero(a.dy) + dr * step, 0.0);
    return anchored_at(sheet, a, left, top);
  };
  auto same = [](const model::Anchor& a, const model::Anchor& b) {
    return a.cell == b.cell && a.dx == b.dx && a.dy == b.dy;
  };
  const std::optional<model::Anchor> first = objects::object_anchor(sheet, kind, id);
  if (!first) return std::nullopt;
  const model::Anchor to = moved(*first);
  // An object already against the edge gives no command, and then the others stay put as well,
  // even if they had room to move.
  if (same(to, *first)) return std::nullopt;
  if (others.empty())
    return GridCommand{"object.move", object_place(kind, id, to, false), CommandRoute::Report};
  JsonValue moves = JsonValue::array();
  moves.push_back(object_place(kind, id, to, false));
  for (const std::uint32_t other : others) {
    const std::optional<std::string> other_kind = objects::object_kind_of(sheet, other);
    // Ids that are no longer on the sheet are passed over; the rest still move in one command.
    if (!other_kind) continue;
    if (const std::optional<model::Anchor> a = objects::object_anchor(sheet, *other_kind, other))
      moves.push_back(object_place(*other_kind, other, moved(*a), false));
  }
  JsonValue p = JsonValue::object();
  p.set("moves", std::move(moves));
  return GridCommand{"object.move", std::move(p), CommandRoute::Report};
}

InkStroke ink_update(const GestureContext& ctx, InkStroke d, view::PointF screen) {
  const GridViewport& v = ctx.viewport;
  view::PointF p = logical_point(v, screen);
  // The half unit keeps the point inside the last visible cell, as the right edge itself would
  // already belong to the next one.
  p.x = std::clamp(p.x, v.cells_rect.left, v.cells_rect.right - 0.5f);
  p.y = std::clamp(p.y, v.cells_rect.top, v.cells_rect.bottom - 0.5f);
  // The first point decides the pane for the whole stroke. Later points never change it, even when
  // the pointer crosses a freeze line.
  if (d.points.empty()) {
    const core::CellRef pressed = v.geometry().cell_at(p);
    d.in_frozen_rows = pressed.row < v.frozen_rows;
    d.in_frozen_columns = pressed.col < v.frozen_columns;
  }
  // Over another pane the pointer draws on the edge of the stroke's own pane,
  // as past the cell area's edge: what it would draw there would lie under
  // that pane's cells.
  const view::RectF pane = ink_pane_rect(v, d);
  // std::clamp needs its upper bound not to be below the lower one; in a pane under half a unit
  // wide the inner std::max keeps that true.
  p.x = std::clamp(p.x, pane.left, std::max(pane.left, pane.right - 0.5f));
  p.y = std::clamp(p.y, pane.top, std::max(pane.top, pane.bottom - 0.5f));
  const core::CellRef cell = v.geometry().cell_at(p);
  const GridViewport pv = ink_pane(v, d);
  // The column's own start plus the way into it, scaled back: 30 units into a column that starts
  // at 200, at a zoom of 2, is sheet offset 215.
  const double x = ctx.sheet.col_offset(cell.col) + (p.x - pv.column_left(cell.col)) / v.zoom;
  const double y = ctx.sheet.row_offset(cell.row) + (p.y - pv.row_top(cell.row)) / v.zoom;
  const std::array<double, 2> point{hundredths(std::max(x, 0.0)), hundredths(std::max(y, 0.0))};
  // Points are compared after rounding to hundredths, so a pointer at rest or held at the pane's
  // edge adds no repeats.
  if (d.points.empty() || d.points.back() != point) d.points.push_back(point);
  return d;
}

std::vector<GridCommand> ink_release(const InkStroke& d) {
  std::vector<GridCommand> out;
  // A press without movement leaves one point, which makes no stroke.
  if (d.points.size() < 2) return out;
  JsonValue points = JsonValue::array();
  for (const std::array<double, 2>& pt : d.points) {
    JsonValue xy = JsonValue::array();
    xy.push_back(JsonValue(pt[0]));
    xy.push_back(JsonValue(pt[1]));
    points.push_back(std::move(xy));
  }
  JsonValue p = JsonValue::object();
  p.set("points", std::move(points));
  out.push_back(GridCommand{"draw.stroke", std::move(p), CommandRoute::RouterShowingRefusal});
  return out;
}

InkEraser eraser_update(const GestureContext& ctx, InkEraser d, view::PointF screen) {
  // On the first call there is no last point, so the path has no length and its single step tests
  // the press itself.
  const view::PointF from = d.last.value_or(screen);
  const float length = std::hypot(screen.x - from.x, screen.y - from.y);
  // The path is sampled at most 4 units apart so a fast move does not skip over a stroke. A move
  // of 10 gives 3 samples, the last at the pointer. Beyond 8000 units the cap of 2000 spreads them
  // wider.
  const int steps = std::clamp(static_cast<int>(std::ceil(length / 4.0f)), 1, 2000);
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    // The points stay in screen positions, without logical_point, because object_hit_at compares
    // them with rectangles that are already mirrored.
    const view::PointF at{from.x + (screen.x - from.x) * t, from.y + (screen.y - from.y) * t};
    // Only a stroke on top is taken: the eraser over a chart takes nothing beneath it.
    const std::optional<objects::ObjectHit> hit = objects::object_hit_at(ctx.viewport, ctx.sheet, at);
    // Several samples usually fall on the same stroke; its id is taken once, so the delete command
    // names it once.
    if (hit && hit->ink && std::find(d.ids.begin(), d.ids.end(), hit->id) == d.ids.end())
      d.ids.push_back(hit->id);
  }
  d.last = screen;
  return d;
}

std::vector<GridCommand> eraser_release(const InkEraser& d) {
  std::vector<GridCommand> out;
  if (d.ids.empty()) return out;
  JsonValue ids = JsonValue::array();
  for (const std::uint32_t id : d.ids) ids.push_back(JsonValue(static_cast<std::uint64_t>(id)));
  JsonValue p = JsonValue::object();
  p.set("ids", std::move(ids));
  // Ink strokes are kept among the sheet's shapes, so they are deleted under that kind.
  p.set("kind", "shape");
  out.push_back(GridCommand{"object.delete", std::move(p), CommandRoute::RouterShowingRefusal});
  return out;
}

view::RectF marquee_rect(const ObjectMarquee& d) {
  // The band may be pulled in any direction from the press; sorting the corners keeps left at or
  // below right and top at or below bottom.
  return view::RectF{std::min(d.press.x, d.current.x), std::min(d.press.y, d.current.y),
                     std::max(d.press.x, d.current.x), std::max(d.press.y, d.current.y)};
}

std::vector<std::uint32_t> objects_in_marquee(const GridViewport& v, const model::Sheet& sheet,
                                              const view::RectF& band) {
  std::vector<std::uint32_t> out;
  // The band is in logical positions while placed objects are in mirrored screen ones, so it is
  // mirrored before they are compared.
  const view::RectF screen = v.mirror_rect(band);
  for (const objects::PlacedObject& o : objects::place_objects(v, sheet)) {
    // An object has to lie wholly within the band, though touching edges count. One seen through
    // several panes is listed once for each, so a repeated id is dropped.
    if (o.rect.left >= screen.left && o.rect.right <= screen.right && o.rect.top >= screen.top &&
        o.rect.bottom <= screen.bottom && std::find(out.begin(), out.end(), o.id) == out.end()) {
      out.push_back(o.id);
    }
  }
  return out;
}

DragOutline drag_outline(const GridDrag& drag, const GridViewport& v, const model::Sheet& sheet) {
  DragOutline out;
  if (const auto* d = std::get_if<Object>(&drag); d != nullptr && d->current) {
    // An anchor whose size cannot be drawn gives no rectangle and is left out of the anchors too,
    // so the two stay in step.
    out.object = objects::anchor_rect(v, *d->current);
    if (out.object) out.anchors.push_back(*d->current);
    for (const GroupMember& m : d->group) {
      if (!m.current) continue;
      if (const std::optional<view::RectF> r = objects::anchor_rect(v, *m.current)) {
        out.group.push_back(*r);
        out.anchors.push_back(*m.current);
      }
    }
  } else if (const auto* band = std::get_if<ObjectMarquee>(&drag)) {
    out.marquee = v.mirror_rect(marquee_rect(*band));
  } else if (const auto* ink = std::get_if<InkStroke>(&drag)) {
    // The stroke is kept in sheet units and placed anew for each outline, so it stays on its cells
    // if the view scrolls or zooms meanwhile. This undoes the sum in ink_update: offset 215 in a
    // column starting at 200 is 30 units in at a zoom of 2.
    const GridViewport pv = ink_pane(v, *ink);
    for (const std::array<double, 2>& pt : ink->points) {
      const std::uint32_t col = sheet.col_at_offset(pt[0]);
      const std::uint32_t row = sheet.row_at_offset(pt[1]);
      const view::PointF logical{
          pv.column_left(col) + static_cast<float>((pt[0] - sheet.col_offset(col)) * v.zoom),
          pv.row_top(row) + static_cast<float>((pt[1] - sheet.row_offset(row)) * v.zoom)};
      out.ink.push_back(v.mirror_point(logical));
    }
    out.ink_clip = v.mirror_rect(ink_pane_rect(v, *ink));
  } else if (const auto* eraser = std::get_if<InkEraser>(&drag)) {
    // The ids let paint_objects leave these strokes out while the eraser is still down, before the
    // delete command is sent.
    out.erased = eraser->ids;
  }
  return out;
}

}  // namespace tabloom::gui::grid::input
