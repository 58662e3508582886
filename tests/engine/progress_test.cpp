// Progress reports of long commands: throttled to whole per-mille steps,
// always at the start and end, and the stop request seen by the tracker.
#include "engine/progress.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/engine.h"

namespace tabloom::engine {
namespace {

// Drives a ProgressTracker by hand and checks what reaches the engine's progress sink. The tests
// use no sink at all, a StopFlagSink with a recording callback, or one without a callback whose
// stop flag the test sets. Each Seen is one recorded call, with its own copy of the text because
// the callback gets only a view.
struct Seen {
  std::uint64_t done;
  std::uint64_t total;
  std::string text;
};

TEST(ProgressTracker, WithoutSinkNeverStops) {
  Engine engine;
  ProgressTracker tracker(engine, "Working", 10);
  for (std::uint64_t i = 0; i <= 10; ++i) EXPECT_TRUE(tracker.update(i));
  EXPECT_FALSE(tracker.stop_requested());
}

TEST(ProgressTracker, ReportsEachPerMilleOnceWithStartAndEnd) {
  Engine engine;
  std::vector<Seen> seen;
  engine.progress = std::make_shared<StopFlagSink>(
      [&](std::uint64_t done, std::uint64_t total, std::string_view text) {
        seen.push_back({done, total, std::string(text)});
      });
  ProgressTracker tracker(engine, "Trials", 100'000);
  // One per-mille step is 100 units here, so 1000 updates report. The loop starts at 1, which
  // makes the report of 0 the tracker's own.
  for (std::uint64_t i = 1; i <= 100'000; ++i) ASSERT_TRUE(tracker.update(i));
  ASSERT_EQ(seen.size(), 1001u);  // 0, 1/1000, ..., 1000/1000
  EXPECT_EQ(seen.front().done, 0u);
  EXPECT_EQ(seen.back().done, 100'000u);
  EXPECT_EQ(seen.back().total, 100'000u);
  EXPECT_EQ(seen.back().text, "Trials");
  for (std::size_t k = 1; k < seen.size(); ++k) EXPECT_LT(seen[k - 1].done, seen[k].done);
}

TEST(ProgressTracker, StopRequestFromTheSinkEndsTheWork) {
  Engine engine;
  auto sink = std::make_shared<StopFlagSink>();
  engine.progress = sink;
  ProgressTracker tracker(engine, "Solving", 0);
  EXPECT_TRUE(tracker.update(5));
  sink->request_stop();
  EXPECT_TRUE(tracker.stop_requested());
  EXPECT_FALSE(tracker.update(6));
  // A clone of the engine shares the host's sink, so trial copies stop too.
  Engine copy = engine.clone();
  EXPECT_TRUE(ProgressTracker(copy, "Copy", 1).stop_requested());
  sink->clear_stop();
  // The request holds until it is cleared, and then the same tracker carries on.
  EXPECT_TRUE(tracker.update(7));
}

TEST(ProgressTracker, ChangedTextOrTotalIsReportedAgain) {
  Engine engine;
  std::vector<Seen> seen;
  engine.progress = std::make_shared<StopFlagSink>(
      [&](std::uint64_t done, std::uint64_t total, std::string_view text) {
        seen.push_back({done, total, std::string(text)});
      });
  ProgressTracker tracker(engine, "Phase 1", 4);
  tracker.update(4);
  tracker.set_text("Phase 2");
  tracker.set_total(8);
  // The setters send nothing themselves: the calls are 0/4, 4/4, then 4/8 with the new text,
  // although done is still 4.
  tracker.update(4);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].text, "Phase 2");
  EXPECT_EQ(seen[2].total, 8u);
}

}  // namespace
}  // namespace tabloom::engine
