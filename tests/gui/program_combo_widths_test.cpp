// The real program under Xvfb in English, German, Japanese and Russian at
// the interface sizes of 100% and of 200%: the combo boxes outside dialogs
// show their items whole. The ribbon's font name, font size and number
// format boxes, the File view's pages (the print settings, the options)
// and the PivotTable Fields pane are drawn while the program records, for
// each combo box, the room its chosen item shows in; then each box is
// opened and the rows of its list are recorded too. A box narrower than
// its longest item's text shows that item cut when it is chosen, so it
// fails, except the font box, which shortens a long name with an ellipsis
// as desktop programs do (its shown text must fit); a row of an open list
// too narrow for its text fails as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/i18n/translate.h"
#include "gui/state/internal/file_view_state.h"
#include "io/base64.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {
namespace combo_widths {

using core::json::JsonValue;
using test::control_call;

struct Sweep {
  i18n::Language language;
  int percent;
};

// Named in the test's listing.
void PrintTo(const Sweep& s, std::ostream* os) { *os << i18n::code(s.language) << " " << s.percent << "%"; }

std::vector<Sweep> sweeps() {
  std::vector<Sweep> out;
  for (const i18n::Language language :
       {i18n::Language::en, i18n::Language::de, i18n::Language::ja, i18n::Language::ru}) {
    for (const int percent : {100, 200}) out.push_back({language, percent});
  }
  return out;
}

std::string sweep_name(const ::testing::TestParamInfo<Sweep>& info) {
  return std::string(i18n::code(info.param.language)) + std::to_string(info.param.percent);
}

double num(const JsonValue& o, const char* key) {
  const JsonValue* v = o.find(key);
  return v != nullptr && v->is_number() ? v->as_number().as_f64() : 0.0;
}

// The combo boxes that shorten their choice with an ellipsis instead of
// growing to their longest item: the font box, whose list names every
// installed font.
const std::set<std::string, std::less<>> kShorteningBoxes = {"picker:home.fontName"};

// A screen the sweep shows, and how to show it and leave it.
struct Shown {
  std::string name;
  std::function<void()> show, leave;
};

class ProgramComboWidths : public test::ProgramFixture, public ::testing::WithParamInterface<Sweep> {
 protected:
  ProgramComboWidths() : ProgramFixture("combo-widths-") {}
  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return control_call(client(), method, params);
  }
  // The record of two frames drawn once the last input has taken effect.
  JsonValue look() {
    test::wait_input_handled(client());
    test::wait_frames(client(), 2);
    (void)call("ui.drawnTexts");
    test::wait_frames(client(), 2);
    return call("ui.drawnTexts");
  }
  void keep_picture(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(YXO_BINARY_DIR) / "combo-widths";
    std::filesystem::create_directories(dir);
    std::string file = name + ".png";
    std::replace(file.begin(), file.end(), ' ', '-');
    std::replace(file.begin(), file.end(), '/', '-');
    const JsonValue r = call("ui.screenshot");
    if (const std::optional<std::string> png = io::decode_base64(r.find("base64")->as_string()))
      std::ofstream(dir / file, std::ios::binary | std::ios::trunc) << *png;
  }
};

