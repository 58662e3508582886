// Saving OOXML workbooks, the headline file figures: a sheet of 1,000,000
// numbers (100,000 rows x 10 columns) and a sheet of 500,000 formulas
// (100,000 rows x 5 relative formulas, each with its cached result), a
// sheet of 400,000 formulas filled down four columns (sharing their bodies),
// built
// in the model directly and written as xlsx packages. Items are cells;
// model_MiB is the resident memory the workbook took when it was built and
// save_peak_MiB the growth of the peak resident memory over the save (run
// one benchmark per process, --benchmark_filter, to read a case's own peak);
// the SaveFile cases write into a file, the package made whole first or
// zipped into the file as it is made (Streamed).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "io/xlsx/write/xlsx_writer.h"
#include "memory_stats.h"
#include "model/workbook.h"
#include "package/zip/zip_writer.h"

// Private to this file: benchmarks compile together in unity batches.
namespace xlsx_save_bench {

namespace {

using namespace tabloom;
using namespace bench_memory;

constexpr std::uint32_t kRows = 100'000;

struct BuiltWorkbook {
  model::Workbook workbook;
  double model_mib = 0;
};

const BuiltWorkbook& numbers_workbook() {
  static const BuiltWorkbook built = [] {
    const double before = status_mib("VmRSS:");
    BuiltWorkbook b;
    model::Sheet& sheet = *b.workbook.sheet_mut(0);
    for (std::uint32_t r = 0; r < kRows; ++r) {
      for (std::uint32_t c = 0; c < 10; ++c) {
        sheet.set_cell(r, c, model::Cell::from_value(core::Value::number(r * 10.0 + c + 0.25)));
      }
    }
    b.model_mib = status_mib("VmRSS:") - before;
    return b;
  }();
  return built;
}

// Column A numbers; B..F formulas over the row with their results.
const BuiltWorkbook& formulas_workbook() {
  static const BuiltWorkbook built = [] {
    const double before = status_mib("VmRSS:");
    BuiltWorkbook b;
    model::Sheet& sheet = *b.workbook.sheet_mut(0);
    for (std::uint32_t r = 0; r < kRows; ++r) {
      const std::string n = std::to_string(r + 1);
      const double a = r % 97 + 1;
      sheet.set_cell(r, 0, model::Cell::from_value(core::Value::number(a)));
      const std::pair<std::string, double> formulas[] = {
          {"A" + n + "*2", a * 2},
          {"B" + n + "+A" + n + "/4", a * 2 + a / 4},
          {"IF(A" + n + ">50,C" + n + "-B" + n + ",A" + n + ")", a > 50 ? a / 4 : a},
          {r == 0 ? std::string("D1") : "E" + std::to_string(r) + "+D" + n, 0},
          {"SUM(B" + n + ":E" + n + ")", 0},
      };
      for (std::uint32_t c = 0; c < 5; ++c) {
        model::Cell cell = model::Cell::with_formula(model::SavedFormula::from_text(formulas[c].first));
        cell.value = core::Value::number(formulas[c].second);
        sheet.set_cell(r, c + 1, std::move(cell));
      }
    }
    b.model_mib = status_mib("VmRSS:") - before;
    return b;
  }();
  return built;
}

// Column A numbers; B..E four formulas filled down 100,000 rows, each cell
// sharing its column's body (as a file's shared formulas or a fill give).
const BuiltWorkbook& filled_workbook() {
  static const BuiltWorkbook built = [] {
    const double before = status_mib("VmRSS:");
    BuiltWorkbook b;
    model::Sheet& sheet = *b.workbook.sheet_mut(0);
    const model::SavedFormula anchors[] = {
        model::SavedFormula::from_text("A1*2"), model::SavedFormula::from_text("B1+A1/4"),
        model::SavedFormula::from_text("IF(A1>50,C1-B1,A1)"), model::SavedFormula::from_text("SUM($A$1:D1)")};
    for (std::uint32_t r = 0; r < kRows; ++r) {
      sheet.set_cell(r, 0, model::Cell::from_value(core::Value::number(r % 97 + 1)));
      for (std::uint32_t c = 0; c < 4; ++c) {
        model::Cell cell = model::Cell::with_formula(*anchors[c].moved_by(r, 0));
        cell.value = core::Value::number(r * 0.5);
        sheet.set_cell(r, c + 1, std::move(cell));
      }
    }
    b.model_mib = status_mib("VmRSS:") - before;
    return b;
  }();
  return built;
}

void save(benchmark::State& st, const BuiltWorkbook& built, std::uint64_t cells) {
  const double start = status_mib("VmRSS:");
  reset_peak_resident();
  std::size_t size = 0;
  for (auto _ : st) {
    auto bytes = io::xlsx::write_xlsx_package(built.workbook, io::PackageKind::Xlsx);
    if (!bytes.ok()) {
      st.SkipWithError(bytes.error().message().c_str());
      return;
    }
    size = bytes->size();
    benchmark::DoNotOptimize(bytes->data());
  }
  st.SetItemsProcessed(static_cast<std::int64_t>(cells * st.iterations()));
  st.counters["package_MiB"] = static_cast<double>(size) / (1 << 20);
  st.counters["model_MiB"] = built.model_mib;
  st.counters["save_peak_MiB"] = status_mib("VmHWM:") - start;
}

// Hands the package to an open file as it is zipped.
class FileZipOutput final : public package::zip::ZipOutput {
 public:
  explicit FileZipOutput(std::ofstream& out) : out_(out) {}
  bool write(std::span<const std::uint8_t> bytes) override {
    out_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out_);
  }

