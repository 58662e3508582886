// Glyphs drawn where HarfBuzz places them: the painter's cell text in the
// real interface atlas puts each glyph's picture at the shaper's pen
// position plus its offset (Latin kerning pairs, Arabic and Hebrew marks,
// Thai marks stacked over their vowels), and the measure agrees with the
// drawn advance. The expected places come from HarfBuzz here, over the same
// font files, scaled by the atlas's own advance of a plain glyph.
#include <gtest/gtest.h>
#include <hb.h>
#include <imgui.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "gui/app/internal/app.h"
#include "gui/chrome/fonts/internal/font_candidates.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/shell/internal/cluster_glyphs.h"
#include "gui/shell/internal/draw.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/imgui_painter.h"
#include "gui/shell/internal/shaped_text.h"
#include "gui/shell/internal/toolkit_input.h"
#include "gui/shell/internal/ui_text.h"
#include "platform/files.h"
#include "view/text_measure.h"

namespace tabloom::gui {
namespace {

struct PlacementFont {
  std::string bytes;
  unsigned face = 0;
};

std::optional<PlacementFont> placement_font(std::string_view family_or_path) {
  std::string path(family_or_path);
  unsigned face = 0;
  if (!family_or_path.starts_with("/")) {
    const std::optional<FontCandidate> file = script_fallback_file(family_or_path);
    if (!file) return std::nullopt;
    path = file->path;
    face = file->face;
  }
  core::Result<std::string> bytes = platform::read_file(path);
  if (!bytes.ok()) return std::nullopt;
  return PlacementFont{std::move(bytes.value()), face};
}

// HarfBuzz's placement of one run, in font units: the glyph, the text's
// character it came from, its pen position and offset (y upwards), its advance.
struct HbPlacement {
  std::uint32_t glyph = 0;
  char32_t character = 0;
  double x = 0, y = 0, advance = 0;
  bool moved = false;  // offset, or an advance other than the glyph's own (kerning)
};

std::vector<HbPlacement> harfbuzz_placement(const PlacementFont& font, std::string_view text, bool rtl,
                                            bool latin) {
  hb_blob_t* blob =
      hb_blob_create(font.bytes.data(), static_cast<unsigned>(font.bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, font.face);
  hb_font_t* hb = hb_font_create(face);
  hb_buffer_t* buf = hb_buffer_create();
  hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), 0, -1);
  hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_guess_segment_properties(buf);
  hb_feature_t no_liga{HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
  hb_shape(hb, buf, latin ? &no_liga : nullptr, latin ? 1 : 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  std::vector<HbPlacement> out;
  double pen = 0;
  for (unsigned i = 0; i < n; ++i) {
    std::size_t at = info[i].cluster;
    const char32_t c = core::decode_utf8(text, at);
    const bool moved = pos[i].x_offset != 0 || pos[i].y_offset != 0 ||
                       pos[i].x_advance != hb_font_get_glyph_h_advance(hb, info[i].codepoint);
    out.push_back(HbPlacement{info[i].codepoint, c, pen + pos[i].x_offset, static_cast<double>(pos[i].y_offset),
                              static_cast<double>(pos[i].x_advance), moved});
    pen += pos[i].x_advance;
  }
  hb_buffer_destroy(buf);
  hb_font_destroy(hb);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return out;
}

struct DrawnQuad {
  float left = 0, top = 0;
};

// The glyph quads a run draws, in order, and the measured advance.
struct DrawnRun {
  std::vector<DrawnQuad> quads;
  float measured = 0;
};

DrawnRun draw_run(HeadlessToolkit& toolkit, std::string_view text, float size, view::PointF origin) {
  DrawnRun out;
  toolkit.frame(InputBatch{}, [&] {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const int first = list->VtxBuffer.Size;
    ImGuiPainter painter(list);
    const ImGuiTextMeasure measure;
    view::FontSpec font;
    font.size = size;
    out.measured = measure.advance(text, font);
    painter.draw_text(view::TextRun{std::string(text), font, origin, 0.0f, out.measured, view::Rgba{0, 0, 0, 255},
                                    std::nullopt, std::nullopt});
    for (int i = first; i + 3 < list->VtxBuffer.Size; i += 4) {
      out.quads.push_back(DrawnQuad{list->VtxBuffer[i].pos.x, list->VtxBuffer[i].pos.y});
    }
  });
  return out;
}

// The run as a workbook cell draws it, in the faces its printed page takes
// for its letters, at the em the interface font has at `pixels` (bold:
// in the bold faces): the pictures the first drawing asks for are put
// into the atlas, and the run drawn again.
DrawnRun draw_cell_run(HeadlessToolkit& toolkit, std::string_view text, float pixels, view::PointF origin,
                       bool bold = false) {
  const auto draw = [&] {
    DrawnRun out;
    toolkit.frame(InputBatch{}, [&] {
      ImDrawList* list = ImGui::GetWindowDrawList();
      const int first = list->VtxBuffer.Size;
      CellFontMemo cell_fonts;  // as the grid chooses
      const ImFontResolver cells = [&cell_fonts](const view::FontSpec& f, std::string_view t) {
        return cell_fonts.font_for(f.family, f.bold, f.italic, t);
      };
      ImGuiPainter painter(list, cells);
      const ImGuiTextMeasure measure(cells);
      view::FontSpec font = interface_face_spec(ImGui::GetIO().Fonts->Fonts[0], pixels);
      font.family = "Calibri";
      font.bold = bold;
      out.measured = measure.advance(text, font);
      painter.draw_text(view::TextRun{std::string(text), font, origin, 0.0f, out.measured, view::Rgba{0, 0, 0, 255},
                                      std::nullopt, std::nullopt});
      for (int i = first; i + 3 < list->VtxBuffer.Size; i += 4) {
        out.quads.push_back(DrawnQuad{list->VtxBuffer[i].pos.x, list->VtxBuffer[i].pos.y});
      }
    });
    return out;
  };
  (void)draw();
  if (face_glyphs_asked()) rebuild_toolkit_fonts(FontBuild{});
  return draw();
}

struct PlacementCase {
  const char* name;
  const char* font;  // a script family, or the interface font's path
  std::optional<ShapingScript> script;
  bool rtl;
  std::string text;
};

TEST(GlyphPlacement, GlyphsAreDrawnWhereTheShaperPlacesThem) {
  HeadlessToolkit toolkit(900, 400, false);
  const PlacementCase cases[] = {
      {"Latin kerning pairs", interface_font_path().c_str(), std::nullopt, false, "AVAWAY To Va."},
      // بِسْمِ: kasra, sukun and kasra placed on their letters
      {"Arabic marks", "sys-arabic", ShapingScript::Arabic, true, "\u0628\u0650\u0633\u0652\u0645\u0650"},
      // שָׁלוֹם: qamats and shin dot, holam
      {"Hebrew marks", "sys-hebrew", ShapingScript::Hebrew, true, "\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD"},
      // ที่นี่: the tone mark stacked over the vowel above
      {"Thai marks", "sys-thai", ShapingScript::Thai, false, "\u0E17\u0E35\u0E48\u0E19\u0E35\u0E48"},
  };
  // The atlas takes the scripts' glyphs once texts ask for their letters.
  for (const PlacementCase& c : cases) note_wanted_glyphs(c.text);
  rebuild_toolkit_fonts(FontBuild{});
  const ImFont* atlas_font = ImGui::GetIO().Fonts->Fonts[0];
  constexpr float kSize = 40.0f;
  const view::PointF origin{60.3f, 200.0f};
  int checked = 0;
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<PlacementFont> font = placement_font(c.font);
    if (!font) {
      ADD_FAILURE() << "no font for " << c.name << " (" << c.font << ")";
      continue;
    }
    const std::vector<HbPlacement> hb = harfbuzz_placement(*font, c.text, c.rtl, !c.script);
    ASSERT_FALSE(hb.empty());
    // The character each glyph is drawn as, and the atlas pixels of one
    // font unit: the atlas's advance of the first unmoved glyph over its own.
    const auto drawn_as = [&](const HbPlacement& p) -> char32_t {
      return c.script ? shaped_glyph_character(*c.script, p.glyph) : p.character;
    };
    double pixels_per_unit = 0;
    for (const HbPlacement& p : hb) {
      const ImFontGlyph* g = atlas_font->FindGlyphNoFallback(static_cast<ImWchar>(drawn_as(p)));
      if (!p.moved && p.advance > 0 && g != nullptr) {
        pixels_per_unit = g->AdvanceX / p.advance;
        break;
      }
    }
    ASSERT_GT(pixels_per_unit, 0);
    const float scale = kSize / atlas_font->FontSize;
    const float left = std::floor(origin.x);
    const float top = std::floor(origin.y - atlas_font->Ascent * scale);
    const DrawnRun drawn = draw_run(toolkit, c.text, kSize, origin);
    std::size_t q = 0;
    bool some_moved = false;
    for (const HbPlacement& p : hb) {
      const ImFontGlyph* g = atlas_font->FindGlyphNoFallback(static_cast<ImWchar>(drawn_as(p)));
      ASSERT_NE(g, nullptr) << "glyph " << p.glyph;
      if (!g->Visible) continue;
      ASSERT_LT(q, drawn.quads.size());
      const float want_x = left + static_cast<float>(p.x * pixels_per_unit) * scale + g->X0 * scale;
      const float want_y = top - static_cast<float>(p.y * pixels_per_unit) * scale + g->Y0 * scale;
      EXPECT_NEAR(drawn.quads[q].left, want_x, 0.3f) << "glyph " << q;
      EXPECT_NEAR(drawn.quads[q].top, want_y, 0.3f) << "glyph " << q;
      some_moved = some_moved || p.moved;
      ++q;
    }
    EXPECT_EQ(q, drawn.quads.size());
    // The case means something: the shaper moves some glyph from where its
    // own advances alone would put it.
    EXPECT_TRUE(some_moved);
    double total = 0;
    for (const HbPlacement& p : hb) total += p.advance;
    EXPECT_NEAR(drawn.measured, static_cast<float>(total * pixels_per_unit) * scale, 0.3f);
    ++checked;
  }
  EXPECT_EQ(checked, 4);
}

// The quads a run draws at an angle (radians), its lines and its origin as given.
std::vector<DrawnQuad> drawn_quads(HeadlessToolkit& toolkit, std::string_view text, float size, view::PointF origin,
                                   float angle) {
  std::vector<DrawnQuad> out;
  toolkit.frame(InputBatch{}, [&] {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const int first = list->VtxBuffer.Size;
    ImGuiPainter painter(list);
    view::FontSpec font;
    font.size = size;
    painter.draw_text(view::TextRun{std::string(text), font, origin, angle, 0.0f, view::Rgba{0, 0, 0, 255},
                                    std::nullopt, std::nullopt});
    for (int i = first; i + 3 < list->VtxBuffer.Size; i += 4) {
      out.push_back(DrawnQuad{list->VtxBuffer[i].pos.x, list->VtxBuffer[i].pos.y});
    }
  });
  return out;
}

// A run with line breaks and a turned run are placed as the shaper places
// each of their lines: every line's glyphs where that line alone would put
// them (a font size further down per line), and a turned run's where the
// flat run's would be, turned about its origin.
TEST(GlyphPlacement, LinesOfARunAndATurnedRunKeepTheShapersPlaces) {
  HeadlessToolkit toolkit(900, 600, false);
  rebuild_toolkit_fonts(FontBuild{});
  constexpr float kSize = 40.0f;
  const view::PointF origin{60.3f, 200.0f};
  const std::string first = "AVAWAY To", second = "\u0E17\u0E35\u0E48\u0E19\u0E35\u0E48 Va.";
  const std::vector<DrawnQuad> one = drawn_quads(toolkit, first, kSize, origin, 0.0f);
  const std::vector<DrawnQuad> two = drawn_quads(toolkit, second, kSize, origin, 0.0f);
  ASSERT_FALSE(one.empty());
  ASSERT_FALSE(two.empty());
  const std::vector<DrawnQuad> both = drawn_quads(toolkit, first + "\n" + second, kSize, origin, 0.0f);
  ASSERT_EQ(both.size(), one.size() + two.size());
  for (std::size_t i = 0; i < both.size(); ++i) {
    const bool on_first = i < one.size();
    const DrawnQuad& alone = on_first ? one[i] : two[i - one.size()];
    EXPECT_NEAR(both[i].left, alone.left, 0.01f) << i;
    EXPECT_NEAR(both[i].top, alone.top + (on_first ? 0.0f : kSize), 0.01f) << i;
  }
  struct Turn {
    const char* name;
    float angle;
  };
  for (const Turn t : {Turn{"a quarter turn", 1.5707964f}, Turn{"45 degrees", 0.7853982f}, Turn{"back", -0.5f}}) {
    SCOPED_TRACE(t.name);
    const std::vector<DrawnQuad> turned = drawn_quads(toolkit, first, kSize, origin, t.angle);
    ASSERT_EQ(turned.size(), one.size());
    const float c = std::cos(-t.angle), s = std::sin(-t.angle);
    for (std::size_t i = 0; i < one.size(); ++i) {
      const float dx = one[i].left - origin.x, dy = one[i].top - origin.y;
      EXPECT_NEAR(turned[i].left, origin.x + dx * c - dy * s, 0.01f) << i;
      EXPECT_NEAR(turned[i].top, origin.y + dx * s + dy * c, 0.01f) << i;
    }
  }
}

// A glyph's picture as drawn: its top-left corner and where it samples the atlas.
struct InkedQuad {
  float left = 0, top = 0;
  ImVec2 uv;
};

std::vector<InkedQuad> glyph_quads_from(const ImDrawList* list, int first_vertex) {
  std::vector<InkedQuad> out;
  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  for (int i = first_vertex; i + 3 < list->VtxBuffer.Size;) {
    const ImDrawVert* v = &list->VtxBuffer[i];
    // A glyph is four corners of one rectangle of the atlas, none of them white.
    const bool quad = v[0].uv.x != white.x && v[0].uv.x == v[3].uv.x && v[0].uv.y == v[1].uv.y &&
                      v[1].uv.x == v[2].uv.x && v[2].uv.y == v[3].uv.y && v[0].pos.x == v[3].pos.x &&
                      v[0].pos.y == v[1].pos.y;
    if (!quad) {
      ++i;
      continue;
    }
    out.push_back(InkedQuad{v[0].pos.x, v[0].pos.y, v[0].uv});
    i += 4;
  }
  return out;
}

// Where a widget's label was drawn: its quads, and the item's rectangle.
struct DrawnWidget {
  std::vector<InkedQuad> quads;
  ImVec2 min, max;
};

using WidgetCall = std::function<void(const ui::ShownText&)>;

// Where a label kind drew: the draw list it drew into (a menu's entry
// draws into its menu's window) and the vertices it added.
struct KindCapture {
  ImDrawList* list = nullptr;
  int first = 0;
  ImVec2 min, max;  // the item's rectangle
  void begin() {
    list = ImGui::GetWindowDrawList();
    first = list->VtxBuffer.Size;
  }
  void end() {
    min = ImGui::GetItemRectMin();
    max = ImGui::GetItemRectMax();
  }
};

using KindCall = std::function<void(const ui::ShownText&, KindCapture&)>;

DrawnWidget drawn_kind(HeadlessToolkit& toolkit, const KindCall& call, std::string_view label) {
  DrawnWidget out;
  toolkit.frame(InputBatch{}, [&] {
    ImGui::SetCursorScreenPos(ImVec2(40.0f, 80.0f));
    KindCapture capture;
    call(ui::as_is(std::string(label), ui::AsIs::Name), capture);
    out.min = capture.min;
    out.max = capture.max;
    if (capture.list != nullptr) out.quads = glyph_quads_from(capture.list, capture.first);
  });
  return out;
}

DrawnWidget drawn_widget(HeadlessToolkit& toolkit, const WidgetCall& call, std::string_view label) {
  return drawn_kind(
      toolkit,
      [&call](const ui::ShownText& t, KindCapture& c) {
        c.begin();
        call(t);
        c.end();
      },
      label);
}

// The labels of the toolkit's widgets in Hebrew, Arabic or Thai are drawn
// as a workbook cell draws the same letters at the interface font's em: the
// same glyphs of the same faces, in visual order, each at the painter's
// place relative to the first (marks on their letters), and the label
// starts where the toolkit starts a Latin one (a button's is centred).
TEST(GlyphPlacement, WidgetLabelsAreDrawnAsTheShaperPlacesThemWhereTheToolkitPutsALabel) {
  HeadlessToolkit toolkit(900, 600, true);
  rebuild_toolkit_fonts(FontBuild{});
  struct Widget {
    const char* name;
    WidgetCall call;
    bool centred;
  };
  bool on = true;
  const Widget widgets[] = {
      {"button", [](const ui::ShownText& t) { (void)ui::button(t, "w", 320.0f, 0.0f); }, true},
      {"check box", [&on](const ui::ShownText& t) { (void)ui::checkbox(t, &on, "w"); }, false},
      {"radio button", [](const ui::ShownText& t) { (void)ui::radio_button(t, true, "w"); }, false},
      {"menu row", [](const ui::ShownText& t) { (void)ui::selectable(t, false, "w"); }, false},
      {"label", [](const ui::ShownText& t) { ui::label(t); }, false},
      {"combo box", [](const ui::ShownText& t) {
         ImGui::SetNextItemWidth(400.0f);
         if (ui::begin_combo("w", t)) ImGui::EndCombo();
       }, false},
  };
  const std::string texts[] = {
      "\u0628\u0650\u0633\u0652\u0645\u0650",                      // بِسْمِ
      "\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD",               // שָׁלוֹם
      "\u0E17\u0E35\u0E48\u0E19\u0E35\u0E48",                      // ที่นี่
  };
  // The cells' pictures are in the atlas before any label is drawn.
  std::vector<DrawnRun> cells;
  for (const std::string& text : texts) {
    cells.push_back(draw_cell_run(toolkit, text, ImGui::GetIO().Fonts->Fonts[0]->FontSize, view::PointF{100.0f, 300.0f}));
  }
  const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
  // The Latin label's top-left corner: its first glyph less the glyph's bearing.
  const ImFontGlyph* h = font->FindGlyphNoFallback(static_cast<ImWchar>('H'));
  ASSERT_NE(h, nullptr);
  const float painter_left = std::floor(100.0f), painter_top = std::floor(300.0f - font->Ascent);
  for (std::size_t t = 0; t < std::size(texts); ++t) {
    const std::string& text = texts[t];
    const DrawnRun& painted = cells[t];
    ASSERT_GE(painted.quads.size(), 4u);
    for (const Widget& w : widgets) {
      SCOPED_TRACE(std::string(w.name) + " " + text);
      const DrawnWidget latin = drawn_widget(toolkit, w.call, "Hg");
      ASSERT_FALSE(latin.quads.empty());
      const float latin_left = latin.quads[0].left - h->X0, latin_top = latin.quads[0].top - h->Y0;
      const DrawnWidget shaped = drawn_widget(toolkit, w.call, text);
      ASSERT_EQ(shaped.quads.size(), painted.quads.size());
      for (std::size_t i = 0; i < shaped.quads.size(); ++i) {
        EXPECT_NEAR(shaped.quads[i].left - shaped.quads[0].left, painted.quads[i].left - painted.quads[0].left, 0.3f) << i;
        EXPECT_NEAR(shaped.quads[i].top - shaped.quads[0].top, painted.quads[i].top - painted.quads[0].top, 0.3f) << i;
      }
      const float left = shaped.quads[0].left - (painted.quads[0].left - painter_left);
      const float top = shaped.quads[0].top - (painted.quads[0].top - painter_top);
      EXPECT_NEAR(top, latin_top, 1.0f);
      if (w.centred) {
        EXPECT_NEAR(left + painted.measured / 2, (shaped.min.x + shaped.max.x) / 2, 1.0f);
      } else {
        EXPECT_NEAR(left, latin_left, 1.0f);
      }
    }
  }
}

// Table headers, collapsing headers, slider labels, sub-menu entries,
// window titles and wrapped labels in Arabic, Hebrew and Thai with their marks are drawn as
// the painter draws each of their lines alone: the same glyphs at the
// shaper's places relative to the first, the first line where the toolkit
// starts a Latin label of that kind, the next lines a font size lower. A
// wrapped label breaks between its words, the first words on the first
// line; a slider's and a wrapped label's item is as wide as the shaper
// measures.
TEST(GlyphPlacement, HeadersSlidersSubMenusAndWrappedLinesAreDrawnAsTheShaperPlacesThem) {
  HeadlessToolkit toolkit(900, 600, true);
  rebuild_toolkit_fonts(FontBuild{});
  struct Script {
    const char* name;
    std::vector<std::string> words;
  };
  const Script scripts[] = {
      // بِسْمِ كِتَابٌ قَلَمٌ
      {"Arabic", {"\u0628\u0650\u0633\u0652\u0645\u0650", "\u0643\u0650\u062A\u064E\u0627\u0628\u064C",
                  "\u0642\u064E\u0644\u064E\u0645\u064C"}},
      // שָׁלוֹם עוֹלָם בַּיִת
      {"Hebrew", {"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD", "\u05E2\u05D5\u05B9\u05DC\u05B8\u05DD",
                  "\u05D1\u05BC\u05B7\u05D9\u05B4\u05EA"}},
      // ฝั่ง ป่า ปั้น: the tone marks stacked over mai han-akat, moved left of a tall consonant
      {"Thai", {"\u0E1D\u0E31\u0E48\u0E07", "\u0E1B\u0E48\u0E32", "\u0E1B\u0E31\u0E49\u0E19"}},
  };
  float wrap = 0;  // the room of a wrapped label: its widest word, and a little
  struct Kind {
    const char* name;
    KindCall call;
    bool wraps = false;
    bool measured = false;  // the item ends where the shaped label ends
  };
  float slider_value = 4.0f;
  const Kind kinds[] = {
      {"table header", [](const ui::ShownText& t, KindCapture& c) {
         if (!ImGui::BeginTable("headers", 1, ImGuiTableFlags_Borders, ImVec2(500.0f, 0.0f))) return;
         ui::table_column(t, "w");
         c.begin();
         ui::table_headers_row();
         c.end();
         ImGui::EndTable();
       }},
      {"collapsing header", [](const ui::ShownText& t, KindCapture& c) {
         c.begin();
         (void)ui::collapsing_header(t, "w");
         c.end();
       }},
      {"slider", [&slider_value](const ui::ShownText& t, KindCapture& c) {
         ImGui::SetNextItemWidth(200.0f);
         c.begin();
         (void)ui::slider_float(t, &slider_value, 0.0f, 10.0f, "", "w");
         c.end();
       }, false, true},
      {"sub-menu", [](const ui::ShownText& t, KindCapture& c) {
         ImGui::OpenPopup("menu");
         ImGui::SetNextWindowPos(ImVec2(40.0f, 80.0f));
         if (!ImGui::BeginPopup("menu")) return;
         c.begin();
         if (ui::begin_menu(t, "w")) ImGui::EndMenu();
         c.end();
         ImGui::EndPopup();
       }},
      {"window title", [](const ui::ShownText& t, KindCapture& c) {
         ImGui::SetNextWindowPos(ImVec2(40.0f, 80.0f));
         ImGui::SetNextWindowSize(ImVec2(420.0f, 120.0f));
         ImGui::Begin(ui::window_title(t, "w").c_str(), nullptr,
                      ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
         // The title is drawn first into the window's own list.
         c.list = ImGui::GetWindowDrawList();
         c.first = 0;
         ui::draw_window_title(t, false);
         c.end();
         ImGui::End();
       }},
      {"wrapped label", [&wrap](const ui::ShownText& t, KindCapture& c) {
         c.begin();
         ui::label_wrapped(t, ImGui::GetCursorPosX() + wrap);
         c.end();
       }, true, true},
  };
  // Each word as a cell draws it, its pictures in the atlas before any label is drawn.
  std::vector<std::vector<DrawnRun>> cells;
  for (const Script& script : scripts) {
    cells.emplace_back();
    for (const std::string& word : script.words) {
      cells.back().push_back(
          draw_cell_run(toolkit, word, ImGui::GetIO().Fonts->Fonts[0]->FontSize, view::PointF{100.0f, 300.0f}));
    }
  }
  const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
  const float size = font->FontSize;
  const ImFontGlyph* h = font->FindGlyphNoFallback(static_cast<ImWchar>('H'));
  ASSERT_NE(h, nullptr);
  const float painter_left = std::floor(100.0f), painter_top = std::floor(300.0f - font->Ascent);
  for (std::size_t n = 0; n < std::size(scripts); ++n) {
    const Script& script = scripts[n];
    std::vector<DrawnRun> painted;
    wrap = 0;
    for (const DrawnRun& cell : cells[n]) {
      painted.push_back(cell);
      ASSERT_GE(painted.back().quads.size(), 2u);
      wrap = std::max(wrap, painted.back().measured + 2.0f);
    }
    const std::string sentence = script.words[0] + " " + script.words[1] + " " + script.words[2];
    for (const Kind& k : kinds) {
      SCOPED_TRACE(std::string(k.name) + " " + script.name);
      const DrawnWidget latin = drawn_kind(toolkit, k.call, "Hg");
      ASSERT_FALSE(latin.quads.empty());
      const float latin_left = latin.quads[0].left - h->X0, latin_top = latin.quads[0].top - h->Y0;
      const std::size_t lines = k.wraps ? script.words.size() : 1;
      const DrawnWidget shaped = drawn_kind(toolkit, k.call, k.wraps ? sentence : script.words[0]);
      std::size_t total = 0;
      for (std::size_t l = 0; l < lines; ++l) total += painted[l].quads.size();
      ASSERT_EQ(shaped.quads.size(), total);
      std::size_t q = 0;
      float widest = 0;
      for (std::size_t l = 0; l < lines; ++l) {
        const DrawnRun& run = painted[l];
        widest = std::max(widest, run.measured);
        const InkedQuad& first = shaped.quads[q];
        // The line's top-left corner, from its first glyph less that glyph's place in the painter's run.
        const float left = first.left - (run.quads[0].left - painter_left);
        const float top = first.top - (run.quads[0].top - painter_top);
        EXPECT_NEAR(left, latin_left, 1.0f) << "line " << l;
        EXPECT_NEAR(top, latin_top + static_cast<float>(l) * size, 1.0f) << "line " << l;
        for (std::size_t i = 0; i < run.quads.size(); ++i, ++q) {
          EXPECT_NEAR(shaped.quads[q].left - first.left, run.quads[i].left - run.quads[0].left, 0.3f) << l << ":" << i;
          EXPECT_NEAR(shaped.quads[q].top - first.top, run.quads[i].top - run.quads[0].top, 0.3f) << l << ":" << i;
        }
      }
      if (k.measured) {
        EXPECT_NEAR(shaped.max.x, latin_left + widest, 1.5f);
      }
    }
  }
}

// The bold interface face has no Hebrew, Arabic or Thai letters of its
// own: a label in it draws them as a bold cell draws them, in the bold faces
// the printed page takes for them, at the same places (never as its own
// missing-glyph boxes); through a draw list and as a widget's label under
// that face alike.
TEST(GlyphPlacement, ABoldLabelDrawsTheScriptsLettersInTheFacesABoldCellTakes) {
  HeadlessToolkit toolkit(900, 600, true);
  const std::string texts[] = {"\u0628\u0650\u0633\u0652\u0645\u0650", "\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD",
                               "\u0E1D\u0E31\u0E48\u0E07"};
  rebuild_toolkit_fonts(FontBuild{});
  const auto faces_of = [](const std::vector<DrawnFaceRun>& runs) {
    std::set<std::string> paths;
    for (const DrawnFaceRun& r : runs) {
      paths.insert(r.path);
      EXPECT_FALSE(r.missing_glyph) << r.text;
    }
    return paths;
  };
  std::vector<DrawnRun> cells;
  std::vector<std::set<std::string>> cell_faces;
  for (const std::string& text : texts) {
    (void)draw_cell_run(toolkit, text, ImGui::GetIO().Fonts->Fonts[0]->FontSize, view::PointF{100.0f, 300.0f}, true);
    record_face_runs(true);
    cells.push_back(draw_cell_run(toolkit, text, ImGui::GetIO().Fonts->Fonts[0]->FontSize, view::PointF{100.0f, 300.0f}, true));
    cell_faces.push_back(faces_of(take_face_runs()));
    record_face_runs(false);
  }
  ImFont* regular = ImGui::GetIO().Fonts->Fonts[0];
  ImFont* bold = interface_family_font("ui-bold");
  ASSERT_NE(bold, nullptr);
  ASSERT_EQ(bold->FindGlyphNoFallback(static_cast<ImWchar>(0x0628)), nullptr) << "the bold face has Arabic letters";
  const float size = regular->FontSize;
  using Draw = std::function<void(const ui::ShownText&)>;
  const auto quads_of = [&](const Draw& draw, std::string_view text) {
    std::vector<InkedQuad> out;
    toolkit.frame(InputBatch{}, [&] {
      ImGui::SetCursorScreenPos(ImVec2(40.0f, 80.0f));
      ImDrawList* list = ImGui::GetWindowDrawList();
      const int first = list->VtxBuffer.Size;
      draw(ui::as_is(std::string(text), ui::AsIs::Name));
      out = glyph_quads_from(list, first);
    });
    return out;
  };
  const struct {
    const char* name;
    Draw draw;
  } faces[] = {
      {"a draw list's text in the bold face",
       [&](const ui::ShownText& t) { ui::text_at(ImGui::GetWindowDrawList(), bold, size, 100.0f, 300.0f, IM_COL32_BLACK, t); }},
      {"a label under the bold face",
       [&](const ui::ShownText& t) {
         ImGui::PushFont(bold);
         ui::label(t);
         ImGui::PopFont();
       }},
  };
  (void)take_missing_glyphs_drawn();
  for (std::size_t t = 0; t < std::size(texts); ++t) {
    const DrawnRun& want = cells[t];
    ASSERT_GE(want.quads.size(), 2u);
    for (const auto& face : faces) {
      SCOPED_TRACE(std::string(face.name) + " " + texts[t]);
      record_face_runs(true);
      const std::vector<InkedQuad> got = quads_of(face.draw, texts[t]);
      EXPECT_EQ(faces_of(take_face_runs()), cell_faces[t]);
      record_face_runs(false);
      ASSERT_EQ(got.size(), want.quads.size());
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].left - got[0].left, want.quads[i].left - want.quads[0].left, 0.3f) << i;
        EXPECT_NEAR(got[i].top - got[0].top, want.quads[i].top - want.quads[0].top, 0.3f) << i;
      }
    }
  }
  EXPECT_EQ(take_missing_glyphs_drawn(), std::vector<char32_t>{});
}

