// The real program under Xvfb: the cursor and tips the pointer shows over
// the grid (as reported and as the window set them), the fill's options
// menu opened by Alt+Shift+F10 (injected and as a real X key) and chosen
// by arrows, a whole column pointed at by its header while a formula is
// typed and boxed down the whole cell area, and the accessible nodes of the
// tips standing exactly where the tips are drawn, long tip texts wrapped by
// words inside boxes grown to hold them; a band drawn with Lasso
// Select selecting the shapes inside it, and both moved by one drag in one
// command. Screenshots are kept in the build folder (grid-hover-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <thread>

#include "core/addr.h"
#include "core/json.h"
#include "program_launcher.h"
#include "program_screenshot.h"
#include "program_x_keys.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

JsonValue hv_call(mcp::ControlClient& c, std::string_view method, std::string_view params = "{}") {
  return test::control_call(c, method, params);
}

void hv_command(mcp::ControlClient& c, std::string_view id, std::string_view params) {
  hv_call(c, "command", R"({"command":")" + std::string(id) + R"(","params":)" + std::string(params) + "}");
}

JsonValue hv_settled(mcp::ControlClient& c) {
  test::wait_input_handled(c);
  test::wait_frames(c, 2);
  return hv_call(c, "ui.inspect");
}

std::string hv_point(float x, float y) { return R"("x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y); }

test::CellBox hv_box(mcp::ControlClient& c, std::string_view cell) {
  const std::optional<test::CellBox> b = test::cell_box(c, cell);
  EXPECT_TRUE(b.has_value()) << cell;
  return b.value_or(test::CellBox{});
}

std::string hv_text(const JsonValue& o, std::string_view key) {
  const JsonValue* v = o.find(key);
  return v != nullptr && v->is_string() ? v->as_string() : std::string();
}

// The cursor the grid reports and the one the window set, at a point.
std::pair<std::string, std::string> hv_cursor_at(mcp::ControlClient& c, float x, float y) {
  hv_call(c, "ui.move", "{" + hv_point(x, y) + "}");
  const JsonValue r = hv_settled(c);
  const JsonValue& view = *r.find("sheetView");
  return {hv_text(view, "cursor"), hv_text(view, "windowCursor")};
}

