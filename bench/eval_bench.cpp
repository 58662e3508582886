// One-off evaluation throughput: typical formulas (arithmetic on cells,
// sums and averages over ranges, broadcasting, text joining, defined names,
// table references, whole columns, a long operator chain) evaluated against
// a workbook of 1,000 data rows, from text and from parsed trees.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "calc/once.h"
#include "formula/parser.h"
#include "functions/args.h"
#include "functions/registry.h"
#include "model/table.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace eval_bench {

namespace {

using namespace tabloom;
using core::Value;

// The function families are separate modules; the benchmark brings the few
// aggregates it needs so that it measures the evaluator alone.
Value bench_sum(functions::ArgList args, functions::EvalContext&) {
  auto numbers = functions::collect_numbers(args);
  if (!numbers.ok()) return Value::error(numbers.error());
  double s = 0;
  for (double x : numbers.value()) s += x;
  return functions::finish_function_result(functions::number_result(s));
}

// Counts arrays element by element and any other argument as one value. There is no error path: a
// text or an error value is simply not a number and adds 0.
Value bench_count(functions::ArgList args, functions::EvalContext&) {
  double n = 0;
  for (const functions::FunctionArg& a : args) {
    if (a.value.is_array()) {
      for (const Value& e : a.value.array_value().values()) n += e.is_number() ? 1 : 0;
    } else {
      n += a.value.is_number() ? 1 : 0;
    }
  }
  return Value::number(n);
}

Value bench_len(functions::ArgList args, functions::EvalContext&) {
  auto t = functions::text_arg(args, 0);
  if (!t.ok()) return Value::error(t.error());
  return Value::number(static_cast<double>(functions::utf16_units(t.value())));
}

const functions::FunctionRegistry& bench_registry() {
  // Static, so that the registry outlives each ScopedRegistryOverride that is given a reference to
  // it.
  static const functions::FunctionRegistry registry([] {
    std::vector<functions::FunctionSpec> rows(4);
    rows[0].name = "SUM";
    rows[0].implementation = bench_sum;
    rows[1].name = "COUNT";
    rows[1].implementation = bench_count;
    rows[2].name = "AVERAGE";
    rows[2].implementation = bench_sum;
    rows[3].name = "LEN";
    rows[3].implementation = bench_len;
    // bench_len reads one text from its argument, so LEN declares it scalar. COUNT sets no kinds,
    // and bench_count walks arrays itself.
    rows[3].arg_kinds = {functions::ArgKind::Scalar};
    return rows;
  }());
  return registry;
}

const model::Workbook& bench_workbook() {
  static const model::Workbook wb = [] {
    model::Workbook w;
    model::Sheet* s = w.sheet_mut(0);
    for (std::uint32_t r = 0; r < 1000; ++r) {
      s->set_cell(r, 0, model::Cell::from_value(Value::number(r + 1)));
      // Cycles from 0 to 8 in steps of 0.5 every 17 rows, starting with 0 in B1.
      s->set_cell(r, 1, model::Cell::from_value(Value::number((r % 17) * 0.5)));
      s->set_cell(r, 2, model::Cell::from_value(Value::text("item " + std::to_string(r))));
    }
    model::Table t;
    t.name = "Sales";
    // Zero-based rows 0 to 200 and columns 5 to 6, which is F1:G201: one header row and 200 data
    // rows. The header cells set below must carry the same texts as the column names.
    t.range = core::RangeRef::make(0, 5, 200, 6);
    t.columns.resize(2);
    t.columns[0].name = "Region";
    t.columns[1].name = "Amount";
    s->set_cell(0, 5, model::Cell::from_value(Value::text("Region")));
    s->set_cell(0, 6, model::Cell::from_value(Value::text("Amount")));
    // Starts at 1 to leave the header alone. The amounts 1 to 200 add up to 20,100 for
    // SUM(Sales[Amount]), and the Region cells below the header stay empty.
    for (std::uint32_t r = 1; r <= 200; ++r) s->set_cell(r, 6, model::Cell::from_value(Value::number(r)));
    s->tables.push_back(t);
    model::DefinedName rate;
    rate.name = "Rate";
    // The formula =SUM(A1:B100)*Rate depends on this name: 5,050 from column A plus 392.5 from
    // column B, times 0.07, gives 380.975.
    rate.formula = "=0.07";
    w.names.push_back(rate);
    return w;
  }();
  return wb;
}

const std::vector<std::string>& formulas() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> l = {
        "=A1",
        "=A1+B1*2-A2/4",
        "=(A10-B10)^2",
        "=A5&\" \"&C5",
        "=A3>B3",
        "=SUM(A1:A1000)",
        "=SUM(A1:B100)*Rate",
        "=AVERAGE(A1:A500)",
        "=COUNT(A:A)",
        "=SUM(Sales[Amount])",
        "=A1:A100*B1:B100",
        "=LEN(C1:C50)",
        "=SUM(A1,A2,A3,B1,B2,B3)",
        "=-A7%",
    };
    // Builds =A1+A2 and so on up to A200, 199 additions in one expression. As column A holds its
    // own row numbers, the value is 20,100.
    std::string chain = "=A1";
    for (int i = 2; i <= 200; ++i) chain += "+A" + std::to_string(i);
    l.push_back(chain);
    return l;
  }();
  return list;
}

void BM_EvaluateFormulaText(benchmark::State& state) {
  // The formulas are meant to find their functions in the bench registry, so the guard is set up
  // before the loop and lives until the function returns.
  functions::ScopedRegistryOverride guard(bench_registry());
  const model::Workbook& wb = bench_workbook();
  const auto& list = formulas();
  for (auto _ : state) {
    for (const std::string& text : list) {
      Value v = calc::evaluate_formula_text(wb, 0, 1100, 3, text);
      benchmark::DoNotOptimize(v);
    }
  }
  // A pass over the list counts as 15 items, one per formula, so the rate is formulas per second.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}
BENCHMARK(BM_EvaluateFormulaText);

void BM_EvaluateParsedFormula(benchmark::State& state) {
  functions::ScopedRegistryOverride guard(bench_registry());
  const model::Workbook& wb = bench_workbook();
  std::vector<formula::Expr> trees;
  // Parsing is done here, outside the loop, so the gap between this benchmark and
  // BM_EvaluateFormulaText shows what starting from text costs.
  for (const std::string& text : formulas()) trees.push_back(std::move(formula::parse_formula(text)).value());
  for (auto _ : state) {
    for (const formula::Expr& tree : trees) {
      Value v = calc::evaluate_formula_once(wb, 0, 1100, 3, tree);
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(trees.size()));
}
BENCHMARK(BM_EvaluateParsedFormula);

void BM_EvaluateCellArithmetic(benchmark::State& state) {
  const model::Workbook& wb = bench_workbook();
  // The formula calls no function, so no registry override is set up here. With A1 = 1, B1 = 0 and
  // A2 = 2 the value is 1 + 0 - 0.5 = 0.5.
  const formula::Expr tree = std::move(formula::parse_formula("=A1+B1*2-A2/4")).value();
  for (auto _ : state) {
    Value v = calc::evaluate_formula_once(wb, 0, 1100, 3, tree);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateCellArithmetic);

}  // namespace

}  // namespace eval_bench
