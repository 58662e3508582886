// The task panes drawn in a headless toolkit frame, as the window draws
// them, and driven with the program's own input events: a reply sent by
// Enter (once, and never for an empty field), the keyboard left in a reply
// field after a click on a card's button, a note's card with the same
// controls as a thread's, the address link, the title row and the width
// limits, the Watch Window's header row and remove button, the Selection
// pane's buttons on every row, and the Format Chart pane's closed sections
// and commits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "app_harness.h"
#include "shell_view_parts.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "gui/i18n/shown_text.h"
#include "gui/app/internal/accessibility_tree.h"
#include "gui/shell/internal/side_panes.h"
#include "gui/shell/internal/toolkit_input.h"
#include "model/drawing.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

// A harness and a headless toolkit drawing the side panes over an area of the given width.
struct PaneFrames {
  explicit PaneFrames(float width = 1000, float height = 700) : toolkit(width, height, false), area{0, 0, width, height} {}

  void run(std::string_view id, std::string_view params) {
    core::Result<JsonValue> r = engine::execute(h.app.engine, id, object_of(params));
    ASSERT_TRUE(r.ok()) << id << ": " << r.error();
  }
  JsonValue result_of(std::string_view id, std::string_view params) {
    core::Result<JsonValue> r = engine::execute(h.app.engine, id, object_of(params));
    return r.ok() ? r.value() : JsonValue();
  }
  void frame(const InputBatch& events = {}) {
    toolkit.frame(events, [this] { left = test::show_side_panes_of(h.app, area, dark); });
  }
  std::optional<Rect> control(std::string_view name) const {
    for (const GuiApp::PaneControl& c : h.app.panes.pane_controls)
      if (c.name == name) return c.rect;
    return std::nullopt;
  }
  // A press and a release in frames of their own, as the toolkit's buttons need them.
  void click(std::string_view name) {
    const std::optional<Rect> r = control(name);
    ASSERT_TRUE(r.has_value()) << "no pane control " << name;
    click_at(r->x + r->w / 2, r->y + r->h / 2);
  }
  void click_at(float x, float y) {
    // Half a second apart, so that two clicks never make a double click.
    for (int i = 0; i < 30; ++i) frame();
    frame({InputEvent::moved(x, y)});
    frame({InputEvent::button_event(x, y, PointerButton::Primary, true, Modifiers{})});
    frame({InputEvent::button_event(x, y, PointerButton::Primary, false, Modifiers{})});
    frame();
  }
  void type(std::string text) {
    frame({InputEvent::text_event(std::move(text))});
    frame();
  }
  void key(Key k) {
    frame({InputEvent::key_event(k, true, Modifiers{}), InputEvent::key_event(k, false, Modifiers{})});
    frame();
  }
  std::size_t journal() const { return h.app.engine.journal.size(); }
  std::string last_entry() const {
    const engine::JournalEntry& e = h.app.engine.journal.back();
    return e.id + " " + core::json::to_string(e.args);
  }
  const model::Comment* comment(std::string_view a1) const {
    const model::Sheet* sheet = h.app.engine.active_document()->workbook->active();
    for (const auto& [cell, c] : sheet->comments)
      if (cell.to_a1() == a1) return &c;
    return nullptr;
  }

  Harness h;
  HeadlessToolkit toolkit;
  Rect area;
  Rect left{};
  bool dark = false;
};

TEST(TaskPaneFrames, EnterInTheReplyFieldSendsTheDraftOnceAndAnEmptyFieldSendsNothing) {
  PaneFrames f;
  f.run("review.newComment", R"({"cell":"B2","text":"Check the totals","author":"Ana"})");
  f.run("review.showComments", R"({"on":true})");
  f.frame();
  f.frame();
  // Typed and sent with Enter: one reply, the field emptied.
  f.click("reply:B2");
  f.type("Thanks Ana");
  const std::size_t before = f.journal();
  f.key(Key::Enter);
  ASSERT_EQ(f.journal(), before + 1);
  EXPECT_EQ(f.last_entry(), R"(review.replyComment {"cell":"B2","text":"Thanks Ana"})");
  ASSERT_NE(f.comment("B2"), nullptr);
  ASSERT_EQ(f.comment("B2")->replies.size(), 1u);
  EXPECT_EQ(f.comment("B2")->replies[0].second, "Thanks Ana");
  EXPECT_FALSE(f.h.app.panes.pane_drafts.contains("reply:B2"));
  f.frame();
  EXPECT_EQ(f.journal(), before + 1);
  // Enter on the empty field sends nothing.
  f.click("reply:B2");
  f.key(Key::Enter);
  EXPECT_EQ(f.journal(), before + 1);
  // Typed, then the field left by a click elsewhere: the draft stays, nothing is sent.
  f.click("reply:B2");
  f.type("Later");
  f.click_at(f.area.w - 150, f.area.h - 20);
  EXPECT_EQ(f.journal(), before + 1);
  EXPECT_EQ(f.h.app.panes.pane_drafts["reply:B2"], "Later");
  // Send sends the kept draft.
  f.click("send:B2");
  EXPECT_EQ(f.last_entry(), R"(review.replyComment {"cell":"B2","text":"Later"})");
}

