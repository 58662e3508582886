// Find benchmarks: edit.find listing all matches over 1,000,000 cells (half
// texts, half numbers) with plain, wildcard, case-sensitive and shown-value
// searches, and the text test alone on one long text with a long pattern.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/find/find_match.h"
#include "model/sheet.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace find_bench {

namespace {

using tabloom::core::Value;
using tabloom::core::json::JsonValue;
using namespace tabloom::engine;

constexpr std::uint32_t kCells = 1'000'000;
constexpr std::uint32_t kCols = 20;

// One workbook of 1,000,000 cells in 20-column rows: even cells the text
// "Item n", odd cells the number n / 8.
Engine& million_cell_engine() {
  static Engine engine = [] {
    tabloom::model::Workbook wb;
    tabloom::model::Sheet& sheet = *wb.sheet_mut(0);
    for (std::uint32_t i = 0; i < kCells; ++i) {
      const Value v = i % 2 == 0 ? Value::text("Item " + std::to_string(i)) : Value::number(i / 8.0);
      sheet.set_cell(i / kCols, i % kCols, tabloom::model::Cell::from_value(v));
    }
    Engine e;
    e.add_document(Document::make_new(std::move(wb), std::nullopt, "Book1"));
    return e;
  }();
  return engine;
}

void find_all(benchmark::State& state, std::string_view params) {
  Engine& engine = million_cell_engine();
  const JsonValue args = tabloom::core::json::parse(params).value();
  std::uint64_t count = 0;
  for (auto _ : state) {
    CommandResult<JsonValue> r = dispatch_command(engine, "edit.find", args);
    if (!r.ok()) {
      state.SkipWithError(r.error().text().c_str());
      return;
    }
    count = r.value().find("count")->as_number().u;
    benchmark::DoNotOptimize(r);
  }
  state.counters["matches"] = static_cast<double>(count);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCells);
}

void BM_FindAllPlain(benchmark::State& state) { find_all(state, R"({"what":"item 4242","all":true})"); }
BENCHMARK(BM_FindAllPlain)->Unit(benchmark::kMillisecond);

void BM_FindAllPlainMatchCase(benchmark::State& state) {
  find_all(state, R"({"what":"Item 4242","all":true,"matchCase":true})");
}
BENCHMARK(BM_FindAllPlainMatchCase)->Unit(benchmark::kMillisecond);

void BM_FindAllWildcard(benchmark::State& state) { find_all(state, R"({"what":"it?m 4*42","all":true})"); }
BENCHMARK(BM_FindAllWildcard)->Unit(benchmark::kMillisecond);

void BM_FindAllWholeCell(benchmark::State& state) {
  find_all(state, R"({"what":"item 123456","all":true,"wholeCell":true})");
}
BENCHMARK(BM_FindAllWholeCell)->Unit(benchmark::kMillisecond);

// Every number is formatted to its shown text.
void BM_FindAllValues(benchmark::State& state) {
  find_all(state, R"({"what":"1234.625","all":true,"lookIn":"values"})");
}
BENCHMARK(BM_FindAllValues)->Unit(benchmark::kMillisecond);

// 50,000 matches listed.
void BM_FindAllManyMatches(benchmark::State& state) { find_all(state, R"({"what":"0?","all":true})"); }
BENCHMARK(BM_FindAllManyMatches)->Unit(benchmark::kMillisecond);

// A long star-free piece against a long text that nearly matches everywhere:
// the worst case of a backtracking matcher.
void BM_TextMatchLongPiece(benchmark::State& state) {
  const std::string text(32'000, 'a');
  TextMatcher matcher("*" + std::string(1'000, 'a') + "b*", true, true);
  for (auto _ : state) benchmark::DoNotOptimize(matcher.matches(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_TextMatchLongPiece)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace find_bench
