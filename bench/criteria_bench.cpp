// Criteria matching over 1,000,000 values, wildcard worst cases,
// SUMIF-style aggregates served by the per-run caches over 1,000,000 rows,
// and the running counts of older workbooks: COUNTIF and SUMIF over an
// array of growing references (OFFSET or INDIRECT over ROW(...)), each with
// its own criterion or with one criterion for all.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "calc/agg_cache.h"
#include "calc/criteria_memo.h"
#include "calc/once.h"
#include "functions/criteria.h"
#include "model/cell.h"
#include "model/workbook.h"
#include "memory_stats.h"


namespace tabloom::functions {
namespace criteria_bench {
namespace {

using core::DateSystem;
using core::Value;

constexpr std::size_t kValues = 1'000'000;
constexpr std::uint32_t kCategories = 100;

std::string category(std::uint32_t i) {
  return "item-" + std::to_string(i % kCategories) + (i % 7 == 0 ? "e" : "");
}

// Texts, numbers, a few blanks, logical values and accented texts.
const std::vector<Value>& mixed_values() {
  static const std::vector<Value> values = [] {
    std::vector<Value> v;
    v.reserve(kValues);
    for (std::uint32_t i = 0; i < kValues; ++i) {
      switch (i % 10) {
        case 0:
          v.push_back(Value());
          break;
        case 1:
          v.push_back(Value::boolean(i % 20 == 1));
          break;
        case 2:
        case 3:
        case 4:
          v.push_back(Value::number(i % 1000));
          break;
        case 5:
          v.push_back(Value::text(std::string("Café ") + std::to_string(i % 50)));
          break;
        default:
          v.push_back(Value::text(category(i)));
          break;
      }
    }
    return v;
  }();
  return values;
}

void BM_CriterionMatch(benchmark::State& state, const char* text) {
  const auto& values = mixed_values();
  const Criterion criterion = parse_criterion_text(text, DateSystem::D1900);
  for (auto _ : state) {
    std::size_t matched = 0;
    for (const Value& v : values) matched += criterion.matches(v);
    benchmark::DoNotOptimize(matched);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}
BENCHMARK_CAPTURE(BM_CriterionMatch, text_equal, "ITEM-42")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CriterionMatch, wildcard_prefix, "item-4*")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CriterionMatch, wildcard_inner, "*m-?2*e")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CriterionMatch, wildcard_accented, "CAF* 1?")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CriterionMatch, number_greater, ">500")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CriterionMatch, number_equal, "250")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CriterionMatch, not_blank, "<>")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CriterionMatch, text_greater, ">item-5")->Unit(benchmark::kMillisecond);

// Star patterns that make a backtracking matcher quadratic or worse: the
// pieces between the stars must be searched across the whole text.
void BM_WildcardWorstCase(benchmark::State& state) {
  const std::string text = std::string(static_cast<std::size_t>(state.range(0)), 'a') + "b";
  const WildcardPattern stars = WildcardPattern::compile("*a*a*a*a*a*b*");
  const WildcardPattern long_piece =
      WildcardPattern::compile(std::string("*") + std::string(3000, 'a') + "b*");
  const WildcardPattern with_any_one =
      WildcardPattern::compile(std::string("*") + std::string(40, 'a') + "?b*");
  for (auto _ : state) {
    benchmark::DoNotOptimize(stars.matches(text));
    benchmark::DoNotOptimize(long_piece.matches(text));
    benchmark::DoNotOptimize(with_any_one.matches(text));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size() * 3));
}
BENCHMARK(BM_WildcardWorstCase)->Arg(30'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Column A: categories, column B: numbers, 1,000,000 rows.
const model::Workbook& big_workbook() {
  static const model::Workbook wb = [] {
    model::Workbook w;
    model::Sheet& sheet = *w.sheet_mut(0);
    for (std::uint32_t r = 0; r < kValues; ++r) {
      sheet.set_cell(r, 0, model::Cell::from_value(Value::text(category(r))));
      sheet.set_cell(r, 1, model::Cell::from_value(Value::number(r % 997)));
    }
    return w;
  }();
  return wb;
}

calc::AggArea column_area(std::uint32_t col) {
  return calc::AggArea{0, core::RangeRef::make(0, col, static_cast<std::uint32_t>(kValues) - 1, col)};
}

// A SUMIF over cold caches: both columns are read and matched.
void BM_SumifCold(benchmark::State& state) {
  const model::Workbook& wb = big_workbook();
  calc::WorkbookCellSource source(wb, false, [](std::uint64_t) { return false; });
  const Criterion criterion = parse_criterion_text("item-42", DateSystem::D1900);
  for (auto _ : state) {
    calc::AggregationCaches caches;
    benchmark::DoNotOptimize(caches.criteria_aggregate(source, calc::AggregateKind::Sum, column_area(0),
                                                       criterion, column_area(1)));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kValues));
}
BENCHMARK(BM_SumifCold)->Unit(benchmark::kMillisecond);

