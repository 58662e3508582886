// What the ribbon's renderer, its custom controls and the title bar share:
// the frame's palette and zoom, the control shapes (buttons, toggles,
// splits, menus), drop-down popups, badges, and the record of what was
// drawn for the control channel and the pointer guard. Shell only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/i18n/shown_text.h"
#include "gui/icons/internal/icons.h"
#include "gui/internal/rect.h"
#include "gui/ribbon/internal/ribbon_layout.h"
#include "gui/ribbon/internal/ribbon_parts.h"
#include "gui/widgets/internal/interface_palette.h"

struct ImDrawList;

namespace tabloom::gui {

struct RibbonState;

struct RibbonPaint {
  const RibbonParts& parts;
  const Palette& pal;
  float z = 1;
  ImDrawList* dl = nullptr;
  // The body's clip rectangle, for badges of controls scrolled out of view.
  Rect clip;
  // Keytip mode's typed keys; none while it is off.
  std::optional<std::string> typed;
  // The widget metrics pushed by each open drop-down, popped as it ends.
  std::vector<int> popup_metrics;
  // The drop-down the typed keytips open this frame, and the one they
  // opened earlier that closes now (its sequence ended or stepped back).
  const RibbonRow* keytip_open = nullptr;
  std::optional<std::string> keytip_close;
  // How many controls were recorded when each open drop-down began.
  std::vector<std::size_t> popup_controls;
  // Where the last group laid out drew its caption.
  Rect group_caption;
};

std::uint32_t paint_colour(Rgba c);
// A caption's lines, split at its line breaks.
std::vector<std::string_view> caption_lines(std::string_view caption);

// What a control's press did this frame.
struct ControlPress {
  bool main = false;   // the main part (or the whole control) was clicked
  bool arrow = false;  // the drop-down part was clicked
  bool secondary = false;  // either part was clicked with the secondary button
  bool double_click = false;
  bool hovered = false;
};

// The width a control of this kind and size takes, from its caption.
float control_width(const RibbonPaint& p, const RibbonRow& row, const UiAction& action);
// Draws a standard control (button, toggle, split, menu) in `r` and records it.
ControlPress draw_standard_control(RibbonPaint& p, const RibbonRow& row, const UiAction& action, const Rect& r,
                                   bool checked, bool enabled);
// The caption, translated when the catalogue holds it.
i18n::ShownText caption_text(std::string_view label);
// The tooltip "Label (Ctrl+B)" shown while the pointer rests on the item.
void control_tooltip(const UiAction& action);
// Records a drawn control for the report.
void record_control(RibbonState& ribbon, std::string_view action, std::string_view kind, const Rect& r,
                    bool checked, bool enabled);
// The same with the name assistive technology reads, where the action
// names none of its own (the Draw tab's controls, menu entries).
void record_named_control(RibbonState& ribbon, std::string_view action, std::string_view kind, const Rect& r,
                          bool checked, bool enabled, std::string name);
// Work a tab does before its body is drawn (the Draw tab's pen colour check).
void start_tab_body(RibbonPaint& p, std::string_view tab);
// The keytip badge of a control that runs `command_ids` (its own target for
// one, its drop-down's for several), centred at (x, y).
void control_badge(RibbonPaint& p, std::span<const std::string_view> command_ids, float x, float y);
void paint_badge(RibbonPaint& p, std::string_view keys, float x, float y);
// The next keys of the File view's sequences after `typed`, each a whole
// sequence one key longer, in the File view's order; empty unless `typed`
// begins with the File key.
std::vector<std::string> file_keytip_steps(std::string_view typed);
// In keytip mode: the File button's badge before any key is typed, and
// after the File key the list of the keys that follow, under the button.
void draw_file_keytips(RibbonPaint& p, const Rect& file_button, float window_width);
// The keytip table's name for an action: "dialog:" and a dialog's kind, or
// the command or picker target.
std::string keytip_id(const UiAction& action);

// A drop-down anchored under `anchor`: opens it when asked, draws the menu
// entries (action ids, "-" separators, "menu:" sub-menus) and runs the one
// clicked. Returns whether it is open.
// A drop-down whose caller gives its `width` and `height` opens below the
// anchor where it fits there, else moved up (and left) as far as keeps it
// inside the window, at the top when it is taller than the window.
void toggle_popup(std::string_view popup_id);
bool begin_ribbon_popup(RibbonPaint& p, std::string_view popup_id, const Rect& anchor, float width = 0,
                        float height = 0);
// Inside a drop-down or sub-menu: closes it on Escape unless one above it is open.
void close_drop_down_on_escape();
void end_ribbon_popup(RibbonPaint& p);
void draw_menu_entries(RibbonPaint& p, const RibbonMenu& menu);
// Opens or closes the drop-down `popup_id` of `row`: a click on its opener
// toggles it; a request (the keytip handler's or the control channel's) or
// the typed keytips leading to it open it.
void drive_popup(RibbonPaint& p, const RibbonRow& row, std::string_view popup_id, bool toggle, bool asked);
// The drop-down of `row`'s menu under `anchor`, driven as drive_popup says.
void ribbon_menu_popup(RibbonPaint& p, const RibbonRow& row, std::string_view popup_id, const Rect& anchor,
                       bool toggle, bool asked);
// The badge of a control at the middle of its bottom edge: its own
// action's, or a drop-down's leading to its entries.
void row_badge(RibbonPaint& p, const RibbonRow& row, const Rect& r);
// The badge of a drop-down's entry `entry` (drawn in the drop-down, whose
// edges clip it): the keys after the typed ones of the entry's first
// sequence, 10 points in from its right end.
void entry_badge(RibbonPaint& p, const UiAction& action, const Rect& entry);
// Whether the keytip handler or the control channel asked this drop-down
// open this frame (the request is taken).
bool take_open_request(const RibbonParts& parts, std::string_view picker_target);

// A custom control: its width and its drawing at `r`.
struct CustomDrawer {
  std::string_view id;
  float (*width)(RibbonPaint& p, const RibbonRow& row, const UiAction& action);
  void (*draw)(RibbonPaint& p, const RibbonRow& row, const UiAction& action, const Rect& r);
  // The height in a group of stacked rows; none: the toolkit's frame height.
  float (*height)(RibbonPaint& p) = nullptr;
};
const CustomDrawer* find_custom_drawer(std::string_view id);

}  // namespace tabloom::gui
