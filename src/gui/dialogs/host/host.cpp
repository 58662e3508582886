// The dialog host's decisions at the end of a dialog's frame.
#include "gui/dialogs/host/internal/host.h"

#include <algorithm>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/internal/refusal_text.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "gui/dialogs/catalogue/internal/catalogue.h"
#include "gui/dialogs/catalogue/internal/submit_params.h"
#include "gui/dialogs/host/internal/pick.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/host.h"
#include "gui/internal/params.h"
#include "gui/internal/ui_helpers.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"
#include "gui/views/invalid_draft/internal/invalid_draft.h"
#include "model/workbook.h"

namespace tabloom::gui {

using core::json::JsonValue;

// Sizes the dialog window and decides what becomes of a dialog when its frame ends. The dialog is
// moved out of ctx.dialog for the frame, so finish_dialog_frame can tell that another one was
// opened by finding the slot filled. It then checks and runs the submit command, and puts the
// dialog back, makes it the parent of the new one, or drops it and restores its own parent.
// submit_dialog and cancel_open_dialog build an outcome by hand and pass through the same
// function.
float dialog_width(const DialogState& dialog) {
  // Tested before the kinds, so a Format Cells dialog shrinks from 560 to 300 while collapsed.
  if (dialog.pick.collapsed) return 300.0f;
  const std::string& k = dialog.kind;
  if (k == "formatCells") return 560.0f;
  if (k == "about") return 660.0f;
  if (k == "macros") return 700.0f;
  if (k == "insertFunction" || k == "commandSearch" || k == "nameManager" || k == "pasteName" ||
      k == "manageRules" || k == "journal" || k == "agents")
    return 520.0f;
  if (k == "recommendedCharts" || k == "localQueries") return 600.0f;
  if (k == "analysisToolPak") return 420.0f;
  if (k == "solver") return 460.0f;
  if (k == "sort") return 640.0f;  // a level's row: column, basis, order list, direction, Delete
  if (k == "selectData") return 450.0f;  // its range fields are 420 wide
  if (k == "fileChooser") return 560.0f;  // the folder's row: label, a 380 wide field, Up
  return 380.0f;
}

float dialog_window_width(const UiState& ui, const DisplayState& display, const DialogState& dialog,
                          float title_pixels) {
  // At a zoom factor of 1.5 a 380 point dialog is 570 pixels; a title needing 600 widens it to
  // 600, and a program window 500 wide then cuts it to 484.
  const float pixels = std::max(dialog_width(dialog) * interface_zoom_factor(ui), title_pixels);
  const float room = static_cast<float>(display.window_size.first) - 16.0f;
  // With a window of 16 pixels or less there is no room to fit into, and the width stays uncut
  // rather than going to zero or below.
  return room > 0 ? std::min(pixels, room) : pixels;
}

float dialog_window_min_height(const UiState& ui, const DialogState& dialog) {
  return dialog.kind == "insertPicture" ? 240.0f * interface_zoom_factor(ui) : 0.0f;
}

float dialog_window_max_height(const DisplayState& display, float least) {
  // A window 700 high gives 604; one 300 high would give 204, so a least of 240 wins.
  return std::max(static_cast<float>(display.window_size.second) - 96.0f, least);
}

std::optional<DialogState> take_dialog(const DialogContext& ctx) {
  if (!ctx.dialog) return std::nullopt;
  DialogState d = std::move(*ctx.dialog);
  // Moving from an optional leaves it engaged, so the slot is emptied explicitly; otherwise a
  // later test of ctx.dialog would still find a dialog there.
  ctx.dialog.reset();
  return d;
}

JsonValue dialog_submit_params(const DialogContext& ctx, const DialogState& dialog) {
  JsonValue params = command_params(dialog);
  if (dialog.kind != "pasteSpecial") return params;
  std::optional<std::string> text = ctx.commands.read_clipboard_text();
  if (!text || text->empty()) return params;
  std::string lf;
  lf.reserve(text->size());
  for (std::size_t i = 0; i < text->size(); ++i) {
    // Only a CR directly before an LF is dropped: "a\r\nb" becomes "a\nb", while a lone CR, also
    // at the very end, is kept. The comparison with the program's own copy below uses this form.
    if ((*text)[i] == '\r' && i + 1 < text->size() && (*text)[i + 1] == '\n') continue;
    lf.push_back((*text)[i]);
  }
  // The engine pastes its own copy, formats and all.
  if (ctx.commands.is_own_clipboard_copy(lf)) return params;
  params.set("text", lf);
  if (ctx.host.read_clipboard_html) {
    // Reached only for text from elsewhere, so "html" is never sent without "text".
    if (std::optional<std::string> html = ctx.host.read_clipboard_html()) params.set("html", *html);
  }
  return params;
}

namespace {

// A dialog leaving for good: no typed password outlives it.
void drop_dialog(DialogState& dialog) {
  dialog.clear_passwords();
  if (dialog.parent) dialog.parent->clear_passwords();
}

// The checks before OK runs anything; false keeps the dialog open.
bool may_submit(const DialogContext& ctx, DialogState& dialog) {
  if (dialog.kind == "unhideSheet") {
    const JsonValue* sheet = dialog.values.find("sheet");
    if (sheet == nullptr || !sheet->is_string()) return false;
  }
  // A mistyped password would lock the structure for good: it is typed twice.
  if (dialog.kind == "protectWorkbook" &&
      text_param(dialog.values, "password").value_or("") != text_param(dialog.values, "confirmPassword").value_or("")) {
    ctx.messages.message_box = MessageBox{dialog.title, "The confirmation password does not match the password."};
    return false;
  }
  if (dialog.kind == "openLink" && !open_link_allowed(dialog)) {
    ctx.messages.message_box =
        MessageBox{dialog.title, "Only web (http, https) and mail (mailto) links can be opened."};
    return false;
  }
  // A picture goes on the sheet its dialog was opened for, never on the
  // one the user has turned to since.
  if (dialog.kind == "insertPicture" && dialog.origin_sheet) {
    const engine::Document* doc = ctx.engine.active_document();
    const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
    // With no document or no active sheet the picture is refused just as on a different sheet.
    if (sheet == nullptr || sheet->identity != *dialog.origin_sheet) {
      ctx.messages.message_box = MessageBox{
          dialog.title, "Return to the original worksheet to insert this picture, or cancel and choose another cell."};
      return false;
    }
  }
  return select_dialog_reference(ctx, dialog);
}

}  // namespace

core::Result<JsonValue> finish_dialog_frame(const DialogContext& ctx, DialogState dialog, DialogOutcome out) {
  // The first Escape while a field waits for a pick ends the pick only.
  if (out.escape && !out.escape_consumed && (dialog.pick.field || dialog.pick.collapsed)) {
    // Cleared before the closing test below, which then sees the Escape as consumed: the first
    // press ends the pick, a second one closes the dialog.
    clear_pending_pick(dialog);
    dialog.pick.collapsed.reset();
    out.escape_consumed = true;
  }
  if (dialog.kind == kInvalidDraftDialog) {
    // Escape and the close button count as choosing "edit", so leaving the prompt always gives an
    // answer.
    if (out.escape || !out.window_open) out.action = "edit";
    if (!out.action.empty()) {
      // The prompt goes back into the slot before it is answered, unless another dialog already
      // holds it.
      if (!ctx.dialog) ctx.dialog = std::move(dialog);
      core::Result<JsonValue> answered = answer_invalid_draft_prompt(ctx, out.action);
      if (!answered.ok()) ctx.commands.report_error(answered.error());
      return answered;
    }
  } else if ((out.escape && !out.escape_consumed) || !out.window_open) {
    out.keep_open = false;
  }

  core::Result<JsonValue> answer = JsonValue();
  if (out.submitted && !may_submit(ctx, dialog)) {
    // Clearing this skips both submit branches below, so no command runs and keep_open stays as
    // the frame left it.
    out.submitted = false;
    answer = core::make_error(ctx.messages.message_box ? ctx.messages.message_box->text
                                                       : std::string("OK is not possible yet"));
  }
  if (out.submitted && dialog.submit_command) {
    if (std::optional<std::string> problem = dialog_problem(dialog)) {
      ctx.messages.message_box = MessageBox{dialog.title, *problem};
      answer = core::make_error(*problem);
    } else {
      const std::string command = *dialog.submit_command;
      answer = with_error_text(ctx.commands.run_action(command, dialog_submit_params(ctx, dialog)));
      if (!answer.ok()) {
        // Only the refused password is emptied for another try; other kinds keep all their values
        // on failure.
        if (dialog.kind == "openPassword") dialog.values.set("password", std::string());
        ctx.messages.message_box = MessageBox{dialog.title, user_error_text(answer.error())};
      } else {
        out.keep_open = false;
      }
    }
  } else if (out.submitted) {
    // Without a submit command OK has nothing to run and simply closes the dialog.
    out.keep_open = false;
  }

  if (ctx.dialog) {
    // The body or its command opened another dialog.
    if (out.keep_open && dialog.kind != "goTo") {
      (void)select_dialog_reference(ctx, dialog);
      // The dialog waits behind the new one with its values. Go To is excepted: it is dropped even
      // when it was to stay open.
      ctx.dialog->set_parent(std::move(dialog));
    } else {
      // The new dialog inherits the parent of the one that goes, unless it brought its own. The
      // move comes before drop_dialog, which would otherwise clear the parent's passwords as well.
      if (!ctx.dialog->parent && dialog.parent) ctx.dialog->parent = std::move(dialog.parent);
      drop_dialog(dialog);
    }
    return answer;
  }
  if (!out.keep_open) (void)select_dialog_reference(ctx, dialog);
  if (out.keep_open) {
    ctx.dialog = std::move(dialog);
  } else {
    // Taken out before drop_dialog for the same reason: the parent returns to the slot with what
    // was typed in it.
    std::optional<DialogState> parent = dialog.take_parent();
    drop_dialog(dialog);
    if (parent) ctx.dialog = std::move(*parent);
  }
  return answer;
}

core::Result<JsonValue> submit_dialog(const DialogContext& ctx) {
  if (!ctx.dialog) return core::make_error("no dialog is open");
  if (!ctx.dialog->submit_command)
    return core::make_error("this dialog has no OK command; drive it with its own commands");
  // Checked while the dialog is still in the slot, so a problem is returned as an error without a
  // message box and the dialog is left untouched.
  if (std::optional<std::string> problem = dialog_problem(*ctx.dialog)) return core::make_error(*problem);
  // OK goes through the decision table, as the window's OK does.
  std::optional<DialogState> d = take_dialog(ctx);
  DialogOutcome out;
  // keep_open stays true by default, so only a successful command closes the dialog.
  out.submitted = true;
  return finish_dialog_frame(ctx, std::move(*d), std::move(out));
}

core::Result<JsonValue> confirm_open_dialog(const DialogContext& ctx) {
  if (!ctx.dialog) return core::make_error("no dialog is open");
  const ViewRow* row = find_view(ctx.dialog->kind);
  if (row != nullptr && row->confirm != nullptr) return row->confirm(ctx);
  return submit_dialog(ctx);
}

core::Status cancel_open_dialog(const DialogContext& ctx) {
  // Cancelling with nothing open succeeds, whereas confirming with nothing open is an error.
  if (!ctx.dialog) return core::ok_status();
  const ViewRow* row = find_view(ctx.dialog->kind);
  if (row != nullptr && row->cancel != nullptr) return row->cancel(ctx);
  std::optional<DialogState> d = take_dialog(ctx);
  DialogOutcome out;
  // With submitted left false no command runs; the dialog is dropped and its parent, if it has
  // one, comes back.
  out.keep_open = false;
  (void)finish_dialog_frame(ctx, std::move(*d), std::move(out));
  return core::ok_status();
}

}  // namespace tabloom::gui
