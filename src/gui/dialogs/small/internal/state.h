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

core::Status open_small_dialog(GuiApp& app, const ViewRow& row, const core::json::JsonValue& params);
void draw_small_dialog(DialogFrame& frame);
// Data Validation's body: the form rebuilt for the chosen type and operator.
void draw_data_validation(DialogFrame& frame);

}  // namespace tabloom::gui
