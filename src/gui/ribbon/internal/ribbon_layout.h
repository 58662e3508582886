// The ribbon as data: the controls of every tab as rows (tab, group,
// column, row, kind, action, size, menu), the drop-down menus as lists of
// action ids, the contextual tabs' conditions, and the frame's rules (tab
// strip sizes, scroll arrows, tab clicks, badges, the window's hit test).
// Labels, icons, tooltips, keytips, shortcuts and states come from the
// interface's action table, so no fact is written here twice. Nothing here
// names the toolkit: the shell's renderer draws any tab from these rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/actions/internal/actions.h"
#include "gui/internal/rect.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

namespace page_layout {
struct PageLayoutState;
}  // namespace page_layout
struct SheetViewRequests;

// What a control is. Button runs its action; Toggle runs it and shows its
// checked state; Split runs it from the main part and opens `menu` from the
// arrow; Menu opens `menu`; Gallery, Combo and ColorPicker are drawn by the
// custom control named by `menu` (which also says what they run); Custom
// is any other control drawn by its registered drawer.
enum class RibbonKind : std::uint8_t { Button, Toggle, Split, Menu, Gallery, Combo, ColorPicker, Custom };
// Large: icon above a one- or two-line caption, the column's full height.
// Small: a 22-point row with icon and caption. Icon: the icon alone.
// Cell: a frameless button of at least 114 x 22 points showing its caption
// alone, in a group laid out as a grid of two such cells a row.
enum class RibbonSize : std::uint8_t { Large, Small, Icon, Cell };

struct RibbonRow {
  std::string_view tab;
  std::string_view group;
  std::uint8_t column = 0;  // left to right within the group
  std::uint8_t row = 0;     // top to bottom within the column; controls of one row run left to right
  RibbonKind kind = RibbonKind::Button;
  std::string_view action;  // an id of the action table
  RibbonSize size = RibbonSize::Small;
  std::string_view menu{};  // the menu id (Split, Menu) or the custom control id
  // A caption of its own (a catalogue key) instead of the action's label,
  // where the column's heading says the rest ("View" under "Gridlines").
  std::string_view caption{};
};

// A drop-down's entries top to bottom: action ids, "-" for a separator and
// "menu:<id>" for a sub-menu.
struct RibbonMenu {
  std::string_view id;
  std::string_view label;  // the caption of a sub-menu entry
  std::vector<std::string_view> entries;
};

// The rows of each source, in layout order.
std::span<const RibbonRow> home_ribbon_rows();
std::span<const RibbonRow> tab_ribbon_rows();         // Insert to Developer
std::span<const RibbonRow> contextual_ribbon_rows();  // Table Design, Chart Design
// Every row of every tab.
std::span<const RibbonRow> all_ribbon_rows();
std::span<const RibbonMenu> ribbon_menus();
const RibbonMenu* find_ribbon_menu(std::string_view id);

// The ten fixed tabs in strip order.
std::span<const std::string_view> fixed_ribbon_tabs();
// What the contextual tabs' conditions read: the workbooks, the selected
// floating object and whether a header or footer is being edited.
struct ContextualScene {
  const engine::Engine& engine;
  std::optional<std::uint32_t> selected_object;
  bool header_footer_editing = false;
};
// A contextual tab and the condition under which the strip shows it.
struct ContextualTab {
  std::string_view caption;
  bool (*shown)(const ContextualScene& scene);
};
// In strip order. More tabs join by adding a row here and their controls.
std::span<const ContextualTab> contextual_tab_rows();
std::vector<std::string_view> contextual_tabs(const ContextualScene& scene);
// What the conditions read now: the engine, the selected object of the
// sheet view and whether the Page Layout view edits a header or footer.
ContextualScene contextual_scene_of(const engine::Engine& engine, const SheetViewRequests& sheet_view,
                                    const page_layout::PageLayoutState* page_layout);
// The fixed tabs, then the contextual ones shown now.
std::vector<std::string_view> strip_tabs(const ContextualScene& scene);
// The tab whose body is drawn for the `ribbonTab` text: itself when some
// rows name it, else Home.
std::string_view body_tab(std::string_view ribbon_tab);

