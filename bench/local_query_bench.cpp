// Speed of a saved local query over the largest block it may read: 200,000
// rows by 5 columns (1,000,000 cells) filtered, sorted and made distinct,
// previewed (the run alone) and refreshed (the run, the tests of the
// destination and the write of the block, clearing the one written before).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "calc/state.h"
#include "core/json.h"
#include "core/value.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace local_query_bench {
namespace {

// Row 0 holds the headers and the data fill rows 1 to this count, so it sets both the sheet's size
// and the range queried.
constexpr std::uint32_t kQueryRows = 199'999;  // with the header row, 1,000,000 cells

// Trimming comes first because the names are stored with a leading space, and the later sort and
// distinct should see them without it. The filter is strict: of the quantities 0 to 999, it keeps
// 101 to 999.
const char* const kQuerySteps =
    R"([{"op":"trim","columns":["Name"]},{"op":"filter","column":"Qty","comparison":"gt","value":100},)"
    R"({"op":"sort","column":"Name"},{"op":"distinct","columns":["Name","City"]}])";

// Pastes `steps` in unquoted, so it must already be a JSON array, "[]" for none. The range end
// counts the header row: 199,999 + 1 gives A1:E200000.
std::string query_definition(const char* steps) {
  return std::string(R"({"sourceSheet":"Data","range":"A1:E)") + std::to_string(kQueryRows + 1) +
         R"(","destinationSheet":"Out","at":"A1","steps":)" + steps + "}";
}

// Builds the workbook apart and then puts it in place of the active document's own, so
// new_workbook must run first to give a document to fill.
void load_query_sheet(Engine& engine) {
  engine.new_workbook();
  model::Workbook workbook = model::Workbook::without_sheets();
  model::Sheet sheet("Data");
  const char* headers[] = {"Name", "Qty", "City", "Price", "Note"};
  for (std::uint32_t c = 0; c < 5; ++c) sheet.set_cell(0, c, model::Cell::from_value(core::Value::text(headers[c])));
  std::uint32_t seed = 777;
  for (std::uint32_t row = 1; row <= kQueryRows; ++row) {
    // Unsigned arithmetic wraps at 2^32, and the fixed start gives the same rows in every run. The
    // first step turns 777 into 2732865806, which yields " Item 15257", quantity 112 and "City 3".
    seed = seed * 1103515245u + 12345u;
    sheet.set_cell(row, 0, model::Cell::from_value(core::Value::text(" Item " + std::to_string((seed >> 8) % 20000))));
    sheet.set_cell(row, 1, model::Cell::from_value(core::Value::number(static_cast<double>((seed >> 4) % 1000))));
    sheet.set_cell(row, 2, model::Cell::from_value(core::Value::text("City " + std::to_string((seed >> 12) % 50))));
    sheet.set_cell(row, 3, model::Cell::from_value(core::Value::number(static_cast<double>(seed % 997) / 7.0)));
    sheet.set_cell(row, 4, model::Cell::from_value(core::Value::text("n")));
  }
  workbook.push_sheet(std::move(sheet));
  workbook.push_sheet(model::Sheet("Out"));
  Document& doc = *engine.active_document_mut();
  doc.workbook = make_workbook_ref(std::move(workbook));
  // Comes after the swap, so that the dependencies are taken from the new workbook.
  doc.calc->sync_dependencies(*doc.workbook);
}

void BM_LocalQueryPreview(benchmark::State& state) {
  Engine engine;
  load_query_sheet(engine);
  const std::string params = R"({"definition":)" + query_definition(kQuerySteps) + "}";
  for (auto _ : state) {
    // The parameters are parsed within the timed loop, so each figure includes that small cost.
    core::Result<core::json::JsonValue> r = execute(engine, "data.queryPreview", *core::json::parse(params));
    if (!r.ok()) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_LocalQueryPreview)->Unit(benchmark::kMillisecond);

void BM_LocalQueryRefreshWholeBlock(benchmark::State& state) {
  Engine engine;
  load_query_sheet(engine);
  // With no steps nothing is filtered out, so each refresh writes the full block.
  const std::string save = R"({"name":"Big","definition":)" + query_definition("[]") + "}";
  core::Result<core::json::JsonValue> saved = execute(engine, "data.saveQuery", *core::json::parse(save));
  // A failed save leaves no query to refresh; the error set here makes the loop below run zero
  // times.
  if (!saved.ok()) state.SkipWithError(saved.error().c_str());
  for (auto _ : state) {
    core::Result<core::json::JsonValue> r = execute(engine, "data.refreshQuery", *core::json::parse(R"({"name":"Big"})"));
    if (!r.ok()) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
}
// Of the three refreshes, the first writes to an empty sheet and the other two replace an earlier
// block.
BENCHMARK(BM_LocalQueryRefreshWholeBlock)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace local_query_bench
}  // namespace tabloom::engine
