// Formula parse and print throughput over a mixed set of typical formulas:
// references and ranges, sheet references, nested functions, text, arrays,
// table references and a long operator chain.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "formula/lexer.h"
#include "formula/parser.h"
#include "formula/printer.h"

// Private to this file: benchmarks compile together in unity batches.
namespace formula_bench {

namespace {

using namespace tabloom::formula;

// Times tokenizing, parsing, printing, and copying with comparison over one shared list of
// formulas. The list is built on the first call and kept for the process, so the references and
// views handed out stay valid. The first two benchmarks start from text, while the other two parse
// their trees before timing begins. An iteration is one pass over the whole list, so the item rate
// counts formulas, not passes.
const std::vector<std::string>& formulas() {
  static const std::vector<std::string> kFormulas = [] {
    std::vector<std::string> list = {
        "=A1",
        "=A1+B1",
        "=$B$2*C3-D4/2",
        "=SUM(A1:A100)",
        "=SUM(A1:B10, 'Sales 2024'!C1:C10)*1.2",
        "=IF(A2>0,\"positive\",IF(A2<0,\"negative\",\"zero\"))",
        "=VLOOKUP(E2,Sheet2!$A$1:$D$500,3,FALSE)",
        "=IFERROR(INDEX(Data!B:B,MATCH(A2,Data!A:A,0)),\"\")",
        "=SUMIFS(Orders[Amount],Orders[Region],$B$1,Orders[Date],\">=\"&DATE(2024,1,1))",
        "=[@Price]*[@Quantity]*(1-[@[Discount %]])",
        "=Table1[[#Totals],[Amount]]/COUNT(Table1[Amount])",
        "=TEXT(NOW(),\"yyyy-mm-dd hh:mm\")&\" \"&CONCAT(A1:A5)",
        "=LET(x,A1*2,y,B1+x,IF(y>10,y,-y))",
        "=SUM({1,2,3;4,5,6})+AVERAGE(Jan:Dec!B2)",
        "=ROUND(PMT(0.05/12,360,-200000),2)",
        "=A1.:.A1000+COUNTA(B:B)",
        "=MAX(A1:A10)-MIN(A1:A10)+2^-1%",
        "=AND(OR(A1,B1),NOT(C1),XOR(D1,E1))",
    };
    // Builds =A1+A2+...+A200, 200 references joined by 199 plus signs, which becomes the
    // nineteenth entry.
    std::string chain = "=A1";
    for (int i = 2; i <= 200; ++i) chain += "+A" + std::to_string(i);
    list.push_back(chain);
    return list;
  }();
  return kFormulas;
}

void BM_FormulaLex(benchmark::State& state) {
  const auto& list = formulas();
  for (auto _ : state) {
    for (const std::string& text : list) {
      // The lexer gets the text after the leading "=", while the parser below takes it whole.
      // Cutting a string_view copies no characters.
      auto tokens = tokenize_formula(std::string_view(text).substr(1));
      benchmark::DoNotOptimize(tokens);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}
BENCHMARK(BM_FormulaLex);

void BM_FormulaParse(benchmark::State& state) {
  const auto& list = formulas();
  for (auto _ : state) {
    for (const std::string& text : list) {
      auto tree = parse_formula(text);
      benchmark::DoNotOptimize(tree);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}
BENCHMARK(BM_FormulaParse);

void BM_FormulaPrint(benchmark::State& state) {
  std::vector<Expr> trees;
  // value() is taken without a check, so every text in the list has to parse.
  for (const std::string& text : formulas()) trees.push_back(std::move(parse_formula(text)).value());
  std::string out;
  for (auto _ : state) {
    for (const Expr& tree : trees) {
      // Clearing drops the last text but keeps the buffer, so later passes spend little time on
      // growing it.
      out.clear();
      write_formula(tree, out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(trees.size()));
}
BENCHMARK(BM_FormulaPrint);

void BM_FormulaCopyAndCompare(benchmark::State& state) {
  std::vector<Expr> trees;
  for (const std::string& text : formulas()) trees.push_back(std::move(parse_formula(text)).value());
  for (auto _ : state) {
    for (const Expr& tree : trees) {
      // Making and destroying the copy are both timed. It should equal its source, so no early
      // difference cuts the comparison short.
      Expr copy = tree;
      benchmark::DoNotOptimize(copy == tree);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(trees.size()));
}
BENCHMARK(BM_FormulaCopyAndCompare);

}  // namespace

}  // namespace formula_bench
