// Drawing the window's areas over the toolkit's draw lists.
#include "gui/shell/internal/draw.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <string>

#include "core/addr.h"
#include "gui/editor/internal/formula_editor.h"
#include "gui/editor/internal/text_box_edit.h"
#include "gui/i18n/translate.h"
#include "gui/internal/app.h"
#include "gui/internal/desktop_theme_watch.h"
#include "gui/chrome/internal/outline_gutter.h"
#include "gui/internal/ui_helpers.h"
#include "gui/shell/internal/bottom_strip_draw.h"
#include "gui/shell/internal/editor_draw.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/icon_painter.h"
#include "gui/shell/internal/dialog_host.h"
#include "gui/shell/internal/side_panes.h"
#include "gui/shell/internal/widgets.h"
#include "model/display.h"
#include "model/drawing.h"

namespace tabloom::gui {

namespace {

// The colours of the light and the dark visuals.
struct FrameColours {
  ImU32 field, text, grid_line, header_fill, header_text, bar_fill, bar_line;
};
constexpr FrameColours kLight{IM_COL32(255, 255, 255, 255), IM_COL32(20, 20, 20, 255),
                         IM_COL32(218, 220, 224, 255), IM_COL32(243, 243, 243, 255),
                         IM_COL32(70, 70, 70, 255),    IM_COL32(250, 250, 250, 255),
                         IM_COL32(209, 209, 209, 255)};
constexpr FrameColours kDark{IM_COL32(31, 31, 31, 255), IM_COL32(235, 235, 235, 255), IM_COL32(64, 64, 64, 255),
                        IM_COL32(45, 45, 45, 255), IM_COL32(176, 176, 176, 255), IM_COL32(38, 38, 38, 255),
                        IM_COL32(80, 80, 80, 255)};
constexpr ImU32 kAccent = IM_COL32(33, 115, 70, 255);  // the active cell's frame, the same in both

// The palette of the frame being drawn (set by draw_frame; UI thread only).
const FrameColours* g_palette = &kLight;
const FrameColours& pal() { return *g_palette; }

// "A1" without its row number.
std::string column_name(std::uint32_t col) {
  std::string a1 = core::CellRef{0, col}.to_a1();
  a1.pop_back();
  return a1;
}

void text_in(ImDrawList* dl, const Rect& r, const std::string& text, ImU32 colour, bool centred) {
  const ImVec2 size = ImGui::CalcTextSize(text.c_str());
  const float x = centred ? r.x + (r.w - size.x) / 2 : r.x + 4;
  const float y = r.y + (r.h - size.y) / 2;
  dl->PushClipRect(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), true);
  dl->AddText(ImVec2(x, y), colour, text.c_str());
  dl->PopClipRect();
}

// The formula bar's row: 72 points expanded, 30 otherwise, none when the
// preference hides the bar.
float top_bar_height(const GuiApp& app) {
  if (!app.engine.prefs.formula_bar) return 0;
  return app.ui_state.formula_bar_expanded ? 72.0f : kTopBarHeight;
}

void draw_top_bar(GuiApp& app, ImDrawList* dl, float width) {
  const float bar_h = top_bar_height(app);
  if (bar_h <= 0) {
    app.name_box_area.reset();
    app.formula_bar_area.reset();
    return;
  }
  dl->AddRectFilled(ImVec2(0, 0), ImVec2(width, bar_h), pal().bar_fill);
  const Rect name_box{4, 4, kNameBoxWidth, kTopBarHeight - 8};
  app.name_box_area = name_box;
  dl->AddRectFilled(ImVec2(name_box.x, name_box.y), ImVec2(name_box.x + name_box.w, name_box.y + name_box.h),
                    pal().field);
  dl->AddRect(ImVec2(name_box.x, name_box.y), ImVec2(name_box.x + name_box.w, name_box.y + name_box.h),
              pal().bar_line);
  const Rect name_text{name_box.x, name_box.y, name_box.w - 18, name_box.h};
  text_in(dl, name_text, app.name_box_draft ? *app.name_box_draft : app.name_box_text(), pal().text, false);
  if (const std::optional<Rect> arrow = app.name_box_arrow()) {
    DrawListIconPainter arrow_painter(dl);
    paint_icon(arrow_painter, IconRect{arrow->x, arrow->y, arrow->w, arrow->h}, Icon::ChevronDown,
               icon_colour(pal().header_text));
  }
  if (app.name_box_draft) {
    dl->AddRect(ImVec2(name_box.x, name_box.y), ImVec2(name_box.x + name_box.w, name_box.y + name_box.h),
                kAccent);
  }
  // Cancel, Enter and Insert Function (86 points with their gaps) between
  // the name box and the editor area, the expand button (24) at the right.
  const float bar_x = name_box.x + name_box.w + 4 + 86;
  const Rect bar{bar_x, 4, width - bar_x - 4 - 24, bar_h - 8};
  app.formula_bar_area = bar;
  dl->AddRectFilled(ImVec2(bar.x, bar.y), ImVec2(bar.x + bar.w, bar.y + bar.h), pal().field);
  dl->AddRect(ImVec2(bar.x, bar.y), ImVec2(bar.x + bar.w, bar.y + bar.h), pal().bar_line);
  DrawListIconPainter icons(dl);
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  for (const auto& [button, r] : app.formula_bar_buttons()) {
    Icon icon = Icon::FormulaBarFunction;
    bool live = true;  // Cancel and Enter are dimmed without an edit
    switch (button) {
      case FormulaBarButton::Cancel:
        icon = Icon::Close;
        live = app.cell_editor.has_value();
        break;
      case FormulaBarButton::Enter:
        icon = Icon::Check;
        live = app.cell_editor.has_value();
        break;
      case FormulaBarButton::InsertFunction:
        break;
      case FormulaBarButton::Expand:
        icon = app.ui_state.formula_bar_expanded ? Icon::ChevronUp : Icon::ChevronDown;
        break;
    }
    if (live && r.contains(pointer.x, pointer.y)) {
      dl->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), pal().header_fill, 4.0f);
    }
    const ImU32 colour = live ? pal().text : pal().grid_line;
    const float side = std::min(r.w, r.h) - 6;
    paint_icon(icons, IconRect{r.x + (r.w - side) / 2, r.y + (r.h - side) / 2, side, side}, icon, icon_colour(colour));
  }
  if (app.cell_editor) {
    draw_formula_editor(app, dl, bar, true, app.ui_state.formula_bar_expanded, pal().text);
  } else {
    text_in(dl, bar, formula_bar_display_text(app), pal().text, false);
  }
  if (app.cell_editor && app.cell_editor->formula_bar) {
    dl->AddRect(ImVec2(bar.x, bar.y), ImVec2(bar.x + bar.w, bar.y + bar.h), kAccent);
    draw_formula_popup(app, ImGui::GetForegroundDrawList(), bar,
                       Rect{0, 0, app.window_size.first, app.window_size.second});
  }
  dl->AddLine(ImVec2(0, bar_h - 0.5f), ImVec2(width, bar_h - 0.5f), pal().bar_line);
}

