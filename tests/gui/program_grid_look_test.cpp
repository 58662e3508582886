// The real program under Xvfb, looked at as a person sees the grid: a
// chart from A1 with panes frozen at B4 goes on in every pane it covers
// (each part clipped to its pane, the scrolled parts moving with the
// scroll); a filtered column's button shows the funnel and the others the
// chevron; gridlines are one device pixel of grey 225 at 100 %, 150 % and
// 200 %, and the rulers' borders one pixel too; the ribbon's tabs stand
// still whichever is selected; Row Height's 40 makes the row 40 pixels
// high; Enter with a chart selected leaves the hidden active cell alone.
// Screenshots stay in the build folder (look-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/json.h"
#include "mcp/control_client.h"
#include "program_launcher.h"
#include "program_pages_support.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using Image = io::testing::DecodedImage;

class ProgramGridLook : public test::ProgramFixture {
 protected:
  ProgramGridLook() : ProgramFixture("program-grid-look-") {}

  void command(std::string_view id, std::string_view params = "{}") {
    const JsonValue r = test::control_call(
        client(), "command", R"({"command":")" + std::string(id) + R"(","params":)" + std::string(params) + "}");
    EXPECT_TRUE(r.find("error") == nullptr) << id << " " << params << ": " << core::json::to_string(r);
  }
  // The next frames drawn, then the screenshot kept under the name.
  Image shot(const std::string& name) {
    test::wait_input_handled(client());
    test::wait_frames(client(), 3);
    return test::kept_screenshot(client(), name);
  }
  test::CellBox box(std::string_view cell) {
    const std::optional<test::CellBox> b = test::cell_box(client(), cell);
    EXPECT_TRUE(b.has_value()) << cell;
    return b.value_or(test::CellBox{});
  }
  // The last frame's display list over a range.
  std::vector<JsonValue> shapes_over(std::string_view range) {
    test::wait_frames(client(), 2);
    const JsonValue r = test::control_call(client(), "ui.inspect", R"({"range":")" + std::string(range) + R"("})");
    const JsonValue* view = r.find("sheetView");
    const JsonValue* list = view != nullptr ? view->find("displayList") : nullptr;
    EXPECT_TRUE(list != nullptr && list->is_array());
    return list != nullptr && list->is_array() ? list->items() : std::vector<JsonValue>{};
  }
};

float number_at(const JsonValue& array, std::size_t i) {
  return static_cast<float>(array.items().at(i).as_number().as_f64());
}
struct Box {
  float left = 0, top = 0, right = 0, bottom = 0;
};
// A display list rectangle: x, y, width, height.
Box box_of(const JsonValue& rect) {
  const float x = number_at(rect, 0), y = number_at(rect, 1);
  return Box{x, y, x + number_at(rect, 2), y + number_at(rect, 3)};
}
bool colour_is(const JsonValue& shape, int r, int g, int b) {
  const JsonValue* c = shape.find("color");
  return c != nullptr && c->is_array() && c->items().size() >= 3 && number_at(*c, 0) == r && number_at(*c, 1) == g &&
         number_at(*c, 2) == b;
}
std::string kind_of(const JsonValue& shape) { return shape.find("kind")->as_string(); }

// Pixels of a rectangle of the screenshot for which the test holds.
template <class Test>
int count_pixels(const Image& image, float x0, float y0, float x1, float y1, Test&& test) {
  int n = 0;
  for (auto y = static_cast<std::uint32_t>(std::max(y0, 0.0f)); y < std::min<float>(image.height, y1); ++y)
    for (auto x = static_cast<std::uint32_t>(std::max(x0, 0.0f)); x < std::min<float>(image.width, x1); ++x)
      n += test(image.pixel(x, y)) ? 1 : 0;
  return n;
}
bool grey_of(std::span<const std::uint8_t> p, int v, int tolerance = 3) {
  return std::abs(p[0] - v) <= tolerance && std::abs(p[1] - v) <= tolerance && std::abs(p[2] - v) <= tolerance;
}
bool colourful(std::span<const std::uint8_t> p) {
  return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 60;
}

