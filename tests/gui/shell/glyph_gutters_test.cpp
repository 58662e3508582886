// The East Asian glyph pictures in the real atlas keep a blank texel on
// every side: the renderer samples the texture with linear filtering and
// glyphs are drawn between pixels, so a glyph's quad reads a texel beyond
// its picture, which must never be a neighbour's ink. Checked for the
// interface's pictures of Japanese, Chinese and Korean, as they go into the
// room a build leaves for them and as a whole build packs them, and for
// the shaped cell text's pictures, in their room and after a whole build;
// and each glyph quad drawn samples its own picture alone.
#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cell_text_frame.h"
#include "core/unicode.h"
#include "gui/app/internal/app.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/toolkit_input.h"
#include "view/painter.h"

namespace tabloom::gui {
namespace glyph_gutters_test {
namespace {

// A rectangle of texels [x0, x1) x [y0, y1).
struct TexelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The texels a texture rectangle of the atlas covers; none when its edges
// do not fall on texel edges.
std::optional<TexelRect> texels_of(float u0, float v0, float u1, float v1) {
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  const float w = static_cast<float>(atlas.TexWidth), h = static_cast<float>(atlas.TexHeight);
  const float edges[] = {u0 * w, v0 * h, u1 * w, v1 * h};
  int whole[4];
  for (int i = 0; i < 4; ++i) {
    whole[i] = static_cast<int>(std::lround(edges[i]));
    if (std::abs(edges[i] - static_cast<float>(whole[i])) > 0.01f) return std::nullopt;
  }
  return TexelRect{whole[0], whole[1], whole[2], whole[3]};
}

// The texels with ink in the ring one texel wide around the rectangle.
int ink_around(const TexelRect& r) {
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  int ink = 0;
  for (int y = r.y0 - 1; y <= r.y1; ++y) {
    for (int x = r.x0 - 1; x <= r.x1; ++x) {
      const bool inside = x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
      if (inside || x < 0 || y < 0 || x >= atlas.TexWidth || y >= atlas.TexHeight) continue;
      ink += atlas.TexPixelsAlpha8[y * atlas.TexWidth + x] != 0 ? 1 : 0;
    }
  }
  return ink;
}

// A quad drawn from the atlas: its size on the screen and the texels it samples.
struct DrawnQuad {
  float width = 0, height = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// What is wrong with a picture drawn as the quad: texture edges between
// texels, a texture rectangle of another size than the quad (drawn at the
// picture's size), or ink of another picture next to it; empty when none.
std::string fault_of(const DrawnQuad& q, bool at_picture_size) {
  const std::optional<TexelRect> r = texels_of(q.u0, q.v0, q.u1, q.v1);
  if (!r) return "texture edges between texels";
  std::ostringstream out;
  if (at_picture_size && (std::abs(static_cast<float>(r->x1 - r->x0) - q.width) > 0.01f ||
                          std::abs(static_cast<float>(r->y1 - r->y0) - q.height) > 0.01f)) {
    out << "samples " << r->x1 - r->x0 << "x" << r->y1 - r->y0 << " texels for a quad of " << q.width << "x"
        << q.height << "; ";
  }
  if (const int ink = ink_around(*r); ink > 0) {
    out << ink << " texels of ink around its picture at " << r->x0 << "," << r->y0;
  }
  return out.str();
}

bool east_asian(ImWchar c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Every East Asian glyph with a picture in every font of the atlas: how
// many, and the first faults found.
struct GlyphCheck {
  int pictures = 0;
  int faulty = 0;
  std::string first_faults;
};
GlyphCheck check_east_asian_glyphs() {
  GlyphCheck check;
  for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) {
    for (const ImFontGlyph& g : font->Glyphs) {
      if (!east_asian(static_cast<ImWchar>(g.Codepoint)) || !g.Visible) continue;
      ++check.pictures;
      const std::string fault = fault_of(DrawnQuad{g.X1 - g.X0, g.Y1 - g.Y0, g.U0, g.V0, g.U1, g.V1}, true);
      if (fault.empty()) continue;
      if (check.faulty++ < 3) check.first_faults += "U+" + std::to_string(g.Codepoint) + ": " + fault + "\n";
    }
  }
  return check;
}

// The quads a frame's drawing adds to the window's draw list.
std::vector<DrawnQuad> quads_drawn(HeadlessToolkit& toolkit, const std::function<void(ImDrawList*)>& draw) {
  std::vector<DrawnQuad> out;
  toolkit.frame(InputBatch{}, [&] {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const int first = list->VtxBuffer.Size;
    draw(list);
    for (int v = first; v + 3 < list->VtxBuffer.Size; v += 4) {
      const ImDrawVert& a = list->VtxBuffer[v];
      const ImDrawVert& c = list->VtxBuffer[v + 2];
      out.push_back(DrawnQuad{c.pos.x - a.pos.x, c.pos.y - a.pos.y, a.uv.x, a.uv.y, c.uv.x, c.uv.y});
    }
  });
  return out;
}

// The atlas built for the language once its pictures came from the worker:
// into the room the build left for them, or by a build again.
bool build_with_pictures(const FontBuild& build) {
  rebuild_toolkit_fonts(build);
  for (int tries = 0; tries < 400; ++tries) {
    if (const std::optional<FontBuild> again = font_build_for_wanted_glyphs()) {
      rebuild_toolkit_fonts(*again);
      return true;
    }
    if (atlas_took_pictures()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

struct LanguageText {
  const char* language;
  std::string text;  // a dialog's heading in the language
};

// The interface's pictures of each language, as they arrive into the room
// the build left and as the next whole build packs them: every one keeps a
// clear gutter, and a heading drawn with its pen between pixels (where the
// renderer's filtering reads past a picture's edges) samples each glyph's
// own picture alone.
TEST(AtlasGutters, EveryInterfacePictureOfTheLanguageKeepsAClearGutterAroundIt) {
  const LanguageText cases[] = {
      {"ja", "\u30B9\u30AF\u30EA\u30D7\u30C8 JSON \u306E\u30A4\u30F3\u30DD\u30FC\u30C8"},  // スクリプト JSON
                                                                                           // のインポート
      {"zh", "\u5BFC\u5165\u811A\u672C JSON"},                           // 导入脚本 JSON
      {"ko", "\uC2A4\uD06C\uB9BD\uD2B8 JSON \uAC00\uC838\uC624\uAE30"},  // 스크립트 JSON 가져오기
  };
  HeadlessToolkit toolkit(800, 400, false);
  for (const LanguageText& c : cases) {
    FontBuild build;
    build.glyph_language = c.language;
    build.families = {"Calibri"};
    ASSERT_TRUE(build_with_pictures(build)) << c.language << ": the East Asian pictures never arrived";
    for (const char* how : {"as they arrived", "after a whole build"}) {
      SCOPED_TRACE(std::string(c.language) + ", " + how);
      const GlyphCheck glyphs = check_east_asian_glyphs();
      // The language's whole set: thousands of pictures, far more than a dialog shows.
      EXPECT_GT(glyphs.pictures, 2000);
      EXPECT_EQ(glyphs.faulty, 0) << glyphs.first_faults;
      ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
      for (const float pen : {0.0f, 0.25f, 0.5f, 0.75f}) {
        const std::vector<DrawnQuad> quads = quads_drawn(toolkit, [&](ImDrawList* list) {
          list->AddText(font, font->FontSize, ImVec2(100.0f + pen, 200.0f), 0xFF000000u, c.text.c_str());
        });
        // One quad a character that is not a space, in the text's order;
        // the Latin letters' are the toolkit's own (oversampled across).
        std::vector<bool> pictured;
        for (std::size_t at = 0; at < c.text.size();) {
          const char32_t ch = core::decode_utf8(c.text, at);
          if (ch != U' ') pictured.push_back(east_asian(static_cast<ImWchar>(ch)));
        }
        ASSERT_EQ(quads.size(), pictured.size()) << "pen at +" << pen;
        for (std::size_t i = 0; i < quads.size(); ++i) {
          EXPECT_EQ(fault_of(quads[i], pictured[i]), "") << "pen at +" << pen << ", glyph " << i;
        }
      }
      rebuild_toolkit_fonts(build);
    }
  }
}

// A cell's ideographs, drawn from the shaped text's own pictures: those a
// whole build packed, and those put into the room it left as the frame
// asked for them, keep a clear gutter, at the cell's em and at a zoom's.
TEST(AtlasGutters, ShapedCellTextPicturesKeepAClearGutterAroundThem) {
  HeadlessToolkit toolkit(1600, 600, false);
  FontBuild build;
  build.families = {"Calibri"};
  rebuild_toolkit_fonts(build);
  const auto ideographs = [](char32_t first) {
    std::string out;
    for (char32_t c = first; c < first + 60; ++c) core::append_utf8(out, c);
    return out;
  };
  const auto draw_cell = [&](const std::string& text, float pixels) {
    return quads_drawn(toolkit, [&](ImDrawList* list) {
      view::FontSpec font;
      font.family = "Calibri";
      font.size = pixels;
      test::paint_cell_text(list, text, font, view::PointF{0, 300});
    });
  };
  const auto expect_clear = [](const std::vector<DrawnQuad>& quads, const char* how) {
    ASSERT_EQ(quads.size(), 60u) << how;
    for (const DrawnQuad& q : quads) EXPECT_EQ(fault_of(q, false), "") << how;
  };
  char32_t first = 0x4E00;
  for (const float pixels : {14.6667f, 21.0f}) {
    SCOPED_TRACE(pixels);
    const std::string packed = ideographs(first);
    const std::string later = ideographs(first + 60);
    first += 120;
    (void)draw_cell(packed, pixels);  // asks for them
    rebuild_toolkit_fonts(build);
    expect_clear(draw_cell(packed, pixels), "packed by a whole build");
    expect_clear(draw_cell(later, pixels), "put into the room by the frame");
    EXPECT_FALSE(atlas_lacks_asked_glyphs());
    rebuild_toolkit_fonts(build);
    expect_clear(draw_cell(later, pixels), "packed by the next whole build");
  }
}

}  // namespace
}  // namespace glyph_gutters_test
}  // namespace tabloom::gui
