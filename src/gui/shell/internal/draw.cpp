// Drawing the window's areas over the toolkit's draw lists.
#include "gui/shell/internal/draw.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "engine/document.h"
#include "gui/app/internal/app.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/chrome/internal/bottom_strip.h"
#include "gui/widgets/internal/interface_palette.h"
#include "gui/editor/internal/formula_editor.h"
#include "gui/editor/internal/text_box_edit.h"
#include "gui/sheet/internal/text_box_view.h"
#include "gui/sheet/internal/grid_input.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/internal/drawn_labels.h"
#include "gui/internal/ui_helpers.h"
#include "gui/objects/internal/objects_layer.h"
#include "gui/page_layout/internal/page_cells.h"
#include "gui/ribbon/internal/ribbon_parts.h"
#include "gui/shell/internal/bottom_strip_draw.h"
#include "gui/shell/internal/dialog_host.h"
#include "gui/shell/internal/editor_draw.h"
#include "gui/shell/internal/file_view_draw.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/grid_popups_view.h"
#include "gui/shell/internal/icon_painter.h"
#include "gui/shell/internal/imgui_painter.h"
#include "gui/shell/internal/object_textures.h"
#include "gui/shell/internal/ribbon_draw.h"
#include "gui/shell/internal/shaped_text_faces.h"
#include "gui/shell/internal/side_panes.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/shell/internal/widgets.h"
#include "gui/shell/internal/window.h"
#include "gui/sheet/internal/sheet_frame.h"
#include "model/display.h"
#include "model/drawing.h"

namespace tabloom::gui {

namespace {

// The formula bar's and name box's colours, from the palette's roles.
struct FrameColours {
  ImU32 field, text, faint, hover, glyph, bar_fill, bar_line, separator, accent;
};

FrameColours frame_colours(const Palette& p) {
  return FrameColours{im_colour(p.input_bg),  im_colour(p.text),         im_colour(p.text_disabled),
                      im_colour(p.hover),     im_colour(p.text_secondary), im_colour(p.chrome_bg),
                      im_colour(p.input_border), im_colour(p.separator),  im_colour(p.accent)};
}

// The palette of the frame being drawn (set by draw_frame; UI thread only).
FrameColours g_palette = frame_colours(Palette::light());
const FrameColours& pal() { return g_palette; }

// A text on one line in `r`, centred or `pad` in from its left, clipped to it.
void text_in(ImDrawList* dl, const Rect& r, const ui::ShownText& text, ImU32 colour, bool centred, float pad = 4) {
  const float w = ui::text_width(text);
  const float x = centred ? r.x + (r.w - w) / 2 : r.x + pad;
  const float y = r.y + (r.h - ImGui::GetTextLineHeight()) / 2;
  dl->PushClipRect(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), true);
  ui::text_at(dl, x, y, colour, text);
  dl->PopClipRect();
}

// The open edit's drawing over the application's parts.
EditorSurface editor_surface(GuiApp& app) {
  return EditorSurface{app.engine, app.editing, app.window, effective_dark(app)};
}

// The formula bar's row: 72 points expanded, 30 otherwise (times the
// interface size), none when the preference hides the bar.
float top_bar_height(const engine::Engine& engine, const UiState& ui) {
  if (!engine.prefs.formula_bar) return 0;
  return (ui.formula_bar_expanded ? kTopBarExpandedHeight : kTopBarHeight) * interface_zoom_factor(ui);
}

// The icon painter over the draw list that notes the widest line and the
// largest letters it drew.
class NotingIconPainter final : public IconPainter {
 public:
  explicit NotingIconPainter(ImDrawList* dl) : painter_(dl) {}
  void polyline(std::span<const IconPoint> points, IconColor colour, float width, bool closed) override {
    drawn_.stroke = std::max(drawn_.stroke, width);
    painter_.polyline(points, colour, width, closed);
  }
  void convex_fill(std::span<const IconPoint> points, IconColor colour) override { painter_.convex_fill(points, colour); }
  void rect_fill(IconPoint min, IconPoint max, IconColor colour, float rounding) override {
    painter_.rect_fill(min, max, colour, rounding);
  }
  void rect_outline(IconPoint min, IconPoint max, IconColor colour, float rounding, float width) override {
    drawn_.stroke = std::max(drawn_.stroke, width);
    painter_.rect_outline(min, max, colour, rounding, width);
  }
  void circle_fill(IconPoint centre, float radius, IconColor colour) override {
    painter_.circle_fill(centre, radius, colour);
  }
  void circle_outline(IconPoint centre, float radius, IconColor colour, float width) override {
    drawn_.stroke = std::max(drawn_.stroke, width);
    painter_.circle_outline(centre, radius, colour, width);
  }
  void text(IconPoint centre, std::string_view text, float size, IconColor colour, std::string_view family) override {
    drawn_.text_size = std::max(drawn_.text_size, size);
    painter_.text(centre, text, size, colour, family);
  }
  FormulaBarState::DrawnIcon take() { return std::exchange(drawn_, FormulaBarState::DrawnIcon{}); }

