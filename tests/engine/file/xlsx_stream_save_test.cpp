// Saving to .xlsx streams the package into the temporary file: the file
// holds the bytes the in-memory writer makes, and a writer that fails part
// way leaves the file that was there, with no temporary file behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../engine_test_util.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "file_cmd_test_util.h"
#include "io/builtin_codecs.h"
#include "io/codecs.h"

namespace tabloom::engine {
namespace xlsx_stream_save_test {
namespace {

namespace fs = std::filesystem;
using core::json::JsonValue;
using file_test_util::run;
using file_test_util::type_into;

// A file that cannot be opened reads as an empty string, so a save that wrote nothing shows up as
// a mismatch in the tests.
std::string slurp_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the start of a package, then fails as a writer would.
core::Status failing_xlsx_write(const model::Workbook&, const io::WriteOptions&, core::json::Sink& sink) {
  // Some bytes go out before the failure, so the save has a partly written package on its hands
  // when the error arrives. The two error texts differ, so the test can tell that the sink took
  // the bytes first.
  if (!sink.write("PK\x03\x04 partial")) return core::make_error("the sink refused");
  return core::make_error("the package could not be made");
}

class XlsxStreamSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "yxo-xlsx-stream-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    // The save's reply is compared with a path built from this directory, so links in the
    // temporary path are resolved first.
    dir_ = fs::canonical(templ);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  JsonValue save_params(const std::string& name) const {
    JsonValue p = JsonValue::object();
    p.set("path", JsonValue((dir_ / name).string()));
    return p;
  }
  // Counts whatever is in the directory, so a temporary file left there by a save would raise the
  // number.
  std::size_t entry_count() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  fs::path dir_;
};

TEST_F(XlsxStreamSaveTest, TheSavedFileHoldsTheInMemoryPackage) {
  io::ScopedFormatCodecsOverride scoped(io::builtin_format_codecs());
  Engine engine;
  engine.new_workbook();
  type_into(engine, "A1", "12.5");
  type_into(engine, "B2", "hello");
  type_into(engine, "C3", "=A1*2");
  // All three extensions are written by the xlsx row; the package kind, taken from the file name,
  // is what tells them apart.
  for (const std::string name : {"book.xlsx", "macro.xlsm", "template.xltx"}) {
    const std::string reply = run(engine, "file.save", save_params(name));
    const std::string file = slurp_file(dir_ / name);
    // The expected bytes come from the row's in-memory `write`, given the same workbook and the
    // kind the name asks for.
    const core::Result<std::string> expected = io::builtin_format_codecs().row("xlsx")->write(
        *engine.active_document()->workbook, {.package = io::package_kind_for_path(name)});
    ASSERT_TRUE(expected.ok()) << expected.error();
    // Compared inside EXPECT_TRUE, so a mismatch prints two sizes instead of two binary packages.
    EXPECT_TRUE(file == *expected) << name << ": " << file.size() << " bytes saved, " << expected->size()
                                   << " expected";
    EXPECT_EQ(reply, R"({"bytes":)" + std::to_string(file.size()) + R"(,"path":)" +
                         core::json::to_string(JsonValue((dir_ / name).string())) + "}");
  }
}

TEST_F(XlsxStreamSaveTest, AWriterFailingPartWayLeavesTheOldFile) {
  io::FormatCodecs codecs = io::builtin_format_codecs();
  // Only the streaming writer is replaced. The in-memory one still works, so the error expected
  // below also shows that the save went through `write_to`.
  codecs.row("xlsx")->write_to = failing_xlsx_write;
  // Declared before the engine, so the override is still in force while the engine is used and
  // destroyed.
  io::ScopedFormatCodecsOverride scoped(codecs);
  Engine engine;
  engine.new_workbook();
  type_into(engine, "A1", "1");
  const fs::path target = dir_ / "kept.xlsx";
  std::ofstream(target, std::ios::binary) << "the old file";
  EXPECT_EQ(run(engine, "file.save", save_params("kept.xlsx")), "the package could not be made");
  EXPECT_EQ(slurp_file(target), "the old file");
  // The old file is the only entry: the partial package is gone.
  EXPECT_EQ(entry_count(), 1u);
}

}  // namespace
}  // namespace xlsx_stream_save_test
}  // namespace tabloom::engine
