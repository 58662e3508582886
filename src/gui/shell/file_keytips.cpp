// The File button's keytips. The File view's commands have no buttons on
// the ribbon to carry badges, so once keytip mode is on the File button
// shows its own key, and once that key is typed a list under the button
// tells what each next key does, each with its badge.
#include <imgui.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "gui/actions/internal/actions.h"
#include "gui/keytips/internal/keytips.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "gui/shell/internal/ribbon_paint.h"
#include "gui/shell/internal/ui_text.h"

namespace tabloom::gui {

namespace {

// The key that starts every sequence of the File view's commands.
constexpr std::string_view kFileKey = "F";

// How the list names each step, in the File view's order.
struct FileStep {
  std::string_view keys;
  std::string_view label;
};
constexpr FileStep kFileSteps[] = {
    {"FN", "New"},     {"FO", "Open"},    {"FI", "Info"},
    {"FA", "Save As"}, {"FP", "Print"},   {"FE", "Export"},
    {"FEA", "Export as PDF\u2026"},       {"FEC", "Save As"},
    {"FC", "Close"},   {"FT", "Options"}, {"FU", "Page Setup"},
};

std::size_t step_rank(std::string_view keys) {
  for (std::size_t i = 0; i < std::size(kFileSteps); ++i) {
    if (kFileSteps[i].keys == keys) return i;
  }
  return std::size(kFileSteps);
}

// The caption of a step: the list's name for it, else the label of the
// action its keys run, else the keys themselves. Static text: the drawn
// caption borrows it as its catalogue key.
std::string_view step_caption(std::string_view keys) {
  for (const FileStep& s : kFileSteps) {
    if (s.keys == keys) return s.label;
  }
  for (const UiAction& a : ui_actions()) {
    if (a.label.empty()) continue;
    if (std::find(a.keytips.begin(), a.keytips.end(), keys) != a.keytips.end()) return a.label;
  }
  for (const Keytip& k : keytip_table()) {
    if (k.keys.starts_with(keys)) return k.keys.substr(0, keys.size());
  }
  return {};
}

void fill_rect(ImDrawList* dl, const Rect& r, std::uint32_t colour, float radius = 0) {
  dl->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), colour, radius);
}

}  // namespace

std::vector<std::string> file_keytip_steps(std::string_view typed) {
  std::vector<std::string> steps;
  if (!typed.starts_with(kFileKey)) return steps;
  for (const Keytip& k : keytip_table()) {
    if (k.keys.size() <= typed.size() || !k.keys.starts_with(typed)) continue;
    std::string step(k.keys.substr(0, typed.size() + 1));
    if (std::find(steps.begin(), steps.end(), step) == steps.end()) steps.push_back(std::move(step));
  }
  std::stable_sort(steps.begin(), steps.end(),
                   [](const std::string& a, const std::string& b) { return step_rank(a) < step_rank(b); });
  return steps;
}

void draw_file_keytips(RibbonPaint& p, const Rect& file_button, float window_width) {
  if (!p.typed) return;
  if (p.typed->empty()) {
    if (!keytip_continues(kFileKey)) return;
    RibbonPaint strip = p;
    strip.clip = Rect{0, file_button.y, window_width, file_button.h + 20 * p.z};
    paint_badge(strip, kFileKey, file_button.x + file_button.w / 2, file_button.y + file_button.h - 1 * p.z);
    return;
  }
  const std::vector<std::string> steps = file_keytip_steps(*p.typed);
  if (steps.empty()) return;
  const float z = p.z;
  ImFont* font = ImGui::GetFont();
  const float size = 14 * z, row_h = 26 * z, pad = 6 * z, badge_room = 34 * z;
  std::vector<ui::ShownText> captions;
  float widest = 0;
  for (const std::string& s : steps) {
    captions.push_back(ui::tr(step_caption(s)));
    const std::string shown(captions.back().shown());
    widest = std::max(widest, font->CalcTextSizeA(size, FLT_MAX, 0, shown.c_str()).x);
  }
  Rect panel{file_button.x, file_button.y + file_button.h + 2 * z, pad + widest + 12 * z + badge_room + pad,
             pad * 2 + row_h * static_cast<float>(steps.size())};
  // Kept inside the window on the right as well.
  panel.x = std::max(0.0f, std::min(panel.x, window_width - panel.w));
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  fill_rect(dl, panel, paint_colour(p.pal.surface), 4 * z);
  dl->AddRect(ImVec2(panel.x + 0.5f, panel.y + 0.5f), ImVec2(panel.x + panel.w - 0.5f, panel.y + panel.h - 0.5f),
              paint_colour(p.pal.border), 4 * z);
  RibbonPaint in_list = p;
  in_list.clip = panel;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Rect row{panel.x + pad, panel.y + pad + row_h * static_cast<float>(i), panel.w - 2 * pad, row_h};
    ui::text_at(dl, font, size, row.x + 4 * z, row.y + (row.h - size) / 2, paint_colour(p.pal.text), captions[i]);
    record_named_control(p.parts.ribbon, steps[i], "fileKeytip", row, false, true, std::string(captions[i].shown()));
    paint_badge(in_list, steps[i], row.x + row.w - badge_room / 2, row.y + row.h / 2);
  }
}

}  // namespace tabloom::gui
