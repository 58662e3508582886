// Printed pages through the renderer: headings, headers and footers with
// page numbers across sheets, the first page number, warnings that name
// pages and cells, conditional formats, fills of whole rows in a block too
// large to visit by position, pictures (shared, limited, budgeted), charts
// across page breaks, hidden objects left off, and the helpers of text and
// overflow.
#include <gtest/gtest.h>

#include <clocale>
#include <span>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/value.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/print/export.h"
#include "engine/print/internal/print_job.h"
#include "engine/print/render.h"
#include "io/base64.h"
#include "io/image/image_pixels.h"
#include "io/image/png_encode.h"
#include "model/cell.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "pdf/document.h"
#include "pdf/fonts.h"
#include "pdf_page_text.h"
#include "view/cell_overflow.h"
#include "view/text_measure.h"

namespace tabloom::engine::print {
namespace {

using test::page_streams;

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

std::string png_base64(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> px;
  for (std::uint32_t i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, 255});
  const auto png = io::encode_png_rgba(px, w, h);
  return io::encode_base64(std::string(png->begin(), png->end()));
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override { engine.new_workbook(); }
  void run(std::string_view id, std::string_view params) {
    auto r = execute(engine, id, core::json::parse(params).value());
    ASSERT_TRUE(r.ok()) << id << " " << params << ": " << r.error();
  }
  model::Workbook& wb() { return const_cast<model::Workbook&>(*engine.documents()[0].workbook); }
  RenderedPdf pdf(PrintRequest request = {}) { return export_pdf(*engine.documents()[0].workbook, request); }
  Engine engine;
};

TEST_F(RenderTest, HeadingsLabelVisibleLinesAndTheCornerOnce) {
  run("cell.set", R"({"cell": "A1", "input": "x"})");
  run("cell.set", R"({"cell": "C3", "input": "x"})");
  run("pageLayout.pageSetup", R"({"headings": true})");
  model::Sheet& s = *wb().sheet_mut(0);
  s.cols[1].hidden = true;  // column B
  const std::vector<std::string> pages = page_streams(pdf().bytes);
  ASSERT_EQ(pages.size(), 1u);
  const std::string& p = pages[0];
  for (const char* label : {"(A) Tj", "(C) Tj", "(1) Tj", "(2) Tj", "(3) Tj"}) EXPECT_NE(p.find(label), std::string::npos) << label;
  EXPECT_EQ(p.find("(B) Tj"), std::string::npos);
  EXPECT_NE(p.find("0.949 0.949 0.949 rg"), std::string::npos);
  EXPECT_EQ(count_of(p, "0.3 w"), 1u);  // the corner box's outline
  // The row headings are 7 × 1 digit + 10 = 17 units wide: the cells start 12.75 points right of the margin.
  EXPECT_NE(p.find("63.15 "), std::string::npos);
}

TEST_F(RenderTest, HeaderPageNumbersRunAcrossSheetsAndBaselinesFollowTheMargin) {
  run("cell.set", R"({"cell": "A1", "input": "one"})");
  run("home.insertSheet", R"({"name": "Second"})");
  run("cell.set", R"({"cell": "Second!A1", "input": "two"})");
  for (const char* sheet : {"Sheet1", "Second"}) {
    run("pageLayout.pageSetup", std::string(R"({"sheet": ")") + sheet +
                                    R"(", "header": "&LLeft&CTop\nMiddle\nEnd&RPage &P of &N", "footer": "&C&A"})");
  }
  PrintRequest all;
  all.all_sheets = true;
  const std::vector<std::string> pages = page_streams(pdf(all).bytes);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0].find("(Page 1 of 2) Tj"), std::string::npos);
  EXPECT_NE(pages[1].find("(Page 2 of 2) Tj"), std::string::npos);
  EXPECT_NE(pages[1].find("(Second) Tj"), std::string::npos);
  // Header margin 0.3 inch: baselines 29.6, 41.6 and 53.6 points below the top of a 792-point page.
  for (const char* y : {" 762.4 Tm\n(Top)", " 750.4 Tm\n(Middle)", " 738.4 Tm\n(End)"})
    EXPECT_NE(pages[0].find(y), std::string::npos) << y;
  // The left section starts at the left margin, 0.7 inch.
  EXPECT_NE(pages[0].find("1 0 0 1 50.4 762.4 Tm\n(Left)"), std::string::npos);
}

