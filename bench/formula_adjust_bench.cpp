// Speed of reference adjustment over many stored formulas (a row insertion
// visits every formula of a workbook) and of localized formula printing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "formula/adjust.h"
#include "formula/parser.h"
#include "formula/translate.h"


namespace tabloom::formula {
namespace formula_adjust_bench {
namespace {

std::vector<Expr> sample_formulas() {
  const char* texts[] = {
      "SUM(A1:A100)*2",       "IF(B2>0,VLOOKUP(B2,Data!A:C,3,FALSE),\"\")",
      "A1+B1+C1+D1+E1+F1+G1", "AVERAGE($C$2:$C$500)/COUNTIF(D:D,\">0\")",
      "Other!A1*1.5",         "LET(x,A5,x*x+SUM(B1:B9))",
  };
  std::vector<Expr> out;
  for (int i = 0; i < 1000; ++i) {
    auto parsed = parse_formula(texts[i % std::size(texts)]);
    if (parsed) out.push_back(std::move(parsed).value());
  }
  return out;
}

// Rows inserted far below every reference: the read-only walk finds nothing.
void BM_InsertRowsUnchanged(benchmark::State& state) {
  const auto formulas = sample_formulas();
  const RefEdit edit = InsertLines{5000, 1, false};
  for (auto _ : state) {
    int changed = 0;
    for (const Expr& f : formulas)
      changed += adjust_refs_for_insert_delete(f, "Sheet1", "Sheet1", edit) ? 1 : 0;
    benchmark::DoNotOptimize(changed);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(formulas.size()));
}
BENCHMARK(BM_InsertRowsUnchanged);

// Rows inserted at the top: most formulas are copied and adjusted.
void BM_InsertRowsChanged(benchmark::State& state) {
  const auto formulas = sample_formulas();
  const RefEdit edit = InsertLines{0, 1, false};
  for (auto _ : state) {
    int changed = 0;
    for (const Expr& f : formulas)
      changed += adjust_refs_for_insert_delete(f, "Sheet1", "Sheet1", edit) ? 1 : 0;
    benchmark::DoNotOptimize(changed);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(formulas.size()));
}
BENCHMARK(BM_InsertRowsChanged);

void BM_PrintLocalGerman(benchmark::State& state) {
  const auto formulas = sample_formulas();
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const Expr& f : formulas) bytes += print_local_formula(f, FormulaLanguage::German).value().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(formulas.size()));
}
BENCHMARK(BM_PrintLocalGerman);

}  // namespace
}  // namespace formula_adjust_bench
}  // namespace tabloom::formula
