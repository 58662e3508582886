// Scales, ticks and the axis frame.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "chart/axis/internal/axis.h"

namespace tabloom::chart {

namespace {

// Upper bound on the category texts that widest_category measures, so the cost stays flat on very
// long axes. A wider text past it does not widen the margin or thin the labels; fit_text deals
// with it when it is drawn.
constexpr std::size_t kMeasuredAxisTexts = 2000;

// Turns NaN and infinities into 0 and bounds the rest to 1e300, so the differences and padding in
// nice_axis_scale cannot overflow a double.
double safe_input(double v) { return std::isfinite(v) ? std::clamp(v, -1e300, 1e300) : 0.0; }

std::vector<std::string> tick_texts(const std::vector<std::pair<double, std::string>>& labels) {
  std::vector<std::string> out;
  out.reserve(labels.size());
  for (const auto& l : labels) out.push_back(l.second);
  return out;
}

float widest_category(const SceneBuilder& b, const std::vector<std::string>& texts, const ChartFont& font) {
  float w = 0;
  for (std::size_t i = 0; i < texts.size() && i < kMeasuredAxisTexts; ++i) w = std::max(w, b.text_width(texts[i], font));
  return w;
}

}  // namespace

// Places a value along the axis, 0 at min and 1 at max. Values outside the scale keep a bounded
// overshoot: on 0 to 10, 20 gives 2 and is clamped to 1.5. An empty or non-finite range, or a
// non-finite value, gives 0.
float AxisScale::fraction(double v) const {
  const double range = max - min;
  if (!std::isfinite(range) || range <= 0 || !std::isfinite(v)) return 0.0f;
  return static_cast<float>(std::clamp((v - min) / range, -0.5, 1.5));
}

// Picks limits that are multiples of a 1, 2 or 5 times power-of-ten step, with at most 8
// intervals. For 0 and 100, padding gives 0 to 105; step 10 would need 11 intervals and 20 needs
// 6, so the result is 0 to 120 by 20. The arguments may come in either order.
AxisScale nice_axis_scale(double a, double b, bool include_zero) {
  a = safe_input(a);
  b = safe_input(b);
  double lo = std::min(a, b), hi = std::max(a, b);
  // Zero joins the scale when the data sit far from it relative to their spread: 50 to 100 starts
  // at 0 because 50 is below 83.3, while 90 to 100 keeps its own low end. The next line mirrors
  // this for negative data. A single non-zero value also gets zero as its other end, so only 0 and
  // 0 remain equal afterwards.
  if (include_zero || (lo > 0 && lo < 5 * hi / 6) || lo == hi) lo = std::min(lo, 0.0);
  if (include_zero || (hi < 0 && hi > 5 * lo / 6) || hi == lo) hi = std::max(hi, 0.0);
  if (lo == hi) return AxisScale{0, 1, 0.2};
  const double span = hi - lo;
  // Only an end beyond zero on its own side is padded, so an axis that starts or ends at zero
  // keeps that end exactly there.
  if (hi > 0) hi = hi + 0.05 * span;
  if (lo < 0) lo = lo - 0.05 * span;
  const double range = hi - lo;
  if (!std::isfinite(range) || range <= 0) return AxisScale{0, 1, 0.2};
  // range / 8 is the smallest step that could do, so the search starts a decade below it and
  // climbs; the first candidate that fits is therefore the smallest.
  const int r = static_cast<int>(std::floor(std::log10(range / 8)));
  double step = 0;
  for (int e = r - 1; e <= r + 2 && step == 0; ++e) {
    for (double m : {1.0, 2.0, 5.0}) {
      const double cand = m * std::pow(10.0, e);
      if (!std::isfinite(cand) || cand <= 0) continue;
      // The 1e-9 tolerance stops a limit that misses a multiple by rounding error alone from
      // costing an extra interval.
      if (std::ceil(hi / cand - 1e-9) - std::floor(lo / cand + 1e-9) <= 8) {
        step = cand;
        break;
      }
    }
  }
  if (step == 0) step = range;
  double mn = std::floor(lo / step + 1e-9) * step;
  double mx = std::ceil(hi / step - 1e-9) * step;
  // Replaces rounding residue near zero, and negative zero, by a plain 0.
  if (std::fabs(mn) < 1e-9 * step) mn = 0;
  if (std::fabs(mx) < 1e-9 * step) mx = 0;
  if (std::isfinite(mn) && std::isfinite(mx) && mx > mn) return AxisScale{mn, mx, step};
  return AxisScale{lo, hi, range};
}

// Returns one more value than there are intervals: 0 to 120 by 20 gives seven. The interval count
// is held to 1 to 50, so a tiny step cannot produce a huge list, and an unusable scale yields min
// alone.
std::vector<double> axis_tick_values(const AxisScale& s) {
  const double range = s.max - s.min;
  if (!std::isfinite(range) || range <= 0 || !std::isfinite(s.step) || s.step <= 0) return {s.min};
  const double n = std::clamp(std::round(range / s.step), 1.0, 50.0);
  std::vector<double> out;
  for (int k = 0; k <= static_cast<int>(n); ++k) {
    double t = std::round((s.min + k * s.step) / s.step) * s.step;
    if (std::fabs(t) < 1e-9 * s.step) t = 0;
    out.push_back(t);
  }
  return out;
}

std::vector<std::pair<double, std::string>> axis_tick_labels(const ValueAxis& axis) {
  std::vector<std::pair<double, std::string>> out;
  for (double t : axis_tick_values(axis.scale)) out.emplace_back(t, format_label_number(axis.format, t, axis.scale.step));
  return out;
}

float max_label_width(const SceneBuilder& b, const std::vector<std::string>& texts, const ChartFont& font) {
  float w = 0;
  for (const std::string& t : texts) w = std::max(w, b.text_width(t, font));
  return w;
}

// Reserves margins for the labels, draws lines and labels around what remains, and returns that
// inner rectangle for plotting. With horizontal set, the value axis runs along the bottom and the
// categories up the left side. If the rectangle is not drawable it is returned before anything has
// been pushed.
PlotRect draw_axis_frame(SceneBuilder& b, const PlotRect& A, const XAxis& x, const ValueAxis& y,
                         const std::optional<ValueAxis>& y2, bool horizontal, bool gridlines) {
  const float K = std::max(0.15f * A.h / 1.4f, 9.0f);
  const ChartFont V = resolve_font(b.text.value_axis, 9, K);
  const ChartFont C = resolve_font(b.text.category_axis, 9, K);
  const float line = 1.4f * std::max(V.size, C.size);
  const auto P = axis_tick_labels(y);
  const std::vector<std::string> ptexts = tick_texts(P);
  const auto* cats = std::get_if<CategoryAxis>(&x);
  const auto* vals = std::get_if<ValuesAxis>(&x);
  // The base line sits at zero when the scale contains it, otherwise at the low end of the axis.
  const double zero = y.scale.min <= 0 && 0 <= y.scale.max ? 0.0 : y.scale.min;

  if (!horizontal) {
    const float L = std::min(max_label_width(b, ptexts, V) + 6, 0.4f * A.w);
    float Rm = 4;
    std::vector<std::pair<double, std::string>> S;
    if (y2) {
      S = axis_tick_labels(*y2);
      Rm = std::min(max_label_width(b, tick_texts(S), V) + 6, 0.3f * A.w);
    } else if (vals) {
      // The last label is centred on the right edge, so half its width sticks out. A secondary
      // axis already reserves its own margin there.
      Rm = std::min(0.5f * b.text_width(format_label_number(vals->format, vals->scale.max, vals->scale.step), C),
                    0.2f * A.w);
    }
    // Half a line stays free above because the top value label is centred on the upper edge; a
    // full line plus 4 stays free below for the bottom labels.
    const PlotRect I{A.x + L, A.y + 0.5f * line, A.w - L - Rm, A.h - 1.5f * line - 4};
    if (!I.drawable()) return I;
    for (const auto& [v, text] : P) {
      const float yy = I.bottom() - y.scale.fraction(v) * I.h;
      if (gridlines) b.push_hline(I.x, I.right(), yy, kGridColour, 0.75f);
      b.push_text(I.x - 4, yy, text, V, kLabelColour, HAlign::Right, VAlign::Middle);
    }
    for (const auto& [v, text] : S) {
      b.push_text(I.right() + 4, I.bottom() - y2->scale.fraction(v) * I.h, text, V, kLabelColour, HAlign::Left,
                  VAlign::Middle);
    }
    const float zy = I.bottom() - y.scale.fraction(zero) * I.h;
    b.push_hline(I.x, I.right(), zy, kZeroLineColour, 0.75f);
    if (vals) {
      const ValueAxis xa{vals->format, vals->scale};
      const auto ticks = axis_tick_labels(xa);
      // Labels are thinned until the widest fits: 11 ticks over 220 units give slots of 20, and a
      // widest text of 44 plus 6 needs 2.5, so every third is drawn. The 0.001 floor guards the
      // division.
      const float slot = std::max(I.w / static_cast<float>(std::max<std::size_t>(ticks.size(), 1)), 0.001f);
      const std::size_t every = std::max<std::size_t>(
          static_cast<std::size_t>(std::ceil((max_label_width(b, tick_texts(ticks), C) + 6) / slot)), 1);
      for (std::size_t k = 0; k < ticks.size(); k += every) {
        b.push_text(I.x + vals->scale.fraction(ticks[k].first) * I.w, I.bottom() + 3, ticks[k].second, C,
                    kLabelColour, HAlign::Center, VAlign::Top);
      }
      if (vals->scale.min <= 0 && 0 <= vals->scale.max) {
        b.push_vline(I.x + vals->scale.fraction(0) * I.w, I.y, I.bottom(), kZeroLineColour, 0.75f);
      }
    } else if (cats) {
      const std::size_t n = std::max<std::size_t>(cats->texts.size(), 1);
      const float slot = I.w / static_cast<float>(n);
      // Capped at n, so the first category is still labelled however narrow the slots are.
      const std::size_t every = std::clamp<std::size_t>(
          static_cast<std::size_t>(std::ceil((widest_category(b, cats->texts, C) + 6) / std::max(slot, 0.001f))), 1, n);
      for (std::size_t i = 0; i < cats->texts.size(); i += every) {
        // A label may use all the slots up to the next drawn one, less a gap of 2.
        const std::string t = b.fit_text(cats->texts[i], C, slot * static_cast<float>(every) - 2);
        b.push_text(I.x + (static_cast<float>(i) + 0.5f) * slot, I.bottom() + 3, t, C, kLabelColour, HAlign::Center,
                    VAlign::Top);
      }
    }
    return I;
  }

  const std::vector<std::string> empty;
  const std::vector<std::string>& ctexts = cats ? cats->texts : empty;
  const float L = std::min(widest_category(b, ctexts, C) + 6, 0.35f * A.w);
  const float l = P.empty() ? 0.0f : std::min(0.5f * b.text_width(P.back().second, V), 0.2f * A.w);
  const PlotRect I{A.x + L, A.y + 2, A.w - L - (l + 2), A.h - line - 6};
  if (!I.drawable()) return I;
  {
    const float slot = std::max(I.w / static_cast<float>(std::max<std::size_t>(P.size(), 1)), 0.001f);
    const std::size_t every =
        std::max<std::size_t>(static_cast<std::size_t>(std::ceil((max_label_width(b, ptexts, V) + 6) / slot)), 1);
    // Every tick gets its gridline; only the labels are thinned.
    for (std::size_t k = 0; k < P.size(); ++k) {
      const float xx = I.x + y.scale.fraction(P[k].first) * I.w;
      if (gridlines) b.push_vline(xx, I.y, I.bottom(), kGridColour, 0.75f);
      if (k % every == 0) b.push_text(xx, I.bottom() + 3, P[k].second, V, kLabelColour, HAlign::Center, VAlign::Top);
    }
  }
  b.push_vline(I.x + y.scale.fraction(zero) * I.w, I.y, I.bottom(), kZeroLineColour, 0.75f);
  const std::size_t n = std::max<std::size_t>(ctexts.size(), 1);
  const float slot = I.h / static_cast<float>(n);
  // Labels are stacked here, so line height rather than text width decides the thinning: size 10
  // needs 14 units, and slots of 5 give every third label.
  const std::size_t every =
      std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(1.4f * C.size / std::max(slot, 0.001f))), 1, n);
  for (std::size_t i = 0; i < ctexts.size(); i += every) {
    // Subtracting from the bottom puts the first category lowest.
    b.push_text(I.x - 4, I.bottom() - (static_cast<float>(i) + 0.5f) * slot, b.fit_text(ctexts[i], C, L - 6), C,
                kLabelColour, HAlign::Right, VAlign::Middle);
  }
  return I;
}

