// The File view over the toolkit: a navigation column on the left and the
// page area on the right, each page's body drawn from the state of
// gui/chrome/file_view/ and every action handed back to it.
#include "gui/shell/internal/file_view_draw.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "gui/chrome/file_view/internal/file_view.h"
#include "gui/print/internal/print_panel.h"
#include "gui/state/internal/file_view_host.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/widgets/internal/fixed_colours.h"
#include "gui/widgets/internal/interface_palette.h"
#include "gui/shell/internal/file_view_pages.h"
#include "gui/shell/internal/icon_painter.h"
#include "gui/shell/internal/imgui_painter.h"
#include "gui/shell/internal/shaped_text_faces.h"
#include "gui/shell/internal/ui_text.h"

namespace tabloom::gui {

namespace {

// The column's width at the interface size.
float nav_width() { return 196.0f * pts(1); }

ImU32 nav_col(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }

// The view's two windows lie under every dialog and message: while one is
// open they take no input, so a press beside the dialog cannot raise them over it.
ImGuiWindowFlags file_view_window_flags(bool covered) {
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
  if (covered) flags |= ImGuiWindowFlags_NoInputs;
  return flags;
}

// One entry of the column: a button the width of the column.
bool nav_item(FileViewFrame& f, const NavEntry& e, float y, float nav_row, bool selected, ImU32 fg, ImU32 highlight) {
  ImGui::SetCursorScreenPos(ImVec2(0, y));
  const std::string id(nav_entry_id(e));
  const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(nav_width(), nav_row));
  const bool hovered = ImGui::IsItemHovered();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 a(0, y), b(nav_width(), y + nav_row);
  if (selected) {
    dl->AddRectFilled(a, b, highlight);
    dl->AddRectFilled(a, ImVec2(pts(4), b.y), fg);
  } else if (hovered) {
    const ImVec4 h = ImGui::ColorConvertU32ToFloat4(highlight);
    dl->AddRectFilled(a, b, ImGui::ColorConvertFloat4ToU32(ImVec4(h.x, h.y, h.z, h.w * 0.55f)));
  }
  DrawListIconPainter icons(dl);
  paint_icon(icons, IconRect{pts(30 - 8.5f), y + nav_row / 2 - pts(8.5f), pts(17), pts(17)}, nav_entry_icon(e),
             icon_colour(fg));
  const ui::ShownText label = ui::tr(nav_entry_label(e));
  draw_text(dl, pts(50), y + nav_row / 2, label, fg, 14.0f, TextAnchor::LeftMiddle);
  const bool activated = keyboard_item(f.context.file_host.file_view, id, a, b, fg, 1.0f);
  f.context.file_host.file_view.items.push_back(
      FileViewItem{id, std::string(label.shown()), Rect{0, y, nav_width(), nav_row}, selected});
  return clicked || activated;
}

void draw_nav_column(FileViewFrame& f, float height, bool covered) {
  const Palette& p = f.palette;
  const bool dark = p.is_dark;
  const ImU32 fill = nav_col(dark ? p.accent_soft : p.accent);
  const ImU32 fg = dark ? nav_col(p.text) : packed_colour(fixed_colours::kNavOnAccent);
  const ImU32 highlight = packed_colour(dark ? fixed_colours::kNavChosenOnDark : fixed_colours::kNavChosenOnAccent);
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(nav_width(), height));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::ColorConvertU32ToFloat4(fill));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin("##backstage_nav", nullptr, file_view_window_flags(covered));
  const BackstagePage page = current_page(f.context.file_host);
  const float row = nav_row_height(height, pts(1));
  float y = pts(10);
  for (const NavEntry& e : nav_entries()) {
    switch (e.kind) {
      case NavEntry::Kind::Back:
        if (nav_item(f, e, y, row, false, fg, highlight)) f.nav.close = true;
        y += row + pts(10);
        break;
      case NavEntry::Kind::Separator: {
        const ImVec4 c = ImGui::ColorConvertU32ToFloat4(fg);
        ImGui::GetWindowDrawList()->AddLine(ImVec2(pts(20), y + pts(8.5f)), ImVec2(nav_width() - pts(20), y + pts(8.5f)),
                                            ImGui::ColorConvertFloat4ToU32(ImVec4(c.x, c.y, c.z, c.w * 0.35f)));
        y += pts(17);
        break;
      }
      case NavEntry::Kind::Save:
        if (nav_item(f, e, y, row, false, fg, highlight)) save_from_file_view(f.context, f.nav);
        y += row;
        break;
      case NavEntry::Kind::Close:
        if (nav_item(f, e, y, row, false, fg, highlight)) close_from_file_view(f.context, f.nav);
        y += row;
        break;
      case NavEntry::Kind::Page: {
        // Options sits at the column's foot, below the others where the
        // window is too short for a gap (a large interface size).
        const float at = e.page == BackstagePage::Options ? std::max(height - pts(10) - row, y) : y;
        if (nav_item(f, e, at, row, page == e.page, fg, highlight)) f.nav.go_to = e.page;
        if (e.page != BackstagePage::Options) y += row;
        break;
      }
    }
  }
  ImGui::End();
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor();
}

