// The side panes' host: the docked frames at the right of the grid, with
// the registered pane's body drawn inside (shell/views/).
#include "gui/shell/internal/side_panes.h"

#include <imgui.h>

#include <algorithm>

#include "gui/panes/internal/task_panes.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

namespace {

// A pane docked at the right edge of the area, as wide as the user last made it.
struct PaneFrame {
  const char* id;
  float width;
};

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

void pane_label(const i18n::ShownText& text) { ui::label_disabled(text); }

std::string pane_value_text(const core::json::JsonValue& v) {
  return v.is_string() ? v.as_string() : core::json::to_string(v);
}

Rect show_side_panes(GuiApp& app, Rect area, bool dark) {
  static PaneFrame task_frame{"task_pane", 300};
  static PaneFrame pivot_frame{"pivot_pane", 280};
  if (std::optional<std::string> pane = decide_task_pane(app)) {
    if (const ViewRow* row = find_pane(*pane); row != nullptr && row->draw != nullptr) {
      area = pane_at_right(area, task_frame, dark, [&app, row] {
        const i18n::TextScreen screen("Pane: " + std::string(row->id));
        row->draw(app);
      });
    }
  }
  if (std::optional<std::string> pivot = pivot_at_active_cell(app)) {
    core::json::JsonValue p = core::json::JsonValue::object();
    p.set("pivot", *pivot);
    const ViewRow* row = find_pane("pivotFields");
    if (row != nullptr && !pane_query(app, "pivot.fields", p).is_null()) {
      area = pane_at_right(area, pivot_frame, dark, [&app, row] {
        const i18n::TextScreen screen("Pane: " + std::string(row->id));
        row->draw(app);
      });
    }
  }
  return area;
}

}  // namespace tabloom::gui
