// The merge at a cell on a sheet of many merges: the lookup every painter,
// selection and paste asks per cell.
#include <benchmark/benchmark.h>

#include "model/sheet.h"

namespace {

using tabloom::core::RangeRef;

// 20,000 merges of two rows by two columns down columns A:B, and a merged
// whole column.
tabloom::model::Sheet many_merges() {
  tabloom::model::Sheet sheet;
  for (std::uint32_t r = 0; r < 40'000; r += 2) sheet.merges.push_back(RangeRef::make(r, 0, r + 1, 1));
  sheet.merges.push_back(RangeRef::make(0, 9, tabloom::core::kLastRow, 9));
  return sheet;
}

// Every cell of a 40-row by 12-column screen is asked, the screen moving by
// 997 rows each time.
template <class Lookup>
void ask_screens(benchmark::State& state, const Lookup& lookup) {
  std::uint32_t top = 0;
  for (auto _ : state) {
    int found = 0;
    for (std::uint32_t r = top; r < top + 40; ++r) {
      for (std::uint32_t c = 0; c < 12; ++c) found += lookup(r, c) ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
    top = (top + 997) % 39'000;
  }
  state.SetItemsProcessed(state.iterations() * 40 * 12);
}

void BM_MergeAtOnAScreen(benchmark::State& state) {
  const tabloom::model::Sheet sheet = many_merges();
  ask_screens(state, [&sheet](std::uint32_t r, std::uint32_t c) { return sheet.merge_at(r, c).has_value(); });
}
BENCHMARK(BM_MergeAtOnAScreen);

// The same screens through a scan of the list, as the lookup was made
// before it had an index: the figure to compare with.
void BM_MergeScanOnAScreen(benchmark::State& state) {
  const tabloom::model::Sheet sheet = many_merges();
  ask_screens(state, [&sheet](std::uint32_t r, std::uint32_t c) {
    for (const RangeRef& m : sheet.merges)
      if (m.contains(r, c)) return true;
    return false;
  });
}
BENCHMARK(BM_MergeScanOnAScreen);

}  // namespace