bool hv_drawn(mcp::ControlClient& c, std::string_view text) {
  const std::vector<std::string> texts = test::drawn_text_list(hv_call(c, "ui.drawnTexts"));
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A reported [x, y, w, h], read by the letters "x", "y", "w" and "h".
std::function<float(std::string_view)> hv_rect(const JsonValue& rect) {
  std::array<float, 4> v{};
  const std::vector<JsonValue>& items = rect.items();
  for (std::size_t i = 0; i < 4 && i < items.size(); ++i) v[i] = static_cast<float>(items[i].as_number().as_f64());
  return [v](std::string_view k) { return v[k == "x" ? 0 : k == "y" ? 1 : k == "w" ? 2 : 3]; };
}

class ProgramGridHover : public test::ProgramFixture {
 protected:
  ProgramGridHover() : ProgramFixture("program-grid-hover-") {}
};

TEST_F(ProgramGridHover, ThePointerShowsTheCursorAndTipOfWhatAPressWouldDo) {
  mcp::ControlClient& c = client();
  hv_command(c, "selection.set", R"({"range":"B2:C3"})");
  hv_call(c, "ui.drawnTexts", R"({"record":true})");
  const test::CellBox b2 = hv_box(c, "B2"), c3 = hv_box(c, "C3"), e5 = hv_box(c, "E5"), d1 = hv_box(c, "D1");
  const JsonValue vp = *hv_settled(c).find("sheetView")->find("viewport");
  const float header = static_cast<float>(vp.find("columnHeaderHeight")->as_number().as_f64());
  const float row_header = static_cast<float>(vp.find("rowHeaderWidth")->as_number().as_f64());
  const float cells_left = b2.x - hv_box(c, "A2").w;
  struct Place {
    std::string name;
    float x, y;
    std::string cursor;
  };
  const std::vector<Place> places = {
      {"the fill handle", c3.x + c3.w, c3.y + c3.h, "crosshair"},
      {"the selection's border", b2.x + 1, b2.y + b2.h, "move"},
      {"a cell", e5.x + e5.w / 2, e5.y + e5.h / 2, "cell"},
      {"a column's edge", d1.x + d1.w - 2, d1.y - header * 0.3f, "columnResize"},
      {"a row's edge", cells_left - 10, e5.y + e5.h + 1, "rowResize"},
      {"the row freeze handle", cells_left - row_header + 2, b2.y - hv_box(c, "A1").h + 1, "verticalResize"},
      {"a column header", d1.x + d1.w / 2, d1.y - header / 2, "arrow"},
  };
  for (const Place& p : places) {
    const auto [grid, window] = hv_cursor_at(c, p.x, p.y);
    EXPECT_EQ(grid, p.cursor) << p.name;
    EXPECT_EQ(window, p.cursor) << p.name;  // what the shell gave the window system
  }
  // The fill handle's tip is drawn beside the pointer, as it is written.
  (void)hv_cursor_at(c, c3.x + c3.w, c3.y + c3.h);
  EXPECT_TRUE(hv_drawn(c, "Drag to fill cells. Drag from inside a cell to select a range."));
  (void)test::kept_screenshot(c, "grid-hover-fill-tip.png");
  // The column freeze handle's tip, through the catalogue.
  const auto [freeze, shown] = hv_cursor_at(c, cells_left + 1, d1.y - header + 2);
  EXPECT_EQ(freeze, "horizontalResize");
  EXPECT_EQ(shown, "horizontalResize");
  EXPECT_TRUE(hv_drawn(c, "Drag to freeze columns"));
  (void)test::kept_screenshot(c, "grid-hover-freeze-tip.png");
  // Hovering ran no engine command.
  const double before = hv_settled(c).find("perf")->find("engineCommands")->as_number().as_f64();
  (void)hv_cursor_at(c, e5.x + 3, e5.y + 3);
  (void)hv_cursor_at(c, c3.x + c3.w, c3.y + c3.h);
  EXPECT_EQ(hv_settled(c).find("perf")->find("engineCommands")->as_number().as_f64(), before);
}

TEST_F(ProgramGridHover, AltShiftF10OpensTheFillOptionsAndTheArrowsChoose) {
  mcp::ControlClient& c = client();
  hv_command(c, "range.setValues", R"({"range":"A1:A2","values":[[1],[2]]})");
  hv_command(c, "home.bold", R"({"range":"A1:A2","on":true})");
  hv_command(c, "selection.set", R"({"range":"A1:A2"})");
  const test::CellBox a2 = hv_box(c, "A2"), a6 = hv_box(c, "A6");
  hv_settled(c);
  hv_call(c, "ui.drag", "{" + hv_point(a2.x + a2.w, a2.y + a2.h) + R"(,"toX":)" + std::to_string(a6.x + a6.w / 2) +
                            R"(,"toY":)" + std::to_string(a6.y + a6.h / 2) + R"(,"steps":6})");
  hv_settled(c);
  ASSERT_EQ(hv_text(hv_call(c, "cell.get", R"({"cell":"A6"})"), "text"), "6");
  hv_call(c, "ui.drawnTexts", R"({"record":true})");
  hv_call(c, "ui.key", R"({"key":"F10","alt":true,"shift":true})");
  hv_settled(c);
  EXPECT_TRUE(hv_drawn(c, "Fill Formatting Only"));
  (void)test::kept_screenshot(c, "grid-hover-fill-options-key.png");
  // Closed again by the same key as a real X key, through SDL's translation.
  if (test::xdotool_installed()) {
    const std::string env = test::x_client_environment(started_.program->xauthority(), dir_);
    ASSERT_FALSE(env.empty());
    ASSERT_EQ(std::system((env + " xdotool key --delay 40 alt+shift+F10").c_str()), 0);
    bool closed = false;
    for (int i = 0; i < 100 && !closed; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      hv_call(c, "ui.drawnTexts", R"({"record":true})");
      test::wait_frames(c, 2);
      closed = !hv_drawn(c, "Fill Formatting Only");
    }
    EXPECT_TRUE(closed);
    hv_call(c, "ui.key", R"({"key":"F10","alt":true,"shift":true})");
  }
  hv_call(c, "ui.key", R"({"key":"Down"})");
  hv_call(c, "ui.key", R"({"key":"Down"})");
  hv_call(c, "ui.key", R"({"key":"Enter"})");
  hv_settled(c);
  // Formats only: A3:A6 keep the bold but lose the numbers.
  EXPECT_EQ(hv_text(hv_call(c, "cell.get", R"({"cell":"A6"})"), "text"), "");
  EXPECT_EQ(hv_text(hv_call(c, "document.inspect"), "selection"), "A1:A6");
}

TEST_F(ProgramGridHover, AColumnHeaderPointedAtInAFormulaIsBoxedDownTheWholeCellArea) {
  mcp::ControlClient& c = client();
  hv_command(c, "selection.set", R"({"cell":"E3"})");
  hv_settled(c);
  hv_call(c, "ui.text", R"({"text":"=SUM("})");
  hv_settled(c);
  const test::CellBox b1 = hv_box(c, "B1"), b30 = hv_box(c, "B30");
  hv_call(c, "ui.click", "{" + hv_point(b1.x + b1.w / 2, b1.y - 8) + "}");
  const JsonValue r = hv_settled(c);
  const JsonValue* editor = r.find("editor");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(hv_text(*editor, "text"), "=SUM(B:B");
  // The display list over column B: its two sides in the first reference colour,
  // from row 1 down past the last row that shows.
  const JsonValue listed = hv_call(c, "ui.inspect", R"({"range":"B1:B30"})");
  int sides = 0;
  for (const JsonValue& s : listed.find("sheetView")->find("displayList")->items()) {
    const std::vector<JsonValue>& colour = s.find("color")->items();
    const auto num = hv_rect(*s.find("rect"));
    if (colour.size() < 4 || colour[0].as_number().as_f64() != 46 || colour[1].as_number().as_f64() != 111 ||
        colour[2].as_number().as_f64() != 216 || colour[3].as_number().as_f64() != 255) {
      continue;
    }
    if (num("w") > 1.6f || num("h") < b30.y + b30.h - b1.y) continue;
    const bool at_left = std::abs(num("x") - b1.x) < 0.6f, at_right = std::abs(num("x") + num("w") - (b1.x + b1.w)) < 0.6f;
    sides += at_left || at_right;
  }
  EXPECT_EQ(sides, 2);
  // On screen: blue down B's left edge from row 2 to row 30.
  const io::testing::DecodedImage shot = test::kept_screenshot(c, "grid-hover-whole-column.png");
  int blue = 0, rows = 0;
  for (float y = b1.y + b1.h + 2; y < b30.y + b30.h; y += 7, ++rows) {
    const auto px = shot.pixel(static_cast<std::uint32_t>(b1.x + 0.7f), static_cast<std::uint32_t>(y));
    blue += std::abs(px[0] - 46) < 30 && std::abs(px[1] - 111) < 30 && std::abs(px[2] - 216) < 30;
  }
  EXPECT_EQ(blue, rows);
  hv_call(c, "ui.key", R"({"key":"Escape"})");
}

// The box of pixels in the tip's fill colour around a rectangle.
struct HvBounds {
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
};
HvBounds hv_fill_bounds(const io::testing::DecodedImage& image, float x, float y, float w, float h, int r, int g, int b) {
  HvBounds out;
  for (int py = static_cast<int>(y) - 8; py < static_cast<int>(y + h) + 8; ++py) {
    for (int px = static_cast<int>(x) - 8; px < static_cast<int>(x + w) + 8; ++px) {
      if (px < 0 || py < 0 || px >= static_cast<int>(image.width) || py >= static_cast<int>(image.height)) continue;
      const auto p = image.pixel(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py));
      if (p[0] != r || p[1] != g || p[2] != b) continue;
      out.left = std::min(out.left, static_cast<float>(px));
      out.top = std::min(out.top, static_cast<float>(py));
      out.right = std::max(out.right, static_cast<float>(px + 1));
      out.bottom = std::max(out.bottom, static_cast<float>(py + 1));
    }
  }
  return out;
}

// The fill a tip of the light interface is painted in: a note's and an
// input message's the notice yellow, a link's the window's white. A white
// tip over the white sheet is told from it by its frame: the fill is looked
// for inside the box, and the box's edges must be drawn in another colour.
struct HvTipFill {
  int r, g, b;
  bool over_sheet_white;
};
HvTipFill hv_tip_fill(const std::string& id) {
  if (id.starts_with("tip:link:")) return HvTipFill{255, 255, 255, true};
  return HvTipFill{255, 244, 206, false};
}
HvBounds hv_tip_fill_bounds(const io::testing::DecodedImage& image, const std::string& id, float x, float y, float w,
                            float h) {
  const HvTipFill f = hv_tip_fill(id);
  if (!f.over_sheet_white) return hv_fill_bounds(image, x, y, w, h, f.r, f.g, f.b);
  HvBounds out;
  for (int py = static_cast<int>(y); py < static_cast<int>(y + h); ++py) {
    for (int px = static_cast<int>(x); px < static_cast<int>(x + w); ++px) {
      if (px < 0 || py < 0 || px >= static_cast<int>(image.width) || py >= static_cast<int>(image.height)) continue;
      const auto p = image.pixel(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py));
      const bool fill = p[0] == f.r && p[1] == f.g && p[2] == f.b;
      if (!fill) continue;
      out.left = std::min(out.left, static_cast<float>(px));
      out.top = std::min(out.top, static_cast<float>(py));
      out.right = std::max(out.right, static_cast<float>(px + 1));
      out.bottom = std::max(out.bottom, static_cast<float>(py + 1));
    }
  }
  // The frame's left and right sides, a few points in from the corners: on
  // each row a column at the box's edge or a point beside it (a box at a
  // fractional place has its frame in either) is not the fill.
  auto is_fill = [&](int px, int py) {
    if (px < 0 || py < 0 || px >= static_cast<int>(image.width) || py >= static_cast<int>(image.height)) return false;
    const auto p = image.pixel(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py));
    return p[0] == f.r && p[1] == f.g && p[2] == f.b;
  };
  int rows = 0, framed = 0;
  const int left = static_cast<int>(x), right = static_cast<int>(x + w) - 1;
  for (int py = static_cast<int>(y) + 4; py < static_cast<int>(y + h) - 4; ++py) {
    ++rows;
    auto framed_at = [&](int edge) { return !is_fill(edge - 1, py) || !is_fill(edge, py) || !is_fill(edge + 1, py); };
    framed += framed_at(left) && framed_at(right);
  }
  EXPECT_GT(rows, 0) << id;
  EXPECT_EQ(framed, rows) << id << ": the frame is not drawn along the box's sides";
  return out;
}

