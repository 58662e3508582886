// The real program under Xvfb: the grid's gestures on the Page Layout
// view's pages by injected input. A held fill drag shows its dashed target
// and tip on the page with nothing sent, and its release fills; a column is
// resized from the headings beside the pages; Ctrl adds a range; the cell
// menu opens on a page; a shape on a page is moved. Each gesture is read
// back from the journal, one command at its release. Screenshots stay in
// the build folder.
#include <gtest/gtest.h>

#include <thread>

#include "core/json.h"
#include "image_fixtures.h"
#include "mcp/control_client.h"
#include "program_launcher.h"
#include "program_pages_support.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

class ProgramPageGestures : public test::ProgramFixture {
 protected:
  ProgramPageGestures() : ProgramFixture("program-page-gestures-") {}
};

void ppg_command(mcp::ControlClient& c, std::string_view id, std::string_view params) {
  test::control_call(c, "engine.execute", R"({"command":")" + std::string(id) + R"(","params":)" + std::string(params) + "}");
}

double ppg_engine_commands(const JsonValue& inspect) {
  return inspect.find("perf")->find("engineCommands")->as_number().as_f64();
}

std::string ppg_last_journal(mcp::ControlClient& c) {
  const JsonValue j = test::control_call(c, "engine.journal");
  if (!j.is_array() || j.items().empty()) return {};
  const JsonValue& e = j.items().back();
  return e.find("command")->as_string() + " " + core::json::to_string(*e.find("params"));
}

std::string ppg_point(float x, float y) { return R"("x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y); }

