// The grid draws each cluster of a cell's text in the face its printed page
// embeds: a Calibri sheet with Hebrew, Arabic, Thai, Devanagari,
// Vietnamese, Yoruba, Navajo and Latin letters with marks, Japanese and
// Chinese (bold and italic too) is painted by the grid's painter in the real
// atlas; the faces of the runs it drew are those pdffonts lists for the
// same cell printed alone, nothing is drawn as a missing glyph, and the
// grid's pixels (the draw list rasterised over the atlas) match one golden
// picture per script family.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "core/value.h"
#include "engine/print/export.h"
#include "cell_text_frame.h"
#include "golden.h"
#include "gui/app/internal/app.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/shell/internal/cluster_glyphs.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/imgui_painter.h"
#include "gui/shell/internal/toolkit_input.h"
#include "model/cell.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "pdf_page_text.h"
#include "view/layout_cache.h"
#include "view/raster_painter.h"
#include "view/sheet_paint.h"

namespace tabloom::gui {
namespace {

namespace fs = std::filesystem;

struct ScriptCell {
  const char* name;  // the golden picture's
  std::string text;
  bool bold = false;
  bool italic = false;
};

const std::vector<ScriptCell>& script_cells() {
  static const std::vector<ScriptCell> cells = {
      {"screen_hebrew",
       "\xD7\xA9\xD6\xB8\xD7\x81\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D"},
      {"screen_arabic",
       "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85"},
      {"screen_thai",
       "\xE0\xB8\x99\xE0\xB9\x89\xE0\xB8\xB3\xE0\xB9\x83\xE0\xB8\x88 "
       "\xE0\xB8\x9C\xE0\xB8\xB9\xE0\xB9\x89\xE0\xB9\x83\xE0\xB8\xAB\xE0\xB8\x8D\xE0\xB9\x88"},
      {"screen_devanagari",
       "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82\xE0\xA4\xA6\xE0\xA5\x80 "
       "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xA4\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA4\xBF\xE0\xA4\xAF"},
      {"screen_vietnamese", "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t"},
      {"screen_yoruba",
       "\xE1\xBA\xB8\xCC\x80k\xE1\xBB\x8D\xCC\x81 \xE1\xBB\x8C\xCC\x80y\xE1\xBB\x8D\xCC\x81"},
      {"screen_navajo", "Din\xC3\xA9 bizaad \xC4\x85\xCC\x81\xC4\x85\xCC\x81"},
      {"screen_latin_marks", "x\xCC\x83 q\xCC\x87"},
      {"screen_cjk", "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD\xE3\x80\x81\xE3\x81\x8B\xE3\x81\xAA"},
      // 大阪府、カナ
      {"screen_cjk_bold", "\xE5\xA4\xA7\xE9\x98\xAA\xE5\xBA\x9C\xE3\x80\x81\xE3\x82\xAB\xE3\x83\x8A", true},
      {"screen_cjk_italic", "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB1\x89\xE5\xAD\x97", false, true},
  };
  return cells;
}

constexpr float kRowPixels = 30;
constexpr float kColumnPixels = 300;

model::Style calibri(bool bold, bool italic) {
  model::Style style;
  style.font.name = "Calibri";
  style.font.size = 12;  // 16 pixels on screen at 100 %
  style.font.bold = bold;
  style.font.italic = italic;
  return style;
}

// A sheet of the cells, one a row in column A; or only the cell `only`.
model::Workbook script_book(const std::vector<ScriptCell>& cells) {
  model::Workbook wb;
  wb.sheets.clear();
  model::Sheet sheet = model::Sheet::new_named("S");
  sheet.cols[0].size = kColumnPixels;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    sheet.rows[static_cast<std::uint32_t>(i)].size = kRowPixels;
    model::Cell cell = model::Cell::from_value(core::Value::text(cells[i].text));
    cell.style = wb.styles.intern(calibri(cells[i].bold, cells[i].italic));
    sheet.set_cell(static_cast<std::uint32_t>(i), 0, cell);
  }
  wb.push_sheet(std::move(sheet));
  return wb;
}

// What one frame of the grid's painter put into the draw list.
struct GridFrame {
  std::vector<ImDrawVert> vertices;
  std::vector<unsigned> indices;  // into `vertices`
};

GridFrame paint_grid(HeadlessToolkit& toolkit, const model::Workbook& wb, float width, float height) {
  const model::Sheet& sheet = *wb.sheets.front();
  const view::SheetGeometry geometry = view::SheetGeometry::of_sheet(sheet);
  view::ViewportSpec spec;
  spec.cells_rect = {0, 0, width, height};
  spec.view_rect = spec.cells_rect;
  spec.zoom = 1.0f;
  const view::ViewportGeometry vp(geometry, spec);
  GridFrame out;
  toolkit.frame(InputBatch{}, [&] {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const int first_command = list->CmdBuffer.Size - 1;
    {
      CellFontMemo cell_fonts;  // the grid's own font choice
      const ImFontResolver fonts = [&cell_fonts](const view::FontSpec& f, std::string_view text) -> ImFont* {
        return f.family.empty() ? nullptr : cell_fonts.font_for(f.family, f.bold, f.italic, text);
      };
      ImGuiPainter painter(list, fonts);
      const ImGuiTextMeasure measure(fonts);
      view::LayoutCache cache;
      view::paint_viewport(
          painter, view::SheetPaintContext{wb, sheet, vp, measure, cache, nullptr, view::DisplayOptions{}});
    }
    for (int v = 0; v < list->VtxBuffer.Size; ++v) out.vertices.push_back(list->VtxBuffer[v]);
    unsigned index = 0;
    for (int c = 0; c < list->CmdBuffer.Size; ++c) {
      const ImDrawCmd& cmd = list->CmdBuffer[c];
      for (unsigned e = 0; e < cmd.ElemCount; ++e) {
        if (c >= first_command)
          out.indices.push_back(cmd.VtxOffset + list->IdxBuffer[static_cast<int>(index + e)]);
      }
      index += cmd.ElemCount;
    }
  });
  return out;
}

// The frame's triangles filled over a white picture as a renderer would
// fill them: each pixel whose centre a triangle covers takes the vertex
// colour, its alpha times the atlas's coverage where it samples.
view::RasterImage rasterise(const GridFrame& frame, int width, int height) {
  view::RasterImage image(width, height, view::kWhite);
  unsigned char* atlas = nullptr;
  int tex_w = 0, tex_h = 0;
  ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&atlas, &tex_w, &tex_h);
  for (std::size_t t = 0; t + 2 < frame.indices.size(); t += 3) {
    const ImDrawVert& a = frame.vertices[frame.indices[t]];
    const ImDrawVert& b = frame.vertices[frame.indices[t + 1]];
    const ImDrawVert& c = frame.vertices[frame.indices[t + 2]];
    const float area = (b.pos.x - a.pos.x) * (c.pos.y - a.pos.y) - (c.pos.x - a.pos.x) * (b.pos.y - a.pos.y);
    if (std::abs(area) < 1e-6f) continue;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.pos.x, b.pos.x, c.pos.x}))));
    const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({a.pos.x, b.pos.x, c.pos.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.pos.y, b.pos.y, c.pos.y}))));
    const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({a.pos.y, b.pos.y, c.pos.y}))));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        const float wa = ((b.pos.x - px) * (c.pos.y - py) - (c.pos.x - px) * (b.pos.y - py)) / area;
        const float wb = ((c.pos.x - px) * (a.pos.y - py) - (a.pos.x - px) * (c.pos.y - py)) / area;
        const float wc = 1.0f - wa - wb;
        if (wa < 0 || wb < 0 || wc < 0) continue;
        const float u = wa * a.uv.x + wb * b.uv.x + wc * c.uv.x;
        const float v = wa * a.uv.y + wb * b.uv.y + wc * c.uv.y;
        const int tx = std::clamp(static_cast<int>(u * static_cast<float>(tex_w)), 0, tex_w - 1);
        const int ty = std::clamp(static_cast<int>(v * static_cast<float>(tex_h)), 0, tex_h - 1);
        const float coverage = static_cast<float>(atlas[ty * tex_w + tx]) / 255.0f;
        const view::Rgba colour{static_cast<std::uint8_t>(a.col >> IM_COL32_R_SHIFT),
                                static_cast<std::uint8_t>(a.col >> IM_COL32_G_SHIFT),
                                static_cast<std::uint8_t>(a.col >> IM_COL32_B_SHIFT), 255};
        const float alpha = static_cast<float>((a.col >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f * coverage;
        if (alpha > 0) view::blend_pixel(image, x, y, colour, alpha);
      }
    }
  }
  return image;
}

