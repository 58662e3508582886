// The real program under Xvfb with its interface texts in a stand-in
// Arabic or Hebrew script (letters for the Latin ones, marks for the
// vowels): a ribbon drop-down's sub-menu entries, the Name Manager's
// table headers, Format Cells' Indent slider and the Format Chart pane's
// section headers are drawn by the shaper (the display list's glyphs of
// each label as recorded), each where its control is, its marks on its
// letters, and the glyphs are ink on the screenshot. Screenshots stay in
// the build folder (gui-shaped-labels-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/unicode.h"
#include "gui/i18n/pseudo_script.h"
#include "image_fixtures.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

struct LabelBox {
  float x = 0, y = 0, w = 0, h = 0;
  float right() const { return x + w; }
  float bottom() const { return y + h; }
};

struct ShapedLabel {
  std::string text;
  std::vector<LabelBox> glyphs;
  LabelBox whole;  // around every glyph
};

float sl_number(const JsonValue& v) { return static_cast<float>(v.as_number().as_f64()); }

std::vector<ShapedLabel> sl_labels(const JsonValue& report) {
  std::vector<ShapedLabel> out;
  const JsonValue* list = report.find("shapedLabels");
  if (list == nullptr || !list->is_array()) return out;
  for (const JsonValue& l : list->items()) {
    ShapedLabel label;
    label.text = l.find("text")->as_string();
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const JsonValue& g : l.find("glyphs")->items()) {
      const auto& a = g.items();
      const LabelBox b{sl_number(a[0]), sl_number(a[1]), sl_number(a[2]), sl_number(a[3])};
      label.glyphs.push_back(b);
      left = std::min(left, b.x);
      top = std::min(top, b.y);
      right = std::max(right, b.right());
      bottom = std::max(bottom, b.bottom());
    }
    if (!label.glyphs.empty()) label.whole = LabelBox{left, top, right - left, bottom - top};
    out.push_back(std::move(label));
  }
  return out;
}

// The report once input is handled and a few frames are drawn.
JsonValue sl_settled(mcp::ControlClient& c) {
  test::wait_input_handled(c);
  test::wait_frames(c, 3);
  return test::control_call(c, "ui.inspect");
}

// The labels drawn with this text (direction marks aside).
std::vector<ShapedLabel> sl_find_all(const std::vector<ShapedLabel>& labels, const std::string& text) {
  std::vector<ShapedLabel> out;
  for (const ShapedLabel& l : labels) {
    std::string bare;
    for (std::size_t at = 0; at < l.text.size();) {
      const std::size_t from = at;
      const char32_t ch = core::decode_utf8(l.text, at);
      if (ch != 0x200E && ch != 0x200F) bare += l.text.substr(from, at - from);
    }
    if (bare == text && !l.glyphs.empty()) out.push_back(l);
  }
  return out;
}

// The one nearest to a height when several are drawn (a ribbon button may
// carry the same word), if any.
std::optional<ShapedLabel> sl_find(const std::vector<ShapedLabel>& labels, const std::string& text, float near_y = -1) {
  std::optional<ShapedLabel> best;
  for (ShapedLabel& l : sl_find_all(labels, text)) {
    const auto distance = [&](const ShapedLabel& x) { return std::abs(x.whole.y + x.whole.h / 2 - near_y); };
    if (!best || (near_y >= 0 && distance(l) < distance(*best))) best = std::move(l);
  }
  return best;
}

bool sl_is_mark(char32_t c) { return (c >= 0x064B && c <= 0x065F) || (c >= 0x05B0 && c <= 0x05C7); }

// Each label's marks sit on letters: at least as many glyphs as the text
// has marks lie over or under a taller glyph (their middle inside its
// width, their box mostly above or below its middle).
void sl_expect_marks_on_letters(const ShapedLabel& label) {
  std::size_t marks = 0;
  for (std::size_t at = 0; at < label.text.size();) marks += sl_is_mark(core::decode_utf8(label.text, at)) ? 1 : 0;
  std::size_t placed = 0;
  for (const LabelBox& m : label.glyphs) {
    const float mid_x = m.x + m.w / 2, mid_y = m.y + m.h / 2;
    for (const LabelBox& l : label.glyphs) {
      if (&l == &m || l.h <= m.h * 1.3f) continue;
      const bool over = mid_x >= l.x && mid_x <= l.right();
      const bool off_middle = mid_y < l.y + l.h * 0.35f || mid_y > l.y + l.h * 0.65f;
      if (over && off_middle) {
        ++placed;
        break;
      }
    }
  }
  EXPECT_GT(marks, 0u) << label.text;
  EXPECT_GE(placed, marks) << label.text;
}

