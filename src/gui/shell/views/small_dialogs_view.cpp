// The small bodies: Agent Control, the journal, the report views, the pick
// list, the start page, Save a Copy, Save Changes and Data Validation.
#include <imgui.h>

#include <algorithm>

#include "engine/engine.h"
#include "engine/registry.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/state/internal/window_state.h"
#include "gui/chrome/file_view/open/internal/recent.h"
#include "gui/dialogs/form/form.h"
#include "gui/dialogs/host/internal/drawn_controls.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/rows/internal/validation_fields.h"
#include "gui/dialogs/small/internal/state.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/host.h"
#include "gui/internal/params.h"
#include "gui/internal/ui_state.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/short_body_above_buttons.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/state/internal/window_state.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/widgets/internal/interface_palette.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// How high a report's box is at the interface size, in points.
constexpr float kReportPoints = 360.0f;

// The text in a box `height` pixels high (0: the report's points).
void scroll_text(const ui::ShownText& text, bool monospaced = false, float height = 0.0f) {
  // Records and JSON in the monospaced style, when its face has every character.
  ImFont* mono = monospaced ? ui_mono_font(kMonoTextPoints, text.shown()).font : nullptr;
  if (mono != nullptr) ImGui::PushFont(mono);
  if (height <= 0) height = kReportPoints * ImGui::GetIO().FontGlobalScale;
  // As wide as the window leaves: longer lines scroll inside the box.
  if (ImGui::BeginChild("report", ImVec2(ImGui::GetContentRegionAvail().x, height), true,
                        ImGuiWindowFlags_HorizontalScrollbar))
    ui::label(text);
  ImGui::EndChild();
  if (mono != nullptr) ImGui::PopFont();
  // The box of text is what assistive tools (and the control channel) find
  // of the dialog, named by its first line.
  const std::string_view shown = text.shown();
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  note_dialog_control(shown.substr(0, shown.find('\n')), a.x, a.y, b.x - a.x, b.y - a.y, DialogControl::Kind::Text);
}

// A report view: its message, or the report in a box `height` pixels high
// (0: the box's usual height).
void report_view(DialogFrame& f, float height) {
  if (f.dialog.result && f.dialog.result->is_string()) {
    ui::label_wrapped(ui::tr_if_key(f.dialog.result->as_string(), ui::AsIs::Message), 0.0f);
  } else {
    scroll_text(ui::as_is(report_view_text(f.ctx.engine, f.dialog), ui::AsIs::Message), true, height);
  }
}

void save_copy(DialogFrame& f) {
  DialogState& d = f.dialog;
  SaveCopyDialog* copy = d.typed<SaveCopyDialog>();
  if (copy == nullptr) return;
  ui::label(ui::tr_args("Save a copy as .{format}", {{"format", copy->format.value_or("xlsx")}}));
  std::string path = copy->path.value_or("");
  const bool browse = static_cast<bool>(f.ctx.host.pick_save_path) || f.ctx.host.uses_own_chooser();
  const ui::ShownText browse_text = ui::tr("Browse\xE2\x80\xA6");
  const float room = browse ? ui::text_width(browse_text) + 2 * ImGui::GetStyle().FramePadding.x +
                                  ImGui::GetStyle().ItemSpacing.x
                            : 0.0f;
  if (edit_text("##path", path, std::max(340 * ImGui::GetIO().FontGlobalScale - room, 120.0f))) {
    copy->path = path;
    copy->ask_overwrite = false;
  }
  if (browse) {
    ImGui::SameLine();
    if (ui::button(browse_text, "browse")) (void)browse_save_copy_path(f.ctx, d);
  }
  if (copy->ask_overwrite.value_or(false))
    ui::label_wrapped(ui::tr("A file of that name exists. Press Save again to replace it."), 0.0f);
  bool confirm = false;
  // The button says what it does, as the chooser's do.
  dialog_ok_cancel_row(f, confirm, f.outcome.keep_open, ui::tr("File chooser|Save"));
  if (confirm && save_copy_ok(f.ctx, d)) f.outcome.keep_open = false;
}