TEST_F(ProgramGridLook, AChartFromTheFrozenRowsGoesOnInEveryPaneItCovers) {
  if (!started()) return;
  for (const auto& [cell, input] : std::vector<std::pair<std::string, std::string>>{
           {"F1", "Month"}, {"G1", "Sales"}, {"F2", "Jan"}, {"G2", "30"}, {"F3", "Feb"}, {"G3", "60"}, {"F4", "Mar"}, {"G4", "90"}})
    command("cell.set", R"({"cell":")" + cell + R"(","input":")" + input + R"("})");
  // A chart over A1:D10, frozen at B4, the active cell away from it.
  command("insert.chart", R"({"range":"F1:G4","type":"column","at":"A1","width":250,"height":195,"title":"Sales"})");
  command("view.freezePanes", R"({"cell":"B4"})");
  command("selection.set", R"({"cell":"H20"})");
  const test::CellBox a1 = box("A1"), b4 = box("B4");
  const float split_x = b4.x, split_y = b4.y;
  // The chart's white ground, once per pane it covers, each with its pane's clip.
  auto grounds = [&] {
    std::vector<std::pair<Box, Box>> out;
    for (const JsonValue& s : shapes_over("A1:E12")) {
      if (kind_of(s) != "rect" || !colour_is(s, 255, 255, 255)) continue;
      const Box r = box_of(*s.find("rect"));
      if (std::abs(r.right - r.left - 250 * 0.8f) > 0.5f || std::abs(r.bottom - r.top - 195 * 0.8f) > 0.5f) continue;
      out.emplace_back(r, box_of(*s.find("clip")));
    }
    // The scene's own white area is clipped to the chart as well: it lies
    // inside its part's clip, and is left out; the clips that stay are the panes.
    const auto all = out;
    std::erase_if(out, [&](const std::pair<Box, Box>& e) {
      return std::any_of(all.begin(), all.end(), [&](const std::pair<Box, Box>& o) {
        const bool inside = e.second.left >= o.second.left - 0.01f && e.second.top >= o.second.top - 0.01f &&
                            e.second.right <= o.second.right + 0.01f && e.second.bottom <= o.second.bottom + 0.01f;
        const bool smaller = e.second.right - e.second.left < o.second.right - o.second.left - 0.01f ||
                             e.second.bottom - e.second.top < o.second.bottom - o.second.top - 0.01f;
        return inside && smaller;
      });
    });
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
      return std::pair(a.second.top, a.second.left) < std::pair(b.second.top, b.second.left);
    });
    out.erase(std::unique(out.begin(), out.end(), [](const auto& a, const auto& b) {
                return std::abs(a.second.top - b.second.top) < 0.01f && std::abs(a.second.left - b.second.left) < 0.01f;
              }), out.end());
    return out;
  };
  std::vector<std::pair<Box, Box>> parts = grounds();
  ASSERT_EQ(parts.size(), 4u) << "the corner, the frozen rows, the frozen column and the scrolled part";
  for (const auto& [rect, clip] : parts) {
    EXPECT_NEAR(rect.left, a1.x, 0.5f);
    EXPECT_NEAR(rect.top, a1.y, 0.5f);
  }
  EXPECT_NEAR(parts[0].second.right, split_x, 0.5f);
  EXPECT_NEAR(parts[0].second.bottom, split_y, 0.5f);
  EXPECT_NEAR(parts[3].second.left, split_x, 0.5f);
  EXPECT_NEAR(parts[3].second.top, split_y, 0.5f);
  const Image before = shot("look-frozen-chart.png");
  // The bars show below the freeze line, in the scrolled part.
  const float chart_right = a1.x + 250 * 0.8f, chart_bottom = a1.y + 195 * 0.8f;
  EXPECT_GT(count_pixels(before, split_x + 2, split_y + 2, chart_right - 2, chart_bottom - 2, colourful), 200);

  // Scrolled down two rows: the frozen rows keep their part; the parts below move up.
  const test::CellBox c6 = box("C6");
  test::control_call(client(), "ui.wheel",
                     R"({"x":)" + std::to_string(c6.x + 10) + R"(,"y":)" + std::to_string(c6.y + 5) + R"(,"dy":-32})");
  test::wait_input_handled(client());
  parts = grounds();
  ASSERT_EQ(parts.size(), 4u);
  const float moved = a1.y - parts[3].first.top;
  EXPECT_GT(moved, 10.0f) << "the scrolled part moved with the scroll";
  EXPECT_NEAR(parts[0].first.top, a1.y, 0.5f);
  EXPECT_NEAR(parts[1].first.top, a1.y, 0.5f);
  EXPECT_NEAR(parts[2].first.top, parts[3].first.top, 0.5f);
  const Image after = shot("look-frozen-chart-scrolled.png");
  EXPECT_GT(count_pixels(after, split_x + 2, split_y + 2, chart_right - 2, chart_bottom - moved - 2, colourful), 100);
  // A click on the chart's scrolled part selects it.
  test::control_call(client(), "ui.click",
                     R"({"x":)" + std::to_string(split_x + 60) + R"(,"y":)" + std::to_string(split_y + 20) + "}");
  const JsonValue report = test::inspect_until(client(), [](const JsonValue& r) { return r.find("selectedChart")->is_number(); });
  EXPECT_TRUE(report.find("selectedChart")->is_number());
}

