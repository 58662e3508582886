// CONVERT calls per second: through the registry row with plain units, with
// prefixed and late-table units (the longest name searches), and lifted over
// a 100,000-element array; and through a formula over a 100,000-cell column.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "calc/once.h"
#include "formula/parser.h"
#include "functions/args.h"
#include "functions/registry.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace engineering_bench {

namespace {

using namespace tabloom;
using core::Value;
using functions::FunctionArg;

// The lookup and the arguments are prepared once, before the loop, so an iteration times one
// invoke and the release of its result.
void convert_calls(benchmark::State& state, const char* from, const char* to) {
  const functions::FunctionSpec* convert = functions::lookup_function("CONVERT");
  functions::BasicEvalContext context;
  const std::vector<FunctionArg> args = {FunctionArg::from_number(12.5), FunctionArg::from_value(Value::text(from)),
                                         FunctionArg::from_value(Value::text(to))};
  for (auto _ : state) {
    Value v = convert->invoke(args, context);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ConvertPlainUnits(benchmark::State& state) { convert_calls(state, "mi", "km"); }
BENCHMARK(BM_ConvertPlainUnits);

// Names found only after every exact name and most prefixes are tried.
void BM_ConvertPrefixedLateUnits(benchmark::State& state) { convert_calls(state, "ym/hr", "Em/sec"); }
BENCHMARK(BM_ConvertPrefixedLateUnits);

// Both sides carry a prefix, a binary one (Yi, 2^80) and a decimal one (k, 1000), and bytes turn
// into bits by a factor of 8.
void BM_ConvertPrefixedInformation(benchmark::State& state) { convert_calls(state, "Yibyte", "kbit"); }
BENCHMARK(BM_ConvertPrefixedInformation);

// A temperature needs an offset as well as a factor: 12.5 °F is (12.5 - 32) / 1.8 + 273.15, about
// 262.317 K or 262,317 mK.
void BM_ConvertTemperature(benchmark::State& state) { convert_calls(state, "fah", "mK"); }
BENCHMARK(BM_ConvertTemperature);

// convert_calls does not look at the result, so a call that ends in an error value is timed like
// one that gives a number.
void BM_ConvertUnknownUnit(benchmark::State& state) { convert_calls(state, "furlong", "m"); }
BENCHMARK(BM_ConvertUnknownUnit);

constexpr std::uint32_t kRows = 100'000;

void BM_ConvertLiftedArray(benchmark::State& state) {
  const functions::FunctionSpec* convert = functions::lookup_function("CONVERT");
  functions::BasicEvalContext context;
  std::vector<Value> numbers;
  numbers.reserve(kRows);
  for (std::uint32_t i = 0; i < kRows; ++i) numbers.push_back(Value::number(i * 0.5));
  const std::vector<FunctionArg> args = {FunctionArg::from_array(core::Array::from_column(std::move(numbers))),
                                         FunctionArg::from_value(Value::text("ft")),
                                         FunctionArg::from_value(Value::text("m"))};
  for (auto _ : state) {
    Value v = convert->invoke(args, context);
    benchmark::DoNotOptimize(v);
  }
  // An item is one converted element here, not one call, so the rate can be set beside those of
  // the single calls above.
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ConvertLiftedArray)->Unit(benchmark::kMillisecond);

void BM_ConvertFormulaOverColumn(benchmark::State& state) {
  // Built on first use and kept, since the library may call this function several times while it
  // settles on an iteration count. The column repeats 0 to 499 two hundred times.
  static const model::Workbook wb = [] {
    model::Workbook w;
    model::Sheet* s = w.sheet_mut(0);
    for (std::uint32_t r = 0; r < kRows; ++r) s->set_cell(r, 0, model::Cell::from_value(Value::number(r % 500)));
    return w;
  }();
  // The range is spelled out in the text, so it must change together with kRows. Parsing happens
  // once here and is not timed.
  const formula::Expr expr = *formula::parse_formula("=CONVERT(A1:A100000,\"lbm\",\"kg\")");
  for (auto _ : state) {
    Value v = calc::evaluate_formula_once(wb, 0, 0, 5, expr);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ConvertFormulaOverColumn)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace engineering_bench
