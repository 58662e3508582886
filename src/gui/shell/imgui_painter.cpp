// The view painter over draw lists: rectangles, polygons, lines and circles
// as the toolkit's shapes, text through its fonts (turned runs by rotating
// the glyph vertices about the pen origin), clipping through its clip stack.
#include "gui/shell/internal/imgui_painter.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include "core/unicode.h"
#include "gui/chrome/fonts/internal/font_families.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/widgets/internal/fixed_colours.h"
#include "gui/shell/internal/cluster_glyphs.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/shaped_text.h"
#include "gui/shell/internal/toolkit_input.h"
#include "gui/shell/internal/ui_text.h"
#include "view/font_choice.h"

namespace tabloom::gui {

// A corner of a glyph's triangle while it is cut: its place and where it
// samples the font atlas.
struct CutGlyphCorner {
  ImVec2 pos;
  ImVec2 uv;
};

namespace {

ImU32 im_rgba(view::Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }

view::Rgba view_rgba(ImU32 c) {
  return view::Rgba{static_cast<std::uint8_t>(c >> IM_COL32_R_SHIFT), static_cast<std::uint8_t>(c >> IM_COL32_G_SHIFT),
                    static_cast<std::uint8_t>(c >> IM_COL32_B_SHIFT), static_cast<std::uint8_t>(c >> IM_COL32_A_SHIFT)};
}

ImFont* resolve_font(const ImFontResolver& fonts, const view::FontSpec& spec, std::string_view text) {
  // The interface's own families are the same for every painter.
  if (spec.family == "ui" || spec.family == "ui-bold") {
    if (ImFont* own = interface_family_font(spec.family)) return own;
  }
  ImFont* f = fonts ? fonts(spec, text) : nullptr;
  return f != nullptr ? f : ImGui::GetFont();
}

// The font a letter with marks its own font lacks one of draws in: the
// interface font, which holds every script's fallback; none for the
// interface font itself.
ImFont* fallback_of(const ImFont* font) {
  ImFontAtlas* atlas = font->ContainerAtlas;
  ImFont* fallback = atlas != nullptr && atlas->Fonts.Size > 0 ? atlas->Fonts[0] : nullptr;
  return fallback != font ? fallback : nullptr;
}

// The line as the shaper places it in the font (at the font's atlas size).
std::shared_ptr<const PlacedLine> placed_in(ImFont* font, std::string_view text) {
  LineFont f;
  f.font = font;
  f.atlas_pixels = font->FontSize;
  if (const ImFontConfig* config = font->ConfigData; config != nullptr && config->FontData != nullptr) {
    f.data = config->FontData;
    f.size = static_cast<std::size_t>(config->FontDataSize);
    f.face = static_cast<unsigned>(config->FontNo);
  }
  if (const ImFont* fallback = fallback_of(font)) {
    if (const ImFontConfig* config = fallback->ConfigData; config != nullptr && config->FontData != nullptr) {
      f.fallback_font = fallback;
      f.fallback_data = config->FontData;
      f.fallback_size = static_cast<std::size_t>(config->FontDataSize);
      f.fallback_face = static_cast<unsigned>(config->FontNo);
      f.fallback_atlas_pixels = fallback->FontSize;
    }
  }
  const ImFont* fallback = f.fallback_font != nullptr ? fallback_of(font) : nullptr;
  return placed_line(
      text, f,
      [font](char32_t c) {
        const ImFontGlyph* g = c <= 0xFFFF ? font->FindGlyph(static_cast<ImWchar>(c)) : font->FallbackGlyph;
        return g != nullptr ? g->AdvanceX : 0.0f;
      },
      [font, fallback](char32_t c) {
        if (fallback == nullptr || c > 0xFFFF || font->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr) return -1.0f;
        const ImFontGlyph* g = fallback->FindGlyphNoFallback(static_cast<ImWchar>(c));
        return g != nullptr ? g->AdvanceX : -1.0f;
      });
}

// Each glyph's picture at its placed position, the line's top-left corner
// at `top_left` (moved to a whole pixel, as the toolkit starts its text).
void draw_placed(ImDrawList* list, ImFont* font, float size, ImVec2 top_left, ImU32 colour, const PlacedLine& line) {
  const float scale = size / font->FontSize;
  const float x0 = std::floor(top_left.x);
  const float y0 = std::floor(top_left.y);
  ImFont* fallback = fallback_of(font);
  // A glyph of the fallback font: its pictures scaled to the line's em,
  // on the line's baseline.
  const float fallback_scale = scale * line.fallback_scale;
  const float fallback_top =
      fallback != nullptr ? y0 + font->Ascent * scale - fallback->Ascent * fallback_scale : y0;
  const auto font_of = [&](const PlacedGlyph& g) { return g.fallback && fallback != nullptr ? fallback : font; };
  int quads = 0;
  for (const PlacedGlyph& g : line.glyphs) {
    ImFont* from = font_of(g);
    const ImFontGlyph* glyph = g.character <= 0xFFFF ? from->FindGlyph(static_cast<ImWchar>(g.character)) : nullptr;
    if (glyph != nullptr && glyph->Visible) ++quads;
    if (glyph == nullptr || glyph == from->FallbackGlyph) note_missing_glyph_drawn(g.character);
  }
  if (quads == 0) return;
  list->PrimReserve(quads * 6, quads * 4);
  for (const PlacedGlyph& g : line.glyphs) {
    ImFont* from = font_of(g);
    const ImFontGlyph* glyph = g.character <= 0xFFFF ? from->FindGlyph(static_cast<ImWchar>(g.character)) : nullptr;
    if (glyph == nullptr || !glyph->Visible) continue;
    const float k = from == font ? scale : fallback_scale;
    const float x = x0 + g.x * scale;
    const float y = (from == font ? y0 : fallback_top) + g.y * scale;
    list->PrimRectUV(ImVec2(x + glyph->X0 * k, y + glyph->Y0 * k), ImVec2(x + glyph->X1 * k, y + glyph->Y1 * k),
                     ImVec2(glyph->U0, glyph->V0), ImVec2(glyph->U1, glyph->V1), colour);
  }
}

// Whether the atlas's font lacks the picture of one of the text's Chinese,
// Japanese or Korean characters. A workbook family's font holds those of
// the interface language's set; others come to the interface font from
// the glyph worker some frames after a text first asks for them, and a
// family's own face (whose shaping would place them) never holds them. The
// text then draws in the faces of its page, whose pictures the frame that
// draws them makes, rather than as missing glyphs.
bool lacks_east_asian_pictures(const ImFont* font, std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0xE1) {  // below U+1000
      ++pos;
      continue;
    }
    const char32_t c = core::decode_utf8(text, pos);
    const bool east_asian = (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) ||
                            (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7AF) ||
                            (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                            (c >= 0xFF00 && c <= 0xFFEF);
    if (east_asian && (font == nullptr || font->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr))
      return true;
  }
  return false;
}

// Whether a font of the painter's is a workbook font whose text may draw in
// the faces its printed page takes (not an interface family).
bool is_workbook_font(const ImFontResolver& fonts, const view::FontSpec& spec) {
  if (!fonts || spec.family.empty()) return false;
  const auto named = named_font_families();
  return std::find(named.begin(), named.end(), spec.family) == named.end();
}

// A line shaped as its page shapes it: each glyph's picture from its run's
// face at the line's pen positions, the baseline at `baseline`.
void draw_shaped_line(ImDrawList* list, const view::FontSpec& font, float x, float baseline, ImU32 colour,
                      std::string_view text) {
  draw_face_line(list, *shaped_cell_line(text, font), text, font, x, baseline, colour, "grid");
}

// Keeps the part of a convex polygon on the inner side of one edge of a
// rectangle: `axis` 0 cuts across x, 1 across y; `keep_below` keeps the
// side with the smaller coordinate. The texture places follow the cut.
void keep_side(std::vector<CutGlyphCorner>& poly, std::vector<CutGlyphCorner>& out, int axis, float edge, bool keep_below) {
  out.clear();
  const auto inside = [&](const CutGlyphCorner& c) {
    const float v = axis == 0 ? c.pos.x : c.pos.y;
    return keep_below ? v <= edge : v >= edge;
  };
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const CutGlyphCorner& a = poly[i];
    const CutGlyphCorner& b = poly[(i + 1) % poly.size()];
    const bool ia = inside(a);
    const bool ib = inside(b);
    if (ia) out.push_back(a);
    if (ia == ib) continue;
    const float va = axis == 0 ? a.pos.x : a.pos.y;
    const float vb = axis == 0 ? b.pos.x : b.pos.y;
    const float t = (edge - va) / (vb - va);
    out.push_back(CutGlyphCorner{ImVec2(a.pos.x + (b.pos.x - a.pos.x) * t, a.pos.y + (b.pos.y - a.pos.y) * t),
                            ImVec2(a.uv.x + (b.uv.x - a.uv.x) * t, a.uv.y + (b.uv.y - a.uv.y) * t)});
  }
  poly.swap(out);
}

