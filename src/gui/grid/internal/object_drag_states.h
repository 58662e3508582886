// The drag states of floating objects and ink on the grid, alternatives of
// `GridDrag`: an object moved or resized by one of its handles, the pen's
// stroke and the eraser's pass. Plain data; object_drag.h has their steps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/drawing.h"
#include "view/types.h"

namespace tabloom::gui::grid::input {

// The handle of a move: the object itself was pressed, not a handle.
inline constexpr std::uint8_t kMoveHandle = 255;

// What a press on a slicer hit: its clear-filter button (no item) or an item.
struct SlicerPress {
  std::uint32_t slicer = 0;
  std::optional<std::string> item;
  bool operator==(const SlicerPress&) const = default;
};

// Another selected object carried along by a move of the pressed one, or
// scaled with it by a resize.
struct GroupMember {
  std::string kind;
  std::uint32_t id = 0;
  model::Anchor anchor;  // at the press
  std::optional<model::Anchor> current;
  bool operator==(const GroupMember&) const = default;
};

// A floating object pressed: handle 255 moves it, 0..7 (clockwise from the
// top middle) resize it. `current` is where the release puts it; logical
// points (unmirrored), sheet units in the anchors.
struct Object {
  std::string kind;  // "chart", "image", "slicer" or "shape"
  std::uint32_t id = 0;
  std::uint8_t handle = kMoveHandle;
  view::PointF press;
  model::Anchor anchor;  // at the press
  std::optional<model::Anchor> current;
  std::optional<SlicerPress> slicer;  // a click on a slicer's button filters
  bool ctrl = false;                  // Ctrl held at the press (a slicer's multi-select)
  // The other selected objects, which a move or resize takes along in the same step.
  std::vector<GroupMember> group;
  bool operator==(const Object&) const = default;
};

// A band drawn from an empty place of the cells while Lasso Select is the
// ink tool: the objects lying wholly inside it are selected at the release.
// Logical points.
struct ObjectMarquee {
  view::PointF press;
  view::PointF current;
  bool operator==(const ObjectMarquee&) const = default;
};

// The pen: the stroke's points in sheet units from the top-left corner of A1,
// and the pane it was started in (whether in the frozen rows, the frozen
// columns): the stroke stays in that pane, as the cells it is drawn over.
struct InkStroke {
  std::vector<std::array<double, 2>> points;
  bool in_frozen_rows = false;
  bool in_frozen_columns = false;
  bool operator==(const InkStroke&) const = default;
};

// The eraser: the ink strokes it has passed over, in order, and the
// pointer's last screen point (so that a fast move crosses what lies between).
struct InkEraser {
  std::vector<std::uint32_t> ids;
  std::optional<view::PointF> last;
  bool operator==(const InkEraser&) const = default;
};

}  // namespace tabloom::gui::grid::input
