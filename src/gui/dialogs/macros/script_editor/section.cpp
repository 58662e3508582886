// The script section's actions, its one command a frame, and the saving of
// a draft when its workbook closes.
#include "gui/dialogs/macros/script_editor/internal/section.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "gui/dialogs/macros/internal/macros_dialog.h"
#include "gui/dialogs/macros/script_editor/internal/draft.h"
#include "gui/dialogs/macros/script_editor/internal/envelope.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/host.h"
#include "gui/internal/refusal_text.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui::script_editor {

namespace {

// Turns the Macros dialog's script buttons into changes of the draft held in the dialog's state,
// or into one PendingScriptCommand that run_pending sends and whose reply it folds back. Step
// edits take one path: parsed_draft reads the text, a copy of its steps is changed, and
// write_steps turns the copy back into the draft's text. Actions that would lose something first
// store a question in the state, and the matching answer function clears it and acts. Results
// shown for an earlier state of the draft are cleared through drop_results. save_script_draft
// stands apart: it sends its command at once and returns a Status.
constexpr std::string_view kRun = "automate.runScript";
constexpr std::string_view kValidate = "automate.validateScript";
constexpr std::string_view kRecord = "automate.recordActions";
// Only an absent name takes the default. A name box emptied by the user holds an empty string,
// which is passed on as it is.
std::string name_field(const MacrosDialog& p) { return p.draft.name.value_or(default_script_name()); }

// 0 stands for "no workbook is active".
std::uint64_t draft_active_id(const DialogContext& ctx) {
  const engine::Document* doc = ctx.engine.active_document();
  return doc != nullptr ? doc->id : 0;
}

// Keys are sorted on a copy, so equal steps give equal text whatever order the edits set their
// members in. The draft's text is the only place the steps are kept; parsed_draft reads them again
// from it.
void write_steps(MacrosDialog& p, const JsonValue& steps) {
  JsonValue sorted = steps;
  sorted.order_keys_deep();
  std::string text = core::json::to_string(sorted, core::json::Layout::Pretty, 2);
  p.draft.editor = text.empty() ? std::string("[]") : std::move(text);
}

// The three effects fields belong together: run_pending judges the impact by its owner and
// revision, so one must not outlive the others. `watches` is true where the text is replaced or
// edited by hand, by the builder, by an import or by a Stop step; moving, removing and marking a
// step keep the watch results.
void drop_results(MacrosDialog& p, bool watches) {
  p.run.effects.reset();
  p.run.effects_owner.reset();
  p.run.effects_revision.reset();
  if (watches) p.run.watch_results.reset();
}

// None for an absent member, a negative number or a number held in another form, so 3 is read but
// a float 3.0 is not. Callers can thus tell a missing member from a real 0.
std::optional<std::uint64_t> unsigned_member(const JsonValue& o, std::string_view key) {
  const JsonValue* v = o.is_object() ? o.find(key) : nullptr;
  if (v == nullptr || !v->is_number()) return std::nullopt;
  const core::json::Number& n = v->as_number();
  if (n.kind == core::json::Number::Kind::U64) return n.u;
  if (n.kind == core::json::Number::Kind::I64 && n.i >= 0) return static_cast<std::uint64_t>(n.i);
  return std::nullopt;
}

// The typed inputs a run receives: the shown text and the password inputs.
JsonValue run_inputs(const MacrosDialog& p) {
  // Text that does not parse gives an empty JsonValue, and the password inputs are then not added
  // either.
  core::Result<JsonValue> parsed = core::json::parse(p.inputs.json.value_or("{}"));
  if (!parsed.ok()) return JsonValue();
  JsonValue inputs = std::move(parsed).value();
  const std::optional<JsonValue>& secret = p.inputs.passwords;
  if (inputs.is_object() && secret && secret->is_object()) {
    // The passwords go into this local value only; the text in p.inputs.json never gains them.
    for (const JsonValue::Member& m : secret->members()) inputs.set(m.first, m.second);
  }
  return inputs;
}

// Splits the watch box at commas and line ends. "A1, B2\r\nC3" gives A1, B2 and C3: the blank
// before B2 is trimmed, and the empty part between \r and \n is skipped.
JsonValue watch_list(const MacrosDialog& p) {
  const std::string text = p.run.watch_input.value_or("");
  JsonValue out = JsonValue::array();
  std::size_t start = 0;
  // Runs one past the last character, so the final part is taken although no separator follows it.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') continue;
    const std::string_view part = core::trim_white_space(std::string_view(text).substr(start, i - start));
    // Entries after the 33rd are left out without a message.
    if (!part.empty() && out.items().size() < 33) out.push_back(part);
    start = i + 1;
  }
  return out;
}

