// Memory per cell of the cell store on the headline data set: 1,100,000
// numbers in 100,000 rows x 11 columns, written into a store and opened
// from the JSON workbook form, and the same grid of texts that repeat (a
// few hundred distinct labels), opened from the JSON form. Counters: heap
// bytes per cell that the store or the opened workbook keeps (glibc's count
// of bytes in use, allocator headers included), the store's own count of
// its arrays, and the peak resident memory of the open.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <string>

#include "core/value.h"
#include "memory_stats.h"
#include "model/store.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace store_memory_bench {

namespace {

using namespace tabloom;

constexpr std::uint32_t kRows = 100'000;
constexpr std::uint32_t kCols = 11;
constexpr double kCells = double{kRows} * kCols;

std::size_t heap_bytes_in_use() { return mallinfo2().uordblks; }

core::Value number_at(std::uint32_t r, std::uint32_t c) { return core::Value::number(r * 11.0 + c + 0.25); }

// 400 distinct labels, as a column of categories or names repeats them.
core::Value label_at(std::uint32_t r, std::uint32_t c) {
  return core::Value::text("label " + std::to_string((r * 7 + c * 13) % 400));
}

template <class Make>
std::string workbook_text(Make make) {
  model::Workbook wb = model::Workbook::without_sheets();
  model::Sheet sheet = model::Sheet::new_named("Data");
  for (std::uint32_t r = 0; r < kRows; ++r)
    for (std::uint32_t c = 0; c < kCols; ++c) sheet.cells.insert(r, c, model::Cell::from_value(make(r, c)));
  wb.push_sheet(std::move(sheet));
  return wb.to_json_bytes();
}

const std::string& numbers_text() {
  static const std::string text = workbook_text(number_at);
  return text;
}

const std::string& labels_text() {
  static const std::string text = workbook_text(label_at);
  return text;
}

// 1,100,000 numbers written row by row into a store.
void BM_StoreNumbers100kx11(benchmark::State& state) {
  double heap_per_cell = 0;
  double store_per_cell = 0;
  for (auto _ : state) {
    const std::size_t before = heap_bytes_in_use();
    model::CellStore s;
    for (std::uint32_t r = 0; r < kRows; ++r)
      for (std::uint32_t c = 0; c < kCols; ++c) s.insert(r, c, model::Cell::from_value(number_at(r, c)));
    heap_per_cell = static_cast<double>(heap_bytes_in_use() - before) / kCells;
    store_per_cell = static_cast<double>(s.stats().bytes) / kCells;
    benchmark::DoNotOptimize(s.len());
  }
  state.counters["bytes/cell"] = heap_per_cell;
  state.counters["store_bytes/cell"] = store_per_cell;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCells));
}
BENCHMARK(BM_StoreNumbers100kx11)->Unit(benchmark::kMillisecond);

// Opens the JSON text and keeps the workbook: what it holds per cell, and
// the peak of the open (the text itself excluded from bytes/cell, included
// in peak_MiB).
void open_json(benchmark::State& state, const std::string& text) {
  double heap_per_cell = 0;
  double store_per_cell = 0;
  bench_memory::reset_peak_resident();
  for (auto _ : state) {
    const std::size_t before = heap_bytes_in_use();
    auto wb = model::Workbook::from_json_bytes(text);
    if (!wb.ok()) {
      state.SkipWithError(wb.error().c_str());
      return;
    }
    heap_per_cell = static_cast<double>(heap_bytes_in_use() - before) / kCells;
    store_per_cell = static_cast<double>(wb->sheet(0)->cells.stats().bytes) / kCells;
    benchmark::DoNotOptimize(wb->sheets.data());
  }
  state.counters["bytes/cell"] = heap_per_cell;
  state.counters["store_bytes/cell"] = store_per_cell;
  state.counters["json_MiB"] = static_cast<double>(text.size()) / (1 << 20);
  state.counters["peak_MiB"] = bench_memory::peak_resident_mib();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCells));
}

void BM_OpenJsonNumbers100kx11(benchmark::State& state) { open_json(state, numbers_text()); }
void BM_OpenJsonRepeatedTexts100kx11(benchmark::State& state) { open_json(state, labels_text()); }
BENCHMARK(BM_OpenJsonNumbers100kx11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenJsonRepeatedTexts100kx11)->Unit(benchmark::kMillisecond);

// Saving the 1,100,000 numbers as JSON text.
void BM_SaveJsonNumbers100kx11(benchmark::State& state) {
  auto wb = model::Workbook::from_json_bytes(numbers_text());
  if (!wb.ok()) {
    state.SkipWithError(wb.error().c_str());
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = wb->to_json_bytes();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCells));
}
BENCHMARK(BM_SaveJsonNumbers100kx11)->Unit(benchmark::kMillisecond);

// An edit of one cell on a sheet whose first 1,000,000 rows carry a row
// record (a formatted row range), as an edit makes it: the workbook
// duplicated for the undo snapshot, then the sheet written.
void BM_CellEditOnSheetWithMillionRowRecords(benchmark::State& state) {
  model::Workbook wb = model::Workbook::without_sheets();
  model::Sheet sheet = model::Sheet::new_named("Data");
  model::LineInfo styled;
  styled.style = 1;
  for (std::uint32_t r = 0; r < 1'000'000; ++r) sheet.rows[r] = styled;
  wb.push_sheet(std::move(sheet));
  std::uint32_t n = 0;
  for (auto _ : state) {
    model::Workbook edited = wb.duplicate();
    edited.sheet_mut(0)->set_cell(n % 1000, 0, model::Cell::from_value(core::Value::number(n)));
    ++n;
    benchmark::DoNotOptimize(edited.sheet(0));
  }
}
BENCHMARK(BM_CellEditOnSheetWithMillionRowRecords)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace store_memory_bench
