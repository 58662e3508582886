// Opening and fully calculating a 1,000,000-cell chain (A1 = 1,
// A(n) = A(n-1) + 1) from the JSON form and from an .xlsx package written by
// the program itself, with the heap the open workbook and its calculation
// state hold per formula cell (heap_B_per_formula: bytes in use after the
// open and the recalculation, less those in use before, over the formula
// count; the dependency graph included, and the graph's own share) and the time of the open and of the
// recalculation apart; beside them the same chain set into an empty workbook
// one cell at a time through the model, then calculated. Run one benchmark
// per process (--benchmark_filter) for clean peaks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <span>
#include <string>

#include "calc/state.h"
#include "io/xlsx/workbook_reader.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "model/workbook.h"
#include "memory_stats.h"

// Private to this file: benchmarks compile together in unity batches.
namespace shared_formula_bench {

namespace {

using namespace tabloom;

constexpr std::uint32_t kChainCells = 1'000'000;

// The chain, each formula set into an empty workbook one cell at a time.
model::Workbook chain_set_one_at_a_time() {
  model::Workbook w;
  model::Sheet& s = *w.sheet_mut(0);
  s.set_cell(0, 0, model::Cell::from_value(core::Value::number(1)));
  for (std::uint32_t r = 1; r < kChainCells; ++r)
    s.set_cell(r, 0, model::Cell::with_formula(model::SavedFormula::from_text("=A" + std::to_string(r) + "+1")));
  return w;
}

const model::Workbook& chain_workbook() {
  static const model::Workbook wb = chain_set_one_at_a_time();
  return wb;
}

const std::string& chain_json() {
  static const std::string text = chain_workbook().to_json_bytes();
  return text;
}

const std::vector<std::uint8_t>& chain_xlsx() {
  static const std::vector<std::uint8_t> bytes = [] {
    auto written = io::xlsx::write_xlsx_package(chain_workbook(), io::PackageKind::Xlsx);
    return written.ok() ? std::move(written).value() : std::vector<std::uint8_t>{};
  }();
  return bytes;
}

using bench_memory::heap_in_use;

// Opens with `open` and calculates each iteration; the heap counter is taken
// from the last iteration while its workbook and state are still alive.
template <class Open>
void open_and_calculate(benchmark::State& st, Open&& open) {
  double heap_per_formula = 0;
  double graph_per_formula = 0;
  double open_ms = 0;
  double calc_ms = 0;
  bench_memory::reset_peak_resident();
  for (auto _ : st) {
    st.PauseTiming();
    const std::size_t before = heap_in_use();
    st.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    std::optional<model::Workbook> wb = open();
    if (!wb) {
      st.SkipWithError("the workbook did not open");
      return;
    }
    const auto t1 = std::chrono::steady_clock::now();
    calc::CalcState state;
    state.recalc_all(*wb);
    const auto t2 = std::chrono::steady_clock::now();
    st.PauseTiming();
    open_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
    calc_ms += std::chrono::duration<double, std::milli>(t2 - t1).count();
    const auto last = wb->sheet(0)->value_at(kChainCells - 1, 0);
    if (!last.is_number() || last.number_value() != kChainCells) {
      st.SkipWithError("the chain's last value is wrong");
      return;
    }
    heap_per_formula = static_cast<double>(heap_in_use() - before) / (kChainCells - 1);
    graph_per_formula = static_cast<double>(state.graph.memory_bytes()) / (kChainCells - 1);
    st.ResumeTiming();
  }
  st.SetItemsProcessed(static_cast<std::int64_t>(kChainCells - 1) * st.iterations());
  st.counters["heap_B_per_formula"] = heap_per_formula;
  st.counters["graph_B_per_formula"] = graph_per_formula;
  st.counters["open_ms"] = open_ms / static_cast<double>(st.iterations());
  st.counters["calc_ms"] = calc_ms / static_cast<double>(st.iterations());
  st.counters["peak_MiB"] = bench_memory::peak_resident_mib();
}

void BM_SharedFormula_ChainJsonOpenCalc(benchmark::State& st) {
  const std::string& text = chain_json();
  open_and_calculate(st, [&]() -> std::optional<model::Workbook> {
    auto read = model::Workbook::from_json_bytes(text);
    if (!read.ok()) return std::nullopt;
    return std::move(read).value();
  });
}

void BM_SharedFormula_ChainXlsxOpenCalc(benchmark::State& st) {
  const std::vector<std::uint8_t>& bytes = chain_xlsx();
  open_and_calculate(st, [&]() -> std::optional<model::Workbook> {
    auto read = io::xlsx::read_xlsx_package(std::span<const std::uint8_t>(bytes), nullptr);
    if (!read.ok()) return std::nullopt;
    return std::move(read->workbook);
  });
}

void BM_SharedFormula_ChainSetOneAtATimeCalc(benchmark::State& st) {
  open_and_calculate(st, []() -> std::optional<model::Workbook> { return chain_set_one_at_a_time(); });
}

}  // namespace

BENCHMARK(BM_SharedFormula_ChainSetOneAtATimeCalc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SharedFormula_ChainJsonOpenCalc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SharedFormula_ChainXlsxOpenCalc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace shared_formula_bench
