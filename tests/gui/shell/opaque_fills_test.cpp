// The frame's large opaque untextured fills drawn unblended: the same
// triangles in the same order, blending off exactly around the large
// opaque fills and back on before each list ends, less a fill that would
// write again the pixels of the one drawn just before it.
#include <gtest/gtest.h>

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gui/shell/internal/opaque_fills.h"
#include "gui/shell/internal/toolkit_input.h"
#include "../counted_allocations.h"

namespace tabloom::gui {
namespace {

struct FillTriangle {
  float x[3];
  float y[3];
  bool blended = true;
  bool operator==(const FillTriangle&) const = default;
};

// The triangles as a renderer draws them, with whether blending is on,
// replaying the commands' callbacks; `ends_blended` says every list ended
// with blending on.
std::vector<FillTriangle> replay(const ImDrawData& data, bool& ends_blended) {
  std::vector<FillTriangle> out;
  ends_blended = true;
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    bool blended = true;
    for (const ImDrawCmd& c : list.CmdBuffer) {
      if (c.UserCallback == &blending_off) blended = false;
      if (c.UserCallback == &blending_on) blended = true;
      if (c.UserCallback != nullptr) continue;
      for (unsigned i = 0; i + 2 < c.ElemCount; i += 3) {
        FillTriangle t{};
        t.blended = blended;
        for (int k = 0; k < 3; ++k) {
          const ImDrawVert& v = list.VtxBuffer[static_cast<int>(c.VtxOffset + list.IdxBuffer[static_cast<int>(c.IdxOffset + i) + k])];
          t.x[k] = v.pos.x;
          t.y[k] = v.pos.y;
        }
        out.push_back(t);
      }
    }
    ends_blended = ends_blended && blended;
  }
  return out;
}

bool inside(const FillTriangle& t, float x0, float y0, float x1, float y1) {
  for (int k = 0; k < 3; ++k) {
    if (t.x[k] < x0 || t.x[k] > x1 || t.y[k] < y0 || t.y[k] > y1) return false;
  }
  return true;
}

TEST(OpaqueFills, OnlyLargeOpaqueUntexturedFillsAreDrawnUnblended) {
  struct Fill {
    const char* what;
    float x, y, w, h;
    ImU32 colour;
    bool unblended;
  };
  const Fill fills[] = {
      {"a large opaque fill", 100, 100, 300, 200, IM_COL32(250, 250, 250, 255), true},
      {"a small opaque fill", 500, 100, 20, 20, IM_COL32(20, 40, 200, 255), false},
      {"a large translucent fill", 600, 100, 300, 200, IM_COL32(20, 40, 200, 254), false},
      {"a second large opaque fill", 100, 400, 400, 300, IM_COL32(10, 10, 10, 255), true},
  };
  HeadlessToolkit toolkit(1600, 1000, false);
  toolkit.frame(InputBatch{}, [&] {
    ImDrawList* list = ImGui::GetForegroundDrawList();
    for (const Fill& f : fills) {
      list->AddRectFilled(ImVec2(f.x, f.y), ImVec2(f.x + f.w, f.y + f.h), f.colour);
      // Text between the fills (below each): textured, always blended.
      list->AddText(ImVec2(f.x, f.y + f.h + 4), IM_COL32(0, 0, 0, 255), "Text");
    }
  });
  ImDrawData* data = ImGui::GetDrawData();
  ASSERT_NE(data, nullptr);
  bool before_blended = false;
  std::vector<FillTriangle> wanted = replay(*data, before_blended);
  ASSERT_TRUE(before_blended);
  const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
  OpaqueFills opaque(data, ImGui::GetIO().Fonts->TexID, white.x, white.y);
  EXPECT_EQ(opaque.opaque_runs(), 2);
  bool ends_blended = false;
  const std::vector<FillTriangle> drawn = replay(*opaque.get(), ends_blended);
  EXPECT_TRUE(ends_blended) << "the next list starts as the renderer set it up";
  // The same triangles in the same order; blending off for the large opaque fills only.
  for (FillTriangle& t : wanted) {
    for (const Fill& f : fills) {
      if (f.unblended && inside(t, f.x, f.y, f.x + f.w, f.y + f.h)) t.blended = false;
    }
  }
  EXPECT_EQ(drawn, wanted);
}

// A large opaque fill drawn right after one of its colour that covers it
// writes the same pixels again and is left out; anything that would
// change a pixel keeps it.
TEST(OpaqueFills, AFillOverOneOfItsColourThatCoversItIsLeftOut) {
  struct Case {
    const char* what;
    ImVec2 min, max;           // the second fill, over a first one at (100, 100)-(900, 700)
    ImVec4 clip;               // the second fill's clip rectangle
    ImU32 colour;
    bool text_between;
    bool left_out;
  };
  const ImU32 white = IM_COL32(255, 255, 255, 255);
  const ImVec4 screen(0, 0, 1000, 800);
  const Case cases[] = {
      {"the same colour, inside", {100, 150}, {890, 700}, screen, white, false, true},
      {"the same colour, clipped inside", {50, 150}, {890, 750}, ImVec4(100, 150, 890, 700), white, false, true},
      {"another colour", {100, 150}, {890, 700}, screen, IM_COL32(250, 250, 250, 255), false, false},
      {"reaching past it", {100, 150}, {910, 700}, screen, white, false, false},
      {"reaching past it by a part of a pixel", {100, 150}, {900.5f, 700}, screen, white, false, false},
      {"its clip letting it past", {50, 150}, {890, 750}, ImVec4(99, 150, 890, 700), white, false, false},
      {"with text drawn in between", {100, 150}, {890, 700}, screen, white, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessToolkit toolkit(1000, 800, false);
    toolkit.frame(InputBatch{}, [&] {
      ImDrawList* list = ImGui::GetForegroundDrawList();
      list->AddRectFilled(ImVec2(100, 100), ImVec2(900, 700), white);
      if (c.text_between) list->AddText(ImVec2(200, 300), IM_COL32(0, 0, 0, 255), "Between");
      list->PushClipRect(ImVec2(c.clip.x, c.clip.y), ImVec2(c.clip.z, c.clip.w));
      list->AddRectFilled(c.min, c.max, c.colour);
      list->PopClipRect();
      list->AddText(ImVec2(200, 400), IM_COL32(0, 0, 0, 255), "After");
    });
    ImDrawData* data = ImGui::GetDrawData();
    ASSERT_NE(data, nullptr);
    bool blended = false;
    std::vector<FillTriangle> wanted = replay(*data, blended);
    const ImVec2 white_uv = ImGui::GetFontTexUvWhitePixel();
    OpaqueFills opaque(data, ImGui::GetIO().Fonts->TexID, white_uv.x, white_uv.y);
    std::vector<FillTriangle> drawn = replay(*opaque.get(), blended);
    EXPECT_TRUE(blended);
    // Blending aside, the triangles drawn are the frame's, less the second fill's two when it is left out.
    for (FillTriangle& t : drawn) t.blended = true;
    if (c.left_out) {
      const std::size_t second = c.text_between ? 0 : 2;  // after the first fill's two triangles
      ASSERT_GE(wanted.size(), second + 2);
      wanted.erase(wanted.begin() + static_cast<std::ptrdiff_t>(second), wanted.begin() + static_cast<std::ptrdiff_t>(second) + 2);
    }
    EXPECT_EQ(drawn, wanted);
  }
}

// What the draw data hands the renderer, list by list: its buffers and
// each command as it stands.
std::vector<double> commands_of(const ImDrawData& data) {
  std::vector<double> out{static_cast<double>(data.CmdListsCount)};
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    out.push_back(static_cast<double>(reinterpret_cast<std::uintptr_t>(list.VtxBuffer.Data)));
    out.push_back(static_cast<double>(reinterpret_cast<std::uintptr_t>(list.IdxBuffer.Data)));
    out.push_back(list.VtxBuffer.Size);
    out.push_back(list.IdxBuffer.Size);
    for (const ImDrawCmd& c : list.CmdBuffer) {
      out.push_back(c.UserCallback == &blending_off ? -1 : c.UserCallback == &blending_on ? -2 : c.UserCallback ? -3 : 0);
      for (float edge : {c.ClipRect.x, c.ClipRect.y, c.ClipRect.z, c.ClipRect.w}) out.push_back(edge);
      out.push_back(c.IdxOffset);
      out.push_back(c.VtxOffset);
      out.push_back(c.ElemCount);
    }
  }
  return out;
}

// Made again for each frame, the opaque fills keep nothing of the last
// frame's: frames with and without large fills, in one list or two, each
// get what a new one gives them; and a frame like the last one is worked
// out without allocating.
TEST(OpaqueFills, MadeAgainEachFrameGivesWhatANewOneGivesWithoutAllocating) {
  const struct Frame {
    const char* what;
    bool background;  // a large fill in a list of its own under the others
    bool large;       // a large opaque fill among the foreground's texts
  } frames[] = {
      {"two lists with large fills", true, true},
      {"no large fill", false, false},
      {"one list with a large fill", false, true},
      {"a large fill only under the others", true, false},
      {"two lists with large fills again", true, true},
  };
  HeadlessToolkit toolkit(1000, 800, false);
  OpaqueFills again;
  EXPECT_EQ(again.get(), nullptr);
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.what);
    toolkit.frame(InputBatch{}, [&] {
      if (f.background) ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(1000, 800), IM_COL32(240, 240, 240, 255));
      ImDrawList* list = ImGui::GetForegroundDrawList();
      list->AddText(ImVec2(20, 20), IM_COL32(0, 0, 0, 255), "Before");
      if (f.large) list->AddRectFilled(ImVec2(100, 100), ImVec2(600, 500), IM_COL32(255, 255, 255, 255));
      list->AddRectFilled(ImVec2(10, 10), ImVec2(40, 40), IM_COL32(20, 40, 200, 255));
      list->AddText(ImVec2(200, 400), IM_COL32(0, 0, 0, 255), "After");
    });
    ImDrawData* data = ImGui::GetDrawData();
    ASSERT_NE(data, nullptr);
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    OpaqueFills fresh(data, ImGui::GetIO().Fonts->TexID, white.x, white.y);
    const ImDrawData* made = again.make(data, ImGui::GetIO().Fonts->TexID, white.x, white.y);
    EXPECT_EQ(made, again.get());
    EXPECT_EQ(again.opaque_runs(), fresh.opaque_runs());
    EXPECT_EQ(again.opaque_runs() > 0, f.background || f.large);
    EXPECT_EQ(again.get() == data, fresh.get() == data);
    EXPECT_EQ(commands_of(*again.get()), commands_of(*fresh.get()));
    allocations::start_counting();
    again.make(data, ImGui::GetIO().Fonts->TexID, white.x, white.y);
    EXPECT_EQ(allocations::stop_counting(), 0u);
    EXPECT_EQ(commands_of(*again.get()), commands_of(*fresh.get()));
  }
}

TEST(OpaqueFills, AFrameWithoutLargeOpaqueFillsIsDrawnAsItCame) {
  HeadlessToolkit toolkit(800, 600, false);
  toolkit.frame(InputBatch{}, [&] {
    ImDrawList* list = ImGui::GetForegroundDrawList();
    list->AddRectFilled(ImVec2(10, 10), ImVec2(40, 40), IM_COL32(20, 40, 200, 255));
    list->AddRectFilled(ImVec2(100, 100), ImVec2(700, 500), IM_COL32(20, 40, 200, 128));
    list->AddText(ImVec2(50, 50), IM_COL32(0, 0, 0, 255), "Only text and small fills");
  });
  ImDrawData* data = ImGui::GetDrawData();
  ASSERT_NE(data, nullptr);
  const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
  OpaqueFills opaque(data, ImGui::GetIO().Fonts->TexID, white.x, white.y);
  EXPECT_EQ(opaque.opaque_runs(), 0);
  EXPECT_EQ(opaque.get(), data);
}

}  // namespace
}  // namespace tabloom::gui