TEST_F(ProgramGridLook, AFilteredColumnsButtonShowsTheFunnelAndTheOthersTheChevron) {
  if (!started()) return;
  for (const auto& [cell, input] : std::vector<std::pair<std::string, std::string>>{
           {"A1", "Fruit"}, {"B1", "Qty"}, {"A2", "apple"}, {"B2", "3"}, {"A3", "pear"}, {"B3", "5"}, {"A4", "fig"}, {"B4", "7"}})
    command("cell.set", R"({"cell":")" + cell + R"(","input":")" + input + R"("})");
  command("selection.set", R"({"cell":"A1"})");
  command("data.filter");
  command("data.filterBy", R"({"column":"A","values":["apple","fig"],"blanks":false,"dates":[]})");
  command("view.zoom", R"({"percent":200})");
  command("selection.set", R"({"cell":"D8"})");
  // The glyphs as drawn: a four-cornered funnel with its stem over A1, a three-cornered chevron over B1.
  auto glyphs = [&](std::string_view cell) {
    std::vector<std::size_t> corners;
    for (const JsonValue& s : shapes_over(cell))
      if (kind_of(s) == "polygon" && colour_is(s, 70, 70, 70)) corners.push_back(s.find("points")->items().size());
    return corners;
  };
  EXPECT_EQ(glyphs("A1"), std::vector<std::size_t>{4});
  EXPECT_EQ(glyphs("B1"), std::vector<std::size_t>{3});
  const Image image = shot("look-filter-funnel.png");
  // The button's inner square, as the cell painter places it at 200 %.
  auto inner = [&](const test::CellBox& c) {
    const float m = 2 * 1.6f, side = std::min(std::clamp(c.h - 4, 10.0f, 18.0f), 16.666666f * 1.6f - m);
    return Box{c.x + c.w - m - side + 1.5f, c.y + c.h - m - side + 1.5f, c.x + c.w - m - 1.5f, c.y + c.h - m - 1.5f};
  };
  auto dark = [](std::span<const std::uint8_t> p) { return p[0] < 130 && p[1] < 130 && p[2] < 130; };
  // The funnel's wide top (a quarter down) and its stem (three quarters
  // down); the chevron has ink only in the middle band.
  auto ink_at = [&](const Box& b, float from, float to) {
    const float h = b.bottom - b.top;
    return count_pixels(image, b.left, b.top + from * h, b.right, b.top + to * h, dark);
  };
  const Box a = inner(box("A1")), b = inner(box("B1"));
  EXPECT_GT(ink_at(a, 0.27f, 0.38f), 8) << "the funnel's top";
  EXPECT_GT(ink_at(a, 0.62f, 0.78f), 2) << "the funnel's stem";
  EXPECT_EQ(ink_at(b, 0.1f, 0.36f), 0) << "nothing above the chevron";
  EXPECT_EQ(ink_at(b, 0.75f, 0.95f), 0) << "nothing below the chevron";
  EXPECT_GT(ink_at(b, 0.42f, 0.6f), 8) << "the chevron";
}

