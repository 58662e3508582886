// Importing delimited text into a new sheet (data.fromTextCsv, which fits
// the new columns to their texts through the system fonts' metrics) against
// opening the same text as a workbook: 200,000 rows of a word and a number,
// and 100,000 rows of twelve mixed fields (numbers, many distinct texts,
// dates, percentages, quoted fields with commas, truth values), as
// scripts/cat_times.py writes them. The import should cost at most about
// twice the open.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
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

constexpr int kMixedRows = 100'000;

// Twelve fields a row; a fixed sequence of pseudo-random numbers, so that
// every run reads the same text.
const std::string& mixed_text() {
  static const std::string text = [] {
    static constexpr const char* kWords[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
    static constexpr const char* kCities[] = {"Kyiv", "Lviv", "Odesa", "Paris", "Berlin"};
    std::uint64_t seed = 20261229;
    const auto next = [&seed](std::uint64_t below) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      return (seed >> 33) % below;
    };
    std::string out = "id,name,amount,ratio,date,code,note,count,price,flag,city,total\r\n";
    char field[64];
    for (int r = 1; r <= kMixedRows; ++r) {
      std::snprintf(field, sizeof field, "%d,%s%d,%.2f,%d%%,", r, kWords[next(8)], static_cast<int>(next(1000)),
                    static_cast<double>(next(10'000'000)) / 100.0, static_cast<int>(next(100)));
      out += field;
      std::snprintf(field, sizeof field, "%d/%d/20%02d,C%05d,", static_cast<int>(next(12) + 1),
                    static_cast<int>(next(28) + 1), static_cast<int>(next(30)), static_cast<int>(next(100'000)));
      out += field;
      out += std::string("\"") + kWords[next(8)] + ", " + kWords[next(8)] + "\",";
      std::snprintf(field, sizeof field, "%d,%.3f,%s,%s,%.6g\r\n", static_cast<int>(next(10'000)),
                    static_cast<double>(next(100'000)) / 1000.0, next(2) ? "TRUE" : "FALSE", kCities[next(5)],
                    static_cast<double>(next(1'000'000'000)));
      out += field;
    }
    return out;
  }();
  return text;
}

void import_text(benchmark::State& state, const std::string& text, int rows) {
  install_program_codecs();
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
  state.SetItemsProcessed(state.iterations() * rows);
}

void open_text(benchmark::State& state, const std::string& text, int rows) {
  install_program_codecs();
  for (auto _ : state) {
    CommandResult<OpenedWorkbook> opened = open_workbook_bytes("rows.csv", text, std::nullopt, false);
    if (!opened.ok()) state.SkipWithError(opened.error().text().c_str());
    benchmark::DoNotOptimize(opened);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_ImportTextIntoNewSheet(benchmark::State& state) { import_text(state, rows_text(), kRows); }
BENCHMARK(BM_ImportTextIntoNewSheet)->Unit(benchmark::kMillisecond);

void BM_OpenSameTextAsWorkbook(benchmark::State& state) { open_text(state, rows_text(), kRows); }
BENCHMARK(BM_OpenSameTextAsWorkbook)->Unit(benchmark::kMillisecond);

void BM_ImportMixedTextIntoNewSheet(benchmark::State& state) { import_text(state, mixed_text(), kMixedRows); }
BENCHMARK(BM_ImportMixedTextIntoNewSheet)->Unit(benchmark::kMillisecond);

void BM_OpenSameMixedTextAsWorkbook(benchmark::State& state) { open_text(state, mixed_text(), kMixedRows); }
BENCHMARK(BM_OpenSameMixedTextAsWorkbook)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace text_import_bench
