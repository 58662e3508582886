// Select Data: a chart's data range, the series it keeps, its category
// labels and whether hidden cells are drawn. The values at opening are kept
// beside the edited ones, so OK sends only what the user changed.
#pragma once

#include <optional>
#include <string>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::gui {

class GuiApp;
struct ViewRow;
struct DialogFrame;

core::Status open_select_data(GuiApp& app, const ViewRow& row, const core::json::JsonValue& params);
// The `chart.selectData` parameters for what changed; none when only the
// chart would be sent.
std::optional<core::json::JsonValue> select_data_changes(const core::json::JsonValue& values);
// "Series2" for the unnamed second series.
std::string series_caption(const core::json::JsonValue& values, std::size_t index);

}  // namespace tabloom::gui
