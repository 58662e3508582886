// The rows of the dialogs still to be built, by id.
#include "gui/views/placeholder/placeholder.h"

#include "gui/internal/app.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

namespace {

// Grouped as the dialogs will be built: cells, rows, columns and sheets;
// protection and passwords; paste, series, comments, links and objects;
// page, view, names and rules; the data tools; the dialogs with bodies of
// their own.
constexpr std::string_view kPlaceholderIds[] = {
    "newCellStyle",
    "mergeStyles",
    "insertCells",
    "insertPaste",
    "deleteCells",
    "rowHeight",
    "columnWidth",
    "defaultWidth",
    "renameSheet",
    "moveSheet",
    "unhideSheet",
    "protectSheet",
    "allowEditRanges",
    "protectWorkbook",
    "unprotectWorkbook",
    "openPassword",
    "unprotectSheet",
    "pasteSpecial",
    "series",
    "comment",
    "openLink",
    "insertLink",
    "editLink",
    "sparkline",
    "chartTitle",
    "insertPicture",
    "drawTextureImport",
    "headerFooter",
    "pageSetup",
    "zoom",
    "defineName",
    "dataValidation",
    "cfQuick",
    "newFormattingRule",
    "pivotCalculatedField",
    "goToSpecial",
    "textToColumns",
    "removeDuplicates",
    "dataTable",
    "forecastSheet",
    "subtotal",
    "goalSeek",
    "analysisToolPak",
    "solver",
    "solverResults",
    "formatCells",
    "insertFunction",
    "find",
    "goTo",
    "sort",
    "nameManager",
    "pasteName",
    "localQueries",
    "manageRules",
    "commandSearch",
    "agents",
    "about",
    "recommendedCharts",
    "selectData",
    "journal",
    "macros",
    "statistics",
    "accessibility",
    "errorChecking",
    "evaluateFormula",
    "spelling",
    "pickList",
    "saveCopy",
    "saveChanges",
    "start",
};

// The window shows the id as its title until the dialog has its own; the
// opener's parameters become its values, but for the id it was asked by.
core::Status open_placeholder(GuiApp& app, const ViewRow& row, const core::json::JsonValue& params) {
  DialogState d = DialogState::custom(row.id, row.title, core::json::JsonValue::object());
  if (params.is_object()) {
    for (const core::json::JsonValue::Member& m : params.members()) {
      if (m.first != "name") d.values.set(m.first, m.second);
    }
  }
  app.dialog = std::move(d);
  return core::ok_status();
}

}  // namespace

std::vector<ViewRow> placeholder_dialog_views() {
  std::vector<ViewRow> rows;
  rows.reserve(std::size(kPlaceholderIds));
  for (std::string_view id : kPlaceholderIds) {
    rows.push_back(ViewRow{.id = id,
                           .kind = ViewKind::Dialog,
                           .title = id,
                           .open = open_placeholder,
                           .draw = draw_placeholder_dialog,
                           .placeholder = true});
  }
  return rows;
}

}  // namespace tabloom::gui
