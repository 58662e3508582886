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
#include "gui/shell/internal/cluster_glyphs.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/icon_painter.h"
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

// A line [begin, end) of a right-to-left paragraph in visual order from 0:
// its pieces split where a section (a reference's colour, the composition's
// underline) changes, each character's edges; returns the line's width.
float lay_right_to_left_line(std::string_view text, std::size_t begin, std::size_t end,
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
  for (const VisualPiece& p : visual_pieces_of(line, true)) {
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

// The lines of a paragraph: [begin, end) in the text, and whether the line
// ends at a line feed or at the text's end (its caret place after the last
// character is then its own) rather than where wrapping cut it.
struct ParagraphLine {
  std::size_t begin = 0, end = 0;
  bool own_end = true;
};

// A piece's width as the editor draws it, for the program's line breaker.
class PieceMeasure final : public view::TextMeasure {
 public:
  explicit PieceMeasure(const std::function<float(std::string_view)>& width_of) : width_of_(width_of) {}
  float advance(std::string_view text, const view::FontSpec&) const override { return width_of_(text); }
  view::FontMetrics metrics(const view::FontSpec& font) const override {
    return view::FontMetrics{font.size * 0.8f, font.size * 0.2f, font.size};
  }

 private:
  const std::function<float(std::string_view)>& width_of_;
};

// Wrapping breaks each paragraph where the grid, the Page Layout view and
// the printed page break a cell's text of that width (Unicode line
// breaking with the East Asian rules). The lines part the text between
// them: the spaces at a break stay at the end of the line before it, so
// that each has its caret place.
std::vector<ParagraphLine> paragraph_lines(std::string_view text, bool wrap, float width,
                                           const std::function<float(std::string_view)>& width_of = shown_width) {
  std::vector<ParagraphLine> out;
  const PieceMeasure measure(width_of);
  for (std::size_t begin = 0;;) {
    const std::size_t feed = text.find('\n', begin);
    const std::size_t end = feed == std::string_view::npos ? text.size() : feed;
    std::size_t from = begin;
    if (wrap && width > 0 && end > begin) {
      const view::MeasuredText broken = view::measure_text(text.substr(begin, end - begin), view::FontSpec{}, width, measure);
      std::size_t cursor = begin;
      for (std::size_t k = 0; k < broken.lines.size(); ++k) {
        const std::string& line = broken.lines[k].text;
        const std::size_t at = line.empty() ? std::string_view::npos : text.substr(0, end).find(line, cursor);
        if (at == std::string_view::npos) continue;
        if (k > 0 && at > from) {
          out.push_back(ParagraphLine{from, at, false});
          from = at;
        }
        cursor = at + line.size();
      }
    }
    out.push_back(ParagraphLine{from, end, true});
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
                                    EditorAlign align, bool wrap, std::string_view text,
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
  for (const ParagraphLine& line : paragraph_lines(text, wrap, right - left)) {
    const float w = lay_right_to_left_line(text, line.begin, line.end, sections, pieces, starts, chars);
    float x = align == EditorAlign::Right    ? right - w
              : align == EditorAlign::Center ? (left + right - w) / 2
                                             : left;
    x = std::max(x, left);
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
        cx = chars.back().rtl ? chars.back().left : chars.back().right;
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

// The width of a line of the draft in its faces.
float faced_width(std::string_view line, bool rtl_paragraph, const view::FontSpec& font) {
  std::vector<FacedPiece> pieces;
  std::vector<ClusterPlace> clusters;
  return lay_faced_line(line, 0, line.size(), rtl_paragraph, draft_fonts(font), pieces, clusters);
}

// A draft drawn in the faces its cell draws it in, each line in visual
// order in the paragraph's direction, placed by the alignment between
// `left` and `right` (the lines one line height apart, the first with its
// top at `top`), each glyph in the colour of its section and the sections
// marked so underlined. The caret place before each character stands at
// the leading edge of its character cluster (the right edge where it reads
// right to left), a line that begins with letters of the other direction
// begins at the paragraph's start all the same, and a line's own end
// follows its last cluster; a place inside a cluster is no stop. Returns
// where text after the draft would go.
ImVec2 draw_faced_paragraph(ImDrawList* dl, const view::FontSpec& font, std::string_view surface, float left,
                            float right, float top, float line_h, float ascent, EditorAlign align, bool rtl_paragraph,
                            bool wrap, std::string_view text, const std::vector<TextSection>& sections,
                            std::pair<std::size_t, std::size_t> selected, std::size_t caret_byte, ImVec2* caret_at,
                            std::vector<std::pair<float, float>>* carets, ImU32 selection_fill, ImU32 ink) {
  std::vector<FacedPiece> pieces;
  std::vector<ClusterPlace> clusters;
  ImVec2 after(left, top);
  *caret_at = ImVec2(align == EditorAlign::Left ? left : right, top);
  float y = top;
  const auto width_of = [&](std::string_view line) { return faced_width(line, rtl_paragraph, font); };
  const FacedLineFonts fonts = draft_fonts(font);
  for (const ParagraphLine& line : paragraph_lines(text, wrap, right - left, width_of)) {
    const float w = lay_faced_line(text, line.begin, line.end, rtl_paragraph, fonts, pieces, clusters);
    float x = align == EditorAlign::Right    ? right - w
              : align == EditorAlign::Center ? (left + right - w) / 2
                                             : left;
    x = std::max(x, left);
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
        const ClusterPlace& last = clusters.back();
        cx = last.rtl ? last.left : last.right;
      } else {
        cx = align == EditorAlign::Left ? 0 : w;  // an empty line's one place, where its text would start
      }
      if (carets != nullptr) carets->emplace_back(x + cx, y);
      if (pos == caret_byte) *caret_at = ImVec2(x + cx, y);
      if (at_end) break;
      core::decode_utf8(text, pos);
    }
    after = ImVec2(x + w, y);
    y += line_h;
  }
  return after;
}
}  // namespace

void draw_formula_editor(const EditorSurface& surface, ImDrawList* dl, const Rect& area, bool in_formula_bar,
                         bool wrap, std::uint32_t text_colour, const view::FontSpec* cell_font) {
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
  const bool multi_line = wrap || shown.find('\n') != std::string::npos;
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
  float left = area.x + 4;
  const float right = area.x + area.w - 4;
  if (!multi_line && align != EditorAlign::Left) {
    const float w = shown_width(shown);
    left = align == EditorAlign::Right ? right - w : area.x + (area.w - w) / 2;
    if (left < area.x + 4) left = area.x + 4;
  }
  const float top = multi_line ? area.y + 3 : area.y + (area.h - line_h) / 2;
  // A mark over a capital reaches above the line: over the cell it may
  // stand on the editor's frame rather than be cut.
  const float overhang = in_formula_bar ? 0.0f : line_h * 0.25f;
  dl->PushClipRect(ImVec2(area.x, area.y - overhang), ImVec2(area.x + area.w, area.y + area.h), true);
  ImVec2 pen(left, top);
  ImVec2 caret_at = pen;
  const std::size_t caret_end = composition ? composition->second : caret;
  // The selection in the shown text (the composition, when there is one, comes after it).
  std::pair<std::size_t, std::size_t> selected{0, 0};
  if (const auto bytes = selected_bytes(ed); bytes && !composition) selected = *bytes;
  // Caret places are kept only for the draft's own text (not while composing).
  EditorLayout layout{area, line_h, {}};
  std::vector<std::pair<float, float>>* carets = composition ? nullptr : &layout.carets;
  const Palette& palette = editor_surface_palette(surface.dark, in_formula_bar);
  const ImU32 selection_fill = im_colour(palette.accent_soft);
  auto place = [&shown, &selected, carets, selection_fill](std::size_t from, std::size_t to) {
    return RunPlace{std::string_view(shown).substr(from, to - from), from, selected, carets, selection_fill};
  };
  // The rest of an AutoComplete suggestion, marked as selected text is.
  const std::string rest =
      ed.suggestion && ed.suggestion->size() > ed.text.size() ? ed.suggestion->substr(ed.text.size()) : std::string();
  // The draft in the faces its cell draws it in (the cell's font over the
  // cell, the interface font's in the bar), where the cell would draw it
  // so or the bar's font lacks one of its characters.
  const view::FontSpec face_font =
      cell_font != nullptr ? *cell_font : interface_face_spec(ImGui::GetFont(), ImGui::GetFontSize());
  const bool faced = draws_in_faces(shown + rest, face_font, cell_font == nullptr);
  // A draft in faces or read right to left is laid out whole, the
  // suggestion's rest reading on from its end (at its left, right to
  // left); the rest's places are not the draft's and are left out. A
  // formula reads as its cell would align right-to-left text.
  const bool laid_whole = faced || rtl_paragraph;
  if (laid_whole) {
    const EditorAlign laid_align = !rtl_paragraph ? align
                                   : in_formula_bar ? EditorAlign::Right
                                   : formula        ? editor_text_align(alignment, true, std::string_view())
                                                    : align;
    const std::string laid = shown + rest;
    std::vector<TextSection> laid_sections = sections;
    if (!rest.empty()) {
      laid_sections.push_back(
          TextSection{shown.size(), laid.size(), from_imgui_colour(im_colour(palette.accent_strong)), false});
    }
    const std::pair<std::size_t, std::size_t> laid_selected =
        rest.empty() ? selected : std::make_pair(shown.size(), laid.size());
    if (faced) {
      const ImFont* f = ImGui::GetFont();
      const float ascent = f->FontSize > 0 ? f->Ascent * ImGui::GetFontSize() / f->FontSize : line_h * 0.8f;
      pen = draw_faced_paragraph(dl, face_font, in_formula_bar ? "formulaBar" : "cellEditor", area.x + 4, right, top,
                                 line_h, ascent, laid_align, rtl_paragraph, rtl_paragraph ? wrap : multi_line, laid,
                                 laid_sections, laid_selected, caret_end, &caret_at, carets, selection_fill, text_colour);
      i18n::note_drawn(ui::as_is(laid, ui::AsIs::CellContent), i18n::DrawnFace{ImGui::GetFontSize(), face_font.family});
    } else {
      pen = draw_right_to_left_paragraph(dl, area.x + 4, right, top, line_h, laid_align, wrap, laid, laid_sections,
                                         laid_selected, caret_end, &caret_at, carets, selection_fill, text_colour);
    }
    const std::size_t rest_places = char_count(rest);
    if (carets != nullptr && carets->size() >= rest_places) carets->resize(carets->size() - rest_places);
  }
  for (const TextSection& s : laid_whole ? std::vector<TextSection>{} : sections) {
    if (s.start <= caret_end && caret_end < s.end) {
      caret_at = draw_run(dl, pen, left, right, line_h, place(s.start, caret_end), to_imgui_colour(s.colour),
                          s.underline, multi_line);
      pen = draw_run(dl, caret_at, left, right, line_h, place(caret_end, s.end), to_imgui_colour(s.colour),
                     s.underline, multi_line);
      continue;
    }
    pen = draw_run(dl, pen, left, right, line_h, place(s.start, s.end), to_imgui_colour(s.colour), s.underline,
                   multi_line);
    if (s.end == caret_end) caret_at = pen;
  }
  if (sections.empty() && !laid_whole) caret_at = pen;
  if (carets != nullptr) {
    if (!laid_whole) carets->emplace_back(pen.x, pen.y);  // a laid paragraph has placed its own
    layout.right_to_left = rtl_paragraph;
    // A caret stops only between character clusters.
    const std::vector<std::size_t> clusters = core::grapheme_cluster_starts(shown);
    for (std::size_t pos = 0;;) {
      layout.stops.push_back(std::binary_search(clusters.begin(), clusters.end(), pos));
      if (pos >= shown.size()) break;
      core::decode_utf8(shown, pos);
    }
    (in_formula_bar ? editing.bar_editor_layout : editing.cell_editor_layout) = std::move(layout);
  }
  // Left to right, the rest follows the text's end.
  if (!rest.empty() && !laid_whole) {
    const float w = text_width(rest);
    dl->AddRectFilled(ImVec2(pen.x, pen.y), ImVec2(pen.x + w, pen.y + line_h), im_colour(palette.accent_soft));
    ui::text_at(dl, pen.x, pen.y, im_colour(palette.accent_strong), ui::as_is(rest, ui::AsIs::CellContent));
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
      footer = hint_description(*doc->workbook, ed.sheet, hint->first, lang);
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
  float w = 220 * pt;
  for (const std::string& l : lines) w = std::max(w, text_width(l) + 2 * margin);
  if (footer) w = std::max(w, text_width(*footer) + 2 * margin);
  const float footer_h = footer ? line_h + 5 * pt : 0;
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
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ImVec2 at(x + margin, y + margin + line_h * static_cast<float>(i));
    const bool on = highlighted && *highlighted == i;
    if (on) dl->AddRectFilled(ImVec2(x + 1, at.y), ImVec2(x + w - 1, at.y + line_h), im_colour(p.accent_soft));
    if (i < rows) editing.completion_rows.push_back(Rect{x, at.y, w, line_h});
    const ImU32 ink = im_colour(on ? p.accent_strong : p.text);
    if (bold && i == 0) {
      // The signature in three runs, the current argument in the bold face.
      const std::string& l = lines[i];
      const std::string before = l.substr(0, bold->first);
      const std::string strong = l.substr(bold->first, bold->second - bold->first);
      const std::string after = l.substr(bold->second);
      ImFont* heavy = interface_family_font("ui-bold");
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
      continue;
    }
    ui::text_at(dl, at.x, at.y, ink, ui::as_is(lines[i], ui::AsIs::Function));
  }
  if (footer) {
    const float sep = y + margin + line_h * static_cast<float>(lines.size()) + 2 * pt;
    dl->AddLine(ImVec2(x + margin, sep), ImVec2(x + w - margin, sep), im_colour(p.separator), std::max(1.0f, pt));
    ui::text_at(dl, x + margin, sep + 3 * pt, im_colour(p.text_secondary), ui::as_is(*footer, ui::AsIs::Function));
  }
}

}  // namespace tabloom::gui