bool inside_box(const ImVec2& p, const view::RectF& box) {
  return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
}

// Cuts the triangles added to the list's last command since (first vertex,
// first index) at `box`, on the CPU: triangles wholly inside stay, those
// wholly outside go, the rest are cut with their texture places following.
// The glyphs of a cell's text are cut at the cell without a clip change, so
// the cells of a pane share one draw command.
// The corners added to the list since `first`, each at a height on a grid
// of 1/256 pixel. A height worked out as a start plus an offset rounds
// differently in its last bits at different heights on the screen; on the
// grid (exact in a float up to 32,768 pixels), a rectangle of one colour
// drawn a whole number of pixels lower has the same corners moved, to the
// bit, and covers the same pixels moved, so that a sheet scrolled down can
// be moved rather than drawn again. No corner
// moves by more than 1/512 pixel; across, the corners stay where they were
// put. Only rectangles of one colour: a renderer interpolates a glyph's
// texture or a smoothed edge's colour from the screen's origin, and a copy
// moved by a scroll may differ from a new drawing in the last shade.
void place_on_grid(ImDrawList* list, int first) {
  for (int i = first; i < list->VtxBuffer.Size; ++i) {
    float& y = list->VtxBuffer[i].pos.y;
    y = std::round(y * 256.0f) / 256.0f;
  }
}

}  // namespace

