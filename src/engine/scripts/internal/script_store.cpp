// Saving, reading and listing native scripts. Both stores are workbook
// content: saving goes through one edit, so undo restores them together.
#include "engine/scripts/internal/script_store.h"

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/file/internal/json_store.h"
#include "engine/internal/args.h"
#include "engine/script_shortcuts.h"
#include "engine/scripts/internal/script_steps.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Keeps each script's steps in one workbook JSON object and its description and shortcut in
// another, both keyed by script name. Saving checks the whole request first and then writes both
// objects inside a single edit, while reading and listing join the two by name. Metadata is read
// leniently: a missing entry, an entry that is not an object or a member of the wrong type reads
// as no shortcut or an empty description. A new shortcut must pass a form check and then a
// uniqueness check, but one that repeats the stored text exactly skips both.
std::optional<std::string> stored_shortcut(const JsonValue& metadata, std::string_view name) {
  const JsonValue* entry = metadata.is_object() ? metadata.find(name) : nullptr;
  const JsonValue* shortcut = entry != nullptr && entry->is_object() ? entry->find("shortcut") : nullptr;
  if (shortcut == nullptr || !shortcut->is_string()) return std::nullopt;
  return shortcut->as_string();
}

std::string stored_description(const JsonValue& metadata, std::string_view name) {
  const JsonValue* entry = metadata.is_object() ? metadata.find(name) : nullptr;
  const JsonValue* description = entry != nullptr && entry->is_object() ? entry->find("description") : nullptr;
  return description != nullptr && description->is_string() ? description->as_string() : std::string();
}

// Works on its own copy, so the caller still has to write the result back. A store value that is
// not an object is replaced by an empty one, and ordering runs after the insert so that the new
// key is sorted too.
JsonValue with_member(JsonValue object, const std::string& key, JsonValue value) {
  if (!object.is_object()) object = JsonValue::object();
  object.set(key, std::move(value));
  object.order_keys_deep();
  return object;
}

}  // namespace

// The limit counts bytes, so 64 two-byte letters already fill it. White space around a name is
// accepted and kept, and a name of nothing but white space is refused. "(VBA)" is reserved because
// list_scripts uses it for the entry of the VBA project.
bool is_valid_script_name(std::string_view name) {
  return !core::trim_white_space(name).empty() && name.size() <= kMaxScriptNameBytes && !core::has_control_character(name) &&
         name != "(VBA)";
}

// The result holds a description if one was given, even an empty one, but a shortcut only if it is
// not blank. An omitted and a blank shortcut therefore look the same here, and new_script goes
// back to the request to tell them apart.
CommandResult<JsonValue> parse_script_metadata(const JsonValue& params, std::string_view command,
                                               const std::optional<std::string>& saved_shortcut) {
  const JsonValue* description = params.is_object() ? params.find("description") : nullptr;
  const JsonValue* shortcut = params.is_object() ? params.find("shortcut") : nullptr;
  if ((description != nullptr && !description->is_string()) || (shortcut != nullptr && !shortcut->is_string()))
    return CommandError::invalid_params(command, "description and shortcut must be strings when provided");
  const std::string text = description != nullptr ? description->as_string() : std::string();
  if (text.size() > kMaxScriptDescriptionBytes || core::has_control_character(text))
    return CommandError::invalid_params(command,
                                        "description must be at most 512 bytes and contain no control characters");
  const std::string given = shortcut != nullptr ? shortcut->as_string() : std::string();
  const std::string normalised = core::to_ascii_upper(core::trim_white_space(given));
  // Compares the raw text, not the normalised one. A stored shortcut that fails the rules below
  // can thus be saved again byte for byte, while a stored "CTRL+SHIFT+M" sent back as
  // "Ctrl+Shift+M" goes through the checks.
  const bool unchanged = saved_shortcut && shortcut != nullptr && given == *saved_shortcut;
  if (!normalised.empty() && !unchanged) {
    // Eleven prefix characters plus one letter make 12. The size test has to come first, since it
    // is what makes index 11 valid here and in the reserved-letter test below.
    const bool form = normalised.size() == 12 && normalised.compare(0, 11, "CTRL+SHIFT+") == 0 &&
                      normalised[11] >= 'A' && normalised[11] <= 'Z';
    if (!form)
      return CommandError::invalid_params(command, "Shortcut must use Ctrl+Shift+letter, for example Ctrl+Shift+M.");
    if (std::string_view("EFGHJKLRU").find(normalised[11]) != std::string_view::npos)
      return CommandError::invalid_params(command,
                                          "that shortcut is reserved by an existing YXO Sheets or spreadsheet command");
  }
  JsonValue metadata = JsonValue::object();
  if (description != nullptr) metadata.set("description", text);
  // An unchanged shortcut keeps its stored spelling; otherwise " ctrl+shift+m " is saved as
  // "CTRL+SHIFT+M".
  if (shortcut != nullptr && !normalised.empty()) metadata.set("shortcut", unchanged ? given : normalised);
  return metadata;
}