// Categories without a text are shown by their position counted from 1. The buffer holds the 20
// digits of the largest 64-bit value, and the end pointer is used because to_chars writes no
// terminator.
std::string category_label(const ResolvedChart& resolved, std::size_t i) {
  if (i < resolved.categories.size()) return resolved.categories[i];
  char buf[24];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, i + 1).ptr);
}

std::size_t first_series_len(const ResolvedChart& resolved) {
  return resolved.series.empty() ? 0 : resolved.series.front().values.size();
}

// Upper edge of bin i. The last bin ends at the data maximum, but never below its own lower edge:
// three bins of width 10 from 0 with maximum 27 end at 10, 20 and 27.
double histogram_bin_edge(std::size_t count, double data_max, double start, double width, std::size_t i) {
  if (i + 1 >= count) return std::max(data_max, start + static_cast<double>(i) * width);
  return start + static_cast<double>(i + 1) * width;
}

// The first bin opens with a square bracket because it includes its lower edge; later ones open
// with a round one, since that edge belongs to the bin before. A tenth of the width is passed as
// the step for formatting both edges.
std::string histogram_bin_label(const LabelFormat& format, double start, double width, std::size_t count,
                                double data_max, std::size_t i) {
  std::string out = i == 0 ? "[" : "(";
  out += format_label_number(format, start + static_cast<double>(i) * width, width / 10);
  out += ", ";
  out += format_label_number(format, histogram_bin_edge(count, data_max, start, width, i), width / 10);
  out += "]";
  return out;
}

}  // namespace tabloom::chart
