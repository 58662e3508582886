// The Insert Chart dialog without the toolkit: the recommended and the full
// lists of chart choices, selecting one, and OK's insertion.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/resolve.h"
#include "core/json.h"
#include "core/result.h"
#include "gui/icons/internal/icons.h"
#include "gui/views/internal/dialog_model.h"
#include "model/chart.h"

namespace tabloom::model {
struct Workbook;
}

namespace tabloom::engine {
class Engine;
}

namespace tabloom::gui {

struct DialogContext;
struct DialogFrame;
struct DialogState;
struct ViewRow;

// The chart type chosen, as `insert.chart` takes it; none while the tab
// offers no choice.
struct InsertChartDialog final : DialogModelOf<InsertChartDialog> {
  std::optional<std::string> type;
  std::optional<std::string> subtype;
  template <typename V>
  void visit(V&& v) {
    v("type", type);
    v("subtype", subtype);
  }
};

// Asks the engine for its recommendations first; when that fails nothing opens.
core::Status open_insert_chart_dialog(const DialogContext& ctx, const ViewRow& row,
                                      const core::json::JsonValue& params);
core::Result<core::json::JsonValue> confirm_insert_chart_dialog(const DialogContext& ctx);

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
core::Result<core::json::JsonValue> insert_chart_ok(const DialogContext& ctx, DialogState& dialog);

// The chart OK would insert for the dialog's choice: made by `insert.chart`
// on a copy of the engine (the application's workbook is untouched) and
// kept for (document, revision, selection, choice), so that frames only
// paint it. Its data are resolved against the copy's workbook.
struct ChartPreview {
  std::shared_ptr<const model::Workbook> workbook;
  std::size_t sheet = 0;
  model::Chart chart;
  chart::ResolvedChart resolved;
};
// None when no workbook is open or the chart cannot be made.
std::shared_ptr<const ChartPreview> insert_chart_preview(const engine::Engine& engine, const DialogState& dialog);

// The icon of a chart type's family in the choice list.
Icon chart_family_icon(std::string_view type);

}  // namespace tabloom::gui