// Replaces the whole draft with a stored script and closes any open delete or replace question.
// The baseline must be marked last: it is taken from the fields just written, and marking it
// earlier would make the freshly loaded script count as changed.
void load_draft(DialogState& d, std::string name, std::string description, std::string shortcut, std::string text) {
  MacrosDialog& p = macros_state(d);
  drop_results(p, false);
  p.draft.name = std::move(name);
  p.draft.description = std::move(description);
  p.draft.shortcut = std::move(shortcut);
  p.draft.editor = std::move(text);
  p.draft.selected_step = 0;
  p.draft.delete_script.reset();
  p.draft.confirm_replace.reset();
  mark_script_draft_saved(p);
}

// Marks the template as the baseline once it is in place, so pressing "New script" again without
// an edit asks nothing.
void new_script_now(DialogState& d) {
  MacrosDialog& p = macros_state(d);
  drop_results(p, false);
  p.draft.editor = std::string(kNewScriptTemplate);
  p.draft.selected_step = 0;
  p.draft.builder_command = "cell.set";
  p.draft.delete_script.reset();
  p.draft.confirm_replace.reset();
  mark_script_draft_saved(p);
}

// The stored script is fetched before the draft is touched, so a failed read leaves the draft
// whole and only sets the status.
void edit_script_now(const DialogContext& ctx, DialogState& d, std::string_view name) {
  JsonValue q = JsonValue::object();
  q.set("name", name);
  core::Result<JsonValue> got = ctx.commands.run_engine_command("automate.getScript", std::move(q));
  if (!got.ok()) {
    macros_state(d).draft.status = got.error();
    return;
  }
  const JsonValue& reply = got.value();
  const JsonValue* commands = reply.find("commands");
  load_draft(d, std::string(name), text_value(reply, "description"), text_value(reply, "shortcut"),
             pretty_sorted(commands != nullptr ? *commands : JsonValue()));
}

// A dialog with no recorded owner is judged against the active workbook.
bool draft_dirty(const DialogContext& ctx, const DialogState& d) {
  return script_draft_is_dirty(d, macros_state(d).draft.owner.value_or(draft_active_id(ctx)));
}

// The saved script's steps as the debugger compares them with the draft's.
std::optional<std::string> saved_steps_text(const DialogContext& ctx, std::string_view name) {
  JsonValue q = JsonValue::object();
  q.set("name", name);
  core::Result<JsonValue> got = ctx.commands.run_engine_command("automate.getScript", std::move(q));
  if (!got.ok()) return std::nullopt;
  const JsonValue* commands = got.value().find("commands");
  if (commands == nullptr) return std::nullopt;
  // Must stay the same form press_breakpoint builds from the draft, compact JSON without
  // breakpoint marks, because the two texts are compared for equality.
  return core::json::to_string(steps_without_breakpoints(*commands));
}

// What the script's text brings wins over the draft's boxes, with one difference: an empty
// description falls back to the box, while a shortcut that is present counts even when empty. A
// bare array brings no description, so the box's is stored.
JsonValue newscript_params(const ImportedScript& s, const MacrosDialog& p) {
  JsonValue params = JsonValue::object();
  params.set("commands", s.commands);
  params.set("description", !s.description.empty() ? s.description : p.draft.description.value_or(""));
  params.set("name", s.name);
  params.set("shortcut", s.shortcut ? *s.shortcut : p.draft.shortcut.value_or(""));
  return params;
}

}  // namespace

// The reference points at a per-thread cache that the next call with another text overwrites.
// Callers that change steps copy them first and do not hold the reference across such a call.
const ParsedDraft& parsed_draft(std::string_view text) {
  static thread_local ParsedDraft cache;
  static thread_local bool filled = false;
  if (filled && cache.text == text) return cache;
  filled = true;
  cache = ParsedDraft{};
  cache.text = std::string(text);
  // Size and nesting are checked before the parser sees the text. A text refused here, or one that
  // is not an array, is cached too, with is_array false and no rows, so it is not examined again
  // in each frame.
  if (text.size() <= kMaxScriptJsonBytes && json_nesting_depth(text, kMaxImportDepth) <= kMaxImportDepth) {
    core::Result<JsonValue> parsed = core::json::parse(text);
    if (parsed.ok() && parsed.value().is_array()) {
      cache.is_array = true;
      cache.steps = std::move(parsed).value();
      cache.rows.reserve(cache.steps.items().size());
      std::size_t n = 0;
      for (const JsonValue& step : cache.steps.items()) {
        std::string row = step_has_breakpoint(step) ? "\xE2\x97\x8F " : "";
        // Rows count from 1 while step indexes count from 0: index 2 with a breakpoint reads "● 3.
        // " and then its summary.
        row += std::to_string(++n) + ". " + script_step_summary(step);
        cache.rows.push_back(std::move(row));
      }
    }
  }
  return cache;
}

