// The HTML clipboard reader: which tables and cells it reads, colspan and
// rowspan against the cell budget, text and entity decoding, numbers from
// office suites and the outside service, the style list, inline CSS and
// colours, attributes, and malformed or hostile input.
#include "io/html/clipboard_html.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "io/base64.h"
#include "model/style.h"

namespace tabloom::io {
namespace clipboard_html_test {
namespace {

// The texts of the rows read.
std::vector<std::vector<std::string>> texts(const ClipRows& rows) {
  std::vector<std::vector<std::string>> out;
  for (const std::vector<ClipCell>& row : rows) {
    // Opened before its cells are read, so a row without cells still appears as an empty list,
    // which the "empty rows kept" case relies on.
    out.emplace_back();
    for (const ClipCell& cell : row) out.back().push_back(cell.text);
  }
  return out;
}

using Texts = std::vector<std::vector<std::string>>;

// An empty list of rows stands for "no table was read"; a single empty row inside it would be a
// different result.
struct ShapeCase {
  const char* name;
  std::string html;
  Texts rows;
};

// Only the texts are compared here, so colspan padding shows up as empty strings. A rowspan adds
// no cell to the rows below it: in "rowspan ignored" the second row holds just c.
TEST(ParseClipboardHtml, ReadsTheFirstTableWithCells) {
  // A table with nothing in it is passed over and the next one is read. A table nested in a cell
  // ends the reading at once, keeping what that cell held so far, so the c after it is lost. An
  // unterminated tag likewise keeps the text before it.
  const std::vector<ShapeCase> cases = {
      {"no table", "<p>hello</p><td>x</td>", {}},
      {"text outside cells dropped",
       "<table>lead<tr>in row<td>a</td>between<td>b</td></tr>tail</table>",
       {{"a", "b"}}},
      {"cells outside tr", "<table><td>a<td>b</table>", {{"a", "b"}}},
      {"empty first table", "<table></table><table><tr><td>x</td></tr></table>", {{"x"}}},
      {"empty rows kept", "<table><tr></tr><tr><td>x</td></tr></table>", {{}, {"x"}}},
      {"second table ignored",
       "<table><tr><td>a</td></tr></table><table><tr><td>b</td></tr></table>",
       {{"a"}}},
      {"nested table ends reading",
       "<table><tr><td>a<table><tr><td>b</td></tr></table></td><td>c</td></tr></table>",
       {{"a"}}},
      {"th read like td", "<TABLE><TR><TH>h</TH><Td>d</tD></TR></TABLE>", {{"h", "d"}}},
      {"colspan pads its row",
       "<table><tr><td colspan=3>a</td><td>b</td></tr><tr><td>c</td></tr></table>",
       {{"a", "", "", "b"}, {"c"}}},
      {"colspan 0, text, none",
       "<table><tr><td colspan=0>a<td colspan=x>b<td colspan=\" 2 \">c<td>d</table>",
       {{"a", "b", "c", "", "d"}}},
      {"rowspan ignored",
       "<table><tr><td rowspan=2>a</td><td>b</td></tr><tr><td>c</td></tr></table>",
       {{"a", "b"}, {"c"}}},
      {"script and style skipped",
       "<table><tr><td>a<script>x<td>y</td></SCRIPT><style>td{}</style></td><td>b</td></tr></table>",
       {{"a", "b"}}},
      {"comments skipped", "<table><tr><!-- <td>no</td> --><td>a<!--x-->b</td></tr></table>", {{"ab"}}},
      {"unterminated comment ends", "<table><tr><td>a</td><!-- <td>b</td>", {{"a"}}},
      {"quoted > inside a tag", "<table><tr><td title=\"a>b\" x='>'>v</td></tr></table>", {{"v"}}},
      {"unterminated tag keeps the open cell", "<table><tr><td>a<b", {{"a"}}},
      {"tr outside a table ignored", "<tr><td>a</td></tr>", {}},
      {"closing br is a break", "<table><td>a</br>b</table>", {{"a b"}}},
      {"marker element then table", "<google-sheets-html-origin><table><td>x</td></table>", {{"x"}}},
  };
  for (const ShapeCase& c : cases) EXPECT_EQ(texts(parse_clipboard_html(c.html)), c.rows) << c.name;
}

// A colspan is limited in two ways: the number stored on the cell is clamped, and the padding it
// causes must fit in the row. Here a and b take two places, leaving 16,382 for padding instead of
// the 19,999 asked for.
TEST(ParseClipboardHtml, ClampsColspanAndStopsPaddingAtTheRowLimit) {
  const ClipRows rows =
      parse_clipboard_html("<table><tr><td>a</td><td colspan=20000>b</td><td>c</td></tr></table>");
  ASSERT_EQ(rows.size(), 1u);
  // The padding stops at 16,384 cells, and c, past the sheet's width, is dropped.
  ASSERT_EQ(rows[0].size(), kMaxClipRowCells);
  // The clamped span and the text stay on the cell that carried the attribute; the padding after
  // it is empty.
  EXPECT_EQ(rows[0][1].colspan, kMaxClipColspan);
  EXPECT_EQ(rows[0][1].text, "b");
  EXPECT_EQ(rows[0][kMaxClipRowCells - 1].text, "");
}

TEST(ParseClipboardHtml, PlainCellsStopAtTheRowLimitToo) {
  std::string html = "<table><tr>";
  // Five cells more than fit, each holding its own position. The last text kept then tells that
  // the surplus was dropped from the end and did not overwrite the last place.
  for (std::size_t i = 0; i < kMaxClipRowCells + 5; ++i) html += "<td>" + std::to_string(i) + "</td>";
  html += "</tr><tr><td>next</td></tr></table>";
  const ClipRows rows = parse_clipboard_html(html);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), kMaxClipRowCells);
  EXPECT_EQ(rows[0].back().text, std::to_string(kMaxClipRowCells - 1));
  // The limit is counted for each row, so an overfull row does not affect the one after it.
  EXPECT_EQ(rows[1].size(), 1u);
  EXPECT_EQ(rows[1][0].text, "next");
}

// The area of a cell, colspan times rowspan, counts against a budget of 1,000,000 for the whole
// table, and going over it gives an empty result, not a shortened table. With 16,384 columns, 61
// rows cover 999,424 cells and pass, while 62 cover 1,015,808 and are refused.
TEST(ParseClipboardHtml, RefusesSpansCoveringMoreThanTheCellBudget) {
  struct Case {
    const char* name;
    std::string html;
    bool refused;
  };
  // The pieces need no closing tags, since a new row or cell ends the open one. Without a row tag
  // in the piece all the cells land in a single row.
  auto repeat = [](std::string_view piece, int n) {
    std::string out = "<table>";
    for (int i = 0; i < n; ++i) out += piece;
    return out + "</table>";
  };
  // The row limit and the budget meet in the last two cases. A hundred full-width spans in one row
  // would be 1,638,400 cells if their padding counted, but it stops with the row. Plain cells are
  // counted even after the row is full, so 1,000,001 of them are refused although only 16,384
  // could be kept.
  const std::vector<Case> cases = {
      {"one huge span", "<table><tr><td colspan=100000 rowspan=100000>x</td></tr></table>", true},
      {"rowspan alone", "<table><tr><td rowspan=1000001>x</td></tr></table>", true},
      {"rowspan at the budget", "<table><tr><td rowspan=1000000>x</td></tr></table>", false},
      {"many wide rows", repeat("<tr><td colspan=16384>", 62), true},
      {"wide and tall within", "<table><td colspan=16384 rowspan=61>x</table>", false},
      {"wide and tall over", "<table><td colspan=16384 rowspan=62>x</table>", true},
      {"padding past the row limit is not counted", repeat("<td colspan=16384>", 100), false},
      {"plain cells past the budget", repeat("<td>", 1'000'001), true},
  };
  for (const Case& c : cases) {
    const ClipRows rows = parse_clipboard_html(c.html);
    // An accepted input here has at least one row, so emptiness alone tells a refusal apart.
    EXPECT_EQ(rows.empty(), c.refused) << c.name;
  }
}

TEST(ParseClipboardHtml, RefusesInputOver16MiB) {
  std::string html = "<table><tr><td>a</td></tr></table>";
  // Shows that the markup itself is readable, so the refusal below comes from the size.
  EXPECT_FALSE(parse_clipboard_html(html).empty());
  // Only spaces are added after the table, up to one byte past the limit. The answer is an empty
  // result, not a read of the part that fits.
  html.resize(kMaxClipboardHtmlBytes + 1, ' ');
  EXPECT_TRUE(parse_clipboard_html(html).empty());
}

// A reader that called itself for each open element could run out of stack at this depth.
TEST(ParseClipboardHtml, DeepNestingOfOtherTagsCostsNoRecursion) {
  std::string html;
  for (int i = 0; i < 200'000; ++i) html += "<div>";
  html += "<table><tr><td><b><i>deep</i></b></td></tr></table>";
  for (int i = 0; i < 200'000; ++i) html += "</div>";
  EXPECT_EQ(texts(parse_clipboard_html(html)), (Texts{{"deep"}}));
  std::string tables;
  // The second table already ends the reading, so of all the nested ones only the first cell comes
  // back.
  for (int i = 0; i < 200'000; ++i) tables += "<table><tr><td>t";
  EXPECT_EQ(texts(parse_clipboard_html(tables)), (Texts{{"t"}}));
}

// Entities are decoded before white space is collapsed, so a line feed written as a numeric
// reference turns into a space just like a typed one. The decoding is a single pass: an escaped
// ampersand followed by "lt;" gives the text of an entity, not a less-than sign.
TEST(DecodeHtmlText, DecodesEntitiesThenCollapsesWhiteSpace) {
  struct Case {
    const char* raw;
    const char* text;
  };
  // References that cannot be decoded stay as typed, among them D800, a surrogate, and 110000,
  // just past the last Unicode code point. Names are case-sensitive. The no-break space survives
  // even at the ends, while the wide space U+3000 collapses like an ordinary one.
  const std::vector<Case> cases = {
      {"a&nbsp;&nbsp;b", "a\u00A0\u00A0b"},
      {"&amp;lt;", "&lt;"},
      {"&lt;&gt;&quot;&apos;&amp;", "<>\"'&"},
      {"&#65;&#x42;&#X43;&#x1F600;", "ABC\U0001F600"},
      {"&unknown;", "&unknown;"},
      {"&AMP;", "&AMP;"},
      {"& no semicolon", "& no semicolon"},
      {"&#1234567890123; far", "&#1234567890123; far"},  // the ";" lies past 12 bytes
      {"&#xD800;", "&#xD800;"},
      {"&#x110000;", "&#x110000;"},
      {"&#;&#x;", "&#;&#x;"},
      {"  a \n\t b  ", "a b"},
      {"a&#10;&#13;b", "a b"},
      {"\u00A0a\u00A0", "\u00A0a\u00A0"},
      {"a\u3000b", "a b"},
      {"\xC3\xA9&eacute;", "\xC3\xA9&eacute;"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_html_text(c.raw), c.text) << c.raw;
  // A line break in a cell counts as white space, so the text stays on one line.
  EXPECT_EQ(texts(parse_clipboard_html("<table><td>a<br>b<BR/>c</td></table>")), (Texts{{"a b c"}}));
}

// A narrower decoder than decode_html_text: it leaves the no-break space and the reference to 65
// alone and does not touch white space. The ampersand must not be decoded ahead of the others, or
// an escaped "quot;" would end up as a bare quote.
TEST(DecodeHtmlEntities, ReplacesWholeSequencesInOrder) {
  struct Case {
    const char* in;
    const char* out;
  };
  const std::vector<Case> cases = {
      {"{&quot;1&quot;:3}", "{\"1\":3}"}, {"&#34;&#39;&apos;&lt;&gt;", "\"''<>"},
      {"&amp;quot;", "&quot;"},           {"&amp;amp;", "&amp;"},
      {"&nbsp;&#65;", "&nbsp;&#65;"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_html_entities(c.in), c.out) << c.in;
}

TEST(HtmlAttribute, FindsTheFirstAttributeOfTheName) {
  struct Case {
    const char* attributes;
    const char* name;
    std::optional<std::string_view> value;
  };
  // The first attribute of the name decides even when it has no value, so " a a=2" gives nothing,
  // whereas " a=" gives an empty text. An unquoted value runs on to white space and takes a slash
  // with it. Values come back undecoded; the caller has to decode the entities.
  const std::vector<Case> cases = {
      {" a=1 b=\"two words\" c='x\"y'", "b", "two words"},
      {" a=1 b=\"two words\" c='x\"y'", "c", "x\"y"},
      {" A=1", "a", "1"},
      {" a = 1", "a", "1"},
      {" a=1 a=2", "a", "1"},
      {" a a=2", "a", std::nullopt},
      {" b=\"a=1\"", "a", std::nullopt},
      {" a=\"unterminated", "a", "unterminated"},
      {"/a=1/", "a", "1/"},
      {" =x a=5", "a", "5"},
      {" = a=5", "a", std::nullopt},  // "a=5" is the value of a nameless attribute
      {" x:num=3.5", "x:num", "3.5"},
      {" a=", "a", ""},
      {"", "a", std::nullopt},
      {" data-a=&quot;x&quot;", "data-a", "&quot;x&quot;"},
  };
  for (const Case& c : cases) EXPECT_EQ(html_attribute(c.attributes, c.name), c.value) << c.attributes;
}

// The number comes from the attribute, not from the shown text, and white space around it is
// allowed. 1e400 overflows a double and inf is not finite, so both leave the cell without a
// number.
TEST(ParseClipboardHtml, ReadsNumbersOfOfficeSuites) {
  const ClipRows rows = parse_clipboard_html(
      "<table><tr><td x:num=\" 1234.5 \">1,234.50</td><td x:num=1e400>big</td><td x:num=2 sdval=3>x</td>"
      "<td sdval=\"-0.25\">y</td><td x:num=abc sdval=4>z</td><td x:num=inf>w</td></tr></table>");
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), 6u);
  EXPECT_EQ(rows[0][0].number, 1234.5);
  EXPECT_EQ(rows[0][1].number, std::nullopt);
  EXPECT_EQ(rows[0][2].number, 2.0);
  EXPECT_EQ(rows[0][3].number, -0.25);
  EXPECT_EQ(rows[0][4].number, std::nullopt);  // x:num present, so sdval is not read
  EXPECT_EQ(rows[0][5].number, std::nullopt);
  EXPECT_FALSE(rows[0][0].number_from_sheets_value);
}

TEST(ParseClipboardHtml, ReadsTheOutsideServiceAttributes) {
  // The JSON sits in double-quoted attributes, so its own quotes are written as entities and have
  // to be decoded before it can be parsed.
  const std::string html =
      "<google-sheets-html-origin><table><tr>"
      "<td x:num=7 data-sheets-value=\"{&quot;1&quot;:2,&quot;2&quot;:&quot;t&quot;}\">t</td>"
      "<td data-sheets-value=\"{&quot;1&quot;:3,&quot;3&quot;:42}\" "
      "data-sheets-numberformat=\"{&quot;1&quot;:2,&quot;2&quot;:&quot;#,##0.00&quot;}\">42.00</td>"
      "<td data-sheets-formula=\"=SUM(R[-2]C:R[-1]C)\" style=\"font-weight:bold;color:#f00\">3</td>"
      "<td data-sheets-formula=\"SUM(1)\" data-sheets-value=\"{&quot;1&quot;:3,&quot;3&quot;:1e999}\">x</td>"
      "</tr></table>";
  const ClipRows rows = parse_clipboard_html(html);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), 4u);
  // The JSON value of this cell holds a string, so x:num supplies the number and the flag stays
  // false.
  EXPECT_EQ(rows[0][0].number, 7.0);
  EXPECT_FALSE(rows[0][0].number_from_sheets_value);
  EXPECT_EQ(rows[0][1].number, 42.0);
  EXPECT_TRUE(rows[0][1].number_from_sheets_value);
  EXPECT_EQ(rows[0][1].number_format, "#,##0.00");
  EXPECT_EQ(rows[0][2].formula, "=SUM(R[-2]C:R[-1]C)");
  EXPECT_TRUE(rows[0][2].css.bold);
  EXPECT_EQ(rows[0][2].css.font_color, 0xFF0000u);
  // A formula must begin with "=", and 1e999 does not fit a double; the cell loses both but is
  // still read.
  EXPECT_EQ(rows[0][3].formula, std::nullopt);
  EXPECT_EQ(rows[0][3].number, std::nullopt);
}

// A style attribute is read only when the table or the cell carries a mark of the service. The
// same bold declaration is ignored in the plain table and taken in the marked one; on a single
// cell even an empty value object is mark enough.
TEST(ParseClipboardHtml, ReadsInlineCssOnlyForOutsideServiceCells) {
  const std::string plain = "<table><tr><td style=\"font-weight:bold\">a</td></tr></table>";
  EXPECT_TRUE(parse_clipboard_html(plain)[0][0].css.empty());
  const std::string rooted =
      "<table data-sheets-root=\"1\"><tr><td style=\"font-weight:bold\">a</td></tr></table>";
  EXPECT_TRUE(parse_clipboard_html(rooted)[0][0].css.bold);
  const std::string per_cell =
      "<table><tr><td data-sheets-value=\"{}\" style=\"font-style:italic\">a</td></tr></table>";
  EXPECT_TRUE(parse_clipboard_html(per_cell)[0][0].css.italic);
}

TEST(ParseClipboardHtml, KeepsFormulasAndNumberFormatsWithinTheirLimits) {
  auto formula_of = [](const std::string& formula) {
    const ClipRows rows = parse_clipboard_html("<table data-sheets-root=1><td data-sheets-formula=\"" +
                                               formula + "\">x</td></table>");
    return rows[0][0].formula;
  };
  // The limit of 8,192 characters includes the "=". One digit more and the whole formula is
  // dropped, since a cut one would mean something else.
  EXPECT_EQ(formula_of("=" + std::string(8'191, '1')), "=" + std::string(8'191, '1'));
  EXPECT_EQ(formula_of("=" + std::string(8'192, '1')), std::nullopt);
  auto format_of = [](const std::string& code) {
    // Single quotes around the attribute let the JSON keep its double quotes unescaped.
    const ClipRows rows = parse_clipboard_html(
        "<table data-sheets-root=1><td data-sheets-numberformat='{\"2\":\"" + code + "\"}'>x</td></table>");
    return rows[0][0].number_format;
  };
  EXPECT_EQ(format_of(std::string(255, '0')), std::string(255, '0'));
  EXPECT_EQ(format_of(std::string(256, '0')), std::nullopt);
  // An empty code counts as no format at all, not as a format with empty text.
  EXPECT_EQ(format_of(""), std::nullopt);
}

TEST(ParseInlineCss, ReadsTheDeclarationsThatMatter) {
  struct Case {
    const char* css;
    ClipCss expected;
  };
  // Builds the expected value from a default ClipCss, so a case names only the fields that differ
  // from it.
  auto with = [](auto change) {
    ClipCss c;
    change(c);
    return c;
  };
  // Black text and a fully transparent background leave the fields unset. For a repeated property
  // the last declaration decides even if it cannot be read: "red" after "#abc" clears the fill,
  // and "middle" clears the centring. A weight must be a whole number, so 600.5 is not bold.
  const std::vector<Case> cases = {
      {"color:#000", {}},
      {"color:#000000;background:rgba(1,2,3,0)", {}},
      {"background-color:#ABC", with([](ClipCss& c) { c.fill = 0xAABBCC; })},
      {"background:#abc;background:red", {}},
      {"color:#123456", with([](ClipCss& c) { c.font_color = 0x123456; })},
      {"font-weight:700", with([](ClipCss& c) { c.bold = true; })},
      {"font-weight:599", {}},
      {"font-weight:600.5", {}},
      {"FONT-WEIGHT : BOLDER", with([](ClipCss& c) { c.bold = true; })},
      {"font-weight:bold;font-weight:normal", {}},
      {"font-style:oblique", with([](ClipCss& c) { c.italic = true; })},
      {"text-decoration:underline line-through", with([](ClipCss& c) {
         c.underline = true;
         c.strike = true;
       })},
      {"text-decoration-line:underline;text-decoration:none", with([](ClipCss& c) { c.underline = true; })},
      {"text-align:end", with([](ClipCss& c) { c.align = model::HAlign::Right; })},
      {"text-align:start", with([](ClipCss& c) { c.align = model::HAlign::Left; })},
      {"text-align:justify", with([](ClipCss& c) { c.align = model::HAlign::Justify; })},
      {"text-align:center;text-align:middle", {}},
      {"no colon here;;:;", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_inline_css(c.css), c.expected) << c.css;
}

TEST(ParseCssColor, ReadsHexAndFunctionalForms) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> rgb;
  };
  // Channels are clamped and rounded: 300, -5 and 127.5 become 255, 0 and 128, hence FF0080. An
  // alpha of zero or below means no colour; 0.5 is dropped and the colour kept as it is, and so is
  // an alpha that is not a number. Colour names and four-digit hex are not read.
  const std::vector<Case> cases = {
      {"#fff", 0xFFFFFF},
      {"#0a0B0c", 0x0A0B0C},
      {"#ffff", std::nullopt},
      {"#12345", std::nullopt},
      {"#ggg", std::nullopt},
      {"red", std::nullopt},
      {"rgb(255, 0, 10)", 0xFF000A},
      {"rgb( 300 ,-5, 127.5 )", 0xFF0080},
      {"rgba(1,2,3,0.5)", 0x010203},
      {"rgba(1,2,3,0)", std::nullopt},
      {"rgba(1,2,3,-1)", std::nullopt},
      {"rgb(1,2)", std::nullopt},
      {"rgb(1,2,x)", std::nullopt},
      {"rgb(1,2,3", std::nullopt},
      {"rgb(1,2,inf)", std::nullopt},
      {"rgba(1,2,3,x)", 0x010203},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_css_color(c.text), c.rgb) << c.text;
}

// Makes the attribute value that parse_clipboard_styles reads: a JSON array of styles in base64.
// That alphabet has no quotes, so the value can go into a quoted attribute unescaped.
std::string styles_attribute(const std::vector<model::Style>& styles) {
  core::json::Writer w;
  w.begin_array();
  for (const model::Style& s : styles) s.write_json(w);
  w.end_array();
  return encode_base64(std::string_view(w.str()));
}

TEST(ParseClipboardHtml, TakesStylesFromTheOwnStyleList) {
  model::Style bold;
  bold.font.bold = true;
  model::Style red;
  red.fill = model::Fill::solid(model::Color::rgb(255, 0, 0));
  // The cells name their style by a zero-based index: 1 is red and 0 is bold. Index 2 is past the
  // two entries, and " 0" is refused for its space, unlike colspan and x:num, which allow one.
  // Such cells are still read, only without a style.
  const std::string html =
      "<table data-yxo-clipboard-styles-v1=\"" + styles_attribute({bold, red}) +
      "\"><tr><td data-yxo-style=\"1\">a</td><td data-yxo-style=0>b</td>"
      "<td data-yxo-style=2>c</td><td data-yxo-style=\" 0\">d</td><td>e</td></tr></table>";
  const ClipRows rows = parse_clipboard_html(html);
  ASSERT_EQ(rows[0].size(), 5u);
  ASSERT_TRUE(rows[0][0].style);
  EXPECT_EQ(*rows[0][0].style, red);
  ASSERT_TRUE(rows[0][1].style);
  EXPECT_EQ(*rows[0][1].style, bold);
  EXPECT_FALSE(rows[0][2].style);
  EXPECT_FALSE(rows[0][3].style);
  EXPECT_FALSE(rows[0][4].style);
}

TEST(ParseClipboardStyles, RefusesTheWholeListForOneBadRecord) {
  model::Style ok;
  struct Case {
    const char* name;
    void (*change)(model::Style&);
  };
  // Each change breaks one property of a default style, so a refusal can be traced to that
  // property. The gradient cases start from the default gradient for the same reason.
  const std::vector<Case> bad = {
      {"theme font colour", [](model::Style& s) { s.font.color = model::Color::theme(4, 0); }},
      {"theme border colour", [](model::Style& s) { s.borders.top.color = model::Color::theme(1, 0); }},
      {"colour with alpha bits",
       [](model::Style& s) { s.fill.bg = model::Color::from_rgb_value(0x01000000); }},
      {"font size 0.5", [](model::Style& s) { s.font.size = 0.5f; }},
      {"font size 410", [](model::Style& s) { s.font.size = 410.0f; }},
      {"long font name", [](model::Style& s) { s.font.name = std::string(129, 'f'); }},
      {"long number format", [](model::Style& s) { s.num_fmt = model::NumFmt(std::string(256, '0')); }},
      {"rotation 91", [](model::Style& s) { s.align.rotation = 91; }},
      {"gradient of one stop",
       [](model::Style& s) {
         s.fill.gradient = model::LinearGradient::default_gradient();
         s.fill.gradient->stop_count = 1;
       }},
      {"gradient stop past the extent",
       [](model::Style& s) {
         s.fill.gradient = model::LinearGradient::default_gradient();
         s.fill.gradient->stops[1].position = 100'001;
       }},
      {"gradient edge past the extent",
       [](model::Style& s) {
         s.fill.gradient = model::LinearGradient::default_gradient();
         s.fill.gradient->bottom = 100'001;
       }},
  };
  for (const Case& c : bad) {
    model::Style style;
    c.change(style);
    EXPECT_FALSE(clipboard_style_valid(style)) << c.name;
    // The valid neighbour in the list is lost too: cells refer to styles by position, so leaving
    // out one record would shift the ones after it.
    EXPECT_FALSE(parse_clipboard_styles(styles_attribute({ok, style}))) << c.name;
  }
  // The accepted side of the limits above: size 409 against 410, a name of 128 bytes against 129.
  // Rotation is not one plain range, as 91 is refused and 255 allowed.
  model::Style edge;
  edge.font.size = 409.0f;
  edge.font.name = std::string(128, 'f');
  edge.align.rotation = 255;
  edge.fill.gradient = model::LinearGradient::default_gradient();
  EXPECT_TRUE(clipboard_style_valid(edge));
  const std::optional<std::vector<model::Style>> read = parse_clipboard_styles(styles_attribute({ok, edge}));
  ASSERT_TRUE(read);
  // The values at the limits also survive the way through JSON and base64 unchanged.
  EXPECT_EQ(*read, (std::vector<model::Style>{ok, edge}));
}

TEST(ParseClipboardStyles, RefusesValuesThatAreNotAStyleList) {
  std::vector<model::Style> many(10'001);
  // An empty array is refused like a malformed one, so a list that was read has at least one
  // style. The other values include an object in place of the array, a font that is not an object,
  // an unfinished array and a stray non-ASCII character before good base64.
  const std::vector<std::string> values = {
      "",
      "not base64 !!",
      encode_base64(std::string_view("[]")),
      encode_base64(std::string_view("{}")),
      encode_base64(std::string_view("[{\"font\":1}]")),
      encode_base64(std::string_view("[")),
      "\xC3\xA9" + encode_base64(std::string_view("[]")),
      styles_attribute(many),
      std::string(kMaxClipStylesAttributeChars + 4, 'A'),
  };
  // Two of the values are very long, so the failure message shows only their start.
  for (const std::string& v : values) EXPECT_FALSE(parse_clipboard_styles(v)) << v.substr(0, 40);
  // The JSON limit holds a few thousand records.
  std::vector<model::Style> some(3'000);
  EXPECT_TRUE(parse_clipboard_styles(styles_attribute(some)));
}

}  // namespace
}  // namespace clipboard_html_test
}  // namespace tabloom::io
