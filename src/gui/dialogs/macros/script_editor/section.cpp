// The script section's actions, its one command a frame, and the saving of
// a draft when its workbook closes.
#include "gui/dialogs/macros/script_editor/internal/section.h"

#include <algorithm>

#include "core/unicode.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "gui/app/internal/app.h"
#include "gui/dialogs/macros/script_editor/internal/draft.h"
#include "gui/dialogs/macros/script_editor/internal/envelope.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui::script_editor {

namespace {

constexpr std::string_view kRun = "automate.runScript";
constexpr std::string_view kValidate = "automate.validateScript";
// Password-like typed inputs, kept out of the shown typed-input text.
constexpr std::string_view kPasswordInputs = "scriptPasswordInputs";
constexpr std::string_view kPasswordValue = "scriptNewInputPassword";

void erase_draft_key(JsonValue& o, std::string_view key) {
  if (!o.is_object()) return;
  std::erase_if(o.members(), [key](const JsonValue::Member& m) { return m.first == key; });
}

std::string name_field(const JsonValue& p) { return text_value(p, "scriptName", kDefaultScriptName); }

std::uint64_t draft_active_id(const GuiApp& app) {
  const engine::Document* doc = app.engine.active_document();
  return doc != nullptr ? doc->id : 0;
}

void write_steps(JsonValue& p, const JsonValue& steps) {
  JsonValue sorted = steps;
  sorted.order_keys_deep();
  std::string text = core::json::to_string(sorted, core::json::Layout::Pretty, 2);
  p.set("scriptEditor", text.empty() ? std::string("[]") : std::move(text));
}

void drop_results(JsonValue& p, bool watches) {
  erase_draft_key(p, "scriptEffects");
  erase_draft_key(p, "scriptEffectsOwnerUid");
  erase_draft_key(p, "scriptEffectsRevision");
  if (watches) erase_draft_key(p, "scriptWatchResults");
}

std::optional<std::uint64_t> unsigned_member(const JsonValue& o, std::string_view key) {
  const JsonValue* v = o.is_object() ? o.find(key) : nullptr;
  if (v == nullptr || !v->is_number()) return std::nullopt;
  const core::json::Number& n = v->as_number();
  if (n.kind == core::json::Number::Kind::U64) return n.u;
  if (n.kind == core::json::Number::Kind::I64 && n.i >= 0) return static_cast<std::uint64_t>(n.i);
  return std::nullopt;
}

// The typed inputs a run receives: the shown text and the password inputs.
JsonValue run_inputs(const JsonValue& p) {
  core::Result<JsonValue> parsed = core::json::parse(text_value(p, "scriptInputJson", "{}"));
  if (!parsed.ok()) return JsonValue();
  JsonValue inputs = std::move(parsed).value();
  const JsonValue* secret = p.find(kPasswordInputs);
  if (inputs.is_object() && secret != nullptr && secret->is_object()) {
    for (const JsonValue::Member& m : secret->members()) inputs.set(m.first, m.second);
  }
  return inputs;
}

JsonValue watch_list(const JsonValue& p) {
  const std::string text = text_value(p, "scriptWatchInput");
  JsonValue out = JsonValue::array();
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') continue;
    const std::string_view part = core::trim_white_space(std::string_view(text).substr(start, i - start));
    if (!part.empty() && out.items().size() < 33) out.push_back(part);
    start = i + 1;
  }
  return out;
}

void load_draft(DialogState& d, std::string name, std::string description, std::string shortcut, std::string text) {
  JsonValue& p = d.values;
  drop_results(p, false);
  p.set("scriptName", std::move(name));
  p.set("scriptDescription", std::move(description));
  p.set("scriptShortcut", std::move(shortcut));
  p.set("scriptEditor", std::move(text));
  p.set("scriptSelectedStep", 0);
  erase_draft_key(p, "deleteScript");
  erase_draft_key(p, "scriptConfirmReplace");
  mark_script_draft_saved(p);
}