// The cache is keyed by document id and revision, with 0 and 0 when no workbook is active. `key`
// starts empty and so matches nothing, which makes the first call fill the list. The returned
// reference stays the same object, but its contents change on a later refill.
const std::vector<PickerChoice>& picker_choices(const DialogContext& ctx) {
  static thread_local std::vector<PickerChoice> cache;
  static thread_local std::optional<std::pair<std::uint64_t, std::uint64_t>> key;
  const engine::Document* doc = ctx.engine.active_document();
  const std::pair<std::uint64_t, std::uint64_t> now{doc != nullptr ? doc->id : 0, doc != nullptr ? doc->revision : 0};
  if (key == now) return cache;
  key = now;
  cache.clear();
  const std::vector<engine::CommandInfo> infos = engine::list_command_infos(ctx.engine);
  // The picker's ids drive the outer loop, which gives their order; an id the registry does not
  // list adds no choice.
  for (std::string_view id : picker_commands()) {
    for (const engine::CommandInfo& info : infos) {
      if (info.id == id) cache.push_back({info.id, info.label, info.enabled});
    }
  }
  return cache;
}

void start_script_section(const DialogContext& ctx, DialogState& d) {
  MacrosDialog& p = macros_state(d);
  // The owner is set once and kept when the section starts again. run_pending and
  // save_script_draft compare against it, so replacing it here would move the draft to whichever
  // workbook is active.
  if (!p.draft.owner) p.draft.owner = draft_active_id(ctx);
  core::Result<JsonValue> listing = ctx.commands.run_engine_command("view.macros", JsonValue::object());
  // A failed listing leaves the earlier result and says nothing, unlike refresh_script_list, which
  // answers a button.
  if (listing.ok()) d.result = std::move(listing).value();
}

void refresh_script_list(const DialogContext& ctx, DialogState& d) {
  core::Result<JsonValue> listing = ctx.commands.run_engine_command("view.macros", JsonValue::object());
  if (listing.ok()) {
    d.result = std::move(listing).value();
    return;
  }
  // The rows stay as they were: a refresh that failed says so.
  macros_state(d).draft.status = "Could not refresh the script list: " + listing.error();
}

std::vector<std::string> listed_script_names(const DialogState& d) {
  std::vector<std::string> out;
  if (!d.result) return out;
  // The listing may be a bare array or an object holding it under "scripts".
  const JsonValue* list = d.result->is_array() ? &*d.result : d.result->find("scripts");
  if (list == nullptr || !list->is_array()) return out;
  for (const JsonValue& e : list->items()) {
    if (!e.is_object() || text_value(e, "kind") == "vba") continue;
    const JsonValue* name = e.find("name");
    if (name != nullptr && name->is_string()) out.push_back(name->as_string());
  }
  return out;
}

namespace {

// Starting and stopping send the same command with the same parameters; nothing here tells the two
// apart.
void record_now(const MacrosDialog& p, Pending& pending) {
  JsonValue params = JsonValue::object();
  params.set("description", p.draft.description.value_or(""));
  params.set("name", name_field(p));
  params.set("shortcut", p.draft.shortcut.value_or(""));
  pending = PendingScriptCommand{std::string(kRecord), std::move(params)};
}

}  // namespace

namespace {

// The recorder's reply in words: the name it records under, or what it saved.
void record_status(ScriptDraftState& draft, const JsonValue& reply) {
  JsonValue args = JsonValue::object();
  std::string key;
  const JsonValue* recording = reply.find("recording");
  const JsonValue* saved = reply.find("saved");
  if (recording != nullptr && recording->is_bool() && recording->as_bool()) {
    key = "Recording \u201C{name}\u201D.";
    args.set("name", text_value(reply, "name"));
  } else if (saved != nullptr && saved->is_string()) {
    key = "Saved the recording as \u201C{name}\u201D: {n} {n|step|steps}.";
    args.set("name", saved->as_string());
    args.set("n", std::to_string(unsigned_member(reply, "steps").value_or(0)));
  } else {
    // A reply of neither kind keeps the general status that run_pending has already set.
    return;
  }
  JsonValue held = JsonValue::object();
  held.set("key", key);
  held.set("args", std::move(args));
  // The status holds the sentence with its placeholders unfilled; the values for them travel
  // beside it in status_args, together with the same key.
  draft.status = key;
  draft.status_args = std::move(held);
}

}  // namespace

