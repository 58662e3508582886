// Runs of rectangles handed to the renderer a few at a time: the same
// triangles in the same order, with their clip and texture, each call of a
// run at most kRectanglesPerCall rectangles and nothing but rectangles.
#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "gui/shell/internal/rectangle_batches.h"
#include "gui/shell/internal/toolkit_input.h"
#include "../counted_allocations.h"

namespace tabloom::gui {
namespace {

struct DrawnTriangle {
  float x[3];
  float y[3];
  ImVec4 clip;
  ImTextureID texture;
  bool operator==(const DrawnTriangle& o) const {
    for (int k = 0; k < 3; ++k) {
      if (x[k] != o.x[k] || y[k] != o.y[k]) return false;
    }
    return clip.x == o.clip.x && clip.y == o.clip.y && clip.z == o.clip.z && clip.w == o.clip.w &&
           texture == o.texture;
  }
};

const ImDrawVert& vertex(const ImDrawList& list, const ImDrawCmd& c, unsigned i) {
  return list.VtxBuffer[static_cast<int>(c.VtxOffset + list.IdxBuffer[static_cast<int>(c.IdxOffset + i)])];
}

std::vector<DrawnTriangle> triangles_of(const ImDrawData& data) {
  std::vector<DrawnTriangle> out;
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    for (const ImDrawCmd& c : list.CmdBuffer) {
      for (unsigned i = 0; i + 2 < c.ElemCount; i += 3) {
        DrawnTriangle t{{}, {}, c.ClipRect, c.TextureId};
        for (unsigned k = 0; k < 3; ++k) {
          t.x[k] = vertex(list, c, i + k).pos.x;
          t.y[k] = vertex(list, c, i + k).pos.y;
        }
        out.push_back(t);
      }
    }
  }
  return out;
}

// Whether the command draws nothing but rectangles.
bool only_rectangles(const ImDrawList& list, const ImDrawCmd& c) {
  if (c.ElemCount == 0 || c.ElemCount % 6 != 0) return false;
  for (unsigned i = 0; i < c.ElemCount; i += 6) {
    const ImDrawVert* v[6];
    for (unsigned k = 0; k < 6; ++k) v[k] = &vertex(list, c, i + k);
    if (!covers_a_rectangle(v)) return false;
  }
  return true;
}

TEST(RectangleBatches, LongRunsOfRectanglesAreHandedOverAFewAtATime) {
  constexpr int kCells = 40;
  HeadlessToolkit toolkit(1600, 1000, false);
  toolkit.frame(InputBatch{}, [&] {
    ImDrawList* list = ImGui::GetForegroundDrawList();
    // Cells' fills, a rounded frame (triangles of no rectangle), a line of
    // glyphs (rectangles of the atlas), a clip of its own and more fills.
    for (int i = 0; i < kCells; ++i) {
      list->AddRectFilled(ImVec2(10.0f + 20 * i, 10), ImVec2(28.0f + 20 * i, 30), IM_COL32(240, 240, 240, 255));
    }
    list->AddRectFilled(ImVec2(10, 50), ImVec2(300, 120), IM_COL32(20, 40, 200, 255), 8.0f);
    list->AddText(ImVec2(10, 140), IM_COL32(0, 0, 0, 255), "A line of text long enough for several calls of glyphs");
    list->PushClipRect(ImVec2(0, 200), ImVec2(400, 400));
    for (int i = 0; i < 20; ++i) {
      list->AddRectFilled(ImVec2(10.0f + 15 * i, 210), ImVec2(20.0f + 15 * i, 220), IM_COL32(200, 0, 0, 255));
    }
    list->PopClipRect();
  });
  ImDrawData* data = ImGui::GetDrawData();
  ASSERT_NE(data, nullptr);
  const std::vector<DrawnTriangle> wanted = triangles_of(*data);
  RectangleBatches batches(data);
  ASSERT_NE(batches.get(), data);
  EXPECT_EQ(triangles_of(*batches.get()), wanted);

  int calls_of_rectangles = 0, longest = 0, all_calls = 0;
  for (int l = 0; l < batches.get()->CmdListsCount; ++l) {
    const ImDrawList& list = *batches.get()->CmdLists[l];
    for (const ImDrawCmd& c : list.CmdBuffer) {
      ++all_calls;
      if (c.UserCallback != nullptr || !only_rectangles(list, c)) continue;
      ++calls_of_rectangles;
      longest = std::max(longest, static_cast<int>(c.ElemCount / 6));
    }
  }
  EXPECT_EQ(longest, static_cast<int>(kRectanglesPerCall));
  // The 40 fills in three calls, the glyphs (55 letters less the spaces) in
  // at least three, the clipped fills in two; the rounded frame in one call
  // of its own between them.
  EXPECT_GE(calls_of_rectangles, 3 + 3 + 2);
  EXPECT_EQ(all_calls - calls_of_rectangles, 1);
}

TEST(RectangleBatches, SixVerticesCoverARectangleOnlyAsTwoTrianglesOnOppositeCorners) {
  struct Case {
    const char* what;
    ImVec2 p[6];
    bool rectangle;
  };
  const Case cases[] = {
      {"split along one diagonal", {{0, 0}, {10, 0}, {10, 5}, {0, 0}, {10, 5}, {0, 5}}, true},
      {"split along the other", {{10, 0}, {10, 5}, {0, 5}, {10, 0}, {0, 5}, {0, 0}}, true},
      {"one triangle twice", {{0, 0}, {10, 0}, {10, 5}, {0, 0}, {10, 0}, {10, 5}}, false},
      {"a corner moved", {{0, 0}, {10, 0}, {10.5f, 5}, {0, 0}, {10.5f, 5}, {0, 5}}, false},
      {"no width", {{3, 0}, {3, 0}, {3, 5}, {3, 0}, {3, 5}, {3, 5}}, false},
      {"overlapping halves", {{0, 0}, {10, 0}, {10, 5}, {10, 0}, {10, 5}, {0, 5}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImDrawVert verts[6]{};
    const ImDrawVert* v[6];
    for (int k = 0; k < 6; ++k) {
      verts[k].pos = c.p[k];
      v[k] = &verts[k];
    }
    EXPECT_EQ(covers_a_rectangle(v), c.rectangle);
  }
}

// Four corners shared by two triangles as the toolkit lays out a rectangle,
// (0, 1, 2) and (0, 2, 3): told apart from four corners that make no
// rectangle, or a rectangle drawn from another corner, the same way as six
// corners of their own are.
TEST(RectangleBatches, FourSharedCornersCoverARectangleOnlyWhereTheyMakeOne) {
  struct Case {
    const char* what;
    ImVec2 p[4];
    bool rectangle;
  };
  const Case cases[] = {
      {"clockwise from the top left", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, true},
      {"counter-clockwise from the top left", {{0, 0}, {0, 5}, {10, 5}, {10, 0}}, true},
      {"from the bottom right", {{10, 5}, {0, 5}, {0, 0}, {10, 0}}, true},
      {"a corner moved", {{0, 0}, {10, 0}, {10.5f, 5}, {0, 5}}, false},
      {"a slanted side", {{0, 0}, {10, 0}, {10, 5}, {1, 5}}, false},
      {"no height", {{0, 3}, {10, 3}, {10, 3}, {0, 3}}, false},
      {"a bow tie", {{0, 0}, {10, 5}, {10, 0}, {0, 5}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImDrawVert corners[4]{};
    for (int k = 0; k < 4; ++k) corners[k].pos = c.p[k];
    const ImDrawVert* v[6] = {&corners[0], &corners[1], &corners[2], &corners[0], &corners[2], &corners[3]};
    EXPECT_EQ(covers_a_rectangle(v), c.rectangle);
    // The same corners, each vertex apart.
    ImDrawVert apart[6]{};
    const ImDrawVert* w[6];
    for (int k = 0; k < 6; ++k) {
      apart[k] = *v[k];
      w[k] = &apart[k];
    }
    EXPECT_EQ(covers_a_rectangle(w), c.rectangle);
  }
}

// Made again for each frame, the batches keep nothing of the last frame's:
// frames with long runs, without and with fewer lists each get the calls
// a new one gives them; and a frame like the last one is split without
// allocating.
TEST(RectangleBatches, MadeAgainEachFrameGivesWhatANewOneGivesWithoutAllocating) {
  const struct Frame {
    const char* what;
    int rectangles;   // in a row, in the foreground
    bool background;  // a list of its own under it, with a long run
  } frames[] = {
      {"long runs in two lists", 40, true},
      {"no long run", 1, false},
      {"a long run in one list", 20, false},
      {"long runs in two lists again", 40, true},
  };
  HeadlessToolkit toolkit(800, 600, false);
  RectangleBatches again;
  EXPECT_EQ(again.get(), nullptr);
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.what);
    toolkit.frame(InputBatch{}, [&] {
      if (f.background) {
        for (int i = 0; i < 30; ++i) {
          const float x = static_cast<float>(i * 20);
          ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(x, 300), ImVec2(x + 10, 310), IM_COL32(20, 40, 200, 255));
        }
      }
      ImDrawList* list = ImGui::GetForegroundDrawList();
      list->AddCircleFilled(ImVec2(300, 300), 100, IM_COL32(20, 40, 200, 255), 64);
      for (int i = 0; i < f.rectangles; ++i) {
        const float x = static_cast<float>(i * 15);
        list->AddRectFilled(ImVec2(x, 10), ImVec2(x + 10, 20), IM_COL32(200, 40, 20, 255));
      }
      list->AddCircleFilled(ImVec2(500, 300), 100, IM_COL32(20, 40, 200, 255), 64);
    });
    ImDrawData* data = ImGui::GetDrawData();
    ASSERT_NE(data, nullptr);
    RectangleBatches fresh(data);
    const ImDrawData* made = again.make(data);
    EXPECT_EQ(made, again.get());
    EXPECT_EQ(again.get() == data, fresh.get() == data);
    EXPECT_EQ(again.get() == data, f.rectangles < static_cast<int>(kFewestRectanglesApart) && !f.background);
    const auto calls = [](const ImDrawData& d) {
      std::vector<std::pair<unsigned, unsigned>> out;
      for (int l = 0; l < d.CmdListsCount; ++l) {
        for (const ImDrawCmd& c : d.CmdLists[l]->CmdBuffer) out.emplace_back(c.IdxOffset, c.ElemCount);
        out.emplace_back(0, 0);  // the list's end
      }
      return out;
    };
    EXPECT_EQ(calls(*again.get()), calls(*fresh.get()));
    EXPECT_EQ(triangles_of(*again.get()), triangles_of(*data));
    allocations::start_counting();
    again.make(data);
    EXPECT_EQ(allocations::stop_counting(), 0u);
    EXPECT_EQ(calls(*again.get()), calls(*fresh.get()));
  }
}

TEST(RectangleBatches, AFrameWithoutLongRunsOfRectanglesIsDrawnAsItCame) {
  HeadlessToolkit toolkit(800, 600, false);
  toolkit.frame(InputBatch{}, [&] {
    ImDrawList* list = ImGui::GetForegroundDrawList();
    // Lone rectangles between the triangles of circles stay in their call.
    list->AddRectFilled(ImVec2(10, 10), ImVec2(40, 40), IM_COL32(20, 40, 200, 255));
    list->AddCircleFilled(ImVec2(300, 300), 100, IM_COL32(20, 40, 200, 255), 64);
    list->AddRectFilled(ImVec2(50, 10), ImVec2(80, 40), IM_COL32(20, 40, 200, 255));
    list->AddCircleFilled(ImVec2(500, 300), 100, IM_COL32(20, 40, 200, 255), 64);
    list->AddRectFilled(ImVec2(90, 10), ImVec2(120, 40), IM_COL32(20, 40, 200, 255));
  });
  ImDrawData* data = ImGui::GetDrawData();
  ASSERT_NE(data, nullptr);
  RectangleBatches batches(data);
  EXPECT_EQ(batches.get(), data);
}

// A lone rectangle between triangles gets a call of its own when it spans
// several of the rasteriser's tiles (a bar's background across the window),
// and stays with the triangles when it lies in a tile or two.
TEST(RectangleBatches, ALoneRectangleAcrossSeveralTilesIsHandedOverApart) {
  struct Case {
    const char* what;
    ImVec2 from, to;
    bool apart;
  };
  const Case cases[] = {
      {"a band across the window", {0, 172}, {780, 202}, true},
      {"four tiles' corners", {60, 60}, {70, 70}, true},
      {"a cell within one tile", {70, 70}, {120, 90}, false},
      {"a cell across two tiles", {100, 70}, {140, 90}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessToolkit toolkit(800, 600, false);
    toolkit.frame(InputBatch{}, [&] {
      ImDrawList* list = ImGui::GetForegroundDrawList();
      list->AddCircleFilled(ImVec2(300, 300), 100, IM_COL32(20, 40, 200, 255), 64);
      list->AddRectFilled(c.from, c.to, IM_COL32(240, 240, 240, 255));
      list->AddCircleFilled(ImVec2(500, 300), 100, IM_COL32(20, 40, 200, 255), 64);
    });
    ImDrawData* data = ImGui::GetDrawData();
    ASSERT_NE(data, nullptr);
    const std::vector<DrawnTriangle> wanted = triangles_of(*data);
    // The calls that draw something, and those of them of rectangles alone.
    const auto calls_of = [](const ImDrawData& d) {
      std::pair<int, int> calls{0, 0};
      for (int l = 0; l < d.CmdListsCount; ++l) {
        const ImDrawList& list = *d.CmdLists[l];
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
          if (cmd.UserCallback != nullptr || cmd.ElemCount == 0) continue;
          ++calls.first;
          if (only_rectangles(list, cmd)) ++calls.second;
        }
      }
      return calls;
    };
    const std::pair<int, int> before = calls_of(*data);
    RectangleBatches batches(data);
    EXPECT_EQ(triangles_of(*batches.get()), wanted);
    const std::pair<int, int> after = calls_of(*batches.get());
    // Apart, the circles' call is cut in three: before the rectangle, it, and after it.
    EXPECT_EQ(after.first - before.first, c.apart ? 2 : 0);
    EXPECT_EQ(after.second - before.second, c.apart ? 1 : 0);
  }
}

}  // namespace
}  // namespace tabloom::gui
