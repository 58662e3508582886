// The steps of the object and ink drags (object_drag_states.h), pure
// functions of the frame's viewport and sheet like the other gestures: the
// press records the state, updates change only it (the outline shows where
// the object goes), the release gives the one command the gesture ends in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gui/grid/internal/gesture_states.h"

namespace tabloom::gui::grid::input {

// The handle of a rectangle within 10 points of a point, tried top row left
// to right, then the middle row, then the bottom row; 255 when none is.
std::uint8_t object_handle_at(const view::RectF& rect, view::PointF p);

// The anchor of an object moved by (ddx, ddy) sheet units: never left of
// column A or above row 1, re-anchored at the cell its corner lands in.
model::Anchor moved_object_anchor(const model::Sheet& sheet, const model::Anchor& a, double ddx, double ddy);
// The anchor of an object whose handle is dragged by (ddx, ddy): the sides
// of the handle follow, at least 20 and at most 10,000 units apart; the
// other sides stay.
model::Anchor resize_object_anchor(const model::Sheet& sheet, const model::Anchor& a, double ddx, double ddy,
                                   std::uint8_t handle);

// A member of a group resized with the pressed object `from` → `to`: its
// box mapped as the pressed object's box was (places and sizes scaled from
// the sides that stay), held right of column A and below row 1.
model::Anchor scaled_member_anchor(const model::Sheet& sheet, const model::Anchor& member,
                                   const model::Anchor& from, const model::Anchor& to);

// The object's drag at the pointer (a screen point); the other selected
// objects move with it, or scale with it when a handle is dragged.
Object object_update(const GestureContext& ctx, Object d, view::PointF screen);
// A drag that moved or resized the object: one `object.move` (one listing
// every object with its new place, and size after a resize, when others
// went with it); a click on a slicer's button: its
// `slicer.toggle` or `slicer.clear`; else nothing.
std::vector<GridCommand> object_release(const Object& d);

// An arrow key's move of the selected object (and the others selected with
// it): `dc` columns and `dr` rows on with `by_cell`, else that many screen
// pixels at `zoom`, held right of column A and below row 1. One
// `object.move` (listing every object when several move), or none when
// nothing would move.
std::optional<GridCommand> object_nudge(const model::Sheet& sheet, const std::string& kind, std::uint32_t id,
                                        const std::vector<std::uint32_t>& others, int dc, int dr,
                                        bool by_cell, float zoom);

// The pen's stroke with the point under the pointer added.
InkStroke ink_update(const GestureContext& ctx, InkStroke d, view::PointF screen);
// The unmirrored rectangle of the pane a stroke was started in.
view::RectF ink_pane_rect(const GridViewport& v, const InkStroke& d);
// One `draw.stroke` of two or more points.
std::vector<GridCommand> ink_release(const InkStroke& d);

// The eraser passed on to the pointer: every ink stroke found on its way
// (at most 4 points apart) is noted once.
InkEraser eraser_update(const GestureContext& ctx, InkEraser d, view::PointF screen);
// One `object.delete` of every stroke passed over.
std::vector<GridCommand> eraser_release(const InkEraser& d);

// The band's rectangle in logical points, and the ids of the objects of
// the sheet lying wholly inside it, in painting order (those a press would
// find first come last).
view::RectF marquee_rect(const ObjectMarquee& d);
std::vector<std::uint32_t> objects_in_marquee(const GridViewport& v, const model::Sheet& sheet,
                                              const view::RectF& band);

// What the objects layer shows of a drag under way, in screen points: the
// object's outline where the release would put it (and those of the
// objects moved with it), the stroke drawn so far, the strokes the eraser
// has taken, a selecting band.
struct DragOutline {
  std::optional<view::RectF> object;
  std::vector<view::RectF> group;
  std::vector<model::Anchor> anchors;  // the object's, then the group's, where the release puts them
  std::optional<view::RectF> marquee;
  std::vector<view::PointF> ink;
  view::RectF ink_clip;  // the pane the stroke is drawn in
  std::vector<std::uint32_t> erased;
};
DragOutline drag_outline(const GridDrag& drag, const GridViewport& v, const model::Sheet& sheet);

}  // namespace tabloom::gui::grid::input
