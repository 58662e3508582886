// The sheet-tab strip's layout, drag targets, rename field and menu rows.
#include "gui/chrome/sheet_tabs/internal/sheet_tabs.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "core/unicode.h"
#include "gui/internal/events.h"
#include "model/workbook.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// Turns a workbook's sheets into tabs, and tabs into pixel rectangles that drawing and pointer
// handling can share. `sheet_tab_list` takes a snapshot of the visible sheets and
// `layout_tab_strip` places it; the scroll, hit-test, drag and focus functions then read that
// layout instead of measuring again. The tab menu runs the same way, from rows to geometry to an
// action that describes what to run without running it. Nothing is kept between calls: the rename
// functions change only the `TabRename` they are given. A tab carries a workbook index, which
// actions and drags use, and an identity, which rename and focus match.
constexpr float kGap = 8.0f;
constexpr float kNavigatorButton = 24.0f;
constexpr float kNewSheetButton = 26.0f;


// Folds one value into a running hash. The old hash is shifted into each step, so the order of the
// calls matters as well as the values; unsigned overflow wraps and is intended.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

// UTF-8 bytes after the first of a character have the top bits 10. In "é" (C3 A9), C3 masks to C0
// and starts the character, while A9 masks to 80 and continues it.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

// A tab's place in the result is not its sheet index, because sheets that are not visible are
// skipped. With the middle one of three sheets hidden, slots 0 and 1 carry the indexes 0 and 2.
std::vector<SheetTab> sheet_tab_list(const model::Workbook& workbook) {
  std::vector<SheetTab> tabs;
  for (std::uint64_t i = 0; i < workbook.sheet_count(); ++i) {
    const model::Sheet* sheet = workbook.sheet(i);
    if (sheet == nullptr || sheet->visibility != model::Visibility::Visible) continue;
    SheetTab tab;
    tab.name = sheet->name;
    tab.index = i;
    tab.identity = sheet->identity;
    tab.active = i == workbook.active_sheet;
    // Packed as 0xRRGGBB, so 255, 192, 0 becomes 0xFFC000. A colour that does not resolve against
    // the theme leaves the tab uncoloured, the same as a sheet without one.
    if (sheet->tab_color) {
      if (const std::optional<model::RgbTriple> rgb = sheet->tab_color->resolve(workbook.theme)) {
        tab.tab_color = (std::uint32_t{rgb->r} << 16) | (std::uint32_t{rgb->g} << 8) | rgb->b;
      }
    }
    tabs.push_back(std::move(tab));
  }
  return tabs;
}

