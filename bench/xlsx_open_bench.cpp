// Opening OOXML workbooks, the headline file figures: a sheet of 1,000,000
// numbers (100,000 rows x 10 columns) read and then calculated, and a sheet
// of 500,000 formulas (shared-formula blocks and plain formulas, with their
// saved results) read and fully recalculated. The packages are built in
// memory once, deflated as real files are. Items are cells; peak_MiB is
// the process's peak resident memory since the package was built (the
// package's own bytes included), so run one benchmark per process
// (--benchmark_filter) to read a case's own peak.
#include <benchmark/benchmark.h>

#include <array>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "calc/state.h"
#include "core/addr.h"
#include "core/value.h"
#include "io/xlsx/workbook_reader.h"
#include "model/workbook.h"
#include "package/opc/package.h"
#include "memory_stats.h"

// Private to this file: benchmarks compile together in unity batches.
namespace xlsx_open_bench {

namespace {

using namespace tabloom;
using namespace bench_memory;

std::string a1(std::uint32_t row, std::uint32_t col) {
  return core::column_letters(col) + std::to_string(std::uint64_t{row} + 1);
}

// With `shared_strings`, the package has that shared-strings part too.
std::string package_with_sheet(const std::string& sheet_data, const std::string& shared_strings = {}) {
  const std::string rels_head =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  const std::string doc = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const std::pair<std::string, std::string> parts[] = {
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/></Types>)"},
      {"_rels/.rels", rels_head + R"(<Relationship Id="rId1" Type=")" + doc +
                          R"(officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
      {"xl/workbook.xml",
       R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r=")" + doc.substr(0, doc.size() - 1) +
           R"("><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels", rels_head + R"(<Relationship Id="rId1" Type=")" + doc +
                                         R"(worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type=")" +
                                         doc + R"(sharedStrings" Target="sharedStrings.xml"/></Relationships>)"},
      {"xl/sharedStrings.xml", shared_strings},
      {"xl/worksheets/sheet1.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           sheet_data + "</sheetData></worksheet>"},
  };
  package::zip::ZipWriter writer = package::new_zip_writer();
  for (const auto& [name, text] : parts) {
    if (name == "xl/sharedStrings.xml" && text.empty()) continue;
    auto written = package::write_zip_entry(
        writer, name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    if (!written.ok()) return {};
  }
  auto bytes = package::finish_zip_writer(writer);
  return bytes.ok() ? std::string(bytes->begin(), bytes->end()) : std::string();
}

constexpr std::uint32_t kRows = 100'000;

// 100,000 rows of ten numbers with fractions, as a program writes them.
const std::string& numbers_package() {
  static const std::string bytes = [] {
    std::string data;
    data.reserve(std::size_t{kRows} * 260);
    for (std::uint32_t r = 0; r < kRows; ++r) {
      data += "<row r=\"" + std::to_string(r + 1) + "\">";
      for (std::uint32_t c = 0; c < 10; ++c) {
        data += "<c r=\"" + a1(r, c) + "\"><v>" + std::to_string(r * 10 + c) + ".25</v></c>";
      }
      data += "</row>";
    }
    return package_with_sheet(data);
  }();
  return bytes;
}

// Column A numbers; B..F formulas: B and C shared-formula blocks of the
// whole column, D plain relative formulas, E a running total, F a shared
// block over B:E. 500,000 formulas, each with its saved result.
const std::string& formulas_package() {
  static const std::string bytes = [] {
    std::string data;
    data.reserve(std::size_t{kRows} * 420);
    const std::string last = std::to_string(kRows);
    for (std::uint32_t r = 0; r < kRows; ++r) {
      const std::string n = std::to_string(r + 1);
      const double a = r % 97 + 1;
      data += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + std::to_string(r % 97 + 1) + "</v></c>";
      if (r == 0) {
        data += "<c r=\"B1\"><f t=\"shared\" ref=\"B1:B" + last + "\" si=\"0\">A1*2</f><v>" +
                std::to_string(a * 2) + "</v></c>";
        data += "<c r=\"C1\"><f t=\"shared\" ref=\"C1:C" + last + "\" si=\"1\">B1+A1/4</f><v>" +
                std::to_string(a * 2 + a / 4) + "</v></c>";
      } else {
        data += "<c r=\"B" + n + "\"><f t=\"shared\" si=\"0\"/><v>" + std::to_string(a * 2) + "</v></c>";
        data += "<c r=\"C" + n + "\"><f t=\"shared\" si=\"1\"/><v>" + std::to_string(a * 2 + a / 4) + "</v></c>";
      }
      data += "<c r=\"D" + n + "\"><f>IF(A" + n + "&gt;50,C" + n + "-B" + n + ",A" + n + ")</f><v>0</v></c>";
      data += "<c r=\"E" + n + "\"><f>" + (r == 0 ? std::string("D1") : "E" + std::to_string(r) + "+D" + n) +
              "</f><v>0</v></c>";
      if (r == 0) {
        data += "<c r=\"F1\"><f t=\"shared\" ref=\"F1:F" + last + "\" si=\"2\">SUM(B1:E1)</f><v>0</v></c>";
      } else {
        data += "<c r=\"F" + n + "\"><f t=\"shared\" si=\"2\"/><v>0</v></c>";
      }
      data += "</row>";
    }
    return package_with_sheet(data);
  }();
  return bytes;
}

// 100,000 rows of ten texts, either as shared strings (the cells index the
// shared-strings part) or as the same texts inline in the cells; with
// `repeated`, 50,000 distinct texts each met twenty times, else every cell
// a text of its own.
std::string string_of_index(std::uint64_t i) { return "item " + std::to_string(i) + " of the list"; }

std::string strings_package(bool shared, bool repeated) {
  const std::uint64_t distinct = repeated ? 50'000 : std::uint64_t{kRows} * 10;
  std::string data;
  for (std::uint32_t r = 0; r < kRows; ++r) {
    data += "<row r=\"" + std::to_string(r + 1) + "\">";
    for (std::uint32_t c = 0; c < 10; ++c) {
      const std::uint64_t index = (std::uint64_t{r} * 10 + c) % distinct;
      data += "<c r=\"" + a1(r, c) + "\" t=\"";
      data += shared ? "s\"><v>" + std::to_string(index) + "</v></c>"
                     : "inlineStr\"><is><t>" + string_of_index(index) + "</t></is></c>";
    }
    data += "</row>";
  }
  if (!shared) return package_with_sheet(data);
  std::string table = R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
  for (std::uint64_t i = 0; i < distinct; ++i) table += "<si><t>" + string_of_index(i) + "</t></si>";
  table += "</sst>";
  return package_with_sheet(data, table);
}

const std::string& strings_package_of(bool shared, bool repeated) {
  static const std::array<std::string, 4> packages = {strings_package(false, false), strings_package(true, false),
                                                      strings_package(false, true), strings_package(true, true)};
  return packages[(shared ? 1 : 0) + (repeated ? 2 : 0)];
}

// What a package's sheet should hold: the value meant for each cell, its
// position row-major (cells are numbered row * 10 + column), or a message
// for the first cell that differs. None when every cell of the sheet is the
// one the generator wrote and no other cell is there.
using ExpectedValue = std::function<core::Value(std::uint64_t cell)>;

std::optional<std::string> differing_cell(const model::Workbook& workbook, std::uint64_t cells, std::uint32_t width,
                                          const ExpectedValue& expected, bool formulas_beyond_first = false) {
  const model::Sheet* sheet = workbook.sheet(0);
  if (sheet == nullptr) return "no sheet was read";
  if (sheet->cells.len() != cells) return "read " + std::to_string(sheet->cells.len()) + " cells";
  std::optional<std::string> differs;
  std::uint64_t next = 0;
  sheet->cells.for_each_cell_while([&](const model::CellEntry& entry) {
    const std::uint64_t n = std::uint64_t{entry.pos.row} * width + entry.pos.col;
    const core::Value want = expected(next);
    const bool formula_wanted = formulas_beyond_first && entry.pos.col > 0;
    if (n != next || entry.pos.col >= width || !(entry.cell.value() == want) ||
        entry.cell.has_formula() != formula_wanted) {
      differs = "cell " + a1(entry.pos.row, entry.pos.col) + " holds \"" + entry.cell.value().to_text() +
                "\" where \"" + want.to_text() + "\" was written";
      return false;
    }
    ++next;
    return true;
  });
  return differs;
}

// Whether the package reads as the generator wrote it; else the benchmark
// is marked failed with the reason, and reports no time. A function of its own, so that instruction
// counts of open_workbook leave it out.
[[gnu::noinline]] bool reads_as_written(benchmark::State& st, const std::string& bytes, std::uint64_t cells,
                                        std::uint32_t width, const ExpectedValue& expected,
                                        bool formulas_beyond_first = false) {
  auto read = io::xlsx::read_xlsx_package(
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, nullptr);
  if (!read.ok()) {
    st.SkipWithError(read.error().message().c_str());
    return false;
  }
  if (const auto differs = differing_cell(read->workbook, cells, width, expected, formulas_beyond_first)) {
    st.SkipWithError(differs->c_str());
    return false;
  }
  return true;
}

// Reads the package each iteration and, when asked, calculates the workbook
// (the function read_instructions.py counts).
[[gnu::noinline]] void open_workbook(benchmark::State& st, const std::string& bytes, std::uint64_t cells,
                                     bool calculate) {
  const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  reset_peak_resident();
  for (auto _ : st) {
    auto read = io::xlsx::read_xlsx_package(span, nullptr);
    if (!read.ok()) {
      st.SkipWithError(read.error().message().c_str());
      return;
    }
    if (calculate) {
      calc::CalcState state;
      state.recalc_all(read->workbook);
    }
    benchmark::DoNotOptimize(read->workbook.sheet(0));
  }
  st.SetItemsProcessed(static_cast<std::int64_t>(cells * st.iterations()));
  st.counters["package_MiB"] = static_cast<double>(bytes.size()) / (1 << 20);
  st.counters["peak_MiB"] = peak_resident_mib();
}

// The numbers package's cells: r * 10 + c and a quarter.
core::Value number_of_cell(std::uint64_t cell) { return core::Value::number(static_cast<double>(cell) + 0.25); }

// The formulas package's saved values: A holds r % 97 + 1, B twice it, C
// that and a quarter of A, D, E and F zero.
core::Value formulas_value_of_cell(std::uint64_t cell) {
  const std::uint64_t row = cell / 6;
  const double a = static_cast<double>(row % 97 + 1);
  switch (cell % 6) {
    case 0:
      return core::Value::number(a);
    case 1:
      return core::Value::number(std::stod(std::to_string(a * 2)));
    case 2:
      return core::Value::number(std::stod(std::to_string(a * 2 + a / 4)));
    default:
      return core::Value::number(0);
  }
}

// open_workbook, then the check that the package reads as the generator
// wrote it: a read that differs reports no time. Checked after the timed
// reads, so that they start from the heap they would start from without it.
void open_then_check(benchmark::State& st, const std::string& bytes, std::uint64_t cells, bool calculate,
                     std::uint32_t width, const ExpectedValue& expected, bool formulas_beyond_first = false) {
  open_workbook(st, bytes, cells, calculate);
  reads_as_written(st, bytes, cells, width, expected, formulas_beyond_first);
}

void BM_XlsxOpenCalc1MNumbers(benchmark::State& st) {
  open_then_check(st, numbers_package(), kRows * 10, true, 10, number_of_cell);
}
void BM_XlsxRead1MNumbers(benchmark::State& st) {
  open_then_check(st, numbers_package(), kRows * 10, false, 10, number_of_cell);
}
void BM_XlsxOpenCalc500kFormulas(benchmark::State& st) {
  open_then_check(st, formulas_package(), kRows * 6, true, 6, formulas_value_of_cell, true);
}
void BM_XlsxRead500kFormulas(benchmark::State& st) {
  open_then_check(st, formulas_package(), kRows * 6, false, 6, formulas_value_of_cell, true);
}

// Texts as shared strings against the same texts inline, every text its
// own (Unique) or each met twenty times (Repeated): the shared ones should
// cost at most about a third more.
void read_strings(benchmark::State& st, bool shared, bool repeated) {
  const std::uint64_t distinct = repeated ? 50'000 : std::uint64_t{kRows} * 10;
  open_then_check(st, strings_package_of(shared, repeated), kRows * 10, false, 10,
                [distinct](std::uint64_t cell) { return core::Value::text(string_of_index(cell % distinct)); });
}
void BM_XlsxRead1MSharedStringsUnique(benchmark::State& st) { read_strings(st, true, false); }
void BM_XlsxRead1MInlineStringsUnique(benchmark::State& st) { read_strings(st, false, false); }
void BM_XlsxRead1MSharedStringsRepeated(benchmark::State& st) { read_strings(st, true, true); }
void BM_XlsxRead1MInlineStringsRepeated(benchmark::State& st) { read_strings(st, false, true); }

BENCHMARK(BM_XlsxRead1MSharedStringsUnique)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxRead1MInlineStringsUnique)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxRead1MSharedStringsRepeated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxRead1MInlineStringsRepeated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxOpenCalc1MNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxRead1MNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxOpenCalc500kFormulas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxRead500kFormulas)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace xlsx_open_bench
