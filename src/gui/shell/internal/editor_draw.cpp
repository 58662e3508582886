// The formula editor's own text widget over the toolkit's draw lists.
#include "gui/shell/internal/editor_draw.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "engine/document.h"
#include "gui/app/internal/app.h"
#include "gui/widgets/internal/interface_palette.h"
#include "gui/editor/internal/argument_tip.h"
#include "gui/editor/internal/completion.h"
#include "gui/editor/internal/formula_editor.h"
#include "gui/editor/internal/formula_language.h"
#include "gui/editor/internal/formula_layout.h"
#include "gui/editor/internal/text_units.h"
#include "gui/i18n/shown_text.h"
#include "gui/shell/internal/cluster_glyphs.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/icon_painter.h"
#include "gui/shell/internal/imgui_painter.h"
#include "gui/shell/internal/popup_shadow.h"
#include "gui/shell/internal/shaped_text.h"
#include "gui/shell/internal/shaped_text_faces.h"
#include "gui/shell/internal/ui_text.h"
#include "view/painter.h"
#include "view/layout_cache.h"
#include "view/text_measure.h"

namespace tabloom::gui {

namespace {

ImU32 to_imgui_colour(std::uint32_t rgba) {
  return IM_COL32((rgba >> 24) & 0xFF, (rgba >> 16) & 0xFF, (rgba >> 8) & 0xFF, rgba & 0xFF);
}

std::uint32_t from_imgui_colour(ImU32 c) {
  const ImVec4 v = ImGui::ColorConvertU32ToFloat4(c);
  auto byte = [](float f) { return static_cast<std::uint32_t>(f * 255.0f + 0.5f); };
  return (byte(v.x) << 24) | (byte(v.y) << 16) | (byte(v.z) << 8) | byte(v.w);
}

float text_width(std::string_view text) {
  return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

// Lays out one run of text from (x, y), breaking lines at line feeds and,
// when wrapping, at the right edge; returns the pen position after it.
// Where one run goes: its text, the byte offset of its start in the whole
// text, and the selected bytes of the whole text (empty when none).
struct RunPlace {
  std::string_view run;
  std::size_t base = 0;
  std::pair<std::size_t, std::size_t> selected{0, 0};
  std::vector<std::pair<float, float>>* carets = nullptr;  // the caret before each character, when asked
  ImU32 selection_fill = 0;
};

// The editor's selection and suggestion colours: the sheet stays white in
// both interfaces, so the in-cell editor takes the light set's roles and the
// formula bar those of the interface in force.
const Palette& editor_surface_palette(bool dark, bool in_formula_bar) {
  return in_formula_bar ? Palette::of(dark) : Palette::light();
}

// Where a run of Hebrew or Arabic words that starts at `pos` ends: its
// letters, the joiners and marks among them, and the spaces between words.
std::size_t shaped_words_end(std::string_view run, std::size_t pos) {
  std::size_t end = pos;
  for (std::size_t at = pos; at < run.size();) {
    std::size_t next = at;
    const char32_t c = core::decode_utf8(run, next);
    if (shaping_script_of(c) || c == 0x200C || c == 0x200D) {
      end = next;
    } else if (c != ' ') {
      break;
    }
    at = next;
  }
  return end;
}

float shown_width(std::string_view logical) { return text_width(display_text(logical)); }

// The caret's line: one point of the interface size, never under a pixel.
float caret_width() { return std::max(1.0f, ImGui::GetIO().FontGlobalScale); }

// The caret as a bar of `width` whose left edge stands at the caret place.
void draw_caret(ImDrawList* dl, ImVec2 at, float line_h, ImU32 colour, float width) {
  dl->AddRectFilled(at, ImVec2(at.x + width, at.y + line_h), colour);
}

// Whether the text holds a character cluster of several characters (a
// letter with marks), which the editor's character by character drawing
// would take apart.
bool holds_joined_cluster(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return false;
  const std::vector<std::size_t> starts = core::grapheme_cluster_starts(text);
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    std::size_t pos = starts[i];
    core::decode_utf8(text, pos);
    if (pos < starts[i + 1]) return true;
  }
  return false;
}

// Whether a draft is drawn in the faces of its cell's printed page: as the
// cell draws such a text, one with letters with marks, or (`for_atlas_font`)
// where the toolkit's font lacks one of its characters.
bool draws_in_faces(std::string_view text, const view::FontSpec& font, bool for_atlas_font) {
  if (draws_shaped_runs(text, font) || holds_joined_cluster(text)) return true;
  if (!for_atlas_font) return false;
  const ImFont* atlas_font = ImGui::GetFont();
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const char32_t c = core::decode_utf8(text, pos);
    if (c > 0xFFFF || atlas_font->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr) return true;
  }
  return false;
}

ImVec2 draw_run(ImDrawList* dl, ImVec2 pen, float left, float right, float line_h, const RunPlace& place,
                ImU32 colour, bool underline, bool wrap) {
  const std::string_view run = place.run;
  std::size_t pos = 0;
  while (pos < run.size()) {
    std::size_t next = pos;
    const char32_t first = core::decode_utf8(run, next);
    if (shaping_script_of(first)) {
      // Hebrew and Arabic words are drawn whole, right to left and joined;
      // the caret before each of their characters stands at that
      // character's right edge.
      const std::size_t end = shaped_words_end(run, pos);
      const std::string_view words = run.substr(pos, end - pos);
      const float w = shown_width(words);
      if (wrap && pen.x + w > right && pen.x > left) pen = ImVec2(left, pen.y + line_h);
      for (std::size_t at = 0; at < words.size();) {
        std::size_t after = at;
        core::decode_utf8(words, after);
        const float x_before = pen.x + w - shown_width(words.substr(0, at));
        const float x_after = pen.x + w - shown_width(words.substr(0, after));
        if (place.carets != nullptr) place.carets->emplace_back(x_before, pen.y);
        const std::size_t byte = place.base + pos + at;
        if (byte >= place.selected.first && byte < place.selected.second) {
          dl->AddRectFilled(ImVec2(x_after, pen.y), ImVec2(x_before, pen.y + line_h), place.selection_fill);
        }
        at = after;
      }
      ui::text_at(dl, pen.x, pen.y, colour, ui::as_is(words, ui::AsIs::CellContent));
      if (underline) dl->AddLine(ImVec2(pen.x, pen.y + line_h - 1), ImVec2(pen.x + w, pen.y + line_h - 1), colour, 1.0f);
      pen.x += w;
      pos = end;
      continue;
    }
    const std::string_view ch = run.substr(pos, next - pos);
    if (ch == "\n") {
      if (place.carets != nullptr) place.carets->emplace_back(pen.x, pen.y);
      pen = ImVec2(left, pen.y + line_h);
    } else {
      const float w = text_width(ch);
      if (wrap && pen.x + w > right && pen.x > left) pen = ImVec2(left, pen.y + line_h);
      if (place.carets != nullptr) place.carets->emplace_back(pen.x, pen.y);
      const std::size_t at = place.base + pos;
      if (at >= place.selected.first && at < place.selected.second) {
        dl->AddRectFilled(pen, ImVec2(pen.x + w, pen.y + line_h), place.selection_fill);
      }
      ui::text_at(dl, pen.x, pen.y, colour, ui::as_is(ch, ui::AsIs::CellContent));
      if (underline) dl->AddLine(ImVec2(pen.x, pen.y + line_h - 1), ImVec2(pen.x + w, pen.y + line_h - 1), colour, 1.0f);
      pen.x += w;
    }
    pos = next;
  }
  return pen;
}

// A piece of a line as the screen shows it, forced to its direction (a
// piece of neutral characters at a right-to-left level reads right to left
// and mirrors its brackets).
std::string piece_in_its_direction(std::string_view piece, bool rtl) {
  std::string out = rtl ? "\u200F" : "\u200E";
  out += piece;
  return out;
}

// Where each character of a right-to-left paragraph lies on its line:
// its left and right edges and whether it reads right to left.
struct LaidChar {
  float left = 0, right = 0;
  bool rtl = false;
};

// One piece of a line as drawn: the bytes [begin, end) of the whole text,
// of one direction and one section (a colour, an underline), its place
// from the line's left end and its width.
struct LaidPiece {
  std::size_t begin = 0, end = 0;
  bool rtl = false;
  float x = 0, w = 0;
};

// A line [begin, end) of a right-to-left paragraph in visual order from 0
// (its pieces `given` as the line's layout ordered them, else ordered by
// themselves): its pieces split where a section (a reference's colour,
// the composition's underline) changes, each character's edges; returns
// the line's width.
float lay_right_to_left_line(std::string_view text, std::size_t begin, std::size_t end,
                             const std::optional<std::vector<VisualPiece>>& given,
                             const std::vector<TextSection>& sections, std::vector<LaidPiece>& pieces,
                             std::vector<std::size_t>& starts, std::vector<LaidChar>& chars) {
  const std::string_view line = text.substr(begin, end - begin);
  pieces.clear();
  starts.clear();
  for (std::size_t pos = 0; pos < line.size();) {
    starts.push_back(begin + pos);
    core::decode_utf8(line, pos);
  }
  chars.assign(starts.size(), LaidChar{});
  const auto index_of = [&starts](std::size_t byte) {
    return static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), byte) - starts.begin());
  };
  float x = 0;
  for (const VisualPiece& p : given ? *given : visual_pieces_of(line, true)) {
    // The piece's parts in the text's order, cut at the sections' ends.
    std::vector<LaidPiece> parts;
    std::size_t from = begin + p.begin;
    const std::size_t to = begin + p.end;
    while (from < to) {
      std::size_t cut = to;
      for (const TextSection& sec : sections) {
        if (sec.end > from && sec.end < cut) cut = sec.end;
        if (sec.start > from && sec.start < cut) cut = sec.start;
      }
      const float w = shown_width(piece_in_its_direction(text.substr(from, cut - from), p.rtl));
      parts.push_back(LaidPiece{from, cut, p.rtl, 0, w});
      from = cut;
    }
    float total = 0;
    for (const LaidPiece& part : parts) total += part.w;
    float done = 0;
    for (LaidPiece& part : parts) {
      // Right to left, the first part stands at the piece's right end.
      part.x = p.rtl ? x + total - done - part.w : x + done;
      done += part.w;
      const std::string_view run = text.substr(part.begin, part.end - part.begin);
      for (std::size_t i = index_of(part.begin); i < starts.size() && starts[i] < part.end; ++i) {
        const std::size_t next = i + 1 < starts.size() ? starts[i + 1] : end;
        const float before = shown_width(piece_in_its_direction(run.substr(0, starts[i] - part.begin), p.rtl));
        const float after = shown_width(piece_in_its_direction(run.substr(0, next - part.begin), p.rtl));
        chars[i] = p.rtl ? LaidChar{part.x + part.w - after, part.x + part.w - before, true}
                         : LaidChar{part.x + before, part.x + after, false};
      }
      pieces.push_back(part);
    }
    x += total;
  }
  return x;
}