// Works from left to right with `x` as the running edge, so the order of the blocks is the order
// on screen. Gives nothing when both the tabs and the scroll bar are off; without an open document
// it stops after the navigator buttons.
std::optional<TabStripLayout> layout_tab_strip(const TabStripInput& input, const Rect& panel,
                                               const TabTextWidth& text_width, float pixels_per_point) {
  const float pt = pixels_per_point;
  const float gap = kGap * pt, navigator = kNavigatorButton * pt, new_sheet = kNewSheetButton * pt;
  const float tab_h = kSheetTabHeight * pt, tab_least = kSheetTabMinWidth * pt, padding = 32.0f * pt;
  if (!input.show_tabs && !input.show_horizontal_scroll) return std::nullopt;
  TabStripLayout layout;
  layout.panel = panel;
  float x = panel.x;
  if (input.show_tabs) {
    x += gap;
    for (TabButton b : {TabButton::Previous, TabButton::Next, TabButton::AllSheets}) {
      layout.buttons.emplace_back(b, centred_in_band(x, panel, navigator, navigator));
      x += navigator;
    }
    x += gap;
  }
  if (!input.document_open) return layout;
  const float available = std::max(panel.x + panel.w - x, 0.0f);
  float strip_w = 0;
  if (input.show_tabs) {
    // Beside a scroll bar the tabs may take 60% of the room, but at least 100 points; alone they
    // take all but 32 points, which leaves space for the 26-point new-sheet button. At one pixel
    // per point and 1000 available, that is 600 or 968.
    strip_w = input.show_horizontal_scroll ? std::max(0.6f * available, 100.0f * pt) : std::max(available - padding, 0.0f);
    // Tabs that need less than the share leave the rest to the scroll bar.
    auto name_width = [&](const SheetTab& tab) {
      float w = text_width(tab.name, tab.active);
      // The tab being renamed grows with the typed text, and never gets narrower than its own name
      // needs.
      if (input.rename && input.rename->first == tab.identity) w = std::max(w, text_width(input.rename->second, false) + 8 * pt);
      return w;
    };
    float all = 0;
    // Uses the same width rule as the placing loop below. The two must agree, since this sum
    // becomes `content_width`, from which the scroll limit is worked out.
    for (const SheetTab& tab : input.tabs) all += std::max(name_width(tab) + padding, tab_least);
    if (input.show_horizontal_scroll) strip_w = std::min(strip_w, std::max(all, 100.0f * pt));
    layout.strip = centred_in_band(x, panel, strip_w, tab_h);
    // Scrolling shifts the tabs but not the strip, so tab rectangles can lie partly or wholly
    // outside `layout.strip`.
    float tx = x - input.scroll;
    for (const SheetTab& tab : input.tabs) {
      const float w = name_width(tab);
      const float tab_w = std::max(w + padding, tab_least);
      layout.tabs.push_back(TabSlot{tab, centred_in_band(tx, panel, tab_w, tab_h), w});
      tx += tab_w;
    }
    layout.content_width = all;
    x += strip_w;
    layout.buttons.emplace_back(TabButton::NewSheet, centred_in_band(x, panel, new_sheet, new_sheet));
    x += new_sheet;
  }
  if (input.show_horizontal_scroll) {
    const float left = input.show_tabs ? x + gap : x;
    float right = panel.x + panel.w;
    // The bar ends at the grid's right edge or the panel's, whichever comes first. If that leaves
    // no width, no slot is set.
    if (input.grid_rect) right = std::min(input.grid_rect->x + input.grid_rect->w, right);
    const float c = panel.y + panel.h / 2;
    if (right > left) layout.scrollbar_slot = Rect{left, c - 7 * pt, right - left, 14 * pt};
  }
  return layout;
}

// Content of 900 in a strip of 600 scrolls from 0 to 300. Content that fits has a limit of 0, so
// an old scroll value falls back to the start; the `max` also keeps the bounds in the order
// `std::clamp` requires.
float clamp_tab_scroll(const TabStripLayout& layout, float scroll) {
  const float most = std::max(layout.content_width - layout.strip.w, 0.0f);
  return std::clamp(scroll, 0.0f, most);
}

// Gives the smallest scroll change that brings a tab fully into view. `scroll` must be the value
// the layout was made with, because it is added back to undo the shift. In a strip of 600 at
// scroll 0, a tab at 700 that is 100 wide ends at 800 and gives 200.
float reveal_tab_scroll(const TabStripLayout& layout, float scroll, std::size_t slot) {
  if (slot >= layout.tabs.size()) return scroll;
  const Rect& r = layout.tabs[slot].rect;
  const float left = r.x - layout.strip.x + scroll;  // unscrolled position in the strip
  if (left < scroll) return clamp_tab_scroll(layout, left);
  if (left + r.w > scroll + layout.strip.w) return clamp_tab_scroll(layout, left + r.w - layout.strip.w);
  return scroll;
}

std::optional<std::size_t> tab_slot_at(const TabStripLayout& layout, float x, float y) {
  // Tested before the tabs, since a scrolled tab's rectangle can reach under the buttons beside
  // the strip and must not take their clicks.
  if (!layout.strip.contains(x, y)) return std::nullopt;
  for (std::size_t i = 0; i < layout.tabs.size(); ++i) {
    if (layout.tabs[i].rect.contains(x, y)) return i;
  }
  return std::nullopt;
}

