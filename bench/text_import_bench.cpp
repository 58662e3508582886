// Importing delimited text into a new sheet (data.fromTextCsv, which fits
// the new columns to their texts through the system fonts' metrics) against
// opening the same text as a workbook: 200,000 rows of a word and a number,
// and 100,000 rows of twelve mixed fields (numbers, many distinct texts,
// dates, percentages, quoted fields with commas, truth values), as
// scripts/cat_times.py writes them. The import should cost at most about
// twice the open. Every import and open is checked against the values the
// text was generated from, and one that reads other cells reports no time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/value.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/file/file_open.h"
#include "engine/file/program_codecs.h"
#include "model/sheet.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace text_import_bench {

namespace {

using tabloom::core::json::JsonValue;
using namespace tabloom::engine;
namespace core = tabloom::core;
namespace model = tabloom::model;

constexpr int kRows = 200'000;

// A delimited text and the values its generator meant, row by row from A1
// (the header's names first), each row `width` wide.
struct GeneratedText {
  std::string text;
  std::uint32_t width = 0;
  std::vector<core::Value> cells;
};

void add_header(GeneratedText& out, std::initializer_list<const char*> names, const char* line_end) {
  bool first = true;
  for (const char* name : names) {
    out.text += first ? "" : ",";
    out.text += name;
    out.cells.push_back(core::Value::text(name));
    first = false;
  }
  out.text += line_end;
  out.width = static_cast<std::uint32_t>(names.size());
}

// The number a field's decimal digits stand for.
core::Value number_of(const std::string& digits) { return core::Value::number(std::strtod(digits.c_str(), nullptr)); }

const GeneratedText& rows_text() {
  static const GeneratedText generated = [] {
    static constexpr const char* kWords[] = {"north", "Southern region", "east", "West coast office", "centre"};
    GeneratedText out;
    add_header(out, {"region", "amount"}, "\n");
    for (int r = 0; r < kRows; ++r) {
      const std::string amount = std::to_string(r * 37 % 100'003) + "." + std::to_string(r % 100);
      out.text += kWords[r % 5];
      out.text += ',';
      out.text += amount + "\n";
      out.cells.push_back(core::Value::text(kWords[r % 5]));
      out.cells.push_back(number_of(amount));
    }
    return out;
  }();
  return generated;
}

constexpr int kMixedRows = 100'000;

// The serial number of a date in the 1900 date system (days since 1899-12-30).
double date_serial(int year, int month, int day) {
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = y / 400;
  const int year_of_era = y - era * 400;
  const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  const int days_since_1970 = era * 146'097 + day_of_era - 719'468;
  return static_cast<double>(days_since_1970 + 25'569);
}

// Twelve fields a row; a fixed sequence of pseudo-random numbers, drawn in
// the fields' order, so that every run and every compiler writes the same text.
const GeneratedText& mixed_text() {
  static const GeneratedText generated = [] {
    static constexpr const char* kWords[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
    static constexpr const char* kCities[] = {"Kyiv", "Lviv", "Odesa", "Paris", "Berlin"};
    std::uint64_t seed = 20261229;
    const auto next = [&seed](std::uint64_t below) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<int>((seed >> 33) % below);
    };
    GeneratedText out;
    add_header(out, {"id", "name", "amount", "ratio", "date", "code", "note", "count", "price", "flag", "city", "total"},
               "\r\n");
    char field[64];
    // Each field is written as the text and kept as the value it stands for.
    const auto put = [&out](const std::string& text, core::Value value) {
      out.text += text;
      out.cells.push_back(std::move(value));
    };
    for (int r = 1; r <= kMixedRows; ++r) {
      put(std::to_string(r) + ",", core::Value::number(r));
      const char* word = kWords[next(8)];
      const std::string name = word + std::to_string(next(1000));
      put(name + ",", core::Value::text(name));
      std::snprintf(field, sizeof field, "%.2f", static_cast<double>(next(10'000'000)) / 100.0);
      put(std::string(field) + ",", number_of(field));
      const int percent = next(100);
      put(std::to_string(percent) + "%,", core::Value::number(percent / 100.0));
      const int month = next(12) + 1;
      const int day = next(28) + 1;
      const int year = 2000 + next(30);
      std::snprintf(field, sizeof field, "%d/%d/%d,", month, day, year);
      put(field, core::Value::number(date_serial(year, month, day)));
      std::snprintf(field, sizeof field, "C%05d", next(100'000));
      put(std::string(field) + ",", core::Value::text(field));
      const std::string note = std::string(kWords[next(8)]) + ", " + kWords[next(8)];
      put("\"" + note + "\",", core::Value::text(note));
      const int count = next(10'000);
      put(std::to_string(count) + ",", core::Value::number(count));
      std::snprintf(field, sizeof field, "%.3f", static_cast<double>(next(100'000)) / 1000.0);
      put(std::string(field) + ",", number_of(field));
      const bool flag = next(2) != 0;
      put(flag ? "TRUE," : "FALSE,", core::Value::boolean(flag));
      const char* city = kCities[next(5)];
      put(std::string(city) + ",", core::Value::text(city));
      std::snprintf(field, sizeof field, "%.6g", static_cast<double>(next(1'000'000'000)));
      put(std::string(field) + "\r\n", number_of(field));
    }
    return out;
  }();
  return generated;
}

// Whether the sheet holds exactly the generated values from A1; else the
// benchmark is marked failed with the first cell that differs, and reports
// no time.
bool holds_as_generated(benchmark::State& state, const model::Sheet* sheet, const GeneratedText& generated) {
  if (sheet == nullptr) {
    state.SkipWithError("no sheet was read");
    return false;
  }
  if (sheet->cells.len() != generated.cells.size()) {
    state.SkipWithError(("read " + std::to_string(sheet->cells.len()) + " cells, not " +
                         std::to_string(generated.cells.size()))
                            .c_str());
    return false;
  }
  std::optional<std::string> differs;
  std::uint64_t next = 0;
  sheet->cells.for_each_cell_while([&](const model::CellEntry& entry) {
    const std::uint64_t n = std::uint64_t{entry.pos.row} * generated.width + entry.pos.col;
    const core::Value& want = generated.cells[next];
    if (n != next || entry.pos.col >= generated.width || !(entry.cell.value() == want) || entry.cell.has_formula()) {
      differs = "row " + std::to_string(entry.pos.row + 1) + ", column " + std::to_string(entry.pos.col + 1) +
                " holds \"" + entry.cell.value().to_text() + "\" where \"" + want.to_text() + "\" was written";
      return false;
    }
    ++next;
    return true;
  });
  if (differs) state.SkipWithError(differs->c_str());
  return !differs;
}

// Each import is checked after it is timed: the new sheet (the active one)
// must hold the generated values.
void import_text(benchmark::State& state, const GeneratedText& generated, int rows) {
  install_program_codecs();
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine;
    engine.new_workbook();
    JsonValue params = JsonValue::object();
    params.set_ordered("text", generated.text);
    state.ResumeTiming();
    CommandResult<JsonValue> done = dispatch_command(engine, "data.fromTextCsv", std::move(params));
    if (!done.ok()) {
      state.SkipWithError(done.error().text().c_str());
      break;
    }
    benchmark::DoNotOptimize(engine);
    state.PauseTiming();
    if (!holds_as_generated(state, engine.active_document()->workbook->active(), generated)) break;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void open_text(benchmark::State& state, const GeneratedText& generated, int rows) {
  install_program_codecs();
  for (auto _ : state) {
    CommandResult<OpenedWorkbook> opened = open_workbook_bytes("rows.csv", generated.text, std::nullopt, false);
    if (!opened.ok()) {
      state.SkipWithError(opened.error().text().c_str());
      break;
    }
    benchmark::DoNotOptimize(opened);
    state.PauseTiming();
    if (!holds_as_generated(state, opened.value().workbook.sheet(0), generated)) break;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_ImportTextIntoNewSheet(benchmark::State& state) { import_text(state, rows_text(), kRows); }
BENCHMARK(BM_ImportTextIntoNewSheet)->Unit(benchmark::kMillisecond);

void BM_OpenSameTextAsWorkbook(benchmark::State& state) { open_text(state, rows_text(), kRows); }
BENCHMARK(BM_OpenSameTextAsWorkbook)->Unit(benchmark::kMillisecond);

void BM_ImportMixedTextIntoNewSheet(benchmark::State& state) { import_text(state, mixed_text(), kMixedRows); }
BENCHMARK(BM_ImportMixedTextIntoNewSheet)->Unit(benchmark::kMillisecond);

void BM_OpenSameMixedTextAsWorkbook(benchmark::State& state) { open_text(state, mixed_text(), kMixedRows); }
BENCHMARK(BM_OpenSameMixedTextAsWorkbook)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace text_import_bench
