// The program's own file chooser, used where the desktop has no dialog of
// its own: a folder's subfolders and the files of the chosen type, a name
// field, and OK that opens or saves (asking before it replaces a file).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "gui/dialogs/file_chooser/file_chooser_paths.h"
#include "gui/internal/events.h"
#include "gui/views/internal/dialog_model.h"

namespace tabloom::gui {

struct DialogContext;
struct DialogFrame;
struct DialogState;
struct ViewRow;

// One file type the chooser offers: its label and its extensions. As JSON,
// {label, extensions}.
struct ChooserFilter {
  std::string label;
  std::vector<std::string> extensions;
  bool operator==(const ChooserFilter&) const = default;
};
core::json::JsonValue to_json(const ChooserFilter& filter);
bool from_json(const core::json::JsonValue& json, ChooserFilter& filter);

// The chooser's state: what it is for ("open" a workbook, "save" it,
// "export" it with `command`, "pick" a picture or "pickSave" a path for the
// dialog it was opened from, or a picture for `command` when no dialog was
// open) and the format a save writes, the folder shown, the name typed, the
// file types and the chosen one, the column the
// list is sorted by ("name", "size", "modified") and its direction, the
// line telling what went wrong, the path a save asks before replacing, and
// whether the name box takes the keyboard in the next frame.
struct FileChooserDialog final : DialogModelOf<FileChooserDialog> {
  std::string purpose = "open";
  std::string format = "xlsx";
  std::string command;
  std::string sort = "name";
  bool descending = false;
  std::string folder;
  std::string name;
  std::vector<ChooserFilter> filters;
  std::size_t filter = 0;
  std::string error;
  std::optional<std::string> replace;
  std::optional<bool> focus_name;
  // The row the keyboard is on in the list (a folder's or a file's name),
  // and the letters typed at it lately, which pick the row they begin.
  std::string current;
  std::string typed;
  double typed_at = 0;
  bool focus_folder = false;  // the folder box takes the keyboard in the next frame
  bool select_all = false;    // and the box that takes it has its text selected
  // The control that has the keyboard, as Tab walks them ("folder", "up",
  // "places", "list", "name", "type", "cancel", "ok"); a list named here
  // takes the toolkit's focus in the next frame while `focus_list` holds.
  std::string focus;
  bool focus_list = false;
  template <typename V>
  void visit(V&& v) {
    v("purpose", purpose);
    v("format", format);
    v("command", command);
    v("sort", sort);
    v("descending", descending);
    v("folder", folder);
    v("name", name);
    v("filters", filters);
    v("filter", filter);
    v("error", error);
    v("replace", replace);
    v("focusName", focus_name);
    v("current", current);
    v("focus", focus);
  }
};
FileChooserDialog* file_chooser_of(DialogState& dialog);

// Opens the chooser for opening a workbook ("open"), saving the active one
// in `format` ("save"), exporting it as `format` with `command` ("export"),
// or choosing a picture ("pick") or a `format` file to write ("pickSave")
// for the dialog open now, which waits behind the chooser; a picture
// picked with no dialog open goes to `command` as its "path". It starts in
// the folder last used, else the documents folder.
void open_file_chooser(const DialogContext& ctx, std::string_view purpose, std::string_view format,
                       std::string_view command = "");

core::Status open_file_chooser_dialog(const DialogContext& ctx, const ViewRow& row,
                                      const core::json::JsonValue& params);
core::Result<core::json::JsonValue> confirm_file_chooser_dialog(const DialogContext& ctx);

bool chooser_saves(const FileChooserDialog& dialog);
// The filters' labels, and the extensions of the chosen one.
std::vector<std::string> chooser_filter_labels(const FileChooserDialog& dialog);
std::vector<std::string> chooser_filter_extensions(const FileChooserDialog& dialog);
// Goes into a folder (an absolute path or a name inside the current one).
void chooser_enter_folder(FileChooserDialog& dialog, const std::string& folder);
// Another file type: a typed name of one of the types takes its extension.
void chooser_choose_filter(FileChooserDialog& dialog, std::size_t filter);
// The folder's entries of the chosen type in the chosen order.
std::vector<ChooserEntry> chooser_listing(const FileChooserDialog& dialog);
// A key pressed while the list has the keyboard: the row it moves to
// (Up/Down by one, Page Up/Down by `page` rows, Home/End to either end),
// or `at` when the key moves nothing. `at` is `entries` (none yet) before
// the first move, which Down and Up take to the first row.
std::size_t chooser_row_after_key(std::size_t at, std::size_t entries, std::size_t page, Key key);
// The first row from `from` on (round to the start) whose name begins with
// `typed`, in any letter case; `entries.size()` when none does.
std::size_t chooser_row_typed(const std::vector<ChooserEntry>& entries, std::size_t from, std::string_view typed);
// A click on a column's heading: sorted by it, or the other way round.
void chooser_sort_by(FileChooserDialog& dialog, std::string_view column);

// OK: into a folder when the name is one, else open or save the target; a
// save over an existing file first asks (the dialog's "replace" holds the
// path until the user says Replace). Only a finished open or save closes
// the chooser.
core::Result<core::json::JsonValue> file_chooser_ok(const DialogContext& ctx, DialogState& dialog);

}  // namespace tabloom::gui