void new_script_now(DialogState& d) {
  JsonValue& p = d.values;
  drop_results(p, false);
  p.set("scriptEditor", kNewScriptTemplate);
  p.set("scriptSelectedStep", 0);
  p.set("scriptBuilderCommand", "cell.set");
  erase_draft_key(p, "deleteScript");
  erase_draft_key(p, "scriptConfirmReplace");
  mark_script_draft_saved(p);
}

void edit_script_now(GuiApp& app, DialogState& d, std::string_view name) {
  JsonValue q = JsonValue::object();
  q.set("name", name);
  core::Result<JsonValue> got = app.run_engine_command("automate.getScript", std::move(q));
  if (!got.ok()) {
    d.values.set("scriptStatus", got.error());
    return;
  }
  const JsonValue& reply = got.value();
  const JsonValue* commands = reply.find("commands");
  load_draft(d, std::string(name), text_value(reply, "description"), text_value(reply, "shortcut"),
             pretty_sorted(commands != nullptr ? *commands : JsonValue()));
}

bool draft_dirty(const GuiApp& app, const DialogState& d) {
  return script_draft_is_dirty(d, index_value(d.values, "scriptOwnerUid", draft_active_id(app)));
}

// The saved script's steps as the debugger compares them with the draft's.
std::optional<std::string> saved_steps_text(GuiApp& app, std::string_view name) {
  JsonValue q = JsonValue::object();
  q.set("name", name);
  core::Result<JsonValue> got = app.run_engine_command("automate.getScript", std::move(q));
  if (!got.ok()) return std::nullopt;
  const JsonValue* commands = got.value().find("commands");
  if (commands == nullptr) return std::nullopt;
  return core::json::to_string(steps_without_breakpoints(*commands));
}

JsonValue newscript_params(const ImportedScript& s, const JsonValue& p) {
  JsonValue params = JsonValue::object();
  params.set("commands", s.commands);
  params.set("description", !s.description.empty() ? s.description : text_value(p, "scriptDescription"));
  params.set("name", s.name);
  params.set("shortcut", s.shortcut ? *s.shortcut : text_value(p, "scriptShortcut"));
  return params;
}

}  // namespace

const ParsedDraft& parsed_draft(std::string_view text) {
  static thread_local ParsedDraft cache;
  static thread_local bool filled = false;
  if (filled && cache.text == text) return cache;
  filled = true;
  cache = ParsedDraft{};
  cache.text = std::string(text);
  if (text.size() <= kMaxScriptJsonBytes && json_nesting_depth(text, kMaxImportDepth) <= kMaxImportDepth) {
    core::Result<JsonValue> parsed = core::json::parse(text);
    if (parsed.ok() && parsed.value().is_array()) {
      cache.is_array = true;
      cache.steps = std::move(parsed).value();
      cache.rows.reserve(cache.steps.items().size());
      std::size_t n = 0;
      for (const JsonValue& step : cache.steps.items()) {
        std::string row = step_has_breakpoint(step) ? "\xE2\x97\x8F " : "";
        row += std::to_string(++n) + ". " + script_step_summary(step);
        cache.rows.push_back(std::move(row));
      }
    }
  }
  return cache;
}

const std::vector<PickerChoice>& picker_choices(GuiApp& app) {
  static thread_local std::vector<PickerChoice> cache;
  static thread_local std::optional<std::pair<std::uint64_t, std::uint64_t>> key;
  const engine::Document* doc = app.engine.active_document();
  const std::pair<std::uint64_t, std::uint64_t> now{doc != nullptr ? doc->id : 0, doc != nullptr ? doc->revision : 0};
  if (key == now) return cache;
  key = now;
  cache.clear();
  const std::vector<engine::CommandInfo> infos = engine::list_command_infos(app.engine);
  for (std::string_view id : picker_commands()) {
    for (const engine::CommandInfo& info : infos) {
      if (info.id == id) cache.push_back({info.id, info.label, info.enabled});
    }
  }
  return cache;
}

