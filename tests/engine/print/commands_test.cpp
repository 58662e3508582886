// The print commands through the executor: export to Base64 or a file,
// print, the preview's page list and the request's parameter errors.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/json.h"
#include "core/value.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "io/base64.h"
#include "model/cell.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace {

using core::json::JsonValue;

double num(const JsonValue* v) { return v && v->is_number() ? v->as_number().u + v->as_number().i + v->as_number().f : -1; }
std::string str(const JsonValue* v) { return v && v->is_string() ? v->as_string() : "<none>"; }

class PrintCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.new_workbook();
    ASSERT_EQ(run("cell.set", R"({"cell": "A1", "input": "Head"})").substr(0, 1), "{");
    ASSERT_EQ(run("cell.set", R"({"cell": "L60", "input": "7"})").substr(0, 1), "{");  // two by two pages
  }
  std::string run(std::string_view id, std::string_view params) {
    auto r = execute(engine, id, core::json::parse(params).value());
    return r.ok() ? core::json::to_string(r.value()) : r.error();
  }
  JsonValue run_json(std::string_view id, std::string_view params) {
    auto parsed = core::json::parse(run(id, params));
    return parsed.ok() ? parsed.value() : JsonValue();
  }
  Engine engine;
};

TEST_F(PrintCommandsTest, ExportWithoutAPathReturnsBase64) {
  for (const char* params : {"{}", R"({"path": ""})"}) {
    const JsonValue r = run_json("file.exportPdf", params);
    ASSERT_TRUE(r.is_object()) << params;
    EXPECT_EQ(num(r.find("pages")), 4);
    const std::optional<std::string> bytes = io::decode_base64(str(r.find("base64")));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->substr(0, 8), "%PDF-1.7");
    EXPECT_EQ(num(r.find("bytes")), static_cast<double>(bytes->size()));
    EXPECT_EQ(r.find("path"), nullptr);
  }
}

TEST_F(PrintCommandsTest, PrintWithAPathWritesTheFileToo) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("yxo_print_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "out.pdf").string();
  const JsonValue r = run_json("file.print", R"({"path": ")" + path + R"(", "range": "Other!A1:B2"})");
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(num(r.find("pages")), 1);  // the range applies to the active sheet whatever its prefix
  EXPECT_NE(r.find("base64"), nullptr);
  EXPECT_EQ(str(r.find("path")), path);
  EXPECT_EQ(std::filesystem::file_size(path), static_cast<std::uintmax_t>(num(r.find("bytes"))));
  std::filesystem::remove_all(dir);
}

TEST_F(PrintCommandsTest, RequestErrors) {
  EXPECT_EQ(run("file.exportPdf", R"({"sheets": "All"})"),
            "invalid parameters for `file.exportPdf`: `sheets` must be active or all, not `All`");
  EXPECT_EQ(run("file.print", R"({"range": "nope"})"), "invalid parameters for `file.print`: not a range: `nope`");
  EXPECT_EQ(run("file.printPreview", R"({"page": 5})"),
            "invalid parameters for `file.printPreview`: there are only 4 pages");
  EXPECT_EQ(num(run_json("file.exportPdf", R"({"sheets": "workbook"})").find("pages")), 4);
}

TEST_F(PrintCommandsTest, PreviewListsPagesWithoutRendering) {
  const JsonValue r = run_json("file.printPreview", "{}");
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(num(r.find("pages")), 4);
  const JsonValue& page1 = r.find("pageList")->items()[0];
  const struct {
    const char* key;
    const char* text;
  } texts[] = {{"sheet", "Sheet1"}, {"range", "A1:J45"},   {"rows", "1:45"},
               {"columns", "A:J"},  {"paper", "Letter"},   {"orientation", "portrait"}};
  for (const auto& t : texts) EXPECT_EQ(str(page1.find(t.key)), t.text) << t.key;
  EXPECT_EQ(num(page1.find("page")), 1);
  EXPECT_EQ(num(page1.find("scale")), 100);
  EXPECT_EQ(num(page1.find("width")), 612);
  EXPECT_EQ(num(page1.find("height")), 792);
  EXPECT_EQ(core::json::to_string(*run_json("file.printPreview", R"({"page": 0})").find("page")),
            core::json::to_string(page1));
  EXPECT_EQ(str(r.find("pageList")->items()[1].find("range")), "A46:J60");
  const JsonValue last = run_json("file.printPreview", R"({"page": 4})");
  ASSERT_NE(last.find("page"), nullptr);
  EXPECT_EQ(str(last.find("page")->find("range")), "K46:L60");
}

}  // namespace
}  // namespace tabloom::engine
