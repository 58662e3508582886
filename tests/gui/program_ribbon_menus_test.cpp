// Drop-downs and groups of the ribbon in the real program under Xvfb, each
// entry clicked where it is drawn: Chart Design's Add Chart Element entries
// (legend places, data labels, the data table with and without its legend
// keys, gridlines, error bars) and Change Chart Type's twelve types, each
// checked against the journal, the chart the engine keeps and what the chart
// draws; More Functions' nine sub-menus listing their catalogue categories;
// function names in the interface's formula language; the Page Layout tab's
// Sheet Options headed "Gridlines" and "Headings" over their View and Print
// boxes, Sheet Right-to-Left lit while the sheet runs right to left, the
// Themes menu's accents and the Size menu's papers, Print Titles opening its
// form; the font boxes' widths at 100 % and 150 %. Screenshots stay
// in the build folder (gui-ribbon-menus-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/json.h"
#include "engine/themes.h"
#include "gui/i18n/function_words.h"
#include "image_fixtures.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

struct MenuBox {
  float x = 0, y = 0, w = 0, h = 0;
  bool found = false;
  bool checked = false;
  bool contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

MenuBox menu_box_of(const JsonValue& rect) {
  const auto& a = rect.items();
  return MenuBox{static_cast<float>(a[0].as_number().as_f64()), static_cast<float>(a[1].as_number().as_f64()),
                 static_cast<float>(a[2].as_number().as_f64()), static_cast<float>(a[3].as_number().as_f64()), true};
}

// The report once injected input is handled and two more frames are drawn.
JsonValue menus_settled(mcp::ControlClient& c) {
  test::wait_input_handled(c);
  test::wait_frames(c, 2);
  return test::control_call(c, "ui.inspect");
}

// The drawn ribbon control running `action` (the first one drawn).
MenuBox menus_control(const JsonValue& report, std::string_view action) {
  for (const JsonValue& ctl : report.find("ribbon")->find("controls")->items()) {
    if (ctl.find("action")->as_string() != action) continue;
    MenuBox b = menu_box_of(*ctl.find("rect"));
    b.checked = ctl.find("checked")->as_bool();
    return b;
  }
  return {};
}

std::vector<std::pair<std::string, MenuBox>> menus_controls_starting(const JsonValue& report, std::string_view prefix) {
  std::vector<std::pair<std::string, MenuBox>> out;
  for (const JsonValue& ctl : report.find("ribbon")->find("controls")->items()) {
    const std::string& action = ctl.find("action")->as_string();
    if (action.starts_with(prefix)) out.emplace_back(action, menu_box_of(*ctl.find("rect")));
  }
  return out;
}

void menus_click(mcp::ControlClient& c, const MenuBox& b) {
  test::control_call(c, "ui.click", R"({"x":)" + std::to_string(b.x + b.w / 2) + R"(,"y":)" +
                                        std::to_string(b.y + b.h / 2) + "}");
}

// The journal's last entry as "command {params}".
std::string menus_last_journal(mcp::ControlClient& c) {
  const JsonValue j = test::control_call(c, "engine.journal");
  if (!j.is_array() || j.items().empty()) return {};
  const JsonValue& e = j.items().back();
  return e.find("command")->as_string() + " " + core::json::to_string(*e.find("params"));
}

// The first chart of the active sheet as the engine describes it.
JsonValue menus_chart(mcp::ControlClient& c) {
  const JsonValue doc = test::control_call(c, "engine.execute", R"({"command":"document.inspect","params":{}})");
  const JsonValue* result = doc.find("result") != nullptr ? doc.find("result") : &doc;
  for (const JsonValue& sheet : result->find("sheets")->items()) {
    const JsonValue* charts = sheet.find("charts");
    if (charts != nullptr && charts->is_array() && !charts->items().empty()) return charts->items().front();
  }
  return JsonValue();
}

// What the grid drew inside `area` (shapes whose box lies within it).
std::vector<JsonValue> menus_drawn_in(mcp::ControlClient& c, const MenuBox& area) {
  const JsonValue r = test::control_call(c, "ui.inspect", R"({"range":"A1:P30"})");
  std::vector<JsonValue> out;
  const JsonValue* list = r.find("sheetView") != nullptr ? r.find("sheetView")->find("displayList") : nullptr;
  if (list == nullptr || !list->is_array()) return out;
  for (const JsonValue& s : list->items()) {
    const MenuBox b = menu_box_of(*s.find("rect"));
    if (b.x >= area.x - 1 && b.y >= area.y - 1 && b.x + b.w <= area.x + area.w + 1 && b.y + b.h <= area.y + area.h + 1)
      out.push_back(s);
  }
  return out;
}

std::vector<JsonValue> menus_texts(const std::vector<JsonValue>& shapes, std::string_view text) {
  std::vector<JsonValue> out;
  for (const JsonValue& s : shapes) {
    const JsonValue* t = s.find("text");
    if (t != nullptr && t->is_string() && t->as_string() == text) out.push_back(s);
  }
  return out;
}

std::array<int, 3> menus_rgb(const JsonValue& shape) {
  const auto& c = shape.find("color")->items();
  return {static_cast<int>(c[0].as_number().as_f64()), static_cast<int>(c[1].as_number().as_f64()),
          static_cast<int>(c[2].as_number().as_f64())};
}

bool menus_is_grey(const std::array<int, 3>& c) { return c[0] == c[1] && c[1] == c[2]; }

// The filled rectangles in a colour (not grey or white) at least `min_side`
// on both sides, by colour: the columns of each series.
std::map<std::array<int, 3>, std::vector<MenuBox>> menus_coloured_rects(const std::vector<JsonValue>& shapes,
                                                                         float min_side, float max_side = 1e9f) {
  std::map<std::array<int, 3>, std::vector<MenuBox>> out;
  for (const JsonValue& s : shapes) {
    if (s.find("kind")->as_string() != "rect") continue;
    const std::array<int, 3> rgb = menus_rgb(s);
    if (menus_is_grey(rgb)) continue;
    const MenuBox b = menu_box_of(*s.find("rect"));
    if (b.w < min_side || b.h < min_side || b.w > max_side || b.h > max_side) continue;
    out[rgb].push_back(b);
  }
  return out;
}

std::size_t menus_count_lines(const std::vector<JsonValue>& shapes, std::optional<std::array<int, 3>> colour = {}) {
  std::size_t n = 0;
  for (const JsonValue& s : shapes) {
    if (s.find("kind")->as_string() != "line") continue;
    if (!colour || menus_rgb(s) == *colour) ++n;
  }
  return n;
}

class ProgramRibbonMenus : public test::ProgramFixture {
 protected:
  ProgramRibbonMenus() : ProgramFixture("program-ribbon-menus-") {}