// The list of defined names that the name box's arrow opened, over
// everything else; the row under the pointer is marked.
void draw_name_box_list(GuiApp& app) {
  if (!app.name_box_list_open) return;
  const std::optional<Rect> list = app.name_box_list_rect();
  if (!list) return;
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  dl->AddRectFilled(ImVec2(list->x, list->y), ImVec2(list->x + list->w, list->y + list->h), pal().field);
  dl->AddRect(ImVec2(list->x, list->y), ImVec2(list->x + list->w, list->y + list->h), pal().bar_line);
  const std::vector<std::string> names = app.name_box_names();
  if (names.empty()) {
    const i18n::Language language = i18n::language_or_english(app.ui_state.language);
    text_in(dl, Rect{list->x, list->y, list->w, kNameBoxListRow},
            std::string(i18n::translate(language, "No names defined")), pal().header_text, false);
    return;
  }
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Rect row{list->x, list->y + static_cast<float>(i) * kNameBoxListRow, list->w, kNameBoxListRow};
    if (row.contains(pointer.x, pointer.y)) {
      dl->AddRectFilled(ImVec2(row.x + 1, row.y), ImVec2(row.x + row.w - 1, row.y + row.h), pal().header_fill);
    }
    text_in(dl, row, names[i], pal().text, false);
  }
}

