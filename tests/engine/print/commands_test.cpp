// The print commands through the executor: export to Base64 or a file,
// print, the preview's page list and the request's parameter errors, and
// the page setup where a case file cannot say it (a long header, the break
// limit). What each page setup argument stores, later keys winning and
// clearing, refused arguments and the undo step are in page_setup.cases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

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

// Adds the three number members, which gives the value as long as the ones not in use are zero. A
// missing key or a value of another type gives -1, which no count or size expected here equals, so
// the check fails without a null being dereferenced.
double num(const JsonValue* v) { return v && v->is_number() ? v->as_number().u + v->as_number().i + v->as_number().f : -1; }
std::string str(const JsonValue* v) { return v && v->is_string() ? v->as_string() : "<none>"; }

// Every test starts from a new workbook with cells at A1 and L60. With the default page setup the
// pages break after column J and after row 45, so the sheet makes the four pages that the expected
// counts below rest on.
class PrintCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.new_workbook();
    // A successful command returns a JSON object and a failed one its error text, so the first
    // character tells them apart.
    ASSERT_EQ(run("cell.set", R"({"cell": "A1", "input": "Head"})").substr(0, 1), "{");
    ASSERT_EQ(run("cell.set", R"({"cell": "L60", "input": "7"})").substr(0, 1), "{");  // two by two pages
  }
  // Returns the result as JSON text, or the bare error message on failure. The parameters must be
  // valid JSON, because the parse result is used unchecked.
  std::string run(std::string_view id, std::string_view params) {
    auto r = execute(engine, id, core::json::parse(params).value());
    return r.ok() ? core::json::to_string(r.value()) : r.error();
  }
  // Error messages are not JSON, so a failed command ends as a default JsonValue, which the
  // is_object checks in the tests then catch.
  JsonValue run_json(std::string_view id, std::string_view params) {
    auto parsed = core::json::parse(run(id, params));
    return parsed.ok() ? parsed.value() : JsonValue();
  }
  Engine engine;
};

TEST_F(PrintCommandsTest, ExportWithoutAPathReturnsBase64) {
  // An empty path counts as no path: both requests return the bytes in the result and leave out
  // the "path" key.
  for (const char* params : {"{}", R"({"path": ""})"}) {
    const JsonValue r = run_json("file.exportPdf", params);
    ASSERT_TRUE(r.is_object()) << params;
    EXPECT_EQ(num(r.find("pages")), 4);
    const std::optional<std::string> bytes = io::decode_base64(str(r.find("base64")));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->substr(0, 8), "%PDF-1.7");
    // "bytes" is the size of the decoded PDF, not the length of its Base64 text.
    EXPECT_EQ(num(r.find("bytes")), static_cast<double>(bytes->size()));
    EXPECT_EQ(r.find("path"), nullptr);
  }
}

TEST_F(PrintCommandsTest, PrintWithAPathWritesTheFileToo) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("yxo_print_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "out.pdf").string();
  // The path is pasted into the JSON without escaping, so it must not contain a quote or a
  // backslash.
  const JsonValue r = run_json("file.print", R"({"path": ")" + path + R"(", "range": "Other!A1:B2"})");
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(num(r.find("pages")), 1);  // the range applies to the active sheet whatever its prefix
  EXPECT_NE(r.find("base64"), nullptr);
  EXPECT_EQ(str(r.find("path")), path);
  EXPECT_EQ(std::filesystem::file_size(path), static_cast<std::uintmax_t>(num(r.find("bytes"))));
  std::filesystem::remove_all(dir);
}

TEST_F(PrintCommandsTest, RequestErrors) {
  // The names are case-sensitive, so "All" is refused although "all" is accepted.
  EXPECT_EQ(run("file.exportPdf", R"({"sheets": "All"})"),
            "invalid parameters for `file.exportPdf`: `sheets` must be active or all, not `All`");
  EXPECT_EQ(run("file.print", R"({"range": "nope"})"), "invalid parameters for `file.print`: not a range: `nope`");
  EXPECT_EQ(run("file.printPreview", R"({"page": 5})"),
            "invalid parameters for `file.printPreview`: there are only 4 pages");
  EXPECT_EQ(num(run_json("file.exportPdf", R"({"sheets": "workbook"})").find("pages")), 4);
}

