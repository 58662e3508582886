// The real program under Xvfb: the Format Chart pane's sections, opened one
// after the other by their headers, each control sending its one command
// with exactly its parameters (read from the engine's journal): the chart
// type, the legend, an axis title, an error bar, a colour palette and a
// quick layout. The screenshot stays in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/json.h"
#include "program_launcher.h"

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

TEST(ProgramFormatChart, EverySectionsControlSendsItsOneCommand) {
  test::ScratchDir dir("program-format-chart");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& c = *started.client;
  (void)test::inspect_when_drawn(c);
  test::control_call(c, "engine.execute",
                     R"({"command":"range.setValues","params":{"range":"A1:B3","values":[["Region","Sales"],["North",10],["South",40]]}})");
  const JsonValue inserted = test::control_call(
      c, "engine.execute", R"({"command":"insert.chart","params":{"range":"A1:B3","type":"column","at":"D2","width":300,"height":200}})");
  const JsonValue* result = inserted.find("result");
  const JsonValue* id_value = result != nullptr ? result->find("chart") : inserted.find("chart");
  ASSERT_TRUE(id_value != nullptr) << core::json::to_string(inserted);
  const std::string id = core::json::to_string(*id_value);
  // A click on the chart selects it; the pane formats the selected chart.
  const test::CellBox d2 = test::cell_box(c, "D2").value();
  test::control_call(c, "ui.click", R"({"x":)" + std::to_string(d2.x + 100) + R"(,"y":)" + std::to_string(d2.y + 80) + "}");
  test::wait_input_handled(c);
  test::control_call(c, "ui.dialog", R"({"name":"formatChart"})");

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
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

}  // namespace
}  // namespace tabloom::gui
