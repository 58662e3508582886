// Insert Function without the toolkit: the function list built once per
// interface language, filtered as the user types without any engine command,
// and OK's formula start.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::gui {

struct DialogContext;
struct DialogFrame;
struct DialogState;
struct UiState;
struct ViewRow;

// Reads the function list once (the opening is the user's action).
core::Status open_insert_function_dialog(const DialogContext& ctx, const ViewRow& row,
                                         const core::json::JsonValue& params);
core::Result<core::json::JsonValue> confirm_insert_function_dialog(const DialogContext& ctx);

struct FunctionRow {
  std::string name;       // canonical
  std::string shown;      // in the formula language
  std::string category;
  std::string description;  // in the interface language
  std::string lower_shown;
  std::string lower_description;
};
// The list for the interface language, built from the dialog's answer the
// first time it is asked for in that language.
const std::vector<FunctionRow>& insert_function_rows(const UiState& ui, const DialogState& dialog);
// Positions of the rows whose shown name or description holds the search
// text (in any case), in list order, at most 300.
std::vector<std::size_t> filter_function_rows(const std::vector<FunctionRow>& rows, const std::string& search);
// A list entry: the shown name padded with spaces to 18 characters, one
// space, then the category (nothing after the space without one).
std::string function_entry_text(const FunctionRow& row);
// The selected row's syntax in the formula language (its description is the
// row's own, in the interface language).
std::string function_syntax(const UiState& ui, const FunctionRow& row);

// OK: with a row selected, the active cell's editor starts with "=NAME("
// (appended to a formula being typed). Nothing is selected: nothing starts.
core::Result<core::json::JsonValue> insert_function_ok(const DialogContext& ctx, DialogState& dialog);

}  // namespace tabloom::gui
