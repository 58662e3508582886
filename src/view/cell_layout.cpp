// Cell text layout: the single-line way (shrink, "#" fill, repeat
// character, overflow, centring across, rotation) and the wrapped way.
#include "view/cell_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include <unicode/uchar.h>

#include "core/unicode.h"

namespace tabloom::view {

namespace {

using model::HAlign;
using model::VAlign;

constexpr std::uint32_t kLastColumn = 16383;
constexpr std::uint32_t kOverflowReach = 20;

bool is_right_to_left_class(UCharDirection d) { return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC; }

HAlign mirrored(HAlign a, bool rtl) {
  if (!rtl) return a;
  if (a == HAlign::Left) return HAlign::Right;
  if (a == HAlign::Right) return HAlign::Left;
  return a;
}

std::string repeated(std::string_view unit, std::size_t n) {
  std::string out;
  out.reserve(unit.size() * n);
  for (std::size_t i = 0; i < n; ++i) out.append(unit);
  return out;
}

bool on_char_boundary(std::string_view s, std::size_t at) {
  return at <= s.size() && (at == s.size() || (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80);
}

// Baseline origin of a run whose box top-left is `top_left`, turned by the
// screen angle `a` (y down, negative for rising text).
PointF baseline_of(PointF top_left, float a, float ascent) {
  return PointF{top_left.x - ascent * std::sin(a), top_left.y + ascent * std::cos(a)};
}

// Where the unrotated box's top-left goes so that the turned box sits in the
// rectangle by the alignment.
PointF rotated_text_origin(const RectF& r, float w, float h, float a, HAlign align, VAlign valign, float pad,
                           float indent) {
  const float c = std::cos(a);
  const float s = std::sin(a);
  const PointF corners[4] = {{0, 0}, {w * c, w * s}, {-h * s, h * c}, {w * c - h * s, w * s + h * c}};
  float minx = INFINITY, miny = INFINITY, maxx = -INFINITY, maxy = -INFINITY;
  for (const PointF& p : corners) {
    minx = std::min(minx, p.x);
    maxx = std::max(maxx, p.x);
    miny = std::min(miny, p.y);
    maxy = std::max(maxy, p.y);
  }
  const float bw = maxx - minx;
  const float bh = maxy - miny;
  float left = r.left + pad + indent;
  if (align == HAlign::Right) {
    left = r.right - pad - indent - bw;
  } else if (align == HAlign::Center || align == HAlign::CenterAcross || align == HAlign::Distributed) {
    left = (r.left + r.right) / 2.0f - bw / 2.0f;
  }
  float top = (r.top + r.bottom) / 2.0f - bh / 2.0f;
  if (valign == VAlign::Top) {
    top = r.top + pad;
  } else if (valign == VAlign::Bottom) {
    top = a < 0.0f ? r.bottom - pad - bh : r.top + pad;
  }
  return PointF{left - minx, top - miny};
}

// The line's runs from its pen start along the baseline, turned by the
// screen angle `a`: its pieces left to right, or, when the sheet is painted
// mirrored (which moves each run across on its own, keeping its height and
// angle), placed so that the mirror puts them back in order. A level line's
// pieces are simply placed right to left. A turned line's pieces are laid
// along the baseline in order, each moved across to its mirror image within
// the line's span, so that the mirror moves the line as one piece and it
// reads as it would unmirrored.
void place_line(std::vector<PlacedRun>& runs, const MeasuredLine& line, PointF origin, float a, bool mirrored_later) {
  if (line.runs.empty()) {
    runs.push_back(PlacedRun{line.text, origin, line.width});
    return;
  }
  const float cos_a = std::cos(a);
  const float sin_a = std::sin(a);
  float along = 0.0f;
  const auto put = [&](const LineRun& piece) {
    runs.push_back(PlacedRun{piece.text, PointF{origin.x + along * cos_a, origin.y + along * sin_a}, piece.width});
    along += piece.width;
  };
  if (mirrored_later && a == 0.0f) {
    for (auto it = line.runs.rbegin(); it != line.runs.rend(); ++it) put(*it);
    return;
  }
  const std::size_t first = runs.size();
  for (const LineRun& piece : line.runs) put(piece);
  if (!mirrored_later) return;
  // The span across of a run from `x`, `width` long along the baseline.
  const auto span = [cos_a](float x, float width) {
    const float end = x + width * cos_a;
    return std::pair<float, float>{std::min(x, end), std::max(x, end)};
  };
  const auto [line_left, line_right] = span(origin.x, along);
  for (std::size_t i = first; i < runs.size(); ++i) {
    const auto [left, right] = span(runs[i].origin.x, runs[i].width);
    runs[i].origin.x += (line_left + line_right - right) - left;
  }
}

}  // namespace

FontSpec cell_font(const model::Font& font, float zoom) {
  FontSpec f;
  f.family = font.name.empty() ? std::string("Calibri") : font.name;
  f.size = font.size * 96.0f / 72.0f * zoom;
  f.bold = font.bold;
  f.italic = font.italic;
  return f;
}

bool cell_wraps_text(const model::Alignment& align) {
  const bool stacked = align.rotation == 255;
  const bool rotated = align.rotation != 0 && !stacked;
  return !rotated && !stacked && (align.wrap || align.h == HAlign::Justify);
}

float cell_wrap_width(const RectF& cell, float button_width, const model::Alignment& align, float zoom) {
  const float text_right = std::max(cell.right - button_width, cell.left);
  const float pad = kCellTextPadding * zoom;
  const float indent = static_cast<float>(align.indent) * 9.0f * zoom;
  return std::max(text_right - cell.left - 2.0f * pad - indent, 4.0f);
}

bool text_is_right_to_left(std::optional<model::ReadingOrder> order, bool sheet_rtl, std::string_view text) {
  if (order == model::ReadingOrder::LeftToRight) return false;
  if (order == model::ReadingOrder::RightToLeft) return true;
  std::size_t i = 0;
  char32_t first = 0;
  while (i < text.size()) {
    const char32_t c = core::decode_utf8(text, i);
    if (!core::is_white_space(c)) {
      first = c;
      break;
    }
  }
  if (first == 0) return sheet_rtl;
  const UCharDirection d = u_charDirection(static_cast<UChar32>(first));
  if (is_right_to_left_class(d)) return true;
  if (d == U_ARABIC_NUMBER || d == U_EUROPEAN_NUMBER) {
    // A number first: the text's letters, of either direction, make it
    // read left to right; without any the sheet decides.
    for (std::size_t k = 0; k < text.size();) {
      const UCharDirection e = u_charDirection(static_cast<UChar32>(core::decode_utf8(text, k)));
      if (is_right_to_left_class(e) || e == U_LEFT_TO_RIGHT) return false;
    }
    return sheet_rtl;
  }
  return false;
}

CellTextLayout layout_cell_text(const CellTextInput& in, const ViewportGeometry& vp, const RowNeighbours* nb,
                                const TextMeasure& measure, LayoutCache& cache) {
  CellTextLayout out;
  out.font = in.font;
  out.color = in.display.color.value_or(in.color);
  if (in.display.text.empty()) return out;
  const float zoom = vp.zoom();
  const RectF& r = in.rect;
  const float button = in.button_width;
  const RectF text_rect{r.left, r.top, std::max(r.right - button, r.left), r.bottom};
  const float text_right = text_rect.right;
  const float text_start = r.left + in.icon_inset;
  const float available = text_right - text_start;
  const float pad = kCellTextPadding * zoom;
  const float indent = static_cast<float>(in.align.indent) * 9.0f * zoom;
  const std::int16_t rotation = in.align.rotation;
  const bool stacked = rotation == 255;
  const bool rotated = rotation != 0 && !stacked;
  const float digit_width = std::max(measure.advance("0", in.font), 1.0f);

  // One direction for the whole text: every line is ordered in it, and a
  // General text aligns by it.
  const bool rtl_text = text_is_right_to_left(in.align.reading_order, in.sheet_right_to_left, in.display.text);
  const TextDirection direction = rtl_text ? TextDirection::RightToLeft : TextDirection::LeftToRight;
  // Whether the painter mirrors the layout about the view afterwards (the
  // screen's right-to-left sheets; printed pages are not mirrored).
  const bool mirrored_later = vp.spec().right_to_left;
  HAlign align = mirrored(in.align.h, in.sheet_right_to_left);
  if (in.align.h == HAlign::General) {
    if (in.value_class == ValueClass::Number) {
      align = HAlign::Right;
    } else if (in.value_class == ValueClass::BoolOrError) {
      align = HAlign::Center;
    } else {
      align = in.display.numeric || rtl_text ? HAlign::Right : HAlign::Left;
    }
  }
  const VAlign valign = in.align.v;
  const RectF pclip = text_rect;
  out.halign = align;
  out.valign = valign;

  // Wrapped text, and stacked text (one character a line, centred).
  if (!rotated && (stacked || in.align.wrap || in.align.h == HAlign::Justify)) {
    std::string source = in.display.text;
    if (stacked) {
      // At most 500 characters are stacked, so a long text costs no more
      // than a cell can show.
      std::string one_per_line;
      std::size_t count = 0;
      for (std::size_t i = 0; i < source.size() && count < 500; ++count) {
        const std::size_t at = i;
        const char32_t c = core::decode_utf8(source, i);
        if (c == '\n') continue;
        if (!one_per_line.empty()) one_per_line.push_back('\n');
        one_per_line.append(source, at, i - at);
      }
      source = std::move(one_per_line);
      if (in.align.h == HAlign::General) align = HAlign::Center;
      out.halign = align;
    }
    const float wrap = stacked ? 0.0f : cell_wrap_width(r, button, in.align, zoom);
    const MeasuredText& m = cache.get(source, in.font, wrap, measure, stacked ? TextDirection::Unordered : direction);
    float x = text_start + pad + indent;
    if (align == HAlign::Right) {
      x = text_right - pad;
    } else if (align == HAlign::Center || align == HAlign::CenterAcross) {
      x = (r.left + text_right) / 2.0f;
    }
    const float height = m.height();
    const float t = r.top + 1.5f * zoom;
    const float b = std::max(r.bottom - height - 1.5f * zoom, t);
    const float y = valign == VAlign::Top ? t : valign == VAlign::Bottom ? b : (t + b) / 2.0f;
    out.clip = pclip;
    const float lh = m.metrics.line_height;
    if (valign == VAlign::Top) {
      // Only whole lines show under a top-aligned wrapped text.
      std::size_t fit = 0;
      while (fit < m.lines.size() && y + lh * static_cast<float>(fit + 1) <= text_rect.bottom + 0.01f) ++fit;
      out.clip.bottom = std::max(y + lh * static_cast<float>(fit), out.clip.top);
      if (fit == 0) return out;
    }
    for (std::size_t i = 0; i < m.lines.size(); ++i) {
      const MeasuredLine& line = m.lines[i];
      float lx = x;
      if (align == HAlign::Right) {
        lx = x - line.width;
      } else if (align == HAlign::Center || align == HAlign::CenterAcross) {
        lx = x - line.width / 2.0f;
      }
      place_line(out.runs, line, PointF{lx, y + lh * static_cast<float>(i) + m.metrics.ascent}, 0.0f, mirrored_later);
    }
    return out;
  }

  // Single line: the first line only.
  std::string text = in.display.text.substr(0, in.display.text.find('\n'));
  FontSpec font = in.font;
  if (in.align.shrink && !rotated && in.align.h != HAlign::Fill && !in.display.repeat_char) {
    const float a = std::max(available - 2.0f * pad - indent, 1.0f);
    const float w = measure.advance(text, font);
    if (std::isfinite(w) && w > a) {
      font.size = std::max(a * font.size / w * 0.97f, 1.0f);
      out.shrunk = true;
    }
  }
  out.font = font;
  const MeasuredText* m = &cache.get(text, font, 0.0f, measure, direction);
  float text_width = m->width;
  const bool numeric = in.display.numeric || in.value_class == ValueClass::Number;
  if (!out.shrunk && numeric && text_width > available - 2.0f * pad && in.align.h != HAlign::Fill) {
    const float n = std::floor((available - 2.0f * pad) / digit_width);
    text = repeated("#", static_cast<std::size_t>(std::clamp(std::isfinite(n) ? n : 1.0f, 1.0f, 4096.0f)));
    m = &cache.get(text, font, 0.0f, measure);
    text_width = m->width;
    out.hash_filled = true;
  } else if (in.display.repeat_char && in.display.repeat_at <= text.size() &&
             on_char_boundary(text, in.display.repeat_at)) {
    std::string unit;
    core::append_utf8(unit, *in.display.repeat_char);
    const float c = std::max(measure.advance(unit, font), 1.0f);
    const float k = std::floor((available - 2.0f * pad - text_width) / c);
    if (k >= 1.0f && std::isfinite(k)) {
      text.insert(in.display.repeat_at, repeated(unit, static_cast<std::size_t>(std::min(k, 4096.0f))));
      m = &cache.get(text, font, 0.0f, measure, direction);
      text_width = m->width;
    }
  }

  // Centre across: the run of free cells to the right whose style centres across.
  std::uint32_t end = in.column;
  if (align == HAlign::CenterAcross && !rotated && !in.merged && nb != nullptr) {
    const std::uint32_t limit = in.column_last + kOverflowReach;
    while (end < limit && end + 1 <= kLastColumn && nb->is_free(end + 1) && nb->centers_across(end + 1)) ++end;
  }

  // Overflow into free neighbours.
  const bool may_overflow = !numeric && std::abs(rotation) != 90 && !stacked &&
                            text_width > (text_right - r.left) - 2.0f * pad;
  RectF clip = text_rect;
  if (button == 0.0f && (may_overflow || end > in.column) && !in.merged) {
    float right_edge = end > in.column ? vp.column_left(end + 1).pos : text_right;
    if (may_overflow && nb != nullptr &&
        (align == HAlign::Left || align == HAlign::Center || align == HAlign::Justify)) {
      for (std::uint32_t c = in.column + 1; text_width + 2.0f * pad > right_edge - r.left; ++c) {
        if (c > kLastColumn || c > in.column_last + kOverflowReach || !nb->is_free(c)) break;
        right_edge = vp.column_left(c + 1).pos;
      }
    }
    float left_edge = r.left;
    if (may_overflow && nb != nullptr && (align == HAlign::Center || align == HAlign::Right)) {
      for (std::uint32_t c = in.column; text_width + 2.0f * pad > text_right - left_edge;) {
        if (c == 0 || !nb->is_free(c - 1) || in.column_first >= c + kOverflowReach) break;
        --c;
        left_edge = vp.column_left(c).pos;
      }
    }
    clip.left = left_edge;
    clip.right = right_edge;
    if (!in.has_fill) {
      if (left_edge + 1.0f < r.left + 1.0f)
        out.covers.push_back(RectF{left_edge + 1.0f, r.top + 0.5f, r.left + 1.0f, r.bottom - 1.0f});
      if (text_right - 1.0f < right_edge - 1.0f)
        out.covers.push_back(RectF{text_right - 1.0f, r.top + 0.5f, right_edge - 1.0f, r.bottom - 1.0f});
    }
  }
  out.clip = clip;

  float x = text_start + pad + indent;
  if (align == HAlign::Center || align == HAlign::Distributed) {
    x = (r.left + text_right) / 2.0f - text_width / 2.0f;
  } else if (align == HAlign::Right) {
    x = text_right - pad - text_width - indent;
  } else if (align == HAlign::CenterAcross) {
    x = (clip.left + clip.right) / 2.0f - text_width / 2.0f;
  }
  const float height = m->metrics.line_height;
  const float t = r.top - zoom;
  const float b = std::max(r.bottom - height - 0.5f * zoom, t);
  const float y = valign == VAlign::Top ? t : valign == VAlign::Bottom ? b : (t + b) / 2.0f;

  if (!rotated) {
    place_line(out.runs, m->lines.front(), PointF{x, y + m->metrics.ascent}, 0.0f, mirrored_later);
  } else {
    const float a = -static_cast<float>(rotation) * std::numbers::pi_v<float> / 180.0f;
    out.angle = -a;
    if (in.align.wrap && std::abs(rotation) == 90) {
      // Upright text wraps to the cell's height.
      const MeasuredText& w =
          cache.get(in.display.text, font, std::max(r.height() - 2.0f * pad, 4.0f), measure, direction);
      const PointF o = rotated_text_origin(text_rect, w.width, w.height(), a, align, valign, pad, indent);
      const float lh = w.metrics.line_height;
      for (std::size_t i = 0; i < w.lines.size(); ++i) {
        const float down = lh * static_cast<float>(i);
        const PointF tl{o.x - down * std::sin(a), o.y + down * std::cos(a)};
        place_line(out.runs, w.lines[i], baseline_of(tl, a, w.metrics.ascent), a, mirrored_later);
      }
    } else {
      const PointF o = rotated_text_origin(text_rect, text_width, height, a, align, valign, pad, indent);
      place_line(out.runs, m->lines.front(), baseline_of(o, a, m->metrics.ascent), a, mirrored_later);
    }
  }

  // Underline and strike-through, unrotated at the text's place.
  const float underline_y = y + height * 0.82f + 1.0f;
  if (in.underline != model::Underline::None) {
    out.rules.push_back({PointF{x, underline_y}, PointF{x + text_width, underline_y}});
    if (in.underline == model::Underline::Double || in.underline == model::Underline::DoubleAccounting)
      out.rules.push_back({PointF{x, underline_y + 3.0f}, PointF{x + text_width, underline_y + 3.0f}});
  }
  if (in.strike) {
    const float sy = y + height * 0.55f;
    out.rules.push_back({PointF{x, sy}, PointF{x + text_width, sy}});
  }
  return out;
}

void paint_cell_text(Painter& painter, const CellTextLayout& layout, Rgba background) {
  for (const RectF& c : layout.covers) painter.fill_rect(c, background);
  if (layout.runs.empty()) return;
  // Cut against the layout's box by the back-end and here, never by a clip
  // of its own: a screen's worth of cells stays a few draw calls.
  for (const PlacedRun& run : layout.runs)
    painter.draw_text_in(
        TextRun{run.text, layout.font, run.origin, layout.angle, run.width, layout.color, layout.halign, layout.valign},
        layout.clip);
  const RectF& box = layout.clip;
  for (const auto& [a, b] : layout.rules) {
    // The rules are level lines under or through the text.
    if (a.y + 0.5f <= box.top || a.y - 0.5f >= box.bottom) continue;
    const float left = std::max(std::min(a.x, b.x), box.left);
    const float right = std::min(std::max(a.x, b.x), box.right);
    if (left < right) painter.line(PointF{left, a.y}, PointF{right, b.y}, Stroke{1.0f, layout.color});
  }
}

}  // namespace tabloom::view
