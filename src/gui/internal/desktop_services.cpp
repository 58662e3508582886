// The file dialogs of the desktop services.
#include "gui/internal/desktop_services.h"

#include <filesystem>

#include "core/unicode.h"
#include "platform/desktop_portal.h"

namespace tabloom::gui {

// Compares case-sensitively, so a caller with user input has to lower it first, as save_dialog_for
// does: "csv" is found, "CSV" is not. An empty extension matches no row.
bool is_save_file_type(std::string_view extension) {
  for (const SaveFileType& t : kSaveFileTypes) {
    if (t.extension == extension) return true;
  }
  return false;
}

platform::FileDialogRequest workbook_open_dialog() {
  platform::FileDialogRequest r;
  r.title = "Open";
  r.filters = {
      {"Spreadsheets", {"xlsx", "xlsm", "xls", "xlsb", "ods", "csv", "tsv", "txt", "json"}},
      {"Workbook", {"xlsx", "xlsm"}},
      {"97-2003 Workbook (import)", {"xls"}},
      {"Binary Workbook (data import)", {"xlsb"}},
      {"OpenDocument Spreadsheet (data import)", {"ods"}},
      {"CSV", {"csv"}},
  };
  return r;
}

platform::FileDialogRequest picture_open_dialog(std::string_view title) {
  platform::FileDialogRequest r;
  r.title = std::string(title);
  r.filters = {{"Pictures (PNG, JPEG)", {"png", "jpg", "jpeg"}}};
  return r;
}

// Only the stem and the extension of the suggestion survive; a folder in it is dropped.
// "/tmp/Report.CSV" proposes "Report.csv" with the filters csv, xlsx, html, pdf, while "old.xls"
// proposes "old.xlsx" because xls can be opened but is no save type.
platform::FileDialogRequest save_dialog_for(std::string_view suggested) {
  const std::filesystem::path path{std::string(suggested)};
  std::string stem = path.stem().string();
  if (stem.empty()) stem = "Book1";
  // The has_extension test must come first: extension() is empty without one, and substr(1), which
  // cuts the dot, would throw on an empty string.
  std::string extension = path.has_extension() ? core::to_ascii_lower(path.extension().string().substr(1)) : "";
  // From here on the extension is one of the table's, so the first loop below finds its row.
  if (!is_save_file_type(extension)) extension = "xlsx";
  platform::FileDialogRequest r;
  r.save = true;
  r.title = "Save As";
  r.initial_name = stem + "." + extension;
  for (const SaveFileType& t : kSaveFileTypes) {
    if (t.extension == extension) r.filters.push_back({std::string(t.label), {std::string(t.extension)}});
  }
  for (const SaveFileType& t : kSaveFileTypes) {
    if (t.extension != extension) r.filters.push_back({std::string(t.label), {std::string(t.extension)}});
  }
  return r;
}

namespace {

// `own` and the result are read together: a path is the answer; none with `own` false means
// cancelled or nothing to ask; none with `own` true sends the caller to the program's own chooser.
// Once the chooser is known to be gone, `ask` is no longer called.
std::optional<std::string> ask_desktop(const HostServices& host, bool& own,
                                       const std::function<std::optional<std::string>()>& ask) {
  own = false;
  if (ask && !host.native_chooser_gone()) {
    // The ask has to run before the flag is read again, since run_desktop_dialog may set that flag
    // during this very call.
    std::optional<std::string> chosen = ask();
    // No chooser could be shown after all: the program's own is.
    if (!chosen) own = host.native_chooser_gone();
    return chosen;
  }
  own = host.uses_own_chooser();
  return std::nullopt;
}

}  // namespace

std::optional<std::string> desktop_save_path(const HostServices& host, const std::string& suggested, bool& own) {
  // The lambda below would make a non-empty function even around an empty picker, and calling that
  // picker would throw, so emptiness is tested here and passed on as nullptr.
  if (!host.pick_save_path) return ask_desktop(host, own, nullptr);
  return ask_desktop(host, own, [&] { return host.pick_save_path(suggested); });
}

std::optional<std::string> desktop_picture_path(const HostServices& host, bool& own) {
  return ask_desktop(host, own, host.pick_picture_file);
}

std::optional<std::string> desktop_background_path(const HostServices& host, bool& own) {
  return ask_desktop(host, own, host.pick_background_file);
}

// Each picker keeps its own copy of `run` and `words`, so they outlive this call, and each builds
// a fresh request when it is called.
void install_file_pickers(HostServices& host, DialogRunner run, RequestWords words) {
  // The desktop's chooser is asked in the words `words` gives, at the time
  // it is opened (the interface language may change between two).
  const auto asked = [run, words](platform::FileDialogRequest request) {
    return run(words ? words(std::move(request)) : std::move(request));
  };
  host.pick_workbook_file = [asked] { return asked(workbook_open_dialog()); };
  host.pick_picture_file = [asked] { return asked(picture_open_dialog()); };
  host.pick_background_file = [asked] { return asked(picture_open_dialog(kSheetBackgroundTitle)); };
  host.pick_save_path = [asked](const std::string& suggested) { return asked(save_dialog_for(suggested)); };
}

namespace {

// The desktop portal's chooser, else a dialog helper's; a portal that
// answered, with a file or a cancel, is the answer. When neither can be
// shown, `missing` is set, so that the program's own chooser is used.
std::optional<std::string> run_desktop_dialog(const platform::FileDialogRequest& request, bool& missing) {
  platform::PortalAnswer portal = platform::run_portal_file_dialog(request);
  // A reached portal without a path is a cancel; going on to the helper would show a second dialog
  // to a user who has just closed the first.
  if (portal.reached) return portal.path;
  if (platform::file_dialog_helper_available()) return platform::run_file_dialog(request);
  missing = true;
  return std::nullopt;
}

}  // namespace

// Either the portal or the helper is enough to install the pickers. A portal that is present but
// not reached when asked, with no helper beside it, is found out only then, through the shared
// flag.
void add_desktop_services(HostServices& host, RequestWords words) {
  if (platform::desktop_portal_available() || platform::file_dialog_helper_available()) {
    // The pickers hold the flag itself, not the host, so copies of the host see the change too.
    // Giving the host another flag object after this would cut that link.
    std::shared_ptr<bool> missing = host.native_chooser_missing;
    install_file_pickers(
        host, [missing](const platform::FileDialogRequest& request) { return run_desktop_dialog(request, *missing); },
        std::move(words));
  } else {
    host.own_file_chooser = true;
  }
}

}  // namespace tabloom::gui
