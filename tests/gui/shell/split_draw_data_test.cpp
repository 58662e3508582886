// A frame's draw lists of more than 65,536 vertices handed to a renderer
// that ignores vertex offsets: split where the offsets change, each part's
// commands at offset 0 draw the very triangles of the original.
#include <gtest/gtest.h>

#include <imgui.h>

#include <vector>

#include "gui/shell/internal/split_draw_data.h"
#include "gui/shell/internal/toolkit_input.h"

namespace tabloom::gui {
namespace {

struct SplitTriangle {
  float x[3];
  float y[3];
  bool operator==(const SplitTriangle&) const = default;
};

// Every command's triangles as a renderer reading vertices from the list's
// start (plus the command's offset when `with_offsets`) draws them.
std::vector<SplitTriangle> drawn_triangles(const ImDrawData& data, bool with_offsets) {
  std::vector<SplitTriangle> out;
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    for (const ImDrawCmd& c : list.CmdBuffer) {
      const unsigned base = with_offsets ? c.VtxOffset : 0;
      for (unsigned i = 0; i + 2 < c.ElemCount; i += 3) {
        SplitTriangle t{};
        for (int k = 0; k < 3; ++k) {
          const ImDrawVert& v = list.VtxBuffer[static_cast<int>(base + list.IdxBuffer[static_cast<int>(c.IdxOffset + i) + k])];
          t.x[k] = v.pos.x;
          t.y[k] = v.pos.y;
        }
        out.push_back(t);
      }
    }
  }
  return out;
}

TEST(SplitDrawData, ListsPastTheIndexLimitDrawTheSameTrianglesAtOffsetZero) {
  for (const int rects : {100, 40000}) {
    SCOPED_TRACE(rects);
    HeadlessToolkit toolkit(1600, 1000);
    toolkit.frame(InputBatch{}, [&] {
      ImDrawList* list = ImGui::GetWindowDrawList();
      for (int i = 0; i < rects; ++i) {
        const float x = static_cast<float>(i % 400) * 4, y = static_cast<float>(i / 400) * 4;
        list->AddRectFilled(ImVec2(x, y), ImVec2(x + 3, y + 3), IM_COL32(20, 40, 200, 255));
      }
    });
    ImDrawData* data = ImGui::GetDrawData();
    ASSERT_NE(data, nullptr);
    const std::vector<SplitTriangle> wanted = drawn_triangles(*data, true);
    EXPECT_GE(wanted.size(), static_cast<std::size_t>(rects) * 2);
    SplitDrawData split(data);
    const ImDrawData& shown = *split.get();
    for (int l = 0; l < shown.CmdListsCount; ++l)
      for (const ImDrawCmd& c : shown.CmdLists[l]->CmdBuffer) EXPECT_EQ(c.VtxOffset, 0u);
    EXPECT_EQ(drawn_triangles(shown, false), wanted);
    // 160,000 vertices make three parts; a small frame is passed on as it is.
    if (rects == 100) {
      EXPECT_EQ(split.get(), data);
    } else {
      EXPECT_GE(split.lists(), data->CmdListsCount + 2);
    }
  }
}

}  // namespace
}  // namespace tabloom::gui
