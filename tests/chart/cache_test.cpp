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

}  // namespace
}  // namespace tabloom::chart
