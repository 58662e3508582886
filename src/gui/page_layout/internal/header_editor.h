// The in-place header and footer editor of the Page Layout view: a click on
// a page's header or footer band opens it on that band's section, for the
// texts that page prints (the first page's, the even pages' or the
// default ones, as the sheet's options say). Typed text goes in at the
// caret, which the arrows (Up and Down between lines), Home, End and clicks move; Enter starts a new
// line of the section; Tab moves to the next section; a click elsewhere
// stores the band as one `pageLayout.headerFooter` (nothing when nothing
// changed); Escape drops it. A refused store keeps the editor and its text and shows why. Sections
// are edited in the display form (fields as tags such as "&[Page]") and
// shown as they print, their formatting codes hidden (header_text.h); a
// typed "&" stays text. While it is open the ribbon shows its Header &
// Footer tab, and closing returns to the tab shown before. Toolkit-free.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "model/print_settings.h"
#include "view/types.h"

namespace tabloom::gui {
struct InputEvent;
}  // namespace tabloom::gui

namespace tabloom::gui::grid {
struct GridParts;
}  // namespace tabloom::gui::grid

namespace tabloom::gui::page_layout {

struct PageLayoutState;

// A place the caret can stand at: a byte offset at a character boundary,
// and where it was drawn (x, and the middle of its line).
struct CaretStop {
  std::size_t at = 0;
  float x = 0;
  float y = 0;
};

struct HeaderEditor {
  bool footer = false;
  int section = 1;  // 0 left, 1 centre, 2 right
  model::HeaderFooterPage kind = model::HeaderFooterPage::Default;
  std::array<std::string, 3> text;    // display form
  std::array<std::string, 3> opened;  // as opened, to tell a change
  std::size_t caret = 0;              // byte offset in the active section, at a character boundary
  std::size_t page_row = 0;
  std::size_t page_column = 0;
  std::string sheet;        // the sheet it edits, by name: stored there even if another became active
  std::string restore_tab;  // the ribbon tab shown before it opened
  // Where the last frame drew each section's caret stops.
  std::array<std::vector<CaretStop>, 3> stops;
  std::array<view::RectF, 3> boxes{};
};

// The stored text's sections (left, centre, right) in the stored form; text
// before any section code belongs to the centre.
std::array<std::string, 3> split_header_sections(std::string_view stored);
// The sections in display form joined into the stored text: each one that
// shows something (not codes alone) after its section code, with "&" typed
// as text escaped.
std::string join_header_sections(const std::array<std::string, 3>& display);
// The name of the page setup's text for a page kind and band ("header",
// "evenFooter", "firstHeader" ...), as the command takes it.
std::string_view header_footer_key(model::HeaderFooterPage kind, bool footer);
// The caret stop nearest to (x, y) among a section's stops: on the line
// nearest to y, the stop nearest to x; the end without stops.
std::size_t nearest_stop(const std::vector<CaretStop>& stops, float x, float y, std::size_t fallback);
// Where Up or Down takes the caret: the stop nearest to it on the line
// above or below; the caret itself on the first or last line.
std::size_t caret_on_next_line(const std::vector<CaretStop>& stops, std::size_t caret, bool up);

// Opens the editor on a band (the stored text for the page's kind, in
// display form), storing any editor open on another band first; false when
// that store or a cell edit's commit was refused.
bool open_header_editor(const grid::GridParts& parts, bool footer, int section, std::size_t page_row,
                        std::size_t page_column);
// Stores the open editor's band; false (the editor kept) when refused.
bool store_header_editor(const grid::GridParts& parts);
// Closes the editor without storing.
void discard_header_editor(const grid::GridParts& parts);
// The editor is open; `pages` is none before the view was first painted.
bool header_editor_open(const PageLayoutState* pages);
// {open, key, section, caret, texts (as shown), codes (display form), boxes}
// for the control channel.
core::json::JsonValue header_editor_report(const PageLayoutState* pages);
// Inserts a text (an element tag) at the caret of the active section.
void insert_header_element(const grid::GridParts& parts, std::string_view tag);
// Stores the band being edited and opens the other band of the same page
// and section; nothing when no editor is open or it edits that band already.
void switch_header_band(const grid::GridParts& parts, bool footer);
// Keys and text while the editor is open (and Escape during a margin
// drag, which cancels it); true when the event was its.
bool header_editor_input(const grid::GridParts& parts, const InputEvent& e);

// The Header & Footer tab's preset texts, in menu order: (label, stored code).
struct HeaderPreset {
  std::string_view label;
  std::string_view code;
};
std::span<const HeaderPreset> header_presets();

// The interface commands of the Header & Footer tab and of Insert › Header
// & Footer: `ui.headerFooter.edit` {footer?} starts editing (entering the
// Page Layout view first), `.insert` {tag}, `.preset` {footer?, index},
// `.goTo` {footer}, `.option` {differentFirst? | differentOddEven?: bool},
// `.close` {store?: bool}.
core::Result<core::json::JsonValue> header_footer_edit_command(const grid::GridParts& parts,
                                                               const core::json::JsonValue& params);
core::Result<core::json::JsonValue> header_footer_insert_command(const grid::GridParts& parts,
                                                                 const core::json::JsonValue& params);
core::Result<core::json::JsonValue> header_footer_preset_command(const grid::GridParts& parts,
                                                                 const core::json::JsonValue& params);
core::Result<core::json::JsonValue> header_footer_go_to_command(const grid::GridParts& parts,
                                                                const core::json::JsonValue& params);
core::Result<core::json::JsonValue> header_footer_option_command(const grid::GridParts& parts,
                                                                 const core::json::JsonValue& params);
core::Result<core::json::JsonValue> header_footer_close_command(const grid::GridParts& parts,
                                                                const core::json::JsonValue& params);

}  // namespace tabloom::gui::page_layout
