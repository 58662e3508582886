// The toolkit bodies of the registry's dialogs and panes, found by view id.
// The rows (views/, dialogs/) say how a view opens, confirms and cancels and
// know nothing of drawing; the shell draws a dialog's body inside its window
// and a pane's inside its docked frame. A dialog row built as a form of
// fields (`ViewRow::form`) without a body of its own is drawn by the form body.
#pragma once
#include <memory>
#include <string_view>

namespace tabloom::gui {

namespace objects {
struct ObjectLayer;
}  // namespace objects
struct DialogContext;
struct DialogFrame;
struct DisplayState;
struct PaneHost;
struct ViewRow;

using DialogBody = void (*)(DialogFrame& frame);

// What a pane's body is handed each frame: the parts a dialog works with,
// the pane host (the pane's drafts, its last error, its named controls and
// cached queries), the objects layer (whose chart cache Format Chart reads)
// and the window's display state.
struct PaneParts {
  const DialogContext& ctx;
  PaneHost& panes;
  std::shared_ptr<objects::ObjectLayer>& objects;
  const DisplayState& display;
};
using PaneBody = void (*)(const PaneParts& parts);

struct ViewBody {
  PaneBody pane = nullptr;
  DialogBody dialog = nullptr;
};

// The body the shell draws for the view `id`; none for a view without one.
const ViewBody* find_view_body(std::string_view id);
// The body the dialog host draws a dialog's row with: its own, else the
// form body for a form; none for a row without either.
DialogBody dialog_body_of(const ViewRow& row);

// Panes.
void draw_comments_pane(const PaneParts& parts);
void draw_format_chart_pane(const PaneParts& parts);
void draw_pivot_fields_pane(const PaneParts& parts);
void draw_selection_pane(const PaneParts& parts);
void draw_watch_pane(const PaneParts& parts);

// Dialogs.
void draw_about_dialog(DialogFrame& frame);
void draw_analysis_dialog(DialogFrame& frame);
void draw_command_search(DialogFrame& frame);
// Data Validation's body: the form rebuilt for the chosen type and operator.
void draw_data_validation(DialogFrame& frame);
void draw_file_chooser_dialog(DialogFrame& frame);
void draw_find_dialog(DialogFrame& frame);
// The generic form's body: the field grid, then OK and Cancel.
void draw_form_body(DialogFrame& frame);
void draw_format_cells(DialogFrame& frame);
void draw_go_to_dialog(DialogFrame& frame);
void draw_goal_seek_dialog(DialogFrame& frame);
void draw_insert_chart_dialog(DialogFrame& frame);
void draw_insert_function_dialog(DialogFrame& frame);
void draw_invalid_draft_prompt(DialogFrame& frame);
void draw_local_queries_dialog(DialogFrame& frame);
void draw_macros_dialog(DialogFrame& frame);
void draw_name_manager(DialogFrame& frame);
void draw_paste_name(DialogFrame& frame);
void draw_picture_dialog(DialogFrame& frame);
void draw_rules_manager(DialogFrame& frame);
void draw_scenario_manager(DialogFrame& frame);
void draw_select_data(DialogFrame& frame);
void draw_small_dialog(DialogFrame& frame);
void draw_solver_dialog(DialogFrame& frame);
void draw_solver_results_dialog(DialogFrame& frame);
void draw_sort_dialog(DialogFrame& frame);
void draw_spelling_dialog(DialogFrame& frame);

}  // namespace tabloom::gui
