// The File view's Print page: the settings column and the preview of one
// page painted through the view module.
#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/state/internal/file_view_host.h"
#include "gui/chrome/file_view/print/internal/print_page.h"
#include "gui/chrome/file_view/print/internal/print_settings.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/host.h"
#include "gui/print/internal/print_panel.h"
#include "gui/shell/internal/file_view_pages.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/imgui_painter.h"
#include "gui/shell/internal/widgets.h"

namespace tabloom::gui {

namespace {

// A page number field: its label, then the number with a step down and
// up; the caller holds it to the pages there are.
bool page_number_field(FileViewFrame& f, const ui::ShownText& label, std::string_view id, int* page) {
  ImGui::AlignTextToFramePadding();
  const float start = ImGui::GetCursorPosX();
  ui::label(label);
  // The fields stand beside their captions where both captions fit before
  // them in this language, else each caption stands above its field.
  const float captions = std::max(ui::text_width(ui::tr("First page")), ui::text_width(ui::tr("Last page")));
  // At a scale of one, a start of 8, captions of 70 and a spacing of 8 make 86, so the field
  // follows at 110; captions of 110 make 126, and the field drops to the next line. Both captions
  // are measured whichever one is drawn, so that the two fields don't differ in layout.
  if (start + captions + ImGui::GetStyle().ItemSpacing.x <= pts(110)) ImGui::SameLine(pts(110));
  ImGui::SetNextItemWidth(pts(120));
  // The id goes behind ## so that ImGui hashes it but draws nothing beside the field. The number
  // typed here is not yet held to any range, and the note below records it as typed.
  const bool changed = ImGui::InputInt(("##" + std::string(id)).c_str(), page, 1, 1);
  note_item(f, "field:" + std::string(id), std::to_string(*page));
  return changed;
}

// The pages of the next job and whether its copies come out as whole sets.
void print_pages_controls(FileViewFrame& f, PrintPanel& panel, std::size_t page_count) {
  FileViewState& state = f.context.file_host.file_view;
  // The fields edit int copies of the shown range, and a setter runs only when its field changes.
  // Each setter gets page_count with the raw number, since a typed value can be zero, negative or
  // past the last page.
  const auto [first, last] = shown_print_pages(state, page_count);
  int from = static_cast<int>(first);
  int to = static_cast<int>(last);
  if (page_number_field(f, ui::tr("First page"), "fromPage", &from)) set_print_first_page(state, from, page_count);
  if (page_number_field(f, ui::tr("Last page"), "toPage", &to)) set_print_last_page(state, to, page_count);
  ui::checkbox(ui::tr("Collated"), &panel.collate);
  note_item(f, "check:collate", std::string(ui::tr("Collated").shown()), panel.collate);
}

// The print panel: printer, copies, sides and colour of the next job. The
// first showing looks for printers; the controls rest while a job is submitted.
void print_panel_controls(FileViewFrame& f, PrintPanel& panel, std::size_t page_count) {
  const HostServices& host = f.context.host;
  // The flag is set before the search starts and nothing here clears it, so later frames don't
  // search again; after that only the refresh button below does.
  if (!panel.discovery_started) {
    panel.discovery_started = true;
    panel.start_discovery(host);
  }
  ImGui::PushID("tabloom_print_settings");
  ImGui::BeginDisabled(panel.is_submitting());
  // The upper bound matches the width of other controls in the column; the lower one keeps the
  // width positive when the region has no room left.
  const float w = std::clamp(ImGui::GetContentRegionAvail().x, pts(32), pts(230));
  ui::label(ui::tr("Printer"));
  ImGui::SetNextItemWidth(w);
  const std::string shown = printer_shown(panel);
  const bool named = panel.printer && !panel.printer->empty();
  // The box keeps the column's width: a printer's name longer than its room
  // (left of the arrow, inside the padding) ends in an ellipsis there and
  // shows whole in the box's tip and in its open list.
  const float room = w - ImGui::GetFrameHeight() - ImGui::GetStyle().FramePadding.x;
  const ui::ShownText printer = named ? ui::within_width(ui::as_is(shown, ui::AsIs::Name), room) : ui::tr("Select a printer");
  const bool shortened = named && printer.shown() != shown;
  {
    // Stays empty when the panel's printer isn't among those found, for instance while the list is
    // still empty; the box then still shows the name, but no row is given as chosen.
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < panel.printers.size(); ++i)
      if (panel.printer == panel.printers[i].name) chosen = i;
    PageCombo list(f, "printer", "combo:printer", printer, panel.printers.size(), chosen);
    for (std::size_t i = 0; list && i < panel.printers.size(); ++i) {
      const std::string name = panel.printers[i].name;
      if (list.row(i, ui::as_is(name, ui::AsIs::Name), name)) panel.printer = name;
    }
  }
  if (shortened && ImGui::IsItemHovered()) ui::tooltip(ui::as_is(shown, ui::AsIs::Name));
  // ImGui's disabled blocks nest, and an inner false doesn't lift an outer true: the button rests
  // during a search and also during a submission.
  ImGui::BeginDisabled(panel.is_discovering());
  if (ui::button(ui::tr("Refresh printers"), "refresh_printers")) panel.start_discovery(host);
  note_item(f, "button:refreshPrinters", std::string(ui::tr("Refresh printers").shown()));
  ImGui::EndDisabled();
  ImGui::AlignTextToFramePadding();
  ui::label(ui::tr("Copies"));
  ImGui::SameLine();
  int copies = static_cast<int>(panel.copies);
  ImGui::SetNextItemWidth(pts(80));
  // A drag of 50 pixels at speed 0.2 changes the count by 10. AlwaysClamp holds numbers typed into
  // the field to 1 to 999 as well, where the bounds alone would limit only dragging.
  if (ImGui::DragInt("##copies", &copies, 0.2f, 1, 999, "%d", ImGuiSliderFlags_AlwaysClamp)) set_print_copies(panel, copies);
  note_item(f, "drag:copies", std::to_string(panel.copies));
  print_pages_controls(f, panel, page_count);
  ui::label(ui::tr("Two-sided printing"));
  {
    // As wide as its longest choice, so that the chosen one shows whole.
    std::vector<ui::ShownText> choices;
    for (std::size_t i = 0; i < kDuplexChoices; ++i) choices.push_back(ui::tr(duplex_label(i)));
    ImGui::SetNextItemWidth(combo_width_for(choices, w));
  }
  const ui::ShownText sides = ui::tr(duplex_label(duplex_index(panel)));
  {
    const std::size_t chosen = duplex_index(panel);
    PageCombo list(f, "duplex", "combo:duplex", sides, kDuplexChoices, chosen);
    for (std::size_t i = 0; list && i < kDuplexChoices; ++i) {
      if (list.row(i, ui::tr(duplex_label(i)))) set_duplex_index(panel, i);
      note_item(f, "entry:duplex:" + std::to_string(i), std::string(ui::tr(duplex_label(i)).shown()), chosen == i);
    }
  }
  ui::checkbox(ui::tr("Grayscale"), &panel.grayscale);
  note_item(f, "check:grayscale", std::string(ui::tr("Grayscale").shown()), panel.grayscale);
  ImGui::EndDisabled();
  ImGui::PopID();
  ImGui::Dummy(ImVec2(0, pts(8)));
}

// A drop-down of the sheet's page setup; `choose` runs the command of the picked entry.
template <typename Choose>
void page_setup_combo(FileViewFrame& f, std::string_view id, const ui::ShownText& shown, std::size_t count,
                      int current, ui::ShownText (*label)(std::size_t), Choose choose) {
  // The shown text is measured with the entries because it may be none of them, as with Custom
  // Margins. The label is a plain function pointer, called only with indexes below count.
  std::vector<ui::ShownText> choices;
  for (std::size_t i = 0; i < count; ++i) choices.push_back(label(i));
  choices.push_back(shown);
  ImGui::SetNextItemWidth(combo_width_for(choices, pts(230)));
  // A negative current stands for a setting that matches no entry, so no row is given as chosen
  // and the box shows the caller's own text.
  PageCombo list(f, id, "combo:" + std::string(id), shown, count,
                 current >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(current)) : std::nullopt);
  for (std::size_t i = 0; list && i < count; ++i) {
    const ui::ShownText entry = label(i);
    if (list.row(i, entry)) choose(i);
    note_item(f, "entry:" + std::string(id) + ":" + std::to_string(i), std::string(entry.shown()), static_cast<int>(i) == current);
  }
}

