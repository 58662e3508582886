// Benchmarks of the JSON module: parse and skip throughput on a generated
// document of about 1 MB, writing it back, and number formatting.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/json.h"

// Private to this file: benchmarks compile together in unity batches.
namespace json_bench {

namespace {

using namespace tabloom::core;

// A workbook-like document: an array of cell records with numbers, texts
// (some with escapes), booleans and nested arrays.
const std::string& document() {
  // Built on the first call and then shared, so the benchmarks that use it measure the same bytes.
  // The fixed seed makes the numbers repeat from run to run.
  static const std::string text = [] {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> real(-1e6, 1e6);
    std::string s = "{\"cells\":[";
    int k = 0;
    // The size is tested before each record, so the text ends slightly above 1,000,000 bytes with
    // its last record complete.
    while (s.size() < 1000000) {
      if (k > 0) s += ',';
      // Records fill rows of 26 columns: k = 27 gives row 1, column 1, and k % 4 = 3 makes its
      // value an array.
      s += "{\"row\":" + std::to_string(k / 26) + ",\"col\":" + std::to_string(k % 26) + ",\"value\":";
      switch (k % 4) {
        case 0: s += "{\"t\":\"Number\",\"v\":" + json::format_f64(real(rng)) + "}"; break;
        // The quotes and the newline reach the JSON as backslash escapes, while the é goes in as
        // two raw UTF-8 bytes.
        case 1: s += "{\"t\":\"Text\",\"v\":\"item \\\"" + std::to_string(k) + "\\\" caf\xC3\xA9\\n\"}"; break;
        case 2: s += "{\"t\":\"Bool\",\"v\":true}"; break;
        default: s += "{\"t\":\"Array\",\"v\":{\"rows\":1,\"cols\":2,\"data\":[{\"t\":\"Empty\"},{\"t\":\"Number\",\"v\":7.0}]}}";
      }
      s += ",\"style\":" + std::to_string(k % 7) + "}";
      ++k;
    }
    s += "]}";
    return s;
  }();
  return text;
}

void BM_ParseDocument(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) {
    // The parsed value is destroyed at the end of each iteration, so releasing it is part of the
    // time.
    auto v = json::parse(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

void BM_SkipDocument(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) {
    // Each iteration needs a new source, because skipping moves through the text.
    json::TextSource src(text);
    auto st = src.skip_value();
    benchmark::DoNotOptimize(st);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SkipDocument)->Unit(benchmark::kMillisecond);

void BM_WriteDocument(benchmark::State& state) {
  const std::string& text = document();
  // Parsed once, outside the timing.
  json::JsonValue v = json::parse(text).value();
  for (auto _ : state) {
    std::string out = json::to_string(v, json::Layout::Pretty, 2);
    benchmark::DoNotOptimize(out);
  }
  // The byte rate rests on the length of the source text, not on the length of what was written.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

void BM_FormatF64(benchmark::State& state) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> real(-1e9, 1e9);
  std::vector<double> values(4096);
  for (double& x : values) x = real(rng);
  std::string out;
  std::size_t k = 0;
  for (auto _ : state) {
    out.clear();
    // The mask works because 4096 is a power of two: k = 4096 gives index 0 again. The random
    // values are drawn beforehand, so the generator is not timed.
    json::append_f64(out, values[k++ & 4095]);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_FormatF64);

}  // namespace

}  // namespace json_bench
