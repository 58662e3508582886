// The Page Layout view without a window: pages with the header band the
// print code expands, blank pages past the data, the rulers, the geometry
// grown in steps, and a margin dragged on the ruler sent as one command.
#include "gui/page_layout/internal/page_layout_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/document.h"
#include "engine/print/header_footer_codes.h"
#include "gui/app/internal/app.h"
#include "gui/editor/internal/formula_layout.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/i18n/shown_text.h"
#include "gui/page_layout/internal/header_editor.h"
#include "gui/page_layout/internal/header_footer_tab.h"
#include "gui/page_layout/internal/margins.h"
#include "gui/page_layout/internal/page_cells.h"
#include "model/workbook.h"
#include "painted_view_fixture.h"
#include "view/recording_painter.h"
#include "view/text_measure.h"

namespace tabloom::gui {
namespace {

using view::PaintedShape;

class PageLayoutViewTest : public test::PaintedViewFixture {
 protected:
  static std::vector<const PaintedShape*> texts(const std::vector<PaintedShape>& shapes, std::string_view text) {
    std::vector<const PaintedShape*> out;
    for (const PaintedShape& s : shapes)
      // Only where the clip lets it show: a page's cell painter also emits
      // the overflow of cells standing on other pages, clipped away.
      if (s.kind == PaintedShape::Kind::Text && s.text == text && !s.points.empty() &&
          s.points.front().x >= s.clip.left && s.points.front().x < s.clip.right)
        out.push_back(&s);
    return out;
  }
  const model::Sheet& sheet() { return *h.app.engine.active_document()->workbook->active(); }
  // Screen points per inch of paper, from the first page's left margin.
  float screen_inch() {
    const page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app.page_layout);
    const view::SheetRect page = s.frame->geometry().page_rect(0, 0);
    const view::SheetRect inner = s.frame->geometry().printable_rect(0, 0);
    return static_cast<float>(inner.x - page.x) * s.zoom / sheet().print.margins[0];
  }
  // A sheet with one cell shown as pages, painted once.
  page_layout::PageLayoutState& pages_of_one_cell() {
    run("cell.set", R"({"cell":"A1","input":"x"})");
    run("view.pageLayout", "{}");
    paint();
    return page_layout::page_layout_state(h.app.page_layout);
  }
  void press(float x, float y, bool down) {
    InputEvent e;
    e.kind = InputEvent::Kind::PointerButton;
    e.button = PointerButton::Primary;
    e.pressed = down;
    e.x = x;
    e.y = y;
    h.app.handle_input(InputBatch{e});
  }
  void move(float x, float y) {
    InputEvent e;
    e.kind = InputEvent::Kind::PointerMoved;
    e.x = x;
    e.y = y;
    h.app.handle_input(InputBatch{e});
  }
  void type(std::string_view text) {
    InputEvent e;
    e.kind = InputEvent::Kind::Text;
    e.text = std::string(text);
    h.app.handle_input(InputBatch{e});
  }
  void key(Key k, Modifiers mods = {}) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.key = k;
    e.pressed = true;
    e.modifiers = mods;
    h.app.handle_input(InputBatch{e});
  }
};

TEST_F(PageLayoutViewTest, PagesShowTheirCellsTheHeaderWithThePageNumberAndBlankPagesPastTheData) {
  run("cell.set", R"({"cell":"A1","input":"Quarterly plan"})");
  run("pageLayout.pageSetup", R"({"header":"&CPage &P of &N"})");
  run("view.pageLayout", "{}");
  const std::vector<PaintedShape> shapes = paint();
  const page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app.page_layout);
  ASSERT_TRUE(s.frame != nullptr);
  EXPECT_EQ(s.painted.pages, 1u);
  EXPECT_GE(s.painted.blank_pages, 1u);
  // The cell's text on the first page, inside its printable area.
  const std::vector<const PaintedShape*> cell = texts(shapes, "Quarterly plan");
  ASSERT_EQ(cell.size(), 1u);
  const view::PageLayoutGeometry& g = s.frame->geometry();
  const view::SheetRect inner = g.printable_rect(0, 0);
  const float left = s.origin_x + static_cast<float>(inner.x) * s.zoom;
  const float top = s.origin_y + static_cast<float>(inner.y) * s.zoom;
  EXPECT_GE(cell[0]->points.front().x, left);
  EXPECT_GT(cell[0]->points.front().y, top);
  // The header as printing expands it, centred above the cells.
  const std::vector<const PaintedShape*> header = texts(shapes, "Page 1 of 1");
  ASSERT_EQ(header.size(), 1u);
  EXPECT_LT(header[0]->points.front().y, top);
  const view::SheetRect page = g.page_rect(0, 0);
  const float mid = s.origin_x + static_cast<float>(page.x + page.width / 2) * s.zoom;
  EXPECT_NEAR(header[0]->points.front().x + header[0]->width / 2, mid, 1.0);
  EXPECT_FALSE(texts(shapes, "Click to add data").empty());
  // The rulers number the inches.
  EXPECT_FALSE(texts(shapes, "1").empty());
  EXPECT_FALSE(texts(shapes, "8").empty());  // Letter paper is 8.5 inches wide
}

TEST_F(PageLayoutViewTest, AHeaderAndAFooterWithLineBreaksDrawOneLineUnderAnotherAndLeaveTheCellsWhereTheyAre) {
  run("cell.set", R"({"cell":"A1","input":"x"})");
  run("pageLayout.pageSetup", R"({"header":"&CPage &P","footer":"&RSingle"})");
  run("view.pageLayout", "{}");
  paint();
  page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app.page_layout);
  ASSERT_TRUE(s.painted.first_printable.has_value());
  const view::RectF printable = *s.painted.first_printable, page = *s.painted.first_page;
  run("pageLayout.pageSetup", R"({"header":"&LFirst line\nSecond line\nThird&C&14Big\nsmall","footer":"&RTotal\nEnd"})");
  const std::vector<PaintedShape> shapes = paint();
  // The printable area and the cells in it stay where they were.
  ASSERT_TRUE(s.painted.first_printable.has_value());
  EXPECT_EQ(*s.painted.first_printable, printable);
  const float inch = (printable.left - page.left) / sheet().print.margins[0];
  const float point = inch / 72;
  const float header_y = page.top + sheet().print.margins[4] * inch, footer_y = page.bottom - sheet().print.margins[5] * inch;
  const auto one = [&](std::string_view text) -> const PaintedShape* {
    const std::vector<const PaintedShape*> found = texts(shapes, text);
    EXPECT_EQ(found.size(), 1u) << text;
    return found.empty() ? nullptr : found.front();
  };
  // The left section: three lines at 10 points, 12 points apart, the first hanging from the header margin.
  const view::FontMetrics ten = measure.metrics(view::FontSpec{"Calibri", 10 * point, false, false});
  const char* left[] = {"First line", "Second line", "Third"};
  for (int k = 0; k < 3; ++k) {
    const PaintedShape* line = one(left[k]);
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->points.front().x, printable.left, 0.01f) << left[k];
    EXPECT_NEAR(line->points.front().y, header_y + ten.ascent + static_cast<float>(k) * 12 * point, 0.01f) << left[k];
  }
  // The centre section keeps its size code on the following line.
  const view::FontMetrics fourteen = measure.metrics(view::FontSpec{"Calibri", 14 * point, false, false});
  const PaintedShape* big = one("Big");
  const PaintedShape* small = one("small");
  ASSERT_TRUE(big != nullptr && small != nullptr);
  EXPECT_NEAR(big->points.front().y, header_y + fourteen.ascent, 0.01f);
  EXPECT_NEAR(small->points.front().y - big->points.front().y, 1.2f * 14 * point, 0.01f);
  EXPECT_NEAR(small->points.front().x + small->width / 2, (printable.left + printable.right) / 2, 0.01f);
  // The footer's last line stands on the footer margin, right-aligned; the one before it above.
  const PaintedShape* end = one("End");
  const PaintedShape* total = one("Total");
  ASSERT_TRUE(end != nullptr && total != nullptr);
  EXPECT_NEAR(end->points.front().y, footer_y - ten.descent, 0.01f);
  EXPECT_NEAR(end->points.front().y - total->points.front().y, 12 * point, 0.01f);
  EXPECT_NEAR(end->points.front().x + end->width, printable.right, 0.01f);
  // No line break is drawn as a character.
  for (const PaintedShape& sh : shapes) EXPECT_EQ(sh.text.find('\n'), std::string::npos) << sh.text;
  // At half the print scale the cells shrink but the paper, and what prints in its margins, keep their size.
  const float big_size = big->font.size;
  run("pageLayout.pageSetup", R"({"scale":50})");
  const std::vector<PaintedShape> half = paint();
  const std::vector<const PaintedShape*> big_half = texts(half, "Big");
  ASSERT_EQ(big_half.size(), 1u);
  EXPECT_NEAR(big_half[0]->font.size, big_size, 0.01f);
  EXPECT_NEAR(big_size, 14 * point, 0.01f);
}

