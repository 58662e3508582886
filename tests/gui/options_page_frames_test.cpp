// The File view's Options page drawn in a headless toolkit frame and
// clicked as a person would: the workbook's display switches share a row on
// a wide page and wrap on a narrow one; each switch sends its command once
// with the state it now shows (AutoSave flips the application's switch and
// sends nothing); a calculation radio sends only when it changes the mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app_harness.h"
#include "shell_view_parts.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "gui/app/internal/app.h"
#include "gui/chrome/file_view/internal/file_view.h"
#include "gui/shell/internal/file_view_draw.h"
#include "gui/shell/internal/toolkit_input.h"
#include "model/calc_settings.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;

const FileViewItem* options_item(const GuiApp& app, std::string_view id) {
  const auto& items = app.file_host.file_view.items;
  const auto found = std::find_if(items.begin(), items.end(), [id](const FileViewItem& i) { return i.id == id; });
  return found == items.end() ? nullptr : &*found;
}

// The Options page of a window `width` wide, drawn once.
struct OptionsPage {
  Harness h;
  HeadlessToolkit toolkit;
  explicit OptionsPage(float width) : toolkit(width, 1800, false) {
    h.app.display.window_size = {width, 1800};
    h.app.open_backstage("options");
    draw();
  }
  void draw(const InputBatch& events = {}) {
    toolkit.frame(events, [this] { test::draw_file_view_of(h.app); });
  }
  // A press and release at the middle of a drawn item, as a pointer makes them.
  void click(std::string_view id) {
    const FileViewItem* item = options_item(h.app, id);
    ASSERT_NE(item, nullptr) << id;
    const float x = item->rect.x + std::min(item->rect.w / 2, 8.0f), y = item->rect.y + item->rect.h / 2;
    draw({InputEvent::moved(x, y)});
    draw({InputEvent::button_event(x, y, PointerButton::Primary, true, Modifiers{})});
    draw({InputEvent::button_event(x, y, PointerButton::Primary, false, Modifiers{})});
    draw();
    draw();
  }
  // The journal's entries from `from` on with the command id.
  std::vector<JsonValue> sent(std::size_t from, std::string_view id) const {
    std::vector<JsonValue> out;
    for (std::size_t i = from; i < h.app.engine.journal.size(); ++i) {
      if (h.app.engine.journal[i].id == id) out.push_back(h.app.engine.journal[i].args);
    }
    return out;
  }
};

constexpr const char* kDisplaySwitches[] = {"switch:view.showHorizontalScrollBar", "switch:view.showVerticalScrollBar",
                                            "switch:view.showSheetTabs"};

TEST(OptionsPageFrames, DisplaySwitchesShareARowOnAWidePageAndWrapOntoLinesOnANarrowOne) {
  struct Width {
    float window;
    bool one_row;
  };
  for (const Width w : {Width{1280, true}, Width{560, false}}) {
    SCOPED_TRACE(w.window);
    OptionsPage page(w.window);
    std::vector<Rect> rects;
    for (const char* id : kDisplaySwitches) {
      const FileViewItem* item = options_item(page.h.app, id);
      ASSERT_NE(item, nullptr) << id;
      rects.push_back(item->rect);
    }
    // In their order: each after the last on its line, or first on a line below it.
    for (std::size_t i = 1; i < rects.size(); ++i) {
      const bool same_line = std::abs(rects[i].y - rects[i - 1].y) < 1.0f;
      if (same_line) {
        EXPECT_GT(rects[i].x, rects[i - 1].x + rects[i - 1].w);
      } else {
        EXPECT_GE(rects[i].y, rects[i - 1].y + rects[i - 1].h);
        EXPECT_NEAR(rects[i].x, rects[0].x, 1.0f);
      }
      if (w.one_row) {
        EXPECT_TRUE(same_line) << i;
      }
    }
    if (!w.one_row) {
      EXPECT_GT(rects.back().y, rects.front().y + 1.0f);
    }
    // Nothing runs past the page's right edge, a switch's label included.
    for (const Rect& r : rects) EXPECT_LE(r.x + r.w, w.window - 20.0f);
  }
}

