// Linked into the engine, MCP and command-line test programs: while their
// tests run, each lookup of a member of the parameters a handler was handed
// is checked against the running command's specs, and a name the row does
// not declare fails the test that made the call. The executor refuses
// undeclared names before a handler runs, so a handler reading one reads a
// parameter no caller can pass.
#include <gtest/gtest.h>

#include <string_view>

#include "core/json.h"
#include "engine/executor.h"
#include "engine/registry.h"

namespace tabloom::engine {
namespace param_read_recorder {
namespace {

using core::json::JsonValue;

void check_lookup(const JsonValue& object, std::string_view key) {
  const RunningCommand now = running_command();
  if (now.command == nullptr || &object != now.params) return;
  const CommandDescriptor& command = *now.command;
  // A row without specs is refused every member before it runs (and tests'
  // stand-in rows declare nothing); open rows pass members through.
  if (command.param_specs.empty()) return;
  if (has_flag(command.flags, CommandFlags::OpenParams)) return;
  if (find_param_spec(command, key) != nullptr) return;
  ADD_FAILURE() << "`" << command.id << "` reads the parameter `" << key << "`, which its row does not declare";
}

class ParamReadRecorder : public ::testing::Environment {
 public:
  void SetUp() override { core::json::set_lookup_observer(check_lookup); }
  void TearDown() override { core::json::set_lookup_observer(nullptr); }
};

[[maybe_unused]] ::testing::Environment* const recorder =
    ::testing::AddGlobalTestEnvironment(new ParamReadRecorder);

}  // namespace
}  // namespace param_read_recorder
}  // namespace tabloom::engine