  // Opens the drop-down of the drawn control `opener` and clicks its entry
  // `entry` where it is drawn; the failure named, empty when both were found.
  std::string pick(std::string_view opener, std::string_view entry) {
    mcp::ControlClient& c = client();
    JsonValue report = menus_settled(c);
    if (report.find("ribbon")->find("openMenu")->is_null()) {
      const MenuBox button = menus_control(report, opener);
      if (!button.found) return "no control " + std::string(opener);
      menus_click(c, button);
      report = menus_settled(c);
    }
    const MenuBox at = menus_control(report, entry);
    if (!at.found) return "no entry " + std::string(entry) + " in the open drop-down";
    menus_click(c, at);
    report = menus_settled(c);
    if (!report.find("ribbon")->find("openMenu")->is_null()) return "the drop-down stayed open";
    return {};
  }

  // Values whose labels no axis tick repeats, a column chart of them at E2
  // (420 × 300 points), selected by a click on it and the Chart Design tab
  // shown; the chart's box on the screen.
  MenuBox selected_chart() {
    mcp::ControlClient& c = client();
    test::control_call(c, "engine.execute",
                       R"({"command":"range.setValues","params":{"range":"A1:C4","values":[["","North","South"],)"
                       R"(["Q1",13,9],["Q2",27,33],["Q3",41,22]]}})");
    test::control_call(c, "engine.execute",
                       R"({"command":"insert.chart","params":{"range":"A1:C4","type":"column","at":"E2","width":420,"height":300}})");
    const test::CellBox e2 = test::cell_box(c, "E2").value_or(test::CellBox{});
    const float zoom = static_cast<float>(
        test::control_call(c, "ui.inspect").find("sheetView")->find("viewport")->find("zoom")->as_number().as_f64());
    test::control_call(c, "ui.click", R"({"x":)" + std::to_string(e2.x + 200 * zoom) + R"(,"y":)" +
                                          std::to_string(e2.y + 20 * zoom) + "}");
    JsonValue report = menus_settled(c);
    EXPECT_FALSE(report.find("selectedChart")->is_null()) << "a click on the chart selects it";
    test::control_call(c, "ui.ribbon", R"({"tab":"Chart Design"})");
    report = menus_settled(c);
    EXPECT_EQ(report.find("ribbon")->find("body")->as_string(), "Chart Design");
    return MenuBox{e2.x, e2.y, 420 * zoom, 300 * zoom, true};
  }
};

TEST_F(ProgramRibbonMenus, AddChartElementEntriesChangeWhatTheChartDraws) {
  if (!started()) return;
  mcp::ControlClient& c = client();
  const MenuBox chart = selected_chart();
  ASSERT_FALSE(HasFailure());
  const std::string id = core::json::to_string(*menus_chart(c).find("id"));
  auto chart_set = [&](std::string_view members) { return "chart.set {\"chart\":" + id + "," + std::string(members) + "}"; };

  // The drop-down lists the fourteen entries in this order, a separator after the legends.
  {
    JsonValue report = menus_settled(c);
    menus_click(c, menus_control(report, "picker:chart.addElement"));
    report = menus_settled(c);
    std::vector<std::pair<float, std::string>> entries;
    for (const auto& [action, box] : menus_controls_starting(report, "chart.")) {
      if (action.starts_with("chart.set:") || action.starts_with("chart.addElement:")) entries.emplace_back(box.y, action);
    }
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> order;
    for (const auto& e : entries) order.push_back(e.second);
    EXPECT_EQ(order, (std::vector<std::string>{
                         "chart.set:legendBottom", "chart.set:legendRight", "chart.set:legendTop", "chart.set:legendNone",
                         "chart.set:dataLabelsOn", "chart.set:dataLabelsOff", "chart.set:dataTableKeys",
                         "chart.set:dataTableNoKeys", "chart.set:dataTableOff", "chart.set:gridlinesOn",
                         "chart.set:gridlinesOff", "chart.addElement:errorBars", "chart.addElement:errorBarsOff"}));
    (void)test::kept_screenshot(c, "gui-ribbon-menus-add-chart-element.png");
    test::control_call(c, "ui.key", R"({"key":"Escape"})");
    (void)menus_settled(c);
  }

  // Legend places: the series' name is drawn in that part of the chart, or not at all.
  struct Place {
    std::string entry, legend;
    std::function<bool(float, float)> where;  // the label's x, y as fractions of the chart's box
  };
  const std::vector<Place> places = {
      {"chart.set:legendTop", "top", [](float, float y) { return y < 0.25f; }},
      {"chart.set:legendRight", "right", [](float x, float) { return x > 0.7f; }},
      {"chart.set:legendBottom", "bottom", [](float, float y) { return y > 0.75f; }},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.entry);
    ASSERT_EQ(pick("picker:chart.addElement", p.entry), "");
    EXPECT_EQ(menus_last_journal(c), chart_set("\"legend\":\"" + p.legend + "\""));
    const std::vector<JsonValue> north = menus_texts(menus_drawn_in(c, chart), "North");
    ASSERT_EQ(north.size(), 1u);
    const MenuBox at = menu_box_of(*north[0].find("rect"));
    EXPECT_TRUE(p.where((at.x + at.w / 2 - chart.x) / chart.w, (at.y + at.h / 2 - chart.y) / chart.h))
        << at.x << "," << at.y << " in " << chart.x << "," << chart.y << " " << chart.w << "×" << chart.h;
  }
  ASSERT_EQ(pick("picker:chart.addElement", "chart.set:legendNone"), "");
  EXPECT_EQ(menus_last_journal(c), chart_set(R"("legend":"none")"));
  EXPECT_TRUE(menus_texts(menus_drawn_in(c, chart), "North").empty());

  // Data labels: the value 27 is written on its column, then gone.
  ASSERT_EQ(pick("picker:chart.addElement", "chart.set:dataLabelsOn"), "");
  EXPECT_EQ(menus_last_journal(c), chart_set(R"("dataLabels":true)"));
  EXPECT_EQ(menus_texts(menus_drawn_in(c, chart), "27").size(), 1u);
  ASSERT_EQ(pick("picker:chart.addElement", "chart.set:dataLabelsOff"), "");
  EXPECT_EQ(menus_last_journal(c), chart_set(R"("dataLabels":false)"));
  EXPECT_TRUE(menus_texts(menus_drawn_in(c, chart), "27").empty());