// The tip's fill lies inside the one-point frame of the box a node names.
void hv_expect_tip_fill_inside(const io::testing::DecodedImage& shot, const std::string& id,
                               const std::function<float(std::string_view)>& num) {
  const HvBounds fill = hv_tip_fill_bounds(shot, id, num("x"), num("y"), num("w"), num("h"));
  EXPECT_NEAR(fill.left, num("x") + 1, 1.5f);
  EXPECT_NEAR(fill.top, num("y") + 1, 1.5f);
  EXPECT_NEAR(fill.right, num("x") + num("w") - 1, 1.5f);
  EXPECT_NEAR(fill.bottom, num("y") + num("h") - 1, 1.5f);
}

// The three tips at once: the input message "Colour" of the active cell C4,
// the note of `note_cell` (Show All Notes on) and the tip of a link to D20
// in `link_cell` under the pointer; the report of the frame that drew them.
JsonValue hv_show_tips(mcp::ControlClient& c, const std::string& message, const std::string& note_cell,
                       const std::string& note, const std::string& link_cell) {
  hv_command(c, "data.validation", R"({"range":"C4","type":"list","formula1":"Red,Green,Blue","inputTitle":"Colour",)"
                                   R"("inputMessage":")" + message + R"("})");
  hv_command(c, "review.newNote", R"({"cell":")" + note_cell + R"(","text":")" + note + R"("})");
  hv_command(c, "review.showAllNotes", "{}");
  hv_command(c, "cell.set", R"({"cell":")" + link_cell + R"(","input":"go"})");
  hv_command(c, "insert.link", R"({"cell":")" + link_cell + R"(","target":"#D20"})");
  hv_command(c, "selection.set", R"({"cell":"C4"})");
  const test::CellBox link = hv_box(c, link_cell);
  hv_call(c, "ui.move", "{" + hv_point(link.x + 6, link.y + link.h / 2) + "}");
  hv_settled(c);
  test::wait_frames(c, 3);
  return hv_call(c, "ui.inspect");
}

TEST_F(ProgramGridHover, TheTipsAccessibleNodesStandWhereTheTipsAreDrawn) {
  mcp::ControlClient& c = client();
  const JsonValue r = hv_show_tips(c, "Pick one of the three", "G3", "A note that is long enough to be wide", "B12");
  const io::testing::DecodedImage shot = test::kept_screenshot(c, "grid-hover-tips.png");
  int checked = 0;
  for (const JsonValue& n : r.find("accessibility")->find("nodes")->items()) {
    const std::string id = hv_text(n, "id");
    if (id != "tip:input-message" && id != "tip:note:G3" && id != "tip:link:B12") continue;
    SCOPED_TRACE(id);
    hv_expect_tip_fill_inside(shot, id, hv_rect(*n.find("rect")));
    ++checked;
  }
  EXPECT_EQ(checked, 3);
}

// A link to D20 in `cell`, the pointer at (x, y) over it; the report of a
// frame that drew its tip.
JsonValue hv_hover_link(mcp::ControlClient& c, const std::string& cell, float x, float y) {
  hv_command(c, "cell.set", R"({"cell":")" + cell + R"(","input":"go"})");
  hv_command(c, "insert.link", R"({"cell":")" + cell + R"(","target":"#D20"})");
  hv_call(c, "ui.move", "{" + hv_point(x, y) + "}");
  hv_settled(c);
  test::wait_frames(c, 3);
  return hv_call(c, "ui.inspect");
}

// On a right-to-left sheet the link tip is drawn beside the pointer, as on
// any sheet, and its accessible node names the box drawn there.
TEST_F(ProgramGridHover, AMirroredSheetsLinkTipAndItsNodeStandBesideThePointer) {
  mcp::ControlClient& c = client();
  hv_command(c, "view.rightToLeft", R"({"on":true})");
  const test::CellBox f6 = hv_box(c, "F6");
  const float px = f6.x + 6, py = f6.y + f6.h / 2;
  const JsonValue r = hv_hover_link(c, "F6", px, py);
  const io::testing::DecodedImage shot = test::kept_screenshot(c, "grid-hover-mirrored-link-tip.png");
  const JsonValue* node = nullptr;
  for (const JsonValue& n : r.find("accessibility")->find("nodes")->items())
    if (hv_text(n, "id") == "tip:link:F6") node = &n;
  ASSERT_NE(node, nullptr);
  const auto num = hv_rect(*node->find("rect"));
  EXPECT_NEAR(num("x"), px + 14, 0.5f);
  EXPECT_NEAR(num("y"), py + 18, 0.5f);
  hv_expect_tip_fill_inside(shot, "tip:link:F6", num);
}

// A tip's lines as painted, top to bottom (a strong line is painted twice
// at the same height: kept once), with the widest run.
struct HvTipLines {
  std::vector<std::string> lines;
  float widest = 0;
  float right = 0;  // the rightmost end of a run
  float last_y = 0;
};
HvTipLines hv_tip_lines(const JsonValue& tip) {
  HvTipLines out;
  float y = -1;
  for (const JsonValue& run : tip.find("texts")->items()) {
    const float ry = static_cast<float>(run.find("y")->as_number().as_f64());
    const float x = static_cast<float>(run.find("x")->as_number().as_f64());
    const float w = static_cast<float>(run.find("width")->as_number().as_f64());
    out.widest = std::max(out.widest, w);
    out.right = std::max(out.right, x + w);
    if (ry != y) out.lines.push_back(hv_text(run, "text"));
    y = out.last_y = ry;
  }
  return out;
}

std::string hv_without_spaces(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](char ch) { return ch == ' ' || ch == '\n'; }), s.end());
  return s;
}