void press_record(const DialogContext& ctx, DialogState& d, Pending& pending) {
  MacrosDialog& p = macros_state(d);
  const std::string name = name_field(p);
  // The name a running recording started with was asked about then.
  const JsonValue* started =
      ctx.engine.recording && ctx.engine.recording_options && ctx.engine.recording_options->is_object()
          ? ctx.engine.recording_options->find("name")
          : nullptr;
  // A recording started as "A" and stopped while the box still says "A" is not asked about twice.
  // If the box says "B" by then and "B" is stored, the stop asks.
  const bool asked = started != nullptr && started->is_string() && started->as_string() == name;
  const std::vector<std::string> stored = listed_script_names(d);
  // Looks at the last listing held in the dialog, without asking the engine again.
  if (!asked && std::find(stored.begin(), stored.end(), name) != stored.end()) {
    p.draft.confirm_record_over = name;
    return;
  }
  record_now(p, pending);
}

void answer_record_over(const DialogContext&, DialogState& d, bool replace, Pending& pending) {
  MacrosDialog& p = macros_state(d);
  // The question is taken down whatever the answer is. A yes counts only while the name box still
  // holds the name that was asked about; after a rename nothing is sent.
  const std::optional<std::string> asked = std::exchange(p.draft.confirm_record_over, std::nullopt);
  if (!replace || !asked || *asked != name_field(p)) return;
  record_now(p, pending);
}

// A changed draft is left untouched here; answer_replace_draft carries out the action once the
// user agrees.
void press_new_script(const DialogContext& ctx, DialogState& d) {
  if (draft_dirty(ctx, d)) {
    macros_state(d).draft.confirm_replace = ReplaceDraftQuestion{"new", std::nullopt};
    return;
  }
  new_script_now(d);
}

void press_edit_script(const DialogContext& ctx, DialogState& d, std::string_view name) {
  if (draft_dirty(ctx, d)) {
    macros_state(d).draft.confirm_replace = ReplaceDraftQuestion{"edit", std::string(name)};
    return;
  }
  edit_script_now(ctx, d, name);
}

void answer_replace_draft(const DialogContext& ctx, DialogState& d, bool replace) {
  std::optional<ReplaceDraftQuestion>& ask = macros_state(d).draft.confirm_replace;
  if (!ask) return;
  // `ask` refers into the dialog's state, so the action and name are copied out before reset
  // destroys them. Resetting first also closes the question when the answer is no.
  const std::string action = ask->action;
  const std::string name = ask->name.value_or("");
  ask.reset();
  if (!replace) return;
  if (action == "new") new_script_now(d);
  if (action == "edit") edit_script_now(ctx, d, name);
}

void press_copy_json(const DialogContext& ctx, DialogState& d, std::string_view name) {
  JsonValue q = JsonValue::object();
  q.set("name", name);
  // Reads the stored script from the engine, so unsaved edits in the draft are not part of the
  // copied text.
  core::Result<JsonValue> got = ctx.commands.run_engine_command("automate.getScript", std::move(q));
  if (!got.ok()) {
    macros_state(d).draft.status = got.error();
    return;
  }
  const JsonValue& reply = got.value();
  const JsonValue* commands = reply.find("commands");
  const JsonValue* shortcut = reply.find("shortcut");
  core::Result<std::string> text = export_script_json(
      name, commands != nullptr ? *commands : JsonValue(), text_value(reply, "description"),
      shortcut != nullptr && shortcut->is_string() ? std::optional<std::string>(shortcut->as_string()) : std::nullopt);
  if (!text.ok()) {
    macros_state(d).draft.status = text.error();
    return;
  }
  if (ctx.host.set_clipboard_plain) ctx.host.set_clipboard_plain(text.value());
  macros_state(d).draft.status = "Copied " + std::string(name) + " as YXO script JSON.";
}

// Only the name is set here; run_pending adds the typed inputs just before sending.
void press_validate(DialogState&, std::string_view name, Pending& pending) {
  JsonValue params = JsonValue::object();
  params.set("name", name);
  pending = PendingScriptCommand{std::string(kValidate), std::move(params)};
}

// The inputs and the watches are added by run_pending, so they are read when the command is sent
// and no button has to gather them.
void press_run(DialogState&, std::string_view name, Pending& pending) {
  JsonValue params = JsonValue::object();
  params.set("atomic", true);
  params.set("name", name);
  pending = PendingScriptCommand{std::string(kRun), std::move(params)};
}

