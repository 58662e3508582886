// Opening a JSON workbook by path streams its text from the file: the
// workbook, the reply and every refusal are those of the same bytes opened
// whole, whether the name or the content chooses the JSON reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../engine_test_util.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "file_cmd_test_util.h"
#include "io/base64.h"
#include "io/builtin_codecs.h"
#include "io/codecs.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace json_stream_open_test {
namespace {

namespace fs = std::filesystem;
using core::json::JsonValue;
using file_test_util::run;

// Counts the streamed reads, so a test knows which path an open took.
int g_streamed_reads = 0;
core::Result<io::ImportedWorkbook> counting_streamed_read(core::json::ChunkReader& text) {
  ++g_streamed_reads;
  return io::builtin_format_codecs().row("json")->read_streamed(text);
}

// A workbook whose JSON text spans many read chunks: texts with escapes and
// non-ASCII letters, numbers, booleans and shared formulas on two sheets.
std::string big_workbook_text() {
  model::Workbook wb = model::Workbook::without_sheets();
  const model::FormulaRef shared =
      std::make_shared<const model::SavedFormula>(model::SavedFormula::from_text("=A1*2+LEN(B1)"));
  for (int s = 0; s < 2; ++s) {
    model::Sheet sheet = model::Sheet::new_named("Data " + std::to_string(s + 1));
    for (std::uint32_t r = 0; r < 3000; ++r) {
      for (std::uint32_t c = 0; c < 4; ++c) {
        model::Cell cell;
        if (c == 0) cell.value = core::Value::number(r * 1.5 - 7);
        if (c == 1) cell.value = core::Value::text("naïve \"row\" " + std::to_string(r) + "\n\tend");
        if (c == 2) cell.value = core::Value::boolean(r % 3 == 0);
        if (c == 3) {
          cell.formula = shared;
          cell.value = core::Value::number(r);
        }
        sheet.set_cell(r, c, std::move(cell));
      }
    }
    wb.push_sheet(std::move(sheet));
  }
  return wb.to_json_bytes();
}

class JsonStreamOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "yxo-json-stream-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = fs::canonical(templ);
    codecs_ = io::builtin_format_codecs();
    codecs_.row("json")->read_streamed = counting_streamed_read;
    g_streamed_reads = 0;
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
  // The same bytes opened whole, under the same name.
  static JsonValue whole_params(const std::string& name, const std::string& bytes) {
    JsonValue p = JsonValue::object();
    p.set("base64", JsonValue(io::encode_base64(bytes)));
    p.set("name", JsonValue(name));
    return p;
  }
  static JsonValue path_params(const std::string& path) {
    JsonValue p = JsonValue::object();
    p.set("path", JsonValue(path));
    return p;
  }

  fs::path dir_;
  io::FormatCodecs codecs_;
};

TEST_F(JsonStreamOpenTest, AStreamedOpenGivesTheWorkbookOfTheWholeRead) {
  io::ScopedFormatCodecsOverride scoped(codecs_);
  const std::string bytes = big_workbook_text();
  ASSERT_GT(bytes.size(), 4 * core::json::kTextChunkBytes);
  for (const std::string name : {"big.json", "big.xlsx", "big"}) {
    const std::string path = write(name, bytes);
    Engine streamed;
    Engine whole;
    g_streamed_reads = 0;
    const std::string by_path = run(streamed, "file.open", path_params(path));
    EXPECT_EQ(g_streamed_reads, 1) << name;
    EXPECT_EQ(by_path, run(whole, "file.open", whole_params(path, bytes))) << name;
    EXPECT_EQ(g_streamed_reads, 1) << name;
    ASSERT_EQ(streamed.documents().size(), 1u) << by_path;
    EXPECT_EQ(streamed.active_document()->workbook->to_json_bytes(),
              whole.active_document()->workbook->to_json_bytes())
        << name;
    EXPECT_EQ(streamed.active_document()->path, std::optional<std::string>(path));
  }
}

TEST_F(JsonStreamOpenTest, RefusalsAndRepairsAreThoseOfTheWholeRead) {
  io::ScopedFormatCodecsOverride scoped(codecs_);
  std::string late_error = big_workbook_text();
  late_error.insert(late_error.size() - 200, "#");
  std::string damaged_array = big_workbook_text();
  // The first number cell becomes an array of two rows and two columns holding one item.
  const std::size_t tag = damaged_array.find(R"("t": "Number")");
  ASSERT_NE(tag, std::string::npos);
  const std::size_t value = damaged_array.find(R"("v": )", tag) + 5;
  const std::size_t line_end = damaged_array.find('\n', value);
  damaged_array.replace(value, line_end - value, R"({"rows": 2, "cols": 2, "data": [1]})");
  damaged_array.replace(tag, 13, R"("t": "Array")");
  const std::pair<std::string, std::string> cases[] = {
      {"late.json", late_error},
      {"late.xlsx", late_error},
      {"empty.json", ""},
      {"damaged.json", damaged_array},
  };
  for (const auto& [name, bytes] : cases) {
    const std::string path = write(name, bytes);
    Engine streamed;
    Engine whole;
    const std::string by_path = run(streamed, "file.open", path_params(path));
    EXPECT_EQ(by_path, run(whole, "file.open", whole_params(path, bytes))) << name;
    EXPECT_EQ(streamed.documents().size(), whole.documents().size()) << name;
  }
}

}  // namespace
}  // namespace json_stream_open_test
}  // namespace tabloom::engine
