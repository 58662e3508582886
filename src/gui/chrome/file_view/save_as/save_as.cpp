// The Save As page's tile.
#include "gui/chrome/file_view/save_as/internal/save_as.h"

#include "gui/chrome/file_view/internal/file_view.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/host.h"
#include "gui/chrome/file_view/export/internal/export.h"

namespace tabloom::gui {

std::string_view save_as_type_label(std::string_view key) {
  for (const SaveAsType& t : kSaveAsTypes) {
    if (t.key == key) return t.label;
  }
  return kSaveAsTypes[0].label;
}

void save_as_from_file_view(FileViewContext& c, std::string_view type, FileViewNav& nav) {
  if (!store_open_cell_edit(c)) return;
  const bool picker = static_cast<bool>(c.host.pick_save_path) || c.host.uses_own_chooser();
  if (type == "xlsx" || (type == "csv" && picker)) {
    // Closed only once the file was written (or handed over); a cancelled
    // dialog or a failed save keeps the page with its choice.
    if (c.commands.save_as(type)) nav.close = true;
    return;
  }
  if (export_workbook_as(c, type)) nav.close = true;
}

}  // namespace tabloom::gui