TEST_F(ProgramGridHover, LongTipTextsWrapByWordsInsideTheirBoxes) {
  mcp::ControlClient& c = client();
  const std::string message = "Pick one of the three colours that the printed report can show for this region";
  const std::string note = "A note long enough to need lines: Pneumonoultramicroscopicsilicovolcanoconiosis-and-more-of-the-same included";
  const JsonValue r = hv_show_tips(c, message, "H3", note, "B14");
  const io::testing::DecodedImage shot = test::kept_screenshot(c, "grid-hover-wrapped-tips.png");
  struct Expected {
    std::string id;
    std::string text;  // everything the tip says
    float width;       // the widest line it may have
    std::size_t lines; // at least
  };
  const std::vector<Expected> expected = {
      {"tip:input-message", "Colour" + message, 220, 3},
      {"tip:note:H3", note, 240, 4},
      {"tip:link:B14", "#D20:\nClick once to follow. Click and hold to select this cell.", 240, 3},
  };
  std::size_t checked = 0;
  for (const JsonValue& tip : r.find("sheetView")->find("tips")->items()) {
    for (const Expected& e : expected) {
      if (hv_text(tip, "id") != e.id) continue;
      ++checked;
      SCOPED_TRACE(e.id);
      const auto box = hv_rect(*tip.find("rect"));
      const HvTipLines lines = hv_tip_lines(tip);
      // Nothing is lost or cut: the lines say the whole text, each within the width.
      std::string said;
      for (const std::string& l : lines.lines) said += l;
      said = hv_without_spaces(said);
      const std::string wanted = hv_without_spaces(e.text);
      // A note's tip says its author first.
      ASSERT_GE(said.size(), wanted.size());
      EXPECT_EQ(said.substr(said.size() - wanted.size()), wanted);
      if (e.id != "tip:note:H3") {
        EXPECT_EQ(said, wanted);
      }
      EXPECT_GE(lines.lines.size(), e.lines);
      EXPECT_LE(lines.widest, e.width + 0.5f);
      EXPECT_LE(lines.right, box("x") + box("w"));
      EXPECT_LE(box("w"), e.width + 13);
      // The box grew to hold the last line, and the fill is painted down to it.
      EXPECT_LT(lines.last_y, box("y") + box("h"));
      const HvBounds fill = hv_tip_fill_bounds(shot, e.id, box("x"), box("y"), box("w"), box("h"));
      EXPECT_NEAR(fill.bottom, box("y") + box("h") - 1, 1.5f);
      // Ink on the last line, inside the box.
      int ink = 0;
      for (int y = static_cast<int>(lines.last_y) - 8; y <= static_cast<int>(lines.last_y); ++y) {
        for (int x = static_cast<int>(box("x")) + 2; x < static_cast<int>(box("x") + box("w")) - 2; ++x) {
          const auto p = shot.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
          ink += p[0] < 120 && p[1] < 120 && p[2] < 120;
        }
      }
      EXPECT_GT(ink, 10);
    }
  }
  EXPECT_EQ(checked, expected.size());
}