// Measures the drag in widths of the dragged tab, from its centre. For a tab 100 wide centred at
// 250, a pointer at 390 is 1.4 widths away and rounds to one slot right; less than half a width
// moves nothing. The result is the workbook index of the tab at the landing slot, so sheets
// without a tab are stepped over.
std::optional<std::uint64_t> tab_drag_target(const TabStripLayout& layout, std::size_t slot, float pointer_x) {
  if (slot >= layout.tabs.size()) return std::nullopt;
  const Rect& r = layout.tabs[slot].rect;
  const double offset = std::round((static_cast<double>(pointer_x) - (r.x + r.w / 2)) / r.w);
  // A tab of zero width makes the division infinite or NaN, which must not reach the cast below.
  if (!std::isfinite(offset) || offset == 0) return std::nullopt;
  const double last = static_cast<double>(layout.tabs.size() - 1);
  // Clamped while still a double, because converting a negative or too large double to
  // `std::size_t` is undefined.
  const auto lands = static_cast<std::size_t>(std::clamp(static_cast<double>(slot) + offset, 0.0, last));
  if (lands == slot) return std::nullopt;
  return layout.tabs[lands].tab.index;
}

// Matches by identity, so a rename in progress follows its sheet when the tabs are reordered. An
// empty result means the sheet has no tab in this list any more.
std::optional<SheetTab> rename_target(std::span<const SheetTab> tabs, const TabRename& rename) {
  for (const SheetTab& tab : tabs) {
    if (tab.identity == rename.identity) return tab;
  }
  return std::nullopt;
}

// The cursor is a byte offset into the UTF-8 buffer and is pulled back into range before any key
// is handled. `Edited` means that the field took the key, even if nothing changed, as with
// Backspace at the start. Commit and Cancel leave the buffer alone for the caller to act on.
RenameKey rename_key(TabRename& rename, Key key) {
  std::string& b = rename.buffer;
  rename.cursor = std::min(rename.cursor, b.size());
  switch (key) {
    case Key::Enter:
      return RenameKey::Commit;
    case Key::Escape:
      return RenameKey::Cancel;
    case Key::ArrowLeft: {
      // The caret steps a character cluster (a letter with its marks).
      const std::vector<std::size_t> starts = core::grapheme_cluster_starts(b);
      // `lower_bound` finds the first start at or after the caret, so the entry before it lies
      // strictly to the left. With starts 0, 1, 4 and the caret at 4, the caret moves to 1.
      const auto before = std::lower_bound(starts.begin(), starts.end(), rename.cursor);
      rename.cursor = before == starts.begin() ? 0 : *(before - 1);
      return RenameKey::Edited;
    }
    case Key::ArrowRight: {
      const std::vector<std::size_t> starts = core::grapheme_cluster_starts(b);
      // `upper_bound` skips a start equal to the caret, otherwise the caret would stay where it
      // is. Past the last start it goes to the end of the text.
      const auto after = std::upper_bound(starts.begin(), starts.end(), rename.cursor);
      rename.cursor = after == starts.end() ? b.size() : *after;
      return RenameKey::Edited;
    }
    case Key::Home:
      rename.cursor = 0;
      return RenameKey::Edited;
    case Key::End:
      rename.cursor = b.size();
      return RenameKey::Edited;
    case Key::Backspace: {
      if (rename.cursor == 0) return RenameKey::Edited;
      // Steps back over continuation bytes to a whole code point. For "e" with a combining acute
      // (65 CC 81) and the caret at 3, two bytes go and the "e" stays.
      std::size_t from = rename.cursor - 1;
      while (from > 0 && is_continuation(b[from])) --from;
      b.erase(from, rename.cursor - from);
      rename.cursor = from;
      return RenameKey::Edited;
    }
    case Key::Delete: {
      // Delete takes the whole cluster after the caret; Backspace one character.
      const std::vector<std::size_t> starts = core::grapheme_cluster_starts(b);
      const auto after = std::upper_bound(starts.begin(), starts.end(), rename.cursor);
      // With the caret at the end, `to` equals the cursor and the erase removes nothing.
      const std::size_t to = after == starts.end() ? b.size() : *after;
      b.erase(rename.cursor, to - rename.cursor);
      return RenameKey::Edited;
    }
    default:
      return RenameKey::Ignored;
  }
}

