// The job thread, its progress queue and the cancellation token.
#include "print/progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace tabloom::print {
namespace {

TEST(PrintProgressRelay, EventsArriveInOrderOnTheCallersThread) {
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<PrintProgress> seen;
  // The job runs on a thread of its own while the callback runs on this one. run_with_progress
  // returns only after the queue is drained, which is why seen can be read right away.
  core::Result<int> r = run_with_progress<int>(
      [&](const PrintProgress& p) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a slow callback loses nothing
        seen.push_back(p);
      },
      [](ProgressChannel& channel) -> core::Result<int> {
        // Sends 21 events, 0 to 20, without pausing for the 2 ms callback, so they have to wait in
        // the queue.
        for (std::uint64_t k = 0; k <= 20; ++k) channel.send({k, 20});
        return 7;
      });
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, 7);
  ASSERT_EQ(seen.size(), 21u);
  for (std::uint64_t k = 0; k <= 20; ++k) EXPECT_EQ(seen[k], (PrintProgress{k, 20}));
}

TEST(PrintProgressRelay, ErrorsAndFaultsOfTheJob) {
  std::vector<PrintProgress> seen;
  core::Result<int> failed = run_with_progress<int>(
      [&](const PrintProgress& p) { seen.push_back(p); },
      [](ProgressChannel&) -> core::Result<int> { return core::make_error("the job's own text"); });
  EXPECT_EQ(failed.error(), "the job's own text");
  EXPECT_TRUE(seen.empty());
  // The exception is caught and becomes a fixed text without "boom"; escaping from a std::thread
  // it would end the program. The empty callback is accepted, as no event is sent.
  core::Result<int> faulted = run_with_progress<int>(
      {}, [](ProgressChannel&) -> core::Result<int> { throw std::runtime_error("boom"); });
  EXPECT_EQ(faulted.error(), kJobStoppedText);
}

TEST(PrintProgressRelay, TheTokenCommitsOnce) {
  // The token can be const because cancelling and committing change state behind it. A value of 2
  // means committed.
  const CancelToken token;
  EXPECT_TRUE(commit_job(token).ok());
  EXPECT_EQ(token.value(), 2);
  EXPECT_TRUE(commit_job(token).ok());
  const CancelToken stopped;
  stopped.cancel();
  EXPECT_EQ(commit_job(stopped).error(), kCancelledText);
}

}  // namespace
}  // namespace tabloom::print
