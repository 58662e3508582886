// Written files checked by independent readers: qpdf's structural check,
// poppler's font list, text extraction and rendering. Each test is skipped
// with a message when its tool is missing.
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/document.h"
#include "support/ppm_image.h"

namespace tabloom::pdf {
namespace {

namespace fs = std::filesystem;

// Each tool test writes a PDF into a directory of its own, runs an external program on it through
// the shell, and judges the exit status and the captured output. The tests share one sample
// document, so its coordinates, texts and colours are tied to the expectations further down and
// have to change together with them. The locale test needs no tool: it builds the sample twice and
// compares the bytes.
bool have_tool(const char* name) {
  const std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// A status of -1 means the command could not be started. Otherwise it is the wait status from
// pclose, not the bare exit code, so only a comparison with 0 is meaningful.
struct ToolRun {
  int status = -1;
  std::string out;
};

// Runs a shell command line made only of fixed words and our own temporary paths.
ToolRun run_tool(const std::string& command) {
  ToolRun r;
  // The pipe carries standard output only; commands that need the error messages add 2>&1
  // themselves.
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  std::array<char, 4096> buf{};
  // Reads until the end before pclose, so that a tool with much output is not cut off. Appending
  // by length keeps zero bytes.
  for (std::size_t n; (n = fread(buf.data(), 1, buf.size(), pipe)) > 0;) r.out.append(buf.data(), n);
  r.status = pclose(pipe);
  return r;
}

// The directory is made before each test and removed afterwards, also when the test fails or is
// skipped.
class PdfHarness : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test runs that overlap in time out of each other's
    // files.
    dir_ = fs::temp_directory_path() / ("yxo_pdf_harness_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // tool opens it. Binary mode prevents line end changes, which would shift the cross-reference
    // offsets.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  fs::path dir_;
};

// Two A4 pages: a filled and bordered grid with gridlines, texts in three
// fonts, a translucent picture and a rotated label.
std::string sample_document() {
  PdfDocument doc;
  doc.title = "Quarterly r\xC3\xA9sum\xC3\xA9";
  PdfPage& p1 = doc.add_page(595.2756f, 841.8898f);
  // Covers x 72 to 216 and y 72 to 108, the first row of the grid's left two columns.
  p1.fill_rect(72, 72, 144, 36, {255, 255, 0});                     // yellow fill
  // Vertical lines at x = 72, 144, 216, 288 and 360; the next loop draws horizontal ones at y =
  // 72, 108, 144 and 180.
  for (int i = 0; i <= 4; ++i) p1.line(72 + 72.0f * i, 72, 72 + 72.0f * i, 180, {192, 192, 192}, 0.5f);
  for (int i = 0; i <= 3; ++i) p1.line(72, 72 + 36.0f * i, 360, 72 + 36.0f * i, {192, 192, 192}, 0.5f);
  p1.stroke_rect(72, 144, 72, 36, {0, 0, 255}, 3);                  // thick blue border
  p1.text(76, 98, 11, StandardFont::Helvetica, {0, 0, 0}, "Region");
  p1.text(148, 98, 11, StandardFont::HelveticaBold, {0, 0, 0}, "Total");
  p1.text(220, 98, 11, StandardFont::TimesItalic, {0, 0, 0}, "caf\xC3\xA9 1,234.50");
  p1.text(76, 134, 11, StandardFont::Helvetica, {0, 0, 0}, "North");
  p1.text(148, 134, 11, StandardFont::Helvetica, {0, 0, 0}, "42");
  std::vector<std::uint8_t> rgba;
  // The first 128 pixels, the upper 8 of 16 rows, are opaque and the rest have alpha 96. Drawn 72
  // points high from y = 72, the picture changes at y = 108.
  for (int i = 0; i < 16 * 16; ++i) rgba.insert(rgba.end(), {200, 0, 0, static_cast<std::uint8_t>(i < 128 ? 255 : 96)});
  p1.draw_image(400, 72, 72, 72, rgba, 16, 16);
  const float dash[] = {4, 2};
  p1.dashed_line(72, 300, 360, 300, {0, 128, 0}, 1, dash);
  PdfPage& p2 = doc.add_page(595.2756f, 841.8898f);
  // Left without a restore, so the structural check also covers the closing Q that finish() adds.
  p2.save_state();
  p2.clip_rect(72, 72, 200, 200);
  p2.text(100, 200, 14, StandardFont::Helvetica, {0, 0, 0}, "Second page");
  p2.rotated_text(100, 250, 14, StandardFont::Helvetica, {0, 0, 0}, "tilted", 0.3f);
  // Lies outside the clip, which ends at 272 in both directions: the operators are in the file,
  // but nothing shows.
  p2.circle(300, 400, 30, PdfColor{0, 200, 0}, PdfStroke{{0, 0, 0}, 1});
  return std::move(doc).finish();
}

TEST_F(PdfHarness, QpdfFindsNoProblem) {
  if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed; the structural check is skipped";
  const std::string path = write("sample.pdf", sample_document());
  const ToolRun r = run_tool("qpdf --check '" + path + "' 2>&1");
  EXPECT_EQ(r.status, 0) << r.out;
  // The message is checked besides the status, so a pass also shows that qpdf got as far as the
  // stream data.
  EXPECT_NE(r.out.find("No syntax or stream encoding errors"), std::string::npos) << r.out;
  const std::string empty = write("empty.pdf", PdfDocument().finish());
  EXPECT_EQ(run_tool("qpdf --check '" + empty + "' >/dev/null 2>&1").status, 0);
}

TEST_F(PdfHarness, PdffontsListsTheUsedFontsUnembedded) {
  if (!have_tool("pdffonts")) GTEST_SKIP() << "poppler-utils is not installed; the font list is not checked";
  const std::string path = write("sample.pdf", sample_document());
  const ToolRun r = run_tool("pdffonts '" + path + "' 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  std::istringstream lines(r.out);
  std::string line;
  std::vector<std::string> fonts;
  std::getline(lines, line);
  std::getline(lines, line);  // the header and its rule
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name, type, encoding, emb, sub, uni;
    // "Type 1" fills two of these variables, which shifts the ones after it. The checks on
    // encoding and embedding therefore search the whole line.
    words >> name >> type >> encoding >> emb >> sub >> uni;
    fonts.push_back(name);
    EXPECT_EQ(type, "Type") << line;  // "Type 1" is two words
    EXPECT_NE(line.find("WinAnsi"), std::string::npos) << line;
    EXPECT_NE(line.find(" no  "), std::string::npos) << line;  // not embedded
  }
  // The order is that of the font objects in the file. Helvetica is used on both pages and must
  // still appear once.
  EXPECT_EQ(fonts, (std::vector<std::string>{"Helvetica", "Helvetica-Bold", "Times-Italic"}));
}

TEST_F(PdfHarness, PdftotextShowsEachPagesTextsInRowsAndColumns) {
  if (!have_tool("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed; text extraction is not checked";
  const std::string path = write("sample.pdf", sample_document());
  // -layout keeps the horizontal positions as runs of spaces, which the column comparison below
  // relies on.
  const ToolRun r = run_tool("pdftotext -layout '" + path + "' - 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  // pdftotext ends each page with a form feed, so the text before the first one is page 1.
  const std::size_t page_break = r.out.find('\f');
  ASSERT_NE(page_break, std::string::npos);
  const std::string first = r.out.substr(0, page_break);
  const std::string header_row = first.substr(first.find("Region"));
  const std::string row = header_row.substr(0, header_row.find('\n'));
  EXPECT_LT(row.find("Region"), row.find("Total"));
  EXPECT_LT(row.find("Total"), row.find("caf\xC3\xA9 1,234.50"));
  const std::string next = header_row.substr(header_row.find("North"));
  EXPECT_EQ(next.substr(0, next.find('\n')).find("42") != std::string::npos, true);
  // Columns line up: "North" under "Region", "42" under "Total".
  const std::size_t row_start = first.rfind('\n', first.find("Region")) + 1;
  // If no line end comes before the word, rfind returns npos, and adding 1 wraps to 0, the start
  // of the text. Columns are counted in bytes; that works because the two-byte é stands to the
  // right of both compared columns.
  const std::size_t next_start = first.rfind('\n', first.find("North")) + 1;
  EXPECT_EQ(first.find("Region") - row_start, first.find("North") - next_start);
  EXPECT_EQ(first.find("Total") - row_start, first.find("42") - next_start);
  EXPECT_NE(r.out.substr(page_break).find("Second page"), std::string::npos);
}

using Ppm = testing::PpmImage;
using testing::read_ppm;

TEST_F(PdfHarness, PdftoppmRendersFillsBordersAndGridlinesWhereDrawn) {
  if (!have_tool("pdftoppm")) GTEST_SKIP() << "poppler-utils is not installed; rendering is not checked";
  const std::string path = write("sample.pdf", sample_document());
  // 72 dpi: one pixel per point.
  const ToolRun r = run_tool("pdftoppm -r 72 -f 1 -l 1 '" + path + "' '" + (dir_ / "page").string() + "' 2>&1");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");  // nothing on standard error
  // pdftoppm appends the page number to the given prefix, with one digit for a document of two
  // pages.
  const Ppm img = read_ppm((dir_ / "page-1.ppm").string());
  ASSERT_EQ(img.width, 596);  // 595.276 points, rounded up
  ASSERT_EQ(img.height, 842);
  using C = std::array<int, 3>;
  // The point avoids the gridlines at x = 144 and 216 and the text further down.
  EXPECT_EQ(img.at(180, 80), (C{255, 255, 0}));          // inside the yellow fill
  EXPECT_EQ(img.at(500, 500), (C{255, 255, 255}));       // blank paper
  // A 3 point line centred on y = 144 reaches from 142.5 to 145.5, so this pixel is well inside
  // it. It also covers the grey gridline drawn earlier at the same height.
  EXPECT_EQ(img.at(108, 144)[2], 255);                    // the blue border's top edge
  EXPECT_LT(img.at(108, 144)[0], 64);
  // x = 288 is the fourth vertical line, and y = 160 lies between two horizontal ones. At half a
  // point wide it is blended with the paper, so the test asks for some grey and not for exactly
  // 192.
  const C grid = img.at(288, 160);                       // a vertical gridline
  EXPECT_LT(grid[0], 240);
  EXPECT_EQ(grid[0], grid[2]);
  EXPECT_EQ(img.at(410, 80), (C{200, 0, 0}));           // the picture's opaque half
  const C blend = img.at(410, 130);                      // its translucent half over white
  // 200 * 96 / 255 is 75, and the white behind adds 255 - 96 = 159, which makes 234.
  EXPECT_EQ(blend[0], 200 * 96 / 255 + 255 - 96);
  EXPECT_GT(blend[1], 100);
}

// Numbers never take the decimal comma of the process's locale.
TEST(PdfLocale, OutputIsTheSameUnderAGermanNumericLocale) {
  const std::string plain = sample_document();
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied, because a later setlocale call may overwrite the string the pointer refers to.
  const std::string saved = old ? old : "C";
  // A failed call leaves the locale as it was, so skipping here needs no restore.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "the de_DE.UTF-8 locale is not generated on this machine";
  }
  const std::string german = sample_document();
  // Put back before the comparison, so that tests run later in this process do not inherit the
  // German locale.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(german, plain);
}

}  // namespace
}  // namespace tabloom::pdf
