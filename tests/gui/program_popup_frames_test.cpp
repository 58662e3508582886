// The real program under Xvfb: the popups outside the ribbon (the grid's
// menus, the AutoFilter menu, the validation list, the sheet tab's menu and
// its submenus, the Name Box's list, a dialog's drop-down list and the File
// view's) stand at their one place and size from the first frame that shows
// them, and every menu or list closes when a dialog comes up over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/json.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::control_call;

// A rectangle of a report ([x, y, w, h] or {"x", "y", "w", "h"}) as text,
// empty for none.
std::string rect_text(const JsonValue* r) {
  std::string out;
  const auto add = [&](const JsonValue* v) { out += std::to_string(static_cast<int>(v->as_number().as_f64() * 10)) + " "; };
  if (r != nullptr && r->is_object() && r->find("w") != nullptr) {
    for (const char* k : {"x", "y", "w", "h"}) add(r->find(k));
  } else if (r != nullptr && r->is_array() && r->items().size() >= 4) {
    for (const JsonValue& v : r->items()) add(&v);
  }
  return out;
}

// Where a popup is, read from a report: its frame and its rows, as text;
// empty while it is not shown.
using Place = std::function<std::string(const JsonValue&)>;

std::string grid_popup(const JsonValue& r) {
  const JsonValue* open = r.find("popup")->find("open");
  if (open == nullptr || !open->is_object()) return {};
  std::string out = open->find("kind")->as_string() + ": " + rect_text(open->find("frame"));
  for (const JsonValue& row : open->find("rows")->items()) out += "| " + rect_text(&row);
  return out;
}

std::string tab_menu(const JsonValue& r) {
  std::string out;
  for (const JsonValue& row : r.find("bottom")->find("menu")->items())
    out += row.find("label")->as_string() + " " + rect_text(row.find("rect")) + "| ";
  return out;
}

// The entries of the sheet tab's submenu: those beside the menu's column.
std::string tab_submenu(const JsonValue& r) {
  const auto& rows = r.find("bottom")->find("menu")->items();
  if (rows.empty()) return {};
  const double column = rows[0].find("rect")->items()[0].as_number().as_f64();
  std::string out;
  for (const JsonValue& row : rows) {
    if (row.find("rect")->items()[0].as_number().as_f64() == column) continue;
    out += row.find("label")->as_string() + " " + rect_text(row.find("rect")) + "| ";
  }
  return out;
}

std::string name_box_list(const JsonValue& r) { return rect_text(r.find("formulaBarRow")->find("nameBoxList")); }

// The toolkit's own popups, as the shadows under them are drawn.
std::string toolkit_popups(const JsonValue& r) {
  std::string out;
  for (const JsonValue& p : r.find("shadowedPopups")->items()) out += rect_text(&p) + "| ";
  return out;
}

// The File view's entries of an open drop-down list.
std::string file_view_list(const JsonValue& r) {
  const JsonValue* view = r.find("fileView");
  const JsonValue* items = view != nullptr && view->is_object() ? view->find("items") : nullptr;
  if (items == nullptr || !items->is_array()) return {};
  std::string out;
  for (const JsonValue& i : items->items()) {
    if (i.find("id")->as_string().starts_with("entry:")) out += i.find("id")->as_string() + " " + rect_text(i.find("rect")) + "| ";
  }
  return out;
}