// The glyphs are drawn: within the label's box the screenshot has dark
// pixels of text, more than a few.
void sl_expect_ink(const io::testing::DecodedImage& shot, const ShapedLabel& label) {
  ASSERT_GT(shot.width, 0u);
  int ink = 0;
  const LabelBox& b = label.whole;
  for (int y = static_cast<int>(b.y); y < static_cast<int>(b.bottom()); ++y) {
    for (int x = static_cast<int>(b.x); x < static_cast<int>(b.right()); ++x) {
      if (x < 0 || y < 0 || x >= static_cast<int>(shot.width) || y >= static_cast<int>(shot.height)) continue;
      const auto p = shot.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      if (p[0] + p[1] + p[2] < 300) ++ink;
    }
  }
  EXPECT_GT(ink, 12) << label.text;
}

class ProgramShapedLabels : public test::ProgramFixture {
 protected:
  ProgramShapedLabels() : ProgramFixture("program-shaped-labels-") {}
};

TEST_F(ProgramShapedLabels, SubMenusTableHeadersSlidersAndSectionHeadersAreDrawnByTheShaper) {
  if (!started()) return;
  mcp::ControlClient& c = client();
  const auto arabic = [](std::string_view english) { return i18n::pseudo_text(english, i18n::PseudoScript::arabic); };
  const auto hebrew = [](std::string_view english) { return i18n::pseudo_text(english, i18n::PseudoScript::hebrew); };
  test::control_call(c, "ui.drawnTexts", R"({"record":true})");
  test::control_call(c, "ui.set", R"({"pseudoTexts":"arabic"})");

  // More Functions' sub-menu entries: each label inside its entry, from its left.
  test::control_call(c, "ui.ribbon", R"({"tab":"Formulas"})");
  JsonValue report = sl_settled(c);
  for (const JsonValue& ctl : report.find("ribbon")->find("controls")->items()) {
    if (ctl.find("action")->as_string() != "picker:formulas.moreFunctions") continue;
    const auto& r = ctl.find("rect")->items();
    test::control_call(c, "ui.click", R"({"x":)" + std::to_string(sl_number(r[0]) + sl_number(r[2]) / 2) + R"(,"y":)" +
                                         std::to_string(sl_number(r[1]) + sl_number(r[3]) / 2) + "}");
  }
  report = sl_settled(c);
  std::vector<ShapedLabel> labels = sl_labels(report);
  io::testing::DecodedImage shot = test::kept_screenshot(c, "gui-shaped-labels-submenu.png");
  int entries = 0;
  for (const auto& [category, caption] : {std::pair{"Statistical", "Statistical"}, std::pair{"Engineering", "Engineering"},
                                          std::pair{"Database", "Database"}}) {
    SCOPED_TRACE(category);
    std::optional<LabelBox> entry;
    for (const JsonValue& ctl : report.find("ribbon")->find("controls")->items()) {
      if (ctl.find("action")->as_string() != std::string("functions:") + category) continue;
      const auto& r = ctl.find("rect")->items();
      entry = LabelBox{sl_number(r[0]), sl_number(r[1]), sl_number(r[2]), sl_number(r[3])};
    }
    ASSERT_TRUE(entry.has_value()) << "the sub-menu entry is not drawn";
    const std::optional<ShapedLabel> label = sl_find(labels, arabic(caption));
    ASSERT_TRUE(label.has_value()) << "no shaped label " << arabic(caption);
    EXPECT_GE(label->whole.x, entry->x);
    EXPECT_LE(label->whole.x, entry->x + 24.0f);
    EXPECT_LE(label->whole.right(), entry->right());
    const float mid = label->whole.y + label->whole.h / 2;
    EXPECT_GT(mid, entry->y);
    EXPECT_LT(mid, entry->bottom());
    sl_expect_marks_on_letters(*label);
    sl_expect_ink(shot, *label);
    ++entries;
  }
  EXPECT_EQ(entries, 3);
  test::control_call(c, "ui.key", R"({"key":"Escape"})");
  (void)sl_settled(c);

  // The Name Manager's headers in Hebrew: one row, the columns left to right.
  test::control_call(c, "ui.set", R"({"pseudoTexts":"hebrew"})");
  test::control_call(c, "engine.execute",
                     R"({"command":"formulas.defineName","params":{"name":"Amounts","refersTo":"=Sheet1!$B$2:$B$4"}})");
  test::control_call(c, "ui.dialog", R"({"name":"nameManager"})");
  report = sl_settled(c);
  labels = sl_labels(report);
  shot = test::kept_screenshot(c, "gui-shaped-labels-table-header.png");
  std::vector<float> lefts;
  std::optional<float> row;
  // "Value" is drawn once, in the header row; the others nearest to it.
  const std::optional<ShapedLabel> value = sl_find(labels, hebrew("Value"));
  ASSERT_TRUE(value.has_value()) << "no shaped header " << hebrew("Value");
  for (const char* header : {"Name", "Value", "Refers To", "Scope"}) {
    SCOPED_TRACE(header);
    const std::optional<ShapedLabel> label = sl_find(labels, hebrew(header), value->whole.y + value->whole.h / 2);
    ASSERT_TRUE(label.has_value()) << "no shaped header " << hebrew(header);
    lefts.push_back(label->whole.x);
    const float middle = label->whole.y + label->whole.h / 2;
    if (row) {
      EXPECT_NEAR(middle, *row, label->whole.h / 2);
    }
    row = middle;
    sl_expect_marks_on_letters(*label);
    sl_expect_ink(shot, *label);
  }
  EXPECT_TRUE(std::is_sorted(lefts.begin(), lefts.end()));
  EXPECT_EQ(std::adjacent_find(lefts.begin(), lefts.end()), lefts.end());
  test::control_call(c, "ui.dialog.cancel");

  // Format Cells' Indent slider: its label after the slider's frame, whose
  // fill is beside it on the same line.
  test::control_call(c, "ui.set", R"({"pseudoTexts":"arabic"})");
  test::control_call(c, "ui.dialog", R"({"name":"formatCells","tab":"Alignment"})");
  report = sl_settled(c);
  labels = sl_labels(report);
  shot = test::kept_screenshot(c, "gui-shaped-labels-slider.png");
  {
    const std::optional<ShapedLabel> label = sl_find(labels, arabic("Indent"));
    ASSERT_TRUE(label.has_value()) << "no shaped slider label " << arabic("Indent");
    sl_expect_marks_on_letters(*label);
    sl_expect_ink(shot, *label);
    // Just left of the label, past the spacing, the slider's frame: a
    // pixel of its outline, unlike the window beyond the label.
    const auto px = [&](float x, float y) {
      const auto p = shot.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const float y = label->whole.y + label->whole.h / 2;
    const std::array<int, 3> window = px(label->whole.right() + 40.0f, y);
    int outline = 0;
    for (float x = label->whole.x - 1.0f; x > label->whole.x - 16.0f; x -= 1.0f) {
      const std::array<int, 3> p = px(x, y);
      if (std::abs(p[0] - window[0]) + std::abs(p[1] - window[1]) + std::abs(p[2] - window[2]) > 30) ++outline;
    }
    EXPECT_GE(outline, 1) << "no slider frame just left of its label";
  }
  test::control_call(c, "ui.dialog.cancel");

  // The Format Chart pane's section headers: each label inside its header,
  // right of the arrow.
  test::control_call(c, "engine.execute",
                     R"({"command":"range.setValues","params":{"range":"A1:B3","values":[["Region","Sales"],["North",10],["South",40]]}})");
  test::control_call(c, "engine.execute",
                     R"({"command":"insert.chart","params":{"range":"A1:B3","type":"column","at":"D2","width":300,"height":200}})");
  const std::optional<test::CellBox> d2 = test::cell_box(c, "D2");
  ASSERT_TRUE(d2.has_value());
  test::control_call(c, "ui.click", R"({"x":)" + std::to_string(d2->x + 100) + R"(,"y":)" + std::to_string(d2->y + 80) + "}");
  test::wait_input_handled(c);
  test::control_call(c, "ui.dialog", R"({"name":"formatChart"})");
  report = sl_settled(c);
  labels = sl_labels(report);
  shot = test::kept_screenshot(c, "gui-shaped-labels-section-headers.png");
  int sections = 0;
  for (const char* title : {"Chart Title", "Chart Type", "Legend"}) {
    SCOPED_TRACE(title);
    std::optional<LabelBox> header;
    if (const JsonValue* list = report.find("paneControls"); list != nullptr && list->is_array()) {
      for (const JsonValue& ctl : list->items()) {
        if (ctl.find("name")->as_string() != std::string("formatChart.section.") + title) continue;
        header = LabelBox{sl_number(*ctl.find("x")), sl_number(*ctl.find("y")), sl_number(*ctl.find("w")),
                          sl_number(*ctl.find("h"))};
      }
    }
    ASSERT_TRUE(header.has_value()) << "the section header is not drawn";
    const std::optional<ShapedLabel> label = sl_find(labels, arabic(title));
    ASSERT_TRUE(label.has_value()) << "no shaped section header " << arabic(title);
    EXPECT_GT(label->whole.x, header->x + 12.0f);  // right of the arrow
    EXPECT_LT(label->whole.x, header->x + 48.0f);
    const float mid = label->whole.y + label->whole.h / 2;
    EXPECT_GT(mid, header->y);
    EXPECT_LT(mid, header->bottom());
    sl_expect_marks_on_letters(*label);
    sl_expect_ink(shot, *label);
    ++sections;
  }
  EXPECT_EQ(sections, 3);
  test::control_call(c, "ui.set", R"({"pseudoTexts":"none"})");
}

}  // namespace
}  // namespace tabloom::gui