// Deletes nothing yet; answer_delete sends the command once the user confirms.
void press_delete(DialogState& d, std::string_view name) { macros_state(d).draft.delete_script = std::string(name); }

void answer_delete(DialogState& d, bool confirm, Pending& pending) {
  std::optional<std::string>& asked = macros_state(d).draft.delete_script;
  // Copied before the reset, since `asked` refers to the stored question itself. No open question
  // gives an empty name, which sends nothing.
  const std::string name = asked.value_or("");
  asked.reset();
  if (!confirm || name.empty()) return;
  JsonValue params = JsonValue::object();
  params.set("name", name);
  pending = PendingScriptCommand{"automate.deleteScript", std::move(params)};
}

// Everything is checked before the first field changes, so a refused text leaves the draft as it
// was. The baseline is not marked, in contrast to load_draft: the imported script is still
// unsaved, and "New script" or "Edit" must be able to ask about it.
void press_load_import(DialogState& d) {
  MacrosDialog& p = macros_state(d);
  core::Result<ImportedScript> s = import_script_json(p.draft.import_json.value_or(""), name_field(p));
  if (!s.ok()) {
    p.draft.status = s.error();
    return;
  }
  drop_results(p, true);
  p.draft.name = s.value().name;
  p.draft.description = s.value().description;
  p.draft.shortcut = s.value().shortcut.value_or("");
  p.draft.editor = pretty_sorted(s.value().commands);
  p.draft.selected_step = 0;
  p.draft.status = "Loaded JSON into the editor. Save script to store it; nothing was executed.";
}

void edit_draft_text(DialogState& d, std::string text) {
  MacrosDialog& p = macros_state(d);
  // Text reported unchanged must not count as an edit, or it would clear the run's results.
  if (p.draft.editor.value_or("") == text) return;
  drop_results(p, true);
  p.draft.editor = std::move(text);
}

// Toggles the mark in the draft first and keeps it there even when it cannot be sent to a paused
// session. The mark is part of the draft's text, so saving the script is what stores it.
void press_breakpoint(DialogState& d, std::size_t index, Pending& pending) {
  MacrosDialog& p = macros_state(d);
  const ParsedDraft& draft = parsed_draft(p.draft.editor.value_or(""));
  if (!draft.is_array || index >= draft.steps.items().size()) return;
  // The cached parse is const and shared, so the edit works on a copy.
  JsonValue copy = draft.steps;
  (void)set_step_breakpoint(copy, index, !step_has_breakpoint(copy.items()[index]));
  drop_results(p, false);
  write_steps(p, copy);
  if (!p.run.paused.value_or(false)) return;
  // A paused session takes the marks only when the draft is the script it runs.
  const std::string running = p.run.debug_steps.value_or("");
  // Marks are left out on both sides, so toggling one never causes a mismatch, while a moved or
  // changed step does. An empty `running` means the saved steps could not be read at the pause,
  // and nothing is sent then either.
  if (running.empty() || core::json::to_string(steps_without_breakpoints(copy)) != running) {
    p.draft.status = "Breakpoints were not sent: the draft's steps differ from the paused script \xE2\x80\x9C" +
                     debugger_script_name(d) + "\xE2\x80\x9D. Save it and start the debugger again.";
    return;
  }
  JsonValue params = JsonValue::object();
  // Sends the whole set of marks, not the one change: three steps with only the second marked give
  // [false, true, false].
  params.set("breakpoints", breakpoint_flags(copy));
  params.set("debugAction", "updateBreakpoints");
  params.set("name", debugger_script_name(d));
  pending = PendingScriptCommand{std::string(kRun), std::move(params)};
}

void press_move(DialogState& d, std::size_t index, bool up) {
  MacrosDialog& p = macros_state(d);
  const ParsedDraft& draft = parsed_draft(p.draft.editor.value_or(""));
  if (!draft.is_array) return;
  // The index is unsigned, so going up from 0 is caught before the subtraction could wrap. Moving
  // step 3 up gives target 2, and the selection follows the step there.
  const std::size_t target = up ? (index == 0 ? 0 : index - 1) : index + 1;
  JsonValue copy = draft.steps;
  (void)move_script_step(copy, index, target);
  drop_results(p, false);
  write_steps(p, copy);
  p.draft.selected_step = target;
}

