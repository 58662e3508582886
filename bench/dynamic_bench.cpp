// SORT and UNIQUE of 1,000,000 values through the registry, as a column of
// random fractional numbers, of whole numbers with many repeats, and of texts.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "functions/args.h"
#include "functions/registry.h"

// Private to this file: benchmarks compile together in unity batches.
namespace dynamic_bench {

namespace {

using namespace tabloom;
using core::Value;

constexpr std::size_t kValues = 1'000'000;

enum class Data { Fractions, Repeats, Texts };

Value make_column(Data data) {
  // The fixed seed is restarted for each kind, so the data repeat from run to run. Repeats and
  // Texts also draw the same sequence: where one column holds 42, the other holds Item-42 in the
  // same row.
  std::mt19937_64 gen(12345);
  std::vector<Value> values;
  values.reserve(kValues);
  for (std::size_t i = 0; i < kValues; ++i) {
    switch (data) {
      case Data::Fractions:
        values.push_back(Value::number(std::uniform_real_distribution<double>(-1e6, 1e6)(gen)));
        break;
      case Data::Repeats:
        // One million draws from 500,000 numbers leave about 432,000 distinct ones, so UNIQUE has
        // many repeats to drop and still a long result to build.
        values.push_back(Value::number(static_cast<double>(gen() % 500'000)));
        break;
      case Data::Texts:
        values.push_back(Value::text("Item-" + std::to_string(gen() % 500'000)));
        break;
    }
  }
  return Value::from_array(*core::Array::create(kValues, 1, std::move(values)));
}

// The first call builds all three columns, whichever one is asked for, and they stay in memory
// until the program ends. run makes that call before its timing loop, so the cost stays out of the
// results.
const Value& column(Data data) {
  static const Value fractions = make_column(Data::Fractions);
  static const Value repeats = make_column(Data::Repeats);
  static const Value texts = make_column(Data::Texts);
  return data == Data::Fractions ? fractions : data == Data::Repeats ? repeats : texts;
}

void run(benchmark::State& state, const char* name, Data data) {
  const functions::FunctionSpec* spec = functions::lookup_function(name);
  const functions::FunctionArg args[] = {functions::FunctionArg{column(data), true}};
  functions::BasicEvalContext context;
  const Value check = spec->invoke(args, context);
  // An untimed call checks the result first. After SkipWithError the loop below runs zero times,
  // so a failed call is reported as an error and not as a fast time.
  if (!check.is_array()) state.SkipWithError("the call gives no array");
  for (auto _ : state) benchmark::DoNotOptimize(spec->invoke(args, context));
  // Counts values, not calls: 10 iterations report 10,000,000 items.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kValues));
}

void BM_SortFractions(benchmark::State& state) { run(state, "SORT", Data::Fractions); }
void BM_SortRepeats(benchmark::State& state) { run(state, "SORT", Data::Repeats); }
void BM_SortTexts(benchmark::State& state) { run(state, "SORT", Data::Texts); }
void BM_UniqueFractions(benchmark::State& state) { run(state, "UNIQUE", Data::Fractions); }
void BM_UniqueRepeats(benchmark::State& state) { run(state, "UNIQUE", Data::Repeats); }
void BM_UniqueTexts(benchmark::State& state) { run(state, "UNIQUE", Data::Texts); }

BENCHMARK(BM_SortFractions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortRepeats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniqueFractions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniqueRepeats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniqueTexts)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace dynamic_bench
