// The real program under Xvfb in English, German, Japanese and Russian at
// the interface sizes of 100% and of 200%: no text is drawn over an icon.
// Every ribbon tab (the contextual ones too), every page of the File view,
// the status bar, the cell's, column header's, row header's and sheet tab's
// menus and every task pane are drawn while the program records where each text and each
// icon lay; a text whose line overlaps an icon of its screen by more than a
// pixel each way is a label over its own button's picture or a neighbour's,
// a menu row's text over its icon, or a caption under a pane's buttons.
// Pictures of what fails are kept in icon-texts/ beside the test binary.
#include <gtest/gtest.h>

#include <algorithm>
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
std::vector<TextOverIcon> texts_over_icons(const JsonValue& record, const std::string& where) {
  std::vector<TextOverIcon> out;
  std::map<std::string, std::vector<std::pair<int, Box>>> icons;
  for (const JsonValue& i : record.find("icons")->items()) {
    const std::optional<Box> b = box_of(&i);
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
};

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
    icons_seen += record.find("icons")->items().size();
    texts_seen += record.find("texts")->items().size();
    if (s.name.starts_with("the pane ")) {
      const auto& texts = record.find("texts")->items();
      EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                              [](const JsonValue& t) { return t.find("screen")->as_string().starts_with("Pane: "); }))
          << code << " " << percent << "%, " << s.name << " drew nothing";
    }
    const std::vector<TextOverIcon> found = texts_over_icons(record, s.name);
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
  // The record saw the screens it looks at: their icons and texts.
  EXPECT_GT(icons_seen, 20u);
  EXPECT_GT(texts_seen, 20u);
}

INSTANTIATE_TEST_SUITE_P(EveryLanguageAndSize, ProgramIconTexts, ::testing::ValuesIn(test::language_parts({i18n::Language::en, i18n::Language::de,
                                                                  i18n::Language::ja, i18n::Language::ru},
                                                                 kParts)),
                         test::language_part_name);

}  // namespace icon_texts
}  // namespace
}  // namespace tabloom::gui
