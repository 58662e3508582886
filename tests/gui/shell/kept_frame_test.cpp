// What a kept frame draws again: nothing for an unchanged frame, the tiles
// around a caret, the band a scroll brings in (the rest moved, but for the
// glyphs and gradients, which are drawn again), only the
// tiles where a long piece changed, and everything after a resize or a
// texture change; and the draw data cut down to the rectangles drawn again,
// and what a frame draws outside an area.
#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "gui/shell/internal/kept_frame.h"
#include "gui/shell/internal/opaque_fills.h"
#include "gui/shell/internal/toolkit_input.h"
#include "../counted_allocations.h"

namespace tabloom::gui {
namespace {

constexpr float kPaneLeft = 100, kPaneTop = 100, kPaneRight = 900, kPaneBottom = 600;

struct Scene {
  float scroll = 0;  // pixels the pane's rows have moved up
  bool caret = false;
  bool block = false;  // a large opaque fill in the pane
};

// Where row `r` of the pane starts, scroll aside: rows of differing heights.
float row_top(int r) {
  float y = 0;
  for (int i = 0; i < r; ++i) y += 18 + static_cast<float>((i * 7) % 11);
  return y;
}

// A window background, and a pane of numbered rows with gridlines drawn
// from the first row shown to the last (as a grid draws them), scrolled.
void draw_scene(const Scene& s) {
  ImDrawList* list = ImGui::GetForegroundDrawList();
  list->AddRectFilled(ImVec2(0, 0), ImVec2(1000, 700), IM_COL32(240, 240, 240, 255));
  list->AddText(ImVec2(10, 10), IM_COL32(0, 0, 0, 255), "A title that stays");
  list->PushClipRect(ImVec2(kPaneLeft, kPaneTop), ImVec2(kPaneRight, kPaneBottom), true);
  list->AddRectFilled(ImVec2(kPaneLeft, kPaneTop), ImVec2(kPaneRight, kPaneBottom), IM_COL32(255, 255, 255, 255));
  int first = 0;
  while (row_top(first + 1) <= s.scroll) ++first;
  int last = first;
  while (kPaneTop + row_top(last + 1) - s.scroll < kPaneBottom) ++last;
  const float top = kPaneTop + row_top(first) - s.scroll;
  const float bottom = kPaneTop + row_top(last + 1) - s.scroll;
  for (float x = kPaneLeft + 80; x < kPaneRight; x += 80) {
    list->AddRectFilled(ImVec2(x - 1, top), ImVec2(x, bottom), IM_COL32(200, 200, 200, 255));
  }
  for (int r = first; r <= last; ++r) {
    const float y = kPaneTop + row_top(r) - s.scroll;
    // A gridline as the grid's painter draws it: a band of whole pixels of one colour.
    list->AddRectFilled(ImVec2(kPaneLeft, y - 1), ImVec2(kPaneRight, y), IM_COL32(200, 200, 200, 255));
    for (int c = 0; c < 4; ++c) {
      const std::string text = c == 0 ? "Row " + std::to_string(r + 1) : std::to_string((r + 1) * (37 + c * 11));
      list->AddText(ImVec2(kPaneLeft + 4 + c * 160, y + 2), IM_COL32(0, 0, 0, 255), text.c_str());
    }
    if (r % 3 == 0) list->AddRectFilled(ImVec2(kPaneLeft + 650, y + 2), ImVec2(kPaneLeft + 660 + r % 50, y + 14), IM_COL32(90, 140, 220, 255));
  }
  if (s.caret) list->AddRectFilled(ImVec2(kPaneLeft + 400, kPaneTop + 203), ImVec2(kPaneLeft + 401, kPaneTop + 217), IM_COL32(0, 0, 0, 255));
  if (s.block) list->AddRectFilled(ImVec2(kPaneLeft + 200, kPaneTop + 100), ImVec2(kPaneLeft + 320, kPaneTop + 220), IM_COL32(90, 140, 220, 255));
  list->PopClipRect();
}

FramePlan plan_scene(HeadlessToolkit& toolkit, FrameDamage& damage, const Scene& s, int width = 1000, int height = 700) {
  toolkit.frame(InputBatch{}, [&] { draw_scene(s); });
  return damage.plan(*ImGui::GetDrawData(), width, height);
}

std::int64_t area(const std::vector<PixelRect>& rects) {
  std::int64_t a = 0;
  for (const PixelRect& r : rects) a += static_cast<std::int64_t>(r.x1 - r.x0) * (r.y1 - r.y0);
  return a;
}

bool covered(const std::vector<PixelRect>& rects, int x, int y) {
  for (const PixelRect& r : rects)
    if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
  return false;
}

TEST(KeptFrame, AFrameRedrawsOnlyWhatChangedAndMovesWhatScrolled) {
  HeadlessToolkit toolkit(1000, 700, false);
  FrameDamage damage;
  const FramePlan first = plan_scene(toolkit, damage, Scene{});
  EXPECT_TRUE(first.whole);
  ASSERT_EQ(first.redraw.size(), 1u);
  EXPECT_EQ(first.redraw[0], (PixelRect{0, 0, 1000, 700}));

  const FramePlan same = plan_scene(toolkit, damage, Scene{});
  EXPECT_FALSE(same.whole);
  EXPECT_TRUE(same.moves.empty());
  EXPECT_TRUE(same.redraw.empty()) << "nothing changed";

  const FramePlan caret = plan_scene(toolkit, damage, Scene{0, true});
  EXPECT_FALSE(caret.whole);
  EXPECT_TRUE(caret.moves.empty());
  EXPECT_TRUE(covered(caret.redraw, 500, 310));
  EXPECT_LE(area(caret.redraw), 4 * FrameDamage::kTile * FrameDamage::kTile) << "the caret's tiles alone";

  // Rows down by 40 pixels: the pane's picture moves up 40 pixels.
  const FramePlan scrolled = plan_scene(toolkit, damage, Scene{40, true});
  EXPECT_FALSE(scrolled.whole);
  ASSERT_EQ(scrolled.moves.size(), 1u);
  EXPECT_EQ(scrolled.moves[0].dx, 0);
  EXPECT_EQ(scrolled.moves[0].dy, -40);
  EXPECT_EQ(scrolled.moves[0].area, (PixelRect{100, 100, 900, 560}));
  // The rows brought in differ from those drawn there before where their texts are.
  for (int x = 110; x < 900; x += 160) {
    EXPECT_TRUE(covered(scrolled.redraw, x, 590)) << "the rows scrolled in at " << x;
  }
  EXPECT_TRUE(covered(scrolled.redraw, 500, 310)) << "the caret, which stayed while the rows moved";
  EXPECT_LT(area(scrolled.redraw), 800 * 500 / 3) << "most of the pane is moved, not drawn: the long gridlines keep their middles";

  // A scroll by a part of a row, and back.
  const FramePlan part = plan_scene(toolkit, damage, Scene{47, true});
  ASSERT_EQ(part.moves.size(), 1u);
  EXPECT_EQ(part.moves[0].dy, -7);
  const FramePlan back = plan_scene(toolkit, damage, Scene{0, true});
  ASSERT_EQ(back.moves.size(), 1u);
  EXPECT_EQ(back.moves[0].dy, 47);
  EXPECT_TRUE(covered(back.redraw, 500, 110)) << "the rows scrolled in at the top";

  EXPECT_TRUE(plan_scene(toolkit, damage, Scene{0, true}, 1000, 690).whole) << "a new size";
  EXPECT_FALSE(plan_scene(toolkit, damage, Scene{0, true}, 1000, 690).whole);
  note_texture_change();
  EXPECT_TRUE(plan_scene(toolkit, damage, Scene{0, true}, 1000, 690).whole) << "a texture changed";
}

// A pane scrolled by whole pixels moves its rectangles of one colour, but
// draws again the tiles of what a renderer interpolates over it from the
// screen's origin (a glyph's texture places, a gradient's colours): drawn
// at the new place, such a piece may differ in the last shade from its
// pixels moved there.
TEST(KeptFrame, AScrolledGlyphOrGradientIsDrawnAgainNotMoved) {
  HeadlessToolkit toolkit(1000, 700, false);
  FrameDamage damage;
  const auto draw = [&](float scroll) {
    toolkit.frame(InputBatch{}, [&] {
      ImDrawList* list = ImGui::GetForegroundDrawList();
      list->AddRectFilled(ImVec2(0, 0), ImVec2(1000, 700), IM_COL32(240, 240, 240, 255));
      list->PushClipRect(ImVec2(kPaneLeft, kPaneTop), ImVec2(kPaneRight, kPaneBottom), true);
      list->AddRectFilled(ImVec2(kPaneLeft, kPaneTop), ImVec2(kPaneRight, kPaneBottom), IM_COL32(255, 255, 255, 255));
      for (int r = 0; r < 40; ++r) {
        const float y = kPaneTop + 32.0f * static_cast<float>(r) - scroll;
        list->AddRectFilled(ImVec2(kPaneLeft, y + 31), ImVec2(kPaneRight, y + 32), IM_COL32(200, 200, 200, 255));
        // Of a colour of its own in each row, so that only the scroll's move matches them.
        list->AddRectFilled(ImVec2(kPaneLeft + 20, y + 8), ImVec2(kPaneLeft + 220, y + 24), IM_COL32(90, 140, 100 + 3 * r, 255));
        if (r % 2 == 0) {
          list->AddText(ImVec2(kPaneLeft + 300, y + 8), IM_COL32(0, 0, 0, 255), "Row text");
        } else {
          list->AddRectFilledMultiColor(ImVec2(kPaneLeft + 600, y + 8), ImVec2(kPaneLeft + 700, y + 24),
                                        IM_COL32(255, 0, 0, 255), IM_COL32(0, 0, 255, 255), IM_COL32(0, 0, 255, 255),
                                        IM_COL32(255, 0, 0, 255));
        }
      }
      list->PopClipRect();
    });
    return damage.plan(*ImGui::GetDrawData(), 1000, 700);
  };
  (void)draw(0);
  const FramePlan plan = draw(64);
  ASSERT_FALSE(plan.whole);
  ASSERT_EQ(plan.moves.size(), 1u);
  EXPECT_EQ(plan.moves[0].dy, -64);
  for (int r = 2; r < 12; ++r) {
    SCOPED_TRACE(r);
    const int y = static_cast<int>(kPaneTop) + 32 * r - 64 + 16;
    EXPECT_FALSE(covered(plan.redraw, static_cast<int>(kPaneLeft) + 120, y)) << "a filled rectangle moved";
    EXPECT_FALSE(covered(plan.redraw, static_cast<int>(kPaneLeft) + 450, y)) << "the white between them moved";
    EXPECT_TRUE(covered(plan.redraw, static_cast<int>(kPaneLeft) + (r % 2 == 0 ? 310 : 650), y))
        << (r % 2 == 0 ? "the text drawn again" : "the gradient drawn again");
  }
}

// A band of the window's rows changes colour: past a share of the screen,
// drawing the changes would cost more than drawing it all, and the frame
// is drawn whole (the next one compared with it as usual).
TEST(KeptFrame, AFrameThatChangesMostOfTheScreenIsDrawnWhole) {
  struct Case {
    const char* what;
    double share;  // of the window's rows
    bool whole;
  };
  const Case cases[] = {
      {"a tenth of the rows", 0.1, false},
      {"a tenth less than the limit", kKeptFramesMostRedrawn - 0.1, false},
      {"a tenth more than the limit", std::min(1.0, kKeptFramesMostRedrawn + 0.1), true},
      {"every row", 1.0, true},
  };
  constexpr int kWidth = 1000, kHeight = 700;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessToolkit toolkit(kWidth, kHeight, false);
    FrameDamage damage;
    const auto draw = [&](ImU32 band) {
      toolkit.frame(InputBatch{}, [&] {
        ImDrawList* list = ImGui::GetForegroundDrawList();
        list->AddRectFilled(ImVec2(0, 0), ImVec2(kWidth, kHeight), IM_COL32(240, 240, 240, 255));
        list->AddRectFilled(ImVec2(0, 0), ImVec2(kWidth, static_cast<float>(c.share * kHeight)), band);
        list->AddText(ImVec2(10, 10), IM_COL32(0, 0, 0, 255), "A title that stays");
      });
      return damage.plan(*ImGui::GetDrawData(), kWidth, kHeight);
    };
    const FramePlan first = draw(IM_COL32(255, 255, 255, 255));
    EXPECT_TRUE(first.whole);
    EXPECT_FALSE(first.most_changed) << "nothing to compare with";
    EXPECT_TRUE(draw(IM_COL32(255, 255, 255, 255)).redraw.empty());
    const FramePlan changed = draw(IM_COL32(200, 220, 255, 255));
    EXPECT_EQ(changed.whole, c.whole);
    EXPECT_EQ(changed.most_changed, c.whole);
    if (c.whole) {
      EXPECT_EQ(changed.redraw, std::vector<PixelRect>{(PixelRect{0, 0, kWidth, kHeight})});
    } else {
      EXPECT_GE(area(changed.redraw), static_cast<std::int64_t>(c.share * kHeight) * kWidth) << "the band";
    }
    // Compared with the frame drawn whole: the same frame again changes nothing.
    const FramePlan again = draw(IM_COL32(200, 220, 255, 255));
    EXPECT_FALSE(again.whole);
    EXPECT_TRUE(again.redraw.empty());
  }
}

// A rectangle drawn again under a fill that the opaque fills draw without
// blending needs no clearing first: the fill writes over whatever it held.
TEST(KeptFrame, OnlyRectanglesNoUnblendedFillCoversAreClearedBeforeTheyAreDrawnAgain) {
  struct Case {
    const char* what;
    ImU32 background;  // 0: none
    bool cleared;
  };
  const Case cases[] = {
      {"under an opaque fill", IM_COL32(250, 250, 250, 255), false},
      {"under a fill seen through", IM_COL32(250, 250, 250, 200), true},
      {"with nothing under it", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessToolkit toolkit(1000, 700, false);
    FrameDamage damage;
    const auto draw = [&](bool caret) {
      toolkit.frame(InputBatch{}, [&] {
        ImDrawList* list = ImGui::GetForegroundDrawList();
        if (c.background != 0) list->AddRectFilled(ImVec2(0, 0), ImVec2(1000, 700), c.background);
        list->AddText(ImVec2(10, 10), IM_COL32(0, 0, 0, 255), "A title that stays");
        if (caret) list->AddRectFilled(ImVec2(400, 303), ImVec2(401, 317), IM_COL32(0, 0, 0, 255));
      });
      const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
      OpaqueFills opaque(ImGui::GetDrawData(), ImGui::GetIO().Fonts->TexID, white.x, white.y);
      return damage.plan(*opaque.get(), 1000, 700);
    };
    const FramePlan first = draw(false);
    EXPECT_EQ(first.clear, first.redraw) << "a whole frame is cleared";
    const FramePlan caret = draw(true);
    ASSERT_FALSE(caret.whole);
    ASSERT_FALSE(caret.redraw.empty());
    EXPECT_EQ(caret.clear, c.cleared ? caret.redraw : std::vector<PixelRect>{});
  }
}

// A part of the screen drawn again is cleared first only where no fill
// drawn without blending holds its pixels whole: a fill seen through, one
// edge inside a pixel, one cut by its scissor box or one beside the part
// leaves the rest to clear; fills meeting inside it need no clear at all.
TEST(KeptFrame, OnlyWhatNoUnblendedFillHoldsWholeIsClearedBeforeAnAreaIsDrawnAgain) {
  struct Fill {
    float x0, y0, x1, y1;
    ImU32 colour;
    float clip_bottom = 700;  // the scissor box's lower edge
  };
  struct Case {
    const char* what;
    std::vector<Fill> fills;
    std::vector<PixelRect> cleared;
  };
  const ImU32 grey = IM_COL32(240, 240, 240, 255), white = IM_COL32(255, 255, 255, 255);
  const PixelRect area{96, 96, 608, 400};
  const Case cases[] = {
      {"under an opaque fill", {{0, 0, 1000, 700, grey}}, {}},
      {"under two opaque fills meeting inside it", {{0, 0, 1000, 250, grey}, {0, 250, 1000, 700, white}}, {}},
      {"under a fill seen through", {{0, 0, 1000, 700, IM_COL32(240, 240, 240, 200)}}, {area}},
      {"with nothing under it", {}, {area}},
      {"under a fill over its upper rows", {{0, 0, 1000, 250, grey}}, {{96, 250, 608, 400}}},
      {"under a fill whose edges fall inside pixels", {{100.5f, 0, 1000, 250.5f, grey}, {0, 251, 1000, 700, white}},
       {{96, 96, 101, 250}, {96, 250, 608, 251}}},
      {"under a fill its scissor box cuts", {{0, 0, 1000, 700, grey, 300}}, {{96, 300, 608, 400}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessToolkit toolkit(1000, 700, false);
    toolkit.frame(InputBatch{}, [&] {
      ImDrawList* list = ImGui::GetForegroundDrawList();
      for (const Fill& f : c.fills) {
        list->PushClipRect(ImVec2(0, 0), ImVec2(1000, f.clip_bottom), false);
        list->AddRectFilled(ImVec2(f.x0, f.y0), ImVec2(f.x1, f.y1), f.colour);
        list->PopClipRect();
      }
      list->AddText(ImVec2(120, 120), IM_COL32(0, 0, 0, 255), "A text over the fills");
    });
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    OpaqueFills opaque(ImGui::GetDrawData(), ImGui::GetIO().Fonts->TexID, uv.x, uv.y);
    std::vector<PixelRect> cleared = uncovered_by_fills(*opaque.get(), {area}, 1000, 700);
    const auto order = [](const PixelRect& a, const PixelRect& b) {
      return std::tie(a.y0, a.x0, a.y1, a.x1) < std::tie(b.y0, b.x0, b.y1, b.x1);
    };
    std::sort(cleared.begin(), cleared.end(), order);
    std::vector<PixelRect> expected = c.cleared;
    std::sort(expected.begin(), expected.end(), order);
    EXPECT_EQ(cleared, expected);
  }
}

// Whether a frame costs less drawn whole: each draw call of its changes
// counts as thousands of pixels, a moved pixel as a quarter of one drawn.
TEST(KeptFrame, AFrameIsDrawnWholeWhereItsChangesWouldCostMore) {
  constexpr std::uint64_t kScreen = 1920 * 1080;
  struct Case {
    const char* what;
    std::size_t part_calls;
    std::uint64_t redrawn;
    std::uint64_t moved;
    bool whole;
  };
  const Case cases[] = {
      {"a caret", 30, 16 * 32, 0, false},
      {"a notch of a scroll that is a shift", 250, kScreen / 10, kScreen * 8 / 10, false},
      {"a third of the screen in a few rectangles", 200, kScreen / 3, 0, false},
      {"a third of the screen in many rectangles", 700, kScreen / 3, 0, true},
      {"every pixel in one rectangle", 80, kScreen, 0, true},
      {"a scroll drawn again two thirds over", 600, kScreen * 2 / 3, kScreen / 3, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drawing_whole_costs_less(c.part_calls, c.redrawn, c.moved, 80, kScreen), c.whole) << c.what;
  }
}

// The opaque fills' blending switches around what a rectangle does not
// reach are left out of its part.
TEST(KeptFrame, ARectangleTakesTheBlendingSwitchesOnlyOfTheFillsItDraws) {
  HeadlessToolkit toolkit(1000, 700, false);
  toolkit.frame(InputBatch{}, [&] {
    ImDrawList* list = ImGui::GetForegroundDrawList();
    list->AddRectFilled(ImVec2(0, 0), ImVec2(500, 700), IM_COL32(250, 250, 250, 255));
    list->AddText(ImVec2(600, 10), IM_COL32(0, 0, 0, 255), "Text on the right");
    list->AddRectFilled(ImVec2(0, 400), ImVec2(300, 600), IM_COL32(200, 220, 250, 255));
    list->AddText(ImVec2(600, 410), IM_COL32(0, 0, 0, 255), "More text on the right");
  });
  const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
  OpaqueFills opaque(ImGui::GetDrawData(), ImGui::GetIO().Fonts->TexID, white.x, white.y);
  ASSERT_EQ(opaque.opaque_runs(), 2);
  struct Case {
    const char* what;
    PixelRect rect;
    int switches_off;  // blending turned off in the part
    bool ends_blended;
  };
  const Case cases[] = {
      {"right of the fills", {592, 0, 1000, 448}, 0, true},
      {"over the first fill", {0, 0, 96, 96}, 1, true},
      {"over both fills", {0, 384, 96, 480}, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClippedDrawData clipped(*opaque.get(), {c.rect}, 1000, 700);
    int off = 0;
    bool blended = true;
    std::size_t commands = 0;
    for (int l = 0; l < clipped.get()->CmdListsCount; ++l) {
      for (const ImDrawCmd& cmd : clipped.get()->CmdLists[l]->CmdBuffer) {
        ++commands;
        if (cmd.UserCallback == &blending_off) ++off;
        if (cmd.UserCallback == &blending_off || cmd.UserCallback == &blending_on) blended = cmd.UserCallback == &blending_on;
      }
    }
    EXPECT_EQ(off, c.switches_off);
    EXPECT_EQ(blended, c.ends_blended);
    EXPECT_EQ(clipped.draw_calls(), commands);
  }
}

// Long pieces: a fill under a pane and lines across and down it, each
// reaching many tiles. What changed in one frame is drawn again in the
// tiles it reaches and no others, however far the piece spans.
struct LongPieces {
  float line_end = 900;         // where the line across ends
  float column_top = 120;       // where the line down starts
  float pane_right = 900;       // the pane's clip
  ImU32 fill = IM_COL32(250, 250, 250, 255);
};

void draw_long_pieces(const LongPieces& p) {
  ImDrawList* list = ImGui::GetForegroundDrawList();
  list->PushClipRect(ImVec2(100, 100), ImVec2(p.pane_right, 600), true);
  list->AddRectFilled(ImVec2(50, 50), ImVec2(950, 650), p.fill);
  list->AddRectFilled(ImVec2(100, 300), ImVec2(p.line_end, 301), IM_COL32(200, 200, 200, 255));
  list->AddRectFilled(ImVec2(500.5f, p.column_top), ImVec2(501.5f, 580), IM_COL32(120, 120, 120, 255));
  list->AddRectFilledMultiColor(ImVec2(200, 400), ImVec2(800, 420), IM_COL32(255, 0, 0, 255), IM_COL32(0, 0, 255, 255),
                                IM_COL32(0, 0, 255, 255), IM_COL32(255, 0, 0, 255));
  list->PopClipRect();
}

TEST(KeptFrame, ALongPieceRedrawsOnlyTheTilesWhereItChanged) {
  struct Case {
    const char* what;
    LongPieces now;
    PixelRect within;  // every tile drawn again lies in here
    std::vector<std::pair<int, int>> redrawn;  // pixels that changed, the piece's new ends among them
  };
  const Case cases[] = {
      {"the line across ends earlier", {.line_end = 700}, {688, 288, 912, 304}, {{701, 300}, {890, 300}}},
      {"the line down starts lower", {.column_top = 200}, {496, 112, 512, 208}, {{500, 130}, {500, 199}}},
      {"the pane's clip narrows", {.pane_right = 880}, {880, 96, 912, 608}, {{885, 110}, {885, 590}}},
      {"the fill's colour changes", {.fill = IM_COL32(240, 250, 250, 255)}, {96, 96, 912, 608}, {{110, 110}, {890, 590}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessToolkit toolkit(1000, 700, false);
    FrameDamage damage;
    toolkit.frame(InputBatch{}, [] { draw_long_pieces(LongPieces{}); });
    (void)damage.plan(*ImGui::GetDrawData(), 1000, 700);
    toolkit.frame(InputBatch{}, [] { draw_long_pieces(LongPieces{}); });
    EXPECT_TRUE(damage.plan(*ImGui::GetDrawData(), 1000, 700).redraw.empty());
    toolkit.frame(InputBatch{}, [&] { draw_long_pieces(c.now); });
    const FramePlan plan = damage.plan(*ImGui::GetDrawData(), 1000, 700);
    ASSERT_FALSE(plan.whole);
    EXPECT_TRUE(plan.moves.empty());
    for (const auto& [x, y] : c.redrawn) EXPECT_TRUE(covered(plan.redraw, x, y)) << x << "," << y;
    for (const PixelRect& r : plan.redraw) {
      EXPECT_TRUE(r.x0 >= c.within.x0 && r.y0 >= c.within.y0 && r.x1 <= c.within.x1 && r.y1 <= c.within.y1)
          << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1;
    }
  }
}

// A dense frame: long commands of many small pieces, a triangle first so
// that the rectangles after it start off every sixth index, fans of
// triangles among them, lines and text; its rows scrolled up by `scroll`.
// `repeated`: then one rectangle's two triangles over and over, which
// pair up into rectangles read from either of them.
void draw_dense(float scroll, ImU32 accent, bool repeated) {
  ImDrawList* list = ImGui::GetForegroundDrawList();
  list->AddRectFilled(ImVec2(0, 0), ImVec2(1000, 700), IM_COL32(245, 245, 245, 255));
  list->PushClipRect(ImVec2(50, 60), ImVec2(950, 680), true);
  list->AddTriangleFilled(ImVec2(60, 70), ImVec2(90, 75), ImVec2(70, 95), accent);
  if (repeated) {
    constexpr int kTimes = 3000;
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    const auto first = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
    list->PrimReserve(6 * kTimes, 4);
    for (const ImVec2 p : {ImVec2(300, 200), ImVec2(340, 200), ImVec2(340, 230), ImVec2(300, 230)})
      list->PrimWriteVtx(p, uv, accent);
    for (int i = 0; i < kTimes; ++i) {
      for (const int k : {0, 1, 2, 0, 2, 3}) list->PrimWriteIdx(static_cast<ImDrawIdx>(first + k));
    }
  }
  for (int r = 0; r < 60; ++r) {
    const float y = 60 + static_cast<float>(r * 14) - scroll;
    for (int c = 0; c < 30; ++c) {
      const float x = 52 + static_cast<float>(c * 30);
      if ((r * 31 + c * 7) % 5 == 0) {
        list->AddCircleFilled(ImVec2(x + 4, y + 7), 4, accent, 6);
      } else {
        list->AddRectFilled(ImVec2(x, y + 2), ImVec2(x + 10 + static_cast<float>((r + c) % 15), y + 12),
                            IM_COL32(40 + c * 6, 90, 200 - r, 255));
      }
    }
    if (r % 4 == 0) list->AddText(ImVec2(60, y), IM_COL32(0, 0, 0, 255), "A row of text that repeats");
    list->AddLine(ImVec2(50, y + 13.5f), ImVec2(950, y + 13.5f), IM_COL32(200, 200, 200, 255));
  }
  list->PopClipRect();
}

// Spread over threads, a frame is compared with the last one as on a
// single thread: the same tiles, bit for bit, and the same plan.
TEST(KeptFrame, ComparedOnSeveralThreadsAFrameGetsTheSamePlanAsOnOne) {
  struct Frame {
    const char* what;
    float scroll;
    ImU32 accent;
    int height;
    bool repeated = false;
  };
  constexpr ImU32 kBlue = IM_COL32(30, 90, 220, 255), kRed = IM_COL32(220, 40, 40, 255);
  const Frame frames[] = {
      {"the first", 0, kBlue, 700},        {"the same again", 0, kBlue, 700},   {"a row down", 14, kBlue, 700},
      {"part of a row down", 20, kBlue, 700}, {"another colour", 20, kRed, 700}, {"back up", 3, kRed, 700},
      {"a new size", 3, kRed, 690},        {"far down", 300, kRed, 690},
      {"a rectangle over and over", 300, kRed, 690, true}, {"its colour", 300, kBlue, 690, true},
  };
  HeadlessToolkit toolkit(1000, 700, false);
  FrameDamage one(1);
  std::vector<std::unique_ptr<FrameDamage>> many;
  for (const int threads : {2, 3, 4}) many.push_back(std::make_unique<FrameDamage>(threads));
  std::size_t indices = 0;
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.what);
    toolkit.frame(InputBatch{}, [&] { draw_dense(f.scroll, f.accent, f.repeated); });
    const ImDrawData& data = *ImGui::GetDrawData();
    for (int l = 0; l < data.CmdListsCount; ++l)
      indices = std::max<std::size_t>(indices, static_cast<std::size_t>(data.CmdLists[l]->IdxBuffer.Size));
    const FramePlan expected = one.plan(data, 1000, f.height);
    for (std::size_t k = 0; k < many.size(); ++k) {
      SCOPED_TRACE(k + 2);
      const FramePlan plan = many[k]->plan(data, 1000, f.height);
      EXPECT_EQ(many[k]->tile_sums(), one.tile_sums());
      EXPECT_EQ(plan.whole, expected.whole);
      EXPECT_EQ(plan.most_changed, expected.most_changed);
      ASSERT_EQ(plan.moves.size(), expected.moves.size());
      for (std::size_t m = 0; m < plan.moves.size(); ++m) {
        EXPECT_EQ(plan.moves[m].area, expected.moves[m].area);
        EXPECT_EQ(plan.moves[m].dx, expected.moves[m].dx);
        EXPECT_EQ(plan.moves[m].dy, expected.moves[m].dy);
      }
      EXPECT_EQ(plan.redraw, expected.redraw);
      EXPECT_EQ(plan.clear, expected.clear);
    }
  }
  EXPECT_GT(indices, 4 * 6000u) << "enough for the frame to be read in parts";
}

// A pane of numbered rows between x0 and x1, its rows scrolled up by `scroll`.
void draw_rows(float x0, float x1, float scroll) {
  ImDrawList* list = ImGui::GetForegroundDrawList();
  list->PushClipRect(ImVec2(x0, kPaneTop), ImVec2(x1, kPaneBottom), true);
  list->AddRectFilled(ImVec2(x0, kPaneTop), ImVec2(x1, kPaneBottom), IM_COL32(255, 255, 255, 255));
  for (int r = 0; kPaneTop + row_top(r) - scroll < kPaneBottom; ++r) {
    const float y = kPaneTop + row_top(r) - scroll;
    if (y + 40 < kPaneTop) continue;
    list->AddRectFilled(ImVec2(x0, y - 1), ImVec2(x1, y), IM_COL32(200, 200, 200, 255));
    // The texts start past the tiles across the pane's left edge.
    list->AddText(ImVec2(x0 + 12, y + 2), IM_COL32(0, 0, 0, 255), ("Row " + std::to_string(r + 1)).c_str());
    list->AddText(ImVec2(x0 + 90, y + 2), IM_COL32(0, 0, 0, 255), std::to_string((r + 1) * 37).c_str());
  }
  list->PopClipRect();
}

// Panes side by side that scroll alike (a sheet's frozen columns beside
// its cells) move as one area: the tiles across the edge between them,
// which lies inside a column of tiles, are compared rather than drawn
// again as partly moved, and one of them that changed is drawn again.
TEST(KeptFrame, PanesSideBySideThatScrollAlikeMoveAsOneArea) {
  constexpr float kEdge = 250;  // inside the tiles from 240 to 256
  struct Case {
    const char* what;
    float right_scroll;
    std::size_t moves;
    bool edge_redrawn;
    bool marked = false;  // a mark inside the edge's tiles, new in the second frame, only there
  };
  const Case cases[] = {
      {"alike", 40, 1, false},
      {"by another amount", 20, 2, true},
      {"alike, with a mark drawn at the edge", 40, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessToolkit toolkit(1000, 700, false);
    FrameDamage damage;
    const auto draw = [&](float left, float right, bool mark) {
      toolkit.frame(InputBatch{}, [&] {
        ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(1000, 700), IM_COL32(240, 240, 240, 255));
        draw_rows(kPaneLeft, kEdge, left);
        draw_rows(kEdge, kPaneRight, right);
        if (mark) ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(kEdge + 1, 300), ImVec2(kEdge + 4, 303), IM_COL32(200, 0, 0, 255));
      });
      return damage.plan(*ImGui::GetDrawData(), 1000, 700);
    };
    (void)draw(0, 0, false);
    const FramePlan plan = draw(40, c.right_scroll, c.marked);
    ASSERT_FALSE(plan.whole);
    ASSERT_EQ(plan.moves.size(), c.moves);
    if (c.moves == 1) {
      EXPECT_EQ(plan.moves[0].area, (PixelRect{100, 100, 900, 560}));
      EXPECT_EQ(plan.moves[0].dy, -40);
    }
    for (const int y : {200, 300, 400})
      EXPECT_EQ(covered(plan.redraw, static_cast<int>(kEdge), y), c.edge_redrawn || (c.marked && y == 300)) << y;
  }
}

TEST(KeptFrame, TheDrawDataIsCutToTheRectanglesDrawnAgain) {
  HeadlessToolkit toolkit(1000, 700, false);
  toolkit.frame(InputBatch{}, [&] { draw_scene(Scene{}); });
  const ImDrawData& data = *ImGui::GetDrawData();
  const std::vector<PixelRect> rects = {{96, 560, 896, 608}, {0, 0, 64, 32}};
  ClippedDrawData clipped(data, rects, 1000, 700);
  std::size_t all = 0;
  for (int l = 0; l < data.CmdListsCount; ++l) all += static_cast<std::size_t>(data.CmdLists[l]->IdxBuffer.Size) / 3;
  EXPECT_GT(clipped.triangles(), 0u);
  EXPECT_LT(clipped.triangles() * 4, all) << "only what reaches the two rectangles";
  const ImDrawData& cut = *clipped.get();
  int commands = 0;
  for (int l = 0; l < cut.CmdListsCount; ++l) {
    const ImDrawList& list = *cut.CmdLists[l];
    for (const ImDrawCmd& c : list.CmdBuffer) {
      if (c.UserCallback != nullptr) continue;
      ++commands;
      const PixelRect clip{static_cast<int>(c.ClipRect.x), static_cast<int>(c.ClipRect.y), static_cast<int>(c.ClipRect.z),
                           static_cast<int>(c.ClipRect.w)};
      const bool inside = (clip.x0 >= 96 && clip.x1 <= 896 && clip.y0 >= 560 && clip.y1 <= 608) ||
                          (clip.x0 >= 0 && clip.x1 <= 64 && clip.y0 >= 0 && clip.y1 <= 32);
      EXPECT_TRUE(inside) << clip.x0 << "," << clip.y0 << " " << clip.x1 << "," << clip.y1;
      for (unsigned i = 0; i < c.ElemCount; ++i) {
        const ImDrawVert& v = list.VtxBuffer[static_cast<int>(c.VtxOffset + list.IdxBuffer[static_cast<int>(c.IdxOffset + i)])];
        EXPECT_GE(v.pos.x, -1000);  // a vertex of the frame, not garbage
      }
    }
  }
  EXPECT_GE(commands, 3) << "the background, the pane and the title's text, clipped";
}

// What a frame draws outside some areas and outside wider ones, recorded
// in one pass over its triangles, is what two passes record, one for each.
TEST(KeptFrame, WhatAFrameDrawsOutsideTwoSetsOfAreasIsRecordedInOnePassAsInTwo) {
  HeadlessToolkit toolkit(1000, 700, false);
  const PixelRect pane{static_cast<int>(kPaneLeft), static_cast<int>(kPaneTop), static_cast<int>(kPaneRight),
                       static_cast<int>(kPaneBottom)};
  const struct {
    std::vector<PixelRect> areas;
    std::vector<PixelRect> wider;
  } cases[] = {
      {{pane}, {pane}},
      {{pane}, {PixelRect{0, 0, 1000, 64}, PixelRect{pane.x0 - 16, pane.y0 - 16, pane.x1 + 16, pane.y1 + 16}}},
      {{PixelRect{pane.x0, pane.y0, pane.x1, pane.y1 - 48}, PixelRect{0, 0, 64, 32}},
       {PixelRect{pane.x0, pane.y0, pane.x1, pane.y1}, PixelRect{0, 0, 1000, 32}}},
  };
  for (const Scene& scene : {Scene{}, Scene{37, true}, Scene{0, false, true}}) {
    toolkit.frame(InputBatch{}, [&] { draw_scene(scene); });
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    OpaqueFills opaque(ImGui::GetDrawData(), ImGui::GetIO().Fonts->TexID, white.x, white.y);
    for (const ImDrawData* data : {static_cast<const ImDrawData*>(ImGui::GetDrawData()),
                                   static_cast<const ImDrawData*>(opaque.get())}) {
      for (const auto& c : cases) {
        std::vector<std::uint8_t> one, wide, both_one, both_wide;
        drawn_outside(*data, c.areas, 1000, 700, one);
        drawn_outside(*data, c.wider, 1000, 700, wide);
        drawn_outside(*data, c.areas, c.wider, 1000, 700, both_one, both_wide);
        EXPECT_GT(one.size(), 64u);
        EXPECT_EQ(both_one, one);
        EXPECT_EQ(both_wide, wide);
      }
    }
  }
}

// What a frame draws outside an area is recorded alike while only the
// area changes (a scroll of the pane, a caret in it), and differently once
// the area leaves out part of what changed, or a texture changed.
// A strip above the pane with a clip of its own (a ribbon) is recorded
// whole, not triangle by triangle: a change of its text or of a colour in
// it still changes the record, and the pane's rows scrolled do not.
TEST(KeptFrame, WhatACommandDrawsWhollyOutsideTheAreaIsRecordedWhole) {
  HeadlessToolkit toolkit(1000, 700, false);
  const PixelRect pane{static_cast<int>(kPaneLeft), static_cast<int>(kPaneTop), static_cast<int>(kPaneRight),
                       static_cast<int>(kPaneBottom)};
  const auto outside = [&](const char* title, ImU32 band, float scroll) {
    toolkit.frame(InputBatch{}, [&] {
      ImDrawList* list = ImGui::GetForegroundDrawList();
      list->PushClipRect(ImVec2(0, 0), ImVec2(1000, 90), false);
      list->AddRectFilled(ImVec2(0, 0), ImVec2(1000, 90), IM_COL32(240, 240, 240, 255));
      list->AddRectFilled(ImVec2(200, 40), ImVec2(400, 60), band);
      list->AddText(ImVec2(10, 10), IM_COL32(0, 0, 0, 255), title);
      list->PopClipRect();
      list->PushClipRect(ImVec2(kPaneLeft, kPaneTop), ImVec2(kPaneRight, kPaneBottom), false);
      for (int r = 0; r < 30; ++r) {
        list->AddText(ImVec2(kPaneLeft + 4, kPaneTop + 20.0f * static_cast<float>(r) - scroll), IM_COL32(0, 0, 0, 255),
                      ("Row " + std::to_string(r)).c_str());
      }
      list->PopClipRect();
    });
    std::vector<std::uint8_t> bytes, wider_bytes;
    drawn_outside(*ImGui::GetDrawData(), {pane}, 1000, 700, bytes);
    // In one pass with a wider set that takes the strip in: there the strip lies within.
    std::vector<std::uint8_t> one_pass, one_pass_wider;
    drawn_outside(*ImGui::GetDrawData(), {pane}, {pane, PixelRect{0, 0, 1000, 96}}, 1000, 700, one_pass, one_pass_wider);
    EXPECT_EQ(one_pass, bytes);
    return std::make_pair(bytes, one_pass_wider);
  };
  const ImU32 blue = IM_COL32(90, 140, 220, 255);
  const auto still = outside("Home", blue, 0);
  EXPECT_GT(still.first.size(), still.second.size()) << "the strip lies outside the pane, not outside the wider set";
  EXPECT_EQ(outside("Home", blue, 0), still);
  EXPECT_EQ(outside("Home", blue, 13), still) << "the pane's rows scrolled";
  EXPECT_NE(outside("Hone", blue, 0).first, still.first) << "a letter of the strip's text";
  EXPECT_EQ(outside("Hone", blue, 0).second, still.second) << "within the wider set";
  EXPECT_NE(outside("Home", IM_COL32(90, 140, 221, 255), 0).first, still.first) << "a colour in the strip";
}

// What a frame draws outside its areas is written over the last frame's
// bytes, and says whether it is them: the same bytes as written afresh, and
// "the same" exactly when they are, a frame that draws more or less
// outside than the last (bytes that begin as the last ones did) among them.
TEST(KeptFrame, WhatAFrameDrawsOutsideWrittenOverTheLastFramesSaysWhetherItIsThem) {
  HeadlessToolkit toolkit(1000, 700, false);
  const PixelRect pane{static_cast<int>(kPaneLeft), static_cast<int>(kPaneTop), static_cast<int>(kPaneRight),
                       static_cast<int>(kPaneBottom)};
  const std::vector<PixelRect> wider = {pane, PixelRect{0, 0, 1000, 96}};
  const struct Frame {
    const char* what;
    Scene scene;
    const char* note;  // drawn last, outside the pane and within the wider areas
    bool more;         // a second note, outside both
  } frames[] = {
      {"the first frame", Scene{}, nullptr, false},
      {"the same again", Scene{}, nullptr, false},
      {"the pane scrolled", Scene{37, false}, nullptr, false},
      {"a note more", Scene{37, false}, "Saved", false},
      {"another note", Scene{37, false}, "Saves", false},
      {"a second note more", Scene{37, false}, "Saves", true},
      {"the second note gone", Scene{37, false}, "Saves", false},
      {"both notes gone", Scene{}, nullptr, false},
      {"a caret in the pane", Scene{0, true}, nullptr, false},
  };
  std::vector<std::uint8_t> over, over_one, over_wide, last, last_one, last_wide;
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.what);
    toolkit.frame(InputBatch{}, [&] {
      draw_scene(f.scene);
      if (f.note != nullptr) ImGui::GetForegroundDrawList()->AddText(ImVec2(300, 40), IM_COL32(0, 0, 0, 255), f.note);
      if (f.more) ImGui::GetForegroundDrawList()->AddText(ImVec2(300, 650), IM_COL32(0, 0, 0, 255), "More");
    });
    const ImDrawData& data = *ImGui::GetDrawData();
    std::vector<std::uint8_t> fresh, fresh_one, fresh_wide;
    drawn_outside(data, {pane}, 1000, 700, fresh);
    drawn_outside(data, {pane}, wider, 1000, 700, fresh_one, fresh_wide);
    const bool same = drawn_outside(data, {pane}, 1000, 700, over);
    const auto [same_one, same_wide] = drawn_outside(data, {pane}, wider, 1000, 700, over_one, over_wide);
    EXPECT_EQ(over, fresh);
    EXPECT_EQ(over_one, fresh_one);
    EXPECT_EQ(over_wide, fresh_wide);
    EXPECT_EQ(same, fresh == last);
    EXPECT_EQ(same_one, fresh_one == last_one);
    EXPECT_EQ(same_wide, fresh_wide == last_wide);
    last = fresh;
    last_one = fresh_one;
    last_wide = fresh_wide;
  }
  // The frames did tell some apart and some not, in both sets of areas.
  toolkit.frame(InputBatch{}, [&] { draw_scene(Scene{0, true}); });
  EXPECT_TRUE(drawn_outside(*ImGui::GetDrawData(), {pane}, 1000, 700, over));
  toolkit.frame(InputBatch{}, [&] {
    draw_scene(Scene{});
    ImGui::GetForegroundDrawList()->AddText(ImVec2(300, 650), IM_COL32(0, 0, 0, 255), "More");
  });
  const auto [same_one, same_wide] = drawn_outside(*ImGui::GetDrawData(), {pane}, wider, 1000, 700, over_one, over_wide);
  EXPECT_FALSE(same_one);
  EXPECT_FALSE(same_wide);
}

TEST(KeptFrame, WhatAFrameDrawsOutsideItsAreaChangesOnlyWithWhatLiesOutsideIt) {
  HeadlessToolkit toolkit(1000, 700, false);
  const PixelRect pane{static_cast<int>(kPaneLeft), static_cast<int>(kPaneTop), static_cast<int>(kPaneRight),
                       static_cast<int>(kPaneBottom)};
  const PixelRect short_of_pane{pane.x0, pane.y0, pane.x1, pane.y1 - 48};
  const auto outside = [&toolkit](const Scene& s, const PixelRect& area) {
    toolkit.frame(InputBatch{}, [&] { draw_scene(s); });
    std::vector<std::uint8_t> bytes;
    drawn_outside(*ImGui::GetDrawData(), {area}, 1000, 700, bytes);
    return bytes;
  };
  const std::vector<std::uint8_t> still = outside(Scene{}, pane);
  EXPECT_GT(still.size(), 0u) << "the background and the title lie outside the pane";
  EXPECT_EQ(outside(Scene{}, pane), still);
  EXPECT_EQ(outside(Scene{37, false}, pane), still) << "the pane scrolled";
  EXPECT_EQ(outside(Scene{0, true}, pane), still) << "a caret in the pane";
  EXPECT_NE(outside(Scene{37, false}, short_of_pane), outside(Scene{}, short_of_pane))
      << "rows that scrolled below the area";
  // Drawn with its large opaque fills unblended, as the window draws it.
  const auto opaque_outside = [&toolkit](const Scene& s, const PixelRect& area) {
    toolkit.frame(InputBatch{}, [&] { draw_scene(s); });
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    OpaqueFills opaque(ImGui::GetDrawData(), ImGui::GetIO().Fonts->TexID, white.x, white.y);
    std::vector<std::uint8_t> bytes;
    drawn_outside(*opaque.get(), {area}, 1000, 700, bytes);
    return std::make_pair(opaque.opaque_runs(), bytes);
  };
  const auto plain = opaque_outside(Scene{}, pane);
  const auto blocked = opaque_outside(Scene{0, false, true}, pane);
  EXPECT_GT(blocked.first, plain.first) << "the block in the pane is drawn unblended";
  EXPECT_EQ(blocked.second, plain.second) << "a fill in the pane drawn unblended";
  const std::vector<std::uint8_t> before = outside(Scene{}, pane);
  note_texture_change();
  EXPECT_NE(outside(Scene{}, pane), before) << "the same triangles over other texels";
  EXPECT_NE(outside(Scene{}, PixelRect{pane.x0, pane.y0, pane.x1 - 16, pane.y1}), outside(Scene{}, pane))
      << "another area";
}

// The triangles of the commands clipped inside `rect`, as their vertices in order.
std::vector<float> clipped_inside(const ImDrawData& cut, const PixelRect& rect) {
  std::vector<float> out;
  for (int l = 0; l < cut.CmdListsCount; ++l) {
    const ImDrawList& list = *cut.CmdLists[l];
    for (const ImDrawCmd& c : list.CmdBuffer) {
      if (c.UserCallback != nullptr || c.ClipRect.x < static_cast<float>(rect.x0) ||
          c.ClipRect.y < static_cast<float>(rect.y0) || c.ClipRect.z > static_cast<float>(rect.x1) ||
          c.ClipRect.w > static_cast<float>(rect.y1))
        continue;
      for (float edge : {c.ClipRect.x, c.ClipRect.y, c.ClipRect.z, c.ClipRect.w}) out.push_back(edge);
      for (unsigned i = 0; i < c.ElemCount; ++i) {
        const ImDrawVert& v = list.VtxBuffer[static_cast<int>(c.VtxOffset + list.IdxBuffer[static_cast<int>(c.IdxOffset + i)])];
        out.push_back(v.pos.x);
        out.push_back(v.pos.y);
      }
    }
  }
  return out;
}

// A few rectangles are each tested against every triangle, many are looked
// up by the tiles a triangle reaches: both keep the same triangles.
TEST(KeptFrame, AFewRectanglesKeepTheSameTrianglesAsManyDo) {
  HeadlessToolkit toolkit(1000, 700, false);
  toolkit.frame(InputBatch{}, [&] { draw_scene(Scene{21, true}); });
  const ImDrawData& data = *ImGui::GetDrawData();
  const PixelRect pane{96, 96, 896, 608};
  const PixelRect corner{0, 0, 64, 32};
  ClippedDrawData few(data, {pane, corner}, 1000, 700);
  std::vector<PixelRect> many = {pane, corner};
  for (int x = 928; x < 1000; x += 16) many.push_back(PixelRect{x, 640, x + 16, 656});
  ASSERT_GT(many.size(), 4u);
  ClippedDrawData tiles(data, many, 1000, 700);
  const std::vector<float> pane_few = clipped_inside(*few.get(), pane);
  EXPECT_GT(pane_few.size(), 100u);
  EXPECT_EQ(pane_few, clipped_inside(*tiles.get(), pane));
  EXPECT_EQ(clipped_inside(*few.get(), corner),
            clipped_inside(*tiles.get(), corner));
}

// The renderer uploads every vertex of each list it is handed: the cut
// leaves out a list that draws nothing in the rectangles, and a list it
// keeps holds only the vertices its commands draw from.
TEST(KeptFrame, TheDrawDataCutToTheRectanglesHoldsOnlyTheListsAndVerticesItDraws) {
  HeadlessToolkit toolkit(1000, 700, false);
  toolkit.frame(InputBatch{}, [&] {
    // A list far from the rectangles, drawn under the scene's.
    ImGui::GetBackgroundDrawList()->AddCircleFilled(ImVec2(900, 80), 40, IM_COL32(20, 40, 200, 255), 48);
    draw_scene(Scene{});
    // Vertices after those the rectangles' commands draw from.
    ImGui::GetForegroundDrawList()->AddCircleFilled(ImVec2(900, 80), 30, IM_COL32(20, 140, 200, 255), 48);
  });
  const ImDrawData& data = *ImGui::GetDrawData();
  ASSERT_GE(data.CmdListsCount, 2);
  const PixelRect pane_row{96, 560, 896, 608};
  ClippedDrawData clipped(data, {pane_row}, 1000, 700);
  const ImDrawData& cut = *clipped.get();
  EXPECT_EQ(cut.CmdListsCount, 1) << "only the scene's list reaches the rectangle";
  ASSERT_GE(cut.CmdListsCount, 1);
  const ImDrawList& list = *cut.CmdLists[0];
  EXPECT_LT(list.VtxBuffer.Size, data.CmdLists[data.CmdListsCount - 1]->VtxBuffer.Size - 48);
  int used_last = -1;
  for (const ImDrawCmd& c : list.CmdBuffer) {
    if (c.UserCallback != nullptr) continue;
    for (unsigned i = 0; i < c.ElemCount; ++i) {
      const int v = static_cast<int>(c.VtxOffset + list.IdxBuffer[static_cast<int>(c.IdxOffset + i)]);
      ASSERT_LT(v, list.VtxBuffer.Size);
      used_last = std::max(used_last, v);
    }
  }
  EXPECT_EQ(used_last + 1, list.VtxBuffer.Size) << "up to the last vertex drawn from";
  EXPECT_EQ(cut.TotalVtxCount, list.VtxBuffer.Size);
  // The same triangles as before the vertices were cut down.
  EXPECT_GT(clipped_inside(cut, pane_row).size(), 100u);
}

// Many rectangles that are not made of whole tiles, one of them sharing
// tiles with another, keep every triangle that reaches each of them, as a
// few rectangles do.
TEST(KeptFrame, ManyRectanglesOffTheTilesKeepEveryTriangleThatReachesThem) {
  HeadlessToolkit toolkit(1000, 700, false);
  toolkit.frame(InputBatch{}, [&] {
    draw_scene(Scene{});
    // Drawn under the window's clip, so cut triangle by triangle: a fill
    // within the area's last pixels, in tiles it shares with a strip beside it.
    ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(897, 300), ImVec2(899, 310), IM_COL32(90, 140, 220, 255));
  });
  const ImDrawData& data = *ImGui::GetDrawData();
  const PixelRect area{100, 100, 900, 600};
  std::vector<PixelRect> many = {area};
  for (int y = 290; y < 340; y += 10) many.push_back(PixelRect{900, y, 910, y + 10});
  ASSERT_GT(many.size(), 4u);
  ClippedDrawData few(data, {area}, 1000, 700);
  ClippedDrawData off_tiles(data, many, 1000, 700);
  const std::vector<float> wanted = clipped_inside(*few.get(), area);
  ASSERT_NE(std::find(wanted.begin(), wanted.end(), 897.0f), wanted.end()) << "the fill is kept";
  EXPECT_EQ(clipped_inside(*off_tiles.get(), area), wanted);
}

// A fill's triangles are kept for a rectangle when they come within a pixel of it
// (the whole pixels it reaches, one wider on each side, meet the rectangle
// within the command's box), whether a few rectangles are tested or many
// looked up by their tiles; one drawn under a box away from the rectangle
// is not, wherever its corners lie.
TEST(KeptFrame, AFillWithinAPixelOfARectangleIsKeptAndOneFurtherIsNot) {
  const PixelRect area{96, 96, 208, 208};
  const struct Case {
    const char* what;
    float x0, y0, x1, y1;  // the fill's
    bool clipped_away;     // drawn under a box beside the area
    bool kept;
  } cases[] = {
      {"ending a pixel and a half left of it", 80, 150, 94.5f, 160, false, false},
      {"ending a pixel left of it", 80, 150, 95, 160, false, false},
      {"ending under a pixel left of it", 80, 150, 95.25f, 160, false, true},
      {"starting on its right edge", 208, 150, 220, 160, false, true},
      {"starting under a pixel right of it", 208.75f, 150, 220, 160, false, true},
      {"starting a pixel right of it", 209, 150, 220, 160, false, false},
      {"ending a pixel above it", 150, 80, 160, 95, false, false},
      {"ending under a pixel above it", 150, 80, 160, 95.5f, false, true},
      {"starting a pixel below it", 150, 209, 160, 230, false, false},
      {"starting under a pixel below it", 150, 208.5f, 160, 230, false, true},
      {"across it but under a box beside it", 150, 150, 400, 160, true, false},
  };
  for (const Case& c : cases) {
    HeadlessToolkit toolkit(1000, 700, false);
    toolkit.frame(InputBatch{}, [&] {
      ImDrawList* list = ImGui::GetForegroundDrawList();
      if (c.clipped_away) list->PushClipRect(ImVec2(300, 100), ImVec2(500, 300), true);
      // A fill's two triangles, whose boxes are the fill's (a shape's soft
      // edge would reach further).
      list->AddRectFilled(ImVec2(c.x0, c.y0), ImVec2(c.x1, c.y1), IM_COL32(90, 140, 220, 255));
      if (c.clipped_away) list->PopClipRect();
    });
    const ImDrawData& data = *ImGui::GetDrawData();
    ClippedDrawData few(data, {area}, 1000, 700);
    EXPECT_EQ(few.triangles() > 0, c.kept) << c.what;
    std::vector<PixelRect> many = {area};
    for (int x = 928; x < 1000; x += 16) many.push_back(PixelRect{x, 640, x + 16, 656});
    ClippedDrawData tiles(data, many, 1000, 700);
    EXPECT_EQ(tiles.triangles() > 0, c.kept) << c.what << " (by the tiles)";
  }
}

// Everything a cut hands the renderer, to compare two cuts.
std::vector<double> described(const ImDrawData& data) {
  std::vector<double> out{static_cast<double>(data.CmdListsCount), static_cast<double>(data.TotalVtxCount),
                          static_cast<double>(data.TotalIdxCount)};
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    out.push_back(static_cast<double>(list.VtxBuffer.Size));
    out.push_back(static_cast<double>(reinterpret_cast<std::uintptr_t>(list.VtxBuffer.Data)));
    for (const ImDrawCmd& c : list.CmdBuffer) {
      out.push_back(c.UserCallback == &blending_off ? -1 : c.UserCallback == &blending_on ? -2 : c.UserCallback ? -3 : 0);
      for (float edge : {c.ClipRect.x, c.ClipRect.y, c.ClipRect.z, c.ClipRect.w}) out.push_back(edge);
      out.push_back(c.VtxOffset);
      out.push_back(c.ElemCount);
      for (unsigned i = 0; i < c.ElemCount; ++i) out.push_back(list.IdxBuffer[static_cast<int>(c.IdxOffset + i)]);
    }
  }
  return out;
}