view::RasterImage crop(const view::RasterImage& image, int top, int height) {
  view::RasterImage out(image.width, height, view::kWhite);
  const auto row_bytes = static_cast<std::size_t>(image.width) * 4;
  std::copy_n(image.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(top) * row_bytes),
              static_cast<std::size_t>(height) * row_bytes, out.rgba.begin());
  return out;
}

std::size_t dark_pixels(const view::RasterImage& image) {
  std::size_t n = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) n += image.pixel(x, y).r < 128 ? 1 : 0;
  }
  return n;
}

// The PostScript name of a face, as a PDF names the font it embeds from it.
std::string postscript_name(const std::string& path, std::uint32_t index) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return {};
  std::string name;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), static_cast<FT_Long>(index), &face) == 0) {
    if (const char* ps = FT_Get_Postscript_Name(face)) name = ps;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return name;
}

// The fonts pdffonts lists for the cell printed alone, without their
// subset tags.
std::set<std::string> printed_fonts(const ScriptCell& cell, const fs::path& file) {
  std::ofstream(file, std::ios::binary) << engine::print::export_pdf(script_book({cell}), {}).bytes;
  std::istringstream listing(engine::print::test::command_output("pdffonts '" + file.string() + "'"));
  std::set<std::string> out;
  std::string line;
  std::getline(listing, line);
  std::getline(listing, line);
  while (std::getline(listing, line)) {
    const std::string name = line.substr(0, line.find(' '));
    out.insert(name.size() > 7 && name[6] == '+' ? name.substr(7) : name);
  }
  return out;
}