TEST_F(PageLayoutViewTest, TheGeometryGrowsInStepsPastTheData) {
  run("cell.set", R"({"cell":"A1","input":"near"})");
  run("view.pageLayout", "{}");
  paint();
  page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app.page_layout);
  ASSERT_TRUE(s.frame != nullptr);
  EXPECT_EQ(s.frame->last_row() + 1, page_layout::kGrowRows);
  // A jump to a far active cell lays out to the next step past it, not the whole sheet.
  run("selection.set", R"({"range":"A5000","active":"A5000"})");
  paint();
  EXPECT_EQ(s.frame->last_row(), page_layout::grown_extent(4999, 0).first);
  EXPECT_EQ(s.frame->last_row(), 5119u);
  EXPECT_EQ(page_layout::grown_extent(0, 0), (std::pair<std::uint32_t, std::uint32_t>{511, 31}));
  EXPECT_EQ(page_layout::grown_extent(512, 32), (std::pair<std::uint32_t, std::uint32_t>{1023, 63}));
  EXPECT_EQ(page_layout::grown_extent(core::kMaxRows + 5, 0).first, core::kMaxRows - 1);
}

TEST_F(PageLayoutViewTest, AMarginDraggedOnTheRulerIsSentOnceAtTheRelease) {
  page_layout::PageLayoutState& s = pages_of_one_cell();
  ASSERT_TRUE(s.frame != nullptr);
  const view::SheetRect inner = s.frame->geometry().printable_rect(0, 0);
  const float margin_x = s.origin_x + static_cast<float>(inner.x) * s.zoom;
  const float ruler_y = (s.top_ruler.top + s.top_ruler.bottom) / 2;
  const std::size_t undo_before = h.app.engine.active_document()->undo.size();
  // A press and release without a move sends nothing.
  press(margin_x, ruler_y, true);
  press(margin_x, ruler_y, false);
  EXPECT_EQ(h.app.engine.active_document()->undo.size(), undo_before);
  // Half an inch to the right: 0.7 becomes 1.2 inches, in one command.
  const float inch = static_cast<float>(sheet().print.margins[0] > 0 ? inner.x - s.frame->geometry().page_rect(0, 0).x : 0) *
                     s.zoom / sheet().print.margins[0];
  press(margin_x, ruler_y, true);
  for (int i = 1; i <= 10; ++i) move(margin_x + inch * 0.05f * static_cast<float>(i), ruler_y);
  EXPECT_EQ(h.app.engine.active_document()->undo.size(), undo_before);
  press(margin_x + inch * 0.5f, ruler_y, false);
  EXPECT_EQ(h.app.engine.active_document()->undo.size(), undo_before + 1);
  EXPECT_NEAR(sheet().print.margins[0], 1.2f, 0.011f);
}

TEST_F(PageLayoutViewTest, WithTheRulerOptionOffNeitherRulerIsDrawnAndThePagesTakeTheirStrips) {
  page_layout::PageLayoutState& s = pages_of_one_cell();
  ASSERT_TRUE(s.painted.first_page.has_value());
  const view::RectF page_with = *s.painted.first_page, paper_with = s.paper, ruler_with = s.top_ruler;
  const view::RectF headings_with = s.column_headings, side_with = s.left_ruler;
  ASSERT_FALSE(ruler_with.empty());
  // A drag of the left margin under way when the option goes off ends and sends nothing.
  const float margin_x = s.origin_x + static_cast<float>(s.frame->geometry().printable_rect(0, 0).x) * s.zoom;
  const float ruler_y = (ruler_with.top + ruler_with.bottom) / 2;
  press(margin_x, ruler_y, true);
  ASSERT_TRUE(s.drag.has_value());
  move(margin_x + 30, ruler_y);
  const std::size_t undo_before = h.app.engine.active_document()->undo.size();
  run("view.ruler", R"({"on":false})");
  const std::vector<PaintedShape> shapes = paint();
  EXPECT_FALSE(s.drag.has_value());
  press(margin_x + 30, ruler_y, false);
  EXPECT_EQ(h.app.engine.active_document()->undo.size(), undo_before);
  EXPECT_NEAR(sheet().print.margins[0], 0.7f, 1e-6f);
  // No strip, no number, no tick: nothing in the ruler's colour and no digit above the headings.
  EXPECT_TRUE(s.top_ruler.empty());
  EXPECT_TRUE(s.left_ruler.empty());
  EXPECT_EQ(std::count_if(shapes.begin(), shapes.end(),
                          [&](const PaintedShape& sh) {
                            return sh.color == view::Rgba{243, 243, 243, 255} &&
                                   (!sh.rect.intersect(ruler_with).empty() || !sh.rect.intersect(side_with).empty());
                          }),
            0);
  for (const char* digit : {"1", "2", "8"})
    for (const PaintedShape* t : texts(shapes, digit)) EXPECT_GT(t->points.front().y, s.column_headings.bottom) << digit;
  // The headings and the pages move up and left by the rulers' width.
  EXPECT_FLOAT_EQ(s.column_headings.top, headings_with.top - page_layout::kRulerSize);
  EXPECT_FLOAT_EQ(s.paper.top, paper_with.top - page_layout::kRulerSize);
  EXPECT_FLOAT_EQ(s.paper.left, paper_with.left - page_layout::kRulerSize);
  ASSERT_TRUE(s.painted.first_page.has_value());
  EXPECT_FLOAT_EQ(s.painted.first_page->top, page_with.top - page_layout::kRulerSize);
  EXPECT_FLOAT_EQ(s.painted.first_page->left, page_with.left - page_layout::kRulerSize);
  // A press where the ruler was lands on the column headings: no margin drag.
  press(margin_x - page_layout::kRulerSize, ruler_y, true);
  EXPECT_FALSE(s.drag.has_value());
  press(margin_x - page_layout::kRulerSize, ruler_y, false);
  // Back on, the view is as it was.
  run("view.ruler", R"({"on":true})");
  paint();
  EXPECT_EQ(s.top_ruler, ruler_with);
  EXPECT_EQ(*s.painted.first_page, page_with);
}

TEST_F(PageLayoutViewTest, AtHalfThePrintScaleThePaperKeepsItsSizeAndHoldsTwiceTheRows) {
  page_layout::PageLayoutState& s = pages_of_one_cell();
  ASSERT_TRUE(s.painted.first_page.has_value());
  const view::RectF full = *s.painted.first_page;
  const std::uint32_t rows_full = s.blocks.front().last_row + 1;
  const float a1_full = page_layout::page_cell_box(h.app.engine, h.app.page_layout.get(), 0, 0)->cell.height();
  run("pageLayout.pageSetup", R"({"scale":50})");
  paint();
  ASSERT_TRUE(s.painted.first_page.has_value());
  EXPECT_NEAR(s.painted.first_page->width(), full.width(), 0.5f);
  EXPECT_NEAR(s.painted.first_page->height(), full.height(), 0.5f);
  EXPECT_NEAR(page_layout::page_cell_box(h.app.engine, h.app.page_layout.get(), 0, 0)->cell.height(), a1_full / 2,
              0.01f);
  const std::uint32_t rows_half = s.blocks.front().last_row + 1;
  EXPECT_GE(rows_half, 2 * rows_full - 1);
  EXPECT_LE(rows_half, 2 * rows_full + 1);
}

// ショッピングカート wrapped in a column two kana wide on the page: ショッ
// has no place a line may start inside it, so it splits where the line is
// full, as the grid and the printed page split it, and no line runs past
// the cell's right edge (where it would be cut off).
TEST_F(PageLayoutViewTest, AKanaPieceWithNoAllowedSplitSplitsWhereTheLineIsFullInsideTheCell) {
  run("cell.set", R"({"cell":"A1","input":"\u30b7\u30e7\u30c3\u30d4\u30f3\u30b0\u30ab\u30fc\u30c8"})");
  run("home.formatCells", R"({"range":"A1","style":{"align":{"wrap":true}}})");
  run("home.columnWidth", R"({"cols":"A:A","width":20})");
  run("home.rowHeight", R"({"rows":"1:1","height":120})");
  run("view.pageLayout", "{}");
  paint();
  const std::vector<PaintedShape> shapes = paint();
  const auto box = page_layout::page_cell_box(h.app.engine, h.app.page_layout.get(), 0, 0);
  ASSERT_TRUE(box.has_value());
  std::vector<std::pair<float, std::string>> lines;
  for (const PaintedShape& s : shapes) {
    if (s.kind != PaintedShape::Kind::Text || s.text.empty() || s.points.empty()) continue;
    if (s.points.front().x < box->cell.left || s.points.front().x >= box->cell.right) continue;
    if (s.points.front().y < box->cell.top || s.points.front().y > box->cell.bottom) continue;
    lines.emplace_back(s.points.front().y, s.text);
    EXPECT_LE(s.points.front().x + s.width, box->cell.right) << s.text << " runs past the cell";
  }
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> texts;
  for (auto& [y, text] : lines) texts.push_back(std::move(text));
  EXPECT_EQ(texts, (std::vector<std::string>{"\xE3\x82\xB7\xE3\x83\xA7", "\xE3\x83\x83\xE3\x83\x94",
                                             "\xE3\x83\xB3\xE3\x82\xB0", "\xE3\x82\xAB\xE3\x83\xBC",
                                             "\xE3\x83\x88"}));
}

