// The File view's custom list editor drawn in a headless toolkit frame: six
// lines high and 420 points wide, under the label that names it for readers.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>

#include "../app_harness.h"
#include "../shell_view_parts.h"
#include "gui/app/internal/app.h"
#include "gui/chrome/file_view/internal/file_view.h"
#include "gui/shell/internal/file_view_draw.h"
#include "gui/shell/internal/toolkit_input.h"

namespace tabloom::gui {
namespace {

TEST(CustomListEditor, ItShowsSixLines) {
  test::Harness h;
  HeadlessToolkit toolkit(1280, 1800, false);
  h.app.display.window_size = {1280, 1800};
  h.app.open_backstage("options");
  toolkit.frame({}, [&h] { test::draw_file_view_of(h.app); });
  const auto& items = h.app.file_host.file_view.items;
  const auto editor =
      std::find_if(items.begin(), items.end(), [](const FileViewItem& i) { return i.id == "field:customList"; });
  ASSERT_NE(editor, items.end());
  EXPECT_EQ(editor->label, "Enter one item per line:");
  EXPECT_NEAR(editor->rect.h, 6 * ImGui::GetTextLineHeight() + 8, 1.0f);
  EXPECT_NEAR(editor->rect.w, 420.0f, 1.0f);
}

}  // namespace
}  // namespace tabloom::gui