void save_changes(DialogFrame& f) {
  if (save_changes_after_question(f.ctx, f.dialog)) {
    f.outcome.keep_open = false;
    return;
  }
  const SaveChangesDialog* prompt = f.dialog.typed<SaveChangesDialog>();
  if (prompt == nullptr) return;
  const std::optional<std::string>& title = prompt->title;
  ui::label_wrapped(title ? ui::tr_args("Do you want to save the changes you made to {title}?", {{"title", *title}})
                          : ui::tr("Do you want to save the changes you made to this workbook?"),
                    0.0f);
  const bool delimited = active_document_is_text_file(f.ctx);
  // Every notice of the prompt in one colour of the palette.
  const Rgba notice = Palette::of(effective_dark(f.ctx.ui_state, f.display)).text_secondary;
  const ImVec4 notice_colour(notice.r / 255.0f, notice.g / 255.0f, notice.b / 255.0f, notice.a / 255.0f);
  if (delimited) {
    vertical_gap(4);
    ImGui::PushStyleColor(ImGuiCol_Text, notice_colour);
    ui::label_wrapped(ui::tr("CSV/TSV keeps only displayed values from the active sheet; formulas, formatting, "
                             "and other workbook features are not preserved."),
                      0.0f);
    if (prompt->macro_draft_uid) {
      ui::label_wrapped(ui::tr("A native YXO script cannot be stored in CSV/TSV. Save a copy as .xlsx first to "
                               "keep the script."),
                        0.0f);
    }
    ImGui::PopStyleColor();
  }
  // The buttons wrap onto another row where the window is too narrow for them.
  if (ui::button(delimited ? ui::tr("Save CSV/TSV and Close") : ui::tr("Save"), "save") &&
      save_changes_choice(f.ctx, f.dialog, SaveChangesChoice::Save))
    f.outcome.keep_open = false;
  const ui::ShownText dont_save = ui::tr("Don't Save"), cancel = ui::tr("Cancel");
  same_line_if_button_fits(dont_save);
  if (ui::button(dont_save, "dontSave") && save_changes_choice(f.ctx, f.dialog, SaveChangesChoice::DontSave))
    f.outcome.keep_open = false;
  same_line_if_button_fits(cancel);
  if (ui::button(cancel)) f.outcome.keep_open = false;
}

// The new-workbook choices wrap onto more rows rather than run out of the
// window; the recent workbooks by file name, the path in their tooltip.
void start_page(DialogFrame& f) {
  ui::label(ui::tr("Start a new workbook"));
  const std::pair<const char*, const char*> choices[] = {
      {"Blank workbook", ""}, {"Household Budget", "budget"}, {"Quarterly Sales Dashboard", "sales"}, {"Gradebook", "grades"}};
  for (const auto& [label, sample] : choices) {
    const ui::ShownText caption = ui::tr(label);
    if (label != choices[0].first) same_line_if_button_fits(caption);
    if (ui::button(caption)) {
      JsonValue p = JsonValue::object();
      if (*sample != '\0') p.set("sample", sample);
      f.ctx.commands.execute_and_report("file.new", std::move(p));
      f.outcome.keep_open = false;
    }
  }
  ImGui::Separator();
  strong_text(ui::tr("Recent"));
  const std::vector<std::string> recent = f.ctx.ui_state.recent;
  for (std::size_t i = 0; i < recent.size(); ++i) {
    const std::string name = split_recent_path(recent[i]).first;
    if (ui::button(ui::as_is(name, ui::AsIs::FileName), "recent:" + std::to_string(i))) {
      f.outcome.keep_open = false;
      f.ctx.commands.open_workbook_payload(recent[i]);
    }
    ui::item_tooltip(ui::as_is(recent[i], ui::AsIs::FileName));
  }
  if (ui::button(ui::tr("Open\xE2\x80\xA6"))) {
    f.outcome.keep_open = false;
    f.ctx.commands.run_command("open", JsonValue::object());
  }
}

}  // namespace