 private:
  DrawListIconPainter painter_;
  FormulaBarState::DrawnIcon drawn_;
};

// A rectangle shrunk by `dx` on the left and right and `dy` at the top and bottom.
Rect inset(const Rect& r, float dx, float dy) { return Rect{r.x + dx, r.y + dy, r.w - 2 * dx, r.h - 2 * dy}; }

void draw_top_bar(GuiApp& app, ImDrawList* dl, float width, float y0) {
  const i18n::TextScreen screen("Formula bar");
  const float bar_h = top_bar_height(app.engine, app.ui_state);
  if (bar_h <= 0) {
    app.formula_bar.name_box_area.reset();
    app.formula_bar.area.reset();
    app.formula_bar.panel.reset();
    return;
  }
  // Every size of the row is in points: 8 of margin left and right, 3
  // above and below.
  const float pt = interface_zoom_factor(app.ui_state);
  app.formula_bar.points = pt;
  const Rect panel{0, y0, width, bar_h};
  app.formula_bar.panel = panel;
  const Rect row = inset(panel, 8 * pt, 3 * pt);
  dl->AddRectFilled(ImVec2(panel.x, panel.y), ImVec2(panel.x + panel.w, panel.y + panel.h), pal().bar_fill);
  const Rect name_box{row.x, row.y, kNameBoxWidth * pt, kNameBoxHeight * pt};
  app.formula_bar.name_box_area = name_box;
  const float round = 4 * pt;
  dl->AddRectFilled(ImVec2(name_box.x, name_box.y), ImVec2(name_box.x + name_box.w, name_box.y + name_box.h),
                    pal().field, round);
  dl->AddRect(ImVec2(name_box.x, name_box.y), ImVec2(name_box.x + name_box.w, name_box.y + name_box.h),
              pal().bar_line, round, 0, pt);
  // The name box's text field: 6 points in, 3 down, 96 by 18 points.
  const Rect name_text{name_box.x + 6 * pt, name_box.y + 3 * pt, 96 * pt, 18 * pt};
  {
    const i18n::TextScreen screen("Name box");
    const std::string* draft = app.formula_bar.name_box_draft ? &*app.formula_bar.name_box_draft : nullptr;
    if (draft != nullptr && field_text_in_faces(ImGui::GetFont(), *draft)) {
      // A draft the toolkit's font would not draw whole, in the faces of its
      // letters, with the caret after it.
      i18n::note_drawn(ui::as_is(*draft, ui::AsIs::Reference));
      const FieldLine line = lay_field_line(ImGui::GetFont(), ImGui::GetFontSize(), *draft);
      const float top = name_text.y + (name_text.h - ImGui::GetTextLineHeight()) / 2;
      const float scroll = std::max(line.width + 2 - name_text.w, 0.0f);
      dl->PushClipRect(ImVec2(name_text.x, name_text.y), ImVec2(name_text.x + name_text.w, name_text.y + name_text.h),
                       true);
      draw_field_line(dl, ImGui::GetFont(), ImGui::GetFontSize(), line, name_text.x - scroll, top, pal().text);
      const float caret = std::floor(name_text.x - scroll + field_caret_x(line, draft->size())) + 0.5f;
      dl->AddLine(ImVec2(caret, top), ImVec2(caret, top + ImGui::GetTextLineHeight()), pal().text);
      dl->PopClipRect();
    } else {
      text_in(dl, name_text, ui::as_is(draft != nullptr ? *draft : app.name_box_text(), ui::AsIs::Reference),
              pal().text, false, 0);
    }
  }
  if (const std::optional<Rect> arrow = app.name_box_arrow()) {
    DrawListIconPainter arrow_painter(dl);
    paint_icon(arrow_painter, IconRect{arrow->x, arrow->y, arrow->w, arrow->h}, Icon::ChevronDown,
               icon_colour(pal().glyph));
  }
  if (app.formula_bar.name_box_draft) {
    dl->AddRect(ImVec2(name_box.x, name_box.y), ImVec2(name_box.x + name_box.w, name_box.y + name_box.h),
                pal().accent, round, 0, pt);
  }
  // Cancel, Enter and Insert Function (22, 22 and 26 points, 4 apart)
  // with 4 points of space and 4 between items on either side; the
  // formula box takes the rest but for the expand button (20 points and
  // the 4 before it), as high as the row less 6 points.
  const float bar_x = name_box.x + name_box.w + (8 + 22 + 4 + 22 + 4 + 26 + 8) * pt;
  const Rect bar{bar_x, row.y, row.x + row.w - bar_x - 24 * pt, bar_h - 6 * pt};
  app.formula_bar.area = bar;
  dl->AddRectFilled(ImVec2(bar.x, bar.y), ImVec2(bar.x + bar.w, bar.y + bar.h), pal().field, round);
  dl->AddRect(ImVec2(bar.x, bar.y), ImVec2(bar.x + bar.w, bar.y + bar.h), pal().bar_line, round, 0, pt);
  // The box's content: 6 points in from either side, 3 from the top and
  // bottom. The editor and the shown text keep 4 pixels of their own
  // inside the area they are given and the editor 3 above a text of
  // several lines, so both start 6 points in.
  const Rect content = inset(bar, 6 * pt - 4, 3 * pt - 3);
  NotingIconPainter icons(dl);
  app.formula_bar.icons.clear();
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  for (const auto& [button, r] : app.formula_bar_buttons()) {
    Icon icon = Icon::FormulaBarFunction;
    bool live = true;  // Cancel and Enter are dimmed without an edit
    switch (button) {
      case FormulaBarButton::Cancel:
        icon = Icon::Close;
        live = app.editing.cell_editor.has_value();
        break;
      case FormulaBarButton::Enter:
        icon = Icon::Check;
        live = app.editing.cell_editor.has_value();
        break;
      case FormulaBarButton::InsertFunction:
        break;
      case FormulaBarButton::Expand:
        icon = app.ui_state.formula_bar_expanded ? Icon::ChevronUp : Icon::ChevronDown;
        break;
    }
    if (live && r.contains(pointer.x, pointer.y)) {
      dl->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), pal().hover, round);
    }
    const ImU32 colour = live ? pal().text : pal().faint;
    const float side = std::min(r.w, r.h) - 6 * pt;
    paint_icon(icons, IconRect{r.x + (r.w - side) / 2, r.y + (r.h - side) / 2, side, side}, icon, icon_colour(colour));
    app.formula_bar.icons.push_back(icons.take());
  }
  app.formula_bar.shown_lines.clear();
  if (app.editing.cell_editor) {
    draw_formula_editor(editor_surface(app), dl, content, true, app.ui_state.formula_bar_expanded, pal().text);
  } else {
    for (BarTextLine& line : draw_bar_text(dl, content, formula_bar_display_text(app.engine, app.ui_state),
                                           pal().text, app.ui_state.formula_bar_expanded)) {
      app.formula_bar.shown_lines.push_back(FormulaBarState::ShownLine{std::move(line.text), line.box});
    }
  }
  if (app.editing.cell_editor && app.editing.cell_editor->formula_bar) {
    dl->AddRect(ImVec2(bar.x, bar.y), ImVec2(bar.x + bar.w, bar.y + bar.h), pal().accent, round, 0, pt);
    draw_formula_popup(editor_surface(app), ImGui::GetForegroundDrawList(), bar,
                       Rect{0, 0, app.display.window_size.first, app.display.window_size.second});
  }
  dl->AddLine(ImVec2(0, y0 + bar_h - 0.5f), ImVec2(width, y0 + bar_h - 0.5f), pal().separator);
}