// The outline gutters' buttons: a level's number, or a group's + (collapsed) or −.
void draw_outline_buttons(GuiApp& app, ImDrawList* dl, const model::Sheet& sheet) {
  const std::optional<GridViewport> viewport = grid_viewport_of(app);
  if (!viewport) return;
  for (const OutlineButton& b : outline_buttons(*viewport, sheet)) {
    const ImVec2 a(b.rect.x, b.rect.y), c(b.rect.x + b.rect.w, b.rect.y + b.rect.h);
    dl->AddRectFilled(a, c, pal().field);
    dl->AddRect(a, c, pal().header_text);
    const std::string label = b.action.level ? std::to_string(*b.action.level) : (b.action.collapsed ? "+" : "-");
    text_in(dl, b.rect, label, pal().header_text, true);
  }
}

// Text boxes float over the cells at their anchors: a frame, and the text
// wrapped inside it; the box being edited shows the edit's text and caret.
void draw_text_boxes(GuiApp& app, ImDrawList* dl, const Rect& area, const model::Sheet& sheet) {
  for (const model::Shape& shape : sheet.shapes) {
    if (shape.kind != model::ShapeKind::TextBox) continue;
    const std::optional<Rect> r = anchor_screen_rect(app, area, shape.anchor);
    if (!r) continue;
    const ImVec2 a(r->x, r->y), b(r->x + r->w, r->y + r->h);
    dl->AddRectFilled(a, b, pal().field);
    const bool editing = is_editing_text_box(app, shape.id);
    const bool selected = editing || app.selected_chart == std::optional<std::uint32_t>(shape.id);
    dl->AddRect(a, b, selected ? kAccent : pal().header_text, 0, 0, selected ? 2.0f : 1.0f);
    if (editing) {
      draw_text_box_text(app, dl, *r, app.text_box_edit->text, app.text_box_edit->cursor, pal().text);
    } else {
      draw_text_box_text(app, dl, *r, shape.text, std::nullopt, pal().text);
    }
  }
}

void draw_grid(GuiApp& app, ImDrawList* dl, const Rect& area) {
  const auto started = std::chrono::steady_clock::now();
  app.grid_area = area;
  const float z = app.grid_zoom();
  // The outline gutters come before the headers, then the cells.
  const float gutter_w = app.row_outline_gutter;
  const float gutter_h = app.col_outline_gutter;
  const float header_w = gutter_w + kRowHeaderWidth * z;
  const float header_h = gutter_h + kColumnHeaderHeight * z;
  app.grid_rect = Rect{area.x + header_w, area.y + header_h, area.w - header_w, area.h - header_h};
  dl->AddRectFilled(ImVec2(area.x, area.y), ImVec2(area.x + area.w, area.y + area.h), pal().field);
  const engine::Document* doc = app.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  const auto cols = static_cast<std::uint32_t>((area.w - header_w) / (kColumnWidth * z)) + 1;
  const auto rows = static_cast<std::uint32_t>((area.h - header_h) / (kRowHeight * z)) + 1;
  dl->PushClipRect(ImVec2(area.x, area.y), ImVec2(area.x + area.w, area.y + area.h), true);
  dl->AddRectFilled(ImVec2(area.x, area.y), ImVec2(area.x + area.w, area.y + header_h), pal().header_fill);
  dl->AddRectFilled(ImVec2(area.x, area.y), ImVec2(area.x + header_w, area.y + area.h), pal().header_fill);
  for (std::uint32_t c = 0; c < cols; ++c) {
    const Rect r = app.cell_rect(area, 0, c);
    const Rect head{r.x, area.y + gutter_h, r.w, header_h - gutter_h};
    dl->AddLine(ImVec2(r.x + r.w, area.y), ImVec2(r.x + r.w, area.y + area.h), pal().grid_line);
    text_in(dl, head, column_name(c), pal().header_text, true);
  }
  for (std::uint32_t row = 0; row < rows; ++row) {
    const Rect r = app.cell_rect(area, row, 0);
    const Rect head{area.x + gutter_w, r.y, header_w - gutter_w, r.h};
    dl->AddLine(ImVec2(area.x, r.y + r.h), ImVec2(area.x + area.w, r.y + r.h), pal().grid_line);
    text_in(dl, head, std::to_string(row + 1), pal().header_text, true);
  }
  if (sheet != nullptr) {
    for (std::uint32_t row = 0; row < rows; ++row) {
      for (std::uint32_t c = 0; c < cols; ++c) {
        const std::string shown = model::display_text(*doc->workbook, *sheet, row, c);
        if (shown.empty()) continue;
        const model::Font& f = doc->workbook->styles.get(sheet->style_at(row, c)).font;
        if (ImFont* font = cell_font(f.name, f.bold, f.italic)) {
          // The cell's own font family, once it is loaded.
          const Rect r = app.cell_rect(area, row, c);
          const float px = font->FontSize * ImGui::GetIO().FontGlobalScale;
          const ImVec2 size = font->CalcTextSizeA(px, FLT_MAX, 0.0f, shown.c_str());
          dl->PushClipRect(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), true);
          dl->AddText(font, px, ImVec2(r.x + 4, r.y + (r.h - size.y) / 2), pal().text, shown.c_str());
          dl->PopClipRect();
        } else {
          text_in(dl, app.cell_rect(area, row, c), shown, pal().text, false);
        }
      }
    }
  }
  if (doc != nullptr) {
    const Rect a = app.cell_rect(area, doc->selection.active.row, doc->selection.active.col);
    dl->AddRect(ImVec2(a.x - 1, a.y - 1), ImVec2(a.x + a.w + 1, a.y + a.h + 1), kAccent, 0, 0, 2.0f);
  }
  if (sheet != nullptr) draw_outline_buttons(app, dl, *sheet);
  if (sheet != nullptr) draw_text_boxes(app, dl, area, *sheet);
  if (app.cell_editor) {
    Rect e = app.cell_rect(area, app.cell_editor->row, app.cell_editor->col);
    // The editor over the cell grows to the right with its text, within the grid.
    const float wanted = ImGui::CalcTextSize(app.cell_editor->text.c_str()).x + 12;
    if (wanted > e.w) e.w = std::min(wanted, area.x + area.w - e.x);
    dl->AddRectFilled(ImVec2(e.x, e.y), ImVec2(e.x + e.w, e.y + e.h), pal().field);
    dl->AddRect(ImVec2(e.x - 1, e.y - 1), ImVec2(e.x + e.w + 1, e.y + e.h + 1), kAccent, 0, 0, 2.0f);
    draw_formula_editor(app, dl, e, false, false, pal().text);
    if (!app.cell_editor->formula_bar) draw_formula_popup(app, ImGui::GetForegroundDrawList(), e, area);
  }
  dl->PopClipRect();
  app.sheet_view_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

}  // namespace

