// Line breaking and the two-generation layout cache.
#include "view/layout_cache.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <unicode/ubrk.h>

#include "core/unicode.h"
#include "core/value.h"
#include "view/internal/utf16_text.h"

namespace tabloom::view {

namespace {

void add_line(MeasuredText& out, std::string_view text, const FontSpec& font, const TextMeasure& measure) {
  const float w = measure.advance(text, font);
  out.lines.push_back(MeasuredLine{std::string(text), w});
  out.width = std::max(out.width, w);
}

// Breaks a word wider than the line between its character clusters (a
// letter keeps its marks): as many as fit on each line, at least one. The
// measured prefixes never pass one line, so the cost follows the word's
// length.
std::string_view break_long_word(MeasuredText& out, std::string_view word, const FontSpec& font, float width,
                                 const TextMeasure& measure) {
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
    add_line(out, word.substr(begin, clusters[last] - begin), font, measure);
    first = last;
  }
  return word.substr(word.size());
}

// Where a line may end in the paragraph, as byte offsets after each
// breakable piece (Unicode line breaking: spaces, after a hyphen, between
// ideographs but never before closing punctuation such as "、" nor after an
// opening bracket), the paragraph's end last. Breaking is strict, as
// Japanese text is set: a small kana (ゃ, ッ) or the prolonged sound mark
// "ー" never starts a line.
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
      if (b > 0 && static_cast<std::size_t>(b) < offsets.size()) out.push_back(offsets[static_cast<std::size_t>(b)]);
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
void wrap_paragraph(MeasuredText& out, std::string_view para, const FontSpec& font, float width,
                    const TextMeasure& measure) {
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
      add_line(out, para.substr(line_start, line_end - line_start), font, measure);
      while (i < j && para[i] == ' ') ++i;
    }
    line_start = i;
    line_end = j;
    x = w;
    if (w > width) {
      // The piece's last part stays open: the next piece may join it.
      const std::string_view rest = break_long_word(out, para.substr(i, j - i), font, width, measure);
      line_start = j - rest.size();
      x = measure.advance(rest, font);
    }
    x += spaces(next - j);
  }
  if (line_start != std::string_view::npos) add_line(out, para.substr(line_start, line_end - line_start), font, measure);
}

}  // namespace

MeasuredText measure_text(std::string_view text, const FontSpec& font, float wrap_width, const TextMeasure& measure) {
  MeasuredText out;
  out.metrics = measure.metrics(font);
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
    if (wrap_width > 0.0f && !para.empty()) {
      wrap_paragraph(out, para, font, wrap_width, measure);
    } else {
      add_line(out, para, font, measure);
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
  return h;
}

const MeasuredText& LayoutCache::get(std::string_view text, const FontSpec& font, float wrap_width,
                                     const TextMeasure& measure) {
  Key key{std::string(text), font, wrap_width > 0.0f ? wrap_width : 0.0f};
  if (auto it = current_.find(key); it != current_.end()) return it->second;
  if (auto it = previous_.find(key); it != previous_.end()) {
    MeasuredText value = std::move(it->second);
    previous_.erase(it);
    if (current_.size() >= capacity_ / 2) previous_ = std::exchange(current_, Map{});
    return current_.emplace(std::move(key), std::move(value)).first->second;
  }
  ++misses_;
  if (current_.size() >= capacity_ / 2) previous_ = std::exchange(current_, Map{});
  MeasuredText value = measure_text(text, font, wrap_width, measure);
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
