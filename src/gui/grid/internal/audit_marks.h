// The audit marks over the cells: red rings around the cells Circle Invalid
// Data found (rechecked once per revision, so a ring goes once its cell is
// valid) and the arrows of formula traces, kept with the cells they were
// traced for.
#pragma once

#include "core/json.h"
#include "engine/engine.h"
#include "gui/grid/internal/grid_viewport.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "view/painter.h"

namespace tabloom::gui::grid {

struct GridState;

// The arrows of a successful trace command's result, anchored at the active
// cell of the active sheet as it is now (the traced cell).
void keep_trace_arrows(GridState& grid, const engine::Engine& engine, const core::json::JsonValue& result);
void clear_trace_arrows(GridState& grid);

// Drops the circled cells that are valid now; once per document revision.
void recheck_validation_circles(GridState& grid, SheetViewRequests& sheet_view, const engine::Document& doc);

// The mark of a trace arrow: a line, a dot at its start, a head at its end.
void paint_trace_arrow(view::Painter& painter, view::PointF start, view::PointF end, float width, float dot,
                       view::Rgba color);
// An ellipse outline as a closed polyline.
void stroke_ellipse(view::Painter& painter, view::PointF centre, float rx, float ry, const view::Stroke& stroke);

void paint_audit_marks(GridState& grid, SheetViewRequests& sheet_view, view::Painter& painter,
                       const GridViewport& viewport, const engine::Document& doc, const model::Sheet& sheet);

}  // namespace tabloom::gui::grid
