// Threads with a large stack run deep work that a default thread could not.
#include <gtest/gtest.h>

#include "platform/thread.h"

namespace tabloom::platform {
namespace thread_test {
namespace {

// Uses about `depth` kilobytes of stack.
int deep(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth == 0) return frame[0];
  return deep(depth - 1) + 1 + frame[0] * 0;
}

TEST(PlatformThread, RunsWorkOnALargeStackAndWaits) {
  int result = -1;
  // About 6 MiB of frames: more than a default 2 MiB thread would hold on
  // some systems, well within the evaluation stack.
  core::Status s = run_with_stack(kEvaluationStackBytes, [&] { result = deep(6000); });
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_EQ(result, 6000);
}

TEST(PlatformThread, RefusesAnImpossibleStackWithAMessage) {
  core::Status s = run_with_stack(1, [] {});
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().rfind("cannot start a thread: ", 0), 0u);
}

}  // namespace
}  // namespace thread_test
}  // namespace tabloom::platform
