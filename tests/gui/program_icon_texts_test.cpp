// The real program under Xvfb in English, German, Japanese and Russian at
// the interface sizes of 100% and of 200%: no text is drawn over an icon.
// Every ribbon tab (the contextual ones too), every page of the File view,
// the status bar, the cell's, column header's, row header's and sheet tab's
// menus and every task pane are drawn while the program records where each text and each
// icon lay; a text whose line overlaps an icon of its screen by more than a
// pixel each way is a label over its own button's picture or a neighbour's,
// a menu row's text over its icon, or a caption under a pane's buttons.
// The ribbon's drop-down menus (Paste, Borders, Conditional Formatting,
// Insert, Delete, Format, AutoSum, Sort & Filter, Find & Select and the
// chart galleries) are opened too, and each of their entries lies inside
// its menu. In a narrow window with many long sheet names, no text is drawn
// over the sheet tab bar's buttons and no tab runs under them, wherever the
// tabs are scrolled to.
// Pictures of what fails are kept in icon-texts/ beside the test binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/i18n/translate.h"
#include "gui/ribbon/internal/ribbon_layout.h"
#include "gui/state/internal/file_view_state.h"
#include "gui/views/internal/view_registry.h"
#include "io/base64.h"
#include "language_sweeps.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {
namespace icon_texts {

using core::json::JsonValue;
using test::control_call;

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

std::optional<Box> box_of(const JsonValue* b) {
  if (b == nullptr || !b->is_object()) return std::nullopt;
  const auto num = [&](const char* k) { return b->find(k)->as_number().as_f64(); };
  return Box{num("x"), num("y"), num("w"), num("h")};
}

// How far two boxes lie over each other across and down (negative apart).
std::pair<double, double> overlap(const Box& a, const Box& b) {
  return {std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x), std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y)};
}

// One text and the icons its screen drew in the same frames.
struct TextOverIcon {
  std::string where, screen, text;
  int icon = 0;
  Box text_box, icon_box;
};

// The texts of a record that lie over an icon of their screen by more than
// a pixel across and down.
// Icons `covered` tells of are hidden under something drawn over them (a
// drop-down over the ribbon's body) and are passed over.
std::vector<TextOverIcon> texts_over_icons(const JsonValue& record, const std::string& where,
                                           const std::function<bool(int, const Box&)>& covered = nullptr) {
  std::vector<TextOverIcon> out;
  std::map<std::string, std::vector<std::pair<int, Box>>> icons;
  for (const JsonValue& i : record.find("icons")->items()) {
    const std::optional<Box> b = box_of(&i);
    const int icon = static_cast<int>(i.find("icon")->as_number().as_f64());
    if (b && covered && covered(icon, *b)) continue;
    if (b && b->w > 0 && b->h > 0)
      icons[i.find("screen")->as_string()].emplace_back(static_cast<int>(i.find("icon")->as_number().as_f64()), *b);
  }
  for (const JsonValue& t : record.find("texts")->items()) {
    std::optional<Box> b = box_of(t.find("box"));
    if (!b) b = box_of(t.find("line"));
    const std::string text = t.find("text")->as_string();
    // The letters an icon's own picture holds (the "B" of Bold) are the icon.
    if (t.find("inIcon") != nullptr) continue;
    if (!b || b->w <= 0 || b->h <= 0 || text.find_first_not_of(' ') == std::string::npos) continue;
    const std::string screen = t.find("screen")->as_string();
    for (const auto& [icon, ib] : icons[screen]) {
      const auto [across, down] = overlap(*b, ib);
      if (across > 1 && down > 1) out.push_back({where, screen, text, icon, *b, ib});
    }
  }
  return out;
}

constexpr int kParts = 2;

// A thing the sweep shows: its name, for the failures and the pictures,
// the steps that show it and the steps that put it away again.
struct Shown {
  std::string name;
  std::function<void()> show, leave;
  // What else holds while it shows, checked on the report of what was drawn.
  std::function<void(const JsonValue& report)> holds = nullptr;
  // The icons it covers, drawn by what lies under it.
  std::function<bool(int icon, const Box& box)> covers = nullptr;
};