// The section a byte lies in, none past them all.
const TextSection* section_at(const std::vector<TextSection>& sections, std::size_t byte) {
  for (const TextSection& s : sections) {
    if (s.start <= byte && byte < s.end) return &s;
  }
  return nullptr;
}

// Where the part of a line from `from` in one section (or between
// sections) ends: at the section's end, the next section's start or the
// line's end, whichever comes first.
std::size_t section_part_end(const std::vector<TextSection>& sections, const TextSection* sec, std::size_t from,
                             std::size_t line_end) {
  std::size_t to = sec != nullptr ? std::min(sec->end, line_end) : line_end;
  if (sec == nullptr) {
    for (const TextSection& other : sections) {
      if (other.start > from && other.start < to) to = other.start;
    }
  }
  return to;
}

// The lines of a paragraph: [begin, end) in the text, whether the line
// ends at a line feed or at the text's end (its caret place after the last
// character is then its own) rather than where wrapping cut it, and its
// pieces of one direction left to right as the layout ordered them (bytes
// from the line's start; none: the line is ordered by itself).
struct ParagraphLine {
  std::size_t begin = 0, end = 0;
  bool own_end = true;
  std::optional<std::vector<VisualPiece>> pieces{};
  // The spaces at a break, [hang_from, end), hang past the line's end: the
  // line is aligned without them, as the cell's line is.
  std::size_t hang_from = std::string_view::npos;
};

// Where a line's left end goes so that the part of it shown, [from, to)
// from its left end, stands by the alignment between `left` and `right`;
// a part wider than that room starts at `left`.
float aligned_line_x(EditorAlign align, float left, float right, float from, float to) {
  const float x = align == EditorAlign::Right    ? right - to
                  : align == EditorAlign::Center ? (left + right - (to - from)) / 2 - from
                                                 : left - from;
  return std::max(x, left - from);
}

// A piece's width as the editor draws it, for the program's line breaker.
class PieceMeasure final : public view::TextMeasure {
 public:
  explicit PieceMeasure(std::function<float(std::string_view)> width_of) : width_of_(std::move(width_of)) {}
  float advance(std::string_view text, const view::FontSpec&) const override { return width_of_(text); }
  view::FontMetrics metrics(const view::FontSpec& font) const override {
    return view::FontMetrics{font.size * 0.8f, font.size * 0.2f, font.size};
  }

 private:
  std::function<float(std::string_view)> width_of_;
};

