// The real program under Xvfb: the Borders drop-down shows each preset as
// a miniature beside its label, and the preset the pointer rests on is
// previewed on the selection before anything is sent; the click applies it.
// The screenshots stay in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <thread>

#include "core/json.h"
#include "image_fixtures.h"
#include "io/base64.h"
#include "mcp/control_client.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using BordersShot = io::testing::DecodedImage;

BordersShot borders_screenshot(mcp::ControlClient& client, const std::string& keep) {
  return test::kept_screenshot(client, keep);
}

// Pixels darker than `below` on every channel in a rectangle.
int borders_dark(const BordersShot& s, float x0, float y0, float x1, float y1, int below = 90) {
  int n = 0;
  for (auto y = static_cast<std::uint32_t>(std::max(y0, 0.0f)); y < static_cast<std::uint32_t>(y1) && y < s.height; ++y)
    for (auto x = static_cast<std::uint32_t>(std::max(x0, 0.0f)); x < static_cast<std::uint32_t>(x1) && x < s.width; ++x) {
      const auto p = s.pixel(x, y);
      if (p[0] < below && p[1] < below && p[2] < below) ++n;
    }
  return n;
}

struct BordersBox {
  float x = 0, y = 0, w = 0, h = 0;
  bool found = false;
};

BordersBox borders_control(const JsonValue& report, std::string_view action) {
  const JsonValue* ribbon = report.find("ribbon");
  const JsonValue* controls = ribbon != nullptr ? ribbon->find("controls") : nullptr;
  if (controls == nullptr || !controls->is_array()) return {};
  for (const JsonValue& c : controls->items()) {
    if (c.find("action")->as_string() != action) continue;
    const auto& a = c.find("rect")->items();
    return BordersBox{static_cast<float>(a[0].as_number().as_f64()), static_cast<float>(a[1].as_number().as_f64()),
                      static_cast<float>(a[2].as_number().as_f64()), static_cast<float>(a[3].as_number().as_f64()), true};
  }
  return {};
}

JsonValue borders_until(mcp::ControlClient& client, const std::function<bool(const JsonValue&)>& done) {
  JsonValue report = test::control_call(client, "ui.inspect");
  for (int waited = 0; waited < test::kProgramWaitMs && !done(report); waited += 20) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    report = test::control_call(client, "ui.inspect");
  }
  // Two more frames, so that what the report says has been drawn.
  test::wait_input_handled(client);
  test::wait_frames(client, 2);
  return test::control_call(client, "ui.inspect");
}

// The first report that shows the drop-down's entry, which stands there and
// keeps its width in every frame after it.
JsonValue borders_first_drawn(mcp::ControlClient& client, std::string_view action) {
  return test::inspect_first_placed(client, [action](const JsonValue& r) {
    const BordersBox b = borders_control(r, action);
    return b.found ? std::to_string(b.x) + " " + std::to_string(b.y) + " " + std::to_string(b.w) : std::string();
  });
}

std::size_t borders_journal(mcp::ControlClient& client) { return test::control_call(client, "engine.journal").items().size(); }

