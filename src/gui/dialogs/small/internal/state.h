// The small bodies: Agent Control, the action journal, the report views
// (statistics, accessibility, error checking, formula evaluation), the pick
// list and the start page.
#pragma once

#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::engine {
struct Document;
}

namespace tabloom::gui {

class GuiApp;
struct ViewRow;
struct DialogFrame;
struct DialogState;

// The distinct display texts above the active cell up to the first empty
// cell, sorted.
std::vector<std::string> pick_list_values(const engine::Document* document);
// The newest journal entries first, at most 500: "id {args}".
std::vector<std::string> journal_lines(const GuiApp& app);

// Save a Copy's OK: asks once before replacing an existing file, saves, and
// says whether the dialog may close (only once the copy is saved).
bool save_copy_ok(GuiApp& app, DialogState& dialog);

// Whether the active workbook is kept in a CSV or plain-text file (csv; tsv,
// tab, txt), by its path's extension, else by the format the document
// saves in when the extension names none: saving it keeps only the active
// sheet's displayed values, and no script. False without a path.
bool active_document_is_text_file(const GuiApp& app);

enum class SaveChangesChoice { Save, DontSave };
// The script-draft step of Save Changes, run before the workbook is saved or
// closed: a draft of the closing workbook (the dialog's "macroDraftUid") is
// the script dialogs' to keep or refuse. An error keeps the dialog open.
// Nothing to do while no script draft is handed over.
core::Status save_changes_script_draft(GuiApp& app, DialogState& dialog, SaveChangesChoice choice,
                                       bool delimited);
// Save ("Save CSV/TSV and Close" for a delimited file) or Don't Save: the
// draft step, then `file.save` for Save, then `file.close` with force. True
// when the dialog may close; a failure is reported and keeps it open.
bool save_changes_choice(GuiApp& app, DialogState& dialog, SaveChangesChoice choice);

core::Status open_small_dialog(GuiApp& app, const ViewRow& row, const core::json::JsonValue& params);
void draw_small_dialog(DialogFrame& frame);
// Data Validation's body: the form rebuilt for the chosen type and operator.
void draw_data_validation(DialogFrame& frame);

}  // namespace tabloom::gui