// SUMIF over cached columns, a new criterion each call (one scan of the
// cached criteria column), as when each row of a summary asks for its own key.
void BM_SumifWarmColumns(benchmark::State& state) {
  const model::Workbook& wb = big_workbook();
  calc::WorkbookCellSource source(wb, false, [](std::uint64_t) { return false; });
  calc::AggregationCaches caches;
  std::vector<Criterion> criteria;
  for (std::uint32_t i = 0; i < kCategories; ++i)
    criteria.push_back(parse_criterion_text(category(i), DateSystem::D1900));
  caches.criteria_aggregate(source, calc::AggregateKind::Sum, column_area(0), criteria[0], column_area(1));
  std::size_t i = 0;
  for (auto _ : state) {
    // Each criterion is new to a fresh criteria cache only once; keep them new.
    if (i % kCategories == 0) {
      state.PauseTiming();
      caches = calc::AggregationCaches();
      caches.extend_column_cache(source, 0, 0, 0, kValues - 1);
      caches.extend_column_cache(source, 0, 1, 0, kValues - 1);
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(caches.criteria_aggregate(source, calc::AggregateKind::Sum, column_area(0),
                                                       criteria[i % kCategories], column_area(1)));
    ++i;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kValues));
}
BENCHMARK(BM_SumifWarmColumns)->Unit(benchmark::kMillisecond);

// The same SUMIF asked again: the matching rows come from the criteria cache.
void BM_SumifCachedRows(benchmark::State& state) {
  const model::Workbook& wb = big_workbook();
  calc::WorkbookCellSource source(wb, false, [](std::uint64_t) { return false; });
  calc::AggregationCaches caches;
  const Criterion criterion = parse_criterion_text("item-42", DateSystem::D1900);
  caches.criteria_aggregate(source, calc::AggregateKind::Sum, column_area(0), criterion, column_area(1));
  for (auto _ : state) {
    benchmark::DoNotOptimize(caches.criteria_aggregate(source, calc::AggregateKind::Sum, column_area(0),
                                                       criterion, column_area(1)));
  }
}
BENCHMARK(BM_SumifCachedRows)->Unit(benchmark::kMicrosecond);

// The heap the memos of 100,000 SUMIFS take, as the recalculation records
// them: E(n) = SUMIFS(B1:B100000, A1:A100000, D(n)) with 100 keys in D
// (bytes_per_memo); with a second criterion "<>"&D(n) over C for the
// two-criteria case.
void BM_CriteriaMemoBytes(benchmark::State& state) {
  constexpr std::uint32_t kRows = 100'000;
  const bool two = state.range(0) == 2;
  const auto area = [](std::uint32_t col) { return calc::AggArea{0, core::RangeRef::make(0, col, kRows - 1, col)}; };
  double bytes = 0;
  for (auto _ : state) {
    const std::size_t before = bench_memory::heap_in_use();
    {
      calc::CriteriaMemos memos;
      for (std::uint32_t r = 0; r < kRows; ++r) {
        calc::CriteriaMemo memo;
        const double key = (r * 7) % 100;
        memo.pairs.push_back({area(0), Criterion::number(key, CompareOp::Eq, DateSystem::D1900)});
        memo.inputs.push_back(calc::CellKey{0, r, 3});
        if (two) {
          memo.pairs.push_back({area(2), Criterion::number(key, CompareOp::Ne, DateSystem::D1900)});
          memo.inputs.push_back(calc::CellKey{0, r, 5});
        }
        memo.target = area(1);
        memos.record(calc::CellKey{0, r, 4}, std::move(memo));
      }
      bytes = static_cast<double>(bench_memory::heap_in_use() - before) / kRows;
      benchmark::DoNotOptimize(memos.size());
    }
  }
  state.counters["bytes_per_memo"] = bytes;
}
BENCHMARK(BM_CriteriaMemoBytes)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

// Column A: the keys k0 .. k6 in turn, column B: numbers; n rows.
model::Workbook running_count_workbook(std::uint32_t rows) {
  model::Workbook w;
  model::Sheet& sheet = *w.sheet_mut(0);
  for (std::uint32_t r = 0; r < rows; ++r) {
    sheet.set_cell(r, 0, model::Cell::from_value(Value::text("k" + std::to_string(r % 7))));
    sheet.set_cell(r, 1, model::Cell::from_value(Value::number(r % 13)));
  }
  return w;
}

// One evaluation of the formula over n rows, "#" standing for n. The
// cells read grow as n squared (the references hold 1 .. n cells); each
// reference with its own criterion is one call.
void BM_RunningCount(benchmark::State& state, const char* pattern) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  const model::Workbook wb = running_count_workbook(rows);
  std::string formula(pattern);
  for (std::size_t at = formula.find('#'); at != std::string::npos; at = formula.find('#'))
    formula.replace(at, 1, std::to_string(rows));
  for (auto _ : state) benchmark::DoNotOptimize(calc::evaluate_formula_text(wb, 0, 0, 5, formula));
  state.counters["cells_read"] = static_cast<double>(rows) * (rows + 1) / 2;
}
BENCHMARK_CAPTURE(BM_RunningCount, countif_own_criteria,
                  "=SUMPRODUCT(COUNTIF(OFFSET(A1,0,0,ROW(A1:A#)),A1:A#))")
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunningCount, countif_one_criterion,
                  "=SUMPRODUCT(COUNTIF(OFFSET(A1,0,0,ROW(A1:A#)),\"k3\"))")
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunningCount, sumif_own_criteria,
                  "=SUM(SUMIF(OFFSET(A1,0,0,ROW(A1:A#)),A1:A#,OFFSET(B1,0,0,ROW(A1:A#))))")
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunningCount, countif_indirect_own_criteria,
                  "=SUMPRODUCT(COUNTIF(INDIRECT(\"A1:A\"&ROW(A1:A#)),A1:A#))")
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace criteria_bench
}  // namespace tabloom::functions