void start_script_section(GuiApp& app, DialogState& d) {
  if (d.values.find("scriptOwnerUid") == nullptr) d.values.set("scriptOwnerUid", draft_active_id(app));
  core::Result<JsonValue> listing = app.run_engine_command("view.macros", JsonValue::object());
  if (listing.ok()) d.result = std::move(listing).value();
}

void refresh_script_list(GuiApp& app, DialogState& d) {
  core::Result<JsonValue> listing = app.run_engine_command("view.macros", JsonValue::object());
  if (listing.ok()) {
    d.result = std::move(listing).value();
    return;
  }
  // The rows stay as they were: a refresh that failed says so.
  d.values.set("scriptStatus", "Could not refresh the script list: " + listing.error());
}

std::vector<std::string> listed_script_names(const DialogState& d) {
  std::vector<std::string> out;
  if (!d.result) return out;
  const JsonValue* list = d.result->is_array() ? &*d.result : d.result->find("scripts");
  if (list == nullptr || !list->is_array()) return out;
  for (const JsonValue& e : list->items()) {
    if (!e.is_object() || text_value(e, "kind") == "vba") continue;
    const JsonValue* name = e.find("name");
    if (name != nullptr && name->is_string()) out.push_back(name->as_string());
  }
  return out;
}

void press_record(GuiApp&, DialogState& d, Pending& pending) {
  JsonValue params = JsonValue::object();
  params.set("description", text_value(d.values, "scriptDescription"));
  params.set("name", name_field(d.values));
  params.set("shortcut", text_value(d.values, "scriptShortcut"));
  pending = PendingScriptCommand{"automate.recordActions", std::move(params)};
}

void press_new_script(GuiApp& app, DialogState& d) {
  if (draft_dirty(app, d)) {
    JsonValue ask = JsonValue::object();
    ask.set("action", "new");
    d.values.set("scriptConfirmReplace", std::move(ask));
    return;
  }
  new_script_now(d);
}

void press_edit_script(GuiApp& app, DialogState& d, std::string_view name) {
  if (draft_dirty(app, d)) {
    JsonValue ask = JsonValue::object();
    ask.set("action", "edit");
    ask.set("name", name);
    d.values.set("scriptConfirmReplace", std::move(ask));
    return;
  }
  edit_script_now(app, d, name);
}

void answer_replace_draft(GuiApp& app, DialogState& d, bool replace) {
  const JsonValue* ask = d.values.find("scriptConfirmReplace");
  if (ask == nullptr || !ask->is_object()) return;
  const std::string action = text_value(*ask, "action");
  const std::string name = text_value(*ask, "name");
  erase_draft_key(d.values, "scriptConfirmReplace");
  if (!replace) return;
  if (action == "new") new_script_now(d);
  if (action == "edit") edit_script_now(app, d, name);
}

void press_copy_json(GuiApp& app, DialogState& d, std::string_view name) {
  JsonValue q = JsonValue::object();
  q.set("name", name);
  core::Result<JsonValue> got = app.run_engine_command("automate.getScript", std::move(q));
  if (!got.ok()) {
    d.values.set("scriptStatus", got.error());
    return;
  }
  const JsonValue& reply = got.value();
  const JsonValue* commands = reply.find("commands");
  const JsonValue* shortcut = reply.find("shortcut");
  core::Result<std::string> text = export_script_json(
      name, commands != nullptr ? *commands : JsonValue(), text_value(reply, "description"),
      shortcut != nullptr && shortcut->is_string() ? std::optional<std::string>(shortcut->as_string()) : std::nullopt);
  if (!text.ok()) {
    d.values.set("scriptStatus", text.error());
    return;
  }
  if (app.host.set_clipboard_plain) app.host.set_clipboard_plain(text.value());
  d.values.set("scriptStatus", "Copied " + std::string(name) + " as YXO script JSON.");
}

void press_validate(DialogState&, std::string_view name, Pending& pending) {
  JsonValue params = JsonValue::object();
  params.set("name", name);
  pending = PendingScriptCommand{std::string(kValidate), std::move(params)};
}

