// Opening delimited text through file.open with the program's own codecs:
// formula-like fields stay text, the sheet takes the file's name, the
// delimiter is kept for the next save and a cut import says so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/value.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace csv_open_test {
namespace {

namespace fs = std::filesystem;
using core::Value;
using core::json::JsonValue;

// Each test writes raw bytes to a file, opens it with file.open in a local engine, and checks the
// returned JSON and, where cell contents matter, the resulting model. SetUp must run first because
// write() places its files in the temporary directory created there. TearDown removes that
// directory with everything in it.
class CsvOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the trailing X characters in place, so the template has to be a writable
    // string and holds the real name afterwards.
    std::string templ = (fs::temp_directory_path() / "yxo-csv-open-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = fs::canonical(templ);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing.
    fs::remove_all(dir_, ec);
  }
  std::string write(std::string_view name, std::string_view bytes) const {
    const std::string path = (dir_ / name).string();
    // Binary mode preserves \r\n exactly, and the temporary stream closes at the end of the
    // statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static JsonValue open(Engine& engine, const std::string& path) {
    JsonValue params = JsonValue::object();
    params.set("path", JsonValue(path));
    core::Result<JsonValue> r = execute(engine, "file.open", params);
    // A failure is recorded without ending the test; the caller then gets a default JsonValue.
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
    return r.ok() ? r.value() : JsonValue();
  }

 private:
  fs::path dir_;
};

TEST_F(CsvOpenTest, FormulaLikeFieldsOpenAsText) {
  Engine engine;
  const JsonValue result =
      open(engine, write("data.csv", "Item;Qty\r\n=1+1;5\r\n@SUM(A1);12%\r\n\"=HYPERLINK(\"\"x\"\")\";-1\r\n"));
  EXPECT_EQ(core::json::to_string(result),
            R"({"index":0,"sheets":["data"],"title":"data.csv","warnings":[]})");
  const model::Workbook& wb = *engine.active_document()->workbook;
  // No delimiter was passed in the parameters; the semicolon comes from opening the file.
  EXPECT_EQ(wb.csv_delimiter, std::optional<std::uint8_t>(';'));
  const model::Sheet& sheet = *wb.sheet(0);
  struct Case {
    std::uint32_t row, col;
    Value value;
  };
  // Row 0 is the header. Numeric fields are still converted, so 12% becomes 0.12, and the doubled
  // quotes in the last row collapse to single ones.
  const std::vector<Case> cases = {
      {1, 0, Value::text("=1+1")},
      {1, 1, Value::number(5)},
      {2, 0, Value::text("@SUM(A1)")},
      {2, 1, Value::number(0.12)},
      {3, 0, Value::text("=HYPERLINK(\"x\")")},
      {3, 1, Value::number(-1)},
  };
  for (const Case& c : cases) {
    const std::optional<model::CellView> cell = sheet.cell(c.row, c.col);
    ASSERT_TRUE(cell) << c.row << "," << c.col;
    EXPECT_EQ(cell->value(), c.value) << c.row << "," << c.col;
    EXPECT_FALSE(cell->has_formula()) << c.row << "," << c.col;
  }
}

TEST_F(CsvOpenTest, ACutImportReportsItsWarning) {
  Engine engine;
  std::string row;
  // This makes 16,385 filled fields, one more than the 16,384 columns a sheet can hold.
  for (int i = 0; i < 16'385; ++i) row += "x\t";
  const JsonValue result = open(engine, write("wide.tsv", row));
  const JsonValue* warnings = result.find("warnings");
  ASSERT_NE(warnings, nullptr);
  ASSERT_EQ(warnings->items().size(), 1u);
  EXPECT_EQ(warnings->items()[0].as_string(),
            "fields after column 16,384 (XFD) were not imported; a sheet has no more columns");
}

}  // namespace
}  // namespace csv_open_test
}  // namespace tabloom::engine
