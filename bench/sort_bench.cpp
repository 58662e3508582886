// Speed of ordering a million rows by two keys (a text column and a number
// column): the entries are read once per row, then line numbers are sorted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/addr.h"
#include "core/value.h"
#include "engine/data/sort.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace sort_bench {
namespace {

constexpr std::uint32_t kRows = 1'000'000;

model::Workbook two_key_sheet() {
  model::Workbook workbook;
  model::Sheet sheet("Data");
  std::uint32_t seed = 12345;
  for (std::uint32_t row = 0; row < kRows; ++row) {
    seed = seed * 1103515245u + 12345u;
    const std::string name = "Item " + std::to_string((seed >> 8) % 5000);
    sheet.set_cell(row, 0, model::Cell::from_value(core::Value::text(name)));
    sheet.set_cell(row, 1, model::Cell::from_value(core::Value::number(static_cast<double>((seed >> 4) % 100000))));
  }
  workbook.push_sheet(std::move(sheet));
  return workbook;
}

void BM_SortPermutationTwoKeys(benchmark::State& state) {
  const model::Workbook workbook = two_key_sheet();
  const model::Sheet& sheet = *workbook.sheet(0);
  const core::RangeRef body = core::RangeRef::make(0, 0, kRows - 1, 1);
  const std::vector<SortKey> keys{SortKey{"values", std::nullopt, 0, false}, SortKey{"values", std::nullopt, 1, true}};
  for (auto _ : state) {
    std::vector<std::uint32_t> perm = sort_permutation(workbook, sheet, body, keys, SortOrientation::Rows, false);
    benchmark::DoNotOptimize(perm);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortPermutationTwoKeys)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sort_bench
}  // namespace tabloom::engine
