// Formatting benchmarks: conditional formats over a 100,000-cell range with a
// colour scale, a data bar and a formula rule (preparation and statistics
// included), and formatting every column and a million whole rows, with the
// memory the formats cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>

#include "core/json.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/format/cond_format_eval.h"
#include "memory_stats.h"
#include "model/cond_format.h"
#include "model/sheet.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace format_bench {

namespace {

using tabloom::core::Value;
using namespace tabloom::engine;
namespace model = tabloom::model;

constexpr std::uint32_t kRows = 100'000;

model::Workbook three_rule_workbook() {
  model::Workbook wb;
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < kRows; ++r) {
    sheet.set_cell(r, 0, model::Cell::from_value(Value::number(static_cast<double>((r * 7919) % kRows))));
  }
  const tabloom::core::RangeRef range = tabloom::core::RangeRef::make(0, 0, kRows - 1, 0);
  model::Style bold;
  bold.font.bold = true;
  sheet.cond_formats.push_back({{range},
                                model::cf::ColorScale{{{model::CfValueKind::min(), model::Color::from_rgb_value(0xF8696B)},
                                                       {model::CfValueKind::max(), model::Color::from_rgb_value(0x63BE7B)}}},
                                1,
                                false});
  sheet.cond_formats.push_back({{range}, model::cf::DataBar{}, 2, false});
  sheet.cond_formats.push_back({{range}, model::cf::Expression{"=A1>50000", bold}, 3, false});
  return wb;
}

void BM_CondFormats100kCellsThreeRules(benchmark::State& state) {
  const model::Workbook wb = three_rule_workbook();
  std::uint64_t styled = 0;
  for (auto _ : state) {
    CfStatsCache cache;  // a new snapshot: rules prepared and statistics computed again
    for (std::uint32_t r = 0; r < kRows; ++r) {
      const std::optional<CfResult> res = evaluate_conditional_formats(wb, cache, 0, r, 0);
      styled += res && res->style ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(styled);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
}
BENCHMARK(BM_CondFormats100kCellsThreeRules)->Unit(benchmark::kMillisecond);

// A painted window of 50 rows with the cache of the snapshot already filled:
// what each frame of the grid pays.
void BM_CondFormatsVisibleWindowWarm(benchmark::State& state) {
  const model::Workbook wb = three_rule_workbook();
  CfStatsCache cache;
  benchmark::DoNotOptimize(evaluate_conditional_formats(wb, cache, 0, 0, 0));
  std::uint32_t top = 0;
  for (auto _ : state) {
    for (std::uint32_t r = top; r < top + 50; ++r) {
      benchmark::DoNotOptimize(evaluate_conditional_formats(wb, cache, 0, r, 0));
    }
    top = (top + 50) % (kRows - 50);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 50);
}
BENCHMARK(BM_CondFormatsVisibleWindowWarm)->Unit(benchmark::kMicrosecond);

tabloom::core::json::JsonValue params(const char* text) { return tabloom::core::json::parse(text).value(); }

// Fill on A:XFD and bold on rows 1 to 1,000,000: records, not cells.
void BM_FormatWholeSheetAndMillionRows(benchmark::State& state) {
  double peak_mib = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine;
    engine.new_workbook();
    bench_memory::reset_peak_resident();
    const double before = bench_memory::status_mib("VmRSS:");
    state.ResumeTiming();
    benchmark::DoNotOptimize(dispatch_command(engine, "home.fillColor", params(R"({"range":"A:XFD","color":"#FFFF00"})")));
    benchmark::DoNotOptimize(dispatch_command(engine, "home.bold", params(R"({"range":"1:1000000","on":true})")));
    state.PauseTiming();
    // The allocator keeps freed pages, so only the first run shows the growth.
    peak_mib = std::max(peak_mib, bench_memory::peak_resident_mib() - before);
    state.ResumeTiming();
  }
  state.counters["peak_MiB"] = peak_mib;
}
BENCHMARK(BM_FormatWholeSheetAndMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace format_bench
