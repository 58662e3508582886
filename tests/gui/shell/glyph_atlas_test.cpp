// Shaped text's glyph pictures between whole builds of the real atlas:
// pictures asked for after a build go into its spare room as the frame
// that asks draws, and draw as a whole build would draw them; those that do not fit call for a whole
// build, within the bound on the pictures' room; and while a zoom changes
// the em frame by frame, glyphs are drawn from the nearest em held, their
// own em's pictures made once the zoom has settled, while a single change
// of size asks for its own at once.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cell_text_frame.h"
#include "core/unicode.h"
#include "gui/shell/internal/cluster_glyphs.h"
#include "gui/shell/internal/face_glyph_atlas.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/toolkit_input.h"
#include "gui/state/internal/window_state.h"
#include "view/painter.h"

namespace tabloom::gui {
namespace glyph_atlas_test {
namespace {

// `count` ideographs from `first`.
std::string ideographs(char32_t first, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) core::append_utf8(out, first + static_cast<char32_t>(i));
  return out;
}

// A glyph as drawn: its quad on the screen and the coverage its picture
// holds in the atlas (the sum over the texels its corners take in).
struct DrawnGlyph {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::uint64_t coverage = 0;
  bool operator==(const DrawnGlyph&) const = default;
};

class GlyphAtlas : public ::testing::Test {
 protected:
  GlyphAtlas() : toolkit_(1600, 600, false) {
    build_.families = {"Calibri"};
    rebuild_toolkit_fonts(build_);
  }
  // One frame drawing the text in Calibri at `pixels` by the grid's painter;
  // the glyphs it drew.
  std::vector<DrawnGlyph> draw(const std::string& text, float pixels) {
    std::vector<DrawnGlyph> out;
    toolkit_.frame(InputBatch{}, [&] {
      ImDrawList* list = ImGui::GetWindowDrawList();
      const int first = list->VtxBuffer.Size;
      view::FontSpec font;
      font.family = "Calibri";
      font.size = pixels;
      test::paint_cell_text(list, text, font, view::PointF{0, 300});
      const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
      for (int v = first; v + 3 < list->VtxBuffer.Size; v += 4) {
        const ImDrawVert& a = list->VtxBuffer[v];
        const ImDrawVert& c = list->VtxBuffer[v + 2];
        DrawnGlyph g{a.pos.x, a.pos.y, c.pos.x, c.pos.y, 0};
        const int tx0 = static_cast<int>(a.uv.x * static_cast<float>(atlas.TexWidth) + 0.5f);
        const int ty0 = static_cast<int>(a.uv.y * static_cast<float>(atlas.TexHeight) + 0.5f);
        const int tx1 = static_cast<int>(c.uv.x * static_cast<float>(atlas.TexWidth) + 0.5f);
        const int ty1 = static_cast<int>(c.uv.y * static_cast<float>(atlas.TexHeight) + 0.5f);
        for (int y = ty0; y < ty1; ++y) {
          for (int x = tx0; x < tx1; ++x) g.coverage += atlas.TexPixelsAlpha8[y * atlas.TexWidth + x];
        }
        out.push_back(g);
      }
    });
    return out;
  }
  // One frame drawing the text in Calibri at `pixels` on another surface
  // than the grid's (as the formula bar draws it).
  void draw_on(std::string_view surface, const std::string& text, float pixels) {
    toolkit_.frame(InputBatch{}, [&] {
      view::FontSpec font;
      font.family = "Calibri";
      font.size = pixels;
      draw_face_line(ImGui::GetWindowDrawList(), *shaped_cell_line(text, font), text, font, 0, 300, 0xFF000000u,
                     surface);
    });
  }
  HeadlessToolkit toolkit_;
  FontBuild build_;
};

TEST_F(GlyphAtlas, PicturesAskedAfterABuildGoIntoItsSpareRoomAndDrawAsAWholeBuildDrawsThem) {
  const std::string first = ideographs(0x4E00, 40);
  const std::string later = ideographs(0x5000, 60);
  (void)draw(first, 14.6667f);
  rebuild_toolkit_fonts(build_);
  ASSERT_FALSE(draw(first, 14.6667f).empty());
  const FaceGlyphAtlasCounts built = face_glyph_atlas_counts();
  const int texture_rows = ImGui::GetIO().Fonts->TexHeight;
  EXPECT_GT(built.spare_texels, 0u);
  // A new text's pictures go into the spare room as the frame that asks
  // for them draws, which draws them: it need not be drawn again, and no
  // whole build is called for.
  const std::vector<DrawnGlyph> incremental = draw(later, 14.6667f);
  EXPECT_FALSE(atlas_lacks_asked_glyphs());
  EXPECT_FALSE(font_build_for_wanted_glyphs().has_value());
  const FaceGlyphAtlasCounts added = face_glyph_atlas_counts();
  EXPECT_EQ(added.builds, built.builds);
  EXPECT_EQ(added.added, built.added + 60);
  EXPECT_EQ(added.placed_in_frame, built.placed_in_frame + 60);
  EXPECT_EQ(ImGui::GetIO().Fonts->TexHeight, texture_rows);
  ASSERT_EQ(incremental.size(), 60u);
  for (const DrawnGlyph& g : incremental) EXPECT_GT(g.coverage, 0u);
  EXPECT_EQ(draw(later, 14.6667f), incremental);
  EXPECT_FALSE(atlas_lacks_asked_glyphs());
  // The same glyphs after a whole build: in the same places, each with the
  // same picture.
  rebuild_toolkit_fonts(build_);
  EXPECT_EQ(draw(later, 14.6667f), incremental);
  EXPECT_FALSE(atlas_lacks_asked_glyphs());
}

// Where the toolkit's own glyphs lie in the texture, font by font.
std::vector<std::vector<std::pair<float, float>>> toolkit_glyph_places() {
  std::vector<std::vector<std::pair<float, float>>> out;
  for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) {
    std::vector<std::pair<float, float>>& places = out.emplace_back();
    for (const ImFontGlyph& g : font->Glyphs) places.emplace_back(g.U0, g.V0);
  }
  return out;
}

// A build holding a few pictures more (as a frame that fell otherwise
// between two builds leaves it) packs the toolkit's glyphs where they were,
// so that text drawn with them samples the texture alike; and the pictures
// it held before draw as they did.
TEST_F(GlyphAtlas, ABuildHoldingAFewPicturesMoreLeavesTheToolkitsGlyphsWhereTheyWere) {
  const std::string held = ideographs(0x7000, 40);
  const std::string more = ideographs(0x7100, 12);
  (void)draw(held, 14.6667f);
  rebuild_toolkit_fonts(build_);
  const std::vector<DrawnGlyph> before = draw(held, 14.6667f);
  ASSERT_EQ(before.size(), 40u);
  const auto places = toolkit_glyph_places();
  (void)draw(more, 14.6667f);
  (void)draw(held, 14.6667f);
  rebuild_toolkit_fonts(build_);
  EXPECT_EQ(toolkit_glyph_places(), places);
  EXPECT_EQ(draw(held, 14.6667f), before);
  // The few more were held by the build: drawn at once, none added after it.
  const std::size_t added = face_glyph_atlas_counts().added;
  const std::vector<DrawnGlyph> others = draw(more, 14.6667f);
  EXPECT_FALSE(atlas_lacks_asked_glyphs());
  EXPECT_EQ(face_glyph_atlas_counts().added, added);
  ASSERT_EQ(others.size(), 12u);
  for (const DrawnGlyph& g : others) EXPECT_GT(g.coverage, 0u);
}

TEST_F(GlyphAtlas, PicturesThatDoNotFitTheSpareRoomCallForAWholeBuildWithinTheBound) {
  // About ten thousand texels an ideograph at 100 pixels.
  (void)draw(ideographs(0x4E00, 60), 100);
  rebuild_toolkit_fonts(build_);
  const FaceGlyphAtlasCounts built = face_glyph_atlas_counts();
  EXPECT_LE(built.held_texels + built.spare_texels, kMaxFaceGlyphTexels);
  // A few more fit into the spare room ...
  (void)draw(ideographs(0x5000, 20), 100);
  EXPECT_FALSE(font_build_for_wanted_glyphs().has_value());
  EXPECT_EQ(face_glyph_atlas_counts().builds, built.builds);
  // ... until it is full: then a whole build, which drops the least
  // recently drawn while the room stays within the bound.
  char32_t next = 0x5100;
  bool whole = false;
  for (int step = 0; step < 40 && !whole; ++step, next += 20) {
    (void)draw(ideographs(next, 20), 100);
    if (!atlas_lacks_asked_glyphs()) continue;  // the frame placed them
    if (const std::optional<FontBuild> b = font_build_for_wanted_glyphs()) {
      whole = true;
      rebuild_toolkit_fonts(*b);
    }
    const FaceGlyphAtlasCounts now = face_glyph_atlas_counts();
    EXPECT_LE(now.held_texels, kMaxFaceGlyphTexels);
  }
  EXPECT_TRUE(whole);
  EXPECT_EQ(face_glyph_atlas_counts().builds, built.builds + 1);
  EXPECT_FALSE(draw(ideographs(next - 20, 20), 100).empty());
  EXPECT_FALSE(atlas_lacks_asked_glyphs());  // the last frame's own stayed
}

TEST_F(GlyphAtlas, AZoomUnderWayDrawsFromTheNearestEmHeldAndItsOwnOnceItSettles) {
  const std::string text = ideographs(0x4E00, 30);
  (void)draw(text, 20);
  rebuild_toolkit_fonts(build_);
  const std::vector<DrawnGlyph> start = draw(text, 20);
  ASSERT_EQ(start.size(), 30u);
  const std::size_t held = face_glyphs_held();
  const FaceGlyphAtlasCounts before = face_glyph_atlas_counts();
  // Frames of a zoom 16 ms apart: each draws every glyph, scaled from the
  // pictures at 20 pixels, and asks for nothing.
  double now = 1000;
  std::vector<DrawnGlyph> last;
  for (const float pixels : {20.5f, 21.0f, 21.75f, 22.5f, 23.5f}) {
    last = draw(text, pixels);
    EXPECT_FALSE(atlas_lacks_asked_glyphs()) << pixels;
    ASSERT_EQ(last.size(), 30u);
    EXPECT_NEAR(last.front().x1 - last.front().x0, (start.front().x1 - start.front().x0) * pixels / 20, 0.01f);
    EXPECT_EQ(last.front().coverage, start.front().coverage);  // the same picture
    ASSERT_TRUE(face_glyphs_settle_in(now).has_value());
    EXPECT_FALSE(ask_settled_face_glyphs(now + 10));
    now += 16;
  }
  EXPECT_EQ(face_glyph_atlas_counts().builds, before.builds);
  EXPECT_EQ(face_glyphs_held(), held);
  // Once the zoom has stayed 150 ms, the last em's pictures are asked for
  // (and only the last em's), and go into the spare room.
  EXPECT_NEAR(*face_glyphs_settle_in(now), kFaceGlyphSettleMs - 16, 0.01);
  EXPECT_FALSE(ask_settled_face_glyphs(now + kFaceGlyphSettleMs - 30));
  EXPECT_TRUE(ask_settled_face_glyphs(now + kFaceGlyphSettleMs));
  EXPECT_TRUE(face_glyphs_asked());
  (void)draw(text, 23.5f);
  EXPECT_FALSE(font_build_for_wanted_glyphs().has_value());
  const std::vector<DrawnGlyph> settled = draw(text, 23.5f);
  EXPECT_FALSE(atlas_lacks_asked_glyphs());
  EXPECT_EQ(face_glyphs_held(), held + 30);
  EXPECT_EQ(face_glyph_atlas_counts().builds, before.builds);
  EXPECT_FALSE(face_glyphs_settle_in(now + 200).has_value());
  // Drawn from pictures of its own em: as large as the stand-ins were
  // scaled to, give or take a pixel, with more coverage.
  ASSERT_EQ(settled.size(), 30u);
  EXPECT_NEAR(settled.front().x1 - settled.front().x0, last.front().x1 - last.front().x0, 1.5f);
  EXPECT_GT(settled.front().coverage, last.front().coverage);
  // A single change of size, a while after the last (the toolkit's clock
  // runs a sixtieth of a second a frame here), is not a gesture: its em's
  // pictures are made at once, and its frame draws them.
  for (int frame = 0; frame < 20; ++frame) (void)draw(text, 23.5f);
  EXPECT_EQ(draw(text, 24.5f).size(), 30u);
  EXPECT_FALSE(atlas_lacks_asked_glyphs());
  EXPECT_EQ(face_glyphs_held(), held + 60);
  // Nor is an em far from every one held.
  EXPECT_EQ(draw(text, 40).size(), 30u);
  EXPECT_FALSE(atlas_lacks_asked_glyphs());
  EXPECT_EQ(face_glyphs_held(), held + 90);
  EXPECT_EQ(face_glyph_atlas_counts().builds, before.builds);
}

// Not a zoom: a text the formula bar draws at its own em the frame after
// the grid drew it at another, and new glyphs at an em already drawn the
// frame after, each get their own pictures at once, none standing in.
TEST_F(GlyphAtlas, TwoSurfacesAtTheirOwnEmsAndNewGlyphsAtAnEmDrawnDrawTheirOwnPictures) {
  const std::string text = ideographs(0x7200, 20);
  const std::string next = ideographs(0x7300, 20);
  (void)draw(ideographs(0x7400, 20), 14.6667f);  // the atlas has room for pictures
  rebuild_toolkit_fonts(build_);
  for (int frame = 0; frame < 30; ++frame) (void)draw("", 20);  // a while after any other em
  const FaceGlyphAtlasCounts before = face_glyph_atlas_counts();
  (void)draw(text, 20);
  draw_on("formulaBar", text, 22);
  draw_on("formulaBar", next, 22);
  const std::vector<DrawnGlyph> scrolled = draw(next, 20);
  EXPECT_FALSE(atlas_lacks_asked_glyphs());
  const FaceGlyphAtlasCounts after = face_glyph_atlas_counts();
  EXPECT_EQ(after.stand_ins, before.stand_ins);
  EXPECT_EQ(after.added, before.added + 80);
  EXPECT_EQ(after.builds, before.builds);
  ASSERT_EQ(scrolled.size(), 20u);
  for (const DrawnGlyph& g : scrolled) EXPECT_GT(g.coverage, 0u);
  EXPECT_FALSE(face_glyphs_settle_in(0).has_value());
}

}  // namespace
}  // namespace glyph_atlas_test
}  // namespace tabloom::gui