ui::ShownText orientation_label(std::size_t i) { return i == 0 ? ui::tr("Portrait Orientation") : ui::tr("Landscape Orientation"); }
// A paper's name: in the interface language where it has one ("Letter",
// "Legal"), else as it is ("A4").
ui::ShownText paper_text(std::string_view name) { return ui::tr_if_key(name, ui::AsIs::Name); }
ui::ShownText paper_label(std::size_t i) { return paper_text(print_paper_names()[i]); }
ui::ShownText margins_label(std::size_t i) { return ui::tr(print_margin_presets()[i].label); }
ui::ShownText scaling_label(std::size_t i) { return ui::tr(print_scaling_presets()[i]); }

// The active sheet's orientation, paper, margins and scaling, each sent as
// its page-setup command; the preview follows the new revision.
void sheet_setup_controls(FileViewFrame& f) {
  FileViewContext& c = f.context;
  // One reading of the sheet serves all four lists, so a command sent by the first doesn't alter
  // what the others show until the next frame.
  const SheetPrintChoices now = sheet_print_choices(c.engine);
  ImGui::Dummy(ImVec2(0, pts(8)));
  page_setup_combo(f, "printOrientation", orientation_label(now.landscape ? 1 : 0), 2, now.landscape ? 1 : 0,
                   orientation_label, [&c](std::size_t i) { set_sheet_orientation(c, i == 1); });
  const std::span<const std::string_view> papers = print_paper_names();
  // A paper outside the list keeps -1: its own name is shown in the box, and no row is marked.
  int paper = -1;
  for (std::size_t i = 0; i < papers.size(); ++i)
    if (papers[i] == now.paper) paper = static_cast<int>(i);
  page_setup_combo(f, "printPaper", paper_text(now.paper), papers.size(), paper, paper_label,
                   [&c, papers](std::size_t i) { set_sheet_paper(c, papers[i]); });
  // A negative margins index means the sheet's margins match no preset, so it must be tested
  // before the cast to size_t, which would turn -1 into a huge index. Scaling is handled alike.
  page_setup_combo(f, "printMargins", now.margins >= 0 ? margins_label(static_cast<std::size_t>(now.margins)) : ui::tr("Custom Margins"),
                   print_margin_presets().size(), now.margins, margins_label,
                   [&c](std::size_t i) { set_sheet_margins(c, i); });
  page_setup_combo(f, "printScaling", now.scaling >= 0 ? scaling_label(static_cast<std::size_t>(now.scaling)) : ui::tr("Custom Scaling"),
                   print_scaling_presets().size(), now.scaling, scaling_label,
                   [&c](std::size_t i) { set_sheet_scaling(c, i); });
}