void press_remove(DialogState& d, std::size_t index) {
  MacrosDialog& p = macros_state(d);
  const ParsedDraft& draft = parsed_draft(p.draft.editor.value_or(""));
  if (!draft.is_array) return;
  JsonValue copy = draft.steps;
  (void)delete_script_step(copy, index);
  drop_results(p, false);
  write_steps(p, copy);
  // Selects the step before the removed one: removing index 2 selects 1, and removing index 0
  // keeps 0 instead of wrapping.
  p.draft.selected_step = index == 0 ? 0 : index - 1;
}

// A refused insertion returns before anything is written, so draft, results and selection stay as
// they are. On success the selection moves to the index insert_stop_step reports.
void press_insert_stop(DialogState& d) {
  MacrosDialog& p = macros_state(d);
  const ParsedDraft& draft = parsed_draft(p.draft.editor.value_or(""));
  JsonValue copy = draft.is_array ? draft.steps : JsonValue();
  const std::optional<std::size_t> at =
      draft.is_array ? insert_stop_step(copy, p.draft.selected_step.value_or(0)) : std::nullopt;
  if (!at) {
    p.draft.status = "Could not insert Stop: the script is full or its step list is invalid.";
    return;
  }
  drop_results(p, true);
  write_steps(p, copy);
  p.draft.selected_step = *at;
  p.draft.status = "Stop inserted. Save script to keep this draft.";
}

// Clears the watch results too, as a hand edit of the text does, and leaves the selected step
// alone.
void builder_changed(DialogState& d, JsonValue steps) {
  MacrosDialog& p = macros_state(d);
  drop_results(p, true);
  write_steps(p, steps);
}

// Reads the draft through the same function as an import, so text that cannot be read is refused
// with a message before any command is made ready.
void press_save_script(DialogState& d, Pending& pending) {
  MacrosDialog& p = macros_state(d);
  core::Result<ImportedScript> s = import_script_json(p.draft.editor.value_or(""), name_field(p));
  if (!s.ok()) {
    p.draft.status = s.error();
    return;
  }
  if (std::optional<std::string> bad = validate_repeat_limits(s.value().commands)) {
    p.draft.status = *bad;
    return;
  }
  drop_results(p, false);
  // The final `true` is saves_draft: the baseline moves in run_pending after the engine accepted
  // the save, so a failed save leaves the draft marked as changed.
  pending = PendingScriptCommand{"automate.newScript", newscript_params(s.value(), p), true};
}

// Uses the engine's own test, so dialog and engine agree on which names count as passwords.
bool is_password_input_name(std::string_view name) { return engine::is_password_key(name); }

void press_save_input(DialogState& d) {
  MacrosDialog& p = macros_state(d);
  ScriptInputsState& in = p.inputs;
  const std::string name = in.new_name.value_or("input");
  const std::string type = in.new_type.value_or("text");
  // A view into `name`, which must therefore live to the end of the function.
  const std::string_view trimmed = core::trim_white_space(name);
  const bool secret = is_password_input_name(trimmed);
  // Passwords are typed in a box of their own, so the value comes from new_password or new_value
  // depending on the name.
  const std::string value = (secret ? in.new_password : in.new_value).value_or("");
  if (secret) {
    // Checked as any input would be, then kept apart from the shown text.
    core::Result<std::string> checked = validate_typed_inputs("{}", name, type, value);
    if (!checked.ok()) {
      in.status = checked.error();
      return;
    }
    core::Result<JsonValue> parsed = core::json::parse(checked.value());
    // Starts from the passwords already kept, so saving a second one does not lose the first.
    JsonValue secrets = in.passwords && in.passwords->is_object() ? *in.passwords : JsonValue::object();
    for (const JsonValue::Member& m : parsed.value().members()) secrets.set(m.first, m.second);
    in.passwords = std::move(secrets);
    in.new_password = "";
  } else {
    core::Result<std::string> text = validate_typed_inputs(in.json.value_or("{}"), name, type, value);
    if (!text.ok()) {
      in.status = text.error();
      return;
    }
    in.json = text.value();
  }
  // The watch results came from a run with the earlier inputs.
  p.run.watch_results.reset();
  in.status = "Saved typed input `" + std::string(trimmed) + "`.";
}

// For display only: written back to the inputs, the bullets would take the place of the real
// value.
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
  // The text is printed anew only when something was masked; otherwise the user's own spacing and
  // member order are kept.
  return any ? pretty_sorted(std::move(v)) : std::string(inputs_text);
}

std::size_t debugger_step(const DialogState& d, std::size_t steps) {
  // An empty list gives 0, which is no step, and keeps steps - 1 from wrapping. With 3 steps, a
  // selection of 7 becomes min(7, 2) + 1 = 3, and no selection becomes 1.
  if (steps == 0) return 0;
  return std::min<std::uint64_t>(macros_state(d).draft.selected_step.value_or(0), steps - 1) + 1;
}

