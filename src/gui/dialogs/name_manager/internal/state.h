// Name Manager and Paste Name: the workbook's defined names as
// `formulas.nameManager` lists them, asked once per workbook revision
// rather than every frame; New, Edit and Delete; inserting a name into the
// formula being edited.
#pragma once

#include <optional>
#include <string>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::engine {
class Engine;
}

namespace tabloom::gui {

class AppCommands;
struct DialogContext;
struct DialogFrame;
struct ViewRow;

// The list (an array; empty when the command fails), cached by document and revision.
const core::json::JsonValue& defined_name_list(engine::Engine& engine);
// "Name", or "Name  (Sheet1)" for a sheet-level name.
std::string paste_name_caption(const core::json::JsonValue& entry);
// The text Paste Name inserts for an entry: a sheet-level name used from
// another sheet is qualified with its sheet, so it refers to the same name.
std::string paste_name_text(const engine::Engine& engine, const core::json::JsonValue& entry);
// Inserts the text at the caret of the open editor, or starts editing the
// active cell's formula with it.
void insert_name_into_formula(const DialogContext& ctx, const std::string& name);
// The defineName opener params for editing an entry.
core::json::JsonValue edit_name_params(const core::json::JsonValue& entry);
// Deletes an entry's name in its own scope.
void delete_defined_name(AppCommands& commands, const core::json::JsonValue& entry);

core::Status open_name_list_dialog(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue& params);

}  // namespace tabloom::gui
