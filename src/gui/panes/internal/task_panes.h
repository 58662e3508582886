// The window's side panes: which task pane shows (Format Chart, Comments,
// Watch Window or Selection), the PivotTable under the active cell that
// brings up the PivotTable Fields pane, and the engine queries the panes
// show, asked again only when the document has changed so that an idle
// frame runs no engine command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

class AppCommands;
struct PaneHost;

inline constexpr std::string_view kPaneNoChart = "Select a chart to format it.";
inline constexpr std::string_view kPaneChartGone = "The chart no longer exists.";
inline constexpr std::string_view kPaneNoComments =
    "No comments on this sheet yet. Select a cell and choose New Comment.";
inline constexpr std::string_view kPaneNoObjects = "There are no shapes, pictures or charts on this sheet.";
inline constexpr std::string_view kPaneAddWatch = "Add Watch (active cell)";

// The name of the first PivotTable of the active sheet whose last output
// range holds the active cell, or whose anchor is the active cell.
std::optional<std::string> pivot_at_active_cell(const engine::Engine& engine);

// The pane to show this frame ("formatChart", "comments", "watch",
// "selection") or none. Opening "comments" moves into the engine's comments
// flag; opening another pane while comments show hides them.
std::optional<std::string> decide_task_pane(PaneHost& panes, const engine::Engine& engine, AppCommands& commands);

// The narrowest a pane is made by dragging its grip; the widest is half the
// window, at least 300 points.
inline constexpr float kMinPaneWidth = 96.0f;

// The task pane's Close: the open pane goes, and with the Comments pane the
// engine's comments flag is turned off.
void close_task_pane(PaneHost& panes, const engine::Engine& engine, AppCommands& commands);

// "'My Sheet'!B2": the active sheet's quoted name and the active cell.
std::optional<std::string> watch_reference(const engine::Engine& engine);

// The result of a read-only engine command for the active document, run
// again only when the document, its revision or the parameters changed;
// null when the command fails.
const core::json::JsonValue& pane_query(PaneHost& panes, const engine::Engine& engine, AppCommands& commands,
                                        std::string_view command, const core::json::JsonValue& params);

}  // namespace tabloom::gui
