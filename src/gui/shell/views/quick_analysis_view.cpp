// The Quick Analysis button and its popup, painted over the grid from the
// layout the quick_analysis module gives: tabs, choices and the Totals
// tab's note when no free destination exists.
#include <imgui.h>

#include <algorithm>
#include <string_view>

#include "gui/widgets/internal/interface_palette.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/quick_analysis/internal/quick_analysis.h"
#include "gui/shell/internal/grid_popups_view.h"
#include "gui/shell/internal/popup_shadow.h"
#include "gui/shell/internal/ui_text.h"

namespace tabloom::gui {

namespace {

ImU32 qa_colour(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }

void qa_box(ImDrawList* dl, const view::RectF& r, ImU32 fill, ImU32 line, float rounding) {
  dl->AddRectFilled(ImVec2(r.left, r.top), ImVec2(r.right, r.bottom), fill, rounding);
  dl->AddRect(ImVec2(r.left, r.top), ImVec2(r.right, r.bottom), line, rounding);
}

// A label inside its box and cut at it.
void qa_label(ImDrawList* dl, const view::RectF& r, ImU32 colour, const ui::ShownText& text, bool centred) {
  const float w = ui::text_width(text);
  const float x = centred ? r.left + (r.width() - w) / 2 : r.left + 10 * ImGui::GetIO().FontGlobalScale;
  dl->PushClipRect(ImVec2(r.left, r.top), ImVec2(r.right, r.bottom), true);
  ui::text_at(dl, x, r.top + (r.height() - ImGui::GetTextLineHeight()) / 2, colour, text);
  dl->PopClipRect();
}

// The choices whose plain word the catalogue holds for a few languages only
// (the chart list and the forecast's aggregates use them): here each is
// looked up with the gallery's own context, which every language holds.
std::string_view qa_choice_key(std::string_view label) {
  static constexpr std::string_view kInContext[] = {
      "Quick Analysis|Clustered Column", "Quick Analysis|Line", "Quick Analysis|Pie",
      "Quick Analysis|Area",             "Quick Analysis|Max",  "Quick Analysis|Min"};
  for (std::string_view key : kInContext) {
    if (key.substr(key.find('|') + 1) == label) return key;
  }
  return label;
}

// The sizes the button and the tabs take from the labels in this frame's language.
quick_analysis::QuickAnalysisSizes qa_sizes() {
  quick_analysis::QuickAnalysisSizes s;
  s.scale = ImGui::GetIO().FontGlobalScale;
  s.button_label = ui::text_width(ui::tr("Quick Analysis"));
  for (const quick_analysis::QuickAnalysisTab tab : quick_analysis::kTabs) {
    s.widest_tab = std::max(s.widest_tab, ui::text_width(ui::tr(quick_analysis::tab_label(tab))));
  }
  return s;
}

}  // namespace

void draw_quick_analysis(std::optional<quick_analysis::QuickAnalysisState>& state_slot,
                         const grid::SheetViewParts& view, const EditSession& editing, bool covered, bool dark) {
  quick_analysis::update_quick_analysis(state_slot, view, editing, covered);
  if (state_slot) state_slot->sizes = qa_sizes();
  const std::optional<quick_analysis::QuickAnalysisLayout> layout =
      quick_analysis::quick_analysis_layout(state_slot, view);
  if (!layout) return;
  const i18n::TextScreen screen("Quick Analysis");
  const Palette& p = Palette::of(dark);
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  const view::PointF at{pointer.x, pointer.y};
  const quick_analysis::QuickAnalysisState& state = *state_slot;
  const bool on_button = layout->button.contains(at);
  qa_box(dl, layout->button, qa_colour(state.open || on_button ? p.hover : p.surface), qa_colour(p.border), 4.0f);
  qa_label(dl, layout->button, qa_colour(p.text), ui::tr("Quick Analysis"), true);
  if (!layout->popup) return;
  const view::RectF& m = *layout->popup;
  paint_popup_shadow(dl, m.left, m.top, m.right, m.bottom, 6.0f, p.shadow, ImGui::GetIO().FontGlobalScale);
  qa_box(dl, m, qa_colour(p.window_bg), qa_colour(p.border), 6.0f);
  for (std::size_t i = 0; i < layout->tabs.size(); ++i) {
    const view::RectF& t = layout->tabs[i];
    const bool chosen = quick_analysis::kTabs[i] == state.tab;
    if (chosen || t.contains(at)) {
      dl->AddRectFilled(ImVec2(t.left, t.top), ImVec2(t.right, t.bottom), qa_colour(chosen ? p.accent_soft : p.hover), 3.0f);
    }
    if (chosen) dl->AddLine(ImVec2(t.left + 6, t.bottom - 1), ImVec2(t.right - 6, t.bottom - 1), qa_colour(p.accent), 2.0f);
    qa_label(dl, t, qa_colour(p.text), ui::tr(quick_analysis::tab_label(quick_analysis::kTabs[i])), true);
  }
  const float line_y = layout->tabs[0].bottom + 4.5f;
  dl->AddLine(ImVec2(m.left + 8, line_y), ImVec2(m.right - 8, line_y), qa_colour(p.separator));
  if (state.tab == quick_analysis::QuickAnalysisTab::Totals && !layout->totals_offered) {
    ui::text_wrapped_at(dl, m.left + 10, line_y + 10, qa_colour(p.text_secondary),
                        ui::tr("No safe totals destination is available for this selection."), m.width() - 20);
    return;
  }
  const std::vector<quick_analysis::QuickAnalysisAction>& choices = quick_analysis::tab_choices(state.tab);
  for (std::size_t i = 0; i < layout->choices.size() && i < choices.size(); ++i) {
    const view::RectF& c = layout->choices[i];
    qa_box(dl, c, qa_colour(c.contains(at) ? p.hover : p.input_bg), qa_colour(p.input_border), 3.0f);
    qa_label(dl, c, qa_colour(p.text), ui::tr(qa_choice_key(choices[i].label)), false);
  }
}

}  // namespace tabloom::gui
