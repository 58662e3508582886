// Speed of the data commands' work on large sheets: ordering a million rows
// by two keys (entries read once per row, then line numbers sorted),
// re-filtering a million rows, and checking 100,000 cells against a
// validation rule.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/addr.h"
#include "core/value.h"
#include "engine/data/sort.h"
#include "engine/data/validation_check.h"
#include "engine/edit/edit_upkeep.h"
#include "model/autofilter.h"
#include "model/validation.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace data_bench {
namespace {

// Times three engine operations on the same generated workbook, which two_key_sheet rebuilds from
// a fixed seed before each benchmark's timed loop, so building it is not measured. Column 0 holds
// repeating text names and column 1 whole numbers, with data from row 0 on. Each loop passes its
// result to DoNotOptimize so the work is not discarded, and reports rows or cells as items.
constexpr std::uint32_t kRows = 1'000'000;

model::Workbook two_key_sheet() {
  // Starting without sheets puts the pushed sheet at index 0, the index the benchmarks use.
  model::Workbook workbook = model::Workbook::without_sheets();
  model::Sheet sheet("Data");
  std::uint32_t seed = 12345;
  for (std::uint32_t row = 0; row < kRows; ++row) {
    // Unsigned arithmetic wraps modulo 2^32, which this generator relies on. The low bits of such
    // a sequence repeat quickly, hence the shifts below.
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
  // With 5,000 possible names over a million rows, about 200 rows share a name, so the second key
  // has many ties to settle.
  const std::vector<SortKey> keys{SortKey{"values", std::nullopt, 0, false}, SortKey{"values", std::nullopt, 1, true}};
  for (auto _ : state) {
    std::vector<std::uint32_t> perm = sort_permutation(workbook, sheet, body, keys, SortOrientation::Rows, false);
    benchmark::DoNotOptimize(perm);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortPermutationTwoKeys)->Unit(benchmark::kMillisecond);

void BM_RefilterMillionRows(benchmark::State& state) {
  model::Workbook workbook = two_key_sheet();
  model::ValuesFilter some;
  // These must match generated names, "Item 0" to "Item 4999"; three of 5,000 select roughly 600
  // rows.
  some.values = {"Item 7", "Item 42", "Item 4999"};
  model::Sheet& sheet = *workbook.sheet_mut(0);
  sheet.autofilter = model::AutoFilter{core::RangeRef::make(0, 0, kRows - 1, 1),
                                       {model::FilterPair{0, model::FilterCriterion{some}}}};
  for (auto _ : state) {
    // A fresh copy makes each pass start from the same unfiltered state; the copying is part of
    // the measured time.
    model::Workbook copy = workbook;
    refresh_autofilter(copy, 0);
    benchmark::DoNotOptimize(copy);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RefilterMillionRows)->Unit(benchmark::kMillisecond);

void BM_CheckHundredThousandCells(benchmark::State& state) {
  const model::Workbook workbook = two_key_sheet();
  model::Validation rule;
  rule.ranges = {core::RangeRef::make(0, 1, 99'999, 1)};
  rule.kind = model::ValidationKind::Whole;
  rule.f1 = "10";
  rule.f2 = "90000";
  const model::Sheet& sheet = *workbook.sheet(0);
  std::size_t invalid = 0;
  for (auto _ : state) {
    // Reset per pass, so the counter reports one pass rather than a sum over iterations.
    invalid = 0;
    for (std::uint32_t row = 0; row < 100'000; ++row) {
      invalid += check_validation(workbook, 0, row, 1, rule, sheet.input_text_at(row, 1)) ? 1 : 0;
    }
    benchmark::DoNotOptimize(invalid);
  }
  state.counters["invalid"] = static_cast<double>(invalid);
  state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(BM_CheckHundredThousandCells)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace data_bench
}  // namespace tabloom::engine
