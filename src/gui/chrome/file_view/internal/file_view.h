// The File view's frame: the navigation column's entries and what Save and
// Close do from it, the end of a frame (going to a page, closing), what it
// tells the accessibility layer and the control channel. Toolkit-free; the
// shell draws (shell/file_view_draw.cpp).
#pragma once

#include <string_view>
#include <vector>

#include "core/json.h"
#include "gui/state/internal/file_view_state.h"
#include "gui/grid/internal/accessibility.h"
#include "gui/icons/internal/icons.h"
#include "gui/internal/events.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

class AppCommands;
struct EditSession;
struct FileViewHost;
struct HostServices;
struct UserMessages;

// What the File view's actions read and change beside the page's own state:
// the program's calls, the engine, the open cell edit an action stores
// first, the view's host, the window host's file services and the user's
// messages.
struct FileViewContext {
  AppCommands& commands;
  engine::Engine& engine;
  const EditSession& editing;
  FileViewHost& file_host;
  const HostServices& host;
  UserMessages& messages;
};

// Stores an open cell edit before an action of the view; false when it
// could not be stored (the action then does nothing).
bool store_open_cell_edit(const FileViewContext& c);

Icon page_icon(BackstagePage page);

// The navigation column from top to bottom; Options sits at its foot.
struct NavEntry {
  enum class Kind : std::uint8_t { Back, Page, Separator, Save, Close };
  Kind kind = Kind::Page;
  BackstagePage page = BackstagePage::Home;  // for Page entries
};
std::vector<NavEntry> nav_entries();
std::string_view nav_entry_id(const NavEntry& e);
std::string_view nav_entry_label(const NavEntry& e);
Icon nav_entry_icon(const NavEntry& e);
// The height of one entry of a column `column_height` pixels high at
// `pixels_per_point`: 38 points, less where the window is too short for
// every entry (down to 26 points), so that the foot's entry is not cut.
// The column keeps 10 points above its first entry, below Back and below
// its foot, and 17 for each separator.
float nav_row_height(float column_height, float pixels_per_point);

// The page the File view shows; Home when its key is unknown.
BackstagePage current_page(const FileViewHost& host);

// "Save": the open draft first; a workbook with a path is saved in place and
// the view closes once the save succeeded (a failure keeps it open with the
// message); without a path the Save As page is shown.
void save_from_file_view(FileViewContext& c, FileViewNav& nav);
// "Close": the open draft first; a workbook with unsaved changes asks
// whether to save them (the Save Changes dialog over the view); otherwise it
// is closed and the view closes once that succeeded.
void close_from_file_view(FileViewContext& c, FileViewNav& nav);

// Runs an engine command for a File-view action: true when it succeeded,
// else the failure is reported and false.
bool run_file_view_command(AppCommands& commands, std::string_view id, core::json::JsonValue params);

// A key pressed while the File view shows and no text field holds the
// keyboard: Tab and Shift+Tab move the focus through every item in drawing
// order, Up and Down within the navigation column or the page, Right from
// the column to the page and Left back to the current page's entry; Enter
// and Space activate the focused item (a combo box opens its list). False
// for any other key. Text fields and the preview take no focus of this kind.
bool file_view_key(FileViewState& state, Key key, bool shift);
// Whether an item of that id takes the File view's keyboard focus.
bool file_view_focusable(std::string_view id);

// The end of the frame: go to the page asked for, or close the view (the
// Save Changes prompt of a closing workbook is answered once no dialog is open).
void finish_file_view_frame(FileViewHost& host, const engine::Engine& engine, bool dialog_open,
                            const FileViewNav& nav);

// The entries and tiles the last frame drew, as accessibility nodes, and
// the tree the window publishes while the File view covers the sheet.
std::vector<grid::AccessNode> file_view_access_nodes(const FileViewHost& host);
grid::AccessibilityTree file_view_accessibility(const FileViewHost& host);
// For `ui.inspect`: the page, its drawn items and the preview's state.
core::json::JsonValue file_view_report(const FileViewHost& host);

}  // namespace tabloom::gui
