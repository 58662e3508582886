// The Export page's offers and the export action it shares with Save As:
// a destination from the save dialog (or, in a window without one, the
// bytes handed to the host's download), then the engine's export command.
// Toolkit-free.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "gui/icons/internal/icons.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

struct FileViewContext;

struct ExportFileType {
  std::string_view key;  // the extension and the format
  Icon icon;
  std::string_view title;        // translated where shown
  std::string_view description;  // translated where shown
  std::string_view command;
};
inline constexpr std::array<ExportFileType, 3> kExportFileTypes{{
    {"pdf", Icon::Print, "Create PDF", "Save the sheet as a PDF document that keeps its page layout.",
     "file.exportPdf"},
    {"csv", Icon::Table, "CSV (Comma delimited)", "Save the active sheet as comma-separated text.", "file.exportCsv"},
    {"html", Icon::Link, "Web Page (.html)", "Save the workbook as a web page.", "file.exportHtml"},
}};

// The name the save dialog suggests: the workbook's shown name with the
// key as extension ("Sales Q1.xlsx" gives "Sales Q1.csv"), "Book1.<key>"
// without a workbook.
std::string export_default_file_name(const engine::Engine& engine, std::string_view key);

// Runs one export; true when the file was written or handed over, false
// for an unknown key, a cancelled dialog or a failure (reported).
bool export_workbook_as(FileViewContext& c, std::string_view key);

}  // namespace tabloom::gui
