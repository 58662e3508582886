// The grid's popups on the foreground draw list: a menu frame with its
// rows (the one under the pointer or the arrow keys marked), the validation
// list, the list button of the active cell and the input-message tip.
#include "gui/shell/internal/grid_popups_view.h"

#include <imgui.h>

#include <algorithm>

#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/internal/app.h"
#include "gui/shell/internal/icon_painter.h"
#include "gui/shell/internal/ui_text.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui {

namespace {

constexpr ImU32 kMenuFill = IM_COL32(250, 250, 250, 255);
constexpr ImU32 kMenuLine = IM_COL32(190, 190, 190, 255);
constexpr ImU32 kMenuText = IM_COL32(20, 20, 20, 255);
constexpr ImU32 kMenuHover = IM_COL32(220, 235, 226, 255);
constexpr ImU32 kTipFill = IM_COL32(255, 255, 225, 255);

void draw_open_popup(GuiApp& app, ImDrawList* dl) {
  const std::optional<grid::popups::PopupLayout> layout = grid::popups::popup_layout(app);
  if (!layout) {
    app.grid->popup_rect.reset();
    return;
  }
  const grid::popups::GridPopup& open = *app.grid->popups.open;
  const bool list = open.kind == grid::popups::PopupKind::ValidationList;
  const i18n::TextScreen screen(list ? "Validation list" : "Grid menu");
  const std::vector<grid::popups::MenuEntry> entries = grid::popups::open_popup_entries(app);
  const view::RectF& f = layout->frame;
  app.grid->popup_rect = f;
  dl->AddRectFilled(ImVec2(f.left + 2, f.top + 2), ImVec2(f.right + 2, f.bottom + 2), IM_COL32(0, 0, 0, 40), 3.0f);
  dl->AddRectFilled(ImVec2(f.left, f.top), ImVec2(f.right, f.bottom), kMenuFill, 3.0f);
  dl->AddRect(ImVec2(f.left, f.top), ImVec2(f.right, f.bottom), kMenuLine, 3.0f);
  dl->PushClipRect(ImVec2(f.left, f.top), ImVec2(f.right, f.bottom), true);
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  for (const grid::popups::PopupRow& row : layout->rows) {
    const view::RectF& r = row.rect;
    if (row.separator) {
      const float y = (r.top + r.bottom) / 2;
      dl->AddLine(ImVec2(r.left + 6, y), ImVec2(r.right - 6, y), kMenuLine);
      continue;
    }
    const bool hovered = r.contains(view::PointF{pointer.x, pointer.y});
    if (hovered || open.highlighted == row.index) dl->AddRectFilled(ImVec2(r.left, r.top), ImVec2(r.right, r.bottom), kMenuHover, 2.0f);
    if (row.index >= entries.size()) continue;
    const float y = r.top + (r.height() - ImGui::GetTextLineHeight()) / 2;
    if (list) {
      ui::text_at(dl, r.left + 6, y, kMenuText, ui::as_is(entries[row.index].label, ui::AsIs::CellContent));
    } else {
      ui::text_at(dl, r.left + 10, y, kMenuText, ui::tr(entries[row.index].label));
    }
  }
  dl->PopClipRect();
}

// The list button beside the active cell, while no cell is edited.
void draw_list_button(GuiApp& app, ImDrawList* dl) {
  const engine::Document* doc = app.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  const std::optional<grid::GridViewport> v = grid::current_viewport(app);
  if (sheet == nullptr || !v || app.cell_editor) return;
  const std::optional<view::RectF> logical = grid::popups::list_button_rect(*sheet, *v, doc->selection.active);
  if (!logical || !v->view_rect.contains(view::PointF{logical->left, logical->top})) return;
  const view::RectF b = v->mirror_rect(*logical);
  dl->AddRectFilled(ImVec2(b.left, b.top), ImVec2(b.right, b.bottom), IM_COL32(245, 245, 245, 255), 2.0f);
  dl->AddRect(ImVec2(b.left, b.top), ImVec2(b.right, b.bottom), IM_COL32(160, 160, 160, 255), 2.0f);
  DrawListIconPainter icons(dl);
  paint_icon(icons, IconRect{b.left + 3, b.top + 3, b.width() - 6, b.height() - 6}, Icon::ChevronDown,
             icon_colour(IM_COL32(60, 60, 60, 255)));
}

void draw_input_message(GuiApp& app, ImDrawList* dl) {
  const std::optional<grid::popups::InputMessage> m = grid::popups::input_message(app);
  if (!m || app.dialog) return;
  const i18n::TextScreen screen("Input message");
  const float line = ImGui::GetTextLineHeight();
  const ui::ShownText title = ui::as_is(m->title, ui::AsIs::Message);
  const ui::ShownText text = ui::as_is(m->text, ui::AsIs::Message);
  const float w = std::min(std::max(ui::text_width(title), ui::text_width(text)) + 12.0f, 232.0f);
  const float h = (m->title.empty() ? 1.0f : 2.0f) * line + 10.0f;
  const float x = m->right_to_left ? m->anchor.x - w : m->anchor.x;
  const float y = m->anchor.y;
  dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h), kTipFill, 2.0f);
  dl->AddRect(ImVec2(x, y), ImVec2(x + w, y + h), kMenuLine, 2.0f);
  dl->PushClipRect(ImVec2(x, y), ImVec2(x + w, y + h), true);
  float ty = y + 5.0f;
  if (!m->title.empty()) {
    // Bold by drawing the title twice, a point apart.
    ui::text_at(dl, x + 6, ty, IM_COL32(0, 0, 0, 255), title);
    ui::text_at(dl, x + 7, ty, IM_COL32(0, 0, 0, 255), title);
    ty += line;
  }
  ui::text_at(dl, x + 6, ty, IM_COL32(0, 0, 0, 255), text);
  dl->PopClipRect();
}

}  // namespace

void draw_grid_popups(GuiApp& app) {
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  draw_list_button(app, dl);
  draw_input_message(app, dl);
  draw_open_popup(app, dl);
}

}  // namespace tabloom::gui