// The list of defined names that the name box's arrow opened, over
// everything else; the row under the pointer is marked.
void draw_name_box_list(GuiApp& app) {
  if (!app.formula_bar.name_box_list_open) return;
  const std::optional<Rect> list = app.name_box_list_rect();
  if (!list) return;
  const i18n::TextScreen screen("Name box list");
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  dl->AddRectFilled(ImVec2(list->x, list->y), ImVec2(list->x + list->w, list->y + list->h), pal().field);
  dl->AddRect(ImVec2(list->x, list->y), ImVec2(list->x + list->w, list->y + list->h), pal().bar_line);
  const std::vector<std::string> names = app.name_box_names();
  if (names.empty()) {
    text_in(dl, Rect{list->x, list->y, list->w, app.name_box_list_row()}, ui::tr("No names defined"), pal().glyph,
            false, 4 * app.formula_bar.points);
    return;
  }
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const float row_h = app.name_box_list_row();
    const Rect row{list->x, list->y + static_cast<float>(i) * row_h, list->w, row_h};
    if (row.contains(pointer.x, pointer.y)) {
      dl->AddRectFilled(ImVec2(row.x + 1, row.y), ImVec2(row.x + row.w - 1, row.y + row.h), pal().hover);
    }
    text_in(dl, row, ui::as_is(names[i], ui::AsIs::Name), pal().text, false, 4 * app.formula_bar.points);
  }
}

