// insert.pivotTable through the engine over a 1,000,000-record source: two
// row fields (100 regions, 20 products) and one value field, from the
// command to the installed, recalculated workbook.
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
namespace pivot_cmds_bench {

namespace {

using tabloom::core::Value;
using namespace tabloom::engine;

// The source range in the benchmark's JSON is written out, so its last row, 1000001 (the header
// plus this count), must change with this number.
constexpr std::uint32_t kRecords = 1'000'000;

tabloom::model::Workbook million_records() {
  tabloom::model::Workbook wb;
  tabloom::model::Sheet& s = *wb.sheet_mut(0);
  s.name = "Data";
  const char* headers[] = {"Region", "Product", "Sales"};
  for (std::uint32_t c = 0; c < 3; ++c) s.set_cell(0, c, tabloom::model::Cell::from_value(Value::text(headers[c])));
  for (std::uint32_t r = 1; r <= kRecords; ++r) {
    // Row 1 gives 7919 % 100, "region 19". From row 542,363 the product exceeds 32 bits and wraps,
    // as unsigned arithmetic defines; the remainder stays within 0 to 99.
    s.set_cell(r, 0, tabloom::model::Cell::from_value(Value::text("region " + std::to_string(r * 7919u % 100))));
    s.set_cell(r, 1, tabloom::model::Cell::from_value(Value::text("product " + std::to_string(r % 20))));
    // Amounts run from 0 to 1245 in steps of 1.25, which doubles hold exactly.
    s.set_cell(r, 2, tabloom::model::Cell::from_value(Value::number((r % 997) * 1.25)));
  }
  return wb;
}

void BM_InsertPivotTableMillionRecords(benchmark::State& state) {
  const tabloom::model::Workbook source = million_records();
  const tabloom::core::json::JsonValue params = *tabloom::core::json::parse(
      R"({"source": "Data!A1:C1000001", "destination": "Data!F1", "rows": ["Region", "Product"],)"
      R"( "values": ["Sales"]})");
  for (auto _ : state) {
    // The command changes its document, so each iteration builds a new engine over a duplicate,
    // untimed. The engine's destruction at the end of the body is timed.
    state.PauseTiming();
    Engine engine;
    engine.add_document(Document::make_new(source.duplicate(), std::nullopt, "Book1"));
    state.ResumeTiming();
    if (!dispatch_command(engine, "insert.pivotTable", params).ok()) state.SkipWithError("the PivotTable was refused");
  }
  // Items are source records, not pivot rows.
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_InsertPivotTableMillionRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace pivot_cmds_bench
