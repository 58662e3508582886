// The Format Chart pane's body while a chart is selected: its title, the
// legend, data labels and gridlines, and its size. A typed title is sent as
// one chart.set when the field is left; the size fields send one when the
// drag or the typing ends, never one a frame.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "gui/panes/internal/task_panes.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/side_panes.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/views/format_chart/format_chart.h"
#include "model/chart.h"

namespace tabloom::gui {

namespace {

core::json::JsonValue chart_params(std::uint32_t id) {
  core::json::JsonValue p = core::json::JsonValue::object();
  p.set("chart", id);
  return p;
}

// A size field over a draft, so the dragged value lives between frames.
void size_field(GuiApp& app, const model::Chart& chart, const char* field, const char* label, float stored) {
  const std::string key = std::string("formatChart.") + field + ":" + std::to_string(chart.id);
  auto it = app.pane_drafts.find(key);
  float value = stored;
  if (it != app.pane_drafts.end()) value = std::strtof(it->second.c_str(), nullptr);
  ui::label(ui::tr(label));
  ImGui::SameLine(90);
  ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x, 40.0f));
  if (ImGui::DragFloat((std::string("##") + field).c_str(), &value, 1.0f, 1.0f, 10000.0f, "%.0f")) {
    app.pane_drafts[key] = std::to_string(value);
  }
  note_pane_control(app, std::string("formatChart.") + field, label);
  if (ImGui::IsItemDeactivatedAfterEdit()) {
    core::json::JsonValue p = chart_params(chart.id);
    p.set(field, std::round(value));
    if (run_pane_command(app, "chart.set", std::move(p))) app.pane_drafts.erase(key);
  }
}

}  // namespace

void draw_format_chart_pane(GuiApp& app) {
  if (!app.selected_chart) {
    pane_label(ui::tr(kPaneNoChart));
    return;
  }
  const engine::Document* doc = app.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  const model::Chart* chart = nullptr;
  if (sheet != nullptr) {
    for (const model::Chart& c : sheet->charts)
      if (c.id == *app.selected_chart) chart = &c;
  }
  if (chart == nullptr) {
    ui::label(ui::tr(kPaneChartGone));
    return;
  }
  pane_error_line(app);
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::SetNextItemOpen(true, ImGuiCond_Once);
  if (ui::collapsing_header(ui::tr("Chart Title"))) {
    // The typed title stays while the field is open and after a refusal.
    const std::string key = "formatChart.title:" + std::to_string(chart->id);
    if (!app.pane_drafts.contains(key)) app.pane_drafts[key] = chart->title.value_or("");
    std::string& draft = app.pane_drafts[key];
    edit_text("##title", draft, width);
    note_pane_control(app, "formatChart.title", "Chart Title");
    const bool active = ImGui::IsItemActive();
    if (ImGui::IsItemDeactivatedAfterEdit()) {
      core::json::JsonValue p = chart_params(chart->id);
      p.set("title", draft);
      if (run_pane_command(app, "chart.set", std::move(p))) app.pane_drafts.erase(key);
    } else if (!active && draft != chart->title.value_or("") && !app.pane_error) {
      // Changed elsewhere (undo, another view): show the stored title.
      app.pane_drafts.erase(key);
    }
  }
  ImGui::SetNextItemOpen(true, ImGuiCond_Once);
  if (ui::collapsing_header(ui::tr("Elements"))) {
    bool legend = chart->legend != model::LegendPos::None;
    if (ui::checkbox(ui::tr("Legend"), &legend)) {
      core::json::JsonValue p = chart_params(chart->id);
      p.set("legend", legend ? "right" : "none");
      (void)run_pane_command(app, "chart.set", std::move(p));
    }
    note_pane_control(app, "formatChart.legend", "Legend");
    bool labels = chart->data_labels;
    if (ui::checkbox(ui::tr("Data Labels"), &labels)) {
      core::json::JsonValue p = chart_params(chart->id);
      p.set("dataLabels", labels);
      (void)run_pane_command(app, "chart.set", std::move(p));
    }
    note_pane_control(app, "formatChart.dataLabels", "Data Labels");
    bool gridlines = chart->gridlines;
    if (ui::checkbox(ui::tr("Gridlines"), &gridlines)) {
      core::json::JsonValue p = chart_params(chart->id);
      p.set("gridlines", gridlines);
      (void)run_pane_command(app, "chart.set", std::move(p));
    }
    note_pane_control(app, "formatChart.gridlines", "Gridlines");
  }
  ImGui::SetNextItemOpen(true, ImGuiCond_Once);
  if (ui::collapsing_header(ui::tr("Size"))) {
    size_field(app, *chart, "width", "Width", chart->anchor.width);
    size_field(app, *chart, "height", "Height", chart->anchor.height);
  }
}

}  // namespace tabloom::gui
