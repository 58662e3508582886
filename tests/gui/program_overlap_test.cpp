// Every registered dialog of the real program under Xvfb, in English,
// German, Japanese and Russian at the interface size of 100% and of 200%:
// no two things a dialog draws lie over each other. The dialog's last frame
// tells where each of its texts, buttons, boxes, rows and fields lay (the
// accessibility nodes of `ui.inspect`); two of them that overlap, neither
// holding the other, are a label running under the next control, a button
// over a list or a combo box over its neighbour's caption, and two texts
// over each other are a fault however they lie. What is meant passes: a
// text inside its own box (a card's words on it, a table row's cells inside
// the row), and what scrolled out of a list is not told of at all.
// The lists that scroll inside a dialog (Insert Chart's chart types, the
// Name Manager's names, the reports' boxes), given rows enough to scroll in
// a small window, are wheeled to their end: what they show there stays
// inside their box, the last row whole.
// Pictures of the dialogs that fail are kept in dialog-overlaps/ beside
// the test binary, for people to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/json.h"
#include "dialogs_workbook.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/views/internal/view_registry.h"
#include "io/base64.h"
#include "mcp/control_client.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {
// (A namespace of its own: the test files are compiled together in batches.)
namespace dialog_overlaps {

using core::json::JsonValue;

JsonValue ask(mcp::ControlClient& client, std::string_view method, const JsonValue& params = JsonValue::object()) {
  core::Result<JsonValue> r = client.call(method, params);
  return r.ok() ? std::move(r).value() : JsonValue();
}

JsonValue run(mcp::ControlClient& client, std::string_view command, std::string_view params) {
  JsonValue p = JsonValue::object();
  p.set("command", std::string(command));
  p.set("params", core::json::parse(params).value());
  return ask(client, "engine.execute", p);
}

// The workbook the dialogs open on (see test::dialogs_workbook).
JsonValue dialogs_workbook(mcp::ControlClient& client) {
  return test::dialogs_workbook(
      [&](std::string_view command, std::string_view params) { return run(client, command, params); });
}

// One thing the dialog drew, where it lay.
struct Drawn {
  std::string name, role;
  double x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Drawn&) const = default;
};

// The texts the dialog's screen drew since the last call, where their last
// drawing lay: captions of buttons, rows and boxes and the texts painted
// beside pictures, which are not all told of as controls.
std::vector<Drawn> texts_of_screen(mcp::ControlClient& client, const std::string& screen) {
  std::vector<Drawn> out;
  const JsonValue r = ask(client, "ui.drawnTexts");
  const JsonValue* texts = r.find("texts");
  if (texts == nullptr || !texts->is_array()) return out;
  for (const JsonValue& t : texts->items()) {
    const JsonValue* box = t.find("box");
    if (t.find("screen")->as_string() != screen || box == nullptr || !box->is_object()) continue;
    Drawn one{t.find("text")->as_string(), "text", box->find("x")->as_number().as_f64(),
              box->find("y")->as_number().as_f64(), box->find("w")->as_number().as_f64(),
              box->find("h")->as_number().as_f64()};
    if (one.w > 0 && one.h > 0 && !one.name.empty()) out.push_back(std::move(one));
  }
  return out;
}

// What of a drawing shows in the dialog's scrolling body when it starts in
// it: the body clips it at its edges (a control half scrolled out of sight
// is not under the buttons at the window's foot).
void clip_to_body(std::vector<Drawn>& drawn, const JsonValue& report) {
  const JsonValue* d = report.find("dialog");
  const JsonValue* scroll = d != nullptr && d->is_object() ? d->find("bodyScroll") : nullptr;
  const JsonValue* rect = scroll != nullptr && scroll->is_object() ? scroll->find("rect") : nullptr;
  if (rect == nullptr || !rect->is_array() || rect->items().size() != 4) return;
  const double left = rect->items()[0].as_number().as_f64(), top = rect->items()[1].as_number().as_f64();
  const double right = left + rect->items()[2].as_number().as_f64();
  const double bottom = top + rect->items()[3].as_number().as_f64();
  for (Drawn& one : drawn) {
    if (one.x < left || one.x >= right || one.y < top || one.y >= bottom) continue;
    const double x0 = std::max(one.x, left), y0 = std::max(one.y, top);
    one.w = std::min(one.x + one.w, right) - x0;
    one.h = std::min(one.y + one.h, bottom) - y0;
    one.x = x0;
    one.y = y0;
  }
}

