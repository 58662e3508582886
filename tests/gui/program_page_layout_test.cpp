// The real program under Xvfb: the Page Layout view with its rulers, the
// header band showing the page number as printing expands it, and a blank
// page past the data offering "Click to add data". The screenshot stays in
// the build folder.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <thread>

#include "core/json.h"
#include "image_fixtures.h"
#include "io/base64.h"
#include "mcp/control_client.h"
#include "program_launcher.h"
#include "program_pages_support.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using LayoutShot = io::testing::DecodedImage;

class ProgramPageLayout : public test::ProgramFixture {
 protected:
  ProgramPageLayout() : ProgramFixture("program-page-layout-") {}
  // The program quits when asked and ends well; nothing is left to end after the test.
  void quit_cleanly() {
    test::control_call(*started_.client, "app.quit");
    EXPECT_EQ(started_.program->wait_exit(10000), std::optional<int>(0)) << started_.program->log();
    started_.client.reset();
  }
  // The view's report once it has shown pages for a few frames; null, and a failure, when it never does.
  JsonValue settled_pages() {
    if (!test::pages_report(*started_.client).is_object()) {
      ADD_FAILURE() << "no pages shown: " << started_.program->log();
      return {};
    }
    test::wait_frames(*started_.client, 3);
    return test::pages_report(*started_.client);
  }
};

LayoutShot layout_screenshot(mcp::ControlClient& client, const std::string& keep) {
  return test::kept_screenshot(client, keep);
}

// The texts the last frame drew over a range, with where they stand.
std::vector<JsonValue> layout_texts_over(mcp::ControlClient& client, std::string_view range, std::string_view text) {
  const JsonValue r = test::control_call(client, "ui.inspect", R"({"range":")" + std::string(range) + R"("})");
  const JsonValue* list = r.find("sheetView") != nullptr ? r.find("sheetView")->find("displayList") : nullptr;
  std::vector<JsonValue> out;
  if (list == nullptr || !list->is_array()) return out;
  for (const JsonValue& s : list->items()) {
    const JsonValue* t = s.find("text");
    if (t != nullptr && t->is_string() && t->as_string() == text) out.push_back(s);
  }
  return out;
}

float layout_num(const JsonValue& v, std::string_view key) {
  const JsonValue* m = v.find(key);
  return m != nullptr && m->is_number() ? static_cast<float>(m->as_number().as_f64()) : 0.0f;
}

