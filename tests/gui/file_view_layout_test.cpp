// Where the File view's Home and New pages put their pieces, drawn in a
// headless toolkit frame as the window draws them: the page stands 44
// points right of the column and is at most 760 wide, the template tiles
// wrap inside it 18 apart across and 14 down, and the Home page lists the
// eight most recent workbooks with a link to the rest when there are more.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app_harness.h"
#include "shell_view_parts.h"
#include "gui/chrome/file_view/internal/file_view.h"
#include "gui/shell/internal/file_view_draw.h"
#include "gui/shell/internal/toolkit_input.h"

namespace tabloom::gui {
namespace {

using test::Harness;

// The items the last frame drew whose id starts with `prefix`, in drawing order.
std::vector<FileViewItem> fvl_items(const GuiApp& app, std::string_view prefix) {
  std::vector<FileViewItem> out;
  for (const FileViewItem& i : app.file_host.file_view.items)
    if (i.id.rfind(prefix, 0) == 0) out.push_back(i);
  return out;
}

void fvl_draw(Harness& h, std::string_view page, float width) {
  h.app.display.window_size = {width, 900};
  h.app.open_backstage(std::string(page));
  HeadlessToolkit toolkit(width, 900, false);
  for (int f = 0; f < 3; ++f) toolkit.frame({}, [&h] { test::draw_file_view_of(h.app); });
}

TEST(FileViewLayout, TemplateTilesWrapInsideAPageAtMost760Wide) {
  constexpr float kColumn = 196, kLeft = 44;
  const struct {
    float window;
    std::size_t per_row;  // tiles of 150 with 18 between that fit the page
  } cases[] = {{1600, 4}, {1280, 4}, {900, 3}, {700, 2}};
  for (const auto& c : cases) {
    for (const char* page : {"new", "home"}) {
      SCOPED_TRACE(std::string(page) + " at " + std::to_string(static_cast<int>(c.window)));
      Harness h;
      fvl_draw(h, page, c.window);
      const std::vector<FileViewItem> tiles = fvl_items(h.app, "tile:");
      ASSERT_GE(tiles.size(), 4u);
      const float left = tiles.front().rect.x, top = tiles.front().rect.y;
      EXPECT_FLOAT_EQ(left, kColumn + kLeft);
      const float page_width = std::min(c.window - kColumn - 2 * kLeft - 32, 760.0f);
      for (std::size_t i = 0; i < tiles.size(); ++i) {
        const Rect& r = tiles[i].rect;
        EXPECT_FLOAT_EQ(r.w, 150) << tiles[i].id;
        EXPECT_FLOAT_EQ(r.h, 140) << tiles[i].id;
        EXPECT_LE(r.x + r.w, left + page_width + 0.01f) << tiles[i].id;
        // Row by row, left to right.
        const std::size_t row = i / c.per_row, column = i % c.per_row;
        EXPECT_FLOAT_EQ(r.x, left + static_cast<float>(column) * (150 + 18)) << tiles[i].id;
        EXPECT_FLOAT_EQ(r.y, top + static_cast<float>(row) * (140 + 14)) << tiles[i].id;
      }
    }
  }
}

TEST(FileViewLayout, TheHomePageListsTheEightLatestWorkbooksAndLinksToTheRest) {
  const struct {
    std::size_t recent;
    std::size_t rows;
    bool link;
  } cases[] = {{0, 0, false}, {3, 3, false}, {8, 8, false}, {9, 8, true}, {20, 8, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.recent) + " recent");
    Harness h;
    for (std::size_t i = 0; i < c.recent; ++i) h.app.ui_state.recent.push_back("/nowhere/Book" + std::to_string(i) + ".xlsx");
    fvl_draw(h, "home", 1280);
    const std::vector<FileViewItem> rows = fvl_items(h.app, "recent:");
    ASSERT_EQ(rows.size(), c.rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // The most recent first, one under the other, 44 high.
      EXPECT_EQ(rows[i].label, "Book" + std::to_string(i) + ".xlsx");
      EXPECT_FLOAT_EQ(rows[i].rect.h, 44);
      if (i > 0) {
        EXPECT_GE(rows[i].rect.y, rows[i - 1].rect.y + 44);
      }
    }
    const std::vector<FileViewItem> link = fvl_items(h.app, "link:more");
    EXPECT_EQ(link.size(), c.link ? 1u : 0u);
    if (c.link && !link.empty()) {
      EXPECT_EQ(link.front().label, "More workbooks");
      EXPECT_GT(link.front().rect.y, rows.back().rect.y);
    }
    // The Open page lists them all.
    fvl_draw(h, "open", 1280);
    EXPECT_EQ(fvl_items(h.app, "recent:").size(), c.recent);
  }
}

}  // namespace
}  // namespace tabloom::gui
