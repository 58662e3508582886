// Following the desktop's dark setting: the watcher sends the first answer
// and each change only, the frame keeps the last known answer, and the
// theme in force follows the desktop only while the interface state says so.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app_harness.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/editor/internal/formula_language.h"

namespace tabloom::gui {
namespace {

using platform::DesktopDarkMode;

std::deque<DesktopDarkMode> collect_for(DesktopThemeChannel& channel, int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return channel.drain();
}

TEST(DesktopTheme, WatcherSendsTheFirstAnswerAndChangesOnly) {
  auto answer = std::make_shared<std::atomic<int>>(static_cast<int>(DesktopDarkMode::Light));
  std::shared_ptr<DesktopThemeChannel> channel = spawn_desktop_theme_thread(
      [answer] { return static_cast<DesktopDarkMode>(answer->load()); }, std::chrono::milliseconds(2));
  ASSERT_TRUE(channel);
  // A setting that never changes is sent exactly once.
  EXPECT_EQ(collect_for(*channel, 60), (std::deque<DesktopDarkMode>{DesktopDarkMode::Light}));
  answer->store(static_cast<int>(DesktopDarkMode::Dark));
  EXPECT_EQ(collect_for(*channel, 60), (std::deque<DesktopDarkMode>{DesktopDarkMode::Dark}));
  channel.reset();  // the watcher ends on its next look
}

TEST(DesktopTheme, FrameKeepsTheLastKnownAnswer) {
  test::Harness h;
  h.app.display.desktop_theme = std::make_shared<DesktopThemeChannel>();
  h.app.ui_state.system_theme = true;
  h.app.ui_state.dark = false;
  h.app.display.desktop_theme->send(DesktopDarkMode::Dark);
  h.frame();
  EXPECT_EQ(h.app.display.desktop_dark, true);
  EXPECT_TRUE(effective_dark(h.app));
  // Unknown leaves the last answer; a theme of its own ignores the desktop.
  h.app.display.desktop_theme->send(DesktopDarkMode::Unknown);
  h.frame();
  EXPECT_EQ(h.app.display.desktop_dark, true);
  h.app.ui_state.system_theme = false;
  EXPECT_FALSE(effective_dark(h.app));
  // "view.darkMode" while following a dark desktop turns the theme light and off-system.
  h.app.ui_state.system_theme = true;
  engine::CommandResult<core::json::JsonValue> r =
      h.app.run_action("view.darkMode", core::json::JsonValue::object());
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(h.app.ui_state.system_theme);
  EXPECT_FALSE(h.app.ui_state.dark);
}

TEST(DesktopTheme, AnswersAndFormulaLanguages) {
  EXPECT_EQ(platform::dark_mode_from_answer("'prefer-dark'\n"), DesktopDarkMode::Dark);
  EXPECT_EQ(platform::dark_mode_from_answer("'default'"), DesktopDarkMode::Light);
  EXPECT_EQ(platform::dark_mode_from_answer("'prefer-light'"), DesktopDarkMode::Light);
  EXPECT_EQ(platform::dark_mode_from_answer("'Adwaita-dark'"), DesktopDarkMode::Dark);
  EXPECT_EQ(platform::dark_mode_from_answer("Adwaita:dark"), DesktopDarkMode::Dark);
  EXPECT_EQ(platform::dark_mode_from_answer("'Adwaita'"), DesktopDarkMode::Unknown);
  EXPECT_EQ(platform::dark_mode_from_answer(""), DesktopDarkMode::Unknown);
  EXPECT_EQ(formula_language_for("es"), formula::FormulaLanguage::Spanish);
  EXPECT_EQ(formula_language_for("de"), formula::FormulaLanguage::German);
  EXPECT_EQ(formula_language_for("uk"), formula::FormulaLanguage::Ukrainian);
  for (std::string_view other : {"pt", "fr", "ja", "en"})
    EXPECT_EQ(formula_language_for(other), formula::FormulaLanguage::English) << other;
}

TEST(DesktopTheme, ToolkitVisualsFollowTheThemeInForce) {
  test::Harness h;
  h.app.display.desktop_theme = std::make_shared<DesktopThemeChannel>();
  h.app.ui_state.system_theme = true;
  h.app.ui_state.dark = false;
  h.frame();
  EXPECT_EQ(h.app.window.visuals_dark, std::optional<bool>(false));  // the first frame installs them
  h.frame();
  EXPECT_FALSE(h.app.window.visuals_dark.has_value());  // unchanged: nothing to install
  // The desktop turns dark while the setting follows it.
  h.app.display.desktop_theme->send(DesktopDarkMode::Dark);
  h.frame();
  EXPECT_EQ(h.app.window.visuals_dark, std::optional<bool>(true));
  EXPECT_TRUE(h.app.window.repaint);
  // A light theme of its own (as "ui.set" with dark false makes it).
  core::json::JsonValue p = core::json::JsonValue::object();
  p.set("dark", false);
  EXPECT_TRUE(test::reply_ok(h.call("ui.set", std::move(p))));
  h.frame();
  EXPECT_EQ(h.app.window.visuals_dark, std::optional<bool>(false));
  EXPECT_EQ(h.app.display.toolkit_dark, std::optional<bool>(false));
  h.frame();
  EXPECT_FALSE(h.app.window.visuals_dark.has_value());
}

}  // namespace
}  // namespace tabloom::gui