TEST_F(ProgramGridLook, GridlinesAreOneDevicePixelOfGrey225AtEveryZoom) {
  if (!started()) return;
  for (const int percent : {100, 150, 200}) {
    SCOPED_TRACE(percent);
    command("view.zoom", R"({"percent":)" + std::to_string(percent) + "}");
    command("selection.set", R"({"cell":"J30"})");
    const Image image = shot("look-gridlines-" + std::to_string(percent) + ".png");
    const test::CellBox c3 = box("C3");
    // The line at C's left edge and the one at row 3's top, each along the middle of the cell's side.
    const auto x = static_cast<std::uint32_t>(std::lround(c3.x) - 1);
    const auto y = static_cast<std::uint32_t>(std::lround(c3.y) - 1);
    for (auto py = static_cast<std::uint32_t>(c3.y + 3); py < static_cast<std::uint32_t>(c3.y + c3.h - 3); ++py) {
      EXPECT_TRUE(grey_of(image.pixel(x, py), 225)) << "x " << x << " y " << py;
      EXPECT_TRUE(grey_of(image.pixel(x - 1, py), 255)) << "x " << x - 1 << " y " << py;
      EXPECT_TRUE(grey_of(image.pixel(x + 1, py), 255)) << "x " << x + 1 << " y " << py;
    }
    for (auto px = static_cast<std::uint32_t>(c3.x + 3); px < static_cast<std::uint32_t>(c3.x + c3.w - 3); ++px) {
      EXPECT_TRUE(grey_of(image.pixel(px, y), 225)) << "x " << px << " y " << y;
      EXPECT_TRUE(grey_of(image.pixel(px, y - 1), 255)) << "x " << px << " y " << y - 1;
      EXPECT_TRUE(grey_of(image.pixel(px, y + 1), 255)) << "x " << px << " y " << y + 1;
    }
  }
  // The Page Layout view's rulers end in one pixel of the header border's
  // grey 214 towards the pages: under the top ruler, and along the side ruler's inner edge.
  command("view.zoom", R"({"percent":100})");
  command("view.pageLayout");
  test::pages_settled(client());
  const std::vector<float> top = test::pages_rect(test::pages_report(client()), "topRuler");
  const std::vector<float> side = test::pages_rect(test::pages_report(client()), "sideRuler");
  ASSERT_EQ(top.size(), 4u);
  ASSERT_EQ(side.size(), 4u);
  const Image pages = shot("look-ruler-borders.png");
  const auto under = static_cast<std::uint32_t>(std::lround(top[1]) + 17);
  for (auto px = static_cast<std::uint32_t>(top[0] + 40); px < static_cast<std::uint32_t>(top[0] + 240); px += 7) {
    EXPECT_TRUE(grey_of(pages.pixel(px, under), 214)) << "x " << px << " y " << under;
    EXPECT_FALSE(grey_of(pages.pixel(px, under + 1), 214, 8)) << "x " << px << " y " << under + 1;
  }
  const auto inner = static_cast<std::uint32_t>(std::lround(side[2]) - 1);
  for (auto py = static_cast<std::uint32_t>(side[1] + 40); py < static_cast<std::uint32_t>(side[1] + 240); py += 7) {
    EXPECT_TRUE(grey_of(pages.pixel(inner, py), 214)) << "x " << inner << " y " << py;
    EXPECT_FALSE(grey_of(pages.pixel(inner + 1, py), 214, 8)) << "x " << inner + 1 << " y " << py;
  }
}

// The tabs' rectangles as the strip drew them, caption by caption.
std::vector<std::pair<std::string, Box>> tab_boxes(const JsonValue& report) {
  std::vector<std::pair<std::string, Box>> out;
  for (const JsonValue& t : report.find("ribbon")->find("tabs")->items())
    out.emplace_back(t.find("caption")->as_string(), box_of(*t.find("rect")));
  return out;
}

TEST_F(ProgramGridLook, TheRibbonsTabsStandStillWhicheverIsSelected) {
  if (!started()) return;
  std::vector<std::pair<std::string, Box>> first;
  for (const char* tab : {"Home", "Insert", "Formulas", "Data", "View", "Developer"}) {
    SCOPED_TRACE(tab);
    test::control_call(client(), "ui.ribbon", R"({"tab":")" + std::string(tab) + R"("})");
    const JsonValue report = test::inspect_until(client(), [&](const JsonValue& r) {
      const JsonValue* ribbon = r.find("ribbon");
      const JsonValue* shown = ribbon != nullptr ? ribbon->find("tab") : nullptr;
      return shown != nullptr && shown->is_string() && shown->as_string() == tab;
    });
    const std::vector<std::pair<std::string, Box>> now = tab_boxes(report);
    ASSERT_GT(now.size(), 8u);
    if (first.empty()) {
      first = now;
      continue;
    }
    ASSERT_EQ(now.size(), first.size());
    for (std::size_t i = 0; i < now.size(); ++i) {
      EXPECT_EQ(now[i].first, first[i].first);
      EXPECT_FLOAT_EQ(now[i].second.left, first[i].second.left) << now[i].first;
      EXPECT_FLOAT_EQ(now[i].second.right, first[i].second.right) << now[i].first;
    }
  }
  (void)shot("look-ribbon-tabs.png");
}

