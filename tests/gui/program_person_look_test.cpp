// The real program under Xvfb as a person looks at it in Korean, Chinese,
// Czech, Serbian, French and Portuguese, at 100% in a window of 1280 by 800
// and at 200% in one of 1920 by 1080: every ribbon tab, the File view's
// pages, the status bar with a long notice and the sheet tab's and the
// cell's menus, each kept as a picture for people to look at
// (build/tests/gui/person-look/). What is drawn is checked for the faults a
// person sees at once and a text's own box does not show:
// - two controls of a ribbon tab drawn over each other, a control drawn
//   outside its group, a group's caption on the row of its controls or
//   outside the group;
// - a status bar notice running under the view buttons or the zoom slider;
// - a menu row drawn over another or outside the window;
// - a name drawn as it is that the language's table translates.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/i18n/translate.h"
#include "gui/ribbon/internal/ribbon_layout.h"
#include "io/base64.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::control_call;

struct LookAt {
  i18n::Language language;
  int scale;
  int width, height;
};

std::string look_at_name(const ::testing::TestParamInfo<LookAt>& info) {
  return std::string(i18n::code(info.param.language)) + "At" + std::to_string(info.param.scale);
}

struct LookBox {
  double x = 0, y = 0, w = 0, h = 0;
  double right() const { return x + w; }
  double bottom() const { return y + h; }
};

// A rectangle reported as [x, y, w, h] or as {"x", "y", "w", "h"}.
LookBox look_box(const JsonValue& v) {
  if (v.is_array()) {
    const auto& a = v.items();
    return LookBox{a[0].as_number().as_f64(), a[1].as_number().as_f64(), a[2].as_number().as_f64(),
               a[3].as_number().as_f64()};
  }
  return LookBox{v.find("x")->as_number().as_f64(), v.find("y")->as_number().as_f64(), v.find("w")->as_number().as_f64(),
             v.find("h")->as_number().as_f64()};
}

// How far two boxes cover each other in each direction (both above half a
// pixel when they overlap; touching edges do not).
bool covers(const LookBox& a, const LookBox& b) {
  const double across = std::min(a.right(), b.right()) - std::max(a.x, b.x);
  const double down = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
  return across > 0.5 && down > 0.5;
}

std::string look_where(const LookBox& b) {
  return "[" + std::to_string(static_cast<int>(b.x)) + "," + std::to_string(static_cast<int>(b.y)) + " " +
         std::to_string(static_cast<int>(b.w)) + "x" + std::to_string(static_cast<int>(b.h)) + "]";
}

class ProgramPersonLook : public test::ProgramFixture, public ::testing::WithParamInterface<LookAt> {
 protected:
  ProgramPersonLook() : ProgramFixture("person-look-") {}
  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return control_call(client(), method, params);
  }
  void command(std::string_view name, std::string_view params) {
    call("command", std::string(R"({"command":")") + std::string(name) + R"(","params":)" + std::string(params) + "}");
  }
  // Lets the frames draw what was done and keeps a picture named `name`;
  // fails on a text drawn as it is (a name, a figure) that the language's
  // table translates, so that it shows in English where the table has it.
  JsonValue look(const std::string& name) {
    test::wait_input_handled(client());
    test::wait_frames(client(), 3);
    const JsonValue drawn = call("ui.drawnTexts");
    if (const JsonValue* texts = drawn.find("texts"); texts != nullptr && texts->is_array()) {
      for (const JsonValue& t : texts->items()) {
        const JsonValue* as_is = t.find("asIs");
        const std::string text = t.find("text")->as_string();
        if (as_is == nullptr || !as_is->is_string() || as_is->as_string() != "name") continue;
        EXPECT_EQ(std::string(i18n::translate(GetParam().language, text)), text)
            << prefix_ << name << ": \u201c" << t.find("screen")->as_string() << "\u201d draws \u201c" << text
            << "\u201d as it is although the table translates it";
      }
    }
    const JsonValue shot = call("ui.screenshot");
    if (const std::optional<std::string> png = io::decode_base64(shot.find("base64")->as_string())) {
      std::ofstream(folder_ / (prefix_ + name + ".png"), std::ios::binary | std::ios::trunc) << *png;
    }
    return call("ui.inspect");
  }
  void right_click(double x, double y) {
    call("ui.click", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + R"(,"button":"right"})");
  }
  // Fails on two rows of a menu drawn over each other or outside the window.
  void rows_apart(const std::string& where, const std::vector<std::pair<std::string, LookBox>>& rows, const LookBox& window) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const LookBox& r = rows[i].second;
      EXPECT_TRUE(r.x >= -0.5 && r.y >= -0.5 && r.right() <= window.w + 0.5 && r.bottom() <= window.h + 0.5)
          << where << ": the row \u201c" << rows[i].first << "\u201d " << look_where(r) << " leaves the window";
      for (std::size_t j = i + 1; j < rows.size(); ++j) {
        EXPECT_FALSE(covers(r, rows[j].second)) << where << ": the rows \u201c" << rows[i].first << "\u201d "
                                                 << look_where(r) << " and \u201c" << rows[j].first << "\u201d "
                                                 << look_where(rows[j].second) << " are drawn over each other";
      }
    }
  }

  std::filesystem::path folder_ = std::filesystem::path(YXO_BINARY_DIR) / "person-look";
  std::string prefix_;
};

