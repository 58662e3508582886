// The ribbon and the title bar as assistive technology is told of them, in
// the real program under Xvfb: the group nodes, the entries of a title-bar
// drop-down opened by a real click (a menu under its opener, each entry a
// menu item named as drawn), and a ribbon tab chosen by a real click said
// aloud, in English and in German.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "gui/i18n/translate.h"
#include "mcp/control_client.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

std::string ra_text(const JsonValue& v, std::string_view key) {
  const JsonValue* m = v.is_object() ? v.find(key) : nullptr;
  return m != nullptr && m->is_string() ? m->as_string() : std::string();
}

struct RaBox {
  float x = 0, y = 0, w = 0, h = 0;
};
RaBox ra_box(const JsonValue& rect) {
  const auto& a = rect.items();
  const auto at = [&](std::size_t i) { return static_cast<float>(a[i].as_number().as_f64()); };
  return a.size() == 4 ? RaBox{at(0), at(1), at(2), at(3)} : RaBox{};
}

bool ra_state(const JsonValue& node, std::string_view state) {
  const JsonValue* s = node.find("states");
  if (s == nullptr || !s->is_array()) return false;
  return std::any_of(s->items().begin(), s->items().end(),
                     [&](const JsonValue& one) { return one.is_string() && one.as_string() == state; });
}

class ProgramRibbonAccess : public test::ProgramFixture {
 protected:
  ProgramRibbonAccess() : ProgramFixture("ribbon-access-") {}

  JsonValue ra_report() {
    test::wait_input_handled(client());
    JsonValue r;
    for (int i = 0; i < 4; ++i) r = test::control_call(client(), "ui.inspect");
    return r;
  }
  std::vector<JsonValue> ra_nodes(const JsonValue& report) {
    const JsonValue* a = report.find("accessibility");
    const JsonValue* nodes = a != nullptr ? a->find("nodes") : nullptr;
    return nodes != nullptr && nodes->is_array() ? nodes->items() : std::vector<JsonValue>{};
  }
  std::optional<JsonValue> ra_node(const JsonValue& report, std::string_view id) {
    for (const JsonValue& n : ra_nodes(report)) {
      if (ra_text(n, "id") == id) return n;
    }
    return std::nullopt;
  }
  std::vector<std::string> ra_announced(const JsonValue& report) {
    std::vector<std::string> out;
    const JsonValue* a = report.find("accessibility");
    const JsonValue* said = a != nullptr ? a->find("announcements") : nullptr;
    if (said == nullptr || !said->is_array()) return out;
    for (const JsonValue& s : said->items())
      if (s.is_string()) out.push_back(s.as_string());
    return out;
  }
  // A real click at the middle of a rectangle [x, y, w, h].
  void ra_click(const JsonValue& rect) {
    const RaBox b = ra_box(rect);
    JsonValue p = JsonValue::object();
    p.set("x", static_cast<double>(b.x + b.w / 2));
    p.set("y", static_cast<double>(b.y + b.h / 2));
    (void)client().call("ui.click", p);
  }
  // Clicks a title-bar control until the drop-down it opens is a menu node
  // (a click landing in a busy frame may be lost); the report after it.
  JsonValue ra_open_title_menu(std::string_view opener) {
    JsonValue r = ra_report();
    const std::string menu = "title-menu:" + std::string(opener);
    for (int attempt = 0; attempt < 3 && !ra_node(r, menu); ++attempt) {
      const std::optional<JsonValue> button = ra_node(r, "ribbon:" + std::string(opener));
      if (!button) break;
      ra_click(*button->find("rect"));
      r = ra_report();
    }
    EXPECT_TRUE(ra_node(r, menu)) << opener;
    return r;
  }
  JsonValue ra_tab_rect(const JsonValue& report, std::string_view caption) {
    for (const JsonValue& t : report.find("ribbon")->find("tabs")->items()) {
      if (ra_text(t, "caption") == caption) return *t.find("rect");
    }
    ADD_FAILURE() << "no tab " << caption;
    return JsonValue::array();
  }
  // Clicks the tab until the report shows it chosen (a click landing in a
  // busy frame may be lost); the report after it.
  JsonValue ra_choose_tab(std::string_view caption) {
    JsonValue r = ra_report();
    for (int attempt = 0; attempt < 3 && ra_text(*r.find("ribbon"), "tab") != caption; ++attempt) {
      ra_click(ra_tab_rect(r, caption));
      r = ra_report();
    }
    EXPECT_EQ(ra_text(*r.find("ribbon"), "tab"), caption);
    return r;
  }
};

