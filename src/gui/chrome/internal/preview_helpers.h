// Small computations the File view's print preview and keytip mode ask for
// while a frame is drawn: the sheet a page prints, its scale and margins on
// screen, column and row sizes, merged cells, and which input events carry
// only the modifier keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/addr.h"
#include "core/json.h"
#include "gui/internal/events.h"

namespace tabloom::model {
struct Sheet;
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::gui {

enum class MarginSide : std::uint8_t { Left, Right, Top, Bottom };

// The sheet named by the page's "sheet" (letter case ignored), or none.
const model::Sheet* preview_sheet(const model::Workbook& workbook, const core::json::JsonValue& page);
// The page's "scale" percent as a factor, 1 unless finite and positive, held in 0.1..4.
float preview_scale(const core::json::JsonValue& page);
// The stored margin (default when not finite) held in 0..3 inches, in
// screen units; `k`: screen units per point.
float preview_margin(const model::Sheet& sheet, MarginSide side, float k);
// Sheet units times the preview unit; hidden lines are 0.
float preview_column_width(const model::Sheet& sheet, std::uint32_t col, float unit);
float preview_row_height(const model::Sheet& sheet, std::uint32_t row, float unit);
bool is_merge_anchor(const core::RangeRef& merged, core::CellRef cell);
bool is_covered_by_merge(const core::RangeRef& merged, core::CellRef cell);

// What a widget tells accessibility tools: its role, its label and whether
// it can be used.
struct WidgetInfo {
  std::string role;
  std::string label;
  bool enabled = true;
  bool operator==(const WidgetInfo&) const = default;
};
// An option button of the File view's Export page (icon, bold title, a line
// of description): an enabled button labelled with its title alone.
WidgetInfo page_button_widget_info(std::string_view title);

// False only for key events of the modifier keys themselves (Shift, Ctrl,
// Alt, the system key), which carry nothing but the modifier state.
bool is_not_modifier_event(const InputEvent& event);
// The key press that typed the text event at `index`: the nearest event
// before it, else after it, modifier-only events passed over, when that is
// a key press.
std::optional<std::size_t> key_press_for_text(const InputBatch& events, std::size_t index);

}  // namespace tabloom::gui
