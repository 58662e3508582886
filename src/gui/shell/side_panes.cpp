// The side panes drawn with the toolkit: their frames, and the outer parts
// of the Format Chart, Comments, Watch Window and Selection panes and of the
// PivotTable Fields pane.
#include "gui/shell/internal/side_panes.h"

#include <imgui.h>

#include <algorithm>

#include "gui/panes/internal/task_panes.h"
#include "model/chart.h"
#include "model/comment.h"

namespace tabloom::gui {

namespace {

// A pane docked at the right edge of the area, as wide as the user last made it.
struct PaneFrame {
  const char* id;
  float width;
};

void pane_label(std::string_view text) {
  ImGui::TextDisabled("%.*s", static_cast<int>(text.size()), text.data());
}

void format_chart_pane_body(GuiApp& app) {
  if (!app.selected_chart) {
    pane_label(kPaneNoChart);
    return;
  }
  const engine::Document* doc = app.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  const bool found = sheet != nullptr && std::any_of(sheet->charts.begin(), sheet->charts.end(), [&app](const model::Chart& c) {
                       return c.id == *app.selected_chart;
                     });
  if (!found) {
    ImGui::TextUnformatted(kPaneChartGone.data(), kPaneChartGone.data() + kPaneChartGone.size());
    return;
  }
  for (const char* section :
       {"Chart Title", "Chart Type", "Legend", "Elements", "Error Bars", "Series", "Colors & Layout", "Size"}) {
    ImGui::CollapsingHeader(section);
  }
}

void comments_pane_body(GuiApp& app) {
  const engine::Document* doc = app.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return;
  if (sheet->comments.empty()) {
    pane_label(kPaneNoComments);
    return;
  }
  for (const auto& [cell, comment] : sheet->comments) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float w = ImGui::GetContentRegionAvail().x;
    ImGui::GetWindowDrawList()->AddRectFilled(
        at, ImVec2(at.x + w, at.y + 2 * ImGui::GetTextLineHeightWithSpacing() + 16),
        comment.resolved ? IM_COL32(240, 240, 240, 255) : IM_COL32(255, 255, 255, 255), 6);
    ImGui::GetWindowDrawList()->AddRect(at, ImVec2(at.x + w, at.y + 2 * ImGui::GetTextLineHeightWithSpacing() + 16),
                                        IM_COL32(215, 215, 215, 255), 6);
    ImGui::SetCursorScreenPos(ImVec2(at.x + 8, at.y + 8));
    ImGui::Text("%s  %s", cell.to_a1().c_str(), comment.author.c_str());
    ImGui::SetCursorScreenPos(ImVec2(at.x + 8, ImGui::GetCursorScreenPos().y));
    ImGui::TextUnformatted(comment.text.c_str());
    ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + 2 * ImGui::GetTextLineHeightWithSpacing() + 16 + 6));
  }
}

std::string pane_value_text(const core::json::JsonValue& v) {
  return v.is_string() ? v.as_string() : core::json::to_string(v);
}

void watch_window_pane(GuiApp& app) {
  if (ImGui::Button(kPaneAddWatch.data())) {
    if (std::optional<std::string> ref = watch_reference(app)) {
      core::json::JsonValue p = core::json::JsonValue::object();
      p.set("add", *ref);
      (void)app.run_engine_command("formulas.watchWindow", std::move(p));
    }
  }
  const core::json::JsonValue& rows = pane_query(app, "formulas.watchWindow", core::json::JsonValue::object());
  const core::json::JsonValue* list = rows.is_array() ? &rows : (rows.is_object() ? rows.find("watches") : nullptr);
  if (ImGui::BeginTable("watch_grid", 4, ImGuiTableFlags_RowBg)) {
    if (list != nullptr && list->is_array()) {
      for (const core::json::JsonValue& row : list->items()) {
        int column = 0;
        ImGui::TableNextRow();
        if (!row.is_object()) continue;
        for (const auto& member : row.members()) {
          if (column == 4) break;
          ImGui::TableSetColumnIndex(column++);
          ImGui::TextUnformatted(pane_value_text(member.second).c_str());
        }
      }
    }
    ImGui::EndTable();
  }
}