TEST_F(ProgramPageGestures, FillResizeCtrlMenuAndObjectGesturesOnThePages) {
  mcp::ControlClient& c = client();
  ppg_command(c, "range.setValues", R"({"range":"A1:A2","values":[[1],[2]]})");
  ppg_command(c, "insert.shape", R"({"kind":"rectangle","at":"D9","width":100,"height":50,"fill":"C00000"})");
  ppg_command(c, "view.pageLayout", "{}");
  ppg_command(c, "selection.set", R"({"range":"A1:A2"})");
  const JsonValue layout = test::pages_report(c);
  ASSERT_TRUE(layout.is_object());
  const std::vector<float> inner = test::pages_rect(layout, "firstPrintable");
  const std::vector<float> headings = test::pages_rect(layout, "columnHeadings");
  ASSERT_EQ(inner.size(), 4u);
  ASSERT_EQ(headings.size(), 4u);
  const test::CellBox a1 = test::cell_box(c, "A1").value(), a2 = test::cell_box(c, "A2").value(),
                      a5 = test::cell_box(c, "A5").value();
  EXPECT_NEAR(a1.x, inner[0], 1.0f);  // A1 stands at the first page's printable corner
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const double before = ppg_engine_commands(test::pages_settled(c));

  // The pointer at rest: the cursor the view chose and the one the window set, with no command run.
  const std::vector<float> ruler = test::pages_rect(layout, "topRuler");
  ASSERT_EQ(ruler.size(), 4u);
  const test::CellBox b1_at_rest = test::cell_box(c, "B1").value(), e5_at_rest = test::cell_box(c, "E5").value();
  const struct {
    float x, y;
    const char* cursor;
  } resting[] = {
      {e5_at_rest.x + e5_at_rest.w / 2, e5_at_rest.y + e5_at_rest.h / 2, "cell"},
      {b1_at_rest.x + b1_at_rest.w - 1, (headings[1] + headings[3]) / 2, "columnResize"},
      {inner[0] + 1, (ruler[1] + ruler[3]) / 2, "horizontalResize"},
      {inner[0] - 10, e5_at_rest.y, "arrow"},  // the page's margin
  };
  for (const auto& at : resting) {
    test::control_call(c, "ui.move", "{" + ppg_point(at.x, at.y) + "}");
    const JsonValue view = *test::pages_settled(c).find("sheetView");
    EXPECT_EQ(view.find("cursor")->as_string(), at.cursor) << at.x << "," << at.y;
    EXPECT_EQ(view.find("windowCursor")->as_string(), at.cursor) << at.x << "," << at.y;
  }
  EXPECT_EQ(ppg_engine_commands(test::pages_settled(c)), before);

  // A fill drag held from the handle on the page: its target and tip drawn, nothing sent.
  test::control_call(c, "ui.drag", "{" + ppg_point(a2.x + a2.w - 1, a2.y + a2.h - 1) + R"(,"toX":)" +
                                       std::to_string(a5.x + a5.w / 2) + R"(,"toY":)" + std::to_string(a5.y + a5.h / 2) +
                                       R"(,"steps":6,"hold":true})");
  EXPECT_EQ(ppg_engine_commands(test::pages_settled(c)), before);
  (void)test::kept_screenshot(c, "gui-page-layout-fill-preview.png");
  const JsonValue drawn = test::control_call(c, "ui.inspect", R"({"range":"A1:C8"})");
  const JsonValue* list = drawn.find("sheetView") != nullptr ? drawn.find("sheetView")->find("displayList") : nullptr;
  ASSERT_TRUE(list != nullptr && list->is_array());
  bool tip = false;
  int dashes = 0;
  for (const JsonValue& shape : list->items()) {
    const JsonValue* text = shape.find("text");
    tip = tip || (text != nullptr && text->is_string() && text->as_string() == "Preview: 5");
    if (shape.find("kind")->as_string() != "line") continue;
    const std::vector<float> box = test::pages_rect(shape, "rect");
    const bool grey = core::json::to_string(*shape.find("color")) == "[90,90,90,255]";
    // The dashed target's left edge down A1:A5, past A2.
    if (grey && box.size() == 4 && std::abs(box[0] - a1.x) < 1.5f && box[1] > a2.y + a2.h && box[1] < a5.y + a5.h) ++dashes;
  }
  EXPECT_GT(dashes, 1);
  EXPECT_TRUE(tip);
  test::control_call(c, "ui.release", "{" + ppg_point(a5.x + a5.w / 2, a5.y + a5.h / 2) + "}");
  test::pages_settled(c);
  EXPECT_EQ(ppg_last_journal(c), R"(edit.autoFill {"mode":"series","source":"A1:A2","target":"A1:A5"})");
  EXPECT_EQ(test::pages_cell_text(c, "A5"), "5");

  // Column B widened by its edge in the headings above the page: one command at the release.
  const test::CellBox b1 = test::cell_box(c, "B1").value();
  const float hy = (headings[1] + headings[3]) / 2;
  const double before_resize = ppg_engine_commands(test::pages_settled(c));
  test::control_call(c, "ui.drag", "{" + ppg_point(b1.x + b1.w, hy) + R"(,"toX":)" + std::to_string(b1.x + b1.w + 40) +
                                       R"(,"toY":)" + std::to_string(hy) + R"(,"steps":6,"hold":true})");
  EXPECT_EQ(ppg_engine_commands(test::pages_settled(c)), before_resize);
  test::control_call(c, "ui.release", "{" + ppg_point(b1.x + b1.w + 40, hy) + "}");
  test::pages_settled(c);
  const std::string resized = ppg_last_journal(c);
  EXPECT_EQ(resized.rfind(R"(home.columnWidth {"cols":"B:B","width":)", 0), 0u) << resized;
  const test::CellBox b1_after = test::cell_box(c, "B1").value();
  EXPECT_NEAR(b1_after.w, b1.w + 40, 1.5f);

  // A click on C3, Ctrl+click on E5: two ranges.
  const test::CellBox c3 = test::cell_box(c, "C3").value(), e5 = test::cell_box(c, "E5").value();
  test::control_call(c, "ui.click", "{" + ppg_point(c3.x + c3.w / 2, c3.y + c3.h / 2) + "}");
  test::control_call(c, "ui.click", "{" + ppg_point(e5.x + e5.w / 2, e5.y + e5.h / 2) + R"(,"ctrl":true})");
  EXPECT_EQ(test::pages_selection(c), "C3,E5");
  const io::testing::DecodedImage two = test::kept_screenshot(c, "gui-page-layout-ctrl-selection.png");
  // C3 tinted in the accent's light shade, E5 (the active cell) framed in the accent.
  EXPECT_GT(test::pages_pixels_like(two, c3.x + 3, c3.y + 3, c3.x + c3.w - 3, c3.y + c3.h - 3, 221, 236, 228, 8), (c3.w - 8) * (c3.h - 8) / 2);
  EXPECT_GT(test::pages_pixels_like(two, e5.x - 2, e5.y - 2, e5.x + e5.w + 2, e5.y + e5.h + 2, 16, 124, 65, 40), 2 * e5.w);
  EXPECT_LT(test::pages_pixels_like(two, e5.x + 3, e5.y + 3, e5.x + e5.w - 3, e5.y + e5.h - 3, 221, 236, 228, 8), 5);

  // The cell menu by a right click on a page's cell.
  test::control_call(c, "ui.click", "{" + ppg_point(c3.x + c3.w / 2, c3.y + c3.h / 2) + R"(,"button":"right"})");
  JsonValue r = test::pages_settled(c);
  const JsonValue* open = r.find("popup")->find("open");
  ASSERT_TRUE(open != nullptr && open->is_object()) << core::json::to_string(*r.find("popup"));
  EXPECT_EQ(open->find("count")->as_number().as_f64(), 21);
  (void)test::kept_screenshot(c, "gui-page-layout-cell-menu.png");
  test::control_call(c, "ui.key", R"({"key":"Escape"})");
  test::pages_settled(c);

  // The shape on the page dragged 60 points right: one object.move at the release.
  const test::CellBox d9 = test::cell_box(c, "D9").value();
  const double before_move = ppg_engine_commands(test::pages_settled(c));
  const float sx = d9.x + 30, sy = d9.y + 20;
  test::control_call(c, "ui.drag", "{" + ppg_point(sx, sy) + R"(,"toX":)" + std::to_string(sx + 60) + R"(,"toY":)" +
                                       std::to_string(sy) + R"(,"steps":6,"hold":true})");
  EXPECT_EQ(ppg_engine_commands(test::pages_settled(c)), before_move);
  const io::testing::DecodedImage held = test::kept_screenshot(c, "gui-page-layout-object-drag.png");
  // Still drawn where it was while held.
  EXPECT_GT(test::pages_pixels_like(held, d9.x + 5, d9.y + 5, d9.x + 25, d9.y + 25, 192, 0, 0, 10), 300);
  test::control_call(c, "ui.release", "{" + ppg_point(sx + 60, sy) + "}");
  test::pages_settled(c);
  const std::string moved = ppg_last_journal(c);
  EXPECT_EQ(moved.rfind(R"(object.move {"at":)", 0), 0u) << moved;
  const io::testing::DecodedImage after = test::kept_screenshot(c, "gui-page-layout-object-moved.png");
  EXPECT_LT(test::pages_pixels_like(after, d9.x + 2, d9.y + 5, d9.x + 12, d9.y + 25, 192, 0, 0, 10), 5);
  EXPECT_GT(test::pages_pixels_like(after, d9.x + 65, d9.y + 5, d9.x + 85, d9.y + 25, 192, 0, 0, 10), 300);
}