TEST(ProgramBordersMenu, MiniaturesForEachPresetAndAPreviewOnTheSelectionBeforeTheClick) {
  test::ScratchDir dir("program-borders-menu");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  test::inspect_when_drawn(client);
  test::control_call(client, "engine.execute", R"({"command":"selection.set","params":{"range":"B3:D6"}})");
  JsonValue report = borders_until(client, [](const JsonValue& r) { return borders_control(r, "home.borders").found; });
  const BordersBox borders = borders_control(report, "home.borders");
  ASSERT_TRUE(borders.found);
  const std::optional<test::CellBox> b3 = test::cell_box(client, "B3");
  const std::optional<test::CellBox> d6 = test::cell_box(client, "D6");
  ASSERT_TRUE(b3 && d6);
  const float top = b3->y, bottom = d6->y + d6->h, left = b3->x, right = d6->x + d6->w;
  const std::size_t journal = borders_journal(client);

  test::control_call(client, "ui.click", R"({"x":)" + std::to_string(borders.x + borders.w - 5) + R"(,"y":)" +
                                             std::to_string(borders.y + borders.h / 2) + "}");
  report = borders_first_drawn(client, "home.borders:all");
  const BordersShot menu = borders_screenshot(client, "gui-borders-menu-miniatures.png");
  const BordersBox none = borders_control(report, "home.borders:none");
  const BordersBox all = borders_control(report, "home.borders:all");
  const BordersBox inside = borders_control(report, "home.borders:inside");
  ASSERT_TRUE(none.found && all.found && inside.found);
  ASSERT_GT(menu.width, 0u);
  // The miniature stands 6 to 26 points in from the row's left edge: "All
  // Borders" has its box and cross in ink, "No Border" only faint dots, and
  // "Inside Borders" its cross without the box.
  auto ink = [&](const BordersBox& row, float x0, float x1, float y0, float y1) {
    const float cy = row.y + row.h / 2;
    return borders_dark(menu, row.x + 16 + x0, cy + y0, row.x + 16 + x1, cy + y1);
  };
  EXPECT_GT(ink(all, -11, 11, -9, 9), 40);
  EXPECT_EQ(ink(none, -11, 11, -9, 9), 0);
  EXPECT_GT(ink(inside, -1.5f, 1.5f, -7, 7), 8);    // the inner vertical line
  EXPECT_EQ(ink(inside, -11, -8.5f, -7, -2), 0);    // no left edge (above the cross)
  EXPECT_GT(ink(all, -11, -8.5f, -7, 7), 8);        // a left edge

  // Before the pointer rests on an entry the selection has no black edge.
  const BordersShot before = borders_screenshot(client, "gui-borders-menu-open.png");
  EXPECT_LT(borders_dark(before, left + 4, top - 2, right - 4, top + 2), 5);
  // Resting on Thick Outside Borders previews it on B3:D6, sending nothing.
  const BordersBox thick = borders_control(report, "home.borders:thickOutside");
  ASSERT_TRUE(thick.found);
  test::control_call(client, "ui.move", R"({"x":)" + std::to_string(thick.x + thick.w / 2) + R"(,"y":)" +
                                            std::to_string(thick.y + thick.h / 2) + "}");
  (void)borders_until(client, [](const JsonValue&) { return true; });
  const BordersShot preview = borders_screenshot(client, "gui-borders-preview.png");
  EXPECT_GT(borders_dark(preview, left + 4, top - 2, right - 4, top + 2), (right - left - 8) * 2);
  EXPECT_GT(borders_dark(preview, left + 4, bottom - 2, right - 4, bottom + 2), (right - left - 8) * 2);
  EXPECT_GT(borders_dark(preview, left - 2, top + 4, left + 2, bottom - 4), (bottom - top - 8) * 2);
  // Inner lines are not part of an outside preset.
  EXPECT_LT(borders_dark(preview, left + 4, b3->y + b3->h - 1, right - 4, b3->y + b3->h + 1), 5);
  EXPECT_EQ(borders_journal(client), journal);
  // The click applies it.
  test::control_call(client, "ui.click", R"({"x":)" + std::to_string(thick.x + thick.w / 2) + R"(,"y":)" +
                                             std::to_string(thick.y + thick.h / 2) + "}");
  (void)borders_until(client, [&](const JsonValue&) { return borders_journal(client) > journal; });
  const JsonValue last = test::control_call(client, "engine.journal").items().back();
  EXPECT_EQ(last.find("command")->as_string(), "home.borders");
  EXPECT_EQ(last.find("params")->find("preset")->as_string(), "thickOutside");
  // The range is drawn with its thick outline once the drop-down has closed
  // and the selection has gone elsewhere: dark all along its four sides, not
  // between its cells.
  test::control_call(client, "engine.execute", R"({"command":"selection.set","params":{"range":"H12"}})");
  (void)borders_until(client, [](const JsonValue& r) { return !borders_control(r, "home.borders:inside").found; });
  const BordersShot applied = borders_screenshot(client, "gui-borders-applied.png");
  EXPECT_GT(borders_dark(applied, left + 4, top - 2, right - 4, top + 2), (right - left - 8) * 2);
  EXPECT_GT(borders_dark(applied, left + 4, bottom - 2, right - 4, bottom + 2), (right - left - 8) * 2);
  EXPECT_GT(borders_dark(applied, left - 2, top + 4, left + 2, bottom - 4), (bottom - top - 8) * 2);
  EXPECT_GT(borders_dark(applied, right - 2, top + 4, right + 3, bottom - 4), (bottom - top - 8) * 2);
  EXPECT_LT(borders_dark(applied, left + 4, b3->y + b3->h - 1, right - 4, b3->y + b3->h + 1), 5);
  const JsonValue b3_style = test::control_call(client, "cell.get", R"({"cell":"B3"})");
  EXPECT_EQ(b3_style.find("style")->find("borders")->find("top")->find("style")->as_string(), "Thick");

  test::control_call(client, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

// In German the presets' labels are longer than the drop-down's English
// rows: every entry is drawn translated and whole, none past the box it is
// drawn in, and the rows are as wide as the longest label needs.
TEST(ProgramBordersMenu, GermanEntriesAreDrawnInsideTheirBoxes) {
  test::ScratchDir dir("program-borders-menu-de");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  test::inspect_when_drawn(client);
  test::control_call(client, "command", R"({"command":"app.language.set","params":{"language":"de"}})");
  JsonValue report = borders_until(client, [](const JsonValue& r) {
    return r.find("ui")->find("language")->as_string() == "de" && borders_control(r, "home.borders").found;
  });
  const BordersBox borders = borders_control(report, "home.borders");
  ASSERT_TRUE(borders.found);
  test::control_call(client, "ui.click", R"({"x":)" + std::to_string(borders.x + borders.w - 5) + R"(,"y":)" +
                                             std::to_string(borders.y + borders.h / 2) + "}");
  report = borders_first_drawn(client, "home.borders:all");
  test::control_call(client, "ui.drawnTexts", R"({"record":true})");
  test::wait_frames(client, 3);
  const JsonValue drawn = test::control_call(client, "ui.drawnTexts");
  test::control_call(client, "ui.drawnTexts", R"({"record":false})");
  (void)borders_screenshot(client, "gui-borders-menu-de.png");

  // The presets' rows: each preset once, all of one width.
  std::vector<BordersBox> rows;
  for (const JsonValue& c : report.find("ribbon")->find("controls")->items()) {
    if (!c.find("action")->as_string().starts_with("home.borders:")) continue;
    const auto& a = c.find("rect")->items();
    rows.push_back(BordersBox{static_cast<float>(a[0].as_number().as_f64()), static_cast<float>(a[1].as_number().as_f64()),
                              static_cast<float>(a[2].as_number().as_f64()), static_cast<float>(a[3].as_number().as_f64()),
                              true});
  }
  ASSERT_EQ(rows.size(), 14u);
  for (const BordersBox& r : rows) EXPECT_FLOAT_EQ(r.w, rows.front().w);
  // Every label of a preset is drawn in German, and whole.
  std::size_t labels = 0;
  for (const JsonValue& t : drawn.find("texts")->items()) {
    const JsonValue* key = t.find("key");
    if (key == nullptr || !key->is_string()) continue;
    const std::string& k = key->as_string();
    const bool preset = k.find("Border") != std::string::npos || k == "No Border" ;
    if (!preset || t.find("screen")->as_string() != "Ribbon") continue;
    ++labels;
    const std::string text = t.find("text")->as_string();
    EXPECT_NE(text, k) << "drawn in English";
    const JsonValue* overrun = t.find("overrun");
    const double past = overrun != nullptr && overrun->is_number() ? overrun->as_number().as_f64() : 0.0;
    EXPECT_LE(past, 0.5) << "\u201c" << text << "\u201d runs " << past << " pixels past its box";
  }
  EXPECT_GE(labels, 14u);

  test::control_call(client, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

}  // namespace
}  // namespace tabloom::gui
