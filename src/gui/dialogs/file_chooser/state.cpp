// The program's own file chooser: listing a folder, resolving the typed
// name, and OK's open or save.
#include "gui/dialogs/file_chooser/internal/state.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/dialogs/picture/internal/state.h"
#include "gui/dialogs/small/internal/state.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/desktop_services.h"
#include "gui/internal/host.h"
#include "gui/internal/params.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// Copies each label and extension list out of the request, so the dialog's model owns its file
// types after the request is gone.
std::vector<ChooserFilter> chooser_filters(const platform::FileDialogRequest& request) {
  std::vector<ChooserFilter> out;
  for (const platform::FileDialogFilter& f : request.filters) out.push_back({f.label, f.extensions});
  return out;
}

// Falls back to the name order for an unknown column, so a sort value set from outside still gives
// a listing.
ChooserSort sort_of(std::string_view column) {
  if (column == "size") return ChooserSort::Size;
  if (column == "modified") return ChooserSort::Modified;
  return ChooserSort::Name;
}

// These two purposes hand a path on instead of opening or saving the workbook, so
// open_file_chooser keeps the dialog open at the time as their parent.
bool picks(const FileChooserDialog& d) { return d.purpose == "pick" || d.purpose == "pickSave"; }

}  // namespace

JsonValue to_json(const ChooserFilter& filter) {
  JsonValue row = JsonValue::object();
  row.set("label", filter.label);
  row.set("extensions", dialog_json::to_json(filter.extensions));
  return row;
}

// Reads into a local and moves it over only at the end, so a failure leaves `filter` as it was. A
// missing key is accepted and gives an empty label or list; a key whose value cannot be read fails
// the whole filter.
bool from_json(const JsonValue& json, ChooserFilter& filter) {
  if (!json.is_object()) return false;
  ChooserFilter read;
  const JsonValue* label = json.find("label");
  const JsonValue* exts = json.find("extensions");
  if (label != nullptr && !dialog_json::from_json(*label, read.label)) return false;
  if (exts != nullptr && !dialog_json::from_json(*exts, read.extensions)) return false;
  filter = std::move(read);
  return true;
}

// Callers must allow for null: file_chooser_ok tests the answer before it touches the chooser.
FileChooserDialog* file_chooser_of(DialogState& dialog) { return dialog.typed<FileChooserDialog>(); }

// Defined by exclusion: "save", "export" and "pickSave" all count as saving, and so would any
// purpose that is neither "open" nor "pick".
bool chooser_saves(const FileChooserDialog& d) { return d.purpose != "open" && d.purpose != "pick"; }

void chooser_choose_filter(FileChooserDialog& d, std::size_t filter) {
  // An index past the end is ignored, which keeps the indexing below in range; choosing the same
  // type again leaves the typed name alone.
  if (filter >= d.filters.size() || filter == d.filter) return;
  // Gathers the extensions of all types, not just the one being left, so a name typed with any of
  // them is recognised: with types xlsx and csv, "Book1.xlsx" can become "Book1.csv".
  std::vector<std::string> known;
  for (const ChooserFilter& f : d.filters) known.insert(known.end(), f.extensions.begin(), f.extensions.end());
  d.filter = filter;
  const std::vector<std::string>& exts = d.filters[filter].extensions;
  // When opening, the type only narrows the list, so the name stays as typed. A type without
  // extensions has none to give the name, and exts.front() below needs at least one.
  if (!chooser_saves(d) || exts.empty()) return;
  d.name = name_for_type(d.name, known, exts.front());
  // The format goes to save_to_chosen_path while the path takes the type's first extension, so a
  // plain save moves both together. An export is written by its own command instead.
  if (d.purpose == "save") d.format = exts.front();
}

// Built from the folder, type and sort order at each call. A row number therefore belongs to one
// listing only, which is why the state remembers the current row by name.
std::vector<ChooserEntry> chooser_listing(const FileChooserDialog& d) {
  std::vector<ChooserEntry> entries = chooser_entries(d.folder, chooser_filter_extensions(d));
  sort_chooser_entries(entries, sort_of(d.sort), d.descending);
  return entries;
}