// While paused, the name comes from the session that run_pending recorded, so renaming the draft
// does not redirect the debugger's buttons.
std::string debugger_script_name(const DialogState& d) {
  const MacrosDialog& p = macros_state(d);
  if (p.run.paused.value_or(false)) {
    const std::string running = p.run.debug_name.value_or("");
    if (!running.empty()) return running;
  }
  return name_field(p);
}

// `step` counts from 1, as debugger_step returns it. Buttons that aim at one step send it as
// "step"; Continue and Start send it as "fromStep" and run until a breakpoint. Start sends "debug"
// in place of a debugAction, and the two Stop buttons send no step at all.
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

// Does work even without a command: the check for a stale impact comes before the early return, so
// an impact disappears once its workbook changes or another one becomes active.
void run_pending(const DialogContext& ctx, DialogState& d, Pending pending) {
  MacrosDialog& p = macros_state(d);
  // A dry run's impact stands for one workbook at one revision.
  if (p.run.effects) {
    const engine::Document* doc = ctx.engine.active_document();
    // ~0ull stands in for a missing owner or revision, so that an incomplete record does not match
    // and is dropped.
    if (doc == nullptr || p.run.effects_owner.value_or(~0ull) != doc->id ||
        p.run.effects_revision.value_or(~0ull) != doc->revision) {
      drop_results(p, false);
    }
  }
  if (!pending) return;
  PendingScriptCommand& c = *pending;
  if (c.id == kRun || c.id == kValidate) c.params.set("inputs", run_inputs(p));
  if (c.id == kRun) c.params.set("watches", watch_list(p));
  std::string status;
  const engine::Document* doc = ctx.engine.active_document();
  // Tested before sending, so a script edited for one workbook does not run against another that
  // was activated meanwhile. Without a recorded owner there is nothing to compare and the command
  // goes out.
  if (p.draft.owner && (doc == nullptr || doc->id != *p.draft.owner)) {
    p.draft.status = "Failed: the workbook that owns this script editor is no longer active.";
    refresh_script_list(ctx, d);
    return;
  }
  // The name the command was sent with, kept for the debug session below; the name box may differ
  // from it, for instance when a script is run from the list.
  const std::string sent_name = text_value(c.params, "name");
  core::Result<JsonValue> result = with_error_text(ctx.commands.run_action(c.id, c.params));
  if (!result.ok()) {
    // Scripts waiting for trust say how the user gives it, not how a program would.
    p.draft.status = refuses_untrusted_scripts(result.error()) ? user_error_text(result.error())
                                                               : "Failed: " + result.error();
    // The list is read again after a failure as well. The return leaves the pause state, the
    // impact and the draft's baseline as they were.
    refresh_script_list(ctx, d);
    return;
  }
  const JsonValue& reply = result.value();
  if (c.saves_draft) mark_script_draft_saved(p);
  // Only a validation that reports effects keeps an impact; any other command that succeeds clears
  // the old one.
  if (c.id == kValidate && reply.find("effects") != nullptr) {
    JsonValue effects = *reply.find("effects");
    if (const JsonValue* steps = reply.find("steps")) effects.set("steps", *steps);
    p.run.effects = std::move(effects);
    // The document is read again after the command, so the stored revision is the one current now,
    // which later calls compare with.
    const engine::Document* now = ctx.engine.active_document();
    p.run.effects_owner = now != nullptr ? now->id : 0;
    p.run.effects_revision = now != nullptr ? now->revision : 0;
  } else {
    drop_results(p, false);
  }
  const bool was_paused = p.run.paused.value_or(false);
  const JsonValue* paused_flag = reply.find("debugPaused");
  const bool paused_now = paused_flag != nullptr && paused_flag->is_bool() && paused_flag->as_bool();
  if (const std::optional<std::uint64_t> at = unsigned_member(reply, "pausedAt")) {
    // pausedAt counts from 1 and the selection from 0: a pause at 4 selects index 3. paused_at
    // keeps the 4. A value of 0 is held at 0 instead of wrapping.
    p.draft.selected_step = *at == 0 ? 0 : *at - 1;
    p.run.paused_at = *at;
    p.run.paused = paused_now;
    status = "Paused before breakpoint at step " + std::to_string(*at) + ": " + core::json::to_string(reply);
  } else {
    if (paused_now) {
      p.run.paused = true;
    } else if (flag_value(reply, "debugStopped") || flag_value(reply, "debugComplete")) {
      p.run.paused = false;
      p.run.paused_at.reset();
    }
    if (const std::optional<std::uint64_t> s = unsigned_member(reply, "step")) {
      const ParsedDraft& draft = parsed_draft(p.draft.editor.value_or(""));
      // The number is used as an index without subtracting 1, unlike pausedAt. In a draft of 3
      // steps, a reply of 2 selects the third row, while a reply of 3 fails the size test and the
      // selection stays.
      if (draft.is_array && draft.steps.items().size() > *s) p.draft.selected_step = *s;
    }
    status = "Completed: " + core::json::to_string(reply);
  }
  // The session's own script, so its buttons keep addressing it after the
  // draft is renamed or edited.
  const bool paused_after = p.run.paused.value_or(false);
  // Recorded only on the change from running to paused. Later stops of the same session keep the
  // name and steps it began with, and the end of the session clears both.
  if (paused_after && !was_paused) {
    p.run.debug_name = sent_name;
    // Asks the engine for the saved script rather than taking the draft, which may hold unsaved
    // edits. If it cannot be read, the empty text makes press_breakpoint hold its marks back.
    p.run.debug_steps = saved_steps_text(ctx, sent_name).value_or("");
  } else if (!paused_after) {
    p.run.debug_name.reset();
    p.run.debug_steps.reset();
  }
  if (const JsonValue* watches = reply.find("watches")) {
    p.run.watch_results = *watches;
  } else if (c.id == kRun) {
    p.run.watch_results.reset();
  }
  p.draft.status = status;
  // Must follow the assignment above, which would otherwise overwrite the recorder's sentence. The
  // refresh comes last, and if it fails, its own message replaces the status.
  if (c.id == kRecord) record_status(p.draft, reply);
  refresh_script_list(ctx, d);
}

