// The real program under Xvfb in a window of 1280 by 800 at 100, 150 and
// 200 % interface size: the formula bar's row (its panel, the name box with
// its text field and arrow, Cancel, Enter, Insert Function, the formula box
// and the expand button) and the name box's list are sized in points, every
// text lies inside its box, and a click on the formula box at 200 % opens
// the edit there, its caret inside the box; expanded, the box is 66 points
// high. The pictures stay in the build
// folder (formula-bar-row-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/json.h"
#include "image_fixtures.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui::formula_bar_row {
namespace {

using core::json::JsonValue;
using Image = io::testing::DecodedImage;

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  double right() const { return x + w; }
  double bottom() const { return y + h; }
  bool inside(const Box& o, double slack = 0.5) const {
    return x >= o.x - slack && y >= o.y - slack && right() <= o.right() + slack && bottom() <= o.bottom() + slack;
  }
  Box shrunk(double dx, double dy) const { return Box{x + dx, y + dy, w - 2 * dx, h - 2 * dy}; }
};
std::ostream& operator<<(std::ostream& os, const Box& b) { return os << b.x << "," << b.y << " " << b.w << "x" << b.h; }

Box box_of(const JsonValue& rect) {
  const auto& a = rect.items();
  return Box{a[0].as_number().as_f64(), a[1].as_number().as_f64(), a[2].as_number().as_f64(), a[3].as_number().as_f64()};
}

// The pixels of the text colour's ink (darker than 110 on every channel) in
// `b` but outside `allowed`.
int ink_outside(const Image& image, const Box& b, const Box& allowed) {
  int n = 0;
  for (auto y = static_cast<std::uint32_t>(std::max(b.y, 0.0)); y < std::min<double>(b.bottom(), image.height); ++y)
    for (auto x = static_cast<std::uint32_t>(std::max(b.x, 0.0)); x < std::min<double>(b.right(), image.width); ++x) {
      if (x + 0.5 >= allowed.x && x + 0.5 <= allowed.right() && y + 0.5 >= allowed.y && y + 0.5 <= allowed.bottom()) continue;
      const auto p = image.pixel(x, y);
      n += p[0] < 110 && p[1] < 110 && p[2] < 110;
    }
  return n;
}
int ink_in(const Image& image, const Box& b) { return ink_outside(image, b, Box{-1, -1, 0, 0}); }
// The pixels of `b` that stand off the panel's fill (243 grey) by more than 30 levels.
int marked_in(const Image& image, const Box& b) {
  int n = 0;
  for (auto y = static_cast<std::uint32_t>(b.y); y < b.bottom(); ++y)
    for (auto x = static_cast<std::uint32_t>(b.x); x < b.right(); ++x) {
      const auto p = image.pixel(x, y);
      n += std::abs(p[0] - 243) > 30 || std::abs(p[1] - 243) > 30 || std::abs(p[2] - 243) > 30;
    }
  return n;
}

class ProgramFormulaBarRow : public test::ProgramFixture {
 protected:
  ProgramFormulaBarRow() : ProgramFixture("formula-bar-row-") {}
  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return test::control_call(client(), method, params);
  }
  void command(std::string_view id, std::string_view params) {
    (void)call("command", R"({"command":")" + std::string(id) + R"(","params":)" + std::string(params) + "}");
  }
  void click(const Box& b) {
    (void)call("ui.click", R"({"x":)" + std::to_string(b.x + b.w / 2) + R"(,"y":)" + std::to_string(b.y + b.h / 2) + "}");
  }
};

void expect_size(const Box& b, double w, double h, std::string_view what) {
  EXPECT_NEAR(b.w, w, 1.0) << what << " " << b;
  EXPECT_NEAR(b.h, h, 1.0) << what << " " << b;
}