std::size_t chooser_row_after_key(std::size_t at, std::size_t entries, std::size_t page, Key key) {
  // With no entries, `entries - 1` would wrap round to a huge unsigned number.
  if (entries == 0) return at;
  const std::size_t last = entries - 1;
  // Any position past the last row counts as no row yet, so a position left over from a longer
  // listing is handled like the first move.
  const bool none = at >= entries;
  switch (key) {
    case Key::ArrowDown: return none ? 0 : std::min(at + 1, last);
    case Key::ArrowUp: return none ? 0 : (at == 0 ? 0 : at - 1);
    // With 10 entries and a page of 4, row 7 goes to min(11, 9) = 9, the last row. With no row
    // yet, the same key lands on row 4.
    case Key::PageDown: return none ? std::min(page, last) : std::min(at + page, last);
    // The comparison comes before the subtraction because the numbers are unsigned: from row 3
    // with a page of 4, `at - page` would wrap instead of stopping at row 0.
    case Key::PageUp: return none || at < page ? 0 : at - page;
    case Key::Home: return 0;
    case Key::End: return last;
    default: return at;
  }
}

std::size_t chooser_row_typed(const std::vector<ChooserEntry>& entries, std::size_t from, std::string_view typed) {
  // No letters would match every name, and no entries would make the remainder below divide by
  // zero.
  if (typed.empty() || entries.empty()) return entries.size();
  const std::string want = core::to_lower_full(typed);
  // Looks at each entry once, starting at `from` and wrapping: with 5 entries and `from` 3 the
  // order is 3, 4, 0, 1, 2. A `from` equal to the size simply starts at row 0.
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const std::size_t i = (from + k) % entries.size();
    if (core::to_lower_full(entries[i].name).starts_with(want)) return i;
  }
  return entries.size();
}

void chooser_sort_by(FileChooserDialog& d, std::string_view column) {
  // Unknown columns are turned into "name" first, so the comparison below and the stored value use
  // only the three known names.
  const std::string next(column == "size" || column == "modified" ? column : "name");
  // Must run before `sort` is overwritten, as it compares with the old column. From name
  // ascending, a click on size gives size ascending, and a second click gives size descending.
  d.descending = d.sort == next ? !d.descending : false;
  d.sort = next;
}

std::vector<std::string> chooser_filter_labels(const FileChooserDialog& d) {
  std::vector<std::string> labels;
  for (const ChooserFilter& f : d.filters) labels.push_back(f.label);
  return labels;
}

std::vector<std::string> chooser_filter_extensions(const FileChooserDialog& d) {
  if (d.filters.empty()) return {};
  // The index is clamped because it is also a visited field of the state and may lie past the end;
  // the last type is used then.
  return d.filters[std::min(d.filter, d.filters.size() - 1)].extensions;
}

void chooser_enter_folder(FileChooserDialog& d, const std::string& folder) {
  std::filesystem::path next{folder};
  // A relative name, ".." included, is taken from the folder shown now.
  if (!next.is_absolute()) next = std::filesystem::path(d.folder) / next;
  // Works on the text alone, without following links on disk. From "/data/books", ".." gives
  // "/data/books/..", which becomes "/data/".
  next = next.lexically_normal();
  std::string text = next.string();
  // Drops the trailing slash that normalising can leave, so "/data/" is kept as "/data"; the
  // length test spares the root "/".
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  std::error_code ec;
  // The error_code form does not throw, so a folder that is missing or cannot be examined ends up
  // in the message. The state's folder is set only after this test, so a failure leaves the user
  // where they were.
  if (!std::filesystem::is_directory(text, ec)) {
    d.error = "The folder \u201c" + folder + "\u201d cannot be opened.";
    return;
  }
  d.folder = text;
  // What belonged to the old folder goes with it: the message, the path waiting for a Replace
  // answer, the current row and the letters typed at the list. The typed name stays, and
  // file_chooser_ok clears it itself when it needs to.
  d.error.clear();
  d.replace.reset();
  d.current.clear();
  d.typed.clear();
}