// After Enter or a click on a card's button the keyboard stays in the pane:
// what is typed next lands in a reply field (the card's own, or after Delete the
// card that takes its place) and Enter sends it there. A draft in the field
// when Resolve is clicked is kept, the typing added after it.
TEST(TaskPaneFrames, AClickOnACardsButtonLeavesTheKeyboardInAReplyField) {
  struct Case {
    const char* button;
    const char* draft;    // typed into the card's field just before the click
    const char* replied;  // the cell whose thread is read afterwards
    const char* replies;  // its replies afterwards, joined by "|"
  };
  const Case cases[] = {
      {"send:B2", "Thanks Ana", "B2", "Thanks Ana|zz"},
      {"enter:B2", "Thanks Ana", "B2", "Thanks Ana|zz"},
      {"resolve:B2", "", "B2", "zz"},
      {"resolve:B2", "Later ", "B2", "Later zz"},
      {"delete:B2", "", "D9", "zz"},
      {"delete:D9", "", "B2", "zz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " after \"" + c.draft + "\"");
    PaneFrames f;
    f.run("review.newComment", R"({"cell":"B2","text":"Check the totals","author":"Ana"})");
    f.run("review.newComment", R"({"cell":"D9","text":"Rounded","author":"Li"})");
    f.run("review.showComments", R"({"on":true})");
    f.frame();
    f.frame();
    const std::string own = std::string(c.button).substr(std::string(c.button).find(':') + 1);
    if (*c.draft != '\0') {
      f.click("reply:" + own);
      f.type(c.draft);
    }
    if (std::string(c.button).starts_with("enter:")) {
      f.key(Key::Enter);
    } else {
      f.click(c.button);
    }
    // The field takes the keyboard a frame after asking for it (the window
    // holds typing back meanwhile).
    f.frame();
    EXPECT_TRUE(toolkit_keyboard_state().widget_focused) << "no field has the keyboard afterwards";
    f.type("zz");
    f.key(Key::Enter);
    const model::Comment* thread = f.comment(c.replied);
    ASSERT_NE(thread, nullptr);
    std::string got;
    for (const auto& reply : thread->replies) got += (got.empty() ? "" : "|") + reply.second;
    EXPECT_EQ(got, c.replies);
  }
}

