// Speed of reading and writing A1 addresses of cells and ranges.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/addr.h"


namespace tabloom::core {
namespace addr_bench {
namespace {

// A varied set of cells: short and long column letters, small and large rows.
std::vector<CellRef> sample_cells() {
  std::vector<CellRef> out;
  // Both recurrences run on unreduced values and may wrap, which is defined for unsigned integers.
  // Nothing is random, so each run times the same cells. The pairs start {0, 0}, {13, 1}, then 13
  // * 7 + 13 + 100003 = 100107 and 1 * 3 + 1 + 977 = 981.
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  for (int i = 0; i < 1024; ++i) {
    // The remainder is taken on the copy alone, so the limits bound the cells without shortening
    // the sequence.
    out.push_back(CellRef{row % kMaxRows, col % kMaxCols});
    row = row * 7 + 13 + static_cast<std::uint32_t>(i % 5) * 100003;
    col = col * 3 + 1 + static_cast<std::uint32_t>(i % 7) * 977;
  }
  return out;
}

std::vector<std::string> sample_cell_texts() {
  std::vector<std::string> out;
  int i = 0;
  for (CellRef c : sample_cells()) {
    std::string s;
    // The periods 3 and 4 overlap, so the texts mix the forms: number 10 has both the '$' and
    // lower-case letters. The '$' stands before the column letters only, and the loop below leaves
    // it as it is.
    if (i % 3 == 1) s += '$';
    s += c.to_a1();
    if (i % 4 == 2) {
      for (char& ch : s) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
      }
    }
    ++i;
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<RangeRef> sample_ranges() {
  std::vector<CellRef> cells = sample_cells();
  std::vector<RangeRef> out;
  // The index moves in twos, so i % 8 is 0, 2, 4 or 6 and the default case is 6. The 1,024 cells
  // give 512 ranges, 128 of each form. Corners are passed as they were drawn, without sorting.
  for (std::size_t i = 0; i + 1 < cells.size(); i += 2) {
    switch (i % 8) {
      case 0: out.push_back(RangeRef::whole_rows(cells[i].row, cells[i + 1].row)); break;
      case 2: out.push_back(RangeRef::whole_columns(cells[i].col, cells[i + 1].col)); break;
      case 4: out.push_back(RangeRef::from_cell(cells[i])); break;
      default:
        out.push_back(RangeRef::make(cells[i].row, cells[i].col, cells[i + 1].row, cells[i + 1].col));
    }
  }
  return out;
}

void BM_CellRefParseA1(benchmark::State& state) {
  const std::vector<std::string> texts = sample_cell_texts();
  for (auto _ : state) {
    // DoNotOptimize keeps the compiler from dropping a parse whose result nobody reads.
    for (const std::string& t : texts) benchmark::DoNotOptimize(CellRef::parse_a1(t));
  }
  // One iteration handles the whole list, so the rate is per address and not per pass.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_CellRefParseA1);

void BM_CellRefToA1(benchmark::State& state) {
  const std::vector<CellRef> cells = sample_cells();
  for (auto _ : state) {
    for (CellRef c : cells) benchmark::DoNotOptimize(c.to_a1());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cells.size()));
}
BENCHMARK(BM_CellRefToA1);

void BM_RangeRefParseA1(benchmark::State& state) {
  std::vector<std::string> texts;
  int i = 0;
  for (const RangeRef& r : sample_ranges()) {
    // The test uses i before the increment: ranges 0, 3, 6 and so on get a space on both sides,
    // which makes the parser meet surrounding blanks.
    const bool padded = i++ % 3 == 0;
    std::string s;
    if (padded) s += ' ';
    s += r.to_a1();
    if (padded) s += ' ';
    texts.push_back(std::move(s));
  }
  for (auto _ : state) {
    for (const std::string& t : texts) benchmark::DoNotOptimize(RangeRef::parse_a1(t));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_RangeRefParseA1);

void BM_RangeRefToA1(benchmark::State& state) {
  // The ranges are made before the loop, so the time covers the writing of text and not the
  // sampling.
  const std::vector<RangeRef> ranges = sample_ranges();
  for (auto _ : state) {
    for (const RangeRef& r : ranges) benchmark::DoNotOptimize(r.to_a1());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ranges.size()));
}
BENCHMARK(BM_RangeRefToA1);

}  // namespace
}  // namespace addr_bench
}  // namespace tabloom::core