TEST_F(ProgramPageLayout, RulersTheHeaderWithItsPageNumberAndABlankPage) {
  mcp::ControlClient& client = *started_.client;
  test::control_call(client, "engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"Quarterly plan"}})");
  test::control_call(client, "engine.execute", R"({"command":"pageLayout.pageSetup","params":{"header":"&CPage &P"}})");
  test::control_call(client, "engine.execute", R"({"command":"view.pageLayout","params":{}})");
  JsonValue layout;
  for (int i = 0; i < 100 && !layout.is_object(); ++i) {
    const JsonValue report = test::control_call(client, "ui.inspect");
    if (const JsonValue* p = report.find("pageLayout"); p != nullptr && p->is_object()) layout = *p;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(layout.is_object()) << started_.program->log();
  EXPECT_GE(layout.find("pages")->as_number().as_f64(), 1.0);
  EXPECT_GE(layout.find("blankPages")->as_number().as_f64(), 1.0);
  const LayoutShot shot = layout_screenshot(client, "gui-page-layout-view.png");
  ASSERT_GT(shot.width, 0u);
  const std::vector<float> page = test::pages_rect(layout, "firstPage");
  const std::vector<float> inner = test::pages_rect(layout, "firstPrintable");
  const std::vector<float> ruler = test::pages_rect(layout, "topRuler");
  ASSERT_EQ(page.size(), 4u);
  ASSERT_EQ(inner.size(), 4u);
  ASSERT_EQ(ruler.size(), 4u);
  // The ruler: the page's span grey in the margins and the printable span lighter.
  EXPECT_GT(test::pages_pixels_like(shot, page[0] + 2, ruler[1] + 4, inner[0] - 2, ruler[3] - 4, 225, 225, 225, 2), 10);
  EXPECT_GT(test::pages_pixels_like(shot, inner[0] + 40, ruler[1] + 3, inner[0] + 60, ruler[1] + 5, 248, 248, 248, 0), 10);
  // The header's "Page 1" in the top margin's middle, dark on white.
  const float mid = (inner[0] + inner[2]) / 2;
  EXPECT_GT(test::pages_pixels_like(shot, mid - 40, page[1] + 4, mid + 40, inner[1] - 2, 0, 0, 0, 110), 20);
  // The first cell's text inside the printable area.
  EXPECT_GT(test::pages_pixels_like(shot, inner[0] + 2, inner[1] + 2, inner[0] + 90, inner[1] + 18, 0, 0, 0, 110), 20);
  // A blank page past the data: its hint in grey.
  const std::vector<float> blank = test::pages_rect(layout, "firstBlank");
  ASSERT_EQ(blank.size(), 4u);
  EXPECT_GT(test::pages_pixels_like(shot, blank[0], (blank[1] + blank[3]) / 2 - 15, blank[2], (blank[1] + blank[3]) / 2 + 15, 150,
                               150, 150, 30),
            20);
  // The header edited in place: a click on the band's left part, typed text
  // with an ampersand, a click on the page's cells; stored with the ampersand
  // doubled and printed as typed.
  const float band_y = (page[1] + inner[1]) / 2;
  const std::string bx = std::to_string(inner[0] + 20), by = std::to_string(band_y);
  test::control_call(client, "ui.drag", R"({"x":)" + bx + R"(,"y":)" + by + R"(,"toX":)" + bx + R"(,"toY":)" + by + R"(,"steps":1})");
  // The text is typed once the editor is open, and the click that ends the
  // edit comes once the editor holds it, however slow the frames are.
  const auto editor_until = [&](const auto& holds) {
    for (int waited = 0; waited < test::kProgramWaitMs; waited += 20) {
      const JsonValue report = test::pages_report(client);
      const JsonValue* ed = report.find("headerEditor");
      if (ed != nullptr && holds(*ed)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  };
  const auto is_open = [](const JsonValue& ed) { return ed.find("open") != nullptr && ed.find("open")->is_bool() && ed.find("open")->as_bool(); };
  ASSERT_TRUE(editor_until(is_open)) << "a click on the header band opened no editor";
  test::control_call(client, "ui.text", R"({"text":"R&D"})");
  ASSERT_TRUE(editor_until([&](const JsonValue& ed) {
    const JsonValue* texts = ed.find("texts");
    return is_open(ed) && texts != nullptr && texts->is_array() && !texts->items().empty() &&
           texts->items()[0].is_string() && texts->items()[0].as_string().find("R&D") != std::string::npos;
  })) << "the typed text did not reach the header's left section";
  layout_screenshot(client, "gui-header-editor.png");
  test::control_call(client, "ui.click", R"({"x":)" + std::to_string(inner[0] + 20) + R"(,"y":)" + std::to_string(inner[1] + 30) + "}");
  std::string header;
  for (int i = 0; i < 100 && header.empty(); ++i) {
    const JsonValue r = test::control_call(client, "engine.execute", R"({"command":"pageLayout.pageSetup","params":{}})");
    const JsonValue* result = r.find("result") != nullptr ? r.find("result") : &r;
    const JsonValue* h = result->find("header");
    if (h != nullptr && h->is_string() && h->as_string().find("R&&D") != std::string::npos) header = h->as_string();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  EXPECT_EQ(header, "&LR&&D&CPage &P");
  const LayoutShot stored = layout_screenshot(client, "gui-page-layout-header.png");
  EXPECT_GT(test::pages_pixels_like(stored, inner[0], page[1] + 4, inner[0] + 60, inner[1] - 2, 0, 0, 0, 110), 10);

  // The View tab's Ruler toggle off: no rulers, and the headings and the
  // pages move into their strips; on again, all is back in its place.
  test::control_call(client, "ui.ribbon", R"({"tab":"View"})");
  test::control_call(client, "ui.ribbon", R"({"click":"view.ruler"})");
  test::pages_settled(client);
  const JsonValue hidden = test::pages_report(client);
  EXPECT_TRUE(hidden.find("topRuler") != nullptr && hidden.find("topRuler")->is_null());
  EXPECT_TRUE(hidden.find("sideRuler") != nullptr && hidden.find("sideRuler")->is_null());
  const std::vector<float> page_hidden = test::pages_rect(hidden, "firstPage");
  ASSERT_EQ(page_hidden.size(), 4u);
  EXPECT_NEAR(page_hidden[1], page[1] - 18, 0.01);
  EXPECT_NEAR(page_hidden[0], page[0] - 18, 0.01);
  const LayoutShot bare = layout_screenshot(client, "gui-page-layout-no-ruler.png");
  // Where the ruler's printable span was, the column headings stand: their
  // grey with their letters, not the ruler's ticks and numbers.
  EXPECT_EQ(test::pages_pixels_like(bare, inner[0] + 40, ruler[1] + 3, inner[0] + 60, ruler[1] + 5, 255, 255, 255, 0), 0);
  EXPECT_GT(test::pages_pixels_like(bare, inner[0] + 40, ruler[1] + 3, inner[0] + 60, ruler[1] + 5, 248, 248, 248, 1), 10);
  test::control_call(client, "ui.ribbon", R"({"click":"view.ruler"})");
  test::pages_settled(client);
  const JsonValue shown = test::pages_report(client);
  EXPECT_EQ(test::pages_rect(shown, "topRuler"), ruler);
  EXPECT_EQ(test::pages_rect(shown, "firstPage"), page);

  quit_cleanly();
}


TEST_F(ProgramPageLayout, InTheDarkPaletteTheDeskShadowsAndRulersAreDarkAndTheRulerCountsFromTheMargin) {
  mcp::ControlClient& client = *started_.client;
  test::control_call(client, "engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"Quarterly plan"}})");
  test::control_call(client, "engine.execute", R"({"command":"view.pageLayout","params":{}})");
  test::control_call(client, "ui.set", R"({"dark":true})");
  const JsonValue layout = settled_pages();
  ASSERT_TRUE(layout.is_object());
  const LayoutShot shot = layout_screenshot(client, "gui-page-layout-dark.png");
  ASSERT_GT(shot.width, 0u);
  const std::vector<float> page = test::pages_box(layout, "firstPage");
  const std::vector<float> inner = test::pages_box(layout, "firstPrintable");
  const std::vector<float> ruler = test::pages_box(layout, "topRuler");
  // The page stays white on a dark desk, its shadow darker still at its right and bottom edges.
  EXPECT_GT(test::pages_pixels_like(shot, page[0] + 4, page[1] + 4, inner[0] - 4, inner[1] - 4, 255, 255, 255, 0), 50);
  EXPECT_GT(test::pages_pixels_like(shot, page[0] - 10, page[1] + 20, page[0] - 2, page[1] + 60, 58, 58, 58, 1), 100);
  EXPECT_GT(test::pages_pixels_like(shot, page[2] + 0.2f, page[1] + 20, page[2] + 1.3f, page[1] + 60, 58, 58, 58, 22), 30);
  EXPECT_EQ(test::pages_pixels_like(shot, page[2] + 0.2f, page[1] + 20, page[2] + 1.3f, page[1] + 60, 58, 58, 58, 1), 0);
  // The ruler: its dark ground left of the page, the page's span in the
  // margin, the printable span, the numbers light.
  EXPECT_GT(test::pages_pixels_like(shot, ruler[0] + 2, ruler[1] + 4, page[0] - 2, ruler[3] - 4, 41, 41, 41, 1), 10);
  EXPECT_GT(test::pages_pixels_like(shot, page[0] + 2, ruler[1] + 3, inner[0] - 2, ruler[1] + 5, 69, 69, 69, 1), 10);
  EXPECT_GT(test::pages_pixels_like(shot, inner[0] + 3, ruler[1] + 3, inner[2] - 3, ruler[1] + 5, 48, 48, 48, 1), 100);
  EXPECT_GT(test::pages_pixels_like(shot, inner[0], ruler[1] + 2, inner[2], ruler[3] - 2, 204, 204, 204, 50), 10);
  // The "1" stands an inch in from the left margin (0.7 inch): an inch is
  // the printable width over 7.1 inches of Letter paper.
  const float inch = (inner[2] - inner[0]) / 7.1f;
  EXPECT_GT(test::pages_pixels_like(shot, inner[0] + inch - 4, ruler[1] + 3, inner[0] + inch + 4, ruler[3] - 3, 204, 204,
                                    204, 60),
            3);
  EXPECT_EQ(test::pages_pixels_like(shot, page[0] + inch - 5, ruler[1] + 3, page[0] + inch - 1, ruler[3] - 3, 204, 204,
                                    204, 60),
            0);
  quit_cleanly();
}

// Cells on the pages are selected by clicks and drags, typed into with the
// editor standing on the page, moved through by arrows; the headings name
// the page's rows and columns beside it and objects float over the page.
TEST_F(ProgramPageLayout, SelectingAndTypingInCellsOnThePagesWithHeadingsAndObjects) {
  mcp::ControlClient& client = *started_.client;
  test::control_call(client, "engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"Quarterly plan"}})");
  test::control_call(client, "engine.execute", R"({"command":"cell.set","params":{"cell":"C4","input":"North"}})");
  test::control_call(client, "engine.execute",
                     R"({"command":"insert.shape","params":{"kind":"rectangle","at":"B8","width":120,"height":60,"fill":"00B050"}})");
  test::control_call(client, "engine.execute", R"({"command":"view.pageLayout","params":{}})");
  JsonValue layout = settled_pages();
  ASSERT_TRUE(layout.is_object());
  const std::vector<float> inner = test::pages_box(layout, "firstPrintable");
  const std::vector<float> column_headings = test::pages_box(layout, "columnHeadings");
  const std::vector<float> row_headings = test::pages_box(layout, "rowHeadings");
  EXPECT_GE(layout_num(layout, "objectsPlaced"), 1.0f);

  // "North" is drawn on the first page, inside its printable area.
  const std::vector<JsonValue> north = layout_texts_over(client, "C4", "North");
  ASSERT_EQ(north.size(), 1u);
  const std::vector<float> north_box = test::pages_rect(north[0], "rect");
  ASSERT_EQ(north_box.size(), 4u);
  const float nx = layout_num(north[0], "x"), ny = north_box[1] + north_box[3] / 2;
  EXPECT_GT(nx, inner[0]);
  EXPECT_LT(nx, inner[2]);
  EXPECT_GT(ny, inner[1]);
  EXPECT_LT(ny, inner[3]);

  // A click on the drawn text selects its cell; a drag selects a range.
  test::control_call(client, "ui.click", R"({"x":)" + std::to_string(nx + 4) + R"(,"y":)" + std::to_string(ny) + "}");
  EXPECT_EQ(test::pages_selection(client), "C4");
  const std::optional<test::CellBox> c4 = test::cell_box(client, "C4");
  ASSERT_TRUE(c4.has_value());
  EXPECT_TRUE(c4->visible);
  EXPECT_NEAR(c4->x, inner[0] + 2 * c4->w, 2.0f);  // two default-width columns left of it on the page
  // A press on the clicked cell this soon would be a double click.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  test::control_call(client, "ui.drag",
                     R"({"x":)" + std::to_string(c4->x + 5) + R"(,"y":)" + std::to_string(c4->y + 5) + R"(,"toX":)" +
                         std::to_string(c4->x + 2 * c4->w + 5) + R"(,"toY":)" + std::to_string(c4->y + c4->h + 5) + "}");
  EXPECT_EQ(test::pages_selection(client), "C4:E5");
  // Shift+click extends from the active cell.
  test::control_call(client, "ui.click",
                     R"({"x":)" + std::to_string(c4->x - c4->w + 5) + R"(,"y":)" + std::to_string(c4->y - c4->h + 5) +
                         R"(,"shift":true})");
  EXPECT_EQ(test::pages_selection(client), "B3:C4");

  // The headings beside the page light the selected columns and rows in the accent colour.
  const LayoutShot lit = layout_screenshot(client, "gui-page-layout-cells.png");
  ASSERT_GT(lit.width, 0u);
  const int column_c_green =
      test::pages_pixels_like(lit, c4->x, column_headings[1], c4->x + c4->w, column_headings[3], 16, 124, 65, 40);
  const int column_e_green =
      test::pages_pixels_like(lit, c4->x + 2 * c4->w, column_headings[1], c4->x + 3 * c4->w, column_headings[3], 16, 124, 65, 40);
  EXPECT_GT(column_c_green, c4->w);  // the accent bar under the lit heading, and its letter
  EXPECT_LT(column_e_green, 3);
  EXPECT_GT(test::pages_pixels_like(lit, row_headings[0], c4->y, row_headings[2], c4->y + c4->h, 16, 124, 65, 40), c4->h);
  EXPECT_LT(test::pages_pixels_like(lit, row_headings[0], c4->y + 2 * c4->h, row_headings[2], c4->y + 3 * c4->h, 16, 124, 65, 40), 3);
  // The shape over the page, in its fill colour, inside the printable area.
  EXPECT_GT(test::pages_pixels_like(lit, inner[0], c4->y + 3 * c4->h, inner[2], c4->y + 9 * c4->h, 0, 176, 80, 10), 400);

  // Typing edits the active cell in place on the page, Enter stores it and moves down.
  test::control_call(client, "ui.click", R"({"x":)" + std::to_string(c4->x + 5) + R"(,"y":)" + std::to_string(c4->y + 5) + "}");
  test::control_call(client, "ui.text", R"({"text":"Plan"})");
  const JsonValue editing = test::pages_settled(client);
  const JsonValue* editor = editing.find("editor");
  ASSERT_TRUE(editor != nullptr && editor->is_object());
  EXPECT_EQ(editor->find("cell")->as_string(), "C4");
  const LayoutShot typing = layout_screenshot(client, "gui-page-layout-typing.png");
  // The editor's frame stands on the cell's box on the page.
  EXPECT_GT(test::pages_pixels_like(typing, c4->x - 1, c4->y - 1, c4->x + c4->w + 1, c4->y + 2, 16, 124, 65, 40), 20);
  test::control_call(client, "ui.key", R"({"key":"Enter"})");
  EXPECT_EQ(test::pages_selection(client), "C5");
  EXPECT_EQ(test::pages_cell_text(client, "C4"), "Plan");
  // Arrows move the active cell on the pages.
  test::control_call(client, "ui.key", R"({"key":"Right"})");
  test::control_call(client, "ui.key", R"({"key":"Down"})");
  EXPECT_EQ(test::pages_selection(client), "D6");
  // A formula typed on the page: b2 and B2 one reference in one colour, and the
  // Right arrow points at E6, framed on the page in the next colour.
  test::control_call(client, "ui.text", R"({"text":"=b2+B2+"})");
  test::control_call(client, "ui.key", R"({"key":"Right"})");
  const JsonValue pointing = test::pages_settled(client);
  ASSERT_TRUE(pointing.find("editor") != nullptr && pointing.find("editor")->is_object());
  EXPECT_EQ(pointing.find("editor")->find("text")->as_string(), "=b2+B2+E6");
  const std::optional<test::CellBox> b2 = test::cell_box(client, "B2"), e6 = test::cell_box(client, "E6");
  ASSERT_TRUE(b2 && e6);
  const LayoutShot framed = layout_screenshot(client, "gui-page-layout-pointing.png");
  const auto outline = [&](const test::CellBox& b, int r, int g, int bl) {
    return test::pages_pixels_like(framed, b.x - 1, b.y - 1, b.x + b.w + 1, b.y + 2, r, g, bl, 30);
  };
  EXPECT_GT(outline(*b2, 46, 111, 216), 20);  // the first colour
  EXPECT_LT(outline(*b2, 208, 60, 60), 3);
  EXPECT_GT(outline(*e6, 208, 60, 60), 20);  // the second
  test::control_call(client, "ui.key", R"({"key":"Escape"})");
  test::pages_settled(client);
  // A cell far down is scrolled to through the pages: its box comes into the view.
  test::control_call(client, "engine.execute", R"({"command":"selection.set","params":{"cell":"C200"}})");
  test::control_call(client, "ui.key", R"({"key":"Down"})");
  EXPECT_EQ(test::pages_selection(client), "C201");
  test::pages_settled(client);
  const std::optional<test::CellBox> far = test::cell_box(client, "C201");
  ASSERT_TRUE(far.has_value());
  EXPECT_TRUE(far->visible);
  const JsonValue after = test::pages_report(client);
  const std::vector<float> paper_headings = test::pages_rect(after, "rowHeadings");
  ASSERT_EQ(paper_headings.size(), 4u);
  EXPECT_GE(far->y, paper_headings[1]);
  EXPECT_LE(far->y + far->h, paper_headings[3]);

  quit_cleanly();
}


// The page setup's header and footer texts as the engine holds them.
JsonValue layout_header_footer(mcp::ControlClient& client) {
  const JsonValue r = test::control_call(client, "engine.execute", R"({"command":"pageLayout.headerFooter","params":{}})");
  const JsonValue* result = r.find("result") != nullptr ? r.find("result") : &r;
  return *result;
}

std::string layout_text_of(const JsonValue& v, std::string_view key) {
  const JsonValue* t = v.find(key);
  return t != nullptr && t->is_string() ? t->as_string() : std::string("<none>");
}

std::string layout_ribbon_tab(mcp::ControlClient& client) {
  const JsonValue r = test::pages_settled(client);
  const JsonValue* ribbon = r.find("ribbon");
  const JsonValue* tab = ribbon != nullptr ? ribbon->find("tab") : nullptr;
  return tab != nullptr && tab->is_string() ? tab->as_string() : core::json::to_string(r);
}

// The header editor as the view reports it: open, key, section, caret, texts.
JsonValue layout_editor(mcp::ControlClient& client) {
  test::pages_settled(client);
  const JsonValue layout = test::pages_report(client);
  const JsonValue* e = layout.find("headerEditor");
  return e != nullptr ? *e : JsonValue();
}

// The editor's report once it is open (the view opens it on its next frame).
JsonValue layout_editor_when_open(mcp::ControlClient& client) {
  JsonValue e;
  for (int i = 0; i < 100; ++i) {
    e = layout_editor(client);
    if (const JsonValue* open = e.find("open"); open != nullptr && open->as_bool()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return e;
}

std::size_t layout_journal_size(mcp::ControlClient& client) {
  return test::control_call(client, "engine.journal").items().size();
}

// Insert › Header & Footer starts editing the first page's header with the
// Header & Footer tab shown; its element buttons insert tags at the caret,
// which keys and clicks move; the page sets, presets and Go to Footer act on
// the edited page's texts; Escape during a margin drag sends nothing.
TEST_F(ProgramPageLayout, HeaderAndFooterTabElementsCaretPageSetsAndPresets) {
  mcp::ControlClient& client = *started_.client;
  test::control_call(client, "engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"Quarterly plan"}})");
  test::control_call(client, "engine.execute", R"({"command":"cell.set","params":{"cell":"A120","input":"Second page"}})");
  test::control_call(client, "ui.ribbon", R"({"tab":"Insert"})");
  test::pages_settled(client);
  test::control_call(client, "ui.ribbon", R"({"click":"insert.headerFooter"})");
  layout_editor_when_open(client);
  EXPECT_EQ(layout_ribbon_tab(client), "Header & Footer");
  const std::size_t journal_before = layout_journal_size(client);
  JsonValue editor = layout_editor(client);
  ASSERT_TRUE(editor.find("open") != nullptr && editor.find("open")->as_bool()) << core::json::to_string(editor);
  EXPECT_EQ(layout_text_of(editor, "key"), "header");
  EXPECT_EQ(editor.find("section")->as_number().as_f64(), 1.0);

  // Typed text, then the Page Number button pressed on the drawn tab, then
  // Home and more text before it.
  test::control_call(client, "ui.text", R"({"text":"Total "})");
  JsonValue report = test::pages_settled(client);
  const JsonValue* controls = report.find("ribbon") != nullptr ? report.find("ribbon")->find("controls") : nullptr;
  ASSERT_TRUE(controls != nullptr && controls->is_array());
  std::vector<float> page_number;
  for (const JsonValue& c : controls->items()) {
    const JsonValue* a = c.find("action");
    if (a != nullptr && a->is_string() && a->as_string() == "headerFooter.pageNumber") page_number = test::pages_rect(c, "rect");
  }
  ASSERT_EQ(page_number.size(), 4u) << core::json::to_string(*controls);
  test::control_call(client, "ui.click", R"({"x":)" + std::to_string(page_number[0] + page_number[2] / 2) + R"(,"y":)" +
                                             std::to_string(page_number[1] + page_number[3] / 2) + "}");
  test::pages_settled(client);
  test::control_call(client, "ui.key", R"({"key":"Home"})");
  test::control_call(client, "ui.text", R"({"text":"R&D "})");
  test::control_call(client, "ui.key", R"({"key":"End"})");
  test::control_call(client, "ui.text", R"({"text":"!?"})");
  test::control_call(client, "ui.key", R"({"key":"Left"})");
  test::control_call(client, "ui.key", R"({"key":"Backspace"})");
  test::control_call(client, "ui.key", R"({"key":"Delete"})");
  test::pages_settled(client);
  editor = layout_editor(client);
  ASSERT_TRUE(editor.find("texts") != nullptr);
  EXPECT_EQ(editor.find("texts")->items()[1].as_string(), "R&D Total &[Page]");
  const LayoutShot tab = layout_screenshot(client, "gui-header-footer-tab.png");
  ASSERT_GT(tab.width, 0u);
  // Nothing was sent while editing: the engine's journal is as it was.
  EXPECT_EQ(layout_journal_size(client), journal_before);
  // Enter starts a second line of the section; a click on a cell stores the band with its line break.
  test::control_call(client, "ui.key", R"({"key":"Enter"})");
  test::control_call(client, "ui.text", R"({"text":"Q3"})");
  test::pages_settled(client);
  editor = layout_editor(client);
  ASSERT_TRUE(editor.find("texts") != nullptr);
  EXPECT_EQ(editor.find("texts")->items()[1].as_string(), "R&D Total &[Page]\nQ3");
  layout_screenshot(client, "gui-header-editor-two-lines.png");
  EXPECT_EQ(layout_journal_size(client), journal_before);
  const std::optional<test::CellBox> b3 = test::cell_box(client, "B3");
  ASSERT_TRUE(b3.has_value());
  test::control_call(client, "ui.click", R"({"x":)" + std::to_string(b3->x + b3->w / 2) + R"(,"y":)" +
                                             std::to_string(b3->y + b3->h / 2) + "}");
  test::pages_settled(client);
  JsonValue texts = layout_header_footer(client);
  EXPECT_EQ(layout_text_of(texts, "header"), "&CR&&D Total &P\nQ3");
  EXPECT_EQ(layout_ribbon_tab(client), "Insert");

  // Different First Page switched on while page 1's header is edited: the
  // editor comes back on the first page's own (empty) header.
  test::control_call(client, "engine.execute", R"({"command":"ui.headerFooter.edit","params":{}})");
  layout_editor_when_open(client);
  test::control_call(client, "ui.ribbon", R"({"click":"headerFooter.differentFirst"})");
  editor = layout_editor(client);
  EXPECT_EQ(layout_text_of(editor, "key"), "firstHeader");
  EXPECT_EQ(editor.find("texts")->items()[1].as_string(), "");
  test::control_call(client, "ui.text", R"({"text":"Cover"})");
  test::pages_settled(client);
  // Go to Footer stores the header and edits the same page's footer.
  test::control_call(client, "ui.ribbon", R"({"click":"headerFooter.goToFooter"})");
  editor = layout_editor(client);
  EXPECT_EQ(layout_text_of(editor, "key"), "firstFooter");
  // The Footer menu's presets name the sheet and the file themselves.
  (void)test::control_call(client, "ui.drawnTexts", R"({"record":true})");
  test::control_call(client, "ui.ribbon", R"({"click":"picker:headerFooter.footer"})");
  std::vector<std::string> preset_texts;
  for (int i = 0; i < 100; ++i) {
    test::wait_frames(client);
    const JsonValue drawn = test::control_call(client, "ui.drawnTexts");
    preset_texts.clear();
    if (const JsonValue* list = drawn.find("texts"); list != nullptr && list->is_array())
      for (const JsonValue& t : list->items()) preset_texts.push_back(t.find("text")->as_string());
    if (std::find(preset_texts.begin(), preset_texts.end(), "Sheet1, Page 1") != preset_texts.end()) break;
  }
  (void)test::control_call(client, "ui.drawnTexts", R"({"record":false})");
  // The file's name (the workbook's display name before it is saved) with its page too.
  EXPECT_EQ(std::count_if(preset_texts.begin(), preset_texts.end(), [](const std::string& t) { return t.ends_with(", Page 1"); }), 2);
  for (const char* want : {"Sheet1", "Sheet1, Page 1", "Page 1 of ?"})
    EXPECT_NE(std::find(preset_texts.begin(), preset_texts.end(), want), preset_texts.end()) << want;
  EXPECT_EQ(std::find(preset_texts.begin(), preset_texts.end(), "Sheet Name, Page 1"), preset_texts.end());
  layout_screenshot(client, "gui-header-footer-presets.png");
  // A preset replaces the band for the edited page's kind and closes the editor.
  test::control_call(client, "ui.ribbon", R"({"click":"headerFooter.footer:2"})");
  test::pages_settled(client);
  texts = layout_header_footer(client);
  EXPECT_EQ(layout_text_of(texts, "firstHeader"), "&CCover");
  EXPECT_EQ(layout_text_of(texts, "firstFooter"), "&CPage &P of &N");
  EXPECT_EQ(layout_text_of(texts, "header"), "&CR&&D Total &P\nQ3");
  EXPECT_TRUE(test::pages_settled(client).find("ribbon")->find("contextual")->items().empty() ||
              layout_ribbon_tab(client) != "Header & Footer");

  // A click in the open band puts the caret at the nearest character: the
  // first page's header is opened by a click on its band, then a click at
  // the left edge of its centre text places the caret before "Cover".
  const JsonValue layout = test::pages_report(client);
  const std::vector<float> page = test::pages_rect(layout, "firstPage");
  const std::vector<float> inner = test::pages_rect(layout, "firstPrintable");
  ASSERT_EQ(page.size(), 4u);
  ASSERT_EQ(inner.size(), 4u);
  const float band_y = (page[1] + inner[1]) / 2, mid = (inner[0] + inner[2]) / 2;
  test::control_call(client, "ui.click", R"({"x":)" + std::to_string(mid) + R"(,"y":)" + std::to_string(band_y) + "}");
  test::pages_settled(client);
  editor = layout_editor(client);
  EXPECT_EQ(layout_text_of(editor, "key"), "firstHeader");
  EXPECT_EQ(editor.find("caret")->as_number().as_f64(), 5.0);
  // "Cover" is centred in the centre third: its left edge lies half its width left of the middle.
  test::control_call(client, "ui.click", R"({"x":)" + std::to_string(mid - 60) + R"(,"y":)" + std::to_string(band_y) + "}");
  test::pages_settled(client);
  editor = layout_editor(client);
  EXPECT_EQ(editor.find("caret")->as_number().as_f64(), 0.0);
  test::control_call(client, "ui.text", R"({"text":"My "})");
  // Escape drops what was typed.
  test::control_call(client, "ui.key", R"({"key":"Escape"})");
  test::pages_settled(client);
  EXPECT_EQ(layout_text_of(layout_header_footer(client), "firstHeader"), "&CCover");

  // Escape during a margin drag on the ruler cancels it: nothing is sent.
  const std::vector<float> ruler = test::pages_rect(layout, "topRuler");
  ASSERT_EQ(ruler.size(), 4u);
  const std::size_t before_drag = layout_journal_size(client);
  const std::string rx = std::to_string(inner[0]), ry = std::to_string((ruler[1] + ruler[3]) / 2);
  test::control_call(client, "ui.drag",
                     R"({"x":)" + rx + R"(,"y":)" + ry + R"(,"toX":)" + std::to_string(inner[0] + 60) + R"(,"toY":)" + ry +
                         R"(,"steps":4,"hold":true})");
  test::pages_settled(client);
  test::control_call(client, "ui.key", R"({"key":"Escape"})");
  test::control_call(client, "ui.release", R"({"x":)" + std::to_string(inner[0] + 60) + R"(,"y":)" + ry + "}");
  test::pages_settled(client);
  EXPECT_EQ(layout_journal_size(client), before_drag);
  // The same drag released without Escape sends one page setup.
  test::control_call(client, "ui.drag",
                     R"({"x":)" + rx + R"(,"y":)" + ry + R"(,"toX":)" + std::to_string(inner[0] + 60) + R"(,"toY":)" + ry +
                         R"(,"steps":4})");
  test::pages_settled(client);
  EXPECT_EQ(layout_journal_size(client), before_drag + 1);

  quit_cleanly();
}


// A right-to-left sheet in the Page Layout view: the vertical ruler and the
// row headings stand at the right edge; resting on a margin mark on the
// ruler shows its value beside the pointer.
// The rows of a rectangle [left, top, right, bottom] that hold dark ink: how tall its text is drawn.
int layout_ink_rows(const LayoutShot& shot, const std::vector<float>& box) {
  int rows = 0;
  for (auto y = static_cast<std::uint32_t>(std::max(box[1] + 2, 0.0f)); y + 2 < box[3] && y < shot.height; ++y) {
    bool ink = false;
    for (auto x = static_cast<std::uint32_t>(std::max(box[0] + 2, 0.0f)); x + 2 < box[2] && x < shot.width && !ink; ++x) {
      const auto p = shot.pixel(x, y);
      ink = p[0] < 90 && p[1] < 90 && p[2] < 90;
    }
    rows += ink ? 1 : 0;
  }
  return rows;
}

// The width of the ink in a box [left, top, right, bottom], in pixels.
int layout_ink_width(const LayoutShot& shot, const std::vector<float>& box) {
  int left = -1, right = -1;
  for (auto y = static_cast<std::uint32_t>(std::max(box[1] + 2, 0.0f)); y + 2 < box[3] && y < shot.height; ++y) {
    for (auto x = static_cast<std::uint32_t>(std::max(box[0] + 2, 0.0f)); x + 2 < box[2] && x < shot.width; ++x) {
      const auto p = shot.pixel(x, y);
      if (!(p[0] < 90 && p[1] < 90 && p[2] < 90)) continue;
      const int at = static_cast<int>(x);
      left = left < 0 ? at : std::min(left, at);
      right = std::max(right, at);
    }
  }
  return left < 0 ? 0 : right - left + 1;
}

TEST_F(ProgramPageLayout, EachSectionOfTheHeaderEditorWritesInTheSizeItsOwnCodesGiveAndPrintsSo) {
  mcp::ControlClient& client = *started_.client;
  test::control_call(client, "engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"x"}})");
  // The centre section's codes ask for 24-point bold; the editor hides them and writes its text so.
  test::control_call(client, "engine.execute",
                     R"({"command":"pageLayout.headerFooter","params":{"header":"&C&B&24Big"}})");
  test::control_call(client, "engine.execute", R"({"command":"ui.headerFooter.edit","params":{}})");
  layout_editor_when_open(client);
  // The right one is typed and left at the 10 points of a band.
  test::control_call(client, "ui.key", R"({"key":"Tab"})");
  test::control_call(client, "ui.text", R"({"text":"Big"})");
  // The caret goes on to the empty left section, so that neither box measured holds it.
  test::control_call(client, "ui.key", R"({"key":"Tab"})");
  const JsonValue editor = layout_editor(client);
  ASSERT_TRUE(editor.find("texts") != nullptr && editor.find("codes") != nullptr) << core::json::to_string(editor);
  EXPECT_EQ(editor.find("texts")->items()[1].as_string(), "Big");
  EXPECT_EQ(editor.find("codes")->items()[1].as_string(), "&B&24Big");
  ASSERT_TRUE(editor.find("boxes") != nullptr) << core::json::to_string(editor);
  std::vector<std::vector<float>> boxes;
  for (const JsonValue& b : editor.find("boxes")->items()) {
    std::vector<float> r;
    for (const JsonValue& v : b.items()) r.push_back(static_cast<float>(v.as_number().as_f64()));
    boxes.push_back(r);
  }
  ASSERT_EQ(boxes.size(), 3u);
  // Three boxes side by side across the band, of one height.
  EXPECT_NEAR(boxes[0][2], boxes[1][0], 0.5f);
  EXPECT_NEAR(boxes[1][2], boxes[2][0], 0.5f);
  EXPECT_NEAR(boxes[0][3] - boxes[0][1], boxes[2][3] - boxes[2][1], 0.5f);
  const LayoutShot editing = layout_screenshot(client, "gui-header-editor-section-codes.png");
  const int big = layout_ink_rows(editing, boxes[1]), plain = layout_ink_rows(editing, boxes[2]);
  EXPECT_GT(plain, 4);
  EXPECT_GT(big, plain * 2) << "the centre's text is not drawn at its own 24 points";
  // "Big" at 24 points is some 2.4 times as wide as at 10: its codes are not drawn.
  const int big_wide = layout_ink_width(editing, boxes[1]), plain_wide = layout_ink_width(editing, boxes[2]);
  EXPECT_GT(big_wide, plain_wide * 1.8);
  EXPECT_LT(big_wide, plain_wide * 3.2) << "the centre's codes are drawn";
  // Stored by a click on a cell, and printed on the band at the same sizes.
  const std::optional<test::CellBox> b3 = test::cell_box(client, "B3");
  ASSERT_TRUE(b3.has_value());
  test::control_call(client, "ui.click", R"({"x":)" + std::to_string(b3->x + b3->w / 2) + R"(,"y":)" +
                                             std::to_string(b3->y + b3->h / 2) + "}");
  test::pages_settled(client);
  EXPECT_EQ(layout_text_of(layout_header_footer(client), "header"), "&C&B&24Big&RBig");
  const LayoutShot shown = layout_screenshot(client, "gui-header-band-section-codes.png");
  const int big_shown = layout_ink_rows(shown, boxes[1]), plain_shown = layout_ink_rows(shown, boxes[2]);
  EXPECT_GT(plain_shown, 4);
  EXPECT_GT(big_shown, plain_shown * 2);
  EXPECT_NEAR(big_shown, big, 3) << "the editor writes the text as the band shows it";
  EXPECT_NEAR(layout_ink_width(shown, boxes[1]), big_wide, 3);
}

TEST_F(ProgramPageLayout, ARightToLeftSheetPutsItsRulerRightAndAMarginMarkShowsItsValue) {
  mcp::ControlClient& client = *started_.client;
  test::control_call(client, "engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"Quarterly plan"}})");
  test::control_call(client, "engine.execute", R"({"command":"view.rightToLeft","params":{"on":true}})");
  test::control_call(client, "engine.execute", R"({"command":"view.pageLayout","params":{}})");
  JsonValue layout = settled_pages();
  ASSERT_TRUE(layout.is_object());
  const std::vector<float> inner = test::pages_box(layout, "firstPrintable");
  const std::vector<float> ruler = test::pages_box(layout, "topRuler");
  const std::vector<float> rows = test::pages_box(layout, "rowHeadings");
  const JsonValue report = test::control_call(client, "ui.inspect");
  const std::vector<float> area = test::pages_rect(report, "sheetArea");
  ASSERT_EQ(area.size(), 4u);
  EXPECT_GT(rows[0], inner[2]);  // the row headings right of the first page
  // Rest on the page's left margin mark of the top ruler.
  const float mx = inner[0], my = (ruler[1] + ruler[3]) / 2;
  test::control_call(client, "ui.move", R"({"x":)" + std::to_string(mx) + R"(,"y":)" + std::to_string(my) + "}");
  test::pages_settled(client);
  const LayoutShot shot = layout_screenshot(client, "gui-page-layout-rtl.png");
  ASSERT_GT(shot.width, 0u);
  // The vertical ruler at the right edge, right of the row headings: its
  // printable band light between the margins' grey, beside the first page's cells.
  const std::vector<float> side = test::pages_rect(layout, "sideRuler");
  ASSERT_EQ(side.size(), 4u);
  EXPECT_GE(side[0], rows[2] - 0.5f);
  EXPECT_NEAR(side[2], area[0] + area[2], 1.0f);
  EXPECT_GT(test::pages_pixels_like(shot, side[0] + 3, inner[1] + 20, side[2] - 3, inner[1] + 120, 248, 248, 248, 0), 500);
  EXPECT_GT(test::pages_pixels_like(shot, side[0] + 3, inner[1] - 30, side[2] - 3, inner[1] - 5, 225, 225, 225, 2), 100);
  // Left of the first page lies only the pages' desk: no ruler there.
  const std::vector<float> page = test::pages_rect(layout, "firstPage");
  ASSERT_EQ(page.size(), 4u);
  EXPECT_EQ(test::pages_pixels_like(shot, page[0] - 14, inner[1] + 20, page[0] - 4, inner[1] + 120, 248, 248, 248, 0), 0);
  EXPECT_GT(test::pages_pixels_like(shot, page[0] - 14, inner[1] + 20, page[0] - 4, inner[1] + 120, 222, 222, 222, 0), 500);
  // The tooltip: dark text on white beside the pointer.
  EXPECT_GT(test::pages_pixels_like(shot, mx + 14, my + 18, mx + 150, my + 36, 0, 0, 0, 90), 30);

  quit_cleanly();
}

// In the dark interface the chrome standing on and around the pages is
// dark while the paper stays white: a slicer's panel on a page, the desk,
// the shadow, and the tip of a margin mark pointed at on the ruler.
TEST_F(ProgramPageLayout, InTheDarkInterfaceASlicerOnAPageAndTheMarginTipAreDarkChromeAroundWhitePaper) {
  mcp::ControlClient& client = *started_.client;
  for (const auto& [cell, input] :
       std::vector<std::pair<std::string, std::string>>{{"A1", "Region"}, {"A2", "North"}, {"A3", "South"}}) {
    test::control_call(client, "engine.execute",
                       R"({"command":"cell.set","params":{"cell":")" + cell + R"(","input":")" + input + R"("}})");
  }
  test::control_call(client, "engine.execute", R"({"command":"insert.table","params":{"range":"A1:A3"}})");
  const JsonValue inserted = test::control_call(
      client, "engine.execute", R"({"command":"insert.slicer","params":{"column":"Region","at":"C6","width":150,"height":140}})");
  const JsonValue* result = inserted.find("result") != nullptr ? inserted.find("result") : &inserted;
  const int id = static_cast<int>(layout_num(*result, "slicer"));
  test::control_call(client, "engine.execute",
                     R"({"command":"slicer.toggle","params":{"slicer":)" + std::to_string(id) + R"(,"value":"South"}})");
  test::control_call(client, "engine.execute", R"({"command":"selection.set","params":{"range":"A20","active":"A20"}})");
  test::control_call(client, "engine.execute", R"({"command":"view.pageLayout","params":{}})");
  test::control_call(client, "ui.set", R"({"dark":true})");
  const JsonValue layout = settled_pages();
  ASSERT_TRUE(layout.is_object());
  const std::vector<float> page = test::pages_box(layout, "firstPage");
  const std::vector<float> inner = test::pages_box(layout, "firstPrintable");
  const std::vector<float> ruler = test::pages_box(layout, "topRuler");
  // Rest on the left margin's mark of the top ruler: its tip shows.
  const float mx = inner[0], my = (ruler[1] + ruler[3]) / 2;
  test::control_call(client, "ui.move", R"({"x":)" + std::to_string(mx) + R"(,"y":)" + std::to_string(my) + "}");
  test::pages_settled(client);
  const LayoutShot shot = layout_screenshot(client, "gui-page-layout-dark-slicer.png");
  ASSERT_GT(shot.width, 0u);
  const std::optional<test::CellBox> c6 = test::cell_box(client, "C6");
  ASSERT_TRUE(c6.has_value());

  // The desk dark, the paper white in the margin below the tip.
  EXPECT_GT(test::pages_pixels_like(shot, page[0] - 10, page[1] + 120, page[0] - 2, page[1] + 200, 58, 58, 58, 1), 300);
  EXPECT_GT(test::pages_pixels_like(shot, page[0] + 3, page[1] + 120, inner[0] - 3, page[1] + 200, 255, 255, 255, 0), 300);
  // The slicer's panel in the dark chrome's ground on the white page, its header dark green.
  const float panel_w = 150 * c6->w / 64, panel_h = 140 * c6->w / 64;
  const float sx0 = c6->x, sy0 = c6->y, sx1 = c6->x + panel_w, sy1 = c6->y + panel_h;
  EXPECT_GT(test::pages_pixels_like(shot, sx0, sy0, sx1, sy1, 41, 41, 41, 2), static_cast<int>(panel_w * panel_h / 8));
  EXPECT_GT(test::pages_pixels_like(shot, sx0, sy0, sx1, sy0 + 16, 35, 69, 49, 2), static_cast<int>(panel_w * 4));
  EXPECT_GT(test::pages_pixels_like(shot, sx1 + 4, sy0, sx1 + 24, sy1, 255, 255, 255, 0), static_cast<int>(panel_h * 10));
  // The chosen item: the dark accent's light green, written dark enough to read, never in white.
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  for (int y = static_cast<int>(sy0); y < static_cast<int>(sy1) && y < static_cast<int>(shot.height); ++y)
    for (int x = static_cast<int>(sx0); x < static_cast<int>(sx1) && x < static_cast<int>(shot.width); ++x) {
      const auto px = shot.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      if (std::abs(px[0] - 92) <= 2 && std::abs(px[1] - 197) <= 2 && std::abs(px[2] - 135) <= 2) {
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
      }
    }
  ASSERT_GT(right - left, 20) << "no chosen item";
  ASSERT_GT(bottom - top, 8);
  EXPECT_GT(test::pages_pixels_like(shot, left, top, right, bottom, 31, 31, 31, 40), 10);
  EXPECT_EQ(test::pages_pixels_like(shot, left, top, right, bottom, 255, 255, 255, 30), 0);
  // The margin's tip: the dark window ground with light text, beside the pointer.
  EXPECT_GT(test::pages_pixels_like(shot, mx + 14, my + 18, mx + 120, my + 34, 48, 48, 48, 1), 200);
  EXPECT_GT(test::pages_pixels_like(shot, mx + 14, my + 18, mx + 150, my + 36, 238, 238, 238, 60), 20);
  EXPECT_EQ(test::pages_pixels_like(shot, mx + 14, my + 18, mx + 120, my + 34, 255, 255, 255, 0), 0);
  quit_cleanly();
}

}  // namespace
}  // namespace tabloom::gui
