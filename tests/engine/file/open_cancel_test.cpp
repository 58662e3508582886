// A cancelled open of a large .xls, .xlsb or .ods file: the host raises the
// stop flag of its progress sink from another thread while the worker's
// `file.open` reads, as the desktop's open does, and the reader gives up at
// its next row or record instead of reading on to the end of the file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../io/ods/ods_test_util.h"
#include "../../io/xls/xls_test_util.h"
#include "../../io/xlsb/xlsb_test_util.h"
#include "core/json.h"
#include "core/value.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/progress.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace open_cancel_test {
namespace {

namespace fs = std::filesystem;
using core::json::JsonValue;

constexpr std::uint32_t kRows = 3000;
// The poll at which the host raises the flag: well inside the sheet's rows.
constexpr std::uint64_t kRaiseAt = 400;

std::string xls_file() {
  namespace x = io::xls::testing;
  x::Bytes cells;
  for (std::uint32_t r = 0; r < kRows; ++r) {
    const x::Bytes one = x::number(static_cast<std::uint16_t>(r), 0, r + 1);
    cells.insert(cells.end(), one.begin(), one.end());
  }
  const x::Bytes file = x::container(x::workbook_stream({}, {{"Data", cells}}));
  return std::string(file.begin(), file.end());
}

std::string xlsb_file() {
  namespace x = io::xlsb::test_util;
  std::vector<x::Rec> data;
  for (std::uint32_t r = 0; r < kRows; ++r) {
    data.push_back({0, x::row_header(r)});
    data.push_back({5, x::cell(0, x::f64_bytes(r + 1))});
  }
  return x::xlsb_package({{"Data", x::worksheet(data)}});
}

std::string ods_file() {
  namespace o = io::ods::test_util;
  std::string rows;
  for (std::uint32_t r = 0; r < kRows; ++r) {
    rows += R"(<table:table-row><table:table-cell office:value-type="float" office:value=")" +
            std::to_string(r + 1) + R"("/></table:table-row>)";
  }
  return o::ods_package(o::content_doc(o::table("Data", rows)));
}

// The host's stop flag, the one the desktop's open job hands the worker's
// engine, seen through a sink that counts the readers' polls. At poll
// `raise_at` the worker waits until the host thread has raised the flag, so
// the cancel lands at a known point of the read.
class HostCancel final : public ProgressSink {
 public:
  explicit HostCancel(std::uint64_t raise_at) : raise_at_(raise_at) {}

  void report(std::uint64_t, std::uint64_t, std::string_view) override {}
  bool stop_requested() const override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (++polls_ == raise_at_) {
      reached_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return raised_; });
    }
    return flag_.stop_requested();
  }

  // On the host thread: waits for the poll (or the end of the read), raises
  // the flag there, and says whether the poll was reached.
  bool cancel_at_the_poll() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return reached_ || finished_; });
    flag_.request_stop();
    raised_ = true;
    changed_.notify_all();
    return reached_;
  }
  void finish() {
    const std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    changed_.notify_all();
  }
  std::uint64_t polls() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return polls_;
  }

 private:
  StopFlagSink flag_;
  std::uint64_t raise_at_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable std::uint64_t polls_ = 0;
  mutable bool reached_ = false;
  bool raised_ = false;
  bool finished_ = false;
};

class OpenCancel : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "yxo-open-cancel-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static JsonValue path_params(const std::string& path) {
    JsonValue p = JsonValue::object();
    p.set("path", JsonValue(path));
    return p;
  }

  fs::path dir_;
};

struct Case {
  const char* name;
  std::string (*build)();
};
const Case kCases[] = {{"large.xls", xls_file}, {"large.xlsb", xlsb_file}, {"large.ods", ods_file}};

TEST_F(OpenCancel, AnUncancelledReadAsksBeforeEveryRow) {
  for (const Case& c : kCases) {
    const std::string path = write(c.name, c.build());
    Engine engine;
    auto sink = std::make_shared<HostCancel>(0);
    engine.progress = sink;
    const core::Result<JsonValue> opened = execute(engine, "file.open", path_params(path));
    ASSERT_TRUE(opened.ok()) << c.name << ": " << opened.error();
    const model::Sheet* sheet = engine.active_document()->workbook->sheet(0);
    ASSERT_NE(sheet, nullptr) << c.name;
    EXPECT_EQ(sheet->value_at(kRows - 1, 0), core::Value::number(kRows)) << c.name;
    EXPECT_GE(sink->polls(), kRows) << c.name << " is read without asking whether to stop";
  }
}

TEST_F(OpenCancel, TheFlagRaisedFromAnotherThreadEndsTheReadAtTheNextRow) {
  for (const Case& c : kCases) {
    const std::string path = write(c.name, c.build());
    Engine engine;
    const std::size_t documents = engine.documents().size();
    auto sink = std::make_shared<HostCancel>(kRaiseAt);
    engine.progress = sink;
    core::Result<JsonValue> answer = core::make_error(std::string("not run"));
    std::thread worker([&] {
      answer = execute(engine, "file.open", path_params(path));
      sink->finish();
    });
    const bool reached = sink->cancel_at_the_poll();
    worker.join();
    EXPECT_TRUE(reached) << c.name << " was read to its end without asking " << kRaiseAt << " times";
    ASSERT_FALSE(answer.ok()) << c.name;
    EXPECT_EQ(answer.error(), "The open was cancelled; the file was not opened.") << c.name;
    // The reader stops at the poll that saw the flag; the command asks once more.
    EXPECT_LE(sink->polls(), kRaiseAt + 2) << c.name << " read on after the cancel";
    EXPECT_EQ(engine.documents().size(), documents) << c.name;
  }
}

}  // namespace
}  // namespace open_cancel_test
}  // namespace tabloom::engine
