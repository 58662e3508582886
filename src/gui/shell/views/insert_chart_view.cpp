// The Insert Chart dialog's body: the two tabs, the choice list with each
// family's icon, the live preview of the chosen chart over the selection,
// and OK.
#include <imgui.h>

#include <algorithm>

#include "chart/render.h"
#include "chart/scene_paint.h"
#include "engine/engine.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/state/internal/window_state.h"
#include "gui/widgets/internal/interface_palette.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/dialogs/form/form.h"
#include "gui/dialogs/host/internal/drawn_controls.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/insert_chart/internal/state.h"
#include "gui/internal/ui_state.h"
#include "gui/objects/internal/objects_layer.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/icon_painter.h"
#include "gui/shell/internal/imgui_painter.h"
#include "gui/shell/internal/short_body_above_buttons.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/state/internal/window_state.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/widgets/internal/interface_palette.h"

namespace tabloom::gui {

namespace {

constexpr float kPreviewW = 360.0f, kPreviewH = 216.0f, kPreviewMargin = 8.0f, kPreviewCorner = 2.0f;

ImFont* chart_preview_font(const view::FontSpec& f, std::string_view text) {
  if (f.family.empty()) return nullptr;
  return cell_font_for(f.family, f.bold, f.italic, text);
}

// The chart drawn into the preview's box of `size` pixels, fitted and
// centred; its scene is made once per preview (and box size).
void draw_chart_preview(const engine::Engine& engine, const Palette& palette, const DialogState& d, ImVec2 size) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(size);
  note_dialog_control("chart_preview", at.x, at.y, size.x, size.y);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 end(at.x + size.x, at.y + size.y);
  // Corners as round as the program's other boxes, at the interface size.
  const float corner = kPreviewCorner * ImGui::GetIO().FontGlobalScale;
  dl->AddRectFilled(at, end, packed_colour(view_colour(palette.sheet.background)), corner);
  dl->AddRect(at, end, IM_COL32(palette.border.r, palette.border.g, palette.border.b, 255), corner);
  const std::shared_ptr<const ChartPreview> preview = insert_chart_preview(engine, d);
  if (!preview) return;
  const std::optional<chart::PreviewFit> fit =
      chart::fit_chart_preview(view::RectF{at.x + kPreviewMargin, at.y + kPreviewMargin, end.x - kPreviewMargin, end.y - kPreviewMargin},
                               preview->chart.anchor.width, preview->chart.anchor.height);
  if (!fit) return;
  static const ImGuiTextMeasure text_measure(chart_preview_font);
  static objects::ChartTextMeasure measure;
  measure.set(&text_measure);
  static std::shared_ptr<const ChartPreview> scene_of;
  static ImVec2 scene_size;
  static chart::ChartScene scene;
  if (scene_of != preview || scene_size.x != size.x || scene_size.y != size.y) {
    scene = chart::render_chart(preview->chart, preview->resolved, fit->width, fit->height, measure);
    scene_of = preview;
    scene_size = size;
  }
  dl->PushClipRect(at, end, true);
  ImGuiPainter painter(dl, chart_preview_font);
  (void)chart::paint_chart_scene(painter, scene, fit->at, measure);
  dl->PopClipRect();
}

}  // namespace

void draw_insert_chart_dialog(DialogFrame& f) {
  DialogState& d = f.dialog;
  for (const char* tab : {"Recommended Charts", "All Charts"}) {
    const ui::ShownText text = ui::tr(tab);
    if (ui::selectable(text, d.tab == tab, tab, 0, ui::text_width(text)) && d.tab != tab) switch_chart_tab(d, tab);
    ImGui::SameLine();
  }
  ImGui::NewLine();
  ImGui::Separator();
  const std::vector<ChartChoice> choices = chart_choices(d);
  bool ok = false;
  // The list is as wide as its longest label after its icon, at least
  // 190 points at the interface size. Each row is the family's icon, 22
  // points square (no taller than the row), then the label, both centred
  // on the row.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float z = ImGui::GetIO().FontGlobalScale;
  const float row_h = ui::selectable_row_pitch() - style.ItemSpacing.y;
  const float icon = std::min(row_h, 22 * z);
  const float icon_gap = 6 * z;
  float widest = 0;
  for (const ChartChoice& c : choices) widest = std::max(widest, ui::text_width(ui::tr_if_key(c.label, ui::AsIs::Name)));
  const float list_w =
      std::max(190 * z, icon + icon_gap + widest + 2 * style.WindowPadding.x + style.ItemSpacing.x + style.ScrollbarSize);
  // The preview is 360 by 216 points where the window is wide enough (never
  // under its size at 100 %); the label above it takes a line.
  const float gap = 12 * z;
  const float label_h = ImGui::GetTextLineHeightWithSpacing();
  const float preview_w = std::clamp(ImGui::GetContentRegionAvail().x - list_w - gap, kPreviewW, kPreviewW * z);
  const float preview_natural_h = kPreviewH * (preview_w / kPreviewW);
  // The list 300 points high, or in a short window what it leaves above OK
  // and Cancel (no less than the preview at its 100 % size beside it); the
  // preview gives up height with it.
  ShortBodyPart list(f, "chart_choices");
  const float list_h = list.list_height(std::max(300 * z, label_h + preview_natural_h), std::max(120 * z, label_h + kPreviewH));
  const float preview_h = std::clamp(list_h - label_h, kPreviewH, preview_natural_h);
  if (ImGui::BeginChild("chart_choices", ImVec2(list_w, list_h), true)) {
    for (std::size_t i = 0; i < choices.size(); ++i) {
      const ImVec2 row = ImGui::GetCursorScreenPos();
      ImGui::SetCursorScreenPos(ImVec2(row.x + icon + icon_gap, row.y));
      if (ui::selectable(ui::tr_if_key(choices[i].label, ui::AsIs::Name), d.list_index == i, "choice." + std::to_string(i),
                         ImGuiSelectableFlags_AllowDoubleClick)) {
        select_chart_choice(d, i);
        if (ImGui::IsMouseDoubleClicked(0)) ok = true;
      }
      const float top = row.y + std::floor((row_h - icon) * 0.5f);
      DrawListIconPainter icons(ImGui::GetWindowDrawList());
      paint_icon(icons, IconRect{row.x, top, icon, icon}, chart_family_icon(choices[i].type),
                 icon_colour(ImGui::GetColorU32(ImGuiCol_Text)));
      if (ImGui::IsRectVisible(ImVec2(row.x, top + icon / 2), ImVec2(row.x + icon, top + icon / 2 + 1)))
        note_dialog_control("###chart_icon." + std::to_string(i), row.x, top, icon, icon);
    }
  }
  ImGui::EndChild();
  ImGui::SameLine(0, gap);
  ImGui::BeginGroup();
  if (d.list_index < choices.size()) strong_text(ui::tr_if_key(choices[d.list_index].label, ui::AsIs::Name));
  draw_chart_preview(f.ctx.engine, Palette::of(effective_dark(f.ctx.ui_state, f.display)), d,
                     ImVec2(preview_w, preview_h));
  ImGui::EndGroup();
  list.end();
  dialog_ok_cancel_row(f, ok, f.outcome.keep_open);
  if (ok && insert_chart_ok(f.ctx, d).ok()) f.outcome.keep_open = false;
}

}  // namespace tabloom::gui
