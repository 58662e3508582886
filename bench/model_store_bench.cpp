// Cell store benchmarks: writing a million numeric cells (time and heap
// bytes per cell), walking ranges, and undo-style snapshot-then-write,
// column insertion and diff on a large store.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>

#include "core/addr.h"
#include "model/store.h"

// Private to this file: benchmarks compile together in unity batches.
namespace model_store_bench {

namespace {

using tabloom::core::RangeRef;
using tabloom::core::Value;
using tabloom::model::Cell;
using tabloom::model::CellStore;

std::size_t heap_in_use() { return mallinfo2().uordblks; }

CellStore filled(std::uint32_t rows, std::uint32_t cols) {
  CellStore s;
  for (std::uint32_t r = 0; r < rows; ++r)
    for (std::uint32_t c = 0; c < cols; ++c) s.insert(r, c, Cell::from_value(Value::number(r * 0.5 + c)));
  return s;
}

// 1,000,000 numbers written row by row into a block of the given width.
// bytes/cell counts the heap the store holds afterwards (glibc's count of
// bytes in use, allocator headers included); store_bytes/cell the store's
// own count of its arrays by capacity.
void BM_WriteMillionNumbers(benchmark::State& state) {
  const auto cols = static_cast<std::uint32_t>(state.range(0));
  const std::uint32_t rows = 1000000 / cols;
  double heap_per_cell = 0;
  double store_per_cell = 0;
  for (auto _ : state) {
    const std::size_t before = heap_in_use();
    CellStore s = filled(rows, cols);
    const std::size_t after = heap_in_use();
    heap_per_cell = static_cast<double>(after - before) / static_cast<double>(s.len());
    store_per_cell = static_cast<double>(s.stats().bytes) / static_cast<double>(s.len());
    benchmark::DoNotOptimize(s.len());
  }
  state.counters["bytes/cell"] = heap_per_cell;
  state.counters["store_bytes/cell"] = store_per_cell;
  state.SetItemsProcessed(state.iterations() * std::int64_t{rows} * cols);
}
BENCHMARK(BM_WriteMillionNumbers)->Arg(1000)->Arg(64)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

// Sum of a 500 x 500 block inside a 1000 x 1000 store.
void BM_IterateRange(benchmark::State& state) {
  const CellStore s = filled(1000, 1000);
  const RangeRef range = RangeRef::make(250, 250, 749, 749);
  for (auto _ : state) {
    double sum = 0;
    for (auto [pos, cell] : s.iter_range(range)) sum += cell.value().number_value();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 500 * 500);
}
BENCHMARK(BM_IterateRange)->Unit(benchmark::kMicrosecond);

// A whole column of a store of 1,000,000 rows x 3 columns: only stored cells are visited.
void BM_IterateWholeColumn(benchmark::State& state) {
  const CellStore s = filled(333333, 3);
  for (auto _ : state) {
    double sum = 0;
    for (auto [pos, cell] : s.iter_range(RangeRef::whole_columns(1, 1))) sum += cell.value().number_value();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 333333);
}
BENCHMARK(BM_IterateWholeColumn)->Unit(benchmark::kMillisecond);

// An undo snapshot of a 1,000,000-cell store followed by one edit.
void BM_SnapshotThenWrite(benchmark::State& state) {
  CellStore s = filled(1000, 1000);
  std::uint32_t n = 0;
  for (auto _ : state) {
    CellStore snapshot = s;
    s.insert((n * 7919) % 1000, (n * 104729) % 1000, Cell::from_value(Value::number(n)));
    ++n;
    benchmark::DoNotOptimize(snapshot.len());
  }
}
BENCHMARK(BM_SnapshotThenWrite)->Unit(benchmark::kMicrosecond);

// A recalculation's write-back over a copy of a 200,000-row column of
// numbers that shares every block with the store it was copied from: each
// block written is copied first. The store kept is checked unchanged.
void BM_ValueWriteBackOverSharedColumn(benchmark::State& state) {
  const CellStore kept = filled(200000, 1);
  double x = 1;
  for (auto _ : state) {
    CellStore copy = kept;
    {
      tabloom::model::CellValueWriter writer(copy);
      for (std::uint32_t r = 0; r < 200000; ++r) writer.set_value(r, 0, Value::number(x + r));
    }
    x += 1;
    benchmark::DoNotOptimize(copy.len());
    state.PauseTiming();
    copy = CellStore();
    state.ResumeTiming();
  }
  if (kept.get(199999, 0)->value() != Value::number(199999 * 0.5)) state.SkipWithError("the kept store changed");
  state.SetItemsProcessed(state.iterations() * 200000);
}
BENCHMARK(BM_ValueWriteBackOverSharedColumn)->Unit(benchmark::kMillisecond);

// Finding the one cell an edit changed in a 1,000,000-cell store.
void BM_DiffAfterOneEdit(benchmark::State& state) {
  const CellStore base = filled(1000, 1000);
  CellStore edited = base;
  edited.insert(500, 500, Cell::from_value(Value::number(-1)));
  for (auto _ : state) benchmark::DoNotOptimize(CellStore::diff(base, edited).size());
}
BENCHMARK(BM_DiffAfterOneEdit)->Unit(benchmark::kMicrosecond);

// Inserting a column near the right edge of a 1,000,000-cell store that a
// snapshot still shares.
void BM_InsertColumnShared(benchmark::State& state) {
  const CellStore base = filled(1000, 1000);
  for (auto _ : state) {
    CellStore s = base;
    s.shift_columns(990, 1);
    benchmark::DoNotOptimize(s.len());
  }
}
BENCHMARK(BM_InsertColumnShared)->Unit(benchmark::kMillisecond);

// Inserting one row near the top of a 1,000,000-cell store.
void BM_InsertRowShared(benchmark::State& state) {
  const CellStore base = filled(1000, 1000);
  for (auto _ : state) {
    CellStore s = base;
    s.shift_rows(10, 1);
    benchmark::DoNotOptimize(s.len());
  }
}
BENCHMARK(BM_InsertRowShared)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace model_store_bench