class CellFaces : public ::testing::Test {
 protected:
  void SetUp() override { record_face_runs(false); }
  void TearDown() override { record_face_runs(false); }
};

TEST_F(CellFaces, EachClusterDrawsInTheFaceItsPageEmbedsAndNoneAsAMissingGlyph) {
  if (!engine::print::test::tool_installed("pdffonts")) GTEST_SKIP() << "poppler-utils is not installed";
  const std::vector<ScriptCell>& cells = script_cells();
  const model::Workbook wb = script_book(cells);
  const int width = static_cast<int>(kColumnPixels) + 20;
  const int height = static_cast<int>(kRowPixels * static_cast<float>(cells.size())) + 10;
  HeadlessToolkit toolkit(static_cast<float>(width), static_cast<float>(height), false);
  FontBuild build;
  build.families = {"Calibri"};
  rebuild_toolkit_fonts(build);
  // The first frame asks for the pictures, the atlas takes them, the next draws them.
  for (int frames = 0; frames < 4; ++frames) {
    (void)paint_grid(toolkit, wb, static_cast<float>(width), static_cast<float>(height));
    if (!atlas_lacks_asked_glyphs()) break;
    rebuild_toolkit_fonts(build);
  }
  ASSERT_FALSE(atlas_lacks_asked_glyphs());
  (void)take_missing_glyphs_drawn();
  record_face_runs(true);
  const GridFrame frame = paint_grid(toolkit, wb, static_cast<float>(width), static_cast<float>(height));
  const std::vector<DrawnFaceRun> runs = take_face_runs();
  record_face_runs(false);
  EXPECT_FALSE(atlas_lacks_asked_glyphs());
  EXPECT_EQ(take_missing_glyphs_drawn(), std::vector<char32_t>{});

  const fs::path dir = fs::temp_directory_path() / "yxo-cell-faces";
  fs::create_directories(dir);
  const view::RasterImage grid = rasterise(frame, width, height);
  (void)view::testing::write_picture("screen_scripts_grid", grid);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const ScriptCell& cell = cells[i];
    SCOPED_TRACE(cell.name);
    std::set<std::string> drawn;
    std::string text;
    for (const DrawnFaceRun& run : runs) {
      if (run.line != cell.text) continue;
      EXPECT_FALSE(run.missing_glyph) << run.family;
      drawn.insert(postscript_name(run.path, run.index));
      text += run.text;
    }
    // Every character of the cell is drawn by some run, once.
    if (!drawn.empty()) {
      EXPECT_EQ(text.size(), cell.text.size());
    }
    const std::set<std::string> printed = printed_fonts(cell, dir / (std::string(cell.name) + ".pdf"));
    if (drawn.empty()) {
      // A text its face draws whole keeps its family's atlas font: the page
      // embeds that one face alone.
      EXPECT_EQ(printed.size(), 1u);
    } else {
      EXPECT_EQ(drawn, printed);
    }
    const view::RasterImage row =
        crop(grid, static_cast<int>(kRowPixels * static_cast<float>(i)), static_cast<int>(kRowPixels));
    EXPECT_GT(dark_pixels(row), 20u);
    EXPECT_TRUE(view::testing::matches_golden(cell.name, row, 48, 30));
  }
}

}  // namespace
}  // namespace tabloom::gui