TEST_F(RenderTest, TheFirstPageNumberAppliesWhenTheSheetAsksForIt) {
  run("cell.set", R"({"cell": "A1", "input": "one"})");
  run("cell.set", R"({"cell": "A50", "input": "two"})");
  run("pageLayout.pageSetup", R"({"footer": "&CPage &P"})");
  model::Sheet& s = *wb().sheet_mut(0);
  s.print.first_page_number = 7;
  const std::vector<std::string> plain = page_streams(pdf().bytes);
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_NE(plain[1].find("(Page 2) Tj"), std::string::npos);
  s.print.use_first_page_number = true;
  const std::vector<std::string> numbered = page_streams(pdf().bytes);
  EXPECT_NE(numbered[0].find("(Page 7) Tj"), std::string::npos);
  EXPECT_NE(numbered[1].find("(Page 8) Tj"), std::string::npos);
}

TEST_F(RenderTest, CharactersBeyondTheStandardFontsPrintOnTheirPages) {
  run("cell.set", R"({"cell": "A1", "input": "plain"})");
  run("cell.set", R"({"cell": "B2", "input": "\u4e2d"})");
  run("cell.set", R"({"cell": "A60", "input": "\u0416\u0416"})");
  const RenderedPdf out = pdf();
  EXPECT_TRUE(out.warnings.empty()) << out.warnings.front();
  const std::vector<std::string> pages = page_streams(out.bytes);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0].find("(\xE4\xB8\xAD) Tj"), std::string::npos);
  EXPECT_NE(pages[1].find("(\xD0\x96\xD0\x96) Tj"), std::string::npos);
}

TEST_F(RenderTest, ConditionalFormatsPaintOnPages) {
  run("cell.set", R"({"cell": "A1", "input": "5"})");
  run("cell.set", R"({"cell": "A2", "input": "0"})");
  run("home.conditionalFormat",
      R"({"range": "A1:A2", "rule": {"type": "cellIs", "operator": "greaterThan", "value": "1", "preset": "lightRedFill"}})");
  const std::string p = page_streams(pdf().bytes)[0];
  EXPECT_EQ(count_of(p, "1 0.78 0.808 rg\n"), 1u) << p;
}

// A patterned fill prints in one flat colour, a quarter foreground and three
// quarters background, automatic colours as black on white.
TEST_F(RenderTest, PatternedFillsPrintInTheirFlatColour) {
  run("cell.set", R"({"cell": "A1", "input": "red"})");
  run("cell.set", R"({"cell": "A3", "input": "plain"})");
  model::Sheet& s = *wb().sheet_mut(0);
  for (const auto& [row, fg] : {std::pair{0u, model::Color::rgb(255, 0, 0)}, std::pair{2u, model::Color::automatic()}}) {
    model::Style style = wb().styles.get(s.style_at(row, 0));
    style.fill = model::Fill{model::PatternType::Gray50, fg, model::Color::automatic(), std::nullopt};
    s.set_style_at(row, 0, wb().styles.intern(style));
  }
  const std::string p = page_streams(pdf().bytes)[0];
  EXPECT_EQ(count_of(p, "1 0.749 0.749 rg\n"), 1u) << p;
  EXPECT_EQ(count_of(p, "0.749 0.749 0.749 rg\n"), 1u) << p;
}

