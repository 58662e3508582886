// Page setup: the default record and its JSON text, the header/footer set of
// a page, page order, the readers' defaults and errors, and margins that are
// not finite.
#include "model/print_settings.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "core/json.h"
#include "style_test_util.h"

namespace tabloom::model {
namespace print_settings_test {
namespace {

using core::RangeRef;
using style_testing::read_ok;
using style_testing::text_error;
using style_testing::to_json;

// Compared byte for byte with the writer's output, so keys stand in the writer's order with no
// spaces between them. All 27 keys appear: unset options are written as null and empty texts as
// "", never left out.
constexpr const char* kDefaultText =
    R"({"orientation":"Portrait","paper":"Letter","margins":[0.7,0.7,0.75,0.75,0.3,0.3],"print_area":null,)"
    R"("title_rows":null,"title_cols":null,"scale":100,"fit_to":null,"first_page_number":null,)"
    R"("use_first_page_number":false,"gridlines":false,"headings":false,"center_h":false,"center_v":false,)"
    R"("header":"","footer":"","row_breaks":[],"col_breaks":[],"different_first":false,)"
    R"("different_odd_even":false,"first_header":"","first_footer":"","even_header":"","even_footer":"",)"
    R"("hf_scale_with_doc":true,"hf_align_with_margins":true,"page_order":"downThenOver"})";

// The twelve keys that an object must hold.
constexpr const char* kRequiredOnly =
    R"({"orientation": "Portrait", "paper": "Letter", "margins": [0.7, 0.7, 0.75, 0.75, 0.3, 0.3], "scale": 100,)"
    R"( "gridlines": false, "headings": false, "center_h": false, "center_v": false, "header": "", "footer": "",)"
    R"( "row_breaks": [], "col_breaks": []})";

// Moves 22 of the 27 fields off their defaults. headings, center_h, first_footer, even_header and
// hf_scale_with_doc stay as they were, so a reader that mixed up gridlines with headings, or
// center_h with center_v, would fail the round trip. HeaderFooterTexts relies on the header and
// footer texts set here.
PrintSettings full_settings() {
  PrintSettings p;
  p.orientation = Orientation::Landscape;
  p.paper = "Envelope #10";
  // 0.1 and 0.2 have no exact float form. The text must still show them as 0.1 and 0.2, not as the
  // longer digits of the float widened to double.
  p.margins = {0.25f, 0.5f, 1.0f, 1.5f, 0.1f, 0.2f};
  p.print_area = RangeRef::make(0, 0, 99, 7);
  p.title_rows = std::pair<std::uint32_t, std::uint32_t>{0, 1};
  p.title_cols = std::pair<std::uint32_t, std::uint32_t>{0, 0};
  p.scale = 85;
  // A zero inside the pair is a value of its own: it is written as [1,0], while an unset pair is
  // written as null.
  p.fit_to = std::pair<std::uint16_t, std::uint16_t>{1, 0};
  p.first_page_number = 3;
  p.use_first_page_number = true;
  p.gridlines = true;
  p.center_v = true;
  // The quotes around the font name have to be escaped in the JSON text and restored on reading.
  p.header = "&L&\"Arial,Bold\"Report&RPage &P of &N";
  p.footer = "&C&D";
  p.row_breaks = {20, 40};
  p.col_breaks = {4};
  p.different_first = true;
  p.different_odd_even = true;
  p.first_header = "&CFirst";
  p.even_footer = "&REven";
  p.hf_align_with_margins = false;
  p.page_order = PageOrder::OverThenDown;
  return p;
}

TEST(PrintSettingsTest, DefaultRecordText) {
  EXPECT_EQ(to_json(PrintSettings{}), kDefaultText);
  EXPECT_EQ(read_ok<PrintSettings>(kDefaultText, PrintSettings::read_json), PrintSettings{});
}

TEST(PrintSettingsTest, FullRecordRoundTrips) {
  const PrintSettings p = full_settings();
  const std::string text = to_json(p);
  // In streamed text the range puts start before end and row before col. The tree checked below
  // orders the same keys differently.
  EXPECT_NE(text.find(R"("margins":[0.25,0.5,1.0,1.5,0.1,0.2],"print_area":{"start":{"row":0,"col":0},)"),
            std::string::npos);
  EXPECT_NE(
      text.find(R"("title_rows":[0,1],"title_cols":[0,0],"scale":85,"fit_to":[1,0],"first_page_number":3,)"),
      std::string::npos);
  EXPECT_EQ(read_ok<PrintSettings>(text, PrintSettings::read_json), p);

  // The in-memory tree holds its keys sorted by name, so center_h comes first and
  // use_first_page_number last, and inside the range end precedes start and col precedes row. Code
  // that needs the record's own key order has to use the streamed text.
  const core::json::JsonValue v = p.to_json_value();
  ASSERT_TRUE(v.is_object());
  ASSERT_EQ(v.members().size(), 27u);
  EXPECT_EQ(v.members().front().first, "center_h");
  EXPECT_EQ(v.members().back().first, "use_first_page_number");
  EXPECT_EQ(core::json::to_string(*v.find("print_area")),
            R"({"end":{"col":7,"row":99},"start":{"col":0,"row":0}})");
}

TEST(PrintSettingsTest, MarginsThatAreNotFiniteStillReadBack) {
  // NaN is put at positions 0 and 4, whose defaults differ (0.7 and 0.3), to show that it is
  // replaced by the default of its own position. The infinities become the largest float with
  // their sign kept. A null would not do here, since the reader refuses null as a margin.
  PrintSettings p;
  p.margins = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
               -std::numeric_limits<float>::infinity(), 1.0f,
               std::numeric_limits<float>::quiet_NaN(), 0.0f};
  const std::string text = to_json(p);
  EXPECT_NE(text.find(R"("margins":[0.7,3.4028235e+38,-3.4028235e+38,1.0,0.3,0.0])"), std::string::npos)
      << text;
  // The result cannot be compared with p, because NaN is unequal even to itself and the infinities
  // are gone. What must hold is that the finite record, written again, gives the same text.
  PrintSettings back = read_ok<PrintSettings>(text, PrintSettings::read_json);
  EXPECT_EQ(back.margins, (PageMargins{0.7f, FLT_MAX, -FLT_MAX, 1.0f, 0.3f, 0.0f}));
  EXPECT_EQ(to_json(back), text);
  // Beyond the float range a margin is held at the largest float.
  std::string huge = kRequiredOnly;
  // The nine characters replaced are exactly "[0.7, 0.7", so the spacing in kRequiredOnly matters
  // here. Both new numbers fit a double but not a float, whose largest value is about 3.4e38; they
  // are clamped rather than refused.
  huge.replace(huge.find("[0.7, 0.7"), 9, "[1e300, -1e39");
  PrintSettings clamped = read_ok<PrintSettings>(huge, PrintSettings::read_json);
  EXPECT_EQ(clamped.margins[0], FLT_MAX);
  EXPECT_EQ(clamped.margins[1], -FLT_MAX);
}

TEST(PrintSettingsTest, MissingKeysTakeDefaults) {
  EXPECT_EQ(read_ok<PrintSettings>(kRequiredOnly, PrintSettings::read_json), PrintSettings{});
  // The array form may stop after position 17.
  const char* array18 =
      R"(["Landscape", "A4", [0, 0, 0, 0, 0, 0], null, [1, 2], null, 50, [2, 3], 9, true, false, false, false, false,)"
      R"( "h", "f", [3], []])";
  // The array has 18 elements, positions 0 to 17, and ends with the required col_breaks. The nine
  // fields after it take their defaults, which is why hf_scale_with_doc is true and page_order is
  // DownThenOver below.
  PrintSettings p = read_ok<PrintSettings>(array18, PrintSettings::read_json);
  EXPECT_EQ(p.orientation, Orientation::Landscape);
  EXPECT_EQ(p.fit_to, (std::pair<std::uint16_t, std::uint16_t>{2, 3}));
  EXPECT_EQ(p.first_page_number, 9u);
  EXPECT_TRUE(p.use_first_page_number);
  EXPECT_EQ(p.row_breaks, std::vector<std::uint32_t>{3});
  EXPECT_TRUE(p.hf_scale_with_doc);
  EXPECT_EQ(p.page_order, PageOrder::DownThenOver);
  // Nothing is checked beyond type and width.
  std::string odd = kRequiredOnly;
  // Puts in a zero scale, a zero pair and an unknown key with a nested value. The unknown key is
  // skipped whole, and the zeros are kept as read instead of being turned into defaults.
  odd.replace(odd.find(R"("scale": 100)"), 12, R"("scale": 0, "fit_to": [0, 0], "x": {"y": [null]})");
  PrintSettings q = read_ok<PrintSettings>(odd, PrintSettings::read_json);
  EXPECT_EQ(q.scale, 0);
  EXPECT_EQ(q.fit_to, (std::pair<std::uint16_t, std::uint16_t>{0, 0}));
}

TEST(PrintSettingsTest, ReaderErrors) {
  // Erases the first match of each part. A part must include its own comma so that the rest stays
  // valid JSON; a part that is not found makes erase throw std::out_of_range.
  auto without = [](std::initializer_list<const char*> parts) {
    std::string s = kRequiredOnly;
    for (const char* p : parts) s.erase(s.find(p), std::string(p).size());
    return s;
  };
  auto replaced = [](const char* from, const char* to) {
    std::string s = kRequiredOnly;
    s.replace(s.find(from), std::string(from).size(), to);
    return s;
  };
  // With paper and scale both absent, the message names paper, the earlier field. Margins report
  // the full count found, 5 or 7, but a pair with a third element ends in "trailing characters".
  // The eight-element array reports length 10: positions 8 and 9 may be left out, and position 10,
  // gridlines, is the first required one missing.
  const std::pair<std::string, const char*> cases[] = {
      {without({R"( "paper": "Letter",)", R"( "scale": 100,)"}), "missing field `paper`"},
      {without({R"( "row_breaks": [],)"}), "missing field `row_breaks`"},
      {replaced("0.3, 0.3]", "0.3]"), "invalid length 5, expected an array of length 6"},
      {replaced("0.3, 0.3]", "0.3, 0.3, 0.3]"), "invalid length 7, expected an array of length 6"},
      {replaced("\"Portrait\"", "\"portrait\""),
       "unknown variant `portrait`, expected `Portrait` or `Landscape`"},
      {replaced(R"("scale": 100)", R"("scale": 70000)"), "invalid value: integer `70000`, expected u16"},
      {replaced(R"("scale": 100)", R"("scale": 100, "fit_to": [1])"),
       "invalid length 1, expected a tuple of size 2"},
      {replaced(R"("scale": 100)", R"("scale": 100, "fit_to": [1, 70000])"),
       "invalid value: integer `70000`, expected u16"},
      {replaced(R"("scale": 100)", R"("scale": 100, "title_rows": [1, 2, 3])"), "trailing characters"},
      {replaced(R"("scale": 100)", R"("scale": 100, "page_order": "DownThenOver")"),
       "unknown variant `DownThenOver`, expected `downThenOver` or `overThenDown`"},
      {replaced(R"("scale": 100)", R"("scale": 100, "scale": 100)"), "duplicate field `scale`"},
      {replaced(R"("header": "")", R"("header": null)"), "invalid type: null, expected a string"},
      {replaced(R"("row_breaks": [])", R"("row_breaks": [-1])"), "invalid value: integer `-1`, expected u32"},
      {replaced("[0.7, 0.7", "[null, 0.7"), "invalid type: null, expected f64"},
      {R"(["Portrait", "Letter", [0, 0, 0, 0, 0, 0], null, null, null, 100, null])",
       "invalid length 10, expected struct PrintSettings with 27 elements"},
      {R"(null)", "invalid type: null, expected struct PrintSettings"},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(text_error<PrintSettings>(text, PrintSettings::read_json), message) << text;
  }
}

TEST(PrintSettingsTest, PageKind) {
  struct Case {
    bool first;
    bool odd_even;
    std::uint64_t page;
    HeaderFooterPage want;
  };
  // Page 0 counts as even. Where different_odd_even is off, page 2 falls back to Default, and odd
  // pages share the Default texts because there is no separate odd kind.
  const Case cases[] = {
      {true, true, 1, HeaderFooterPage::First},     {true, true, 2, HeaderFooterPage::Even},
      {true, true, 3, HeaderFooterPage::Default},   {false, true, 1, HeaderFooterPage::Default},
      {false, true, 2, HeaderFooterPage::Even},     {false, true, 0, HeaderFooterPage::Even},
      {false, false, 1, HeaderFooterPage::Default}, {false, false, 2, HeaderFooterPage::Default},
      {true, false, 1, HeaderFooterPage::First},    {true, false, 2, HeaderFooterPage::Default},
  };
  for (const Case& c : cases) {
    PrintSettings p;
    p.different_first = c.first;
    p.different_odd_even = c.odd_even;
    // In this table the first page flag follows from the number, so the two agree. On failure the
    // inputs are printed run together: 112 means both switches on, page 2.
    EXPECT_EQ(p.page_kind(c.page == 1, c.page), c.want) << c.first << c.odd_even << c.page;
  }
  // The first page flag, not the number, decides the first page.
  PrintSettings p;
  // Here flag and number disagree: page 5 flagged as first is First, while page 1 without the flag
  // is Default.
  p.different_first = true;
  EXPECT_EQ(p.page_kind(true, 5), HeaderFooterPage::First);
  EXPECT_EQ(p.page_kind(false, 1), HeaderFooterPage::Default);
}

TEST(PrintSettingsTest, HeaderFooterTexts) {
  PrintSettings p = full_settings();
  // The second argument picks the footer when true and the header when false.
  EXPECT_EQ(p.header_footer_text(HeaderFooterPage::Default, false), p.header);
  EXPECT_EQ(p.header_footer_text(HeaderFooterPage::Default, true), "&C&D");
  EXPECT_EQ(p.header_footer_text(HeaderFooterPage::First, false), "&CFirst");
  EXPECT_EQ(p.header_footer_text(HeaderFooterPage::Even, true), "&REven");
  // The mutable form returns a reference to the field itself, so assigning to the call changes the
  // record.
  p.header_footer_text_mut(HeaderFooterPage::Even, false) = "&LNew";
  EXPECT_EQ(p.even_header, "&LNew");
  p.header_footer_text_mut(HeaderFooterPage::First, true) = "x";
  EXPECT_EQ(p.first_footer, "x");

  PrintSettings q;
  q.different_first = true;
  q.different_odd_even = true;
  // The two switches do not count as content; with all six texts empty the answer is no. A single
  // space is enough to turn it, as texts are not trimmed.
  EXPECT_FALSE(q.has_header_footer());
  q.even_footer = " ";
  EXPECT_TRUE(q.has_header_footer());
}

TEST(PrintSettingsTest, EnumerationTexts) {
  // "all" and "odd" both give Default, so this mapping cannot be reversed to the word that was
  // read. Matching is case-sensitive, and unknown or empty text gives nullopt.
  EXPECT_EQ(parse_header_footer_page("all"), HeaderFooterPage::Default);
  EXPECT_EQ(parse_header_footer_page("odd"), HeaderFooterPage::Default);
  EXPECT_EQ(parse_header_footer_page("even"), HeaderFooterPage::Even);
  EXPECT_EQ(parse_header_footer_page("first"), HeaderFooterPage::First);
  EXPECT_EQ(parse_header_footer_page("Odd"), std::nullopt);
  EXPECT_EQ(parse_header_footer_page(""), std::nullopt);
  EXPECT_EQ(parse_page_order("overThenDown"), PageOrder::OverThenDown);
  EXPECT_EQ(parse_page_order("downthenover"), std::nullopt);
  EXPECT_EQ(as_str(PageOrder::DownThenOver), "downThenOver");
  EXPECT_EQ(as_str(Orientation::Landscape), "Landscape");
}

TEST(PrintSettingsTest, PageIndex) {
  // Arguments are row, column, row count and column count, with zero-based positions. Down then
  // over gives column * rows + row, here 1 * 3 + 1 = 4; over then down gives row * columns +
  // column, here 1 * 2 + 1 = 3.
  EXPECT_EQ(page_index(PageOrder::DownThenOver, 1, 1, 3, 2), 4u);
  EXPECT_EQ(page_index(PageOrder::OverThenDown, 1, 1, 3, 2), 3u);
  EXPECT_EQ(page_index(PageOrder::DownThenOver, 2, 0, 3, 2), 2u);
  EXPECT_EQ(page_index(PageOrder::OverThenDown, 0, 1, 3, 2), 1u);
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // Results that do not fit stay at the maximum instead of wrapping. This line overflows in the
  // product, the next in the sum.
  EXPECT_EQ(page_index(PageOrder::DownThenOver, 0, kMax, 2, 1), kMax);
  EXPECT_EQ(page_index(PageOrder::DownThenOver, kMax, 1, 1, 1), kMax);
  // The product is 2^64, which would wrap to 0 and give page 5 without the limit. The line after
  // checks that a large result that still fits is returned exactly.
  EXPECT_EQ(page_index(PageOrder::OverThenDown, 1ull << 32, 5, 1, 1ull << 32), kMax);
  EXPECT_EQ(page_index(PageOrder::OverThenDown, kMax - 1, 0, 1, 1), kMax - 1);
}

}  // namespace
}  // namespace print_settings_test
}  // namespace tabloom::model
