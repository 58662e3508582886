// Lookup throughput over 1,000,000 rows: VLOOKUP, XLOOKUP and MATCH, exact and
// approximate (binary), one lookup per one-off evaluation (each reads the
// key column) and many lookups per evaluation (the key column read once and
// searched per lookup value); and repeated lookups against one array (exact
// text and number matches, approximate matches stepping over texts, the
// next smaller value of an unsorted column), which the indexes kept with the
// array serve after the first; and a recalculation of 400 (or 4,000) lookup
// formulas of text keys over the 1,000,000 rows, each its own call over
// the same range, which the range's index serves after the first, and an
// edit of one lookup value under 400 of them.
#include <benchmark/benchmark.h>

#include <span>
#include <string>
#include <vector>

#include "calc/once.h"
#include "calc/state.h"
#include "formula/parser.h"
#include "functions/args.h"
#include "functions/registry.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace lookup_bench {

namespace {

using namespace tabloom;
using core::Value;

constexpr std::uint32_t kRows = 1'000'000;
// Lifted registry lookups are refused beyond 500,000,000 units of work
// (lookup values x the longest array), so a batch over 1,000,000 rows stays
// below 500 values.
constexpr std::uint32_t kBatch = 400;

std::string key_text(std::uint32_t i) { return "key" + std::to_string(i); }

// Sheet1: A numbers 2, 4, 6 ... (ascending), B texts key0 ..., C payload
// numbers; E1:E400 numeric lookup values, F1:F400 text lookup values.
const model::Workbook& lookup_workbook() {
  static const model::Workbook wb = [] {
    model::Workbook book = model::Workbook::without_sheets();
    book.push_sheet(model::Sheet::new_named("Sheet1"));
    model::Sheet& sheet = *book.sheet_mut(0);
    for (std::uint32_t r = 0; r < kRows; ++r) {
      sheet.set_cell(r, 0, model::Cell::from_value(Value::number(2.0 * r)));
      sheet.set_cell(r, 1, model::Cell::from_value(Value::text(key_text(r))));
      sheet.set_cell(r, 2, model::Cell::from_value(Value::number(r)));
    }
    for (std::uint32_t r = 0; r < kBatch; ++r) {
      const std::uint32_t target = (r * 7919u) % kRows;
      sheet.set_cell(r, 4, model::Cell::from_value(Value::number(2.0 * target)));
      sheet.set_cell(r, 5, model::Cell::from_value(Value::text(key_text(target))));
    }
    return book;
  }();
  return wb;
}

void run_formula(benchmark::State& state, const char* text, std::int64_t lookups_per_eval) {
  const model::Workbook& wb = lookup_workbook();
  const formula::Expr tree = formula::parse_formula(text).value();
  const Value check = calc::evaluate_formula_once(wb, 0, 0, 20, tree);
  if (check.is_error()) state.SkipWithError("the formula gives an error");
  for (auto _ : state) benchmark::DoNotOptimize(calc::evaluate_formula_once(wb, 0, 0, 20, tree));
  state.SetItemsProcessed(state.iterations() * lookups_per_eval);
}

void BM_VlookupExactNumber(benchmark::State& state) {
  run_formula(state, "=VLOOKUP(1555554,A1:C1000000,3,FALSE)", 1);
}
BENCHMARK(BM_VlookupExactNumber)->Unit(benchmark::kMillisecond);

void BM_VlookupExactText(benchmark::State& state) {
  run_formula(state, "=VLOOKUP(\"key777777\",B1:C1000000,2,FALSE)", 1);
}
BENCHMARK(BM_VlookupExactText)->Unit(benchmark::kMillisecond);

void BM_VlookupApproximate(benchmark::State& state) {
  run_formula(state, "=VLOOKUP(1555555,A1:C1000000,3,TRUE)", 1);
}
BENCHMARK(BM_VlookupApproximate)->Unit(benchmark::kMillisecond);

void BM_XlookupExactNumber(benchmark::State& state) {
  run_formula(state, "=XLOOKUP(1555554,A1:A1000000,C1:C1000000)", 1);
}
BENCHMARK(BM_XlookupExactNumber)->Unit(benchmark::kMillisecond);

void BM_XlookupBinary(benchmark::State& state) {
  run_formula(state, "=XLOOKUP(1555555,A1:A1000000,C1:C1000000,,-1,2)", 1);
}
BENCHMARK(BM_XlookupBinary)->Unit(benchmark::kMillisecond);

void BM_MatchExactNumber(benchmark::State& state) { run_formula(state, "=MATCH(1555554,A1:A1000000,0)", 1); }
BENCHMARK(BM_MatchExactNumber)->Unit(benchmark::kMillisecond);

void BM_MatchApproximate(benchmark::State& state) { run_formula(state, "=MATCH(1555555,A1:A1000000,1)", 1); }
BENCHMARK(BM_MatchApproximate)->Unit(benchmark::kMillisecond);

// 400 lookup values against one read of the key column.
void BM_VlookupApproximateBatch(benchmark::State& state) {
  run_formula(state, "=VLOOKUP(E1:E400,A1:C1000000,3,TRUE)", kBatch);
}
BENCHMARK(BM_VlookupApproximateBatch)->Unit(benchmark::kMillisecond);

void BM_XlookupBinaryBatch(benchmark::State& state) {
  run_formula(state, "=XLOOKUP(E1:E400,A1:A1000000,C1:C1000000,,0,2)", kBatch);
}
BENCHMARK(BM_XlookupBinaryBatch)->Unit(benchmark::kMillisecond);

void BM_XlookupExactTextBatch(benchmark::State& state) {
  run_formula(state, "=XLOOKUP(F1:F400,B1:B1000000,C1:C1000000)", kBatch);
}
BENCHMARK(BM_XlookupExactTextBatch)->Unit(benchmark::kMillisecond);

// Formulas G(n) = one lookup of the text key F(n) (400 keys, repeated
// cyclically for more formulas) over B1:B1000000, recalculated in full.
void run_lookup_formulas(benchmark::State& state, const char* before, const char* after, std::uint32_t formulas) {
  model::Workbook wb = lookup_workbook().duplicate();
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < formulas; ++r) {
    if (r >= kBatch) sheet.set_cell(r, 5, model::Cell::from_value(sheet.value_at(r % kBatch, 5)));
    const std::string text = std::string(before) + "F" + std::to_string(r + 1) + after;
    sheet.set_cell(r, 6, model::Cell::with_formula(model::SavedFormula::from_text(text)));
  }
  calc::CalcState calc_state;
  calc_state.recalc_all(wb);
  if (wb.sheet(0)->value_at(formulas - 1, 6).is_error()) state.SkipWithError("the lookup gives an error");
  for (auto _ : state) calc_state.recalc_all_over_graph(wb);
  state.SetItemsProcessed(state.iterations() * formulas);
}

