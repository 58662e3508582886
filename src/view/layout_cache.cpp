// Line breaking and the two-generation layout cache.
#include "view/layout_cache.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include "core/unicode.h"
#include "core/value.h"
#include "view/internal/utf16_text.h"
#include "view/line_breaks.h"

namespace tabloom::view {

namespace {

// A line of the measured text `whole`, `text` being a view into it.
void add_line(MeasuredText& out, std::string_view whole, std::string_view text, const FontSpec& font,
              const TextMeasure& measure) {
  const float w = measure.advance(text, font);
  MeasuredLine line;
  line.text = std::string(text);
  line.width = w;
  line.begin = static_cast<std::size_t>(text.data() - whole.data());
  line.end = line.begin + text.size();
  out.lines.push_back(std::move(line));
  out.width = std::max(out.width, w);
}

// What the East Asian rules keep from a line's edges: closing brackets and
// punctuation, "、", "。", "!", small kana and "ー" never start a line (the
// strict classes), an opening bracket never ends one.
bool never_starts_line(char32_t c) {
  switch (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK)) {
    case U_LB_CLOSE_PUNCTUATION:
    case U_LB_CLOSE_PARENTHESIS:
    case U_LB_EXCLAMATION:
    case U_LB_INFIX_NUMERIC:
    case U_LB_NONSTARTER:
    case U_LB_CONDITIONAL_JAPANESE_STARTER:
      return true;
    default:
      return false;
  }
}
bool never_ends_line(char32_t c) {
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK) == U_LB_OPEN_PUNCTUATION;
}

// Whether the word may be split before its cluster `at` (0 < at < count):
// the cluster after the split may start a line and the one before may end one.
bool may_split_before(std::string_view word, const std::vector<std::size_t>& clusters, std::size_t at) {
  std::size_t i = clusters[at];
  if (never_starts_line(core::decode_utf8(word, i))) return false;
  i = clusters[at - 1];
  return !never_ends_line(core::decode_utf8(word, i));
}

// Breaks a word wider than the line between its character clusters (a
// letter keeps its marks, an emoji sequence stays whole): as many as fit on
// each line, at least one. A split that would start a line with a
// character that may not start one, or end it with one that may not end
// one, moves back a cluster at a time, as word processors do; where the
// rules allow no split on the line at all (ショッ one or two kana wide),
// it is split where the line is full all the same, so no line runs past
// its end to be cut off by the cell's edge. The measured prefixes never
// pass one line, so the cost follows the word's length.
std::string_view break_long_word(MeasuredText& out, std::string_view whole, std::string_view word, const FontSpec& font,
                                 float width, const TextMeasure& measure) {
  const std::vector<std::size_t> clusters = core::grapheme_cluster_starts(word);
  std::size_t first = 0;  // the cluster the open line starts with
  while (first + 1 < clusters.size()) {
    const std::size_t begin = clusters[first];
    std::size_t last = first + 1;  // one past the clusters taken
    while (last + 1 < clusters.size() &&
           !(measure.advance(word.substr(begin, clusters[last + 1] - begin), font) > width)) {
      ++last;
    }
    if (last + 1 == clusters.size()) return word.substr(begin);  // the rest fits: it starts the next line
    // The split moves back to the nearest cluster the rules allow; where
    // none is, it stays where the line is full.
    std::size_t split = last;
    while (split > first + 1 && !may_split_before(word, clusters, split)) --split;
    if (may_split_before(word, clusters, split)) last = split;
    add_line(out, whole, word.substr(begin, clusters[last] - begin), font, measure);
    first = last;
  }
  return word.substr(word.size());
}