void open_file_chooser(const DialogContext& ctx, std::string_view purpose, std::string_view format,
                       std::string_view command) {
  // Any purpose other than the four named becomes "open", so the model only ever starts with a
  // known one.
  const std::string kind = purpose == "save" || purpose == "export" || purpose == "pick" || purpose == "pickSave"
                               ? std::string(purpose)
                               : std::string("open");
  const bool save = kind != "open" && kind != "pick";
  const engine::Document* doc = ctx.engine.active_document();
  const std::string fmt = format.empty() ? std::string("xlsx") : std::string(format);
  // The name a save suggests: "Copy" for a path picked for another dialog, else the active
  // workbook's name, else "Book1".
  std::filesystem::path suggested(kind == "pickSave" ? std::string("Copy")
                                                     : doc != nullptr ? doc->display_name() : std::string("Book1"));
  // Swaps an existing extension rather than adding a second one: "Budget.xlsx" exported as pdf is
  // suggested as "Budget.pdf".
  if (save) suggested.replace_extension(fmt);
  platform::FileDialogRequest request = kind == "pick" ? picture_open_dialog()
                                        : save         ? save_dialog_for(suggested.string())
                                                       : workbook_open_dialog();
  // An export or a path for another dialog is of its one type.
  if ((kind == "export" || kind == "pickSave") && request.filters.size() > 1) request.filters.resize(1);
  FileChooserDialog chooser;
  chooser.purpose = kind;
  chooser.format = fmt;
  chooser.command = std::string(command);
  chooser.folder = chooser_start_folder(ctx.host.chooser_folders);
  chooser.name = save ? request.initial_name : std::string();
  chooser.filters = chooser_filters(request);
  // Picking for a dialog: the chooser bears its title, and the dialog waits behind it.
  std::string title = kind == "save" ? "Save As" : kind == "export" ? "Export" : "Open";
  // The title has to be read here, before the waiting dialog is moved out of the context.
  if (picks(chooser) && ctx.dialog) title = ctx.dialog->title;
  std::optional<DialogState> waiting;
  // Moved aside first, because the next assignment replaces the context's dialog; it is attached
  // as the parent once the chooser stands in its place. For the other purposes nothing is kept and
  // the chooser replaces whatever dialog was open.
  if (picks(chooser) && ctx.dialog) waiting = std::move(*ctx.dialog);
  ctx.dialog = DialogState::custom("fileChooser", title, JsonValue::object());
  ctx.dialog->model = std::make_unique<FileChooserDialog>(std::move(chooser));
  if (waiting) ctx.dialog->set_parent(std::move(*waiting));
}

core::Status open_file_chooser_dialog(const DialogContext& ctx, const ViewRow&, const JsonValue& params) {
  open_file_chooser(ctx, text_param(params, "purpose").value_or("open"), text_param(params, "format").value_or("xlsx"));
  return core::ok_status();
}

