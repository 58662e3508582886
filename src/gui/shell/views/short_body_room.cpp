// The room a dialog's window leaves a part of its body (see the header).
#include "gui/shell/internal/short_body_room.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "gui/dialogs/host/internal/host.h"

namespace tabloom::gui {

float room_below_cursor(const DisplayState& display, float below) {
  // The window's padding under its last item closes the window.
  const float bottom = dialog_window_max_height(display, 0.0f) - ImGui::GetStyle().WindowPadding.y;
  return std::floor(bottom - ImGui::GetCursorPosY() - below);
}

float part_height_in_room(const DisplayState& display, float natural, float least, float below) {
  return std::max(std::min(natural, room_below_cursor(display, below)), std::min(least, natural));
}

}  // namespace tabloom::gui
