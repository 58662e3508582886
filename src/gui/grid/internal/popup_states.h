// The grid's popups as plain data: the menu or list open over the grid,
// its entries, the AutoFilter drop-down's choices, the options button after
// a fill and the date tree's opened nodes. The grid's state keeps them
// between frames; what opens, lays out and answers them is the popups'
// (grid/popups/internal/grid_popups.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "model/autofilter.h"
#include "view/types.h"

namespace tabloom::gui::grid::popups {

// Whether the user opened or closed the date tree's nodes, by column and
// node; kept while the program runs, so a reopened drop-down shows its
// nodes as they were.
struct DateTreeExpansion {
  std::map<std::string, bool> set;
};

enum class PopupKind : std::uint8_t { CellMenu, RowMenu, ColumnMenu, ValidationList, FilterMenu };

// One menu entry: its label and what it runs, an action-table row id (or
// one of the cell menu's own "cell:" entries); a separator has the label "-".
struct MenuEntry {
  MenuEntry() = default;
  MenuEntry(std::string label_, std::string action_, std::optional<bool> checked_ = std::nullopt,
            bool as_is_ = false)
      : label(std::move(label_)), action(std::move(action_)), checked(checked_), as_is(as_is_) {}
  std::string label;
  std::string action;
  std::optional<bool> checked;  // a check box's state
  bool as_is = false;           // shown as written (cell values), not translated
  // The catalogue key it is drawn through when the label alone would read
  // as another command in some language ("Column menu|Insert" beside
  // "Paste"); empty for the label itself.
  std::string key;
  // Shown greyed and chosen to no effect (Unhide with nothing hidden).
  bool disabled = false;
  // A row of the drop-down's date tree: its indent, a node's expand
  // button (shown open or closed) and its action, a box partly chosen,
  // and what a screen reader says for its box (the label when empty).
  std::uint8_t depth = 0;
  std::optional<bool> expanded;
  std::string expand_action;
  bool mixed = false;
  std::string spoken;
  bool separator() const { return label == "-"; }
  bool operator==(const MenuEntry&) const = default;
};

// One entry of the AutoFilter drop-down's list and whether it is chosen;
// `lower` is its text in lower case, for the search.
struct FilterChoice {
  model::DateGroupItem date;  // the date entries'
  bool selected = false;
  std::string label;
  std::string lower;
};

// The drop-down's unsaved choices, gathered when it opens.
struct FilterChoices {
  std::vector<FilterChoice> dates;
  std::vector<FilterChoice> values;
  bool truncated = false;
  std::string search;
};

struct GridPopup {
  PopupKind kind = PopupKind::CellMenu;
  view::PointF anchor;                // screen point where it hangs
  // How far from the anchor its corner lies, in points (the AutoFilter
  // drop-down stands left of and below its press).
  view::PointF offset;
  std::optional<core::CellRef> cell;  // the clicked cell, the list's cell
  std::uint64_t document = 0;
  std::uint64_t opened_frame = 0;
  // The validation list's items, gathered on opening and on a new revision.
  std::vector<std::string> items;
  std::uint64_t items_revision = 0;
  std::uint64_t gathers = 0;            // how often its list was read from the workbook
  std::optional<FilterChoices> filter;  // the AutoFilter drop-down's
  // A table's drop-down on a sheet without an AutoFilter: the table's
  // header and data rows, which its filtering and sorting name.
  std::optional<core::RangeRef> table_range;
  std::optional<std::size_t> highlighted;  // the entry the arrow keys are on
  float scroll = 0.0f;                     // the list's scroll, points
  // What the view measured when it last drew the popup (0 before): the
  // room its widest interface text needs from the row's left edge, and the
  // height of a line of text. A menu is made wide and high enough for them.
  float label_room = 0.0f;
  float line_height = 0.0f;
  // Pixels per point at the interface size the popup was last drawn at:
  // its insets, rows and check boxes are sized in points.
  float pixels_per_point = 1.0f;
};

// The options button after a fill-handle drag: which fill it offers to
// redo, and whether its menu is open. It goes when another document or
// sheet shows, the selection leaves the filled range, or a choice is made.
struct AutoFillOptions {
  std::uint64_t document = 0;
  std::uint64_t sheet = 0;
  core::RangeRef source;
  core::RangeRef target;
  std::uint64_t revision = 0;  // the document's right after the fill
  bool menu_open = false;
  std::optional<std::size_t> highlighted;  // the entry the arrow keys are on
};

// The popup open on the grid (one at a time) and the frame counter that
// tells the opening frame from later ones.
struct PopupTable {
  std::optional<GridPopup> open;
  std::uint64_t frame = 0;
  DateTreeExpansion date_expansion;  // outlives the drop-downs
  std::optional<AutoFillOptions> auto_fill;
};

}  // namespace tabloom::gui::grid::popups