TEST_F(RenderTest, WholeRowFillsPrintInBlocksTooLargeToVisit) {
  run("cell.set", R"({"cell": "A1", "input": "first"})");
  run("cell.set", R"({"cell": "Z3000", "input": "last"})");
  run("home.fillColor", R"({"range": "5:5", "color": "#00FF00"})");
  run("home.fillColor", R"({"range": "D:D", "color": "#0000FF"})");
  run("pageLayout.pageSetup", R"({"fitToPage": true, "gridlines": true})");
  const std::vector<std::string> pages = page_streams(pdf().bytes);
  ASSERT_EQ(pages.size(), 1u);  // 3,000 × 26 positions, painted from the records
  EXPECT_EQ(count_of(pages[0], "0 1 0 rg\n"), 1u);  // the row as one run
  EXPECT_EQ(count_of(pages[0], "0 0 1 rg\n"), 1u);  // the column as one run
  EXPECT_NE(pages[0].find("(first) Tj"), std::string::npos);
  EXPECT_NE(pages[0].find("(last) Tj"), std::string::npos);
  // Gridlines at every edge that can be told apart, not one per position.
  EXPECT_LT(count_of(pages[0], " l S"), 3100u);
}

// Far down a sheet a row's offset is past what a float holds to the unit: a
// page there is laid out as the same page at the top of the sheet.
TEST(PrintFarRows, APageFarDownTheSheetIsLaidOutAsOneAtItsTop) {
  struct Case {
    float row_height;
    std::uint32_t first_row;  // 1-based
  };
  for (const Case c : {Case{15.3f, 999999}, Case{40.7f, 700001}, Case{21.9f, 1048570}}) {
    std::vector<std::string> pages;
    for (const std::uint32_t first : {1u, c.first_row}) {
      Engine e;
      e.new_workbook();
      const auto run = [&](std::string_view id, const std::string& params) {
        auto r = execute(e, id, core::json::parse(params).value());
        ASSERT_TRUE(r.ok()) << id << " " << params << ": " << r.error();
      };
      const_cast<model::Workbook&>(*e.documents()[0].workbook).sheet_mut(0)->default_row_height = c.row_height;
      const std::string top = "A" + std::to_string(first);
      run("cell.set", R"({"cell": ")" + top + R"(", "input": "Total 12.5"})");
      run("cell.set", R"({"cell": "B)" + std::to_string(first + 1) + R"(", "input": "right"})");
      run("home.fillColor", R"({"range": "A)" + std::to_string(first + 2) + R"(", "color": "#00FF00"})");
      run("pageLayout.pageSetup",
          R"({"gridlines": true, "printArea": ")" + top + ":C" + std::to_string(first + 3) + R"("})");
      const std::vector<std::string> streams = page_streams(export_pdf(*e.documents()[0].workbook, {}).bytes);
      ASSERT_EQ(streams.size(), 1u) << first;
      pages.push_back(streams[0]);
    }
    EXPECT_EQ(pages[0], pages[1]) << "rows of " << c.row_height << " from row " << c.first_row;
  }
}

TEST_F(RenderTest, InCellPicturesPrintInPlaceOfTheirValue) {
  run("insert.picture", R"({"base64": ")" + png_base64(8, 8, 255, 0, 0) + R"(", "at": "B2", "placement": "cell"})");
  const std::string bytes = pdf().bytes;
  const std::string p = page_streams(bytes)[0];
  EXPECT_NE(p.find("/Im1 Do"), std::string::npos);
  EXPECT_EQ(p.find("#VALUE!"), std::string::npos);
}

TEST_F(RenderTest, APictureOnTwoPagesIsOneImageObject) {
  run("cell.set", R"({"cell": "A1", "input": "x"})");
  // From column H across the break after column J, onto the second strip.
  run("insert.picture", R"({"base64": ")" + png_base64(40, 20, 0, 0, 255) + R"(", "at": "H2", "width": 300, "height": 100})");
  const RenderedPdf out = pdf();
  const std::vector<std::string> pages = page_streams(out.bytes);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0].find("/Im1 Do"), std::string::npos);
  EXPECT_NE(pages[1].find("/Im1 Do"), std::string::npos);
  EXPECT_EQ(count_of(out.bytes, "/Subtype /Image"), 1u);
  EXPECT_TRUE(out.warnings.empty());
}

TEST_F(RenderTest, UnreadablePicturesAreLeftOutWithAWarning) {
  run("cell.set", R"({"cell": "A1", "input": "x"})");
  model::Image broken;
  broken.anchor.cell = core::CellRef{1, 1};
  broken.anchor.width = 50;
  broken.anchor.height = 50;
  broken.data = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 1, 2});
  wb().sheet_mut(0)->images.push_back(broken);
  const RenderedPdf out = pdf();
  ASSERT_EQ(out.warnings.size(), 1u);
  EXPECT_EQ(out.warnings[0], "1 picture was left out: not a readable PNG or JPEG picture within the size limits.");
  EXPECT_NE(page_streams(out.bytes)[0].find("(x) Tj"), std::string::npos);
}

