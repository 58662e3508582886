// Copy and paste of 100,000 cells (1,000 rows of 100) through the commands:
// the copy alone, a paste of the program's own copy (values, formulas and
// styles) within the workbook and into another one, a cut-and-paste move
// with its reference rewrite, and a paste of outside text of that size.
#include <benchmark/benchmark.h>

#include <string>

#include "core/json.h"
#include "core/value.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "model/sheet.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace paste_bench {

namespace {

using tabloom::core::Value;
using tabloom::core::json::JsonValue;
using namespace tabloom::engine;

// Times the copy, cut and paste commands on a 100,000-cell block, with requests passed to the
// engine as JSON, the form dispatch_command takes. The benchmarks that need a source block start
// from a fresh engine holding the generated workbook; the outside-text one starts from a new
// workbook and carries its text in the request. Setup stays ahead of the timed loop, and the
// engine keeps its state between iterations, so later pastes land on cells that earlier ones
// filled.
constexpr std::uint32_t kRows = 1'000;
constexpr std::uint32_t kCols = 100;

// Numbers, texts and a formula every tenth cell, some with a number format.
tabloom::model::Workbook block_workbook() {
  tabloom::model::Workbook wb;
  tabloom::model::Style money = wb.styles.get(0);
  money.num_fmt = tabloom::model::NumFmt("#,##0.00");
  const tabloom::model::StyleId money_id = wb.styles.intern(money);
  tabloom::model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < kRows; ++r) {
    for (std::uint32_t c = 0; c < kCols; ++c) {
      // Row-major index from 0 to 99,999; it picks the kind of cell and varies the numbers and
      // texts.
      const std::uint32_t i = r * kCols + c;
      tabloom::model::Cell cell;
      // As a row is 100 cells wide, i % 10 == 0 means columns 10, 20 to 90: nine formulas a row.
      // Column 0 is left out, which keeps A1, the cell each formula refers to, a plain number (0)
      // and avoids a circular reference.
      if (c > 0 && i % 10 == 0) {
        cell = tabloom::model::Cell::with_formula(
            tabloom::model::SavedFormula::from_text("A1+" + std::to_string(c)));
      } else if (i % 3 == 0) {
        cell.value = Value::number(i * 1.25);
        cell.style = money_id;
      } else {
        cell.value = Value::text("item " + std::to_string(i));
      }
      sheet.set_cell(r, c, cell);
    }
  }
  return wb;
}

Engine engine_with_block() {
  Engine engine;
  engine.add_document(Document::make_new(block_workbook(), std::nullopt, "Book1"));
  return engine;
}

JsonValue params(std::string_view text) { return tabloom::core::json::parse(text).value(); }

// The range must match kRows and kCols: CV is the 100th column. It is parsed on the first call,
// and later calls share the same object.
const JsonValue& copy_params() {
  static const JsonValue p = params(R"({"range": "A1:CV1000"})");
  return p;
}

// Marks the run as failed but returns normally, so the caller carries on with its next statement.
void must(const CommandResult<JsonValue>& r, benchmark::State& state) {
  if (!r.ok()) state.SkipWithError(r.error().text().c_str());
}

void BM_Copy100k(benchmark::State& state) {
  Engine engine = engine_with_block();
  for (auto _ : state) {
    CommandResult<JsonValue> r = dispatch_command(engine, "edit.copy", copy_params());
    must(r, state);
    benchmark::DoNotOptimize(engine.clipboard);
  }
}
BENCHMARK(BM_Copy100k)->Unit(benchmark::kMillisecond);

void BM_PasteOwnCopy100k(benchmark::State& state) {
  Engine engine = engine_with_block();
  must(dispatch_command(engine, "edit.copy", copy_params()), state);
  // Row 2001 lies below the source's last row, 1000, so the pastes never overwrite the copied
  // block.
  const JsonValue at = params(R"({"at": "A2001"})");
  for (auto _ : state) must(dispatch_command(engine, "edit.paste", at), state);
}
BENCHMARK(BM_PasteOwnCopy100k)->Unit(benchmark::kMillisecond);

void BM_PasteIntoAnotherWorkbook100k(benchmark::State& state) {
  Engine engine = engine_with_block();
  must(dispatch_command(engine, "edit.copy", copy_params()), state);
  // Comes after the copy, which has to read the block's workbook; the paste request names only a
  // cell, not a workbook.
  engine.new_workbook();
  const JsonValue at = params(R"({"at": "B2"})");
  for (auto _ : state) must(dispatch_command(engine, "edit.paste", at), state);
}
BENCHMARK(BM_PasteIntoAnotherWorkbook100k)->Unit(benchmark::kMillisecond);

void BM_CutAndMove100k(benchmark::State& state) {
  Engine engine = engine_with_block();
  const JsonValue back = params(R"({"range": "A2001:CV3000"})");
  const JsonValue to_far = params(R"({"at": "A2001"})");
  const JsonValue to_home = params(R"({"at": "A1"})");
  // Tracks where the block sits. The first pass moves it from A1 to A2001, the second moves it
  // back, so each cut finds the full block however many iterations run.
  bool away = false;
  for (auto _ : state) {
    must(dispatch_command(engine, "edit.cut", away ? back : copy_params()), state);
    must(dispatch_command(engine, "edit.paste", away ? to_home : to_far), state);
    away = !away;
  }
}
BENCHMARK(BM_CutAndMove100k)->Unit(benchmark::kMillisecond);

void BM_PasteOutsideText100k(benchmark::State& state) {
  std::string text;
  for (std::uint32_t r = 0; r < kRows; ++r) {
    for (std::uint32_t c = 0; c < kCols; ++c) {
      if (c > 0) text += '\t';
      // Numbers and texts alternate like a chessboard: row 0 begins 0, "text 1", 2, and row 1
      // begins "text 0", 101.
      text += (r + c) % 2 == 0 ? std::to_string(r * kCols + c) : "text " + std::to_string(c);
    }
    text += '\n';
  }
  Engine engine;
  engine.new_workbook();
  JsonValue p = JsonValue::object();
  p.set_ordered("at", "A1");
  p.set_ordered("text", text);
  for (auto _ : state) must(dispatch_command(engine, "edit.paste", p), state);
}
BENCHMARK(BM_PasteOutsideText100k)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace paste_bench