// The lines of a draft as the program's one layout breaks and orders a
// cell's text (`laid`, measured from the text): Unicode line breaking with
// the East Asian rules where it wraps, each line's pieces from the
// bidirectional levels of its whole paragraph in the paragraph's
// direction. The lines part the text between them: the spaces at a break
// stay at the end of the line before it and those before a paragraph's
// first piece at the start of its first line, each at the paragraph's
// own end of its line, so that every character has its caret place.
std::vector<ParagraphLine> laid_lines(std::string_view text, const view::MeasuredText& laid, bool rtl_paragraph) {
  std::vector<ParagraphLine> out;
  std::size_t next = 0;  // the first measured line not yet taken
  for (std::size_t begin = 0;;) {
    const std::size_t feed = text.find('\n', begin);
    const std::size_t end = feed == std::string_view::npos ? text.size() : feed;
    std::vector<const view::MeasuredLine*> lines;
    while (next < laid.lines.size() && laid.lines[next].begin >= begin && laid.lines[next].begin <= end &&
           laid.lines[next].end <= end) {
      lines.push_back(&laid.lines[next++]);
    }
    if (lines.empty()) out.push_back(ParagraphLine{begin, end, true, std::nullopt});
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const view::MeasuredLine& m = *lines[k];
      ParagraphLine line{k == 0 ? begin : m.begin, k + 1 < lines.size() ? lines[k + 1]->begin : end,
                         k + 1 == lines.size(), std::nullopt};
      if (!line.own_end) line.hang_from = m.end;
      if (m.ordered) {
        std::vector<VisualPiece> pieces;
        const auto piece = [&line](std::size_t from, std::size_t to, bool rtl) {
          return VisualPiece{from - line.begin, to - line.begin, rtl, std::nullopt};
        };
        if (m.runs.empty()) {
          if (m.end > m.begin) pieces.push_back(piece(m.begin, m.end, m.right_to_left));
        } else {
          for (const view::LineRun& r : m.runs) pieces.push_back(piece(r.begin, r.end, r.right_to_left));
        }
        // The spaces the layout leaves out, at the paragraph's ends of the line.
        const auto at_start = [&](std::size_t from, std::size_t to) {
          if (to <= from) return;
          if (rtl_paragraph) {
            pieces.push_back(piece(from, to, true));
          } else {
            pieces.insert(pieces.begin(), piece(from, to, false));
          }
        };
        const auto at_end = [&](std::size_t from, std::size_t to) {
          if (to <= from) return;
          if (rtl_paragraph) {
            pieces.insert(pieces.begin(), piece(from, to, true));
          } else {
            pieces.push_back(piece(from, to, false));
          }
        };
        at_start(line.begin, m.begin);
        at_end(m.end, line.end);
        line.pieces = std::move(pieces);
      }
      out.push_back(std::move(line));
    }
    if (feed == std::string_view::npos) break;
    begin = feed + 1;
  }
  return out;
}

// A draft whose paragraph reads right to left: each line in visual order,
// placed by the alignment between `left` and `right` (the lines below the
// first one line height apart), each piece in the colour of its section
// and underlined where its section is; the caret place before each
// character at that character's leading edge (the right edge where it
// reads right to left), a line's own end after its last character.
// Returns where text after the draft would go (the last line's right end).
ImVec2 draw_right_to_left_paragraph(ImDrawList* dl, float left, float right, float top, float line_h,
                                    EditorAlign align, const std::vector<ParagraphLine>& lines, std::string_view text,
                                    const std::vector<TextSection>& sections,
                                    std::pair<std::size_t, std::size_t> selected, std::size_t caret_byte,
                                    ImVec2* caret_at, std::vector<std::pair<float, float>>* carets,
                                    ImU32 selection_fill, ImU32 ink) {
  std::vector<LaidPiece> pieces;
  std::vector<std::size_t> starts;
  std::vector<LaidChar> chars;
  ImVec2 after(left, top);
  *caret_at = ImVec2(align == EditorAlign::Left ? left : right, top);
  float y = top;
  for (const ParagraphLine& line : lines) {
    const float w = lay_right_to_left_line(text, line.begin, line.end, line.pieces, sections, pieces, starts, chars);
    float from = w, to = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
      if (starts[i] >= line.hang_from) continue;
      from = std::min(from, chars[i].left);
      to = std::max(to, chars[i].right);
    }
    if (from > to) from = to = 0;
    const float x = aligned_line_x(align, left, right, from, to);
    for (std::size_t i = 0; i < chars.size(); ++i) {
      if (starts[i] >= selected.first && starts[i] < selected.second) {
        dl->AddRectFilled(ImVec2(x + chars[i].left, y), ImVec2(x + chars[i].right, y + line_h), selection_fill);
      }
    }
    for (const LaidPiece& p : pieces) {
      const TextSection* sec = section_at(sections, p.begin);
      const ImU32 colour = sec != nullptr ? to_imgui_colour(sec->colour) : ink;
      const std::string_view run = text.substr(p.begin, p.end - p.begin);
      ui::text_at(dl, x + p.x, y, colour, ui::as_is(piece_in_its_direction(run, p.rtl), ui::AsIs::CellContent));
      if (sec != nullptr && sec->underline) {
        dl->AddLine(ImVec2(x + p.x, y + line_h - 1), ImVec2(x + p.x + p.w, y + line_h - 1), colour, 1.0f);
      }
    }
    for (std::size_t i = 0; i <= chars.size(); ++i) {
      if (i == chars.size() && !line.own_end) break;  // the next line's first place
      float cx = 0;
      if (i < chars.size()) {
        cx = chars[i].rtl ? chars[i].right : chars[i].left;
        // A line that begins with left-to-right letters begins at its right end all the same.
        if (i == 0 && !chars[i].rtl) cx = w;
      } else if (!chars.empty()) {
        // After a last run of the other direction the line's end stands at
        // the paragraph's end, where the next character typed would go.
        cx = chars.back().rtl ? chars.back().left : 0.0f;
      } else {
        cx = align == EditorAlign::Left ? 0 : w;  // an empty line's one place, where its text would start
      }
      if (carets != nullptr) carets->emplace_back(x + cx, y);
      const std::size_t byte = i < chars.size() ? starts[i] : line.end;
      if (byte == caret_byte) *caret_at = ImVec2(x + cx, y);
    }
    after = ImVec2(x + w, y);
    y += line_h;
  }
  return after;
}


// The draft's pieces all in the one font it is drawn in.
FacedLineFonts draft_fonts(const view::FontSpec& font) {
  FacedLineFonts fonts;
  fonts.font_of = [font](std::optional<ShapingScript>) { return font; };
  return fonts;
}