TEST_F(ProgramFormulaBarRow, TheRowTheNameBoxAndItsListAreSizedInPointsAndTheBarEditsAt200) {
  if (!started()) return;
  (void)call("ui.resize", R"({"width":1280,"height":800})");
  command("cell.set", R"({"cell":"A1","input":"Quarterly revenue"})");
  (void)settled();
  for (const int percent : {100, 150, 200}) {
    SCOPED_TRACE(percent);
    const double pt = percent / 100.0;
    command("view.interfaceScale", R"({"percent":)" + std::to_string(percent) + "}");
    const JsonValue report = settled();
    const JsonValue& row = *report.find("formulaBarRow");
    const Box panel = box_of(*row.find("panel"));
    const Box name_box = box_of(*report.find("nameBoxArea"));
    const Box field = box_of(*report.find("formulaBarArea"));
    const Box arrow = box_of(*row.find("nameBoxArrow"));
    expect_size(panel, 1280, 30 * pt, "panel");
    expect_size(name_box, 118 * pt, 24 * pt, "name box");
    EXPECT_NEAR(name_box.x, 8 * pt, 1.0);
    EXPECT_NEAR(name_box.y, panel.y + 3 * pt, 1.0);
    expect_size(arrow, 14 * pt, 16 * pt, "arrow");
    EXPECT_NEAR(name_box.right() - arrow.x, 16 * pt, 1.0);
    EXPECT_NEAR(arrow.y - name_box.y, 4 * pt, 1.0);
    const Box buttons[] = {box_of(*row.find("cancel")), box_of(*row.find("enter")), box_of(*row.find("insertFunction"))};
    expect_size(buttons[0], 22 * pt, 22 * pt, "Cancel");
    expect_size(buttons[1], 22 * pt, 22 * pt, "Enter");
    expect_size(buttons[2], 26 * pt, 22 * pt, "Insert Function");
    EXPECT_GE(buttons[0].x, name_box.right() + 4 * pt - 0.5);
    EXPECT_NEAR(buttons[1].x - buttons[0].right(), 4 * pt, 1.0);
    EXPECT_NEAR(buttons[2].x - buttons[1].right(), 4 * pt, 1.0);
    EXPECT_GE(field.x, buttons[2].right() + 4 * pt - 0.5);
    const Box expand = box_of(*row.find("expand"));
    expect_size(expand, 20 * pt, 22 * pt, "expand");
    // The formula box: what is left of the row past the buttons less 24 points, as high as the panel less 6.
    expect_size(field, 1280 - 8 * pt - field.x - 24 * pt, 24 * pt, "formula box");
    EXPECT_NEAR(expand.right(), 1280 - 8 * pt, 1.0);
    for (const Box& b : {name_box, buttons[0], buttons[1], buttons[2], field, expand}) EXPECT_TRUE(b.inside(panel)) << b;

    // Every text inside its box: "A1" in the name box's 96 by 18 point
    // field, the cell's text inside the formula box's margins.
    EXPECT_EQ(cut_texts("Name box"), std::vector<std::string>{});
    EXPECT_EQ(cut_texts("Formula bar"), std::vector<std::string>{});
    const Image shot = test::kept_screenshot(client(), "formula-bar-row-" + std::to_string(percent) + ".png");
    ASSERT_GT(shot.width, 0u);
    const Box name_text{name_box.x + 6 * pt, name_box.y + 3 * pt, 96 * pt, 18 * pt};
    const Box left_of_arrow{name_box.x - 2, name_box.y - 2, arrow.x - name_box.x + 2, panel.bottom() - name_box.y + 1};
    EXPECT_GT(ink_in(shot, name_text), 15 * pt * pt);
    EXPECT_EQ(ink_outside(shot, left_of_arrow, name_text), 0) << "the name box's text runs out of its field";
    const Box field_content = field.shrunk(6 * pt - 1, 3 * pt - 1);
    EXPECT_GT(ink_in(shot, field_content), 60 * pt * pt);
    EXPECT_EQ(ink_outside(shot, Box{field.x, panel.y, field.w, panel.h}, field_content), 0)
        << "the formula box's text runs out of its margins";
    // Each button's icon grows with it.
    for (const Box& b : buttons) EXPECT_GT(marked_in(shot, b), 12 * pt) << b;

    // The name box's list: one row of 20 points saying there are no names.
    click(arrow);
    const JsonValue open = test::inspect_first_placed(client(), [](const JsonValue& r) {
      const JsonValue* list = r.find("formulaBarRow")->find("nameBoxList");
      return list->is_array() ? core::json::to_string(*list) : std::string();
    });
    const Box list = box_of(*open.find("formulaBarRow")->find("nameBoxList"));
    EXPECT_NEAR(list.h, 20 * pt, 1.0);
    EXPECT_GE(list.w, 180 * pt - 1);
    EXPECT_GE(list.y, name_box.bottom());
    EXPECT_EQ(cut_texts("Name box list"), std::vector<std::string>{});
    const Image listed = test::kept_screenshot(client(), "formula-bar-row-list-" + std::to_string(percent) + ".png");
    EXPECT_GT(marked_in(listed, list.shrunk(1, 1)), 40 * pt) << "no text in the list";
    (void)call("ui.key", R"({"key":"Escape"})");
    EXPECT_TRUE(settled().find("formulaBarRow")->find("nameBoxList")->is_null());
  }

  // At 200 % a click on the formula box opens the edit in the bar, its
  // caret inside the box at the grown font, and Enter stores what was typed.
  (void)call("ui.cell.click", R"({"cell":"B2"})");
  JsonValue report = settled();
  const Box field = box_of(*report.find("formulaBarArea"));
  click(field);
  report = settled();
  const JsonValue* editor = report.find("editor");
  ASSERT_TRUE(editor != nullptr && editor->is_object());
  EXPECT_TRUE(editor->find("formulaBar")->as_bool());
  EXPECT_EQ(editor->find("cell")->as_string(), "B2");
  (void)call("ui.text", R"({"text":"=6*7"})");
  report = settled();
  const Box caret = box_of(*report.find("inputMethodCaret"));
  EXPECT_TRUE(caret.inside(field.shrunk(6 * 2 - 1, 3 * 2 - 1))) << caret << " in " << field;
  EXPECT_GE(caret.h, 13 * 2);
  const std::vector<JsonValue>& carets = report.find("editor")->find("carets")->items();
  ASSERT_EQ(carets.size(), 5u);
  EXPECT_NEAR(carets.front().items()[0].as_number().as_f64(), field.x + 12, 1.0);
  for (const JsonValue& c : carets) {
    EXPECT_GE(c.items()[0].as_number().as_f64(), field.x + 12 - 1);
    EXPECT_LE(c.items()[0].as_number().as_f64(), field.right() - 12);
  }
  (void)test::kept_screenshot(client(), "formula-bar-row-editing-200.png");
  (void)call("ui.key", R"({"key":"Enter"})");
  report = settled();
  EXPECT_TRUE(report.find("editor")->is_null());
  const JsonValue cell = call("cell.get", R"({"cell":"B2"})");
  const JsonValue* text = cell.find("text");
  ASSERT_TRUE(text != nullptr && text->is_string()) << core::json::to_string(cell);
  EXPECT_EQ(text->as_string(), "42");

  // Expanded, the panel is 72 points high and the formula box 66; the name
  // box and the buttons keep their sizes at the row's top.
  command("view.expandFormulaBar", "{}");
  report = settled();
  const JsonValue& row = *report.find("formulaBarRow");
  const Box panel = box_of(*row.find("panel"));
  const Box tall = box_of(*report.find("formulaBarArea"));
  expect_size(panel, 1280, 72 * 2, "expanded panel");
  EXPECT_NEAR(tall.h, 66 * 2, 1.0);
  EXPECT_NEAR(tall.y, panel.y + 3 * 2, 1.0);
  expect_size(box_of(*report.find("nameBoxArea")), 118 * 2, 24 * 2, "name box");
  expect_size(box_of(*row.find("expand")), 20 * 2, 22 * 2, "collapse");
  EXPECT_EQ(box_of(*report.find("sheetArea")).y, panel.bottom()) << "the grid starts below the taller bar";
  (void)test::kept_screenshot(client(), "formula-bar-row-expanded-200.png");
  command("view.expandFormulaBar", "{}");
  command("view.interfaceScale", R"({"percent":100})");
}