// Drops control characters, so a pasted "Q1" with a line break goes in as "Q1". The cast to
// unsigned matters: where `char` is signed, bytes from 0x80 up would compare as negative and every
// non-ASCII letter would be lost. No other rule for sheet names is applied here.
void rename_insert(TabRename& rename, std::string_view text) {
  rename.cursor = std::min(rename.cursor, rename.buffer.size());
  std::string clean;
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean.push_back(c);
  }
  rename.buffer.insert(rename.cursor, clean);
  rename.cursor += clean.size();
}

// The list has the same ten rows in every state: protection swaps one row for another, and Unhide
// stays listed when no sheet is hidden, with `any_hidden` passed along in its row.
std::vector<TabMenuRow> tab_menu_rows(bool active_sheet_protected, bool any_hidden) {
  return {
      {TabMenuEntry::InsertSheet, "Insert Sheet"},
      {TabMenuEntry::Delete, "Delete"},
      {TabMenuEntry::Rename, "Rename"},
      {TabMenuEntry::MoveOrCopy, "Move or Copy\u2026"},
      {TabMenuEntry::Duplicate, "Duplicate"},
      {TabMenuEntry::TabColor, "Tab Color", false, true},
      {TabMenuEntry::Hide, "Hide", true},
      {TabMenuEntry::Unhide, "Unhide\u2026", false, false, any_hidden},
      active_sheet_protected ? TabMenuRow{TabMenuEntry::Unprotect, "Unprotect Sheet\u2026", true}
                             : TabMenuRow{TabMenuEntry::Protect, "Protect Sheet\u2026", true},
      {TabMenuEntry::SelectAllSheets, "Select All Sheets"},
  };
}

// `index` is the sheet's position in the workbook, not its slot in the strip. Entries that only
// break out of the switch return the action with its default route.
TabMenuAction tab_menu_action(TabMenuEntry entry, std::uint64_t index) {
  TabMenuAction a;
  auto command = [&](std::string id) {
    a.route = TabMenuAction::Route::Command;
    a.id = std::move(id);
  };
  switch (entry) {
    case TabMenuEntry::InsertSheet:
      command("home.insertSheet");
      a.params.set("before", index);
      break;
    case TabMenuEntry::Delete:
      command("home.deleteSheet");
      a.params.set("sheet", index);
      break;
    case TabMenuEntry::Rename:
      a.route = TabMenuAction::Route::Rename;
      break;
    case TabMenuEntry::MoveOrCopy:
      a.route = TabMenuAction::Route::Dialog;
      a.id = "moveSheet";
      a.params.set("sheet", index);
      break;
    case TabMenuEntry::Duplicate:
      command("sheet.move");
      a.params.set("sheet", index);
      // Asks for the position just after the original: duplicating sheet 2 sends `to` 3.
      a.params.set("to", index + 1);
      a.params.set("copy", true);
      break;
    case TabMenuEntry::Hide:
      command("sheet.hide");
      a.params.set("sheet", index);
      break;
    case TabMenuEntry::Protect:
      a.route = TabMenuAction::Route::Dialog;
      a.id = "protectSheet";
      break;
    case TabMenuEntry::Unprotect:
      a.route = TabMenuAction::Route::Dialog;
      a.id = "unprotectSheet";
      break;
    case TabMenuEntry::Unhide:
      // Without a sheet the command asks for the Unhide dialog over the hidden sheets.
      command("sheet.unhide");
      break;
    case TabMenuEntry::TabColor:
    case TabMenuEntry::SelectAllSheets:
      break;  // Tab Color's palette opens in place; Select All Sheets only closes the menu
  }
  return a;
}