// A draft drawn in the faces its cell draws it in, each line in visual
// order in the paragraph's direction, placed by the alignment between
// `left` and `right` (the lines one line height apart, the first with its
// top at `top`), each glyph in the colour of its section and the sections
// marked so underlined. The caret place before each character stands at
// the leading edge of its character cluster (the right edge where it reads
// right to left), a line that begins with letters of the other direction
// begins at the paragraph's start all the same, and a line's own end
// follows its last cluster; a place inside a cluster is no stop. Each
// place's other edge, the trailing edge of the cluster before it on its
// line (its own place at a line's start), goes to `trailing`. Returns
// where text after the draft would go.
ImVec2 draw_faced_paragraph(ImDrawList* dl, const view::FontSpec& font, std::string_view surface, float left,
                            float right, float top, float line_h, float ascent, EditorAlign align,
                            bool rtl_paragraph, const std::vector<ParagraphLine>& lines,
                            std::string_view text, const std::vector<TextSection>& sections,
                            std::pair<std::size_t, std::size_t> selected, std::size_t caret_byte,
                            ImVec2* caret_at, std::vector<std::pair<float, float>>* carets,
                            ImU32 selection_fill, ImU32 ink, std::vector<std::pair<float, float>>* trailing) {
  std::vector<FacedPiece> pieces;
  std::vector<ClusterPlace> clusters;
  ImVec2 after(left, top);
  *caret_at = ImVec2(align == EditorAlign::Left ? left : right, top);
  float y = top;
  const FacedLineFonts fonts = draft_fonts(font);
  for (const ParagraphLine& line : lines) {
    const float w = lay_faced_line(text, line.begin, line.end, rtl_paragraph, fonts, pieces, clusters,
                                   line.pieces ? &*line.pieces : nullptr);
    float from = w, to = 0;
    for (const ClusterPlace& c : clusters) {
      if (c.begin >= line.hang_from) continue;
      from = std::min(from, c.left);
      to = std::max(to, c.right);
    }
    if (from > to) from = to = 0;
    const float x = aligned_line_x(align, left, right, from, to);
    for (const ClusterPlace& c : clusters) {
      if (c.begin >= selected.first && c.begin < selected.second) {
        dl->AddRectFilled(ImVec2(x + c.left, y), ImVec2(x + c.right, y + line_h), selection_fill);
      }
    }
    draw_faced_pieces(dl, pieces, x, y + ascent, ink, surface, [&](std::size_t byte) -> std::uint32_t {
      const TextSection* sec = section_at(sections, byte);
      return sec != nullptr ? to_imgui_colour(sec->colour) : ink;
    });
    for (const ClusterPlace& c : clusters) {
      const TextSection* sec = section_at(sections, c.begin);
      if (sec != nullptr && sec->underline) {
        dl->AddLine(ImVec2(x + c.left, y + line_h - 1), ImVec2(x + c.right, y + line_h - 1),
                    to_imgui_colour(sec->colour), 1.0f);
      }
    }
    // A place for each character of the line, then the line's own end.
    std::size_t cluster = 0;
    for (std::size_t pos = line.begin;; ) {
      const bool at_end = pos >= line.end;
      if (at_end && !line.own_end) break;  // the next line's first place
      float cx = 0;
      if (!at_end) {
        while (cluster + 1 < clusters.size() && clusters[cluster].end <= pos) ++cluster;
        const ClusterPlace* c = cluster < clusters.size() ? &clusters[cluster] : nullptr;
        cx = c == nullptr ? 0 : c->rtl ? c->right : c->left;
        // A line that begins with letters of the other direction begins at
        // the paragraph's start.
        if (c != nullptr && pos == line.begin && c->rtl != rtl_paragraph) cx = rtl_paragraph ? w : 0;
      } else if (!clusters.empty()) {
        // After a last run of the other direction the line's end stands at
        // the paragraph's end, where the next character typed would go.
        const ClusterPlace& last = clusters.back();
        cx = last.rtl != rtl_paragraph ? (rtl_paragraph ? 0.0f : w) : last.rtl ? last.left : last.right;
      } else {
        cx = align == EditorAlign::Left ? 0 : w;  // an empty line's one place, where its text would start
      }
      if (carets != nullptr) carets->emplace_back(x + cx, y);
      if (trailing != nullptr) {
        // The cluster of the character before the place, on this line.
        float tx = cx;
        for (std::size_t k = std::min(cluster + 1, clusters.size()); k-- > 0;) {
          if (clusters[k].begin >= pos) continue;
          if (pos > line.begin) tx = clusters[k].rtl ? clusters[k].left : clusters[k].right;
          break;
        }
        trailing->emplace_back(x + tx, y);
      }
      if (pos == caret_byte) *caret_at = ImVec2(x + cx, y);
      if (at_end) break;
      core::decode_utf8(text, pos);
    }
    after = ImVec2(x + w, y);
    y += line_h;
  }
  return after;
}

// A line of a draft drawn as the grid draws a cell's text in the toolkit
// font `font` at `size`: each section's part where the shaper places it
// (kerned pairs, marks on their letters), in its colour, underlined where
// it is; the selection's fill; the caret place before each character, a
// line's own end after its last.
void draw_shaped_line(ImDrawList* dl, ImFont* font, float size, float x, float y, float line_h,
                      const ParagraphLine& line, std::string_view text, const std::vector<TextSection>& sections,
                      std::pair<std::size_t, std::size_t> selected, std::size_t caret_byte, ImVec2* caret_at,
                      std::vector<std::pair<float, float>>* carets, ImU32 selection_fill, ImU32 ink) {
  const std::string_view shown = text.substr(line.begin, line.end - line.begin);
  const std::vector<float> at = shaped_pen_places(font, size, shown);
  std::vector<std::size_t> starts;  // bytes of the whole text
  for (std::size_t pos = 0; pos < shown.size();) {
    starts.push_back(line.begin + pos);
    core::decode_utf8(shown, pos);
  }
  starts.push_back(line.end);
  const auto index_of = [&starts](std::size_t byte) {
    return static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), byte) - starts.begin());
  };
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    if (starts[i] >= selected.first && starts[i] < selected.second) {
      dl->AddRectFilled(ImVec2(x + at[i], y), ImVec2(x + at[i + 1], y + line_h), selection_fill);
    }
  }
  for (std::size_t from = line.begin; from < line.end;) {
    const TextSection* sec = section_at(sections, from);
    const std::size_t to = section_part_end(sections, sec, from, line.end);
    const std::string_view part = text.substr(from, to - from);
    const ImU32 colour = sec != nullptr ? to_imgui_colour(sec->colour) : ink;
    const float part_x = x + at[index_of(from)];
    draw_shaped_text(dl, font, size, part_x, y, colour, part);
    i18n::note_drawn(ui::as_is(part, ui::AsIs::CellContent));
    if (sec != nullptr && sec->underline) {
      dl->AddLine(ImVec2(part_x, y + line_h - 1), ImVec2(x + at[index_of(to)], y + line_h - 1), colour, 1.0f);
    }
    from = to;
  }
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (i + 1 == starts.size() && !line.own_end) break;  // the next line's first place
    if (carets != nullptr) carets->emplace_back(x + at[i], y);
    if (starts[i] == caret_byte) *caret_at = ImVec2(x + at[i], y);
  }
}