std::uint32_t packed_colour(view::Rgba c) { return im_rgba(c); }

// The cut's working lists, kept by the painter so a screen of cut texts
// (or of polygons) allocates them once.
struct ImGuiPainter::CutBuffers {
  std::vector<ImDrawVert> triangles;
  std::vector<CutGlyphCorner> kept;  // the cut triangles, three corners each
  std::vector<ImU32> colours;   // one per cut triangle
  std::vector<CutGlyphCorner> poly;
  std::vector<CutGlyphCorner> scratch;
  std::vector<ImVec2> polygon;  // a polygon's corners as the toolkit takes them
};

namespace {

void cut_new_triangles(ImDrawList* list, int first_vertex, int first_index, const view::RectF& box,
                       ImGuiPainter::CutBuffers& b) {
  const int vertex_end = list->VtxBuffer.Size;
  bool all_inside = true;
  for (int i = first_vertex; i < vertex_end && all_inside; ++i) all_inside = inside_box(list->VtxBuffer[i].pos, box);
  if (all_inside) return;
  ImDrawCmd& cmd = list->CmdBuffer.back();
  std::vector<ImDrawVert>& triangles = b.triangles;
  triangles.clear();
  for (int i = first_index; i < list->IdxBuffer.Size; ++i)
    triangles.push_back(list->VtxBuffer[static_cast<int>(cmd.VtxOffset) + list->IdxBuffer[i]]);
  // Take them back out of the list, then put back what is left of them.
  const int vertices = vertex_end - first_vertex;
  const int indices = list->IdxBuffer.Size - first_index;
  list->VtxBuffer.shrink(first_vertex);
  list->IdxBuffer.shrink(first_index);
  cmd.ElemCount -= static_cast<unsigned>(indices);
  list->_VtxCurrentIdx -= static_cast<unsigned>(vertices);
  list->_VtxWritePtr = list->VtxBuffer.Data + first_vertex;
  list->_IdxWritePtr = list->IdxBuffer.Data + first_index;

  std::vector<CutGlyphCorner>& kept = b.kept;
  std::vector<ImU32>& colours = b.colours;
  std::vector<CutGlyphCorner>& poly = b.poly;
  std::vector<CutGlyphCorner>& scratch = b.scratch;
  kept.clear();
  colours.clear();
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const ImDrawVert* v = &triangles[t];
    const auto all = [&](auto&& f) { return f(v[0].pos) && f(v[1].pos) && f(v[2].pos); };
    if (all([&](const ImVec2& p) { return p.x < box.left; }) || all([&](const ImVec2& p) { return p.x > box.right; }) ||
        all([&](const ImVec2& p) { return p.y < box.top; }) || all([&](const ImVec2& p) { return p.y > box.bottom; }))
      continue;
    poly.assign({{v[0].pos, v[0].uv}, {v[1].pos, v[1].uv}, {v[2].pos, v[2].uv}});
    if (!all([&](const ImVec2& p) { return inside_box(p, box); })) {
      keep_side(poly, scratch, 0, box.left, false);
      keep_side(poly, scratch, 0, box.right, true);
      keep_side(poly, scratch, 1, box.top, false);
      keep_side(poly, scratch, 1, box.bottom, true);
    }
    for (std::size_t k = 1; k + 1 < poly.size(); ++k) {
      kept.insert(kept.end(), {poly[0], poly[k], poly[k + 1]});
      colours.push_back(v[0].col);
    }
  }
  if (kept.empty()) return;
  const int n = static_cast<int>(kept.size());
  list->PrimReserve(n, n);
  for (int i = 0; i < n; ++i) {
    list->PrimWriteIdx(static_cast<ImDrawIdx>(list->_VtxCurrentIdx));
    list->PrimWriteVtx(kept[static_cast<std::size_t>(i)].pos, kept[static_cast<std::size_t>(i)].uv,
                       colours[static_cast<std::size_t>(i / 3)]);
  }
}

}  // namespace


