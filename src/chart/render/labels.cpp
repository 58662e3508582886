// Label numbers and the data-label helpers shared by the chart families.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "chart/scene.h"
#include "core/unicode.h"
#include "core/general_number.h"
#include "core/value.h"

namespace tabloom::chart {

namespace {

// Counts characters, not bytes, and applies to formatted values only; General numbers are not cut.
constexpr std::size_t kLabelChars = 40;

std::string_view trim_blank(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// The first n UTF-8 characters.
std::string first_chars(std::string text, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character, so only the others are counted. The cut
    // falls where character n + 1 begins and never splits one: two characters of "aéb" are the
    // three bytes of "aé".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (count == n) {
        text.resize(i);
        break;
      }
      ++count;
    }
  }
  return text;
}

}  // namespace

LabelFormat label_format(std::string_view code, core::DateSystem ds) {
  const std::string_view trimmed = trim_blank(code);
  LabelFormat out;
  out.date_system = ds;
  // A blank code and "general" in any case keep the default LabelFormat, so no number format is
  // looked up for them.
  if (trimmed.empty() || core::to_ascii_lower(trimmed) == "general") return out;
  out.format = numfmt::NumberFormat::cached(trimmed);
  out.general = false;
  return out;
}

std::string general_label_text(double x, std::optional<double> step) {
  if (x == 0) return "0";
  const double ax = std::fabs(x);
  if (step && std::isfinite(*step) && *step > 0 && ax >= 1e-9 && ax < 1e11) {
    // Decimals follow from the tick step so that all labels of an axis have the same number: a
    // step of 0.2 gives 1, a step of 50 gives 0. With at most 10 decimals and values below 1e11
    // the text fits easily into buf.
    const int d = std::clamp(-static_cast<int>(std::floor(std::log10(*step))), 0, 10);
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, d);
    std::string text(buf, res.ptr);
    const std::string_view digits = std::string_view(text).substr(text.find_first_not_of('-'));
    // Rounding can leave only zeros, as when -0.04 becomes "-0.0" at one decimal; that is written
    // as a plain "0".
    if (digits.find_first_not_of("0.") == std::string_view::npos) return "0";
    return text;
  }
  return core::format_general_number(x);
}

std::string format_label_number(const LabelFormat& format, double x, std::optional<double> step) {
  x = std::isfinite(x) ? std::clamp(x, -1e300, 1e300) : 0.0;
  // Ticks found by repeated adding can miss zero by a rounding error. With a step of 0.1, a tick
  // of 1e-17 is far below a billionth of the step and is shown as zero.
  if (step && *step > 0 && std::fabs(x / *step) < 1e-9) x = 0;
  if (format.general) return general_label_text(x, step);
  return first_chars(numfmt::format_value_plain(core::Value::number(x), format.format, format.date_system).text,
                     kLabelChars);
}

// Label settings on the series override the chart-wide flag in both directions: settings with all
// three parts off hide the labels even if the chart asks for them.
bool labels_shown(const model::Chart& chart, const std::optional<model::SeriesLabels>& labels) {
  if (labels) return labels->value || labels->series_name || labels->category_name;
  return chart.data_labels;
}

bool labels_shown(const model::Chart& chart, const model::Series& series) {
  return labels_shown(chart, series.labels);
}

// Joins the requested parts in a fixed order, such as "Sales, Q1, 12". Empty names and a missing
// value are skipped along with their comma, and no result is returned when nothing is left.
std::optional<std::string> data_label_text(const model::SeriesLabels& labels, std::string_view series_name,
                                           std::string_view category_name, std::optional<double> value,
                                           const LabelFormat& format) {
  std::string out;
  auto add = [&](std::string_view part) {
    if (!out.empty()) out += ", ";
    out += part;
  };
  if (labels.series_name && !series_name.empty()) add(series_name);
  if (labels.category_name && !category_name.empty()) add(category_name);
  if (labels.value && value) add(format_label_number(format, *value));
  if (out.empty()) return std::nullopt;
  return out;
}

// Moves the text 5 units away from the point and aligns it on the side facing the point, so it
// grows outwards. The centre and the two inner positions stay on the point itself, and best fit is
// treated like top.
void place_data_label(SceneBuilder& b, const model::SeriesLabels& labels, float x, float y, std::string_view text,
                      const ChartFont& font, Rgba colour) {
  using P = model::LabelPosition;
  float ax = x, ay = y;
  HAlign h = HAlign::Center;
  VAlign v = VAlign::Middle;
  switch (labels.position) {
    case P::Bottom: ay = y + 5; v = VAlign::Top; break;
    case P::Center: case P::InBase: case P::InEnd: break;
    case P::Left: ax = x - 5; h = HAlign::Right; break;
    case P::Right: ax = x + 5; h = HAlign::Left; break;
    case P::BestFit: case P::OutEnd: case P::Top: ay = y - 5; v = VAlign::Bottom; break;
  }
  b.push_styled_text(ax, ay, text, font, colour, h, v, label_rotation(labels.rotation));
}

}  // namespace tabloom::chart
