// Making and releasing the formula records of 200,000 filled cells (copies
// of one formula, as a reader makes them): one heap block each against
// records carved out of shared blocks. heap_B_per_record is the heap the
// records hold while alive.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "model/cell.h"
#include "memory_stats.h"

// Private to this file: benchmarks compile together in unity batches.
namespace formula_blocks_bench {

namespace {

using namespace tabloom;

constexpr std::size_t kRecords = 200'000;

using bench_memory::heap_in_use;

template <class Make>
void make_and_release(benchmark::State& st, Make&& make) {
  const model::SavedFormula formula = model::SavedFormula::from_text("A1+1");
  std::vector<model::FormulaRef> records;
  records.reserve(kRecords);
  double per_record = 0;
  for (auto _ : st) {
    const std::size_t before = heap_in_use();
    for (std::size_t i = 0; i < kRecords; ++i) records.push_back(make(formula));
    st.PauseTiming();
    per_record = static_cast<double>(heap_in_use() - before) / kRecords;
    st.ResumeTiming();
    records.clear();
  }
  st.SetItemsProcessed(static_cast<std::int64_t>(kRecords) * st.iterations());
  st.counters["heap_B_per_record"] = per_record;
}

void BM_FormulaRecords_HeapBlockEach(benchmark::State& st) {
  make_and_release(st, [](const model::SavedFormula& f) { return std::make_shared<const model::SavedFormula>(f); });
}

void BM_FormulaRecords_SharedBlocks(benchmark::State& st) {
  make_and_release(st, [](const model::SavedFormula& f) { return model::make_formula_ref(f); });
}

}  // namespace

BENCHMARK(BM_FormulaRecords_HeapBlockEach)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormulaRecords_SharedBlocks)->Unit(benchmark::kMillisecond);

}  // namespace formula_blocks_bench
