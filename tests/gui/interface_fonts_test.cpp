// The interface's named font families: every family the icons and the
// interface draw with gets the first of its font files that loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "gui/internal/font_registry.h"

namespace tabloom::gui {
namespace {

TEST(InterfaceFonts, EachFamilyTakesTheFirstFileThatLoads) {
  std::map<std::string, std::string> chosen;
  std::vector<std::string> offered;
  // DejaVu's oblique faces are missing here, and nothing of bold italic loads.
  auto loader = [&](std::string_view family, const std::string& path) {
    offered.push_back(path);
    if (family == "cell-bold-italic") return false;
    if (path.find("Oblique") != std::string::npos) return false;
    chosen[std::string(family)] = path;
    return true;
  };
  const std::vector<std::string> registered = register_interface_families(loader);
  EXPECT_EQ(registered, (std::vector<std::string>{"ui", "ui-bold", "cell", "cell-bold", "cell-italic"}));
  EXPECT_EQ(chosen["cell-bold"], "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  EXPECT_EQ(chosen["cell-italic"], "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf");
  EXPECT_FALSE(chosen.contains("cell-bold-italic"));
  // A family stops at its first file that loads: "ui" was offered one file.
  EXPECT_EQ(std::count(offered.begin(), offered.end(), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 2);
  EXPECT_EQ(std::count(offered.begin(), offered.end(),
                       "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"),
            0);
}

TEST(InterfaceFonts, NothingLoadsNothingRegistered) {
  EXPECT_TRUE(register_interface_families([](std::string_view, const std::string&) { return false; }).empty());
  // Every family has somewhere to look.
  for (const InterfaceFontFamily& f : interface_font_families()) EXPECT_FALSE(f.candidates.empty()) << f.name;
}

}  // namespace
}  // namespace tabloom::gui
