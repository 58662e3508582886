// The real program under Xvfb: the Format Chart pane's sections, opened one
// after the other by their headers, each control sending its one command
// with exactly its parameters (read from the engine's journal): the chart
// type, the legend, an axis title, an error bar, a colour palette and a
// quick layout; a series' Fill… colour picked from its menu and the bars
// drawn in it. The screenshots stay in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/json.h"
#include "image_fixtures.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

struct FcSpot {
  float x = 0, y = 0;
};

// The named pane control's centre once two reports agree on it.
std::optional<FcSpot> fc_control(mcp::ControlClient& client, const std::string& name) {
  std::optional<FcSpot> last;
  for (int i = 0; i < 150; ++i) {
    const JsonValue report = test::control_call(client, "ui.inspect");
    std::optional<FcSpot> now;
    if (const JsonValue* list = report.find("paneControls"); list != nullptr && list->is_array()) {
      for (const JsonValue& c : list->items()) {
        if (c.find("name")->as_string() != name) continue;
        auto n = [&](std::string_view k) { return static_cast<float>(c.find(k)->as_number().as_f64()); };
        now = FcSpot{n("x") + n("w") / 2, n("y") + n("h") / 2};
      }
    }
    if (now && last && now->x == last->x && now->y == last->y) return now;
    last = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

void fc_click(mcp::ControlClient& client, const std::string& name) {
  const std::optional<FcSpot> at = fc_control(client, name);
  ASSERT_TRUE(at.has_value()) << "no pane control " << name;
  const std::string x = std::to_string(at->x), y = std::to_string(at->y);
  test::control_call(client, "ui.drag", R"({"x":)" + x + R"(,"y":)" + y + R"(,"toX":)" + x + R"(,"toY":)" + y + R"(,"steps":1})");
  test::wait_input_handled(client);
}

std::string fc_last_journal(mcp::ControlClient& client) {
  for (int i = 0; i < 3; ++i) (void)test::control_call(client, "ui.inspect");
  const JsonValue j = test::control_call(client, "engine.journal");
  if (!j.is_array() || j.items().empty()) return {};
  const JsonValue& e = j.items().back();
  return e.find("command")->as_string() + " " + core::json::to_string(*e.find("params"));
}

// A column chart of three rows inserted at D2, selected by a click and
// shown in the Format Chart pane; its id, empty (with the failure recorded)
// when the insertion gave none.
std::string fc_chart_in_its_pane(mcp::ControlClient& c) {
  test::control_call(c, "engine.execute",
                     R"({"command":"range.setValues","params":{"range":"A1:B3","values":[["Region","Sales"],["North",10],["South",40]]}})");
  const JsonValue inserted = test::control_call(
      c, "engine.execute", R"({"command":"insert.chart","params":{"range":"A1:B3","type":"column","at":"D2","width":300,"height":200}})");
  const JsonValue* result = inserted.find("result");
  const JsonValue* id_value = result != nullptr ? result->find("chart") : inserted.find("chart");
  if (id_value == nullptr) {
    ADD_FAILURE() << core::json::to_string(inserted);
    return {};
  }
  // A click on the chart selects it; the pane formats the selected chart.
  const test::CellBox d2 = test::cell_box(c, "D2").value();
  test::control_call(c, "ui.click", R"({"x":)" + std::to_string(d2.x + 100) + R"(,"y":)" + std::to_string(d2.y + 80) + "}");
  test::wait_input_handled(c);
  test::control_call(c, "ui.dialog", R"({"name":"formatChart"})");
  return core::json::to_string(*id_value);
}

class ProgramFormatChart : public test::ProgramFixture {
 protected:
  ProgramFormatChart() : ProgramFixture("program-format-chart-") {}
};

TEST_F(ProgramFormatChart, EverySectionsControlSendsItsOneCommand) {
  mcp::ControlClient& c = client();
  const std::string id = fc_chart_in_its_pane(c);
  ASSERT_FALSE(id.empty());

  struct Step {
    std::string section;
    std::string control;
    std::string expected;
  };
  const std::vector<Step> steps = {
      {"Chart Type", "formatChart.type.column.stacked", R"(chart.set {"chart":)" + id + R"(,"subtype":"stacked","type":"column"})"},
      {"Chart Type", "formatChart.type.line.markers", R"(chart.set {"chart":)" + id + R"(,"subtype":"markers","type":"line"})"},
      {"Legend", "formatChart.legend.top", R"(chart.set {"chart":)" + id + R"(,"legend":"top"})"},
      {"Error Bars", "formatChart.errorBars.0.5%",
       R"(chart.addElement {"chart":)" + id + R"(,"element":"errorBars","series":0,"type":"percentage","value":5.0})"},
      {"Colors & Layout", "formatChart.palette.accent4", R"(chart.changeColors {"chart":)" + id + R"(,"palette":"accent4"})"},
      {"Colors & Layout", "formatChart.layout.3", R"(chart.quickLayout {"chart":)" + id + R"(,"layout":3})"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.control);
    fc_click(c, "formatChart.section." + s.section);  // open
    fc_click(c, s.control);
    EXPECT_EQ(fc_last_journal(c), s.expected);
    fc_click(c, "formatChart.section." + s.section);  // closed again
  }
  // The horizontal axis title, typed and left with Enter.
  fc_click(c, "formatChart.section.Elements");
  fc_click(c, "formatChart.xTitle");
  test::control_call(c, "ui.text", R"({"text":"Region"})");
  test::control_call(c, "ui.key", R"({"key":"Enter"})");
  test::wait_input_handled(c);
  EXPECT_EQ(fc_last_journal(c), R"(chart.set {"chart":)" + id + R"(,"xTitle":"Region"})");
  // The series listed with its name and values, for the screenshot.
  fc_click(c, "formatChart.section.Series");
  ASSERT_TRUE(fc_control(c, "formatChart.fill.0").has_value());
  const std::string path = (std::filesystem::path(YXO_BINARY_DIR) / "gui-format-chart-sections.png").string();
  test::control_call(c, "ui.screenshot", R"({"path":")" + path + R"("})");

  test::control_call(c, "app.quit");
  EXPECT_EQ(started_.program->wait_exit(10000), std::optional<int>(0)) << started_.program->log();
  started_.client.reset();
}

// The middle of the first block of at least 6 × 6 pixels of exactly that
// colour in the box, scanning rows from the top.
std::optional<FcSpot> fc_swatch(const io::testing::DecodedImage& shot, float x0, float y0, float x1, float y1, int r, int g,
                                int b) {
  auto is = [&](std::uint32_t x, std::uint32_t y) {
    if (x >= shot.width || y >= shot.height) return false;
    const auto p = shot.pixel(x, y);
    return p[0] == r && p[1] == g && p[2] == b;
  };
  for (auto y = static_cast<std::uint32_t>(std::max(y0, 0.0f)); y < y1; ++y)
    for (auto x = static_cast<std::uint32_t>(std::max(x0, 0.0f)); x < x1; ++x) {
      bool block = true;
      for (std::uint32_t dy = 0; dy < 6 && block; ++dy)
        for (std::uint32_t dx = 0; dx < 6 && block; ++dx) block = is(x + dx, y + dy);
      if (block) return FcSpot{static_cast<float>(x) + 3, static_cast<float>(y) + 3};
    }
  return std::nullopt;
}

TEST_F(ProgramFormatChart, ASeriesFillPickedFromItsMenuColoursTheBars) {
  mcp::ControlClient& c = client();
  const std::string id = fc_chart_in_its_pane(c);
  ASSERT_FALSE(id.empty());
  const test::CellBox d2 = test::cell_box(c, "D2").value();
  fc_click(c, "formatChart.section.Series");
  const std::optional<FcSpot> fill = fc_control(c, "formatChart.fill.0");
  ASSERT_TRUE(fill.has_value());
  const JsonValue before = test::control_call(c, "engine.journal");
  fc_click(c, "formatChart.fill.0");
  test::wait_frames(c);
  // The menu lists the theme's colours and the standard ones; the standard red is picked.
  const io::testing::DecodedImage menu = test::kept_screenshot(c, "gui-format-chart-fill-menu.png");
  const std::optional<FcSpot> red = fc_swatch(menu, fill->x - 320, fill->y - 320, fill->x + 320, fill->y + 360, 255, 0, 0);
  ASSERT_TRUE(red.has_value()) << "no red swatch near the Fill button";
  // Opening the menu sent nothing.
  EXPECT_EQ(core::json::to_string(test::control_call(c, "engine.journal")), core::json::to_string(before));
  const std::string x = std::to_string(red->x), y = std::to_string(red->y);
  test::control_call(c, "ui.drag", R"({"x":)" + x + R"(,"y":)" + y + R"(,"toX":)" + x + R"(,"toY":)" + y + R"(,"steps":1})");
  test::wait_input_handled(c);
  EXPECT_EQ(fc_last_journal(c), R"(chart.formatSelection {"chart":)" + id + R"(,"color":"#FF0000","series":0})");
  // One command for the pick; the menu closed.
  EXPECT_EQ(test::control_call(c, "engine.journal").items().size(), before.items().size() + 1);
  test::wait_frames(c);
  const io::testing::DecodedImage bars = test::kept_screenshot(c, "gui-format-chart-fill-bars.png");
  // The chart's two bars are now drawn in that red.
  int red_pixels = 0;
  const float zoom = static_cast<float>(test::control_call(c, "ui.inspect").find("sheetView")->find("viewport")->find("zoom")->as_number().as_f64());
  for (auto yy = static_cast<std::uint32_t>(d2.y); yy < d2.y + 200 * zoom; ++yy)
    for (auto xx = static_cast<std::uint32_t>(d2.x); xx < d2.x + 300 * zoom; ++xx) {
      const auto p = bars.pixel(xx, yy);
      red_pixels += p[0] == 255 && p[1] == 0 && p[2] == 0;
    }
  EXPECT_GT(red_pixels, 400);
  EXPECT_FALSE(fc_swatch(bars, fill->x - 320, fill->y + 20, fill->x + 320, fill->y + 360, 255, 0, 0).has_value())
      << "the menu is closed";

  test::control_call(c, "app.quit");
  EXPECT_EQ(started_.program->wait_exit(10000), std::optional<int>(0)) << started_.program->log();
  started_.client.reset();
}

}  // namespace
}  // namespace tabloom::gui
