// Every registered dialog of the real program under Xvfb, in English and
// every translated language at the interface sizes of 100% and of 200%:
// the combo boxes of a dialog show their items whole. Each dialog is opened
// over a workbook with figures, a name, a rule and a chart; the program
// records, for every combo box drawn, the room its chosen item shows in;
// each box in sight is clicked open and the rows of its list are recorded
// too. A box whose chosen item, or whose widest item once chosen, is wider
// than that room shows it cut, and fails; a row of an open list too narrow
// for its text fails as well. A body that scrolls is wheeled to its end and
// the boxes that came into sight are opened in turn. Pictures of what fails
// are kept in dialog-combos/ beside the test binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "dialogs_workbook.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/views/internal/view_registry.h"
#include "language_sweeps.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {
namespace dialog_combos {

using core::json::JsonValue;

double num(const JsonValue& o, const char* key) {
  const JsonValue* v = o.find(key);
  return v != nullptr && v->is_number() ? v->as_number().as_f64() : 0.0;
}

// Every registered dialog, and Format Cells on each of its tabs.
std::vector<std::pair<std::string, std::string>> dialogs_and_tabs() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const ViewRow& row : view_registry()) {
    if (row.kind != ViewKind::Dialog) continue;
    out.emplace_back(std::string(row.id), std::string());
    if (row.id != "formatCells") continue;
    for (const char* tab : {"Alignment", "Font", "Border", "Fill", "Protection"}) out.emplace_back("formatCells", tab);
  }
  return out;
}

// A combo box as a dialog's frame drew it closed.
struct Box {
  std::string id;
  double x = 0, y = 0, w = 0, h = 0, shown = 0;
};

// What the sweep finds wrong with one box: its closed room against what it
// shows, and its open list (`list`, null when it did not open) against its
// rows. Empty when the box shows its items whole.
std::vector<std::string> faults_of(const Box& closed, const JsonValue* list) {
  std::vector<std::string> out;
  const auto px = [](double v) { return std::to_string(static_cast<int>(v + 0.5)); };
  if (closed.shown > closed.w + 1)
    out.push_back("its choice is " + px(closed.shown) + " px wide in a room of " + px(closed.w) + " px: it shows cut");
  if (list == nullptr || list->find("widestText") == nullptr) return out;
  const double widest = num(*list, "widestItem");
  if (widest > closed.w + 1)
    out.push_back("its item \u201c" + list->find("widestText")->as_string() + "\u201d needs " + px(widest) +
                  " px of a room of " + px(closed.w) + " px: chosen, it shows cut");
  if (num(*list, "leastSpare") < -1)
    out.push_back("its open list cuts the row \u201c" + list->find("tightestText")->as_string() + "\u201d by " +
                  px(-num(*list, "leastSpare")) + " px");
  return out;
}

// What the sweep counts as a cut box and what it lets be.
TEST(DialogComboRules, AChoiceOrARowWiderThanItsRoomIsAFault) {
  const auto list = [](double widest, double spare) {
    JsonValue l = JsonValue::object();
    l.set("widestItem", widest);
    l.set("widestText", std::string("Ausgewählte Zellen"));
    l.set("tightestText", std::string("Ausgewählte Zellen"));
    l.set("leastSpare", spare);
    return l;
  };
  struct Case {
    const char* what;
    double room, shown;
    std::optional<JsonValue> open;
    std::size_t faults;
  };
  const Case cases[] = {
      {"a choice that fits, its list not open", 120, 90, std::nullopt, 0},
      {"a choice a pixel over, as rounding gives", 120, 121, std::nullopt, 0},
      {"a choice wider than the room", 120, 140, std::nullopt, 1},
      {"a list whose widest item fits and whose rows hold their texts", 120, 90, list(118, 4), 0},
      {"a list whose widest item is wider than the closed box", 120, 90, list(150, 4), 1},
      {"a list that cuts a row", 120, 90, list(110, -12), 1},
      {"all three at once", 120, 140, list(150, -12), 3},
  };
  for (const Case& c : cases) {
    const Box box{"combo", 0, 0, c.room, 20, c.shown};
    EXPECT_EQ(faults_of(box, c.open ? &*c.open : nullptr).size(), c.faults) << c.what;
  }
}

// Each language and size's dialogs in one program: few dialogs have boxes,
// and the whole registry takes well under a minute.
constexpr int kParts = 1;

class ProgramDialogCombos : public test::ProgramFixture, public ::testing::WithParamInterface<test::LanguagePart> {
 protected:
  ProgramDialogCombos() : ProgramFixture("dialog-combos-") {}
  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return test::control_call(client(), method, params);
  }
  JsonValue run(std::string_view command, std::string_view params) {
    JsonValue p = JsonValue::object();
    p.set("command", std::string(command));
    p.set("params", core::json::parse(params).value());
    core::Result<JsonValue> r = client().call("engine.execute", p);
    return r.ok() ? std::move(r).value() : JsonValue();
  }
  // The record of two frames drawn once the last input has taken effect.
  JsonValue look() {
    test::wait_input_handled(client());
    test::wait_frames(client(), 2);
    (void)call("ui.drawnTexts");
    test::wait_frames(client(), 2);
    return call("ui.drawnTexts");
  }
  void keep_picture(const std::string& name) { (void)test::save_screenshot(client(), "dialog-combos", name + ".png"); }
};

// The part of the window a click reaches in the open dialog: its body where
// the body scrolls, else the whole window.
struct Reach {
  double left = 0, top = 0, right = 0, bottom = 0;
  double scroll_max = 0;
  bool open = false;
};