CommandStatus check_shortcut_unique(const model::Workbook& workbook, std::string_view name,
                                    const std::optional<std::string>& shortcut, std::string_view command) {
  if (!shortcut) return CommandOk{};
  const JsonValue metadata = read_json_store_object(workbook, kScriptMetadataStore);
  for (const JsonValue::Member& m : metadata.members()) {
    // Without this skip, saving a script again would clash with its own stored entry.
    if (core::equals_ascii_ci(m.first, name)) continue;
    const std::optional<std::string> other = stored_shortcut(metadata, m.first);
    // Stored text may have kept an older spelling, so case is ignored here.
    if (other && core::equals_ascii_ci(*other, *shortcut))
      return CommandError::invalid_params(command, "another saved macro already uses this shortcut");
  }
  return CommandOk{};
}

std::string script_chord_text(std::string_view key_name) { return "CTRL+SHIFT+" + std::string(key_name); }

// Expects an entry holding both name and shortcut, the shape list_scripts returns. The match is
// exact and case-sensitive, so the chord needs the upper-case form that normalising produces; the
// VBA entry has no shortcut and never matches.
std::optional<std::string> script_name_for_chord(std::string_view chord, const JsonValue& entry) {
  if (!entry.is_object()) return std::nullopt;
  const JsonValue* shortcut = entry.find("shortcut");
  const JsonValue* name = entry.find("name");
  if (shortcut == nullptr || !shortcut->is_string() || shortcut->as_string() != chord) return std::nullopt;
  if (name == nullptr || !name->is_string()) return std::nullopt;
  return name->as_string();
}

CommandResult<JsonValue> new_script(Engine& engine, const JsonValue& params) {
  constexpr std::string_view kCommand = "automate.newScript";
  const std::optional<std::string> name = arg_str(params, "name");
  if (!name) return CommandError::invalid_params(kCommand, "missing `name`");
  if (!is_valid_script_name(*name))
    return CommandError::invalid_params(
        kCommand, "Use a nonempty name of at most 128 bytes without control characters; (VBA) is reserved.");
  const JsonValue* given = params.find("commands");
  const JsonValue commands = given != nullptr ? *given : JsonValue::array();
  if (!commands.is_array()) return CommandError::invalid_params(kCommand, "`commands` must be an array");
  // Counts top-level steps, so a Repeat block is one step whatever its body holds. The size limit
  // below can bite first: 10000 steps fit in 1 MiB only if they average about 104 bytes of JSON.
  if (commands.items().size() > kMaxScriptSteps)
    return CommandError::invalid_params(kCommand, "a recorded script may contain at most 10000 steps");
  if (core::json::to_string(commands).size() > kMaxScriptJsonBytes)
    return CommandError::invalid_params(kCommand, "Script JSON exceeds the 1 MiB limit.");
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const JsonValue old_metadata = read_json_store_object(*doc->workbook, kScriptMetadataStore);
  const std::optional<std::string> saved = stored_shortcut(old_metadata, *name);
  YXO_CMD_ASSIGN_OR_RETURN(const JsonValue metadata, parse_script_metadata(params, kCommand, saved));
  const JsonValue* shortcut_given = params.find("shortcut");
  const std::optional<std::string> new_shortcut =
      metadata.find("shortcut") != nullptr ? std::optional<std::string>(metadata.find("shortcut")->as_string())
                                           : std::nullopt;
  const bool unchanged = saved && shortcut_given != nullptr && shortcut_given->is_string() &&
                         shortcut_given->as_string() == *saved;
  // Reached before the edit starts, so a clash leaves the workbook untouched. With no shortcut to
  // save, the check passes at once.
  if (!unchanged) YXO_CMD_TRY(check_shortcut_unique(*doc->workbook, *name, new_shortcut, kCommand));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    write_json_store(ctx.workbook, kScriptsStore,
                     with_member(read_json_store_object(ctx.workbook, kScriptsStore), *name, commands));
    // Read again from the edit's own workbook rather than reusing the copy made for the checks.
    const JsonValue before = read_json_store_object(ctx.workbook, kScriptMetadataStore);
    const JsonValue* description = metadata.find("description");
    // Built from nothing, so an old entry's members other than description and shortcut are not
    // carried over.
    JsonValue entry = JsonValue::object();
    entry.set("description", description != nullptr ? description->as_string() : stored_description(before, *name));
    // An omitted shortcut keeps the stored one, a blank one removes it and any other replaces it.
    // The description works alike: omitted keeps, empty clears.
    const std::optional<std::string> shortcut = shortcut_given != nullptr ? new_shortcut : stored_shortcut(before, *name);
    if (shortcut) entry.set("shortcut", *shortcut);
    write_json_store(ctx.workbook, kScriptMetadataStore, with_member(before, *name, std::move(entry)));
    JsonValue reply = JsonValue::object();
    reply.set("name", *name);
    return reply;
  });
}

