// A printed cell's lines as the page places its words (pdftotext's boxes,
// run as a program): every line of a wrapped cell is ordered in the cell's
// one direction, its reading order or, in context, how it starts, and
// General alignment follows it; a Japanese run split in a narrow column
// stays inside the cell and starts a line with a small kana or the
// prolonged sound mark only where no other split is allowed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/unicode.h"
#include "core/value.h"
#include "engine/print/export.h"
#include "model/alignment.h"
#include "model/cell.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "pdf_page_text.h"
#include "rtl_words.h"
#include "support/one_cell_book.h"

namespace tabloom::engine::print {
namespace {

namespace fs = std::filesystem;
using test::command_output;
using test::tool_installed;

using test::kKitab;
using test::kOlam;
using test::kSalam;
using test::kShalom;
using test::kYafe;

struct Word {
  std::u32string text;
  double left = 0;
  double right = 0;
  double middle = 0;  // half way down its box: words of other fonts on a line share it
};

std::u32string code_points(std::string_view text) {
  std::u32string out;
  for (std::size_t at = 0; at < text.size();) out.push_back(core::decode_utf8(text, at));
  return out;
}

double attribute(const std::string& bbox, std::size_t at, const char* name) {
  const std::size_t found = bbox.find(std::string(name) + "=\"", at);
  return found == std::string::npos ? 0.0 : std::stod(bbox.substr(found + std::string(name).size() + 2));
}

// The page's lines top to bottom, each a list of its words left to right.
std::vector<std::vector<Word>> printed_lines(const std::string& bbox) {
  std::vector<Word> words;
  for (std::size_t at = bbox.find("<word "); at != std::string::npos; at = bbox.find("<word ", at + 1)) {
    const std::size_t open = bbox.find('>', at);
    const std::size_t close = bbox.find("</word>", at);
    if (open == std::string::npos || close == std::string::npos) break;
    words.push_back(Word{code_points(bbox.substr(open + 1, close - open - 1)), attribute(bbox, at, "xMin"),
                         attribute(bbox, at, "xMax"), (attribute(bbox, at, "yMin") + attribute(bbox, at, "yMax")) / 2});
  }
  std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
    return std::abs(a.middle - b.middle) > 4 ? a.middle < b.middle : a.left < b.left;
  });
  std::vector<std::vector<Word>> lines;
  for (Word& w : words) {
    if (lines.empty() || std::abs(lines.back().front().middle - w.middle) > 4) lines.emplace_back();
    lines.back().push_back(std::move(w));
  }
  return lines;
}

// A word as printed holds the logical one's letters: the text tool reads a
// right-to-left word in the order it is drawn, a joined pair of letters
// (lam-alef) in its own order.
bool same_word(const std::u32string& printed, const std::string& logical) {
  std::u32string want = code_points(logical);
  std::u32string got = printed;
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  return got == want;
}

class PdfLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tool_installed("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
    dir_ = fs::temp_directory_path() / ("yxo_pdf_lines_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  // A1 holding the text wrapped in a column `width` wide, printed; the
  // page's lines.
  std::vector<std::vector<Word>> print_cell(const std::string& text, float width,
                                            std::optional<model::ReadingOrder> order, const std::string& name,
                                            float height = 200) {
    model::Style style;
    style.font.name = "Calibri";
    style.align.wrap = true;
    style.align.reading_order = order;
    const model::Workbook wb = tabloom::testing::one_cell_book(text, style, width, height);
    const fs::path file = dir_ / (name + ".pdf");
    std::ofstream(file, std::ios::binary) << export_pdf(wb, {}).bytes;
    if (const char* keep = std::getenv("YXO_KEEP_PDF_LINES")) fs::copy_file(file, fs::path(keep) / file.filename(),
                                                                           fs::copy_options::overwrite_existing);
    return printed_lines(command_output("pdftotext -bbox '" + file.string() + "' -"));
  }
  fs::path dir_;
};

TEST_F(PdfLinesTest, EveryLineOfAWrappedCellPrintsInTheCellsOneDirection) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<model::ReadingOrder> order;
    // Each line's words left to right as printed.
    std::vector<std::vector<std::string>> lines;
    bool right_aligned;
  };
  const Case cases[] = {
      // The second line starts with an English word but reads right to
      // left as the whole cell does.
      {"hebrew", kShalom + " " + kOlam + " hello " + kYafe, std::nullopt, {{kOlam, kShalom}, {kYafe, "hello"}}, true},
      {"arabic_ltr", kSalam + " Sheet " + kKitab, model::ReadingOrder::LeftToRight, {{kSalam, "Sheet"}, {kKitab}},
       false},
      {"arabic_context", kSalam + " Sheet " + kKitab, std::nullopt, {{"Sheet", kSalam}, {kKitab}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::vector<Word>> lines = print_cell(c.text, 75, c.order, c.name);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ASSERT_EQ(lines[i].size(), c.lines[i].size()) << "line " << i;
      for (std::size_t k = 0; k < lines[i].size(); ++k) {
        EXPECT_TRUE(same_word(lines[i][k].text, c.lines[i][k])) << "line " << i << " word " << k;
      }
      // Aligned as the direction says: the lines share their right or left edge.
      if (c.right_aligned) {
        EXPECT_NEAR(lines[i].back().right, lines[0].back().right, 1.0) << "line " << i;
      } else {
        EXPECT_NEAR(lines[i].front().left, lines[0].front().left, 1.0) << "line " << i;
      }
    }
  }
}