TEST_F(PageLayoutViewTest, ZoomedFarOutOnlyTheFirstPagesShowCellsAndTheRestArePlainPaper) {
  run("cell.set", R"({"cell":"A1","input":"x"})");
  run("view.pageLayout", "{}");
  run("view.zoom", R"({"percent":10})");
  h.app.sheet_view.grid_area = Rect{0, 30, 3200, 2000};  // a large window
  for (int i = 0; i < 12; ++i) paint();  // the pages are laid out further step by step
  const std::vector<PaintedShape> shapes = paint();
  page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app.page_layout);
  ASSERT_TRUE(s.frame != nullptr);
  const double x1 = (s.paper.right - s.origin_x) / s.zoom, y1 = (s.paper.bottom - s.origin_y) / s.zoom;
  const auto [pr0, pr1, pc0, pc1] = s.frame->geometry().visible_pages(0, 0, x1, y1);
  const std::size_t visible = (pr1 - pr0 + 1) * (pc1 - pc0 + 1);
  ASSERT_GT(visible, 96u);
  EXPECT_EQ(s.painted.pages + s.painted.blank_pages, 96u);
  // Every visible page is paper with its shadow: one white page rectangle each.
  const view::PageLayoutGeometry& g = s.frame->geometry();
  const auto whites = std::count_if(shapes.begin(), shapes.end(), [&](const PaintedShape& sh) {
    return sh.kind == PaintedShape::Kind::Rect && sh.color == view::kWhite &&
           std::abs(sh.rect.width() - static_cast<float>(g.page_width()) * s.zoom) < 0.5f &&
           std::abs(sh.rect.height() - static_cast<float>(g.page_height()) * s.zoom) < 0.5f;
  });
  EXPECT_EQ(static_cast<std::size_t>(whites), visible);
}

TEST(HeaderSectionsTest, StoredTextSplitsIntoSectionsAndTypedAmpersandsStayText) {
  using page_layout::join_header_sections;
  using page_layout::split_header_sections;
  EXPECT_EQ(split_header_sections("&LLeft&CMiddle&RRight"), (std::array<std::string, 3>{"Left", "Middle", "Right"}));
  EXPECT_EQ(split_header_sections("Page &P"), (std::array<std::string, 3>{"", "Page &P", ""}));
  EXPECT_EQ(split_header_sections("&LR&&D"), (std::array<std::string, 3>{"R&&D", "", ""}));
  // "R&D" typed prints as "R&D": the ampersand before a field letter is stored doubled.
  EXPECT_EQ(join_header_sections({"R&D", "Page &[Page]", ""}), "&LR&&D&CPage &P");
  EXPECT_EQ(join_header_sections({"", "", ""}), "");
}

TEST_F(PageLayoutViewTest, TheHeaderIsEditedInPlaceAndStoredOnceWithItsCodes) {
  page_layout::PageLayoutState& s = pages_of_one_cell();
  ASSERT_TRUE(s.frame != nullptr);
  const view::PageLayoutGeometry& g = s.frame->geometry();
  const view::SheetRect page = g.page_rect(0, 0);
  const view::SheetRect inner = g.printable_rect(0, 0);
  // A press in the header band's left part.
  const float y = s.origin_y + static_cast<float>(page.y + (inner.y - page.y) / 2) * s.zoom;
  const float x = s.origin_x + static_cast<float>(inner.x + 10) * s.zoom;
  ASSERT_TRUE(g.header_footer_at((x - s.origin_x) / s.zoom, (y - s.origin_y) / s.zoom).has_value());
  press(x, y, true);
  press(x, y, false);
  ASSERT_TRUE(s.header_editor.has_value());
  EXPECT_FALSE(s.header_editor->footer);
  EXPECT_EQ(s.header_editor->section, 0);
  const std::size_t undo_before = h.app.engine.active_document()->undo.size();
  type("R&D");
  key(Key::Tab);
  type("Page &[Page]");
  // The typing went into the editor, not into a cell.
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());
  const std::vector<PaintedShape> editing = paint();
  EXPECT_FALSE(texts(editing, "R&D").empty());
  // A click elsewhere on the page stores the band.
  const float cells_y = s.origin_y + static_cast<float>(inner.y + 20) * s.zoom;
  press(x, cells_y, true);
  press(x, cells_y, false);
  EXPECT_FALSE(s.header_editor.has_value());
  EXPECT_EQ(sheet().print.header, "&LR&&D&CPage &P");
  EXPECT_EQ(h.app.engine.active_document()->undo.size(), undo_before + 1);
  // Printed as typed, with the page number.
  const std::vector<PaintedShape> shapes = paint();
  EXPECT_EQ(texts(shapes, "R&D").size(), 1u);
  EXPECT_EQ(texts(shapes, "Page 1").size(), 1u);
  // Escape drops what was typed.
  press(x, y, true);
  press(x, y, false);
  ASSERT_TRUE(s.header_editor.has_value());
  type(" more");
  key(Key::Escape);
  EXPECT_FALSE(s.header_editor.has_value());
  EXPECT_EQ(sheet().print.header, "&LR&&D&CPage &P");
}

TEST_F(PageLayoutViewTest, ARefusedHeaderStoreKeepsTheEditorAndItsText) {
  run("home.insertSheet", R"({"name":"Notes"})");
  run("sheet.activate", R"({"sheet":1})");
  run("view.pageLayout", "{}");
  paint();
  page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app.page_layout);
  ASSERT_TRUE(s.frame != nullptr);
  const view::PageLayoutGeometry& g = s.frame->geometry();
  const view::SheetRect page = g.page_rect(0, 0);
  const view::SheetRect inner = g.printable_rect(0, 0);
  const float y = s.origin_y + static_cast<float>(page.y + (inner.y - page.y) / 2) * s.zoom;
  const float x = s.origin_x + static_cast<float>(inner.x + 10) * s.zoom;
  press(x, y, true);
  press(x, y, false);
  ASSERT_TRUE(s.header_editor.has_value());
  type("Draft");
  // The edited sheet goes away under the editor: the store is refused.
  run("sheet.activate", R"({"sheet":0})");
  run("home.deleteSheet", R"({"sheet":"Notes"})");
  // A click elsewhere stores the band (what the view does on such a click): refused.
  EXPECT_FALSE(page_layout::store_header_editor(grid_parts_of(h.app)));
  ASSERT_TRUE(s.header_editor.has_value());
  EXPECT_EQ(s.header_editor->text[0], "Draft");
  ASSERT_TRUE(h.app.messages.notice.has_value());
  EXPECT_NE(h.app.messages.notice->text.find("The header or footer could not be stored"), std::string::npos);
  key(Key::Escape);
  EXPECT_FALSE(s.header_editor.has_value());
}


TEST_F(PageLayoutViewTest, EachPageEditsTheTextsItPrintsByItsKind) {
  run("cell.set", R"({"cell":"A1","input":"First"})");
  run("cell.set", R"({"cell":"A120","input":"Second"})");
  run("pageLayout.headerFooter", R"({"header":"&CAll","differentFirst":true,"differentOddEven":true})");
  run("view.pageLayout", "{}");
  paint();
  page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app.page_layout);
  ASSERT_TRUE(s.frame != nullptr);
  ASSERT_TRUE(s.frame->geometry().page_number(1, 0).has_value());
  // (page row, the kind's key, the centre text it opens with)
  const struct {
    std::size_t page_row;
    bool footer;
    std::string_view key;
    std::string_view opened;
  } cases[] = {{0, false, "firstHeader", ""}, {1, false, "evenHeader", ""}, {1, true, "evenFooter", ""}};
  for (const auto& c : cases) {
    ASSERT_TRUE(page_layout::open_header_editor(grid_parts_of(h.app), c.footer, 1, c.page_row, 0));
    ASSERT_TRUE(s.header_editor.has_value());
    EXPECT_EQ(page_layout::header_footer_key(s.header_editor->kind, s.header_editor->footer), c.key);
    EXPECT_EQ(s.header_editor->text[1], c.opened);
    type("Mine");
    EXPECT_TRUE(page_layout::store_header_editor(grid_parts_of(h.app)));
  }
  EXPECT_EQ(sheet().print.first_header, "&CMine");
  EXPECT_EQ(sheet().print.even_header, "&CMine");
  EXPECT_EQ(sheet().print.even_footer, "&CMine");
  EXPECT_EQ(sheet().print.header, "&CAll");  // the odd pages' text is untouched
}

TEST_F(PageLayoutViewTest, TheCaretMovesByCharactersAndTagsGoInAtIt) {
  run("view.pageLayout", "{}");
  paint();
  page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app.page_layout);
  ASSERT_TRUE(page_layout::open_header_editor(grid_parts_of(h.app), false, 0, 0, 0));
  type("a\xC3\xA9" "b");  // a, e acute (two bytes), b
  key(Key::ArrowLeft);
  key(Key::ArrowLeft);
  EXPECT_EQ(s.header_editor->caret, 1u);  // before the two-byte letter, never inside it
  page_layout::insert_header_element(grid_parts_of(h.app), "&[Page]");
  EXPECT_EQ(s.header_editor->text[0], "a&[Page]\xC3\xA9" "b");
  key(Key::Delete);
  EXPECT_EQ(s.header_editor->text[0], "a&[Page]b");
  key(Key::Home);
  key(Key::Backspace);  // nothing before the start
  key(Key::End);
  key(Key::Backspace);
  EXPECT_EQ(s.header_editor->text[0], "a&[Page]");
  // Tab moves to the next section with the caret at its end.
  key(Key::Tab);
  EXPECT_EQ(s.header_editor->section, 1);
  EXPECT_TRUE(page_layout::store_header_editor(grid_parts_of(h.app)));
  EXPECT_EQ(sheet().print.header, "&La&P");
  // Opening and storing without typing sends nothing.
  const std::uint64_t revision = h.app.engine.active_document()->revision;
  ASSERT_TRUE(page_layout::open_header_editor(grid_parts_of(h.app), true, 1, 0, 0));
  EXPECT_TRUE(page_layout::store_header_editor(grid_parts_of(h.app)));
  EXPECT_EQ(h.app.engine.active_document()->revision, revision);
}