// The dialog's height is in points, 0.75 of the sheet's unit: 30 typed
// makes the row 40 units high; the click on B2 is handled before the dialog opens, as a
// person's click would be (a click still queued when the dialog opens goes
// to the dialog, and the height to the row that was active before).
TEST_F(ProgramGridLook, RowHeightThirtyPointsInTheDialogMakesTheRowFortyUnitsHigh) {
  if (!started()) return;
  const test::CellBox before = box("B2");
  test::control_call(client(), "ui.cell.click", R"({"cell":"B2"})");
  test::wait_input_handled(client());
  test::control_call(client(), "ui.dialog", R"({"name":"rowHeight"})");
  test::inspect_until(client(), [](const JsonValue& r) { return r.find("dialog")->is_object(); });
  test::control_call(client(), "ui.dialog.set", R"({"field":"points","value":30})");
  test::wait_frames(client(), 2);
  const JsonValue ok = test::control_call(client(), "ui.button.rect", R"({"caption":"OK"})");
  auto n = [&](std::string_view k) { return ok.find(k)->as_number().as_f64(); };
  test::control_call(client(), "ui.click",
                     R"({"x":)" + std::to_string(n("x") + n("width") / 2) + R"(,"y":)" + std::to_string(n("y") + n("height") / 2) + "}");
  test::inspect_until(client(), [](const JsonValue& r) { return r.find("dialog")->is_null(); });
  test::wait_frames(client(), 3);
  // Row 2 is 40 pixels high in the sheet's unit: drawn 32 points at 100 %
  // (the grid draws 0.8 points a unit), twice the 20-pixel row above it.
  const test::CellBox after = box("B2"), b1 = box("B1");
  EXPECT_NEAR(before.h, 16.0f, 0.01f);
  EXPECT_NEAR(after.h, 40 * 0.8f, 0.01f);
  EXPECT_NEAR(after.h, 2 * b1.h, 0.01f);
  const JsonValue doc = test::control_call(client(), "document.inspect");
  EXPECT_EQ(doc.find("activeCell")->as_string(), "B2");
  const Image image = shot("look-row-height.png");
  // The gridline under row 2 is drawn at its new bottom.
  const auto y = static_cast<std::uint32_t>(std::lround(after.y + after.h) - 1);
  EXPECT_TRUE(grey_of(image.pixel(static_cast<std::uint32_t>(after.x + after.w + 20), y), 225));
}

TEST_F(ProgramGridLook, EnterAndTabWithAChartSelectedLeaveTheHiddenActiveCellAlone) {
  if (!started()) return;
  command("range.setValues", R"({"range":"A1:B3","values":[["Region","Sales"],["North",10],["South",40]]})");
  command("insert.chart", R"({"range":"A1:B3","type":"column","at":"D2","width":300,"height":200})");
  test::control_call(client(), "ui.cell.click", R"({"cell":"C5"})");
  const test::CellBox d2 = box("D2");
  test::control_call(client(), "ui.click",
                     R"({"x":)" + std::to_string(d2.x + 100) + R"(,"y":)" + std::to_string(d2.y + 120) + "}");
  JsonValue report = test::inspect_until(client(), [](const JsonValue& r) { return r.find("selectedChart")->is_number(); });
  ASSERT_TRUE(report.find("selectedChart")->is_number());
  // Copied cells too: Enter would paste them into the hidden cell.
  command("edit.copy", R"({"range":"A2"})");
  for (const char* key : {"Enter", "Tab", "Enter"}) {
    test::control_call(client(), "ui.key", R"({"key":")" + std::string(key) + R"("})");
    test::control_call(client(), "ui.key", R"({"key":")" + std::string(key) + R"(","shift":true})");
  }
  test::control_call(client(), "ui.key", R"({"key":"Enter","alt":true})");
  report = test::inspect_until(client(), [](const JsonValue&) { return true; });
  const JsonValue doc = test::control_call(client(), "document.inspect");
  EXPECT_EQ(doc.find("activeCell")->as_string(), "C5");
  EXPECT_EQ(doc.find("selection")->as_string(), "C5");
  EXPECT_TRUE(report.find("selectedChart")->is_number()) << "the chart stays selected";
  EXPECT_TRUE(report.find("editor")->is_null()) << "no cell is being edited";
  const JsonValue c5 = test::control_call(client(), "cell.get", R"({"cell":"C5"})");
  EXPECT_TRUE(c5.find("value") == nullptr || c5.find("value")->is_null()) << core::json::to_string(c5);
}

}  // namespace
}  // namespace tabloom::gui
