// Workbooks of thousands of sheets, the files scripts/many_sheets.py writes:
// 4,000 sheets whose first holds 100,000 shared-formula cells reading the
// last sheet (no saved results, so the open calculates them), 10,000 sheets
// with 200,000 such cells, and 60,000 sheets of one number. Opened as the
// programs open a file (read, then the calculation on open) and saved as
// .xlsx; the cost must follow the size of the file, not the number of
// sheets times the number of references to them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "calc/state.h"
#include "core/addr.h"
#include "io/xlsx/workbook_reader.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "model/table.h"
#include "package/opc/package.h"

// Private to this file: benchmarks compile together in unity batches.
namespace many_sheets_bench {

namespace {

using namespace tabloom;

const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kDocRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string kPkgRels = "http://schemas.openxmlformats.org/package/2006/relationships";

std::string sheet_xml(const std::string& rows) {
  return "<worksheet xmlns=\"" + kMain + "\"><sheetData>" + rows + "</sheetData></worksheet>";
}

// `sheets` sheets named Sheet1..SheetN; the first holds `cells` shared
// formulas down column A reading the last sheet, the others one number.
std::string many_sheets_package(std::uint32_t sheets, std::uint32_t cells) {
  package::zip::ZipWriter writer = package::new_zip_writer();
  auto add = [&](const std::string& name, const std::string& text) {
    (void)package::write_zip_entry(writer, name,
                                   {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  };
  add("[Content_Types].xml",
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
  add("_rels/.rels", "<Relationships xmlns=\"" + kPkgRels + "\"><Relationship Id=\"rId1\" Type=\"" + kDocRels +
                         "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  std::string book = "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kDocRels + "\"><sheets>";
  std::string rels = "<Relationships xmlns=\"" + kPkgRels + "\">";
  for (std::uint32_t i = 1; i <= sheets; ++i) {
    const std::string n = std::to_string(i);
    book += "<sheet name=\"Sheet" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kDocRels + "/worksheet\" Target=\"worksheets/sheet" + n +
            ".xml\"/>";
  }
  add("xl/workbook.xml", book + "</sheets></workbook>");
  add("xl/_rels/workbook.xml.rels", rels + "</Relationships>");
  const std::string one_cell = sheet_xml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
  for (std::uint32_t i = 1; i <= sheets; ++i) {
    std::string body = one_cell;
    if (i == 1 && cells > 0) {
      std::string rows = "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A" + std::to_string(cells) +
                         "\" si=\"0\">'Sheet" + std::to_string(sheets) + "'!A1+1</f></c></row>";
      for (std::uint32_t r = 2; r <= cells; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><f t=\"shared\" si=\"0\"/></c></row>";
      }
      body = sheet_xml(rows);
    }
    add("xl/worksheets/sheet" + std::to_string(i) + ".xml", body);
  }
  auto bytes = package::finish_zip_writer(writer);
  return bytes.ok() ? std::string(bytes->begin(), bytes->end()) : std::string();
}

std::optional<model::Workbook> opened(const std::string& bytes, benchmark::State& st) {
  const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  auto read = io::xlsx::read_xlsx_package(span, nullptr);
  if (!read.ok()) {
    st.SkipWithError(read.error().message().c_str());
    return std::nullopt;
  }
  calc::CalcState state;
  state.recalc_on_open(read->workbook);
  return std::move(read->workbook);
}

void open_many(benchmark::State& st, std::uint32_t sheets, std::uint32_t cells) {
  const std::string bytes = many_sheets_package(sheets, cells);
  for (auto _ : st) {
    std::optional<model::Workbook> workbook = opened(bytes, st);
    if (!workbook) return;
    benchmark::DoNotOptimize(workbook->sheet(0));
  }
  st.counters["package_MiB"] = static_cast<double>(bytes.size()) / (1 << 20);
}

void save_many(benchmark::State& st, std::uint32_t sheets, std::uint32_t cells) {
  std::optional<model::Workbook> workbook = opened(many_sheets_package(sheets, cells), st);
  if (!workbook) return;
  for (auto _ : st) {
    auto bytes = io::xlsx::write_xlsx_package(*workbook, io::PackageKind::Xlsx);
    if (!bytes.ok()) {
      st.SkipWithError(bytes.error().message().c_str());
      return;
    }
    benchmark::DoNotOptimize(bytes->data());
  }
}

// Every sheet holds a table of the same name: each save names them all
// anew across the workbook, which must cost one pass, not one per sheet.
void BM_SaveSheetsEachWithATable(benchmark::State& st) {
  const auto sheets = static_cast<std::uint32_t>(st.range(0));
  std::optional<model::Workbook> workbook = opened(many_sheets_package(sheets, 0), st);
  if (!workbook) return;
  for (std::size_t i = 0; i < workbook->sheet_count(); ++i) {
    model::Table table;
    table.name = "Data";
    table.range = core::RangeRef::make(0, 0, 1, 0);
    workbook->sheet_mut(i)->tables.push_back(std::move(table));
  }
  for (auto _ : st) {
    auto bytes = io::xlsx::write_xlsx_package(*workbook, io::PackageKind::Xlsx);
    if (!bytes.ok()) {
      st.SkipWithError(bytes.error().message().c_str());
      return;
    }
    benchmark::DoNotOptimize(bytes->data());
  }
}
BENCHMARK(BM_SaveSheetsEachWithATable)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Open4000SheetsOfFormulasReadingTheLast(benchmark::State& st) { open_many(st, 4000, 100'000); }
void BM_Open10000SheetsOfFormulasReadingTheLast(benchmark::State& st) { open_many(st, 10'000, 200'000); }
void BM_Open60000OneCellSheets(benchmark::State& st) { open_many(st, 60'000, 0); }
void BM_Save4000SheetsOfFormulas(benchmark::State& st) { save_many(st, 4000, 100'000); }
void BM_Save60000OneCellSheets(benchmark::State& st) { save_many(st, 60'000, 0); }
BENCHMARK(BM_Open4000SheetsOfFormulasReadingTheLast)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Open10000SheetsOfFormulasReadingTheLast)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Open60000OneCellSheets)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Save4000SheetsOfFormulas)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Save60000OneCellSheets)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

}  // namespace many_sheets_bench