// A cut made again for each frame keeps nothing of the last one's: each
// frame, cut to a few rectangles, to many or to none, gets what a new cut
// gives it; and a frame like the last one is cut without allocating.
TEST(KeptFrame, ACutMadeAgainGivesEachFrameWhatANewCutGivesWithoutAllocating) {
  HeadlessToolkit toolkit(1000, 700, false);
  const PixelRect pane{96, 96, 896, 608};
  std::vector<PixelRect> many = {PixelRect{96, 560, 896, 608}, PixelRect{0, 0, 64, 32}};
  for (int x = 928; x < 1000; x += 16) many.push_back(PixelRect{x, 640, x + 16, 656});
  const std::vector<std::vector<PixelRect>> rect_sets = {{pane}, many, {PixelRect{0, 0, 64, 32}}, {}, {pane}};
  ClippedDrawData again;
  EXPECT_EQ(again.get(), nullptr);
  int frame = 0;
  for (const Scene& scene : {Scene{}, Scene{37, true}, Scene{0, false, true}, Scene{90}}) {
    toolkit.frame(InputBatch{}, [&] { draw_scene(scene); });
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    OpaqueFills opaque(ImGui::GetDrawData(), ImGui::GetIO().Fonts->TexID, white.x, white.y);
    for (const std::vector<PixelRect>& rects : rect_sets) {
      const ImDrawData& data = *opaque.get();
      ClippedDrawData fresh(data, rects, 1000, 700);
      const ImDrawData* made = again.cut(data, rects, 1000, 700);
      ASSERT_EQ(made, again.get());
      EXPECT_EQ(described(*again.get()), described(*fresh.get())) << "frame " << frame << ", " << rects.size() << " rectangles";
      EXPECT_EQ(again.triangles(), fresh.triangles());
      EXPECT_EQ(again.draw_calls(), fresh.draw_calls());
      allocations::start_counting();
      again.cut(data, rects, 1000, 700);
      EXPECT_EQ(allocations::stop_counting(), 0u) << "frame " << frame << ", " << rects.size() << " rectangles";
      EXPECT_EQ(described(*again.get()), described(*fresh.get()));
    }
    ++frame;
  }
}

