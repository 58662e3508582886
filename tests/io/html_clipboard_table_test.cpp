// The HTML flavour of a copy: the exact table text, its limits, merged
// areas, hidden rows, right-to-left sheets, escaping, and the style list
// with its colours resolved and its own size limit.
#include "io/html/html_clipboard_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "core/value.h"
#include "io/base64.h"
#include "io_test_util.h"
#include "model/sheet.h"
#include "model/style.h"
#include "model/workbook.h"

namespace tabloom::io {
namespace html_clipboard_table_test {
namespace {

using namespace test_util;
using core::Value;

// Leaves out the closing bracket because the style list attribute may follow. A right-to-left
// table puts dir before style, so it does not start with this text.
constexpr std::string_view kTableOpen =
    "<table style=\"border-collapse:collapse;font-family:Calibri,Carlito,Arial,sans-serif;font-size:11pt\"";
// Ends inside the style attribute. The cell's own declarations come next, so each expected string
// has to close the quote itself.
constexpr std::string_view kTd = "<td style=\"border:1px solid #d4d4d4;padding:2px 4px;white-space:pre-wrap;";

// Style id 0 is the default style, the same one that intern() and the tests start from when they
// build others.
void put(model::Workbook& wb, std::string_view a1, Value value, model::StyleId style = 0) {
  model::Cell cell = model::Cell::from_value(std::move(value));
  cell.style = style;
  wb.sheet_mut(0)->set_cell(at(a1).row, at(a1).col, cell);
}

// Changes a copy of the default style and returns the id of the result. The parameter is a plain
// function pointer, so only lambdas that capture nothing fit; tests that need a capture call
// wb.styles.intern directly.
model::StyleId intern(model::Workbook& wb, void (*change)(model::Style&)) {
  model::Style style = wb.styles.get(0);
  change(style);
  return wb.styles.intern(style);
}

// The plain text of the copy has a size limit of its own. The default of one byte keeps it out of
// the way, so a missing result comes from the range, the merges or the table.
std::optional<std::string> table(const model::Workbook& wb, std::string_view range,
                                 std::string_view text = "x") {
  return clipboard_html_for_copy(wb, 0, rng(range), text);
}

// The style list the table carries, decoded.
std::vector<model::Style> style_list(const std::string& html) {
  // The key includes the opening quote, so the value starts right after it. A table without the
  // attribute gives an empty list.
  const std::string key = "data-yxo-clipboard-styles-v1=\"";
  const std::size_t start = html.find(key);
  if (start == std::string::npos) return {};
  // Base64 text contains no quote, so the next one ends the value.
  const std::size_t end = html.find('"', start + key.size());
  const std::optional<std::string> json =
      decode_base64(html.substr(start + key.size(), end - start - key.size()));
  EXPECT_TRUE(json);
  core::json::TextSource src(*json);
  std::vector<model::Style> styles;
  EXPECT_TRUE(src.begin_array().ok());
  // Ends at the close of the array and also on a parse error. Malformed JSON therefore shows up as
  // a list that is too short, which the callers notice by its size.
  for (;;) {
    core::Result<bool> more = src.next_element();
    if (!more.ok() || !more.value()) break;
    core::Result<model::Style> style = model::Style::read_json(src);
    EXPECT_TRUE(style.ok());
    if (style.ok()) styles.push_back(style.value());
  }
  return styles;
}

// The reverse of style_list(): a JSON array of the styles, then Base64. It lets a test compare the
// whole table text, attribute included.
std::string payload_of(const std::vector<model::Style>& styles) {
  core::json::Writer w;
  w.begin_array();
  for (const model::Style& s : styles) s.write_json(w);
  w.end_array();
  return encode_base64(std::string_view(w.str()));
}

TEST(ClipboardHtmlTable, WritesTheExactTable) {
  model::Workbook wb;
  put(wb, "A1", Value::number(12), intern(wb, [](model::Style& s) { s.font.bold = true; }));
  put(wb, "B1", Value::text("a<b & \"c\"\r\nd"));
  const std::optional<std::string> html = table(wb, "A1:B1");
  ASSERT_TRUE(html);
  // The numbers in data-yxo-style are positions in the table's own list, not style ids of the
  // workbook. The bold style is met first, in A1, so it is entry 0, and the default style becomes
  // entry 1.
  model::Style bold = wb.styles.get(0);
  bold.font.bold = true;
  const std::string expected = std::string(kTableOpen) + " data-yxo-clipboard-styles-v1=\"" +
                               payload_of({bold, wb.styles.get(0)}) + "\"><tr>" + std::string(kTd) +
                               "font-weight:bold;text-align:right;\" data-yxo-style=\"0\">12</td>" +
                               std::string(kTd) +
                               "text-align:left;\" data-yxo-style=\"1\">a&lt;b &amp; &quot;c&quot;<br>d</td>"
                               "</tr></table>";
  EXPECT_EQ(*html, expected);
}

TEST(ClipboardHtmlTable, GivesNoneOverItsLimits) {
  model::Workbook wb;
  put(wb, "A1", Value::text("a"));
  struct Case {
    std::string_view range;
    std::size_t text_size;
    std::size_t limit;
    bool produced;
  };
  // CV is column 100 and CW is 101, so the first two rows lie on either side of 10,000 cells; the
  // next two do the same with a single column. The text limit is inclusive. In the last case the
  // fixed part of the opening tag already takes 99 of the 100 bytes.
  const std::vector<Case> cases = {
      {"A1:CV100", 1, kClipboardHtmlTextLimit, true},   // 10,000 cells
      {"A1:CW100", 1, kClipboardHtmlTextLimit, false},  // 10,100 cells
      {"A1:A10000", 1, kClipboardHtmlTextLimit, true},
      {"A1:A10001", 1, kClipboardHtmlTextLimit, false},
      {"A1", kClipboardHtmlTextLimit, kClipboardHtmlTextLimit, true},
      {"A1", kClipboardHtmlTextLimit + 1, kClipboardHtmlTextLimit, false},
      {"A1", 1, 100, false},  // the table itself passes the limit
  };
  for (const Case& c : cases) {
    const std::string text(c.text_size, 'x');
    // This call takes the size limit as an argument, which clipboard_html_for_copy does not, so
    // the small limit can be tested without a huge table.
    EXPECT_EQ(clipboard_html_table(wb, 0, rng(c.range), text, c.limit, 250'000).has_value(), c.produced)
        << c.range;
  }
  // A sheet index that does not exist gives no table.
  EXPECT_FALSE(clipboard_html_for_copy(wb, 3, rng("A1"), "a"));
}

TEST(ClipboardHtmlTable, HiddenRowsCountTowardTheCellLimitButAreNotWritten) {
  model::Workbook wb;
  put(wb, "A1", Value::text("top"), intern(wb, [](model::Style& s) { s.font.italic = true; }));
  put(wb, "A2", Value::text("hidden"), intern(wb, [](model::Style& s) { s.font.bold = true; }));
  put(wb, "A3", Value::text("bottom"));
  wb.sheet_mut(0)->rows[1].hidden = true;
  const std::optional<std::string> html = table(wb, "A1:A3");
  ASSERT_TRUE(html);
  EXPECT_EQ(html->find(">hidden<"), std::string::npos);
  // Bold is used by the hidden row alone, so no trace of it may reach the table's CSS.
  EXPECT_EQ(html->find("font-weight"), std::string::npos);
  EXPECT_NE(html->find(">top</td></tr><tr>"), std::string::npos);
  // The two entries are the italic style of A1 and the default of A3. The hidden row's bold style
  // is not listed, because styles are gathered from written cells.
  EXPECT_EQ(style_list(*html).size(), 2u);
  wb.sheet_mut(0)->rows[5].hidden = true;
  // Rows 2 and 6 are both hidden by now, which leaves 99 x 100 = 9,900 visible cells. That would
  // fit in 10,000, so the refusal shows that the whole range is counted.
  EXPECT_FALSE(table(wb, "A1:CV101"));  // 10,100 cells, one row hidden
}

TEST(ClipboardHtmlTable, WritesAMergedAreaOnceAtItsFirstVisibleRow) {
  model::Workbook wb;
  put(wb, "A1", Value::text("m"));
  put(wb, "B1", Value::text("covered"));
  put(wb, "C1", Value::text("c1"));
  put(wb, "A2", Value::text("a2"));
  wb.sheet_mut(0)->merges.push_back(rng("A1:B2"));
  std::optional<std::string> html = table(wb, "A1:C3");
  ASSERT_TRUE(html);
  // The first row has the merged cell and C1. The second has only C2, because A2 and B2 lie under
  // the span; writing them as well would push C2 out of its column.
  EXPECT_NE(html->find("<tr>" + std::string(kTd) +
                       "text-align:left;\" rowspan=\"2\" colspan=\"2\" data-yxo-style=\"0\">m</td>" +
                       std::string(kTd) + "text-align:left;\" data-yxo-style=\"0\">c1</td></tr><tr>" +
                       std::string(kTd) + "text-align:left;\" data-yxo-style=\"0\"></td></tr>"),
            std::string::npos)
      << *html;
  EXPECT_EQ(html->find(">covered<"), std::string::npos);
  EXPECT_EQ(html->find(">a2<"), std::string::npos);

  // With row 1 hidden the merge is written from A2. Its rowspan drops to 1, and the text shown is
  // that of A2, not the "m" in the merge's hidden top-left cell.
  wb.sheet_mut(0)->rows[0].hidden = true;
  html = table(wb, "A1:C3");
  ASSERT_TRUE(html);
  EXPECT_NE(html->find("rowspan=\"1\" colspan=\"2\" data-yxo-style=\"0\">a2</td>"), std::string::npos)
      << *html;
  EXPECT_EQ(html->find(">m<"), std::string::npos);

  // The two areas share B2, which no table can express with spans, so the copy gets no HTML at
  // all.
  wb.sheet_mut(0)->merges.push_back(rng("B2:C3"));  // overlaps A1:B2
  EXPECT_FALSE(table(wb, "A1:C3"));
}

TEST(ClipboardHtmlTable, StyleListHoldsResolvedColoursInOrderOfFirstUse) {
  model::Workbook wb;
  // The theme colour is resolved up front so that a second style can name the same colour
  // literally. The two styles differ in the workbook and become equal once their colours are
  // resolved.
  const model::Color accent = model::Color::theme(4, 0);
  const model::RgbTriple rgb = *accent.resolve(wb.theme);
  const model::StyleId themed = wb.styles.intern([&] {
    model::Style s = wb.styles.get(0);
    s.font.color = accent;
    // A theme colour outside the font, so the test also covers the resolving of borders.
    s.borders.left = model::BorderLine{model::BorderStyle::Thin, model::Color::theme(5, 200)};
    return s;
  }());
  const model::StyleId literal = wb.styles.intern([&] {
    model::Style s = wb.styles.get(0);
    s.font.color = model::Color::rgb(rgb.r, rgb.g, rgb.b);
    s.borders.left = model::BorderLine{model::BorderStyle::Thin, model::Color::theme(5, 200)};
    return s;
  }());
  put(wb, "A1", Value::text("plain"));
  put(wb, "B1", Value::text("themed"), themed);
  put(wb, "A2", Value::text("literal"), literal);
  put(wb, "B2", Value::text("plain again"));
  const std::optional<std::string> html = table(wb, "A1:B2");
  ASSERT_TRUE(html);
  const std::vector<model::Style> styles = style_list(*html);
  // Four cells with three workbook styles give two entries. In row order, A1 brings in the plain
  // style as 0 and B1 the themed one as 1; A2 resolves to the same style as B1 and reuses 1, and
  // B2 returns to 0.
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_EQ(styles[0], wb.styles.get(0));
  EXPECT_EQ(styles[1], resolve_style_colors(wb.styles.get(themed), wb.theme));
  EXPECT_EQ(styles[1].font.color, model::Color::rgb(rgb.r, rgb.g, rgb.b));
  EXPECT_EQ(styles[1].borders.left.color.kind, model::ColorKind::Rgb);
  // The visible CSS has to use the same resolved colour as the list entry.
  const std::string hex = *accent.to_hex(wb.theme);
  EXPECT_NE(html->find("color:" + hex + ";text-align:left;\" data-yxo-style=\"1\">themed"),
            std::string::npos);
  EXPECT_NE(html->find("data-yxo-style=\"1\">literal"), std::string::npos);
  EXPECT_NE(html->find("data-yxo-style=\"0\">plain again"), std::string::npos);
}

TEST(ResolveStyleColors, ReplacesEveryColourAndKeepsAutomaticOnes) {
  model::Workbook wb;
  model::Style style = wb.styles.get(0);
  style.fill.fg = model::Color::theme(4, -500);
  style.fill.bg = model::Color::from_rgb_value(0xFF112233);  // bits above RGB dropped
  style.borders.diag_up.color = model::Color::theme(0, 0);
  // One stop has a theme colour and the other a literal one, so the checks below cover both a stop
  // that is replaced and one that must come through unchanged.
  std::array<model::GradientStop, 2> stops{model::GradientStop{0, model::Color::theme(6, 0)},
                                           model::GradientStop{100'000, model::Color::rgb(1, 2, 3)}};
  style.fill.gradient = model::LinearGradient::linear(0, stops);
  ASSERT_TRUE(style.fill.gradient);
  style.fill.gradient->stops[0].color = model::Color::theme(6, 0);
  const model::Style out = resolve_style_colors(style, wb.theme);
  // The font colour was not touched, so it is still automatic. It must not be turned into a fixed
  // colour.
  EXPECT_TRUE(out.font.color.is_auto());
  EXPECT_EQ(out.fill.fg.kind, model::ColorKind::Rgb);
  EXPECT_EQ(out.fill.bg, model::Color::from_rgb_value(0x112233));
  // A theme colour with a zero second argument resolves to the plain entry of the theme's table,
  // here entry 0.
  EXPECT_EQ(out.borders.diag_up.color, model::Color::from_rgb_value(wb.theme.colors[0]));
  EXPECT_EQ(out.fill.gradient->stops[0].color.kind, model::ColorKind::Rgb);
  EXPECT_EQ(out.fill.gradient->stops[1].color, model::Color::rgb(1, 2, 3));
}

TEST(ClipboardHtmlTable, RightToLeftSheetMarksTableAndNumbers) {
  model::Workbook wb;
  wb.sheet_mut(0)->right_to_left = true;
  put(wb, "A1", Value::number(5));
  put(wb, "B1", Value::text("t"));
  const std::optional<std::string> html = table(wb, "A1:B1");
  ASSERT_TRUE(html);
  // The dir attribute comes before style, which is why this does not compare with kTableOpen.
  EXPECT_TRUE(html->starts_with("<table dir=\"rtl\" style=\"border-collapse:collapse;"));
  EXPECT_NE(html->find("text-align:left;\" dir=\"ltr\" data-yxo-style=\"0\">5</td>"), std::string::npos);
  // Text on such a sheet has no text-align, so the browser can align it by the direction it finds.
  // The number above is given both an alignment and a direction.
  EXPECT_NE(html->find("white-space:pre-wrap;\" dir=\"auto\" data-yxo-style=\"0\">t</td>"),
            std::string::npos);
}

TEST(ClipboardHtmlTable, DropsOnlyTheStyleAttributesWhenTheListIsTooBig) {
  model::Workbook wb;
  // 5,000 distinct long number formats: the list's JSON passes 2 MiB.
  for (std::uint32_t i = 0; i < 5'000; ++i) {
    model::Style s = wb.styles.get(0);
    // The index at the end makes each format different, so interning cannot merge them. The zeros
    // alone come to 5,000 x 300 = 1,500,000 bytes, and the rest of each style's JSON carries the
    // list over 2,097,152.
    s.num_fmt = model::NumFmt(std::string(300, '0') + std::to_string(i));
    model::Cell cell = model::Cell::from_value(Value::text("t"));
    cell.style = wb.styles.intern(s);
    wb.sheet_mut(0)->set_cell(i, 0, cell);
  }
  const std::optional<std::string> html = table(wb, "A1:A5000");
  ASSERT_TRUE(html);
  // The bracket right after the fixed part proves that the list attribute is gone.
  EXPECT_TRUE(html->starts_with(std::string(kTableOpen) + "><tr>"));
  // The cell attributes have to go along with the list, since their numbers would otherwise point
  // into nothing. The list attribute's name does not contain this text, so this checks the cells
  // alone.
  EXPECT_EQ(html->find("data-yxo-style"), std::string::npos);
  // The last row is still written in full: a list that is too big costs the styles, not the table.
  EXPECT_NE(html->find(">t</td></tr></table>"), std::string::npos);
}

}  // namespace
}  // namespace html_clipboard_table_test
}  // namespace tabloom::io