// While a job is submitted: a bar of the pages sent and Cancel, which
// stops the job until it begins to send.
void print_job_progress(FileViewFrame& f, PrintPanel& panel) {
  const std::optional<PrintResultChannel::Progress> p = panel.progress();
  if (!p) return;
  // Three pages of 12 give 0.25. A total of zero gives an empty bar instead of a division by zero,
  // and the min keeps the bar at full if more pages are counted as sent than the total.
  const float fraction =
      p->total == 0 ? 0.0f : static_cast<float>(static_cast<double>(std::min(p->sent, p->total)) / static_cast<double>(p->total));
  // The empty text keeps ImGui from writing its own percentage over the bar, which a null overlay
  // would bring.
  ImGui::ProgressBar(fraction, ImVec2(pts(230), 0), "");
  note_item(f, "progress:print", std::to_string(p->sent) + "/" + std::to_string(p->total));
  ImGui::BeginDisabled(!panel.cancellable());
  const ui::ShownText cancel = ui::tr("Cancel");
  if (ui::button(cancel, "cancel_print")) (void)panel.cancel_submission();
  note_item(f, "button:cancelPrint", std::string(cancel.shown()));
  ImGui::EndDisabled();
}

// Lays out the column from top to bottom: the panel's controls when there is a worker to find
// printers, the Print tile, the job's progress, what is missing and the last status, then the
// scope, fit and page setup, which are there with or without workers. Here page_count only bounds
// the page range fields.
void print_settings_column(FileViewFrame& f, PrintPanel& panel, std::size_t page_count) {
  FileViewContext& c = f.context;
  FileViewState& state = c.file_host.file_view;
  if (c.host.printer_discovery_worker) print_panel_controls(f, panel, page_count);
  // Without a submit worker the panel's readiness doesn't count and the tile is always live; with
  // one it waits for ready(), and the hint below names what missing() reports.
  const bool enabled = !c.host.print_submit_worker || panel.ready();
  ImGui::BeginDisabled(!enabled);
  if (action_tile(f, "tile:print", Icon::Print, ui::tr("Print"))) print_from_file_view(c, state, f.nav);
  ImGui::EndDisabled();
  print_job_progress(f, panel);
  if (c.host.print_submit_worker) {
    if (const std::optional<std::string_view> missing = panel.missing()) {
      ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(palette_colour(f.palette.text_secondary)));
      const ui::ShownText says = ui::tr(*missing);
      ui::label_wrapped(says, ImGui::GetCursorPosX() + pts(250));
      note_item(f, "hint:printMissing", std::string(says.shown()));
      ImGui::PopStyleColor();
    }
  }
  if (panel.status) {
    // Wrapped to the column, so that a status line never pushes the preview aside.
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(palette_colour(f.palette.text_secondary)));
    const PrintStatusMessage message = print_status_message(*panel.status);
    ui::label_wrapped(ui::tr_args(message.key, message.args), ImGui::GetCursorPosX() + pts(250));
    ImGui::PopStyleColor();
  }
  ImGui::Dummy(ImVec2(0, pts(16)));
  ImGui::SetNextItemWidth(pts(230));
  const ui::ShownText scope = state.print_entire_workbook ? ui::tr("Print Entire Workbook") : ui::tr("Print Active Sheets");
  {
    PageCombo list(f, "backstage_print_scope", "combo:printScope", scope, 2, state.print_entire_workbook ? 1 : 0);
    for (std::size_t i = 0; list && i < 2; ++i) {
      const ui::ShownText entry = i == 0 ? ui::tr("Print Active Sheets") : ui::tr("Print Entire Workbook");
      if (list.row(i, entry)) set_print_scope(state, i == 1);
      note_item(f, "entry:printScope:" + std::to_string(i), std::string(entry.shown()),
                state.print_entire_workbook == (i == 1));
    }
  }
  ImGui::Dummy(ImVec2(0, pts(8)));
  bool fit = state.print_fit_to_page;
  if (ui::checkbox(ui::tr("Fit Sheet on One Page"), &fit)) set_print_fit(state, fit);
  note_item(f, "check:fitToPage", std::string(ui::tr("Fit Sheet on One Page").shown()), fit);
  sheet_setup_controls(f);
  ImGui::Dummy(ImVec2(0, pts(8)));
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(palette_colour(f.palette.accent)));
  const ui::ShownText setup = ui::tr("Page Setup\xE2\x80\xA6");
  if (ui::selectable(setup, false, "page_setup", 0, ui::text_width(setup))) {
    c.commands.run_command("pageSetup", core::json::JsonValue::object());
  }
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  note_item(f, "link:pageSetup", std::string(setup.shown()));
  ImGui::PopStyleColor();
}

