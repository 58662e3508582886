// The grid's popups, toolkit-free: the row and column header menus and the
// cell menu (their entries are rows of the interface's action table, or
// the few cell-bound entries below), the data-validation list with its
// button, and the input message of the active cell. One table of open
// popups shares one close rule: a press outside the popup after the frame
// that opened it, Escape, or an entry chosen. The window shell draws them
// (shell/views/grid_popups_view.cpp) and hands the choice back here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/json.h"
#include "gui/grid/internal/grid_viewport.h"
#include "gui/grid/internal/popup_states.h"
#include "gui/grid/internal/sheet_view_parts.h"
#include "gui/grid/popups/internal/date_tree.h"
#include "gui/grid/popups/internal/tip_box.h"
#include "gui/internal/events.h"
#include "model/autofilter.h"
#include "view/types.h"

namespace tabloom::model {
struct Sheet;
struct Workbook;
struct Validation;
}  // namespace tabloom::model

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {
class AppCommands;
struct DisplayState;
struct EditSession;
struct SheetViewRequests;
struct UserMessages;
struct WindowRequests;
}

namespace tabloom::gui::grid::popups {

// What the popups' readers look at: the sheet view's parts (the grid's
// state holds the popup table), the window's size, the open edit, and the
// program, which places a cell on the screen.
struct PopupScene {
  SheetViewParts view;
  const DisplayState& display;
  const EditSession& editing;
  const AppCommands& commands;
};
// What the popups' actions change beside: the program's calls, the sheet
// view's requests, the window's repaint requests and the message box.
struct PopupParts {
  AppCommands& commands;
  SheetViewParts view;
  SheetViewRequests& sheet_view;
  const EditSession& editing;
  const DisplayState& display;
  WindowRequests& window;
  UserMessages& messages;
  PopupScene scene() const { return PopupScene{view, display, editing, commands}; }
};

// Where an open popup lies on the screen and its rows: the entry index of
// each row (separators included, as thin rows).
inline constexpr float kMenuRowHeight = 20.0f;
inline constexpr float kSeparatorHeight = 7.0f;
inline constexpr float kListRowHeight = 18.0f;
inline constexpr float kListMaxHeight = 200.0f;
// The drop-down's list of values and dates scrolls between its fixed top
// (sorting, search, select all) and foot (Clear Filter, Apply).
inline constexpr float kFilterListMaxHeight = 220.0f;
// Where the drop-down's corner lies from the press that opened it, in
// points: this far toward the cell, and this far below.
inline constexpr float kFilterMenuReach = 180.0f;
inline constexpr float kFilterMenuDrop = 10.0f;
// The gap a menu keeps from the window's edges, in points.
inline constexpr float kMenuWindowMargin = 2.0f;
struct PopupRow {
  view::RectF rect;
  std::size_t index = 0;
  bool separator = false;
  bool scrolled = false;  // in the scrolling part: shown only inside `PopupLayout::region`
  float pixels_per_point = 1.0f;  // the popup's, for the insets inside the row
};
struct PopupLayout {
  view::RectF frame;
  std::vector<PopupRow> rows;  // visible rows only (a scrolled list clips)
  // The part of the popup that scrolls and how far it can: the whole
  // validation list, the drop-down's values; the whole of a menu taller
  // than the window.
  std::optional<view::RectF> region;
  float max_scroll = 0.0f;
};

// Where a row's content starts (a tree row is indented by its depth, its
// box after its expand button), and the expand button of a tree node.
inline constexpr float kTreeIndent = 14.0f;
inline constexpr float kExpandButton = 14.0f;
float row_content_left(const PopupRow& row, const MenuEntry& entry);
std::optional<view::RectF> expand_button_rect(const PopupRow& row, const MenuEntry& entry);

inline constexpr float kAutoFillButtonW = 24.0f;
inline constexpr float kAutoFillButtonH = 22.0f;
inline constexpr float kAutoFillMenuW = 205.0f;
inline constexpr float kAutoFillMenuH = 112.0f;
// The menu's entries: label and the fill mode it sends.
struct AutoFillChoice {
  std::string_view label;
  std::string_view mode;
};
const std::vector<AutoFillChoice>& auto_fill_choices();

// The options button just past the filled range's visible corner, held
// inside the cell area (screen coordinates, mirrored on a right-to-left
// sheet); none while the range is scrolled out of view.
std::optional<view::RectF> auto_fill_button_rect(const GridViewport& v, const core::RangeRef& target);
// The menu under the button, or above it when it would leave the cell
// area; on a mirrored sheet it hangs leftwards from the button.
view::RectF auto_fill_menu_rect(const view::RectF& button, const view::RectF& cells, bool right_to_left = false);
// The menu's entry rows (screen), one per choice, in order.
std::vector<view::RectF> auto_fill_entry_rects(const view::RectF& menu);
// A fill-handle drag has filled `target` from `source`: the button shows.
void record_auto_fill(const PopupParts& ctx, const core::RangeRef& source, const core::RangeRef& target);
// Each frame: the button goes when its fill no longer is what shows.
void auto_fill_guard(const PopupParts& ctx);
// A primary press: on the button it opens or closes the menu, on an entry
// it refills; elsewhere an open menu closes with its button. True when
// the press was the button's or the menu's.
bool auto_fill_press(const PopupParts& ctx, float x, float y);
// While the button shows, Alt+Shift+F10 opens its menu on its first entry
// (or closes it), as a click on it would. While the menu is open: Escape
// closes it with the button, the arrows move among its entries and Enter
// chooses one; true when taken.
bool auto_fill_key(const PopupParts& ctx, Key key, const Modifiers& mods = {});
// Refills the target the chosen way, in place of the fill that was made.
void choose_auto_fill(const PopupParts& ctx, std::size_t choice);

// The open popup's layout in a window of the given size: menus hang from
// their anchor and are moved back inside the window near its edges (one
// that does not fit below opens above: a menu above its point, the list and
// the drop-down above their cell); a menu taller than the window scrolls
// whole, a list's scrolling part shrinks to fit.
std::optional<PopupLayout> popup_layout(const PopupScene& scene);
// The labels of the open popup's rows: menu entries or list items.
std::vector<MenuEntry> open_popup_entries(const PopupScene& scene);

// A primary press at a screen point while a popup is open: a press on an
// entry chooses it; a press elsewhere closes the popup (not in the frame
// that opened it). True when the press was the popup's.
bool popup_pointer_press(const PopupParts& ctx, float x, float y);
// A press on the active cell's list button opens its list; true when it did.
bool list_button_press(const PopupParts& ctx, float x, float y);
// Escape, the arrows and Enter while a popup is open; true when taken.
bool popup_key(const PopupParts& ctx, Key key);
// The wheel over an open popup scrolls its scrolling part (never the sheet
// behind it); true when the wheel was over the popup.
bool popup_wheel(const PopupParts& ctx, const InputEvent& e);

// The entries of the menus as they stand now (the copied-cells entry and
// the link and PivotTable entries follow the engine's state).
std::vector<MenuEntry> header_menu_entries(const PopupScene& scene, bool rows);
std::vector<MenuEntry> cell_menu_entries(const PopupScene& scene, core::CellRef target);
// "Insert Copied Cells", "Insert Cut Cells" or "Insert Copied Cells…" after a copy.
std::optional<MenuEntry> copied_cells_entry(const PopupScene& scene);

// A secondary press on the sheet view at a screen point: adjusts the
// selection as the press asks and opens the header or the cell menu.
bool secondary_press(const PopupParts& ctx, float x, float y);
// Opens the validation list of a cell (its items gathered now).
void open_validation_list(const PopupParts& ctx, core::CellRef cell);
// At the end of a frame's input: the grid's request flags of the keyboard
// (Shift+F10, Alt+Down) become popups, and the frame count moves on.
void take_popup_requests(const PopupParts& ctx);

// Runs the entry's action; the menu closes.
void choose_menu_entry(const PopupParts& ctx, const MenuEntry& entry);
// Enters the list's item into its cell; the list closes.
void choose_list_item(const PopupParts& ctx, std::size_t index);
// A primary press at a screen point: the open popup closes when the press
// lies outside `popup_rect` (where the shell drew it) after its opening frame.
// True when the press was on the popup (the grid must not take it).
bool press_closes_popup(const PopupParts& ctx, float x, float y, const std::optional<view::RectF>& popup_rect);
void close_popup(const PopupParts& ctx);
// The window lost the keyboard focus: the open popup closes, and so does an
// open auto-fill menu with its button (a button alone stays).
void window_focus_lost(const PopupParts& ctx);

// Follows a hyperlink: a place in this workbook is gone to (a refusal is
// shown), any other target is handed to the desktop.
void follow_link(const PopupParts& ctx, const std::string& target);

// The validation list's items when the document changed since they were gathered.
void refresh_list_items(const PopupParts& ctx);

// The AutoFilter drop-down: the filter button of a header cell, the
// drop-down opened below a press, its entries, and typing into its search.
std::optional<view::RectF> filter_button_rect(const model::Sheet& sheet, const GridViewport& v, core::CellRef cell);
void open_filter_menu(const PopupParts& ctx, core::CellRef cell, view::PointF anchor);
bool filter_button_press(const PopupParts& ctx, float x, float y);
void refresh_filter_items(const PopupParts& ctx);
std::vector<MenuEntry> filter_menu_entries(const GridPopup& popup, const DateTreeExpansion& expansion);
// Runs a drop-down entry; true when the drop-down stays open.
bool run_filter_entry(const PopupParts& ctx, std::string_view action);
bool filter_text(const PopupParts& ctx, std::string_view text);
bool filter_key(const PopupParts& ctx, Key key);
// Typed text while a popup is open: the filter search takes it.
bool popup_text(const PopupParts& ctx, std::string_view text);

// The validation that governs a cell: the first whose ranges hold it.
const model::Validation* validation_at(const model::Sheet& sheet, core::CellRef cell);
// The drop-down button beside a list-validated cell (logical coordinates);
// none without an in-cell list or under the frozen panes.
std::optional<view::RectF> list_button_rect(const model::Sheet& sheet, const GridViewport& v, core::CellRef cell);
// Where a cell's list button shows (unmirrored): across the cell area, in the
// rows of the cell's pane, so that a button of a row partly scrolled under the
// frozen rows is not drawn over them.
view::RectF list_button_clip(const GridViewport& v, core::CellRef cell);

// The tip of a linked cell under the pointer: the link's own tooltip,
// else its target and "Click once to follow. Click and hold to select this cell."
std::optional<std::string> link_tip(const engine::Engine& engine, const EditSession& editing,
                                    std::optional<core::CellRef> hovered);
// The tips of notes and comments: the shown ones, every note while Show
// All Notes is on, and the one under the pointer; none during a drag.
struct NoteTip {
  core::CellRef cell;
  view::PointF callout_from;  // the cell's top-right corner (screen)
  view::PointF callout_to;
  view::PointF anchor;        // where the tip hangs
  // Where it hangs instead when the window has no room for it beside the
  // cell's far side: from the near side, running the other way.
  view::PointF near_callout_from, near_callout_to, near_anchor;
  bool right_to_left = false;
  bool threaded = false;
  // "{author}:" in strong text, the text, then "{author}: {text}" for each
  // reply below a separator.
  std::vector<TipParagraph> paragraphs;
};
std::vector<NoteTip> note_tips(const SheetViewParts& parts, std::optional<core::CellRef> hovered);

// The input message of the active cell: its title and text, when shown.
struct InputMessage {
  std::string title;
  std::string text;
  view::PointF anchor;  // screen point of its top corner
  bool right_to_left = false;
  // The top of the cell as its pane shows it: a tip that cannot hang below
  // the cell inside the window stands above this line instead.
  float cell_top = 0.0f;
};
std::optional<InputMessage> input_message(const SheetViewParts& parts, const EditSession& editing);

// The popups as the control channel reports them: the open popup's kind
// and rows (labels, actions and screen rectangles), the active cell's list
// button and input message.
core::json::JsonValue popup_report(const PopupScene& scene);

}  // namespace tabloom::gui::grid::popups