  // The data table: its values under the plot, the series' keys beside the
  // names only "with Legend Keys" (also after "without"), nothing once hidden.
  struct TableStep {
    std::string entry, members;
    bool table, keys;
  };
  const std::vector<TableStep> table_steps = {
      {"chart.set:dataTableNoKeys", R"("dataTable":true,"dataTableKeys":false)", true, false},
      {"chart.set:dataTableKeys", R"("dataTable":true,"dataTableKeys":true)", true, true},
      {"chart.set:dataTableOff", R"("dataTable":false)", false, false},
  };
  for (const TableStep& s : table_steps) {
    SCOPED_TRACE(s.entry);
    ASSERT_EQ(pick("picker:chart.addElement", s.entry), "");
    EXPECT_EQ(menus_last_journal(c), chart_set(s.members));
    const std::vector<JsonValue> drawn = menus_drawn_in(c, chart);
    EXPECT_EQ(menus_texts(drawn, "27").size(), s.table ? 1u : 0u);
    EXPECT_EQ(menus_texts(drawn, "South").size(), s.table ? 1u : 0u);
    // The keys: two small squares, one in each series' colour.
    const auto keys = menus_coloured_rects(drawn, 2, 9);
    EXPECT_EQ(keys.size(), s.keys ? 2u : 0u);
    if (s.table && s.keys) (void)test::kept_screenshot(c, "gui-ribbon-menus-data-table-keys.png");
  }

  // Gridlines: the value axis' grey lines across the plot, then none.
  ASSERT_EQ(pick("picker:chart.addElement", "chart.set:gridlinesOff"), "");
  EXPECT_EQ(menus_last_journal(c), chart_set(R"("gridlines":false)"));
  EXPECT_EQ(menus_count_lines(menus_drawn_in(c, chart), std::array<int, 3>{0xD9, 0xD9, 0xD9}), 0u);
  ASSERT_EQ(pick("picker:chart.addElement", "chart.set:gridlinesOn"), "");
  EXPECT_EQ(menus_last_journal(c), chart_set(R"("gridlines":true)"));
  EXPECT_GE(menus_count_lines(menus_drawn_in(c, chart), std::array<int, 3>{0xD9, 0xD9, 0xD9}), 4u);

  // Error bars go to the element command; each of the six columns gets one.
  const std::size_t lines_before = menus_count_lines(menus_drawn_in(c, chart));
  ASSERT_EQ(pick("picker:chart.addElement", "chart.addElement:errorBars"), "");
  EXPECT_EQ(menus_last_journal(c),
            "chart.addElement {\"chart\":" + id + R"(,"element":"errorBars","type":"standardError"})");
  EXPECT_EQ(menus_chart(c).find("errorBars")->items().size(), 2u) << core::json::to_string(menus_chart(c));
  EXPECT_GE(menus_count_lines(menus_drawn_in(c, chart)), lines_before + 6);
  (void)test::kept_screenshot(c, "gui-ribbon-menus-error-bars.png");
  ASSERT_EQ(pick("picker:chart.addElement", "chart.addElement:errorBarsOff"), "");
  EXPECT_EQ(menus_last_journal(c), "chart.addElement {\"chart\":" + id + R"(,"element":"errorBars","on":false})");
  EXPECT_TRUE(menus_chart(c).find("errorBars")->items().empty());
  EXPECT_EQ(menus_count_lines(menus_drawn_in(c, chart)), lines_before);
}

TEST_F(ProgramRibbonMenus, ChangeChartTypeSendsTheSubtypeAndTheChartIsDrawnAsIt) {
  if (!started()) return;
  mcp::ControlClient& c = client();
  const MenuBox chart = selected_chart();
  ASSERT_FALSE(HasFailure());
  const std::string id = core::json::to_string(*menus_chart(c).find("id"));

  // Clustered: each quarter's two columns stand side by side.
  auto columns = [&] { return menus_coloured_rects(menus_drawn_in(c, chart), 10); };
  std::map<std::array<int, 3>, std::vector<MenuBox>> bars = columns();
  ASSERT_EQ(bars.size(), 2u);
  for (const auto& [colour, list] : bars) ASSERT_EQ(list.size(), 3u);

  ASSERT_EQ(pick("picker:chart.changeType", "chart.set:type:columnStacked"), "");
  EXPECT_EQ(menus_last_journal(c), "chart.set {\"chart\":" + id + R"(,"subtype":"stacked","type":"column"})");
  EXPECT_EQ(menus_chart(c).find("kind")->as_string(), "ColumnStacked");
  (void)test::kept_screenshot(c, "gui-ribbon-menus-stacked-column.png");
  // Stacked: the quarter's two columns share their place, one on the other.
  bars = columns();
  ASSERT_EQ(bars.size(), 2u);
  const std::vector<MenuBox>& first = bars.begin()->second;
  const std::vector<MenuBox>& second = std::next(bars.begin())->second;
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(first[i].x, second[i].x, 0.5);
    EXPECT_NEAR(first[i].w, second[i].w, 0.5);
    const bool touching = std::abs(first[i].y - (second[i].y + second[i].h)) < 1.5f ||
                          std::abs(second[i].y - (first[i].y + first[i].h)) < 1.5f;
    EXPECT_TRUE(touching) << first[i].y << "+" << first[i].h << " / " << second[i].y << "+" << second[i].h;
  }

  // Every type of the drop-down, with its subtype; the engine keeps that kind.
  struct TypeCase {
    std::string entry, type, subtype, kind;
  };
  const std::vector<TypeCase> types = {
      {"chart.set:type:bar", "bar", "", "BarClustered"},
      {"chart.set:type:line", "line", "markers", "LineMarkers"},
      {"chart.set:type:area", "area", "", "Area"},
      {"chart.set:type:pie", "pie", "", "Pie"},
      {"chart.set:type:doughnut", "doughnut", "", "Doughnut"},
      {"chart.set:type:scatter", "scatter", "", "Scatter"},
      {"chart.set:type:radar", "radar", "", "Radar"},
      {"chart.set:type:waterfall", "waterfall", "", "Waterfall"},
      {"chart.set:type:funnel", "funnel", "", "Funnel"},
      {"chart.set:type:treemap", "treemap", "", "Treemap"},
      {"chart.set:type:column", "column", "", "ColumnClustered"},
  };
  for (const TypeCase& t : types) {
    SCOPED_TRACE(t.entry);
    ASSERT_EQ(pick("picker:chart.changeType", t.entry), "");
    EXPECT_EQ(menus_last_journal(c), "chart.set {\"chart\":" + id + R"(,"subtype":")" + t.subtype + R"(","type":")" +
                                         t.type + "\"}");
    EXPECT_EQ(menus_chart(c).find("kind")->as_string(), t.kind);
  }
  // Back to clustered: side by side again.
  bars = columns();
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_GT(std::abs(bars.begin()->second[0].x - std::next(bars.begin())->second[0].x), 5.0f);
}

