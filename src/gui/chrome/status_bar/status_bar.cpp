// The status bar's zoom steps, statistics texts and layout.
#include "gui/chrome/status_bar/internal/status_bar.h"

#include <algorithm>
#include <cmath>

#include "core/value.h"
#include "gui/i18n/translate.h"
#include "model/display.h"
#include "model/workbook.h"

namespace tabloom::gui {

namespace {

// Computes what the status bar shows and where, without drawing. The zoom functions convert
// between percents, button steps and slider fractions; the statistics functions turn numbers into
// translated texts, which `layout_status_bar` then measures and places from the right edge
// leftwards. The view buttons and their rectangles are matched by position, so the order of the
// rows matters.
constexpr float kMargin = 12.0f;
constexpr float kZoomButton = 18.0f;
constexpr float kSliderWidth = 110.0f;


}  // namespace

// Integer division drops to the ten below first: 95 and 90 both give 100, and 100 gives 110. From
// 400 the limit holds it at 400.
int zoom_in_percent(int z) { return std::min(z / 10 * 10 + 10, kZoomMost); }

// Adding 9 rounds up to a ten before stepping down, so 95 and 100 both give 90.
int zoom_out_percent(int z) { return std::max((z + 9) / 10 * 10 - 10, kZoomLeast); }

// Equal slider distances are equal ratios of zoom, so 100% sits at log 10 / log 40, about 0.62,
// and not near a quarter.
float zoom_slider_fraction(float z) {
  const float c = std::clamp(z, static_cast<float>(kZoomLeast), static_cast<float>(kZoomMost));
  return std::log(c / kZoomLeast) / std::log(static_cast<float>(kZoomMost) / kZoomLeast);
}

// The inverse of the function above: 0.5 gives 10 * sqrt(40), about 63. A NaN or infinite fraction
// counts as 0, since clamping would let NaN through to the rounding.
int zoom_at_slider_fraction(float fraction) {
  const float t = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
  const float z = kZoomLeast * std::pow(static_cast<float>(kZoomMost) / kZoomLeast, t);
  return std::clamp(static_cast<int>(std::lround(z)), kZoomLeast, kZoomMost);
}

std::string format_stat_value(const model::Workbook& workbook, const model::Sheet& sheet, core::CellRef active,
                              double value) {
  const std::string_view code = workbook.styles.get(sheet.style_at(active.row, active.col)).num_fmt.code();
  const bool general = code == "General";
  std::string text =
      model::format_with_code(core::Value::number(value), general ? "#,##0.##########" : code, workbook).text;
  if (general) {
    while (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text;
}

// Each statistic has its own test, so a selection of two text cells with no average shows just
// "Count: 2".
std::vector<StatItem> status_stat_items(i18n::Language language, const StatusStatistics& stats,
                                        const std::function<std::string(double)>& format) {
  std::vector<StatItem> items;
  auto add = [&](std::string_view label, std::string value) {
    // `value` is copied into the arguments here and moved into the item afterwards; the order must
    // stay.
    std::string text = i18n::translate_with_args(
        language, "{label}: {value}", {{"label", std::string(i18n::translate(language, label))}, {"value", value}});
    items.push_back(StatItem{std::move(text), std::move(value)});
  };
  if (stats.average) add("Average", format(*stats.average));
  if (stats.count > 0) add("Count", std::to_string(stats.count));
  if (stats.numeric > 0) add("Sum", format(stats.sum));
  return items;
}

const std::array<ViewButtonRow, 3>& view_button_rows() {
  static const std::array<ViewButtonRow, 3> rows{{
      {ViewButton::Normal, "Normal", "normal", "view.normal"},
      {ViewButton::PageLayout, "Page Layout", "pageLayout", "view.pageLayout"},
      {ViewButton::PageBreakPreview, "Page Break Preview", "pageBreakPreview", "view.pageBreakPreview"},
  }};
  return rows;
}

StatusBarLayout layout_status_bar(const Rect& bar, int zoom, std::vector<StatItem> stats,
                                  const StatusTextWidth& text_width, float pixels_per_point) {
  const float pt = pixels_per_point;
  StatusBarLayout l;
  l.bar = bar;
  // From the right edge leftwards, as the items are placed.
  float right = bar.x + bar.w - kMargin * pt;
  const float percent_w = text_width(std::to_string(zoom) + "%");
  l.percent = centred_in_band(right - percent_w, bar, percent_w, 18 * pt);
  right = l.percent.x - 4 * pt;
  l.zoom_in = centred_in_band(right - kZoomButton * pt, bar, kZoomButton * pt, kZoomButton * pt);
  right = l.zoom_in.x - 4 * pt;
  l.slider = centred_in_band(right - kSliderWidth * pt, bar, kSliderWidth * pt, kZoomButton * pt);
  right = l.slider.x - 4 * pt;
  l.zoom_out = centred_in_band(right - kZoomButton * pt, bar, kZoomButton * pt, kZoomButton * pt);
  right = l.zoom_out.x - 10 * pt;
  // Counts down so the last button lands furthest right; the test before the decrement ends the
  // loop without wrapping the unsigned index.
  for (std::size_t i = 3; i-- > 0;) {
    l.views[i] = centred_in_band(right - 26 * pt, bar, 26 * pt, 20 * pt);
    right = l.views[i].x;
  }
  right -= 16 * pt;
  // Placed from last to first, then reversed below, so `l.stats` reads from left to right like the
  // input.
  for (std::size_t i = stats.size(); i-- > 0;) {
    const float w = text_width(stats[i].text);
    l.stats.emplace_back(std::move(stats[i]), centred_in_band(right - w, bar, w, 18 * pt));
    right -= w + 10 * pt;
  }
  std::reverse(l.stats.begin(), l.stats.end());
  return l;
}

}  // namespace tabloom::gui
