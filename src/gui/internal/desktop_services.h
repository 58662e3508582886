// What the desktop program puts into the application object's services:
// the file dialogs with their file-type filters and the rules of the save
// dialog's proposal. The dialogs themselves are the platform's.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/internal/host.h"
#include "platform/file_dialog.h"

namespace tabloom::gui {

struct SaveFileType {
  std::string_view label;
  std::string_view extension;
};
inline constexpr std::array<SaveFileType, 4> kSaveFileTypes{{{"Workbook (.xlsx)", "xlsx"},
                                                             {"CSV UTF-8 (.csv)", "csv"},
                                                             {"Web Page (.html)", "html"},
                                                             {"PDF (.pdf)", "pdf"}}};

// The title under which a sheet's background picture is asked for.
inline constexpr std::string_view kSheetBackgroundTitle = "Sheet Background";

// One of the four extensions of the save dialog (exact comparison).
bool is_save_file_type(std::string_view extension);

// The desktop's save dialog (the portal's, else a dialog helper's) asked
// with `suggested`: the chosen path, or none when it was cancelled. With no
// desktop dialog to show, `own` is set instead: the program's own chooser
// is to be opened. The same for the picture open dialog, and for the one
// that picks a sheet's background picture.
std::optional<std::string> desktop_save_path(const HostServices& host, const std::string& suggested, bool& own);
std::optional<std::string> desktop_picture_path(const HostServices& host, bool& own);
std::optional<std::string> desktop_background_path(const HostServices& host, bool& own);

// The open dialog of workbooks and of pictures; a picture is asked for
// under `title` (Insert Picture unless another command asks).
platform::FileDialogRequest workbook_open_dialog();
platform::FileDialogRequest picture_open_dialog(std::string_view title = "Insert Picture");
// The save dialog for a suggested name or path: its stem ("Book1" without
// one) with the suggestion's extension when it is a save type (any case),
// else xlsx; that type's filter first, the others in table order.
platform::FileDialogRequest save_dialog_for(std::string_view suggested);

// The file pickers over a dialog runner (the desktop's, or a test's). The
// requests are made in English; `words`, when given, puts a request into
// the words the desktop's chooser shows (the interface language's), as
// the program's own chooser translates them as it draws them.
using DialogRunner = std::function<std::optional<std::string>(const platform::FileDialogRequest&)>;
using RequestWords = std::function<platform::FileDialogRequest(platform::FileDialogRequest)>;
void install_file_pickers(HostServices& host, DialogRunner run, RequestWords words = {});

// The file pickers over the desktop's dialogs, added to the window system's
// services (the print workers are the print module's, added beside them).
void add_desktop_services(HostServices& host, RequestWords words = {});

}  // namespace tabloom::gui
