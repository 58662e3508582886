// Open, Save As, the sheet background's picture and the File view's pages
// as registry rows.
#include "gui/dialogs/handoffs/handoffs.h"

#include <array>

#include "gui/dialogs/file_chooser/internal/state.h"
#include "gui/dialogs/picture/internal/state.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/desktop_services.h"
#include "gui/internal/host.h"
#include "gui/internal/params.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

namespace {

constexpr std::string_view kSheetBackgroundCommand = "pageLayout.background";

constexpr std::array<std::string_view, 8> kBackstagePages = {"home",   "new",   "open",   "info",
                                                             "saveAs", "print", "export", "options"};

core::Status open_file(const DialogContext& ctx, const ViewRow&, const core::json::JsonValue&) {
  if (ctx.host.open_workbook_handler) {
    ctx.host.open_workbook_handler();
  } else if (ctx.host.pick_workbook_file && !ctx.host.native_chooser_gone()) {
    if (std::optional<std::string> path = ctx.host.pick_workbook_file()) {
      ctx.commands.open_workbook_payload(*path);
    } else if (ctx.host.native_chooser_gone()) {
      open_file_chooser(ctx, "open", "");  // no chooser could be shown
    }
  } else if (ctx.host.uses_own_chooser()) {
    open_file_chooser(ctx, "open", "");
  }
  return core::ok_status();
}

// Page Layout > Background: the picture is asked for as Insert Picture's
// Browse... asks (the desktop's chooser, else the program's own), then set
// as the sheet's background; a cancel changes nothing.
core::Status pick_sheet_background(const DialogContext& ctx, const ViewRow&, const core::json::JsonValue&) {
  // A chooser that delivers the picture's bytes later: a dialog waits for
  // them and sets the background when they arrive.
  if (ctx.host.pick_picture_bytes) {
    if (core::Status opened = open_view(ctx, kBackgroundPictureDialog, core::json::JsonValue::object()); !opened.ok())
      return opened;
    if (ctx.dialog && ctx.dialog->kind == kBackgroundPictureDialog) browse_for_picture(ctx, *ctx.dialog);
    return core::ok_status();
  }
  bool own = false;
  if (std::optional<std::string> path = desktop_background_path(ctx.host, own)) {
    core::json::JsonValue p = core::json::JsonValue::object();
    p.set("path", *path);
    ctx.commands.execute_and_report(kSheetBackgroundCommand, std::move(p));
    return core::ok_status();
  }
  if (!own) return core::ok_status();
  open_file_chooser(ctx, "pick", "", kSheetBackgroundCommand);
  if (ctx.dialog) ctx.dialog->title = std::string(kSheetBackgroundTitle);
  return core::ok_status();
}

// "format" ("xlsx", "csv") is the file's format, whatever the dialog's path ends in.
core::Status save_file_as(const DialogContext& ctx, const ViewRow&, const core::json::JsonValue& params) {
  (void)ctx.commands.save_as(text_param(params, "format").value_or("xlsx"));
  return core::ok_status();
}

// "options" opens the Options page; "backstage" the page its parameters
// name, the Home page for one the File view lacks.
core::Status open_file_view(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue& params) {
  const std::string page = row.id == "options" ? "options" : text_param(params, "page").value_or("home");
  ctx.commands.open_backstage(is_file_view_page(page) ? page : "home");
  return core::ok_status();
}

}  // namespace

bool is_file_view_page(std::string_view page) {
  for (std::string_view p : kBackstagePages) {
    if (p == page) return true;
  }
  return false;
}

std::vector<ViewRow> handoff_views() {
  return {
      ViewRow{.id = "open", .kind = ViewKind::Handoff, .title = "Open", .open = open_file},
      ViewRow{.id = "saveAs", .kind = ViewKind::Handoff, .title = "Save As", .open = save_file_as},
      ViewRow{.id = "sheetBackground",
              .kind = ViewKind::Handoff,
              .title = kSheetBackgroundTitle,
              .open = pick_sheet_background},
      ViewRow{.id = "options", .kind = ViewKind::Handoff, .title = "Options", .open = open_file_view},
      ViewRow{.id = "backstage", .kind = ViewKind::Handoff, .title = "File", .open = open_file_view},
  };
}

}  // namespace tabloom::gui