void selection_pane(GuiApp& app) {
  const core::json::JsonValue& result = pane_query(app, "arrange.selectionPane", core::json::JsonValue::object());
  if (!result.is_array() || result.items().empty()) {
    pane_label(kPaneNoObjects);
    return;
  }
  const auto& items = result.items();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const core::json::JsonValue* kind = it->is_object() ? it->find("kind") : nullptr;
    const core::json::JsonValue* id = it->is_object() ? it->find("id") : nullptr;
    const std::string kind_text = kind != nullptr && kind->is_string() ? kind->as_string() : std::string();
    const std::string id_text = id != nullptr && id->is_number() ? core::json::to_string(*id) : std::string("0");
    ImGui::Text("%s %s", kind_text.c_str(), id_text.c_str());
  }
}

void pivot_fields_body(const core::json::JsonValue& fields, const std::string& name) {
  ImGui::TextUnformatted(name.c_str());
  ImGui::Separator();
  const core::json::JsonValue* list = fields.is_object() ? fields.find("fields") : nullptr;
  if (list == nullptr || !list->is_array()) return;
  for (const core::json::JsonValue& f : list->items()) {
    const core::json::JsonValue* n = f.is_object() ? f.find("name") : nullptr;
    ImGui::TextUnformatted(n != nullptr && n->is_string() ? n->as_string().c_str() : pane_value_text(f).c_str());
  }
}

// Draws a pane frame at the right of the area; returns the area left of it.
template <typename Body>
Rect pane_at_right(Rect area, PaneFrame& frame, bool dark, Body&& body) {
  const float max_w = std::max(area.w / 2, 300.0f);
  frame.width = std::clamp(frame.width, 120.0f, max_w);
  ImGui::SetNextWindowPos(ImVec2(area.x + area.w - frame.width, area.y));
  ImGui::SetNextWindowSize(ImVec2(frame.width, area.h));
  ImGui::SetNextWindowSizeConstraints(ImVec2(120, area.h), ImVec2(max_w, area.h));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10, 10));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, dark ? IM_COL32(51, 51, 51, 255) : IM_COL32(255, 255, 255, 255));
  ImGui::PushStyleColor(ImGuiCol_Text, dark ? IM_COL32(238, 238, 238, 255) : IM_COL32(36, 36, 36, 255));
  ImGui::Begin(frame.id, nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  body();
  frame.width = ImGui::GetWindowWidth();
  ImGui::End();
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar();
  return Rect{area.x, area.y, area.w - frame.width, area.h};
}

}  // namespace

Rect show_side_panes(GuiApp& app, Rect area, bool dark) {
  static PaneFrame task_frame{"task_pane", 300};
  static PaneFrame pivot_frame{"pivot_pane", 280};
  if (std::optional<std::string> pane = decide_task_pane(app)) {
    area = pane_at_right(area, task_frame, dark, [&app, &pane] {
      if (*pane == "formatChart") {
        format_chart_pane_body(app);
      } else if (*pane == "comments") {
        comments_pane_body(app);
      } else if (*pane == "watch") {
        watch_window_pane(app);
      } else if (*pane == "selection") {
        selection_pane(app);
      }
    });
  }
  if (std::optional<std::string> pivot = pivot_at_active_cell(app)) {
    core::json::JsonValue p = core::json::JsonValue::object();
    p.set("pivot", *pivot);
    const core::json::JsonValue& fields = pane_query(app, "pivot.fields", p);
    if (!fields.is_null()) {
      area = pane_at_right(area, pivot_frame, dark, [&fields, &pivot] { pivot_fields_body(fields, *pivot); });
    }
  }
  return area;
}

}  // namespace tabloom::gui
