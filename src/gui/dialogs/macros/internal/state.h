// The Macros dialog without the toolkit: opening it (the owner workbook, the
// saved-script listing and the VBA project's modules), the VBA inspector of
// one module, and the limited runner's panel, whose opt-in holds only for
// what was reviewed: this workbook, this module and this procedure's source.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "gui/i18n/shown_text.h"

namespace tabloom::gui {

class AppCommands;
struct DialogContext;
struct DialogFrame;
struct DialogState;
struct ViewRow;

core::Status open_macros_dialog(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue& params);

// One row of the macro list: the name ("(unnamed)" when it has none), the
// kind of macro or its step count, the shortcut, and the description line.
struct MacroListRow {
  std::optional<std::string> name;  // none: "(unnamed)"
  bool vba = false;
  std::uint64_t steps = 0;          // of a native script
  std::optional<std::string> shortcut;  // of a native script
  std::string description;          // "" draws no line
};
// The rows of the listing the dialog holds (none when it has none).
std::vector<MacroListRow> macro_list_rows(const DialogState& dialog);
// Whether the listing has a macro of the workbook's VBA project.
bool lists_vba_macro(const DialogState& dialog);

// The VBA inspector keeps what `automate.vbaSource` answered in the
// dialog's state: the module listing, the refusal, and the module shown
// with its source and static review.
// Stores one answer: without a module, the listing (a failure drops it);
// with one, that module's source and review. Either resets the runner.
void store_vba_source_outcome(DialogState& dialog, const core::Result<core::json::JsonValue>& outcome,
                              std::optional<std::string_view> module);
// "Inspect VBA source": reads the module listing.
void inspect_vba_source(AppCommands& commands, DialogState& dialog);
// The VBA project's module names, as the inspector lists them.
std::vector<std::string> vba_module_names(const DialogState& dialog);
// Reads one module's source and review into the dialog.
void pick_vba_module(AppCommands& commands, DialogState& dialog, std::string_view module);
// The source of the module shown, whole; none while no source is shown.
std::optional<std::string> vba_shown_source(const DialogState& dialog);
// The preview: the source's first 64,000 characters, and whether it was cut.
struct VbaPreview {
  std::string text;
  bool cut = false;
};
VbaPreview vba_source_preview(const DialogState& dialog);
// The static review's block, row by row: its heading, the recognized
// procedures (at most 12 rows, then how many there are), the indicators
// with their lines, and the truncation notes.
struct VbaReviewRow {
  enum class Look : std::uint8_t { Heading, Plain, Weak };
  Look look = Look::Plain;
  i18n::ShownText text;
};
std::vector<VbaReviewRow> vba_review_rows(const core::json::JsonValue& review);

// The Sub's lines of a module's source, from its Sub line to its End Sub;
// none when the module has no parameterless or other Sub of that name.
std::optional<std::string> vba_procedure_source(std::string_view source, std::string_view procedure);
// Ticking the opt-in binds it to the active workbook, the module and the
// SHA-256 of the procedure's source as shown.
void set_vba_opt_in(const DialogContext& ctx, DialogState& dialog, bool on);
// Each frame: an opt-in for another workbook, module or procedure is cleared.
void check_vba_opt_in(const DialogContext& ctx, DialogState& dialog);
bool vba_run_enabled(const DialogState& dialog);
// "Run selected procedure": the source is read again and the run refused
// when it differs from what was reviewed; every attempt clears the opt-in.
void press_run_vba(const DialogContext& ctx, DialogState& dialog);

}  // namespace tabloom::gui