// A tab's rows grouped for drawing: groups in order, each with its columns,
// each with its rows of controls. Built once per tab.
struct RibbonColumn {
  std::vector<std::vector<const RibbonRow*>> rows;
  bool large = false;  // a column of one large control
  std::string_view heading{};  // drawn in strong text above the rows (a catalogue key)
};
struct RibbonGroup {
  std::string_view name;
  std::vector<RibbonColumn> columns;
  // Points at 100 %: a group of this width whose rows stack from the top at
  // their own heights, its caption at 14 points; 0: as wide as its columns.
  float width = 0;
  // Its controls are cells (RibbonSize::Cell), laid out two a row in the
  // rows' order in a group at least 236 points wide.
  bool cells = false;
};
// The groups drawn at a fixed width (the Draw tab's).
struct RibbonGroupWidth {
  std::string_view tab;
  std::string_view group;
  float width = 0;
};
std::span<const RibbonGroupWidth> fixed_width_ribbon_groups();
// The columns headed by a text of their own (the Sheet Options' Gridlines
// and Headings).
struct RibbonColumnHeading {
  std::string_view tab;
  std::string_view group;
  std::uint8_t column = 0;
  std::string_view heading;
};
std::span<const RibbonColumnHeading> ribbon_column_headings();
const std::vector<RibbonGroup>& ribbon_groups(std::string_view tab);
// How far a group is narrowed when the tab's groups do not fit the
// window: as laid out; its large controls as small rows with captions,
// three to a column; its small controls as icons alone (the caption in the
// tooltip and the accessible name); one button with the group's caption
// that opens the group, as laid out, in a drop-down panel.
enum class GroupFit : std::uint8_t { Full, Small, Icons, Collapsed };
inline constexpr std::size_t kGroupFits = 4;
std::string_view group_fit_name(GroupFit fit);
// Group `index` of `tab` at a fit short of Collapsed (Full is the group
// itself). Built once per tab, group and fit.
const RibbonGroup& fitted_ribbon_group(std::string_view tab, std::size_t index, GroupFit fit);
// The fits that make the groups fit `available`, `gap` apart: each group
// from the right-most is narrowed one step (to small controls, then to
// icons, then collapsed) while the whole is too wide, a step taken only
// where it makes the group narrower; where the last step leaves room, the
// steps before it are taken back, latest first. `widths[i][f]`: group i at
// fit f.
std::vector<GroupFit> choose_group_fits(std::span<const std::array<float, kGroupFits>> widths, float gap,
                                        float available);
// The width the groups take at these fits.
float fitted_groups_width(std::span<const std::array<float, kGroupFits>> widths, std::span<const GroupFit> fits,
                          float gap);

// The tab strip in a window too narrow for it: the padding beside each
// caption (12 points at most, 4 at least) and the tabs that show; the
// others are behind the strip's overflow button. The selected tab always
// shows.
struct TabStripFit {
  float padding = 12;
  std::vector<bool> shown;
  bool overflow = false;  // some tab is behind the overflow button
};
// `lead`: the strip's width before the first tab (margin and File button);
// `overflow_button`: the width the overflow button takes.
TabStripFit fit_tab_strip(std::span<const float> caption_widths, float lead, float spacing, float available,
                          float overflow_button, std::optional<std::size_t> selected, float zoom);

// The row of the control that runs this action on `tab` (first on that
// tab, else on any tab); none when no control names it.
const RibbonRow* find_ribbon_row(std::string_view action, std::string_view tab = {});
// Every action a menu reaches, its sub-menus included.
std::vector<std::string_view> menu_actions(std::string_view menu_id);

// ---- keytips of the controls ----
// The id a keytip row names an action by ("dialog:" + a dialog's target;
// its own id for an action with parameters and keytips of its own).
std::string keytip_id_of(const UiAction& action);
// The control opens a drop-down: a split, a menu, or a custom drop-down
// (Borders, Cell Styles, Format as Table, Themes).
bool ribbon_row_has_drop_down(const RibbonRow& row);
// The keytip ids a control's badge leads to: its action's, and a
// drop-down's entries and what its drawer offers besides.
std::vector<std::string> ribbon_badge_ids(const RibbonRow& row);
// The keys of the control's badge under the typed keys (whole, the typed
// part included); none outside keytip mode or where no sequence continues.
std::optional<std::string> ribbon_badge_keys(const RibbonRow& row, std::string_view typed);
// The drop-down of `tab` that the typed keys open: the one whose entries
// hold more than half of the sequences the keys lead on to ("HV" Paste,
// "HO" and "OC" Format, "HB" Borders), or the one a classic menu key
// leads to ("E" Paste); none for a tab's own key or a shared step ("HF").
const RibbonRow* keytip_drop_down(std::string_view tab, std::string_view typed);

