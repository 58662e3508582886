// Format Cells: one working style edited in six tabs. The dialog keeps the
// style as the active cell had it when it opened and the working style, both
// in the style's JSON form. When every selected cell has the active cell's
// style, OK sends the whole working style; over cells of several styles it
// sends only what differs between the two, so those cells keep their own
// fonts, fills and borders wherever the user changed nothing.
#pragma once

#include "core/json.h"
#include "core/result.h"
#include "gui/dialogs/format_cells/internal/borders.h"
#include "gui/views/internal/dialog_state.h"
#include "model/style.h"

namespace tabloom::gui {

class GuiApp;
struct ViewRow;
struct DialogFrame;

core::Status open_format_cells(GuiApp& app, const ViewRow& row, const core::json::JsonValue& params);
model::Style working_style(const DialogState& dialog);
void store_working_style(DialogState& dialog, const model::Style& style);
// The members of `after` that differ from `before`, objects compared member
// by member; empty when nothing changed.
core::json::JsonValue json_difference(const core::json::JsonValue& before, const core::json::JsonValue& after);
// What OK sends to `home.formatCells`: `style` (whole, or what changed over
// a selection of several styles) and `edges` with the Border tab's changed
// lines; null when a selection of several styles was left as it was.
core::json::JsonValue format_cells_params(const DialogState& dialog);
// The Number tab's sample: the active cell's value through `code`, as the
// grid would show it; empty for an empty cell or without a workbook.
std::string number_sample(const GuiApp& app, std::string_view code);
// OK: `home.formatCells` with what changed; the dialog stays open with its
// values when the command fails. True when the dialog may close.
bool apply_format_cells(GuiApp& app, DialogState& dialog);
core::Result<core::json::JsonValue> confirm_format_cells(GuiApp& app);

}  // namespace tabloom::gui