// Paints the page at preview_page, then its caption and the two step buttons. The index is used
// unchecked, so by this point it must be below pages.size(); the empty list is turned away first.
void print_preview_column(FileViewFrame& f, const std::vector<core::json::JsonValue>& pages) {
  FileViewState& state = f.context.file_host.file_view;
  const Palette& p = f.palette;
  if (pages.empty()) {
    // While the first list is laid out there is nothing to say yet.
    if (!print_preview_busy(state)) hint(f, ui::tr("Nothing to print."));
    return;
  }
  const core::json::JsonValue& entry = pages[state.preview_page];
  // The page in points, as large as the room right of the settings and
  // above the caption and the page buttons allows.
  const float room_width = ImGui::GetCursorStartPos().x + f.page_width - ImGui::GetCursorPosX();
  // The 4 and the 8 are the two gaps laid below the sheet, and the text line is the caption's.
  // Change those Dummy calls together with this sum, or the height kept free no longer matches
  // what is drawn there.
  const float below = pts(4 + 8 + 26) + ImGui::GetTextLineHeightWithSpacing() + 2 * ImGui::GetFrameHeightWithSpacing();
  const float room_height = ImGui::GetWindowHeight() - ImGui::GetCursorPosY() - below;
  // In a window too small for the column the rooms can turn negative; the floor of one pixel keeps
  // such values out of the size calculation.
  const PreviewSize size = preview_size(entry, pts(1), std::max(room_width, 1.0f), std::max(room_height, 1.0f));
  ImGui::Dummy(ImVec2(size.width, size.height));
  const ImVec2 a = ImGui::GetItemRectMin();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(ImVec2(a.x + 2, a.y + 3), ImVec2(a.x + 2 + size.width, a.y + 3 + size.height),
                    palette_colour(p.shadow), 2.0f);
  dl->AddRectFilled(a, ImVec2(a.x + size.width, a.y + size.height), palette_colour(p.sheet.background), 2.0f);
  dl->AddRect(ImVec2(a.x + 0.5f, a.y + 0.5f), ImVec2(a.x + size.width - 0.5f, a.y + size.height - 0.5f),
              palette_colour(p.border), 2.0f);
  note_item(f, "preview:page", std::to_string(state.preview_page + 1));
  // Asked for again because the settings column has run since the caller's check, and its controls
  // can send commands.
  if (const engine::Document* doc = f.context.engine.active_document()) {
    const ImFontResolver fonts = [](const view::FontSpec& font, std::string_view text) -> ImFont* {
      return font.family.empty() ? nullptr : cell_font_for(font.family, font.bold, font.italic, text);
    };
    // Painter and measure share one resolver, so text is measured with the font it is drawn in.
    ImGuiPainter painter(dl, fonts);
    const ImGuiTextMeasure measure(fonts);
    const i18n::TextScreen cells("File view: print preview");
    (void)paint_preview_page(painter, measure, view::RectF{a.x, a.y, a.x + size.width, a.y + size.height},
                             size.page_width, entry, *doc->workbook, &state.preview_sheet, {doc->id, doc->revision});
  }
  ImGui::Dummy(ImVec2(0, pts(4)));
  hint(f, ui::as_is(preview_caption(entry), ui::AsIs::Reference));
  ImGui::Dummy(ImVec2(0, pts(8)));
  const std::size_t count = pages.size();
  // At the first page the button can't be clicked, so a step of -1 is never asked for at index 0.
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

// The page list is made once per frame, before either column, and both use it: a setting changed
// in the left column can reach the list on the next frame at the earliest.
void show_print_page(FileViewFrame& f, PrintPanel& panel) {
  if (f.context.engine.active_document() == nullptr) {
    hint(f, ui::tr("No workbook is open."));
    return;
  }
  const std::vector<core::json::JsonValue> pages =
      print_page_list(f.context.engine, f.window, f.context.file_host.file_view);
  ImGui::BeginGroup();
  // An empty item 250 wide gives the group its least width, so the preview doesn't slide left,
  // towards the settings, when the printer controls are not shown.
  ImGui::Dummy(ImVec2(pts(250), 0));
  print_settings_column(f, panel, pages.size());
  ImGui::EndGroup();
  ImGui::SameLine(0, pts(24));
  ImGui::BeginGroup();
  print_preview_column(f, pages);
  ImGui::EndGroup();
}

}  // namespace tabloom::gui