// "No Color" comes first and is the one item without a palette cell, which is how the palette
// layout recognises it. The cells follow row by row, with the standard colours as the last row.
std::vector<TabSubmenuItem> tab_color_items(const model::Workbook& workbook) {
  std::vector<TabSubmenuItem> items;
  items.push_back(TabSubmenuItem{"No Color", JsonValue("none"), std::nullopt, std::nullopt});
  static constexpr const char* kStandardNames[kPaletteColumns] = {"Dark Red", "Red",        "Orange", "Yellow",
                                                                  "Light Green", "Green",   "Light Blue", "Blue",
                                                                  "Dark Blue", "Purple"};
  for (std::uint8_t row = 0; row < kPaletteRows; ++row) {
    for (std::uint8_t column = 0; column < kPaletteColumns; ++column) {
      const PaletteFocus cell{row, column};
      std::string text = palette_color_text(workbook.theme, cell);
      // Skips one leading character and reads the rest as hexadecimal, so "#FFC000" gives
      // 0xFFC000. `std::stoul` throws if no digits follow. This has to come before `text` is moved
      // into the item.
      const std::uint32_t rgb = static_cast<std::uint32_t>(std::stoul(text.substr(1), nullptr, 16));
      std::string label = row + 1 == kPaletteRows ? std::string(kStandardNames[column]) : text;
      items.push_back(TabSubmenuItem{std::move(label), JsonValue(std::move(text)), rgb, cell});
    }
  }
  return items;
}

// Looks for `Hidden` exactly, while `sheet_tab_list` drops whatever is not `Visible`. A sheet in
// some other state would have no tab and would not count here either.
bool any_sheet_hidden(const model::Workbook& workbook) {
  for (std::uint64_t i = 0; i < workbook.sheet_count(); ++i) {
    const model::Sheet* sheet = workbook.sheet(i);
    if (sheet != nullptr && sheet->visibility == model::Visibility::Hidden) return true;
  }
  return false;
}

// The colour goes out as the item holds it, either the text "none" or the cell's colour text, so
// both kinds of item share one command.
TabMenuAction tab_submenu_action(const TabSubmenuItem& item, std::uint64_t index) {
  TabMenuAction a;
  a.route = TabMenuAction::Route::Command;
  a.id = "sheet.tabColor";
  a.params.set("sheet", index);
  a.params.set("color", item.color);
  return a;
}