// The rectangle [x, y, w, h] of the accessible node the window made for a drawn tip.
std::vector<float> ppg_tip_rect(const JsonValue& inspect, std::string_view id) {
  for (const JsonValue& n : inspect.find("accessibility")->find("nodes")->items())
    if (const JsonValue* i = n.find("id"); i != nullptr && i->is_string() && i->as_string() == id) {
      std::vector<float> out;
      for (const JsonValue& v : n.find("rect")->items()) out.push_back(static_cast<float>(v.as_number().as_f64()));
      return out;
    }
  return {};
}

TEST_F(ProgramPageGestures, TheInputMessageANoteAndATextBoxEditorStandOverTheirCellsOnThePage) {
  mcp::ControlClient& c = client();
  ppg_command(c, "data.validation",
              R"({"range":"C6","type":"list","formula1":"Red,Green","inputTitle":"Colour","inputMessage":"Pick one"})");
  ppg_command(c, "review.newNote", R"({"cell":"E9","text":"Checked twice"})");
  ppg_command(c, "review.showAllNotes", "{}");
  ppg_command(c, "insert.textBox", R"({"at":"B14","width":160,"height":60,"text":"Plan"})");
  ppg_command(c, "view.pageLayout", "{}");
  ppg_command(c, "selection.set", R"({"cell":"C6"})");
  ASSERT_TRUE(test::pages_report(c).is_object());
  const test::CellBox c6 = test::cell_box(c, "C6").value(), e9 = test::cell_box(c, "E9").value(),
                      b14 = test::cell_box(c, "B14").value();
  test::wait_frames(c, 3);
  JsonValue r = test::control_call(c, "ui.inspect");
  // The tips' boxes as drawn, hung at their cells' corners on the page.
  const std::vector<float> message = ppg_tip_rect(r, "tip:input-message"), note = ppg_tip_rect(r, "tip:note:E9");
  ASSERT_EQ(message.size(), 4u);
  ASSERT_EQ(note.size(), 4u);
  EXPECT_NEAR(message[0], c6.x + 8, 1.0f);
  EXPECT_NEAR(message[1], c6.y + c6.h + 6, 1.0f);
  EXPECT_NEAR(note[0], e9.x + e9.w + 10, 1.0f);
  EXPECT_NEAR(note[1], e9.y, 1.0f);
  const io::testing::DecodedImage tips = test::kept_screenshot(c, "gui-page-layout-tips.png");
  // The message's pale fill (the light interface's notice yellow) inside its frame.
  EXPECT_GT(test::pages_pixels_like(tips, message[0] + 2, message[1] + 2, message[0] + message[2] - 2, message[1] + message[3] - 2, 255,
                       244, 206, 4),
            static_cast<int>(message[2] * message[3] / 3));
  // A double click on the text box opens its editor over the box on the page.
  test::control_call(c, "ui.click", "{" + ppg_point(b14.x + 20, b14.y + 10) + R"(,"count":2})");
  test::wait_input_handled(c);
  test::wait_frames(c, 3);
  r = test::control_call(c, "ui.inspect");
  const JsonValue* edit = r.find("textBox");
  ASSERT_TRUE(edit != nullptr && edit->is_object()) << core::json::to_string(r.find("selectedChart") ? *r.find("selectedChart") : r);
  const std::vector<float> editor = [&] {
    std::vector<float> out;
    if (const JsonValue* e = edit->find("editor"); e != nullptr && e->is_array())
      for (const JsonValue& v : e->items()) out.push_back(static_cast<float>(v.as_number().as_f64()));
    return out;
  }();
  ASSERT_EQ(editor.size(), 4u);
  EXPECT_NEAR(editor[0], b14.x + 4, 0.5f);
  EXPECT_NEAR(editor[1], b14.y + 4, 0.5f);
  test::control_call(c, "ui.text", R"({"text":" ahead"})");
  test::wait_input_handled(c);
  test::wait_frames(c, 3);
  const io::testing::DecodedImage typing = test::kept_screenshot(c, "gui-page-layout-text-box-editor.png");
  // The typed text in the editor, and the box on the page leaving its own text to it.
  EXPECT_GT(test::pages_pixels_like(typing, editor[0], editor[1], editor[0] + editor[2], editor[1] + 16, 0, 0, 0, 100), 40);
  EXPECT_EQ(test::control_call(c, "ui.inspect", R"({"range":"B14:E18"})").find("textBox")->find("text")->as_string(),
            "Plan ahead");
  const JsonValue drawn = test::control_call(c, "ui.inspect", R"({"range":"A12:F20"})");
  for (const JsonValue& shape : drawn.find("sheetView")->find("displayList")->items()) {
    if (const JsonValue* text = shape.find("text"); text != nullptr && text->is_string()) {
      EXPECT_EQ(text->as_string().find("Plan"), std::string::npos) << text->as_string();
    }
  }
}

}  // namespace
}  // namespace tabloom::gui

