// Memory of formulas stored one cell at a time, as typing, a script or a
// reader that does not share them stores them: 500,000 formulas set through
// the model (five columns of 100,000: a chain, a product of two cells, a SUM
// over a growing range, an IF with texts and a lookup over a fixed range),
// and 20,000 typed through the engine's cell.set. heap_B_per_formula is the
// heap the stored formulas hold (glibc's bytes in use after, less before,
// over the formula count); bodies_per_1000 counts the distinct shared
// bodies per thousand formulas. Run one benchmark per process
// (--benchmark_filter) for clean peaks. The chain of 1,000,000 set one at a
// time and calculated is in shared_formula_bench.cpp.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>

#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "memory_stats.h"
#include "model/sheet.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace formula_entry_bench {

namespace {

using namespace tabloom;

constexpr std::uint32_t kRows = 100'000;

using bench_memory::heap_in_use;

// The formula text of column `col` at row `row` (0-based), "=" included.
std::string formula_text(std::uint32_t row, std::uint32_t col) {
  const std::string n = std::to_string(row + 1);
  switch (col) {
    case 0: return row == 0 ? "=1" : "=A" + std::to_string(row) + "+1";
    case 1: return "=A" + n + "*B" + n;
    case 2: return "=SUM($A$1:A" + n + ")";
    case 3: return "=IF(A" + n + ">10,\"big\",\"small\")";
    default: return "=VLOOKUP(A" + n + ",$A$1:$B$1000,2,FALSE)";
  }
}

std::size_t distinct_bodies(const model::Sheet& sheet) {
  std::unordered_set<const void*> bodies;
  sheet.cells.for_each_formula([&](const model::CellEntry& e) { bodies.insert(e.cell.formula()->body_id()); });
  return bodies.size();
}

void BM_FormulaEntry_ModelOneAtATime500k(benchmark::State& st) {
  constexpr std::uint32_t kCols = 5;
  double per_formula = 0;
  double bodies = 0;
  bench_memory::reset_peak_resident();
  for (auto _ : st) {
    st.PauseTiming();
    const std::size_t before = heap_in_use();
    st.ResumeTiming();
    model::Sheet sheet = model::Sheet::new_named("Sheet1");
    for (std::uint32_t r = 0; r < kRows; ++r)
      for (std::uint32_t c = 0; c < kCols; ++c)
        sheet.set_cell(r, c, model::Cell::with_formula(model::SavedFormula::from_text(formula_text(r, c))));
    st.PauseTiming();
    per_formula = static_cast<double>(heap_in_use() - before) / (kRows * kCols);
    bodies = 1000.0 * static_cast<double>(distinct_bodies(sheet)) / (kRows * kCols);
    if (sheet.cells.get(kRows - 1, 2)->formula()->text() != "SUM($A$1:A100000)") st.SkipWithError("wrong text");
    st.ResumeTiming();
  }
  st.SetItemsProcessed(static_cast<std::int64_t>(kRows) * kCols * st.iterations());
  st.counters["heap_B_per_formula"] = per_formula;
  st.counters["bodies_per_1000"] = bodies;
  st.counters["peak_MiB"] = bench_memory::peak_resident_mib();
}
BENCHMARK(BM_FormulaEntry_ModelOneAtATime500k)->Unit(benchmark::kMillisecond)->Iterations(2);

// Typed one at a time: the engine parses, stores, keeps each step's undo
// record and calculates; the heap counted is all of that.
void BM_FormulaEntry_EngineCellSet20k(benchmark::State& st) {
  constexpr std::uint32_t kCount = 20'000;
  double per_formula = 0;
  double bodies = 0;
  for (auto _ : st) {
    st.PauseTiming();
    const std::size_t before = heap_in_use();
    engine::Engine engine;
    engine.add_document(engine::Document::make_new(model::Workbook(), std::nullopt, "Book1"));
    st.ResumeTiming();
    for (std::uint32_t r = 0; r < kCount; ++r) {
      core::json::JsonValue p = core::json::JsonValue::object();
      p.set_ordered("cell", "C" + std::to_string(r + 1));
      p.set_ordered("input", formula_text(r, 1));
      if (!engine::dispatch_command(engine, "cell.set", std::move(p)).ok()) {
        st.SkipWithError("cell.set failed");
        return;
      }
    }
    st.PauseTiming();
    per_formula = static_cast<double>(heap_in_use() - before) / kCount;
    bodies = 1000.0 * static_cast<double>(distinct_bodies(*engine.active_document()->workbook->sheet(0))) / kCount;
    st.ResumeTiming();
  }
  st.SetItemsProcessed(static_cast<std::int64_t>(kCount) * st.iterations());
  st.counters["heap_B_per_formula"] = per_formula;
  st.counters["bodies_per_1000"] = bodies;
}
BENCHMARK(BM_FormulaEntry_EngineCellSet20k)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

}  // namespace formula_entry_bench
