// The real program under Xvfb driven by injected keys, text and clicks:
// what a person did shows at once and the keyboard never types into a
// cell the person cannot see. The copy marquee over a copied selection,
// Trace Dependents whose dependents are on another sheet, replies typed in
// the Comments pane one after another, the arrow keys on a selected shape,
// and typing with a chart selected. Screenshots are kept in the build
// folder (at-once-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "gui/i18n/language.h"
#include "gui/i18n/translate.h"
#include "image_fixtures.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

class ProgramAtOnce : public test::ProgramFixture {
 protected:
  ProgramAtOnce() : ProgramFixture("program-at-once-") {}

  JsonValue execute(const std::string& command, const std::string& params) {
    const JsonValue r =
        test::control_call(client(), "engine.execute", R"({"command":")" + command + R"(","params":)" + params + "}");
    const JsonValue* result = r.find("result");
    return result != nullptr ? *result : r;
  }
  void key(std::string_view name, bool ctrl = false) {
    JsonValue p = JsonValue::object();
    p.set("key", std::string(name));
    if (ctrl) p.set("ctrl", true);
    (void)test::control_call(client(), "ui.key", core::json::to_string(p));
    settled();
  }
  void type(const std::string& text) {
    JsonValue p = JsonValue::object();
    p.set("text", text);
    (void)test::control_call(client(), "ui.text", core::json::to_string(p));
    settled();
  }
  void click(float x, float y) {
    const std::string at = R"("x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y);
    (void)test::control_call(client(), "ui.drag", "{" + at + R"(,"toX":)" + std::to_string(x) + R"(,"toY":)" +
                                                      std::to_string(y) + R"(,"steps":1})");
    settled();
  }
  std::string cell_text(std::string_view a1) {
    const JsonValue r = test::control_call(client(), "cell.get", R"({"cell":")" + std::string(a1) + R"("})");
    const JsonValue* t = r.find("text");
    return t != nullptr && t->is_string() ? t->as_string() : core::json::to_string(r);
  }
  std::string last_journal() {
    const JsonValue j = test::control_call(client(), "engine.journal");
    if (!j.is_array() || j.items().empty()) return {};
    const JsonValue& e = j.items().back();
    return e.find("command")->as_string() + " " + core::json::to_string(*e.find("params"));
  }
  std::size_t journal_size() {
    const JsonValue j = test::control_call(client(), "engine.journal");
    return j.is_array() ? j.items().size() : 0;
  }
  // The report once `ready` holds, asked again for up to 5 s.
  JsonValue inspect_until(const std::function<bool(const JsonValue&)>& ready, std::string_view params = "{}") {
    JsonValue r;
    for (int i = 0; i < 250; ++i) {
      r = test::control_call(client(), "ui.inspect", params);
      if (ready(r)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return r;
  }
  // Whether `check` holds within 5 s.
  bool eventually(const std::function<bool()>& check) {
    for (int i = 0; i < 250; ++i) {
      if (check()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  io::testing::DecodedImage shot(const std::string& name) {
    const std::string path = (std::filesystem::path(YXO_BINARY_DIR) / name).string();
    JsonValue p = JsonValue::object();
    p.set("path", path);
    EXPECT_TRUE(client().call("ui.screenshot", std::move(p)).ok()) << name;
    const std::string png = test::read_all(path);
    return io::testing::decode_png_rgba(
               std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()))
        .value_or(io::testing::DecodedImage{});
  }
  // A named control of the side panes, at its centre.
  std::optional<std::pair<float, float>> pane_control(const std::string& name) {
    std::optional<std::pair<float, float>> found;
    (void)inspect_until([&](const JsonValue& r) {
      const JsonValue* list = r.find("paneControls");
      if (list == nullptr || !list->is_array()) return false;
      for (const JsonValue& c : list->items()) {
        if (c.find("name")->as_string() != name) continue;
        auto n = [&](std::string_view k) { return static_cast<float>(c.find(k)->as_number().as_f64()); };
        found = std::make_pair(n("x") + n("w") / 2, n("y") + n("h") / 2);
        return true;
      }
      return false;
    });
    return found;
  }
};

int count_near(const io::testing::DecodedImage& image, float x, float y, float w, float h, int r, int g, int b) {
  int n = 0;
  for (auto py = static_cast<std::uint32_t>(std::max(y, 0.0f)); py < std::min<std::uint32_t>(image.height, y + h); ++py)
    for (auto px = static_cast<std::uint32_t>(std::max(x, 0.0f)); px < std::min<std::uint32_t>(image.width, x + w); ++px) {
      const auto p = image.pixel(px, py);
      n += std::abs(p[0] - r) <= 24 && std::abs(p[1] - g) <= 24 && std::abs(p[2] - b) <= 24;
    }
  return n;
}

// The thin strips of `colour` drawn along A1's frame, and the position in
// the display list of the last of them (-1 when none).
struct FrameStrips {
  int count = 0;
  int last = -1;
};
FrameStrips frame_strips(const JsonValue& report, std::string_view colour, const test::CellBox& a1) {
  FrameStrips out;
  const JsonValue* view = report.find("sheetView");
  const JsonValue* list = view != nullptr ? view->find("displayList") : nullptr;
  if (list == nullptr || !list->is_array()) return out;
  int i = 0;
  for (const JsonValue& shape : list->items()) {
    ++i;
    if (shape.find("kind")->as_string() != "rect" || core::json::to_string(*shape.find("color")) != colour) continue;
    const std::vector<JsonValue>& r = shape.find("rect")->items();
    auto at = [&r](std::size_t k) { return static_cast<float>(r[k].as_number().as_f64()); };
    // Along the top edge: about two points high, at A1's top.
    if (r.size() == 4 && at(3) <= 2.5f && at(2) > 10 && std::abs(at(1) + at(3) / 2 - (a1.y - 0.5f)) < 1.5f) {
      ++out.count;
      out.last = i;
    }
  }
  return out;
}

TEST_F(ProgramAtOnce, CtrlCShowsTheMarqueeOverTheSelectionAndTraceDependentsSaysWhereTheyAre) {
  if (!started()) return;
  execute("cell.set", R"({"cell":"A1","input":"5"})");
  execute("home.insertSheet", "{}");
  execute("cell.set", R"({"cell":"B1","input":"=Sheet1!A1*2"})");
  execute("sheet.activate", R"({"sheet":0})");
  (void)test::control_call(client(), "ui.cell.click", R"({"cell":"A1"})");
  settled();
  const test::CellBox a1 = test::cell_box(client(), "A1").value_or(test::CellBox{});
  ASSERT_GT(a1.w, 0.0f);
  const char* kWhite = "[255,255,255,255]";
  const char* kFrame = "[16,124,65,255]";
  const JsonValue before = test::control_call(client(), "ui.inspect", R"({"range":"A1:B2"})");
  EXPECT_EQ(frame_strips(before, kWhite, a1).count, 0);
  ASSERT_GT(frame_strips(before, kFrame, a1).count, 0);
  // Ctrl+C with the selection still on A1: the marquee's white gaps are
  // drawn over the selection's frame in the very next frames.
  key("C", true);
  const JsonValue after = inspect_until(
      [&](const JsonValue& r) { return frame_strips(r, kWhite, a1).count > 0; }, R"({"range":"A1:B2"})");
  const FrameStrips white = frame_strips(after, kWhite, a1);
  ASSERT_GT(white.count, 0);
  EXPECT_GT(white.last, frame_strips(after, kFrame, a1).last);
  // The status bar gives copy mode's prompt while the marks are up, and
  // Ready alone once Escape has dropped them.
  constexpr std::string_view kPrompt = "Select destination and press Enter or choose Paste";
  const std::vector<std::string> copying = drawn_texts();
  EXPECT_NE(std::find(copying.begin(), copying.end(), kPrompt), copying.end());
  EXPECT_NE(std::find(copying.begin(), copying.end(), "Ready"), copying.end());
  (void)shot("at-once-copy-marquee.png");
  key("Escape");
  const std::vector<std::string> dropped = drawn_texts();
  EXPECT_EQ(std::find(dropped.begin(), dropped.end(), kPrompt), dropped.end());
  EXPECT_NE(std::find(dropped.begin(), dropped.end(), "Ready"), dropped.end());
  EXPECT_EQ(frame_strips(test::control_call(client(), "ui.inspect", R"({"range":"A1:B2"})"), kWhite, a1).count, 0);
  // A paste by Enter ends copy mode too, and the copy lands in the cell.
  key("C", true);
  (void)test::control_call(client(), "ui.cell.click", R"({"cell":"C3"})");
  settled();
  const std::vector<std::string> pasting = drawn_texts();
  EXPECT_NE(std::find(pasting.begin(), pasting.end(), kPrompt), pasting.end());
  key("Enter");
  EXPECT_EQ(cell_text("C3"), "5");
  const std::vector<std::string> pasted = drawn_texts();
  EXPECT_EQ(std::find(pasted.begin(), pasted.end(), kPrompt), pasted.end());
  (void)test::control_call(client(), "ui.cell.click", R"({"cell":"A1"})");
  settled();

  // The only formula using A1 is on Sheet2: a notice says so.
  (void)test::control_call(client(), "ui.ribbon", R"({"tab":"Formulas"})");
  settled();
  (void)test::control_call(client(), "ui.ribbon", R"({"click":"formulas.traceDependents"})");
  const JsonValue told = inspect_until([](const JsonValue& r) {
    const JsonValue* t = r.find("toast");
    return t != nullptr && t->is_string();
  });
  const JsonValue* toast = told.find("toast");
  ASSERT_TRUE(toast != nullptr && toast->is_string()) << core::json::to_string(told).substr(0, 300);
  EXPECT_EQ(toast->as_string(), "The formulas that use this cell are on other sheets.");
  const std::vector<std::string> texts = drawn_texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "The formulas that use this cell are on other sheets."), texts.end());
  (void)shot("at-once-trace-other-sheet.png");
}

// What a trace drew over `range`: the arrow lines of a colour, the dashed
// segments among them, and the white boxes framed in black (the icon of
// another sheet, drawn as a white page and its black frame).
struct TraceMarks {
  int lines = 0;
  int white_boxes = 0;
};
TraceMarks trace_marks(const JsonValue& report, std::string_view colour) {
  TraceMarks out;
  const JsonValue* view = report.find("sheetView");
  const JsonValue* list = view != nullptr ? view->find("displayList") : nullptr;
  if (list == nullptr || !list->is_array()) return out;
  for (const JsonValue& shape : list->items()) {
    const std::string kind = shape.find("kind")->as_string();
    const std::string color = core::json::to_string(*shape.find("color"));
    const std::vector<JsonValue>& r = shape.find("rect")->items();
    const double w = r[2].as_number().as_f64(), h = r[3].as_number().as_f64();
    if (kind == "line" && color == colour) ++out.lines;
    if (kind == "rect" && color == "[255,255,255,255]" && std::abs(w - 18) < 0.5 && std::abs(h - 14) < 0.5) ++out.white_boxes;
  }
  return out;
}

// Trace Dependents on a cell used on this sheet and on another: the blue
// arrow to the cell here, and a dashed black arrow to the worksheet icon
// for the other sheet; with the dependents on the other sheet only, the
// icon's arrow and the word that they are there. A precedent on another
// sheet comes from the icon likewise.
TEST_F(ProgramAtOnce, TraceDependentsDrawsTheWorksheetIconForAnotherSheet) {
  if (!started()) return;
  execute("cell.set", R"({"cell":"B2","input":"5"})");
  execute("cell.set", R"({"cell":"D4","input":"=B2+1"})");
  execute("home.insertSheet", "{}");
  execute("cell.set", R"({"cell":"B1","input":"=Sheet1!B2*2"})");
  execute("sheet.activate", R"({"sheet":0})");
  (void)test::control_call(client(), "ui.ribbon", R"({"tab":"Formulas"})");
  const char* kBlue = "[31,95,201,255]";
  const char* kBlack = "[0,0,0,255]";
  struct Case {
    bool here;  // D4 still uses B2
    const char* screenshot;
  };
  for (const Case c : {Case{true, "at-once-trace-both-sheets.png"}, Case{false, "at-once-trace-other-sheet-icon.png"}}) {
    SCOPED_TRACE(c.here);
    if (!c.here) execute("cell.set", R"({"cell":"D4","input":""})");
    (void)test::control_call(client(), "ui.cell.click", R"({"cell":"B2"})");
    settled();
    (void)test::control_call(client(), "ui.ribbon", R"({"click":"formulas.traceDependents"})");
    const JsonValue drawn = inspect_until(
        [&](const JsonValue& r) { return trace_marks(r, kBlack).white_boxes > 0; }, R"({"range":"A1:E5"})");
    const TraceMarks black = trace_marks(drawn, kBlack);
    EXPECT_EQ(black.white_boxes, 1) << "one icon for the other sheet";
    EXPECT_GE(black.lines, 3 + 3) << "a dashed line and the icon's frame and cells";
    EXPECT_EQ(trace_marks(drawn, kBlue).lines > 0, c.here) << "the arrow to the dependent on this sheet";
    const JsonValue* toast = drawn.find("toast");
    const bool told = toast != nullptr && toast->is_string() &&
                      toast->as_string() == "The formulas that use this cell are on other sheets.";
    EXPECT_EQ(told, !c.here);
    (void)shot(c.screenshot);
    (void)test::control_call(client(), "ui.ribbon", R"({"click":"formulas.removeArrows"})");
    const JsonValue removed = inspect_until(
        [&](const JsonValue& r) { return trace_marks(r, kBlack).white_boxes == 0; }, R"({"range":"A1:E5"})");
    EXPECT_EQ(trace_marks(removed, kBlack).white_boxes, 0) << "Remove Arrows takes the icon away";
  }
  // Trace Precedents of a formula that reads another sheet: the arrow comes from the icon.
  execute("cell.set", R"({"cell":"D3","input":"=Sheet2!B1+1"})");
  (void)test::control_call(client(), "ui.cell.click", R"({"cell":"D3"})");
  settled();
  (void)test::control_call(client(), "ui.ribbon", R"({"click":"formulas.tracePrecedents"})");
  const JsonValue drawn = inspect_until(
      [&](const JsonValue& r) { return trace_marks(r, kBlack).white_boxes > 0; }, R"({"range":"A1:F6"})");
  EXPECT_EQ(trace_marks(drawn, kBlack).white_boxes, 1);
  EXPECT_EQ(trace_marks(drawn, kBlue).lines, 0);
  (void)shot("at-once-trace-precedent-other-sheet.png");
}

// Copy mode's prompt beside a selection's statistics, in German, Russian
// and Japanese, at 100 and 200 %: it is drawn whole and ends short of the
// statistics, which give way to it where the bar has no room for both (all
// three stand at 100 %), in a bar, and above tabs, as high as the interface
// size makes them.
TEST_F(ProgramAtOnce, TheCopyPromptEndsShortOfTheStatisticsAndTheBottomStripGrowsWithTheInterface) {
  if (!started()) return;
  execute("range.setValues", R"({"range":"A1:B3","values":[[1,2],[3,4],[5,6]]})");
  (void)test::control_call(client(), "ui.cell.drag", R"({"from":"A1","to":"B3"})");
  settled();
  key("C", true);
  constexpr std::string_view kPrompt = "Select destination and press Enter or choose Paste";
  for (const char* language : {"de", "ru", "ja"}) {
    const std::string whole(i18n::translate(i18n::language_or_english(language), kPrompt));
    (void)test::control_call(client(), "command",
                             std::string(R"({"command":"app.language.set","params":{"language":")") + language + "\"}}");
    for (const int scale : {100, 200}) {
      SCOPED_TRACE(std::string(language) + " " + std::to_string(scale));
      (void)test::control_call(client(), "command",
                               R"({"command":"view.interfaceScale","params":{"percent":)" + std::to_string(scale) + "}}");
      (void)test::wait_glyphs_arrived(client());
      const JsonValue report = settled();
      const JsonValue* bottom = report.find("bottom");
      const JsonValue* found = bottom != nullptr ? bottom->find("statusBar") : nullptr;
      ASSERT_TRUE(found != nullptr && found->find("notices") != nullptr && found->find("stats") != nullptr);
      const JsonValue& bar = *found;
      const std::vector<JsonValue>& stats = bar.find("stats")->items();
      if (scale == 100) {
        ASSERT_EQ(stats.size(), 3u);
      }
      ASSERT_LE(stats.size(), 3u);
      const double stats_left = stats.empty() ? bar.find("views")->items()[0].find("rect")->items()[0].as_number().as_f64()
                                              : stats.front().find("rect")->items()[0].as_number().as_f64();
      std::string prompt;
      for (const JsonValue& n : bar.find("notices")->items()) {
        const std::vector<JsonValue>& r = n.find("rect")->items();
        EXPECT_LE(r[0].as_number().as_f64() + r[2].as_number().as_f64(), stats_left - 6) << n.find("text")->as_string();
        // The bar is 26 points high at the interface size.
        EXPECT_NEAR(r[3].as_number().as_f64(), 26.0 * scale / 100, 0.5);
        // The prompt is the notice that begins as it does.
        if (n.find("text")->as_string().starts_with(whole.substr(0, 6))) prompt = n.find("text")->as_string();
      }
      ASSERT_FALSE(prompt.empty()) << core::json::to_string(bar);
      // The sheet tabs above the bar grow with the interface too: 30 points high.
      const std::vector<JsonValue>& tabs = bottom->find("tabs")->items();
      ASSERT_FALSE(tabs.empty());
      for (const JsonValue& t : tabs) EXPECT_NEAR(t.find("rect")->items()[3].as_number().as_f64(), 30.0 * scale / 100, 0.5);
      EXPECT_EQ(prompt, whole);
      (void)shot(std::string("at-once-copy-prompt-") + language + "-" + std::to_string(scale) + ".png");
    }
  }
  (void)test::control_call(client(), "command", R"({"command":"view.interfaceScale","params":{"percent":100}})");
  (void)test::control_call(client(), "command", R"({"command":"app.language.english"})");
}

TEST_F(ProgramAtOnce, TheKeyboardStaysInTheCommentsPaneAndMovesASelectedShape) {
  if (!started()) return;
  // Replies typed one after another: each Enter posts, and the next text
  // goes on into the reply box, never into the active cell.
  execute("review.newComment", R"({"cell":"C2","text":"Check the totals","author":"Ana"})");
  execute("review.showComments", R"({"on":true})");
  (void)test::control_call(client(), "ui.cell.click", R"({"cell":"A1"})");
  settled();
  const std::optional<std::pair<float, float>> reply = pane_control("reply:C2");
  ASSERT_TRUE(reply.has_value());
  click(reply->first, reply->second);
  for (const char* text : {"one", "two", "three", "four"}) {
    type(text);
    key("Enter");
    EXPECT_TRUE(eventually([&] {
      const JsonValue r = test::control_call(client(), "cell.get", R"({"cell":"C2"})");
      return core::json::to_string(r).find(std::string(": ") + text) != std::string::npos ||
             core::json::to_string(r).find(std::string("\"") + text + "\"") != std::string::npos;
    })) << text;
  }
  const JsonValue report = settled();
  EXPECT_EQ(cell_text("A1"), "");
  EXPECT_TRUE(report.find("cellEditor") == nullptr || report.find("cellEditor")->is_null());
  const std::string comment = core::json::to_string(test::control_call(client(), "cell.get", R"({"cell":"C2"})"));
  for (const char* text : {"one", "two", "three", "four"}) EXPECT_NE(comment.find(text), std::string::npos) << text;
  (void)shot("at-once-comment-replies.png");
  execute("review.showComments", R"({"on":false})");
  settled();

  // A red rectangle selected by a click: the arrows move it, one pixel or
  // (Ctrl) one cell, one step of undo each; the active cell stays.
  const JsonValue shown = test::inspect_when_drawn(client());
  const float zoom = static_cast<float>(shown.find("sheetView")->find("viewport")->find("zoom")->as_number().as_f64());
  ASSERT_GT(zoom, 0.0f);
  execute("insert.shape", R"({"kind":"rectangle","at":"C5","width":100,"height":50,"fill":"C00000"})");
  (void)test::control_call(client(), "ui.cell.click", R"({"cell":"A20"})");
  settled();
  const test::CellBox c5 = test::cell_box(client(), "C5").value_or(test::CellBox{});
  const test::CellBox d5 = test::cell_box(client(), "D5").value_or(test::CellBox{});
  click(c5.x + 30 * zoom, c5.y + 20 * zoom);
  ASSERT_FALSE(settled().find("selectedChart")->is_null());
  key("Right");
  EXPECT_EQ(last_journal(), R"(object.move {"at":"C5","dx":)" + core::json::to_string(JsonValue(std::round(100.0 / zoom) / 100.0)) +
                                R"(,"dy":0.0,"id":1,"kind":"shape"})");
  const std::size_t before_cell_moves = journal_size();
  key("Right", true);
  key("Down", true);
  EXPECT_EQ(journal_size(), before_cell_moves + 2);
  EXPECT_EQ(last_journal().rfind(R"(object.move {"at":"D6")", 0), 0u) << last_journal();
  EXPECT_EQ(core::json::to_string(*execute("document.inspect", "{}").find("selection")), R"("A20")");
  // Drawn a cell right and a row down: D6 is red, C5 is not.
  const test::CellBox d6 = test::cell_box(client(), "D6").value_or(test::CellBox{});
  const io::testing::DecodedImage moved = shot("at-once-shape-moved.png");
  EXPECT_GT(count_near(moved, d6.x + 6, d6.y + 6, 10, 10, 192, 0, 0), 60);
  EXPECT_LT(count_near(moved, c5.x + 2, c5.y + 4, 10, 10, 192, 0, 0), 5);
  (void)d5;
  // One undo takes back only the last move.
  key("Z", true);
  const JsonValue objects = execute("arrange.selectionPane", "{}");
  ASSERT_TRUE(objects.is_array() && !objects.items().empty()) << core::json::to_string(objects);
  EXPECT_EQ(objects.items()[0].find("at")->as_string(), "D5");

  // Typing with a chart selected: nothing is typed anywhere, and the status bar says why.
  execute("range.setValues", R"({"range":"H1:I3","values":[["Region","Sales"],["North",10],["South",20]]})");
  execute("insert.chart", R"({"range":"H1:I3","type":"column","at":"H6"})");
  const test::CellBox h6 = test::cell_box(client(), "H6").value_or(test::CellBox{});
  click(h6.x + 40, h6.y + 40);
  ASSERT_FALSE(settled().find("selectedChart")->is_null());
  type("x");
  const std::vector<std::string> texts = drawn_texts();
  const std::string kTold = "An object is selected: click a cell to type.";
  EXPECT_NE(std::find(texts.begin(), texts.end(), kTold), texts.end());
  EXPECT_EQ(cell_text("A20"), "");
  (void)shot("at-once-typing-at-chart.png");
  // A click on a cell: the notice goes, and typing goes into the cell.
  (void)test::control_call(client(), "ui.cell.click", R"({"cell":"A22"})");
  settled();
  const std::vector<std::string> later = drawn_texts();
  EXPECT_EQ(std::find(later.begin(), later.end(), kTold), later.end());
}

// A chart, a picture and a text box selected by a click, each in turn: the
// arrow keys move the object one pixel (Ctrl: one cell), never the hidden
// active cell, and the object stays selected, so that Delete removes it.
TEST_F(ProgramAtOnce, TheArrowsMoveASelectedChartPictureOrTextBoxNotTheActiveCell) {
  if (!started()) return;
  const float zoom = static_cast<float>(
      test::inspect_when_drawn(client()).find("sheetView")->find("viewport")->find("zoom")->as_number().as_f64());
  ASSERT_GT(zoom, 0.0f);
  execute("range.setValues", R"({"range":"A1:B3","values":[["Region","Sales"],["North",10],["South",20]]})");
  const std::string png =
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
  struct Case {
    std::string kind, command, params;  // a text box is a shape with text
  };
  const std::vector<Case> cases = {
      {"chart", "insert.chart", R"({"range":"A1:B3","type":"column","at":"C5","width":200,"height":120})"},
      {"image", "insert.picture",
       R"({"base64":")" + png + R"(","mime":"image/png","at":"C5","width":120,"height":60,"placement":"overCells"})"},
      {"shape", "insert.textBox", R"({"at":"C5","width":160,"height":60,"text":"Plan"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const JsonValue made = execute(c.command, c.params);
    (void)test::control_call(client(), "ui.cell.click", R"({"cell":"A20"})");
    settled();
    const test::CellBox c5 = test::cell_box(client(), "C5").value_or(test::CellBox{});
    click(c5.x + 20 * zoom, c5.y + 20 * zoom);
    ASSERT_FALSE(settled().find("selectedChart")->is_null()) << core::json::to_string(made);
    key("Right");
    const std::string moved = last_journal();
    EXPECT_TRUE(moved.starts_with(R"(object.move {"at":"C5","dx":)" +
                                  core::json::to_string(JsonValue(std::round(100.0 / zoom) / 100.0)) + R"(,"dy":0.0,)"))
        << moved;
    EXPECT_NE(moved.find(R"("kind":")" + c.kind + "\""), std::string::npos) << moved;
    key("Down", true);
    EXPECT_TRUE(last_journal().starts_with(R"(object.move {"at":"C6")")) << last_journal();
    EXPECT_EQ(core::json::to_string(*execute("document.inspect", "{}").find("selection")), R"("A20")");
    EXPECT_EQ(cell_text("A20"), "");
    (void)shot("at-once-arrows-" + c.kind + ".png");
    const std::size_t before = journal_size();
    key("Delete");
    EXPECT_EQ(journal_size(), before + 1);
    EXPECT_TRUE(last_journal().starts_with("object.delete")) << last_journal();
  }
  const JsonValue objects = execute("arrange.selectionPane", "{}");
  EXPECT_TRUE(objects.is_array() && objects.items().empty()) << core::json::to_string(objects);
}

}  // namespace
}  // namespace tabloom::gui
