// What a printed page says is what its cells say: letters with marks their
// font lacks print in a face that has them, shaped scripts read back in
// logical order (pdftotext, run as a program), text running over empty
// cells prints whole whichever way it is aligned, a clip never splits a letter from its marks, and a
// General number shows the digits the cell's drawn font fits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "core/value.h"
#include "engine/print/export.h"
#include "model/alignment.h"
#include "model/cell.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "pdf_page_text.h"

namespace tabloom::engine::print {
namespace {

namespace fs = std::filesystem;
using test::command_output;
using test::tool_installed;

class PdfTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tool_installed("pdftotext") || !tool_installed("pdffonts")) GTEST_SKIP() << "poppler-utils is not installed";
    dir_ = fs::temp_directory_path() / ("yxo_pdf_text_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  // The workbook printed: the file's path and the export's warnings.
  std::string print(const model::Workbook& wb, const std::string& name, std::vector<std::string>* warnings = nullptr) {
    const RenderedPdf pdf = export_pdf(wb, {});
    if (warnings != nullptr) *warnings = pdf.warnings;
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << pdf.bytes;
    return path;
  }
  fs::path dir_;
};

model::Style font_style(const char* family) {
  model::Style style;
  style.font.name = family;
  return style;
}

// One sheet with the texts down column A, each in the family given.
model::Workbook texts_book(const std::vector<std::string>& texts, const char* family) {
  model::Workbook wb;
  wb.sheets.clear();
  model::Sheet sheet = model::Sheet::new_named("S");
  sheet.cols[0].size = 300;
  const model::StyleId style = wb.styles.intern(font_style(family));
  for (std::uint32_t row = 0; row < texts.size(); ++row) {
    model::Cell cell = model::Cell::from_value(core::Value::text(texts[row]));
    cell.style = style;
    sheet.set_cell(row, 0, cell);
  }
  wb.push_sheet(std::move(sheet));
  return wb;
}

const std::vector<std::string> kMarkedTexts = {
    "\xE1\xBA\xB8\xCC\x80k\xE1\xBB\x8D\xCC\x81 \xE1\xBB\x8C\xCC\x80y\xE1\xBB\x8D\xCC\x81",  // Ẹ̀kọ́ Ọ̀yọ́
    "Din\xC3\xA9 bizaad \xC4\x85\xCC\x81\xC4\x85\xCC\x81",                                  // Diné bizaad ą́ą́
    "x\xCC\x83 q\xCC\x87",                                                                  // x̃ q̇
    "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t",                                                     // Tiếng Việt
};

// Calibri's text draws in Carlito, which has no combining marks: they print
// with their letters in a face that has both, with no warning, and read back.
TEST_F(PdfTextTest, MarksTheFontLacksPrintWithTheirLettersInAFaceThatHasThem) {
  for (const char* family : {"Calibri", "Cambria"}) {
    SCOPED_TRACE(family);
    std::vector<std::string> warnings;
    const std::string path = print(texts_book(kMarkedTexts, family), std::string(family) + ".pdf", &warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    const std::string text = command_output("pdftotext '" + path + "' -");
    for (const std::string& t : kMarkedTexts) EXPECT_NE(text.find(t), std::string::npos) << t << " in:\n" << text;
    const std::string fonts = command_output("pdffonts '" + path + "'");
    EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;  // the face the marks come from
  }
}

// Shaped scripts read back as typed, so a search for a word finds it: Thai
// marks stacked over their letters, Devanagari's reordered vowel signs and
// conjuncts, Arabic's joined letters and Hebrew right to left.
TEST_F(PdfTextTest, ShapedScriptsReadBackInTheirLogicalOrder) {
  const std::vector<std::string> texts = {
      "\xE0\xB8\x99\xE0\xB9\x89\xE0\xB8\xB3\xE0\xB9\x83\xE0\xB8\x88 "
      "\xE0\xB8\x9C\xE0\xB8\xB9\xE0\xB9\x89\xE0\xB9\x83\xE0\xB8\xAB\xE0\xB8\x8D\xE0\xB9\x88",  // น้ำใจ ผู้ใหญ่
      "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82\xE0\xA4\xA6\xE0\xA5\x80 "
      "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xA4\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA4\xBF\xE0\xA4\xAF",  // हिंदी क्षत्रिय
      "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85",  // مرحبا بالعالم
      "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D",  // שלום עולם
  };
  // Each on a page of its own: the text tool reads a page in one main
  // direction, which right-to-left lines on the same page would turn.
  std::string text;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::vector<std::string> warnings;
    const std::string path = print(texts_book({texts[i]}, "Calibri"), "script" + std::to_string(i) + ".pdf", &warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    text += command_output("pdftotext '" + path + "' -");
  }
  for (const std::string& t : texts) {
    EXPECT_NE(text.find(t), std::string::npos) << t << " in:\n" << text;
    // Each word on its own, as a search would look for it.
    for (std::size_t at = 0, space = 0; space != std::string::npos; at = space + 1) {
      space = t.find(' ', at);
      const std::string word = t.substr(at, space == std::string::npos ? std::string::npos : space - at);
      EXPECT_NE(text.find(word), std::string::npos) << word;
    }
  }
}

// A one-cell sheet whose text runs over the empty cells to its right
// prints it whole: the printed columns take the overflow.
TEST_F(PdfTextTest, TextRunningOverEmptyCellsPrintsWhole) {
  const std::string line = "A long Latin sentence ending in Caf\xC3\xA9";
  model::Workbook wb;
  wb.sheets.clear();
  model::Sheet sheet = model::Sheet::new_named("S");
  sheet.set_cell(0, 0, model::Cell::from_value(core::Value::text(line)));
  // Right-aligned text and text that fits stay within their columns.
  sheet.set_cell(2, 0, model::Cell::from_value(core::Value::text("short")));
  wb.push_sheet(std::move(sheet));
  const std::string path = print(wb, "overflow.pdf");
  const std::string text = command_output("pdftotext '" + path + "' -");
  EXPECT_NE(text.find(line), std::string::npos) << text;
}

// One text cell aligned as given at (row, column), and an "x" at (x_row,
// x_column) that fixes where the used range starts or ends.
model::Workbook aligned_book(const std::string& text, std::uint32_t row, std::uint32_t column, model::HAlign h,
                             std::uint32_t x_row, std::uint32_t x_column, bool right_to_left_sheet = false) {
  model::Workbook wb;
  wb.sheets.clear();
  model::Sheet sheet = model::Sheet::new_named("S");
  sheet.right_to_left = right_to_left_sheet;
  model::Style style;
  style.align.h = h;
  model::Cell cell = model::Cell::from_value(core::Value::text(text));
  cell.style = wb.styles.intern(style);
  sheet.set_cell(row, column, cell);
  sheet.set_cell(x_row, x_column, model::Cell::from_value(core::Value::text("x")));
  wb.push_sheet(std::move(sheet));
  return wb;
}

// Centred text in the last used column runs over the empty cells on both
// sides, right-aligned text and General text that reads right to left over
// those to their left: the printed columns grow to hold it, as they do for
// left-aligned text.
TEST_F(PdfTextTest, CentredAndRightAlignedTextRunningOverEmptyCellsPrintsWhole) {
  const std::string latin = "A long Latin sentence ending in Caf\xC3\xA9 and more";
  const std::string hebrew =
      "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D "
      "\xD7\x99\xD7\xA4\xD7\x94 \xD7\x9E\xD7\x90\xD7\x95\xD7\x93";  // שלום עולם יפה מאוד
  struct Case {
    const char* name;
    std::string text;
    std::uint32_t row, column;
    model::HAlign h;
    std::uint32_t x_row, x_column;
    bool right_to_left_sheet = false;
  };
  const Case cases[] = {
      // E2 centred, the used range A1:E2: it runs into D2 and past E.
      {"centred", latin, 1, 4, model::HAlign::Center, 0, 0},
      // E1 right-aligned, the used range E1:F2: it runs into D1 and further left.
      {"right", latin, 0, 4, model::HAlign::Right, 1, 5},
      {"right to left", hebrew, 0, 4, model::HAlign::General, 1, 5},
      // E2 centred, the used range E1:E2: both sides grow.
      {"centred alone", latin, 1, 4, model::HAlign::Center, 0, 4},
      // On a right-to-left sheet the sides swap: General Latin text runs
      // over the empty cells of the columns before its own (D1, C1 ...).
      {"right-to-left sheet", latin, 0, 4, model::HAlign::General, 1, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = print(aligned_book(c.text, c.row, c.column, c.h, c.x_row, c.x_column, c.right_to_left_sheet),
                                   std::string("aligned_") + c.name + ".pdf");
    const std::string text = command_output("pdftotext '" + path + "' -");
    // Each word shows: the words of right-to-left text read back as typed.
    for (std::size_t at = 0, space = 0; space != std::string::npos; at = space + 1) {
      space = c.text.find(' ', at);
      const std::string word = c.text.substr(at, space == std::string::npos ? std::string::npos : space - at);
      EXPECT_NE(text.find(word), std::string::npos) << word << " in:\n" << text;
    }
  }
}

// Right-aligned text in column A has no cells to its left: it is cut at
// the column's left edge, as on screen, its end showing.
TEST_F(PdfTextTest, RightAlignedTextInColumnAIsCutAtItsLeftEdge) {
  const std::string line = "Beginning words hidden then the ending shows";
  const std::string path = print(aligned_book(line, 0, 0, model::HAlign::Right, 1, 0), "column_a.pdf");
  const std::string text = command_output("pdftotext '" + path + "' -");
  const std::string first_line = text.substr(0, text.find('\n'));
  ASSERT_GE(first_line.size(), 5u) << text;
  EXPECT_TRUE(line.ends_with(first_line)) << text;
  EXPECT_EQ(text.find("Beginning"), std::string::npos) << text;
}

// A Thai cell cut by the text of the cell beside it: what prints is the
// cell's text up to a cluster's end, never a letter without its marks.
TEST_F(PdfTextTest, AClipNeverSplitsALetterFromItsMarks) {
  std::string thai;
  for (int i = 0; i < 12; ++i) thai += "\xE0\xB8\x9C\xE0\xB8\xB9\xE0\xB9\x89";  // ผู้ repeated
  model::Workbook wb;
  wb.sheets.clear();
  model::Sheet sheet = model::Sheet::new_named("S");
  sheet.set_cell(0, 0, model::Cell::from_value(core::Value::text(thai)));
  sheet.set_cell(0, 1, model::Cell::from_value(core::Value::text("x")));  // stops the overflow
  wb.push_sheet(std::move(sheet));
  const std::string path = print(wb, "clip.pdf");
  std::string text = command_output("pdftotext '" + path + "' -");
  text = text.substr(0, text.find_first_of(" \nx"));  // B1's "x" may follow without a space
  ASSERT_FALSE(text.empty());
  ASSERT_LT(text.size(), thai.size()) << "the cell must be cut for the test to mean anything";
  EXPECT_EQ(thai.rfind(text, 0), 0u) << text;
  EXPECT_EQ(text.size() % 9, 0u) << "a letter printed without its marks: " << text;
}

}  // namespace
}  // namespace tabloom::engine::print