Reach reach_of(const JsonValue& report, double width, double height) {
  Reach r{0, 0, width, height, 0, false};
  const JsonValue* d = report.find("dialog");
  if (d == nullptr || !d->is_object()) return r;
  r.open = true;
  const JsonValue* scroll = d->find("bodyScroll");
  const JsonValue* rect = scroll != nullptr && scroll->is_object() ? scroll->find("rect") : nullptr;
  if (rect != nullptr && rect->is_array() && rect->items().size() == 4) {
    r.left = rect->items()[0].as_number().as_f64();
    r.top = rect->items()[1].as_number().as_f64();
    r.right = r.left + rect->items()[2].as_number().as_f64();
    r.bottom = r.top + rect->items()[3].as_number().as_f64();
    r.scroll_max = num(*scroll, "max");
  }
  return r;
}

TEST_P(ProgramDialogCombos, EveryComboBoxOfADialogShowsItsItemsWhole) {
  if (!started()) return;
  const test::LanguagePart at = GetParam();
  const std::string code(i18n::code(at.language));
  const std::string percent = std::to_string(at.percent);
  if (test::east_asian_language(at.language) && !east_asian_font(code)) GTEST_SKIP() << "no font for " << code;
  constexpr double kWidth = 1280, kHeight = 800;
  const JsonValue chart = test::dialogs_workbook([&](std::string_view c, std::string_view p) { return run(c, p); });
  call("ui.resize", R"({"width":1280,"height":800})");
  call("command", R"({"command":"app.language.set","params":{"language":")" + code + R"("}})");
  call("command", R"({"command":"view.interfaceScale","params":{"percent":)" + percent + "}}");
  call("ui.drawnTexts", R"({"record":true})");
  ASSERT_FALSE(test::wait_glyphs_arrived(client()).is_null()) << code << ": the glyphs never arrived";

  const auto part = test::sweep_part(dialogs_and_tabs(), at.part, kParts);
  ASSERT_FALSE(part.empty());
  std::set<std::string> faults;
  int boxes = 0, lists = 0;
  for (const auto& [id, tab] : part) {
    const std::string named = id + (tab.empty() ? "" : " (" + tab + ")");
    const std::string screen = "Dialog: " + id;
    JsonValue open = JsonValue::object();
    open.set("name", id);
    if (!tab.empty()) open.set("tab", tab);
    if (id == "selectData" && chart.find("chart") != nullptr) open.set("chart", *chart.find("chart"));
    ASSERT_TRUE(client().call("ui.dialog", open).ok()) << id;
    std::set<std::string> checked;
    for (int round = 0; round < 2; ++round) {
      // The boxes of the dialog in reach, as its frame drew them closed.
      (void)test::inspect_when_still(client(), "the open dialog", test::open_dialog_layout);
      const JsonValue closed = look();
      const Reach reach = reach_of(call("ui.inspect"), kWidth, kHeight);
      if (!reach.open) break;  // a dialog that hands itself on (to a message) has no boxes of its own
      std::vector<Box> in_reach;
      for (const JsonValue& c : closed.find("combos")->items()) {
        if (c.find("screen")->as_string() != screen) continue;
        Box b{c.find("id")->as_string(), num(c, "x"), num(c, "y"), num(c, "w"), num(c, "h"), num(c, "shown")};
        const double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
        if (b.w <= 0 || cx < reach.left || cx > reach.right || cy < reach.top || cy > reach.bottom) continue;
        if (!checked.insert(b.id).second) continue;
        in_reach.push_back(std::move(b));
      }
      for (const Box& b : in_reach) {
        ++boxes;
        call("ui.click", R"({"x":)" + std::to_string(b.x + b.w / 2) + R"(,"y":)" + std::to_string(b.y + b.h / 2) + "}");
        const JsonValue shown = look();
        const JsonValue* list = nullptr;
        for (const JsonValue& o : shown.find("combos")->items()) {
          if (o.find("screen")->as_string() == screen && o.find("id")->as_string() == b.id && o.find("open")->as_bool())
            list = &o;
        }
        if (list != nullptr) ++lists;
        for (const std::string& f : faults_of(b, list)) {
          const std::string told = named + "'s box " + b.id + ": " + f;
          if (!faults.insert(told).second) continue;
          ADD_FAILURE() << code << " " << percent << "%, " << told;
          std::string file = code + "-" + percent + "-" + id + tab + "-" + b.id;
          std::replace(file.begin(), file.end(), ':', '-');
          std::replace(file.begin(), file.end(), '/', '-');
          keep_picture(file);
        }
        // The list closes on Escape; a box that did not open leaves the
        // dialog as it was, which Escape would cancel.
        if (list != nullptr) call("ui.key", R"({"key":"Escape"})");
        (void)look();
      }
      if (reach.scroll_max <= 0.5) break;
      call("ui.wheel", R"({"x":)" + std::to_string((reach.left + reach.right) / 2) + R"(,"y":)" +
                           std::to_string((reach.top + reach.bottom) / 2) + R"(,"dy":-1920})");
    }
    (void)call("ui.dialog.cancel");
    (void)call("ui.message.dismiss");
    (void)look();
  }
  std::cout << "[ combos   ] " << code << " at " << percent << "%: " << part.size() << " dialogs, " << boxes
            << " boxes, " << lists << " lists opened\n";
  // The boxes were reached and their lists opened: Data Validation's, Format
  // Cells' tabs', Sort's, Solver's, the local queries' and the file chooser's.
  EXPECT_GE(boxes, 16);
  EXPECT_GE(lists, boxes * 3 / 4) << "only " << lists << " of " << boxes << " boxes opened their lists";
}

INSTANTIATE_TEST_SUITE_P(EveryLanguageAndSize, ProgramDialogCombos,
                         ::testing::ValuesIn(test::language_parts(test::swept_languages(), kParts)),
                         test::language_part_name);

}  // namespace dialog_combos
}  // namespace
}  // namespace tabloom::gui
