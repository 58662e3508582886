// Opening a legacy .xls workbook: the values workload (100,000 rows of ten
// numbers with fractions; a BIFF8 sheet holds 65,536 rows, so two sheets of
// 50,000) saved as .xlsx, converted to .xls by LibreOffice when the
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

// The .xls bytes, or empty when LibreOffice cannot make them.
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
    auto xlsx = io::xlsx::write_xlsx_package(wb, io::PackageKind::Xlsx);
    if (!xlsx.ok()) return std::vector<std::uint8_t>{};
    char templ[] = "/tmp/yxo-xls-bench-XXXXXX";
    if (::mkdtemp(templ) == nullptr) return std::vector<std::uint8_t>{};
    const fs::path dir = templ;
    std::ofstream(dir / "values.xlsx", std::ios::binary)
        .write(reinterpret_cast<const char*>(xlsx->data()), static_cast<std::streamsize>(xlsx->size()));
    std::vector<std::uint8_t> out;
    const std::optional<fs::path> soffice = io::oracle::find_on_path("soffice");
    if (soffice && io::oracle::run(*soffice, {"-env:UserInstallation=file://" + (dir / "profile").string(), "--headless", "--convert-to",
                     "xls", "--outdir", dir.string(), (dir / "values.xlsx").string()}) == 0) {
      std::ifstream in(dir / "values.xls", std::ios::binary);
      out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return out;
  }();
  return bytes;
}

void BM_XlsRead1MNumbers(benchmark::State& st) {
  const std::vector<std::uint8_t>& bytes = values_xls();
  if (bytes.empty()) {
    st.SkipWithError("LibreOffice (soffice) could not make the .xls file");
    return;
  }
  bench_memory::reset_peak_resident();
  for (auto _ : st) {
    auto read = io::xls::read_xls_container(bytes);
    if (!read.ok() || read->workbook.sheet_count() != 2 ||
        read->workbook.sheet(0)->cells.len() + read->workbook.sheet(1)->cells.len() != std::uint64_t{kRows} * 10) {
      st.SkipWithError("the .xls file did not read back whole");
      return;
    }
    benchmark::DoNotOptimize(read);
  }
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations()) * kRows * 10);
  st.counters["peak_MiB"] = bench_memory::peak_resident_mib();
}

BENCHMARK(BM_XlsRead1MNumbers)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace xls_open_bench
