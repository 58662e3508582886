// Opening OpenDocument spreadsheets whose tables are mostly repeats, as
// real files are: the cost follows the cells that hold something, not the
// repeat counts. Cases: a value and a million rows of blank full-width
// repeats (one stored cell); a value repeated down a million rows (a
// million stored cells); a value across all 16,384 columns in 61 repeated
// rows (999,424 stored cells); 100,000 plain rows of ten numbers for
// comparison. Items are stored cells (at least 1); peak_MiB is the peak
// resident memory since the package was built, so run one benchmark per
// process (--benchmark_filter) to read a case's own peak.
#include <benchmark/benchmark.h>

#include <string>

#include "io/ods/ods_reader.h"
#include "memory_stats.h"
#include "package/zip/zip_writer.h"

// Private to this file: benchmarks compile together in unity batches.
namespace ods_open_bench {

namespace {

using namespace tabloom;
using namespace bench_memory;

std::string ods_with_rows(const std::string& rows) {
  const std::string content =
      R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
      R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">)"
      R"(<office:body><office:spreadsheet><table:table table:name="Data">)" +
      rows + "</table:table></office:spreadsheet></office:body></office:document-content>";
  package::zip::ZipWriter zip;
  const std::string mime = "application/vnd.oasis.opendocument.spreadsheet";
  if (!zip.add("mimetype", {reinterpret_cast<const std::uint8_t*>(mime.data()), mime.size()}).ok()) return {};
  if (!zip.add("content.xml", {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()}).ok()) return {};
  auto done = zip.finish();
  return done.ok() ? std::string(done->begin(), done->end()) : std::string();
}

const std::string kSeven = R"(<table:table-cell office:value-type="float" office:value="7")";

void open_ods(benchmark::State& st, const std::string& bytes, std::uint64_t cells) {
  reset_peak_resident();
  for (auto _ : st) {
    auto read = io::ods::read_ods_package(bytes);
    if (!read.ok()) {
      st.SkipWithError(read.error().message().c_str());
      return;
    }
    if (read->workbook.sheet(0)->cells.len() != cells) {
      st.SkipWithError("unexpected cell count");
      return;
    }
    benchmark::DoNotOptimize(read->workbook.sheet(0));
  }
  st.SetItemsProcessed(static_cast<std::int64_t>((cells == 0 ? 1 : cells) * st.iterations()));
  st.counters["package_KiB"] = static_cast<double>(bytes.size()) / 1024;
  st.counters["peak_MiB"] = peak_resident_mib();
}

void BM_OdsOpenBlankMillionRowRepeat(benchmark::State& st) {
  static const std::string bytes = ods_with_rows(
      "<table:table-row>" + kSeven +
      R"(/><table:table-cell table:number-columns-repeated="16383"/></table:table-row>)"
      R"(<table:table-row table:number-rows-repeated="1048575"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>)");
  open_ods(st, bytes, 1);
}

void BM_OdsOpenValueMillionRowRepeat(benchmark::State& st) {
  static const std::string bytes = ods_with_rows(
      R"(<table:table-row table:number-rows-repeated="1000000">)" + kSeven +
      R"(/><table:table-cell table:number-columns-repeated="16383"/></table:table-row>)");
  open_ods(st, bytes, 1'000'000);
}

void BM_OdsOpenValueFullWidthRepeat(benchmark::State& st) {
  static const std::string bytes = ods_with_rows(R"(<table:table-row table:number-rows-repeated="61">)" + kSeven +
                                                 R"( table:number-columns-repeated="16384"/></table:table-row>)");
  open_ods(st, bytes, 61u * 16'384);
}

void BM_OdsOpenPlainRows(benchmark::State& st) {
  static const std::string bytes = [] {
    std::string rows;
    rows.reserve(100'000 * 700);
    for (int r = 0; r < 100'000; ++r) {
      rows += "<table:table-row>";
      for (int c = 0; c < 10; ++c)
        rows += R"(<table:table-cell office:value-type="float" office:value=")" + std::to_string(r * 10 + c) +
                R"("><text:p>)" + std::to_string(r * 10 + c) + "</text:p></table:table-cell>";
      rows += "</table:table-row>";
    }
    return ods_with_rows(rows);
  }();
  open_ods(st, bytes, 1'000'000);
}

}  // namespace

BENCHMARK(BM_OdsOpenBlankMillionRowRepeat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdsOpenValueMillionRowRepeat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdsOpenValueFullWidthRepeat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdsOpenPlainRows)->Unit(benchmark::kMillisecond);

}  // namespace ods_open_bench