std::vector<Drawn> drawn_in_dialog(const JsonValue& report) {
  std::vector<Drawn> out;
  const JsonValue* d = report.find("dialog");
  const JsonValue* access = report.find("accessibility");
  const JsonValue* nodes = access != nullptr ? access->find("nodes") : nullptr;
  if (d == nullptr || !d->is_object() || nodes == nullptr || !nodes->is_array()) return out;
  const std::string parent = "dialog:" + d->find("name")->as_string();
  for (const JsonValue& n : nodes->items()) {
    const JsonValue* p = n.find("parent");
    const JsonValue* rect = n.find("rect");
    if (p == nullptr || !p->is_string() || p->as_string() != parent || rect == nullptr || rect->items().size() != 4)
      continue;
    Drawn one{n.find("name")->as_string(), n.find("role")->as_string(), rect->items()[0].as_number().as_f64(),
              rect->items()[1].as_number().as_f64(), rect->items()[2].as_number().as_f64(),
              rect->items()[3].as_number().as_f64()};
    if (one.w > 0 && one.h > 0) out.push_back(std::move(one));
  }
  return out;
}

// How far two spans overlap; negative when they are apart.
double overlap(double a, double a_size, double b, double b_size) { return std::min(a + a_size, b + b_size) - std::max(a, b); }

bool holds(const Drawn& outer, const Drawn& inner, double slack) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.w <= outer.x + outer.w + slack &&
         inner.y + inner.h <= outer.y + outer.h + slack;
}

// A box of text (a report's, which scrolls) is told of as a text named by
// its text's first line; the text starts inside it and is clipped by it.
bool in_its_box(const Drawn& box, const Drawn& text) {
  return text.name.substr(0, text.name.find('\n')) == box.name && text.name.size() >= box.name.size() &&
         text.x >= box.x && text.y >= box.y && text.x < box.x + box.w && text.y < box.y + box.h;
}

// What of the dialog lies over what else, a line each.
std::vector<std::string> overlaps(const std::vector<Drawn>& drawn) {
  // Neighbours touch where spacing rounds; a pixel and a half is not yet over.
  constexpr double kSlack = 1.5;
  std::vector<std::string> out;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    for (std::size_t j = i + 1; j < drawn.size(); ++j) {
      const Drawn& a = drawn[i];
      const Drawn& b = drawn[j];
      const double across = overlap(a.x, a.w, b.x, b.w), down = overlap(a.y, a.h, b.y, b.h);
      if (across <= kSlack || down <= kSlack) continue;
      const bool texts = (a.role == "label" && b.role == "label") || (a.role == "text" && b.role == "text");
      if (!texts && (holds(a, b, kSlack) || holds(b, a, kSlack))) continue;
      if (texts && (in_its_box(a, b) || in_its_box(b, a))) continue;
      const auto tell = [](const Drawn& d) {
        return d.role + " \u201c" + d.name + "\u201d [" + std::to_string(static_cast<int>(d.x)) + "," +
               std::to_string(static_cast<int>(d.y)) + " " + std::to_string(static_cast<int>(d.w)) + "\u00d7" +
               std::to_string(static_cast<int>(d.h)) + "]";
      };
      out.push_back(tell(a) + " and " + tell(b) + " overlap by " + std::to_string(static_cast<int>(across)) + "\u00d7" +
                    std::to_string(static_cast<int>(down)) + " px");
    }
  }
  return out;
}

void keep_picture(mcp::ControlClient& client, const std::string& name) {
  const JsonValue s = ask(client, "ui.screenshot");
  const JsonValue* b64 = s.find("base64");
  if (b64 == nullptr || !b64->is_string()) return;
  const std::optional<std::string> png = io::decode_base64(b64->as_string());
  if (!png) return;
  const std::filesystem::path folder = std::filesystem::path(YXO_BINARY_DIR) / "dialog-overlaps";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / (name + ".png"), std::ios::binary) << *png;
}