namespace {

constexpr float kSwatchWidth = 16.0f;
constexpr float kSwatchHeight = 14.0f;
constexpr float kSwatchGap = 4.0f;
constexpr float kPaletteHeading = 22.0f;
// A row's label starts 10 points in and ends 10 points before the row's end,
// or before a submenu's chevron; a submenu item's starts past the room of a
// swatch; a frame holds its rows 4 points in.
constexpr float kRowTextInset = 10.0f;
constexpr float kItemTextInset = 32.0f;
constexpr float kChevronRoom = 20.0f;
constexpr float kFrameInset = 4.0f;

// The Tab Color submenu as the colour palette: "No Color" on a row of its
// own, then "Theme Colors" over the theme's six tint rows and "Standard
// Colors" over the standard row, beside the menu's Tab Color row.
void lay_out_tab_palette(TabMenuGeometry& g, const Rect& row, std::vector<TabSubmenuItem> items,
                         std::pair<float, float> window, const TabMenuMetrics& metrics) {
  const float pt = metrics.pixels_per_point;
  const float swatch_w = kSwatchWidth * pt, swatch_h = kSwatchHeight * pt, gap = kSwatchGap * pt;
  const float heading = kPaletteHeading * pt, row_h = kTabMenuRowHeight * pt, inset = kFrameInset * pt;
  const float grid_w = kPaletteColumns * swatch_w + (kPaletteColumns - 1) * gap;
  // The widest of three needs wins: the menu's minimum, the swatch grid with 12 points on each
  // side, and the longest item text. Ten columns make a grid of 10 * 16 + 9 * 4 = 196 points.
  const float sw = std::max({kTabMenuMinWidth * pt, grid_w + 24 * pt, metrics.item_text + (kItemTextInset + kRowTextInset + 2 * kFrameInset) * pt});
  const float tint_rows = static_cast<float>(kPaletteTints.size());
  // Has to add up to the steps used for `theme_top` and `standard_top` below: one item row, two
  // headings, and each tint row plus the standard row with a gap after it. A change to one needs
  // the same change in the other.
  const float sh = 2 * inset + row_h + 2 * heading + (tint_rows + 1) * (swatch_h + gap) + 2 * inset;
  float sx = g.menu.x + g.menu.w - 2 * pt;
  // Opens to the right, overlapping the menu by 2 points, and flips to the left with the same
  // overlap when it would pass the window's edge.
  if (sx + sw > window.first) sx = std::max(g.menu.x - sw + 2 * pt, 0.0f);
  // Lines up the frame's bottom with the row that opened it, then keeps it in the window. A frame
  // taller than the window starts at 0.
  const float sy = std::clamp(row.y + row.h - sh + inset, 0.0f, std::max(window.second - sh, 0.0f));
  g.submenu = Rect{sx, sy, sw, sh};
  const float left = sx + (sw - grid_w) / 2;
  const float theme_top = sy + inset + row_h + heading;
  const float standard_top = theme_top + tint_rows * (swatch_h + gap) + heading;
  g.headings.emplace_back("Theme Colors", Rect{left, theme_top - heading, grid_w, heading});
  g.headings.emplace_back("Standard Colors", Rect{left, standard_top - heading, grid_w, heading});
  for (TabSubmenuItem& item : items) {
    if (!item.cell) {
      g.items.emplace_back(std::move(item), Rect{sx + inset, sy + inset, sw - 2 * inset, row_h});
      continue;
    }
    const bool standard = item.cell->row + 1u == kPaletteRows;
    // A tint row sits 18 points below the one before it, so row 2 starts 36 points under
    // `theme_top`. The last palette row goes under its own heading instead of continuing the tint
    // block.
    const float y = standard ? standard_top : theme_top + item.cell->row * (swatch_h + gap);
    const float x = left + item.cell->column * (swatch_w + gap);
    // `x` and `y` are worked out first because they read `item.cell`, and the item is moved away
    // here.
    g.items.emplace_back(std::move(item), Rect{x, y, swatch_w, swatch_h});
  }
}

}  // namespace