namespace tabloom::gui {
namespace {

// The rectangles [x, y, w, h] of a list in a report.
std::vector<std::vector<float>> ppg_boxes(const JsonValue* list) {
  std::vector<std::vector<float>> out;
  if (list == nullptr || !list->is_array()) return out;
  for (const JsonValue& box : list->items()) {
    std::vector<float> r;
    for (const JsonValue& v : box.items()) r.push_back(static_cast<float>(v.as_number().as_f64()));
    if (r.size() == 4) out.push_back(std::move(r));
  }
  return out;
}

TEST_F(ProgramPageGestures, ATextBoxAcrossTwoPagesIsEditedOnEitherPage) {
  mcp::ControlClient& c = client();
  ppg_command(c, "view.pageLayout", "{}");
  // The first page's last column, and the second page across, from the view's own report.
  JsonValue pages = test::pages_report(c);
  ASSERT_TRUE(pages.is_object());
  std::string last_column;
  std::vector<float> second;
  for (const JsonValue& b : pages.find("blocks")->items()) {
    const std::string range = b.find("range")->as_string();
    if (b.find("pageRow")->as_number().as_f64() != 0) continue;
    if (b.find("pageColumn")->as_number().as_f64() == 0) {
      const std::string end = range.substr(range.find(':') + 1);
      last_column = end.substr(0, end.find_first_of("0123456789"));
    } else if (b.find("pageColumn")->as_number().as_f64() == 1) {
      second = test::pages_rect(b, "rect");
    }
  }
  ASSERT_FALSE(last_column.empty());
  ASSERT_EQ(second.size(), 4u) << "no second page across in " << core::json::to_string(pages);
  // A box from the first page's last column far into the second page.
  ppg_command(c, "insert.textBox", R"({"at":")" + last_column + R"(4","width":300,"height":70,"text":"Plan"})");
  test::wait_frames(c, 3);
  const test::CellBox anchor = test::cell_box(c, last_column + "4").value();
  // A double click on the box's part on the second page opens the edit there.
  const float y = anchor.y + 20;
  test::control_call(c, "ui.click", "{" + ppg_point(second[0] + 60, y) + R"(,"count":2})");
  test::wait_input_handled(c);
  test::wait_frames(c, 3);
  JsonValue r = test::control_call(c, "ui.inspect");
  const JsonValue* edit = r.find("textBox");
  ASSERT_TRUE(edit != nullptr && edit->is_object()) << core::json::to_string(r.find("selectedChart") ? *r.find("selectedChart") : r);
  std::vector<std::vector<float>> pieces = ppg_boxes(edit->find("editorPieces"));
  // One part on each page: the anchor's page first, the second cut at that page's cells.
  ASSERT_EQ(pieces.size(), 2u) << core::json::to_string(*edit);
  EXPECT_NEAR(pieces[0][0], anchor.x + 4, 0.5f);
  EXPECT_LT(pieces[0][0] + pieces[0][2], second[0]);
  EXPECT_NEAR(pieces[1][0], second[0], 0.5f);
  EXPECT_NEAR(pieces[1][1], anchor.y + 4, 0.5f);
  // A click inside the second page's part keeps the edit; typing goes on at the caret.
  test::control_call(c, "ui.click", "{" + ppg_point(pieces[1][0] + 30, pieces[1][1] + 10) + "}");
  test::wait_input_handled(c);
  test::control_call(c, "ui.text", R"({"text":" ahead of the closing numbers for the quarter"})");
  test::wait_input_handled(c);
  test::wait_frames(c, 3);
  r = test::control_call(c, "ui.inspect");
  edit = r.find("textBox");
  ASSERT_TRUE(edit != nullptr && edit->is_object()) << "the click on the second page ended the edit";
  EXPECT_EQ(edit->find("text")->as_string(), "Plan ahead of the closing numbers for the quarter");
  pieces = ppg_boxes(edit->find("editorPieces"));
  ASSERT_EQ(pieces.size(), 2u);
  const io::testing::DecodedImage shot = test::kept_screenshot(c, "gui-page-layout-text-box-two-pages.png");
  // The line runs on across the page gap: its ink on both pages' parts.
  for (const std::vector<float>& piece : pieces) {
    EXPECT_GT(test::pages_pixels_like(shot, piece[0], piece[1], piece[0] + piece[2], piece[1] + 18, 0, 0, 0, 110), 20)
        << piece[0];
  }
  // A click on a cell away from the box stores the text once.
  const test::CellBox away = test::cell_box(c, "B20").value();
  test::control_call(c, "ui.click", "{" + ppg_point(away.x + 5, away.y + 5) + "}");
  test::wait_input_handled(c);
  test::wait_frames(c, 2);
  const JsonValue journal = test::control_call(c, "engine.journal");
  std::vector<std::string> stored;
  for (const JsonValue& e : journal.items())
    if (e.find("command")->as_string() == "shape.setText") stored.push_back(e.find("params")->find("text")->as_string());
  EXPECT_EQ(stored, std::vector<std::string>{"Plan ahead of the closing numbers for the quarter"});
  r = test::control_call(c, "ui.inspect");
  EXPECT_TRUE(r.find("textBox") == nullptr || r.find("textBox")->is_null());
}

}  // namespace
}  // namespace tabloom::gui
