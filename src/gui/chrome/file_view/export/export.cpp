// The export action of the Export and Save As pages.
#include "gui/chrome/file_view/export/internal/export.h"

#include <filesystem>

#include "engine/document.h"
#include "engine/executor.h"
#include "gui/state/internal/user_messages.h"
#include "gui/chrome/file_view/internal/file_view.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/desktop_services.h"
#include "gui/internal/host.h"
#include "gui/internal/params.h"
#include "io/base64.h"

namespace tabloom::gui {

namespace {

// Resolves an export key to its row in the type table and runs the export down one of two routes.
// With a save dialog or the host's own chooser, the engine command gets a path to write to;
// otherwise the result goes to the host's download as bytes. The suggested file name serves both
// routes.
const ExportFileType* export_type(std::string_view key) {
  for (const ExportFileType& t : kExportFileTypes) {
    if (t.key == key) return &t;
  }
  return nullptr;
}

}  // namespace

std::string export_default_file_name(const engine::Engine& engine, std::string_view key) {
  const engine::Document* doc = engine.active_document();
  const std::string base = doc != nullptr ? doc->display_name() : std::string("Book1");
  // Just the last extension goes, so "Q1.v2.xlsx" with key "csv" gives "Q1.v2.csv".
  std::string stem = std::filesystem::path(base).stem().string();
  if (stem.empty()) stem = "Book1";
  return stem + "." + std::string(key);
}

bool export_workbook_as(FileViewContext& c, std::string_view key) {
  // Text still being typed in a cell is stored first, or the export would lack it; a refused edit
  // stops the export.
  if (!store_open_cell_edit(c)) return false;
  const ExportFileType* type = export_type(key);
  if (type == nullptr) return false;
  const std::string suggested = export_default_file_name(c.engine, key);
  if (c.host.pick_save_path || c.host.uses_own_chooser()) {
    bool own = false;
    const std::optional<std::string> chosen = desktop_save_path(c.host, suggested, own);
    if (own) {
      // The chooser exports when the user says OK, in a later frame.
      c.commands.choose_export_path(key, type->command);
      // False here means nothing is written yet, not that the export failed.
      return false;
    }
    if (!chosen) return false;
    std::filesystem::path path(*chosen);
    // The extension follows the key whatever was typed: "report.txt" exported as csv becomes
    // "report.csv", and "report" gains ".csv".
    path.replace_extension("." + std::string(key));
    core::json::JsonValue p = core::json::JsonValue::object();
    p.set("path", path.string());
    engine::CommandResult<core::json::JsonValue> done = c.commands.run_action(type->command, std::move(p));
    if (!done.ok()) c.commands.report_command_error(done.error());
    return done.ok();
  }
  if (!c.host.download_file) {
    c.messages.message_box =
        MessageBox{"YXO Sheets", "Exporting needs a file picker, which this window doesn't have."};
    return false;
  }
  if (key == "pdf") {
    // Without a path the engine answers with the bytes, which the command
    // routing hands to the download.
    engine::CommandResult<core::json::JsonValue> done =
        c.commands.run_action("file.exportPdf", core::json::JsonValue::object());
    if (!done.ok()) c.commands.report_command_error(done.error());
    return done.ok();
  }
  c.commands.store_scroll_positions();
  core::json::JsonValue p = core::json::JsonValue::object();
  p.set("format", std::string(key));
  // Dispatched straight to the engine, because the bytes in the result are decoded and handed to
  // the download below.
  engine::CommandResult<core::json::JsonValue> done =
      engine::dispatch_command(c.engine, "file.saveBytes", std::move(p));
  if (!done.ok()) {
    c.commands.report_command_error(done.error());
    return false;
  }
  const std::optional<std::string> encoded = text_param(done.value(), "base64");
  if (!encoded) return false;
  const std::optional<std::string> bytes = io::decode_base64(*encoded);
  if (!bytes) return false;
  // The engine's own name for the file wins; the suggested one is the fallback.
  c.host.download_file(text_param(done.value(), "name").value_or(suggested), *bytes);
  return true;
}

}  // namespace tabloom::gui
