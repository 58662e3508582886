// The dialog bodies' shared toolkit helpers.
#include "gui/shell/internal/dialog_widgets.h"

#include <imgui.h>

#include <vector>

#include "gui/i18n/language.h"
#include "gui/i18n/translate.h"
#include "gui/internal/app.h"

namespace tabloom::gui {

std::string tr(const GuiApp& app, std::string_view english) {
  return std::string(i18n::translate(i18n::language_or_english(app.ui_state.language), english));
}

std::string value_as_text(const core::json::JsonValue* v) {
  if (v == nullptr || v->is_null()) return {};
  return v->is_string() ? v->as_string() : core::json::to_string(*v);
}

bool edit_text(const char* id, std::string& text, float width, bool multiline, bool masked, const char* hint) {
  std::vector<char> buffer(text.size() + 4096, '\0');
  text.copy(buffer.data(), text.size());
  bool changed = false;
  if (multiline) {
    changed = ImGui::InputTextMultiline(id, buffer.data(), buffer.size(),
                                        ImVec2(width, ImGui::GetTextLineHeight() * 4 + 8));
  } else {
    ImGui::SetNextItemWidth(width);
    const ImGuiInputTextFlags flags = masked ? ImGuiInputTextFlags_Password : 0;
    changed = hint != nullptr ? ImGui::InputTextWithHint(id, hint, buffer.data(), buffer.size(), flags)
                              : ImGui::InputText(id, buffer.data(), buffer.size(), flags);
  }
  if (changed) text = buffer.data();
  return changed;
}

bool key_pressed(Key key) { return ImGui::IsKeyPressed(static_cast<int>(key), false); }

void strong_text(std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_Text));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  // The default font has no bold face: a second pass one pixel over thickens it.
  const ImVec2 at = ImGui::GetItemRectMin();
  ImGui::GetWindowDrawList()->AddText(ImVec2(at.x + 1, at.y), ImGui::GetColorU32(ImGuiCol_Text), text.data(),
                                      text.data() + text.size());
  ImGui::PopStyleColor();
}

}  // namespace tabloom::gui