TEST(OptionsPageFrames, EachSwitchSendsItsCommandOnceWithTheStateItNowShows) {
  struct Switch {
    const char* item;
    const char* command;  // empty: no command
    bool engine;          // an engine command, counted (the others change the interface's state)
    bool journaled;       // a workbook's setting, written to the journal with its arguments
    std::function<bool(const GuiApp&)> value;
  };
  auto workbook = [](const GuiApp& app) -> const model::Workbook& { return *app.engine.active_document()->workbook; };
  const Switch switches[] = {
      {"switch:view.formulaBar", "view.formulaBar", true, false, [](const GuiApp& a) { return a.engine.prefs.formula_bar; }},
      {"switch:options.autoComplete", "options.autoComplete", false, false, [](const GuiApp& a) { return a.ui_state.autocomplete; }},
      {"switch:options.csvAsText", "options.csvAsText", false, false, [](const GuiApp& a) { return a.ui_state.csv_as_text; }},
      {"switch:autoSave", "", false, false, [](const GuiApp& a) { return a.session.auto_save; }},
      {"switch:view.showHorizontalScrollBar", "view.showHorizontalScrollBar", true, true,
       [&](const GuiApp& a) { return workbook(a).show_horizontal_scroll; }},
      {"switch:view.showVerticalScrollBar", "view.showVerticalScrollBar", true, true,
       [&](const GuiApp& a) { return workbook(a).show_vertical_scroll; }},
      {"switch:view.showSheetTabs", "view.showSheetTabs", true, true, [&](const GuiApp& a) { return workbook(a).show_sheet_tabs; }},
  };
  for (const Switch& s : switches) {
    SCOPED_TRACE(s.item);
    OptionsPage page(1280);
    GuiApp& app = page.h.app;
    for (const bool expect : {!s.value(app), s.value(app)}) {
      const std::size_t journal = app.engine.journal.size();
      const std::uint64_t commands = app.clock.engine_commands_run;
      page.click(s.item);
      EXPECT_EQ(s.value(app), expect);
      const FileViewItem* drawn = options_item(app, s.item);
      ASSERT_NE(drawn, nullptr);
      EXPECT_EQ(drawn->selected, expect);  // the box shows what the store now holds
      if (!s.engine) {
        EXPECT_EQ(app.clock.engine_commands_run, commands);
        EXPECT_EQ(app.engine.journal.size(), journal);
        continue;
      }
      EXPECT_EQ(app.clock.engine_commands_run, commands + 1);
      if (!s.journaled) continue;
      const std::vector<JsonValue> sent = page.sent(journal, s.command);
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(core::json::to_string(sent.front()), std::string(R"({"on":)") + (expect ? "true" : "false") + "}");
    }
    EXPECT_FALSE(app.messages.message_box.has_value());
  }
}

TEST(OptionsPageFrames, ACalculationRadioSendsOnlyWhenItChangesTheMode) {
  OptionsPage page(1280);
  GuiApp& app = page.h.app;
  auto mode = [&] { return app.engine.active_document()->workbook->calc.mode; };
  const model::CalcMode automatic = mode();
  struct Step {
    const char* radio;
    int commands;  // sent by the click
  };
  const Step steps[] = {{"radio:automatic", 0}, {"radio:manual", 1}, {"radio:manual", 0}, {"radio:automatic", 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.radio);
    const std::uint64_t before = app.clock.engine_commands_run;
    const std::size_t journal = app.engine.journal.size();
    page.click(s.radio);
    EXPECT_EQ(app.clock.engine_commands_run, before + static_cast<std::uint64_t>(s.commands));
    EXPECT_EQ(page.sent(journal, "formulas.calculationOptions").size(), static_cast<std::size_t>(s.commands));
    EXPECT_EQ(mode() == automatic, std::string_view(s.radio) == "radio:automatic");
    EXPECT_TRUE(options_item(app, s.radio)->selected);
  }
}

}  // namespace
}  // namespace tabloom::gui