void press_run(DialogState&, std::string_view name, Pending& pending) {
  JsonValue params = JsonValue::object();
  params.set("atomic", true);
  params.set("name", name);
  pending = PendingScriptCommand{std::string(kRun), std::move(params)};
}

void press_delete(DialogState& d, std::string_view name) { d.values.set("deleteScript", name); }

void answer_delete(DialogState& d, bool confirm, Pending& pending) {
  const std::string name = text_value(d.values, "deleteScript");
  erase_draft_key(d.values, "deleteScript");
  if (!confirm || name.empty()) return;
  JsonValue params = JsonValue::object();
  params.set("name", name);
  pending = PendingScriptCommand{"automate.deleteScript", std::move(params)};
}

void press_load_import(DialogState& d) {
  JsonValue& p = d.values;
  core::Result<ImportedScript> s = import_script_json(text_value(p, "scriptImportJson"), name_field(p));
  if (!s.ok()) {
    p.set("scriptStatus", s.error());
    return;
  }
  drop_results(p, true);
  p.set("scriptName", s.value().name);
  p.set("scriptDescription", s.value().description);
  p.set("scriptShortcut", s.value().shortcut.value_or(""));
  p.set("scriptEditor", pretty_sorted(s.value().commands));
  p.set("scriptSelectedStep", 0);
  p.set("scriptStatus", "Loaded JSON into the editor. Save script to store it; nothing was executed.");
}

void edit_draft_text(DialogState& d, std::string text) {
  if (text_value(d.values, "scriptEditor") == text) return;
  drop_results(d.values, true);
  d.values.set("scriptEditor", std::move(text));
}

void press_breakpoint(DialogState& d, std::size_t index, Pending& pending) {
  JsonValue& p = d.values;
  const ParsedDraft& draft = parsed_draft(text_value(p, "scriptEditor"));
  if (!draft.is_array || index >= draft.steps.items().size()) return;
  JsonValue copy = draft.steps;
  (void)set_step_breakpoint(copy, index, !step_has_breakpoint(copy.items()[index]));
  drop_results(p, false);
  write_steps(p, copy);
  if (!flag_value(p, "scriptDebuggerPaused")) return;
  // A paused session takes the marks only when the draft is the script it runs.
  const std::string running = text_value(p, "scriptDebugSteps");
  if (running.empty() || core::json::to_string(steps_without_breakpoints(copy)) != running) {
    p.set("scriptStatus", "Breakpoints were not sent: the draft's steps differ from the paused script \xE2\x80\x9C" +
                              debugger_script_name(d) + "\xE2\x80\x9D. Save it and start the debugger again.");
    return;
  }
  JsonValue params = JsonValue::object();
  params.set("breakpoints", breakpoint_flags(copy));
  params.set("debugAction", "updateBreakpoints");
  params.set("name", debugger_script_name(d));
  pending = PendingScriptCommand{std::string(kRun), std::move(params)};
}

void press_move(DialogState& d, std::size_t index, bool up) {
  JsonValue& p = d.values;
  const ParsedDraft& draft = parsed_draft(text_value(p, "scriptEditor"));
  if (!draft.is_array) return;
  const std::size_t target = up ? (index == 0 ? 0 : index - 1) : index + 1;
  JsonValue copy = draft.steps;
  (void)move_script_step(copy, index, target);
  drop_results(p, false);
  write_steps(p, copy);
  p.set("scriptSelectedStep", static_cast<std::uint64_t>(target));
}

void press_remove(DialogState& d, std::size_t index) {
  JsonValue& p = d.values;
  const ParsedDraft& draft = parsed_draft(text_value(p, "scriptEditor"));
  if (!draft.is_array) return;
  JsonValue copy = draft.steps;
  (void)delete_script_step(copy, index);
  drop_results(p, false);
  write_steps(p, copy);
  p.set("scriptSelectedStep", static_cast<std::uint64_t>(index == 0 ? 0 : index - 1));
}