// The keys over a section with codes: the codes stay hidden and in place,
// a field goes with one Backspace, a typed "&" is text, and the caret is
// drawn where the shown text puts it.
TEST_F(PageLayoutViewTest, TheEditorHidesASectionsCodesAndItsKeysTakeFieldsWhole) {
  page_layout::PageLayoutState& s = pages_of_one_cell();
  run("pageLayout.headerFooter", R"({"header":"&C&B&24Big &P"})");
  ASSERT_TRUE(page_layout::open_header_editor(grid_parts_of(h.app), false, 1, 0, 0));
  EXPECT_EQ(s.header_editor->text[1], "&B&24Big &[Page]");
  key(Key::Backspace);  // the page number's field, whole
  type("R&B");
  key(Key::Home);
  key(Key::Delete);  // the "B" of "Big", not a code
  key(Key::ArrowRight);
  const std::vector<PaintedShape> editing = paint();
  const std::vector<const PaintedShape*> shown = texts(editing, "ig R&B");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0]->font.bold);
  EXPECT_NEAR(shown[0]->font.size, 24 * s.zoom / 0.75f, 0.01f);
  EXPECT_TRUE(texts(editing, "&B&24ig R&&B").empty());
  // The caret stands after the shown "i": one black upright line there.
  const view::TextMeasure& m = measure;
  const float after_i = shown[0]->points.front().x + m.advance("i", shown[0]->font) + 0.5f;
  const auto caret = std::count_if(editing.begin(), editing.end(), [&](const PaintedShape& c) {
    return c.kind == PaintedShape::Kind::Line && c.color == view::kBlack && c.points.size() == 2 &&
           std::abs(c.points[0].x - after_i) < 0.01f && std::abs(c.points[1].x - after_i) < 0.01f;
  });
  EXPECT_EQ(caret, 1);
  EXPECT_TRUE(page_layout::store_header_editor(grid_parts_of(h.app)));
  EXPECT_EQ(sheet().print.header, "&C&B&24ig R&&B");
  // Emptied of all it shows, the section is stored empty: its codes alone print nothing.
  ASSERT_TRUE(page_layout::open_header_editor(grid_parts_of(h.app), false, 1, 0, 0));
  for (int i = 0; i < 6; ++i) key(Key::Backspace);
  EXPECT_EQ(s.header_editor->text[1], "&B&24");
  EXPECT_TRUE(page_layout::store_header_editor(grid_parts_of(h.app)));
  EXPECT_EQ(sheet().print.header, "");
}

TEST(HeaderEditorStops, TheNearestStopWinsAndNoStopsGiveTheEnd) {
  // Two lines: offsets 0, 1, 3 on the first (y 20), 4, 6 on the second (y 34).
  const std::vector<page_layout::CaretStop> stops = {{0, 10.0f, 20}, {1, 16.0f, 20}, {3, 25.0f, 20}, {4, 10.0f, 34},
                                                     {6, 30.0f, 34}};
  const struct {
    float x, y;
    std::size_t want;
  } cases[] = {{0, 20, 0},  {12.9f, 20, 0}, {13.1f, 20, 1}, {21, 20, 3},  {400, 20, 3},
               {0, 33, 4},  {28, 40, 6},    {28, 26.9f, 3}, {28, 27.1f, 6}, {12.9f, -50, 0}};
  for (const auto& c : cases) EXPECT_EQ(page_layout::nearest_stop(stops, c.x, c.y, 99), c.want) << c.x << "," << c.y;
  EXPECT_EQ(page_layout::nearest_stop({}, 5.0f, 0.0f, 7), 7u);
  // Up and Down: the nearest stop on the line above or below; none there keeps the caret.
  const struct {
    std::size_t caret;
    bool up;
    std::size_t want;
  } moves[] = {{3, false, 6}, {1, false, 4}, {6, true, 3}, {4, true, 0}, {0, true, 0}, {6, false, 6}, {5, true, 5}};
  for (const auto& m : moves) EXPECT_EQ(page_layout::caret_on_next_line(stops, m.caret, m.up), m.want) << m.caret << m.up;
}

TEST_F(PageLayoutViewTest, EnterStartsANewLineInTheHeaderEditorAndTheStoredTextKeepsIt) {
  page_layout::PageLayoutState& s = pages_of_one_cell();
  ASSERT_TRUE(page_layout::open_header_editor(grid_parts_of(h.app), false, 0, 0, 0));
  type("Quarterly");
  key(Key::Enter);
  type("Report");
  ASSERT_TRUE(s.header_editor.has_value()) << "Enter does not close the editor";
  EXPECT_EQ(s.header_editor->text[0], "Quarterly\nReport");
  // Drawn as two lines in one growing box, the second 1.2 times the font size lower.
  const std::vector<PaintedShape> editing = paint();
  const std::vector<const PaintedShape*> first = texts(editing, "Quarterly");
  const std::vector<const PaintedShape*> second = texts(editing, "Report");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NEAR(second.front()->points.front().y - first.front()->points.front().y, 1.2f * 10.0f * s.zoom / 0.75f, 0.01f);
  EXPECT_NEAR(second.front()->points.front().x, first.front()->points.front().x, 0.01f) << "both left-aligned";
  const view::RectF box = s.header_editor->boxes[0];
  EXPECT_LT(box.top, first.front()->points.front().y);
  EXPECT_GT(box.bottom, second.front()->points.front().y);
  // A click on the second line puts the caret there; typing goes in at it.
  const view::PointF on_second{second.front()->points.front().x + 1, second.front()->points.front().y - 3};
  press(on_second.x, on_second.y, true);
  press(on_second.x, on_second.y, false);
  EXPECT_EQ(s.header_editor->caret, std::string("Quarterly\n").size());
  type("Q1 ");
  EXPECT_EQ(s.header_editor->text[0], "Quarterly\nQ1 Report");
  // Up goes to the first line and Down back to the second, under the same place.
  paint();
  key(Key::ArrowUp);
  EXPECT_LT(s.header_editor->caret, std::string("Quarterly").size() + 1);
  key(Key::ArrowDown);
  EXPECT_EQ(s.header_editor->caret, std::string("Quarterly\nQ1 ").size());
  // Stored with the break, and printed as two lines.
  EXPECT_TRUE(page_layout::store_header_editor(grid_parts_of(h.app)));
  EXPECT_EQ(sheet().print.header, "&LQuarterly\nQ1 Report");
  const std::vector<PaintedShape> printed = paint();
  EXPECT_EQ(texts(printed, "Quarterly").size(), 1u);
  EXPECT_EQ(texts(printed, "Q1 Report").size(), 1u);
  // Opened again, the editor shows the two lines; Backspace at the second's start joins them.
  ASSERT_TRUE(page_layout::open_header_editor(grid_parts_of(h.app), false, 0, 0, 0));
  EXPECT_EQ(s.header_editor->text[0], "Quarterly\nQ1 Report");
  key(Key::Home);
  for (int i = 0; i < 10; ++i) key(Key::ArrowRight);
  key(Key::Backspace);
  EXPECT_EQ(s.header_editor->text[0], "QuarterlyQ1 Report");
  key(Key::Escape);
  EXPECT_EQ(sheet().print.header, "&LQuarterly\nQ1 Report");
}

// A footer's box is its section of the band; lines past what the band holds push its top up.
TEST_F(PageLayoutViewTest, AFootersNewLineGrowsItsBoxUpwards) {
  page_layout::PageLayoutState& s = pages_of_one_cell();
  ASSERT_TRUE(page_layout::open_header_editor(grid_parts_of(h.app), true, 2, 0, 0));
  type("One");
  const std::vector<PaintedShape> single = paint();
  ASSERT_EQ(texts(single, "One").size(), 1u);
  const float alone = texts(single, "One").front()->points.front().y;
  const view::RectF before = s.header_editor->boxes[2];
  // Two lines fit in the band: the box stays.
  key(Key::Enter);
  type("Two");
  paint();
  EXPECT_NEAR(s.header_editor->boxes[2].top, before.top, 0.01f);
  EXPECT_NEAR(s.header_editor->boxes[2].bottom, before.bottom, 0.01f);
  for (const char* more : {"Three", "Four", "Five", "Six"}) {
    key(Key::Enter);
    type(more);
  }
  const std::vector<PaintedShape> six = paint();
  ASSERT_EQ(texts(six, "One").size(), 1u);
  ASSERT_EQ(texts(six, "Six").size(), 1u);
  // Its bottom stays on the page's edge, its top goes up and the lines with it.
  EXPECT_NEAR(s.header_editor->boxes[2].bottom, before.bottom, 0.01f);
  EXPECT_LT(s.header_editor->boxes[2].top, before.top);
  EXPECT_LT(texts(six, "One").front()->points.front().y, alone);
  EXPECT_LT(texts(six, "Six").front()->points.front().y, s.header_editor->boxes[2].bottom);
  EXPECT_TRUE(page_layout::store_header_editor(grid_parts_of(h.app)));
  EXPECT_EQ(sheet().print.footer, "&ROne\nTwo\nThree\nFour\nFive\nSix");
}

