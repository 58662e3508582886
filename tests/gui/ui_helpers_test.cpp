// The region and theme helpers.
#include "gui/internal/ui_helpers.h"

#include <gtest/gtest.h>

#include "gui/internal/ui_state.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

TEST(UiHelpers, RegionThemeAndZoom) {
  {
    // The inner braces end the override before the next case sets its own.
    test::ScopedEnv all("LC_ALL", std::string("de_DE.UTF-8"));
    EXPECT_EQ(detect_format_region(), core::Region::DeDE);
  }
  {
    // A locale that matches no known region falls back to EnUS.
    test::ScopedEnv all("LC_ALL", std::string("xx_YY"));
    EXPECT_EQ(detect_format_region(), core::Region::EnUS);
  }
  UiState s;
  EXPECT_EQ(theme_mode_name(s), "light");
  s.dark = true;
  EXPECT_EQ(theme_mode_name(s), "dark");
  // `dark` is still true here, so this shows that following the system wins over it.
  s.system_theme = true;
  EXPECT_EQ(theme_mode_name(s), "system");
  // The factor is the percentage over 100, held between 0.75 and 2: 300 gives 2 rather than 3, and
  // 50 gives 0.75.
  s.interface_scale = 300;
  EXPECT_EQ(interface_zoom_factor(s), 2.0f);
  s.interface_scale = 50;
  EXPECT_EQ(interface_zoom_factor(s), 0.75f);
}

}  // namespace
}  // namespace tabloom::gui