// A draft of no right-to-left letter line by line, each placed by the
// alignment between `left` and `right` (the lines one line height apart
// from `top`), each section in its colour and underlined where it is; the
// caret place before each character, a line's own end after its last.
// Over a cell (`cell_font`, the toolkit's font of the cell at `size`) the
// lines are drawn as the grid draws the cell's text; in the bar character
// by character as the bar shows its text. Returns where text after the
// draft would go.
ImVec2 draw_plain_lines(ImDrawList* dl, ImFont* cell_font, float size, float left, float right, float top, float line_h,
                        EditorAlign align, const std::vector<ParagraphLine>& lines, std::string_view text,
                        const std::vector<TextSection>& sections, std::pair<std::size_t, std::size_t> selected,
                        std::size_t caret_byte, ImVec2* caret_at, std::vector<std::pair<float, float>>* carets,
                        ImU32 selection_fill, ImU32 ink) {
  ImVec2 pen(left, top);
  float y = top;
  for (const ParagraphLine& line : lines) {
    const std::string_view shown = text.substr(line.begin, line.end - line.begin);
    if (cell_font != nullptr && !needs_visual_order(shown)) {
      const float w = shaped_text_width(cell_font, size, shown);
      const float x = aligned_line_x(
          align, left, right, 0.0f,
          shaped_text_width(cell_font, size, shown.substr(0, std::min(line.hang_from, line.end) - line.begin)));
      draw_shaped_line(dl, cell_font, size, x, y, line_h, line, text, sections, selected, caret_byte, caret_at, carets,
                       selection_fill, ink);
      pen = ImVec2(x + w, y);
      y += line_h;
      continue;
    }
    pen = ImVec2(aligned_line_x(align, left, right, 0.0f,
                                text_width(shown.substr(0, std::min(line.hang_from, line.end) - line.begin))),
                 y);
    // The line's parts, cut where a section ends and at the caret.
    for (std::size_t from = line.begin; from < line.end;) {
      const TextSection* sec = section_at(sections, from);
      std::size_t to = section_part_end(sections, sec, from, line.end);
      if (caret_byte > from && caret_byte < to) to = caret_byte;
      if (from == caret_byte) *caret_at = pen;
      const ImU32 colour = sec != nullptr ? to_imgui_colour(sec->colour) : ink;
      pen = draw_run(dl, pen, left, right, line_h,
                     RunPlace{text.substr(from, to - from), from, selected, carets, selection_fill}, colour,
                     sec != nullptr && sec->underline, false);
      from = to;
    }
    if (line.own_end) {
      if (carets != nullptr) carets->emplace_back(pen.x, pen.y);
      if (caret_byte == line.end) *caret_at = pen;
    }
    y += line_h;
  }
  return pen;
}
}  // namespace

void draw_formula_editor(const EditorSurface& surface, ImDrawList* dl, const Rect& area, bool in_formula_bar,
                         bool wrap, std::uint32_t text_colour, const view::FontSpec* cell_font,
                         const CellDraftLines* cell_lines) {
  EditSession& editing = surface.editing;
  if (!editing.cell_editor) return;
  const i18n::TextScreen screen(in_formula_bar ? "Formula bar editor" : "Cell editor");
  const CellEditor& ed = *editing.cell_editor;
  // The composition shows at the caret until the input method commits it;
  // the part the input method marks is underlined.
  std::string shown = ed.text;
  const std::size_t caret = byte_at_char(shown, ed.cursor);
  std::optional<std::pair<std::size_t, std::size_t>> composition;
  std::optional<std::pair<std::size_t, std::size_t>> marked;
  if (ed.composition) {
    shown.insert(caret, *ed.composition);
    composition = std::make_pair(caret, caret + ed.composition->size());
    if (ed.composition_highlight)
      marked = std::make_pair(caret + ed.composition_highlight->first, caret + ed.composition_highlight->second);
  }
  const auto lang = static_cast<formula::FormulaLanguage>(ed.formula_language);
  std::vector<ReferenceSpan> spans;
  if (!shown.empty() && shown.front() == '=') spans = formula_reference_spans(shown, lang);
  const std::vector<TextSection> sections =
      formula_text_layout(shown, spans, from_imgui_colour(text_colour), marked);
  const float line_h = ImGui::GetTextLineHeight();
  const auto [alignment, sheet_rtl] = edited_cell_alignment(surface.engine, editing);
  // A right-to-left paragraph starts at the right: a draft that the cell
  // will show right to left, or a formula whose first strong character
  // reads right to left (a Hebrew sheet's name, a quoted Arabic text).
  // Every line of it, and a composition inside it, reads so.
  const bool formula = !shown.empty() && shown.front() == '=';
  const bool rtl_paragraph = formula ? first_strong_is_right_to_left(shown) : is_rtl_text(alignment, sheet_rtl, shown);
  // The cell's alignment is the in-cell editor's; the formula bar keeps its
  // text at its start, as it shows it when no edit is open.
  const EditorAlign align = in_formula_bar ? (rtl_paragraph ? EditorAlign::Right : EditorAlign::Left)
                                           : editor_text_align(alignment, sheet_rtl, shown);
  // Where the lines go across: over a wrapped cell where the cell's own
  // lines stand, else within the editor's margins.
  const bool cell_wraps = cell_lines != nullptr && cell_lines->wrap_width > 0.0f;
  const float left = cell_wraps ? area.x + cell_lines->text_left : area.x + 4;
  const float right = cell_wraps ? left + cell_lines->wrap_width : area.x + area.w - 4;
  // A mark over a capital reaches above the line: over the cell it may
  // stand on the editor's frame rather than be cut.
  const float overhang = in_formula_bar ? 0.0f : line_h * 0.25f;
  dl->PushClipRect(ImVec2(area.x, area.y - overhang), ImVec2(area.x + area.w, area.y + area.h), true);
  ImVec2 caret_at(left, area.y);
  const std::size_t caret_end = composition ? composition->second : caret;
  // The selection in the shown text (the composition, when there is one, comes after it).
  std::pair<std::size_t, std::size_t> selected{0, 0};
  if (const auto bytes = selected_bytes(ed); bytes && !composition) selected = *bytes;
  // Caret places are kept only for the draft's own text (not while composing).
  EditorLayout layout{area, line_h, {}};
  std::vector<std::pair<float, float>>* carets = composition ? nullptr : &layout.carets;
  const Palette& palette = editor_surface_palette(surface.dark, in_formula_bar);
  const ImU32 selection_fill = im_colour(palette.accent_soft);
  // The rest of an AutoComplete suggestion, marked as selected text is,
  // reading on from the draft's end (at its left, right to left); the
  // rest's places are not the draft's and are left out.
  const std::string rest =
      ed.suggestion && ed.suggestion->size() > ed.text.size() ? ed.suggestion->substr(ed.text.size()) : std::string();
  const std::string laid = shown + rest;
  std::vector<TextSection> laid_sections = sections;
  if (!rest.empty()) {
    laid_sections.push_back(
        TextSection{shown.size(), laid.size(), from_imgui_colour(im_colour(palette.accent_strong)), false});
  }
  const std::pair<std::size_t, std::size_t> laid_selected =
      rest.empty() ? selected : std::make_pair(shown.size(), laid.size());
  // The draft in the faces its cell draws it in (the cell's font over the
  // cell, the interface font's in the bar), where the cell would draw it
  // so or the bar's font lacks one of its characters.
  const view::FontSpec face_font =
      cell_font != nullptr ? *cell_font : interface_face_spec(ImGui::GetFont(), ImGui::GetFontSize());
  const bool faced = draws_in_faces(laid, face_font, cell_font == nullptr);
  // The lines, broken and ordered by the program's one layout of a cell's
  // text: over the cell as the grid measures and breaks the cell's text
  // (at the cell's width where it wraps), in the bar as the bar draws it
  // (in faces, each piece shaped as a cell's run is) at the bar's width
  // when it is expanded.
  const PieceMeasure bar_measure([faced, &face_font](std::string_view t) {
    return faced ? shaped_cell_line(t, face_font)->advance : shown_width(t);
  });
  const view::TextMeasure& measure = cell_lines != nullptr ? cell_lines->measure : bar_measure;
  const float wrap_width = cell_lines != nullptr ? cell_lines->wrap_width : wrap ? right - left : 0.0f;
  const view::MeasuredText measured =
      view::measure_text(laid, face_font, wrap_width, measure,
                         rtl_paragraph ? view::TextDirection::RightToLeft : view::TextDirection::LeftToRight);
  const std::vector<ParagraphLine> lines = laid_lines(laid, measured, rtl_paragraph);
  // Lines stand from the top (a wrapped cell's first line too, so that it
  // stays where it is when the draft reaches a second one).
  const bool multi_line = wrap || cell_wraps || lines.size() > 1;
  const float top = multi_line ? area.y + 3 : area.y + (area.h - line_h) / 2;
  // A formula read right to left aligns as its cell would align right-to-left text.
  const EditorAlign laid_align = !rtl_paragraph ? align
                                 : in_formula_bar ? EditorAlign::Right
                                 : formula        ? editor_text_align(alignment, true, std::string_view())
                                                  : align;
  if (faced) {
    const ImFont* f = ImGui::GetFont();
    const float ascent = f->FontSize > 0 ? f->Ascent * ImGui::GetFontSize() / f->FontSize : line_h * 0.8f;
    (void)draw_faced_paragraph(dl, face_font, in_formula_bar ? "formulaBar" : "cellEditor", left, right, top,
                               line_h, ascent, laid_align, rtl_paragraph, lines, laid, laid_sections,
                               laid_selected, caret_end, &caret_at, carets, selection_fill, text_colour,
                               carets != nullptr ? &layout.trailing : nullptr);
    i18n::note_drawn(ui::as_is(laid, ui::AsIs::CellContent), i18n::DrawnFace{ImGui::GetFontSize(), face_font.family});
  } else if (rtl_paragraph) {
    (void)draw_right_to_left_paragraph(dl, left, right, top, line_h, laid_align, lines, laid, laid_sections,
                                       laid_selected, caret_end, &caret_at, carets, selection_fill, text_colour);
  } else {
    (void)draw_plain_lines(dl, cell_font != nullptr ? ImGui::GetFont() : nullptr, ImGui::GetFontSize(), left, right,
                           top, line_h, align, lines, laid, laid_sections, laid_selected, caret_end, &caret_at, carets,
                           selection_fill, text_colour);
  }
  const std::size_t rest_places = char_count(rest);
  if (carets != nullptr && carets->size() >= rest_places) carets->resize(carets->size() - rest_places);
  if (layout.trailing.size() >= rest_places) layout.trailing.resize(layout.trailing.size() - rest_places);
  // A caret the arrows left at the trailing edge of the cluster before it stands there.
  if (carets != nullptr && caret_trails(ed) && ed.cursor < layout.trailing.size() &&
      layout.trailing.size() == carets->size()) {
    caret_at = ImVec2(layout.trailing[ed.cursor].first, layout.trailing[ed.cursor].second);
  }
  if (carets != nullptr) {
    layout.right_to_left = rtl_paragraph;
    for (const ParagraphLine& line : lines) {
      if (line.begin >= shown.size() && line.begin > 0) break;  // the suggestion's rest
      layout.lines.emplace_back(line.begin, std::min(line.end, shown.size()));
    }
    layout.wrap_width = wrap_width;
    if (faced) {
      layout.face_family = face_font.family;
      layout.face_size = face_font.size;
    }
    // A caret stops only between character clusters.
    const std::vector<std::size_t> clusters = core::grapheme_cluster_starts(shown);
    for (std::size_t pos = 0;;) {
      layout.stops.push_back(std::binary_search(clusters.begin(), clusters.end(), pos));
      if (pos >= shown.size()) break;
      core::decode_utf8(shown, pos);
    }
    (in_formula_bar ? editing.bar_editor_layout : editing.cell_editor_layout) = std::move(layout);
  }
  const bool active = ed.formula_bar == in_formula_bar;
  if (active) {
    const float caret_w = caret_width();
    draw_caret(dl, caret_at, line_h, text_colour, caret_w);
    surface.window.text_input_caret = Rect{caret_at.x, caret_at.y, caret_w, line_h};
    if (std::optional<EditorLayout>& drawn = in_formula_bar ? editing.bar_editor_layout : editing.cell_editor_layout)
      drawn->caret_width = caret_w;
  }
  dl->PopClipRect();
}