// The editor's three boxes are the band's sections, and each section's text
// is written in the style its own codes give it, while edited (the codes
// hidden) and as shown.
TEST_F(PageLayoutViewTest, TheEditorsBoxesAreTheBandsSectionsAndEachWritesInItsOwnCodesStyle) {
  page_layout::PageLayoutState& s = pages_of_one_cell();
  ASSERT_TRUE(s.painted.first_page.has_value() && s.painted.first_printable.has_value());
  const view::RectF page = *s.painted.first_page, inner = *s.painted.first_printable;
  run("pageLayout.headerFooter", R"({"header":"&C&B&18Bi&R&\"Georgia,Italic\"&Usigned"})");
  ASSERT_TRUE(page_layout::open_header_editor(grid_parts_of(h.app), false, 1, 0, 0));
  type("g");
  const std::vector<PaintedShape> editing = paint();
  EXPECT_TRUE(texts(editing, "&B&18Big").empty()) << "the codes are shown";
  EXPECT_TRUE(texts(editing, "&\"Georgia,Italic\"&Usigned").empty()) << "the codes are shown";
  // Thirds of the printable width from the left margin, from the page's top
  // edge to its printable area, 3 points in at the top and the bottom.
  const float third = inner.width() / 3;
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const view::RectF& box = s.header_editor->boxes[i];
    EXPECT_NEAR(box.left, inner.left + third * static_cast<float>(i), 0.01f);
    EXPECT_NEAR(box.right, inner.left + third * static_cast<float>(i + 1), 0.01f);
    EXPECT_NEAR(box.top, page.top + 3, 0.01f);
    EXPECT_NEAR(box.bottom, inner.top - 3, 0.01f);
  }
  const float point = s.zoom / 0.75f;  // screen points per point of paper at print scale 100 %
  // The centre's codes make it bold at 18 points; the right's names its family, italic and underlined.
  const std::vector<const PaintedShape*> big = texts(editing, "Big");
  ASSERT_EQ(big.size(), 1u);
  EXPECT_TRUE(big[0]->font.bold);
  EXPECT_NEAR(big[0]->font.size, 18 * point, 0.01f);
  EXPECT_EQ(big[0]->font.family, "Calibri");
  const std::vector<const PaintedShape*> signed_ = texts(editing, "signed");
  ASSERT_EQ(signed_.size(), 1u);
  EXPECT_EQ(signed_[0]->font.family, "Georgia");
  EXPECT_TRUE(signed_[0]->font.italic);
  EXPECT_FALSE(signed_[0]->font.bold);
  EXPECT_NEAR(signed_[0]->font.size, 10 * point, 0.01f);
  // Written 3 points in from the right edge it aligns to, its first line 2 below the box's top.
  const view::RectF& right = s.header_editor->boxes[2];
  EXPECT_NEAR(signed_[0]->points.front().x + signed_[0]->width, right.right - 3, 0.01f);
  EXPECT_GT(signed_[0]->points.front().y, right.top + 2);
  EXPECT_LT(signed_[0]->points.front().y, right.top + 2 + signed_[0]->font.size * 1.2f);
  // The underline: a black rule under the text, as wide as it.
  const auto under = [&](const std::vector<PaintedShape>& shapes, const PaintedShape& text) {
    return std::count_if(shapes.begin(), shapes.end(), [&](const PaintedShape& r) {
      return r.kind == PaintedShape::Kind::Rect && r.color == view::kBlack && std::abs(r.rect.left - text.points.front().x) < 0.01f &&
             std::abs(r.rect.width() - text.width) < 0.01f && r.rect.top > text.points.front().y &&
             r.rect.top < text.points.front().y + text.font.size * 0.5f;
    });
  };
  EXPECT_EQ(under(editing, *signed_[0]), 1);
  EXPECT_EQ(under(editing, *big[0]), 0);
  // Stored with the codes where they stood, and shown on the band the same way.
  EXPECT_TRUE(page_layout::store_header_editor(grid_parts_of(h.app)));
  EXPECT_EQ(sheet().print.header, "&C&B&18Big&R&\"Georgia,Italic\"&Usigned");
  const std::vector<PaintedShape> shown = paint();
  const std::vector<const PaintedShape*> big_shown = texts(shown, "Big"), signed_shown = texts(shown, "signed");
  ASSERT_EQ(big_shown.size(), 1u);
  ASSERT_EQ(signed_shown.size(), 1u);
  EXPECT_TRUE(big_shown[0]->font.bold);
  EXPECT_NEAR(big_shown[0]->font.size, 18 * point, 0.01f);
  EXPECT_EQ(signed_shown[0]->font.family, "Georgia");
  EXPECT_TRUE(signed_shown[0]->font.italic);
  EXPECT_EQ(under(shown, *signed_shown[0]), 1);
  EXPECT_EQ(under(shown, *big_shown[0]), 0);
}

TEST(PageMargins, APointerGivesAMarginHeldInsideThePaperAndItsNeighbours) {
  using page_layout::MarginKind;
  using page_layout::margin_from_pointer;
  const std::array<float, 6> letter = {0.7f, 0.7f, 0.75f, 0.75f, 0.3f, 0.3f};
  // (kind, pointer in points from the page's left or top edge, paper extent, the margin in inches)
  const struct {
    MarginKind kind;
    double position, extent;
    float want;
  } cases[] = {
      {MarginKind::Left, 72, 612, 1.0f},
      {MarginKind::Left, 700, 612, 7.3f},     // past the right edge: half an inch stays before the right margin
      {MarginKind::Left, -20, 612, 0.0f},
      {MarginKind::Right, 612 - 144, 612, 2.0f},  // counted from the far edge
      {MarginKind::Top, 5, 792, 0.3f},        // not above the header
      {MarginKind::Header, 200, 792, 0.75f},  // not below the top margin
      {MarginKind::Footer, 792 - 100, 792, 0.75f},
      {MarginKind::Bottom, 792 - 10, 792, 0.3f},
      {MarginKind::Left, 72 * 1.234, 612, 1.23f},  // two decimals
  };
  for (const auto& c : cases) {
    const std::optional<float> got = margin_from_pointer(c.kind, c.position, c.extent, letter);
    ASSERT_TRUE(got.has_value()) << static_cast<int>(c.kind) << " " << c.position;
    EXPECT_NEAR(*got, c.want, 1e-5f) << static_cast<int>(c.kind) << " " << c.position;
  }
  EXPECT_FALSE(margin_from_pointer(MarginKind::Left, std::nan(""), 612, letter).has_value());
  EXPECT_FALSE(margin_from_pointer(MarginKind::Left, 10, 0, letter).has_value());
  EXPECT_EQ(page_layout::margin_tip(MarginKind::Left, 0.7f, false), "Left Margin: 0.70 in");
  EXPECT_EQ(page_layout::margin_tip(MarginKind::Left, 0.7f, true), "Left Margin: 1.78 cm");
  EXPECT_EQ(page_layout::margin_tip(MarginKind::Footer, 0.3f, false), "Footer Margin: 0.30 in");
}

TEST_F(PageLayoutViewTest, TheHeaderMarginIsDraggedOnTheVerticalRulerAndStopsAtTheTopMargin) {
  page_layout::PageLayoutState& s = pages_of_one_cell();
  ASSERT_TRUE(s.frame != nullptr);
  const float inch = screen_inch();
  const float page_top = s.origin_y + static_cast<float>(s.frame->geometry().page_rect(0, 0).y) * s.zoom;
  const float header_y = page_top + 0.3f * inch;
  const float ruler_x = (s.left_ruler.left + s.left_ruler.right) / 2;
  const std::size_t undo_before = h.app.engine.active_document()->undo.size();
  press(ruler_x, header_y, true);
  ASSERT_TRUE(s.drag.has_value());
  EXPECT_EQ(s.drag->margin, 4);  // the header margin, not the top one 0.45 inch below
  for (int i = 1; i <= 10; ++i) move(ruler_x, header_y + inch * 0.1f * static_cast<float>(i));
  // A full inch down would pass the top margin: it stops there.
  EXPECT_NEAR(s.drag->now[4], 0.75f, 1e-5f);
  // The tooltip beside the pointer says so.
  const std::vector<PaintedShape> shapes = paint();
  EXPECT_FALSE(texts(shapes, "Header Margin: 0.75 in").empty());
  move(ruler_x, header_y + inch * 0.2f);
  press(ruler_x, header_y + inch * 0.2f, false);
  EXPECT_EQ(h.app.engine.active_document()->undo.size(), undo_before + 1);
  EXPECT_NEAR(sheet().print.margins[4], 0.5f, 1e-5f);
}

