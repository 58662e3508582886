// The Macros dialog without the toolkit: opening it (the owner workbook, the
// saved-script listing and the VBA project's modules), the VBA inspector of
// one module, and the limited runner's panel, whose opt-in holds only for
// what was reviewed: this workbook, this module and this procedure's source.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::gui {

class GuiApp;
struct ViewRow;
struct DialogFrame;
struct DialogState;

core::Status open_macros_dialog(GuiApp& app, const ViewRow& row, const core::json::JsonValue& params);
void draw_macros_dialog(DialogFrame& frame);

// The VBA project's module names, as the inspector lists them.
std::vector<std::string> vba_module_names(const DialogState& dialog);
// Reads one module's source and review into the dialog.
void pick_vba_module(GuiApp& app, DialogState& dialog, std::string_view module);
// The inspector's source text, cut at 64,000 characters.
std::string vba_source_preview(const DialogState& dialog);

// The Sub's lines of a module's source, from its Sub line to its End Sub;
// none when the module has no parameterless or other Sub of that name.
std::optional<std::string> vba_procedure_source(std::string_view source, std::string_view procedure);
// Ticking the opt-in binds it to the active workbook, the module and the
// SHA-256 of the procedure's source as shown.
void set_vba_opt_in(GuiApp& app, DialogState& dialog, bool on);
// Each frame: an opt-in for another workbook, module or procedure is cleared.
void check_vba_opt_in(const GuiApp& app, DialogState& dialog);
bool vba_run_enabled(const DialogState& dialog);
// "Run selected procedure": the source is read again and the run refused
// when it differs from what was reviewed; every attempt clears the opt-in.
void press_run_vba(GuiApp& app, DialogState& dialog);

// The Save Changes prompt's Save: a Macros dialog waiting behind `prompt`
// whose draft belongs to the workbook being closed (the active one) has
// its draft saved to that workbook first; a failure keeps the workbook open.
core::Status save_macro_draft_before_close(GuiApp& app, DialogState& prompt);

}  // namespace tabloom::gui
