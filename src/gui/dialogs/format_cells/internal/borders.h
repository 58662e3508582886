// The Border tab's model: the eight edges of the selection as it shows them
// (the outline, the lines between its rows and columns, the diagonals), each
// a line or "mixed" where the cells differ, read once when the dialog opens;
// the pen the user draws with; and the `edges` parameter OK sends, which
// holds only the edges the user changed, drawn on the range as a whole.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/addr.h"
#include "core/json.h"
#include "model/border.h"

namespace tabloom::model {
struct Workbook;
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::gui {

enum class BorderEdge : std::uint8_t {
  Top,
  Bottom,
  Left,
  Right,
  InsideHorizontal,
  InsideVertical,
  DiagonalDown,
  DiagonalUp,
};
inline constexpr std::size_t kBorderEdgeCount = 8;

// The edge's key in `home.formatCells`'s `edges`.
std::string_view border_edge_key(BorderEdge edge);

struct EdgeLook {
  model::BorderLine line;
  bool mixed = false;  // the cells along the edge differ
  bool operator==(const EdgeLook&) const = default;
};

struct SelectionEdges {
  std::array<EdgeLook, kBorderEdgeCount> edges{};
  bool inside_rows = false;     // the range has lines between rows
  bool inside_columns = false;  // and between columns
  bool operator==(const SelectionEdges&) const = default;

  EdgeLook& at(BorderEdge e) { return edges[static_cast<std::size_t>(e)]; }
  const EdgeLook& at(BorderEdge e) const { return edges[static_cast<std::size_t>(e)]; }
};

// Ranges larger than this are not read cell by cell: their edges show mixed.
inline constexpr std::uint64_t kMaxReadEdgeCells = 40'000;

// The range's edges as they show: a line between two cells is the one either
// cell carries (the cell's own side first).
SelectionEdges read_selection_edges(const model::Workbook& workbook, const model::Sheet& sheet,
                                    const core::RangeRef& range);

// The edges as the dialog's values hold them: each a line or "mixed", and
// whether the range has inside lines.
core::json::JsonValue to_json(const SelectionEdges& edges);
// Missing or unreadable members read as no line; false for anything but an object.
bool from_json(const core::json::JsonValue& json, SelectionEdges& edges);

// The `edges` parameter: the edges of `now` that differ from `before` and
// are not mixed, each {style, color}; null when there are none.
core::json::JsonValue changed_edges_param(const SelectionEdges& before, const SelectionEdges& now);

// Presets: None clears all eight edges; Outline puts the pen on the four
// outer ones; Inside on the lines between rows and columns the range has.
void border_preset_none(SelectionEdges& edges);
void border_preset_outline(SelectionEdges& edges, const model::BorderLine& pen);
void border_preset_inside(SelectionEdges& edges, const model::BorderLine& pen);
// A click on an edge of the preview: the pen's line, or no line when the
// edge already has exactly the pen's line. An inside edge the range lacks
// stays as it is.
void toggle_border_edge(SelectionEdges& edges, BorderEdge edge, const model::BorderLine& pen);

}  // namespace tabloom::gui

namespace tabloom::gui {

// The preview's cells inside a preview of the given size (local points), on
// the preview box's inner box: one cell, or two rows and/or two columns when
// the range has inside lines.
struct BorderPreviewCells {
  float left = 0, top = 0, right = 0, bottom = 0;
  int rows = 1, columns = 1;
};
BorderPreviewCells border_preview_cells(const SelectionEdges& edges, float width, float height);
// The edge a click at (x, y) in the preview toggles: the nearest straight
// line within 6 points, else the diagonal of the cell under the point when it
// lies within 6 points of it; none elsewhere.
std::optional<BorderEdge> border_preview_hit(const SelectionEdges& edges, float width, float height, float x,
                                             float y);

}  // namespace tabloom::gui
