// Which toolkit body draws each dialog and pane of the registry.
#include "gui/shell/internal/view_bodies.h"

#include <utility>

#include "gui/views/internal/view_registry.h"
#include "gui/views/invalid_draft/internal/invalid_draft.h"

namespace tabloom::gui {

namespace {

// Ties view ids to the functions that draw them. Each table entry pairs an id with a body made by
// one of two small helpers, one for panes and one for dialogs. A lookup by id scans the table, and
// the choice of a dialog's body builds on that lookup, falling back to the generic form body for
// rows that have a form.
constexpr ViewBody pane(PaneBody draw) { return ViewBody{.pane = draw}; }
// Sets the dialog member alone; the pane member keeps its default.
constexpr ViewBody dialog(DialogBody draw) { return ViewBody{.dialog = draw}; }

// Searched from the top, so the first entry with an id wins and a repeated id further down is
// never reached. Several ids may share one function.
const std::pair<std::string_view, ViewBody> kBodies[] = {
    {"commentsPane", pane(draw_comments_pane)},
    {"formatChart", pane(draw_format_chart_pane)},
    {"pivotFields", pane(draw_pivot_fields_pane)},
    {"selectionPane", pane(draw_selection_pane)},
    {"watch", pane(draw_watch_pane)},
    {kInvalidDraftDialog, dialog(draw_invalid_draft_prompt)},
    // Dialogs with bodies of their own.
    {"formatCells", dialog(draw_format_cells)},
    {"nameManager", dialog(draw_name_manager)},
    {"pasteName", dialog(draw_paste_name)},
    {"manageRules", dialog(draw_rules_manager)},
    {"commandSearch", dialog(draw_command_search)},
    {"selectData", dialog(draw_select_data)},
    {"macros", dialog(draw_macros_dialog)},
    // The small dialogs, one body telling them apart by kind.
    {"agents", dialog(draw_small_dialog)},
    {"journal", dialog(draw_small_dialog)},
    {"statistics", dialog(draw_small_dialog)},
    {"accessibility", dialog(draw_small_dialog)},
    {"errorChecking", dialog(draw_small_dialog)},
    {"evaluateFormula", dialog(draw_small_dialog)},
    {"comments", dialog(draw_small_dialog)},
    {"pickList", dialog(draw_small_dialog)},
    {"start", dialog(draw_small_dialog)},
    {"saveCopy", dialog(draw_small_dialog)},
    {"saveChanges", dialog(draw_small_dialog)},
    // The data tools.
    {"find", dialog(draw_find_dialog)},
    {"fileChooser", dialog(draw_file_chooser_dialog)},
    {"goTo", dialog(draw_go_to_dialog)},
    {"sort", dialog(draw_sort_dialog)},
    {"goalSeek", dialog(draw_goal_seek_dialog)},
    {"solver", dialog(draw_solver_dialog)},
    {"solverResults", dialog(draw_solver_results_dialog)},
    {"spelling", dialog(draw_spelling_dialog)},
    {"about", dialog(draw_about_dialog)},
    {"insertFunction", dialog(draw_insert_function_dialog)},
    {"analysisToolPak", dialog(draw_analysis_dialog)},
    {"recommendedCharts", dialog(draw_insert_chart_dialog)},
    {"localQueries", dialog(draw_local_queries_dialog)},
    {"scenarioManager", dialog(draw_scenario_manager)},
    // Forms of the catalogue drawn otherwise than by the generic form body.
    {"dataValidation", dialog(draw_data_validation)},
    {"insertPicture", dialog(draw_picture_dialog)},
    {"drawTextureImport", dialog(draw_picture_dialog)},
    {"sheetBackgroundPicture", dialog(draw_picture_dialog)},
};

}  // namespace

// Returns a pointer into the static table, valid as long as the program runs, or null when no
// entry has exactly this id.
const ViewBody* find_view_body(std::string_view id) {
  // Bound by reference: with a copy, the returned address would dangle.
  for (const auto& [view, body] : kBodies) {
    if (view == id) return &body;
  }
  return nullptr;
}

// The table comes before the form: "sort" gets draw_sort_dialog whether or not its row has a form.
// An id that is absent, or listed as a pane such as "watch", gets draw_form_body if the row has a
// form, else null, which callers must expect.
DialogBody dialog_body_of(const ViewRow& row) {
  if (const ViewBody* body = find_view_body(row.id); body != nullptr && body->dialog != nullptr) return body->dialog;
  return row.form ? draw_form_body : nullptr;
}

}  // namespace tabloom::gui
