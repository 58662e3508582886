// The window shell draws text only through its text functions
// (shell/internal/ui_text.h), which take a translated interface text or a
// text marked as shown as it is, and note each for the translation check
// of program_texts_test. A toolkit call that draws text directly would
// slip past that check, so none may appear under src/gui/shell/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace tabloom::gui {
namespace {

TEST(ShellTextCalls, TextIsDrawnOnlyThroughTheShellsTextFunctions) {
  const std::filesystem::path shell = std::filesystem::path(YXO_SOURCE_ROOT) / "src" / "gui" / "shell";
  ASSERT_TRUE(std::filesystem::is_directory(shell));
  // The toolkit's items that draw a label, and draw lists' text (a glyph
  // ranges builder's AddText draws nothing and is not matched).
  const std::regex direct(
      R"(ImGui::(Text|TextUnformatted|TextDisabled|TextColored|TextWrapped|LabelText|BulletText|Button|)"
      R"(SmallButton|Checkbox|RadioButton|Selectable|MenuItem|BeginMenu|CollapsingHeader|TreeNode|TreeNodeEx|)"
      R"(BeginCombo|Combo|ListBox|SetTooltip|BeginTabItem|TabItemButton)\s*\(|->\s*AddText\s*\()");
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(shell)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
    if (entry.path().filename() == "ui_text.cpp") continue;  // the text functions themselves
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      if (std::regex_search(line, direct)) {
        ADD_FAILURE() << entry.path().lexically_relative(YXO_SOURCE_ROOT).string() << ":" << number
                      << " draws text with the toolkit directly:\n  " << line
                      << "\nDraw it with shell/internal/ui_text.h (ui::label, ui::button, ui::text_at ...), passing "
                         "ui::tr(\"English text\") for an interface text or ui::as_is(text, ui::AsIs::...) for a "
                         "text never translated, so the translation check sees it.";
      }
    }
  }
  EXPECT_GT(files, 10);
}

}  // namespace
}  // namespace tabloom::gui
