// Threads with a large stack run deep work that a default thread could not.
#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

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

TEST(PlatformThread, UsableProcessorsFollowTheThreadsAffinity) {
  const std::size_t all = usable_processors();
  EXPECT_GE(all, 1u);
  if (std::thread::hardware_concurrency() != 0) {
    EXPECT_LE(all, std::thread::hardware_concurrency());
  }
  // A thread held to one processor of the set may use one.
  cpu_set_t set;
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  int first = 0;
  while (!CPU_ISSET(first, &set)) ++first;
  std::size_t pinned = 0;
  std::thread thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (sched_setaffinity(0, sizeof one, &one) == 0) pinned = usable_processors();
  });
  thread.join();
  EXPECT_EQ(pinned, 1u);
  EXPECT_EQ(usable_processors(), all);
}

}  // namespace
}  // namespace thread_test
}  // namespace tabloom::platform