void BM_TextLookupFormulas(benchmark::State& state, const char* before, const char* after) {
  run_lookup_formulas(state, before, after, static_cast<std::uint32_t>(state.range(0)));
}
BENCHMARK_CAPTURE(BM_TextLookupFormulas, xlookup, "=XLOOKUP(", ",B1:B1000000,C1:C1000000)")
    ->Arg(400)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TextLookupFormulas, xmatch, "=XMATCH(", ",B1:B1000000)")
    ->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TextLookupFormulas, match, "=MATCH(", ",B1:B1000000,0)")
    ->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TextLookupFormulas, vlookup, "=VLOOKUP(", ",B1:C1000000,2,FALSE)")
    ->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wildcards keep to the scan: the same keys as patterns.
BENCHMARK_CAPTURE(BM_TextLookupFormulas, xlookup_wildcard, "=XLOOKUP(", "&\"*\",B1:B1000000,C1:C1000000,,2)")
    ->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 400 XLOOKUP formulas, one of whose lookup values changes per
// iteration: an edit that evaluates one formula over the 1,000,000 keys
// (whose values and index the state keeps from the run before).
void BM_TextLookupEdit(benchmark::State& state) {
  model::Workbook wb = lookup_workbook().duplicate();
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < kBatch; ++r) {
    const std::string text = "=XLOOKUP(F" + std::to_string(r + 1) + ",B1:B1000000,C1:C1000000)";
    sheet.set_cell(r, 6, model::Cell::with_formula(model::SavedFormula::from_text(text)));
  }
  calc::CalcState calc_state;
  calc_state.recalc_all(wb);
  const Value first = sheet.value_at(0, 5);
  const Value second = sheet.value_at(1, 5);
  const calc::CellKey edited{0, 7, 5};
  std::uint64_t evaluated = 0;
  bool flip = false;
  for (auto _ : state) {
    state.PauseTiming();
    flip = !flip;
    sheet.set_cell(edited.row, edited.col, model::Cell::from_value(flip ? first : second));
    state.ResumeTiming();
    calc_state.recalc_changed(wb, std::span<const calc::CellKey>(&edited, 1));
    evaluated += calc_state.last_run_count;
  }
  if (wb.sheet(0)->value_at(edited.row, 6).is_error()) state.SkipWithError("the lookup gives an error");
  state.counters["formulas"] = static_cast<double>(evaluated) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TextLookupEdit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Repeated exact text MATCH calls against one 1,000,000-element array.