// Tries places in turn: above the pointer, beside the tab, a shortened scrolling frame above the
// tab, and last a frame held to the window's height. `window` is width and height in pixels. The
// result holds just the rows in view, and a submenu only while the row that owns it is among them.
TabMenuGeometry tab_menu_geometry(const TabMenu& menu, std::vector<TabMenuRow> rows,
                                  std::vector<TabSubmenuItem> items, std::pair<float, float> window,
                                  const TabMenuMetrics& metrics) {
  TabMenuGeometry g;
  const float pt = metrics.pixels_per_point;
  const float separator = 7.0f * pt, row_h = kTabMenuRowHeight * pt, inset = kFrameInset * pt;
  float h = 2 * inset;
  for (const TabMenuRow& row : rows) h += row_h + (row.separator_before ? separator : 0);
  const float w = std::max((kTabMenuMinWidth + 20) * pt,
                           metrics.row_text + (2 * kFrameInset + kRowTextInset + kChevronRoom) * pt);
  // Upwards from the pointer, a gap of points above the tab, kept inside the window.
  const float gap = kTabMenuGap * pt, above = menu.y - gap;
  float x = std::clamp(menu.x, 0.0f, std::max(window.first - w, 0.0f));
  const float rows_h = h;
  float y = above - h;
  if (y < 0) {
    // Beside the tab where the window is tall enough and has room at a side.
    std::optional<float> side;
    // A menu without a tab rectangle (width 0) has no side to stand at. A window height of zero or
    // less skips the height test.
    if (menu.tab.w > 0 && (window.second <= 0 || h <= window.second)) {
      if (menu.tab.x + menu.tab.w + gap + w <= window.first) {
        side = menu.tab.x + menu.tab.w + gap;
      } else if (menu.tab.x - gap - w >= 0) {
        side = menu.tab.x - gap - w;
      }
    }
    if (side) {
      x = *side;
      y = std::clamp(menu.tab.y + menu.tab.h - h, 0.0f, std::max(window.second - h, 0.0f));
    } else if (menu.tab.w > 0 && above >= 2 * inset + 2 * row_h) {
      // Else over the tab's room above it, the rows scrolling.
      h = above;
      y = 0;
    } else {
      // A window too short even for that: the frame fills its height.
      if (window.second > 0 && h > window.second) h = window.second;
      y = std::clamp(y, 0.0f, std::max(window.second - h, 0.0f));
    }
  }
  // What the shortened frame cuts off: rows of 260 in a frame of 200 scroll by up to 60, and an
  // uncut frame gives 0. `h` is never larger than `rows_h`, so the clamp below has valid bounds.
  g.max_scroll = rows_h - h;
  const float scroll = std::clamp(menu.scroll, 0.0f, g.max_scroll);
  g.menu = Rect{x, y, w, h};
  g.shown = Rect{x, y + inset, w, std::max(h - 2 * inset, 0.0f)};
  float ry = y + inset - scroll;
  std::optional<Rect> sub_row;
  for (TabMenuRow& row : rows) {
    if (row.separator_before) ry += separator;
    const Rect r{x + inset, ry, w - 2 * inset, row_h};
    ry += row_h;
    // A row partly in view is kept with its full rectangle, which then sticks out of `g.shown`.
    if (r.y + r.h <= g.shown.y || r.y >= g.shown.y + g.shown.h) continue;  // scrolled out of the frame
    // Set only for a row that survived the test above, so scrolling the owner out of view also
    // removes its submenu.
    if (menu.submenu && *menu.submenu == row.entry) sub_row = r;
    g.rows.emplace_back(std::move(row), r);
  }
  if (!sub_row || items.empty()) return g;
  if (*menu.submenu == TabMenuEntry::TabColor) {
    lay_out_tab_palette(g, *sub_row, std::move(items), window, metrics);
    return g;
  }
  // Submenus other than Tab Color are a plain column of rows, placed beside the menu by the same
  // rules as the palette.
  const float sh = 2 * inset + row_h * static_cast<float>(items.size());
  const float sw = std::max(kTabMenuMinWidth * pt, metrics.item_text + (kItemTextInset + kRowTextInset + 2 * kFrameInset) * pt);
  float sx = x + w - 2 * pt;
  if (sx + sw > window.first) sx = std::max(x - sw + 2 * pt, 0.0f);
  const float sy = std::clamp(sub_row->y + sub_row->h - sh + inset, 0.0f, std::max(window.second - sh, 0.0f));
  g.submenu = Rect{sx, sy, sw, sh};
  float iy = sy + inset;
  for (TabSubmenuItem& item : items) {
    g.items.emplace_back(std::move(item), Rect{sx + inset, iy, sw - 2 * inset, row_h});
    iy += row_h;
  }
  return g;
}

