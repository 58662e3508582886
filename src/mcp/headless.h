// The headless back-end: an engine owned by the MCP server for the whole
// run, reached through the same method names as the control channel.
#pragma once

#include <functional>
#include <memory>

#include "engine/automation.h"
#include "engine/engine.h"
#include "mcp/backend.h"

namespace tabloom::mcp {

// Runs one engine command and gives its result or error text. The command
// line passes its own runner (which refuses commands that would open a file
// dialog and reports import warnings); the default is engine::execute with
// the host's requests taken and dropped.
using CommandRunner = std::function<core::Result<core::json::JsonValue>(engine::Engine&, std::string_view,
                                                                        core::json::JsonValue)>;

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(std::unique_ptr<engine::Engine> engine, CommandRunner runner = {});
  // Attaches the confinement (none: unconfined): it becomes the engine's
  // policy, which command dispatch enforces for every command and file.
  HeadlessBackend& with_policy(engine::AutomationPolicyRef policy);

  core::Result<core::json::JsonValue> call(std::string_view method, core::json::JsonValue params) override;
  bool has_ui() const override { return false; }
  std::string describe() const override { return "headless (in-process engine, no window)"; }

  engine::Engine& engine() { return *engine_; }

 private:
  core::Result<core::json::JsonValue> run_command(std::string_view id, core::json::JsonValue params);
  core::json::JsonValue list_commands(const core::json::JsonValue& params) const;
  core::json::JsonValue journal() const;

  std::unique_ptr<engine::Engine> engine_;
  CommandRunner runner_;
};

}  // namespace tabloom::mcp