std::optional<Box> rect_box(const JsonValue* r) {
  if (r == nullptr || !r->is_array() || r->items().size() != 4) return std::nullopt;
  const auto& a = r->items();
  return Box{a[0].as_number().as_f64(), a[1].as_number().as_f64(), a[2].as_number().as_f64(),
             a[3].as_number().as_f64()};
}

std::string box_text(const Box& b) {
  return "(" + std::to_string(static_cast<int>(b.x)) + ", " + std::to_string(static_cast<int>(b.y)) + ", " +
         std::to_string(static_cast<int>(b.w)) + " by " + std::to_string(static_cast<int>(b.h)) + ")";
}

bool inside(const Box& in, const Box& out, double slack = 1) {
  return in.x >= out.x - slack && in.y >= out.y - slack && in.x + in.w <= out.x + out.w + slack &&
         in.y + in.h <= out.y + out.h + slack;
}

// The ribbon's drop-down menus the sweep opens: the tab and the control.
constexpr std::pair<std::string_view, std::string_view> kRibbonMenus[] = {
    {"Home", "edit.paste"},
    {"Home", "home.borders"},
    {"Home", "picker:home.conditionalFormatting"},
    {"Home", "picker:home.insert"},
    {"Home", "picker:home.delete"},
    {"Home", "picker:home.format"},
    {"Home", "formulas.autoSum"},
    {"Home", "picker:home.sortFilter"},
    {"Home", "picker:home.findSelect"},
    {"Insert", "picker:insert.chart.column"},
    {"Insert", "picker:insert.chart.line"},
    {"Insert", "picker:insert.chart.pie"},
    {"Insert", "picker:insert.chart.scatter"},
    {"Insert", "picker:insert.chart.statistic"},
    {"Insert", "picker:insert.chart.hierarchy"},
};

// An entry of an open drop-down that does not lie inside one of them: its
// action, what is told of it, and whether it lies past the foot of a
// drop-down as tall as the window, which scrolls to show it.
struct EntryOutside {
  std::string action, told;
  bool below_a_scrolling_menu = false;
};

std::vector<EntryOutside> entries_outside_menus(const JsonValue& report, double window_height) {
  std::vector<EntryOutside> out;
  const JsonValue* ribbon = report.find("ribbon");
  std::vector<Box> menus;
  for (const JsonValue& m : ribbon->find("menus")->items())
    if (const std::optional<Box> b = rect_box(&m)) menus.push_back(*b);
  if (menus.empty()) return {{"", "no drop-down is open"}};
  for (const JsonValue& c : ribbon->find("controls")->items()) {
    const std::string kind = c.find("kind")->as_string();
    if (kind != "menuEntry" && kind != "galleryTile" && kind != "galleryItem") continue;
    const std::optional<Box> b = rect_box(c.find("rect"));
    if (!b || std::any_of(menus.begin(), menus.end(), [&](const Box& m) { return inside(*b, m); })) continue;
    const bool below = std::any_of(menus.begin(), menus.end(), [&](const Box& m) {
      return m.h >= window_height - 12 && b->x >= m.x - 1 && b->x + b->w <= m.x + m.w + 1 && b->y + b->h > m.y + m.h;
    });
    out.push_back({c.find("action")->as_string(),
                   "the entry " + c.find("action")->as_string() + " at " + box_text(*b) + " lies outside its menu at " +
                       box_text(menus.front()),
                   below});
  }
  return out;
}

