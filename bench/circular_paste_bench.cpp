// A paste of whole-column references inside their own columns: =S:Y over
// S1:Y30 makes every cell read all the others and itself. The circular
// references are found and settled once per recalculation; the paste must
// take well under a second, not minutes.
#include <benchmark/benchmark.h>

#include <string>

#include "core/json.h"
#include "engine/engine.h"
#include "engine/executor.h"

// Private to this file: benchmarks compile together in unity batches.
namespace circular_paste_bench {

namespace {

using tabloom::core::json::JsonValue;
using namespace tabloom::engine;

JsonValue params(const char* json) { return tabloom::core::json::parse(json).value(); }

// =S:Y typed in S1, copied, and pasted over S1:Y30: one paste, one
// recalculation of 210 formulas that each read all of them.
void BM_PasteOfSelfReadingWholeColumns(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine;
    engine.new_workbook();
    (void)dispatch_command(engine, "cell.set", params(R"({"cell":"S1","input":"=S:Y"})"));
    (void)dispatch_command(engine, "edit.copy", params(R"({"range":"S1"})"));
    (void)dispatch_command(engine, "selection.set", params(R"({"range":"S1:Y30"})"));
    state.ResumeTiming();
    CommandResult<JsonValue> r = dispatch_command(engine, "edit.paste", JsonValue::object());
    if (!r.ok()) state.SkipWithError(r.error().text().c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_PasteOfSelfReadingWholeColumns)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace circular_paste_bench
