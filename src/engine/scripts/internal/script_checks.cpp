// The dry run reads the real engine and never writes to it: every command
// runs on Engine::clone with file access blocked, and the copy is dropped.
// The recorder turns the journal entries made since it started into steps.
#include "engine/scripts/internal/script_checks.h"

#include <optional>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "engine/automation.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/file/file_io.h"
#include "engine/file/internal/json_store.h"
#include "engine/internal/args.h"
#include "engine/registry.h"
#include "engine/scripts/internal/run_report.h"
#include "engine/scripts/internal/script_steps.h"
#include "engine/scripts/internal/script_store.h"
#include "engine/scripts/internal/script_tokens.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

constexpr std::string_view kValidate = "automate.validateScript";
constexpr std::string_view kRecord = "automate.recordActions";
// One budget is shared by the step reports of a dry run. A hundred steps that each change ten or
// more cells on one sheet use it up at ten addresses apiece; later steps still report their change
// counts but list no addresses.
constexpr std::uint64_t kDryRunAddressBudget = 1000;
constexpr std::size_t kStepAddressesPerSheet = 10;

JsonValue step_entry(std::uint64_t step, std::string_view status) {
  JsonValue entry = JsonValue::object();
  entry.set("status", status);
  entry.set("step", step);
  return entry;
}

JsonValue problem(std::uint64_t step, std::string_view status, std::string error) {
  JsonValue entry = step_entry(step, status);
  entry.set("error", std::move(error));
  return entry;
}

// Policy refusals of the commands of a Repeat body or an If branch.
void check_block_commands(const Engine& engine, const std::vector<JsonValue>& commands, std::uint64_t step,
                          std::string_view branch, std::vector<JsonValue>& entries, bool& accepted) {
  // A command without a string ID is passed over, since this helper reports policy refusals only.
  // It does not stop at the first refusal, so each refused command gets its own entry.
  for (std::size_t m = 0; m < commands.size(); ++m) {
    const JsonValue* id = commands[m].find("command");
    if (id == nullptr || !id->is_string()) continue;
    CommandResult<AutomationScope> allowed = automation_check_command(engine, id->as_string());
    if (allowed.ok()) continue;
    JsonValue entry = problem(step, "blocked", allowed.error().text());
    entry.set("command", id->as_string());
    // An empty branch name marks a Repeat body. The 1-based position then goes under
    // `bodyCommand`; for an If it goes under `branchCommand` beside the branch name.
    if (branch.empty()) {
      entry.set("bodyCommand", static_cast<std::uint64_t>(m + 1));
    } else {
      entry.set("ifBranch", branch);
      entry.set("branchCommand", static_cast<std::uint64_t>(m + 1));
    }
    entries.push_back(std::move(entry));
    accepted = false;
  }
}

