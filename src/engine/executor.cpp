// The command executor.
#include "engine/executor.h"

#include <exception>
#include <limits>
#include <new>

#include "calc/state.h"
#include "core/unicode.h"
#include "engine/automation.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/registry.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Runs one command from lookup to undo entry. dispatch_command checks the command, takes a
// Snapshot of the active document, runs the handler under a DepthGuard and then files the journal
// and undo entries. A handler may dispatch further commands, and engine.dispatch_depth tells those
// from the outermost one, which alone catches faults, restores, journals and records undo. One
// user action therefore leaves at most one journal entry and one undo entry. The document is held
// by id and looked up again afterwards, because a handler may close it or activate another.
struct Snapshot {
  std::uint64_t document_id;
  WorkbookRef workbook;
  Selection selection;
};

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Restores the snapshotted document after a handler fault; its history stays.
void restore(Engine& engine, const Snapshot& snapshot) {
  Document* doc = engine.document_by_id(snapshot.document_id);
  if (doc == nullptr) return;
  doc->workbook = snapshot.workbook;
  doc->selection = snapshot.selection;
  // Must follow the workbook assignment, because the dependencies are synced from the workbook
  // just put back.
  doc->calc->sync_dependencies(*doc->workbook);
}

void journal(Engine& engine, std::string_view id, const JsonValue& params) {
  engine.journal.push_back(JournalEntry{std::string(id), journal_args(params)});
  // The count stops at the type's maximum instead of wrapping to zero, which would lift the step
  // limit.
  if (engine.recording && !starts_with(id, kRecorderExemptPrefix) &&
      engine.recorded_steps < std::numeric_limits<std::uint64_t>::max()) {
    ++engine.recorded_steps;
  }
  // Trimming waits until no recording is running, so the steps being recorded stay in the journal.
  // The 10001st entry drops the oldest 5000 and leaves 5001.
  if (!engine.recording && engine.journal.size() > kJournalHighWater) {
    engine.journal.erase(engine.journal.begin(), engine.journal.begin() + kJournalTrim);
  }
}

void record_undo(Engine& engine, const CommandDescriptor& command, const Snapshot& snapshot) {
  Document* doc = engine.document_by_id(snapshot.document_id);
  // An equal workbook reference means nothing to undo, so a command that only moves the selection
  // adds no entry and keeps the redo list.
  if (doc == nullptr || doc->workbook == snapshot.workbook) return;
  doc->undo.push_back(UndoEntry{undo_label(command.label), snapshot.selection, snapshot.workbook});
  // The 101st entry pushes out the oldest, so the history stays at 100.
  if (doc->undo.size() > kUndoDepth) doc->undo.erase(doc->undo.begin());
  doc->redo.clear();
  ++doc->revision;
}

thread_local RunningCommand running;

// Leaves the nesting level, and the running command, on every way out of the handler.
struct DepthGuard {
  Engine& engine;
  RunningCommand outer;
  DepthGuard(Engine& e, const CommandDescriptor& command, const JsonValue& params) : engine(e), outer(running) {
    ++engine.dispatch_depth;
    // Holds bare pointers to the caller's descriptor and arguments, so they are valid just while
    // the handler runs. The destructor puts the outer command back.
    running = RunningCommand{&command, &params};
  }
  ~DepthGuard() {
    --engine.dispatch_depth;
    running = outer;
  }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

}  // namespace

RunningCommand running_command() { return running; }

bool is_password_key(std::string_view key) {
  // For example "oldPassword" counts as a secret and "passwordHint" does not, while "hintPassword"
  // does, because just the ending is tested for "hint".
  const std::string lower = core::to_ascii_lower(key);
  if (lower.find("password") == std::string::npos) return false;
  // A hint is shown to anyone who opens the file; it is not the secret.
  return !(lower.size() >= 4 && lower.compare(lower.size() - 4, 4, "hint") == 0);
}

