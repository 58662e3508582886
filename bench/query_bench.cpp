// QUERY with where, group by and order by over 100,000 rows of a workbook,
// evaluated as a formula; FILTERXML over a 1 MB document (refused by its
// length bound before any parsing) and over the largest document it takes.
#include <benchmark/benchmark.h>

#include <string>

#include "calc/once.h"
#include "formula/parser.h"
#include "functions/registry.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace query_bench {

namespace {

using namespace tabloom;
using core::Value;

constexpr std::uint32_t kRows = 100'000;

// A header row, then region (one of 40 texts), rep (one of 1,000 texts),
// units (0 to 99) and amount.
const model::Workbook& sales_workbook() {
  static const model::Workbook wb = [] {
    model::Workbook w;
    model::Sheet* s = w.sheet_mut(0);
    s->set_cell(0, 0, model::Cell::from_value(Value::text("Region")));
    s->set_cell(0, 1, model::Cell::from_value(Value::text("Rep")));
    s->set_cell(0, 2, model::Cell::from_value(Value::text("Units")));
    s->set_cell(0, 3, model::Cell::from_value(Value::text("Amount")));
    for (std::uint32_t r = 1; r <= kRows; ++r) {
      s->set_cell(r, 0, model::Cell::from_value(Value::text("region-" + std::to_string(r % 40))));
      s->set_cell(r, 1, model::Cell::from_value(Value::text("rep-" + std::to_string((r * 7) % 1000))));
      s->set_cell(r, 2, model::Cell::from_value(Value::number(r % 100)));
      s->set_cell(r, 3, model::Cell::from_value(Value::number((r % 997) * 1.25)));
    }
    return w;
  }();
  return wb;
}

void run_query_formula(benchmark::State& state, const char* text) {
  const model::Workbook& wb = sales_workbook();
  const formula::Expr expr = *formula::parse_formula(text);
  for (auto _ : state) {
    Value v = calc::evaluate_formula_once(wb, 0, 0, 10, expr);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_QueryWhereGroupOrder(benchmark::State& state) {
  run_query_formula(state,
                    "=QUERY(A1:D100001,\"select A, sum(D), count(B) where C > 20 and B contains '7' "
                    "group by A order by sum(D) desc label sum(D) 'Total'\",1)");
}
BENCHMARK(BM_QueryWhereGroupOrder)->Unit(benchmark::kMillisecond);

void BM_QueryGroupManyKeys(benchmark::State& state) {
  run_query_formula(state, "=QUERY(A1:D100001,\"select B, avg(D) where D >= 10 group by B order by avg(D)\",1)");
}
BENCHMARK(BM_QueryGroupManyKeys)->Unit(benchmark::kMillisecond);

void BM_QuerySortRows(benchmark::State& state) {
  run_query_formula(state, "=QUERY(A1:D100001,\"select A, D where A like 'region-1%' order by D desc, B\",1)");
}
BENCHMARK(BM_QuerySortRows)->Unit(benchmark::kMillisecond);

void run_filterxml(benchmark::State& state, const std::string& xml, const char* xpath) {
  const functions::FunctionSpec* spec = functions::lookup_function("FILTERXML");
  const functions::FunctionArg args[] = {functions::FunctionArg::from_value(Value::text(xml)),
                                         functions::FunctionArg::from_value(Value::text(xpath))};
  functions::BasicEvalContext context;
  for (auto _ : state) {
    Value v = spec->invoke(args, context);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(xml.size()));
}

// 1 MB of items: refused by the 32,767-byte bound at once.
void BM_FilterXmlOneMegabyte(benchmark::State& state) {
  std::string xml = "<r>";
  while (xml.size() < 1'000'000) xml += "<item id='" + std::to_string(xml.size()) + "'>some text</item>";
  xml += "</r>";
  run_filterxml(state, xml, "//item[@id > 500]");
}
BENCHMARK(BM_FilterXmlOneMegabyte)->Unit(benchmark::kMicrosecond);

// The largest document taken: 32,767 bytes in 84 items of long text, within
// the 256-node budget.
void BM_FilterXmlLargestAccepted(benchmark::State& state) {
  std::string xml = "<r>";
  const std::string filler(360, 'x');
  for (int i = 0; i < 84; ++i) xml += "\n<item>" + std::to_string(i) + filler + "</item>";
  xml += "\n";
  xml += std::string(32'767 - xml.size() - 4, ' ');
  xml += "</r>";
  run_filterxml(state, xml, "//item[starts-with(., '4')]");
}
BENCHMARK(BM_FilterXmlLargestAccepted)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace query_bench
