// The Format Chart pane's body: its sections while a chart is selected.
#include <imgui.h>

#include <algorithm>

#include "gui/panes/internal/task_panes.h"
#include "gui/shell/internal/side_panes.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/views/format_chart/format_chart.h"
#include "model/chart.h"

namespace tabloom::gui {

void draw_format_chart_pane(GuiApp& app) {
  if (!app.selected_chart) {
    pane_label(ui::tr(kPaneNoChart));
    return;
  }
  const engine::Document* doc = app.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  const bool found =
      sheet != nullptr && std::any_of(sheet->charts.begin(), sheet->charts.end(),
                                      [&app](const model::Chart& c) { return c.id == *app.selected_chart; });
  if (!found) {
    ui::label(ui::tr(kPaneChartGone));
    return;
  }
  for (const char* section : {"Chart Title", "Chart Type", "Legend", "Elements", "Error Bars", "Series",
                              "Colors & Layout", "Size"}) {
    ui::collapsing_header(ui::tr(section));
  }
}

}  // namespace tabloom::gui
