// Speed of the General number text and of the spreadsheet comparison of texts.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/general_number.h"
#include "core/value.h"


namespace tabloom::core {
namespace general_number_bench {
namespace {

// Times one number format or one text comparison per iteration, so the item rate counts single
// calls. The inputs are built before the timed loop, which then cycles through them by index or,
// for whole numbers, by a running step. Both text benchmarks share one loop and differ just in the
// values they pass in.
std::vector<double> number_mix() {
  return {1,     42,         -7,           123456789, 0.1 + 0.2, 1.0 / 3.0,        2.0 / 3.0, -0.5,
          123.456, 99.99,    1e15,         1.5e20,    -1.5e-10,  123456789012345678.0, 1e-9, 6.02214076e23,
          3.14159265358979, 2.718281828, 1e100,    1e-300,    45678.25,  999999999999999.9, 0.001, 12.5};
}

void BM_FormatGeneralNumber(benchmark::State& state) {
  const std::vector<double> mix = number_mix();
  std::size_t i = 0;
  for (auto _ : state) {
    std::string text = format_general_number(mix[i]);
    benchmark::DoNotOptimize(text);
    if (++i == mix.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatGeneralNumber);

void BM_FormatGeneralInteger(benchmark::State& state) {
  double x = 1;
  for (auto _ : state) {
    std::string text = format_general_number(x);
    benchmark::DoNotOptimize(text);
    // Steps through 1, 7920, 15839 and so on, so the digit count varies. The last value is
    // 1000003402, the first one not below 1e9, and then the run restarts at 1.
    x = x < 1e9 ? x + 7919 : 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatGeneralInteger);

// Compares overlapping neighbours: 0 with 1, then 1 with 2. Twelve values give eleven pairs, and
// the index wraps before i + 1 would pass the end. The list needs at least two values.
void compare_pairs(benchmark::State& state, const std::vector<Value>& values) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Value::compare(values[i], values[i + 1]));
    if (++i + 1 == values.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CompareAsciiText(benchmark::State& state) {
  std::vector<Value> values;
  for (const char* s : {"Apple", "apple pie", "Banana", "BANANA", "cherry", "Cherry tree", "date", "Elderberry",
                        "elderberry", "fig", "Grape", "grapefruit"})
    values.push_back(Value::text(s));
  compare_pairs(state, values);
}
BENCHMARK(BM_CompareAsciiText);

// Neighbours differ in case, in ß against SS, or in an accent, as with Zürich and zurich.
void BM_CompareNonAsciiText(benchmark::State& state) {
  std::vector<Value> values;
  for (const char* s : {"Ärger", "ärger", "Straße", "STRASSE", "Éclair", "éclairs", "Привет", "привет мир",
                        "Ωmega", "ωMEGA", "\u0628\u064E\u062A", "\u0628\u062A", "Zürich", "zurich"})
    values.push_back(Value::text(s));
  compare_pairs(state, values);
}
BENCHMARK(BM_CompareNonAsciiText);

}  // namespace
}  // namespace general_number_bench
}  // namespace tabloom::core
