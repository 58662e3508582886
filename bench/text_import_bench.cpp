// Importing delimited text into a new sheet (data.fromTextCsv, which fits
// the new columns to their texts through the system fonts' metrics) against
// opening the same text as a workbook: 200,000 rows of a word and a number.
// The import should cost at most about twice the open.
#include <benchmark/benchmark.h>

#include <string>

#include "core/json.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/file/file_open.h"
#include "engine/file/program_codecs.h"

// Private to this file: benchmarks compile together in unity batches.
namespace text_import_bench {

namespace {

using tabloom::core::json::JsonValue;
using namespace tabloom::engine;

constexpr int kRows = 200'000;

const std::string& rows_text() {
  static const std::string text = [] {
    static constexpr const char* kWords[] = {"north", "Southern region", "east", "West coast office", "centre"};
    std::string out = "region,amount\n";
    for (int r = 0; r < kRows; ++r) {
      out += kWords[r % 5];
      out += ',';
      out += std::to_string(r * 37 % 100'003) + "." + std::to_string(r % 100) + "\n";
    }
    return out;
  }();
  return text;
}

void BM_ImportTextIntoNewSheet(benchmark::State& state) {
  install_program_codecs();
  const std::string& text = rows_text();
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine;
    engine.new_workbook();
    JsonValue params = JsonValue::object();
    params.set_ordered("text", text);
    state.ResumeTiming();
    CommandResult<JsonValue> done = dispatch_command(engine, "data.fromTextCsv", std::move(params));
    if (!done.ok()) state.SkipWithError(done.error().text().c_str());
    benchmark::DoNotOptimize(engine);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ImportTextIntoNewSheet)->Unit(benchmark::kMillisecond);

void BM_OpenSameTextAsWorkbook(benchmark::State& state) {
  install_program_codecs();
  const std::string& text = rows_text();
  for (auto _ : state) {
    CommandResult<OpenedWorkbook> opened = open_workbook_bytes("rows.csv", text, std::nullopt, false);
    if (!opened.ok()) state.SkipWithError(opened.error().text().c_str());
    benchmark::DoNotOptimize(opened);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_OpenSameTextAsWorkbook)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace text_import_bench
