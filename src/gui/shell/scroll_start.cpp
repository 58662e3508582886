// Scroll areas back at their top when their window opens.
#include "gui/shell/internal/scroll_start.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <string>

namespace tabloom::gui {

namespace {

ImGuiWindow* window_named(std::string_view name) {
  // A view need not end in a null, which ImGui's lookup by name needs, hence the copy.
  const std::string owned(name);
  return ImGui::FindWindowByName(owned.c_str());
}

bool inside(const ImGuiWindow* w, const ImGuiWindow* root) {
  for (; w != nullptr; w = w->ParentWindow) {
    if (w == root) return true;
  }
  return false;
}

void to_start(ImGuiWindow* root) {
  ImGuiContext& g = *GImGui;
  for (ImGuiWindow* w : g.Windows) {
    // Child scroll areas are windows of their own, so the root's whole parent chain of descendants
    // is reset with it.
    if (!inside(w, root)) continue;
    w->Scroll = ImVec2(0, 0);
    // FLT_MAX means no scroll request; one left pending would move the window again at its next
    // Begin.
    w->ScrollTarget = ImVec2(FLT_MAX, FLT_MAX);
  }
}

}  // namespace

void scroll_window_to_start(std::string_view name) {
  if (ImGuiWindow* w = window_named(name)) to_start(w);
}

void scroll_window_to_start_on_opening(std::string_view name) {
  ImGuiWindow* w = window_named(name);
  // WasActive tells of the previous frame, so a window that stays open keeps its scroll.
  if (w != nullptr && !w->WasActive) to_start(w);
}

}  // namespace tabloom::gui
