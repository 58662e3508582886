// Printed text in every script: drawn in embedded font subsets with
// ToUnicode maps, so poppler's tools (run as programs) find every cell's
// text as it is displayed, every font embedded and subset, and qpdf finds
// the file sound; a character no installed font has prints as a box with
// one warning naming it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/value.h"
#include "engine/print/export.h"
#include "model/cell.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "pdf_page_text.h"
#include "view/text_measure.h"

namespace tabloom::engine::print {
namespace {

namespace fs = std::filesystem;
using test::command_output;
using test::tool_installed;

class PdfFontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("yxo_pdf_fonts_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path dir_;
};

struct Script {
  const char* name;
  const char* text;
};
constexpr Script kScripts[] = {
    {"Chinese", "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B\xE8\xAF\x95"},
    {"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88"},
    {"Korean", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4"},
    {"Arabic", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"},
    {"Hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
    {"Thai", "\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2"},
    {"Devanagari", "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87"},
    {"Greek", "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1"},
    {"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
};

model::Workbook scripts_book() {
  model::Workbook wb;
  wb.sheets.clear();
  model::Sheet sheet = model::Sheet::new_named("Scripts");
  // Wide enough for every text: a text cut at the page's edge reads back
  // only as far as it shows.
  sheet.cols[0].size = 100;
  sheet.cols[1].size = 160;
  std::uint32_t row = 0;
  for (const Script& s : kScripts) {
    sheet.set_cell(row, 0, model::Cell::from_value(core::Value::text(s.name)));
    sheet.set_cell(row, 1, model::Cell::from_value(core::Value::text(s.text)));
    ++row;
  }
  sheet.set_cell(row, 0, model::Cell::from_value(core::Value::number(1234.5)));
  wb.push_sheet(std::move(sheet));
  return wb;
}

TEST_F(PdfFontsTest, EveryScriptPrintsInEmbeddedSubsetsAndReadsBack) {
  const RenderedPdf pdf = export_pdf(scripts_book(), {});
  EXPECT_TRUE(pdf.warnings.empty()) << pdf.warnings.front();
  // Read back through the file's own ToUnicode maps.
  const std::vector<std::string> pages = test::page_streams(pdf.bytes);
  ASSERT_EQ(pages.size(), 1u);
  for (const Script& s : kScripts) {
    if (std::string_view(s.name) == "Arabic" || std::string_view(s.name) == "Hebrew") continue;  // drawn right to left
    EXPECT_NE(pages[0].find(std::string("(") + s.text + ") Tj"), std::string::npos) << s.name;
  }
  EXPECT_NE(pages[0].find("(1234.5) Tj"), std::string::npos);

  if (!tool_installed("pdftotext") || !tool_installed("pdffonts") || !tool_installed("qpdf")) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
  const std::string path = write("scripts.pdf", pdf.bytes);
  EXPECT_NE(command_output("qpdf --check '" + path + "' 2>&1").find("No syntax or stream encoding errors"), std::string::npos);
  const std::string text = command_output("pdftotext '" + path + "' -");
  for (const Script& s : kScripts) {
    EXPECT_NE(text.find(s.text), std::string::npos) << s.name << " in:\n" << text;
    EXPECT_NE(text.find(s.name), std::string::npos) << s.name;
  }
  // name type encoding emb sub uni object: every line after the two heading lines.
  std::istringstream fonts(command_output("pdffonts '" + path + "'"));
  std::string line;
  std::getline(fonts, line);
  std::getline(fonts, line);
  int listed = 0;
  while (std::getline(fonts, line)) {
    ++listed;
    EXPECT_NE(line.find("CID TrueType      Identity-H       yes yes yes"), std::string::npos) << line;
    EXPECT_EQ(line[6], '+') << line;  // a subset's tag
  }
  EXPECT_GE(listed, 6);  // Carlito, CJK, Hangul, Arabic, Hebrew, Thai, Devanagari faces
}

TEST_F(PdfFontsTest, ACharacterNoFontHasPrintsAsABoxWithOneWarning) {
  model::Workbook wb;
  wb.sheets.clear();
  model::Sheet sheet = model::Sheet::new_named("Odd");
  sheet.set_cell(0, 0, model::Cell::from_value(core::Value::text("a\xF4\x8F\xBF\xBD" "b")));  // U+10FFFD
  sheet.set_cell(1, 0, model::Cell::from_value(core::Value::text("\xF4\x8F\xBF\xBD")));
  wb.push_sheet(std::move(sheet));
  const RenderedPdf pdf = export_pdf(wb, {});
  ASSERT_EQ(pdf.warnings.size(), 1u);
  EXPECT_EQ(pdf.warnings[0],
            "1 character has no glyph in any installed font and printed as a box: U+10FFFD \"\xF4\x8F\xBF\xBD\" in Odd!A1; "
            "U+10FFFD \"\xF4\x8F\xBF\xBD\" in Odd!A2.");
  // The text still reads back whole, the box standing for the character.
  EXPECT_NE(test::page_streams(pdf.bytes)[0].find("(a\xF4\x8F\xBF\xBD" "b) Tj"), std::string::npos);
}

std::string trimmed(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  return text.substr(start);
}

// Text the page's edge or the cell's own box cuts reads back as what shows:
// a line running past the page block reads on each page as far as it shows
// there, and the lines of a wrapped cell below its short row not at all.
TEST_F(PdfFontsTest, TextCutByAnEdgeReadsBackAsItShows) {
  if (!tool_installed("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  const std::string line = "Overflowing into the next page";
  model::Workbook wb;
  wb.sheets.clear();
  model::Sheet sheet = model::Sheet::new_named("S");
  sheet.set_cell(0, 0, model::Cell::from_value(core::Value::text(line)));
  sheet.print.col_breaks = {1};  // column A alone on the first page
  sheet.set_cell(9, 3, model::Cell::from_value(core::Value::text("end")));  // columns B to D on the second
  model::Style wrapped;
  wrapped.align.wrap = true;
  wrapped.align.v = model::VAlign::Top;
  model::Cell lines = model::Cell::from_value(core::Value::text("Top line\nHidden second\nHidden third"));
  lines.style = wb.styles.intern(wrapped);
  sheet.set_cell(3, 0, lines);  // a row of the default height shows the first line only
  wb.push_sheet(std::move(sheet));
  const std::string path = write("cut.pdf", export_pdf(wb, {}).bytes);
  const std::string first = command_output("pdftotext -f 1 -l 1 '" + path + "' -");
  const std::string second = command_output("pdftotext -f 2 -l 2 '" + path + "' -");
  EXPECT_NE(first.find("Top line"), std::string::npos) << first;
  EXPECT_EQ(first.find("Hidden"), std::string::npos) << first;
  EXPECT_EQ(first.find("page"), std::string::npos) << first;
  // The first page's part is a beginning of the line, the second's its end;
  // a letter cut by the edge shows on both.
  const std::size_t newline = first.find('\n');
  const std::string head = trimmed(first.substr(0, newline));
  const std::string tail = trimmed(second.substr(0, second.find('\n')));
  ASSERT_FALSE(head.empty()) << first;
  ASSERT_FALSE(tail.empty()) << second;
  EXPECT_EQ(line.rfind(head, 0), 0u) << head;
  ASSERT_LE(tail.size(), line.size()) << tail;
  EXPECT_EQ(line.compare(line.size() - tail.size(), tail.size(), tail), 0) << tail;
  EXPECT_LE(line.size(), head.size() + tail.size()) << head << " | " << tail;
  EXPECT_LE(head.size() + tail.size(), line.size() + 1) << head << " | " << tail;
}

// A tab inside a cell's text advances as a space and draws no box.
TEST_F(PdfFontsTest, ATabPrintsAsASpace) {
  model::Workbook wb;
  wb.sheets.clear();
  model::Sheet sheet = model::Sheet::new_named("S");
  sheet.set_cell(0, 0, model::Cell::from_value(core::Value::text("a\tb")));
  wb.push_sheet(std::move(sheet));
  const RenderedPdf pdf = export_pdf(wb, {});
  EXPECT_TRUE(pdf.warnings.empty()) << pdf.warnings[0];
  const view::FontSpec font{"Calibri", 11, false, false};
  const view::ShapedText tab = view::shared_shaping_text().shape("a\tb", font);
  const view::ShapedText space = view::shared_shaping_text().shape("a b", font);
  EXPECT_TRUE(tab.missing.empty());
  EXPECT_FLOAT_EQ(tab.advance, space.advance);
  ASSERT_EQ(tab.runs.size(), space.runs.size());
  for (std::size_t i = 0; i < tab.runs.size(); ++i) {
    ASSERT_EQ(tab.runs[i].glyphs.size(), space.runs[i].glyphs.size());
    for (std::size_t k = 0; k < tab.runs[i].glyphs.size(); ++k) {
      EXPECT_EQ(tab.runs[i].glyphs[k].id, space.runs[i].glyphs[k].id) << k;
      EXPECT_NE(tab.runs[i].glyphs[k].id, 0u) << k;  // never the missing glyph
    }
  }
  EXPECT_FLOAT_EQ(view::shared_shaping_text().advance("a\tb", font), space.advance);
}

// A text far smaller than a face's smallest whole pixel (a page fitted to
// a large sheet) keeps the proportions it has at a readable size, so it is
// laid out and clipped where it shows.
TEST_F(PdfFontsTest, TextAtTinySizesKeepsItsProportions) {
  const view::ShapingText& shaping = view::shared_shaping_text();
  const view::FontSpec readable{"Calibri", 11, false, false};
  const float wide = shaping.advance("Proportions", readable);
  const view::FontMetrics tall = shaping.metrics(readable);
  for (const float size : {4.0f, 1.0f, 0.5f, 0.1672f}) {
    const view::FontSpec tiny{"Calibri", size, false, false};
    const float k = size / 11.0f;
    EXPECT_NEAR(shaping.advance("Proportions", tiny), wide * k, wide * k * 0.03f) << size;
    EXPECT_NEAR(shaping.metrics(tiny).ascent, tall.ascent * k, tall.ascent * k * 0.15f) << size;
    const view::ShapedText shaped = shaping.shape("Proportions", tiny);
    ASSERT_FALSE(shaped.runs.empty()) << size;
    const view::ShapedGlyph& last = shaped.runs.back().glyphs.back();
    EXPECT_LE(last.x + last.advance, shaped.advance * 1.001f) << size;
    EXPECT_LT(last.ink_top, size) << size;
  }
}

// The box warning names each cell once with the characters it holds (a
// title row printed on every page too), at most ten cells, and the
// characters drawn outside the cells.
TEST_F(PdfFontsTest, TheBoxWarningNamesEachCellOnceWithItsCharacters) {
  const std::string a = "\xF4\x8F\xBF\xBD";  // U+10FFFD, U+10FFFC and U+10FFFB: private, in no font
  const std::string b = "\xF4\x8F\xBF\xBC";
  const std::string c = "\xF4\x8F\xBF\xBB";
  struct Case {
    const char* what;
    std::uint32_t rows;  // cells A2 down holding U+10FFFD
    bool header;         // a header holding U+10FFFB
    std::string warning;
  };
  const std::string head = "no glyph in any installed font and printed as a box: ";
  const std::string title = "U+10FFFC \"" + b + "\" and U+10FFFD \"" + a + "\" in 'My Data'!A1";
  auto in = [&](int row) { return "; U+10FFFD \"" + a + "\" in 'My Data'!A" + std::to_string(row); };
  const Case cases[] = {
      {"a title row on every page", 2, false, "2 characters have " + head + title + in(2) + in(3) + "."},
      {"past ten cells", 11, false,
       "2 characters have " + head + title + in(2) + in(3) + in(4) + in(5) + in(6) + in(7) + in(8) + in(9) + in(10) +
           "; and in 2 other cells."},
      {"a header's character", 1, true,
       "3 characters have " + head + title + in(2) + "; U+10FFFB \"" + c + "\" in a header, footer, shape or chart."},
  };
  for (const Case& k : cases) {
    model::Workbook wb;
    wb.sheets.clear();
    model::Sheet sheet = model::Sheet::new_named("My Data");
    sheet.set_cell(0, 0, model::Cell::from_value(core::Value::text("t" + b + "x" + a + b)));
    for (std::uint32_t r = 1; r <= k.rows; ++r) sheet.set_cell(r, 0, model::Cell::from_value(core::Value::text(a)));
    sheet.print.title_rows = std::pair<std::uint32_t, std::uint32_t>{0, 0};
    sheet.print.row_breaks = {2, 3};  // pages of rows 1-2, 1+3, 1+4...
    if (k.header) sheet.print.header = "&C" + c;
    wb.push_sheet(std::move(sheet));
    const RenderedPdf pdf = export_pdf(wb, {});
    ASSERT_EQ(pdf.warnings.size(), 1u) << k.what;
    EXPECT_EQ(pdf.warnings[0], k.warning) << k.what;
  }
}

// Text running into the printed block from a cell outside it is named by
// that cell: A1's text runs into B1 and D2's right-aligned text into C2
// (the print area is B1:C3). A3 wraps, so its text stays in its own cell
// and its character drawn in the header is the header's.
TEST_F(PdfFontsTest, TheBoxWarningNamesTheCellWhoseTextRunsIntoThePage) {
  const std::string a = "\xF4\x8F\xBF\xBD";  // U+10FFFD, U+10FFFC and U+10FFFB: private, in no font
  const std::string b = "\xF4\x8F\xBF\xBC";
  const std::string c = "\xF4\x8F\xBF\xBB";
  model::Workbook wb;
  wb.sheets.clear();
  model::Sheet sheet = model::Sheet::new_named("Run");
  sheet.set_cell(0, 0, model::Cell::from_value(core::Value::text("a longer text " + a)));
  model::Style right;
  right.align.h = model::HAlign::Right;
  model::Cell d2 = model::Cell::from_value(core::Value::text(b + " runs left over two cells"));
  d2.style = wb.styles.intern(right);
  sheet.set_cell(1, 3, d2);
  model::Style wrapped;
  wrapped.align.wrap = true;
  model::Cell a3 = model::Cell::from_value(core::Value::text("wrapped text " + c));
  a3.style = wb.styles.intern(wrapped);
  sheet.set_cell(2, 0, a3);
  sheet.print.print_area = core::RangeRef::make(0, 1, 2, 2);
  sheet.print.header = "&C" + c;
  wb.push_sheet(std::move(sheet));
  const RenderedPdf pdf = export_pdf(wb, {});
  ASSERT_EQ(pdf.page_count, 1u);
  ASSERT_EQ(pdf.warnings.size(), 1u);
  EXPECT_EQ(pdf.warnings[0], "3 characters have no glyph in any installed font and printed as a box: U+10FFFD \"" + a +
                                 "\" in Run!A1; U+10FFFC \"" + b + "\" in Run!D2; U+10FFFB \"" + c +
                                 "\" in a header, footer, shape or chart.");
}

TEST_F(PdfFontsTest, AFamilyNotInstalledPrintsInItsTwinOrItsKindsFace) {
  if (!tool_installed("pdffonts")) GTEST_SKIP() << "poppler-utils is not installed";
  const struct {
    const char* family;
    const char* face;
  } cases[] = {{"Calibri", "Carlito"}, {"Arial", "LiberationSans"}, {"Times New Roman", "LiberationSerif"},
               {"Courier New", "LiberationMono"}, {"No Such Family", "Carlito"}};
  for (const auto& c : cases) {
    model::Workbook wb;
    wb.sheets.clear();
    model::Sheet sheet = model::Sheet::new_named("S");
    model::Style style;
    style.font.name = c.family;
    const model::StyleId id = wb.styles.intern(style);
    model::Cell cell = model::Cell::from_value(core::Value::text("Text"));
    cell.style = id;
    sheet.set_cell(0, 0, cell);
    wb.push_sheet(std::move(sheet));
    const std::string path = write("family.pdf", export_pdf(wb, {}).bytes);
    const std::string fonts = command_output("pdffonts '" + path + "'");
    EXPECT_NE(fonts.find(std::string("+") + c.face), std::string::npos) << c.family << ":\n" << fonts;
  }
}

}  // namespace
}  // namespace tabloom::engine::print

namespace tabloom::engine::print {
namespace {

TEST(PdfClippedText, ANeighboursTextOutsideThePageBlockIsLeftOut) {
  model::Workbook wb;
  wb.sheets.clear();
  model::Sheet sheet = model::Sheet::new_named("S");
  sheet.set_cell(0, 0, model::Cell::from_value(core::Value::text("Alpha")));
  sheet.set_cell(0, 1, model::Cell::from_value(core::Value::text("Beta")));
  sheet.print.col_breaks = {1};
  wb.push_sheet(std::move(sheet));
  const std::vector<std::string> pages = test::page_streams(export_pdf(wb, {}).bytes);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0].find("(Alpha) Tj"), std::string::npos);
  EXPECT_EQ(pages[0].find("(Beta) Tj"), std::string::npos);
  EXPECT_NE(pages[1].find("(Beta) Tj"), std::string::npos);
  EXPECT_EQ(pages[1].find("(Alpha) Tj"), std::string::npos) << pages[1];
}

}  // namespace
}  // namespace tabloom::engine::print

namespace tabloom::engine::print {
namespace {

struct Gray {
  int width = 0;
  int height = 0;
  std::string pixels;
};

// A binary PGM ("P5") as pdftoppm writes it.
std::optional<Gray> read_pgm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  Gray g;
  int max = 0;
  if (!(in >> magic >> g.width >> g.height >> max) || magic != "P5" || max != 255) return std::nullopt;
  in.get();
  g.pixels.assign(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height), '\0');
  if (!in.read(g.pixels.data(), static_cast<std::streamsize>(g.pixels.size()))) return std::nullopt;
  return g;
}

// The top of the page of every script, rastered by poppler, against the
// committed picture: anti-aliasing may differ a little, letters may not.
TEST_F(PdfFontsTest, TheScriptsPageMatchesItsGoldenRaster) {
  if (!tool_installed("pdftoppm")) GTEST_SKIP() << "poppler-utils is not installed";
  const std::string pdf = write("scripts.pdf", export_pdf(scripts_book(), {}).bytes);
  const std::string stem = (dir_ / "page").string();
  ASSERT_EQ(std::system(("pdftoppm -gray -r 60 -x 40 -y 40 -W 220 -H 180 -singlefile '" + pdf + "' '" + stem + "'").c_str()), 0);
  const std::string golden = std::string(YXO_FIXTURES_DIR) + "/pdf/scripts_page_top.pgm";
  if (std::getenv("YXO_UPDATE_GOLDEN") != nullptr) fs::copy_file(stem + ".pgm", golden, fs::copy_options::overwrite_existing);
  const std::optional<Gray> got = read_pgm(stem + ".pgm");
  const std::optional<Gray> want = read_pgm(golden);
  ASSERT_TRUE(got && want) << golden;
  ASSERT_EQ(got->width, want->width);
  ASSERT_EQ(got->height, want->height);
  std::size_t far = 0;
  std::size_t ink = 0;
  double total = 0;
  for (std::size_t i = 0; i < got->pixels.size(); ++i) {
    const int a = static_cast<unsigned char>(got->pixels[i]);
    const int b = static_cast<unsigned char>(want->pixels[i]);
    total += std::abs(a - b);
    if (std::abs(a - b) > 96) ++far;
    if (b < 128) ++ink;
  }
  EXPECT_GT(ink, 800u);  // the golden holds text, not a blank page
  EXPECT_LT(total / static_cast<double>(got->pixels.size()), 3.0);
  EXPECT_LT(far, got->pixels.size() / 200);
}

}  // namespace
}  // namespace tabloom::engine::print