ImGuiPainter::ImGuiPainter(ImDrawList* list, ImFontResolver fonts, ImTextureResolver textures)
    : list_(list), fonts_(std::move(fonts)), textures_(std::move(textures)) {}

ImGuiPainter::~ImGuiPainter() {
  while (pushed_ > 0) pop_clip();
}

ImFont* ImGuiPainter::font_for(const view::FontSpec& font, std::string_view text) const {
  return resolve_font(fonts_, font, text);
}

void ImGuiPainter::fill_rect(const view::RectF& r, view::Rgba color) {
  if (r.empty()) return;
  const int first = list_->VtxBuffer.Size;
  list_->AddRectFilled(ImVec2(r.left, r.top), ImVec2(r.right, r.bottom), im_rgba(color));
  place_on_grid(list_, first);
}

void ImGuiPainter::fill_polygon(std::span<const view::PointF> points, view::Rgba color) {
  if (points.size() < 3) return;
  if (!cut_) cut_ = std::make_unique<CutBuffers>();
  std::vector<ImVec2>& v = cut_->polygon;
  v.clear();
  for (const view::PointF& p : points) v.emplace_back(p.x, p.y);
  list_->AddConvexPolyFilled(v.data(), static_cast<int>(v.size()), im_rgba(color));
}

void ImGuiPainter::line(view::PointF a, view::PointF b, const view::Stroke& stroke) {
  // A level or upright line a whole number of device pixels wide is filled
  // as its band, snapped to the device pixels: a 1-point gridline at
  // x = n - 0.5 covers exactly pixel n - 1. The toolkit's own lines stand
  // half a pixel off and would smear it over two pixels at half strength.
  const float scale = ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().DisplayFramebufferScale.x > 0.0f
                          ? ImGui::GetIO().DisplayFramebufferScale.x
                          : 1.0f;
  const float pixels = stroke.width * scale;
  const bool whole = pixels >= 1.0f && std::abs(pixels - std::round(pixels)) < 0.01f;
  if (whole && (a.x == b.x || a.y == b.y)) {
    const int first = list_->VtxBuffer.Size;
    const float across = std::round(pixels) / scale;
    const auto snapped = [scale, across](float middle) { return std::floor((middle - across / 2.0f) * scale + 0.5f) / scale; };
    if (a.y == b.y) {
      const float top = snapped(a.y);
      list_->AddRectFilled(ImVec2(std::min(a.x, b.x), top), ImVec2(std::max(a.x, b.x), top + across), im_rgba(stroke.color));
    } else {
      const float left = snapped(a.x);
      list_->AddRectFilled(ImVec2(left, std::min(a.y, b.y)), ImVec2(left + across, std::max(a.y, b.y)), im_rgba(stroke.color));
    }
    place_on_grid(list_, first);
    return;
  }
  list_->AddLine(ImVec2(a.x, a.y), ImVec2(b.x, b.y), im_rgba(stroke.color), stroke.width);
}

