// The local data query editor without the toolkit: its fields, the step
// builder, the saved queries, and each button's command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "gui/views/internal/dialog_model.h"

namespace tabloom::gui {

class AppCommands;
struct DialogContext;
struct DialogFrame;
struct DialogState;
struct ViewRow;

// The editor's state: the query's fields, its steps as `data.queryPreview`
// takes them, and the step builder's values, which stay absent until the
// body draws their rows (a choice then holds its first option) or a caller
// sets them.
struct LocalQueriesDialog final : DialogModelOf<LocalQueriesDialog> {
  std::string name = "Query1";
  std::string source_sheet;
  std::string range;
  std::string destination_sheet;
  std::string at = "J1";
  std::vector<core::json::JsonValue> steps;
  std::optional<std::string> operation;
  std::optional<std::string> columns;  // names separated by commas
  std::optional<std::string> column;
  std::optional<std::string> rename_to;
  std::optional<std::string> direction;
  std::optional<std::string> comparison;
  std::optional<std::string> match_value;
  std::optional<std::string> value_type;
  std::optional<std::string> replacement;
  std::optional<std::string> error;  // the last button's failure, as the user is told it
  std::optional<bool> ask_replace;   // Refresh asked before writing over cells
  template <typename V>
  void visit(V&& v) {
    v("name", name);
    v("sourceSheet", source_sheet);
    v("range", range);
    v("destinationSheet", destination_sheet);
    v("at", at);
    v("steps", steps);
    v("operation", operation);
    v("columns", columns);
    v("column", column);
    v("renameTo", rename_to);
    v("direction", direction);
    v("comparison", comparison);
    v("matchValue", match_value);
    v("valueType", value_type);
    v("replacement", replacement);
    v("error", error);
    v("askReplace", ask_replace);
  }
};

// Opens on "Query1", the active sheet for both sheets, the data block
// around the selection and "J1"; the opener's values (but `name`, the
// dialog's id) replace those the dialog holds.
core::Status open_local_queries_dialog(const DialogContext& ctx, const ViewRow& row,
                                       const core::json::JsonValue& params);
// The editor's state when `dialog` is the editor.
LocalQueriesDialog* local_queries_of(DialogState& dialog);
const LocalQueriesDialog* local_queries_of(const DialogState& dialog);
// OK from the control channel: Preview.
core::Result<core::json::JsonValue> confirm_local_queries_dialog(const DialogContext& ctx);

struct QueryOption {
  std::string_view value;
  std::string_view label;  // the catalogue's key of what the list shows
};
// The choices of `operation`, `direction`, `comparison` and `valueType`.
const std::vector<QueryOption>& query_options(std::string_view key);
inline constexpr std::size_t kMaxQuerySteps = 64;

// A row of the step list as a template of the catalogue and the values it
// is filled with: the step's number and the columns it names, which are
// the user's and never translated.
struct QueryStepWords {
  std::string_view key;  // "{step}. Trim spaces {columns}"
  std::vector<std::pair<std::string, std::string>> values;
};
QueryStepWords query_step_words(std::size_t index, const core::json::JsonValue& step);
// The row in English ("1. Trim spaces Name").
std::string query_step_text(std::size_t index, const core::json::JsonValue& step);
// What a button's answer says when it holds no rows to preview: the
// catalogue's key ("Query saved. Refresh it to load the output.").
std::string_view query_answer_key(const core::json::JsonValue& answer);
// The message the builder leaves when its typed value cannot be read.
inline constexpr std::string_view kQueryValueRefused = "Enter a valid value for the selected type.";
// The builder's step; none (with the dialog's error set) when its typed
// value cannot be read.
std::optional<core::json::JsonValue> built_query_step(LocalQueriesDialog& query);
// Adds the built step (at most 64); false when none was built. Adding or
// removing a step drops the last answer.
bool add_query_step(DialogState& dialog);
void remove_query_step(DialogState& dialog, std::size_t index);
// {sourceSheet, range, destinationSheet, at, steps}.
core::json::JsonValue query_definition(const LocalQueriesDialog& query);

// The saved query names, read once per (document, revision).
const std::vector<std::string>& saved_query_names(const DialogContext& ctx);
// Loads a saved query's definition into the fields.
void load_saved_query(const DialogContext& ctx, DialogState& dialog, const std::string& name);

// The buttons. A failure goes to the dialog's error line; an answer to its
// result. Refresh over occupied cells asks first ("…Replace them?") and
// sends `replace` only through `query_refresh_replace`.
core::Result<core::json::JsonValue> query_preview(AppCommands& commands, DialogState& dialog);
core::Result<core::json::JsonValue> query_save(AppCommands& commands, DialogState& dialog);
core::Result<core::json::JsonValue> query_refresh(AppCommands& commands, DialogState& dialog);
core::Result<core::json::JsonValue> query_refresh_replace(AppCommands& commands, DialogState& dialog);
core::Result<core::json::JsonValue> query_delete(AppCommands& commands, DialogState& dialog);
// "The output of {name} would overwrite existing cells. Replace them?" while asked.
std::optional<std::string> query_replace_question(const DialogState& dialog);

}  // namespace tabloom::gui
