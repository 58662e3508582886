// The program's calls that views and dialogs make beside the parts they are
// handed, and the dialogs' context of parts.
#include <optional>
#include <string>
#include <utility>

#include "gui/app/internal/app.h"
#include "gui/app/internal/clipboard.h"
#include "gui/dialogs/host/internal/long_run.h"
#include "gui/page_layout/internal/header_footer_tab.h"
#include "gui/ribbon/internal/ribbon_parts.h"

namespace tabloom::gui {

using core::json::JsonValue;

// Bundles members of GuiApp into the sets of parts that dialogs, the ribbon and action states work
// with, and implements small calls back into the app. Dialogs and the ribbon get the app itself as
// their commands entry. The calls either leave a request in app state, such as a toast, a pane or
// a window flag, or forward to free functions for long runs.
DialogContext dialog_context_of(GuiApp& app) {
  return DialogContext{.engine = app.engine,
                       .dialog = app.dialog,
                       .messages = app.messages,
                       .sheet_view = app.sheet_view,
                       .commands = app,
                       .ui_state = app.ui_state,
                       .host = app.host,
                       .editing = app.editing};
}

RibbonParts ribbon_parts_of(GuiApp& app) {
  return RibbonParts{.commands = app,
                     .engine = app.engine,
                     .ui = app.ui_state,
                     .ribbon = app.chrome.ribbon,
                     .keytip_mode = app.chrome.keytip_mode,
                     .action_states = app.chrome.action_states,
                     .sheet_view = app.sheet_view,
                     .messages = app.messages,
                     .session = app.session,
                     .display = app.display,
                     .clock = app.clock,
                     .page_layout = app.page_layout.get(),
                     .backstage_enabled = app.file_host.backstage_enabled};
}

ActionScene action_scene_of(const GuiApp& app) {
  return ActionScene{app.engine, app.ui_state, effective_dark(app),
                     page_layout::edited_header_sheet(app.page_layout.get()), app.clock.engine_commands_run};
}

// Stamped with the time of the last frame, not a fresh clock reading; a newer toast replaces the
// one before it.
void GuiApp::show_toast(std::string text) { messages.toast = std::make_pair(std::move(text), clock.last_frame_at); }

// Passing std::nullopt leaves no pane open.
void GuiApp::show_pane(std::optional<std::string> pane) { panes.open_pane = std::move(pane); }

void GuiApp::request_repaint() { window.repaint = true; }

// Only raises two flags; the window is not closed inside this call.
void GuiApp::quit_without_asking() {
  session.close_confirmed = true;
  window.close = true;
}

// Drops the backstage that file_host holds, so references into it must not be used afterwards.
void GuiApp::close_backstage() { file_host.backstage.reset(); }

// Matching text alone is not enough: the engine must still hold a clipboard. A remembered text
// that is unset matches nothing.
bool GuiApp::is_own_clipboard_copy(const std::string& text) const {
  return engine.has_clipboard() && (texts_equal_ignoring_line_end(text, session.copied_text) ||
                                    texts_equal_ignoring_line_end(text, session.cut_text));
}

core::Result<JsonValue> GuiApp::start_long_run(const DialogState& dialog, std::string command, JsonValue params,
                                               LongRunDone done) {
  // The gui:: prefix is needed, as the bare name would find this member instead of the free
  // function.
  return gui::start_long_run({workers, window, clock}, engine, dialog, std::move(command), std::move(params),
                             std::move(done));
}

bool GuiApp::long_run_active() const { return gui::long_run_active(workers); }

}  // namespace tabloom::gui