// The pixels drawn again for a frame's areas: two pixels past each area,
// cut to the screen, joined with the others they then overlap.
TEST(KeptFrame, AreasAreDrawnAgainTwoPixelsWiderAndJoinedWhereTheyThenOverlap) {
  struct Case {
    const char* what;
    std::vector<PixelRect> areas;
    std::vector<PixelRect> drawn;
  };
  const Case cases[] = {
      {"the sheet's area alone, off the tiles", {{0, 202, 1920, 1022}}, {{0, 200, 1920, 1024}}},
      {"the sheet and the formula bar's row above it",
       {{0, 202, 1920, 1022}, {0, 172, 1920, 202}},
       {{0, 170, 1920, 1024}}},
      {"two areas three pixels apart", {{10, 10, 20, 20}, {23, 10, 30, 20}}, {{8, 8, 32, 22}}},
      {"two areas four pixels apart", {{10, 10, 20, 20}, {24, 10, 30, 20}}, {{8, 8, 22, 22}, {22, 8, 32, 22}}},
      {"an area at the screen's corner", {{1900, 1060, 1920, 1080}}, {{1898, 1058, 1920, 1080}}},
      {"an empty area", {{50, 50, 50, 80}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(areas_drawn_again(c.areas, 1920, 1080), c.drawn);
  }
}

}  // namespace
}  // namespace tabloom::gui
