// Round trips through both clipboard flavours (cells to text to grid, cells
// to HTML to clipboard cells, styles back through a formats paste) and the
// reader on hand-written HTML samples in tests/fixtures/clipboard.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calc/state.h"
#include "core/json.h"
#include "core/value.h"
#include "engine/clipboard/clipboard_apply.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/selection_text.h"
#include "engine_test_util.h"
#include "io/html/clipboard_html.h"
#include "io/html/html_clipboard_table.h"
#include "io/tsv/clipboard_text.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace clipboard_roundtrip_test {
namespace {

using namespace test_util;
using core::Value;
using core::json::JsonValue;
using io::ClipCell;
using io::ClipRows;
using io::TextGrid;
using io::clipboard_html_for_copy;
using io::parse_clipboard_html;
using io::parse_clipboard_text;
using io::resolve_style_colors;

// Reads in binary mode so that line endings reach the parser as they are stored. A missing file
// yields an empty string, which fails the check under the file's name but does not stop the test
// by itself.
std::string fixture(std::string_view name) {
  std::ifstream in(std::string(YXO_FIXTURES_DIR) + "/clipboard/" + std::string(name), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_FALSE(s.str().empty()) << name;
  return s.str();
}

struct Sample {
  Value value;
  std::string code;   // number format
  // Written out by hand and not computed, so the tests compare against a fixed expectation: -0.125
  // with the format 0.0% must show as -12.5%.
  std::string shown;  // display text
};

// Built once and shared. The order matters because sample i sits at row i / 3 and column i % 3,
// and the tests rely on it: sample 7, the date, is the one a merge later covers, and sample 10 is
// the empty one.
const std::vector<Sample>& samples() {
  static const std::vector<Sample> all = {
      {Value::text("plain"), "General", "plain"},
      {Value::text("tab\tand \"quotes\""), "General", "tab\tand \"quotes\""},
      {Value::text("two\nlines"), "General", "two\nlines"},
      {Value::text("<b>&amp;</b>"), "General", "<b>&amp;</b>"},
      {Value::text("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE2\x9C\x93 \xF0\x9F\x98\x80"), "General",
       "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE2\x9C\x93 \xF0\x9F\x98\x80"},
      {Value::number(1234.5), "#,##0.00", "1,234.50"},
      {Value::number(-0.125), "0.0%", "-12.5%"},
      {Value::number(45000), "yyyy-mm-dd", "2023-03-15"},
      {Value::boolean(true), "General", "TRUE"},
      {Value::error(core::CellError::Div0), "General", "#DIV/0!"},
      {Value(), "General", ""},
  };
  return all;
}

// The samples laid out three to a row from A1, with a merge over the first
// two cells of the last row.
model::Workbook sample_workbook() {
  model::Workbook wb;
  for (std::size_t i = 0; i < samples().size(); ++i) {
    model::Style style = wb.styles.get(0);
    style.num_fmt = model::NumFmt(samples()[i].code);
    // Every second sample is bold, so neighbouring cells have different styles and a style
    // assigned to the wrong cell shows up in the comparison.
    style.font.bold = i % 2 == 1;
    model::Cell cell = model::Cell::from_value(samples()[i].value);
    cell.style = wb.styles.intern(style);
    wb.sheet_mut(0)->set_cell(static_cast<std::uint32_t>(i / 3), static_cast<std::uint32_t>(i % 3), cell);
  }
  return wb;
}

// The bounds include the last row and column. With 11 samples the last row is (11 - 1) / 3 = 3,
// which makes four rows, A1:C4. The final position, C4, has no sample.
core::RangeRef sample_range() {
  return core::RangeRef::make(0, 0, static_cast<std::uint32_t>((samples().size() - 1) / 3), 2);
}

TEST(ClipboardRoundTrip, TextFlavourGivesBackTheDisplayTexts) {
  const model::Workbook wb = sample_workbook();
  // Tabs, quotes and line breaks inside the samples would split fields or rows if the writer did
  // not protect them, so this also tests that writer and parser agree on quoting.
  CommandResult<std::string> text = selection_to_text(wb, 0, sample_range());
  ASSERT_TRUE(text.ok());
  const TextGrid grid = parse_clipboard_text(text.value());
  // Stops the test on a wrong row count, because the loop indexes the grid without further checks.
  ASSERT_EQ(grid.size(), sample_range().row_count());
  for (std::size_t i = 0; i < samples().size(); ++i) {
    EXPECT_EQ(grid[i / 3][i % 3], samples()[i].shown) << i;
  }
}

TEST(ClipboardRoundTrip, HtmlFlavourGivesBackTextsStylesAndSpans) {
  model::Workbook wb = sample_workbook();
  // Merges A3:B3, which hold samples 6 and 7. It is added before copying so that both flavours are
  // made from the merged sheet.
  wb.sheet_mut(0)->merges.push_back(core::RangeRef::make(2, 0, 2, 1));
  CommandResult<std::string> text = selection_to_text(wb, 0, sample_range());
  ASSERT_TRUE(text.ok());
  const std::optional<std::string> html = clipboard_html_for_copy(wb, 0, sample_range(), text.value());
  ASSERT_TRUE(html);
  const ClipRows rows = parse_clipboard_html(*html);
  ASSERT_EQ(rows.size(), sample_range().row_count());
  for (std::size_t i = 0; i < samples().size(); ++i) {
    const std::size_t r = i / 3;
    const std::size_t c = i % 3;
    // Rows read from HTML may have different lengths, so the column is checked before it is used.
    ASSERT_LT(c, rows[r].size()) << i;
    const ClipCell& cell = rows[r][c];
    const bool covered = r == 2 && c == 1;
    // Line breaks become spaces; a covered cell of a merge comes back empty.
    const std::string expected = covered ? "" : normalize_clip_whitespace(samples()[i].shown);
    EXPECT_EQ(cell.text, expected) << i;
    if (covered) {
      // The covered position exists in the result to keep later columns in place, but it carries
      // no style, so the remaining checks are skipped for it.
      EXPECT_FALSE(cell.style) << i;
      continue;
    }
    ASSERT_TRUE(cell.style) << i;
    const model::Sheet& sheet = *wb.sheet(0);
    // Compares whole styles and not ids, because the parsed cell owns a style of its own that is
    // not tied to the workbook's table.
    EXPECT_EQ(*cell.style,
              wb.styles.get(sheet.style_at(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c))))
        << i;
    // HTML made by this copy carries text and style but no separate number, not even for the
    // samples that are numbers.
    EXPECT_FALSE(cell.number) << i;
  }
  // The cell at the start of the merge reports the width of two columns.
  EXPECT_EQ(rows[2][0].colspan, 2u);
  // Every text field finds its HTML cell (a line break read back as a space
  // still agrees), except the one the merge covers.
  const TextGrid grid = parse_clipboard_text(text.value());
  for (std::size_t i = 0; i < samples().size(); ++i) {
    const bool covered = i / 3 == 2 && i % 3 == 1;
    // The empty sample 10 has to pair as well, so two empty texts count as agreeing. Sample 7 is
    // the exception, since its HTML cell came back empty.
    const ClipCell* paired = agreeing_clip_cell(rows, i / 3, i % 3, grid[i / 3][i % 3]);
    EXPECT_EQ(paired != nullptr, !covered) << i;
  }
}

TEST(ClipboardRoundTrip, FormatsPasteRestoresTheCopiedStyles) {
  Engine engine;
  engine.new_workbook();
  Document& doc = *engine.active_document_mut();
  model::Workbook wb = sample_workbook();
  model::Style themed = wb.styles.get(0);
  // Theme colours are used because they depend on the workbook's theme and have to be turned into
  // fixed colours before they can travel. The cell takes the place of sample 0 in A1.
  themed.font.color = model::Color::theme(5, -250);
  themed.fill = model::Fill::solid(model::Color::theme(7, 400));
  model::Cell cell = model::Cell::from_value(Value::text("themed"));
  cell.style = wb.styles.intern(themed);
  wb.sheet_mut(0)->set_cell(0, 0, cell);
  // The workbook is copied and not moved, since wb is still needed below to produce the text and
  // the HTML.
  doc.workbook = make_workbook_ref(wb);
  doc.calc->sync_dependencies(*doc.workbook);

  const core::RangeRef range = sample_range();
  CommandResult<std::string> text = selection_to_text(wb, 0, range);
  ASSERT_TRUE(text.ok());
  const std::optional<std::string> html = clipboard_html_for_copy(wb, 0, range, text.value());
  ASSERT_TRUE(html);
  const JsonValue params = [&] {
    JsonValue p = JsonValue::object();
    // F10 lies below and to the right of A1:C4, so the paste does not touch its source and the two
    // areas can be compared afterwards.
    p.set_ordered("at", "F10");
    p.set_ordered("html", *html);
    return p;
  }();
  CommandResult<JsonValue> r = paste_external_values_or_formats(engine, params, ExternalPasteMode::Formats,
                                                                parse_clipboard_text(text.value()));
  ASSERT_TRUE(r.ok()) << r.error().text();
  // Taken after the paste, so that it refers to the workbook holding the result.
  const model::Workbook& after = *engine.active_document()->workbook;
  const model::Sheet& sheet = *after.sheet(0);
  for (std::uint32_t row = 0; row < range.row_count(); ++row) {
    for (std::uint32_t col = 0; col < 3; ++col) {
      const std::size_t i = row * 3 + col;
      // The range has 12 positions for 11 samples. The index test must come first, as it keeps
      // position 11 from reading past the end. The empty sample is left out of the comparison.
      if (i >= samples().size() || samples()[i].shown.empty()) continue;
      // The expected style is the source style with its theme colours resolved, because the pasted
      // style has fixed colours and would not equal the original.
      const model::Style expected =
          resolve_style_colors(after.styles.get(sheet.style_at(row, col)), after.theme);
      // F10 is row 9 and column 5 counted from zero, so these are the offsets from source to
      // destination.
      EXPECT_EQ(after.styles.get(sheet.style_at(9 + row, 5 + col)), expected) << i;
    }
  }
  // The loop compares against the output of resolve_style_colors and would still pass if that
  // function left theme colours as they were. This check pins down that the pasted colour really
  // is an RGB one.
  EXPECT_EQ(after.styles.get(sheet.style_at(9, 5)).font.color.kind, model::ColorKind::Rgb);
}

TEST(ClipboardFixtures, OfficeSuiteTableGivesNumbersAndSpans) {
  const ClipRows rows = parse_clipboard_html(fixture("office_numbers.html"));
  ASSERT_EQ(rows.size(), 4u);
  using Row = std::vector<std::string>;
  // Collecting all texts first compares the whole table at once, so a lost row or an extra cell
  // fails as clearly as a wrong text.
  std::vector<Row> texts;
  for (const auto& row : rows) {
    texts.emplace_back();
    for (const ClipCell& c : row) texts.back().push_back(c.text);
  }
  EXPECT_EQ(texts, (std::vector<Row>{{"Item", "Price", "Share"},
                                     {"Tea & biscuits", "1,234.50", "12.5%"},
                                     {"Caf&eacute;\u00A0au lait", "-3.25", "huge"},
                                     {"Total across two columns", "", "n/a"}}));
  // The numbers come through apart from the shown text: "1,234.50" has 1234.5 behind it and
  // "12.5%" has 0.125.
  EXPECT_EQ(rows[1][1].number, 1234.5);
  EXPECT_EQ(rows[1][2].number, 0.125);
  EXPECT_EQ(rows[2][1].number, -3.25);
  // A cell whose text is not a number here has nullopt, and not zero, so a later step cannot
  // mistake it for a value.
  EXPECT_EQ(rows[2][2].number, std::nullopt);
  EXPECT_EQ(rows[3][2].number, std::nullopt);
  // The total spans two columns, which is why an empty cell follows it above and "n/a" stays in
  // the third column.
  EXPECT_EQ(rows[3][0].colspan, 2u);
}

TEST(ClipboardFixtures, WebServiceTableGivesValuesFormatsFormulasAndCss) {
  const ClipRows rows = parse_clipboard_html(fixture("web_service.html"));
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), 2u);
  ASSERT_EQ(rows[1].size(), 2u);
  EXPECT_EQ(rows[0][0].number, std::nullopt);
  EXPECT_TRUE(rows[0][0].css.bold);
  EXPECT_EQ(rows[0][0].css.fill, 0xFFFF00u);
  // The full double is expected and not the two decimals that the format shows.
  EXPECT_EQ(rows[0][1].number, 1.0 / 3);
  // This mark is what lets apply_clip_number replace a number already typed into the cell.
  EXPECT_TRUE(rows[0][1].number_from_sheets_value);
  EXPECT_EQ(rows[0][1].number_format, "0.00");
  EXPECT_EQ(rows[0][1].css.font_color, 0xFF0000u);
  EXPECT_EQ(rows[0][1].css.align, model::HAlign::Right);
  // The formula stays in R1C1 form at this stage, since its relative parts have no address until a
  // destination is known.
  EXPECT_EQ(rows[1][0].formula, "=R[-1]C[1]*9");
  EXPECT_TRUE(rows[1][0].css.underline);
  EXPECT_TRUE(rows[1][0].css.strike);
  EXPECT_EQ(rows[1][1].formula, "=SUM(R[-1]C:R[-1]C)+R1C1&\"\"");
  // Row 5 and column 3 counted from zero are D6. One row up in the same column is D5, while R1C1
  // is absolute and becomes $A$1. The empty string at the end passes through unchanged.
  EXPECT_EQ(r1c1_formula_to_a1(*rows[1][1].formula, 5, 3), "=SUM(D5:D5)+$A$1&\"\"");
}

TEST(ClipboardFixtures, MalformedHtmlReadsWhatItCan) {
  const ClipRows rows = parse_clipboard_html(fixture("malformed.html"));
  std::vector<std::vector<std::string>> texts;
  for (const auto& row : rows) {
    texts.emplace_back();
    for (const ClipCell& c : row) texts.back().push_back(c.text);
  }
  // The rows hold three, four, two and one cells, so the reader does not pad short rows to a
  // common width. Callers must check the length before indexing, as agreeing_clip_cell does.
  EXPECT_EQ(texts, (std::vector<std::vector<std::string>>{
                       {"first", "second", "third"},
                       {"<tag> &amp amp; AB &bogus; tail line", "empty span", "wide", ""},
                       {"after script", "after style"},
                       {"before nested"},
                   }));
}

}  // namespace
}  // namespace clipboard_roundtrip_test
}  // namespace tabloom::engine
