// The interface's steps around engine commands, as one table keyed by id.
#include "gui/app/internal/command_hooks.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/unicode.h"
#include "engine/document.h"
#include "gui/app/internal/app.h"
#include "gui/chrome/file_view/info/internal/info.h"
#include "gui/grid/internal/audit_marks.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/internal/params.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "gui/views/invalid_draft/internal/invalid_draft.h"
#include "model/workbook.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

constexpr std::uint8_t kRibbon = static_cast<std::uint8_t>(ActionSurface::Ribbon);
constexpr std::uint8_t kReported = static_cast<std::uint8_t>(ActionSurface::Reported);

// ---- in place of the command

// Copy and Cut put the engine's flavours on the system clipboard.
bool copy_to_clipboard(GuiApp& app, std::string_view, JsonValue&) {
  app.copy_to_system_clipboard(ClipboardTake::Copy);
  return true;
}
bool cut_to_clipboard(GuiApp& app, std::string_view, JsonValue&) {
  app.copy_to_system_clipboard(ClipboardTake::Cut);
  return true;
}

// Paste without options chooses between the engine's copy and the system's text.
bool paste_from_clipboard(GuiApp& app, std::string_view, JsonValue& params) {
  if (!params.members().empty()) return false;
  app.paste_into_selection();
  return true;
}

// Protect Workbook asks for a password to lock the structure, or for the
// one set to unlock it; a structure locked without one is unlocked at once.
bool toggle_protection(GuiApp& app, std::string_view, JsonValue& params) {
  if (!params.members().empty()) return false;
  toggle_workbook_protection(app, app.engine);
  return true;
}

// A click on the armed Format Painter turns it off; nothing is picked up.
bool disarm_format_painter(GuiApp& app, std::string_view, JsonValue& params) {
  if (!params.members().empty() || !app.engine.format_painter) return false;
  app.engine.format_painter.reset();
  return true;
}

// The chart Recommended Charts made becomes the selected one, for the
// Chart Design tab.
bool select_recommended_chart(GuiApp& app, std::string_view command, JsonValue& params) {
  engine::CommandResult<JsonValue> r = app.run_action(command, std::move(params));
  if (!r.ok()) {
    app.report_command_error(r.error());
    return true;
  }
  const JsonValue* chart = r.value().is_object() ? r.value().find("chart") : nullptr;
  app.sheet_view.selected_chart.reset();
  if (chart != nullptr && chart->is_number()) {
    const double v = chart->as_number().as_f64();
    if (v >= 0 && v <= 4294967295.0 && v == static_cast<double>(static_cast<std::uint32_t>(v)))
      app.sheet_view.selected_chart = static_cast<std::uint32_t>(v);
  }
  return true;
}

// With a print worker the user chooses printer and copies on the File
// view's Print page; without a worker the job goes (or fails) at once.
bool print_from_file_view(GuiApp& app, std::string_view, JsonValue& params) {
  if (!app.host.print_submit_worker) {
    app.print_workbook(params);
  } else {
    app.open_backstage("print");
  }
  return true;
}

// Export to PDF without a path asks where to save it, where a dialog can.
bool export_pdf_to_chosen_path(GuiApp& app, std::string_view, JsonValue& params) {
  // Without any chooser (no file system) the engine's bytes are handed over instead.
  if (!app.host.pick_save_path && !app.host.uses_own_chooser()) return false;
  const std::optional<std::string> path = text_param(params, "path");
  if (path && !path->empty()) return false;
  app.export_pdf_with_dialog(params);
  return true;
}

// Trusting a workbook's scripts is asked once more in its own prompt, which
// names the workbook; only the prompt's OK trusts. Withdrawing trust needs no question.
bool ask_before_trusting_scripts(GuiApp& app, std::string_view, JsonValue& params) {
  if (const std::optional<bool> trusted = flag_param(params, "trusted"); trusted && !*trusted) return false;
  app.run_command("trustScripts", JsonValue::object());
  return true;
}

// ---- parameters

// The ribbon's Borders button draws its last preset in its line colour.
// ---- before every run

// Close with a cell edit open: the edit is committed first, and a draft
// that cannot be committed keeps the workbook open behind its prompt.
std::optional<JsonValue> commit_edit_before_close(GuiApp& app) {
  if (!app.editing.cell_editor || app.commit_cell_edit(0, 0, false, false)) return std::nullopt;
  open_invalid_draft_prompt(dialog_context_of(app), "file.close");
  JsonValue r = JsonValue::object();
  r.set("closed", false);
  r.set("draft", true);
  return r;
}

// A saved file reopens where its sheets are scrolled to now.
std::optional<JsonValue> store_scroll_before_save(GuiApp& app) {
  app.store_scroll_positions();
  return std::nullopt;
}

