// Helper programs run to their end with an argument vector: their output,
// their status, and arguments that no shell reads.
#include "platform/run_program.h"

#include <gtest/gtest.h>

namespace tabloom::platform {
namespace {

TEST(RunProgram, OutputStatusAndArguments) {
  const std::optional<ProgramOutput> echoed = run_program({"printf", "%s|", "a;b", "$(echo c)", "d e"}, false);
  ASSERT_TRUE(echoed.has_value());
  EXPECT_EQ(echoed->status, 0);
  EXPECT_EQ(echoed->output, "a;b|$(echo c)|d e|");
  // Standard error is kept only when asked for.
  const std::optional<ProgramOutput> failed = run_program({"ls", "/no/such/folder/yxo"}, false);
  ASSERT_TRUE(failed.has_value());
  EXPECT_NE(failed->status, 0);
  EXPECT_TRUE(failed->output.empty());
  const std::optional<ProgramOutput> told = run_program({"ls", "/no/such/folder/yxo"}, true);
  ASSERT_TRUE(told.has_value());
  EXPECT_NE(told->output.find("/no/such/folder/yxo"), std::string::npos);
  EXPECT_FALSE(run_program({"no-such-program-yxo"}, false).has_value());
  EXPECT_FALSE(run_program({}, false).has_value());
  EXPECT_TRUE(program_on_path("ls"));
  EXPECT_FALSE(program_on_path("no-such-program-yxo"));
}

}  // namespace
}  // namespace tabloom::platform
