// The interface's named font families: every family the icons, the
// interface and the cells draw with gets the first of its font files that
// loads, the cell families, "serif" and "mono" the files their workbook
// families print with.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "gui/chrome/fonts/internal/font_registry.h"

namespace tabloom::gui {
namespace {

TEST(InterfaceFonts, EachFamilyTakesTheFirstFileThatLoads) {
  // The loader refuses "ui"'s first file and every file of
  // "cell-bold-italic": "ui" takes its second, if it has one, and
  // "cell-bold-italic" draws in its substitute.
  std::map<std::string, std::string> chosen;
  std::vector<std::string> offered;
  const std::vector<InterfaceFontFamily>& families = interface_font_families();
  const auto ui = std::find_if(families.begin(), families.end(), [](const auto& f) { return f.name == "ui"; });
  ASSERT_NE(ui, families.end());
  if (ui->candidates.empty()) GTEST_SKIP() << "no interface font is installed";
  const std::string refused = ui->candidates.front().path;
  auto loader = [&](std::string_view family, const FontCandidate& file) {
    offered.push_back(std::string(family) + ":" + file.path);
    if (family == "cell-bold-italic" || (family == "ui" && file.path == refused)) return false;
    chosen[std::string(family)] = file.path;
    return true;
  };
  const std::vector<std::string> registered = register_interface_families(loader);
  for (const InterfaceFontFamily& f : families) {
    const bool takes = f.name != "cell-bold-italic" && !f.candidates.empty() &&
                       (f.name != "ui" || f.candidates.size() > 1);
    EXPECT_EQ(std::find(registered.begin(), registered.end(), f.name) != registered.end(), takes) << f.name;
    if (!takes) continue;
    // The first file that loads, and no later one offered.
    const std::string expected = f.name == "ui" ? f.candidates[1].path : f.candidates.front().path;
    EXPECT_EQ(chosen[std::string(f.name)], expected) << f.name;
    for (std::size_t k = (f.name == "ui" ? 2 : 1); k < f.candidates.size(); ++k) {
      EXPECT_EQ(std::count(offered.begin(), offered.end(), std::string(f.name) + ":" + f.candidates[k].path), 0);
    }
  }
  EXPECT_FALSE(chosen.contains("cell-bold-italic"));
}

TEST(InterfaceFonts, NothingLoadsNothingRegistered) {
  EXPECT_TRUE(register_interface_families([](std::string_view, const FontCandidate&) { return false; }).empty());
  // Every family has somewhere to look.
  for (const InterfaceFontFamily& f : interface_font_families()) EXPECT_FALSE(f.candidates.empty()) << f.name;
  EXPECT_EQ(interface_font_families().size(), 8u);
}

}  // namespace
}  // namespace tabloom::gui
