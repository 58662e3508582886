// Benchmarks of the worksheet reader on in-memory packages: a sheet of
// 1,000,000 numbers (10 columns x 100,000 rows), one of 500,000 formulas
// (shared groups and plain formulas), one of 1,000,000 inline strings (plain
// texts, and one row in ten of rich runs with their formatting and phonetic
// runs) and one of 900,000 numbers beside 100,000 inline strings, each read
// whole by read_worksheet_part; beside them the parts of the cost: inflating
// the part and parsing its XML, and the floor (inflating and finding each
// tag) of the last. Per-cell cost: 1 / items_per_second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/value.h"

#include "io/xlsx/formula_text.h"
#include "io/xlsx/read_context.h"
#include "io/xlsx/sheet_data.h"
#include "io/xlsx/sheet_reader.h"
#include "model/sheet.h"
#include "package/opc/package.h"
#include "package/xml/element.h"
#include "package/xml/text.h"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

// Private to this file: benchmarks compile together in unity batches.
namespace sheet_reader_bench {

namespace {

using namespace tabloom;

constexpr std::uint32_t kRows = 100'000;
constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<dimension ref=\"A1:J100000\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
    "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>";
constexpr std::string_view kTail = "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                                   "header=\"0.3\" footer=\"0.3\"/></worksheet>";

void open_row(std::string& s, std::uint32_t row, std::uint32_t columns) {
  s += "<row r=\"";
  package::push_decimal_u64(s, row + 1);
  s += "\" spans=\"1:";
  package::push_decimal_u64(s, columns);
  s += "\">";
}

void open_cell(std::string& s, std::uint32_t row, std::uint32_t col) {
  s += "<c r=\"";
  package::push_cell_ref_a1(s, row, col);
  s += "\"";
}

// 10 columns of numbers as spreadsheet programs write them: mostly
// fractions of 15 to 17 digits, some integers. Each cell's value goes to
// `expected`, row-major.
std::string numbers_part(std::vector<core::Value>& expected) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> real(-1e6, 1e6);
  std::string s(kHead);
  for (std::uint32_t row = 0; row < kRows; ++row) {
    open_row(s, row, 10);
    for (std::uint32_t col = 0; col < 10; ++col) {
      open_cell(s, row, col);
      s += "><v>";
      if (col < 3) {
        package::push_decimal_u64(s, row * 10 + col);
        expected.push_back(core::Value::number(static_cast<double>(row * 10 + col)));
      } else {
        const double x = real(rng);
        package::format_xml_number_into(s, x);
        expected.push_back(core::Value::number(x));
      }
      s += "</v></c>";
    }
    s += "</row>";
  }
  s += kTail;
  return s;
}

// 5 formula columns: two shared groups of 1,000 rows each, a plain SUM, a
// plain IF and a shared group with absolute parts; cached values beside them.
std::string formulas_part() {
  std::string s(kHead);
  for (std::uint32_t row = 0; row < kRows; ++row) {
    open_row(s, row, 5);
    const bool master = row % 1000 == 0;
    const std::uint32_t group = row / 1000;
    for (std::uint32_t col = 0; col < 5; ++col) {
      open_cell(s, row, col);
      s += "><f";
      if (col == 0 || col == 1 || col == 4) {
        s += " t=\"shared\" si=\"";
        package::push_decimal_u64(s, group * 3 + (col == 4 ? 2 : col));
        s += "\"";
        if (master) {
          s += col == 0 ? ">F1*2+G1</f>" : col == 1 ? ">A1/(B1+1)</f>" : ">SUM($F$1:F1)</f>";
        } else {
          s += "/>";
        }
      } else if (col == 2) {
        s += ">SUM(F";
        package::push_decimal_u64(s, row + 1);
        s += ":H";
        package::push_decimal_u64(s, row + 1);
        s += ")</f>";
      } else {
        s += ">IF(A";
        package::push_decimal_u64(s, row + 1);
        s += ">0,\"pos\",\"neg\")</f>";
      }
      s += "<v>1</v></c>";
    }
    s += "</row>";
  }
  s += kTail;
  return s;
}

// Inline strings as programs that write them give them: short labels, some
// with spaces kept, letters beyond ASCII and entity references; with
// `numbers`, only the last column holds them and the others numbers. Each
// cell's value goes to `expected`, row-major: the texts of an inline string
// joined, its phonetic runs left out.
std::string inline_strings_part(bool numbers, std::vector<core::Value>& expected) {
  std::mt19937_64 rng(13);
  std::uniform_real_distribution<double> real(-1e6, 1e6);
  std::string s(kHead);
  for (std::uint32_t row = 0; row < kRows; ++row) {
    open_row(s, row, 10);
    for (std::uint32_t col = 0; col < 10; ++col) {
      open_cell(s, row, col);
      if (numbers && col < 9) {
        s += "><v>";
        const double x = real(rng);
        package::format_xml_number_into(s, x);
        expected.push_back(core::Value::number(x));
        s += "</v></c>";
        continue;
      }
      s += " t=\"inlineStr\"><is>";
      const std::uint32_t n = row * 10 + col;
      if (!numbers && row % 10 == 9) {
        s += "<r><rPr><b/><sz val=\"11\"/><color rgb=\"FFFF0000\"/><rFont val=\"Calibri\"/></rPr><t>Total ";
        package::push_decimal_u64(s, n);
        s += "</t></r><r><t xml:space=\"preserve\"> net</t></r><rPh sb=\"0\" eb=\"1\"><t>t</t></rPh>";
        expected.push_back(core::Value::text("Total " + std::to_string(n) + " net"));
      } else if (n % 7 == 3) {
        s += "<t xml:space=\"preserve\">Caf\xc3\xa9 &amp; bar ";
        package::push_decimal_u64(s, n);
        s += " </t>";
        expected.push_back(core::Value::text("Caf\xc3\xa9 & bar " + std::to_string(n) + " "));
      } else {
        s += "<t>item-";
        package::push_decimal_u64(s, n % 5000);
        s += "</t>";
        expected.push_back(core::Value::text("item-" + std::to_string(n % 5000)));
      }
      s += "</is></c>";
    }
    s += "</row>";
  }
  s += kTail;
  return s;
}

struct Workbook {
  std::string bytes;
  std::size_t numbers_bytes = 0;
  std::size_t formulas_bytes = 0;
  std::size_t inline_bytes = 0;
  std::size_t values_bytes = 0;
  // The cells each part's generator wrote, row-major.
  std::vector<core::Value> numbers_cells;
  std::vector<core::Value> inline_cells;
  std::vector<core::Value> values_cells;
};

const Workbook& workbook() {
  static const Workbook book = [] {
    Workbook b;
    const std::string numbers = numbers_part(b.numbers_cells);
    const std::string formulas = formulas_part();
    const std::string inline_strings = inline_strings_part(false, b.inline_cells);
    const std::string values = inline_strings_part(true, b.values_cells);
    b.numbers_bytes = numbers.size();
    b.formulas_bytes = formulas.size();
    b.inline_bytes = inline_strings.size();
    b.values_bytes = values.size();
    package::zip::ZipWriter writer = package::new_zip_writer();
    const auto add = [&](std::string_view name, const std::string& text) {
      (void)package::write_zip_entry(writer, name,
                                     {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    };
    add("xl/worksheets/sheet1.xml", numbers);
    add("xl/worksheets/sheet2.xml", formulas);
    add("xl/worksheets/sheet3.xml", inline_strings);
    add("xl/worksheets/sheet4.xml", values);
    auto bytes = package::finish_zip_writer(writer);
    if (bytes.ok()) b.bytes.assign(bytes->begin(), bytes->end());
    return b;
  }();
  return book;
}

package::Package open_book() {
  const std::string& bytes = workbook().bytes;
  auto opened = package::open_package({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  return std::move(opened).value();
}

// Whether the value read is the one written. Valgrind (read_instructions.py
// counts under it) carries out extended-precision arithmetic in double
// precision, so there a number of more than 15 digits may read one unit in
// the last place off; run natively, every value is exact.
bool reads_as(const core::Value& read, const core::Value& written) {
  if (read == written) return true;
#if __has_include(<valgrind/valgrind.h>)
  if (RUNNING_ON_VALGRIND && read.is_number() && written.is_number())
    return std::nextafter(read.number_value(), written.number_value()) == written.number_value();
#endif
  return false;
}

// The first cell of the sheet that is not the one the generator wrote (10
// columns, row-major), or none.
std::optional<std::string> differing_cell(const model::Sheet& sheet, const std::vector<core::Value>& expected) {
  if (sheet.cells.len() != expected.size()) return "read " + std::to_string(sheet.cells.len()) + " cells";
  std::optional<std::string> differs;
  std::size_t next = 0;
  sheet.cells.for_each_cell_while([&](const model::CellEntry& entry) {
    const std::uint64_t n = std::uint64_t{entry.pos.row} * 10 + entry.pos.col;
    if (n != next || entry.pos.col >= 10 || !reads_as(entry.cell.value(), expected[next]) || entry.cell.has_formula()) {
      differs = "cell " + std::to_string(entry.pos.row + 1) + ":" + std::to_string(entry.pos.col + 1) + " holds \"" +
                entry.cell.value().to_text() + "\" where \"" + expected[next].to_text() + "\" was written";
      return false;
    }
    ++next;
    return true;
  });
  return differs;
}

// Whether the part reads as its generator wrote it; else the benchmark is
// marked failed with the reason, and reports no time. A function of its own, so that instruction counts
// of read_sheet leave it out.
[[gnu::noinline]] bool reads_as_written(benchmark::State& state, std::string_view part,
                                        const std::vector<core::Value>& expected) {
  package::Package package = open_book();
  io::xlsx::WorkbookReadContext context(package);
  auto sheet = io::xlsx::read_worksheet_part(context, part, "Sheet");
  if (!sheet.ok()) {
    state.SkipWithError("read failed");
    return false;
  }
  if (const auto differs = differing_cell(*sheet, expected)) {
    state.SkipWithError(differs->c_str());
    return false;
  }
  return true;
}

// The timed reads (the function read_instructions.py counts).
[[gnu::noinline]] void read_sheet(benchmark::State& state, std::string_view part, std::size_t part_bytes,
                                  std::int64_t cells) {
  for (auto _ : state) {
    package::Package package = open_book();
    io::xlsx::WorkbookReadContext context(package);
    auto sheet = io::xlsx::read_worksheet_part(context, part, "Sheet");
    if (!sheet.ok() || sheet->cells.len() != static_cast<std::uint64_t>(cells)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(sheet);
  }
  state.SetItemsProcessed(state.iterations() * cells);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(part_bytes));
}

// read_sheet, then the check that the part reads as its generator wrote it:
// a read that differs reports no time. Checked after the timed reads, so
// that they start from the heap they would start from without it.
void read_sheet_then_check(benchmark::State& state, std::string_view part, std::size_t part_bytes,
                           const std::vector<core::Value>& expected) {
  read_sheet(state, part, part_bytes, static_cast<std::int64_t>(expected.size()));
  reads_as_written(state, part, expected);
}

void BM_ReadSheetNumbers(benchmark::State& state) {
  read_sheet_then_check(state, "xl/worksheets/sheet1.xml", workbook().numbers_bytes, workbook().numbers_cells);
}
BENCHMARK(BM_ReadSheetNumbers)->Unit(benchmark::kMillisecond);

void BM_ReadSheetFormulas(benchmark::State& state) {
  read_sheet(state, "xl/worksheets/sheet2.xml", workbook().formulas_bytes, 5 * kRows);
}
BENCHMARK(BM_ReadSheetFormulas)->Unit(benchmark::kMillisecond);

void BM_ReadSheetInlineStrings(benchmark::State& state) {
  read_sheet_then_check(state, "xl/worksheets/sheet3.xml", workbook().inline_bytes, workbook().inline_cells);
}
BENCHMARK(BM_ReadSheetInlineStrings)->Unit(benchmark::kMillisecond);

void BM_ReadSheetNumbersAndInlineStrings(benchmark::State& state) {
  read_sheet_then_check(state, "xl/worksheets/sheet4.xml", workbook().values_bytes, workbook().values_cells);
}
BENCHMARK(BM_ReadSheetNumbersAndInlineStrings)->Unit(benchmark::kMillisecond);

// The same sheet with the part inflated whole first and its text parsed in
// memory, as before parts were streamed: against BM_ReadSheetNumbers.
void read_sheet_whole_part(benchmark::State& state, std::string_view part, std::size_t part_bytes,
                           std::int64_t cells) {
  for (auto _ : state) {
    package::Package package = open_book();
    io::xlsx::WorkbookReadContext context(package);
    auto bytes = package::read_package_part_default(package, part);
    if (!bytes.ok() || !bytes->has_value()) state.SkipWithError("inflate failed");
    model::Sheet sheet = model::Sheet::new_named("Sheet");
    io::xlsx::SheetDataState data;
    const std::string_view text(reinterpret_cast<const char*>((*bytes)->data()), (*bytes)->size());
    auto root = io::xlsx::read_sheet_xml(context, text, sheet, data);
    if (!root.ok() || sheet.cells.len() != static_cast<std::uint64_t>(cells)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(sheet);
  }
  state.SetItemsProcessed(state.iterations() * cells);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(part_bytes));
}

void BM_ReadSheetNumbersWholePart(benchmark::State& state) {
  read_sheet_whole_part(state, "xl/worksheets/sheet1.xml", workbook().numbers_bytes, 10 * kRows);
}
BENCHMARK(BM_ReadSheetNumbersWholePart)->Unit(benchmark::kMillisecond);

void BM_ReadSheetFormulasWholePart(benchmark::State& state) {
  read_sheet_whole_part(state, "xl/worksheets/sheet2.xml", workbook().formulas_bytes, 5 * kRows);
}
BENCHMARK(BM_ReadSheetFormulasWholePart)->Unit(benchmark::kMillisecond);

// The share of inflating the part.
void BM_InflateNumbersPart(benchmark::State& state) {
  for (auto _ : state) {
    package::Package package = open_book();
    auto bytes = package::read_package_part_default(package, "xl/worksheets/sheet1.xml");
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(workbook().numbers_bytes));
}
BENCHMARK(BM_InflateNumbersPart)->Unit(benchmark::kMillisecond);

// The floor of reading a part: inflating it and looking once at each of
// its tags, against BM_ReadSheetNumbersAndInlineStrings (values_1m's shape).
void BM_FloorNumbersAndInlineStrings(benchmark::State& state) {
  for (auto _ : state) {
    package::Package package = open_book();
    auto bytes = package::read_package_part_default(package, "xl/worksheets/sheet4.xml");
    if (!bytes.ok() || !bytes->has_value()) state.SkipWithError("inflate failed");
    const std::string_view text(reinterpret_cast<const char*>((*bytes)->data()), (*bytes)->size());
    std::size_t tags = 0;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) ++tags;
    benchmark::DoNotOptimize(tags);
  }
  state.SetItemsProcessed(state.iterations() * 10 * kRows);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(workbook().values_bytes));
}
BENCHMARK(BM_FloorNumbersAndInlineStrings)->Unit(benchmark::kMillisecond);

// The share of parsing the XML with rows streamed to a handler that drops them.
void BM_ParseNumbersPartOnly(benchmark::State& state) {
  package::Package package = open_book();
  auto bytes = package::read_package_part_default(package, "xl/worksheets/sheet1.xml");
  const std::string text((*bytes)->begin(), (*bytes)->end());
  const std::vector<std::string_view> streamed = {"row"};
  const package::XmlElement::Handler drop = [](package::XmlElement) -> package::XlsxResult<void> { return {}; };
  for (auto _ : state) {
    auto root = package::XmlElement::parse_with_limits(text, streamed, drop);
    benchmark::DoNotOptimize(root);
  }
  state.SetItemsProcessed(state.iterations() * 10 * kRows);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseNumbersPartOnly)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace sheet_reader_bench

namespace sheet_reader_bench {
namespace {

// The share of turning one stored formula into a cell formula.
void BM_CellFormulaFromOoxml(benchmark::State& state) {
  for (auto _ : state) {
    auto formula = io::xlsx::cell_formula_from_ooxml("IF(A7>0,\"pos\",\"neg\")", nullptr);
    benchmark::DoNotOptimize(formula);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CellFormulaFromOoxml);

}  // namespace
}  // namespace sheet_reader_bench