class ProgramPopupFrames : public test::ProgramFixture {
 protected:
  ProgramPopupFrames() : ProgramFixture("program-popup-frames-") {}
  JsonValue call(std::string_view method, std::string_view params = "{}") { return control_call(client(), method, params); }
  void click(double x, double y, bool right = false) {
    call("ui.click", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + (right ? R"(,"button":"right"})" : "}"));
  }
  // A click in the middle of a report's rectangle: [x, y, w, h] or {"x", "y", "w", "h"}.
  void click_centre(const JsonValue* r, bool right = false) {
    ASSERT_TRUE(r != nullptr && (r->is_object() || (r->is_array() && r->items().size() == 4))) << "no rectangle";
    const auto at = [&](std::size_t i, const char* name) {
      return r->is_array() ? r->items()[i].as_number().as_f64() : r->find(name)->as_number().as_f64();
    };
    click(at(0, "x") + at(2, "w") / 2, at(1, "y") + at(3, "h") / 2, right);
  }
  JsonValue first_tab_rect() {
    const JsonValue r = call("ui.inspect");
    return *r.find("bottom")->find("tabs")->items()[0].find("rect");
  }
  JsonValue tab_menu_row(std::string_view label) {
    const JsonValue r = call("ui.inspect");
    for (const JsonValue& row : r.find("bottom")->find("menu")->items()) {
      if (row.find("label")->as_string() == label) return *row.find("rect");
    }
    return JsonValue();
  }
  // A sheet with a table (with its AutoFilter buttons), a cell with a list
  // rule, a name and a hidden sheet.
  void fill_sheet() {
    call("engine.execute", R"({"command":"range.setValues","params":{"range":"A1:B3","values":[["Item","Count"],["a",1],["b",2]]}})");
    call("engine.execute", R"({"command":"insert.table","params":{"range":"A1:B3"}})");
    call("engine.execute", R"({"command":"data.validation","params":{"range":"D2","type":"list","formula1":"North,South,East"}})");
    call("formulas.defineName", R"({"name":"Prices","refersTo":"=Sheet1!$B$2:$B$3"})");
    call("engine.execute", R"({"command":"home.insertSheet","params":{}})");
    call("engine.execute", R"({"command":"sheet.hide","params":{"sheet":"Sheet2"}})");
    call("engine.execute", R"({"command":"sheet.activate","params":{"sheet":"Sheet1"}})");
    (void)settled();
  }
  // The place of the popup in the first report that shows it, polled as
  // often as the reports come, and in the report five frames later.
  std::pair<std::string, std::string> first_and_later(const Place& place) {
    std::string first;
    for (int waited = 0; waited < test::kProgramWaitMs && first.empty(); waited += 2) {
      first = place(call("ui.inspect"));
      if (first.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    test::wait_input_handled(client());
    test::wait_frames(client(), 5);
    return {first, place(call("ui.inspect"))};
  }
};

// A popup, the steps that open it and where a report says it is.
struct PopupCase {
  std::string name;
  std::function<void()> open;
  Place place;
};

TEST_F(ProgramPopupFrames, EveryPopupOutsideTheRibbonShowsFirstAtItsOnePlaceAndSize) {
  if (!started()) return;
  call("ui.resize", R"({"width":1280,"height":800})");
  fill_sheet();
  const auto cell = [this](std::string_view a1) {
    const std::optional<test::CellBox> b = test::cell_box(client(), a1);
    EXPECT_TRUE(b.has_value()) << a1;
    return b.value_or(test::CellBox{});
  };
  const std::vector<PopupCase> cases = {
      {"the cell's menu", [&] { const auto b = cell("C5"); click(b.x + 10, b.y + b.h / 2, true); }, grid_popup},
      {"the column header's menu", [&] { const auto b = cell("C1"); click(b.x + 10, b.y - 8, true); }, grid_popup},
      {"the row header's menu", [&] { const auto b = cell("A5"); click(b.x - 8, b.y + b.h / 2, true); }, grid_popup},
      {"the AutoFilter menu", [&] { const auto b = cell("A1"); click(b.x + b.w - 8, b.y + b.h / 2); }, grid_popup},
      {"the validation list",
       [&] {
         call("selection.set", R"({"range":"D2"})");
         const JsonValue r = settled();
         click_centre(r.find("popup")->find("listButton"));
       },
       grid_popup},
      {"the sheet tab's menu", [&] { const JsonValue tab = first_tab_rect(); click_centre(&tab, true); }, tab_menu},
      {"the Tab Color palette",
       [&] {
         const JsonValue tab = first_tab_rect();
         click_centre(&tab, true);
         (void)settled();
         const JsonValue row = tab_menu_row("Tab Color");
         click_centre(&row);
       },
       tab_submenu},
      {"the Name Box's list",
       [&] {
         const JsonValue r = call("ui.inspect");
         click_centre(r.find("formulaBarRow")->find("nameBoxArrow"));
       },
       name_box_list},
      {"a dialog's drop-down list",
       [&] {
         call("selection.set", R"({"range":"A1:B3"})");
         call("ui.dialog", R"({"name":"sort"})");
         (void)dialog_settled();
         const JsonValue b = call("ui.button.rect", R"({"caption":"Cell Values"})");
         click(b.find("x")->as_number().as_f64() + b.find("width")->as_number().as_f64() / 2,
                 b.find("y")->as_number().as_f64() + b.find("height")->as_number().as_f64() / 2);
       },
       toolkit_popups},
      {"the Print page's drop-down list",
       [&] {
         call("command", R"({"command":"ui.backstage","params":{"page":"print"}})");
         // The page's printer search ends with a status line of another
         // height, which moves the controls below it: the list is opened after.
         for (int waited = 0; waited < test::kProgramWaitMs; waited += 20) {
           const JsonValue p = call("command", R"({"command":"ui.printSettings","params":{}})");
           const JsonValue* settings = p.find("result") != nullptr ? p.find("result") : &p;
           const JsonValue* searching = settings->find("discovering");
           if (searching != nullptr && !searching->as_bool()) break;
           std::this_thread::sleep_for(std::chrono::milliseconds(20));
         }
         (void)settled();
         // The page lays itself out as its preview and printers come in:
         // the list is opened once its box stands still.
         const auto box = [](const JsonValue& x) {
           const JsonValue* v = x.find("fileView");
           if (v == nullptr || !v->is_object()) return std::string();
           for (const JsonValue& i : v->find("items")->items())
             if (i.find("id")->as_string() == "combo:printOrientation") return rect_text(i.find("rect"));
           return std::string();
         };
         JsonValue r = settled();
         for (int waited = 0; waited < 100; ++waited) {
           const JsonValue next = settled();
           const bool still = !box(r).empty() && box(next) == box(r);
           r = next;
           if (still) break;
         }
         for (const JsonValue& i : r.find("fileView")->find("items")->items()) {
           if (i.find("id")->as_string() == "combo:printOrientation") click_centre(i.find("rect"));
         }
       },
       file_view_list},
  };
  for (const PopupCase& c : cases) {
    SCOPED_TRACE(c.name);
    (void)settled();
    ASSERT_EQ(c.place(call("ui.inspect")), "") << "shown before it was opened";
    c.open();
    if (HasFatalFailure()) return;
    const auto [first, later] = first_and_later(c.place);
    EXPECT_FALSE(first.empty()) << c.name << " never showed";
    EXPECT_EQ(first, later) << c.name << " moved or changed its size after the first frame that showed it";
    (void)test::kept_screenshot(client(), "popup-frames-" + std::to_string(&c - cases.data()) + ".png");
    call("ui.key", R"({"key":"Escape"})");
    call("ui.key", R"({"key":"Escape"})");
    call("ui.dialog.cancel");
    (void)settled();
  }
}

// The sheet tab's menu, the grid's menu and the Name Box's list, each open
// when a dialog comes up (a report dialog opened by name, as a shortcut or
// a script opens it, or the dialog of one of the menu's own entries): the
// menu is closed in the frame that shows the dialog and stays closed, and
// none of its texts is drawn behind the dialog.
TEST_F(ProgramPopupFrames, AMenuOrListClosesWhenADialogComesUpOverIt) {
  if (!started()) return;
  call("ui.resize", R"({"width":1280,"height":800})");
  fill_sheet();
  struct Case {
    std::string name;
    std::function<void()> open;
    Place place;
    std::string dialog;       // opened by name; empty: `entry` of the tab menu opens it
    std::string entry;
    std::string menu_text;    // a text of the menu, not drawn once the dialog is up
  };
  const std::vector<Case> cases = {
      {"the sheet tab's menu", [&] { const JsonValue tab = first_tab_rect(); click_centre(&tab, true); }, tab_menu,
       "statistics", "", "Insert Sheet"},
      {"the sheet tab's menu", [&] { const JsonValue tab = first_tab_rect(); click_centre(&tab, true); }, tab_menu,
       "accessibility", "", "Insert Sheet"},
      {"the sheet tab's menu", [&] { const JsonValue tab = first_tab_rect(); click_centre(&tab, true); }, tab_menu, "",
       "Move or Copy\u2026", "Insert Sheet"},
      {"the sheet tab's menu", [&] { const JsonValue tab = first_tab_rect(); click_centre(&tab, true); }, tab_menu, "",
       "Protect Sheet\u2026", "Insert Sheet"},
      {"the cell's menu",
       [&] {
         const std::optional<test::CellBox> b = test::cell_box(client(), "C5");
         ASSERT_TRUE(b.has_value());
         click(b->x + 10, b->y + b->h / 2, true);
       },
       grid_popup, "errorChecking", "", "Insert Comment"},
      {"the Name Box's list",
       [&] {
         const JsonValue r = call("ui.inspect");
         click_centre(r.find("formulaBarRow")->find("nameBoxArrow"));
       },
       name_box_list, "statistics", "", "Prices"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " / " + (c.dialog.empty() ? c.entry : c.dialog));
    c.open();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(c.place(settled()).empty()) << "did not open";
    if (!c.dialog.empty()) {
      call("ui.dialog", R"({"name":")" + c.dialog + R"("})");
    } else {
      const JsonValue row = tab_menu_row(c.entry);
      click_centre(&row);
    }
    const JsonValue r = test::inspect_until(client(), [](const JsonValue& x) {
      const JsonValue* d = x.find("dialog");
      return d != nullptr && d->is_object();
    });
    ASSERT_TRUE(r.find("dialog")->is_object()) << "no dialog came up";
    EXPECT_EQ(c.place(r), "") << "still open in the frame that shows the dialog";
    const std::vector<std::string> drawn = drawn_texts();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), c.menu_text), 0) << "\u201c" << c.menu_text << "\u201d is still drawn";
    EXPECT_EQ(c.place(call("ui.inspect")), "") << "open again behind the dialog";
    (void)test::kept_screenshot(client(), "popup-closed-under-" + (c.dialog.empty() ? std::string("entry") : c.dialog) + ".png");
    call("ui.dialog.cancel");
    (void)settled();
    // The menu opens again over the closed dialog's place and stays open.
    c.open();
    EXPECT_FALSE(c.place(settled()).empty()) << "does not open again after the dialog";
    call("ui.key", R"({"key":"Escape"})");
    (void)settled();
  }
}