// Every registered dialog, and Format Cells on each of its tabs.
std::vector<std::pair<const ViewRow*, std::string_view>> registered_dialogs() {
  std::vector<std::pair<const ViewRow*, std::string_view>> dialogs;
  for (const ViewRow& row : view_registry()) {
    if (row.kind != ViewKind::Dialog) continue;
    dialogs.emplace_back(&row, std::string_view());
    if (row.id != "formatCells") continue;
    for (const std::string_view tab : {"Alignment", "Font", "Border", "Fill", "Protection"}) dialogs.emplace_back(&row, tab);
  }
  return dialogs;
}

// What the sweep counts as over another and what it lets be, on rectangles
// as a dialog tells of them.
TEST(DialogOverlapRules, APartOverlapIsAFaultAndATextInItsOwnBoxIsNot) {
  struct Case {
    const char* what;
    Drawn a, b;
    bool fault;
  };
  const Case cases[] = {
      {"a label running under the field after it on its row", {"Kennwort (optional):", "label", 10, 10, 180, 20},
       {"", "text", 170, 6, 200, 28}, true},
      {"a combo box over its neighbour's caption", {"Sheet1", "button", 10, 10, 200, 28},
       {"Output starts at", "label", 190, 14, 120, 20}, true},
      {"a button over a list's row", {"OK", "button", 300, 200, 80, 28}, {"Rent", "listItem", 10, 190, 400, 24}, true},
      {"two texts, one over the other", {"Name", "label", 10, 10, 60, 20}, {"Value", "label", 12, 12, 30, 16}, true},
      {"neighbours touching where spacing rounds", {"Add", "button", 10, 10, 80, 28}, {"Delete", "button", 89, 10, 80, 28},
       false},
      {"a row's cell inside its row", {"Rent", "listItem", 10, 100, 400, 24}, {"900", "label", 200, 102, 40, 20}, false},
      {"a report's text in its box, clipped by it", {"{", "label", 10, 10, 300, 200},
       {"{\n  \"sheet\": 1\n}", "label", 18, 18, 500, 60}, false},
      {"things apart", {"Name", "label", 10, 10, 60, 20}, {"OK", "button", 10, 40, 80, 28}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!overlaps({c.a, c.b}).empty(), c.fault) << c.what;
    EXPECT_EQ(!overlaps({c.b, c.a}).empty(), c.fault) << c.what << ", told of in the other order";
  }
}

// Each size's dialogs in parts of a program each.
constexpr int kPartsPerSize = 5;
class ProgramDialogOverlaps : public ::testing::TestWithParam<int> {};