// Where a line may end in the paragraph, as byte offsets after each
// breakable piece (Unicode line breaking: spaces, after a hyphen, between
// ideographs but never before closing punctuation such as "、" nor after an
// opening bracket; never inside a Korean word), the paragraph's end last.
// Breaking is strict, as Japanese text is set: a small kana (ゃ, ッ) or the
// prolonged sound mark "ー" never starts a line.
std::vector<std::size_t> line_break_offsets(std::string_view para) {
  const Utf16Text utf16 = utf16_text(para);
  const std::u16string& units = utf16.units;
  const std::vector<std::size_t>& offsets = utf16.offsets;
  std::vector<std::size_t> out;
  UErrorCode status = U_ZERO_ERROR;
  UBreakIterator* it = ubrk_open(UBRK_LINE, "@lb=strict", reinterpret_cast<const UChar*>(units.data()),
                                 static_cast<int32_t>(units.size()), &status);
  if (U_SUCCESS(status)) {
    for (int32_t b = ubrk_next(it); b != UBRK_DONE; b = ubrk_next(it)) {
      if (b <= 0 || static_cast<std::size_t>(b) >= offsets.size()) continue;
      const std::size_t at = offsets[static_cast<std::size_t>(b)];
      if (!inside_korean_word(para, at)) out.push_back(at);
    }
  }
  if (it != nullptr) ubrk_close(it);
  if (out.empty() || out.back() != para.size()) out.push_back(para.size());
  return out;
}

// The piece without the spaces after it (which hang past a line's end).
std::size_t trimmed_end(std::string_view para, std::size_t begin, std::size_t end) {
  while (end > begin && para[end - 1] == ' ') --end;
  return end;
}

// Greedy breaking of one paragraph at its line break opportunities. Pieces
// are measured one at a time and their widths added, so a long paragraph
// costs one measure per piece, not one per line of the whole rest; each
// finished line is measured again whole for its exact width. Spaces before
// a line's first piece and after its last are not part of it.
void wrap_paragraph(MeasuredText& out, std::string_view whole, std::string_view para, const FontSpec& font,
                    float width, const TextMeasure& measure) {
  const float space = measure.advance(" ", font);
  // The width of the spaces after a piece: one space's each.
  const auto spaces = [space](std::size_t count) { return space * static_cast<float>(count); };
  std::size_t line_start = std::string_view::npos;  // start of the open line
  std::size_t line_end = 0;                         // its end, without trailing spaces
  float x = 0.0f;                                   // its width up to the end of its last piece's spaces
  std::size_t begin = 0;
  for (const std::size_t next : line_break_offsets(para)) {
    std::size_t i = begin;
    begin = next;
    if (line_start == std::string_view::npos) {
      while (i < next && para[i] == ' ') ++i;  // a line starts at its first piece
    }
    const std::size_t j = trimmed_end(para, i, next);
    if (j == i) {
      if (line_start != std::string_view::npos) x += spaces(next - i);
      continue;
    }
    const float w = measure.advance(para.substr(i, j - i), font);
    if (line_start != std::string_view::npos && x + w <= width) {
      line_end = j;
      x += w + spaces(next - j);
      continue;
    }
    if (line_start != std::string_view::npos) {
      add_line(out, whole, para.substr(line_start, line_end - line_start), font, measure);
      while (i < j && para[i] == ' ') ++i;
    }
    line_start = i;
    line_end = j;
    x = w;
    if (w > width) {
      // The piece's last part stays open: the next piece may join it.
      const std::string_view rest = break_long_word(out, whole, para.substr(i, j - i), font, width, measure);
      line_start = j - rest.size();
      x = measure.advance(rest, font);
    }
    x += spaces(next - j);
  }
  if (line_start != std::string_view::npos) {
    add_line(out, whole, para.substr(line_start, line_end - line_start), font, measure);
  }
}

bool strongly_right_to_left(char32_t c) {
  const UCharDirection d = u_charDirection(static_cast<UChar32>(c));
  return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
}