// The grid's menus, the AutoFilter menu and the validation list at the
// interface sizes of 100% and 200%: at 200% each is twice as wide and each
// of its rows twice as high, so that its larger texts and check boxes have
// the room they had.
TEST_F(ProgramPopupFrames, TheGridsMenusAndListsAreSizedInPoints) {
  if (!started()) return;
  call("ui.resize", R"({"width":1440,"height":900})");
  fill_sheet();
  struct Sized {
    double width = 0;
    std::vector<double> rows;
  };
  const auto open_and_measure = [&](const std::function<void()>& open, const std::string& picture) {
    // The window lays itself out anew at the new size before the click.
    test::wait_glyphs_arrived(client());
    (void)settled();
    open();
    const JsonValue r = settled();
    (void)test::kept_screenshot(client(), picture);
    Sized s;
    const JsonValue* popup = r.find("popup")->find("open");
    EXPECT_TRUE(popup != nullptr && popup->is_object()) << "nothing opened";
    if (popup == nullptr || !popup->is_object()) return s;
    s.width = popup->find("frame")->find("w")->as_number().as_f64();
    for (const JsonValue& row : popup->find("rows")->items()) s.rows.push_back(row.find("h")->as_number().as_f64());
    call("ui.key", R"({"key":"Escape"})");
    (void)settled();
    return s;
  };
  const auto cell = [this](std::string_view a1) {
    const std::optional<test::CellBox> b = test::cell_box(client(), a1);
    EXPECT_TRUE(b.has_value()) << a1;
    return b.value_or(test::CellBox{});
  };
  struct Case {
    std::string name;
    std::function<void()> open;
  };
  const std::vector<Case> cases = {
      {"the cell's menu", [&] { const auto b = cell("C5"); click(b.x + 10, b.y + b.h / 2, true); }},
      {"the AutoFilter menu", [&] { const auto b = cell("A1"); click(b.x + b.w - 8, b.y + b.h / 2); }},
      {"the validation list",
       [&] {
         call("selection.set", R"({"range":"D2"})");
         const JsonValue r = settled();
         click_centre(r.find("popup")->find("listButton"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    call("command", R"({"command":"view.interfaceScale","params":{"percent":100}})");
    const std::string picture = "popup-points-" + std::to_string(&c - cases.data());
    const Sized at100 = open_and_measure(c.open, picture + "-100.png");
    call("command", R"({"command":"view.interfaceScale","params":{"percent":200}})");
    const Sized at200 = open_and_measure(c.open, picture + "-200.png");
    ASSERT_FALSE(at100.rows.empty());
    ASSERT_EQ(at100.rows.size(), at200.rows.size());
    EXPECT_GE(at200.width, 2 * at100.width - 1) << "at 100%: " << at100.width << " px";
    for (std::size_t i = 0; i < at100.rows.size(); ++i) {
      EXPECT_NEAR(at200.rows[i], 2 * at100.rows[i], 2.5) << "row " << i;
    }
  }
  call("command", R"({"command":"view.interfaceScale","params":{"percent":100}})");
}


double num(const JsonValue* r, const char* key) { return r->find(key)->as_number().as_f64(); }

TEST_F(ProgramPopupFrames, TheAutoFilterMenuStandsFromItsButtonInPoints) {
  if (!started()) return;
  call("ui.resize", R"({"width":1600,"height":1000})");
  // A table far enough right that the menu's corner lies inside the window at 200 %.
  call("engine.execute", R"({"command":"range.setValues","params":{"range":"F1:G3","values":[["Item","Count"],["a",1],["b",2]]}})");
  call("engine.execute", R"({"command":"insert.table","params":{"range":"F1:G3"}})");
  std::vector<std::pair<double, double>> offsets;
  for (const int percent : {100, 200}) {
    SCOPED_TRACE(percent);
    call("command", R"({"command":"view.interfaceScale","params":{"percent":)" + std::to_string(percent) + "}}");
    test::wait_glyphs_arrived(client());
    (void)settled();
    const std::optional<test::CellBox> b = test::cell_box(client(), "G1");
    ASSERT_TRUE(b.has_value());
    // The button keeps the sheet's zoom, whatever the interface size.
    const double px = b->x + b->w - 8.0, py = b->y + b->h / 2;
    click(px, py);
    const JsonValue r = settled();
    (void)test::kept_screenshot(client(), "filter-menu-place-" + std::to_string(percent) + ".png");
    const JsonValue* open = r.find("popup")->find("open");
    ASSERT_TRUE(open != nullptr && open->is_object()) << "the drop-down did not open";
    EXPECT_EQ(open->find("kind")->as_string(), "filterMenu");
    const JsonValue* frame = open->find("frame");
    offsets.emplace_back(num(frame, "x") - px, num(frame, "y") - py);
    // Its corner: 180 points toward the cell and 10 below the press.
    const double pt = percent / 100.0;
    EXPECT_NEAR(offsets.back().first, -180.0 * pt, 1.5);
    EXPECT_NEAR(offsets.back().second, 10.0 * pt, 1.5);
    call("ui.key", R"({"key":"Escape"})");
    (void)settled();
  }
  ASSERT_EQ(offsets.size(), 2u);
  EXPECT_NEAR(offsets[1].first, 2 * offsets[0].first, 2.0);
  EXPECT_NEAR(offsets[1].second, 2 * offsets[0].second, 2.0);
  // In a 1280 × 800 window at 200 % it moves up inside the window, its Apply shown whole.
  call("ui.resize", R"({"width":1280,"height":800})");
  call("command", R"({"command":"view.interfaceScale","params":{"percent":200}})");
  test::wait_glyphs_arrived(client());
  (void)settled();
  const std::optional<test::CellBox> b = test::cell_box(client(), "G1");
  ASSERT_TRUE(b.has_value());
  click(b->x + b->w - 8.0, b->y + b->h / 2);
  const JsonValue r = settled();
  (void)test::kept_screenshot(client(), "filter-menu-place-200-1280x800.png");
  const JsonValue* open = r.find("popup")->find("open");
  ASSERT_TRUE(open != nullptr && open->is_object()) << "the drop-down did not open";
  const JsonValue* frame = open->find("frame");
  EXPECT_GE(num(frame, "y"), -0.5);
  EXPECT_LE(num(frame, "y") + num(frame, "h"), 800.5);
  bool apply = false;
  for (const JsonValue& row : open->find("rows")->items()) {
    if (row.find("action")->as_string() != "filter:apply") continue;
    apply = num(&row, "y") >= num(frame, "y") && num(&row, "y") + num(&row, "h") <= num(frame, "y") + num(frame, "h") + 0.5;
  }
  EXPECT_TRUE(apply) << "Apply is not shown whole";
  call("ui.key", R"({"key":"Escape"})");
  (void)settled();
  call("command", R"({"command":"view.interfaceScale","params":{"percent":100}})");
}

TEST_F(ProgramPopupFrames, AtLargeSizesTheGridsMenusStayInsideTheWindowAndScroll) {
  if (!started()) return;
  call("command", R"({"command":"view.interfaceScale","params":{"percent":200}})");
  double window_w = 1280, window_h = 800;
  JsonValue r;
  const auto inside_window = [&](const JsonValue* f) {
    EXPECT_GE(num(f, "x"), -0.5);
    EXPECT_GE(num(f, "y"), -0.5);
    EXPECT_LE(num(f, "x") + num(f, "w"), window_w + 0.5);
    EXPECT_LE(num(f, "y") + num(f, "h"), window_h + 0.5);
  };
  // A row wholly inside the part of the menu it shows in.
  const auto shown_whole = [](const JsonValue& row, const JsonValue* within) {
    return num(&row, "y") >= num(within, "y") - 0.5 &&
           num(&row, "y") + num(&row, "h") <= num(within, "y") + num(within, "h") + 0.5;
  };
  struct Case {
    std::string name;
    std::string cell;
    bool header = false;
    double height = 800;
  };
  // The cell menu from a cell high and one low on the sheet, the column menu
  // from its header, and the cell menu in a window lower than the menu.
  const std::vector<Case> cases = {{"the cell menu from B2", "B2"},
                                   {"the cell menu from a low cell", ""},
                                   {"the column menu", "C1", true},
                                   {"the cell menu in a low window", "B1", false, 560}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window_h = c.height;
    call("ui.resize", R"({"width":1280,"height":)" + std::to_string(static_cast<int>(c.height)) + "}");
    test::wait_glyphs_arrived(client());
    r = settled();
    std::string a1 = c.cell;
    if (a1.empty()) {
      // The lowest row shown whole above the sheet tabs and the status bar.
      for (int row = 2; row < 60; ++row) {
        const std::optional<test::CellBox> b = test::cell_box(client(), "B" + std::to_string(row));
        if (!b || !b->visible || b->y + b->h > window_h - 140) break;
        a1 = "B" + std::to_string(row);
      }
    }
    const std::optional<test::CellBox> b = test::cell_box(client(), a1);
    ASSERT_TRUE(b.has_value()) << a1;
    const double px = b->x + b->w / 2, py = c.header ? b->y - 10 : b->y + b->h / 2;
    click(px, py, true);
    r = settled();
    (void)test::kept_screenshot(client(), "grid-menu-200-" + std::to_string(&c - cases.data()) + ".png");
    const JsonValue* open = r.find("popup")->find("open");
    ASSERT_TRUE(open != nullptr && open->is_object()) << "no menu opened";
    EXPECT_EQ(open->find("kind")->as_string(), c.header ? "columnMenu" : "cellMenu");
    const JsonValue* frame = open->find("frame");
    inside_window(frame);
    const bool below = num(frame, "y") >= py - 0.5;
    const bool above = num(frame, "y") + num(frame, "h") <= py + 0.5;
    const bool moved_up = num(frame, "y") + num(frame, "h") >= window_h - 10;
    const bool scrolling = open->find("region")->is_object();
    // Below the pointer, above it, or (too tall for either side) moved up to end at the window's foot.
    EXPECT_TRUE(below || above || moved_up) << "frame top " << num(frame, "y") << ", pointer " << py;
    // The cell menu's twenty-odd rows at 200 % are taller than the low window; a
    // menu that scrolls takes the window's height.
    if (c.height < 700) {
      EXPECT_TRUE(scrolling);
    }
    if (scrolling) {
      EXPECT_GE(num(frame, "h"), window_h - 10);
    }
    // Every entry comes into view whole: the wheel over the menu scrolls it to its end.
    // The wheel's reports replace r, so what is read of the first one is kept here.
    const std::size_t count = static_cast<std::size_t>(open->find("count")->as_number().as_f64());
    const double frame_x = num(frame, "x"), frame_y = num(frame, "y");
    std::vector<std::size_t> seen;
    for (int notch = 0; notch < 60; ++notch) {
      const JsonValue* o = r.find("popup")->find("open");
      ASSERT_TRUE(o != nullptr && o->is_object()) << "the wheel closed the menu";
      const JsonValue* region = o->find("region");
      inside_window(o->find("frame"));
      for (const JsonValue& row : o->find("rows")->items()) {
        const std::size_t id = static_cast<std::size_t>(num(&row, "index"));
        if (shown_whole(row, region->is_object() ? region : o->find("frame")) &&
            std::find(seen.begin(), seen.end(), id) == seen.end())
          seen.push_back(id);
      }
      if (!region->is_object() || num(o, "scroll") >= num(o, "maxScroll") - 0.5) break;
      (void)call("ui.wheel", R"({"x":)" + std::to_string(num(region, "x") + num(region, "w") / 2) + R"(,"y":)" +
                                 std::to_string(num(region, "y") + num(region, "h") / 2) + R"(,"dy":-48})");
      r = settled();
    }
    EXPECT_GE(seen.size(), count) << "entries never shown whole";
    if (scrolling) {
      // The arrow keys bring the entry they reach into view: Up from the top wraps to the last.
      call("ui.wheel", R"({"x":)" + std::to_string(frame_x + 20) + R"(,"y":)" + std::to_string(frame_y + 40) +
                           R"(,"dy":2000})");
      r = settled();
      EXPECT_NEAR(num(r.find("popup")->find("open"), "scroll"), 0.0, 0.5);
      call("ui.key", R"({"key":"ArrowUp"})");
      r = settled();
      const JsonValue* o = r.find("popup")->find("open");
      EXPECT_NEAR(num(o, "scroll"), num(o, "maxScroll"), 0.5) << "the last entry is not scrolled into view";
    }
    call("ui.key", R"({"key":"Escape"})");
    (void)settled();
  }
  call("command", R"({"command":"view.interfaceScale","params":{"percent":100}})");
}

// The grid's menus, the sheet tab's menu, the AutoFilter drop-down and the
// validation list in each interface language of the table, at 100 % and
// 200 % interface size, in a window 1280 × 800 and a short one 1280 × 600:
// each opens next to the pointer or its button (below it where it fits,
// else above it, else moved up to end inside the window), its frame and
// rows inside the window, and each entry's text drawn inside its row.
class ProgramPopupPlaces : public ProgramPopupFrames, public ::testing::WithParamInterface<std::string> {
 protected:
  // The texts the next three frames draw, with where each was drawn.
  JsonValue drawn_with_boxes() {
    (void)call("ui.drawnTexts", R"({"record":true})");
    test::wait_frames(client(), 3);
    JsonValue r = call("ui.drawnTexts");
    (void)call("ui.drawnTexts", R"({"record":false})");
    return r;
  }
};

// A rectangle of a report as left, top, right, bottom: [x, y, w, h] or {"x", "y", "w", "h"}.
struct PlacedBox {
  double left = 0, top = 0, right = 0, bottom = 0;
};
PlacedBox box_of(const JsonValue* r) {
  const auto at = [&](std::size_t i, const char* name) {
    return r->is_array() ? r->items()[i].as_number().as_f64() : r->find(name)->as_number().as_f64();
  };
  return PlacedBox{at(0, "x"), at(1, "y"), at(0, "x") + at(2, "w"), at(1, "y") + at(3, "h")};
}
bool holds(const PlacedBox& outer, const PlacedBox& inner) {
  return inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5 && inner.top >= outer.top - 0.5 &&
         inner.bottom <= outer.bottom + 0.5;
}
std::string box_text(const PlacedBox& b) {
  return "[" + std::to_string(b.left) + ", " + std::to_string(b.top) + " \u2013 " + std::to_string(b.right) + ", " +
         std::to_string(b.bottom) + "]";
}

// The drawn text of a row labelled `label` on `screen`: an interface text
// by its English key (a header menu's keys are prefixed "Column menu|" or "Row menu|"), a
// cell's value as it is.
const JsonValue* drawn_label(const JsonValue& drawn, std::string_view screen, const std::string& label) {
  for (const JsonValue& t : drawn.find("texts")->items()) {
    if (t.find("screen")->as_string() != screen || t.find("box") == nullptr) continue;
    const JsonValue* key = t.find("key");
    const std::string k = key != nullptr && key->is_string() ? key->as_string() : std::string();
    if (k == label || k.ends_with("|" + label) || (k.empty() && t.find("text")->as_string() == label)) return &t;
  }
  return nullptr;
}

TEST_P(ProgramPopupPlaces, EachPopupOpensBesideItsPointInsideTheWindowWithItsTextsInTheirRows) {
  if (!started()) return;
  call("command", R"({"command":"app.language.set","params":{"language":")" + GetParam() + "\"}}");
  call("engine.execute", R"({"command":"range.setValues","params":{"range":"F1:G3","values":[["Item","Count"],["a",1],["b",2]]}})");
  call("engine.execute", R"({"command":"insert.table","params":{"range":"F1:G3"}})");
  call("engine.execute", R"({"command":"data.validation","params":{"range":"D1:D200","type":"list","formula1":"North,South,East,West,Up,Down"}})");
  const double width = 1280;
  int config = 0;
  for (const int percent : {100, 200}) {
    for (const int height : {800, 600}) {
      ++config;
      SCOPED_TRACE(GetParam() + " at " + std::to_string(percent) + " % in 1280 \u00d7 " + std::to_string(height));
      const double pt = percent / 100.0, margin = 2.0 * pt;
      call("ui.resize", R"({"width":1280,"height":)" + std::to_string(height) + "}");
      call("command", R"({"command":"view.interfaceScale","params":{"percent":)" + std::to_string(percent) + "}}");
      test::wait_glyphs_arrived(client());
      (void)settled();
      const JsonValue tab_rect = first_tab_rect();
      const PlacedBox tab = box_of(&tab_rect);
      // The lowest row shown whole above the sheet tabs; a table whose
      // header stands there, in columns of this size's own.
      int low = 1;
      for (int row = 2; row < 80; ++row) {
        const std::optional<test::CellBox> b = test::cell_box(client(), "A" + std::to_string(row));
        if (!b || !b->visible || b->y + b->h > tab.top) break;
        low = row;
      }
      const std::string first_col(1, static_cast<char>('I' + 3 * config)), second_col(1, static_cast<char>('J' + 3 * config));
      const std::string low_table = first_col + std::to_string(low) + ":" + second_col + std::to_string(low + 2);
      call("engine.execute", R"({"command":"range.setValues","params":{"range":")" + low_table +
                                 R"(","values":[["Name","Size"],["x",1],["y",2]]}})");
      call("engine.execute", R"({"command":"insert.table","params":{"range":")" + low_table + "\"}}");
      (void)settled();
      const auto cell = [&](const std::string& a1) {
        const std::optional<test::CellBox> b = test::cell_box(client(), a1);
        EXPECT_TRUE(b.has_value() && b->visible) << a1;
        return b.value_or(test::CellBox{});
      };
      enum class Kind { Menu, Filter, List, TabMenu };
      struct Case {
        std::string name;
        Kind kind;
        std::string a1;  // the cell it opens from (or on whose header)
        char header = 0;  // 'c', 'r': the column's or the row's header
      };
      const std::string l = std::to_string(low);
      const std::vector<Case> cases = {
          {"the cell menu from C3", Kind::Menu, "C3"},
          {"the cell menu from a low cell", Kind::Menu, "C" + l},
          {"the row header menu of a low row", Kind::Menu, "A" + l, 'r'},
          {"the column header menu", Kind::Menu, "C1", 'c'},
          {"the sheet tab menu", Kind::TabMenu, ""},
          {"the AutoFilter drop-down of row 1", Kind::Filter, "G1"},
          {"the AutoFilter drop-down of a low header", Kind::Filter, second_col + l},
          {"the validation list of D2", Kind::List, "D2"},
          {"the validation list of a low cell", Kind::List, "D" + l},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Where it opens from: the pointer, and the cell it must not cover.
        double px = 0, py = 0;
        test::CellBox at;
        if (!c.a1.empty()) at = cell(c.a1);
        switch (c.kind) {
          case Kind::Menu:
            px = c.header == 'r' ? at.x - 8 : at.x + at.w / 2;
            py = c.header == 'c' ? at.y - 8 : at.y + at.h / 2;
            click(px, py, true);
            break;
          case Kind::Filter:
            px = at.x + at.w - 8;
            py = at.y + at.h / 2;
            click(px, py);
            break;
          case Kind::List: {
            call("selection.set", R"({"range":")" + c.a1 + "\"}");
            const JsonValue r = settled();
            const JsonValue* button = r.find("popup")->find("listButton");
            ASSERT_TRUE(button != nullptr && button->is_object()) << "no list button";
            click_centre(button);
            break;
          }
          case Kind::TabMenu:
            px = (tab.left + tab.right) / 2;
            py = (tab.top + tab.bottom) / 2;
            click(px, py, true);
            break;
        }
        const JsonValue r = settled();
        const JsonValue drawn = drawn_with_boxes();
        if (percent == 200) {
          (void)test::kept_screenshot(client(), "popup-places-" + GetParam() + "-200-" + std::to_string(height) + "-" +
                                                    std::to_string(&c - cases.data()) + ".png");
        }
        const PlacedBox window{0, 0, width, static_cast<double>(height)};
        // Below its point where it fits, else above (above the cell for the
        // drop-down and the list), else moved up to end inside the window.
        const auto beside = [&](const PlacedBox& f, double below_top, double above_bottom) {
          const double h = f.bottom - f.top;
          if (below_top + h <= height - margin + 0.5) {
            EXPECT_NEAR(f.top, below_top, 0.5) << "not just below its point";
          } else if (above_bottom - h >= margin - 0.5) {
            EXPECT_NEAR(f.bottom, above_bottom, 0.5) << "not just above its point";
          } else {
            EXPECT_TRUE(std::abs(f.bottom - (height - margin)) < 0.5 || f.top < 0.5)
                << "neither below nor above, and not moved up to end inside the window: " << box_text(f);
          }
        };
        std::string screen = c.kind == Kind::TabMenu ? "Sheet tabs" : c.kind == Kind::List ? "Validation list" : "Grid menu";
        std::vector<std::pair<std::string, PlacedBox>> rows;  // each shown row's label and rectangle
        if (c.kind == Kind::TabMenu) {
          for (const JsonValue& row : r.find("bottom")->find("menu")->items())
            rows.emplace_back(row.find("label")->as_string(), box_of(row.find("rect")));
          ASSERT_FALSE(rows.empty()) << "the tab menu did not open";
          PlacedBox menu = rows.front().second;
          for (const auto& [label, b] : rows) {
            menu = PlacedBox{std::min(menu.left, b.left), std::min(menu.top, b.top), std::max(menu.right, b.right),
                       std::max(menu.bottom, b.bottom)};
          }
          EXPECT_TRUE(holds(window, menu)) << box_text(menu);
          // Above the tab by a gap in points where it fits there, from the
          // pointer's x (its frame's inset before the rows); else beside the
          // tab, a gap of points from it, or over the room above it; never on it.
          const double inset = 4.0 * pt;
          const PlacedBox frame = box_of(r.find("bottom")->find("menuFrame"));
          EXPECT_TRUE(holds(window, frame)) << box_text(frame);
          EXPECT_FALSE(frame.left < tab.right && tab.left < frame.right && frame.top < tab.bottom &&
                       tab.top < frame.bottom)
              << "the menu " << box_text(frame) << " covers its tab " << box_text(tab);
          if (tab.top - 2.0 * pt - (menu.bottom - menu.top + 2 * inset) >= 0) {
            EXPECT_NEAR(menu.bottom + inset, tab.top - 2.0 * pt, 0.5);
            EXPECT_NEAR(menu.left - inset, std::min(px, width - (menu.right - menu.left) - 2 * inset), 0.5);
          } else if (frame.bottom > tab.top) {
            EXPECT_TRUE(std::abs(frame.left - (tab.right + 2.0 * pt)) < 0.5 ||
                        std::abs(frame.right - (tab.left - 2.0 * pt)) < 0.5)
                << "not beside its tab: " << box_text(frame);
          } else {
            EXPECT_NEAR(frame.top, 0.0, 0.5);
            EXPECT_NEAR(frame.bottom, tab.top - 2.0 * pt, 0.5);
          }
        } else {
          const JsonValue* open = r.find("popup")->find("open");
          ASSERT_TRUE(open != nullptr && open->is_object()) << "nothing opened";
          const PlacedBox f = box_of(open->find("frame"));
          EXPECT_TRUE(holds(window, f)) << "outside the window: " << box_text(f);
          const double w = f.right - f.left;
          if (c.kind == Kind::Menu) {
            EXPECT_NEAR(f.left, std::min(px, width - w), 0.5);
            beside(f, py, py);
          } else if (c.kind == Kind::Filter) {
            // Its corner 180 points toward the cell and 10 below the press.
            EXPECT_NEAR(f.left, std::clamp(px - 180.0 * pt, 0.0, width - w), 0.5);
            beside(f, py + 10.0 * pt, at.y);
          } else {
            EXPECT_NEAR(f.left, std::min<double>(at.x, width - w), 0.5);
            beside(f, at.y + at.h, at.y);
          }
          const JsonValue* region = open->find("region");
          const bool scrolling = region->is_object();
          const PlacedBox part = scrolling ? box_of(region) : f;
          if (scrolling) {
            EXPECT_TRUE(holds(f, part));
          }
          for (const JsonValue& row : open->find("rows")->items()) {
            if (row.find("separator")->as_bool()) continue;
            const PlacedBox b = box_of(&row);
            // A row half scrolled out of view is cut at the scrolling part's edge, as it should be.
            if (scrolling && b.bottom > part.top && b.top < part.bottom && !holds(part, b)) continue;
            EXPECT_TRUE(holds(f, b)) << row.find("label")->as_string() << " " << box_text(b) << " outside the frame";
            rows.emplace_back(row.find("label")->as_string(), b);
          }
          if (!scrolling) {
            EXPECT_EQ(open->find("rows")->items().size(), static_cast<std::size_t>(num(open, "count")))
                << "entries missing from a menu that does not scroll";
          }
        }
        // Each entry's text is drawn inside its row, nothing of the popup cut at its side.
        int matched = 0;
        for (const auto& [label, b] : rows) {
          if (label.empty()) continue;
          const JsonValue* t = drawn_label(drawn, screen, label);
          if (t == nullptr) continue;
          ++matched;
          const PlacedBox text = box_of(t->find("box"));
          EXPECT_TRUE(holds(b, text)) << "\u201c" << t->find("text")->as_string() << "\u201d drawn at " << box_text(text)
                                      << " outside its row " << box_text(b);
        }
        EXPECT_GE(matched, static_cast<int>(rows.size()) / 2) << "the rows' texts were not found among the drawn texts";
        for (const JsonValue& t : drawn.find("texts")->items()) {
          const JsonValue* overrun = t.find("overrun");
          if (t.find("screen")->as_string() == screen && overrun != nullptr) {
            EXPECT_LE(overrun->as_number().as_f64(), 1.0) << "\u201c" << t.find("text")->as_string() << "\u201d is cut";
          }
        }
        call("ui.key", R"({"key":"Escape"})");
        (void)settled();
      }
    }
  }
  call("command", R"({"command":"view.interfaceScale","params":{"percent":100}})");
}

INSTANTIATE_TEST_SUITE_P(Languages, ProgramPopupPlaces, ::testing::Values(std::string("en"), std::string("de")),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param == "en" ? std::string("English") : std::string("German");
                         });

}  // namespace
}  // namespace tabloom::gui