TEST_P(ProgramDialogOverlaps, NoTwoThingsOfADialogLieOverEachOther) {
  const std::string percent = GetParam() < kPartsPerSize ? "100" : "200";
  test::ScratchDir dir("overlaps-" + test::scratch_name_of_test());
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  const JsonValue chart = dialogs_workbook(client);
  (void)ask(client, "ui.drawnTexts", core::json::parse(R"({"record":true})").value());
  (void)ask(client, "ui.resize", core::json::parse(R"({"width":1280,"height":800})").value());
  (void)ask(client, "command",
            core::json::parse(R"({"command":"view.interfaceScale","params":{"percent":)" + percent + "}}").value());
  const auto part = test::sweep_part(registered_dialogs(), GetParam() % kPartsPerSize, kPartsPerSize);
  ASSERT_FALSE(part.empty());
  int checked = 0;
  for (const char* code : {"en", "de", "ja", "ru"}) {
    if (std::string_view(code) == "ja" && !east_asian_font("ja")) continue;
    SCOPED_TRACE(code);
    (void)ask(client, "command",
              core::json::parse(std::string(R"({"command":"app.language.set","params":{"language":")") + code + "\"}}").value());
    (void)test::wait_glyphs_arrived(client);
    for (const auto& entry : part) {
      // Named apart, not bound, so that the checks below can capture them.
      const auto& row = entry.first;
      const auto& tab = entry.second;
      JsonValue open = JsonValue::object();
      open.set("name", std::string(row->id));
      if (!tab.empty()) open.set("tab", std::string(tab));
      if (row->id == "selectData" && chart.find("chart") != nullptr) open.set("chart", *chart.find("chart"));
      (void)texts_of_screen(client, {});
      ASSERT_TRUE(client.call("ui.dialog", open).ok()) << row->id;
      // Checks what the dialog shows now, `where` in its body.
      const auto check = [&](std::string_view where) {
        // A form that gives way to the window's size takes a few frames to:
        // what it drew is taken once two frames apart drew it alike.
        test::wait_input_handled(client);
        JsonValue report;
        std::vector<Drawn> drawn;
        for (int turn = 0; turn < 10; ++turn) {
          test::wait_frames(client, 2);
          report = ask(client, "ui.inspect");
          std::vector<Drawn> again = drawn_in_dialog(report);
          const bool settled = turn > 0 && again == drawn && !test::dialog_fitting(report);
          drawn = std::move(again);
          if (settled) break;
        }
        EXPECT_FALSE(drawn.empty()) << row->id << " drew nothing one could read";
        // The texts of frames drawn once it came to rest, beside the controls
        // of the same frames: a text that an earlier frame drew where it no
        // longer is (a layout given up while fitting, a row scrolled out of
        // sight since) would otherwise be told of at that place.
        (void)texts_of_screen(client, {});
        test::wait_frames(client, 2);
        report = ask(client, "ui.inspect");
        drawn = drawn_in_dialog(report);
        std::vector<Drawn> texts = texts_of_screen(client, "Dialog: " + std::string(row->id));
        clip_to_body(drawn, report);
        clip_to_body(texts, report);
        std::vector<std::string> found = overlaps(drawn);
        for (std::string& f : overlaps(texts)) found.push_back(std::move(f));
        const std::string named = std::string(row->id) + (tab.empty() ? "" : " " + std::string(tab)) +
                                  std::string(where) + " in " + code + " at " + percent + "%";
        if (!found.empty()) {
          std::string lines;
          for (const std::string& f : found) lines += "\n  " + f;
          ADD_FAILURE() << named << ":" << lines;
          keep_picture(client, std::string(row->id) + std::string(tab) + (where.empty() ? "" : "-end") + "-" + percent +
                                   "-" + code);
        }
        return report;
      };
      const JsonValue report = check("");
      // A body that scrolls is wheeled to its end and checked there too.
      const JsonValue* d = report.find("dialog");
      const JsonValue* scroll = d != nullptr && d->is_object() ? d->find("bodyScroll") : nullptr;
      if (scroll != nullptr && scroll->is_object() && scroll->find("max")->as_number().as_f64() > 0.5) {
        // Near its right side, where no list inside it takes the wheel.
        const auto& body = scroll->find("rect")->items();
        JsonValue wheel = JsonValue::object();
        wheel.set("x", body[0].as_number().as_f64() + body[2].as_number().as_f64() - 5.0 * std::stoi(percent) / 100);
        wheel.set("y", body[1].as_number().as_f64() + body[3].as_number().as_f64() / 2);
        wheel.set("dy", -48 * 40);
        (void)ask(client, "ui.wheel", wheel);
        const JsonValue end = check(", its body scrolled to the end,");
        const JsonValue* scrolled = test::report_member(end, {"dialog", "bodyScroll"});
        if (scrolled != nullptr && scrolled->is_object()) {
          EXPECT_GE(scrolled->find("y")->as_number().as_f64(), scrolled->find("max")->as_number().as_f64() - 1)
              << row->id << " in " << code << " at " << percent << "%: the wheel left its body short of its end";
        }
      }
      ++checked;
      (void)ask(client, "ui.dialog.cancel");
      (void)ask(client, "ui.message.dismiss");
    }
  }
  EXPECT_GE(checked, 3 * static_cast<int>(part.size()));
}

INSTANTIATE_TEST_SUITE_P(Registry, ProgramDialogOverlaps, ::testing::Range(0, 2 * kPartsPerSize), test::part_name);

// A list that scrolls inside the open dialog: its box and how far it is
// scrolled of how far it can be.
struct ScrollingList {
  double x = 0, y = 0, w = 0, h = 0, scroll = 0, max = 0;
};