TEST(TaskPaneFrames, ANoteIsACardLikeAnyThreadAndItsAddressSelectsTheCell) {
  PaneFrames f;
  f.run("review.newNote", R"({"cell":"D9","text":"Checked by hand"})");
  f.run("review.newComment", R"({"cell":"C1","text":"First","author":"Ana"})");
  f.run("review.newComment", R"({"cell":"A10","text":"Last","author":"Ana"})");
  f.run("review.showComments", R"({"on":true})");
  f.frame();
  f.frame();
  ASSERT_FALSE(f.comment("D9")->threaded);
  // Every card has the link, the reply field, Send, Resolve and Delete, in row order.
  float last_y = -1;
  for (const char* a1 : {"C1", "D9", "A10"}) {
    SCOPED_TRACE(a1);
    for (const std::string control : {"comment:", "reply:", "send:", "resolve:", "delete:"})
      EXPECT_TRUE(f.control(control + a1).has_value()) << control;
    const Rect link = f.control(std::string("comment:") + a1).value_or(Rect{});
    EXPECT_GT(link.y, last_y);
    last_y = link.y;
    // The action row runs from the right: the field, Send, Resolve, Delete at the edge.
    const Rect reply = f.control(std::string("reply:") + a1).value_or(Rect{});
    const Rect send = f.control(std::string("send:") + a1).value_or(Rect{});
    const Rect resolve = f.control(std::string("resolve:") + a1).value_or(Rect{});
    const Rect del = f.control(std::string("delete:") + a1).value_or(Rect{});
    EXPECT_LT(reply.x + reply.w, send.x + 0.5f);
    EXPECT_LT(send.x + send.w, resolve.x + 0.5f);
    EXPECT_LT(resolve.x + resolve.w, del.x + 0.5f);
    const Rect pane = f.control("comments.pane").value_or(Rect{});
    EXPECT_GT(del.x + del.w, pane.x + pane.w - 40) << "Delete stands at the card's right edge";
    EXPECT_NEAR(reply.y + reply.h / 2, del.y + del.h / 2, 1.0f);
  }
  // The note is replied to and resolved like a thread.
  f.click("reply:D9");
  f.type("Agreed");
  f.key(Key::Enter);
  EXPECT_EQ(f.last_entry(), R"(review.replyComment {"cell":"D9","text":"Agreed"})");
  f.click("resolve:D9");
  EXPECT_EQ(f.last_entry(), R"(review.resolveComment {"cell":"D9","resolved":true})");
  EXPECT_TRUE(f.comment("D9")->resolved);
  EXPECT_TRUE(f.control("resolved:D9").has_value()) << "a resolved card says so";
  f.click("resolve:D9");
  EXPECT_EQ(f.last_entry(), R"(review.resolveComment {"cell":"D9","resolved":false})");
  // The address selects its cell and asks the grid to bring it into view.
  f.h.app.sheet_view.scroll_to_active = false;
  f.click("comment:A10");
  EXPECT_EQ(f.h.app.engine.active_document()->selection.active.to_a1(), "A10");
  EXPECT_TRUE(f.h.app.sheet_view.scroll_to_active);
}

TEST(TaskPaneFrames, TheTitleRowNamesThePaneAndThePaneWidensToItsLimit) {
  struct Case {
    float window;
    float widest;
  };
  // Half the area, but never less than 300 points.
  for (const Case c : {Case{500, 300}, Case{1000, 500}, Case{1600, 800}}) {
    SCOPED_TRACE(c.window);
    PaneFrames f(c.window, 600);
    f.h.app.panes.open_pane = "formatChart";
    f.frame();
    f.frame();
    const std::optional<Rect> pane = f.control("formatChart.pane");
    ASSERT_TRUE(pane.has_value());
    // The grip at the left edge dragged far to the left.
    const float x = pane->x + 2, y = pane->y + 200;
    f.frame({InputEvent::moved(x, y)});
    f.frame({InputEvent::button_event(x, y, PointerButton::Primary, true, Modifiers{})});
    for (float to = x - 40; to > x - 900; to -= 40) f.frame({InputEvent::moved(to, y)});
    f.frame({InputEvent::button_event(x - 900, y, PointerButton::Primary, false, Modifiers{})});
    f.frame();
    EXPECT_FLOAT_EQ(f.control("formatChart.pane")->w, c.widest);
    EXPECT_FLOAT_EQ(f.left.w, c.window - c.widest) << "the grid gets the rest";
    // And to the right, down to the narrowest.
    const float back = f.control("formatChart.pane")->x + 2;
    f.frame({InputEvent::moved(back, y)});
    f.frame({InputEvent::button_event(back, y, PointerButton::Primary, true, Modifiers{})});
    for (float to = back + 40; to < back + 1000; to += 40) f.frame({InputEvent::moved(to, y)});
    f.frame({InputEvent::button_event(back + 1000, y, PointerButton::Primary, false, Modifiers{})});
    f.frame();
    EXPECT_FLOAT_EQ(f.control("formatChart.pane")->w, 96.0f);
    // Back to the usual width for the next case (the width is the program's memory).
    const float grip = f.control("formatChart.pane")->x + 2;
    f.frame({InputEvent::moved(grip, y)});
    f.frame({InputEvent::button_event(grip, y, PointerButton::Primary, true, Modifiers{})});
    f.frame({InputEvent::moved(grip - 204, y)});
    f.frame({InputEvent::button_event(grip - 204, y, PointerButton::Primary, false, Modifiers{})});
    f.frame();
    EXPECT_FLOAT_EQ(f.control("formatChart.pane")->w, 300.0f);
  }
}

