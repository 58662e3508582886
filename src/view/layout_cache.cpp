// Line breaking and the two-generation layout cache.
#include "view/layout_cache.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "core/unicode.h"

namespace tabloom::view {

namespace {

// Bytes of the (possibly malformed) UTF-8 character at i, at least one.
std::size_t utf8_length_at(std::string_view s, std::size_t i) {
  std::size_t next = i;
  core::decode_utf8(s, next);
  return std::max<std::size_t>(next - i, 1);
}

void add_line(MeasuredText& out, std::string_view text, const FontSpec& font, const TextMeasure& measure) {
  const float w = measure.advance(text, font);
  out.lines.push_back(MeasuredLine{std::string(text), w});
  out.width = std::max(out.width, w);
}

// Greedy breaking of one paragraph. Every step either ends a line or moves
// forward, so the loop ends after at most one pass per character.
void wrap_paragraph(MeasuredText& out, std::string_view para, const FontSpec& font, float width,
                    const TextMeasure& measure) {
  while (!para.empty()) {
    if (measure.advance(para, font) <= width) {
      add_line(out, para, font, measure);
      return;
    }
    // The longest prefix ending before a space that fits.
    std::size_t cut = std::string_view::npos;
    for (std::size_t sp = para.find(' '); sp != std::string_view::npos; sp = para.find(' ', sp + 1)) {
      if (measure.advance(para.substr(0, sp), font) > width) break;
      cut = sp;
    }
    std::size_t next = 0;
    if (cut != std::string_view::npos && cut > 0) {
      next = cut + 1;
    } else {
      // No space fits: as many characters as fit, at least one.
      std::size_t end = utf8_length_at(para, 0);
      while (end < para.size()) {
        const std::size_t step = utf8_length_at(para, end);
        if (para[end] == ' ' || measure.advance(para.substr(0, end + step), font) > width) break;
        end += step;
      }
      cut = end;
      next = end;
    }
    add_line(out, para.substr(0, cut), font, measure);
    para.remove_prefix(next);
    while (!para.empty() && para.front() == ' ') para.remove_prefix(1);
  }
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

}  // namespace tabloom::view