void apply_toolkit_visuals(bool dark) {
  ImGuiStyle& style = ImGui::GetStyle();
  if (dark) {
    ImGui::StyleColorsDark(&style);
  } else {
    ImGui::StyleColorsLight(&style);
  }
  const FrameColours& p = dark ? kDark : kLight;
  const ImVec4 window = ImGui::ColorConvertU32ToFloat4(p.bar_fill);
  style.Colors[ImGuiCol_WindowBg] = window;
  style.Colors[ImGuiCol_PopupBg] = window;
  style.Colors[ImGuiCol_Text] = ImGui::ColorConvertU32ToFloat4(p.text);
  style.Colors[ImGuiCol_Border] = ImGui::ColorConvertU32ToFloat4(p.bar_line);
}

void draw_frame(GuiApp& app) {
  g_palette = effective_dark(app) ? &kDark : &kLight;
  ImGui::GetIO().FontGlobalScale = interface_zoom_factor(app.ui_state);
  const float width = app.window_size.first;
  const float height = app.window_size.second;
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  app.bar_editor_layout.reset();
  app.cell_editor_layout.reset();
  app.completion_rows.clear();
  draw_top_bar(app, dl, width);
  const bool dark = effective_dark(app);
  const float top = top_bar_height(app);
  const float notice = notice_bar_height(app);
  show_notice_bar(app, top, dark);
  // The sheet tabs and the status bar take the window's bottom strip.
  const float bottom = bottom_strip_height(app);
  const Rect shared{0, top + notice, width, height - top - notice - bottom};
  const Rect area = show_side_panes(app, shared, dark);
  draw_grid(app, dl, area);
  draw_bottom_strip(app, width, height);
  draw_name_box_list(app);
  draw_dialog(app);
  show_message_box(app);
  show_toast(app, app.frame_started_at);
}

}  // namespace tabloom::gui