TEST_F(PageLayoutViewTest, TheDeskThePagesShadowsAndTheRulersTakeEachPalettesColours) {
  const struct {
    bool dark;
    view::Rgba desk, shadow, ruler, page, printable, ticks, numbers, border;
  } palettes[] = {
      {false, {222, 222, 222, 255}, {0, 0, 0, 40}, {243, 243, 243, 255}, {225, 225, 225, 255}, {248, 248, 248, 255},
       {40, 40, 40, 153}, {66, 66, 66, 255}, {214, 214, 214, 255}},
      {true, {58, 58, 58, 255}, {0, 0, 0, 90}, {41, 41, 41, 255}, {69, 69, 69, 255}, {48, 48, 48, 255},
       {122, 122, 122, 153}, {204, 204, 204, 255}, {69, 69, 69, 255}},
  };
  run("cell.set", R"({"cell":"A1","input":"x"})");
  run("view.pageLayout", "{}");
  for (const auto& c : palettes) {
    h.app.ui_state.dark = c.dark;
    h.app.ui_state.system_theme = false;
    const std::vector<PaintedShape> shapes = paint();
    const page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app.page_layout);
    ASSERT_TRUE(s.frame != nullptr);
    auto rect_of = [&](const view::SheetRect& r) {
      const float l = s.origin_x + static_cast<float>(r.x) * s.zoom, t = s.origin_y + static_cast<float>(r.y) * s.zoom;
      return view::RectF{l, t, l + static_cast<float>(r.width) * s.zoom, t + static_cast<float>(r.height) * s.zoom};
    };
    const view::RectF page = rect_of(s.frame->geometry().page_rect(0, 0));
    const view::RectF inner = rect_of(s.frame->geometry().printable_rect(0, 0));
    auto has = [&](PaintedShape::Kind kind, view::Rgba colour, auto&& where) {
      return std::any_of(shapes.begin(), shapes.end(),
                         [&](const PaintedShape& p) { return p.kind == kind && p.color == colour && where(p); });
    };
    auto near = [](float a, float b) { return std::abs(a - b) < 0.01f; };
    // The desk under everything.
    EXPECT_TRUE(has(PaintedShape::Kind::Rect, c.desk, [&](const PaintedShape& p) { return p.rect == last->view_rect; }))
        << c.dark;
    // The page's shadow 1.5 to the right and 2 down, then the white page, no edge drawn round it.
    EXPECT_TRUE(has(PaintedShape::Kind::Rect, c.shadow, [&](const PaintedShape& p) {
      return near(p.rect.left, page.left + 1.5f) && near(p.rect.top, page.top + 2) && near(p.rect.right, page.right + 1.5f);
    })) << c.dark;
    EXPECT_FALSE(has(PaintedShape::Kind::Rect, view::Rgba{200, 200, 200, 255}, [](const PaintedShape&) { return true; }));
    EXPECT_FALSE(has(PaintedShape::Kind::Rect, view::Rgba{170, 170, 170, 255}, [](const PaintedShape&) { return true; }));
    // The top ruler: its ground, the page's span, the printable span between the margins.
    EXPECT_TRUE(has(PaintedShape::Kind::Rect, c.ruler, [&](const PaintedShape& p) { return p.rect == s.top_ruler; }))
        << c.dark;
    EXPECT_TRUE(has(PaintedShape::Kind::Rect, c.page, [&](const PaintedShape& p) {
      return near(p.rect.left, page.left) && near(p.rect.right, page.right) && near(p.rect.top, s.top_ruler.top + 2);
    })) << c.dark;
    EXPECT_TRUE(has(PaintedShape::Kind::Rect, c.printable, [&](const PaintedShape& p) {
      return near(p.rect.left, inner.left) && near(p.rect.right, inner.right) && near(p.rect.top, s.top_ruler.top + 2);
    })) << c.dark;
    // The first tick stands on the left margin, in the ink at 60 %; the numbers in the ink.
    EXPECT_TRUE(has(PaintedShape::Kind::Line, c.ticks, [&](const PaintedShape& p) {
      return near(p.points[0].x, inner.left) && p.points[0].y < s.top_ruler.bottom;
    })) << c.dark;
    EXPECT_TRUE(has(PaintedShape::Kind::Text, c.numbers, [&](const PaintedShape& p) {
      return p.text == "1" && p.points.front().y <= s.top_ruler.bottom;
    })) << c.dark;
    // The border under the top ruler and beside the side ruler.
    EXPECT_TRUE(has(PaintedShape::Kind::Line, c.border, [&](const PaintedShape& p) {
      return near(p.points[0].y, last->view_rect.top + 17.5f) && near(p.points[1].y, last->view_rect.top + 17.5f);
    })) << c.dark;
    EXPECT_TRUE(has(PaintedShape::Kind::Line, c.border, [&](const PaintedShape& p) {
      return near(p.points[0].x, s.left_ruler.right - 0.5f) && near(p.points[0].x, p.points[1].x);
    })) << c.dark;
  }
}

TEST_F(PageLayoutViewTest, OnARightToLeftSheetTheVerticalRulerStandsRightAndTheInchesCountFromTheRightMargin) {
  run("cell.set", R"({"cell":"A1","input":"x"})");
  run("view.rightToLeft", R"({"on":true})");
  run("view.pageLayout", "{}");
  const std::vector<PaintedShape> shapes = paint();
  page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app.page_layout);
  ASSERT_TRUE(s.frame != nullptr);
  EXPECT_GE(s.left_ruler.left, s.paper.right);
  EXPECT_GE(s.row_headings.left, s.paper.right - 0.5f);
  const view::SheetRect page = s.frame->geometry().page_rect(0, 0);
  const float inch = screen_inch();
  const float page_right = s.origin_x + static_cast<float>(page.x + page.width) * s.zoom;
  // The "1" of the first page's ruler stands an inch in from the right margin.
  const float margin_right = page_right - inch * sheet().print.margins[1];
  bool found = false;
  for (const PaintedShape* t : texts(shapes, "1")) {
    if (t->points.front().y > s.top_ruler.bottom) continue;
    const float centre = t->points.front().x + t->width / 2;
    if (std::abs(centre - (margin_right - inch)) < 1.0f) found = true;
  }
  EXPECT_TRUE(found);
}


TEST_F(PageLayoutViewTest, AFormulaBeingTypedFramesItsReferencesOnThePagesInTheirColours) {
  run("view.pageLayout", "{}");
  paint();
  run("selection.set", R"({"cell":"C10"})");
  h.app.begin_cell_edit(std::string("=B2+D4:E5+Other!A1+B2"), false);
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  const std::vector<PaintedShape> shapes = paint();
  // The frame of each reference: its colour's rectangles, spanning the cells' boxes on the page
  // (the 4-point squares on its corners aside).
  std::size_t corners = 0;
  auto framed = [&](std::uint8_t colour_index) {
    const std::uint32_t c = reference_colour(colour_index);
    std::optional<view::RectF> box;
    for (const PaintedShape& sh : shapes) {
      if (sh.kind != PaintedShape::Kind::Rect || sh.color.a != 255 || sh.color.r != (c >> 24) ||
          sh.color.g != ((c >> 16) & 0xFF) || sh.color.b != ((c >> 8) & 0xFF))
        continue;
      if (std::abs(sh.rect.width() - 4) < 0.01f && std::abs(sh.rect.height() - 4) < 0.01f) {
        ++corners;
        continue;
      }
      box = box ? view::RectF{std::min(box->left, sh.rect.left), std::min(box->top, sh.rect.top),
                              std::max(box->right, sh.rect.right), std::max(box->bottom, sh.rect.bottom)}
                : sh.rect;
    }
    return box;
  };
  const std::optional<page_layout::PageCellBox> b2 =
      page_layout::page_cell_box(h.app.engine, h.app.page_layout.get(), 1, 1);
  const std::optional<page_layout::PageCellBox> d4 =
      page_layout::page_cell_box(h.app.engine, h.app.page_layout.get(), 3, 3);
  const std::optional<page_layout::PageCellBox> e5 =
      page_layout::page_cell_box(h.app.engine, h.app.page_layout.get(), 4, 4);
  ASSERT_TRUE(b2 && d4 && e5);
  const std::optional<view::RectF> first = framed(0), second = framed(1), other = framed(2);
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  EXPECT_NEAR(first->left, b2->cell.left, 0.01f);
  EXPECT_NEAR(first->bottom, b2->cell.bottom, 0.01f);
  EXPECT_NEAR(second->left, d4->cell.left, 0.01f);
  EXPECT_NEAR(second->right, e5->cell.right, 0.01f);
  EXPECT_NEAR(second->bottom, e5->cell.bottom, 0.01f);
  // Another sheet's cell is not on these pages.
  EXPECT_FALSE(other.has_value());
  EXPECT_EQ(corners, 12u);  // B2 framed twice, D4:E5 once
}