std::vector<ScrollingList> scrolling_lists(const JsonValue& report) {
  std::vector<ScrollingList> out;
  const JsonValue* d = report.find("dialog");
  const JsonValue* lists = d != nullptr && d->is_object() ? d->find("scrollingLists") : nullptr;
  if (lists == nullptr || !lists->is_array()) return out;
  for (const JsonValue& l : lists->items()) {
    const auto& r = l.find("rect")->items();
    out.push_back({r[0].as_number().as_f64(), r[1].as_number().as_f64(), r[2].as_number().as_f64(),
                   r[3].as_number().as_f64(), l.find("y")->as_number().as_f64(), l.find("max")->as_number().as_f64()});
  }
  return out;
}

// The texts the screen drew since the last call, by the box they were
// given or, for those given none (a list's rows), the line they took.
std::vector<Drawn> lines_of_screen(mcp::ControlClient& client, const std::string& screen) {
  std::vector<Drawn> out;
  const JsonValue r = ask(client, "ui.drawnTexts");
  const JsonValue* texts = r.find("texts");
  if (texts == nullptr || !texts->is_array()) return out;
  for (const JsonValue& t : texts->items()) {
    const JsonValue* box = t.find("box");
    if (box == nullptr || !box->is_object()) box = t.find("line");
    if (t.find("screen")->as_string() != screen || box == nullptr || !box->is_object()) continue;
    Drawn one{t.find("text")->as_string(), "text", box->find("x")->as_number().as_f64(),
              box->find("y")->as_number().as_f64(), box->find("w")->as_number().as_f64(),
              box->find("h")->as_number().as_f64()};
    if (one.w > 0 && one.h > 0 && !one.name.empty()) out.push_back(std::move(one));
  }
  return out;
}

// What of a dialog's drawing, in a list scrolled to its end, runs past the
// list's foot: a row or a text whose middle lies across the list and which
// reaches into it.
std::vector<std::string> past_the_foot(const std::vector<Drawn>& drawn, const ScrollingList& list) {
  constexpr double kSlack = 1.0;
  std::vector<std::string> out;
  const double bottom = list.y + list.h;
  for (const Drawn& d : drawn) {
    const double middle = d.x + d.w / 2;
    if (middle < list.x || middle > list.x + list.w) continue;
    if (d.y >= bottom - kSlack || d.y + d.h <= list.y + kSlack) continue;
    if (d.y + d.h <= bottom + kSlack) continue;
    out.push_back(d.role + " \u201c" + d.name.substr(0, d.name.find('\n')) + "\u201d reaches " +
                  std::to_string(static_cast<int>(d.y + d.h - bottom)) + " px past the foot of the list at [" +
                  std::to_string(static_cast<int>(list.x)) + "," + std::to_string(static_cast<int>(list.y)) + " " +
                  std::to_string(static_cast<int>(list.w)) + "\u00d7" + std::to_string(static_cast<int>(list.h)) + "]");
  }
  return out;
}

struct ListSweep {
  const char* language;
  int percent;
};

void PrintTo(const ListSweep& s, std::ostream* os) { *os << s.language << " " << s.percent << "%"; }

class ProgramDialogLists : public ::testing::TestWithParam<ListSweep> {};