void press_insert_stop(DialogState& d) {
  JsonValue& p = d.values;
  const ParsedDraft& draft = parsed_draft(text_value(p, "scriptEditor"));
  JsonValue copy = draft.is_array ? draft.steps : JsonValue();
  const std::optional<std::size_t> at =
      draft.is_array ? insert_stop_step(copy, index_value(p, "scriptSelectedStep")) : std::nullopt;
  if (!at) {
    p.set("scriptStatus", "Could not insert Stop: the script is full or its step list is invalid.");
    return;
  }
  drop_results(p, true);
  write_steps(p, copy);
  p.set("scriptSelectedStep", static_cast<std::uint64_t>(*at));
  p.set("scriptStatus", "Stop inserted. Save script to keep this draft.");
}

void builder_changed(DialogState& d, JsonValue steps) {
  drop_results(d.values, true);
  write_steps(d.values, steps);
}

void press_save_script(DialogState& d, Pending& pending) {
  JsonValue& p = d.values;
  core::Result<ImportedScript> s = import_script_json(text_value(p, "scriptEditor"), name_field(p));
  if (!s.ok()) {
    p.set("scriptStatus", s.error());
    return;
  }
  if (std::optional<std::string> bad = validate_repeat_limits(s.value().commands)) {
    p.set("scriptStatus", *bad);
    return;
  }
  drop_results(p, false);
  pending = PendingScriptCommand{"automate.newScript", newscript_params(s.value(), p)};
}

bool is_password_input_name(std::string_view name) { return engine::is_password_key(name); }

void press_save_input(DialogState& d) {
  JsonValue& p = d.values;
  const std::string name = text_value(p, "scriptNewInputName", "input");
  const std::string type = text_value(p, "scriptNewInputType", "text");
  const std::string_view trimmed = core::trim_white_space(name);
  const bool secret = is_password_input_name(trimmed);
  const std::string value = text_value(p, secret ? kPasswordValue : std::string_view("scriptNewInputValue"));
  if (secret) {
    // Checked as any input would be, then kept apart from the shown text.
    core::Result<std::string> checked = validate_typed_inputs("{}", name, type, value);
    if (!checked.ok()) {
      p.set("scriptInputStatus", checked.error());
      return;
    }
    core::Result<JsonValue> parsed = core::json::parse(checked.value());
    JsonValue secrets = p.find(kPasswordInputs) != nullptr && p.find(kPasswordInputs)->is_object()
                            ? *p.find(kPasswordInputs)
                            : JsonValue::object();
    for (const JsonValue::Member& m : parsed.value().members()) secrets.set(m.first, m.second);
    p.set(std::string(kPasswordInputs), std::move(secrets));
    p.set(std::string(kPasswordValue), "");
  } else {
    core::Result<std::string> text = validate_typed_inputs(text_value(p, "scriptInputJson", "{}"), name, type, value);
    if (!text.ok()) {
      p.set("scriptInputStatus", text.error());
      return;
    }
    p.set("scriptInputJson", text.value());
  }
  erase_draft_key(p, "scriptWatchResults");
  p.set("scriptInputStatus", "Saved typed input `" + std::string(trimmed) + "`.");
}

