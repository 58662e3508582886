// The print preview's measures and keytip mode's pairing of typed text
// with the key that typed it.
#include "gui/chrome/internal/preview_helpers.h"

#include <algorithm>
#include <cmath>

#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui {

// Turns a page description, a sheet's stored print settings and a batch of input events into the
// values a frame needs. No state is kept between calls, so the functions can be called in any
// order. A page that is not an object, or a field of the wrong type, gives no sheet and a scale of
// 1. Pairing text with its key relies on the modifier test to decide which events to pass over.
const model::Sheet* preview_sheet(const model::Workbook& workbook, const core::json::JsonValue& page) {
  const core::json::JsonValue* name = page.is_object() ? page.find("sheet") : nullptr;
  if (name == nullptr || !name->is_string()) return nullptr;
  const std::optional<std::size_t> index = workbook.sheet_index_by_name(name->as_string());
  return index ? workbook.sheet(*index) : nullptr;
}

float preview_scale(const core::json::JsonValue& page) {
  const core::json::JsonValue* scale = page.is_object() ? page.find("scale") : nullptr;
  double factor = 1;
  if (scale != nullptr && scale->is_number()) {
    const double percent = scale->as_number().as_f64();
    if (std::isfinite(percent) && percent > 0) factor = percent / 100;
  }
  // 5 percent gives 0.05 and is raised to 0.1; 900 percent gives 9 and is cut to 4.
  return static_cast<float>(std::clamp(factor, 0.1, 4.0));
}

float preview_margin(const model::Sheet& sheet, MarginSide side, float k) {
  const auto i = static_cast<std::size_t>(side);
  float inches = sheet.print.margins[i];
  // Must come before the clamp, which would let a NaN through and turn an infinity into 3 inches
  // or 0.
  if (!std::isfinite(inches)) inches = model::kDefaultMargins[i];
  // 72 points to the inch: 0.75 inches at k = 2 gives 108.
  return std::clamp(inches, 0.0f, 3.0f) * 72.0f * k;
}

float preview_column_width(const model::Sheet& sheet, std::uint32_t col, float unit) {
  return sheet.col_hidden(col) ? 0.0f : sheet.col_width(col) * unit;
}

float preview_row_height(const model::Sheet& sheet, std::uint32_t row, float unit) {
  return sheet.row_hidden(row) ? 0.0f : sheet.row_height(row) * unit;
}

bool is_merge_anchor(const core::RangeRef& merged, core::CellRef cell) { return merged.start == cell; }

bool is_covered_by_merge(const core::RangeRef& merged, core::CellRef cell) {
  // For B2:C3, C2 is covered, while B2 (the anchor) and D2 are not.
  return merged.contains(cell) && !(merged.start == cell);
}

bool is_not_modifier_event(const InputEvent& event) {
  if (event.kind != InputEvent::Kind::Key) return true;
  switch (event.key) {
    case Key::ShiftLeft:
    case Key::ShiftRight:
    case Key::ControlLeft:
    case Key::ControlRight:
    case Key::AltLeft:
    case Key::AltRight:
    case Key::SuperLeft:
    case Key::SuperRight:
      return false;
    default:
      return true;
  }
}

std::optional<std::size_t> key_press_for_text(const InputBatch& events, std::size_t index) {
  auto is_press = [&events](std::size_t i) {
    return events[i].kind == InputEvent::Kind::Key && events[i].pressed;
  };
  // The test lowers `i` before the body runs, so the search starts at index - 1 and an index of 0
  // skips the loop.
  for (std::size_t i = index; i-- > 0;) {
    if (!is_not_modifier_event(events[i])) continue;
    if (is_press(i)) return i;
    // The nearest other event settles this direction: a key release or another text ends the
    // search, so an older press is not paired with this text.
    break;
  }
  // With Alt press, text, H press and index 1, the backward search finds only Alt, and this one
  // returns 2.
  for (std::size_t i = index + 1; i < events.size(); ++i) {
    if (!is_not_modifier_event(events[i])) continue;
    if (is_press(i)) return i;
    break;
  }
  return std::nullopt;
}

WidgetInfo page_button_widget_info(std::string_view title) {
  return WidgetInfo{"button", std::string(title), true};
}

}  // namespace tabloom::gui