void ImGuiPainter::fill_circle(view::PointF c, float radius, view::Rgba color) {
  if (radius > 0.0f) list_->AddCircleFilled(ImVec2(c.x, c.y), radius, im_rgba(color));
}

void ImGuiPainter::draw_text(const view::TextRun& run) { draw_run(run, nullptr); }

void ImGuiPainter::draw_text_in(const view::TextRun& run, const view::RectF& box) { draw_run(run, &box); }

void ImGuiPainter::draw_run(const view::TextRun& run, const view::RectF* cut) {
  if (run.text.empty() || !(run.font.size > 0.0f)) return;
  // A workbook font's text that its face does not show whole, or whose
  // script is shaped as a whole, draws in the faces its printed page takes.
  const bool workbook_font = is_workbook_font(fonts_, run.font);
  const bool in_page_faces = workbook_font && draws_shaped_runs(run.text, run.font);
  ImFont* font = nullptr;
  if (!in_page_faces) {
    // Hebrew and Arabic draw as the interface font's shaped glyphs (the
    // font is chosen for them); `text_at` orders and shapes the same way.
    const std::string visual = needs_visual_order(run.text) ? display_text(run.text) : std::string();
    font = font_for(run.font, visual.empty() ? run.text : std::string_view(visual));
    // Ideographs the font has no pictures of: the page's faces draw them
    // (the interface font is asked for them all the same).
    if (workbook_font && lacks_east_asian_pictures(font, run.text)) {
      note_wanted_glyphs(run.text);
      font = nullptr;
    }
  }
  // The sheet painters draw what the workbook holds: cell texts, headers'
  // numbers and letters. An interface text reaches them already translated.
  const ui::ShownText shown = ui::as_is(run.text, ui::AsIs::CellContent);
  list_->PushTextureID(font != nullptr ? font->ContainerAtlas->TexID : ImGui::GetIO().Fonts->TexID);
  const int first_vertex = list_->VtxBuffer.Size;
  const int first_index = list_->IdxBuffer.Size;
  std::string_view face_name;
  if (font == nullptr) {
    // Lines a font size apart, as the toolkit spaces them.
    std::string_view text = run.text;
    for (float baseline = run.origin.y;; baseline += run.font.size) {
      const std::size_t end_of_line = text.find('\n');
      const std::string_view line = text.substr(0, end_of_line);
      if (!line.empty()) draw_shaped_line(list_, run.font, run.origin.x, baseline, im_rgba(run.color), line);
      if (end_of_line == std::string_view::npos) break;
      text.remove_prefix(end_of_line + 1);
    }
    const view::FontFileChoice* face = view::font_file_for(run.font.family, run.font.bold, run.font.italic);
    if (face != nullptr) face_name = face->family;
  } else {
    const float scale = run.font.size / font->FontSize;
    // The toolkit places text by its top-left corner: the baseline less the ascent.
    const ImVec2 top_left(run.origin.x, run.origin.y - font->Ascent * scale);
    // Placed glyph by glyph where the shaper puts them (kerned pairs, marks on
    // their letters), line by line a font size apart as the toolkit spaces lines.
    note_wanted_glyphs(run.text);
    draw_shaped_text(list_, font, run.font.size, top_left.x, top_left.y, im_rgba(run.color), run.text);
    if (font->ConfigData != nullptr) face_name = font->ConfigData->Name;
  }
  if (run.angle == 0.0f) {
    // Where the glyphs lie, unclipped: a test sees whether a cell's text
    // stands whole in the box it is drawn in.
    std::optional<i18n::DrawnBox> box;
    for (int i = first_vertex; i < list_->VtxBuffer.Size; ++i) {
      const ImVec2 v = list_->VtxBuffer[i].pos;
      if (!box) box = i18n::DrawnBox{v.x, v.y, v.x, v.y};
      box->left = std::min(box->left, v.x);
      box->top = std::min(box->top, v.y);
      box->right = std::max(box->right, v.x);
      box->bottom = std::max(box->bottom, v.y);
    }
    i18n::note_drawn(shown, i18n::DrawnFace{run.font.size, face_name, 0.0f, box});
  } else {
    i18n::note_drawn(shown);
    // The glyphs, laid out unclipped, are turned about the pen origin; the
    // command's clip rectangle still clips the turned glyphs.
    const float c = std::cos(-run.angle);
    const float s = std::sin(-run.angle);
    for (int i = first_vertex; i < list_->VtxBuffer.Size; ++i) {
      ImVec2& p = list_->VtxBuffer[i].pos;
      const float dx = p.x - run.origin.x;
      const float dy = p.y - run.origin.y;
      p = ImVec2(run.origin.x + dx * c - dy * s, run.origin.y + dx * s + dy * c);
    }
  }
  if (cut != nullptr) {
    if (!cut_) cut_ = std::make_unique<CutBuffers>();
    cut_new_triangles(list_, first_vertex, first_index, *cut, *cut_);
  }
  list_->PopTextureID();
}

