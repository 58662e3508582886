// Benchmarks of the ZIP layer: opening a generated package with a 30 MB
// worksheet part and inflating that part (every workbook open does this),
// and writing the same parts into a new archive (every save does this).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "package/opc/package.h"

// Private to this file: benchmarks compile together in unity batches.
namespace zip_bench {

namespace {

using namespace tabloom::package;

// Rows of numeric cells as a worksheet writes them, about 30 MB.
const Bytes& sheet_part() {
  static const Bytes bytes = [] {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet><sheetData>";
    std::uint32_t x = 12345;
    for (int r = 1; s.size() < 30'000'000; ++r) {
      s += "<row r=\"" + std::to_string(r) + "\">";
      for (char c = 'A'; c < 'K'; ++c) {
        x = x * 1103515245u + 12345u;
        s += "<c r=\"";
        s += c;
        s += std::to_string(r) + "\" s=\"1\"><v>" + std::to_string((x >> 8) % 1000000) + "." +
             std::to_string(x % 97) + "</v></c>";
      }
      s += "</row>";
    }
    s += "</sheetData></worksheet>";
    return Bytes(s.begin(), s.end());
  }();
  return bytes;
}

Bytes small_part(const char* text) { return Bytes(text, text + std::char_traits<char>::length(text)); }

Bytes write_package() {
  auto writer = new_zip_writer();
  (void)write_zip_entry(writer, "[Content_Types].xml", small_part("<Types/>"));
  (void)write_zip_entry(writer, "xl/workbook.xml", small_part("<workbook/>"));
  (void)write_zip_entry(writer, "xl/worksheets/sheet1.xml", sheet_part());
  return std::move(finish_zip_writer(writer)).value();
}

void BM_ZipOpenAndInflateSheet(benchmark::State& state) {
  static const Bytes archive = write_package();
  for (auto _ : state) {
    auto package = open_package(archive);
    auto part = read_package_part_default(*package, "xl/worksheets/sheet1.xml");
    benchmark::DoNotOptimize(part->value().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sheet_part().size()));
  state.counters["compressed_MB"] = static_cast<double>(archive.size()) / 1e6;
}
BENCHMARK(BM_ZipOpenAndInflateSheet)->Unit(benchmark::kMillisecond);

void BM_ZipWriteSheet(benchmark::State& state) {
  sheet_part();
  for (auto _ : state) {
    Bytes archive = write_package();
    benchmark::DoNotOptimize(archive.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sheet_part().size()));
}
BENCHMARK(BM_ZipWriteSheet)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace zip_bench