std::vector<BarTextLine> draw_bar_text(ImDrawList* dl, const Rect& area, std::string_view text,
                                       std::uint32_t text_colour, bool expanded) {
  std::vector<BarTextLine> drawn;
  if (text.empty()) return drawn;
  const i18n::TextScreen screen("Formula bar");
  const float line_h = ImGui::GetTextLineHeight();
  const ImFont* f = ImGui::GetFont();
  const float ascent = f->FontSize > 0 ? f->Ascent * ImGui::GetFontSize() / f->FontSize : line_h * 0.8f;
  // Hebrew, Arabic and Thai take the interface's own way to their faces;
  // other texts the interface font cannot show whole take the page's.
  const view::FontSpec font = interface_face_spec(ImGui::GetFont(), ImGui::GetFontSize());
  const bool faced = !needs_visual_order(text) && draws_in_faces(text, font, true);
  const FacedLineFonts fonts = faced ? draft_fonts(font) : FacedLineFonts{};
  std::vector<FacedPiece> pieces;
  std::vector<ClusterPlace> clusters;
  const auto measure = [&](std::string_view s) {
    return faced ? lay_faced_line(s, 0, s.size(), false, fonts, pieces, clusters) : shown_width(s);
  };
  // As the editor keeps its text: 4 in from either side, and, expanded,
  // 3 below the top; collapsed, the one line on the box's middle.
  const float left = area.x + 4;
  const float room = std::max(area.w - 8, 1.0f);
  float top = expanded ? area.y + 3 : area.y + (area.h - line_h) / 2;
  const std::size_t max_lines =
      expanded ? std::max<std::size_t>(1, static_cast<std::size_t>((area.y + area.h - top) / line_h)) : 1;
  // No line shows more clusters than this (the narrowest glyph is wider
  // than a sixth of the font's size): a long text is looked at only as far
  // as the box can show it.
  const std::size_t most_chars = static_cast<std::size_t>(room / (ImGui::GetFontSize() / 6)) + 2;
  // The cluster starts of the remainder's first `most_chars` characters
  // (those before the cut, when it is cut), past the first cluster.
  const auto starts_in = [most_chars](std::string_view rest) {
    const std::string_view head = core::utf8_prefix(rest, most_chars);
    std::vector<std::size_t> starts = core::grapheme_cluster_starts(head);
    if (head.size() < rest.size() && starts.size() > 1) starts.pop_back();
    if (!starts.empty()) starts.erase(starts.begin());
    return starts;
  };
  // The longest start of `rest` ending between clusters whose width, with
  // `tail` after it, fits the room; at least one cluster when `one`.
  const auto longest_fitting = [&](std::string_view rest, std::string_view tail, bool one) {
    const std::vector<std::size_t> starts = starts_in(rest);
    std::size_t lo = 0, hi = starts.size();  // starts[i - 1] fits for every i <= lo
    while (lo < hi) {
      const std::size_t mid = (lo + hi + 1) / 2;
      if (measure(std::string(rest.substr(0, starts[mid - 1])) + std::string(tail)) <= room) {
        lo = mid;
      } else {
        hi = mid - 1;
      }
    }
    const std::size_t cut = lo > 0 ? starts[lo - 1] : 0;
    if (cut > 0 || !one) return cut;
    return starts.empty() ? core::utf8_prefix(rest, most_chars).size() : starts.front();
  };
  dl->PushClipRect(ImVec2(area.x, area.y), ImVec2(area.x + area.w, area.y + area.h), true);
  const auto draw_line = [&](const std::string& line) {
    float w = 0;
    if (faced) {
      w = lay_faced_line(line, 0, line.size(), false, fonts, pieces, clusters);
      draw_faced_pieces(dl, pieces, left, top + ascent, text_colour, "formulaBar");
      i18n::note_drawn(ui::as_is(line, ui::AsIs::CellContent), i18n::DrawnFace{ImGui::GetFontSize(), font.family});
    } else {
      w = shown_width(line);
      ui::text_at(dl, left, top, text_colour, ui::as_is(line, ui::AsIs::CellContent));
    }
    drawn.push_back(BarTextLine{line, Rect{left, top, w, line_h}});
    top += line_h;
  };
  static constexpr std::string_view kEllipsis = "\u2026";
  std::size_t begin = 0;
  while (drawn.size() < max_lines) {
    const std::size_t feed = text.find('\n', begin);
    const std::string_view rest = text.substr(begin, feed == std::string_view::npos ? std::string_view::npos : feed - begin);
    const bool more_after = feed != std::string_view::npos;
    const bool last = drawn.size() + 1 == max_lines;
    const bool fits = core::utf8_prefix(rest, most_chars).size() == rest.size() && measure(rest) <= room;
    if (fits && !(last && more_after)) {
      draw_line(std::string(rest));
      if (!more_after) break;
      begin = feed + 1;
      continue;
    }
    if (last) {
      // The last line the box holds, cut short: whole clusters, then "…"
      // (right after the last word, not after the space that follows it).
      std::string_view kept = rest.substr(0, longest_fitting(rest, kEllipsis, false));
      while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
      draw_line(std::string(kept) + std::string(kEllipsis));
      break;
    }
    // Expanded, a line too wide for the box goes on on the next one after
    // its last space that fits (the space ends the line), else between
    // clusters where a word is wider than the box.
    std::size_t cut = longest_fitting(rest, std::string_view(), true);
    if (const std::size_t space = rest.substr(0, cut).find_last_of(' ');
        space != std::string_view::npos && space > 0 && cut < rest.size() && rest[cut] != ' ') {
      cut = space + 1;
    } else if (cut < rest.size() && rest[cut] == ' ') {
      ++cut;  // the line ends at a word's end: its space goes with it
    }
    draw_line(std::string(rest.substr(0, cut)));
    begin += cut;
  }
  dl->PopClipRect();
  return drawn;
}