void draw_shaped_text(ImDrawList* list, ImFont* font, float size, float x, float y, std::uint32_t colour,
                      std::string_view text) {
  for (float top = y;; top += size) {
    const std::size_t end_of_line = text.find('\n');
    const std::string_view line = text.substr(0, end_of_line);
    if (!line.empty()) draw_placed(list, font, size, ImVec2(x, top), colour, *placed_in(font, line));
    if (end_of_line == std::string_view::npos) break;
    text.remove_prefix(end_of_line + 1);
  }
}

float shaped_text_width(ImFont* font, float size, std::string_view text) {
  float widest = 0;
  for (;;) {
    const std::size_t end_of_line = text.find('\n');
    const std::string_view line = text.substr(0, end_of_line);
    if (!line.empty()) widest = std::max(widest, placed_in(font, line)->advance * size / font->FontSize);
    if (end_of_line == std::string_view::npos) break;
    text.remove_prefix(end_of_line + 1);
  }
  return widest;
}

std::vector<float> shaped_pen_places(ImFont* font, float size, std::string_view line) {
  std::vector<std::size_t> starts;
  for (std::size_t pos = 0; pos < line.size();) {
    starts.push_back(pos);
    core::decode_utf8(line, pos);
  }
  const float scale = size / font->FontSize;
  const std::shared_ptr<const PlacedLine> placed = placed_in(font, line);
  std::vector<float> out;
  out.reserve(starts.size() + 1);
  bool in_order = placed->glyphs.size() == starts.size() && !needs_visual_order(line);
  for (std::size_t i = 1; in_order && i < placed->glyphs.size(); ++i) in_order = placed->glyphs[i].x >= placed->glyphs[i - 1].x;
  if (in_order) {
    for (const PlacedGlyph& g : placed->glyphs) out.push_back(g.x * scale);
  } else {
    for (const std::size_t at : starts) out.push_back(at == 0 ? 0.0f : placed_in(font, line.substr(0, at))->advance * scale);
  }
  out.push_back(placed->advance * scale);
  return out;
}

void ImGuiPainter::draw_image(const view::RectF& dest, const view::ImageView& image) {
  void* texture = textures_ ? textures_(image) : nullptr;
  if (texture == nullptr) {
    fill_rect(dest, fixed_colours::kPictureLoading);
    return;
  }
  list_->AddImage(static_cast<ImTextureID>(texture), ImVec2(dest.left, dest.top), ImVec2(dest.right, dest.bottom));
}

void ImGuiPainter::draw_image_part(const view::RectF& dest, const view::ImageView& image, const view::RectF& source) {
  void* texture = textures_ ? textures_(image) : nullptr;
  if (texture == nullptr) {
    fill_rect(dest, fixed_colours::kPictureLoading);
    return;
  }
  list_->AddImage(static_cast<ImTextureID>(texture), ImVec2(dest.left, dest.top), ImVec2(dest.right, dest.bottom),
                  ImVec2(source.left, source.top), ImVec2(source.right, source.bottom));
}

