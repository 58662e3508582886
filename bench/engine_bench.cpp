// Engine command benchmarks: cell.set of one cell in workbooks of growing
// size and beside growing numbers of notes and links or spilled values, or
// below many cells on a sheet with a merge (the cost must not grow with the
// workbook), undo and redo of that edit, and range.setValues of
// 100,000 cells.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "model/comment.h"
#include "model/sheet.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace engine_bench {

namespace {

using tabloom::core::Value;
using tabloom::core::json::JsonValue;
using namespace tabloom::engine;

// An engine holding one workbook with `cells` numbers in 100-column rows.
Engine engine_with_cells(std::int64_t cells) {
  tabloom::model::Workbook wb;
  tabloom::model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::int64_t i = 0; i < cells; ++i) {
    sheet.set_cell(static_cast<std::uint32_t>(i / 100), static_cast<std::uint32_t>(i % 100),
                   tabloom::model::Cell::from_value(Value::number(static_cast<double>(i))));
  }
  Engine engine;
  engine.add_document(Document::make_new(std::move(wb), std::nullopt, "Book1"));
  return engine;
}

JsonValue set_params(int n) {
  JsonValue p = JsonValue::object();
  p.set_ordered("cell", "B5");
  p.set_ordered("input", std::to_string(n));
  return p;
}

// Times cell.set of B5 with a new number each time.
void time_cell_set(benchmark::State& state, Engine& engine) {
  int n = 0;
  for (auto _ : state) {
    CommandResult<JsonValue> r = dispatch_command(engine, "cell.set", set_params(++n));
    if (!r.ok()) state.SkipWithError(r.error().text().c_str());
    benchmark::DoNotOptimize(r);
  }
}

void BM_CellSet(benchmark::State& state) {
  Engine engine = engine_with_cells(state.range(0));
  time_cell_set(state, engine);
}
BENCHMARK(BM_CellSet)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// cell.set of one cell on a sheet that also holds `notes` notes and as many
// links: the edit's copy of the sheet and its undo snapshot must not copy
// them.
void BM_CellSetBesideNotes(benchmark::State& state) {
  Engine engine = engine_with_cells(10'000);
  {
    tabloom::model::Workbook wb = engine.active_document()->workbook->duplicate();
    tabloom::model::Sheet& sheet = *wb.sheet_mut(0);
    for (std::int64_t i = 0; i < state.range(0); ++i) {
      const tabloom::core::CellRef at{static_cast<std::uint32_t>(i / 10), static_cast<std::uint32_t>(100 + i % 10)};
      sheet.comments[at] = tabloom::model::Comment::note("Ann", "note " + std::to_string(i));
      sheet.hyperlinks[at] = tabloom::model::Hyperlink{"https://example.com/" + std::to_string(i), std::nullopt, true};
    }
    engine.active_document_mut()->workbook = make_workbook_ref(std::move(wb));
  }
  time_cell_set(state, engine);
}
BENCHMARK(BM_CellSetBesideNotes)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// cell.set of one cell beside a dynamic array spilling `rows` values that the
// edit does not touch: the edit's copy of the sheet and its undo snapshot
// must not copy the spilled values.
void BM_CellSetBesideSpill(benchmark::State& state) {
  Engine engine = engine_with_cells(10'000);
  JsonValue p = JsonValue::object();
  p.set_ordered("cell", "DA1");
  p.set_ordered("input", "=SEQUENCE(" + std::to_string(state.range(0)) + ")");
  CommandResult<JsonValue> spilled = dispatch_command(engine, "cell.set", std::move(p));
  if (!spilled.ok()) {
    state.SkipWithError(spilled.error().text().c_str());
    return;
  }
  time_cell_set(state, engine);
}
BENCHMARK(BM_CellSetBesideSpill)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// cell.set of one cell below `rows` rows of two numbers on a sheet with a
// merge: the check for parts of arrays must not walk the cells above it.
void BM_CellSetBelowCellsWithAMerge(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  tabloom::model::Workbook wb;
  tabloom::model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < rows; ++r) {
    sheet.set_cell(r, 0, tabloom::model::Cell::from_value(Value::number(r)));
    sheet.set_cell(r, 1, tabloom::model::Cell::from_value(Value::number(2.0 * r)));
  }
  Engine engine;
  engine.add_document(Document::make_new(std::move(wb), std::nullopt, "Book1"));
  JsonValue merge = JsonValue::object();
  merge.set_ordered("range", "L1:L2");
  CommandResult<JsonValue> merged = dispatch_command(engine, "home.mergeCells", std::move(merge));
  if (!merged.ok()) {
    state.SkipWithError(merged.error().text().c_str());
    return;
  }
  const std::string cell = "L" + std::to_string(rows - rows / 6);
  int n = 0;
  for (auto _ : state) {
    JsonValue p = JsonValue::object();
    p.set_ordered("cell", cell);
    p.set_ordered("input", std::to_string(++n));
    CommandResult<JsonValue> r = dispatch_command(engine, "cell.set", std::move(p));
    if (!r.ok()) {
      state.SkipWithError(r.error().text().c_str());
      break;
    }
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_CellSetBelowCellsWithAMerge)->Arg(100'000)->Arg(600'000)->Unit(benchmark::kMicrosecond);

// Undo (redo = false) or redo of one cell.set, the edit itself untimed.
void undo_or_redo(benchmark::State& state, bool redo) {
  if (find_command("edit.undo") == nullptr || find_command("edit.redo") == nullptr) {
    state.SkipWithError("edit.undo and edit.redo are not registered");
    return;
  }
  Engine engine = engine_with_cells(state.range(0));
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CommandResult<JsonValue> set = dispatch_command(engine, "cell.set", set_params(++n));
    if (redo && set.ok()) set = dispatch_command(engine, "edit.undo", JsonValue::object());
    state.ResumeTiming();
    CommandResult<JsonValue> r = dispatch_command(engine, redo ? "edit.redo" : "edit.undo", JsonValue::object());
    if (!set.ok() || !r.ok()) {
      state.SkipWithError((set.ok() ? r : set).error().text().c_str());
      break;
    }
    benchmark::DoNotOptimize(r);
  }
}
void BM_UndoCellSet(benchmark::State& state) { undo_or_redo(state, false); }
void BM_RedoCellSet(benchmark::State& state) { undo_or_redo(state, true); }
BENCHMARK(BM_UndoCellSet)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedoCellSet)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// 1,000 rows of 100 items: numbers, and every fourth item a text.
void BM_RangeSetValues100k(benchmark::State& state) {
  JsonValue rows = JsonValue::array();
  for (int r = 0; r < 1000; ++r) {
    JsonValue row = JsonValue::array();
    for (int c = 0; c < 100; ++c) {
      if (c % 4 == 3) {
        row.push_back(JsonValue("item " + std::to_string(r * 100 + c)));
      } else {
        row.push_back(JsonValue(r * 100 + c));
      }
    }
    rows.push_back(std::move(row));
  }
  JsonValue params = JsonValue::object();
  params.set_ordered("range", "A1");
  params.set_ordered("values", std::move(rows));
  Engine engine;
  engine.new_workbook();
  for (auto _ : state) {
    state.PauseTiming();
    JsonValue args = params;
    state.ResumeTiming();
    CommandResult<JsonValue> r = dispatch_command(engine, "range.setValues", std::move(args));
    if (!r.ok()) state.SkipWithError(r.error().text().c_str());
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(BM_RangeSetValues100k)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace engine_bench
