// The shared HTML pieces: the size-limited writer, escaping and cell
// breaks, text direction, a cell's inline CSS and the merge layout.
#include "io/html/internal/html_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/value.h"
#include "io/html/internal/html_merge.h"
#include "io_test_util.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::io {
namespace html_writer_test {
namespace {

using namespace test_util;
using core::Value;

// A write that does not fit is refused whole, and the refusal does not stick. After the 7 bytes of
// the table tag, 5 more would make 12, but the three digits of 123 still fit and fill the limit of
// 10 exactly. An empty write succeeds even then.
TEST(HtmlWriter, ReachesTheLimitExactlyButNeverPassesIt) {
  HtmlWriter w(10);
  EXPECT_TRUE(w.write("<table>"));
  EXPECT_FALSE(w.write("</tr>"));  // 12 bytes: nothing appended
  EXPECT_EQ(w.text(), "<table>");
  // The braces pick the overload for numbers, which writes decimal digits.
  EXPECT_TRUE(w.write(std::uint64_t{123}));
  EXPECT_EQ(w.text(), "<table>123");
  EXPECT_FALSE(w.write("x"));
  EXPECT_TRUE(w.write(""));
}

TEST(HtmlEscape, EscapesMarkupButNotApostrophes) {
  // Double quotes are escaped because the text may stand inside a double-quoted attribute, where
  // an apostrophe does no harm.
  EXPECT_EQ(html_escape("A&B <x> \"q\" it's"), "A&amp;B &lt;x&gt; &quot;q&quot; it's");
}

TEST(HtmlCellText, WritesOneBreakPerLineEnd) {
  struct Case {
    const char* text;
    const char* html;
  };
  // A carriage return directly followed by a line feed counts as one line end, and either alone
  // counts as one too. So "\r\r\n" is a lone return and then a pair, which makes two breaks.
  const std::vector<Case> cases = {
      {"a\r\nb", "a<br>b"},       {"a\n\nb", "a<br><br>b"},           {"a\rb", "a<br>b"},
      {"a\r\r\nb", "a<br><br>b"}, {"<&>\"'", "&lt;&amp;&gt;&quot;'"}, {"\xD7\xA9", "\xD7\xA9"},
  };
  for (const Case& c : cases) {
    std::string out;
    // The caller chooses the break tag. The clipboard table has a plain one, while
    // write_html_cell_text below puts in the one with the mso style that the exported page uses.
    append_html_cell_text(out, c.text, "<br>");
    EXPECT_EQ(out, c.html) << c.text;
  }
  HtmlWriter w(1000);
  ASSERT_TRUE(write_html_cell_text(w, "a\nb"));
  EXPECT_EQ(w.text(), "a<br style=\"mso-data-placement:same-cell\">b");
  // The letter fits in three bytes but the break does not, and the failure of that inner write has
  // to reach the caller.
  HtmlWriter small(3);
  EXPECT_FALSE(write_html_cell_text(small, "a\nb"));
}

TEST(IsRtlChar, CoversTheRightToLeftBlocksOnly) {
  // The values sit on both sides of the edges of three ranges: 0x0590 to 0x08FF, 0xFB1D to 0xFDFF
  // and 0xFE70 to 0xFEFF. For example, 0xFB1C is outside and 0xFB1D inside.
  const std::vector<std::pair<char32_t, bool>> cases = {
      {0x058F, false}, {0x0590, true},  {0x05D0, true}, {0x0627, true},   {0x08FF, true},  {0x0900, false},
      {0xFB1C, false}, {0xFB1D, true},  {0xFDFF, true}, {0xFE00, false},  {0xFE6F, false}, {0xFE70, true},
      {0xFEFF, true},  {0xFF00, false}, {U'a', false},  {0x1F600, false},
  };
  for (auto [cp, rtl] : cases) EXPECT_EQ(is_rtl_char(cp), rtl) << std::hex << static_cast<std::uint32_t>(cp);
}

TEST(HtmlCellDirection, DependsOnValueSheetAndText) {
  struct Case {
    Value value;
    std::string text;
    bool rtl_sheet;
    HtmlTextDirection direction;
  };
  const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
  // A number gets a direction only on a right-to-left sheet, where it is pinned to Ltr. Text is
  // Auto on such a sheet even when it is Latin, and on other sheets only when it contains a
  // right-to-left character. An empty position follows the rule for text.
  const std::vector<Case> cases = {
      {Value::number(1), "1", false, HtmlTextDirection::Default},
      {Value::number(1), "1", true, HtmlTextDirection::Ltr},
      {Value::text(hebrew), hebrew, false, HtmlTextDirection::Auto},
      {Value::text("abc"), "abc", true, HtmlTextDirection::Auto},
      {Value::text("abc"), "abc", false, HtmlTextDirection::Default},
      {Value::boolean(true), "TRUE", false, HtmlTextDirection::Default},
      {Value(), "", true, HtmlTextDirection::Auto},
  };
  for (const Case& c : cases) {
    model::Sheet sheet("S");
    sheet.right_to_left = c.rtl_sheet;
    // For an empty value no cell is stored at all, so that case tests a position the sheet does
    // not know.
    if (!c.value.is_empty()) sheet.set_cell(0, 0, model::Cell::from_value(c.value));
    EXPECT_EQ(html_cell_direction(sheet, 0, 0, c.text), c.direction) << c.text;
  }
  // Default adds nothing, and the other strings begin with a space, so the result can be appended
  // straight after the attribute before it.
  EXPECT_EQ(html_dir_attribute(HtmlTextDirection::Default), "");
  EXPECT_EQ(html_dir_attribute(HtmlTextDirection::Auto), " dir=\"auto\"");
  EXPECT_EQ(html_dir_attribute(HtmlTextDirection::Ltr), " dir=\"ltr\"");
  model::Sheet sheet("S");
  EXPECT_EQ(html_sheet_dir_attribute(sheet), "");
  sheet.right_to_left = true;
  EXPECT_EQ(html_sheet_dir_attribute(sheet), " dir=\"rtl\"");
}

TEST(WriteHtmlCellStyle, WritesTheDeclarationsInTheirOrder) {
  struct Case {
    const char* name;
    void (*style)(model::Style&);
    Value value;
    bool rtl_sheet;
    HtmlTextDirection direction;
    const char* css;
  };
  // The order is weight, italics, colour, background, alignment, and the comparison is exact. The
  // underline set in "everything" produces no declaration. Auto direction leaves out the general
  // alignment, as in "auto text", but an explicit one is still written, as in the last case.
  const std::vector<Case> cases = {
      {"default text", [](model::Style&) {}, Value::text("a"), false, HtmlTextDirection::Default,
       "text-align:left;"},
      {"default number", [](model::Style&) {}, Value::number(1), false, HtmlTextDirection::Default,
       "text-align:right;"},
      {"number on rtl sheet", [](model::Style&) {}, Value::number(1), true, HtmlTextDirection::Ltr,
       "text-align:left;"},
      {"auto text", [](model::Style&) {}, Value::text("a"), true, HtmlTextDirection::Auto, ""},
      {"bool", [](model::Style&) {}, Value::boolean(false), false, HtmlTextDirection::Default,
       "text-align:left;"},
      {"empty", [](model::Style&) {}, Value(), false, HtmlTextDirection::Default, "text-align:left;"},
      {"everything",
       [](model::Style& s) {
         s.font.bold = true;
         s.font.italic = true;
         s.font.underline = model::Underline::Single;
         s.font.color = model::Color::rgb(0x12, 0xAB, 0xEF);
         s.fill = model::Fill::solid(model::Color::rgb(255, 255, 0));
         s.align.h = model::HAlign::Center;
       },
       Value::number(1), false, HtmlTextDirection::Default,
       "font-weight:bold;font-style:italic;color:#12ABEF;background:#FFFF00;text-align:center;"},
      {"theme colour resolved", [](model::Style& s) { s.font.color = model::Color::theme(1, 0); },
       Value::text("a"), false, HtmlTextDirection::Default, "color:#000000;text-align:left;"},
      {"pattern fill uses foreground",
       [](model::Style& s) {
         // For a pattern the foreground colour stands in for the whole fill and the background
         // colour is ignored. Without a pattern the foreground has no effect either, as the next
         // case shows.
         s.fill.pattern = model::PatternType::Gray125;
         s.fill.fg = model::Color::rgb(1, 2, 3);
         s.fill.bg = model::Color::rgb(9, 9, 9);
       },
       Value::text("a"), false, HtmlTextDirection::Default, "background:#010203;text-align:left;"},
      {"no pattern no background", [](model::Style& s) { s.fill.fg = model::Color::rgb(1, 2, 3); },
       Value::text("a"), false, HtmlTextDirection::Default, "text-align:left;"},
      {"justify follows the general rule", [](model::Style& s) { s.align.h = model::HAlign::Justify; },
       Value::number(2), false, HtmlTextDirection::Default, "text-align:right;"},
      {"explicit right on text", [](model::Style& s) { s.align.h = model::HAlign::Right; }, Value::text("a"),
       true, HtmlTextDirection::Auto, "text-align:right;"},
  };
  for (const Case& c : cases) {
    // A new workbook for each case keeps interned styles and the sheet's direction from carrying
    // over.
    model::Workbook wb;
    model::Style style = wb.styles.get(0);
    c.style(style);
    model::Sheet& sheet = *wb.sheet_mut(0);
    sheet.right_to_left = c.rtl_sheet;
    model::Cell cell = model::Cell::from_value(c.value);
    cell.style = wb.styles.intern(style);
    sheet.set_cell(1, 1, cell);
    // The direction comes from the case and is not worked out from the cell, so this function is
    // tested apart from html_cell_direction.
    EXPECT_EQ(write_html_cell_style(wb, *wb.sheet(0), 1, 1, c.direction), c.css) << c.name;
  }
}

TEST(WriteHtmlCellStyle, UsesTheRowStyleOfAnEmptyPosition) {
  model::Workbook wb;
  model::Style bold = wb.styles.get(0);
  bold.font.bold = true;
  // Row 4 has a style but no cells. The position asked for, column 8, must take its style from the
  // row, or empty parts of a formatted row would lose their look.
  wb.sheet_mut(0)->rows[3].style = wb.styles.intern(bold);
  EXPECT_EQ(write_html_cell_style(wb, *wb.sheet(0), 3, 7, HtmlTextDirection::Default),
            "font-weight:bold;text-align:left;");
}

// Adds the merges straight to the list without any check, so a test can also build overlapping
// ones. Ranges use A1 names, while hidden rows count from zero.
model::Sheet sheet_with_merges(std::vector<std::string_view> merges,
                               std::vector<std::uint32_t> hidden_rows = {}) {
  model::Sheet sheet("S");
  for (std::string_view m : merges) sheet.merges.push_back(rng(m));
  for (std::uint32_t row : hidden_rows) sheet.rows[row].hidden = true;
  return sheet;
}

TEST(HtmlMergeLayout, ClipsAnchorsAndSpansMerges) {
  struct Case {
    std::vector<std::string_view> merges;
    std::vector<std::uint32_t> hidden;
    std::string_view range;
    std::vector<HtmlMergeSpan> spans;
  };
  // A span holds the clipped range, the zero-based sheet row of its first visible row, and the
  // number of visible rows. A2:B4 with row 2 hidden gives 2 and 2. A1:D9 cut to C5:F6 gives C5:D6
  // starting at row 4, which is not relative to the range. A merge whose rows are all hidden has
  // no span.
  const std::vector<Case> cases = {
      {{"A1:B2"}, {}, "A1:C3", {{rng("A1:B2"), 0, 2}}},
      {{"A1:B2"}, {0}, "A1:C3", {{rng("A1:B2"), 1, 1}}},
      {{"A2:B4"}, {1}, "A1:C5", {{rng("A2:B4"), 2, 2}}},
      {{"A1:B2"}, {0, 1}, "A1:C3", {}},
      {{"A1:D9"}, {}, "C5:F6", {{rng("C5:D6"), 4, 2}}},
      {{"A1:B2", "H8:J9"}, {}, "A1:C3", {{rng("A1:B2"), 0, 2}}},
      {{"A1:B1", "C1:D1"}, {}, "A1:D1", {{rng("A1:B1"), 0, 1}, {rng("C1:D1"), 0, 1}}},
  };
  for (const Case& c : cases) {
    const model::Sheet sheet = sheet_with_merges(c.merges, c.hidden);
    std::optional<HtmlMergeLayout> layout = build_html_merge_layout(sheet, rng(c.range), 250'000);
    ASSERT_TRUE(layout) << c.range;
    EXPECT_EQ(layout->spans, c.spans) << c.range;
    // The layout has one entry for each row of the range, including hidden rows and rows without a
    // merge.
    EXPECT_EQ(layout->rows.size(), rng(c.range).row_count());
  }
}

TEST(HtmlMergeLayout, FindsTheSpanOverACell) {
  // The merges are deliberately not in column order, and all three cross row 3, so the lookup has
  // to pick the right one among several in the same row.
  const model::Sheet sheet = sheet_with_merges({"E2:F3", "A2:B3", "C3:D4"});
  std::optional<HtmlMergeLayout> layout = build_html_merge_layout(sheet, rng("A1:G5"), 100);
  ASSERT_TRUE(layout);
  struct Case {
    std::string_view cell;
    std::optional<std::string_view> span;
  };
  const std::vector<Case> cases = {
      {"A1", std::nullopt}, {"A2", "A2:B3"},      {"B3", "A2:B3"},      {"C2", std::nullopt},
      {"C3", "C3:D4"},      {"D4", "C3:D4"},      {"E3", "E2:F3"},      {"F2", "E2:F3"},
      {"G2", std::nullopt}, {"E4", std::nullopt}, {"A9", std::nullopt},
  };
  for (const Case& c : cases) {
    // Gives null for a cell that no merge covers and also for one outside the range, such as A9
    // below a range that ends at row 5.
    const HtmlMergeSpan* span = html_merge_at(*layout, at(c.cell).row, at(c.cell).col);
    if (c.span) {
      ASSERT_NE(span, nullptr) << c.cell;
      EXPECT_EQ(span->range, rng(*c.span)) << c.cell;
    } else {
      EXPECT_EQ(span, nullptr) << c.cell;
    }
  }
  const HtmlMergeSpan* span = html_merge_at(*layout, at("A2").row, at("A2").col);
  // Only the top-left visible cell is the anchor, the one that gets written. The cell below it is
  // inside the same span but has to be skipped.
  EXPECT_TRUE(span->is_anchor(1, 0));
  EXPECT_FALSE(span->is_anchor(2, 0));
}

TEST(HtmlMergeLayout, FailsOnOverlapsAndPastTheRowBudget) {
  // Both merges contain B2. Within the range that makes the layout fail as a whole, with no
  // attempt to keep one of them.
  EXPECT_FALSE(build_html_merge_layout(sheet_with_merges({"A1:B2", "B2:C3"}), rng("A1:D4"), 100));
  // Overlapping merges outside the range do not matter.
  EXPECT_TRUE(build_html_merge_layout(sheet_with_merges({"A1:B2", "B2:C3"}), rng("D1:E4"), 100));
  // Two merges of 3 rows each (one of them all hidden): 6 rows counted.
  const model::Sheet sheet = sheet_with_merges({"A1:A3", "B5:B7"}, {4, 5, 6});
  // A budget equal to the count passes and one less fails. The merge in rows 5 to 7 is wholly
  // hidden and yields no span, yet its three rows are still charged.
  EXPECT_TRUE(build_html_merge_layout(sheet, rng("A1:C9"), 6));
  EXPECT_FALSE(build_html_merge_layout(sheet, rng("A1:C9"), 5));
  // Only the clipped rows count.
  EXPECT_TRUE(build_html_merge_layout(sheet_with_merges({"A1:A1000"}), rng("A1:A4"), 4));
}

}  // namespace
}  // namespace html_writer_test
}  // namespace tabloom::io