// A page range prints those pages alone, numbered as in the whole job;
// either end alone runs from the first or to the last page, a range past
// the end stops there, and a range that cannot be printed is refused.
TEST_F(PrintCommandsTest, APageRangePrintsThosePagesNumberedAsInTheWholeJob) {
  // &C starts the centre section, &P is the page number and &N the page total, so page 2 reads
  // "Page 2 of 4". The total stays that of the whole job even when fewer pages are printed.
  ASSERT_EQ(run("pageLayout.pageSetup", R"({"footer": "&CPage &P of &N"})").substr(0, 1), "{");
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("yxo_print_range_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The footers can be read back only where pdftotext is installed; elsewhere the loop checks just
  // the page counts.
  const bool has_text = std::system("command -v pdftotext >/dev/null 2>&1") == 0;
  struct Case {
    const char* params;
    int pages;
    const char* footers;  // the footers' page numbers in order
  } cases[] = {{"{}", 4, "1234"},
               {R"({"fromPage": 2, "toPage": 3})", 2, "23"},
               {R"({"fromPage": 3})", 2, "34"},
               {R"({"toPage": 1})", 1, "1"},
               {R"({"fromPage": 4, "toPage": 4})", 1, "4"},
               {R"({"fromPage": 2, "toPage": 40})", 3, "234"},
               {R"({"fromPage": null, "toPage": 2})", 2, "12"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    const JsonValue r = run_json("file.print", c.params);
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(num(r.find("pages")), c.pages);
    if (!has_text) continue;
    const std::optional<std::string> bytes = io::decode_base64(str(r.find("base64")));
    ASSERT_TRUE(bytes);
    const std::string pdf = (dir / "range.pdf").string();
    const std::string txt = (dir / "range.txt").string();
    { std::ofstream(pdf, std::ios::binary) << *bytes; }
    // The stream that wrote the PDF was a temporary, closed at the end of its statement, so the
    // tool finds the complete file.
    ASSERT_EQ(std::system(("pdftotext '" + pdf + "' '" + txt + "'").c_str()), 0);
    std::stringstream text;
    text << std::ifstream(txt).rdbuf();
    std::string footers;
    // In "Page 2 of 4" the digit is at offset 5 and " of 4" takes the five characters from offset
    // 6. This holds only while page numbers have a single digit.
    for (std::size_t at = text.str().find("Page "); at != std::string::npos; at = text.str().find("Page ", at + 1)) {
      footers += text.str().substr(at + 5, 1);
      EXPECT_EQ(text.str().substr(at + 6, 5), " of 4") << text.str();
    }
    EXPECT_EQ(footers, c.footers) << text.str();
  }
  std::filesystem::remove_all(dir);
  // The two ends differ past the last page: a toPage of 40 is cut to 4 above, but a fromPage of 5
  // leaves nothing to print and is an error. A quoted number and a fraction get the same message
  // as 0.
  const struct {
    const char* params;
    const char* error;
  } errors[] = {
      {R"({"fromPage": 3, "toPage": 2})", "`fromPage` 3 is after `toPage` 2"},
      {R"({"fromPage": 5})", "there are only 4 pages"},
      {R"({"fromPage": 0})", "`fromPage` must be a page number from 1"},
      {R"({"toPage": 0})", "`toPage` must be a page number from 1"},
      {R"({"toPage": "2"})", "`toPage` must be a page number from 1"},
      {R"({"fromPage": 1.5})", "`fromPage` must be a page number from 1"},
  };
  for (const auto& e : errors) {
    EXPECT_EQ(run("file.print", e.params), std::string("invalid parameters for `file.print`: ") + e.error) << e.params;
  }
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
  // Sizes are in points, 72 to the inch: Letter is 8.5 by 11 inches, which gives 612 by 792.
  EXPECT_EQ(num(page1.find("width")), 612);
  EXPECT_EQ(num(page1.find("height")), 792);
  // Page 0 is answered with the first page, in the same form as its entry in the list, whereas a
  // number past the end is refused.
  EXPECT_EQ(core::json::to_string(*run_json("file.printPreview", R"({"page": 0})").find("page")),
            core::json::to_string(page1));
  // Pages run down before they run across: the second holds the remaining rows of columns A to J,
  // and the fourth ends the sheet with K46:L60.
  EXPECT_EQ(str(r.find("pageList")->items()[1].find("range")), "A46:J60");
  const JsonValue last = run_json("file.printPreview", R"({"page": 4})");
  ASSERT_NE(last.find("page"), nullptr);
  EXPECT_EQ(str(last.find("page")->find("range")), "K46:L60");
}

TEST_F(PrintCommandsTest, PreviewCarriesTheHeaderAndFooterOfEachPage) {
  ASSERT_EQ(run("pageLayout.pageSetup", R"({"header": "&L&A&RPage &P of &N", "footer": "&C&B&12R&&D"})").substr(0, 1), "{");
  const JsonValue second = run_json("file.printPreview", R"({"page": 2})");
  const JsonValue* hf = second.find("page") ? second.find("page")->find("headerFooter") : nullptr;
  ASSERT_NE(hf, nullptr);
  const auto& header = hf->find("header")->items();
  // The three sections are always listed as left, centre and right, so the centre, which this
  // header does not set, is still there with empty text.
  ASSERT_EQ(header.size(), 3u);
  EXPECT_EQ(str(header[0].find("text")), "Sheet1");
  EXPECT_EQ(str(header[1].find("text")), "");
  EXPECT_EQ(str(header[2].find("text")), "Page 2 of 4");
  // Without a size code the size is null, not a default number.
  EXPECT_TRUE(header[2].find("size")->is_null());
  const JsonValue& footer = hf->find("footer")->items()[1];
  // &B sets bold and &12 the size, whose digits end at the "R". The doubled && stands for one
  // plain ampersand, so the "D" after it is text and not a date code.
  EXPECT_EQ(str(footer.find("text")), "R&D");
  EXPECT_TRUE(footer.find("bold")->as_bool());
  EXPECT_EQ(num(footer.find("size")), 12);
}

class PageSetupTest : public PrintCommandsTest {
 protected:
  // The setting after a successful call, from the command's own result.
  std::string setting(std::string_view params, std::string_view key) {
    const JsonValue r = run_json("pageLayout.pageSetup", params);
    const JsonValue* v = r.is_object() ? r.find(key) : nullptr;
    // On failure the command is run a second time, just to put its error text into the message
    // that the comparison prints.
    return v ? core::json::to_string(*v) : "<error: " + run("pageLayout.pageSetup", params) + ">";
  }
};

// A header longer than 255 characters is cut to them. What each argument
// stores, later keys winning, refusals and undo are in page_setup.cases.
TEST_F(PageSetupTest, AHeaderIsCutTo255Characters) {
  const std::string long_header(300, 'h');
  // The setting comes back as JSON text, so the expected value includes the quotes around the 255
  // characters.
  EXPECT_EQ(setting(R"({"header": ")" + long_header + R"("})", "header"), "\"" + std::string(255, 'h') + "\"");
}

}  // namespace
}  // namespace tabloom::engine

namespace tabloom::engine {
namespace {

TEST_F(PageSetupTest, AtMost1026BreaksAreKept) {
  std::string rows = "[";
  for (int r = 2; r <= 1028; ++r) rows += (r > 2 ? "," : "") + std::to_string(r);  // 1,027 breaks
  // The argument is named rowBreaks, but the result lists the setting under row_breaks.
  const std::string stored = setting(R"({"rowBreaks": )" + rows + "]}", "row_breaks");
  const core::json::JsonValue list = core::json::parse(stored).value();
  ASSERT_EQ(list.items().size(), 1026u);
  // Each break is stored one lower than the row given. The first 1,026 rows are 2 to 1027, so the
  // last stored value is 1026 and the break at row 1028 is dropped.
  EXPECT_EQ(list.items().back().as_number().as_f64(), 1026);
}

}  // namespace
}  // namespace tabloom::engine