void ribbon_border(GuiApp& app, JsonValue& params) {
  if (const JsonValue* preset = params.find("preset"); preset != nullptr && preset->is_string()) {
    app.chrome.ribbon.splits.border_preset = preset->as_string();
  } else {
    params.set("preset", app.chrome.ribbon.splits.border_preset);
  }
  params.set("color", app.chrome.ribbon.splits.border_line_color);
}

// ---- after the command

// Scripts just opened untrusted say so with the button that asks; once
// trusted, that notice goes.
void note_untrusted_scripts(GuiApp& app, const JsonValue*) { (void)app.show_script_trust_notice(); }
void drop_trust_notice(GuiApp& app, const JsonValue*) {
  if (app.messages.notice && app.messages.notice->action && app.messages.notice->action->second == "trustScripts" &&
      !app.show_script_trust_notice())
    app.messages.notice.reset();
}

void forget_selected_chart(GuiApp& app, const JsonValue*) { app.sheet_view.selected_chart.reset(); }

// The cells Circle Invalid Data found, marked on the active sheet.
void keep_validation_circles(GuiApp& app, const JsonValue* result) {
  const std::optional<SheetKey> key = app.active_sheet_key();
  if (!key) return;
  ValidationCircles circles{*key, {}};
  if (const JsonValue* invalid = result->find("invalid"); invalid != nullptr && invalid->is_array()) {
    for (const JsonValue& cell : invalid->items()) {
      if (!cell.is_string()) continue;
      if (std::optional<core::CellRef> ref = core::CellRef::parse_a1(cell.as_string())) {
        circles.cells.push_back(*ref);
      }
    }
  }
  app.sheet_view.validation_circles = std::move(circles);
}

void clear_validation_circles(GuiApp& app, const JsonValue*) { app.sheet_view.validation_circles.reset(); }

void forget_circles_of_closed_workbook(GuiApp& app, const JsonValue* result) {
  const std::optional<bool> closed = flag_param(*result, "closed");
  if (closed && *closed) app.sheet_view.validation_circles.reset();
}

void keep_traces(GuiApp& app, const JsonValue* result) { grid::keep_trace_arrows(*app.grid, app.engine, *result); }
// No arrow to draw is said, so that the button is not taken for broken.
void keep_dependents(GuiApp& app, const JsonValue* result) {
  keep_traces(app, result);
  if (result->is_array() && result->items().empty()) {
    app.messages.toast = std::make_pair(std::string("No formula refers to the active cell."), app.clock.last_frame_at);
    return;
  }
  // Arrows are drawn only to cells on the sheet shown.
  const engine::Document* doc = app.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr || !result->is_array()) return;
  const bool elsewhere = std::all_of(result->items().begin(), result->items().end(), [&](const JsonValue& e) {
    const std::optional<std::string> other = text_param(e, "sheet");
    return other && core::to_ascii_lower(*other) != core::to_ascii_lower(sheet->name);
  });
  if (elsewhere) {
    app.messages.toast =
        std::make_pair(std::string("The formulas that use this cell are on other sheets."), app.clock.last_frame_at);
  }
}
void remove_traces(GuiApp& app, const JsonValue*) { grid::clear_trace_arrows(*app.grid); }

void select_inserted_chart(GuiApp& app, const JsonValue* result) {
  if (const JsonValue* chart = result->find("chart"); chart != nullptr && chart->is_number()) {
    app.sheet_view.selected_chart = static_cast<std::uint32_t>(chart->as_number().as_f64());
  }
}

void deliver_pdf(GuiApp& app, const JsonValue* result) {
  app.show_pdf_job_notes(*result, false);
  app.deliver_exported_pdf(*result);
}

void note_print_warnings(GuiApp& app, const JsonValue* result) { app.show_pdf_job_notes(*result, true); }

// What Copy and Cut left on the system clipboard, so that a later paste of
// the same text is known as the program's own copy.
void note_copied_text(GuiApp& app, const JsonValue*) {
  app.session.copied_text = app.read_clipboard_text();
  app.session.cut_text.reset();
}
void note_cut_text(GuiApp& app, const JsonValue*) {
  app.session.copied_text = app.read_clipboard_text();
  app.session.cut_text = app.session.copied_text;
}

