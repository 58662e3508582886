// Writing a sheet as CSV: 1,100,000 numbers (100,000 rows x 11 columns, as
// the numbers workload of the peer comparison) under General and, in a
// second case, every other column under a "0.00" format. Items are cells.
#include <benchmark/benchmark.h>

#include "core/json.h"
#include "io/builtin_codecs.h"
#include "io/codecs.h"
#include "model/sheet.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace csv_write_bench {

namespace {

using namespace tabloom;

constexpr std::uint32_t kRows = 100'000;
constexpr std::uint32_t kCols = 11;

model::Workbook numbers_workbook(bool formatted) {
  model::Workbook wb;
  model::Style style = wb.styles.get(0);
  style.num_fmt = model::NumFmt("0.00");
  const model::StyleId two_places = wb.styles.intern(style);
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t row = 0; row < kRows; ++row) {
    for (std::uint32_t col = 0; col < kCols; ++col) {
      model::Cell cell = model::Cell::from_value(core::Value::number(row * kCols + col + 0.5));
      if (formatted && col % 2 == 1) cell.style = two_places;
      sheet.cells.insert(row, col, std::move(cell));
    }
  }
  return wb;
}

void run_csv_write(benchmark::State& state, bool formatted) {
  io::install_builtin_codecs();
  const model::Workbook wb = numbers_workbook(formatted);
  for (auto _ : state) {
    auto text = io::format_codecs().row("csv")->write(wb, {});
    if (!text.ok()) state.SkipWithError(text.error().c_str());
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows * kCols);
}

// Counts what it is handed, keeping nothing: the file's part of a save.
class CountingSink final : public core::json::Sink {
 public:
  bool write(std::string_view bytes) override {
    bytes_ += bytes.size();
    return true;
  }
  std::size_t bytes_ = 0;
};

// The same text handed over in chunks as a save into a file takes it.
void BM_CsvWriteNumbersStreamed(benchmark::State& state) {
  io::install_builtin_codecs();
  const model::Workbook wb = numbers_workbook(false);
  for (auto _ : state) {
    CountingSink sink;
    auto status = io::format_codecs().row("csv")->write_to(wb, {}, sink);
    if (!status.ok()) state.SkipWithError(status.error().c_str());
    benchmark::DoNotOptimize(sink.bytes_);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows * kCols);
}
BENCHMARK(BM_CsvWriteNumbersStreamed)->Unit(benchmark::kMillisecond);

void BM_CsvWriteNumbers(benchmark::State& state) { run_csv_write(state, false); }
void BM_CsvWriteFormattedNumbers(benchmark::State& state) { run_csv_write(state, true); }

BENCHMARK(BM_CsvWriteNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvWriteFormattedNumbers)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace csv_write_bench
