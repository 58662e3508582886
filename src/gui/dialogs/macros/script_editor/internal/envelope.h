// The script's text form: the JSON envelope a script travels in (pasted,
// loaded, copied out of the saved-script list) with its reader, writer and
// the checks both apply; the object of typed inputs the editor builds one
// input at a time; and the parser of one typed value. The limits are the
// engine's own and must stay equal to them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::gui::script_editor {

inline constexpr std::size_t kMaxScriptJsonBytes = 1'048'576;
// How deep an imported text may nest before it is parsed at all.
inline constexpr int kMaxImportDepth = 64;
inline constexpr std::size_t kMaxScriptNameBytes = 128;
inline constexpr std::size_t kMaxScriptSteps = 10'000;
inline constexpr std::size_t kMaxDescriptionBytes = 512;
inline constexpr std::size_t kMaxTypedInputs = 32;
inline constexpr std::size_t kMaxTypedInputBytes = 65'536;
inline constexpr std::uint64_t kMaxRepeatCount = 1'000;
inline constexpr std::uint64_t kMaxExpandedCommands = 10'000;

struct ImportedScript {
  std::string name;
  std::string description;
  std::optional<std::string> shortcut;
  core::json::JsonValue commands;  // the array as read
};

// Envelope or bare-array text; a bare array takes `default_name`. The text
// is refused over 1 MiB or nested deeper than 64 levels before it is parsed.
core::Result<ImportedScript> import_script_json(std::string_view text, std::string_view default_name);
// The envelope, pretty-printed with the members of every object in name order.
core::Result<std::string> export_script_json(std::string_view name, const core::json::JsonValue& commands,
                                             std::string_view description,
                                             const std::optional<std::string>& shortcut);

// Each: none, or the sentence the user is told.
std::optional<std::string> validate_script_name(std::string_view name);
std::optional<std::string> validate_script_commands(const core::json::JsonValue& commands);
std::optional<std::string> validate_script_metadata(std::string_view description,
                                                    const std::optional<std::string>& shortcut);
// Repeat blocks: counts of 1 to 1,000, each expanding to at most 10,000 commands.
std::optional<std::string> validate_repeat_limits(const core::json::JsonValue& commands);

// "text", "number", "boolean" or "JSON"; a number is held as a float (3 is written 3.0).
core::Result<core::json::JsonValue> parse_typed_input_value(std::string_view type, std::string_view text);
// Adds or replaces one input of the typed-input JSON text; the new text.
core::Result<std::string> validate_typed_inputs(std::string_view inputs_text, std::string_view name,
                                                std::string_view type, std::string_view value_text);

// Pretty JSON with every object's members in name order (two spaces a level).
std::string pretty_sorted(core::json::JsonValue value);
// The deepest nesting of brackets outside strings, counted without parsing;
// stops counting once `limit` is passed.
int json_nesting_depth(std::string_view text, int limit);

}  // namespace tabloom::gui::script_editor
