// The gui module's headers, which other modules and the program include,
// stay free of the window system's and the toolkit's headers: only the
// shell's sources include SDL, OpenGL and Dear ImGui.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tabloom::gui {
namespace {

TEST(GuiHeaders, NoHeavyHeadersOutsideTheShellSources) {
  const std::filesystem::path root = std::filesystem::path(YXO_SOURCE_ROOT) / "src" / "gui";
  std::string offenders;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const bool shell_source =
        entry.path().extension() == ".cpp" && entry.path().parent_path().filename() == "shell";
    if (shell_source) continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("#include <SDL", 0) == 0 || line.rfind("#include <imgui", 0) == 0 ||
          line.rfind("#include <backends/", 0) == 0 || line.rfind("#include <GL/", 0) == 0) {
        offenders += entry.path().string() + ": " + line + "\n";
      }
    }
  }
  EXPECT_TRUE(offenders.empty()) << offenders;
}

}  // namespace
}  // namespace tabloom::gui
