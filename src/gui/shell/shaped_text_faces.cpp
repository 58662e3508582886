// Lines in the faces of their printed page, piece by piece.
#include "gui/shell/internal/shaped_text_faces.h"

#include <imgui.h>

#include <algorithm>
#include <utility>

#include "core/unicode.h"
#include "view/font_choice.h"

namespace tabloom::gui {

namespace {

bool only_spaces(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// The interface font's line in its pieces: the first letter of a script
// the cell's faces take from its fallback decides the piece's face.
FacedLineFonts interface_line_fonts(const ImFont* font, float size, std::string_view line) {
  const view::FontSpec base = interface_face_spec(font, size);
  FacedLineFonts fonts;
  fonts.join_scripts = false;
  fonts.font_of = [base, line](std::optional<ShapingScript> script) {
    if (!script) return base;
    for (std::size_t pos = 0; pos < line.size();) {
      const char32_t c = core::decode_utf8(line, pos);
      if (shaping_script_of(c) != script) continue;
      if (const view::FontFileChoice* f = view::fallback_file_for(c, base.bold, false)) {
        view::FontSpec spec = base;
        spec.family = f->family;
        return spec;
      }
      break;
    }
    return base;
  };
  return fonts;
}

}  // namespace

float lay_faced_line(std::string_view text, std::size_t begin, std::size_t end, std::optional<bool> rtl_paragraph,
                     const FacedLineFonts& fonts, std::vector<FacedPiece>& pieces,
                     std::vector<ClusterPlace>& clusters, const std::vector<VisualPiece>* given) {
  const std::string_view line = text.substr(begin, end - begin);
  pieces.clear();
  clusters.clear();
  // The visual pieces joined where they read on one way: right to left
  // across scripts and spaces (as one run of the cell's text), left to
  // right where the script stays or only spaces follow.
  struct Joined {
    VisualPiece piece;
    std::optional<ShapingScript> script;
  };
  std::vector<Joined> joined;
  for (const VisualPiece& p : given != nullptr ? *given : visual_pieces_of(line, rtl_paragraph)) {
    if (!joined.empty()) {
      Joined& last = joined.back();
      const bool next_to = last.piece.rtl == p.rtl && (p.rtl ? p.end == last.piece.begin : p.begin == last.piece.end);
      const bool joins = fonts.join_scripts || p.rtl || p.script == last.script ||
                         (!p.script && only_spaces(line.substr(p.begin, p.end - p.begin)));
      if (next_to && joins) {
        last.piece.begin = std::min(last.piece.begin, p.begin);
        last.piece.end = std::max(last.piece.end, p.end);
        if (!last.script) last.script = p.script;
        continue;
      }
    }
    joined.push_back(Joined{p, p.script});
  }
  float x = 0;
  for (const Joined& j : joined) {
    const VisualPiece& p = j.piece;
    FacedPiece piece;
    piece.begin = begin + p.begin;
    piece.end = begin + p.end;
    piece.font = fonts.font_of(j.script);
    const std::string_view run = line.substr(p.begin, p.end - p.begin);
    if (p.rtl && !first_strong_is_right_to_left(run)) piece.shaped_text = "\u200F";
    piece.skip = piece.shaped_text.size();
    piece.shaped_text += run;
    piece.shaped = shaped_cell_line(piece.shaped_text, piece.font);
    piece.x = x;
    for (ClusterPlace c : cluster_places(*piece.shaped, piece.shaped_text, piece.skip)) {
      c.begin = c.begin - piece.skip + piece.begin;
      c.end = c.end - piece.skip + piece.begin;
      c.left += x;
      c.right += x;
      clusters.push_back(c);
    }
    x += piece.shaped->advance;
    pieces.push_back(std::move(piece));
  }
  std::sort(clusters.begin(), clusters.end(),
            [](const ClusterPlace& a, const ClusterPlace& b) { return a.begin < b.begin; });
  return x;
}

void draw_faced_pieces(ImDrawList* list, const std::vector<FacedPiece>& pieces, float x, float baseline,
                       std::uint32_t colour, std::string_view surface,
                       const std::function<std::uint32_t(std::size_t)>& colour_of) {
  for (const FacedPiece& p : pieces) {
    GlyphColour ink;
    if (colour_of) {
      ink = [&p, &colour_of, colour](std::size_t byte) { return byte < p.skip ? colour : colour_of(byte - p.skip + p.begin); };
    }
    draw_face_line(list, *p.shaped, p.shaped_text, p.font, x + p.x, baseline, colour, surface, ink);
  }
}

bool interface_text_in_faces(std::string_view text) {
  if (needs_visual_order(text)) return true;
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    if (shaped_as_a_whole(core::decode_utf8(text, pos))) return true;
  }
  return false;
}

void draw_interface_faces(ImDrawList* list, const ImFont* font, float size, float x, float y, std::uint32_t colour,
                          std::string_view text) {
  if (font == nullptr || !(font->FontSize > 0)) return;
  const float ascent = font->Ascent * size / font->FontSize;
  std::vector<FacedPiece> pieces;
  std::vector<ClusterPlace> clusters;
  for (float top = y;; top += size) {
    const std::size_t feed = text.find('\n');
    const std::string_view line = text.substr(0, feed);
    if (!line.empty()) {
      (void)lay_faced_line(line, 0, line.size(), std::nullopt, interface_line_fonts(font, size, line), pieces, clusters);
      draw_faced_pieces(list, pieces, x, top + ascent, colour, "interface");
    }
    if (feed == std::string_view::npos) break;
    text.remove_prefix(feed + 1);
  }
}

float interface_faces_width(const ImFont* font, float size, std::string_view text) {
  std::vector<FacedPiece> pieces;
  std::vector<ClusterPlace> clusters;
  float widest = 0;
  for (;;) {
    const std::size_t feed = text.find('\n');
    const std::string_view line = text.substr(0, feed);
    if (!line.empty()) {
      widest = std::max(widest, lay_faced_line(line, 0, line.size(), std::nullopt,
                                               interface_line_fonts(font, size, line), pieces, clusters));
    }
    if (feed == std::string_view::npos) break;
    text.remove_prefix(feed + 1);
  }
  return widest;
}

}  // namespace tabloom::gui