// ---- frame rules ----
// Strip width at one font size: 8 + each caption's width + 12, 2 between
// tabs, and 54 for the File button.
float tab_strip_width(std::span<const float> caption_widths, bool file_button);
// 15 when the strip fits at 15, 14 when it does not fit at 14, else between.
float tab_font_size(float width14, float width15, float available);


// A press on a tab: `collapsed_at_start` is the ribbon's state when the
// frame began. A click on the selected tab of an expanded ribbon collapses
// it; any other click selects the tab and expands; a double-click leaves
// the ribbon collapsed as the negation of its state at the frame's start.
struct TabPress {
  std::string tab;
  bool collapsed = false;
};
TabPress press_tab(std::string_view current, bool collapsed_at_start, std::string_view pressed, bool double_click);

// A filter combo's list: the items whose label, lower-cased, holds the
// filter lower-cased, as indices in item order.
std::vector<std::size_t> filter_combo_rows(std::span<const std::string> labels, std::string_view filter);
// The highlighted row after ArrowDown (`step` 1) or ArrowUp (-1) in a list
// of `count` rows, wrapping round at either end.
std::int32_t filter_combo_step(std::int32_t highlight, std::int32_t step, std::size_t count);
// What Enter takes: the highlighted row of the list (clamped to it) as an
// item index, or, with no row listed, the filter typed (trimmed); none when
// that is blank.
struct FilterComboEnter {
  std::optional<std::size_t> item;
  std::optional<std::string> typed;
};
FilterComboEnter filter_combo_enter(std::span<const std::size_t> rows, std::int32_t highlight, std::string_view filter);

// A badge's text: the keys after the typed prefix; none when keytip mode is
// off (`typed` none), the keys do not extend the prefix, or nothing remains.
std::optional<std::string> keytip_badge_text(std::string_view keys, std::optional<std::string_view> typed);

// The shortcut text as this platform writes it ("Ctrl+B", "Ctrl+Shift+L").
std::string shortcut_text(const Shortcut& shortcut);
// The tooltip of a control: its action's tooltip or label, with its first
// shortcut in parentheses ("Bold (Ctrl+B)").
std::string ribbon_tooltip(const UiAction& action);
// The caption of a control (the action's label).
std::string ribbon_caption(const UiAction& action);
// The catalogue texts of a tab's name and a group's caption: where the
// English word names something else too, a text of its own ("Tab|Insert"
// is the tab, not the Insert command; "Group|Number" the Home tab's group,
// not the number format); else the name itself.
std::string_view ribbon_tab_key(std::string_view tab);
std::string_view ribbon_group_key(std::string_view group);
// A caption of two lines as one: the lines joined by a space, but a line
// broken after a hyphen joins the next without one, and the hyphen goes when
// the next line goes on with a small letter ("Zellen-\nformatvorlagen" is
// "Zellenformatvorlagen", "Namens-\nManager" "Namens-Manager").
std::string caption_on_one_line(std::string_view caption);

// Where a point of the borderless window lies for the window system: the
// title bar drags unless over one of its controls; the edges resize.
enum class WindowHit : std::uint8_t {
  Normal,
  Draggable,
  ResizeTopLeft,
  ResizeTop,
  ResizeTopRight,
  ResizeRight,
  ResizeBottomRight,
  ResizeBottom,
  ResizeBottomLeft,
  ResizeLeft,
};
inline constexpr float kResizeBorder = 5.0f;
WindowHit window_hit_test(float x, float y, float width, float height, float title_bar_height,
                          std::span<const Rect> title_controls);

// Presses on the title bar's drag area, as the window system reports them:
// a second press within 500 ms of the first and within 4 points of it is a
// double-click, which maximises the window or restores it.
struct TitleBarPresses {
  std::optional<double> last_ms;
  float x = 0, y = 0;
};
inline constexpr double kTitleDoubleClickMs = 500;
inline constexpr float kTitleDoubleClickSlop = 4;
// Takes one press; true when it completes a double-click (the next press
// then starts afresh).
bool title_bar_double_click(TitleBarPresses& presses, double now_ms, float x, float y);

// Heights of the frame in points at interface zoom `z`: the title bar (38),
// the ribbon panel (134, or 34 collapsed), its tab strip (32) and body (96).
struct RibbonMetrics {
  float z = 1;
  float title_bar = 38;
  float strip = 32;
  float body = 96;
  float panel = 134;
};
RibbonMetrics ribbon_metrics(float zoom, bool collapsed);

}  // namespace tabloom::gui