TEST_F(PageLayoutViewTest, ArrowKeysPointingWhileAFormulaIsTypedFrameThePointedCellsOnEveryPageTheyReach) {
  page_layout::PageLayoutState& s = pages_of_one_cell();
  ASSERT_FALSE(s.blocks.empty());
  // The last row of the first page, and the cell two rows above it.
  const std::uint32_t last = s.blocks.front().last_row;
  run("selection.set", R"({"cell":")" + core::CellRef{last - 2, 2}.to_a1() + R"("})");
  type("=SUM(");
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  // Down three times: the reference moves onto the next page down, where the frame is drawn.
  for (int i = 0; i < 3; ++i) key(Key::ArrowDown);
  const std::string below = core::CellRef{last + 1, 2}.to_a1();
  EXPECT_EQ(h.app.editing.cell_editor->text, "=SUM(" + below);
  const auto frame_boxes = [&](const std::vector<PaintedShape>& shapes) {
    const std::uint32_t c = reference_colour(0);
    std::vector<view::RectF> out;  // the shades, one for each page the range reaches
    for (const PaintedShape& sh : shapes)
      if (sh.kind == PaintedShape::Kind::Rect && sh.color == view::Rgba{static_cast<std::uint8_t>(c >> 24),
                                                                         static_cast<std::uint8_t>(c >> 16),
                                                                         static_cast<std::uint8_t>(c >> 8), kReferenceShade})
        out.push_back(sh.rect.intersect(sh.clip));
    return out;
  };
  std::vector<view::RectF> boxes = frame_boxes(paint());
  const std::optional<page_layout::PageCellBox> next =
      page_layout::page_cell_box(h.app.engine, h.app.page_layout.get(), last + 1, 2);
  ASSERT_TRUE(next.has_value());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NEAR(boxes[0].left, next->cell.left, 0.01f);
  EXPECT_NEAR(boxes[0].top, next->cell.top, 0.01f);
  EXPECT_NEAR(boxes[0].bottom, next->cell.bottom, 0.01f);
  // Shift+Up twice stretches the range back across the page break: framed on both pages, cut at each.
  const Modifiers shift{false, false, true, false, false};
  key(Key::ArrowUp, shift);
  key(Key::ArrowUp, shift);
  const std::string up_two = core::CellRef{last - 1, 2}.to_a1();
  EXPECT_EQ(h.app.editing.cell_editor->text, "=SUM(" + up_two + ":" + below);
  boxes = frame_boxes(paint());
  ASSERT_EQ(boxes.size(), 2u);
  const std::optional<page_layout::PageCellBox> above =
      page_layout::page_cell_box(h.app.engine, h.app.page_layout.get(), last - 1, 2);
  const std::optional<page_layout::PageCellBox> end =
      page_layout::page_cell_box(h.app.engine, h.app.page_layout.get(), last, 2);
  ASSERT_TRUE(above && end);
  EXPECT_NEAR(boxes[0].top, above->cell.top, 0.01f);
  EXPECT_NEAR(boxes[0].bottom, end->cell.bottom, 0.01f);
  EXPECT_NEAR(boxes[1].top, next->cell.top, 0.01f);
  EXPECT_NEAR(boxes[1].bottom, next->cell.bottom, 0.01f);
}

TEST_F(PageLayoutViewTest, RestingOnAnEmptyBandOutlinesItsSectionsAndInvitesAText) {
  run("cell.set", R"({"cell":"A1","input":"x"})");
  run("pageLayout.pageSetup", R"({"footer":"&CPage &P"})");
  run("view.pageLayout", "{}");
  run("view.zoom", R"({"percent":50})");  // the whole first page in view, footer and all
  EXPECT_TRUE(texts(paint(), "Add header").empty());
  page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app.page_layout);
  ASSERT_TRUE(s.frame != nullptr);
  const view::SheetRect page = s.frame->geometry().page_rect(0, 0);
  const view::SheetRect inner = s.frame->geometry().printable_rect(0, 0);
  const float x = s.origin_x + static_cast<float>(inner.x + inner.width / 2) * s.zoom;
  const float header_y = s.origin_y + static_cast<float>(page.y + (inner.y - page.y) / 2) * s.zoom;
  const float footer_y = s.origin_y + static_cast<float>(inner.y + inner.height + (page.y + page.height - inner.y - inner.height) / 2) * s.zoom;
  move(x, header_y);
  std::vector<PaintedShape> shapes = paint();
  EXPECT_EQ(texts(shapes, "Add header").size(), 1u);
  // Three section outlines in the band's grey.
  const auto outline_rects = [](const std::vector<PaintedShape>& list) {
    return std::count_if(list.begin(), list.end(), [](const PaintedShape& sh) {
      return sh.kind == PaintedShape::Kind::Rect && sh.color == view::Rgba{185, 185, 185, 255};
    });
  };
  EXPECT_EQ(outline_rects(shapes), 12);  // four sides of each of three sections
  // The footer has a text: it is outlined but not invited.
  ASSERT_LT(footer_y, s.paper.bottom);
  move(x, footer_y);
  shapes = paint();
  EXPECT_TRUE(texts(shapes, "Add header").empty());
  EXPECT_TRUE(texts(shapes, "Add footer").empty());
  EXPECT_EQ(outline_rects(shapes), 12);
  // Off the bands, nothing.
  move(x, (s.origin_y + static_cast<float>(inner.y) * s.zoom) + 40);
  EXPECT_EQ(outline_rects(paint()), 0);
}

}  // namespace
}  // namespace tabloom::gui

namespace tabloom::gui {
namespace {

TEST(PageRulerTicks, UnitsTicksAndNumbersFollowTheScaleAndTheLanguage) {
  using page_layout::RulerTick;
  using page_layout::ruler_scale;
  using page_layout::ruler_ticks;
  // 80 points to the inch: quarter inches, the half inch longer, every inch numbered.
  const page_layout::RulerScale inches = ruler_scale(80.0f, false);
  EXPECT_EQ(inches.subdivisions, 4);
  EXPECT_EQ(inches.label_step, 1);
  // Counted from the printable start: an unnumbered whole-unit tick there.
  EXPECT_EQ(ruler_ticks(inches, 170.0f),
            (std::vector<RulerTick>{{0, 6, 0}, {20, 2.5f, 0}, {40, 4, 0}, {60, 2.5f, 0}, {80, 0, 1}, {100, 2.5f, 0},
                                    {120, 4, 0}, {140, 2.5f, 0}, {160, 0, 2}}));
  // The same scale in centimetres: half centimetres, all ticks alike, every centimetre numbered.
  const page_layout::RulerScale cm = ruler_scale(80.0f, true);
  EXPECT_NEAR(cm.unit, 80.0f / 2.54f, 1e-4f);
  EXPECT_EQ(cm.subdivisions, 2);
  const std::vector<RulerTick> cm_ticks = ruler_ticks(cm, 70.0f);
  ASSERT_EQ(cm_ticks.size(), 5u);
  EXPECT_EQ(cm_ticks[0], (RulerTick{0, 6, 0}));
  EXPECT_NEAR(cm_ticks[1].offset, 80.0f / 2.54f / 2, 1e-3f);
  EXPECT_EQ(cm_ticks[1].length, 2.5f);
  EXPECT_EQ(cm_ticks[2].label, 1);
  EXPECT_EQ(cm_ticks[3].length, 2.5f);
  EXPECT_EQ(cm_ticks[4].label, 2);
  // Zoomed out: 10 points an inch keeps whole inches only, numbered every third (22 points apart at least).
  const page_layout::RulerScale far = ruler_scale(10.0f, false);
  EXPECT_EQ(far.label_step, 3);
  EXPECT_EQ(ruler_ticks(far, 35.0f), (std::vector<RulerTick>{{0, 6, 0}, {10, 6, 0}, {20, 6, 0}, {30, 0, 3}}));
  // Under two points a unit: the bands only.
  EXPECT_TRUE(ruler_ticks(ruler_scale(1.5f, false), 100.0f).empty());
  EXPECT_EQ(ruler_ticks(inches, 0.0f), (std::vector<RulerTick>{{0, 6, 0}}));
  EXPECT_TRUE(ruler_ticks(inches, -1.0f).empty());
  // A mark up to half a point past the printable end is drawn, one further is not.
  EXPECT_EQ(ruler_ticks(inches, 159.6f).back(), (RulerTick{160, 0, 2}));
  EXPECT_EQ(ruler_ticks(inches, 159.4f).back().offset, 140.0f);
  // Never more than 4,000 steps past the start.
  EXPECT_LE(ruler_ticks(ruler_scale(2.0f, false), 1.0e6f).size(), 4001u);
}

TEST_F(PageLayoutViewTest, TheRulersNumberCentimetresInAnotherLanguage) {
  run("cell.set", R"({"cell":"A1","input":"x"})");
  run("view.pageLayout", "{}");
  i18n::set_frame_language(i18n::Language::de);
  const std::vector<PaintedShape> shapes = paint();
  i18n::set_frame_language(i18n::Language::en);
  page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app.page_layout);
  ASSERT_TRUE(s.frame != nullptr);
  const view::SheetRect page = s.frame->geometry().page_rect(0, 0);
  const float page_left = s.origin_x + static_cast<float>(page.x) * s.zoom;
  const float per_inch = static_cast<float>(page.width) * s.zoom / 8.5f;  // Letter paper
  // Letter paper less its margins of 0.7 inch is 18.03 cm wide: the top
  // ruler of the first page numbers 1 to 18, each a centimetre from the left margin.
  const float margin_left = page_left + per_inch * h.app.engine.active_document()->workbook->active()->print.margins[0];
  for (const int k : {1, 10, 18}) {
    bool found = false;
    for (const PaintedShape* t : texts(shapes, std::to_string(k))) {
      if (t->points.front().y > s.top_ruler.bottom) continue;
      if (std::abs(t->points.front().x + t->width / 2 - (margin_left + per_inch * static_cast<float>(k) / 2.54f)) < 1.0f)
        found = true;
    }
    EXPECT_TRUE(found) << k;
  }
  bool past_the_margin = false;
  for (const PaintedShape* t : texts(shapes, "19")) past_the_margin = past_the_margin || t->points.front().y <= s.top_ruler.bottom;
  EXPECT_FALSE(past_the_margin);
  // In English the same ruler stops at 7 inches.
  const std::vector<PaintedShape> english = paint();
  bool inches_7 = false, inches_8 = false;
  for (const PaintedShape* t : texts(english, "7")) inches_7 = inches_7 || t->points.front().y <= s.top_ruler.bottom;
  for (const PaintedShape* t : texts(english, "8")) inches_8 = inches_8 || t->points.front().y <= s.top_ruler.bottom;
  EXPECT_TRUE(inches_7);
  EXPECT_FALSE(inches_8);
}

TEST_F(PageLayoutViewTest, DraggingAMarginReflowsThePagesLiveAndEscapeRestoresThem) {
  run("cell.set", R"({"cell":"A1","input":"first"})");
  run("cell.set", R"({"cell":"A120","input":"last"})");
  run("view.pageLayout", "{}");
  paint();
  page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app.page_layout);
  ASSERT_TRUE(s.frame != nullptr);
  const view::SheetRect inner = s.frame->geometry().printable_rect(0, 0);
  const std::uint32_t rows_before = s.blocks.front().last_row;
  const double top_before = inner.y;
  const float inch = screen_inch();
  const float top_y = s.origin_y + static_cast<float>(inner.y) * s.zoom;
  const float ruler_x = (s.left_ruler.left + s.left_ruler.right) / 2;
  const std::size_t undo_before = h.app.engine.active_document()->undo.size();
  const std::uint64_t commands_before = h.app.clock.engine_commands_run;
  // The top margin two inches further down: the first page holds fewer rows while the button is held.
  press(ruler_x, top_y, true);
  ASSERT_TRUE(s.drag.has_value());
  EXPECT_EQ(s.drag->margin, 2);
  for (int i = 1; i <= 20; ++i) move(ruler_x, top_y + inch * 0.1f * static_cast<float>(i));
  paint();
  ASSERT_TRUE(s.drag.has_value());
  EXPECT_NEAR(s.drag->now[2], 2.75f, 1e-5f);
  EXPECT_NEAR(s.frame->geometry().printable_rect(0, 0).y - top_before, 2.0 * inch / s.zoom, 0.5);
  const std::uint32_t rows_dragged = s.blocks.front().last_row;
  EXPECT_LT(rows_dragged, rows_before);
  EXPECT_EQ(s.drag->previews_built, 1u);
  paint();  // the same value lays nothing out again
  EXPECT_EQ(s.drag->previews_built, 1u);
  EXPECT_EQ(h.app.clock.engine_commands_run, commands_before);
  EXPECT_EQ(h.app.engine.active_document()->undo.size(), undo_before);
  // Escape: the pages as they were, nothing sent.
  key(Key::Escape);
  paint();
  EXPECT_FALSE(s.drag.has_value());
  EXPECT_EQ(s.blocks.front().last_row, rows_before);
  EXPECT_NEAR(s.frame->geometry().printable_rect(0, 0).y, top_before, 1e-6);
  press(ruler_x, top_y + inch * 2, false);
  EXPECT_EQ(h.app.engine.active_document()->undo.size(), undo_before);
  // The same drag released: one command, and the pages stay as the drag showed them.
  press(ruler_x, top_y, true);
  for (int i = 1; i <= 20; ++i) move(ruler_x, top_y + inch * 0.1f * static_cast<float>(i));
  paint();
  press(ruler_x, top_y + inch * 2, false);
  EXPECT_EQ(h.app.engine.active_document()->undo.size(), undo_before + 1);
  EXPECT_NEAR(sheet().print.margins[2], 2.75f, 1e-5f);
  paint();
  EXPECT_EQ(s.blocks.front().last_row, rows_dragged);
}

