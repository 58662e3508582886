// The File view's Print page: the settings column and the preview of one
// page painted through the view module.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "gui/chrome/file_view/print/internal/print_page.h"
#include "gui/internal/app.h"
#include "gui/shell/internal/file_view_pages.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/imgui_painter.h"

namespace tabloom::gui {

namespace {

void print_settings_column(FileViewFrame& f) {
  GuiApp& app = f.app;
  FileViewState& state = app.file_view;
  const bool enabled = !app.host.print_submit_worker || app.print_panel.ready();
  ImGui::BeginDisabled(!enabled);
  if (action_tile(f, "tile:print", Icon::Print, ui::tr("Print"))) print_from_file_view(app, state, f.nav);
  ImGui::EndDisabled();
  if (app.print_panel.status) hint(f, ui::tr_if_key(print_status_text(*app.print_panel.status), ui::AsIs::Message));
  ImGui::Dummy(ImVec2(0, 16));
  ImGui::SetNextItemWidth(230);
  const ui::ShownText scope = state.print_entire_workbook ? ui::tr("Print Entire Workbook") : ui::tr("Print Active Sheets");
  if (ui::begin_combo("backstage_print_scope", scope)) {
    if (ui::selectable(ui::tr("Print Active Sheets"), !state.print_entire_workbook)) set_print_scope(state, false);
    if (ui::selectable(ui::tr("Print Entire Workbook"), state.print_entire_workbook)) set_print_scope(state, true);
    ImGui::EndCombo();
  }
  note_item(f, "combo:printScope", std::string(scope.shown()));
  ImGui::Dummy(ImVec2(0, 8));
  bool fit = state.print_fit_to_page;
  if (ui::checkbox(ui::tr("Fit Sheet on One Page"), &fit)) set_print_fit(state, fit);
  note_item(f, "check:fitToPage", std::string(ui::tr("Fit Sheet on One Page").shown()), fit);
  ImGui::Dummy(ImVec2(0, 8));
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(palette_colour(f.palette.accent)));
  const ui::ShownText setup = ui::tr("Page Setup\xE2\x80\xA6");
  if (ui::selectable(setup, false, "page_setup", 0, ui::text_width(setup))) {
    app.run_command("pageSetup", core::json::JsonValue::object());
  }
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  note_item(f, "link:pageSetup", std::string(setup.shown()));
  ImGui::PopStyleColor();
}

void print_preview_column(FileViewFrame& f, const std::vector<core::json::JsonValue>& pages) {
  GuiApp& app = f.app;
  FileViewState& state = app.file_view;
  const Palette& p = f.palette;
  if (pages.empty()) {
    hint(f, ui::tr("Nothing to print."));
    return;
  }
  const core::json::JsonValue& entry = pages[state.preview_page];
  const PreviewSize size = preview_size(entry);
  ImGui::Dummy(ImVec2(size.width, size.height));
  const ImVec2 a = ImGui::GetItemRectMin();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(ImVec2(a.x + 2, a.y + 3), ImVec2(a.x + 2 + size.width, a.y + 3 + size.height),
                    palette_colour(p.shadow), 2.0f);
  dl->AddRectFilled(a, ImVec2(a.x + size.width, a.y + size.height), palette_colour(p.sheet_bg), 2.0f);
  dl->AddRect(ImVec2(a.x + 0.5f, a.y + 0.5f), ImVec2(a.x + size.width - 0.5f, a.y + size.height - 0.5f),
              palette_colour(p.border), 2.0f);
  note_item(f, "preview:page", std::to_string(state.preview_page + 1));
  if (const engine::Document* doc = app.engine.active_document()) {
    const ImFontResolver fonts = [](const view::FontSpec& font, std::string_view text) -> ImFont* {
      return font.family.empty() ? nullptr : cell_font_for(font.family, font.bold, font.italic, text);
    };
    ImGuiPainter painter(dl, fonts);
    const ImGuiTextMeasure measure(fonts);
    const i18n::TextScreen cells("File view: print preview");
    (void)paint_preview_page(painter, measure, view::RectF{a.x, a.y, a.x + size.width, a.y + size.height},
                             size.page_width, entry, *doc->workbook, &state.preview_sheet, {doc->id, doc->revision});
  }
  ImGui::Dummy(ImVec2(0, 4));
  hint(f, ui::as_is(preview_caption(entry), ui::AsIs::Reference));
  ImGui::Dummy(ImVec2(0, 8));
  const std::size_t count = pages.size();
  ImGui::BeginDisabled(state.preview_page == 0);
  if (ui::button(ui::as_is("\xE2\x97\x80", ui::AsIs::Symbol), "preview_previous")) step_preview_page(state, -1, count);
  ui::item_tooltip(ui::tr("Previous page"));
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ui::label(ui::tr_args("Page {page} of {pages}",
                        {{"page", std::to_string(state.preview_page + 1)}, {"pages", std::to_string(count)}}));
  ImGui::SameLine();
  ImGui::BeginDisabled(state.preview_page + 1 >= count);
  if (ui::button(ui::as_is("\xE2\x96\xB6", ui::AsIs::Symbol), "preview_next")) step_preview_page(state, 1, count);
  ui::item_tooltip(ui::tr("Next page"));
  ImGui::EndDisabled();
}

}  // namespace

void show_print_page(FileViewFrame& f) {
  if (f.app.engine.active_document() == nullptr) {
    hint(f, ui::tr("No workbook is open."));
    return;
  }
  const std::vector<core::json::JsonValue> pages = print_page_list(f.app, f.app.file_view);
  ImGui::BeginGroup();
  ImGui::Dummy(ImVec2(250, 0));
  print_settings_column(f);
  ImGui::EndGroup();
  ImGui::SameLine(0, 24);
  ImGui::BeginGroup();
  print_preview_column(f, pages);
  ImGui::EndGroup();
}

}  // namespace tabloom::gui
