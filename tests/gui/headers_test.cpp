// The gui module's headers, which other modules and the program include,
// stay free of the window system's and the toolkit's headers: only the
// shell's sources include SDL, OpenGL and Dear ImGui.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tabloom::gui {
namespace {

TEST(GuiHeaders, NoHeavyHeadersOutsideTheShellSources) {
  const std::filesystem::path root = std::filesystem::path(YXO_SOURCE_ROOT) / "src" / "gui";
  std::string offenders;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    // A source of the shell: under src/gui/shell/, its internal/ folder included.
    const std::string relative = entry.path().lexically_relative(root).generic_string();
    const bool shell_source = entry.path().extension() == ".cpp" && relative.rfind("shell/", 0) == 0;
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
