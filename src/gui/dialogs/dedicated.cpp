// The registry rows of the dialogs with bodies of their own.
#include "gui/dialogs/internal/dedicated.h"

#include "gui/dialogs/command_search/internal/state.h"
#include "gui/dialogs/format_cells/internal/state.h"
#include "gui/dialogs/macros/internal/state.h"
#include "gui/dialogs/name_manager/internal/state.h"
#include "gui/dialogs/rules_manager/internal/state.h"
#include "gui/dialogs/select_data/internal/state.h"
#include "gui/dialogs/small/internal/state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

// Builds the registry rows for dialogs that draw their own bodies. Each row ties an id and a title
// to an open function, and several rows share one function. The rows are built without a confirm
// function, and only the first one is given one before the list is returned.
std::vector<ViewRow> dedicated_dialog_views() {
  auto dialog = [](std::string_view id, std::string_view title, auto open) {
    return ViewRow{.id = id, .kind = ViewKind::Dialog, .title = title, .open = open};
  };
  // An open function is handed the row it was reached by, as open_command_search shows, so rows
  // that share open_small_dialog or open_name_list_dialog can still be told apart by id.
  // "formatCells" must stay first, because the code below finds it by position.
  std::vector<ViewRow> rows = {
      dialog("formatCells", "Format Cells", open_format_cells),
      dialog("nameManager", "Name Manager", open_name_list_dialog),
      dialog("pasteName", "Paste Name", open_name_list_dialog),
      dialog("manageRules", "Conditional Formatting Rules Manager", open_rules_manager),
      dialog("commandSearch", "Search Commands", open_command_search),
      dialog("selectData", "Select Data Source", open_select_data),
      dialog("agents", "Agent Control", open_small_dialog),
      dialog("journal", "Action Journal", open_small_dialog),
      dialog("statistics", "Workbook Statistics", open_small_dialog),
      dialog("accessibility", "Accessibility", open_small_dialog),
      dialog("errorChecking", "Error Checking", open_small_dialog),
      dialog("evaluateFormula", "Evaluate Formula", open_small_dialog),
      dialog("comments", "Comments", open_small_dialog),
      dialog("pickList", "Pick From List", open_small_dialog),
      dialog("start", "YXO Sheets", open_small_dialog),
      dialog("saveCopy", "Save a Copy", open_small_dialog),
      dialog("saveChanges", "Save Changes?", open_small_dialog),
      dialog("macros", "Macros", open_macros_dialog),
  };
  // A row inserted ahead of "formatCells" would receive this confirm function in its place.
  rows[0].confirm = confirm_format_cells;
  return rows;
}

}  // namespace tabloom::gui
