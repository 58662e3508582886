// Conditional formats of a frame: a data bar and a formula rule over
// 1,000,000 rows, the visible 50 × 8 cells evaluated by the engine with a
// fresh statistics cache (a new snapshot), with the snapshot's cache kept,
// and through the view's per-snapshot ConditionalCache (a repeated frame).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/format/cond_format_eval.h"
#include "model/cond_format.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "view/cell_visual.h"

namespace {

using namespace tabloom;

// Times the same block of visible cells at three levels of caching. One workbook is built on first
// use and shared read-only, so the benchmarks differ only in where their caches live: created
// inside the timed loop, warmed before it, or wrapped in a view cache that calls the engine
// through a callback.
constexpr std::uint32_t kCfRows = 1000000;
constexpr std::uint32_t kFirstRow = 500000;

std::unique_ptr<model::Workbook> cf_workbook() {
  auto wb = std::make_unique<model::Workbook>(model::Workbook::without_sheets());
  model::Sheet sheet("Data");
  // Only A to C get values, and these repeat every 1,000 rows: row index 500000 holds 0, 13 and
  // 26.
  for (std::uint32_t r = 0; r < kCfRows; ++r)
    for (std::uint32_t c = 0; c < 3; ++c)
      sheet.set_cell(r, c, model::Cell::from_value(core::Value::number(static_cast<double>((r * 7 + c * 13) % 1000))));
  const core::RangeRef column_b{core::CellRef{0, 1}, core::CellRef{kCfRows - 1, 1}};
  // Reaches to column H, past the filled cells, so that each of the eight visible columns lies in
  // at least one rule's range.
  const core::RangeRef block{core::CellRef{0, 0}, core::CellRef{kCfRows - 1, 7}};
  model::CondFormat bar;
  bar.ranges = {column_b};
  bar.rule = model::cf::DataBar{};
  model::CondFormat expr;
  expr.ranges = {block};
  model::Style red;
  red.font.color = model::Color::rgb(200, 0, 0);
  // The column is fixed and the row relative to the block's top, so each cell in sheet row 500001
  // tests A500001.
  expr.rule = model::cf::Expression{"=$A1>500", red};
  expr.priority = 2;
  sheet.cond_formats = {bar, expr};
  wb->push_sheet(std::move(sheet));
  return wb;
}

const model::Workbook& shared_workbook() {
  static const auto wb = cf_workbook();
  return *wb;
}

// Returns the number of cells with a format, which gives the callers a result to keep alive so
// that the evaluation is not optimised away.
std::size_t evaluate_frame(const model::Workbook& wb, engine::CfStatsCache& cache) {
  std::size_t hits = 0;
  for (std::uint32_t r = kFirstRow; r < kFirstRow + 50; ++r)
    for (std::uint32_t c = 0; c < 8; ++c) hits += engine::evaluate_conditional_formats(wb, cache, 0, r, c).has_value();
  return hits;
}

void BM_ViewCfFrameNewSnapshot(benchmark::State& state) {
  const model::Workbook& wb = shared_workbook();
  for (auto _ : state) {
    // Must stay inside the loop: a cache kept between iterations would hide the cost of gathering
    // the statistics.
    engine::CfStatsCache cache;
    benchmark::DoNotOptimize(evaluate_frame(wb, cache));
  }
}
BENCHMARK(BM_ViewCfFrameNewSnapshot)->Unit(benchmark::kMillisecond);

void BM_ViewCfFrameSameSnapshotEngine(benchmark::State& state) {
  const model::Workbook& wb = shared_workbook();
  engine::CfStatsCache cache;
  // An untimed pass fills the cache, so even the first timed frame finds the statistics ready.
  evaluate_frame(wb, cache);
  for (auto _ : state) benchmark::DoNotOptimize(evaluate_frame(wb, cache));
}
BENCHMARK(BM_ViewCfFrameSameSnapshotEngine)->Unit(benchmark::kMicrosecond);

void BM_ViewCfFrameSameSnapshotCached(benchmark::State& state) {
  const model::Workbook& wb = shared_workbook();
  engine::CfStatsCache stats;
  // The callback holds wb and stats by reference; both are declared before the cache and so
  // outlive it.
  view::ConditionalCache cache([&](std::uint32_t r, std::uint32_t c) -> std::optional<view::ConditionalVisual> {
    const auto result = engine::evaluate_conditional_formats(wb, stats, 0, r, c);
    if (!result) return std::nullopt;
    view::ConditionalVisual v;
    v.style = result->style;
    v.hide_value = result->hide_value;
    if (result->bar) v.bar = view::DataBarVisual{result->bar->length, view::Rgba{result->bar->color.r, result->bar->color.g, result->bar->color.b, 255}, result->bar->gradient};
    return v;
  });
  cache.begin_frame(1);
  std::size_t hits = 0;
  for (auto _ : state) {
    // The same number is passed for each frame, which stands for an unchanged snapshot. No cell is
    // looked up before the loop, so the first timed frame still pays for the callback.
    cache.begin_frame(1);
    for (std::uint32_t r = kFirstRow; r < kFirstRow + 50; ++r)
      for (std::uint32_t c = 0; c < 8; ++c) hits += cache.conditional(r, c).has_value();
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_ViewCfFrameSameSnapshotCached)->Unit(benchmark::kMicrosecond);

}  // namespace
