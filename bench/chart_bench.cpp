// Chart resolution and rendering: a 100,000-point line chart cold and
// through the cache, a 20-chart dashboard as one frame, and 1,000 sparklines.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <memory>

#include "chart/cache.h"
#include "chart/render.h"
#include "chart/resolve.h"
#include "model/workbook.h"

namespace {

using namespace tabloom;

// Computes a width from the byte count instead of a font, so text measuring costs next to nothing
// and results don't depend on installed fonts. "Chart 1" at size 10 in bold is 7 * 10 * 0.6 = 42.
// A non-ASCII character counts once for each of its UTF-8 bytes.
class BenchMeasure final : public chart::TextMeasure {
 public:
  float measure(std::string_view text, float size, bool bold) const override {
    return static_cast<float>(text.size()) * size * (bold ? 0.6f : 0.55f);
  }
};

std::shared_ptr<const model::Workbook> numbers_workbook(std::uint32_t rows, std::uint32_t cols) {
  model::Workbook wb;
  model::Sheet* sheet = wb.sheet_mut(0);
  for (std::uint32_t c = 0; c < cols; ++c) {
    for (std::uint32_t r = 0; r < rows; ++r) {
      // A wave of about 628 rows on a slow rise of 1 per 1,000 rows; the column shifts the phase,
      // so that series from different columns don't coincide.
      sheet->set_cell(r, c, model::Cell::from_value(core::Value::number(std::sin(r * 0.01 + c) * 100 + r * 0.001)));
    }
  }
  return std::make_shared<const model::Workbook>(std::move(wb));
}

std::string column_range(std::uint32_t col, std::uint32_t rows) {
  // One letter is enough for columns 0 to 25; a larger index would give a character that is not a
  // column. Column 2 with 1,000 rows gives "Sheet1!$C$1:$C$1000".
  const char letter = static_cast<char>('A' + col);
  return std::string("Sheet1!$") + letter + "$1:$" + letter + "$" + std::to_string(rows);
}

model::Chart line_chart(std::uint32_t rows) {
  model::Chart c;
  c.id = 1;
  c.kind = model::ChartKind::Line;
  model::Series s;
  s.values = column_range(0, rows);
  c.series.push_back(s);
  return c;
}

std::vector<model::Chart> dashboard_charts() {
  static const model::ChartKind kinds[] = {
      model::ChartKind::Line, model::ChartKind::ColumnClustered, model::ChartKind::AreaStacked, model::ChartKind::Scatter,
      model::ChartKind::Pie, model::ChartKind::BarStacked, model::ChartKind::LineMarkers, model::ChartKind::Histogram,
      model::ChartKind::Radar, model::ChartKind::Waterfall};
  std::vector<model::Chart> out;
  for (std::uint32_t i = 0; i < 20; ++i) {
    model::Chart c;
    c.id = i + 1;
    // The ten kinds come round twice in the 20 charts. The divisor has to match the length of the
    // array above.
    c.kind = kinds[i % 10];
    c.title = "Chart " + std::to_string(i + 1);
    // Multiplying before dividing spreads the rounding: i = 10 gives 1000 + 90000 / 19 = 5736
    // points.
    const std::uint32_t points = 1000 + (i * 9000) / 19;  // 1,000 … 10,000
    for (std::uint32_t k = 0; k < 2; ++k) {
      model::Series s;
      // Wraps within columns A to F, so chart 6 reads F and A. The callers' workbook has to hold
      // these six columns and 10,000 rows, or the series would run into empty cells.
      s.values = column_range((i + k) % 6, points);
      c.series.push_back(s);
    }
    out.push_back(std::move(c));
  }
  return out;
}

void BM_LineChart100kCold(benchmark::State& state) {
  const auto wb = numbers_workbook(100'000, 1);
  const model::Chart chart = line_chart(100'000);
  const BenchMeasure m;
  std::size_t bytes = 0, heap = 0;
  for (auto _ : state) {
    // Read before the chart is resolved and again while both the resolution and the scene are
    // alive, so the difference is what they hold together and not what was needed in passing.
    const std::size_t before = mallinfo2().uordblks;
    const chart::ResolvedChart r = chart::resolve_chart(*wb, 0, chart);
    chart::ChartScene scene = chart::render_chart(chart, r, 800, 500, m);
    heap = mallinfo2().uordblks - before;
    // The program's own estimate for the same two objects, reported beside the measured heap so
    // that the two can be compared. Both counters show the last iteration.
    bytes = chart::scene_memory_bytes(scene) + r.memory_bytes();
    benchmark::DoNotOptimize(scene);
  }
  state.counters["estimate_bytes"] = static_cast<double>(bytes);
  state.counters["heap_bytes"] = static_cast<double>(heap);
}
BENCHMARK(BM_LineChart100kCold)->Unit(benchmark::kMillisecond);

void BM_LineChart100kCached(benchmark::State& state) {
  const auto wb = numbers_workbook(100'000, 1);
  const model::Chart chart = line_chart(100'000);
  const BenchMeasure m;
  chart::ChartCache cache;
  // Fills the cache before the timing starts; the loop then repeats the same request with the same
  // workbook, chart and size.
  cache.scene(wb, 0, chart, 800, 500, m);
  for (auto _ : state) benchmark::DoNotOptimize(cache.scene(wb, 0, chart, 800, 500, m));
}
BENCHMARK(BM_LineChart100kCached)->Unit(benchmark::kMicrosecond);

void BM_Dashboard20Cold(benchmark::State& state) {
  const auto wb = numbers_workbook(10'000, 6);
  const auto charts = dashboard_charts();
  const BenchMeasure m;
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Starts again for each frame, so the counter is the size of one dashboard and doesn't grow
    // with the number of iterations.
    bytes = 0;
    for (const model::Chart& c : charts) {
      const chart::ChartScene scene = chart::render_chart(c, chart::resolve_chart(*wb, 0, c), 480, 320, m);
      bytes += chart::scene_memory_bytes(scene);
      benchmark::DoNotOptimize(scene);
    }
  }
  state.counters["scene_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Dashboard20Cold)->Unit(benchmark::kMillisecond);

void BM_Dashboard20Cached(benchmark::State& state) {
  const auto wb = numbers_workbook(10'000, 6);
  const auto charts = dashboard_charts();
  const BenchMeasure m;
  chart::ChartCache cache;
  // Draws the whole dashboard once untimed, so the first timed frame already finds its 20 scenes
  // requested before.
  for (const model::Chart& c : charts) cache.scene(wb, 0, c, 480, 320, m);
  for (auto _ : state) {
    for (const model::Chart& c : charts) benchmark::DoNotOptimize(cache.scene(wb, 0, c, 480, 320, m));
  }
  // Adds the two parts of the cache, scenes and resolved data, after the loop has run.
  state.counters["cached_bytes"] = static_cast<double>(cache.scene_stats().bytes + cache.resolution_stats().bytes);
}
BENCHMARK(BM_Dashboard20Cached)->Unit(benchmark::kMicrosecond);

void BM_Sparklines1000(benchmark::State& state) {
  std::vector<std::vector<std::optional<double>>> data(1000);
  for (std::size_t i = 0; i < data.size(); ++i) {
    // Each list holds 24 present values and no gaps, and is the list before it shifted by one
    // step.
    for (int k = 0; k < 24; ++k) data[i].push_back(std::sin(static_cast<double>(i + k) * 0.4));
  }
  const model::SparklineKind kinds[] = {model::SparklineKind::Line, model::SparklineKind::Column,
                                        model::SparklineKind::WinLoss};
  for (auto _ : state) {
    for (std::size_t i = 0; i < data.size(); ++i) {
      // The kind changes with period 3 and the flag with period 2, so six sparklines in a row
      // cover each pairing of kind and flag.
      benchmark::DoNotOptimize(chart::render_sparkline(kinds[i % 3], data[i], chart::Rgba::hex(0x156082), i % 2 == 0, 80, 18));
    }
  }
}
BENCHMARK(BM_Sparklines1000)->Unit(benchmark::kMillisecond);

}  // namespace
