// The desktop's file dialogs: a helper program (zenity, else kdialog) run
// with an argument vector, never through a shell, and its answer read from
// its standard output.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tabloom::platform {

struct FileDialogFilter {
  std::string label;
  std::vector<std::string> extensions;  // without the dot
};

struct FileDialogRequest {
  bool save = false;
  std::string title;
  std::string initial_name;  // save dialogs: the proposed file name
  std::vector<FileDialogFilter> filters;
};

// The argument vectors tried in order for the request.
std::vector<std::vector<std::string>> file_dialog_commands(const FileDialogRequest& request);

// The local path of a "file://" URI (an empty or "localhost" host), its
// percent escapes decoded; none for another scheme or host, a bad escape, an
// escaped NUL or a result that is not valid UTF-8.
std::optional<std::string> file_uri_path(std::string_view uri);

// Whether a helper program of `file_dialog_commands` is on the PATH; without
// one the program draws its own chooser.
bool file_dialog_helper_available();

// The chosen path, or none when the dialog was cancelled, no helper exists,
// or the answer is not valid UTF-8.
std::optional<std::string> run_file_dialog(const FileDialogRequest& request);

}  // namespace tabloom::platform