TEST(TaskPaneFrames, TheTitleRowsCaptionAndCloseButton) {
  PaneFrames f;
  i18n::record_drawn_texts(true);
  f.h.app.panes.open_pane = "formatChart";
  f.frame();
  f.frame();
  const std::optional<Rect> close = f.control("formatChart.close");
  ASSERT_TRUE(close.has_value());
  EXPECT_FLOAT_EQ(close->w, 22.0f);
  EXPECT_FLOAT_EQ(close->h, 22.0f);
  const Rect pane = f.control("formatChart.pane").value();
  EXPECT_NEAR(close->x + close->w, pane.x + pane.w - 6, 0.5f) << "at the row's right end";
  (void)i18n::take_drawn_texts();
  // Resting on Close shows its tooltip; the title is the pane's own.
  f.frame({InputEvent::moved(close->x + 11, close->y + 11)});
  for (int i = 0; i < 40; ++i) f.frame();
  bool title = false, tip = false;
  for (const i18n::DrawnText& d : i18n::take_drawn_texts()) {
    title = title || d.key == "Format Chart Area";
    tip = tip || d.key == "Close";
  }
  i18n::record_drawn_texts(false);
  EXPECT_TRUE(title);
  EXPECT_TRUE(tip);
  for (const GuiApp::PaneControl& c : f.h.app.panes.pane_controls) {
    if (c.name == "formatChart.title") {
      EXPECT_EQ(c.label, "Format Chart Area");
    }
  }
  // Close takes the pane away and sends nothing.
  const std::size_t journal = f.journal();
  f.click("formatChart.close");
  EXPECT_FALSE(f.h.app.panes.open_pane.has_value());
  EXPECT_EQ(f.journal(), journal);
}

// A caption wider than its row short of Close, in a pane made narrower:
// it breaks into lines between its words, none cut, and the title row
// grows to hold them while Close stays at the row's top right.
TEST(TaskPaneFrames, ACaptionTooLongForItsRowWrapsAndTheRowGrows) {
  PaneFrames f;
  i18n::set_frame_language(i18n::Language::de);
  f.h.app.panes.open_pane = "formatChart";
  f.frame();
  f.frame();
  const Rect wide = f.control("formatChart.title").value();
  // The grip dragged 80 points to the right: the pane 220 points wide.
  const Rect pane = f.control("formatChart.pane").value();
  const float x = pane.x + 2, y = pane.y + 200;
  f.frame({InputEvent::moved(x, y)});
  f.frame({InputEvent::button_event(x, y, PointerButton::Primary, true, Modifiers{})});
  f.frame({InputEvent::moved(x + 80, y)});
  f.frame({InputEvent::button_event(x + 80, y, PointerButton::Primary, false, Modifiers{})});
  ASSERT_FLOAT_EQ(f.control("formatChart.pane")->w, 220.0f);
  i18n::record_drawn_texts(true);
  f.frame();
  f.frame();
  std::vector<std::string> lines;
  for (const i18n::DrawnText& d : i18n::take_drawn_texts()) {
    if (d.key != "Format Chart Area") continue;
    lines.push_back(d.text);
    EXPECT_EQ(d.overrun, 0.0f) << d.text;
    EXPECT_EQ(d.screen, "Pane: formatChart");
  }
  i18n::record_drawn_texts(false);
  std::sort(lines.begin(), lines.end());  // the record keeps each text once, in no order of its own
  EXPECT_EQ(lines, (std::vector<std::string>{"Diagrammbereich", "formatieren"}));
  const Rect title = f.control("formatChart.title").value();
  const Rect close = f.control("formatChart.close").value();
  EXPECT_FLOAT_EQ(wide.h, 30.0f) << "one line in a pane of the usual width";
  EXPECT_GT(title.h, 30.0f);
  EXPECT_LT(close.y + close.h, title.y + 30.0f) << "Close on the first line";
  // Back to the usual width and language for the next case (the width is the program's memory).
  i18n::set_frame_language(i18n::Language::en);
  const float grip = f.control("formatChart.pane")->x + 2;
  f.frame({InputEvent::moved(grip, y)});
  f.frame({InputEvent::button_event(grip, y, PointerButton::Primary, true, Modifiers{})});
  f.frame({InputEvent::moved(grip - 80, y)});
  f.frame({InputEvent::button_event(grip - 80, y, PointerButton::Primary, false, Modifiers{})});
  f.frame();
  EXPECT_FLOAT_EQ(f.control("formatChart.pane")->w, 300.0f);
}

