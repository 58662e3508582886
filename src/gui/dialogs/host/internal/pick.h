// Picking references on the grid for a dialog's reference fields: a pick
// waits for the next grid selection and writes it into the field as A1
// text (with its sheet when it lies on another sheet than the one the
// dialog began on, so the range applies where it was picked), and the
// selection from before the first pick is put back when the dialog ends.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/addr.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::engine {
class Engine;
}

namespace tabloom::gui {

struct DialogContext;
struct InputEvent;

// The cell under a window point; the grid's own hit test, given to the
// pick so it does not depend on how the grid is painted.
using CellHitTest = std::function<std::optional<core::CellRef>(float x, float y)>;

// Starts waiting for a selection for `key`; false without a workbook.
bool begin_reference_edit(const engine::Engine& engine, DialogState& dialog, std::string_view key);
// Another widget took the focus: a later selection no longer goes to the field.
void clear_pending_pick(DialogState& dialog);
// Once per frame: a grid selection different from the one last offered is
// written into the waiting field (the last range, or every range for
// "variables", the one field that takes several). Another sheet becoming
// active writes nothing, and several ranges for a one-range field leave the
// text and set `pick.noncontiguous`.
void offer_grid_selection(const engine::Engine& engine, DialogState& dialog);
// The active selection as a field's text: every range or only the last,
// each with its sheet when that is not the sheet picking began on; empty
// without a workbook.
std::string selection_address_text(const engine::Engine& engine, const DialogState& dialog, bool all_ranges);
// An arrow key while the dialog is collapsed onto its reference field:
// moves the grid selection (`selection.move`) and writes it into the field.
// False when the dialog is not collapsed or no workbook is open.
bool move_collapsed_reference(const DialogContext& ctx, DialogState& dialog, int dr, int dc, bool extend, bool jump);
// The label the collapsed bar shows for `key`: the dialog's own reference
// field's, else the fixed label of the goal-seek, Solver and analysis
// ranges, else the key itself.
std::string reference_field_label(const DialogState& dialog, std::string_view key);
// Whether a pointer event goes to the grid while the dialog is open: only
// while a field waits for a pick and the pointer is outside the window.
bool dialog_lets_grid_pointer(const DialogState& dialog, const InputEvent& e);
// The header line under a window point: rows (true) or columns and the
// line's index; with `clamp`, the nearest line of the band the pointer left.
using LineHitTest = std::function<std::optional<std::pair<bool, std::uint32_t>>(float x, float y, std::optional<bool> clamp_to)>;
// A press or drag on the grid while picking selects the cells under it, or
// the whole rows or columns of the headers it began on.
void pick_pointer_input(const DialogContext& ctx, const InputEvent& e, const CellHitTest& hit,
                        const LineHitTest& lines = {});
// An arrow key while a field's collapsed bar waits on the grid: the
// selection moves (Shift extends, Ctrl jumps) and the field follows; true when taken.
bool pick_key_input(const DialogContext& ctx, const InputEvent& e);
// F4 on a reference text with the cursor at character `cursor`: each corner
// of the reference under it steps to its next anchoring ($A$1 → A$1 → $A1 →
// A1 → $A$1); the new text and the cursor after the reference, or none when
// the cursor is outside every reference.
std::optional<std::pair<std::string, std::size_t>> cycle_reference_text(std::string_view text, std::size_t cursor);
// F4 while a field waits for a pick (its collapsed bar or the field itself):
// the field's reference under `pick.cursor` is rewritten; false when
// nothing changed.
bool cycle_picked_reference(DialogState& dialog);
// Puts back the selection from before the first pick; false (with a
// message) when the workbook or sheet it began on is gone, and the command
// must not run. A refusal because another workbook is active stays.
bool select_dialog_reference(const DialogContext& ctx, DialogState& dialog);

}  // namespace tabloom::gui
