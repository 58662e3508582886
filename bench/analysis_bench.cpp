// Speed of the Data Analysis tools on large inputs, each run as the whole
// command (reading, computing and writing the report in one transaction):
// descriptive statistics of up to a million cells, the sixteen-column
// regression on the largest range the input cap admits, and a million normal
// draws; and the sixteen-column least-squares fit alone on 100,000 rows.
// Each should grow linearly with its input and stay under half a second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "calc/state.h"
#include "core/json.h"
#include "core/value.h"
#include "engine/analysis/regression_fit.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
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
  doc.calc->sync_dependencies(*doc.workbook);
  return engine;
}

core::json::JsonValue params(const std::string& text) { return core::json::parse(text).value(); }

void run_command(benchmark::State& state, Engine& engine, const core::json::JsonValue& p) {
  CommandResult<core::json::JsonValue> r = dispatch_command(engine, "data.analysisToolPak", p);
  if (!r.ok()) state.SkipWithError(r.error().text().c_str());
  benchmark::DoNotOptimize(r);
}

void BM_DescriptiveStatistics(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  Engine engine = engine_with_numbers(rows, 1);
  const auto p = params(R"({"tool": "descriptive", "range": "A1:A)" + std::to_string(rows) +
                        R"(", "confidence": 95, "kthLargest": 3, "output": "C1", "overwrite": true})");
  for (auto _ : state) run_command(state, engine, p);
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
void BM_RegressionSixteenColumns(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  Engine engine = engine_with_numbers(rows, 17);
  const std::string last = std::to_string(rows);
  const auto p = params(R"({"tool": "regression", "inputY": "A1:A)" + last + R"(", "inputX": "B1:Q)" + last +
                        R"(", "output": "S1", "overwrite": true})");
  for (auto _ : state) run_command(state, engine, p);
  state.SetItemsProcessed(state.iterations() * rows * 17);
}
BENCHMARK(BM_RegressionSixteenColumns)->Arg(31'250)->Arg(62'500)->Unit(benchmark::kMillisecond);

// The draws and the one edit transaction that writes them onto a new sheet.
void BM_NormalDraws(benchmark::State& state) {
  const auto p = params(R"({"tool": "randomNumberGeneration", "distribution": "normal", "seed": 5, "count": )" +
                        std::to_string(state.range(0)) + "}");
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine;
    engine.new_workbook();
    state.ResumeTiming();
    run_command(state, engine, p);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NormalDraws)->Arg(250'000)->Arg(500'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace analysis_bench
}  // namespace tabloom::engine