void draw_small_dialog(DialogFrame& f) {
  const std::string& k = f.dialog.kind;
  if (k == "agents") {
    ui::label_wrapped(
        ui::tr("YXO Sheets is fully drivable by agents. Every menu item, button and gesture is a command:"), 0.0f);
    vertical_gap(4);
    // Each command typed as it is, then what it does.
    const std::pair<const char*, const char*> lines[] = {
        {"yxo-sheets --control 7979", "authenticated local control"},
        {"yxo-sheets-cli mcp --connect 7979", "finds this user's token file"},
        {"yxo-sheets-cli mcp", "headless MCP server"}};
    // The comments start in one column after the widest command.
    float column = 0;
    for (const auto& [command, comment] : lines) {
      ImGui::PushFont(ui_mono_font(kMonoTextPoints, command).font);
      column = std::max(column, ui::text_width(ui::as_is(command, ui::AsIs::Code)));
      ImGui::PopFont();
    }
    column += ImGui::GetCursorPosX() + 2 * ImGui::GetStyle().ItemSpacing.x;
    for (const auto& [command, comment] : lines) {
      ImGui::PushFont(ui_mono_font(kMonoTextPoints, command).font);
      ui::label(ui::as_is(command, ui::AsIs::Code));
      ImGui::PopFont();
      ImGui::SameLine(column);
      ui::label(ui::as_is("#", ui::AsIs::Symbol));
      ImGui::SameLine();
      ui::label_wrapped(ui::tr(comment), 0.0f);
    }
    vertical_gap(4);
    ui::label_wrapped(ui::tr_args("{n} engine commands are available. See docs/mcp.md and docs/control-protocol.md.",
                                  {{"n", std::to_string(engine::all_command_specs().size())}}),
                      0.0f);
  } else if (k == "journal") {
    std::string text;
    for (const std::string& line : journal_lines(f.ctx)) text += line + "\n";
    // The journal's lines are the engine's records of the commands, in a
    // box that takes what a short window leaves it.
    const float z = ImGui::GetIO().FontGlobalScale;
    ShortBodyPart box(f, "report");
    const float height = box.list_height(kReportPoints * z, 80 * z);
    if (text.empty()) {
      scroll_text(ui::tr("(no commands recorded yet)"), false, height);
    } else {
      scroll_text(ui::as_is(std::move(text), ui::AsIs::Message), true, height);
    }
    box.end();
  } else if (k == "statistics") {
    // The workbook's statistics take what a short window leaves them.
    const float z = ImGui::GetIO().FontGlobalScale;
    ShortBodyPart box(f, "report");
    report_view(f, box.list_height(kReportPoints * z, 80 * z));
    box.end();
  } else if (k == "accessibility" || k == "errorChecking" || k == "evaluateFormula" || k == "comments") {
    // A short window shortens the report's box, which scrolls, rather than
    // the window.
    const float z = ImGui::GetIO().FontGlobalScale;
    ShortBodyPart box(f, "report");
    report_view(f, box.list_height(kReportPoints * z, 120 * z));
    box.end();
  } else if (k == "pickList") {
    const std::vector<std::string> values = pick_list_values(f.ctx.engine.active_document());
    if (values.empty()) ui::label_disabled_wrapped(ui::tr("No values above the active cell."), 0.0f);
    for (const std::string& v : values) {
      if (ui::button(ui::as_is(v, ui::AsIs::CellContent))) {
        JsonValue p = JsonValue::object();
        p.set("input", v);
        f.ctx.commands.execute_and_report("cell.set", std::move(p));
        f.outcome.keep_open = false;
      }
    }
  } else if (k == "start") {
    start_page(f);
  } else if (k == "saveCopy") {
    save_copy(f);
  } else if (k == "saveChanges") {
    save_changes(f);
  }
}

// Data Validation: the form for the chosen type and operator, rebuilt every
// frame so changing Allow or Data changes the fields at once.
void draw_data_validation(DialogFrame& f) {
  const std::string type = text_param(f.dialog.values, "type").value_or("any");
  const std::string op = text_param(f.dialog.values, "operator").value_or("between");
  f.dialog.fields = data_validation_form(type, op);
  draw_form_body(f);
}

}  // namespace tabloom::gui