void BM_MatchExactTextRepeated(benchmark::State& state) {
  std::vector<Value> keys;
  keys.reserve(kRows);
  for (std::uint32_t r = 0; r < kRows; ++r) keys.push_back(Value::text(key_text(r)));
  const Value column = Value::from_array(*core::Array::create(kRows, 1, std::move(keys)));
  const functions::FunctionSpec* match = functions::lookup_function("MATCH");
  functions::BasicEvalContext context;
  std::uint32_t i = 0;
  const auto call = [&] {
    const functions::FunctionArg args[] = {functions::FunctionArg::from_value(Value::text(key_text(i))),
                                           functions::FunctionArg{column, true}, functions::FunctionArg::from_number(0)};
    Value position = match->invoke(args, context);
    i = (i + 7919u) % kRows;
    return position;
  };
  // The first query scans, the second builds the index: both before timing.
  call();
  call();
  for (auto _ : state) benchmark::DoNotOptimize(call());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatchExactTextRepeated);

// Repeated calls of one function over one array value, as the lookups of a
// recalculation share one cached range value; the first two calls (a walk,
// then the index built) run before timing. Keys step through 100,000 rows.
constexpr std::uint32_t kTableRows = 100'000;

template <class MakeArgs>
void run_repeated(benchmark::State& state, const char* name, MakeArgs make_args) {
  const functions::FunctionSpec* fn = functions::lookup_function(name);
  functions::BasicEvalContext context;
  std::uint32_t i = 0;
  const auto call = [&] {
    const std::vector<functions::FunctionArg> args = make_args(i);
    Value v = fn->invoke(args, context);
    i = (i + 7919u) % kTableRows;
    return v;
  };
  call();
  call();
  if (call().is_error()) state.SkipWithError("the lookup gives an error");
  for (auto _ : state) benchmark::DoNotOptimize(call());
  state.SetItemsProcessed(state.iterations());
}

// A kTableRows x 2 table: unsorted distinct keys 1 .. kTableRows, then a payload.
const Value& unsorted_table() {
  static const Value table = [] {
    std::vector<Value> cells;
    for (std::uint32_t r = 0; r < kTableRows; ++r) {
      const std::uint32_t key = (r * 7919u) % kTableRows + 1;
      cells.push_back(Value::number(key));
      cells.push_back(Value::number(key * 3.0));
    }
    return Value::from_array(*core::Array::create(kTableRows, 2, std::move(cells)));
  }();
  return table;
}

// The table's keys alone, as a column.
const Value& unsorted_column() {
  static const Value column = [] {
    std::vector<Value> cells;
    for (std::uint32_t r = 0; r < kTableRows; ++r) cells.push_back(Value::number((r * 7919u) % kTableRows + 1));
    return Value::from_array(*core::Array::create(kTableRows, 1, std::move(cells)));
  }();
  return column;
}

// Ascending numbers with nine texts between each two of them.
const Value& mostly_text_column() {
  static const Value column = [] {
    std::vector<Value> cells;
    for (std::uint32_t r = 0; r < kTableRows; ++r)
      cells.push_back(r % 10 == 0 ? Value::number(r) : Value::text(key_text(r)));
    return Value::from_array(*core::Array::create(kTableRows, 1, std::move(cells)));
  }();
  return column;
}

void BM_VlookupExactNumberRepeated(benchmark::State& state) {
  run_repeated(state, "VLOOKUP", [](std::uint32_t i) {
    return std::vector<functions::FunctionArg>{functions::FunctionArg::from_number(i + 1.0),
                                               functions::FunctionArg{unsorted_table(), true},
                                               functions::FunctionArg::from_number(2),
                                               functions::FunctionArg::from_value(Value::boolean(false))};
  });
}
BENCHMARK(BM_VlookupExactNumberRepeated);

void BM_MatchApproximateOverTextsRepeated(benchmark::State& state) {
  run_repeated(state, "MATCH", [](std::uint32_t i) {
    return std::vector<functions::FunctionArg>{functions::FunctionArg::from_number(i + 0.5),
                                               functions::FunctionArg{mostly_text_column(), true},
                                               functions::FunctionArg::from_number(1)};
  });
}
BENCHMARK(BM_MatchApproximateOverTextsRepeated);

void BM_XmatchNextSmallerRepeated(benchmark::State& state) {
  run_repeated(state, "XMATCH", [](std::uint32_t i) {
    return std::vector<functions::FunctionArg>{functions::FunctionArg::from_number(i + 0.5),
                                               functions::FunctionArg{unsorted_column(), true},
                                               functions::FunctionArg::from_number(-1)};
  });
}
BENCHMARK(BM_XmatchNextSmallerRepeated);

}  // namespace

}  // namespace lookup_bench
