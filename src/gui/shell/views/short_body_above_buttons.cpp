// A dialog body's lists and rows giving way to a short window.
#include "gui/shell/internal/short_body_above_buttons.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "gui/dialogs/host/internal/host.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {

namespace {

// What a part measured in the last frame (how tall the rows below it or in
// it were) is kept in the dialog window's own storage; this while nothing
// was measured yet.
constexpr float kUnmeasured = -1.0f;

}  // namespace

float short_body_height(const DialogState& dialog, float points, float short_points) {
  const float shown = dialog.fields_fit.step > 0 ? std::min(points, short_points) : points;
  return shown * ImGui::GetIO().FontGlobalScale;
}

namespace {

// The frame in which a part last told of the dialog's scrolling body, kept
// in the dialog window's storage.
ImGuiID noted_frame_key() { return ImHashStr("short_body.noted_frame"); }

// The scrolling window `window` noted as the dialog's body in this frame
// (in the storage of `dialog_window`, the dialog's own window).
void note_body_window(DialogState& dialog, ImGuiWindow& dialog_window, const ImGuiWindow& window) {
  dialog.body_scroll =
      DialogState::BodyScroll{window.Scroll.y, window.ScrollMax.y, {window.Pos.x, window.Pos.y, window.Size.x, window.Size.y}};
  dialog_window.StateStorage.SetInt(noted_frame_key(), ImGui::GetFrameCount());
}

// The window that scrolls of a list drawn as `child` (itself, or the first
// of its own children that does, as a table scrolling inside its frame).
const ImGuiWindow* scrolling_list(const ImGuiWindow* child) {
  if (child == nullptr || child->Hidden || child->ScrollMax.y > 0) return child;
  for (const ImGuiWindow* inner : child->DC.ChildWindows) {
    if (inner != nullptr && !inner->Hidden && inner->ScrollMax.y > 0) return inner;
  }
  return child;
}

}  // namespace

ShortBodyPart::ShortBodyPart(const DialogFrame& frame, std::string_view id) : frame_(frame) {
  // What a part noted in an earlier frame is no longer what the body shows.
  window_ = ImGui::GetCurrentWindow();
  const int noted = window_->StateStorage.GetInt(noted_frame_key(), -1);
  if (noted >= 0 && noted != ImGui::GetFrameCount()) {
    frame_.dialog.body_scroll.reset();
    window_->StateStorage.SetInt(noted_frame_key(), -1);
  }
  children_ = window_->DC.ChildWindows.Size;
  const std::string name(id);
  below_key_ = ImGui::GetID((name + ".below").c_str());
  content_key_ = ImGui::GetID((name + ".content").c_str());
  drawn_key_ = ImGui::GetID((name + ".drawn").c_str());
  top_ = ImGui::GetCursorPosY();
}

ShortBodyPart::~ShortBodyPart() {
  // A body that returned inside the scrolled part still closes it.
  if (scrolled_) end();
  if (end_ < 0) return;
  // The cursor stands a line's spacing under the last row, as it stood
  // under the part at its end.
  ImGui::GetStateStorage()->SetFloat(below_key_, std::max(0.0f, ImGui::GetCursorPosY() - end_));
}

float ShortBodyPart::room() const {
  const ImGuiStyle& style = ImGui::GetStyle();
  float below = ImGui::GetStateStorage()->GetFloat(below_key_, kUnmeasured);
  // Before the first measure: a row of buttons after a gap.
  if (below < 0) below = ImGui::GetFrameHeightWithSpacing() + 8.0f * ImGui::GetIO().FontGlobalScale;
  // A pixel to spare, so that rounding does not make the window scroll.
  return dialog_window_max_height(frame_.display, 0.0f) - top_ - below - style.WindowPadding.y - 1.0f;
}

float ShortBodyPart::list_height(float natural, float least) const {
  if (frame_.dialog.fields_fit.step == 0) return natural;
  return std::max(least, std::min(natural, room()));
}

bool ShortBodyPart::begin_scrolled() {
  if (frame_.dialog.fields_fit.step < 2) return false;
  ImGuiStorage& kept = *ImGui::GetStateStorage();
  const float content = kept.GetFloat(content_key_, kUnmeasured);
  const float room_left = room();
  const float height = content < 0 ? room_left : std::min(room_left, content + 1.0f);
  // A part not drawn in the frame before (the dialog opened again) starts
  // at its top, not where it was left scrolled.
  const int frame = ImGui::GetFrameCount();
  const bool fresh = kept.GetInt(drawn_key_, -2) != frame - 1;
  kept.SetInt(drawn_key_, frame);
  const std::string id = "short_body." + std::to_string(content_key_);
  ImGui::BeginChild(id.c_str(), ImVec2(0, std::max(height, ImGui::GetFrameHeight())), false);
  if (fresh) ImGui::SetScrollY(0.0f);
  note_body_window(frame_.dialog, *window_, *ImGui::GetCurrentWindowRead());
  scrolled_ = true;
  return true;
}

void ShortBodyPart::end() {
  if (scrolled_) {
    // How tall the rows are, the last one's spacing left out (the part has
    // no padding of its own).
    const float content = ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y;
    ImGui::EndChild();
    ImGui::GetStateStorage()->SetFloat(content_key_, content);
    scrolled_ = false;
  } else if (frame_.dialog.fields_fit.step > 0 && !frame_.dialog.body_scroll && ImGui::GetCurrentWindow() == window_) {
    // A list that gave way to the window is the body that scrolls, when it
    // does: the window it drew last since the part began.
    const ImVector<ImGuiWindow*>& children = window_->DC.ChildWindows;
    if (children.Size > children_) {
      const ImGuiWindow* list = scrolling_list(children[children.Size - 1]);
      if (list != nullptr && !list->Hidden && list->ScrollMax.y > 0) note_body_window(frame_.dialog, *window_, *list);
    }
  }
  end_ = ImGui::GetCursorPosY();
}

}  // namespace tabloom::gui