TEST_F(PageLayoutViewTest, ABlankPagesBandsOutlineOnHoverWithoutInvitingText) {
  run("cell.set", R"({"cell":"A1","input":"x"})");
  run("view.zoom", R"({"percent":50})");
  run("view.pageLayout", "{}");
  paint();
  page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app.page_layout);
  ASSERT_TRUE(s.frame != nullptr);
  const view::PageLayoutGeometry& g = s.frame->geometry();
  ASSERT_FALSE(g.page_number(0, 1).has_value());  // the page right of the data is blank
  const view::SheetRect page = g.page_rect(0, 1);
  const view::SheetRect inner = g.printable_rect(0, 1);
  const float x = s.origin_x + static_cast<float>(inner.x + inner.width / 2) * s.zoom;
  const float y = s.origin_y + static_cast<float>(page.y + (inner.y - page.y) / 2) * s.zoom;
  ASSERT_LT(x, s.paper.right);
  move(x, y);
  const std::vector<PaintedShape> shapes = paint();
  const auto outlines = std::count_if(shapes.begin(), shapes.end(), [&](const PaintedShape& sh) {
    return sh.kind == PaintedShape::Kind::Rect && sh.color == view::Rgba{185, 185, 185, 255} &&
           sh.rect.left >= s.origin_x + static_cast<float>(page.x) * s.zoom - 0.5f;
  });
  EXPECT_EQ(outlines, 12);
  EXPECT_TRUE(texts(shapes, "Add header").empty());
  // A press there opens no editor on a page that prints nothing.
  press(x, y, true);
  press(x, y, false);
  EXPECT_FALSE(s.header_editor.has_value());
}


TEST(HeaderPresetLabels, PresetsNameTheSheetAndTheFileThemselves) {
  using page_layout::named_preset_label;
  const struct {
    std::size_t index;
    std::optional<std::string> label;
  } cases[] = {{0, std::nullopt},  {1, std::nullopt},           {2, std::nullopt},
               {3, "Budget"},      {4, "Plan 2026.xlsx"},       {5, "Budget, Page 1"},
               {6, "Plan 2026.xlsx, Page 1"}, {7, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(named_preset_label(c.index, "Budget", "Plan 2026.xlsx"), c.label) << c.index;
}

TEST_F(PageLayoutViewTest, ThePresetMenusShowTheEditedSheetAndTheWorkbooksName) {
  run("home.insertSheet", R"({"name":"Costs"})");
  run("sheet.activate", R"({"sheet":1})");
  run("view.pageLayout", "{}");
  paint();
  ASSERT_TRUE(page_layout::open_header_editor(grid_parts_of(h.app), false, 1, 0, 0));
  const std::string file = h.app.engine.active_document()->name;
  EXPECT_EQ(page_layout::header_preset_label(h.app.engine, h.app.page_layout.get(), "headerFooter.header:5"),
            std::optional<std::string>("Costs, Page 1"));
  EXPECT_EQ(page_layout::header_preset_label(h.app.engine, h.app.page_layout.get(), "headerFooter.footer:4"),
            std::optional<std::string>(file));
  EXPECT_EQ(page_layout::header_preset_label(h.app.engine, h.app.page_layout.get(), "headerFooter.footer:6"),
            std::optional<std::string>(file + ", Page 1"));
  EXPECT_FALSE(
      page_layout::header_preset_label(h.app.engine, h.app.page_layout.get(), "headerFooter.header:1").has_value());
  EXPECT_FALSE(
      page_layout::header_preset_label(h.app.engine, h.app.page_layout.get(), "headerFooter.pageNumber").has_value());
  // The edited sheet's name, even when another sheet became active meanwhile.
  run("sheet.activate", R"({"sheet":0})");
  EXPECT_EQ(page_layout::header_preset_label(h.app.engine, h.app.page_layout.get(), "headerFooter.header:3"),
            std::optional<std::string>("Costs"));
}


TEST_F(PageLayoutViewTest, TheBandsNameTheFileItsPathAndTodayAsPrintingDoes) {
  run("cell.set", R"({"cell":"A1","input":"x"})");
  run("pageLayout.pageSetup", R"({"header":"&LFile &F&RDated &D","footer":"&CSheet &A at &T"})");
  run("view.pageLayout", "{}");
  const std::vector<PaintedShape> shapes = paint();
  const std::string name = h.app.engine.active_document()->display_name();
  const engine::print::HeaderFooterClock clock = engine::print::header_footer_context(*h.app.engine.active_document()->workbook);
  ASSERT_FALSE(clock.date.empty());
  EXPECT_EQ(texts(shapes, "File " + name).size(), 1u) << name;
  EXPECT_EQ(texts(shapes, "Dated " + clock.date).size(), 1u) << clock.date;
  // The time is the minute's: a frame a minute later may show the next one.
  bool timed = false;
  for (const PaintedShape& shape : shapes)
    timed = timed || (shape.kind == PaintedShape::Kind::Text && shape.text.starts_with("Sheet Sheet1 at ") &&
                      shape.text.size() > std::string("Sheet Sheet1 at ").size());
  EXPECT_TRUE(timed);
}

}  // namespace
}  // namespace tabloom::gui
