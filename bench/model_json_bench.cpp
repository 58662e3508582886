// Benchmarks of the JSON workbook file: writing and reading a workbook of
// 1,000,000 cells (numbers, texts, booleans and formulas over four sheets),
// whole or streamed in chunks, and opened from a file (read whole, then
// parsed; or parsed as it streams in), and the peer workloads' texts read
// as they stream in, reported in bytes per second of JSON text.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "core/json.h"
#include "model/workbook.h"
#include "platform/fd_file.h"

// Private to this file: benchmarks compile together in unity batches.
namespace model_json_bench {

namespace {

using namespace tabloom;

constexpr std::uint32_t kRowsPerSheet = 12500;
constexpr std::uint32_t kCols = 20;
constexpr int kSheets = 4;  // 4 x 12,500 x 20 = 1,000,000 cells

const model::Workbook& big_workbook() {
  static const model::Workbook wb = [] {
    model::Workbook w = model::Workbook::without_sheets();
    const model::FormulaRef shared =
        std::make_shared<const model::SavedFormula>(model::SavedFormula::from_text("=SUM(A1:C1)*2"));
    for (int s = 0; s < kSheets; ++s) {
      model::Sheet sheet = model::Sheet::new_named("Sheet" + std::to_string(s + 1));
      for (std::uint32_t r = 0; r < kRowsPerSheet; ++r) {
        for (std::uint32_t c = 0; c < kCols; ++c) {
          model::Cell cell;
          switch ((r + c) % 5) {
            case 0:
              cell.value = core::Value::text("item " + std::to_string(r));
              break;
            case 1:
              cell.value = core::Value::boolean(r % 2 == 0);
              break;
            case 2:
              cell.formula = shared;
              cell.value = core::Value::number(r * 0.5);
              break;
            default:
              cell.value = core::Value::number(r * 1.25 + c);
          }
          cell.style = c % 3;
          sheet.set_cell(r, c, std::move(cell));
        }
      }
      w.push_sheet(std::move(sheet));
    }
    return w;
  }();
  return wb;
}

const std::string& big_text() {
  static const std::string text = big_workbook().to_json_bytes();
  return text;
}

void BM_WorkbookJsonWrite(benchmark::State& state) {
  const model::Workbook& wb = big_workbook();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = wb.to_json_bytes();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["cells"] = static_cast<double>(kSheets) * kRowsPerSheet * kCols;
}
BENCHMARK(BM_WorkbookJsonWrite)->Unit(benchmark::kMillisecond);

// Counts what it is handed, as a file would take it, so that only the
// writer's own work and its chunk buffer are measured.
class CountingSink final : public core::json::Sink {
 public:
  bool write(std::string_view bytes) override {
    bytes_ += bytes.size();
    benchmark::DoNotOptimize(bytes.data());
    return true;
  }
  std::size_t bytes() const { return bytes_; }