// The texts drawn on a screen by the frames since the last call.
std::vector<i18n::DrawnText> tpf_drawn(std::string_view screen) {
  std::vector<i18n::DrawnText> out;
  for (i18n::DrawnText& d : i18n::take_drawn_texts())
    if (d.screen == screen) out.push_back(std::move(d));
  return out;
}

TEST(TaskPaneFrames, TheWatchWindowHasItsHeaderRowAndACrossThatRemovesAWatch) {
  PaneFrames f;
  f.run("cell.set", R"({"cell":"B2","input":"=1+2"})");
  f.run("formulas.watchWindow", R"({"add":"Sheet1!B2"})");
  f.run("formulas.watchWindow", R"({"add":"Sheet1!C3"})");
  f.h.app.panes.open_pane = "watch";
  i18n::record_drawn_texts(true);
  f.frame();
  f.frame();
  std::vector<std::string> keys, shown;
  for (const i18n::DrawnText& d : tpf_drawn("Pane: watch")) {
    if (!d.key.empty()) keys.push_back(d.key);
    shown.push_back(d.text);
  }
  // The header row in the interface's words, before the rows; a row per watch.
  const auto at = [&](std::string_view t) { return std::find(shown.begin(), shown.end(), t) - shown.begin(); };
  for (const char* heading : {"Cell", "Value", "Formula"})
    EXPECT_NE(std::find(keys.begin(), keys.end(), heading), keys.end()) << heading;
  EXPECT_LT(at("Cell"), at("Value"));
  EXPECT_LT(at("Formula"), at("Sheet1!B2"));
  EXPECT_LT(at("Sheet1!B2"), static_cast<std::ptrdiff_t>(shown.size()));
  EXPECT_LT(at("=1+2"), static_cast<std::ptrdiff_t>(shown.size()));
  EXPECT_NE(std::find(shown.begin(), shown.end(), "\u2715"), shown.end());
  // The cross removes its watch, and the list shows what is left.
  f.click("watch.remove:Sheet1!B2");
  const JsonValue left = f.result_of("formulas.watchWindow", "{}");
  ASSERT_TRUE(left.is_array() && left.items().size() == 1u) << core::json::to_string(left);
  EXPECT_EQ(left.items()[0].find("cell")->as_string(), "Sheet1!C3");
  f.frame();
  EXPECT_FALSE(f.control("watch.remove:Sheet1!B2").has_value());
  EXPECT_TRUE(f.control("watch.remove:Sheet1!C3").has_value());
  // With no list at all (no workbook open), the header row still stands.
  f.run("file.close", "{}");
  (void)i18n::take_drawn_texts();
  f.frame();
  bool header = false;
  for (const i18n::DrawnText& d : tpf_drawn("Pane: watch")) header = header || d.key == "Formula";
  i18n::record_drawn_texts(false);
  EXPECT_TRUE(header);
}

