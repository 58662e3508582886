// The script runner. Every command of a script goes through the executor,
// so a script can do nothing the user could not do command by command. An
// atomic run works on Engine::clone and installs the copy in one assignment
// only when everything succeeded; its commands are nested ones, so the
// journal keeps the one automate.runScript request (replaying the journal
// runs the script once) and the undo stack gets one "Run script" step.
#include "engine/scripts/internal/script_runner.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/unicode.h"
#include "engine/automation.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/file/file_io.h"
#include "engine/file/internal/json_store.h"
#include "engine/file/internal/script_trust.h"
#include "engine/internal/args.h"
#include "engine/registry.h"
#include "engine/scripts/internal/script_steps.h"
#include "engine/scripts/internal/script_store.h"
#include "engine/scripts/internal/script_tokens.h"
#include "engine/file/file_open.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;
using core::json::Number;

namespace {

constexpr std::string_view kRun = "automate.runScript";
constexpr std::size_t kMaxWatchBytes = 128;
// Watched content up to this size is returned whole; anything larger is replaced by a short
// prefix. Both the serialised values and the plain text are measured in bytes.
constexpr std::size_t kWatchValueBytes = 4096;
constexpr std::size_t kWatchPreviewChars = 512;

CommandError refuse(std::string message) { return CommandError::invalid_params(kRun, std::move(message)); }

// The outcomes are kept apart so that callers can treat them differently: an absent `step` is
// accepted, while an absent `fromStep` is refused in a run to a breakpoint.
enum class IndexRead { Absent, NotNumber, OutOfRange, Valid };

// A 1-based step index: a JSON number stored as a whole non-negative number within 1..count.
std::pair<IndexRead, std::uint64_t> read_index(const JsonValue& params, std::string_view key, std::uint64_t count) {
  const JsonValue* v = params.find(key);
  if (v == nullptr) return {IndexRead::Absent, 0};
  if (!v->is_number()) return {IndexRead::NotNumber, 0};
  const Number& n = v->as_number();
  // With a count of 5, the index 5 is valid, and 0, 6 and -1 are all out of range. A negative or
  // fractional number is refused here by its stored kind, not as a non-number. A script without
  // steps has no valid index.
  if (n.kind != Number::Kind::U64 || n.u < 1 || n.u > count) return {IndexRead::OutOfRange, 0};
  return {IndexRead::Valid, n.u};
}

// A Boolean member: absent gives `fallback`, another type the refusal.
CommandResult<bool> read_flag(const JsonValue& params, std::string_view key, std::string message) {
  const JsonValue* v = params.find(key);
  if (v == nullptr) return false;
  if (!v->is_bool()) return refuse(std::move(message));
  return v->as_bool();
}

// The checks of one command a script would run, before anything runs.
CommandStatus check_script_command(const Engine& engine, const JsonValue& command) {
  const JsonValue* id = command.is_object() ? command.find("command") : nullptr;
  if (id == nullptr || !id->is_string()) return refuse("each step needs a command ID");
  const std::string& name = id->as_string();
  // Refusing the `automate.` commands keeps a script from starting another script, or itself, so
  // runs cannot nest.
  if (std::string_view(name).starts_with("automate.") || find_command(name) == nullptr)
    return refuse("unknown or nested automation command; no steps were run");
  // The policy is asked before the window and file rules, so its own message is the one shown when
  // several refusals apply.
  if (CommandResult<AutomationScope> allowed = automation_check_command(engine, name); !allowed.ok())
    return refuse(allowed.error().text() + "; no steps were run");
  if (std::string_view(name).starts_with("window.")) return refuse("Scripts cannot switch to another workbook window. No steps were run.");
  if (std::string_view(name).starts_with("file.")) return refuse("Scripts cannot run file commands. Run file actions directly outside a script.");
  const JsonValue* params = command.find("params");
  // Only a direct member named `path` is looked for; nested values are not searched.
  if (params != nullptr && params->is_object() && params->find("path") != nullptr)
    return refuse("Scripts cannot access file paths. Run file actions directly outside a script.");
  return CommandOk{};
}

// The caller passes all resolved steps, not just the selected ones. Running step 2 alone is
// therefore refused when step 9 holds a command that may not run.
CommandStatus preflight(const Engine& engine, const std::vector<JsonValue>& steps) {
  std::uint64_t total = 0;
  for (const JsonValue& step : steps) {
    YXO_CMD_ASSIGN_OR_RETURN(const bool stop, is_stop_step(step, kRun));
    if (stop) continue;
    std::vector<JsonValue> offered;
    YXO_CMD_ASSIGN_OR_RETURN(std::optional<IfStep> branch, parse_if_step(step, kRun));
    if (branch) {
      // Only the longer branch is charged, because one of them will run: branches of two and seven
      // commands add seven. Both are still offered to the command check, as the test result is not
      // known yet.
      total = core::saturating_add(total, std::max(branch->then_commands.size(), branch->else_commands.size()));
      offered = std::move(branch->then_commands);
      offered.insert(offered.end(), branch->else_commands.begin(), branch->else_commands.end());
    } else {
      YXO_CMD_ASSIGN_OR_RETURN(std::optional<RepeatBlock> repeat, parse_repeat_block(step, kRun));
      if (repeat) {
        total = core::saturating_add(total, core::saturating_mul(repeat->count, repeat->commands.size()));
        offered = std::move(repeat->commands);
      } else {
        // A plain step is its own command object, so it is offered unchanged and counts as one.
        total = core::saturating_add(total, 1);
        offered.push_back(step);
      }
    }
    // The limit is tested after each step's share is added and before its commands are checked.
    // Since the sums saturate, an enormous Repeat count still ends here.
    if (total > kMaxExpandedCommands) return refuse("the expanded script exceeds the 10000-command limit; no steps were run");
    for (const JsonValue& command : offered) YXO_CMD_TRY(check_script_command(engine, command));
  }
  return CommandOk{};
}

// The number is stored because a partial run starts elsewhere than step 1: step 7 run alone is
// still reported as step 7. The pointer refers into the caller's step vector, which must outlive
// the entries and must not be resized while they exist.
struct RunEntry {
  std::uint64_t number = 0;  // 1-based step number
  const JsonValue* step = nullptr;
};

// `ran` counts commands rather than steps, so a Repeat of three passes over two commands adds six.
// `stopped` holds the number of the Stop step that ended the run and stays empty otherwise.
struct RunOutcome {
  std::uint64_t ran = 0;
  std::optional<std::uint64_t> stopped;
};

enum class StepKind { Command, If, Repeat };

// The second command of an If in step 4 reads "step 4, If then command 2 (cell.get)". A plain
// command leaves out its position, since the step number already identifies it.
std::string location_of(StepKind kind, std::uint64_t step, std::string_view branch, std::size_t m,
                        std::string_view id) {
  const std::string n = std::to_string(step);
  const std::string tail = " (" + std::string(id) + ")";
  switch (kind) {
    case StepKind::If:
      return "step " + n + ", If " + std::string(branch) + " command " + std::to_string(m) + tail;
    case StepKind::Repeat:
      return "step " + n + ", repeat body command " + std::to_string(m) + tail;
    case StepKind::Command:
      break;
  }
  return "step " + n + tail;
}

// One command of a non-atomic run: its own undo step, and a request to open
// an external link cancelled with the run.
CommandStatus run_in_place(Engine& engine, const std::string& id, JsonValue params, const std::string& location,
                           StepKind kind, RunOutcome& outcome) {
  const std::size_t queued = engine.host_requests.size();
  // The document is remembered by ID, together with its workbook and selection, because the
  // command may change which document is active. The undo step has to go to the document that was
  // active beforehand.
  std::optional<std::uint64_t> doc_id;
  WorkbookRef before;
  Selection selection;
  if (const Document* doc = engine.active_document()) {
    doc_id = doc->id;
    before = doc->workbook;
    selection = doc->selection;
  }
  CommandResult<JsonValue> result = dispatch_command(engine, id, std::move(params));
  if (!result.ok()) {
    // The wording follows the step kind, as `ran` counts commands and matches completed steps only
    // while plain steps are being run.
    const std::string counted = kind == StepKind::Command ? " completed steps" : " completed commands";
    return refuse(location + " failed after " + std::to_string(outcome.ran) + counted +
                  "; earlier changes remain because atomic:false: " + result.error().text());
  }
  // The iterator is built after the dispatch because adding requests can invalidate one taken
  // earlier. Requests queued before this command lie in front of it and are not touched.
  const auto added = engine.host_requests.begin() + static_cast<std::ptrdiff_t>(queued);
  if (std::any_of(added, engine.host_requests.end(),
                  [](const HostRequest& r) {
                    return r.kind == HostRequest::Kind::OpenLink ||
                           (r.kind == HostRequest::Kind::OpenDialog && r.name == "openLink");
                  })) {
    engine.host_requests.erase(added, engine.host_requests.end());
    return refuse(location + ": tried to open an external link; the request was cancelled");
  }
  // Commands run inside the script push no undo step of their own; here each keeps one.
  const CommandDescriptor* command = find_command(id);
  // The document is looked up again, since the command may have closed it; a missing document gets
  // no undo step. A command that is not undoable, or that left the workbook unchanged, gets none
  // either.
  Document* doc = doc_id ? engine.document_by_id(*doc_id) : nullptr;
  if (command != nullptr && command->undoable() && doc != nullptr && doc->workbook != before) {
    doc->undo.push_back(UndoEntry{undo_label(command->label), selection, before});
    // Only one entry is added at a time, so removing the oldest one is enough to hold the stack at
    // its limit.
    if (doc->undo.size() > kUndoDepth) doc->undo.erase(doc->undo.begin());
    doc->redo.clear();
    ++doc->revision;
  }
  ++outcome.ran;
  return CommandOk{};
}

// Both modes share this loop. With `atomic` set, the caller must pass a disposable copy, because a
// failure halfway leaves the target partly changed and the error text promises that nothing was
// applied.
CommandStatus run_entries(Engine& target, const std::vector<RunEntry>& entries, bool atomic, RunOutcome& outcome) {
  for (const RunEntry& entry : entries) {
    const JsonValue& step = *entry.step;
    YXO_CMD_ASSIGN_OR_RETURN(const bool stop, is_stop_step(step, kRun));
    if (stop) {
      // Stop is a success, not an error. It ends the whole run, and what ran before it is kept or
      // installed as usual.
      outcome.stopped = entry.number;
      return CommandOk{};
    }
    std::vector<JsonValue> commands;
    StepKind kind = StepKind::Command;
    std::string_view branch;
    // Evaluated against the target at this moment, so the branch depends on what the earlier steps
    // did and cannot be worked out before the run.
    YXO_CMD_ASSIGN_OR_RETURN(std::optional<IfOutcome> test, evaluate_if_test(target, step, kRun));
    if (test) {
      kind = StepKind::If;
      branch = test->taken ? "then" : "else";
      commands = std::move(test->commands);
    } else {
      YXO_CMD_ASSIGN_OR_RETURN(std::optional<RepeatBlock> repeat, parse_repeat_block(step, kRun));
      if (repeat) kind = StepKind::Repeat;
      YXO_CMD_ASSIGN_OR_RETURN(commands, expand_script_step(step, kRun));
    }
    // The first failing command leaves the function through the refusal, so later commands and
    // steps are not attempted.
    for (std::size_t m = 0; m < commands.size(); ++m) {
      const JsonValue* id_value = commands[m].find("command");
      const std::string id = id_value != nullptr && id_value->is_string() ? id_value->as_string() : "<invalid>";
      const JsonValue* params_value = commands[m].find("params");
      JsonValue params = params_value != nullptr ? *params_value : JsonValue();
      const std::string location = location_of(kind, entry.number, branch, m + 1, id);
      if (!atomic) {
        YXO_CMD_TRY(run_in_place(target, id, std::move(params), location, kind, outcome));
        continue;
      }
      CommandResult<JsonValue> result = dispatch_command(target, id, std::move(params));
      if (!result.ok()) return refuse(location + " failed; no changes were applied: " + result.error().text());
      ++outcome.ran;
    }
  }
  return CommandOk{};
}

// `value` as a watch reports it: long JSON becomes a preview.
JsonValue watch_value(const JsonValue* value, bool& truncated) {
  if (value == nullptr) return JsonValue();
  const std::string text = core::json::to_string(*value);
  // The size is that of the serialised JSON. `truncated` is only ever set to true here, so the
  // caller can pass one flag through several fields and learn whether any of them was cut.
  if (text.size() <= kWatchValueBytes) return *value;
  truncated = true;
  JsonValue preview = JsonValue::object();
  preview.set("preview", std::string(core::utf8_prefix(text, kWatchPreviewChars)));
  preview.set("truncated", true);
  return preview;
}

JsonValue watch_text(const JsonValue* text, bool& truncated) {
  // Anything but a string is handled as a plain value. A string is measured by its own bytes,
  // without JSON quotes or escapes, and when cut it remains a string ending in an ellipsis.
  if (text == nullptr || !text->is_string()) return watch_value(text, truncated);
  if (text->as_string().size() <= kWatchValueBytes) return *text;
  truncated = true;
  return JsonValue(std::string(core::utf8_prefix(text->as_string(), kWatchPreviewChars)) + "\u2026");
}

// The snapshot passed in must be the state from before the run, since that is what an undo brings
// back. Callers first reset the undo stack, so this entry becomes the only trace of the script's
// commands.
void push_run_undo(Document& doc, const std::string& name, const WorkbookRef& workbook, const Selection& selection) {
  doc.undo.push_back(UndoEntry{"Run script: " + name, selection, workbook});
  if (doc.undo.size() > kUndoDepth) doc.undo.erase(doc.undo.begin());
  doc.redo.clear();
  ++doc.revision;
}

// A session must exist, because it is dereferenced at once. The caller meets this by refusing any
// debug action while nothing is paused.
CommandResult<JsonValue> stop_or_update(Engine& engine, Document& doc, std::string_view action,
                                        const JsonValue& params) {
  DebugSession& session = *engine.debug_session;
  JsonValue reply = JsonValue::object();
  // Each pause has already installed its changes in the engine, so keeping them takes no more than
  // dropping the session.
  if (action == "stopKeep") {
    engine.debug_session.reset();
    reply.set("debugStopped", true);
    reply.set("kept", true);
    return reply;
  }
  if (action == "stopUndo") {
    const std::uint64_t doc_id = doc.id;
    const std::vector<UndoEntry> start_redo = session.start_redo;
    // A run adds its undo step only when the workbook changed. If it did not, an undo here would
    // take back an older action of the user, so only the selection is restored.
    if (doc.workbook == session.start_workbook) {
      doc.selection = session.start_selection;
    } else if (CommandResult<JsonValue> undone = dispatch_command(engine, "edit.undo", JsonValue()); !undone.ok()) {
      return refuse("Could not undo the paused debugger session: " + undone.error().text());
    }
    // The undo command alters the redo stack, so the one saved at the session start is put back.
    // The user can then redo whatever was redoable before debugging began. The document is found
    // again by ID because the dispatch may have invalidated the reference.
    if (Document* now = engine.document_by_id(doc_id)) now->redo = start_redo;
    engine.debug_session.reset();
    reply.set("debugStopped", true);
    reply.set("kept", false);
    return reply;
  }
  const JsonValue scripts = read_json_store(*doc.workbook, kScriptsStore);
  const JsonValue* steps = scripts.is_object() ? scripts.find(session.script_name) : nullptr;
  if (steps == nullptr || !steps->is_array()) return refuse("the paused script no longer exists");
  const JsonValue* flags = params.find("breakpoints");
  if (flags == nullptr || !flags->is_array()) return refuse("`breakpoints` must be an array of booleans");
  // All conditions are tested before the old flags are cleared, so a refused update leaves the
  // breakpoints as they were. The type check also makes the later as_bool calls valid.
  const bool fits = flags->items().size() == steps->items().size() && flags->items().size() <= kMaxScriptSteps &&
                    std::all_of(flags->items().begin(), flags->items().end(), [](const JsonValue& f) { return f.is_bool(); });
  if (!fits) return refuse("`breakpoints` must contain one boolean per saved script step");
  // The new flags live in the session only; the saved script keeps its own breakpoint marks.
  session.breakpoints.clear();
  for (const JsonValue& flag : flags->items()) session.breakpoints.push_back(flag.as_bool());
  reply.set("breakpointsUpdated", static_cast<std::uint64_t>(session.breakpoints.size()));
  return reply;
}

}  // namespace

