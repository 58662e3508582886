// The real program under Xvfb, in English and in German, in a narrow window
// of 800 by 500 and in one of 1440 by 900: every hover tip lies wholly inside
// the window. The pointer rests on the rightmost controls of every ribbon
// tab and on the status bar's zoom buttons, slider, view buttons and last
// figure at the window's right and bottom edges; the program tells where each tip's window lay, and a tip running
// past the window's right or bottom edge shows cut, as one placed left of or
// above the pointer would not.
//
// The tips the program paints itself, in English, German and Japanese at
// 100 % and 200 % in a narrow window (800 by 500 points): the notes and link tips of cells in
// the last column and the last row the grid shows, the formula editor's
// completion list with its signature and its argument tip in a cell at the
// grid's far corner and in the formula bar, and the tips of the sheet tab
// bar's buttons and its last tab. Each tip lies inside the window and every
// line of its text inside the tip.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "core/json.h"
#include "gui/i18n/translate.h"
#include "gui/ribbon/internal/ribbon_layout.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "io/base64.h"
#include "language_sweeps.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {
namespace tip_places {

using core::json::JsonValue;
using test::control_call;

struct Window {
  int width, height;
};

struct Sweep {
  i18n::Language language;
  Window window;
};

// Named in the test's listing.
void PrintTo(const Sweep& s, std::ostream* os) { *os << i18n::code(s.language) << " " << s.window.width << "x" << s.window.height; }

std::vector<Sweep> sweeps() {
  std::vector<Sweep> out;
  for (const i18n::Language language : {i18n::Language::en, i18n::Language::de}) {
    for (const Window w : {Window{800, 500}, Window{1440, 900}}) out.push_back({language, w});
  }
  return out;
}

std::string sweep_name(const ::testing::TestParamInfo<Sweep>& info) {
  return std::string(i18n::code(info.param.language)) + std::to_string(info.param.window.width) + "x" +
         std::to_string(info.param.window.height);
}

std::array<double, 4> rect_of(const JsonValue& r) {
  const auto& a = r.items();
  return {a[0].as_number().as_f64(), a[1].as_number().as_f64(), a[2].as_number().as_f64(), a[3].as_number().as_f64()};
}

class ProgramTipPlaces : public test::ProgramFixture, public ::testing::WithParamInterface<Sweep> {
 protected:
  ProgramTipPlaces() : ProgramFixture("tip-places-") {}
};

TEST_P(ProgramTipPlaces, EveryHoverTipLiesInsideTheWindow) {
  if (!started()) return;
  const Sweep at = GetParam();
  const std::string code(i18n::code(at.language));
  const std::string size = std::to_string(at.window.width) + "x" + std::to_string(at.window.height);
  const std::filesystem::path pictures = std::filesystem::path(YXO_BINARY_DIR) / "tip-places";
  std::filesystem::create_directories(pictures);
  const auto call = [&](std::string_view method, std::string_view params = "{}") {
    return control_call(client(), method, params);
  };
  call("ui.resize", R"({"width":)" + std::to_string(at.window.width) + R"(,"height":)" +
                        std::to_string(at.window.height) + "}");
  call("command", R"({"command":"app.language.set","params":{"language":")" + code + R"("}})");
  call("engine.execute", R"({"command":"range.setValues","params":{"range":"A1:B2","values":[[1,2],[3,4]]}})");
  call("selection.set", R"({"range":"A1:B2"})");
  call("ui.drawnTexts", R"({"record":true})");
  test::wait_input_handled(client());
  test::wait_frames(client(), 2);

  // The places the pointer rests on: the name of each, and where.
  struct Place {
    std::string name;
    double x, y;
  };
  const auto places_now = [&](const JsonValue& report, std::vector<Place>& out) {
    const JsonValue* status = report.find("bottom")->find("statusBar");
    for (const char* key : {"zoomIn", "zoomOut", "slider", "percent"}) {
      const JsonValue* r = status->find(key);
      if (r == nullptr || !r->is_array()) continue;
      const auto [x, y, w, h] = rect_of(*r);
      out.push_back({std::string("the status bar's ") + key, x + w / 2, y + h / 2});
    }
    for (const JsonValue& v : status->find("views")->items()) {
      const auto [x, y, w, h] = rect_of(*v.find("rect"));
      out.push_back({"the view button " + v.find("view")->as_string(), x + w / 2, y + h / 2});
    }
    const JsonValue* stats = status->find("stats");
    if (stats != nullptr && stats->is_array() && !stats->items().empty()) {
      const auto [x, y, w, h] = rect_of(*stats->items().back().find("rect"));
      out.push_back({"the status bar's last figure", x + w / 2, y + h / 2});
    }
  };
  std::vector<std::string> tabs(fixed_ribbon_tabs().begin(), fixed_ribbon_tabs().end());
  std::set<std::string> faults;
  int hovers = 0, tipped = 0;
  const auto hover = [&](const Place& p) {
    // Away first, so that the tip is laid out anew where it is asked for.
    call("ui.move", R"({"x":)" + std::to_string(at.window.width / 2) + R"(,"y":)" +
                        std::to_string(at.window.height / 2) + "}");
    test::wait_frames(client(), 2);
    (void)call("ui.drawnTexts");
    call("ui.move", R"({"x":)" + std::to_string(p.x) + R"(,"y":)" + std::to_string(p.y) + "}");
    test::wait_input_handled(client());
    // A tip is laid out unseen in its first frame and shown in the next.
    test::wait_frames(client(), 4);
    const JsonValue record = call("ui.drawnTexts");
    ++hovers;
    bool any = false, cut = false;
    for (const JsonValue& t : record.find("tips")->items()) {
      any = true;
      const double x = t.find("x")->as_number().as_f64(), y = t.find("y")->as_number().as_f64();
      const double w = t.find("w")->as_number().as_f64(), h = t.find("h")->as_number().as_f64();
      if (x >= 0 && y >= 0 && x + w <= at.window.width && y + h <= at.window.height) continue;
      cut = true;
      const std::string told = p.name + ": the tip \u201c" + t.find("text")->as_string() + "\u201d lies at (" +
                               std::to_string(static_cast<int>(x)) + ", " + std::to_string(static_cast<int>(y)) +
                               ", " + std::to_string(static_cast<int>(w)) + " by " +
                               std::to_string(static_cast<int>(h)) + "), past the window's edge";
      if (faults.insert(told).second) ADD_FAILURE() << code << " " << size << ", " << told;
    }
    if (any) ++tipped;
    if (cut) {
      std::string file = code + "-" + size + "-" + p.name + ".png";
      std::replace(file.begin(), file.end(), ' ', '-');
      const JsonValue shot = call("ui.screenshot");
      if (const std::optional<std::string> png = io::decode_base64(shot.find("base64")->as_string()))
        std::ofstream(pictures / file, std::ios::binary | std::ios::trunc) << *png;
    }
  };
  // The status bar's right end, along the window's foot.
  {
    std::vector<Place> places;
    places_now(call("ui.inspect"), places);
    ASSERT_GE(places.size(), 5u) << "the status bar told of no zoom or view buttons";
    for (const Place& p : places) hover(p);
  }
  // The rightmost buttons of every ribbon tab.
  for (const std::string& tab : tabs) {
    call("ui.ribbon", R"({"tab":")" + tab + R"("})");
    test::wait_input_handled(client());
    test::wait_frames(client(), 2);
    const JsonValue report = call("ui.inspect");
    std::vector<std::array<double, 4>> rects;
    for (const JsonValue& c : report.find("ribbon")->find("controls")->items()) rects.push_back(rect_of(*c.find("rect")));
    ASSERT_FALSE(rects.empty()) << "the ribbon tab " << tab << " told of no controls";
    std::sort(rects.begin(), rects.end(), [](const auto& a, const auto& b) { return a[0] + a[2] > b[0] + b[2]; });
    for (std::size_t i = 0; i < std::min<std::size_t>(2, rects.size()); ++i) {
      const auto [x, y, w, h] = rects[i];
      hover({"the ribbon tab " + tab + "'s control at the right (" + std::to_string(i + 1) + ")", x + w * 0.75,
             y + h / 2});
    }
  }
  call("ui.ribbon", R"({"tab":"Home"})");
  // Most places have a tip: the record told of them.
  EXPECT_GT(tipped, hovers / 2) << tipped << " of " << hovers << " places showed a tip";
}

INSTANTIATE_TEST_SUITE_P(NarrowAndNormalWindows, ProgramTipPlaces, ::testing::ValuesIn(sweeps()), sweep_name);

// The window the painted tips are swept in: the narrow one, where they
// meet its edges, as many points wide and high at either size.
Window narrow_window(int percent) { return Window{800 * percent / 100, 500 * percent / 100}; }

class ProgramPaintedTips : public test::ProgramFixture, public ::testing::WithParamInterface<test::LanguagePart> {
 protected:
  ProgramPaintedTips() : ProgramFixture("painted-tips-"), window_(narrow_window(GetParam().percent)) {}
  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return control_call(client(), method, params);
  }
  void command(std::string_view id, std::string_view params) {
    call("command", R"({"command":")" + std::string(id) + R"(","params":)" + std::string(params) + "}");
  }
  void move(double x, double y) {
    call("ui.move", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}");
  }
  // What the next frames showed once the last input took effect: a tip is
  // laid out unseen in its first frame and shown in the next.
  JsonValue look() {
    test::wait_input_handled(client());
    test::wait_frames(client(), 2);
    (void)call("ui.drawnTexts");
    test::wait_frames(client(), 3);
    return call("ui.drawnTexts");
  }
  // The tips of a record that pass the window's edge or hold a line of text
  // past their own; each told once, with a picture of it kept.
  int check(const JsonValue& record, const std::string& where) {
    int tips = 0;
    if (record.find("tips")->items().empty()) untipped_ += "\n  " + where;
    const LanguagePartName at{GetParam()};
    for (const JsonValue& t : record.find("tips")->items()) {
      ++tips;
      const auto [x, y, w, h] = box_of(t);
      std::vector<std::string> told;
      const std::string text = t.find("text")->as_string();
      if (x < 0 || y < 0 || x + w > window_.width + 0.5 || y + h > window_.height + 0.5)
        told.push_back("the tip lies at " + box_text(x, y, w, h) + ", past the window's edge");
      for (const JsonValue& l : t.find("lines")->items()) {
        const auto [lx, ly, lw, lh] = box_of(l);
        if (lx < x - 1 || ly < y - 1 || lx + lw > x + w + 1 || ly + lh > y + h + 1)
          told.push_back("a line of its text lies at " + box_text(lx, ly, lw, lh) + ", past the tip at " +
                         box_text(x, y, w, h));
      }
      for (const std::string& f : told) {
        const std::string fault = where + ": \u201c" + text.substr(0, 60) + "\u201d: " + f;
        if (faults_.insert(fault).second) ADD_FAILURE() << at.name << ", " << fault;
      }
      if (!told.empty()) keep_picture(at.name + "-" + where);
    }
    return tips;
  }
  void keep_picture(std::string name) {
    const std::filesystem::path pictures = std::filesystem::path(YXO_BINARY_DIR) / "tip-places";
    std::filesystem::create_directories(pictures);
    std::replace(name.begin(), name.end(), ' ', '-');
    std::replace(name.begin(), name.end(), '\'', '-');
    const JsonValue shot = call("ui.screenshot");
    if (const std::optional<std::string> png = io::decode_base64(shot.find("base64")->as_string()))
      std::ofstream(pictures / (name + ".png"), std::ios::binary | std::ios::trunc) << *png;
  }

