// Speed of the Data Analysis tools on large inputs: descriptive statistics
// of up to a million cells, a sixteen-column regression (the fit on 100,000
// rows, and the whole tool on the largest sixteen-column range the input cap
// admits), and a million normal draws, alone and placed on a new sheet by
// the whole command. Each should grow linearly with its input; the tools
// stay under half a second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/value.h"
#include "engine/analysis/internal/analysis.h"
#include "engine/engine.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace analysis_bench {
namespace {

// An engine whose active sheet holds `rows` rows of `cols` pseudo-random numbers from A1.
Engine engine_with_numbers(std::uint32_t rows, std::uint32_t cols) {
  Engine engine;
  engine.new_workbook();
  Document& doc = *engine.active_document_mut();
  model::Workbook w = doc.workbook->duplicate();
  model::Sheet& sheet = *w.sheet_mut(0);
  std::uint64_t state = 88172645463325252ULL;
  for (std::uint32_t r = 0; r < rows; ++r) {
    for (std::uint32_t c = 0; c < cols; ++c) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      const double x = static_cast<double>(state >> 11) * 0x1.0p-53 * 100.0 + (c == 0 ? 0.01 * r : c);
      sheet.set_cell(r, c, model::Cell::from_value(core::Value::number(x)));
    }
  }
  doc.workbook = make_workbook_ref(std::move(w));
  return engine;
}

core::json::JsonValue params(std::string_view text) { return core::json::parse(text).value(); }

void BM_DescriptiveStatistics(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  const Engine engine = engine_with_numbers(rows, 1);
  const auto p = params(R"({"range": "A1:A)" + std::to_string(rows) + R"(", "confidence": 95, "kthLargest": 3})");
  for (auto _ : state) {
    ToolResult r = descriptive_statistics_tool(engine, p);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_DescriptiveStatistics)->Arg(250'000)->Arg(500'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_LeastSquaresSixteenColumns(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  std::vector<double> y(rows);
  std::vector<std::vector<double>> x(16, std::vector<double>(rows));
  std::uint64_t s = 1;
  for (std::size_t i = 0; i < rows; ++i) {
    for (auto& col : x) {
      s = s * 6364136223846793005ULL + 1442695040888963407ULL;
      col[i] = static_cast<double>(s >> 40);
    }
    y[i] = 3 + 0.5 * x[0][i] - 0.25 * x[7][i] + static_cast<double>(i % 13);
  }
  for (auto _ : state) {
    auto fit = fit_least_squares(y, x, false);
    benchmark::DoNotOptimize(fit);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows) * 16);
}
BENCHMARK(BM_LeastSquaresSixteenColumns)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// 16 x 62,500 = 1,000,000 cells: the largest sixteen-column X range.
void BM_RegressionToolSixteenColumns(benchmark::State& state) {
  const Engine engine = engine_with_numbers(62'500, 17);
  const auto p = params(R"({"inputY": "A1:A62500", "inputX": "B1:Q62500", "residuals": true})");
  for (auto _ : state) {
    ToolResult r = regression_tool(engine, p);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * 62'500 * 17);
}
BENCHMARK(BM_RegressionToolSixteenColumns)->Unit(benchmark::kMillisecond);

void BM_NormalDraws(benchmark::State& state) {
  Engine engine;
  engine.new_workbook();
  const auto p = params(R"({"distribution": "normal", "count": )" + std::to_string(state.range(0)) +
                        R"(, "mean": 10, "standardDeviation": 2})");
  for (auto _ : state) {
    ToolResult r = random_number_generation_tool(engine, p, 12345);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NormalDraws)->Arg(250'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The whole command: draws, the checks of placement and the one edit
// transaction that writes the column onto a new sheet.
void BM_NormalDrawsCommand(benchmark::State& state) {
  const std::string text = R"({"tool": "randomNumberGeneration", "distribution": "normal", "seed": 5, "count": )" +
                           std::to_string(state.range(0)) + "}";
  const auto p = params(text);
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine;
    engine.new_workbook();
    state.ResumeTiming();
    auto r = run_analysis_tool(engine, p);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NormalDrawsCommand)->Arg(250'000)->Arg(500'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace analysis_bench
}  // namespace tabloom::engine