TEST(TaskPaneFrames, EverySelectionRowBringsForwardSendsBackwardAndDeletesItsObject) {
  PaneFrames f;
  f.run("insert.shape", R"({"kind":"rectangle","at":"D4","width":80,"height":40})");
  f.run("insert.shape", R"({"kind":"ellipse","at":"F8","width":60,"height":60})");
  const JsonValue list = f.result_of("arrange.selectionPane", "{}");
  ASSERT_TRUE(list.is_array() && list.items().size() == 2u) << core::json::to_string(list);
  const std::string bottom = core::json::to_string(*list.items()[0].find("id"));
  const std::string top = core::json::to_string(*list.items()[1].find("id"));
  const std::string kind = list.items()[0].find("kind")->as_string();
  f.h.app.panes.open_pane = "selection";
  i18n::record_drawn_texts(true);
  f.frame();
  f.frame();
  // No object is selected, and every row has its three buttons.
  EXPECT_FALSE(f.h.app.sheet_view.selected_chart.has_value());
  for (const std::string& id : {bottom, top})
    for (const char* control : {"forward:", "backward:", "delete:"}) EXPECT_TRUE(f.control(control + id).has_value()) << control << id;
  std::vector<std::string> shown;
  for (const i18n::DrawnText& d : tpf_drawn("Pane: selectionPane")) shown.push_back(d.text);
  for (const char* sign : {"\u25B2", "\u25BC", "\u2715"}) EXPECT_NE(std::find(shown.begin(), shown.end(), sign), shown.end()) << sign;
  // The three buttons stand at the row's right end, after the name, in that order.
  for (const std::string& id : {bottom, top}) {
    const Rect name = f.control("object:" + id).value(), forward = f.control("forward:" + id).value();
    const Rect backward = f.control("backward:" + id).value(), del = f.control("delete:" + id).value();
    EXPECT_LE(name.x + name.w, forward.x + 0.5f);
    EXPECT_LT(forward.x, backward.x);
    EXPECT_LT(backward.x, del.x);
    // (The name's highlight reaches half the item spacing above its row.)
    EXPECT_NEAR(forward.y + forward.h / 2, name.y + name.h / 2, 2.0f) << "one row";
  }
  // The topmost object is listed first.
  EXPECT_LT(f.control("object:" + top)->y, f.control("object:" + bottom)->y);
  // Each button's hover text names it.
  const Rect forward = f.control("forward:" + bottom).value();
  f.frame({InputEvent::moved(forward.x + forward.w / 2, forward.y + forward.h / 2)});
  for (int i = 0; i < 40; ++i) f.frame();
  bool hover = false;
  for (const i18n::DrawnText& d : tpf_drawn("Pane: selectionPane")) hover = hover || d.key == "Bring Forward";
  EXPECT_TRUE(hover);
  i18n::record_drawn_texts(false);
  // The buttons of an unselected row act on it, with its kind as listed.
  f.click("forward:" + bottom);
  EXPECT_EQ(f.last_entry(), "arrange.bringForward {\"id\":" + bottom + ",\"kind\":\"" + kind + "\"}");
  f.frame();
  EXPECT_LT(f.control("object:" + bottom)->y, f.control("object:" + top)->y) << "now on top";
  f.click("backward:" + bottom);
  EXPECT_EQ(f.last_entry(), "arrange.sendBackward {\"id\":" + bottom + ",\"kind\":\"" + kind + "\"}");
  // Delete on a row that is not selected leaves the selection alone.
  f.click("object:" + top);
  ASSERT_EQ(f.h.app.sheet_view.selected_chart, std::optional<std::uint32_t>(std::stoul(top)));
  f.click("delete:" + bottom);
  EXPECT_EQ(f.last_entry(), "object.delete {\"id\":" + bottom + ",\"kind\":\"" + kind + "\"}");
  EXPECT_EQ(f.h.app.sheet_view.selected_chart, std::optional<std::uint32_t>(std::stoul(top)));
  f.click("delete:" + top);
  EXPECT_FALSE(f.h.app.sheet_view.selected_chart.has_value());
  EXPECT_TRUE(f.result_of("arrange.selectionPane", "{}").items().empty());
}

TEST(TaskPaneFrames, EveryListedEntryIsARowWithItsButtonsAlsoASlicerAndOneWithoutAKind) {
  PaneFrames f;
  f.h.app.panes.open_pane = "selection";
  // The list as the engine could give it: a slicer, and an entry without a kind or a name.
  const engine::Document* doc = f.h.app.engine.active_document();
  PaneQuery& q = f.h.app.panes.pane_queries["arrange.selectionPane {}"];
  q.asked = true;
  q.document = doc->id;
  q.revision = doc->revision;
  q.snapshot = doc->workbook.get();
  q.result = object_of(R"([{"kind":"slicer","id":77,"name":"Team"},{"id":78}])");
  f.frame();
  f.frame();
  for (const char* id : {"77", "78"}) {
    SCOPED_TRACE(id);
    for (const std::string control : {"object:", "forward:", "backward:", "delete:"})
      EXPECT_TRUE(f.control(control + id).has_value()) << control;
  }
  for (const GuiApp::PaneControl& c : f.h.app.panes.pane_controls) {
    if (c.name == "object:77") {
      EXPECT_EQ(c.label, "Team");
    }
    if (c.name == "forward:77") {
      EXPECT_EQ(c.label, "Bring Forward");
    }
  }
  EXPECT_FALSE(f.h.app.sheet_view.selected_chart.has_value());
}