// A clip rectangle pushed for a scope, when there is one.
class TextBoxClip {
 public:
  TextBoxClip(ImDrawList* dl, const std::optional<view::RectF>& clip) : dl_(clip ? dl : nullptr) {
    if (dl_ != nullptr) dl_->PushClipRect(ImVec2(clip->left, clip->top), ImVec2(clip->right, clip->bottom), true);
  }
  ~TextBoxClip() {
    if (dl_ != nullptr) dl_->PopClipRect();
  }
  TextBoxClip(const TextBoxClip&) = delete;
  TextBoxClip& operator=(const TextBoxClip&) = delete;

 private:
  ImDrawList* dl_;
};

// The text box being edited shows the edit's text and caret in its editor,
// 4 points in from the box's edges at 14 × the zoom in the cell font, black
// as the box's own text is; the objects layer has drawn the box (and any
// selection handles) beneath. The editor's place is what the pointer checks
// and the wheel scrolls use.
void draw_text_boxes(GuiApp& app, ImDrawList* dl, const model::Sheet& sheet, const grid::GridViewport& v) {
  const i18n::TextScreen screen("Text box");
  // A text box deleted through another surface: its edit ends without a word.
  (void)drop_edit_of_missing_text_box(app.editing, app.engine);
  if (!app.editing.text_box_edit) return;
  const model::Shape* edited = nullptr;
  for (const model::Shape& shape : sheet.shapes) {
    if (shape.kind == model::ShapeKind::TextBox && is_editing_text_box(app.editing, app.engine, shape.id))
      edited = &shape;
  }
  if (edited == nullptr) return;
  TextBoxEdit& edit = *app.editing.text_box_edit;
  edit.editor_rect.reset();
  edit.editor_pieces.clear();
  // On the pages the box shows on every page it reaches, each part cut at
  // that page's cells; its editor does too, so it is edited on any of them.
  const std::vector<TextBoxEditorPiece> pieces = text_box_editor_pieces(sheet_view_parts_of(app), v, edited->anchor);
  if (pieces.empty()) return;
  const std::optional<grid::GridViewport> at = page_layout::page_layout_shown(app.engine, app.page_layout.get())
                                                   ? text_box_viewport(sheet_view_parts_of(app), edited->anchor)
                                                   : v;
  const float zoom = at ? at->zoom : v.zoom;
  const auto rect_of = [](const view::RectF& r) { return Rect{r.left, r.top, r.width(), r.height()}; };
  edit.editor_rect = rect_of(pieces.front().clip);
  for (const TextBoxEditorPiece& piece : pieces) edit.editor_pieces.push_back(rect_of(piece.clip));
  ImFont* font = cell_font_for("Calibri", false, false, std::string_view());
  if (font == nullptr) font = ImGui::GetFont();
  const float kept_scale = font->Scale;
  font->Scale = text_box_editor_font_size(zoom) / std::max(font->FontSize * ImGui::GetIO().FontGlobalScale, 1.0f);
  ImGui::PushFont(font);
  // The input method's caret stands where the caret shows, on whichever page that is.
  std::optional<Rect> caret;
  for (const TextBoxEditorPiece& piece : pieces) {
    const TextBoxClip clip(dl, piece.clip);
    edit.content_height =
        draw_text_box_text(app.window, dl, rect_of(piece.layout), edit.text, edit.cursor,
                           im_colour(Palette::of(effective_dark(app)).sheet.text), edit.scroll);
    const std::optional<Rect>& at_caret = app.window.text_input_caret;
    if (!caret && at_caret && piece.clip.contains(view::PointF{at_caret->x, at_caret->y + at_caret->h / 2})) caret = at_caret;
  }
  if (caret) app.window.text_input_caret = caret;
  edit.scroll = std::clamp(edit.scroll, 0.0f, std::max(edit.content_height - pieces.front().layout.height(), 0.0f));
  ImGui::PopFont();
  font->Scale = kept_scale;
}