CommandResult<std::vector<std::string>> read_watch_list(const JsonValue& params) {
  std::vector<std::string> list;
  const JsonValue* watches = params.is_object() ? params.find("watches") : nullptr;
  if (watches == nullptr) return list;
  if (!watches->is_array()) return refuse("`watches` must be an array of cell references");
  // The limit applies to the list as sent, so repeated references count towards it even though
  // they are merged below.
  if (watches->items().size() > kMaxWatches ||
      std::any_of(watches->items().begin(), watches->items().end(), [](const JsonValue& w) { return !w.is_string(); }))
    return refuse("`watches` accepts at most 32 cell-reference strings");
  for (const JsonValue& watch : watches->items()) {
    const std::string text(core::trim_white_space(watch.as_string()));
    // The length is checked after trimming, so surrounding spaces do not count, and a reference
    // made only of spaces is refused.
    if (text.empty() || text.size() > kMaxWatchBytes) return refuse("each watched cell reference must contain 1\u2013128 bytes");
    // The first occurrence is kept, in the order given: "A1", " A1 ", "B2" becomes A1, B2. Case is
    // not folded, so "a1" and "A1" remain two watches.
    if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
  }
  return list;
}

// Entries come back in the order of the list. One reference that cannot be read fails the whole
// call instead of leaving a gap.
CommandResult<JsonValue> evaluate_watches(Engine& engine, const std::vector<std::string>& watches) {
  JsonValue entries = JsonValue::array();
  for (const std::string& watch : watches) {
    JsonValue request = JsonValue::object();
    request.set("cell", watch);
    YXO_CMD_ASSIGN_OR_RETURN(const JsonValue reply, dispatch_command(engine, "cell.get", std::move(request)));
    // One flag per watch is shared by the formula, text and value, so it is true when any of the
    // three was shortened.
    bool truncated = false;
    JsonValue entry = JsonValue::object();
    entry.set("address", watch);
    entry.set("formula", watch_value(reply.find("formula"), truncated));
    entry.set("text", watch_text(reply.find("text"), truncated));
    entry.set("value", watch_value(reply.find("value"), truncated));
    entry.set("truncated", truncated);
    entry.order_keys_deep();
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The request, the paused session, the script and the step selection are checked in turn, and no
// script command runs before the preflight has passed. A non-atomic run then works on the engine
// itself, an atomic one on a copy. The order of the checks decides which refusal a request with
// several problems receives.
CommandResult<JsonValue> run_script(Engine& engine, const JsonValue& params) {
  // 1-7: the request's own members.
  const std::optional<std::string> name_arg = arg_str(params, "name");
  if (!name_arg) return refuse("missing `name`");
  const std::string& name = *name_arg;
  YXO_CMD_ASSIGN_OR_RETURN(JsonValue inputs, parse_run_inputs(params, kRun));
  const JsonValue* atomic_value = params.find("atomic");
  // Only a literal `false` turns atomic mode off. A missing member or one of another type leaves
  // the run atomic.
  const bool atomic = !(atomic_value != nullptr && atomic_value->is_bool() && !atomic_value->as_bool());
  const std::string action = arg_str(params, "debugAction").value_or("");
  const bool has_watches = params.find("watches") != nullptr;
  // The watch list is checked in both modes, but only an atomic run evaluates it and returns the
  // values.
  YXO_CMD_ASSIGN_OR_RETURN(const std::vector<std::string> watches, read_watch_list(params));
  YXO_CMD_ASSIGN_OR_RETURN(const bool debug, read_flag(params, "debug", "`debug` must be true or false"));
  static constexpr std::string_view kActions[] = {"continue", "step", "runToHere", "updateBreakpoints", "stopKeep", "stopUndo"};
  if (!action.empty() && std::find(std::begin(kActions), std::end(kActions), action) == std::end(kActions))
    return refuse("`debugAction` must be continue, step, runToHere, updateBreakpoints, stopKeep, or stopUndo");

  // 8: the paused session.
  if (engine.debug_session && engine.document_by_id(engine.debug_session->document_id) == nullptr)
    engine.debug_session.reset();
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  // A session whose document no longer exists has just been dropped, so a closed workbook cannot
  // block later runs.
  const bool paused = engine.debug_session.has_value();
  if (paused) {
    const DebugSession& session = *engine.debug_session;
    if (doc->id != session.document_id || name != session.script_name)
      return refuse("A different native script debugger session is paused; continue or stop it first.");
    // Each leg rebuilds the undo stack from the session start, which would swallow the separate
    // undo step of an edit made during the pause. Keeping the changes touches no stack and is
    // therefore still allowed.
    if (action != "stopKeep" && doc->workbook != session.paused_workbook)
      return refuse("The workbook changed outside the paused debugger. Stop and keep changes before running or "
                    "undoing the debugger session.");
    if (params.find("inputs") != nullptr && !(inputs == session.inputs))
      return refuse("Typed macro inputs are fixed while the debugger is paused; stop and restart the run to change them.");
    // The session's inputs replace those of the request, so parameter tokens resolve to the same
    // values on each leg.
    inputs = session.inputs;
  }
  if (!action.empty() && !paused) return refuse("There is no paused native script debugger session.");
  if (paused && action.empty() && !debug) return refuse("A native script debugger session is paused; continue or stop it first.");
  // 9: the actions that run nothing.
  if (action == "stopKeep" || action == "stopUndo" || action == "updateBreakpoints")
    return stop_or_update(engine, *doc, action, params);

  // 10-14: the script and whether it may run.
  if (name == "(VBA)" && doc->workbook->vba_project)
    return refuse("This VBA project is preserved, but YXO Sheets does not yet execute VBA. Recorded command scripts use "
                  "a separate runtime.");
  const JsonValue scripts = read_json_store(*doc->workbook, kScriptsStore);
  const JsonValue* saved = scripts.is_object() ? scripts.find(name) : nullptr;
  if (saved == nullptr || !saved->is_array()) return refuse("no such script");
  YXO_CMD_ASSIGN_OR_RETURN(const bool trusted, read_flag(params, "trusted", "`trusted` must be true or false"));
  // `trusted:true` lets this one run through; the document's own trust flag is not set here, so
  // the next run asks again.
  if (workbook_has_scripts(*doc->workbook) && !doc->scripts_trusted) {
    if (!trusted)
      return refuse("This workbook contains scripts and is not trusted. Review the script, then run once with "
                    "trusted:true or use automate.trustScripts to allow scripts for this session.");
    // `trusted` stands for the user's review: an automation session cannot
    // give it on the user's behalf, any more than it can trust the workbook.
    if (under_automation(engine)) return CommandError::failed(std::string(kTrustNeedsUser));
  }
  if (saved->items().size() > kMaxScriptSteps)
    return refuse("the recorded script exceeds the 10000-step limit; no steps were run");

  // 15-16: tokens resolved against the anchor cell.
  const core::CellRef anchor = paused ? engine.debug_session->start_selection.active : doc->selection.active;
  std::vector<JsonValue> steps;
  steps.reserve(saved->items().size());
  for (const JsonValue& step : saved->items()) {
    // All steps are resolved, including those this run will not execute, so a bad token anywhere
    // refuses the request.
    YXO_CMD_ASSIGN_OR_RETURN(JsonValue resolved, resolve_parameter_tokens(step, inputs, anchor.row, anchor.col, kRun));
    steps.push_back(std::move(resolved));
  }
  const std::uint64_t count = steps.size();

  // 17-23: which steps run.
  const auto [step_read, step_number] = read_index(params, "step", count);
  if (step_read == IndexRead::NotNumber) return refuse("`step` must be a 1-based integer; no steps were run");
  if (step_read == IndexRead::OutOfRange)
    return refuse("`step` must be a 1-based index within the saved script; no steps were run");
  const bool one_step = step_read == IndexRead::Valid;
  YXO_CMD_ASSIGN_OR_RETURN(const bool until, read_flag(params, "untilBreakpoint", "`untilBreakpoint` must be true or false"));
  if (debug && !until && action.empty()) return refuse("Starting the interactive debugger requires `untilBreakpoint:true`.");
  if (action == "continue" && !until) return refuse("Continuing the debugger requires `untilBreakpoint:true`.");
  if (action == "step" && !one_step) return refuse("Stepping the debugger requires a valid `step` index.");
  if (action == "runToHere") {
    if (!one_step) return refuse("Run to here requires a valid `step` index.");
    if (step_number < engine.debug_session->paused_step)
      return refuse("Run to here must target the current or a later script step.");
  }
  if (until && one_step) return refuse("Use `fromStep` with `untilBreakpoint`; `step` selects one command.");
  std::uint64_t first = 1;
  if (until) {
    const auto [from_read, from_number] = read_index(params, "fromStep", count);
    if (from_read == IndexRead::Absent || from_read == IndexRead::NotNumber)
      return refuse("`fromStep` must be a 1-based index when `untilBreakpoint` is true");
    if (from_read == IndexRead::OutOfRange) return refuse("`fromStep` must be a 1-based index within the saved script");
    first = from_number;
  }
  // While paused, the session's flags replace the marks saved in the script, so edited breakpoints
  // take effect on the next leg. A step beyond the flag list falls back to its saved mark.
  const auto marked = [&](std::uint64_t n) {
    if (paused && n - 1 < engine.debug_session->breakpoints.size()) return static_cast<bool>(engine.debug_session->breakpoints[n - 1]);
    return step_has_breakpoint(steps[n - 1]);
  };
  std::optional<std::uint64_t> next_breakpoint;
  if (until) {
    // Continuing from a step that carries a breakpoint must look past it, or the run would pause
    // again without progress. Paused at 4 with breakpoints at 4 and 7, the search starts at 5 and
    // finds 7, and steps 4 to 6 run.
    const std::uint64_t search = action == "continue" && paused && first == engine.debug_session->paused_step ? first + 1 : first;
    for (std::uint64_t n = search; n <= count && !next_breakpoint; ++n) {
      if (marked(n)) next_breakpoint = n;
    }
  }
  const bool interactive = debug || !action.empty();
  // A session is stored in the copy that replaces the engine, and its undo handling relies on that
  // replacement, so debugging has no in-place form.
  if (interactive && !atomic) return refuse("Interactive debugger execution must be atomic.");
  std::vector<RunEntry> entries;
  // Both bounds are inclusive, and a start beyond the end adds nothing.
  auto add_steps = [&](std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t n = from; n <= to && n <= count; ++n) entries.push_back(RunEntry{n, &steps[n - 1]});
  };
  if (action == "runToHere") {
    add_steps(engine.debug_session->paused_step, step_number);
  } else if (one_step) {
    add_steps(step_number, step_number);
  } else if (until) {
    // The step with the breakpoint is not run: starting at 1 with a breakpoint at 4 runs steps 1
    // to 3. A breakpoint on the first step gives an empty list, and the run pauses there having
    // executed nothing.
    add_steps(first, next_breakpoint ? *next_breakpoint - 1 : count);
  } else {
    add_steps(1, count);
  }

  // 25-27: checks over every step, then the run with file access blocked.
  YXO_CMD_TRY(preflight(engine, steps));
  const ScriptFileAccessBlock no_files;
  RunOutcome outcome;
  // Commands change the live engine one by one here, so a failure returns with the earlier changes
  // in place.
  if (!atomic) {
    YXO_CMD_TRY(run_entries(engine, entries, false, outcome));
  } else {
    // The session is copied, so a leg that fails leaves the paused one in the engine as it was and
    // the user can try again or stop.
    std::optional<DebugSession> session = engine.debug_session;
    // A new session is opened only if there is a breakpoint to pause at; without one, a debug run
    // simply goes to the end. The snapshots are taken before any command runs because they define
    // what "undo the session" returns to.
    if (debug && !session && next_breakpoint) {
      session.emplace();
      session->script_name = name;
      session->document_id = doc->id;
      session->start_selection = doc->selection;
      session->start_undo = doc->undo;
      session->start_redo = doc->redo;
      session->inputs = inputs;
      session->start_workbook = doc->workbook;
      session->paused_workbook = doc->workbook;
      for (const JsonValue& step : steps) session->breakpoints.push_back(step_has_breakpoint(step));
    }
    const std::uint64_t pre_id = doc->id;
    // The state before this leg is read from the live document, since the copy's document will
    // have changed by the time it is needed.
    const WorkbookRef pre_workbook = doc->workbook;
    const Selection pre_selection = doc->selection;
    const std::vector<UndoEntry> pre_undo = doc->undo;
    Engine working = engine.clone();
    const std::size_t queued = working.host_requests.size();
    YXO_CMD_TRY(run_entries(working, entries, true, outcome));
    // Requests are compared after the whole run. If any were added, the copy is discarded together
    // with its changes, and the engine has not been touched.
    if (working.host_requests.size() > queued)
      return refuse("The script requested interactive UI; its changes were not applied. Supply complete parameters "
                    "for every step.");
    std::optional<JsonValue> watch_entries;
    if (has_watches) {
      // Watches are read from the copy after the steps ran but before it is installed. They show
      // the new values, and a bad reference still refuses the run without applying anything.
      YXO_CMD_ASSIGN_OR_RETURN(JsonValue evaluated, evaluate_watches(working, watches));
      watch_entries = std::move(evaluated);
    }
    if (Document* done = working.document_by_id(pre_id)) {
      if (session) {
        // Each leg goes back to the stacks of the session start and adds a single entry. After
        // three pauses there is still one undo step, and it leads to the workbook from before
        // debugging began.
        done->undo = session->start_undo;
        done->redo = session->start_redo;
        if (done->workbook != session->start_workbook)
          push_run_undo(*done, name, session->start_workbook, session->start_selection);
      } else if (done->workbook != pre_workbook) {
        // Whatever the commands did to the undo stack is discarded in favour of one entry for the
        // run. An unchanged workbook gets no entry.
        done->undo = pre_undo;
        push_run_undo(*done, name, pre_workbook, pre_selection);
      }
    }
    // A Stop step ends the debugger even if a breakpoint lies further on. Stepping and running to
    // a step pause again even after the last step, while starting or continuing pauses only if a
    // breakpoint was found.
    const bool pauses = session && !outcome.stopped &&
                        (action == "step" || action == "runToHere" || ((debug || action == "continue") && next_breakpoint));
    if (pauses) {
      // This is the next step to run, not the last one that ran: stepping through 5 leaves the
      // session at 6. After the last step it is one more than the step count.
      session->paused_step = action == "step" || action == "runToHere" ? step_number + 1 : *next_breakpoint;
      // The next request compares the document with this snapshot to notice edits made during the
      // pause.
      if (const Document* done = working.document_by_id(pre_id)) session->paused_workbook = done->workbook;
      working.debug_session = std::move(session);
    } else {
      working.debug_session.reset();
    }
    // The engine's own nesting depth is carried over, so the dispatch in progress around this call
    // finds its counter unchanged after the swap.
    working.dispatch_depth = engine.dispatch_depth;
    // Pointers into the old engine, such as `doc`, must not be used after this assignment. The
    // reply below is built from local values only.
    engine = std::move(working);
    JsonValue reply = JsonValue::object();
    reply.set("atomic", true);
    reply.set("ran", outcome.ran);
    // A Stop takes precedence over the breakpoint ahead: with a Stop at 3 and a breakpoint at 5,
    // the reply says `stoppedAt` 3 and has no `pausedAt`.
    if (outcome.stopped) {
      reply.set("stopped", true);
      reply.set("stoppedAt", *outcome.stopped);
      reply.set("debugComplete", interactive);
    } else if (until && next_breakpoint) {
      // A plain `untilBreakpoint` run also reports where it halted, but without `debugPaused`,
      // because it leaves no session to continue.
      reply.set("pausedAt", *next_breakpoint);
      if (interactive) reply.set("debugPaused", true);
    } else if (one_step) {
      reply.set("step", step_number);
      if (action == "runToHere") reply.set("runTo", step_number);
      if (action == "step" || action == "runToHere") reply.set("debugPaused", true);
    } else if (action == "continue") {
      reply.set("debugComplete", true);
    }
    if (watch_entries) reply.set("watches", std::move(*watch_entries));
    reply.order_keys_deep();
    return reply;
  }
  // This reply has no debug members, since interactive requests were refused above, and it carries
  // no watch values.
  JsonValue reply = JsonValue::object();
  reply.set("atomic", false);
  reply.set("ran", outcome.ran);
  if (outcome.stopped) {
    reply.set("stopped", true);
    reply.set("stoppedAt", *outcome.stopped);
  } else if (until && next_breakpoint) {
    reply.set("pausedAt", *next_breakpoint);
  } else if (one_step) {
    reply.set("step", step_number);
  }
  reply.order_keys_deep();
  return reply;
}

}  // namespace tabloom::engine
