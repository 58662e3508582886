// The Page Layout view without a window: pages with the header band the
// print code expands, blank pages past the data, the rulers, the geometry
// grown in steps, and a margin dragged on the ruler sent as one command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "command_fixture.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/page_layout/internal/header_editor.h"
#include "gui/page_layout/internal/margins.h"
#include "gui/page_layout/internal/page_cells.h"
#include "gui/editor/internal/formula_layout.h"
#include "gui/page_layout/internal/page_layout_view.h"
#include "model/workbook.h"
#include "view/recording_painter.h"
#include "view/text_measure.h"

namespace tabloom::gui {
namespace {

using view::PaintedShape;

class PageLayoutViewTest : public test::CommandFixture {
 protected:
  std::vector<PaintedShape> paint() {
    h.frame();
    const std::optional<grid::GridViewport> v = grid::update_sheet_view(h.app, h.now);
    EXPECT_TRUE(v.has_value());
    view::RecordingPainter recorder;
    if (v) grid::paint_sheet_view(h.app, recorder, measure, *v, {});
    return recorder.shapes;
  }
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
  void key(Key k) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.key = k;
    e.pressed = true;
    h.app.handle_input(InputBatch{e});
  }
  view::FixedAdvanceMeasure measure;
};

TEST_F(PageLayoutViewTest, PagesShowTheirCellsTheHeaderWithThePageNumberAndBlankPagesPastTheData) {
  run("cell.set", R"({"cell":"A1","input":"Quarterly plan"})");
  run("pageLayout.pageSetup", R"({"header":"&CPage &P of &N"})");
  run("view.pageLayout", "{}");
  const std::vector<PaintedShape> shapes = paint();
  const page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app);
  ASSERT_TRUE(s.frame != nullptr);
  EXPECT_EQ(s.pages_painted, 1u);
  EXPECT_GE(s.blank_pages_painted, 1u);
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

TEST_F(PageLayoutViewTest, TheGeometryGrowsInStepsPastTheData) {
  run("cell.set", R"({"cell":"A1","input":"near"})");
  run("view.pageLayout", "{}");
  paint();
  page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app);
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
  run("cell.set", R"({"cell":"A1","input":"x"})");
  run("view.pageLayout", "{}");
  paint();
  page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app);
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
  run("cell.set", R"({"cell":"A1","input":"x"})");
  run("view.pageLayout", "{}");
  paint();
  page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app);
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
  EXPECT_FALSE(h.app.cell_editor.has_value());
  const std::vector<PaintedShape> editing = paint();
  EXPECT_FALSE(texts(editing, "R&D").empty());
  key(Key::Enter);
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
  page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app);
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
  key(Key::Enter);
  ASSERT_TRUE(s.header_editor.has_value());
  EXPECT_EQ(s.header_editor->text[0], "Draft");
  ASSERT_TRUE(h.app.notice.has_value());
  EXPECT_NE(h.app.notice->text.find("The header or footer could not be stored"), std::string::npos);
  key(Key::Escape);
  EXPECT_FALSE(s.header_editor.has_value());
}


TEST_F(PageLayoutViewTest, EachPageEditsTheTextsItPrintsByItsKind) {
  run("cell.set", R"({"cell":"A1","input":"First"})");
  run("cell.set", R"({"cell":"A120","input":"Second"})");
  run("pageLayout.headerFooter", R"({"header":"&CAll","differentFirst":true,"differentOddEven":true})");
  run("view.pageLayout", "{}");
  paint();
  page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app);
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
    ASSERT_TRUE(page_layout::open_header_editor(h.app, c.footer, 1, c.page_row, 0));
    ASSERT_TRUE(s.header_editor.has_value());
    EXPECT_EQ(page_layout::header_footer_key(s.header_editor->kind, s.header_editor->footer), c.key);
    EXPECT_EQ(s.header_editor->text[1], c.opened);
    type("Mine");
    EXPECT_TRUE(page_layout::store_header_editor(h.app));
  }
  EXPECT_EQ(sheet().print.first_header, "&CMine");
  EXPECT_EQ(sheet().print.even_header, "&CMine");
  EXPECT_EQ(sheet().print.even_footer, "&CMine");
  EXPECT_EQ(sheet().print.header, "&CAll");  // the odd pages' text is untouched
}

TEST_F(PageLayoutViewTest, TheCaretMovesByCharactersAndTagsGoInAtIt) {
  run("view.pageLayout", "{}");
  paint();
  page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app);
  ASSERT_TRUE(page_layout::open_header_editor(h.app, false, 0, 0, 0));
  type("a\xC3\xA9" "b");  // a, e acute (two bytes), b
  key(Key::ArrowLeft);
  key(Key::ArrowLeft);
  EXPECT_EQ(s.header_editor->caret, 1u);  // before the two-byte letter, never inside it
  page_layout::insert_header_element(h.app, "&[Page]");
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
  EXPECT_TRUE(page_layout::store_header_editor(h.app));
  EXPECT_EQ(sheet().print.header, "&La&P");
  // Opening and storing without typing sends nothing.
  const std::uint64_t revision = h.app.engine.active_document()->revision;
  ASSERT_TRUE(page_layout::open_header_editor(h.app, true, 1, 0, 0));
  EXPECT_TRUE(page_layout::store_header_editor(h.app));
  EXPECT_EQ(h.app.engine.active_document()->revision, revision);
}