// Takes two passes over the buttons, because the tabs belong between the navigators and New Sheet.
// Tabs scrolled out of the strip are included, so the focus can land on one that is not in view.
std::vector<std::pair<TabFocus, Rect>> tab_focus_order(const TabStripLayout& layout) {
  std::vector<std::pair<TabFocus, Rect>> order;
  for (const auto& [b, r] : layout.buttons) {
    if (b != TabButton::NewSheet) order.emplace_back(TabFocus{b, 0}, r);
  }
  for (const TabSlot& slot : layout.tabs) order.emplace_back(TabFocus{std::nullopt, slot.tab.identity}, slot.rect);
  for (const auto& [b, r] : layout.buttons) {
    if (b == TabButton::NewSheet) order.emplace_back(TabFocus{b, 0}, r);
  }
  return order;
}

std::optional<TabFocus> tab_focus_step(const TabStripLayout& layout, std::optional<TabFocus> at, int step) {
  const std::vector<std::pair<TabFocus, Rect>> order = tab_focus_order(layout);
  if (order.empty()) return std::nullopt;
  const auto found = std::find_if(order.begin(), order.end(), [&](const auto& item) { return at && item.first == *at; });
  // With no focus yet, or one whose tab is gone, the step's direction is ignored: focus enters at
  // the active tab, or at the first stop if no tab is active.
  if (found == order.end()) {
    for (const TabSlot& slot : layout.tabs) {
      if (slot.tab.active) return TabFocus{std::nullopt, slot.tab.identity};
    }
    return order.front().first;
  }
  const auto here = static_cast<long>(found - order.begin());
  const long last = static_cast<long>(order.size()) - 1;
  // Stops at the ends and does not wrap: with six stops, a step of 1 from the last stays there.
  return order[static_cast<std::size_t>(std::clamp(here + step, 0L, last))].first;
}

// A changed value tells that the tabs, the document or the strip's width changed. The scroll
// position is left out, so scrolling alone does not alter it. `std::hash` may differ between runs,
// so the result is for comparing within one run.
std::uint64_t tab_reveal_fingerprint(std::span<const SheetTab> tabs, std::uint64_t document, float strip_width) {
  std::uint64_t h = mix(0, document);
  h = mix(h, std::bit_cast<std::uint32_t>(strip_width));
  for (const SheetTab& tab : tabs) {
    h = mix(h, std::hash<std::string>{}(tab.name));
    h = mix(h, tab.index);
    h = mix(h, tab.identity);
    // One above the largest 24-bit colour, so a tab without a colour differs from a black one,
    // which is 0.
    h = mix(h, tab.tab_color.value_or(0x1000000u));
    h = mix(h, tab.active ? 1 : 2);
  }
  return h;
}

}  // namespace tabloom::gui

namespace tabloom::gui {

// Stacks one row per tab upwards from the button, with the last row ending 4 points above it. When
// the rows do not fit there, the list starts at the window's top.
std::vector<std::pair<SheetTab, Rect>> sheet_list_geometry(const Rect& button, std::span<const SheetTab> tabs,
                                                           std::pair<float, float> window,
                                                           const TabMenuMetrics& metrics) {
  std::vector<std::pair<SheetTab, Rect>> rows;
  const float pt = metrics.pixels_per_point, row_h = kTabMenuRowHeight * pt;
  const float w = std::max(kTabMenuMinWidth * pt, metrics.list_text + 2 * kRowTextInset * pt);
  const float h = row_h * static_cast<float>(tabs.size());
  const float x = std::clamp(button.x, 0.0f, std::max(window.first - w, 0.0f));
  float y = std::max(button.y - h - kFrameInset * pt, 0.0f);
  for (const SheetTab& tab : tabs) {
    rows.emplace_back(tab, Rect{x, y, w, row_h});
    y += row_h;
  }
  return rows;
}

}  // namespace tabloom::gui
