// The headless back-end: ping, engine.execute, engine.commands,
// engine.journal and command ids run on the owned engine; methods that need
// a window are refused.
#include "mcp/headless.h"
#include "mcp/internal/tools.h"

#include <string>
#include <utility>

#include "engine/executor.h"
#include "engine/registry.h"

namespace tabloom::mcp {

using core::json::JsonValue;

namespace {

// Serves requests by method name on one owned engine: call answers ping itself, turns
// engine.execute and bare command ids into run_command, and answers engine.commands and
// engine.journal by reading engine state. Commands on both routes go through the stored runner, so
// a runner given to the constructor covers them alike. The policy that with_policy installs lives
// in the engine, where list_commands reads it again to leave out disallowed ids. The lowering
// helpers serve the search and fold ASCII letters only.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Lowers the haystack only, so the needle must arrive lowered already; an empty needle is found in
// any text.
bool contains_lowered(std::string_view haystack, std::string_view needle) {
  return ascii_lower(haystack).find(needle) != std::string::npos;
}

// Takes the requests after a failed command too, so that they do not wait in an engine that lives
// on across calls.
core::Result<JsonValue> default_runner(engine::Engine& engine, std::string_view id, JsonValue params) {
  core::Result<JsonValue> result = engine::execute(engine, id, std::move(params));
  engine.take_host_requests();
  return result;
}

}  // namespace

// An empty runner is replaced by default_runner, since calling an empty std::function would throw.
// The engine must not be null: the body dereferences it at once.
HeadlessBackend::HeadlessBackend(std::unique_ptr<engine::Engine> engine, CommandRunner runner)
    : engine_(std::move(engine)), runner_(runner ? std::move(runner) : CommandRunner(default_runner)) {
  engine_->automation_session = true;
}

// A null policy removes the one installed before, so a later call can swap or lift the
// confinement.
HeadlessBackend& HeadlessBackend::with_policy(engine::AutomationPolicyRef policy) {
  if (policy) {
    engine::install_automation_policy(*engine_, std::move(policy));
  } else {
    engine::clear_automation_policy(*engine_);
  }
  return *this;
}

core::Result<JsonValue> HeadlessBackend::run_command(std::string_view id, JsonValue params) {
  // The engine's dispatch checks the id and every file against the engine's
  // policy; nothing is checked twice here.
  return runner_(*engine_, id, std::move(params));
}

JsonValue HeadlessBackend::list_commands(const JsonValue& params) const {
  std::optional<std::string> search;
  // Params that are no object, or a search that is no string, mean no filter rather than an error.
  if (const JsonValue* s = params.is_object() ? params.find("search") : nullptr; s != nullptr && s->is_string()) {
    search = ascii_lower(s->as_string());
  }
  const engine::AutomationPolicyRef& policy = engine_->automation_policy;
  JsonValue out = JsonValue::array();
  for (const engine::CommandInfo& info : engine::list_command_infos(*engine_)) {
    if (search) {
      bool hit = contains_lowered(info.id, *search) || contains_lowered(info.label, *search);
      // Menu levels are matched one at a time, so a search text that spans two levels finds
      // nothing here.
      for (const std::string& level : info.menu) hit = hit || contains_lowered(level, *search);
      if (!hit) continue;
    }
    if (policy && policy->allowed_commands() && !policy->allowed_commands()->allows(info.id)) continue;
    out.push_back(info.to_json());
  }
  return out;
}

JsonValue HeadlessBackend::journal() const {
  JsonValue out = JsonValue::array();
  for (const engine::JournalEntry& entry : engine_->journal) {
    JsonValue item = JsonValue::object();
    item.set("command", JsonValue(entry.id));
    item.set("params", entry.args);
    out.push_back(std::move(item));
  }
  return out;
}

// Fixed names and refused prefixes are tested before the registry, so a command id starting with
// `ui.` would be reachable through engine.execute but not by its bare name.
core::Result<JsonValue> HeadlessBackend::call(std::string_view method, JsonValue params) {
  if (params.is_null()) params = JsonValue::object();
  if (method == "ping") return JsonValue("pong");
  if (method == "engine.execute") {
    const JsonValue* command = params.is_object() ? params.find("command") : nullptr;
    if (command == nullptr || !command->is_string()) return core::make_error("engine.execute: missing `command`");
    const std::string id = command->as_string();
    JsonValue inner = JsonValue::object();
    // An absent `params` runs the command with an empty object, while an explicit null is handed
    // on as null.
    if (const JsonValue* given = params.find("params"); given != nullptr) {
      if (!given->is_object() && !given->is_null()) {
        return core::make_error("engine.execute: `params` of `" + id + "` must be an object");
      }
      inner = *given;
    }
    return run_command(id, std::move(inner));
  }
  if (method == "engine.commands") return list_commands(params);
  if (method == "engine.journal") return journal();
  // substr stops at the end of a short name, so a method of one letter is compared without reading
  // past it.
  if (method.substr(0, 3) == "ui." || method.substr(0, 14) == "app.screenshot") {
    return core::make_error(std::string(method) + ": " + std::string(kNoUiHint));
  }
  if (engine::find_command(method) != nullptr) return run_command(method, std::move(params));
  return core::make_error("unknown method `" + std::string(method) + "`");
}

}  // namespace tabloom::mcp