TEST(HeaderEditorStops, TheNearestStopWinsAndNoStopsGiveTheEnd) {
  const std::vector<std::pair<std::size_t, float>> stops = {{0, 10.0f}, {1, 16.0f}, {3, 25.0f}};
  const struct {
    float x;
    std::size_t want;
  } cases[] = {{0, 0}, {12.9f, 0}, {13.1f, 1}, {21, 3}, {400, 3}};
  for (const auto& c : cases) EXPECT_EQ(page_layout::nearest_stop(stops, c.x, 99), c.want) << c.x;
  EXPECT_EQ(page_layout::nearest_stop({}, 5.0f, 7), 7u);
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
  run("cell.set", R"({"cell":"A1","input":"x"})");
  run("view.pageLayout", "{}");
  paint();
  page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app);
  ASSERT_TRUE(s.frame != nullptr);
  const view::SheetRect page = s.frame->geometry().page_rect(0, 0);
  const view::SheetRect inner = s.frame->geometry().printable_rect(0, 0);
  const float inch = static_cast<float>(inner.x - page.x) * s.zoom / sheet().print.margins[0];
  const float page_top = s.origin_y + static_cast<float>(page.y) * s.zoom;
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

TEST_F(PageLayoutViewTest, OnARightToLeftSheetTheVerticalRulerStandsRightAndTheInchesCountFromTheRight) {
  run("cell.set", R"({"cell":"A1","input":"x"})");
  run("view.rightToLeft", R"({"on":true})");
  run("view.pageLayout", "{}");
  const std::vector<PaintedShape> shapes = paint();
  page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app);
  ASSERT_TRUE(s.frame != nullptr);
  EXPECT_GE(s.left_ruler.left, s.paper.right);
  EXPECT_GE(s.row_headings.left, s.paper.right - 0.5f);
  const view::SheetRect page = s.frame->geometry().page_rect(0, 0);
  const view::SheetRect inner = s.frame->geometry().printable_rect(0, 0);
  const float inch = static_cast<float>(inner.x - page.x) * s.zoom / sheet().print.margins[0];
  const float page_right = s.origin_x + static_cast<float>(page.x + page.width) * s.zoom;
  // The "1" of the first page's ruler stands an inch in from the page's right edge.
  bool found = false;
  for (const PaintedShape* t : texts(shapes, "1")) {
    if (t->points.front().y > s.top_ruler.bottom) continue;
    const float centre = t->points.front().x + t->width / 2;
    if (std::abs(centre - (page_right - inch)) < 1.0f) found = true;
  }
  EXPECT_TRUE(found);
}


TEST_F(PageLayoutViewTest, AFormulaBeingTypedFramesItsReferencesOnThePagesInTheirColours) {
  run("view.pageLayout", "{}");
  paint();
  run("selection.set", R"({"cell":"C10"})");
  h.app.begin_cell_edit(std::string("=B2+D4:E5+Other!A1+B2"), false);
  ASSERT_TRUE(h.app.cell_editor.has_value());
  const std::vector<PaintedShape> shapes = paint();
  // The frame of each reference: its colour's rectangles, spanning the cells' boxes on the page.
  auto framed = [&](std::uint8_t colour_index) {
    const std::uint32_t c = reference_colour(colour_index);
    std::optional<view::RectF> box;
    for (const PaintedShape& sh : shapes) {
      if (sh.kind != PaintedShape::Kind::Rect || sh.color.a != 255 || sh.color.r != (c >> 24) ||
          sh.color.g != ((c >> 16) & 0xFF) || sh.color.b != ((c >> 8) & 0xFF))
        continue;
      box = box ? view::RectF{std::min(box->left, sh.rect.left), std::min(box->top, sh.rect.top),
                              std::max(box->right, sh.rect.right), std::max(box->bottom, sh.rect.bottom)}
                : sh.rect;
    }
    return box;
  };
  const std::optional<page_layout::PageCellBox> b2 = page_layout::page_cell_box(h.app, 1, 1);
  const std::optional<page_layout::PageCellBox> d4 = page_layout::page_cell_box(h.app, 3, 3);
  const std::optional<page_layout::PageCellBox> e5 = page_layout::page_cell_box(h.app, 4, 4);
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
}


TEST_F(PageLayoutViewTest, RestingOnAnEmptyBandOutlinesItsSectionsAndInvitesAText) {
  run("cell.set", R"({"cell":"A1","input":"x"})");
  run("pageLayout.pageSetup", R"({"footer":"&CPage &P"})");
  run("view.pageLayout", "{}");
  run("view.zoom", R"({"percent":50})");  // the whole first page in view, footer and all
  EXPECT_TRUE(texts(paint(), "Add header").empty());
  page_layout::PageLayoutState& s = page_layout::page_layout_state(h.app);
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