// The preflight entries of every step; empty when every step is accepted.
std::vector<JsonValue> preflight_entries(const Engine& engine, const std::vector<JsonValue>& resolved,
                                         const std::vector<std::optional<CommandError>>& token_errors) {
  // The two input vectors run in parallel and must have the same length. A problem leads to the
  // next step rather than out of the loop, so one reply can show problems from several steps.
  std::vector<JsonValue> entries;
  std::uint64_t total = 0;
  const std::string limit = "the expanded script exceeds the 10000-command limit";
  for (std::size_t i = 0; i < resolved.size(); ++i) {
    const std::uint64_t n = i + 1;
    // This test comes first because a step whose tokens failed has only an empty placeholder in
    // `resolved`. The object check below would otherwise hide the real reason.
    if (token_errors[i]) {
      entries.push_back(problem(n, "invalid", token_errors[i]->text()));
      continue;
    }
    const JsonValue& step = resolved[i];
    if (!step.is_object()) {
      entries.push_back(problem(n, "invalid", "step must be an object"));
      continue;
    }
    CommandResult<bool> stop = is_stop_step(step, kValidate);
    if (!stop.ok()) {
      entries.push_back(problem(n, "invalid", stop.error().text()));
      continue;
    }
    // A Stop step costs nothing against the limit and does not end the preflight: steps behind it
    // are still checked although a run would not reach them.
    if (stop.value()) continue;
    CommandResult<std::optional<IfStep>> branch = parse_if_step(step, kValidate);
    if (!branch.ok()) {
      entries.push_back(problem(n, "invalid", branch.error().text()));
      continue;
    }
    bool accepted = true;
    if (branch.value()) {
      const IfStep& parsed = *branch.value();
      // Only one branch can run, so the longer one is charged: three `then` commands and five
      // `else` commands add five. Both branches still go through the policy check, since the test
      // has not been evaluated yet.
      total = core::saturating_add(total, std::max(parsed.then_commands.size(), parsed.else_commands.size()));
      if (total > kMaxExpandedCommands) {
        entries.push_back(problem(n, "invalid", limit));
        continue;
      }
      check_block_commands(engine, parsed.then_commands, n, "then", entries, accepted);
      check_block_commands(engine, parsed.else_commands, n, "else", entries, accepted);
      continue;
    }
    CommandResult<std::optional<RepeatBlock>> repeat = parse_repeat_block(step, kValidate);
    if (!repeat.ok()) {
      entries.push_back(problem(n, "invalid", repeat.error().text()));
      continue;
    }
    if (repeat.value()) {
      // A Repeat is charged for all its passes: 200 passes of 60 commands add 12,000 and exceed
      // the limit. Saturating arithmetic keeps a huge count from wrapping round to a small total.
      total = core::saturating_add(total, core::saturating_mul(repeat.value()->count, repeat.value()->commands.size()));
      if (total > kMaxExpandedCommands) {
        entries.push_back(problem(n, "invalid", limit));
        continue;
      }
      check_block_commands(engine, repeat.value()->commands, n, "", entries, accepted);
      continue;
    }
    const JsonValue* id_value = step.find("command");
    if (id_value == nullptr || !id_value->is_string() || core::trim_white_space(id_value->as_string()).empty()) {
      entries.push_back(problem(n, "invalid", "missing command ID"));
      continue;
    }
    total = core::saturating_add(total, 1);
    // The total is never lowered, so once it is over the limit, each later step that reaches one
    // of these checks is reported too.
    if (total > kMaxExpandedCommands) {
      entries.push_back(problem(n, "invalid", limit));
      continue;
    }
    const std::string& id = id_value->as_string();
    const JsonValue* params = step.find("params");
    // The first rule that matches gives the reason, so their order matters. An unregistered ID
    // that starts with `file.` is reported as unknown, not as a file command. The object test must
    // also precede the lookup of `path` inside the params.
    std::optional<std::pair<std::string_view, std::string>> found;
    if (std::string_view(id).starts_with("automate.") || find_command(id) == nullptr) {
      found.emplace("invalid", "unknown or nested automation command");
    } else if (std::string_view(id).starts_with("window.")) {
      found.emplace("blocked", "window commands cannot switch scripts to another workbook");
    } else if (std::string_view(id).starts_with("file.")) {
      found.emplace("blocked", "file commands are not run during validation");
    } else if (params != nullptr && !params->is_object()) {
      found.emplace("invalid", "command params must be an object when provided");
    } else if (params != nullptr && params->find("path") != nullptr) {
      found.emplace("blocked", "commands with file paths are not run during validation");
    } else if (CommandResult<AutomationScope> allowed = automation_check_command(engine, id); !allowed.ok()) {
      found.emplace("blocked", allowed.error().text());
    }
    if (found) {
      JsonValue entry = problem(n, found->first, found->second);
      entry.set("command", id);
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}

JsonValue finish(JsonValue result) {
  result.order_keys_deep();
  return result;
}

}  // namespace

CommandResult<JsonValue> validate_script(Engine& engine, const JsonValue& params) {
  const std::optional<std::string> name = arg_str(params, "name");
  if (!name) return CommandError::invalid_params(kValidate, "missing `name`");
  YXO_CMD_ASSIGN_OR_RETURN(const JsonValue inputs, parse_run_inputs(params, kValidate));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  // The anchor is read once, before anything runs. Tokens of later steps are resolved against this
  // cell even when an earlier step would move the selection.
  const core::CellRef anchor = doc->selection.active;
  const JsonValue scripts = read_json_store(*doc->workbook, kScriptsStore);
  const JsonValue* saved = scripts.is_object() ? scripts.find(*name) : nullptr;
  if (saved == nullptr || !saved->is_array()) return CommandError::invalid_params(kValidate, "no such script");
  if (saved->items().size() > kMaxScriptSteps)
    return CommandError::invalid_params(kValidate, "the script exceeds the 10000-step limit");

  std::vector<JsonValue> resolved;
  std::vector<std::optional<CommandError>> token_errors;
  for (const JsonValue& step : saved->items()) {
    CommandResult<JsonValue> r = resolve_parameter_tokens(step, inputs, anchor.row, anchor.col, kValidate);
    if (r.ok()) {
      resolved.push_back(std::move(r).value());
      token_errors.emplace_back();
    } else {
      // A failed step still takes a slot in both vectors, so index i keeps meaning step i + 1.
      // Dropping it would give later problems the wrong step number.
      resolved.emplace_back();
      token_errors.emplace_back(r.error());
    }
  }
  std::vector<JsonValue> problems = preflight_entries(engine, resolved, token_errors);
  JsonValue result = JsonValue::object();
  result.set("name", *name);
  // Any preflight problem ends the check before the engine is cloned, so no command runs. Here
  // `checked` counts all saved steps while `steps` holds only the problem entries.
  if (!problems.empty()) {
    JsonValue list = JsonValue::array();
    for (JsonValue& entry : problems) list.push_back(std::move(entry));
    result.set("checked", static_cast<std::uint64_t>(resolved.size()));
    result.set("phase", "preflight");
    result.set("steps", std::move(list));
    result.set("valid", false);
    return finish(std::move(result));
  }

  // This reference holds the workbook as it was before the first step. The closing report compares
  // against it, while each step report uses a later snapshot.
  const WorkbookRef start = doc->workbook;
  Engine copy = engine.clone();
  // The block has to exist before the first dispatch and stays in force until the function
  // returns.
  const ScriptFileAccessBlock no_files;
  std::uint64_t budget = kDryRunAddressBudget;
  std::optional<std::uint64_t> stopped_at;
  JsonValue steps = JsonValue::array();
  for (std::size_t i = 0; i < resolved.size(); ++i) {
    const std::uint64_t n = i + 1;
    const JsonValue& step = resolved[i];
    YXO_CMD_ASSIGN_OR_RETURN(const bool stop, is_stop_step(step, kValidate));
    if (stop) {
      JsonValue entry = step_entry(n, "stopped");
      // A Stop gets an entry with empty effects, and the loop ends there. Later steps have passed
      // the preflight but are neither run nor listed.
      JsonValue effects = JsonValue::object();
      effects.set("affectedSheets", JsonValue::array());
      effects.set("changedCellCount", 0);
      entry.set("effects", std::move(effects));
      steps.push_back(std::move(entry));
      stopped_at = n;
      break;
    }
    YXO_CMD_ASSIGN_OR_RETURN(const std::optional<RepeatBlock> repeat, parse_repeat_block(step, kValidate));
    // The test is evaluated on the copy when the step's turn comes, so it sees earlier results: if
    // step 1 fills a cell, an If in step 2 tests the filled cell.
    YXO_CMD_ASSIGN_OR_RETURN(std::optional<IfOutcome> test, evaluate_if_test(copy, step, kValidate));
    std::vector<JsonValue> commands;
    if (test) {
      commands = std::move(test->commands);
    } else {
      YXO_CMD_ASSIGN_OR_RETURN(commands, expand_script_step(step, kValidate));
    }
    YXO_CMD_ASSIGN_OR_RETURN(const Document* before_doc, copy.active_document_or_err());
    // Taken once per step, not once per command, so all passes of a Repeat or all commands of a
    // branch fall into a single effects report.
    const WorkbookRef before = before_doc->workbook;
    for (std::size_t m = 0; m < commands.size(); ++m) {
      const JsonValue* id_value = commands[m].find("command");
      const std::string id = id_value != nullptr && id_value->is_string() &&
                                     !core::trim_white_space(id_value->as_string()).empty()
                                 ? id_value->as_string()
                                 : "<invalid>";
      const JsonValue* params_value = commands[m].find("params");
      // The queue may already hold requests, so its length before the command is what shows
      // whether this command added one.
      const std::size_t queued = copy.host_requests.size();
      CommandResult<JsonValue> ran = dispatch_command(copy, id, params_value != nullptr ? *params_value : JsonValue());
      // A command can succeed and still have asked the host for something, which a dry run has no
      // one to answer. Such a command is reported as blocked, a failing one as invalid.
      const bool asked = ran.ok() && copy.host_requests.size() > queued;
      if (ran.ok() && !asked) continue;
      JsonValue entry = problem(n, ran.ok() ? "blocked" : "invalid",
                                ran.ok() ? std::string("command requires an interactive dialog") : ran.error().text());
      if (test) {
        entry.set("ifBranch", test->taken ? "then" : "else");
        entry.set("branchCommand", static_cast<std::uint64_t>(m + 1));
      } else {
        // Plain steps take this arm as well as Repeat steps. For a Repeat, the position counts
        // through the expanded list, not within one pass.
        entry.set("bodyCommand", static_cast<std::uint64_t>(m + 1));
      }
      entry.set("command", id);
      steps.push_back(std::move(entry));
      // The first failure ends the dry run, because later steps would run on a state the script
      // never reaches. The failing entry comes last, after the valid steps, and is included in
      // `checked`. The count has to be read before `steps` is moved into the reply.
      JsonValue failed = JsonValue::object();
      failed.set("checked", static_cast<std::uint64_t>(steps.items().size()));
      failed.set("name", *name);
      failed.set("steps", std::move(steps));
      failed.set("valid", false);
      return finish(std::move(failed));
    }
    YXO_CMD_ASSIGN_OR_RETURN(const Document* after_doc, copy.active_document_or_err());
    JsonValue effects = build_run_report(*before, *after_doc->workbook, kStepAddressesPerSheet, budget);
    const std::uint64_t listed = listed_addresses(effects);
    // Listed addresses are paid for after each step: 30 addresses take the budget from 1,000 to
    // 970. At zero, the next report is built with a total cap of zero.
    budget = listed >= budget ? 0 : budget - listed;
    JsonValue entry = step_entry(n, "valid");
    if (test) {
      entry.set("control", "if");
      entry.set("branch", test->taken ? "then" : "else");
      entry.set("executedCommands", static_cast<std::uint64_t>(commands.size()));
    } else if (repeat) {
      entry.set("control", "repeat");
      entry.set("count", repeat->count);
      // The product is what was charged in the preflight, so three passes of two commands show
      // six.
      entry.set("expandedCommands", core::saturating_mul(repeat->count, repeat->commands.size()));
    } else {
      const JsonValue* id_value = step.find("command");
      entry.set("command", id_value != nullptr && id_value->is_string() ? id_value->as_string() : "<invalid>");
    }
    entry.set("effects", std::move(effects));
    steps.push_back(std::move(entry));
  }
  YXO_CMD_ASSIGN_OR_RETURN(const Document* end_doc, copy.active_document_or_err());
  // A Stop entry counts too: with a Stop as step 3 of eight, `checked` is 3.
  result.set("checked", static_cast<std::uint64_t>(steps.items().size()));
  // This compares the two ends of the run and has its own address limits, apart from the step
  // budget. A cell changed by one step and restored by the next shows up in both step reports but
  // not here.
  result.set("effects", build_dry_run_report(*start, *end_doc->workbook));
  result.set("steps", std::move(steps));
  result.set("stoppedAt", stopped_at ? JsonValue(*stopped_at) : JsonValue());
  result.set("valid", true);
  return finish(std::move(result));
}

// One command both starts and finishes a recording. Starting notes the current journal length;
// finishing turns the entries from that index on into steps and saves them through a nested
// command.
CommandResult<JsonValue> record_actions(Engine& engine, const JsonValue& params) {
  const JsonValue* stop_value = params.find("stop");
  const bool stop = stop_value != nullptr && stop_value->is_bool() && stop_value->as_bool();
  // A start needs both no `stop:true` and no recording in progress. A second call without `stop`
  // therefore finishes the running recording instead of restarting it.
  if (!stop && !engine.recording) {
    YXO_CMD_ASSIGN_OR_RETURN(JsonValue metadata, parse_script_metadata(params, kRecord, std::nullopt));
    const std::string name = arg_str(params, "name").value_or("");
    metadata.set("name", name);
    YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
    const JsonValue* shortcut = metadata.find("shortcut");
    const std::optional<std::string> chord =
        shortcut != nullptr ? std::optional<std::string>(shortcut->as_string()) : std::nullopt;
    // The metadata, the active document and the shortcut are checked before any recorder state is
    // set, so a refused start leaves the engine not recording.
    YXO_CMD_TRY(check_shortcut_unique(*doc->workbook, name, chord, kRecord));
    engine.recording_options = metadata;
    // The journal length is the index of the next entry, so earlier actions stay out of the
    // script.
    engine.recording = engine.journal.size();
    engine.recorded_steps = 0;
    JsonValue reply = JsonValue::object();
    reply.set("name", name);
    reply.set("recording", true);
    reply.set("shortcut", chord ? JsonValue(*chord) : JsonValue());
    return reply;
  }
  // Stopping when nothing is recorded is not an error; the reply only states that no recording is
  // active.
  if (!engine.recording) {
    JsonValue reply = JsonValue::object();
    reply.set("recording", false);
    return reply;
  }
  JsonValue steps = JsonValue::array();
  for (std::size_t i = static_cast<std::size_t>(*engine.recording); i < engine.journal.size(); ++i) {
    const JournalEntry& entry = engine.journal[i];
    // Journal entries whose ID has the exempt prefix are left out of the saved steps.
    if (std::string_view(entry.id).starts_with(kRecorderExemptPrefix)) continue;
    JsonValue step = JsonValue::object();
    step.set("command", entry.id);
    step.set("params", entry.args);
    steps.push_back(std::move(step));
  }
  JsonValue metadata = engine.recording_options.value_or(JsonValue::object());
  if (!metadata.is_object()) metadata = JsonValue::object();
  // Members given at the stop override those from the start: a recording begun as "A" and stopped
  // with the name "B" is saved as "B". Members not given keep their earlier values.
  for (const char* key : {"name", "description", "shortcut"}) {
    if (const std::optional<std::string> given = arg_str(params, key)) metadata.set(key, *given);
  }
  JsonValue request = JsonValue::object();
  const JsonValue* name = metadata.find("name");
  const JsonValue* description = metadata.find("description");
  const JsonValue* shortcut = metadata.find("shortcut");
  // The count is needed for the reply and must be taken before the steps are moved into the
  // request.
  const std::uint64_t count = steps.items().size();
  request.set("commands", std::move(steps));
  request.set("description", description != nullptr ? *description : JsonValue(""));
  request.set("name", name != nullptr ? *name : JsonValue(""));
  if (shortcut != nullptr) request.set("shortcut", *shortcut);
  const std::string saved = name != nullptr && name->is_string() ? name->as_string() : std::string();
  // The options are cleared while the nested command runs. If saving fails, they are put back with
  // the overrides merged in.
  engine.recording_options.reset();
  CommandResult<JsonValue> stored = dispatch_command(engine, "automate.newScript", std::move(request));
  if (!stored.ok()) {
    engine.recording_options = std::move(metadata);
    // On this path `recording` still holds its start index. Recording goes on, and a later stop
    // can try again, for example under another name, without losing steps.
    return stored.error();
  }
  engine.recording.reset();
  engine.recorded_steps = 0;
  JsonValue reply = JsonValue::object();
  reply.set("recording", false);
  reply.set("saved", saved);
  reply.set("steps", count);
  return reply;
}

}  // namespace tabloom::engine