float draw_text_box_text(WindowRequests& window, ImDrawList* dl, const Rect& area, std::string_view text,
                         std::optional<std::size_t> caret, std::uint32_t text_colour, float scroll) {
  // `area` is the editor's place, already inside the box's edges.
  const float line_h = ImGui::GetTextLineHeight();
  const float left = area.x;
  const float right = area.x + area.w;
  const ImU32 colour = text_colour;
  dl->PushClipRect(ImVec2(area.x, area.y), ImVec2(area.x + area.w, area.y + area.h), true);
  const ImVec2 start(left, area.y - scroll);
  const std::size_t split = caret ? byte_at_char(text, *caret) : text.size();
  const ImVec2 caret_at =
      draw_run(dl, start, left, right, line_h, RunPlace{text.substr(0, split), 0, {0, 0}, nullptr, 0}, colour, false, true);
  const ImVec2 end = draw_run(dl, caret_at, left, right, line_h, RunPlace{text.substr(split), split, {0, 0}, nullptr, 0},
                              colour, false, true);
  if (caret) {
    const float caret_w = caret_width();
    draw_caret(dl, caret_at, line_h, colour, caret_w);
    window.text_input_caret = Rect{caret_at.x, caret_at.y, caret_w, line_h};
  }
  dl->PopClipRect();
  return end.y + line_h - start.y;
}

