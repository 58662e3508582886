// The common widgets' palette roles and measures.
#include "gui/widgets/internal/widget_rules.h"

#include <algorithm>

namespace tabloom::gui {

namespace {

// Works out widget colours, button sizes and the outcome of one frame's input from the arguments
// alone, keeping nothing between calls. widget_palette picks one of two constant sets. The draft
// and list steps only report what happened, as a DraftStep or ListStep that the caller has to
// apply.
constexpr IconColor widget_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return IconColor{r, g, b, 255}; }

// The values are positional and follow WidgetPalette's member order, so reordering the members
// moves colours to other roles without an error.
constexpr WidgetPalette kLightWidgets{widget_rgb(36, 36, 36),    widget_rgb(97, 97, 97),    widget_rgb(235, 235, 235),
                                      widget_rgb(221, 221, 221), widget_rgb(224, 224, 224), widget_rgb(255, 244, 206),
                                      widget_rgb(240, 195, 110), widget_rgb(234, 242, 251), widget_rgb(185, 210, 236)};
constexpr WidgetPalette kDarkWidgets{widget_rgb(238, 238, 238), widget_rgb(176, 176, 176), widget_rgb(66, 66, 66),
                                     widget_rgb(77, 77, 77),    widget_rgb(72, 72, 72),    widget_rgb(74, 63, 30),
                                     widget_rgb(122, 103, 48),  widget_rgb(36, 51, 68),    widget_rgb(59, 85, 114)};

}  // namespace

const WidgetPalette& widget_palette(bool dark) { return dark ? kDarkWidgets : kLightWidgets; }

std::pair<float, float> large_button_size(std::span<const float> line_widths, bool dropdown) {
  float widest = 0;
  for (std::size_t i = 0; i < line_widths.size(); ++i) {
    // Only the last line carries the arrow: widths 50 and 45 with a drop-down compare 50 with 59,
    // giving 59 + 12 = 71.
    const bool last = i + 1 == line_widths.size();
    widest = std::max(widest, line_widths[i] + (last && dropdown ? 14.0f : 0.0f));
  }
  return {std::max(44.0f, widest + 12), 66.0f};
}

std::pair<float, float> small_button_size(float label_width, bool dropdown) {
  const float label = label_width > 0 ? label_width + 6 : 0;
  return {24 + label + (dropdown ? 12.0f : 0.0f), 22.0f};
}

bool toast_expired(double now_ms, double shown_ms) { return now_ms - shown_ms > kToastMillis; }

DraftStep draft_field_step(std::string edited, bool lost_focus, bool escape_pressed, bool has_focus) {
  DraftStep step;
  if (lost_focus) {
    // Escape drops the edit only in the frame that loses focus; while focus stays, the draft is
    // kept.
    if (!escape_pressed) step.committed = std::move(edited);
    return step;
  }
  step.keep_draft = has_focus;
  return step;
}

ListStep list_key_step(std::optional<std::size_t> highlight, std::size_t rows, ListKeys keys) {
  ListStep step;
  // A highlight past the end, as after the list got shorter, counts as none.
  step.highlight = highlight && *highlight < rows ? highlight : std::nullopt;
  if (rows > 0) {
    const std::size_t last = rows - 1;
    auto move = [&](std::size_t to) {
      step.moved = step.moved || step.highlight != to;
      step.highlight = to;
    };
    const std::size_t at = step.highlight.value_or(0);
    if (keys.home) {
      move(0);
    } else if (keys.end) {
      move(last);
    } else if (keys.down || keys.page_down) {
      const std::size_t by = keys.page_down ? kListPageRows : 1;
      move(step.highlight ? std::min(last, at + by) : 0);
    } else if (keys.up || keys.page_up) {
      const std::size_t by = keys.page_up ? kListPageRows : 1;
      // Comparing before subtracting keeps the unsigned row from wrapping: Page Up from row 5
      // gives 0, from row 12 gives 4.
      move(step.highlight ? (at > by ? at - by : 0) : last);
    }
  }
  // Enter takes the row the keys above moved to; with no highlight it neither chooses nor closes.
  if (keys.enter && step.highlight) {
    step.chosen = step.highlight;
    step.close = true;
  }
  if (keys.escape) step.close = true;
  return step;
}

}  // namespace tabloom::gui
