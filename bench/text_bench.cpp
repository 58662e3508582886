// Text-family throughput: TEXTSPLIT of a 1 MB text into columns and into a
// grid, with one delimiter and with several (exact and ignoring case); and
// every match of a regular expression in 1 MB (REGEXEXTRACT).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "functions/args.h"
#include "functions/registry.h"

// Private to this file: benchmarks compile together in unity batches.
namespace text_bench {

namespace {

using namespace tabloom;
using core::Value;
using functions::FunctionArg;

// Every benchmark reports its throughput as this many bytes per iteration, so the input text must
// have exactly this length.
constexpr std::size_t kTextBytes = 1 << 20;

// "word0,word1;word2,..." up to 1 MB: a row break after every tenth cell.
const std::string& megabyte_text() {
  // Built once, on the first call, and shared by all the benchmarks; they call it before their
  // timed loops, so building it is not measured.
  static const std::string text = [] {
    std::string s;
    // The loop can overshoot the target by at most seven characters ("Word999;" is eight), so the
    // 16 spare bytes avoid a reallocation.
    s.reserve(kTextBytes + 16);
    for (std::size_t i = 0; s.size() < kTextBytes; ++i) {
      s += "Word" + std::to_string(i % 1000);
      s += (i % 10 == 9) ? ';' : ',';
    }
    // Cuts the overshoot: the last word appended is "Word900,", which ends two bytes past the
    // limit and is left as "Word90", alone in the final row.
    s.resize(kTextBytes);
    return s;
  }();
  return text;
}

// The registry lookup and a new context are part of each timed call. `name` must be registered,
// because the lookup result is dereferenced directly.
Value run(std::string_view name, const std::vector<FunctionArg>& args) {
  functions::BasicEvalContext context;
  return functions::lookup_function(name)->invoke(args, context);
}

// An error value is not an array either, so a failing call ends the run with a message instead of
// being reported as a fast time.
void check_array(benchmark::State& state, const Value& v) {
  if (!v.is_array()) state.SkipWithError("no array result");
}

// With no row delimiter the semicolons stay inside cells ("Word9;Word10" is one cell), giving a
// single very wide row.
void BM_TextSplitColumns(benchmark::State& state) {
  const std::vector<FunctionArg> args = {FunctionArg::from_value(Value::text(megabyte_text())),
                                         FunctionArg::from_value(Value::text(","))};
  for (auto _ : state) {
    Value v = run("TEXTSPLIT", args);
    check_array(state, v);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kTextBytes));
}
BENCHMARK(BM_TextSplitColumns)->Unit(benchmark::kMillisecond);

void BM_TextSplitGrid(benchmark::State& state) {
  // Neither delimiter has letters, so both modes yield the same grid and differ only in the
  // matching path.
  const bool ignore_case = state.range(0) != 0;
  const std::vector<FunctionArg> args = {
      FunctionArg::from_value(Value::text(megabyte_text())), FunctionArg::from_value(Value::text(",")),
      FunctionArg::from_value(Value::text(";")), FunctionArg::from_value(Value::boolean(false)),
      FunctionArg::from_number(ignore_case ? 1 : 0)};
  for (auto _ : state) {
    Value v = run("TEXTSPLIT", args);
    check_array(state, v);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kTextBytes));
}
BENCHMARK(BM_TextSplitGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TextSplitManyDelimiters(benchmark::State& state) {
  std::vector<Value> delimiters;
  // "xyz" and "d9," never match, since a number ending in 9 is followed by a semicolon; "ord3"
  // matches inside a word, leaving "W" as a cell.
  for (const char* d : {",", "Word1", "Word22", "ord3", "xyz", "d9,"}) delimiters.push_back(Value::text(d));
  const std::vector<FunctionArg> args = {
      FunctionArg::from_value(Value::text(megabyte_text())),
      FunctionArg::from_array(*core::Array::create(1, delimiters.size(), delimiters)),
      FunctionArg::from_value(Value::text(";"))};
  for (auto _ : state) {
    Value v = run("TEXTSPLIT", args);
    check_array(state, v);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kTextBytes));
}
BENCHMARK(BM_TextSplitManyDelimiters)->Unit(benchmark::kMillisecond);

// Only the numbers ending in 9 precede a semicolon, so there is one match per full row. The final
// argument 1 asks for all matches; the default returns just the first, which is not an array.
void BM_RegexExtractMegabyte(benchmark::State& state) {
  const std::vector<FunctionArg> args = {FunctionArg::from_value(Value::text(megabyte_text())),
                                         FunctionArg::from_value(Value::text("[0-9]+;")),
                                         FunctionArg::from_number(1)};
  for (auto _ : state) {
    Value v = run("REGEXEXTRACT", args);
    check_array(state, v);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kTextBytes));
}
BENCHMARK(BM_RegexExtractMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace text_bench
