// The window's drawing code names its colours: a palette role, or a colour
// of the one table of fixed colours (the sheet's marks, document previews,
// comment cards). A colour written out as numbers anywhere else in the gui
// module would stay the same in the dark interface, so none is.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace tabloom::gui {
namespace {

TEST(DrawingCode, NamesEveryColourItDraws) {
  const std::filesystem::path root = std::filesystem::path(YXO_SOURCE_ROOT) / "src" / "gui";
  // The two value sets, the fixed colours' table, and the icons' pictures,
  // whose accents are part of each picture.
  const std::string tables[] = {"widgets/interface_palette.cpp", "widgets/internal/fixed_colours.h", "icons/icon_pictures.cpp"};
  // Places whose numbers are not a colour shown: the toolkit's own label
  // made invisible where the shaped label is drawn over it. And the border
  // previews' guides and default black on their white paper, still named
  // where they are drawn.
  const std::string not_shown[] = {"shell/ui_text.cpp", "ribbon/border_miniatures.cpp", "shell/views/format_cells_view.cpp"};
  // A colour built from numbers, or a name given to one: the toolkit's
  // packing, the view's and the icons' colour types.
  const std::regex literal(
      R"((IM_COL32|ImColor)\(\s*(0x)?[0-9]|(Rgba|IconColor)(\s+\w+)?\s*[{(]\s*(0x)?[0-9])");
  std::string offenders;
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    ++files;
    const std::string relative = entry.path().lexically_relative(root).generic_string();
    if (std::find(std::begin(tables), std::end(tables), relative) != std::end(tables)) continue;
    if (std::find(std::begin(not_shown), std::end(not_shown), relative) != std::end(not_shown)) continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      if (std::regex_search(line, literal)) offenders += relative + ":" + std::to_string(number) + ": " + line + "\n";
    }
  }
  EXPECT_GT(files, 100u);  // the folder was found and read
  EXPECT_TRUE(offenders.empty()) << offenders;
}

}  // namespace
}  // namespace tabloom::gui