// The page's own parts beside the frame: the print panel and the session's AutoSave switch.
void draw_page_area(FileViewFrame& f, float width, float height, bool covered, PrintPanel& print_panel,
                    WorkbookSession& session) {
  const Palette& p = f.palette;
  ImGui::SetNextWindowPos(ImVec2(nav_width(), 0));
  ImGui::SetNextWindowSize(ImVec2(std::max(width - nav_width(), 1.0f), height));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::ColorConvertU32ToFloat4(nav_col(p.surface)));
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(nav_col(p.text)));
  const ImVec2 list_padding = ImGui::GetStyle().WindowPadding;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(pts(44), pts(26)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  const int metrics = ui::push_widget_metrics();
  ImGui::Begin("##backstage_page", nullptr, file_view_window_flags(covered) | ImGuiWindowFlags_AlwaysVerticalScrollbar);
  f.page_width = std::min(ImGui::GetContentRegionAvail().x - pts(32), pts(760));
  // The margins are the page's own: the drop-down lists it opens keep the
  // toolkit's padding, with no empty band above their first choice.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, list_padding);
  const BackstagePage page = current_page(f.context.file_host);
  // The title: the page's label at 28 points.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ui::ShownText title = ui::tr(page_label(page));
  draw_text(ImGui::GetWindowDrawList(), at.x, at.y, title, nav_col(p.text), 28.0f, TextAnchor::LeftTop);
  ImGui::Dummy(ImVec2(f.page_width, pts(34)));
  ImGui::Dummy(ImVec2(0, pts(18)));
  switch (page) {
    case BackstagePage::Home: show_home_page(f); break;
    case BackstagePage::New: show_new_page(f); break;
    case BackstagePage::Open: show_open_page(f); break;
    case BackstagePage::Info: show_info_page(f); break;
    case BackstagePage::SaveAs: show_save_as_page(f); break;
    case BackstagePage::Print: show_print_page(f, print_panel); break;
    case BackstagePage::Export: show_export_page(f); break;
    case BackstagePage::Options: show_options_page(f, session); break;
  }
  ImGui::PopStyleVar();
  ImGui::Dummy(ImVec2(0, pts(32)));
  ImGui::End();
  ui::pop_widget_metrics(metrics);
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
}

}  // namespace

void draw_file_view(FileViewDrawParts parts) {
  if (!parts.context.file_host.backstage) return;
  const i18n::TextScreen screen("File view");
  const float width = parts.display.window_size.first, height = parts.display.window_size.second;
  FileViewFrame f{parts.context, parts.ui_state, parts.window, parts.now_ms, Palette::of(parts.dark), FileViewNav{}, 0};
  // The view's windows take no input while a dialog or message lies over
  // them (the column's Close may open one before the page is drawn).
  const auto covered = [&parts] { return parts.dialog || parts.context.messages.message_box; };
  parts.context.file_host.file_view.items.clear();
  // The pages' labels, hints and fields, as their titles, draw Chinese,
  // Japanese and Korean letters at the size they are drawn.
  const EastAsianLettersInFaces faces;
  draw_nav_column(f, height, covered());
  draw_page_area(f, width, height, covered(), parts.print_panel, parts.session);
  finish_file_view_frame(parts.context.file_host, parts.context.engine, parts.dialog.has_value(), f.nav);
}

}  // namespace tabloom::gui
