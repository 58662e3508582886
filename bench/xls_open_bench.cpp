// Opening a legacy .xls workbook: the values workload (100,000 rows of ten
// numbers with fractions; a BIFF8 sheet holds 65,536 rows, so two sheets of
// 50,000) and the rows-of-formulas workload (four inputs and four filled
// formulas a row) saved as .xlsx, converted to .xls by LibreOffice when the
// benchmark starts, then read by the .xls reader. Items are cells;
// peak_MiB is the process's peak resident memory since the file was made.
// Skipped when LibreOffice (soffice) is not installed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/io/oracle_programs.h"
#include "io/xls/xls_reader.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "memory_stats.h"
#include "model/workbook.h"


// Private to this file: benchmarks compile together in unity batches.
namespace xls_open_bench {

namespace {

using namespace tabloom;
namespace fs = std::filesystem;

constexpr std::uint32_t kRows = 100'000;
constexpr std::uint32_t kSheetRows = kRows / 2;

// The .xls bytes LibreOffice converts the workbook to, or empty when it
// cannot.
std::vector<std::uint8_t> converted_to_xls(const model::Workbook& wb) {
  auto xlsx = io::xlsx::write_xlsx_package(wb, io::PackageKind::Xlsx);
  if (!xlsx.ok()) return std::vector<std::uint8_t>{};
  char templ[] = "/tmp/yxo-xls-bench-XXXXXX";
  if (::mkdtemp(templ) == nullptr) return std::vector<std::uint8_t>{};
  const fs::path dir = templ;
  std::ofstream(dir / "book.xlsx", std::ios::binary)
      .write(reinterpret_cast<const char*>(xlsx->data()), static_cast<std::streamsize>(xlsx->size()));
  std::vector<std::uint8_t> out;
  const std::optional<fs::path> soffice = io::oracle::find_on_path("soffice");
  if (soffice && io::oracle::run(*soffice, {"-env:UserInstallation=file://" + (dir / "profile").string(), "--headless",
                                            "--convert-to", "xls", "--outdir", dir.string(),
                                            (dir / "book.xlsx").string()}) == 0) {
    std::ifstream in(dir / "book.xls", std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return out;
}

const std::vector<std::uint8_t>& values_xls() {
  static const std::vector<std::uint8_t> bytes = [] {
    model::Workbook wb = model::Workbook::without_sheets();
    for (std::uint32_t half = 0; half < 2; ++half) {
      model::Sheet sheet = model::Sheet::new_named("Data" + std::to_string(half + 1));
      for (std::uint32_t r = 0; r < kSheetRows; ++r)
        for (std::uint32_t c = 0; c < 10; ++c)
          sheet.cells.insert(r, c, model::Cell::from_value(core::Value::number((half * kSheetRows + r) * 10.0 + c + 0.25)));
      wb.push_sheet(std::move(sheet));
    }
    return converted_to_xls(wb);
  }();
  return bytes;
}

// The rows-of-formulas workload in two sheets of 50,000 rows: four inputs
// and four filled formulas a row, 400,000 formulas that LibreOffice stores
// as shared formula groups.
constexpr std::uint32_t kFormulaCols = 4;
const std::vector<std::uint8_t>& formulas_xls() {
  static const std::vector<std::uint8_t> bytes = [] {
    static constexpr const char* kShapes[kFormulaCols] = {"A{r}+B{r}", "C{r}*D{r}", "E{r}-F{r}+1",
                                                          "IF(G{r}>H{r},G{r},H{r})"};
    model::Workbook wb = model::Workbook::without_sheets();
    for (std::uint32_t half = 0; half < 2; ++half) {
      model::Sheet sheet = model::Sheet::new_named("Data" + std::to_string(half + 1));
      for (std::uint32_t r = 0; r < kSheetRows; ++r) {
        for (std::uint32_t c = 0; c < 4; ++c)
          sheet.cells.insert(r, c, model::Cell::from_value(core::Value::number(r * 4.0 + c + 1)));
        for (std::uint32_t f = 0; f < kFormulaCols; ++f) {
          std::string text = kShapes[f];
          for (std::size_t at; (at = text.find("{r}")) != std::string::npos;) text.replace(at, 3, std::to_string(r + 1));
          sheet.cells.insert(r, 4 + f, model::Cell::with_formula(model::SavedFormula::from_text(text)));
        }
      }
      wb.push_sheet(std::move(sheet));
    }
    return converted_to_xls(wb);
  }();
  return bytes;
}

// Reads `bytes` once per iteration; `whole` checks what was read.
template <class Whole>
void read_xls_benchmark(benchmark::State& st, const std::vector<std::uint8_t>& bytes, std::int64_t items,
                        Whole whole) {
  if (bytes.empty()) {
    st.SkipWithError("LibreOffice (soffice) could not make the .xls file");
    return;
  }
  bench_memory::reset_peak_resident();
  for (auto _ : st) {
    auto read = io::xls::read_xls_container(bytes);
    if (!read.ok() || read->workbook.sheet_count() != 2 || !whole(read->workbook)) {
      st.SkipWithError("the .xls file did not read back whole");
      return;
    }
    benchmark::DoNotOptimize(read);
  }
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations()) * items);
  st.counters["peak_MiB"] = bench_memory::peak_resident_mib();
}

void BM_XlsRead1MNumbers(benchmark::State& st) {
  read_xls_benchmark(st, values_xls(), std::int64_t{kRows} * 10, [](const model::Workbook& wb) {
    return wb.sheet(0)->cells.len() + wb.sheet(1)->cells.len() == std::uint64_t{kRows} * 10;
  });
}

BENCHMARK(BM_XlsRead1MNumbers)->Unit(benchmark::kMillisecond);

void BM_XlsRead400kFormulas(benchmark::State& st) {
  read_xls_benchmark(st, formulas_xls(), std::int64_t{kRows} * kFormulaCols, [](const model::Workbook& wb) {
    const auto last = wb.sheet(1)->cell(kSheetRows - 1, 4 + kFormulaCols - 1);
    return last && last->has_formula();
  });
}

BENCHMARK(BM_XlsRead400kFormulas)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace xls_open_bench
