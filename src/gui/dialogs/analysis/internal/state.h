// The Data Analysis dialog without the toolkit: the tool list, each tool's
// form as data, the starting values, and the run with its overwrite
// question.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "engine/analysis/tools.h"

namespace tabloom::gui {

class GuiApp;
struct DialogField;
struct DialogFrame;
struct DialogState;
struct ViewRow;

core::Status open_analysis_dialog(GuiApp& app, const ViewRow& row, const core::json::JsonValue& params);
// OK from the control channel: in the list, choose the highlighted tool; in
// a form, run it; at the overwrite question, Replace.
core::Result<core::json::JsonValue> confirm_analysis_dialog(GuiApp& app);

using engine::AnalysisTool;
// The engine's tools, in the order its list shows them.
std::span<const AnalysisTool> analysis_tools();
bool is_analysis_tool(std::string_view id);

// The tool's fields in screen order (some depend on `distribution` and `method`).
std::vector<DialogField> analysis_tool_form_fields(std::string_view tool, const core::json::JsonValue& params);
// The values of a freshly chosen tool over the selection text.
core::json::JsonValue analysis_tool_default_params(const std::string& selection, std::string_view tool);
// The active document's primary range without "$"; empty without one.
std::string analysis_selection_text(const GuiApp& app);

// Chooses the highlighted tool: its form with the starting values.
bool choose_analysis_tool(GuiApp& app, DialogState& dialog);
// Runs the tool. An output that holds data asks first (every run: a
// Replace allows that one run only); other failures are shown under the
// dialog's title. The dialog may close only on success.
core::Result<core::json::JsonValue> analysis_run(GuiApp& app, DialogState& dialog);
// "Replace" at the question: runs once with `overwrite`.
core::Result<core::json::JsonValue> analysis_replace(GuiApp& app, DialogState& dialog);

}  // namespace tabloom::gui
