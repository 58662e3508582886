// Row and column sizes, hiding and autofit. Borders by preset are in
// borders.cases; Merge & Center as one step, merging and unmerging (contents,
// overlaps, spills, whole columns) and the borders' area limit in
// merges.cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/document.h"
#include "engine/format/internal/autofit.h"
#include "model/display.h"
#include "format_fixture.h"

namespace tabloom::engine::format_test {
namespace {

using core::Value;

class BorderMergeLineTest : public FormatFixture {
 protected:
  // A font whose digit 1 is `one_width` wide and the other digits 7.
  struct DigitFont {
    const char* what;
    float one_width;
    bool by_shape;  // the fit may measure lines by shape
  };
  static constexpr DigitFont kDigitFonts[] = {{"digits of one width", 7.0f, true}, {"a narrow 1", 4.0f, false}};

  // Fits the one column `cols` ("B:B"), measuring lines in the font (other
  // characters as `other` gives them); checks that the fitted width is that
  // of the widest of `lines` as they are, plus the padding. The lines
  // measured, each with how often.
  std::map<std::string, int> fit_measuring(std::string_view cols, std::uint32_t col,
                                           const std::vector<std::string>& lines, const DigitFont& font,
                                           float (*other)(char)) {
    auto width_of = [&](std::string_view line) {
      float w = 0.0f;
      for (char ch : line) w += ch == '1' ? font.one_width : ch >= '0' && ch <= '9' ? 7.0f : other(ch);
      return w;
    };
    float widest = 0.0f;
    for (const std::string& line : lines) widest = std::max(widest, width_of(line));
    std::map<std::string, int> calls;
    ScopedTextMeasure counting([&](std::string_view line, const model::Font&) {
      ++calls[std::string(line)];
      return width_of(line);
    });
    EXPECT_TRUE(run("home.autofitColumnWidth", R"({"cols":")" + std::string(cols) + R"("})").ok()) << font.what;
    EXPECT_EQ(sheet().col_width(col), std::ceil(widest + 6.0f)) << font.what;
    return calls;
  }

  // The digits' check measures one and two digits.
  static bool is_digits_check(const std::string& line) {
    return line.size() <= 2 && line.find_first_not_of("0123456789") == std::string::npos;
  }

