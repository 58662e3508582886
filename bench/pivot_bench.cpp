// PivotTable rendering over a 300,000-record source: one row field with
// 1,000 items and one column field with 12 items, summing and averaging a
// value field; and the same table with a second row field nested inside.
#include <benchmark/benchmark.h>

#include <string>

#include "model/pivot_table.h"
#include "pivot/pivot_render.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace pivot_bench {

namespace {

using namespace tabloom;
using core::Value;

constexpr std::uint32_t kRecords = 300'000;

// Data!A1:D300001: Customer (1,000 names), Month (12), Region (8), Amount.
const model::Workbook& pivot_workbook() {
  static const model::Workbook wb = [] {
    model::Workbook w;
    model::Sheet& s = *w.sheet_mut(0);
    s.name = "Data";
    const char* headers[] = {"Customer", "Month", "Region", "Amount"};
    for (std::uint32_t c = 0; c < 4; ++c) s.set_cell(0, c, model::Cell::from_value(Value::text(headers[c])));
    for (std::uint32_t r = 1; r <= kRecords; ++r) {
      s.set_cell(r, 0, model::Cell::from_value(Value::text("customer " + std::to_string(r * 7919u % 1000))));
      s.set_cell(r, 1, model::Cell::from_value(Value::text("M" + std::to_string(r % 12 + 1))));
      s.set_cell(r, 2, model::Cell::from_value(Value::text("region " + std::to_string(r % 8))));
      s.set_cell(r, 3, model::Cell::from_value(Value::number((r % 997) * 1.25)));
    }
    return w;
  }();
  return wb;
}

model::PivotTable definition(bool nested) {
  model::PivotTable p;
  p.source = "Data!A1:D300001";
  p.anchor = core::CellRef{0, 6};
  p.rows = {model::PivotField{"Customer", model::PivotSort::Asc, model::PivotDateGroup::None, {}}};
  if (nested) p.rows.push_back(model::PivotField{"Region", model::PivotSort::Asc, model::PivotDateGroup::None, {}});
  p.columns = {model::PivotField{"Month", model::PivotSort::Asc, model::PivotDateGroup::None, {}}};
  p.values = {
      model::PivotValue{"Amount", model::PivotFunc::Sum, "Sum of Amount", model::PivotShowAs::Normal, {}},
      model::PivotValue{"Amount", model::PivotFunc::Average, "Average of Amount", model::PivotShowAs::Normal, {}}};
  return p;
}

void run_render(benchmark::State& state, bool nested) {
  const model::Workbook& wb = pivot_workbook();
  const model::PivotTable p = definition(nested);
  if (!pivot::render_pivot(wb, p, 0).ok()) state.SkipWithError("the PivotTable does not render");
  for (auto _ : state) benchmark::DoNotOptimize(pivot::render_pivot(wb, p, 0));
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_PivotRenderOneRowField(benchmark::State& state) { run_render(state, false); }
BENCHMARK(BM_PivotRenderOneRowField)->Unit(benchmark::kMillisecond);

void BM_PivotRenderNestedRowFields(benchmark::State& state) { run_render(state, true); }
BENCHMARK(BM_PivotRenderNestedRowFields)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace pivot_bench
