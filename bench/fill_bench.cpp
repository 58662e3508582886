// Fill benchmarks: Fill Down of a formula over 100,000 rows through
// edit.fillDown (references moved per row, then recalculated), and an
// AutoFill number series over the same length.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "model/sheet.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace fill_bench {

namespace {

using tabloom::core::Value;
using tabloom::core::json::JsonValue;
using namespace tabloom::engine;

constexpr std::uint32_t kRows = 100'000;

// Numbers in A1:A100000 and the formula =A1*2+$C$1 in B1.
Engine engine_for_fill() {
  tabloom::model::Workbook wb;
  tabloom::model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < kRows; ++r) {
    sheet.set_cell(r, 0, tabloom::model::Cell::from_value(Value::number(r)));
  }
  sheet.set_cell(0, 2, tabloom::model::Cell::from_value(Value::number(1)));
  sheet.set_cell(0, 1,
                 tabloom::model::Cell::with_formula(tabloom::model::SavedFormula::from_text("=A1*2+$C$1")));
  Engine engine;
  engine.add_document(Document::make_new(std::move(wb), std::nullopt, "Book1"));
  return engine;
}

JsonValue params(std::initializer_list<std::pair<const char*, std::string>> items) {
  JsonValue p = JsonValue::object();
  for (const auto& [k, v] : items) p.set_ordered(k, v);
  return p;
}

void BM_FillDownFormula(benchmark::State& state) {
  Engine engine = engine_for_fill();
  const JsonValue p = params({{"range", "B1:B" + std::to_string(kRows)}});
  for (auto _ : state) {
    CommandResult<JsonValue> r = dispatch_command(engine, "edit.fillDown", p);
    if (!r.ok()) state.SkipWithError(r.error().text().c_str());
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FillDownFormula)->Unit(benchmark::kMillisecond);

void BM_AutoFillSeries(benchmark::State& state) {
  Engine engine = engine_for_fill();
  const JsonValue series = params({{"source", "A1:A2"}, {"target", "A1:A" + std::to_string(kRows)}});
  for (auto _ : state) {
    CommandResult<JsonValue> r = dispatch_command(engine, "edit.autoFill", series);
    if (!r.ok()) state.SkipWithError(r.error().text().c_str());
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_AutoFillSeries)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace fill_bench
