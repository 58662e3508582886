// Speed of the matrix functions on large arrays: MMULT of two 500 x 500
// matrices, MINVERSE and MDETERM of a 300 x 300 matrix, through their
// registry rows.
#include <benchmark/benchmark.h>

#include <vector>

#include "functions/registry.h"

// Private to this file: benchmarks compile together in unity batches.
namespace math_matrix_bench {

namespace {

using tabloom::core::Array;
using tabloom::core::Value;
using tabloom::functions::BasicEvalContext;
using tabloom::functions::FunctionArg;
using tabloom::functions::lookup_function;

// A well-conditioned n x n matrix: a dominant diagonal over small integers.
FunctionArg square_matrix(std::size_t n) {
  std::vector<Value> values;
  values.reserve(n * n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      values.push_back(Value::number(i == j ? 2.0 * static_cast<double>(n)
                                            : static_cast<double>((i * 7 + j * 13) % 11) - 5.0));
    }
  }
  return FunctionArg::from_array(*Array::create(n, n, std::move(values)));
}

void run_row(benchmark::State& state, const char* name, std::vector<FunctionArg> args) {
  const auto* spec = lookup_function(name);
  BasicEvalContext context;
  for (auto _ : state) {
    Value result = spec->invoke(args, context);
    benchmark::DoNotOptimize(result);
  }
}

void BM_Mmult500(benchmark::State& state) {
  const FunctionArg a = square_matrix(500);
  run_row(state, "MMULT", {a, a});
  state.SetItemsProcessed(state.iterations() * 500LL * 500 * 500);
}
BENCHMARK(BM_Mmult500)->Unit(benchmark::kMillisecond);

void BM_Minverse300(benchmark::State& state) { run_row(state, "MINVERSE", {square_matrix(300)}); }
BENCHMARK(BM_Minverse300)->Unit(benchmark::kMillisecond);

void BM_Mdeterm300(benchmark::State& state) { run_row(state, "MDETERM", {square_matrix(300)}); }
BENCHMARK(BM_Mdeterm300)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace math_matrix_bench
