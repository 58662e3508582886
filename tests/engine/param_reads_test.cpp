// Every parameter name a handler reads is one its row declares: the
// recorder linked into this program (tests/support/param_read_recorder.cpp)
// fails a test whose handler reads a name its row does not declare.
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