// A Cambria cell draws in Caladea, Cambria's twin, as its printed page
// does; a letter with marks Caladea lacks one of (Yoruba's dotted vowels
// with their tones) is drawn whole in the face the page takes for it, its
// mark never taken from Caladea onto that face's letter, and nothing is
// drawn as the missing glyph.
TEST(GlyphPlacement, ALetterItsFaceLacksIsDrawnWholeInTheFallbackFace) {
  HeadlessToolkit toolkit(900, 400, false);
  // Ẹ̀kọ́ Ọ̀yọ́: E and O with dot below (not in Caladea), grave and acute.
  const std::string text = "\u1EB8\u0300k\u1ECD\u0301 \u1ECC\u0300y\u1ECD\u0301";
  FontBuild build;
  build.families = {"Cambria"};
  rebuild_toolkit_fonts(build);
  ImFont* cambria = cell_font("Cambria", false, false);
  ASSERT_NE(cambria, nullptr);
  ASSERT_NE(cambria->ConfigData, nullptr);
  ASSERT_NE(std::string(cambria->ConfigData->Name).find("Caladea"), std::string::npos) << cambria->ConfigData->Name;
  const auto draw = [&] {
    std::vector<InkedQuad> quads;
    toolkit.frame(InputBatch{}, [&] {
      ImDrawList* list = ImGui::GetWindowDrawList();
      const int first = list->VtxBuffer.Size;
      CellFontMemo cell_fonts;  // as the grid chooses
      const ImFontResolver cells = [&cell_fonts](const view::FontSpec& f, std::string_view t) {
        return cell_fonts.font_for(f.family, f.bold, f.italic, t);
      };
      ImGuiPainter painter(list, cells);
      view::FontSpec font;
      font.family = "Cambria";
      font.size = 30;
      painter.draw_text(view::TextRun{text, font, view::PointF{50, 200}, 0.0f, 0.0f, view::Rgba{0, 0, 0, 255},
                                      std::nullopt, std::nullopt});
      quads = glyph_quads_from(list, first);
    });
    return quads;
  };
  (void)draw();  // asks for the pictures
  if (atlas_lacks_asked_glyphs()) rebuild_toolkit_fonts(build);
  (void)take_missing_glyphs_drawn();
  record_face_runs(true);
  const std::vector<InkedQuad> quads = draw();
  const std::vector<DrawnFaceRun> runs = take_face_runs();
  record_face_runs(false);
  EXPECT_EQ(take_missing_glyphs_drawn(), std::vector<char32_t>{});
  // The faces the page takes, run by run, and their texts.
  const view::ShapedText page = view::shared_shaping_text().shape(text, view::FontSpec{"Cambria", 30, false, false});
  ASSERT_EQ(runs.size(), page.runs.size());
  std::size_t glyphs = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i].text);
    EXPECT_EQ(runs[i].path, page.runs[i].face->path);
    EXPECT_FALSE(runs[i].missing_glyph);
    // k and y come from Caladea, the dotted vowels with their tones from another face.
    const bool own = runs[i].text == "k" || runs[i].text == "y";
    EXPECT_EQ(runs[i].family == "Caladea", own) << runs[i].family;
    glyphs += page.runs[i].glyphs.size();
  }
  const std::vector<std::string> texts = {"\u1EB8\u0300", "k", "\u1ECD\u0301 \u1ECC\u0300", "y", "\u1ECD\u0301"};
  std::vector<std::string> drawn;
  for (const DrawnFaceRun& r : runs) drawn.push_back(r.text);
  EXPECT_EQ(drawn, texts);
  // A picture for each inked glyph (the space draws none).
  EXPECT_EQ(quads.size(), glyphs - 1);
  ASSERT_GE(quads.size(), 3u);
  // The tone sits over its letter, not beside it.
  EXPECT_LT(quads[1].left, quads[2].left);
  EXPECT_GT(quads[1].left, quads[0].left - 1.0f);
}

}  // namespace
}  // namespace tabloom::gui