TEST(TaskPaneFrames, FormatChartStartsClosedAndSendsTitleAndSizeWhenTheFieldIsLeft) {
  PaneFrames f(1000, 900);
  f.run("range.setValues", R"({"range":"A1:B3","values":[["Region","Sales"],["North",10],["South",40]]})");
  const JsonValue inserted =
      f.result_of("insert.chart", R"({"range":"A1:B3","type":"column","at":"D2","width":300,"height":200,"title":"Old"})");
  ASSERT_TRUE(inserted.find("chart") != nullptr) << core::json::to_string(inserted);
  const std::string id = core::json::to_string(*inserted.find("chart"));
  f.h.app.sheet_view.selected_chart =
      static_cast<std::uint32_t>(inserted.find("chart")->as_number().as_f64());
  f.h.app.panes.open_pane = "formatChart";
  f.frame();
  f.frame();
  // Eight sections in order, all closed at first.
  const char* sections[] = {"Chart Title", "Chart Type", "Legend", "Elements", "Error Bars", "Series", "Colors & Layout", "Size"};
  float y = -1;
  for (const char* section : sections) {
    const std::optional<Rect> header = f.control(std::string("formatChart.section.") + section);
    ASSERT_TRUE(header.has_value()) << section;
    EXPECT_GT(header->y, y) << section;
    y = header->y;
  }
  for (const char* control : {"formatChart.chartTitle", "formatChart.type.column.", "formatChart.legend.top", "formatChart.dataLabels",
                              "formatChart.width", "formatChart.layout.1"})
    EXPECT_FALSE(f.control(control).has_value()) << control;
  // The title: clicked into and left unchanged still sends it; Escape sends nothing.
  f.click("formatChart.section.Chart Title");
  std::size_t before = f.journal();
  f.click("formatChart.chartTitle");
  f.click_at(f.area.w - 150, f.area.h - 10);
  ASSERT_EQ(f.journal(), before + 1);
  EXPECT_EQ(f.last_entry(), R"(chart.set {"chart":)" + id + R"(,"title":"Old"})");
  f.click("formatChart.chartTitle");
  f.type("er");
  f.key(Key::Escape);
  EXPECT_EQ(f.journal(), before + 1);
  f.click("formatChart.chartTitle");
  f.type(" news");
  f.key(Key::Enter);
  EXPECT_EQ(f.last_entry(), R"(chart.set {"chart":)" + id + R"(,"title":"Old news"})");
  // The size: a click on a field and away sends the size as it is; a drag sends once, at the end.
  f.click("formatChart.section.Size");
  before = f.journal();
  f.click("formatChart.width");
  ASSERT_EQ(f.journal(), before + 1);
  EXPECT_EQ(f.last_entry(), R"(chart.set {"chart":)" + id + R"(,"height":200.0,"width":300.0})");
  const Rect width = f.control("formatChart.width").value();
  const float wx = width.x + width.w / 2, wy = width.y + width.h / 2;
  for (int i = 0; i < 30; ++i) f.frame();
  f.frame({InputEvent::moved(wx, wy)});
  f.frame({InputEvent::button_event(wx, wy, PointerButton::Primary, true, Modifiers{})});
  for (int step = 1; step <= 10; ++step) f.frame({InputEvent::moved(wx + 5.0f * static_cast<float>(step), wy)});
  EXPECT_EQ(f.journal(), before + 1) << "nothing while dragging";
  f.frame({InputEvent::button_event(wx + 50, wy, PointerButton::Primary, false, Modifiers{})});
  f.frame();
  ASSERT_EQ(f.journal(), before + 2);
  const core::json::JsonValue& sent = f.h.app.engine.journal.back().args;
  EXPECT_GT(sent.find("width")->as_number().as_f64(), 300.0);
  EXPECT_EQ(sent.find("height")->as_number().as_f64(), 200.0);
  // A double click types into a field: what is typed is held to 40 to 4000.
  const auto type_into = [&f](std::string_view field, std::string text, Key end) {
    const Rect r = f.control(field).value();
    const float x = r.x + r.w / 2, y = r.y + r.h / 2;
    for (int i = 0; i < 30; ++i) f.frame();
    f.frame({InputEvent::moved(x, y)});
    for (int i = 0; i < 2; ++i) {
      f.frame({InputEvent::button_event(x, y, PointerButton::Primary, true, Modifiers{})});
      f.frame({InputEvent::button_event(x, y, PointerButton::Primary, false, Modifiers{})});
    }
    f.frame();
    f.type(std::move(text));
    f.key(end);
  };
  for (const auto& [typed, width] : {std::pair<const char*, double>{"10", 40.0}, {"5000", 4000.0}, {"350.5", 350.5}}) {
    SCOPED_TRACE(typed);
    type_into("formatChart.width", typed, Key::Enter);
    EXPECT_EQ(f.h.app.engine.journal.back().args.find("width")->as_number().as_f64(), width);
    EXPECT_EQ(f.h.app.engine.journal.back().args.find("height")->as_number().as_f64(), 200.0);
  }
  // Escape while typing a height sends nothing, and the field shows the chart's height again.
  // (The double click's first click, a click on the field, sends the size as it is.)
  const std::size_t before_escape = f.journal();
  type_into("formatChart.height", "999", Key::Escape);
  for (int i = 0; i < 5; ++i) f.frame();
  EXPECT_EQ(f.journal(), before_escape + 1);
  EXPECT_EQ(f.h.app.engine.journal.back().args.find("height")->as_number().as_f64(), 200.0);
  EXPECT_FALSE(f.h.app.panes.pane_drafts.contains("formatChart.size:" + id));
}


