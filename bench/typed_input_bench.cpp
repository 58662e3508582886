// Throughput of the en-US reading of typed cell text over a mix of typical inputs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/typed_input.h"


namespace tabloom::core {
namespace typed_input_bench {
namespace {

// Each benchmark parses one string per iteration and walks a fixed list in a circle, so the item
// rate is strings per second averaged over that list. The mixed list here feeds
// parse_typed_input_basic; a shorter list of plain numbers, one with thousands separators, feeds
// parse_numeric_text. Both read under the 1900 date system.
const std::vector<std::string>& typical_inputs() {
  static const std::vector<std::string> inputs = {
      "42",        "3.14159",  "-17",        "1,234.50", "12%",        "$1,234",  "1e5",
      "3/4/2024",  "12:30",    "9:05:30 pm", "2024-03-05", "Mar 5, 2024", "0 1/2",  "TRUE",
      "Revenue",   "Q1 total", "north-east", "n/a",      "#N/A",       "(250)",   "12345678901234567",
  };
  return inputs;
}

void BM_ParseTypedInputBasic(benchmark::State& state) {
  const auto& inputs = typical_inputs();
  std::size_t i = 0;
  for (auto _ : state) {
    ParsedInput parsed = parse_typed_input_basic(inputs[i], DateSystem::D1900);
    benchmark::DoNotOptimize(parsed);
    // Wrapping by comparison instead of a remainder keeps a division out of the timed loop.
    if (++i == inputs.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseTypedInputBasic);

void BM_ParseNumericTextPlain(benchmark::State& state) {
  const std::vector<std::string> inputs = {"42", "3.14159", "-17", "1,234.50", "0.001", "98765"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(parse_numeric_text(inputs[i], DateSystem::D1900));
    if (++i == inputs.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseNumericTextPlain);

}  // namespace
}  // namespace typed_input_bench
}  // namespace tabloom::core