 private:
  std::size_t bytes_ = 0;
};

void BM_WorkbookJsonWriteStreamed(benchmark::State& state) {
  const model::Workbook& wb = big_workbook();
  std::size_t bytes = 0;
  for (auto _ : state) {
    CountingSink sink;
    if (!wb.write_json_to(sink)) {
      state.SkipWithError("the sink refused a chunk");
      break;
    }
    bytes = sink.bytes();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["cells"] = static_cast<double>(kSheets) * kRowsPerSheet * kCols;
}
BENCHMARK(BM_WorkbookJsonWriteStreamed)->Unit(benchmark::kMillisecond);

// Reads the big text `state.iterations()` times through `read`.
template <class Read>
void read_benchmark(benchmark::State& state, Read read) {
  const std::string& text = big_text();
  for (auto _ : state) {
    auto wb = read(text);
    if (!wb.ok()) {
      state.SkipWithError(wb.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(wb->sheets.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["cells"] = static_cast<double>(kSheets) * kRowsPerSheet * kCols;
}

void BM_WorkbookJsonRead(benchmark::State& state) {
  read_benchmark(state, [](const std::string& text) { return model::Workbook::from_json_bytes(text); });
}
BENCHMARK(BM_WorkbookJsonRead)->Unit(benchmark::kMillisecond);

// Hands the text out in chunks, as a file would, so that the streaming
// reader's refills are measured with the parse.
class ChunkedText final : public core::json::ChunkReader {
 public:
  explicit ChunkedText(std::string_view text) : text_(text) {}
  std::size_t read(char* buffer, std::size_t capacity) override {
    const std::size_t n = std::min(capacity, text_.size() - at_);
    std::memcpy(buffer, text_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

void BM_WorkbookJsonReadStreamed(benchmark::State& state) {
  read_benchmark(state, [](const std::string& text) {
    ChunkedText chunks(text);
    return core::json::read_document(chunks, [](core::json::Source& src) { return model::Workbook::read_json(src); });
  });
}
BENCHMARK(BM_WorkbookJsonReadStreamed)->Unit(benchmark::kMillisecond);

// The numbers and rows-of-formulas workloads of the comparison with other
// programs (bench/peer_workloads), as their JSON text: 1,100,000 numbers in
// 100,000 rows of 11; 100,000 rows of four numbers and four filled formulas.
const std::string& peer_text(bool formulas) {
  static const auto make = [](bool with_formulas) {
    model::Workbook w = model::Workbook::without_sheets();
    model::Sheet sheet = model::Sheet::new_named("Sheet1");
    for (std::uint32_t r = 0; r < 100000; ++r) {
      if (!with_formulas) {
        for (std::uint32_t c = 0; c < 11; ++c) sheet.set_cell(r, c, model::Cell::from_value(core::Value::number(r * 11.0 + c + 0.5)));
        continue;
      }
      for (std::uint32_t c = 0; c < 4; ++c)
        sheet.set_cell(r, c, model::Cell::from_value(core::Value::number((r % 97) + c * 1.5)));
      const std::string n = std::to_string(r + 1);
      const std::string texts[4] = {"=A" + n + "+B" + n, "=C" + n + "*D" + n, "=E" + n + "-F" + n,
                                    "=IF(G" + n + ">0,G" + n + ",-G" + n + ")"};
      for (std::uint32_t c = 0; c < 4; ++c) sheet.set_cell(r, 4 + c, model::Cell::with_formula(model::SavedFormula::from_text(texts[c])));
    }
    w.push_sheet(std::move(sheet));
    return w.to_json_bytes();
  };
  static const std::string numbers = make(false);
  static const std::string rows_of_formulas = make(true);
  return formulas ? rows_of_formulas : numbers;
}

// Reads a peer workload's text streamed in chunks, as `convert` opens it.
void BM_PeerWorkloadJsonReadStreamed(benchmark::State& state) {
  const std::string& text = peer_text(state.range(0) != 0);
  for (auto _ : state) {
    ChunkedText chunks(text);
    auto wb = core::json::read_document(chunks, [](core::json::Source& src) { return model::Workbook::read_json(src); });
    if (!wb.ok()) {
      state.SkipWithError(wb.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(wb->sheets.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetLabel(state.range(0) != 0 ? "rows_of_formulas" : "numbers");
}
BENCHMARK(BM_PeerWorkloadJsonReadStreamed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same texts streamed and skipped whole: the tokenizer's share of the
// read, which no change of how cells are stored can go below.
void BM_PeerWorkloadJsonSkipStreamed(benchmark::State& state) {
  const std::string& text = peer_text(state.range(0) != 0);
  for (auto _ : state) {
    ChunkedText chunks(text);
    core::json::TextSource src(chunks);
    const core::Status skipped = src.skip_value();
    if (!skipped.ok()) {
      state.SkipWithError(skipped.error().c_str());
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetLabel(state.range(0) != 0 ? "rows_of_formulas" : "numbers");
}
BENCHMARK(BM_PeerWorkloadJsonSkipStreamed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The big text as a file, written once and removed when the program ends.
struct BenchFile {
  std::string path;
  ~BenchFile() { std::remove(path.c_str()); }
};

const std::string& big_file() {
  static const BenchFile file{"/tmp/yxo-model-json-bench-" + std::to_string(::getpid()) + ".json"};
  static const bool written = static_cast<bool>(std::ofstream(file.path, std::ios::binary) << big_text());
  (void)written;
  return file.path;
}

// Hands a file's bytes out as the open of a JSON workbook reads them.
class FileChunks final : public core::json::ChunkReader {
 public:
  explicit FileChunks(const platform::FileHandle& file) : file_(file) {}
  std::size_t read(char* buffer, std::size_t capacity) override {
    return platform::read_chunk(file_, buffer, capacity).count;
  }

 private:
  const platform::FileHandle& file_;
};

// Opening the file: read whole and then parsed, or parsed as it streams in.
void BM_WorkbookJsonOpenFile(benchmark::State& state) {
  read_benchmark(state, [](const std::string&) -> core::Result<model::Workbook> {
    platform::OpenOutcome opened = platform::open_for_read(big_file());
    platform::ReadOutcome bytes = platform::read_at_most(opened.handle, UINT64_MAX, big_text().size());
    return model::Workbook::from_json_bytes(bytes.bytes);
  });
}
BENCHMARK(BM_WorkbookJsonOpenFile)->Unit(benchmark::kMillisecond);

void BM_WorkbookJsonOpenFileStreamed(benchmark::State& state) {
  read_benchmark(state, [](const std::string&) -> core::Result<model::Workbook> {
    platform::OpenOutcome opened = platform::open_for_read(big_file());
    FileChunks chunks(opened.handle);
    return core::json::read_document(chunks, [](core::json::Source& src) { return model::Workbook::read_json(src); });
  });
}
BENCHMARK(BM_WorkbookJsonOpenFileStreamed)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace model_json_bench