TEST_F(ProgramRibbonAccess, GroupsTitleBarEntriesAndTabChangesInEnglishAndGerman) {
  if (!started()) return;
  JsonValue r = ra_report();
  // The groups: the tab strip, the title bar, the sheet tabs.
  for (const auto& [id, name] : {std::pair{"ribbon-tabs", "Ribbon"}, {"title-bar", "Title bar"}, {"sheet-tabs", "Sheet tabs"}}) {
    const std::optional<JsonValue> group = ra_node(r, id);
    ASSERT_TRUE(group) << id;
    EXPECT_EQ(ra_text(*group, "name"), name);
  }
  EXPECT_EQ(ra_text(*ra_node(r, "ribbon-tabs"), "role"), "pageTabList");
  // The More commands drop-down, opened by a click: a menu under the title
  // bar holding its entries, its opener expanded.
  const std::optional<JsonValue> more = ra_node(r, "ribbon:title.more");
  ASSERT_TRUE(more);
  EXPECT_TRUE(ra_state(*more, "collapsed")) << core::json::to_string(*more);
  r = ra_open_title_menu("title.more");
  const std::optional<JsonValue> menu = ra_node(r, "title-menu:title.more");
  ASSERT_TRUE(menu);
  EXPECT_EQ(ra_text(*menu, "role"), "menu");
  EXPECT_EQ(ra_text(*menu, "parent"), "title-bar");
  EXPECT_EQ(ra_text(*menu, "name"), "More commands");
  EXPECT_TRUE(ra_state(*ra_node(r, "ribbon:title.more"), "expanded"));
  // Each entry a menu item named as drawn, top to bottom below the opener,
  // inside the menu's extent; the bar's other controls are still there.
  const RaBox opener = ra_box(*more->find("rect")), extent = ra_box(*menu->find("rect"));
  std::vector<std::string> entries;
  float last_top = opener.y;
  for (const JsonValue& n : ra_nodes(r)) {
    if (ra_text(n, "parent") != "title-menu:title.more") continue;
    EXPECT_EQ(ra_text(n, "role"), "menuItem") << ra_text(n, "name");
    const RaBox b = ra_box(*n.find("rect"));
    EXPECT_GT(b.y, last_top) << ra_text(n, "name");
    EXPECT_GE(b.y, opener.y + opener.h - 4) << ra_text(n, "name");
    EXPECT_TRUE(b.x >= extent.x && b.y >= extent.y && b.x + b.w <= extent.x + extent.w + 0.5f &&
                b.y + b.h <= extent.y + extent.h + 0.5f)
        << ra_text(n, "name");
    last_top = b.y;
    entries.push_back(ra_text(n, "name"));
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"New Workbook", "Open\xE2\x80\xA6", "Save As\xE2\x80\xA6", "Sort A to Z",
                                               "Calculate Now", "Print\xE2\x80\xA6"}));
  for (const char* id : {"ribbon:title.share", "ribbon:view.darkMode", "ribbon:dialog:commandSearch"}) {
    const std::optional<JsonValue> n = ra_node(r, id);
    ASSERT_TRUE(n) << id;
    EXPECT_EQ(ra_text(*n, "parent"), "title-bar") << id;
  }
  // A second click on the opener closes it.
  ra_click(*more->find("rect"));
  r = ra_report();
  // Under load the frame that closes it may come after the report.
  for (int i = 0; i < 60 && ra_node(r, "title-menu:title.more"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    r = ra_report();
  }
  EXPECT_FALSE(ra_node(r, "title-menu:title.more"));
  EXPECT_TRUE(ra_state(*ra_node(r, "ribbon:title.more"), "collapsed"));

  // A tab chosen by a click is said aloud once; a click on it again
  // collapses the ribbon and says nothing.
  r = ra_choose_tab("Insert");
  std::vector<std::string> said = ra_announced(r);
  EXPECT_EQ(std::count(said.begin(), said.end(), "Insert tab"), 1) << ::testing::PrintToString(said);
  ra_click(ra_tab_rect(r, "Insert"));
  r = ra_report();
  EXPECT_TRUE(r.find("ribbon")->find("collapsed")->as_bool());
  EXPECT_EQ(ra_announced(r), said);

  // In German the groups, the entries and the announcement take the
  // catalogue's texts; opening the collapsed ribbon on another tab says it.
  (void)test::control_call(client(), "command", R"({"command":"app.language.set","params":{"language":"de"}})");
  r = ra_choose_tab("Data");
  const i18n::Language de = i18n::Language::de;
  for (const char* name : {"Ribbon", "Title bar", "Sheet tabs"}) EXPECT_NE(i18n::translate(de, name), name);
  EXPECT_EQ(ra_text(*ra_node(r, "ribbon-tabs"), "name"), i18n::translate(de, "Ribbon"));
  EXPECT_EQ(ra_text(*ra_node(r, "title-bar"), "name"), i18n::translate(de, "Title bar"));
  EXPECT_EQ(ra_text(*ra_node(r, "sheet-tabs"), "name"), i18n::translate(de, "Sheet tabs"));
  const std::string wanted =
      i18n::translate_with_args(de, "{tab} tab", {{"tab", std::string(i18n::translate(de, "Data"))}});
  EXPECT_NE(wanted, "Data tab");
  said = ra_announced(r);
  EXPECT_EQ(std::count(said.begin(), said.end(), wanted), 1) << ::testing::PrintToString(said);
  r = ra_open_title_menu("title.more");
  const std::optional<JsonValue> menu_de = ra_node(r, "title-menu:title.more");
  ASSERT_TRUE(menu_de);
  EXPECT_EQ(ra_text(*menu_de, "name"), i18n::translate(de, "More commands"));
  const std::optional<JsonValue> first = ra_node(r, "ribbon:title.more/file.new");
  ASSERT_TRUE(first);
  EXPECT_EQ(ra_text(*first, "name"), i18n::translate(de, "New Workbook"));
  EXPECT_NE(ra_text(*first, "name"), "New Workbook");
}

}  // namespace
}  // namespace tabloom::gui
