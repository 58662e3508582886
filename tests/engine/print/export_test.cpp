// PDF export end to end: pages painted through the view's sheet painter,
// text beyond the standard fonts printed without warnings, saving under a ".pdf"
// name through the checked writer, and the file checked by poppler's text
// extraction where it is installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/json.h"
#include "core/value.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/print/export.h"
#include "model/cell.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "pdf_page_text.h"

namespace tabloom::engine::print {
namespace {

namespace fs = std::filesystem;

// Row 3 holds two characters that WinAnsi cannot encode, so a page built from this workbook
// exercises text beyond the standard fonts next to plain Latin text and a number.
model::Workbook sales_book() {
  model::Workbook wb;
  // Clearing first makes Sales the sole sheet whatever a new workbook starts with, so the first
  // page stream and sheet_mut(0) in the tests refer to it.
  wb.sheets.clear();
  model::Sheet sheet = model::Sheet::new_named("Sales");
  auto text = [&](std::uint32_t r, std::uint32_t c, std::string_view t) {
    sheet.set_cell(r, c, model::Cell::from_value(core::Value::text(t)));
  };
  text(0, 0, "Region");
  text(0, 1, "Total");
  text(1, 0, "North");
  sheet.set_cell(1, 1, model::Cell::from_value(core::Value::number(42)));
  text(2, 0, "\xE4\xB8\xAD\xE6\x96\x87");  // two characters without a WinAnsi byte
  // The text lambda holds a reference to the sheet, so cells must be written before this move.
  wb.push_sheet(std::move(sheet));
  return wb;
}

TEST(PdfExport, PaintsCellsInEveryScriptWithoutWarnings) {
  const RenderedPdf pdf = export_pdf(sales_book(), {});
  EXPECT_EQ(pdf.bytes.substr(0, 8), "%PDF-1.7");
  EXPECT_EQ(pdf.page_count, 1u);
  const std::string page = test::page_streams(pdf.bytes).at(0);
  // In a page's content stream a shown string is written in parentheses and followed by the Tj
  // operator, so this finds painted text and not just the word somewhere in the file.
  EXPECT_NE(page.find("(Region) Tj"), std::string::npos);
  EXPECT_NE(page.find("(42) Tj"), std::string::npos);
  EXPECT_NE(page.find("(\xE4\xB8\xAD\xE6\x96\x87) Tj"), std::string::npos);
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(pdf.warnings.empty()) << pdf.warnings.front();
}

TEST(PdfExport, PagesLeftOutByTheLimitAreWarnedAbout) {
  model::Workbook wb;
  wb.sheets.clear();
  model::Sheet sheet = model::Sheet::new_named("Long");
  sheet.set_cell(0, 0, model::Cell::from_value(core::Value::number(1)));
  // Rows count from zero, so this is row index 90044, the last of 90045 rows. At 45 rows a page
  // that makes 2001 pages, one more than the limit, although the rows between the two cells are
  // empty.
  sheet.set_cell(45 * 2001 - 1, 0, model::Cell::from_value(core::Value::number(1)));
  wb.push_sheet(std::move(sheet));
  const RenderedPdf pdf = export_pdf(wb, {});
  EXPECT_EQ(pdf.page_count, 2000u);
  // This stops the test on a wrong count, because the next line indexes the list.
  ASSERT_EQ(pdf.warnings.size(), 1u);
  EXPECT_EQ(pdf.warnings[0], "1 page was left out: at most 2000 pages are printed.");
}

TEST(PdfExport, GridlinesFollowThePageSetup) {
  model::Workbook wb = sales_book();
  // The page without gridlines has to be exported before the flag is set, as both exports use the
  // same workbook. RG sets the stroke colour, so the grey triple shows up once lines are drawn.
  const std::string without = test::page_streams(export_pdf(wb, {}).bytes).at(0);
  wb.sheet_mut(0)->print.gridlines = true;
  const std::string with = test::page_streams(export_pdf(wb, {}).bytes).at(0);
  EXPECT_EQ(without.find("0.69 0.69 0.69 RG"), std::string::npos);
  EXPECT_NE(with.find("0.69 0.69 0.69 RG"), std::string::npos);
}

class PdfSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's
    // directories.
    dir_ = fs::temp_directory_path() / ("yxo_pdf_save_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  // TearDown also runs after a failed ASSERT or a skip, so the directory goes away on those paths
  // too.
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(PdfSaveTest, SavingUnderAPdfNameExportsAndLeavesTheDocumentAlone) {
  Engine engine;
  engine.new_workbook();
  for (const char* input : {R"({"cell": "A1", "input": "Region"})", R"({"cell": "B1", "input": "Total"})",
                            R"({"cell": "A2", "input": "North"})", R"({"cell": "B2", "input": "42"})",
                            R"({"cell": "A3", "input": "\u4e2d\u6587"})"}) {
    ASSERT_TRUE(execute(engine, "cell.set", core::json::parse(input).value()).ok()) << input;
  }
  const std::string path = (dir_ / "Sales.pdf").string();
  core::json::JsonValue params = core::json::JsonValue::object();
  params.set_ordered("path", path);
  const auto result = execute(engine, "file.save", params);
  ASSERT_TRUE(result.ok()) << result.error();
  const std::string text = core::json::to_string(result.value());
  EXPECT_NE(text.find("\"pages\":1"), std::string::npos) << text;
  EXPECT_NE(text.find("\"warnings\":[]"), std::string::npos) << text;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str().substr(0, 8), "%PDF-1.7");
  // An export must not become the document's own file, so the path stays unset as for a workbook
  // that was never saved.
  EXPECT_EQ(engine.documents()[0].path, std::nullopt);
  // Only the file itself is left: the temporary file was renamed into place.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  // This check comes after the expectations that need no outside tool, because GTEST_SKIP leaves
  // the test at once.
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "poppler-utils is not installed; the page text is not checked";
  }
  const std::string txt = (dir_ / "Sales.txt").string();
  // The -layout option keeps the cells of a row on one text line, which lets the getline calls
  // below read the sheet row by row.
  ASSERT_EQ(std::system(("pdftotext -layout '" + path + "' '" + txt + "'").c_str()), 0);
  std::ifstream tin(txt);
  std::string first, second;
  std::getline(tin, first);
  std::getline(tin, second);
  EXPECT_NE(first.find("Region"), std::string::npos);
  EXPECT_LT(first.find("Region"), first.find("Total"));
  EXPECT_NE(second.find("North"), std::string::npos);
  EXPECT_NE(second.find("42"), std::string::npos);
  std::string third;
  std::getline(tin, third);
  EXPECT_NE(third.find("\xE4\xB8\xAD\xE6\x96\x87"), std::string::npos) << third;
}

}  // namespace
}  // namespace tabloom::engine::print
