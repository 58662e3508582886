// File dialogs through the desktop's dialog helpers.
#include "platform/file_dialog.h"

#include "core/unicode.h"
#include "platform/run_program.h"

namespace tabloom::platform {

namespace {

std::string dialog_pattern_list(const FileDialogFilter& f) {
  std::string out;
  for (const std::string& e : f.extensions) {
    if (!out.empty()) out += ' ';
    out += "*." + e;
  }
  return out;
}

}  // namespace

std::vector<std::vector<std::string>> file_dialog_commands(const FileDialogRequest& request) {
  std::vector<std::string> zenity{"zenity", "--file-selection", "--title=" + request.title};
  if (request.save) {
    zenity.emplace_back("--save");
    zenity.emplace_back("--confirm-overwrite");
    if (!request.initial_name.empty()) zenity.push_back("--filename=" + request.initial_name);
  }
  for (const FileDialogFilter& f : request.filters) {
    zenity.push_back("--file-filter=" + f.label + " | " + dialog_pattern_list(f));
  }
  std::string kde_filters;
  for (const FileDialogFilter& f : request.filters) {
    if (!kde_filters.empty()) kde_filters += '\n';
    kde_filters += f.label + " (" + dialog_pattern_list(f) + ")";
  }
  std::vector<std::string> kdialog{"kdialog", "--title", request.title,
                                   request.save ? "--getsavefilename" : "--getopenfilename",
                                   request.initial_name.empty() ? "." : request.initial_name, kde_filters};
  return {std::move(zenity), std::move(kdialog)};
}

bool file_dialog_helper_available() {
  for (const std::vector<std::string>& argv : file_dialog_commands(FileDialogRequest{})) {
    if (program_on_path(argv.front())) return true;
  }
  return false;
}

std::optional<std::string> run_file_dialog(const FileDialogRequest& request) {
  for (const std::vector<std::string>& argv : file_dialog_commands(request)) {
    // A helper that cannot be started is skipped; one that ran and was
    // cancelled ends the choice.
    if (!program_on_path(argv.front())) continue;
    std::optional<ProgramOutput> ran = run_program(argv, false);
    if (!ran || ran->status != 0) return std::nullopt;
    std::optional<std::string> out = std::move(ran->output);
    while (!out->empty() && (out->back() == '\n' || out->back() == '\r')) out->pop_back();
    if (out->empty() || !core::is_valid_utf8(*out)) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

}  // namespace tabloom::platform