TEST_F(ProgramGridHover, ALinkTipInTheWindowsCornerStaysInsideIt) {
  mcp::ControlClient& c = client();
  const JsonValue vp = *hv_settled(c).find("sheetView")->find("viewport");
  // A cell of the last row that shows, near the right of the cell area.
  const std::optional<core::RangeRef> visible = core::RangeRef::parse_a1(hv_text(vp, "visible"));
  ASSERT_TRUE(visible.has_value()) << hv_text(vp, "visible");
  const std::string corner = core::CellRef{visible->end.row, visible->end.col - 1}.to_a1();
  const test::CellBox box = hv_box(c, corner);
  const float px = box.x + 6, py = box.y + 4;
  const JsonValue r = hv_hover_link(c, corner, px, py);
  const io::testing::DecodedImage shot = test::kept_screenshot(c, "grid-hover-link-tip-corner.png");
  const JsonValue* tip = nullptr;
  for (const JsonValue& t : r.find("sheetView")->find("tips")->items())
    if (hv_text(t, "id") == "tip:link:" + corner) tip = &t;
  ASSERT_NE(tip, nullptr);
  const auto rect = hv_rect(*tip->find("rect"));
  // Inside the window, and above the pointer since below it there is no room.
  EXPECT_GE(rect("x"), 2);
  EXPECT_LE(rect("x") + rect("w"), static_cast<float>(shot.width) - 2 + 0.01f);
  EXPECT_LE(rect("y") + rect("h"), py - 4 + 0.01f);
  const HvBounds fill = hv_tip_fill_bounds(shot, "tip:link:" + corner, rect("x"), rect("y"), rect("w"), rect("h"));
  EXPECT_NEAR(fill.left, rect("x") + 1, 1.5f);
  EXPECT_NEAR(fill.right, rect("x") + rect("w") - 1, 1.5f);
  EXPECT_NEAR(fill.bottom, rect("y") + rect("h") - 1, 1.5f);
  // Its runs moved with it.
  for (const JsonValue& run : tip->find("texts")->items()) {
    EXPECT_GE(run.find("x")->as_number().as_f64(), rect("x"));
    EXPECT_LE(run.find("y")->as_number().as_f64(), rect("y") + rect("h"));
  }
}