TEST_P(ProgramPersonLook, NothingADrawnScreenShowsCoversAnotherThingOrLeavesItsPlace) {
  if (!started()) return;
  const LookAt at = GetParam();
  const std::string code(i18n::code(at.language));
  if ((at.language == i18n::Language::zh || at.language == i18n::Language::ko) && !east_asian_font(code)) {
    GTEST_SKIP() << "no font for " << code;
  }
  std::filesystem::create_directories(folder_);
  prefix_ = code + "-" + std::to_string(at.scale) + "-";
  call("ui.resize", R"({"width":)" + std::to_string(at.width) + R"(,"height":)" + std::to_string(at.height) + "}");
  call("engine.execute", R"({"command":"range.setValues","params":{"range":"A1:B4",)"
                         R"("values":[["Fruit","Qty"],["Apples",12],["Pears",7],["Plums",30]]}})");
  command("app.language.set", R"({"language":")" + code + R"("})");
  command("view.interfaceScale", R"({"percent":)" + std::to_string(at.scale) + "}");
  ASSERT_FALSE(test::wait_glyphs_arrived(client()).is_null()) << code << ": the glyphs never arrived";
  call("ui.drawnTexts", R"({"record":true})");
  const LookBox window{0, 0, static_cast<double>(at.width), static_cast<double>(at.height)};

  // Every tab of the ribbon: its controls apart from each other and inside
  // their groups, the groups inside the window.
  for (std::string_view tab : fixed_ribbon_tabs()) {
    call("ui.ribbon", R"({"tab":")" + std::string(tab) + R"("})");
    const JsonValue report = look("ribbon-" + std::string(tab));
    const JsonValue& ribbon = *report.find("ribbon");
    ASSERT_EQ(ribbon.find("body")->as_string(), tab);
    const LookBox panel = look_box(*ribbon.find("panel"));
    std::vector<std::pair<std::string, LookBox>> groups;
    for (const JsonValue& g : ribbon.find("groups")->items()) groups.emplace_back(g.find("name")->as_string(), look_box(*g.find("rect")));
    std::vector<std::pair<std::string, LookBox>> controls;
    for (const JsonValue& c : ribbon.find("controls")->items()) {
      const LookBox b = look_box(*c.find("rect"));
      if (b.y < panel.y - 0.5) continue;  // the title bar's own buttons
      controls.emplace_back(c.find("action")->as_string(), b);
    }
    const std::string where = code + " " + std::to_string(at.scale) + "% " + std::string(tab);
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const auto& action = controls[i].first;
      const auto& b = controls[i].second;
      const bool in_a_group = std::any_of(groups.begin(), groups.end(), [&](const auto& g) {
        return b.x >= g.second.x - 0.5 && b.right() <= g.second.right() + 0.5 && b.y >= g.second.y - 0.5 &&
               b.bottom() <= g.second.bottom() + 0.5;
      });
      EXPECT_TRUE(in_a_group) << where << ": " << action << " " << look_where(b) << " is drawn outside every group";
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        // A split button's drop-down part is recorded inside the button.
        const std::string& other = controls[j].first;
        if (other.starts_with(action + "/") || action.starts_with(other + "/")) continue;
        EXPECT_FALSE(covers(b, controls[j].second))
            << where << ": " << action << " " << look_where(b) << " and " << controls[j].first << " "
            << look_where(controls[j].second) << " are drawn over each other";
      }
    }
    for (const auto& [name, g] : groups) {
      EXPECT_LE(g.right(), window.w + 0.5) << where << ": the group " << name << " leaves the window";
    }
    // Each group's caption inside its group, below every control of it and
    // clear of every other control.
    for (const JsonValue& g : ribbon.find("groups")->items()) {
      const JsonValue* caption = g.find("caption");
      if (caption == nullptr || !caption->is_array()) continue;
      const std::string name = g.find("name")->as_string();
      const LookBox group = look_box(*g.find("rect"));
      const LookBox c = look_box(*caption);
      EXPECT_TRUE(c.x >= group.x - 0.5 && c.right() <= group.right() + 0.5 && c.bottom() <= group.bottom() + 0.5)
          << where << ": the caption of " << name << " " << look_where(c) << " leaves its group " << look_where(group);
      for (const auto& [action, b] : controls) {
        const bool own = b.x >= group.x - 0.5 && b.right() <= group.right() + 0.5;
        if (own) {
          EXPECT_LE(b.bottom(), c.y + 0.5) << where << ": the caption of " << name << " " << look_where(c)
                                           << " sits on the row of " << action << " " << look_where(b);
        } else {
          EXPECT_FALSE(covers(b, c)) << where << ": the caption of " << name << " " << look_where(c)
                                      << " is drawn over " << action << " " << look_where(b);
        }
      }
    }
  }
  call("ui.ribbon", R"({"tab":"Home"})");

  // The File view's pages.
  for (const char* page : {"info", "new", "open", "saveAs", "print", "export", "options"}) {
    command("ui.backstage", R"({"page":")" + std::string(page) + R"("})");
    (void)look(std::string("file-") + page);
  }
  call("ui.key", R"({"key":"Escape"})");
  test::wait_frames(client(), 2);

  // The status bar with the copy prompt, beside a selection's figures.
  call("selection.set", R"({"range":"B2:B4"})");
  call("ui.key", R"({"key":"C","ctrl":true})");
  {
    const JsonValue report = look("status-bar");
    const JsonValue& bar = *report.find("bottom")->find("statusBar");
    std::vector<std::pair<std::string, LookBox>> parts;
    for (const JsonValue& n : bar.find("notices")->items()) parts.emplace_back(n.find("text")->as_string(), look_box(*n.find("rect")));
    for (const JsonValue& s : bar.find("stats")->items()) parts.emplace_back(s.find("text")->as_string(), look_box(*s.find("rect")));
    for (const char* control : {"zoomIn", "zoomOut", "percent", "slider"}) parts.emplace_back(control, look_box(*bar.find(control)));
    for (const JsonValue& v : bar.find("views")->items()) parts.emplace_back(v.find("view")->as_string(), look_box(*v.find("rect")));
    parts.erase(std::remove_if(parts.begin(), parts.end(), [](const auto& p) { return p.second.w <= 0; }), parts.end());
    rows_apart(code + " " + std::to_string(at.scale) + "% status bar", parts, window);
  }
  call("ui.key", R"({"key":"Escape"})");

  // The cell's menu.
  const std::optional<test::CellBox> a1 = test::cell_box(client(), "A1");
  ASSERT_TRUE(a1.has_value());
  right_click(a1->x + 10, a1->y + a1->h / 2);
  {
    const JsonValue report = look("cell-menu");
    const JsonValue& open = *report.find("popup")->find("open");
    ASSERT_TRUE(open.is_object()) << "the cell's menu did not open";
    std::vector<std::pair<std::string, LookBox>> rows;
    for (const JsonValue& r : open.find("rows")->items()) {
      const JsonValue* label = r.find("label");
      rows.emplace_back(label != nullptr && label->is_string() ? label->as_string() : "-", look_box(r));
    }
    rows_apart(code + " " + std::to_string(at.scale) + "% cell menu", rows, window);
  }
  call("ui.key", R"({"key":"Escape"})");

  // The sheet tab's menu.
  {
    const JsonValue report = call("ui.inspect");
    const auto& tabs = report.find("bottom")->find("tabs")->items();
    ASSERT_FALSE(tabs.empty());
    const LookBox t = look_box(*tabs[0].find("rect"));
    right_click(t.x + t.w / 2, t.y + t.h / 2);
    const JsonValue shown = look("sheet-tab-menu");
    std::vector<std::pair<std::string, LookBox>> rows;
    for (const JsonValue& r : shown.find("bottom")->find("menu")->items()) rows.emplace_back(r.find("label")->as_string(), look_box(*r.find("rect")));
    ASSERT_FALSE(rows.empty()) << "the sheet tab's menu did not open";
    rows_apart(code + " " + std::to_string(at.scale) + "% sheet tab menu", rows, window);
  }
  call("ui.key", R"({"key":"Escape"})");
  command("view.interfaceScale", R"({"percent":100})");
  command("app.language.english", "{}");
}

INSTANTIATE_TEST_SUITE_P(People, ProgramPersonLook,
                         ::testing::Values(LookAt{i18n::Language::ko, 100, 1280, 800},
                                           LookAt{i18n::Language::ko, 200, 1920, 1080},
                                           LookAt{i18n::Language::zh, 100, 1280, 800},
                                           LookAt{i18n::Language::zh, 200, 1920, 1080},
                                           LookAt{i18n::Language::cs, 100, 1280, 800},
                                           LookAt{i18n::Language::cs, 200, 1920, 1080},
                                           LookAt{i18n::Language::sr, 100, 1280, 800},
                                           LookAt{i18n::Language::sr, 200, 1920, 1080},
                                           LookAt{i18n::Language::fr, 100, 1280, 800},
                                           LookAt{i18n::Language::fr, 200, 1920, 1080},
                                           LookAt{i18n::Language::pt, 100, 1280, 800},
                                           LookAt{i18n::Language::pt, 200, 1920, 1080}),
                         look_at_name);

}  // namespace
}  // namespace tabloom::gui