class ProgramIconTexts : public ::testing::TestWithParam<test::LanguagePart> {
 protected:
  void SetUp() override {
    started_ = test::start_program(dir_);
    if (!started_.skip.empty()) GTEST_SKIP() << started_.skip;
    ASSERT_TRUE(started_.client) << started_.program->log();
    const JsonValue report = test::inspect_when_drawn(client());
    ASSERT_TRUE(report.find("grid") != nullptr && report.find("grid")->is_array()) << started_.program->log();
  }
  void TearDown() override {
    if (!started_.client || HasFatalFailure()) return;
    call("app.quit");
    EXPECT_EQ(started_.program->wait_exit(10000), std::optional<int>(0)) << started_.program->log();
  }
  mcp::ControlClient& client() { return *started_.client; }
  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return control_call(client(), method, params);
  }
  void settle() {
    test::wait_input_handled(client());
    test::wait_frames(client(), 2);
  }
  // What two frames drew once the last input has taken effect: the frames
  // before it, which may still show what was there, are let go.
  JsonValue look() {
    settle();
    (void)call("ui.drawnTexts");
    test::wait_frames(client(), 2);
    return call("ui.drawnTexts");
  }
  void click(double x, double y, bool right = false) {
    call("ui.click", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) +
                         (right ? R"(,"button":"right"})" : "}"));
  }
  void keep_picture(const std::filesystem::path& file) {
    const JsonValue r = call("ui.screenshot");
    const std::optional<std::string> png = io::decode_base64(r.find("base64")->as_string());
    if (png) std::ofstream(file, std::ios::binary | std::ios::trunc) << *png;
  }
  // What a contextual tab needs shown: the active cell in the table, the
  // chart selected, a header being edited.
  void show_context_of(std::string_view tab) {
    if (tab == "Table Design") call("selection.set", R"({"range":"E2"})");
    if (tab == "Chart Design") call("command", R"({"command":"insert.chart","params":{"range":"A1:B3","at":"K14"}})");
    if (tab == "Header & Footer") {
      call("ui.ribbon", R"({"tab":"Insert"})");
      call("ui.ribbon", R"({"click":"insert.headerFooter"})");
    }
    settle();
  }
  void leave_context_of(std::string_view tab) {
    if (tab == "Header & Footer") {
      call("ui.key", R"({"key":"Escape"})");
      call("command", R"({"command":"view.normal","params":{}})");
    }
    if (tab == "Chart Design") call("ui.cell.click", R"({"cell":"A1"})");
    call("selection.set", R"({"range":"A1"})");
    settle();
  }
  void open_tab_menu() {
    const JsonValue report = call("ui.inspect");
    const auto& rect = report.find("bottom")->find("tabs")->items()[0].find("rect")->items();
    click(rect[0].as_number().as_f64() + rect[2].as_number().as_f64() / 2,
          rect[1].as_number().as_f64() + rect[3].as_number().as_f64() / 2, true);
  }
  std::vector<Shown> everything();

  // The ribbon body's icons under the drop-down being shown.
  std::vector<std::pair<int, Box>> under_menu_;
  // The drop-downs whose control the ribbon's body did not draw.
  std::set<std::string> not_drawn_;

 private:
  test::ScratchDir dir_{std::string("icon-texts-") + test::scratch_name_of_test()};
  test::StartedProgram started_;
};

