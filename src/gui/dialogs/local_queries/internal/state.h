// The local data query editor without the toolkit: its fields, the step
// builder, the saved queries, and each button's command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::gui {

class GuiApp;
struct DialogFrame;
struct DialogState;
struct ViewRow;

// Opens on "Query1", the active sheet for both sheets, the data block
// around the selection and "J1".
core::Status open_local_queries_dialog(GuiApp& app, const ViewRow& row, const core::json::JsonValue& params);
// OK from the control channel: Preview.
core::Result<core::json::JsonValue> confirm_local_queries_dialog(GuiApp& app);

struct QueryOption {
  std::string_view value;
  std::string_view label;
};
// The choices of `operation`, `direction`, `comparison` and `valueType`.
const std::vector<QueryOption>& query_options(std::string_view key);
inline constexpr std::size_t kMaxQuerySteps = 64;

// The step list and its rows ("1. Trim spaces Name").
std::vector<core::json::JsonValue> query_steps(const DialogState& dialog);
std::string query_step_text(std::size_t index, const core::json::JsonValue& step);
// The builder's step; none (with the dialog's error set) when its typed
// value cannot be read.
std::optional<core::json::JsonValue> built_query_step(DialogState& dialog);
// Adds the built step (at most 64); false when none was built.
bool add_query_step(DialogState& dialog);
void remove_query_step(DialogState& dialog, std::size_t index);
// {sourceSheet, range, destinationSheet, at, steps}.
core::json::JsonValue query_definition(const DialogState& dialog);

// The saved query names, read once per (document, revision).
const std::vector<std::string>& saved_query_names(GuiApp& app);
// Loads a saved query's definition into the fields.
void load_saved_query(GuiApp& app, DialogState& dialog, const std::string& name);

// The buttons. A failure goes to the dialog's error line; an answer to its
// result. Refresh over occupied cells asks first ("…Replace them?") and
// sends `replace` only through `query_refresh_replace`.
core::Result<core::json::JsonValue> query_preview(GuiApp& app, DialogState& dialog);
core::Result<core::json::JsonValue> query_save(GuiApp& app, DialogState& dialog);
core::Result<core::json::JsonValue> query_refresh(GuiApp& app, DialogState& dialog);
core::Result<core::json::JsonValue> query_refresh_replace(GuiApp& app, DialogState& dialog);
core::Result<core::json::JsonValue> query_delete(GuiApp& app, DialogState& dialog);
// "The output of {name} would overwrite existing cells. Replace them?" while asked.
std::optional<std::string> query_replace_question(const DialogState& dialog);

}  // namespace tabloom::gui
