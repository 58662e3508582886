// Filling message templates and the region and theme helpers.
#include "gui/internal/ui_helpers.h"

#include <gtest/gtest.h>

#include "gui/internal/ui_state.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

TEST(UiHelpers, FillPlaceholders) {
  const std::vector<std::pair<std::string, std::string>> cell = {
      {"cell", "B3"}, {"cell", "C4"}, {" ", "space"}};
  EXPECT_EQ(fill_placeholders("Circular References: {cell}", cell), "Circular References: B3");
  EXPECT_EQ(fill_placeholders("Circular References: {cell}", {}), "Circular References: {cell}");
  EXPECT_EQ(fill_placeholders("a {} b { } c {x}", cell), "a {} b space c {x}");
  EXPECT_EQ(fill_placeholders("open {cell and more", cell), "open {cell and more");
}

TEST(UiHelpers, FilledTextIsCappedWithWholeCharacters) {
  std::string value;
  for (int i = 0; i < 9000; ++i) value += "\u00e9";  // two bytes each
  const std::string out = fill_placeholders("x{v}tail", {{"v", value}});
  EXPECT_LE(out.size(), kMaxFilledBytes);
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out.substr(out.size() - 3), "\u2026");
  EXPECT_EQ(out.find("tail"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 5, 2), "\u00e9");  // no character split before the ellipsis
}

TEST(UiHelpers, RegionThemeAndZoom) {
  {
    test::ScopedEnv all("LC_ALL", std::string("de_DE.UTF-8"));
    EXPECT_EQ(detect_format_region(), core::Region::DeDE);
  }
  {
    test::ScopedEnv all("LC_ALL", std::string("xx_YY"));
    EXPECT_EQ(detect_format_region(), core::Region::EnUS);
  }
  UiState s;
  EXPECT_EQ(theme_mode_name(s), "light");
  s.dark = true;
  EXPECT_EQ(theme_mode_name(s), "dark");
  s.system_theme = true;
  EXPECT_EQ(theme_mode_name(s), "system");
  s.interface_scale = 300;
  EXPECT_EQ(interface_zoom_factor(s), 2.0f);
  s.interface_scale = 50;
  EXPECT_EQ(interface_zoom_factor(s), 0.75f);
}

}  // namespace
}  // namespace tabloom::gui