std::string masked_inputs_text(std::string_view inputs_text) {
  core::Result<JsonValue> parsed = core::json::parse(inputs_text);
  if (!parsed.ok() || !parsed.value().is_object()) return std::string(inputs_text);
  JsonValue v = std::move(parsed).value();
  bool any = false;
  for (JsonValue::Member& m : v.members()) {
    if (is_password_input_name(m.first)) {
      m.second = JsonValue("\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
      any = true;
    }
  }
  return any ? pretty_sorted(std::move(v)) : std::string(inputs_text);
}

std::size_t debugger_step(const DialogState& d, std::size_t steps) {
  if (steps == 0) return 0;
  return std::min<std::uint64_t>(index_value(d.values, "scriptSelectedStep"), steps - 1) + 1;
}

std::string debugger_script_name(const DialogState& d) {
  if (flag_value(d.values, "scriptDebuggerPaused")) {
    const std::string running = text_value(d.values, "scriptDebugName");
    if (!running.empty()) return running;
  }
  return name_field(d.values);
}

void press_debug(DialogState& d, DebugButton button, std::size_t step, Pending& pending) {
  JsonValue params = JsonValue::object();
  params.set("name", debugger_script_name(d));
  const std::uint64_t n = step;
  switch (button) {
    case DebugButton::RunStep:
      params.set("step", n);
      params.set("atomic", true);
      break;
    case DebugButton::Step:
      params.set("step", n);
      params.set("debugAction", "step");
      params.set("atomic", true);
      break;
    case DebugButton::RunToHere:
      params.set("step", n);
      params.set("debugAction", "runToHere");
      params.set("atomic", true);
      break;
    case DebugButton::Continue:
      params.set("fromStep", n);
      params.set("untilBreakpoint", true);
      params.set("debugAction", "continue");
      params.set("atomic", true);
      break;
    case DebugButton::Start:
      params.set("fromStep", n);
      params.set("untilBreakpoint", true);
      params.set("debug", true);
      params.set("atomic", true);
      break;
    case DebugButton::StopKeep: params.set("debugAction", "stopKeep"); break;
    case DebugButton::StopUndo: params.set("debugAction", "stopUndo"); break;
  }
  params.order_keys_deep();
  pending = PendingScriptCommand{std::string(kRun), std::move(params)};
}

void run_pending(GuiApp& app, DialogState& d, Pending pending) {
  JsonValue& p = d.values;
  // A dry run's impact stands for one workbook at one revision.
  if (p.find("scriptEffects") != nullptr) {
    const engine::Document* doc = app.engine.active_document();
    if (doc == nullptr || index_value(p, "scriptEffectsOwnerUid", ~0ull) != doc->id ||
        index_value(p, "scriptEffectsRevision", ~0ull) != doc->revision) {
      drop_results(p, false);
    }
  }
  if (!pending) return;
  PendingScriptCommand& c = *pending;
  if (c.id == kRun || c.id == kValidate) c.params.set("inputs", run_inputs(p));
  if (c.id == kRun) c.params.set("watches", watch_list(p));
  std::string status;
  const engine::Document* doc = app.engine.active_document();
  if (p.find("scriptOwnerUid") != nullptr && (doc == nullptr || doc->id != index_value(p, "scriptOwnerUid"))) {
    p.set("scriptStatus", "Failed: the workbook that owns this script editor is no longer active.");
    refresh_script_list(app, d);
    return;
  }
  const std::string sent_name = text_value(c.params, "name");
  core::Result<JsonValue> result = with_error_text(app.run_action(c.id, c.params));
  if (!result.ok()) {
    p.set("scriptStatus", "Failed: " + result.error());
    refresh_script_list(app, d);
    return;
  }
  const JsonValue& reply = result.value();
  if (c.id == "automate.newScript") mark_script_draft_saved(p);
  if (c.id == kValidate && reply.find("effects") != nullptr) {
    JsonValue effects = *reply.find("effects");
    if (const JsonValue* steps = reply.find("steps")) effects.set("steps", *steps);
    p.set("scriptEffects", std::move(effects));
    const engine::Document* now = app.engine.active_document();
    p.set("scriptEffectsOwnerUid", now != nullptr ? now->id : 0);
    p.set("scriptEffectsRevision", now != nullptr ? now->revision : 0);
  } else {
    drop_results(p, false);
  }
  const bool was_paused = flag_value(p, "scriptDebuggerPaused");
  const JsonValue* paused_flag = reply.find("debugPaused");
  const bool paused_now = paused_flag != nullptr && paused_flag->is_bool() && paused_flag->as_bool();
  if (const std::optional<std::uint64_t> at = unsigned_member(reply, "pausedAt")) {
    p.set("scriptSelectedStep", *at == 0 ? 0 : *at - 1);
    p.set("scriptPausedAt", *at);
    p.set("scriptDebuggerPaused", paused_now);
    status = "Paused before breakpoint at step " + std::to_string(*at) + ": " + core::json::to_string(reply);
  } else {
    if (paused_now) {
      p.set("scriptDebuggerPaused", true);
    } else if (flag_value(reply, "debugStopped") || flag_value(reply, "debugComplete")) {
      p.set("scriptDebuggerPaused", false);
      erase_draft_key(p, "scriptPausedAt");
    }
    if (const std::optional<std::uint64_t> s = unsigned_member(reply, "step")) {
      const ParsedDraft& draft = parsed_draft(text_value(p, "scriptEditor"));
      if (draft.is_array && draft.steps.items().size() > *s) p.set("scriptSelectedStep", *s);
    }
    status = "Completed: " + core::json::to_string(reply);
  }
  // The session's own script, so its buttons keep addressing it after the
  // draft is renamed or edited.
  const bool paused_after = flag_value(p, "scriptDebuggerPaused");
  if (paused_after && !was_paused) {
    p.set("scriptDebugName", sent_name);
    p.set("scriptDebugSteps", saved_steps_text(app, sent_name).value_or(""));
  } else if (!paused_after) {
    erase_draft_key(p, "scriptDebugName");
    erase_draft_key(p, "scriptDebugSteps");
  }
  if (const JsonValue* watches = reply.find("watches")) {
    p.set("scriptWatchResults", *watches);
  } else if (c.id == kRun) {
    erase_draft_key(p, "scriptWatchResults");
  }
  p.set("scriptStatus", status);
  refresh_script_list(app, d);
}

core::Status save_script_draft(GuiApp& app, DialogState& d, std::uint64_t owner) {
  JsonValue& p = d.values;
  if (index_value(p, "scriptOwnerUid", ~0ull) != owner || app.engine.document_by_id(owner) == nullptr) {
    return core::Error{"The macro draft belongs to a different workbook. It was not saved."};
  }
  if (!script_draft_is_dirty(d, owner)) return core::ok_status();
  if (p.find("scriptEditor") == nullptr) return core::Error{"The macro draft has no command list."};
  core::Result<ImportedScript> s = import_script_json(text_value(p, "scriptEditor"), name_field(p));
  if (!s.ok()) return std::move(s).take_error();
  if (std::optional<std::string> bad = validate_repeat_limits(s.value().commands)) return core::Error{*bad};
  // The draft goes to its own workbook even when another one is active: that
  // one is made active for the save and the other one active again after.
  const engine::Document* active = app.engine.active_document();
  const std::uint64_t was_active = active != nullptr ? active->id : owner;
  auto activate = [&app](std::uint64_t id) -> core::Status {
    const std::vector<engine::Document>& docs = app.engine.documents();
    std::uint64_t index = 0;
    while (index < docs.size() && docs[index].id != id) ++index;
    if (index == docs.size()) return core::Error{"The macro draft belongs to a different workbook. It was not saved."};
    JsonValue q = JsonValue::object();
    q.set("index", index);
    core::Result<JsonValue> r = app.run_engine_command("window.activate", std::move(q));
    if (!r.ok()) return std::move(r).take_error();
    return core::ok_status();
  };
  if (was_active != owner) {
    if (core::Status s2 = activate(owner); !s2.ok()) return s2;
  }
  core::Result<JsonValue> saved =
      with_error_text(app.run_action("automate.newScript", newscript_params(s.value(), p)));
  if (was_active != owner) (void)activate(was_active);
  if (!saved.ok()) return std::move(saved).take_error();
  mark_script_draft_saved(p);
  core::Result<JsonValue> listing = app.run_engine_command("view.macros", JsonValue::object());
  if (listing.ok()) d.result = std::move(listing).value();
  return core::ok_status();
}

}  // namespace tabloom::gui::script_editor
