// The sheet-tab strip at the bottom left of the window and the tabs'
// context menu, without the toolkit: which tabs there are, where the last
// frame placed them and the strip's buttons, where a dragged tab lands, the
// in-place rename with the keys it takes, and the menu's rows and the
// commands they send. The shell draws what this lays out; the application
// object turns presses on it into commands.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "gui/internal/rect.h"
#include "gui/widgets/internal/palette.h"

namespace tabloom::model {
struct Workbook;
}

namespace tabloom::gui {

enum class Key : std::uint8_t;

inline constexpr float kSheetTabPanelHeight = 32.0f;  // points
inline constexpr float kSheetTabHeight = 30.0f;
inline constexpr float kSheetTabMinWidth = 72.0f;
inline constexpr float kTabMenuRowHeight = 24.0f;
// The gap between a tab's top and the foot of its menu, in points.
inline constexpr float kTabMenuGap = 2.0f;
inline constexpr float kTabMenuMinWidth = 180.0f;

// One visible sheet's tab, in workbook order. `index` counts hidden sheets
// (it is what the commands take); `identity` follows the sheet through
// inserts, deletes and moves.
struct SheetTab {
  std::string name;
  std::uint64_t index = 0;
  std::uint64_t identity = 0;
  std::optional<std::uint32_t> tab_color;  // 0xRRGGBB, resolved against the theme
  bool active = false;
};
std::vector<SheetTab> sheet_tab_list(const model::Workbook& workbook);

enum class TabButton : std::uint8_t { Previous, Next, AllSheets, NewSheet };

struct TabSlot {
  SheetTab tab;
  Rect rect;  // scrolled; may lie outside the strip
  float text_width = 0;
};

// Where the strip's pieces lie in a frame.
struct TabStripLayout {
  Rect panel;
  Rect strip;  // the scrolling tabs are clipped to this
  std::vector<std::pair<TabButton, Rect>> buttons;
  std::vector<TabSlot> tabs;
  std::optional<Rect> scrollbar_slot;  // the grid's horizontal scroll bar goes here
  float content_width = 0;             // all the tabs side by side
};

// The width of a text in the interface font at 13 points, bold or not.
using TabTextWidth = std::function<float(std::string_view text, bool bold)>;

struct TabStripInput {
  std::span<const SheetTab> tabs;
  bool document_open = false;
  bool show_tabs = true;
  bool show_horizontal_scroll = true;
  float scroll = 0;  // points the tabs are moved left by
  std::optional<Rect> grid_rect;
  // The tab being renamed grows with its draft, so the field shows it whole.
  std::optional<std::pair<std::uint64_t, std::string_view>> rename;  // identity, draft
};
// None when neither tabs nor the scroll bar are shown (no panel at all).
// Its sizes and gaps are points, laid out at `pixels_per_point` (the
// interface size); `text_width` measures in pixels.
std::optional<TabStripLayout> layout_tab_strip(const TabStripInput& input, const Rect& panel,
                                               const TabTextWidth& text_width, float pixels_per_point = 1);
// The scroll offset kept within the tabs' width, and the least change of
// it that shows the tab in `slot` whole.
float clamp_tab_scroll(const TabStripLayout& layout, float scroll);
float reveal_tab_scroll(const TabStripLayout& layout, float scroll, std::size_t slot);

// The tab under a point, as an index into `layout.tabs`.
std::optional<std::size_t> tab_slot_at(const TabStripLayout& layout, float x, float y);

// Where a tab released at `pointer_x` after a drag goes, as the "to" of
// "sheet.move": the offset from its own centre in its own widths, rounded
// half away from zero, counted in visible tabs and clamped to the first and
// the last of them (a drop past either end goes to that end), then turned
// into the workbook position of the tab it lands on, so hidden sheets in
// between count. None when it stays where it is.
std::optional<std::uint64_t> tab_drag_target(const TabStripLayout& layout, std::size_t slot, float pointer_x);

// ---- rename in place ----

// The rename field of one sheet, followed by the sheet's identity.
struct TabRename {
  std::uint64_t identity = 0;
  std::string buffer;
  std::size_t cursor = 0;  // bytes, at a character boundary
};
// The visible tab the rename belongs to; none when that sheet was deleted
// or hidden (the rename then ends).
std::optional<SheetTab> rename_target(std::span<const SheetTab> tabs, const TabRename& rename);

enum class RenameKey : std::uint8_t { Ignored, Edited, Commit, Cancel };
// A key pressed in the rename field.
RenameKey rename_key(TabRename& rename, Key key);
void rename_insert(TabRename& rename, std::string_view text);

// ---- the context menu ----

enum class TabMenuEntry : std::uint8_t {
  InsertSheet,
  Delete,
  Rename,
  MoveOrCopy,
  Duplicate,
  TabColor,
  Hide,
  Unhide,
  Protect,
  Unprotect,
  SelectAllSheets,
};

struct TabMenuRow {
  TabMenuEntry entry;
  std::string_view label;
  bool separator_before = false;
  bool submenu = false;
  bool enabled = true;
};
// The menu's rows in order; "Unprotect Sheet…" when the active sheet is
// protected, and "Unhide…" live only when some sheet is hidden.
std::vector<TabMenuRow> tab_menu_rows(bool active_sheet_protected, bool any_hidden);

// What a row does for the sheet at `index`: an engine command, a dialog
// opened through the view registry, or the start of a rename.
struct TabMenuAction {
  enum class Route : std::uint8_t { Command, Dialog, Rename, Close };
  Route route = Route::Close;
  std::string id;
  core::json::JsonValue params = core::json::JsonValue::object();
};
TabMenuAction tab_menu_action(TabMenuEntry entry, std::uint64_t index);

// One choice of the Tab Color submenu: "none" or a colour argument.
struct TabSubmenuItem {
  std::string label;
  core::json::JsonValue color;
  std::optional<std::uint32_t> swatch;     // 0xRRGGBB drawn for the item
  std::optional<PaletteFocus> cell;        // a swatch's place in the colour palette
};
// Tab Color's items: "No Color", then the colour palette's swatches (the
// workbook theme's colours in their tints, then the standard colours), each
// sending the colour text the shared palette menu gives for it.
std::vector<TabSubmenuItem> tab_color_items(const model::Workbook& workbook);
// Whether some sheet is hidden, which "Unhide…" is live for.
bool any_sheet_hidden(const model::Workbook& workbook);
// The command a submenu item sends for the tab at `index`.
TabMenuAction tab_submenu_action(const TabSubmenuItem& item, std::uint64_t index);

// The open menu: its sheet, the point it stands above (the pointer's x,
// the tab's top), the open submenu and the tab's rectangle, which the menu
// leaves uncovered where the window has room for that.
struct TabMenu {
  std::uint64_t identity = 0;
  float x = 0, y = 0;
  std::optional<TabMenuEntry> submenu;
  // The swatch of the open Tab Color palette that the arrow keys hold.
  std::optional<PaletteFocus> palette_focus;
  // How far the rows of a menu taller than the window are scrolled up (pixels).
  float scroll = 0;
  Rect tab;
};

struct TabMenuGeometry {
  Rect menu;
  std::vector<std::pair<TabMenuRow, Rect>> rows;
  std::optional<Rect> submenu;
  std::vector<std::pair<TabSubmenuItem, Rect>> items;
  std::vector<std::pair<std::string, Rect>> headings;  // the palette's section labels
  // A menu taller than the window fills the window's height and scrolls its
  // rows inside `shown` (the frame less its inset) up to `max_scroll`; the
  // rows outside it are left out, the rows across its edges drawn cut there.
  Rect shown;
  float max_scroll = 0;
};
// What the tab menus' sizes are measured in: the pixels of a point at the
// interface size, and the widest texts the frame draws in them (in
// pixels): a row's label, a submenu item's ("No Color") and a sheet's
// name in the "All sheets" list.
struct TabMenuMetrics {
  float pixels_per_point = 1;
  float row_text = 0;
  float item_text = 0;
  float list_text = 0;
};
// The menu opens upwards from its corner (the tabs are at the window's
// bottom). Where the room above the tab is too short for it, it stands
// beside the tab (right of it, else left), its foot level with the tab's
// foot and kept inside the window; where the window is too short or too
// narrow for that too, it fills the room above the tab and its rows scroll.
// A submenu opens beside its row.
// Its rows, gaps and swatches are points, and the menu and its submenu are
// at least as wide as their widest text needs.
TabMenuGeometry tab_menu_geometry(const TabMenu& menu, std::vector<TabMenuRow> rows,
                                  std::vector<TabSubmenuItem> items, std::pair<float, float> window,
                                  const TabMenuMetrics& metrics = {});

// The strip's item that holds the keyboard: one of its buttons, or a tab by
// its sheet's identity.
struct TabFocus {
  std::optional<TabButton> button;
  std::uint64_t identity = 0;
  bool operator==(const TabFocus&) const = default;
};

// Everything the strip keeps between frames.
struct SheetTabsState {
  std::optional<TabStripLayout> layout;  // as the last frame drew it
  float scroll = 0;
  std::uint64_t reveal_fingerprint = 0;  // tabs and active sheet the last reveal was for
  std::optional<TabRename> rename;
  std::optional<TabMenu> menu;
  // A primary press on a tab: which, where, and whether the pointer moved
  // far enough for a drag.
  struct Press {
    std::uint64_t identity = 0;
    float x = 0;
    bool dragging = false;
  };
  std::optional<Press> press;
  // The last press on a tab, for double presses.
  std::uint64_t last_press_identity = 0;
  double last_press_at = -1e9;
  bool sheet_list_open = false;  // the "All sheets" list
  TabMenuMetrics menu_metrics;   // as the last frame measured its menus' texts
  std::optional<TabFocus> focus;  // the strip's item that holds the keyboard
  std::optional<TabFocus> revealed_focus;  // the focus the strip last scrolled to
};

// The strip's items in the order the keyboard walks them, as drawn: the
// navigator buttons, the tabs, the New sheet button.
std::vector<std::pair<TabFocus, Rect>> tab_focus_order(const TabStripLayout& layout);
// The item `step` places after `at` along that order, held at its ends; the
// active tab (else the first item) when `at` is no longer there.
std::optional<TabFocus> tab_focus_step(const TabStripLayout& layout, std::optional<TabFocus> at, int step);

// A fingerprint of the tabs, the active sheet, the document and the strip's width.
std::uint64_t tab_reveal_fingerprint(std::span<const SheetTab> tabs, std::uint64_t document, float strip_width);

}  // namespace tabloom::gui

namespace tabloom::gui {

// The "All sheets" list: one row per visible sheet, opening upwards from
// the button, in points and as wide as the longest name (`metrics.list_text`) needs.
std::vector<std::pair<SheetTab, Rect>> sheet_list_geometry(const Rect& button, std::span<const SheetTab> tabs,
                                                           std::pair<float, float> window,
                                                           const TabMenuMetrics& metrics = {});

}  // namespace tabloom::gui