TEST_P(ProgramDialogLists, AScrolledListShowsItsLastRowWholeInsideItsBox) {
  const ListSweep at = GetParam();
  const std::string percent = std::to_string(at.percent);
  test::ScratchDir dir("dialog-lists-" + test::scratch_name_of_test());
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  // Rows enough to scroll: many names, errors for Error Checking to list
  // and the commands that made them for the journal.
  (void)run(client, "range.setValues", R"({"range":"A1:B4","values":[["Item","Amount"],["Rent",900],["Food",300],["Rent",50]]})");
  for (int i = 1; i <= 40; ++i) {
    const std::string n = std::to_string(i);
    (void)run(client, "formulas.defineName",
              R"({"name":"Regional_total_)" + n + R"(","refersTo":"=Sheet1!$B$)" + std::to_string(i + 1) + R"("})");
    (void)run(client, "cell.set", R"({"cell":"D)" + n + R"(","input":"=1/0"})");
  }
  (void)run(client, "selection.set", R"({"range":"A1:B4"})");
  (void)ask(client, "ui.drawnTexts", core::json::parse(R"({"record":true})").value());
  // A small window, 480 by 300 points at either size.
  (void)ask(client, "ui.resize",
            core::json::parse(R"({"width":)" + std::to_string(480 * at.percent / 100) + R"(,"height":)" +
                              std::to_string(300 * at.percent / 100) + "}")
                .value());
  (void)ask(client, "command",
            core::json::parse(R"({"command":"view.interfaceScale","params":{"percent":)" + percent + "}}").value());
  (void)ask(client, "command",
            core::json::parse(std::string(R"({"command":"app.language.set","params":{"language":")") + at.language +
                              "\"}}")
                .value());
  (void)test::wait_glyphs_arrived(client);
  const std::string where = std::string(at.language) + " at " + percent + "%";
  // The dialogs, the tab they open on and whether the rows given make a list
  // of theirs scroll (the statistics are as long as they are: checked where
  // they scroll).
  struct Opened {
    const char* id;
    const char* tab;
    bool scrolls;
  };
  for (const Opened& o : {Opened{"recommendedCharts", "All Charts", true}, Opened{"nameManager", "", true},
                          Opened{"journal", "", true}, Opened{"errorChecking", "", true},
                          Opened{"statistics", "", false}}) {
    const char* id = o.id;
    JsonValue open = JsonValue::object();
    open.set("name", std::string(id));
    if (*o.tab != 0) open.set("tab", std::string(o.tab));
    ASSERT_TRUE(client.call("ui.dialog", open).ok()) << id;
    const JsonValue first = test::inspect_when_still(client, "the open dialog", test::open_dialog_layout);
    const std::vector<ScrollingList> lists = scrolling_lists(first);
    if (o.scrolls && lists.empty()) {
      ADD_FAILURE() << id << " in " << where << ": no list scrolled";
      keep_picture(client, std::string(id) + "-no-list-" + percent + "-" + at.language);
    }
    for (std::size_t i = 0; i < lists.size(); ++i) {
      const ScrollingList& l = lists[i];
      // Wheeled by a few notches at a time, near its right side, until it
      // stops at its end.
      JsonValue wheel = JsonValue::object();
      wheel.set("x", l.x + l.w - 5.0 * at.percent / 100);
      wheel.set("y", l.y + l.h / 2);
      wheel.set("dy", -48 * 4);
      JsonValue report;
      std::vector<ScrollingList> now;
      for (int turn = 0; turn < 60; ++turn) {
        (void)texts_of_screen(client, {});
        (void)ask(client, "ui.wheel", wheel);
        test::wait_input_handled(client);
        test::wait_frames(client, 2);
        report = ask(client, "ui.inspect");
        now = scrolling_lists(report);
        if (now.size() <= i || now[i].scroll >= now[i].max - 1) break;
      }
      ASSERT_GT(now.size(), i) << id << " in " << where << ": the list was no longer drawn";
      const ScrollingList& end = now[i];
      EXPECT_GE(end.scroll, end.max - 1) << id << " in " << where << ": the wheel left its list " << i + 1 << " of "
                                         << now.size() << " [" << end.x << "," << end.y << " " << end.w << "x"
                                         << end.h << "] at " << end.scroll
                                         << " of " << end.max << ", short of its end";
      std::vector<Drawn> drawn = drawn_in_dialog(report);
      for (Drawn& t : lines_of_screen(client, "Dialog: " + std::string(id))) drawn.push_back(std::move(t));
      const std::vector<std::string> found = past_the_foot(drawn, end);
      if (found.empty()) continue;
      std::string lines;
      for (const std::string& f : found) lines += "\n  " + f;
      ADD_FAILURE() << id << " in " << where << ", its list " << i + 1 << " scrolled to the end:" << lines;
      keep_picture(client, std::string(id) + "-list-end-" + percent + "-" + at.language);
    }
    (void)ask(client, "ui.dialog.cancel");
    (void)ask(client, "ui.message.dismiss");
  }
}

INSTANTIATE_TEST_SUITE_P(SmallWindow, ProgramDialogLists,
                         ::testing::Values(ListSweep{"en", 100}, ListSweep{"en", 200}, ListSweep{"de", 100},
                                           ListSweep{"de", 200}),
                         [](const ::testing::TestParamInfo<ListSweep>& info) {
                           return std::string(info.param.language) + std::to_string(info.param.percent);
                         });

}  // namespace dialog_overlaps
}  // namespace
}  // namespace tabloom::gui
