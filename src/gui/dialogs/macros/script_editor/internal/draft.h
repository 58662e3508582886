// The script editor's draft and the edits of its step array: parameters
// written only where the command's typed parameters name them, steps moved,
// removed and marked as breakpoints, Stop steps, the Repeat and If blocks
// with their defaults, branches and limits, the reference parameters (an A1
// text or an offset from the selection at run start), the five commands the
// step builder edits, the step summaries, and the snapshot that tells
// whether the draft has unsaved changes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace tabloom::gui {
struct DialogState;
struct MacrosDialog;
}

namespace tabloom::gui::script_editor {

using core::json::JsonValue;

// The name a draft has while none was typed, in English (the catalogue's
// key); the draft's snapshot compares it so, in every language.
inline constexpr std::string_view kDefaultScriptName = "My script";
// That name in the interface language: what the name box shows and a save
// stores while no name was typed. A typed name, or one a stored or imported
// script brought, is kept as it is.
std::string default_script_name();
// The text "New script" opens: one cell.set step.
inline constexpr std::string_view kNewScriptTemplate =
    "[\n  {\"command\": \"cell.set\", \"params\": {\"cell\": \"A1\", \"input\": \"Hello\"}}\n]";

// ---- a reply's members ----
std::string text_value(const JsonValue& params, std::string_view key, std::string_view fallback = {});
std::uint64_t index_value(const JsonValue& params, std::string_view key, std::uint64_t fallback = 0);
bool flag_value(const JsonValue& params, std::string_view key);

// ---- the draft ----
std::string script_draft_snapshot(const MacrosDialog& dialog);
void mark_script_draft_saved(MacrosDialog& dialog);
// The Macros dialog owned by `document` has a draft that differs from its baseline.
bool script_draft_is_dirty(const DialogState& dialog, std::uint64_t document);

// ---- step array edits ----
// Sets params[key] when the step has a params object and the step's command
// takes a parameter of that name and type; false (nothing changed) otherwise.
bool set_script_step_param(JsonValue& step, std::string_view key, JsonValue value);
bool delete_script_step(JsonValue& steps, std::size_t index);
bool move_script_step(JsonValue& steps, std::size_t from, std::size_t to);
bool set_step_breakpoint(JsonValue& steps, std::size_t index, bool on);
bool step_has_breakpoint(const JsonValue& step);
std::optional<std::size_t> insert_stop_step(JsonValue& steps, std::size_t selected);
// One Boolean per top-level step, true where it holds a breakpoint.
JsonValue breakpoint_flags(const JsonValue& steps);
// The steps with their breakpoint marks left out: what a run compares.
JsonValue steps_without_breakpoints(const JsonValue& steps);

// ---- the picker's commands ----
std::span<const std::string_view> picker_commands();
bool is_picker_command(std::string_view id);
// What a picked command's step offers besides its cell or range: the
// cell's input (literal or a typed-input token), the rows of values, or a
// switch turned on or off.
enum class PickerForm : std::uint8_t { CellInput, Values, Switch, RangeOnly };
// The form of a picker command; none for another id.
std::optional<PickerForm> picker_form(std::string_view id);
// The default step "Add step" appends; none for another id.
std::optional<JsonValue> script_command_picker(std::string_view id);
// Appends the command's default step (or a block's) and returns its index;
// none when the array is full (10,000 steps) or not an array.
std::optional<std::size_t> append_picker_step(JsonValue& steps, std::string_view id);

// ---- control blocks ----
std::optional<JsonValue> default_control_step(std::string_view kind);
std::optional<std::size_t> append_control_step(JsonValue& steps, std::string_view kind);
JsonValue* control_branch_steps(JsonValue& step, std::string_view branch);
const JsonValue* control_branch_steps(const JsonValue& step, std::string_view branch);
// The Repeat count as shown: 1 when absent, clamped to 1..1000.
std::uint64_t repeat_count_shown(const JsonValue& step);
void set_repeat_count(JsonValue& step, std::int64_t count);
inline constexpr std::array<std::string_view, 8> kIfOperators = {"eq", "ne", "lt", "le", "gt", "ge", "blank", "notBlank"};
bool is_numeric_operator(std::string_view op);
// Writes the operator, and the compare value it needs: none for blank and
// notBlank, a number (0) for the numeric ones when it was not one.
void set_if_operator(JsonValue& step, std::string_view op);
// "text", "number" or "boolean" from the compare value's kind.
std::string if_value_type(const JsonValue& step);
void set_if_value_type(JsonValue& step, std::string_view type);
// True when the If step's Else branch holds something beyond the default step.
bool else_branch_is_edited(const JsonValue& step);
void set_else_branch(JsonValue& step, bool on);
// Nested branch steps, only picker commands: add, replace the command
// (keeping a command the picker does not know), remove.
bool add_branch_step(JsonValue& branch, std::string_view id);
bool replace_branch_command(JsonValue& branch, std::size_t index, std::string_view id);
// Removes a step of the branch named `key` ("body", "then", "else"): a
// Repeat body and a Then branch keep their last step, an Else branch may
// become empty.
bool remove_branch_step(JsonValue& branch, std::string_view key, std::size_t index);
// The command "Add command" appends to branch `key` of the control step at
// `step`: the one last chosen for it in the dialog, "cell.set" at first.
std::string branch_add_choice(const MacrosDialog& dialog, std::size_t step, std::string_view key);
void set_branch_add_choice(MacrosDialog& dialog, std::size_t step, std::string_view key, std::string_view id);

// ---- reference parameters ----
// (row start, column start, row end, column end) of a `$cell` or `$range`
// token; none when the value has another form or an offset is not a 32-bit integer.
std::optional<std::array<std::int32_t, 4>> read_relative_offsets(const JsonValue& value, std::string_view key);
bool is_reference_token(const JsonValue& value, std::string_view key);
// `$cell` for the key "cell", `$range` otherwise; members in name order.
JsonValue reference_token(std::string_view key, const std::array<std::int32_t, 4>& offsets);

// ---- summaries ----
std::string script_step_summary(const JsonValue& step);

}  // namespace tabloom::gui::script_editor
