// The Insert Chart dialog without the toolkit: the recommended and the full
// lists of chart choices, selecting one, and OK's insertion.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::gui {

class GuiApp;
struct DialogFrame;
struct DialogState;
struct ViewRow;

// Asks the engine for its recommendations first; when that fails nothing opens.
core::Status open_insert_chart_dialog(GuiApp& app, const ViewRow& row, const core::json::JsonValue& params);
void draw_insert_chart_dialog(DialogFrame& frame);
core::Result<core::json::JsonValue> confirm_insert_chart_dialog(GuiApp& app);

struct ChartChoice {
  std::string type;
  std::string subtype;
  std::string label;
  bool operator==(const ChartChoice&) const = default;
};
// The twenty choices of All Charts.
const std::vector<ChartChoice>& all_chart_choices();
// The choices of the dialog's tab ("All Charts", else the recommendations).
std::vector<ChartChoice> chart_choices(const DialogState& dialog);
// Selects choice i of the tab (nothing changes for an index past the end).
void select_chart_choice(DialogState& dialog, std::size_t i);
// Makes `tab` current and selects its first choice.
void switch_chart_tab(DialogState& dialog, const std::string& tab);
// OK: `insert.chart` with the choice; the new chart becomes the selected
// one. A refusal is shown and the dialog stays on its choice.
core::Result<core::json::JsonValue> insert_chart_ok(GuiApp& app, DialogState& dialog);

}  // namespace tabloom::gui