TEST_F(ProgramRibbonMenus, MoreFunctionsListsNineCategoriesEachFromTheCatalogue) {
  if (!started()) return;
  mcp::ControlClient& c = client();
  test::control_call(c, "ui.ribbon", R"({"tab":"Formulas"})");
  JsonValue report = menus_settled(c);
  menus_click(c, menus_control(report, "picker:formulas.moreFunctions"));
  report = menus_settled(c);
  std::vector<std::pair<float, std::string>> subs;
  std::map<std::string, MenuBox> sub_box;
  for (const auto& [action, box] : menus_controls_starting(report, "functions:")) {
    subs.emplace_back(box.y, action.substr(10));
    sub_box[action.substr(10)] = box;
  }
  std::sort(subs.begin(), subs.end());
  std::vector<std::string> order;
  for (const auto& s : subs) order.push_back(s.second);
  EXPECT_EQ(order, (std::vector<std::string>{"Statistical", "Engineering", "Information", "Database", "Compatibility",
                                             "Web", "Cube", "AddIn", "Special"}));
  ASSERT_EQ(sub_box.size(), 9u);

  // Each sub-menu, opened by pointing at it, lists its category's functions in catalogue order.
  for (const std::string category : {"Statistical", "Engineering", "Web", "Special"}) {
    SCOPED_TRACE(category);
    const MenuBox at = sub_box[category];
    test::control_call(c, "ui.move", R"({"x":)" + std::to_string(at.x + at.w / 2) + R"(,"y":)" +
                                         std::to_string(at.y + at.h / 2) + "}");
    std::vector<std::string> listed;
    const JsonValue want = test::control_call(
        c, "engine.execute", R"({"command":"formulas.functions","params":{"category":")" + category + R"("}})");
    const JsonValue* items = want.find("result") != nullptr ? want.find("result") : &want;
    std::vector<std::string> names;
    for (const JsonValue& f : items->items()) names.push_back(f.find("name")->as_string());
    ASSERT_FALSE(names.empty());
    for (int tries = 0; tries < 50 && listed.empty(); ++tries) {
      report = menus_settled(c);
      for (const auto& [action, box] : menus_controls_starting(report, "function:")) listed.push_back(action.substr(9));
    }
    // The list scrolls: the names drawn are the catalogue's first ones, in order.
    ASSERT_FALSE(listed.empty());
    ASSERT_LE(listed.size(), names.size());
    EXPECT_EQ(listed, std::vector<std::string>(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(listed.size())));
    if (category == "Special") (void)test::kept_screenshot(c, "gui-ribbon-menus-more-functions.png");
  }
  // A click inserts the chosen function, as the other function menus do.
  const std::vector<std::pair<std::string, MenuBox>> shown = menus_controls_starting(report, "function:");
  ASSERT_FALSE(shown.empty());
  menus_click(c, shown.front().second);
  report = menus_settled(c);
  EXPECT_EQ(menus_last_journal(c), "formulas.insertFunction {\"name\":\"" + shown.front().first.substr(9) + "\"}");
  EXPECT_TRUE(report.find("ribbon")->find("openMenu")->is_null());
}

// In a German interface the function menus name the functions as German
// formulas write them; a click still inserts the English name.
TEST_F(ProgramRibbonMenus, FunctionMenusShowTheInterfacesFormulaNames) {
  if (!started()) return;
  mcp::ControlClient& c = client();
  test::control_call(c, "engine.execute", R"({"command":"app.language.set","params":{"language":"de"}})");
  test::control_call(c, "ui.ribbon", R"({"tab":"Formulas"})");
  JsonValue report = menus_settled(c);
  // Nothing entered yet: Recently Used says so, in English in every language.
  test::control_call(c, "ui.drawnTexts", R"({"record":true})");
  menus_click(c, menus_control(report, "picker:formulas.recentlyUsed"));
  (void)menus_settled(c);
  const std::vector<std::string> recent = test::drawn_text_list(test::control_call(c, "ui.drawnTexts"));
  EXPECT_NE(std::find(recent.begin(), recent.end(), "No recently used functions"), recent.end());
  test::control_call(c, "ui.key", R"({"key":"Escape"})");
  report = menus_settled(c);
  test::control_call(c, "ui.drawnTexts", R"({"record":false})");
  test::control_call(c, "ui.drawnTexts", R"({"record":true})");
  menus_click(c, menus_control(report, "picker:formulas.logical"));
  report = menus_settled(c);
  const JsonValue texts = test::control_call(c, "ui.drawnTexts");
  test::control_call(c, "ui.drawnTexts", R"({"record":false})");
  std::vector<std::string> drawn;
  for (const JsonValue& t : texts.find("texts")->items()) drawn.push_back(t.find("text")->as_string());
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "WENN"), drawn.end());
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "FALSCH"), drawn.end());
  EXPECT_EQ(std::find(drawn.begin(), drawn.end(), "IF"), drawn.end());
  (void)test::kept_screenshot(c, "gui-ribbon-menus-functions-de.png");
  const MenuBox if_entry = menus_control(report, "function:IF");
  ASSERT_TRUE(if_entry.found);
  // Pointing at it tells what it does, in German.
  test::control_call(c, "ui.drawnTexts", R"({"record":true})");
  test::control_call(c, "ui.move", R"({"x":)" + std::to_string(if_entry.x + if_entry.w / 2) + R"(,"y":)" +
                                       std::to_string(if_entry.y + if_entry.h / 2) + "}");
  (void)menus_settled(c);
  const std::vector<std::string> pointed = test::drawn_text_list(test::control_call(c, "ui.drawnTexts"));
  test::control_call(c, "ui.drawnTexts", R"({"record":false})");
  const std::optional<std::string_view> described = i18n::function_description_in(i18n::Language::de, "IF");
  ASSERT_TRUE(described.has_value());
  EXPECT_NE(std::find(pointed.begin(), pointed.end(), std::string(*described)), pointed.end())
      << "pointing at WENN does not describe it";
  (void)test::kept_screenshot(c, "gui-ribbon-menus-function-described-de.png");
  menus_click(c, if_entry);
  (void)menus_settled(c);
  EXPECT_EQ(menus_last_journal(c), R"(formulas.insertFunction {"name":"IF"})");
  test::control_call(c, "engine.execute", R"({"command":"app.language.set","params":{"language":"en"}})");
}