// An embedding, override or isolate: a text that holds one is ordered line
// by line by the painter, which honours it.
bool is_explicit_bidi_control(char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

// A piece of a line as the painter is to draw it: as it stands, or, when it
// reads right to left without a letter that would tell the painter so,
// reversed cluster by cluster with each cluster's first character mirrored
// ("(" for ")").
std::string drawn_piece(std::string_view piece, bool rtl) {
  bool strong = false;
  for (std::size_t at = 0; at < piece.size() && !strong;) strong = strongly_right_to_left(core::decode_utf8(piece, at));
  if (!rtl || strong) return std::string(piece);
  std::string out;
  out.reserve(piece.size());
  const std::vector<std::size_t> clusters = core::grapheme_cluster_starts(piece);
  for (std::size_t k = clusters.size() - 1; k > 0; --k) {
    const std::string_view cluster = piece.substr(clusters[k - 1], clusters[k] - clusters[k - 1]);
    std::size_t at = 0;
    core::append_utf8(out, static_cast<char32_t>(u_charMirror(static_cast<UChar32>(core::decode_utf8(cluster, at)))));
    out.append(cluster.substr(at));
  }
  return out;
}

// Orders the lines [first, end) of `out`, broken from the paragraph that
// starts at byte `at` of the measured text, from its bidirectional levels
// resolved over the whole paragraph (each line's trailing spaces already
// left out): a line of mixed directions gets its pieces left to right, a
// line of one its direction.
void order_lines(MeasuredText& out, std::size_t first, std::size_t at, std::string_view para, bool rtl,
                 const FontSpec& font, const TextMeasure& measure) {
  bool turns = rtl;
  for (std::size_t pos = 0; pos < para.size();) {
    if (static_cast<unsigned char>(para[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const char32_t c = core::decode_utf8(para, pos);
    if (is_explicit_bidi_control(c)) return;
    turns = turns || strongly_right_to_left(c);
  }
  // A left-to-right paragraph of no right-to-left letter reads left to right throughout.
  for (std::size_t i = first; !turns && i < out.lines.size(); ++i) out.lines[i].ordered = true;
  if (!turns) return;
  const Utf16Text utf16 = utf16_text(para);
  const std::vector<std::size_t>& offsets = utf16.offsets;
  const auto unit_at = [&offsets](std::size_t byte) {
    return static_cast<int32_t>(std::lower_bound(offsets.begin(), offsets.end(), byte) - offsets.begin());
  };
  UErrorCode status = U_ZERO_ERROR;
  const auto length = static_cast<int32_t>(utf16.units.size());
  UBiDi* bidi = ubidi_openSized(length, 0, &status);
  UBiDi* line_bidi = ubidi_openSized(length, 0, &status);
  if (U_SUCCESS(status)) {
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(utf16.units.data()), length, rtl ? 1 : 0, nullptr, &status);
  }
  for (std::size_t i = first; U_SUCCESS(status) && i < out.lines.size(); ++i) {
    MeasuredLine& line = out.lines[i];
    if (line.text.empty() || line.begin < at || line.end > at + para.size()) continue;
    const std::size_t begin = line.begin - at;
    const std::size_t end = line.end - at;
    ubidi_setLine(bidi, unit_at(begin), unit_at(end), line_bidi, &status);
    const int32_t count = U_SUCCESS(status) ? ubidi_countRuns(line_bidi, &status) : 0;
    std::vector<LineRun> runs;
    for (int32_t k = 0; U_SUCCESS(status) && k < count; ++k) {
      int32_t start = 0;
      int32_t size = 0;
      const bool piece_rtl = ubidi_getVisualRun(line_bidi, k, &start, &size) == UBIDI_RTL;
      const int32_t line_start = unit_at(begin);
      const std::size_t from = offsets[static_cast<std::size_t>(line_start + start)];
      const std::size_t to = offsets[static_cast<std::size_t>(line_start + start + size)];
      std::string text = drawn_piece(para.substr(from, to - from), piece_rtl);
      if (!text.empty()) runs.push_back(LineRun{std::move(text), 0.0f, at + from, at + to, piece_rtl});
    }
    if (!U_SUCCESS(status)) break;
    line.ordered = true;
    if (runs.size() == 1 && runs.front().text == line.text) {
      line.right_to_left = runs.front().right_to_left;
      continue;
    }
    line.width = 0.0f;
    for (LineRun& run : runs) {
      run.width = measure.advance(run.text, font);
      line.width += run.width;
    }
    line.runs = std::move(runs);
  }
  if (line_bidi != nullptr) ubidi_close(line_bidi);
  if (bidi != nullptr) ubidi_close(bidi);
  out.width = 0.0f;
  for (const MeasuredLine& line : out.lines) out.width = std::max(out.width, line.width);
}

}  // namespace

namespace {

// Whether the character is written as part of a word: a letter, a mark on
// one or a digit, not a space or punctuation.
bool is_word_character(UChar32 c) { return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0; }

bool is_hangul(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  return uscript_getScript(c, &status) == USCRIPT_HANGUL && U_SUCCESS(status);
}

}  // namespace

bool inside_korean_word(std::string_view para, std::size_t at) {
  if (at == 0 || at >= para.size()) return false;
  std::size_t before = at - 1;
  while (before > 0 && (static_cast<unsigned char>(para[before]) & 0xC0) == 0x80) --before;
  const auto left = static_cast<UChar32>(core::decode_utf8(para, before));
  std::size_t after = at;
  const auto right = static_cast<UChar32>(core::decode_utf8(para, after));
  return is_word_character(left) && is_word_character(right) && (is_hangul(left) || is_hangul(right));
}


MeasuredText measure_text(std::string_view text, const FontSpec& font, float wrap_width, const TextMeasure& measure,
                          TextDirection direction) {
  MeasuredText out;
  out.metrics = measure.metrics(font);
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
    const std::size_t first_line = out.lines.size();
    if (wrap_width > 0.0f && !para.empty()) {
      wrap_paragraph(out, text, para, font, wrap_width, measure);
    } else {
      add_line(out, text, para, font, measure);
    }
    if (direction != TextDirection::Unordered) {
      order_lines(out, first_line, start, para, direction == TextDirection::RightToLeft, font, measure);
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

std::size_t LayoutCache::KeyHash::operator()(const Key& k) const {
  std::size_t h = std::hash<std::string>{}(k.text);
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(std::hash<std::string>{}(k.font.family));
  mix(std::hash<float>{}(k.font.size));
  mix(static_cast<std::size_t>(k.font.bold) * 2 + static_cast<std::size_t>(k.font.italic));
  mix(std::hash<float>{}(k.wrap_width));
  mix(static_cast<std::size_t>(k.direction));
  return h;
}

const MeasuredText& LayoutCache::get(std::string_view text, const FontSpec& font, float wrap_width,
                                     const TextMeasure& measure, TextDirection direction) {
  Key key{std::string(text), font, wrap_width > 0.0f ? wrap_width : 0.0f, direction};
  if (auto it = current_.find(key); it != current_.end()) return it->second;
  if (auto it = previous_.find(key); it != previous_.end()) {
    MeasuredText value = std::move(it->second);
    previous_.erase(it);
    if (current_.size() >= capacity_ / 2) previous_ = std::exchange(current_, Map{});
    return current_.emplace(std::move(key), std::move(value)).first->second;
  }
  ++misses_;
  if (current_.size() >= capacity_ / 2) previous_ = std::exchange(current_, Map{});
  MeasuredText value = measure_text(text, font, wrap_width, measure, direction);
  return current_.emplace(std::move(key), std::move(value)).first->second;
}

std::size_t LayoutCache::DisplayKeyHash::operator()(const DisplayKey& k) const {
  return std::hash<std::string>{}(k.code) ^ (std::hash<std::uint64_t>{}(k.bits) * 0x9e3779b97f4a7c15ull) ^ k.options;
}

const CellDisplay& LayoutCache::number_display(double number, std::string_view format_code,
                                               const DisplayOptions& options) {
  DisplayKey key{std::bit_cast<std::uint64_t>(number), std::string(format_code),
                 static_cast<std::uint32_t>(options.show_zeros) | (static_cast<std::uint32_t>(options.date_system) << 1) |
                     (static_cast<std::uint32_t>(options.region) << 8)};
  if (auto it = displays_.find(key); it != displays_.end()) return it->second;
  CellDisplay value;
  if (auto it = previous_displays_.find(key); it != previous_displays_.end()) {
    value = std::move(it->second);
    previous_displays_.erase(it);
  } else {
    ++display_misses_;
    DisplayOptions plain = options;
    plain.show_formulas = false;
    value = cell_display_text(core::Value::number(number), format_code, nullptr, plain, 0.0f, 1.0f);
  }
  if (displays_.size() >= capacity_ / 2) previous_displays_ = std::exchange(displays_, DisplayMap{});
  return displays_.emplace(std::move(key), std::move(value)).first->second;
}

}  // namespace tabloom::view