// Returns an error whenever the chooser has to stay open, even where nothing went wrong, as after
// entering a folder or raising the Replace question. A success is returned only once the path has
// been handed on, opened or saved.
core::Result<JsonValue> file_chooser_ok(const DialogContext& ctx, DialogState& dialog) {
  FileChooserDialog* chooser = file_chooser_of(dialog);
  if (chooser == nullptr) return core::make_error("the file chooser is not open");
  FileChooserDialog& d = *chooser;
  // Copies, because entering a folder changes the dialog's own folder while the path built from
  // these values is still in use.
  const std::string folder = d.folder;
  const std::string typed = d.name;
  std::error_code ec;
  // A name that is a folder goes into it.
  if (!typed.empty()) {
    const std::filesystem::path as_typed{typed};
    const std::filesystem::path whole = as_typed.is_absolute() ? as_typed : std::filesystem::path(folder) / as_typed;
    // Reached only for a non-empty name: an empty one joined to the folder would be the folder
    // itself, and OK would just enter it again.
    if (std::filesystem::is_directory(whole, ec)) {
      chooser_enter_folder(d, whole.string());
      // Otherwise the next OK would look for the same name inside the folder just entered.
      d.name.clear();
      d.focus_name = true;  // the name box keeps the keyboard there
      return core::make_error("went into the folder");
    }
  }
  const bool save = chooser_saves(d);
  const std::vector<std::string> exts = chooser_filter_extensions(d);
  const std::string format = d.format;
  // The extension is passed as a view into `exts` or `format`, so both must be named locals that
  // outlive the call. A chosen type's first extension wins over the format, and opening passes
  // none.
  core::Result<std::string> target =
      chooser_target(folder, typed, save ? (exts.empty() ? std::string_view(format) : std::string_view(exts.front())) : "");
  if (!target.ok()) {
    d.error = target.error();
    return core::make_error(target.error());
  }
  const std::string& path = target.value();
  if (d.purpose == "pick") {
    if (!std::filesystem::is_regular_file(path, ec)) {
      d.error = "There is no file \u201c" + std::filesystem::path(path).filename().string() + "\u201d here.";
      return core::make_error(d.error);
    }
    // A waiting dialog takes the path first; the command is run only when there is no parent.
    if (dialog.parent) {
      apply_picked_path(*dialog.parent, path);
    } else if (!d.command.empty()) {
      // Picked for a command of its own: it takes the path, and a picture
      // it refuses keeps the chooser open for another.
      JsonValue p = JsonValue::object();
      p.set("path", path);
      engine::CommandResult<JsonValue> done = ctx.commands.run_action(d.command, std::move(p));
      if (!done.ok()) {
        ctx.commands.report_command_error(done.error());
        return core::make_error("the picture was not taken");
      }
    }
    // Reached only when the pick was accepted, so a refused picture does not change the folder
    // remembered for next time.
    remember_chooser_folder(ctx.host.chooser_folders, folder);
    JsonValue r = JsonValue::object();
    r.set("path", path);
    return r;
  }
  if (d.purpose == "pickSave") {
    // The dialog behind asks before it replaces a file.
    if (dialog.parent) {
      // The path and the flag are set only when the parent is a SaveCopyDialog; any other parent
      // still leaves the path in the answer.
      if (SaveCopyDialog* copy = dialog.parent->typed<SaveCopyDialog>()) {
        copy->path = path;
        // Cleared along with the change of path, so a question raised about the earlier path does
        // not stay up for the new one.
        copy->ask_overwrite = false;
      }
    }
    remember_chooser_folder(ctx.host.chooser_folders, folder);
    JsonValue r = JsonValue::object();
    r.set("path", path);
    return r;
  }
  if (!save) {
    if (!std::filesystem::is_regular_file(path, ec)) {
      d.error = "There is no file \u201c" + std::filesystem::path(path).filename().string() + "\u201d here.";
      return core::make_error(d.error);
    }
    remember_chooser_folder(ctx.host.chooser_folders, folder);
    ctx.commands.open_workbook_payload(path);
    JsonValue r = JsonValue::object();
    r.set("path", path);
    return r;
  }
  // The first OK on an existing file stores its path and stops; a second OK passes only if the
  // path is still the same. After a question about "a.xlsx", changing the name to an existing
  // "b.xlsx" asks again.
  if (std::filesystem::exists(path, ec) && d.replace.value_or("") != path) {
    // The folder test near the top looked at the name as typed, while the target may carry an
    // extension, so the final path is tested as well.
    if (std::filesystem::is_directory(path, ec)) {
      d.error = "\u201c" + path + "\u201d is a folder.";
      return core::make_error(d.error);
    }
    d.replace = path;
    return core::make_error("asks before replacing the file");
  }
  if (d.purpose == "export") {
    JsonValue p = JsonValue::object();
    p.set("path", path);
    engine::CommandResult<JsonValue> done = ctx.commands.run_action(d.command, std::move(p));
    if (!done.ok()) {
      // Withdraws the consent after a failure, so another try at an existing file asks again.
      d.replace.reset();
      ctx.commands.report_command_error(done.error());
      return core::make_error("the workbook was not exported");
    }
  } else if (!ctx.commands.save_to_chosen_path(path, format)) {
    d.replace.reset();
    return core::make_error("the workbook was not saved");
  }
  remember_chooser_folder(ctx.host.chooser_folders, folder);
  // Only a finished save or export gets this far; the open and pick branches have returned
  // already.
  ctx.commands.close_backstage();
  JsonValue r = JsonValue::object();
  r.set("path", path);
  return r;
}

// Runs the same file_chooser_ok as the button, so a confirmation from elsewhere also enters
// folders and asks before replacing.
core::Result<JsonValue> confirm_file_chooser_dialog(const DialogContext& ctx) {
  return confirm_tool_dialog(ctx, file_chooser_ok);
}

}  // namespace tabloom::gui
