// The resolution and scene caches: hits within a snapshot, misses across
// snapshots, and the bounds.
#include <gtest/gtest.h>

#include "chart/cache.h"
#include "chart_test_util.h"

namespace tabloom::chart {
namespace {

using testing::FixedMeasure;
using testing::put_numbers;

std::shared_ptr<const model::Workbook> workbook_with(double first) {
  model::Workbook wb;
  put_numbers(wb, 0, 0, {first, 2, 3});
  return std::make_shared<const model::Workbook>(std::move(wb));
}

model::Chart chart_with_id(std::uint32_t id) {
  model::Chart c;
  c.id = id;
  model::Series s;
  s.values = "A1:A3";
  c.series.push_back(s);
  return c;
}

TEST(ChartCacheTest, HitsWithinASnapshotAndMissesAcross) {
  FixedMeasure m;
  ChartCache cache;
  const auto wb = workbook_with(1);
  const model::Chart c = chart_with_id(7);
  const auto first = cache.scene(wb, 0, c, 400, 300, m);
  const auto again = cache.scene(wb, 0, c, 400, 300, m);
  EXPECT_EQ(first.get(), again.get());
  EXPECT_EQ(cache.scene_stats().hits, 1u);
  EXPECT_NE(cache.scene(wb, 0, c, 401, 300, m).get(), first.get());
  // A changed workbook is a new snapshot: a new resolution with the new value.
  const auto next = workbook_with(9);
  EXPECT_EQ(cache.resolved(next, 0, c)->series[0].values[0], 9.0);
  EXPECT_EQ(cache.resolved(wb, 0, c)->series[0].values[0], 1.0);
  EXPECT_EQ(*first, render_chart(c, resolve_chart(*wb, 0, c), 400, 300, m));
}

TEST(ChartCacheTest, AnEditedChartRecordMisses) {
  FixedMeasure m;
  ChartCache cache;
  const auto wb = workbook_with(1);
  model::Chart c = chart_with_id(7);
  const auto before = cache.scene(wb, 0, c, 400, 300, m);
  // A dialog previews an edit of the same chart on the same snapshot.
  c.title = "Edited";
  const auto after = cache.scene(wb, 0, c, 400, 300, m);
  EXPECT_NE(before.get(), after.get());
  const auto texts = testing::texts_of(*after);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Edited"), texts.end());
  c.series[0].values = "A1:A2";
  EXPECT_EQ(cache.resolved(wb, 0, c)->series[0].values.size(), 2u);
}

TEST(ChartCacheTest, BoundsAndEviction) {
  FixedMeasure m;
  ChartCacheLimits limits;
  limits.max_entries = 3;
  ChartCache cache(limits);
  const auto wb = workbook_with(1);
  for (std::uint32_t id = 1; id <= 5; ++id) cache.scene(wb, 0, chart_with_id(id), 200, 100, m);
  EXPECT_EQ(cache.scene_stats().entries, 3u);
  // The least recently used (ids 1 and 2) were evicted.
  cache.scene(wb, 0, chart_with_id(5), 200, 100, m);
  EXPECT_EQ(cache.scene_stats().hits, 1u);
  cache.scene(wb, 0, chart_with_id(1), 200, 100, m);
  EXPECT_EQ(cache.scene_stats().hits, 1u);
  // Nothing over the per-entry limit is kept.
  ChartCacheLimits tiny;
  tiny.max_entry_bytes = 16;
  ChartCache small(tiny);
  EXPECT_FALSE(small.scene(wb, 0, chart_with_id(1), 200, 100, m)->empty());
  EXPECT_EQ(small.scene_stats().entries, 0u);
}

TEST(ChartCacheTest, EntriesOfDeadSnapshotsAreDropped) {
  FixedMeasure m;
  ChartCache cache;
  auto wb = workbook_with(1);
  cache.resolved(wb, 0, chart_with_id(1));
  wb.reset();
  const auto other = workbook_with(5);
  cache.resolved(other, 0, chart_with_id(1));
  EXPECT_EQ(cache.resolution_stats().entries, 1u);
}

TEST(ChartCacheTest, RetainingTheOpenSnapshotsForgetsTheChartsOfAllOthers) {
  FixedMeasure m;
  ChartCache cache;
  const auto open = workbook_with(1), closed = workbook_with(2), edited = workbook_with(3);
  for (const auto& wb : {open, closed, edited}) {
    cache.scene(wb, 0, chart_with_id(1), 200, 100, m);
    cache.scene(wb, 0, chart_with_id(2), 200, 100, m);
  }
  EXPECT_EQ(cache.scene_stats().entries, 6u);
  EXPECT_EQ(cache.resolution_stats().entries, 6u);
  const std::size_t bytes_of_one = cache.scene_stats().bytes / 6;
  const model::Workbook* current[] = {open.get()};
  cache.retain_workbooks(current);
  // Both kinds of entry of the other snapshots are gone, with their bytes; the open one's still hit.
  EXPECT_EQ(cache.scene_stats().entries, 2u);
  EXPECT_EQ(cache.resolution_stats().entries, 2u);
  EXPECT_NEAR(static_cast<double>(cache.scene_stats().bytes), 2.0 * static_cast<double>(bytes_of_one),
              static_cast<double>(bytes_of_one));
  const std::size_t hits = cache.scene_stats().hits;
  cache.scene(open, 0, chart_with_id(1), 200, 100, m);
  EXPECT_EQ(cache.scene_stats().hits, hits + 1);
  cache.scene(closed, 0, chart_with_id(1), 200, 100, m);
  EXPECT_EQ(cache.scene_stats().hits, hits + 1);
  // With no document open nothing is kept.
  cache.retain_workbooks({});
  EXPECT_EQ(cache.scene_stats().entries, 0u);
  EXPECT_EQ(cache.scene_stats().bytes, 0u);
  EXPECT_EQ(cache.resolution_stats().entries, 0u);
}

TEST(ChartCacheTest, ScenesAndResolvedChartsKeepTheirOwnBounds) {
  FixedMeasure m;
  ChartCacheLimits scenes;
  scenes.max_entries = 2;
  ChartCacheLimits resolutions;
  resolutions.max_entries = 8;
  ChartCache cache(scenes, resolutions);
  const auto wb = workbook_with(1);
  for (std::uint32_t id = 1; id <= 5; ++id) cache.scene(wb, 0, chart_with_id(id), 200, 100, m);
  EXPECT_EQ(cache.scene_stats().entries, 2u);
  EXPECT_EQ(cache.resolution_stats().entries, 5u);
  // A scene that was evicted is laid out again from its kept resolution.
  const std::size_t resolves = cache.resolution_stats().misses;
  const std::size_t renders = cache.scene_stats().misses;
  cache.scene(wb, 0, chart_with_id(1), 200, 100, m);
  EXPECT_EQ(cache.scene_stats().misses, renders + 1);
  EXPECT_EQ(cache.resolution_stats().misses, resolves);
}

}  // namespace
}  // namespace tabloom::chart
