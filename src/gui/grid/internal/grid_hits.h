// Where the pointer is on the grid: the regions (cells, header bands,
// corner), the fill handle, the selection border, column and row edges, the
// freeze handles and the split a freeze drag points at. Every test takes a
// screen point and mirrors it first, so right-to-left sheets hit the same
// cells they show. Toolkit-free.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "core/addr.h"
#include "gui/grid/internal/grid_viewport.h"

namespace tabloom::model {
struct Sheet;
}

namespace tabloom::gui::grid::input {

enum class GridRegion : std::uint8_t { None, Cells, ColumnHeader, RowHeader, Corner };

// Tolerances in points.
inline constexpr float kFillHandleHalf = 4.5f;
inline constexpr float kBorderHalf = 3.0f;
inline constexpr float kColumnEdgeTolerance = 4.0f;
inline constexpr float kRowEdgeTolerance = 3.0f;
inline constexpr float kFreezeHandleHalf = 3.0f;
// A frozen part always leaves this much of the cell area.
inline constexpr float kFreezeKeep = 40.0f;

// A logical (unmirrored) point.
view::PointF logical_point(const GridViewport& v, view::PointF screen);
GridRegion region_at(const GridViewport& v, view::PointF logical);

// The fill handle's square, centred on the primary range's bottom-right corner.
view::RectF fill_handle_rect(const GridViewport& v, const core::RangeRef& primary);
bool on_fill_handle(const GridViewport& v, const core::RangeRef& primary, view::PointF logical);
// The 6-point band centred on the primary range's outline.
bool on_selection_border(const GridViewport& v, const core::RangeRef& primary, view::PointF logical);

// The column whose right edge lies within 4 points of x (the column left
// of a border first), and that edge's x.
std::optional<std::pair<std::uint32_t, float>> column_edge_at(const GridViewport& v, float x);
std::optional<std::pair<std::uint32_t, float>> row_edge_at(const GridViewport& v, float y);

struct FreezeHandles {
  view::RectF columns;
  view::RectF rows;
};
FreezeHandles freeze_handle_rects(const GridViewport& v);
// The frozen count a freeze drag at the point asks for: the nearest line
// border, never leaving less than 40 points of cells.
std::uint32_t freeze_split_at(const GridViewport& v, view::PointF logical, bool columns);

// The point clamped into the cell area shrunk by one point, and the cell there.
core::CellRef clamped_cell(const GridViewport& v, view::PointF logical);

}  // namespace tabloom::gui::grid::input