// A level or turned text of both directions prints in the order the screen
// shows it level, on a right-to-left sheet as on a left-to-right one (the
// page is not mirrored): its runs are ordered once for the whole cell and
// the line is turned as one. The page's letters left to right (pdftotext
// reads each piece in the order drawn) are עולם's drawn right to left,
// "Sheet", then שלום's.
TEST_F(PdfLinesTest, ATurnedTextOfBothDirectionsPrintsInTheOrderTheScreenShowsIt) {
  const std::string text = kShalom + " Sheet " + kOlam;
  const std::u32string olam = code_points(kOlam);
  const std::u32string shalom = code_points(kShalom);
  const std::u32string expected =
      std::u32string(olam.rbegin(), olam.rend()) + U"Sheet" + std::u32string(shalom.rbegin(), shalom.rend());
  for (const std::int16_t rotation : {0, 45, -45, 30}) {
    for (const bool sheet_rtl : {false, true}) {
      SCOPED_TRACE(std::to_string(rotation) + (sheet_rtl ? " on a right-to-left sheet" : ""));
      model::Style style;
      style.font.name = "Calibri";
      style.align.rotation = rotation;
      model::Workbook wb = model::Workbook::without_sheets();
      model::Sheet sheet = model::Sheet::new_named("S");
      sheet.right_to_left = sheet_rtl;
      sheet.cols[0].size = 300;
      sheet.rows[0].size = 200;
      model::Cell cell = model::Cell::from_value(core::Value::text(text));
      cell.style = wb.styles.intern(style);
      sheet.set_cell(0, 0, cell);
      wb.push_sheet(std::move(sheet));
      const fs::path file = dir_ / ("turned" + std::to_string(rotation + 100) + (sheet_rtl ? "r" : "l") + ".pdf");
      std::ofstream(file, std::ios::binary) << export_pdf(wb, {}).bytes;
      std::vector<Word> words;
      for (std::vector<Word>& line : printed_lines(command_output("pdftotext -bbox '" + file.string() + "' -"))) {
        words.insert(words.end(), line.begin(), line.end());
      }
      std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) { return a.left < b.left; });
      std::u32string letters;
      for (const Word& w : words) {
        for (const char32_t c : w.text) {
          if (c != U' ') letters.push_back(c);
        }
      }
      EXPECT_EQ(letters, expected);
    }
  }
}

// ショッピングカート、チェーン。 one, two and three kana wide: a piece
// that cannot be broken (ショッ, ーン。) splits where a line may start;
// where no split on the line is allowed, where the line is full, so that
// no line runs past the cell's edge. A small kana or mark starts a line
// only when the line before it is full.
TEST_F(PdfLinesTest, AJapaneseRunInANarrowColumnStaysInsideTheCellAndStartsALineWithAMarkOnlyWhenForced) {
  const std::string text =
      "\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\x83\xE3\x83\x94\xE3\x83\xB3\xE3\x82\xB0\xE3\x82\xAB\xE3\x83\xBC\xE3\x83\x88"
      "\xE3\x80\x81\xE3\x83\x81\xE3\x82\xA7\xE3\x83\xBC\xE3\x83\xB3\xE3\x80\x82";
  // What may never start a line: ョッェー、。
  const std::vector<std::string> no_start = {"\xE3\x83\xA7", "\xE3\x83\x83", "\xE3\x82\xA7",
                                             "\xE3\x83\xBC", "\xE3\x80\x81", "\xE3\x80\x82"};
  // A line starts at the cell's left plus its padding; the column's
  // pixels are 3/4 point each.
  for (const float width : {22.0f, 36.0f, 50.0f}) {
    SCOPED_TRACE(width);
    const std::vector<std::vector<Word>> lines = print_cell(text, width, std::nullopt, "kana", 400);
    ASSERT_FALSE(lines.empty());
    double left = lines.front().front().left;
    for (const std::vector<Word>& line : lines) left = std::min(left, line.front().left);
    const double room = width * 0.75;  // the column in points, its padding inside it
    std::u32string joined;
    std::size_t widest = 0;  // the most kana a line holds
    std::vector<std::size_t> counts;
    for (const std::vector<Word>& line : lines) {
      ASSERT_FALSE(line.empty());
      EXPECT_LE(line.back().right, left + room) << "a line runs past the cell's edge";
      std::size_t count = 0;
      for (const Word& w : line) {
        joined += w.text;
        count += w.text.size();
      }
      counts.push_back(count);
      widest = std::max(widest, count);
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
      for (const std::string& mark : no_start) {
        if (lines[i].front().text.substr(0, 1) == code_points(mark)) {
          EXPECT_EQ(counts[i - 1], widest) << "a line starts with " << mark << " after a line with room";
        }
      }
    }
    EXPECT_EQ(joined, code_points(text));
    EXPECT_GE(lines.size(), 4u);  // it wraps
  }
}

}  // namespace
}  // namespace tabloom::engine::print
