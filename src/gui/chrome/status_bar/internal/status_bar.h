// The status bar at the bottom of the window, without the toolkit: the
// zoom steps of its buttons and slider, the selection statistics' texts
// and their cache, the translated mode and notices, and where the last
// frame placed its items. The shell draws what this lays out.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "gui/i18n/language.h"
#include "gui/internal/rect.h"

namespace tabloom::model {
struct Workbook;
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::gui {

inline constexpr float kStatusBarPanelHeight = 26.0f;  // points
inline constexpr int kZoomLeast = 10;
inline constexpr int kZoomMost = 400;

// The percent Zoom In and Zoom Out send from zoom `z`: to the next ten up
// or down, within 10 to 400.
int zoom_in_percent(int z);
int zoom_out_percent(int z);
// The slider's logarithmic scale over 10 to 400: the fraction 0..1 of a
// zoom, and the zoom (rounded half away from zero) at a fraction.
float zoom_slider_fraction(float z);
int zoom_at_slider_fraction(float fraction);

// A Sum or Average as the bar shows it: through the number format of the
// active cell; General becomes "#,##0.##########", whose point alone is
// dropped when no decimals follow (a format's own literal point stays).
std::string format_stat_value(const model::Workbook& workbook, const model::Sheet& sheet, core::CellRef active,
                              double value);

// What `selection.stats` answered.
struct StatusStatistics {
  std::uint64_t count = 0;
  std::uint64_t numeric = 0;
  double sum = 0;
  std::optional<double> average;
};

// One statistic of the bar: its shown text ("Sum: 3,000") and the value
// that a click copies ("3,000").
struct StatItem {
  std::string text;
  std::string value;
};
// Average, Count and Sum as they read from left to right, each only when it applies.
std::vector<StatItem> status_stat_items(i18n::Language language, const StatusStatistics& stats,
                                        const std::function<std::string(double)>& format);

// The mode's label and the notices after it, translated; `danger` ones are red.
struct StatusNotice {
  std::string text;
  bool danger = false;
  // The English text `text` translates, for a fixed interface text; empty
  // for one filled from the workbook.
  std::string_view key = {};
};

// The statistics are asked of the engine once per document, revision, active sheet and selection.
struct StatsKey {
  std::uint64_t document = 0;
  std::uint64_t revision = 0;
  std::uint64_t sheet = 0;  // the active sheet's index
  std::vector<core::RangeRef> ranges;
  core::CellRef active;
  bool operator==(const StatsKey&) const = default;
};

enum class ViewButton : std::uint8_t { Normal, PageLayout, PageBreakPreview };
struct ViewButtonRow {
  ViewButton button;
  std::string_view tooltip;
  std::string_view view;     // the sheet's view text
  std::string_view command;  // sent with {}
};
// Left to right as they show.
const std::array<ViewButtonRow, 3>& view_button_rows();

// Where the last frame placed the bar's items.
struct StatusBarLayout {
  Rect bar;
  Rect percent, zoom_in, slider, zoom_out;
  std::array<Rect, 3> views{};  // in view_button_rows() order
  std::vector<std::pair<StatItem, Rect>> stats;
  // The mode and notices as the frame drew them (shortened where they
  // would reach the statistics or the view buttons).
  std::vector<std::pair<std::string, Rect>> notices;
};
using StatusTextWidth = std::function<float(std::string_view text)>;
// The items' sizes and gaps are points, laid out at `pixels_per_point`
// (the interface size); `text_width` measures in pixels.
StatusBarLayout layout_status_bar(const Rect& bar, int zoom, std::vector<StatItem> stats,
                                  const StatusTextWidth& text_width, float pixels_per_point = 1);

// What the bar keeps between frames.
struct StatusBarState {
  std::optional<StatsKey> stats_key;
  std::optional<StatusStatistics> stats;
  std::optional<StatusBarLayout> layout;
  // While the slider is held: the zoom shown, sent once on release.
  std::optional<int> zoom_preview;
  bool slider_held = false;
};

}  // namespace tabloom::gui
