// The measures and rules of the common widgets that do not need the
// toolkit: the palette roles of the light and dark visuals, the sizes of the
// ribbon buttons, the life of a toast and the end of a draft text edit.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "gui/icons/internal/icons.h"

namespace tabloom::gui {

struct WidgetPalette {
  IconColor text, secondary_text, hover_fill, pressed_fill, separator, warning_fill, warning_stroke, info_fill,
      info_stroke;
};
const WidgetPalette& widget_palette(bool dark);

// 66 high, the widest caption line plus 12 (the last line with 14 for the
// drop-down arrow), at least 44.
std::pair<float, float> large_button_size(std::span<const float> line_widths, bool dropdown);
// 22 high; 24 + the label (laid-out width + 6, 0 when empty) + 12 with an arrow.
std::pair<float, float> small_button_size(float label_width, bool dropdown);
// The toast is gone 2.5 s after the time it was shown.
inline constexpr double kToastMillis = 2500;
bool toast_expired(double now_ms, double shown_ms);

// What a draft text field does at the end of a frame.
struct DraftStep {
  bool keep_draft = false;                // store the edited text as the draft
  std::optional<std::string> committed;  // the new committed text
};
DraftStep draft_field_step(std::string edited, bool lost_focus, bool escape_pressed, bool has_focus);

// The keys of one frame over an open drop-down list.
struct ListKeys {
  bool up = false, down = false, page_up = false, page_down = false, home = false, end = false;
  bool enter = false, escape = false;
};
// The highlighted row after them (it starts at the chosen one), whether it
// moved (to scroll it into view), the row Enter took, and whether the list
// closes (Enter or Escape). Arrows step one row and Page Up or Down a
// list's height (8 rows), stopping at the ends; with no row highlighted the
// first step lands on the first or the last row.
struct ListStep {
  std::optional<std::size_t> highlight;
  bool moved = false;
  std::optional<std::size_t> chosen;
  bool close = false;
};
inline constexpr std::size_t kListPageRows = 8;
ListStep list_key_step(std::optional<std::size_t> highlight, std::size_t rows, ListKeys keys);

}  // namespace tabloom::gui
