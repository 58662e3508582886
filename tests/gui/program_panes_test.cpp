// The real program under Xvfb: the task panes driven with injected input.
// A comment is replied to with Enter (the reply drawn on its card; Enter
// on the emptied field sends nothing; a refused reply keeps its draft and says why)
// and resolved, a watch is removed, an object deleted from the Selection
// pane, a chart's title typed into Format Chart, and the formula pop-up's
// argument tip shows the argument being typed in bold; a chart hidden from
// the Selection pane leaves the grid and comes back with Ctrl+Z. Screenshots of the
// panes in the light and dark palettes stay in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "core/json.h"
#include "mcp/control_client.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

struct PanesSpot {
  float x = 0, y = 0;
};

// The named pane control's centre once the panes have drawn it at the same
// place in two reports (the first frames may still move the panes).
std::optional<PanesSpot> panes_control(mcp::ControlClient& client, const std::string& name) {
  std::optional<PanesSpot> last;
  for (int i = 0; i < 150; ++i) {
    const JsonValue report = test::control_call(client, "ui.inspect");
    std::optional<PanesSpot> now;
    if (const JsonValue* list = report.find("paneControls"); list != nullptr && list->is_array()) {
      for (const JsonValue& c : list->items()) {
        if (c.find("name")->as_string() != name) continue;
        auto n = [&](std::string_view k) { return static_cast<float>(c.find(k)->as_number().as_f64()); };
        now = PanesSpot{n("x") + n("w") / 2, n("y") + n("h") / 2};
      }
    }
    if (now && last && now->x == last->x && now->y == last->y) return now;
    last = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return std::nullopt;
}

// The control's centre; a control the panes do not show fails the test.
PanesSpot panes_spot(mcp::ControlClient& client, const std::string& name) {
  const std::optional<PanesSpot> at = panes_control(client, name);
  if (!at) ADD_FAILURE() << "no pane control " << name;
  return at.value_or(PanesSpot{1, 1});
}

// A press and a release in frames of their own, as the toolkit's buttons need them.
void panes_click(mcp::ControlClient& client, const PanesSpot& at) {
  const std::string x = std::to_string(at.x), y = std::to_string(at.y);
  test::control_call(client, "ui.drag", R"({"x":)" + x + R"(,"y":)" + y + R"(,"toX":)" + x + R"(,"toY":)" + y + R"(,"steps":1})");
}

JsonValue panes_run(mcp::ControlClient& client, const std::string& command, const std::string& params) {
  const JsonValue r = test::control_call(client, "engine.execute", R"({"command":")" + command + R"(","params":)" + params + "}");
  const JsonValue* result = r.find("result");
  return result != nullptr ? *result : r;
}

// Asks until the check holds (injected input lands a frame or two later).
template <class Check>
bool panes_eventually(Check&& check) {
  for (int i = 0; i < 100; ++i) {
    if (check()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return false;
}

std::string panes_keep(const std::string& name) { return (std::filesystem::path(YXO_BINARY_DIR) / name).string(); }

void panes_screenshot(mcp::ControlClient& client, const std::string& name) {
  test::control_call(client, "ui.screenshot", R"({"path":")" + panes_keep(name) + R"("})");
}

JsonValue panes_comment_of(mcp::ControlClient& client, const std::string& cell) {
  const JsonValue r = test::control_call(client, "cell.get", R"({"cell":")" + cell + R"("})");
  const JsonValue* c = r.find("comment");
  return c != nullptr ? *c : JsonValue();
}

bool panes_has_reply(const JsonValue& comment, const std::string& text) {
  const std::string all = core::json::to_string(comment);
  return all.find(text) != std::string::npos;
}

TEST(ProgramPanes, CommentsWatchSelectionFormatChartAndTheArgumentTip) {
  test::ScratchDir dir("program-panes");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  test::inspect_when_drawn(client);

  // Comments: a reply typed and sent, then the thread resolved.
 panes_run(client, "review.newComment", R"({"cell":"A2","text":"Fresh this week","author":"Ana"})");
 panes_run(client, "review.showComments", R"({"on":true})");
  std::optional<PanesSpot> reply = panes_control(client, "reply:A2");
  ASSERT_TRUE(reply.has_value()) << started.program->log();
  panes_click(client, *reply);
  test::control_call(client, "ui.text", R"({"text":"Thanks Ana"})");
  test::wait_input_handled(client);
  (void)test::control_call(client, "ui.drawnTexts", R"({"record":true})");
  // Enter in the field sends the reply: one journal entry, and the card shows it.
  test::control_call(client, "ui.key", R"({"key":"Enter"})");
  EXPECT_TRUE(panes_eventually([&] { return panes_has_reply(panes_comment_of(client, "A2"), "Thanks Ana"); }))
      << core::json::to_string(panes_comment_of(client, "A2"));
  const JsonValue journal = test::control_call(client, "engine.journal");
  ASSERT_TRUE(journal.is_array() && !journal.items().empty());
  const JsonValue& sent = journal.items().back();
  EXPECT_EQ(sent.find("command")->as_string() + " " + core::json::to_string(*sent.find("params")),
            R"(review.replyComment {"cell":"A2","text":"Thanks Ana"})");
  EXPECT_TRUE(panes_eventually([&] {
    const JsonValue drawn = test::control_call(client, "ui.drawnTexts");
    const JsonValue* texts = drawn.find("texts");
    if (texts == nullptr || !texts->is_array()) return false;
    for (const JsonValue& t : texts->items()) {
      const std::string text = t.find("text")->as_string();
      // "↳ <the preferences' user name>: Thanks Ana", in the Comments pane.
      if (t.find("screen")->as_string() == "Pane: comments" && text.starts_with("\u21B3 ") &&
          text.ends_with(": Thanks Ana"))
        return true;
    }
    return false;
  })) << "the reply is not drawn in the pane";
  (void)test::control_call(client, "ui.drawnTexts", R"({"record":false})");
  // The field is empty again: Enter there sends nothing more.
  panes_click(client, panes_spot(client, "reply:A2"));
  test::control_call(client, "ui.key", R"({"key":"Enter"})");
  test::wait_input_handled(client);
  EXPECT_EQ(test::control_call(client, "engine.journal").items().size(), journal.items().size());
  panes_screenshot(client, "gui-comments-pane-light.png");
  panes_click(client, panes_spot(client, "resolve:A2"));
  EXPECT_TRUE(panes_eventually([&] {
    const JsonValue comment = panes_comment_of(client, "A2");
    const JsonValue* r = comment.find("resolved");
    return r != nullptr && r->is_bool() && r->as_bool();
  })) << core::json::to_string(panes_comment_of(client, "A2"));
  test::control_call(client, "ui.set", R"({"dark":true})");
  ASSERT_TRUE(panes_control(client, "reply:A2").has_value());
  panes_screenshot(client, "gui-comments-pane-dark.png");
  test::control_call(client, "ui.set", R"({"dark":false})");

  // A refused reply keeps its draft and shows the error; sent again once allowed.
 panes_run(client, "review.protectSheet", "{}");
  panes_click(client, panes_spot(client, "reply:A2"));
  test::control_call(client, "ui.text", R"({"text":"Kept draft"})");
  panes_click(client, panes_spot(client, "send:A2"));
  EXPECT_TRUE(panes_eventually([&] {
    const JsonValue report = test::control_call(client, "ui.inspect");
    const JsonValue* e = report.find("paneError");
    return e != nullptr && e->is_string() && !e->as_string().empty();
  }));
  EXPECT_FALSE(panes_has_reply(panes_comment_of(client, "A2"), "Kept draft"));
 panes_run(client, "review.unprotectSheet", "{}");
  panes_click(client, panes_spot(client, "send:A2"));
  EXPECT_TRUE(panes_eventually([&] { return panes_has_reply(panes_comment_of(client, "A2"), "Kept draft"); }));

  // The Close button takes the pane away.
  panes_click(client, panes_spot(client, "comments.close"));
  EXPECT_TRUE(panes_eventually([&] {
    const JsonValue report = test::control_call(client, "ui.inspect");
    const JsonValue* list = report.find("paneControls");
    return list != nullptr && list->is_array() && list->items().empty();
  }));

  // The Watch Window: a watched cell's row removed.
 panes_run(client, "cell.set", R"({"cell":"B2","input":"=1+2"})");
 panes_run(client, "formulas.watchWindow", R"({"add":"Sheet1!B2"})");
  test::control_call(client, "ui.dialog", R"({"name":"watch"})");
  std::optional<PanesSpot> remove = panes_control(client, "watch.remove:Sheet1!B2");
  ASSERT_TRUE(remove.has_value());
  panes_screenshot(client, "gui-watch-pane.png");
  panes_click(client, *remove);
  EXPECT_TRUE(panes_eventually([&] {
    const JsonValue list =panes_run(client, "formulas.watchWindow", "{}");
    return list.is_array() && list.items().empty();
  }));
  // The pane drops the row, though the removal changed only the snapshot, not the revision.
  EXPECT_TRUE(panes_eventually([&] {
    const JsonValue report = test::control_call(client, "ui.inspect");
    const JsonValue* list = report.find("paneControls");
    if (list == nullptr || !list->is_array()) return false;
    for (const JsonValue& c : list->items())
      if (c.find("name")->as_string() == "watch.remove:Sheet1!B2") return false;
    return true;
  }));

  // The Selection pane: a shape selected by its row and deleted.
 panes_run(client, "insert.shape", R"({"kind":"rectangle","at":"D4","width":80,"height":40})");
  test::control_call(client, "ui.dialog", R"({"name":"selectionPane"})");
  const JsonValue objects =panes_run(client, "arrange.selectionPane", "{}");
  ASSERT_TRUE(objects.is_array() && objects.items().size() == 1u) << core::json::to_string(objects);
  const std::string id = core::json::to_string(*objects.items()[0].find("id"));
  panes_click(client, panes_spot(client, "object:" + id));
  std::optional<PanesSpot> del = panes_control(client, "delete:" + id);
  ASSERT_TRUE(del.has_value());
  panes_screenshot(client, "gui-selection-pane.png");
  panes_click(client, *del);
  EXPECT_TRUE(panes_eventually([&] {
    const JsonValue list =panes_run(client, "arrange.selectionPane", "{}");
    return list.is_array() && list.items().empty();
  }));

  // Format Chart: the title typed into its field is stored when the field is left.
 panes_run(client, "cell.set", R"({"cell":"E1","input":"10"})");
 panes_run(client, "cell.set", R"({"cell":"E2","input":"40"})");
  const JsonValue chart =panes_run(client, "insert.chart", R"({"range":"E1:E2","at":"G2","title":"Old"})");
  ASSERT_TRUE(chart.find("chart") != nullptr) << core::json::to_string(chart);
  const std::string chart_id = core::json::to_string(*chart.find("chart"));
  test::control_call(client, "ui.dialog", R"({"name":"formatChart"})");
  // A click on the chart selects it.
  const std::optional<test::CellBox> g2 = test::cell_box(client, "G2");
  ASSERT_TRUE(g2.has_value());
  panes_click(client, PanesSpot{g2->x + 60, g2->y + 60});
  // Every section starts closed: the title's is opened first.
  panes_click(client, panes_spot(client, "formatChart.section.Chart Title"));
  std::optional<PanesSpot> title = panes_control(client, "formatChart.chartTitle");
  ASSERT_TRUE(title.has_value()) << started.program->log();
  panes_click(client, *title);
  test::control_call(client, "ui.key", R"({"key":"End"})");
  for (int i = 0; i < 6; ++i) {
    // One key a frame: the toolkit counts a key pressed twice in one frame
    // once. More presses than letters: one on an empty field does nothing.
    test::control_call(client, "ui.key", R"({"key":"Backspace"})");
    test::wait_input_handled(client);
  }
  test::control_call(client, "ui.text", R"({"text":"Quarterly"})");
  test::control_call(client, "ui.key", R"({"key":"Enter"})");
  auto chart_title = [&] {
    const JsonValue list =panes_run(client, "arrange.selectionPane", "{}");
    for (const JsonValue& o : list.items()) {
      const JsonValue* t = o.find("title");
      if (core::json::to_string(*o.find("id")) == chart_id && t != nullptr && t->is_string()) return t->as_string();
    }
    return std::string();
  };
  EXPECT_TRUE(panes_eventually([&] { return chart_title() == "Quarterly"; })) << chart_title();
  panes_screenshot(client, "gui-format-chart-pane.png");
  const JsonValue doc = test::control_call(client, "document.inspect");
  ASSERT_TRUE(doc.find("undo") != nullptr && doc.find("undo")->is_array());
  EXPECT_EQ(doc.find("undo")->items().front().as_string(), "Chart Properties");

  // The argument tip: typing the third number of SUM keeps [number2] bold.
  test::control_call(client, "engine.execute", R"({"command":"selection.set","params":{"range":"A6","active":"A6"}})");
  test::control_call(client, "ui.edit.begin", R"({"text":"=SUM(1,2,3"})");
  JsonValue tip;
  EXPECT_TRUE(panes_eventually([&] {
    const JsonValue report = test::control_call(client, "ui.inspect");
    const JsonValue* t = report.find("argumentTip");
    if (t == nullptr || !t->is_object()) return false;
    tip = *t;
    return true;
  }));
  ASSERT_TRUE(tip.is_object());
  EXPECT_EQ(tip.find("bold")->as_string(), "[number2]");
  EXPECT_NE(tip.find("signature")->as_string().find("SUM("), std::string::npos);
  panes_screenshot(client, "gui-argument-tip.png");
  test::control_call(client, "ui.edit.cancel");

  test::control_call(client, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

// The named pane control's rectangle as the last frame placed it.
std::optional<std::array<float, 4>> panes_rect(mcp::ControlClient& client, const std::string& name) {
  if (!panes_control(client, name)) return std::nullopt;
  const JsonValue report = test::control_call(client, "ui.inspect");
  for (const JsonValue& c : report.find("paneControls")->items()) {
    if (c.find("name")->as_string() != name) continue;
    auto n = [&](std::string_view k) { return static_cast<float>(c.find(k)->as_number().as_f64()); };
    return std::array<float, 4>{n("x"), n("y"), n("w"), n("h")};
  }
  return std::nullopt;
}

// Pixels in the box within `tolerance` of the colour in every channel.
int panes_pixels_like(const io::testing::DecodedImage& shot, const std::array<float, 4>& box, int r, int g, int b,
                      int tolerance) {
  int n = 0;
  for (auto y = static_cast<std::uint32_t>(std::max(box[1], 0.0f)); y < box[1] + box[3] && y < shot.height; ++y)
    for (auto x = static_cast<std::uint32_t>(std::max(box[0], 0.0f)); x < box[0] + box[2] && x < shot.width; ++x) {
      const auto p = shot.pixel(x, y);
      n += std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
    }
  return n;
}

// The name the accessibility layer gives a node, empty when there is none.
std::string panes_access_name(mcp::ControlClient& client, const std::string& id) {
  const JsonValue report = test::control_call(client, "ui.inspect");
  const JsonValue* access = report.find("accessibility");
  const JsonValue* nodes = access != nullptr ? access->find("nodes") : nullptr;
  if (nodes == nullptr || !nodes->is_array()) return {};
  for (const JsonValue& n : nodes->items())
    if (n.find("id")->as_string() == id) return n.find("name")->as_string();
  return {};
}

// Each pane in the dark palette (and Close in the light one): the pane's
// ground, the comment card that stays paper-white, Close in the secondary
// text colour, the title in the bold face at 15 points.
TEST(ProgramPanes, ThePanesInTheDarkPaletteAndTheirTitleRows) {
  test::ScratchDir dir("program-panes-dark");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  test::inspect_when_drawn(client);
  panes_run(client, "cell.set", R"({"cell":"B2","input":"=1+2"})");
  panes_run(client, "formulas.watchWindow", R"({"add":"Sheet1!B2"})");
  panes_run(client, "insert.shape", R"({"kind":"rectangle","at":"D4","width":80,"height":40})");
  panes_run(client, "review.newComment", R"({"cell":"A2","text":"Fresh this week","author":"Ana"})");
  const JsonValue chart = panes_run(client, "insert.chart", R"({"range":"B2:B2","at":"F8","title":"Totals"})");
  ASSERT_TRUE(chart.find("chart") != nullptr) << core::json::to_string(chart);
  test::control_call(client, "ui.set", R"({"dark":true})");
  (void)test::control_call(client, "ui.drawnTexts", R"({"record":true})");
  struct Pane {
    const char* id;
    const char* open;
    const char* shot;
    const char* title;
  };
  const Pane panes[] = {{"watch", R"({"name":"watch"})", "gui-watch-pane-dark.png", "Watch Window"},
                        {"selectionPane", R"({"name":"selectionPane"})", "gui-selection-pane-dark.png", "Selection"},
                        {"formatChart", R"({"name":"formatChart"})", "gui-format-chart-pane-dark.png", "Format Chart Area"},
                        {"comments", R"({"name":"commentsPane"})", "gui-comments-pane-dark-open.png", "Comments"}};
  for (const Pane& pane : panes) {
    SCOPED_TRACE(pane.id);
    test::control_call(client, "ui.dialog", pane.open);
    const std::optional<std::array<float, 4>> frame = panes_rect(client, std::string(pane.id) + ".pane");
    const std::optional<std::array<float, 4>> close = panes_rect(client, std::string(pane.id) + ".close");
    ASSERT_TRUE(frame && close);
    test::wait_frames(client);
    const io::testing::DecodedImage shot = test::kept_screenshot(client, pane.shot);
    ASSERT_GT(shot.width, 0u);
    // The pane's ground below its rows is the dark panel colour.
    const std::array<float, 4> ground{(*frame)[0] + 20, (*frame)[1] + (*frame)[3] - 60, 40, 20};
    EXPECT_EQ(panes_pixels_like(shot, ground, 51, 51, 51, 0), 800);
    // Close is drawn in the dark palette's secondary text colour, and in no brighter one.
    EXPECT_GT(panes_pixels_like(shot, *close, 176, 176, 176, 12), 6);
    EXPECT_EQ(panes_pixels_like(shot, *close, 238, 238, 238, 10), 0);
    // The title in the bold face at 15 points.
    bool bold_title = false;
    const JsonValue drawn = test::control_call(client, "ui.drawnTexts");
    for (const JsonValue& t : drawn.find("texts")->items()) {
      const JsonValue* key = t.find("key");
      if (key == nullptr || !key->is_string() || key->as_string() != pane.title) continue;
      bold_title = bold_title || (t.find("font")->as_string().find("Bold") != std::string::npos &&
                                  t.find("pixels")->as_number().as_f64() == 15.0);
    }
    EXPECT_TRUE(bold_title) << core::json::to_string(drawn);
    // The title names the pane's panel for assistive technology, and Close hangs under it.
    EXPECT_EQ(panes_access_name(client, std::string("pane:") + pane.id), pane.title);
    EXPECT_EQ(panes_access_name(client, std::string("pane-control:") + pane.id + ".close"), "Close");
  }
  // In German the reader hears the pane's German title.
  test::control_call(client, "command", R"({"command":"app.language.set","params":{"language":"de"}})");
  EXPECT_TRUE(panes_eventually([&] { return panes_access_name(client, "pane:comments") == "Kommentare"; }))
      << panes_access_name(client, "pane:comments");
  test::control_call(client, "command", R"({"command":"app.language.set","params":{"language":"en"}})");
  // The comment card stays white on the dark pane, its text dark.
  const std::optional<std::array<float, 4>> link = panes_rect(client, "comment:A2");
  ASSERT_TRUE(link.has_value());
  const io::testing::DecodedImage dark = test::kept_screenshot(client, "gui-comments-pane-dark-card.png");
  const std::array<float, 4> card_margin{std::floor((*link)[0]) - 6, std::floor((*link)[1]) + 2, 4, 10};
  EXPECT_EQ(panes_pixels_like(dark, card_margin, 255, 255, 255, 0), 40);
  // In the light palette Close is the darker secondary grey.
  test::control_call(client, "ui.set", R"({"dark":false})");
  test::wait_frames(client);
  const std::optional<std::array<float, 4>> close = panes_rect(client, "comments.close");
  ASSERT_TRUE(close.has_value());
  const io::testing::DecodedImage light = test::kept_screenshot(client, "gui-comments-pane-light-close.png");
  EXPECT_GT(panes_pixels_like(light, *close, 97, 97, 97, 12), 6);
  (void)test::control_call(client, "ui.drawnTexts", R"({"record":false})");

  test::control_call(client, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

// A column chart and a green rectangle on the grid: the chart hidden by its
// eye in the Selection pane (its pixels go, the rectangle's stay, the eye's
// accessible name turns to "Show Object", a click there takes nothing),
// Ctrl+Z brings it back; "Hide All" and "Show All" are one step each.
// The `hidden` flag the Selection pane's list gives the object.
std::optional<bool> panes_hidden_flag(mcp::ControlClient& client, const std::string& id) {
  const JsonValue list = panes_run(client, "arrange.selectionPane", "{}");
  if (!list.is_array()) return std::nullopt;
  for (const JsonValue& o : list.items()) {
    if (core::json::to_string(*o.find("id")) != id) continue;
    const JsonValue* h = o.find("hidden");
    return h != nullptr && h->is_bool() ? std::optional<bool>(h->as_bool()) : std::nullopt;
  }
  return std::nullopt;
}

bool panes_saturated(const io::testing::DecodedImage& s, float x, float y) {
  const auto p = s.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
  return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 60;
}

// Columns of the box with more than eight saturated pixels: the chart's bars.
int panes_bar_columns(const io::testing::DecodedImage& s, const test::CellBox& at, float w, float h) {
  int columns = 0;
  for (float x = at.x + 2; x < at.x + w - 2; x += 1) {
    int count = 0;
    for (float y = at.y + 2; y < at.y + h - 2; y += 1) count += panes_saturated(s, x, y) ? 1 : 0;
    columns += count > 8 ? 1 : 0;
  }
  return columns;
}

bool panes_green_at(const io::testing::DecodedImage& s, float x, float y) {
  const auto p = s.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
  return p[0] == 0 && p[1] == 176 && p[2] == 80;
}

std::size_t panes_undo_depth(mcp::ControlClient& client) {
  const JsonValue doc = test::control_call(client, "document.inspect");
  const JsonValue* undo = doc.find("undo");
  return undo != nullptr && undo->is_array() ? undo->items().size() : 0;
}

TEST(ProgramPanes, AChartHiddenFromTheSelectionPaneLeavesTheGridAndUndoBringsItBack) {
  test::ScratchDir dir("program-panes-hide");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  const JsonValue report = test::inspect_when_drawn(client);
  const JsonValue* viewport = report.find("sheetView")->find("viewport");
  const float zoom = static_cast<float>(viewport->find("zoom")->as_number().as_f64());
  ASSERT_GT(zoom, 0.0f);

  for (const auto& [cell, input] : std::vector<std::pair<std::string, std::string>>{
           {"A1", "Region"}, {"B1", "Sales"}, {"A2", "North"}, {"B2", "10"}, {"A3", "South"}, {"B3", "40"}}) {
    panes_run(client, "cell.set", R"({"cell":")" + cell + R"(","input":")" + input + R"("})");
  }
  const JsonValue chart = panes_run(client, "insert.chart", R"({"range":"A1:B3","type":"column","at":"D2","width":300,"height":220})");
  ASSERT_TRUE(chart.find("chart") != nullptr) << core::json::to_string(chart);
  const std::string chart_id = core::json::to_string(*chart.find("chart"));
  panes_run(client, "insert.shape", R"({"kind":"rectangle","at":"A14","width":120,"height":60,"fill":"00B050"})");
  panes_run(client, "selection.set", R"({"range":"A25","active":"A25"})");
  test::control_call(client, "ui.dialog", R"({"name":"selectionPane"})");
  const std::optional<PanesSpot> eye = panes_control(client, "visibility:" + chart_id);
  ASSERT_TRUE(eye.has_value()) << started.program->log();
  EXPECT_EQ(panes_access_name(client, "pane-control:visibility:" + chart_id), "Hide Object");

  const std::optional<test::CellBox> d2 = test::cell_box(client, "D2");
  const std::optional<test::CellBox> a14 = test::cell_box(client, "A14");
  ASSERT_TRUE(d2 && a14);
  const float cw = 300 * zoom, ch = 220 * zoom;
  const PanesSpot green{a14->x + 60 * zoom, a14->y + 30 * zoom};
  const io::testing::DecodedImage shown = test::kept_screenshot(client, "gui-selection-pane-chart-shown.png");
  ASSERT_GT(shown.width, 0u);
  ASSERT_GT(panes_bar_columns(shown, *d2, cw, ch), 20) << "the chart's bars before hiding";
  ASSERT_TRUE(panes_green_at(shown, green.x, green.y));

  // The chart's eye: one step, the chart's pixels gone, the rectangle's kept.
  const std::size_t undo_before = panes_undo_depth(client);
  panes_click(client, *eye);
  ASSERT_TRUE(panes_eventually([&] { return panes_hidden_flag(client, chart_id) == std::optional<bool>(true); }));
  EXPECT_EQ(panes_undo_depth(client), undo_before + 1);
  EXPECT_TRUE(panes_eventually(
      [&] { return panes_access_name(client, "pane-control:visibility:" + chart_id) == "Show Object"; }));
  const io::testing::DecodedImage hidden = test::kept_screenshot(client, "gui-selection-pane-chart-hidden.png");
  EXPECT_EQ(panes_bar_columns(hidden, *d2, cw, ch), 0) << "no bar of the hidden chart";
  // Where the chart stood the cells show: white inside a cell, away from its gridlines.
  const std::optional<test::CellBox> f5 = test::cell_box(client, "F5");
  ASSERT_TRUE(f5.has_value());
  const auto cell_px =
      hidden.pixel(static_cast<std::uint32_t>(f5->x + f5->w / 2), static_cast<std::uint32_t>(f5->y + f5->h / 2));
  EXPECT_EQ(cell_px[0] + cell_px[1] + cell_px[2], 3 * 255);
  EXPECT_TRUE(panes_green_at(hidden, green.x, green.y)) << "the rectangle stays";
  // Nothing takes a click where the hidden chart was.
  panes_click(client, PanesSpot{d2->x + cw / 2, d2->y + ch / 2});
  test::wait_input_handled(client);
  const JsonValue after_click = test::control_call(client, "ui.inspect");
  const JsonValue* selected = after_click.find("selectedChart");
  EXPECT_TRUE(selected == nullptr || selected->is_null() || core::json::to_string(*selected) != chart_id);

  // Ctrl+Z brings it back.
  test::control_call(client, "ui.key", R"({"key":"Z","ctrl":true})");
  ASSERT_TRUE(panes_eventually([&] { return panes_hidden_flag(client, chart_id) == std::optional<bool>(false); }));
  const io::testing::DecodedImage back = test::kept_screenshot(client, "gui-selection-pane-chart-back.png");
  EXPECT_GT(panes_bar_columns(back, *d2, cw, ch), 20) << "the chart's bars after undo";

  // Hide All and Show All: each one step over both objects.
  const std::size_t before_all = panes_undo_depth(client);
  const std::optional<PanesSpot> hide_all = panes_control(client, "selection.hideAll");
  ASSERT_TRUE(hide_all.has_value());
  panes_click(client, *hide_all);
  ASSERT_TRUE(panes_eventually([&] { return panes_hidden_flag(client, chart_id) == std::optional<bool>(true); }));
  EXPECT_EQ(panes_undo_depth(client), before_all + 1);
  const io::testing::DecodedImage none = test::kept_screenshot(client, "gui-selection-pane-all-hidden.png");
  EXPECT_EQ(panes_bar_columns(none, *d2, cw, ch), 0);
  EXPECT_FALSE(panes_green_at(none, green.x, green.y));
  const std::optional<PanesSpot> show_all = panes_control(client, "selection.showAll");
  ASSERT_TRUE(show_all.has_value());
  panes_click(client, *show_all);
  ASSERT_TRUE(panes_eventually([&] { return panes_hidden_flag(client, chart_id) == std::optional<bool>(false); }));
  EXPECT_EQ(panes_undo_depth(client), before_all + 2);
  const io::testing::DecodedImage all_back = test::kept_screenshot(client, "gui-selection-pane-all-shown.png");
  EXPECT_GT(panes_bar_columns(all_back, *d2, cw, ch), 20);
  EXPECT_TRUE(panes_green_at(all_back, green.x, green.y));

  test::control_call(client, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

}  // namespace
}  // namespace tabloom::gui