CommandResult<JsonValue> get_script(Engine& engine, const JsonValue& params) {
  constexpr std::string_view kCommand = "automate.getScript";
  const std::optional<std::string> name = arg_str(params, "name");
  if (!name) return CommandError::invalid_params(kCommand, "missing `name`");
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const JsonValue scripts = read_json_store(*doc->workbook, kScriptsStore);
  const JsonValue* steps = scripts.is_object() ? scripts.find(*name) : nullptr;
  // A stored value that is not an array gets the same answer as a missing script, although
  // list_scripts still shows it, with 0 steps.
  if (steps == nullptr || !steps->is_array()) return CommandError::invalid_params(kCommand, "No such native script.");
  const JsonValue metadata = read_json_store(*doc->workbook, kScriptMetadataStore);
  const std::optional<std::string> shortcut = stored_shortcut(metadata, *name);
  JsonValue reply = JsonValue::object();
  reply.set("commands", *steps);
  reply.set("description", stored_description(metadata, *name));
  reply.set("kind", "native");
  reply.set("name", *name);
  // Present in each reply, as null when there is no shortcut; list_scripts leaves the member out
  // instead.
  reply.set("shortcut", shortcut ? JsonValue(*shortcut) : JsonValue());
  return reply;
}

CommandResult<JsonValue> list_scripts(Engine& engine, const JsonValue& /*params*/) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const JsonValue scripts = read_json_store(*doc->workbook, kScriptsStore);
  const JsonValue metadata = read_json_store(*doc->workbook, kScriptMetadataStore);
  JsonValue list = JsonValue::array();
  if (scripts.is_object()) {
    // Sorting a copy gives a listing order that does not depend on how the store was written, and
    // leaves the store alone.
    JsonValue sorted = scripts;
    sorted.order_keys_deep();
    for (const JsonValue::Member& m : sorted.members()) {
      JsonValue entry = JsonValue::object();
      entry.set("description", stored_description(metadata, m.first));
      entry.set("name", m.first);
      if (const std::optional<std::string> shortcut = stored_shortcut(metadata, m.first)) entry.set("shortcut", *shortcut);
      entry.set("steps", static_cast<std::uint64_t>(m.second.is_array() ? m.second.items().size() : 0));
      list.push_back(std::move(entry));
    }
  }
  if (doc->workbook->vba_project) {
    JsonValue entry = JsonValue::object();
    entry.set("executed", false);
    entry.set("kind", "vba");
    entry.set("name", "(VBA)");
    entry.set("size", static_cast<std::uint64_t>(doc->workbook->vba_project->size()));
    entry.set("steps", 0);
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace tabloom::engine