TEST_P(ProgramComboWidths, EveryComboBoxShowsItsItemsWhole) {
  if (!started()) return;
  const Sweep at = GetParam();
  const std::string code(i18n::code(at.language));
  const std::string percent = std::to_string(at.percent);
  if (at.language == i18n::Language::ja && !east_asian_font(code)) GTEST_SKIP() << "no font for " << code;
  call("ui.resize", R"({"width":1440,"height":900})");
  call("command", R"({"command":"app.language.set","params":{"language":")" + code + R"("}})");
  call("command", R"({"command":"view.interfaceScale","params":{"percent":)" + percent + "}}");
  call(
      "engine.execute",
      R"({"command":"range.setValues","params":{"range":"A1:B3","values":[["Fruit","Qty"],["Apple",3],["Pear",5]]}})");
  call("insert.pivotTable",
       R"({"range":"A1:B3","destination":"Sheet1!D8","rows":["Fruit"],"values":["Qty"]})");
  call("selection.set", R"({"range":"A1"})");
  call("ui.drawnTexts", R"({"record":true})");
  ASSERT_FALSE(test::wait_glyphs_arrived(client()).is_null()) << code << ": the glyphs never arrived";

  std::vector<Shown> screens;
  screens.push_back({"the Home tab", [&] { call("ui.ribbon", R"({"tab":"Home"})"); }, [] {}});
  for (std::size_t i = 0; i < kBackstagePageCount; ++i) {
    const std::string page(page_key(static_cast<BackstagePage>(i)));
    screens.push_back(
        {"the File view's page " + page,
         [&, page] { call("command", R"({"command":"ui.backstage","params":{"page":")" + page + R"("}})"); },
         [&] { call("ui.key", R"({"key":"Escape"})"); }});
  }
  screens.push_back({"the PivotTable Fields pane", [&] { call("ui.cell.click", R"({"cell":"D9"})"); },
                     [&] { call("ui.cell.click", R"({"cell":"A1"})"); }});

  // A font whose name is longer than the font box: the box shortens it.
  const std::string long_font = "Long Named Display Family Condensed Extra Bold";
  screens.push_back({"the Home tab with a long font name",
                     [&] {
                       call("ui.ribbon", R"({"tab":"Home"})");
                       call("selection.set", R"({"range":"B2"})");
                       call("command",
                            R"({"command":"home.fontName","params":{"name":")" + long_font + R"("}})");
                     },
                     [&] { call("selection.set", R"({"range":"A1"})"); }});
  bool shortened = false;

  std::set<std::string> faults, opened;
  const auto fail = [&](const std::string& told, const std::string& picture) {
    if (!faults.insert(told).second) return;
    ADD_FAILURE() << code << " " << percent << "%, " << told;
    keep_picture(code + "-" + percent + "-" + picture);
  };
  // The open list of the box `id` of `screen`, whose choice shows in a room
  // `room` wide: its widest choice fits that room, its rows their texts.
  const auto check_open_list = [&](const JsonValue& open, const std::string& shown_on, const std::string& screen,
                                   const std::string& id, double room) {
    const std::string where = shown_on + ", \u201c" + screen + "\u201d's box " + id;
    const JsonValue* list = nullptr;
    for (const JsonValue& o : open.find("combos")->items()) {
      if (o.find("id")->as_string() == id && o.find("screen")->as_string() == screen && o.find("open")->as_bool())
        list = &o;
    }
    if (list == nullptr) {
      ADD_FAILURE() << code << " " << percent << "%, " << where << ": its list did not open";
      return;
    }
    if (list->find("widestText") == nullptr) return;  // a list with no rows (no printer)
    opened.insert(id);
    const double widest = num(*list, "widestItem");
    if (!kShorteningBoxes.contains(id) && widest > room + 1)
      fail(where + " is " + std::to_string(static_cast<int>(room)) + " px wide for its text, but its item \u201c" +
               list->find("widestText")->as_string() + "\u201d needs " + std::to_string(static_cast<int>(widest)) +
               " px: chosen, it shows cut",
           shown_on + "-" + id);
    if (num(*list, "leastSpare") < -1)
      fail(where + "'s open list cuts its row \u201c" + list->find("tightestText")->as_string() + "\u201d: " +
               std::to_string(static_cast<int>(-num(*list, "leastSpare"))) + " px past its row",
           shown_on + "-" + id + "-list");
  };
  for (const Shown& s : screens) {
    s.show();
    // A File view page or a pane taller than the window is wheeled down a
    // notch at a time, and the boxes that come into sight are opened in turn.
    std::set<std::string> checked_here;
    for (int round = 0; round < 8; ++round) {
      const JsonValue closed = look();
      bool any_new = false;
      for (const JsonValue& t : closed.find("texts")->items()) {
        const std::string text = t.find("text")->as_string();
        if (t.find("screen")->as_string() == "Ribbon" && text != long_font && text.starts_with("Long") &&
            text.ends_with("\u2026") && long_font.starts_with(text.substr(0, text.size() - 3)))
          shortened = true;
      }
      for (const JsonValue& c : closed.find("combos")->items()) {
        const std::string id = c.find("id")->as_string(), screen = c.find("screen")->as_string();
        const double x = num(c, "x"), y = num(c, "y"), w = num(c, "w"), h = num(c, "h");
        // Only a box in sight can be opened by a click.
        if (w <= 0 || x < 0 || y < 0 || x + w > 1440 || y + h > 900) continue;
        if (!checked_here.insert(screen + "/" + id).second) continue;
        any_new = true;
        const std::string where = s.name + ", \u201c" + screen + "\u201d's box " + id;
        if (kShorteningBoxes.contains(id) && num(c, "shown") > w + 1)
          fail(where + " cuts its choice: it is " + std::to_string(static_cast<int>(num(c, "shown"))) +
                   " px wide in a room of " + std::to_string(static_cast<int>(w)) +
                   " px, shown without an ellipsis",
               s.name + "-" + id);
        call("ui.click",
             R"({"x":)" + std::to_string(x + w / 2) + R"(,"y":)" + std::to_string(y + h / 2) + "}");
        check_open_list(look(), s.name, screen, id, w);
        call("ui.key", R"({"key":"Escape"})");
        (void)look();
      }
      const bool pane = s.name.ends_with("pane");
      if ((!s.name.starts_with("the File view") && !pane) || (!any_new && round > 0)) break;
      // The pane lies along the window's right side.
      call("ui.wheel", pane ? R"({"x":1300,"y":600,"dy":-240})" : R"({"x":900,"y":500,"dy":-240})");
    }
    s.leave();
    (void)look();
  }
  // The ribbon's boxes that a narrow ribbon folds into their group's button:
  // asked open, the group's panel opens with the box's list.
  call("ui.ribbon", R"({"tab":"Home"})");
  for (const char* id : {"picker:home.fontName", "picker:home.fontSize", "picker:home.numberFormat"}) {
    if (opened.contains(id)) continue;
    call("ui.ribbon", R"({"click":")" + std::string(id) + R"("})");
    const JsonValue open = look();
    double room = 0;
    for (const JsonValue& o : open.find("combos")->items()) {
      if (o.find("id")->as_string() == id) room = num(o, "w");
    }
    check_open_list(open, "the Home tab's folded groups", "Ribbon", id, room);
    call("ui.key", R"({"key":"Escape"})");
    call("ui.key", R"({"key":"Escape"})");
    (void)look();
  }
  std::string names;
  for (const std::string& id : opened) names += " " + id;
  std::cout << "[ combos   ] " << opened.size() << " opened:" << names << "\n";
  // The boxes were reached and opened.
  for (const char* id : {"picker:home.fontName", "picker:home.fontSize", "picker:home.numberFormat"})
    EXPECT_TRUE(opened.contains(id)) << "the box " << id << " was not opened";
  if (at.percent == 100) {
    EXPECT_TRUE(shortened) << "the font box did not shorten " << long_font << " with an ellipsis";
  }
  EXPECT_GE(opened.size(), 14u) << "only " << opened.size() << " combo boxes were opened";
}

INSTANTIATE_TEST_SUITE_P(EveryLanguageAndSize, ProgramComboWidths, ::testing::ValuesIn(sweeps()), sweep_name);

}  // namespace combo_widths
}  // namespace
}  // namespace tabloom::gui