std::string hv_last_journal(mcp::ControlClient& c) {
  const JsonValue j = hv_call(c, "engine.journal");
  if (!j.is_array() || j.items().empty()) return {};
  const JsonValue& e = j.items().back();
  return e.find("command")->as_string() + " " + core::json::to_string(*e.find("params"));
}

TEST_F(ProgramGridHover, ALassoBandSelectsTheShapesInsideItAndOneDragMovesThemTogether) {
  mcp::ControlClient& c = client();
  const float zoom = static_cast<float>(
      test::inspect_when_drawn(c).find("sheetView")->find("viewport")->find("zoom")->as_number().as_f64());
  hv_command(c, "insert.shape", R"({"kind":"rectangle","at":"C3","width":60,"height":40,"fill":"C00000"})");
  hv_command(c, "insert.shape", R"({"kind":"rectangle","at":"F3","width":60,"height":40,"fill":"0070C0"})");
  hv_command(c, "insert.shape", R"({"kind":"rectangle","at":"C12","width":60,"height":40})");
  hv_command(c, "draw.lasso", "{}");
  const test::CellBox c3 = hv_box(c, "C3"), f3 = hv_box(c, "F3");
  hv_settled(c);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const double before = hv_settled(c).find("perf")->find("engineCommands")->as_number().as_f64();
  // Held: the band is drawn dashed, and nothing is sent.
  const float x0 = c3.x - 15, y0 = c3.y - 10, x1 = f3.x + 70 * zoom, y1 = f3.y + 50 * zoom;
  hv_call(c, "ui.drag", "{" + hv_point(x0, y0) + R"(,"toX":)" + std::to_string(x1) + R"(,"toY":)" + std::to_string(y1) +
                            R"(,"steps":6,"hold":true})");
  const JsonValue mid = hv_settled(c);
  EXPECT_EQ(mid.find("perf")->find("engineCommands")->as_number().as_f64(), before);
  (void)test::kept_screenshot(c, "grid-hover-lasso-band.png");
  int band_dashes = 0;
  const JsonValue drawn = hv_call(c, "ui.inspect", R"({"range":"A1:L20"})");
  for (const JsonValue& shape : drawn.find("sheetView")->find("displayList")->items()) {
    if (hv_text(shape, "kind") != "line" || core::json::to_string(*shape.find("color")) != "[60,60,60,255]") continue;
    const auto r = hv_rect(*shape.find("rect"));
    band_dashes += std::abs(r("y") - y0) < 1.5f && r("h") < 1.5f && r("x") >= x0 - 1 && r("x") + r("w") <= x1 + 1;
  }
  EXPECT_GT(band_dashes, 10);
  hv_call(c, "ui.release", "{" + hv_point(x1, y1) + "}");
  const JsonValue after = hv_settled(c);
  EXPECT_EQ(core::json::to_string(*after.find("sheetView")->find("selectedObjects")), "[1,2]");
  EXPECT_EQ(after.find("perf")->find("engineCommands")->as_number().as_f64(), before);
  // One drag of the second shape moves both, in one command.
  const float px = f3.x + 20 * zoom, py = f3.y + 15 * zoom;
  hv_call(c, "ui.drag", "{" + hv_point(px, py) + R"(,"toX":)" + std::to_string(px + 40 * zoom) + R"(,"toY":)" +
                            std::to_string(py + 20 * zoom) + R"(,"steps":6})");
  hv_settled(c);
  EXPECT_EQ(hv_last_journal(c),
            R"(object.move {"moves":[{"at":"F4","dx":40.0,"dy":0.0,"id":2,"kind":"shape"},)"
            R"({"at":"C4","dx":40.0,"dy":0.0,"id":1,"kind":"shape"}]})");
  const io::testing::DecodedImage moved = test::kept_screenshot(c, "grid-hover-group-moved.png");
  // Both drawn 40 units right and 20 down of where they were.
  const auto red_at = [&](float x, float y) {
    const auto p = moved.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    return std::abs(p[0] - 192) < 20 && p[1] < 30 && p[2] < 30;
  };
  EXPECT_TRUE(red_at(c3.x + 50 * zoom, c3.y + 30 * zoom));
  EXPECT_FALSE(red_at(c3.x + 5 * zoom, c3.y + 5 * zoom));
  hv_call(c, "command", R"({"command":"edit.undo","params":{}})");
  hv_settled(c);
  const io::testing::DecodedImage undone = test::kept_screenshot(c, "grid-hover-group-undone.png");
  const auto p = undone.pixel(static_cast<std::uint32_t>(c3.x + 5 * zoom), static_cast<std::uint32_t>(c3.y + 5 * zoom));
  EXPECT_TRUE(std::abs(p[0] - 192) < 20 && p[1] < 30 && p[2] < 30);
}

}  // namespace
}  // namespace tabloom::gui
