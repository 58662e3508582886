// Distribution functions through the real registry: NORM.DIST, T.INV and
// BINOM.DIST called once per item, directly through the row and over a
// 10,000-element array lifted by the registry inside one formula; items are
// function calls.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "calc/once.h"
#include "formula/parser.h"
#include "functions/args.h"
#include "functions/registry.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace stat_dist_bench {

namespace {

using namespace tabloom;
using core::Value;
using functions::FunctionArg;

constexpr int kArgSets = 64;

// Calls the row `name` with argument set i % kArgSets, built by `make`.
template <std::size_t N, class Make>
void run_calls(benchmark::State& state, std::string_view name, Make make) {
  const functions::FunctionSpec* spec = functions::lookup_function(name);
  std::array<std::array<FunctionArg, N>, kArgSets> sets;
  for (int i = 0; i < kArgSets; ++i) sets[i] = make(i);
  functions::BasicEvalContext context;
  int i = 0;
  for (auto _ : state) {
    Value v = spec->invoke(sets[i], context);
    benchmark::DoNotOptimize(v);
    i = (i + 1) % kArgSets;
  }
  state.SetItemsProcessed(state.iterations());
}

FunctionArg n(double x) { return FunctionArg::from_number(x); }
FunctionArg b(bool x) { return FunctionArg::from_value(Value::boolean(x)); }

void BM_NormDist(benchmark::State& state) {
  run_calls<4>(state, "NORM.DIST", [](int i) {
    return std::array<FunctionArg, 4>{n(-4.0 + i * 0.125), n(0.5), n(1.5), b(i % 2 == 0)};
  });
}
BENCHMARK(BM_NormDist);

void BM_TInv(benchmark::State& state) {
  run_calls<2>(state, "T.INV", [](int i) {
    return std::array<FunctionArg, 2>{n(0.01 + i * 0.015), n(1 + (i % 8) * 7)};
  });
}
BENCHMARK(BM_TInv);

void BM_BinomDist(benchmark::State& state) {
  run_calls<4>(state, "BINOM.DIST", [](int i) {
    return std::array<FunctionArg, 4>{n(i * 3), n(200), n(0.37), b(i % 2 == 0)};
  });
}
BENCHMARK(BM_BinomDist);

void run_formula(benchmark::State& state, const char* text) {
  static const model::Workbook wb;
  const formula::Expr expr = *formula::parse_formula(text);
  for (auto _ : state) {
    Value v = calc::evaluate_formula_once(wb, 0, 0, 0, expr);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations() * 10'000);
}

void BM_NormDistLifted(benchmark::State& state) {
  run_formula(state, "=SUM(NORM.DIST(SEQUENCE(10000)/1000-5,0.5,1.5,TRUE))");
}
BENCHMARK(BM_NormDistLifted)->Unit(benchmark::kMillisecond);

void BM_TInvLifted(benchmark::State& state) { run_formula(state, "=SUM(T.INV(SEQUENCE(10000)/10001,12))"); }
BENCHMARK(BM_TInvLifted)->Unit(benchmark::kMillisecond);

void BM_BinomDistLifted(benchmark::State& state) {
  run_formula(state, "=SUM(BINOM.DIST(MOD(SEQUENCE(10000),500),500,0.37,TRUE))");
}
BENCHMARK(BM_BinomDistLifted)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace stat_dist_bench