using Stage = HookStage;
constexpr CommandHook kHooks[] = {
    {.command = "edit.copy",
     .stage = Stage::Instead,
     .surfaces = kGestureSurfaces,
     .instead = copy_to_clipboard},
    {.command = "edit.cut",
     .stage = Stage::Instead,
     .surfaces = kGestureSurfaces,
     .instead = cut_to_clipboard},
    {.command = "edit.paste",
     .stage = Stage::Instead,
     .surfaces = kGestureSurfaces,
     .instead = paste_from_clipboard},
    {.command = "review.protectWorkbook",
     .stage = Stage::Instead,
     .surfaces = kRibbon,
     .instead = toggle_protection},
    {.command = "edit.formatPainter",
     .stage = Stage::Instead,
     .surfaces = kRibbon,
     .instead = disarm_format_painter},
    {.command = "home.borders", .stage = Stage::Prepare, .surfaces = kRibbon, .prepare = ribbon_border},
    {.command = "file.close", .stage = Stage::Guard, .guard = commit_edit_before_close},
    {.command = "file.save", .stage = Stage::Guard, .guard = store_scroll_before_save},
    {.command = "file.saveAs", .stage = Stage::Guard, .guard = store_scroll_before_save},
    {.command = "file.saveBytes", .stage = Stage::Guard, .guard = store_scroll_before_save},
    {.command = "insert.recommendedCharts",
     .stage = Stage::Run,
     .surfaces = kRibbon,
     .instead = select_recommended_chart},
    {.command = "file.print", .stage = Stage::Run, .surfaces = kReported, .instead = print_from_file_view},
    {.command = "automate.trustScripts",
     .stage = Stage::Run,
     .surfaces = kReported,
     .instead = ask_before_trusting_scripts},
    {.command = "file.exportPdf",
     .stage = Stage::Run,
     .surfaces = kReported,
     .instead = export_pdf_to_chosen_path},
    {.command = "chart.delete",
     .stage = Stage::AfterGesture,
     .surfaces = kRibbon,
     .after = forget_selected_chart},
    {.command = "data.circleInvalid", .stage = Stage::BeforeHostRequests, .after = keep_validation_circles},
    {.command = "data.clearValidationCircles",
     .stage = Stage::BeforeHostRequests,
     .after = clear_validation_circles},
    {.command = "formulas.tracePrecedents", .stage = Stage::BeforeHostRequests, .after = keep_traces},
    {.command = "formulas.traceDependents", .stage = Stage::BeforeHostRequests, .after = keep_dependents},
    {.command = "formulas.traceError", .stage = Stage::BeforeHostRequests, .after = keep_traces},
    {.command = "formulas.removeArrows", .stage = Stage::BeforeHostRequests, .after = remove_traces},
    {.command = "file.close", .stage = Stage::AfterHostRequests, .after = forget_circles_of_closed_workbook},
    {.command = "insert.chart", .stage = Stage::AfterHostRequests, .after = select_inserted_chart},
    // Going to cells (the Name Box, Go To) leaves no object selected: typing goes to the cell.
    {.command = "edit.goTo", .stage = Stage::AfterHostRequests, .after = forget_selected_chart},
    {.command = "file.exportPdf", .stage = Stage::AfterHostRequests, .after = deliver_pdf},
    {.command = "file.print", .stage = Stage::AfterHostRequests, .after = note_print_warnings},
    {.command = "edit.copy", .stage = Stage::AfterAction, .after = note_copied_text},
    {.command = "edit.cut", .stage = Stage::AfterAction, .after = note_cut_text},
    {.command = "file.open", .stage = Stage::AfterAction, .after = note_untrusted_scripts},
    {.command = "automate.trustScripts", .stage = Stage::AfterAction, .after = drop_trust_notice},
};

bool serves(const CommandHook& h, std::string_view command, HookStage stage, ActionSurface surface) {
  if (h.command != command || h.stage != stage) return false;
  if (stage == Stage::Guard || stage == Stage::BeforeHostRequests || stage == Stage::AfterHostRequests ||
      stage == Stage::AfterAction)
    return true;
  return (h.surfaces & static_cast<std::uint8_t>(surface)) != 0;
}

}  // namespace

std::span<const CommandHook> command_hooks() { return kHooks; }

bool run_instead_hooks(GuiApp& app, std::string_view command, HookStage stage, JsonValue& params,
                       ActionSurface surface) {
  for (const CommandHook& h : kHooks) {
    if (serves(h, command, stage, surface) && h.instead(app, command, params)) return true;
  }
  return false;
}

void run_prepare_hooks(GuiApp& app, std::string_view command, JsonValue& params, ActionSurface surface) {
  for (const CommandHook& h : kHooks) {
    if (serves(h, command, Stage::Prepare, surface)) h.prepare(app, params);
  }
}

void run_after_hooks(GuiApp& app, std::string_view command, HookStage stage, const JsonValue* result,
                     ActionSurface surface) {
  for (const CommandHook& h : kHooks) {
    if (serves(h, command, stage, surface)) h.after(app, result);
  }
}

std::optional<JsonValue> run_guard_hooks(GuiApp& app, std::string_view command) {
  for (const CommandHook& h : kHooks) {
    if (!serves(h, command, Stage::Guard, ActionSurface::Reported)) continue;
    if (std::optional<JsonValue> answer = h.guard(app)) return answer;
  }
  return std::nullopt;
}

}  // namespace tabloom::gui