// Whether the pages draw a part of `text` (two letters at least) as one
// text: a text cut by a page's edge prints only what shows on that page.
bool prints_part_of(const std::string& pages, const std::string& text) {
  for (std::size_t at = pages.find('('); at != std::string::npos; at = pages.find('(', at + 1)) {
    const std::size_t end = pages.find(") Tj", at);
    if (end == std::string::npos) break;
    const std::string part = pages.substr(at + 1, end - at - 1);
    if (part.size() >= 2 && text.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST_F(RenderTest, AChartAcrossAPageBreakPrintsOnBothPages) {
  run("cell.set", R"({"cell": "A1", "input": "North"})");
  run("cell.set", R"({"cell": "B1", "input": "12"})");
  run("cell.set", R"({"cell": "A2", "input": "South"})");
  run("cell.set", R"({"cell": "B2", "input": "30"})");
  run("insert.chart", R"({"range": "A1:B2", "type": "column", "title": "Regions", "at": "H3", "width": 400, "height": 200})");
  const std::vector<std::string> pages = page_streams(pdf().bytes);
  ASSERT_EQ(pages.size(), 2u);
  // Each page clips the chart to its own cells and draws its parts: the
  // title the break cuts, the part of it on that page.
  EXPECT_EQ(pages[0].find("(Regions) Tj"), std::string::npos);
  for (const std::string& p : pages) {
    EXPECT_NE(p.find(" re W n"), std::string::npos);
    EXPECT_TRUE(prints_part_of(p, "Regions")) << p;
    EXPECT_GT(count_of(p, " rg\n"), 3u);
  }
}

TEST_F(RenderTest, HiddenObjectsPrintNothingAndAddNoPages) {
  run("cell.set", R"({"cell": "A1", "input": "North"})");
  run("cell.set", R"({"cell": "B1", "input": "12"})");
  // The chart runs past the first page's columns; the box and the picture stay on it.
  run("insert.chart", R"({"range": "A1:B1", "type": "column", "title": "Regions", "at": "H3", "width": 400, "height": 200})");
  run("insert.shape", R"({"kind": "textBox", "at": "D5", "width": 120, "height": 60, "text": "Note"})");
  run("insert.picture", R"({"base64": ")" + png_base64(4, 4, 0, 0, 255) + R"(", "at": "D10", "width": 40, "height": 40})");
  const model::Sheet& sheet = *engine.documents()[0].workbook->sheet(0);
  const std::string chart = std::to_string(sheet.charts.at(0).id);
  const std::string box = std::to_string(sheet.shapes.at(0).id);
  const std::string picture = std::to_string(sheet.images.at(0).id);
  struct Shown {
    std::size_t pages;
    bool chart, box, picture;
  };
  auto printed = [&] {
    const std::vector<std::string> pages = page_streams(pdf().bytes);
    std::string all;
    for (const std::string& p : pages) all += p;
    return Shown{pages.size(), prints_part_of(all, "Regions"), all.find("(Note) Tj") != std::string::npos,
                 all.find("/Im1 Do") != std::string::npos};
  };
  const Shown before = printed();
  EXPECT_EQ(before.pages, 2u);
  EXPECT_TRUE(before.chart && before.box && before.picture);
  // The hidden chart neither prints nor widens the printed range to a second page.
  run("arrange.setHidden", R"({"id": )" + chart + R"(, "hidden": true})");
  Shown now = printed();
  EXPECT_EQ(now.pages, 1u);
  EXPECT_FALSE(now.chart);
  EXPECT_TRUE(now.box && now.picture);
  run("arrange.setHidden", R"({"id": )" + box + R"(, "hidden": true})");
  run("arrange.setHidden", R"({"id": )" + picture + R"(, "hidden": true})");
  now = printed();
  EXPECT_FALSE(now.chart || now.box || now.picture);
  run("arrange.setAllHidden", R"({"hidden": false})");
  now = printed();
  EXPECT_EQ(now.pages, 2u);
  EXPECT_TRUE(now.chart && now.box && now.picture);
}

TEST(PrintPicturesBudget, PicturesPastTheJobBudgetAreLeftOut) {
  std::vector<std::uint8_t> px(16 * 16 * 4, 200);
  const auto png = io::encode_png_rgba(px, 16, 16);
  const auto other = io::encode_png_rgba(std::vector<std::uint8_t>(16 * 16 * 4, 100), 16, 16);
  PrintPictures pictures(16 * 16 * 4 + 10);
  EXPECT_NE(pictures.get(*png, cell_picture_limits(), 100, 100), nullptr);
  EXPECT_EQ(pictures.get(*png, cell_picture_limits(), 100, 100), pictures.get(*png, cell_picture_limits(), 100, 100));
  EXPECT_EQ(pictures.get(*other, cell_picture_limits(), 100, 100), nullptr);
  EXPECT_EQ(pictures.over_budget(), 1u);
  EXPECT_EQ(pictures.used(), 16u * 16 * 4);
  // A smaller copy of the first fits in what is left.
  EXPECT_EQ(pictures.get(*png, cell_picture_limits(), 1, 1)->width, 1u);
}

TEST(PrintPixels, OneHundredFiftyDotsPerInchWithinBounds) {
  const std::pair<float, std::uint32_t> cases[] = {{144, 300}, {96, 200}, {0, 1}, {0.1f, 1}, {1920, 4000}, {1921, 4000}, {1e30f, 4000}};
  for (const auto& [points, px] : cases) EXPECT_EQ(print_pixels(points), px) << points;
}

TEST(CellFreeForOverflow, EmptyAndOutsideTheRanges) {
  model::Sheet s;
  s.set_cell(0, 1, model::Cell::from_value(core::Value::text("x")));
  s.set_cell(0, 2, model::Cell::from_value(core::Value()));
  const core::RangeRef merge = core::RangeRef::make(0, 4, 1, 5);
  const struct {
    std::uint32_t col;
    bool free;
  } cases[] = {{0, true}, {1, false}, {2, true}, {4, false}, {5, false}, {6, true}};
  for (const auto& c : cases) EXPECT_EQ(view::cell_free_for_overflow(s, 0, c.col, std::span(&merge, 1)), c.free) << c.col;
}

TEST(WrapTextLines, WordsThenCharacters) {
  const auto helv = pdf::StandardFont::Helvetica;
  // "Hello" is 22.78 points at 10: two words fit in 50 points, three do not.
  EXPECT_EQ(wrap_text_lines("Hello Hello Hello", helv, 10, 50), (std::vector<std::string>{"Hello Hello", "Hello"}));
  EXPECT_EQ(wrap_text_lines("a\n\nb", helv, 10, 50), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(wrap_text_lines("WWWW", helv, 10, 20), (std::vector<std::string>{"WW", "WW"}));
  EXPECT_EQ(wrap_text_lines("W", helv, 10, 1), (std::vector<std::string>{"W"}));
  EXPECT_EQ(wrap_text_lines("", helv, 10, 10), (std::vector<std::string>{""}));
  EXPECT_EQ(wrap_text_lines(std::string(5000, '\n'), helv, 10, 10).size(), 2000u);
}

TEST(AxisSegments, TitlesBeforeTheSegmentOnly) {
  const std::optional<LineSpan> titles = LineSpan{0, 1};
  EXPECT_EQ(axis_segments(titles, {0, 45}), (std::vector<LineSpan>{{0, 45}}));
  EXPECT_EQ(axis_segments(titles, {1, 45}), (std::vector<LineSpan>{{0, 0}, {1, 45}}));
  EXPECT_EQ(axis_segments(titles, {39, 80}), (std::vector<LineSpan>{{0, 1}, {39, 80}}));
  EXPECT_EQ(axis_segments(std::nullopt, {39, 80}), (std::vector<LineSpan>{{39, 80}}));
}

}  // namespace
}  // namespace tabloom::engine::print

namespace tabloom::engine::print {
namespace {

TEST_F(RenderTest, HeaderSectionsDrawTwentyLinesAtMostAndSizesUpTo72) {
  run("cell.set", R"({"cell": "A1", "input": "x"})");
  std::string lines;
  for (int i = 1; i <= 25; ++i) lines += (i > 1 ? "\\n" : "") + std::string("Line") + std::to_string(i);
  run("pageLayout.pageSetup", R"({"header": "&C)" + lines + R"(", "footer": "&R&300Huge"})");
  const std::string p = page_streams(pdf().bytes)[0];
  EXPECT_NE(p.find("(Line20) Tj"), std::string::npos);
  EXPECT_EQ(p.find("(Line21) Tj"), std::string::npos);
  EXPECT_EQ(count_of(p, ") Tj"), 20u + 1 + 1);  // the lines, the footer and the cell
  EXPECT_NE(p.find(" 72 Tf\n"), std::string::npos);
}

TEST_F(RenderTest, AHeaderSectionPrintsInTheFamilyItsCodesNameWithItsLinesUnderAndThrough) {
  run("cell.set", R"({"cell": "A1", "input": "x"})");
  run("pageLayout.pageSetup", R"({"header": "&LUnder&CTitle&RBoth"})");
  const std::string plain = pdf().bytes;
  const std::size_t plain_lines = count_of(page_streams(plain)[0], " l S");
  EXPECT_EQ(plain.find("+LiberationSerif-Bold"), std::string::npos);
  run("pageLayout.pageSetup", R"({"header": "&L&UUnder&C&\"Times New Roman,Bold\"Title&R&E&SBoth"})");
  const std::string styled = pdf().bytes;
  const std::string p = page_streams(styled)[0];
  // The centre in the serif family's bold face, the texts as before.
  EXPECT_NE(styled.find("+LiberationSerif-Bold"), std::string::npos);
  for (const char* text : {"(Under) Tj", "(Title) Tj", "(Both) Tj"}) EXPECT_NE(p.find(text), std::string::npos) << text;
  // One line under the left, two under and one through the right, none at the centre.
  EXPECT_EQ(count_of(p, " l S"), plain_lines + 4);
  // The left's underline starts at the margin, 1.2 points under its baseline 762.4 points up the page.
  EXPECT_NE(p.find("50.4 761.2 m"), std::string::npos);
}

TEST_F(RenderTest, EveryPositionUpTo60000IsOfferedToConditionalFormats) {
  // A format that colours every cell of its range, stored or not.
  run("cell.set", R"({"cell": "B2", "input": "1"})");
  run("home.conditionalFormat", R"({"range": "A1:C20001", "rule": {"type": "expression", "formula": "TRUE", "preset": "lightRedFill"}})");
  run("pageLayout.pageSetup", R"({"fitToPage": true, "printArea": "A1:C20000"})");
  EXPECT_EQ(count_of(page_streams(pdf().bytes)[0], "1 0.78 0.808 rg\n"), 60000u);
  // One row more and the block is painted from its stored cells.
  run("pageLayout.pageSetup", R"({"printArea": "A1:C20001"})");
  EXPECT_EQ(count_of(page_streams(pdf().bytes)[0], "1 0.78 0.808 rg\n"), 1u);
}

TEST(PrintHeadings, HeightFollowsTheDefaultRowWithinBounds) {
  const std::pair<float, float> cases[] = {{5, 10}, {10, 10}, {20, 20}, {60, 60}, {100, 60}};
  for (const auto& [row_height, heading] : cases) {
    model::Workbook wb;
    wb.sheet_mut(0)->default_row_height = row_height;
    wb.sheet_mut(0)->print.headings = true;
    wb.sheet_mut(0)->set_cell(99, 0, model::Cell::from_value(core::Value::number(1)));
    const SheetPages layout = *layout_sheet_pages(wb, 0, {}, std::nullopt);
    EXPECT_EQ(layout.heading_height, heading) << row_height;
    EXPECT_EQ(layout.heading_width, 7 * 3 + 10);  // row 100: three digits
  }
}

TEST(CellPictureLimits, EncodedSizeAndPixelsAtTheirEdges) {
  const io::PixelDecodeLimits limits = cell_picture_limits();
  const std::vector<std::uint8_t> row(8193 * 4, 90);
  EXPECT_TRUE(io::decode_image_pixels(*io::encode_png_rgba(std::span(row).first(8192 * 4), 8192, 1), limits, 10, 10));
  EXPECT_FALSE(io::decode_image_pixels(*io::encode_png_rgba(row, 8193, 1), limits, 10, 10));
  const std::vector<std::uint8_t> big(std::size_t{4000} * 4001 * 4, 90);
  EXPECT_TRUE(io::decode_image_pixels(*io::encode_png_rgba(std::span(big).first(std::size_t{4000} * 4000 * 4), 4000, 4000),
                                      limits, 10, 10));
  EXPECT_FALSE(io::decode_image_pixels(*io::encode_png_rgba(big, 4000, 4001), limits, 10, 10));
  // 16 MiB of encoded bytes are read; one byte more is not. The picture is
  // made that large by a private ancillary chunk before its end.
  const std::vector<std::uint8_t> png = *io::encode_png_rgba(std::span(row).first(4), 1, 1);
  auto padded_to = [&](std::size_t total) {
    const std::size_t iend = png.size() - 12;
    const std::size_t room = total - png.size() - 12;
    std::vector<std::uint8_t> out(png.begin(), png.begin() + static_cast<long>(iend));
    const std::uint8_t head[] = {static_cast<std::uint8_t>(room >> 24), static_cast<std::uint8_t>(room >> 16),
                                 static_cast<std::uint8_t>(room >> 8), static_cast<std::uint8_t>(room), 'p', 'a', 'd', 'x'};
    out.insert(out.end(), std::begin(head), std::end(head));
    out.resize(out.size() + room + 4, 0);  // the chunk's bytes and its check value
    out.insert(out.end(), png.begin() + static_cast<long>(iend), png.end());
    return out;
  };
  const std::vector<std::uint8_t> at_limit = padded_to(limits.max_encoded_bytes);
  ASSERT_EQ(at_limit.size(), limits.max_encoded_bytes);
  EXPECT_TRUE(io::decode_image_pixels(at_limit, limits, 10, 10));
  EXPECT_FALSE(io::decode_image_pixels(padded_to(limits.max_encoded_bytes + 1), limits, 10, 10));
}

}  // namespace
}  // namespace tabloom::engine::print

namespace tabloom::engine::print {
namespace {

TEST_F(RenderTest, SparklinesDrawInTheirCellsInTheirColour) {
  run("range.setValues", R"({"range": "A1", "values": [[1, 5, 2, 8, 3]]})");
  run("cell.set", R"({"cell": "G2", "input": "end"})");  // F1 lies in the printed range
  const std::string without = page_streams(pdf().bytes)[0];
  run("insert.sparkline", R"({"range": "A1:E1", "location": "F1"})");
  const std::string with = page_streams(pdf().bytes)[0];
  const auto c = model::Color::theme(4, 0).resolve(wb().theme);
  ASSERT_TRUE(c);
  const std::string stroke = pdf::pdf_color(pdf::PdfColor{c->r, c->g, c->b}, true);
  EXPECT_EQ(without.find(stroke), std::string::npos);
  ASSERT_NE(with.find(stroke), std::string::npos);
  // One line through the five values, starting inside F1 (x 290.4 to 338.4).
  const std::string path = with.substr(with.find(stroke));
  EXPECT_EQ(count_of(path.substr(0, path.find(" S")), " l"), 4u) << path.substr(0, 200);
  const float x = std::stof(path.substr(path.find("1 j\n") + 4));
  EXPECT_GT(x, 290.4f);
  EXPECT_LT(x, 338.4f);
}

TEST_F(RenderTest, ShapeTextsFollowTheirKind) {
  run("cell.set", R"({"cell": "A1", "input": "x"})");
  run("insert.shape", R"({"kind": "textBox", "at": "D5", "width": 120, "height": 60, "text": "Note"})");
  run("insert.shape", R"({"kind": "rectangle", "at": "D10", "width": 120, "height": 60, "text": "Box", "fill": "#00FF00"})");
  const std::string p = page_streams(pdf().bytes)[0];
  // The text box from its top-left corner, 2 × 0.75 points in: x = 50.4 + 3 × 48 + 1.5.
  EXPECT_NE(p.find(" 195.9 "), std::string::npos);
  EXPECT_NE(p.find("(Note) Tj"), std::string::npos);
  // The rectangle's text centred across its 90 points.
  const float box_width = view::shared_shaping_text().advance("Box", view::FontSpec{"Calibri", 11});
  EXPECT_NE(p.find("(Box) Tj"), std::string::npos);
  EXPECT_NE(p.find("0 1 0 rg"), std::string::npos);
  EXPECT_NE(p.find(pdf::pdf_number(194.4f + (90 - box_width) / 2) + " "), std::string::npos);
}

}  // namespace
}  // namespace tabloom::engine::print

namespace tabloom::engine::print {
namespace {

// Numbers on pages never take the decimal comma of the process's locale.
TEST_F(RenderTest, PagesAreTheSameUnderAGermanNumericLocale) {
  run("range.setValues", R"({"range": "A1", "values": [["Region", 1.5], ["North", 42.25]]})");
  run("pageLayout.pageSetup", R"({"headings": true, "gridlines": true, "scale": 73, "header": "&C&P"})");
  const std::string plain = page_streams(pdf().bytes)[0];
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "the de_DE.UTF-8 locale is not generated on this machine";
  const std::string german = page_streams(pdf().bytes)[0];
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(german, plain);
}

}  // namespace
}  // namespace tabloom::engine::print