 private:
  std::ofstream& out_;
};

// A save into a file: the package made whole as the codec's text, then
// written (`streamed` false), or zipped into the file as it is made.
void save_to_file(benchmark::State& st, const BuiltWorkbook& built, std::uint64_t cells, bool streamed) {
  const std::string path = "/tmp/yxo-xlsx-save-bench-" + std::to_string(::getpid()) + ".xlsx";
  const double start = status_mib("VmRSS:");
  reset_peak_resident();
  for (auto _ : st) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (streamed) {
      FileZipOutput output(out);
      if (auto written = io::xlsx::write_xlsx_package_to(built.workbook, io::PackageKind::Xlsx, output); !written) {
        st.SkipWithError(written.error().message().c_str());
        return;
      }
    } else {
      core::Result<std::string> bytes = io::xlsx::write_xlsx(built.workbook, io::PackageKind::Xlsx);
      if (!bytes.ok()) {
        st.SkipWithError(bytes.error().c_str());
        return;
      }
      out << *bytes;
    }
  }
  std::remove(path.c_str());
  st.SetItemsProcessed(static_cast<std::int64_t>(cells * st.iterations()));
  st.counters["save_peak_MiB"] = status_mib("VmHWM:") - start;
}

void BM_XlsxSaveFile1MNumbers(benchmark::State& st) {
  save_to_file(st, numbers_workbook(), std::uint64_t{kRows} * 10, false);
}
void BM_XlsxSaveFileStreamed1MNumbers(benchmark::State& st) {
  save_to_file(st, numbers_workbook(), std::uint64_t{kRows} * 10, true);
}
void BM_XlsxSaveFile500kFormulas(benchmark::State& st) {
  save_to_file(st, formulas_workbook(), std::uint64_t{kRows} * 5, false);
}
void BM_XlsxSaveFileStreamed500kFormulas(benchmark::State& st) {
  save_to_file(st, formulas_workbook(), std::uint64_t{kRows} * 5, true);
}
BENCHMARK(BM_XlsxSaveFile1MNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxSaveFileStreamed1MNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxSaveFile500kFormulas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxSaveFileStreamed500kFormulas)->Unit(benchmark::kMillisecond);

void BM_XlsxSave1MNumbers(benchmark::State& st) { save(st, numbers_workbook(), std::uint64_t{kRows} * 10); }
void BM_XlsxSave500kFormulas(benchmark::State& st) { save(st, formulas_workbook(), std::uint64_t{kRows} * 5); }

BENCHMARK(BM_XlsxSave1MNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxSave500kFormulas)->Unit(benchmark::kMillisecond);
void BM_XlsxSave400kFilledFormulas(benchmark::State& st) { save(st, filled_workbook(), std::uint64_t{kRows} * 4); }
BENCHMARK(BM_XlsxSave400kFilledFormulas)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace xlsx_save_bench