void draw_formula_popup(const EditorSurface& surface, ImDrawList* dl, const Rect& editor, const Rect& bounds) {
  EditSession& editing = surface.editing;
  if (!editing.cell_editor) return;
  const i18n::TextScreen screen("Formula completion");
  const CellEditor& ed = *editing.cell_editor;
  const engine::Document* doc = surface.engine.active_document();
  const auto lang = static_cast<formula::FormulaLanguage>(ed.formula_language);
  // The completion rows ("ƒ  NAME", the highlighted one marked) with the
  // highlighted name's signature below them, or the argument hint: the
  // signature with the description below. A LAMBDA name of the workbook
  // has its own hint; worksheet functions theirs in the formula language.
  std::vector<std::string> lines;
  std::size_t rows = 0;
  std::optional<std::size_t> highlighted;
  std::optional<std::string> footer;
  std::optional<std::pair<std::size_t, std::size_t>> bold;  // the argument the caret is in
  if (!ed.completions.empty()) {
    for (const std::string& c : ed.completions) lines.push_back("\u0192  " + c);
    rows = lines.size();
    highlighted = std::min(ed.completion_index, ed.completions.size() - 1);
    if (doc != nullptr) footer = hint_signature(*doc->workbook, ed.sheet, ed.completions[*highlighted], lang);
  } else if (const auto hint = argument_hint(ed); hint && doc != nullptr) {
    if (std::optional<std::string> signature = hint_signature(*doc->workbook, ed.sheet, hint->first, lang)) {
      bold = argument_tip_span(*signature, hint->second);
      lines.push_back(std::move(*signature));
      footer = hint_description(*doc->workbook, ed.sheet, hint->first, lang, i18n::frame_language());
    }
  }
  editing.argument_tip.reset();
  if (bold && !lines.empty()) {
    editing.argument_tip =
        std::make_pair(lines[0], lines[0].substr(bold->first, bold->second - bold->first));
  }
  editing.popup_area.reset();
  if (lines.empty()) return;
  // In points of the interface size: 4 below the editor, 4 of margin
  // inside, at least 220 wide.
  const float pt = ImGui::GetIO().FontGlobalScale;
  const float margin = 4 * pt;
  const float line_h = ImGui::GetTextLineHeight();
  // A signature wider than the window leaves goes on over lines, each
  // broken after an argument's comma; `starts` says where each begins in it.
  std::vector<std::size_t> starts{0};
  ImFont* heavy = interface_family_font("ui-bold");
  // How wide the signature's text from `begin` to `end` is drawn: the
  // current argument's part of it in the bold face (or twice, a point apart).
  const auto runs_width = [&](std::string_view signature, std::size_t begin, std::size_t end) {
    const std::size_t from = std::clamp(bold->first, begin, end), to = std::clamp(bold->second, begin, end);
    const std::string strong(signature.substr(from, to - from));
    const float strong_w = heavy != nullptr ? heavy->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, 0.0f, strong.c_str()).x
                                            : text_width(strong) + (strong.empty() ? 0.0f : pt);
    return text_width(signature.substr(begin, from - begin)) + strong_w + text_width(signature.substr(to, end - to));
  };
  float signature_w = 0;
  if (bold) {
    const std::string signature = lines[0];
    const float room = std::max(bounds.w - 4 * pt - 2 * margin, 60 * pt);
    std::size_t begin = 0;
    // Broken after an argument's separator (a comma, or the semicolon of
    // languages that write decimal commas) and the space after it.
    while (runs_width(signature, begin, signature.size()) > room) {
      std::size_t cut = std::string::npos;
      for (std::size_t c = signature.find_first_of(",;", begin); c != std::string::npos;
           c = signature.find_first_of(",;", c + 1)) {
        if (runs_width(signature, begin, c + 1) > room) break;
        cut = c + 1 < signature.size() && signature[c + 1] == ' ' ? c + 2 : c + 1;
      }
      if (cut == std::string::npos || cut >= signature.size()) break;  // an argument wider than the room stays whole
      starts.push_back(cut);
      begin = cut;
    }
    for (std::size_t i = 0; i < starts.size(); ++i) {
      const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : signature.size();
      signature_w = std::max(signature_w, runs_width(signature, starts[i], end));
    }
    lines.clear();
    for (std::size_t i = 0; i < starts.size(); ++i) {
      const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : signature.size();
      lines.push_back(signature.substr(starts[i], end - starts[i]));
    }
  }
  const std::size_t signature_lines = bold ? starts.size() : 0;
  float w = std::max(220 * pt, signature_w + 2 * margin);
  for (std::size_t i = signature_lines; i < lines.size(); ++i) w = std::max(w, text_width(lines[i]) + 2 * margin);
  // The description below is broken into lines as wide as the signature,
  // at least 420 points, and never wider than the window.
  std::vector<ui::ShownText> footer_lines;
  if (footer) {
    const float most = std::max(std::min(std::max(w, 420 * pt), bounds.w - 2 * pt), 100 * pt);
    footer_lines = ui::text_lines(ImGui::GetFont(), ImGui::GetFontSize(), ui::as_is(*footer, ui::AsIs::Function),
                                  most - 2 * margin);
    for (const ui::ShownText& l : footer_lines) w = std::max(w, ui::text_width(l) + 2 * margin);
  }
  const float footer_h = footer ? line_h * static_cast<float>(footer_lines.size()) + 5 * pt : 0;
  const float h = line_h * static_cast<float>(lines.size()) + footer_h + 2 * margin;
  float x = editor.x;
  float y = editor.y + editor.h + 4 * pt;
  if (x + w > bounds.x + bounds.w) x = std::max(bounds.x, bounds.x + bounds.w - w);
  if (y + h > bounds.y + bounds.h) y = std::max(bounds.y, editor.y - h - 4 * pt);
  editing.popup_area = Rect{x, y, w, h};
  // A toolkit-like popup in the interface's palette, wherever the editor is.
  const Palette& p = Palette::of(surface.dark);
  paint_popup_shadow(dl, x, y, x + w, y + h, 3.0f * pt, p.shadow, pt);
  dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h), im_colour(p.window_bg), 3.0f * pt);
  dl->AddRect(ImVec2(x, y), ImVec2(x + w, y + h), im_colour(p.input_border), 3.0f * pt, 0, std::max(1.0f, pt));
  std::vector<float> run_ends;  // where each line of the signature drawn in runs ends
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ImVec2 at(x + margin, y + margin + line_h * static_cast<float>(i));
    const bool on = highlighted && *highlighted == i;
    if (on) dl->AddRectFilled(ImVec2(x + 1, at.y), ImVec2(x + w - 1, at.y + line_h), im_colour(p.accent_soft));
    if (i < rows) editing.completion_rows.push_back(Rect{x, at.y, w, line_h});
    const ImU32 ink = im_colour(on ? p.accent_strong : p.text);
    if (i < signature_lines) {
      // The signature in three runs, the current argument in the bold face
      // (the part of it on this line).
      const std::string& l = lines[i];
      const auto on_line = [&](std::size_t at) { return std::min(at - std::min(at, starts[i]), l.size()); };
      const std::size_t from = on_line(bold->first), to = on_line(bold->second);
      const std::string before = l.substr(0, from);
      const std::string strong = l.substr(from, to - from);
      const std::string after = l.substr(to);
      float pen = at.x;
      ui::text_at(dl, pen, at.y, ink, ui::as_is(before, ui::AsIs::Function));
      pen += text_width(before);
      if (heavy != nullptr) {
        ui::text_at(dl, heavy, ImGui::GetFontSize(), pen, at.y, ink, ui::as_is(strong, ui::AsIs::Function));
        pen += heavy->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, 0.0f, strong.c_str()).x;
      } else {
        ui::text_at(dl, pen, at.y, ink, ui::as_is(strong, ui::AsIs::Function));
        ui::text_at(dl, pen + pt, at.y, ink, ui::as_is(strong, ui::AsIs::Function));
        pen += text_width(strong) + pt;
      }
      ui::text_at(dl, pen, at.y, ink, ui::as_is(after, ui::AsIs::Function));
      run_ends.push_back(pen + text_width(after));
      continue;
    }
    ui::text_at(dl, at.x, at.y, ink, ui::as_is(lines[i], ui::AsIs::Function));
  }
  std::vector<i18n::DrawnBox> drawn_lines;
  if (footer) {
    const float sep = y + margin + line_h * static_cast<float>(lines.size()) + 2 * pt;
    dl->AddLine(ImVec2(x + margin, sep), ImVec2(x + w - margin, sep), im_colour(p.separator), std::max(1.0f, pt));
    for (std::size_t i = 0; i < footer_lines.size(); ++i) {
      const float top = sep + 3 * pt + line_h * static_cast<float>(i);
      ui::text_at(dl, x + margin, top, im_colour(p.text_secondary), footer_lines[i]);
      drawn_lines.push_back(i18n::DrawnBox{x + margin, top, x + margin + ui::text_width(footer_lines[i]), top + line_h});
    }
  }
  if (i18n::recording_drawn_texts()) {
    // Told as a hover tip is: its frame and where each line of text went.
    std::string told;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const float top = y + margin + line_h * static_cast<float>(i);
      const float right = i < run_ends.size() ? run_ends[i] : x + margin + text_width(lines[i]);
      drawn_lines.insert(drawn_lines.begin() + static_cast<std::ptrdiff_t>(i),
                         i18n::DrawnBox{x + margin, top, right, top + line_h});
      told += (told.empty() ? "" : "\n") + lines[i];
    }
    if (footer) told += "\n" + *footer;
    i18n::note_shown_tip(told, i18n::DrawnBox{x, y, x + w, y + h}, std::move(drawn_lines));
  }
}

}  // namespace tabloom::gui
