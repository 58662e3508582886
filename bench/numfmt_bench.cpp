// Speed of formatting cell values through number formats (items per second):
// the display path of every painted cell and every export.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/value.h"
#include "numfmt/number_format.h"


namespace tabloom::numfmt {
namespace numfmt_bench {
namespace {

using core::DateSystem;
using core::Region;
using core::Value;

// 24 numbers and no texts, with positives, negatives and zero, so that formats with sections
// switch between them. Some are awkward to round: 0.1 + 0.2 isn't exactly 0.3, and 2.675 is stored
// slightly below its decimal form.
std::vector<Value> value_mix() {
  const double numbers[] = {1,        42,        -7,         123456789, 0.1 + 0.2, 1.0 / 3.0, -0.5,      1234.5678,
                            99.99,    1e15,      -1.5e-10,   45356.75,  0,         2.675,     -1234.5,   6.02214076e23,
                            45292.25, 0.125,     3.14159265, 1e-3,      -0.001,    44927.5,   987654.321, 12.5};
  std::vector<Value> out;
  for (double x : numbers) out.push_back(Value::number(x));
  return out;
}

// Date serials carry the day in the whole part and the time in the fraction. Both addends move the
// fraction, so the times differ as well as the days: i = 1 gives about 36699.3803.
std::vector<Value> date_mix() {
  std::vector<Value> out;
  for (int i = 0; i < 64; ++i) out.push_back(Value::number(36526.0 + i * 173.37 + i / 97.0));
  return out;
}

// Formats through a held format into a reused result (the grid's loop).
void run(benchmark::State& state, const char* code, const std::vector<Value>& values, Region region) {
  // Looked up before the loop, so neither the parsing of the code nor the look-up is timed.
  const NumberFormat format = NumberFormat::cached(code);
  FormattedText out;
  std::size_t i = 0;
  for (auto _ : state) {
    format_value_into(values[i], format, DateSystem::D1900, region, out);
    benchmark::DoNotOptimize(out.text.data());
    // The list must not be empty, since values[i] is read before this check. Comparing instead of
    // taking a remainder keeps a division out of the timed loop.
    if (++i == values.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_NumFmtGeneral(benchmark::State& state) { run(state, "General", value_mix(), Region::EnUS); }
BENCHMARK(BM_NumFmtGeneral);

void BM_NumFmtFixed2(benchmark::State& state) { run(state, "0.00", value_mix(), Region::EnUS); }
BENCHMARK(BM_NumFmtFixed2);

void BM_NumFmtGrouped2(benchmark::State& state) { run(state, "#,##0.00", value_mix(), Region::EnUS); }
BENCHMARK(BM_NumFmtGrouped2);

// Same code and values as BM_NumFmtGrouped2, so a difference between the two comes from the
// region: 1234.5678 is 1,234.57 in US style and 1.234,57 in German.
void BM_NumFmtGrouped2DeDE(benchmark::State& state) { run(state, "#,##0.00", value_mix(), Region::DeDE); }
BENCHMARK(BM_NumFmtGrouped2DeDE);

// Takes date_mix because value_mix has negatives and 6.02214076e23, which are no dates.
void BM_NumFmtDateTime(benchmark::State& state) { run(state, "yyyy-mm-dd hh:mm", date_mix(), Region::EnUS); }
BENCHMARK(BM_NumFmtDateTime);

// One-digit denominators: 0.125 is exactly 1/8, while 3.14159265 has to be brought to the nearest,
// 3 1/7.
void BM_NumFmtFraction(benchmark::State& state) { run(state, "# ?/?", value_mix(), Region::EnUS); }
BENCHMARK(BM_NumFmtFraction);

// The sections serve positives, negatives, zero and text in that order: 42 takes the first, -7 the
// second, 0 the third. The mix has no texts, so the fourth is parsed but not chosen.
void BM_NumFmtFourSections(benchmark::State& state) {
  run(state, "$#,##0.00_);[Red]($#,##0.00);\"-\";[Blue]\"text: \"@", value_mix(), Region::EnUS);
}
BENCHMARK(BM_NumFmtFourSections);

// A fresh result per value and a cache look-up per value (the export path
// that does not keep its format or its buffer).
void BM_NumFmtCachedLookupAndFormat(benchmark::State& state) {
  const std::vector<Value> values = value_mix();
  std::size_t i = 0;
  for (auto _ : state) {
    // Code, values and region match BM_NumFmtGrouped2, so the gap between the two figures is the
    // price of the look-up and the fresh result.
    FormattedText out = format_value(values[i], NumberFormat::cached("#,##0.00"), DateSystem::D1900, Region::EnUS);
    benchmark::DoNotOptimize(out.text.data());
    if (++i == values.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NumFmtCachedLookupAndFormat);

void BM_NumFmtTextFunction(benchmark::State& state) {
  const std::vector<Value> values = value_mix();
  std::size_t i = 0;
  for (auto _ : state) {
    // The format goes in as text at each call, so whatever the function does to resolve it is part
    // of the figure.
    auto text = format_for_text_function(values[i], "0.00%", DateSystem::D1900);
    benchmark::DoNotOptimize(text);
    if (++i == values.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NumFmtTextFunction);

void BM_NumFmtCompile(benchmark::State& state) {
  for (auto _ : state) {
    // Calls compile, not cached: through the cache, later iterations would measure a look-up
    // instead of the parsing.
    NumberFormat f = NumberFormat::compile("$#,##0.00_);[Red]($#,##0.00);\"-\";@");
    benchmark::DoNotOptimize(f);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NumFmtCompile);

}  // namespace
}  // namespace numfmt_bench
}  // namespace tabloom::numfmt
