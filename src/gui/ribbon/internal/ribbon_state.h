// What the ribbon and the title bar keep between frames: the split
// buttons' memory, the Formulas tab's cached lists, and what the last
// frame drew (tabs, controls, badges, scroll arrows, open drop-downs) for
// the pointer guard, the window's hit test and the control channel's
// report; and the click rules the renderer and the program share.
// Toolkit-free; the shell's renderer fills the record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "gui/internal/rect.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

class AppCommands;
struct ActionScene;
struct ContextualScene;
struct KeytipMode;
struct UiAction;
struct UiState;

// One control as the last frame drew it.
struct DrawnControl {
  std::string action;
  std::string kind;  // "button", "toggle", "split", "menu", "gallery", "combo", "colorPicker", "custom", "menuEntry"
  Rect rect;
  bool checked = false;
  bool enabled = true;
  // The name it reads as: the text shown by an entry of the title bar's
  // drop-downs (whose actions are "<opener>/<entry>") or by a control of
  // the Draw tab; empty where its action's label names it.
  std::string name;
  // A button that opens a drop-down of its own (the title bar's undo list).
  bool opens_menu = false;
};
struct DrawnBadge {
  std::string text;
  float x = 0, y = 0;  // centre
};

// A list read from the engine once per document, revision and command count.
struct CachedList {
  std::uint64_t document = 0;
  std::uint64_t revision = 0;
  std::uint64_t commands_run = 0;
  bool filled = false;
  std::vector<std::string> items;
  std::uint64_t reads = 0;  // times the engine was asked (for tests)
};

// The split buttons' memory of their last choice, for as long as the
// program runs, and the Borders preset the pointer rests on in the open
// drop-down (this frame's), previewed on the selection.
struct SplitButtons {
  std::string border_preset = "bottom";
  std::string border_line_color;
  std::string fill_color = "#FFFF00";
  std::string font_color = "#C00000";
  std::optional<std::string> border_preview;
};

// The Draw tab's pen editor: the name field's text, and the size while its
// slider is dragged (sent when it is let go); the texture scale while its
// slider is dragged, and the colour while the pen's colour picker is, sent
// when they are let go.
struct PenEditor {
  std::string name;
  float size_drag = 0.0f;
  float texture_scale_drag = 0.0f;
  float colour_drag[3] = {0, 0, 0};
  bool colour_editing = false;
};

struct RibbonState {
  SplitButtons splits;

  // The Formulas tab's recently used functions.
  CachedList recent_functions;

  PenEditor pen;

  // ---- recorded by the last frame that drew ----
  std::optional<Rect> title_bar;
  std::vector<Rect> title_controls;  // the title bar's buttons (not draggable)
  // How many of `controls` the title bar recorded (they come first).
  std::size_t title_control_count = 0;
  std::optional<Rect> panel;         // the ribbon's panel
  std::vector<Rect> popups;          // open drop-downs of the ribbon and title bar
  std::vector<std::pair<std::string, Rect>> tabs;
  std::vector<std::pair<std::string, Rect>> groups;  // the body's groups, their captions below their controls
  // How far each of `groups` was narrowed to fit: "full", "small",
  // "icons", "collapsed", or "overflow" (behind the body's last button).
  std::vector<std::string> group_fits;
  // Where each of `groups` drew its caption.
  std::vector<Rect> group_captions;
  // A control ran its action since the flag was cleared: a collapsed
  // group's panel clears it before drawing its controls and closes after one.
  bool ran_in_panel = false;
  std::vector<DrawnControl> controls;
  std::vector<DrawnBadge> badges;
  std::string body;  // the tab whose body was drawn
  std::optional<std::string> open_menu;
  // The width the body's groups take as laid out, and the width the body
  // shows: the groups narrow to fit, so the first never passes the second.
  float content_width = 0, viewport_width = 0;
  float tab_font = 15;
  double draw_ms = 0;
  // A drop-down asked open by the control channel, for the next frame.
  std::optional<std::string> open_request;
  // The drop-down the typed keytips opened, and the keys that opened it.
  std::optional<std::string> keytip_popup;
  std::string keytip_popup_keys;
  // This frame's primary press on the ribbon is the second of a double
  // press (however the window batched the two).
  bool double_press = false;
};

// Whether a pointer event lands on the title bar, the ribbon or one of
// their open drop-downs (as the last frame drew them), which the grid and
// the formula bar must then not see.
bool ribbon_takes_pointer(const RibbonState& ribbon, float x, float y);

// The action a control shows and runs now: its own, or the one it stands
// for while its checked query holds (`UiAction::when_checked`).
const UiAction& ribbon_action_now(const ActionScene& scene, const UiAction& action);
// Where the layout offers `action_id` with `tab` shown: the tab of its
// control, else the drop-down menu that lists it; empty where none does.
std::string_view ribbon_control_place(std::string_view action_id, std::string_view tab);
// A click on the control or menu entry of the layout that runs
// `action_id`, as a press on it does (`AppCommands::run_ribbon_action`): the
// action and where it was offered, or an error naming the id when nothing
// of the layout offers it.
core::Result<core::json::JsonValue> click_ribbon_control(AppCommands& commands, std::string_view tab,
                                                         std::string_view action_id);

// A drop-down the typed keytips opened is open while keytip mode goes on:
// the keys are keytip mode's, not the drop-down's, so its entries' keytips
// can be typed.
bool keytips_hold_drop_down(const KeytipMode& keytip_mode, const RibbonState& ribbon);

// A Picker keytip completed: its control's tab is shown and its drop-down
// opens in this frame; a control that opens nothing (100%, Formula Bar)
// runs its action instead.
void open_ribbon_picker(UiState& ui, AppCommands& commands, std::string_view target);

// The functions the Formulas tab's Recently Used menu lists, read from the
// engine only when the document, its revision or the command count changed.
const std::vector<std::string>& recent_functions(RibbonState& ribbon, engine::Engine& engine);

// `ui.inspect`'s "ribbon" member: tab, collapsed, strip tabs, contextual
// tabs, drawn controls with rectangles and states, badges, scroll arrows,
// the open drop-down and the draw time.
core::json::JsonValue ribbon_report(const RibbonState& ribbon, const UiState& ui,
                                    const ContextualScene& contextual);

}  // namespace tabloom::gui
