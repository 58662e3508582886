// Page breaks compared with LibreOffice: small workbooks with an explicit
// paper, orientation, margins and scale are saved as .xlsx, printed by
// LibreOffice to PDF, and the first row number on each of its pages must be
// the first row of each of this program's pages. Skipped when soffice or
// pdftotext is not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../../io/oracle_programs.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/print/pages.h"
#include "model/workbook.h"

namespace tabloom::engine::print {
namespace {

namespace fs = std::filesystem;

// The name labels failures and is also the stem of the case's .xlsx, .pdf and .txt files in one
// shared directory, so it must be unique and valid in a file name.
struct BreakCase {
  const char* name;
  std::uint32_t rows;
  const char* setup;  // pageLayout.pageSetup parameters
};

// The first number in each form-feed-separated page of pdftotext's output.
std::vector<long> first_numbers(const std::string& text) {
  // For example, "1 row\n2 row\f57 row\f" gives 1 and 57. A page without a number adds nothing, so
  // the list comes out shorter than the page count.
  std::vector<long> out;
  std::size_t start = 0;
  while (start < text.size()) {
    // With no further form feed, find returns npos and min turns it into the end of the text. The
    // start then moves past the end and the loop stops.
    const std::size_t end = std::min(text.find('\f', start), text.size());
    std::istringstream page(text.substr(start, end - start));
    std::string word;
    while (page >> word) {
      // The cast matters because isdigit is undefined for negative char values, which bytes of
      // UTF-8 text can be.
      if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0]))) {
        out.push_back(std::stol(word));
        break;
      }
    }
    start = end + 1;
  }
  return out;
}

class LibreOfficeBreaks : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("yxo_lo_breaks_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(LibreOfficeBreaks, RowsStartTheSamePages) {
  const std::optional<fs::path> soffice = io::oracle::find_on_path("soffice");
  const std::optional<fs::path> pdftotext = io::oracle::find_on_path("pdftotext");
  if (!soffice || !pdftotext) GTEST_SKIP() << "LibreOffice (soffice) or pdftotext is not installed: no peer to compare with";
  const BreakCase cases[] = {
      {"letter_half_inch", 100, R"({"paper": "Letter", "margins": {"left": 0.5, "right": 0.5, "top": 0.5, "bottom": 0.5, "header": 0.2, "footer": 0.2}})"},
      {"letter_scale_50", 150, R"({"paper": "Letter", "scale": 50, "margins": {"top": 0.75, "bottom": 0.75, "header": 0.3, "footer": 0.3}})"},
      {"a4_landscape_inch", 70, R"({"paper": "A4", "orientation": "landscape", "margins": {"left": 1, "right": 1, "top": 1, "bottom": 1, "header": 0.3, "footer": 0.3}})"},
      {"legal_scale_80", 120, R"({"paper": "Legal", "scale": 80, "margins": {"top": 1.25, "bottom": 0.6, "header": 0.3, "footer": 0.3}})"},
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    engine.new_workbook();
    // Column A holds each row's own number counted from 1, so the first number on a printed page
    // names its first row. Column B holds a word that does not start with a digit and cannot be
    // mistaken for one.
    std::string values = "[";
    for (std::uint32_t r = 1; r <= c.rows; ++r) values += (r > 1 ? ",[" : "[") + std::to_string(r) + ",\"row\"]";
    values += "]";
    ASSERT_TRUE(execute(engine, "range.setValues", core::json::parse(R"({"range": "A1", "values": )" + values + "}").value()).ok());
    ASSERT_TRUE(execute(engine, "pageLayout.pageSetup", core::json::parse(c.setup).value()).ok());
    const fs::path xlsx = dir_ / (std::string(c.name) + ".xlsx");
    core::json::JsonValue save = core::json::JsonValue::object();
    save.set_ordered("path", xlsx.string());
    ASSERT_TRUE(execute(engine, "file.save", save).ok());

    std::vector<long> ours;
    // Row segments count from zero, so one is added to match the numbers in the cells.
    for (const SheetPages& layout : build_print_pages(*engine.documents()[0].workbook, {}))
      for (const PrintPage& p : layout.pages) ours.push_back(static_cast<long>(layout.row_segments[p.row_segment].first) + 1);

    // A private profile inside the test directory keeps this run apart from the user's own
    // settings and from a LibreOffice that is already open.
    const std::vector<std::string> convert = {"-env:UserInstallation=file://" + (dir_ / "profile").string(), "--headless",
                                              "--convert-to", "pdf", "--outdir", dir_.string(), xlsx.string()};
    ASSERT_EQ(io::oracle::run(*soffice, convert), 0);
    // LibreOffice names its output after the input file's stem, so the PDF is found under the
    // case's name.
    const fs::path pdf = dir_ / (std::string(c.name) + ".pdf");
    const fs::path txt = dir_ / (std::string(c.name) + ".txt");
    // The -layout option keeps a row's number ahead of its word, and pdftotext ends each page with
    // the form feed that first_numbers splits on.
    ASSERT_EQ(io::oracle::run(*pdftotext, {"-layout", pdf.string(), txt.string()}), 0);
    std::ifstream in(txt, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Comparing whole lists checks the number of pages as well as where each one starts.
    EXPECT_EQ(first_numbers(text), ours);
  }
}

}  // namespace
}  // namespace tabloom::engine::print
