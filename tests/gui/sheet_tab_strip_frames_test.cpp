// The sheet-tab strip drawn in a headless toolkit frame as the window draws
// it: the active tab is scrolled into view on the frames where the tabs or
// the active sheet change, and only then, so the user's own scroll stays;
// the wheel over the tabs scrolls them sideways.
#include <gtest/gtest.h>

#include <string>

#include "app_harness.h"
#include "engine/executor.h"
#include "gui/app/internal/app.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/chrome/internal/bottom_strip.h"
#include "gui/chrome/sheet_tabs/internal/sheet_tabs.h"
#include "gui/shell/internal/bottom_strip_draw.h"
#include "gui/shell/internal/toolkit_input.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

void strip_run(GuiApp& app, std::string_view id, std::string_view params) {
  core::Result<core::json::JsonValue> r = engine::execute(app.engine, id, test::object_of(params));
  ASSERT_TRUE(r.ok()) << id << ": " << r.error();
}

// Whether the active tab lies wholly inside the strip as the last frame laid it out.
bool active_tab_shown(const GuiApp& app) {
  const TabStripLayout& l = *app.chrome.sheet_tabs.layout;
  for (const TabSlot& slot : l.tabs) {
    if (slot.tab.active) return slot.rect.x >= l.strip.x - 0.5f && slot.rect.x + slot.rect.w <= l.strip.x + l.strip.w + 0.5f;
  }
  return false;
}

TEST(SheetTabStripFrames, TheActiveTabIsRevealedOnlyWhenTheTabsOrTheActiveSheetChangeAndTheWheelScrolls) {
  test::Harness h;
  constexpr float kWidth = 900, kHeight = 600;
  h.app.display.window_size = {kWidth, kHeight};
  for (int i = 2; i <= 24; ++i) strip_run(h.app, "home.insertSheet", R"({"name":"Quarterly figures )" + std::to_string(i) + R"("})");
  strip_run(h.app, "sheet.activate", R"({"sheet":0})");
  HeadlessToolkit toolkit(kWidth, kHeight, false);
  auto frame = [&](const InputBatch& events = {}) {
    toolkit.frame(events, [&] {
      draw_bottom_strip(sheet_tab_parts_of(h.app), status_bar_parts_of(h.app), h.app.sheet_view,
                        effective_dark(h.app), kWidth, kHeight);
    });
  };
  frame();
  ASSERT_TRUE(h.app.chrome.sheet_tabs.layout.has_value());
  ASSERT_GT(h.app.chrome.sheet_tabs.layout->content_width,
            h.app.chrome.sheet_tabs.layout->strip.w);  // the tabs overflow
  EXPECT_EQ(h.app.chrome.sheet_tabs.scroll, 0.0f);
  // The last sheet made active: the strip scrolls to its tab.
  strip_run(h.app, "sheet.activate", R"({"sheet":23})");
  frame();
  EXPECT_GT(h.app.chrome.sheet_tabs.scroll, 0.0f);
  EXPECT_TRUE(active_tab_shown(h.app));
  // The user scrolls back to the start: nothing changed, so the strip stays there.
  h.app.chrome.sheet_tabs.scroll = 0.0f;
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(h.app.chrome.sheet_tabs.scroll, 0.0f);
  EXPECT_FALSE(active_tab_shown(h.app));
  // A renamed sheet changes the tabs: the active tab comes back into view.
  strip_run(h.app, "sheet.rename", R"({"sheet":23,"name":"Year end"})");
  frame();
  EXPECT_TRUE(active_tab_shown(h.app));
  // The wheel over the tabs moves them sideways, back towards the start for an upward turn.
  const Rect strip = h.app.chrome.sheet_tabs.layout->strip;
  const float before = h.app.chrome.sheet_tabs.scroll;
  const float x = strip.x + strip.w / 2, y = strip.y + strip.h / 2;
  frame({InputEvent::moved(x, y)});
  frame({InputEvent::wheel_event(x, y, 0, 1, {})});
  frame();
  EXPECT_LT(h.app.chrome.sheet_tabs.scroll, before);
  EXPECT_GE(h.app.chrome.sheet_tabs.scroll, 0.0f);
}

}  // namespace
}  // namespace tabloom::gui