TEST(TaskPaneFrames, APanesTitleAndControlsReachTheAccessibilityLayer) {
  PaneFrames f;
  f.run("review.newComment", R"({"cell":"B2","text":"Check","author":"Ana"})");
  for (const auto& [pane, opened_by, title, control] :
       std::vector<std::tuple<std::string, std::string, std::string, std::string>>{
           {"comments", "", "Comments", "reply:B2"},
           {"watch", "watch", "Watch Window", "watch.add"},
           {"selectionPane", "selection", "Selection", ""},
           {"formatChart", "formatChart", "Format Chart Area", ""}}) {
    SCOPED_TRACE(pane);
    if (opened_by.empty()) {
      f.run("review.showComments", R"({"on":true})");
    } else {
      f.h.app.panes.open_pane = opened_by;
    }
    f.frame();
    f.frame();
    const platform::AccessibleFrame frame = build_accessible_frame(accessible_scene_of(f.h.app));
    const auto node = [&frame](std::string_view id) -> const platform::AccessibleNode* {
      for (const platform::AccessibleNode& n : frame.nodes)
        if (n.id == id) return &n;
      return nullptr;
    };
    // The title row is a panel named as the pane is titled; its controls hang under it.
    const platform::AccessibleNode* panel = node("pane:" + pane);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->role, platform::AccessRole::Panel);
    EXPECT_EQ(panel->name, title);
    const platform::AccessibleNode* close = node("pane-control:" + pane + ".close");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->parent, "pane:" + pane);
    EXPECT_EQ(close->name, "Close");
    if (!control.empty()) {
      ASSERT_NE(node("pane-control:" + control), nullptr) << control;
      EXPECT_EQ(node("pane-control:" + control)->parent, "pane:" + pane);
    }
  }
}


TEST(TaskPaneFrames, ASlicerIsARowOfTheSelectionPaneThatItsButtonsReorderAndDelete) {
  PaneFrames f;
  f.run("range.setValues", R"({"range":"A1:B3","values":[["Team","Area"],["Red","North"],["Blue","South"]]})");
  f.run("insert.table", R"({"range":"A1:B3"})");
  f.run("selection.set", R"({"range":"A2"})");
  f.run("insert.slicer", R"({"column":"Team","at":"D2","width":150,"height":140})");
  f.run("insert.slicer", R"({"column":"Area","at":"H2","width":150,"height":140})");
  const auto slicers = [&f] { return f.h.app.engine.active_document()->workbook->active()->slicers; };
  const std::string first = std::to_string(slicers()[0].id), second = std::to_string(slicers()[1].id);
  f.h.app.panes.open_pane = "selection";
  f.frame();
  f.frame();
  // Topmost first: the second slicer's row above the first's.
  ASSERT_TRUE(f.control("object:" + first).has_value());
  ASSERT_TRUE(f.control("object:" + second).has_value());
  EXPECT_LT(f.control("object:" + second)->y, f.control("object:" + first)->y);
  f.click("forward:" + first);
  EXPECT_EQ(f.last_entry(), "arrange.bringForward {\"id\":" + first + ",\"kind\":\"slicer\"}");
  EXPECT_EQ(std::to_string(slicers()[1].id), first);
  f.frame();
  EXPECT_LT(f.control("object:" + first)->y, f.control("object:" + second)->y);
  f.click("delete:" + second);
  ASSERT_EQ(slicers().size(), 1u);
  EXPECT_EQ(std::to_string(slicers()[0].id), first);
  EXPECT_FALSE(f.h.app.panes.pane_error.has_value());
}

}  // namespace
}  // namespace tabloom::gui