  // How many measurements were of lines with digits 1 to 9 (not shapes),
  // the digits' check left out.
  static std::size_t measured_as_they_are(const std::map<std::string, int>& calls) {
    std::size_t n = 0;
    for (const auto& [line, count] : calls)
      if (!is_digits_check(line) && line.find_first_of("123456789") != std::string::npos)
        n += static_cast<std::size_t>(count);
    return n;
  }
};

TEST_F(BorderMergeLineTest, RowHeightsAndColumnWidths) {
  ASSERT_TRUE(run("home.rowHeight", R"({"rows":"2:5","height":0})").ok());
  EXPECT_TRUE(sheet().row_hidden(3));
  ASSERT_TRUE(run("home.unhideRows", R"({"rows":"2:5"})").ok());
  EXPECT_FALSE(sheet().row_hidden(3));
  EXPECT_EQ(sheet().row_height(3), model::kDefaultRowHeight);
  struct Case {
    std::string_view params;
    std::optional<float> width;  // none: refused
  } cases[] = {{R"({"cols":"B","chars":8.43})", 64.0f},  // a lone column name is that column
               {R"({"cols":"B:B","chars":8.43})", 64.0f},
               {R"({"cols":"B:B","chars":0.5})", 6.0f},
               {R"({"cols":"B:B","chars":300})", std::nullopt},
               {R"({"cols":"B:B","width":100,"chars":2})", 100.0f}};
  for (const Case& c : cases) {
    auto r = run("home.columnWidth", c.params);
    ASSERT_EQ(r.ok(), c.width.has_value()) << c.params;
    if (c.width) {
      EXPECT_EQ(sheet().col_width(1), *c.width) << c.params;
    }
  }
  ASSERT_TRUE(run("home.columnWidth", R"({"cols":"F","width":3})").ok());
  EXPECT_EQ(sheet().col_width(5), 3.0f);
  EXPECT_NE(run("home.columnWidth", R"({"cols":"6","width":3})").error().text().find("not a range: 6"),
            std::string::npos);
  EXPECT_NE(run("home.rowHeight", R"({"height":546.5})").error().text().find("Row height must be between"),
            std::string::npos);
  EXPECT_TRUE(run("home.rowHeight", R"({"height":546})").ok());
  ASSERT_TRUE(run("home.defaultWidth", R"({"width":5000})").ok());
  EXPECT_EQ(sheet().default_col_width, 1800.0f);
}

// A row's height in points is 0.75 of a sheet unit, and the standard width
// in characters is what a column's width in characters is; above 409.5
// points is refused with the points the message names.
TEST_F(BorderMergeLineTest, RowHeightTakesPointsAndTheStandardWidthCharacters) {
  ASSERT_TRUE(run("home.rowHeight", R"({"rows":"2:2","points":30})").ok());
  EXPECT_EQ(sheet().row_height(1), 40.0f);
  ASSERT_TRUE(run("home.rowHeight", R"({"rows":"3:3","points":409.5})").ok());
  EXPECT_EQ(sheet().row_height(2), 546.0f);
  EXPECT_NE(run("home.rowHeight", R"({"rows":"3:3","points":410})").error().text().find("between 0 and 409 points"),
            std::string::npos);
  EXPECT_FALSE(run("home.rowHeight", R"({"rows":"3:3"})").ok());
  ASSERT_TRUE(run("home.defaultWidth", R"({"chars":10})").ok());
  EXPECT_EQ(sheet().default_col_width, 75.0f);
  ASSERT_TRUE(run("home.columnWidth", R"({"cols":"B","chars":10})").ok());
  EXPECT_EQ(sheet().col_width(1), sheet().default_col_width);
  EXPECT_FALSE(run("home.defaultWidth", "{}").ok());
}

TEST_F(BorderMergeLineTest, HidingKeepsSizesAndUnhidingASingleLineShowsNeighbours) {
  ASSERT_TRUE(run("home.columnWidth", R"({"cols":"C:C","width":100})").ok());
  ASSERT_TRUE(run("home.hideColumns", R"({"cols":"B:D"})").ok());
  EXPECT_EQ(sheet().col_width(2), 0.0f);
  ASSERT_TRUE(run("home.unhideColumns", R"({"cols":"C:C"})").ok());
  EXPECT_EQ(sheet().col_width(2), 100.0f);
  EXPECT_FALSE(sheet().col_hidden(1));
  EXPECT_FALSE(sheet().col_hidden(3));
  ASSERT_TRUE(run("home.hideRows", R"({"rows":"1:2"})").ok());
  ASSERT_TRUE(run("home.unhideRows", R"({"rows":"1:1"})").ok());
  EXPECT_FALSE(sheet().row_hidden(0));
  EXPECT_FALSE(sheet().row_hidden(1));
}

TEST_F(BorderMergeLineTest, RowRecordsAreSharedWithUndoAndRestoredByIt) {
  ASSERT_TRUE(run("home.rowHeight", R"({"rows":"1:3000","height":30})").ok());
  // A cell edit keeps the sheet's many row records in one block with its undo snapshot.
  ASSERT_TRUE(run("cell.set", R"({"cell":"B2","input":"7"})").ok());
  ASSERT_FALSE(doc().undo.empty());
  const model::Sheet& before_edit = *doc().undo.back().workbook->sheet(0);
  EXPECT_TRUE(before_edit.rows.shares_with(sheet().rows));
  EXPECT_EQ(sheet().value_at(1, 1), Value::number(7));

  // Hiding rows changes the current records only; undo brings the earlier ones back.
  ASSERT_TRUE(run("home.hideRows", R"({"rows":"10:20"})").ok());
  EXPECT_TRUE(sheet().row_hidden(14));
  const model::Sheet& before_hide = *doc().undo.back().workbook->sheet(0);
  EXPECT_FALSE(before_hide.row_hidden(14));
  EXPECT_EQ(before_hide.row_height(14), 30.0f);
  ASSERT_TRUE(run("edit.undo").ok());
  EXPECT_FALSE(sheet().row_hidden(14));
  EXPECT_EQ(sheet().row_height(14), 30.0f);
  EXPECT_EQ(sheet().rows.size(), 3000u);
  ASSERT_TRUE(run("edit.redo").ok());
  EXPECT_TRUE(sheet().row_hidden(14));
  EXPECT_FALSE(sheet().row_hidden(20));
  EXPECT_EQ(sheet().row_height(20), 30.0f);
}

TEST_F(BorderMergeLineTest, AutofitColumnMeasuresTheWidestLine) {
  prepare([](model::Workbook& w) {
    model::Sheet& s = *w.sheet_mut(0);
    s.set_cell(0, 0, model::Cell::from_value(Value::text("Hello")));
    s.set_cell(0, 1, model::Cell::from_value(Value::text("ab\r\nHello\nx")));
    s.set_cell(0, 3, model::Cell::from_value(Value::text("a very long text in a merged area")));
    s.merges.push_back(rng("D1:E1"));
    s.cols[4].hidden = true;
  });
  // The estimate from character classes, whatever fonts this machine has.
  ScopedTextMeasure estimate(estimated_text_width);
  ASSERT_TRUE(run("home.autofitColumnWidth", R"({"cols":"A:E"})").ok());
  EXPECT_EQ(sheet().col_width(0), 39.0f);
  EXPECT_EQ(sheet().col_width(1), 39.0f);
  EXPECT_EQ(sheet().col_width(2), model::kDefaultColWidth);  // empty
  EXPECT_EQ(sheet().col_width(3), model::kDefaultColWidth);  // merged
  {
    // A font engine's metrics, when installed, decide the width.
    ScopedTextMeasure measure([](std::string_view line, const model::Font&) { return 100.0f * line.size(); });
    ASSERT_TRUE(run("home.autofitColumnWidth", R"({"cols":"A:A"})").ok());
  }
  EXPECT_EQ(sheet().col_width(0), 506.0f);
}

TEST_F(BorderMergeLineTest, AutofitMeasuresEachTextOncePerFont) {
  // 600 rows of three repeated words, one of them also bold, a number and a
  // two-line text: each line is measured once per font, and repeats do not
  // change what the widest is.
  prepare([](model::Workbook& w) {
    model::Style bold = w.styles.get(0);
    bold.font.bold = true;
    const model::StyleId bold_id = w.styles.intern(bold);
    model::Sheet& s = *w.sheet_mut(0);
    constexpr const char* kWords[] = {"north", "Southern region", "east"};
    for (std::uint32_t r = 0; r < 600; ++r) {
      model::Cell word = model::Cell::from_value(Value::text(kWords[r % 3]));
      if (r % 3 == 2 && r % 2 == 0) word.style = bold_id;
      s.set_cell(r, 0, std::move(word));
      s.set_cell(r, 1, model::Cell::from_value(Value::number(r % 2 == 0 ? 7 : 1234.5)));
    }
    s.set_cell(600, 0, model::Cell::from_value(Value::text("east\nnorth and south")));
  });
  std::map<std::pair<std::string, bool>, int> calls;
  ScopedTextMeasure counting([&](std::string_view line, const model::Font& font) {
    ++calls[{std::string(line), font.bold}];
    return 10.0f * static_cast<float>(line.size()) + (font.bold ? 1.0f : 0.0f);
  });
  ASSERT_TRUE(run("home.autofitColumnWidth", R"({"cols":"A:A"})").ok());
  const std::map<std::pair<std::string, bool>, int> expected{
      {{"north", false}, 1}, {{"Southern region", false}, 1}, {{"east", false}, 1},
      {{"east", true}, 1},   {{"north and south", false}, 1}};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(sheet().col_width(0), 156.0f);  // 15 characters and the padding
  calls.clear();
  ASSERT_TRUE(run("home.autofitColumnWidth", R"({"cols":"B:B"})").ok());
  EXPECT_EQ(sheet().col_width(1), 66.0f);  // "1234.5"
}

TEST_F(BorderMergeLineTest, AutofitMeasuresNumbersByShapeOnlyWhereTheFontsDigitsAreOfOneWidth) {
  // 500 distinct numbers, negative and positive, of one to six digits and a
  // fraction: the fitted width is the widest text's, measured as it is,
  // whichever way the fit measures.
  prepare([](model::Workbook& w) {
    model::Sheet& s = *w.sheet_mut(0);
    for (std::uint32_t r = 0; r < 500; ++r) {
      const double v = (r % 7 == 3 ? -1.0 : 1.0) * ((r * 7919) % (r % 6 == 0 ? 10 : 999'983)) + (r % 10) / 10.0;
      s.set_cell(r, 1, model::Cell::from_value(Value::number(v)));
    }
  });
  std::vector<std::string> texts;
  for (std::uint32_t r = 0; r < 500; ++r) {
    texts.push_back(model::format_cell_value(book(), sheet().value_at(r, 1), "General"));
  }
  for (const DigitFont& font : kDigitFonts) {
    const std::map<std::string, int> calls =
        fit_measuring("B:B", 1, texts, font, [](char ch) { return ch == '.' ? 3.0f : 5.0f; });
    // Every line measured is a number's text or its shape (its digits as zeros).
    for (const auto& [line, count] : calls) {
      if (!is_digits_check(line) && line.find_first_of("123456789") == std::string::npos) {
        EXPECT_EQ(count, 1) << font.what << ": the shape " << line;
      }
    }
    if (font.by_shape) {
      // The first numbers as they are, then one measurement a shape.
      EXPECT_LE(measured_as_they_are(calls), 64u) << font.what;
    } else {
      for (const std::string& text : texts) EXPECT_EQ(calls.count(text), 1u) << font.what << ": " << text;
    }
  }
}

TEST_F(BorderMergeLineTest, AutofitMeasuresTextsWithDigitsByShapeOnlyWhereTheFontsDigitsAreOfOneWidth) {
  // 400 distinct codes of a letter and five digits, and a label with
  // digits, in column C: the fitted width is the widest text's as it is,
  // and with digits of one width the codes cost about one measurement a shape.
  prepare([](model::Workbook& w) {
    model::Sheet& s = *w.sheet_mut(0);
    for (std::uint32_t r = 0; r < 400; ++r) {
      const std::string digits = std::to_string(10'000 + (r * 7919) % 89'999);
      s.set_cell(r, 2, model::Cell::from_value(Value::text((r % 2 == 0 ? "C" : "W") + digits)));
    }
    s.set_cell(400, 2, model::Cell::from_value(Value::text("rows 1-11\n1111111")));
  });
  std::vector<std::string> lines{"rows 1-11", "1111111"};
  for (std::uint32_t r = 0; r < 400; ++r) lines.emplace_back(sheet().value_at(r, 2).text_value());
  for (const DigitFont& font : kDigitFonts) {
    const std::map<std::string, int> calls =
        fit_measuring("C:C", 2, lines, font, [](char ch) { return ch == 'W' ? 11.0f : 6.0f; });
    if (font.by_shape) {
      EXPECT_LE(measured_as_they_are(calls), 64u) << font.what;
      EXPECT_EQ(calls.count("C00000"), 1u) << font.what;
    } else {
      for (const std::string& line : lines) EXPECT_EQ(calls.count(line), 1u) << font.what << ": " << line;
    }
  }
}

}  // namespace
}  // namespace tabloom::engine::format_test