std::vector<Shown> ProgramIconTexts::everything() {
  std::vector<Shown> out;
  const auto escape = [this] { call("ui.key", R"({"key":"Escape"})"); };
  for (const std::string& tab : test::ribbon_tab_names()) {
    out.push_back({"the ribbon tab " + tab,
                   [this, tab] {
                     show_context_of(tab);
                     call("ui.ribbon", R"({"tab":")" + tab + R"("})");
                   },
                   [this, tab] {
                     leave_context_of(tab);
                     call("ui.ribbon", R"({"tab":"Home"})");
                   }});
  }
  for (std::size_t i = 0; i < kBackstagePageCount; ++i) {
    const std::string page(page_key(static_cast<BackstagePage>(i)));
    out.push_back({"the File view's page " + page,
                   [this, page] { call("command", R"({"command":"ui.backstage","params":{"page":")" + page + R"("}})"); },
                   escape});
  }
  // The status bar with a selection to sum, under the grid.
  out.push_back({"the status bar", [this] { call("selection.set", R"({"range":"A1:B3"})"); },
                 [this] { call("selection.set", R"({"range":"A1"})"); }});
  out.push_back({"the cell's menu",
                 [this] {
                   const std::optional<test::CellBox> a1 = test::cell_box(client(), "B2");
                   ASSERT_TRUE(a1.has_value());
                   click(a1->x + 10, a1->y + a1->h / 2, true);
                 },
                 escape});
  out.push_back({"the column header's menu",
                 [this] {
                   const std::optional<test::CellBox> a1 = test::cell_box(client(), "B1");
                   ASSERT_TRUE(a1.has_value());
                   click(a1->x + 10, a1->y - 8, true);
                 },
                 escape});
  out.push_back({"the row header's menu",
                 [this] {
                   const std::optional<test::CellBox> a1 = test::cell_box(client(), "A2");
                   ASSERT_TRUE(a1.has_value());
                   click(a1->x - 8, a1->y + a1->h / 2, true);
                 },
                 escape});
  out.push_back({"the sheet tab's menu", [this] { open_tab_menu(); }, escape});
  // The ribbon's drop-downs, opened where a person clicks: a split button's
  // arrow at its foot or right end, anywhere on a menu button.
  for (const auto& [tab, action] : kRibbonMenus) {
    const std::string t(tab), a(action);
    out.push_back({"the ribbon menu " + a,
                   [this, t, a] {
                     call("ui.ribbon", R"({"tab":")" + t + R"("})");
                     settle();
                     const auto control = [&](const JsonValue& report, std::string_view action) {
                       std::optional<Box> r;
                       for (const JsonValue& c : report.find("ribbon")->find("controls")->items())
                         if (!r && c.find("action")->as_string() == action) r = rect_box(c.find("rect"));
                       return r;
                     };
                     JsonValue report = call("ui.inspect");
                     std::optional<Box> r = control(report, a);
                     // A group narrowed to one button holds its controls in a
                     // drop-down of its own: the one that holds this control is opened.
                     std::vector<std::string> openers;
                     for (const JsonValue& c : report.find("ribbon")->find("controls")->items())
                       if (c.find("action")->as_string().starts_with("ribbonGroup:" + t + "/"))
                         openers.push_back(c.find("action")->as_string());
                     for (std::size_t k = 0; !r && k < openers.size(); ++k) {
                       const std::optional<Box> g = control(report, openers[k]);
                       if (!g) continue;
                       click(g->x + g->w / 2, g->y + g->h / 2);
                       settle();
                       const JsonValue opened = call("ui.inspect");
                       r = control(opened, a);
                       if (!r) {
                         call("ui.key", R"({"key":"Escape"})");
                         settle();
                       }
                     }
                     if (!r) {
                       not_drawn_.insert(a);
                       return;
                     }
                     // The icons drawn so far, which the drop-down will cover.
                     under_menu_.clear();
                     const JsonValue body = look();
                     for (const JsonValue& i : body.find("icons")->items())
                       if (const std::optional<Box> b = box_of(&i))
                         under_menu_.emplace_back(static_cast<int>(i.find("icon")->as_number().as_f64()), *b);
                     const double z = GetParam().percent / 100.0;
                     click(r->x + r->w - 3 * z, r->y + r->h - 3 * z);
                   },
                   [this] {
                     // The drop-down, and the group's one it may lie in.
                     call("ui.key", R"({"key":"Escape"})");
                     settle();
                     call("ui.key", R"({"key":"Escape"})");
                     settle();
                     call("ui.ribbon", R"({"tab":"Home"})");
                   },
                   [this, a](const JsonValue& report) {
                     if (not_drawn_.contains(a)) return;
                     constexpr double kWindowHeight = 900;
                     std::vector<EntryOutside> outside = entries_outside_menus(report, kWindowHeight);
                     // A drop-down as tall as the window scrolls: wheeled to its
                     // end, the entries below its foot show inside it.
                     std::set<std::string> below;
                     for (const EntryOutside& e : outside)
                       if (e.below_a_scrolling_menu) below.insert(e.action);
                     if (!below.empty()) {
                       const std::optional<Box> m = rect_box(&report.find("ribbon")->find("menus")->items().front());
                       for (int turn = 0; turn < 12; ++turn)
                         call("ui.wheel", R"({"x":)" + std::to_string(m->x + m->w / 2) + R"(,"y":)" +
                                              std::to_string(m->y + m->h / 2) + R"(,"dy":-192})");
                       settle();
                       std::vector<EntryOutside> still = entries_outside_menus(call("ui.inspect"), kWindowHeight);
                       std::erase_if(outside, [&](const EntryOutside& e) {
                         return below.contains(e.action) &&
                                std::none_of(still.begin(), still.end(),
                                             [&](const EntryOutside& s2) { return s2.action == e.action; });
                       });
                     }
                     for (const EntryOutside& e : outside) ADD_FAILURE() << a << ": " << e.told;
                   },
                   [this](int icon, const Box& b) {
                     return std::any_of(under_menu_.begin(), under_menu_.end(), [&](const auto& u) {
                       return u.first == icon && std::abs(u.second.x - b.x) < 0.5 && std::abs(u.second.y - b.y) < 0.5 &&
                              std::abs(u.second.w - b.w) < 0.5 && std::abs(u.second.h - b.h) < 0.5;
                     });
                   }});
  }
  // Every task pane, with its icon buttons, beside the grid.
  for (const ViewRow& row : view_registry()) {
    if (row.kind != ViewKind::Pane) continue;
    const std::string id(row.id);
    out.push_back({"the pane " + id, [this, id] { call("ui.dialog", R"({"name":")" + id + R"("})"); },
                   [this] { call("ui.key", R"({"key":"Escape"})"); }});
  }
  return out;
}

