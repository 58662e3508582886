// The dialog bodies' shared toolkit helpers.
#include "gui/shell/internal/dialog_widgets.h"

#include <imgui.h>

#include <vector>

namespace tabloom::gui {

std::string value_as_text(const core::json::JsonValue* v) {
  if (v == nullptr || v->is_null()) return {};
  return v->is_string() ? v->as_string() : core::json::to_string(*v);
}

bool edit_text(const char* id, std::string& text, float width, bool multiline, bool masked, const ui::ShownText* hint) {
  std::vector<char> buffer(text.size() + 4096, '\0');
  text.copy(buffer.data(), text.size());
  bool changed = false;
  if (multiline) {
    changed = ImGui::InputTextMultiline(id, buffer.data(), buffer.size(),
                                        ImVec2(width, ImGui::GetTextLineHeight() * 4 + 8));
  } else {
    ImGui::SetNextItemWidth(width);
    const ImGuiInputTextFlags flags = masked ? ImGuiInputTextFlags_Password : 0;
    if (hint != nullptr) {
      const std::string shown(hint->shown());
      changed = ImGui::InputTextWithHint(id, shown.c_str(), buffer.data(), buffer.size(), flags);
      if (text.empty()) i18n::note_drawn(*hint);
    } else {
      changed = ImGui::InputText(id, buffer.data(), buffer.size(), flags);
    }
  }
  if (changed) text = buffer.data();
  return changed;
}

bool key_pressed(Key key) { return ImGui::IsKeyPressed(static_cast<int>(key), false); }

void strong_text(const ui::ShownText& text) {
  ui::label(text);
  // The default font has no bold face: a second pass one pixel over thickens it.
  const ImVec2 at = ImGui::GetItemRectMin();
  ui::text_at(ImGui::GetWindowDrawList(), at.x + 1, at.y, ImGui::GetColorU32(ImGuiCol_Text), text);
}

}  // namespace tabloom::gui