// The Themes menu lists the seven built-in themes, each with its six accent
// colours drawn before its name; a click applies that theme. The Size menu
// lists the papers by their English names; Print Titles opens its form and
// leaves the titles as they were.
TEST_F(ProgramRibbonMenus, ThemesShowTheirAccentsSizesListTheirPapersAndPrintTitlesOpensItsForm) {
  if (!started()) return;
  mcp::ControlClient& c = client();
  test::control_call(c, "ui.ribbon", R"({"tab":"Page Layout"})");
  JsonValue report = menus_settled(c);
  menus_click(c, menus_control(report, "picker:pageLayout.themes"));
  report = menus_settled(c);
  const std::vector<engine::BuiltinTheme> themes = engine::builtin_themes();
  ASSERT_EQ(themes.size(), 7u);
  std::vector<std::pair<float, std::string>> rows;
  for (const auto& [action, box] : menus_controls_starting(report, "pageLayout.theme:")) rows.emplace_back(box.y, action.substr(17));
  std::sort(rows.begin(), rows.end());
  ASSERT_EQ(rows.size(), 7u);
  const io::testing::DecodedImage image = test::kept_screenshot(c, "gui-ribbon-menus-themes.png");
  for (std::size_t i = 0; i < themes.size(); ++i) {
    SCOPED_TRACE(themes[i].name);
    EXPECT_EQ(rows[i].second, themes[i].name);
    const MenuBox at = menus_control(report, "pageLayout.theme:" + themes[i].name);
    // Each accent is a swatch on the entry's row, left to right in slot order.
    float last_x = -1;
    for (std::size_t k = 4; k < 10; ++k) {
      const std::uint32_t want = themes[i].colors[k];
      std::optional<float> found;
      for (auto x = static_cast<std::uint32_t>(at.x); x < static_cast<std::uint32_t>(at.x + at.w) && !found; ++x) {
        const auto p = image.pixel(x, static_cast<std::uint32_t>(at.y + at.h / 2));
        if (p[0] == ((want >> 16) & 0xFF) && p[1] == ((want >> 8) & 0xFF) && p[2] == (want & 0xFF) && x > last_x + 4)
          found = static_cast<float>(x);
      }
      ASSERT_TRUE(found.has_value()) << "accent " << k - 3;
      EXPECT_GT(*found, last_x);
      last_x = *found;
    }
  }
  menus_click(c, menus_control(report, "pageLayout.theme:Ocean"));
  report = menus_settled(c);
  EXPECT_EQ(menus_last_journal(c), R"(pageLayout.theme {"name":"Ocean"})");
  const JsonValue doc = test::control_call(c, "engine.execute", R"({"command":"document.inspect","params":{}})");
  const JsonValue* result = doc.find("result") != nullptr ? doc.find("result") : &doc;
  EXPECT_EQ(result->find("theme")->as_string(), "Ocean");
  EXPECT_TRUE(report.find("ribbon")->find("openMenu")->is_null());

  // Sizes: seven papers in order, then the Page Setup dialog.
  menus_click(c, menus_control(report, "picker:pageLayout.size"));
  report = menus_settled(c);
  std::vector<std::pair<float, std::string>> papers;
  for (const auto& [action, box] : menus_controls_starting(report, "pageLayout.size:")) papers.emplace_back(box.y, action.substr(16));
  std::sort(papers.begin(), papers.end());
  std::vector<std::string> order;
  for (const auto& p : papers) order.push_back(p.second);
  EXPECT_EQ(order, (std::vector<std::string>{"letter", "legal", "tabloid", "executive", "a3", "a4", "a5"}));
  menus_click(c, menus_control(report, "pageLayout.size:a5"));
  (void)menus_settled(c);
  EXPECT_EQ(menus_last_journal(c), R"(pageLayout.size {"paper":"A5"})");

  // Print Titles opens its form with the titles in force; nothing is sent before OK.
  test::control_call(c, "engine.execute", R"({"command":"pageLayout.printTitles","params":{"rows":"1:2"}})");
  report = menus_settled(c);
  const std::string before = menus_last_journal(c);
  menus_click(c, menus_control(report, "dialog:printTitles"));
  report = menus_settled(c);
  const JsonValue* dialog = report.find("dialog");
  ASSERT_TRUE(dialog != nullptr && dialog->is_object());
  EXPECT_EQ(dialog->find("name")->as_string(), "printTitles");
  EXPECT_EQ(dialog->find("title")->as_string(), "Print Titles");
  EXPECT_EQ(menus_last_journal(c), before);
  (void)test::kept_screenshot(c, "gui-ribbon-menus-print-titles.png");
}