TEST_P(ProgramIconTexts, NoTextIsDrawnOverAnIcon) {
  const test::LanguagePart at = GetParam();
  const std::string code(i18n::code(at.language));
  const std::string percent = std::to_string(at.percent);
  if (at.language == i18n::Language::ja && !east_asian_font(code)) GTEST_SKIP() << "no font for " << code;
  const std::filesystem::path pictures = std::filesystem::path(YXO_BINARY_DIR) / "icon-texts";
  std::filesystem::create_directories(pictures);
  call("ui.resize", R"({"width":1440,"height":900})");
  call("command", R"({"command":"app.language.set","params":{"language":")" + code + R"("}})");
  call("command", R"({"command":"view.interfaceScale","params":{"percent":)" + percent + "}}");
  call("engine.execute", R"({"command":"range.setValues","params":{"range":"A1:B3","values":[["Fruit","Qty"],["Apple",3],["Pear",5]]}})");
  call("engine.execute",
       R"({"command":"range.setValues","params":{"range":"E1:F3","values":[["Item","Count"],["a",1],["b",2]]}})");
  call("engine.execute", R"({"command":"insert.table","params":{"range":"E1:F3"}})");
  call("engine.execute", R"({"command":"home.insertSheet","params":{}})");
  call("engine.execute", R"({"command":"sheet.activate","params":{"sheet":"Sheet1"}})");
  call("selection.set", R"({"range":"A1"})");
  call("ui.drawnTexts", R"({"record":true})");
  ASSERT_FALSE(test::wait_glyphs_arrived(client()).is_null()) << code << ": the glyphs never arrived";
  std::vector<Shown> all = everything();
  ASSERT_GT(all.size(), 20u);
  std::size_t icons_seen = 0, texts_seen = 0;
  std::set<std::string> faults;
  for (const Shown& s : test::sweep_part(all, at.part, kParts)) {
    s.show();
    if (HasFatalFailure()) return;
    const JsonValue record = look();
    if (s.holds) {
      SCOPED_TRACE(code + " " + percent + "%, " + s.name);
      s.holds(call("ui.inspect"));
    }
    icons_seen += record.find("icons")->items().size();
    texts_seen += record.find("texts")->items().size();
    if (s.name.starts_with("the pane ")) {
      const auto& texts = record.find("texts")->items();
      EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                              [](const JsonValue& t) { return t.find("screen")->as_string().starts_with("Pane: "); }))
          << code << " " << percent << "%, " << s.name << " drew nothing";
    }
    const std::vector<TextOverIcon> found = texts_over_icons(record, s.name, s.covers);
    if (!found.empty()) {
      std::string file = code + "-" + percent + "-" + s.name + ".png";
      std::replace(file.begin(), file.end(), ' ', '-');
      std::replace(file.begin(), file.end(), '/', '-');
      keep_picture(pictures / file);
    }
    for (const TextOverIcon& f : found) {
      const auto [across, down] = overlap(f.text_box, f.icon_box);
      const std::string told = f.where + ": \u201c" + f.screen + "\u201d draws \u201c" + f.text + "\u201d at (" +
                               std::to_string(static_cast<int>(f.text_box.x)) + ", " +
                               std::to_string(static_cast<int>(f.text_box.y)) + ", " +
                               std::to_string(static_cast<int>(f.text_box.w)) + " by " +
                               std::to_string(static_cast<int>(f.text_box.h)) + ") over the icon " +
                               std::to_string(f.icon) + " at (" + std::to_string(static_cast<int>(f.icon_box.x)) +
                               ", " + std::to_string(static_cast<int>(f.icon_box.y)) + ", " +
                               std::to_string(static_cast<int>(f.icon_box.w)) + " by " +
                               std::to_string(static_cast<int>(f.icon_box.h)) + "), " +
                               std::to_string(static_cast<int>(across)) + " by " +
                               std::to_string(static_cast<int>(down)) + " px";
      if (faults.insert(told).second) ADD_FAILURE() << code << " " << percent << "%, " << told;
    }
    s.leave();
    settle();
  }
  // Every drop-down was opened from the ribbon's body or a group's drop-down.
  std::string missing;
  for (const std::string& a : not_drawn_) missing += " " + a;
  EXPECT_TRUE(not_drawn_.empty()) << code << " " << percent << "%: the ribbon drew no control for" << missing;
  // The record saw the screens it looks at: their icons and texts.
  EXPECT_GT(icons_seen, 20u);
  EXPECT_GT(texts_seen, 20u);
}

