// The what-if commands at their sizes: a 100,000-cell two-variable data
// table over a 10,000-formula model (set beside the recalculation of the
// inputs' dependents alone, 100,000 times: the table should cost at most
// 1.5 times as much), the advanced filter over 1,000,000 rows with three
// criteria rows and `unique`, and consolidation of 255 sources.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "calc/state.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace whatif_bench {

namespace {

using namespace tabloom;
using core::Value;

constexpr std::uint32_t kFormulas = 10'000;
constexpr std::uint32_t kDependents = 20;
constexpr std::uint32_t kBodyRows = 100;
constexpr std::uint32_t kBodyCols = 1000;

model::Cell formula(const std::string& text) { return model::Cell::with_formula(model::SavedFormula::from_text(text)); }
model::Cell number(double x) { return model::Cell::from_value(Value::number(x)); }

// Inputs A1 and A2; formulas B1:B10000, of which the first twenty read the
// inputs (a chain ending in B20); the corner of the table D1 reads B20, its
// top row E1:ALP1 and left column D2:D101 hold the values to try.
model::Workbook table_model() {
  model::Workbook wb;
  model::Sheet& s = *wb.sheet_mut(0);
  s.set_cell(0, 0, number(1));
  s.set_cell(1, 0, number(2));
  s.set_cell(0, 1, formula("=A1*A2+1"));
  for (std::uint32_t r = 1; r < kFormulas; ++r) {
    const std::string text = r < kDependents ? "=B" + std::to_string(r) + "+A1/(1+A2*A2)" : "=ROW()*2+" + std::to_string(r);
    s.set_cell(r, 1, formula(text));
  }
  s.set_cell(0, 3, formula("=B" + std::to_string(kDependents)));
  for (std::uint32_t c = 0; c < kBodyCols; ++c) s.set_cell(0, 4 + c, number(c * 0.5));
  for (std::uint32_t r = 0; r < kBodyRows; ++r) s.set_cell(1 + r, 3, number(r + 1));
  return wb;
}

void open_in(engine::Engine& eng, model::Workbook wb) {
  eng.new_workbook();
  engine::Document& doc = *eng.active_document_mut();
  doc.calc->recalc_all(wb);
  doc.workbook = engine::make_workbook_ref(std::move(wb));
}

// Times one command on a fresh engine holding `wb`, the set-up untimed.
void time_command(benchmark::State& state, const model::Workbook& wb, std::string_view id,
                  const core::json::JsonValue& params) {
  for (auto _ : state) {
    state.PauseTiming();
    engine::Engine eng;
    open_in(eng, wb);
    state.ResumeTiming();
    auto r = engine::dispatch_command(eng, id, params);
    if (!r.ok()) state.SkipWithError(r.error().text().c_str());
  }
}

void BM_DataTableTwoVariable100k(benchmark::State& state) {
  const model::Workbook wb = table_model();
  const std::string range = "D1:" + core::column_letters(4 + kBodyCols - 1) + std::to_string(kBodyRows + 1);
  const core::json::JsonValue params =
      core::json::parse(R"({"range": ")" + range + R"(", "rowInput": "A1", "columnInput": "A2"})").value();
  time_command(state, wb, "data.dataTable", params);
  state.SetItemsProcessed(state.iterations() * kBodyRows * kBodyCols);
}
BENCHMARK(BM_DataTableTwoVariable100k)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The floor: the same 100,000 input pairs written and their dependents
// recalculated on one workbook, nothing else.
void BM_DependentsRecalcAlone100k(benchmark::State& state) {
  model::Workbook wb = table_model();
  calc::CalcState calc;
  calc.evaluation_thread = calc::EvaluationThread::Caller;
  calc.recalc_all(wb);
  const std::vector<calc::CellKey> changed = {{0, 0, 0}, {0, 1, 0}};
  for (auto _ : state) {
    for (std::uint32_t r = 0; r < kBodyRows; ++r) {
      for (std::uint32_t c = 0; c < kBodyCols; ++c) {
        model::Sheet& s = *wb.sheet_mut(0);
        s.set_cell(0, 0, number(c * 0.5));
        s.set_cell(1, 0, number(r + 1));
        calc.recalc_changed(wb, changed);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kBodyRows * kBodyCols);
}
BENCHMARK(BM_DependentsRecalcAlone100k)->Unit(benchmark::kMillisecond)->Iterations(2);

// A1:C1000001: Region (eight names), Amount (0..999), Rep (50 names); the
// criteria H1:I4 ask for three regions with amounts over thresholds.
void BM_AdvancedFilterMillionRows(benchmark::State& state) {
  static const char* kRegions[] = {"East", "West", "North", "South", "Eastern", "Mid", "Coast", "Inland"};
  model::Workbook wb;
  model::Sheet& s = *wb.sheet_mut(0);
  s.set_cell(0, 0, model::Cell::from_value(Value::text("Region")));
  s.set_cell(0, 1, model::Cell::from_value(Value::text("Amount")));
  s.set_cell(0, 2, model::Cell::from_value(Value::text("Rep")));
  for (std::uint32_t r = 1; r <= 1'000'000; ++r) {
    s.set_cell(r, 0, model::Cell::from_value(Value::text(kRegions[(r * 7) % 8])));
    s.set_cell(r, 1, number((r * 37) % 1000));
    s.set_cell(r, 2, model::Cell::from_value(Value::text("rep" + std::to_string(r % 50))));
  }
  const char* criteria[4][2] = {{"Region", "Amount"}, {"=East", ">900"}, {"West", ">=990"}, {"north*", "<5"}};
  for (std::uint32_t r = 0; r < 4; ++r) {
    for (std::uint32_t c = 0; c < 2; ++c) s.set_cell(r, 7 + c, model::Cell::from_value(Value::text(criteria[r][c])));
  }
  const core::json::JsonValue params = core::json::parse(
      R"({"range": "A1:C1000001", "criteria": "H1:I4", "unique": true, "copyTo": "K1"})").value();
  time_command(state, wb, "data.advancedFilter", params);
  state.SetItemsProcessed(state.iterations() * 1'000'000);
}
BENCHMARK(BM_AdvancedFilterMillionRows)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// 255 labelled sources of 40 rows by 12 columns on five sheets, combined by
// labels (row labels overlap between sources).
void BM_Consolidate255Sources(benchmark::State& state) {
  model::Workbook wb;
  for (int k = 1; k < 5; ++k) wb.sheets.push_back(model::make_sheet_block(model::Sheet::new_named("S" + std::to_string(k))));
  std::string sources = "[";
  for (std::uint32_t i = 0; i < 255; ++i) {
    const std::uint32_t sheet = i % 5;
    const std::uint32_t top = (i / 5) * 41;
    model::Sheet& s = *wb.sheet_mut(sheet);
    for (std::uint32_t c = 1; c <= 12; ++c) {
      s.set_cell(top, c, model::Cell::from_value(Value::text("m" + std::to_string((c + i) % 15))));
    }
    for (std::uint32_t r = 1; r <= 40; ++r) {
      s.set_cell(top + r, 0, model::Cell::from_value(Value::text("item" + std::to_string((r * 3 + i) % 120))));
      for (std::uint32_t c = 1; c <= 12; ++c) s.set_cell(top + r, c, number(r * c + i));
    }
    const std::string name = sheet == 0 ? std::string("Sheet1") : "S" + std::to_string(sheet);
    sources += std::string(i ? "," : "") + "\"" + name + "!A" + std::to_string(top + 1) + ":M" + std::to_string(top + 41) +
               "\"";
  }
  sources += "]";
  const core::json::JsonValue params = core::json::parse(
      R"({"sources": )" + sources + R"(, "destination": "S4!P1", "topRow": true, "leftColumn": true, "function": "average"})")
                                           .value();
  time_command(state, wb, "data.consolidate", params);
  state.SetItemsProcessed(state.iterations() * 255);
}
BENCHMARK(BM_Consolidate255Sources)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

}  // namespace whatif_bench