// The sheet view: the grid painted through the view module's painter over
// this draw list, then the text boxes and the in-cell editor over it.
void draw_grid(GuiApp& app, ImDrawList* dl, const Rect& area) {
  const i18n::TextScreen screen("Grid");
  const auto started = std::chrono::steady_clock::now();
  app.sheet_view.grid_area = area;
  dl->AddRectFilled(ImVec2(area.x, area.y), ImVec2(area.x + area.w, area.y + area.h),
                    im_colour(Palette::of(effective_dark(app)).sheet.background));
  const std::optional<grid::GridViewport> viewport = grid::update_sheet_view(grid_parts_of(app), app.clock.frame_started_at);
  // Before an edit opens, an input method's candidates show at the active cell.
  if (grid_holds_keyboard(app)) grid::input::place_ime_cursor(grid_parts_of(app));
  const engine::Document* doc = app.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (viewport && sheet != nullptr) {
    CellFontMemo cell_fonts;  // a screen of cells looks each family up once
    const ImFontResolver fonts = [&cell_fonts](const view::FontSpec& f, std::string_view text) -> ImFont* {
      if (f.family.empty()) return nullptr;
      if (f.family == "ui-bold") return interface_family_font("ui-bold");
      return cell_fonts.font_for(f.family, f.bold, f.italic, text);
    };
    ImGuiPainter painter(dl, fonts, object_texture_resolver(objects::object_layer(app.objects)));
    const ImGuiTextMeasure measure(fonts);
    grid::paint_sheet_view(grid_parts_of(app), painter, measure, *viewport, grid::SheetPaintOptions{effective_dark(app), nullptr, ribbon_over_selection(app)});
    dl->PushClipRect(ImVec2(area.x, area.y), ImVec2(area.x + area.w, area.y + area.h), true);
    draw_text_boxes(app, dl, *sheet, *viewport);
    dl->PopClipRect();
    if (const std::optional<grid::InCellEditorBox> box = grid::in_cell_editor_box(grid_parts_of(app), *viewport, measure)) {
      grid::paint_in_cell_editor_frame(painter, *box);
      const Rect e{box->box.left, box->box.top, box->box.width(), box->box.height()};
      // A cell whose font sets no colour is edited in the sheet's own text colour.
      const std::uint32_t colour =
          box->text_color ? IM_COL32(box->text_color->r, box->text_color->g, box->text_color->b, 255)
                          : im_colour(Palette::of(effective_dark(app)).sheet.text);
      dl->PushClipRect(ImVec2(box->clip.left, box->clip.top), ImVec2(box->clip.right, box->clip.bottom), true);
      // The draft is drawn in the cell's font at the cell's size on screen, as the cell shows it.
      ImFont* font =
          cell_font_for(box->font.family, box->font.bold, box->font.italic, app.editing.cell_editor->text);
      if (font == nullptr) font = ImGui::GetFont();
      const float kept_scale = font->Scale;
      font->Scale = box->font.size / std::max(font->FontSize * ImGui::GetIO().FontGlobalScale, 1.0f);
      ImGui::PushFont(font);
      // Its lines break as the cell's own layout breaks them, where the cell's lines stand.
      const CellDraftLines lines{measure, box->wrap_width, box->text_left};
      draw_formula_editor(editor_surface(app), dl, e, false, false, colour, &box->font, &lines);
      ImGui::PopFont();
      font->Scale = kept_scale;
      dl->PopClipRect();
      // Over the whole window: a grid too short for the pop-up below or above
      // the cell lets it run over the bars around it rather than past the window.
      draw_formula_popup(editor_surface(app), ImGui::GetForegroundDrawList(), e,
                         Rect{0, 0, app.display.window_size.first, app.display.window_size.second});
    }
  }
  app.clock.sheet_view_ms =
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
  // The toolkit's widgets take the palette's roles, so that what it draws
  // matches the program's own painting.
  const Palette& p = Palette::of(dark);
  auto c = [](Rgba v) {
    return ImVec4(static_cast<float>(v.r) / 255.0f, static_cast<float>(v.g) / 255.0f, static_cast<float>(v.b) / 255.0f,
                  static_cast<float>(v.a) / 255.0f);
  };
  ImVec4* k = style.Colors;
  k[ImGuiCol_WindowBg] = c(p.window_bg);
  k[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  k[ImGuiCol_PopupBg] = c(p.window_bg);
  k[ImGuiCol_MenuBarBg] = c(p.chrome_bg);
  k[ImGuiCol_TitleBg] = c(p.chrome_bg);
  k[ImGuiCol_TitleBgActive] = c(p.chrome_bg);
  k[ImGuiCol_TitleBgCollapsed] = c(p.chrome_bg);
  k[ImGuiCol_Text] = c(p.text);
  k[ImGuiCol_TextDisabled] = c(p.text_disabled);
  k[ImGuiCol_Border] = c(p.input_border);
  k[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
  k[ImGuiCol_Separator] = c(p.separator);
  k[ImGuiCol_SeparatorHovered] = c(p.accent);
  k[ImGuiCol_SeparatorActive] = c(p.accent);
  // Text fields and check boxes sit on the field colour; hovered and pressed widgets on theirs.
  k[ImGuiCol_FrameBg] = c(p.input_bg);
  k[ImGuiCol_FrameBgHovered] = c(p.hover);
  k[ImGuiCol_FrameBgActive] = c(p.pressed);
  // Buttons have no fill of their own until hovered or pressed.
  k[ImGuiCol_Button] = ImVec4(0, 0, 0, 0);
  k[ImGuiCol_ButtonHovered] = c(p.hover);
  k[ImGuiCol_ButtonActive] = c(p.pressed);
  k[ImGuiCol_Header] = c(p.accent_soft);
  k[ImGuiCol_HeaderHovered] = c(p.hover);
  k[ImGuiCol_HeaderActive] = c(p.pressed);
  k[ImGuiCol_CheckMark] = c(p.accent);
  k[ImGuiCol_SliderGrab] = c(p.accent);
  k[ImGuiCol_SliderGrabActive] = c(p.accent_strong);
  k[ImGuiCol_TextSelectedBg] = c(p.accent_soft);
  k[ImGuiCol_NavHighlight] = c(p.accent);
  k[ImGuiCol_Tab] = c(p.chrome_bg);
  k[ImGuiCol_TabHovered] = c(p.hover);
  k[ImGuiCol_TabActive] = c(p.surface);
  k[ImGuiCol_ScrollbarBg] = c(p.chrome_bg);
  style.WindowRounding = 10.0f;
  style.PopupRounding = 8.0f;
  style.FrameBorderSize = 1.0f;  // idle widgets show their outline
}

namespace {

void draw_frame_parts(GuiApp& app) {
  const float width = app.display.window_size.first;
  const float height = app.display.window_size.second;
  if (app.file_host.backstage) {
    // The File view takes the whole window; dialogs and messages show over it.
    // Nothing of the title bar or ribbon is under the pointer then.
    app.chrome.ribbon.title_bar.reset();
    app.chrome.ribbon.title_controls.clear();
    app.chrome.ribbon.panel.reset();
    app.chrome.ribbon.popups.clear();
    draw_file_view(FileViewDrawParts{
        FileViewContext{app, app.engine, app.editing, app.file_host, app.host, app.messages}, app.ui_state, app.window,
        app.display, app.clock.frame_started_at, effective_dark(app), app.dialog, app.printing.print_panel,
        app.session});
    draw_dialog(dialog_context_of(app), app.workers, app.display);
    draw_open_progress(app.workers, app.messages, app.window, app.clock, app.display);
    show_message_box(app.messages, app.display);
    show_toast(app.messages, app.sheet_view, app.window, app.clock.frame_started_at);
    return;
  }
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  app.editing.bar_editor_layout.reset();
  app.editing.cell_editor_layout.reset();
  app.editing.completion_rows.clear();
  app.editing.popup_area.reset();
  // Top to bottom: the title bar, the ribbon, the notice bar and the formula bar.
  float chrome = show_title_bar(ribbon_parts_of(app), width);
  chrome += show_ribbon(ribbon_parts_of(app), chrome, width);
  const bool dark = effective_dark(app);
  const float notice = notice_bar_height(app.messages);
  if (const std::optional<std::string> asked = show_notice_bar(app.messages, width, chrome, dark)) {
    app.run_command(*asked, core::json::JsonValue::object());
  }
  draw_top_bar(app, dl, width, chrome + notice);
  const float top = chrome + top_bar_height(app.engine, app.ui_state);
  // The sheet tabs and the status bar take the window's bottom strip.
  const float bottom = bottom_strip_height(app.engine, app.ui_state);
  const Rect shared{0, top + notice, width, height - top - notice - bottom};
  const DialogContext context = dialog_context_of(app);
  const Rect area = show_side_panes(PaneParts{context, app.panes, app.objects, app.display}, shared, dark);
  // The strip first: the grid's horizontal bar goes into the slot it
  // leaves beside the tabs.
  draw_bottom_strip(sheet_tab_parts_of(app), status_bar_parts_of(app), app.sheet_view, effective_dark(app),
                    width, height);
  draw_grid(app, dl, area);
  draw_quick_analysis(app.chrome.quick_analysis, sheet_view_parts_of(app), app.editing,
                      app.dialog || app.messages.message_box, effective_dark(app));
  draw_name_box_list(app);
  draw_grid_popups(popup_scene_of(app), effective_dark(app), app.dialog.has_value());
  draw_dialog(dialog_context_of(app), app.workers, app.display);
  draw_open_progress(app.workers, app.messages, app.window, app.clock, app.display);
  show_message_box(app.messages, app.display);
  show_toast(app.messages, app.sheet_view, app.window, app.clock.frame_started_at);
}

}  // namespace

void draw_frame(GuiApp& app) {
  g_palette = frame_colours(Palette::of(effective_dark(app)));
  // Every text of the frame is translated into the interface language.
  i18n::set_frame_language(i18n::language_or_english(app.ui_state.language));
  ImGui::GetIO().FontGlobalScale = interface_zoom_factor(app.ui_state);
  clear_drawn_labels();
  // Every toolkit widget of the window, not only those of dialogs, panes
  // and the File view, takes the program's spacing and widget height.
  const int metrics = ui::push_widget_metrics();
  draw_frame_parts(app);
  ui::pop_widget_metrics(metrics);
}

}  // namespace tabloom::gui