namespace tabloom::gui {
namespace {

// Ideographs from `first` on, `count` of them, as one line.
std::string ideographs(char32_t first, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) core::append_utf8(out, first + static_cast<char32_t>(i));
  return out;
}

// The glyph pictures stay within their bound: a frame's own pictures all
// stay, those of earlier frames go, the least recently drawn first, once
// the room is spent; a text drawn again after its pictures went asks for
// them again.
TEST_F(CellFaces, ThePicturesOfShapedTextStayWithinTheirBound) {
  HeadlessToolkit toolkit(1200, 400, false);
  FontBuild build;
  build.families = {"Calibri"};
  rebuild_toolkit_fonts(build);
  const auto draw = [&](const std::string& text) {
    toolkit.frame(InputBatch{}, [&] {
      view::FontSpec font;
      font.size = 100;  // about ten thousand texels an ideograph
      test::paint_cell_text(ImGui::GetWindowDrawList(), text, font, view::PointF{0, 150});
    });
  };
  const std::string first = ideographs(0x4E00, 150);
  const std::string second = ideographs(0x5E00, 150);
  draw(first);
  ASSERT_TRUE(atlas_lacks_asked_glyphs());
  rebuild_toolkit_fonts(build);
  const std::size_t after_first = face_glyphs_held();
  EXPECT_GE(after_first, 150u);
  draw(first);
  EXPECT_FALSE(atlas_lacks_asked_glyphs());  // all held
  rebuild_toolkit_fonts(build);              // a later build: the first line's frame is an earlier one
  draw(second);
  ASSERT_TRUE(atlas_lacks_asked_glyphs());
  rebuild_toolkit_fonts(build);
  // Both lines together would take more than the bound: some of the first went.
  EXPECT_LT(face_glyphs_held(), after_first + 150);
  EXPECT_GE(face_glyphs_held(), 150u);
  draw(second);
  EXPECT_FALSE(atlas_lacks_asked_glyphs());  // the frame's own stayed
  draw(first);
  EXPECT_TRUE(atlas_lacks_asked_glyphs());  // what went is asked for again
  rebuild_toolkit_fonts(build);
  draw(first);
  EXPECT_FALSE(atlas_lacks_asked_glyphs());
}

}  // namespace
}  // namespace tabloom::gui
