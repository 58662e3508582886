// The Save As page's tile.
#include "gui/chrome/file_view/save_as/internal/save_as.h"

#include "gui/app/internal/app.h"
#include "gui/chrome/file_view/export/internal/export.h"

namespace tabloom::gui {

std::string_view save_as_type_label(std::string_view key) {
  for (const SaveAsType& t : kSaveAsTypes) {
    if (t.key == key) return t.label;
  }
  return kSaveAsTypes[0].label;
}

void save_as_from_file_view(GuiApp& app, std::string_view type, FileViewNav& nav) {
  if (app.editing.cell_editor && !app.commit_cell_edit(0, 0, false, false)) return;
  const bool picker = static_cast<bool>(app.host.pick_save_path) || app.host.own_file_chooser;
  if (type == "xlsx" || (type == "csv" && picker)) {
    // Closed only once the file was written (or handed over); a cancelled
    // dialog or a failed save keeps the page with its choice.
    if (app.save_as(type)) nav.close = true;
    return;
  }
  if (export_workbook_as(app, type)) nav.close = true;
}

}  // namespace tabloom::gui
