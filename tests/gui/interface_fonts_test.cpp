// The interface's named font families: every family the icons, the
// interface and the cells draw with gets the first of its font files that
// loads, the cell families, "serif" and "mono" from the candidate table.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "gui/chrome/fonts/internal/font_registry.h"

namespace tabloom::gui {
namespace {

TEST(InterfaceFonts, EachFamilyTakesTheFirstFileThatLoads) {
  // A Debian machine with DejaVu, Carlito's upright faces only and the
  // Liberation faces in their Debian folder.
  const std::string tt = "/usr/share/fonts/truetype/";
  const std::set<std::string> installed = {
      tt + "dejavu/DejaVuSans.ttf",        tt + "dejavu/DejaVuSans-Bold.ttf",
      tt + "dejavu/DejaVuSans-Oblique.ttf", tt + "dejavu/DejaVuSansMono.ttf",
      tt + "dejavu/DejaVuSerif.ttf",       tt + "crosextra/Carlito-Regular.ttf",
      tt + "crosextra/Carlito-Bold.ttf",   tt + "liberation2/LiberationSans-Italic.ttf",
      tt + "liberation2/LiberationSerif-Regular.ttf"};
  std::map<std::string, std::string> chosen;
  std::vector<std::string> offered;
  auto loader = [&](std::string_view family, const FontCandidate& file) {
    offered.push_back(file.path);
    if (family == "cell-bold-italic" || !installed.contains(file.path)) return false;
    chosen[std::string(family)] = file.path;
    return true;
  };
  const std::vector<std::string> registered = register_interface_families(loader);
  EXPECT_EQ(registered, (std::vector<std::string>{"ui", "ui-bold", "cell", "cell-bold", "cell-italic", "serif", "mono"}));
  const struct {
    std::string_view family;
    std::string file;
  } expected[] = {
      {"ui", tt + "dejavu/DejaVuSans.ttf"},
      {"ui-bold", tt + "dejavu/DejaVuSans-Bold.ttf"},
      {"cell", tt + "crosextra/Carlito-Regular.ttf"},
      {"cell-bold", tt + "crosextra/Carlito-Bold.ttf"},
      // No Carlito italic: Liberation Sans comes before DejaVu's oblique.
      {"cell-italic", tt + "liberation2/LiberationSans-Italic.ttf"},
      {"serif", tt + "liberation2/LiberationSerif-Regular.ttf"},
      {"mono", tt + "dejavu/DejaVuSansMono.ttf"},
  };
  for (const auto& e : expected) EXPECT_EQ(chosen[std::string(e.family)], e.file) << e.family;
  EXPECT_FALSE(chosen.contains("cell-bold-italic"));
  // A family stops at its first file that loads: "ui" was offered one file,
  // and no family after "cell-bold" was offered Carlito's bold.
  EXPECT_EQ(std::count(offered.begin(), offered.end(), tt + "dejavu/DejaVuSans.ttf"), 1);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), tt + "crosextra/Carlito-Bold.ttf"), 1);
  // The cell families try Calibri first, wherever a system keeps it.
  const std::vector<InterfaceFontFamily>& families = interface_font_families();
  const auto cell = std::find_if(families.begin(), families.end(), [](const auto& f) { return f.name == "cell"; });
  ASSERT_NE(cell, families.end());
  EXPECT_EQ(cell->candidates.front().path, "/Library/Fonts/Calibri.ttf");
}

TEST(InterfaceFonts, NothingLoadsNothingRegistered) {
  EXPECT_TRUE(register_interface_families([](std::string_view, const FontCandidate&) { return false; }).empty());
  // Every family has somewhere to look.
  for (const InterfaceFontFamily& f : interface_font_families()) EXPECT_FALSE(f.candidates.empty()) << f.name;
  EXPECT_EQ(interface_font_families().size(), 8u);
}

}  // namespace
}  // namespace tabloom::gui