TEST_F(ProgramRibbonMenus, SheetOptionsHeadTheirViewAndPrintBoxesAndRightToLeftIsLit) {
  if (!started()) return;
  mcp::ControlClient& c = client();
  test::control_call(c, "ui.ribbon", R"({"tab":"Page Layout"})");
  test::control_call(c, "ui.drawnTexts", R"({"record":true})");
  JsonValue report = menus_settled(c);
  const JsonValue texts = test::control_call(c, "ui.drawnTexts");
  test::control_call(c, "ui.drawnTexts", R"({"record":false})");
  std::map<std::string, std::vector<std::string>> shown;  // key → texts drawn
  for (const JsonValue& t : texts.find("texts")->items()) {
    if (t.find("key")->is_string()) shown[t.find("key")->as_string()].push_back(t.find("text")->as_string());
  }
  EXPECT_FALSE(shown["Gridlines"].empty());
  EXPECT_FALSE(shown["Headings"].empty());
  // The boxes read "View" and "Print" (the columns' headings say the rest).
  EXPECT_TRUE(std::find(shown["Sheet Options|View"].begin(), shown["Sheet Options|View"].end(), "View") !=
              shown["Sheet Options|View"].end());
  EXPECT_TRUE(std::find(shown["Print"].begin(), shown["Print"].end(), "Print") != shown["Print"].end());
  EXPECT_TRUE(shown["Print Gridlines"].empty()) << "the boxes no longer spell out their column";

  // Each column: its View box above its Print box, the heading above both;
  // the Gridlines column left of the Headings column.
  const MenuBox view_grid = menus_control(report, "view.gridlines");
  const MenuBox print_grid = menus_control(report, "pageLayout.printGridlines");
  const MenuBox view_head = menus_control(report, "view.headings");
  const MenuBox print_head = menus_control(report, "pageLayout.printHeadings");
  ASSERT_TRUE(view_grid.found && print_grid.found && view_head.found && print_head.found);
  EXPECT_NEAR(view_grid.x, print_grid.x, 0.5);
  EXPECT_NEAR(view_head.x, print_head.x, 0.5);
  EXPECT_GT(print_grid.y, view_grid.y + view_grid.h - 1);
  EXPECT_GT(view_head.x, view_grid.x + view_grid.w - 1);
  const MenuBox panel = menu_box_of(*report.find("ribbon")->find("panel"));
  EXPECT_GT(view_grid.y, panel.y + 32 + 18) << "a heading's row lies above the View boxes";
  // A new sheet shows its gridlines and headings and prints neither.
  EXPECT_TRUE(view_grid.checked);
  EXPECT_TRUE(view_head.checked);
  EXPECT_FALSE(print_grid.checked);
  EXPECT_FALSE(print_head.checked);
  // The heading is ink above the View box: dark text pixels in the slot over it.
  io::testing::DecodedImage image = test::kept_screenshot(c, "gui-ribbon-menus-sheet-options.png");
  int ink = 0;
  for (auto y = static_cast<std::uint32_t>(view_grid.y - 22); y < static_cast<std::uint32_t>(view_grid.y - 2); ++y)
    for (auto x = static_cast<std::uint32_t>(view_grid.x); x < static_cast<std::uint32_t>(view_grid.x + view_grid.w); ++x) {
      const auto p = image.pixel(x, y);
      ink += p[0] < 110 && p[1] < 110 && p[2] < 110;
    }
  EXPECT_GT(ink, 15) << "no heading drawn over the Gridlines column";

  // Print under Gridlines ticks once the sheet prints them.
  menus_click(c, print_grid);
  report = menus_settled(c);
  EXPECT_EQ(menus_last_journal(c).substr(0, 25), "pageLayout.printGridlines");
  EXPECT_TRUE(menus_control(report, "pageLayout.printGridlines").checked);

  // Sheet Right-to-Left is lit (the accent's soft fill) while the sheet runs right to left.
  MenuBox rtl = menus_control(report, "view.rightToLeft");
  ASSERT_TRUE(rtl.found);
  EXPECT_FALSE(rtl.checked);
  image = test::kept_screenshot(c, "gui-ribbon-menus-left-to-right.png");
  auto lit_pixels = [](const io::testing::DecodedImage& img, const MenuBox& b) {
    // Light pixels with a tint (neither the panel's white or grey nor the
    // caption's ink): the soft accent fill.
    int n = 0;
    for (auto y = static_cast<std::uint32_t>(b.y + 2); y < static_cast<std::uint32_t>(b.y + b.h - 2); ++y)
      for (auto x = static_cast<std::uint32_t>(b.x + 2); x < static_cast<std::uint32_t>(b.x + b.w - 2); ++x) {
        const auto p = img.pixel(x, y);
        const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
        n += lo > 170 && hi - lo >= 8;
      }
    return n;
  };
  auto pointer_away = [&] {
    test::control_call(c, "ui.move", R"({"x":700,"y":600})");
    (void)menus_settled(c);
  };
  pointer_away();
  const int off_lit = lit_pixels(image, rtl);
  menus_click(c, rtl);
  report = menus_settled(c);
  EXPECT_EQ(menus_last_journal(c).substr(0, 16), "view.rightToLeft");
  rtl = menus_control(report, "view.rightToLeft");
  EXPECT_TRUE(rtl.checked);
  pointer_away();
  image = test::kept_screenshot(c, "gui-ribbon-menus-right-to-left.png");
  const int on_lit = lit_pixels(image, rtl);
  EXPECT_GT(on_lit, off_lit + static_cast<int>(rtl.w * rtl.h / 3)) << off_lit << " → " << on_lit;
  // And dark again once the sheet runs left to right.
  menus_click(c, rtl);
  report = menus_settled(c);
  EXPECT_FALSE(menus_control(report, "view.rightToLeft").checked);
}

TEST_F(ProgramRibbonMenus, TheFontBoxesKeepTheirWidthsAtEveryInterfaceSize) {
  if (!started()) return;
  mcp::ControlClient& c = client();
  for (const int scale : {100, 150}) {
    SCOPED_TRACE(scale);
    test::control_call(c, "engine.execute",
                       R"({"command":"view.interfaceScale","params":{"percent":)" + std::to_string(scale) + "}}");
    test::control_call(c, "ui.ribbon", R"({"tab":"Home"})");
    JsonValue report = menus_settled(c);
    const float z = static_cast<float>(scale) / 100.0f;
    const MenuBox name = menus_control(report, "picker:home.fontName");
    const MenuBox size = menus_control(report, "picker:home.fontSize");
    ASSERT_TRUE(name.found && size.found);
    EXPECT_NEAR(name.w, 180 * z, 0.5);
    EXPECT_NEAR(size.w, 58 * z, 0.5);
    // Side by side on one row, the grow and shrink buttons after them.
    EXPECT_NEAR(name.y, size.y, 0.5);
    EXPECT_GT(size.x, name.x + name.w - 0.5f);
    EXPECT_GT(menus_control(report, "home.increaseFontSize").x, size.x + size.w - 0.5f);
    (void)test::kept_screenshot(c, "gui-ribbon-menus-font-boxes-" + std::to_string(scale) + ".png");
  }
}

// The first pixel of exactly this colour inside the box, scanning rows.
std::optional<MenuBox> menus_find_colour(const io::testing::DecodedImage& image, const MenuBox& area, int r, int g, int b) {
  for (auto y = static_cast<std::uint32_t>(std::max(area.y, 0.0f)); y < std::min<std::uint32_t>(image.height, area.y + area.h); ++y)
    for (auto x = static_cast<std::uint32_t>(std::max(area.x, 0.0f)); x < std::min<std::uint32_t>(image.width, area.x + area.w); ++x) {
      const auto p = image.pixel(x, y);
      // The middle of a swatch: the same colour three pixels on.
      if (p[0] == r && p[1] == g && p[2] == b && x + 3 < image.width) {
        const auto q = image.pixel(x + 3, y + 3 < image.height ? y + 3 : y);
        if (q[0] == r && q[1] == g && q[2] == b) return MenuBox{static_cast<float>(x + 3), static_cast<float>(y + 3), 0, 0, true};
      }
    }
  return std::nullopt;
}