 private:
  struct LanguagePartName {
    explicit LanguagePartName(const test::LanguagePart& p)
        : name(std::string(i18n::code(p.language)) + "-" + std::to_string(p.percent)) {}
    std::string name;
  };
  static std::array<double, 4> box_of(const JsonValue& b) {
    const auto num = [&](const char* k) { return b.find(k)->as_number().as_f64(); };
    return {num("x"), num("y"), num("w"), num("h")};
  }
  static std::string box_text(double x, double y, double w, double h) {
    return "(" + std::to_string(static_cast<int>(x)) + ", " + std::to_string(static_cast<int>(y)) + ", " +
           std::to_string(static_cast<int>(w)) + " by " + std::to_string(static_cast<int>(h)) + ")";
  }
  std::set<std::string> faults_;

 protected:
  const Window window_;
  std::string untipped_;  // the places where no tip showed, a line each
};

TEST_P(ProgramPaintedTips, EveryPaintedTipLiesInsideTheWindowWithItsText) {
  if (!started()) return;
  const test::LanguagePart at = GetParam();
  const std::string code(i18n::code(at.language));
  if (at.language == i18n::Language::ja && !east_asian_font(code)) GTEST_SKIP() << "no font for " << code;
  call("ui.resize", R"({"width":)" + std::to_string(window_.width) + R"(,"height":)" +
                        std::to_string(window_.height) + "}");
  command("app.language.set", R"({"language":")" + code + R"("})");
  command("view.interfaceScale", R"({"percent":)" + std::to_string(at.percent) + "}");
  // Sheets enough that the tab bar's last tab stands near its buttons.
  for (const char* name : {"Quarterly figures", "Budget for the year", "Notes and sources"}) {
    call("engine.execute", R"({"command":"home.insertSheet","params":{}})");
    call("engine.execute", R"({"command":"sheet.rename","params":{"name":")" + std::string(name) + R"("}})");
  }
  call("engine.execute", R"({"command":"sheet.activate","params":{"sheet":"Sheet1"}})");
  call("selection.set", R"({"range":"A1"})");
  call("ui.drawnTexts", R"({"record":true})");
  ASSERT_FALSE(test::wait_glyphs_arrived(client()).is_null()) << code << ": the glyphs never arrived";
  JsonValue report = settled();
  const JsonValue* viewport = test::report_member(report, {"sheetView", "viewport"});
  ASSERT_NE(viewport, nullptr) << "the grid told of no viewport";
  const std::optional<core::RangeRef> shown = core::RangeRef::parse_a1(viewport->find("visible")->as_string());
  ASSERT_TRUE(shown.has_value()) << viewport->find("visible")->as_string();
  const core::RangeRef& v = *shown;
  // The cells along the grid's far edges: the last column near its top,
  // the last row near its left, and the far corner. A column or row only
  // partly shown is shown still.
  const std::vector<core::CellRef> edges = {core::CellRef{v.start.row + 1, v.end.col},
                                            core::CellRef{v.end.row, v.start.col + 1},
                                            core::CellRef{v.end.row, v.end.col}};
  int tips = 0;
  const std::string note = "Checked by the auditors before each month ends: leave the figures in this column as "
                           "they are until the report is out.";
  for (const core::CellRef& cell : edges) {
    const std::string a1 = cell.to_a1();
    command("cell.set", R"({"cell":")" + a1 + R"(","input":"go"})");
    command("review.newNote", R"({"cell":")" + a1 + R"(","text":")" + note + R"("})");
    command("insert.link", R"({"cell":")" + a1 + R"(","target":"https://example.com/reports/quarterly/figures.html"})");
  }
  for (const core::CellRef& cell : edges) {
    const std::optional<test::CellBox> b = test::cell_box(client(), cell.to_a1());
    ASSERT_TRUE(b.has_value()) << cell.to_a1();
    // The part of the cell the grid shows: the window's edge cuts a last column or row.
    const double right = std::min<double>(b->x + b->w, window_.width - 20), bottom = b->y + b->h;
    move(std::min<double>(b->x + 6, right - 2), b->y + std::min<double>(b->h / 2, (bottom - b->y) / 2));
    tips += check(look(), "the note and link of " + cell.to_a1());
  }
  move(window_.width / 2.0, 40);
  // The formula editor's pop-ups in the far corner's cell and in the bar.
  const std::string corner = edges.back().to_a1();
  // PIVOTBY's signature is wider than the window at either size.
  for (const char* typed : {"=XLOOKUP(", "=PIVOTBY(", "=XL"}) {
    call("selection.set", R"({"range":")" + corner + R"("})");
    call("ui.text", R"({"text":")" + std::string(typed) + R"("})");
    tips += check(look(), std::string("typing ") + typed + " in " + corner);
    call("ui.key", R"({"key":"Escape"})");
    report = settled();
    const std::optional<std::vector<float>> bar = test::report_numbers(report.find("formulaBarArea"), 4);
    ASSERT_TRUE(bar.has_value()) << "the formula bar told of no field";
    call("ui.click", R"({"x":)" + std::to_string((*bar)[0] + (*bar)[2] / 2) + R"(,"y":)" +
                         std::to_string((*bar)[1] + (*bar)[3] / 2) + "}");
    call("ui.text", R"({"text":")" + std::string(typed) + R"("})");
    tips += check(look(), std::string("typing ") + typed + " in the formula bar");
    call("ui.key", R"({"key":"Escape"})");
    (void)settled();
  }
  // The sheet tab bar's buttons and its last tab.
  report = settled();
  const JsonValue* buttons = test::report_member(report, {"bottom"});
  ASSERT_NE(buttons, nullptr);
  std::vector<std::pair<std::string, std::vector<float>>> bar_places;
  for (const JsonValue& b : buttons->find("tabButtons")->items())
    bar_places.emplace_back("the tab bar's button " + b.find("button")->as_string(),
                            *test::report_numbers(b.find("rect"), 4));
  ASSERT_GE(bar_places.size(), 2u) << "the tab bar told of no buttons";
  const auto& tab_list = buttons->find("tabs")->items();
  ASSERT_FALSE(tab_list.empty());
  bar_places.emplace_back("the last sheet tab", *test::report_numbers(tab_list.back().find("rect"), 4));
  for (const auto& [name, r] : bar_places) {
    move(window_.width / 2.0, window_.height / 2.0);
    (void)look();
    move(r[0] + r[2] / 2, r[1] + r[3] / 2);
    tips += check(look(), name);
  }
  // The sweep saw tips: a note, a link tip, the pop-ups and the buttons' tips.
  EXPECT_GE(tips, 8) << code << " " << at.percent << "%: too few tips were shown; none at:" << untipped_;
}

INSTANTIATE_TEST_SUITE_P(EveryLanguageAndSize, ProgramPaintedTips,
                         ::testing::ValuesIn(test::language_parts({i18n::Language::en, i18n::Language::de,
                                                                   i18n::Language::ja},
                                                                  1)),
                         test::language_part_name);

}  // namespace tip_places
}  // namespace
}  // namespace tabloom::gui
