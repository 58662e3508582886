// Popup shadows: rings of a rounded box that together blur its edge, drawn
// by the program's own popups and slipped under the toolkit's popups.
#include "gui/shell/internal/popup_shadow.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace tabloom::gui {

namespace {

constexpr float kShadowDown = 4.0f;
constexpr float kShadowBlur = 16.0f;
constexpr int kShadowRings = 8;

}  // namespace

std::vector<ShadowRing> popup_shadow_rings(std::uint8_t alpha, float blur) {
  std::vector<ShadowRing> rings;
  if (alpha == 0) return rings;
  // Each ring lays the same share over what the rings before it laid, so
  // that all of them together reach the colour's own alpha.
  const double whole = alpha / 255.0;
  const double share = 1.0 - std::pow(1.0 - whole, 1.0 / kShadowRings);
  const auto a = static_cast<std::uint8_t>(std::clamp(std::lround(share * 255.0), 1L, 255L));
  for (int i = 0; i < kShadowRings; ++i) {
    // From the outermost ring, half the blur outside the edge, inwards.
    const float grow = blur / 2 - blur * (static_cast<float>(i) + 0.5f) / kShadowRings;
    rings.push_back(ShadowRing{grow, a});
  }
  return rings;
}

void paint_popup_shadow(ImDrawList* dl, float left, float top, float right, float bottom, float rounding, Rgba shadow,
                        float z) {
  const float down = kShadowDown * z;
  for (const ShadowRing& r : popup_shadow_rings(shadow.a, kShadowBlur * z)) {
    const float g = r.grow;
    if (right - left + 2 * g <= 0 || bottom - top + 2 * g <= 0) continue;
    dl->AddRectFilled(ImVec2(left - g, top + down - g), ImVec2(right + g, bottom + down + g),
                      IM_COL32(shadow.r, shadow.g, shadow.b, r.alpha), std::max(rounding + g, 0.0f));
  }
}

PopupShadows::PopupShadows(ImDrawData* data, Rgba shadow, float z) : original_(data) {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (g == nullptr || data == nullptr || !data->Valid) return;
  struct Popup {
    const ImDrawList* list;
    ImVec2 min, max;
    float rounding;
  };
  std::vector<Popup> popups;
  for (const ImGuiWindow* w : g->Windows) {
    if (!w->Active || w->Hidden || w->SkipItems) continue;
    const ImGuiWindowFlags f = w->Flags;
    const bool popup = (f & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip)) != 0;
    // A window inside a popup (a scrolling list) is in its popup's shadow already.
    const bool child = (f & ImGuiWindowFlags_ChildWindow) != 0 && (f & ImGuiWindowFlags_ChildMenu) == 0;
    if (!popup || child || (f & ImGuiWindowFlags_Modal) != 0) continue;
    if (w->Size.x <= 0 || w->Size.y <= 0) continue;
    popups.push_back(Popup{w->DrawList, w->Pos, ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y), w->WindowRounding});
  }
  if (popups.empty()) return;
  for (int l = 0; l < data->CmdListsCount; ++l) {
    ImDrawList* list = data->CmdLists[l];
    for (const Popup& p : popups) {
      if (p.list != list) continue;
      auto under = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
      under->_ResetForNewFrame();
      under->PushTextureID(ImGui::GetIO().Fonts->TexID);
      under->PushClipRectFullScreen();
      paint_popup_shadow(under.get(), p.min.x, p.min.y, p.max.x, p.max.y, p.rounding, shadow, z);
      frames_.push_back({p.min.x, p.min.y, p.max.x - p.min.x, p.max.y - p.min.y});
      under->_PopUnusedDrawCmd();
      pointers_.push_back(under.get());
      shadows_.push_back(std::move(under));
    }
    pointers_.push_back(list);
  }
  shadowed_ = std::make_unique<ImDrawData>(*data);
  shadowed_->CmdLists = pointers_.data();
  shadowed_->CmdListsCount = static_cast<int>(pointers_.size());
  for (const std::unique_ptr<ImDrawList>& s : shadows_) {
    shadowed_->TotalVtxCount += s->VtxBuffer.Size;
    shadowed_->TotalIdxCount += s->IdxBuffer.Size;
  }
}

PopupShadows::~PopupShadows() = default;

ImDrawData* PopupShadows::get() { return shadowed_ ? shadowed_.get() : original_; }

}  // namespace tabloom::gui
