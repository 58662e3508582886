// The program's own file chooser, used where the desktop has no dialog of
// its own: a folder's subfolders and the files of the chosen type, a name
// field, and OK that opens or saves (asking before it replaces a file).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "gui/file_chooser_paths.h"

namespace tabloom::gui {

class GuiApp;
struct DialogFrame;
struct DialogState;
struct ViewRow;

// Opens the chooser for opening a workbook ("open") or saving the active one
// in `format` ("save").
void open_file_chooser(GuiApp& app, std::string_view purpose, std::string_view format);

core::Status open_file_chooser_dialog(GuiApp& app, const ViewRow& row, const core::json::JsonValue& params);
core::Result<core::json::JsonValue> confirm_file_chooser_dialog(GuiApp& app);

// The chooser's values.
std::string chooser_folder(const DialogState& dialog);
bool chooser_saves(const DialogState& dialog);
// The filters' labels, and the extensions of the chosen one.
std::vector<std::string> chooser_filter_labels(const DialogState& dialog);
std::vector<std::string> chooser_filter_extensions(const DialogState& dialog);
// Goes into a folder (an absolute path or a name inside the current one).
void chooser_enter_folder(DialogState& dialog, const std::string& folder);

// OK: into a folder when the name is one, else open or save the target; a
// save over an existing file first asks (the dialog's "replace" holds the
// path until the user says Replace). Only a finished open or save closes
// the chooser.
core::Result<core::json::JsonValue> file_chooser_ok(GuiApp& app, DialogState& dialog);

}  // namespace tabloom::gui
