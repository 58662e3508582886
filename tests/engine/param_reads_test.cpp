// Every parameter name a handler reads is one its row declares: while the
// engine tests run, each lookup of a member of the parameters a handler was
// handed is checked against the running command's specs, and a name the row
// does not declare fails the test that made the call. The executor refuses
// undeclared names before a handler runs, so a handler reading one reads a
// parameter no caller can pass.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "engine_test_util.h"

namespace tabloom::engine {
namespace param_reads_test {
namespace {

using core::json::JsonValue;

void check_lookup(const JsonValue& object, std::string_view key) {
  const RunningCommand now = running_command();
  if (now.command == nullptr || &object != now.params) return;
  const CommandDescriptor& command = *now.command;
  // Stand-in rows of tests declare nothing; open rows pass members through.
  if (command.params.empty() && command.param_specs.empty()) return;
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

CommandResult<JsonValue> reads_undeclared(Engine&, const JsonValue& params) {
  (void)params.find("declared");
  (void)params.find("secret");
  return JsonValue();
}

TEST(ParamReads, AHandlerReadingANameItsRowLacksFailsTheTest) {
  const std::vector<CommandDescriptor> rows = {
      {.id = "test.reads",
       .param_specs = {{.name = "declared", .type = ParamType::Text}},
       .enabled = enabled_always,
       .handler = reads_undeclared}};
  ScopedCommandRegistryOverride scoped(rows);
  Engine engine;
  EXPECT_NONFATAL_FAILURE((void)dispatch_command(engine, "test.reads", test_util::js(R"({"declared": "x"})")),
                          "`test.reads` reads the parameter `secret`, which its row does not declare");
  // Lookups of other objects, and outside any handler, are not parameters.
  const JsonValue other = test_util::js(R"({"secret": 1})");
  EXPECT_NE(other.find("secret"), nullptr);
}

}  // namespace
}  // namespace param_reads_test
}  // namespace tabloom::engine