JsonValue journal_args(const JsonValue& args) {
  JsonValue out = args;
  std::vector<JsonValue*> pending{&out};
  while (!pending.empty()) {
    JsonValue* v = pending.back();
    pending.pop_back();
    if (v->is_array()) {
      for (JsonValue& item : v->items()) pending.push_back(&item);
    } else if (v->is_object()) {
      std::vector<JsonValue::Member>& members = v->members();
      // Erasing shifts the remaining members, so it has to come before their addresses go on the
      // pending list.
      std::erase_if(members, [](const JsonValue::Member& m) { return is_password_key(m.first); });
      for (JsonValue::Member& m : members) pending.push_back(&m.second);
    }
  }
  return out;
}

std::string undo_label(std::string_view label) {
  constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026
  // Removes one U+2026 character, three bytes in UTF-8: "Sort…" becomes "Sort". Three ASCII dots
  // are left alone.
  if (label.size() >= kEllipsis.size() && label.substr(label.size() - kEllipsis.size()) == kEllipsis) {
    label.remove_suffix(kEllipsis.size());
  }
  return std::string(label);
}

CommandResult<JsonValue> dispatch_command(Engine& engine, std::string_view id, JsonValue args) {
  const CommandDescriptor* command = find_command(id);
  if (command == nullptr) return CommandError::unknown_command(std::string(id));
  // The session's policy confines this command and, while it runs, the files it reads and writes.
  YXO_CMD_ASSIGN_OR_RETURN(const AutomationScope automation, automation_check_command(engine, id));
  if (std::optional<std::string> reason = command->enabled(engine)) {
    return CommandError::unavailable(std::string(id), std::move(*reason));
  }
  const bool outermost = engine.dispatch_depth == 0;
  // Refused before the handler runs, so no change is made that the recording would lack. The
  // message spells out the number, so it must change together with kRecorderStepLimit.
  if (outermost && command->recordable() && !starts_with(id, kRecorderExemptPrefix) && engine.recording &&
      engine.recorded_steps >= kRecorderStepLimit) {
    return CommandError::failed(
        "The recording has reached 10000 steps. Stop and save it before making further recorded changes.");
  }
  // Stays empty when no document is active; then there is nothing to restore and no undo entry.
  std::optional<Snapshot> snapshot;
  if (const Document* doc = engine.active_document())
    snapshot = Snapshot{doc->id, doc->workbook, doc->selection};
  if (args.is_null()) args = JsonValue::object();
  // Checking, normalising and ordering all happen before the handler, so the handler and the
  // journal see the same form of the arguments.
  YXO_CMD_TRY(check_params(*command, args));
  normalise_params(*command, args);
  args.order_keys_deep();

  std::optional<CommandResult<JsonValue>> result;
  if (!outermost) {
    // A fault inside a nested command leaves through the outermost one, which
    // puts the whole action back.
    DepthGuard depth(engine, *command, args);
    result.emplace(command->handler(engine, args));
  } else {
    std::string fault;
    try {
      // Declared inside the try block, so the depth and the running command are already back when
      // a catch clause or restore runs.
      DepthGuard depth(engine, *command, args);
      result.emplace(command->handler(engine, args));
    } catch (const std::bad_alloc&) {
      fault = "out of memory";
    } catch (const std::exception& e) {
      fault = e.what();
    } catch (...) {
      fault = "panic";
    }
    // An empty result means the handler threw. An error it returned in the normal way is a result
    // and causes no restore.
    if (!result) {
      if (fault.empty()) fault = "panic";
      if (snapshot) restore(engine, *snapshot);
      return CommandError::internal(std::string(id), std::move(fault));
    }
  }
  if (outermost) {
    // The journal needs a successful result, whereas record_undo looks at whether the workbook
    // changed.
    if (command->recordable() && result->ok()) journal(engine, id, args);
    if (command->undoable() && snapshot) record_undo(engine, *command, *snapshot);
  }
  return std::move(*result);
}

core::Result<JsonValue> execute(Engine& engine, std::string_view id, JsonValue args) {
  CommandResult<JsonValue> result = dispatch_command(engine, id, std::move(args));
  if (!result.ok()) return core::make_error(result.error().text());
  return std::move(result).value();
}

}  // namespace tabloom::engine