core::Status save_script_draft(const DialogContext& ctx, DialogState& d, std::uint64_t owner) {
  MacrosDialog& p = macros_state(d);
  // A draft with no recorded owner is refused too, since ~0ull stands in for it.
  if (p.draft.owner.value_or(~0ull) != owner || ctx.engine.document_by_id(owner) == nullptr) {
    return core::Error{"The macro draft belongs to a different workbook. It was not saved."};
  }
  // A draft without changes counts as success, and no command is sent.
  if (!script_draft_is_dirty(d, owner)) return core::ok_status();
  if (!p.draft.editor) return core::Error{"The macro draft has no command list."};
  core::Result<ImportedScript> s = import_script_json(*p.draft.editor, name_field(p));
  if (!s.ok()) return std::move(s).take_error();
  if (std::optional<std::string> bad = validate_repeat_limits(s.value().commands)) return core::Error{*bad};
  // The draft goes to its own workbook even when another one is active: that
  // one is made active for the save and the other one active again after.
  const engine::Document* active = ctx.engine.active_document();
  const std::uint64_t was_active = active != nullptr ? active->id : owner;
  // The command takes a position in the list of open workbooks, not an id, so the id is looked up
  // anew for each switch.
  auto activate = [&ctx](std::uint64_t id) -> core::Status {
    const std::vector<engine::Document>& docs = ctx.engine.documents();
    std::uint64_t index = 0;
    while (index < docs.size() && docs[index].id != id) ++index;
    if (index == docs.size()) return core::Error{"The macro draft belongs to a different workbook. It was not saved."};
    JsonValue q = JsonValue::object();
    q.set("index", index);
    core::Result<JsonValue> r = ctx.commands.run_engine_command("window.activate", std::move(q));
    if (!r.ok()) return std::move(r).take_error();
    return core::ok_status();
  };
  if (was_active != owner) {
    // If the owner cannot be activated, the save is given up here, before the script could land in
    // the wrong workbook.
    if (core::Status s2 = activate(owner); !s2.ok()) return s2;
  }
  core::Result<JsonValue> saved =
      with_error_text(ctx.commands.run_action("automate.newScript", newscript_params(s.value(), p)));
  // Switches back before the save's result is examined, so a failed save also returns the user to
  // the other workbook. A failed switch back is ignored: the Status tells about the save.
  if (was_active != owner) (void)activate(was_active);
  if (!saved.ok()) return std::move(saved).take_error();
  // Reached only after the engine accepted the script; on a failure the draft stays changed and
  // can be saved again.
  mark_script_draft_saved(p);
  core::Result<JsonValue> listing = ctx.commands.run_engine_command("view.macros", JsonValue::object());
  // The script is stored by now, so a listing that fails only keeps the old rows and does not turn
  // the save into an error.
  if (listing.ok()) d.result = std::move(listing).value();
  return core::ok_status();
}

}  // namespace tabloom::gui::script_editor
