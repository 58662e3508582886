// The Home tab's ribbon drawn in a headless toolkit frame: cold (a new
// toolkit context and application, every per-tab layout and state cache
// new) and warm (the same frame again). Goals: under 5 ms cold and 1 ms
// warm. The ribbon's own draw time is the measured time; the toolkit's
// frame around it is not.
#include <benchmark/benchmark.h>

#include "gui/ribbon/offscreen_ribbon.h"

namespace {

using tabloom::gui::OffscreenRibbon;

void BM_RibbonHomeWarm(benchmark::State& state) {
  OffscreenRibbon ribbon(1920, 1080);
  (void)ribbon.frame("Home");
  for (auto _ : state) state.SetIterationTime(ribbon.frame("Home") / 1000.0);
  state.counters["controls"] = static_cast<double>(ribbon.controls());
}
BENCHMARK(BM_RibbonHomeWarm)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RibbonHomeCold(benchmark::State& state) {
  for (auto _ : state) {
    OffscreenRibbon ribbon(1920, 1080);
    state.SetIterationTime(ribbon.frame("Home") / 1000.0);
  }
}
BENCHMARK(BM_RibbonHomeCold)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_RibbonDataWarm(benchmark::State& state) {
  OffscreenRibbon ribbon(1920, 1080);
  (void)ribbon.frame("Data");
  for (auto _ : state) state.SetIterationTime(ribbon.frame("Data") / 1000.0);
}
BENCHMARK(BM_RibbonDataWarm)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