// What the frame drew of the formula box's text outside an edit.
struct ShownLine {
  std::string text;
  Box box;
};
std::vector<ShownLine> shown_lines(const JsonValue& report) {
  std::vector<ShownLine> out;
  for (const JsonValue& l : report.find("formulaBarRow")->find("shownLines")->items())
    out.push_back(ShownLine{l.find("text")->as_string(), box_of(*l.find("box"))});
  return out;
}

constexpr std::string_view kEllipsis = "\u2026";

// The lines read on one after another from the text's start, the last
// ending with "…" when the text goes on past it.
void expect_lines_read_on(const std::vector<ShownLine>& lines, const std::string& text, bool cut) {
  ASSERT_FALSE(lines.empty());
  std::string read;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string t = lines[i].text;
    if (i + 1 == lines.size() && cut) {
      ASSERT_TRUE(t.ends_with(kEllipsis)) << t;
      t.resize(t.size() - kEllipsis.size());
    } else {
      EXPECT_FALSE(t.ends_with(kEllipsis)) << t;
    }
    read += t;
  }
  EXPECT_TRUE(text.starts_with(read)) << read;
  EXPECT_LT(read.size(), text.size());
}

// At 100, 150 and 200 %: a text too long for the collapsed bar is cut with "…"
// after whole letters and inside the box; expanded and not editing, the
// text starts at the box's top and runs on over the lines the box holds,
// broken between words, the last cut with "…"; the Cancel, Enter and fx icons draw their lines
// and letters in points; while editing, the caret is a point wide and the
// formula pop-up stands 4 points under the box.
TEST_F(ProgramFormulaBarRow, TheBarsTextIconsCaretAndPopUpAreInPoints) {
  if (!started()) return;
  (void)call("ui.resize", R"({"width":1280,"height":800})");
  std::string long_text;
  for (int i = 0; long_text.size() < 1400; ++i)
    long_text += "Quarterly revenue by region " + std::to_string(i) + " with the returns netted out, ";
  command("cell.set", R"({"cell":"A1","input":")" + long_text + R"("})");
  command("cell.set", R"({"cell":"A2","input":"Net"})");
  for (const int percent : {100, 150, 200}) {
    SCOPED_TRACE(percent);
    const double pt = percent / 100.0;
    command("view.interfaceScale", R"({"percent":)" + std::to_string(percent) + "}");
    // The window laid out at the new size first, so that the click lands on A1.
    (void)settled();
    (void)call("ui.cell.click", R"({"cell":"A1"})");
    JsonValue report = settled();
    Box field = box_of(*report.find("formulaBarArea"));
    const Box content{field.x + 6 * pt, field.y, field.w - 12 * pt, field.h};

    // Collapsed: one line on the box's middle, cut with "…".
    std::vector<ShownLine> lines = shown_lines(report);
    ASSERT_EQ(lines.size(), 1u);
    expect_lines_read_on(lines, long_text, true);
    EXPECT_LE(lines[0].box.right(), content.right() + 0.5) << lines[0].box;
    EXPECT_GT(lines[0].box.w, content.w * 0.9) << "the cut leaves the box half empty";
    EXPECT_NEAR(lines[0].box.y + lines[0].box.h / 2, field.y + field.h / 2, 1.0);
    EXPECT_EQ(cut_texts("Formula bar"), std::vector<std::string>{});
    (void)test::kept_screenshot(client(), "formula-bar-long-" + std::to_string(percent) + ".png");

    // The icons' lines and letters grow with the interface.
    const std::vector<JsonValue>& icons = report.find("formulaBarRow")->find("icons")->items();
    ASSERT_EQ(icons.size(), 4u);
    EXPECT_NEAR(icons[0].find("stroke")->as_number().as_f64(), 1.3 * pt, 0.01) << "Cancel";
    EXPECT_NEAR(icons[1].find("stroke")->as_number().as_f64(), 1.3 * pt, 0.01) << "Enter";
    EXPECT_NEAR(icons[2].find("textSize")->as_number().as_f64(), 10.5 * pt, 0.01) << "fx";

    // Expanded and not editing: from the top, over the lines the box holds.
    command("view.expandFormulaBar", "{}");
    report = settled();
    field = box_of(*report.find("formulaBarArea"));
    lines = shown_lines(report);
    ASSERT_GE(lines.size(), 2u);
    expect_lines_read_on(lines, long_text, true);
    EXPECT_NEAR(lines[0].box.y, field.y + 3 * pt, 1.0) << "the text does not start at the top";
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(lines[i].box.right(), content.right() + 0.5) << i;
      EXPECT_LE(lines[i].box.bottom(), field.bottom() + 0.5) << i;
      if (i > 0) {
        EXPECT_NEAR(lines[i].box.y, lines[i - 1].box.bottom(), 0.5);
      }
      // Lines break between words.
      if (i + 1 < lines.size()) {
        EXPECT_TRUE(lines[i].text.ends_with(' ')) << lines[i].text;
      }
    }
    EXPECT_EQ(cut_texts("Formula bar"), std::vector<std::string>{});
    (void)test::kept_screenshot(client(), "formula-bar-long-expanded-" + std::to_string(percent) + ".png");
    // A short text too stands at the top, whole.
    (void)call("ui.cell.click", R"({"cell":"A2"})");
    report = settled();
    lines = shown_lines(report);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Net");
    EXPECT_NEAR(lines[0].box.y, field.y + 3 * pt, 1.0);
    command("view.expandFormulaBar", "{}");
    (void)settled();

    // Editing in the bar: the caret a point wide, the pop-up 4 points under the box.
    (void)call("ui.cell.click", R"({"cell":"C3"})");
    report = settled();
    field = box_of(*report.find("formulaBarArea"));
    click(field);
    (void)settled();
    (void)call("ui.text", R"({"text":"=SUM("})");
    report = settled();
    const JsonValue* editor = report.find("editor");
    ASSERT_TRUE(editor != nullptr && editor->is_object());
    EXPECT_NEAR(editor->find("caretWidth")->as_number().as_f64(), pt, 0.01);
    EXPECT_NEAR(box_of(*report.find("inputMethodCaret")).w, pt, 0.01);
    ASSERT_TRUE(report.find("formulaPopup")->is_array()) << "no argument hint for SUM";
    const Box popup = box_of(*report.find("formulaPopup"));
    EXPECT_NEAR(popup.y - field.bottom(), 4 * pt, 0.5);
    EXPECT_NEAR(popup.x, field.x, 0.5);
    EXPECT_GE(popup.w, 220 * pt - 0.5);
    (void)test::kept_screenshot(client(), "formula-bar-popup-" + std::to_string(percent) + ".png");
    (void)call("ui.key", R"({"key":"Escape"})");
    report = settled();
    EXPECT_TRUE(report.find("editor")->is_null());
  }
  command("view.interfaceScale", R"({"percent":100})");
}

}  // namespace
}  // namespace tabloom::gui::formula_bar_row