// The sheet tab bar in a narrow window with many long sheet names, its
// tabs at the start, scrolled to the last sheet and to one between.
class ProgramTabBarButtons : public ProgramIconTexts {};

TEST_P(ProgramTabBarButtons, NoTextOrTabIsDrawnOverTheTabBarsButtons) {
  const test::LanguagePart at = GetParam();
  const std::string code(i18n::code(at.language));
  const std::string percent = std::to_string(at.percent);
  if (at.language == i18n::Language::ja && !east_asian_font(code)) GTEST_SKIP() << "no font for " << code;
  // Narrow, 700 points wide, and tall enough at either size for the grid.
  const int kWidth = 700 * at.percent / 100, kHeight = 480 * at.percent / 100;
  call("ui.resize", R"({"width":)" + std::to_string(kWidth) + R"(,"height":)" + std::to_string(kHeight) + "}");
  call("command", R"({"command":"app.language.set","params":{"language":")" + code + R"("}})");
  call("command", R"({"command":"view.interfaceScale","params":{"percent":)" + percent + "}}");
  constexpr int kSheets = 12;
  for (int i = 2; i <= kSheets; ++i) {
    call("engine.execute", R"({"command":"home.insertSheet","params":{}})");
    // Names near the longest a sheet may have.
    call("engine.execute", R"({"command":"sheet.rename","params":{"name":"Quarterly figures, region )" +
                               std::to_string(i) + R"("}})");
  }
  call("ui.drawnTexts", R"({"record":true})");
  ASSERT_FALSE(test::wait_glyphs_arrived(client()).is_null()) << code << ": the glyphs never arrived";
  const std::filesystem::path pictures = std::filesystem::path(YXO_BINARY_DIR) / "icon-texts";
  std::filesystem::create_directories(pictures);
  std::set<std::string> faults;
  int looked = 0;
  for (const std::string& sheet : {std::string("Sheet1"), std::string("Quarterly figures, region 7"),
                                  std::string("Quarterly figures, region 12")}) {
    call("engine.execute", R"({"command":"sheet.activate","params":{"sheet":")" + sheet + R"("}})");
    const JsonValue record = look();
    const JsonValue report = call("ui.inspect");
    const JsonValue* bottom = report.find("bottom");
    ASSERT_NE(bottom, nullptr);
    const std::optional<Box> strip = rect_box(bottom->find("tabStrip"));
    ASSERT_TRUE(strip.has_value()) << "the tab bar told of no strip";
    std::vector<std::pair<std::string, Box>> buttons;
    for (const JsonValue& b : bottom->find("tabButtons")->items())
      if (const std::optional<Box> r = rect_box(b.find("rect"))) buttons.emplace_back(b.find("button")->as_string(), *r);
    ASSERT_EQ(buttons.size(), 4u) << "the tab bar told of its four buttons";
    std::vector<std::string> found;
    const Box window{0, 0, static_cast<double>(kWidth), static_cast<double>(kHeight)};
    for (const auto& [name, b] : buttons) {
      if (!inside(b, window, 0)) found.push_back("the button " + name + " at " + box_text(b) + " passes the window's edge");
      // A tab shows only inside the strip: what of it shows must not lie under a button.
      const auto [sa, sd] = overlap(*strip, b);
      if (sa > 1 && sd > 1) found.push_back("the tab strip at " + box_text(*strip) + " runs under the button " + name);
      for (const JsonValue& t : bottom->find("tabs")->items()) {
        const std::optional<Box> r = rect_box(t.find("rect"));
        if (!r) continue;
        const double left = std::max(r->x, strip->x), right = std::min(r->x + r->w, strip->x + strip->w);
        if (right <= left) continue;
        const Box shown{left, r->y, right - left, r->h};
        const auto [across, down] = overlap(shown, b);
        if (across > 1 && down > 1)
          found.push_back("the tab \u201c" + t.find("name")->as_string() + "\u201d shows at " + box_text(shown) +
                          " under the button " + name);
      }
    }
    // The buttons' own icons, and every text the frames drew: a tab's name
    // shows only as far as it lies inside the strip.
    std::vector<std::pair<std::string, Box>> tabs;
    for (const JsonValue& t : bottom->find("tabs")->items())
      if (const std::optional<Box> r = rect_box(t.find("rect"))) tabs.emplace_back(t.find("name")->as_string(), *r);
    for (const JsonValue& i : record.find("icons")->items()) {
      const std::optional<Box> ib = box_of(&i);
      if (!ib || std::none_of(buttons.begin(), buttons.end(), [&](const auto& b) {
            const auto [across, down] = overlap(*ib, b.second);
            return across > 0 && down > 0;
          }))
        continue;
      for (const JsonValue& t : record.find("texts")->items()) {
        std::optional<Box> tb = box_of(t.find("box"));
        if (!tb) tb = box_of(t.find("line"));
        if (!tb || t.find("inIcon") != nullptr || tb->w <= 0) continue;
        const std::string& text = t.find("text")->as_string();
        const bool tab_name = std::any_of(tabs.begin(), tabs.end(), [&](const auto& tab) {
          return tab.first == text && inside(Box{tb->x + tb->w / 2, tb->y + tb->h / 2, 0, 0}, tab.second, 0);
        });
        if (tab_name) {
          const double left = std::max(tb->x, strip->x);
          tb->w = std::min(tb->x + tb->w, strip->x + strip->w) - left;
          tb->x = left;
          if (tb->w <= 0) continue;  // scrolled out of the strip
        }
        const auto [across, down] = overlap(*tb, *ib);
        if (across > 1 && down > 1)
          found.push_back("\u201c" + t.find("text")->as_string() + "\u201d at " + box_text(*tb) +
                          " is drawn over the button's icon " + std::to_string(static_cast<int>(
                                                                     i.find("icon")->as_number().as_f64())) +
                          " at " + box_text(*ib));
      }
    }
    ++looked;
    if (found.empty()) continue;
    std::string file = code + "-" + percent + "-tab-bar-at-" + sheet + ".png";
    std::replace(file.begin(), file.end(), ' ', '-');
    keep_picture(pictures / file);
    for (const std::string& f : found)
      if (faults.insert(f).second) ADD_FAILURE() << code << " " << percent << "%, with " << sheet << " active: " << f;
  }
  EXPECT_EQ(looked, 3);
}

INSTANTIATE_TEST_SUITE_P(EveryLanguageAndSize, ProgramTabBarButtons,
                         ::testing::ValuesIn(test::language_parts({i18n::Language::en, i18n::Language::de,
                                                                   i18n::Language::ja, i18n::Language::ru},
                                                                  1)),
                         test::language_part_name);

INSTANTIATE_TEST_SUITE_P(EveryLanguageAndSize, ProgramIconTexts, ::testing::ValuesIn(test::language_parts({i18n::Language::en, i18n::Language::de,
                                                                  i18n::Language::ja, i18n::Language::ru},
                                                                 kParts)),
                         test::language_part_name);

}  // namespace icon_texts
}  // namespace
}  // namespace tabloom::gui