void ImGuiPainter::draw_textured_triangles(const view::ImageView& image, std::span<const view::TexturedVertex> vertices) {
  void* texture = textures_ ? textures_(image) : nullptr;
  if (texture == nullptr) {
    view::Painter::draw_textured_triangles(image, vertices);
    return;
  }
  // At most 65,535 vertices a batch, as the toolkit's 16-bit indices allow.
  constexpr std::size_t kBatch = 65'535 / 3 * 3;
  list_->PushTextureID(static_cast<ImTextureID>(texture));
  for (std::size_t first = 0; first + 2 < vertices.size(); first += kBatch) {
    const std::size_t n = std::min(kBatch, vertices.size() - first) / 3 * 3;
    list_->PrimReserve(static_cast<int>(n), static_cast<int>(n));
    for (std::size_t k = 0; k < n; ++k) {
      const view::TexturedVertex& v = vertices[first + k];
      list_->PrimWriteIdx(static_cast<ImDrawIdx>(list_->_VtxCurrentIdx));
      list_->PrimWriteVtx(ImVec2(v.at.x, v.at.y), ImVec2(v.uv.x, v.uv.y), im_rgba(v.color));
    }
  }
  list_->PopTextureID();
}

void ImGuiPainter::push_clip(const view::RectF& r) {
  list_->PushClipRect(ImVec2(r.left, r.top), ImVec2(r.right, r.bottom), true);
  ++pushed_;
}

void ImGuiPainter::pop_clip() {
  if (pushed_ == 0) return;
  list_->PopClipRect();
  --pushed_;
}

view::RectF ImGuiPainter::clip() const {
  const ImVec2 a = list_->GetClipRectMin();
  const ImVec2 b = list_->GetClipRectMax();
  return view::RectF{a.x, a.y, b.x, b.y};
}

float ImGuiTextMeasure::advance(std::string_view text, const view::FontSpec& font) const {
  if (text.empty() || !(font.size > 0.0f)) return 0.0f;
  // As the painter draws it: in the faces of its printed page.
  const bool workbook_font = is_workbook_font(fonts_, font);
  if (workbook_font && draws_shaped_runs(text, font)) return shaped_cell_line(text, font)->advance;
  const std::string visual = needs_visual_order(text) ? display_text(text) : std::string();
  const std::string_view shown = visual.empty() ? text : std::string_view(visual);
  ImFont* f = resolve_font(fonts_, font, shown);
  if (workbook_font && lacks_east_asian_pictures(f, text)) return shaped_cell_line(text, font)->advance;
  // As the painter places it.
  return placed_in(f, text)->advance * font.size / f->FontSize;
}

view::FontMetrics ImGuiTextMeasure::metrics(const view::FontSpec& font) const {
  ImFont* f = resolve_font(fonts_, font, {});
  const float scale = font.size / f->FontSize;
  return view::FontMetrics{f->Ascent * scale, -f->Descent * scale, font.size};
}

DrawListCopy paint_into_headless_draw_list(float width, float height,
                                           const std::function<void(view::Painter&, const view::TextMeasure&)>& paint) {
  HeadlessToolkit toolkit(width, height);
  DrawListCopy copy;
  toolkit.frame(InputBatch{}, [&] {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const int first_vertex = list->VtxBuffer.Size;
    const int first_command = list->CmdBuffer.Size;
    {
      ImGuiPainter painter(list);
      const ImGuiTextMeasure measure;
      paint(painter, measure);
    }
    for (int i = first_vertex; i < list->VtxBuffer.Size; ++i) {
      const ImDrawVert& v = list->VtxBuffer[i];
      copy.vertices.push_back(DrawListCopy::Vertex{v.pos.x, v.pos.y, view_rgba(v.col)});
    }
    for (int i = std::max(first_command - 1, 0); i < list->CmdBuffer.Size; ++i) {
      const ImDrawCmd& c = list->CmdBuffer[i];
      copy.commands.push_back(DrawListCopy::Command{view::RectF{c.ClipRect.x, c.ClipRect.y, c.ClipRect.z, c.ClipRect.w},
                                                    c.ElemCount});
    }
  });
  return copy;
}

}  // namespace tabloom::gui