// The Fill Color drop-down's standard red fills the selection and becomes
// what the button's main part sends; the number-format box takes a typed
// filter and Enter, and the cell then shows its value in that format.
TEST_F(ProgramRibbonMenus, TheFillColourAndNumberFormatPickersFormatTheSelection) {
  if (!started()) return;
  mcp::ControlClient& c = client();
  test::control_call(c, "engine.execute", R"({"command":"cell.set","params":{"cell":"B2","input":"0.25"}})");
  test::control_call(c, "engine.execute", R"({"command":"selection.set","params":{"range":"B2"}})");
  test::control_call(c, "ui.ribbon", R"({"tab":"Home"})");
  JsonValue report = menus_settled(c);
  const MenuBox fill = menus_control(report, "picker:home.fillColor");
  ASSERT_TRUE(fill.found);
  // The arrow is the split's right end.
  menus_click(c, MenuBox{fill.x + fill.w - 8, fill.y, 4, fill.h, true});
  report = menus_settled(c);
  ASSERT_FALSE(report.find("ribbon")->find("openMenu")->is_null());
  const io::testing::DecodedImage menu = test::kept_screenshot(c, "gui-ribbon-menus-fill-colours.png");
  const std::optional<MenuBox> red = menus_find_colour(menu, MenuBox{fill.x - 300, fill.y + fill.h, 600, 400, true}, 255, 0, 0);
  ASSERT_TRUE(red.has_value()) << "no standard red under the Fill Color button";
  menus_click(c, *red);
  report = menus_settled(c);
  EXPECT_EQ(menus_last_journal(c), R"(home.fillColor {"color":"#FF0000"})");
  EXPECT_TRUE(report.find("ribbon")->find("openMenu")->is_null());
  auto filled_red = [&](std::string_view cell) {
    const test::CellBox box = test::cell_box(c, cell).value_or(test::CellBox{});
    for (const JsonValue& s : menus_drawn_in(c, MenuBox{box.x, box.y, box.w, box.h, true})) {
      if (s.find("kind")->as_string() == "rect" && menus_rgb(s) == std::array<int, 3>{255, 0, 0}) return true;
    }
    return false;
  };
  EXPECT_TRUE(filled_red("B2"));
  // The main part sends the colour picked last, to another cell.
  test::control_call(c, "engine.execute", R"({"command":"selection.set","params":{"range":"C2"}})");
  (void)menus_settled(c);
  menus_click(c, MenuBox{fill.x + 2, fill.y, fill.w / 2, fill.h, true});
  (void)menus_settled(c);
  EXPECT_EQ(menus_last_journal(c), R"(home.fillColor {"color":"#FF0000"})");
  EXPECT_TRUE(filled_red("C2"));

  // Number format: "Percent" typed into the box's filter, Enter takes
  // Percentage, sent by its name; the box then shows the category.
  test::control_call(c, "engine.execute", R"({"command":"selection.set","params":{"range":"B2"}})");
  report = menus_settled(c);
  menus_click(c, menus_control(report, "picker:home.numberFormat"));
  (void)menus_settled(c);
  test::control_call(c, "ui.text", R"({"text":"Percent"})");
  test::wait_input_handled(c);
  test::control_call(c, "ui.key", R"({"key":"Enter"})");
  report = menus_settled(c);
  EXPECT_EQ(menus_last_journal(c), R"(home.numberFormat {"format":"Percentage"})");
  const test::CellBox b2 = test::cell_box(c, "B2").value_or(test::CellBox{});
  EXPECT_EQ(menus_texts(menus_drawn_in(c, MenuBox{b2.x, b2.y, b2.w, b2.h, true}), "25.00%").size(), 1u);
  (void)test::control_call(c, "ui.drawnTexts", R"({"record":true})");
  test::wait_frames(c, 3);
  const std::vector<std::string> drawn = test::drawn_text_list(test::control_call(c, "ui.drawnTexts"));
  (void)test::control_call(c, "ui.drawnTexts", R"({"record":false})");
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Percentage"), drawn.end()) << "the box shows the category";
  EXPECT_EQ(std::find(drawn.begin(), drawn.end(), "0.00%"), drawn.end()) << "the box shows no code";
  (void)test::kept_screenshot(c, "gui-ribbon-menus-number-format.png");
}

// The View tab's three view buttons: the sheet's view is lit, the others not.
TEST_F(ProgramRibbonMenus, TheViewButtonsLightTheSheetsView) {
  if (!started()) return;
  mcp::ControlClient& c = client();
  test::control_call(c, "ui.ribbon", R"({"tab":"View"})");
  JsonValue report = menus_settled(c);
  const char* views[] = {"view.normal", "view.pageBreakPreview", "view.pageLayout"};
  auto lit = [&](const JsonValue& r) {
    std::vector<std::string> out;
    for (const char* v : views)
      if (menus_control(r, v).checked) out.emplace_back(v);
    return out;
  };
  EXPECT_EQ(lit(report), std::vector<std::string>{"view.normal"});
  for (const char* v : {"view.pageLayout", "view.pageBreakPreview", "view.normal"}) {
    SCOPED_TRACE(v);
    menus_click(c, menus_control(report, v));
    report = menus_settled(c);
    EXPECT_EQ(menus_last_journal(c).substr(0, std::string(v).size()), v);
    EXPECT_EQ(lit(report), std::vector<std::string>{v});
  }
}

// The Icons gallery shows its thirty icons six to a row, and a click
// inserts the icon it shows; the Symbol gallery's thirty symbols end with
// the star and the fractions, and a click adds its symbol to the cell.
TEST_F(ProgramRibbonMenus, TheIconAndSymbolGalleriesOfferTheirThirtyEntriesAndInsertThem) {
  mcp::ControlClient& c = client();
  test::control_call(c, "ui.ribbon", R"({"tab":"Insert"})");
  JsonValue report = menus_settled(c);
  menus_click(c, menus_control(report, "picker:insert.icons"));
  report = menus_settled(c);
  const auto icons = menus_controls_starting(report, "insert.icons/");
  ASSERT_EQ(icons.size(), 30u);
  const char* ends[] = {"line chart", "lock", "search", "home", "validation"};  // the last of each row
  for (std::size_t i = 0; i < icons.size(); ++i) {
    const bool row_start = i % 6 == 0;
    if (i > 0) {
      if (row_start) {
        EXPECT_GT(icons[i].second.y, icons[i - 1].second.y) << icons[i].first;
      } else {
        EXPECT_EQ(icons[i].second.y, icons[i - 1].second.y) << icons[i].first;
      }
    }
    if (i % 6 == 5) {
      EXPECT_EQ(icons[i].first, std::string("insert.icons/") + ends[i / 6]);
    }
  }
  (void)test::kept_screenshot(c, "gui-ribbon-menus-icons.png");
  ASSERT_EQ(pick("picker:insert.icons", "insert.icons/calculator"), "");
  EXPECT_EQ(menus_last_journal(c), R"(insert.icons {"name":"calculator"})");

  test::control_call(c, "engine.execute", R"({"command":"cell.set","params":{"cell":"B2","input":"Half "}})");
  test::control_call(c, "engine.execute", R"({"command":"selection.set","params":{"range":"B2"}})");
  test::control_call(c, "ui.ribbon", R"({"tab":"Insert"})");  // the new icon brought its own tab
  // (The Symbol button, last on the tab, may lie past the ribbon's scroll edge.)
  test::control_call(c, "ui.ribbon", R"({"click":"picker:insert.symbol"})");
  report = menus_settled(c);
  const auto symbols = menus_controls_starting(report, "insert.symbol/");
  ASSERT_EQ(symbols.size(), 30u) << core::json::to_string(*report.find("ribbon")->find("openMenu")) << " "
                                 << menus_control(report, "picker:insert.symbol").found << " "
                                 << report.find("ribbon")->find("body")->as_string();
  EXPECT_EQ(symbols[17].first, "insert.symbol/\u03A3");  // the Greek capital, not the sum sign
  EXPECT_EQ(symbols[27].first, "insert.symbol/\u2605");
  EXPECT_EQ(symbols[29].first, "insert.symbol/\u00BC");
  ASSERT_EQ(pick("picker:insert.symbol", "insert.symbol/\u00BD"), "");
  const JsonValue b2 = test::control_call(c, "engine.execute", R"({"command":"cell.get","params":{"cell":"B2"}})");
  EXPECT_NE(core::json::to_string(b2).find("Half \u00BD"), std::string::npos) << core::json::to_string(b2);
}


// A setting changed without an engine command shows at once on the View
// tab: its toggles are drawn checked and its drop-downs tick the value in
// force, whether the control channel, the tab itself or the Options page
// changed it.
TEST_F(ProgramRibbonMenus, SettingsChangedWithoutAnEngineCommandShowAtOnce) {
  if (!started()) return;
  mcp::ControlClient& c = client();
  auto on_view_tab = [&c] {
    test::control_call(c, "ui.ribbon", R"({"tab":"View"})");
    return menus_settled(c);
  };
  // The entries of the drop-down under `opener` drawn ticked, the drop-down closed again.
  auto ticked = [&c](std::string_view opener) {
    JsonValue report = menus_settled(c);
    menus_click(c, menus_control(report, opener));
    report = menus_settled(c);
    EXPECT_FALSE(report.find("ribbon")->find("openMenu")->is_null()) << opener;
    std::vector<std::string> out;
    for (const JsonValue& ctl : report.find("ribbon")->find("controls")->items())
      if (ctl.find("kind")->as_string() == "menuEntry" && ctl.find("checked")->as_bool())
        out.push_back(ctl.find("action")->as_string());
    test::control_call(c, "ui.key", R"({"key":"Escape"})");
    (void)menus_settled(c);
    return out;
  };
  // The ribbon body's control running `action` (the title bar has a Dark Mode button too).
  auto body_control = [](const JsonValue& r, std::string_view action) {
    for (const JsonValue& ctl : r.find("ribbon")->find("controls")->items()) {
      if (ctl.find("action")->as_string() != action || ctl.find("kind")->as_string() != "toggle") continue;
      MenuBox b = menu_box_of(*ctl.find("rect"));
      b.checked = ctl.find("checked")->as_bool();
      return b;
    }
    return MenuBox{};
  };
  test::control_call(c, "command", R"({"command":"view.theme","params":{"mode":"light"}})");
  JsonValue report = on_view_tab();
  auto engine_commands = [](const JsonValue& r) { return r.find("perf")->find("engineCommands")->as_number().as_f64(); };
  const double commands = engine_commands(report);
  const bool animated = body_control(report, "view.animations").checked;
  EXPECT_EQ(report.find("ui")->find("animations")->as_bool(), animated);

  // The control channel turns the animations over.
  test::control_call(c, "ui.set", animated ? R"({"animations":false})" : R"({"animations":true})");
  report = menus_settled(c);
  EXPECT_EQ(body_control(report, "view.animations").checked, !animated);

  // The tab: Dark Mode clicked is drawn checked and the Theme drop-down ticks Dark.
  MenuBox dark = body_control(report, "view.darkMode");
  ASSERT_TRUE(dark.found);
  ASSERT_FALSE(dark.checked);
  EXPECT_EQ(ticked("picker:view.theme"), std::vector<std::string>{"view.theme:light"});
  menus_click(c, dark);
  report = menus_settled(c);
  EXPECT_TRUE(report.find("ui")->find("dark")->as_bool());
  EXPECT_TRUE(body_control(report, "view.darkMode").checked);
  (void)test::kept_screenshot(c, "gui-ribbon-menus-dark-mode-checked.png");
  EXPECT_EQ(ticked("picker:view.theme"), std::vector<std::string>{"view.theme:dark"});
  // An interface size chosen from its drop-down is the one it ticks next.
  EXPECT_EQ(ticked("picker:view.interfaceScale"), std::vector<std::string>{"view.interfaceScale:100"});
  ASSERT_EQ(pick("picker:view.interfaceScale", "view.interfaceScale:125"), "");
  EXPECT_EQ(ticked("picker:view.interfaceScale"), std::vector<std::string>{"view.interfaceScale:125"});

  // The Options page: the theme list back to Light and the language list to Spanish.
  test::control_call(c, "command", R"({"command":"ui.backstage","params":{"page":"options"}})");
  auto options_item = [&c](std::string_view id) -> std::optional<MenuBox> {
    const JsonValue r = test::inspect_until(c, [id](const JsonValue& x) {
      const JsonValue* view = x.find("fileView");
      const JsonValue* items = view != nullptr ? view->find("items") : nullptr;
      if (items == nullptr || !items->is_array()) return false;
      for (const JsonValue& i : items->items())
        if (i.find("id")->as_string() == id) return true;
      return false;
    });
    const JsonValue* view = r.find("fileView");
    const JsonValue* items = view != nullptr ? view->find("items") : nullptr;
    if (items == nullptr || !items->is_array()) return std::nullopt;
    for (const JsonValue& i : items->items())
      if (i.find("id")->as_string() == id) return menu_box_of(*i.find("rect"));
    return std::nullopt;
  };
  for (const auto& [combo, choice] : {std::pair<const char*, const char*>{"combo:theme", "theme:light"},
                                      std::pair<const char*, const char*>{"combo:language", "language:es"}}) {
    SCOPED_TRACE(choice);
    const std::optional<MenuBox> list = options_item(combo);
    ASSERT_TRUE(list.has_value());
    menus_click(c, *list);
    const std::optional<MenuBox> row = options_item(choice);
    ASSERT_TRUE(row.has_value()) << "the list did not open";
    menus_click(c, *row);
    (void)menus_settled(c);
  }
  test::control_call(c, "ui.key", R"({"key":"Escape"})");
  report = test::inspect_until(c, [](const JsonValue& x) { return x.find("backstage")->is_null(); });
  ASSERT_TRUE(report.find("backstage")->is_null()) << "the File view stayed open";
  report = on_view_tab();
  EXPECT_FALSE(report.find("ui")->find("dark")->as_bool());
  EXPECT_EQ(report.find("ui")->find("language")->as_string(), "es");
  EXPECT_FALSE(body_control(report, "view.darkMode").checked);
  (void)test::kept_screenshot(c, "gui-ribbon-menus-options-light-spanish.png");
  EXPECT_EQ(ticked("picker:view.theme"), std::vector<std::string>{"view.theme:light"});
  EXPECT_EQ(ticked("picker:app.language"), std::vector<std::string>{"app.language:es"});
  // None of it ran an engine command.
  EXPECT_EQ(engine_commands(report), commands);
}

}  // namespace
}  // namespace tabloom::gui
